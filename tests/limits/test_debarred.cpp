// The debarred-client master (Ctrl+Shift+D): entries per account and symbol, the session's flag
// that the order checks read, its upload and Save lines.
#include "tests/limits/limits_fixture.h"

#include "ldb/rdmdb.h"
#include "limits/clientlines.h"

namespace limitstest {
namespace {

// A symbol of the security master the logon downloaded.
std::string ListedSymbol() {
    // Takes the first of these that the database knows. With none found the result is empty, which
    // the callers assert against before they use it.
    for (const char* s : {"CASHIVA", "AURIVA", "EQUITY0", "EQUITY1"})
        if (gApp.m_pDB->GetSecurityRecordB(s) == 1) return s;
    return {};
}

// One "account/name/PAN/symbol" string for each stored entry, read from the database and not from
// the dialog. The participant is left out. An empty account places no limit on the search, so
// DebarredRows("") shows whether anything is stored.
std::vector<std::string> DebarredRows(const std::string& account) {
    std::vector<ldb_debarredcli_info> found;
    DEBARRED_SEARCH s;
    ldbtext::SetField(s.cAccount, account);
    s.pResults = &found;
    s.nMarket = 1;
    gApp.m_pDB->SearchDebarredClientDB(s);
    std::vector<std::string> out;
    for (const auto& d : found)
        out.push_back(ldbtext::Text(d.cAccountNumber) + "/" + ldbtext::Text(d.cName) + "/" + ldbtext::Text(d.cPAN) +
                      "/" + ldbtext::Text(d.cSymbol));
    return out;
}

using DebarredTest = ClientMasterFixture;

TEST_F(DebarredTest, EntriesPerSymbolShareTheAccountsDetailsAndKeepTheSessionFlag) {
    const std::string symbol = ListedSymbol();
    ASSERT_FALSE(symbol.empty());
    ASSERT_EQ(gApp.m_bDebarredClients, 0);
    ASSERT_TRUE(WithMaster(true, [&](CClientMasterDlg& d, Hand& h) {
        EXPECT_EQ(d.GetWindowTextString(), "Debarred Client Master");
        EXPECT_EQ(h.Headings(IDC_CLM_LIST),
                  (std::vector<std::string>{"Account No.", "Participant Id", "Client Name", "PAN", "SYMBOL"}));
        struct CASE {
            const char* account;
            const char* name;
            const char* participant;
            const char* pan;
            std::string symbol;
            const char* status;
            int flag;  // the session's flag afterwards
        };
        // The order of the rows matters, as each meets the entries left by those before it: the
        // third is refused because the second stored the same symbol. A blank PAN counts as a
        // detail too, so ACC2, stored without one, refuses "PAN2".
        const CASE cases[] = {
            {"ACC1", "NAME1", "", "ABCDEFGH1234", "ALL", kClmAdded, 1},
            {"ACC1", "NAME1", "", "ABCDEFGH1234", symbol, kClmAdded, 1},
            {"ACC1", "NAME1", "", "ABCDEFGH1234", symbol, kClmSymbolExists, 1},
            {"ACC1", "NAME2", "", "ABCDEFGH1234", "ALL", kClmSameName, 1},
            {"ACC1", "NAME2", "", "ABCDEFGH1234", "NOSUCH", kClmSymbolInvalid, 1},
            {"ACC1", "NAME1", "", "", "", kClmSymbolInvalid, 1},
            {"ACC1", "NAME1", "P9", "ABCDEFGH1234", "ALL", kClmParticipantInvalid, 1},
            {"", "NAME1", "", "ABCDEFGH1234", "ALL", kClmIncomplete, 1},
            {"ACC2", "NAME2", "", "", "ALL", kClmAdded, 1},
            {"ACC2", "OTHER", "", "", symbol, kClmSameName, 1},
            {"ACC2", "NAME2", "", "PAN2", symbol, kClmSamePan, 1},
        };
        for (const CASE& c : cases) {
            SCOPED_TRACE(std::string(c.account) + " " + c.name + " " + c.symbol + " " + c.status);
            h.Type(IDC_CLM_ACCOUNT, c.account);
            h.Type(IDC_CLM_NAME, c.name);
            h.Type(IDC_CLM_PARTICIPANT, c.participant);
            h.Type(IDC_CLM_PAN, c.pan);
            h.Type(IDC_CLM_SYMBOL, c.symbol);
            h.Click(IDC_CLM_ADD);
            EXPECT_EQ(h.Text(IDC_CLM_STATUS), c.status);
            // The first entry added raises the flag, and the refusals after it must leave it
            // raised.
            EXPECT_EQ(gApp.m_bDebarredClients, c.flag);
        }
        // The symbol and the PAN keep letters and digits only.
        h.Type(IDC_CLM_PAN, "AB_C");
        EXPECT_EQ(h.Text(IDC_CLM_PAN), "ABC");
        // Modify one entry of ACC1: every entry of the account is renamed.
        h.Type(IDC_CLM_ACCOUNT, "ACC1");
        // The other fields are blanked so that the search goes by the account alone and finds its
        // two entries, ALL and the listed symbol.
        h.Type(IDC_CLM_NAME, "");
        h.Type(IDC_CLM_PARTICIPANT, "");
        h.Type(IDC_CLM_PAN, "");
        h.Type(IDC_CLM_SYMBOL, "");
        h.Click(IDC_CLM_SEARCH);
        ASSERT_EQ(h.Column(IDC_CLM_LIST, 0).size(), 2u);
        h.ClickRow(IDC_CLM_LIST, 1);
        h.Click(IDC_CLM_MODIFY);
        // The first click on Modify starts the edit and locks the symbol; the second click, below,
        // asks the question and stores.
        EXPECT_FALSE(h.Enabled(IDC_CLM_SYMBOL));
        h.Type(IDC_CLM_NAME, "RENAMED");
        // Set before the click, since the question is answered while the click is still being
        // handled.
        yesNoAnswer = IDYES;
        h.Click(IDC_CLM_MODIFY);
        EXPECT_EQ(h.Text(IDC_CLM_STATUS), kClmModified);
        EXPECT_TRUE(h.Enabled(IDC_CLM_SYMBOL));
        EXPECT_EQ(h.Column(IDC_CLM_LIST, 2), (std::vector<std::string>{"RENAMED", "RENAMED"}));
        // Esc during a modification gives the symbol edit back, as No does.
        h.ClickRow(IDC_CLM_LIST, 0);
        h.Click(IDC_CLM_MODIFY);
        h.Key(Qt::Key_Escape);
        EXPECT_TRUE(h.Enabled(IDC_CLM_SYMBOL));
        EXPECT_EQ(h.Text(IDC_CLM_SYMBOL), "");
        // A search for an account that is not debarred leaves the flag while entries exist.
        h.Type(IDC_CLM_ACCOUNT, "ZZZ");
        // An empty result for one account says nothing about the others, so it must not clear the
        // flag.
        h.Click(IDC_CLM_SEARCH);
        EXPECT_EQ(h.Text(IDC_CLM_STATUS), kClmNoRecords);
        EXPECT_EQ(gApp.m_bDebarredClients, 1);
        // Deleting the last entries and searching clears it.
        h.Type(IDC_CLM_ACCOUNT, "");
        // A blank account finds every entry, so that Select All and Delete empty the master.
        h.Click(IDC_CLM_SEARCH);
        h.Click(IDC_CLM_SELECT_ALL);
        h.Click(IDC_CLM_DELETE);
        EXPECT_EQ(h.Text(IDC_CLM_STATUS), kClmDeleted);
        // The flag is checked after a new search that finds nothing, not straight after the
        // deletion.
        h.Click(IDC_CLM_SEARCH);
        EXPECT_EQ(h.Text(IDC_CLM_STATUS), kClmNoRecords);
        EXPECT_EQ(gApp.m_bDebarredClients, 0);
        h.Click(IDC_CLM_EXIT);
    }));
    EXPECT_TRUE(DebarredRows("").empty());
    // The debarred master leaves no backup.
    EXPECT_FALSE(fs::exists(CClientMasterDlg::BackupPath(1)));
}

TEST_F(DebarredTest, UploadChecksFiveFieldsAndSaveWritesTheirColumns) {
    const std::string symbol = ListedSymbol();
    ASSERT_FALSE(symbol.empty());
    struct CASE {
        std::string line;
        std::string written;
    };
    // Accepted lines are copied to the result unchanged, refused ones get a comma and their error
    // code. Lines are checked against those stored before them: the second is stored with ALL, so
    // the third is a duplicate (811), and a later PAN2 for the same account differs from its PAN1
    // (544). Nine of the twelve are refused.
    const CASE cases[] = {
        {"ACC1,NAME1,,PAN1,NOSUCH", "ACC1,NAME1,,PAN1,NOSUCH,546"},
        {"ACC1,NAME1,,PAN1,", "ACC1,NAME1,,PAN1,"},  // stored with ALL
        {"ACC1,NAME1,,PAN1,ALL", "ACC1,NAME1,,PAN1,ALL,811"},
        {"ACC1,NAME1,,PAN1234567890A,ALL", "ACC1,NAME1,,PAN1234567890A,ALL,16578"},
        {"ACC1,NAME1,,PAN1,SYMBOLTOOLONG", "ACC1,NAME1,,PAN1,SYMBOLTOOLONG,16579"},
        {"ACC1,NAME1,,PAN2," + symbol, "ACC1,NAME1,,PAN2," + symbol + ",544"},
        {"ACC1,NAMEX,,PAN1," + symbol, "ACC1,NAMEX,,PAN1," + symbol + ",545"},
        {"ACC1,NAME1,PART100,PAN1," + symbol, "ACC1,NAME1,PART100,PAN1," + symbol},
        {"ACC2,NAME2,PART100,PAN901234567,ALL", "ACC2,NAME2,PART100,PAN901234567,ALL"},
        {"ACC2,NAME2,,PAN901234567," + symbol, "ACC2,NAME2,,PAN901234567," + symbol + ",543"},
        {"A,B,C,D,E,F,G", "A,B,C,D,E,F,G,548"},
        {"", ",548"},
    };
    std::string input, expected;
    for (const CASE& c : cases) {
        input += c.line + "\n";
        expected += c.written + "\r\n";
    }
    const fs::path csv = Files() / "barred.csv";
    // Binary mode keeps the bare line feeds as written. The temporary stream closes at the end of
    // the statement, so the file is complete before the upload reads it.
    std::ofstream(csv, std::ios::binary) << input;
    const fs::path saved = Files() / "barred.txt";
    ASSERT_TRUE(WithMaster(true, [&](CClientMasterDlg&, Hand& h) {
        h.Type(IDC_CLM_FILE, csv.string());
        h.Click(IDC_CLM_UPLOAD);
        EXPECT_EQ(h.Text(IDC_CLM_STATUS),
                  "Error in 9 records.Check error code in <" + (Files() / "barred.out").string() + ">");
        EXPECT_EQ(gApp.m_bDebarredClients, 1);
        AnswerFileDialogsWith(saved.string());
        h.Click(IDC_CLM_SAVE);
        EXPECT_EQ(h.Text(IDC_CLM_STATUS), kClmSaved);
    }));
    EXPECT_EQ(Slurp(Files() / "barred.out"), expected);
    // Only the accepted lines of ACC1 are stored, the blank symbol as ALL.
    EXPECT_EQ(DebarredRows("ACC1"), (std::vector<std::string>{"ACC1/NAME1/PAN1/ALL", "ACC1/NAME1/PAN1/" + symbol}));
    auto line = [](const std::string& account, const std::string& name, const std::string& participant,
                   const std::string& pan, const std::string& sym) {
        // Each field is padded to its width and followed by a comma, the last one too: 10 + 25 +
        // 12 + 12 + 8 = 67, and five commas make 72.
        return clientlines::SaveLine({{account, 10}, {name, 25}, {participant, 12}, {pan, 12}, {sym, 8}}) + "\r\n";
    };
    const std::string first = line("ACC1", "NAME1", "", "PAN1", "ALL");
    ASSERT_EQ(first.size(), 74u);  // 72 columns and the line end
    // The participant belongs to the entry, not to the account: ACC1 is saved once without one and
    // once with PART100.
    EXPECT_EQ(Slurp(saved), first + line("ACC1", "NAME1", "PART100", "PAN1", symbol) +
                                line("ACC2", "NAME2", "PART100", "PAN901234567", "ALL"));
}

// A symbol longer than its column is written whole: cutting it would name another security.
TEST(ClientLines, ALongTextGrowsItsLineAndEmptyInnerFieldsKeepTheirPlaces) {
    EXPECT_EQ(clientlines::SaveLine({{"A1", 4}, {"LONGSYMBOL", 8}}), "A1  ,LONGSYMBOL,");
    // Parsing turns letters to capitals and drops blanks at the end of a field but not at its
    // start, so " acc1 " becomes " ACC1".
    const clientlines::UPLOAD_LINE parsed = clientlines::ParseUploadLine(" acc1 ,,p1 ,ABCDE1234F", 4);
    EXPECT_EQ(parsed.fields, (std::vector<std::string>{" ACC1", "", "P1", "ABCDE1234F"}));
    EXPECT_FALSE(parsed.badlyFormed);
    // One field more than the five expected is let through, two more are not, and neither is a
    // line without a comma.
    EXPECT_FALSE(clientlines::ParseUploadLine("a,b,c,d,e,f", 5).badlyFormed);
    EXPECT_TRUE(clientlines::ParseUploadLine("a,b,c,d,e,f,g", 5).badlyFormed);
    EXPECT_TRUE(clientlines::ParseUploadLine("no commas", 5).badlyFormed);
    // Only the ending of the file name is replaced; the point in the folder's name stays.
    EXPECT_EQ(clientlines::ResultPath("/d/x.y/clients.csv"), "/d/x.y/clients.out");
}

// An entry stored in the master refuses the account's client orders at once.
using DebarredOrderTest = OrderFlowFixture;

TEST_F(DebarredOrderTest, AnEntryAddedRefusesTheClientsOrders) {
    // The account is a known client, so the refusal below comes from the debarred entry.
    oetest::AddClientAccount("ACC1", "", "ABCDE1234F");
    ASSERT_TRUE(WithMaster(true, [&](CClientMasterDlg&, Hand& h) {
        h.Type(IDC_CLM_ACCOUNT, "ACC1");
        h.Type(IDC_CLM_NAME, "NAME1");
        h.Type(IDC_CLM_SYMBOL, "ALL");
        h.Click(IDC_CLM_ADD);
        EXPECT_EQ(h.Text(IDC_CLM_STATUS), kClmAdded);
        h.Click(IDC_CLM_EXIT);
    }));
    // The flag must outlast the dialog, which is closed by now, because the order checks read it.
    ASSERT_EQ(gApp.m_bDebarredClients, 1);
    ASSERT_TRUE(EnterClientOrder("ACC1"));
    ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 2; }));
    // Only the start of the text is compared; the rest of it is left open.
    EXPECT_EQ(StatusLine().rfind("The Account is debarred from trading for the ", 0), 0u) << StatusLine();
    // Lets waiting messages run first, so that a request still on its way would be seen by the
    // check below.
    Settle();
    EXPECT_TRUE(Requests().empty());
}

}  // namespace
}  // namespace limitstest
