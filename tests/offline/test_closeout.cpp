// The close-out order dialog in the running terminal: Ctrl+Shift+X on the market watch of a
// corporate manager of a category 3 member, the contract taken from the watch's focused row, the
// order validated by Enter and sent by the Ctrl key to the test host.
#include <QLineEdit>

#include <functional>

#include "controls/gridctrl.h"
#include "core/wire.h"
#include "net/fomessage_fields.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/full_disk.h"
#include "tests/marketwatch/securitylist_standin.h"
#include "tests/offline/closeout_sheet_fixture.h"
#include "tests/orders/order_app_fixture.h"
#include "wire/orderrequest.h"

namespace {

using namespace offlinetest;

class CloseoutOrderTest : public CloseoutSheetFixture {
protected:
    static CCloseOut* Dialog() { return CCloseOut::Kept(); }
    // The watch's first row shows the contract, focused.
    void FocusOnWatch(mwtest::CSecurityListStandIn& securities, const testhost::ContractLine& c) {
        CMarketWatch* watch = Watch(0);
        ASSERT_TRUE(securities.SetTo(watch, {c.token}, 0));
        securities.Select({});
        ASSERT_TRUE(PumpUntil(
            [&] { return watch->GetGrid()->GetRowData(watch->RowAtPosition(0), kMwAttrToken) == c.token; }));
        watch->GetGrid()->SelectRow(watch->RowAtPosition(0), 1);
    }
    // Ctrl+Shift+X on the watch; true once the dialog shows the watch's contract.
    bool OpenCloseOut(const testhost::ContractLine& c) {
        QApplication::setActiveWindow(main->MainWindow());
        PressOnWatch(Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
        if (!PumpUntil([] { return Dialog() != nullptr && Dialog()->IsWindowVisible(); })) return false;
        Activate(*Dialog());
        dialog = std::make_unique<limitstest::Hand>(*Dialog());
        return PumpUntil([&] { return dialog->Text(IDC_CO_SYMBOL) == c.symbol; });
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        dealerkeys::Press(Dialog()->GetSafeWidget(), key, modifiers);
        platform::PumpMessages();
    }
    void PressCtrl() {
        dealerkeys::PressCtrl(Dialog()->GetSafeWidget(), dealerkeys::kXkControlL);
        platform::PumpMessages();
    }
    std::string DialogStatus() const { return dialog->Text(IDC_CO_STATUS); }
    static int Focused() {
        CWidgetWnd* f = CWidgetWnd::GetFocus();
        return f != nullptr ? static_cast<int>(f->GetDlgCtrlID()) : 0;
    }
    const testhost::ContractLine& FutureOf(const std::string& symbol) const {
        for (const testhost::ContractLine& c : contracts)
            if (c.symbol == symbol && c.instrument.rfind("FUT", 0) == 0) return c;
        ADD_FAILURE() << symbol;
        return contracts.front();
    }
    // A client order for the other member, at a price within the day's band of the future.
    void FillClientOrder(const testhost::ContractLine* future = nullptr) {
        const testhost::ContractLine& c = future != nullptr ? *future : Futures(0);
        const int32_t tick = std::max(c.tickSize, 1);
        const int32_t price = (c.bandLow + c.bandHigh) / 2 / tick * tick;
        char text[32];
        std::snprintf(text, sizeof text, "%d.%02d", price / 100, price % 100);
        dialog->Type(IDC_CO_PRICE, text);
        dialog->Type(IDC_CO_MEMBER, kOtherMember);
        ChooseEntry(*dialog, IDC_CO_PRO_CLI, "CLI");
        dialog->Type(IDC_CO_ACCOUNT, "CLIENT1");
    }

    std::unique_ptr<limitstest::Hand> dialog;
};

// Ctrl+Shift+X: the dialog at (4, 318) with the watch's contract and its lot; while it exists F1
// opens no order window and Ctrl+Shift+W no close-out sheet; Esc closes it, frees type 69 and
// gives the keyboard back to the watch.
TEST_F(CloseoutOrderTest, CtrlShiftXOpensTheDialogWithTheWatchsContract) {
    mwtest::CSecurityListStandIn securities;
    FocusOnWatch(securities, Futures(1));
    ASSERT_TRUE(OpenCloseOut(Futures(1)));
    CCloseOut* d = Dialog();
    std::string caption;
    d->GetWindowText(caption);
    EXPECT_EQ(caption, "Close Out Order Entry");
    RECT r{};
    d->GetWindowRect(&r);
    EXPECT_EQ(r.left, 4);
    EXPECT_EQ(r.top, 318);
    EXPECT_EQ(gApp.GetWindow(WT_CLOSEOUT_ORDER, 0), d);
    EXPECT_EQ(d->GetState(), CCloseOut::kEntry);
    EXPECT_EQ(DialogStatus(), "Press Enter to Validate the Order.");
    EXPECT_EQ(dialog->Text(IDC_CO_QUANTITY), std::to_string(Futures(1).regularLot));
    EXPECT_EQ(dialog->Text(IDC_CO_MEMBER), "BROKER ID");
    EXPECT_FALSE(dialog->Enabled(IDC_CO_STRIKE));
    EXPECT_FALSE(dialog->Enabled(IDC_CO_ACCOUNT));

    QApplication::setActiveWindow(main->MainWindow());
    PressOnWatch(Qt::Key_F1);
    PressOnWatch(Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();
    EXPECT_FALSE(OrderShown());
    EXPECT_EQ(Closeout(), nullptr);

    Activate(*d);
    Key(Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([] { return Dialog() == nullptr; }));
    EXPECT_EQ(gApp.GetWindow(WT_CLOSEOUT_ORDER, 0), nullptr);
    // The keyboard's place in the main window (offscreen no window manager activates it).
    QWidget* focus = main->MainWindow()->focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus == Watch(0)->GetSafeWidget() || Watch(0)->GetSafeWidget()->isAncestorOf(focus))
        << dealerkeys::Describe(focus);
}

// Enter's refusals: the member id (required, six characters cannot be typed, not the own one) and
// the PRO order without a PRO PAN, each with its text and its field.
TEST_F(CloseoutOrderTest, EnterRefusesWithTheTextAndTheField) {
    mwtest::CSecurityListStandIn securities;
    FocusOnWatch(securities, Futures(0));
    ASSERT_TRUE(OpenCloseOut(Futures(0)));
    dialog->Type(IDC_CO_PRICE, "100.00");
    Key(Qt::Key_Return);
    EXPECT_EQ(DialogStatus(), "A Trading Member ID is required.");
    EXPECT_EQ(Focused(), IDC_CO_MEMBER);
    dialog->Type(IDC_CO_MEMBER, "M07770");
    EXPECT_EQ(dialog->Text(IDC_CO_MEMBER), kOtherMember);
    dialog->Type(IDC_CO_MEMBER, gApp.m_MarketSession[1].GetShared().strBrokerId);
    Key(Qt::Key_Return);
    EXPECT_EQ(DialogStatus(), "A Trading Member ID cannot be its own Member ID.");
    EXPECT_EQ(Focused(), IDC_CO_MEMBER);
    dialog->Type(IDC_CO_MEMBER, kOtherMember);
    gApp.m_strProPan.clear();
    Key(Qt::Key_Return);
    EXPECT_EQ(DialogStatus(), "PAN ID is not associated with Account Number");
    EXPECT_EQ(Focused(), IDC_CO_PRO_CLI);
    EXPECT_EQ(Dialog()->GetState(), CCloseOut::kEntry);
    EXPECT_TRUE(NewOrders().empty());
}

// The keypad's "/" in the price field toggles the market price and the empty price.
TEST_F(CloseoutOrderTest, TheKeypadDivideTogglesTheMarketPrice) {
    mwtest::CSecurityListStandIn securities;
    FocusOnWatch(securities, Futures(0));
    ASSERT_TRUE(OpenCloseOut(Futures(0)));
    auto* price = qobject_cast<QLineEdit*>(dialog->W(IDC_CO_PRICE));
    ASSERT_NE(price, nullptr);
    price->setFocus();
    platform::PumpMessages();
    Key(Qt::Key_Slash, Qt::KeypadModifier);
    ASSERT_TRUE(PumpUntil([&] { return dialog->Text(IDC_CO_PRICE) == "MKT"; }));
    Key(Qt::Key_Slash, Qt::KeypadModifier);
    ASSERT_TRUE(PumpUntil([&] { return dialog->Text(IDC_CO_PRICE) == "0000000"; }));
    EXPECT_EQ(ldbtext::Text(Dialog()->BuildOrderRecord().cPrice), "0000000");
}

// Enter validates, a typed character goes back to entry, Ctrl sends one 2000 that names the other
// member, carries the user id in bytes 0-3 and book 1 with IOC; the dialog then stays with every
// field disabled and no key sends again.
TEST_F(CloseoutOrderTest, EnterThenCtrlSendsOneCloseoutOrder) {
    mwtest::CSecurityListStandIn securities;
    FocusOnWatch(securities, Futures(0));
    ASSERT_TRUE(OpenCloseOut(Futures(0)));
    FillClientOrder();
    Key(Qt::Key_Return);
    EXPECT_EQ(DialogStatus(), "Press Confirm to Confirm the Order.");
    EXPECT_EQ(Dialog()->GetState(), CCloseOut::kConfirming);
    dialog->Type(IDC_CO_QUANTITY, std::to_string(2 * Futures(0).regularLot));
    EXPECT_EQ(DialogStatus(), "Press Enter to Validate the Order.");
    PressCtrl();
    EXPECT_TRUE(NewOrders().empty()) << "Ctrl sends only a validated order";
    Key(Qt::Key_Return);
    ASSERT_EQ(Dialog()->GetState(), CCloseOut::kConfirming) << DialogStatus();
    PressCtrl();
    ASSERT_TRUE(PumpUntil([&] { return NewOrders().size() == 1; }));
    EXPECT_EQ(DialogStatus(), "Order Complete...");
    EXPECT_EQ(Dialog()->GetState(), CCloseOut::kComplete);
    for (int id : {IDC_CO_MEMBER, IDC_CO_EXPIRY, IDC_CO_SYMBOL, IDC_CO_PRICE, IDC_CO_ACCOUNT, IDC_CO_STRIKE,
                   IDC_CO_QUANTITY, IDC_CO_SIDE, IDC_CO_INSTRUMENT, IDC_CO_OPTION_TYPE, IDC_CO_PRO_CLI})
        EXPECT_FALSE(dialog->Enabled(id)) << id;
    const testhost::Bytes r = NewOrders()[0];
    EXPECT_EQ(std::string(r.begin() + host_order::kBrokerId, r.begin() + host_order::kBrokerId + 5), kOtherMember);
    int32_t user = 0;
    std::memcpy(&user, r.data(), sizeof user);
    EXPECT_EQ(user, 20);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + orderreq::kToken)), Futures(0).token);
    EXPECT_EQ(static_cast<int16_t>(ReadBE16(r.data() + host_order::kBookType)), 1);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + host_order::kVolume)), 2 * Futures(0).regularLot);
    EXPECT_EQ(std::string(r.begin() + host_order::kPAN, r.begin() + host_order::kPAN + 10), "ABCDE1234F");

    Key(Qt::Key_Return);
    PressCtrl();
    Settle();
    EXPECT_EQ(NewOrders().size(), 1u);
}

// The price takes the decimals of the symbol when it gets the focus: the contract of four decimals
// keeps four typed decimals and refuses a fifth, the one of two keeps two.
TEST_F(CloseoutOrderTest, ThePriceTakesTheSymbolsDecimalsWhenItGetsTheFocus) {
    const struct {
        const char* symbol;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"KORUNA", "1.2345", "1.2345"},
        {"KORUNA", "1.23456", "1.2345"},
        {"AURIVA", "1.2345", "1.23"},
    };
    mwtest::CSecurityListStandIn securities;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " " + c.typed);
        FocusOnWatch(securities, FutureOf(c.symbol));
        ASSERT_TRUE(OpenCloseOut(FutureOf(c.symbol)));
        QWidget* price = dialog->W(IDC_CO_PRICE);
        QTest::mouseClick(price, Qt::LeftButton, {}, price->rect().center());
        platform::PumpMessages();
        ASSERT_EQ(Focused(), IDC_CO_PRICE);
        dialog->Type(IDC_CO_PRICE, c.typed);
        EXPECT_EQ(dialog->Text(IDC_CO_PRICE), c.shown);
        Key(Qt::Key_Escape);
        ASSERT_TRUE(PumpUntil([] { return Dialog() == nullptr; }));
    }
}

// A quantity at the contract's freeze quantity asks for the freeze confirmation instead.
TEST_F(CloseoutOrderTest, EnterAtTheFreezeQuantityAsksToConfirmTheFreeze) {
    const testhost::ContractLine& c = FutureOf("AURIVA");
    ASSERT_GT(c.freezeQuantity, c.regularLot);
    mwtest::CSecurityListStandIn securities;
    FocusOnWatch(securities, c);
    ASSERT_TRUE(OpenCloseOut(c));
    FillClientOrder(&c);
    dialog->Type(IDC_CO_QUANTITY, std::to_string((c.freezeQuantity / c.regularLot + 1) * c.regularLot));
    Key(Qt::Key_Return);
    EXPECT_EQ(DialogStatus(), "Order Qty will cause Freeze. Press Confirm.");
    EXPECT_EQ(Dialog()->GetState(), CCloseOut::kConfirming);
}

// A corporate manager whose database's disk can fill, with the message window the logon makes.
class CloseoutOrderSendingTest : public CloseoutOrderTest {
protected:
    void BeforeLogOn() override {
        CloseoutOrderTest::BeforeLogOn();
        CMessageWindow::Register();
        disk = TakeDatabasePlace(db);
    }
    void TearDown() override {
        CloseoutOrderTest::TearDown();
        CAppFactory::UnregisterClass("CMessageWindow");
    }
    CFullDiskDb* disk = nullptr;
};

// An order the model could not hand to the channel (its request number could not be stored, or
// the channel's window is gone): "Order could not be sent to host.", and neither Enter nor Ctrl
// sends it, also once the cause has passed. Opened again, the dialog sends one order, and the
// host's answer reaches the message window.
TEST_F(CloseoutOrderSendingTest, AnOrderThatCouldNotBeSentNeverGoesLater) {
    mwtest::CSecurityListStandIn securities;
    FocusOnWatch(securities, Futures(0));
    CWnd* channel = gApp.GetChannelWindow(1);
    ASSERT_NE(channel, nullptr);
    const struct {
        const char* name;
        std::function<void(bool)> fail;
    } cases[] = {
        // The session's first order needs a block of request numbers stored first.
        {"request number not stored", [&](bool on) { disk->full = on; }},
        {"channel gone", [&](bool on) { gApp.SetChannelWindow(1, on ? nullptr : channel); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenCloseOut(Futures(0)));
        FillClientOrder();
        Key(Qt::Key_Return);
        ASSERT_EQ(Dialog()->GetState(), CCloseOut::kConfirming) << DialogStatus();
        c.fail(true);
        PressCtrl();
        c.fail(false);
        EXPECT_EQ(DialogStatus(), "Order could not be sent to host.");
        for (int i = 0; i < 2; ++i) {
            Key(Qt::Key_Return);
            PressCtrl();
        }
        Settle();
        EXPECT_EQ(Dialog()->GetState(), CCloseOut::kSending);
        EXPECT_EQ(DialogStatus(), "Order could not be sent to host.");
        EXPECT_TRUE(NewOrders().empty());
        Key(Qt::Key_Escape);
        ASSERT_TRUE(PumpUntil([] { return Dialog() == nullptr; }));
    }

    ASSERT_TRUE(OpenCloseOut(Futures(0)));
    FillClientOrder();
    Key(Qt::Key_Return);
    ASSERT_EQ(Dialog()->GetState(), CCloseOut::kConfirming) << DialogStatus();
    PressCtrl();
    ASSERT_TRUE(PumpUntil([&] { return NewOrders().size() == 1; }));
    EXPECT_EQ(DialogStatus(), "Order Complete...");
    double number = 0;
    ASSERT_TRUE(PumpUntil([&] {
        for (const testhost::OrderMessage& m : host.OrderMessages())
            if (m.Code() == 2073 && m.userId == user) number = WireDouble(m.msg.data(), 98);
        return number != 0;
    }));
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", number);
    EXPECT_TRUE(PumpUntil([&] {
        for (const std::string& line : orderstest::ShownPaneLines())
            if (line.find(text) != std::string::npos && line.find("ORDER") != std::string::npos) return true;
        return false;
    })) << ::testing::PrintToString(orderstest::ShownPaneLines());
}

// A corporate manager of a category 4 member, who has the offline order sheet as well.
class CloseoutCategory4Test : public CloseoutOrderTest {
protected:
    CloseoutCategory4Test() { category = 4; }
};

// While the offline order sheet sends, Ctrl+Shift+X and Ctrl+Shift+W leave it alone and open
// nothing; once it is idle, Ctrl+Shift+W closes it and opens the close-out sheet.
TEST_F(CloseoutCategory4Test, TheCloseoutCommandsLeaveASendingOfflineSheetAlone) {
    ASSERT_TRUE(OpenSheet());
    Load(WriteBasket("basket.txt", {Line(Futures(0), "100.00"), Line(Futures(1), "101.00")}));
    host.HoldNewOrderAnswers(true);
    list->Click(IDC_OFL_SEND);
    ASSERT_TRUE(PumpUntil([&] { return host.HeldNewOrderRequests() == 1; }));
    COfflnOrd* sheet = Sheet();
    QApplication::setActiveWindow(main->MainWindow());
    PressOnWatch(Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
    PressOnWatch(Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(Sheet(), sheet);
    EXPECT_TRUE(sheet->ListPage().IsRunning());
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(Closeout(), nullptr);

    host.HoldNewOrderAnswers(false);
    ASSERT_TRUE(PumpUntil([&] { return !Sheet()->ListPage().IsRunning(); }));
    EXPECT_EQ(NewOrders().size(), 2u);
    PressCtrlShiftW();
    ASSERT_TRUE(PumpUntil([] { return Sheet() == nullptr && CloseoutShown(); }));
}

}  // namespace
