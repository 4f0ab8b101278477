#include "shell/screenshot.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QEventLoop>
#include <QMainWindow>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dc.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "session/appsession.h"
#include "shell/app.h"
#include "shell/appfactory.h"
#include "shell/mdichild.h"
#include "shell/mdichildview.h"
#include "shell/zortmain.h"

namespace {

void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A pane that says which pane it is.
class CPictureView : public CMDIChildView {
public:
    CPictureView() : CMDIChildView(WT_MARKET_WATCH) {}
    void SetFrameState() override {
        if (CMDIChild* frame = GetFrame()) frame->Layout().cVisibility = 0;
    }

protected:
    void OnPaint() override {
        CPaintDC dc(this);
        RECT r{};
        GetClientRect(&r);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(255, 255, 255));
        dc.DrawText("ZORT-CO " + GetTitle(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
};

bool MakePanes() {
    CAppFactory::RegisterViewClass("CPictureView", [] { return static_cast<CMDIChildView*>(new CPictureView()); });
    auto* context = new ChildCreateContext();
    context->pszViewClass = "CPictureView";
    context->nWindowType = WT_MARKET_WATCH;
    context->x = 40;
    context->y = 60;
    context->cx = 640;
    context->cy = 320;
    context->style = WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME;
    context->brush = VIEW_BRUSH{VIEW_BRUSH::kSolid, RGB(0, 79, 79)};
    CMDIChild* frame = CreateMDIChildFrame(context);
    if (frame == nullptr) return false;
    frame->SetWindowText("Two panes");
    frame->ShowTabs();
    return frame->AddPane(1) == 1;
}

}  // namespace

bool ScreenshotRequested() {
    const char* path = std::getenv("ZORTCO_SCREENSHOT");
    return path != nullptr && *path != '\0';
}

int RunScreenshot(VEVARORADEre& app) {
    const std::string path = std::getenv("ZORTCO_SCREENSHOT");
    const char* stateText = std::getenv("ZORTCO_SCREENSHOT_STATE");
    const std::string state = stateText && *stateText ? stateText : "frame";
    CZORTMain* main = app.GetMainFrame();
    if (main == nullptr || main->MainWindow() == nullptr) return 1;
    Settle(300);
    if (state == "panes") {
        if (!MakePanes()) {
            std::fprintf(stderr, "screenshot: the panes could not be made\n");
            return 1;
        }
    } else if (state == "about") {
        // The box is modal: the picture is taken from inside its loop, then the box is closed.
        bool written = false;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            auto* dialog = dynamic_cast<CDialog*>(CWidgetWnd::FromWidget(box));
            if (dialog == nullptr) return;
            poll.stop();
            QPixmap picture = main->MainWindow()->grab();
            QPainter painter(&picture);
            painter.drawPixmap(main->MainWindow()->mapFromGlobal(box->mapToGlobal(QPoint(0, 0))), box->grab());
            painter.end();
            written = picture.save(QString::fromStdString(path), "PNG");
            dialog->EndDialog(IDOK);
        });
        poll.start();
        main->PostMessage(WM_COMMAND, ID_APP_ABOUT, 0);
        Settle(1500);
        if (!written) {
            std::fprintf(stderr, "screenshot: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("screenshot: %s\n", path.c_str());
        return 0;
    } else if (state != "frame") {
        std::fprintf(stderr, "screenshot: unknown state %s (frame, panes, about)\n", state.c_str());
        return 2;
    }
    Settle(1200);
    const QPixmap picture = main->MainWindow()->grab();
    if (picture.isNull() || !picture.save(QString::fromStdString(path), "PNG")) {
        std::fprintf(stderr, "screenshot: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("screenshot: %s\n", path.c_str());
    return 0;
}
