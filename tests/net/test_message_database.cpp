// What the host-message handlers write into the local database: the securities' normal-market
// status of the market-status family, the eligibility list, and the security and open orders of
// message 6013, each dispatched through the processor onto a temporary database.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ldb/ldb_order_info.h"
#include "net/fomessage.h"
#include "tests/ldb/user_fixture.h"
#include "tests/net/host_message.h"

namespace {

// Each test builds raw host messages, sends them through Dispatch and reads the result back from
// m_db. The processor is created after the base set-up and destroyed before the base tear-down, so
// it exists only while the base fixture is up.
class MessageDatabaseTest : public UserDbTest {
protected:
    void SetUp() override {
        UserDbTest::SetUp();
        processor = std::make_unique<CFOMessage>();
        // gApp is global and one test below switches this flag off, so it is set again for each
        // test. Market-status messages write to the database only while it is 1.
        gApp.m_MarketSession[1].m_bDownloadComplete.Store(1);
        // Tokens 0 and 7 lie below 1001 and stand for assets, 1500 and 1600 above it for
        // contracts. The tests rely on that split and on all four status words starting at 2.
        AddSecurity(Security(0, "EQUITY", "ASSET", -1, -1, "XX"));
        AddSecurity(Security(7, "EQUITY", "NIVRA", -1, -1, "XX"));
        AddSecurity(Security(1500, "FUTIDX", "NIVRA", 1000000, -1, "XX"));
        AddSecurity(Security(1600, "OPTIDX", "NIVRA", 1000000, 500000, "CE"));
    }
    void TearDown() override {
        processor.reset();
        UserDbTest::TearDown();
    }
    int16_t Dispatch(HostMessage& m) {
        int handled = 0;
        int16_t disposition = 0;
        int16_t code;
        // The code is taken from bytes 10 and 11 of the message itself, so it cannot differ from
        // what was built. The copy avoids a misaligned read.
        std::memcpy(&code, m.bytes.data() + 10, 2);
        MESSAGE_AREA_RECORD rec{};
        processor->DispatchMessage(&handled, m.bytes.data(), static_cast<size_t>(m.length), code, &rec,
                                   &disposition);
        // The disposition starts at 0, so a 0 here is also what a handler that never sets it would
        // give.
        return disposition;
    }
    ldb_security_info Stored(int32_t token) {
        ldb_security_info s{};
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed lookup is
        // recorded and the test carries on.
        EXPECT_EQ(LDB_OK, m_db.GetSecurityByToken(token, &s)) << token;
        return s;
    }
    // The normal-market status word of every stored security, by token order.
    std::vector<int16_t> NormalStatuses() {
        std::vector<int16_t> out;
        for (int32_t token : {0, 7, 1500, 1600}) out.push_back(Stored(token).MarketTypes[0].iStatus);
        return out;
    }
    void SetNormalStatuses(int16_t value) { m_db.SetNormalMarketStatus(value, 1); }

    std::unique_ptr<CFOMessage> processor;
};

TEST_F(MessageDatabaseTest, MarketStatusMessagesWriteTheContractsNormalMarketStatusOnceTheDownloadIsOver) {
    struct Case {
        int16_t code;
        const char* kind;
        int16_t marketType;
        int16_t expected;  // the contracts' word afterwards; they start at 9
    };
    // The outcome depends on code, kind and market type together: 6511 with blanks writes 2 for
    // types 1 and 5, but with "EX" only for type 5. A 9 in the last column means no write is
    // expected.
    const Case cases[] = {
        {6511, "  ", 1, 2}, {6511, "  ", 5, 2}, {6511, "EX", 5, 2}, {6511, "EX", 1, 9}, {6511, "PL", 1, 9},
        {6511, "  ", 2, 9}, {6521, "  ", 1, 9}, {6522, "  ", 1, 2},  {6522, "  ", 2, 9}, {6531, "  ", 3, 1},
        {6571, "  ", 1, 9},
    };
    for (const Case& c : cases) {
        SetNormalStatuses(9);
        HostMessage m(c.code);
        // The kind sits at offset 8, the market type at 74 and the flags at 76. Without the 0x80
        // flag the status is not written, as the silent message below shows.
        m.Text(8, c.kind).Wire16(74, c.marketType).Wire16(76, 0x80);
        Dispatch(m);
        // The assets below token 1001 keep what the master gave them.
        EXPECT_EQ(NormalStatuses(), (std::vector<int16_t>{2, 2, c.expected, c.expected}))
            << c.code << " " << c.kind << " " << c.marketType;
    }

    // A status replayed by the message download, or one not to be shown, writes nothing.
    SetNormalStatuses(9);
    gApp.m_MarketSession[1].m_bDownloadComplete.Store(0);
    HostMessage replayed(6531);
    replayed.Wire16(74, 1).Wire16(76, 0x80);
    Dispatch(replayed);
    // The flag must be back at 1 before the next message, so that only its missing 0x80 can
    // explain an unchanged status.
    gApp.m_MarketSession[1].m_bDownloadComplete.Store(1);
    HostMessage silent(6531);
    silent.Wire16(74, 1);
    EXPECT_EQ(Dispatch(silent), 0);
    // One comparison covers both messages, because nothing resets the statuses between them.
    EXPECT_EQ(NormalStatuses(), (std::vector<int16_t>{2, 2, 9, 9}));
}

TEST_F(MessageDatabaseTest, EligibilityListWritesTheFourStatusWordsOfTheListedSecuritiesWithinTheReceivedBytes) {
    HostMessage m(7322);
    m.Wire16(40, 4);  // claims four entries; the message holds three
    // The unknown token comes second, so the handler has to carry on past it to reach token 7.
    const int32_t tokens[] = {1500, 4242, 7, 1600};
    for (int i = 0; i < 4; ++i) {
        // Entries are 12 bytes long, a 4-byte token followed by four 16-bit words, and start at
        // 42, 54, 66 and 78.
        const size_t at = 42 + 12 * static_cast<size_t>(i);
        m.Wire32(at, tokens[i]);
        // Each word gets its own value, so a mix-up shows: the last word of the third entry is 10
        // * 3 + 3 = 33.
        for (int f = 0; f < 4; ++f) m.Wire16(at + 4 + 2 * static_cast<size_t>(f), static_cast<int16_t>(10 * (i + 1) + f));
    }
    // The length ends at 78, exactly where the fourth entry starts. That entry's bytes are still
    // in the buffer, so a handler trusting the count of four would write 40 to 43 into token 1600.
    m.length = 42 + 3 * 12;
    EXPECT_EQ(Dispatch(m), 0);
    const ldb_security_info future = Stored(1500), asset = Stored(7), option = Stored(1600);
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(future.MarketTypes[f].iStatus, 10 + f);
        EXPECT_EQ(asset.MarketTypes[f].iStatus, 30 + f);
        EXPECT_EQ(option.MarketTypes[f].iStatus, 2) << "the fourth entry lies beyond the message";
    }
    ldb_security_info none{};
    EXPECT_EQ(LDB_ABSENT, m_db.GetSecurityByToken(4242, &none)) << "an unknown token is not created";
}

// An order row of market 1 for the stored future (token 1500).
ldb_order_info OrderRow(double number, int16_t side, char waiting, int16_t latest = 1, int16_t marketType = 1) {
    ldb_order_info row{};
    row.iOrderTradeStatus = 1;
    row.iLatestStatus = latest;
    row.dOrderNumber = number;
    // The row is given no token, so its contract fields must equal those of security 1500 for the
    // message to find it.
    std::strcpy(row.cInstrumentName, "FUTIDX");
    std::strcpy(row.cSymbol, "NIVRA");
    std::strcpy(row.cSeries, "XX");
    row.lExpiryDate = 1000000;
    row.lStrikePrice = -1;
    std::strcpy(row.cOptionType, "XX");
    row.iBuySell = side;
    row.iMarketType = marketType;
    row.lPrice = 111;
    row.lVolume = 50;
    row.cTermsCharC = waiting;
    return row;
}

// The message carries a token at offset 52 and a price at 56. A matching row has its waiting mark
// turned from '1' to '0' and takes the price, negated for side 1 and positive for side 2.
TEST_F(MessageDatabaseTest, Message6013SetsTheSecurityStatusAndPricesTheWaitingOpenOrdersOfItsContract) {
    SetNormalStatuses(9);
    AddRec(1, ldbrec::kOrder, OrderRow(1, 1, '1'));
    AddRec(1, ldbrec::kOrder, OrderRow(2, 2, '1'));
    AddRec(1, ldbrec::kOrder, OrderRow(3, 1, '0'));
    AddRec(1, ldbrec::kOrder, OrderRow(4, 1, '1', 0));     // a superseded row
    AddRec(1, ldbrec::kOrder, OrderRow(5, 2, '1', 1, 2));  // another market type
    HostMessage m(6013);
    m.Wire32(52, 1500).Wire32(56, 2375);
    EXPECT_EQ(Dispatch(m), 0);

    EXPECT_EQ(Stored(1500).MarketTypes[0].iStatus, 2);
    // The option shares symbol and expiry with the future, so its untouched 9 shows that only the
    // named token is updated.
    EXPECT_EQ(Stored(1600).MarketTypes[0].iStatus, 9);
    struct Expect {
        char waiting;
        int32_t price;
    };
    // Entry n - 1 belongs to order number n, so the check does not depend on the order in which
    // rows are read back. Orders 3 to 5 keep price 111, each failing one condition: waiting mark,
    // latest status or market type.
    const std::vector<Expect> expected = {{'0', -2375}, {'0', 2375}, {'0', 111}, {'1', 111}, {'1', 111}};
    std::vector<ldb_order_info> rows = All<ldb_order_info>(1, ldbrec::kOrder);
    ASSERT_EQ(rows.size(), expected.size());
    for (const ldb_order_info& row : rows) {
        const Expect& e = expected[static_cast<size_t>(row.dOrderNumber) - 1];
        EXPECT_EQ(row.cTermsCharC, e.waiting) << row.dOrderNumber;
        EXPECT_EQ(row.lPrice, e.price) << row.dOrderNumber;
        EXPECT_EQ(row.lVolume, 50);
    }

    // An unknown token changes no order.
    HostMessage unknown(6013);
    unknown.Wire32(52, 4242).Wire32(56, 1);
    Dispatch(unknown);
    const std::vector<ldb_order_info> after = All<ldb_order_info>(1, ldbrec::kOrder);
    ASSERT_EQ(after.size(), rows.size());
    // Comparing whole records also catches a change in fields the checks above do not look at.
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(0, std::memcmp(&after[i], &rows[i], sizeof rows[i])) << i;
}

}  // namespace
