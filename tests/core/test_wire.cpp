// Wire byte order, the header, the send stamp and host order messages turned into order rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/ldb_order_info.h"
#include "platform/clock.h"

namespace {

// A message written byte by byte at absolute offsets, big-endian, as the host sends it.
class WireMessage {
public:
    // All bytes start at zero, so a field that is never put reads as 0. The Put calls do not grow
    // the buffer, so the length must cover every offset written.
    explicit WireMessage(size_t length) : bytes_(length, 0) {}
    void Put16(size_t off, int16_t v) { PutN(off, static_cast<uint16_t>(v), 2); }
    void Put32(size_t off, int32_t v) { PutN(off, static_cast<uint32_t>(v), 4); }
    void Put64(size_t off, uint64_t v) { PutN(off, v, 8); }
    // Pads with blanks up to the width and adds no NUL; longer text is cut. "NIVRA" with width 10
    // becomes five letters and five blanks, which the order row is later expected to hold as plain
    // "NIVRA".
    void PutText(size_t off, const char* text, size_t width) {
        for (size_t i = 0; i < width; ++i) bytes_[off + i] = static_cast<uint8_t>(i < std::strlen(text) ? text[i] : ' ');
    }
    void PutByte(size_t off, uint8_t b) { bytes_[off] = b; }
    // The header as the transport leaves it: in the PC's order.
    void SetPcCode(int16_t code) { std::memcpy(&bytes_[10], &code, 2); }
    uint8_t* data() { return bytes_.data(); }
    size_t size() const { return bytes_.size(); }
    uint8_t operator[](size_t i) const { return bytes_[i]; }

private:
    // The first byte takes the highest bits. For n = 2 and v = 0x0456 the shifts are 8 and 0,
    // giving 04 and then 56. Bits above n bytes are dropped.
    void PutN(size_t off, uint64_t v, int n) {
        for (int i = 0; i < n; ++i) bytes_[off + i] = static_cast<uint8_t>(v >> (8 * (n - 1 - i)));
    }
    std::vector<uint8_t> bytes_;
};

}  // namespace

TEST(Wire, HeaderSwapOfARequestAndBack) {
    HOST_MSG_HEADER h{};
    h.cAlphaChar[0] = h.cAlphaChar[1] = ' ';
    h.nTransactionCode = 1110;
    h.nMessageLength = 40;
    h.lLogTime = 0x01020304;
    h.nErrorCode = 0x0506;
    HOST_MSG_HEADER original = h;
    // The swap is its own inverse, so the same call serves both directions. The test relies on
    // this to get back to the original bytes before it tries the broadcast variant.
    CUtility::SwapHeader(&h);
    const auto* b = reinterpret_cast<const uint8_t*>(&h);
    // 1110 is 0x0456, so 04 lands at offset 10 and 56 at 11. The length 40 is 0x0028 and lands at
    // 38 and 39 in the same way.
    EXPECT_EQ(b[10], 0x04);
    EXPECT_EQ(b[11], 0x56);
    EXPECT_EQ(b[38], 0x00);
    EXPECT_EQ(b[39], 0x28);
    EXPECT_EQ(b[4], 0x01);
    EXPECT_EQ(b[7], 0x04);
    EXPECT_EQ(b[12], 0x05);
    EXPECT_EQ(b[8], ' ');  // the two characters are not numbers
    CUtility::SwapHeader(&h);
    EXPECT_EQ(0, std::memcmp(&h, &original, sizeof h));
    // The broadcast twin converts the same fields.
    CUtility::SwapBroadcastHeader(&h);
    EXPECT_EQ(b[10], 0x04);
    EXPECT_EQ(b[39], 0x28);
    CUtility::SwapBroadcastHeader(&h);
    EXPECT_EQ(0, std::memcmp(&h, &original, sizeof h));
}

TEST(Wire, SwapBytesAndUnsigned64) {
    uint8_t one[1] = {0x7F};
    // A single byte has nothing to trade places with and must come through unchanged.
    CUtility::SwapBytes(one, 1);
    EXPECT_EQ(one[0], 0x7F);
    uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    CUtility::SwapBytes(eight, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(eight[i], 8 - i);

    const uint8_t top[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    const uint8_t low[8] = {0, 0, 0, 0, 0, 0, 1, 0};
    // The leading 0xFF would make a signed 64-bit value negative, so a positive result shows the
    // unsigned reading. Doubles of this size are 2048 apart, so the 0x80 in the last byte is lost
    // in rounding on both sides and is not really tested here.
    const uint8_t high[8] = {0xFF, 0, 0, 0, 0, 0, 0, 0x80};
    EXPECT_DOUBLE_EQ(CUtility::BigEndian64ToDouble(top), 72057594037927936.0);  // 2^56
    EXPECT_DOUBLE_EQ(CUtility::BigEndian64ToDouble(low), 256.0);
    EXPECT_DOUBLE_EQ(CUtility::BigEndian64ToDouble(high), 255.0 * 72057594037927936.0 + 128.0);
}

// The fields at 40 and 52 end inside the 60 bytes and must still be converted, while the one at 72
// has to be left out rather than written past the end of the buffer.
TEST(Wire, IndexBroadcastStaysWithinTheMessage) {
    WireMessage m(60);  // too short for the field at 72
    m.Put32(40, 7);
    m.Put32(52, 9);
    CUtility::SwapIndexBroadcast(m.data(), m.size());
    int32_t v;
    std::memcpy(&v, m.data() + 40, 4);
    EXPECT_EQ(v, 7);
    std::memcpy(&v, m.data() + 52, 4);
    EXPECT_EQ(v, 9);
    CUtility::SwapIndexBroadcast(nullptr, 100);  // nothing for a null message
}

TEST(Wire, SendStampAt130507890) {
    SYSTEMTIME st{};
    st.wYear = 2026;
    st.wMonth = 12;
    st.wDay = 13;
    st.wHour = 13;
    st.wMinute = 5;
    st.wSecond = 7;
    st.wMilliseconds = 890;
    BYTE h, m, s, hs;
    CUtility::LocalTimeFieldsOf(st, &h, &m, &s, &hs);
    EXPECT_EQ(h, 13);
    EXPECT_EQ(m, 5);
    EXPECT_EQ(s, 7);
    // The last field counts hundredths of a second: 890 ms gives 89.
    EXPECT_EQ(hs, 89);

    platform::FakeClock clock;
    clock.localTime = st;
    clock.seconds = 1797152707;
    platform::SetFakeClock(clock);
    WireMessage req(60);
    // Fills the whole area with a non-zero pattern first. Otherwise the zeros expected at 22 to 37
    // could simply be the buffer's own and would not show that the stamp clears them.
    for (size_t i = 14; i < 38; ++i) req.PutByte(i, 0xEE);
    CUtility::StampSendTime(req.data());
    platform::ClearFakeClock();
    // Four 16-bit big-endian numbers, hour, minute, second and hundredths, so each small value
    // follows a zero byte.
    const uint8_t expected[8] = {0, 13, 0, 5, 0, 7, 0, 89};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(req[14 + i], expected[i]) << i;
    for (size_t i = 22; i < 38; ++i) EXPECT_EQ(req[i], 0) << i;
}

TEST(Wire, AppendersPrintFieldCopies) {
    // The parameter is taken by value, so the swap works on a copy and the lambda returns the
    // number in wire order, as the appenders expect it.
    auto net16 = [](int16_t v) { CUtility::SwapBytes(&v, 2); return v; };
    auto net32 = [](int32_t v) { CUtility::SwapBytes(&v, 4); return v; };
    std::string line = "Qty";
    CUtility::AppendWireShortText(line, net16(-12));
    CUtility::AppendWireLongText(line, net32(123456));
    double d = 98765432101.0;
    CUtility::SwapBytes(&d, 8);
    CUtility::AppendWireDoubleText(line, d);
    // Each of these three appenders adds the number and then two blanks, with nothing in front, so
    // "-12" directly follows "Qty".
    EXPECT_EQ(line, "Qty-12  123456  98765432101  ");

    // This appender puts its blank in front instead, unless noBlank is set. The limit lies between
    // 999999999, which is still printed in full, and 1000000000, which becomes three stars.
    const struct {
        int32_t value;
        BOOL noBlank;
        const char* appended;
    } cases[] = {
        {1234, FALSE, " 1234"},
        {1234, TRUE, "1234"},
        {1000000000, FALSE, " ***"},
        {999999999, FALSE, " 999999999"},
        {-5, FALSE, " -5"},
        {0, TRUE, "0"},
    };
    for (const auto& c : cases) {
        std::string text = "x";
        CUtility::AppendWireIntText(net32(c.value), text, c.noBlank);
        EXPECT_EQ(text, std::string("x") + c.appended) << c.value;
    }
}

TEST(Wire, HostErrorText) {
    WireMessage m(52 + 128);
    const char* text = "Order rejected. Price out of range. code 7";
    std::memcpy(m.data() + 52, text, std::strlen(text));
    // One byte more than the 128 characters of the longest text, for the NUL.
    char out[129];
    CUtility::GetHostErrorText(m.data(), out, 0, FALSE, m.size());
    EXPECT_STREQ(out, text);
    // With the flag set, the text is cut after the last full stop, not the first: both sentences
    // stay and only " code 7" goes.
    CUtility::GetHostErrorText(m.data(), out, 0, TRUE, m.size());
    EXPECT_STREQ(out, "Order rejected. Price out of range.");
    // Market 2 has no text position, so the result is empty. The buffer still holds the previous
    // text, so this also shows that it is overwritten and not just left alone.
    CUtility::GetHostErrorText(m.data(), out, 2, FALSE, m.size());
    EXPECT_STREQ(out, "");
    CUtility::GetHostErrorText(nullptr, out, 0, FALSE, 0);
    EXPECT_STREQ(out, "");

    // Market 1 reads from 54; no full stop with the flag gives the empty text.
    std::string s;
    // The text was written at 52, so reading from 54 loses its first two characters; hence text +
    // 2.
    CUtility::GetHostErrorTextString(m.data(), s, 1, FALSE, m.size());
    EXPECT_EQ(s, std::string(text + 2));
    WireMessage plain(54 + 128);
    std::memcpy(plain.data() + 54, "no stop here", 12);
    CUtility::GetHostErrorTextString(plain.data(), s, 1, TRUE, plain.size());
    EXPECT_EQ(s, "");

    // A full 128-character text without NUL ends at 128; a short message ends where it ends.
    WireMessage full(52 + 200);
    std::memset(full.data() + 52, 'E', 200);
    CUtility::GetHostErrorText(full.data(), out, 0, FALSE, full.size());
    EXPECT_EQ(std::strlen(out), 128u);
    // From 52 to a message end of 60 leaves 8 characters. An end at 40 lies before the text starts
    // and gives the empty text.
    CUtility::GetHostErrorText(full.data(), out, 0, FALSE, 60);
    EXPECT_EQ(std::strlen(out), 8u);
    CUtility::GetHostErrorText(full.data(), out, 0, FALSE, 40);
    EXPECT_STREQ(out, "");
}

namespace {

// A host order message built from the field offsets.
WireMessage OrderMessage(int16_t code, int16_t side, int16_t bookType) {
    // Starts at full regular length, because FillContractFromWire refuses a message even one byte
    // shorter. Tests change single fields afterwards by putting new bytes over these.
    WireMessage m(host_order::kRegularLength);
    // The code is stored in the PC's order while the body fields stay big-endian, so the fill
    // functions must not swap the code again.
    m.SetPcCode(code);
    m.PutByte(40, 0x5A);
    m.PutText(58, "FUTIDX", 6);
    m.PutText(64, "NIVRA", 10);
    m.Put32(74, 1400000000);
    m.Put32(78, 1850000);
    m.PutText(82, "CE", 2);
    m.Put16(84, 3);
    m.PutText(86, "OPBRK", 5);
    double orderNumber = 1234567890123.0;
    uint64_t bits;
    // The order number travels as a double. Its bit pattern is copied into an integer so that
    // Put64 can write it highest byte first.
    std::memcpy(&bits, &orderNumber, 8);
    m.Put64(98, bits);
    m.PutText(106, "ACC01", 10);
    m.Put16(116, bookType);
    m.Put16(118, side);
    m.Put32(120, 100);
    m.Put32(124, 90);
    m.Put32(128, 80);
    m.Put32(132, 500);
    m.Put32(136, 20);
    m.Put32(140, 12345);
    m.Put32(144, 12000);
    m.Put32(148, 0x00030007);
    m.Put32(152, 1400000100);
    m.Put32(156, 25);
    m.Put32(160, 1400000200);
    // These bits together give a row with the minimum fill quantity taken over, terms character B
    // '1' and C '2'. A test that needs other terms overwrites the byte.
    m.PutByte(164, 0x10 | 0x02 | 0x40);
    m.PutByte(165, 0x01);
    m.Put16(166, 12);
    m.Put32(168, 4321);
    m.PutText(172, "BRK01", 5);
    m.PutText(177, "remark text", 24);
    m.PutByte(201, 'O');
    m.PutText(202, "PART1", 12);
    m.Put16(214, 2);
    m.Put16(216, 5);
    m.PutByte(218, 0x01);
    m.PutByte(219, 'X');
    m.PutText(240, "ABCDE1234F", 10);
    m.Put64(256, 0x0000000100000002ull);
    return m;
}

}  // namespace

TEST(Wire, OrderRowFromHostMessage) {
    WireMessage m = OrderMessage(TC_ORDER_CONFIRMED, 2, 1);
    const std::vector<uint8_t> before(m.data(), m.data() + m.size());
    ldb_order_info row{};
    ASSERT_TRUE(CUtility::FillContractFromWire(m.data(), m.size(), &row));
    EXPECT_EQ(0, std::memcmp(before.data(), m.data(), m.size()));  // the message is not changed

    EXPECT_DOUBLE_EQ(row.dOrderNumber, 1234567890123.0);
    // The message built above has no series field; the fill function supplies "XX" for regular
    // rows and "GS" for auction rows.
    EXPECT_STREQ(row.cSeries, "XX");
    EXPECT_STREQ(row.cSymbol, "NIVRA");
    EXPECT_STREQ(row.cInstrumentName, "FUTIDX");
    EXPECT_EQ(row.lExpiryDate, 1400000000);
    EXPECT_EQ(row.lStrikePrice, 1850000);
    EXPECT_STREQ(row.cOptionType, "CE");
    EXPECT_EQ(row.iCALevel, 3);
    EXPECT_EQ(row.lDisclosedVol, 100);
    EXPECT_EQ(row.lDisclosedVolRemaining, 90);
    EXPECT_EQ(row.lTotalVolRemaining, 80);
    EXPECT_EQ(row.lVolume, 500);
    EXPECT_EQ(row.lPrice, 12345);  // sell side: as sent
    EXPECT_EQ(row.lGoodTillDate, 0x00030007);
    EXPECT_EQ(row.lMinFillQty, 25);
    EXPECT_STREQ(row.cBrokerId, "BRK01");
    EXPECT_STREQ(row.cOpBrokerId, "");  // book type 1
    EXPECT_EQ(row.iBuySell, 2);
    EXPECT_STREQ(row.cAccountNumber, "ACC01");
    // Compares 11 bytes, the ten characters and the NUL after them, so a missing terminator would
    // show.
    EXPECT_EQ(0, std::memcmp(row.cPAN, "ABCDE1234F", 11));
    EXPECT_EQ(row.iBookType, 1);
    EXPECT_EQ(row.lTriggerPrice, 0);  // only for book type 3
    EXPECT_EQ(row.iTermsFlag, 1);
    EXPECT_EQ(row.iMarketType, 1);
    EXPECT_EQ(row.lEntryDateTime, 1400000100);
    // For a confirmed order both entry times come from the same message field, at offset 152.
    EXPECT_EQ(row.lFirstEntryTime, 1400000100);
    EXPECT_EQ(row.lLastModified, 1400000200);
    // The message carries the 64-bit stamp 0x0000000100000002. The low half goes to element 0 and
    // the high half to element 1, as a 64-bit value lies in the PC's memory.
    EXPECT_EQ(row.lHostStamp[0], 2);
    EXPECT_EQ(row.lHostStamp[1], 1);
    EXPECT_STREQ(row.cParticipant, "PART1");
    EXPECT_STREQ(row.cOERemarks, "remark text");
    EXPECT_EQ(row.cFirstBodyByte, 0x5A);
    EXPECT_EQ(row.cOpenClose, 'O');
    EXPECT_EQ(row.cCoverUncover, 'U');
    EXPECT_EQ(row.cExtraFlag, 'X');
    EXPECT_EQ(row.cTermsYN, 'Y');
    EXPECT_EQ(row.iSettlementPeriod, 5);
    EXPECT_EQ(row.lVolFilledToday, 20);
    EXPECT_EQ(row.iProClient, 2);
    EXPECT_EQ(row.cTermsCharA, 0);  // left as the caller set it
    EXPECT_EQ(row.cTermsCharB, '1');
    EXPECT_EQ(row.cTermsCharC, '2');
    EXPECT_EQ(row.iUsrBranchNo, 12);
    EXPECT_EQ(row.iTraderNum, 4321);
    EXPECT_EQ(row.iAddlFlags, 2);
}

// Side 1 turns 12345 into -12345, and with book type 3 the trigger 12000 into -12000; side 2 keeps
// both as sent.
TEST(Wire, BuySideNegatesPriceAndTrigger) {
    for (int16_t side : {1, 2}) {
        WireMessage m = OrderMessage(TC_ORDER_CONFIRMED, side, 3);
        m.PutByte(164, 0x01 | 0x08);  // minimum fill not set, terms char A '1', B '0'
        ldb_order_info row{};
        ASSERT_TRUE(CUtility::FillContractFromWire(m.data(), m.size(), &row));
        EXPECT_EQ(row.lPrice, side == 1 ? -12345 : 12345);
        EXPECT_EQ(row.lTriggerPrice, side == 1 ? -12000 : 12000);
        // The message still carries 25 at offset 156. Without its flag in byte 164 the quantity is
        // ignored and the row gets 0.
        EXPECT_EQ(row.lMinFillQty, 0);
        EXPECT_EQ(row.cTermsCharA, '1');
        EXPECT_EQ(row.cTermsCharB, '0');
        EXPECT_EQ(row.cTermsCharC, '0');
    }
    // Book type 3 without bit 0 gives '0'; book type 4 carries the counterparty broker.
    WireMessage sl = OrderMessage(TC_ORDER_CONFIRMED, 1, 3);
    ldb_order_info row{};
    CUtility::FillContractFromWire(sl.data(), sl.size(), &row);
    EXPECT_EQ(row.cTermsCharA, '0');
    WireMessage neg = OrderMessage(TC_ORDER_CONFIRMED, 1, 4);
    ldb_order_info row4{};
    CUtility::FillContractFromWire(neg.data(), neg.size(), &row4);
    EXPECT_STREQ(row4.cOpBrokerId, "OPBRK");
    // The message has a trigger of 12000, but book type 4 does not take it over.
    EXPECT_EQ(row4.lTriggerPrice, 0);
}

namespace {
// The reader is installed as a plain function pointer and cannot carry state, so the times it
// hands out live in globals that a test sets beforehand.
int32_t g_readerEntry = 0, g_readerFirst = 0, g_readerCalls = 0;
// Stands in for the lookup of the latest stored row. It knows one order number, the one
// OrderMessage writes; for others it returns -2 and leaves the row untouched. The row comes as
// void pointer because regular and auction rows both pass through here.
int FakeLatestRow(double orderNumber, void* row, bool, int) {
    ++g_readerCalls;
    if (orderNumber != 1234567890123.0) return -2;
    // Both row kinds keep the entry times at 120 and 284.
    std::memcpy(static_cast<char*>(row) + 120, &g_readerEntry, 4);
    std::memcpy(static_cast<char*>(row) + 284, &g_readerFirst, 4);
    return 0;
}
}  // namespace

TEST(Wire, EntryTimesOfLaterStatesComeFromTheLatestRow) {
    g_readerEntry = 1111;
    g_readerFirst = 2222;
    CUtility::SetLatestOrderReader(&FakeLatestRow);
    // Three groups: the first two codes take both times from the message, 2074 takes only the
    // entry time from the latest row, and the two cancel codes take both from it. The message says
    // 1400000100 and the reader 1111 and 2222, so each source can be told apart.
    const struct {
        int16_t code;
        int32_t entry, first;
    } cases[] = {
        {TC_ORDER_CONFIRMED, 1400000100, 1400000100},
        {2231, 1400000100, 1400000100},
        {2074, 1111, 1400000100},
        {TC_ORDER_CANCELLED, 1111, 2222},
        {TC_ORDER_CANCELLED_BY_SYSTEM, 1111, 2222},
    };
    for (const auto& c : cases) {
        WireMessage m = OrderMessage(c.code, 1, 1);
        ldb_order_info row{};
        CUtility::FillContractFromWire(m.data(), m.size(), &row);
        EXPECT_EQ(row.lEntryDateTime, c.entry) << c.code;
        EXPECT_EQ(row.lFirstEntryTime, c.first) << c.code;
    }
    // No earlier row: both keep the caller's zeros.
    WireMessage other = OrderMessage(2074, 1, 1);
    // Eight zero bytes read as the double 0.0, which FakeLatestRow does not know. The first entry
    // time then stays 0 as well, although 2074 takes it from the message when the lookup succeeds.
    other.Put64(98, 0);
    ldb_order_info row{};
    CUtility::FillContractFromWire(other.data(), other.size(), &row);
    EXPECT_EQ(row.lEntryDateTime, 0);
    EXPECT_EQ(row.lFirstEntryTime, 0);
    // The reader is set on the class and outlives the test, so it is taken out again for the tests
    // that follow.
    CUtility::SetLatestOrderReader(nullptr);
}

TEST(Wire, AuctionRowAndShortMessages) {
    WireMessage m = OrderMessage(TC_ORDER_CONFIRMED, 1, 7);
    m.PutByte(218, 0x03);
    ldb_auction_order_info auction{};
    reinterpret_cast<char*>(&auction)[256] = 'Z';  // a terms character the caller set
    EXPECT_EQ(CUtility::FillGsContractFromWire(m.data(), host_order::kAuctionLength, &auction), 3);
    ldb_order_info row{};  // bytes 0..291 share the order row's layout
    std::memcpy(&row, &auction, 292);
    EXPECT_EQ(row.cTermsCharA, 'Z');
    EXPECT_EQ(row.iAddlFlags, 3);
    EXPECT_STREQ(row.cSeries, "GS");
    // The message holds 1400000000 and 0x00030007 in these two fields, so -1 and 0 are set by the
    // auction fill and not read from the wire.
    EXPECT_EQ(row.lExpiryDate, -1);
    EXPECT_EQ(row.lGoodTillDate, 0);
    EXPECT_EQ(row.iAuxKeyField, 7);
    EXPECT_EQ(row.iMarketType, 4);
    EXPECT_EQ(row.lPrice, -12345);
    EXPECT_EQ(row.lHostStamp[0], 0);  // no host stamp or PAN on auction rows
    EXPECT_EQ(reinterpret_cast<const char*>(&auction)[292], 0);

    // The entry times of a later state come from the latest auction row.
    g_readerEntry = 1111;
    g_readerFirst = 2222;
    CUtility::SetLatestOrderReader(&FakeLatestRow);
    WireMessage cancel = OrderMessage(TC_ORDER_CANCELLED, 1, 7);
    ldb_auction_order_info cancelled{};
    // The same reader serves auction rows because the two entry times lie at the same offsets in
    // both row types.
    CUtility::FillGsContractFromWire(cancel.data(), cancel.size(), &cancelled);
    CUtility::SetLatestOrderReader(nullptr);
    std::memcpy(&row, &cancelled, 292);
    EXPECT_EQ(row.lEntryDateTime, 1111);
    EXPECT_EQ(row.lFirstEntryTime, 2222);

    // A message too short for its fields fills nothing.
    ldb_order_info untouched{};
    EXPECT_FALSE(CUtility::FillContractFromWire(m.data(), host_order::kRegularLength - 1, &untouched));
    const ldb_order_info zero{};
    // Comparing the whole row with a zero one shows that the length is checked before the first
    // field is written, so no half-filled row is left behind.
    EXPECT_EQ(0, std::memcmp(&untouched, &zero, sizeof zero));
    ldb_auction_order_info shortRow{};
    // The auction fill reports failure as -1, not as FALSE, so its result must not be tested like
    // a BOOL: -1 would count as true.
    EXPECT_EQ(CUtility::FillGsContractFromWire(m.data(), 100, &shortRow), -1);
}
