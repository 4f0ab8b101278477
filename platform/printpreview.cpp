/*
 * Shows a paged document for approval and asks for a printer, either through Qt dialogs or through
 * installed callbacks that answer in their place. A preview draws through the job's drawPage, onto
 * one image per page for a hook or onto the preview widget's printer for a user, and both get the
 * same page rectangle. The preview prints nothing: its IDOK only tells the caller to go on, and
 * the print dialog then fills in a device choice. The callbacks live in file-level slots that are
 * copied under a mutex and run after it is released. The open preview is tracked at file level
 * too, so that a close request from elsewhere can end it as a cancel.
 */
#include "platform/printpreview.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <mutex>

#include "platform/dc.h"
#include "platform/msgbox.h"
#include "platform/printer.h"
#include "platform/qtext.h"
#include "platform/widgetwnd.h"

namespace {

// Guards the three callback slots below. It is not recursive, so a callback must not run while it
// is held: one that installs another hook would deadlock.
std::mutex gMutex;
std::function<int(const platform::PrintPreviewRecord&)> gHook;
std::function<int(PrintDialogChoice*)> gDialogHook;
std::function<int(PrintDialogChoice*)> gDialogFallback;
// Points at a dialog on the stack of ShowPrintPreview; a QPointer turns null by itself if the
// dialog is destroyed.
QPointer<QDialog> gOpenPreview;
// A preview answered by the hook is open while the hook runs; a close meanwhile cancels it.
bool gHookPreviewOpen = false;
bool gHookPreviewClosed = false;

// A4, 210 by 297 millimetres.
QSize PagePixels(int dpi, bool landscape) {
    // Adding 0.5 before the cast rounds to the nearest pixel: at 96 dpi the width 793.7 becomes
    // 794 and the height 1122.5 becomes 1123, so landscape gives 1123 by 794.
    const int w = static_cast<int>(210.0 / 25.4 * dpi + 0.5), h = static_cast<int>(297.0 / 25.4 * dpi + 0.5);
    return landscape ? QSize(h, w) : QSize(w, h);
}

// Uses the top-level window around the owner's widget as the dialog's parent; without an owner or
// a widget the dialog has no parent.
QWidget* ParentOf(CWidgetWnd* owner) {
    return owner && owner->GetSafeWidget() ? owner->GetSafeWidget()->window() : nullptr;
}

}  // namespace

RECT PrintPreviewPage(const PrintJob& job) {
    const QSize size = PagePixels(job.dpi, job.landscape);
    return RECT{0, 0, size.width(), size.height()};
}

int ShowPrintPreview(const PrintJob& job, CWidgetWnd* owner) {
    // Calling an empty std::function would throw, so a job without a drawer counts as cancelled
    // before any hook or dialog sees it.
    if (!job.drawPage) return IDCANCEL;
    std::function<int(const platform::PrintPreviewRecord&)> hook;
    {
        std::lock_guard lock(gMutex);
        hook = gHook;
    }
    const RECT page = PrintPreviewPage(job);
    if (hook) {
        platform::PrintPreviewRecord rec{job.title, job.landscape, {}};
        for (int n = 1; n <= platform::kMaxPrintPages; ++n) {
            CImageDC dc(page.right, page.bottom, RGB(255, 255, 255), job.dpi);
            const bool more = job.drawPage(dc, n, page);
            // Stored before the test of more, because false means that this page is the last, not
            // that it is missing: a drawer answering true, then false, yields two pages.
            rec.pages.push_back(dc.Image());
            if (!more) break;
        }
        gHookPreviewOpen = true;
        // Cleared before each run, so that a close during an earlier preview can't cancel this
        // one.
        gHookPreviewClosed = false;
        const int answer = hook(rec);
        gHookPreviewOpen = false;
        // A close made while the hook ran outranks the hook's own answer, even IDOK.
        return gHookPreviewClosed ? IDCANCEL : answer;
    }
    int result = IDCANCEL;
    // The lambda works on job, owner and result by reference, so this relies on the call returning
    // only after the dialog has ended.
    platform::RunOnGuiThread([&] {
        QPrinter printer(QPrinter::ScreenResolution);
        // One painter unit must equal one pixel of the page rectangle, which was computed from the
        // same dpi.
        printer.setResolution(job.dpi);
        printer.setDocName(platform::ToQt(job.title));
        printer.setPageOrientation(job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        // Puts the origin at the paper's corner instead of inside the margins, matching a page
        // rectangle that starts at 0,0.
        printer.setFullPage(true);
        QDialog preview(ParentOf(owner));
        preview.setWindowTitle(platform::ToQt(job.title));
        auto* layout = new QVBoxLayout(&preview);
        auto* buttons = new QHBoxLayout;
        auto* print = new QPushButton(QStringLiteral("&Print..."), &preview);
        auto* next = new QPushButton(QStringLiteral("&Next Page"), &preview);
        auto* prev = new QPushButton(QStringLiteral("Pre&v Page"), &preview);
        auto* close = new QPushButton(QStringLiteral("&Close"), &preview);
        for (QPushButton* b : {print, next, prev, close}) buttons->addWidget(b);
        buttons->addStretch();
        // The widget keeps using the printer, which is declared before the dialog and so is
        // destroyed after it.
        auto* widget = new QPrintPreviewWidget(&printer, &preview);
        layout->addLayout(buttons);
        layout->addWidget(widget, 1);
        QObject::connect(widget, &QPrintPreviewWidget::paintRequested, [&job, page](QPrinter* p) {
            QPainter painter(p);
            CDC dc(&painter);
            for (int n = 1; n <= platform::kMaxPrintPages; ++n) {
                // A new page is started only when the drawer says another follows; doing it after
                // the last one would add a blank sheet.
                if (!job.drawPage(dc, n, page)) break;
                p->newPage();
            }
        });
        QObject::connect(print, &QPushButton::clicked, &preview, &QDialog::accept);
        QObject::connect(close, &QPushButton::clicked, &preview, &QDialog::reject);
        QObject::connect(next, &QPushButton::clicked, widget,
                         [widget] { widget->setCurrentPage(widget->currentPage() + 1); });
        QObject::connect(prev, &QPushButton::clicked, widget,
                         [widget] { widget->setCurrentPage(widget->currentPage() - 1); });
        preview.resize(800, 900);
        gOpenPreview = &preview;
        result = preview.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
        gOpenPreview = nullptr;
    });
    return result;
}

int ShowPrintDialog(PrintDialogChoice* choice, CWidgetWnd* owner) {
    std::function<int(PrintDialogChoice*)> hook;
    {
        std::lock_guard lock(gMutex);
        // The hook wins over the fallback; with both slots empty the real dialog is shown.
        hook = gDialogHook ? gDialogHook : gDialogFallback;
    }
    // Filled in locally and copied out only on IDOK, so a cancelled dialog leaves the caller's
    // choice untouched.
    PrintDialogChoice chosen;
    // A file the dealer picks for "Print to File" is his to choose: the file printer may write it.
    const auto allowChosenFile = [&chosen] {
        // All three must hold: the file printer, a port that isn't empty (front() needs a
        // character) and an absolute path. "/tmp/a.pdf" passes, "LPT1:" does not.
        if (chosen.device == kFilePrinterName && !chosen.port.empty() && chosen.port.front() == '/')
            platform::AllowChosenPrintFile(chosen.port);
    };
    if (hook) {
        const int answer = hook(&chosen);
        if (answer == IDOK) allowChosenFile();
        if (answer == IDOK && choice != nullptr) *choice = chosen;
        // Any answer other than IDOK is reported as IDCANCEL.
        return answer == IDOK ? IDOK : IDCANCEL;
    }
    int result = IDCANCEL;
    platform::RunOnGuiThread([&] {
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer, ParentOf(owner));
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        // Leaves only the lambda; result is still IDCANCEL then.
        if (dialog.exec() != QDialog::Accepted) return;
        if (printer.outputFormat() == QPrinter::PdfFormat) {
            // A PDF file: the file printer writes it.
            chosen.device = kFilePrinterName;
            chosen.driver = kFilePrinterDriver;
            chosen.port = printer.outputFileName().toStdString();
        } else {
            // Driver and port stay empty, so the pages go to the device itself and not to a file.
            chosen.device = printer.printerName().toStdString();
        }
        result = IDOK;
    });
    if (result == IDOK) allowChosenFile();
    if (result == IDOK && choice != nullptr) *choice = chosen;
    return result;
}

namespace platform {

void SetPrintPreviewHook(std::function<int(const PrintPreviewRecord&)> hook) {
    std::lock_guard lock(gMutex);
    gHook = std::move(hook);
}

// A preview answered by a hook has no dialog to reject, so the request is only noted and takes
// effect once the hook returns. For a real dialog, reject() ends exec() and the preview reports
// IDCANCEL.
bool ClosePrintPreview() {
    if (gHookPreviewOpen) {
        gHookPreviewClosed = true;
        return true;
    }
    if (gOpenPreview.isNull()) return false;
    gOpenPreview->reject();
    return true;
}

// An empty function removes the hook, and the fallback, if set, answers again.
void SetPrintDialogHook(std::function<int(PrintDialogChoice* choice)> hook) {
    std::lock_guard lock(gMutex);
    gDialogHook = std::move(hook);
}

void SetPrintDialogFallback(std::function<int(PrintDialogChoice* choice)> fallback) {
    std::lock_guard lock(gMutex);
    gDialogFallback = std::move(fallback);
}

}  // namespace platform
