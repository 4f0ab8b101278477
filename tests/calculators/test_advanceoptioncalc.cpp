// The advanced option calculator as the dealer meets it: logged on against the test host's
// option market on loopback, Shift+PgUp pressed in the main window, the symbol typed and the
// search clicked; Exit, Esc and the close box hiding it.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <set>
#include <string>
#include <vector>

#include "calculators/advanceoptioncalc.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/dialog_clicks.h"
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
        spec.optionMarket = true;
        ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1));
        boxes.clear();
    }
    void TearDown() override {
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
    std::set<int32_t> ListedTokens() const {
        std::set<int32_t> tokens;
        CListCtrl* list = d->Contracts();
        for (int r = 0; r < list->GetItemCount(); ++r)
            tokens.insert(static_cast<int32_t>(static_cast<uint32_t>(list->GetItemData(r))));
        return tokens;
    }

    CAdvanceOptionCalc* d = nullptr;
    std::vector<std::string> boxes;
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
            EXPECT_EQ(QApplication::focusWidget(), dialogtest::Widget(d, IDC_AOC_SYMBOL));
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
            EXPECT_EQ(list->GetItemText(r, 7), " 0.2500");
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

}  // namespace
