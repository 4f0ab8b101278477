/*
 * Builds the right-button menu for an activity log window and opens the configuration sheet for
 * it; the command ids, the toggle states and the window type all come from the caller, so nothing
 * is kept here between calls.
 */
#include "orderstatus/logmenu.h"

#include <QCursor>

#include "platform/menu.h"
#include "printing/printview.h"
#include "winbase/sysconfig.h"

namespace actlog {

void ShowMenu(CWidgetWnd* owner, UINT first, bool headerShown, bool captionShown) {
    CMenu menu;
    menu.CreatePopupMenu();
    // The offsets fix the order of the caller's ids: a first id of 23801 makes "&Export" 23806.
    menu.AppendMenu(MF_STRING, first, "System Config&uration");
    menu.AppendMenu(MF_STRING, first + 1, headerShown ? "Hide &Header" : "Show &Header");
    menu.AppendMenu(MF_STRING, first + 2, captionShown ? "Hide &Caption" : "Show &Caption");
    menu.AppendMenu(MF_SEPARATOR);
    const UINT printing = CPrintView::Get().IsPrinting() ? MF_GRAYED : 0;
    menu.AppendMenu(MF_STRING | printing, first + 3, "Print P&review");
    menu.AppendMenu(MF_STRING | printing, first + 4, "&Print");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, first + 5, "&Export");
    menu.AppendMenu(MF_STRING, first + 6, "&Copy");
    const QPoint at = QCursor::pos();
    menu.TrackPopupMenu(TPM_LEFTBUTTON, at.x(), at.y(), owner);
    menu.DestroyMenu();
}

void ShowConfiguration(int type, CWnd* window) { ShowSystemConfigurationFor(type, window); }

}  // namespace actlog
