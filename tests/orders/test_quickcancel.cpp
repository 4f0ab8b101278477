// Quick order cancellation: the selection a cancellation window hands over is checked against the
// session of a real logon to the test host and the contracts it downloaded, a selection of all
// instruments is confirmed by the window's question, and what goes to the host is handed to the
// order helper, here one that records it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/utility.h"
#include "orders/order.h"
#include "orders/othosthelperfo.h"
#include "platform/msgbox.h"
#include "session/windowtypes.h"
#include "testhost/hostmarket.h"
#include "tests/logon/logon_host_fixture.h"

using namespace logontest;

namespace {

// The order helper as the cancellation sees it: what it was handed, and the answer of the post.
class CRecordingHelper : public COTHostHelperFO {
public:
    int SendQuickCancelRequest(const ORDER_INFO& selection) override {
        requests.push_back(selection);
        return posted;
    }
    int SendQuickCancelPreview(const ORDER_INFO& selection) override {
        inquiries.push_back(selection);
        return posted;
    }
    bool IsQuickCancelPreviewOutstanding() const override { return inquiryOutstanding; }

    std::vector<ORDER_INFO> requests;
    std::vector<ORDER_INFO> inquiries;
    int posted = 1;
    bool inquiryOutstanding = false;
};

template <size_t N>
void Put(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    std::memcpy(field, text, ::strnlen(text, N - 1));
}

constexpr const char* kExpiry = "28JAN2027";
constexpr int32_t kAuctionToken = 901;
constexpr int32_t kBarredToken = 79001;

class QuickCancelTest : public LogonHostFixture {
protected:
    void SetUp() override {
        LogonHostFixture::SetUp();
        testhost::MarketSpec spec;
        spec.assets = 1;
        spec.expiries = 1;
        spec.strikes = 1;
        spec.participants = 1;
        spec.securities = 1;
        spec.firstExpiry = CUtility::ExpiryTextToSeconds(kExpiry);
        testhost::HostMarket market = testhost::BuildHostMarket(spec);
        // An auction's security (no expiry, strike or option type; the auction market's status
        // keeps it in the masters) of an instrument that is no futures instrument, and a future
        // the normal market does not take.
        testhost::ContractLine auction;
        auction.token = kAuctionToken;
        auction.assetToken = 1;
        auction.instrument = "OPTIDX";
        auction.symbol = "AUCTIVA";
        auction.series = "GS";
        auction.expiry = -1;
        auction.strike = -1;
        auction.optionType = "XX";
        auction.changeTime = spec.changeTime;
        auction.eligibility[3] = '1';
        auction.name = "AUCTIVA AUCTION";
        market.contracts.push_back(auction);
        testhost::ContractLine barred = market.contracts.front();
        for (const testhost::ContractLine& c : market.contracts)
            if (c.instrument == "FUTIDX") barred = c;
        barred.token = kBarredToken;
        barred.symbol = "BARRIVA";
        barred.eligibility[0] = '0';
        barred.name = "BARRIVA FUT";
        market.contracts.push_back(barred);
        // The contracts but the put are open in the normal market.
        for (const testhost::ContractLine& c : market.contracts)
            if (c.token > 1000 && c.optionType != "PE")
                market.statusChanges.push_back({c.token, {2, 2, 2, 2}, spec.changeTime + 1});
        host.SetMarket(market);
        OTHostHelperSlot() = &helper;
        boxAnswer = IDNO;
    }
    void TearDown() override {
        OTHostHelperSlot() = nullptr;
        LogonHostFixture::TearDown();
    }
    void LogOn(const char* user, const char* password) {
        ASSERT_TRUE(Confirm(user, password));
        ASSERT_TRUE(WaitForEvent("complete: "));
        ASSERT_TRUE(PumpUntil([&] { return gApp.m_MarketSession[1].GetShared().dOrderValueLimit == 50000000.0; }));
    }
    // A selection with every field left as the window leaves an empty one.
    static ORDER_INFO Selection() {
        ORDER_INFO s{};
        Put(s.cInstrumentName, "INSTR");
        Put(s.cSymbol, "SYMBOL");
        Put(s.cExpiryDate, "DDMMMYYYY");
        Put(s.cStrikePrice, "STRIKE");
        Put(s.cOptionType, "OP");
        Put(s.cSelectionAccount, "ACCOUNT");
        Put(s.cBranchId, "BrId");
        Put(s.cTraderId, "USER");
        s.iBookType = kBookAllBooks;
        return s;
    }
    static ORDER_INFO Contract(const char* instrument, const char* symbol, const char* expiry, const char* strike,
                               const char* option, int16_t book) {
        ORDER_INFO s = Selection();
        Put(s.cInstrumentName, instrument);
        Put(s.cSymbol, symbol);
        Put(s.cExpiryDate, expiry);
        Put(s.cStrikePrice, strike);
        Put(s.cOptionType, option);
        s.iBookType = book;
        return s;
    }
    // The refusal a quick cancellation left: {error id, field}.
    static std::pair<int, int> Refusal(COrderFO& order) {
        std::string text;
        int field = 0;
        const int id = order.GetErrorText(text, &field);
        return {id, field};
    }
    static int32_t TokenOf(const char* instrument, int32_t strike, const char* option) {
        std::vector<ldb_security_info> all;
        gApp.m_pDB->ReadAllSecurityRecords(all);
        for (const ldb_security_info& s : all)
            if (std::strcmp(s.cInstrumentName, instrument) == 0 && s.lStrikePrice == strike &&
                std::strcmp(s.cOptionType, option) == 0)
                return s.lToken;
        return 0;
    }
    bool NothingSent() const { return helper.requests.empty() && helper.inquiries.empty(); }

    CRecordingHelper helper;
};

}  // namespace

TEST_F(QuickCancelTest, ACorporateManagerNamesTheBranchAndTheUserFirst) {
    LogOn("20", "Corp@020");
    struct Case {
        const char* branch;
        const char* user;
        int id;
        int field;
    } cases[] = {
        {"BrId", "25", 61716, 104},
        {"brid", "25", 61716, 104},
        {"", "25", 61716, 104},
        {"1", "USER", 61715, 105},
        {"1", "", 61715, 105},
        {"BrId", "USER", 61716, 104},
        {"1", "25", 161, 3},  // both given: the question of all instruments comes, answered No
    };
    for (const Case& c : cases) {
        COrderFO order;
        ORDER_INFO s = Selection();
        // Checked before the contract: this selection would be refused later.
        if (c.id != 161) Put(s.cSymbol, "ALPHA");
        Put(s.cBranchId, c.branch);
        Put(s.cTraderId, c.user);
        EXPECT_EQ(order.QuickCancelAll(s, WT_ORDER_WINDOW), 0) << c.branch << "/" << c.user;
        EXPECT_EQ(Refusal(order), std::make_pair(c.id, c.field)) << c.branch << "/" << c.user;
    }
    EXPECT_TRUE(NothingSent());
    std::string text;
    int field = 0;
    COrderFO order;
    order.QuickCancelAll(Selection(), WT_ORDER_WINDOW);
    order.GetErrorText(text, &field);
    EXPECT_EQ(text, "Branch Id Required.");
}

TEST_F(QuickCancelTest, RefusedSelectionsSendNothingAndNameTheirField) {
    testhost::SystemInfoValues info;
    info.marketStatus[1] = 0;  // the odd-lot market is not open
    host.SetSystemInfo(info);
    LogOn("25", "Deal@025");
    struct Case {
        ORDER_INFO selection;
        int id;
        int field;
        const char* what;
    } cases[] = {
        {Contract("INSTR", "ALPHA", "DDMMMYYYY", "STRIKE", "OP", kBookAllBooks), 10060, 2, "symbol with all instruments"},
        {Contract("INSTR", "SYMBOL", kExpiry, "STRIKE", "OP", kBookAllBooks), 10060, 2, "expiry with all instruments"},
        {Contract("INSTR", "SYMBOL", "DDMMMYYYY", "1000.00", "OP", 1), 10060, 2, "strike with all instruments"},
        {Contract("FUTIDX", "SYMBOL", kExpiry, "STRIKE", "OP", 1), 10060, 2, "no symbol"},
        {Contract("FUTIDX", "ALPHA", "DDMMMYYYY", "STRIKE", "OP", 1), 10060, 2, "no expiry"},
        {Contract("FUTXYZ", "ALPHA", kExpiry, "STRIKE", "OP", 1), 10060, 2, "unknown instrument"},
        {Contract("FUTIDX", "ALPHA", "29JAN2027", "STRIKE", "OP", 1), 10060, 1, "no such expiry"},
        {Contract("OPTIDX", "ALPHA", kExpiry, "1050.00", "CE", 1), 10060, 1, "no such strike"},
        {Contract("FUTIDX", "ALPHA", kExpiry, "STRIKE", "OP", 5), 61718, 1, "odd lot market not open"},
        {Selection(), 161, 3, "dealer: the manager fields are not asked"},
    };
    for (Case& c : cases) {
        COrderFO order;
        EXPECT_EQ(order.QuickCancelAll(c.selection, WT_ORDER_WINDOW), 0) << c.what;
        EXPECT_EQ(Refusal(order), std::make_pair(c.id, c.field)) << c.what;
    }
    EXPECT_TRUE(NothingSent());
    // Only the last selection (all instruments) asked.
    EXPECT_EQ(platform::MessageBoxRecords().size(), 1u);
}

TEST_F(QuickCancelTest, TheQuestionOfAllInstrumentsIsTheWindowsAndNoSendsNothing) {
    LogOn("25", "Deal@025");
    struct Case {
        int window;
        int16_t side;
        int16_t book;
        int16_t proClient;
        const char* account;
        const char* question;
    } cases[] = {
        {WT_ORDER_WINDOW, 1, 1, 0, "ACCOUNT", "All Buy Orders will be cancelled."},
        {WT_ORDER_WINDOW, 2, 1, 0, "ACCOUNT", "All Sell Orders will be cancelled."},
        {WT_ORDER_WINDOW, 0, 8, 2, "C1", "All Orders will be cancelled."},
        {WT_OUTSTANDING_ORDERS_INQUIRY, 1, 8, 0, "ACCOUNT",
         "All RL/SL/MIT & Spread Buy orders across all instruments will be cancelled"},
        {WT_OUTSTANDING_ORDERS_INQUIRY, 2, 8, 0, "ACCOUNT",
         "All RL/SL/MIT & Spread Sell orders across all instruments will be cancelled"},
        {WT_OUTSTANDING_ORDERS_INQUIRY, 1, 3, 0, "ACCOUNT", "All Buy orders across all instruments will be cancelled"},
        {WT_OUTSTANDING_ORDERS_INQUIRY, 2, 1, 0, "ACCOUNT", "All Sell orders across all instruments will be cancelled"},
        {WT_OUTSTANDING_ORDERS_INQUIRY, 0, 1, 2, "C1",
         "All the following orders of client  C1 will be cancelled \n Regular Lot orders. \nDo you want to continue?"},
        {WT_OUTSTANDING_ORDERS_INQUIRY, 0, 8, 2, "ACCOUNT",
         "All the following client orders will be cancelled \n Normal orders. \n Spread orders. \n Auction Orders. "
         "\nDo you want to continue?"},
        {WT_OUTSTANDING_ORDERS_INQUIRY, 0, 3, 1, "ACCOUNT",
         "All the following pro orders will be cancelled \n Stop loss orders. \nDo you want to continue?"},
        {WT_OUTSTANDING_ORDERS_INQUIRY, 0, 7, 0, "ACCOUNT",
         "All the following orders will be cancelled \n Auction orders. \nDo you want to continue?"},
        // A book without a line of its own: the first line and the question, not an empty box.
        {WT_OUTSTANDING_ORDERS_INQUIRY, 0, 2, 0, "ACCOUNT",
         "All the following orders will be cancelled \nDo you want to continue?"},
        {WT_SPREAD_OUTSTANDING_DETAILS, 1, 8, 0, "ACCOUNT",
         "All Spread & Normal Buy orders across all instruments will be cancelled"},
        {WT_SPREAD_OUTSTANDING_DETAILS, 2, 8, 2, "C1",
         "All Spread & Normal Sell orders across all instruments will be cancelled"},
        {WT_SPREAD_OUTSTANDING_DETAILS, 0, 8, 2, "ACCOUNT",
         "All the following client orders will be cancelled \n Normal orders. \n Spread orders. \nDo you want to "
         "continue?"},
        {WT_SPREAD_OUTSTANDING_DETAILS, 0, 1, 2, "C1",
         "All the following orders of client  C1 will be cancelled \n Normal orders. \n Spread orders. \nDo you want "
         "to continue?"},
        {WT_SPREAD_OUTSTANDING_DETAILS, 0, 8, 1, "ACCOUNT",
         "All the following PRO orders will be cancelled \n Normal orders. \n Spread orders. \nDo you want to "
         "continue?"},
        {WT_SPREAD_OUTSTANDING_DETAILS, 0, 8, 0, "ACCOUNT",
         "All the following orders will be cancelled \n Normal orders. \n Spread orders. \nDo you want to continue?"},
    };
    for (const Case& c : cases) {
        platform::ClearMessageBoxRecords();
        ORDER_INFO s = Selection();
        s.iBuySell = c.side;
        s.iBookType = c.book;
        s.iProClient = c.proClient;
        Put(s.cSelectionAccount, c.account);
        COrderFO order;
        EXPECT_EQ(order.QuickCancelAll(s, c.window), 0) << c.question;
        EXPECT_EQ(Refusal(order), std::make_pair(161, 3)) << c.question;
        const auto boxes = platform::MessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u) << c.question;
        EXPECT_EQ(boxes[0].text, c.question);
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    }
    // A window of another kind asks nothing: that counts as No.
    platform::ClearMessageBoxRecords();
    COrderFO order;
    EXPECT_EQ(order.QuickCancelAll(Selection(), WT_MARKET_WATCH), 0);
    EXPECT_EQ(Refusal(order), std::make_pair(161, 3));
    EXPECT_TRUE(platform::MessageBoxRecords().empty());
    EXPECT_TRUE(NothingSent());
}

TEST_F(QuickCancelTest, YesHandsOneRecordOfAllInstrumentsToTheHelper) {
    LogOn("25", "Deal@025");
    boxAnswer = IDYES;
    ORDER_INFO s = Selection();
    s.iBuySell = 1;
    COrderFO order;
    EXPECT_EQ(order.QuickCancelAll(s, WT_ORDER_WINDOW), 1);
    ASSERT_EQ(helper.requests.size(), 1u);
    EXPECT_TRUE(helper.inquiries.empty());
    EXPECT_EQ(helper.requests[0].lToken, -1);
    EXPECT_EQ(helper.requests[0].iBuySell, 1);
    EXPECT_STREQ(helper.requests[0].cSymbol, "SYMBOL");
    std::string text;
    int field = 0;
    EXPECT_EQ(order.GetErrorText(text, &field), 61723);
    EXPECT_EQ(field, 2);
    EXPECT_EQ(text, "Sending Message To Host. Please Wait.");

    // A post that fails says so at once and leaves the state as it was.
    helper.posted = 0;
    platform::ClearMessageBoxRecords();
    COrderFO failed;
    EXPECT_EQ(failed.QuickCancelAll(s, WT_ORDER_WINDOW), 0);
    const auto boxes = platform::MessageBoxRecords();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Communications has failed - Call Support");
    EXPECT_EQ(failed.GetErrorText(text, &field), -1);
    EXPECT_EQ(helper.requests.size(), 2u);
}

TEST_F(QuickCancelTest, OneContractGoesAsTheContractInquiryOrTheRequestWhileOneIsOutstanding) {
    LogOn("25", "Deal@025");
    const int32_t future = TokenOf("FUTIDX", -1, "XX");
    const int32_t call = TokenOf("OPTIDX", 100000, "CE");
    ASSERT_NE(future, 0);
    ASSERT_NE(call, 0);

    COrderFO order;
    EXPECT_EQ(order.QuickCancelAll(Contract("FUTIDX", "ALPHA", kExpiry, "STRIKE", "OP", 1), WT_OUTSTANDING_ORDERS_INQUIRY),
              1);
    ASSERT_EQ(helper.inquiries.size(), 1u);
    // The futures contract is named by its token, with the futures strike and option type.
    EXPECT_EQ(helper.inquiries[0].lToken, future);
    EXPECT_EQ(helper.inquiries[0].iCALevel, 0);
    EXPECT_STREQ(helper.inquiries[0].cStrikePrice, "-1");
    EXPECT_STREQ(helper.inquiries[0].cOptionType, "XX");
    std::string text;
    int field = 0;
    EXPECT_EQ(order.GetErrorText(text, &field), 61723);
    EXPECT_EQ(field, 2);

    // An option by its strike text; while an inquiry is outstanding the request goes at once.
    helper.inquiryOutstanding = true;
    COrderFO second;
    EXPECT_EQ(second.QuickCancelAll(Contract("OPTIDX", "ALPHA", kExpiry, "1000.00", "CE", 8), WT_ORDER_WINDOW), 1);
    ASSERT_EQ(helper.requests.size(), 1u);
    EXPECT_EQ(helper.requests[0].lToken, call);
    EXPECT_EQ(helper.inquiries.size(), 1u);
    // No question for one contract.
    EXPECT_TRUE(platform::MessageBoxRecords().empty());

    // A contract that is not open in the normal market, and one asked in the odd-lot market,
    // where the host's contracts are not eligible.
    COrderFO closed;
    EXPECT_EQ(closed.QuickCancelAll(Contract("OPTIDX", "ALPHA", kExpiry, "1000.00", "PE", 1), WT_ORDER_WINDOW), 0);
    EXPECT_EQ(Refusal(closed), std::make_pair(61718, 2));
    COrderFO oddLot;
    EXPECT_EQ(oddLot.QuickCancelAll(Contract("FUTIDX", "ALPHA", kExpiry, "STRIKE", "OP", 5), WT_ORDER_WINDOW), 0);
    EXPECT_EQ(Refusal(oddLot), std::make_pair(61724, 2));
}

// An auction's selection (book 7) names its symbol and series and leaves the expiry, strike and
// option type as the form leaves them: it is the auction's security, found by those alone. A
// contract the normal market does not take is refused with 10027.
TEST_F(QuickCancelTest, AnAuctionSecurityIsFoundWithoutExpiryAndANormalMarketRefusalIsTold) {
    LogOn("25", "Deal@025");
    ORDER_INFO auction = Contract("OPTIDX", "AUCTIVA", "DDMMMYYYY", "STRIKE", "OP", kBookAuction);
    Put(auction.cSeries, "GS");
    COrderFO order;
    ASSERT_EQ(order.QuickCancelAll(auction, WT_ORDER_WINDOW), 1) << Refusal(order).first;
    ASSERT_EQ(helper.inquiries.size(), 1u);
    EXPECT_EQ(helper.inquiries[0].lToken, kAuctionToken);
    EXPECT_STREQ(helper.inquiries[0].cStrikePrice, "-1");
    EXPECT_STREQ(helper.inquiries[0].cOptionType, "XX");

    COrderFO barred;
    EXPECT_EQ(barred.QuickCancelAll(Contract("FUTIDX", "BARRIVA", kExpiry, "STRIKE", "OP", 1), WT_ORDER_WINDOW), 0);
    EXPECT_EQ(Refusal(barred), std::make_pair(10027, 2));
    EXPECT_EQ(helper.inquiries.size(), 1u);
    EXPECT_TRUE(helper.requests.empty());
}
