// Print preview and print dialog. The preview shows a document drawn page by page through a device
// context the size of the printer's page; its Print button does not print but closes the preview
// and tells the caller, who prints through the print dialog. Test hooks receive the drawn pages
// and answer the print dialog instead.
#pragma once

#include <QImage>

#include <functional>
#include <string>
#include <vector>

#include "platform/winuser.h"

class CDC;
class CWidgetWnd;

struct PrintJob {
    std::string title;
    bool landscape = false;
    int dpi = 96;  // the page's pixels per inch, as GetDeviceCaps(LOGPIXELSX) then reports
    // Draws page (from 1) on dc within pageRect; answers whether another page follows.
    std::function<bool(CDC& dc, int page, const RECT& pageRect)> drawPage;
};

// The page every drawPage call of the job gets: A4 at the job's resolution and orientation.
RECT PrintPreviewPage(const PrintJob& job);

// Modal, on the GUI thread: IDOK when the user chose Print in the preview, else IDCANCEL.
int ShowPrintPreview(const PrintJob& job, CWidgetWnd* owner = nullptr);

// The printer the print dialog chose, as CreateDC takes it; an empty device is the default
// printer.
struct PrintDialogChoice {
    std::string driver;
    std::string device;
    std::string port;
};

// Modal, on the GUI thread: IDOK with the chosen printer in choice, else IDCANCEL.
int ShowPrintDialog(PrintDialogChoice* choice, CWidgetWnd* owner = nullptr);

namespace platform {

// Pages after which a document is cut off (a page drawer that never ends).
inline constexpr int kMaxPrintPages = 1000;

struct PrintPreviewRecord {
    std::string title;
    bool landscape = false;
    std::vector<QImage> pages;  // each page as drawn, A4 at the job's resolution
};
void SetPrintPreviewHook(std::function<int(const PrintPreviewRecord&)> hook);
// Closes the open preview as its Close button would; false when none is open.
bool ClosePrintPreview();

// Answers the print dialog: IDOK (choice left empty: the default printer) or IDCANCEL.
void SetPrintDialogHook(std::function<int(PrintDialogChoice* choice)> hook);
// Answers the print dialog when no hook does (a headless run nobody can answer).
void SetPrintDialogFallback(std::function<int(PrintDialogChoice* choice)> fallback);

}  // namespace platform
