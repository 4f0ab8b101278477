// The pieces of the message-area lines that the order and trade response handlers compose, on a
// real order of the test host (its confirmation, as the dispatch hands it to a handler: header in
// host order, body in wire order, in a buffer of the handler's size) with the fields each case
// names changed. Dealer 25 is logged on through the real logon.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "net/fomessage_fields.h"
#include "net/message.h"
#include "orders/order.h"
#include "orders/othosthelperfo.h"
#include "tests/common/app_log.h"
#include "tests/orders/host_answer_bytes.h"
#include "tests/orders/order_host_fixture.h"
#include "testhost/orderbook.h"

using namespace orderstest;
using testhost::Bytes;

namespace {

using Message = std::vector<uint8_t>;

// Writes both values with a plain memcpy because the header of the copy is already in host order.
// The body fields behind it are still in wire order and go through PutBe16 and its kin instead.
void SetHostCode(Message& m, int16_t code, int16_t error) {
    std::memcpy(m.data() + 10, &code, 2);
    std::memcpy(m.data() + 12, &error, 2);
}

class ConfirmLinesTest : public OrderHostTest {
protected:
    void SetUp() override {
        OrderHostTest::SetUp();
        // An ASSERT in the base SetUp only returns from that function, so a failed logon has to be
        // caught here before the helper is used.
        if (HasFatalFailure()) return;
        ORDER_INFO o = FuturesOrder();
        ASSERT_EQ(Helper().SendOrderRequest(&o, nullptr), 1);
        ASSERT_TRUE(host.WaitForOrderMessages(2, 5000));
        // Of the messages the order brings, the 2073 is the confirmation. Its size is asserted
        // next because the fixed offsets read below, up to 176, rely on it.
        for (const testhost::OrderMessage& m : host.OrderMessages())
            if (m.Code() == 2073) confirmed = m.msg;
        ASSERT_EQ(confirmed.size(), 316u);
        const testhost::ContractLine& c = Futures();
        std::string name = c.instrument + " " + c.symbol;
        // The message lines show instrument and symbol as one column of 17 characters, so resize
        // pads a shorter name with blanks and would cut a longer one. A six-letter instrument and
        // its blank leave ten characters for the symbol.
        name.resize(17, ' ');
        shortName = name;
        char date[16] = {};
        CUtility::FormatDateTime(c.expiry, date, nullptr);
        expiry = date;
        // The broker code is read by its length of five from the confirmation, and the order
        // number below from offset 98. Both expected values therefore come from the same bytes the
        // helper reads.
        broker = std::string(reinterpret_cast<const char*>(confirmed.data() + 172), 5);
        number = WireDouble(confirmed.data(), 98);
    }

    // The handler's copy of the confirmation: header in host order, zero-padded.
    Message Copy() const {
        // The buffer is larger than the 316 bytes copied into it and the rest stays zero. Only the
        // header is turned, so every case starts from what a handler holds before it has touched
        // the body.
        Message m(kHostMessageBuffer, 0);
        std::memcpy(m.data(), confirmed.data(), confirmed.size());
        CUtility::SwapHeader(m.data());
        return m;
    }
    // The order details as a handler appends them: side turned first, pass 1, the volume.
    static int Details(Message& m, MESSAGE_AREA_RECORD* rec, bool auction = false) {
        // The side is read in wire order and written back in host order, in place. A case must
        // therefore make its own change to the side before this call, and the call is made once
        // for each copy.
        const int16_t side = WireI16(m.data(), 118);
        std::memcpy(m.data() + 118, &side, 2);
        return auction ? Helper().AppendAuctionOrderDetails(m.data(), rec, 0, 1, ' ', 132)
                       : Helper().AppendOrderDetails(m.data(), rec, 0, 1, ' ', 132);
    }

    // Kept in wire order as the host sent it, and not changed after SetUp; the tests work on the
    // result of Copy().
    Bytes confirmed;
    std::string shortName;
    std::string expiry;
    std::string broker;
    double number = 0;
};

// The "%.0f" format writes the order number without decimals or exponent, so 2600001.0 becomes
// "2600001".
std::string NumberText(double n) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", n);
    return text;
}

}  // namespace

TEST_F(ConfirmLinesTest, OrderDetailsOfTheOtherBooks) {
    const std::string first = "100  " + shortName + " " + expiry + "  N  ";
    const std::string user = "For 25   " + broker + " ";
    // The edits run on wire-order bytes. PutFlags gives the whole flag set, so the stop loss case
    // repeats 0x0008 to stay a DAY order, while the "one day" case passes 0 and lets the number at
    // 148 decide: 1 gives "GTD   1 DAY" and 5 gives "GTD   5 DAYS". Byte 218 is a single byte and
    // needs no byte order.
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*edit)(Message&);
        std::string line1;
        std::string line2;
    } cases[] = {
        {"day order", [](Message&) {}, "BUY " + first, "\t\tat 100.00 DAY " + user},
        {"negotiated", [](Message& m) { PutBe16(m, 116, 4); }, "NT BUY " + first, "\t\tat 100.00 DAY " + user},
        {"stop loss", [](Message& m) { PutBe16(m, 116, 3); PutFlags(m, 0x0020 | 0x0008); }, "SL BUY " + first,
         "\t\tat 100.00 DAY " + user},
        {"market if touched", [](Message& m) { PutBe16(m, 116, 3); PutFlags(m, 0x0010 | 0x0008); }, "MT BUY " + first,
         "\t\tat 100.00 DAY " + user},
        {"sell at the open", [](Message& m) { PutBe16(m, 118, 2); PutFlags(m, 0x0080 | 0x0008); }, "SELL " + first,
         "\t\tATO DAY " + user},
        {"market", [](Message& m) { PutFlags(m, 0x0040 | 0x0002); }, "BUY " + first, "\t\tMarket IOC " + user},
        {"one day", [](Message& m) { PutFlags(m, 0); PutBe32(m, 148, 1); }, "BUY " + first,
         "\t\tat 100.00 GTD   1 DAY " + user},
        {"five days", [](Message& m) { PutFlags(m, 0); PutBe32(m, 148, 5); }, "BUY " + first,
         "\t\tat 100.00 GTD   5 DAYS " + user},
        {"book or cancel, close out", [](Message& m) { m[218] = 3; }, "BUY " + first,
         "\t\tat 100.00 DAY BOC-COL " + user},
        {"all or none", [](Message& m) { PutFlags(m, 0x0001 | 0x0008); }, "BUY " + first,
         "\t\tat 100.00 DAY " + user + "AON "},
        {"minimum fill and disclosed", [](Message& m) { PutFlags(m, 0x8000 | 0x0004); PutBe32(m, 156, 5); PutBe32(m, 120, 10); },
         "BUY " + first, "\t\tat 100.00 GTC " + user + "MF 5 DQ 10 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, since Details leaves the side and the volume in host order
        // and one case's flags would otherwise reach the next.
        Message m = Copy();
        c.edit(m);
        MESSAGE_AREA_RECORD rec{};
        EXPECT_EQ(Details(m, &rec), 1);
        EXPECT_EQ(LineText(&rec, 0), c.line1);
        EXPECT_EQ(LineText(&rec, 1), c.line2);
        // The volume is left in host order for the system cancellation text.
        EXPECT_EQ(HostI32(m.data(), 132), 100);
    }
}

// The field at 148 holds either a number of days or a moment in seconds, told apart by its size: 5
// was written as days above, 1000000 is written as a date.
TEST_F(ConfirmLinesTest, AGoodTillDateIsWrittenAsADate) {
    Message m = Copy();
    PutFlags(m, 0);
    PutBe32(m, 148, 1000000);
    MESSAGE_AREA_RECORD rec{};
    Details(m, &rec);
    char date[16] = {};
    CUtility::SecondsToDateText(1000000, date);
    // The fragment includes the text before and after the date, so a date that is cut or has
    // something added fails as well.
    EXPECT_NE(LineText(&rec, 1).find("GTD  " + std::string(date) + " For"), std::string::npos) << LineText(&rec, 1);
}

// Book type 7 with the auction variant replaces the expiry and "N" of the first line by the series
// "GS" and "A". The second line goes from the price straight to the user, with no validity word
// between them.
TEST_F(ConfirmLinesTest, TheAuctionCopyWritesTheAuctionSeries) {
    Message m = Copy();
    PutBe16(m, 116, 7);
    PutFlags(m, 0);
    MESSAGE_AREA_RECORD rec{};
    Details(m, &rec, true);
    EXPECT_EQ(LineText(&rec, 0), "BUY 100  " + shortName + " GS  A   ");
    EXPECT_EQ(LineText(&rec, 1), "\t\tat 100.00 For 25   " + broker + " ");
}

TEST_F(ConfirmLinesTest, ClientTextNamesTheAccountPanAndParticipantAsPlainText) {
    Message m = Copy();
    PutBe16(m, 214, 1);
    // The line feed inside the account would split the line in the message area; it has to come
    // out as a blank, giving "ZED ACC7".
    PutText(m, 106, 10, "ZED\nACC7");
    PutText(m, 240, 10, "ABCDE1234F");
    // A participant other than the order's own broker is named after "PC". The later cases put the
    // broker's own code here, and that part of the text is absent.
    PutText(m, 202, 12, "PARTY9");
    MESSAGE_AREA_RECORD rec{};
    Helper().AppendClientText(m.data(), &rec, 0);
    EXPECT_EQ(LineText(&rec, 0), "For CLI ZED ACC7 PAN ABCDE1234F PC PARTY9 ");
    // Own-account order with a PAN: the PAN alone.
    m = Copy();
    // The value 2 at 214 marks an own-account order and 1 a client order, so the "For CLI" part
    // disappears here although the account field still holds text.
    PutBe16(m, 214, 2);
    PutText(m, 240, 10, "ABCDE1234F");
    PutText(m, 202, 12, broker);
    MESSAGE_AREA_RECORD own{};
    Helper().AppendClientText(m.data(), &own, 0);
    EXPECT_EQ(LineText(&own, 0), "PAN ABCDE1234F ");
    // The auction copy never shows a PAN.
    m = Copy();
    PutBe16(m, 214, 1);
    PutText(m, 106, 10, "ZEDACC7");
    PutText(m, 240, 10, "ABCDE1234F");
    PutText(m, 202, 12, broker);
    MESSAGE_AREA_RECORD auction{};
    Helper().AppendAuctionClientText(m.data(), &auction, 0);
    EXPECT_EQ(LineText(&auction, 0), "For CLI ZEDACC7 ");
    // An account that begins with "CLI" is not repeated after the word.
    m = Copy();
    PutBe16(m, 214, 1);
    PutText(m, 106, 10, "CLIENT7");
    PutText(m, 240, 10, "");
    PutText(m, 202, 12, broker);
    MESSAGE_AREA_RECORD cli{};
    Helper().AppendClientText(m.data(), &cli, 0);
    EXPECT_EQ(LineText(&cli, 0), "For CLI ");
    // Checked after the last call so that it covers the variants above: the PAN may appear in the
    // message line but not in the application log.
    EXPECT_EQ(ApplicationLogText().find("ABCDE1234F"), std::string::npos);
}

// The 140 characters already there plus the nine of "BUY 100  " make 149, which leaves room for
// one character of the name. What does not fit is dropped and does not move to another line.
TEST_F(ConfirmLinesTest, ALineNeverPassesItsHundredAndFiftyCharacters) {
    Message m = Copy();
    PutBe16(m, 214, 1);
    PutText(m, 106, 10, "CLIENT7");
    MESSAGE_AREA_RECORD rec{};
    AppendLine(&rec, 0, std::string(140, 'x'));
    Details(m, &rec);
    EXPECT_EQ(LineText(&rec, 0), std::string(140, 'x') + "BUY 100  " + shortName.substr(0, 1));
    EXPECT_EQ(LineText(&rec, 0).size(), 150u);
    // A full line takes nothing more: the client text is not empty here, yet the length stays at
    // 150 and the terminator at index 150 is kept.
    Helper().AppendClientText(m.data(), &rec, 0);
    EXPECT_EQ(LineText(&rec, 0).size(), 150u);
    EXPECT_EQ(rec.cLines[0][150], '\0');
}

TEST_F(ConfirmLinesTest, RemarksAfterALongLineGoToTheNextButNeverPastTheFourth) {
    Message m = Copy();
    PutText(m, 177, 24, "CALL BACK");
    // A long second line: the remarks go to the third and the count rises.
    MESSAGE_AREA_RECORD rec{};
    rec.iLineCount = 2;
    // The 86 characters and the 13 of "Re:CALL BACK " would fit into 150, so it is the length
    // already on the line that sends the remarks on. They then start with two tabs, and the
    // returned index is the new line.
    AppendLine(&rec, 1, std::string(86, 'y'));
    EXPECT_EQ(Helper().AppendRemarks(m.data(), &rec, 1), 2);
    EXPECT_EQ(rec.iLineCount, 3);
    EXPECT_EQ(LineText(&rec, 2), "\t\tRe:CALL BACK ");
    // A long fourth line keeps them: nothing reaches the fields behind the lines.
    MESSAGE_AREA_RECORD last{};
    last.iLineCount = 4;
    // A marker in a field outside the lines. Index 3 is the last line, so remarks moved on from it
    // would be written over other members of the record.
    std::strcpy(last.cInstrument, "FUTIDX");
    AppendLine(&last, 3, std::string(86, 'z'));
    EXPECT_EQ(Helper().AppendRemarks(m.data(), &last, 3), 3);
    EXPECT_EQ(last.iLineCount, 4);
    EXPECT_EQ(LineText(&last, 3), std::string(86, 'z') + "Re:CALL BACK ");
    EXPECT_STREQ(last.cInstrument, "FUTIDX");
    EXPECT_EQ(last.cFiller1, '\0');
    // Blank remarks add nothing.
    PutText(m, 177, 24, "");
    MESSAGE_AREA_RECORD none{};
    EXPECT_EQ(Helper().AppendRemarks(m.data(), &none, 0), 0);
    EXPECT_EQ(LineText(&none, 0), "");
}

TEST_F(ConfirmLinesTest, CancellationReasons) {
    // The host's texts by error code, and below them the reasons by reason code. The 16387 case
    // joins both: the error text, then "Normal" for reason 5, then " Market".
    const HostTextMap errors = {{16387, "Security is suspended in the"}, {16273, "Order does not exist."},
                                {17070, "Price is beyond the limit."}, {16735, "Algo ID disabled."}};
    const HostTextMap reasons = {{5, "Normal"}, {16, "Quick cancel"}};
    const std::string prefix = "10:00:00  M/C :1  ";
    // Codes 16677, 16675 and 16735 have fixed wording, while the others take the mapped text and
    // add " - " to the first line. The auction variant uses the mapped text for 16735 too, and
    // leaves out the LPP sentence of 17070.
    struct Case {
        const char* name;
        int16_t code;
        int16_t error;
        int16_t reason;
        bool noOrder;
        bool auction;
        int16_t count;
        std::string line1;
        std::string line2;
    } cases[] = {
        {"16677", 2072, 16677, 0, false, false, 3, prefix + "CAN\trequest rejected",
         "\t\tOrder Quantity 100 cancelled by the system. "},
        {"16675", 2072, 16675, 0, true, false, 2, prefix + "Quick Cancellation request rejected",
         "\t\tSystem Error.Orders not completely cancelled by the system.Please request Quick CXL again "},
        {"16735", 2072, 16735, 0, false, false, 3, prefix + "CAN\trequest rejected",
         "\t\tOrder rejected as Algo ID disabled by the Exchange "},
        {"16735 of the auction book", 2072, 16735, 0, false, true, 3, prefix + "CAN\trequest rejected - ",
         "\t\tAlgo ID disabled. "},
        {"16387", 2072, 16387, 5, false, false, 3, prefix + "CAN\trequest rejected - ",
         "\t\tSecurity is suspended in the Normal Market "},
        {"16273 of no order, reason 16", 2072, 16273, 16, true, false, 2,
         prefix + "Quick Cancellation request rejected - ", "\t\tQuick cancel No Orders to cancel for this request. "},
        {"17070 on 2231", 2231, 17070, 0, false, false, 3, prefix + "CAN\trequest rejected - ",
         "\t\tPrice is beyond the limit. Order price is beyond LPP limit."},
        {"17070 on 2231 of the auction book", 2231, 17070, 0, false, true, 3, prefix + "CAN\trequest rejected - ",
         "\t\tPrice is beyond the limit. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Message m = Copy();
        SetHostCode(m, c.code, c.error);
        // The reason at 48 lies in the body, so it is written in wire order, unlike the code and
        // error set just above.
        PutBe16(m, 48, c.reason);
        // Eight zero bytes are the number 0.0 in either byte order. Without an order number the
        // text speaks of a quick cancellation and the line count stays at 2 instead of rising to
        // 3.
        if (c.noOrder) std::memset(m.data() + 98, 0, 8);
        MESSAGE_AREA_RECORD rec{};
        rec.iLineCount = 2;
        AppendLine(&rec, 0, prefix);
        const int line = c.auction ? Helper().AppendAuctionCancelReason(m.data(), &rec, 0, errors, reasons)
                                   : Helper().AppendCancelReason(m.data(), &rec, 0, errors, reasons);
        EXPECT_EQ(line, 1);
        EXPECT_EQ(rec.iLineCount, c.count);
        EXPECT_EQ(LineText(&rec, 0), c.line1);
        EXPECT_EQ(LineText(&rec, 1), c.line2);
    }
}

// Reason 17 gives the category "PFZ" and 18 gives "VFZ"; the text of the lines is the same for
// both. The message goes in without Details, so the side and volume are still in wire order.
TEST_F(ConfirmLinesTest, FreezeLinesSetTheCategoryByTheReason) {
    for (int16_t reason : {17, 18}) {
        SCOPED_TRACE(reason);
        Message m = Copy();
        PutBe16(m, 48, reason);
        MESSAGE_AREA_RECORD rec{};
        EXPECT_EQ(Helper().FormatFreezeLines(m.data(), &rec, 0), 1);
        EXPECT_STREQ(rec.cCategory, reason == 17 ? "PFZ" : "VFZ");
        EXPECT_EQ(rec.iLineCount, 2);
        // This line writes the name without its padding, so the 17-character column is trimmed for
        // the expected text.
        std::string trimmed = shortName;
        CUtility::TrimRightString(trimmed);
        EXPECT_EQ(LineText(&rec, 0),
                  "ORDER " + NumberText(number) + "    BUY 100 " + trimmed + " " + expiry + "  N at 100.00 \t");
        EXPECT_EQ(LineText(&rec, 1), "\t\t");
        EXPECT_STREQ(rec.cInstrument, "FUTIDX");
        EXPECT_EQ(rec.lExpiryDate, Futures().expiry);
    }
}

TEST_F(ConfirmLinesTest, TradeRejectionReasons) {
    const HostTextMap errors = {{16000, "Trade not found."}};
    // The count ends one above the number of lines reached: 3 when the text stops at the second
    // line, 4 when it goes on to the third. The first line is left empty in each case.
    struct Case {
        int16_t error;
        int16_t count;
        std::vector<std::string> lines;
    } cases[] = {
        {1371, 3, {"", "\t\tWrong input has been received for Trade Modification"}},
        {16251, 4,
         {"", "\t\tTrade Modification with difference in quantities is received\t",
          "\t\tTrade modification was requested for change to new volume 60  \t"}},
        {16000, 3, {"", "\t\tTrade not found."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        Message m(kHostMessageBuffer, 0);
        SetHostCode(m, 2288, c.error);
        // The new volume, which the 16251 text quotes as 60; the other two texts do not mention
        // it.
        PutBe32(m, 168, 60);
        MESSAGE_AREA_RECORD rec{};
        EXPECT_EQ(Helper().AppendTradeRejectReason(m.data(), &rec, 0, errors), static_cast<int>(c.lines.size()) - 1);
        EXPECT_EQ(rec.iLineCount, c.count);
        for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(LineText(&rec, static_cast<int>(i)), c.lines[i]);
    }
}

TEST_F(ConfirmLinesTest, SystemCancellationOfAPartlyFilledIocOrder) {
    Message m = Copy();
    PutFlags(m, 0x0002);
    PutBe32(m, 128, 40);
    MESSAGE_AREA_RECORD rec{};
    // Details has to run first: it leaves the volume in host order, as the cancellation text
    // expects, and fills the line that text is added to.
    Details(m, &rec);
    const int line = Helper().AppendSystemCancelText(m.data(), &rec, 1);
    EXPECT_NE(LineText(&rec, line).find("Remaining Quantity 40 Cancelled by System.\t"), std::string::npos);
    // Not an IOC order and no system error: nothing.
    Message day = Copy();
    MESSAGE_AREA_RECORD none{};
    Details(day, &none);
    // Taken after Details, so the comparison shows what the cancellation call alone added.
    const std::string before = LineText(&none, 1);
    Helper().AppendSystemCancelText(day.data(), &none, 1);
    EXPECT_EQ(LineText(&none, 1), before);
}
