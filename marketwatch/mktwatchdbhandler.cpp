#include "marketwatch/mktwatchdbhandler.h"

#include <algorithm>

#include "controls/gridctrl.h"
#include "core/utility.h"
#include "platform/msgbox.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"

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
    // The file follows the database's composition as the store leaves it, with the list the
    // interface thread last handed over.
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
    if (request == nullptr) return 0;
    const MW_SAVE_REQUEST copy = *request;
    if (copy.bReload || copy.bClear || grid == 0) return SaveRows(copy, nullptr) ? 1 : 0;
    // The grid is a widget of the sending (user-interface) thread, which waits in this send:
    // the rows saved are copied there, and only the copy is read here.
    MW_SAVED_ROWS rows;
    const auto* gridCtrl = reinterpret_cast<const CGridCtrl*>(grid);
    if (!platform::RunOnGuiThread([&] { rows = CopyGridRows(*gridCtrl, copy.nFirstRow, copy.nLastRow); })) {
        // Late in shutdown: the watch must not believe its rows saved.
        CUtility::LogApplicationError("Market-watch store: rows of watch " + std::to_string(copy.nWatch) +
                                      " not saved: the interface no longer answers");
        return 0;
    }
    return SaveRows(copy, &rows) ? 1 : 0;
}

LRESULT CMktWatchDBHandler::OnSaveUserSettings(int market, int code) {
    // Reasons 3 and 5 (the dealer's No, a lost connection) keep the list as it was stored.
    if (code == 1 || code == 2 || code == 4 || code == 6) {
        // The list as the interface thread holds it now (it may have renamed or opened a watch since).
        MW_WATCH_LIST list = m_List;
        if (platform::RunOnGuiThread([&] { list = CUtility::CopyMarketWatchList(); })) m_List = list;
        CAppRegistry().SavePaneInfo(market, m_List);
    }
    return 1;
}

int CMktWatchDBHandler::LastHeldPosition(const CGridCtrl& grid) {
    const std::vector<int>& order = grid.GetRowOrderArray();
    const int count = static_cast<int>(std::min(order.size(), static_cast<size_t>(std::max(grid.GetRowCount(), 0))));
    if (grid.GetRowDataCount() < 1) return -1;
    for (int position = count - 1; position >= 0; --position)
        if (grid.GetRowData(order[static_cast<size_t>(position)], 0) != 0) return position;
    return -1;
}

MW_SAVED_ROWS CMktWatchDBHandler::CopyGridRows(const CGridCtrl& grid, int first, int last) {
    MW_SAVED_ROWS out;
    const std::vector<int>& order = grid.GetRowOrderArray();
    const int positions = static_cast<int>(std::min(order.size(), static_cast<size_t>(std::max(grid.GetRowCount(), 0))));
    const int lastHeld = LastHeldPosition(grid);
    last = std::min(lastHeld >= 0 ? lastHeld : positions - 1, last);
    if (last < first) std::swap(first, last);
    first = std::max(first, 0);
    last = std::min(last, std::min(positions - 1, kEntriesPerWatch));
    out.nFirst = first;
    const int attributes = grid.GetRowDataCount();
    const int columns = std::min(grid.GetColumnCount(), kColumns);
    if (last >= first) out.rows.reserve(static_cast<size_t>(last - first + 1));
    for (int position = first; position <= last; ++position) {
        const int row = order[static_cast<size_t>(position)];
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
        out.rows.push_back(std::move(saved));
    }
    return out;
}
