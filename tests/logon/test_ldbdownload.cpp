// The local-database download at logon against real databases: the test host's stream for a
// request written into the masters, a second download of only what changed, a download cut off
// or losing records that is not stored as complete (and repeated whole), wrapped records stored
// as bare ones, malformed records refused, and batches that are taken back whole.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "logon/ldbdownload.h"
#include "testhost/hostmarket.h"
#include "tests/ldb/master_fixture.h"

using testhost::Bytes;

namespace {

class COwner : public ILdbDownloadOwner {
public:
    explicit COwner(CLdbDownload& d) : download(d) {}
    void OnDownloadStarted() override { ++started; }
    int OnDownloadFinished() override {
        ++finished;
        stored = download.Finish(batchTime);
        return 1;
    }
    int OnOtherMessage(uint8_t*, size_t) override {
        ++others;
        return 0;
    }
    int32_t SystemValueE() const override { return 77; }

    CLdbDownload& download;
    int32_t batchTime = 0;
    int started = 0;
    int finished = 0;
    int others = 0;
    bool stored = false;
};

bool NothingWaiting() { return false; }
bool AlwaysWaiting() { return true; }

class LdbDownloadTest : public MasterDbTest {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        m_download.SetMoreWaiting(&NothingWaiting);
        testhost::MarketSpec spec;
        spec.assets = 2;
        spec.expiries = 3;
        spec.strikes = 2;
        spec.participants = 3;
        spec.securities = 2;
        m_market = testhost::BuildHostMarket(spec);
        m_market.statusChanges.push_back({1001, {3, 2, 2, 2}, spec.changeTime});
    }

    // The request the download prepares, as the host reads it.
    testhost::LdbRequestTimes Request(CLdbDownload::RequestInputs in = {}) {
        const auto bytes = ldbdownload::BuildUpdateRequest(m_download.PrepareRequest(in));
        testhost::LdbRequestTimes times;
        EXPECT_TRUE(testhost::ParseLdbRequest(Bytes(bytes.begin(), bytes.end()), &times));
        return times;
    }

    // Feeds the host's answer to times as the transport hands it on (header in host order);
    // cut stops it after that many records, wrapEvery wraps every n-th record in a 7304.
    int Feed(const testhost::LdbRequestTimes& times, int cut = -1, int wrapEvery = 0) {
        int records = 0;
        testhost::ForEachDownloadMessage(m_market, times, [&](const Bytes& m, bool isRecord) {
            if (isRecord && cut >= 0 && records >= cut) return false;
            Bytes msg = isRecord && wrapEvery > 0 && (records + 1) % wrapEvery == 0 ? testhost::WrapInDownloadMessage(m) : m;
            Deliver(msg);
            if (isRecord) ++records;
            return true;
        });
        return records;
    }

    int Deliver(Bytes msg) {
        CUtility::SwapHeader(msg.data());
        return m_download.OnMessage(msg.data(), msg.size(), m_owner);
    }

    bool HasSecurity(int32_t token) {
        ldb_security_info s{};
        return m_db.GetSecurityByToken(token, &s) == 0;
    }
    ldb_security_info SecurityOf(int32_t token) {
        ldb_security_info s{};
        EXPECT_EQ(m_db.GetSecurityByToken(token, &s), 0) << token;
        return s;
    }
    bool HasParticipant(const std::string& id) {
        char key[16] = {};
        std::memcpy(key, id.data(), id.size());
        ldb_participant_info p{};
        return m_db.GetParticpantInfo(1, key, &p) == 0;
    }
    int16_t ReinitialiseWord() {
        ldb_user_status_info s{};
        EXPECT_EQ(m_db.GetStatusRecordTime(&s, kMarket), 0);
        return s.iReinitialise;
    }
    // Raw stored bytes of a record found by a key, for exact comparisons.
    template <typename Rec>
    std::vector<uint8_t> RawBytes(const Rec& r) {
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        return std::vector<uint8_t>(p, p + sizeof r);
    }
    // Makes adds of a record type of the common database fail from the (n+1)-th stored record.
    void FailCommonAddsAfter(int rectype, int n) {
        sqlite3* conn = nullptr;
        ASSERT_EQ(sqlite3_open((m_root / "ComRiziDOZA" / "ComRiziDOZA.dbd").c_str(), &conn), SQLITE_OK);
        sqlite3_busy_timeout(conn, 10000);
        const std::string table = "r" + std::to_string(rectype);
        const std::string sql = "CREATE TRIGGER fail_add BEFORE INSERT ON " + table + " WHEN (SELECT count(*) FROM " +
                                table + ") >= " + std::to_string(n) +
                                " BEGIN SELECT RAISE(ABORT, 'injected failure'); END";
        EXPECT_EQ(sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(conn);
        sqlite3_close(conn);
    }

    // Makes every delete of a record type of the per-user database fail.
    void FailUserDeletes(int rectype) {
        sqlite3* conn = nullptr;
        ASSERT_EQ(sqlite3_open((m_root / "User7" / "User7.dbd").c_str(), &conn), SQLITE_OK);
        sqlite3_busy_timeout(conn, 10000);
        const std::string sql = "CREATE TRIGGER fail_delete BEFORE DELETE ON r" + std::to_string(rectype) +
                                " BEGIN SELECT RAISE(ABORT, 'injected failure'); END";
        EXPECT_EQ(sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(conn);
        sqlite3_close(conn);
    }

    CLdbDownload m_download{&m_db};
    COwner m_owner{m_download};
    testhost::HostMarket m_market;
};

}  // namespace

TEST_F(LdbDownloadTest, AFirstDownloadWritesEveryMasterAndIsStoredAsComplete) {
    const testhost::LdbRequestTimes times = Request();
    EXPECT_EQ(times.security, 0);
    EXPECT_EQ(times.asset, 0);
    EXPECT_EQ(ReinitialiseWord(), 1);
    Feed(times);
    EXPECT_EQ(m_owner.started, 1);
    EXPECT_EQ(m_owner.finished, 1);
    EXPECT_EQ(m_download.LostRecords(), 0);
    EXPECT_TRUE(m_owner.stored);
    EXPECT_EQ(ReinitialiseWord(), 0);

    // Contracts, their underlyings with series "GS"; equities below 1001 are not kept.
    for (const testhost::ContractLine& c : m_market.contracts) {
        if (c.token >= 900 && c.token < 1001) {
            EXPECT_FALSE(HasSecurity(c.token)) << c.token;
            continue;
        }
        const ldb_security_info s = SecurityOf(c.token);
        EXPECT_STREQ(s.cSymbol, c.symbol.c_str());
        EXPECT_STREQ(s.cInstrumentName, c.instrument.c_str());
        EXPECT_STREQ(s.cSeries, c.token < 1001 ? "GS" : c.series.c_str());
        EXPECT_EQ(s.lExpiryDate, c.expiry);
        EXPECT_EQ(s.lStrikePrice, c.strike);
        EXPECT_STREQ(s.cOptionType, c.optionType.c_str());
        EXPECT_EQ(s.lLastUpdateTime, c.changeTime);
        EXPECT_EQ(s.lRegularLot, c.regularLot);
        EXPECT_EQ(s.lTickSize, c.tickSize);
        EXPECT_STREQ(s.cSecurityName, c.name.c_str());
        // Multiplier and precision come from the asset list.
        EXPECT_EQ(s.lPriceMultiplier, 100);
        EXPECT_EQ(s.iPricePrecision, 2);
    }
    // The fields the terminal derives: eligibility from bit 0x80, the flag characters, ticker bits.
    const ldb_security_info f = SecurityOf(1002);
    EXPECT_EQ(f.MarketTypes[0].cEligibility, '1');
    EXPECT_EQ(f.MarketTypes[1].cEligibility, '0');
    EXPECT_EQ(f.MarketTypes[1].iStatus, 2);
    // The order checks' issued capital, confirmation and freeze quantities and minimum lot.
    const testhost::ContractLine* line = nullptr;
    for (const testhost::ContractLine& c : m_market.contracts)
        if (c.token == 1002) line = &c;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(f.dMasterFileDecimalD, line->issuedCapital);
    EXPECT_EQ(f.lMasterFileNumberE, line->confirmQuantity);
    EXPECT_EQ(f.lMasterFileNumberF, line->freezeQuantity);
    EXPECT_EQ(f.lMasterFileNumberC, line->minimumLot);
    const auto* raw = reinterpret_cast<const char*>(&f);
    EXPECT_EQ(std::string(raw + 215, 4), "1001");
    EXPECT_EQ(std::string(raw + 245, 6), std::string("ANYN\0N", 6));
    EXPECT_EQ(f.iRecordKind, 15);
    EXPECT_STREQ(f.cMasterFileTextA, "REMARK");
    EXPECT_EQ(f.lFaceValue, 10000);
    // The status list came after the contracts.
    EXPECT_EQ(SecurityOf(1001).MarketTypes[0].iStatus, 3);

    for (const testhost::HostParticipant& p : m_market.participants) EXPECT_TRUE(HasParticipant(p.id)) << p.id;
    ldb_instrument_info i{};
    EXPECT_EQ(m_db.GetInstrumentByNumber(100, &i), 0);
    EXPECT_EQ(m_db.GetInstrumentByNumber(201, &i), 0);
    EXPECT_STREQ(i.cInstrumentDesc, "FUTURES ON INDEX");
    EXPECT_EQ(m_db.GetInstrumentByNumber(1001, &i), 0);
    EXPECT_NE(m_db.GetInstrumentByNumber(150, &i), 0);  // codes 101 to 200 are not kept
    for (const testhost::HostSpread& s : m_market.spreads) {
        ldb_spdcontract_info sp{};
        EXPECT_EQ(m_db.GetSpdContractInfo(s.token1, s.token2, &sp), 0) << s.token1;
        EXPECT_EQ(sp.lDownloadValue, 1000);
    }
    for (const testhost::HostAsset& a : m_market.assets) {
        ldb_asset_info rec{};
        ASSERT_EQ(m_db.GetAssetInfoFromDB(a.token, &rec), 0);
        EXPECT_STREQ(rec.cAssetName, a.name.c_str());
        EXPECT_EQ(rec.lAssetValueB, a.multiplier);
        EXPECT_EQ(rec.iAssetValueA, a.precision);
        EXPECT_EQ(rec.lLastUpdateTime, m_market.assetTime);
    }
    ldb_asset_info closing{};
    ASSERT_EQ(m_db.GetAssetInfoFromDB(-1, &closing), 0);
    EXPECT_EQ(closing.lForeignRate, 77);
    for (const testhost::HostIndexMapEntry& e : m_market.indexMap) {
        ldb_bcast_display_name name{};
        std::memcpy(name.cName, e.name.data(), e.name.size());
        ldb_bcastmap_info m{};
        ASSERT_EQ(m_db.ReadBcastMapByName(name, &m), 0);
        EXPECT_STREQ(m.cBcastName, e.code.c_str());
        EXPECT_EQ(m.lValue, e.token);
    }
}

TEST_F(LdbDownloadTest, ASecondDownloadAsksFromTheLastTimesAndGetsOnlyWhatChanged) {
    Feed(Request());
    ASSERT_TRUE(m_owner.stored);
    const int32_t base = m_market.contracts.front().changeTime;

    // Nothing changed: the host sends no record.
    testhost::LdbRequestTimes times = Request();
    EXPECT_EQ(times.security, base);
    EXPECT_EQ(times.participant, base);
    EXPECT_EQ(times.instrument, base);
    EXPECT_EQ(times.asset, base);
    EXPECT_EQ(Feed(times), 0);
    EXPECT_TRUE(m_owner.stored);

    // One contract renamed, one deleted, one participant added.
    m_market.FindContract(1002)->name = "RENAMED";
    m_market.FindContract(1002)->changeTime = base + 10;
    m_market.FindContract(1003)->deleteFlag = 'Y';
    m_market.FindContract(1003)->changeTime = base + 10;
    m_market.participants.push_back({"PART999", "NEW BROKER", 'A', base + 20, 'N'});
    times = Request();
    EXPECT_EQ(Feed(times), 3);
    EXPECT_TRUE(m_owner.stored);
    EXPECT_STREQ(SecurityOf(1002).cSecurityName, "RENAMED");
    EXPECT_FALSE(HasSecurity(1003));
    EXPECT_TRUE(HasParticipant("PART999"));
    EXPECT_EQ(Request().participant, base + 20);
}

TEST_F(LdbDownloadTest, ADownloadCutOffOrLosingARecordIsNotCompleteAndTheNextAsksForEverything) {
    Feed(Request());
    ASSERT_TRUE(m_owner.stored);
    m_market.FindContract(1002)->changeTime += 10;
    m_market.FindContract(1004)->changeTime += 10;

    // The connection ends after the first changed record: no trailer.
    testhost::LdbRequestTimes times = Request();
    ASSERT_GT(times.security, 0);
    EXPECT_EQ(Feed(times, 1), 1);
    EXPECT_EQ(m_owner.finished, 1);
    EXPECT_EQ(ReinitialiseWord(), 1);

    // The next logon asks for every master from the start and completes.
    times = Request();
    EXPECT_EQ(times.security, 0);
    EXPECT_EQ(times.participant, 0);
    EXPECT_EQ(times.instrument, 0);
    EXPECT_EQ(times.asset, 0);
    Feed(times);
    EXPECT_TRUE(m_owner.stored);
    EXPECT_EQ(ReinitialiseWord(), 0);
    times = Request();
    EXPECT_GT(times.security, 0);
    EXPECT_EQ(Feed(times), 0);

    // A short record in an otherwise whole stream: not written, and the download is not complete.
    Bytes shortRecord = testhost::BuildSecurityRecordMessage(*m_market.FindContract(1005), 7305);
    shortRecord.resize(shortRecord.size() - 1);
    WriteBE16(shortRecord.data() + 38, static_cast<uint16_t>(shortRecord.size()));
    m_market.FindContract(1006)->changeTime += 20;
    times = Request();
    Deliver(shortRecord);
    EXPECT_EQ(Feed(times), 1);
    EXPECT_EQ(m_download.LostRecords(), 1);
    EXPECT_FALSE(m_owner.stored);
    EXPECT_EQ(ReinitialiseWord(), 1);
    EXPECT_EQ(Request().security, 0);
}

TEST_F(LdbDownloadTest, AWrappedRecordIsStoredExactlyAsABareOne) {
    Request();
    // Assets first: contracts are kept only with a known asset.
    for (const testhost::HostAsset& a : m_market.assets) Deliver(testhost::BuildAssetMessage({a}, 5));
    testhost::ContractLine c = *m_market.FindContract(1002);
    const testhost::HostSpread sp = m_market.spreads.front();
    testhost::HostParticipant p = m_market.participants.front();
    testhost::HostInstrument in = m_market.instruments[2];
    Deliver(testhost::BuildSecurityRecordMessage(*m_market.FindContract(sp.token1), 7305));
    Deliver(testhost::BuildSecurityRecordMessage(*m_market.FindContract(sp.token2), 7305));

    struct Case {
        std::function<Bytes(char deleteFlag)> build;
        std::function<std::vector<uint8_t>()> read;  // empty when absent
    };
    const Case cases[] = {
        {[&](char f) { c.deleteFlag = f; return testhost::BuildSecurityRecordMessage(c, 7340); },
         [&] {
             ldb_security_info s{};
             return m_db.GetSecurityByToken(c.token, &s) == 0 ? RawBytes(s) : std::vector<uint8_t>{};
         }},
        {[&](char f) {
             testhost::HostSpread s = sp;
             s.deleteFlag = f;
             return testhost::BuildSpreadRecordMessage(*m_market.FindContract(s.token1), *m_market.FindContract(s.token2),
                                                       s, 7309);
         },
         [&] {
             ldb_spdcontract_info s{};
             return m_db.GetSpdContractInfo(sp.token1, sp.token2, &s) == 0 ? RawBytes(s) : std::vector<uint8_t>{};
         }},
        {[&](char f) { p.deleteFlag = f; return testhost::BuildParticipantRecordMessage(p); },
         [&] {
             char key[16] = {};
             std::memcpy(key, p.id.data(), p.id.size());
             ldb_participant_info r{};
             return m_db.GetParticpantInfo(1, key, &r) == 0 ? RawBytes(r) : std::vector<uint8_t>{};
         }},
        {[&](char f) { in.deleteFlag = f; return testhost::BuildInstrumentRecordMessage(in); },
         [&] {
             ldb_instrument_info r{};
             return m_db.GetInstrumentByNumber(in.code, &r) == 0 ? RawBytes(r) : std::vector<uint8_t>{};
         }},
    };
    for (const Case& k : cases) {
        Deliver(k.build('N'));
        const std::vector<uint8_t> bare = k.read();
        ASSERT_FALSE(bare.empty());
        Deliver(k.build('Y'));
        ASSERT_TRUE(k.read().empty());
        EXPECT_EQ(Deliver(testhost::WrapInDownloadMessage(k.build('N'))), 1);
        EXPECT_EQ(k.read(), bare);
    }
    EXPECT_EQ(m_download.LostRecords(), 0);
}

TEST_F(LdbDownloadTest, MalformedMessagesAreRefusedCountedAndNeverRead) {
    Request();
    for (const testhost::HostAsset& a : m_market.assets) Deliver(testhost::BuildAssetMessage({a}, 5));
    const Bytes record = testhost::BuildSecurityRecordMessage(*m_market.FindContract(1002), 7305);
    // A wrapper in a wrapper, an inner length beyond the wrapper, a wrapper without a message.
    Bytes nested = testhost::WrapInDownloadMessage(testhost::WrapInDownloadMessage(record));
    Bytes overlong = testhost::WrapInDownloadMessage(record);
    WriteBE16(overlong.data() + 40 + 38, 2000);
    Bytes empty = testhost::BuildHostMessage(7304, 50);
    // List messages whose count claims more entries than they hold, or a negative count.
    Bytes statuses = testhost::BuildSecurityStatusMessage({{1002, {3, 3, 3, 3}, 0}});
    WriteBE16(statuses.data() + 40, 2);
    Bytes assets = testhost::BuildAssetMessage(m_market.assets, 5);
    WriteBE16(assets.data() + 40, 0xFFFF);
    Bytes indexMap = testhost::BuildIndexMapMessage(m_market.indexMap);
    WriteBE16(indexMap.data() + 40, 100);
    const auto shortened = [](Bytes m, size_t by) {
        m.resize(m.size() - by);
        WriteBE16(m.data() + 38, static_cast<uint16_t>(m.size()));
        return m;
    };
    const Bytes bad[] = {nested,
                         overlong,
                         empty,
                         statuses,
                         assets,
                         indexMap,
                         shortened(record, 1),
                         shortened(testhost::BuildParticipantRecordMessage(m_market.participants[0]), 1),
                         shortened(testhost::BuildSpreadRecordMessage(*m_market.FindContract(1001),
                                                                      *m_market.FindContract(1011),
                                                                      m_market.spreads[0], 7341),
                                   1),
                         shortened(testhost::BuildInstrumentRecordMessage(m_market.instruments[0]), 1)};
    int lost = 0;
    for (const Bytes& m : bad) {
        Deliver(m);
        EXPECT_EQ(m_download.LostRecords(), ++lost) << ReadBE16(m.data() + 10);
    }
    // Less than a header is no message at all.
    Bytes head(record.begin(), record.begin() + 20);
    EXPECT_EQ(m_download.OnMessage(head.data(), head.size(), m_owner), 0);
    EXPECT_EQ(m_download.LostRecords(), lost + 1);
    EXPECT_FALSE(HasSecurity(1002));
    EXPECT_FALSE(HasParticipant(m_market.participants[0].id));
}

TEST_F(LdbDownloadTest, RecordsWaitingShareABatchThatIsTakenBackWholeWhenAWriteInItFails) {
    Request();
    for (const testhost::HostAsset& a : m_market.assets) Deliver(testhost::BuildAssetMessage({a}, 5));
    m_download.SetMoreWaiting(&AlwaysWaiting);
    // The third participant cannot be added: the batch of all three is taken back.
    FailCommonAddsAfter(ldbrec::kParticipant, 2);
    for (const testhost::HostParticipant& p : m_market.participants) Deliver(testhost::BuildParticipantRecordMessage(p));
    m_download.Flush();
    for (const testhost::HostParticipant& p : m_market.participants) EXPECT_FALSE(HasParticipant(p.id)) << p.id;
    EXPECT_EQ(m_download.LostRecords(), 4);  // the failed one, then the whole batch of three
    EXPECT_FALSE(m_download.Finish(0));
    EXPECT_EQ(ReinitialiseWord(), 1);

    // Contracts waiting are written together and are all there after the batch ends.
    m_download.Begin();
    for (const testhost::ContractLine& c : m_market.contracts)
        if (c.token >= 1001) Deliver(testhost::BuildSecurityRecordMessage(c, 7305));
    m_download.Flush();
    EXPECT_EQ(m_download.LostRecords(), 0);
    for (const testhost::ContractLine& c : m_market.contracts) {
        if (c.token >= 1001) {
            EXPECT_TRUE(HasSecurity(c.token)) << c.token;
        }
    }
}

// The user's limits follow each contract's own record when one batch carries many: every
// future of the instrument gets a band of its own, and its highest prices end at that band.
TEST_F(LdbDownloadTest, EachContractsPriceLimitsFollowItsOwnRecordWhenABatchCarriesMany) {
    m_download.SetMoreWaiting(&AlwaysWaiting);
    Feed(Request());
    ASSERT_TRUE(m_owner.stored);
    m_db.InitOrderPriceLimits(nullptr);
    for (char side : {'O', 'S'}) {
        // 10 % below and 20 % above the base price, checked.
        ldb_pricelimit_info p{};
        Set(p.cInstrumentName, "FUTIDX");
        p.cSide = side;
        p.cLimitType = 'N';
        p.lLower = 1000;
        p.lUpper = 2000;
        p.iCheckLimit = 1;
        ASSERT_EQ(m_db.UpdateOrderPriceLimit(p), 0) << side;
    }
    using Contract = std::pair<std::string, int32_t>;  // symbol, expiry
    std::map<Contract, int32_t> bandHighOf;
    int32_t high = 10500;
    for (testhost::ContractLine& c : m_market.contracts) {
        if (c.instrument != "FUTIDX") continue;
        c.downloadBandHigh = high;
        bandHighOf[{c.symbol, c.expiry}] = high;
        high += 100;
        c.changeTime += 10;
    }
    ASSERT_GE(bandHighOf.size(), 4u);
    Feed(Request());
    ASSERT_TRUE(m_owner.stored);
    EXPECT_EQ(m_download.Batches(), 1);

    DB_CONTEXT* ctx = m_db.GetDBContext(kMarket);
    CRDMAppDatabase& app = m_db.AppDatabase();
    std::map<Contract, int32_t> followed;
    ldb_ord_ent_lim l{};
    for (int16_t f = app.ReadFirstRecord(ldbrec::kOrderEntryLimit, ctx->number, &l, ctx); f == 0;
         f = app.ReadNextRecord(ctx->number, &l, ctx)) {
        if (std::string(l.cInstrumentName) != "FUTIDX") continue;
        // The base price 100.00 on every record: the lowest prices 90.00, the highest at the band.
        EXPECT_EQ(l.lLimits[0], 9000) << l.lExpiryDate;
        EXPECT_EQ(l.lLimits[2], 9000) << l.lExpiryDate;
        EXPECT_EQ(l.lLimits[1], l.lLimits[3]) << l.lExpiryDate;
        followed[{l.cSymbol, l.lExpiryDate}] = l.lLimits[1];
    }
    EXPECT_EQ(followed, bandHighOf);
}

TEST_F(LdbDownloadTest, AUsersPartThatCannotBeWrittenKeepsTheDownloadFromBeingComplete) {
    Feed(Request());
    ASSERT_TRUE(m_owner.stored);
    // A portfolio of the user holds a contract the exchange then deletes; the removal fails.
    ldb_portf_info mine{};
    std::memcpy(mine.cPortfolioName, "MINE", 4);
    mine.lToken = 1002;
    ASSERT_EQ(m_db.WritePortfolioRecords({mine}, kMarket), 0);
    FailUserDeletes(ldbrec::kPortfolio);
    m_market.FindContract(1002)->deleteFlag = 'Y';
    m_market.FindContract(1002)->changeTime += 10;
    m_owner.stored = false;
    EXPECT_EQ(Feed(Request()), 1);
    EXPECT_GE(m_download.LostRecords(), 1);
    EXPECT_FALSE(m_owner.stored);
    EXPECT_EQ(ReinitialiseWord(), 1);
    EXPECT_EQ(Request().security, 0);
}

TEST_F(LdbDownloadTest, AnAssetListStopsAtItsFirstFailingEntryWithoutItsClosingRecords) {
    Request();
    FailCommonAddsAfter(ldbrec::kAsset, 1);
    EXPECT_EQ(Deliver(testhost::BuildAssetMessage(m_market.assets, 5)), 0);
    ldb_asset_info rec{};
    EXPECT_EQ(m_db.ReadAssetInfo(m_market.assets[0].token, &rec), 0);
    EXPECT_NE(m_db.ReadAssetInfo(m_market.assets[1].token, &rec), 0);
    EXPECT_NE(m_db.ReadAssetInfo(-1, &rec), 0);
    EXPECT_EQ(m_download.LostRecords(), 1);
}

// A status stamp that cannot be read says nothing about the day: the stored day's rows stay.
TEST_F(LdbDownloadTest, AStatusStampThatCannotBeReadKeepsTheStoredDay) {
    class RefusedStatusDb : public CRDMDB {
    public:
        int GetStatusRecordTime(ldb_user_status_info*, int16_t) override { return LDB_LOCKFAIL; }
    };
    RefusedStatusDb db;
    ASSERT_EQ(db.OpenDatabase(nullptr, nullptr, 0, "ComRiziDOZA", "s", nullptr, nullptr, LDB_COMMON), LDB_OK);
    ASSERT_EQ(db.OpenDatabase(nullptr, nullptr, 0, "User7", "s", nullptr, nullptr, kMarket), LDB_OK);
    ldb_order_info order{};
    order.dOrderNumber = 77;
    order.iLatestStatus = 1;
    Add(kMarket, ldbrec::kOrder, &order);
    CLdbDownload download(&db);
    download.SetMoreWaiting(&NothingWaiting);
    CLdbDownload::RequestInputs in;
    in.batchTime = 4242;
    const auto request = ldbdownload::BuildUpdateRequest(download.PrepareRequest(in));
    EXPECT_EQ(request[56], 'N');
    std::vector<double> numbers;
    EXPECT_EQ(m_db.GetAllOrderNumbers(numbers, 1, kMarket), LDB_OK);
    db.CloseDatabase(kMarket);
    db.CloseDatabase(LDB_COMMON);
}

TEST_F(LdbDownloadTest, TheRequestCarriesTheStatusWordsAndTheBatchFlag) {
    CLdbDownload::RequestInputs in;
    in.batchTime = 4242;
    for (int16_t i = 0; i < 4; ++i) in.status[i] = static_cast<int16_t>(i + 1);
    for (int16_t i = 0; i < 8; ++i) in.extra[i] = static_cast<int16_t>(10 + i);
    const auto first = ldbdownload::BuildUpdateRequest(m_download.PrepareRequest(in));
    EXPECT_EQ(first[8], ' ');
    int16_t code, length;
    std::memcpy(&code, first.data() + 10, 2);
    std::memcpy(&length, first.data() + 38, 2);
    EXPECT_EQ(code, 7300);
    EXPECT_EQ(length, 82);
    EXPECT_EQ(ReadBE16(first.data() + 58 + 6), 4);
    EXPECT_EQ(ReadBE16(first.data() + 66 + 14), 17);
    // The stored stamp differs from the batch time: a new day, "G".
    EXPECT_EQ(first[56], 'G');
    m_download.Finish(4242);
    m_owner.batchTime = 4242;
    // The stamp now matches: "N"; with the index refresh the asset time is 0 whatever is stored.
    Feed(Request(in));
    in.indexRefresh = true;
    const auto again = ldbdownload::BuildUpdateRequest(m_download.PrepareRequest(in));
    EXPECT_EQ(again[56], 'N');
    EXPECT_GT(ReadBE32(again.data() + 40), 0u);
    EXPECT_EQ(ReadBE32(again.data() + 52), 0u);
}
