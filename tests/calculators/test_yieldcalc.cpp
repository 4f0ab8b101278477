// The treasury-bill yield calculator as the dealer meets it: logged on against the test host,
// Ctrl+Shift+Y pressed in the main window, the input chosen with the keyboard, a value typed and
// "&Calculate" clicked.
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <string>

#include "calculators/yieldcalc.h"
#include "platform/menu.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/dialog_clicks.h"
#include "tests/marketwatch/mw_menu_fixture.h"

using namespace mwtest;
using namespace resources;

namespace {

// Works the calculator by keys and clicks and reads the results back from its fields. SetUp logs
// on, presses Ctrl+Shift+Y and keeps the dialog in d, which the helpers act on. Calculate is the
// usual path: it picks the input's row, types into the field of the same index and clicks the
// button. One dialog serves a whole test, so a table row starts from what the row before it left.
class YieldCalcTest : public WatchMenuFixture {
protected:
    void SetUp() override {
        WatchMenuFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the log-on would still run.
        if (HasFatalFailure()) return;
        app->InstallMessageFilter();
        CYieldCalculator::Install();
        ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1));
        d = PressCtrlShiftY();
        ASSERT_NE(d, nullptr);
    }
    void TearDown() override {
        // Asks Open() instead of using d, since a test may have closed the dialog already.
        if (CYieldCalculator* open = CYieldCalculator::Open()) open->OnCancel();
        platform::PumpMessages();
        VEVARORADEre::SetCommandTarget(ID_YIELD_CALCULATOR, {});
        WatchMenuFixture::TearDown();
    }
    CYieldCalculator* PressCtrlShiftY() {
        // Activated again because an open calculator may hold the activation, as at the second
        // press in the first test.
        QApplication::setActiveWindow(main->MainWindow());
        EXPECT_TRUE(dealerkeys::Press(main->MainWindow(), Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier));
        platform::PumpMessages();
        return CYieldCalculator::Open();
    }
    std::string Text(int id) const { return dialogtest::Text(d, id); }
    bool Enabled(int id) const { return d->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    // The input chosen with the arrow keys in the list.
    void Choose(int input) {
        QWidget* combo = dialogtest::Widget(d, IDC_YC_INPUT);
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        // Home makes the count independent of the row left by the previous case: input 2 is Home
        // and two Downs.
        dealerkeys::Press(combo, Qt::Key_Home);
        for (int i = 0; i < input; ++i) dealerkeys::Press(combo, Qt::Key_Down);
        platform::PumpMessages();
        ASSERT_EQ(dynamic_cast<CComboBox*>(d->GetDlgItem(IDC_YC_INPUT))->GetCurSel(), input);
    }
    void TypeInto(int id, const std::string& text) { dialogtest::Retype(d, id, text); }
    // A failed ASSERT in Choose does not stop this method; callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to end the test.
    void Calculate(int input, const std::string& text) {
        Choose(input);
        TypeInto(d == nullptr ? 0 : FieldOf(input), text);
        dialogtest::Click(d, IDC_YC_CALCULATE);
    }
    static int FieldOf(int input) {
        // The order must match both the input constants and the rows of the list, as one number
        // serves for all three. The index is not checked, so input must be 0 to 3.
        const int fields[] = {IDC_YC_QUOTE, IDC_YC_DISCOUNT, IDC_YC_VALUATION, IDC_YC_YIELD};
        return fields[input];
    }

    CYieldCalculator* d = nullptr;
};

}  // namespace

TEST_F(YieldCalcTest, EachInputGivesTheOtherThree) {
    EXPECT_EQ(PressCtrlShiftY(), d);  // one at a time
    // A null result is not compared, while an empty string means the field must be blank.
    struct Case {
        int input;
        const char* typed;
        const char* quote;
        const char* discount;
        const char* valuation;
        const char* yield;
    };
    // The discount yield is 100 less the quote, and the valuation is 100 less a quarter of that:
    // 98.00 gives 2.00, then 100 - 0.50 = 99.50. Backwards, a valuation of 99 gives 4 x 1 = 4.00
    // and a quote of 96.00.
    const Case cases[] = {
        {CYieldCalculator::kQuote, "98.00", "98.00", "2.00", "99.50", "2.02"},
        {CYieldCalculator::kValuationPrice, "99", "96.00", "4.00", "99.00", "4.05"},
        {CYieldCalculator::kQuote, "99.25", "99.25", "0.75", "99.81", "0.75"},
        {CYieldCalculator::kQuote, "99.30", "99.30", "0.70", "99.83", "0.70"},
        // A quote of 0 or below cannot be shown.
        {CYieldCalculator::kValuationPrice, "75", "", "100.00", "75.00", "133.70"},
        // A yield is accepted at 100 and shown again in its own field (quote and discount yield
        // land on a tick: 20.175 and 79.825).
        {CYieldCalculator::kYield, "100", nullptr, nullptr, "80.04", "100.00"},
        {CYieldCalculator::kDiscountYield, "4.00", "96.00", "4.00", "99.00", "4.05"},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Calculate(c.input, c.typed));
        EXPECT_EQ(Text(IDC_YC_STATUS), "") << c.typed;
        if (c.quote != nullptr) {
            EXPECT_EQ(Text(IDC_YC_QUOTE), c.quote) << c.typed;
        }
        if (c.discount != nullptr) {
            EXPECT_EQ(Text(IDC_YC_DISCOUNT), c.discount) << c.typed;
        }
        EXPECT_EQ(Text(IDC_YC_VALUATION), c.valuation) << c.typed;
        EXPECT_EQ(Text(IDC_YC_YIELD), c.yield) << c.typed;
    }
}

TEST_F(YieldCalcTest, RefusalsKeepTheFieldAndSayWhy) {
    struct Case {
        int input;
        const char* typed;
        const char* message;
    };
    // The limits sit beside values accepted above: 99.25 and 99.30 pass while 99.26 does not, and
    // 100 is refused as a quote though accepted as a yield.
    const Case cases[] = {
        {CYieldCalculator::kQuote, "", "Field cannot be left blank"},
        {CYieldCalculator::kYield, "0", "Invalid Price"},
        {CYieldCalculator::kQuote, "100", "Price cannot be greater than Face Value"},
        {CYieldCalculator::kValuationPrice, "100.5", "Price cannot be greater than Face Value"},
        {CYieldCalculator::kQuote, "99.26", "Value should be a multiple of tick size"},
        {CYieldCalculator::kDiscountYield, "1.01", "Value should be a multiple of tick size"},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Calculate(c.input, c.typed));
        EXPECT_EQ(Text(IDC_YC_STATUS), c.message) << c.typed;
        EXPECT_EQ(Text(FieldOf(c.input)), c.typed);
    }
}

TEST_F(YieldCalcTest, ResetReturnsToTheQuoteAlone) {
    // Fills the fields and moves the input away from the quote, so that the reset has something to
    // undo.
    ASSERT_NO_FATAL_FAILURE(Calculate(CYieldCalculator::kValuationPrice, "99"));
    dialogtest::Click(d, IDC_YC_RESET);
    EXPECT_EQ(dynamic_cast<CComboBox*>(d->GetDlgItem(IDC_YC_INPUT))->GetCurSel(), CYieldCalculator::kQuote);
    EXPECT_TRUE(Enabled(IDC_YC_QUOTE));
    for (int id : {IDC_YC_DISCOUNT, IDC_YC_VALUATION, IDC_YC_YIELD}) EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {IDC_YC_QUOTE, IDC_YC_DISCOUNT, IDC_YC_VALUATION, IDC_YC_YIELD}) EXPECT_EQ(Text(id), "") << id;
    dealerkeys::Press(d->GetSafeWidget(), Qt::Key_Escape);
    platform::PumpMessages();
    EXPECT_EQ(CYieldCalculator::Open(), nullptr);
    EXPECT_EQ(gApp.GetDialog(CYieldCalculator::kDialogSlot), nullptr);
    d = nullptr;
}

// The four fields take nothing from the clipboard and offer no context menu; a field that is not
// the input is drawn black on grey.
TEST_F(YieldCalcTest, TheFieldsRefusePasteAndTheContextMenuAndShowGreyWhenNotTheInput) {
    // A quote that is accepted when typed, so its absence afterwards comes from the refused paste
    // and not from the value.
    QApplication::clipboard()->setText("98.00");
    auto* quote = qobject_cast<QLineEdit*>(dialogtest::Widget(d, IDC_YC_QUOTE));
    ASSERT_NE(quote, nullptr);
    quote->setFocus();
    QTest::keyClick(quote, Qt::Key_V, Qt::ControlModifier);
    platform::PumpMessages();
    EXPECT_EQ(Text(IDC_YC_QUOTE), "");
    bool menuShown = false;
    platform::SetPopupMenuHook([&](const platform::PopupMenuRequest&) -> UINT {
        menuShown = true;
        return 0;
    });
    QTest::mouseClick(quote, Qt::RightButton, Qt::NoModifier, quote->rect().center());
    // QTest's click sends only the press and release, so the context menu event is sent
    // separately.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, quote->rect().center(), quote->mapToGlobal(quote->rect().center()));
    QApplication::sendEvent(quote, &menu);
    platform::PumpMessages();
    // The hook holds a reference to the local menuShown and must go before the test returns.
    platform::SetPopupMenuHook(nullptr);
    EXPECT_FALSE(menuShown);
    EXPECT_FALSE(Enabled(IDC_YC_DISCOUNT));
    QWidget* discount = dialogtest::Widget(d, IDC_YC_DISCOUNT);
    const QImage picture = discount->grab().toImage();
    // The field is still empty, so its middle pixel shows the background, clear of text and
    // border.
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(235, 233, 220));
}
