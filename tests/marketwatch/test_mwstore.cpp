// The market-watch store on worker thread 4, as the logon makes it: open interest and snapshots
// from messages the test host sends byte by byte, and the watches' rows kept in the database and
// in the portfolio file across log-offs and logons.
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/wire.h"
#include "core/zpmemorymgr.h"
#include "ldb/rdmdb.h"
#include "net/broadcast.h"
#include "net/udp.h"
#include "testhost/hostmarket.h"
#include "testhost/marketdata.h"
#include "tests/common/app_log.h"
#include "tests/common/mutations.h"
#include "tests/marketwatch/marketwatch_fixture.h"
#include "tests/marketwatch/mw_broadcast.h"
#include "tests/marketwatch/securitylist_standin.h"

using namespace mwtest;
using testhost::Bytes;
namespace fs = std::filesystem;

namespace {

struct OiRecord {
    int32_t token;
    int32_t current;
    int32_t high = 0;
    int32_t low = 0;
};

// 7201 of market 1: a count, then 86-byte records (token at 0, open interest at 82); the bytes
// between are filled so that a wrong offset reads something else.
Bytes MarketWatch7201(int count, const std::vector<OiRecord>& records) {
    Bytes m = testhost::BuildHostMessage(7201, static_cast<int16_t>(42 + 86 * records.size()));
    PutBE16(m, 40, count);
    for (size_t i = 0; i < records.size(); ++i) {
        const size_t at = 42 + 86 * i;
        for (size_t b = 4; b < 82; ++b) m[at + b] = 0x5A;
        PutBE32(m, at, records[i].token);
        PutBE32(m, at + 82, records[i].current);
    }
    return m;
}

// 7202 of market 1: a count, then 26-byte ticker records (token, market type, five values).
Bytes Ticker7202(int count, const std::vector<OiRecord>& records) {
    Bytes m = testhost::BuildHostMessage(7202, static_cast<int16_t>(42 + 26 * records.size()));
    PutBE16(m, 40, count);
    for (size_t i = 0; i < records.size(); ++i) {
        const size_t at = 42 + 26 * i;
        PutBE32(m, at, records[i].token);
        PutBE16(m, at + 4, 1);
        PutBE32(m, at + 6, 11111);
        PutBE32(m, at + 10, 22222);
        PutBE32(m, at + 14, records[i].current);
        PutBE32(m, at + 18, records[i].high);
        PutBE32(m, at + 22, records[i].low);
    }
    return m;
}

// 7130: the count in the header's field at 12, 8-byte records from the body.
Bytes OpenInterest7130(int count, const std::vector<OiRecord>& records) {
    Bytes m = testhost::BuildHostMessage(7130, static_cast<int16_t>(40 + 8 * records.size()),
                                         static_cast<int16_t>(count));
    for (size_t i = 0; i < records.size(); ++i) {
        PutBE32(m, 40 + 8 * i, records[i].token);
        PutBE32(m, 44 + 8 * i, records[i].current);
    }
    return m;
}

struct Answer {
    int32_t token;
    int kind = 1;
    int status = 2;
    uint8_t flags = 0;
    int32_t buyQty = 0, buyPrice = 0, sellQty = 0, sellPrice = 0, ltp = 0, oi = 0;
};

// The 78-byte refresh answer 1131.
Bytes Answer1131(const Answer& a, int16_t error = 0, int16_t length = 78) {
    Bytes m = testhost::BuildHostMessage(1131, length, error);
    m.resize(std::max<size_t>(m.size(), 78));
    PutBE32(m, 40, a.token);
    PutBE16(m, 44, a.kind);
    PutBE16(m, 46, a.status);
    m[48] = a.flags;
    PutBE32(m, 50, a.buyQty);
    PutBE32(m, 54, a.buyPrice);
    PutBE32(m, 58, a.sellQty);
    PutBE32(m, 62, a.sellPrice);
    PutBE32(m, 66, a.ltp);
    PutBE32(m, 74, a.oi);
    m.resize(static_cast<size_t>(length));
    return m;
}

template <typename T>
T At(const ldb_watch_info& s, size_t offset) {
    T v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&s) + offset, sizeof v);
    return v;
}

bool OpenInterestIs(int32_t token, int32_t value, ldb_openinterest_info* out = nullptr) {
    ldb_openinterest_info rec{};
    if (gApp.m_pDB->GetOpenInterestRecord(token, &rec) != LDB_OK || rec.lOpenInterest != value) return false;
    if (out != nullptr) *out = rec;
    return true;
}

bool HasOpenInterest(int32_t token) {
    ldb_openinterest_info rec{};
    return gApp.m_pDB->GetOpenInterestRecord(token, &rec) == LDB_OK;
}

class MarketWatchStore : public MarketWatchFixture {
protected:
    void TearDown() override {
        broadcast.Close();
        MarketWatchFixture::TearDown();
    }

    void OpenBroadcastChannel() { broadcast.Open(host); }
    void Broadcast(uint8_t stream, const Bytes& msg) { broadcast.Send(stream, msg); }
    // A message the store surely handled after everything sent before it (one queue, in order).
    void Marker(int32_t value) {
        Broadcast(kStreamCO, OpenInterest7130(1, {{kMarkerToken, value}}));
        ASSERT_TRUE(PumpUntil([&] { return OpenInterestIs(kMarkerToken, value); }));
    }

    // Futures and options of the host's market (tokens above 1000), in stream order.
    std::vector<int32_t> HostContracts() {
        std::vector<int32_t> tokens;
        host.EditMarket([&](testhost::HostMarket& m) {
            for (const auto& c : m.contracts)
                if (c.token > 1000 && c.deleteFlag != 'Y') tokens.push_back(c.token);
        });
        return tokens;
    }

    static constexpr int32_t kMarkerToken = 79999;
    CLoopbackBroadcast broadcast;
};

// Another task's write lock on a record type of the common database, taken at once and held until
// LetGo (at the latest for twenty seconds, so that a test fails rather than hangs) and for linger
// after it. Meanwhile a task that waits for the lock says so in the application log after 50 ms
// (WaitingText).
class HeldElsewhere {
public:
    explicit HeldElsewhere(int type, std::chrono::milliseconds linger = {}) : m_type(type), m_linger(linger) {
        CRDMAppDatabase::SetLockWaitLimits(10, 50);
        m_thread = std::thread([this] { Hold(); });
        std::unique_lock lock(m_m);
        m_cv.wait(lock, [&] { return m_started; });
    }
    ~HeldElsewhere() {
        LetGo();
        Join();
        CRDMAppDatabase::SetLockWaitLimits(5000, 30000);
    }
    HeldElsewhere(const HeldElsewhere&) = delete;
    HeldElsewhere& operator=(const HeldElsewhere&) = delete;

    bool Held() {
        std::lock_guard lock(m_m);
        return m_held;
    }
    void LetGo() {
        std::lock_guard lock(m_m);
        m_release = true;
        m_cv.notify_all();
    }
    // Once the lock has gone.
    void Join() {
        if (m_thread.joinable()) m_thread.join();
    }
    std::string WaitingText() const {
        return "Lock \"w\" on record type " + std::to_string(m_type) + " of ComRiziDOZA still waiting";
    }

private:
    void Hold() {
        CRazeVuroDB* db = gApp.m_pDB;
        const bool open = db->OpenDatabase("", "", 0, "ComRiziDOZA", "s", "", "", LDB_COMMON) == LDB_OK;
        const bool locked = open && db->LDBRecLock(m_type, "w", LDB_COMMON) == 0;
        {
            std::unique_lock lock(m_m);
            m_held = locked;
            m_started = true;
            m_cv.notify_all();
            m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return m_release; });
        }
        if (locked) {
            std::this_thread::sleep_for(m_linger);
            db->LDBRecFree(m_type, LDB_COMMON);
        }
        if (open) db->CloseDatabase(LDB_COMMON);
    }

    const int m_type;
    const std::chrono::milliseconds m_linger;
    std::mutex m_m;
    std::condition_variable m_cv;
    bool m_started = false, m_held = false, m_release = false;
    std::thread m_thread;
};

}  // namespace

TEST_F(MarketWatchStore, OpenInterestAndSnapshotsFromTheHostsMessagesInHostOrder) {
    ASSERT_TRUE(LogOn());
    OpenBroadcastChannel();

    // 7201: the record's open interest, as current and as reference value, for every record.
    Broadcast(kStreamCO, MarketWatch7201(2, {{71001, 0x01020304}, {71002, 5678}}));
    ldb_openinterest_info rec{};
    ASSERT_TRUE(PumpUntil([&] { return OpenInterestIs(71002, 5678); }));
    ASSERT_TRUE(OpenInterestIs(71001, 0x01020304, &rec));
    EXPECT_EQ(rec.lValue8, 0x01020304);

    // 7202 of three records: three tokens, each with the day's high and low.
    Broadcast(kStreamCO, Ticker7202(3, {{71001, 1111, 0x7FFF0001, 3}, {71003, 2222, 40, 4}, {71004, 3333, 50, 5}}));
    ASSERT_TRUE(PumpUntil([&] { return OpenInterestIs(71004, 3333); }));
    ASSERT_TRUE(OpenInterestIs(71001, 1111, &rec));
    EXPECT_EQ(rec.lDayHighOI, 0x7FFF0001);
    EXPECT_EQ(rec.lDayLowOI, 3);
    EXPECT_EQ(rec.lValue8, 0x01020304);  // the reference stays
    ASSERT_TRUE(OpenInterestIs(71003, 2222, &rec));
    EXPECT_EQ(rec.lDayHighOI, 40);
    EXPECT_EQ(rec.lDayLowOI, 4);

    // 7130 of either market: the count comes in the header.
    Broadcast(kStreamCM, OpenInterest7130(2, {{71003, 9001}, {2003, 9002}}));
    ASSERT_TRUE(PumpUntil([&] { return OpenInterestIs(2003, 9002); }));
    EXPECT_TRUE(OpenInterestIs(71003, 9001, &rec));
    EXPECT_EQ(rec.lDayHighOI, 40);  // 7130 leaves the day's range

    // 7201 and 7202 of market 0 store nothing.
    Broadcast(kStreamCM, MarketWatch7201(1, {{71005, 1}}));
    Broadcast(kStreamCM, Ticker7202(1, {{71006, 1, 1, 1}}));
    Marker(1);
    EXPECT_FALSE(HasOpenInterest(71005));
    EXPECT_FALSE(HasOpenInterest(71006));

    // A refresh answer on the interactive channel becomes the token's snapshot of its kind.
    Answer a{.token = 72001, .kind = 1, .status = 3, .flags = 0x30};
    a.buyQty = 100, a.buyPrice = 12345, a.sellQty = 200, a.sellPrice = 12350, a.ltp = 0x00012348, a.oi = 4455;
    ASSERT_TRUE(host.SendHostMessage(Answer1131(a)));
    ldb_watch_info snap{};
    ASSERT_TRUE(PumpUntil([&] { return gApp.m_pDB->GetTokenMarketRecord(72001, 1, 0, &snap, 1) == LDB_OK; }));
    EXPECT_EQ(snap.lToken, 72001);
    EXPECT_EQ(snap.iBookType, 1);
    EXPECT_EQ(At<int16_t>(snap, 40), 3);
    EXPECT_EQ(At<char>(snap, 42), '#');
    EXPECT_EQ(At<char>(snap, 43), '#');
    EXPECT_EQ(At<int32_t>(snap, 48), 100);
    EXPECT_EQ(At<int32_t>(snap, 52), 12345);
    EXPECT_EQ(At<int32_t>(snap, 60), 12350);
    EXPECT_EQ(At<int32_t>(snap, 64), 0x00012348);
    EXPECT_EQ(At<int32_t>(snap, 72), 4455);

    // Stored nothing: an answer the host refused, and one of market 0 (on its broadcast stream).
    Answer refused{.token = 72002};
    refused.ltp = 5;
    ASSERT_TRUE(host.SendHostMessage(Answer1131(refused, 16)));
    Broadcast(kStreamCM, Answer1131({.token = 72003, .flags = 0x20}));
    Marker(2);
    EXPECT_NE(gApp.m_pDB->GetTokenMarketRecord(72002, 1, 0, &snap, 1), LDB_OK);
    EXPECT_NE(gApp.m_pDB->GetTokenMarketRecord(72003, 1, 0, &snap, 1), LDB_OK);
}

// The store takes the messages waiting for it as one burst and writes each token's open interest
// once: what it stores is what the messages written one at a time leave, and a burst after it
// starts afresh (the thread keeps its burst's tables from one to the next).
TEST_F(MarketWatchStore, ABurstOfOpenInterestStoresWhatItsMessagesOneAtATimeWouldAndTheNextStartsAfresh) {
    ASSERT_TRUE(LogOn());
    OpenBroadcastChannel();
    constexpr int32_t kA = 75001, kB = 75002, kC = 75003;
    Broadcast(kStreamCO, MarketWatch7201(1, {{kA, 7}}));
    ASSERT_TRUE(PumpUntil([&] { return OpenInterestIs(kA, 7); }));

    // Another task holds the open interest, so that the store's thread waits inside a burst while
    // the next messages queue up behind it.
    HeldElsewhere held(ldbrec::kOpenInterest);
    ASSERT_TRUE(held.Held());
    Broadcast(kStreamCO, OpenInterest7130(1, {{kMarkerToken, 1}}));
    const bool storeWaits = PumpUntil([&] { return ApplicationLogText().find(held.WaitingText()) != std::string::npos; });
    // A token twice within a message, in messages of every kind, and one new to the store.
    const std::vector<Bytes> burst = {
        Ticker7202(2, {{kA, 11, 110, 11}, {kB, 12, 120, 12}}),
        OpenInterest7130(1, {{kA, 13}}),
        MarketWatch7201(1, {{kB, 14}}),
        Ticker7202(2, {{kA, 15, 150, 15}, {kA, 16, 160, 16}}),
    };
    for (const Bytes& msg : burst) Broadcast(kStreamCO, msg);
    const HWND store = gApp.GetWindowHandle(WT_MARKET_WATCH_DB_HANDLER, 0);
    const bool queued = PumpUntil([&] { return platform::PostQueueDepth(store) >= burst.size(); });
    held.LetGo();
    ASSERT_TRUE(storeWaits);
    ASSERT_TRUE(queued) << platform::PostQueueDepth(store);
    ldb_openinterest_info rec{};
    ASSERT_TRUE(PumpUntil([&] { return OpenInterestIs(kA, 16, &rec); }));
    EXPECT_EQ(rec.lValue8, 7);  // the reference of the token's first message stays
    EXPECT_EQ(rec.lDayHighOI, 160);
    EXPECT_EQ(rec.lDayLowOI, 16);
    ASSERT_TRUE(OpenInterestIs(kB, 14, &rec));
    EXPECT_EQ(rec.lValue8, -1);  // made by the ticker record, which carries no reference
    EXPECT_EQ(rec.lDayHighOI, 120);
    EXPECT_EQ(rec.lDayLowOI, 12);

    // The next burst: tokens of the last one and a new one, none carried over.
    Broadcast(kStreamCO, Ticker7202(2, {{kB, 21, 210, 21}, {kC, 22, 220, 22}}));
    Broadcast(kStreamCO, MarketWatch7201(1, {{kC, 23}}));
    Marker(2);
    ASSERT_TRUE(OpenInterestIs(kB, 21, &rec));
    EXPECT_EQ(rec.lDayHighOI, 210);
    EXPECT_EQ(rec.lDayLowOI, 21);
    ASSERT_TRUE(OpenInterestIs(kC, 23, &rec));
    EXPECT_EQ(rec.lValue8, -1);
    EXPECT_EQ(rec.lDayHighOI, 220);
    EXPECT_EQ(rec.lDayLowOI, 22);
    ASSERT_TRUE(OpenInterestIs(kA, 16, &rec));
    EXPECT_EQ(rec.lDayHighOI, 160);
}

TEST_F(MarketWatchStore, AMessageClaimingMoreRecordsThanItsLengthHoldsIsDroppedWhole) {
    ASSERT_TRUE(LogOn());
    OpenBroadcastChannel();
    struct Case {
        const char* what;
        Bytes msg;
        std::vector<int32_t> tokens;
    };
    const Case cases[] = {
        {"7201 of three records holding two", MarketWatch7201(3, {{73001, 1}, {73002, 2}}), {73001, 73002}},
        {"7201 with a negative count", MarketWatch7201(-1, {{73003, 1}}), {73003}},
        {"7202 of four records holding three", Ticker7202(4, {{73011, 1}, {73012, 2}, {73013, 3}}),
         {73011, 73012, 73013}},
        {"7130 of three records holding two", OpenInterest7130(3, {{73021, 1}, {73022, 2}}), {73021, 73022}},
        {"7130 with a negative count", OpenInterest7130(-2, {{73023, 1}}), {73023}},
    };
    int marker = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Broadcast(kStreamCO, c.msg);
        Marker(++marker);
        for (int32_t token : c.tokens) EXPECT_FALSE(HasOpenInterest(token)) << token;
    }
    // A refresh answer shorter than its fields.
    ASSERT_TRUE(host.SendHostMessage(Answer1131({.token = 73031, .ltp = 7}, 0, 70)));
    Marker(++marker);
    ldb_watch_info snap{};
    EXPECT_NE(gApp.m_pDB->GetTokenMarketRecord(73031, 1, 0, &snap, 1), LDB_OK);
    // The store goes on: a whole message after them is stored.
    Broadcast(kStreamCO, MarketWatch7201(1, {{73041, 41}}));
    EXPECT_TRUE(PumpUntil([&] { return OpenInterestIs(73041, 41); }));
}

// The host's market-1 7200 on the real channel reaches the store of the market's pictures, which
// reads its trailer after the twelve-byte levels of the 430-byte form.
TEST_F(MarketWatchStore, TheHostsMarketOneDepthBroadcastIsStoredWithItsPricesAfterTheLevels) {
    host.SetMarket(testhost::BuildHostMarket(testhost::MarketSpec{}));
    ASSERT_TRUE(LogOn());
    OpenBroadcastChannel();
    const std::vector<int32_t> tokens = HostContracts();
    ASSERT_FALSE(tokens.empty());
    const int32_t token = tokens[0];
    host.EditMarketData(token, 1, [](testhost::TokenMarketData& d) {
        d.lastPrice = 10020;
        d.close = 10000;
        d.open = 9950;
        d.high = 10100;
        d.low = 9900;
        for (int i = 0; i < testhost::kDepth; ++i) {
            d.buy[i] = {100 + i, 10010 - i, 1};
            d.sell[i] = {200 + i, 10030 + i, 2};
        }
    });
    ASSERT_TRUE(host.BroadcastMarketData(7200, {token}));
    ldb_market_info info{};
    ASSERT_TRUE(PumpUntil([&] {
        return gApp.m_pDB->GetMarketInfoRecord({token, 1, 0}, &info) == 0 && info.LastTradedPrice == 10020;
    }));
    EXPECT_EQ(info.ClosingPrice, 10000);
    EXPECT_EQ(info.OpenPrice, 9950);
    EXPECT_EQ(info.HighPrice, 10100);
    EXPECT_EQ(info.LowPrice, 9900);
}

// ---- the watches' rows ----

namespace {

class MarketWatchRows : public MarketWatchStore {
protected:
    // The logon's download writes the host's generated market: the contracts rows are made of.
    void SetUp() override {
        MarketWatchStore::SetUp();
        host.SetMarket(testhost::BuildHostMarket(testhost::MarketSpec{}));
    }
    // The market's portfolio file of its user (25 on market 1, 26 on market 0).
    static fs::path PortfolioFile(int market) {
        return fs::path(CUtility::ToLocalPath(CUtility::GetPath(static_cast<int16_t>(market), 13))) /
               (market == 1 ? "MW-25CO.dat" : "MW-26.dat");
    }
    static void WriteFile(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::error_code ec;
        if (fs::exists(path, ec)) fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static unsigned Mode(const fs::path& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 0777) : 0u;
    }
    // The user's individual database goes; the next logon makes it anew, empty.
    static void RemoveUserDatabase() {
        const fs::path folder = fs::path(CUtility::ToLocalPath(CUtility::GetPath(1, 4))) / ("User" + std::to_string(kUser));
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        fs::remove_all(folder);
    }
    // The tokens of the stored lines of a watch in the market's database, by row (0: none).
    static std::vector<int32_t> StoredTokens(int watch, int rows, int market = 1) {
        std::vector<int32_t> out;
        for (int row = 0; row < rows; ++row) {
            MW_COMPOSITION line{};
            const bool found = gApp.m_pDB->GetWatchRecord(static_cast<int16_t>(watch), static_cast<int16_t>(row), &line,
                                                          static_cast<int16_t>(market)) == LDB_OK;
            out.push_back(found && line.iBookType > 0 ? line.lToken : 0);
        }
        return out;
    }
    // A contract row as the dealer makes it: "Set To MW" from the security list at the position,
    // then the contract's open interest (321) and a trade at the price on the host, whose
    // broadcasts fill the row's last price and open interest.
    void AddTradedRow(int position, int32_t token, int32_t price) {
        if (!list) list = std::make_unique<CSecurityListStandIn>();
        if (!feedOpen) {
            ASSERT_NO_FATAL_FAILURE(OpenBroadcastChannel());
            feedOpen = true;
        }
        CMarketWatch* watch = Watch(0);
        ASSERT_NE(watch, nullptr);
        ASSERT_TRUE(list->SetTo(watch, {token}, position));
        ASSERT_EQ(RowToken(position), token);
        host.SetOpenInterest(token, 321);
        host.RecordTrade(token, price, 50);
        char ltp[24];
        std::snprintf(ltp, sizeof ltp, "%.2f", price / 100.0);
        ASSERT_TRUE(PumpUntil([&] { return Cell(position, 15) == ltp && Cell(position, 25) == "321"; }))
            << Cell(position, 15) << " " << Cell(position, 25);
    }
    static int32_t RowToken(int position) {
        CMarketWatch* watch = Watch(0);
        return watch->GetGrid()->GetRowData(watch->RowAtPosition(position), kMwAttrToken);
    }
    static std::string Cell(int position, int column) {
        CMarketWatch* watch = Watch(0);
        return watch->GetGrid()->GetItemText(watch->RowAtPosition(position), column);
    }
    void TearDown() override {
        list.reset();
        MarketWatchStore::TearDown();
    }
    std::unique_ptr<CSecurityListStandIn> list;
    bool feedOpen = false;
    static std::string Line(int watch, int row, int kind, int32_t token, int32_t second = 0, int quote = 0) {
        return std::to_string(watch) + "\t" + std::to_string(row) + "\t" + std::to_string(kind) + "\t" +
               std::to_string(token) + "\t" + std::to_string(second) + "\t" + std::to_string(quote) + "\n";
    }
};

}  // namespace

TEST_F(MarketWatchRows, AFirstLogonGivesMW1WithoutRowsAndReadsNoFile) {
    const std::vector<int32_t> tokens = HostContracts();
    ASSERT_GE(tokens.size(), 2u);
    // A file the user's list does not exist for yet: not read.
    WriteFile(PortfolioFile(1), "RazeVuroMW\t101\n" + Line(1, 0, 1, tokens[0]));
    ASSERT_TRUE(LogOn());
    EXPECT_EQ(UserSetting("PaneInfo"), "1,0,MW1");
    EXPECT_EQ(StoredTokens(1, 3), (std::vector<int32_t>{0, 0, 0}));
    // The blank composition: free lines and blank snapshots.
    MW_COMPOSITION free{};
    ASSERT_EQ(gApp.m_pDB->IsCompEmpty(&free, 1), LDB_OK);
    ldb_watch_info blank{};
    EXPECT_EQ(gApp.m_pDB->GetTokenMarketRecord(0, -1, 0, &blank, 1), LDB_OK);

    // A row's line posted by a watch: the second token only for a two-leg row.
    const HWND store = gApp.GetWindowHandle(WT_MARKET_WATCH_DB_HANDLER, 0);
    MW_COMPOSITION line{};
    line.iLine1 = 1, line.iLine2 = 0, line.lToken = tokens[0], line.iBookType = 1, line.lFurther = 99;
    ASSERT_TRUE(gApp.m_Utility.PostToWindow(store, WM_MW_STORE_ROW, 0, &line, sizeof line));
    line.iLine2 = 1, line.lToken = tokens[1], line.iBookType = 5, line.lFurther = tokens[0], line.lFurther2 = 1;
    ASSERT_TRUE(gApp.m_Utility.PostToWindow(store, WM_MW_STORE_ROW, 0, &line, sizeof line));
    ASSERT_TRUE(PumpUntil([&] { return StoredTokens(1, 2) == std::vector<int32_t>{tokens[0], tokens[1]}; }));
    MW_COMPOSITION stored{};
    ASSERT_EQ(gApp.m_pDB->GetWatchRecord(1, 0, &stored, 1), LDB_OK);
    EXPECT_EQ(stored.lFurther, 0);
    ASSERT_EQ(gApp.m_pDB->GetWatchRecord(1, 1, &stored, 1), LDB_OK);
    EXPECT_EQ(stored.lFurther, tokens[0]);
    EXPECT_EQ(stored.lFurther2, 1);
}

TEST_F(MarketWatchRows, RowsSurviveARestartFromTheDatabaseAndOnceItIsEmptiedFromTheReadOnlyFile) {
    const std::vector<int32_t> tokens = HostContracts();
    ASSERT_GE(tokens.size(), 3u);
    ASSERT_TRUE(LogOn());
    const fs::path temp = CUtility::ToLocalPath(CUtility::GetPath(1, 7) + "\\MWTemp.dat");
    ASSERT_NO_FATAL_FAILURE(AddTradedRow(0, tokens[0], 10125));
    ASSERT_NO_FATAL_FAILURE(AddTradedRow(1, tokens[1], 10250));
    ASSERT_NO_FATAL_FAILURE(AddTradedRow(3, tokens[2], 10375));
    ASSERT_TRUE(LogOff());
    // The log-off saved the rows (their snapshots too) and went on; the store wrote the file as
    // it went, read-only.
    const fs::path file = PortfolioFile(1);
    EXPECT_EQ(UserSetting("PaneInfo").rfind("1,4,MW1", 0), 0u) << UserSetting("PaneInfo");
    EXPECT_EQ(ReadFile(file), "RazeVuroMW\t101\n" + Line(1, 0, 1, tokens[0]) + Line(1, 1, 1, tokens[1]) +
                                  Line(1, 3, 1, tokens[2]));
    EXPECT_EQ(Mode(file), 0444u);

    // Restart with the database as it was and no file: the rows are the database's. The mark of
    // changed watch contents left by a log-off goes when the store is made.
    fs::remove(file);
    std::ofstream(temp) << "x";
    ASSERT_TRUE(fs::exists(temp));
    ASSERT_TRUE(LogOn());
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_EQ(StoredTokens(1, 4), (std::vector<int32_t>{tokens[0], tokens[1], 0, tokens[2]}));
    ldb_watch_info snap{};
    ASSERT_EQ(gApp.m_pDB->GetTokenMarketRecord(tokens[1], 1, 0, &snap, 1), LDB_OK);
    EXPECT_EQ(At<int32_t>(snap, 64), 10250);
    EXPECT_EQ(At<int32_t>(snap, 72), 321);
    // The watch's save for the log-off's first question answers 1; the file is left to the end.
    const HWND store = gApp.GetWindowHandle(WT_MARKET_WATCH_DB_HANDLER, 0);
    EXPECT_EQ(::SendMessage(store, WM_SAVE_USER_SETTINGS, 1, 3), 1);
    EXPECT_FALSE(fs::exists(file));
    // The watch shows the rows it reloaded, as they were.
    EXPECT_EQ((std::vector<int32_t>{RowToken(0), RowToken(1), RowToken(2), RowToken(3)}),
              (std::vector<int32_t>{tokens[0], tokens[1], 0, tokens[2]}));
    EXPECT_EQ(Cell(1, 15), "102.50");
    EXPECT_EQ(Cell(1, 25), "321");
    ASSERT_TRUE(LogOff());
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(Mode(file), 0444u);

    // The database emptied: the rows come back from the file.
    RemoveUserDatabase();
    ASSERT_TRUE(LogOn());
    EXPECT_EQ(StoredTokens(1, 4), (std::vector<int32_t>{tokens[0], tokens[1], 0, tokens[2]}));
}

// The file is rewritten beside itself and renamed over: a rewrite whose write fails (here its
// temporary file is a full device) leaves the previous file whole, and read-only.
TEST_F(MarketWatchRows, ARewriteThatFailsLeavesThePreviousFileWhole) {
    const std::vector<int32_t> tokens = HostContracts();
    ASSERT_GE(tokens.size(), 2u);
    WriteUserSetting("PaneInfo", "1,1,MW1");
    const fs::path file = PortfolioFile(1);
    const std::string before = "RazeVuroMW\t101\n" + Line(1, 0, 1, tokens[0]);
    WriteFile(file, before);
    ASSERT_TRUE(LogOn());
    EXPECT_EQ(StoredTokens(1, 1), (std::vector<int32_t>{tokens[0]}));
    ASSERT_EQ(RowToken(0), tokens[0]);
    ASSERT_NO_FATAL_FAILURE(AddTradedRow(1, tokens[1], 200));
    fs::create_symlink("/dev/full", file.string() + ".new");
    ASSERT_TRUE(LogOff());
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(Mode(file), 0444u);
    EXPECT_FALSE(fs::is_symlink(file.string() + ".new"));
    // The next rewrite goes through.
    ASSERT_TRUE(LogOn());
    EXPECT_EQ((std::vector<int32_t>{RowToken(0), RowToken(1)}), (std::vector<int32_t>{tokens[0], tokens[1]}));
    ASSERT_TRUE(LogOff());
    EXPECT_EQ(ReadFile(file), before + Line(1, 1, 1, tokens[1]));
    EXPECT_EQ(Mode(file), 0444u);
}

TEST_F(MarketWatchRows, AFileOfVersion101Or100RestoresItsGoodLinesAndSkipsTheRest) {
    const std::vector<int32_t> tokens = HostContracts();
    ASSERT_GE(tokens.size(), 3u);
    WriteUserSetting("PaneInfo", "1,6,MW1:2,2,Metals");
    const int32_t absent = 999999;
    // Version 101: watch, row, kind, token, second token, quote mode.
    WriteFile(PortfolioFile(1), "RazeVuroMW\t101\n" + Line(1, 0, 1, tokens[0]) + Line(1, 501, 1, tokens[1]) +
                                    Line(1, 1, 8, tokens[1]) + "1\t2\tx\t5\t0\t0\n" + "1\t2\t1\n" +
                                    Line(1, 3, 1, absent) + Line(3, 4, 1, tokens[1]) + Line(1, 65537, 1, tokens[1]) +
                                    Line(2, 1, 1, tokens[2]) + Line(1, 5, 2, tokens[1]));
    ASSERT_TRUE(LogOn());
    EXPECT_EQ(StoredTokens(1, 6), (std::vector<int32_t>{tokens[0], 0, 0, 0, 0, tokens[1]}));
    EXPECT_EQ(StoredTokens(2, 2), (std::vector<int32_t>{0, tokens[2]}));
    ASSERT_TRUE(LogOff());

    // Version 100: a value to ignore first, then watch, row, kind, token, second token.
    RemoveUserDatabase();
    std::pair<int32_t, int32_t> spread{};
    host.EditMarket([&](testhost::HostMarket& m) {
        if (!m.spreads.empty()) spread = {m.spreads[0].token1, m.spreads[0].token2};
    });
    ASSERT_NE(spread.first, 0);
    WriteFile(PortfolioFile(1), "RazeVuroMW\t100\n7\t1\t1\t1\t" + std::to_string(tokens[1]) + "\t55\n" +
                                    "7\t1\t2\t5\t" + std::to_string(spread.first) + "\t" +
                                    std::to_string(spread.second) + "\n" +
                                    "7\t2\t0\t1\t" + std::to_string(tokens[2]) + "\t0\n" + "7\t1\t501\t1\t" +
                                    std::to_string(tokens[0]) + "\t0\n");
    ASSERT_TRUE(LogOn());
    EXPECT_EQ(StoredTokens(1, 3), (std::vector<int32_t>{0, tokens[1], spread.first}));
    EXPECT_EQ(StoredTokens(2, 1), (std::vector<int32_t>{tokens[2]}));
    MW_COMPOSITION line{};
    ASSERT_EQ(gApp.m_pDB->GetWatchRecord(1, 1, &line, 1), LDB_OK);
    EXPECT_EQ(line.lFurther, 0);  // kept for spreads only
    ASSERT_EQ(gApp.m_pDB->GetWatchRecord(1, 2, &line, 1), LDB_OK);
    EXPECT_EQ(line.lFurther, spread.second);
    EXPECT_EQ(line.lFurther2, 1);  // a spread of version 100 quotes "NOR"
}

TEST_F(MarketWatchRows, EachMarketsReloadRestoresItsOwnRowsFromItsOwnFile) {
    const std::vector<int32_t> tokens = HostContracts();
    ASSERT_GE(tokens.size(), 2u);
    ASSERT_TRUE(LogOn());
    // The second market's user and database, as its logon would open them on every thread.
    gApp.m_MarketSession[0].m_nUserId = 26;
    ASSERT_NE(gApp.m_Utility.CreateUserDatabase(0), 0);
    ASSERT_EQ(gApp.OpenIndividualDatabaseAllThreads(0), 1);
    WriteFile(PortfolioFile(0), "RazeVuroMW\t101\n" + Line(1, 0, 1, tokens[0]));
    WriteFile(PortfolioFile(1), "RazeVuroMW\t101\n" + Line(1, 0, 1, tokens[1]));
    EXPECT_EQ(fs::path(CMktWatchDBHandler::PortfolioFilePath(0)), PortfolioFile(0));
    EXPECT_EQ(fs::path(CMktWatchDBHandler::PortfolioFilePath(1)), PortfolioFile(1));
    const HWND store = gApp.GetWindowHandle(WT_MARKET_WATCH_DB_HANDLER, 0);
    for (int16_t market : {0, 1}) {
        MW_SAVE_REQUEST reload{};
        reload.nWatch = 1;
        reload.bReload = 1;
        reload.nMarket = market;
        reload.list = CUtility::CopyMarketWatchList();
        EXPECT_EQ(::SendMessage(store, WM_MW_SAVE_ROWS, reinterpret_cast<WPARAM>(&reload), 0), 1);
    }
    EXPECT_EQ(StoredTokens(1, 1, 0), (std::vector<int32_t>{tokens[0]}));
    EXPECT_EQ(StoredTokens(1, 1, 1), (std::vector<int32_t>{tokens[1]}));
    gApp.CloseIndividualDatabaseAllThreads(0);
}

// A reload takes the rows back from the portfolio file; a file that is there but not ours (cut,
// binary, another header, a folder) gives nothing back, so the stored rows stay. Without a file
// there is nothing to go back to: the rows go.
TEST_F(MarketWatchRows, AReloadFromADamagedPortfolioFileKeepsTheStoredRows) {
    const std::vector<int32_t> tokens = HostContracts();
    ASSERT_GE(tokens.size(), 2u);
    ASSERT_TRUE(LogOn());
    const HWND store = gApp.GetWindowHandle(WT_MARKET_WATCH_DB_HANDLER, 0);
    const auto reload = [&] {
        MW_SAVE_REQUEST request{};
        request.nWatch = 1;
        request.bReload = 1;
        request.nMarket = 1;
        request.list = CUtility::CopyMarketWatchList();
        return ::SendMessage(store, WM_MW_SAVE_ROWS, reinterpret_cast<WPARAM>(&request), 0);
    };
    const fs::path file = PortfolioFile(1);
    WriteFile(file, "RazeVuroMW\t101\n" + Line(1, 0, 1, tokens[0]) + Line(1, 1, 1, tokens[1]));
    ASSERT_EQ(reload(), 1);
    const std::vector<int32_t> stored{tokens[0], tokens[1]};
    ASSERT_EQ(StoredTokens(1, 2), stored);
    for (const std::string& damaged : {std::string(), std::string("RazeVu"), std::string("\0\xff\x01\n1\t0", 8),
                                       std::string("RazeVuroMW\t999\n") + Line(1, 0, 1, tokens[1]),
                                       std::string(100000, 'x')}) {
        WriteFile(file, damaged);
        EXPECT_EQ(reload(), 0) << damaged.size();
        EXPECT_EQ(StoredTokens(1, 2), stored) << damaged.size();
    }
    fs::remove(file);
    fs::create_directories(file);
    EXPECT_EQ(reload(), 0);
    EXPECT_EQ(StoredTokens(1, 2), stored);
    fs::remove(file);
    EXPECT_EQ(reload(), 1);
    EXPECT_EQ(StoredTokens(1, 2), (std::vector<int32_t>{0, 0}));
}

TEST_F(MarketWatchRows, ASaveKeepsRowsUpToTheLastHeldOneAClosingMarksTheWatchAndAClearFreesIt) {
    const std::vector<int32_t> tokens = HostContracts();
    ASSERT_GE(tokens.size(), 2u);
    ASSERT_TRUE(LogOn());
    CMarketWatch* watch = Watch(0);
    ASSERT_NO_FATAL_FAILURE(AddTradedRow(2, tokens[0], 100));
    ASSERT_NO_FATAL_FAILURE(AddTradedRow(4, tokens[1], 200));
    const int last = watch->GetGrid()->GetRowCount() - 1;
    EXPECT_EQ(watch->SaveRows(0, last, 1, 0, 0, 0, 0, 1), 1);
    EXPECT_EQ(StoredTokens(1, 6), (std::vector<int32_t>{0, 0, tokens[0], 0, tokens[1], 0}));
    EXPECT_EQ(CUtility::GetMarketWatchEntryValue(1), 5);
    MW_COMPOSITION line{};
    EXPECT_NE(gApp.m_pDB->GetWatchRecord(1, 5, &line, 1), LDB_OK);  // nothing saved past the last held row
    // A plain save leaves the snapshots alone: the row's holds what its priming stored before the
    // trade, not the last price the row shows.
    ldb_watch_info snap{};
    ASSERT_EQ(gApp.m_pDB->GetTokenMarketRecord(tokens[0], 1, 0, &snap, 1), LDB_OK);
    EXPECT_EQ(At<int32_t>(snap, 64), 0);

    EXPECT_EQ(watch->SaveRows(0, last, 1, 1, 0, 0, 0, 1), 1);
    EXPECT_EQ(gApp.m_MarketWatchList[0][0], -1);
    EXPECT_EQ(CUtility::GetMarketWatchEntryValue(1), 5);
    EXPECT_EQ(UserSetting("PaneInfo"), "-1,5,MW1");
    EXPECT_EQ(gApp.m_pDB->GetTokenMarketRecord(tokens[0], 1, 0, &snap, 1), LDB_OK);
    EXPECT_EQ(At<int32_t>(snap, 64), 100);

    ASSERT_EQ(CUtility::AddMarketWatchEntry("MW1", 0), 1);  // opened again
    EXPECT_EQ(watch->SaveRows(0, last, 1, 0, 1, 0, 0, 1), 1);
    EXPECT_EQ(StoredTokens(1, 5), (std::vector<int32_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(CUtility::FindMarketWatchEntry(1), -1);
}

// A save with the snapshots whose every row stands stored as it would write it commits nothing;
// the next one writes again once the grid changed, and once another task wrote the snapshots even
// when the grid did not.
TEST_F(MarketWatchRows, ASaveFindingItsRowsStoredWritesNothingUntilTheGridOrTheStoreChanges) {
    const std::vector<int32_t> tokens = HostContracts();
    ASSERT_GE(tokens.size(), 1u);
    ASSERT_TRUE(LogOn());
    ASSERT_NO_FATAL_FAILURE(AddTradedRow(0, tokens[0], 100));
    CMarketWatch* watch = Watch(0);
    const int last = watch->GetGrid()->GetRowCount() - 1;
    auto save = [&] { return watch->SaveRows(0, last, 1, 0, 0, 1, 0, 1); };
    auto storedLtp = [&] {
        ldb_watch_info snap{};
        return gApp.m_pDB->GetTokenMarketRecord(tokens[0], 1, 0, &snap, 1) == LDB_OK ? At<int32_t>(snap, 64) : -1;
    };
    auto snapshotsStamp = [] { return gApp.m_pDB->RecordTypeStamp(ldbrec::kWatchInfo, 1); };
    ASSERT_EQ(save(), 1);
    EXPECT_EQ(storedLtp(), 100);
    ASSERT_EQ(save(), 1);
    uint64_t before = snapshotsStamp();
    ASSERT_NE(before, 0u);
    ASSERT_EQ(save(), 1);
    EXPECT_EQ(snapshotsStamp(), before);

    // The grid changed: the trade's price is written.
    host.RecordTrade(tokens[0], 150, 10);
    ASSERT_TRUE(PumpUntil([&] { return Cell(0, 15) == "1.50"; })) << Cell(0, 15);
    ASSERT_EQ(save(), 1);
    EXPECT_EQ(storedLtp(), 150);
    ASSERT_EQ(save(), 1);

    // Another task rewrote the snapshot: the same grid is written over it again.
    ldb_watch_info other{};
    ASSERT_EQ(gApp.m_pDB->GetTokenMarketRecord(tokens[0], 1, 0, &other, 1), LDB_OK);
    const int32_t elsewhere = 777;
    std::memcpy(reinterpret_cast<char*>(&other) + 64, &elsewhere, sizeof elsewhere);
    ASSERT_EQ(gApp.m_pDB->WriteWatchRow(tokens[0], 1, 0, &other, 1, 0), LDB_OK);
    ASSERT_EQ(storedLtp(), 777);
    ASSERT_EQ(save(), 1);
    EXPECT_EQ(storedLtp(), 150);
    // A composition line written elsewhere likewise.
    int16_t status = 0;
    MW_COMPOSITION line{};
    line.iLine1 = 1;
    line.iLine2 = 0;
    line.lToken = 0;
    line.iBookType = -1;
    gApp.m_pDB->WriteWatchCompLine(1, line, &status, 1, 0);
    ASSERT_EQ(StoredTokens(1, 1), (std::vector<int32_t>{0}));
    ASSERT_EQ(save(), 1);
    EXPECT_EQ(StoredTokens(1, 1), (std::vector<int32_t>{tokens[0]}));
}

// The store's thread also keeps the market pictures (7208): a burst of them is written under the
// common database's locks. A save the watch sends to that thread meanwhile waits for the burst to
// end: run inside it, the save would lock the user's database while the common one is held (the
// order every thread keeps the other way round, so two threads could wait for each other).
TEST_F(MarketWatchRows, ASaveSentWhileTheStoresThreadWaitsToWriteMarketPicturesRunsAfterThem) {
    const std::vector<int32_t> tokens = HostContracts();
    ASSERT_GE(tokens.size(), 1u);
    ASSERT_TRUE(LogOn());
    ASSERT_NO_FATAL_FAILURE(AddTradedRow(0, tokens[0], 100));
    // Another task holds the market pictures, so that the picture of the next trade waits for them
    // on the store's thread, inside its burst; it lets go shortly after the save has been sent.
    HeldElsewhere held(ldbrec::kMarketInfo, std::chrono::milliseconds(300));
    ASSERT_TRUE(held.Held());
    host.RecordTrade(tokens[0], 150, 10);
    const bool burstWaits = PumpUntil([&] { return ApplicationLogText().find(held.WaitingText()) != std::string::npos; });
    held.LetGo();
    CMarketWatch* watch = Watch(0);
    const int last = watch->GetGrid()->GetRowCount() - 1;
    const LRESULT saved = watch->SaveRows(0, last, 1, 0, 0, 0, 0, 1);
    held.Join();
    ASSERT_TRUE(burstWaits);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(StoredTokens(1, 1), (std::vector<int32_t>{tokens[0]}));
    // The picture waited for was written too.
    ldb_market_info info{};
    EXPECT_TRUE(PumpUntil([&] { return gApp.m_pDB->GetMarketInfoByToken(tokens[0], &info) == 0 && info.LastTradedPrice == 150; }))
        << info.LastTradedPrice;
}

// Every truncation, lying count and byte flip of the four messages, as the channels hand them to
// the store (header in host order): nothing crashes or reads past the node, and the store goes on.
TEST_F(MarketWatchStore, MutatedMessagesNeverTakeTheStoreDown) {
    ASSERT_TRUE(LogOn());
    const HWND store = gApp.GetWindowHandle(WT_MARKET_WATCH_DB_HANDLER, 0);
    // The channel's copy: the header turned to host order.
    auto hostOrder = [](Bytes m) {
        CUtility::SwapHeader(m.data());
        return m;
    };
    const robust::Field hostCount{12, 2, false}, hostLength{38, 2, false}, bodyCount{40, 2, true};
    const struct {
        Bytes seed;
        std::vector<robust::Field> fields;
    } seeds[] = {
        {hostOrder(MarketWatch7201(2, {{74001, 1}, {74002, 2}})), {hostLength, bodyCount}},
        {hostOrder(Ticker7202(2, {{74011, 1}, {74012, 2}})), {hostLength, bodyCount}},
        {hostOrder(OpenInterest7130(2, {{74021, 1}, {74022, 2}})), {hostLength, hostCount}},
        {hostOrder(Answer1131({.token = 74031, .ltp = 5})), {hostLength, hostCount}},
    };
    std::mt19937 rng(2026);
    int posted = 0;
    for (const auto& s : seeds) {
        robust::ForEachMutation(s.seed, s.fields, rng, 150, [&](const Bytes& b) {
            const WORD length = static_cast<WORD>(std::min<size_t>(b.size(), kMaxPoolBlock));
            if (gApp.m_Utility.PostToWindow(store, WM_HOST_DATA, 1, b.data(), length)) ++posted;
        });
    }
    EXPECT_GT(posted, 600);
    Bytes whole = hostOrder(MarketWatch7201(1, {{74041, 41}}));
    ASSERT_TRUE(gApp.m_Utility.PostToWindow(store, WM_HOST_DATA, 1, whole.data(), static_cast<WORD>(whole.size())));
    EXPECT_TRUE(PumpUntil([&] { return OpenInterestIs(74041, 41); }));
}
