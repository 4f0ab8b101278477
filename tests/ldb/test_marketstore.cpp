// The stored market picture: year high and low, open interest, the capital-market picture of a
// report, and the fields a market-information update keeps.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/ldb/user_fixture.h"

namespace {

// Checks the update and read calls for the pictures stored by token: year high and low, open
// interest, the capital-market picture and the market information. A typical test stores a record,
// stores a changed one over it and reads it back, to see which members follow the update and which
// are kept. All counts the stored rows where an update must rewrite its row and not add a second.
// The last test also writes through the lower-level CRDMAppDatabase, to plant values that the
// update calls would not store themselves.
class MarketStoreTest : public UserDbTest {};

TEST_F(MarketStoreTest, TheYearHighAndLowFollowTheirUpdates) {
    ldb_yearhilo_info out{};
    EXPECT_EQ(LDB_ABSENT, m_db.GetYearHighLow(42, &out));
    ldb_yearhilo_info rec{};
    rec.lYearHigh = 900;
    rec.lYearLow = 100;
    ASSERT_EQ(LDB_OK, m_db.UpdateYearHighLowData(42, &rec));
    rec.lYearHigh = 950;
    rec.lYearLow = 90;
    ASSERT_EQ(LDB_OK, m_db.UpdateYearHighLowData(42, &rec));
    ASSERT_EQ(LDB_OK, m_db.GetYearHighLow(42, &out));
    EXPECT_EQ(950, out.lYearHigh);
    EXPECT_EQ(90, out.lYearLow);
    const auto stored = All<ldb_yearhilo_info>(LDB_COMMON, ldbrec::kYearHighLow);
    ASSERT_EQ(1u, stored.size());
    // rec.lToken was left at 0, so the 42 in the stored row comes from the argument of the update.
    EXPECT_EQ(42, stored[0].lToken);
}

TEST_F(MarketStoreTest, OpenInterestFollowsItsUpdatesAndTheDayRangeOnlyWithTheFlag) {
    ldb_openinterest_info rec{};
    rec.lToken = 42;
    std::memcpy(rec.cText, "OI", 2);
    rec.lValue8 = 8;
    rec.lOpenInterest = 1000;
    rec.lDayHighOI = 1100;
    rec.lDayLowOI = 900;
    rec.lRest[1] = 32;
    ASSERT_EQ(LDB_OK, m_db.UpdateOpenInterest(42, &rec, 0));
    ldb_openinterest_info out{};
    out.lToken = 7;
    ASSERT_EQ(LDB_OK, m_db.GetOpenInterest(42, &out));
    EXPECT_EQ(7, out.lToken);  // only offsets 8 on are the record's
    EXPECT_EQ(8, out.lValue8);
    EXPECT_EQ(1000, out.lOpenInterest);
    // rec carries a day range of 1100 and 900, but with the flag at 0 a new row gets zeros for it.
    EXPECT_EQ(0, out.lDayHighOI);
    EXPECT_EQ(0, out.lDayLowOI);
    // A new row has -1 here although rec holds 0, while the 32 in the next element is taken over.
    EXPECT_EQ(-1, out.lRest[0]);
    EXPECT_EQ(32, out.lRest[1]);

    // On a row that already exists this 99 is ignored: the read below still gives the 8 of the
    // first update.
    rec.lValue8 = 99;
    rec.lOpenInterest = 1200;
    ASSERT_EQ(LDB_OK, m_db.UpdateOpenInterest(42, &rec, 1));
    ASSERT_EQ(LDB_OK, m_db.GetOpenInterest(42, &out));
    EXPECT_EQ(1200, out.lOpenInterest);
    EXPECT_EQ(1100, out.lDayHighOI);
    EXPECT_EQ(900, out.lDayLowOI);
    EXPECT_EQ(8, out.lValue8);

    rec.lOpenInterest = 1300;
    rec.lDayHighOI = 5000;
    // With the flag at 0 the open interest moves to 1300, but the day high stays 1100 and does not
    // take the 5000.
    ASSERT_EQ(LDB_OK, m_db.UpdateOpenInterest(42, &rec, 0));
    ASSERT_EQ(LDB_OK, m_db.GetOpenInterest(42, &out));
    EXPECT_EQ(1300, out.lOpenInterest);
    EXPECT_EQ(1100, out.lDayHighOI);
    EXPECT_EQ(1u, (All<ldb_openinterest_info>(LDB_COMMON, ldbrec::kOpenInterest).size()));

    // A refused lock is told, by the read and by the update alike.
    Close(LDB_COMMON);
    EXPECT_EQ(LDB_LOCKFAIL, m_db.GetOpenInterest(42, &out));
    EXPECT_EQ(LDB_LOCKFAIL, m_db.UpdateOpenInterest(42, &rec, 1));
    Reopen(LDB_COMMON);
}

TEST_F(MarketStoreTest, ACapitalMarketPictureIsReadAndRewrittenByItsToken) {
    ldb_cmmarket_info a{};
    a.lToken = 5;
    a.Rest[0] = 1;
    ldb_cmmarket_info b{};
    b.lToken = 6;
    b.Rest[0] = 2;
    ASSERT_EQ(0, m_db.AddCMMktInfoRecord(&a, 0));
    ASSERT_EQ(0, m_db.AddCMMktInfoRecord(&b, 0));
    ldb_cmmarket_info out{};
    const int32_t token = 5;
    ASSERT_EQ(LDB_OK, m_db.ReadCMMktInfoByToken(&token, &out, 0));
    EXPECT_EQ(1, out.Rest[0]);
    // The last read was of token 6; the rewrite of token 5 still lands on token 5.
    ldb_cmmarket_info other{};
    // Moves the most recent read to the other token, so that an update which rewrote the last row
    // read would hit token 6.
    ASSERT_EQ(LDB_OK, m_db.ReadCMMktInfoByToken(CM_MARKET_QUERY{6, &other, 0}));
    out.Rest[0] = 9;
    out.Rest[39] = 8;
    // The row is found by the token inside the record. Token 5 gets the 9 and token 6 keeps its 2.
    ASSERT_EQ(LDB_OK, m_db.UpdateCMMktInfo(&out, 0));
    const auto stored = All<ldb_cmmarket_info>(0, ldbrec::kCmMarket);
    ASSERT_EQ(2u, stored.size());
    for (const auto& r : stored) EXPECT_EQ(r.lToken == 5 ? 9 : 2, r.Rest[0]) << r.lToken;
    ldb_cmmarket_info stranger{};
    stranger.lToken = 77;
    // An update for a token without a row is refused and adds nothing.
    EXPECT_EQ(LDB_ABSENT, m_db.UpdateCMMktInfo(&stranger, 0));
    EXPECT_EQ(LDB_ABSENT, m_db.ReadCMMktInfoByToken(CM_MARKET_QUERY{77, &other, 0}));
}

TEST_F(MarketStoreTest, AnUpdateKeepsWhatNoBroadcastCarriesAndTheReadersFindTheBook) {
    ldb_market_info first{};
    first.LastTradedPrice = 1500;
    first.iBcastAuctionNumber = 3;
    first.lMarketValueA = 11;
    first.cFinalIndicator = 'F';
    first.cSecondIndicator = 'x';
    first.cCleared1[0] = 'y';
    first.cCleared2[1] = 'z';
    ASSERT_EQ(LDB_OK, m_db.UpdateMktInfo(1001, 1, &first, 1));
    ldb_market_info out{};
    ASSERT_EQ(LDB_OK, m_db.GetMarketInfoRecordB(1001, 1, &out));
    // The values 11, 'F', 'x', 'y' and 'z' passed in are not stored. A new row starts with zeros
    // there, and with a blank in cSecondIndicator.
    EXPECT_EQ(0, out.lMarketValueA);
    EXPECT_EQ(0, out.cFinalIndicator);
    EXPECT_EQ(' ', out.cSecondIndicator);
    EXPECT_EQ(0, out.cCleared1[0]);
    EXPECT_EQ(0, out.cCleared2[1]);
    EXPECT_EQ(0, out.iAuctionNumber);
    EXPECT_EQ(3, out.iBcastAuctionNumber);

    // Values no broadcast carries, as another writer left them.
    DB_CONTEXT* ctx = m_db.GetDBContext(LDB_COMMON);
    CRDMAppDatabase& app = m_db.AppDatabase();
    // The steps depend on their order: the transaction and the write lock come first, the keyed
    // read selects the row, the write puts the changed record back, and ending the transaction
    // makes it visible to the calls below.
    ASSERT_EQ(0, app.BeginTransaction(ctx));
    ASSERT_EQ(0, app.LockRecordType(ldbrec::kMarketInfo, ctx->number, "w", ctx));
    const ldb_market_info_idx_mkttkbkau key{1001, 1, 0};
    ASSERT_EQ(0, app.FindKeyAndRead(ctx->number, 1046, &key, &out, ctx));
    out.lMarketValueA = 21;
    out.lMarketValueB = 22;
    out.cFinalIndicator = 'K';
    ASSERT_EQ(0, app.WriteRecord(ctx->number, &out, ctx));
    ASSERT_EQ(0, app.EndTransaction(ctx));

    // next still carries 11 and 'F' from first, so reading 21 and 'K' afterwards shows that the
    // stored values won.
    ldb_market_info next = first;
    next.LastTradedPrice = 1600;
    next.iBcastAuctionNumber = 9;
    ASSERT_EQ(LDB_OK, m_db.UpdateMktInfo(1001, 1, &next, 1));
    ASSERT_EQ(LDB_OK, m_db.GetMarketInfoRecordB(1001, 1, &out));
    EXPECT_EQ(1600, out.LastTradedPrice);
    EXPECT_EQ(21, out.lMarketValueA);
    EXPECT_EQ(22, out.lMarketValueB);
    EXPECT_EQ('K', out.cFinalIndicator);
    // The 3 dates from the first store. The update's 9 does not replace it, although the price in
    // the same record moved to 1600.
    EXPECT_EQ(3, out.iBcastAuctionNumber);

    int32_t price = 0;
    EXPECT_EQ(LDB_OK, m_db.GetMarketInfoFieldB(1001, &price));
    EXPECT_EQ(1600, price);
    ldb_market_info spot{};
    EXPECT_EQ(LDB_OK, m_db.GetSpotFromMktInfo(1001, &spot));
    EXPECT_EQ(1600, spot.LastTradedPrice);
    EXPECT_EQ(LDB_ABSENT, m_db.GetSpotFromMktInfo(1002, &spot));
    // Token 1001 has a picture for market type 1 but none for type 2, so the reader does not fall
    // back to another book.
    EXPECT_EQ(LDB_ABSENT, m_db.GetMarketInfoRecordB(1001, 2, &out));
}

}  // namespace
