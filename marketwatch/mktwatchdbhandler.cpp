#include "marketwatch/mktwatchdbhandler.h"

#include <algorithm>

#include "controls/gridctrl.h"
#include "core/utility.h"
#include "platform/msgbox.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "shell/appfactory.h"

namespace {
constexpr int kColumns = 36;
}  // namespace

CMktWatchDBHandler::~CMktWatchDBHandler() {
    // The thread that owns the store deletes it without destroying it first (log-off).
    if (SessionExists()) LeaveFile();
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(WT_MARKET_WATCH_DB_HANDLER, this);
}

void CMktWatchDBHandler::LeaveFile() {
    if (m_bFileLeft) return;
    m_bFileLeft = true;
    // The file follows the database's composition as the store leaves it.
    WritePortfolioFile(CurrentMarket());
}

BOOL CMktWatchDBHandler::Create() {
    if (!CreateHidden("MktWatchDBHandler")) return FALSE;
    // The watches the factory opens next are the ones of this user's list, with their rows.
    StartSequence();
    m_bRegistered = gApp.RegisterWindow(WT_MARKET_WATCH_DB_HANDLER, this) >= 0;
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

int CMktWatchDBHandler::CurrentMarket() { return gApp.m_nSettingsMarket == 1 ? 1 : 0; }

LRESULT CMktWatchDBHandler::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_HOST_DATA: return OnHostData(wParam, lParam);
    case WM_MW_STORE_ROW: return OnStoreRow(wParam, lParam);
    case WM_MW_SAVE_ROWS: return OnSaveRows(reinterpret_cast<const MW_SAVE_REQUEST*>(wParam), lParam);
    case WM_SAVE_USER_SETTINGS:
        return OnSaveUserSettings(static_cast<int>(wParam & 0xFFFF), static_cast<int>(lParam & 0xFFFF));
    case WM_DESTROY:
        LeaveFile();
        return CWnd::WindowProc(msg, wParam, lParam);
    default: return CWnd::WindowProc(msg, wParam, lParam);
    }
}

LRESULT CMktWatchDBHandler::OnSaveRows(const MW_SAVE_REQUEST* request, LPARAM grid) {
    if (request == nullptr) return 1;
    const MW_SAVE_REQUEST copy = *request;
    if (copy.bReload || copy.bClear || grid == 0) {
        SaveRows(copy, nullptr);
        return 1;
    }
    // The grid is a widget of the sending (user-interface) thread, which waits in this send:
    // its rows are copied there, and only the copy is read here.
    std::vector<MW_SAVED_ROW> rows;
    const auto* gridCtrl = reinterpret_cast<const CGridCtrl*>(grid);
    if (!platform::RunOnGuiThread([&] { rows = CopyGridRows(*gridCtrl); })) return 1;
    SaveRows(copy, &rows);
    return 1;
}

LRESULT CMktWatchDBHandler::OnSaveUserSettings(int market, int code) {
    // Reasons 3 and 5 (the dealer's No, a lost connection) keep the list as it was stored.
    if (code == 1 || code == 2 || code == 4 || code == 6) CAppRegistry().SavePaneInfo(market);
    return 1;
}

std::vector<MW_SAVED_ROW> CMktWatchDBHandler::CopyGridRows(const CGridCtrl& grid) {
    std::vector<MW_SAVED_ROW> rows;
    const std::vector<int>& order = grid.GetRowOrderArray();
    const size_t count = std::min(order.size(), static_cast<size_t>(std::max(grid.GetRowCount(), 0)));
    const int attributes = grid.GetRowDataCount();
    const int columns = std::min(grid.GetColumnCount(), kColumns);
    rows.reserve(count);
    for (size_t position = 0; position < count; ++position) {
        const int row = order[position];
        MW_SAVED_ROW saved;
        if (attributes >= 5) {
            saved.lToken = grid.GetRowData(row, 0);
            saved.lKindWord = grid.GetRowData(row, 1);
            saved.lSecondKey = grid.GetRowData(row, 2);
            saved.lQuoteMode = grid.GetRowData(row, 4);
        }
        if (saved.lToken != 0) {
            saved.cells.reserve(kColumns);
            for (int c = 0; c < columns; ++c) saved.cells.push_back(grid.GetItemText(row, c));
        }
        rows.push_back(std::move(saved));
    }
    return rows;
}
