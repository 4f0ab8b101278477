// Handlers of order, trade, exercise, give-up and spread answers: each starts the line, gives the
// order interface the price precision, lets the interface operation chosen by code and book write
// the rest and update the order rows, and hands a copy to the print thread for the slip.
#include <cstring>
#include <vector>

#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "net/fomessage.h"
#include "net/fomessage_fields.h"
#include "net/othosthelper.h"
#include "net/explhosthelper.h"
#include "net/slipposter.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {
// These sizes serve twice, as the shortest length HoldsLayout accepts and as the length of the
// slip copy, so such a copy holds received bytes only.
constexpr size_t kOrderRecord = 316;
constexpr size_t kTradeRecord = 296;
constexpr size_t kExerciseRecord = 160;
constexpr size_t kSpreadRecord = 480;
// One byte more than the length checked for these messages, 121, so the last byte copied may come
// from the zero padding.
constexpr size_t kGiveUpCopy = 122;
// Far longer than the 121 bytes checked for a 4511; after a short message the rest of the copy is
// padding.
constexpr size_t kGiveUpStatusCopy = 290;
// What the handlers read of each layout: a shorter message is dropped.
constexpr size_t kTradeNotice = 150;     // 5441 to 5566: up to the seller's participant at 138
// The flag characters are the last bytes read, and offset 120 needs 121 bytes.
constexpr size_t kGiveUpRecord = 121;    // 4501 to 4512: up to the flag characters at 119 and 120
constexpr size_t kCollateralNotice = 66; // 5719: the value at 58

// Selects the poster's operation in PostSlip; a new kind needs its own case there, as the switch
// has no default.
enum class Slip { Order, Trade, Exercise, Spread, GiveUp };

// The print thread takes its own copy; the handler's copy was made before the interface ran.
void PostSlip(Slip kind, const std::vector<uint8_t>& copy) {
    // Without a poster no slip is printed, and the handler's line and order rows are unaffected.
    CSlipPoster* poster = GetSlipPoster();
    if (poster == nullptr) return;
    switch (kind) {
    case Slip::Order: poster->PostOrderSlip(copy.data(), copy.size()); break;
    case Slip::Trade: poster->PostTradeSlip(copy.data(), copy.size()); break;
    case Slip::Exercise: poster->PostExerciseSlip(copy.data(), copy.size()); break;
    case Slip::Spread: poster->PostSpreadOrderSlip(copy.data(), copy.size()); break;
    case Slip::GiveUp: poster->PostGiveUpSlip(copy.data(), copy.size()); break;
    }
}

// Reads n bytes unchecked, so the caller must have tested the length or rely on the padding of the
// message buffer.
std::vector<uint8_t> Copy(const uint8_t* msg, size_t n) { return std::vector<uint8_t>(msg, msg + n); }

using PlainOp = void (COTHostHelper::*)(uint8_t*, MESSAGE_AREA_RECORD*, int);
using BothOp = void (COTHostHelper::*)(uint8_t*, MESSAGE_AREA_RECORD*, int, const HostTextMap&, const HostTextMap&);
using OneMapOp = void (COTHostHelper::*)(uint8_t*, MESSAGE_AREA_RECORD*, int, const HostTextMap&);

}  // namespace

// Compares the number of bytes received, not the size of the padded buffer, in which a short
// message would look complete. An order answer of 300 bytes against 316 is logged and dropped.
// Handlers call it before they write a prefix or read the body, and return at once when it is
// false.
bool CFOMessage::HoldsLayout(const uint8_t* msg, size_t layout, int16_t* disposition) const {
    if (m_nMessageLength >= layout) return true;
    *disposition = 0;
    CUtility::LogApplicationError("Host message " + std::to_string(HostI16(msg, 10)) + " of " +
                                  std::to_string(m_nMessageLength) + " bytes is shorter than its layout (" +
                                  std::to_string(layout) + "): dropped");
    return false;
}

// Chooses the operation from a table by transaction code and book. A confirmed order, code 2073,
// with 7 at 116 runs On2073AuctionOrderConfirmed and then prints a slip; a 2001 in the same book
// finds both pointers null and keeps only its prefix.
void CFOMessage::OnOrderResponse(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    if (!HoldsLayout(msg, kOrderRecord, disposition)) return;
    *disposition = kDispositionBoth;
    WritePrefix(msg, rec, false);
    rec->iLineCount = 2;
    // Set before the operation runs, because the interface formats prices with the precision of
    // this symbol.
    SetPrecision(msg + 64);
    // Here the book type is a 16-bit number. The trade handlers below test a character instead, at
    // another offset.
    const bool auction = WireI16(msg, 116) == 7;
    // For each book a row fills a plain pointer, a map pointer or neither. Plain operations need
    // only the message and the record; the others also take the error texts and keyword names. If
    // both were filled, the plain one would win.
    struct Row {
        int16_t code;
        PlainOp auctionPlain;
        PlainOp otherPlain;
        BothOp auctionMaps;
        BothOp otherMaps;
        bool slip;
    };
    using H = COTHostHelper;
    static const Row kRows[] = {
        {2001, nullptr, &H::On2001OrderRequested, nullptr, nullptr, false},
        {2005, &H::On2005AuctionOrderRequested, nullptr, nullptr, nullptr, false},
        {2011, nullptr, &H::On2011OrderRequested, nullptr, nullptr, false},
        {2021, nullptr, &H::On2021OrderRequested, nullptr, nullptr, false},
        {2041, nullptr, &H::On2041OrderRequested, nullptr, nullptr, false},
        {2042, nullptr, nullptr, nullptr, &H::On2042OrderRejected, true},
        {2044, &H::On2044AuctionCancelRequested, nullptr, nullptr, nullptr, false},
        {2071, &H::On2071AuctionCancelRequested, &H::On2071CancelRequested, nullptr, nullptr, false},
        {2072, nullptr, nullptr, &H::On2072AuctionCancelRejected, &H::On2072CancelRejected, true},
        {2073, &H::On2073AuctionOrderConfirmed, &H::On2073OrderConfirmed, nullptr, nullptr, true},
        {2074, nullptr, &H::On2074OrderModified, nullptr, nullptr, true},
        {2075, nullptr, nullptr, &H::On2075AuctionOrderCancelled, &H::On2075OrderCancelled, true},
        {2077, &H::On2077AuctionCancelled, nullptr, nullptr, nullptr, false},
        {2081, nullptr, &H::On2081OrderRequested, nullptr, nullptr, false},
        {2231, nullptr, nullptr, &H::On2231AuctionOrder, &H::On2231Order, true},
        {9002, &H::On9002AuctionOrderCancelledBySystem, &H::On9002OrderCancelledBySystem, nullptr, nullptr, true},
    };
    const int16_t code = HostI16(msg, 10);
    // Codes are unique in the table and the first match ends the search. A code that is not listed
    // falls out of the loop and is still shown with its prefix.
    for (const Row& row : kRows) {
        if (row.code != code) continue;
        const PlainOp plain = auction ? row.auctionPlain : row.otherPlain;
        const BothOp maps = auction ? row.auctionMaps : row.otherMaps;
        // A code without an operation for its book keeps only the prefix.
        if ((plain == nullptr && maps == nullptr) || m_pOTHelper == nullptr) return;
        // Taken before the operation, which receives the message as writable and may change it in
        // place; the slip has to carry the bytes as they came.
        const std::vector<uint8_t> copy = Copy(msg, kOrderRecord);
        if (plain != nullptr) (m_pOTHelper->*plain)(msg, rec, 0);
        else (m_pOTHelper->*maps)(msg, rec, 0, m_ErrorTexts, m_KeywordNames);
        if (row.slip) PostSlip(Slip::Order, copy);
        return;
    }
}

// Serves three notices with the order layout, 2008, 2076 and 2172. None prints a slip, and without
// an interface the line holds just the prefix.
void CFOMessage::On2008OrderNotice(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    if (!HoldsLayout(msg, kOrderRecord, disposition)) return;
    *disposition = kDispositionBoth;
    WritePrefix(msg, rec, false);
    SetPrecision(msg + 64);
    if (m_pOTHelper == nullptr) return;
    switch (HostI16(msg, 10)) {
    case 2008: m_pOTHelper->On2008SentToRegularLot(msg, rec, 0); break;
    case 2076: m_pOTHelper->On2076RequestRejected(msg, rec, 0); break;
    case 2172: m_pOTHelper->On2172RequestApproved(msg, rec, 0); break;
    default: break;
    }
}

// Needs no switch by code, as a single operation writes the line; no slip is posted.
void CFOMessage::On2009NegotiatedTrade(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    if (!HoldsLayout(msg, kOrderRecord, disposition)) return;
    *disposition = kDispositionBoth;
    WritePrefix(msg, rec, false);
    SetPrecision(msg + 64);
    if (m_pOTHelper != nullptr) m_pOTHelper->On2009NegotiatedTrade(msg, rec, 0);
}

// The three freeze answers take the keyword names but not the error texts. The line count is set
// to 2 before the interface fills the record.
void CFOMessage::On2170QuantityFreeze(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    if (!HoldsLayout(msg, kOrderRecord, disposition)) return;
    *disposition = kDispositionBoth;
    WritePrefix(msg, rec, false);
    rec->iLineCount = 2;
    SetPrecision(msg + 64);
    if (m_pOTHelper == nullptr) return;
    switch (HostI16(msg, 10)) {
    case 2170: m_pOTHelper->On2170QuantityFreeze(msg, rec, 0, m_KeywordNames); break;
    case 2171: m_pOTHelper->On2171FreezeApproved(msg, rec, 0, m_KeywordNames); break;
    case 2173: m_pOTHelper->On2173FreezeRejected(msg, rec, 0, m_KeywordNames); break;
    default: break;
    }
}

// Same course as the negotiated trade: length, prefix, precision, then one operation and no slip.
void CFOMessage::On2061QuickCancel(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    if (!HoldsLayout(msg, kOrderRecord, disposition)) return;
    *disposition = kDispositionBoth;
    WritePrefix(msg, rec, false);
    SetPrecision(msg + 64);
    if (m_pOTHelper != nullptr) m_pOTHelper->On2061QuickCancel(msg, rec, 0);
}

void CFOMessage::On2012Message(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    gApp.m_bLogSeparator = 1;
    // The disposition is cleared after this call, not before, so the record stays hidden even if
    // an override of Process2012Record sets it.
    Process2012Record(msg, rec, disposition);
    *disposition = 0;
}

// Updates the stored order row directly, without the order interface. There is no HoldsLayout test
// here; FillContractFromWire gets the received length, and when it refuses the message nothing is
// written.
void CFOMessage::Process2012Record(uint8_t* msg, MESSAGE_AREA_RECORD*, int16_t*) {
    ldb_order_info row{};
    if (!CUtility::FillContractFromWire(msg, m_nMessageLength, &row, m_nMarket)) return;
    if (HostI16(msg, 10) != 2012 || gApp.m_pDB == nullptr) return;
    ldb_order_key_a key{};
    // The row is found by order number together with latest status 1, and the value from 140 is
    // handed over with it.
    key.dOrderNumber = WireDouble(msg, 98);
    key.iLatestStatus = 1;
    gApp.m_pDB->UpdateLDBIndexBRec(&key, 2012, WireI32(msg, 140), static_cast<int16_t>(m_nMarket));
}

// Covers requested and completed trade changes. Each known code has an auction and a normal
// operation, all with the same signature, so a single call at the end serves them all. No slip is
// posted here.
void CFOMessage::On5441TradeModCancel(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    if (!HoldsLayout(msg, kTradeNotice, disposition)) return;
    *disposition = kDispositionBoth;
    WritePrefix(msg, rec, false);
    SetPrecision(msg + 56);  // the contract at 50: 6 instrument, then the symbol
    if (m_pOTHelper == nullptr) return;
    // In this layout the character '4' marks the auction book, while the 296-byte trade record
    // uses '7' at 166.
    const bool auction = msg[84] == '4';
    using H = COTHostHelper;
    PlainOp op = nullptr;
    switch (HostI16(msg, 10)) {
    case 5441: op = auction ? &H::On5441AuctionTradeCancelRequested : &H::On5441TradeCancelRequested; break;
    case 5442: op = auction ? &H::On5442AuctionTradeCancelRequested : &H::On5442TradeCancelRequested; break;
    case 5446: op = auction ? &H::On5446AuctionTradeModRequested : &H::On5446TradeModRequested; break;
    case 5447: op = auction ? &H::On5447AuctionTradeModRequested : &H::On5447TradeModRequested; break;
    case 5561: op = auction ? &H::On5561AuctionTradeCancelled : &H::On5561TradeCancelled; break;
    case 5566: op = auction ? &H::On5566AuctionTradeQtyModified : &H::On5566TradeQtyModified; break;
    // An unknown code must leave here, since op is still null and the call below does not test it.
    default: return;
    }
    (m_pOTHelper->*op)(msg, rec, 0);
}

// Answers to trade changes, in the trade record layout. The operations take the error texts
// because two of the four codes are rejections that have to be explained.
void CFOMessage::On2282TradeModCancelResult(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    if (!HoldsLayout(msg, kTradeRecord, disposition)) return;
    *disposition = kDispositionBoth;
    WritePrefix(msg, rec, false);
    SetPrecision(msg + 142);
    // Made before the interface works on the message, so that the slip shows the received bytes.
    const std::vector<uint8_t> copy = Copy(msg, kTradeRecord);
    if (m_pOTHelper == nullptr) return;
    const bool auction = msg[166] == '7';
    using H = COTHostHelper;
    OneMapOp op = nullptr;
    switch (HostI16(msg, 10)) {
    case 2282: op = auction ? &H::On2282AuctionTradeCancelled : &H::On2282TradeCancelled; break;
    case 2286: op = auction ? &H::On2286AuctionTradeCancelRejected : &H::On2286TradeCancelRejected; break;
    case 2287: op = auction ? &H::On2287AuctionTradeModified : &H::On2287TradeModified; break;
    case 2288: op = auction ? &H::On2288AuctionTradeModRejected : &H::On2288TradeModRejected; break;
    default: return;
    }
    (m_pOTHelper->*op)(msg, rec, 0, m_ErrorTexts);
    // Auction trades get their line but no slip.
    if (!auction) PostSlip(Slip::Trade, copy);
}

// Unlike its neighbours it writes no prefix, leaving the whole line to the interface. The
// interface also decides whether the trade counts: its return value of 0 withdraws the record.
void CFOMessage::On2222TradeConfirmation(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    if (!HoldsLayout(msg, kTradeRecord, disposition)) return;
    *disposition = kDispositionBoth;
    const std::vector<uint8_t> copy = Copy(msg, kTradeRecord);
    SetPrecision(msg + 142);
    if (m_pOTHelper == nullptr) return;
    int shown = 1;
    if (msg[166] == '7') shown = m_pOTHelper->On2222AuctionTradeConfirmed(msg, rec, 0);
    else shown = m_pOTHelper->On2222TradeConfirmed(msg, rec, 0);
    // A confirmation the order interface refuses is neither shown, stored nor printed.
    if (shown == 0) {
        *disposition = 0;
        return;
    }
    // Posted only after the interface has accepted the trade. With no interface the handler has
    // returned earlier, so there is no slip either.
    PostSlip(Slip::Trade, copy);
}

// Builds the triggered-order line itself instead of leaving it to the interface, which only
// receives the message for its own stop notification. The record fields are filled first because
// the text below reads the expiry, strike, instrument and option type back from the record.
void CFOMessage::On2212OrderNotice(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    if (!HoldsLayout(msg, kTradeRecord, disposition)) return;
    CopyTrimmed(rec->cSymbol, sizeof rec->cSymbol, msg + 142, 10);
    std::memset(rec->cSeries, 0, sizeof rec->cSeries);
    CopyTrimmed(rec->cInstrument, sizeof rec->cInstrument, msg + 136, 6);
    rec->lExpiryDate = WireI32(msg, 152);
    rec->lStrikePrice = WireI32(msg, 156);
    CopyTrimmed(rec->cOptionType, sizeof rec->cOptionType, msg + 160, 2);
    CopyTrimmed(rec->cBrokerId, sizeof rec->cBrokerId, msg + 48, 5);
    SetCategory(rec, "ORD");
    rec->iLineCount = 1;
    rec->lMessageTime = HostI32(msg, 4);
    rec->uTransactionCode = static_cast<uint16_t>(HostI16(msg, 10));
    *disposition = kDispositionBoth;
    SetPrecision(msg + 64);
    if (m_pOTHelper != nullptr) m_pOTHelper->FillStopNotificationRecord(msg);
    {
        char symbol[11] = {};
        CopyTrimmed(symbol, sizeof symbol, msg + 142, 10);
        // Looked up again from the symbol at 142, replacing the precision set from offset 64
        // above; the strike below is printed with this one.
        m_nContractPrecision = gApp.m_Utility.GetSymbolPrecision(symbol);
    }
    WritePrefix(msg, rec, false);
    std::string text = "ORDER ";
    double orderNumber;  // still in wire order, as the appender takes it
    // Copied byte for byte without turning the order, since AppendWireDoubleText expects the wire
    // form; reading it through WireDouble would turn it once too often.
    std::memcpy(&orderNumber, msg + 40, 8);
    CUtility::AppendWireDoubleText(text, orderNumber);
    text += " ";
    char contract[24] = {};
    CUtility::FormatInstrumentAndSymbol(reinterpret_cast<const char*>(msg + 136), contract);
    text += contract;
    char date[16] = {};
    CUtility::FormatDateTime(rec->lExpiryDate, date, nullptr);
    text += std::string(" ") + date + "  ";
    // Futures have no strike, so it is left out for each instrument starting with "FUT". For the
    // others the strike is in hundredths: 2250050 with precision 2 prints as 22500.50.
    if (std::strncmp(rec->cInstrument, "FUT", 3) != 0) {
        char strike[32];
        std::snprintf(strike, sizeof strike, "%.*f ", m_nContractPrecision, rec->lStrikePrice / 100.0);
        text += strike;
    }
    // "XX" is the mark for no option type and is not shown.
    if (std::strcmp(rec->cOptionType, "XX") != 0) text += std::string(rec->cOptionType) + " ";
    const int16_t side = WireI16(msg, 68);
    // A side other than 1 or 2 adds nothing, leaving only the blanks around it.
    text += side == 1 ? "BUY" : side == 2 ? "SELL" : "";
    text += " ";
    // Bit 0x10 of byte 90 tells a market-if-touched trigger from a stop loss.
    text += (msg[90] & 0x10) ? "MIT TRIGGERED" : "STOP LOSS TRIGGERED ";
    text += "\t";
    AppendLine(rec, 0, text);
}

// ---- exercise, give-up and spread answers ----

void CFOMessage::OnExPLResponse(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    if (!HoldsLayout(msg, kExerciseRecord, disposition)) return;
    WritePrefix(msg, rec, false);
    *disposition = kDispositionBoth;
    rec->iLineCount = 1;
    std::unique_ptr<CExPlHostHelper> helper = MakeExPlHostHelper();
    const int16_t code = HostI16(msg, 10);
    using E = CExPlHostHelper;
    void (E::*op)(uint8_t*, MESSAGE_AREA_RECORD*, int) = nullptr;
    // Set only for 4002, 4007 and 4010, the codes that may print a slip; requests never do.
    bool confirmation = false;
    switch (code) {
    case 4001: op = &E::FormatEntryRequested; break;
    case 4002: op = &E::FormatEntryConfirmation, confirmation = true; break;
    case 4006: op = &E::FormatModifyRequested; break;
    case 4007: op = &E::FormatModifyConfirmation, confirmation = true; break;
    case 4009: op = &E::FormatCancelRequested; break;
    case 4010: op = &E::FormatCancelConfirmation, confirmation = true; break;
    default: return;
    }
    if (helper != nullptr) ((*helper).*op)(msg, rec, 0);
    // A confirmation can carry an error code in its header, and then no slip is printed.
    if (confirmation && HostI16(msg, 12) == 0) PostSlip(Slip::Exercise, Copy(msg, kExerciseRecord));
}

// The order of steps matters: the copy is taken first, then the book type in the message is
// rewritten for the interface. The slip and the give-up window therefore still get the book type
// in wire order.
void CFOMessage::OnGiveUpMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    if (!HoldsLayout(msg, kGiveUpRecord, disposition)) return;
    const std::vector<uint8_t> copy = Copy(msg, kGiveUpCopy);
    const int16_t book = WireI16(msg, 98);  // the handlers read the book type in host order
    // Rewrites the field in place: wire bytes 00 07 become 07 00 on a little-endian machine.
    // Reading it with WireI16 after this point would give 1792 instead of 7.
    std::memcpy(msg + 98, &book, sizeof book);
    SetPrecision(msg + 60);
    if (m_pOTHelper != nullptr) {
        if (book == 7) m_pOTHelper->OnGiveUpMessageB(msg, rec, 0);
        else m_pOTHelper->OnGiveUpMessageA(msg, rec, 0);
    }
    *disposition = kDispositionBoth;
    PostSlip(Slip::GiveUp, copy);
    const int16_t code = HostI16(msg, 10);
    HWND window = gApp.GetWindowHandle(WT_GIVE_UP_TRADE, 0);
    // Only 4502 and 4505 reach the window, while the slip above is posted for each code that comes
    // here. The 122 bytes fit the 16-bit size argument easily.
    if (window != nullptr && (code == 4502 || code == 4505))
        gApp.m_Utility.PostToWindow(window, WM_HOST_DATA, 0, copy.data(), static_cast<WORD>(copy.size()));
}

// Only a line: no slip is posted and the give-up window is not told.
void CFOMessage::On4501GiveUpResponse(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    if (!HoldsLayout(msg, kGiveUpRecord, disposition)) return;
    SetPrecision(msg + 60);
    if (m_pOTHelper != nullptr) m_pOTHelper->On4501GiveUpResponse(msg, rec, 0);
    *disposition = kDispositionBoth;
}

void CFOMessage::On4511Message(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    if (!HoldsLayout(msg, kGiveUpRecord, disposition)) return;
    // Copied before the interface runs, so that the window receives the message as it arrived.
    const std::vector<uint8_t> copy = Copy(msg, kGiveUpStatusCopy);
    if (m_pOTHelper != nullptr) m_pOTHelper->On4511Message(msg, rec, 0);
    *disposition = kDispositionBoth;
    // No window open means no post. Unlike OnGiveUpMessage there is no choice by code, and no
    // slip.
    if (HWND window = gApp.GetWindowHandle(WT_GIVE_UP_TRADE, 0))
        gApp.m_Utility.PostToWindow(window, WM_HOST_DATA, 0, copy.data(), static_cast<WORD>(copy.size()));
}

// Two status codes in the trade record layout: 4508 has its own operation, and any other code goes
// to the 4509 one. The slip is posted in both cases, even without an interface.
void CFOMessage::On4508Status(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    if (!HoldsLayout(msg, kTradeRecord, disposition)) return;
    WritePrefix(msg, rec, false);
    *disposition = kDispositionBoth;
    SetPrecision(msg + 142);
    const std::vector<uint8_t> copy = Copy(msg, kTradeRecord);
    if (m_pOTHelper != nullptr) {
        if (HostI16(msg, 10) == 4508) m_pOTHelper->On4508Status(msg, rec, 0);
        else m_pOTHelper->On4509Status(msg, rec, 0);
    }
    PostSlip(Slip::Trade, copy);
}

void CFOMessage::On5719Spread(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    if (!HoldsLayout(msg, kCollateralNotice, disposition)) return;
    // A notice carrying an error is dropped without a word.
    *disposition = HostI16(msg, 12) == 0 ? kDispositionBoth : 0;
    // The interface sees only notices that will be shown; it writes the whole line, as no prefix
    // is put in front here.
    if (m_pOTHelper != nullptr && *disposition != 0) m_pOTHelper->On5719Spread(msg, rec, 0);
}

// Table dispatch as in OnOrderResponse, but without a choice by book, so each row names a single
// operation.
void CFOMessage::OnSpreadOrderResponse(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    // Every spread and combination answer is read up to its third leg's give-up flag at 478.
    if (!HoldsLayout(msg, kSpreadRecord, disposition)) return;
    WritePrefix(msg, rec, false);
    *disposition = kDispositionBoth;
    SetPrecision(msg + 64);
    // Exactly one of the two pointers must be set. The call below takes maps whenever plain is
    // null and does not test it, so a row with neither would call through a null pointer.
    struct Row {
        int16_t code;
        PlainOp plain;
        BothOp maps;
        bool slip;
    };
    using H = COTHostHelper;
    // The slip flag is set code by code and does not follow from the kind of answer: 2136 prints a
    // slip, while 2137 and 2138 do not.
    static const Row kRows[] = {
        {2101, &H::On2101SpreadOrderRequested, nullptr, false},
        {2119, &H::On2119SpreadModRequested, nullptr, false},
        {2124, &H::On2124SpreadOrderConfirmed, nullptr, true},
        {2125, &H::On2125Combination2LConfirmed, nullptr, true},
        {2126, &H::On2126Combination3LConfirmed, nullptr, true},
        {2127, nullptr, &H::On2127SpreadCancelRejected, false},
        {2128, &H::On2128Combination2LCancelRejected, nullptr, false},
        {2129, &H::On2129Combination3LCancelRejected, nullptr, false},
        {2130, &H::On2130SpreadOrderCancelled, nullptr, true},
        {2131, &H::On2131Combination2LCancelled, nullptr, true},
        {2132, &H::On2132Combination3LCancelled, nullptr, true},
        {2133, nullptr, &H::On2133SpreadModRejected, true},
        {2134, nullptr, &H::On2134Combination2LModRejected, false},
        {2135, nullptr, &H::On2135Combination3LModRejected, false},
        {2136, &H::On2136SpreadOrderModified, nullptr, true},
        {2137, &H::On2137Combination2LModified, nullptr, false},
        {2138, &H::On2138Combination3LModified, nullptr, false},
        {2154, nullptr, &H::On2154SpreadOrderRejected, true},
        {2155, nullptr, &H::On2155Combination2LRejected, true},
        {2156, nullptr, &H::On2156Combination3LRejected, true},
        {9004, &H::On9004SpreadCancelledBySystem, nullptr, true},
    };
    const int16_t code = HostI16(msg, 10);
    // A code without a row ends the loop with the prefix as its whole line, still shown and
    // stored.
    for (const Row& row : kRows) {
        if (row.code != code) continue;
        // Taken before the operation may alter the message; its 480 bytes are covered by the
        // length test at the top.
        const std::vector<uint8_t> copy = Copy(msg, kSpreadRecord);
        if (m_pOTHelper != nullptr) {
            if (row.plain != nullptr) (m_pOTHelper->*row.plain)(msg, rec, 0);
            else (m_pOTHelper->*row.maps)(msg, rec, 0, m_ErrorTexts, m_KeywordNames);
        }
        // Reached without an interface too, so the slip is printed even when the line holds only
        // the prefix. OnOrderResponse returns earlier in that case.
        if (row.slip) PostSlip(Slip::Spread, copy);
        return;
    }
}
