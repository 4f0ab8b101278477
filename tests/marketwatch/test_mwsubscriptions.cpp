// The subscriptions on thread 5: what the watches and the option chain post to the real thread
// handler after a logon, one table of messages with what the maps hold after each.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "calculators/optionchain.h"
#include "tests/marketwatch/marketwatch_fixture.h"

using namespace mwtest;

namespace {

// Looked up again at each use, because the handler window is there only after the logon; the test
// asserts that it is not null before the first post.
HWND Handler() { return gApp.GetWindowHandle(WT_MARKET_WATCH_THREAD_HANDLER, 0); }

// A watch (1, 2 and so on) posts a held record, the option chain one with iHeld 0. The underlying
// comes from the caller; the step for the chain's own contract passes 0.
void Subscribe(int32_t token, int subscriber, int32_t underlying) {
    auto* record = new MW_SUBSCRIPTION;
    record->iMarketKind = 1;
    record->lUnderlyingToken = underlying;
    record->iSubscriber = subscriber;
    record->iHeld = subscriber == kOptionChainSubscriber ? 0 : 1;
    // Seven bytes: the six letters and the terminating zero.
    std::memcpy(record->szInstrument, "OPTIDX", 7);
    // PostSubscription takes the record over whether or not the post succeeds, so it must not be
    // deleted here.
    ASSERT_TRUE(CMktWatchThrdHndlr::PostSubscription(token, record));
}
void Unsubscribe(int32_t token, int subscriber) {
    ASSERT_TRUE(::PostMessage(Handler(), WM_MW_UNSUBSCRIBE, static_cast<WPARAM>(token), subscriber));
}
// The length is in bytes. Eight cover both legs; a caller passes 4 to send a node that ends after
// the first leg.
void PostLegs(UINT msg, int subscriber, int32_t a, int32_t b, WORD length = 8) {
    const int32_t legs[2] = {a, b};
    ASSERT_TRUE(gApp.m_Utility.PostToWindow(Handler(), msg, static_cast<WORD>(subscriber), legs, length));
}
// The watch travels in the data as the first of three 32-bit fields, 12 bytes in all, so the word
// that PostLegs uses for the subscriber is 0 here.
void Asset(int watch, int flag, int32_t asset) {
    const int32_t fields[3] = {watch, flag, asset};
    ASSERT_TRUE(gApp.m_Utility.PostToWindow(Handler(), WM_MW_SUBSCRIBE_ASSET, 0, fields, sizeof fields));
}

using Counts6 = std::array<int32_t, 6>;

// Invented tokens: two contracts on one underlying, a contract only the chain shows, two legs.
constexpr int32_t kChainUnderlying = 601, kCall = 41001, kPut = 41002, kChainOnly = 41003;
constexpr int32_t kLegA = 42001, kLegB = 42002;

// The option chain (subscriber 6, whose entries are not held) as the logon makes it.
class MarketWatchSubscriptions : public MarketWatchFixture {
protected:
    // The chain's class has to be registered before LogOn, since the test expects the logon to
    // have made its window.
    void SetUp() override {
        MarketWatchFixture::SetUp();
        COptionChain::Register();
    }
    // The registration is static and would outlive the fixture, so it is taken back by name for
    // the tests that follow.
    void TearDown() override {
        MarketWatchFixture::TearDown();
        CAppFactory::UnregisterClass("COptionChain");
    }
};

}  // namespace

// The steps run against one handler and build on each other: the counts a step expects include
// what the earlier ones left, so moving or removing a step changes the numbers after it.
TEST_F(MarketWatchSubscriptions, MessagesPostedToThread5KeepItsMaps) {
    ASSERT_TRUE(LogOn());
    ASSERT_NE(Handler(), nullptr);
    ASSERT_NE(dynamic_cast<COptionChain*>(gApp.GetWindow(WT_OPTION_CHAIN, 0)), nullptr);
    // act posts from the test, check then reads the handler's maps. An empty text marks the second
    // half of the step before it, split off so that the state in between can be checked too.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::function<void(const CMktWatchThrdHndlr&)> check;
    };
    const std::vector<Step> steps = {
        {"watch 1 shows a contract", [] { Subscribe(kCall, 1, kChainUnderlying); },
         [](const CMktWatchThrdHndlr& h) {
             ASSERT_NE(h.FindSubscription(kCall, 1), nullptr);
             EXPECT_EQ(h.FindSubscription(kCall, 1)->iHeld, 1);
             // Slot n - 1 counts subscriber n, so watch 1 raises the first of the six.
             EXPECT_EQ(h.FindTokenData(kCall)->nCount, (Counts6{1, 0, 0, 0, 0, 0}));
             // Subscribing the contract also makes an entry for its underlying, marked by expiry
             // -1 and option type XX, which lists the contracts that depend on it.
             const MW_SUBSCRIPTION* u = h.FindSubscription(kChainUnderlying, 1);
             ASSERT_NE(u, nullptr);
             EXPECT_EQ(u->lExpiry, -1);
             EXPECT_STREQ(u->szOptionType, "XX");
             EXPECT_EQ(u->arrDependents, std::vector<int32_t>{kCall});
         }},
        {"watch 2 shows the same contract: one entry, a count each", [] { Subscribe(kCall, 2, kChainUnderlying); },
         [](const CMktWatchThrdHndlr& h) {
             EXPECT_EQ(h.CountSubscriptions(kCall), 1u);
             EXPECT_EQ(h.FindTokenData(kCall)->nCount, (Counts6{1, 1, 0, 0, 0, 0}));
         }},
        {"watch 1 adds it twice, and a second contract of the underlying",
         [] {
             Subscribe(kCall, 1, kChainUnderlying);
             Subscribe(kPut, 1, kChainUnderlying);
         },
         [](const CMktWatchThrdHndlr& h) {
             // Watch 1 has now posted this contract in two steps, which gives 2; watch 2's single
             // post stays 1.
             EXPECT_EQ(h.FindTokenData(kCall)->nCount, (Counts6{2, 1, 0, 0, 0, 0}));
             // kCall has been subscribed three times by now but is listed once, in order of
             // arrival before kPut.
             EXPECT_EQ(h.FindSubscription(kChainUnderlying, 1)->arrDependents, (std::vector<int32_t>{kCall, kPut}));
         }},
        {"the option chain shows a held contract and lets it go: the entry stays",
         [] {
             Subscribe(kCall, kOptionChainSubscriber, kChainUnderlying);
             Unsubscribe(kCall, kOptionChainSubscriber);
         },
         [](const CMktWatchThrdHndlr& h) {
             ASSERT_NE(h.FindSubscription(kCall, 1), nullptr);
             // The chain's record carried iHeld 0, but the entry keeps the 1 from the watch and so
             // survives the chain's unsubscription.
             EXPECT_EQ(h.FindSubscription(kCall, 1)->iHeld, 1);
             EXPECT_EQ(h.FindTokenData(kCall)->nCount, (Counts6{2, 1, 0, 0, 0, 0}));
         }},
        {"a contract only the chain shows goes with its unsubscription",
         [] { Subscribe(kChainOnly, kOptionChainSubscriber, 0); },
         [](const CMktWatchThrdHndlr& h) {
             // Subscriber 6 posted this entry and it is found with 1, so the second argument does
             // not name the subscriber.
             ASSERT_NE(h.FindSubscription(kChainOnly, 1), nullptr);
             EXPECT_EQ(h.FindSubscription(kChainOnly, 1)->iHeld, 0);
         }},
        {"", [] { Unsubscribe(kChainOnly, kOptionChainSubscriber); },
         [](const CMktWatchThrdHndlr& h) { EXPECT_EQ(h.FindSubscription(kChainOnly, 1), nullptr); }},
        {"unsubscriptions without subscriptions leave the counters at 0",
         [] {
             // Watch 3 never took kCall and watch 2 never took kPut; the chain has already given
             // kChainOnly back.
             Unsubscribe(kCall, 3);
             Unsubscribe(kPut, 2);
             Unsubscribe(kChainOnly, kOptionChainSubscriber);
             Unsubscribe(43001, 1);  // never subscribed at all
             Unsubscribe(0, 1);
         },
         [](const CMktWatchThrdHndlr& h) {
             EXPECT_EQ(h.FindTokenData(kCall)->nCount, (Counts6{2, 1, 0, 0, 0, 0}));
             EXPECT_EQ(h.FindTokenData(kPut)->nCount, (Counts6{1, 0, 0, 0, 0, 0}));
             // The counters outlive the entry: kChainOnly's subscription is gone, yet its token
             // data is still found, all zeros.
             EXPECT_EQ(h.FindTokenData(kChainOnly)->nCount, (Counts6{0, 0, 0, 0, 0, 0}));
             // An unsubscription does not create token data for an unknown token.
             EXPECT_EQ(h.FindTokenData(43001), nullptr);
         }},
        {"a watch's unsubscriptions lower its count; the entry stays",
         [] {
             Unsubscribe(kCall, 1);
             Unsubscribe(kCall, 1);
             // The count was 2, so this third one finds 0 and must leave it there instead of going
             // to -1.
             Unsubscribe(kCall, 1);
         },
         [](const CMktWatchThrdHndlr& h) {
             EXPECT_EQ(h.FindTokenData(kCall)->nCount, (Counts6{0, 1, 0, 0, 0, 0}));
             EXPECT_NE(h.FindSubscription(kCall, 1), nullptr);
         }},
        {"a spread of two watches sits under both keys once",
         [] {
             PostLegs(WM_MW_SUBSCRIBE_SPREAD, 1, kLegA, kLegB);
             PostLegs(WM_MW_SUBSCRIBE_SPREAD, 2, kLegA, kLegB);
         },
         [](const CMktWatchThrdHndlr& h) {
             const MW_LEG_PAIR* byLeg1 = h.FindPair(kLegA, kLegB);
             ASSERT_NE(byLeg1, nullptr);
             // Both keys lead to the same node, so a change of its reference count shows from
             // either side.
             EXPECT_EQ(byLeg1, h.FindPair(kLegA, kLegB, true));
             EXPECT_EQ(byLeg1->nRefCount, 2);
             // The second watch raises only the count; the node keeps the subscriber that came
             // first.
             EXPECT_EQ(byLeg1->iSubscriber, 1);
         }},
        {"one unsubscription keeps it", [] { PostLegs(WM_MW_UNSUBSCRIBE_SPREAD, 1, kLegA, kLegB); },
         [](const CMktWatchThrdHndlr& h) { EXPECT_EQ(h.FindPair(kLegA, kLegB, true)->nRefCount, 1); }},
        {"the second takes it from both keys; a node too short is dropped",
         [] {
             PostLegs(WM_MW_UNSUBSCRIBE_SPREAD, 2, kLegA, kLegB);
             // Four bytes hold just the first leg. The legs are reversed against the spread, so a
             // node wrongly stored here could not be mistaken for it.
             PostLegs(WM_MW_ADD_PAIR, 3, kLegB, kLegA, 4);
             PostLegs(WM_MW_REMOVE_PAIR, 3, kLegB, 0);
         },
         [](const CMktWatchThrdHndlr& h) {
             EXPECT_EQ(h.FindPair(kLegA, kLegB), nullptr);
             EXPECT_EQ(h.FindPair(kLegA, kLegB, true), nullptr);
             EXPECT_EQ(h.FindPair(kLegB, kLegA), nullptr);
         }},
        {"a cross-currency pair comes and goes the same way",
         [] { PostLegs(WM_MW_ADD_PAIR, 3, kLegB, kLegA); },
         [](const CMktWatchThrdHndlr& h) { EXPECT_NE(h.FindPair(kLegB, kLegA, true), nullptr); }},
        {"", [] { PostLegs(WM_MW_REMOVE_PAIR, 3, kLegB, kLegA); },
         [](const CMktWatchThrdHndlr& h) { EXPECT_EQ(h.FindPair(kLegB, kLegA), nullptr); }},
        {"assets are counted per watch; out-of-range ones change nothing",
         [] {
             Asset(1, 1, kChainUnderlying);
             Asset(2, 0, kChainUnderlying);
             // Assets have five slots, one fewer than the token counters, so subscriber 6 is out
             // of range here.
             Asset(6, 0, kChainUnderlying);
             Asset(1, 0, 1001);
             Asset(1, 0, 0);
         },
         [](const CMktWatchThrdHndlr& h) {
             const tagAssetTokenMapData* a = h.FindAsset(kChainUnderlying);
             ASSERT_NE(a, nullptr);
             EXPECT_EQ(a->nCount, (std::array<int32_t, 5>{1, 1, 0, 0, 0}));
             // Watch 1 sent flag 1 and watch 2 then sent 0; the later 0 does not clear it.
             EXPECT_EQ(a->iAssetFlag, 1);
             EXPECT_EQ(h.FindAsset(1001), nullptr);
         }},
        {"the asset stays while a watch counts it, and goes with the last",
         [] {
             ::PostMessage(Handler(), WM_MW_UNSUBSCRIBE_ASSET, 1, kChainUnderlying);
             ::PostMessage(Handler(), WM_MW_UNSUBSCRIBE_ASSET, 1, kChainUnderlying);
         },
         [](const CMktWatchThrdHndlr& h) {
             ASSERT_NE(h.FindAsset(kChainUnderlying), nullptr);
             // Two unsubscriptions met a count of 1, so watch 1 stops at 0, and watch 2's count
             // keeps the asset.
             EXPECT_EQ(h.FindAsset(kChainUnderlying)->nCount, (std::array<int32_t, 5>{0, 1, 0, 0, 0}));
         }},
        {"", [] { ::PostMessage(Handler(), WM_MW_DROP_WATCH_ASSETS, 2, 0); },
         [](const CMktWatchThrdHndlr& h) { EXPECT_EQ(h.FindAsset(kChainUnderlying), nullptr); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // The check relies on the step's posts having been handled. If it cannot run, the test
        // ends, as later steps need this state.
        ASSERT_TRUE(OnHandler(step.check));
    }

    // The chain's registrations answer whether they cleared.
    const HWND h = Handler();
    ::PostMessage(h, WM_OC_SET_INDEX_TOKEN, kChainUnderlying, 0);
    ::PostMessage(h, WM_OC_SET_UNDERLYING_TOKEN, kCall, 0);
    // 602 is not the registered 601, so the answer is 0 and both registrations stay.
    EXPECT_EQ(::SendMessage(h, WM_OC_CLEAR_INDEX_TOKEN, kChainUnderlying + 1, 0), 0);
    ASSERT_TRUE(OnHandler([](const CMktWatchThrdHndlr& handler) {
        EXPECT_EQ(handler.GetOcIndexToken(), kChainUnderlying);
        EXPECT_EQ(handler.GetOcUnderlyingToken(), kCall);
    }));
    // With the matching token the answer is 1, and the getter returns 0 afterwards.
    EXPECT_EQ(::SendMessage(h, WM_OC_CLEAR_INDEX_TOKEN, kChainUnderlying, 0), 1);
    EXPECT_EQ(::SendMessage(h, WM_OC_CLEAR_UNDERLYING_TOKEN, kCall, 0), 1);
    ASSERT_TRUE(OnHandler([](const CMktWatchThrdHndlr& handler) {
        EXPECT_EQ(handler.GetOcIndexToken(), 0);
        EXPECT_EQ(handler.GetOcUnderlyingToken(), 0);
    }));
}

namespace {
class SubscriptionRecords : public SessionFixture {};
}  // namespace

// A record that never reaches the handler is freed all the same (the sanitizer build sees a leak
// otherwise): by its sender when the post fails, by the post's release when the handler goes
// with the post still queued.
TEST_F(SubscriptionRecords, ARecordTheHandlerNeverHandlesIsFreed) {
    // No handler window is registered yet, so the post fails.
    EXPECT_FALSE(CMktWatchThrdHndlr::PostSubscription(1001, new MW_SUBSCRIPTION));
    auto handler = std::make_unique<CMktWatchThrdHndlr>();
    // The window is made on the test's own thread, so the record stays queued until the test
    // pumps.
    ASSERT_TRUE(handler->CreateHidden("Thread Handler"));
    gApp.RegisterWindow(WT_MARKET_WATCH_THREAD_HANDLER, handler.get());
    auto* record = new MW_SUBSCRIPTION;
    // The vector owns memory of its own, so the release has to destroy the record as its real
    // type.
    record->arrDependents = {1002, 1003};
    EXPECT_TRUE(CMktWatchThrdHndlr::PostSubscription(1001, record));
    // The handler must go before the pumping, or it would receive the record and free it itself.
    handler.reset();
    platform::PumpMessages();
}
