// The full message window's pop-up menu and its commands: export, print and copy of the whole
// filtered history, the selection or the page; the filter, the system configuration and the grid
// lines.
#include <QCursor>

#include <cstring>

#include "messages/fullmessagewindow.h"
#include "messages/messageoutput.h"
#include "platform/clipboard.h"
#include "platform/globalmem.h"
#include "platform/menu.h"

namespace {

// full is the identifier of the Full entry. Selection and Page must follow it as full + 1 and full
// + 2, so the order of the header's enum is part of this table: Export covers 1 to 3, Print 4 to
// 6, Copy 10 to 12. ShowContextMenu also picks entries by their index here.
struct SubMenu {
    const char* title;
    UINT full;
};
// Copy, Export, Print, each with Full, Selection and Page.
constexpr SubMenu kSubMenus[] = {
    {"&Copy", CFullMessageWindow::kCopyFull},
    {"&Export", CFullMessageWindow::kExportFull},
    {"&Print", CFullMessageWindow::kPrintFull},
};

}  // namespace

// Kinds 1, 2 and 3 show the print, export or copy entries alone; another value shows the whole
// menu at the cursor. This window is the menu's owner, so the choice comes back through OnCommand.
void CFullMessageWindow::ShowContextMenu(int kind) {
    const bool block = HasBlock();
    auto fill = [block](CMenu& menu, UINT full) {
        menu.AppendMenu(MF_STRING, full, "&Full");
        menu.AppendMenu(MF_STRING | (block ? 0 : MF_GRAYED), full + 1, "&Selection");
        menu.AppendMenu(MF_STRING, full + 2, "&Page");
    };
    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    POINT at{0, 0};
    if (kind == 1 || kind == 2 || kind == 3) {
        // P, E and C: the one sub-menu, at the middle of the window.
        const SubMenu& sub = kSubMenus[kind == 1 ? 2 : kind == 2 ? 1 : 0];
        fill(menu, sub.full);
        // The print view is shared, so a job started from the other message window greys these
        // three entries too.
        if (kind == 1 && messages::IsPrinting()) {
            for (UINT id = sub.full; id < sub.full + 3; ++id) menu.EnableMenuItem(id, MF_GRAYED);
        }
        RECT client{};
        GetClientRect(&client);
        at = POINT{client.right / 2, client.bottom / 2};
        ClientToScreen(&at);
    } else {
        for (const SubMenu& sub : kSubMenus) {
            CMenu popup;
            popup.CreatePopupMenu();
            fill(popup, sub.full);
            const bool printing = sub.full == kPrintFull && messages::IsPrinting();
            menu.AppendMenu(MF_POPUP | (printing ? MF_GRAYED : 0), reinterpret_cast<UINT_PTR>(popup.GetSafeHmenu()),
                            sub.title);
        }
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, kFilter, "&Filter");
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, kSystemConfiguration, "System Config&uration");
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, kToggleGrid, m_bGridLines ? "Hide &Grid" : "Show &Grid");
        const QPoint cursor = QCursor::pos();
        at = POINT{cursor.x(), cursor.y()};
    }
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
}

BOOL CFullMessageWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // Menu choices arrive with lParam and the high word both zero. Control notifications and
    // identifiers outside 1 to 13 go to the base class; kNothing lies inside the range and counts
    // as handled without doing anything.
    if (lParam != 0 || HIWORD(wParam) != 0 || id < kExportFull || id > kToggleGrid)
        return CMDIChildView::OnCommand(wParam, lParam);
    switch (id) {
    case kExportFull: ExportMessages(GetFullLines()); break;
    case kExportSelection: ExportMessages(GetSelectionLines()); break;
    case kExportPage: ExportMessages(GetPageLines()); break;
    case kPrintFull: PrintMessages(GetFullLines()); break;
    case kPrintSelection: PrintMessages(GetSelectionLines()); break;
    case kPrintPage: PrintMessages(GetPageLines()); break;
    case kFilter: RunFilter(); break;
    case kSystemConfiguration: RunSystemConfiguration(); break;
    case kCopyFull: CopyFull(); break;
    case kCopySelection: CopyGrid(false); break;
    case kCopyPage: CopyGrid(true); break;
    case kToggleGrid: ToggleGridLines(); break;
    default: break;
    }
    return TRUE;
}

// An empty list ends here, before the Save As dialog, because ExportLines itself would still offer
// it.
void CFullMessageWindow::ExportMessages(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    messages::ExportLines(this, kExportFile, lines);
}

void CFullMessageWindow::PrintMessages(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    messages::PrintLines(this, lines);
}

// The block only marks the page on the screen. The copied text comes from GetFullLines, which can
// hold far more lines than the grid has rows.
void CFullMessageWindow::CopyFull() {
    const std::vector<std::string> lines = GetFullLines();
    if (lines.empty() || !m_pGrid) return;
    m_pGrid->SelectBlock(0, 0, m_pGrid->GetRowCount() - 1, m_pGrid->GetColumnCount() - 1);
    m_pGrid->UpdateWindow();
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    // The clipboard takes CF_TEXT as a moveable global block with a closing zero byte, hence the
    // extra byte here and in the copy.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (mem == nullptr) return;
    if (void* p = GlobalLock(mem)) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(mem);
    }
    if (!OpenClipboard(GetSafeHwnd())) {
        GlobalFree(mem);
        return;
    }
    EmptyClipboard();
    // Once SetClipboardData succeeds the system owns the block and it must not be freed here. On
    // failure it still belongs to this function.
    if (SetClipboardData(CF_TEXT, mem) == nullptr) GlobalFree(mem);
    CloseClipboard();
}

// With wholePage false the block the user has already marked is what the grid copies; with true
// that block is replaced by the whole grid.
void CFullMessageWindow::CopyGrid(bool wholePage) {
    if (!m_pGrid) return;
    if (wholePage) m_pGrid->SelectBlock(0, 0, m_pGrid->GetRowCount() - 1, m_pGrid->GetColumnCount() - 1);
    m_pGrid->UpdateWindow();
    m_pGrid->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
}
