// The order status window as the dealer meets it: the terminal's main frame and its keys, the
// logon by keystrokes against the test host on loopback, dealer 25's orders sent through the host
// order interface and confirmed, traded and stored, Shift+F12 pressed on the market watch, the
// order number typed into the window and Enter pressed.
#pragma once

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

#include "controls/gedit.h"
#include "controls/gridctrl.h"
#include "orderstatus/orderstatuswin.h"
#include "tests/common/dealer_keys.h"
#include "tests/outstanding/osq_fixture.h"

namespace osttest {

using osqtest::Trim;

class OstFixture : public osqtest::OsqFixture {
protected:
    void SetUp() override {
        COrderStatusWin::Register();
        OsqFixture::SetUp();
    }
    void TearDown() override {
        OsqFixture::TearDown();
        CAppFactory::UnregisterClass("COrderStatusWin");
    }

    static COrderStatusWin* Status() { return dynamic_cast<COrderStatusWin*>(gApp.GetWindow(WT_ORDER_STATUS, 0)); }
    static bool StatusShown() {
        return Status() != nullptr && Status()->GetFrame() != nullptr && Status()->GetFrame()->IsWindowVisible();
    }
    static std::string Cell(UINT grid, int row, int column) { return Trim(Status()->Grid(grid)->GetItemText(row, column)); }
    static std::string Line() { return Status()->StatusText(); }
    static std::string NumberField() { return Status()->GetControl(kOstNumberEdit)->GetWindowTextString(); }
    static std::string NumberText(double number) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", number);
        return text;
    }

    // Shift+F12 where the dealer's keyboard is; true once the window shows for entry.
    bool OpenStatus(QWidget* where = nullptr) {
        mwtest::Press(Qt::Key_F12, Qt::ShiftModifier, where != nullptr ? where : Watch(0)->GetSafeWidget());
        platform::PumpMessages();
        return PumpUntil([] { return StatusShown() && Status()->GetState() == 0; });
    }
    // A key pressed in the window's order number field.
    static void KeyInNumber(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        CWidgetWnd* edit = Status()->GetControl(kOstNumberEdit);
        if (CWidgetWnd::GetFocus() != edit) {
            edit->SetFocus();
            platform::PumpMessages();
        }
        dealerkeys::Press(edit->GetSafeWidget(), key, mods);
        platform::PumpMessages();
    }
    // A key pressed where the keyboard is in the window (its edits may be disabled).
    static void KeyInWindow(Qt::Key key) {
        dealerkeys::Press(Status()->GetFrame()->GetSafeWidget(), key, Qt::NoModifier);
        platform::PumpMessages();
    }
    // The number typed over the field's text, then Enter.
    static void Query(const std::string& number) {
        CWidgetWnd* edit = Status()->GetControl(kOstNumberEdit);
        edit->SetFocus();
        edit->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
        platform::PumpMessages();
        dealerkeys::Type(edit->GetSafeWidget(), QString::fromStdString(number));
        platform::PumpMessages();
        KeyInNumber(Qt::Key_Return);
    }
    // Shift+F12, the number, Enter; true once the grids show it.
    bool ShowStatusOf(double number) {
        if (!StatusShown() && !OpenStatus()) return false;
        Query(NumberText(number));
        return PumpUntil([] { return Status()->GetState() == 1 && Status()->Grid(kOstOrderGrid)->IsWindowVisible() &&
                                     !Status()->IsWaiting(); });
    }
    // A key pressed in the trade grid after the dealer clicked it.
    static void KeyInTrades(Qt::Key key) {
        CGridCtrl* g = Status()->Grid(kOstTradeGrid);
        const RECT r = g->GetCellRect(0, 0);
        QTest::mouseClick(g->ClientWidget(), Qt::LeftButton, Qt::NoModifier,
                          QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        platform::PumpMessages();
        dealerkeys::Press(g->GetSafeWidget(), key, Qt::NoModifier);
        platform::PumpMessages();
    }
    // The trade numbers the trade grid shows, top down (empty rows left out).
    static std::vector<std::string> ShownTrades() {
        std::vector<std::string> out;
        for (int r = 0; r < 3; ++r)
            if (!Cell(kOstTradeGrid, r, 3).empty()) out.push_back(Cell(kOstTradeGrid, r, 3));
        return out;
    }

    // Dealer 25's buy of 100 at 123.45 for CLIENT1 on the first future, typed into the order
    // window (F1 on the watch, the fields, the keypad Enter, Yes on the price warning's box); its
    // number once the host confirmed it and the terminal stored it. The order window stays open
    // with "Complete" and the keyboard; the dealer's Escape hands it back to the market watch.
    double TypeOrder() {
        using Form = oetest::OrderEntryFixture;  // the order window's fields, not the list's
        // The client is in the member's client master, as the client master dialog adds one.
        oetest::AddClientAccount("CLIENT1", "", "ABCDE1234F");
        if (HasFatalFailure()) return 0;
        if (!OpenForm(1) || !ChooseIn(FLD_INSTRUMENT, futures[0].instrument)) return 0;
        Form::TypeInto(FLD_SYMBOL, futures[0].symbol);
        Form::TypeInto(FLD_EXPIRY, DateText(futures[0].expiry));
        if (Field(FLD_EXPIRY) != DateText(futures[0].expiry) || !ChooseIn(FLD_BOOKTYPE, "RL")) return 0;
        Form::TypeInto(FLD_QUANTITY, "100");
        Form::TypeInto(FLD_PRICE, "123");
        Form::TypeInto(FLD_PRICEDEC, "45");
        if (!ChooseIn(FLD_PROCLI, "CLI")) return 0;
        Form::TypeInto(FLD_ACCOUNT, "CLIENT1");
        const size_t before = Own(2073).size();
        // 123.45 is far from the reference price of 100.00: the terminal asks in a real box, and
        // the dealer presses its Yes.
        platform::ClearMessageBoxHook();
        platform::MessageBoxAnswerFn fallback = platform::SetMessageBoxFallback(nullptr);
        std::vector<std::string> asked;
        QTimer dealer;
        QObject::connect(&dealer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            dealer.stop();
            asked.push_back(box->text().toStdString());
            dealerkeys::Press(box, Qt::Key_Y);
        });
        dealer.start(20);
        PressIn(FLD_QUANTITY, Qt::Key_Enter, Qt::KeypadModifier);
        const bool sent = PumpUntil([&] { return Own(2073).size() > before; });
        dealer.stop();
        platform::SetMessageBoxFallback(std::move(fallback));
        platform::SetMessageBoxHook(
            [this](const platform::MessageBoxRecord& r) { return (r.type & 0xF) == MB_YESNO ? yesNoAnswer : IDOK; });
        EXPECT_EQ(asked.size(), 1u) << "the price warning";
        if (!sent) return 0;
        const double number = std::bit_cast<double>(ReadBE64(Own(2073).back().data() + 98));
        if (!PumpUntil([&] { return RowOf(number).dOrderNumber == number; }) || !EscapeOrder()) return 0;
        return number;
    }
    static std::string DateText(int32_t seconds) {
        char date[16] = {};
        CUtility::FormatDateTime(seconds, date, nullptr);
        return date;
    }

    template <size_t N>
    static void Put(char (&field)[N], const std::string& text) {
        std::memset(field, 0, N);
        std::memcpy(field, text.data(), std::min(text.size(), N - 1));
    }
    // An order as a member's terminal places it on the host's side.
    static testhost::OrderSpec Spec(const testhost::ContractLine& c, int16_t side, int32_t volume, int32_t price,
                                    int32_t user, const char* broker, const char* account) {
        testhost::OrderSpec spec;
        spec.token = c.token;
        spec.side = side;
        spec.volume = volume;
        spec.price = price;
        spec.userId = user;
        spec.brokerId = broker;
        spec.account = account;
        return spec;
    }
    // Dealer 25's order, and another member's.
    static testhost::OrderSpec DealerSpec(const testhost::ContractLine& c, int16_t side, int32_t volume, int32_t price) {
        return Spec(c, side, volume, price, 25, "M0001", "CLIENT1");
    }
    static testhost::OrderSpec OtherMemberSpec(const testhost::ContractLine& c, int16_t side, int32_t volume, int32_t price) {
        return Spec(c, side, volume, price, 7, "M0002", "OTHER01");
    }
    // A simulated member's order on the host's side that meets the dealer's.
    void HostOrder(const testhost::ContractLine& c, int16_t side, int32_t price, int32_t volume) {
        EXPECT_GT(host.PlaceOrder(Spec(c, side, volume, price, testhost::COrderBooks::kSimulatedUser,
                                       testhost::COrderBooks::kSimulatedBroker, "SIMACC")),
                  0);
    }
};

}  // namespace osttest
