// The watch's commands: those of its context menu, the three of the main menu that reach the
// watch with the focus, and the watch-list menus that open, close and delete watches; with the
// portfolio hand-over to the security list, printing and the contract descriptor pop-up.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "controls/gridctrl.h"
#include "core/utility.h"
#include "marketwatch/securitydescriptorwnd.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "marketwatch/marketwatch.h"
#include "marketwatch/marketwatch_cells.h"
#include "platform/msgbox.h"
#include "platform/sysmetrics.h"
#include "printing/printview.h"
#include "resources/commandids.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/mdichild.h"

using namespace mwcells;

namespace {

// Turns command ids into actions on the watch and its frame. HandlesCommand tells whether an id
// belongs here and OnWatchCommand carries it out, so both must cover the same ids; ids of the
// watch list go on to OnWatchListCommand, which splits them into an action and an entry. Export
// and portfolio run inside OnBlock, which sets up the block they work on, while PrintRange gives
// its range to the grid itself. The descriptor pop-up is owned by m_pDescriptor, is replaced at
// each showing and is hidden before a context menu command acts.
constexpr int kListEntries = 5;
// Open, close and delete, in the order of the cases in OnWatchListCommand.
constexpr int kListGroups = 3;
constexpr int kDescriptorHeight = 65;
constexpr UINT kDescriptorStyle = 0x40800001;
constexpr UINT kDescriptorId = 59648;
constexpr int kPortfolioColumns = 6;  // 0 to 5
constexpr const char* kExpiryTime = "14:30:00";
// Indexed by the distance from kCmdBuyOrder, so the order here must follow the menu's ids.
constexpr UINT kOrderCommands[] = {ID_BUY_ORDER, ID_SELL_ORDER, ID_MARKET_BY_PRICE, ID_OUTSTANDING_ORDERS};

std::string Trimmed(std::string text) {
    // Only spaces are cut. A text of nothing but spaces returns empty here, so the search from the
    // end below always finds a character.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    text.erase(0, first);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A source field may fill its array without a zero byte, hence strnlen. The target is zeroed first
// and takes at most size - 1 bytes, so it always ends in a zero; size must be at least 1.
void CopyField(char* out, size_t size, const char* from, size_t fromSize) {
    std::memset(out, 0, size);
    std::memcpy(out, from, std::min(size - 1, strnlen(from, fromSize)));
}

bool IsTwoLegKind(int kind) { return kind == kSpreadKind || kind == kPairKind; }

}  // namespace

bool CMarketWatch::HandlesCommand(UINT id) const {
    return id == ID_MARKET_WATCH || id == ID_CONTRACT_DESCRIPTOR || id == ID_SORT_MARKET_WATCH ||
           (id >= kCmdCopy && id <= 10000) || (id >= kCmdWatchList && id <= kCmdWatchListLast);
}

BOOL CMarketWatch::OnWatchCommand(UINT id) {
    if (!m_pGrid) return FALSE;
    if (id >= kCmdWatchList && id <= kCmdWatchListLast) {
        OnWatchListCommand(id);
        return TRUE;
    }
    switch (id) {
    case ID_MARKET_WATCH: BeginEntry(); return TRUE;
    case ID_CONTRACT_DESCRIPTOR:
        // Also sets the row that kCmdViewDetails and kCmdEraseRow work on.
        m_nContextRow = m_pGrid->GetSelectedRow();
        // The key has no menu to leave it out on such a row: it says why nothing opens.
        if (ShowContractDescriptor(m_nContextRow) == 0 && m_pDescriptor == nullptr) AfxMessageBox(kNoContractDescriptor, MB_OK);
        return TRUE;
    case ID_SORT_MARKET_WATCH: m_pGrid->SortByColumn(kColSymbol, 1); return TRUE;
    default: break;
    }
    if (id < kCmdCopy || id > 10000) return FALSE;
    // Only the context menu's commands get this far; the main menu's three and the watch list have
    // returned already.
    HideDescriptorPopup();
    switch (id) {
    case kCmdCopy: m_pGrid->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0); break;
    case kCmdSelectAll:
        m_pGrid->SelectBlock(-1, -1, -1, -1);
        m_pGrid->Invalidate();
        m_pGrid->UpdateWindow();
        break;
    case kCmdImport: ImportFromCsv(); break;
    case kCmdToggleTabs:
        if (AreFrameTabsVisible()) HideFrameTabs(0);
        else ShowFrameTabs();
        break;
    case kCmdCaption: ToggleFrameCaption(0); break;
    case kCmdGridLines: ToggleGridLines(); break;
    case kCmdSystemConfiguration:
        // The origin has to be set before the configuration is shown. Without a session it is
        // still shown, with these values as they were.
        if (SessionExists()) {
            gApp.m_nConfigWindowType = WT_MARKET_WATCH;
            gApp.m_nConfigWindowSlot = CUtility::FindWindowSlot(WT_MARKET_WATCH, this);
            gApp.m_nConfigMode = 2;
        }
        if (VEVARORADEre* app = AfxGetApp()) app->ShowSystemConfiguration();
        break;
    case kCmdColumnsDefault: SetColumnsToDefault(); break;
    case kCmdPriceFont:
        SwitchPriceFont();
        Invalidate();
        break;
    case kCmdNewWatch:
        // The new pane's watch applies the colour scheme and theme itself once it is created.
        if (CUtility::CountMarketWatchEntries() >= kListEntries || !AddFramePane(1)) AfxMessageBox(kMaxPanes, MB_OK);
        break;
    case kCmdRename:
        StartFrameTabRename(m_nShownWatchNumber == m_nWatchNumber ? -2 : -1);
        break;
    case kCmdErase: {
        if (MessageBox(GetSafeHwnd(), kEraseQuestion, "", MB_YESNO | MB_ICONQUESTION) != IDYES) break;
        // Automatic updating is off while the rows are cleared, so the grid is redrawn once by the
        // Invalidate below. The earlier setting is put back rather than simply switched on, as it
        // may have been off before.
        const int previous = m_pGrid->SetAutoUpdate(0);
        const int rows = m_pGrid->GetRowCount();
        for (int row = 0; row < rows; ++row) ClearRow(row);
        m_pGrid->SetAutoUpdate(previous);
        m_pGrid->Invalidate();
        SaveRows(0, rows - 1, m_nWatchNumber, 0, 0, 0, 0, SettingsMarket());
        break;
    }
    case kCmdViewDetails: ShowContractDescriptor(m_nContextRow); break;
    case kCmdEraseRow: EraseContextRow(); break;
    default:
        // The offset within each group of three is the range: 0 the whole grid, 1 the selection, 2
        // the visible page. kCmdExportFull + 1 thus exports the selection.
        if (id >= kCmdExportFull && id < kCmdExportFull + 3) {
            OnBlock(static_cast<int>(id - kCmdExportFull), [this] { ExportToCsv(); });
        } else if (id >= kCmdPrintFull && id < kCmdPrintFull + 3) {
            PrintRange(static_cast<int>(id - kCmdPrintFull));
        } else if (id >= kCmdPortfolioFull && id < kCmdPortfolioFull + 3) {
            OnBlock(static_cast<int>(id - kCmdPortfolioFull), [this] { CreatePortfolio(); });
        } else if (id >= kCmdBuyOrder && id < kCmdBuyOrder + std::size(kOrderCommands)) {
            // Posted rather than sent, so the main frame acts on it after this handler has
            // returned.
            if (SessionExists() && gApp.m_pMainFrame != nullptr)
                gApp.m_pMainFrame->PostMessage(WM_COMMAND, kOrderCommands[id - kCmdBuyOrder], 0);
        }
        break;
    }
    return TRUE;
}

// Full (0) selects the whole grid first and Page (2) the visible part, both cleared afterwards;
// Selected (1) works on the dealer's block and leaves it.
template <typename Fn>
void CMarketWatch::OnBlock(int range, Fn&& fn) {
    if (range == 0) m_pGrid->SelectBlock(-1, -1, -1, -1);
    else if (range == 2) m_pGrid->SelectBlock(-2, -2, -2, -2);
    // Must be finished with the block when it returns, as the block may be cleared straight after.
    fn();
    if (range != 1) m_pGrid->ClearBlock();
}

// ---- the watch-list menus ----

void CMarketWatch::OnWatchListCommand(UINT id) {
    if (!SessionExists()) return;
    const int defined = CUtility::CountMarketWatchEntries();
    int group = -1, entry = -1;
    // The offset is 5 * group + entry: offset 7 is group 1, entry 2, and closes the third watch.
    // Only defined entries are tried, so with two watches on the list the same id does nothing.
    for (int g = 0; g < kListGroups && group < 0; ++g)
        for (int e = 0; e < defined; ++e)
            if (id == kCmdWatchList + static_cast<UINT>(5 * g + e)) {
                group = g;
                entry = e;
                break;
            }
    if (group < 0) return;
    const int watchId = gApp.m_MarketWatchList[static_cast<size_t>(entry)][0];
    // A copy, as the list could change while panes are added or removed and the name is still
    // needed.
    const std::string name = gApp.m_strMarketWatchName[static_cast<size_t>(entry)];
    switch (group) {
    case 0:  // open
        // The name has to be in place before the pane that is to take it is added.
        SetPendingName(name);
        AddFramePane(1);
        break;
    case 1:  // close: this window's layout goes with the user's settings first
        // The flag is up while the settings are stored and the pane is removed; it is taken back
        // here only when the removal fails.
        SetClosingFlag(1);
        StoreSettings(SettingsMarket());
        if (!RemoveFramePane(watchId, 1)) SetClosingFlag(0);
        break;
    default: {  // delete
        char question[160];
        std::snprintf(question, sizeof question, kDeleteQuestion, name.c_str());
        if (MessageBox(GetSafeHwnd(), question, "", MB_YESNO | MB_ICONQUESTION) != IDYES) break;
        SetDeletingFlag(1);
        // Windows are matched by watch number, since the slot doesn't tell which watch it holds.
        // This comes before the pane is removed, while the windows still exist.
        for (int slot = 0; slot < gApp.GetSlotCount(WT_MARKET_WATCH); ++slot)
            if (auto* watch = dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, slot));
                watch != nullptr && watch->m_nWatchNumber == watchId)
                watch->m_strTitle.clear();
        if (!RemoveFramePane(watchId, 1)) {
            // A closed watch has no pane: the store forgets its rows and its list entry.
            SetDeletingFlag(0);
            // The id from the list may carry a minus sign, which is taken off for the store.
            SaveRows(0, CUtility::GetMarketWatchEntryValue(watchId), std::abs(watchId), 0, 1, 0, 0, SettingsMarket());
        }
        break;
    }
    }
}

// ---- rows ----

void CMarketWatch::EraseContextRow() {
    // The context row was set earlier and may no longer fit the grid, or was never set, so it is
    // checked again.
    if (m_nContextRow < 0 || m_nContextRow >= m_pGrid->GetRowCount()) return;
    ClearRow(m_nContextRow);
    SaveRows(m_nContextRow, m_pGrid->GetRowCount() - 1, m_nWatchNumber, 0, 0, 0, 0, SettingsMarket());
    // The erased row may be the selected one, so the selected contract has to be refreshed.
    RefreshSelectedContract(m_pGrid->GetSelectedRow());
}

// ---- Create Portfolio ----

std::vector<MWPORTFDATA> CMarketWatch::CollectPortfolioRows() const {
    std::vector<MWPORTFDATA> out;
    int first = m_pGrid->GetBlockFirstRow(), last = m_pGrid->GetBlockLastRow();
    // No block, no session or no database gives an empty list, for which CreatePortfolio shows its
    // message.
    if (first < 0 || last < 0 || m_pGrid->GetBlockFirstColumn() < 0 || m_pGrid->GetBlockLastColumn() < 0 ||
        !SessionExists() || gApp.m_pDB == nullptr)
        return out;
    // A block drawn upwards has its first row below its last.
    if (first > last) std::swap(first, last);
    for (int position = first; position <= last; ++position) {
        // The block counts places on screen, while cells and attributes are read by row index.
        const int row = RowAtPosition(position);
        if (row < 0) continue;
        std::string cell[kPortfolioColumns];
        // Columns 0 to 5 include instrument, symbol, expiry, strike, option type and CA, which is
        // what the contract key is built from.
        for (int c = 0; c < kPortfolioColumns; ++c) cell[c] = Trimmed(m_pGrid->GetItemText(row, c));
        // The contract key of the row's texts, by the instrument's type.
        MW_CONTRACT_DESC desc{};
        std::snprintf(desc.cInstrument, sizeof desc.cInstrument, "%.6s", cell[kColInstrument].c_str());
        std::snprintf(desc.cSymbol, sizeof desc.cSymbol, "%.10s", cell[kColSymbol].c_str());
        desc.nCALevel = static_cast<int16_t>(std::atoi(cell[kColCA].c_str()));
        ldb_instrument_info instrument{};
        // An unknown instrument becomes type 0, below both limits, and is looked up without
        // expiry, option type or strike.
        const int type = gApp.m_pDB->ValidateInstrument(desc.cInstrument, &instrument) == 0 ? instrument.iInstrumentNumber : 0;
        // -1 stays for a part the type doesn't use. Type 101 fills in the expiry; type 1001 adds
        // option type and strike, where a cell of 1234.50 becomes 123450.
        desc.lExpiry = -1;
        desc.lStrike = -1;
        if (type >= kFirstDatedType) {
            std::string expiry = cell[kColExpiry];
            std::transform(expiry.begin(), expiry.end(), expiry.begin(), ::toupper);
            desc.lExpiry = CUtility::DateTimeTextToSeconds(nullptr, nullptr, nullptr, expiry.c_str(), nullptr, nullptr,
                                                           nullptr, kExpiryTime);
            if (type >= kFirstOptionType) {
                std::snprintf(desc.cOptionType, sizeof desc.cOptionType, "%.2s", cell[kColOptionType].c_str());
                desc.lStrike = HundredthsOf(cell[kColStrike]);
            }
        }
        ldb_security_info security{};
        // A row whose texts match no security is left out without a message.
        if (const_cast<CMarketWatch*>(this)->FindSecurity(desc, &security) != 0) continue;
        MWPORTFDATA item{};
        item.lToken = security.lToken;
        // The market letter comes from the row's kind; the other fields are taken from the record
        // found, not from the cells.
        std::snprintf(item.cMarket, sizeof item.cMarket, "%s", CUtility::GetMarketTypeLetter(GetRowKind(row)).c_str());
        CopyField(item.cInstrumentName, sizeof item.cInstrumentName, security.cInstrumentName, sizeof security.cInstrumentName);
        CopyField(item.cSymbol, sizeof item.cSymbol, security.cSymbol, sizeof security.cSymbol);
        CopyField(item.cSeries, sizeof item.cSeries, security.cSeries, sizeof security.cSeries);
        item.lExpiryDate = security.lExpiryDate;
        item.lStrikePrice = security.lStrikePrice;
        CopyField(item.cOptionType, sizeof item.cOptionType, security.cOptionType, sizeof security.cOptionType);
        item.iCALevel = security.iCALevel;
        CopyField(item.cSecurityName, sizeof item.cSecurityName, security.cSecurityName, sizeof security.cSecurityName);
        out.push_back(item);
    }
    return out;
}

void CMarketWatch::CreatePortfolio() {
    std::vector<MWPORTFDATA> rows = CollectPortfolioRows();
    if (rows.empty()) {
        AfxMessageBox(kNoPortfolioRows, MB_OK);
        return;
    }
    CWnd* list = gApp.GetWindow(WT_SECURITY_LIST, 0);
    // A missing list is opened through the main frame. SendMessage returns once the command has
    // been handled, so the window can be fetched again right away.
    if (!CUtility::IsValidWindow(list)) {
        if (gApp.m_pMainFrame != nullptr) gApp.m_pMainFrame->SendMessage(WM_COMMAND, ID_SECURITY_LIST, 0);
        list = gApp.GetWindow(WT_SECURITY_LIST, 0);
        if (!CUtility::IsValidWindow(list)) return;
    }
    // A hidden list is sent nothing.
    if (::IsWindowVisible(list->GetSafeHwnd())) list->SendMessage(WM_SET_PORTFOLIO_ROWS, 0, reinterpret_cast<LPARAM>(&rows));
}

// ---- printing ----

void CMarketWatch::PrintRange(int range) {
    CPrintView& view = CPrintView::Get();
    // The view is shared, so its lines must not be replaced while it is printing.
    if (view.IsPrinting()) return;
    std::vector<std::string> lines;
    // Whole grid, the block selection (-3), the visible page (-2).
    const int bound = range == 0 ? -1 : range == 1 ? -3 : -2;
    // The whole grid runs from row and column 0 to -1. For the other ranges the same code stands
    // in all four bounds: the selection passes -3 each time, the page -2.
    const int firstRow = range == 0 ? 0 : bound, firstColumn = range == 0 ? 0 : bound;
    if (!m_pGrid->GetBlockText(&lines, firstRow, firstColumn, bound, bound, 1, 1, "   ")) return;
    lines.insert(lines.begin(), "End of Market Watch");
    lines.insert(lines.begin(), "Market Watch");
    view.m_Lines = std::move(lines);
    VEVARORADEre::SetPrinterLandscape();
    view.OnCommand(ID_FILE_PRINT_PREVIEW, this);
}

// ---- the contract descriptor pop-up ----

CSecurityDescriptorWnd* CMarketWatch::GetDescriptorPopup() const {
    // The cast isn't checked at run time, so m_pDescriptor must hold nothing but a
    // CSecurityDescriptorWnd.
    return static_cast<CSecurityDescriptorWnd*>(m_pDescriptor.get());
}

void CMarketWatch::HideDescriptorPopup() {
    // Hiding keeps the object; ShowContractDescriptor destroys it when it is next called.
    if (CSecurityDescriptorWnd* popup = GetDescriptorPopup(); popup && CUtility::IsValidWindow(popup)) popup->ShowWindow(SW_HIDE);
}

int CMarketWatch::ShowContractDescriptor(int row) {
    // The old pop-up goes first, so none is left whenever this returns 0.
    m_pDescriptor.reset();
    if (!m_pGrid || row < 0 || row >= m_pGrid->GetRowCount()) return 0;
    // The focused row's kind decides, as the menu commands always show the focused row.
    const int focusedKind = GetRowKind(m_pGrid->GetSelectedRow());
    if (focusedKind == kAssetKind || focusedKind == kPairKind) return 0;
    const int kind = GetRowKind(row);
    const int32_t token1 = m_pGrid->GetRowData(row, kMwAttrToken);
    const int32_t token2 = m_pGrid->GetRowData(row, kMwAttrSecond);
    const bool twoLeg = IsTwoLegKind(kind);
    // A two-leg row needs both tokens above 0, any other row only the first.
    if (twoLeg ? (token1 <= 0 || token2 <= 0) : token1 <= 0) return 0;
    // Under the row, or over it when the grid ends first.
    CMDIChild* frame = Frame();
    RECT rect{};
    if (frame != nullptr) frame->GetClientRect(&rect);
    else GetClientRect(&rect);
    const RECT cell = m_pGrid->GetCellRect(row, kColInstrument);
    const int rowHeight = m_pGrid->GetRowHeight(row);
    // With a cell top of 100 and a row height of 20 the pop-up spans 120 to 185. If the grid ends
    // at 180, both edges move up by 65 + 20 = 85, to 35 and 100, and the pop-up ends at the row's
    // upper edge.
    rect.top = cell.top + rowHeight;
    rect.bottom = rect.top + kDescriptorHeight;
    RECT gridClient{};
    m_pGrid->GetClientRect(&gridClient);
    m_bDescriptorAbove = gridClient.bottom < rect.bottom ? 1 : 0;
    if (m_bDescriptorAbove) {
        rect.top -= kDescriptorHeight + rowHeight;
        rect.bottom -= kDescriptorHeight + rowHeight;
    }
    // Keeps the pop-up clear of the vertical scroll bar and its border.
    if (m_pGrid->HasVertScrollBar()) rect.right -= GetSystemMetrics(SM_CXVSCROLL) + GetSystemMetrics(SM_CXBORDER);
    if (row != m_pGrid->GetSelectedRow()) m_pGrid->SelectRow(row, 1);
    // The first number is the market, told from the token: 1000 still gives 0, 1001 gives 1.
    auto popup = std::make_unique<CSecurityDescriptorWnd>(frame, token1 > kLastCmToken ? 1 : 0, twoLeg ? 5 : 1);
    if (!popup->CreatePopup(kDescriptorStyle, rect, this, kDescriptorId)) return 0;
    popup->SetGrid(m_pGrid.get());
    popup->SetOwnerWnd(this);
    // The callback holds a pointer to this watch, so the pop-up must not outlive it; keeping it in
    // m_pDescriptor ties the two together.
    popup->SetHideRequest([this] { HideDescriptorPopup(); });
    if (twoLeg) popup->ShowSpreadDescriptor(token1, token2);
    else popup->ShowDescriptor(token1);
    popup->ShowWindow(SW_SHOW);
    popup->BringWindowToTop();
    popup->SetFocus();
    // Ownership passes only now, once the pop-up is created and filled. If creation fails, the
    // local pointer destroys it on return and the member stays empty.
    m_pDescriptor.reset(popup.release());
    return 1;
}
