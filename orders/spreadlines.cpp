// The words of the spread and combination lines: each leg with its contract, side, quantity and
// price word, the heads, the order's terms and client words, and the reasons and notes of
// rejections and cancellations. Nothing here logs: the PAN and the account go into the line only.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "net/fomessage_fields.h"
#include "net/message.h"
#include "orders/hostfields.h"
#include "orders/messagelines.h"
#include "orders/order.h"
#include "orders/othosthelperfo.h"
#include "platform/resource.h"
#include "session/appsession.h"
#include "wire/orderrequest.h"

using namespace msglines;

namespace {

constexpr int kMarketFO = 1;
// Each base is the start of a leg's contract block, read with the same inner offsets for every
// leg: instrument at 0, symbol at 6, expiry at 16, strike at 20, option type at 24. The third
// leg's fields lie 80 bytes after the second's, but the first leg keeps its side, quantities,
// price and flags in other places, so its offsets can't be derived from the second's.
constexpr size_t kFirstLeg = 58;
constexpr size_t kSecondLeg = 324;
constexpr size_t kThirdLeg = 404;

// The byte at the lower offset is the low half: bytes 02 01 give 0x0102. The flag constants are
// tested against this order.
uint16_t FlagsAt(const uint8_t* msg, size_t at) { return static_cast<uint16_t>(msg[at] | (msg[at + 1] << 8)); }
// Only 1 means buy; any other value, 0 included, reads "Sell".
std::string SideWord(const uint8_t* msg, size_t at) { return WireI16(msg, at) == 1 ? "Buy" : "Sell"; }
// One book type serves the whole order, so the second and third legs take their book letter from
// here too.
int16_t Book(const uint8_t* msg) { return WireI16(msg, 116); }

// "ATO" for an at-the-open order, or a stop-loss order at price 0 before the normal market opens
// (priceTest false: whatever the price).
bool AtOpen(uint16_t flags, int32_t price, bool priceTest) {
    // With both the at-open and the stop-loss flag set, this test and the next one fail, and the
    // caller goes on to its market or price word.
    if ((flags & orderreq::kFlagAtOpen) && !(flags & orderreq::kFlagStopLoss)) return true;
    return !(flags & orderreq::kFlagAtOpen) && gApp.m_MarketSession[kMarketFO].NormalMarketStatus() == 0 &&
           (!priceTest || price == 0) && (flags & orderreq::kFlagStopLoss);
}

// The price word of a second or third leg: "ATO", "Market" for the market-price bit, else the price.
std::string LegPriceWord(const uint8_t* msg, size_t flagsAt, size_t priceAt, size_t symbolAt) {
    // The at-open test must come before the market bit: a stop-loss leg at price 0 before the open
    // reads "ATO" even if its market bit is set. The decimals come from the leg's own symbol,
    // since the legs may be different contracts.
    const uint16_t flags = FlagsAt(msg, flagsAt);
    const int32_t price = WireI32(msg, priceAt);
    if (AtOpen(flags, price, true)) return LoadString(kIdsAtOpen);
    if (flags & orderreq::kFlagMarket) return LoadString(kIdsMarket);
    return LoadString(kIdsAt) + " " + PriceText(price, SymbolDecimals(msg, symbolAt));
}

bool BlankOrNul(const std::string& text) { return text.empty() || text[0] == '\0' || BlankOrEmpty(text); }

// "Order Cancelled by System - " (with its blank), a line count, and the note on the next line.
int SystemNote(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, int count, const char* note) {
    const bool ioc = (FlagsAt(msg, 164) & orderreq::kFlagIoc) != 0;
    const int32_t remaining = WireI32(msg, 128);
    const int32_t volume = WireI32(msg, 132);
    if (!(ioc && remaining < volume && remaining != 0)) Add(rec, line, "Order Cancelled by System - ");
    // The count covers the whole message and is set before the text moves on. The note goes to the
    // line Continue returns, and the caller must carry on with that number.
    SetLineCount(rec, count);
    line = Continue(rec, line);
    Add(rec, line, std::string(note) + "\t");
    return line;
}

// After the words of a rejection: the maps' texts of the error and reason codes.
int MapReasons(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& errors,
               const HostTextMap& reasons, bool orderRejection) {
    const int16_t error = HostI16(msg, 12);
    int16_t reason = WireI16(msg, 48);
    // Here the error text comes before the reason, the reverse of the ordinary case below. Error
    // 16387 with reason 0 gives the error's text, the text of reason 12 and the market word; 16418
    // gives its own text alone, and takes this road only for an order rejection.
    if (error == 16387 || (orderRejection && error == 16418)) {
        AddMapText(rec, line, errors, error);
        if (reason == 0) reason = 12;
        if (error != 16418) {
            AddMapText(rec, line, reasons, reason);
            Add(rec, line, LoadString(kIdsMarket) + " ");
        }
        return line;
    }
    // The reason goes first and the error after it. Reason 0 adds nothing, and error 16012
    // suppresses the reason even when one is given.
    if (reason != 0 && error != 16012) Add(rec, line, std::string(LookupHostText(reasons, reason)) + " ");
    Add(rec, line, std::string(LookupHostText(errors, error)) + " ");
    return line;
}

}  // namespace

// The contract pointer must be the start of a leg's block, as all offsets here count from it. With
// continueLine set, the text breaks between the name and the expiry, so callers have to keep the
// returned line for whatever they add next. Any openClose other than 'O' reads "C", and any cover
// other than 'V' reads "U".
int COTHostHelperFO::AppendLegContractWords(MESSAGE_AREA_RECORD* rec, int line, char openClose, char cover,
                                            const uint8_t* contract, bool continueLine) {
    Add(rec, line, std::string(openClose == 'O' ? "O" : "C") + " " + (cover == 'V' ? "V" : "U") + " ");
    char name[18];
    FormatContractShortName(contract, name);
    Add(rec, line, std::string(name) + "  ");
    if (continueLine) line = Continue(rec, line);
    Add(rec, line, DateText(WireI32(contract, 16)) + "  ");
    // A future has no strike to show. The option type "XX" is left out as well, so a future
    // carrying it ends after its expiry date.
    if (!StartsWith(Plain(contract, 0, 6), "FUT"))
        Add(rec, line, PriceText(WireI32(contract, 20), SymbolDecimals(contract, 6)) + " ");
    const std::string option = Plain(contract, 24, 2);
    if (option != "XX") Add(rec, line, option + " ");
    return line;
}

// The extra text follows the letter for the auction book only; for other books the callers' own
// blanks do the spacing.
void COTHostHelperFO::AppendLegBookLetter(MESSAGE_AREA_RECORD* rec, int line, int16_t book, const char* after) {
    AppendBookTypeLetter(book, rec, line);
    if (book == kBookAuction) Add(rec, line, after);
}

// Side, contract, quantity and price all stay on the line given. The quantity is the field at 132,
// which the cancel note uses as the order's volume.
int COTHostHelperFO::AppendSpreadFirstLegWords(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    Add(rec, line, SideWord(msg, 118) + " ");
    line = AppendLegContractWords(rec, line, static_cast<char>(msg[201]), 'U', msg + kFirstLeg, false);
    AppendLegBookLetter(rec, line, Book(msg), " ");
    Add(rec, line, "  ");
    Add(rec, line, " Qty " + WireAmount(msg, 132) + "  ");
    const uint16_t flags = FlagsAt(msg, 164);
    const int32_t price = WireI32(msg, 140);
    // Unlike LegPriceWord, this goes by the price and not by the market bit. A stop-loss order at
    // price 0 reads "ATO" before the normal market opens and the market word afterwards; any other
    // price is printed with the decimals of the first leg's symbol at 64.
    if (AtOpen(flags, price, true)) Add(rec, line, LoadString(kIdsAtOpen));
    else if (price != 0) Add(rec, line, LoadString(kIdsAt) + " " + PriceText(price, SymbolDecimals(msg, 64)));
    else Add(rec, line, LoadString(kIdsMarket));
    return line;
}

// The contract words break the line after the contract name, so the expiry, the quantity and the
// price land on the next line.
int COTHostHelperFO::AppendSpreadSecondLegWords(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    Add(rec, line, "  " + SideWord(msg, 360) + "  ");
    line = AppendLegContractWords(rec, line, static_cast<char>(msg[396]), 'U', msg + kSecondLeg, true);
    AppendLegBookLetter(rec, line, Book(msg), "");
    Add(rec, line, " Qty " + WireAmount(msg, 374) + "   ");
    Add(rec, line, LegPriceWord(msg, 394, 382, 330));
    return line;
}

// Here the break comes after the whole contract, so only the quantity and price move to the next
// line.
int COTHostHelperFO::AppendThirdLegWords(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    Add(rec, line, " AND  " + SideWord(msg, 440) + " ");
    line = AppendLegContractWords(rec, line, static_cast<char>(msg[476]), 'U', msg + kThirdLeg, false);
    AppendLegBookLetter(rec, line, Book(msg), "");
    Add(rec, line, "  ");
    line = Continue(rec, line);
    Add(rec, line, " Qty " + WireAmount(msg, 454) + "  ");
    Add(rec, line, LegPriceWord(msg, 474, 462, 410));
    return line;
}

// The short form leaves out quantity and price, because AppendSpreadSecondLegWithDiff gives one
// quantity and the price difference for the pair.
int COTHostHelperFO::AppendSpreadFirstLegShort(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    Add(rec, line, SideWord(msg, 118) + " ");
    line = AppendLegContractWords(rec, line, static_cast<char>(msg[201]), 'U', msg + kFirstLeg, false);
    AppendLegBookLetter(rec, line, Book(msg), " ");
    Add(rec, line, "  ");
    const int16_t code = HostI16(msg, 10);
    // For these two codes the joining word is added here, as the second leg's words begin with the
    // side alone.
    if (code == 2124 || code == 2141) Add(rec, line, " AND ");
    return line;
}

int COTHostHelperFO::AppendSpreadSecondLegWithDiff(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    Add(rec, line, "  " + SideWord(msg, 360) + "  ");
    line = AppendLegContractWords(rec, line, static_cast<char>(msg[396]), 'U', msg + kSecondLeg, true);
    AppendLegBookLetter(rec, line, Book(msg), "");
    // The quantity comes from the first leg's fields and stands for both legs. A cancellation,
    // code 2130, shows the remaining quantity at 128; the other codes show the volume at 132.
    Add(rec, line, " Qty " + WireAmount(msg, HostI16(msg, 10) == 2130 ? 128 : 132) + " ");
    Add(rec, line, " PD ");
    const uint16_t flags = FlagsAt(msg, 394);
    // The price test is switched off because the price shown is the difference between the legs,
    // so a stop-loss flag before the open is enough for "ATO".
    if (AtOpen(flags, 0, false)) Add(rec, line, LoadString(kIdsAtOpen));
    else if (flags & orderreq::kFlagMarket) Add(rec, line, LoadString(kIdsMarket));
    else Add(rec, line, LoadString(kIdsAt) + " " + PriceText(WireI32(msg, 316), SymbolDecimals(msg, 330)));
    return line;
}

int COTHostHelperFO::AppendSpreadHead(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    // The second leg's side names the spread: 1 there makes it a "BuySpread", even though the
    // first leg may be a sell. ConvertSpreadOrderRecord takes the sign of the price difference
    // from the same field.
    Add(rec, line, std::string(WireI16(msg, 360) == 1 ? "BuySpread" : "SellSpread") + " ORDER " + WireOrderNumber(msg, 98) + " ");
    return line;
}

int COTHostHelperFO::AppendCombination2LHead(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    Add(rec, line, "COMBINATION 2L  ORDER " + WireOrderNumber(msg, 98));
    return line;
}

int COTHostHelperFO::AppendCombination3LHead(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    Add(rec, line, "COMBINATION 3L  ORDER " + WireOrderNumber(msg, 98));
    return line;
}

int COTHostHelperFO::AppendSpreadOrderTerms(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    const uint16_t flags = FlagsAt(msg, 164);
    Add(rec, line, " ");
    // The first flag found wins, so DAY together with IOC reads as a day order. With none of the
    // three set, the order is good till a date.
    if (flags & orderreq::kFlagDay) {
        AddId(rec, line, kIdsValidityDay);
    } else if (flags & orderreq::kFlagGtc) {
        AddId(rec, line, kIdsGtc);
    } else if (flags & orderreq::kFlagIoc) {
        AddId(rec, line, kIdsIoc);
    } else {
        AddId(rec, line, kIdsGtd);
        const int32_t goodTill = WireI32(msg, 148);
        // The field holds either a number of days or a date. Values up to 999 are printed as days,
        // with the singular word for 1; from 1000 on the value is formatted as a date.
        if (goodTill > 999) {
            Add(rec, line, " " + DateText(goodTill));
        } else {
            Add(rec, line, "  " + std::to_string(goodTill) + " " + LoadString(goodTill == 1 ? kIdsValidityDay : kIdsDays));
        }
    }
    Add(rec, line, "  ");
    if (msg[218] & 0x02) Add(rec, line, "COL ");
    Add(rec, line, LoadString(kIdsFor) + " " + WireLong(msg, 168) + " " + Plain(msg, 172, 5) + " ");
    if (flags & orderreq::kFlagAllOrNone) Add(rec, line, LoadString(kIdsAllOrNone) + " ");
    if (flags & orderreq::kFlagMinFill) Add(rec, line, LoadString(kIdsMinFill) + " " + WireAmount(msg, 156) + " ");
    if (WireI32(msg, 120) != 0) Add(rec, line, LoadString(kIdsDisclosed) + " " + WireAmount(msg, 120) + " ");
    if (Book(msg) == kBookAuction) Add(rec, line, LoadString(kIdsAuctionNumber) + "  ");
    // The trigger belongs to the first leg, hence the decimals of the symbol at 64.
    if (Book(msg) == kBookStopLoss)
        Add(rec, line, LoadString(kIdsTrigger) + " " + PriceText(WireI32(msg, 144), SymbolDecimals(msg, 64)) + " ");
    // AppendClientText receives the message as writable, so the book needed for the last test is
    // taken before that call.
    const int16_t book = Book(msg);
    line = AppendClientText(msg, rec, line);
    line = Continue(rec, line);
    const std::string remarks = Plain(msg, 177, 24);
    if (!BlankOrNul(remarks)) {
        Add(rec, line, LoadString(kIdsRemarks) + Plain(msg, 177, 24));
        OneTrailingBlank(rec, line);
        // The counterparty words need room, so with fewer than 25 characters left they go to a
        // third line: 24 left breaks, 25 stays. The min keeps the unsigned subtraction from
        // wrapping to a huge number when the text is already longer than the line.
        if (kMessageLineChars - std::min(LineText(rec, line).size(), kMessageLineChars) < 25) {
            SetLineCount(rec, 3);
            line = Continue(rec, line);
        }
    }
    if (book == kBookNegotiated) Add(rec, line, LoadString(kIdsCounterParty) + " " + Plain(msg, 86, 5) + " ");
    return line;
}

int COTHostHelperFO::AppendSpreadCancelNote(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    const int16_t code = HostI16(msg, 10);
    const int16_t error = HostI16(msg, 12);
    const bool ioc = (FlagsAt(msg, 164) & orderreq::kFlagIoc) != 0;
    const int32_t remaining = WireI32(msg, 128);
    const int32_t volume = WireI32(msg, 132);
    // Error 16332 is treated like an immediate-or-cancel order whatever the flag says. With volume
    // 100 and 40 remaining, the note names the 40. If nothing was filled, the plain system text
    // follows for 16388 and 16332, and other errors go on to the tests below.
    if (ioc || error == 16332) {
        if (remaining < volume && remaining != 0) {
            char text[96];
            std::snprintf(text, sizeof text, "Remaining Quantity %ld Cancelled by System.", static_cast<long>(remaining));
            Add(rec, line, std::string(text) + "\t");
            return line;
        }
        if (error == 16388 || error == 16332) {
            Add(rec, line, "Order Cancelled by System.\t");
            return line;
        }
    }
    if (error == 16736) line = SystemNote(msg, rec, line, code == 2130 ? 4 : 2, "Order cancelled as Algo ID is disabled by the Exchange");
    const bool combination = code == 2131 || code == 2132;
    if (error == 17070 && combination) return SystemNote(msg, rec, line, 2, "Order price is beyond LPP limit.");
    // Error 17071 is worded for spreads and combinations alike, while 17070 above is for
    // combinations only. The spread message is set to four lines, a combination to two.
    if (error == 17071 && (code == 2130 || combination))
        return SystemNote(msg, rec, line, code == 2130 ? 4 : 2, "The Order could have resulted in self trade");
    // Without a system reason, byte 46 decides: 'C' means the exchange cancelled, and anything
    // else is put down to the trader.
    if (msg[46] == 'C') Add(rec, line, LoadString(kIdsCancelledByExchange) + "\t");
    else AddId(rec, line, kIdsCancelledByTrader);
    return line;
}

int COTHostHelperFO::AppendSpreadModRejectReason(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line,
                                                 const HostTextMap& errors, const HostTextMap& reasons) {
    Add(rec, line, LoadString(kIdsCfo) + LoadString(kIdsRequestRejected) + " - ");
    // The false sends error 16418 down the ordinary road, reason first and then error; only
    // AppendSpreadRejectReason passes true.
    return MapReasons(msg, rec, line, errors, reasons, false);
}

int COTHostHelperFO::AppendSpreadCancelRejectReason(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line,
                                                    const HostTextMap& errors, const HostTextMap& reasons) {
    Add(rec, line, LoadString(kIdsCancel) + " " + LoadString(kIdsRequestRejected) + " - ");
    return MapReasons(msg, rec, line, errors, reasons, false);
}

int COTHostHelperFO::AppendSpreadRejectReason(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line,
                                              const HostTextMap& errors, const HostTextMap& reasons) {
    Add(rec, line, LoadString(kIdsCancel) + " " + LoadString(kIdsRequestRejected) + " - ");
    const int16_t error = HostI16(msg, 12);
    // These two errors have fixed texts and return before the maps are consulted, so a reason code
    // sent with them is not shown.
    if (error == 16735) {
        Add(rec, line, "Order rejected as Algo ID disabled by the Exchange ");
        return line;
    }
    if (error == 17070) {
        Add(rec, line, "Order price is beyond LPP limit. ");
        return line;
    }
    return MapReasons(msg, rec, line, errors, reasons, true);
}
