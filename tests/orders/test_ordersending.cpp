// Sending a validated order: the builder of its book, slices below the freeze quantity, the PAN
// look-ups, the auction number and its inquiry, and the protection band price; against the test
// host with dealer 25 logged on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/utility.h"
#include "ldb/rdmdb.h"
#include "orders/order.h"
#include "orders/othosthelperfo.h"
#include "platform/msgbox.h"
#include "tests/common/app_log.h"
#include "tests/orders/order_host_fixture.h"

using namespace orderstest;
using testhost::Bytes;

namespace {

// The first futures freezes at 1,001, the second never.
class OrderSendingTest : public OrderHostTest {
protected:
    // The counter moves on only for FUTIDX contracts, so the two limits land on the first and
    // second futures whatever other instruments lie between them. Later futures keep the quantity
    // the generated market gave them.
    void SetUpMarket(testhost::GeneratedMarket& m) override {
        int n = 0;
        for (testhost::ContractLine& c : m.contracts) {
            if (c.instrument != "FUTIDX") continue;
            if (n == 0) c.freezeQuantity = 1001;
            if (n == 1) c.freezeQuantity = 0;
            ++n;
        }
    }
    // A client order of the quantity on the nth futures, as the window fills it, validated.
    bool Validated(COrderFO& order, const char* quantity, int nth = 0) {
        // The error text is read right after validation so that a failed expectation prints the
        // order's own reason. The result is also returned, so that a caller can stop with
        // ASSERT_TRUE instead of sending an order that was refused.
        ORDER_INFO o = FuturesOrder(nth);
        std::strcpy(o.cQuantity, quantity);
        std::strcpy(o.cParticipant, "M0001");
        const int result = order.ValidateOrder(o);
        std::string text;
        int field = 0;
        order.GetErrorText(text, &field);
        EXPECT_EQ(result, 1) << text;
        return result == 1;
    }
    // Reads the 32-bit quantity at offset 128 of each request and keeps the order of arrival, so a
    // comparison with the result checks the sequence of the slices as well as their sizes.
    static std::vector<int32_t> Quantities(const std::vector<Bytes>& requests) {
        std::vector<int32_t> out;
        for (const Bytes& r : requests) out.push_back(Be32(r, 128));
        return out;
    }
};

}  // namespace

TEST_F(OrderSendingTest, AnOrderAboveTheFreezeQuantityGoesInSlicesBelowIt) {
    // With a freeze quantity of 1001 the largest slice is 1000. 2500 gives 1000 + 1000 + 500, so
    // 3; 3000 divides evenly and gets no empty fourth slice; 1000 just fills one slice and counts
    // as 1; 950 stays below it and answers 0, which means no slicing.
    struct Case {
        const char* quantity;
        int slices;
    } cases[] = {{"2500", 3}, {"3000", 3}, {"1000", 1}, {"950", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        COrderFO order;
        ASSERT_TRUE(Validated(order, c.quantity));
        EXPECT_EQ(order.GetSliceCount(), c.slices);
    }

    // The dealer is asked, No being the default; No refuses the order.
    std::vector<platform::MessageBoxRecord> asked;
    // The hook answers in the dealer's place and keeps a record of each box. It holds the vector
    // by reference, so it must be replaced before the vector goes out of scope; the second hook
    // below does that.
    platform::SetMessageBoxHook([&](const platform::MessageBoxRecord& r) {
        asked.push_back(r);
        return IDNO;
    });
    {
        COrderFO order;
        ASSERT_TRUE(Validated(order, "2500"));
        // A No answers 0 and also leaves an error on the order, with the field it concerns, which
        // GetErrorText then hands out.
        EXPECT_EQ(order.ConfirmFreezeQtySlicing(), 0);
        std::string text;
        int field = 0;
        EXPECT_EQ(order.GetErrorText(text, &field), 61689);
        EXPECT_EQ(text, "Quantity is greater than freeze quantity.");
        EXPECT_EQ(field, 8);
    }
    // One question covers the whole order, not one per slice, and it names 1000, the largest
    // quantity that may go, rather than the stored 1001.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text,
              "Order qty 2500 is greater than Freeze Qty 1000. Do you want to slice the order in Multiple of Freeze Qty?");
    EXPECT_EQ(asked[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));

    platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDYES; });
    COrderFO order;
    ASSERT_TRUE(Validated(order, "2500"));
    ASSERT_EQ(order.ConfirmFreezeQtySlicing(), 1);
    // Taken before the send because each slice uses up a request number. The three requests must
    // carry before + 1, + 2 and + 3 at offset 220, in the order of the slices.
    const int32_t before = gApp.m_nOrderSequence.load();
    EXPECT_EQ(order.SendSlices(order.GetSliceCount()), 3);
    EXPECT_EQ(order.SlicesSent(), 3);
    const std::vector<Bytes> got = WaitForOrderRequests(3);
    EXPECT_EQ(Quantities(got), (std::vector<int32_t>{1000, 1000, 500}));
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(Be32(got[i], 220), before + 1 + static_cast<int32_t>(i));
    // The record under work is cleared after the send.
    EXPECT_EQ(order.Record().cQuantity[0], '\0');
}

TEST_F(OrderSendingTest, WithoutAFreezeQuantityAnOrderIsNeverSliced) {
    COrderFO order;
    // The second futures has a freeze quantity of 0, which means no limit rather than a limit of
    // nothing, so 25000 goes out as one request.
    ASSERT_TRUE(Validated(order, "25000", 1));
    EXPECT_EQ(order.GetSliceCount(), 0);
    EXPECT_NE(order.GetConfirmState(), 2);
    ASSERT_EQ(order.SendOrder(), 1);
    EXPECT_EQ(Quantities(WaitForOrderRequests(1)), std::vector<int32_t>{25000});

    // No quantity: nothing to count.
    COrderFO empty;
    // The count is 0 here as well, but this time with error 10039 set. A caller has to look at the
    // error to tell an order without a quantity from one that needs no slicing.
    EXPECT_EQ(empty.GetSliceCount(), 0);
    std::string text;
    int field = 0;
    EXPECT_EQ(empty.GetErrorText(text, &field), 10039);
    EXPECT_EQ(field, 8);
    // A pending error sends nothing.
    EXPECT_EQ(empty.SendOrder(), 0);
    EXPECT_EQ(empty.SendSlices(3), 0);
}

namespace {

// The helper with a second request that does not go (its post refused).
class CRefusingHelper : public COTHostHelperFO {
public:
    // The call is counted before the decision, so the refused one is included. Only the second
    // call fails; a third would go through to the real helper, so a sender that carried on after
    // the refusal would show up in the count and at the host.
    int SendOrderRequest(const ORDER_INFO* order, const ORDER_INFO* old) override {
        if (++calls == 2) return 0;
        return COTHostHelperFO::SendOrderRequest(order, old);
    }
    int calls = 0;
};

class RefusedSliceTest : public OrderSendingTest {
protected:
    // Every helper made under this fixture is a CRefusingHelper, which is what makes the
    // static_cast of Helper() in the test below valid.
    void InstallHelper() override {
        InstallOTHostHelperMaker([]() -> COTHostHelper* { return new CRefusingHelper(); });
    }
};

}  // namespace

TEST_F(RefusedSliceTest, ASliceThatDoesNotGoStopsTheRestAndTheCountSaysHowManyWent) {
    COrderFO order;
    ASSERT_TRUE(Validated(order, "2500"));
    const int count = order.GetSliceCount();
    ASSERT_EQ(count, 3);
    // The answer is the number of slices that went, not a success flag: 1 of 3. The helper was
    // called twice, so the third slice was not even tried after the second was refused.
    EXPECT_EQ(order.SendSlices(count), 1);
    EXPECT_EQ(order.SlicesSent(), 1);
    EXPECT_EQ(static_cast<CRefusingHelper&>(Helper()).calls, 2);
    EXPECT_EQ(Quantities(WaitForOrderRequests(1)), std::vector<int32_t>{1000});
    EXPECT_NE(ApplicationLogText().find("Order slicing stopped: 1 of 3 slices sent"), std::string::npos);
}

TEST_F(OrderSendingTest, AnAuctionOrderIsSentThroughItsBuilderAsItsOwnFetchedOrder) {
    // The loop does not stop at the first match, so the last EQUITY contract is used. The pointer
    // refers into m_market.contracts and holds only while that list is left unchanged.
    const testhost::ContractLine* equity = nullptr;
    for (const testhost::ContractLine& c : m_market.contracts)
        if (c.instrument == "EQUITY") equity = &c;
    ASSERT_NE(equity, nullptr);
    // Starts from a filled futures order and overwrites what identifies the contract. The expiry
    // date has to be blanked, or the equity would keep that of the futures.
    ORDER_INFO o = FuturesOrder();
    o.iBookType = kBookAuction;
    o.lToken = equity->token;
    Put(o.cInstrumentName, equity->instrument);
    Put(o.cSymbol, equity->symbol);
    Put(o.cSeries, "GS");
    Put(o.cExpiryDate, "");
    Put(o.cQuantity, "10");
    Put(o.cAuctionNumber, "12");
    Put(o.cParticipant, "M0001");
    COrderFO order;
    const int valid = order.ValidateOrder(o);
    std::string text;
    int field = 0;
    order.GetErrorText(text, &field);
    ASSERT_EQ(valid, 1) << text;
    ASSERT_EQ(order.SendOrder(), 1);
    const std::vector<Bytes> got = WaitForOrderRequests(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Be16(got[0], 10), 2004);
    EXPECT_EQ(Be16(got[0], 116), 7);
    // The auction number is typed as the text "12" and travels as a 32-bit number at offset 148.
    EXPECT_EQ(Be32(got[0], 148), 12);
    // The record went as the original-order record; the record under work is cleared.
    EXPECT_EQ(order.OriginalRecord().iBookType, kBookAuction);
    EXPECT_EQ(std::string(order.OriginalRecord().cAuctionNumber), "12");
    EXPECT_EQ(order.Record().iBookType, 0);
}

TEST_F(OrderSendingTest, ThePanOfAnAccountComesFromTheClientMaster) {
    auto client = [](const char* account, const char* pan) {
        ldb_client_info c{};
        std::strcpy(c.cAccountNumber, account);
        std::strcpy(c.cName, "INVENTED CLIENT");
        std::strcpy(c.cMemberId, "M0001");
        std::strcpy(c.cPAN, pan);
        return c;
    };
    // The accounts are prefixes of one another on purpose: CLIENT1 begins CLIENT10, and CLIENT
    // begins all three. A look-up that compared only the leading characters would find the wrong
    // client or one that does not exist.
    ASSERT_EQ(db->RestoreClients({client("CLIENT1", "ABCDE1234F"), client("CLIENT10", ""),
                                  client("CLIENT2", "PQRST9876Z")}),
              0);
    struct Case {
        const char* account;
        int refused;
        const char* pan;
    } cases[] = {
        {"CLIENT1", 0, "ABCDE1234F"},
        {"CLIENT1   ", 0, "ABCDE1234F"},  // blanks cut
        {"CLIENT2", 0, "PQRST9876Z"},
        {"CLIENT10", 1, ""},              // a client without a PAN
        {"CLIENT", 1, ""},                // only a prefix of clients
        {"NOBODY", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        COrderFO order;
        // Here 1 means refused, the reverse of ValidateOrder and ValidateAuctionNumber, where 1
        // means valid.
        EXPECT_EQ(order.CheckPanOfAccount(c.account, nullptr), c.refused);
        std::string text;
        int field = 0;
        EXPECT_EQ(order.GetErrorText(text, &field), c.refused ? 65422 : -1);
        if (c.refused) {
            EXPECT_EQ(text, "PAN ID is not associated with Account Number");
            EXPECT_EQ(field, 12);
        }
        EXPECT_EQ(order.GetClientPan(c.account, nullptr), c.pan);

        ORDER_INFO o = FuturesOrder();
        std::strcpy(o.cAccountNumber, c.account);
        // An old PAN is put in first to show that it does not survive: SetRecordWithClientPan
        // replaces it with the client's own, or with an empty one when the account is unknown or
        // has none.
        std::strcpy(o.cPan, "OLDPAN0000");
        COrderFO closeOut;
        EXPECT_EQ(closeOut.CheckAccountPan(o), c.refused);
        closeOut.SetRecordWithClientPan(o);
        EXPECT_EQ(std::string(closeOut.Record().cPan), c.pan);
    }
}

TEST_F(OrderSendingTest, AnAuctionNumberMustBeANumberOtherThanZero) {
    // The digits at the very start decide. "7abc" counts as 7, while "A12" and " 12" are refused
    // because the first character is no digit; a leading blank is not skipped. "000" is a number
    // but equals zero.
    struct Case {
        const char* text;
        int valid;
    } cases[] = {{"12", 1}, {"7abc", 1}, {"0", 0}, {"000", 0}, {"", 0}, {"A12", 0}, {" 12", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        COrderFO order;
        EXPECT_EQ(order.ValidateAuctionNumber(c.text), c.valid);
        std::string text;
        int field = 0;
        EXPECT_EQ(order.GetErrorText(text, &field), c.valid ? -1 : 65328);
        if (!c.valid) {
            EXPECT_EQ(text, "Enter a valid auction number");
            EXPECT_EQ(field, 25);
        }
    }
}

TEST_F(OrderSendingTest, TheAuctionInquiryReachesTheHostWithItsSide) {
    COrderFO order;
    EXPECT_EQ(order.SendRequest1740("AUCSYM", 12, 1), 1);
    EXPECT_EQ(order.SendRequest1740("A", 300, 2), 1);
    EXPECT_EQ(order.SendRequest1740("AUCSYM", 9, 5), 1);
    // Waits for at least three frames, then requires exactly three, so that an extra request fails
    // the test too.
    ASSERT_TRUE(PumpUntil([&] { return host.Received().size() >= 3; }));
    const auto frames = host.Received();
    ASSERT_EQ(frames.size(), 3u);
    // Sides 1 and 2 go out as given; the third call's 5 is neither and is sent as 0 instead of
    // being refused.
    const int16_t sides[] = {1, 2, 0};
    const int16_t numbers[] = {12, 300, 9};
    for (size_t i = 0; i < 3; ++i) {
        const Bytes& r = frames[i].body;
        ASSERT_EQ(r.size(), 44u);
        EXPECT_EQ(Be16(r, 10), 1740);
        EXPECT_EQ(Be16(r, 38), 44);
        EXPECT_EQ(Be16(r, 40), numbers[i]);
        EXPECT_EQ(Be16(r, 42), sides[i]);
    }
    // Bytes 8 and 9 carry the first two characters of the symbol, and a symbol of one letter is
    // filled up with a blank.
    EXPECT_EQ(Chars(frames[0].body, 8, 2), "AU");
    EXPECT_EQ(Chars(frames[1].body, 8, 2), "A ");
}

// The base is in hundredths of the price. 10000 plus 3.33 percent is 10333, raised to the tick of
// 5 as 10335, so 103.35. With 0 percent, 12345 is still raised to the tick of 10: 12350, so
// 123.50.
TEST_F(OrderSendingTest, TheBandPriceIsRaisedToTheNextTickOnBothSides) {
    struct Case {
        double percent;
        int base;
        int tick;
        const char* side;
        double price;
    } cases[] = {
        {2.5, 10000, 5, "BUY", 102.50},
        {2.5, 10000, 5, "SELL", 97.50},
        {3.33, 10000, 5, "BUY", 103.35},   // 10333 raised to 10335
        {3.33, 10000, 5, "SELL", 96.70},   // 9667 raised to 9670, not lowered
        {3.33, 10000, 0, "BUY", 103.33},   // no tick: left as it is
        {3.33, 10000, 5, "buy", 96.70},    // only "BUY" is the buy side
        {0.0, 12345, 10, "BUY", 123.50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.percent) + " " + c.side + " tick " + std::to_string(c.tick));
        // The percentage the logon reads from the user's protection file.
        gApp.m_dMppValue[1] = c.percent;
        COrderFO order;
        EXPECT_DOUBLE_EQ(order.ComputePriceFromPercentBand(c.base, c.tick, c.side), c.price);
    }
    // The percentage lives in the global gApp and would otherwise carry over into later tests. The
    // loop uses EXPECT and not ASSERT, so this line is reached even when a case fails.
    gApp.m_dMppValue[1] = 0.0;
}
