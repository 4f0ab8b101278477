// Spread, cross-currency and asset rows in a real watch after a logon against the test host: the
// list pages' posts (the items as a copy the watch owns), the builders and the reload, the
// duplicate notice, and the market data that keeps the rows up: the legs' market-by-price
// pictures (7208), the spread book (7211) and the asset data (7214), sent by the host on loopback
// and routed through the thread handler on thread 5.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "ldb/uploadldb.h"
#include "platform/msgbox.h"
#include "testhost/hostmarket.h"
#include "testhost/marketdata.h"
#include "tests/marketwatch/marketwatch_fixture.h"
#include "tests/marketwatch/mw_broadcast.h"

using namespace mwtest;

namespace {

constexpr int kNor = 1, kDir = 2, kPvr = 3;

class WatchSpreads : public MarketWatchFixture {
protected:
    void TearDown() override {
        feed.Close();
        MarketWatchFixture::TearDown();
    }
    // Logs on against the generated market (futures spreads of consecutive expiries, a
    // cross-currency pair of the two underlyings' first futures), loads the pair from the
    // exchange's master file as the upload does, and opens the broadcast channel.
    void LogOnWithCombinations() {
        spec.assets = 2;
        spec.expiries = 3;
        spec.strikes = 1;
        market = testhost::GenerateMarket(spec);
        host.SetMarket(testhost::BuildHostMarket(spec));
        ASSERT_TRUE(LogOn());
        ASSERT_TRUE(testhost::WriteMasterFiles(LocalDatabaseFixture::Local("C:\\"), market, spec));
        ASSERT_EQ(CUploadLDB(1, gApp.m_pDB).UploadCrossCurrencyContractFile(), 1);
        ASSERT_GE(market.spreads.size(), 2u);
        ASSERT_FALSE(market.crossCurrency.empty());
        spread = market.spreads[0];
        pair = market.crossCurrency[0];
        watch = Watch(0);
        ASSERT_NE(watch, nullptr);
        grid = watch->GetGrid();
        watch->KillTimer(CMarketWatch::kHighlightTimer);
        ASSERT_NO_FATAL_FAILURE(feed.Open(host));
        platform::ClearMessageBoxRecords();
    }
    void Post(UINT msg, const std::vector<TOKEN_ITEM_SPD_DATA>& items, int position) {
        grid->SelectRow(watch->RowAtPosition(position), 1);
        ASSERT_TRUE(CMarketWatch::PostListItems(watch->GetSafeHwnd(), msg, items.data(), items.size()));
        platform::PumpMessages();
    }
    void PostAssets(const std::vector<int32_t>& tokens, int position) {
        grid->SelectRow(watch->RowAtPosition(position), 1);
        ASSERT_TRUE(CMarketWatch::PostAssetTokens(watch->GetSafeHwnd(), tokens.data(), tokens.size()));
        platform::PumpMessages();
    }
    std::string Cell(int position, int column) const { return grid->GetItemText(watch->RowAtPosition(position), column); }
    int32_t Key(int position, int attribute) const { return grid->GetRowData(watch->RowAtPosition(position), attribute); }
    int Kind(int position) const { return Key(position, kMwAttrKind) & 0xF; }
    bool Shows(int position, int column, const std::string& text) {
        return PumpUntil([&] { return Cell(position, column) == text; });
    }
    // The palette entry a marked cell shows, -1 when it is not marked.
    int Entry(int position, int column) const {
        const int row = watch->RowAtPosition(position);
        if (grid->IsItemMarked(row, column) != 1) return -1;
        for (int entry = 0; entry < 4; ++entry)
            if (grid->GetItemMarkBkColor(row, column) == grid->GetMarkBkColor(entry)) return entry;
        return 9;
    }
    void Tick(int ticks = 3) {
        for (int i = 0; i < ticks; ++i) ::SendMessage(watch->GetSafeHwnd(), WM_TIMER, CMarketWatch::kHighlightTimer, 0);
    }
    // A leg's picture as the host broadcasts it, after edit changed the leg's state.
    template <typename F>
    void Leg(int32_t token, F&& edit) {
        testhost::TokenMarketData& d = legs[token];
        d.token = token;
        edit(d);
        ASSERT_NO_FATAL_FAILURE(feed.Send(kStreamCO, testhost::BuildMarketByPrice({d}, testhost::FeedLayout::CO, 0)));
    }
    // Everything the channel routed so far has gone through thread 5 and the watch.
    void Settle() {
        ASSERT_TRUE(OnHandler([](const CMktWatchThrdHndlr&) {}));
        platform::PumpMessages();
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& r : platform::MessageBoxRecords()) texts.push_back(r.text);
        return texts;
    }

    testhost::MarketSpec spec;
    testhost::GeneratedMarket market;
    std::pair<int32_t, int32_t> spread, pair;
    std::map<int32_t, testhost::TokenMarketData> legs;
    CLoopbackBroadcast feed;
    CMarketWatch* watch = nullptr;
    CGridCtrl* grid = nullptr;
};

TEST_F(WatchSpreads, TwoLegAndAssetRowsFromTheListPagesAndBackAfterTheNextLogon) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithCombinations());
    const int32_t leg1 = spread.first, leg2 = spread.second;
    // The same legs as NOR, DIR and PVR, with an item the database does not hold among them.
    ASSERT_NO_FATAL_FAILURE(Post(WM_MW_ADD_SPREADS, {{leg1, leg2, kNor}, {leg1, leg2, kDir}, {990001, 990002, kNor},
                                                     {leg1, leg2, kPvr}},
                                 0));
    ASSERT_NO_FATAL_FAILURE(Post(WM_MW_ADD_CROSS_CURRENCY, {{pair.first, pair.second, 0}}, 3));
    // Asset 1, one the database does not hold (its row is passed over), asset 2.
    ASSERT_NO_FATAL_FAILURE(PostAssets({1, 777, 2}, 4));
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();

    auto check = [&] {
        struct Row {
            int kind;
            int32_t token, second;
            int type;
            const char* instrument;
            const char* symbol;
            const char* match;
            const char* update;
            const char* buyVolume;
        };
        const Row rows[] = {{5, leg1, leg2, kNor, "FUTIDX", "ALPHA", "NOR", "?", "0"},
                            {5, leg1, leg2, kDir, "FUTIDX", "ALPHA", "DIR", "", ""},
                            {5, leg1, leg2, kPvr, "FUTIDX", "ALPHA", "PVR", "", ""},
                            {7, pair.first, pair.second, 0, "FUTIDX", "ALPHA", "", "", ""},
                            {6, 1, 0, 0, "ASSET", "ALPHA", "", "?", ""},
                            {0, 0, 0, 0, "", "", "", "", ""},
                            {6, 2, 0, 0, "ASSET", "BETA", "", "?", ""}};
        for (int p = 0; p < 7; ++p) {
            SCOPED_TRACE(p);
            const Row& r = rows[p];
            EXPECT_EQ(Kind(p), r.kind);
            EXPECT_EQ(Key(p, kMwAttrToken), r.token);
            EXPECT_EQ(Key(p, kMwAttrSecond), r.second);
            EXPECT_EQ(Key(p, kMwAttrCombination), r.type);
            EXPECT_EQ(Cell(p, 0), r.instrument);
            EXPECT_EQ(Cell(p, 1), r.symbol);
            EXPECT_EQ(Cell(p, 6), r.match);
            EXPECT_EQ(Cell(p, 8), r.update);
            EXPECT_EQ(Cell(p, 9), r.buyVolume);
        }
        // The months of the legs, a pair's four decimals, an asset whose close is 0.
        EXPECT_FALSE(Cell(0, 2).empty());
        EXPECT_EQ(Cell(0, 2), Cell(1, 2));
        EXPECT_EQ(Key(3, kMwAttrPrecision), 4);
        EXPECT_EQ(Cell(4, 23), "*");
        EXPECT_EQ(Cell(4, 2), "");
    };
    check();
    EXPECT_EQ(grid->GetSelectedRow(), watch->RowAtPosition(7));
    // Thread 5 quotes the pairs and prices the assets for this watch.
    bool subscribed = false;
    ASSERT_TRUE(OnHandler([&](const CMktWatchThrdHndlr& h) {
        subscribed = h.FindPair(leg1, leg2) != nullptr && h.FindPair(pair.first, pair.second) != nullptr &&
                     h.FindAsset(1) != nullptr && h.FindAsset(1)->nCount[0] == 1 && h.FindAsset(2) != nullptr;
    }));
    EXPECT_TRUE(subscribed);
    // Each row's composition line went to the store, whose thread takes them in its own time.
    auto stored = [&](int16_t position, int16_t kind, int32_t token, int32_t second, int32_t mode) {
        const std::vector<ldb_watch_composition> lines = CRecordingStore::Lines();
        return std::any_of(lines.begin(), lines.end(), [&](const ldb_watch_composition& l) {
            return l.iLine2 == position && l.iBookType == kind && l.lToken == token && l.lFurther == second &&
                   l.lFurther2 == mode;
        });
    };
    EXPECT_TRUE(PumpUntil([&] {
        return stored(1, 5, leg1, leg2, kDir) && stored(3, 7, pair.first, pair.second, 0) && stored(6, 6, 2, 0, 0);
    }));

    // The next logon rebuilds the same rows with the same builders.
    ASSERT_TRUE(LogOff());
    ASSERT_TRUE(LogOn());
    watch = Watch(0);
    ASSERT_NE(watch, nullptr);
    grid = watch->GetGrid();
    check();
}

TEST_F(WatchSpreads, ARepeatedSpreadIsAddedWithTheNoticeEveryTime) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithCombinations());
    const int32_t leg1 = spread.first, leg2 = spread.second;
    const int32_t other1 = market.spreads[1].first, other2 = market.spreads[1].second;
    // NOR and DIR of the same legs are two rows, no notice.
    ASSERT_NO_FATAL_FAILURE(Post(WM_MW_ADD_SPREADS, {{leg1, leg2, kNor}, {leg1, leg2, kDir}}, 0));
    EXPECT_TRUE(Boxes().empty());
    // The same legs and type again: the notice for each repeat, and the rows all the same.
    ASSERT_NO_FATAL_FAILURE(Post(WM_MW_ADD_SPREADS, {{leg1, leg2, kNor}, {other1, other2, kNor}, {leg1, leg2, kDir}}, 2));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{CMarketWatch::kSpreadAlreadySetUp, CMarketWatch::kSpreadAlreadySetUp}));
    for (int p = 2; p < 5; ++p) EXPECT_EQ(Kind(p), 5) << p;
    EXPECT_EQ(Key(3, kMwAttrToken), other1);
    // A repeated pair has its own words.
    platform::ClearMessageBoxRecords();
    ASSERT_NO_FATAL_FAILURE(Post(WM_MW_ADD_CROSS_CURRENCY, {{pair.first, pair.second, 0}, {pair.first, pair.second, 0}}, 5));
    EXPECT_EQ(Boxes(), std::vector<std::string>{CMarketWatch::kPairAlreadySetUp});
    EXPECT_EQ(Kind(6), 7);
}

TEST_F(WatchSpreads, AClosedSpreadPageStillDeliversItsRowsIntact) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithCombinations());
    const int32_t leg1 = spread.first, leg2 = spread.second;
    grid->SelectRow(watch->RowAtPosition(0), 1);
    // The page's array, posted and then overwritten and freed before the watch handles the post.
    auto* page = new std::vector<TOKEN_ITEM_SPD_DATA>{{leg1, leg2, kNor}, {leg1, leg2, kPvr}};
    ASSERT_TRUE(CMarketWatch::PostListItems(watch->GetSafeHwnd(), WM_MW_ADD_SPREADS, page->data(), page->size()));
    std::fill(page->begin(), page->end(), TOKEN_ITEM_SPD_DATA{-1, -1, -1});
    delete page;
    platform::PumpMessages();
    EXPECT_EQ(Kind(0), 5);
    EXPECT_EQ(Key(0, kMwAttrToken), leg1);
    EXPECT_EQ(Key(0, kMwAttrSecond), leg2);
    EXPECT_EQ(Cell(0, 6), "NOR");
    EXPECT_EQ(Cell(1, 6), "PVR");
    // A post the watch never handles frees its copy with the queue (the sanitizer build checks).
    ASSERT_TRUE(CMarketWatch::PostAssetTokens(watch->GetSafeHwnd(), std::vector<int32_t>{1}.data(), 1));
}

// A two-leg row added after its legs and its spread book were broadcast starts from what the local
// database kept of them, before any new picture arrives: the DIR row from the legs' pictures, the
// NOR row from the spread book.
TEST_F(WatchSpreads, ANewTwoLegRowStartsFromTheStoredPicturesOfItsLegsAndBook) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithCombinations());
    const int32_t leg1 = spread.first, leg2 = spread.second;
    ASSERT_NO_FATAL_FAILURE(Leg(leg1, [](testhost::TokenMarketData& d) {
        d.volume = 100, d.lastPrice = 10000;
        d.buy[0] = {10, 10000, 1}, d.sell[0] = {20, 10010, 1};
    }));
    ASSERT_NO_FATAL_FAILURE(Leg(leg2, [](testhost::TokenMarketData& d) {
        d.volume = 50, d.lastPrice = 10100;
        d.buy[0] = {30, 10100, 1}, d.sell[0] = {40, 10120, 1};
    }));
    testhost::SpreadBookQuote book;
    book.leg1 = leg1, book.leg2 = leg2, book.volume = 12;
    book.buyQty = 5, book.buyPrice = 150, book.sellQty = 7, book.sellPrice = 60;
    book.high = 170, book.low = 40, book.last = 90;
    ASSERT_TRUE(host.BroadcastSpreadBook(book));
    // The stores have kept both legs' pictures and trades and the book.
    ASSERT_TRUE(PumpUntil([&] {
        uint8_t answer[kMbpAnswerFOSize] = {};
        ldb_spdmarket_info stored{};
        ldb_market_info traded[2]{};
        return gApp.m_pDB->GetMBPInfoFO(leg1, PackMarketAuction(1, 0), answer) == 0 &&
               gApp.m_pDB->GetMBPInfoFO(leg2, PackMarketAuction(1, 0), answer) == 0 &&
               gApp.m_pDB->GetMarketInfo(leg1, &traded[0]) == 0 && traded[0].VolTradedToday > 0 &&
               gApp.m_pDB->GetMarketInfo(leg2, &traded[1]) == 0 && traded[1].VolTradedToday > 0 &&
               gApp.m_pDB->GetSpdMarketInfo(leg1, leg2, &stored) == 0;
    }));
    ASSERT_NO_FATAL_FAILURE(Post(WM_MW_ADD_SPREADS, {{leg1, leg2, kDir}, {leg1, leg2, kNor}}, 0));
    const int dir = 0, nor = 1;
    // DIR: leg 2's buy less leg 1's sell, and leg 2's sell less leg 1's buy, unmarked.
    EXPECT_EQ(Cell(dir, 11), "0.90");
    EXPECT_EQ(Cell(dir, 9), "20");
    EXPECT_EQ(Cell(dir, 12), "1.20");
    EXPECT_EQ(Cell(dir, 14), "10");
    EXPECT_EQ(Entry(dir, 11), -1);
    // NOR: the spread book's best prices, range and volume, primed ('?').
    EXPECT_EQ(Cell(nor, 11), "1.50");
    EXPECT_EQ(Cell(nor, 9), "5");
    EXPECT_EQ(Cell(nor, 12), "0.60");
    EXPECT_EQ(Cell(nor, 14), "7");
    EXPECT_EQ(Cell(nor, 21), "12");
    EXPECT_EQ(Cell(nor, 27), "1.70");
    EXPECT_EQ(Cell(nor, 28), "0.40");
    EXPECT_EQ(Cell(nor, 15), "0.90");
    EXPECT_EQ(Cell(nor, 8), "?");
    EXPECT_EQ(Cell(nor, 19), "1.00");

    // The PVR row: the DIR quote's gap to the spread book (0.90 - 0.60 for 7, 1.50 - 1.20 for 5).
    ASSERT_NO_FATAL_FAILURE(Post(WM_MW_ADD_SPREADS, {{leg1, leg2, kPvr}}, 2));
    const int pvr = 2;
    EXPECT_EQ(Cell(pvr, 11), "0.30");
    EXPECT_EQ(Cell(pvr, 9), "7");
    EXPECT_EQ(Cell(pvr, 12), "0.30");
    EXPECT_EQ(Cell(pvr, 14), "5");
    // The subscription read the book too: the next picture of a leg leaves the gaps as they are.
    ASSERT_NO_FATAL_FAILURE(Leg(leg1, [](testhost::TokenMarketData& d) { d.volume = 150; }));
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(Cell(pvr, 11), "0.30");
    EXPECT_EQ(Cell(pvr, 9), "7");
    EXPECT_EQ(Cell(pvr, 12), "0.30");
    EXPECT_EQ(Cell(pvr, 14), "5");
}

TEST_F(WatchSpreads, TwoLegRowsFollowTheLegsPicturesAndTheSpreadBook) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithCombinations());
    const int32_t leg1 = spread.first, leg2 = spread.second;
    ASSERT_EQ(pair.first, leg1);
    ASSERT_NO_FATAL_FAILURE(Post(WM_MW_ADD_SPREADS, {{leg1, leg2, kNor}, {leg1, leg2, kDir}, {leg1, leg2, kPvr}}, 0));
    ASSERT_NO_FATAL_FAILURE(Post(WM_MW_ADD_CROSS_CURRENCY, {{pair.first, pair.second, 0}}, 3));
    const int nor = 0, dir = 1, pvr = 2, ratio = 3;

    // Leg 1 trades: NOR shows no spread until both legs have.
    ASSERT_NO_FATAL_FAILURE(Leg(leg1, [](testhost::TokenMarketData& d) {
        d.volume = 100, d.lastPrice = 10000;
        d.buy[0] = {10, 10000, 1}, d.sell[0] = {20, 10010, 1};
    }));
    ASSERT_NO_FATAL_FAILURE(Leg(leg2, [](testhost::TokenMarketData& d) {
        d.buy[0] = {30, 10100, 1}, d.sell[0] = {40, 10120, 1};
    }));
    // DIR: leg 2's buy less leg 1's sell, and leg 2's sell less leg 1's buy.
    ASSERT_TRUE(Shows(dir, 11, "0.90")) << Cell(dir, 11);
    EXPECT_EQ(Cell(dir, 9), "20");
    EXPECT_EQ(Cell(dir, 12), "1.20");
    EXPECT_EQ(Cell(dir, 14), "10");
    EXPECT_EQ(Cell(nor, 19), "");
    // PVR has no spread book to compare with yet: both sides blank.
    EXPECT_EQ(Cell(pvr, 11), "");
    EXPECT_EQ(Cell(pvr, 12), "");
    ASSERT_NO_FATAL_FAILURE(Leg(leg2, [](testhost::TokenMarketData& d) { d.volume = 50, d.lastPrice = 10100; }));
    ASSERT_TRUE(Shows(nor, 19, "1.00"));
    // The first value in an empty cell is not marked.
    EXPECT_EQ(Entry(nor, 19), -1);
    Tick();

    // The quote writers' colours on the DIR row, one leg's picture at a time; before each, the
    // marks of the last have faded.
    struct Case {
        const char* what;
        int32_t token;
        void (*edit)(testhost::TokenMarketData&);
        int waitColumn;
        const char* waitText;
        int buyQty, buyPrice, sellPrice, sellQty;  // entries of 9, 11, 12, 14
    };
    const Case cases[] = {
        {"a buy price that falls paints both buy cells down", leg1,
         [](testhost::TokenMarketData& d) { d.sell[0].price = 10030; }, 11, "0.70", 1, 1, -1, -1},
        {"a sell price that falls paints both sell cells up", leg1,
         [](testhost::TokenMarketData& d) { d.buy[0].price = 10020; }, 12, "1.00", -1, -1, 0, 0},
        {"a quantity alone colours only the quantity", leg2, [](testhost::TokenMarketData& d) { d.buy[0].quantity = 15; },
         9, "15", 1, -1, -1, -1},
        {"a higher buy price paints both buy cells up", leg2,
         [](testhost::TokenMarketData& d) { d.buy[0].price = 10110; }, 11, "0.80", 0, 0, -1, -1},
        {"a higher sell price paints both sell cells down", leg2,
         [](testhost::TokenMarketData& d) { d.sell[0].price = 10130; }, 12, "1.10", -1, -1, 1, 1},
        // Leg 2's last price moves the NOR spread; the DIR quote is the same and stays unmarked.
        {"an unchanged quote leaves every cell alone", leg2, [](testhost::TokenMarketData& d) { d.lastPrice = 10150; },
         -1, nullptr, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Leg(c.token, c.edit));
        if (c.waitText != nullptr) {
            ASSERT_TRUE(Shows(dir, c.waitColumn, c.waitText)) << Cell(dir, c.waitColumn);
        } else {
            // The NOR spread rose with leg 2's last price: marked up.
            ASSERT_TRUE(Shows(nor, 19, "1.50"));
            EXPECT_EQ(Entry(nor, 19), 0);
        }
        EXPECT_EQ(Entry(dir, 9), c.buyQty);
        EXPECT_EQ(Entry(dir, 11), c.buyPrice);
        EXPECT_EQ(Entry(dir, 12), c.sellPrice);
        EXPECT_EQ(Entry(dir, 14), c.sellQty);
        Tick();
    }

    // The spread book: NOR takes its best prices, PVR its gaps from the results that come with
    // it, DIR stays as the legs left it.
    const std::vector<std::string> dirBefore = {Cell(dir, 9), Cell(dir, 11), Cell(dir, 12), Cell(dir, 14)};
    testhost::SpreadBookQuote book;
    book.leg1 = leg1, book.leg2 = leg2, book.volume = 12;
    book.buyQty = 5, book.buyPrice = 150, book.sellQty = 7, book.sellPrice = 60;
    book.high = 170, book.low = 40, book.last = 90;
    ASSERT_TRUE(host.BroadcastSpreadBook(book));
    ASSERT_TRUE(Shows(nor, 11, "1.50"));
    EXPECT_EQ(Cell(nor, 9), "5");
    EXPECT_EQ(Entry(nor, 11), 0);
    EXPECT_EQ(Cell(nor, 12), "0.60");
    EXPECT_EQ(Entry(nor, 12), 1);
    EXPECT_EQ(Cell(nor, 14), "7");
    EXPECT_EQ(Cell(nor, 21), "12");
    EXPECT_EQ(Cell(nor, 27), "1.70");
    EXPECT_EQ(Cell(nor, 28), "0.40");
    EXPECT_EQ(Cell(nor, 15), "0.90");
    EXPECT_EQ(Cell(nor, 8), "");
    // PVR: DIR's buy (0.80) less the book's sell (0.60), the book's buy (1.50) less DIR's sell (1.10).
    EXPECT_EQ(Cell(pvr, 11), "0.20");
    EXPECT_EQ(Cell(pvr, 9), "7");
    EXPECT_EQ(Cell(pvr, 12), "0.40");
    EXPECT_EQ(Cell(pvr, 14), "5");
    EXPECT_EQ((std::vector<std::string>{Cell(dir, 9), Cell(dir, 11), Cell(dir, 12), Cell(dir, 14)}), dirBefore);
    Tick();
    // A falling sell price shows the "up" entry; a buy quantity that alone fell, the "down" one.
    book.sellPrice = 50, book.buyQty = 3;
    ASSERT_TRUE(host.BroadcastSpreadBook(book));
    ASSERT_TRUE(Shows(nor, 12, "0.50"));
    EXPECT_EQ(Entry(nor, 12), 0);
    EXPECT_EQ(Entry(nor, 14), 0);
    EXPECT_EQ(Cell(nor, 9), "3");
    EXPECT_EQ(Entry(nor, 9), 1);
    EXPECT_EQ(Entry(nor, 11), -1);
    Tick();
    // A spread book cut short before its prices is not read beyond its end.
    Bytes cut = testhost::BuildSpreadBook(book, 0);
    PutBE32(cut, 40 + 34, 999);
    cut.resize(40 + 100);
    PutBE16(cut, 38, static_cast<int>(cut.size()));
    ASSERT_NO_FATAL_FAILURE(feed.Send(kStreamCO, cut));
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(Cell(nor, 11), "1.50");
    // The pair's ratios come with the legs' pictures, rounded to four decimals.
    ASSERT_NO_FATAL_FAILURE(Leg(leg1, [](testhost::TokenMarketData& d) { d.buy[0] = {8, 123456, 1}; }));
    ASSERT_NO_FATAL_FAILURE(Leg(pair.second, [](testhost::TokenMarketData& d) {
        d.volume = 10, d.lastPrice = 100000;
        d.buy[0] = {4, 90000, 1}, d.sell[0] = {6, 100000, 1};
    }));
    ASSERT_TRUE(Shows(ratio, 11, "1.2346")) << Cell(ratio, 11);
    EXPECT_EQ(Cell(ratio, 9), "6");
    EXPECT_EQ(Cell(ratio, 15), "0.1000");
    EXPECT_EQ(Cell(ratio, 12), "0.1114");
    EXPECT_EQ(Cell(ratio, 14), "4");
}

TEST_F(WatchSpreads, ABurstOfLegPicturesAndSpreadBooksLeavesTheTwoLegRowsWithTheLastState) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithCombinations());
    const int32_t leg1 = spread.first, leg2 = spread.second, other = pair.second;
    ASSERT_NO_FATAL_FAILURE(Post(WM_MW_ADD_SPREADS, {{leg1, leg2, kNor}, {leg1, leg2, kDir}, {leg1, leg2, kPvr}}, 0));
    ASSERT_NO_FATAL_FAILURE(Post(WM_MW_ADD_CROSS_CURRENCY, {{pair.first, pair.second, 0}}, 3));
    // 2,000 messages, eight to a datagram: six pictures of the three legs, whose prices move up
    // and down, then two spread books. The last datagram ends with a book after the pictures,
    // so the rows' last state takes the last pictures' ratios and the last book's gaps.
    const int32_t tokens[] = {leg1, leg2, other};
    std::map<int32_t, testhost::TokenMarketData> last;
    testhost::SpreadBookQuote lastBook;
    const auto picture = [&](int i) {
        testhost::TokenMarketData d;
        d.token = tokens[i % 3];
        d.volume = 100 + i;
        d.lastPrice = 10000 + (i * 37) % 300 * 5;
        d.buy[0] = {10 + i % 29, d.lastPrice - 5 - i % 4 * 5, 1};
        d.sell[0] = {20 + i % 31, d.lastPrice + 5 + i % 3 * 5, 1};
        last[d.token] = d;
        return testhost::BuildMarketByPrice({d}, testhost::FeedLayout::CO, 0);
    };
    const auto book = [&](int i) {
        testhost::SpreadBookQuote b;
        b.leg1 = leg1, b.leg2 = leg2, b.volume = 10 + i;
        b.buyQty = 5 + i % 7, b.buyPrice = 100 + (i * 13) % 40 * 5;
        b.sellQty = 3 + i % 5, b.sellPrice = 60 + (i * 7) % 30 * 5;
        b.high = 400, b.low = 20, b.last = 90 + i % 9 * 5;
        lastBook = b;
        return testhost::BuildSpreadBook(b, 0);
    };
    constexpr int kMessages = 2000, kPerDatagram = 8;
    std::vector<Bytes> datagrams;
    for (int i = 0; i < kMessages; i += kPerDatagram) {
        std::vector<Bytes> msgs;
        for (int k = i; k < i + kPerDatagram; ++k) msgs.push_back(k - i < 6 ? picture(k) : book(k));
        datagrams.push_back(testhost::BuildDatagram(kStreamCO, msgs, true));
    }
    const int routedBefore = feed.Routed();
    for (size_t at = 0; at < datagrams.size(); at += 32) {
        const size_t end = std::min(datagrams.size(), at + 32);
        for (size_t d = at; d < end; ++d) ASSERT_TRUE(host.SendDatagram(datagrams[d]));
        const int expected = routedBefore + static_cast<int>(end) * kPerDatagram;
        ASSERT_TRUE(PumpUntil([&] { return feed.Routed() >= expected; })) << feed.Routed() - routedBefore;
    }
    ASSERT_NO_FATAL_FAILURE(Settle());
    const int columns[] = {9, 11, 12, 14, 15, 19, 21};
    const auto cells = [&] {
        std::vector<std::string> out;
        for (int position = 0; position < 4; ++position)
            for (int column : columns) out.push_back(std::to_string(position) + "/" + std::to_string(column) + " " + Cell(position, column));
        return out;
    };
    const std::vector<std::string> afterBurst = cells();
    EXPECT_NE(Cell(0, 19), "");  // NOR: the legs' difference
    EXPECT_NE(Cell(1, 11), "");  // DIR
    EXPECT_NE(Cell(2, 11), "");  // PVR
    EXPECT_NE(Cell(3, 11), "");  // the pair's ratio
    // The same last state, one message at a time, each through thread 5 and the watch before the
    // next: every cell stays as the burst left it.
    for (int32_t t : tokens)
        ASSERT_NO_FATAL_FAILURE(feed.Send(kStreamCO, testhost::BuildMarketByPrice({last[t]}, testhost::FeedLayout::CO, 0)));
    ASSERT_NO_FATAL_FAILURE(feed.Send(kStreamCO, testhost::BuildSpreadBook(lastBook, 0)));
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(cells(), afterBurst);
}

// A burst of one pair's spread books leaves the normal row's cells, their colours and marks as
// the same books one at a time do: each cell shows the last book's value in the colour of its
// own last change, which the burst's net change would often not give.
TEST_F(WatchSpreads, ABurstOfSpreadBooksColoursTheNormalRowAsTheBooksOneByOneDo) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithCombinations());
    const int32_t leg1 = spread.first, leg2 = spread.second;
    ASSERT_NO_FATAL_FAILURE(Post(WM_MW_ADD_SPREADS, {{leg1, leg2, kNor}}, 0));
    const int nor = 0;
    // Prices up, down and back, quantities that move alone at an unchanged price, the traded
    // quantity, high, low and last price moving. The last two books: the buy price and the last
    // price rise far above the start and fall back part of the way.
    constexpr int kBooks = 96, kPerDatagram = 8;
    const auto bookOf = [&](int i) {
        testhost::SpreadBookQuote b;
        b.leg1 = leg1, b.leg2 = leg2, b.volume = 10 + i / 3;
        b.buyQty = 5 + i % 7, b.buyPrice = 100 + (i * 13) % 9 * 5;
        b.sellQty = 3 + i % 5, b.sellPrice = 160 - (i * 7) % 6 * 5;
        b.high = 200 + i % 4 * 5, b.low = 40 - i % 3 * 5, b.last = 90 + i % 11 * 5;
        if (i >= kBooks - 2) b.buyPrice = b.last = i == kBooks - 2 ? 300 : 250;
        return b;
    };
    testhost::SpreadBookQuote first = bookOf(0);
    first.buyPrice = first.last = 50;
    const auto startOver = [&] {
        ASSERT_TRUE(host.BroadcastSpreadBook(first));
        ASSERT_TRUE(Shows(nor, 15, "0.50")) << Cell(nor, 15);
        ASSERT_NO_FATAL_FAILURE(Settle());
        Tick();
    };
    const int columns[] = {8, 9, 11, 12, 14, 15, 21, 27, 28};
    // Each column's text and, while it is marked, its colour entry.
    const auto state = [&] {
        std::vector<std::string> out;
        for (int column : columns)
            out.push_back(std::to_string(column) + ": " + Cell(nor, column) + " " + std::to_string(Entry(nor, column)));
        return out;
    };

    ASSERT_NO_FATAL_FAILURE(startOver());
    std::vector<Bytes> datagrams;
    for (int i = 0; i < kBooks; i += kPerDatagram) {
        std::vector<Bytes> msgs;
        for (int k = i; k < i + kPerDatagram; ++k) msgs.push_back(testhost::BuildSpreadBook(bookOf(k), 0));
        datagrams.push_back(testhost::BuildDatagram(kStreamCO, msgs, true));
    }
    // Sent without the watch's thread taking any between them: they reach it as a burst.
    const int routedBefore = feed.Routed();
    for (const Bytes& d : datagrams) ASSERT_TRUE(host.SendDatagram(d));
    ASSERT_TRUE(PumpUntil([&] { return feed.Routed() >= routedBefore + kBooks; })) << feed.Routed() - routedBefore;
    ASSERT_NO_FATAL_FAILURE(Settle());
    const std::vector<std::string> burst = state();
    EXPECT_EQ(Cell(nor, 11), "2.50");
    EXPECT_EQ(Entry(nor, 11), 1);  // 0.50 before the burst, but the last change was a fall
    EXPECT_EQ(Cell(nor, 15), "2.50");
    EXPECT_EQ(Entry(nor, 15), 1);

    ASSERT_NO_FATAL_FAILURE(startOver());
    for (int i = 0; i < kBooks; ++i) {
        ASSERT_NO_FATAL_FAILURE(feed.Send(kStreamCO, testhost::BuildSpreadBook(bookOf(i), 0)));
        ASSERT_NO_FATAL_FAILURE(Settle());
    }
    EXPECT_EQ(state(), burst);
}

// The two-leg rows' writers compare a quote with what each cell shows, also when another writer
// (here a spread added over the rows from the list page) rewrote the cells since the last quote:
// the same quotes as before show again in full, coloured against what the new rows showed.
TEST_F(WatchSpreads, AQuoteAfterASpreadWasAddedOverTheRowComparesWithTheNewRowsCells) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithCombinations());
    const auto [a1, a2] = spread;
    const auto [b1, b2] = market.spreads[1];
    ASSERT_NO_FATAL_FAILURE(Post(WM_MW_ADD_SPREADS, {{a1, a2, kNor}, {a1, a2, kDir}}, 0));
    const int nor = 0, dir = 1;
    // The same DIR quote from either pair of legs: 0.90 for 20 against 1.20 for 10.
    const auto quoteLegs = [&](int32_t leg1, int32_t leg2) {
        ASSERT_NO_FATAL_FAILURE(Leg(leg1, [](testhost::TokenMarketData& d) {
            d.buy[0] = {10, 10000, 1}, d.sell[0] = {20, 10010, 1};
        }));
        ASSERT_NO_FATAL_FAILURE(Leg(leg2, [](testhost::TokenMarketData& d) {
            d.buy[0] = {30, 10100, 1}, d.sell[0] = {40, 10120, 1};
        }));
        ASSERT_NO_FATAL_FAILURE(Settle());
    };
    const auto bookOf = [](int32_t leg1, int32_t leg2) {
        testhost::SpreadBookQuote b;
        b.leg1 = leg1, b.leg2 = leg2, b.volume = 12;
        b.buyQty = 5, b.buyPrice = 150, b.sellQty = 7, b.sellPrice = 60;
        b.high = 170, b.low = 40, b.last = 90;
        return b;
    };
    ASSERT_NO_FATAL_FAILURE(quoteLegs(a1, a2));
    ASSERT_TRUE(Shows(dir, 11, "0.90")) << Cell(dir, 11);
    ASSERT_TRUE(host.BroadcastSpreadBook(bookOf(a1, a2)));
    ASSERT_TRUE(Shows(nor, 11, "1.50")) << Cell(nor, 11);
    Tick();

    ASSERT_NO_FATAL_FAILURE(Post(WM_MW_ADD_SPREADS, {{b1, b2, kNor}, {b1, b2, kDir}}, 0));
    ASSERT_EQ(Key(nor, kMwAttrToken), b1);
    ASSERT_EQ(Key(dir, kMwAttrSecond), b2);
    // The new rows show another quote than the old ones did.
    ASSERT_NE(Cell(nor, 11), "1.50");
    ASSERT_NE(Cell(dir, 11), "0.90");
    Tick();
    ASSERT_NO_FATAL_FAILURE(quoteLegs(b1, b2));
    ASSERT_TRUE(host.BroadcastSpreadBook(bookOf(b1, b2)));
    ASSERT_TRUE(Shows(nor, 11, "1.50")) << Cell(nor, 11);
    ASSERT_NO_FATAL_FAILURE(Settle());
    const struct {
        int position, column;
        const char* text;
        int entry;
    } expected[] = {
        // DIR from empty sides: every cell up.
        {dir, 9, "20", 0}, {dir, 11, "0.90", 0}, {dir, 12, "1.20", 0}, {dir, 14, "10", 0},
        // NOR from the new row's zeros: a higher sell price is the "down" entry.
        {nor, 9, "5", 0}, {nor, 11, "1.50", 0}, {nor, 12, "0.60", 1}, {nor, 14, "7", 1},
        {nor, 15, "0.90", 0}, {nor, 27, "1.70", 0}, {nor, 28, "0.40", 0}, {nor, 8, "", -1},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(Cell(e.position, e.column), e.text) << "position " << e.position << " column " << e.column;
        EXPECT_EQ(Entry(e.position, e.column), e.entry) << "position " << e.position << " column " << e.column;
    }
}

TEST_F(WatchSpreads, AssetRowsFollowTheHostsAssetData) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithCombinations());
    ASSERT_NO_FATAL_FAILURE(PostAssets({1}, 0));
    ASSERT_EQ(Kind(0), 6);
    struct Case {
        testhost::AssetQuote quote;
        const char* buy;
        int buyEntry;
        const char* sell;
        int sellEntry;
        const char* buyYield;
    };
    // Buy prices in the normal entries, sell prices reversed.
    const Case cases[] = {{{1, 10050, 450, 10070, 440}, "100.50", 0, "100.70", 1, "4.50"},
                          {{1, 10040, 455, 10060, 445}, "100.40", 1, "100.60", 0, "4.55"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buy);
        ASSERT_TRUE(host.BroadcastAssetData(c.quote));
        ASSERT_TRUE(Shows(0, 11, c.buy)) << Cell(0, 11);
        EXPECT_EQ(Entry(0, 11), c.buyEntry);
        EXPECT_EQ(Cell(0, 12), c.sell);
        EXPECT_EQ(Entry(0, 12), c.sellEntry);
        EXPECT_EQ(Cell(0, 10), c.buyYield);
        EXPECT_EQ(Cell(0, 8), "");
        Tick();
    }
    EXPECT_EQ(Cell(0, 13), "4.45");
    // Another asset's data leaves the row alone; a 7214 cut before its sell price is not read.
    ASSERT_TRUE(host.BroadcastAssetData({2, 20000, 100, 20010, 100}));
    Bytes cut = testhost::BuildAssetData({1, 10010, 400, 10090, 400}, 0);
    cut.resize(40 + 60);
    PutBE16(cut, 38, static_cast<int>(cut.size()));
    ASSERT_NO_FATAL_FAILURE(feed.Send(kStreamCO, cut));
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(Cell(0, 11), "100.40");
    EXPECT_EQ(Cell(0, 12), "100.60");
}

}  // namespace
