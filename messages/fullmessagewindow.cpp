// The full message window: creation, opening, the pages and the grid, the keys and the tab strip.
#include "messages/fullmessagewindow.h"

#include <algorithm>
#include <cstring>

#include "core/utility.h"
#include "platform/sysmetrics.h"
#include "session/appregistry.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"
#include "winbase/mainframe.h"

namespace {

constexpr DWORD kGridStyle = 0x50010000;
constexpr UINT kGridOptions = 0x44A01;
constexpr DWORD kTabStyle = 0x50016180;
constexpr int kTabWidth = 23;
// The largest signed 32-bit value serves as the anchor time when the newest page is read, so no
// stored message time can lie after it.
constexpr int32_t kNewestTime = 0x7FFFFFFF;
// Cell alignments of the grid.
constexpr int kAlignLeft = 0;
constexpr int kAlignCentre = 6;

// Code that walks or counts a message's lines uses this rather than nLineCount, so a stored count
// of 9 is taken as 4 and a negative one as 0.
int LinesOf(const MessageData& m) { return std::clamp<int>(m.nLineCount, 0, 4); }

// The number of grid rows the messages need when all are shown whole; the loaders compare it with
// PageRows().
int Total(const std::vector<MessageData>& messages) {
    int n = 0;
    for (const MessageData& m : messages) n += LinesOf(m);
    return n;
}

}  // namespace

CFullMessageWindow::CFullMessageWindow() : CMDIChildView(WT_FULL_MESSAGE) {
    m_Font.CreateFont(12, 0, 0, 0, FW_MEDIUM, 0, 0, 0, 0, 0, 0, 0, 0, "Verdana");
}

CFullMessageWindow::~CFullMessageWindow() = default;

void CFullMessageWindow::Register() {
    CAppFactory::RegisterViewClass("CFullMessageWindow",
                                   [] { return static_cast<CMDIChildView*>(new CFullMessageWindow()); });
    // The shell is fetched, given two entries and put back, so the entries already set in it are
    // kept.
    CUtility::LogoffShell shell = CUtility::GetLogoffShell();
    shell.refreshFullMessageWindow = RefreshAfterLogonChange;
    shell.hideFullMessageWindow = HideAfterLogOff;
    CUtility::SetLogoffShell(shell);
}

// At least 1, even without a session or with a configured count of 0, so row 0 always exists for
// the download notice. The same number sizes the grid and limits the database reads, so the two
// must not be changed apart.
int CFullMessageWindow::PageRows() const {
    const int rows = SessionExists() ? gApp.m_nFullMessageRows : 0;
    return rows > 0 ? rows : 1;
}

bool CFullMessageWindow::IsDownloading() const { return SessionExists() && gApp.m_bDownloadRunning != 0; }

// ---- creation ----

int CFullMessageWindow::OnCreate(CREATESTRUCT* cs) {
    // A result of -1 makes window creation fail, so nothing is built on a base that did not come
    // up.
    if (CMDIChildView::OnCreate(cs) == -1) return -1;
    RECT client{0, 0, 0, 0};
    // The starting size comes from the parent's client area; without a parent the rectangle stays
    // empty until MoveMessageList gives the grid its place.
    if (CWidgetWnd* frame = GetParent()) frame->GetClientRect(&client);
    GRIDCREATE create;
    create.rect = &client;
    create.parent = this;
    create.id = kGridId;
    create.style = kGridStyle;
    create.rows = PageRows();
    create.columns = 1;
    create.font = &m_Font;
    create.textColor = m_crText;
    create.bkColor = m_crBack;
    create.markTextColor = m_crText;
    create.markBkColor = m_crBack;
    create.options = kGridOptions;
    m_pGrid.reset(new CGridCtrl(create));
    m_pGrid->SetColumnWidth(0, client.right - client.left);
    m_pGrid->SetHorzGridLines(1);
    m_pGrid->SetGridLineColor(RGB(0xC0, 0xC0, 0xC0));
    m_pTabs.reset(new CZPTabCtrl());
    m_pTabs->EnableTabDrag(FALSE);
    // The strip starts with an empty rectangle, since UpdateTabs places it once the number of tabs
    // is known. If it cannot be created the pointer is dropped, and UpdateTabs then returns at
    // once instead of working on a control without a window.
    if (!m_pTabs->Create(kTabStyle, RECT{0, 0, 0, 0}, this, kTabsId)) m_pTabs.reset();
    return 0;
}

void CFullMessageWindow::MoveMessageList(const RECT& rect) {
    if (!m_pGrid) return;
    m_pGrid->MoveWindow(&rect);
    m_pGrid->SetColumnWidth(0, rect.right - rect.left);
    // The configured row count may have changed since the grid was made, so it is compared again
    // at each move.
    if (m_pGrid->GetRowCount() != PageRows()) m_pGrid->SetRowCount(PageRows());
}

// ---- opening ----

void CFullMessageWindow::ApplyColours() {
    if (!m_pGrid) return;
    m_pGrid->SetTextColor(m_crText);
    m_pGrid->SetBkColor(m_crBack);
    // Hidden grid lines are still drawn, but in the background colour. Whoever changes m_crBack
    // must therefore set the line colour again, or the hidden lines would show.
    m_pGrid->SetGridLineColor(m_bGridLines ? m_crGridLine : m_crBack);
}

// Replaces the page by the download notice. The shown row count goes to 0 because the notice is
// not a message; OpenView sets row 0 back to left alignment before it loads a real page.
void CFullMessageWindow::ShowNotice() {
    if (!m_pGrid) return;
    for (int r = 0; r < m_pGrid->GetRowCount(); ++r) m_pGrid->SetItemText(r, 0, "");
    m_pGrid->SetItemText(0, 0, kDownloadNotice);
    m_pGrid->SetItemAlign(0, 0, kAlignCentre);
    m_nShownRows = 0;
}

BOOL CFullMessageWindow::OpenView(WPARAM, LPARAM) {
    if (SessionExists()) {
        // Market numbers are forced to 0 or 1 because they index arrays of two. The display market
        // is used only if its database is open for the calling thread; otherwise the session's
        // market is taken. With display market 1 not open here and session market 0, the window
        // shows market 0.
        int market = gApp.m_nMessageDisplayMarket.load() == 0 ? 0 : 1;
        const int slot = gApp.GetThreadIndex(GetCurrentThreadId());
        const bool open = slot >= 0 && gApp.m_bIndividualDbOpen[static_cast<size_t>(slot)][static_cast<size_t>(market)] != 0;
        if (!open) market = gApp.m_nMarket.load() == 0 ? 0 : 1;
        m_nMarket = static_cast<int16_t>(market);
    }
    // The saved setting wins over the live one on each opening, which is why HideView and the load
    // functions keep m_nSavedGridLines up to date.
    m_bGridLines = m_nSavedGridLines;
    if (m_pGrid) {
        if (m_pGrid->GetRowCount() != PageRows()) m_pGrid->SetRowCount(PageRows());
        m_pGrid->ClearBlock();
    }
    if (CMDIChild* frame = GetFrame()) frame->BringWindowToTop();
    SetFocus();
    ApplyColours();
    // While a download runs the database is not read and the tabs are left as they are; only the
    // notice appears.
    if (IsDownloading()) {
        ShowNotice();
        return 1;
    }
    if (m_pGrid) m_pGrid->SetItemAlign(0, 0, kAlignLeft);
    LoadNewestPage();
    UpdateTabs();
    return 1;
}

// ---- pages ----

void CFullMessageWindow::FillGrid(const std::vector<MessageData>& messages, bool newestFirst) {
    if (!m_pGrid) return;
    m_nFirst = 0;
    // An empty page gives first 0 and last -1.
    m_nLast = static_cast<int32_t>(messages.size()) - 1;
    const int rows = m_pGrid->GetRowCount();
    int row = 0;
    const int count = static_cast<int>(messages.size());
    for (int k = 0; k < count; ++k) {
        // With newestFirst the vector holds the newest message at index 0 and is walked backwards,
        // so {new, middle, old} appears as old, middle, new. Either way the grid reads from old at
        // the top to new at the bottom.
        const MessageData& m = messages[static_cast<size_t>(newestFirst ? count - 1 - k : k)];
        // A message goes in whole or not at all.
        if (row + LinesOf(m) > rows) break;
        for (int i = 0; i < LinesOf(m); ++i) m_pGrid->SetItemText(row++, 0, m.Lines[i]);
        if (row >= rows) break;
    }
    // Only whole messages are counted: with 10 rows and messages of 4, 4 and 3 lines, the third
    // would end at 11, so 8 rows are used. GetPageLines relies on this count, and the rows after
    // it are blanked to remove the previous page's text.
    m_nShownRows = row;
    for (int r = row; r < rows; ++r) m_pGrid->SetItemText(r, 0, "");
}

void CFullMessageWindow::LoadNewestPage() {
    if (!SessionExists() || gApp.m_pDB == nullptr) return;
    std::vector<MessageData> page;
    int reachedStart = 0;
    gApp.m_pDB->ReadLDBMessages(kNewestTime, PageRows(), page, &reachedStart, 0, 0, kMsgPageLast, m_nMarket);
    if (page.empty()) {
        // The flag turns off the four paging keys, as there is no message to page from.
        m_bEmpty = 1;
        m_nFirst = m_nLast = 0;
        FillGrid(page, true);
        return;
    }
    m_bEmpty = 0;
    // Newest first: the oldest read is dropped when it does not fit whole.
    if (Total(page) > PageRows()) page.pop_back();
    // Dropping the oldest message can leave nothing, for example when the only one read has 4
    // lines and the grid has 3 rows. This is then treated like an empty store.
    if (page.empty()) {
        m_bEmpty = 1;
        FillGrid(page, true);
        return;
    }
    // The top and bottom messages are the anchors for the next Page Up and Page Down. The read is
    // newest first, so the oldest one, at the back, is the top.
    m_msgTop = page.back();
    m_msgBottom = page.front();
    FillGrid(page, true);
}

// Reads from time 0 onwards. The messages are taken as oldest first, so here the front is the top
// anchor and FillGrid walks forwards. An empty result leaves the page and its anchors unchanged.
void CFullMessageWindow::LoadOldestPage() {
    if (!SessionExists() || gApp.m_pDB == nullptr) return;
    std::vector<MessageData> page;
    int reachedStart = 0;
    gApp.m_pDB->ReadLDBMessages(0, PageRows(), page, &reachedStart, 0, 0, kMsgPageFirst, m_nMarket);
    if (page.empty()) return;
    m_msgTop = page.front();
    m_msgBottom = page.back();
    FillGrid(page, false);
}

void CFullMessageWindow::LoadPreviousPage() {
    if (!SessionExists() || gApp.m_pDB == nullptr) return;
    std::vector<MessageData> page;
    int reachedStart = 0;
    // The anchor is passed as time and sequence pair together, since the time alone need not
    // single out one message.
    gApp.m_pDB->ReadLDBMessages(m_msgTop.lMessageTime, PageRows(), page, &reachedStart, m_msgTop.lSequenceLow,
                                m_msgTop.lSequenceHigh, kMsgPagePrevious, m_nMarket);
    // The anchor is no longer stored: the page stays as it is.
    if (page.empty()) return;
    // When the read meets the start of the store, the oldest page is loaded from the beginning in
    // place of this result. m_bAtOldest then makes further Page Up presses do nothing until Page
    // Down or End clears it.
    if (reachedStart) {
        m_bAtOldest = 1;
        LoadOldestPage();
        return;
    }
    if (Total(page) > PageRows()) page.pop_back();
    if (page.empty()) return;
    m_msgTop = page.back();
    m_msgBottom = page.front();
    FillGrid(page, true);
}

void CFullMessageWindow::LoadNextPage() {
    if (!SessionExists() || gApp.m_pDB == nullptr) return;
    // Whether anything newer exists is asked by sequence number or by time, depending on the
    // session's message download setting. If there is nothing newer, the current page stays
    // instead of being replaced by an empty one.
    const bool bySequence = gApp.m_nMessageDownload != 0;
    const int newer = bySequence ? gApp.m_pDB->AnyNewMessage(m_msgBottom.lSequenceLow, m_msgBottom.lSequenceHigh, m_nMarket)
                                 : gApp.m_pDB->AnyNewMessage(m_msgBottom.lMessageTime, m_nMarket);
    if (!newer) return;
    std::vector<MessageData> page;
    int reachedStart = 0;
    gApp.m_pDB->ReadLDBMessages(m_msgBottom.lMessageTime, PageRows(), page, &reachedStart, m_msgBottom.lSequenceLow,
                                m_msgBottom.lSequenceHigh, kMsgPageNext, m_nMarket);
    if (page.empty()) return;
    m_msgTop = page.front();
    m_msgBottom = page.back();
    FillGrid(page, false);
}

// Takes the text from the grid, so it returns just what is on display. During a download the
// result is empty, because the grid then holds the notice.
std::vector<std::string> CFullMessageWindow::GetPageLines() const {
    std::vector<std::string> lines;
    if (!m_pGrid || IsDownloading()) return lines;
    for (int r = 0; r < m_nShownRows && r < m_pGrid->GetRowCount(); ++r) lines.push_back(m_pGrid->GetItemText(r, 0));
    return lines;
}

// Reads every filtered line of the window's market from the database, not only the page in the
// grid.
std::vector<std::string> CFullMessageWindow::GetFullLines() const {
    std::vector<std::string> lines;
    if (SessionExists() && gApp.m_pDB != nullptr) gApp.m_pDB->GetAllFilteredMsgLines(lines, m_nMarket);
    return lines;
}

// A negative first or last row means that no block is marked.
bool CFullMessageWindow::HasBlock() const {
    return m_pGrid && m_pGrid->GetBlockFirstRow() >= 0 && m_pGrid->GetBlockLastRow() >= 0;
}

std::vector<std::string> CFullMessageWindow::GetSelectionLines() const {
    std::vector<std::string> lines;
    if (!HasBlock()) return lines;
    // The block's ends may come in either order: a block from row 7 to row 3 is returned as rows 3
    // to 7.
    const int a = std::min(m_pGrid->GetBlockFirstRow(), m_pGrid->GetBlockLastRow());
    const int b = std::max(m_pGrid->GetBlockFirstRow(), m_pGrid->GetBlockLastRow());
    for (int r = a; r <= b && r < m_pGrid->GetRowCount(); ++r) lines.push_back(m_pGrid->GetItemText(r, 0));
    return lines;
}

// ---- tabs and markets ----

void CFullMessageWindow::UpdateTabs() {
    if (!m_pTabs || !SessionExists()) return;
    const int n = gApp.CountActiveMarkets();
    // With as many tabs as active markets the labels and m_TabMarket are kept, and only the
    // selection moves to the window's market.
    if (m_pTabs->GetItemCount() == n) {
        for (int t = 0; t < n; ++t) {
            if (m_TabMarket[t] == m_nMarket) m_pTabs->SetCurSel(t);
        }
    } else {
        // m_TabMarket gives the market behind each tab. It is reset to -1 first, so an entry not
        // filled below matches no market.
        m_TabMarket[0] = m_TabMarket[1] = -1;
        while (m_pTabs->GetItemCount() > n) m_pTabs->DeleteItem(m_pTabs->GetItemCount() - 1);
        while (m_pTabs->GetItemCount() < n) {
            const int t = m_pTabs->InsertItem(m_pTabs->GetItemCount(), "");
            if (t < 0) break;
            m_pTabs->SetTabColor(t, &m_crBack, &m_crText);
        }
        int t = 0;
        // Inactive markets are skipped and the tabs stay packed: if only market 1 is active, tab 0
        // stands for market 1.
        for (int market = 0; market < 2 && t < n; ++market) {
            if (!gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Load()) continue;
            std::string name = CAppSession::GetMarketName(market);
            TCITEM item{};
            item.mask = TCIF_TEXT;
            item.pszText = name.data();
            m_pTabs->SetItem(t, &item);
            m_TabMarket[t++] = market;
        }
        m_pTabs->SetItemSize(CSize(33, 23));
        for (int k = 0; k < n; ++k) {
            if (m_TabMarket[k] == m_nMarket) m_pTabs->SetCurSel(k);
        }
        RECT client{};
        GetClientRect(&client);
        // The strip's height grows with the tabs: 1 gives 52 pixels and 2 give 115, the fraction
        // being cut off. No tabs would give -10, which the rectangle below raises to 0.
        const int height = static_cast<int>(client.top + n * 62.7 - 10);
        const RECT place{client.right - kTabWidth, client.top, client.right, client.top + std::max(height, 0)};
        m_pTabs->MoveWindow(&place);
    }
    m_pTabs->Invalidate();
    m_pTabs->UpdateWindow();
}

void CFullMessageWindow::SwitchMarket() {
    if (!SessionExists()) return;
    // Without an active market the loop below would never end.
    if (gApp.CountActiveMarkets() > 0) {
        int market = gApp.m_nMessageDisplayMarket.load() == 0 ? 0 : 1;
        // The market is flipped before it is tested. If only market 0 is active and shown, the
        // loop goes to 1, finds it inactive, returns to 0 and stops, so the same market is opened
        // again.
        do {
            market = 1 - market;
        } while (!gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Load());
        gApp.m_nMessageDisplayMarket = market;
    }
    // Posted rather than called, so OpenView runs after the key or tab notification that led here
    // has been handled. It picks up the market from m_nMessageDisplayMarket, which must be set
    // before this.
    PostMessage(WM_OPEN_WINDOW, 0, 0);
}

// ---- keys ----

void CFullMessageWindow::OnKeyDown(UINT nChar, UINT, UINT) {
    // Handled ahead of the download test, so the market can be changed even while the notice is
    // shown.
    if (nChar == 'N') {
        SwitchMarket();
        return;
    }
    if (IsDownloading()) return;
    // Cleared for keys that may hide the window or, like the filter, set the focus themselves.
    bool focusGrid = true;
    RECT client{};
    GetClientRect(&client);
    switch (nChar) {
    case 'P': ShowContextMenu(1); break;
    case 'E': ShowContextMenu(2); break;
    case 'C': ShowContextMenu(3); break;
    case 'F':
        RunFilter();
        focusGrid = false;
        break;
    case 'G': ToggleGridLines(); break;
    case 'U': RunSystemConfiguration(); break;
    case VK_ESCAPE:
        HideView();
        focusGrid = false;
        break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
        if (m_bEmpty) break;
        if (m_pGrid) m_pGrid->ClearBlock();
        if (nChar == VK_PRIOR) {
            if (!m_bAtOldest) LoadPreviousPage();
        } else if (nChar == VK_NEXT) {
            m_bAtOldest = 0;
            LoadNextPage();
        } else if (nChar == VK_END) {
            m_bAtOldest = 0;
            LoadNewestPage();
        } else {
            // Home already shows the first page, so a Page Up after it has nothing to load.
            m_bAtOldest = 1;
            LoadOldestPage();
        }
        break;
    default: break;
    }
    if (focusGrid && m_pGrid) m_pGrid->SetFocus();
}

// OK reloads from the newest page, as the old anchors may not pass the new filter. Cancel hides
// the whole window, and HideView also clears the filters unless the frame has to stay visible.
void CFullMessageWindow::RunFilter() {
    if (m_Filter.DoModal() == IDOK) {
        SetFocus();
        LoadNewestPage();
        if (m_pGrid) m_pGrid->SetFocus();
    } else {
        HideView();
    }
}

// Changes only the live setting; HideView copies it to the saved one that OpenView restores.
void CFullMessageWindow::ToggleGridLines() {
    m_bGridLines = m_bGridLines ? 0 : 1;
    if (m_pGrid) m_pGrid->SetGridLineColor(m_bGridLines ? m_crGridLine : m_crBack);
}

void CFullMessageWindow::RunSystemConfiguration() {
    if (!SessionExists()) return;
    // Type and slot must be set before the command is sent, because SendMessage returns only after
    // the command has been handled.
    gApp.m_nConfigWindowType = WT_FULL_MESSAGE;
    gApp.m_nConfigWindowSlot = CUtility::FindWindowSlot(WT_FULL_MESSAGE, this);
    if (gApp.m_pMainFrame != nullptr) gApp.m_pMainFrame->SendMessage(WM_COMMAND, ID_SYSTEM_CONFIGURATION, 0);
}

// ---- escape, layout, settings ----

void CFullMessageWindow::HideView() {
    // Stored before the test below, so the setting is kept even when the frame's layout refuses to
    // be hidden. In that case the filters and the refresh flag stay untouched as well.
    m_nSavedGridLines = m_bGridLines;
    if (CMDIChild* frame = GetFrame(); frame != nullptr && frame->Layout().cVisibility == 3) return;
    if (SessionExists()) gApp.m_bFullMessageRefresh = 0;
    m_Filter.ClearFilters();
    CMDIChildView::HideView();
}

void CFullMessageWindow::SetFrameState() {
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    LAYOUT_BLOCK& b = frame->Layout();
    const int sw = GetSystemMetrics(SM_CXSCREEN);
    const int sh = GetSystemMetrics(SM_CYSCREEN);
    const int cap = GetSystemMetrics(SM_CYCAPTION);
    // The screen size stands in for the client area when there is no main window to ask.
    RECT mainClient{0, 0, sw, sh};
    if (auto* main = dynamic_cast<CWidgetWnd*>(SessionExists() ? gApp.m_pMainFrame : nullptr)) main->GetClientRect(&mainClient);
    b.rcWindow = RECT{0, 5, mainClient.right, sh - cap - 8};
    // Equal minimum and maximum leave only one size. On a 1080-pixel screen with a 20-pixel
    // caption the track height is 1024.
    b.nMinTrackWidth = b.nMaxTrackWidth = sw;
    b.nMinTrackHeight = b.nMaxTrackHeight = sh - cap - 36;
    b.cSelectedTab = 0;
    b.cZOrderLevel = 48;
    b.cVisibility = 0;
    frame->LayoutTitle().clear();
    m_nSavedGridLines = 0;
    m_strSavedTitle.clear();
}

// The block is a 4-byte grid line flag followed by the packed title, and ApplyStateBlock reads it
// in the same order. Without a session, or if packing yields nothing, only the 4 bytes are
// returned, which are read back as an empty title.
uint16_t CFullMessageWindow::GetStateBlock(std::vector<uint8_t>* block) {
    if (block == nullptr) return 0;
    block->assign(4, 0);
    const int32_t flag = m_bGridLines;
    std::memcpy(block->data(), &flag, 4);
    char packed[kMaxStateTitle + 1] = {};
    // The title is cut to fit the packing buffer, which has just one byte more than
    // kMaxStateTitle.
    const std::string title = GetTitle().substr(0, kMaxStateTitle);
    const int n = SessionExists() ? gApp.m_Utility.PackStrings(&title, packed, 1, sizeof packed) : 0;
    if (n > 0) block->insert(block->end(), packed, packed + n);
    return static_cast<uint16_t>(block->size() & 0xFFFF);
}

void CFullMessageWindow::ApplyStateBlock(const uint8_t* block, size_t size) {
    // Without a complete flag nothing is changed.
    if (block == nullptr || size < 4) return;
    int32_t flag = 0;
    std::memcpy(&flag, block, 4);
    std::string title;
    if (size > 4 && SessionExists())
        gApp.m_Utility.UnpackStrings(&title, reinterpret_cast<const char*>(block + 4), 1, size - 4);
    // A theme file may hold any length; the window keeps what its state block can carry.
    if (title.size() > kMaxStateTitle) title.resize(kMaxStateTitle);
    // Any non-zero flag becomes 1. Both copies are set, since the next OpenView would otherwise
    // bring back the old saved value.
    m_nSavedGridLines = flag != 0 ? 1 : 0;
    m_bGridLines = m_nSavedGridLines;
    m_strSavedTitle = title;
    CMDIChildView::OnActivatePane(0);
    SetTitle(m_strSavedTitle);
}

void CFullMessageWindow::ApplyThemeState(const uint8_t* data, size_t size) {
    if (data != nullptr && size > 0) ApplyStateBlock(data, size);
    else CMDIChildView::ApplyThemeState(nullptr, 0);
}

namespace {
// The name ends in the window's slot, as in "Full Msg Wnd0". A window not found in the slots gets
// a negative number and shares the name of slot 0.
std::string SettingName(CWnd* wnd) {
    return "Full Msg Wnd" + std::to_string(std::max(CUtility::FindWindowSlot(WT_FULL_MESSAGE, wnd), 0));
}
}  // namespace

BOOL CFullMessageWindow::LoadSettings(int) {
    CAppRegistry registry;
    const std::string name = SettingName(this);
    std::string value;
    registry.ReadCurrentUserValue(name.c_str(), value);
    // A missing or blank value is replaced by the default and written back, so the entry exists
    // from the first load on.
    if (value.empty() || value == " ") {
        value = "0|";
        registry.WriteCurrentUserValue(name.c_str(), value.c_str());
    }
    // Only the text before the first bar counts: "1|" turns the lines on, anything but "1" turns
    // them off. SaveSettings must keep this form.
    m_bGridLines = value.substr(0, value.find('|')) == "1" ? 1 : 0;
    m_nSavedGridLines = m_bGridLines;
    return 1;
}

BOOL CFullMessageWindow::SaveSettings() {
    CAppRegistry registry;
    const std::string value = std::string(m_bGridLines ? "1" : "0") + "|";
    return registry.WriteCurrentUserValue(SettingName(this).c_str(), value.c_str()) ? 1 : 0;
}

int CFullMessageWindow::GetNumericId() { return 10000 + (SessionExists() ? gApp.GetWindowCount(WT_FULL_MESSAGE) : 0); }

// ---- messages ----

LRESULT CFullMessageWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_OPEN_WINDOW: return OpenView(wParam, lParam);
    case WM_COLOURS_CHANGED:
        if (m_pGrid) {
            m_pGrid->SetTextColor(m_crText);
            m_pGrid->SetBkColor(m_crBack);
            m_pGrid->SetMarkColors(m_crBack, m_crBack, 0);
            m_pGrid->SetGridLineColor(m_bGridLines ? m_crGridLine : m_crBack);
            m_pGrid->SetHorzGridLines(1);
            m_pGrid->Invalidate();
        }
        Invalidate();
        return 1;
    default: return CMDIChildView::WindowProc(msg, wParam, lParam);
    }
}

BOOL CFullMessageWindow::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr == nullptr) return CMDIChildView::OnNotify(wParam, lParam, result);
    if (hdr->idFrom == kTabsId) {
        if (hdr->code == TCN_SELCHANGE) {
            // The chosen tab is not looked up: with at most two markets, a new selection can only
            // mean the other one.
            SwitchMarket();
            if (result) *result = 1;
            return TRUE;
        }
        return CWidgetWnd::OnNotify(wParam, lParam, result);
    }
    if (hdr->idFrom == kGridId) {
        // The same pointer is read as the grid's larger notification, which is valid only because
        // the sender's id has been checked.
        const auto* note = reinterpret_cast<const GRIDNOTIFY*>(lParam);
        if (hdr->code == GN_RBUTTONDOWN) {
            ShowContextMenu(0);
        } else if (hdr->code == GN_KEYDOWN) {
            const UINT key = static_cast<UINT>(note->extra);
            // Escape and 'N' are handled here rather than passed on, so the focus is not pulled
            // back to the grid afterwards.
            if (key == VK_ESCAPE) {
                HideView();
            } else if (key == 'N') {
                SwitchMarket();
            } else if (key == VK_APPS) {
                ShowContextMenu(0);
            } else {
                OnKeyDown(key, 1, 0);
                // A cancelled filter hides the window, so after 'F' the grid gets the focus only
                // if the window is still visible.
                if (m_pGrid && !(key == 'F' && !IsWindowVisible())) m_pGrid->SetFocus();
            }
        }
        if (result) *result = 1;
        return TRUE;
    }
    return CMDIChildView::OnNotify(wParam, lParam, result);
}

void CFullMessageWindow::OnPaint() {
    // The paint DC must be made even for a plain fill: it validates the update region, without
    // which Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    RECT client{};
    GetClientRect(&client);
    dc.FillSolidRect(client, m_crBack);
}

void CFullMessageWindow::OnClose() {
    // Closing ends the filter just as hiding does, but without HideView's test of the frame's
    // layout.
    m_Filter.ClearFilters();
    CMDIChildView::OnClose();
}
