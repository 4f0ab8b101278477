// The advanced option calculator as the dealer meets it: logged on against the test host's
// option market on loopback, Shift+PgUp pressed in the main window, the symbol typed and the
// search clicked; Exit, Esc and the close box hiding it.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "calculators/advanceoptioncalc.h"
#include "calculators/advanceoptioncalcinput.h"
#include "controls/calctrldlg.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "testhost/masterfiles.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/dialog_clicks.h"
#include "tests/common/modal_dialog.h"
#include "tests/marketwatch/mw_broadcast.h"
#include "tests/marketwatch/mw_menu_fixture.h"

using namespace mwtest;
using namespace resources;

namespace {

class AdvanceOptionCalcTest : public WatchMenuFixture {
protected:
    void SetUp() override {
        WatchMenuFixture::SetUp();
        if (HasFatalFailure()) return;
        app->InstallMessageFilter();  // the frame's keys, as the program installs them
        CAdvanceOptionCalc::Install();
        platform::SetMessageBoxHook([this](const platform::MessageBoxRecord& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
        // Expiries ahead at the exchange's expiry time, where a contract's texts find it again.
        spec = testhost::MarketSpecAhead(30);
        spec.optionMarket = true;
        ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1));
        boxes.clear();
    }
    void TearDown() override {
        broadcast.Close();
        if (SessionExists() && gApp.GetDialogHandle(CAdvanceOptionCalc::kDialogSlot))
            gApp.DestroyDialog(CAdvanceOptionCalc::kDialogSlot);
        platform::PumpMessages();
        platform::ClearMessageBoxHook();
        VEVARORADEre::SetCommandTarget(ID_ADVANCED_OPTION_CALCULATOR, {});
        WatchMenuFixture::TearDown();
    }
    CAdvanceOptionCalc* PressShiftPgUp() {
        QApplication::setActiveWindow(main->MainWindow());
        EXPECT_TRUE(dealerkeys::Press(main->MainWindow(), Qt::Key_PageUp, Qt::ShiftModifier));
        platform::PumpMessages();
        CAdvanceOptionCalc* shown = CAdvanceOptionCalc::Open();
        // The desk's window manager activates the window shown.
        if (shown != nullptr && shown->IsWindowVisible()) QApplication::setActiveWindow(shown->GetSafeWidget());
        platform::PumpMessages();
        return shown;
    }
    void TypeInto(int id, const std::string& text) {
        auto* edit = qobject_cast<QLineEdit*>(dialogtest::Widget(d, id));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        platform::PumpMessages();
        ASSERT_TRUE(dealerkeys::Type(d->GetSafeWidget(), QString::fromStdString(text)));
    }
    // The entry of a drop-down list chosen with the arrow keys.
    void Choose(int id, const char* text) {
        auto* combo = qobject_cast<QComboBox*>(dialogtest::Widget(d, id));
        ASSERT_NE(combo, nullptr);
        const int at = combo->findText(text);
        ASSERT_GE(at, 0) << text;
        combo->setFocus();
        while (combo->currentIndex() != at)
            ASSERT_TRUE(dealerkeys::Press(d->GetSafeWidget(), combo->currentIndex() < at ? Qt::Key_Down : Qt::Key_Up));
    }
    // The stock's contracts listed: OPTSTK, ABRIX, every type.
    void SearchTheStock() {
        ASSERT_NO_FATAL_FAILURE(Choose(IDC_AOC_INSTRUMENT, "OPTSTK"));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_SYMBOL, "ABRIX"));
        dialogtest::Click(d, IDC_AOC_SEARCH);
        ASSERT_GT(d->Contracts()->GetItemCount(), 0);
    }
    int ContractRow(int32_t token) const {
        CListCtrl* list = d->Contracts();
        for (int r = 0; r < list->GetItemCount(); ++r)
            if (static_cast<int32_t>(static_cast<uint32_t>(list->GetItemData(r))) == token) return r;
        return -1;
    }
    int ResultRow(int32_t token) const {
        CListCtrl* list = d->Results();
        for (int r = 0; r < list->GetItemCount(); ++r)
            if (static_cast<int32_t>(static_cast<uint32_t>(list->GetItemData(r))) == token) return r;
        return -1;
    }
    // A click on the row's instrument cell: the row selected and the list focused.
    void ClickContract(int32_t token) {
        auto* v = qobject_cast<QTreeView*>(dialogtest::Widget(d, IDC_AOC_CONTRACTS));
        ASSERT_NE(v, nullptr);
        const int row = ContractRow(token);
        ASSERT_GE(row, 0) << token;
        v->scrollTo(v->model()->index(row, 1));  // the dealer scrolls to a row below the fold
        platform::PumpMessages();
        const QRect r = v->visualRect(v->model()->index(row, 1));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
        platform::PumpMessages();
    }
    // The value strip for the row, opened by open: it lies over the contracts list's last 25
    // pixels; look (when given) sees it first; then the value is typed, with Enter, as the kind it
    // offers or, with premium, as a premium chosen with the arrow key.
    void TypeValueInStrip(int32_t token, const std::string& value, bool premium, const std::function<void()>& open,
                          const std::function<void(CAdvanceOptionCalcInput&)>& look = {}) {
        ASSERT_NO_FATAL_FAILURE(ClickContract(token));
        RECT list{};
        d->Contracts()->GetClientRect(&list);
        d->Contracts()->ClientToScreen(&list);
        const bool looked = modaltest::WithModalDialog<CAdvanceOptionCalcInput>(open, [&](CAdvanceOptionCalcInput& strip) {
            RECT frame{};
            strip.GetWindowRect(&frame);
            EXPECT_EQ(std::make_tuple(frame.left, frame.top, frame.right, frame.bottom),
                      std::make_tuple(list.left, list.bottom - 25, list.right, list.bottom));
            if (look) look(strip);
            if (premium) {
                EXPECT_TRUE(dealerkeys::Press(strip.GetSafeWidget(), Qt::Key_Up));
            }
            EXPECT_TRUE(dealerkeys::Press(strip.GetSafeWidget(), Qt::Key_Tab));
            auto* edit = qobject_cast<QLineEdit*>(dialogtest::Widget(&strip, IDC_OVI_VALUE));
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            EXPECT_TRUE(dealerkeys::Type(strip.GetSafeWidget(), QString::fromStdString(value)));
            EXPECT_TRUE(dealerkeys::Press(strip.GetSafeWidget(), Qt::Key_Return));
        });
        ASSERT_TRUE(looked);
    }
    void TypeValueWithModify(int32_t token, const std::string& value, bool premium = false) {
        TypeValueInStrip(token, value, premium, [&] { dialogtest::Click(d, IDC_AOC_MODIFY); });
    }
    // A click in the row's check box ticks it (or clears its tick).
    void ClickCheckBox(int32_t token) {
        auto* v = qobject_cast<QTreeView*>(dialogtest::Widget(d, IDC_AOC_CONTRACTS));
        ASSERT_NE(v, nullptr);
        const int row = ContractRow(token);
        ASSERT_GE(row, 0) << token;
        v->scrollTo(v->model()->index(row, 0));
        platform::PumpMessages();
        QStyleOptionViewItem option;
        option.initFrom(v);
        option.rect = v->visualRect(v->model()->index(row, 0));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = v->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, v);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, box.center());
        platform::PumpMessages();
    }
    std::string Result(int32_t token, int column) const {
        const int row = ResultRow(token);
        return row < 0 ? std::string("(no row)") : d->Results()->GetItemText(row, column);
    }
    // The keyboard in the control, once the dialog has moved it there.
    bool Focused(int id) const {
        return PumpUntil([&] { return QApplication::focusWidget() == dialogtest::Widget(d, id); });
    }
    std::set<int32_t> ListedTokens() const {
        std::set<int32_t> tokens;
        CListCtrl* list = d->Contracts();
        for (int r = 0; r < list->GetItemCount(); ++r)
            tokens.insert(static_cast<int32_t>(static_cast<uint32_t>(list->GetItemData(r))));
        return tokens;
    }

    // The host's broadcasts on loopback, as the logon's channel receives them.
    void OpenFeed() { ASSERT_NO_FATAL_FAILURE(broadcast.Open(host)); }
    // A trade at the host: its broadcast gives the contract its last price in the local market
    // information.
    void TradeAtHost(int32_t token, int32_t price) {
        host.RecordTrade(token, price, 50);
        ldb_market_info info{};
        ASSERT_TRUE(PumpUntil([&] {
            return gApp.m_pDB->GetMarketInfo(token, &info) == 0 && info.LastTradedPrice == price;
        })) << token << " " << info.LastTradedPrice;
    }
    // The first and the second expiry of the host's stock contracts, as the lists write them.
    std::string ExpiryText(int which) const {
        char text[16] = {};
        CUtility::SecondsToDateText(spec.firstExpiry + which * 30 * 86400, text);
        return text;
    }

    CAdvanceOptionCalc* d = nullptr;
    std::vector<std::string> boxes;
    CLoopbackBroadcast broadcast;
};

TEST_F(AdvanceOptionCalcTest, ShiftPgUpOpensOneModelessCalculatorThatExitEscAndTheCloseBoxHide) {
    d = PressShiftPgUp();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsWindowVisible());
    EXPECT_FALSE(d->IsModal());
    EXPECT_EQ(d->GetWindowTextString(), "Advanced Option Calculator");
    EXPECT_TRUE(d->IsDlgButtonChecked(IDC_AOC_BLACK_SCHOLES));
    EXPECT_TRUE(d->IsDlgButtonChecked(IDC_AOC_FUTURE_EXPIRY));
    EXPECT_FALSE(d->GetDlgItem(IDC_AOC_FOREIGN_RATE)->IsWindowEnabled());
    char today[16] = {};
    CUtility::SecondsToDateText(0, today);
    EXPECT_EQ(dialogtest::Text(d, IDC_AOC_VALUATION_DATE), today);
    EXPECT_EQ(dialogtest::Text(d, IDC_AOC_OPTION_TYPE), "ALL");
    EXPECT_EQ(d->Results()->GetHeaderCtrl()->GetItemCount(), 16);
    // Esc hides it; the command shows the same one again; so do Exit and the close box.
    ASSERT_TRUE(dealerkeys::Press(d->GetSafeWidget(), Qt::Key_Escape));
    EXPECT_FALSE(d->IsWindowVisible());
    EXPECT_EQ(PressShiftPgUp(), d);
    EXPECT_TRUE(d->IsWindowVisible());
    dialogtest::Click(d, IDC_AOC_EXIT);
    EXPECT_FALSE(d->IsWindowVisible());
    EXPECT_EQ(PressShiftPgUp(), d);
    d->GetSafeWidget()->close();
    platform::PumpMessages();
    EXPECT_FALSE(d->IsWindowVisible());
    EXPECT_EQ(CAdvanceOptionCalc::Open(), d);
    EXPECT_TRUE(boxes.empty());
}

// The host's stock options (testhost: MarketSpec::optionMarket) of the asset ABRIX: 60002 to
// 60010 eligible, 60011 not eligible in the normal market, 60001 and 60012 its futures.
TEST_F(AdvanceOptionCalcTest, SearchListsTheAssetsEligibleOptionsOfTheChosenType) {
    d = PressShiftPgUp();
    ASSERT_NE(d, nullptr);
    // The stock options' instrument; choosing it offers every option type again.
    ASSERT_NO_FATAL_FAILURE(Choose(IDC_AOC_INSTRUMENT, "OPTSTK"));
    EXPECT_EQ(dialogtest::Text(d, IDC_AOC_OPTION_TYPE), "ALL");
    struct Case {
        const char* symbol;
        const char* type;
        const char* box;
    };
    const Case cases[] = {
        {"", "ALL", "Symbol input is required."},
        {"NOSUCH", "ALL", "No contracts found for the given symbol"},
        {"ABACUS", "ALL", nullptr},
        {"ABRIX", "ALL", nullptr},
        {"ABRIX", "CE", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " " + c.type);
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_SYMBOL, c.symbol));
        ASSERT_NO_FATAL_FAILURE(Choose(IDC_AOC_OPTION_TYPE, c.type));
        boxes.clear();
        dialogtest::Click(d, IDC_AOC_SEARCH);
        if (c.box != nullptr) {
            EXPECT_EQ(boxes, (std::vector<std::string>{c.box}));
            EXPECT_TRUE(Focused(IDC_AOC_SYMBOL));
            EXPECT_EQ(d->Contracts()->GetItemCount(), 0);
            continue;
        }
        EXPECT_TRUE(boxes.empty());
        const std::set<int32_t> tokens = ListedTokens();
        if (std::string(c.symbol) == "ABACUS") {
            EXPECT_TRUE(tokens.empty());
            continue;
        }
        for (int32_t t : {60001, 60011, 60012}) EXPECT_EQ(tokens.count(t), 0u) << t;
        CListCtrl* list = d->Contracts();
        std::set<std::string> types;
        for (int r = 0; r < list->GetItemCount(); ++r) {
            EXPECT_EQ(list->GetItemText(r, 2), "ABRIX");
            EXPECT_EQ(list->GetItemText(r, 6), "");
            EXPECT_EQ(list->GetItemText(r, 7), "25.0000");
            types.insert(list->GetItemText(r, 5));
        }
        if (std::string(c.type) == "ALL") {
            for (int32_t t = 60002; t <= 60010; ++t) EXPECT_EQ(tokens.count(t), 1u) << t;
            EXPECT_EQ(types, (std::set<std::string>{"CE", "PE", "CA", "PA"}));
        } else {
            EXPECT_EQ(types, (std::set<std::string>{"CE"}));
        }
    }
}

// The textbook case (S 100, K 100, r 5 %, sigma 20 %, one year): a call of 10.4506 and a put of
// 5.5735 with their greeks. The rate is the domestic rate typed (12.00) less ABRIX's foreign rate
// (7.00); the volatility typed through Modify's strip; each row ticked with a click in its check box.
TEST_F(AdvanceOptionCalcTest, TickedContractsArePricedUnderBlackScholesWithTheirGreeks) {
    d = PressShiftPgUp();
    ASSERT_NE(d, nullptr);
    ASSERT_NO_FATAL_FAILURE(SearchTheStock());
    constexpr int32_t kCall100 = 60004;
    constexpr int32_t kPut100 = 60005;
    // One year before the expiry the list shows for the call (the put's too).
    const std::string expiry = d->Contracts()->GetItemText(ContractRow(kCall100), 3);
    int16_t y = 0, m = 0, day = 0;
    const int32_t expirySeconds =
        CUtility::DateTimeTextToSeconds(&y, &m, &day, expiry.c_str(), nullptr, nullptr, nullptr, nullptr);
    char valuation[16] = {};
    CUtility::SecondsToDateText(expirySeconds - 365 * 86400, valuation);
    SCOPED_TRACE(expiry + " " + valuation);
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_VALUATION_DATE, valuation));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_UNDERLYING_PRICE, "100"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_DOMESTIC_RATE, "12"));
    for (int32_t token : {kCall100, kPut100}) {
        ASSERT_NO_FATAL_FAILURE(TypeValueWithModify(token, "20"));
        EXPECT_EQ(d->Contracts()->GetItemText(ContractRow(token), 7), "20");
        ASSERT_NO_FATAL_FAILURE(ClickCheckBox(token));
        EXPECT_TRUE(d->Contracts()->GetCheck(ContractRow(token)));
    }
    struct Expected {
        int32_t token;
        const char* premium;
        const char* delta;
        const char* gamma;
        const char* theta;
        const char* vega;
        const char* rho;
    };
    const Expected cases[] = {
        {kCall100, "  10.45", " 0.6368", " 0.0188", "-6.4140", "37.5240", "53.2325"},
        {kPut100, "   5.57", "-0.3632", " 0.0188", "-1.6579", "37.5240", "-41.8905"},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.token);
        EXPECT_EQ(Result(e.token, 4), " 100.00");
        EXPECT_EQ(Result(e.token, 5), e.premium);
        EXPECT_EQ(Result(e.token, 6), "20.0000");
        EXPECT_EQ(Result(e.token, 7), e.delta);
        EXPECT_EQ(Result(e.token, 8), e.gamma);
        EXPECT_EQ(Result(e.token, 9), e.theta);
        EXPECT_EQ(Result(e.token, 10), e.vega);
        EXPECT_EQ(Result(e.token, 11), e.rho);
        EXPECT_EQ(Result(e.token, 12), valuation);
        EXPECT_EQ(Result(e.token, 13), "0.0");
        EXPECT_EQ(Result(e.token, 14), "  12.00");
        EXPECT_EQ(Result(e.token, 15), "Premium");
    }
    EXPECT_EQ(d->Results()->GetItemCount(), 2);
    // Unticking removes the row.
    ASSERT_NO_FATAL_FAILURE(ClickCheckBox(kPut100));
    EXPECT_EQ(ResultRow(kPut100), -1);
    EXPECT_EQ(d->Results()->GetItemCount(), 1);
    EXPECT_TRUE(boxes.empty());
}

// Shift+PgUp over a watch's option row takes that contract as row 0, unticked, with its asset's
// volatility and rates; a second Shift+PgUp over a futures row empties the contracts and gives
// the instrument list the focus.
TEST_F(AdvanceOptionCalcTest, ShiftPgUpTakesTheWatchsSelectedOptionAsRowZero) {
    constexpr int32_t kCall100 = 60004;
    constexpr int32_t kFirstFutures = 60001;
    // The futures of the call's expiry traded at the host: the underlying's price.
    ASSERT_NO_FATAL_FAILURE(OpenFeed());
    ASSERT_NO_FATAL_FAILURE(TradeAtHost(kFirstFutures, 10150));
    ASSERT_TRUE(list->SetTo(watch, {kCall100}, 1));
    ASSERT_TRUE(PumpUntil([&] { return RowToken(1) == kCall100; }));
    QTest::mouseClick(grid->ClientWidget(), Qt::LeftButton, Qt::NoModifier, RowPoint(1));
    platform::PumpMessages();
    d = PressShiftPgUp();
    ASSERT_NE(d, nullptr);
    CListCtrl* contracts = d->Contracts();
    ASSERT_EQ(contracts->GetItemCount(), 1);
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(contracts->GetItemData(0))), kCall100);
    EXPECT_FALSE(contracts->GetCheck(0));
    EXPECT_EQ(contracts->GetItemText(0, 1), "OPTSTK");
    EXPECT_EQ(contracts->GetItemText(0, 2), "ABRIX");
    EXPECT_EQ(contracts->GetItemText(0, 5), "CE");
    EXPECT_EQ(contracts->GetItemText(0, 6), "");
    EXPECT_EQ(contracts->GetItemText(0, 7), "25.0000");
    EXPECT_EQ(dialogtest::Text(d, IDC_AOC_SYMBOL), "ABRIX");
    EXPECT_EQ(dialogtest::Text(d, IDC_AOC_INSTRUMENT), "OPTSTK");
    EXPECT_EQ(dialogtest::Text(d, IDC_AOC_OPTION_TYPE), "CE");
    // The exchange's domestic rate; the foreign rate stays out under Black-Scholes.
    EXPECT_EQ(dialogtest::Text(d, IDC_AOC_DOMESTIC_RATE), "10.00");
    EXPECT_EQ(dialogtest::Text(d, IDC_AOC_FOREIGN_RATE), "");
    EXPECT_TRUE(d->IsDlgButtonChecked(IDC_AOC_FUTURE_EXPIRY));
    EXPECT_EQ(dialogtest::Text(d, IDC_AOC_EXPIRY_LIST), ExpiryText(0));
    EXPECT_EQ(dialogtest::Text(d, IDC_AOC_UNDERLYING_PRICE), "101.50");
    EXPECT_TRUE(Focused(IDC_AOC_CONTRACTS));
    // Over the futures row the calculator opens again empty, the instrument list focused.
    QApplication::setActiveWindow(main->MainWindow());
    QTest::mouseClick(grid->ClientWidget(), Qt::LeftButton, Qt::NoModifier, RowPoint(0));
    platform::PumpMessages();
    ASSERT_EQ(PressShiftPgUp(), d);
    ASSERT_TRUE(PumpUntil([&] { return contracts->GetItemCount() == 0; }));
    EXPECT_TRUE(Focused(IDC_AOC_INSTRUMENT));
}

// The exchange's volatility as the dealer takes it: ABRIX's 25 % stands in the watch's option row
// taken by Shift+PgUp, and ticking the row prices the call at 25 %. Worked by hand (S 100, K 100,
// r 12 % less the foreign 7 %, one year, the normal by the Abramowitz-Stegun polynomial the model
// uses): 12.3360, delta 0.6274, gamma 0.0151, theta -7.2505, vega 37.8420, rho 50.404954 (the exact
// normal gives 50.404947). Recalculate keeps it.
TEST_F(AdvanceOptionCalcTest, TheExchangesVolatilityPricesTheTickedRowInPercent) {
    constexpr int32_t kCall100 = 60004;
    ASSERT_TRUE(list->SetTo(watch, {kCall100}, 1));
    ASSERT_TRUE(PumpUntil([&] { return RowToken(1) == kCall100; }));
    QTest::mouseClick(grid->ClientWidget(), Qt::LeftButton, Qt::NoModifier, RowPoint(1));
    platform::PumpMessages();
    d = PressShiftPgUp();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->Contracts()->GetItemCount(), 1);
    EXPECT_EQ(d->Contracts()->GetItemText(0, 7), "25.0000");
    const std::string expiry = d->Contracts()->GetItemText(0, 3);
    int16_t y = 0, m = 0, day = 0;
    char valuation[16] = {};
    CUtility::SecondsToDateText(
        CUtility::DateTimeTextToSeconds(&y, &m, &day, expiry.c_str(), nullptr, nullptr, nullptr, nullptr) -
            365 * 86400,
        valuation);
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_VALUATION_DATE, valuation));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_UNDERLYING_PRICE, "100"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_DOMESTIC_RATE, "12"));
    ASSERT_NO_FATAL_FAILURE(ClickCheckBox(kCall100));
    const char* const expected[] = {"  12.34", "25.0000", " 0.6274", " 0.0151", "-7.2505", "37.8420", "50.4050"};
    for (int c = 5; c <= 11; ++c) EXPECT_EQ(Result(kCall100, c), expected[c - 5]) << c;
    EXPECT_EQ(Result(kCall100, 15), "Premium");
    dialogtest::Click(d, IDC_AOC_RECALCULATE);
    for (int c = 5; c <= 11; ++c) EXPECT_EQ(Result(kCall100, c), expected[c - 5]) << c;
    EXPECT_TRUE(boxes.empty());
}

// One ticked call priced from 20 % a year before expiry with S 100 and a domestic rate of 12.00
// typed; ABRIX's stored foreign rate is 7.00.
class AdvanceOptionCalcPricedTest : public AdvanceOptionCalcTest {
protected:
    static constexpr int32_t kCall100 = 60004;
    static constexpr int32_t kPut100 = 60005;
    void SetUp() override {
        AdvanceOptionCalcTest::SetUp();
        if (HasFatalFailure()) return;
        d = PressShiftPgUp();
        ASSERT_NE(d, nullptr);
        ASSERT_NO_FATAL_FAILURE(SearchTheStock());
        const std::string expiry = d->Contracts()->GetItemText(ContractRow(kCall100), 3);
        int16_t y = 0, m = 0, day = 0;
        const int32_t expirySeconds =
            CUtility::DateTimeTextToSeconds(&y, &m, &day, expiry.c_str(), nullptr, nullptr, nullptr, nullptr);
        char valuation[16] = {};
        CUtility::SecondsToDateText(expirySeconds - 365 * 86400, valuation);
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_VALUATION_DATE, valuation));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_UNDERLYING_PRICE, "100"));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_DOMESTIC_RATE, "12"));
        ASSERT_NO_FATAL_FAILURE(TypeValueWithModify(kCall100, "20"));
        ASSERT_NO_FATAL_FAILURE(ClickCheckBox(kCall100));
        ASSERT_EQ(Result(kCall100, 5), "  10.45");
    }
    void ClickButton(int id) { dialogtest::Click(d, id); }
};

// Garman-Kohlhagen worked by hand (rd 12 %, rf 7 %, yearly compounded discounting): a call of
// 9.5510, delta 0.5952, gamma 0.0175, theta -5.1427, vega 35.0692, rho 49.9659.
TEST_F(AdvanceOptionCalcPricedTest, TheModelSwitchRecalculatesAndRecalculateTakesTheStoredForeignRate) {
    ClickButton(IDC_AOC_GARMAN_KOHLHAGEN);
    EXPECT_TRUE(d->GetDlgItem(IDC_AOC_FOREIGN_RATE)->IsWindowEnabled());
    EXPECT_EQ(dialogtest::Text(d, IDC_AOC_FOREIGN_RATE), "");
    const char* const garman[] = {"   9.55", "20.0000", " 0.5952", " 0.0175", "-5.1427", "35.0692", "49.9659"};
    for (int c = 5; c <= 11; ++c) EXPECT_EQ(Result(kCall100, c), garman[c - 5]) << c;
    EXPECT_EQ(Result(kCall100, 13), "   7.00");
    EXPECT_EQ(Result(kCall100, 14), "  12.00");
    EXPECT_EQ(Result(kCall100, 15), "Premium");
    // A foreign rate typed: Recalculate keeps the stored one, the model's button takes the edit.
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_FOREIGN_RATE, "5"));
    ClickButton(IDC_AOC_RECALCULATE);
    EXPECT_EQ(Result(kCall100, 13), "   7.00");
    EXPECT_EQ(Result(kCall100, 5), "   9.55");
    ClickButton(IDC_AOC_GARMAN_KOHLHAGEN);
    EXPECT_EQ(Result(kCall100, 13), "   5.00");
    EXPECT_EQ(Result(kCall100, 5), "  10.70");
    // Back to Black-Scholes: the foreign rate edit is emptied and closed, "0.0" shown.
    ClickButton(IDC_AOC_BLACK_SCHOLES);
    EXPECT_FALSE(d->GetDlgItem(IDC_AOC_FOREIGN_RATE)->IsWindowEnabled());
    EXPECT_EQ(dialogtest::Text(d, IDC_AOC_FOREIGN_RATE), "");
    EXPECT_EQ(Result(kCall100, 13), "0.0");
    EXPECT_EQ(Result(kCall100, 5), "  10.45");
    EXPECT_TRUE(boxes.empty());
}

// A premium given: the volatility searched back from the price computed from 20 %; the mode kept
// by Recalculate.
TEST_F(AdvanceOptionCalcPricedTest, AGivenPremiumGivesBackTheVolatility) {
    ASSERT_NO_FATAL_FAILURE(TypeValueWithModify(kPut100, "5.57", true));
    EXPECT_EQ(d->Contracts()->GetItemText(ContractRow(kPut100), 6), "5.57");
    EXPECT_EQ(d->Contracts()->GetItemText(ContractRow(kPut100), 7), "");
    ASSERT_NO_FATAL_FAILURE(ClickCheckBox(kPut100));
    EXPECT_EQ(Result(kPut100, 15), "Volatility");
    const double volatility = std::atof(Result(kPut100, 6).c_str());
    EXPECT_NEAR(volatility, 20.0, 0.05) << Result(kPut100, 6);
    ClickButton(IDC_AOC_RECALCULATE);
    EXPECT_NEAR(std::atof(Result(kPut100, 6).c_str()), volatility, 1e-9);
}

TEST_F(AdvanceOptionCalcPricedTest, SaveWritesTheHeaderAndTheRowsAndReportsAnUnwritableFile) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("aoc-save-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "greeks.csv";
    platform::FileDialogRequest asked;
    std::string target = file.string();
    platform::SetFileDialogHook([&](const platform::FileDialogRequest& r) {
        asked = r;
        return platform::FileDialogAnswer{true, target, 1};
    });
    // The symbol column moved past the option type, as a drag of its header leaves it: the file
    // keeps the columns' own order.
    auto* results = qobject_cast<QTreeView*>(dialogtest::Widget(d, IDC_AOC_RESULTS));
    ASSERT_NE(results, nullptr);
    QHeaderView* header = results->header();
    ASSERT_TRUE(header->sectionsMovable());
    header->moveSection(0, 3);
    platform::PumpMessages();
    EXPECT_NE(header->visualIndex(0), 0);
    ClickButton(IDC_AOC_SAVE);
    EXPECT_EQ(asked.fileName, "IVGreekValues_BS");
    EXPECT_EQ(asked.filter, "Comma Separated Values (*.csv)|*.csv|Plain Text (*.txt)|*.txt||");
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    EXPECT_EQ(text.substr(0, text.find("\r\n")),
              "Symbol,Expiry,Strike Price,Option Type,Spot Price,Premium,Implied Volatility,Delta,Gamma,Theta,Vega,"
              "Rho,Valuation Date,Foreign Int Rate,Domestic Int Rate,Calculated");
    EXPECT_NE(text.find(",  10.45,20.0000, 0.6368,"), std::string::npos) << text;
    const std::string end = ",0.0,  12.00,Premium\r\n";
    ASSERT_GT(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    // A folder that is not there: reported, nothing else changes.
    target = (folder / "missing" / "greeks.csv").string();
    boxes.clear();
    ClickButton(IDC_AOC_SAVE);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Failed to write to file."}));
    platform::SetFileDialogHook(nullptr);
    std::filesystem::remove_all(folder);
}

// The edges of one calculation, each on the CA call at 130 or the call at 100, ticked in the list.
TEST_F(AdvanceOptionCalcPricedTest, TheEdgesOfACalculation) {
    constexpr int32_t kCallCA130 = 60009;
    // A volatility keeps the four decimals typed: 12.3456 % is used as exactly 0.123456.
    ASSERT_NO_FATAL_FAILURE(TypeValueWithModify(kCall100, "12.3456"));
    EXPECT_EQ(Result(kCall100, 6), "12.3456");
    // "CA" is a call for the price and the greeks alike.
    ASSERT_NO_FATAL_FAILURE(TypeValueWithModify(kCallCA130, "20"));
    ASSERT_NO_FATAL_FAILURE(ClickCheckBox(kCallCA130));
    EXPECT_EQ(Result(kCallCA130, 3), "CA");
    EXPECT_EQ(Result(kCallCA130, 5), "   1.64");
    EXPECT_EQ(Result(kCallCA130, 7), " 0.1681");
    // On the expiry day the premium and the greeks are 0; a premium given still finds a
    // volatility (searched over one day).
    const std::string expiry = d->Contracts()->GetItemText(ContractRow(kCall100), 3);
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_VALUATION_DATE, expiry));
    ClickButton(IDC_AOC_RECALCULATE);
    EXPECT_EQ(Result(kCall100, 5), "   0.00");
    for (int c = 7; c <= 11; ++c) EXPECT_EQ(Result(kCall100, c), " 0.0000") << c;
    ASSERT_NO_FATAL_FAILURE(TypeValueWithModify(kCall100, "5", true));
    EXPECT_EQ(Result(kCall100, 15), "Volatility");
    EXPECT_EQ(Result(kCall100, 5), "   5.00");
    EXPECT_GT(std::atof(Result(kCall100, 6).c_str()), 0.0);
    EXPECT_EQ(Result(kCall100, 7), " 0.0000");
    // After the expiry everything computed is 0.
    int16_t y = 0, m = 0, day = 0;
    char after[16] = {};
    CUtility::SecondsToDateText(
        CUtility::DateTimeTextToSeconds(&y, &m, &day, expiry.c_str(), nullptr, nullptr, nullptr, nullptr) + 86400,
        after);
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_VALUATION_DATE, after));
    ClickButton(IDC_AOC_RECALCULATE);
    EXPECT_EQ(Result(kCall100, 6), " 0.0000");
    EXPECT_EQ(Result(kCall100, 7), " 0.0000");
    EXPECT_TRUE(boxes.empty());
}

// A valuation date that is short or no date refuses the tick; Select All and ClearAll.
TEST_F(AdvanceOptionCalcPricedTest, TheValuationDateGuardsATickAndSelectAllAndClearAllTickEveryRow) {
    struct Case {
        const char* date;
        const char* box;
    };
    const Case cases[] = {
        {"1JAN2026", "Enter Complete Valuation Date in DDMMMYYYY format"},
        {"31FEB2026", "Enter Valid Valuation Date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_VALUATION_DATE, c.date));
        boxes.clear();
        ASSERT_NO_FATAL_FAILURE(ClickCheckBox(kPut100));
        EXPECT_EQ(boxes, (std::vector<std::string>{c.box}));
        EXPECT_FALSE(d->Contracts()->GetCheck(ContractRow(kPut100)));
        EXPECT_EQ(ResultRow(kPut100), -1);
        EXPECT_TRUE(Focused(IDC_AOC_VALUATION_DATE));
    }
    char today[16] = {};
    CUtility::SecondsToDateText(0, today);
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_VALUATION_DATE, today));
    CListCtrl* contracts = d->Contracts();
    ClickButton(IDC_AOC_SELECT_ALL);
    ASSERT_EQ(d->Results()->GetItemCount(), contracts->GetItemCount());
    for (int r = 0; r < contracts->GetItemCount(); ++r) EXPECT_TRUE(contracts->GetCheck(r)) << r;
    ClickButton(IDC_AOC_CLEAR_ALL);
    EXPECT_EQ(d->Results()->GetItemCount(), 0);
    for (int r = 0; r < contracts->GetItemCount(); ++r) EXPECT_FALSE(contracts->GetCheck(r)) << r;
}

// Hidden and opened again, the results are kept (computed again) until the first tick empties them.
TEST_F(AdvanceOptionCalcPricedTest, TheResultsStayAfterReopeningUntilTheFirstTick) {
    // A price typed but not yet used: the reopening computes the kept row with it.
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_UNDERLYING_PRICE, "110"));
    EXPECT_EQ(Result(kCall100, 4), " 100.00");
    ASSERT_TRUE(dealerkeys::Press(d->GetSafeWidget(), Qt::Key_Escape));
    ASSERT_FALSE(d->IsWindowVisible());
    ASSERT_EQ(PressShiftPgUp(), d);
    ASSERT_TRUE(PumpUntil([&] { return d->Contracts()->GetItemCount() == 0; }));
    EXPECT_EQ(d->Results()->GetItemCount(), 1);
    EXPECT_EQ(Result(kCall100, 4), " 110.00");
    EXPECT_EQ(Result(kCall100, 6), "20.0000");
    ASSERT_NO_FATAL_FAILURE(SearchTheStock());
    ASSERT_NO_FATAL_FAILURE(ClickCheckBox(kPut100));
    EXPECT_EQ(ResultRow(kCall100), -1);
    EXPECT_GE(ResultRow(kPut100), 0);
    EXPECT_EQ(d->Results()->GetItemCount(), 1);
}

// The underlying's price under "Spot Price": the asset's price; a symbol without an asset leaves
// the edit as it was.
TEST_F(AdvanceOptionCalcPricedTest, SpotPriceIsTheAssetsPriceAndAnUnknownSymbolLeavesTheEdit) {
    ldb_asset_info asset{};
    ASSERT_EQ(gApp.m_pDB->GetAssetByName("ABRIX", &asset), 0);
    ASSERT_EQ(gApp.m_pDB->ReadAssetInfo(asset.lAssetToken, &asset), 0);
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_UNDERLYING_PRICE, "123"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_SYMBOL, "NOSUCH"));
    ClickButton(IDC_AOC_SPOT_PRICE);
    EXPECT_FALSE(d->GetDlgItem(IDC_AOC_EXPIRY_LIST)->IsWindowEnabled());
    EXPECT_EQ(dialogtest::Text(d, IDC_AOC_UNDERLYING_PRICE), "123");
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_SYMBOL, "ABRIX"));
    ClickButton(IDC_AOC_REFRESH);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.2f", asset.lDealPrice / 100.0);
    EXPECT_EQ(dialogtest::Text(d, IDC_AOC_UNDERLYING_PRICE), expected);
    ClickButton(IDC_AOC_FUTURE_EXPIRY);
    EXPECT_TRUE(d->GetDlgItem(IDC_AOC_EXPIRY_LIST)->IsWindowEnabled());
}

TEST_F(AdvanceOptionCalcTest, TheSymbolCompletesFromTheSessionsSymbols) {
    d = PressShiftPgUp();
    ASSERT_NE(d, nullptr);
    ASSERT_NO_FATAL_FAILURE(Choose(IDC_AOC_INSTRUMENT, "OPTSTK"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_SYMBOL, "ABR"));
    EXPECT_EQ(dialogtest::Text(d, IDC_AOC_SYMBOL), "ABRIX");
}

// Down in the expiry field opens the calendar dialog at the first listed expiry; Tab closes it
// with that date written, and the search lists that expiry's contracts only.
TEST_F(AdvanceOptionCalcTest, DownInTheExpiryFieldOpensTheCalendarWhoseDateTheSearchTakes) {
    d = PressShiftPgUp();
    ASSERT_NE(d, nullptr);
    ASSERT_NO_FATAL_FAILURE(Choose(IDC_AOC_INSTRUMENT, "OPTSTK"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_SYMBOL, "ABRIX"));
    dialogtest::Widget(d, IDC_AOC_EXPIRY)->setFocus();
    ASSERT_TRUE(Focused(IDC_AOC_EXPIRY));
    const bool looked = modaltest::WithModalDialog<CCalCtrlDlg>(
        [&] { EXPECT_TRUE(dealerkeys::Press(d->GetSafeWidget(), Qt::Key_Down)); },
        [&](CCalCtrlDlg& calendar) {
            EXPECT_EQ(dialogtest::Text(d, IDC_AOC_EXPIRY), ExpiryText(0));
            EXPECT_TRUE(dealerkeys::Press(calendar.GetSafeWidget(), Qt::Key_Tab));
            EXPECT_FALSE(calendar.GetSafeWidget()->isVisible());
        });
    ASSERT_TRUE(looked);
    EXPECT_EQ(dialogtest::Text(d, IDC_AOC_EXPIRY), ExpiryText(0));
    dialogtest::Click(d, IDC_AOC_SEARCH);
    std::set<int32_t> firstExpiry;
    for (int32_t t = 60002; t <= 60010; ++t) firstExpiry.insert(t);
    EXPECT_EQ(ListedTokens(), firstExpiry);
    EXPECT_TRUE(boxes.empty());
}

// The number edits take digits as they gain the focus: the strike and the underlying's price 7
// integer digits with the symbol's decimals (KORUNA has 4; the strike's own filter keeps two), the
// rates 5 characters with 2 decimals.
TEST_F(AdvanceOptionCalcTest, TheNumberEditsTakeTheirDigitsWhenFocused) {
    d = PressShiftPgUp();
    ASSERT_NE(d, nullptr);
    struct Case {
        const char* symbol;
        int id;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"ABRIX", IDC_AOC_STRIKE, "123456789", "1234567"},
        {"ABRIX", IDC_AOC_STRIKE, "12.345", "12.34"},
        {"KORUNA", IDC_AOC_STRIKE, "12.34567", "12.34"},  // a strike is kept in hundredths
        {"ABRIX", IDC_AOC_UNDERLYING_PRICE, "98765432", "9876543"},
        {"ABRIX", IDC_AOC_UNDERLYING_PRICE, "101.505", "101.50"},
        {"KORUNA", IDC_AOC_UNDERLYING_PRICE, "1.23456", "1.2345"},
        {"KORUNA", IDC_AOC_DOMESTIC_RATE, "1.2345", "1.23"},
        {"ABRIX", IDC_AOC_DOMESTIC_RATE, "123456", "12345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " " + std::to_string(c.id) + " " + c.typed);
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_SYMBOL, c.symbol));
        ASSERT_NO_FATAL_FAILURE(TypeInto(c.id, c.typed));
        EXPECT_EQ(dialogtest::Text(d, c.id), c.shown);
    }
}

// The valuation date keeps its "DDMMMYYYY" shape key by key: a key that breaks it is dropped.
TEST_F(AdvanceOptionCalcTest, TheValuationDateKeepsItsShapeAsItIsTyped) {
    d = PressShiftPgUp();
    ASSERT_NE(d, nullptr);
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"15JAN2027", "15JAN2027"},
        {"1X5JAN2027", "15JAN2027"},   // a letter among the day's digits
        {"15J4AN2027", "15JAN2027"},   // a digit among the month's letters
        {"15JAN20X27", "15JAN2027"},   // a letter in the year
        {"15JAN20271", "15JAN2027"},   // a tenth character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_VALUATION_DATE, c.typed));
        EXPECT_EQ(dialogtest::Text(d, IDC_AOC_VALUATION_DATE), c.shown);
    }
}

// The underlying's price under "Future Expiry" is the last price of the asset's futures of the
// chosen expiry, traded at the host; under "Spot Price" the asset's price. A step that finds no
// price leaves the edit as it was.
TEST_F(AdvanceOptionCalcTest, FutureExpiryTakesTheFuturesLastPriceAndSpotPriceTheAssetsPrice) {
    constexpr int32_t kFirstFutures = 60001;
    constexpr int32_t kSecondFutures = 60012;
    constexpr int32_t kCall100 = 60004;
    ASSERT_NO_FATAL_FAILURE(OpenFeed());
    ASSERT_NO_FATAL_FAILURE(TradeAtHost(kFirstFutures, 10150));
    ASSERT_NO_FATAL_FAILURE(TradeAtHost(kSecondFutures, 10300));
    ldb_asset_info asset{};
    ASSERT_EQ(gApp.m_pDB->GetAssetByName("ABRIX", &asset), 0);
    ASSERT_EQ(gApp.m_pDB->ReadAssetInfo(asset.lAssetToken, &asset), 0);
    char spot[32];
    std::snprintf(spot, sizeof spot, "%.2f", asset.lDealPrice / 100.0);
    d = PressShiftPgUp();
    ASSERT_NE(d, nullptr);
    const std::string first = ExpiryText(0);
    const std::string second = ExpiryText(1);
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string price;
    };
    const Step steps[] = {
        {"the search, Future Expiry at the first expiry", [&] { SearchTheStock(); }, "101.50"},
        {"the second expiry chosen", [&] { Choose(IDC_AOC_EXPIRY_LIST, second.c_str()); }, "103.00"},
        {"Spot Price", [&] { dialogtest::Click(d, IDC_AOC_SPOT_PRICE); }, spot},
        {"Future Expiry with no expiry chosen",
         [&] {
             TypeInto(IDC_AOC_UNDERLYING_PRICE, "7");
             dialogtest::Click(d, IDC_AOC_FUTURE_EXPIRY);
         },
         "7"},
        {"the first expiry chosen", [&] { Choose(IDC_AOC_EXPIRY_LIST, first.c_str()); }, "101.50"},
        {"a symbol without an asset refreshed",
         [&] {
             TypeInto(IDC_AOC_SYMBOL, "NOSUCH");
             dialogtest::Click(d, IDC_AOC_REFRESH);
         },
         "101.50"},
        {"the same under Spot Price", [&] { dialogtest::Click(d, IDC_AOC_SPOT_PRICE); }, "101.50"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_NO_FATAL_FAILURE(step.act());
        EXPECT_EQ(dialogtest::Text(d, IDC_AOC_UNDERLYING_PRICE), step.price);
    }
    // The futures price is the one a ticked contract is priced on.
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_SYMBOL, "ABRIX"));
    dialogtest::Click(d, IDC_AOC_FUTURE_EXPIRY);
    ASSERT_NO_FATAL_FAILURE(Choose(IDC_AOC_EXPIRY_LIST, first.c_str()));
    ASSERT_NO_FATAL_FAILURE(ClickCheckBox(kCall100));
    EXPECT_EQ(Result(kCall100, 4), " 101.50");
    EXPECT_TRUE(boxes.empty());
}

// F4 in the contracts list opens the value strip for the selected row over the list's last 25
// pixels, as "&Modify" does; a premium accepted for the ticked row recalculates it.
TEST_F(AdvanceOptionCalcPricedTest, F4InTheContractsListTypesTheSelectedRowsValue) {
    ASSERT_NO_FATAL_FAILURE(TypeValueInStrip(
        kCall100, "12", true,
        [&] {
            EXPECT_TRUE(Focused(IDC_AOC_CONTRACTS));
            EXPECT_TRUE(dealerkeys::Press(d->GetSafeWidget(), Qt::Key_F4));
        },
        [](CAdvanceOptionCalcInput& strip) {
            EXPECT_EQ(dialogtest::Text(&strip, IDC_OVI_SYMBOL), "ABRIX");
            EXPECT_EQ(dialogtest::Text(&strip, IDC_OVI_OPTION_TYPE), "CE");
            EXPECT_EQ(dialogtest::Text(&strip, IDC_OVI_VALUE), "20");
        }));
    EXPECT_EQ(d->Contracts()->GetItemText(ContractRow(kCall100), 6), "12");
    EXPECT_EQ(d->Contracts()->GetItemText(ContractRow(kCall100), 7), "");
    EXPECT_EQ(Result(kCall100, 15), "Volatility");
    EXPECT_EQ(Result(kCall100, 5), "  12.00");
    EXPECT_GT(std::atof(Result(kCall100, 6).c_str()), 20.0);
    EXPECT_TRUE(boxes.empty());
}

// A premium of 0 given is the contract's last price, traded at the host: the put's 5.57 gives
// back about 20 %.
TEST_F(AdvanceOptionCalcPricedTest, AGivenPremiumOfZeroIsTheContractsLastPrice) {
    ASSERT_NO_FATAL_FAILURE(OpenFeed());
    ASSERT_NO_FATAL_FAILURE(TradeAtHost(kPut100, 557));
    ASSERT_NO_FATAL_FAILURE(TypeValueWithModify(kPut100, "0", true));
    EXPECT_EQ(d->Contracts()->GetItemText(ContractRow(kPut100), 6), "0");
    ASSERT_NO_FATAL_FAILURE(ClickCheckBox(kPut100));
    EXPECT_EQ(Result(kPut100, 15), "Volatility");
    EXPECT_EQ(Result(kPut100, 5), "   5.57");
    EXPECT_NEAR(std::atof(Result(kPut100, 6).c_str()), 20.0, 0.05) << Result(kPut100, 6);
    EXPECT_TRUE(boxes.empty());
}

// ABRIX's foreign rate is 0 at the exchange: Black-Scholes prices on the domestic rate alone,
// while under Garman-Kohlhagen every computed value is 0.
class AdvanceOptionCalcZeroRateTest : public AdvanceOptionCalcTest {
protected:
    void SetUp() override {
        marketEdit = [](testhost::HostMarket& m) {
            for (testhost::HostAsset& a : m.assets)
                if (a.name == "ABRIX") a.rate = 0;
        };
        AdvanceOptionCalcTest::SetUp();
    }
};

TEST_F(AdvanceOptionCalcZeroRateTest, UnderGarmanKohlhagenAZeroRateMakesEveryComputedValueZero) {
    constexpr int32_t kCall100 = 60004;
    constexpr int32_t kPut100 = 60005;
    d = PressShiftPgUp();
    ASSERT_NE(d, nullptr);
    ASSERT_NO_FATAL_FAILURE(SearchTheStock());
    const std::string expiry = d->Contracts()->GetItemText(ContractRow(kCall100), 3);
    int16_t y = 0, m = 0, day = 0;
    char valuation[16] = {};
    CUtility::SecondsToDateText(
        CUtility::DateTimeTextToSeconds(&y, &m, &day, expiry.c_str(), nullptr, nullptr, nullptr, nullptr) -
            365 * 86400,
        valuation);
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_VALUATION_DATE, valuation));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_UNDERLYING_PRICE, "100"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_AOC_DOMESTIC_RATE, "12"));
    ASSERT_NO_FATAL_FAILURE(TypeValueWithModify(kCall100, "20"));
    ASSERT_NO_FATAL_FAILURE(ClickCheckBox(kCall100));
    ASSERT_NO_FATAL_FAILURE(TypeValueWithModify(kPut100, "5.57", true));
    ASSERT_NO_FATAL_FAILURE(ClickCheckBox(kPut100));
    // Black-Scholes at 12 %: a price and a volatility.
    EXPECT_EQ(Result(kCall100, 5), "  14.48");
    EXPECT_GT(std::atof(Result(kPut100, 6).c_str()), 0.0);
    dialogtest::Click(d, IDC_AOC_GARMAN_KOHLHAGEN);
    struct Row {
        int32_t token;
        const char* premium;
        const char* volatility;
        const char* calculated;
    };
    const Row rows[] = {
        {kCall100, "   0.00", "20.0000", "Premium"},
        {kPut100, "   5.57", " 0.0000", "Volatility"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.token);
        EXPECT_EQ(Result(r.token, 5), r.premium);
        EXPECT_EQ(Result(r.token, 6), r.volatility);
        for (int c = 7; c <= 11; ++c) EXPECT_EQ(Result(r.token, c), " 0.0000") << c;
        EXPECT_EQ(Result(r.token, 13), "   0.00");
        EXPECT_EQ(Result(r.token, 14), "  12.00");
        EXPECT_EQ(Result(r.token, 15), r.calculated);
    }
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
