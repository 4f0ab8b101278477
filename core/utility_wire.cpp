// Wire byte order, the message header, and host order messages turned into local order rows.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/clamp32.h"
#include "core/utility.h"
#include "core/wire.h"
#include "ldb/ldb_order_info.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "platform/clock.h"
#include "session/appsession.h"

namespace {

// When set, this function answers ReadLatestRow in place of the database. It is atomic because it
// may be replaced while another thread is converting a message.
std::atomic<CUtility::LatestOrderReader> g_latestOrderReader{nullptr};

// These local readers take an offset and return signed values, so the bytes FF FF read as -1. The
// leading :: is needed to reach the unsigned versions in core/wire.h, which the local names hide.
int16_t ReadBE16(const uint8_t* msg, size_t off) { return static_cast<int16_t>(::ReadBE16(msg + off)); }

int32_t ReadBE32(const uint8_t* msg, size_t off) { return static_cast<int32_t>(::ReadBE32(msg + off)); }

uint64_t ReadBE64(const uint8_t* msg, size_t off) { return ::ReadBE64(msg + off); }

// The latest row (order number, 1, 0, 0) of an order from the market's database; 0 when read.
int ReadLatestRow(double orderNumber, void* row, bool auction, int market) {
    if (auto reader = g_latestOrderReader.load()) return reader(orderNumber, row, auction, market);
    // -2 stands for no session or no database. FillRow treats every result but 0 alike, as no
    // stored row.
    if (!SessionExists() || !gApp.m_pDB) return -2;
    ldb_order_key_a key{};
    key.dOrderNumber = orderNumber;
    key.iLatestStatus = 1;
    if (auction)
        return gApp.m_pDB->ReadAuctionOrderTradeIndexA(key, static_cast<ldb_auction_order_info*>(row),
                                                       static_cast<int16_t>(market));
    return gApp.m_pDB->ReadOrderTradeIndexA(key, static_cast<ldb_order_info*>(row), static_cast<int16_t>(market));
}

// n characters into a zeroed, wider target; trailing blanks cut unless keepBlanks.
void CopyText(char* dst, const uint8_t* msg, size_t off, size_t n, bool keepBlanks = false) {
    std::memcpy(dst, msg + off, n);
    // The terminator goes to dst[n], so the target needs n + 1 bytes.
    dst[n] = '\0';
    if (!keepBlanks) CUtility::TrimRight(dst);
}

// Bytes 0..291 of an auction row are laid out as an order row.
constexpr size_t kSharedRowBytes = 292;

// Converts one order message whose header is already in local order and whose body is still
// big-endian. The callers have checked the length. Fields that a branch below skips keep the value
// the row came in with.
void FillRow(const uint8_t* msg, ldb_order_info* row, bool auction, int market) {
    using namespace host_order;
    int16_t code = 0;  // the header is already in the PC's order
    std::memcpy(&code, msg + offsetof(HOST_MSG_HEADER, nTransactionCode), sizeof code);

    const uint64_t orderBits = ReadBE64(msg, kOrderNumber);
    // The eight bytes are the bit pattern of a double, not an integer, so after the byte order is
    // turned they are copied and not converted. A cast would give a different number.
    std::memcpy(&row->dOrderNumber, &orderBits, sizeof row->dOrderNumber);
    std::memcpy(row->cSeries, auction ? "GS" : "XX", 3);
    std::memcpy(row->cSymbol, msg + kSymbol, 10);
    row->cSymbol[10] = '\0';
    CUtility::TrimRight(row->cSymbol);
    CopyText(row->cInstrumentName, msg, kInstrumentName, 6);
    // Auction orders have no expiry date here; -1 marks that.
    row->lExpiryDate = auction ? -1 : ReadBE32(msg, kExpiryDate);
    row->lStrikePrice = ReadBE32(msg, kStrikePrice);
    CopyText(row->cOptionType, msg, kOptionType, 2);
    row->iCALevel = ReadBE16(msg, kCALevel);
    row->lDisclosedVol = ReadBE32(msg, kDisclosedVol);
    row->lDisclosedVolRemaining = ReadBE32(msg, kDisclosedVolRemaining);
    row->lTotalVolRemaining = ReadBE32(msg, kTotalVolRemaining);
    row->lVolume = ReadBE32(msg, kVolume);

    const int16_t side = ReadBE16(msg, kBuySell);
    const int16_t bookType = ReadBE16(msg, kBookType);
    const uint8_t terms0 = msg[kTermsByte0];
    const uint8_t terms1 = msg[kTermsByte1];
    // Side 1 is a buy: a price of 12550 is stored as -12550 for a buy and as 12550 for any other
    // side.
    const int32_t price = ReadBE32(msg, kPrice);
    // A buy's price is kept negated (its key sorts the highest first); the lowest 32-bit value
    // has no negation and stays at the field's end.
    row->lPrice = side == 1 ? clamp32::Negated(price) : price;
    if (auction)
        row->iAuxKeyField = static_cast<int16_t>(ReadBE32(msg, kGoodTillDate) & 0xFFFF);
    else
        row->lGoodTillDate = ReadBE32(msg, kGoodTillDate);
    // The quantity is taken only while the lowest bit of the first terms byte is clear.
    if (!(terms0 & 0x01)) row->lMinFillQty = ReadBE32(msg, kMinFillQty);
    CopyText(row->cBrokerId, msg, kBrokerId, 5);
    if (bookType == 4) CopyText(row->cOpBrokerId, msg, kOpBrokerId, 5);
    row->iBuySell = side;
    CopyText(row->cAccountNumber, msg, kAccountNumber, 10);
    // These bytes start at offset 240, beyond the 220 an auction message is required to hold, so
    // they may be read for regular orders only. The host stamp at 256 is guarded for the same
    // reason.
    if (!auction) CopyText(row->cPAN, msg, kPAN, 10, true);
    row->iBookType = bookType;
    // Only book type 3 carries a trigger price, and it follows the same sign rule as the price.
    if (bookType == 3) {
        const int32_t trigger = ReadBE32(msg, kTriggerPrice);
        row->lTriggerPrice = side == 1 ? clamp32::Negated(trigger) : trigger;
    }
    row->iTermsFlag = (terms0 & 0x10) ? 1 : 0;
    row->iMarketType = CUtility::BookTypeToMarketType(bookType);

    const int32_t entry = ReadBE32(msg, kEntryDateTime);
    // A confirmation is the order's first appearance, so both times come from the message. Any
    // other code looks up the stored row: the entry time is kept from there, while the first entry
    // time is kept only for the two cancellation codes and otherwise taken from the message. If
    // the lookup fails, neither time is written.
    if (code == TC_ORDER_CONFIRMED || code == TC_ORDER_CONFIRMED_2231) {
        row->lEntryDateTime = entry;
        row->lFirstEntryTime = entry;
    } else {
        alignas(8) unsigned char buffer[sizeof(ldb_order_info)] = {};
        if (ReadLatestRow(row->dOrderNumber, buffer, auction, market) == 0) {
            ldb_order_info existing{};
            // An auction row matches the order layout only in its first 292 bytes, so no more than
            // that is copied and the rest of existing stays zero.
            std::memcpy(&existing, buffer, auction ? kSharedRowBytes : sizeof existing);
            row->lEntryDateTime = existing.lEntryDateTime;
            row->lFirstEntryTime = (code == TC_ORDER_CANCELLED || code == TC_ORDER_CANCELLED_BY_SYSTEM)
                                       ? existing.lFirstEntryTime
                                       : entry;
        }
    }
    row->lLastModified = ReadBE32(msg, kLastModified);
    if (!auction) {
        const uint64_t stamp = ReadBE64(msg, kHostStamp);
        // The low half goes first: a stamp of 0x0000000100000002 gives 2 in element 0 and 1 in
        // element 1.
        row->lHostStamp[0] = static_cast<int32_t>(stamp & 0xFFFFFFFFu);
        row->lHostStamp[1] = static_cast<int32_t>(stamp >> 32);
    }
    CopyText(row->cParticipant, msg, kParticipant, 12);
    CopyText(row->cOERemarks, msg, kRemarks, 24);
    row->cFirstBodyByte = static_cast<char>(msg[kFirstBodyByte]);
    row->cOpenClose = static_cast<char>(msg[kOpenClose]);
    row->cCoverUncover = 'U';
    row->cExtraFlag = static_cast<char>(msg[kExtraFlag]);
    row->cTermsYN = (terms1 & 0x01) ? 'Y' : 'N';
    row->iSettlementPeriod = ReadBE16(msg, kSettlementPeriod);
    row->lVolFilledToday = ReadBE32(msg, kVolFilledToday);
    row->iProClient = ReadBE16(msg, kProClient);

    // The order of these three tests matters, as a later one overrides an earlier one. With bit
    // 0x01 of the first byte and bit 0x80 of the second both set, the result is '0'. When none
    // applies, the field is left alone.
    if (terms0 & 0x01) row->cTermsCharA = '1';
    if (terms1 & 0x80) row->cTermsCharA = '0';
    if (bookType == 3 && !(terms0 & 0x01)) row->cTermsCharA = '0';
    row->cTermsCharB = (terms0 & 0x08) ? '0' : (terms0 & 0x02) ? '1' : (terms0 & 0x04) ? '2' : '3';
    row->cTermsCharC = (terms0 & 0x40) ? '2' : (terms0 & 0x80) ? '1' : '0';
    row->iUsrBranchNo = ReadBE16(msg, kBranchNo);
    row->iTraderNum = ReadBE32(msg, kTraderNum);
    const uint8_t addl = msg[kAddlFlags];
    // The stored numbers are not the wire bits: bit 0x02 alone becomes 1, bit 0x01 alone becomes
    // 2, and both together give 3.
    row->iAddlFlags = (addl & 0x03) == 0x03 ? 3 : (addl & 0x02) ? 1 : (addl & 0x01) ? 2 : 0;
}

}  // namespace

// Reverses n bytes in place, so 12 34 becomes 34 12 and a second call restores them. A length of 1
// or less changes nothing; above 16, only the first 16 bytes are reversed.
void CUtility::SwapBytes(void* field, int16_t n) {
    if (n <= 1) return;
    if (n > 16) n = 16;  // the scratch area's size
    auto* p = static_cast<uint8_t*>(field);
    std::reverse(p, p + n);
}

namespace {

// The header's fields turned in place (every message header passes here: no byte loop).
void Turn16(uint8_t* p) {
    uint16_t v;
    // Copying in and out with memcpy allows a field at any address, since a message buffer need
    // not be aligned.
    std::memcpy(&v, p, sizeof v);
    v = __builtin_bswap16(v);
    std::memcpy(p, &v, sizeof v);
}

void Turn32(uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    v = __builtin_bswap32(v);
    std::memcpy(p, &v, sizeof v);
}

}  // namespace

// Turns the transaction code, error code, message length and log time. A second call turns them
// back, so it must run exactly once on a received message before FillRow reads the code. The
// reserved field and the time stamps are not touched.
void CUtility::SwapHeader(void* msg) {
    auto* p = static_cast<uint8_t*>(msg);
    Turn16(p + 10);
    Turn16(p + 12);
    Turn16(p + 38);
    Turn32(p + 4);
}

void CUtility::SwapBroadcastHeader(void* msg) { SwapHeader(msg); }

// Offset 4 is the log time, which SwapHeader turns as well, so using both on one message would
// undo that field.
void CUtility::SwapIndexBroadcast(void* msg, size_t msgLen) {
    if (!msg) return;
    auto* p = static_cast<uint8_t*>(msg);
    // A field is turned only if all four of its bytes lie within msgLen, so a short message is
    // converted as far as it reaches.
    for (size_t off : {4, 40, 44, 48, 52, 72})
        if (off + 4 <= msgLen) SwapBytes(p + off, 4);
}

// Reads the eight bytes as an unsigned integer, unlike the order number in FillRow, which holds
// the bits of a double. Bytes ending in 01 00 give 256. Values are exact up to 2 to the power 53
// and rounded above that.
double CUtility::BigEndian64ToDouble(const void* p) {
    const auto* b = static_cast<const uint8_t*>(p);
    double v = 0.0;
    for (int i = 0; i < 8; ++i) v = v * 256.0 + b[i];
    return v;
}

void CUtility::LocalTimeFieldsOf(const SYSTEMTIME& st, BYTE* hour, BYTE* minute, BYTE* second, BYTE* hundredths) {
    // Hundredths of a second since midnight: 09:15:30.250 gives 3333025, which the divisions below
    // split into 9, 15, 30 and 25.
    const int32_t t = st.wHour * 360000 + st.wMinute * 6000 + st.wSecond * 100 + st.wMilliseconds / 10;
    *hour = static_cast<BYTE>(t / 360000 % 24);
    *minute = static_cast<BYTE>(t / 6000 % 60);
    *second = static_cast<BYTE>(t / 100 % 60);
    *hundredths = static_cast<BYTE>(t % 100);
}

void CUtility::GetLocalTimeFields(BYTE* hour, BYTE* minute, BYTE* second, BYTE* hundredths) {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    LocalTimeFieldsOf(st, hour, minute, second, hundredths);
}

// Writes the first stamp as four big-endian 16-bit numbers at offsets 14 to 21. Each value is
// below 100, so the high byte is 0 and no swapping is needed; SwapHeader leaves these bytes alone.
void CUtility::StampSendTime(void* msg) {
    auto* p = static_cast<uint8_t*>(msg);
    BYTE fields[4];
    GetLocalTimeFields(&fields[0], &fields[1], &fields[2], &fields[3]);
    for (int i = 0; i < 4; ++i) {
        p[14 + 2 * i] = 0;
        p[15 + 2 * i] = fields[i];
    }
    // Clears the other two stamps, offsets 22 to 37, and stops just before the message length at
    // 38.
    std::memset(p + 22, 0, 16);
}

void CUtility::AppendWireShortText(std::string& text, int16_t netValue) {
    // The value was passed by copy, so turning it here leaves the caller's field in wire order.
    SwapBytes(&netValue, 2);
    text += std::to_string(netValue);
    text += "  ";
}

void CUtility::AppendWireLongText(std::string& text, int32_t netValue) {
    SwapBytes(&netValue, 4);
    text += std::to_string(netValue);
    text += "  ";
}

void CUtility::AppendWireDoubleText(std::string& text, double netValue) {
    SwapBytes(&netValue, 8);
    // The largest double printed without decimals has 309 digits, which fits together with a sign.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.0f", netValue);
    text += buf;
    text += "  ";
}

void CUtility::AppendWireIntText(int32_t netValue, std::string& text, BOOL noBlank) {
    SwapBytes(&netValue, 4);
    char buf[32];
    FormatAmountInt(netValue, buf);
    size_t k = 0;
    while (buf[k] == ' ') ++k;
    if (!noBlank) text += ' ';
    // Leading blanks are dropped and nothing past the buffer's tenth character is taken: with four
    // blanks in front, at most 6 characters are added.
    text.append(buf + k, std::min(std::strlen(buf + k), 10 - k));
}

void CUtility::FormatAmountInt(int32_t amount, char* buffer) { FormatAmount(static_cast<double>(amount), buffer); }

// Book types 1 to 4 share market type 1, and 5, 6 and 7 map to 2, 3 and 4. Any other value gives
// -1.
int16_t CUtility::BookTypeToMarketType(int16_t bookType) {
    switch (bookType) {
    case 1: case 2: case 3: case 4: return 1;
    case 5: return 2;
    case 6: return 3;
    case 7: return 4;
    default: return -1;
    }
}

// The target must hold 129 bytes, 128 of text and the terminator. It is emptied first, so a null
// message, an unknown market or a message too short to reach the text leaves an empty string.
void CUtility::GetHostErrorText(const void* msg, char* out, int market, BOOL cutAtStop, size_t msgLen) {
    out[0] = '\0';
    if (!msg || market < 0 || market > 1) return;
    const size_t off = kHostErrorTextOffset[market];
    if (msgLen <= off) return;
    const size_t avail = std::min(kHostErrorTextLength, msgLen - off);
    const char* text = static_cast<const char*>(msg) + off;
    // The text need not be terminated on the wire; the search ends at a zero byte or at the last
    // byte available.
    size_t len = strnlen(text, avail);
    // Keeps the text up to and including its last full stop: "Rejected. Call desk" becomes
    // "Rejected.". Text without a full stop comes out empty.
    if (cutAtStop) {
        const char* stop = static_cast<const char*>(std::memchr(text, '.', len));
        size_t keep = 0;
        for (; stop; stop = static_cast<const char*>(std::memchr(stop + 1, '.', len - (stop + 1 - text))))
            keep = static_cast<size_t>(stop - text) + 1;
        len = keep;
    }
    std::memcpy(out, text, len);
    out[len] = '\0';
}

void CUtility::GetHostErrorTextString(const void* msg, std::string& out, int market, BOOL cutAtStop, size_t msgLen) {
    char buf[kHostErrorTextLength + 1];
    GetHostErrorText(msg, buf, market, cutAtStop, msgLen);
    out = buf;
}

// Passing null makes later lookups go to the database again.
void CUtility::SetLatestOrderReader(LatestOrderReader reader) { g_latestOrderReader = reader; }

// Needs at least 264 bytes, the end of the host stamp. A shorter message or a null pointer returns
// false with the row untouched.
bool CUtility::FillContractFromWire(const void* msg, size_t msgLen, ldb_order_info* row, int market) {
    if (!msg || !row || msgLen < host_order::kRegularLength) return false;
    FillRow(static_cast<const uint8_t*>(msg), row, false, market);
    return true;
}

// Returns the row's additional flags, 0 to 3, or -1 when the message is refused, so 0 is a success
// here.
int CUtility::FillGsContractFromWire(const void* msg, size_t msgLen, ldb_auction_order_info* row, int market) {
    if (!msg || !row || msgLen < host_order::kAuctionLength) return -1;
    static_assert(sizeof(ldb_auction_order_info) >= kSharedRowBytes);
    // Filled through the shared layout, keeping what the caller already set.
    ldb_order_info shared{};
    std::memcpy(&shared, row, kSharedRowBytes);
    FillRow(static_cast<const uint8_t*>(msg), &shared, true, market);
    // Only the shared 292 bytes are written back, so whatever the auction row holds beyond them is
    // preserved.
    std::memcpy(row, &shared, kSharedRowBytes);
    return shared.iAddlFlags;
}
