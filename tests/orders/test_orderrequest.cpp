// Order requests at the host: the 316 bytes of every book and action as the test host received
// them from the logged-on terminal, the request number and its storing, and the wait for send
// credit.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QElapsedTimer>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "core/utility.h"
#include "orders/order.h"
#include "orders/othosthelperfo.h"
#include "tests/common/app_log.h"
#include "tests/net/net_fixture.h"
#include "tests/orders/order_host_fixture.h"
#include "wire/orderrequest.h"

using namespace orderstest;
using testhost::Bytes;

namespace {

// Sends orders through the order helper and checks, field by field, the 316-byte requests the test
// host recorded. Offsets count from the start of the message, and Be16 and Be32 read network
// order; the flag word at 164 and the close-out builder's user number at 0 are read in machine
// order. The request number at 220 comes from gApp.m_nOrderSequence, so tests about numbers read
// that counter first and expect the values after it. Sending and receiving run on different
// threads: a test waits for the requests, then asserts how many came before it indexes them.
class OrderRequestTest : public OrderHostTest {};

// A fetched order as the lookup leaves it for a modification or cancellation.
ORDER_INFO Fetched() {
    ORDER_INFO old{};
    // Sixteen digits stay below 2^53 (9007199254740992), so a double holds this number exactly and
    // the modification case may compare it with EXPECT_EQ.
    old.dOrderNumber = 2026121400001234.0;
    old.lEntryDateTime = 1400000001;
    old.lLastModified = 1400000099;
    old.lVolFilledToday = 25;
    // Branch and dealer are text here but numbers on the wire: the modification case expects 7 at
    // offset 166 and 31 at 168. Dealer 31 differs from the logged-on 25, so a request that took
    // the session's own dealer would be noticed.
    std::strcpy(old.cBranchId, "7");
    std::strcpy(old.cTraderId, "31");
    // On the wire this becomes the single bit 0x0100, the same as the value 1 gives in the
    // own-account case; the modification case sees it as the low digit of 0x11 at offset 165.
    old.iHostOrderFlag = 3;
    const uint64_t echo = 0x0102030405060708ULL;  // as the reply left it, in host order
    // The bytes go in as the machine stores them and the check reads them big-endian at offset
    // 256, so the builder has to turn all eight as one 64-bit number.
    std::memcpy(old.cHostEcho, &echo, sizeof echo);
    return old;
}

}  // namespace

// The cases share one logged-on session and run in order. A failed ASSERT ends the test with that
// case, while a failed EXPECT inside a check lets the later cases run.
TEST_F(OrderRequestTest, EachBookAndActionReachesTheHostAsItsRequest) {
    const testhost::ContractLine& fut = Futures();
    char expiry[16] = {};
    CUtility::FormatDateTime(fut.expiry, expiry, nullptr);
    // The expected expiry makes the trip to text and back instead of using fut.expiry directly, so
    // anything the text form cannot hold is missing from the expected number too.
    const int32_t expirySeconds = CUtility::ExpiryTextToSeconds(expiry);
    const ORDER_INFO old = Fetched();

    struct Case {
        const char* name;
        std::function<void(ORDER_INFO&)> edit;
        std::function<void(const Bytes&)> check;
        // The default lets a case for a new order end after its check; only the modification and
        // the cancellation add true and are sent together with the fetched order.
        bool withOld = false;
    };
    // The first case edits nothing and so pins down what FuturesOrder gives. Later cases check
    // mainly what their edit changes. The lambdas capture fut, expirySeconds and old by reference,
    // so those must stay declared ahead of this list and live as long as it does.
    const std::vector<Case> cases = {
        {"client limit buy, regular lot",
         [](ORDER_INFO&) {},
         [&](const Bytes& r) {
             EXPECT_EQ(Be16(r, 10), 2000);
             EXPECT_EQ(Be16(r, 38), 316);
             EXPECT_EQ(Chars(r, 8, 2), fut.symbol.substr(0, 2));
             EXPECT_EQ(Be32(r, 54), fut.token);
             EXPECT_EQ(Chars(r, 58, 6), "FUTIDX");
             // Ten blanks are appended before the cut, so a symbol of any length gives exactly ten
             // characters: a five-letter one is followed by five blanks.
             EXPECT_EQ(Chars(r, 64, 10), (fut.symbol + "          ").substr(0, 10));
             EXPECT_EQ(Be32(r, 74), expirySeconds);
             EXPECT_EQ(Be32(r, 78), -1);
             EXPECT_EQ(Chars(r, 82, 2), "XX");
             EXPECT_EQ(Chars(r, 86, 5), "     ");
             EXPECT_EQ(Be16(r, 96), 0);
             EXPECT_EQ(Chars(r, 106, 10), "CLIENT1   ");
             EXPECT_EQ(Be16(r, 116), 1);
             EXPECT_EQ(Be16(r, 118), 1);
             EXPECT_EQ(Be32(r, 128), 100);
             EXPECT_EQ(Be32(r, 132), 100);
             // Prices travel as whole hundredths: 100.00 is sent as 10000.
             EXPECT_EQ(Be32(r, 140), 10000);
             EXPECT_EQ(Be32(r, 144), 0);
             EXPECT_EQ(r[164], 0x08);  // DAY, in the machine's order
             EXPECT_EQ(r[165], 0x00);
             EXPECT_EQ(Be16(r, 166), gApp.m_MarketSession[1].GetShared().nBranchNumber);
             EXPECT_EQ(Be32(r, 168), 25);
             EXPECT_EQ(Chars(r, 172, 5), "M0001");
             EXPECT_EQ(r[201], 'O');
             EXPECT_EQ(Chars(r, 202, 12), std::string(12, ' '));
             EXPECT_EQ(Be16(r, 214), 1);  // a client order is 1 on the wire
             EXPECT_EQ(Be16(r, 216), gApp.m_MarketSession[1].SystemInfoWord());
             EXPECT_EQ(r[219], 'P');
             EXPECT_EQ(Chars(r, 240, 10), std::string(10, ' '));
             EXPECT_EQ(Chars(r, 264, 52), std::string(52, ' '));
         }},
        {"own account, with PAN and extra values",
         [](ORDER_INFO& o) {
             // Own account changes two fields together: the type at 214 becomes 2 and the account
             // at 106 becomes the member's id, M0001, in place of CLIENT1.
             o.iProClient = 1;
             std::strcpy(o.cPan, "ABCDE1234F");
             o.lExtraValue = 77;
             o.iExtraFlag = 5;
             o.iHostOrderFlag = 1;
             o.iOrderTypeFlags = 3;
         },
         [&](const Bytes& r) {
             EXPECT_EQ(Be16(r, 214), 2);  // own account is 2 on the wire
             EXPECT_EQ(Chars(r, 106, 10), "M0001     ");
             EXPECT_EQ(Chars(r, 240, 10), "ABCDE1234F");
             EXPECT_EQ(Be32(r, 250), 77);
             EXPECT_EQ(Be16(r, 254), 5);
             EXPECT_EQ(r[165], 0x01);  // 0x0100 from the host order flag
             EXPECT_EQ(r[218], 0x03);
         }},
        {"client without account",
         [](ORDER_INFO& o) {
             // The word "account" counts as no account entered: CLI goes out instead. The PAN set
             // below is then left out as ten zero bytes, not the ten blanks an order with an
             // account and no PAN sends.
             std::strcpy(o.cAccountNumber, "account");
             std::strcpy(o.cPan, "ABCDE1234F");
         },
         [](const Bytes& r) {
             EXPECT_EQ(Chars(r, 106, 10), "CLI       ");
             EXPECT_EQ(Chars(r, 240, 10), std::string(10, '\0'));
         }},
        {"market order",
         [](ORDER_INFO& o) {
             // The price text is no number here, and the request carries price 0 with the market
             // bit. 0x40 for market and 0x02 for IOC make the 0x42 checked below.
             o.cOrderKind = 'M';
             std::strcpy(o.cPrice, "market");
             o.iValidity = 2;
         },
         [](const Bytes& r) {
             EXPECT_EQ(Be32(r, 140), 0);
             EXPECT_EQ(Be16(r, 96), 2);
             EXPECT_EQ(r[164], 0x42);  // market and IOC
         }},
        {"stop loss with market-if-touched (book 10)",
         [](ORDER_INFO& o) {
             // Book 10 exists only in the terminal: the host gets it as book 3, the same as a stop
             // loss, and tells the two apart by the flag, 0x10 here against 0x20 in the next case.
             o.iBookType = kBookMarketIfTouched;
             o.iStopLossKind = 3;
             std::strcpy(o.cTriggerPrice, "101.50");
             o.iTermsFlag = 2;
             std::strcpy(o.cMinFillQty, "50");
         },
         [](const Bytes& r) {
             EXPECT_EQ(Be16(r, 10), 2080);
             EXPECT_EQ(Be16(r, 116), 3);
             EXPECT_EQ(Be32(r, 144), 10150);
             EXPECT_EQ(Be32(r, 156), 50);
             EXPECT_EQ(r[164], 0x18);  // market-if-touched and DAY
             EXPECT_EQ(r[165], 0x80);  // minimum fill
         }},
        {"stop loss without a limit price takes the trigger",
         [](ORDER_INFO& o) {
             o.iBookType = kBookStopLoss;
             o.iStopLossKind = 4;
             // With no limit price entered, the trigger 99.95 fills the limit field at 140 as
             // 9995. The flag byte 0x28 is 0x20 for stop loss plus 0x08 for DAY.
             std::strcpy(o.cPrice, kNoPrice);
             std::strcpy(o.cTriggerPrice, "99.95");
         },
         [](const Bytes& r) {
             EXPECT_EQ(Be16(r, 10), 2080);
             EXPECT_EQ(Be32(r, 140), 9995);
             EXPECT_EQ(r[164], 0x28);
         }},
        {"special terms, all or none, GTC",
         [](ORDER_INFO& o) {
             o.iBookType = kBookSpecialTerms;
             // All or none overrides two quantities: the disclosed 50 is sent as 0 and the minimum
             // fill becomes the whole order, 100. Its bit 0x01 and GTC's 0x04 give 0x05.
             o.iTermsFlag = 1;
             o.iValidity = 3;
             std::strcpy(o.cDisclosedVol, "50");
         },
         [](const Bytes& r) {
             EXPECT_EQ(Be16(r, 10), 2020);
             EXPECT_EQ(Be32(r, 120), 0);  // no disclosed volume with all or none
             EXPECT_EQ(Be32(r, 156), 100);
             EXPECT_EQ(r[164], 0x05);
         }},
        {"negotiated with its counter party",
         [](ORDER_INFO& o) {
             o.iBookType = kBookNegotiated;
             std::strcpy(o.cOpBrokerId, "CP002");
         },
         [](const Bytes& r) {
             EXPECT_EQ(Be16(r, 10), 2006);
             EXPECT_EQ(Chars(r, 86, 5), "CP002");
         }},
        {"odd lot, good till days, disclosed regular lot",
         [](ORDER_INFO& o) {
             o.iBookType = kBookOddLot;
             o.iValidity = 5;
             std::strcpy(o.cGoodTillDays, "7");
         },
         [](const Bytes& r) {
             EXPECT_EQ(Be16(r, 10), 2010);
             EXPECT_EQ(Be32(r, 148), 7);
         }},
        {"regular lot with a disclosed volume",
         [](ORDER_INFO& o) { std::strcpy(o.cDisclosedVol, "40"); },
         [](const Bytes& r) {
             // A new order sends its disclosed volume twice, at 120 and again at 124; both must
             // hold 40.
             EXPECT_EQ(Be32(r, 120), 40);
             EXPECT_EQ(Be32(r, 124), 40);
         }},
        {"modification",
         [](ORDER_INFO& o) {
             o.nAction = kActionModify;
             std::strcpy(o.cQuantity, "75");
         },
         [&](const Bytes& r) {
             EXPECT_EQ(Be16(r, 10), 2040);
             // The order number is a double sent as eight big-endian bytes. They are turned as a
             // 64-bit integer and then copied into a double, since a cast would convert the value
             // instead of keeping its bits.
             uint64_t bits = ReadBE64(r.data() + 98);
             double number = 0;
             std::memcpy(&number, &bits, sizeof number);
             EXPECT_EQ(number, old.dOrderNumber);
             EXPECT_EQ(Be32(r, 136), 25);
             EXPECT_EQ(Be32(r, 152), old.lEntryDateTime);
             EXPECT_EQ(Be32(r, 160), old.lLastModified);
             // Branch and dealer come from the fetched order, not from the session as they do in a
             // new order.
             EXPECT_EQ(Be16(r, 166), 7);
             EXPECT_EQ(Be32(r, 168), 31);
             EXPECT_EQ(ReadBE64(r.data() + 256), 0x0102030405060708ULL);
             EXPECT_EQ(r[164], 0x08);
             EXPECT_EQ(r[165], 0x11);  // modification and the fetched order's host flag
         },
         true},
        {"cancellation with a volume",
         [](ORDER_INFO& o) {
             o.nAction = kActionCancel;
             o.iBookType = kBookSpecialTerms;
             std::strcpy(o.cQuantity, "60");
             std::strcpy(o.cVolume, "100");
         },
         [](const Bytes& r) {
             EXPECT_EQ(Be16(r, 10), 2070);
             EXPECT_EQ(Be16(r, 116), 2);
             // The two quantities differ on purpose: 60 from cQuantity must arrive at 128 and 100
             // from cVolume at 132, so swapped fields would show.
             EXPECT_EQ(Be32(r, 128), 60);
             EXPECT_EQ(Be32(r, 132), 100);
             EXPECT_EQ(r[165], 0x01);
         },
         true},
        {"option with no strike entered",
         [](ORDER_INFO& o) {
             std::strcpy(o.cInstrumentName, "OPTIDX");
             // "Strike" counts as no strike entered. The order goes as -100, that is -1 in
             // hundredths, while a future carries a plain -1, and the chosen CE is replaced by XX.
             std::strcpy(o.cStrikePrice, "Strike");
             std::strcpy(o.cOptionType, "CE");
         },
         [](const Bytes& r) {
             EXPECT_EQ(Chars(r, 82, 2), "XX");
             EXPECT_EQ(Be32(r, 78), -100);
         }},
        {"option with its strike",
         [](ORDER_INFO& o) {
             std::strcpy(o.cInstrumentName, "OPTIDX");
             std::strcpy(o.cStrikePrice, "1250.5");
             std::strcpy(o.cOptionType, "PE");
         },
         [](const Bytes& r) {
             EXPECT_EQ(Chars(r, 82, 2), "PE");
             EXPECT_EQ(Be32(r, 78), 125050);
         }},
        {"one-character symbol, participant",
         [](ORDER_INFO& o) {
             std::strcpy(o.cSymbol, "Q");
             std::strcpy(o.cParticipant, "PART77");
         },
         [](const Bytes& r) {
             EXPECT_EQ(r[8], 'Q');
             EXPECT_EQ(r[9], ' ');
             EXPECT_EQ(Chars(r, 64, 10), "Q         ");
             EXPECT_EQ(Chars(r, 202, 12), "PART77      ");
         }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the wait below could be met by the previous case's request, and got[0]
        // would be the wrong message.
        host.ClearReceived();
        ORDER_INFO o = FuturesOrder();
        c.edit(o);
        ASSERT_EQ(Helper().SendOrderRequest(&o, c.withOld ? &old : nullptr), 1);
        const std::vector<Bytes> got = WaitForOrderRequests(1);
        ASSERT_EQ(got.size(), 1u);
        c.check(got[0]);
    }
    EXPECT_EQ(host.LastFault(), "");
}

TEST_F(OrderRequestTest, TheAuctionAndCloseOutBuildersWriteTheirOwnFields) {
    ORDER_INFO auction = FuturesOrder();
    std::strcpy(auction.cInstrumentName, "EQUITY");
    auction.iBookType = kBookAuction;
    auction.cInitiatorFlag = 'C';
    std::strcpy(auction.cAuctionNumber, "12");
    // Auction times travel as minutes after midnight: 05:00 is 5 * 60 = 300 and 10:30 is 10 * 60 +
    // 30 = 630, checked at offsets 42 and 44.
    std::strcpy(auction.cAuctionStartTime, "05:00");
    std::strcpy(auction.cAuctionEndTime, "10:30");
    auction.iAuctionField = 3;
    std::strcpy(auction.cPan, "ABCDE1234F");
    ASSERT_EQ(Helper().SendOrderRequestForBook7(&auction), 1);

    ORDER_INFO closeOut = FuturesOrder();
    closeOut.iProClient = 1;
    std::strcpy(closeOut.cParticipant, "PART9");
    closeOut.iTermsFlag = 1;
    closeOut.iHostOrderFlag = 1;
    std::strcpy(closeOut.cTriggerPrice, "101.00");
    // The default is switched on for this one call to show that the close-out builder ignores it:
    // byte 218 must still be 0. It is put back at once because gApp is shared.
    gApp.m_nStpDefault = 1;
    ASSERT_EQ(Helper().SendRegularLotOrder(&closeOut, "CO123"), 1);
    gApp.m_nStpDefault = 0;
    // The close-out builder sends regular-lot orders only.
    closeOut.iBookType = kBookSpecialTerms;
    EXPECT_EQ(Helper().SendRegularLotOrder(&closeOut, "CO123"), 0);

    const std::vector<Bytes> got = WaitForOrderRequests(2);
    ASSERT_EQ(got.size(), 2u);
    const Bytes& a = got[0];
    EXPECT_EQ(Be16(a, 10), 2004);
    EXPECT_EQ(Be16(a, 116), 7);
    EXPECT_EQ(a[40], 'C');
    EXPECT_EQ(Be16(a, 42), 300);
    EXPECT_EQ(Be16(a, 44), 630);
    EXPECT_EQ(Be32(a, 74), -1);
    EXPECT_EQ(Chars(a, 82, 2), "XX");
    EXPECT_EQ(a[94], static_cast<uint8_t>(gApp.m_MarketSession[1].m_cSignOnFlag));
    EXPECT_EQ(Be32(a, 148), 12);
    EXPECT_EQ(a[201], 'O');
    EXPECT_EQ(Be16(a, 216), 3);
    EXPECT_EQ(Chars(a, 240, 10), std::string(10, '\0'));  // never a PAN
    EXPECT_EQ(Chars(a, 264, 52), std::string(52, '\0'));

    const Bytes& c = got[1];
    EXPECT_EQ(Be16(c, 10), 2000);
    int32_t user = 0;
    std::memcpy(&user, c.data(), sizeof user);  // as the session keeps it, not turned
    EXPECT_EQ(user, 25);
    EXPECT_EQ(Chars(c, 172, 5), "CO123");
    EXPECT_EQ(Chars(c, 106, 10), "PART9     ");
    // This builder leaves branch and dealer at zero, and further down the trigger 101.00 and the
    // all-or-none flag set above must not show up either.
    EXPECT_EQ(Be16(c, 166), 0);
    EXPECT_EQ(Be32(c, 168), 0);
    EXPECT_EQ(Be32(c, 144), 0);
    EXPECT_EQ(Be32(c, 156), 0);
    EXPECT_EQ(c[164], 0x08);  // DAY; no all-or-none from this builder
    EXPECT_EQ(c[165], 0x01);
    EXPECT_EQ(c[218], 0x00);  // no self-trade prevention bit
    EXPECT_EQ(host.LastFault(), "");
}

TEST_F(OrderRequestTest, WhatCannotBeSentSendsNothingAndKeepsTheNumber) {
    // The counter is read before the refused sends. Were any of the five to use a number, the good
    // request at the end would carry more than before + 1.
    const int32_t before = gApp.m_nOrderSequence.load();
    struct Case {
        const char* name;
        std::function<void(ORDER_INFO&)> edit;
    } cases[] = {
        {"retail debt book", [](ORDER_INFO& o) { o.iBookType = kBookRetailDebt; }},
        {"all books", [](ORDER_INFO& o) { o.iBookType = kBookAllBooks; }},
        {"book 9", [](ORDER_INFO& o) { o.iBookType = 9; }},
        {"auction book through the order builder", [](ORDER_INFO& o) { o.iBookType = kBookAuction; }},
        {"good till a date that is none",
         [](ORDER_INFO& o) {
             o.iValidity = 4;
             std::strcpy(o.cGoodTillDate, "31FEB2032");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ORDER_INFO o = FuturesOrder();
        c.edit(o);
        EXPECT_EQ(Helper().SendOrderRequest(&o, nullptr), 0);
    }
    // A request that does go carries the next number: nothing was used up.
    ORDER_INFO o = FuturesOrder();
    ASSERT_EQ(Helper().SendOrderRequest(&o, nullptr), 1);
    const std::vector<Bytes> got = WaitForOrderRequests(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Be32(got[0], 220), before + 1);
}

TEST_F(OrderRequestTest, TheNumbersBlockIsStoredBeforeAPostAndAFailedPostUsesNoNumber) {
    ORDER_INFO o = FuturesOrder();
    const int32_t first = gApp.m_nOrderSequence.load() + 1;
    ASSERT_EQ(Helper().SendOrderRequest(&o, nullptr), 1);
    ASSERT_EQ(Helper().SendOrderRequest(&o, nullptr), 1);
    std::vector<Bytes> got = WaitForOrderRequests(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(Be32(got[0], 220), first);
    EXPECT_EQ(Be32(got[1], 220), first + 1);
    EXPECT_EQ(gApp.m_nOrderSequence.load(), first + 1);
    // The first request reserved the block: one store for all of its numbers.
    const int32_t mark = first - 1 + COTHostHelperFO::kRequestNumberBlock;
    // The mark is the highest number reserved, not the last one used. With the counter at 0
    // beforehand, first is 1 and the mark is the block size, although only numbers 1 and 2 have
    // gone.
    EXPECT_EQ(StoredSequence(), mark);

    // The channel goes (its thread closing its databases first, as at a log-off): the post
    // fails, nothing is used up or stored.
    ::SendMessage(gApp.GetThreadWindow(2), WM_THREAD_CLOSE_INDIVIDUAL_DB, 1, 0);
    ::SendMessage(gApp.GetThreadWindow(2), WM_THREAD_CLOSE_COMMON_DB, 0, 0);
    // SendMessage returns only once the thread has handled the message, so both databases are
    // closed before the thread is stopped.
    nettest::StopThread(channelThread.get());
    EXPECT_EQ(Helper().SendOrderRequest(&o, nullptr), 0);
    EXPECT_EQ(gApp.m_nOrderSequence.load(), first + 1);
    EXPECT_EQ(StoredSequence(), mark);
}

TEST_F(OrderRequestTest, WithoutCreditRequestsQueueInOrderAndACreditSendsThemWithRisingNumbers) {
    CCreditDrain drain;
    host.SetAutoCredit(false);
    ASSERT_TRUE(host.SendCredit(0));
    // Both conditions matter: the credit message must have been handled and the count must stand
    // at 0, or the first order could still go out on older credit.
    ASSERT_TRUE(PumpUntil([&] { return drain.credits == 1 && gApp.m_Utility.GetSendCredit(1) == 0; }));

    const int32_t before = gApp.m_nOrderSequence.load();
    ORDER_INFO first = FuturesOrder();
    ORDER_INFO second = FuturesOrder();
    std::strcpy(second.cQuantity, "200");
    // Queued counts as accepted: the helper returns 1 although nothing reaches the host yet.
    // Quantities 100 and 200 later tell which of the two arrived first.
    EXPECT_EQ(Helper().SendOrderRequest(&first, nullptr), 1);
    EXPECT_EQ(Helper().SendOrderRequest(&second, nullptr), 1);
    EXPECT_EQ(Helper().GetPendingQueue().GetCount(), 2);
    // Each took its number when it was queued, from a block already stored.
    EXPECT_EQ(gApp.m_nOrderSequence.load(), before + 2);
    EXPECT_GE(StoredSequence(), before + 2);
    platform::PumpMessages();
    EXPECT_TRUE(OrderRequests().empty());

    // Five credits cover the two queued requests and also the third one, sent further down without
    // any new credit.
    ASSERT_TRUE(host.SendCredit(5));
    const std::vector<Bytes> got = WaitForOrderRequests(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(Be32(got[0], 128), 100);
    EXPECT_EQ(Be32(got[1], 128), 200);
    EXPECT_EQ(Be32(got[0], 220), before + 1);
    EXPECT_EQ(Be32(got[1], 220), before + 2);
    EXPECT_EQ(Helper().GetPendingQueue().GetCount(), 0);

    // A request after them goes at once with the next number.
    ASSERT_EQ(Helper().SendOrderRequest(&first, nullptr), 1);
    const std::vector<Bytes> all = WaitForOrderRequests(3);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(Be32(all[2], 220), before + 3);
    EXPECT_EQ(host.LastFault(), "");
}

TEST_F(OrderRequestTest, TheOfflineListMarksEveryRequestWhileItSends) {
    ORDER_INFO o = FuturesOrder();
    // The switch belongs to the class, not to one order, and is read while a request is built. The
    // same order sent again after it is off must carry 0 at offset 48.
    COTHostHelperFO::SetOfflineSending(true);
    ASSERT_EQ(Helper().SendOrderRequest(&o, nullptr), 1);
    COTHostHelperFO::SetOfflineSending(false);
    ASSERT_EQ(Helper().SendOrderRequest(&o, nullptr), 1);
    const std::vector<Bytes> got = WaitForOrderRequests(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(Be16(got[0], 48), 1);
    EXPECT_EQ(Be16(got[1], 48), 0);
}

// Two threads send while the first block of numbers waits for the disk (another writer holds the
// user's database): nothing goes before the block's mark is stored, and then every request goes
// with a number of its own, rising in the order the requests arrive.
TEST_F(OrderRequestTest, TwoThreadsSendingGetDistinctNumbersRisingInTheOrderTheRequestsArriveOnlyOnceTheirBlockIsStored) {
    constexpr int kEach = 40;
    // The user's database (opened by the logon) as another connection sees it.
    const std::filesystem::path file = UserDatabaseFile();
    ASSERT_FALSE(file.empty());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, before any change. Other connections can
    // still read but cannot store a new mark until the ROLLBACK.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // Each sender has the user's database open, as an order window's thread has.
    nettest::CProbedThread first(5), second(6);
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    for (nettest::CProbedThread* t : {&first, &second}) ASSERT_TRUE(t->RunOnThread([] { gApp.OpenIndividualDatabaseAt(nullptr, 1); }));
    const int32_t before = gApp.m_nOrderSequence.load();
    ORDER_INFO mine = FuturesOrder();
    ORDER_INFO theirs = FuturesOrder();
    std::strcpy(theirs.cQuantity, "200");
    std::atomic<int> sent{0};
    // RunOnThread returns only when its work is done, and that work stalls on the locked database.
    // The std::thread around it keeps the test's own thread free to pump messages and to release
    // the lock.
    const auto sender = [&](nettest::CProbedThread& t, const ORDER_INFO& o) {
        return std::thread([&] {
            t.RunOnThread([&] {
                for (int i = 0; i < kEach; ++i) sent += Helper().SendOrderRequest(&o, nullptr);
            });
        });
    };
    std::thread one = sender(first, mine);
    std::thread two = sender(second, theirs);
    QElapsedTimer waited;
    waited.start();
    // Pumping instead of sleeping lets anything sent too early be carried through, so an empty
    // list after 300 ms means something.
    PumpUntil([&] { return waited.elapsed() >= 300; });
    EXPECT_TRUE(OrderRequests().empty()) << "a number went before its block was stored";
    // No call has returned yet: each sender is still inside its first SendOrderRequest.
    EXPECT_EQ(sent.load(), 0);
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    one.join();
    two.join();
    for (nettest::CProbedThread* t : {&first, &second}) {
        // The database was opened for this thread, so the thread closes it itself before it is
        // stopped.
        t->RunOnThread([] { gApp.CloseThreadDatabase(1); });
        nettest::StopThread(t);
    }
    EXPECT_EQ(sent.load(), 2 * kEach);

    const std::vector<Bytes> got = WaitForOrderRequests(2 * kEach);
    ASSERT_EQ(got.size(), static_cast<size_t>(2 * kEach));
    // One comparison covers distinct, rising and without gaps: with the counter at 10 beforehand,
    // the 80 requests must arrive numbered 11 to 90 in that order, whichever thread sent each.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(Be32(got[i], 220), before + 1 + static_cast<int32_t>(i)) << i;
    EXPECT_EQ(gApp.m_nOrderSequence.load(), before + 2 * kEach);
    EXPECT_GE(StoredSequence(), before + 2 * kEach);
    EXPECT_EQ(host.LastFault(), "");
}
