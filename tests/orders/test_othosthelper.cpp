// The host order helper: the one object the message server takes at logon, the user's traded
// quantities per token that the message server's thread keeps for the market watches, and the
// small helpers the response handlers share. The logons go through the real logon window and
// main frame against the test host on loopback, with the worker threads of the terminal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "controls/controlmakers.h"
#include "core/applog.h"
#include "core/wire.h"
#include "logon/logonwnd.h"
#include "net/messageserver.h"
#include "net/msgserverth.h"
#include "net/netenvironment.h"
#include "net/threadwnd.h"
#include "net/zplusthread.h"
#include "platform/paths.h"
#include "orders/order.h"
#include "orders/othosthelperfo.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "winbase/appfactory.h"
#include "winbase/mdichild.h"
#include "shell/shellhooks.h"
#include "shell/zortmain.h"
#include "testhost/hostmarket.h"
#include "tests/common/app_log.h"
#include "tests/common/pump_until.h"
#include "tests/common/recording_wnd.h"
#include "tests/common/settings_fixture.h"
#include "tests/logon/logon_fixture.h"
#include "tests/logon/logon_typing.h"
#include "tests/net/net_fixture.h"
#include "tests/orders/order_app_fixture.h"
#include "tests/orders/typed_wnd.h"

using namespace logontest;

namespace {

using orderstest::CTypedWnd;

class HostHelperLogonTest : public orderstest::OrderAppFixture {
protected:
    void TearDown() override {
        watches.clear();
        OrderAppFixture::TearDown();
    }

    // A latest trade row of contract s: side 1 buy, 2 sell.
    static void AddTrade(const ldb_security_info& s, int16_t side, int32_t quantity, int32_t fill) {
        ldb_order_info r{};
        r.iOrderTradeStatus = 11;
        r.iLatestStatus = 2;
        r.dOrderNumber = 1000 + fill;
        std::memcpy(r.cInstrumentName, s.cInstrumentName, sizeof r.cInstrumentName);
        std::memcpy(r.cSymbol, s.cSymbol, sizeof r.cSymbol);
        std::memcpy(r.cSeries, s.cSeries, sizeof r.cSeries);
        r.lExpiryDate = s.lExpiryDate;
        r.lStrikePrice = s.lStrikePrice;
        std::memcpy(r.cOptionType, s.cOptionType, sizeof r.cOptionType);
        r.iCALevel = s.iCALevel;
        r.iBuySell = side;
        r.iBookType = 1;
        r.iMarketType = 1;
        r.lFillNumber = fill;
        r.lFillQty = quantity;
        ASSERT_EQ(gApp.m_pDB->AddOrderTradeRecord(&r, 1), 0);
    }
    CTypedWnd& Window(int type) {
        watches.push_back(std::make_unique<CTypedWnd>(type));
        return *watches.back();
    }

    std::vector<std::unique_ptr<CTypedWnd>> watches;
};

}  // namespace

TEST_F(HostHelperLogonTest, AfterALogonTheMessageServersProcessorHoldsTheOneInstalledHelper) {
    LogOn();
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    ASSERT_NE(helper, nullptr);
    const std::shared_ptr<CFOMessage> processor = CMessageServer::GetPublishedProcessor();
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(processor->GetOTHelper(), helper);
    EXPECT_EQ(helper->GetPadChar(), ' ');
    EXPECT_EQ(helper->GetPendingQueue().GetCount(), 0);

    // A second logon makes a new message server; the helper stays the one object.
    SignOff();
    LogOn();
    EXPECT_EQ(COTHostHelperFO::Get(), helper);
    EXPECT_EQ(CMessageServer::GetPublishedProcessor()->GetOTHelper(), helper);
}

TEST_F(HostHelperLogonTest, EachLogonRebuildsTheTradedQuantitiesThatTheMessageServersThreadAnswers) {
    LogOn();
    const ldb_security_info future = AFuture();
    ASSERT_NE(future.lToken, 0);
    TRDQTYDATA totals{-1, -1};
    EXPECT_EQ(LookupTradedQty(future.lToken, &totals), 0);  // nothing traded at the first logon
    EXPECT_EQ(totals.dBought, -1);

    // Trades stored since: a buy of 50 and a sell of 20 of the future, and a trade of a contract
    // the security master does not hold.
    AddTrade(future, 1, 50, 1);
    AddTrade(future, 2, 20, 2);
    ldb_security_info unknown = future;
    unknown.lExpiryDate += 86400;
    AddTrade(unknown, 1, 30, 3);

    // A stored trade is found again by its fill number and side.
    ldb_order_info stored{};
    stored.lFillNumber = 1;
    stored.iBuySell = 1;
    EXPECT_EQ(COTHostHelperFO::CheckDuplicateTradeRow(stored), 1);
    stored.iBuySell = 2;
    EXPECT_EQ(COTHostHelperFO::CheckDuplicateTradeRow(stored), 0);

    SignOff();
    LogOn();
    ASSERT_EQ(LookupTradedQty(future.lToken, &totals), 1);
    EXPECT_EQ(totals.dBought, 50.0);
    EXPECT_EQ(totals.dSold, 20.0);
    // The unknown contract went nowhere: not under a token of 0 either.
    TRDQTYDATA none{-1, -1};
    EXPECT_EQ(LookupTradedQty(0, &none), 0);
    EXPECT_EQ(none.dBought, -1);

    // A further logon loads the same totals again, not added to the last.
    SignOff();
    LogOn();
    ASSERT_EQ(LookupTradedQty(future.lToken, &totals), 1);
    EXPECT_EQ(totals.dBought, 50.0);
    EXPECT_EQ(totals.dSold, 20.0);

    // A trade stored now reaches every open market watch with the new totals, and no other
    // window; a watch that went is passed over.
    CTypedWnd& first = Window(WT_MARKET_WATCH);
    CTypedWnd& second = Window(WT_MARKET_WATCH);
    CTypedWnd& gone = Window(WT_MARKET_WATCH);
    CTypedWnd& chain = Window(WT_OPTION_CHAIN);
    CTypedWnd& orders = Window(WT_ORDER_WINDOW);
    gone.DestroyWindow();
    COTHostHelperFO::Get()->UpdateTradedQuantities(future.lToken, 5, 0);
    ASSERT_TRUE(PumpUntil([&] { return first.Updates().size() == 1 && second.Updates().size() == 1; }));
    for (CTypedWnd* w : {&first, &second}) {
        const TRDQTY_UPDATE u = w->Updates().front();
        EXPECT_EQ(u.lToken, future.lToken);
        EXPECT_EQ(u.dBought, 55.0);
        EXPECT_EQ(u.dSold, 20.0);
    }
    platform::PumpMessages();
    // (Other windows may hear of the logon meanwhile; none hears of the trade.)
    EXPECT_TRUE(chain.Updates().empty());
    EXPECT_TRUE(orders.Updates().empty());
    EXPECT_TRUE(gone.Updates().empty());
    ASSERT_EQ(LookupTradedQty(future.lToken, &totals), 1);
    EXPECT_EQ(totals.dBought, 55.0);
}

TEST_F(HostHelperLogonTest, AUserOfCategoryThreeKeepsNoTradedQuantities) {
    LogOn();
    const ldb_security_info future = AFuture();
    AddTrade(future, 1, 50, 1);
    SignOff();
    LogOn();
    TRDQTYDATA totals{};
    ASSERT_EQ(LookupTradedQty(future.lToken, &totals), 1);

    // The same user signed on as category 3: no totals are answered and no watch is told.
    SignOff();
    testhost::SignOnValues category3;
    category3.memberCategory = 3;
    host.SetSignOnValues(25, category3);
    LogOn();
    EXPECT_EQ(gApp.m_MarketSession[1].m_nUserCategory, 3);
    totals = {-1, -1};
    EXPECT_EQ(LookupTradedQty(future.lToken, &totals), 0);
    EXPECT_EQ(totals.dBought, -1);
    CTypedWnd& watch = Window(WT_MARKET_WATCH);
    COTHostHelperFO::Get()->UpdateTradedQuantities(future.lToken, 5, 0);
    platform::PumpMessages();
    EXPECT_TRUE(watch.Updates().empty());
}

// The number of the order requests goes on across a log-off and a new run: the main frame reads
// the stored mark back at the first logon.
TEST_F(HostHelperLogonTest, TheRequestNumberIsReadBackAtTheNextFirstLogon) {
    LogOn();
    const ldb_security_info future = AFuture();
    auto sendOne = [&]() -> int32_t {
        ORDER_INFO o{};
        o.nAction = kActionNew;
        o.iBookType = kBookRegularLot;
        o.iBuySell = 2;
        o.lToken = future.lToken;
        std::memcpy(o.cInstrumentName, future.cInstrumentName, sizeof o.cInstrumentName - 1);
        std::memcpy(o.cSymbol, future.cSymbol, sizeof o.cSymbol - 1);
        std::strcpy(o.cStrikePrice, "-1");
        std::strcpy(o.cPrice, "100.00");
        std::strcpy(o.cQuantity, "50");
        std::strcpy(o.cAccountNumber, kNoAccount);
        std::strcpy(o.cParticipant, kNoParticipant);
        o.cOrderKind = 'L';
        o.iProClient = 1;
        o.iValidity = 1;
        host.ClearReceived();
        if (COTHostHelperFO::Get()->SendOrderRequest(&o, nullptr) != 1) return -2;
        // Other requests of the logged-on terminal may come in between.
        testhost::Bytes body;
        PumpUntil([&] {
            for (const auto& f : host.Received())
                if (f.body.size() == 316) body = f.body;
            return !body.empty();
        });
        return body.empty() ? -1 : static_cast<int32_t>(ReadBE32(body.data() + 220));
    };
    auto stored = [] {
        int32_t value = -1;
        return gApp.m_pDB->GetUniqueSeqNo(&value, 1) == 0 ? value : -1;
    };
    const int32_t first = sendOne();
    ASSERT_GT(first, 0);
    EXPECT_EQ(sendOne(), first + 1);
    // The first request reserved a block of numbers: its mark is on the disk.
    const int32_t mark = stored();
    EXPECT_EQ(mark, first - 1 + COTHostHelperFO::kRequestNumberBlock);

    SignOff();
    // A new run starts with no number in memory, and goes on above the whole block: any number
    // of it may have gone before the run ended.
    gApp.m_nOrderSequence = 0;
    LogOn();
    EXPECT_EQ(gApp.m_nOrderSequence.load(), mark);
    EXPECT_EQ(sendOne(), mark + 1);
    EXPECT_EQ(stored(), mark + COTHostHelperFO::kRequestNumberBlock);
}

namespace {

std::atomic<int> gMade{0};

COTHostHelper* SlowMaker() {
    ++gMade;
    // Long enough for the other thread to ask before the first has its object.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return new COTHostHelperFO();
}

}  // namespace

TEST(HostHelper, TwoThreadsThatAskFirstGetTheSameOneObject) {
    gMade = 0;
    InstallOTHostHelperMaker(SlowMaker);
    std::atomic<int> ready{0};
    COTHostHelper* got[2] = {};
    auto ask = [&](int i) {
        ++ready;
        while (ready.load() < 2) std::this_thread::yield();
        got[i] = GetOTHostHelperFO();
    };
    std::thread a(ask, 0);
    std::thread b(ask, 1);
    a.join();
    b.join();
    EXPECT_EQ(gMade.load(), 1);
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(GetOTHostHelperFO(), got[0]);
    DeleteOTHostHelperFO();
    InstallOTHostHelperMaker(nullptr);
    EXPECT_EQ(GetOTHostHelperFO(), nullptr);
}

TEST(HostHelper, BranchBytesBookTypesAndErrorTexts) {
    // Header bytes 30 to 36, one per element: the branch is bytes 35 and 36.
    const int16_t header[7] = {0x00, 0x12, 0x34, 0x56, 0x78, 0x01, 0x2C};
    EXPECT_EQ(COTHostHelperFO::DecodeBranchBytes(header, 6), 300);
    const int16_t small[7] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05};
    EXPECT_EQ(COTHostHelperFO::DecodeBranchBytes(small, 6), 5);
    const int16_t high[7] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x00};
    EXPECT_EQ(COTHostHelperFO::DecodeBranchBytes(high, 6), -32768);

    struct Case {
        int16_t type;
        int16_t expected;
    } cases[] = {{9, 4}, {7, 7}, {0, 4}, {1, 1}, {8, 8}, {-1, 4}, {10, 4}};
    for (const Case& c : cases) {
        int16_t out = 4;
        COTHostHelperFO::SetBookTypeIfValid(c.type, &out);
        EXPECT_EQ(out, c.expected) << c.type;
    }

    uint8_t msg[kHostMessageBuffer] = {};
    std::memcpy(msg + 52, "Order rejected. See the rules.", 30);
    EXPECT_EQ(COTHostHelperFO::GetResponseErrorText(msg, 0), "Order rejected. See the rules.");
    std::memset(msg, 0, sizeof msg);
    std::memcpy(msg + 54, "Price out of range. Retry later", 31);
    EXPECT_EQ(COTHostHelperFO::GetResponseErrorText(msg, 1), "Price out of range.");
    EXPECT_EQ(COTHostHelperFO::GetResponseErrorText(msg, 2), "");
    EXPECT_EQ(COTHostHelperFO::GetResponseErrorText(msg, -1), "");
}

namespace {

class HostHelperTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        ASSERT_TRUE(platform::EnsureFolders());
        // The message lines take their words from the string table, as in the running terminal.
        resources::Install();
    }
};

}  // namespace

// Nothing is reported as done that was not: a request that cannot be built answers that it was
// not sent (with a line in the application log), and a row with no database open that it was not
// stored.
TEST_F(HostHelperTest, UnbuiltRequestsAndRowsWithoutADatabaseSayTheyDidNothing) {
    COTHostHelperFO helper;
    EXPECT_EQ(helper.SendOrderInquiry(12345, 3), kInquiryNotPosted);
    EXPECT_EQ(helper.SendSpreadOrder(nullptr), 0);
    EXPECT_EQ(helper.GetSendResultCode(), 71);

    uint8_t msg[kHostMessageBuffer] = {};
    const int16_t code = 2073;
    std::memcpy(msg + 10, &code, 2);
    EXPECT_EQ(helper.StoreConfirmedOrderRow(msg), kRowNotStored);
    EXPECT_EQ(helper.StoreOrderRow2231(msg), kRowNotStored);
    EXPECT_EQ(helper.UpdateGiveUpRowB(msg), kRowNotStored);
    EXPECT_EQ(helper.StoreTradeRow(TradeRowKind::Confirmed, false, msg), kRowNotStored);
    EXPECT_EQ(helper.CancelAllOutstandingRows(true, msg), kRowNotStored);

    // A request waiting for send credit is dropped when the order entry resets.
    PENDING_REQUEST waiting{};
    waiting.nLength = 316;
    helper.GetPendingQueue().AddMessageToPendingList(waiting);
    helper.GetPendingQueue().AddMessageToPendingList(waiting);
    ASSERT_EQ(helper.GetPendingQueue().GetCount(), 2);
    helper.ClearPendingQueue();
    EXPECT_EQ(helper.GetPendingQueue().GetCount(), 0);

    const std::string log = ApplicationLogText();
    for (const char* line : {"Order inquiry of kind 3 not sent", "Spread order request not sent"})
        EXPECT_NE(log.find(line), std::string::npos) << line;

    // A spread confirmation whose row is not written: logged, and its line goes out all the same.
    const int16_t spread = 2124;
    std::memcpy(msg + 10, &spread, 2);
    MESSAGE_AREA_RECORD rec{};
    helper.On2124SpreadOrderConfirmed(msg, &rec, 0);
    std::string lines;
    for (const auto& l : rec.cLines) lines += l;
    EXPECT_NE(lines.find("CONFIRMED\t"), std::string::npos) << lines;
    EXPECT_NE(ApplicationLogText().find("Spread row of transaction 2124 not written (status " +
                                        std::to_string(kRowNotStored) + "); the message line is shown all the same"),
              std::string::npos);
}
