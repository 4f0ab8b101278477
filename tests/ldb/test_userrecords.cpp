// The user's own records: client entries, order defaults, order-entry limits and their purge,
// transaction costs, the user-status word at logon, the SUOQL and contract-limit reads, the
// operations that store a trade with its order, and the give-up claim.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/passwordcheck.h"
#include "core/utility.h"
#include "tests/ldb/user_fixture.h"

namespace {

// Each test calls the database object m_db, then checks both the return code and the records
// really stored, which All reads back. Records that must exist beforehand are put in directly with
// Add or AddRec. Close and Reopen bracket the checks of what a call returns when its database is
// not open. FailAddsOf and FailStoresOf make a store fail, so that a test can show that nothing
// was half written. The static builders start from zeroed records, so a field that a builder or
// test does not set is zero, and keys built with zeros match it.
class UserRecordsTest : public UserDbTest {
protected:
    // Account and member are what the tests vary, because together they decide whether a client
    // already exists. The name only shows which of two writes was kept.
    static ldb_client_info Client(const char* account, const char* member, const char* name = "NAME") {
        ldb_client_info c{};
        Set(c.cAccountNumber, account);
        Set(c.cMemberId, member);
        Set(c.cName, name);
        Set(c.cParticipant, "P1");
        return c;
    }

    // Expiry dates in these tests are worked out from the day the test runs, so a limit that is
    // expired or due today stays so whatever the date.
    static int32_t Today() {
        int32_t today = 0;
        CUtility::GetTodaySeconds(&today);
        return today;
    }

    // The value in first serves as a tag: tests recognise a limit by lLimits[0] instead of
    // comparing whole records.
    static ldb_ord_ent_lim Limit(const char* instrument, const char* symbol, int32_t expiry, int32_t strike,
                                 const char* option, int32_t first) {
        ldb_ord_ent_lim l{};
        Set(l.cInstrumentName, instrument);
        Set(l.cSymbol, symbol);
        l.lExpiryDate = expiry;
        l.lStrikePrice = strike;
        Set(l.cOptionType, option);
        l.lLimits[0] = first;
        return l;
    }

    // A fill number of 0 stands for the order itself, and trades are given another one. The fill
    // number is part of the key read through index A, so an order and its trade can share an order
    // number and still be found separately.
    static ldb_order_info Order(double number, int16_t status, int16_t latest, int32_t fill = 0) {
        ldb_order_info o{};
        o.dOrderNumber = number;
        o.iOrderTradeStatus = status;
        o.iLatestStatus = latest;
        o.lFillNumber = fill;
        Set(o.cInstrumentName, "FUTIDX");
        Set(o.cSymbol, "NIVRA");
        return o;
    }
};

}  // namespace

TEST_F(UserRecordsTest, ClientEntriesAreAddedOnceAndDeletedOnce) {
    EXPECT_EQ(LDB_OK, m_db.AddClient(Client("A10", "M1")));
    // Only the name differs from the first add, so the account and member are already taken and
    // the add is refused.
    EXPECT_EQ(LDB_EXISTS, m_db.AddClient(Client("A10", "M1", "OTHER")));
    EXPECT_EQ(LDB_OK, m_db.AddClient(Client("A10", "M0")));  // another member: another key
    auto stored = All<ldb_client_info>(LDB_COMMON, ldbrec::kClient);
    // Both stored clients were added with the default name, so the name check holds whichever of
    // them comes first.
    ASSERT_EQ(2u, stored.size());
    EXPECT_STREQ("NAME", stored[0].cName);  // the stored record is left as it was
    EXPECT_EQ(LDB_OK, m_db.DeleteClient(Client("A10", "M1")));
    // A delete that finds no record answers LDB_LOCKFAIL, the same code that AddClient gives
    // further down on a closed database, and not LDB_ABSENT.
    EXPECT_EQ(LDB_LOCKFAIL, m_db.DeleteClient(Client("A10", "M1")));
    // The client left over is A10 of member M0: deleting one member's entry must not touch the
    // same account under another.
    EXPECT_EQ(1u, All<ldb_client_info>(LDB_COMMON, ldbrec::kClient).size());

    ldb_debarredcli_info d{};
    Set(d.cAccountNumber, "A10");
    Set(d.cMemberId, "M1");
    Set(d.cSymbol, "ROLVANEX");
    Set(d.cName, "DEB");
    EXPECT_EQ(LDB_OK, m_db.AddDebarredClient(d));
    EXPECT_EQ(LDB_EXISTS, m_db.AddDebarredClient(d));
    // The lookup cuts the code's and the text's trailing blanks.
    ldb_debarredcli_info found{};
    DEBARRED_QUERY q{};
    Set(q.cAccount, "A10   ");
    Set(q.cMemberId, "M1");
    Set(q.cSymbol, "ROLVANEX  ");
    // The record found is written through this pointer. The same query is used again after the
    // delete and after the close, so only the state of the database changes between the three
    // lookups.
    q.pOut = &found;
    EXPECT_EQ(LDB_OK, m_db.GetClientInfo(q));
    EXPECT_STREQ("DEB", found.cName);
    EXPECT_EQ(LDB_OK, m_db.DeleteDebarredClient(d));
    EXPECT_EQ(LDB_LOCKFAIL, m_db.DeleteDebarredClient(d));
    EXPECT_EQ(LDB_ABSENT, m_db.GetClientInfo(q));

    // With the common database closed, both a write and a lookup answer LDB_LOCKFAIL. A caller can
    // thus tell a closed database from a debarred client that is not there, which gives
    // LDB_ABSENT.
    Close(LDB_COMMON);
    EXPECT_EQ(LDB_LOCKFAIL, m_db.AddClient(Client("B10", "M1")));
    EXPECT_EQ(LDB_LOCKFAIL, m_db.GetClientInfo(q));
    Reopen(LDB_COMMON);
}

TEST_F(UserRecordsTest, ClientAccountsOfACodePrefixAndTheSessionsMember) {
    // A15 shares the prefix A with two clients of M1 but belongs to M0, so a lookup that ignored
    // the member would show it as an extra account.
    for (const auto& c : {Client("A10", "M1"), Client("A20", "M1"), Client("B10", "M1"), Client("A15", "M0")})
        ASSERT_EQ(LDB_OK, m_db.AddClient(c));
    struct Case {
        const char* code;
        const char* member;
        // The market selects the session's member that the query is checked against. In the cases
        // below M1 is accepted on market 1 and M0 on market 0, while M0 on market 1 finds nothing
        // although A15 exists.
        int16_t market;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"", "M1", 1, {"A10", "A20", "B10"}},  // an empty code lists every client of the member
        {"A", "M1", 1, {"A10", "A20"}},
        {"A", "M0", 0, {"A15"}},
        {"A", "M0", 1, {}},  // the query's member is not the session's
        {"C", "M1", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::vector<ldb_client_info> found;
        CLIENT_ACC_QUERY q{};
        Set(q.cAccount, c.code);
        Set(q.cMemberId, c.member);
        q.pResults = &found;
        q.nMarket = c.market;
        // A lookup that matches nothing must answer LDB_ABSENT and leave the list empty; the two
        // are checked together.
        EXPECT_EQ(c.expected.empty() ? LDB_ABSENT : LDB_OK, m_db.GetClientAccInfo(q));
        std::vector<std::string> accounts;
        for (const auto& r : found) accounts.emplace_back(r.cAccountNumber);
        EXPECT_EQ(c.expected, accounts);
    }
}

TEST_F(UserRecordsTest, OrderDefaultsAreOneRecordWrittenOverAndReadBack) {
    ORDER_DEFAULTS d{};
    Set(d.rec.cText1, "PRO");
    Set(d.rec.cText2, "REMARKS");
    Set(d.rec.cText3, "ACC1");
    d.rec.iValues[1] = 7;
    // The market travels inside the structure when writing but is a separate argument when
    // reading.
    d.iMarket = kMarket;
    ORDER_DEFAULTS out{};
    EXPECT_EQ(LDB_ABSENT, m_db.GetOrderDefaults(&out, kMarket));
    EXPECT_EQ(LDB_OK, m_db.WriteOrderDefaults(d));
    // Only the third text changes before the second write. Reading back ACC2 next to the untouched
    // REMARKS and 7 shows that the whole record was replaced and not just added beside the old
    // one.
    Set(d.rec.cText3, "ACC2");
    EXPECT_EQ(LDB_OK, m_db.WriteOrderDefaults(d));
    EXPECT_EQ(1u, All<ldb_orderdefaults_info>(kMarket, ldbrec::kOrderDefaults).size());
    EXPECT_EQ(LDB_OK, m_db.GetOrderDefaults(&out, kMarket));
    EXPECT_STREQ("ACC2", out.rec.cText3);
    EXPECT_STREQ("REMARKS", out.rec.cText2);
    EXPECT_EQ(7, out.rec.iValues[1]);
}

TEST_F(UserRecordsTest, ReadingTheLimitsPurgesExpiredOnesAndFiltersByTheGivenFields) {
    // The cut-off is today's date moved to the time of day at which contracts expire. Shifting it
    // by whole days of 86400 seconds keeps that time of day, so the dates below differ in the day
    // alone.
    const int32_t cutOff = CUtility::AddExpiryTimeOfDay(Today());
    const int32_t later = cutOff + 30 * 86400;
    AddRec(kMarket, ldbrec::kOrderEntryLimit, Limit("OPTIDX", "NIVRA", cutOff - 86400, 1000000, "CE", 1));  // expired
    AddRec(kMarket, ldbrec::kOrderEntryLimit, Limit("OPTIDX", "NIVRA", cutOff, 1000000, "CE", 2));  // expires today
    // The strike 1234556 is the stored form of 12345.56, with two implied decimals. The strike
    // text case further down relies on this.
    AddRec(kMarket, ldbrec::kOrderEntryLimit, Limit("OPTIDX", "NIVRA", later, 1234556, "PE", 3));
    AddRec(kMarket, ldbrec::kOrderEntryLimit, Limit("OPTIDX", "BANK", later, 1000000, "CE", 4));
    // A futures contract has no strike or option type, which is stored as -1 and XX.
    AddRec(kMarket, ldbrec::kOrderEntryLimit, Limit("FUTIDX", "NIVRA", later, -1, "XX", 5));
    // The query takes its expiry as text, so the date is turned into the text form that the filter
    // expects.
    char laterText[16] = {};
    CUtility::SecondsToDateText(later, laterText);
    struct Case {
        const char* name;
        const char* instrument;
        const char* symbol;
        const char* expiry;
        const char* strike;
        const char* option;
        std::vector<int32_t> expected;
    };
    // The expected numbers are the lLimits[0] tags in the order returned, which goes by symbol and
    // then expiry and not by insertion: 4 is BANK, then 2 and 3 are NIVRA, today's expiry before
    // the later one. An empty field does not filter, and neither does ALL as option type, since
    // the symbol case returns both a CE and a PE limit.
    const Case cases[] = {
        {"instrument only", "OPTIDX", "", "", "", "", {4, 2, 3}},
        {"symbol", "OPTIDX", "NIVRA", "", "", "ALL", {2, 3}},
        {"expiry", "OPTIDX", "", laterText, "", "", {4, 3}},
        {"strike text", "OPTIDX", "", "", "12345.56", "", {3}},
        {"option type", "OPTIDX", "", "", "", "CE", {4, 2}},
        {"futures", "FUTIDX", "", "", "", "", {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ldb_ord_ent_lim> found;
        ORD_ENT_LIM_QUERY q{};
        Set(q.cInstrumentName, c.instrument);
        Set(q.cSymbol, c.symbol);
        Set(q.cExpiryText, c.expiry);
        Set(q.cStrikeText, c.strike);
        // The copy is bounded by the size of the field and needs no terminator, so a text that
        // fills the field completely still fits. A shorter one ends in the zeros of the freshly
        // cleared query.
        std::memcpy(q.cOptionType, c.option, strnlen(c.option, sizeof q.cOptionType));
        q.pResults = &found;
        // This call answers 1 for success and 0 for a closed database, not the LDB codes. The
        // expired limit, tag 1, must already be missing from the first result, so the purge has to
        // come before the filtering.
        EXPECT_EQ(1, m_db.GetOrdEntLim(q));
        std::vector<int32_t> got;
        for (const auto& l : found) got.push_back(l.lLimits[0]);
        EXPECT_EQ(c.expected, got);
    }
    // The expired limit is gone for good; the one expiring today stays until tomorrow.
    EXPECT_EQ(4u, All<ldb_ord_ent_lim>(kMarket, ldbrec::kOrderEntryLimit).size());

    // The limit of one contract, whole or its values only.
    ldb_ord_ent_lim_key key{};
    Set(key.cInstrumentName, "OPTIDX");
    Set(key.cSymbol, "BANK");
    key.lExpiryDate = later;
    key.lStrikePrice = 1000000;
    Set(key.cOptionType, "CE");
    ldb_ord_ent_lim out{};
    // The buffer is filled with a pattern to show which bytes a call writes. The values-only read
    // must fill lLimits and leave the symbol at 0x5A, while the whole read afterwards replaces the
    // symbol too.
    std::memset(&out, 0x5A, sizeof out);
    EXPECT_EQ(LDB_OK, m_db.GetContractOrderLimitValues(key, &out, kMarket));
    EXPECT_EQ(4, out.lLimits[0]);
    EXPECT_EQ(0x5A, static_cast<uint8_t>(out.cSymbol[0]));
    EXPECT_EQ(LDB_OK, m_db.GetContractOrderLimit(key, &out, kMarket));
    EXPECT_STREQ("BANK", out.cSymbol);
    // No stored limit has strike 1. On LDB_ABSENT the caller's buffer must come back untouched,
    // which is why every byte is compared with the pattern.
    key.lStrikePrice = 1;
    std::memset(&out, 0x5A, sizeof out);
    EXPECT_EQ(LDB_ABSENT, m_db.GetContractOrderLimit(key, &out, kMarket));
    for (size_t i = 0; i < sizeof out; ++i) ASSERT_EQ(0x5A, reinterpret_cast<uint8_t*>(&out)[i]);

    Close(kMarket);
    EXPECT_EQ(0, m_db.GetOrdEntLim(ORD_ENT_LIM_QUERY{}));
    EXPECT_EQ(LDB_LOCKFAIL, m_db.GetContractOrderLimit(key, &out, kMarket));
    Reopen(kMarket);
}

TEST_F(UserRecordsTest, TransactionCostsArePutByTheirInstrumentAndPriceLimitsReadByTheirKey) {
    ldb_transaction_cost_inst cost{};
    Set(cost.cInstrumentName, "OPTIDX");
    cost.Costs[0] = 1;
    EXPECT_EQ(LDB_OK, m_db.AddTransactionCostToDB(&cost, kMarket));
    // The second put has the same instrument and another cost. It must overwrite the first, so one
    // record with the value 2 remains.
    cost.Costs[0] = 2;
    EXPECT_EQ(LDB_OK, m_db.AddTransactionCostToDB(&cost, kMarket));
    auto costs = All<ldb_transaction_cost_inst>(kMarket, ldbrec::kTransactionCost);
    ASSERT_EQ(1u, costs.size());
    EXPECT_EQ(2, costs[0].Costs[0]);

    ldb_pricelimit_info limit{};
    Set(limit.cInstrumentName, "OPTIDX");
    limit.cSide = 'B';
    limit.cLimitType = 9;
    Add(kMarket, ldbrec::kPriceLimit, &limit);
    // The key is the raw start of the record: six letters of the instrument at 0 to 5, a zero at 6
    // and the side at 7. Changing byte 7 to S therefore asks for the same instrument on the other
    // side, which was not stored.
    char key[8] = {'O', 'P', 'T', 'I', 'D', 'X', 0, 'B'};
    ldb_pricelimit_info out{};
    EXPECT_EQ(LDB_OK, m_db.FetchEntryLimit(&out, key));
    EXPECT_EQ(9, out.cLimitType);
    key[7] = 'S';
    EXPECT_EQ(LDB_ABSENT, m_db.FetchEntryLimit(&out, key));
}

TEST_F(UserRecordsTest, UserStatusEmptiesTheDayOnlyAfterAnUnfinishedDownload) {
    // This one order is the witness for the day's files: a count of 0 means that they were
    // emptied, a count of 1 that they were kept.
    const ldb_order_info order = Order(1001, 1, 1);
    auto status = [&] { return All<ldb_user_status_info>(kMarket, ldbrec::kUserStatus); };
    auto orders = [&] { return All<ldb_order_info>(kMarket, ldbrec::kOrder).size(); };

    // No record: one is made with state 1, nothing is emptied.
    Add(kMarket, ldbrec::kOrder, &order);
    EXPECT_EQ(1, m_db.InitializeUserStatus(kMarket));
    ASSERT_EQ(1u, status().size());
    EXPECT_EQ(1, status()[0].iReinitialise);
    EXPECT_EQ(1u, orders());

    // State 2: rewritten with state 1, nothing is emptied.
    ASSERT_EQ(LDB_OK, m_db.SetReinitialiseIndicator(2, kMarket));
    // The password is stored before the logon so that the check afterwards can show that rewriting
    // the status record keeps it.
    ASSERT_EQ(LDB_OK, m_db.UpdateUserPassword("secret1", kMarket));
    EXPECT_EQ(1, m_db.InitializeUserStatus(kMarket));
    EXPECT_EQ(1, status()[0].iReinitialise);
    EXPECT_EQ(1u, orders());
    EXPECT_EQ(0, m_db.CheckUserPassword("secret1", kMarket));

    // State 1 (the last download never finished): the day's files are emptied and a fresh record
    // with state 1 is the only one.
    EXPECT_EQ(1, m_db.InitializeUserStatus(kMarket));
    EXPECT_EQ(0u, orders());
    ASSERT_EQ(1u, status().size());
    EXPECT_EQ(1, status()[0].iReinitialise);

    // A completed download clears the word: the next logons keep the day's rows.
    Add(kMarket, ldbrec::kOrder, &order);
    ASSERT_EQ(LDB_OK, m_db.StoreLdbDownloadStatus(500, kMarket));
    EXPECT_EQ(0, status()[0].iReinitialise);
    EXPECT_EQ(1, m_db.InitializeUserStatus(kMarket));
    EXPECT_EQ(1u, orders());
    // A second finished download is stored between the logons, so the next one also starts from a
    // cleared word and not from whatever the logon before it left behind.
    ASSERT_EQ(LDB_OK, m_db.StoreLdbDownloadStatus(501, kMarket));
    EXPECT_EQ(1, m_db.InitializeUserStatus(kMarket));
    EXPECT_EQ(1u, orders());
    // The database is open again on this thread after the call.
    EXPECT_NE(nullptr, m_db.GetDBContext(kMarket)->task);
}

TEST_F(UserRecordsTest, UserStatusOfADatabaseThatCannotBeOpenedIsRefusedWithItsBox) {
    std::vector<std::string> texts;
    // The hook takes the place of the real message box: it records the text and answers OK, so the
    // test does not wait for a user.
    platform::SetMessageBoxHook([&](const platform::MessageBoxRecord& r) {
        texts.push_back(r.text);
        return IDOK;
    });
    Close(kMarket);
    // A refusal is 0 and success is 1, the reverse of what a caller used to LDB_OK might look for.
    EXPECT_EQ(0, m_db.InitializeUserStatus(kMarket));
    ASSERT_EQ(1u, texts.size());
    // The text is compared exactly, including its two blanks after "opening".
    EXPECT_EQ("Error while opening  Individual database", texts[0]);
    Reopen(kMarket);
}

TEST_F(UserRecordsTest, SuoqlReadsCopyTheirBytesOnlyWhenFound) {
    ldb_suoql_info row{};
    Set(row.cSymbol, "ROLVANEX");
    row.lValues[0] = 500;
    Add(kMarket, ldbrec::kSuoql, &row);
    // Here 0 means that the symbol is present and 1 that it is not, so the result cannot be read
    // as a yes or no flag.
    EXPECT_EQ(0, m_db.CheckSymbolInSUOQLLDB("ROLVANEX", kMarket));
    EXPECT_EQ(1, m_db.CheckSymbolInSUOQLLDB("TQV", kMarket));
    ldb_suoql_key key{};
    Set(key.cSymbol, "ROLVANEX");
    // The record is handed over as raw bytes, and the reader needs room for them in the caller's
    // buffer. The 28 bytes are compared with the start of the row that was stored.
    uint8_t out[28] = {};
    EXPECT_EQ(LDB_OK, m_db.GetSUOQLRecord(key, out, kMarket));
    EXPECT_EQ(0, std::memcmp(out, &row, sizeof out));
    // The values -1 cannot be mistaken for stored times, so finding one unchanged shows that an
    // absent record leaves the caller's array alone.
    int32_t times[2] = {-1, -1};
    EXPECT_EQ(LDB_ABSENT, m_db.GetSUOQLTimes(times, kMarket));
    EXPECT_EQ(-1, times[0]);
    const ldb_suoqltime_info t{100, 200};
    Add(kMarket, ldbrec::kSuoqlTime, &t);
    EXPECT_EQ(LDB_OK, m_db.GetSUOQLTimes(times, kMarket));
    EXPECT_EQ(200, times[1]);
    Close(kMarket);
    EXPECT_EQ(LDB_LOCKFAIL, m_db.CheckSymbolInSUOQLLDB("ROLVANEX", kMarket));  // refused: don't know
    EXPECT_EQ(LDB_LOCKFAIL, m_db.GetSUOQLRecord(key, out, kMarket));
    Reopen(kMarket);
}

TEST_F(UserRecordsTest, ATradeClosesItsOrderByCodeAndMarket) {
    struct Case {
        const char* name;
        int16_t market;
        int code;
        int16_t status;
        int16_t latestAfter;
        int16_t statusAfter;
    };
    // Code 16535 on market 0 and code 16677 on market 1 close the order: it gets status 6 and is
    // no longer the latest row, whatever its status was. With another pairing the old status
    // decides: an order in status 3 stays the latest and keeps 3, while one in status 1 gives up
    // its place as the latest but keeps status 1.
    const Case cases[] = {
        {"16535 on market 0, status 3", 0, 16535, 3, 0, 6},
        {"16535 on market 0, status 1", 0, 16535, 1, 0, 6},
        {"16677 on market 1, status 3", 1, 16677, 3, 0, 6},
        {"16535 on market 1, status 3", 1, 16535, 3, 1, 3},
        {"another code, status 3", 0, 2222, 3, 1, 3},
        {"another code, status 1", 0, 2222, 1, 0, 1},
    };
    double number = 5000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new order number for every case, 5001 to 5006, keeps the rows of earlier cases on the
        // same market out of the lookups.
        ++number;
        const ldb_order_info order = Order(number, c.status, 1);
        Add(c.market, ldbrec::kOrder, &order);
        const ldb_order_info trade = Order(number, 7, 1, 77);
        EXPECT_EQ(LDB_OK, m_db.AddTradeRecordUpdatingOrder(&trade, number, 1, 0, 0, 0, c.code, c.market));
        ldb_order_info after{};
        ldb_order_key_a key{number, 0, 0, 0};
        // The latest flag is part of the key, so the lookup succeeds only if the trade left the
        // order with the expected flag.
        key.iLatestStatus = c.latestAfter;
        ASSERT_EQ(LDB_OK, m_db.ReadOrderTradeIndexA(key, &after, c.market));
        EXPECT_EQ(c.statusAfter, after.iOrderTradeStatus);
        // Beside an order that stays the latest, the trade's row is not a second latest one.
        ldb_order_key_a tradeKey{number, static_cast<int16_t>(c.latestAfter == 1 ? 0 : 1), 0, 77};
        EXPECT_EQ(LDB_OK, m_db.ReadOrderTradeIndexA(tradeKey, &after, c.market));
    }
    // A trade whose order is missing is stored all the same.
    const ldb_order_info orphan = Order(9999, 7, 1, 5);
    EXPECT_EQ(LDB_OK, m_db.AddTradeRecordUpdatingOrder(&orphan, 9999, 1, 0, 0, 0, 16677, kMarket));
    // The comparison adds 1 for every row of order 9999. The result must be 1: the trade alone,
    // with no order made up for it.
    EXPECT_EQ(1u, [&] {
        size_t n = 0;
        for (const auto& r : All<ldb_order_info>(kMarket, ldbrec::kOrder)) n += r.dOrderNumber == 9999;
        return n;
    }());
}

TEST_F(UserRecordsTest, AFailedTradeStoreLeavesItsOrderAsItWas) {
    const ldb_order_info order = Order(7001, 1, 1);
    Add(kMarket, ldbrec::kOrder, &order);
    // Adding order rows fails from here until the same call with false, while rewriting the
    // existing order could still work. That is the case that would leave an order closed without
    // its trade.
    FailAddsOf(ldbrec::kOrder);
    const ldb_order_info trade = Order(7001, 7, 1, 3);
    EXPECT_EQ(LDB_STOREFAIL, m_db.AddTradeRecordUpdatingOrder(&trade, 7001, 1, 0, 0, 0, 16677, kMarket));
    FailAddsOf(ldbrec::kOrder, false);
    // No order demoted without its trade.
    const auto rows = All<ldb_order_info>(kMarket, ldbrec::kOrder);
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(1, rows[0].iLatestStatus);
    EXPECT_EQ(1, rows[0].iOrderTradeStatus);

    Close(kMarket);
    // On a closed database this call answers LDB_STOREFAIL, where the reads in this suite answer
    // LDB_LOCKFAIL.
    EXPECT_EQ(LDB_STOREFAIL, m_db.AddTradeRecordUpdatingOrder(&trade, 7001, 1, 0, 0, 0, 16677, kMarket));
    Reopen(kMarket);
}

TEST_F(UserRecordsTest, AnAuctionUpdateCreatesItsNewRecordOnceWithTheOrdersRewrite) {
    ldb_auction_order_info order{};
    order.dOrderNumber = 300;
    order.iLatestStatus = 1;
    order.iOrderTradeStatus = 1;
    order.lVolume = 10;
    Add(kMarket, ldbrec::kAuctionOrder, &order);
    // The source supplies the values copied into the existing order, and next is the record to be
    // created. Its latest flag of 0 moves the old row out of the way, so next becomes the latest
    // one.
    ldb_auction_order_info source{};
    source.iLatestStatus = 0;
    source.iOrderTradeStatus = 4;
    source.lVolume = 99;
    source.lRejectMark = 5;
    ldb_auction_order_info next{};
    next.dOrderNumber = 300;
    next.iLatestStatus = 1;
    next.iOrderTradeStatus = 2;
    // The 0 just before the market is the copy-all switch. The order is looked up by its number
    // and latest flag 1, so a second call finds the row that the first one created.
    EXPECT_EQ(LDB_OK, m_db.UpdateAuctionOrderAndAddTrade(&next, &source, 300, 1, 0, 0, 0, 0, kMarket));
    auto rows = All<ldb_auction_order_info>(kMarket, ldbrec::kAuctionOrder);
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(0, rows[0].iLatestStatus);
    EXPECT_EQ(1, rows[0].iOrderTradeStatus);  // without copy-all only the row kind
    EXPECT_EQ(10, rows[0].lVolume);
    EXPECT_EQ(2, rows[1].iOrderTradeStatus);
    // With copy-all the status and both numbers too; the B form does the same.
    next.iOrderTradeStatus = 3;
    EXPECT_EQ(LDB_OK, m_db.UpdateAuctionOrderAndAddTradeB(&next, &source, 300, 1, 0, 0, 0, 1, kMarket));
    rows = All<ldb_auction_order_info>(kMarket, ldbrec::kAuctionOrder);
    ASSERT_EQ(3u, rows.size());
    // The row changed this time is the one created by the first call, since it was the latest. It
    // had status 2 and now carries the source's 4, 99 and 5, and the row with status 3 follows it.
    EXPECT_EQ(4, rows[1].iOrderTradeStatus);
    EXPECT_EQ(99, rows[1].lVolume);
    EXPECT_EQ(5, rows[1].lRejectMark);
    // An absent order: nothing is created.
    EXPECT_EQ(LDB_STOREFAIL, m_db.UpdateAuctionOrderAndAddTrade(&next, &source, 301, 1, 0, 0, 0, 0, kMarket));
    // A failed create leaves the order unchanged.
    FailAddsOf(ldbrec::kAuctionOrder);
    EXPECT_EQ(LDB_STOREFAIL, m_db.UpdateAuctionOrderAndAddTrade(&next, &source, 300, 1, 0, 0, 0, 1, kMarket));
    FailAddsOf(ldbrec::kAuctionOrder, false);
    rows = All<ldb_auction_order_info>(kMarket, ldbrec::kAuctionOrder);
    // Neither failed call may add a row or demote one: there are still three, and the last is
    // still the latest.
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ(1, rows[2].iLatestStatus);

    // The auction trade twin closes its order as the order-row form does.
    ldb_auction_order_info trade{};
    trade.dOrderNumber = 300;
    trade.iLatestStatus = 1;
    trade.lFillNumber = 8;
    EXPECT_EQ(LDB_OK, m_db.AddAuctionTradeRecordUpdatingOrder(&trade, 300, 1, 0, 0, 0, 16677, kMarket));
    rows = All<ldb_auction_order_info>(kMarket, ldbrec::kAuctionOrder);
    ASSERT_EQ(4u, rows.size());
    // Row 2 was the latest row of order 300, so the trade closed that one with status 6. The trade
    // itself is the fourth row.
    EXPECT_EQ(6, rows[2].iOrderTradeStatus);
}

TEST_F(UserRecordsTest, ASecurityUpdateRepricesTheOpenOrdersOfItsContractTogether) {
    ldb_security_info sec = Security(4001, "FUTIDX", "NIVRA", 1500000000, -1, "XX");
    sec.MarketTypes[0].iStatus = 1;
    AddSecurity(sec);
    // Apart from the arguments, the row matches the security's contract and market type. The price
    // 111 marks an order that was not repriced.
    auto row = [&](double number, int16_t buySell, char terms, const char* symbol = "NIVRA") {
        ldb_order_info o{};
        o.dOrderNumber = number;
        o.iOrderTradeStatus = 1;
        o.iLatestStatus = 1;
        o.iMarketType = 1;
        o.iBuySell = buySell;
        o.cTermsCharC = terms;
        o.lPrice = 111;
        Set(o.cInstrumentName, "FUTIDX");
        Set(o.cSymbol, symbol);
        Set(o.cSeries, "XX");
        o.lExpiryDate = 1500000000;
        o.lStrikePrice = -1;
        Set(o.cOptionType, "XX");
        return o;
    };
    // Orders 1 and 2 are to be repriced, a buy and a sell. Order 3 differs from order 2 only in
    // its terms character and order 4 only in its symbol, so each shows one condition that keeps
    // an order out.
    for (const auto& o : {row(1, 1, '1'), row(2, 2, '1'), row(3, 2, '0'), row(4, 2, '1', "ZZZ")})
        Add(kMarket, ldbrec::kOrder, &o);
    EXPECT_EQ(LDB_OK, m_db.UpdateSecurityAndOpenOrders(4001, 1 << 16, 1, 2500, kMarket));
    ldb_security_info after{};
    ASSERT_EQ(LDB_OK, m_db.GetSecurityByToken(4001, &after));
    EXPECT_EQ(2, after.MarketTypes[0].iStatus);
    const auto rows = All<ldb_order_info>(kMarket, ldbrec::kOrder);
    EXPECT_EQ(-2500, rows[0].lPrice);  // a buy is stored negated
    // The terms character drops from 1 to 0 with the repricing. Order 3 was passed over because it
    // had 0 from the start.
    EXPECT_EQ('0', rows[0].cTermsCharC);
    EXPECT_EQ(2500, rows[1].lPrice);
    EXPECT_EQ(111, rows[2].lPrice);
    EXPECT_EQ(111, rows[3].lPrice);

    // An order that cannot be rewritten keeps the security unchanged too.
    ldb_security_info reset = after;
    reset.MarketTypes[0].iStatus = 1;
    DB_CONTEXT* ctx = m_db.GetDBContext(LDB_COMMON);
    CRDMAppDatabase& app = m_db.AppDatabase();
    ASSERT_EQ(0, app.BeginTransaction(ctx));
    ASSERT_EQ(0, app.LockRecordType(ldbrec::kSecurity, ctx->number, "w", ctx));
    ASSERT_EQ(0, app.FindKey(ctx->number, 2064, &reset.lToken, ctx));
    ASSERT_EQ(0, app.WriteRecord(ctx->number, &reset, ctx));
    ASSERT_EQ(0, app.EndTransaction(ctx));
    AddRec(kMarket, ldbrec::kOrder, row(5, 2, '1'));
    // The order's database is closed while the security's stays open. The call must then refuse
    // before the security moves on to status 2.
    Close(kMarket);
    EXPECT_EQ(LDB_LOCKFAIL, m_db.UpdateSecurityAndOpenOrders(4001, 1 << 16, 1, 2600, kMarket));
    Reopen(kMarket);
    ASSERT_EQ(LDB_OK, m_db.GetSecurityByToken(4001, &after));
    EXPECT_EQ(1, after.MarketTypes[0].iStatus);

    // A store that fails leaves both as they were, and the same call done again does it all; a
    // buy's price is negated within the range.
    AddRec(kMarket, ldbrec::kOrder, row(6, 1, '1'));
    // Only rewriting order rows fails now, so the call gets as far as the orders before it has to
    // take everything back.
    FailStoresOf("User7", ldbrec::kOrder, "UPDATE");
    EXPECT_EQ(LDB_STOREFAIL, m_db.UpdateSecurityAndOpenOrders(4001, 1 << 16, 1, INT32_MIN, kMarket));
    ASSERT_EQ(LDB_OK, m_db.GetSecurityByToken(4001, &after));
    EXPECT_EQ(1, after.MarketTypes[0].iStatus);
    EXPECT_EQ(111, All<ldb_order_info>(kMarket, ldbrec::kOrder)[4].lPrice);
    FailStoresOf("User7", ldbrec::kOrder, "UPDATE", false);
    EXPECT_EQ(LDB_OK, m_db.UpdateSecurityAndOpenOrders(4001, 1 << 16, 1, INT32_MIN, kMarket));
    ASSERT_EQ(LDB_OK, m_db.GetSecurityByToken(4001, &after));
    EXPECT_EQ(2, after.MarketTypes[0].iStatus);
    const auto again = All<ldb_order_info>(kMarket, ldbrec::kOrder);
    EXPECT_EQ(INT32_MIN, again[4].lPrice);
    // For the sell the lowest 32-bit price is stored as given. For the buy its negation,
    // 2147483648, does not fit, so the stored price stops at 2147483647.
    EXPECT_EQ(INT32_MAX, again[5].lPrice);
}

TEST_F(UserRecordsTest, ThePasswordRecordHoldsOnlyTheCheckValue) {
    EXPECT_EQ(LDB_OK, m_db.AddPasswordRecord("abcdefgh", kMarket));
    const auto recs = All<ldb_user_status_info>(kMarket, ldbrec::kUserStatus);
    ASSERT_EQ(1u, recs.size());
    // The raw bytes of the whole record are searched, so the password would be found in any field
    // and at any offset.
    EXPECT_EQ(nullptr, memmem(&recs[0], sizeof recs[0], "abcdefgh", 8));
    EXPECT_EQ(0, m_db.CheckUserPassword("abcdefgh", kMarket));
    EXPECT_NE(0, m_db.CheckUserPassword("abcdefgX", kMarket));
}

// Every reader takes the first status record: a second password rewrites the one record, and
// neither a new trading day nor a re-initialise loses the stored check value.
TEST_F(UserRecordsTest, ThePasswordCheckStaysInTheOneStatusRecord) {
    auto status = [&] { return All<ldb_user_status_info>(kMarket, ldbrec::kUserStatus); };
    ASSERT_EQ(LDB_OK, m_db.AddPasswordRecord("abcdefgh", kMarket));
    // The word is set to 2 between the two passwords, so the check below can show that the second
    // one changes the check value and leaves the rest of the record.
    ASSERT_EQ(LDB_OK, m_db.SetReinitialiseIndicator(2, kMarket));
    ASSERT_EQ(LDB_OK, m_db.AddPasswordRecord("zyxwvuts", kMarket));
    ASSERT_EQ(1u, status().size());
    EXPECT_EQ(2, status()[0].iReinitialise);
    EXPECT_EQ(0, m_db.CheckUserPassword("zyxwvuts", kMarket));
    EXPECT_NE(0, m_db.CheckUserPassword("abcdefgh", kMarket));

    // Word 1 makes the next logon empty the day's files and start a fresh status record, which is
    // where the check value could get lost.
    ASSERT_EQ(LDB_OK, m_db.SetReinitialiseIndicator(1, kMarket));
    EXPECT_EQ(1, m_db.InitializeUserStatus(kMarket));
    ASSERT_EQ(1u, status().size());
    EXPECT_EQ(0, m_db.CheckUserPassword("zyxwvuts", kMarket));

    // The second time ends up in lStamp of the same record. The call answers 1 for success.
    EXPECT_EQ(1, m_db.Batch1EndTime(100, 200, kMarket));
    ASSERT_EQ(1u, status().size());
    EXPECT_EQ(200, status()[0].lStamp);
    EXPECT_EQ(0, m_db.CheckUserPassword("zyxwvuts", kMarket));
}

TEST_F(UserRecordsTest, AGiveUpIsClaimedOnceAndOnlyWhilePending) {
    auto giveUp = [](double number, int32_t fill, char state) {
        ldb_gvup_info g{};
        g.dOrderNumber = number;
        g.lFillNumber = fill;
        g.cState = state;
        return g;
    };
    const ldb_gvup_info pending = giveUp(10, 1, 'P'), accepted = giveUp(11, 1, 'A');
    ASSERT_EQ(0, m_db.AddGiveUpInfoLDB(kMarket, &pending));
    ASSERT_EQ(0, m_db.AddGiveUpInfoLDB(kMarket, &accepted));
    ldb_gvup_info out{};
    // The result is 0 when the give-up can be handed out, 2 when it was already taken and 1 when
    // it is absent or cancelled. A successful claim also sets the stored taken flag, which is what
    // makes the next call answer 2.
    EXPECT_EQ(0, m_db.GetGiveupStruct(10, 1, 0, &out, 10, 1, kMarket));
    EXPECT_EQ(1, All<ldb_gvup_info>(kMarket, ldbrec::kGiveUp)[0].cTakenFlag);
    EXPECT_EQ(2, m_db.GetGiveupStruct(10, 1, 0, &out, 10, 1, kMarket));
    // Not pending: the caller's copy says "not taken", the stored record is unchanged.
    EXPECT_EQ(0, m_db.GetGiveupStruct(11, 1, 0, &out, 11, 1, kMarket));
    EXPECT_EQ(0, out.cTakenFlag);
    EXPECT_EQ(0, All<ldb_gvup_info>(kMarket, ldbrec::kGiveUp)[1].cTakenFlag);
    EXPECT_EQ(1, m_db.GetGiveupStruct(12, 1, 0, &out, 12, 1, kMarket));  // absent
    // Cancelled by the exchange: the key still finds it, but it is gone and never claimed.
    ldb_gvup_info cancelled = giveUp(13, 1, 'P');
    cancelled.cFrom4510 = 'Y';
    ASSERT_EQ(0, m_db.AddGiveUpInfoLDB(kMarket, &cancelled));
    EXPECT_EQ(1, m_db.GetGiveupStruct(13, 1, 0, &out, 13, 1, kMarket));
    EXPECT_EQ(0, All<ldb_gvup_info>(kMarket, ldbrec::kGiveUp)[2].cTakenFlag);

    std::vector<ldb_gvup_info> list;
    // Listing does not filter: the claimed, the accepted and the cancelled record are all
    // returned.
    EXPECT_EQ(LDB_OK, m_db.GetMultipleGvUpInfo(list, kMarket));
    EXPECT_EQ(3u, list.size());
    list.clear();
    // This reader ends with LDB_ABSENT even after filling the list, unlike the one above, so the
    // number of entries and not the code tells whether something was found.
    EXPECT_EQ(LDB_ABSENT, m_db.GetGvUpInfo(list, kMarket));
    EXPECT_EQ(3u, list.size());
}

TEST_F(UserRecordsTest, NewInstrumentsTakeTheFirstCostRecordOfTheirClass) {
    auto instrument = [&](int16_t number, const char* name) {
        ldb_instrument_info i{};
        i.iInstrumentNumber = number;
        Set(i.cInstrumentName, name);
        AddRec(LDB_COMMON, ldbrec::kInstrument, i);
    };
    instrument(150, "ODDINS");
    instrument(300, "OPTSTK");
    instrument(400, "FUTSTK");
    instrument(1200, "FUTCUR");
    ldb_transaction_cost_inst cost{};
    Set(cost.cInstrumentName, "FUTSTK");
    cost.Costs[5] = 42;
    ASSERT_EQ(LDB_OK, m_db.AddTransactionCostToDB(&cost, kMarket));
    ldb_transaction_cost_inst out{};
    // The last argument is the class. The only cost record so far, FUTSTK, belongs to neither
    // class 1 nor class 2.
    EXPECT_EQ(LDB_ABSENT, m_db.ReadTransactionCostFromDBFirstRecord(&out, kMarket, 1));
    EXPECT_EQ(LDB_ABSENT, m_db.ReadTransactionCostFromDBFirstRecord(&out, kMarket, 2));
    // OPTSTK gets a copy of the FUTSTK costs, including the 42, under its own name. ODDINS and
    // FUTCUR get no record, and the call still succeeds.
    EXPECT_EQ(LDB_OK, m_db.UpdateTransactionCostTableForNewInstruments(kMarket));
    std::vector<std::string> names;
    for (const auto& c : All<ldb_transaction_cost_inst>(kMarket, ldbrec::kTransactionCost)) {
        names.emplace_back(c.cInstrumentName);
        EXPECT_EQ(42, c.Costs[5]);
    }
    // Code 150 has no class; class 1 has no first record.
    EXPECT_EQ((std::vector<std::string>{"FUTSTK", "OPTSTK"}), names);
    // The name in the structure is the search key and the record read comes back in the same
    // structure.
    Set(out.cInstrumentName, "OPTSTK");
    EXPECT_EQ(LDB_OK, m_db.ReadTransactionCostFromDB(&out, kMarket));
}
