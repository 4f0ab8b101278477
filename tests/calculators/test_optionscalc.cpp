// The options calculator page as the dealer meets it: logged on against the test host's option
// market on loopback, the page in a modeless sheet whose "&Calculate", "&Save As" and "E&xit"
// reach it as the options calculator's sheet routes them, the fields typed and chosen with the
// keys, Enter pressed; the result rows, the contract column, the status line and the report.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "calculators/optionscalc.h"
#include "calculators/volforintrate.h"
#include "inquiry/assetwindow.h"
#include "ldb/assetrates.h"
#include "ldb/razevurodb.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "testhost/hostmarket.h"
#include "testhost/marketdata.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/dialog_clicks.h"
#include "tests/common/pump_until.h"
#include "tests/marketwatch/mw_broadcast.h"
#include "tests/marketwatch/mw_menu_fixture.h"

using namespace mwtest;
using namespace resources;

namespace {

// The host's option market (testhost: MarketSpec::optionMarket): ABRIX, asset 21, whose foreign
// rate is 7.00 %.
constexpr int32_t kPageStockFutures = 60001;
constexpr int32_t kPageCall120 = 60008;
constexpr int32_t kPageSecondCall90 = 60013;
constexpr int32_t kPageSecondCall110 = 60017;

// The page and the rows of the values list it was asked to draw.
class CWatchedOptionsCalc : public COptionsCalc {
public:
    std::set<int> asked;

protected:
    void OnGetDispInfo(NMLVDISPINFO* info) override {
        asked.insert(info->item.iItem);
        COptionsCalc::OnGetDispInfo(info);
    }
};

// The options calculator's sheet as far as the page needs it: its buttons renamed, "&Calculate"
// and "&Save As" routed to the active page, "E&xit" hiding it.
class CCalculatorSheet : public CPropertySheet {
public:
    explicit CCalculatorSheet(COptionsCalc* page) : CPropertySheet("Options Calculator"), m_page(page) {
        AddPage(page);
    }
    BOOL OnInitDialog() override {
        CPropertySheet::OnInitDialog();
        SetDlgItemText(IDOK, "&Calculate");
        SetDlgItemText(static_cast<int>(ID_APPLY_NOW), "&Save As");
        if (CWidgetWnd* save = GetDlgItem(static_cast<int>(ID_APPLY_NOW))) save->EnableWindow(TRUE);
        SetDlgItemText(IDCANCEL, "E&xit");
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (HIWORD(wParam) == BN_CLICKED) {
            const int id = LOWORD(wParam);
            const bool pageActive = GetActivePage() == m_page;
            if (id == IDOK) {
                if (pageActive) m_page->Calculate();
                return TRUE;
            }
            if (id == static_cast<int>(ID_APPLY_NOW)) {
                if (pageActive) m_page->SaveAs();
                return TRUE;
            }
            if (id == IDCANCEL) {
                ShowWindow(SW_HIDE);
                return TRUE;
            }
        }
        return CPropertySheet::OnCommand(wParam, lParam);
    }

private:
    COptionsCalc* m_page;
};

std::string ExpiryTextAhead(int days) {
    char text[16] = {};
    CUtility::SecondsToDateText(testhost::ExpiryAhead(days), text);
    return text;
}

class OptionsCalcTest : public WatchMenuFixture {
protected:
    void SetUp() override {
        WatchMenuFixture::SetUp();
        if (HasFatalFailure()) return;
        spec = testhost::MarketSpecAhead(30);
        spec.optionMarket = true;
        // The call at 120 of the first expiry becomes a call at 2.01, one whose strike text is
        // a hundredth short when it is truncated; the second expiry's call at 90 expires today and
        // its call at 110 is suspended in the normal market.
        marketEdit = [this](testhost::HostMarket& h) {
            if (testhost::ContractLine* c = h.FindContract(kPageCall120)) c->strike = 201;
            if (testhost::ContractLine* c = h.FindContract(kPageSecondCall90)) c->expiry = testhost::ExpiryAhead(0);
            h.statusChanges.push_back({kPageSecondCall110, {3, 2, 2, 2}, spec.changeTime + 1});
        };
        // The asset board keeps the underlyings' prices as the host broadcasts them.
        CAssetWindow::Register();
        ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1));
        // The host's trades reach the terminal's market records through the broadcast channel.
        broadcast.Open(host);
        page = std::make_unique<CWatchedOptionsCalc>();
        sheet = std::make_unique<CCalculatorSheet>(page.get());
        ASSERT_TRUE(sheet->Create(nullptr));
        QApplication::setActiveWindow(sheet->GetSafeWidget());
        platform::PumpMessages();
        ASSERT_NE(page->GetSafeHwnd(), nullptr);
    }
    void TearDown() override {
        platform::SetFileDialogHook(nullptr);
        if (sheet && sheet->GetSafeHwnd() != nullptr) sheet->DestroyWindow();
        platform::PumpMessages();
        sheet.reset();
        page.reset();
        broadcast.Close();
        WatchMenuFixture::TearDown();
        CAssetWindow::Unregister();
    }
    // A trade of the token between other members, kept by the terminal as its last price.
    void Trade(int32_t token, int32_t price) {
        host.RecordTrade(token, price, 50);
        ASSERT_TRUE(PumpUntil([&] {
            int32_t kept = 0;
            return gApp.m_pDB->GetMarketInfoValue(token, &kept) == 0 && kept == price;
        })) << token;
    }
    // The field's text selected and rubbed out with Backspace (the completing symbol edit takes
    // Delete as a completion key), then the text typed.
    void TypeInto(int id, const std::string& text) {
        auto* edit = qobject_cast<QLineEdit*>(dialogtest::Widget(page.get(), id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        platform::PumpMessages();
        if (!text.empty()) {
            ASSERT_TRUE(dealerkeys::Type(sheet->GetSafeWidget(), QString::fromStdString(text)));
        }
        platform::PumpMessages();
    }
    // The entry of a drop-down list chosen with the arrow keys.
    void Choose(int id, const char* text) {
        auto* combo = qobject_cast<QComboBox*>(dialogtest::Widget(page.get(), id));
        ASSERT_NE(combo, nullptr);
        const int at = combo->findText(text);
        ASSERT_GE(at, 0) << text;
        combo->setFocus();
        while (combo->currentIndex() != at)
            ASSERT_TRUE(dealerkeys::Press(sheet->GetSafeWidget(), combo->currentIndex() < at ? Qt::Key_Down : Qt::Key_Up));
    }
    void Click(int id) { dialogtest::Click(page.get(), id); }
    // Enter: the sheet's default button, "&Calculate".
    void PressEnter() {
        ASSERT_TRUE(dealerkeys::Press(sheet->GetSafeWidget(), Qt::Key_Return));
        platform::PumpMessages();
    }
    // The contract typed into the fields, the numbers given (an empty text leaves a field empty).
    struct Inputs {
        const char* type;
        const char* strike;
        std::string expiry;
        const char* spot = "";
        const char* future = "";
        const char* premium = "";
        const char* volatility = "";
        const char* rate = "12";
    };
    void TypeContract(const Inputs& in) {
        ASSERT_NO_FATAL_FAILURE(Choose(IDC_OC_INSTRUMENT, "OPTSTK"));
        TypeInto(IDC_OC_SYMBOL, "ABRIX");
        TypeInto(IDC_OC_EXPIRY, in.expiry);
        TypeInto(IDC_OC_STRIKE, in.strike);
        ASSERT_NO_FATAL_FAILURE(Choose(IDC_OC_OPTION_TYPE, in.type));
        TypeInto(IDC_OC_SPOT, in.spot);
        TypeInto(IDC_OC_FUTURE, in.future);
        TypeInto(IDC_OC_PREMIUM, in.premium);
        TypeInto(IDC_OC_VOLATILITY, in.volatility);
        TypeInto(IDC_OC_RATE, in.rate);
    }
    std::string Status() const { return dialogtest::Text(page.get(), IDC_OC_STATUS); }
    CListCtrl* Values() const { return dynamic_cast<CListCtrl*>(page->GetDlgItem(IDC_OC_VALUES)); }
    CListCtrl* Contracts() const { return dynamic_cast<CListCtrl*>(page->GetDlgItem(IDC_OC_CONTRACTS)); }
    QTreeView* ValuesView() const { return qobject_cast<QTreeView*>(dialogtest::Widget(page.get(), IDC_OC_VALUES)); }
    // The values list as drawn: the texts of a row's ten columns.
    std::vector<std::string> Drawn(int row) {
        std::vector<std::string> texts;
        QTreeView* v = ValuesView();
        for (int c = 0; c < COptionsCalc::kValueColumns; ++c)
            texts.push_back(v->model()->index(row, c).data().toString().toStdString());
        return texts;
    }
    // The list painted as the screen shows it.
    void Paint() {
        sheet->GetSafeWidget()->grab();
        platform::PumpMessages();
    }

    std::unique_ptr<CWatchedOptionsCalc> page;
    std::unique_ptr<CCalculatorSheet> sheet;
    CLoopbackBroadcast broadcast;
};

}  // namespace

// Worked by hand with the exact normal distribution: spot 100 (futures 101.50), 30 days, 20 %,
// rate 12 % less the asset's foreign 7 %: the model price in the list's width, the greeks to four
// decimals.
TEST_F(OptionsCalcTest, ASingleContractIsPricedAsWorkedByHand) {
    ASSERT_NO_FATAL_FAILURE(Trade(kPageStockFutures, 10150));
    struct Case {
        int model;
        const char* type;
        const char* strike;
        std::vector<std::string> columns;
    };
    const Case cases[] = {
        {IDC_OC_BLACK_SCHOLES, "CE", "90",
         {" 100.00", "12.00", "20.00", "  10.43", "0.9737", "0.0106", "-6.4753", "1.7493", "7.1458", "0.00"}},
        {IDC_OC_BLACK_SCHOLES, "PE", "90",
         {" 100.00", "12.00", "20.00", "   0.06", "-0.0263", "0.0106", "-1.9938", "1.7493", "-0.2211", "0.00"}},
        {IDC_OC_BLACK_SCHOLES, "CE", "100",
         {" 100.00", "12.00", "20.00", "   2.49", "0.5400", "0.0692", "-16.4207", "11.3799", "4.2331", "0.00"}},
        {IDC_OC_BLACK_SCHOLES, "PE", "100",
         {" 100.00", "12.00", "20.00", "   2.08", "-0.4600", "0.0692", "-11.4412", "11.3799", "-3.9523", "0.00"}},
        {IDC_OC_BLACK_SCHOLES, "CE", "110",
         {" 100.00", "12.00", "20.00", "   0.14", "0.0592", "0.0205", "-4.3978", "3.3774", "0.4745", "0.00"}},
        {IDC_OC_BLACK_SCHOLES, "PE", "110",
         {" 100.00", "12.00", "20.00", "   9.69", "-0.9408", "0.0205", "1.0796", "3.3774", "-8.5295", "0.00"}},
        {IDC_OC_BLACK76, "CE", "100",
         {"0.00", "12.00", "20.00", "   3.12", "0.6135", "0.0658", "-13.5491", "11.1362", "4.8603", " 101.50"}},
        {IDC_OC_BLACK76, "PE", "100",
         {"0.00", "12.00", "20.00", "   1.62", "-0.3865", "0.0658", "-13.5491", "11.1362", "-3.3588", " 101.50"}},
    };
    const std::string first = ExpiryTextAhead(30);
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TypeContract(Inputs{c.type, c.strike, first, "100", "", "", "20"}));
        Click(c.model);  // a model's click calculates at once
        ASSERT_EQ(page->Rows().size(), 1u) << Status();
        EXPECT_EQ(Drawn(0), c.columns) << c.type << c.strike << (c.model == IDC_OC_BLACK76 ? " Black76" : "");
        EXPECT_EQ(Status(), "Selected Contract:  OPTSTK  ABRIX  " + first + "  " + c.strike + ".00  " + c.type +
                                "  (1 of 1 Contracts )");
    }
    // 60 days: the call at 100 (3.65, 0.5564, 0.0487, -12.3409, 16.0128, 8.5472).
    ASSERT_NO_FATAL_FAILURE(TypeContract(Inputs{"CE", "100", ExpiryTextAhead(60), "100", "", "", "20"}));
    Click(IDC_OC_BLACK_SCHOLES);
    PressEnter();
    ASSERT_EQ(page->Rows().size(), 1u) << Status();
    EXPECT_EQ(Drawn(0), (std::vector<std::string>{" 100.00", "12.00", "20.00", "   3.65", "0.5564", "0.0487",
                                                  "-12.3409", "16.0128", "8.5472", "0.00"}));
    EXPECT_EQ(page->Rows()[0].texts[COptionsCalc::kYears], "0.164384");
    EXPECT_EQ(dialogtest::Text(page.get(), IDC_OC_FUTURE), "");
}

// A premium typed instead of a volatility: the implied volatility (worked by hand) and the greeks
// at it; Black 76 takes the futures' last price when Future Price is empty. The search stops
// within 0.00001 of the premium, which can move theta in its fourth decimal.
TEST_F(OptionsCalcTest, ATypedPremiumGivesTheImpliedVolatility) {
    ASSERT_NO_FATAL_FAILURE(Trade(kPageStockFutures, 10150));
    struct Case {
        int model;
        const char* type;
        const char* premium;
        std::vector<std::string> columns;  // theta apart
        double theta;
    };
    const Case cases[] = {
        {IDC_OC_BLACK_SCHOLES, "CE", "2.50",
         {" 100.00", "12.00", "20.06", "   2.50", "0.5399", "0.0690", "11.3800", "4.2322", "0.00"}, -16.4606},
        {IDC_OC_BLACK76, "PE", "1.80",
         {"0.00", "12.00", "21.58", "   1.80", "-0.3930", "0.0612", "11.1884", "-3.4268", " 101.50"}, -14.6849},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TypeContract(Inputs{c.type, "100", ExpiryTextAhead(30), "100", "", c.premium}));
        Click(c.model);
        ASSERT_EQ(page->Rows().size(), 1u) << Status();
        std::vector<std::string> drawn = Drawn(0);
        const double theta = std::strtod(drawn[6].c_str(), nullptr);
        drawn.erase(drawn.begin() + 6);
        EXPECT_EQ(drawn, c.columns) << c.type;
        EXPECT_NEAR(theta, c.theta, 2e-4) << c.type;
    }
    EXPECT_FALSE(page->GetDlgItem(IDC_OC_SPOT)->IsWindowEnabled());
    EXPECT_TRUE(page->GetDlgItem(IDC_OC_FUTURE)->IsWindowEnabled());
}

// Neither button checked runs Black 76 with both price columns "0.00"; a model's click computes
// again and the columns follow the buttons when drawn.
TEST_F(OptionsCalcTest, NeitherModelRunsBlack76AndAClickRecalculates) {
    EXPECT_FALSE(page->IsDlgButtonChecked(IDC_OC_BLACK_SCHOLES));
    EXPECT_FALSE(page->IsDlgButtonChecked(IDC_OC_BLACK76));
    ASSERT_NO_FATAL_FAILURE(TypeContract(Inputs{"CE", "100", ExpiryTextAhead(30), "100", "101.50", "", "20"}));
    PressEnter();
    ASSERT_EQ(page->Rows().size(), 1u) << Status();
    std::vector<std::string> drawn = Drawn(0);
    EXPECT_EQ(drawn[0], "0.00");
    EXPECT_EQ(drawn[9], "0.00");
    EXPECT_EQ(drawn[3], "   3.12");  // Black 76 on 101.50
    Click(IDC_OC_BLACK_SCHOLES);
    drawn = Drawn(0);
    EXPECT_EQ(drawn[0], " 100.00");
    EXPECT_EQ(drawn[3], "   2.49");
    EXPECT_EQ(drawn[9], "0.00");
}

// Both premium and volatility typed: the message alone, the rows of the last calculation kept.
// The other refusals empty the rows.
TEST_F(OptionsCalcTest, RefusalsSayWhyAndOnlyBothGivenKeepsTheRows) {
    ASSERT_NO_FATAL_FAILURE(TypeContract(Inputs{"CE", "100", ExpiryTextAhead(30), "100", "", "", "20"}));
    Click(IDC_OC_BLACK_SCHOLES);
    ASSERT_EQ(page->Rows().size(), 1u);
    TypeInto(IDC_OC_PREMIUM, "2.50");
    PressEnter();
    EXPECT_EQ(Status(), "Both Premium and Volatility should not be entered");
    EXPECT_EQ(page->Rows().size(), 1u);
    TypeInto(IDC_OC_PREMIUM, "");
    struct Case {
        int field;
        const char* text;
        const char* status;
        int focus;
    };
    const Case cases[] = {
        {IDC_OC_SYMBOL, "", "Symbol input is required", IDC_OC_SYMBOL},
        {IDC_OC_STRIKE, "105", "Not a valid contract", 0},
        {IDC_OC_SYMBOL, "NOSUCH", "Not a valid contract", 0},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(TypeContract(Inputs{"CE", "100", ExpiryTextAhead(30), "100", "", "", "20"}));
        TypeInto(c.field, c.text);
        ASSERT_EQ(dialogtest::Text(page.get(), c.field), c.text);
        PressEnter();
        EXPECT_EQ(Status(), c.status) << c.text;
        EXPECT_TRUE(page->Rows().empty()) << c.text;
        EXPECT_EQ(Values()->GetItemCount(), 0) << c.text;
        if (c.focus != 0) {
            EXPECT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == dialogtest::Widget(page.get(), c.focus); }));
        }
    }
    // A contract suspended in the normal market.
    ASSERT_NO_FATAL_FAILURE(TypeContract(Inputs{"CE", "110", ExpiryTextAhead(60), "100", "", "", "20"}));
    PressEnter();
    EXPECT_EQ(Status(), "Contract is suspended in the normal market.");
    EXPECT_TRUE(page->Rows().empty());
    // A family that matches nothing.
    ASSERT_NO_FATAL_FAILURE(TypeContract(Inputs{"ALL", "", "", "100", "", "", "20"}));
    TypeInto(IDC_OC_SYMBOL, "NOSUCH");
    PressEnter();
    EXPECT_EQ(Status(), "No contracts found for the given symbol");
    EXPECT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == dialogtest::Widget(page.get(), IDC_OC_SYMBOL); }));
}

// "ALL" with neither expiry nor strike: every option of the symbol, in the master's order. The
// contract column names the rows shown; the owner-data list is asked only for the rows it draws;
// a click and the keys show the selected contract.
TEST_F(OptionsCalcTest, AFamilyListsEveryContractAndTheListDrawsOnlyTheRowsShown) {
    ASSERT_NO_FATAL_FAILURE(TypeContract(Inputs{"ALL", "", "", "100", "", "", "20"}));
    Click(IDC_OC_BLACK_SCHOLES);
    const size_t n = page->Rows().size();
    ASSERT_EQ(n, 20u) << Status();
    EXPECT_EQ(Status(), "Selected Contract:  OPTSTK  ABRIX  " + page->Rows()[0].texts[COptionsCalc::kExpiry] + "  " +
                            page->Rows()[0].texts[COptionsCalc::kStrike] + "  " +
                            page->Rows()[0].texts[COptionsCalc::kOptionType] + "  (1 of 20 Contracts )");
    std::set<std::string> types;
    for (const auto& row : page->Rows()) types.insert(row.texts[COptionsCalc::kOptionType]);
    EXPECT_EQ(types, (std::set<std::string>{"CA", "CE", "PA", "PE"}));
    page->asked.clear();
    Paint();
    CListCtrl* values = Values();
    const int shown = values->GetCountPerPage();
    ASSERT_GT(shown, 0);
    ASSERT_LT(shown, 20);
    ASSERT_FALSE(page->asked.empty());
    EXPECT_LE(*page->asked.rbegin(), shown) << "asked for row " << *page->asked.rbegin();
    // The contract column: seven rows from the top one.
    CListCtrl* contracts = Contracts();
    ASSERT_EQ(contracts->GetItemCount(), COptionsCalc::kContractRows);
    for (int i = 0; i < COptionsCalc::kContractRows; ++i) {
        const auto& t = page->Rows()[static_cast<size_t>(i)].texts;
        char expected[96];
        std::snprintf(expected, sizeof expected, "  %s  %10s  %-3s", t[COptionsCalc::kExpiry].c_str(),
                      t[COptionsCalc::kStrike].c_str(), t[COptionsCalc::kOptionType].c_str());
        EXPECT_EQ(contracts->GetItemText(i, 0), expected) << i;
    }
    // Scrolled to the end: the column follows the top row.
    QTreeView* v = ValuesView();
    v->scrollToBottom();
    Paint();
    const int top = values->GetTopIndex();
    ASSERT_GT(top, 0);
    EXPECT_EQ(contracts->GetItemText(0, 0).find(page->Rows()[static_cast<size_t>(top)].texts[COptionsCalc::kStrike]) !=
                  std::string::npos,
              true);
    // A click on the row before the last, then Page Down: the last row.
    const QRect r = v->visualRect(v->model()->index(static_cast<int>(n) - 2, 1));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    platform::PumpMessages();
    EXPECT_NE(Status().find("(19 of 20 Contracts )"), std::string::npos) << Status();
    ASSERT_TRUE(dealerkeys::Press(sheet->GetSafeWidget(), Qt::Key_PageDown));
    platform::PumpMessages();
    EXPECT_NE(Status().find("(20 of 20 Contracts )"), std::string::npos) << Status();
    ASSERT_TRUE(dealerkeys::Press(sheet->GetSafeWidget(), Qt::Key_Up));
    platform::PumpMessages();
    EXPECT_NE(Status().find("(19 of 20 Contracts )"), std::string::npos) << Status();
}

// A contract expiring today: its volatility found over one day, the premium shown as the price
// and no greeks. A contract that never traded has no premium: no volatility either.
TEST_F(OptionsCalcTest, ExpiryTodayAndAContractNeverTraded) {
    ASSERT_NO_FATAL_FAILURE(Trade(kPageSecondCall90, 1200));
    ASSERT_NO_FATAL_FAILURE(TypeContract(Inputs{"CE", "90", ExpiryTextAhead(0), "100"}));
    Click(IDC_OC_BLACK_SCHOLES);
    ASSERT_EQ(page->Rows().size(), 1u) << Status();
    std::vector<std::string> drawn = Drawn(0);
    EXPECT_NE(drawn[2], "***");
    EXPECT_EQ(drawn[3], "  12.00");
    for (int c = 4; c <= 8; ++c) EXPECT_EQ(drawn[static_cast<size_t>(c)], "***") << c;
    EXPECT_EQ(page->Rows()[0].texts[COptionsCalc::kYears], "0.000000");
    ASSERT_NO_FATAL_FAILURE(TypeContract(Inputs{"PE", "110", ExpiryTextAhead(30), "100"}));
    PressEnter();
    ASSERT_EQ(page->Rows().size(), 1u) << Status();
    drawn = Drawn(0);
    EXPECT_EQ(drawn[2], "***");
    EXPECT_EQ(drawn[3], "   0.00");
    for (int c = 4; c <= 8; ++c) EXPECT_EQ(drawn[static_cast<size_t>(c)], "***") << c;
}

// A strike typed as 2.01 is the contract's 201 hundredths, found as one contract and in a family.
TEST_F(OptionsCalcTest, AStrikeOfTwoPointZeroOneIsFound) {
    ASSERT_NO_FATAL_FAILURE(TypeContract(Inputs{"CE", "2.01", ExpiryTextAhead(30), "100", "", "", "20"}));
    Click(IDC_OC_BLACK_SCHOLES);
    ASSERT_EQ(page->Rows().size(), 1u) << Status();
    EXPECT_EQ(page->Rows()[0].texts[COptionsCalc::kStrike], "2.01");
    ASSERT_NO_FATAL_FAILURE(Choose(IDC_OC_OPTION_TYPE, "ALL"));
    PressEnter();
    ASSERT_EQ(page->Rows().size(), 1u) << Status();
    EXPECT_EQ(page->Rows()[0].texts[COptionsCalc::kOptionType], "CE");
}

// "&Save As": the report of the rows, byte for byte, under the name the model gives; a folder that
// is not there is reported in the status line.
TEST_F(OptionsCalcTest, SaveAsWritesTheReport) {
    ASSERT_NO_FATAL_FAILURE(TypeContract(Inputs{"CE", "100", ExpiryTextAhead(30), "100", "", "", "20"}));
    Click(IDC_OC_BLACK_SCHOLES);
    ASSERT_EQ(page->Rows().size(), 1u) << Status();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("optionscalc-save-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string target = (folder / "report.txt").string();
    platform::FileDialogRequest asked;
    platform::SetFileDialogHook([&](const platform::FileDialogRequest& r) {
        asked = r;
        return platform::FileDialogAnswer{true, target, 1};
    });
    dialogtest::Click(sheet.get(), static_cast<int>(ID_APPLY_NOW));
    EXPECT_EQ(asked.fileName, "Calculations_opt_Blackscholes.txt");
    EXPECT_EQ(asked.defExt, "txt");
    EXPECT_EQ(asked.filter, "Text Files(*.TXT)|*.txt|Word Files(*.DOC)|*.doc|All files(*.*)|*.*||");
    EXPECT_FALSE(asked.initialDir.empty());
    std::ifstream in(target, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    int32_t todaySeconds = 0;
    CUtility::GetTodaySeconds(&todaySeconds);
    char today[16] = {};
    CUtility::SecondsToDateText(todaySeconds, today);
    const std::string dashes(59, '-');
    const std::string expected =
        "\t\t\tOPTIONS DATA\n" + dashes + "\n\t Data As Of\t Date: " + today +
        "\tTime: " + dialogtest::Text(page.get(), IDC_OC_TIME) + "\n" + dashes +
        "\n"
        "\tInstrument Name\t: OPTSTK\n"
        "\tSymbol\t\t: ABRIX\n"
        "\tExpiry Date\t: " +
        ExpiryTextAhead(30) +
        "\n"
        "\tStrike Price\t: 100.00\n"
        "\tOption Type\t: CE\n"
        "\tSpot Price\t:  100.00\n"
        "\tInterest Rate\t: 12.00\n"
        "\tFuture Price\t:    0.00\n"
        "\tImp Volatility\t: 20.00\n"
        "\tOption Price\t:    2.49\n"
        "\tDelta\t\t: 0.5400\n"
        "\tGamma\t\t: 0.0692\n"
        "\tTheta\t\t: -16.4207\n"
        "\tVega\t\t: 11.3799\n"
        "\tRho\t\t: 4.2331\n" +
        dashes +
        "\n"
        "\n\t\t\t-------------------------------------------"
        "\n\t\t\t\tEnd of Report"
        "\n\t\t\t-------------------------------------------";
    EXPECT_EQ(bytes.str(), expected);
    // Saved once: the dialog opens where the dealer last was.
    target = (folder / "missing" / "report.txt").string();
    dialogtest::Click(sheet.get(), static_cast<int>(ID_APPLY_NOW));
    EXPECT_TRUE(asked.initialDir.empty());
    EXPECT_EQ(Status(), "Error opening file");
    EXPECT_EQ(page->Rows().size(), 1u);
    std::filesystem::remove_all(folder);
}

// The sheet hands over a contract: the fields filled from it, Future Price from its futures' last
// price, the rate the last one used; a reset empties the page.
TEST_F(OptionsCalcTest, AHandedContractFillsTheFieldsAndAResetEmptiesThem) {
    ASSERT_NO_FATAL_FAILURE(Trade(kPageStockFutures, 10150));
    ASSERT_NO_FATAL_FAILURE(TypeContract(Inputs{"CE", "100", ExpiryTextAhead(30), "100", "", "", "20", "9.5"}));
    PressEnter();
    ASSERT_EQ(page->Rows().size(), 1u) << Status();
    EXPECT_DOUBLE_EQ(page->RememberedInterestRate(), 9.5);
    CONTRACT_SELECTION c{};
    std::snprintf(c.cMarketLetter, sizeof c.cMarketLetter, "N");
    std::snprintf(c.cInstrumentName, sizeof c.cInstrumentName, "OPTSTK");
    std::snprintf(c.cSymbol, sizeof c.cSymbol, "ABRIX");
    std::snprintf(c.cSeries, sizeof c.cSeries, "XX");
    std::snprintf(c.cExpiryDate, sizeof c.cExpiryDate, "%s", ExpiryTextAhead(30).c_str());
    std::snprintf(c.cStrikePrice, sizeof c.cStrikePrice, "110.00");
    std::snprintf(c.cOptionType, sizeof c.cOptionType, "PE");
    EXPECT_EQ(page->SetContract(c), 1);
    EXPECT_TRUE(page->Rows().empty());
    EXPECT_EQ(Values()->GetItemCount(), 0);
    EXPECT_EQ(dialogtest::Text(page.get(), IDC_OC_SYMBOL), "ABRIX");
    EXPECT_EQ(dialogtest::Text(page.get(), IDC_OC_STRIKE), "110.00");
    EXPECT_EQ(dialogtest::Text(page.get(), IDC_OC_OPTION_TYPE), "PE");
    EXPECT_EQ(dialogtest::Text(page.get(), IDC_OC_INSTRUMENT), "OPTSTK");
    EXPECT_EQ(dialogtest::Text(page.get(), IDC_OC_FUTURE), " 101.50");
    EXPECT_EQ(dialogtest::Text(page.get(), IDC_OC_RATE), "9.50");
    EXPECT_EQ(dialogtest::Text(page.get(), IDC_OC_VOLATILITY), "");
    EXPECT_EQ(page->ResetPage(), 1);
    for (int id : {IDC_OC_SYMBOL, IDC_OC_EXPIRY, IDC_OC_STRIKE, IDC_OC_SPOT, IDC_OC_FUTURE, IDC_OC_STATUS})
        EXPECT_EQ(dialogtest::Text(page.get(), id), "") << id;
    EXPECT_EQ(dialogtest::Text(page.get(), IDC_OC_RATE), "9.50");
    EXPECT_EQ(dialogtest::Text(page.get(), IDC_OC_OPTION_TYPE), "ALL");
}

// An empty Interest Rate takes the exchange's domestic rate even when the dealer chose a custom
// one in "Volatility and Interest Rates" (the option chain takes the custom one); the rate used
// is remembered for the next calculation.
TEST_F(OptionsCalcTest, AnEmptyRateIsTheExchangesNotTheCustomDomesticRate) {
    app->InstallMessageFilter();
    CVolForIntRate::Install();
    platform::SetMessageBoxHook([](const platform::MessageBoxRecord& r) {
        return r.text == "Do You Want To Save the Settings" ? IDYES : IDOK;
    });
    QApplication::setActiveWindow(main->MainWindow());
    ASSERT_TRUE(dealerkeys::Press(main->MainWindow(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier));
    platform::PumpMessages();
    CVolForIntRate* rates = CVolForIntRate::Open();
    ASSERT_NE(rates, nullptr);
    dialogtest::Click(rates, IDC_VIR_DOMESTIC_CUSTOM);
    dialogtest::Retype(rates, IDC_VIR_DOMESTIC_RATE, "6.5");
    dialogtest::Click(rates, IDC_VIR_EXIT);
    platform::PumpMessages();
    platform::ClearMessageBoxHook();
    ASSERT_EQ(CVolForIntRate::Open(), nullptr);
    VEVARORADEre::SetCommandTarget(ID_VOLATILITY_AND_RATES, {});
    ldb_assetvolforintrate_info domestic{};
    ASSERT_EQ(gApp.m_pDB->GetAssetVolIntRateFromDB('3', 0, &domestic), 0);
    ASSERT_EQ(domestic.cMarker, 'U');
    ASSERT_EQ(CustomDomesticRate(domestic), 650);

    QApplication::setActiveWindow(sheet->GetSafeWidget());
    ASSERT_NO_FATAL_FAILURE(TypeContract(Inputs{"CE", "100", ExpiryTextAhead(30), "100", "", "", "20", ""}));
    Click(IDC_OC_BLACK_SCHOLES);
    ASSERT_EQ(page->Rows().size(), 1u) << Status();
    EXPECT_EQ(page->Rows()[0].texts[COptionsCalc::kRate], "10.00");
    EXPECT_DOUBLE_EQ(page->RememberedInterestRate(), 10.0);
}

// An empty Spot Price is the underlying asset's price as the host broadcasts it (kept by the
// asset board); a handed contract shows it in the field.
TEST_F(OptionsCalcTest, AnEmptySpotIsTheAssetsBroadcastPrice) {
    testhost::IndexValue stock;
    stock.token = 21;  // ABRIX
    stock.buy = 9990;
    stock.sell = 10010;
    stock.value = 10000;
    stock.close = 9900;
    const int routed = broadcast.Routed();
    ASSERT_TRUE(host.BroadcastIndex(stock));
    ASSERT_TRUE(PumpUntil([&] {
        ldb_asset_info a{};
        return broadcast.Routed() > routed && gApp.m_pDB->GetAssetRecord(21, &a) == 0 && a.lDealPrice == 10000;
    }));
    ASSERT_NO_FATAL_FAILURE(TypeContract(Inputs{"CE", "100", ExpiryTextAhead(30), "", "", "", "20"}));
    Click(IDC_OC_BLACK_SCHOLES);
    ASSERT_EQ(page->Rows().size(), 1u) << Status();
    EXPECT_EQ(Drawn(0)[0], " 100.00");
    EXPECT_EQ(Drawn(0)[3], "   2.49");  // as worked by hand on a spot of 100
    CONTRACT_SELECTION c{};
    std::snprintf(c.cInstrumentName, sizeof c.cInstrumentName, "OPTSTK");
    std::snprintf(c.cSymbol, sizeof c.cSymbol, "ABRIX");
    std::snprintf(c.cExpiryDate, sizeof c.cExpiryDate, "%s", ExpiryTextAhead(30).c_str());
    std::snprintf(c.cStrikePrice, sizeof c.cStrikePrice, "100.00");
    std::snprintf(c.cOptionType, sizeof c.cOptionType, "CE");
    page->SetContract(c);
    EXPECT_EQ(dialogtest::Text(page.get(), IDC_OC_SPOT), "100.00");
    // The call at 2.01: its strike text is its 201 hundredths.
    std::snprintf(c.cStrikePrice, sizeof c.cStrikePrice, "2.01");
    page->SetContract(c);
    EXPECT_EQ(dialogtest::Text(page.get(), IDC_OC_SPOT), "100.00");
}

// The number fields keep what may be typed: seven integer digits and two decimals for the prices,
// three and two for the volatility and the rate.
TEST_F(OptionsCalcTest, TheNumberFieldsKeepTheirDigits) {
    const struct {
        int id;
        const char* typed;
        const char* kept;
    } cases[] = {
        {IDC_OC_SPOT, "12345678", "1234567"}, {IDC_OC_PREMIUM, "1.234", "1.23"},     {IDC_OC_FUTURE, "99.999", "99.99"},
        {IDC_OC_VOLATILITY, "1234", "123"},   {IDC_OC_RATE, "12.345", "12.34"},      {IDC_OC_RATE, "9a", "9"},
    };
    for (const auto& c : cases) {
        TypeInto(c.id, c.typed);
        EXPECT_EQ(dialogtest::Text(page.get(), c.id), c.kept) << c.typed;
    }
}
