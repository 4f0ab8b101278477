// The broadcast results on the real thread 5 after a logon: the test host's broadcasts on
// loopback through the broadcast channel (7208 through the UI helper), the analytics worked out
// from known inputs, and what each market watch and the option chain are handed, held and freed.
// The watches beside the logon's own are stand-ins on a worker thread of their own, registered
// and numbered as watches, which record and release what they receive.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <functional>
#include <thread>
#include <vector>

#include "core/msgpoolmgr.h"
#include "ldb/rdmdb.h"
#include "marketwatch/mwresults.h"
#include "testhost/hostmarket.h"
#include "testhost/marketdata.h"
#include "tests/marketwatch/marketwatch_fixture.h"
#include "tests/marketwatch/mw_broadcast.h"

using namespace mwtest;

namespace {

// ---- broadcasts in wire order ----

// A record count as the message holds it (any other count is written as given).
constexpr int kAsHeld = INT32_MIN;

struct Mbp {
    int32_t token;
    int32_t ltp = 0;
    int32_t close = 0;
    int16_t book = 1;
    int32_t volume = 0;
};

// 7208 of market 1: a count, then 214-byte records.
Bytes Mbp7208(const std::vector<Mbp>& records, int count = kAsHeld) {
    Bytes m = testhost::BuildHostMessage(7208, static_cast<int16_t>(42 + 214 * records.size()));
    PutBE16(m, 40, count == kAsHeld ? static_cast<int>(records.size()) : count);
    for (size_t i = 0; i < records.size(); ++i) {
        const size_t at = 42 + 214 * i;
        PutBE32(m, at, records[i].token);
        PutBE16(m, at + 4, records[i].book);
        PutBE32(m, at + 8, records[i].volume);
        PutBE32(m, at + 12, records[i].ltp);
        PutBE32(m, at + 198, records[i].close);
    }
    return m;
}

// 7201 of market 1: a count, then 86-byte records (token, three kind blocks with the last price
// at 18 of each).
Bytes MarketWatch7201(const std::vector<int32_t>& tokens, int count = kAsHeld) {
    Bytes m = testhost::BuildHostMessage(7201, static_cast<int16_t>(42 + 86 * tokens.size()));
    PutBE16(m, 40, count == kAsHeld ? static_cast<int>(tokens.size()) : count);
    for (size_t i = 0; i < tokens.size(); ++i) {
        PutBE32(m, 42 + 86 * i, tokens[i]);
        PutBE32(m, 42 + 86 * i + 4 + 18, 12345);
    }
    return m;
}

// 7130: the count in the header's field at 12, 8-byte records of token and open interest.
Bytes OpenInterest7130(const std::vector<std::pair<int32_t, int32_t>>& records, int count = kAsHeld) {
    Bytes m = testhost::BuildHostMessage(7130, static_cast<int16_t>(40 + 8 * records.size()),
                                         static_cast<int16_t>(count == kAsHeld ? static_cast<int>(records.size()) : count));
    for (size_t i = 0; i < records.size(); ++i) {
        PutBE32(m, 40 + 8 * i, records[i].first);
        PutBE32(m, 44 + 8 * i, records[i].second);
    }
    return m;
}

// The refresh answer 1131 of a token, length bytes long.
Bytes Answer1131(int32_t token, int16_t length = 78) {
    Bytes m = testhost::BuildHostMessage(1131, length);
    m.resize(std::max<size_t>(m.size(), 78));
    PutBE32(m, 40, token);
    PutBE16(m, 44, 1);
    m.resize(static_cast<size_t>(length));
    return m;
}

// ---- receivers ----

struct Delivery {
    UINT msg = 0;
    int16_t code = 0;
    bool hasResults = false;
    std::vector<CMWThrdHndResult> rows;
    size_t spreads = 0;
    std::vector<std::pair<int32_t, int32_t>> pairs;  // the two-leg results' legs, in order
    const void* set = nullptr;
    const void* node = nullptr;
    // The option chain's value messages: the value and the token.
    WPARAM value = 0;
    LPARAM token = 0;
};

// A market watch (number 1 to 5) or the option chain (number 0) as thread 5 sees it: registered
// under its type with its number and visibility published. What it receives is recorded and
// released as a watch releases it.
class CReceiverStandIn : public CWnd {
public:
    CReceiverStandIn(int type, int number) : m_type(type) {
        CreateHidden("receiver");
        gApp.RegisterWindow(type, this);
        WINDOW_VIEW view;
        view.nKind = static_cast<int16_t>(number);
        view.cVisible = 1;
        gApp.PublishWindowView(type, GetSafeHwnd(), view);
    }
    ~CReceiverStandIn() override { gApp.UnregisterWindow(m_type, this); }

    // Runs the function at lParam on the receiver's thread.
    static constexpr UINT kRun = WM_USER + 77;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == kRun) {
            (*reinterpret_cast<const std::function<void()>*>(lParam))();
            return 1;
        }
        if (msg == WM_OC_INDEX_VALUE || msg == WM_OC_UNDERLYING_LTP || msg == WM_OC_UNDERLYING_LTP_ROW) {
            Delivery d;
            d.msg = msg;
            d.value = wParam;
            d.token = lParam;
            std::lock_guard<std::mutex> guard(m_lock);
            m_deliveries.push_back(d);
            return 1;
        }
        if (msg == WM_MW_DELIVERIES) {
            // A watch's share of a burst: its deliveries in order, each recorded as one.
            ++m_posts;
            for (const MSG& item : TakeMwDeliveries(wParam)) Record(item.message, item.wParam, item.lParam);
            return 1;
        }
        if (msg != WM_HOST_DATA && msg != WM_UNDERLYING_DATA && msg != WM_MW_ASSET_DATA)
            return CWnd::WindowProc(msg, wParam, lParam);
        ++m_posts;
        Record(msg, wParam, lParam);
        return 1;
    }
    // Posts received with deliveries (a gathered share counts once).
    int Posts() const { return m_posts; }
    void Record(UINT msg, WPARAM wParam, LPARAM lParam) {
        Delivery d;
        d.msg = msg;
        d.node = reinterpret_cast<const void*>(lParam);
        const uint8_t* bytes = MwMessageOf(lParam);
        std::memcpy(&d.code, bytes + 10, sizeof d.code);
        if (msg != WM_MW_ASSET_DATA) {
            const CMWResultSet* set = MwResultSetOf(wParam);
            d.set = set;
            if (set->Results() != nullptr) {
                d.hasResults = true;
                d.rows = *set->Results();
            }
            d.spreads = set->Spreads() != nullptr ? set->Spreads()->size() : 0;
            if (set->Spreads() != nullptr)
                for (const CMWThrdHndSpdResult& r : *set->Spreads()) d.pairs.emplace_back(r.lLeg1Token, r.lLeg2Token);
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_deliveries.push_back(std::move(d));
        }
        ReleaseMwDelivery(msg, wParam, lParam);
    }
    std::vector<Delivery> Deliveries() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_deliveries;
    }
    size_t Count() const {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_deliveries.size();
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(m_lock);
        m_deliveries.clear();
    }

private:
    int m_type;
    std::atomic<int> m_posts{0};
    mutable std::mutex m_lock;
    std::vector<Delivery> m_deliveries;
};

// Node blocks given back while a test watches, with the node they came from.
struct FreedNodes {
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static std::vector<std::pair<const POOL_NODE*, Bytes>>& List() {
        static std::vector<std::pair<const POOL_NODE*, Bytes>> list;
        return list;
    }
    static void Record(const POOL_NODE* node) {
        std::lock_guard<std::mutex> guard(Lock());
        List().emplace_back(node, Bytes(node->pBlock, node->pBlock + node->nBlockSize));
    }
    static std::vector<std::pair<const POOL_NODE*, Bytes>> Snapshot() {
        std::lock_guard<std::mutex> guard(Lock());
        return List();
    }
    // Gives back of node while it held the message (the same 40 + n bytes at its start).
    static int CountOf(const void* node, const Bytes& msg) {
        std::lock_guard<std::mutex> guard(Lock());
        return CountOf(List(), node, msg);
    }
    static int CountOf(const std::vector<std::pair<const POOL_NODE*, Bytes>>& list, const void* node, const Bytes& msg) {
        int n = 0;
        for (const auto& [freed, block] : list) {
            if (freed == node && block.size() >= msg.size() && std::equal(msg.begin() + 40, msg.end(), block.begin() + 40))
                ++n;
        }
        return n;
    }
    // Gives back of any node while it held the message.
    static int CountOf(const Bytes& msg) {
        std::lock_guard<std::mutex> guard(Lock());
        return static_cast<int>(std::count_if(List().begin(), List().end(), [&](const auto& freed) {
            return freed.second.size() >= msg.size() && std::equal(msg.begin() + 40, msg.end(), freed.second.begin() + 40);
        }));
    }
};

// The host's generated market with its first expiry today: per underlying (1 and 2) a future
// and two strikes of calls and puts for today, in 30 and in 60 days. Underlying 1 is broadcast,
// 2 never; the contracts on 2 are stock futures and options.
constexpr int32_t kUnderlying = 1, kSilentUnderlying = 2;
constexpr int32_t kFutToday = 1001, kOptToday = 1002, kFut = 1006, kOpt = 1007;
constexpr int32_t kStockFut = 1021, kStockOpt = 1022;
constexpr int32_t kHeldA = 1011, kHeldB = 1026, kNobody1 = 1012, kNobody2 = 1013;
constexpr int32_t kStrike = 100000;
constexpr double kYearsToExpiry = 30.0 / 365;

class MarketWatchResults : public MarketWatchFixture {
protected:
    void SetUp() override {
        MarketWatchFixture::SetUp();
        if (HasFatalFailure()) return;
        CUtility::GetTodaySeconds(&m_today);
        testhost::MarketSpec spec;
        spec.firstExpiry = testhost::ExpiryAhead(0, m_today);
        testhost::HostMarket m = testhost::BuildHostMarket(spec);
        for (testhost::ContractLine& c : m.contracts) {
            if (c.token < 1001 || c.assetToken != kSilentUnderlying) continue;
            c.instrument = c.instrument == "FUTIDX" ? "FUTSTK" : "OPTSTK";
        }
        m.instruments.push_back({207, "FUTSTK", "FUTURES ON STOCK", spec.changeTime, 'N'});
        m.instruments.push_back({1002, "OPTSTK", "OPTIONS ON STOCK", spec.changeTime, 'N'});
        host.SetMarket(m);
        standInThread = std::make_unique<nettest::CProbedThread>(6);
        ASSERT_TRUE(standInThread->Start());
        m_liveSets = CMWResultSet::LiveCount();
    }
    void TearDown() override {
        ReleaseStandIns();
        broadcast.Close();
        standInThread->RunOnThread([&] {
            platform::PumpMessages();
            standIns.clear();
        });
        // The stand-ins' thread closes its database contexts as the fixture's threads do.
        gApp.CloseIndividualDatabaseAllThreads(1);
        gApp.CloseCommonDatabaseAllThreads();
        nettest::StopThread(standInThread.get());
        standInThread.reset();
        SetPoolNodeFreedHook(nullptr);
        MarketWatchFixture::TearDown();
        // Every delivery's set went back, whether handled or dropped with its window.
        EXPECT_EQ(CMWResultSet::LiveCount(), m_liveSets);
    }

    void LogOnAndOpen() {
        ASSERT_TRUE(LogOn());
        // The contracts of the logon's download.
        ASSERT_TRUE(PumpUntil([] {
            ldb_security_info s{};
            return gApp.m_pDB->GetSecurityByToken(kNobody2, &s) == LDB_OK;
        }));
        ASSERT_NE(gApp.GetWindow(WT_MARKET_WATCH_THREAD_HANDLER, 0), nullptr);
        ASSERT_NE(gApp.GetWindow(WT_UI_HELPER_THREAD_HANDLER, 0), nullptr);
        broadcast.Open(host);
    }
    // A stand-in on the stand-ins' thread; number 0 with the option chain's type.
    CReceiverStandIn* AddStandIn(int type, int number) {
        CReceiverStandIn* made = nullptr;
        standInThread->RunOnThread([&] {
            standIns.push_back(std::make_unique<CReceiverStandIn>(type, number));
            made = standIns.back().get();
        });
        return made;
    }
    // A contract row as a watch (or the chain, 6) subscribes it, with its own fields.
    void Subscribe(int32_t token, int subscriber, int32_t underlying = kUnderlying, const char* type = "XX",
                   int32_t strike = 0, const char* instrument = "FUTSTK") {
        auto* record = new MW_SUBSCRIPTION;
        record->iMarketKind = 1;
        record->lStrike = strike;
        std::strncpy(record->szOptionType, type, 2);
        record->lUnderlyingToken = underlying;
        record->iSubscriber = subscriber;
        record->iHeld = subscriber == kOptionChainSubscriber ? 0 : 1;
        std::strncpy(record->szInstrument, instrument, 6);
        ASSERT_TRUE(CMktWatchThrdHndlr::PostSubscription(token, record));
    }
    // Sends msg, then a 7208 of the marker token on the same road; true once the marker reached
    // the receiver, so that whatever msg made for it came before.
    bool SendThenMarker(const Bytes& msg, CReceiverStandIn* receiver, uint8_t stream = kStreamCO) {
        const size_t before = receiver->Count();
        broadcast.Send(stream, msg);
        broadcast.Send(kStreamCO, Mbp7208({{m_marker, 100}}));
        return PumpUntil([&] {
            const auto d = receiver->Deliveries();
            return std::any_of(d.begin() + static_cast<long>(std::min(before, d.size())), d.end(), [&](const Delivery& x) {
                return x.code == 7208 && !x.rows.empty() && x.rows.front().lToken == m_marker;
            });
        });
    }

    // Keeps the stand-ins' thread busy, as a window's that fell behind, until ReleaseStandIns;
    // true once it is.
    bool HoldStandIns(CReceiverStandIn* through) {
        m_hold = [this] {
            m_held = true;
            for (int i = 0; i < 6000 && !m_release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        return ::PostMessage(through->GetSafeHwnd(), CReceiverStandIn::kRun, 0, reinterpret_cast<LPARAM>(&m_hold)) &&
               PumpUntil([&] { return m_held.load(); });
    }
    void ReleaseStandIns() { m_release = true; }
    // Each message in a datagram of its own, routed and taken by thread 5 before the next goes:
    // a burst each, and all of them in the watches' shares on return.
    bool SendEachRouted(const std::vector<Bytes>& msgs) {
        for (const Bytes& m : msgs) {
            const int routed = broadcast.Routed();
            broadcast.Send(kStreamCO, m);
            if (!PumpUntil([&] { return broadcast.Routed() > routed; })) return false;
            if (!OnHandler([](const CMktWatchThrdHndlr&) {})) return false;
        }
        return true;
    }

    // The newest delivery's row of token; null when there is none.
    static const CMWThrdHndResult* RowOf(const std::vector<Delivery>& d, int32_t token) {
        for (auto it = d.rbegin(); it != d.rend(); ++it) {
            for (const CMWThrdHndResult& row : it->rows)
                if (row.lToken == token) return &row;
        }
        return nullptr;
    }

    std::atomic<bool> m_held{false}, m_release{false};
    std::function<void()> m_hold;
    int32_t m_today = 0;
    int32_t m_marker = kHeldA;
    int m_liveSets = 0;
    CLoopbackBroadcast broadcast;
    std::unique_ptr<nettest::CProbedThread> standInThread;
    std::vector<std::unique_ptr<CReceiverStandIn>> standIns;
};

}  // namespace

TEST_F(MarketWatchResults, AnalyticsFromKnownInputs) {
    LogOnAndOpen();
    // Rates of zero, as the dealer's own settings (the settings dialog's records), reloaded.
    ASSERT_EQ(gApp.m_pDB->WriteUserAssetVolIntRateDB(0, 0, 0, '3', 0, 'U'), LDB_OK);
    ASSERT_EQ(gApp.m_pDB->WriteUserAssetVolIntRateDB(0, 0, 0, '5', 0, 'U'), LDB_OK);
    // The custom foreign rates the logon started from the exchange's: zero too.
    for (int32_t asset : {kUnderlying, kSilentUnderlying})
        ASSERT_EQ(gApp.m_pDB->WriteUserAssetVolIntRateDB(0, 0, 0, '4', asset, ' '), LDB_OK);
    ASSERT_TRUE(::PostMessage(gApp.GetWindowHandle(WT_MARKET_WATCH_THREAD_HANDLER, 0), WM_MW_RELOAD_RATES, 0, 0));
    CReceiverStandIn* watch = AddStandIn(WT_MARKET_WATCH, 2);
    Subscribe(kHeldA, 2);
    for (int32_t t : {kFutToday, kFut}) Subscribe(t, 2);
    Subscribe(kStockFut, 2, kSilentUnderlying, "XX", 0, "FUTSTK");
    Subscribe(kStockOpt, 2, kSilentUnderlying, "CE", kStrike, "OPTSTK");
    Subscribe(kOptToday, 2, kUnderlying, "CE", kStrike, "OPTSTK");
    Subscribe(kOpt, 2, kUnderlying, "CE", kStrike, "OPTSTK");
    const double yearOfOneDay = 1.0 / 365;
    const int32_t callToday = static_cast<int32_t>(std::lround(CUtility::GetCallPrice(1000, 1000, 0, 0.30, yearOfOneDay) * 100));
    const int32_t call = static_cast<int32_t>(std::lround(CUtility::GetCallPrice(1000, 1000, 0, 0.30, kYearsToExpiry) * 100));
    // Under the futures model the same option is priced from its future at 1010.00.
    const int32_t callOnFuture =
        static_cast<int32_t>(std::lround(CUtility::GetFuturesCallPrice(1010, 1000, 0, 0.25, kYearsToExpiry) * 100));

    struct Case {
        const char* what;
        int imp, greeks;
        char model;  // 0: as it is
        std::vector<std::vector<Mbp>> messages;
        int32_t token;
        bool filled;
        double iv;  // percent; NAN: not checked
        bool greeksFilled;
    };
    const std::vector<Case> cases = {
        {"a future on its expiry day gets no cost of carry", 1, 1, 0,
         {{{kUnderlying, 100000}, {kFutToday, 101000}}}, kFutToday, false, NAN, false},
        {"a future's cost of carry against its underlying", 1, 1, 0,
         {{{kUnderlying, 100000}, {kFut, 101000}}}, kFut, true, std::log(1.01) / kYearsToExpiry * 10000, false},
        {"a future whose underlying has no price gets none", 1, 1, 0, {{{kStockFut, 101000}}}, kStockFut, false,
         NAN, false},
        {"an option on its expiry day is priced with a day to go", 1, 1, 0,
         {{{kUnderlying, 100000}, {kOptToday, callToday}}}, kOptToday, true, 30.0, true},
        {"both settings off: a record of zeros", 0, 0, 0, {{{kUnderlying, 100000}, {kOpt, call}}}, kOpt, true, 0.0, false},
        {"greeks without the volatility", 0, 1, 0, {{{kUnderlying, 100000}, {kOpt, call}}}, kOpt, true, 0.0, true},
        {"the spot model by default", 1, 0, 0, {{{kUnderlying, 100000}, {kOpt, call}}}, kOpt, true, 30.0, false},
        {"OPTSTK under the futures model after a reload takes FUTSTK's price", 1, 1, 'F',
         {{{kStockFut, 101000}}, {{kStockOpt, callOnFuture}}}, kStockOpt, true, 25.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gApp.m_bImpVolatility = c.imp;
        gApp.m_bOptionGreeks = c.greeks;
        if (c.model != 0) {
            // The settings dialog's road: the record, then the reload.
            ASSERT_EQ(gApp.m_pDB->WriteUserAssetVolIntRateDB(0, 0, 0, '1', 0, c.model), LDB_OK);
            ASSERT_TRUE(::PostMessage(gApp.GetWindowHandle(WT_MARKET_WATCH_THREAD_HANDLER, 0), WM_MW_RELOAD_RATES, 0, 0));
        }
        for (const auto& records : c.messages) {
            broadcast.Send(kStreamCO, Mbp7208(records));
            // The future's price as the depth store keeps it, which the option reads.
            if (c.model != 0 && records.back().token == kStockFut) {
                ASSERT_TRUE(PumpUntil([&] {
                    int32_t price = 0;
                    return gApp.m_pDB->GetMarketInfoValue(kStockFut, &price) == LDB_OK && price == 101000;
                }));
            }
        }
        watch->Clear();
        ASSERT_TRUE(SendThenMarker(Mbp7208(c.messages.back()), watch));
        const std::vector<Delivery> d = watch->Deliveries();
        const CMWThrdHndResult* row = RowOf(d, c.token);
        ASSERT_NE(row, nullptr);
        const auto found = row->mapAnalytics.find(c.token);
        ASSERT_EQ(found != row->mapAnalytics.end(), c.filled);
        if (!c.filled) continue;
        const MW_OPTION_GREEKS& g = found->second;
        if (!std::isnan(c.iv)) {
            EXPECT_NEAR(g.dImpliedVolatility, c.iv, 0.2);
        }
        if (c.greeksFilled) {
            EXPECT_GT(g.dDelta, 0.0);
            EXPECT_LT(g.dDelta, 1.0);
            EXPECT_GT(g.dGamma, 0.0);
        } else {
            EXPECT_EQ(g.dDelta, 0.0);
            EXPECT_EQ(g.dGamma, 0.0);
            EXPECT_EQ(g.dVega, 0.0);
        }
    }
}

TEST_F(MarketWatchResults, EachWatchGetsWhatItHoldsOnce) {
    LogOnAndOpen();
    CReceiverStandIn* two = AddStandIn(WT_MARKET_WATCH, 2);
    CReceiverStandIn* three = AddStandIn(WT_MARKET_WATCH, 3);
    Subscribe(kHeldA, 2);
    Subscribe(kHeldB, 3);
    Subscribe(kHeldB, 2);
    Subscribe(kHeldA, 3);
    // Watch 3 lets kHeldA go again: it holds only kHeldB.
    ASSERT_TRUE(::PostMessage(gApp.GetWindowHandle(WT_MARKET_WATCH_THREAD_HANDLER, 0), WM_MW_UNSUBSCRIBE, kHeldA, 3));
    ASSERT_TRUE(::PostMessage(gApp.GetWindowHandle(WT_MARKET_WATCH_THREAD_HANDLER, 0), WM_MW_UNSUBSCRIBE, kHeldB, 2));

    // Nobody holds these tokens: nothing reaches a watch before the marker (which is watch 2's).
    ASSERT_TRUE(SendThenMarker(Mbp7208({{kNobody1, 500}, {kNobody2, 600}}), two));
    EXPECT_EQ(two->Count(), 1u);
    EXPECT_EQ(three->Count(), 0u);

    // One message of both tokens: each watch gets the whole result set once, the same set.
    two->Clear();
    broadcast.Send(kStreamCO, Mbp7208({{kHeldA, 700, 600}, {kNobody1, 1}, {kHeldB, 800}}));
    ASSERT_TRUE(PumpUntil([&] { return two->Count() == 1 && three->Count() == 1; }));
    m_marker = kHeldB;
    ASSERT_TRUE(SendThenMarker(OpenInterest7130({}), three));
    const Delivery a = two->Deliveries().front(), b = three->Deliveries().front();
    EXPECT_EQ(two->Count(), 1u);
    EXPECT_EQ(a.set, b.set);
    EXPECT_EQ(a.node, b.node);
    ASSERT_EQ(a.rows.size(), 2u);
    EXPECT_EQ(a.rows[0].lToken, kHeldA);
    EXPECT_EQ(a.rows[1].lToken, kHeldB);
    EXPECT_NEAR(a.rows[0].dPercentChange, 100.0 / 6, 1e-9);
    EXPECT_EQ(a.rows[1].dPercentChange, 0.0);  // a close of 0

    // The host's refresh answer on the interactive channel reaches every watch, unchanged.
    two->Clear();
    three->Clear();
    ASSERT_TRUE(host.SendHostMessage(Answer1131(kHeldA)));
    ASSERT_TRUE(PumpUntil([&] { return two->Count() == 1 && three->Count() == 1; }));
    for (const Delivery& d : {two->Deliveries().front(), three->Deliveries().front()}) {
        EXPECT_EQ(d.code, 1131);
        EXPECT_TRUE(d.hasResults);
        EXPECT_TRUE(d.rows.empty());
    }
    // A shorter answer is dropped: of two answers on the channel only the whole one arrives.
    two->Clear();
    ASSERT_TRUE(host.SendHostMessage(Answer1131(kHeldA, 70)));
    ASSERT_TRUE(host.SendHostMessage(Answer1131(kHeldB)));
    ASSERT_TRUE(PumpUntil([&] { return two->Count() == 1; }));
    m_marker = kHeldA;
    ASSERT_TRUE(SendThenMarker(OpenInterest7130({}), two));
    EXPECT_EQ(two->Count(), 2u);

    // 7130: an underlying's open interest reaches every watch when a row depends on it, a fall
    // as much as a rise; a message of tokens nobody shows reaches none.
    two->Clear();
    three->Clear();
    ASSERT_TRUE(SendThenMarker(OpenInterest7130({{kSilentUnderlying, 5}, {kUnderlying, 1}}), two, kStreamCM));
    ASSERT_TRUE(PumpUntil([&] { return three->Count() == 1; }));
    EXPECT_EQ(two->Deliveries().front().code, 7130);
    EXPECT_EQ(three->Deliveries().front().code, 7130);
    two->Clear();
    ASSERT_TRUE(SendThenMarker(OpenInterest7130({{kSilentUnderlying, 5}, {999, 1}}), two, kStreamCM));
    EXPECT_EQ(two->Count(), 1u);
}

// A two-leg row takes each picture of its legs while its pair is shown, through every way a pair
// comes and goes: two pairs on one leg, one of them removed, the last removed, one added again.
TEST_F(MarketWatchResults, APairTakesItsLegsPicturesOnlyWhileItIsShown) {
    LogOnAndOpen();
    CReceiverStandIn* two = AddStandIn(WT_MARKET_WATCH, 2);
    Subscribe(kFut, 2);
    m_marker = kFut;
    const HWND handler = gApp.GetWindowHandle(WT_MARKET_WATCH_THREAD_HANDLER, 0);
    const auto legs = [&](UINT msg, int32_t a, int32_t b) {
        const int32_t pair[2] = {a, b};
        ASSERT_TRUE(gApp.m_Utility.PostToWindow(handler, msg, 2, pair, sizeof pair));
    };
    using Pairs = std::vector<std::pair<int32_t, int32_t>>;
    const std::pair<int32_t, int32_t> ab{kHeldA, kHeldB}, an{kHeldA, kNobody1}, na{kNobody2, kHeldA};
    struct Step {
        const char* what;
        std::function<void()> change;
        Pairs ofA, ofB;  // the results of a picture of kHeldA, then of kHeldB
    };
    const Step steps[] = {
        {"three pairs, kHeldA a leg of each", [&] {
             legs(WM_MW_SUBSCRIBE_SPREAD, kHeldA, kHeldB);
             legs(WM_MW_ADD_PAIR, kHeldA, kNobody1);
             legs(WM_MW_SUBSCRIBE_SPREAD, kNobody2, kHeldA);
         }, {ab, an, na}, {ab}},
        {"one of two pairs on leg 1 removed", [&] { legs(WM_MW_UNSUBSCRIBE_SPREAD, kHeldA, kHeldB); }, {an, na}, {}},
        {"the last pair on leg 1 removed", [&] { legs(WM_MW_REMOVE_PAIR, kHeldA, kNobody1); }, {na}, {}},
        {"the pair on leg 2 removed", [&] { legs(WM_MW_REMOVE_PAIR, kNobody2, kHeldA); }, {}, {}},
        {"a removed pair added again", [&] { legs(WM_MW_ADD_PAIR, kHeldA, kHeldB); }, {ab}, {ab}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        for (const auto& [token, want] : {std::pair{kHeldA, step.ofA}, std::pair{kHeldB, step.ofB}}) {
            two->Clear();
            ASSERT_TRUE(SendThenMarker(Mbp7208({{token, 700, 0, 1, 10}}), two));
            Pairs got;
            for (const Delivery& d : two->Deliveries()) got.insert(got.end(), d.pairs.begin(), d.pairs.end());
            std::sort(got.begin(), got.end());
            Pairs sorted = want;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(got, sorted) << token;
        }
    }
}

// A datagram's messages reach thread 5 as one burst: each watch gets its share of it in one post,
// the deliveries in the order of the messages, and a watch holding none of the tokens gets none. A
// traded picture that a later one of its token rewrites whole is left out on thread 5, so no watch
// walks it.
TEST_F(MarketWatchResults, ADatagramReachesEachWatchInOnePostInTheOrderOfItsMessages) {
    LogOnAndOpen();
    CReceiverStandIn* two = AddStandIn(WT_MARKET_WATCH, 2);
    CReceiverStandIn* three = AddStandIn(WT_MARKET_WATCH, 3);
    CReceiverStandIn* four = AddStandIn(WT_MARKET_WATCH, 4);
    Subscribe(kHeldA, 2);
    Subscribe(kHeldB, 2);
    Subscribe(kHeldB, 3);
    m_marker = kHeldB;
    ASSERT_TRUE(SendThenMarker(OpenInterest7130({}), three));
    for (CReceiverStandIn* r : {two, three, four}) r->Clear();
    const int postsBefore[] = {two->Posts(), three->Posts(), four->Posts()};

    const int routed = broadcast.Routed();
    ASSERT_TRUE(host.SendDatagram(testhost::BuildDatagram(
        kStreamCO, {Mbp7208({{kHeldA, 700}}), Mbp7208({{kHeldB, 800}}), Mbp7208({{kHeldA, 710}}), Mbp7208({{kNobody1, 5}})},
        true)));
    ASSERT_TRUE(PumpUntil([&] { return broadcast.Routed() >= routed + 4 && two->Count() == 2 && three->Count() == 1; }));
    EXPECT_EQ(two->Posts() - postsBefore[0], 1);
    EXPECT_EQ(three->Posts() - postsBefore[1], 1);
    const std::vector<Delivery> d = two->Deliveries();
    ASSERT_EQ(d.size(), 2u);
    const int32_t tokens[] = {kHeldB, kHeldA};
    for (size_t i = 0; i < d.size(); ++i) {
        ASSERT_EQ(d[i].rows.size(), 1u) << i;
        EXPECT_EQ(d[i].rows.front().lToken, tokens[i]) << i;
    }
    EXPECT_EQ(three->Deliveries().front().rows.front().lToken, kHeldB);
    EXPECT_EQ(four->Count(), 0u);
    EXPECT_EQ(four->Posts(), postsBefore[2]);
}

// A watch that fell behind (its thread busy) takes in one post what thread 5 gathered for it
// meanwhile, burst after burst: each token's latest traded picture once; the pictures a later one
// rewrote whole were given back on thread 5 while the watch was still busy.
TEST_F(MarketWatchResults, AWatchThatFellBehindTakesEachTokensLatestPictureOnce) {
    LogOnAndOpen();
    CReceiverStandIn* two = AddStandIn(WT_MARKET_WATCH, 2);
    Subscribe(kHeldA, 2);
    Subscribe(kHeldB, 2);
    m_marker = kHeldB;
    ASSERT_TRUE(SendThenMarker(OpenInterest7130({}), two));
    two->Clear();
    const int postsBefore = two->Posts();
    ASSERT_TRUE(HoldStandIns(two));
    SetPoolNodeFreedHook(&FreedNodes::Record);
    const std::vector<Bytes> pictures = {Mbp7208({{kHeldA, 700}}), Mbp7208({{kHeldB, 800}}), Mbp7208({{kHeldA, 710}}),
                                         Mbp7208({{kHeldA, 720}})};
    ASSERT_TRUE(SendEachRouted(pictures));
    const bool given = PumpUntil([&] { return FreedNodes::CountOf(pictures[0]) >= 1 && FreedNodes::CountOf(pictures[2]) >= 1; });
    const bool lastKept = FreedNodes::CountOf(pictures[3]) == 0;
    ReleaseStandIns();
    ASSERT_TRUE(given);
    EXPECT_TRUE(lastKept);
    ASSERT_TRUE(PumpUntil([&] { return two->Count() >= 2; }));
    standInThread->RunOnThread([] { platform::PumpMessages(); });
    EXPECT_EQ(two->Posts() - postsBefore, 1);
    const std::vector<Delivery> d = two->Deliveries();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].rows.front().lToken, kHeldB);
    EXPECT_EQ(d[1].rows.front().lToken, kHeldA);
    SetPoolNodeFreedHook(nullptr);
}

// The option chain's share is folded by its own rules: its cells take the colour of their last
// change, so a contract's picture goes only when the next two rewrite it and the last of them
// changes what the dropped one left (here the last price). Of four pictures the first goes on
// thread 5 while the chain is busy; the second stays, as the fourth repeats the third.
TEST_F(MarketWatchResults, AChainThatFellBehindTakesOnlyThePicturesItsCellsStillNeed) {
    LogOnAndOpen();
    CReceiverStandIn* chain = AddStandIn(WT_OPTION_CHAIN, 0);
    Subscribe(kHeldA, kOptionChainSubscriber);
    Subscribe(kHeldB, kOptionChainSubscriber);
    m_marker = kHeldB;
    ASSERT_TRUE(SendThenMarker(OpenInterest7130({}), chain));
    ASSERT_TRUE(HoldStandIns(chain));
    // Counted from inside the hold: a post of the set-up taken just before it is not the pictures'.
    chain->Clear();
    const int postsBefore = chain->Posts();
    SetPoolNodeFreedHook(&FreedNodes::Record);
    const std::vector<Bytes> pictures = {Mbp7208({{kHeldA, 700, 100}}), Mbp7208({{kHeldA, 710, 100}}),
                                         Mbp7208({{kHeldA, 720, 100}}), Mbp7208({{kHeldA, 720, 100}})};
    ASSERT_TRUE(SendEachRouted(pictures));
    const bool given = PumpUntil([&] { return FreedNodes::CountOf(pictures[0]) >= 1; });
    const bool secondKept = FreedNodes::CountOf(pictures[1]) == 0;
    ReleaseStandIns();
    ASSERT_TRUE(given);
    EXPECT_TRUE(secondKept);
    ASSERT_TRUE(PumpUntil([&] { return chain->Count() >= 3; }));
    standInThread->RunOnThread([] { platform::PumpMessages(); });
    EXPECT_EQ(chain->Posts() - postsBefore, 1);
    const std::vector<Delivery> d = chain->Deliveries();
    ASSERT_EQ(d.size(), 3u);
    const double changes[] = {610, 620, 620};
    for (size_t i = 0; i < d.size(); ++i) {
        ASSERT_EQ(d[i].rows.size(), 1u) << i;
        EXPECT_EQ(d[i].rows.front().lToken, kHeldA) << i;
        EXPECT_NEAR(d[i].rows.front().dPercentChange, changes[i], 1e-9) << i;
    }
    SetPoolNodeFreedHook(nullptr);
}

TEST_F(MarketWatchResults, CountsBeyondTheLengthAreDroppedBeforeAnythingReadsThem) {
    LogOnAndOpen();
    CReceiverStandIn* two = AddStandIn(WT_MARKET_WATCH, 2);
    Subscribe(kHeldA, 2);
    Subscribe(kHeldB, 2);
    struct Case {
        const char* what;
        Bytes msg;
        uint8_t stream;
    };
    const std::vector<Case> cases = {
        {"7208 of three records holding two", Mbp7208({{kHeldA, 1}, {kHeldB, 2}}, 3), kStreamCO},
        {"7208 with a negative count", Mbp7208({{kHeldA, 1}}, -2), kStreamCO},
        {"7201 of three records holding two", MarketWatch7201({kHeldA, kHeldB}, 3), kStreamCO},
        {"7201 with a negative count", MarketWatch7201({kHeldA}, -3), kStreamCO},
        {"7130 of three records holding two", OpenInterest7130({{kUnderlying, 1}, {kUnderlying, 2}}, 3), kStreamCM},
        {"7130 with a negative count", OpenInterest7130({{kUnderlying, 1}}, -1), kStreamCM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        two->Clear();
        ASSERT_TRUE(SendThenMarker(c.msg, two, c.stream));
        EXPECT_EQ(two->Count(), 1u);  // the marker only
    }
    // The same messages with the counts they hold are delivered.
    two->Clear();
    ASSERT_TRUE(SendThenMarker(MarketWatch7201({kHeldA, kHeldB}), two));
    EXPECT_EQ(two->Count(), 2u);
}

TEST_F(MarketWatchResults, NodeAndResultSetFreedOnceAlsoWhenAWatchGoesWithItsDeliveryQueued) {
    LogOnAndOpen();
    std::vector<CReceiverStandIn*> watches;
    for (int n = 2; n <= 5; ++n) watches.push_back(AddStandIn(WT_MARKET_WATCH, n));
    CReceiverStandIn* chain = AddStandIn(WT_OPTION_CHAIN, 0);
    Subscribe(kHeldA, 2);
    Subscribe(kHeldA, kOptionChainSubscriber);
    // Delivered to the logon's watch and to four stand-ins; the chain gets it as it shows the token.
    const Bytes msg = MarketWatch7201({kHeldA});
    // The fifth watch's thread is held until the delivery waits in its queue, and the watch
    // goes before the thread handles it.
    CReceiverStandIn* doomed = watches.back();
    const HWND doomedHandle = doomed->GetSafeHwnd();
    std::atomic<bool> gone{false};
    // Four watches and the chain have their posts queued on the stand-ins' thread by then.
    const std::function<void()> hold = [&] {
        for (int i = 0; i < 2000 && platform::PostQueueDepth(doomedHandle) < 5; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (auto it = standIns.begin(); it != standIns.end(); ++it) {
            if (it->get() == doomed) {
                standIns.erase(it);
                break;
            }
        }
        gone = true;
    };
    ASSERT_TRUE(::PostMessage(chain->GetSafeHwnd(), CReceiverStandIn::kRun, 0, reinterpret_cast<LPARAM>(&hold)));
    SetPoolNodeFreedHook(&FreedNodes::Record);
    broadcast.Send(kStreamCO, msg);
    // The holder runs on its own: it is waited for before anything else can end the test.
    ASSERT_TRUE(PumpUntil([&] { return gone.load(); }));
    ASSERT_TRUE(PumpUntil([&] {
        return chain->Count() == 1 &&
               std::all_of(watches.begin(), watches.end() - 1, [](CReceiverStandIn* w) { return w->Count() == 1; });
    }));
    const Delivery first = watches.front()->Deliveries().front();
    for (CReceiverStandIn* w : {watches[1], watches[2], chain}) {
        EXPECT_EQ(w->Deliveries().front().set, first.set);
        EXPECT_EQ(w->Deliveries().front().node, first.node);
    }
    ASSERT_EQ(first.rows.size(), 1u);
    EXPECT_EQ(first.rows.front().lToken, kHeldA);
    // Everything handled and dropped: the node went back once, the set with it.
    standInThread->RunOnThread([] { platform::PumpMessages(); });
    ASSERT_TRUE(PumpUntil([&] { return FreedNodes::CountOf(first.node, msg) >= 1; }));
    ASSERT_TRUE(PumpUntil([&] { return CMWResultSet::LiveCount() == m_liveSets; }));
    SetPoolNodeFreedHook(nullptr);
    EXPECT_EQ(FreedNodes::CountOf(first.node, msg), 1);
}

// One picture to the logon's watch, two more watches and the chain, whose thread is busy: its node
// stays out of the pool while any of them still has the delivery to read, though the logon's
// watch has read and released its own, and goes back once after the last has read it.
TEST_F(MarketWatchResults, ANodeStaysWhileAnyReceiverStillHasItsDeliveryToRead) {
    LogOnAndOpen();
    ASSERT_NE(Watch(0), nullptr);
    CReceiverStandIn* two = AddStandIn(WT_MARKET_WATCH, 2);
    CReceiverStandIn* three = AddStandIn(WT_MARKET_WATCH, 3);
    CReceiverStandIn* chain = AddStandIn(WT_OPTION_CHAIN, 0);
    for (int subscriber : {1, 2, 3, kOptionChainSubscriber}) Subscribe(kHeldA, subscriber);
    ASSERT_TRUE(HoldStandIns(two));
    SetPoolNodeFreedHook(&FreedNodes::Record);
    const Bytes msg = Mbp7208({{kHeldA, 700}});
    const int routed = broadcast.Routed();
    broadcast.Send(kStreamCO, msg);
    ASSERT_TRUE(PumpUntil([&] { return broadcast.Routed() > routed; }));
    ASSERT_TRUE(OnHandler([](const CMktWatchThrdHndlr&) {}));
    ASSERT_TRUE(PumpUntil([&] { return platform::PostQueueDepth(two->GetSafeHwnd()) >= 3; }));
    ASSERT_TRUE(PumpUntil([&] { return platform::PostQueueDepth(Watch(0)->GetSafeHwnd()) == 0; }));
    // More traffic meanwhile: a node given back too early would carry one of these.
    ASSERT_TRUE(SendEachRouted({OpenInterest7130({}), OpenInterest7130({})}));
    const auto whileHeld = FreedNodes::Snapshot();

    ReleaseStandIns();
    ASSERT_TRUE(PumpUntil([&] { return two->Count() == 1 && three->Count() == 1 && chain->Count() == 1; }));
    const Delivery first = two->Deliveries().front();
    for (CReceiverStandIn* r : {three, chain}) {
        const Delivery d = r->Deliveries().front();
        EXPECT_EQ(d.node, first.node);
        EXPECT_EQ(d.set, first.set);
        EXPECT_EQ(d.code, 7208);
        ASSERT_EQ(d.rows.size(), 1u);
        EXPECT_EQ(d.rows.front().lToken, kHeldA);
    }
    ASSERT_TRUE(PumpUntil([&] { return FreedNodes::CountOf(first.node, msg) >= 1; }));
    ASSERT_TRUE(PumpUntil([&] { return CMWResultSet::LiveCount() == m_liveSets; }));
    SetPoolNodeFreedHook(nullptr);
    EXPECT_EQ(FreedNodes::CountOf(first.node, msg), 1);
    // Other copies of the message (the store's, the helper's) may go back early; the receivers' may not.
    EXPECT_EQ(FreedNodes::CountOf(whileHeld, first.node, msg), 0);
}

TEST_F(MarketWatchResults, TheOptionChainIsToldItsIndexValueAndItsContractsLastPrice) {
    LogOnAndOpen();
    CReceiverStandIn* chain = AddStandIn(WT_OPTION_CHAIN, 0);
    CReceiverStandIn* two = AddStandIn(WT_MARKET_WATCH, 2);
    const HWND handler = gApp.GetWindowHandle(WT_MARKET_WATCH_THREAD_HANDLER, 0);
    // Watch 2 shows contracts on both underlyings, the chain holds kFut; the chain watches
    // underlying 1's index and kFut's last price.
    for (int32_t asset : {kUnderlying, kSilentUnderlying}) {
        const int32_t fields[3] = {2, 0, asset};
        ASSERT_TRUE(gApp.m_Utility.PostToWindow(handler, WM_MW_SUBSCRIBE_ASSET, 0, fields, sizeof fields));
    }
    Subscribe(kHeldA, 2);
    Subscribe(kFut, kOptionChainSubscriber);
    ASSERT_TRUE(::PostMessage(handler, WM_OC_SET_INDEX_TOKEN, kUnderlying, 0));
    ASSERT_TRUE(::PostMessage(handler, WM_OC_SET_UNDERLYING_TOKEN, kFut, 0));
    const auto values = [&](CReceiverStandIn* w, UINT msg) {
        std::vector<std::pair<WPARAM, LPARAM>> out;
        for (const Delivery& d : w->Deliveries())
            if (d.msg == msg) out.emplace_back(d.value, d.token);
        return out;
    };
    using Values = std::vector<std::pair<WPARAM, LPARAM>>;

    // The index's 7213 from the host: its value to the chain, the delivery to the watch.
    testhost::IndexValue index;
    index.token = kUnderlying;
    index.value = 123450;
    ASSERT_TRUE(host.BroadcastIndex(index));
    ASSERT_TRUE(PumpUntil([&] { return !values(chain, WM_OC_INDEX_VALUE).empty(); }));
    EXPECT_EQ(values(chain, WM_OC_INDEX_VALUE), (Values{{123450, kUnderlying}}));
    ASSERT_TRUE(PumpUntil([&] { return two->Count() == 1; }));
    EXPECT_EQ(two->Deliveries().front().msg, WM_UNDERLYING_DATA);
    // Another underlying's index: the watch only.
    chain->Clear();
    index.token = kSilentUnderlying;
    ASSERT_TRUE(host.BroadcastIndex(index));
    ASSERT_TRUE(PumpUntil([&] { return two->Count() == 2; }));

    // The contract's picture: its last price, and again for its row as the chain holds it.
    ASSERT_TRUE(SendThenMarker(Mbp7208({{kFut, 101500}}), two));
    EXPECT_EQ(values(chain, WM_OC_UNDERLYING_LTP), (Values{{101500, kFut}}));
    EXPECT_EQ(values(chain, WM_OC_UNDERLYING_LTP_ROW), (Values{{101500, kFut}}));
    EXPECT_TRUE(values(chain, WM_OC_INDEX_VALUE).empty());
    // A contract the chain does not hold: the last price without the row's.
    chain->Clear();
    ASSERT_TRUE(::PostMessage(handler, WM_OC_SET_UNDERLYING_TOKEN, kNobody1, 0));
    ASSERT_TRUE(SendThenMarker(Mbp7208({{kNobody1, 700}}), two));
    EXPECT_EQ(values(chain, WM_OC_UNDERLYING_LTP), (Values{{700, kNobody1}}));
    EXPECT_TRUE(values(chain, WM_OC_UNDERLYING_LTP_ROW).empty());
    // Cleared registrations: nothing more.
    chain->Clear();
    ASSERT_TRUE(::PostMessage(handler, WM_OC_CLEAR_UNDERLYING_TOKEN, kNobody1, 0));
    ASSERT_TRUE(::PostMessage(handler, WM_OC_CLEAR_INDEX_TOKEN, kUnderlying, 0));
    index.token = kUnderlying;
    ASSERT_TRUE(host.BroadcastIndex(index));
    ASSERT_TRUE(SendThenMarker(Mbp7208({{kNobody1, 800}}), two));
    ASSERT_TRUE(PumpUntil([&] { return two->Count() >= 2; }));
    for (UINT msg : {WM_OC_INDEX_VALUE, WM_OC_UNDERLYING_LTP, WM_OC_UNDERLYING_LTP_ROW}) EXPECT_TRUE(values(chain, msg).empty());
}

// The folds compare two rows' analytics with std::includes, which takes both in token order, and a
// row's own entry is read as its first: whatever order the entries come in, they are kept sorted,
// once each, the one entry in place and two or more in the array.
TEST(MarketWatchGreeks, EntriesAreKeptOncePerTokenInTokenOrder) {
    struct Case {
        const char* what;
        std::vector<int32_t> added;
        std::vector<int32_t> kept;
    };
    const std::vector<Case> cases = {
        {"none", {}, {}},
        {"one", {7}, {7}},
        {"one added twice", {7, 7}, {7}},
        {"a second below the first", {9, 3}, {3, 9}},
        {"rising", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        {"falling, with repeats", {50, 40, 50, 30, 40, 10}, {10, 30, 40, 50}},
        {"negative tokens among positive", {5, -2, 0, 8, -9}, {-9, -2, 0, 5, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMWGreeksByToken greeks;
        for (int32_t token : c.added) greeks[token].dDelta += token;
        std::vector<int32_t> kept;
        for (const auto& [token, g] : greeks) {
            kept.push_back(token);
            // Each add of a token wrote the same entry.
            const auto times = std::count(c.added.begin(), c.added.end(), token);
            EXPECT_EQ(g.dDelta, static_cast<double>(token * times));
        }
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(greeks.size(), c.kept.size());
        EXPECT_EQ(greeks.empty(), c.kept.empty());
        for (int32_t token : c.kept) {
            ASSERT_NE(greeks.find(token), greeks.end());
            EXPECT_EQ(greeks.find(token)->first, token);
        }
        EXPECT_EQ(greeks.find(1000), greeks.end());
        // A copy (a row moved into its set) reads the same.
        const CMWGreeksByToken copy = greeks;
        std::vector<int32_t> copied;
        for (const auto& entry : copy) copied.push_back(entry.first);
        EXPECT_EQ(copied, c.kept);
    }
}
