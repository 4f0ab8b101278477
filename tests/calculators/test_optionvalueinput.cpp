// The advanced calculator's value strip after a logon against the test host's option market:
// laid over a list's lowest 25 pixels as the calculator opens it, its kind chosen and its value
// typed with keys, Enter and Esc.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <string>

#include "calculators/advanceoptioncalcinput.h"
#include "platform/controls.h"
#include "resources/resources.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/dialog_clicks.h"
#include "tests/common/modal_dialog.h"
#include "tests/marketwatch/mw_menu_fixture.h"

using namespace mwtest;
using namespace resources;

namespace {

const CAdvanceOptionCalcInput::Contract kCallContract{"OPTSTK", "ABRIX", "25-Jan-2027", "100.00", "CE"};

class OptionValueStrip : public WatchMenuFixture {
protected:
    void SetUp() override {
        WatchMenuFixture::SetUp();
        if (HasFatalFailure()) return;
        spec.optionMarket = true;
        ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1));
        // The list the strip covers: the first watch's grid, in screen coordinates.
        QWidget* g = grid->GetSafeWidget();
        const QPoint topLeft = g->mapToGlobal(QPoint(0, 0));
        listRect = RECT{topLeft.x(), topLeft.y(), topLeft.x() + g->width(), topLeft.y() + g->height()};
    }
    // The strip run modally as the calculator runs it; look() inside its loop. Its result.
    INT_PTR Run(CAdvanceOptionCalcInput& strip, const std::function<void(CAdvanceOptionCalcInput&)>& look) {
        INT_PTR result = -2;
        EXPECT_TRUE(modaltest::WithModalDialog<CAdvanceOptionCalcInput>([&] { result = strip.DoModal(); }, look));
        return result;
    }
    static QWidget* Keys(CAdvanceOptionCalcInput& s) { return s.GetSafeWidget(); }
    static std::string Text(CAdvanceOptionCalcInput& s, int id) { return dialogtest::Text(&s, id); }
    static int Kind(CAdvanceOptionCalcInput& s) {
        return dynamic_cast<CComboBox*>(s.GetDlgItem(IDC_OVI_KIND))->GetCurSel();
    }
    static bool Focused(CAdvanceOptionCalcInput& s, int id) {
        return QApplication::focusWidget() == dialogtest::Widget(&s, id);
    }

    RECT listRect{};
};

TEST_F(OptionValueStrip, ItCoversTheListsLastPixelsWithTheContractItsKindAndValue) {
    CAdvanceOptionCalcInput strip(kCallContract, listRect, 0, "12.50", grid);
    const INT_PTR result = Run(strip, [&](CAdvanceOptionCalcInput& s) {
        RECT frame{};
        s.GetWindowRect(&frame);
        EXPECT_EQ(frame.left, listRect.left);
        EXPECT_EQ(frame.top, listRect.bottom - 25);
        EXPECT_EQ(frame.right, listRect.right);
        EXPECT_EQ(frame.bottom, listRect.bottom);
        EXPECT_EQ(Text(s, IDC_OVI_INSTRUMENT), "OPTSTK");
        EXPECT_EQ(Text(s, IDC_OVI_SYMBOL), "ABRIX");
        EXPECT_EQ(Text(s, IDC_OVI_EXPIRY), "25-Jan-2027");
        EXPECT_EQ(Text(s, IDC_OVI_STRIKE), "100.00");
        EXPECT_EQ(Text(s, IDC_OVI_OPTION_TYPE), "CE");
        auto* kinds = qobject_cast<QComboBox*>(dialogtest::Widget(&s, IDC_OVI_KIND));
        ASSERT_NE(kinds, nullptr);
        ASSERT_EQ(kinds->count(), 2);
        EXPECT_EQ(kinds->itemText(0).toStdString(), "Premium");
        EXPECT_EQ(kinds->itemText(1).toStdString(), "Volatility");
        EXPECT_EQ(Kind(s), 0);
        EXPECT_EQ(Text(s, IDC_OVI_VALUE), "12.50");
        EXPECT_TRUE(PumpUntil([&] { return Focused(s, IDC_OVI_KIND); }));
        EXPECT_FALSE(dialogtest::Widget(&s, IDC_OVI_ACCEPT)->isVisible());
        EXPECT_TRUE(dealerkeys::Press(Keys(s), Qt::Key_Escape));
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(strip.nResultKind, -1);
}

TEST_F(OptionValueStrip, AContractWithAMissingFieldKeepsTheLabelsAndOffersNoValue) {
    CAdvanceOptionCalcInput::Contract partial = kCallContract;
    partial.optionType.clear();
    CAdvanceOptionCalcInput strip(partial, listRect, 1, "0.2500", grid);
    Run(strip, [&](CAdvanceOptionCalcInput& s) {
        EXPECT_EQ(Text(s, IDC_OVI_INSTRUMENT), "Instrument");
        EXPECT_EQ(Text(s, IDC_OVI_STRIKE), "Strike Price");
        EXPECT_EQ(Text(s, IDC_OVI_OPTION_TYPE), "Opt");
        EXPECT_EQ(Text(s, IDC_OVI_VALUE), "");
        EXPECT_EQ(Kind(s), 1);
    });
}

// Enter in the value edit: an empty value keeps the strip open with the focus on the edit; a
// value ends it with the kind chosen, none included.
TEST_F(OptionValueStrip, EnterAcceptsATypedValueWithTheChosenKind) {
    struct Case {
        int kind;
        const char* typed;
        INT_PTR result;
        int resultKind;
    };
    const Case cases[] = {
        {0, "", IDCANCEL, -1},
        {0, "15.25", IDOK, 0},
        {1, "20.5", IDOK, 1},
        {-1, "7", IDOK, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CAdvanceOptionCalcInput strip(kCallContract, listRect, c.kind, "", grid);
        const INT_PTR result = Run(strip, [&](CAdvanceOptionCalcInput& s) {
            EXPECT_TRUE(dealerkeys::Press(Keys(s), Qt::Key_Tab));
            EXPECT_TRUE(Focused(s, IDC_OVI_VALUE));
            EXPECT_TRUE(dealerkeys::Type(Keys(s), c.typed));
            EXPECT_TRUE(dealerkeys::Press(Keys(s), Qt::Key_Return));
            if (c.result == IDCANCEL) {
                // Still open: the focus is back on the edit, and Esc ends it.
                EXPECT_TRUE(s.GetSafeWidget()->isVisible());
                EXPECT_TRUE(Focused(s, IDC_OVI_VALUE));
                EXPECT_EQ(s.nResultKind, -1);
                EXPECT_TRUE(dealerkeys::Press(Keys(s), Qt::Key_Escape));
            }
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(strip.nResultKind, c.resultKind);
        if (c.result == IDOK) {
            EXPECT_EQ(strip.strResultValue, c.typed);
        }
    }
}

// The kind chosen with the keys before the edit takes the focus sets its digits: a premium 6
// integer digits and the symbol's decimals, a volatility 3 and 4.
TEST_F(OptionValueStrip, TheValuesDigitsFollowTheKind) {
    struct Case {
        int downs;  // from no kind: 1 a premium, 2 a volatility
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {1, "1234567.123", "123456.12"},
        {2, "12345.678901", "123.6789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CAdvanceOptionCalcInput strip(kCallContract, listRect, -1, "", grid);
        Run(strip, [&](CAdvanceOptionCalcInput& s) {
            for (int i = 0; i < c.downs; ++i) EXPECT_TRUE(dealerkeys::Press(Keys(s), Qt::Key_Down));
            EXPECT_EQ(Kind(s), c.downs - 1);
            EXPECT_TRUE(dealerkeys::Press(Keys(s), Qt::Key_Tab));
            EXPECT_TRUE(dealerkeys::Type(Keys(s), c.typed));
            EXPECT_EQ(Text(s, IDC_OVI_VALUE), c.shown);
        });
    }
}

}  // namespace
