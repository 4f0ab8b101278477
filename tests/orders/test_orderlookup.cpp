// Finding an order to modify or cancel: the local order, auction and spread books of a database
// loaded from the test host's master files, the rows stored as the host's responses convert into
// them; the refusals of traded, auction and other brokers' orders; the host inquiry for an order
// held nowhere; the comparison of a modification with the order as fetched.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/storekeys.h"
#include "orders/othosthelperfo.h"
#include "platform/sound.h"
#include "tests/orders/order_db_fixture.h"

namespace orderstest {
namespace {

// The host order helper with its order inquiry recorded instead of posted.
class InquiryRecorder : public COTHostHelperFO {
public:
    // One recorded inquiry. The kind is 1 for a cancellation and 2 for a modification, as the
    // tests of orders held nowhere check.
    struct Inquiry {
        double number;
        int kind;
    };
    // Records the call before choosing the answer, so a refused inquiry is listed too. The answer
    // steers the lookup's result: FetchOrderForAction gives 71 when posted and 103 when not,
    // FetchAuctionOrderOrAskHost gives 2 and 1.
    int SendOrderInquiry(double orderNumber, int kind) override {
        inquiries.push_back({orderNumber, kind});
        return posts ? kInquiryPosted : kInquiryNotPosted;
    }
    std::vector<Inquiry> inquiries;
    bool posts = true;
};

// A host order response (316 bytes, numbers big-endian) as the order's confirmation carries it.
class OrderResponse {
public:
    // Fills a zeroed buffer of the regular length at fixed offsets, so a field not written here
    // stays zero. Tests override single fields afterwards by chaining Text, Put or Byte, where the
    // last write to an offset wins.
    OrderResponse(double number, const testhost::ContractLine& c, int16_t side, int16_t book, int32_t price)
        : bytes_(host_order::kRegularLength, 0) {
        // Unlike the numbers written through Put, this one is copied in the machine's own byte
        // order.
        const int16_t code = 2073;
        std::memcpy(&bytes_[10], &code, 2);
        Text(58, c.instrument, 6);
        Text(64, c.symbol, 10);
        Put(74, c.expiry, 4);
        Put(78, c.strike, 4);
        Text(82, c.optionType, 2);
        Put(84, c.caLevel, 2);
        // The bit pattern of the double is copied into an integer so that Put can shift it out
        // byte by byte. Passing the double itself would convert its value and lose the format.
        uint64_t bits;
        std::memcpy(&bits, &number, 8);
        Put(98, bits, 8);
        Text(106, "CLI01", 10);
        Put(116, book, 2);
        Put(118, side, 2);
        Put(120, 0, 4);
        Put(128, 80, 4);  // remaining
        // The quantities must agree: 80 remaining and 20 filled make 100. They read back as
        // cQuantity "80", lVolFilledToday 20 and cVolume "100".
        Put(132, 100, 4);
        Put(136, 20, 4);
        // The price is in hundredths: 10005 reads back as "100.05" and 10150 as "101.50".
        Put(140, price, 4);
        Put(152, 1954600000, 4);
        Put(160, 1954600100, 4);
        bytes_[164] = 0x08;  // day
        Put(166, 12, 2);
        Put(168, 4321, 4);
        Text(172, kOwnBroker, 5);
        Text(177, "hedge", 24);
        bytes_[201] = 'O';
        Text(202, "PART100", 12);
        Put(214, 1, 2);
        Put(216, 7, 2);
        Text(240, "ABCDE1234F", 10);
        // On the wire these are the bytes 00 00 00 09 00 00 00 03. The fetched record holds them
        // reversed as one eight-byte value, 03 00 00 00 09 00 00 00, which is the echo the first
        // test compares.
        Put(256, 0x0000000900000003ull, 8);
    }
    // Writes exactly width characters with no terminating zero: a shorter text is padded with
    // blanks, a longer one is cut. "ALPHA" in a width of 10 is followed by five blanks. The caller
    // must keep off + width inside the buffer.
    OrderResponse& Text(size_t off, const std::string& text, size_t width) {
        for (size_t i = 0; i < width; ++i) bytes_[off + i] = static_cast<uint8_t>(i < text.size() ? text[i] : ' ');
        return *this;
    }
    // Writes the low n bytes, most significant first: Put(132, 100, 4) stores 00 00 00 64. A
    // negative signed argument is sign-extended on conversion, so its low bytes keep the two's
    // complement form. The count n may be at most 8.
    OrderResponse& Put(size_t off, uint64_t value, int n) {
        for (int i = 0; i < n; ++i) bytes_[off + i] = static_cast<uint8_t>(value >> (8 * (n - 1 - i)));
        return *this;
    }
    // Sets a single raw byte, such as the 'I' at offset 40 that reads back as the initiator flag
    // of an auction order.
    OrderResponse& Byte(size_t off, uint8_t b) {
        bytes_[off] = b;
        return *this;
    }
    // The local row of the order in a state (1 to 3 open, 4 fully traded, 5 cancelled, 6 not in
    // the book), converted as the order's responses are.
    ldb_order_info Row(int16_t state) const {
        // The state is assigned after the conversion, so the caller's value stands whatever the
        // response gave. The check is an EXPECT because a fatal ASSERT cannot be used in a
        // function that returns a value.
        ldb_order_info row{};
        EXPECT_TRUE(CUtility::FillContractFromWire(bytes_.data(), bytes_.size(), &row, 1));
        row.iOrderTradeStatus = state;
        row.iLatestStatus = 1;
        return row;
    }
    ldb_auction_order_info AuctionRow(int16_t state) const {
        // Works on a copy resized to the auction length, so the response itself keeps its regular
        // length. Success is a result of zero or more here, where the regular conversion returns
        // true.
        std::vector<uint8_t> padded(bytes_);
        padded.resize(host_order::kAuctionLength, 0);
        ldb_auction_order_info row{};
        EXPECT_GE(CUtility::FillGsContractFromWire(padded.data(), padded.size(), &row, 1), 0);
        row.iOrderTradeStatus = state;
        row.iLatestStatus = 1;
        return row;
    }

private:
    std::vector<uint8_t> bytes_;
};

// Logs on with a recording host helper and a beep counter in place. The tests store rows in the
// local books, fetch them through a COrderFO, then check the result code, the error pair and the
// inquiries sent.
class OrderLookupTest : public OrderDbTest {
protected:
    void SetUp() override {
        OrderDbTest::SetUp();
        // The slot holds a pointer to a member of this fixture, so TearDown must clear it before
        // the fixture is destroyed. The same holds for the sound hook, which captures this.
        OTHostHelperSlot() = &helper;
        platform::SetSoundHook([this](const platform::SoundRecord& r) {
            // A sound record without a file name counts as a beep.
            if (r.file.empty()) ++beeps;
            return TRUE;
        });
        // The two periods read back as minutes and seconds: 125 is 2 * 60 + 5 and gives "02:05",
        // while 3600 gives "60:00" with no carry into hours.
        systemInfo.auctionPeriods[0] = 125;
        systemInfo.auctionPeriods[1] = 3600;
        LogOn();
    }
    void TearDown() override {
        platform::SetSoundHook(nullptr);
        OTHostHelperSlot() = nullptr;
        // The flag lives in the global application object. Left set, it would keep later tests
        // from asking the host.
        gApp.m_bHostLookupBar = 0;
        OrderDbTest::TearDown();
    }

    const testhost::ContractLine& Futures() { return Line("FUTIDX", "ALPHA", 0); }
    const testhost::ContractLine& Auction() {
        for (const testhost::ContractLine& c : m_market.contracts)
            if (c.token == 800) return c;
        // Reached when no contract has token 800. The function must return a reference to
        // something, and the test that expects ORIVA and token 800 then fails on its own checks.
        return m_market.contracts.front();
    }
    // A failed ASSERT ends this helper, not the test that called it, so the test runs on after the
    // failure is reported.
    void AddOrder(const ldb_order_info& row) { ASSERT_EQ(m_db.AddOrderTradeRecord(&row, kMarket), LDB_OK); }
    void AddAuctionOrder(const ldb_auction_order_info& row) {
        ASSERT_EQ(m_db.AddAuctionOrderTradeRecord(&row, kMarket), LDB_OK);
    }
    // A stored spread order on ALPHA's first two futures: the first leg bought, the second sold
    // (spread kind 1), or the other way round (kind 0).
    ldb_spd_order_info SpreadRow(double number, int kind, int16_t state) {
        ldb_spd_order_info row{};
        row.iOrderTradeStatus = state;
        row.iLatestStatus = 1;
        row.dOrderNumber = number;
        row.iOrderType = 1;
        for (int i = 0; i < 2; ++i) {
            const testhost::ContractLine& c = Line("FUTIDX", "ALPHA", i);
            SPD_LEG leg{};
            Set(leg.cInstrumentName, c.instrument.c_str());
            Set(leg.cSymbol, c.symbol.c_str());
            leg.lExpiryDate = c.expiry;
            leg.lStrikePrice = c.strike;
            Set(leg.cOptionType, c.optionType.c_str());
            // The quantities agree as in a regular order: 150 + 50 = 200. The fetched leg shows
            // the 150, and the spread's volume filled today is the 50.
            leg.lQuantities[2] = 150;
            leg.lQuantities[3] = 200;
            leg.lQuantities[4] = 50;
            // For kind 1 the comparison holds for leg 0, giving 1 (buy), and fails for leg 1,
            // giving 2 (sell). For kind 0 both results swap.
            leg.iBuySell = static_cast<int16_t>((i == 0) == (kind == 1) ? 1 : 2);
            leg.cOpenClose = 'O';
            leg.cCoverUncover = 'U';
            SetSpreadLeg(row, i, leg);
        }
        // The sign differs by kind, but both spreads read back with the first leg's price as
        // "1.25".
        row.lSpreadPrice = kind == 0 ? -125 : 125;
        Set(row.cBrokerId, kOwnBroker);
        row.iProClient = 1;
        Set(row.cAccountNumber, "CLI02");
        Set(row.cParticipant, "PART101");
        row.cTermsYN = 'Y';
        row.iBookType = 1;
        row.lEntryDateTime = 1954600000;
        row.lLastModified = 1954600100;
        std::memcpy(row.cRemarks, "calendar", 8);
        row.cTermsCharA = '1';
        std::memcpy(row.cPAN, "FGHIJ5678K", 10);
        row.lHostStamp[0] = 5;
        row.lHostStamp[1] = 6;
        return row;
    }
    void AddSpreadOrder(const ldb_spd_order_info& row) {
        ASSERT_EQ(m_db.AddSpdOrderTradeRecord(&row, kMarket), LDB_OK);
    }
    // A blank record carrying nothing but the action. Because the rest is zero, a test can tell a
    // refused lookup from a filled one by an empty cSymbol.
    static ORDER_INFO Asking(int16_t action) {
        ORDER_INFO rec{};
        rec.nAction = action;
        return rec;
    }
    // Returns the error id with the field code, dropping the text. The field starts at 0, so a
    // lookup that succeeded compares as {0, 0}.
    static std::pair<int, int> Error(COrderFO& order) {
        std::string text;
        int field = 0;
        const int id = order.GetErrorText(text, &field);
        return {id, field};
    }

    // The framework builds a new fixture for each test, so the inquiry list starts empty and
    // posting starts allowed.
    InquiryRecorder helper;
    int beeps = 0;
};

TEST_F(OrderLookupTest, AnOrderOfTheOrderBookRefillsTheRecordAndBecomesTheOriginal) {
    AddOrder(OrderResponse(1001001, Futures(), 1, kBookRegularLot, 10005).Row(2));
    COrderFO order;
    ORDER_INFO rec = Asking(kActionModify);
    ASSERT_EQ(order.FetchOrderForAction("1001001", &rec, nullptr), 0);
    EXPECT_DOUBLE_EQ(rec.dOrderNumber, 1001001);
    EXPECT_EQ(rec.iBuySell, 1);
    EXPECT_STREQ(rec.cInstrumentName, "FUTIDX");
    EXPECT_STREQ(rec.cSymbol, "ALPHA");
    EXPECT_STREQ(rec.cExpiryDate, kFirstExpiry);
    // A future has neither strike nor option type; the record carries "-1" and "XX" in their
    // place.
    EXPECT_STREQ(rec.cStrikePrice, "-1");
    EXPECT_STREQ(rec.cOptionType, "XX");
    EXPECT_EQ(rec.cOrderKind, 'L');
    EXPECT_STREQ(rec.cPrice, "100.05");  // the row keeps the buy price negated
    // The quantity offered for change is what remains, 80, not the original 100, which goes to
    // cVolume.
    EXPECT_STREQ(rec.cQuantity, "80");
    EXPECT_STREQ(rec.cVolume, "100");
    EXPECT_EQ(rec.iProClient, 2);
    EXPECT_STREQ(rec.cAccountNumber, "CLI01");
    EXPECT_STREQ(rec.cPan, "ABCDE1234F");
    EXPECT_EQ(rec.iValidity, 1);
    EXPECT_STREQ(rec.cDisclosedVol, "Disclosed");
    EXPECT_STREQ(rec.cOERemarks, "hedge");
    EXPECT_STREQ(rec.cParticipant, "PART100");
    EXPECT_EQ(rec.cOpenClose, 'O');
    EXPECT_EQ(rec.iBookType, kBookRegularLot);
    EXPECT_STREQ(rec.cAuctionStartTime, "02:05");
    EXPECT_STREQ(rec.cAuctionEndTime, "60:00");
    EXPECT_EQ(rec.lEntryDateTime, 1954600000);
    EXPECT_EQ(rec.lLastModified, 1954600100);
    EXPECT_EQ(rec.lVolFilledToday, 20);
    EXPECT_STREQ(rec.cTraderId, "4321");
    EXPECT_STREQ(rec.cBranchId, "12");
    const uint8_t echo[8] = {3, 0, 0, 0, 9, 0, 0, 0};
    EXPECT_EQ(std::memcmp(rec.cHostEcho, echo, 8), 0);
    // A byte-for-byte comparison, padding included. The original kept here is what a later
    // modification is compared with.
    EXPECT_EQ(std::memcmp(&order.OriginalRecord(), &rec, sizeof rec), 0);
    EXPECT_EQ(std::memcmp(&order.Record(), &rec, sizeof rec), 0);
    // Found: the error id is 0, not -1, so the record must be validated again before it is sent.
    EXPECT_EQ(Error(order).first, 0);
    EXPECT_TRUE(helper.inquiries.empty());

    // A cancellation reads the contract's token again.
    ORDER_INFO cancel = Asking(kActionCancel);
    // A separate order object, so nothing kept from the first lookup can affect this one.
    COrderFO second;
    ASSERT_EQ(second.FetchOrderForAction("1001001", &cancel, nullptr), 0);
    EXPECT_EQ(cancel.lToken, Futures().token);
}

TEST_F(OrderLookupTest, AnOrderOfTheAuctionBookIsFoundForItsCancellation) {
    // Overrides the zero at offset 148 to give the auction number 42. The 7 expected in
    // iAuctionField comes from the constructor's value at offset 216.
    AddAuctionOrder(OrderResponse(2002002, Auction(), 2, kBookAuction, 10150).Put(148, 42, 4).AuctionRow(1));
    COrderFO order;
    // The action matters: FetchOrderForAction refuses to modify an auction order, with 61710.
    ORDER_INFO rec = Asking(kActionCancel);
    ASSERT_EQ(order.FetchOrderForAction("2002002", &rec, nullptr), 0);
    EXPECT_EQ(rec.iBuySell, 2);
    EXPECT_STREQ(rec.cSymbol, "ORIVA");
    EXPECT_STREQ(rec.cPrice, "101.50");
    EXPECT_STREQ(rec.cStrikePrice, "-1");
    EXPECT_STREQ(rec.cTriggerPrice, "TrgPrice");
    EXPECT_STREQ(rec.cAuctionNumber, "42");
    EXPECT_EQ(rec.iAuctionField, 7);
    EXPECT_EQ(rec.iBookType, kBookAuction);
    EXPECT_EQ(rec.lToken, 800);
    EXPECT_EQ(Error(order).first, 0);

    // Through the auction lookup of slot 3, a modification finds it too.
    COrderFO slot3;
    ORDER_INFO modify = Asking(kActionModify);
    // For this lookup 3 means found in the auction book, while 1 and 2 report on the host inquiry.
    EXPECT_EQ(slot3.FetchAuctionOrderOrAskHost("2002002", &modify), 3);
    EXPECT_STREQ(modify.cAuctionNumber, "42");
}

TEST_F(OrderLookupTest, AnOrderOfTheSpreadBookFillsTheMultiLegRecord) {
    for (int kind : {0, 1}) {
        const double number = 3003000 + kind;
        AddSpreadOrder(SpreadRow(number, kind, 1));
        COrderFO order;
        ORDER_INFO rec = Asking(kActionModify);
        MULTILEG_ORDER_REC spread{};
        // A spread that is found returns 70 rather than 0, and the caller then reads the multi-leg
        // record. The number goes through long because std::to_string of a double would append
        // ".000000".
        ASSERT_EQ(order.FetchOrderForAction(std::to_string(static_cast<long>(number)).c_str(), &rec, &spread), 70);
        EXPECT_EQ(spread.lSpreadKind, kind);
        EXPECT_EQ(spread.Legs[0].lBuySell, kind == 0 ? 2 : 1);
        EXPECT_EQ(spread.Legs[1].lBuySell, kind == 0 ? 1 : 2);
        EXPECT_STREQ(spread.Legs[0].cPrice, "1.25");
        EXPECT_STREQ(spread.Legs[0].cSymbol, "ALPHA");
        EXPECT_EQ(spread.Legs[1].lExpiryDate, Line("FUTIDX", "ALPHA", 1).expiry);
        EXPECT_EQ(spread.Legs[0].lQuantity, 150);
        EXPECT_EQ(spread.Legs[0].cMarks[0], 'O');
        EXPECT_EQ(spread.lAonMark, 1);
        EXPECT_EQ(spread.lClientMark, 1);
        EXPECT_STREQ(spread.cAccount, "CLI02");
        EXPECT_STREQ(spread.cPan, "FGHIJ5678K");
        EXPECT_STREQ(spread.cRemarks, "calendar");
        EXPECT_DOUBLE_EQ(spread.dOrderNumber, number);
        EXPECT_EQ(spread.lVolFilledToday, 50);
        EXPECT_EQ(spread.iHostFlagMark, 1);
        EXPECT_EQ(spread.lHostEcho[0], 5);
    }
    // The spread outstanding-orders window finds it by its number text.
    COrderFO order;
    MULTILEG_ORDER_REC spread{};
    EXPECT_TRUE(order.FetchOrderByNumberText("3003001", &spread));
}

TEST_F(OrderLookupTest, AnOrderHeldNowhere) {
    // A dealer's order is in the local books or nowhere.
    {
        COrderFO order;
        ORDER_INFO rec = Asking(kActionModify);
        EXPECT_EQ(order.FetchOrderForAction("4004004", &rec, nullptr), 68);
        EXPECT_EQ(Error(order), std::make_pair(61709, 68));
        std::string text;
        int field = 0;
        // A second reading after Error() gives the same id's text, so asking for the error does
        // not clear it.
        order.GetErrorText(text, &field);
        EXPECT_EQ(text, "Order Number does not exist in the book.");
        EXPECT_TRUE(helper.inquiries.empty());
    }
    // Any other user asks the host: the modification's inquiry is 1710 (kind 2), the
    // cancellation's 1720 (kind 1).
    user.userType = 5;  // a branch manager
    // The changed user type takes effect through a new logon.
    LogOn();
    for (int16_t action : {kActionModify, kActionCancel}) {
        COrderFO order;
        ORDER_INFO rec = Asking(action);
        EXPECT_EQ(order.FetchOrderForAction("4004004", &rec, nullptr), 71);
        EXPECT_EQ(Error(order), std::make_pair(61686, 71));
        // Fatal on purpose: calling back() on an empty list would be undefined behaviour.
        ASSERT_FALSE(helper.inquiries.empty());
        EXPECT_DOUBLE_EQ(helper.inquiries.back().number, 4004004);
        EXPECT_EQ(helper.inquiries.back().kind, action == kActionModify ? 2 : 1);
    }
    // From here the host helper refuses to post, which turns 71 into 103 with its own error id.
    helper.posts = false;
    {
        COrderFO order;
        ORDER_INFO rec = Asking(kActionCancel);
        EXPECT_EQ(order.FetchOrderForAction("4004004", &rec, nullptr), 103);
        EXPECT_EQ(Error(order), std::make_pair(61722, 103));
    }
    // The auction lookup asks with the cancellation's inquiry: 2 asked, 1 not.
    {
        COrderFO order;
        ORDER_INFO rec = Asking(kActionCancel);
        EXPECT_EQ(order.FetchAuctionOrderOrAskHost("4004004", &rec), 1);
        helper.posts = true;
        // The same order object asks again once posting is allowed, and the error now matches that
        // of an inquiry sent through FetchOrderForAction.
        EXPECT_EQ(order.FetchAuctionOrderOrAskHost("4004004", &rec), 2);
        EXPECT_EQ(Error(order), std::make_pair(61686, 71));
    }
    // A window that keeps the lookup local.
    const size_t asked = helper.inquiries.size();
    gApp.m_bHostLookupBar = 1;
    COrderFO order;
    ORDER_INFO rec = Asking(kActionModify);
    // The recorder lists an inquiry even when it refuses to post, so the unchanged count shows
    // that none was attempted.
    EXPECT_EQ(order.FetchOrderForAction("4004004", &rec, nullptr), -1);
    EXPECT_EQ(helper.inquiries.size(), asked);
}

TEST_F(OrderLookupTest, TradedCancelledAndClosedOrdersAreRefusedUnfilled) {
    struct Case {
        int16_t state;
        int code;
        int id;
        int field;
    };
    // State 6 shares the id 61709 with an order held nowhere; the field tells them apart, 76 here
    // against 68 there.
    const Case cases[] = {{4, 61706, 61706, 74}, {5, 61707, 61707, 75}, {6, 61709, 61709, 76}};
    double number = 5005000;
    for (const Case& c : cases) {
        AddOrder(OrderResponse(++number, Futures(), 2, kBookRegularLot, 10005).Row(c.state));
        COrderFO order;
        ORDER_INFO rec = Asking(kActionModify);
        EXPECT_EQ(order.FetchOrderForAction(std::to_string(static_cast<long>(number)).c_str(), &rec, nullptr), c.code);
        EXPECT_EQ(Error(order), std::make_pair(c.id, c.field));
        EXPECT_STREQ(rec.cSymbol, "") << "not filled";
        // The order book alone gives the same answer.
        COrderFO regular;
        ORDER_INFO again = Asking(kActionModify);
        EXPECT_EQ(regular.FetchRegularOrder(std::to_string(static_cast<long>(number)).c_str(), &again), c.code);
    }
    // A traded spread order is refused too.
    AddSpreadOrder(SpreadRow(5006000, 1, 4));
    COrderFO order;
    ORDER_INFO rec = Asking(kActionModify);
    MULTILEG_ORDER_REC spread{};
    // A spread returns the general code 102 and leaves the reason to the error pair. The same
    // state in the order book returned 61706 itself.
    EXPECT_EQ(order.FetchOrderForAction("5006000", &rec, &spread), 102);
    EXPECT_EQ(Error(order), std::make_pair(61706, 74));
}

TEST_F(OrderLookupTest, AuctionOrdersAreNotModifiedNorCancelledByTheirInitiator) {
    AddAuctionOrder(OrderResponse(6006001, Auction(), 1, kBookAuction, 10150).AuctionRow(1));
    // The two rows differ in number and in the initiator byte alone. The first is refused for the
    // modification, the second for its initiator's cancellation.
    AddAuctionOrder(OrderResponse(6006002, Auction(), 1, kBookAuction, 10150).Byte(40, 'I').AuctionRow(1));
    {
        COrderFO order;
        ORDER_INFO rec = Asking(kActionModify);
        EXPECT_EQ(order.FetchOrderForAction("6006001", &rec, nullptr), 61710);
        EXPECT_EQ(Error(order), std::make_pair(61710, 77));
    }
    {
        COrderFO order;
        ORDER_INFO rec = Asking(kActionCancel);
        EXPECT_EQ(order.FetchOrderForAction("6006002", &rec, nullptr), 102);
        EXPECT_EQ(Error(order), std::make_pair(61705, 79));
        EXPECT_TRUE(helper.inquiries.empty());
        }
    // The firm's auction order may be modified through the auction lookup of slot 3 alone.
    COrderFO order;
    ORDER_INFO rec = Asking(kActionModify);
    EXPECT_EQ(order.FetchAuctionOrderOrAskHost("6006002", &rec), 3);
    EXPECT_EQ(rec.cInitiatorFlag, 'I');
}

TEST_F(OrderLookupTest, AMemberOfTypeFourTouchesOnlyItsOwnBrokersOrders) {
    // The second Text call replaces the constructor's own broker at offset 172, making this
    // another firm's order.
    AddOrder(OrderResponse(7007001, Futures(), 1, kBookRegularLot, 10005).Text(172, "BRK02", 5).Row(1));
    AddOrder(OrderResponse(7007002, Futures(), 1, kBookRegularLot, 10005).Row(1));
    AddAuctionOrder(OrderResponse(7007003, Auction(), 1, kBookAuction, 10150).Text(172, "BRK02", 5).AuctionRow(1));
    // The rows are already stored. The category is changed and a new logon made, then the
    // session's member type is checked, since the refusals below depend on it.
    user.signOn.memberCategory = 4;
    LogOn();
    ASSERT_EQ(gApp.m_MarketSession[1].MemberType(), 4);
    struct Case {
        const char* number;
        int16_t action;
        int code;
        int id;
        int field;
        int beeps;
    };
    // For another broker's order the error differs by action: 61743 for a modification, 61708 for
    // a cancellation, in the order book and the auction book alike. The own broker's order is
    // found without a beep.
    const Case cases[] = {
        {"7007001", kActionModify, 102, 61743, 80, 1},
        {"7007001", kActionCancel, 102, 61708, 78, 1},
        {"7007003", kActionCancel, 102, 61708, 78, 1},
        {"7007002", kActionModify, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Reset for every case, since the hook adds to one counter for the whole test.
        beeps = 0;
        COrderFO order;
        ORDER_INFO rec = Asking(c.action);
        EXPECT_EQ(order.FetchOrderForAction(c.number, &rec, nullptr), c.code) << c.number;
        EXPECT_EQ(Error(order), std::make_pair(c.id, c.field)) << c.number;
        EXPECT_EQ(beeps, c.beeps) << c.number;
    }
    // Not looked for elsewhere, so never asked of the host.
    EXPECT_TRUE(helper.inquiries.empty());
    // Another member type may.
    user.signOn.memberCategory = 3;
    // The same order of the other broker, refused above, is now found: the rule follows the member
    // type, not the row.
    LogOn();
    COrderFO order;
    ORDER_INFO rec = Asking(kActionModify);
    EXPECT_EQ(order.FetchOrderForAction("7007001", &rec, nullptr), 0);
}

TEST_F(OrderLookupTest, AModificationIsComparedWithTheOrderAsFetched) {
    AddOrder(OrderResponse(8008001, Futures(), 1, kBookRegularLot, 10005).Row(1));
    COrderFO order;
    ORDER_INFO fetched = Asking(kActionModify);
    ASSERT_EQ(order.FetchOrderForAction("8008001", &fetched, nullptr), 0);
    EXPECT_EQ(order.IsOrderUnchanged(&fetched), 1);

    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*change)(ORDER_INFO&);
        int unchanged;
    };
    // Price and quantity are compared by value, so "0100.05" equals "100.05" and "080" equals
    // "80". The caption "REMARKS" counts as no change although the order holds "hedge". The
    // account "CLI011" begins with the fetched "CLI01", so a comparison by prefix would miss the
    // difference.
    const Case cases[] = {
        {"remarks left at the caption", [](ORDER_INFO& o) { Set(o.cOERemarks, "REMARKS"); }, 1},
        {"new remarks", [](ORDER_INFO& o) { Set(o.cOERemarks, "roll"); }, 0},
        {"the same price written otherwise", [](ORDER_INFO& o) { Set(o.cPrice, "0100.05"); }, 1},
        {"another price", [](ORDER_INFO& o) { Set(o.cPrice, "100.10"); }, 0},
        {"another quantity", [](ORDER_INFO& o) { Set(o.cQuantity, "75"); }, 0},
        {"the same quantity written otherwise", [](ORDER_INFO& o) { Set(o.cQuantity, "080"); }, 1},
        {"another account", [](ORDER_INFO& o) { Set(o.cAccountNumber, "CLI011"); }, 0},
        {"another validity", [](ORDER_INFO& o) { o.iValidity = 2; }, 0},
        {"a market price", [](ORDER_INFO& o) { o.cOrderKind = 'M'; }, 0},
    };
    for (const Case& c : cases) {
        // Each case changes a fresh copy, so one alteration cannot carry over into the next.
        ORDER_INFO next = fetched;
        c.change(next);
        EXPECT_EQ(order.IsOrderUnchanged(&next), c.unchanged) << c.what;
    }
    // Validating the modification as fetched refuses it before any other check.
    EXPECT_EQ(order.ValidateOrder(fetched), 0);
    std::string text;
    int field = 0;
    EXPECT_EQ(order.GetErrorText(text, &field), 61744);
    EXPECT_EQ(text, "Order Information Unchanged.");
    EXPECT_EQ(field, 72);
}

}  // namespace
}  // namespace orderstest
