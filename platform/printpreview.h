// Print preview: a document drawn page by page through a device context the size of the
// printer's page, shown in a preview window from which the user may print. A test hook receives
// the drawn pages instead.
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

// Modal, on the GUI thread: IDOK when the document was printed from the preview, else IDCANCEL.
int ShowPrintPreview(const PrintJob& job, CWidgetWnd* owner = nullptr);

namespace platform {

// Pages after which a document is cut off (a page drawer that never ends).
inline constexpr int kMaxPrintPages = 1000;

struct PrintPreviewRecord {
    std::string title;
    bool landscape = false;
    std::vector<QImage> pages;  // each page as drawn, A4 at the job's resolution
};
void SetPrintPreviewHook(std::function<int(const PrintPreviewRecord&)> hook);

}  // namespace platform
