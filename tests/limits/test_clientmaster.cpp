// The client master (Ctrl+Shift+M) in the logged-on terminal: search, add, modify and delete, as
// the dealer clicks and types them.
#include "tests/limits/limits_fixture.h"

#include "ldb/rdmdb.h"
#include "ldb/userkeys.h"
#include "shell/appcommands.h"

namespace limitstest {
namespace {

// Drives the client master as a dealer does, with typed text, clicks and keys, and checks the
// status line, the focus, the enabled buttons and the list. Clients are seeded straight into the
// database the dialog works on, so results can be checked in the list while it is open and in the
// store once it has closed. Questions are answered from yesNoAnswer, which must be set before the
// press that asks. The list starts empty, so a test has to search or add before it can select a
// row; rows count from 0 in account order.
class ClientMasterTest : public ClientMasterFixture {
protected:
    // No name is passed: the helper makes it from the account, so MOD2 gets "CLIENT MOD2", which
    // the modify test relies on.
    static void Seed(const std::string& account, const std::string& participant, const std::string& pan) {
        oetest::AddClientAccount(account, participant, pan);
    }
    static bool FocusIs(CDialog& d, int id) { return CWidgetWnd::GetFocus() == d.GetDlgItem(id); }
    // A participant of the master the logon downloaded.
    static std::string KnownParticipant() {
        // The result is empty if the lookup does not return 0, so the caller's assertion stops
        // there instead of going on with a participant that Add would refuse.
        ldb_participant_info p{};
        return gApp.m_pDB->GetParticpantInfo(1, "PART100", &p) == 0 ? "PART100" : "";
    }
};

// The accounts are seeded out of order, and AB0 of another member would come first under the
// prefix "AB" if the search did not keep to the member's own.
TEST_F(ClientMasterTest, TheKeysOpenItAndItsSearchesTakePrefixesByteForByte) {
    Seed("CD1", "", "ABCDE1234F");
    Seed("AB2", "", "ABCDE1234F");
    Seed("ABX", "", "PAN_EXEMPT");
    Seed("AB1", "", "ABCDE1234F");
    Seed("UND1", "", "_UNDERLINE");
    AddForeignClient("AB0");
    // Set inside the dialog, so a run in which the callback was never reached can't pass.
    bool seen = false;
    ASSERT_TRUE(WithMaster(false, [&](CClientMasterDlg& d, Hand& h) {
        seen = true;
        EXPECT_EQ(d.GetWindowTextString(), "Client Master");
        EXPECT_EQ(h.Headings(IDC_CLM_LIST), (std::vector<std::string>{"Account No.", "Participant Id", "Client Name", "PAN"}));
        EXPECT_TRUE(h.Column(IDC_CLM_LIST, 0).empty());  // nothing until the first search
        EXPECT_FALSE(h.Enabled(IDC_CLM_MODIFY));
        EXPECT_FALSE(h.Enabled(IDC_CLM_DELETE));
        struct CASE {
            const char* account;
            const char* pan;
            std::vector<std::string> rows;
        };
        // An empty field does not filter. If "_" were a wildcard, the search for the PAN "_" would
        // return all five clients and not just UND1.
        const CASE cases[] = {
            {"", "", {"AB1", "AB2", "ABX", "CD1", "UND1"}},  // the member's only, in account order
            {"AB", "", {"AB1", "AB2", "ABX"}},
            // A "_" is a character like any other, never a wildcard.
            {"", "_", {"UND1"}},
            {"", "PAN_", {"ABX"}},
            {"ZZ", "", {}},
        };
        for (const CASE& c : cases) {
            SCOPED_TRACE(std::string(c.account) + "/" + c.pan);
            h.Type(IDC_CLM_ACCOUNT, c.account);
            h.Type(IDC_CLM_PAN, c.pan);
            h.Click(IDC_CLM_SEARCH);
            EXPECT_EQ(h.Column(IDC_CLM_LIST, 0), c.rows);
            // A search with hits leaves a single blank in the status line, not an empty string.
            EXPECT_EQ(h.Text(IDC_CLM_STATUS), c.rows.empty() ? kClmNoRecords : " ");
        }
        h.Key(Qt::Key_Escape);
    }));
    EXPECT_TRUE(seen);

    // A restricted user is refused before any dialog opens.
    platform::ClearMessageBoxRecords();
    gApp.m_MarketSession[1].m_nUserCategory = 3;
    gApp.m_MarketSession[1].m_nUserType = 0;
    bool opened = false;
    // The callback would run only if a client master opened, so opened has to stay false.
    modaltest::WithModalDialog<CClientMasterDlg>([&] { PressOnWatch(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier); },
                                                 [&](CClientMasterDlg&) { opened = true; });
    EXPECT_FALSE(opened);
    ASSERT_EQ(Boxes().size(), 1u);
    // rfind at position 0 is a starts-with test; the rest of the text is not checked.
    EXPECT_EQ(Boxes()[0].rfind("This functionality is not available since a user with restricted functionalities", 0), 0u);
}

// Each refused row has a single fault, so its status names the check that caught it. CLA0 is
// refused every time and must be absent from the store at the end.
TEST_F(ClientMasterTest, AddChecksTheFieldsInOrderAndTheStoredPanRule) {
    const std::string participant = KnownParticipant();
    ASSERT_FALSE(participant.empty());
    AddForeignClient("OTHER1");
    ASSERT_TRUE(WithMaster(false, [&](CClientMasterDlg& d, Hand& h) {
        struct CASE {
            const char* account;
            const char* name;
            const char* participant;
            const char* pan;  // typed
            const char* status;
            // The control that has the focus after Add: the list on success, otherwise a field to
            // correct. An incomplete entry goes to the account even when the name is what is
            // missing.
            int focus;
        };
        // CASE holds bare pointers, so this string must outlive the table that uses its c_str().
        const std::string part = participant;
        // A PAN need not follow the letters-digits-letter pattern: 1234567890 and ABCDEFGHIJ pass,
        // while the nine characters of ABCDE1234 do not. A name of blanks counts as empty.
        const CASE cases[] = {
            {"ACCOUNT", "NAME", "", "ABCDE1234F", kClmAccountWord, IDC_CLM_ACCOUNT},
            {"M0001", "NAME", "", "ABCDE1234F", "Client Account Number cannot be trading member's own Trading Member Id.",
             IDC_CLM_ACCOUNT},
            {"CLA0", "NAME", "P9", "ABCDE1234F", kClmParticipantInvalid, IDC_CLM_PARTICIPANT},
            {"CLA0", "", "", "ABCDE1234F", kClmIncomplete, IDC_CLM_ACCOUNT},
            {"CLA0", "  ", "", "ABCDE1234F", kClmIncomplete, IDC_CLM_ACCOUNT},
            {"CLA0", "NAME", "", "", kClmPanMandatory, IDC_CLM_PAN},
            {"CLA0", "NAME", "", "ABCDE1234", kClmInvalidPanId, IDC_CLM_PAN},
            {"CLA1", "NAME1", "", "PAN_EXEMPT", kClmAdded, IDC_CLM_LIST},
            {"CLA2", "NAME2", part.c_str(), "pan_exempt", kClmAdded, IDC_CLM_LIST},
            {"CLA3", "TEST CLIENT", "", "ABCDE1234F", kClmAdded, IDC_CLM_LIST},
            {"CLA4", "NAME4", "", "1234567890", kClmAdded, IDC_CLM_LIST},
            {"CLA5", "NAME5", "", "ABCDEFGHIJ", kClmAdded, IDC_CLM_LIST},
            {"CLA1", "AGAIN", "", "ABCDE1234F", kClmAccountExists, IDC_CLM_ACCOUNT},
            // Another member's account is another record.
            {"OTHER1", "MINE", "", "ABCDE1234F", kClmAdded, IDC_CLM_LIST},
        };
        for (const CASE& c : cases) {
            SCOPED_TRACE(std::string(c.account) + " " + c.pan + " " + c.status);
            // The account has to be typed before the click: after a successful add the Add button
            // stays off until this field is edited.
            h.Type(IDC_CLM_ACCOUNT, c.account);
            h.Type(IDC_CLM_NAME, c.name);
            h.Type(IDC_CLM_PARTICIPANT, c.participant);
            h.Type(IDC_CLM_PAN, c.pan);
            h.Click(IDC_CLM_ADD);
            EXPECT_EQ(h.Text(IDC_CLM_STATUS), c.status);
            EXPECT_TRUE(FocusIs(d, c.focus));
            // Made a std::string so that the texts are compared and not the pointers.
            if (std::string(c.status) == kClmAdded) {
                // The new row is selected, the edits emptied, Add off until the account edit.
                const std::vector<int> selected = h.Selected(IDC_CLM_LIST);
                // An ASSERT and not an EXPECT, for the next line reads selected[0].
                ASSERT_EQ(selected.size(), 1u);
                EXPECT_EQ(h.Column(IDC_CLM_LIST, 0)[static_cast<size_t>(selected[0])], c.account);
                EXPECT_EQ(h.Text(IDC_CLM_ACCOUNT), "");
                EXPECT_FALSE(h.Enabled(IDC_CLM_ADD));
                EXPECT_TRUE(h.Enabled(IDC_CLM_MODIFY));
            }
        }
        // One row for each successful add, six in all: the refused entries left no row, and the
        // lower-case pan_exempt shows in upper case.
        EXPECT_EQ(h.Column(IDC_CLM_LIST, 3), (std::vector<std::string>{"PAN_EXEMPT", "PAN_EXEMPT", "ABCDE1234F",
                                                                        "1234567890", "ABCDEFGHIJ", "ABCDE1234F"}));
        // Row 1 is CLA2, the one client added with a participant.
        EXPECT_EQ(h.Column(IDC_CLM_LIST, 1)[1], participant);
        EXPECT_EQ(h.Column(IDC_CLM_LIST, 2)[2], "TEST CLIENT");
        // Typing keeps letters and digits (blanks in the name, "_" in the PAN only), in upper case.
        h.Type(IDC_CLM_ACCOUNT, "ab-c 1_");
        EXPECT_EQ(h.Text(IDC_CLM_ACCOUNT), "ABC1");
        h.Type(IDC_CLM_NAME, "new-client");
        EXPECT_EQ(h.Text(IDC_CLM_NAME), "NEWCLIENT");
        h.Type(IDC_CLM_NAME, "new client");
        EXPECT_EQ(h.Text(IDC_CLM_NAME), "NEW CLIENT");
        h.Type(IDC_CLM_PAN, "a_b-c");
        EXPECT_EQ(h.Text(IDC_CLM_PAN), "A_BC");
    }));
    // OTHER1 is now there for this member too: the other member's record with the same account did
    // not block it.
    EXPECT_EQ(MemberAccounts(), (std::vector<std::string>{"CLA1", "CLA2", "CLA3", "CLA4", "CLA5", "OTHER1"}));
    // The record carries the member and the user of the dialog's market.
    ldb_client_info stored{};
    // Account and member together are enough to find the record.
    ldbtext::SetField(stored.cAccountNumber, "CLA3");
    ldbtext::SetField(stored.cMemberId, "M0001");
    EXPECT_EQ(gApp.m_pDB->GetClientRecord(stored), LDB_EXISTS);
}

// The Modify button works in two steps: the first press copies the selected row into the edits and
// locks the account, the second asks and then stores. ModificationPending tells whether the second
// step is still open.
TEST_F(ClientMasterTest, ModifyLoadsOnTheFirstPressAndAppliesOnTheSecond) {
    // The PANs differ in the last letter, so loading the wrong row would show.
    Seed("MOD1", "", "ABCDE1234F");
    Seed("MOD2", "", "ABCDE1234G");
    // Reads the name from the database and not from the list. The search writes its hits through
    // pResults into found; taking the first is enough here, since neither MOD1 nor MOD2 is a
    // prefix of the other.
    auto storedName = [](const std::string& account) {
        std::vector<ldb_client_info> found;
        CLIENT_SEARCH s;
        ldbtext::SetField(s.cAccount, account);
        s.pResults = &found;
        s.nMarket = 1;
        gApp.m_pDB->SearchClientDB(s);
        return found.empty() ? std::string() : ldbtext::Text(found[0].cName);
    };
    // Starts true, so the check after the dialog fails unless the callback gets to its last line.
    bool open = true;
    ASSERT_TRUE(WithMaster(false, [&](CClientMasterDlg& d, Hand& h) {
        h.Click(IDC_CLM_SEARCH);
        // Row 1 is MOD2.
        h.ClickRow(IDC_CLM_LIST, 1);
        ASSERT_TRUE(h.Enabled(IDC_CLM_MODIFY));
        h.Click(IDC_CLM_MODIFY);
        EXPECT_EQ(h.Text(IDC_CLM_ACCOUNT), "MOD2");
        EXPECT_EQ(h.Text(IDC_CLM_NAME), "CLIENT MOD2");
        EXPECT_EQ(h.Text(IDC_CLM_PAN), "ABCDE1234G");
        // The account identifies the record, so it can't be edited while a modification is
        // pending; searching and uploading are off as well.
        EXPECT_FALSE(h.Enabled(IDC_CLM_ACCOUNT));
        EXPECT_FALSE(h.Enabled(IDC_CLM_SEARCH));
        EXPECT_FALSE(h.Enabled(IDC_CLM_UPLOAD));
        EXPECT_TRUE(FocusIs(d, IDC_CLM_PARTICIPANT));
        EXPECT_EQ(h.Text(IDC_CLM_STATUS), kClmModifyStart);
        // The stored name's blank is kept: as it stands nothing changed.
        yesNoAnswer = IDYES;
        // The question comes before the comparison, so even an unchanged record is asked about;
        // the count at the end includes it.
        h.Click(IDC_CLM_MODIFY);
        EXPECT_EQ(h.Text(IDC_CLM_STATUS), kClmUnchanged);
        // The trailing blank is dropped on storing and the inner ones are kept: the check after
        // closing finds "CLIENT MOD 2".
        h.Type(IDC_CLM_NAME, "CLIENT MOD 2 ");
        h.Click(IDC_CLM_MODIFY);
        EXPECT_EQ(h.Text(IDC_CLM_STATUS), kClmModified);
        EXPECT_TRUE(h.Enabled(IDC_CLM_ACCOUNT));
        EXPECT_EQ(h.Selected(IDC_CLM_LIST), (std::vector<int>{1}));
        // The same again: nothing changed, the modification stays pending.
        h.ClickRow(IDC_CLM_LIST, 1);
        h.Click(IDC_CLM_MODIFY);
        h.Click(IDC_CLM_MODIFY);
        EXPECT_EQ(h.Text(IDC_CLM_STATUS), kClmUnchanged);
        EXPECT_FALSE(h.Enabled(IDC_CLM_ACCOUNT));
        EXPECT_FALSE(h.Enabled(IDC_CLM_ADD));
        EXPECT_TRUE(d.ModificationPending());
        // The modification is still pending, so one change and one more press store it without
        // loading the row again.
        h.Type(IDC_CLM_PAN, "PAN_EXEMPT");
        h.Click(IDC_CLM_MODIFY);
        EXPECT_EQ(h.Text(IDC_CLM_STATUS), kClmModified);
        // No at the question: back to browsing, nothing stored; the next press loads the row again.
        yesNoAnswer = IDNO;
        h.ClickRow(IDC_CLM_LIST, 0);
        h.Click(IDC_CLM_MODIFY);
        h.Type(IDC_CLM_NAME, "NOTSTORED");
        h.Click(IDC_CLM_MODIFY);
        EXPECT_EQ(h.Text(IDC_CLM_ACCOUNT), "");
        EXPECT_TRUE(h.Enabled(IDC_CLM_ACCOUNT));
        EXPECT_TRUE(FocusIs(d, IDC_CLM_ACCOUNT));
        EXPECT_FALSE(d.ModificationPending());
        h.ClickRow(IDC_CLM_LIST, 0);
        h.Click(IDC_CLM_MODIFY);
        // The old name and not NOTSTORED: the text typed before the No is gone.
        EXPECT_EQ(h.Text(IDC_CLM_NAME), "CLIENT MOD1");
        // Esc leaves the modification and not the dialog; the next Esc closes it.
        h.Key(Qt::Key_Escape);
        EXPECT_TRUE(d.GetSafeWidget()->isVisible());
        EXPECT_FALSE(d.ModificationPending());
        EXPECT_EQ(h.Text(IDC_CLM_NAME), "");
        EXPECT_TRUE(h.Enabled(IDC_CLM_ACCOUNT));
        // Esc puts the focus on Search, whereas the No above put it on the account.
        EXPECT_TRUE(FocusIs(d, IDC_CLM_SEARCH));
        h.Key(Qt::Key_Escape);
        // The widget may be gone once the dialog has closed, so the null test goes first.
        open = d.GetSafeWidget() != nullptr && d.GetSafeWidget()->isVisible();
    }));
    EXPECT_FALSE(open);
    EXPECT_EQ(storedName("MOD2"), "CLIENT MOD 2");
    EXPECT_EQ(storedName("MOD1"), "CLIENT MOD1");
    const std::vector<std::string> asked = Boxes();
    // Five second presses: unchanged, new name, unchanged, new PAN, and the one answered No.
    // Loading a row does not ask, and neither does Esc.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), kClmModifyQuestion), 5);
}

// A delete that fails says so; a deleted client that was the default account leaves it.
TEST_F(ClientMasterTest, DeleteReportsWhatItCouldNotDeleteAndResetsTheDefaultAccount) {
    Seed("DEL1", "", "ABCDE1234F");
    Seed("DEL2", "", "ABCDE1234F");
    Seed("KEEP1", "", "ABCDE1234F");
    ORDER_DEFAULTS defaults{};
    // DEL1 is made the default account of market 1, so deleting it must also change the defaults.
    ldbtext::SetField(defaults.rec.cText3, "DEL1");
    defaults.rec.iValues[2] = 2;
    defaults.iMarket = 1;
    ASSERT_EQ(gApp.m_pDB->WriteOrderDefaults(defaults), LDB_OK);
    yesNoAnswer = IDYES;
    ASSERT_TRUE(WithMaster(false, [&](CClientMasterDlg&, Hand& h) {
        h.Click(IDC_CLM_SEARCH);
        h.ClickRow(IDC_CLM_LIST, 0);
        // Ctrl adds the row to the selection instead of replacing it.
        h.ClickRow(IDC_CLM_LIST, 1, Qt::ControlModifier);
        ASSERT_EQ(h.Selected(IDC_CLM_LIST), (std::vector<int>{0, 1}));
        // DEL2 goes meanwhile (another window of the terminal).
        ldb_client_info gone{};
        ldbtext::SetField(gone.cAccountNumber, "DEL2");
        ldbtext::SetField(gone.cMemberId, "M0001");
        // Deleted directly in the database, after the dialog has listed and selected DEL2.
        ASSERT_EQ(gApp.m_pDB->DeleteClient(gone), LDB_OK);
        h.Click(IDC_CLM_DELETE);
        // DEL1 is deleted; DEL2 is no longer there and counts as failed, hence 1 of 2.
        EXPECT_EQ(h.Text(IDC_CLM_STATUS), " 1 of 2 selected entries could not be deleted ");
        // The failed entry leaves the list as well: the list follows the store, not the outcome of
        // the single deletes.
        EXPECT_EQ(h.Column(IDC_CLM_LIST, 0), (std::vector<std::string>{"KEEP1"}));
        EXPECT_FALSE(h.Enabled(IDC_CLM_DELETE));
        // Select All and Delete: every entry goes, and then there is nothing to select.
        h.Click(IDC_CLM_SELECT_ALL);
        h.Click(IDC_CLM_DELETE);
        EXPECT_EQ(h.Text(IDC_CLM_STATUS), kClmDeleted);
        h.Click(IDC_CLM_SELECT_ALL);
        EXPECT_EQ(h.Text(IDC_CLM_STATUS), kClmNothingToSelect);
    }));
    EXPECT_TRUE(MemberAccounts().empty());
    ORDER_DEFAULTS after{};
    ASSERT_EQ(gApp.m_pDB->GetOrderDefaults(&after, 1), LDB_OK);
    // The account falls back to the word "ACCOUNT", which Add refuses as a client's account. Both
    // the stored defaults and the copy in gApp must change, or the two would disagree.
    EXPECT_EQ(ldbtext::Text(after.rec.cText3), "ACCOUNT");
    EXPECT_EQ(ldbtext::Text(gApp.m_OrderDefaults[1].cText3), "ACCOUNT");
}

}  // namespace
}  // namespace limitstest
