// The pieces of the message-area lines that the order and trade response handlers compose: one
// copy for the auction book and one for the other books where they differ.
//
// Lines are written through AppendLine, so none passes 150 characters. A piece that would go on
// past the fourth line stays on the fourth, and the line count never goes above 4: the record's
// fields behind the lines (instrument, expiry, strike) are never written by a line. Texts from
// the host (accounts, PAN, participant, remarks, broker ids) are cut to their widths and any
// control character becomes a blank, so a host text cannot start a line or column of its own.
// The PAN belongs in the line (the exchange's format) and goes nowhere else: nothing here logs.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "core/wire.h"
#include "net/fomessage_fields.h"
#include "net/message.h"
#include "orders/hostfields.h"
#include "orders/messagelines.h"
#include "orders/order.h"
#include "orders/othosthelperfo.h"
#include "platform/resource.h"
#include "session/appsession.h"
#include "wire/orderrequest.h"

namespace {

constexpr int kMarketFO = 1;

uint16_t Flags(const uint8_t* msg) { return hostfields::OrderFlags(msg); }

}  // namespace

using namespace msglines;

// Writes 18 bytes to out: 17 characters and the NUL. Instrument and symbol each end at their first
// blank or NUL, so the text has at most 6 + 1 + 10 = 17 characters and resize pads without
// cutting: "FUTIDX" and "ABC" make 10 characters and get 7 blanks.
void COTHostHelperFO::FormatContractShortName(const uint8_t* contract, char* out) {
    auto word = [](const uint8_t* from, size_t width) {
        size_t n = 0;
        while (n < width && from[n] != ' ' && from[n] != '\0') ++n;
        return hostfields::Text(from, 0, n);
    };
    std::string name = word(contract, 6) + " " + word(contract + 6, 10);
    name.resize(17, ' ');
    std::memcpy(out, name.c_str(), 18);
}

// Any byte at 201 other than 'O', zero included, prints "C".
int COTHostHelperFO::AppendPositionFlags(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    Add(rec, line, (msg[201] == 'O' ? LoadString(kIdsOpen) : std::string("C")) + " U ");
    return line;
}

// Has to run after the order details with pass 1, because AppendOrderTerms turns the volume at 132
// in that pass alone. With a volume of 100, a remaining 40 gives the quantity text; a remaining 0
// or 100 gives the whole-order text for errors 16388 and 16332 and nothing for other errors.
int COTHostHelperFO::AppendSystemCancelText(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    const int16_t error = HostI16(msg, 12);
    if (!(Flags(msg) & orderreq::kFlagIoc) && error != 16332) return line;
    const int32_t remaining = WireI32(msg, 128);
    const int32_t volume = HostI32(msg, 132);  // turned by the order details
    char text[96];
    if (remaining != 0 && remaining < volume) {
        std::snprintf(text, sizeof text, "Remaining Quantity %ld Cancelled by System.", static_cast<long>(remaining));
    } else if (error == 16388 || error == 16332) {
        std::snprintf(text, sizeof text, "Order Cancelled by System.");
    } else {
        return line;
    }
    Add(rec, line, std::string(text) + "\t");
    return line;
}

// The auction number is the low 16 bits of the good-till field: 65541 prints as 5. The call turns
// the field inside the message; AppendOrderTerms leaves it alone for the auction copy.
int COTHostHelperFO::AppendAuctionBookText(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, int16_t book, int pass) {
    if (book != kBookAuction || pass != 0) return line;
    const int32_t goodTill = Turn32(msg, 148);
    Add(rec, line, LoadString(kIdsAuctionNumber) + " " + std::to_string(static_cast<int16_t>(goodTill & 0xFFFF)) + " ");
    return line;
}

// Pass 0 goes by the book argument, pass 1 by the book in the message at 116. Where nothing
// matches, the line stays as it was.
int COTHostHelperFO::AppendBookText(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, int16_t book, int pass) {
    if (pass == 0 && book == kBookAuction) {
        Add(rec, line, LoadString(kIdsAuctionNumber) + "  ");
    } else if (pass == 0 && book == kBookStopLoss) {
        Add(rec, line, LoadString(kIdsTrigger) + " " + PriceText(WireI32(msg, 144), SymbolDecimals(msg, 64)) + " ");
    } else if (pass == 1 && WireI16(msg, 116) == kBookNegotiated) {
        Add(rec, line, LoadString(kIdsCounterParty) + " " + Plain(msg, 86, 5) + " ");
    }
    return line;
}

namespace {

// Steps of the contract text both copies share; auction: "GS" for the expiry of book 7.
void AppendContractPieces(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, size_t quantityAt,
                          size_t secondQuantityAt, size_t contractAt, int16_t book, bool auction, char separator) {
    // contractAt is the start of a contract block: instrument at +0, symbol at +6, expiry at +16,
    // strike at +20, option type at +24. The order details pass 58, which puts the expiry at 74
    // and the strike at 78.
    Add(rec, line, WireAmount(msg, quantityAt) + "  ");
    // Offset 0 stands for no second quantity.
    if (secondQuantityAt != 0) Add(rec, line, WireAmount(msg, secondQuantityAt) + "  ");
    char name[18];
    COTHostHelperFO::FormatContractShortName(msg + contractAt, name);
    Add(rec, line, std::string(name) + " ");
    // Printing the date also turns the expiry inside the message; the "GS" case leaves it in wire
    // order.
    if (auction && book == kBookAuction) Add(rec, line, "GS  ");
    else Add(rec, line, DateText(Turn32(msg, contractAt + 16)) + "  ");
    // A future shows no strike, and its strike also stays in wire order in the message.
    const std::string instrument = Plain(msg, contractAt, 6);
    if (instrument.rfind("FUT", 0) != 0)
        Add(rec, line, PriceText(Turn32(msg, contractAt + 20), SymbolDecimals(msg, contractAt + 6)) + " ");
    const std::string option = Plain(msg, contractAt + 24, 2);
    if (option != "XX") Add(rec, line, option + " ");
    std::string letter = BookLetter(book);
    // In both copies the separator follows the letter of an auction order directly, before the two
    // blanks.
    if (book == kBookAuction) letter += separator;
    Add(rec, line, letter + "  ");
}

}  // namespace

// The separator comes from m_cPad, which both order-details methods set just before they call. A
// direct caller gets whatever was stored there last.
int COTHostHelperFO::AppendAuctionContractText(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, size_t quantityAt,
                                               size_t secondQuantityAt, size_t contractAt, int16_t book) {
    AppendContractPieces(msg, rec, line, quantityAt, secondQuantityAt, contractAt, book, true, m_cPad);
    return line;
}

// Unlike the auction copy, this one prints the expiry as a date for book 7 too.
int COTHostHelperFO::AppendContractText(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, size_t quantityAt,
                                        size_t secondQuantityAt, size_t contractAt, int16_t book) {
    AppendContractPieces(msg, rec, line, quantityAt, secondQuantityAt, contractAt, book, false, m_cPad);
    return line;
}

namespace {

// Steps 5 to 9 of the order details after the price words: validity, book-or-cancel, user and
// broker, all-or-none, and with pass 1 the minimum fill and disclosed quantity.
void AppendOrderTerms(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, int pass, bool auction) {
    // The first flag that is set wins, in the order day, GTC, IOC, so an order with several of
    // them shows one validity.
    const uint16_t flags = Flags(msg);
    if (flags & orderreq::kFlagDay) {
        Add(rec, line, LoadString(kIdsValidityDay) + " ");
    } else if (flags & orderreq::kFlagGtc) {
        Add(rec, line, LoadString(kIdsGtc) + " ");
    } else if (flags & orderreq::kFlagIoc) {
        Add(rec, line, LoadString(kIdsIoc) + " ");
    } else if (!auction) {
        // An auction order carries its auction number in the good-till field: no days or date.
        Add(rec, line, LoadString(kIdsGtd) + " ");
        // Up to 999 the field is a number of days, above that a time in seconds: 1 prints with the
        // day word, 45 with the days word, and 1000 already goes through SecondsToDateText.
        const int32_t goodTill = Turn32(msg, 148);
        if (goodTill > 999) {
            char date[16] = {};
            CUtility::SecondsToDateText(goodTill, date);
            Add(rec, line, std::string(" ") + date);
        } else {
            Add(rec, line, "  " + std::to_string(goodTill) + " " + (goodTill == 1 ? LoadString(kIdsValidityDay) : LoadString(kIdsDays)));
        }
        Add(rec, line, " ");
    }
    // The test for both bits comes first, since a value of 3 would also pass the test for bit 1
    // and lose "COL".
    const uint8_t kinds = msg[218];
    if ((kinds & 3) == 3) Add(rec, line, "BOC-COL ");
    else if (kinds & 1) Add(rec, line, "BOC ");
    else if (kinds & 2) Add(rec, line, "COL ");
    Add(rec, line, LoadString(kIdsFor) + " " + WireLong(msg, 168) + " " + Plain(msg, 172, 5) + " ");
    if (flags & orderreq::kFlagAllOrNone) Add(rec, line, LoadString(kIdsAllOrNone) + " ");
    // Other passes stop here and leave the volume at 132 in wire order.
    if (pass != 1) return;
    if (flags & orderreq::kFlagMinFill) Add(rec, line, LoadString(kIdsMinFill) + " " + WireAmount(msg, 156) + " ");
    // The result is not needed here: the call turns the volume inside the message for
    // AppendSystemCancelText, which reads it back with HostI32.
    Turn32(msg, 132);
    if (WireI32(msg, 120) != 0) Add(rec, line, LoadString(kIdsDisclosed) + " " + WireAmount(msg, 120) + " ");
}

}  // namespace

// The side at 118 is read as already turned, so that has to happen before the call; values other
// than 1 print as sell. Callers must go on with the returned line, as Continue may have moved it
// after the contract text.
int COTHostHelperFO::AppendAuctionOrderDetails(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, int pass,
                                               char separator, size_t quantityAt) {
    const int16_t book = WireI16(msg, 116);
    Add(rec, line, LoadString(HostI16(msg, 118) == 1 ? kIdsOrderBuy : kIdsOrderSell) + " ");
    m_cPad = separator;
    AppendAuctionContractText(msg, rec, line, quantityAt, 0, 58, book);
    line = Continue(rec, line);
    // For a book other than the auction book this copy prints no price at all.
    if (book == kBookAuction)
        Add(rec, line, LoadString(kIdsAt) + " " + PriceText(WireI32(msg, 140), SymbolDecimals(msg, 64)) + " ");
    AppendOrderTerms(msg, rec, line, pass, true);
    return line;
}

// Puts the book word, side, contract, price words and terms on the line in that order. Book and
// price are read in wire order, the side as already turned. The returned line is the one to go on
// with, since Continue may have moved it.
int COTHostHelperFO::AppendOrderDetails(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, int pass, char separator,
                                        size_t quantityAt) {
    const int16_t book = WireI16(msg, 116);
    const uint16_t flags = Flags(msg);
    if (book == kBookNegotiated) Add(rec, line, LoadString(kIdsNegotiated) + " ");
    if (book == kBookStopLoss) Add(rec, line, LoadString((flags & orderreq::kFlagMarketIfTouched) ? kIdsMarketIfTouched : kIdsStopLoss) + " ");
    Add(rec, line, LoadString(HostI16(msg, 118) == 1 ? kIdsOrderBuy : kIdsOrderSell) + " ");
    m_cPad = separator;
    AppendContractText(msg, rec, line, quantityAt, 0, 58, book);
    line = Continue(rec, line);

    const int32_t price = WireI32(msg, 140);
    // Two cases count as at-open: the at-open flag without stop-loss, or a stop-loss order at
    // price 0 without the at-open flag while the normal market status is 0. With both flags set
    // neither case holds, and the tests below choose the words.
    const bool atOpen = ((flags & orderreq::kFlagAtOpen) && !(flags & orderreq::kFlagStopLoss)) ||
                        (!(flags & orderreq::kFlagAtOpen) && gApp.m_MarketSession[kMarketFO].NormalMarketStatus() == 0 &&
                         price == 0 && (flags & orderreq::kFlagStopLoss));
    // The first match wins, so an auction or market order shows no price. A price is formatted
    // with the precision of the token at 54, not with the symbol's decimals used for the strike.
    if (atOpen) Add(rec, line, LoadString(kIdsAtOpen));
    else if (book == kBookAuction) Add(rec, line, LoadString(kIdsAtAuction));
    else if (flags & orderreq::kFlagMarket) Add(rec, line, LoadString(kIdsMarket));
    else Add(rec, line, LoadString(kIdsAt) + " " + PriceText(price, gApp.m_Utility.GetTokenPrecision(WireI32(msg, 54))));
    Add(rec, line, " ");
    AppendOrderTerms(msg, rec, line, pass, false);
    return line;
}

namespace {

// Fills the record's own fields as well as the line. Expiry and strike are read in wire order, so
// this has to run before AppendContractText turns them in the same message. The side at 118 is
// read in wire order too, unlike in the order details.
int FreezeLines(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, bool auction) {
    CopyTrimmed(rec->cInstrument, sizeof rec->cInstrument, msg + 58, 6);
    CopyTrimmed(rec->cSymbol, sizeof rec->cSymbol, msg + 64, 10);
    CopyTrimmed(rec->cBrokerId, sizeof rec->cBrokerId, msg + 172, 5);
    SetCategory(rec, Turn16(msg, 48) == 17 ? "PFZ" : "VFZ");
    const std::string instrument = Plain(msg, 58, 6);
    const bool future = instrument.rfind("FUT", 0) == 0;
    std::string option = Plain(msg, 82, 2);
    CUtility::TrimRightString(option);
    // An auction leaves the record's expiry, strike and option type as they were. A future
    // likewise leaves the strike alone, and "XX" leaves the option type.
    if (!auction) {
        rec->lExpiryDate = WireI32(msg, 74);
        if (!future) rec->lStrikePrice = WireI32(msg, 78);
        // The option type loses its trailing blanks in the message too.
        if (option.size() < 2) std::memset(msg + 82 + option.size(), 0, 2 - option.size());
        if (option != "XX") {
            // Clearing the field first and copying at most its size less one keeps a NUL at the
            // end.
            std::memset(rec->cOptionType, 0, sizeof rec->cOptionType);
            std::memcpy(rec->cOptionType, option.data(), std::min(option.size(), sizeof rec->cOptionType - 1));
        }
    }
    SetLineCount(rec, 2);

    // Copied as bytes, since offset 98 need not be aligned for a double. No turning happens here:
    // AppendWireDoubleText gets the number in wire order.
    double number = 0;
    std::memcpy(&number, msg + 98, sizeof number);
    std::string first = LoadString(kIdsOrder) + " ";
    CUtility::AppendWireDoubleText(first, number);
    first += "  " + LoadString(WireI16(msg, 118) == 1 ? kIdsStatusBuy : kIdsStatusSell) + " ";
    first += std::to_string(WireI32(msg, 128)) + " ";
    char name[18];
    COTHostHelperFO::FormatContractShortName(msg + 58, name);
    // Removes the padding to 17 characters, so that a single blank follows the name.
    std::string shortName = name;
    CUtility::TrimRightString(shortName);
    first += shortName + " ";
    const int decimals = SymbolDecimals(msg, 64);
    if (auction) {
        first += "GS " + CUtility::GetMarketTypeLetter(4);
    } else {
        // Uses the expiry stored in the record above, which the auction path does not set.
        first += DateText(rec->lExpiryDate) + "  ";
        if (!future) first += PriceText(WireI32(msg, 78), decimals) + " ";
        if (option != "XX") first += option + " ";
        first += BookLetter(WireI16(msg, 116));
    }
    first += " ";
    // At-open goes before market and market before the price. The stop-loss flag plays no part
    // here, unlike in AppendOrderDetails.
    const uint16_t flags = Flags(msg);
    if (flags & orderreq::kFlagAtOpen) first += LoadString(kIdsAtOpen);
    else if (flags & orderreq::kFlagMarket) first += LoadString(kIdsMarket);
    else first += LoadString(kIdsAt) + " " + PriceText(WireI32(msg, 140), decimals);
    first += " \t";
    Add(rec, line, first);
    return Continue(rec, line);
}

}  // namespace

int COTHostHelperFO::FormatAuctionFreezeLines(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    return FreezeLines(msg, rec, line, true);
}

int COTHostHelperFO::FormatFreezeLines(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    return FreezeLines(msg, rec, line, false);
}

namespace {

// Here proClient 1 brings the client words, while ORDER_ACTION_REQUEST counts a client as 2. Kind
// 1 adds the client words, the account and the PAN, kind 2 the PAN alone, and kind 0 depends on
// the account. Accounts that begin with "CLI" are not printed, and the auction copy omits the PAN.
void AppendAccountPieces(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, int16_t proClient, bool auction) {
    const std::string account = Plain(msg, 106, 10);
    const std::string pan = Plain(msg, 240, 10);
    const std::string broker = Plain(msg, 172, 5);
    const bool cliAccount = account.rfind("CLI", 0) == 0;
    auto addAccount = [&] {
        Add(rec, line, account);
        OneTrailingBlank(rec, line);
    };
    auto addPan = [&] {
        Add(rec, line, LoadString(kIdsPan) + " " + pan);
        OneTrailingBlank(rec, line);
    };
    const std::string forClient = LoadString(kIdsFor) + " " + LoadString(kIdsClient) + " ";
    if (proClient == 1) Add(rec, line, forClient);
    if (!BlankOrEmpty(account) && proClient == 1 && !cliAccount) {
        addAccount();
        if (!auction && !BlankOrEmpty(pan)) addPan();
    }
    if (!auction && proClient == 2 && !BlankOrEmpty(pan)) addPan();
    // With broker "90001", the account "90001" adds nothing, while "AB12" adds the client words
    // and "AB12".
    if (proClient == 0 && account.substr(0, 5) != broker) {
        Add(rec, line, forClient);
        if (!cliAccount) addAccount();
    }
    // The first five characters of the participant code decide, but up to 12 are printed: a code
    // that begins with the broker id adds nothing.
    if (broker != Plain(msg, 202, 5)) {
        OneTrailingBlank(rec, line);
        Add(rec, line, LoadString(kIdsParticipantCode) + " " + Plain(msg, 202, 12));
        OneTrailingBlank(rec, line);
    }
}

}  // namespace

// The call turns the field at 214 inside the message, so code that runs later has to read it as
// turned.
int COTHostHelperFO::AppendAuctionClientText(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    AppendAccountPieces(msg, rec, line, Turn16(msg, 214), true);
    return line;
}

int COTHostHelperFO::AppendClientText(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    AppendAccountPieces(msg, rec, line, Turn16(msg, 214), false);
    return line;
}

int COTHostHelperFO::AppendRemarks(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    const std::string remarks = Plain(msg, 177, 24);
    // A text that begins with a blank counts as no remarks, even if more follows.
    if (remarks.empty() || remarks[0] == ' ') return line;
    // A long line sends the remarks to the next one; the fourth line keeps them.
    if (LineText(rec, line).size() > 85 && line + 1 < kMessageLines) {
        // With 90 characters on the second line, the remarks go to the third and the count rises
        // by one; with 85 they stay on the second.
        SetLineCount(rec, rec->iLineCount + 1);
        line = Continue(rec, line);
    }
    Add(rec, line, LoadString(kIdsRemarks) + remarks);
    OneTrailingBlank(rec, line);
    return line;
}

namespace {

// Three errors bring a text of their own and return early; the others go on to the mapped texts.
// The line may move on the way, so callers continue with the returned one.
int CancelReason(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& errors,
                 const HostTextMap& reasons, bool auction) {
    const int16_t error = HostI16(msg, 12);
    // An order number of 0 marks the answer to a quick cancellation instead of a single order.
    const bool noOrder = WireDouble(msg, 98) == 0;
    if (!noOrder) {
        Add(rec, line, LoadString(kIdsCancel) + "\t");
    } else {
        SetLineCount(rec, 1);
        Add(rec, line, "Quick Cancellation ");
    }
    AddId(rec, line, kIdsRequestRejected);
    // count is the new total of lines, not an index. The lambda holds line by reference, so it
    // moves the function's own line.
    auto onNextLine = [&](int count, const std::string& text) {
        SetLineCount(rec, count);
        line = Continue(rec, line);
        Add(rec, line, text + " ");
        return line;
    };
    if (error == 16677) {
        char text[96];
        std::snprintf(text, sizeof text, "Order Quantity %d cancelled by the system.", WireI32(msg, 128));
        return onNextLine(3, text);
    }
    if (error == 16675)
        return onNextLine(2, "System Error.Orders not completely cancelled by the system.Please request Quick CXL again");
    // In the auction copy this error falls through to the mapped text below.
    if (!auction && error == 16735) return onNextLine(3, "Order rejected as Algo ID disabled by the Exchange");
    Add(rec, line, " - ");
    // Measures the whole line, including what was there before the call. Past 25 characters the
    // reason starts on the next line.
    if (LineText(rec, line).size() > 25) {
        SetLineCount(rec, 3);
        line = Continue(rec, line);
    }
    // The early returns above skip this, so after them the reason at 48 is still in wire order.
    const int16_t reason = Turn16(msg, 48);
    // This error puts its own text before the reason; the other branch puts the reason first.
    if (error == 16387) {
        AddMapText(rec, line, errors, error);
        AddMapText(rec, line, reasons, reason);
        Add(rec, line, "Market ");
    } else {
        // Reason 0 adds no text, and error 16012 holds the reason back. A quick cancellation with
        // error 16273 and reason 16 gets the reason text and then the fixed sentence in place of
        // the error text.
        if (reason != 0 && error != 16012) AddMapText(rec, line, reasons, reason);
        if (noOrder && error == 16273 && reason == 16) {
            SetLineCount(rec, 2);
            Add(rec, line, "No Orders to cancel for this request. ");
        } else {
            AddMapText(rec, line, errors, error);
        }
    }
    if (!auction && error == 17070 && HostI16(msg, 10) == 2231) Add(rec, line, "Order price is beyond LPP limit.");
    return line;
}

}  // namespace

int COTHostHelperFO::AppendAuctionCancelReason(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line,
                                               const HostTextMap& errors, const HostTextMap& reasons) {
    return CancelReason(msg, rec, line, errors, reasons, true);
}

int COTHostHelperFO::AppendCancelReason(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& errors,
                                        const HostTextMap& reasons) {
    return CancelReason(msg, rec, line, errors, reasons, false);
}

int COTHostHelperFO::AppendTradeRejectReason(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line,
                                             const HostTextMap& errors) {
    const int16_t error = HostI16(msg, 12);
    // This error needs two lines: starting from the second, the texts land on the third and
    // fourth, which is why the count becomes 4. Offset 168 holds the new volume here, while
    // AppendOrderTerms prints the same offset before the broker id.
    if (error == 16251) {
        SetLineCount(rec, 4);
        line = Continue(rec, line);
        Add(rec, line, LoadString(kIdsTradeQuantityDiffers) + "\t");
        line = Continue(rec, line);
        Add(rec, line, LoadString(kIdsTradeNewVolume) + " " + WireLong(msg, 168) + "\t");
        return line;
    }
    SetLineCount(rec, 3);
    line = Continue(rec, line);
    // Error 1371 has a fixed text and does not go through the map.
    if (error == 1371) AddId(rec, line, kIdsTradeWrongInput);
    else AddMapText(rec, line, errors, error, "");
    return line;
}
