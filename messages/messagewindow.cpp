/*
 * Keeps the newest message lines in a fixed ring and shows them in a one-column grid with the
 * newest at the bottom. Arriving texts and LoadRing fill the ring through StoreLine;
 * RefreshMessageGrid then copies the newest lines into the cells and into m_arrShown, which export
 * and print read. The cells can be rebuilt from the ring at any time, so appending, resizing and a
 * market switch all clear and refresh. While the message download runs the grid belongs to the
 * notice: lines still enter the ring, but the cells wait for RefreshAfterDownload.
 */
#include "messages/messagewindow.h"

#include <QCursor>

#include <algorithm>
#include <cstring>

#include "controls/gridctrl.h"
#include "core/utility.h"
#include "messages/messageoutput.h"
#include "messages/onlinefilter.h"
#include "net/netmessages.h"
#include "platform/dc.h"
#include "platform/keys.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/sysmetrics.h"
#include "printing/printview.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"

namespace {

constexpr UINT kGridOptions = 0x64A01;
constexpr int kStripHeight = 36;
constexpr size_t kSourceKindOffset = 20;
constexpr int16_t kSourceMessageWindow = 18;
const char* const kExportFile = "MessageWindow DataExport.txt";

bool DownloadRunning() { return SessionExists() && gApp.m_bDownloadRunning != 0; }

// The pane's number on its tab, readable on the face colour.
COLORREF TabTextOn(COLORREF face) {
    // The weights add up to 1000, so light runs from 0 to 255000 and 128000 is about the middle.
    // Grey 192 gives 192000 and black digits; pure blue gives 255 * 114 = 29070 and white ones.
    const int light = GetRValue(face) * 299 + GetGValue(face) * 587 + GetBValue(face) * 114;
    return light >= 128000 ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

}  // namespace

CMessageWindow::CMessageWindow() : CMDIChildView(WT_MESSAGE_WINDOW) {
    m_nLineMarket.fill(0);
    SetTabColours(RGB(0, 0, 0), TabTextOn(RGB(0, 0, 0)));
}

CMessageWindow::~CMessageWindow() = default;

void CMessageWindow::Register() {
    CAppFactory::RegisterViewClass("CMessageWindow", [] { return static_cast<CMDIChildView*>(new CMessageWindow()); });
    // The shell is read, changed in one member and written back, so callbacks that others have set
    // in it survive.
    CUtility::LogoffShell shell = CUtility::GetLogoffShell();
    shell.refreshMessageWindows = RefreshAfterMarketSwitch;
    CUtility::SetLogoffShell(shell);
}

void CMessageWindow::RefreshAfterMarketSwitch() {
    // The switch may come from a channel's thread (a lost connection); the panes are the GUI's.
    platform::RunOnGuiThread([] {
        if (!SessionExists()) return;
        for (int slot = 0; slot < gApp.GetSlotCount(WT_MESSAGE_WINDOW); ++slot) {
            auto* pane = dynamic_cast<CMessageWindow*>(gApp.GetWindow(WT_MESSAGE_WINDOW, slot));
            // A slot can be empty or hold another kind of view; it is passed over and the
            // remaining slots are still refreshed.
            if (pane == nullptr) continue;
            pane->ClearMessageGrid();
            pane->RefreshMessageGrid(1);
        }
    });
}

LRESULT CMessageWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_MESSAGE_TEXT: return OnAppendMessage(wParam, lParam);
    case WM_COLOURS_CHANGED: return OnColoursChanged();
    default: return CMDIChildView::WindowProc(msg, wParam, lParam);
    }
}

int CMessageWindow::OnCreate(CREATESTRUCT* cs) {
    if (CMDIChildView::OnCreate(cs) == -1) return -1;
    // The session's font 5: Verdana, 12 pixels, medium weight.
    m_font.CreateFont(12, 0, 0, 0, 500, 0, 0, 0, 0, 0, 0, 0, 0, "Verdana");
    RECT rect{0, 0, 0, 0};
    if (CWidgetWnd* frame = GetParent()) frame->GetClientRect(&rect);
    // The grid is made as wide as the screen and at the tall height whatever the frame measures
    // now, and it gets a row for each ring line. Switching between short and tall therefore
    // changes only which rows are filled.
    rect.right = GetSystemMetrics(SM_CXSCREEN);
    rect.bottom = rect.top + kTallHeight;
    GRIDCREATE create;
    create.rect = &rect;
    create.parent = this;
    create.id = kGridId;
    create.style = 0x50810000;
    create.rows = kRingLines;
    create.columns = 1;
    create.font = &m_font;
    create.textColor = RGB(0, 0, 0);
    create.bkColor = RGB(255, 255, 255);
    create.markTextColor = RGB(0, 0, 0);
    create.markBkColor = RGB(255, 255, 255);
    create.options = kGridOptions;
    m_pGrid.reset(new CGridCtrl(create));
    if (m_pGrid->GetSafeHwnd() == nullptr) return -1;
    m_pGrid->SetColumnWidth(0, rect.right - rect.left, 1);
    m_pGrid->SetNotifyAfterPaint(1);
    return 0;
}

// ---- the ring ----

void CMessageWindow::StoreLine(const std::string& line, int market) {
    // The line is cut to kLineChars bytes and a zero byte follows, so a slot needs room for
    // kLineChars + 1. m_nHead is the slot to write next. Once m_nCount has reached kRingLines it
    // stays there, and each new line overwrites the oldest.
    auto& slot = m_szLine[static_cast<size_t>(m_nHead)];
    const size_t n = std::min(line.size(), static_cast<size_t>(kLineChars));
    std::memcpy(slot.data(), line.data(), n);
    slot[n] = '\0';
    m_nLineMarket[static_cast<size_t>(m_nHead)] = market;
    if (m_nCount < kRingLines) ++m_nCount;
    m_nHead = static_cast<int16_t>((m_nHead + 1) % kRingLines);
}

// Slot of the line that is back steps older than the newest, with 0 for the newest itself. The
// remainder of a negative number is negative in C++, so kRingLines is added before the second one:
// head 0 and back 0 give -1, then kRingLines - 1. Callers keep back below m_nCount, otherwise the
// slot holds no current line.
int CMessageWindow::SlotBack(int back) const { return ((m_nHead - 1 - back) % kRingLines + kRingLines) % kRingLines; }

std::string CMessageWindow::GetRingLine(int slot) const {
    if (slot < 0 || slot >= kRingLines) return {};
    const auto& s = m_szLine[static_cast<size_t>(slot)];
    return std::string(s.data(), strnlen(s.data(), s.size()));
}

int CMessageWindow::GetRingMarket(int slot) const {
    return slot < 0 || slot >= kRingLines ? -1 : m_nLineMarket[static_cast<size_t>(slot)];
}

// The low word of wParam counts the lines and the next 16 bits hold the market: 0x00010003 means
// three lines of market 1. lParam points to the text, which is copied and not freed here. Each
// line must end with a line feed, and text beyond the counted lines is ignored.
LRESULT CMessageWindow::OnAppendMessage(WPARAM wParam, LPARAM lParam) {
    const int lines = static_cast<int>(wParam & 0xFFFF);
    const int market = static_cast<int>((wParam >> 16) & 0xFFFF);
    const char* text = reinterpret_cast<const char*>(lParam);
    std::string rest = text != nullptr ? text : "";
    for (int i = 0; i < lines; ++i) {
        const size_t feed = rest.find('\n');
        if (feed == std::string::npos) {
            // Fewer line feeds than lines: the missing lines are empty.
            StoreLine(std::string(), market);
            continue;
        }
        StoreLine(rest.substr(0, feed), market);
        rest.erase(0, feed + 1);
    }
    // The ring has already taken the lines, so skipping the grid during the download loses
    // nothing.
    if (!DownloadRunning()) {
        ClearMessageGrid();
        RefreshMessageGrid(1);
    }
    return 1;
}

// Replaces the whole ring. Only the first kRingLines entries are kept, which are the newest
// because of the order of the list. Unused slots get market -1, so they cannot be taken for a line
// of market 1.
void CMessageWindow::LoadRing(const std::vector<std::string>& lines, int market) {
    for (auto& s : m_szLine) s.fill('\0');
    m_nLineMarket.fill(-1);
    const int n = static_cast<int>(std::min<size_t>(lines.size(), kRingLines));
    m_nHead = 0;
    m_nCount = 0;
    // Given newest first: the oldest goes to slot 0.
    for (int i = n - 1; i >= 0; --i) StoreLine(lines[static_cast<size_t>(i)], market);
    m_nCount = static_cast<int16_t>(n);
    // A completely filled ring puts the head back on slot 0, the oldest line, which is the next to
    // be overwritten.
    m_nHead = static_cast<int16_t>(n % kRingLines);
}

// ---- the grid ----

int CMessageWindow::GetShownRows() const {
    // The height must equal kTallHeight exactly; any other height counts as the short strip.
    RECT r{};
    GetWindowRect(&r);
    return r.bottom - r.top == kTallHeight ? kRingLines : kShortRows;
}

void CMessageWindow::ClearMessageGrid() {
    if (DownloadRunning() || !m_pGrid) return;
    // All rows are emptied, not just those shown, so no text from the tall height stays behind
    // after the strip has become short.
    for (int row = 0; row < kRingLines; ++row) m_pGrid->SetItemText(row, 0, std::string());
}

// clearBlock drops the user's marked block. The repaint after GN_AFTERPAINT passes 0 to keep it,
// while new lines or a new size pass 1 because the rows then hold other lines. Callers clear the
// cells first, since rows without a ring line are not written here.
void CMessageWindow::RefreshMessageGrid(int clearBlock) {
    if (!m_pGrid) return;
    // Switched off before the cells are written, so that the writing does not bring further
    // after-paint notices in the middle of a refresh.
    m_pGrid->SetNotifyAfterPaint(0);
    // During the download the notification stays off until the next complete refresh.
    if (DownloadRunning()) return;
    if (clearBlock) m_pGrid->ClearBlock();
    const int instance = CUtility::FindWindowSlot(WT_MESSAGE_WINDOW, this);
    if (instance < 0 || instance > 1) return;
    // Remembered for the filter command, which uses it to choose between the two online filters.
    m_nInstance = instance;
    const int rows = GetShownRows();
    m_arrShown.clear();
    const int n = std::min<int>(rows, m_nCount);
    for (int i = 0; i < n; ++i) {
        const int slot = SlotBack(i);
        // Once a line of market 1 is shown the whole grid takes that colour.
        if (m_nLineMarket[static_cast<size_t>(slot)] == 1) m_pGrid->SetTextColor(m_crMarketText);
        const std::string line = GetRingLine(slot);
        // Index i counts from the newest line, rows from the top. With 3 rows shown, i = 0 goes to
        // row 2 and i = 2 to row 0; m_arrShown keeps the order newest first, so its element 0 is
        // the bottom row.
        m_pGrid->SetItemText(rows - 1 - i, 0, line);
        m_arrShown.push_back(line);
    }
    m_pGrid->SetNotifyAfterPaint(1);
}

// Compares every grid row with what a refresh would leave there. With 2 rows shown and 1 line
// stored, row 1 must hold that line; row 0 (back 1) and all rows from 2 on (back negative) must be
// empty. The grid must exist, which OnNotify checks beforehand.
bool CMessageWindow::GridShowsRing() const {
    const int rows = GetShownRows();
    const int n = std::min<int>(rows, m_nCount);
    for (int row = 0; row < kRingLines; ++row) {
        const int back = rows - 1 - row;
        const std::string want = back >= 0 && back < n ? GetRingLine(SlotBack(back)) : std::string();
        if (m_pGrid->GetItemText(row, 0) != want) return false;
    }
    return true;
}

void CMessageWindow::ShowDownloadNotice(const std::string& text, bool highlight) {
    if (!m_pGrid) return;
    // Cleared directly because ClearMessageGrid does nothing while the download runs. The ring is
    // left untouched, and the alignment set below lasts until RefreshAfterDownload resets it.
    for (int row = 0; row < kRingLines; ++row) m_pGrid->SetItemText(row, 0, std::string());
    m_pGrid->SetItemAlign(0, 0, 6);
    if (highlight) m_pGrid->SetItemTextColorIndex(0, 0, 3);
    m_pGrid->SetItemText(0, 0, text);
}

// The download flag must already be clear when this is called. Otherwise only the alignment is
// reset and the notice stays in the grid.
void CMessageWindow::RefreshAfterDownload() {
    if (!m_pGrid) return;
    m_pGrid->SetItemAlign(0, 0, 0);
    ClearMessageGrid();
    RefreshMessageGrid(1);
}

// Only stores the colours; the window shows the background once WM_COLOURS_CHANGED arrives, and
// the text colour with a refresh that meets a line of market 1.
void CMessageWindow::SetColours(COLORREF back, COLORREF marketText) {
    m_crBack = back;
    m_crMarketText = marketText;
}

LRESULT CMessageWindow::OnColoursChanged() {
    if (m_pGrid) {
        m_pGrid->SetBkColor(m_crBack);
        m_pGrid->Invalidate();
    }
    Invalidate();
    // The tab number is recomputed with the background so that it stays readable. The tab control
    // belongs to the frame and needs its own repaint below.
    SetTabColours(m_crBack, TabTextOn(m_crBack));
    if (CMDIChild* frame = GetFrame(); frame != nullptr && frame->GetTabControl() != nullptr)
        frame->GetTabControl()->Invalidate();
    return 1;
}

// ---- window messages ----

void CMessageWindow::OnSize(UINT type, int cx, int cy) {
    CMDIChildView::OnSize(type, cx, cy);
    // A size message can arrive while the window is being created, before there is a grid.
    // Afterwards a new height may change the number of rows shown, so the page is rebuilt.
    if (m_pGrid && m_pGrid->GetSafeHwnd() != nullptr) {
        ClearMessageGrid();
        RefreshMessageGrid(1);
    }
}

void CMessageWindow::OnSetFocus(CWidgetWnd* oldWnd) {
    CMDIChildView::OnSetFocus(oldWnd);
    if (!m_pGrid) return;
    // The focus is handed on to the grid, whose key notices drive Escape and the arrow keys.
    // Without a selected row, the first one is selected.
    m_pGrid->SetFocus();
    const int row = m_pGrid->GetSelectedRow();
    m_pGrid->SelectRow(row >= 0 ? row : 0, 1);
}

void CMessageWindow::OnPaint() {
    CPaintDC dc(this);
    CFont* oldFont = dc.SelectObject(&m_font);
    m_pCtlBrush = std::make_unique<CBrush>(RGB(192, 192, 192));
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkColor(RGB(192, 192, 192));
    CBrush back(m_crBack);
    CBrush* oldBrush = dc.SelectObject(&back);
    RECT client{};
    GetClientRect(&client);
    dc.Rectangle(&client);
    // The old brush goes back first: back is destroyed before dc at the end of the function and
    // must not still be selected then.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldFont);
}

BOOL CMessageWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // Takes menu choices only, where lParam is zero. A choice made during the download still
    // counts as handled, although RunCommand ignores it.
    if (id >= kExportFull && id <= kCopySelection && lParam == 0) {
        RunCommand(id);
        return TRUE;
    }
    return CMDIChildView::OnCommand(wParam, lParam);
}

BOOL CMessageWindow::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (static_cast<UINT>(wParam) != kGridId || !m_pGrid) return CMDIChildView::OnNotify(wParam, lParam, result);
    const auto* note = reinterpret_cast<const GRIDNOTIFY*>(lParam);
    *result = 1;
    switch (note->hdr.code) {
    case GN_RBUTTONDOWN: ShowContextMenu(0); break;
    case GN_KEYDOWN:
        if (note->extra == static_cast<LPARAM>(VK_ESCAPE)) {
            HideView();
        } else if (note->extra == static_cast<LPARAM>(VK_UP) || note->extra == static_cast<LPARAM>(VK_DOWN)) {
            // Changing the pane can move the focus, so the window that had it gets it back and the
            // next arrow key arrives at the same place.
            CWidgetWnd* focus = CWidgetWnd::GetFocus();
            SelectAdjacentFramePane(note->extra == static_cast<LPARAM>(VK_UP) ? -1 : 1, 0);
            if (focus != nullptr) focus->SetFocus();
        }
        break;
    case GN_AFTERPAINT:
        // Repaint what the ring holds; a grid that shows it already is left alone, or every
        // paint would write the cells and ask for the next paint.
        if (!DownloadRunning() && !GridShowsRing()) {
            ClearMessageGrid();
            RefreshMessageGrid(0);
        }
        break;
    default: break;
    }
    return TRUE;
}

// ---- view operations ----

void CMessageWindow::HideView() {
    if (!SessionExists()) return;
    // Hands the focus to the next window and does nothing else; the strip itself stays on the
    // screen.
    if (CMDIChild* frame = GetFrame()) gApp.FocusNextWindow(frame->GetSafeHwnd());
}

BOOL CMessageWindow::FillOrderRequest(ORDER_ACTION_REQUEST* request) {
    auto* watch = dynamic_cast<CMDIChildView*>(CUtility::GetVisibleMarketWatch());
    if (watch == nullptr || request == nullptr) return 1;
    // The market watch fills the request first and the source kind is written after it, so the
    // watch cannot overwrite the mark. Without a visible watch or a request the answer is still 1
    // and nothing is filled.
    watch->FillOrderRequest(request);
    // The 232-byte request's source kind (int16 at 20): the message window asked.
    const int16_t kind = kSourceMessageWindow;
    std::memcpy(reinterpret_cast<uint8_t*>(request) + kSourceKindOffset, &kind, sizeof kind);
    OnActivatePane(1);
    return 1;
}

void CMessageWindow::SetFrameState() {
    CMDIChild* frame = GetFrame();
    if (frame == nullptr) return;
    LAYOUT_BLOCK& layout = frame->Layout();
    RECT main{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // The screen size set above stays in force when there is no session or no main window yet.
    if (auto* mainWnd = SessionExists() ? dynamic_cast<CWidgetWnd*>(gApp.m_pMainFrame) : nullptr)
        mainWnd->GetWindowRect(&main);
    const float scale = SessionExists() ? gApp.m_fYFactor : 1.0f;
    layout.rcWindow = main;
    // Places the strip at the lower edge of the main window: with a bottom of 1080 and a scale of
    // 1 the top is 1044. Equal minimum and maximum track sizes below fix its width and height.
    layout.rcWindow.top = static_cast<int>(static_cast<float>(main.bottom - kStripHeight) * scale);
    layout.nMinTrackWidth = layout.nMaxTrackWidth = GetSystemMetrics(SM_CXSCREEN);
    layout.nMinTrackHeight = layout.nMaxTrackHeight = kStripHeight;
    layout.cZOrderLevel = 50;
    layout.cVisibility = 3;  // Escape does not hide the strip
    layout.cSizingRule = 0;
    layout.cMoveRule = 0;
    layout.cTabState = 3;
    layout.cViewFlag = 1;
    layout.cCaptionState = 2;
    layout.nPaneOption = 0;
    layout.cMaxTitle = 0;
    layout.cSelectedTab = 0;
    frame->SetWindowText(std::string());
}

// ---- the pop-up menu and its commands ----

bool CMessageWindow::HasBlock() const { return m_pGrid && m_pGrid->GetBlockFirstRow() != -1; }

// Kinds 1, 2 and 3 give the print, export or copy pair alone, any other value the full menu.
// Selection is full + 1, so each pair must stay adjacent in the command enum, and it is grey while
// no block is marked.
void CMessageWindow::ShowContextMenu(int kind) {
    const UINT selection = HasBlock() ? MF_STRING : MF_STRING | MF_GRAYED;
    auto addPair = [&](CMenu& menu, UINT full) {
        menu.AppendMenu(MF_STRING, full, "&Full");
        menu.AppendMenu(selection, full + 1, "&Selection");
    };
    CMenu menu;
    menu.CreatePopupMenu();
    if (kind == 1 || kind == 2 || kind == 3) {
        addPair(menu, kind == 1 ? kPrintFull : kind == 2 ? kExportFull : kCopyFull);
    } else {
        // The menu keeps its own copies of the sub-menus.
        CMenu sub;
        const std::pair<const char*, UINT> subs[] = {{"&Copy", kCopyFull}, {"&Export", kExportFull}, {"&Print", kPrintFull}};
        for (const auto& [text, full] : subs) {
            sub.DestroyMenu();
            sub.CreatePopupMenu();
            addPair(sub, full);
            // PrintLines does nothing while the shared view prints, so the entry is greyed instead
            // of failing silently.
            const UINT grey = full == kPrintFull && CPrintView::Get().IsPrinting() ? MF_GRAYED : 0;
            menu.AppendMenu(MF_POPUP | grey, reinterpret_cast<UINT_PTR>(sub.GetSafeHmenu()), text);
        }
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, kFilter, "&Filter");
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, kSystemConfiguration, "System &Configuration");
    }
    const QPoint at = QCursor::pos();
    menu.TrackPopupMenu(TPM_LEFTALIGN, at.x(), at.y(), this);
}

// Turns the marked rows into indexes of m_arrShown, the older line in first. With 5 rows shown, 3
// lines and rows 1 to 3 marked, the range 3 to 1 is clipped to 2 to 1. Rows 0 and 1 alone give 4
// to 3, clipped to 2 and 3, which is no range, so the answer is false and both outputs stay unset.
bool CMessageWindow::BlockLineRange(int* first, int* last) const {
    if (!HasBlock()) return false;
    const int rows = GetShownRows();
    const int size = static_cast<int>(m_arrShown.size());
    // Row r shows element rows - 1 - r; rows without a line are skipped.
    int top = rows - 1 - m_pGrid->GetBlockFirstRow();
    int bottom = rows - 1 - m_pGrid->GetBlockLastRow();
    if (top < bottom) std::swap(top, bottom);
    top = std::min(top, size - 1);
    bottom = std::max(bottom, 0);
    if (top < bottom) return false;
    *first = top;
    *last = bottom;
    return true;
}

void CMessageWindow::RunCommand(UINT command) {
    // During the download the grid shows the notice, and m_arrShown may no longer match it.
    if (DownloadRunning()) return;
    const int size = static_cast<int>(m_arrShown.size());
    int first = 0, last = 0;
    switch (command) {
    case kExportFull:
        // The highest index is the oldest line, so this range writes the shown lines from oldest
        // to newest. Full means the rows shown now, not the whole ring.
        if (size > 0) ExportMessages(size - 1, 0);
        break;
    case kExportSelection:
        if (BlockLineRange(&first, &last)) ExportMessages(first, last);
        break;
    case kPrintFull:
        if (size > 0) PrintMessages(size - 1, 0);
        break;
    case kPrintSelection:
        if (BlockLineRange(&first, &last)) PrintMessages(first, last);
        break;
    case kFilter: OpenOnlineFilter(m_nInstance == 0 ? 0 : 1, this); break;
    case kSystemConfiguration:
        // The colour page of the configuration sheet edits this window's colours.
        if (SessionExists()) {
            gApp.m_nConfigWindowType = WT_MESSAGE_WINDOW;
            gApp.m_nConfigWindowSlot = CUtility::FindWindowSlot(WT_MESSAGE_WINDOW, this);
            gApp.m_nConfigMode = 2;
        }
        if (VEVARORADEre* app = AfxGetApp()) app->ShowSystemConfiguration();
        break;
    case kCopyFull:
        if (!m_pGrid) break;
        m_pGrid->SelectBlock(0, 0, -1, -1);
        // Pending painting is finished so the new block is visible before the grid receives the
        // copy command.
        m_pGrid->UpdateWindow();
        m_pGrid->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
        break;
    case kCopySelection:
        if (!HasBlock()) break;
        m_pGrid->UpdateWindow();
        m_pGrid->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
        break;
    default: break;
    }
}

// Accepts the two ends in either order and always returns the older lines first. Indexes past the
// end are clipped; an empty m_arrShown makes the start -1, so the loop does not run.
std::vector<std::string> CMessageWindow::ShownLines(int first, int last) const {
    std::vector<std::string> lines;
    if (first < last) std::swap(first, last);
    const int size = static_cast<int>(m_arrShown.size());
    for (int i = std::min(first, size - 1); i >= last && i >= 0; --i) lines.push_back(m_arrShown[static_cast<size_t>(i)]);
    return lines;
}

// Called only with a range that holds lines, because ExportLines would open its dialog for an
// empty list as well.
void CMessageWindow::ExportMessages(int first, int last) { messages::ExportLines(this, kExportFile, ShownLines(first, last)); }

void CMessageWindow::PrintMessages(int first, int last) { messages::PrintLines(this, ShownLines(first, last)); }
