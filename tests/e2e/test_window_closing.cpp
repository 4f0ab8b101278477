// Every window the dealer opens with a key from the market watch takes the keyboard, closes with
// Escape pressed where the keyboard is (or with its key, where the key toggles it), stays closed
// under the window opened after it, and opens again with its key. Dealer 25 logged on by keystrokes to the test host; the keys go through the
// window router and the frame's accelerators as in the running terminal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <string>

#include "calculators/faocalc.h"
#include "calculators/optionchain.h"
#include "depth/mbawnd.h"
#include "depth/tbillmbp.h"
#include "inquiry/mktinq.h"
#include "inquiry/mktinqfo.h"
#include "inquiry/snapquote.h"
#include "messages/fullmessagewindow.h"
#include "orderentry/multilegorderwindow.h"
#include "orderstatus/activityloginq.h"
#include "orderstatus/orderstatuswin.h"
#include "orderstatus/spdactivitylog.h"
#include "orderstatus/spdorderstatuswin.h"
#include "outstanding/outstandingordersinq.h"
#include "tests/common/dealer_keys.h"
#include "tests/depth/mbp_fixture.h"
#include "trades/previoustradesinq.h"

using namespace mbptest;

namespace {

constexpr int32_t kTBill = 70005;  // the treasury-bill future of the order forms' contracts

const char* const kClasses[] = {"CPreviousTradesInq", "COrderStatusWin",      "CSpdOrderStatusWin", "CMBAWnd",
                                "C91TBillMBP",        "COrderWindow",         "CMultiLegOrderWindow", "CActivityLogInq",
                                "CSpdActivityLog",    "COutstandingOrdersInq", "CMktInq",            "CSnapQuote",
                                "COptionChain",       "CFullMessageWindow"};

class WindowClosing : public MbpFixture {
protected:
    void SetUp() override {
        MbpFixture::SetUp();
        CPreviousTradesInq::Register();
        COrderStatusWin::Register();
        CSpdOrderStatusWin::Register();
        CMBAWnd::Register();
        C91TBillMBP::Register();
        COrderWindow::Register();
        CMultiLegOrderWindow::Register();
        CActivityLogInq::Register();
        CSpdActivityLog::Register();
        COutstandingOrdersInq::Register();
        CMktInq::Register();
        CMktInqFO::Register();
        CSnapQuote::Register();
        COptionChain::Register();
        CFAOCalc::Install();
        CFullMessageWindow::Register();
        app->RegisterCommand(CFullMessageWindow::kWindowCommand, CFullMessageWindow::RunWindowCommand);
        DeleteOTInitiator();
        COTInitiatorImpl::Install();
    }
    void TearDown() override {
        DeleteOTInitiator();
        InstallOTInitiatorMaker(nullptr);
        MbpFixture::TearDown();
        for (const char* name : kClasses) CAppFactory::UnregisterClass(name);
        for (int kind : {1, 2, 10, 11, static_cast<int>(INQ_SPREAD_ACTIVITY_LOG)}) CComInquiryWnd::RegisterHelper(kind, nullptr);
    }
    // Logged on with the first future in row 0, the treasury-bill future in row 1 and the future's
    // call in row 2; each inquiry opens on its entries, as for a dealer who has not disabled them.
    void LogOnWithWatch() {
        ASSERT_NO_FATAL_FAILURE(LogOnWithRows({kFuture, kTBill, kCall}));
        list.reset();
        gApp.m_bDisablePrimary = 0;
        // A bid in each book: a depth window shows once the host has answered with it.
        Rest(kTBill, 1, 2000, 9425);
        Rest(kFuture, 1, 50, 10000);
        platform::ClearMessageBoxRecords();
        QApplication::setActiveWindow(main->MainWindow());
    }
    // The key pressed on the watch's row at position, where the dealer's keyboard is.
    void PressOnRow(int position, Qt::Key key, Qt::KeyboardModifiers mods) {
        grid->SelectRow(watch->RowAtPosition(position), 1);
        grid->SetFocus();
        platform::PumpMessages();
        ASSERT_TRUE(dealerkeys::Press(main->MainWindow(), key, mods));
    }
    // The window's frame: the shown one of its kind, else the first.
    static QWidget* FrameOf(int type) {
        QWidget* first = nullptr;
        for (int slot = 0; slot < gApp.GetSlotCount(type); ++slot) {
            auto* view = dynamic_cast<CMDIChildView*>(gApp.GetWindow(type, slot));
            QWidget* frame = view != nullptr && view->GetFrame() != nullptr ? view->GetFrame()->GetSafeWidget() : nullptr;
            if (frame != nullptr && frame->isVisible()) return frame;
            if (first == nullptr) first = frame;
        }
        return first;
    }
    using MbpFixture::Shown;
    static bool Shown(int type) { return FrameOf(type) != nullptr && FrameOf(type)->isVisible(); }
    static bool HasKeyboard(int type) {
        QWidget* at = dealerkeys::KeyboardWidget();
        return FrameOf(type) != nullptr && at != nullptr && FrameOf(type)->isAncestorOf(at);
    }
};

struct WindowCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int row;  // the watch row the key is pressed on
    int type;
    bool inquiryDisabled = false;  // "Disable Inquiry" (Ctrl+P) on: a depth window opens without its entries
    int escapes = 1;               // the snap quote's first Escape only switches its header to short names
    bool keyCloses = false;        // its key closes it too: the second opening is closed so
};

TEST_F(WindowClosing, EachWindowTakesTheKeyboardClosesWithEscapeAndOpensAgain) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithWatch());
    const WindowCase cases[] = {
        {"previous trades (F8)", Qt::Key_F8, Qt::NoModifier, 0, WT_PREVIOUS_TRADES_INQUIRY},
        // The inquiry at once: Escape takes the results back to the form, a second one closes it.
        {"previous trades' results (F8)", Qt::Key_F8, Qt::NoModifier, 0, WT_PREVIOUS_TRADES_INQUIRY, true, 2},
        {"order status (Shift+F12)", Qt::Key_F12, Qt::ShiftModifier, 0, WT_ORDER_STATUS},
        {"spread order status (Ctrl+F8)", Qt::Key_F8, Qt::ControlModifier, 0, WT_SPREAD_ORDER_STATUS},
        {"market by aggregate (Ctrl+Shift+F6)", Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier, 0, WT_MBA},
        {"91-day T-bill market by price (Ctrl+Alt+F6)", Qt::Key_F6, Qt::ControlModifier | Qt::AltModifier, 1,
         WT_TBILL_MBP, true},
        {"multi-leg order (Ctrl+F3)", Qt::Key_F3, Qt::ControlModifier, 0, WT_MULTI_LEG_ORDER},
        {"activity log (F7)", Qt::Key_F7, Qt::NoModifier, 0, WT_ACTIVITY_LOG_INQUIRY},
        {"outstanding orders (F3)", Qt::Key_F3, Qt::NoModifier, 0, WT_OUTSTANDING_ORDERS_INQUIRY},
        {"snap quote (F9)", Qt::Key_F9, Qt::NoModifier, 0, WT_SNAP_QUOTE, false, 2},
        {"market inquiry (F11)", Qt::Key_F11, Qt::NoModifier, 0, WT_MARKET_INQUIRY, true},
        {"market by price (F6)", Qt::Key_F6, Qt::NoModifier, 0, WT_MBP, true},
        {"option chain (Ctrl+Shift+F7)", Qt::Key_F7, Qt::ControlModifier | Qt::ShiftModifier, 2, WT_OPTION_CHAIN},
        {"full message window (Ctrl+F10)", Qt::Key_F10, Qt::ControlModifier, 0, WT_FULL_MESSAGE, false, 1, true},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening == 1 ? "first opening" : "opened again");
            gApp.m_bDisablePrimary = c.inquiryDisabled ? 1 : 0;
            ASSERT_NO_FATAL_FAILURE(PressOnRow(c.row, c.key, c.mods));
            ASSERT_TRUE(PumpUntil([&] { return Shown(c.type); })) << [this] {
                std::string boxes;
                for (const std::string& b : BoxTexts()) boxes += "[" + b + "] ";
                return boxes;
            }();
            if (!PumpUntil([&] { return HasKeyboard(c.type); })) {
                // Its keys would go elsewhere: the next window is tried.
                ADD_FAILURE() << "the keyboard is at " << dealerkeys::Describe(dealerkeys::KeyboardWidget());
                break;
            }
            if (c.keyCloses && opening == 2) {
                ASSERT_TRUE(dealerkeys::Press(FrameOf(c.type), c.key, c.mods));
            } else {
                for (int i = 0; i < c.escapes; ++i) ASSERT_TRUE(dealerkeys::Press(FrameOf(c.type), Qt::Key_Escape));
            }
            EXPECT_TRUE(PumpUntil([&] { return !Shown(c.type); })) << "the frame stayed shown";
            // The window opened next (F6's inquiry of the market by price) is not covered by this one.
            gApp.m_bDisablePrimary = 0;
            ASSERT_NO_FATAL_FAILURE(PressOnRow(0, Qt::Key_F6, Qt::NoModifier));
            ASSERT_TRUE(PumpUntil([] { return Shown(WT_COMMON_INQUIRY); }));
            EXPECT_FALSE(Shown(c.type)) << "the closed frame came back over the next window";
            ASSERT_TRUE(dealerkeys::Press(FrameOf(WT_COMMON_INQUIRY), Qt::Key_Escape));
            ASSERT_TRUE(PumpUntil([] { return !Shown(WT_COMMON_INQUIRY); }));
            QApplication::setActiveWindow(main->MainWindow());
        }
    }
}

}  // namespace
