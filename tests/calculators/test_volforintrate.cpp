// The volatility and interest-rate settings as the dealer meets them: logged on against the test
// host's option market on loopback, Ctrl+Shift+V pressed in the main window, the radios, the
// search box and the domestic rate typed and clicked, the closing question answered; what reaches
// the local database and the market-watch thread.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <string>
#include <vector>

#include "calculators/modifyvolintrate.h"
#include "calculators/volforintrate.h"
#include "ldb/assetrates.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "marketwatch/mktwatchthrdhndlr.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/dialog_clicks.h"
#include "tests/common/modal_dialog.h"
#include "tests/marketwatch/mw_menu_fixture.h"

using namespace mwtest;
using namespace resources;

namespace {

class VolForIntRateTest : public WatchMenuFixture {
protected:
    void SetUp() override {
        WatchMenuFixture::SetUp();
        if (HasFatalFailure()) return;
        app->InstallMessageFilter();  // the frame's keys, as the program installs them
        CVolForIntRate::Install();
        platform::SetMessageBoxHook([this](const platform::MessageBoxRecord& r) {
            boxes.push_back(r.text);
            if (r.text == "Do You Want To Save the Settings") return closingAnswer;
            return IDOK;
        });
    }
    void TearDown() override {
        if (CVolForIntRate* d = CVolForIntRate::Open()) {
            closingAnswer = IDNO;
            d->OnCancel();
        }
        platform::PumpMessages();
        platform::ClearMessageBoxHook();
        CVolForIntRate::SetEditor({});
        VEVARORADEre::SetCommandTarget(ID_VOLATILITY_AND_RATES, {});
        WatchMenuFixture::TearDown();
    }
    // Ctrl+Shift+V in the main window; the dialog open afterwards.
    CVolForIntRate* PressCtrlShiftV() {
        QApplication::setActiveWindow(main->MainWindow());
        EXPECT_TRUE(dealerkeys::Press(main->MainWindow(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier));
        platform::PumpMessages();
        return CVolForIntRate::Open();
    }
    void LogOnAndOpen() {
        spec.optionMarket = true;
        ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1));
        Reopen();
    }
    void Reopen() {
        d = PressCtrlShiftV();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->IsWindowVisible());
    }
    // Exit clicked; the closing question answered with answer.
    void Close(int answer) {
        closingAnswer = answer;
        Click(IDC_VIR_EXIT);
        platform::PumpMessages();
        d = nullptr;
    }
    QWidget* W(int id) const { return dialogtest::Widget(d, id); }
    void Click(int id) { dialogtest::Click(d, id); }
    std::string Text(int id) const { return dialogtest::Text(d, id); }
    bool Checked(int id) const { return d->IsDlgButtonChecked(id) != 0; }
    bool Enabled(int id) const { return d->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    // Typed into an edit that was emptied first, as the dealer selects and retypes.
    void TypeInto(int id, const std::string& text) {
        auto* edit = qobject_cast<QLineEdit*>(W(id));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        platform::PumpMessages();
        ASSERT_TRUE(dealerkeys::Type(d->GetSafeWidget(), QString::fromStdString(text)));
        platform::PumpMessages();
    }
    void Search(const std::string& text) {
        TypeInto(IDC_VIR_ASSET_NAME, text);
        Click(IDC_VIR_SEARCH);
    }
    CListCtrl* List() const { return d->List(); }
    int Rows() const { return List()->GetItemCount(); }
    std::string Cell(int row, int column) const { return List()->GetItemText(row, column); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int r = 0; r < Rows(); ++r) names.push_back(Cell(r, 0));
        return names;
    }
    int RowOf(const std::string& name) const {
        for (int r = 0; r < Rows(); ++r)
            if (Cell(r, 0) == name) return r;
        return -1;
    }
    void ClickRow(int row) {
        auto* v = qobject_cast<QTreeView*>(W(IDC_VIR_LIST));
        ASSERT_NE(v, nullptr);
        const QRect r = v->visualRect(v->model()->index(row, 0));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
        platform::PumpMessages();
    }
    static ldb_assetvolforintrate_info Stored(char kind, int32_t token = 0) {
        ldb_assetvolforintrate_info rec{};
        EXPECT_EQ(gApp.m_pDB->GetAssetVolIntRateFromDB(kind, token, &rec), 0) << kind << " " << token;
        return rec;
    }
    char ThreadModel() {
        char model = 0;
        EXPECT_TRUE(OnHandler([&](const CMktWatchThrdHndlr& h) { model = h.GetPricingModel(); }));
        return model;
    }

    CVolForIntRate* d = nullptr;
    std::vector<std::string> boxes;
    int closingAnswer = IDNO;
};

TEST_F(VolForIntRateTest, CtrlShiftVShowsTheHostsAssetsWithTheirExchangeAndCustomValues) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    EXPECT_EQ(d->GetWindowTextString(), "Custom Settings For Volatility and Interest Rates");
    // The logon's settings: Black & Scholes, the exchange's volatility, foreign and domestic rates.
    EXPECT_TRUE(Checked(IDC_VIR_BLACK_SCHOLES));
    EXPECT_TRUE(Checked(IDC_VIR_VOL_EXCHANGE));
    EXPECT_TRUE(Checked(IDC_VIR_FOREIGN_EXCHANGE));
    EXPECT_TRUE(Checked(IDC_VIR_DOMESTIC_EXCHANGE));
    EXPECT_EQ(Text(IDC_VIR_DOMESTIC_RATE), "10.00");
    EXPECT_FALSE(Enabled(IDC_VIR_DOMESTIC_RATE));
    // All assets in stored order, the exchange's domestic-rate record not among them; the custom
    // values start as the exchange's.
    const std::vector<std::string> all = Names();
    EXPECT_EQ(all.size(), testhost::BuildHostMarket(spec).assets.size());
    for (const char* name : {"ALPHA", "BETA", "ABRIX", "ABACUS"}) EXPECT_GE(RowOf(name), 0) << name;
    const int abrix = RowOf("ABRIX");
    ASSERT_GE(abrix, 0);
    EXPECT_EQ(Cell(abrix, 1), "25.0000");
    EXPECT_EQ(Cell(abrix, 2), "   7.00");
    EXPECT_EQ(Cell(abrix, 3), "25.0000");
    EXPECT_EQ(Cell(abrix, 4), "   7.00");
    EXPECT_EQ(static_cast<int32_t>(List()->GetItemData(abrix)), 21);
    EXPECT_EQ(Cell(RowOf("ALPHA"), 1), "15.0100");
    EXPECT_EQ(Cell(RowOf("ALPHA"), 2), "   6.51");
    // Nothing to modify with until the asset editor is installed.
    EXPECT_FALSE(Enabled(IDC_VIR_MODIFY));
    // A second Ctrl+Shift+V shows the same dialog.
    CVolForIntRate* first = d;
    Reopen();
    EXPECT_EQ(d, first);
}

TEST_F(VolForIntRateTest, SearchListsOnlyTheNamesBeginningWithTheTextInNameOrder) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    Search("AB");
    EXPECT_EQ(Names(), (std::vector<std::string>{"ABACUS", "ABRIX"}));
    boxes.clear();
    Search("ZZ");
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(boxes, (std::vector<std::string>{"No record Found"}));
    Search("");
    EXPECT_EQ(static_cast<size_t>(Rows()), testhost::BuildHostMarket(spec).assets.size());
}

TEST_F(VolForIntRateTest, ClosingWithYesStoresTheChoicesAndWithNoNothing) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    Click(IDC_VIR_DOMESTIC_CUSTOM);
    EXPECT_TRUE(Enabled(IDC_VIR_DOMESTIC_RATE));
    EXPECT_EQ(Text(IDC_VIR_DOMESTIC_RATE), "10.00");  // the stored custom rate
    TypeInto(IDC_VIR_DOMESTIC_RATE, "6.5");
    Click(IDC_VIR_GARMAN_KOHLHAGEN);
    Click(IDC_VIR_FOREIGN_CUSTOM);
    Close(IDYES);
    EXPECT_EQ(Stored('3').cMarker, 'U');
    EXPECT_EQ(CustomDomesticRate(Stored('3')), 650);
    EXPECT_EQ(Stored('1').cMarker, 'G');
    EXPECT_EQ(Stored('5').cMarker, 'U');
    EXPECT_EQ(Stored('2').cMarker, 'E');
    EXPECT_EQ(CVolForIntRate::Open(), nullptr);
    // The market-watch thread reloaded its settings.
    EXPECT_EQ(ThreadModel(), 'G');

    // Changed again, and No: nothing stored, and the next opening shows the stored choices.
    Reopen();
    EXPECT_TRUE(Checked(IDC_VIR_GARMAN_KOHLHAGEN));
    EXPECT_TRUE(Checked(IDC_VIR_DOMESTIC_CUSTOM));
    EXPECT_EQ(Text(IDC_VIR_DOMESTIC_RATE), "6.50");
    Click(IDC_VIR_BLACK76);
    Click(IDC_VIR_DOMESTIC_EXCHANGE);
    EXPECT_EQ(Text(IDC_VIR_DOMESTIC_RATE), "10.00");
    Close(IDNO);
    EXPECT_EQ(Stored('1').cMarker, 'G');
    EXPECT_EQ(Stored('3').cMarker, 'U');
    Reopen();
    EXPECT_TRUE(Checked(IDC_VIR_GARMAN_KOHLHAGEN));
    EXPECT_TRUE(Checked(IDC_VIR_DOMESTIC_CUSTOM));

    // "Exchange Defined" and Yes keeps the custom rate for a later "Custom Defined".
    Click(IDC_VIR_DOMESTIC_EXCHANGE);
    Close(IDYES);
    EXPECT_EQ(Stored('3').cMarker, 'E');
    EXPECT_EQ(CustomDomesticRate(Stored('3')), 650);
    Reopen();
    EXPECT_TRUE(Checked(IDC_VIR_DOMESTIC_EXCHANGE));
    Click(IDC_VIR_DOMESTIC_CUSTOM);
    EXPECT_EQ(Text(IDC_VIR_DOMESTIC_RATE), "6.50");
}

TEST_F(VolForIntRateTest, EscapeAsksTheClosingQuestionAndEmptiesTheSlot) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    Click(IDC_VIR_BLACK76);
    boxes.clear();
    closingAnswer = IDYES;
    ASSERT_TRUE(dealerkeys::Press(d->GetSafeWidget(), Qt::Key_Escape));
    platform::PumpMessages();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Do You Want To Save the Settings"}));
    EXPECT_EQ(CVolForIntRate::Open(), nullptr);
    EXPECT_EQ(gApp.GetDialogHandle(CVolForIntRate::kDialogSlot), nullptr);
    EXPECT_EQ(Stored('1').cMarker, 'K');
    d = nullptr;
    // Made anew by the next Ctrl+Shift+V.
    Reopen();
    EXPECT_TRUE(Checked(IDC_VIR_BLACK76));
}

TEST_F(VolForIntRateTest, TheDomesticRateKeepsTwoDigitsAndTwoDecimalsAndRoundsToTheNearestUnit) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    Click(IDC_VIR_DOMESTIC_CUSTOM);
    TypeInto(IDC_VIR_DOMESTIC_RATE, "123");
    EXPECT_EQ(Text(IDC_VIR_DOMESTIC_RATE), "12");
    TypeInto(IDC_VIR_DOMESTIC_RATE, "1.234");
    EXPECT_EQ(Text(IDC_VIR_DOMESTIC_RATE), "1.23");
    TypeInto(IDC_VIR_DOMESTIC_RATE, "0.29");
    Close(IDYES);
    // 0.29 × 100 lies just below 29 as a double: rounded, not cut.
    EXPECT_EQ(CustomDomesticRate(Stored('3')), 29);
}

TEST_F(VolForIntRateTest, AModifiedAssetIsStoredAtOnceWhateverTheClosingAnswer) {
    VOL_INT_RATE_EDIT seen;
    CVolForIntRate::SetEditor([&](CWidgetWnd*, VOL_INT_RATE_EDIT& edit) -> INT_PTR {
        seen = edit;
        edit.strVolatility = "0.29";
        edit.strForeignRate = "8.25";
        return IDOK;
    });
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    EXPECT_TRUE(Enabled(IDC_VIR_MODIFY));
    // Nothing selected.
    boxes.clear();
    Click(IDC_VIR_MODIFY);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Please Select an item to modify"}));
    // The thread's model changed underneath, so that its reload shows.
    ASSERT_EQ(gApp.m_pDB->WriteUserAssetVolIntRateDB(0, 0, 0, '1', 0, 'K'), 0);
    const int abrix = RowOf("ABRIX");
    ClickRow(abrix);
    Click(IDC_VIR_MODIFY);
    EXPECT_EQ(seen.strAssetName, "ABRIX");
    EXPECT_EQ(seen.strVolatility, "25.0000");
    EXPECT_EQ(seen.strForeignRate, "7.00");
    const ldb_assetvolforintrate_info own = Stored('4', 21);
    EXPECT_EQ(own.lVolatility, 2900);
    EXPECT_EQ(CustomForeignRate(own), 825);
    EXPECT_EQ(Cell(abrix, 3), " 0.2900");
    EXPECT_EQ(Cell(abrix, 4), "   8.25");
    EXPECT_EQ(ThreadModel(), 'K');
    Close(IDNO);
    EXPECT_EQ(Stored('4', 21).lVolatility, 2900);
    // The next opening shows the stored values.
    Reopen();
    EXPECT_EQ(Cell(RowOf("ABRIX"), 3), " 0.2900");
}

// The asset editor as the program installs it, opened by "&Modify" over the selected asset.
class AssetEditorTest : public VolForIntRateTest {
protected:
    void SetUp() override {
        VolForIntRateTest::SetUp();
        if (HasFatalFailure()) return;
        CModifyVolIntRate::Install();
        ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
        abrix = RowOf("ABRIX");
        ASSERT_GE(abrix, 0);
        ClickRow(abrix);
    }
    // "&Modify" clicked; look() runs inside the editor's own loop.
    bool WithEditor(const std::function<void(CModifyVolIntRate&)>& look) {
        return modaltest::WithModalDialog<CModifyVolIntRate>([&] { Click(IDC_VIR_MODIFY); }, look);
    }
    // Typed into the editor's edit after emptying it, a key at a time.
    static void TypeIn(CModifyVolIntRate& m, int id, const std::string& text) {
        auto* edit = qobject_cast<QLineEdit*>(dialogtest::Widget(&m, id));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        platform::PumpMessages();
        ASSERT_TRUE(dealerkeys::Type(m.GetSafeWidget(), QString::fromStdString(text)));
    }

    int abrix = -1;
};

TEST_F(AssetEditorTest, ModifyShowsTheAssetsOwnValuesAndEscapeStoresNothing) {
    boxes.clear();
    bool looked = WithEditor([&](CModifyVolIntRate& m) {
        EXPECT_EQ(m.GetWindowTextString(), "Volatility and Interest Rate");
        EXPECT_EQ(dialogtest::Text(&m, IDC_MVIR_ASSET_NAME), "ABRIX");
        EXPECT_FALSE(m.GetDlgItem(IDC_MVIR_ASSET_NAME)->IsWindowEnabled());
        EXPECT_EQ(dialogtest::Text(&m, IDC_MVIR_VOLATILITY), "25.0000");
        EXPECT_EQ(dialogtest::Text(&m, IDC_MVIR_FOREIGN_RATE), "7.00");
        // The focus arrives once the dialog is shown.
        QWidget* volatility = dialogtest::Widget(&m, IDC_MVIR_VOLATILITY);
        EXPECT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == volatility; }));
        EXPECT_TRUE(m.IsModal());
        TypeIn(m, IDC_MVIR_VOLATILITY, "0.3");
        EXPECT_TRUE(dealerkeys::Press(m.GetSafeWidget(), Qt::Key_Escape));
    });
    ASSERT_TRUE(looked);
    EXPECT_EQ(Stored('4', 21).lVolatility, 250000);
    EXPECT_EQ(Cell(abrix, 3), "25.0000");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(AssetEditorTest, SaveChecksTheTextsInOrderAndHandsBackTheAcceptedOnes) {
    struct Case {
        const char* volatility;
        const char* rate;
        const char* box;
    };
    const Case cases[] = {
        {"25.0000", "7.00", "Values have not changed."},
        {"", "", "Enter Foreign Interest Rate"},
        {"", "7", "Enter Volatility"},
        {"0.0000", "7", "Volatility cannot be zero"},
        {"0.31", "0.00", "Foreign Interest Rate cannot be zero"},
        {".", "7", "Volatility cannot be zero"},
        // One value changed is enough.
        {"25.0000", "8.25", nullptr},
    };
    bool looked = WithEditor([&](CModifyVolIntRate& m) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.volatility) + " / " + c.rate);
            TypeIn(m, IDC_MVIR_VOLATILITY, c.volatility);
            TypeIn(m, IDC_MVIR_FOREIGN_RATE, c.rate);
            boxes.clear();
            dialogtest::Click(&m, IDC_MVIR_SAVE);
            if (c.box != nullptr) {
                EXPECT_EQ(boxes, (std::vector<std::string>{c.box}));
                EXPECT_TRUE(m.GetSafeWidget()->isVisible());
            } else {
                EXPECT_TRUE(boxes.empty());
                EXPECT_FALSE(m.GetSafeWidget()->isVisible());
            }
        }
    });
    ASSERT_TRUE(looked);
    const ldb_assetvolforintrate_info own = Stored('4', 21);
    EXPECT_EQ(own.lVolatility, 250000);
    EXPECT_EQ(CustomForeignRate(own), 825);
    EXPECT_EQ(Cell(abrix, 4), "   8.25");
}

// Each row typed a key at a time into an emptied edit; Home moves the caret to the start first
// when the row has a second part.
TEST_F(AssetEditorTest, TheFiltersUndoTheKeyThatBreaksTheShapeOfTheNumber) {
    struct Case {
        int id;
        const char* typed;
        const char* afterHome;
        const char* shown;
    };
    const Case cases[] = {
        {IDC_MVIR_VOLATILITY, "1234", "", "123"},           // a fourth integer digit
        {IDC_MVIR_VOLATILITY, "12.34567", "", "12.3456"},   // a fifth decimal
        {IDC_MVIR_VOLATILITY, "1a2", "", "12"},             // a letter
        {IDC_MVIR_VOLATILITY, "1.2.3", "", "1.23"},         // a second point
        {IDC_MVIR_VOLATILITY, "12.5", "7", "712.5"},        // three digits before the point are fine
        {IDC_MVIR_FOREIGN_RATE, "1.234", "", "1.23"},       // a third decimal
        {IDC_MVIR_FOREIGN_RATE, "1a", "", "1"},             // a letter
        {IDC_MVIR_FOREIGN_RATE, "1.2.", "", "1.2"},         // a second point
        {IDC_MVIR_FOREIGN_RATE, "123", "", "12"},           // a third digit without a point
        {IDC_MVIR_FOREIGN_RATE, "12.5", "3", "32.5"},       // three digits before the point
        {IDC_MVIR_FOREIGN_RATE, "1.5", ".", "1.5"},         // a point before the point
    };
    bool looked = WithEditor([&](CModifyVolIntRate& m) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + " | " + c.afterHome);
            TypeIn(m, c.id, c.typed);
            if (*c.afterHome != 0) {
                EXPECT_TRUE(dealerkeys::Press(m.GetSafeWidget(), Qt::Key_Home));
                EXPECT_TRUE(dealerkeys::Type(m.GetSafeWidget(), c.afterHome));
            }
            EXPECT_EQ(dialogtest::Text(&m, c.id), c.shown);
        }
    });
    ASSERT_TRUE(looked);
}

TEST(VolatilityShape, APastedTextIsRebuiltFromEachCharacterThatBreaksIt) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"", ""}, {"123.4567", "123.4567"}, {"ab1", "1"}, {"1.2x3y4z5", "1.2345"}, {"99999", "999"}, {"1..5", "1.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(FilteredVolatilityText(c.text), c.shown) << c.text;
}

}  // namespace
