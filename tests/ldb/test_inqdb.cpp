// The inquiry download store: broadcasts built by hand and handed to the hidden store window.
#include <cstring>
#include <memory>
#include <vector>

#include "core/utility.h"
#include "tests/common/app_log.h"
#include "ldb/inqdbhandler.h"
#include "core/zpmemorymgr.h"
#include "platform/messages.h"
#include "tests/ldb/master_fixture.h"

namespace {

// Builds broadcast messages byte by byte, hands them to the inquiry store's window handler and
// reads the stored market, spread and asset records back. Post queues a message, which is handled
// when PumpMessages runs, so several can form one batch; Deliver calls the handler directly and
// returns its answer, 1 for taken and 0 for refused. The message body is written high byte first
// by the PutBE helpers, while Header leaves its code and error fields in the machine's order. The
// fixture stores the known securities before the handler is created, and it removes the handler
// before the database is torn down.
void PutBE16(std::vector<uint8_t>& m, size_t at, int16_t v) {
    m[at] = static_cast<uint8_t>((v >> 8) & 0xFF);
    m[at + 1] = static_cast<uint8_t>(v & 0xFF);
}
void PutBE32(std::vector<uint8_t>& m, size_t at, int32_t v) {
    // The shifts are 24, 16, 8 and 0. Going through the unsigned type keeps negative prices well
    // defined: -125 is written as FF FF FF 83.
    for (int i = 0; i < 4; ++i) m[at + i] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> (24 - 8 * i)) & 0xFF);
}
std::vector<uint8_t> Header(int16_t code, size_t length, int16_t error = 0) {
    std::vector<uint8_t> m(length, 0);
    std::memcpy(m.data() + 10, &code, 2);  // the transport already turned the header round
    std::memcpy(m.data() + 12, &error, 2);
    return m;
}

// The defaults describe an ordinary entry of market type 1, so a test names the token and changes
// just what it is about.
struct Mbp {
    int32_t token;
    int16_t marketType = 1;
    int16_t auction = 0;
    int32_t ltp = 1000;
    int16_t buyFlag = 5;
    int16_t sellFlag = 6;
    int16_t flags = 0;
};

// A market-1 7208 with 214-byte entries; count may claim more entries than are there.
std::vector<uint8_t> Build7208Market1(const std::vector<Mbp>& entries, int16_t count = -1) {
    std::vector<uint8_t> m = Header(7208, 42 + 214 * entries.size());
    // The count is separate from the number of entries built, so a test can claim more than the
    // message holds.
    PutBE16(m, 40, count < 0 ? static_cast<int16_t>(entries.size()) : count);
    for (size_t n = 0; n < entries.size(); ++n) {
        // Entries follow each other without a gap: the first starts at 42, the second at 256.
        const size_t e = 42 + 214 * n;
        const Mbp& x = entries[n];
        PutBE32(m, e + 0, x.token);
        PutBE16(m, e + 4, x.marketType);
        PutBE16(m, e + 6, 2);
        PutBE32(m, e + 8, 300);
        PutBE32(m, e + 12, x.ltp);
        m[e + 16] = '+';
        PutBE32(m, e + 18, 11);
        PutBE16(m, e + 34, x.auction);
        PutBE16(m, e + 36, 3);
        PutBE16(m, e + 38, 1);
        // Ten levels of twelve bytes run from 56 to 175, directly before the side flags. Quantity
        // comes first and price four bytes later; the remaining four bytes stay zero. Each level
        // has its own numbers, so a shifted level shows.
        for (int i = 0; i < 10; ++i) {
            PutBE32(m, e + 56 + 12 * i, 100 + i);
            PutBE32(m, e + 60 + 12 * i, 2000 + i);
        }
        PutBE16(m, e + 176, x.buyFlag);
        PutBE16(m, e + 178, x.sellFlag);
        PutBE16(m, e + 196, x.flags);
        PutBE32(m, e + 198, 990);
        PutBE32(m, e + 210, 950);
    }
    return m;
}

// A market-0 7208 with 192-byte entries and 16-bit tokens.
std::vector<uint8_t> Build7208Market0(int16_t token, int32_t ltp) {
    std::vector<uint8_t> m = Header(7208, 42 + 192);
    PutBE16(m, 40, 1);
    // The token takes two bytes here instead of four, so the market type and the last traded price
    // lie two bytes earlier than in the market-1 entry.
    PutBE16(m, 42, token);
    PutBE16(m, 44, 1);
    PutBE32(m, 42 + 10, ltp);
    PutBE32(m, 42 + 184, 1234);  // high
    PutBE16(m, 42 + 154, 9);
    return m;
}

class InqDbTest : public MasterDbTest {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        // Tokens above 1000 are stored as FUTIDX, 10 and 1000 as INDEX; the side flag test depends
        // on that difference. A token missing from this list, such as 4444, counts as unknown.
        for (int32_t token : {10, 1000, 1001, 1002, 1003, 1004, 1005})
            AddSecurity(Security(token, token > 1000 ? "FUTIDX" : "INDEX", "NIVRA", 100 + token, -1, "XX"));
        m_pHandler = std::make_unique<CInqDBHandler>();
        ASSERT_TRUE(m_pHandler->Create());
        // Message boxes recorded earlier are dropped, so a test can count its own.
        platform::ClearMessageBoxRecords();
    }
    void TearDown() override {
        // The handler stores through the database, so it goes before the base class takes the
        // database down.
        m_pHandler.reset();
        MasterDbTest::TearDown();
    }

    void Post(const std::vector<uint8_t>& m, int market) {
        ASSERT_TRUE(gApp.m_Utility.PostToWindow(m_pHandler.get(), WM_HOST_DATA, static_cast<WORD>(market), m.data(),
                                                static_cast<WORD>(m.size())));
    }
    // Hands one message to the handler directly and returns its answer.
    LRESULT Deliver(const std::vector<uint8_t>& m, int market) {
        // The handler expects the message in a pool node, so the bytes are copied into one. The
        // test does not use the node after handing it over.
        POOL_NODE* node = GetZPMemoryMgr()->Allocate(static_cast<int>(m.size()));
        std::memcpy(GetPoolNodeBlock(node), m.data(), m.size());
        // The market travels in the low word and the length in the high word, so a message has to
        // stay below 65536 bytes.
        return m_pHandler->OnHostMessage(MAKELONG(static_cast<WORD>(market), static_cast<WORD>(m.size())),
                                       reinterpret_cast<LPARAM>(node));
    }
    // The second key part packs two numbers: the market type in the low half and the auction
    // number in the high half. Auction 3 of type 7 is 3 * 65536 + 7 = 196615.
    bool Stored(int32_t token, int32_t marketAuction, ldb_market_info* out) {
        return m_db.GetMBOInfo(token, marketAuction, out) == LDB_OK;
    }
    // Stores a market-1 picture of the token's auction book and reads it back.
    void StoreAuctionBook(int32_t token, int16_t auction, ldb_market_info* out) {
        Mbp e{token};
        e.marketType = 7;
        e.auction = auction;
        // A failed ASSERT leaves just this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(Deliver(Build7208Market1({e}), 1), 1);
        ASSERT_TRUE(Stored(token, auction * 65536 + 7, out));
    }

    std::unique_ptr<CInqDBHandler> m_pHandler;
};

TEST_F(InqDbTest, FiveQueuedMessagesAreStoredAsBatchesOfFourAndOne) {
    // All five are queued before the pump starts. Pumping after each post would give five batches
    // of one.
    for (int32_t token : {1001, 1002, 1003, 1004, 1005}) Post(Build7208Market1({{token}}), 1);
    platform::PumpMessages();
    EXPECT_EQ(m_pHandler->BatchSizes(), (std::vector<int>{4, 1}));
    ldb_market_info out{};
    for (int32_t token : {1001, 1002, 1003, 1004, 1005}) EXPECT_TRUE(Stored(token, 1, &out)) << token;
}

TEST_F(InqDbTest, BatchRecordKeepsOnlyTheLatestBatches) {
    // Five batches more than the record keeps. Its size must stay at the limit, whatever the
    // number of messages.
    const size_t batches = CInqDBHandler::kKeptBatchSizes + 5;
    for (size_t i = 0; i < batches; ++i) EXPECT_EQ(Deliver(Build7208Market1({{1001}}), 1), 1);
    EXPECT_EQ(m_pHandler->BatchSizes(), std::vector<int>(CInqDBHandler::kKeptBatchSizes, 1));
    // Two queued messages form a batch of two, which stands out from the ones before it. Finding
    // it at the back shows that the oldest size is dropped, not the newest.
    for (int32_t token : {1002, 1003}) Post(Build7208Market1({{token}}), 1);
    platform::PumpMessages();
    ASSERT_EQ(m_pHandler->BatchSizes().size(), CInqDBHandler::kKeptBatchSizes);
    EXPECT_EQ(m_pHandler->BatchSizes().back(), 2);
}

TEST_F(InqDbTest, BatchStopsBeforeAMessageWithAnErrorCode) {
    Post(Build7208Market1({{1001}}), 1);
    std::vector<uint8_t> bad = Build7208Market1({{1002}});
    const int16_t error = 16;
    std::memcpy(bad.data() + 12, &error, 2);
    // The error text starts at byte 54; the 15 bytes are its 14 characters and the terminator.
    std::memcpy(bad.data() + 54, "Invalid token.", 15);
    Post(bad, 1);
    platform::PumpMessages();
    // The good message is stored as a batch of its own. The one with the error code is not counted
    // as a batch but shown in a message box.
    EXPECT_EQ(m_pHandler->BatchSizes(), (std::vector<int>{1}));
    ldb_market_info out{};
    EXPECT_TRUE(Stored(1001, 1, &out));
    EXPECT_FALSE(Stored(1002, 1, &out));
    const auto boxes = platform::MessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Invalid token"), std::string::npos);
}

TEST_F(InqDbTest, MarketByOrderOfMarketZeroIsTakenAndNotStored) {
    std::vector<uint8_t> m = Header(7200, 430);
    PutBE32(m, 40, 1001);
    PutBE16(m, 44, 1);
    // The answer 1 means that the message was dealt with, not that something was stored.
    EXPECT_EQ(Deliver(m, 0), 1);
    ldb_market_info out{};
    EXPECT_FALSE(Stored(1001, 1, &out));
    // The same message for market 1 is stored.
    EXPECT_EQ(Deliver(m, 1), 1);
    EXPECT_TRUE(Stored(1001, 1, &out));
}

TEST_F(InqDbTest, SideFlagsAreZeroForTradableContractsOnly) {
    // Both entries carry the flags 5 and 6. Token 1000, an INDEX, keeps them; token 1001, a
    // FUTIDX, gets zeros.
    EXPECT_EQ(Deliver(Build7208Market1({{1000}, {1001}}), 1), 1);
    ldb_market_info out{};
    ASSERT_TRUE(Stored(1000, 1, &out));
    EXPECT_EQ(out.iBuySideFlag, 5);
    EXPECT_EQ(out.iSellSideFlag, 6);
    ASSERT_TRUE(Stored(1001, 1, &out));
    EXPECT_EQ(out.iBuySideFlag, 0);
    EXPECT_EQ(out.iSellSideFlag, 0);
    // The rest of the entry in the record's layout.
    EXPECT_EQ(out.LastTradedPrice, 1000);
    EXPECT_EQ(out.VolTradedToday, 300);
    EXPECT_EQ(out.iTradingStatus, 2);
    EXPECT_EQ(out.cNetChangeIndicator, '+');
    EXPECT_EQ(out.lNetChange, 11);
    EXPECT_EQ(out.ClosingPrice, 990);
    EXPECT_EQ(out.LowPrice, 950);
    EXPECT_EQ(out.cTypeCodeLetter, 'C');
    EXPECT_EQ(out.cSideLetter, 'B');
    EXPECT_EQ(out.cSecondIndicator, ' ');
    // Depth stays in the broadcast's byte order.
    EXPECT_EQ(out.Depth[0][3], 100);
    EXPECT_EQ(out.Depth[9][7], static_cast<uint8_t>((2009) & 0xFF));
}

TEST_F(InqDbTest, FlagsWordGivesSignAndStatus) {
    struct Case {
        int16_t flags;
        char sign;
        char status;
    };
    // Bit 0x80 says that there is a sign and 0x40 turns it to minus. Bit 0x20 adds 1 to the status
    // and 0x10 adds 2, so 0x00F0 gives '-' and 3.
    const Case cases[] = {{0x0000, ' ', 0}, {0x0080, '+', 0}, {0x00C0, '-', 0}, {0x0020, ' ', 1},
                          {0x0010, ' ', 2}, {0x0030, ' ', 3}, {0x00F0, '-', 3}};
    for (const Case& c : cases) {
        Mbp e{1001};
        e.flags = c.flags;
        // Each case overwrites the same record. The blank sign expected for 0x0020 therefore also
        // shows that the '-' of the case before does not stay.
        ASSERT_EQ(Deliver(Build7208Market1({e}), 1), 1);
        ldb_market_info out{};
        ASSERT_TRUE(Stored(1001, 1, &out));
        EXPECT_EQ(out.cSignChar, c.sign) << c.flags;
        EXPECT_EQ(out.cStatusCode, c.status) << c.flags;
    }
}

// A market-1 7200 is the 430-byte form: its twelve-byte price levels run to 396, the totals,
// flags word, closing, open, high and low follow them. The bytes where the 410-byte form would
// put its trailer hold price levels and are not taken for it.
TEST_F(InqDbTest, MarketOneDepthBroadcastIsStoredFromItsFourHundredThirtyByteTrailer) {
    std::vector<uint8_t> m = Header(7200, 430);
    PutBE32(m, 40, 1001);
    PutBE16(m, 44, 1);
    PutBE32(m, 52, 10100);                    // last traded price
    // These bytes are all nonzero, from 0x11 to 0x17, so a total or price taken from this area
    // would not match the expected values.
    for (size_t at = 276; at < 396; ++at) m[at] = static_cast<uint8_t>(0x11 + at % 7);  // levels
    // A double is sent as two 32-bit halves, the high one first. Copying through an integer keeps
    // its bits.
    const auto putDouble = [&](size_t at, double d) {
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        PutBE32(m, at, static_cast<int32_t>(bits >> 32));
        PutBE32(m, at + 4, static_cast<int32_t>(bits & 0xFFFFFFFF));
    };
    // The trailer fills the message exactly: two totals of 8 bytes from 396, the flags word at 412
    // and four prices from 414, which end at 430.
    putDouble(396, 1500.0);
    putDouble(404, 2500.0);
    PutBE16(m, 412, 0x0080);                  // '+'
    PutBE32(m, 414, 9800);                    // closing
    PutBE32(m, 418, 9900);                    // open
    PutBE32(m, 422, 10250);                   // high
    PutBE32(m, 426, 9750);                    // low
    ASSERT_EQ(Deliver(m, 1), 1);
    ldb_market_info out{};
    ASSERT_TRUE(Stored(1001, 1, &out));
    double buy = 0, sell = 0;
    std::memcpy(&buy, out.TotalBuyQty, 8);
    std::memcpy(&sell, out.TotalSellQty, 8);
    EXPECT_EQ(buy, 1500.0);
    EXPECT_EQ(sell, 2500.0);
    EXPECT_EQ(out.cSignChar, '+');
    EXPECT_EQ(out.ClosingPrice, 9800);
    EXPECT_EQ(out.OpenPrice, 9900);
    EXPECT_EQ(out.HighPrice, 10250);
    EXPECT_EQ(out.LowPrice, 9750);
    EXPECT_EQ(out.LastTradedPrice, 10100);

    // The 410-byte form on market 1 is short of its trailer: refused, the stored picture kept.
    std::vector<uint8_t> short410(m.begin(), m.begin() + 410);
    // The price is changed to 1 so that a store of the cut message would be seen. It ends at 410,
    // before the flags word and the prices.
    PutBE32(short410, 52, 1);
    EXPECT_EQ(Deliver(short410, 1), 0);
    ASSERT_TRUE(Stored(1001, 1, &out));
    EXPECT_EQ(out.LastTradedPrice, 10100);
}

TEST_F(InqDbTest, AuctionBookCarriesItsNumberInTheHighHalf) {
    ldb_market_info out{};
    ASSERT_NO_FATAL_FAILURE(StoreAuctionBook(1001, 3, &out));
    EXPECT_EQ(out.iAuctionNumber, 3);
    EXPECT_EQ(out.iBcastAuctionNumber, 3);
    // The same token and market type without an auction number is a different record, and none was
    // stored for it.
    EXPECT_FALSE(Stored(1001, 7, &out));
}

// A count the message cannot hold makes the whole message suspect: nothing of it is stored.
TEST_F(InqDbTest, CountBeyondTheReceivedBytesDropsTheWholeMessage) {
    // One entry makes 256 bytes, while two need 470. The largest count would need 7012180 bytes,
    // more than a 16-bit size can express.
    for (int16_t count : {int16_t{2}, int16_t{0x7FFF}}) {
        EXPECT_EQ(Deliver(Build7208Market1({{1001}}, count), 1), 0);
        EXPECT_EQ(Deliver(Build7208Market0(10, 777), 0), 1);  // a good one after it still is
    }
    ldb_market_info out{};
    EXPECT_FALSE(Stored(1001, 1, &out));
    EXPECT_NE(ApplicationLogText().find("Market by price broadcast of 256 bytes claims 2 entries; not stored"),
              std::string::npos);
    // A message too short for its count field, and a short market-by-order, store nothing.
    EXPECT_EQ(Deliver(Header(7208, 41), 1), 0);
    EXPECT_EQ(Deliver(Header(7200, 100), 1), 0);
}

TEST_F(InqDbTest, UnknownTokenStopsTheMessage) {
    // Entries are stored one after the other until a token is unknown. What came before stays
    // stored, unlike with a false count, which is noticed before any entry is written.
    EXPECT_EQ(Deliver(Build7208Market1({{1001}, {4444}, {1002}}), 1), 0);
    ldb_market_info out{};
    EXPECT_TRUE(Stored(1001, 1, &out));
    EXPECT_FALSE(Stored(1002, 1, &out));
}

TEST_F(InqDbTest, MarketZeroEntriesHaveSixteenBitTokens) {
    ASSERT_EQ(Deliver(Build7208Market0(10, 777), 0), 1);
    ldb_market_info out{};
    ASSERT_TRUE(Stored(10, 1, &out));
    EXPECT_EQ(out.LastTradedPrice, 777);
    EXPECT_EQ(out.HighPrice, 1234);
    EXPECT_EQ(out.iBuySideFlag, 9);
    // Another market value stores nothing.
    EXPECT_EQ(Deliver(Build7208Market1({{1002}}), 2), 1);
    EXPECT_FALSE(Stored(1002, 1, &out));
}

TEST_F(InqDbTest, SpreadAndCcilPicturesAreStored) {
    std::vector<uint8_t> spd = Header(7211, 204);
    PutBE32(spd, 40, 1001);
    PutBE32(spd, 44, 1002);
    PutBE16(spd, 68, 4);
    PutBE32(spd, 70, 50);     // best buy quantity
    // A spread price can be negative, and the sign has to survive the change of byte order.
    PutBE32(spd, 74, -125);   // best buy price
    PutBE32(spd, 120, 60);    // best sell quantity
    PutBE32(spd, 124, 130);   // best sell price
    ASSERT_EQ(Deliver(spd, 1), 1);
    DB_CONTEXT* ctx = m_db.GetDBContext(LDB_COMMON);
    const int32_t pair[2] = {1001, 1002};
    ldb_spdmarket_info s{};
    // The record is fetched by both tokens in the order in which the message names them.
    ASSERT_EQ(m_db.AppDatabase().FindKeyAndRead(ctx->number, 13023, pair, &s, ctx), 0);
    // Reads a 32-bit field by its place in the record. Best buy quantity and price are expected at
    // 36 and 40, the sell side at 96 and 100.
    auto at = [&](size_t off) { int32_t v; std::memcpy(&v, reinterpret_cast<uint8_t*>(&s) + off, 4); return v; };
    EXPECT_EQ(at(36), 50);
    EXPECT_EQ(at(40), -125);
    EXPECT_EQ(at(96), 60);
    EXPECT_EQ(at(100), 130);

    ldb_asset_info asset{};
    asset.lAssetToken = 7;
    // The asset has to be stored first, because the prices go into an existing record.
    Add(LDB_COMMON, ldbrec::kAsset, &asset);
    std::vector<uint8_t> ccil = Header(7214, 260);
    PutBE32(ccil, 40, 7);
    // Entries are 20 bytes apart: the value of entry 0 is at 58 and that of entry 5 at 58 + 5 * 20
    // = 158. Entry 0 supplies the ask price and entry 5 the bid price.
    PutBE32(ccil, 58, 4100);   // entry 0, value at 4
    PutBE32(ccil, 158, 4000);  // entry 5, value at 4
    ASSERT_EQ(Deliver(ccil, 1), 1);
    ASSERT_EQ(m_db.GetAssetInfoFromDB(7, &asset), LDB_OK);
    EXPECT_EQ(asset.lAskPrice, 4100);
    EXPECT_EQ(asset.lBidPrice, 4000);
    uint8_t answer[kCcilAnswerSize] = {};
    EXPECT_EQ(m_db.GetCCILMBPInfo(7, answer), LDB_OK);
    // An asset the master does not know is not stored.
    PutBE32(ccil, 40, 8);
    EXPECT_EQ(Deliver(ccil, 1), 0);
}

TEST_F(InqDbTest, AuctionStatusStoresTheStatusByteInTheAuctionBook) {
    // The book has to exist beforehand, since the status message changes a stored record and does
    // not create one.
    ldb_market_info before{};
    ASSERT_NO_FATAL_FAILURE(StoreAuctionBook(1001, 3, &before));

    std::vector<uint8_t> status = Header(6581, 90);
    PutBE32(status, 40, 1001);
    std::memcpy(status.data() + 50, "NIVRA     ", 10);
    PutBE16(status, 72, 3);
    status[74] = 'O';                            // the new status
    std::memcpy(status.data() + 75, "GS ", 3);  // the category, which is not stored
    ASSERT_EQ(Deliver(status, 1), 1);
    ldb_market_info after{};
    ASSERT_TRUE(Stored(1001, 3 * 65536 + 7, &after));
    EXPECT_EQ(after.cTypeCodeLetter, 'O');
    EXPECT_EQ(after.cSideLetter, before.cSideLetter);
    // The one byte that may differ is set back, so the comparison of the whole record proves that
    // nothing else changed, the category included.
    after.cTypeCodeLetter = before.cTypeCodeLetter;
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);

    // An auction the book does not hold stores nothing; a message short of the status, nothing.
    PutBE16(status, 72, 4);
    EXPECT_EQ(Deliver(status, 1), 0);
    // The status is byte 74, so a message of 74 bytes ends just before it.
    EXPECT_EQ(Deliver(Header(6581, 74), 1), 0);
}

TEST_F(InqDbTest, CcilPricesRewriteOnlyThePricesOfTheStoredAsset) {
    ldb_asset_info asset{};
    asset.lAssetToken = 7;
    asset.lVolatility = 10;
    Add(LDB_COMMON, ldbrec::kAsset, &asset);
    // This copy is taken on purpose before the other write and is out of date when it is used
    // below.
    ldb_asset_info early{};
    ASSERT_EQ(m_db.GetAssetInfoFromDB(7, &early), LDB_OK);

    // Another writer changes the asset after that read.
    DB_CONTEXT* ctx = m_db.GetDBContext(LDB_COMMON);
    CRDMAppDatabase& app = m_db.AppDatabase();
    // WriteRecord is given no key and rewrites the record found just before, so the find must come
    // first, inside the transaction and with the table locked for writing.
    ASSERT_EQ(app.BeginTransaction(ctx), 0);
    ASSERT_EQ(app.LockRecordType(ldbrec::kAsset, ctx->number, "w", ctx), 0);
    ldb_asset_info stored{};
    const int32_t token = 7;
    ASSERT_EQ(app.FindKeyAndRead(ctx->number, 10017, &token, &stored, ctx), 0);
    stored.lVolatility = 20;
    stored.lDealPrice = 555;
    ASSERT_EQ(app.WriteRecord(ctx->number, &stored, ctx), 0);
    ASSERT_EQ(app.EndTransaction(ctx), 0);

    // The copy still has volatility 10 and deal price 0. Writing it as a whole would undo the 20
    // and 555 stored in between; only the two prices may be taken from it.
    early.lBidPrice = 4000;
    early.lAskPrice = 4100;
    ASSERT_EQ(m_db.WriteBidAskPriceFromCCILMBP(early), LDB_OK);
    ldb_asset_info out{};
    ASSERT_EQ(m_db.GetAssetInfoFromDB(7, &out), LDB_OK);
    EXPECT_EQ(out.lBidPrice, 4000);
    EXPECT_EQ(out.lAskPrice, 4100);
    EXPECT_EQ(out.lVolatility, 20);
    EXPECT_EQ(out.lDealPrice, 555);
    // An asset the master does not hold is not created.
    early.lAssetToken = 8;
    EXPECT_EQ(m_db.WriteBidAskPriceFromCCILMBP(early), LDB_ABSENT);
    EXPECT_EQ(m_db.GetAssetInfoFromDB(8, &out), LDB_ABSENT);
}

TEST_F(InqDbTest, RoutedBroadcastReachesTheRegisteredStore) {
    int routed[32];
    // Asks the application which window types receive a 7208. The store's type must be among them,
    // or a broadcast would not reach it.
    const int n = gApp.GetRoutedWindowTypes(7208, routed, 32);
    bool toStore = false;
    for (int t = 0; t < n; ++t) toStore |= routed[t] == WT_INQUIRY_DB_HANDLER;
    ASSERT_TRUE(toStore);
    // SetUp created one handler, so exactly one window of this type may be registered.
    ASSERT_EQ(gApp.GetWindowCount(WT_INQUIRY_DB_HANDLER), 1);
    const std::vector<uint8_t> m = Build7208Market1({{1003}});
    // The window is looked up through the application instead of m_pHandler, so the test follows
    // the route of a real broadcast.
    ASSERT_TRUE(gApp.m_Utility.PostToWindow(gApp.GetWindowHandle(WT_INQUIRY_DB_HANDLER, 0), WM_HOST_DATA, 1, m.data(),
                                            static_cast<WORD>(m.size())));
    platform::PumpMessages();
    ldb_market_info out{};
    EXPECT_TRUE(Stored(1003, 1, &out));
}

}  // namespace
