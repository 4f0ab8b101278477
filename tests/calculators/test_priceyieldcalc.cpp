// The future price and yield calculator as the dealer meets it: logged on against the test host,
// the coupon future's row clicked in the market watch, Ctrl+Y pressed in the main window, the
// bond's dates and prices typed, "Calculate" clicked; the results and the status line.
#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>

#include <string>

#include "calculators/priceyieldcalc.h"
#include "controls/calctrldlg.h"
#include "core/utility.h"
#include "inquiry/assetwindow.h"
#include "orderentry/otinitiatorimpl.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "testhost/hostmarket.h"
#include "testhost/marketdata.h"
#include "testhost/masterfiles.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/dialog_clicks.h"
#include "tests/common/modal_dialog.h"
#include "tests/marketwatch/mw_broadcast.h"
#include "tests/marketwatch/mw_menu_fixture.h"

using namespace mwtest;
using namespace resources;

namespace {

constexpr int32_t kCouponFuture = 70003;  // FUTIRC COUPIVA
constexpr int kCouponFuturePosition = 2;

class PriceYieldCalcTest : public WatchMenuFixture {
protected:
    void SetUp() override {
        WatchMenuFixture::SetUp();
        if (HasFatalFailure()) return;
        app->InstallMessageFilter();
        // The real initiator carries the watch's row to the calculator, as in the program.
        DeleteOTInitiator();
        COTInitiatorImpl::Install();
        CPriceYieldCalc::Install();
        // The example's contract expires on 10MAR2025; it is written on a bond of its own.
        spec.couponBond = true;
        marketEdit = [](testhost::HostMarket& h) {
            if (testhost::ContractLine* c = h.FindContract(kCouponFuture))
                c->expiry = CUtility::ExpiryTextToSeconds("10MAR2025");
        };
        ASSERT_NO_FATAL_FAILURE(UploadMasterFiles());
        // The asset board keeps the bond's price as the host broadcasts it.
        CAssetWindow::Register();
        ASSERT_NO_FATAL_FAILURE(LogOnWithRows(3));
        broadcast.Open(host);
    }
    void TearDown() override {
        if (CPriceYieldCalc* d = CPriceYieldCalc::Open()) d->OnCancel();
        platform::PumpMessages();
        VEVARORADEre::SetCommandTarget(ID_PRICE_YIELD_CALCULATOR, {});
        DeleteOTInitiator();
        broadcast.Close();
        WatchMenuFixture::TearDown();
        CAssetWindow::Unregister();
    }
    // The exchange's master files of the host's market on the logon drive, uploaded from the
    // logon window as a dealer does before logging on: the bond's maturity and coupon come from
    // its contract line.
    void UploadMasterFiles() {
        UseRowsMarket();
        testhost::GeneratedMarket files = testhost::GenerateMarket(spec);
        host.EditMarket([&files](testhost::HostMarket& h) { files.contracts = h.contracts; });
        ASSERT_TRUE(testhost::WriteMasterFiles(CUtility::ToLocalPath(CUtility::GetLogDrive(1) + ":\\"), files, spec));
        QTest::mouseClick(logon->GetControl(kLogonUploadButton)->GetSafeWidget(), Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([this] { return logon->GetStatusText() == kTextUploadDone; })) << logon->GetStatusText();
    }
    void ClickWatchRow(int position) {
        QTest::mouseClick(grid->ClientWidget(), Qt::LeftButton, Qt::NoModifier, RowPoint(position));
        platform::PumpMessages();
    }
    CPriceYieldCalc* PressCtrlY() {
        QApplication::setActiveWindow(main->MainWindow());
        EXPECT_TRUE(dealerkeys::Press(main->MainWindow(), Qt::Key_Y, Qt::ControlModifier));
        platform::PumpMessages();
        return CPriceYieldCalc::Open();
    }
    void OpenFromCouponFuture() {
        ClickWatchRow(kCouponFuturePosition);
        d = PressCtrlY();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->IsWindowVisible());
    }
    std::string Text(int id) const { return dialogtest::Text(d, id); }
    void Click(int id) {
        dialogtest::Click(d, id);
        platform::PumpMessages();
    }
    void TypeInto(int id, const std::string& text) { dialogtest::Retype(d, id, text); }
    // The example's bond and dates.
    void TypeExample() {
        TypeInto(IDC_PYC_SETTLEMENT_EXPIRY, "15MAR2025");
        TypeInto(IDC_PYC_MATURITY, "15JUN2030");
        TypeInto(IDC_PYC_TRADE_DATE, "13DEC2024");
        TypeInto(IDC_PYC_SETTLEMENT_DATE, "15DEC2024");
        TypeInto(IDC_PYC_UNDERLYING_PRICE, "100.00");
        TypeInto(IDC_PYC_COUPON, "7.00");
    }
    void ChooseMethod(int index) {
        auto* methods = dynamic_cast<CComboBox*>(d->GetDlgItem(IDC_PYC_METHOD));
        ASSERT_NE(methods, nullptr);
        methods->SetCurSel(index);
    }

    CPriceYieldCalc* d = nullptr;
    CLoopbackBroadcast broadcast;
};

}  // namespace

TEST_F(PriceYieldCalcTest, CtrlYOpensOnceFilledFromTheWatchsCouponFuture) {
    ASSERT_NO_FATAL_FAILURE(OpenFromCouponFuture());
    EXPECT_EQ(Text(IDC_PYC_SYMBOL), "COUPIVA");
    EXPECT_EQ(Text(IDC_PYC_EXPIRY), "10MAR2025");
    EXPECT_EQ(Text(IDC_PYC_SETTLEMENT_EXPIRY), "11MAR2025");
    // The bond's maturity and coupon, from its asset as the logon loaded it.
    EXPECT_EQ(Text(IDC_PYC_MATURITY), "15JUN2030");
    EXPECT_EQ(Text(IDC_PYC_COUPON), "7.00");
    EXPECT_EQ(Text(IDC_PYC_STATUS), "");
    EXPECT_EQ(PressCtrlY(), d);  // a second Ctrl+Y makes none
}

TEST_F(PriceYieldCalcTest, TheWorkedExampleByMethodAndBack) {
    ASSERT_NO_FATAL_FAILURE(OpenFromCouponFuture());
    ASSERT_NO_FATAL_FAILURE(TypeExample());
    struct Case {
        int method;
        const char* carry;
    };
    const Case cases[] = {{0, "7.0972"}, {1, "7.0360"}, {2, "7.0353"}};
    for (const Case& c : cases) {
        ChooseMethod(c.method);
        TypeInto(IDC_PYC_PRICE, "100.00");
        Click(IDC_PYC_CALCULATE);
        EXPECT_EQ(Text(IDC_PYC_STATUS), "") << c.method;
        EXPECT_EQ(Text(IDC_PYC_UNDERLYING_YIELD), "7.0000");
        EXPECT_EQ(Text(IDC_PYC_CARRY), c.carry) << c.method;
    }
    ChooseMethod(0);
    Click(IDC_PYC_SOLVE_CARRY);
    EXPECT_EQ(Text(IDC_PYC_PRICE), "");
    TypeInto(IDC_PYC_CARRY, "7.0972");
    Click(IDC_PYC_CALCULATE);
    EXPECT_EQ(Text(IDC_PYC_PRICE), "100.0000");
    // 98.25 plus the 1.75 accrued by the settlement expiry is the dirty price today: no carry, by
    // every method, and back.
    Click(IDC_PYC_SOLVE_PRICE);
    for (int method : {0, 1, 2}) {
        ChooseMethod(method);
        TypeInto(IDC_PYC_PRICE, "98.25");
        Click(IDC_PYC_CALCULATE);
        EXPECT_EQ(Text(IDC_PYC_CARRY), "0.0000") << method;
    }
    ChooseMethod(0);
    Click(IDC_PYC_SOLVE_CARRY);
    TypeInto(IDC_PYC_CARRY, "0");
    Click(IDC_PYC_CALCULATE);
    EXPECT_EQ(Text(IDC_PYC_PRICE), "98.2500");
}

TEST_F(PriceYieldCalcTest, TheChecksInTheirOrder) {
    ASSERT_NO_FATAL_FAILURE(OpenFromCouponFuture());
    struct Case {
        int field;
        const char* text;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {IDC_PYC_COUPON, "", 1, "Field can not be blank."},
        {IDC_PYC_MATURITY, "31FEB2030", 3, "Not a valid date."},
        {IDC_PYC_SETTLEMENT_EXPIRY, "10MAR2025", 4,
         "Settlement Expiry Date should not be less than equal to Expiry Date."},
        {IDC_PYC_MATURITY, "15MAR2025", 5, "Settlement Expiry Date should be less than Maturity Date."},
        {IDC_PYC_MATURITY, "15JUN2020", 5, "Settlement Expiry Date should be less than Maturity Date."},
        {IDC_PYC_MATURITY, "15JUN2025", 6, "Maturity Date should not be less than Current Date."},
        {IDC_PYC_TRADE_DATE, "15JUN2030", 8, "Trade Date should be less than Maturity Date."},
        {IDC_PYC_TRADE_DATE, "11MAR2025", 9, "Trade Date should be less than equal to Expiry Date."},
        {IDC_PYC_SETTLEMENT_DATE, "15JUN2030", 11, "Settlement Date should be less than Maturity Date."},
        {IDC_PYC_SETTLEMENT_DATE, "13DEC2024", 12, "Settlement Date should not be less than equal to Trade Date."},
        {IDC_PYC_SETTLEMENT_DATE, "15MAR2025", 14, "Settlement Date should be less than Settlement Expiry Date."},
        {IDC_PYC_SYMBOL, "NOSUCH", 13, "Not a valid contract."},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TypeExample());
        TypeInto(IDC_PYC_SYMBOL, "COUPIVA");
        TypeInto(IDC_PYC_PRICE, "100.00");
        TypeInto(c.field, c.text);
        Click(IDC_PYC_CALCULATE);
        EXPECT_EQ(d->ErrorCode(), c.code) << c.text;
        EXPECT_EQ(Text(IDC_PYC_STATUS), c.message) << c.text;
    }
    // A trade date on the expiry passes; a blank disabled result is never reported.
    ASSERT_NO_FATAL_FAILURE(TypeExample());
    TypeInto(IDC_PYC_SYMBOL, "COUPIVA");
    TypeInto(IDC_PYC_PRICE, "100.00");
    TypeInto(IDC_PYC_TRADE_DATE, "10MAR2025");
    TypeInto(IDC_PYC_SETTLEMENT_DATE, "11MAR2025");
    Click(IDC_PYC_CALCULATE);
    EXPECT_EQ(d->ErrorCode(), 0) << Text(IDC_PYC_STATUS);
}

TEST_F(PriceYieldCalcTest, EscapeClosesItAndTheWatchNoLongerHandsItRows) {
    ASSERT_NO_FATAL_FAILURE(OpenFromCouponFuture());
    QWidget* w = d->GetSafeWidget();
    dealerkeys::Press(w, Qt::Key_Escape);
    platform::PumpMessages();
    EXPECT_EQ(CPriceYieldCalc::Open(), nullptr);
    EXPECT_EQ(gApp.GetDialog(CPriceYieldCalc::kDialogSlot), nullptr);
    d = PressCtrlY();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Text(IDC_PYC_SYMBOL), "COUPIVA");
}

TEST_F(PriceYieldCalcTest, TabOutOfADateFillsTheNextWorkingDayAfterIt) {
    ASSERT_NO_FATAL_FAILURE(OpenFromCouponFuture());
    struct Case {
        int from, to;
        const char* date;
        const char* next;
    };
    const Case cases[] = {{IDC_PYC_EXPIRY, IDC_PYC_SETTLEMENT_EXPIRY, "14MAR2025", "17MAR2025"},
                          {IDC_PYC_TRADE_DATE, IDC_PYC_SETTLEMENT_DATE, "12DEC2024", "13DEC2024"}};
    for (const Case& c : cases) {
        TypeInto(c.from, c.date);
        dealerkeys::Press(dialogtest::Widget(d, c.from), Qt::Key_Tab);
        platform::PumpMessages();
        EXPECT_EQ(Text(c.to), c.next) << c.date;
    }
}

// While the calculator is open the watch's double-click hands it the row; a row of another
// instrument changes nothing.
TEST_F(PriceYieldCalcTest, ADoubleClickInTheWatchRefillsTheOpenDialog) {
    ASSERT_NO_FATAL_FAILURE(OpenFromCouponFuture());
    TypeInto(IDC_PYC_SYMBOL, "OTHER");
    TypeInto(IDC_PYC_EXPIRY, "");
    QTest::mouseDClick(grid->ClientWidget(), Qt::LeftButton, Qt::NoModifier, RowPoint(kCouponFuturePosition));
    platform::PumpMessages();
    EXPECT_EQ(Text(IDC_PYC_SYMBOL), "COUPIVA");
    EXPECT_EQ(Text(IDC_PYC_EXPIRY), "10MAR2025");
    TypeInto(IDC_PYC_SYMBOL, "OTHER");
    ClickWatchRow(0);  // FUTBLN
    QTest::mouseDClick(grid->ClientWidget(), Qt::LeftButton, Qt::NoModifier, RowPoint(0));
    platform::PumpMessages();
    EXPECT_EQ(Text(IDC_PYC_SYMBOL), "OTHER");
    EXPECT_EQ(CPriceYieldCalc::Open(), d);
}

// The symbol completes from the contracts' symbols as it is typed; a date's Down key opens the
// calendar dialog, whose arrows step through the listed expiries and whose Tab writes the date.
TEST_F(PriceYieldCalcTest, TheSymbolCompletesAndADatesDownKeyOpensTheCalendar) {
    ASSERT_NO_FATAL_FAILURE(OpenFromCouponFuture());
    TypeInto(IDC_PYC_SYMBOL, "COU");
    EXPECT_EQ(Text(IDC_PYC_SYMBOL), "COUPIVA");
    auto* edit = qobject_cast<QLineEdit*>(dialogtest::Widget(d, IDC_PYC_EXPIRY));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    std::string stepped;
    const bool opened = modaltest::WithModalDialog<CCalCtrlDlg>(
        [&] { QTest::keyClick(edit, Qt::Key_Down); },
        [&](CCalCtrlDlg& dlg) {
            QWidget* calendar = dlg.GetDlgItem(IDC_CALENDAR)->GetSafeWidget();
            QWidget* days = calendar->findChild<QAbstractItemView*>();
            QTest::keyClick(days != nullptr ? days : calendar, Qt::Key_Right);
            platform::PumpMessages();
            stepped = Text(IDC_PYC_EXPIRY);
            QTest::keyClick(days != nullptr ? days : calendar, Qt::Key_Tab);
            platform::PumpMessages();
        });
    ASSERT_TRUE(opened);
    // The contract's own expiry, 10MAR2025, is listed: the arrow moved to another listed one.
    EXPECT_NE(stepped, "10MAR2025");
    EXPECT_EQ(stepped.size(), 9u);
    EXPECT_EQ(Text(IDC_PYC_EXPIRY), stepped);
}

// The bond's price as the host broadcasts its asset (7213), kept by the asset board: the
// calculator opened from the watch's row shows it as the underlying price.
TEST_F(PriceYieldCalcTest, TheUnderlyingPriceIsTheBondsBroadcastPrice) {
    testhost::IndexValue bond;
    bond.token = 30;  // the coupon future's bond (testhost: couponBond)
    bond.buy = 10040;
    bond.sell = 10060;
    bond.value = 10050;
    bond.close = 10000;
    bond.name = "UNDIRD";
    const int routed = broadcast.Routed();
    ASSERT_TRUE(host.BroadcastIndex(bond));
    ASSERT_TRUE(PumpUntil([&] {
        ldb_asset_info a{};
        return broadcast.Routed() > routed && gApp.m_pDB->GetAssetInfoFromDB(30, &a) == 0 && a.lDealPrice == 10050;
    }));
    ASSERT_NO_FATAL_FAILURE(OpenFromCouponFuture());
    EXPECT_EQ(Text(IDC_PYC_UNDERLYING_PRICE), "100.5000");
}
