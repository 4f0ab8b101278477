// The ticker selection as the dealer meets it: logged on against the test host, Alt+F8 through
// the frame's keys, the contract fields chosen and typed with keys, the buttons clicked; what a
// save stores is seen by the ticker itself, in the items the next trades at the host give.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeView>

#include <algorithm>
#include <set>

#include "indices/tickerselector.h"
#include "inquiry/seclistsheet.h"
#include "inquiry/securitylist.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "platform/controls.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/dialog_fields.h"
#include "tests/common/modal_dialog.h"
#include "tests/indices/ticker_fixture.h"

using namespace resources;

namespace {

// The invented options searched for by strike: symbol "VANTA", strikes 105.50, 2.01 and 300.00.
constexpr int32_t kVantaStrikes[] = {10550, 201, 30000};
// A contract numbered 1000: never listed.
constexpr int32_t kToken1000 = 1000;

class TickerSelectionTest : public tickertest::TickerTest {
protected:
    void SetUp() override {
        marketEdit = [this](testhost::HostMarket& m) {
            int32_t next = 0;
            for (testhost::ContractLine& c : m.contracts) {
                next = std::max(next, c.token + 1);
                // At the exchange's time of day, so that a typed expiry finds it.
                if (c.token == future.token) future.expiry = c.expiry = testhost::ExpiryAhead(40);
            }
            for (int32_t strike : kVantaStrikes) {
                testhost::ContractLine c = option;
                c.token = next++;
                c.symbol = "VANTA";
                c.strike = strike;
                c.name = "VANTA OPT " + std::to_string(c.token);
                m.contracts.push_back(c);
                vanta.push_back(c.token);
            }
            testhost::ContractLine low = future;
            low.token = kToken1000;
            low.symbol = "LOWTOKEN";
            m.contracts.push_back(low);
            for (const testhost::ContractLine& c : m.contracts)
                if (c.token >= 1001 || c.token <= 0) listed.insert(c.token);
        };
        TickerTest::SetUp();
        if (HasFatalFailure()) return;
        CTickerSelector::Install();
        CSecListSheet::Install();
    }
    void TearDown() override {
        if (CSecListSheet* open = CSecListSheet::Kept()) open->DestroyWindow();
        platform::PumpMessages();
        VEVARORADEre::SetCommandTarget(ID_SECURITY_LIST, {});
        VEVARORADEre::SetCommandTarget(ID_TICKER_SELECTION, {});
        TickerTest::TearDown();
    }

    // Alt+F8 pressed in the frame; look runs inside the dialog's loop.
    bool WithDialog(const std::function<void(CTickerSelector&)>& look) {
        QApplication::setActiveWindow(main->MainWindow());
        return modaltest::WithModalDialog<CTickerSelector>(
            [&] { EXPECT_TRUE(dealerkeys::Press(main->MainWindow(), Qt::Key_F8, Qt::AltModifier)); }, look);
    }
    static QWidget* W(CWidgetWnd& d, int id) { return d.GetDlgItem(id)->GetSafeWidget(); }
    static void Click(CWidgetWnd& d, int id) {
        auto* b = qobject_cast<QAbstractButton*>(W(d, id));
        ASSERT_NE(b, nullptr) << id;
        ASSERT_TRUE(b->isEnabled()) << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        platform::PumpMessages();
    }
    static std::string Text(CWidgetWnd& d, int id) {
        std::string text;
        d.GetDlgItemText(id, text);
        return text;
    }
    static bool Enabled(CWidgetWnd& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    static void Choose(CWidgetWnd& d, int id, const std::string& entry) { dialogfields::Choose(d, id, entry); }
    static void TypeInto(CWidgetWnd& d, int id, const std::string& text) { dialogfields::TypeInto(d, id, text); }
    static int Rows(CTickerSelector& d) { return d.List()->GetItemCount(); }
    static std::vector<int32_t> Tokens(CTickerSelector& d) {
        std::vector<int32_t> t;
        for (int r = 0; r < Rows(d); ++r)
            t.push_back(reinterpret_cast<const TICKER_SEL_ROW*>(d.List()->GetItemData(r))->lToken);
        return t;
    }
    static bool Selected(CTickerSelector& d, int row) {
        return (d.List()->GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    }
    // The future listed by its instrument, symbol and expiry.
    void SearchFuture(CTickerSelector& d) {
        ASSERT_NO_FATAL_FAILURE(Choose(d, 1047, future.instrument));
        ASSERT_NO_FATAL_FAILURE(TypeInto(d, 1040, future.symbol));
        ASSERT_NO_FATAL_FAILURE(TypeInto(d, 1042, tickertest::ExpiryText(future.expiry)));
        Click(d, IDC_TS_SEARCH);
    }
    int16_t Flags(int32_t token) const { return gApp.m_pDB->GetTickerSelection(token); }

    // The dealer's portfolio of the future: Shift+F7 opens the security list, the future is
    // searched by its instrument and symbol, its row moved into the portfolio typed as `name` and
    // saved, and the sheet closed.
    void SaveFuturePortfolio(const std::string& name) {
        QApplication::setActiveWindow(main->MainWindow());
        ASSERT_TRUE(dealerkeys::Press(main->MainWindow(), Qt::Key_F7, Qt::ShiftModifier));
        platform::PumpMessages();
        CSecListSheet* sheet = CSecListSheet::Kept();
        ASSERT_NE(sheet, nullptr);
        CSecurityList& page = *sheet->SecurityList();
        ASSERT_NO_FATAL_FAILURE(Choose(page, 1047, future.instrument));
        ASSERT_NO_FATAL_FAILURE(TypeInto(page, 1040, future.symbol));
        Click(page, IDC_SL_SEARCH);
        CListCtrl* found = page.List(IDC_SL_LIST);
        int row = -1;
        for (int r = 0; r < found->GetItemCount(); ++r)
            if (reinterpret_cast<const TOKEN_ITEM_DATA*>(found->GetItemData(r))->lToken == future.token) row = r;
        ASSERT_GE(row, 0);

        auto* combo = qobject_cast<QComboBox*>(W(page, IDC_SL_PORTFOLIO_NAME));
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        platform::PumpMessages();
        ASSERT_TRUE(dealerkeys::Type(page.GetSafeWidget(), QString::fromStdString(name)));
        auto* view = qobject_cast<QTreeView*>(W(page, IDC_SL_LIST));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
        platform::PumpMessages();
        Click(page, IDC_SL_MOVE);
        Click(page, IDC_SL_SAVE);
        EXPECT_EQ(Text(page, IDC_SL_STATUS), "Portfolio has been Saved");
        Click(*sheet, IDCANCEL);
        ASSERT_EQ(CSecListSheet::Kept(), nullptr);
    }

    // Portfolio entries of other market types than the normal one. No dealer's path makes such
    // an entry of a contract numbered above 1000 (the security list and the watch give those
    // contracts their normal-market rows only), so the records are stored as the security
    // list's Save stores an entry's market type: origin 'U', the type as the entry's value.
    void StorePortfolioEntries(const std::string& name, const std::vector<std::pair<int32_t, int16_t>>& entries) {
        std::vector<ldb_portf_info> records;
        for (const auto& [token, type] : entries) {
            ldb_portf_info rec{};
            std::snprintf(rec.cPortfolioName, sizeof rec.cPortfolioName, "%s", name.c_str());
            rec.cKind = 'U';
            rec.lToken = token;
            rec.iValue = type;
            records.push_back(rec);
        }
        ASSERT_EQ(gApp.m_pDB->WritePortfolioRecords(records, 1), 0);
    }

    // Alt+F8, the portfolio chosen: the future alone is listed, under its market letter, with its
    // name, selected as its flags stand; Clear All then Save.
    void SaveFuturePortfolioCleared(const std::string& name, const std::string& letter) {
        ASSERT_TRUE(WithDialog([&](CTickerSelector& d) {
            ASSERT_NO_FATAL_FAILURE(Choose(d, IDC_TS_PORTFOLIO, name));
            EXPECT_FALSE(Enabled(d, IDC_TS_SEARCH));
            EXPECT_TRUE(Enabled(d, IDC_TS_SAVE));
            ASSERT_EQ(Tokens(d), std::vector<int32_t>{future.token});
            EXPECT_EQ(d.List()->GetItemText(0, 0), letter);
            EXPECT_EQ(d.List()->GetItemText(0, 7), future.name);
            EXPECT_TRUE(Selected(d, 0));
            Click(d, IDC_TS_CLEAR_ALL);
            Click(d, IDC_TS_SAVE);
        }));
    }

    // A trade that must make no item, then two that must: the bar grows by two, the second's and
    // the third's (the broadcasts keep their order, so the first would have come before them).
    void ExpectOnlyTheSecond(int16_t noKind, int16_t yesKind) {
        const size_t before = ticker->ItemTexts().size();
        host.RecordTrade(future.token, 11000, 7, noKind);
        host.RecordTrade(future.token, 11100, 8, yesKind);
        host.RecordTrade(future.token, 11100, 9, yesKind);
        ASSERT_TRUE(PumpUntil([&] { return ticker->ItemTexts().size() >= before + 2; }));
        const std::vector<std::string> texts = ticker->ItemTexts();
        ASSERT_EQ(texts.size(), before + 2);
        EXPECT_NE(texts[before].find(" 8 @ "), std::string::npos) << texts[before];
        EXPECT_NE(texts[before + 1].find(" 9 @ "), std::string::npos) << texts[before + 1];
    }

    std::vector<int32_t> vanta;
    std::set<int32_t> listed;
};

// Alt+F8 opens the dialog with nothing to save; "ALL" lists every contract from token 1001 under
// "N", selected as their flags stand; a search by strike takes the typed text to the nearest
// hundredth, an empty strike takes every strike, and a search that finds nothing says so. Focus
// back in a contract field empties the list and disables Save until the next search.
TEST_F(TickerSelectionTest, AltF8ListsAllOrSearchesByTheContractFields) {
    ASSERT_TRUE(WithDialog([&](CTickerSelector& d) {
        EXPECT_EQ(d.GetWindowTextString(), "Ticker Selection");
        EXPECT_EQ(Text(d, 1034), "NORMAL");
        EXPECT_EQ(d.CurrentMarketBit(), 4);
        for (int id : {IDC_TS_SAVE, IDC_TS_SELECT_ALL, IDC_TS_CLEAR_ALL, 1040, 1043})
            EXPECT_FALSE(Enabled(d, id)) << id;
        EXPECT_EQ(d.List()->GetColumnCount(), 8);

        ASSERT_NO_FATAL_FAILURE(Choose(d, 1047, "ALL"));
        Click(d, IDC_TS_SEARCH);
        std::vector<int32_t> all = Tokens(d);
        EXPECT_EQ(std::set<int32_t>(all.begin(), all.end()), listed);
        EXPECT_EQ(std::count(all.begin(), all.end(), kToken1000), 0);
        for (int r = 0; r < Rows(d); ++r) {
            EXPECT_EQ(d.List()->GetItemText(r, 0), "N") << r;
            EXPECT_TRUE(Selected(d, r)) << "new contracts start with every bit";
        }
        EXPECT_TRUE(Enabled(d, IDC_TS_SAVE));
        EXPECT_EQ(Text(d, IDC_TS_STATUS), "");

        struct Case {
            std::string strike;
            std::vector<int32_t> tokens;
            std::string strikeText;  // of the first row
        };
        const Case cases[] = {{"105.5", {vanta[0]}, " 105.50"},
                              {"2.01", {vanta[1]}, "   2.01"},
                              {"", vanta, ""},
                              {"999", {}, ""}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.strike);
            ASSERT_NO_FATAL_FAILURE(Choose(d, 1047, option.instrument));
            ASSERT_NO_FATAL_FAILURE(TypeInto(d, 1040, "VANTA"));
            ASSERT_NO_FATAL_FAILURE(TypeInto(d, 1043, c.strike));
            Click(d, IDC_TS_SEARCH);
            std::vector<int32_t> got = Tokens(d);
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, c.tokens);
            if (!c.strikeText.empty() && Rows(d) > 0) {
                EXPECT_EQ(d.List()->GetItemText(0, 5), c.strikeText);
                EXPECT_EQ(d.List()->GetItemText(0, 2), "VANTA");
                EXPECT_EQ(d.List()->GetItemText(0, 7), "VANTA OPT " + std::to_string(c.tokens[0]));
            }
            EXPECT_EQ(Text(d, IDC_TS_STATUS), c.tokens.empty() ? "No records found." : "");
            EXPECT_EQ(Enabled(d, IDC_TS_SAVE), !c.tokens.empty());
        }

        // A future: no strike; then focus back in the symbol field.
        ASSERT_NO_FATAL_FAILURE(SearchFuture(d));
        ASSERT_EQ(Tokens(d), std::vector<int32_t>{future.token});
        EXPECT_EQ(d.List()->GetItemText(0, 5), "");
        EXPECT_EQ(d.List()->GetItemText(0, 4), tickertest::ExpiryText(future.expiry));
        W(d, 1040)->setFocus();
        platform::PumpMessages();
        EXPECT_EQ(Rows(d), 0);
        EXPECT_FALSE(Enabled(d, IDC_TS_SAVE));
        EXPECT_FALSE(Enabled(d, IDC_TS_SELECT_ALL));
        EXPECT_TRUE(Enabled(d, IDC_TS_SEARCH));
    }));
}

// Clear All then Save clears bit 4 and keeps the others; the ticker then shows the future's odd-lot
// trades and not its normal ones. Select All then Save sets bit 4 again, and the normal trade shows.
TEST_F(TickerSelectionTest, SaveSetsOrClearsTheNormalBitAndTheNextTickerRecordObeys) {
    ASSERT_EQ(Flags(future.token), 15);
    ASSERT_TRUE(WithDialog([&](CTickerSelector& d) {
        ASSERT_NO_FATAL_FAILURE(SearchFuture(d));
        ASSERT_EQ(Rows(d), 1);
        Click(d, IDC_TS_CLEAR_ALL);
        EXPECT_FALSE(Selected(d, 0));
        Click(d, IDC_TS_SAVE);
        EXPECT_EQ(Text(d, IDC_TS_STATUS), "");
    }));
    EXPECT_EQ(Flags(future.token), 15 & ~4);
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyTheSecond(1, 2));

    ASSERT_TRUE(WithDialog([&](CTickerSelector& d) {
        ASSERT_NO_FATAL_FAILURE(SearchFuture(d));
        ASSERT_EQ(Rows(d), 1);
        EXPECT_FALSE(Selected(d, 0)) << "listed as saved";
        Click(d, IDC_TS_SELECT_ALL);
        // Enter presses Save, the default button.
        EXPECT_TRUE(dealerkeys::Press(d.GetSafeWidget(), Qt::Key_Return));
        platform::PumpMessages();
    }));
    EXPECT_EQ(Flags(future.token), 15);
    const size_t before = ticker->ItemTexts().size();
    ASSERT_TRUE(Trade(future, 11200, 9, before + 1, 1));
}

// The dealer's own portfolio, saved in the security list: its entry lists under "N", selected by
// bit 4; saving it cleared clears bit 4 alone, and the ticker then shows only the odd-lot trades.
TEST_F(TickerSelectionTest, APortfolioSavedInTheSecurityListSavesTheNormalBit) {
    ASSERT_NO_FATAL_FAILURE(SaveFuturePortfolio("MINE"));
    ASSERT_NO_FATAL_FAILURE(SaveFuturePortfolioCleared("MINE", "N"));
    EXPECT_EQ(Flags(future.token), 15 & ~4);
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyTheSecond(1, 2));
}

// A portfolio entry of market type 2 lists its contract under "O", selected by bit 2; saving it
// cleared clears bit 2 alone, and saving it selected sets it again: an odd-lot trade then gives an
// item. An entry of another market type has no row.
TEST_F(TickerSelectionTest, APortfolioEntryOfMarketTypeTwoSavesTheOddLotBit) {
    ASSERT_NO_FATAL_FAILURE(StorePortfolioEntries("ODDS", {{future.token, 2}, {option.token, 5}}));
    ASSERT_NO_FATAL_FAILURE(SaveFuturePortfolioCleared("ODDS", "O"));
    EXPECT_EQ(Flags(future.token), 15 & ~2);
    ASSERT_NO_FATAL_FAILURE(ShowBar());
    ASSERT_NO_FATAL_FAILURE(ExpectOnlyTheSecond(2, 1));

    ASSERT_TRUE(WithDialog([&](CTickerSelector& d) {
        ASSERT_NO_FATAL_FAILURE(Choose(d, IDC_TS_PORTFOLIO, "ODDS"));
        ASSERT_EQ(Rows(d), 1);
        EXPECT_FALSE(Selected(d, 0));
        Click(d, IDC_TS_SELECT_ALL);
        Click(d, IDC_TS_SAVE);
    }));
    EXPECT_EQ(Flags(future.token), 15);
    const size_t before = ticker->ItemTexts().size();
    ASSERT_TRUE(Trade(future, 11300, 4, before + 1, 2));
    EXPECT_NE(ticker->ItemTexts().back().find(" O 4 @ "), std::string::npos) << ticker->ItemTexts().back();
}

}  // namespace
