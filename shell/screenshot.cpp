/*
 * Brings the running terminal into a named state and saves a PNG of its main window, with the
 * path, the state and the logon taken from environment variables. RunScreenshot picks the state;
 * helpers build sample windows, wait for the logon window or type into it. Between steps Settle
 * runs the event loop, since windows, messages and painting need it to make progress. The messages
 * and about states compose and save their own picture and return, while the others share the grab
 * at the end.
 */
#include "shell/screenshot.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "controls/gridctrl.h"
#include "logon/logonwnd.h"
#include "net/netmessages.h"
#include "platform/dc.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "session/appsession.h"
#include "shell/app.h"
#include "shell/appfactory.h"
#include "shell/mdichild.h"
#include "shell/mdichildview.h"
#include "shell/position.h"
#include "shell/zortmain.h"

namespace {

// Runs a nested event loop for the given time instead of sleeping, so timers, posted messages and
// painting go on. It waits for a time, not for a condition; callers that need one test it in a
// loop.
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
        // The letters get no background of their own, so what was painted behind them stays
        // visible.
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(255, 255, 255));
        dc.DrawText("ZORT-CO " + GetTitle(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
};

// A market watch's grid: the symbol column frozen while the expiry column has scrolled out of
// view, and a few prices marked as just changed, up in one colour and down in another.
class CGridPictureView : public CMDIChildView {
public:
    CGridPictureView() : CMDIChildView(WT_MARKET_WATCH) {}
    void SetFrameState() override {
        if (CMDIChild* frame = GetFrame()) frame->Layout().cVisibility = 0;
    }

protected:
    // Returning -1 follows the Windows rule for a creation that failed. The sample data is filled
    // in here, so the grid is complete before it is first painted.
    int OnCreate(CREATESTRUCT* cs) override {
        if (CMDIChildView::OnCreate(cs) == -1) return -1;
        m_font.CreatePointFont(80, "MS Sans Serif");
        // A starting size only; OnSize fits the grid to the view afterwards.
        RECT client{0, 0, 640, 300};
        GRIDCREATE c;
        c.rect = &client;
        c.parent = this;
        c.id = 1;
        c.style = WS_CHILD | WS_VISIBLE;
        c.rows = 14;
        c.columns = 8;
        c.font = &m_font;
        c.textColor = RGB(255, 255, 255);
        c.bkColor = RGB(0, 0, 0);
        c.markTextColor = RGB(255, 255, 255);
        c.markBkColor = RGB(0, 0, 230);
        c.options = GO_HORZLINES | GO_VERTLINES | GO_HEADERVISIBLE | GO_HEADERENABLED | GO_SHOWSELECTION;
        m_grid = std::make_unique<CGridCtrl>(c);
        CGridCtrl& g = *m_grid;
        g.SetGridLineColor(RGB(64, 64, 64), 0);
        // Entry 1 gets the red marking that the falling prices refer to by that index below.
        g.SetMarkColors(RGB(255, 255, 255), RGB(200, 0, 0), 1);
        g.SetHighlightTicks(255);
        const char* titles[] = {"Symbol", "Expiry", "Bid Qty", "Bid", "Ask", "Ask Qty", "LTP", "% Chg"};
        for (int i = 0; i < 8; ++i) g.SetColumnTitle(i, titles[i]);
        g.SetColumnWidth(0, 90);
        const char* symbols[] = {"NIVRA", "BANKNIVRA", "ROLVANEX", "TQV", "INQA", "HALVBANK", "IQT",
                                 "SQBN", "LQX", "AVQZBANK", "MORVAT", "WEXRO", "OQNZ", "TOLVSTEEL"};
        for (int r = 0; r < 14; ++r) {
            // The values depend on the row alone, so two runs draw the same grid. Row 1 gives 100
            // + 37.25 + 0.35 = 137.60, with 137.55 bid and 137.65 asked.
            const double price = 100.0 + 37.25 * r + (r % 3) * 0.35;
            g.SetItemText(r, 0, symbols[r]);
            g.SetItemText(r, 1, "30DEC2026");
            g.SetItemInt(r, 2, static_cast<int32_t>(50 * (r + 3)));
            g.SetItemDouble(r, 3, price - 0.05, 0, 2);
            g.SetItemDouble(r, 4, price + 0.05, 0, 2);
            g.SetItemInt(r, 5, static_cast<int32_t>(75 * (r + 1)));
            g.SetItemDouble(r, 6, price, 0, 2);
            // Odd rows are negative: row 3 gives -(0.45 + 0.10) = -0.55.
            g.SetItemDouble(r, 7, (r % 2 ? -1.0 : 1.0) * (0.15 * r + 0.1), 0, 2);
            for (int col = 2; col < 8; ++col) g.SetItemAlign(r, col, 2);
        }
        // Prices that just moved: up on entry 0, down on entry 1.
        const int changes[][3] = {{1, 3, 0}, {1, 6, 0}, {4, 4, 1}, {4, 6, 1}, {7, 6, 0}, {10, 3, 1}, {12, 7, 0}};
        // The three numbers are row, column and colour entry: {4, 6, 1} is row 4, the LTP column,
        // in the falling colour. The cell's own text is then written back unchanged, this time
        // with the extra argument 1, so the price stays the same.
        for (const auto& k : changes) {
            g.SetItemColorIndex(k[0], k[1], k[2]);
            g.SetItemText(k[0], k[1], g.GetItemText(k[0], k[1]), 1);
        }
        // Column 0 is frozen first; the next column, the expiry, is then the one that gets parked.
        g.FreezeColumns(0);
        g.ParkNextColumn();
        return 0;
    }
    void OnSize(UINT type, int cx, int cy) override {
        CMDIChildView::OnSize(type, cx, cy);
        // A size message can come before OnCreate has made the grid, hence the test.
        if (m_grid) m_grid->MoveWindow(0, 0, cx, cy);
    }

private:
    // Declared before the grid, which was given its address, so that it is destroyed after the
    // grid.
    CFont m_font;
    std::unique_ptr<CGridCtrl> m_grid;
};

// A market-watch child frame of the view class at (x, y), cx by cy, with its title.
template <typename View>
CMDIChild* MakeFrame(const char* viewClass, RECT place, COLORREF background, const char* title) {
    // The name has to be registered before the frame is made, since the context refers to the view
    // by that name alone.
    CAppFactory::RegisterViewClass(viewClass, [] { return static_cast<CMDIChildView*>(new View()); });
    auto* context = new ChildCreateContext();
    context->pszViewClass = viewClass;
    context->nWindowType = WT_MARKET_WATCH;
    context->x = place.left;
    context->y = place.top;
    // The rectangle holds edges, while the context wants a size: {30, 40, 630, 340} becomes 600 by
    // 300.
    context->cx = place.right - place.left;
    context->cy = place.bottom - place.top;
    context->style = WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME;
    context->brush = VIEW_BRUSH{VIEW_BRUSH::kSolid, background};
    CMDIChild* frame = CreateMDIChildFrame(context);
    if (frame != nullptr) frame->SetWindowText(title);
    return frame;
}

bool MakeGrid() {
    return MakeFrame<CGridPictureView>("CGridPictureView", RECT{30, 40, 630, 340}, RGB(0, 0, 0), "Market Watch") !=
           nullptr;
}

// The logon window once the channel report has made it and its frame shows; null after a while.
CMDIChildView* WaitForLogonWindow() {
    // Gives up after about 30 seconds, 600 turns of 50 ms. The turns run the event loop, without
    // which the report could not arrive.
    for (int i = 0; i < 600; ++i) {
        auto* view = dynamic_cast<CMDIChildView*>(gApp.GetWindow(WT_LOGON, 0));
        if (view != nullptr && view->GetFrame() != nullptr && view->GetFrame()->IsWindowVisible()) return view;
        Settle(50);
    }
    return nullptr;
}

// Keys into a field of the logon window as the user types them; '\r' is Enter.
void TypeInto(CWidgetWnd* field, const std::string& keys) {
    QWidget* w = field ? field->GetSafeWidget() : nullptr;
    // A missing field is passed over without a message; the logon then fails by running out of
    // time.
    if (w == nullptr) return;
    for (char c : keys) {
        // Qt's key codes for letters are the capitals' codes, so "a" is sent as key A while the
        // text beside it keeps the small letter.
        const int key = c == '\r' ? static_cast<int>(Qt::Key_Return) : static_cast<int>(QChar(c).toUpper().unicode());
        const QString text = c == '\r' ? QString("\r") : QString(QChar(c));
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        // Sent straight to the widget, so the field does not need the focus. sendEvent returns
        // after delivery, which is why the events can live on the stack.
        QCoreApplication::sendEvent(w, &press);
        QCoreApplication::sendEvent(w, &release);
    }
    Settle(20);
}

// The logon typed from ZORTCO_SCREENSHOT_LOGON ("user member password"), then Enter; true once
// the main frame says the terminal is logged on.
bool ScriptedLogon(CMDIChildView* logon) {
    const char* credentials = std::getenv("ZORTCO_SCREENSHOT_LOGON");
    if (credentials == nullptr) {
        std::fprintf(stderr, "screenshot: ZORTCO_SCREENSHOT_LOGON names no user\n");
        return false;
    }
    std::istringstream words(credentials);
    std::string user, member, password;
    // Words are split at white space, so none of the three can contain a blank; a missing one
    // stays empty and types nothing.
    words >> user >> member >> password;
    TypeInto(logon->GetControl(kLogonUserIdField), user);
    TypeInto(logon->GetControl(kLogonMemberIdField), member);
    // The carriage return is typed into the password field as the last key, after the three values
    // are in, and acts as Enter.
    TypeInto(logon->GetControl(kLogonPasswordField), password + "\r");
    // Waits at most about 60 seconds, 1200 turns of 50 ms, and stops as soon as the flag is set.
    for (int i = 0; i < 1200 && !gApp.m_bLoggedOn; ++i) Settle(50);
    return gApp.m_bLoggedOn != 0;
}

bool MakePanes() {
    CMDIChild* frame = MakeFrame<CPictureView>("CPictureView", RECT{40, 60, 680, 380}, RGB(0, 79, 79), "Two panes");
    if (frame == nullptr) return false;
    frame->ShowTabs();
    // Pane 0 comes with the frame; any answer but 1 for the second pane counts as a failure.
    return frame->AddPane(1) == 1;
}

// The message window's strip, 196 pixels high at the bottom of the main window, both panes fed as
// the dispatch feeds them: the first with system texts and what the filter turns away, the second
// with the user's chosen categories (market 1's lines in the pane's market colour).
CMDIChild* MakeMessages() {
    CMDIChild* frame = CAppFactory().CreateMessageWindow(1);
    if (frame == nullptr) return nullptr;
    const std::vector<std::vector<std::string>> texts = {
        {"09:00:02  M/C :1  SYS  Normal market is open", "09:14:10  M/C :1  OTH  Index options: new strikes added",
         "09:30:45  M/C :1  SYS  Price band changed for 12 contracts", "10:02:13  Order file sent"},
        {"09:15:31  ORD  Order 1000000001 confirmed: BUY 50 NIVRA 30DEC2026 FUT @ 21450.00",
         "09:15:32  TRD  Trade 5001: BOUGHT 50 NIVRA 30DEC2026 FUT @ 21450.00",
         "09:41:07  ORD  Order 1000000002 confirmed: SELL 25 BANKNIVRA 30DEC2026 CE 48000 @ 312.50",
         "09:41:09  TRD  Trade 5002: SOLD 25 BANKNIVRA 30DEC2026 CE 48000 @ 312.50"}};
    for (int pane = 0; pane < 2; ++pane) {
        const HWND view = gApp.GetWindowHandle(WT_MESSAGE_WINDOW, pane);
        for (const std::string& text : texts[static_cast<size_t>(pane)]) {
            const std::string line = text + "\n";
            // The view gets a pointer into line, a local string. That works because SendMessage
            // returns only after the message has been handled; a posted message would find the
            // string gone.
            SendMessage(view, WM_MESSAGE_TEXT, static_cast<WPARAM>((1 << 16) | 1), reinterpret_cast<LPARAM>(line.c_str()));
        }
    }
    // The tall strip, as the Message Window command makes it.
    gApp.SetWindowLayoutHeight(WT_MESSAGE_WINDOW, 0, 196);
    CPosition().Arrange(WT_MESSAGE_WINDOW);
    Settle(200);
    for (int pane = 0; pane < 2; ++pane) {
        // The cast covers both a pane that is not there and a window that has no message grid.
        if (auto* view = dynamic_cast<IMessageGridView*>(gApp.GetWindow(WT_MESSAGE_WINDOW, pane))) view->RefreshMessageGrid(1);
    }
    return frame;
}

}  // namespace

// A variable that is set but empty counts as no request.
bool ScreenshotRequested() {
    const char* path = std::getenv("ZORTCO_SCREENSHOT");
    return path != nullptr && *path != '\0';
}

// Call it only after ScreenshotRequested has returned true, because the path is read here without
// a test. Returns 0 when the picture is written, 1 when a step fails and 2 for an unknown state
// name.
int RunScreenshot(VEVARORADEre& app) {
    const std::string path = std::getenv("ZORTCO_SCREENSHOT");
    const char* stateText = std::getenv("ZORTCO_SCREENSHOT_STATE");
    const std::string state = stateText && *stateText ? stateText : "frame";
    CZORTMain* main = app.GetMainFrame();
    if (main == nullptr || main->MainWindow() == nullptr) return 1;
    // Lets the messages left over from start-up run before the state is built.
    Settle(300);
    if (state == "panes") {
        if (!MakePanes()) {
            std::fprintf(stderr, "screenshot: the panes could not be made\n");
            return 1;
        }
    } else if (state == "grid") {
        if (!MakeGrid()) {
            std::fprintf(stderr, "screenshot: the grid could not be made\n");
            return 1;
        }
    } else if (state == "messages") {
        // The strip is the logged-on frame's: the logon window, made once the host answers, is
        // not shown behind it.
        if (CMDIChildView* logon = WaitForLogonWindow()) logon->GetFrame()->ShowWindow(SW_HIDE);
        CMDIChild* frame = MakeMessages();
        if (frame == nullptr) {
            std::fprintf(stderr, "screenshot: the message window could not be made\n");
            return 1;
        }
        // One pane shows at a time: the first is taken alone and laid above the strip showing the second.
        Settle(600);
        QWidget* strip = frame->SubWindow();
        // Has to be taken before the tab changes, since afterwards the strip shows the second
        // pane.
        const QPixmap first = strip->grab();
        frame->SetSelectedTab(1);
        Settle(600);
        QPixmap picture = main->MainWindow()->grab();
        QPainter painter(&picture);
        // Goes through screen coordinates, because the strip is nested inside the main window and
        // its own position is relative to its parent.
        const QPoint at = main->MainWindow()->mapFromGlobal(strip->mapToGlobal(QPoint(0, 0)));
        // Leaves a gap of 4 pixels: with the strip at y 500 and a picture 196 high, the first pane
        // is drawn at 300.
        painter.drawPixmap(at - QPoint(0, first.height() + 4), first);
        // The painter has to finish before the pixmap it draws on is saved.
        painter.end();
        if (!picture.save(QString::fromStdString(path), "PNG")) {
            std::fprintf(stderr, "screenshot: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("screenshot: %s\n", path.c_str());
        return 0;
    } else if (state == "about") {
        // The box is modal: the picture is taken from inside its loop, then the box is closed.
        bool written = false;
        QTimer poll;
        poll.setInterval(50);
        // The lambda refers to locals of this branch, which stay alive because Settle below keeps
        // control here while it runs. A tick that finds no open dialog returns and leaves the work
        // to the next one.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            auto* dialog = dynamic_cast<CDialog*>(CWidgetWnd::FromWidget(box));
            if (dialog == nullptr) return;
            // Stopped first, so that no later tick takes a second picture or closes the box again.
            poll.stop();
            QPixmap picture = main->MainWindow()->grab();
            QPainter painter(&picture);
            // The box is a window of its own and is missing from the main window's grab, so it is
            // drawn in at its place on the screen.
            painter.drawPixmap(main->MainWindow()->mapFromGlobal(box->mapToGlobal(QPoint(0, 0))), box->grab());
            painter.end();
            written = picture.save(QString::fromStdString(path), "PNG");
            dialog->EndDialog(IDOK);
        });
        poll.start();
        // Posted, so the box opens inside Settle's event loop; a sent command would hold this line
        // until the box closed.
        main->PostMessage(WM_COMMAND, ID_APP_ABOUT, 0);
        Settle(1500);
        // Still false both when no box appeared in time and when the file could not be saved.
        if (!written) {
            std::fprintf(stderr, "screenshot: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("screenshot: %s\n", path.c_str());
        return 0;
    } else if (state == "logon" || state == "loggedon") {
        CMDIChildView* logon = WaitForLogonWindow();
        if (logon == nullptr) {
            std::fprintf(stderr, "screenshot: the logon window did not open\n");
            return 1;
        }
        // The test of the state comes first, so "logon" pictures the empty window and types
        // nothing.
        if (state == "loggedon" && !ScriptedLogon(logon)) {
            std::fprintf(stderr, "screenshot: the logon did not complete\n");
            return 1;
        }
    } else if (state != "frame") {
        // "frame" needs no preparation and goes on to the shared end; a name that matches no state
        // stops here without writing a picture.
        std::fprintf(stderr, "screenshot: unknown state %s (frame, panes, grid, about, logon, loggedon, messages)\n",
                     state.c_str());
        return 2;
    }
    // Gives the windows made above time to finish painting before the grab.
    Settle(1200);
    const QPixmap picture = main->MainWindow()->grab();
    if (picture.isNull() || !picture.save(QString::fromStdString(path), "PNG")) {
        std::fprintf(stderr, "screenshot: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("screenshot: %s\n", path.c_str());
    return 0;
}
