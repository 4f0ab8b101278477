// Saving a user's settings when a market logs off, and handing the market role over.
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "core/utility.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "session/appregistry.h"
#include "session/appsession.h"

namespace {

constexpr int kMarketWatchType = 7;
constexpr int kMarketWatchStoreType = 14;
constexpr int kMessageWindowType = 4;
constexpr int kMainFrameType = 0;

std::mutex g_shellLock;
CUtility::LogoffShell g_shell;


bool ValidMarket(int market) { return market == 0 || market == 1; }

// The market's temporary market-watch file, "\MWTemp.dat" in the market user's folder.
bool TempWatchFileExists(int market) {
    const std::string local = CUtility::ToLocalPath(CUtility::GetPath(static_cast<int16_t>(market), 7) + "\\MWTemp.dat");
    std::error_code ec;
    return !local.empty() && std::filesystem::is_regular_file(local, ec);
}

bool AskYes() {
    return AfxMessageBox("Do You Want To Save the Settings", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

void CUtility::SetLogoffShell(LogoffShell shell) {
    std::lock_guard<std::mutex> guard(g_shellLock);
    g_shell = std::move(shell);
}

CUtility::LogoffShell CUtility::GetLogoffShell() {
    std::lock_guard<std::mutex> guard(g_shellLock);
    return g_shell;
}

int CUtility::AskSaveSettings(int market) {
    const bool suppressed = gApp.m_bSuppressSaveQuestion != 0;
    if (gApp.CountActiveMarkets() > 1) {
        if (market == gApp.m_nSettingsMarket) return 1;
        if (suppressed) return 3;
        return AskYes() ? 2 : 3;
    }
    if (TempWatchFileExists(market)) {
        if (suppressed) return 5;
        return AskYes() ? 4 : 5;
    }
    return suppressed ? 5 : 6;
}

void CUtility::SaveDefaultFromMW(int market) {
    CAppRegistry reg;
    reg.WriteUserValue("DefaultFromMW", gApp.m_bDefaultFromMW ? "1" : "0", static_cast<int16_t>(market));
}

int CUtility::SaveUserSettings(int16_t market, int mode) {
    CAppRegistry reg;
    if (mode == 1 || mode == 2 || mode == 4 || mode == 6) {
        const struct {
            const char* name;
            bool on;
        } options[] = {
            {"DisablePrimary", gApp.m_bDisablePrimary != 0},
            {"MarketWatchPriceFont", gApp.m_bMarketWatchPriceFont == 1},
            {"AssetWindowPriceFont", gApp.m_bAssetWindowPriceFont == 1},
            {"OrderConfirmation", gApp.m_bOrderConfirmation != 0},
            {"OrderPriceFocus", gApp.m_bOrderPriceFocus != 0},
            {"ImpVolatility", gApp.m_bImpVolatility != 0},
            {"OptionGreeks", gApp.m_bOptionGreeks != 0},
        };
        for (const auto& o : options) reg.WriteUserValue(o.name, o.on ? "1" : "0", market);
        SaveDefaultFromMW(market);
    }
    if (mode == 4) reg.WriteScreenSize(market);
    reg.SaveUserSettings(market, static_cast<int16_t>(mode));
    if (auto save = GetLogoffShell().saveCurrentLayout) save(mode, market);

    if (ValidMarket(market)) {
        CLIENT_DETAIL& cd = gApp.m_ClientDetail[static_cast<size_t>(market)];
        char text[96];
        std::snprintf(text, sizeof text, "%d;%.10s;%d;%d;%.12s", cd.a, cd.t1, cd.c, cd.b, cd.t2);
        reg.WriteUserValue("Client Detail", text, market);
        cd = CLIENT_DETAIL{};
    }
    gApp.m_bSettingsSave = 1;

    const WPARAM wp = static_cast<WPARAM>(market);
    const LPARAM lp = static_cast<LPARAM>(mode);
    // The market watches and their store save synchronously; the first refusal stops the log-off.
    for (int type : {kMarketWatchType, kMarketWatchStoreType}) {
        for (int slot = 0; slot < gApp.GetSlotCount(type); ++slot) {
            HWND hwnd = gApp.GetWindowHandle(type, slot);
            if (!IsWindow(hwnd)) continue;
            if (SendMessage(hwnd, WM_SAVE_USER_SETTINGS, wp, lp) == 0) return 0;
        }
    }
    for (int type = 0; type < kWindowTypeCount; ++type) {
        if (type == kMarketWatchType || type == kMarketWatchStoreType) continue;
        for (int slot = 0; slot < gApp.GetSlotCount(type); ++slot) {
            HWND hwnd = gApp.GetWindowHandle(type, slot);
            if (!IsWindow(hwnd)) continue;
            if (!PostMessage(hwnd, WM_SAVE_USER_SETTINGS, wp, lp)) return 0;
        }
    }
    // A dialog belongs to its own thread and may go meanwhile: each is reached by its handle.
    for (int index = 0; index < kDialogCount; ++index) {
        HWND hwnd = gApp.GetDialogHandle(index);
        if (!hwnd) continue;
        // A dialog that closed between the look-up and the post has nothing left to save.
        if (!PostMessage(hwnd, WM_SAVE_USER_SETTINGS, wp, 0) && IsWindow(hwnd)) return 0;
    }
    return 1;
}

void CUtility::HandleMarketLoggedOff(int market) {
    if (!ValidMarket(market)) return;
    const int mode = AskSaveSettings(market);
    if (!SaveUserSettings(static_cast<int16_t>(market), mode)) return;
    LogOffMarket(market);
    if (gApp.CountActiveMarkets() > 0) {
        gApp.RefillNameCombo();
        return;
    }
    ReturnToLogonAfterLogOff();
}

void CUtility::LogOffMarket(int market) {
    if (!ValidMarket(market)) return;
    // The message window's own notice (it defines no WM_OPEN_WINDOW, which a view would take for
    // "show yourself"); the texts are static, so a post carries them safely.
    static const char kCmLoggedOff[] = "CM Market Logged OFF \n";
    static const char kFoLoggedOff[] = "F&O Market Logged OFF \n";
    if (HWND messages = gApp.GetWindowHandle(kMessageWindowType, 0); IsWindow(messages)) {
        PostMessage(messages, WM_MESSAGE_TEXT, static_cast<WPARAM>((market << 16) | 1),
                    reinterpret_cast<LPARAM>(market == 0 ? kCmLoggedOff : kFoLoggedOff));
    }
    const int active = gApp.CountActiveMarkets();
    if (active == 1) gApp.m_ZOrderList.clear();
    else if (active > 1) SelectMarket(market);
    gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Store(0);
    EndOrderEntryWait(market);
    if (HWND channel = gApp.GetChannelWindowHandle(market); IsWindow(channel)) {
        SendMessage(channel, WM_SIGN_OFF_RESET, 0, 0);
    }
    // What the full message window showed and its filters go with the market.
    if (auto hide = GetLogoffShell().hideFullMessageWindow) hide();
    if (auto changed = GetLogoffShell().commandStatesChanged) changed();
}

void CUtility::ReturnToLogonAfterLogOff() {
    if (HWND frame = gApp.GetWindowHandle(kMainFrameType, 0); IsWindow(frame)) {
        PostMessage(frame, WM_SIGN_OFF_RESET, 0, 0);
    }
    gApp.m_bLoggedOut = 1;
    if (auto back = GetLogoffShell().returnToLogonWindow) back();
}

CMarketSession& CUtility::SelectMarket(int market) {
    const size_t m = static_cast<size_t>(ValidMarket(market) ? market : 0);
    // Every role of the leaving market goes to the one that stays, also when the leaving market
    // held both (taking the settings market as the new current one would keep it current).
    if (ValidMarket(market)) {
        const int stays = 1 - market;
        if (gApp.m_nMarket.load() == market) gApp.m_nMarket = stays;
        if (gApp.m_nSettingsMarket == market) {
            gApp.m_nSettingsMarket = stays;
            gApp.m_nSettingsUserId = gApp.m_MarketSession[static_cast<size_t>(stays)].m_nUserId;
        }
    }
    gApp.m_nHostMarket = static_cast<int16_t>(gApp.m_nMarket.load());
    if (gApp.CountActiveMarkets() > 1 && ValidMarket(market)) gApp.CloseIndividualDatabaseAllThreads(market);
    // A message download of the leaving market cannot complete any more: the panes stop waiting
    // for its end (else they stay frozen and the commands that wait for it stay refused).
    if (ValidMarket(market) && gApp.m_bDownloadRunning && !gApp.m_MarketSession[m].m_bDownloadComplete.Load())
        gApp.m_bDownloadRunning = 0;
    gApp.m_nMessageDownload = 0;
    gApp.m_MarketSession[m].Reset();
    // The market switch: the panes show their lines again, the ring kept.
    if (auto refresh = GetLogoffShell().refreshMessageWindows) refresh();
    return gApp.m_MarketSession[m];
}

int CUtility::IsFunctionAllowed(int windowType) {
    auto check = GetLogoffShell().checkWindowPermission;
    return check ? check(windowType) : 0;
}

std::string CUtility::GetColorSchemeKey() {
    char key[64];
    std::snprintf(key, sizeof key, "Color_%d_%s", gApp.m_nSettingsUserId,
                  CAppSession::GetMarketName(gApp.m_nSettingsMarket).c_str());
    return key;
}
