// The order window initiator: how it completes a request and which window it takes, driven by
// the order keys pressed on the market watch after a real logon.
#include <cstring>

#include "core/zpmemorymgr.h"
#include "orders/ordertext.h"
#include "resources/resources.h"
#include "tests/orderentry/orderentry_fixture.h"

namespace oetest {
namespace {

using ordertext::Text;

TEST(InitiatorBookLetters, MapToTheirBookCodes) {
    resources::Install();
    const std::pair<const char*, const char*> cases[] = {
        {"n", "RL"}, {"N", "RL"}, {"RL", "RL"}, {"X", "RL"}, {"", "RL"}, {"o", "OL"}, {"O", "OL"},
        {"d", "RD"}, {"D", "RD"}, {"a", "AU"}, {"A", "AU"},
    };
    for (const auto& [letter, book] : cases) EXPECT_EQ(COTInitiatorImpl::MapBookLetter(letter), book) << letter;
}

class InitiatorTest : public OrderEntryFixture {
protected:
    static ldb_orderdefaults_info& Defaults() { return gApp.m_OrderDefaults[1]; }
    static ORDER_ACTION_REQUEST Shown() { return *Order()->GetRequest(); }
    // The initiator as a requesting window calls it.
    static void Initiate(const ORDER_ACTION_REQUEST& r) { GetOTInitiator()->InitiateOrderWindow(r); }
};

TEST_F(InitiatorTest, F1WithNoRowOpensTheEmptyBuyFormOfTheDerivativesMarket) {
    ASSERT_NE(Order(), nullptr) << "the logon pre-creates the order window";
    EXPECT_FALSE(OrderShown());
    ASSERT_TRUE(OpenOrder(1));
    const ORDER_ACTION_REQUEST r = Shown();
    EXPECT_EQ(r.nSide, 1);
    EXPECT_EQ(r.nAction, kActionNewOrder);
    EXPECT_EQ(r.nMarket, 1);
    EXPECT_EQ(Text(r.cBook), "RL");
    EXPECT_EQ(Text(r.cInstrument), "FUTBLN");
    EXPECT_EQ(Text(r.cSymbol), "SYMBOL");
    EXPECT_EQ(Text(r.cSeries), "");
    EXPECT_EQ(Text(r.cExpiryDate), "DDMMMYYYY");
    EXPECT_EQ(Text(r.cStrikePrice), "");
    EXPECT_EQ(Text(r.cOptionType), "");
    EXPECT_EQ(Text(r.cPrice), "0000000.00");
    EXPECT_EQ(Text(r.cQuantity), "ORD QTY");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(InitiatorTest, TheSystemInformationGivesTheOrderFormsValues) {
    const CMarketSession& co = gApp.m_MarketSession[1];
    EXPECT_EQ(co.FallbackOrderQuantity(), 25);
    EXPECT_EQ(co.m_nOpenCloseAllowed, 1);
    EXPECT_EQ(co.m_nCoverAllowed, 1);
    EXPECT_EQ(co.SettlementPeriod(0), 1);
    EXPECT_EQ(co.SettlementPeriod(2), 3);
    EXPECT_EQ(CUtility::GetSymbolIndex("FUTBLN"), 203);
}

TEST_F(InitiatorTest, TheQuantityFollowsTheQuantityMode) {
    struct CASE {
        int16_t mode;
        const char* defaultQuantity;
        const char* expected;
    };
    // Mode 2 takes the default quantity, or the host's fallback quantity (25) when it reads as 0.
    const CASE cases[] = {{0, "", "ORD QTY"}, {2, "40", "40"}, {2, "0", "25"}, {2, "", "25"}};
    for (const CASE& c : cases) {
        Defaults() = ldb_orderdefaults_info{};
        Defaults().iValues[0] = c.mode;
        ordertext::Put(Defaults().cText1, c.defaultQuantity);
        ASSERT_TRUE(OpenOrder(1)) << c.mode << " " << c.defaultQuantity;
        EXPECT_EQ(Text(Shown().cQuantity), c.expected) << c.mode << " " << c.defaultQuantity;
        ASSERT_TRUE(EscapeOrder());
    }
}

TEST_F(InitiatorTest, TheDefaultsGiveRemarksAccountAndBook) {
    Defaults() = ldb_orderdefaults_info{};
    Defaults().iValues[1] = 1;  // regular lot
    Defaults().iValues[2] = 2;  // the default client account
    ordertext::Put(Defaults().cText2, "NIGHT DESK");
    ordertext::Put(Defaults().cText3, "CLIVA01");
    gApp.m_nColDefault = 1;
    ASSERT_TRUE(OpenOrder(2));
    const ORDER_ACTION_REQUEST r = Shown();
    EXPECT_EQ(r.nSide, 2);
    EXPECT_EQ(Text(r.cRemarks), "NIGHT DESK");
    EXPECT_EQ(r.nAccountKind, 2);
    EXPECT_EQ(Text(r.cAccount), "CLIVA01");
    EXPECT_EQ(r.lColFlag, 1);
    ASSERT_TRUE(EscapeOrder());
    // The own account: the member's id.
    Defaults().iValues[2] = 1;
    ASSERT_TRUE(OpenOrder(1));
    EXPECT_EQ(Shown().nAccountKind, 1);
    EXPECT_EQ(Text(Shown().cAccount), "M0001");
}

TEST_F(InitiatorTest, ATenCharacterAccountArrivesWholeAndTheAuctionNumberStays) {
    // The previous order's account is kept: ten characters fill the request's field to its end,
    // and the auction number right behind it is left as the requester gave it.
    CLIENT_DETAIL& last = gApp.m_ClientDetail[1];
    last.b = 1;
    last.c = 2;
    std::strcpy(last.t1, "CLIVA01234");
    ORDER_ACTION_REQUEST r{};
    r.nSide = 1;
    r.nAction = kActionNewOrder;
    r.nRequester = kRequesterAuction;
    r.nAuctionNumber = 0x0707;
    Initiate(r);
    ASSERT_TRUE(PumpUntil([] { return OrderShown() && Order()->GetRequest() != nullptr; }));
    EXPECT_EQ(std::string(Shown().cAccount, sizeof Shown().cAccount), "CLIVA01234");
    EXPECT_EQ(Text(Shown().cAccount), "CLIVA01234");
    EXPECT_EQ(Shown().nAuctionNumber, 0x0707);
    EXPECT_EQ(Shown().nAccountKind, 2);
}

TEST_F(InitiatorTest, AQuickCancellationCarriesTheInstrumentPlaceholder) {
    PressOnWatch(Qt::Key_F3, Qt::ShiftModifier);
    ASSERT_TRUE(PumpUntil([] { return OrderShown() && Order()->GetRequest() != nullptr; }));
    const ORDER_ACTION_REQUEST r = Shown();
    EXPECT_EQ(r.nAction, kActionQuickCancel);
    EXPECT_EQ(Text(r.cInstrument), "INSTR");
    EXPECT_EQ(Text(r.cSymbol), "SYMBOL");
    EXPECT_EQ(Text(r.cStrikePrice), "");
    EXPECT_EQ(Text(r.cOptionType), "");
}

TEST_F(InitiatorTest, ADerivativeWhileOnlyTheCashMarketIsLoggedOnGivesTheEmptyCashForm) {
    // Only the cash market's session is on: the derivatives market's is off meanwhile.
    gApp.m_MarketSession[1].m_bActive.Store(0);
    gApp.m_MarketSession[0].m_bActive.Store(1);
    gApp.m_nMarket = 0;
    ORDER_ACTION_REQUEST r{};
    r.nSide = 1;
    r.nAction = kActionNewOrder;
    r.nRequester = kRequesterMarketWatch;
    ordertext::Put(r.cInstrument, "FUTBLN");  // 203 in the host's instrument master
    ordertext::Put(r.cSymbol, "AURIVA");
    Initiate(r);
    ASSERT_TRUE(PumpUntil([] { return OrderShown() && Order()->GetRequest() != nullptr; }));
    const ORDER_ACTION_REQUEST shown = Shown();
    gApp.m_MarketSession[0].m_bActive.Store(0);
    gApp.m_MarketSession[1].m_bActive.Store(1);
    gApp.m_nMarket = 1;
    EXPECT_EQ(shown.nMarket, 0);
    EXPECT_EQ(Text(shown.cInstrument), "EQUITY");
    EXPECT_EQ(Text(shown.cSymbol), "SYMBOL");
    EXPECT_EQ(Text(shown.cSeries), "SE");
    EXPECT_EQ(Text(shown.cExpiryDate), "");
}

TEST_F(InitiatorTest, AKnownContractTakesItsRegularLot) {
    ORDER_ACTION_REQUEST r{};
    r.nSide = 1;
    r.nAction = kActionNewOrder;
    r.nRequester = kRequesterMarketWatch;
    ordertext::Put(r.cInstrument, "FUTBLN");
    ordertext::Put(r.cSymbol, "AURIVA");
    char expiry[16] = {};
    CUtility::SecondsToDateText(testhost::ExpiryAhead(0, testhost::MarketSpec{}.firstExpiry), expiry);
    ordertext::Put(r.cExpiryDate, expiry);
    ordertext::Put(r.cStrikePrice, "-1");
    Initiate(r);
    ASSERT_TRUE(PumpUntil([] { return OrderShown() && Order()->GetRequest() != nullptr; }));
    EXPECT_EQ(Shown().nMarket, 1);
    EXPECT_EQ(Text(Shown().cQuantity), "10");
}

class WindowTakingTest : public InitiatorTest {
protected:
    // A stand-in of a partner entry window (trade or multi-leg), made as the logon makes them.
    class CPartner : public CMDIChildView {
    public:
        explicit CPartner(int type) : CMDIChildView(type) {}
    };
    CMDIChild* MakePartner(int type) {
        const char* cls = type == WT_TRADE_WINDOW ? "CTradeWindow" : "CMultiLegOrderWindow";
        CAppFactory::RegisterViewClass(cls, [type] { return static_cast<CMDIChildView*>(new CPartner(type)); });
        registered.push_back(cls);
        CAppFactory factory;
        CMDIChild* frame = type == WT_TRADE_WINDOW ? factory.CreateTradeWindow(1) : factory.CreateMultiLegOrderWindow(1);
        if (frame != nullptr) frame->ShowWindow(SW_HIDE);
        return frame;
    }
    void TearDown() override {
        for (const char* cls : registered) CAppFactory::UnregisterClass(cls);
        InitiatorTest::TearDown();
    }
    static int HeldNodes() {
        CMsgPoolMgr* pool = GetZPMemoryMgr()->GetPool(GetZPMemoryMgr()->GetPoolId512());
        return pool->GetCreatedCount() - pool->GetUnheldCount();
    }
    std::vector<const char*> registered;
};

TEST_F(WindowTakingTest, ASecondRequestWhileShownIsRefusedAndAHiddenWindowIsReused) {
    const int held = HeldNodes();
    CCountingOrderWindow* first = Order();
    ASSERT_TRUE(OpenOrder(1));
    // Shown and busy: the dealer is told, nothing else changes.
    PressOnWatch(Qt::Key_F2);
    Settle();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Can not open more windows of this type");
    EXPECT_EQ(Order()->GetRequest()->nSide, 1);
    // Hidden again: the same window takes the next request.
    ASSERT_TRUE(EscapeOrder());
    EXPECT_TRUE(gApp.IsWindowFree(WT_ORDER_WINDOW, 0));
    ASSERT_TRUE(OpenOrder(2));
    EXPECT_EQ(Order(), first);
    EXPECT_EQ(Order()->GetRequest()->nSide, 2);
    EXPECT_FALSE(gApp.IsWindowFree(WT_ORDER_WINDOW, 0));
    // Every posted node was given back once.
    Settle();
    EXPECT_EQ(HeldNodes(), held);
}

TEST_F(WindowTakingTest, ABusyPartnerEntryWindowKeepsTheOrderWindowClosed) {
    for (int type : {WT_TRADE_WINDOW, WT_MULTI_LEG_ORDER}) {
        SCOPED_TRACE(type);
        ASSERT_NE(MakePartner(type), nullptr);
        // The partner shows a request: the order key opens nothing, silently.
        gApp.SetWindowFree(type, 0, 0);
        PressOnWatch(Qt::Key_F1);
        Settle();
        EXPECT_FALSE(OrderShown());
        EXPECT_TRUE(Boxes().empty());
        // Free again: the order window opens.
        gApp.SetWindowFree(type, 0, 1);
        ASSERT_TRUE(OpenOrder(1));
        ASSERT_TRUE(EscapeOrder());
    }
}

}  // namespace
}  // namespace oetest
