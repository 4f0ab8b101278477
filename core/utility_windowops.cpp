// Window operations of the helper object: destroying the windows of a type, placing the logon
// window, the heights of the main frame's bars, and the small control chores of the windows.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#include "core/ctrlnotify.h"
#include "core/utility.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/sound.h"
#include "platform/sysmetrics.h"
#include <QWidget>
#include "platform/widgetwnd.h"
#include "session/appsession.h"

namespace {

// The destroy-window command of a worker's thread window (wParam type, lParam entry).
constexpr UINT kThreadDestroyWindow = WM_USER + 237;

// Guards gShellServices. The lock is held just long enough to move a set in or copy one out, so no
// callback runs under it.
std::mutex gShellLock;
CUtility::ShellServices gShellServices;

// Casts sideways from the window class to the session interface, so the result is null both for a
// null pointer and for a window that does not implement ISessionFrame.
ISessionFrame* Info(CWnd* wnd) { return wnd != nullptr ? dynamic_cast<ISessionFrame*>(wnd) : nullptr; }

// The frame window that shows a registered view, null when it has none.
CWidgetWnd* FrameWidget(CWnd* view) {
    // Two casts have to succeed: the view must be an ISessionFrame, and the frame it reports must
    // be a CWidgetWnd. If either fails the result is null, which DestroyWindowsOfType uses to tell
    // dialogs and sheets from views.
    ISessionFrame* info = Info(view);
    return info ? dynamic_cast<CWidgetWnd*>(info->GetSessionFrame()) : nullptr;
}

// The user-interface thread: slot 0 of the thread table, else the main frame's thread.
DWORD GuiThreadId() {
    if (const DWORD id = gApp.GetThreadSlot(0).nThreadId; id != 0) return id;
    if (gApp.m_pMainFrame != nullptr) {
        if (const DWORD id = GetWindowThreadProcessId(gApp.m_pMainFrame->GetSafeHwnd()); id != 0) return id;
    }
    // With no thread slot and no main frame to ask, the calling thread counts if it is the GUI
    // thread. Otherwise the result is 0, and then only entries without a thread id pass as the
    // caller's own.
    return platform::IsGuiThread() ? GetCurrentThreadId() : 0;
}

// Item-data blocks made for list rows, by address, with their sizes.
std::mutex gBlocksLock;
// Keyed by the same value that is stored as a row's item data. A row's data is freed only if it is
// found here, so plain numbers kept as item data are never taken for pointers.
std::map<LPARAM, size_t> gBlocks;

// Frees the blocks of one exact size that the rows of a list control point to. A missing dialog,
// or a control that is not a list, ends the call with nothing freed.
void FreeBlocksOfSize(int controlId, CWidgetWnd* dialog, size_t size) {
    auto* list = dialog ? dynamic_cast<CListCtrl*>(dialog->GetDlgItem(controlId)) : nullptr;
    if (list == nullptr) return;
    for (int row = list->GetItemCount() - 1; row >= 0; --row) {
        const auto data = static_cast<LPARAM>(list->GetItemData(row));
        std::lock_guard guard(gBlocksLock);
        auto it = gBlocks.find(data);
        // Data that AllocListItemData did not make, or that has another size, stays with its row.
        if (it == gBlocks.end() || it->second != size) continue;
        delete[] reinterpret_cast<char*>(data);
        gBlocks.erase(it);
        // Clearing the row's data keeps it from pointing at the freed block, and a second call
        // finds nothing to free there.
        list->SetItemData(row, 0);
    }
}

// Fills text with blanks to the column width: in front for right-aligned columns, behind for
// left-aligned ones, and on both sides when centred or when align is off. PrintListControl passes
// widths at least as long as the text.
std::string Padded(const std::string& text, int width, int format, bool align) {
    const int length = static_cast<int>(text.size());
    const int d = std::abs(width - length);
    if (align && (format & LVCFMT_RIGHT) && !(format & LVCFMT_CENTER)) return std::string(static_cast<size_t>(d), ' ') + text;
    if (!align || (format & LVCFMT_CENTER)) {
        std::string out = text;
        // An odd blank goes behind the text: "ABC" in a width of 10 has d = 7, so 3 blanks go in
        // front and 4 behind.
        CUtility::PrependBlanks(out, d / 2);
        CUtility::AppendBlanks(out, d - d / 2);
        return out;
    }
    return text + std::string(static_cast<size_t>(d), ' ');
}

}  // namespace

void CUtility::SetShellServices(ShellServices services) {
    std::lock_guard guard(gShellLock);
    gShellServices = std::move(services);
}

// Returns a copy, so a caller can run the callbacks after the lock is released, even while another
// thread installs a new set.
CUtility::ShellServices CUtility::GetShellServices() {
    std::lock_guard guard(gShellLock);
    return gShellServices;
}

// Returns type on every path, so the result does not tell whether a window was destroyed.
int16_t CUtility::DestroyWindowsOfType(int16_t type) {
    if (!SessionExists() || type < 0 || type >= kWindowTypeCount) return type;
    const DWORD gui = GuiThreadId();
    // Whose window an entry is comes from the table's snapshot: another thread's window (or one
    // already gone) is never looked into from here.
    auto ours = [gui](const WINDOW_SNAPSHOT& w) { return w.nThreadId == 0 || w.nThreadId == gui; };
    // A dialog or sheet in the first entry goes its own way; only views have frames to destroy.
    WINDOW_SNAPSHOT first;
    // Decided once, from entry 0, and applied to the whole type. If entry 0 is empty or belongs to
    // another thread, this is false and each entry is judged by its own frame.
    const bool dialogKind = gApp.SnapshotWindow(type, 0, &first) && ours(first) &&
                            FrameWidget(gApp.GetWindow(type, 0)) == nullptr;
    // From the last entry down, so that a removal never moves an entry still to come.
    for (int slot = WindowInstanceLimit(type) - 1; slot >= 0; --slot) {
        WINDOW_SNAPSHOT entry;
        if (!gApp.SnapshotWindow(type, slot, &entry)) continue;
        if (!ours(entry)) {
            const int index = gApp.GetThreadIndex(entry.nThreadId);
            const HWND threadWnd = index > 0 ? gApp.GetThreadWindow(index) : nullptr;
            // SendMessage waits until the worker's window has handled the command, so that entry
            // is dealt with before the loop moves on. Index 0 is the user-interface thread's slot
            // and is never messaged here.
            if (threadWnd != nullptr && !dialogKind) ::SendMessage(threadWnd, kThreadDestroyWindow, static_cast<WPARAM>(type), slot);
            continue;
        }
        CWnd* wnd = gApp.GetWindow(type, slot);
        CWidgetWnd* frame = FrameWidget(wnd);
        if (wnd == nullptr || dialogKind || frame == nullptr) continue;
        // The main frame outlives the views it shows: such a view only leaves the table, and the
        // frame is not destroyed.
        if (frame == gApp.m_pMainFrame) {
            gApp.UnregisterWindow(type, wnd);
            continue;
        }
        // Panes of the same frame go with it.
        for (int later = WindowInstanceLimit(type) - 1; later > slot; --later) {
            WINDOW_SNAPSHOT pane;
            if (!gApp.SnapshotWindow(type, later, &pane) || !ours(pane)) continue;
            CWnd* other = gApp.GetWindow(type, later);
            if (other != nullptr && FrameWidget(other) == frame) gApp.UnregisterWindow(type, other);
        }
        // The entry leaves the table before the frame is destroyed, so a lookup during the
        // destruction cannot return a view that is going away.
        gApp.UnregisterWindow(type, wnd);
        frame->DestroyWindow();
    }
    return type;
}

// Makes sure a chain window is registered without showing it: an existing valid one is left as it
// is, and a new one is hidden right after creation.
void CUtility::EnsureOptionChainWindow() {
    constexpr int kOptionChain = 77;
    if (IsValidWindow(gApp.GetWindow(kOptionChain, 0))) return;
    const ShellServices services = GetShellServices();
    // An empty callback and one that reports failure end the same way, before anything is hidden
    // or marked in the table.
    if (!services.createOptionChain || !services.createOptionChain()) return;
    if (CWidgetWnd* frame = FrameWidget(gApp.GetWindow(kOptionChain, 0))) frame->ShowWindow(SW_HIDE);
    gApp.SetWindowFree(kOptionChain, 0, 1);
}

void CUtility::ShowLogonWindow() {
    constexpr int kLogon = 1;
    CWidgetWnd* frame = FrameWidget(gApp.GetWindow(kLogon, 0));
    auto* main = dynamic_cast<CWidgetWnd*>(gApp.m_pMainFrame);
    if (frame == nullptr) return;
    // The whole primary screen is the fallback when there is no main frame or it is minimised,
    // since a minimised window's rectangle is not where the user sees the program.
    RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (main != nullptr && !main->IsIconic()) main->GetWindowRect(&r);
    // MoveWindow places a child in its parent's client coordinates, while the rectangle so far is
    // in screen coordinates.
    if (CWidgetWnd* parent = frame->GetParent()) parent->ScreenToClient(&r);
    frame->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
    frame->ShowWindow(SW_SHOW);
    frame->SetFocus();
}

// Moves rect so that its bottom edge meets the top of the type's first window, keeping its height
// and its left and right edges. A rect from 100 to 160 over a frame whose top is 400 becomes 340
// to 400. Without a frame it stays unchanged.
void CUtility::PlaceRectAboveWindow(int type, RECT* rect) {
    if (rect == nullptr) return;
    CWidgetWnd* frame = FrameWidget(gApp.GetWindow(type, 0));
    if (frame == nullptr) return;
    RECT f{};
    frame->GetWindowRect(&f);
    // Taken before bottom is overwritten, as the new top depends on the old height.
    const LONG height = rect->bottom - rect->top;
    rect->bottom = f.top;
    rect->top = f.top - height;
}

int CUtility::GetTopBarsHeight() {
    return gApp.GetToolbarHeight() + gApp.GetMenuHeight() + GetSystemMetrics(SM_CYCAPTION) + 1;
}

int CUtility::IsWindowHandleVisible(HWND hwnd) {
    if (hwnd == nullptr || !IsWindow(hwnd)) return 0;
    int visible = 0;
    // The lambda writes the local variable visible by reference, so the worker path relies on
    // RunOnGuiThread returning only after ask has run.
    auto ask = [&] {
        CWidgetWnd* wnd = CWidgetWnd::FromHandle(hwnd);
        visible = wnd != nullptr && wnd->IsWindowVisible() ? 1 : 0;
    };
    // Visible windows live on the GUI thread, where the question is answered; hidden targets of
    // the workers are never visible.
    if (platform::IsGuiThread()) ask();
    else platform::RunOnGuiThread(ask);
    return visible;
}

// ---- control helpers ----

int CUtility::EnableControls(CWidgetWnd* dialog, int first, int last, BOOL enable) {
    for (int id = first; id <= last && dialog != nullptr; ++id) {
        if (CWidgetWnd* c = dialog->GetDlgItem(id)) c->EnableWindow(enable);
    }
    return last + 1;
}

// The block starts zeroed and is recorded with its size. The size decides which call releases it:
// FreeListItemData takes blocks of 8 bytes, FreeListItemBlocks those of 12.
LPARAM CUtility::AllocListItemData(size_t size) {
    auto* block = new char[size]();
    std::lock_guard guard(gBlocksLock);
    gBlocks[reinterpret_cast<LPARAM>(block)] = size;
    return reinterpret_cast<LPARAM>(block);
}

void CUtility::FreeListItemData(int controlId, CWidgetWnd* dialog) { FreeBlocksOfSize(controlId, dialog, 8); }

void CUtility::FreeListItemBlocks(int controlId, CWidgetWnd* dialog) { FreeBlocksOfSize(controlId, dialog, 12); }

// Measures the rows only, not the column title, in characters rather than pixels. A null list or
// one without rows gives 0.
int CUtility::GetMaxColumnTextLength(CListCtrl* list, int column) {
    int longest = 0;
    for (int row = 0; list != nullptr && row < list->GetItemCount(); ++row)
        longest = std::max(longest, static_cast<int>(list->GetItemText(row, column).size()));
    return longest;
}

// Turns a range of rows and columns into padded text lines. Returns 0 for a missing list, missing
// output or a negative start, and 1 otherwise, even when the range holds no rows. The print view's
// font is set before these checks.
int CUtility::PrintListControl(const LIST_PRINT_REQUEST& request) {
    if (auto* view = dynamic_cast<CWidgetWnd*>(gApp.m_pPrintView); view && gApp.m_pFont[7] != nullptr)
        view->SetFont(*gApp.m_pFont[7]);
    CListCtrl* list = request.list;
    if (list == nullptr || request.lines == nullptr) return 0;
    CHeaderCtrl* header = list->GetHeaderCtrl();
    const int n = header ? header->GetItemCount() : list->GetColumnCount();
    if (request.firstRow < 0 || request.firstColumn < 0) return 0;
    // A last column or row past the end is pulled back to the final one: with 5 columns, a request
    // for 9 becomes 4.
    const int lastColumn = request.lastColumn >= n ? n - 1 : request.lastColumn;
    const int rows = list->GetItemCount();
    const int lastRow = request.lastRow >= rows ? rows - 1 : request.lastRow;
    // Without clear, the new lines are appended to those already there, so several lists can share
    // one output.
    if (request.clear) request.lines->clear();
    std::vector<std::string> titles;
    std::vector<int> formats;
    // Starts at 0 rather than at firstColumn, so that titles, formats and widths can all be
    // indexed by the column number itself.
    for (int c = 0; c <= lastColumn; ++c) {
        char buffer[256] = {};
        LVCOLUMN column{};
        column.mask = LVCF_TEXT | (request.align ? LVCF_FMT : 0);
        column.pszText = buffer;
        column.cchTextMax = sizeof buffer;
        list->GetColumn(c, &column);
        titles.emplace_back(buffer);
        formats.push_back(request.align ? column.fmt : 0);
    }
    std::vector<int> widths(titles.size(), 0);
    std::string headerLine;
    for (int c = request.firstColumn; c <= lastColumn; ++c) {
        const size_t i = static_cast<size_t>(c);
        const int longest = GetMaxColumnTextLength(list, c);
        // The title widens the column only when it is printed: a 6-character title over values of
        // at most 4 gives 6 with the header and 4 without.
        widths[i] = request.header ? std::max(static_cast<int>(titles[i].size()), longest) : longest;
        if (request.header) {
            if (c > request.firstColumn) headerLine += request.separator;
            // Titles are centred whatever the column's own format, in the same width as the
            // values, so the separators line up.
            headerLine += Padded(titles[i], widths[i], LVCFMT_CENTER, true);
        }
    }
    if (request.header) request.lines->push_back(headerLine);
    for (int row = request.firstRow; row <= lastRow; ++row) {
        std::string line;
        for (int c = request.firstColumn; c <= lastColumn; ++c) {
            const size_t i = static_cast<size_t>(c);
            if (c > request.firstColumn) line += request.separator;
            line += Padded(list->GetItemText(row, c), widths[i], formats[i], request.align != 0);
        }
        request.lines->push_back(line);
    }
    return 1;
}

// Makes the control's parent redo its frame by shrinking it one pixel on each side and then
// restoring it. A 100 by 50 window at 10,10 goes to 98 by 48 at 11,11 and back. A move to the same
// rectangle would change no size.
void CUtility::RefreshControlFrame(CWidgetWnd* control) {
    CWidgetWnd* parent = control ? control->GetParent() : nullptr;
    if (parent == nullptr) return;
    RECT r{};
    parent->GetWindowRect(&r);
    if (CWidgetWnd* outer = parent->GetParent()) outer->ScreenToClient(&r);
    parent->MoveWindow(r.left + 1, r.top + 1, (r.right - r.left) - 2, (r.bottom - r.top) - 2);
    parent->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Adds extended style bits and never removes any. The parent passed in must be the control's real
// parent, because the rectangle is converted to its client coordinates before the moves.
void CUtility::SetControlExStyle(CWidgetWnd* parent, CWidgetWnd* control, DWORD exStyle) {
    if (control == nullptr) return;
    control->ModifyStyleEx(0, exStyle);
    RECT r{};
    control->GetWindowRect(&r);
    if (parent != nullptr) parent->ScreenToClient(&r);
    // Windows applies changed frame styles when the window is next sized or moved, hence the
    // shrink and the return to the old rectangle.
    control->MoveWindow(r.left + 1, r.top + 1, (r.right - r.left) - 2, (r.bottom - r.top) - 2);
    control->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// A null instance selects one of the system's own cursors. The shape lasts until the next
// SetCursor call, which Windows usually causes on a mouse move.
void CUtility::SetCursorShape(int cursorId) { ::SetCursor(LoadCursor(nullptr, cursorId)); }

void CUtility::Beep() { MessageBeep(0xFFFFFFFF); }

void CUtility::SetWindowTransparency(CWidgetWnd* wnd, int opacity) {
    constexpr DWORD kLwaAlpha = 0x2;
    if (wnd == nullptr) return;
    // The layered style has to be on before the attributes are set, otherwise the next call fails.
    wnd->ModifyStyleEx(0, WS_EX_LAYERED);
    // Only the alpha flag is passed, so the colour key of 0 is ignored. Opacity runs from 0,
    // invisible, to 255, solid.
    if (!wnd->SetLayeredWindowAttributes(0, static_cast<BYTE>(opacity & 0xFF), kLwaAlpha)) {
        AfxMessageBox("Layering is not supported in this version of Windows", MB_OK | MB_ICONWARNING);
        return;
    }
    wnd->RedrawWindow();
}

// Sends a WM_NOTIFY whose hwndFrom field carries value rather than a real window handle. The
// structure lives on this stack, so the receiver must read it during the call and not keep its
// address.
LRESULT CUtility::SendNotify(CWnd* wnd, UINT code, LPARAM value) {
    if (!IsValidWindow(wnd)) return 0;
    CTRLNOTIFY note{};
    note.hdr.hwndFrom = reinterpret_cast<HWND>(value);
    note.hdr.code = code;
    return wnd->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
}

LRESULT CUtility::SendGridNotify(CWnd* wnd, LPARAM value) { return SendNotify(wnd, 27, value); }

// Returns the view that was addressed, or null when none is active. The view's own answer to the
// notification is dropped.
CWnd* CUtility::NotifyActiveView(UINT code, LPARAM value) {
    CWnd* view = GetActiveChildView();
    if (view != nullptr) SendNotify(view, code, value);
    return view;
}
