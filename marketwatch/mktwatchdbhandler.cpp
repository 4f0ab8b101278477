#include "marketwatch/mktwatchdbhandler.h"

#include "core/utility.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "shell/appfactory.h"

CMktWatchDBHandler::~CMktWatchDBHandler() {
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(WT_MARKET_WATCH_DB_HANDLER, this);
}

BOOL CMktWatchDBHandler::Create() {
    if (!CreateHidden("MktWatchDBHandler")) return FALSE;
    m_bRegistered = gApp.RegisterWindow(WT_MARKET_WATCH_DB_HANDLER, this) >= 0;
    // The watches the factory opens next are the ones of this user's list.
    CAppRegistry().LoadPaneInfo(gApp.m_nMarket.load());
    return TRUE;
}

void CMktWatchDBHandler::Register() {
    CAppFactory::RegisterHandlerClass("CMktWatchDBHandler", []() -> CWnd* {
        auto* store = new CMktWatchDBHandler();
        if (!store->Create()) {
            delete store;
            return nullptr;
        }
        return store;
    });
}

LRESULT CMktWatchDBHandler::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_MW_SAVE_ROWS: return OnSaveRows(reinterpret_cast<const MW_SAVE_REQUEST*>(wParam), lParam);
    case WM_SAVE_USER_SETTINGS:
        return OnSaveUserSettings(static_cast<int>(wParam & 0xFFFF), static_cast<int>(lParam & 0xFFFF));
    default: return CWnd::WindowProc(msg, wParam, lParam);
    }
}

LRESULT CMktWatchDBHandler::OnSaveRows(const MW_SAVE_REQUEST*, LPARAM) { return 1; }

LRESULT CMktWatchDBHandler::OnSaveUserSettings(int market, int code) {
    // Codes 3 and 5 are the dealer's No or a lost connection: the list stays as it was stored.
    if (code != 3 && code != 5) CAppRegistry().SavePaneInfo(market);
    return 1;
}
