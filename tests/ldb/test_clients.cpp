// The client master, the debarred clients and the SUOQL rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/common/mutations.h"
#include "tests/ldb/master_fixture.h"

namespace {

// Drives the client, debarred-client and SUOQL calls of m_db against real tables and checks both
// the return code and the rows. Two market sessions with different members, M0 and M1, let each
// test show that a call keeps to its own member's rows. The tests load rows through the Restore,
// Add or message calls, query them, then often close the common database to see that a refused
// lock is told apart from "absent". A test that closes the database reopens it before it ends.
class ClientsTest : public MasterDbTest {
protected:
    // The base set-up runs first, then the two sessions get their members. Calls that take no
    // market, such as ReadAllClientInfo, are expected to answer for M1, the member of session 1.
    void SetUp() override {
        MasterDbTest::SetUp();
        gApp.m_MarketSession[1].m_strMember = "M1";
        gApp.m_MarketSession[0].m_strMember = "M0";
        gApp.m_nMarket = 1;
    }

    // The record starts zeroed, so text that is not set reads as empty. lValue is the same for all
    // clients built here: two calls with equal arguments give equal records, which the "unchanged"
    // answer of ModifyClientDB relies on.
    static ldb_client_info Client(const char* account, const char* name, const char* member,
                                  const char* participant = "P1", const char* pan = "PAN1") {
        ldb_client_info c{};
        Set(c.cAccountNumber, account);
        Set(c.cName, name);
        Set(c.cMemberId, member);
        Set(c.cParticipant, participant);
        Set(c.cPAN, pan);
        c.lValue = 3;
        return c;
    }
    // One row per account, symbol and member. The same account may therefore be built several
    // times with different symbols, and an empty symbol stands for the whole account in the change
    // calls.
    static ldb_debarredcli_info Debarred(const char* account, const char* symbol, const char* name = "N",
                                         const char* member = "M1") {
        ldb_debarredcli_info d{};
        Set(d.cAccountNumber, account);
        Set(d.cName, name);
        Set(d.cMemberId, member);
        Set(d.cParticipant, "P1");
        Set(d.cPAN, "PAN1");
        Set(d.cSymbol, symbol);
        return d;
    }
    // Keeps the order of the list, so comparing with an expected vector checks the sorting as well
    // as the content.
    static std::vector<std::string> Accounts(const std::vector<ldb_client_info>& list) {
        std::vector<std::string> out;
        for (const auto& c : list) out.emplace_back(c.cAccountNumber);
        return out;
    }
    // The calling thread's common database closed: every lock on it is refused.
    void CloseCommon() { m_db.CloseDatabase(LDB_COMMON); }
    // Needed after CloseCommon before anything else can be read. A failed ASSERT here leaves only
    // this helper; the calling test goes on.
    void ReopenCommon() {
        ASSERT_EQ(LDB_OK, m_db.OpenDatabase(nullptr, nullptr, 0, "ComRiziDOZA", "s", nullptr, nullptr, LDB_COMMON));
    }
};

TEST_F(ClientsTest, SearchFiltersByMemberAndPrefixesFromTheFirstAccountNotBelowThePrefix) {
    // Each client goes in by a call of its own and the cases expect to find all five, so
    // RestoreClients adds to the table and does not replace it.
    for (const auto& c : {Client("A10", "ALPHA", "M1"), Client("A20", "BETA", "M1"), Client("B10", "GAMMA", "M1"),
                          Client("A15", "ALPHA2", "M0"), Client("AB1", "ALPHA3", "M1", "P2", "XPAN")})
        ASSERT_EQ(0, m_db.RestoreClients({c}));
    struct Case {
        const char* name;
        const char* account;
        const char* namePrefix;
        const char* participant;
        const char* pan;
        int16_t market;
        std::vector<std::string> expected;
    };
    // Expected accounts are in key order: AB1 comes after A20, because 'B' sorts above '2',
    // although it was loaded last. The PAN "PAN" leaves out AB1, whose PAN is XPAN, so the text
    // must match from its start and not somewhere inside.
    const Case cases[] = {
        {"everything of M1", "", "", "", "", 1, {"A10", "A20", "AB1", "B10"}},
        {"everything of M0", "", "", "", "", 0, {"A15"}},
        {"account prefix", "A", "", "", "", 1, {"A10", "A20", "AB1"}},
        {"account prefix inside", "A2", "", "", "", 1, {"A20"}},
        {"one account, as an order's checks look it up", "A10", "", "", "", 1, {"A10"}},
        {"the last accounts", "B", "", "", "", 1, {"B10"}},
        {"name prefix", "", "ALPHA", "", "", 1, {"A10", "AB1"}},
        {"participant", "", "", "P2", "", 1, {"AB1"}},
        {"pan", "", "", "", "PAN", 1, {"A10", "A20", "B10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ldb_client_info> found;
        CLIENT_SEARCH criteria;
        Set(criteria.cAccount, c.account);
        Set(criteria.cName, c.namePrefix);
        criteria.strParticipant = c.participant;
        criteria.strPAN = c.pan;
        criteria.nMarket = c.market;
        criteria.pResults = &found;
        EXPECT_EQ(LDB_OK, m_db.SearchClientDB(criteria));
        EXPECT_EQ(c.expected, Accounts(found));
    }
    std::vector<ldb_client_info> found;
    CLIENT_SEARCH beyond;
    // No account sorts at or after "Z", so the search has no row to start from and answers
    // LDB_ABSENT.
    Set(beyond.cAccount, "Z");
    beyond.pResults = &found;
    EXPECT_EQ(LDB_ABSENT, m_db.SearchClientDB(beyond));
    // A search text is only ever a value to compare: quotes and SQL find nothing and break nothing.
    Set(beyond.cAccount, "' OR 1=1");
    // The quote character sorts below 'A', so here the search does find a row to start from, and
    // then takes none. LDB_OK therefore does not promise a result; a caller has to look at the
    // list.
    EXPECT_EQ(LDB_OK, m_db.SearchClientDB(beyond));
    EXPECT_TRUE(found.empty());

    CloseCommon();
    CLIENT_SEARCH all;
    all.pResults = &found;
    // A refused lock has its own code, so an empty list is not mistaken for a master without
    // clients.
    EXPECT_EQ(LDB_LOCKFAIL, m_db.SearchClientDB(all));
    ReopenCommon();
}

// The whole-key read that the order entry and the bulk trade files make for each account: only the
// exact account of the asking market's member, and never an answer older than the master.
TEST_F(ClientsTest, AnAccountIsReadByItsWholeKeyOfTheMarketsMember) {
    ASSERT_EQ(0, m_db.RestoreClients({Client("A10", "ALPHA", "M1", "P1", "PANA"), Client("A100", "ALPHA0", "M1"),
                                      Client("A15", "OTHER", "M0", "P0", "PANO"), Client("ABCDEFGHIJ", "LONG", "M1")}));
    struct Case {
        const char* name;
        std::string account;
        int16_t market;
        int rc;
        const char* found;
    };
    // Cut to ten characters, ABCDEFGHIJK would equal the stored ABCDEFGHIJ and return the client
    // LONG, so the over-long text has to be refused, not shortened. A1 begins two stored accounts
    // but is none itself, unlike in SearchClientDB, where a prefix is enough.
    const Case cases[] = {
        {"the account", "A10", 1, LDB_OK, "ALPHA"},
        {"a longer account beginning alike", "A100", 1, LDB_OK, "ALPHA0"},
        {"a prefix of accounts", "A1", 1, LDB_ABSENT, ""},
        {"another member's account", "A15", 1, LDB_ABSENT, ""},
        {"the other market's member", "A15", 0, LDB_OK, "OTHER"},
        {"ten characters", "ABCDEFGHIJ", 1, LDB_OK, "LONG"},
        {"eleven, which the key would cut to ten", "ABCDEFGHIJK", 1, LDB_ABSENT, ""},
        {"empty", "", 1, LDB_ABSENT, ""},
        {"quotes and SQL", "' OR 1=1", 1, LDB_ABSENT, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Twice: the second answer is the kept one.
        for (int round = 0; round < 2; ++round) {
            // A fresh zeroed record for each round: for an absent account the name must still be
            // empty, so a leftover from the first round cannot hide an error in the second.
            ldb_client_info out{};
            EXPECT_EQ(c.rc, m_db.ReadClientOfAccount(c.account, c.market, &out));
            EXPECT_STREQ(c.found, out.cName);
        }
    }
    ldb_client_info out{};
    ASSERT_EQ(LDB_OK, m_db.ReadClientOfAccount("A10", 1, &out));
    EXPECT_STREQ("PANA", out.cPAN);
    EXPECT_STREQ("P1", out.cParticipant);
    EXPECT_STREQ("M1", out.cMemberId);

    // A change of the master is read at once: a modified client and one added after it was missed.
    EXPECT_EQ(LDB_OK, m_db.ModifyClientDB(Client("A10", "ALPHA", "M1", "P1", "PANB")));
    // A10 was already read with PANA, so getting PANB shows that the modification replaced or
    // dropped the kept answer.
    ASSERT_EQ(LDB_OK, m_db.ReadClientOfAccount("A10", 1, &out));
    EXPECT_STREQ("PANB", out.cPAN);
    EXPECT_EQ(LDB_ABSENT, m_db.ReadClientOfAccount("B20", 1, &out));
    ASSERT_EQ(0, m_db.AddClient(Client("B20", "BETA", "M1")));
    EXPECT_EQ(LDB_OK, m_db.ReadClientOfAccount("B20", 1, &out));
    EXPECT_STREQ("BETA", out.cName);

    // Not knowing is not "absent".
    CloseCommon();
    // B21 has not been asked for before, so there is no earlier answer for this account to fall
    // back on.
    EXPECT_EQ(LDB_LOCKFAIL, m_db.ReadClientOfAccount("B21", 1, &out));
    ReopenCommon();
}

// A master of several read-ahead pages, the same accounts under two members: the first look-up
// reads it whole, and every later one finds its own member's client or nothing, until a change.
TEST_F(ClientsTest, EveryAccountOfAManyPageMasterIsFoundUnderItsOwnMember) {
    constexpr int kEach = 300;
    std::vector<ldb_client_info> master;
    // Zero-padded to four digits, so text order equals number order: 7 gives C0007, and
    // account(kEach) gives C0300, one past the last account loaded.
    auto account = [](int n) {
        char text[12];
        std::snprintf(text, sizeof text, "C%04d", n);
        return std::string(text);
    };
    for (int n = 0; n < kEach; ++n) {
        // The name holds both the member and the account, so an answer from the wrong member or a
        // neighbouring row shows up in the comparison.
        master.push_back(Client(account(n).c_str(), ("ONE " + account(n)).c_str(), "M1"));
        master.push_back(Client(account(n).c_str(), ("ZERO " + account(n)).c_str(), "M0"));
    }
    master.push_back(Client("ONLYZERO", "Z", "M0"));
    ASSERT_EQ(0, m_db.RestoreClients(master));
    for (int n = 0; n < kEach; ++n) {
        ldb_client_info out{};
        ASSERT_EQ(LDB_OK, m_db.ReadClientOfAccount(account(n), 1, &out)) << n;
        EXPECT_EQ("ONE " + account(n), out.cName);
        ASSERT_EQ(LDB_OK, m_db.ReadClientOfAccount(account(n), 0, &out)) << n;
        EXPECT_EQ("ZERO " + account(n), out.cName);
    }
    ldb_client_info out{};
    // Three ways to miss: an account just past the last of its kind, one held only by the other
    // member, and a text that merely begins many accounts.
    EXPECT_EQ(LDB_ABSENT, m_db.ReadClientOfAccount(account(kEach), 1, &out));
    EXPECT_EQ(LDB_ABSENT, m_db.ReadClientOfAccount("ONLYZERO", 1, &out));
    EXPECT_EQ(LDB_ABSENT, m_db.ReadClientOfAccount("C00", 1, &out));

    // Added, changed and removed clients are read at once.
    ASSERT_EQ(0, m_db.AddClient(Client(account(kEach).c_str(), "NEW", "M1")));
    ASSERT_EQ(LDB_OK, m_db.ReadClientOfAccount(account(kEach), 1, &out));
    EXPECT_STREQ("NEW", out.cName);
    // Only M1's C0007 is changed. The read for market 0 below must still give PAN1, because
    // account and member together make the key.
    EXPECT_EQ(LDB_OK, m_db.ModifyClientDB(Client(account(7).c_str(), "ONE C0007", "M1", "P1", "PANC")));
    ASSERT_EQ(LDB_OK, m_db.ReadClientOfAccount(account(7), 1, &out));
    EXPECT_STREQ("PANC", out.cPAN);
    ASSERT_EQ(LDB_OK, m_db.ReadClientOfAccount(account(7), 0, &out));
    EXPECT_STREQ("PAN1", out.cPAN);
    // The name is left empty: deletion goes by account and member, and M0's client of the same
    // account stays.
    ASSERT_EQ(0, m_db.DeleteClient(Client(account(9).c_str(), "", "M1")));
    EXPECT_EQ(LDB_ABSENT, m_db.ReadClientOfAccount(account(9), 1, &out));
    EXPECT_EQ(LDB_OK, m_db.ReadClientOfAccount(account(9), 0, &out));
}

TEST_F(ClientsTest, ModifyReportsUnchangedAbsentAndRefusedApart) {
    ASSERT_EQ(0, m_db.RestoreClients({Client("A10", "ALPHA", "M1")}));
    // LDB_EXISTS means that the record is there and already equal to the one given, so there is
    // nothing to change.
    EXPECT_EQ(LDB_EXISTS, m_db.ModifyClientDB(Client("A10", "ALPHA", "M1")));
    EXPECT_EQ(LDB_ABSENT, m_db.ModifyClientDB(Client("A11", "ALPHA", "M1")));
    // The account exists, but under M1. With another member it counts as a different client and is
    // not touched.
    EXPECT_EQ(LDB_ABSENT, m_db.ModifyClientDB(Client("A10", "ALPHA", "M0")));
    ldb_client_info changed = Client("A10", "OMEGA", "M1", "P9", "PAN9");
    changed.lValue = 8;
    EXPECT_EQ(LDB_OK, m_db.ModifyClientDB(changed));
    std::vector<ldb_client_info> all;
    // LDB_ABSENT is how this listing ends after the last row; the list is filled all the same. It
    // must not be read as "no clients".
    EXPECT_EQ(LDB_ABSENT, m_db.ReadMultipleClient(all));
    ASSERT_EQ(1u, all.size());
    EXPECT_STREQ("OMEGA", all[0].cName);
    EXPECT_STREQ("P9", all[0].cParticipant);
    EXPECT_EQ(8, all[0].lValue);

    // Found is reported as LDB_EXISTS, and only account and member decide it: the empty name does
    // not matter.
    EXPECT_EQ(LDB_EXISTS, m_db.GetClientRecord(Client("A10", "", "M1")));
    EXPECT_EQ(LDB_ABSENT, m_db.GetClientRecord(Client("A10", "", "M2")));

    CloseCommon();
    EXPECT_EQ(LDB_LOCKFAIL, m_db.ModifyClientDB(changed));
    ReopenCommon();
}

TEST_F(ClientsTest, ListingsByMemberAndAccount) {
    std::vector<ldb_client_info> out;
    // An empty table gives 7, which differs from the LDB_ABSENT that ends a listing with rows.
    EXPECT_EQ(7, m_db.ReadAllClientInfo(out));
    EXPECT_EQ(7, m_db.ReadMultipleClient(out));
    ASSERT_EQ(0, m_db.RestoreClients({Client("B1", "B", "M1"), Client("A1", "A", "M0"), Client("C1", "C", ""),
                                      Client("D1", "D", "M1")}));
    EXPECT_EQ(LDB_ABSENT, m_db.ReadAllClientInfo(out));
    // Of the four rows only those of M1 come back. C1, which has no member, is left out here but
    // is found by ReadClientInfo below.
    EXPECT_EQ((std::vector<std::string>{"B1", "D1"}), Accounts(out));
    out.clear();
    EXPECT_EQ(LDB_ABSENT, m_db.ReadMultipleClient(out));
    EXPECT_EQ((std::vector<std::string>{"A1", "B1", "C1", "D1"}), Accounts(out));
    out.clear();
    CLIENT_MEMBER_QUERY query;
    // The rows found have the members "M1" and "", both beginnings of "M1X", while A1 with "M0" is
    // not found. The stored member may thus be shorter than the one asked for.
    query.strMemberId = "M1X";
    query.pResults = &out;
    EXPECT_EQ(LDB_OK, m_db.ReadClientInfo(query));
    EXPECT_EQ((std::vector<std::string>{"B1", "C1", "D1"}), Accounts(out));
    // The first row is B1, stored with member M1, yet the member comes back empty: this query does
    // not hand it over, although it does fill the PAN.
    EXPECT_STREQ("", out[0].cMemberId);
    EXPECT_STREQ("PAN1", out[0].cPAN);
}

TEST_F(ClientsTest, ADebarredAccountWithThreeSymbolsIsRenamedWhole) {
    ASSERT_EQ(0, m_db.RestoreDebClients({Debarred("A1", "AQZ"), Debarred("A1", "INQA"), Debarred("A1", "TQV"),
                                         Debarred("A2", "AQZ"), Debarred("A1", "SQBN", "N", "M0")}));
    DEBARRED_CHANGE same;
    // The symbol is empty because the change applies to the account with all its symbols. The name
    // equals the stored one, so the answer is LDB_EXISTS and not LDB_OK.
    same.rec = Debarred("A1", "");
    EXPECT_EQ(LDB_EXISTS, m_db.SearchDebarredClientDBModOp(same));
    std::vector<ldb_debarredcli_info> rewritten;
    DEBARRED_CHANGE change;
    change.rec = Debarred("A1", "", "NEWNAME");
    change.pResults = &rewritten;
    EXPECT_EQ(LDB_OK, m_db.SearchDebarredClientDBModOp(change));
    // Only the three A1 rows of M1 are rewritten; the A1 row of M0 belongs to another member's
    // client.
    ASSERT_EQ(3u, rewritten.size());
    std::vector<ldb_debarredcli_info> found;
    DEBARRED_SEARCH all;
    all.nMarket = 1;
    all.pResults = &found;
    EXPECT_EQ(LDB_OK, m_db.SearchDebarredClientDB(all));
    // Three rows of A1 and one of A2. M0's SQBN row is not seen from market 1.
    ASSERT_EQ(4u, found.size());
    for (const auto& d : found)
        EXPECT_STREQ(std::string(d.cAccountNumber) == "A1" ? "NEWNAME" : "N", d.cName) << d.cSymbol;
    found.clear();
    Set(all.cSymbol, "IN");
    EXPECT_EQ(LDB_OK, m_db.SearchDebarredClientDB(all));
    ASSERT_EQ(1u, found.size());
    EXPECT_STREQ("INQA", found[0].cSymbol);

    DEBARRED_CHANGE absent;
    absent.rec = Debarred("A9", "");
    EXPECT_EQ(LDB_ABSENT, m_db.SearchDebarredClientDBModOp(absent));
    // Unlike the change above, this call works on a single row named by account and symbol: A2
    // with AQZ exists, A2 with TQV does not.
    EXPECT_EQ(LDB_EXISTS, m_db.ModifyDebarredClientDB(Debarred("A2", "AQZ")));
    EXPECT_EQ(LDB_OK, m_db.ModifyDebarredClientDB(Debarred("A2", "AQZ", "OTHER")));
    EXPECT_EQ(LDB_ABSENT, m_db.ModifyDebarredClientDB(Debarred("A2", "TQV")));
}

TEST_F(ClientsTest, DebarmentChecksNeverAnswerNotDebarredWhenTheyCannotLook) {
    EXPECT_EQ(1, m_db.IsDebarredCliDBEmpty());
    ASSERT_EQ(0, m_db.RestoreDebClients({Debarred("A1", "AQZ")}));
    EXPECT_EQ(0, m_db.IsDebarredCliDBEmpty());
    ldb_client_key key{};
    Set(key.cAccountNumber, "A1");
    // The key texts may come padded with spaces, while the stored ones are not; both must still
    // match. Otherwise a debarred client would pass as not debarred.
    Set(key.cMemberId, "M1   ");
    Set(key.cSymbol, "AQZ  ");
    EXPECT_EQ(LDB_EXISTS, m_db.GetDebarredClient(key));
    Set(key.cSymbol, "TQV");
    EXPECT_EQ(LDB_ABSENT, m_db.GetDebarredClient(key));
    ldb_debarredcli_info out{};
    // No symbol is asked for, so a debarment in one symbol is enough for the account to be
    // reported.
    EXPECT_EQ(LDB_EXISTS, m_db.SearchDebarredClientOnAccount("A1   ", "M1 ", &out));
    EXPECT_STREQ("N", out.cName);
    EXPECT_STREQ("PAN1", out.cPAN);
    EXPECT_EQ(LDB_ABSENT, m_db.SearchDebarredClientOnAccount("A2", "M1", &out));

    CloseCommon();
    EXPECT_EQ(LDB_LOCKFAIL, m_db.SearchDebarredClientOnAccount("A1", "M1", &out));
    // The key still holds TQV, for which the answer was LDB_ABSENT a moment ago. With the database
    // closed the same question must not get that answer again.
    EXPECT_EQ(LDB_LOCKFAIL, m_db.GetDebarredClient(key));
    // When it cannot look, the call says "not empty", so a caller that skips the checks for an
    // empty table does not skip them by mistake.
    EXPECT_EQ(0, m_db.IsDebarredCliDBEmpty());
    ReopenCommon();
}

// A SUOQL host message: time pair, count, 28-byte entries from offset 64.
std::vector<uint8_t> SuoqlMessage(int32_t low, int32_t high, int16_t count,
                                  std::initializer_list<std::pair<const char*, char>> entries) {
    // The size follows from the entries, while the count is written as given, so a test can claim
    // more entries than the bytes hold.
    std::vector<uint8_t> msg(64 + 28 * entries.size(), 0);
    std::memcpy(&msg[44], &low, 4);
    std::memcpy(&msg[48], &high, 4);
    std::memcpy(&msg[52], &count, 2);
    size_t i = 0;
    for (const auto& [symbol, action] : entries) {
        uint8_t* e = &msg[64 + 28 * i];
        // Within an entry the symbol fills bytes 0 to 9, padded with spaces, four 32-bit values
        // fill 10 to 25, and the action is at 26. A symbol must not exceed ten characters, or the
        // values would overwrite its end.
        std::memset(e, ' ', 10);
        std::memcpy(e, symbol, std::strlen(symbol));
        // The first value is the entry's position counted from 1, which lets a test tell which
        // entry a row came from.
        const int32_t values[4] = {int32_t(i) + 1, 2, 3, 4};
        std::memcpy(e + 10, values, sizeof values);
        e[26] = static_cast<uint8_t>(action);
        ++i;
    }
    return msg;
}

TEST_F(ClientsTest, SuoqlMessagesCreateChangeAndRemoveRowsAndKeepOneTimeRecord) {
    // The action 'N' stores a row and 'Y' removes it, so GONE must not be in the table afterwards.
    // BANK is sent after NIVRA but read first, because rows are kept in symbol order.
    auto first = SuoqlMessage(10, 20, 3, {{"NIVRA", 'N'}, {"BANK", 'N'}, {"GONE", 'Y'}});
    EXPECT_EQ(LDB_ABSENT, m_db.UpdateSUOQLFromMessage(first.data(), first.size(), kMarket));
    ldb_suoql_info row{};
    EXPECT_EQ(0, m_db.ReadSUOQLFirstRecord(&row, kMarket));
    EXPECT_STREQ("BANK", row.cSymbol);
    EXPECT_EQ(0, m_db.ReadSUOQLRecordGT("BANK", &row, kMarket));
    EXPECT_STREQ("NIVRA", row.cSymbol);
    EXPECT_EQ(1, row.lValues[0]);
    EXPECT_NE(0, m_db.ReadSUOQLRecordEQ("GONE", &row, kMarket));

    // A count beyond the message reads only the entries it holds.
    auto second = SuoqlMessage(11, 21, 500, {{"NIVRA", 'Y'}, {"BANK", 'N'}});
    EXPECT_EQ(LDB_OK, m_db.UpdateSUOQLFromMessage(second.data(), second.size(), kMarket));
    EXPECT_NE(0, m_db.ReadSUOQLRecordEQ("NIVRA", &row, kMarket));
    EXPECT_EQ(0, m_db.ReadSUOQLRecordEQ("BANK", &row, kMarket));
    EXPECT_EQ(2, row.lValues[0]);
    // 40 bytes end before the time pair at offset 44, so the message is refused with 1.
    EXPECT_EQ(1, m_db.UpdateSUOQLFromMessage(second.data(), 40, kMarket));

    row.lValues[3] = 99;
    // row still holds BANK from its last successful read. A rewrite needs an existing row: for the
    // unknown symbol it fails and does not add one.
    EXPECT_EQ(0, m_db.RewriteSUOQLLDB(kMarket, "BANK", &row));
    EXPECT_NE(0, m_db.RewriteSUOQLLDB(kMarket, "NONE", &row));
    ldb_suoql_info again{};
    EXPECT_EQ(0, m_db.ReadSUOQLRecordEQ("BANK", &again, kMarket));
    EXPECT_EQ(99, again.lValues[3]);

    // The response is laid out differently from the message: the action is at byte 79 and the time
    // pair at 80, which ends exactly at byte 88.
    std::vector<uint8_t> answer(88, 0);
    answer[79] = 'Y';
    const int32_t times[2] = {12, 22};
    std::memcpy(&answer[80], times, sizeof times);
    EXPECT_EQ(0, m_db.UpdateSUOQLLDBOnResponse(&again, "BANK", answer.data(), answer.size(), kMarket));
    EXPECT_NE(0, m_db.ReadSUOQLRecordEQ("BANK", &row, kMarket));
    DB_CONTEXT* ctx = m_db.GetDBContext(kMarket);
    ldb_suoqltime_info stored{};
    // Two messages and one response each brought a time pair, yet only the last one, 12 and 22, is
    // stored, and no second record may follow it.
    ASSERT_EQ(0, m_db.AppDatabase().ReadFirstRecord(ldbrec::kSuoqlTime, ctx->number, &stored, ctx));
    EXPECT_EQ(12, stored.lLow);
    EXPECT_EQ(22, stored.lHigh);
    EXPECT_NE(0, m_db.AppDatabase().ReadNextRecord(ctx->number, &stored, ctx));
}

TEST_F(ClientsTest, SuoqlMessagesThatLieOrAreCutShortAreReadWithinTheirBytes) {
    const auto seed = SuoqlMessage(10, 20, 2, {{"NIVRA", 'N'}, {"BANK", 'Y'}});
    // A fixed seed makes the same mutations on each run, so a failure can be repeated.
    std::mt19937 rng(1717);
    // The field named is the two-byte count at offset 52, the one value that could lead a reader
    // past the end. No return code is checked in the loop; what counts is that both readers come
    // back and leave the table usable.
    const int cases = robust::ForEachMutation(seed, {{52, 2, false}}, rng, 30, [&](const robust::Bytes& b) {
        const robust::Exact exact(b);
        m_db.UpdateSUOQLFromMessage(exact.data.get(), exact.size, kMarket);
        ldb_suoql_info rec{};
        m_db.UpdateSUOQLLDBOnResponse(&rec, "NIVRA", exact.data.get(), exact.size, kMarket);
    });
    // Guards against a mutation run that does next to nothing and passes for that reason.
    EXPECT_GT(cases, 100);
    // The table is whole afterwards: every row reads back in symbol order.
    ldb_suoql_info row{};
    int rows = 0;
    // Each step asks for the first symbol greater than the last one read. The limit of 1000 ends a
    // walk that would go round in circles, and the check below then fails.
    for (int rc = m_db.ReadSUOQLFirstRecord(&row, kMarket); rc == 0 && rows < 1000;
         rc = m_db.ReadSUOQLRecordGT(row.cSymbol, &row, kMarket))
        ++rows;
    EXPECT_LT(rows, 1000);
}

}  // namespace
