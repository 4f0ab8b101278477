// What the host channels do to the session, installed once at start-up.
#include "core/utility.h"
#include "net/netenvironment.h"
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
        if (SessionExists()) gApp.m_Utility.SelectMarket(market);
    };
    env.refillNameCombo = [] {
        if (SessionExists()) gApp.RefillNameCombo();
    };
    env.clearZOrderList = [] {
        if (SessionExists()) CUtility::ClearZOrderList();
    };
    env.logWriter = [](const std::string& text) { CUtility::LogApplicationError(text); };
}
