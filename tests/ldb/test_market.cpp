// Market information and depth records: the readers of the common database's pictures.
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "tests/ldb/master_fixture.h"

namespace {

// Exercises the calls that read and write the market pictures of the common database. Picture
// makes a record and AddPicture stores it directly, without the update calls, so the readers are
// tested apart from the writers. The readers are checked for which book they find and which
// members they copy, and the depth answers for their byte offsets. The last tests bring in the
// update calls, where one broadcast must keep the share of the other and a picture kept by a
// reader must give way to a newer one. For that, StoreThread holds a transaction open on a second
// thread while the test reads.
class MarketInfoTest : public MasterDbTest {
protected:
    // The members get different values, so that a reader which mixes two of them up gives a
    // visibly wrong number.
    static ldb_market_info Picture(int32_t token, int16_t marketType, int16_t auction, int32_t ltp) {
        ldb_market_info m{};
        m.lToken = token;
        m.iMarketType = marketType;
        m.iAuctionNumber = auction;
        m.LastTradedPrice = ltp;
        m.VolTradedToday = 500;
        m.iTradingStatus = 2;
        m.cNetChangeIndicator = '+';
        m.lNetChange = 15;
        m.LastTradeQty = 25;
        m.lLastTradeTime = 1234567;
        m.lAverageTradePrice = 990;
        m.HighPrice = 1100;
        m.LowPrice = 900;
        m.lMarketValueB = 77;
        // A depth entry is raw bytes with the quantity at 0 and the price at 4. Entry 0 holds 10
        // at 1000 and entry 9 holds 100 at 1009. The values do not depend on the arguments, so the
        // depth of one picture equals that of another.
        for (int i = 0; i < 10; ++i) {
            const int32_t qty = 10 * (i + 1), price = 1000 + i;
            std::memcpy(m.Depth[i], &qty, 4);
            std::memcpy(m.Depth[i] + 4, &price, 4);
        }
        m.OrderEntries[0][0] = 0x5A;
        m.TotalBuyQty[0] = 1;
        m.TotalSellQty[0] = 2;
        m.lStoreTime = 4242;
        return m;
    }
    void AddPicture(const ldb_market_info& m) { Add(LDB_COMMON, ldbrec::kMarketInfo, &m); }
};

// The broadcasts' store on a thread of its own, with the common database open there: each Do
// runs one step of its work on that thread and waits for the step's result.
class StoreThread {
public:
    explicit StoreThread(CRDMDB& db) : m_db(db), m_thread([this] { Run(); }) {}
    // An empty step tells Run to leave its loop. The join then waits until the common database has
    // been closed on that thread.
    ~StoreThread() {
        Do(nullptr);
        m_thread.join();
    }
    // m_pending is the handshake: set here, cleared by Run once the result is stored. The step
    // runs while this call waits, so it may capture the caller's locals by reference. Calls must
    // come one at a time, since a second one could replace m_step before it ran.
    int Do(std::function<int()> step) {
        std::unique_lock<std::mutex> lk(m_lock);
        m_step = std::move(step);
        m_pending = true;
        m_cv.notify_all();
        m_cv.wait(lk, [this] { return !m_pending; });
        return m_result;
    }

private:
    void Run() {
        m_db.OpenDatabase(nullptr, nullptr, 0, "ComRiziDOZA", "s", nullptr, nullptr, LDB_COMMON);
        for (bool open = true; open;) {
            // The lock is held while the step runs, so Do cannot return before m_result is written
            // and m_pending is cleared.
            std::unique_lock<std::mutex> lk(m_lock);
            m_cv.wait(lk, [this] { return m_pending; });
            // A std::function without a target converts to false, which is how the destructor's
            // null step ends the loop.
            open = static_cast<bool>(m_step);
            m_result = open ? m_step() : 0;
            m_pending = false;
            m_cv.notify_all();
        }
        m_db.CloseDatabase(LDB_COMMON);
    }
    CRDMDB& m_db;
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::function<int()> m_step;
    bool m_pending = false;
    int m_result = 0;
    // Declared last because members are constructed in order of declaration: the thread starts
    // running at once and uses the lock, the condition and the flags above.
    std::thread m_thread;
};

TEST_F(MarketInfoTest, MarketTypeAndAuctionArePackedIntoOneValue) {
    AddPicture(Picture(1001, 1, 0, 1500));
    AddPicture(Picture(1001, 7, 3, 1700));
    ldb_market_info out{};
    ASSERT_EQ(m_db.GetMBOInfo(1001, 1, &out), LDB_OK);
    EXPECT_EQ(out.LastTradedPrice, 1500);
    // The auction number sits above the low 16 bits that hold the market type: 3 * 65536 + 7 is
    // 196615.
    ASSERT_EQ(m_db.GetMBOInfo(1001, 3 * 65536 + 7, &out), LDB_OK);
    EXPECT_EQ(out.LastTradedPrice, 1700);
    EXPECT_EQ(PackMarketAuction(7, 3), 3 * 65536 + 7);
    // For market type 1 the auction number is dropped, so (1, 3) packs to plain 1 and finds the
    // ordinary book.
    EXPECT_EQ(PackMarketAuction(1, 3), 1);
    EXPECT_EQ(m_db.GetMBOInfo(1001, 2, &out), LDB_ABSENT);
}

TEST_F(MarketInfoTest, ListOfKeysSkipsTheMissingOneAndKeepsItsOrder) {
    AddPicture(Picture(1001, 1, 0, 1));
    AddPicture(Picture(1002, 1, 0, 2));
    LdbMarketKeyList keys = {{1002, 1, 0}, {1003, 1, 0}, {1001, 1, 0}};
    LdbMarketInfoList out;
    // Token 1003 has no picture. It is passed over without failing the call, and the other two
    // come back in the order of the keys, 1002 before 1001.
    EXPECT_EQ(m_db.ListMarketInfo(out, keys, 1), LDB_OK);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->lToken, 1002);
    EXPECT_EQ(out[1]->lToken, 1001);

    LdbMarketInfoList all;
    // With no keys and a last argument of 0 the call lists the whole table.
    EXPECT_EQ(m_db.ListMarketInfo(all, {}, 0), LDB_OK);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->lToken, 1001);
}

TEST_F(MarketInfoTest, EmptyTableListsNothing) {
    LdbMarketInfoList all;
    EXPECT_EQ(m_db.ListMarketInfo(all, {}, 0), LDB_ABSENT);
    EXPECT_TRUE(all.empty());
    ldb_market_info out{};
    // The readers report a missing picture differently: this one answers 1, the one by token
    // LDB_ABSENT.
    EXPECT_EQ(m_db.GetMarketInfo(5, &out), 1);
    EXPECT_EQ(m_db.GetMarketInfoByToken(5, &out), LDB_ABSENT);
}

TEST_F(MarketInfoTest, ValueOfATokenWhoseOnlyBookIsAnAuction) {
    AddPicture(Picture(1005, 7, 2, 4321));
    int32_t price = 0;
    // No picture of market type 1 exists for the token, and its price is still found in the
    // auction book.
    EXPECT_EQ(m_db.GetMarketInfoValue(1005, &price), LDB_OK);
    EXPECT_EQ(price, 4321);
}

TEST_F(MarketInfoTest, ReaderLeavesAuctionValueBStoreTimeAndOrderEntriesAlone) {
    AddPicture(Picture(1001, 1, 0, 1500));
    ldb_market_info out{};
    // These four are set to values other than the stored 0, 77, 4242 and 0x5A, so a reader that
    // overwrote one of them would be noticed.
    out.iAuctionNumber = 9;
    out.lMarketValueB = 8;
    out.lStoreTime = 7;
    out.OrderEntries[0][0] = 0x11;
    ASSERT_EQ(m_db.GetMarketInfo(1001, &out), LDB_OK);
    EXPECT_EQ(out.LastTradedPrice, 1500);
    EXPECT_EQ(out.HighPrice, 1100);
    EXPECT_EQ(out.iAuctionNumber, 9);
    EXPECT_EQ(out.lMarketValueB, 8);
    EXPECT_EQ(out.lStoreTime, 7);
    // The stored bytes at 82 are zero, so nothing of the order entries is copied.
    EXPECT_EQ(out.OrderEntries[0][0], 0x11);
    EXPECT_EQ(std::memcmp(out.Depth, Picture(1, 1, 0, 0).Depth, sizeof out.Depth), 0);
}

TEST_F(MarketInfoTest, DepthAnswersTakeTheFieldsAtTheirOffsets) {
    const ldb_market_info m = Picture(70001, 1, 0, 1500);
    AddPicture(m);
    uint8_t fo[kMbpAnswerFOSize] = {};
    ASSERT_EQ(m_db.GetMBPInfoFO(70001, 1, fo), LDB_OK);
    // Values are copied out with memcpy because offsets such as 58 and 62 are not multiples of
    // four, so reading through an int32_t pointer would be misaligned.
    auto i32 = [](const uint8_t* p) { int32_t v; std::memcpy(&v, p, 4); return v; };
    auto i16 = [](const uint8_t* p) { int16_t v; std::memcpy(&v, p, 2); return v; };
    EXPECT_EQ(i32(fo + 40), 70001);
    EXPECT_EQ(i16(fo + 44), 1);
    EXPECT_EQ(i16(fo + 46), 2);
    EXPECT_EQ(i32(fo + 48), 500);
    EXPECT_EQ(i32(fo + 52), 1500);
    EXPECT_EQ(fo[56], '+');
    EXPECT_EQ(i32(fo + 58), 15);
    EXPECT_EQ(i32(fo + 62), 25);
    EXPECT_EQ(i32(fo + 66), 1234567);
    EXPECT_EQ(i32(fo + 70), 990);
    // The depth fills 120 bytes from offset 74, so the buy total begins right behind it at 194 and
    // the sell total eight bytes later at 202.
    EXPECT_EQ(std::memcmp(fo + 74, m.Depth, 120), 0);
    EXPECT_EQ(fo[194], 1);
    EXPECT_EQ(fo[202], 2);
    EXPECT_EQ(i32(fo + 212), 1100);
    EXPECT_EQ(i32(fo + 216), 900);
    for (int b = 0; b < 40; ++b) EXPECT_EQ(fo[b], 0) << b;

    uint8_t cm[kMbpAnswerCMSize] = {};
    ASSERT_EQ(m_db.GetMBPInfoCM(70001, 1, cm), LDB_OK);
    // This answer has 16 bits for the token, so 70001 is stored as 70001 - 65536 = 4465. The
    // larger answer above keeps all 32 bits.
    EXPECT_EQ(i16(cm + 40), static_cast<int16_t>(70001 & 0xFFFF));
    EXPECT_EQ(i32(cm + 50), 1500);
    // Here the depth takes 100 bytes, 20 fewer than in the other answer, and the offsets after it
    // differ accordingly.
    EXPECT_EQ(std::memcmp(cm + 72, m.Depth, 100), 0);
    EXPECT_EQ(i32(cm + 194), 1100);
    EXPECT_EQ(i32(cm + 198), 900);
}

TEST_F(MarketInfoTest, AssetPriceOfASecurity) {
    AddSecurity(Security(1001, "FUTIDX", "NIVRA", 100, -1, "XX"));  // asset token 7
    ldb_market_info out{};
    // The asset has no picture yet. The call still succeeds and fills in the asset's token and
    // market type, while the price already in the record must stay 555.
    out.LastTradedPrice = 555;
    ASSERT_EQ(m_db.GetAssetTokenWithLTP(1001, &out), LDB_OK);
    EXPECT_EQ(out.lToken, 7);
    EXPECT_EQ(out.iMarketType, 1);
    EXPECT_EQ(out.iBcastAuctionNumber, 0);
    EXPECT_EQ(out.LastTradedPrice, 555);

    ldb_market_info asset = Picture(7, 1, 0, 2500);
    asset.iBcastAuctionNumber = 4;
    AddPicture(asset);
    // Once token 7 has a picture of its own, the price and the broadcast auction number come from
    // there.
    ASSERT_EQ(m_db.GetAssetTokenWithLTP(1001, &out), LDB_OK);
    EXPECT_EQ(out.LastTradedPrice, 2500);
    EXPECT_EQ(out.iBcastAuctionNumber, 4);
    EXPECT_EQ(m_db.GetAssetTokenWithLTP(9999, &out), LDB_ABSENT);
}

TEST_F(MarketInfoTest, CcilAnswerFromTheCcilRecord) {
    ldb_ccilmarket_info c{};
    c.lToken = 7;
    std::memcpy(c.cText6, "ABCDEF", 6);
    std::memcpy(c.cText10, "0123456789", 10);
    for (int i = 0; i < 10; ++i)
        for (int v : {0, 4, 8, 12, 16, 20}) {
            // The value tells where it came from: 316 is entry 3, offset 16.
            const int32_t value = i * 100 + v;
            std::memcpy(c.DepthEntries[i] + v, &value, 4);
        }
    Add(LDB_COMMON, ldbrec::kCcilMarket, &c);
    uint8_t a[kCcilAnswerSize] = {};
    ASSERT_EQ(m_db.GetCCILMBPInfo(7, a), LDB_OK);
    int32_t v;
    std::memcpy(&v, a + 40, 4);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(std::memcmp(a + 44, "0123456789", 10), 0);
    EXPECT_EQ(std::memcmp(a + 256, "ABCDEF", 6), 0);
    // Entry 3: the values at 0, 4, 8, 16 and 20 in order; the one at 12 is skipped.
    const int expect[5] = {300, 304, 308, 316, 320};
    for (int k = 0; k < 5; ++k) {
        // Answer entries are 20 bytes long and start at 54, straight after the ten-byte text at
        // 44. Entry 3 therefore begins at 114, and the tenth ends at 254, before the text at 256.
        std::memcpy(&v, a + 54 + 20 * 3 + 4 * k, 4);
        EXPECT_EQ(v, expect[k]);
    }
    EXPECT_EQ(m_db.GetCCILMBPInfo(8, a), LDB_ABSENT);
}

TEST_F(MarketInfoTest, UpdatesMergeTheOtherBroadcastsShare) {
    ldb_market_info byPrice = Picture(1001, 1, 0, 1500);
    // Cleared so that the 0x33 seen later can come from the order update alone.
    std::memset(byPrice.OrderEntries, 0, sizeof byPrice.OrderEntries);
    ASSERT_EQ(m_db.UpdateMktInfo(1001, 1, &byPrice, 1), LDB_OK);
    ldb_market_info byOrder{};
    byOrder.LastTradedPrice = 1600;
    byOrder.OrderEntries[2][0] = 0x33;
    // byOrder has an all-zero depth. The stored depth must survive it, while the price and the
    // order entries are taken over.
    ASSERT_EQ(m_db.UpdateMktInfoOnMBOUpdt(1001, 1, &byOrder), LDB_OK);
    ldb_market_info out{};
    ASSERT_EQ(m_db.GetMarketInfoByToken(1001, &out), LDB_OK);
    EXPECT_EQ(out.LastTradedPrice, 1600);
    EXPECT_EQ(out.OrderEntries[2][0], 0x33);
    EXPECT_EQ(std::memcmp(out.Depth, byPrice.Depth, sizeof out.Depth), 0);  // kept from the 7208
    // A later price picture keeps the order entries.
    byPrice.LastTradedPrice = 1700;
    // The price picture has zero order entries, so copying the whole record would wipe out the
    // 0x33 stored by the order update.
    ASSERT_EQ(m_db.UpdateMktInfo(1001, 1, &byPrice, 1), LDB_OK);
    ASSERT_EQ(m_db.GetMarketInfoByToken(1001, &out), LDB_OK);
    EXPECT_EQ(out.LastTradedPrice, 1700);
    EXPECT_EQ(out.OrderEntries[2][0], 0x33);
}

// The readers keep what they read of a token's picture. A batch of the store that holds the table
// without having written leaves the kept picture answering (a read of the file would wait for
// it); a read while the batch's picture is not committed waits for it rather than answering what
// was kept; after the commit, or a picture the store writes on its own, every reader sees it.
TEST_F(MarketInfoTest, AKeptPictureAnswersOnlyUntilTheStoreWritesTheTable) {
    AddPicture(Picture(1001, 1, 0, 1500));
    ldb_market_info out{};
    ASSERT_EQ(m_db.GetMarketInfo(1001, &out), LDB_OK);
    ASSERT_EQ(out.LastTradedPrice, 1500);
    // Asks three readers for the same token, so that one of them still answering from an outdated
    // picture is caught.
    auto expectPrice = [&](int32_t price) {
        ldb_market_info m{};
        EXPECT_EQ(m_db.GetMarketInfo(1001, &m), LDB_OK);
        EXPECT_EQ(m.LastTradedPrice, price);
        int32_t value = 0;
        EXPECT_EQ(m_db.GetMarketInfoValue(1001, &value), LDB_OK);
        EXPECT_EQ(value, price);
        m = {};
        EXPECT_EQ(m_db.GetMarketInfoByToken(1001, &m), LDB_OK);
        EXPECT_EQ(m.LastTradedPrice, price);
    };
    StoreThread store(m_db);

    // The store holds the table for writing but has changed nothing. A reader that went to the
    // file now would have to wait, and the store cannot let go before this same thread sends it
    // the next step.
    ASSERT_EQ(store.Do([&] {
        m_db.BeginTransaction(LDB_COMMON);
        return m_db.LDBRecLock(ldbrec::kMarketInfo, "w", LDB_COMMON);
    }), 0);
    expectPrice(1500);
    ASSERT_EQ(store.Do([&] {
        const ldb_market_info p = Picture(1001, 1, 0, 1600);
        // The last argument is 0 inside the batch, whose transaction is already open. The updates
        // that stand on their own pass 1.
        return m_db.UpdateMktInfo(1001, 1, &p, 0);
    }), LDB_OK);
    int32_t seen = 0;
    // The read has to wait for the commit, so it needs its own thread: this one must stay free to
    // end the batch. The reader opens and closes the common database for itself.
    std::thread reader([&] {
        m_db.OpenDatabase(nullptr, nullptr, 0, "ComRiziDOZA", "s", nullptr, nullptr, LDB_COMMON);
        ldb_market_info m{};
        if (m_db.GetMarketInfo(1001, &m) == LDB_OK) seen = m.LastTradedPrice;
        m_db.CloseDatabase(LDB_COMMON);
    });
    // Time for the reader to reach the table's lock before the batch ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A reader slower than the pause reads after the commit and also sees 1600, so the timing
    // decides whether the waiting is exercised, not whether the test passes.
    EXPECT_EQ(store.Do([&] { return static_cast<int>(m_db.EndTransaction(LDB_COMMON)); }), 0);
    reader.join();
    // Read after the join, so no lock is needed for it. A 1500 would mean that the kept picture
    // answered, a 0 that the read failed.
    EXPECT_EQ(seen, 1600);
    expectPrice(1600);

    // A market-by-order picture, written in a transaction of its own.
    ASSERT_EQ(store.Do([&] {
        ldb_market_info byOrder{};
        byOrder.LastTradedPrice = 1700;
        return m_db.UpdateMktInfoOnMBOUpdt(1001, 1, &byOrder);
    }), LDB_OK);
    expectPrice(1700);
    // A token without a picture has one as soon as the store adds it.
    EXPECT_EQ(m_db.GetMarketInfo(1002, &out), 1);
    // The read just before found nothing for token 1002, and that miss must not be remembered once
    // the store has added the picture.
    ASSERT_EQ(store.Do([&] {
        const ldb_market_info p = Picture(1002, 1, 0, 2100);
        return m_db.UpdateMktInfo(1002, 1, &p, 1);
    }), LDB_OK);
    ASSERT_EQ(m_db.GetMarketInfo(1002, &out), LDB_OK);
    EXPECT_EQ(out.LastTradedPrice, 2100);
}

}  // namespace
