#include "platform/printpreview.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <mutex>

#include "platform/dc.h"
#include "platform/msgbox.h"
#include "platform/qtext.h"
#include "platform/widgetwnd.h"

namespace {

std::mutex gMutex;
std::function<int(const platform::PrintPreviewRecord&)> gHook;

// A4, 210 by 297 millimetres.
QSize PagePixels(int dpi, bool landscape) {
    const int w = static_cast<int>(210.0 / 25.4 * dpi + 0.5), h = static_cast<int>(297.0 / 25.4 * dpi + 0.5);
    return landscape ? QSize(h, w) : QSize(w, h);
}

}  // namespace

int ShowPrintPreview(const PrintJob& job, CWidgetWnd* owner) {
    if (!job.drawPage) return IDCANCEL;
    std::function<int(const platform::PrintPreviewRecord&)> hook;
    {
        std::lock_guard lock(gMutex);
        hook = gHook;
    }
    if (hook) {
        platform::PrintPreviewRecord rec{job.title, job.landscape, {}};
        const QSize size = PagePixels(job.dpi, job.landscape);
        for (int page = 1; page <= platform::kMaxPrintPages; ++page) {
            CImageDC dc(size.width(), size.height(), RGB(255, 255, 255), job.dpi);
            const bool more = job.drawPage(dc, page, RECT{0, 0, size.width(), size.height()});
            rec.pages.push_back(dc.Image());
            if (!more) break;
        }
        return hook(rec);
    }
    int result = IDCANCEL;
    platform::RunOnGuiThread([&] {
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setResolution(job.dpi);
        printer.setDocName(platform::ToQt(job.title));
        printer.setPageOrientation(job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        QPrintPreviewDialog preview(&printer, owner && owner->GetSafeWidget() ? owner->GetSafeWidget()->window() : nullptr);
        preview.setWindowTitle(platform::ToQt(job.title));
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [&job](QPrinter* p) {
            QPainter painter(p);
            CDC dc(&painter);
            const QRect r = p->pageLayout().paintRectPixels(p->resolution());
            for (int page = 1; page <= platform::kMaxPrintPages; ++page) {
                if (!job.drawPage(dc, page, RECT{0, 0, r.width(), r.height()})) break;
                p->newPage();
            }
        });
        result = preview.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
    });
    return result;
}

namespace platform {

void SetPrintPreviewHook(std::function<int(const PrintPreviewRecord&)> hook) {
    std::lock_guard lock(gMutex);
    gHook = std::move(hook);
}

}  // namespace platform
