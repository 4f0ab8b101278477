// Indices from the download and the index broadcast, the broadcast map's renaming, index values
// for the graph, assets and their broadcast prices, and the spread market's pair lookup.
#include <cstring>
#include <functional>
#include <map>
#include <thread>

#include "tests/ldb/master_fixture.h"

namespace {

// Drives the index, broadcast map, asset and spread market tables of the common database and reads
// the results back. Index tests build a raw broadcast with Broadcast, hand it to UpdtIndexOnBcast
// or CopyData, and compare the stored records, counting them with AllIndices where duplicates
// matter. Broadcast entries are matched to records by name, and a name without a record gets one
// with token -1. The asset tests check that price writers change stored assets without creating
// any, and that repeated reads follow each write.
class IndexTest : public MasterDbTest {
protected:
    static ldb_index_info Index(int32_t token, const char* name, int32_t value = 0) {
        ldb_index_info r{};
        r.lIndexToken = token;
        Set(r.cIndexName, name);
        r.lIndexValues[0] = value;
        return r;
    }
    void AddIndex(const ldb_index_info& r) { Add(LDB_COMMON, ldbrec::kIndex, &r); }

    // An index broadcast as its handler passes it: log time at 4, count at 40, 72-byte entries.
    static std::vector<uint8_t> Broadcast(int32_t time, const std::vector<std::pair<std::string, int32_t>>& entries,
                                          int16_t count = -1) {
        // Two entries give 42 + 2 * 72 = 186 bytes, the size that the limits in the CopyData test
        // rest on.
        std::vector<uint8_t> msg(42 + 72 * entries.size(), 0);
        std::memcpy(&msg[4], &time, 4);
        // A count of zero or more overrides the true number, so a test can claim entries that the
        // message does not hold.
        const int16_t n = count >= 0 ? count : static_cast<int16_t>(entries.size());
        std::memcpy(&msg[40], &n, 2);
        for (size_t i = 0; i < entries.size(); ++i) {
            uint8_t* e = &msg[42 + 72 * i];
            // The name is padded with blanks to 21 characters and terminated at byte 21, so the
            // reader has to cut the blanks before it compares. A test name may have at most 21
            // characters, or it would run into the values.
            std::memset(e, ' ', 21);
            std::memcpy(e, entries[i].first.data(), entries[i].first.size());
            e[21] = 0;
            // The ten values count up from the entry's base: base 100 gives 100 to 109. A reader
            // that stops early or slips by one shows at index 9.
            for (int v = 0; v < 10; ++v) {
                const int32_t value = entries[i].second + v;
                std::memcpy(e + 22 + 4 * v, &value, 4);
            }
            e[70] = 'U';
        }
        return msg;
    }
    std::vector<ldb_index_info> AllIndices() {
        std::vector<ldb_index_info> out;
        DB_CONTEXT* ctx = m_db.GetDBContext(LDB_COMMON);
        ldb_index_info r{};
        // Walks the table itself, so two records of the same name are both counted. The loop ends
        // at the first nonzero answer, be it the end of the table or an error.
        for (int16_t f = m_db.AppDatabase().ReadFirstRecord(ldbrec::kIndex, ctx->number, &r, ctx); f == 0;
             f = m_db.AppDatabase().ReadNextRecord(ctx->number, &r, ctx))
            out.push_back(r);
        return out;
    }
};

TEST_F(IndexTest, AnIndexBroadcastOfAnUnknownNameCreatesItsTokenMinusOneRecord) {
    ASSERT_EQ(LDB_OK, m_db.InitialiseIndexDB(Index(5, "KNOWN")));
    EXPECT_TRUE(m_db.IsIndexInfoConsistent());
    // Names are matched after their trailing blanks are cut.
    const auto msg = Broadcast(4711, {{"KNOWN", 100}, {"NEWCOMER", 200}});
    // KNOWN updates token 5 in place; NEWCOMER matches no record and is added.
    EXPECT_EQ(LDB_OK, m_db.UpdtIndexOnBcast(msg.data(), msg.size()));
    ldb_index_info r{};
    ASSERT_EQ(LDB_OK, m_db.GetIndexInfo(5, &r));
    EXPECT_EQ(r.lIndexValues[0], 100);
    EXPECT_EQ(r.lIndexValues[9], 109);
    EXPECT_EQ(r.lUpdateTime, 4711);
    EXPECT_EQ(r.cIndicator, 'U');
    ASSERT_EQ(LDB_OK, m_db.GetIndexInfo(-1, &r));
    EXPECT_STREQ(r.cIndexName, "NEWCOMER");
    EXPECT_EQ(r.lIndexValues[0], 200);
    // The index data counted as consistent before the broadcast; a record with token -1 ends that.
    EXPECT_FALSE(m_db.IsIndexInfoConsistent());
    EXPECT_EQ(2u, AllIndices().size());
    // The next broadcast updates the created record instead of making another.
    const auto again = Broadcast(4712, {{"NEWCOMER", 300}});
    m_db.UpdtIndexOnBcast(again.data(), again.size());
    // Had the name not been matched against the created record, there would be three records now.
    EXPECT_EQ(2u, AllIndices().size());
    ASSERT_EQ(LDB_OK, m_db.GetIndexInfo(-1, &r));
    EXPECT_EQ(r.lIndexValues[0], 300);
    ldb_index_info spot{};
    EXPECT_EQ(LDB_OK, m_db.GetSpotFromIndexInfo(5, &spot));
    EXPECT_EQ(spot.lIndexValues[0], 100);
    // The stale 77 shows that a failed GetIndexValue zeroes the value instead of leaving the
    // caller's old one.
    spot.lIndexValues[0] = 77;
    EXPECT_EQ(LDB_ABSENT, m_db.GetIndexValue(6, &spot));
    EXPECT_EQ(spot.lIndexValues[0], 0);
}

TEST_F(IndexTest, CopyDataFillsARecordFromOneEntryAndKeepsItsTokenButReadsNoEntryBeyondTheMessage) {
    auto msg = Broadcast(900, {{"FIRST", 10}, {"SECOND  ", 20}});
    const int64_t total = 0x0102030405060708;
    // Entry 1 starts at 42 + 72 = 114. Its total sits at offset 62, right behind the ten values,
    // which take bytes 22 to 61.
    std::memcpy(&msg[42 + 72 + 62], &total, 8);
    ldb_index_info rec{};
    // An entry carries no token, so the one in the record must survive. The fillers are set to
    // letters to make their zeroing visible.
    rec.lIndexToken = 33;
    std::memset(rec.cFiller2, 'x', sizeof rec.cFiller2);
    std::memset(rec.cFiller3, 'y', sizeof rec.cFiller3);
    EXPECT_EQ(&rec, m_db.CopyData(&rec, msg.data(), msg.size(), 1));
    EXPECT_STREQ(rec.cIndexName, "SECOND");
    EXPECT_EQ(rec.lIndexValues[0], 20);
    EXPECT_EQ(rec.lIndexValues[9], 29);
    EXPECT_EQ(0, std::memcmp(rec.IndexTotal, &total, 8));
    EXPECT_EQ(rec.cIndicator, 'U');
    EXPECT_EQ(rec.lUpdateTime, 900);
    EXPECT_EQ(rec.lIndexToken, 33);
    EXPECT_EQ(0, std::memcmp(rec.cFiller2, "\0\0", 2));
    EXPECT_EQ(0, std::memcmp(rec.cFiller3, "\0\0\0", 3));
    // An entry the message does not hold in full is not read.
    const ldb_index_info before = rec;
    // The 186 bytes hold entries 0 and 1. Entry 2 would begin exactly at the end, and entry -1 at
    // 42 - 72, before the buffer.
    for (int entry : {2, -1}) {
        m_db.CopyData(&rec, msg.data(), msg.size(), entry);
        EXPECT_EQ(0, std::memcmp(&rec, &before, sizeof rec)) << entry;
    }
    // One byte less and entry 1, which needs bytes 114 to 185, is incomplete. The record must not
    // be filled in part.
    m_db.CopyData(&rec, msg.data(), msg.size() - 1, 1);
    EXPECT_EQ(0, std::memcmp(&rec, &before, sizeof rec));
}

TEST_F(IndexTest, TheMainIndexIsCarriedByTwoRecordsAndACountBeyondTheMessageIsNotRead) {
    // One record of this name is stored, with token 17. The broadcast finds it and still adds the
    // second one, which an ordinary index would not get.
    AddIndex(Index(17, "S&P QRB Kelda"));
    // The message has 114 bytes, room for one entry. The update reads that one, ignores the other
    // 39 claimed and still answers LDB_OK.
    const auto msg = Broadcast(10, {{"S&P QRB Kelda", 500}}, 40);  // the count lies
    EXPECT_EQ(LDB_OK, m_db.UpdtIndexOnBcast(msg.data(), msg.size()));
    std::vector<ldb_index_info> rows;
    ASSERT_EQ(LDB_OK, m_db.ReadIndexInfo("S&P QRB Kelda", rows));
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(rows[0].lIndexToken, 17);
    EXPECT_EQ(rows[1].lIndexToken, -1);
    // With both stored, one entry updates both and creates nothing.
    const auto next = Broadcast(11, {{"S&P QRB Kelda", 600}});
    m_db.UpdtIndexOnBcast(next.data(), next.size());
    rows.clear();
    ASSERT_EQ(LDB_OK, m_db.ReadIndexInfo("S&P QRB Kelda", rows));
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(rows[0].lIndexValues[0], 600);
    EXPECT_EQ(rows[1].lIndexValues[0], 600);
    std::vector<ldb_index_info> names;
    EXPECT_EQ(LDB_OK, m_db.ReadAllIndexInfo(names));
    // The two records share a name and are listed once.
    EXPECT_EQ(1u, names.size());
}

TEST_F(IndexTest, TheBroadcastMapRenamesIndicesAndAnEmptyMapSaysSo) {
    ldb_bcastmap_info first{};
    EXPECT_NE(0, m_db.ReadFirstBcastMapInfo(nullptr, &first));
    EXPECT_EQ(LDB_ABSENT, m_db.WriteIndexMapRecord());
    AddIndex(Index(3, "BCNAME"));
    ldb_bcastmap_info map{};
    // The text has 29 characters. The index name holds 22 bytes, so 21 characters and the
    // terminator are left after the renaming below.
    Set(map.cDisplayName, "A Display Name Longer Than 21");
    Set(map.cBcastName, "BCNAME");
    map.lValue = 9;
    ASSERT_EQ(LDB_OK, m_db.UpdateBcastMapTable(map));
    ldb_bcast_name key{};
    std::strcpy(key.cName, "BCNAME");
    ldb_bcastmap_info read{};
    ASSERT_EQ(0, m_db.ReadBcastMapInfo(key, &read));
    EXPECT_EQ(read.lValue, 9);
    EXPECT_EQ(0, m_db.ReadFirstBcastMapInfo(nullptr, &first));
    // The map row names BCNAME, so the index record with that name takes the display name. It is
    // found by token 3 afterwards, since its old name is gone.
    EXPECT_EQ(LDB_OK, m_db.WriteIndexMapRecord());
    ldb_index_info r{};
    ASSERT_EQ(LDB_OK, m_db.GetIndexInfo(3, &r));
    EXPECT_STREQ(r.cIndexName, "A Display Name Longer");  // kept terminated in its 22 bytes
}

TEST_F(IndexTest, IndexValuesAreListedForTheGraphAndARepeatedPointIsStoredOnce) {
    // The entry and the count of 9 are there to tell the two outputs apart: the count is reset to
    // 0, the map is left as it was.
    std::map<std::string, int32_t> values{{"KEEP", 1}};
    int16_t count = 9;
    EXPECT_EQ(LDB_ABSENT, m_db.GetAllIndices(values, &count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(values.size(), 1u);  // the caller's map is not cleared

    ldb_indexvalue_info v{};
    Set(v.cIndexName, "NIVRA");
    v.lValue = 123456;
    v.lTime = 1000;
    EXPECT_EQ(LDB_OK, m_db.AddIndexValuesToLDB(v));
    // The same name, time and value again is answered with LDB_OK but adds no row, so two points
    // remain from three calls.
    EXPECT_EQ(LDB_OK, m_db.AddIndexValuesToLDB(v));
    v.lTime = 1060;
    v.lValue = 123500;
    EXPECT_EQ(LDB_OK, m_db.AddIndexValuesToLDB(v));
    std::vector<GRAPHPOINT> points;
    int32_t n = 0;
    // The trailing blanks of the asked name do not hinder the match.
    ASSERT_EQ(LDB_OK, m_db.ListIndexValues("NIVRA   ", points, &n));
    ASSERT_EQ(n, 2);
    // The stored value is divided by 100: 123456 becomes 1234.56. The time is shifted by a fixed
    // 315513000, so 1000 becomes 315514000.
    EXPECT_FLOAT_EQ(points[0].fValue, 1234.56f);
    EXPECT_EQ(points[0].lTime, 1000 + 315513000);
    EXPECT_EQ(LDB_ABSENT, m_db.ListIndexValues("OTHER", points, &n));

    std::vector<INDEX_DATA> rows(2);
    AddIndex(Index(1, "GONE"));
    AddIndex(Index(2, "STAYS"));
    std::strcpy(rows[0].cIndexName, "GONE");
    rows[0].SetValid(0);
    std::strcpy(rows[1].cIndexName, "STAYS");
    rows[1].SetValid(1);
    // Rows marked 0 are deleted by name and the result is their number, here one. Rows marked 1
    // keep their record.
    EXPECT_EQ(1, m_db.DeleteInvalidIndexInfoData(rows));
    ldb_index_info r{};
    EXPECT_EQ(LDB_ABSENT, m_db.GetIndexInfo(1, &r));
    EXPECT_EQ(LDB_OK, m_db.GetIndexInfo(2, &r));
}

TEST_F(IndexTest, AssetPricesChangeOnlyStoredAssets) {
    ldb_asset_info a{};
    a.lAssetToken = 7;
    a.lLastUpdateTime = 50;
    Set(a.cAssetName, "GAVR");
    // The date 99 is passed in but dropped with flag 0. The copy stored later with flag 1 keeps
    // it.
    a.lIrfDate = 99;
    ASSERT_EQ(LDB_OK, m_db.InitialiseAssetDB(a, 0));
    ldb_asset_info stored{};
    ASSERT_EQ(LDB_OK, m_db.GetAssetInfoFromDB(7, &stored));
    EXPECT_EQ(stored.lIrfDate, 0);  // taken only with flag 1
    ldb_asset_info price{};
    price.lAssetToken = 7;
    price.lDealPrice = 12345;
    EXPECT_EQ(0, m_db.WriteDealPriceFromAssetBcast(price));
    price.lAssetToken = 8;
    // A price for an unknown token is refused by both writers, and the lookup after them shows
    // that no asset was created.
    EXPECT_NE(0, m_db.WriteDealPriceFromAssetBcast(price));
    EXPECT_NE(0, m_db.WriteBidAskPriceFromCCILMBP(price));
    EXPECT_EQ(LDB_ABSENT, m_db.GetAssetInfoFromDB(8, &stored));
    ldb_asset_info deal{};
    ASSERT_EQ(LDB_OK, m_db.GetAssetRecord(7, &deal));
    EXPECT_EQ(deal.lDealPrice, 12345);
    ldb_asset_info later = a;
    later.lAssetToken = 3;
    later.lLastUpdateTime = 70;
    Set(later.cAssetName, "SKAVIR");
    m_db.InitialiseAssetDB(later, 1);
    // Token 3 sorts before 7, so 70 cannot come from simply taking the asset with the highest
    // token.
    EXPECT_EQ(70, m_db.GetLastAssetUpdateTime());
    ASSERT_EQ(LDB_OK, m_db.GetAssetByName("SKAVIR", &stored));
    EXPECT_EQ(stored.lAssetToken, 3);
    EXPECT_EQ(stored.lIrfDate, 99);
}

// An asset read is kept between reads (a future's every trade reads its underlying's price):
// each writer of the table, on this thread or another with its own connection, shows at the very
// next read of both readers.
TEST_F(IndexTest, AnAssetReadAgainShowsEveryWriteOfTheTable) {
    ldb_asset_info a{};
    a.lAssetToken = 7;
    Set(a.cAssetName, "GAVR");
    ASSERT_EQ(LDB_OK, m_db.InitialiseAssetDB(a, 0));
    const auto written = [](int32_t deal, int32_t volatility) {
        ldb_asset_info r{};
        r.lAssetToken = 7;
        r.lDealPrice = deal;
        r.lVolatility = volatility;
        return r;
    };
    // The expected deal price and volatility are what the record holds after the write, so they
    // depend on the writes before it. The last member sends the write to another thread.
    struct Write {
        const char* name;
        std::function<int(CRDMDB&)> write;
        int32_t deal, volatility;
        bool elsewhere;
    };
    // The order matters. The deal price becomes 1250, then 1300 with the whole asset; the
    // volatility write sets 42 and keeps 1300; the other thread sets 1400 and keeps 42; the master
    // record puts both back to 0. Moving a row changes the expected numbers of those after it.
    const Write writes[] = {
        {"deal price", [&](CRDMDB& db) { return db.WriteDealPriceFromAssetBcast(written(1250, 0)); }, 1250, 0, false},
        {"whole asset", [&](CRDMDB& db) { return db.WriteAssetInfo(written(1300, 0)); }, 1300, 0, false},
        {"volatility", [&](CRDMDB& db) { return db.UpdtAssetDBOnVolDomForIntRateBcast(written(0, 42)); }, 1300, 42, false},
        {"deal price, download thread", [&](CRDMDB& db) { return db.WriteDealPriceFromAssetBcast(written(1400, 0)); },
         1400, 42, true},
        {"master again", [&](CRDMDB& db) { return db.InitialiseAssetDB(a, 0); }, 0, 0, false},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.name);
        ldb_asset_info before{};
        // Both readers run before the write so that each has a value to keep. Without these reads,
        // the ones after the write could not show a stale copy.
        ASSERT_EQ(LDB_OK, m_db.GetAssetInfoFromDB(7, &before));
        ASSERT_EQ(0, m_db.ReadAssetInfo(7, &before));
        // A value that no expectation accepts, so a write that did not run fails the check below.
        int rc = -99;
        if (w.elsewhere) {
            std::thread download([&] {
                // The other thread works on a connection of its own, which it opens and closes
                // itself.
                m_db.OpenDatabase(nullptr, nullptr, 0, "ComRiziDOZA", "s", nullptr, nullptr, LDB_COMMON);
                rc = w.write(m_db);
                m_db.CloseDatabase(LDB_COMMON);
            });
            // The join orders the write, and the assignment to rc, before the reads on this
            // thread.
            download.join();
        } else {
            rc = w.write(m_db);
        }
        ASSERT_EQ(LDB_OK, rc);
        ldb_asset_info whole{}, read{};
        ASSERT_EQ(LDB_OK, m_db.GetAssetInfoFromDB(7, &whole));
        EXPECT_EQ(w.deal, whole.lDealPrice);
        EXPECT_EQ(w.volatility, whole.lVolatility);
        ASSERT_EQ(0, m_db.ReadAssetInfo(7, &read));
        EXPECT_EQ(w.deal, read.lDealPrice);
    }
    ldb_asset_info none{};
    EXPECT_EQ(LDB_ABSENT, m_db.GetAssetInfoFromDB(8, &none));
    EXPECT_NE(0, m_db.ReadAssetInfo(8, &none));
}

TEST_F(IndexTest, ASpreadMarketPairIsFoundInEitherOrder) {
    ldb_spdmarket_info m{};
    m.lToken1 = 1001;
    m.lToken2 = 1002;
    m.iValue8 = 1;
    ASSERT_EQ(LDB_OK, m_db.UpdateSpdMktInfo(1001, 1002, &m));
    m.iValue8 = 2;
    // The same pair turned round has to meet the row stored as 1001, 1002. A lookup in one order
    // only would leave two rows instead of one with the value 2.
    ASSERT_EQ(LDB_OK, m_db.UpdateSpdMktInfo(1002, 1001, &m));
    DB_CONTEXT* ctx = m_db.GetDBContext(LDB_COMMON);
    int rows = 0;
    ldb_spdmarket_info r{};
    for (int16_t f = m_db.AppDatabase().ReadFirstRecord(ldbrec::kSpreadMarket, ctx->number, &r, ctx); f == 0;
         f = m_db.AppDatabase().ReadNextRecord(ctx->number, &r, ctx))
        ++rows;
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(r.iValue8, 2);
}

}  // namespace
