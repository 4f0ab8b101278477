// The option chain's data object after a logon against the test host's option market on
// loopback: the chain set up from the local database the logon filled, its subscriptions counted
// on the real thread 5, and the host's broadcasts reaching it through the broadcast channel and
// thread 5 into a stand-in of the chain window that owns one COCData. Its settings in
// registry.ini and its export file.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "calculators/ocdata.h"
#include "calculators/volforintrate.h"
#include "ldb/assetrates.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "marketwatch/mktwatchthrdhndlr.h"
#include "marketwatch/mwresults.h"
#include "session/appregistry.h"
#include "session/windowtypes.h"
#include "testhost/hostmarket.h"
#include "testhost/marketdata.h"
#include "tests/common/app_log.h"
#include "tests/marketwatch/marketwatch_fixture.h"
#include "tests/marketwatch/mw_broadcast.h"

using namespace mwtest;

namespace {

// The host's option market (testhost: MarketSpec::optionMarket).
constexpr int32_t kStock = 21;
constexpr int32_t kStockFutures = 60001;
constexpr int32_t kCall90 = 60002;
constexpr int32_t kPut90 = 60003;
constexpr int32_t kCall100 = 60004;
constexpr int32_t kPut100 = 60005;
constexpr int32_t kCall120 = 60008;
constexpr int32_t kCallCA130 = 60009;
constexpr int32_t kPutPA130 = 60010;
constexpr int32_t kNotEligible140 = 60011;

// What the chain read after one delivery.
struct ChainUpdate {
    int32_t kind = COCData::kNoUpdate;
    bool updated = false;
    bool futuresUpdated = false;
    double futuresPrice = 0;
    COCDataMBPCM cm;
    COCDataMBPFO fo;
    COCDataRoundRobinFO roundRobin;
    COCDataTickerFO ticker;
};

// The option chain window as thread 5 meets it: type 77, visible, on the user-interface thread,
// owning one COCData that takes every delivery of thread 5's share (WM_MW_DELIVERIES) as the chain
// does. What the chain reads after each is recorded.
class CChainStandIn : public CWnd {
public:
    CChainStandIn() {
        CreateHidden("option chain");
        gApp.RegisterWindow(WT_OPTION_CHAIN, this);
        WINDOW_VIEW view;
        view.cVisible = 1;
        gApp.PublishWindowView(WT_OPTION_CHAIN, GetSafeHwnd(), view);
    }
    ~CChainStandIn() override { gApp.UnregisterWindow(WT_OPTION_CHAIN, this); }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_HOST_DATA && msg != WM_MW_DELIVERIES) return CWnd::WindowProc(msg, wParam, lParam);
        for (const MSG& d : OpenMwPosts({MSG{GetSafeHwnd(), msg, wParam, lParam, 0}})) Read(d.wParam, d.lParam);
        return 1;
    }
    void Read(WPARAM wParam, LPARAM lParam) {
        data.OnMarketData(wParam, lParam);
        ChainUpdate u;
        u.kind = data.GetLastUpdateKind();
        u.updated = data.IsUpdated();
        u.futuresUpdated = data.IsFuturesPriceUpdated();
        u.futuresPrice = data.GetFuturesPrice();
        u.cm = data.CMSource();
        u.fo = data.FOSource();
        u.roundRobin = data.RoundRobinSource();
        u.ticker = data.TickerSource();
        updates.push_back(std::move(u));
    }

    COCData data;
    std::vector<ChainUpdate> updates;
};

CONTRACT_SELECTION Selection(const char* instrument, const char* symbol, const std::string& expiry) {
    CONTRACT_SELECTION s{};
    std::string(instrument).copy(s.cInstrumentName, sizeof s.cInstrumentName - 1);
    std::string(symbol).copy(s.cSymbol, sizeof s.cSymbol - 1);
    expiry.copy(s.cExpiryDate, sizeof s.cExpiryDate - 1);
    return s;
}

class OptionChainData : public MarketWatchFixture {
protected:
    void SetUp() override {
        MarketWatchFixture::SetUp();
        if (HasFatalFailure()) return;
        spec = testhost::MarketSpecAhead(30);
        spec.assets = 2;
        spec.expiries = 2;
        spec.strikes = 1;
        spec.optionMarket = true;
        host.SetMarket(testhost::BuildHostMarket(spec));
    }
    void TearDown() override {
        chain.reset();
        broadcast.Close();
        MarketWatchFixture::TearDown();
    }
    void LogOnAndOpen() {
        ASSERT_TRUE(LogOn());
        ASSERT_TRUE(PumpUntil([] {
            ldb_security_info s{};
            return gApp.m_pDB->GetSecurityByToken(kNotEligible140, &s) == LDB_OK;
        }));
        broadcast.Open(host);
        chain = std::make_unique<CChainStandIn>();
    }
    std::string FirstExpiryText() const {
        char text[16] = {};
        CUtility::SecondsToDateText(spec.firstExpiry, text);
        return text;
    }
    // The chain of the stock's options of the first expiry, as the window sets it up.
    void SetUpChain(LdbSecurityList& contracts, OcStrikeMap& calls, OcStrikeMap& puts, std::vector<int32_t>& strikes) {
        const std::string expiry = FirstExpiryText();
        ASSERT_EQ(chain->data.GetChainContracts(contracts, "OPTSTK", "ABRIX", expiry.c_str()), 1);
        int count = 0;
        ASSERT_EQ(chain->data.BuildStrikeList(static_cast<int>(contracts.size()), contracts, calls, puts, &strikes,
                                              &count, Selection("OPTSTK", "ABRIX", expiry)),
                  1);
        ASSERT_EQ(count, static_cast<int>(strikes.size()));
    }
    // Until an update of the kind reached the chain.
    bool UpdateOfKindReaches(int32_t kind) {
        return PumpUntil([&] {
            for (const ChainUpdate& u : chain->updates)
                if (u.kind == kind) return true;
            return false;
        });
    }
    // Until count updates reached the chain.
    bool UpdatesReach(size_t count) {
        return PumpUntil([&] { return chain->updates.size() >= count; });
    }
    void Subscribe(std::initializer_list<int32_t> tokens) {
        for (int32_t token : tokens) {
            ldb_security_info s{};
            ASSERT_EQ(gApp.m_pDB->GetSecurityByToken(token, &s), LDB_OK) << token;
            ASSERT_TRUE(chain->data.SubscribeContract(&s));
        }
        // Thread 5 has taken them.
        ASSERT_TRUE(OnHandler([](const CMktWatchThrdHndlr&) {}));
    }

    testhost::MarketSpec spec;
    CLoopbackBroadcast broadcast;
    std::unique_ptr<CChainStandIn> chain;
};

TEST_F(OptionChainData, TheStockChainIsOneTableOfStrikesWithTheirCallsAndPuts) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    LdbInstrumentList instruments;
    ASSERT_EQ(chain->data.GetOptionInstruments(instruments), 1);
    std::vector<std::string> names;
    for (const auto& i : instruments) {
        EXPECT_GE(i->iInstrumentNumber, 1001);
        names.emplace_back(i->cInstrumentName);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "OPTSTK"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "OPTIDX"), names.end());

    LdbSecurityList contracts;
    OcStrikeMap calls, puts;
    std::vector<int32_t> strikes;
    ASSERT_NO_FATAL_FAILURE(SetUpChain(contracts, calls, puts, strikes));
    // Strikes met several times (calls and puts) come once, ascending; the contract not eligible
    // in the normal market gives none.
    EXPECT_EQ(strikes, (std::vector<int32_t>{9000, 10000, 11000, 12000, 13000}));
    ASSERT_EQ(calls.count(13000), 1u);
    EXPECT_EQ(calls[13000]->lToken, kCallCA130);  // "CA" is a call
    EXPECT_EQ(puts[13000]->lToken, kPutPA130);
    EXPECT_EQ(calls[9000]->lToken, kCall90);
    EXPECT_EQ(puts[9000]->lToken, kPut90);
    EXPECT_EQ(calls.count(12000), 1u);
    EXPECT_EQ(puts.count(12000), 0u);
    EXPECT_EQ(calls.count(14000), 0u);

    // Another symbol's selection over the same contracts: no strike, and still a chain.
    OcStrikeMap otherCalls, otherPuts;
    std::vector<int32_t> none;
    int count = -1;
    EXPECT_EQ(chain->data.BuildStrikeList(static_cast<int>(contracts.size()), contracts, otherCalls, otherPuts, &none,
                                          &count, Selection("OPTSTK", "ABACUS", FirstExpiryText())),
              1);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(otherCalls.empty());
    EXPECT_EQ(chain->data.BuildStrikeList(0, contracts, otherCalls, otherPuts, &none, &count,
                                          Selection("OPTSTK", "ABRIX", FirstExpiryText())),
              0);

    // A strike taken out leaves the others in order and both sides go.
    int left = static_cast<int>(strikes.size());
    EXPECT_EQ(COCData::RemoveStrike(calls, puts, &strikes, &left, 10000), 1);
    EXPECT_EQ(strikes, (std::vector<int32_t>{9000, 11000, 12000, 13000}));
    EXPECT_EQ(left, 4);
    EXPECT_EQ(calls.count(10000) + puts.count(10000), 0u);
    EXPECT_EQ(COCData::RemoveStrike(calls, puts, nullptr, &left, 9000), 0);

    // A contract found by its texts, and one that is not there.
    ldb_security_info found{};
    EXPECT_EQ(chain->data.FindContract("OPTSTK", "ABRIX", FirstExpiryText().c_str(), "PE", "10000", &found), 0);
    EXPECT_EQ(found.lToken, kPut100);
    EXPECT_EQ(chain->data.FindContract("OPTSTK", "ABRIX", FirstExpiryText().c_str(), "PE", "12000", &found),
              LDB_ABSENT);
}

TEST_F(OptionChainData, TheRatesFollowTheExchangeOrTheUsersSettings) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    // The logon's settings: the exchange's domestic rate (10.00) and the asset's own rate (7.00).
    chain->data.LoadRates(kStock);
    EXPECT_EQ(chain->data.GetDomesticRate(), 1000);
    EXPECT_EQ(chain->data.GetForeignRate(), 700);
    // The user's own, as the settings dialog stores them.
    ASSERT_EQ(gApp.m_pDB->WriteUserAssetVolIntRateDB(0, 0, 650, '3', 0, 'U'), 0);
    ASSERT_EQ(gApp.m_pDB->WriteUserAssetVolIntRateDB(0, 0, 0, '5', 0, 'U'), 0);
    ASSERT_EQ(gApp.m_pDB->WriteUserAssetVolIntRateDB(2500, 825, 0, '4', kStock, ' '), 0);
    chain->data.LoadRates(kStock);
    EXPECT_EQ(chain->data.GetDomesticRate(), 650);
    EXPECT_EQ(chain->data.GetForeignRate(), 825);
    // An asset without its own record under custom foreign rates: none.
    chain->data.LoadRates(999);
    EXPECT_EQ(chain->data.GetForeignRate(), 0);
}

TEST_F(OptionChainData, ImpliedVolatilityUnderEachModelIsTheCoreSearchsOwn) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    chain->data.LoadRates(kStock);
    const double rd = 0.10, rf = 0.07;
    // Today's expiry counts as one day.
    int32_t today = 0;
    ASSERT_EQ(CUtility::GetTodaySeconds(&today), 1);
    const int32_t expiryToday = CUtility::AddExpiryTimeOfDay(today);
    const double day = 1.0 / 365;
    struct Case {
        char model;
        const char* type;
        int32_t underlying;  // hundredths; 0 none known
        int32_t futures;
        int32_t premium;
        double expected;     // percent; < 0: no value
    };
    const Case cases[] = {
        {'B', "CE", 10000, 0, 150, 100 * CUtility::GetCallImpliedVolatility(100, 100, rd - rf, day, 1.5)},
        {'B', "PE", 10000, 0, 150, 100 * CUtility::GetPutImpliedVolatility(100, 100, rd - rf, day, 1.5)},
        {'B', "CA", 10000, 0, 150, 100 * CUtility::GetCallImpliedVolatility(100, 100, rd - rf, day, 1.5)},
        {'G', "CE", 10000, 0, 150, 100 * CUtility::GetCurrencyCallImpliedVolatility(100, 100, rd, rf, day, 1.5)},
        {'G', "PA", 10000, 0, 150, 100 * CUtility::GetCurrencyPutImpliedVolatility(100, 100, rd, rf, day, 1.5)},
        {'K', "CE", 0, 10100, 200, 100 * CUtility::GetFuturesCallImpliedVolatility(101, 100, rd - rf, day, 2.0)},
        {'K', "PE", 0, 10100, 200, 100 * CUtility::GetFuturesPutImpliedVolatility(101, 100, rd - rf, day, 2.0)},
        // Without the underlying's price only Black 76 computes.
        {'B', "CE", 0, 10100, 150, -1},
        {'G', "CE", 0, 10100, 150, -1},
        {'B', "XX", 10000, 0, 150, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.model) + " " + c.type);
        chain->data.SetPricingModel(c.model);
        double iv = -2;
        // An asset without a price in the local database: the given price or none.
        const int ok = chain->data.ComputeImpliedVolatility(kCall100, 999, c.premium, c.underlying, 10000, c.type,
                                                            expiryToday, &iv, c.futures);
        if (c.expected < 0) {
            EXPECT_EQ(ok, 0);
        } else {
            ASSERT_EQ(ok, 1);
            EXPECT_GT(c.expected, 0);
            EXPECT_DOUBLE_EQ(iv, c.expected);
        }
    }
}

TEST_F(OptionChainData, AContractNotEligibleInTheNormalMarketIsNotTradable) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    const auto tradable = [&](int32_t token) {
        ldb_security_info s{};
        EXPECT_EQ(gApp.m_pDB->GetSecurityByToken(token, &s), LDB_OK) << token;
        return chain->data.IsContractTradable(&s);
    };
    EXPECT_EQ(tradable(kCall100), 1);
    EXPECT_EQ(tradable(kNotEligible140), 0);
    EXPECT_EQ(chain->data.IsContractTradable(nullptr), 0);
}

TEST_F(OptionChainData, TheFuturesOfAnOptionChain) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ldb_security_info option{};
    ASSERT_EQ(gApp.m_pDB->GetSecurityByToken(kCall100, &option), LDB_OK);
    EXPECT_EQ(chain->data.FindFuturesOf(option, Selection("OPTSTK", "ABRIX", FirstExpiryText())), kStockFutures);
    // The index options' futures: FUTIDX of the same symbol and expiry (the generated market's
    // first asset: its futures is token 1001, its options 1002 and 1003).
    ldb_security_info index{};
    ASSERT_EQ(gApp.m_pDB->GetSecurityByToken(1002, &index), LDB_OK);
    ASSERT_EQ(std::string(index.cInstrumentName), "OPTIDX");
    EXPECT_EQ(chain->data.FindFuturesOf(index, Selection("OPTIDX", index.cSymbol, FirstExpiryText())), 1001);
    // An option on a futures contract: its own underlying.
    ldb_security_info onFutures = option;
    onFutures.lAssetToken = 4242;
    EXPECT_EQ(chain->data.FindFuturesOf(onFutures, Selection("OPTFUT", "ABRIX", FirstExpiryText())), 4242);
    EXPECT_EQ(chain->data.FindFuturesOf(option, Selection("FUTSTK", "ABRIX", FirstExpiryText())), 0);
}

TEST_F(OptionChainData, SubscriptionsAreCountedOnThread5) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(Subscribe({kCall100, kPut100}));
    EXPECT_EQ(Counts(kCall100)[5], 1);
    EXPECT_EQ(Counts(kPut100)[5], 1);
    chain->data.SetUnderlyingToken(kStock);
    chain->data.SetFuturesToken(kStockFutures);
    EXPECT_TRUE(chain->data.SubscribeUnderlying());
    EXPECT_TRUE(chain->data.SubscribeFutures());
    int32_t index = 0, futures = 0;
    ASSERT_TRUE(OnHandler([&](const CMktWatchThrdHndlr& h) {
        index = h.GetOcIndexToken();
        futures = h.GetOcUnderlyingToken();
    }));
    EXPECT_EQ(index, kStock);
    EXPECT_EQ(futures, kStockFutures);

    EXPECT_TRUE(chain->data.UnsubscribeContract(kCall100));
    EXPECT_TRUE(chain->data.UnsubscribeUnderlying());
    EXPECT_TRUE(chain->data.UnsubscribeFutures());
    ASSERT_TRUE(OnHandler([&](const CMktWatchThrdHndlr& h) {
        index = h.GetOcIndexToken();
        futures = h.GetOcUnderlyingToken();
    }));
    EXPECT_EQ(Counts(kCall100)[5], 0);
    EXPECT_EQ(Counts(kPut100)[5], 1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(futures, 0);
    // Nothing to tell without an underlying asset or a futures token.
    chain->data.SetUnderlyingToken(kCall100);
    chain->data.SetFuturesToken(0);
    EXPECT_FALSE(chain->data.SubscribeUnderlying());
    EXPECT_FALSE(chain->data.SubscribeFutures());
    EXPECT_FALSE(chain->data.SubscribeContract(nullptr));
}

TEST_F(OptionChainData, TheHostsTradesAndQuotesFillTheSources) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(Subscribe({kCall100, kPut100}));
    chain->data.SetFuturesToken(kStockFutures);
    host.SetMarketDataFeed(true);
    host.EditMarketData(kCall100, 1, [](testhost::TokenMarketData& d) { d.close = 10000; });
    host.QuoteMarket({{kCall100, 10150, 10250, 100, 1}});
    ASSERT_TRUE(UpdateOfKindReaches(COCData::kUpdateFO));
    chain->updates.clear();
    // A trade (the prices inside the contracts' band): its book to the contract-book source, its
    // ticker to the ticker source.
    host.RecordTrade(kCall100, 10200, 50);
    ASSERT_TRUE(PumpUntil([&] {
        bool fo = false, ticker = false;
        for (const ChainUpdate& u : chain->updates) {
            fo = fo || (u.kind == COCData::kUpdateFO && u.fo.entries[0].dLtp == 102.0);
            ticker = ticker || u.kind == COCData::kUpdateTicker;
        }
        return fo && ticker;
    }));
    for (const ChainUpdate& u : chain->updates) {
        if (u.kind != COCData::kUpdateFO) continue;
        ASSERT_EQ(u.fo.nCount, 1);
        const OC_MBP_FO_ENTRY& e = u.fo.entries[0];
        EXPECT_EQ(e.lToken, kCall100);
        EXPECT_EQ(e.iMarketKind, 1);
        EXPECT_DOUBLE_EQ(e.dBidPrice, 101.5);
        EXPECT_DOUBLE_EQ(e.dOfferPrice, 102.5);
        EXPECT_EQ(e.lBidQty, 100);
        EXPECT_EQ(e.lOfferQty, 100);
        EXPECT_DOUBLE_EQ(e.dChangeInLtp, 2.0);
        EXPECT_TRUE(u.updated);
        EXPECT_FALSE(u.futuresUpdated);
    }

    // The chain's set-up reads the same from the local database, which the broadcasts filled.
    ldb_security_info call{};
    ASSERT_EQ(gApp.m_pDB->GetSecurityByToken(kCall100, &call), LDB_OK);
    OC_CONTRACT_VALUES values;
    ASSERT_TRUE(PumpUntil([&] {
        return chain->data.GetContractValues(&call, &values, Selection("OPTSTK", "ABRIX", FirstExpiryText())) == 1 &&
               values.dLtp == 102.0;
    }));
    EXPECT_DOUBLE_EQ(values.dBidPrice, 101.5);
    EXPECT_DOUBLE_EQ(values.dOfferPrice, 102.5);
    EXPECT_EQ(values.lBidQty, 100);
    EXPECT_EQ(values.lTradedQty, 50);
    EXPECT_EQ(chain->data.GetContractValues(nullptr, &values, Selection("OPTSTK", "ABRIX", FirstExpiryText())), 0);

    // The round robin of the contract and the futures: an entry with the open interest, and the
    // futures price.
    host.SetOpenInterest(kCall100, 4200);
    host.RecordTrade(kStockFutures, 10150, 10);
    chain->updates.clear();
    ASSERT_TRUE(host.BroadcastMarketData(7201, {kCall100, kStockFutures}));
    ASSERT_TRUE(UpdateOfKindReaches(COCData::kUpdateRoundRobin));
    for (const ChainUpdate& u : chain->updates) {
        if (u.kind != COCData::kUpdateRoundRobin) continue;
        ASSERT_EQ(u.roundRobin.nCount, 1);
        EXPECT_EQ(u.roundRobin.entries[0].lToken, kCall100);
        EXPECT_EQ(u.roundRobin.entries[0].lOpenInterest, 4200);
        EXPECT_DOUBLE_EQ(u.roundRobin.entries[0].dLtp, 102.0);
        EXPECT_TRUE(u.futuresUpdated);
        EXPECT_DOUBLE_EQ(u.futuresPrice, 101.5);
    }
    // The open interest the host broadcast (7130), as the local database keeps it; a contract
    // without an option type has no volatility.
    ASSERT_TRUE(PumpUntil([&] {
        return chain->data.GetContractValues(&call, &values, Selection("OPTSTK", "ABRIX", FirstExpiryText())) == 1 &&
               values.lOpenInterest == 4200;
    }));
    ldb_security_info futures{};
    ASSERT_EQ(gApp.m_pDB->GetSecurityByToken(kStockFutures, &futures), LDB_OK);
    ASSERT_TRUE(PumpUntil([&] {
        return chain->data.GetContractValues(&futures, &values, Selection("OPTSTK", "ABRIX", FirstExpiryText())) == 1 &&
               values.dLtp == 101.5;
    }));
    EXPECT_EQ(values.dImpliedVolatility, -1);
}

// A 7208 of market 1 in wire order: {token, market type, last price, close} records of 214 bytes.
struct MbpRecord {
    int32_t token;
    int16_t marketType;
    int32_t ltp;
    int32_t close = 0;
};
Bytes Mbp7208(const std::vector<MbpRecord>& records) {
    Bytes m = testhost::BuildHostMessage(7208, static_cast<int16_t>(42 + 214 * records.size()));
    PutBE16(m, 40, static_cast<int>(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        const size_t at = 42 + 214 * i;
        PutBE32(m, at, records[i].token);
        PutBE16(m, at + 4, records[i].marketType);
        PutBE32(m, at + 8, 75);
        PutBE32(m, at + 12, records[i].ltp);
        PutBE32(m, at + 198, records[i].close);
    }
    return m;
}

TEST_F(OptionChainData, TheBookRecordsTheChainKeepsAndLeaves) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(Subscribe({kCall100, kPut100}));
    chain->data.SetFuturesToken(kStockFutures);
    // Each message carries a record of a chain contract in the normal market, or thread 5 would
    // not hand it to the chain.
    struct Case {
        const char* what;
        std::vector<MbpRecord> records;
        int32_t token;         // of the one entry kept
        double ltp;            // its last price, -1 none
        bool futuresUpdated;
        double futuresPrice;
    };
    const MbpRecord put99{kPut100, 1, 9900, 10000};
    const Case cases[] = {
        {"normal market", {{kCall100, 1, 10200, 10000}}, kCall100, 102.0, false, 0},
        {"market type 2: no trading price", {{kCall100, 2, 10200, 10000}}, kCall100, -1, false, 0},
        {"market types 5 to 7 are not kept", {{kCall100, 5, 1}, {kCall100, 6, 1}, {kCall100, 7, 1}, put99}, kPut100, 99.0,
         false, 0},
        {"the futures changes its price only", {{kStockFutures, 1, 10150}, put99}, kPut100, 99.0, true, 101.5},
        {"the futures without a trading price changes nothing", {{kStockFutures, 2, 10300}, put99}, kPut100, 99.0,
         false, 101.5},
        {"another token is not kept", {{kCall90, 1, 10200}, put99}, kPut100, 99.0, false, 101.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        chain->updates.clear();
        broadcast.Send(kStreamCO, Mbp7208(c.records));
        ASSERT_TRUE(UpdatesReach(1));
        const ChainUpdate& u = chain->updates.back();
        EXPECT_EQ(u.kind, COCData::kUpdateFO);
        EXPECT_TRUE(u.updated);
        ASSERT_EQ(u.fo.nCount, 1);
        EXPECT_EQ(u.fo.entries[0].lToken, c.token);
        EXPECT_DOUBLE_EQ(u.fo.entries[0].dLtp, c.ltp);
        EXPECT_DOUBLE_EQ(u.fo.entries[0].dChangeInLtp, c.ltp < 0 ? 0 : c.ltp - 100.0);
        EXPECT_EQ(u.futuresUpdated, c.futuresUpdated);
        EXPECT_DOUBLE_EQ(u.futuresPrice, c.futuresPrice);
    }
}

TEST_F(OptionChainData, TheUnderlyingsCapitalMarketBookFillsItsSource) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(Subscribe({kCall100, kPut100}));
    chain->data.SetUnderlyingToken(kStock);
    ASSERT_TRUE(chain->data.SubscribeUnderlying());
    // The options' last prices, which thread 5 works their volatilities out from.
    host.RecordTrade(kCall100, 10200, 50);
    host.RecordTrade(kPut100, 10100, 50);
    host.EditMarketData(kStock, 1, [](testhost::TokenMarketData& d) { d.lastPrice = 10100; });
    ASSERT_TRUE(host.BroadcastMarketData(7208, {kStock}, testhost::FeedLayout::CM));
    ASSERT_TRUE(UpdateOfKindReaches(COCData::kUpdateCM));
    for (const ChainUpdate& u : chain->updates) {
        if (u.kind != COCData::kUpdateCM) continue;
        EXPECT_EQ(u.cm.lToken, kStock);
        EXPECT_EQ(u.cm.lPrice, 10100);
        // The implied volatilities thread 5 worked out for the chain's contracts against it.
        EXPECT_EQ(u.cm.mapImpliedVolatility.count(kCall100), 1u);
        EXPECT_EQ(u.cm.mapImpliedVolatility.count(kPut100), 1u);
    }
}

TEST_F(OptionChainData, AMessageWithMoreRecordsThanItsTableKeepsTheTableAndSaysSoOnce) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    std::vector<int32_t> all;
    for (int32_t t = kCall90; t <= kNotEligible140; ++t) all.push_back(t);
    for (int32_t t = 60013; t <= 60022; ++t) all.push_back(t);
    for (int32_t t : all) ASSERT_NO_FATAL_FAILURE(Subscribe({t}));
    host.SetMarketDataFeed(true);
    ASSERT_TRUE(host.BroadcastMarketData(7202, all));
    ASSERT_TRUE(PumpUntil([&] { return !chain->updates.empty(); }));
    ASSERT_TRUE(host.BroadcastMarketData(7201, std::vector<int32_t>(all.begin(), all.begin() + 7)));
    ASSERT_TRUE(UpdatesReach(2));
    ASSERT_TRUE(host.BroadcastMarketData(7202, all));
    ASSERT_TRUE(UpdatesReach(3));
    const ChainUpdate& ticker = chain->updates[0];
    EXPECT_EQ(ticker.kind, COCData::kUpdateTicker);
    ASSERT_EQ(ticker.ticker.nCount, COCDataTickerFO::kEntries);
    for (int i = 0; i < COCDataTickerFO::kEntries; ++i) EXPECT_EQ(ticker.ticker.entries[i].lToken, all[i]);
    const ChainUpdate& roundRobin = chain->updates[1];
    EXPECT_EQ(roundRobin.kind, COCData::kUpdateRoundRobin);
    EXPECT_EQ(roundRobin.roundRobin.nCount, COCDataRoundRobinFO::kEntries);
    // One line for each source that was short, however often.
    const std::string log = ApplicationLogText();
    size_t lines = 0;
    for (size_t at = log.find("option chain: a "); at != std::string::npos; at = log.find("option chain: a ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << log;
}

// A market-watch broadcast is as long as a message block (1024 bytes) allows: 11 records of 86
// bytes arrive whole; 12 make a message longer than any the terminal carries, which is logged by
// its code and length, once, and costs nothing that follows it.
TEST_F(OptionChainData, AMarketWatchBroadcastLongerThanAMessageBlockIsLoggedAndTheNextArrives) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    std::vector<int32_t> tokens;
    for (int32_t t = kCall90; t <= kNotEligible140; ++t) tokens.push_back(t);
    for (int32_t t = 60013; t <= 60014; ++t) tokens.push_back(t);
    ASSERT_EQ(tokens.size(), 12u);
    for (int32_t t : tokens) ASSERT_NO_FATAL_FAILURE(Subscribe({t}));
    host.SetMarketDataFeed(true);
    ASSERT_TRUE(host.BroadcastMarketData(7201, tokens));
    ASSERT_TRUE(host.BroadcastMarketData(7201, tokens));
    ASSERT_TRUE(host.BroadcastMarketData(7201, std::vector<int32_t>(tokens.begin(), tokens.begin() + 11)));
    ASSERT_TRUE(UpdatesReach(1));
    EXPECT_EQ(chain->updates[0].kind, COCData::kUpdateRoundRobin);
    // The channel's own lines reach the application log through the session's hook, which this
    // fixture's channel may not have.
    std::string log = ApplicationLogText();
    for (const std::string& line : GetNetEnvironment().LoggedLines()) log += line + "\n";
    const std::string oversized = "Broadcast message 7201 of 1074 bytes is longer than a message block (1024): not routed";
    const size_t at = log.find(oversized);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(oversized, at + 1), std::string::npos) << log;
    // All 11 records reached the chain, which keeps 5 of them.
    EXPECT_NE(log.find("round robin message carried 6 records more"), std::string::npos) << log;
}

// The implied volatility thread 5 hands the chain with an option's book follows the dealer's
// custom foreign rate once the settings reload it.
TEST_F(OptionChainData, TheVolatilityFollowsTheCustomForeignRateAfterTheReload) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    gApp.m_bImpVolatility = 1;
    ASSERT_NO_FATAL_FAILURE(Subscribe({kCall100}));
    chain->data.SetUnderlyingToken(kStock);
    ASSERT_TRUE(chain->data.SubscribeUnderlying());
    host.SetMarketDataFeed(true);
    host.EditMarketData(kStock, 1, [](testhost::TokenMarketData& d) { d.lastPrice = 10100; });
    ASSERT_TRUE(host.BroadcastMarketData(7208, {kStock}, testhost::FeedLayout::CM));
    ASSERT_TRUE(UpdateOfKindReaches(COCData::kUpdateCM));
    ldb_security_info call{};
    ASSERT_EQ(gApp.m_pDB->GetSecurityByToken(kCall100, &call), LDB_OK);
    char expiry[16] = {};
    CUtility::SecondsToDateText(call.lExpiryDate, expiry);
    const double years = CUtility::GetYearsToDate(expiry);
    // The volatility of the option's next trade at price hundredths.
    const auto tradedVolatility = [&](int32_t price) {
        chain->updates.clear();
        host.RecordTrade(kCall100, price, 10);
        double iv = -2;
        EXPECT_TRUE(PumpUntil([&] {
            for (const ChainUpdate& u : chain->updates)
                if (u.kind == COCData::kUpdateFO && u.fo.entries[0].dLtp == price / 100.0) {
                    iv = u.fo.entries[0].dImpliedVolatility;
                    return true;
                }
            return false;
        }));
        return iv;
    };
    // The exchange's rates: domestic 10.00, the asset's own 7.00.
    EXPECT_NEAR(tradedVolatility(300), 100 * CUtility::GetCallImpliedVolatility(101, 100, 0.03, years, 3.0), 1e-9);
    // Custom foreign rates, the asset's own 8.25, as the settings dialog stores them and tells.
    ASSERT_EQ(gApp.m_pDB->WriteUserAssetVolIntRateDB(0, 0, 0, '5', 0, 'U'), 0);
    ASSERT_EQ(gApp.m_pDB->WriteUserAssetVolIntRateDB(2500, 825, 0, '4', kStock, ' '), 0);
    NotifyVolIntRatesChanged();
    EXPECT_NEAR(tradedVolatility(310), 100 * CUtility::GetCallImpliedVolatility(101, 100, 0.0175, years, 3.1), 1e-9);
}

TEST_F(OptionChainData, SettingsRoundTripInTheRegistry) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    COCData& data = chain->data;
    struct Case {
        const char* stored;
        int read;
    };
    // Only the exact "FALSE" is off (a missing value: AMissingFlagReadsAsOn).
    const Case cases[] = {{"FALSE", 0}, {"TRUE", 1}, {"0", 1}, {"", 1}, {"false", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        CAppRegistry registry;
        ASSERT_EQ(registry.SetUserString("OptionChainGridVisible", c.stored, 1), 1);
        ASSERT_EQ(registry.SetUserString("OptionChainGridHighlight", c.stored, 1), 1);
        EXPECT_EQ(data.ReadGridVisible(), c.read);
        EXPECT_EQ(data.ReadGridHighlight(), c.read);
    }
    EXPECT_EQ(data.WriteGridVisible(5), 1);
    std::string stored;
    ASSERT_EQ(CAppRegistry().GetUserString("OptionChainGridVisible", stored, 1), 1);
    EXPECT_EQ(stored, "TRUE");
    EXPECT_EQ(data.WriteGridHighlight(0), 1);
    ASSERT_EQ(CAppRegistry().GetUserString("OptionChainGridHighlight", stored, 1), 1);
    EXPECT_EQ(stored, "FALSE");
    EXPECT_EQ(data.ReadGridHighlight(), 0);
    std::string text = "left";
    data.ReadColumnSettings(text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(data.WriteColumnSettings("70|45|45"), 1);
    EXPECT_EQ(data.WriteResolution("1280"), 1);
    data.ReadColumnSettings(text);
    EXPECT_EQ(text, "70|45|45");
    data.ReadResolution(text);
    EXPECT_EQ(text, "1280");
}

TEST_F(OptionChainData, AMissingFlagReadsAsOn) {
    COCData data;
    EXPECT_EQ(data.ReadGridVisible(), 1);
    EXPECT_EQ(data.ReadGridHighlight(), 1);
    std::string text = "left";
    data.ReadResolution(text);
    EXPECT_EQ(text, "");
}

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(OptionChainExport, TheWriterLeavesEachLineWithCrLfAndTellsAFailure) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zortco-ocexport-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "OptionChainDataExport.txt";
    struct Case {
        std::vector<std::string> lines;
        std::string bytes;
    };
    const Case cases[] = {
        {{}, ""},
        {{"Strike,Call LTP", "  90.00,   12.00", ""}, "Strike,Call LTP\r\n  90.00,   12.00\r\n\r\n"},
        {{"one"}, "one\r\n"},  // a longer file before it is emptied first
    };
    for (const Case& c : cases) {
        EXPECT_EQ(COCData::WriteLinesToFile(file.string(), c.lines), 1);
        EXPECT_EQ(FileBytes(file), c.bytes);
    }
    // A folder that is not there, and a file that may not be written: 0, nothing changed.
    EXPECT_EQ(COCData::WriteLinesToFile((folder / "missing" / "x.txt").string(), {"a"}), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    ::chmod(file.c_str(), 0444);
    if (::access(file.c_str(), W_OK) != 0) {  // a privileged run may write it anyway
        EXPECT_EQ(COCData::WriteLinesToFile(file.string(), {"b"}), 0);
        EXPECT_EQ(FileBytes(file), "one\r\n");
    }
    ::chmod(file.c_str(), 0644);
    std::filesystem::remove_all(folder);
}

}  // namespace
