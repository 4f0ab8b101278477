// What the host channels and the worker threads' windows do to the session, installed once at
// start-up: net holds it, since the session includes nothing of net.
#include "core/utility.h"
#include "net/netenvironment.h"
#include "net/threadwnd.h"
#include "platform/msgbox.h"
#include "session/appsession.h"

void CAppSession::InstallNetHooks() {
    CNetEnvironment& env = GetNetEnvironment();
    env.saveUserSettings = [](int market) {
        if (!SessionExists()) return;
        // Unlike the host's log-off, a lost connection ends the market whether or not a window
        // refused the save.
        const int mode = gApp.m_Utility.AskSaveSettings(market);
        gApp.m_Utility.SaveUserSettings(static_cast<int16_t>(market), mode);
    };
    env.selectMarket = [](int market) {
        if (!SessionExists()) return;
        // The market session records have one owner, the user-interface thread: a connection lost
        // on a channel's thread resets its market there, as a log-off does.
        const auto select = [market] {
            if (SessionExists()) gApp.m_Utility.SelectMarket(market);
        };
        if (platform::IsGuiThread() || !platform::RunOnGuiThread(select)) select();
    };
    env.refillNameCombo = [] {
        if (SessionExists()) gApp.RefillNameCombo();
    };
    env.clearZOrderList = [] {
        if (SessionExists()) CUtility::ClearZOrderList();
    };
    env.logWriter = [](const std::string& text) { CUtility::LogApplicationError(text); };
}

void CAppSession::InstallThreadDatabaseCommands() {
    CThreadWnd::DatabaseHooks hooks;
    hooks.openCommon = [](int market) { return SessionExists() && gApp.OpenCommonDatabase(market) == 1; };
    hooks.openIndividual = [](int market) { return SessionExists() && gApp.OpenIndividualDatabase(market) == 1; };
    hooks.closeCommon = [] { return SessionExists() && gApp.CloseCommonDatabase() == 1; };
    hooks.closeIndividual = [](int market) { return SessionExists() && gApp.CloseThreadDatabase(market) == 1; };
    CThreadWnd::SetDatabaseHooks(std::move(hooks));
}

std::string CAppSession::GetLinkStatusText() const {
    std::string text;
    const char first = m_cCircuitLetter[0].load();
    const char second = m_cCircuitLetter[1].load();
    // The circuits show only when they are not as set up (primary at 0, secondary at 1).
    if (first != 'P' || second != 'S') text += std::string("  Circuits ") + first + "/" + second;
    if (m_nBroadcastDown.load() != 0) text += "  BROADCAST DOWN";
    if (m_bConnectionLossRunning.load() != 0) text += "  CONNECTION LOST";
    return text;
}
