// The watch's context menu (a right click in the grid, the menu key, a right click on the
// frame's tabs): its items in order, each under its condition.
#include <QCursor>

#include <string>

#include "controls/gridctrl.h"
#include "core/utility.h"
#include "marketwatch/marketwatch.h"
#include "marketwatch/marketwatch_cells.h"
#include "platform/menu.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/mdichild.h"

using namespace mwcells;

namespace {

// The context-menu texts by their index; index 5 is the separator's place.
constexpr const char* kMenuTexts[] = {"&Copy", "Select &All", "&Export", "&Import", "&Print", "",
                                      "Capt&ion", "&Grid Lines", "System Config&uration", "Set Columns to De&fault",
                                      "Create Portfolio", "Switch View"};
constexpr const char* kRangeTexts[] = {"&Full ", "&Selected", "&Page"};
constexpr const char* kWatchListTexts[] = {"&Open Market Watch", "C&lose Market Watch", "&Delete Market Watch"};
constexpr int kListEntries = 5;
constexpr int kContractColumns = 5;  // 0 to 4 name the contract

// The ampersand marks the mnemonic digit. Item 3 becomes "&3" before the tab and the name, while
// item 10 becomes "1&0", because "&10" would give it the same key as item 1.
std::string NumberedItem(int number, const std::string& name) {
    return (number == 10 ? std::string("1&0") : "&" + std::to_string(number)) + "\t" + name;
}

}  // namespace

// The menu is about m_nContextRow and m_nShownWatchNumber, so a caller sets what its click or key
// refers to before calling. The contract items follow the first, the rename item the second, and
// the erase item the watch's own number.
void CMarketWatch::ShowContextMenu() {
    if (!m_pGrid) return;
    const bool block = m_pGrid->GetBlockFirstRow() >= 0;
    CMenu menu;
    menu.CreatePopupMenu();
    // 1. The window's own items.
    for (int i = 0; i < static_cast<int>(std::size(kMenuTexts)); ++i) {
        // The command id is the text's index added to kCmdCopy, so moving or inserting a text in
        // kMenuTexts also changes which command the later items send.
        const UINT id = kCmdCopy + static_cast<UINT>(i);
        switch (i) {
        case 0:
            if (block) menu.AppendMenu(MF_STRING, id, kMenuTexts[i]);
            break;
        case 2:
        case 4:
        case 10: {
            CMenu sub;
            sub.CreatePopupMenu();
            // Each submenu owns three consecutive ids chosen by its index: Export (2) takes
            // kCmdCaption + 6 to 8, Print (4) takes + 12 to 14. Without a block "Selected" is left
            // out, but "Page" keeps its own id.
            for (int k = 0; k < 3; ++k)
                if (k != 1 || block) sub.AppendMenu(MF_STRING, kCmdCaption + static_cast<UINT>(3 * i + k), kRangeTexts[k]);
            menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.GetSafeHmenu()), kMenuTexts[i]);
            break;
        }
        case 5: menu.AppendMenu(MF_SEPARATOR); break;
        case 6: {
            const CMDIChild* frame = Frame();
            // A watch without a frame counts as state 0 and so still gets the caption item.
            const int state = frame != nullptr ? frame->Layout().cCaptionState : 0;
            if (state != 2 && state != 3)
                menu.AppendMenu(MF_STRING, kCmdCaption, std::string(HasFrameCaption() ? "Hide " : "Show ") + kMenuTexts[i]);
            break;
        }
        case 7:
            menu.AppendMenu(MF_STRING, kCmdGridLines, std::string(AreGridLinesShown() ? "Hide " : "Show ") + kMenuTexts[i]);
            break;
        case 11:
            // Index 11 gives this item its place only; its text names the font that a click would
            // switch to.
            menu.AppendMenu(MF_STRING, kCmdPriceFont,
                            gApp.m_bMarketWatchPriceFont == 1 ? "Switch to Normal Price Precision Font"
                                                              : "Switch to Enlarged Price Precision Font");
            break;
        default: menu.AppendMenu(MF_STRING, id, kMenuTexts[i]); break;
        }
    }
    // 2. The context row's contract.
    const int row = m_nContextRow;
    // GetRowToken answers 0 for a negative or outdated row as well as for an empty one, so it can
    // be called before the row is tested.
    const int32_t token = GetRowToken(row);
    if (row >= 0 && token != 0) {
        menu.AppendMenu(MF_SEPARATOR);
        std::string contract;
        for (int c = 0; c < kContractColumns; ++c) contract += (c ? " " : "") + m_pGrid->GetItemText(row, c);
        const bool pair = GetRowKind(row) == kPairKind;
        if (token > kLastCmToken && !pair) menu.AppendMenu(MF_STRING, kCmdViewDetails, "&View Details for " + contract);
        menu.AppendMenu(MF_STRING, kCmdEraseRow, "Era&se " + contract);
        if (token > kLastCmToken) {
            CMenu sub;
            sub.CreatePopupMenu();
            sub.AppendMenu(MF_STRING, kCmdBuyOrder, "&Buy Order");
            sub.AppendMenu(MF_STRING, kCmdBuyOrder + 1, "&Sell Order");
            if (!pair) {
                sub.AppendMenu(MF_STRING, kCmdBuyOrder + 2, "MB&P");
                sub.AppendMenu(MF_STRING, kCmdBuyOrder + 3, "Ou&tstanding Orders");
            }
            menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.GetSafeHmenu()), "Transa&ct on " + contract);
        }
    }
    // 3 to 6. The watches.
    menu.AppendMenu(MF_SEPARATOR);
    if (CUtility::CountMarketWatchEntries() < kListEntries) menu.AppendMenu(MF_STRING, kCmdNewWatch, "&New Market Watch");
    std::string name;
    // Rename concerns the watch of the clicked tab, erase this window's own watch. Both share the
    // name buffer, which is read only after its own lookup succeeded.
    if (AreFrameTabsVisible() && CUtility::GetMarketWatchName(m_nShownWatchNumber, name) && !name.empty())
        menu.AppendMenu(MF_STRING, kCmdRename, "&Rename " + name);
    if (CUtility::GetMarketWatchName(m_nWatchNumber, name) && !name.empty())
        menu.AppendMenu(MF_STRING, kCmdErase, "Completel&y Erase " + name);
    // 7.
    AppendWatchListMenus(menu);
    // 8.
    const QPoint at = QCursor::pos();
    menu.TrackPopupMenu(TPM_RIGHTBUTTON, at.x(), at.y(), this);
    // The selection is read after the menu returns, so the row selected again is the current one,
    // which need not be the context row.
    const int selected = m_pGrid->GetSelectedRow();
    if (selected >= 0) m_pGrid->SelectRow(selected, 1);
}

// Builds the open, close and delete submenus from the same list. A negative id is an entry that
// can be opened, a positive one an entry that can be closed. With several windows every entry can
// be deleted; with one window, every entry but this watch.
void CMarketWatch::AppendWatchListMenus(CMenu& menu) {
    if (!SessionExists()) return;
    const int defined = CUtility::CountMarketWatchEntries();
    const int windows = gApp.GetWindowCount(WT_MARKET_WATCH);
    for (int group = 0; group < 3; ++group) {
        CMenu sub;
        sub.CreatePopupMenu();
        // Counts the listed entries, which both numbers them without gaps and decides whether the
        // submenu is attached at all.
        int items = 0;
        for (int entry = 0; entry < defined; ++entry) {
            const int id = gApp.m_MarketWatchList[static_cast<size_t>(entry)][0];
            const bool listed = group == 0   ? id < 0
                                : group == 1 ? id > 0
                                             : windows > 1 || (windows == 1 && id != m_nWatchNumber);
            if (!listed) continue;
            // The id carries the entry's index, not its visible number. If entry 0 is closed and
            // entry 1 open, the close group shows entry 1 as item 1 with id kCmdWatchList + 6. The
            // step of 5 keeps groups apart while entry stays within 0 to 4.
            sub.AppendMenu(MF_STRING, kCmdWatchList + static_cast<UINT>(5 * group + entry),
                           NumberedItem(++items, gApp.m_strMarketWatchName[static_cast<size_t>(entry)]));
        }
        // The last open watch cannot be closed.
        if (items >= (group == 1 ? 2 : 1))
            menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.GetSafeHmenu()), kWatchListTexts[group]);
    }
}
