// The offline sheets and the close-out order dialog when the session ends under them: the dealer's
// log-off (Alt+F4, Permanent, Enter on the sign-off strip) or a lost link, with each window open,
// idle or in the middle of a run. Each goes once, its run ended and its line in flight logged, and
// the next logon starts clean: no flag or offline marker is left behind.
#include <algorithm>

#include "core/applog.h"
#include "logon/logoffdlg.h"
#include "logon/signoff.h"
#include "session/windowtypes.h"
#include "tests/common/modal_dialog.h"
#include "tests/offline/closeout_sheet_fixture.h"

namespace {

using namespace offlinetest;

enum class Window { OfflineSheet, CloseoutSheet, CloseoutOrder };
enum class End { LogOff, LostLink };

const char* Name(Window w) {
    return w == Window::OfflineSheet ? "offline sheet" : w == Window::CloseoutSheet ? "close-out sheet" : "close-out order";
}

// A corporate manager of a category 4 member: the offline sheet and both close-out windows.
class OfflineSessionEndTest : public CloseoutSheetFixture {
protected:
    OfflineSessionEndTest() { category = 4; }

    static bool Open(Window w) {
        switch (w) {
        case Window::OfflineSheet: return Sheet() != nullptr;
        case Window::CloseoutSheet: return Closeout() != nullptr;
        case Window::CloseoutOrder: return CCloseOut::Kept() != nullptr;
        }
        return false;
    }
    // The window opened by its keys; running: a run started whose first line awaits its answer.
    void OpenWindow(Window w, bool running) {
        if (running) host.HoldNewOrderAnswers(true);
        switch (w) {
        case Window::OfflineSheet:
            ASSERT_TRUE(OpenSheet());
            Load(WriteBasket("basket.txt", {Line(Futures(0), "100.00"), Line(Futures(1), "101.00")}));
            if (running) list->Click(IDC_OFL_SEND);
            break;
        case Window::CloseoutSheet:
            ASSERT_TRUE(OpenCloseout());
            LoadCloseout(WriteCsv("closeoutoffln.csv", {CloseoutLine(Futures(0)), CloseoutLine(Futures(1))}));
            if (running) page->Click(IDC_COL_SEND);
            break;
        case Window::CloseoutOrder:
            QApplication::setActiveWindow(main->MainWindow());
            PressOnWatch(Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
            ASSERT_TRUE(PumpUntil([] { return CCloseOut::Kept() != nullptr && CCloseOut::Kept()->IsWindowVisible(); }));
            break;
        }
        if (running) {
            ASSERT_TRUE(PumpUntil([&] { return host.HeldNewOrderRequests() == 1; }));
        }
    }
    // Alt+F4 on the frame, then Permanent and Enter on the sign-off strip.
    void LogOffByStrip() {
        QApplication::setActiveWindow(main->MainWindow());
        const bool shown = modaltest::WithModalDialog<CSignOff>([&] { main->SendMessage(WM_CLOSE); }, [&](CSignOff& strip) {
            strip.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SIGNOFF_PERMANENT, BN_CLICKED), 0);
            strip.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SIGNOFF_ENTER, BN_CLICKED), 0);
        });
        ASSERT_TRUE(shown);
    }
    void EndSession(End end) {
        if (end == End::LogOff) {
            LogOffByStrip();
        } else {
            host.CloseConnection();
        }
        ASSERT_TRUE(PumpUntil([&] { return gApp.m_bLoggedOn == 0 && logon->GetFrame()->IsWindowVisible(); }));
        host.HoldNewOrderAnswers(false);
    }
};

// Each window, idle and mid-run, under each end of the session: the window goes (its slots free),
// no flag stays set, a line in flight is in the application log; after the next logon the log-off
// goes through and the offline marker is off.
TEST_F(OfflineSessionEndTest, EachWindowGoesOnceWithTheSessionAndLeavesNothingSet) {
    const struct {
        Window window;
        bool running;
        End end;
    } cases[] = {
        {Window::OfflineSheet, false, End::LogOff},   {Window::OfflineSheet, false, End::LostLink},
        {Window::OfflineSheet, true, End::LostLink},  {Window::CloseoutSheet, false, End::LogOff},
        {Window::CloseoutSheet, false, End::LostLink}, {Window::CloseoutSheet, true, End::LogOff},
        {Window::CloseoutSheet, true, End::LostLink}, {Window::CloseoutOrder, false, End::LogOff},
        {Window::CloseoutOrder, false, End::LostLink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(Name(c.window)) + (c.running ? ", running, " : ", idle, ") +
                     (c.end == End::LogOff ? "log-off" : "lost link"));
        if (gApp.m_bLoggedOn == 0) {
            ASSERT_TRUE(LogOnUser());
        }
        platform::ClearMessageBoxRecords();
        const std::string logBefore = FileBytes(ApplicationLogPath());
        OpenWindow(c.window, c.running);
        if (HasFatalFailure()) return;
        EndSession(c.end);
        if (HasFatalFailure()) return;

        EXPECT_FALSE(Open(c.window));
        for (int type : {WT_OFFLINE_ORDER, WT_CLOSEOUT_OFFLINE_ORDER, WT_CLOSEOUT_ORDER})
            EXPECT_EQ(gApp.GetWindow(type, 0), nullptr) << type;
        EXPECT_EQ(gApp.m_bOfflineEdit, 0);
        EXPECT_EQ(gApp.m_bCloseoutEdit, 0);
        EXPECT_FALSE(COTHostHelperFO::IsOfflineSending());
        const std::string log = FileBytes(ApplicationLogPath()).substr(logBefore.size());
        EXPECT_EQ(log.find("line 1 of the file awaited its answer") != std::string::npos, c.running) << log;

        ASSERT_TRUE(LogOnUser());
        platform::ClearMessageBoxRecords();
        LogOffByStrip();
        ASSERT_TRUE(PumpUntil([&] { return gApp.m_bLoggedOn == 0; }));
        const std::vector<std::string> boxes = Boxes();
        EXPECT_EQ(std::count(boxes.begin(), boxes.end(), std::string(kTextOfflineEntryInProgress)), 0);
    }
}

}  // namespace
