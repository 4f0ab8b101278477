// The short descriptor dialog as the dealer meets it: logged on against the test host on
// loopback, Ctrl+F9 pressed in the main window, rows clicked, names typed into the name box and
// the buttons clicked; the names reach the database, the session's name list and the watch's
// short-descriptor entry.
#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <algorithm>

#include "inquiry/shortdescriptor.h"
#include "ldb/masterreadkeys.h"
#include "ldb/razevurodb.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/printpreview.h"
#include "platform/sound.h"
#include "printing/printview.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "tests/common/dealer_keys.h"
#include "tests/marketwatch/mw_keys.h"
#include "tests/marketwatch/mw_menu_fixture.h"
#include "tests/common/print_view_list.h"

using namespace mwtest;
using namespace resources;

namespace {

class ShortDescriptorTest : public WatchMenuFixture {
protected:
    void SetUp() override {
        WatchMenuFixture::SetUp();
        if (HasFatalFailure()) return;
        app->InstallMessageFilter();  // the frame's keys, as the program installs them
        CShortDescriptor::Install();
        platform::SetSoundHook([this](const platform::SoundRecord&) {
            ++beeps;
            return TRUE;
        });
    }
    void TearDown() override {
        if (CShortDescriptor* d = CShortDescriptor::Open()) d->OnExit();
        platform::PumpMessages();
        platform::SetSoundHook(nullptr);
        VEVARORADEre::SetCommandTarget(ID_SHORT_DESCRIPTOR, {});
        WatchMenuFixture::TearDown();
    }
    // Ctrl+F9 in the main window; the dialog open afterwards.
    CShortDescriptor* PressCtrlF9() {
        QApplication::setActiveWindow(main->MainWindow());
        EXPECT_TRUE(dealerkeys::Press(main->MainWindow(), Qt::Key_F9, Qt::ControlModifier));
        platform::PumpMessages();
        return CShortDescriptor::Open();
    }
    void LogOnAndOpen() {
        ASSERT_NO_FATAL_FAILURE(LogOnWithRows(2));
        d = PressCtrlF9();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->IsWindowVisible());
    }
    QWidget* W(int id) const { return d->GetDlgItem(id)->GetSafeWidget(); }
    void Click(int id) {
        auto* b = qobject_cast<QAbstractButton*>(W(id));
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        platform::PumpMessages();
    }
    std::string Text(int id) const {
        std::string text;
        d->GetDlgItemText(id, text);
        return text;
    }
    QComboBox* NameBox() const { return qobject_cast<QComboBox*>(W(IDC_SD_NAME)); }
    std::vector<std::string> NameBoxItems() const {
        std::vector<std::string> items;
        for (int i = 0; i < NameBox()->count(); ++i) items.push_back(NameBox()->itemText(i).toStdString());
        return items;
    }
    // Typed into the name box, after what it holds when keep, else into an empty box.
    void TypeName(const std::string& text, bool keep = false) {
        QLineEdit* edit = NameBox()->lineEdit();
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        if (!keep) {
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            platform::PumpMessages();
        }
        ASSERT_TRUE(dealerkeys::Type(d->GetSafeWidget(), QString::fromStdString(text)));
    }
    // An instrument chosen with the Down key, as the dealer does.
    void ChooseInstrument(const std::string& name) {
        auto* combo = qobject_cast<QComboBox*>(W(1047));
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        for (int i = 0; i < combo->count() && combo->currentText().toStdString() != name; ++i) {
            QTest::keyClick(combo, Qt::Key_Down);
            platform::PumpMessages();
        }
        ASSERT_EQ(combo->currentText().toStdString(), name);
    }
    QTreeView* ListView() const { return qobject_cast<QTreeView*>(W(IDC_SD_LIST)); }
    void ClickRow(int row) {
        QTreeView* v = ListView();
        const QRect r = v->visualRect(v->model()->index(row, 0));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
        platform::PumpMessages();
    }
    void ClickHeader(int column) {
        QHeaderView* h = ListView()->header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 4, h->height() / 2));
        platform::PumpMessages();
    }
    CListCtrl* List() const { return d->List(); }
    int Rows() const { return List()->GetItemCount(); }
    std::string Cell(int row, int column) const { return List()->GetItemText(row, column); }
    int RowOfToken(int32_t token) const {
        for (int r = 0; r < Rows(); ++r)
            if (reinterpret_cast<SD_ROW_ITEM*>(List()->GetItemData(r))->lToken == token) return r;
        return -1;
    }
    bool Enabled(int id) const { return d->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    static std::vector<SHORT_DESCRIPTOR_ENTRY> Stored() {
        std::vector<SHORT_DESCRIPTOR_ENTRY> out;
        gApp.m_pDB->GetAllShortDescriptors(out, 1);
        return out;
    }
    static bool InNameList(const std::string& name) {
        return std::find(gApp.m_NameList.begin(), gApp.m_NameList.end(), name) != gApp.m_NameList.end();
    }
    // Every contract of the derivatives market, as the listing of instrument "ALL" must show it.
    static std::vector<int32_t> DerivativeTokens() {
        std::vector<ldb_security_info> all;
        gApp.m_pDB->ReadAllSecurityRecords(all);
        std::vector<int32_t> tokens;
        for (const ldb_security_info& s : all)
            if (s.lToken > 1000) tokens.push_back(s.lToken);
        return tokens;
    }

    CShortDescriptor* d = nullptr;
    int beeps = 0;
};

}  // namespace

// Ctrl+F9 opens the dialog with no name shown and Save disabled; Search with instrument "ALL"
// lists every contract of the derivatives market once and no underlying (tokens up to 1000); a
// selection that matches nothing says so; a second Ctrl+F9 leaves the open dialog as it is.
TEST_F(ShortDescriptorTest, CtrlF9OpensTheDialogAndSearchListsTheContracts) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    EXPECT_EQ(d->GetWindowTextString(), "Short Descriptor");
    EXPECT_EQ(gApp.GetDialog(CShortDescriptor::kDialogSlot), d);
    EXPECT_EQ(NameBoxItems(), std::vector<std::string>{"ALL"});
    EXPECT_EQ(Text(IDC_SD_NAME), "");
    EXPECT_EQ(Text(1034), "NORMAL");
    EXPECT_EQ(Text(1047), "ALL");
    EXPECT_FALSE(Enabled(IDC_SD_SAVE));
    for (int id : {1040, 1041, 1042, 1043, 1044}) EXPECT_FALSE(Enabled(id)) << id;

    Click(IDC_SD_SEARCH);
    std::vector<int32_t> listed;
    for (int r = 0; r < Rows(); ++r) listed.push_back(reinterpret_cast<SD_ROW_ITEM*>(List()->GetItemData(r))->lToken);
    std::vector<int32_t> expected = DerivativeTokens();
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(Text(IDC_SD_STATUS), "");
    const int future = RowOfToken(70001);
    ASSERT_GE(future, 0);
    ldb_security_info s{};
    ASSERT_EQ(gApp.m_pDB->GetSecurityByToken(70001, &s), 0);
    char expiry[16] = "";
    CUtility::SecondsToDateText(s.lExpiryDate, expiry);
    EXPECT_EQ(Cell(future, 1), "N");
    EXPECT_EQ(Cell(future, 2), std::string(s.cInstrumentName));
    EXPECT_EQ(Cell(future, 3), std::string(s.cSymbol));
    EXPECT_EQ(Cell(future, 4), "") << "series XX";
    EXPECT_EQ(Cell(future, 5), expiry);
    EXPECT_EQ(Cell(future, 6), "") << "no strike for a future";
    EXPECT_EQ(Cell(future, 7), "") << "option type XX";

    // A future's symbol that does not exist: nothing listed.
    ASSERT_NO_FATAL_FAILURE(ChooseInstrument(s.cInstrumentName));
    EXPECT_EQ(Rows(), 0) << "a contract field change empties the list";
    ASSERT_TRUE(Enabled(1040));
    qobject_cast<QLineEdit*>(W(1040))->setFocus();
    ASSERT_TRUE(dealerkeys::Type(d->GetSafeWidget(), "NOSUCH"));
    Click(IDC_SD_SEARCH);
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(Text(IDC_SD_STATUS), "No records found.");

    // The second command leaves the dialog and what it shows.
    EXPECT_EQ(PressCtrlF9(), d);
    EXPECT_EQ(Text(IDC_SD_STATUS), "No records found.");
    EXPECT_EQ(Text(1040), "NOSUCH");
}

// Add, rename, the same name again, a name in use, "ALL" typed, delete and a delete without a
// descriptor, each with its status; the database keeps one record for the contract, and the
// name box and the session's name list follow every change.
TEST_F(ShortDescriptorTest, SaveAddsRenamesAndDeletesAndTheNameListsFollow) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    Click(IDC_SD_SEARCH);
    const int first = RowOfToken(70001), second = RowOfToken(70002);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    struct Step {
        const char* name;
        int row;
        std::string typed;
        std::string status;
        std::string rowName;  // the row's column 0 afterwards
        std::vector<std::string> stored;
    };
    const Step steps[] = {
        {"add", first, "GOLDFUT", "Short Descriptor has been Added ", "GOLDFUT", {"GOLDFUT"}},
        {"rename", first, "GOLDNEAR", "Short Descriptor has been Modified ", "GOLDNEAR", {"GOLDNEAR"}},
        {"the same name again", first, "GOLDNEAR", "Short Descriptor has been Modified ", "GOLDNEAR", {"GOLDNEAR"}},
        {"another contract's name", second, "GOLDNEAR", "Short Descriptor already in use ", "", {"GOLDNEAR"}},
        {"ALL", second, "ALL", "", "", {"GOLDNEAR"}},
        {"delete", first, "", "Short Descriptor has been Deleted ", "", {}},
        {"delete without a descriptor", first, "", "Enter Valid Short Descriptor ", "", {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ClickRow(step.row);
        ASSERT_TRUE(Enabled(IDC_SD_SAVE));
        TypeName(step.typed);
        if (step.typed == "ALL") {
            // Typed, "ALL" lists every descriptor at once, and no row is left selected to save.
            EXPECT_EQ(Rows(), static_cast<int>(Stored().size()));
            for (int r = 0; r < Rows(); ++r) EXPECT_FALSE(Cell(r, 0).empty()) << r;
            EXPECT_FALSE(Enabled(IDC_SD_SAVE));
            TypeName("");
            Click(IDC_SD_SEARCH);  // the contracts again for the next steps
            continue;
        }
        Click(IDC_SD_SAVE);
        EXPECT_EQ(Text(IDC_SD_STATUS), step.status);
        EXPECT_EQ(Cell(step.row, 0), step.rowName);
        std::vector<std::string> stored;
        for (const SHORT_DESCRIPTOR_ENTRY& e : Stored()) stored.push_back(e.cText);
        EXPECT_EQ(stored, step.stored);
        std::vector<std::string> box{"", "ALL"};
        box.insert(box.end(), step.stored.begin(), step.stored.end());
        EXPECT_EQ(NameBoxItems(), box);
        for (const char* name : {"GOLDFUT", "GOLDNEAR"}) {
            const bool kept = std::find(step.stored.begin(), step.stored.end(), name) != step.stored.end();
            EXPECT_EQ(InNameList(name), kept) << name;
        }
    }
    EXPECT_EQ(std::count(gApp.m_NameList.begin(), gApp.m_NameList.end(), "GOLDNEAR"), 0);
}

// The name box: a blank typed between two letters goes with one beep, the caret where it was;
// no 16th character; letters in capitals.
TEST_F(ShortDescriptorTest, TheNameBoxTakesNoBlankAndNoSixteenthCharacter) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    TypeName("ab cd");
    EXPECT_EQ(Text(IDC_SD_NAME), "ABCD");
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(NameBox()->lineEdit()->cursorPosition(), 4);
    TypeName("ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(Text(IDC_SD_NAME), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(beeps, 1);
}

// Save is enabled by a selected row only, and a change of a contract field disables it again.
TEST_F(ShortDescriptorTest, SaveWaitsForASelectedRowAndAContractChangeTakesItAway) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    Click(IDC_SD_SEARCH);
    EXPECT_FALSE(Enabled(IDC_SD_SAVE));
    TypeName("ANY");
    EXPECT_FALSE(Enabled(IDC_SD_SAVE)) << "a name alone";
    ClickRow(0);
    EXPECT_TRUE(Enabled(IDC_SD_SAVE));
    ASSERT_NO_FATAL_FAILURE(ChooseInstrument(qobject_cast<QComboBox*>(W(1047))->itemText(1).toStdString()));
    EXPECT_FALSE(Enabled(IDC_SD_SAVE));
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(Text(IDC_SD_NAME), "");
}

// A name added here is what the watch's short-descriptor entry takes; once deleted it is refused.
TEST_F(ShortDescriptorTest, TheWatchEntryTakesANameAddedHereAndRefusesItDeleted) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    Click(IDC_SD_SEARCH);
    const int row = RowOfToken(70002);
    ASSERT_GE(row, 0);
    ClickRow(row);
    TypeName("SILVERX");
    Click(IDC_SD_SAVE);
    ASSERT_EQ(Text(IDC_SD_STATUS), "Short Descriptor has been Added ");

    auto enterInWatch = [&](const std::string& name) {
        QApplication::setActiveWindow(main->MainWindow());
        grid->SelectRow(watch->RowAtPosition(1), 1);
        grid->SetFocus();
        platform::PumpMessages();
        Press(Qt::Key_F4, Qt::NoModifier, grid->GetSafeWidget());
        Press(Qt::Key_Escape);
        TypeText(name);
        Press(Qt::Key_Return);
    };
    watch->ClearRow(watch->RowAtPosition(1));
    platform::ClearMessageBoxRecords();
    enterInWatch("SILVERX");
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(RowToken(1), 70002);

    QApplication::setActiveWindow(d->GetSafeWidget());
    ClickRow(row);
    TypeName("");
    Click(IDC_SD_SAVE);
    ASSERT_EQ(Text(IDC_SD_STATUS), "Short Descriptor has been Deleted ");
    watch->ClearRow(watch->RowAtPosition(1));
    platform::ClearMessageBoxRecords();
    enterInWatch("SILVERX");
    EXPECT_EQ(platform::MessageBoxRecords().size(), 1u);
    EXPECT_EQ(RowToken(1), 0);
    for (int i = 0; i < 2 && grid->IsEditing(); ++i) Press(Qt::Key_Escape);
}

// Sorting by a column compares the rows' own values: named rows by their names with the unnamed
// after them, and a second click sorts ascending again. Print hands the print view its lines.
TEST_F(ShortDescriptorTest, ColumnClicksSortAscendingAndPrintFillsThePrintView) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    Click(IDC_SD_SEARCH);
    ASSERT_GT(Rows(), 3);
    // Named against the listing's order, with unnamed rows between them.
    const int32_t alphaToken = reinterpret_cast<SD_ROW_ITEM*>(List()->GetItemData(Rows() - 1))->lToken;
    const int32_t betaToken = reinterpret_cast<SD_ROW_ITEM*>(List()->GetItemData(0))->lToken;
    ASSERT_EQ(gApp.m_pDB->AddOrRewriteSecDes(1, alphaToken, "ALPHA", 1), 0);
    ASSERT_EQ(gApp.m_pDB->AddOrRewriteSecDes(1, betaToken, "BETA", 1), 0);
    Click(IDC_SD_SEARCH);
    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click);
        ClickHeader(0);
        EXPECT_EQ(Cell(0, 0), "ALPHA");
        EXPECT_EQ(Cell(1, 0), "BETA");
        for (int r = 2; r < Rows(); ++r) EXPECT_EQ(Cell(r, 0), "") << r;
    }
    ClickHeader(5);
    for (int r = 1; r < Rows(); ++r) {
        const auto* a = reinterpret_cast<SD_ROW_ITEM*>(List()->GetItemData(r - 1));
        const auto* b = reinterpret_cast<SD_ROW_ITEM*>(List()->GetItemData(r));
        EXPECT_LE(a->lExpiry, b->lExpiry) << r;
    }

    CPrintView::Get().m_Lines.clear();
    platform::SetPrintPreviewHook([](const platform::PrintPreviewRecord&) { return IDCANCEL; });
    Click(IDC_SD_PRINT);
    platform::SetPrintPreviewHook(nullptr);
    const std::vector<std::string> lines = PreviewedList();
    ASSERT_EQ(lines.size(), static_cast<size_t>(3 + Rows()));
    EXPECT_EQ(lines[0], " Short Descriptor Print Info");
    EXPECT_EQ(lines[1], "End of Report");
    EXPECT_EQ(lines[2], "Short Desc Name     Mkt   Instr       Symbol          Ser     Exp Date         Str Price     Opt     ");
    // Each row's columns padded to the header's widths (the name to 21), the option type as it is.
    const size_t widths[] = {21, 6, 12, 16, 8, 17, 14};
    for (int r = 0; r < Rows(); ++r) {
        std::string line;
        for (int c = 0; c < 7; ++c) line += Cell(r, c) + std::string(widths[c] - Cell(r, c).size(), ' ');
        EXPECT_EQ(lines[3 + static_cast<size_t>(r)], line + Cell(r, 7)) << r;
    }
    const int alpha = RowOfToken(alphaToken);
    EXPECT_EQ(lines[3 + static_cast<size_t>(alpha)].substr(0, 22), "ALPHA                N");

    // An empty list has nothing to print.
    TypeName("NOBODY");
    Click(IDC_SD_SEARCH);
    EXPECT_EQ(Text(IDC_SD_STATUS), "Short Descriptor Not Found ");
    Click(IDC_SD_PRINT);
    EXPECT_EQ(Text(IDC_SD_STATUS), "No Data avilable for Printing");
}
