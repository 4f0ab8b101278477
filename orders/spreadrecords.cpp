// The spread and combination responses (480 bytes) and the give-up records as local rows, and a
// spread order's trade taken off the leg it fills.
#include <cstring>
#include <string>

#include "core/clamp32.h"
#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "ldb/records.h"
#include "ldb/storekeys.h"
#include "net/fomessage_fields.h"
#include "orders/hostfields.h"
#include "orders/othosthelperfo.h"
#include "session/appsession.h"
#include "wire/orderrequest.h"

namespace {

constexpr int16_t kMarketFO = 1;
// The rows are written with this value as their latest status and looked up with it as part of the
// key, so both uses must stay equal.
constexpr int16_t kKindOrder = 1;
constexpr int16_t kBookStopLossWire = 3;
constexpr int16_t kBookAuctionWire = 7;

// Where each leg's fields lie in the response: the first leg as in the order response, the
// second at 320 and the third 80 bytes on.
struct LegAt {
    // All members are byte offsets into the message. The one for volumes is the start of five
    // consecutive 4-byte quantities, of which the third is the remaining quantity and the fourth
    // the volume.
    size_t instrument, symbol, expiry, strike, option, level, side, volumes, price, minFill, flags, openClose, giveUp;
};
constexpr LegAt kLegs[3] = {
    {58, 64, 74, 78, 82, 84, 118, 120, 140, 156, 164, 201, 219},
    {324, 330, 340, 344, 348, 350, 360, 362, 382, 390, 394, 396, 398},
    {404, 410, 420, 424, 428, 430, 440, 442, 462, 470, 474, 476, 478},
};

template <size_t N>
void CopyTrimmed(char (&to)[N], const uint8_t* msg, size_t at, size_t width) {
    // The target is cleared first and at most N - 1 bytes are copied, so the text always ends in a
    // NUL and the rest is zero. SameContract relies on such clean endings when it compares fields.
    std::memset(to, 0, N);
    std::string text = hostfields::Text(msg, at, width < N ? width : N - 1);
    CUtility::TrimRightString(text);
    std::memcpy(to, text.data(), text.size());
}

uint16_t FlagsAt(const uint8_t* msg, size_t at) { return static_cast<uint16_t>(msg[at] | (msg[at + 1] << 8)); }

// The value is a kind of order more than a count: 1 is the spread, which has two legs, while 2 and
// 3 are the combinations. It is stored as iOrderType, and ApplyFillToSpreadRow tests it for 1.
// Codes not listed give 0.
int16_t LegCountOf(int16_t code) {
    switch (code) {
    case 2124: case 2127: case 2130: case 2133: case 2136: case 2154: return 1;
    case 2125: case 2128: case 2131: case 2134: case 2137: case 2155: return 2;
    case 2126: case 2129: case 2132: case 2135: case 2138: case 2156: return 3;
    default: return 0;
    }
}

char PriceKind(uint16_t flags) {
    // The market bit wins over the at-open bit when both are set.
    if (flags & orderreq::kFlagMarket) return '2';
    if (flags & orderreq::kFlagAtOpen) return '1';
    return '0';
}

bool SameContract(const SPD_LEG& leg, const ldb_order_info& trade) {
    // All five fields must agree, since legs of one order can share the symbol and differ only in
    // expiry, strike or option type.
    return std::strncmp(leg.cSymbol, trade.cSymbol, sizeof leg.cSymbol) == 0 &&
           std::strncmp(leg.cInstrumentName, trade.cInstrumentName, sizeof leg.cInstrumentName) == 0 &&
           std::strncmp(leg.cOptionType, trade.cOptionType, sizeof leg.cOptionType) == 0 &&
           leg.lStrikePrice == trade.lStrikePrice && leg.lExpiryDate == trade.lExpiryDate;
}

}  // namespace

// The row is cleared first, so whatever is not filled in stays zero. All three legs are read
// whatever the code, so the buffer must hold the full response even for a spread, whose third leg
// is taken as it stands in the message.
void COTHostHelperFO::ConvertSpreadOrderRecord(const uint8_t* msg, ldb_spd_order_info* row) {
    std::memset(row, 0, sizeof *row);
    const int16_t code = HostI16(msg, 10);
    const uint16_t flags = FlagsAt(msg, 164);
    const int16_t book = WireI16(msg, 116);
    row->iOrderType = LegCountOf(code);
    row->dOrderNumber = WireDouble(msg, 98);
    row->iLatestStatus = kKindOrder;

    for (int i = 0; i < 3; ++i) {
        const LegAt& at = kLegs[i];
        SPD_LEG leg{};
        CopyTrimmed(leg.cInstrumentName, msg, at.instrument, 6);
        CopyTrimmed(leg.cSymbol, msg, at.symbol, 10);
        leg.lExpiryDate = WireI32(msg, at.expiry);
        leg.lStrikePrice = WireI32(msg, at.strike);
        CopyTrimmed(leg.cOptionType, msg, at.option, 2);
        leg.iCALevel = WireI16(msg, at.level);
        // For the first leg this reads 120, 124, 128, 132 and 136. Index 2 is the remaining
        // quantity that ApplyFillToSpreadRow later reduces, and index 4 the quantity filled today.
        for (size_t v = 0; v < 5; ++v) leg.lQuantities[v] = WireI32(msg, at.volumes + 4 * v);
        leg.iBuySell = WireI16(msg, at.side);
        const int32_t price = WireI32(msg, at.price);
        // Buy prices are stored negative and sell prices positive: 12550 on a buy leg becomes
        // -12550. The helper is used because plain negation of the lowest 32-bit value overflows.
        leg.lPrice = leg.iBuySell == 1 ? clamp32::Negated(price) : price;
        // The flags are the order's own at 164 for every leg; an all-or-none order keeps a minimum
        // fill of 0 in each of them.
        if (!(flags & orderreq::kFlagAllOrNone)) leg.lMinFill = WireI32(msg, at.minFill);
        if (i == 0 && book == kBookStopLossWire) {
            const int32_t trigger = WireI32(msg, 144);
            leg.lTrigger = leg.iBuySell == 1 ? clamp32::Negated(trigger) : trigger;
        }
        leg.cOpenClose = static_cast<char>(msg[at.openClose]);
        leg.cCoverUncover = 'U';
        leg.cGiveUp = static_cast<char>(msg[at.giveUp]);
        // The price kind, in contrast, comes from the leg's own flags, so one leg may be at market
        // while another has a price.
        leg.cOrderType = PriceKind(FlagsAt(msg, at.flags));
        SetSpreadLeg(*row, i, leg);
    }
    const int32_t difference = WireI32(msg, 316);
    // The second leg's side sets the sign, in keeping with AppendSpreadHead: a difference of 500
    // on a "BuySpread" is stored as -500.
    row->lSpreadPrice = WireI16(msg, 360) == 1 ? clamp32::Negated(difference) : difference;

    CopyTrimmed(row->cBrokerId, msg, 172, 5);
    row->iBranchNo = WireI16(msg, 166);
    CopyTrimmed(row->cAccountNumber, msg, 106, 10);
    std::memcpy(row->cPAN, msg + 240, 10);  // blanks kept
    row->iBookType = book;
    row->iMarketType = CUtility::BookTypeToMarketType(book);

    // Confirmations and rejections carry the order's times; the other answers keep the stored ones.
    switch (code) {
    case 2124: case 2125: case 2126: case 2154: case 2155: case 2156:
        row->lEntryDateTime = WireI32(msg, 152);
        row->lFirstEntryTime = WireI32(msg, 152);
        break;
    default: {
        CRazeVuroDB* db = gApp.m_pDB;
        ldb_spd_order_key key{};
        key.dOrderNumber = row->dOrderNumber;
        key.iLatestStatus = kKindOrder;
        ldb_spd_order_info stored{};
        // Without a store or a stored row, both entry times stay 0 and the rest of the row is
        // still filled in.
        if (db == nullptr || db->ReadSpdOrderTradeIndexA(&key, &stored, kMarketFO) != LDB_OK) break;
        row->lEntryDateTime = stored.lEntryDateTime;
        const bool cancelled = code == 2130 || code == 2131 || code == 2132 || code == 9004;
        // A cancellation keeps the first entry time already stored; other answers take it from the
        // message.
        row->lFirstEntryTime = cancelled ? stored.lFirstEntryTime : WireI32(msg, 152);
        break;
    }
    }
    row->lLastModified = WireI32(msg, 160);
    const uint64_t reference = ReadBE64(msg + 256);  // one 8-byte value, low word first in the row
    std::memcpy(row->lHostStamp, &reference, sizeof row->lHostStamp);
    CopyTrimmed(row->cParticipant, msg, 202, 12);
    CopyTrimmed(row->cRemarks, msg, 177, 24);
    row->cTermsYN = (flags & orderreq::kFlagHostOrder) ? 'Y' : 'N';
    row->iSettlementPeriod = WireI16(msg, 216);
    row->iProClient = WireI16(msg, 214);
    // The order of these three lines matters, because the later ones overwrite: all-or-none
    // together with minimum fill ends as '0'. If none applies, the character stays a zero byte.
    if (flags & orderreq::kFlagAllOrNone) row->cTermsCharA = '1';
    if (flags & orderreq::kFlagMinFill) row->cTermsCharA = '0';
    if (book == kBookStopLossWire && !(flags & orderreq::kFlagAllOrNone)) row->cTermsCharA = '0';
    row->cAddlFlag = (msg[218] & 0x02) ? 1 : 0;
    // An immediate-or-cancel spread counts as IOC even when DAY is set too.
    const uint16_t validity = (flags & orderreq::kFlagIoc) ? static_cast<uint16_t>(flags & ~orderreq::kFlagDay) : flags;
    // With IOC and DAY both set, DAY has been masked out and the result is '1'; DAY with GTC gives
    // '0', as DAY is tested first. No validity flag at all gives '3', good till a date.
    if (validity & orderreq::kFlagDay) row->cTermsCharB = '0';
    else if (validity & orderreq::kFlagIoc) row->cTermsCharB = '1';
    else if (validity & orderreq::kFlagGtc) row->cTermsCharB = '2';
    else row->cTermsCharB = '3';
}

ldb_gvup_info* COTHostHelperFO::ConvertGiveUpRecord(const uint8_t* msg, ldb_gvup_info* row) {
    std::memset(row, 0, sizeof *row);
    int16_t book = 0;
    // This field is already in the machine's byte order, so it is copied as it is; a Wire read
    // would turn it a second time.
    std::memcpy(&book, msg + 98, sizeof book);  // turned by the dispatch
    row->iBuySell = WireI16(msg, 96);
    CopyTrimmed(row->cBrokerId, msg, 90, 5);
    row->dOrderNumber = WireDouble(msg, 42);
    CopyTrimmed(row->cSymbol, msg, 60, 10);
    CopyTrimmed(row->cInstrumentName, msg, 54, 6);
    // An auction give-up, book 7, is stored with expiry 0 whatever the message holds, so it can't
    // be found by the contract's real expiry.
    row->lExpiryDate = book == kBookAuctionWire ? 0 : WireI32(msg, 70);
    row->lStrikePrice = WireI32(msg, 74);
    CopyTrimmed(row->cOptionType, msg, 78, 2);
    row->iCALevel = WireI16(msg, 80);
    row->iCode = book;
    row->lFillNumber = WireI32(msg, 50);
    row->lFillQty = WireI32(msg, 82);
    row->lFillPrice = WireI32(msg, 86);
    row->cHostChar = static_cast<char>(msg[105]);  // open/close
    row->cCoverUncover = 'U';
    CopyTrimmed(row->cParticipant, msg, 107, 12);
    row->lActivityTime = WireI32(msg, 100);
    row->cFlag = static_cast<char>(msg[104]);  // the status character
    row->cState = static_cast<char>(msg[119]);
    row->cFrom4510 = static_cast<char>(msg[120]);
    return row;
}

// This fills the same row as ConvertGiveUpRecord from a message with another layout, so the
// offsets of the two can't be exchanged. The expiry is kept for every book here, and the status
// character is fixed at 'N'.
void COTHostHelperFO::ConvertGiveUpStatusRecord(const uint8_t* msg, ldb_gvup_info* row) {
    std::memset(row, 0, sizeof *row);
    row->iBuySell = WireI16(msg, 68);
    CopyTrimmed(row->cBrokerId, msg, 48, 5);
    row->dOrderNumber = WireDouble(msg, 40);
    CopyTrimmed(row->cInstrumentName, msg, 136, 6);
    CopyTrimmed(row->cSymbol, msg, 142, 10);
    row->lExpiryDate = WireI32(msg, 152);
    row->lStrikePrice = WireI32(msg, 156);
    CopyTrimmed(row->cOptionType, msg, 160, 2);
    row->iCALevel = WireI16(msg, 162);
    const char digit = static_cast<char>(msg[166]);
    // The book arrives as a text digit: '7' becomes 7, and a blank or any other character becomes
    // 0.
    row->iCode = digit >= '0' && digit <= '9' ? static_cast<int16_t>(digit - '0') : 0;
    row->lFillNumber = WireI32(msg, 96);
    row->lFillQty = WireI32(msg, 100);
    row->lFillPrice = WireI32(msg, 104);
    row->cHostChar = static_cast<char>(msg[164]);
    row->cCoverUncover = 'U';
    CopyTrimmed(row->cParticipant, msg, 182, 12);
    row->lActivityTime = WireI32(msg, 114);
    row->cFlag = 'N';
    row->cState = static_cast<char>(msg[208]);
    row->cFrom4510 = HostI16(msg, 10) == 4510 ? 'Y' : 'N';
}

// Reads the order's latest row, reduces the leg whose contract equals the trade's and records the
// result as a new state. It returns kRowNotStored without a store or a matching leg, the read's
// own code if the read fails, and otherwise the result of the write. On the early returns legCount
// is left untouched.
int COTHostHelperFO::ApplyFillToSpreadRow(const ldb_order_info& trade, int16_t* legCount) {
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return kRowNotStored;
    ldb_spd_order_key key{};
    key.dOrderNumber = trade.dOrderNumber;
    key.iLatestStatus = kKindOrder;
    ldb_spd_order_info row{};
    // The read takes and frees its own lock; the new state is written under the store's write
    // lock in one transaction, so no road leaves a lock held or the order without its latest row.
    const int read = db->ReadSpdOrderTradeIndexA(&key, &row, kMarketFO);
    if (read != LDB_OK) return read;
    int matched = -1;
    for (int i = 0; i < 3; ++i)
        if (SameContract(GetSpreadLeg(row, i), trade)) matched = i;  // a later leg wins
    if (matched < 0) return kRowNotStored;

    row.lLastModified = trade.lActivityTime;
    std::memcpy(row.lHostStamp, trade.lHostStamp, sizeof row.lHostStamp);
    row.iLatestStatus = kKindOrder;
    // The status is 3 for a partly traded spread and 5 for a combination; it is replaced by 4
    // below once nothing remains on any leg.
    row.iOrderTradeStatus = row.iOrderType == 1 ? 3 : 5;
    SPD_LEG leg = GetSpreadLeg(row, matched);
    leg.lLastFillQty = trade.lFillQty;
    leg.lQuantities[4] = trade.lVolFilledToday;
    // This refers into the local copy of the leg, so the changes reach the row only through the
    // SetSpreadLeg call that follows.
    int32_t& remaining = leg.lQuantities[2];
    if (trade.lFillQty == remaining) {
        remaining = 0;
    } else if (trade.lFillQty < remaining) {
        // With 100 remaining, a fill of 40 leaves 60, and a minimum fill of 75 is then lowered to
        // 60, as it may not exceed what is left. A fill larger than the remaining quantity changes
        // neither value.
        remaining -= trade.lFillQty;
        if (trade.lMinFillQty > remaining) leg.lMinFill = remaining;
    }
    SetSpreadLeg(row, matched, leg);
    bool allTraded = true;
    // Unused legs must have a remaining quantity of 0, or the order would never count as fully
    // traded.
    for (int i = 0; i < 3; ++i) allTraded = allTraded && GetSpreadLeg(row, i).lQuantities[2] == 0;
    if (allTraded) row.iOrderTradeStatus = 4;
    if (legCount != nullptr) *legCount = row.iOrderType;
    for (int i = 0; i < 2; ++i) {
        SPD_LEG l = GetSpreadLeg(row, i);
        // -1 marks a leg this fill did not touch, clearing the number left by an earlier one: a
        // fill of the second leg puts -1 on the first.
        l.lLastFillNumber = i == matched ? trade.lFillNumber : -1;
        SetSpreadLeg(row, i, l);
    }
    return db->RecordNewSpreadOrderState(&row, kMarketFO);
}
