// The Order Entry Default dialog (165) in the running terminal: opened by a Yes to the logon's
// self-trade prevention question and by command 32809, driven by clicks and keys. Save's
// refusals on the status line, what it stores read back by the next logon, the self-trade
// prevention log, and the backup file written on leaving.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/utility.h"
#include "ldb/userkeys.h"
#include "orders/orderentrydefault.h"
#include "platform/paths.h"
#include "resources/commandids.h"
#include "session/appregistry.h"
#include "winbase/app.h"
#include "tests/common/app_log.h"
#include "tests/common/modal_dialog.h"
#include "tests/orders/order_app_fixture.h"
#include "tests/shell/shell_fixture.h"

namespace fs = std::filesystem;
using namespace orderstest;
using namespace resources;

namespace {

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The dialog as the dealer works it.
class DialogHand {
public:
    explicit DialogHand(COrderEntryDefault& d) : m_d(d) {}
    QWidget* W(int id) const { return m_d.GetDlgItem(id)->GetSafeWidget(); }
    void Click(int id) const {
        auto* b = dynamic_cast<QAbstractButton*>(W(id));
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        platform::PumpMessages();
    }
    QLineEdit* Line(int id) const {
        if (auto* combo = dynamic_cast<QComboBox*>(W(id))) return combo->lineEdit();
        return dynamic_cast<QLineEdit*>(W(id));
    }
    // The field emptied, then the keys typed.
    void Type(int id, const std::string& keys) const {
        QLineEdit* e = Line(id);
        ASSERT_NE(e, nullptr) << id;
        e->setFocus();
        QTest::keyClick(e, Qt::Key_End);
        while (!e->text().isEmpty()) QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, QString::fromStdString(keys));
        platform::PumpMessages();
    }
    // The list's next entry by the Down key.
    void Down(int id) const {
        QTest::keyClick(W(id), Qt::Key_Down);
        platform::PumpMessages();
    }
    std::string Text(int id) const {
        std::string text;
        m_d.GetDlgItemText(id, text);
        return text;
    }
    bool Enabled(int id) const { return m_d.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    bool Shown(int id) const { return m_d.GetDlgItem(id)->IsWindowVisible() != FALSE; }
    bool Checked(int id) const { return m_d.IsDlgButtonChecked(id) == BST_CHECKED; }
    std::string Save() const {
        Click(IDC_OED_SAVE);
        return Text(IDC_OED_STATUS);
    }

private:
    COrderEntryDefault& m_d;
};

// The terminal with its application object, whose commands the menu runs.
class OrderDefaultsTest : public shelltest::WithMenuCommands<OrderAppFixture> {
protected:
    void SetUp() override {
        WithMenuCommands::SetUp();
        if (HasFatalFailure()) return;
        COrderEntryDefault::Install();
        // The self-trade prevention log's drive, with its data root.
        for (int m : {0, 1}) SetConfigField(gApp.m_Config[m].m_Record, *FindConfigField("ReportDrive"), "R");
        fs::create_directories(platform::DataFolder() / "R" / "ZortCOData-KWL");
    }
    void TearDown() override {
        VEVARORADEre::SetCommandTarget(ID_ORDER_ENTRY_DEFAULT, {});
        WithMenuCommands::TearDown();
    }

    // The self-trade prevention log's texts (the lines under their time stamps).
    static std::vector<std::string> StpLines() {
        std::vector<std::string> lines;
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(platform::DataFolder(), ec)) {
            if (e.path().filename() != "stp.log" || e.path().parent_path().filename() != "User25") continue;
            std::ifstream in(e.path());
            for (std::string line; std::getline(in, line);)
                if (line.rfind("Self Trade", 0) == 0) lines.push_back(line);
        }
        return lines;
    }
    static fs::path Backup() { return CUtility::ToLocalPath(COrderEntryDefault::BackupPath(1)); }

    // Opens the dialog by its command as the menu does, once the command is alive.
    bool WithDialogByCommand(const std::function<void(COrderEntryDefault&)>& look) {
        EXPECT_TRUE(main->IsCommandEnabled(ID_ORDER_ENTRY_DEFAULT));
        return modaltest::WithModalDialog<COrderEntryDefault>(
            [&] { main->SendMessage(WM_COMMAND, ID_ORDER_ENTRY_DEFAULT, 0); }, look);
    }
    void AddClients() {
        auto client = [](const char* account) {
            ldb_client_info c{};
            std::strcpy(c.cAccountNumber, account);
            std::strcpy(c.cName, "INVENTED CLIENT");
            std::strcpy(c.cMemberId, "M0001");
            return c;
        };
        ASSERT_EQ(db->RestoreClients({client("CLIENT1"), client("CLIENT2")}), 0);
    }
};

}  // namespace

// The question at the first logon opens the dialog; its refusals keep the status line's texts;
// leaving without a stored record leaves the backup empty (an earlier one truncated) and private.
TEST_F(OrderDefaultsTest, TheLogonsQuestionOpensItAndSavesRefusalsShowOnTheStatusLine) {
    boxAnswer = IDYES;
    bool seen = false;
    fs::path backup;
    const bool looked = modaltest::WithModalDialog<COrderEntryDefault>([&] { LogOn(); }, [&](COrderEntryDefault& d) {
        seen = true;
        DialogHand h(d);
        // A backup left from an earlier day, readable by anyone.
        backup = Backup();
        fs::create_directories(backup.parent_path());
        std::ofstream(backup) << "stale backup";
        fs::permissions(backup,
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
        EXPECT_EQ(d.Market(), 1);
        // A new user: defaults off, every default field with them.
        EXPECT_TRUE(h.Checked(IDC_OED_DISABLE));
        EXPECT_TRUE(h.Checked(IDC_OED_STP_PASSIVE));
        EXPECT_FALSE(h.Enabled(IDC_OED_MARKET_TYPE));
        EXPECT_FALSE(h.Enabled(IDC_OED_QTY_REG_LOT));
        EXPECT_TRUE(h.Enabled(IDC_OED_STP_ACTIVE));
        EXPECT_FALSE(h.Shown(IDC_OED_MARKET));
        EXPECT_FALSE(h.Shown(IDC_OED_CURRENCY_CHECK));
        EXPECT_EQ(h.Save(), kOedNoChanges);

        h.Click(IDC_OED_ENABLE);
        EXPECT_TRUE(h.Enabled(IDC_OED_MARKET_TYPE));
        EXPECT_TRUE(h.Enabled(IDC_OED_PRO_CLIENT));
        EXPECT_FALSE(h.Enabled(IDC_OED_KEEP_PARTICIPANT));
        EXPECT_FALSE(h.Enabled(IDC_OED_QTY_DEFAULT_EDIT));
        EXPECT_FALSE(h.Enabled(IDC_OED_REMARKS));
        h.Click(IDC_OED_KEEP_ACCOUNT);
        EXPECT_TRUE(h.Enabled(IDC_OED_KEEP_PARTICIPANT));
        EXPECT_FALSE(h.Enabled(IDC_OED_PRO_CLIENT));
        h.Click(IDC_OED_KEEP_ACCOUNT);

        // The PAN field keeps letters, digits and '_' only.
        h.Type(IDC_OED_PAN, "AB-CDE 234F");
        EXPECT_EQ(h.Text(IDC_OED_PAN), "ABCDE234F");
        h.Click(IDC_OED_QTY_DEFAULT);
        EXPECT_TRUE(h.Enabled(IDC_OED_QTY_DEFAULT_EDIT));
        struct Case {
            const char* name;
            const char* pan;
            const char* quantity;
            const char* status;
        } cases[] = {
            {"nine characters of PAN", "ABCDE234F", "", kOedInvalidPan},
            {"eleven typed, ten kept, one a blank removed", "ABCDE 1234F", "", kOedEnterDefaultQty},
            {"an exempt PAN and no quantity", "PAN_EXEMPT", "", kOedEnterDefaultQty},
            {"no PAN and a zero quantity", "", "0", kOedInvalidDefaultQty},
            {"a quantity with a letter", "", "12a", kOedInvalidDefaultQty},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            h.Type(IDC_OED_PAN, c.pan);
            h.Type(IDC_OED_QTY_DEFAULT_EDIT, c.quantity);
            EXPECT_EQ(h.Save(), c.status);
        }
        // The market type's choice clears the line.
        h.Down(IDC_OED_MARKET_TYPE);
        h.Type(IDC_OED_QTY_DEFAULT_EDIT, "25");
        // A client outside the client master.
        h.Down(IDC_OED_PRO_CLIENT);
        EXPECT_TRUE(h.Shown(IDC_OED_ACCOUNT));
        h.Type(IDC_OED_ACCOUNT, "NOSUCH");
        EXPECT_EQ(h.Save(), kOedUnknownClient);
        // The refused field has the dialog's focus.
        QWidget* focus = d.GetSafeWidget()->focusWidget();
        EXPECT_TRUE(focus == h.W(IDC_OED_ACCOUNT) || focus == h.Line(IDC_OED_ACCOUNT));
        h.Click(IDC_OED_EXIT);
    });
    ASSERT_TRUE(looked);
    ASSERT_TRUE(seen);
    // Nothing was stored: the empty backup took the earlier one's place, for the user alone.
    ASSERT_TRUE(fs::exists(backup));
    EXPECT_EQ(fs::file_size(backup), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(backup.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The logon kept the passive option and logged it once; the refusals logged nothing.
    EXPECT_EQ(gApp.m_nStpDefault, 0);
    EXPECT_EQ(StpLines(), std::vector<std::string>{"Self Trade Prevention Option has been set to  'Cancel Passive Order'."});
}

// Command 32809 opens it after the logon; a save stores the record and the registry values, which
// the next logon reads back into the session copies; the backup holds the stored record.
TEST_F(OrderDefaultsTest, WhatSaveStoresTheNextLogonReadsBackAndTheBackupHoldsTheRecord) {
    LogOn();
    AddClients();
    const size_t logged = StpLines().size();
    ASSERT_TRUE(WithDialogByCommand([&](COrderEntryDefault& d) {
        DialogHand h(d);
        h.Click(IDC_OED_ENABLE);
        h.Click(IDC_OED_QTY_DEFAULT);
        h.Type(IDC_OED_QTY_DEFAULT_EDIT, "25");
        h.Down(IDC_OED_PRO_CLIENT);
        h.Type(IDC_OED_ACCOUNT, "CLIENT2");
        h.Click(IDC_OED_KEEP_ACCOUNT);
        h.Click(IDC_OED_KEEP_PARTICIPANT);
        h.Click(IDC_OED_COL_ORDER);
        h.Click(IDC_OED_STP_ACTIVE);
        h.Type(IDC_OED_PAN, "ABCDE1234F");
        h.Click(IDC_OED_SLICING);
        h.Click(IDC_OED_ACCOUNT_WARNING);  // on for a new user: now off
        EXPECT_EQ(h.Save(), kOedStored);
        // The session copies the order window reads took it at once.
        EXPECT_EQ(gApp.m_nOrderEntryDefault[1], 1);
        EXPECT_EQ(gApp.m_OrderDefaults[1].iValues[0], 2);
        EXPECT_STREQ(gApp.m_OrderDefaults[1].cText1, "25");
        EXPECT_STREQ(gApp.m_OrderDefaults[1].cText3, "CLIENT2");
        EXPECT_EQ(gApp.m_bOrderDefaultsBook, 1);
        EXPECT_EQ(gApp.m_nStpDefault, 1);
        EXPECT_EQ(gApp.m_strProPan, "ABCDE1234F");
        // The registry values, in the formats the next logon parses.
        const std::pair<const char*, const char*> values[] = {
            {"Order Entry Default", "1;0"}, {"Client Detail", "1;;0;1;"}, {"Cross Currency Value", "0:"},
            {"COL Default Value", "1"},     {"STP Default Value", "1"},     {"PRO PAN Value", "ABCDE1234F"},
            {"User Level Order Slicing Value", "1"},
        };
        for (const auto& [name, value] : values) {
            std::string stored;
            CAppRegistry().ReadUserValue(name, stored, 1);
            EXPECT_EQ(stored, value) << name;
        }
        // Once more without a change: nothing stored, nothing logged.
        EXPECT_EQ(h.Save(), kOedNoChanges);
        h.Click(IDC_OED_EXIT);
    }));
    EXPECT_EQ(StpLines().size(), logged + 1);
    EXPECT_EQ(StpLines().back(), "Self Trade Prevention Option has been set to  'Cancel Active Order'.");

    // The backup: the 54 bytes of the stored record.
    ldb_orderdefaults_info expected{};
    std::strcpy(expected.cText1, "25");
    expected.iValues[0] = 2;
    expected.iValues[1] = 1;
    expected.iValues[2] = 2;
    std::strcpy(expected.cText3, "CLIENT2");
    EXPECT_EQ(Slurp(Backup()), std::string(reinterpret_cast<const char*>(&expected), sizeof expected));
    struct stat st {};
    ASSERT_EQ(::stat(Backup().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The next logon reads everything back.
    SignOff();
    gApp.m_OrderDefaults[1] = {};
    gApp.m_nStpDefault = 0;
    gApp.m_strProPan.clear();
    gApp.m_ClientDetail[1] = {};
    gApp.m_nColDefault = 0;
    gApp.m_nOrderEntryDefault2[1] = 1;
    platform::ClearMessageBoxRecords();
    LogOn();
    for (const auto& box : platform::MessageBoxRecords())  // no question: the option is stored
        EXPECT_NE(box.caption, "Self Trade Prevention Option");
    EXPECT_EQ(gApp.m_nOrderEntryDefault[1], 1);
    EXPECT_EQ(gApp.m_nOrderEntryDefault2[1], 0);
    EXPECT_EQ(std::memcmp(&gApp.m_OrderDefaults[1], &expected, sizeof expected), 0);
    EXPECT_EQ(gApp.m_bOrderDefaultsBook, 1);
    EXPECT_EQ(gApp.m_nStpDefault, 1);
    EXPECT_EQ(gApp.m_strProPan, "ABCDE1234F");
    EXPECT_EQ(gApp.m_ClientDetail[1].m_bOrderSlicing, 1);
    EXPECT_EQ(gApp.m_ClientDetail[1].a, 1);  // the order window keeps the last account
    EXPECT_EQ(gApp.m_ClientDetail[1].b, 1);  // and the last participant
    EXPECT_EQ(gApp.m_nColDefault, 1);
    EXPECT_EQ(StpLines().size(), logged + 1);
    // The PAN never reaches the application log.
    EXPECT_EQ(ApplicationLogText().find("ABCDE1234F"), std::string::npos);

    // Opened again: the stored values shown; back to the passive option, then the defaults off.
    ASSERT_TRUE(WithDialogByCommand([&](COrderEntryDefault& d) {
        DialogHand h(d);
        EXPECT_TRUE(h.Checked(IDC_OED_ENABLE));
        EXPECT_TRUE(h.Checked(IDC_OED_QTY_DEFAULT));
        EXPECT_EQ(h.Text(IDC_OED_QTY_DEFAULT_EDIT), "25");
        EXPECT_TRUE(h.Shown(IDC_OED_ACCOUNT));
        EXPECT_EQ(h.Text(IDC_OED_ACCOUNT), "CLIENT2");
        EXPECT_TRUE(h.Checked(IDC_OED_STP_ACTIVE));
        EXPECT_EQ(h.Text(IDC_OED_PAN), "ABCDE1234F");
        // A new PAN alone is a change to store, not "nothing to save".
        h.Type(IDC_OED_PAN, "PQRST9876Z");
        EXPECT_EQ(h.Save(), kOedStored);
        std::string pan;
        CAppRegistry().ReadUserValue("PRO PAN Value", pan, 1);
        EXPECT_EQ(pan, "PQRST9876Z");
        h.Click(IDC_OED_STP_PASSIVE);
        EXPECT_EQ(h.Save(), kOedStored);
        h.Click(IDC_OED_DISABLE);
        EXPECT_FALSE(h.Enabled(IDC_OED_QTY_DEFAULT_EDIT));
        EXPECT_EQ(h.Save(), kOedStored);
        EXPECT_EQ(gApp.m_nOrderEntryDefault[1], 0);
        EXPECT_EQ(gApp.m_OrderDefaults[1].iValues[0], 0);
        EXPECT_EQ(h.Save(), kOedNoChanges);
        QTest::keyClick(d.GetSafeWidget(), Qt::Key_Escape);
    }));
    EXPECT_EQ(StpLines().size(), logged + 2);
    EXPECT_EQ(StpLines().back(), "Self Trade Prevention Option has been set to  'Cancel Passive Order'.");
    // Cancel writes the backup too: the record is still stored.
    EXPECT_EQ(Slurp(Backup()).size(), sizeof expected);

    // A stored record holding a line feed (a market type of 10 from elsewhere) is backed up as a
    // text file is: CR LF in its place.
    ORDER_DEFAULTS odd{};
    odd.rec = expected;
    odd.rec.iValues[1] = 10;
    odd.iMarket = 1;
    ASSERT_EQ(db->WriteOrderDefaults(odd), 0);
    ASSERT_TRUE(WithDialogByCommand([&](COrderEntryDefault& d) { QTest::keyClick(d.GetSafeWidget(), Qt::Key_Escape); }));
    std::string bytes(reinterpret_cast<const char*>(&odd.rec), sizeof odd.rec);
    bytes.insert(38, 1, '\r');
    EXPECT_EQ(Slurp(Backup()), bytes);
}
