// The transaction cost dialog as the dealer reaches it: logged on against the test host, the
// portfolio monitor opened with Ctrl+Shift+E, "S&et Charges" clicked; the values typed, the
// instrument type chosen with the keyboard, "&Set" clicked; what the local database keeps.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <cstring>
#include <string>

#include "calculators/transactioncost.h"
#include "positions/portfoliomonitor.h"
#include "resources/resources.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/dialog_clicks.h"
#include "tests/common/modal_dialog.h"
#include "tests/positions/portfolio_fixture.h"

using namespace resources;

namespace {

// Control ids run down each column of four rows before moving to the next: row 1, column 2 is the
// first input's id plus 9.
int InputId(int row, int column) { return IDC_TC_FIRST_INPUT + 4 * column + row; }

// Reads a stored value by its byte offset, so it depends on the record's layout: 8 bytes, then
// four doubles for each row, the three inputs followed by the row's total at k = 3. Row 3, k 3 is
// at 8 + 8 x 15 = 128. The record runs row by row, unlike the control ids. Copying the bytes
// avoids reading a double through a pointer of another type.
double CostValue(const ldb_transaction_cost_inst& rec, int row, int k) {
    double v = 0;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&rec) + 8 + 8 * (row * 4 + k), sizeof v);
    return v;
}

class TransactionCostTest : public portfoliotest::PortfolioTest {
protected:
    void SetUp() override {
        PortfolioTest::SetUp();
        // A fatal assertion in the base only returns from the base's function, so it has to be
        // checked here before logging on.
        if (HasFatalFailure()) return;
        CPortfolioMonitorDlg::Install();
        CTransactionCost::Install();
        LogOn();
    }
    void TearDown() override {
        // The runner and the command target are set through static calls and outlive the fixture
        // object, so they are emptied before the base is torn down.
        CPortfolioMonitorDlg::SetChargesRunner({});
        VEVARORADEre::SetCommandTarget(ID_PORTFOLIO_MONITOR, {});
        PortfolioTest::TearDown();
    }
    // Ctrl+Shift+E, then "S&et Charges" clicked: look() runs with the open cost dialog.
    bool WithCosts(const std::function<void(CTransactionCost&)>& look) {
        // Stays false unless the cost dialog itself opened. The outer call's result can be
        // dropped, because without the monitor the inner call never runs.
        bool looked = false;
        modaltest::WithModalDialog<CPortfolioMonitorDlg>(
            [&] { dealerkeys::Press(main->MainWindow(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier); },
            [&](CPortfolioMonitorDlg& monitor) {
                // The click starts a second modal loop inside the monitor's own, so look() runs
                // with both dialogs open. Both have closed by the time WithCosts returns, and the
                // tests read the database after that.
                looked = modaltest::WithModalDialog<CTransactionCost>(
                    [&] { dialogtest::Click(&monitor, pmctl::kSetCharges); }, look);
            });
        return looked;
    }
    static void TypeInto(CTransactionCost& d, int id, const std::string& text) { dialogtest::Retype(&d, id, text); }
    // Moves one entry down from the current choice rather than picking options by name, so it
    // counts on the type the dialog opens with.
    static void ChooseOptions(CTransactionCost& d) {
        QWidget* combo = dialogtest::Widget(&d, IDC_TC_TYPE);
        combo->setFocus();
        dealerkeys::Press(combo, Qt::Key_Down);
        platform::PumpMessages();
    }
    static bool Read(const char* instrument, ldb_transaction_cost_inst* rec) {
        *rec = ldb_transaction_cost_inst{};
        // The name is copied without its terminator; the zeroed record supplies it and also clears
        // what an earlier read left. The name must therefore be shorter than the field.
        std::memcpy(rec->cInstrumentName, instrument, std::strlen(instrument));
        return gApp.m_pDB->ReadTransactionCostFromDB(rec, 1) == 0;
    }
};

}  // namespace

TEST_F(TransactionCostTest, SetForOptionsWritesEveryOptionInstrumentAndLeavesFutures) {
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WithCosts([&](CTransactionCost& d) {
        EXPECT_EQ(dialogtest::Text(&d, InputId(0, 0)), "0.0000");
        ChooseOptions(d);
        EXPECT_EQ(dialogtest::Text(&d, IDC_TC_NOTE), "Transaction charges shall be computed on option premium.");
        // Each value spells its own row and column, 1.1 to 4.3, so a value landing in the wrong
        // cell shows up in the checks below.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) TypeInto(d, InputId(r, c), std::to_string(r + 1) + "." + std::to_string(c + 1));
        TypeInto(d, InputId(3, 2), "");  // an empty field counts as 0
        dialogtest::Click(&d, IDOK);
        EXPECT_EQ(dialogtest::Text(&d, IDC_TC_STATUS), "Transaction cost set successfully.");
        // Row 0 is 1.1 + 1.2 + 1.3 = 3.6; row 3 is 4.1 + 4.2 = 8.3, its emptied third field adding
        // nothing.
        EXPECT_EQ(dialogtest::Text(&d, IDC_TC_TOTALS[0]), "3.6000");
        EXPECT_EQ(dialogtest::Text(&d, IDC_TC_TOTALS[3]), "8.3000");
    }));
    ldb_transaction_cost_inst rec{};
    ASSERT_TRUE(Read("OPTIDX", &rec));
    EXPECT_DOUBLE_EQ(CostValue(rec, 0, 0), 1.1);
    EXPECT_DOUBLE_EQ(CostValue(rec, 1, 2), 2.3);
    EXPECT_DOUBLE_EQ(CostValue(rec, 3, 2), 0.0);
    // The fourth double of the row is the total, stored alongside the inputs.
    EXPECT_DOUBLE_EQ(CostValue(rec, 3, 3), 4.1 + 4.2);
    // A failed read stands for "nothing stored": setting the options created no record for the
    // futures.
    EXPECT_FALSE(Read("FUTIDX", &rec));
}

TEST_F(TransactionCostTest, ARowReachingAHundredIsRefusedAndSwitchingDiscardsTypedValues) {
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WithCosts([&](CTransactionCost& d) {
        // 99.9999 + 0.0001 is exactly 100, and the limit itself is already refused.
        TypeInto(d, InputId(1, 0), "99.9999");
        TypeInto(d, InputId(1, 2), "0.0001");
        // Leaving the row's field checks its total.
        dialogtest::Widget(&d, InputId(2, 0))->setFocus();
        platform::PumpMessages();
        EXPECT_EQ(dialogtest::Text(&d, IDC_TC_STATUS), "Total Transaction Cost cannot be greater than 100%");
        EXPECT_EQ(dialogtest::Text(&d, IDC_TC_TOTALS[1]), "");
        // "Set" checks the rows again and adds "Not Saved" to the message. Row 0 still shows its
        // total, as only the offending row's stays blank.
        dialogtest::Click(&d, IDOK);
        EXPECT_EQ(dialogtest::Text(&d, IDC_TC_STATUS), "Total Transaction Cost cannot be greater than 100% - Not Saved");
        EXPECT_EQ(dialogtest::Text(&d, IDC_TC_TOTALS[0]), "0.0000");
        // Changing the type brings back the new type's values and clears the refusal.
        ChooseOptions(d);
        EXPECT_EQ(dialogtest::Text(&d, InputId(1, 0)), "0.0000");
        EXPECT_EQ(dialogtest::Text(&d, IDC_TC_STATUS), "");
    }));
    ldb_transaction_cost_inst rec{};
    // Neither type has a record: the refused "Set" wrote nothing, and nor did switching.
    EXPECT_FALSE(Read("FUTIDX", &rec));
    EXPECT_FALSE(Read("OPTIDX", &rec));
}

// A row is judged on its exact sum to the fourth decimal: 70.1 + 29.8 + 0.1 is 100 (in binary a
// hair under it), one ten-thousandth less is not.
TEST_F(TransactionCostTest, ARowIsJudgedOnItsExactSum) {
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WithCosts([&](CTransactionCost& d) {
        const struct {
            const char* third;
            const char* status;
            const char* total;
        } cases[] = {{"0.1", "Total Transaction Cost cannot be greater than 100%", ""}, {"0.0999", "", "99.9999"}};
        // Both cases run in one dialog, so the second also proves that an accepted row clears the
        // message the first one left and shows its total again.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.third);
            TypeInto(d, InputId(1, 0), "70.1");
            TypeInto(d, InputId(1, 1), "29.8");
            TypeInto(d, InputId(1, 2), c.third);
            dialogtest::Widget(&d, InputId(2, 0))->setFocus();
            platform::PumpMessages();
            EXPECT_EQ(dialogtest::Text(&d, IDC_TC_STATUS), c.status);
            EXPECT_EQ(dialogtest::Text(&d, IDC_TC_TOTALS[1]), c.total);
        }
    }));
}

// The fields take nothing from the clipboard: Ctrl+V leaves the typed value.
TEST_F(TransactionCostTest, TheFieldsRefusePaste) {
    ASSERT_FALSE(HasFatalFailure());
    // The text is a well-formed number, so its characters alone would give no reason to refuse it.
    QApplication::clipboard()->setText("12.5");
    ASSERT_TRUE(WithCosts([&](CTransactionCost& d) {
        TypeInto(d, InputId(0, 1), "1.25");
        auto* edit = qobject_cast<QLineEdit*>(dialogtest::Widget(&d, InputId(0, 1)));
        ASSERT_NE(edit, nullptr);
        // With everything selected, a paste that got through would replace 1.25 by 12.5 and be
        // noticed.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        platform::PumpMessages();
        EXPECT_EQ(dialogtest::Text(&d, InputId(0, 1)), "1.25");
    }));
}
