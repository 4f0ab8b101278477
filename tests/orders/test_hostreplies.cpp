// The host's direct answers to the order windows: sorted by code and error into a status text and
// a result, the orders, trades, auctions and spread orders they carry decoded into the windows'
// records, and the answers that answer no outstanding inquiry or are cut short refused. Dealer 25
// is logged on through the real logon; the answers come from the test host over the real
// interactive channel and reach the window type the routing gives them, whose bytes go to the
// order model as the window hands them on.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "net/fomessage_fields.h"
#include "orders/order.h"
#include "orders/ordertext.h"
#include "orders/othosthelperfo.h"
#include "platform/msgbox.h"
#include "tests/common/app_log.h"
#include "tests/common/mutations.h"
#include "tests/common/recording_wnd.h"
#include "tests/orders/host_answer_bytes.h"
#include "tests/orders/order_host_fixture.h"
#include "testhost/orderbook.h"

using namespace orderstest;
using testhost::Bytes;

namespace {

// A window of the given type that records what reaches it.
class CTypedRecorder : public CRecordingWnd {
public:
    // Registering in the constructor makes the recorder a target of the routing for this window
    // type as soon as it exists.
    explicit CTypedRecorder(int type) : m_type(type) { gApp.RegisterWindow(type, this); }
    // The window is unregistered before it is gone, so that the application keeps no pointer to
    // it. When no session is left there is nothing to unregister from.
    ~CTypedRecorder() override {
        if (SessionExists()) gApp.UnregisterWindow(m_type, this);
    }

private:
    int m_type;
};

// The bits are copied into an integer and written from the highest byte down. For 1.0, whose bits
// are 0x3FF0000000000000, the first byte is 0x3F and the second 0xF0. The eight bytes must lie
// inside the message.
void PutBeDouble(Bytes& m, size_t at, double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) m[at + static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (56 - 8 * i));
}

// A host answer of length bytes, header in network order, the body zero.
Bytes Answer(int16_t code, int16_t error, size_t length) {
    // The length is also written into the header at 38 as a 16-bit value, so a message needs at
    // least 40 bytes and its size has to fit that field.
    Bytes m(length, 0);
    PutBe16(m, 10, code);
    PutBe16(m, 12, error);
    PutBe16(m, 38, static_cast<int16_t>(length));
    return m;
}
// The same message under another code and error, its length at 38 its size.
Bytes Recoded(Bytes m, int16_t code, int16_t error = 0) {
    // The message is taken by value, so one confirmation can be turned into several answers. The
    // length is set from the present size; a caller that resizes the result has to set it again.
    PutBe16(m, 10, code);
    PutBe16(m, 12, error);
    PutBe16(m, 38, static_cast<int16_t>(m.size()));
    return m;
}
// An error answer with the host's text at 54.
Bytes ErrorAnswer(int16_t code, int16_t error, const std::string& text) {
    // One byte more than the text is reserved and stays zero as its terminator: a text of 10
    // characters gives a message of 65 bytes.
    Bytes m = Answer(code, error, 54 + text.size() + 1);
    std::memcpy(m.data() + 54, text.data(), text.size());
    return m;
}

struct Classified {
    // The value -1 is neither of the results 0 and 1 the cases expect, so a result that was not
    // set cannot pass for one of them.
    int result = -1;
    int code = 0;
    std::string text;
};

// A test builds network-order bytes, Deliver sends them through the test host and waits for the
// recorder of the routed window type, and Classify hands the received bytes to an order model. The
// helper and its outstanding inquiries are shared by the cases within a test.
class HostReplyTest : public OrderHostTest {
protected:
    void SetUp() override {
        OrderHostTest::SetUp();
        if (HasFatalFailure()) return;
        // The order of the types must match the array in Recorder(), which finds a recorder by its
        // position.
        for (int type : {20, 21, 22, 26}) recorders.emplace_back(std::make_unique<CTypedRecorder>(type));
        // Warnings are answered with OK at once, so no test waits on a message box, and their
        // texts are kept for checking.
        platform::SetMessageBoxHook([this](const platform::MessageBoxRecord& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override {
        // The hook refers to this fixture and is removed first. The recorders go before the base
        // teardown, so they can still unregister from the session.
        platform::SetMessageBoxHook(nullptr);
        recorders.clear();
        OrderHostTest::TearDown();
    }

    CTypedRecorder& Recorder(int type) {
        const int types[] = {20, 21, 22, 26};
        for (size_t i = 0; i < recorders.size(); ++i)
            if (types[i] == type) return *recorders[i];
        // ADD_FAILURE does not end the test and a reference must be returned, so the first
        // recorder stands in.
        ADD_FAILURE() << "no recorder of type " << type;
        return *recorders.front();
    }

    // The bytes of the next answer of the code that reaches the window of the type (header in
    // host order).
    std::string Awaited(int type, int16_t code) {
        CTypedRecorder& w = Recorder(type);
        std::string data;
        // The search covers everything the window has received, from the oldest on, and stops at
        // the first answer with the code. The size check comes before the read, as the code takes
        // bytes 10 and 11.
        PumpUntil([&] {
            for (const RecordedMsg& r : w.received)
                if (r.msg == WM_HOST_DATA && r.data.size() >= 12 &&
                    HostI16(reinterpret_cast<const uint8_t*>(r.data.data()), 10) == code) {
                    data = r.data;
                    return true;
                }
            return false;
        });
        EXPECT_FALSE(data.empty()) << "no " << code << " reached window type " << type;
        return data;
    }
    // The host sends msg; the bytes the window of the type receives.
    std::string Deliver(const Bytes& msg, int type) {
        // Emptied before sending, because Awaited would otherwise return an earlier answer with
        // the same code.
        Recorder(type).received.clear();
        EXPECT_TRUE(host.SendHostMessage(msg));
        // The message sent is in network order, so its code is read as big-endian here, while
        // Awaited compares it with the host-order header the window received.
        const std::string data = Awaited(type, static_cast<int16_t>(ReadBE16(msg.data() + 10)));
        EXPECT_EQ(data.size(), msg.size());
        return data;
    }

    // The order model's handling of what the window received.
    static Classified Classify(const std::string& data, ORDER_INFO* rec, MULTILEG_ORDER_REC* spread = nullptr,
                               COrderFO* model = nullptr) {
        // A test that looks at the state of the order model afterwards passes its own; otherwise a
        // new model is used for each answer, so nothing carries over between cases. The scratch
        // spread record serves callers that expect no spread.
        COrderFO own;
        COrderFO& order = model != nullptr ? *model : own;
        MULTILEG_ORDER_REC scratch{};
        Classified c;
        c.result = order.HandleHostReply(reinterpret_cast<const uint8_t*>(data.data()), rec,
                                         spread != nullptr ? spread : &scratch, &c.code, c.text);
        return c;
    }
    Classified DeliverAndClassify(const Bytes& msg, int type, ORDER_INFO* rec, MULTILEG_ORDER_REC* spread = nullptr) {
        return Classify(Deliver(msg, type), rec, spread);
    }

    // A real order of the host: the confirmation (2073, network order) of a new client order of
    // 100 at 100.00 on the first futures.
    Bytes HostOrder() {
        ORDER_INFO o = FuturesOrder();
        // Counted before sending, so the wait is for two further messages whatever the host has
        // already recorded.
        const size_t before = host.OrderMessages().size();
        EXPECT_EQ(Helper().SendOrderRequest(&o, nullptr), 1);
        EXPECT_TRUE(host.WaitForOrderMessages(before + 2, 5000));
        // Returns the first 2073 the host recorded, which is this order as long as a test calls
        // the function once.
        for (const testhost::OrderMessage& m : host.OrderMessages())
            if (m.Code() == 2073) return m.msg;
        ADD_FAILURE() << "the host confirmed no order";
        // Of the usual size, so that callers reading at fixed offsets stay inside the buffer after
        // the failure.
        return Bytes(316, 0);
    }

    std::vector<std::unique_ptr<CTypedRecorder>> recorders;
    std::vector<std::string> boxes;
};

// What the order record holds of a window that asked to modify an order.
ORDER_INFO ModifyRecord() {
    // The rest of the record is zero. The action decides which text an accepted answer gives: "ORD
    // MOD" for this one, "CXL ORDER" once a test changes it to cancel.
    ORDER_INFO r{};
    r.nAction = kActionModify;
    r.iBuySell = 1;
    r.iBookType = kBookRegularLot;
    return r;
}

}  // namespace

TEST_F(HostReplyTest, AnswersAreSortedByCodeAndErrorIntoTextAndResult) {
    Bytes accepted = Answer(2001, 0, 316);
    PutBeDouble(accepted, 98, 2600001.0);
    // The number at 98 stays 0.0, which gives the text about an invalid number, yet the result is
    // still 1.
    Bytes noNumber = Answer(2001, 0, 316);
    Bytes spreadEcho = Answer(2101, 0, 480);
    PutBeDouble(spreadEcho, 98, 2700002.0);
    Bytes trade = Answer(5441, 0, 234);
    PutBe32(trade, 72, 424242);
    // The host's refusal texts carry words after the first full stop, such as "Sent again", and
    // the expected texts end at that stop. Error codes 16606 and 16607 on 2154 have wording of
    // their own, so those answers need no host text.
    struct Case {
        const char* name;
        Bytes msg;
        int type;  // the window the routing gives the code
        const char* text;
        int result;
    } cases[] = {
        // A refused order request says why: "Order Number" alone would read as taken.
        {"2001 refused", ErrorAnswer(2001, 16273, "Order price is out of the day's range. Sent again"), 26,
         "Order price is out of the day's range.", 0},
        {"2001 taken", accepted, 26, "Order Number  2600001 ", 1},
        {"2001 without a number", noNumber, 26, "Invalid order number received from host.", 1},
        {"2061 taken", Answer(2061, 0, 316), 20, "Cancel Orders Requested.", 1},
        {"2061 refused", ErrorAnswer(2061, 16285, "Branch is outside your scope."), 20,
         "Branch is outside your scope.", 0},
        {"2154 at the freeze quantity", Answer(2154, 16606, 480), 26, "Quantity is greater than freeze quantity.", 0},
        {"2154 not allowed", Answer(2154, 16607, 480), 26, "Spread order entry not allowed.", 0},
        // Kept: an accepted spread echo answers 0 although its text says requested.
        {"2101 taken", spreadEcho, 26, "Order Number  2700002  Requested.", 0},
        {"5441 trade", trade, 22, "Trade Number  424242  requested.", 1},
        {"5439 without a trade number", Answer(5439, 0, 234), 22, "Trade Number", 1},
        {"5581", Answer(5581, 0, 234), 22, "", 1},
        {"5583", Answer(5583, 0, 234), 22, "", 1},
        // A code the windows take no answer of (2073 reaches the window of type 26 too).
        {"2073", Answer(2073, 0, 316), 26, "Invalid Trans Code 2073 received from Host. Contact Support", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Routed as the routing table has it; 5581 and 5583 reach no order window, so the bytes
        // are classified as the trade window would hand them on.
        const bool routed = ReadBE16(c.msg.data() + 10) != 5581 && ReadBE16(c.msg.data() + 10) != 5583;
        std::string data;
        if (routed) {
            data = Deliver(c.msg, c.type);
        } else {
            // The header is turned by hand here, as the window would have received it.
            Bytes host = c.msg;
            CUtility::SwapHeader(host.data());
            data.assign(host.begin(), host.end());
        }
        ORDER_INFO rec = ModifyRecord();
        const Classified got = Classify(data, &rec);
        EXPECT_EQ(got.code, ReadBE16(c.msg.data() + 10));
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(got.result, c.result);
    }
    // Only the trade answer without a trade number warned the dealer.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Warning - Invalid Trade Number generated to this trade! Contact Support..");
}

TEST_F(HostReplyTest, AnAuctionOrderRefusalGivesTheHostsTextWhateverTheCode) {
    ORDER_INFO rec{};
    rec.nAction = kActionNew;
    rec.iBuySell = 1;
    // The same code 2001 as an ordinary order's refusal, but with the auction book in the record;
    // the text is again cut after its first full stop.
    rec.iBookType = kBookAuction;
    const Classified got = DeliverAndClassify(ErrorAnswer(2001, 16000, "Auction is not open. Try later"), 26, &rec);
    EXPECT_EQ(got.text, "Auction is not open.");
    EXPECT_EQ(got.result, 0);
}

TEST_F(HostReplyTest, CodesNoWindowTakesAreReportedWithTheirNumber) {
    // 2004 lies between the listed order codes; no route brings it to a window.
    Bytes m = Answer(2004, 0, 316);
    CUtility::SwapHeader(m.data());
    ORDER_INFO rec = ModifyRecord();
    // Without a route there is no delivery to wait for, so the bytes go straight to the order
    // model with the header already turned.
    const Classified got = Classify(std::string(m.begin(), m.end()), &rec);
    EXPECT_EQ(got.text, "Invalid Trans Code 2004 received from Host. Contact Support");
    EXPECT_EQ(got.result, 0);
    EXPECT_NE(ApplicationLogText().find("Host reply 2004"), std::string::npos);
}

TEST_F(HostReplyTest, ATradeAnswerReplacesWhatTheTextHeld) {
    Bytes m = Answer(5570, 0, 234);
    PutBe32(m, 72, 77);
    const std::string data = Deliver(m, 22);
    // A trade window may hand on a text it did not empty: the answer's text replaces it, and a
    // 32-bit trade number never makes it too long for the status line.
    std::string text(140, 'x');
    int code = 0;
    ORDER_INFO rec{};
    // Called on the helper directly because this call takes a text the caller has already filled.
    // The longest 32-bit number has eleven characters with its sign, so the text is at most 14 +
    // 11 + 12 = 37 characters.
    EXPECT_EQ(Helper().ClassifyHostReply(reinterpret_cast<const uint8_t*>(data.data()), &rec, nullptr, &code, text,
                                         data.size()),
              1);
    EXPECT_EQ(text, "Trade Number  77  requested.");
    EXPECT_TRUE(boxes.empty());
}

// The two counts at 72 and 74 are added: 3 and 4 give 7, and 32767 twice gives 65534, which as a
// 16-bit number would be -2. A sum above zero keeps the preview flag, while an empty preview or a
// host error clears it.
TEST_F(HostReplyTest, TheQuickCancelPreviewCountsAreSummedAndSetTheReplyStatus) {
    struct Case {
        const char* name;
        int16_t error;
        int16_t a, b;
        const char* text;
        int result;
        int16_t status;
        int preview;  // the preview flag afterwards
    } cases[] = {
        {"3 and 4", 0, 3, 4, "7 orders available to cancel. Press Confirm to Cancel", 1, 105, 1},
        {"nothing", 0, 0, 0, "You have NO ORDERS TO CANCEL for this request.", 0, 100, 0},
        // Two full counts must not wrap to a negative number.
        {"two full counts", 0, 32767, 32767, "65534 orders available to cancel. Press Confirm to Cancel", 1, 105, 1},
        {"host error", 16000, 0, 0, "Quick cancellation is not allowed now.", 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, since the cases with nothing to cancel leave it at 0.
        gApp.m_nQuickCxlPreview = 1;
        Bytes m = c.error != 0 ? ErrorAnswer(1731, c.error, "Quick cancellation is not allowed now. Code 7")
                               : Answer(1731, 0, 106);
        // In an error answer the text starts at 54 and runs over offsets 72 to 75, so the counts
        // are written only when there is no error.
        if (c.error == 0) {
            PutBe16(m, 72, c.a);
            PutBe16(m, 74, c.b);
        }
        ORDER_INFO rec{};
        rec.nAction = 6;
        const Classified got = DeliverAndClassify(m, 20, &rec);
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(got.result, c.result);
        EXPECT_EQ(Helper().m_nReplyStatus, c.status);
        EXPECT_EQ(gApp.m_nQuickCxlPreview.load(), c.preview);
    }
}

// The reply status by the user type of the session, for users of types 4 and 5.
class QuickCancelStatusTest : public HostReplyTest, public ::testing::WithParamInterface<int> {
protected:
    // The session is logged on as this user instead of dealer 25, so that the helper sees the user
    // type under test.
    LogonUser User() const override {
        if (GetParam() == 4) return {"41", "Corp@041", 4, 1, "CORPORATE FORTY ONE"};
        return {"51", "Bran@051", 5, 1, "BRANCH FIFTY ONE"};
    }
};

TEST_P(QuickCancelStatusTest, IsSetByTheUserTypeWhenTheAnswerComes) {
    Bytes m = Answer(1731, 0, 106);
    PutBe16(m, 72, 1);
    ORDER_INFO rec{};
    EXPECT_EQ(DeliverAndClassify(m, 20, &rec).result, 1);
    // The same answer with one order to cancel gives 27 for user type 4 and 104 for type 5, where
    // the dealer's session above gets 105.
    EXPECT_EQ(Helper().m_nReplyStatus, GetParam() == 4 ? 27 : 104);
}

// Each value runs the test once with its own fixture, and so with its own logon.
INSTANTIATE_TEST_SUITE_P(UserTypes, QuickCancelStatusTest, ::testing::Values(4, 5));

// ---- orders, trades, auctions and spread orders from the answers ----

TEST_F(HostReplyTest, AnOrderAnswerFillsTheRecordAsTheWindowShowsIt) {
    const Bytes order = HostOrder();
    const double number = WireDouble(order.data(), 98);
    const testhost::ContractLine& c = Futures();
    // A null price, a validity of 0 and empty days mean that the case does not check that field.
    // The stop loss and market if touched cases both have book 3 in the message; flag 0x0020
    // leaves it at 3 in the record and 0x0010 turns it into 10. The price 0x7FFFFFFF at 140 makes
    // the order kind 'M' without a flag.
    struct Case {
        const char* name;
        void (*edit)(Bytes&);
        char kind;
        const char* price;
        int16_t validity;
        const char* days;
        int16_t book;
    } cases[] = {
        {"as placed", [](Bytes&) {}, 'L', " 100.00", 1, "", 1},
        {"at the open", [](Bytes& m) { PutFlags(m, 0x0080); }, 'A', "Market", 0, "", 1},
        {"market", [](Bytes& m) { PutFlags(m, 0x0040 | 0x0008); }, 'M', " 100.00", 1, "", 1},
        {"market price", [](Bytes& m) { PutBe32(m, 140, 0x7FFFFFFF); }, 'M', nullptr, 1, "", 1},
        {"999 days", [](Bytes& m) { PutFlags(m, 0); PutBe32(m, 148, 999); }, 'L', " 100.00", 5, "999", 1},
        {"stop loss", [](Bytes& m) { PutBe16(m, 116, 3); PutFlags(m, 0x0020 | 0x0008); }, 'L', " 100.00", 1, "", 3},
        {"market if touched", [](Bytes& m) { PutBe16(m, 116, 3); PutFlags(m, 0x0010 | 0x0008); }, 'L', " 100.00", 1,
         "", 10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Bytes m = Recoded(order, 1711);
        k.edit(m);
        // An accepted answer uses up its inquiry, so each case adds one. The order number is the
        // key that ties the 1711 answer to inquiry 1710.
        ASSERT_TRUE(Helper().GetOutstandingInquiries().Add(1710, number));
        ORDER_INFO rec = ModifyRecord();
        const Classified got = DeliverAndClassify(m, 20, &rec);
        EXPECT_EQ(got.result, 1);
        EXPECT_EQ(got.text, "ORD MOD");
        EXPECT_EQ(rec.dOrderNumber, number);
        EXPECT_EQ(rec.lToken, c.token);
        EXPECT_STREQ(rec.cSymbol, c.symbol.c_str());
        EXPECT_STREQ(rec.cStrikePrice, "-1");
        EXPECT_STREQ(rec.cQuantity, "100");
        EXPECT_EQ(rec.cOrderKind, k.kind);
        if (k.price != nullptr) {
            EXPECT_STREQ(rec.cPrice, k.price);
        }
        if (k.validity != 0) {
            EXPECT_EQ(rec.iValidity, k.validity);
        }
        if (*k.days != '\0') {
            EXPECT_EQ(ordertext::Text(rec.cGoodTillDays), k.days);
        }
        EXPECT_EQ(rec.iBookType, k.book);
        EXPECT_EQ(rec.cCoverUncover, 'U');
    }
}

TEST_F(HostReplyTest, AGoodTillValueAbove999IsADate) {
    Bytes m = Recoded(HostOrder(), 1721);
    PutFlags(m, 0);
    // One above the largest number of days: 999 gives validity 5 and a day count, 1000 is read as
    // seconds and gives validity 4 and a date.
    PutBe32(m, 148, 1000);
    // An order asked for to be cancelled has the inquiry code 1720 and the answer 1721; the key is
    // again the order number.
    ASSERT_TRUE(Helper().GetOutstandingInquiries().Add(1720, WireDouble(m.data(), 98)));
    ORDER_INFO rec = ModifyRecord();
    rec.nAction = kActionCancel;
    const Classified got = DeliverAndClassify(m, 20, &rec);
    EXPECT_EQ(got.text, "CXL ORDER");
    EXPECT_EQ(rec.iValidity, 4);
    char date[16] = {};
    CUtility::FormatDateTime(1000, date, nullptr);
    EXPECT_STREQ(rec.cGoodTillDate, date);
}

TEST_F(HostReplyTest, AnAuctionOrderAnswerHasNoContractDetails) {
    Bytes m = Recoded(HostOrder(), 1711);
    PutBe16(m, 116, 7);
    PutFlags(m, 0);
    // For book type 7 this field carries the auction number, so 321 is not taken as days. The
    // contract fields get the placeholders "-1" and "XX", although the message still holds the
    // futures contract.
    PutBe32(m, 148, 321);
    ASSERT_TRUE(Helper().GetOutstandingInquiries().Add(1710, WireDouble(m.data(), 98)));
    ORDER_INFO rec = ModifyRecord();
    ASSERT_EQ(DeliverAndClassify(m, 20, &rec).result, 1);
    EXPECT_STREQ(rec.cSeries, "GS");
    EXPECT_STREQ(rec.cExpiryDate, "-1");
    EXPECT_STREQ(rec.cStrikePrice, "-1");
    EXPECT_STREQ(rec.cOptionType, "XX");
    EXPECT_STREQ(rec.cAuctionNumber, "321");
    EXPECT_EQ(rec.iBookType, 7);
}

TEST_F(HostReplyTest, AnOptionsFutureStrikeAndAClientOrderKeepTheirFields) {
    Bytes m = Recoded(HostOrder(), 1711);
    // Has to come out as "-1", the same text as the unchanged order gives.
    PutBe32(m, 78, -100);  // a future's strike
    PutBe16(m, 214, 1);
    PutText(m, 106, 10, "CLIENT7");
    PutText(m, 240, 10, "ABCDE1234F");
    ASSERT_TRUE(Helper().GetOutstandingInquiries().Add(1710, WireDouble(m.data(), 98)));
    ORDER_INFO rec = ModifyRecord();
    ASSERT_EQ(DeliverAndClassify(m, 20, &rec).result, 1);
    EXPECT_STREQ(rec.cStrikePrice, "-1");
    EXPECT_EQ(rec.iProClient, orderrec::kClient);
    // The account keeps its padding to the field width of ten: seven characters and three blanks.
    EXPECT_EQ(ordertext::Text(rec.cAccountNumber), "CLIENT7   ");
    EXPECT_STREQ(rec.cPan, "ABCDE1234F");
}

TEST_F(HostReplyTest, ATradeAnswerFillsBothParties) {
    Bytes m = Answer(1701, 0, 234);
    const testhost::ContractLine& c = Futures();
    PutBe32(m, 40, c.token);
    PutText(m, 44, 6, c.instrument);
    PutText(m, 50, 10, c.symbol);
    PutBe32(m, 60, c.expiry);
    PutBe32(m, 64, -1);
    PutText(m, 68, 2, "XX");
    PutBe32(m, 72, 9001);
    PutBe32(m, 76, 50);
    // Prices are in hundredths, so 12345 is shown as " 123.45", filled on the left to seven
    // characters.
    PutBe32(m, 80, 12345);
    m[84] = 'L';
    m[85] = 'O';
    PutText(m, 90, 5, "M0001");
    PutText(m, 95, 5, "M0002");
    PutBe32(m, 100, 25);
    // The side is sent as a digit character and is stored in the record as the number 3.
    m[104] = '3';
    m[105] = 'C';
    PutText(m, 106, 10, "BUYER1");
    PutText(m, 116, 10, "SELLER1");
    // Trade inquiries are keyed by the trade number, the value at 72, and not by an order number.
    ASSERT_TRUE(Helper().GetOutstandingInquiries().Add(1700, 9001));
    ORDER_INFO rec{};
    // Action 1 asks for a modification and gives "Press Confirm to Mod"; action 4 gives the text
    // for a cancellation.
    rec.nAction = 1;
    const Classified got = DeliverAndClassify(m, 22, &rec);
    EXPECT_EQ(got.result, 1);
    EXPECT_EQ(got.text, "Press Confirm to Mod");
    EXPECT_EQ(rec.lTradeNumber, 9001);
    EXPECT_EQ(rec.lTradeQuantity, 50);
    EXPECT_STREQ(rec.cQuantity, "50");
    EXPECT_STREQ(rec.cPrice, " 123.45");
    EXPECT_EQ(rec.iTradeSide, 3);
    EXPECT_EQ(rec.cOpenClose, 'O');
    EXPECT_EQ(rec.cTradeChar1, 'C');
    EXPECT_EQ(ordertext::Text(rec.cTradeText2), "M0002");
    EXPECT_STREQ(rec.cStrikePrice, "-1");
    EXPECT_STREQ(rec.cTraderId, "25");
}

TEST_F(HostReplyTest, ASpreadAnswerTakesItsKindFromTheSecondLeg) {
    const Bytes order = HostOrder();
    for (int16_t secondSide : {1, 2}) {
        SCOPED_TRACE(secondSide);
        Bytes m = Recoded(order, 1723);
        m.resize(480, 0);
        // Recoded wrote the old size of 316, so the length is set again after the message has
        // grown to hold the second leg.
        PutBe16(m, 38, 480);
        // A different contract from the first leg's, so that a record filled from the wrong leg
        // shows in the symbol.
        const testhost::ContractLine& next = Futures(1);
        PutText(m, 324, 6, next.instrument);
        PutText(m, 330, 10, next.symbol);
        PutBe32(m, 340, next.expiry);
        // The first leg takes the opposite side of this one: 1 here gives kind 0 with the first
        // leg at 2, and 2 gives kind 1 with the first leg at 1. The side at 118 is the same in
        // both rounds.
        PutBe16(m, 360, secondSide);
        PutBe32(m, 370, 75);
        // The spread's price in hundredths: 250 is shown as "   2.50", seven characters wide.
        PutBe32(m, 316, 250);
        // The spread answer 1723 is matched against the same inquiry code as the ordinary order
        // answer 1711.
        ASSERT_TRUE(Helper().GetOutstandingInquiries().Add(1710, WireDouble(m.data(), 98)));
        ORDER_INFO rec = ModifyRecord();
        MULTILEG_ORDER_REC spread{};
        const Classified got = DeliverAndClassify(m, 21, &rec, &spread);
        EXPECT_EQ(got.result, 1);
        EXPECT_EQ(spread.lSpreadKind, secondSide == 1 ? 0 : 1);
        EXPECT_EQ(spread.Legs[0].lBuySell, secondSide == 1 ? 2 : 1);
        EXPECT_EQ(spread.Legs[1].lBuySell, secondSide == 1 ? 1 : 2);
        EXPECT_EQ(spread.Legs[1].lQuantity, 75);
        EXPECT_STREQ(spread.Legs[1].cSymbol, next.symbol.c_str());
        EXPECT_STREQ(spread.Legs[0].cPrice, "   2.50");
        EXPECT_EQ(spread.dOrderNumber, WireDouble(m.data(), 98));
    }
}

TEST_F(HostReplyTest, AnAuctionAnswerFillsTheAuctionDetails) {
    Bytes m = Answer(1741, 0, 62);
    PutBe16(m, 40, 12);
    PutBe16(m, 42, 1);
    PutText(m, 44, 10, "ZEBRACORP");
    PutText(m, 54, 2, "GS");
    PutBe16(m, 56, 3);
    // The periods are in seconds and shown as minutes and seconds: 125 gives "02:05". The 6000
    // below would be "100:00", six characters for a field that shows five.
    PutBe16(m, 58, 125);
    PutBe16(m, 60, 6000);  // 100 minutes: wider than the field
    ASSERT_TRUE(Helper().GetOutstandingInquiries().Add(1740, 12));
    ORDER_INFO rec{};
    rec.iBuySell = 1;
    // Marks the field behind the end time, so that a time written past its own field is noticed.
    std::strcpy(rec.cSelectionAccount, "ACCOUNT");
    const Classified got = DeliverAndClassify(m, 20, &rec);
    EXPECT_EQ(got.result, 1);
    EXPECT_STREQ(rec.cSymbol, "ZEBRACORP");
    EXPECT_STREQ(rec.cAuctionNumber, "12");
    EXPECT_STREQ(rec.cAuctionStartTime, "02:05");
    // The auction's side at 42 and the side in the record are both 1, which gives 'C'; opposite
    // sides give 'S'.
    EXPECT_EQ(rec.cInitiatorFlag, 'C');
    EXPECT_STREQ(rec.cPrice, "MARKET");
    // A period wider than its field is cut there; the field behind it keeps its text.
    EXPECT_STREQ(rec.cAuctionEndTime, "100:0");
    EXPECT_STREQ(rec.cSelectionAccount, "ACCOUNT");
}

// ---- answers nobody asked for, and answers cut short ----

TEST_F(HostReplyTest, AnAnswerToNoOutstandingInquiryChangesNothing) {
    const Bytes order = HostOrder();
    const double number = WireDouble(order.data(), 98);
    Bytes auction = Answer(1741, 0, 62);
    PutBe16(auction, 40, 12);
    PutBe16(auction, 42, 1);
    Bytes trade = Answer(1701, 0, 234);
    PutBe32(trade, 72, 9001);
    PutText(trade, 90, 5, "M0001");
    trade[104] = '1';
    // Each case misses in one way: no inquiry at all, an inquiry of the right kind with another
    // key, or, for 1721, the right order number under the modification inquiry 1710. The all-zero
    // trade carries number 0 and so does not match 9001.
    struct Case {
        const char* name;
        Bytes msg;
        int type;
        int asked;  // the inquiry outstanding
        double key;
    } cases[] = {
        {"1701 of no inquiry", trade, 22, 0, 0},
        {"1701 of another trade", trade, 22, 1700, 9002},
        {"1701 of an all-zero record", Answer(1701, 0, 234), 22, 1700, 9001},
        {"1711 of no inquiry", Recoded(order, 1711), 20, 0, 0},
        {"1711 of another order", Recoded(order, 1711), 20, 1710, number + 1},
        {"1721 of a modification inquiry", Recoded(order, 1721), 20, 1710, number},
        {"1741 of another auction", auction, 20, 1740, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An answer that is refused leaves its inquiry outstanding, so the one from the previous
        // case has to be removed.
        Helper().GetOutstandingInquiries().Clear();
        if (c.asked != 0) {
            ASSERT_TRUE(Helper().GetOutstandingInquiries().Add(c.asked, c.key));
        }
        ORDER_INFO rec = ModifyRecord();
        // The record is compared as bytes afterwards, so a change to a field that is not named
        // here would also be found.
        const ORDER_INFO before = rec;
        COrderFO model;
        const Classified got = Classify(Deliver(c.msg, c.type), &rec, nullptr, &model);
        EXPECT_EQ(got.result, 0);
        EXPECT_EQ(got.text, "");
        EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);
        // The order model keeps no order as the one to modify.
        EXPECT_EQ(model.OriginalRecord().nAction, 0);
        // The count shows that a stray answer does not use up an inquiry whose real answer may
        // still come.
        EXPECT_EQ(Helper().GetOutstandingInquiries().Count(), c.asked != 0 ? 1u : 0u);
    }
    EXPECT_NE(ApplicationLogText().find("answers no outstanding"), std::string::npos);
}

TEST_F(HostReplyTest, AnErrorAnswerGivesTheOldestInquiryOfItsKindUp) {
    auto& inquiries = Helper().GetOutstandingInquiries();
    // An error answer has its text where the numbers would be, so it cannot be matched by key. It
    // ends the oldest inquiry of its kind: of 11 and 12 the first goes, and the auction and trade
    // inquiries are untouched.
    ASSERT_TRUE(inquiries.Add(1710, 11));
    ASSERT_TRUE(inquiries.Add(1710, 12));
    ASSERT_TRUE(inquiries.Add(1740, 5));
    ASSERT_TRUE(inquiries.Add(1700, 9001));
    ORDER_INFO rec = ModifyRecord();
    Classified got = DeliverAndClassify(ErrorAnswer(1711, 16273, "Order does not exist. X"), 20, &rec);
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.text, "Order does not exist.");
    EXPECT_EQ(inquiries.Count(1710), 1u);
    // The remaining one is the newer: an answer for order 12 is still taken.
    EXPECT_EQ(inquiries.Count(1740), 1u);
    got = DeliverAndClassify(ErrorAnswer(1741, 16000, "No such auction. Y"), 20, &rec);
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.text, "No such auction.");
    EXPECT_EQ(inquiries.Count(1740), 0u);
    got = DeliverAndClassify(ErrorAnswer(1701, 16000, "Trade Number not found. Z"), 22, &rec);
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.text, "Trade Number not found.");
    EXPECT_EQ(inquiries.Count(1700), 0u);
}

TEST_F(HostReplyTest, EveryLayoutCutShortIsRefused) {
    const Bytes order = HostOrder();
    const double number = WireDouble(order.data(), 98);
    Bytes spread = Recoded(order, 1723);
    spread.resize(480, 0);
    Bytes auction = Answer(1741, 0, 62);
    PutBe16(auction, 40, 12);
    PutBe16(auction, 42, 1);
    // The trade's key is 0 because its message is all zero behind the header, so the number at 72
    // matches. The spread is recoded a second time to bring the length field up to 480.
    struct Case {
        const char* name;
        Bytes seed;
        size_t needed;  // bytes the fill reads
        int asked;
        double key;
    } cases[] = {
        {"order", Recoded(order, 1711), 264, 1710, number},
        {"trade", Answer(1701, 0, 234), 234, 1700, 0},
        {"spread", Recoded(spread, 1723), 480, 1710, number},
        {"auction", auction, 62, 1740, 12},
    };
    // A fixed seed gives the same mutations on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes seed = c.seed;
        CUtility::SwapHeader(seed.data());  // as the window receives it
        int refused = 0;
        robust::ForEachMutation(seed, {{38, 2, false}}, rng, 50, [&](const robust::Bytes& b) {
            robust::Exact copy(b);
            auto& inquiries = Helper().GetOutstandingInquiries();
            inquiries.Clear();
            // Added for each mutation, so that a cut message is refused for its length and not for
            // want of an inquiry.
            if (c.asked != 0) inquiries.Add(c.asked, c.key);
            ORDER_INFO rec = ModifyRecord();
            const ORDER_INFO before = rec;
            MULTILEG_ORDER_REC legs{};
            std::string text;
            int code = 0;
            const int result = Helper().ClassifyHostReply(copy.data.get(), &rec, &legs, &code, text, copy.size);
            // The length the message claims is taken as unsigned, so a value with the top bit set
            // counts as large and not as negative. It is read only when the header's 40 bytes are
            // there.
            const size_t own = b.size() >= 40 ? static_cast<uint16_t>(HostI16(b.data(), 38)) : 0;
            // The shorter of the claimed and the real length counts: an order of 316 bytes that
            // claims 200 must be refused, as the fill needs 264. Mutations that changed the code
            // or set an error take other paths and are only run, without a check of their result.
            if (b.size() >= 40 && HostI16(b.data(), 12) == 0 && std::min(own, b.size()) < c.needed &&
                HostI16(b.data(), 10) == HostI16(seed.data(), 10)) {
                ++refused;
                EXPECT_EQ(result, 0);
                EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);
            }
        });
        // Shows that the checks inside the loop were reached at least once for this layout.
        EXPECT_GT(refused, 0);
    }
}

// ---- the test host's own answers to the inquiries ----

// The same, with the terminal's own inquiries and the test host's own answers.
class HostAnswerTest : public HostReplyTest {};

TEST_F(HostAnswerTest, TheHostsOrderAnswerFillsTheOrderToModify) {
    const double number = WireDouble(HostOrder().data(), 98);
    Recorder(20).received.clear();
    // Sending registers the inquiry itself, so nothing is added by hand here. The 2 asks for the
    // order to modify and is answered with 1711; the 1 used in the next test asks for it to cancel
    // and brings 1721.
    ASSERT_EQ(Helper().SendOrderInquiry(number, 2), kInquiryPosted);
    ORDER_INFO rec = ModifyRecord();
    COrderFO model;
    const Classified got = Classify(Awaited(20, 1711), &rec, nullptr, &model);
    EXPECT_EQ(got.result, 1);
    EXPECT_EQ(got.text, "ORD MOD");
    const testhost::ContractLine& c = Futures();
    EXPECT_EQ(rec.dOrderNumber, number);
    EXPECT_EQ(rec.lToken, c.token);
    EXPECT_STREQ(rec.cSymbol, c.symbol.c_str());
    EXPECT_STREQ(rec.cQuantity, "100");
    EXPECT_STREQ(rec.cPrice, " 100.00");
    EXPECT_EQ(rec.cOrderKind, 'L');
    EXPECT_EQ(rec.iValidity, 1);
    EXPECT_EQ(rec.iBookType, 1);
    EXPECT_EQ(rec.iProClient, orderrec::kClient);
    // The host sends the account padded to its field, so it is trimmed before the comparison.
    EXPECT_EQ(ordertext::Trimmed(ordertext::Text(rec.cAccountNumber)), "CLIENT1");
    EXPECT_STREQ(rec.cTraderId, "25");
    // The order model keeps it as the order to modify; the inquiry is answered.
    EXPECT_EQ(model.OriginalRecord().dOrderNumber, number);
    EXPECT_EQ(Helper().GetOutstandingInquiries().Count(), 0u);
}

TEST_F(HostAnswerTest, TheHostsRefusalOfAnUnknownOrderGivesItsTextAndTheInquiryUp) {
    // A number the host has given to no order, so the answer is its own refusal, carrying its text
    // in place of an order.
    ASSERT_EQ(Helper().SendOrderInquiry(123456.0, 1), kInquiryPosted);
    ORDER_INFO rec = ModifyRecord();
    rec.nAction = kActionCancel;
    const ORDER_INFO before = rec;
    // The refusal ends the inquiry but must leave the record as it was, which the byte comparison
    // below checks.
    const Classified got = Classify(Awaited(20, 1721), &rec);
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.text, "Order Number not found.");
    EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);
    EXPECT_EQ(Helper().GetOutstandingInquiries().Count(), 0u);
}

TEST_F(HostAnswerTest, TheHostsTradeAnswerFillsTheTrade) {
    HostOrder();  // the dealer's buy order the sell meets
    testhost::OrderSpec sell;
    sell.token = Futures().token;
    sell.side = 2;
    sell.volume = 100;
    // 100.00 in hundredths, the price of the resting buy, and with the same volume of 100, so the
    // two orders trade in full.
    sell.price = 10000;
    sell.userId = 7;
    sell.brokerId = "M0002";
    ASSERT_NE(host.PlaceOrder(sell), 0.0);
    ASSERT_FALSE(host.Trades().empty());
    // The fill number the host gave the trade is what the dealer asks for, and it comes back as
    // the trade number.
    const testhost::HostTrade trade = host.Trades().back();
    ASSERT_EQ(Helper().SendTradeInquiry(trade.fillNumber), 0);  // 0: posted
    ORDER_INFO rec{};
    rec.nAction = 4;
    const Classified got = Classify(Awaited(22, 1701), &rec);
    EXPECT_EQ(got.result, 1);
    EXPECT_EQ(got.text, "Press Confirm Key to Cancel");
    EXPECT_EQ(rec.lTradeNumber, trade.fillNumber);
    EXPECT_EQ(rec.lTradeQuantity, 100);
    EXPECT_EQ(rec.lTradePrice, 10000);
    EXPECT_EQ(rec.lToken, Futures().token);
    EXPECT_EQ(ordertext::Text(rec.cTradeText1), "M0001");
    EXPECT_EQ(ordertext::Text(rec.cTradeText2), "M0002");
    EXPECT_EQ(rec.iTradeSide, 1);
    EXPECT_STREQ(rec.cTraderId, "25");
    EXPECT_EQ(Helper().GetOutstandingInquiries().Count(1700), 0u);
}

TEST_F(HostAnswerTest, TheHostsAuctionAnswerFillsTheAuctionDetails) {
    testhost::HostAuction auction;
    auction.number = 12;
    auction.side = 2;
    auction.symbol = Futures().symbol;
    // These periods come back as start and end time: 300 seconds as "05:00" and 600 as "10:00".
    auction.competitorSeconds = 300;
    auction.solicitorSeconds = 600;
    host.AddAuction(auction);
    COrderFO model;
    // Goes through the order model, which registers the inquiry for auction 12; the answer then
    // matches by the auction number.
    ASSERT_EQ(model.SendRequest1740(auction.symbol.c_str(), 12, 1), 1);
    ORDER_INFO rec{};
    rec.iBuySell = 1;
    const Classified got = Classify(Awaited(20, 1741), &rec);
    EXPECT_EQ(got.result, 1);
    EXPECT_STREQ(rec.cSymbol, auction.symbol.c_str());
    EXPECT_STREQ(rec.cSeries, "GS");
    EXPECT_STREQ(rec.cAuctionNumber, "12");
    EXPECT_STREQ(rec.cAuctionStartTime, "05:00");
    EXPECT_STREQ(rec.cAuctionEndTime, "10:00");
    // The auction is a sell: a buying order answers as the solicitor.
    EXPECT_EQ(rec.cInitiatorFlag, 'S');
    EXPECT_STREQ(rec.cPrice, "MARKET");
    EXPECT_EQ(Helper().GetOutstandingInquiries().Count(), 0u);
}
