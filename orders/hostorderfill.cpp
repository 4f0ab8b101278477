// The window's records from the host's answers to its inquiries: an order (1711, 1721, 1151), an
// auction order, a trade (1701), the auction details (1741) and a spread or combination order
// (1723, 1725). The answers keep their body in wire order; the fills read it through the
// big-endian readers and leave the buffer as it came.
//
// Every fill first checks that the answer holds what it reads: its own length (header 38) and
// the bytes that arrived, whichever is less. A short answer is refused and logged, and the
// record keeps what it held.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "core/wire.h"
#include "net/fomessage_fields.h"
#include "orders/hostfields.h"
#include "orders/order.h"
#include "orders/ordertext.h"
#include "orders/othosthelperfo.h"
#include "platform/resource.h"
#include "session/appsession.h"
#include "wire/orderrequest.h"

using ordertext::Put;
using ordertext::PutWhole;

namespace {

// What each layout must hold for its fill (the last field read ends there).
constexpr size_t kOrderAnswerEnd = 264;
// The trade fill's last field, ten characters at 164, ends at 174, so this bound asks for more
// than the fill reads. It may be compared with the message only through AnswerHolds.
constexpr size_t kTradeAnswerEnd = 234;
// The last byte read is the third leg's position flag at 476, which lies within this length.
// Adding a field behind it means raising the bound first.
constexpr size_t kSpreadAnswerEnd = 480;
// The end time at 60 takes two bytes, which gives 62.
constexpr size_t kAuctionAnswerEnd = 62;


// This word fills the price of an order for the opening; the auction details use the separate text
// 61667.
constexpr unsigned kIdsMarketWord = 61573;     // "Market"
constexpr unsigned kIdsMinFill = 61695;        // "Min Fill"
constexpr unsigned kIdsDisclosed = 61696;      // "Disclosed"
constexpr unsigned kIdsTrigger = 61697;        // "TrgPrice"
constexpr unsigned kIdsOrderMod = 61698;       // "ORD MOD"
constexpr unsigned kIdsOrderCancel = 61699;    // "CXL ORDER"
constexpr unsigned kIdsRemarks = 61700;        // "Remarks"
constexpr unsigned kIdsTradeMod = 61764;       // "Press Confirm to Mod"
constexpr unsigned kIdsTradeCancel = 61765;    // "Press Confirm Key to Cancel"
constexpr unsigned kIdsMarketPrice = 61667;    // "MARKET"

using hostfields::DateText;
using hostfields::OrderFlags;
using hostfields::PriceText;

std::string Chars(const uint8_t* msg, size_t at, size_t width) { return hostfields::Text(msg, at, width); }

// The text is taken by value, so the caller's string keeps its padding and only the returned copy
// is trimmed.
std::string Cut(std::string text) {
    CUtility::TrimRightString(text);
    return text;
}

std::string Number(long value) { return std::to_string(value); }

int Precision(const std::string& symbol) { return gApp.m_Utility.GetSymbolPrecision(symbol); }

// A strike as the windows show it: "-1" for a future's negative strike.
std::string StrikeText(int32_t strike, const std::string& instrument, int decimals) {
    // Without this case a future's strike of -1 would be formatted as a price of minus one
    // hundredth. A negative strike of any other instrument still goes through PriceText.
    if (strike < 0 && instrument.rfind("FUT", 0) == 0) return "-1";
    return PriceText(strike, decimals);
}

// "MM:SS" cut to the field, whatever number of seconds the host sent.
template <size_t N>
void PutPeriod(char (&field)[N], int16_t seconds) {
    // The field's size is deduced from the array, so Put knows the limit without the caller
    // passing it. A value of 125 seconds becomes 02:05.
    char text[16] = {};
    CUtility::SecondsToMinSecText(seconds, text);
    Put(field, text);
}

}  // namespace

// ---- lengths ----

size_t COTHostHelperFO::AnswerLength(const uint8_t* msg, size_t received) {
    // A null buffer or one shorter than the header yields 0, which fails any length demand that is
    // not zero and keeps the length field from being read.
    if (msg == nullptr || received < static_cast<size_t>(kHostHeaderLength)) return 0;
    // The cast keeps a length above 32767 positive; as a signed value it would turn into a huge
    // size. With 300 in the header and 280 bytes received, the result is 280.
    return std::min<size_t>(static_cast<uint16_t>(HostI16(msg, 38)), received);
}

// Each fill calls this before its first write, which is what lets a refused answer leave the
// record as it was. The name passed in only identifies the fill in the log.
bool COTHostHelperFO::AnswerHolds(const uint8_t* msg, size_t received, size_t needed, const char* what) {
    const size_t have = AnswerLength(msg, received);
    if (have >= needed) return true;
    // Only the code and the lengths: the answer may carry a PAN.
    CUtility::LogApplicationError(std::string(what) + ": answer " +
                                  std::to_string(have >= 12 ? HostI16(msg, 10) : 0) + " holds " + std::to_string(have) +
                                  " bytes of the " + std::to_string(needed) + " it must hold; refused");
    return false;
}

// ---- the handlers of the classifier ----

int COTHostHelperFO::HandleOrderResponseB(const uint8_t* msg, size_t received, ORDER_INFO* record, std::string& text) {
    // A refusal by the host ends here with its error text, and the record is not touched. The
    // result is 1 only if a fill succeeded; in both other cases it is 0 and the text says why.
    if (HostI16(msg, 12) != 0) {
        text = GetResponseErrorText(msg, 1, AnswerLength(msg, received));
        return 0;
    }
    // The book number selects the fill, because the auction book uses the good-till field at 148
    // for its auction number and has no expiry or strike to read.
    const bool filled = WireI16(msg, 116) == kBookAuction ? FillOrderInfoFromAuctionOrder(msg, received, record, text)
                                                          : FillOrderInfoFromHostOrder(msg, received, record, text);
    // A failed fill leaves the text alone, so the notice of an incomplete reply has to be set
    // here.
    if (!filled) text = kIncompleteReplyText;
    return filled ? 1 : 0;
}

// This is the trade counterpart of HandleOrderResponseB, with the same results and texts. There is
// one layout for all books, so no book is looked at.
int COTHostHelperFO::HandleOrderResponseA(const uint8_t* msg, size_t received, ORDER_INFO* record, std::string& text) {
    if (HostI16(msg, 12) != 0) {
        text = GetResponseErrorText(msg, 1, AnswerLength(msg, received));
        return 0;
    }
    if (!FillOrderInfoFromHostTrade(msg, received, record, text)) {
        text = kIncompleteReplyText;
        return 0;
    }
    return 1;
}

// ---- orders ----

namespace {

// What the regular and the auction book's fills share.
void FillCommonOrderFields(const uint8_t* msg, ORDER_INFO* r, uint16_t flags, int decimals) {
    // The caller must have checked the length already, since nothing is checked here. Several
    // fields are written only if their flag or mark is present and otherwise keep their content,
    // so the record should come in prepared.
    r->dOrderNumber = WireDouble(msg, 98);
    r->lEntryDateTime = WireI32(msg, 152);
    r->lLastModified = WireI32(msg, 160);
    r->lVolFilledToday = WireI32(msg, 136);
    // Only 2 is taken as a sell; every other value is recorded as a buy.
    r->iBuySell = WireI16(msg, 118) == 2 ? 2 : 1;
    r->lToken = WireI32(msg, 54);
    Put(r->cInstrumentName, Chars(msg, 58, 6));
    Put(r->cSymbol, Cut(Chars(msg, 64, 10)));
    Put(r->cQuantity, Number(WireI32(msg, 128)));

    const int32_t price = WireI32(msg, 140);
    // The opening flag is tested first, so an order that also carries the market flag is still
    // recorded as 'A' and shows the word instead of a number.
    if (flags & orderreq::kFlagAtOpen) {
        r->cOrderKind = 'A';
        Put(r->cPrice, LoadString(kIdsMarketWord));
    } else {
        // A market order is recognised by its flag or by either of two extreme price values. The
        // price text on the next line is formatted from the number in every case, also for kind
        // 'M'.
        r->cOrderKind = (flags & orderreq::kFlagMarket) || price == 0x7FFFFFFF || price == static_cast<int32_t>(0x80000001) ? 'M' : 'L';
        Put(r->cPrice, PriceText(price, decimals));
    }

    const int16_t proClient = WireI16(msg, 214);
    const std::string account = Chars(msg, 106, 10);
    r->iProClient = proClient == 1 ? orderrec::kClient : orderrec::kOwnAccount;
    if (proClient == 0) {
        const bool own = account.substr(0, 5) == Chars(msg, 172, 5);
        r->iProClient = own ? orderrec::kClient : orderrec::kOwnAccount;
        if (own) PutWhole(r->cAccountNumber, account);
    }
    if (proClient == 1) PutWhole(r->cAccountNumber, account);

    const int32_t goodTill = WireI32(msg, 148);
    // The flags are tested in a fixed order and the first match wins. Only if none is set does the
    // number decide: 7 is stored as a count of days, as is 999, while anything from 1000 on is
    // read as exchange seconds and stored as a date.
    if (flags & orderreq::kFlagDay) {
        r->iValidity = orderrec::kValidityDay;
    } else if (flags & orderreq::kFlagGtc) {
        r->iValidity = orderrec::kValidityGtc;
    } else if (flags & orderreq::kFlagIoc) {
        r->iValidity = orderrec::kValidityIoc;
    } else if (goodTill > 999) {
        r->iValidity = orderrec::kValidityGoodTillDate;
        Put(r->cGoodTillDate, DateText(goodTill));
    } else {
        r->iValidity = orderrec::kValidityGoodTillDays;
        // Up to three digits fill the field; its readers stop at its width.
        PutWhole(r->cGoodTillDays, Number(goodTill));
    }
    r->iHostOrderFlag = (flags & orderreq::kFlagHostOrder) ? 1 : 0;
    // Market-if-touched goes first, so an order with both flags is not recorded as a plain
    // stop-loss. With neither flag the field is left as it was.
    if (flags & orderreq::kFlagMarketIfTouched) r->iStopLossKind = orderrec::kStopLossMarketIfTouched;
    else if (flags & orderreq::kFlagStopLoss) r->iStopLossKind = orderrec::kStopLossPlain;
    const int16_t book = WireI16(msg, 116);
    if (flags & orderreq::kFlagAllOrNone) r->iTermsFlag = orderrec::kTermsAon;
    // The minimum fill overrides an all-or-none mark set just before. A stop-loss order without a
    // minimum gets the field's label as placeholder text.
    if (flags & orderreq::kFlagMinFill) {
        r->iTermsFlag = orderrec::kTermsMinFill;
        Put(r->cMinFillQty, Number(WireI32(msg, 156)));
    } else if (book == kBookStopLoss) {
        Put(r->cMinFillQty, LoadString(kIdsMinFill));
    }
    if (book == kBookNegotiated) Put(r->cOpBrokerId, Cut(Chars(msg, 86, 5)));
    // The value at 124 only decides whether a volume is shown; the number displayed is the one at
    // 120. If 124 is zero the field shows its label.
    if (WireI32(msg, 124) != 0) Put(r->cDisclosedVol, Number(WireI32(msg, 120)));
    else Put(r->cDisclosedVol, LoadString(kIdsDisclosed));

    r->cOpenClose = static_cast<char>(msg[201]);
    r->cCoverUncover = 'U';
    const std::string remarks = Cut(Chars(msg, 177, 24));
    // A remark whose first character is blank counts as absent and is replaced by the label, even
    // if text follows later in the field.
    Put(r->cOERemarks, msg[177] == ' ' ? LoadString(kIdsRemarks) : remarks);
    Put(r->cParticipant, Cut(Chars(msg, 202, 12)));
    r->cInitiatorFlag = static_cast<char>(msg[40]);
    r->iAuctionField = WireI16(msg, 216);
    PutPeriod(r->cAuctionStartTime, WireI16(msg, 42));
    PutPeriod(r->cAuctionEndTime, WireI16(msg, 44));
    Put(r->cTraderId, Number(WireI32(msg, 168)));
    Put(r->cBranchId, Number(WireI16(msg, 166)));
    // Byte 218: bit 1 is the record's bit 0, bit 0 its bit 1.
    const uint8_t kinds = msg[218];
    // The two bits change places: 1 becomes 2, 2 becomes 1, and 3 stays 3. The higher bits of the
    // byte are dropped.
    r->iOrderTypeFlags = static_cast<int16_t>(((kinds >> 1) & 1) | ((kinds & 1) << 1));
}

// The action must already be in the record, since the fills do not set it. Anything but a
// modification gets the cancellation text.
std::string OrderText(const ORDER_INFO* r) {
    return LoadString(r->nAction == kActionModify ? kIdsOrderMod : kIdsOrderCancel);
}

}  // namespace

bool COTHostHelperFO::FillOrderInfoFromHostOrder(const uint8_t* msg, size_t received, ORDER_INFO* r, std::string& text) {
    // The null test stands before the length check, so a missing record is refused without a log
    // entry.
    if (r == nullptr || !AnswerHolds(msg, received, kOrderAnswerEnd, "FillOrderInfoFromHostOrder")) return false;
    const uint16_t flags = OrderFlags(msg);
    const std::string instrument = Chars(msg, 58, 6);
    const std::string symbol = Cut(Chars(msg, 64, 10));
    // The precision is looked up once by the trimmed symbol and then used for the price, the
    // strike and the trigger, so all three show the same decimals.
    const int decimals = Precision(symbol);
    r->lExtraValue = WireI32(msg, 250);
    r->iExtraFlag = WireI16(msg, 254);
    // The host's reference goes back with a modification or cancellation as it came.
    std::memcpy(r->cHostEcho, msg + 256, sizeof r->cHostEcho);
    FillCommonOrderFields(msg, r, flags, decimals);

    // The expiry text without white space (the windows compare it as "DDMMMYYYY").
    std::string expiry = DateText(WireI32(msg, 74)).substr(0, 11);
    expiry.erase(std::remove_if(expiry.begin(), expiry.end(), [](char c) { return CUtility::IsSpace(c) != 0; }),
                 expiry.end());
    Put(r->cExpiryDate, expiry);
    Put(r->cStrikePrice, StrikeText(WireI32(msg, 78), instrument, decimals));
    Put(r->cOptionType, Chars(msg, 82, 2));
    const int16_t proClient = WireI16(msg, 214);
    // The PAN is copied only for the marks 1 and 2; for any other mark the record's field is not
    // written.
    if (proClient == 1 || proClient == 2) PutWhole(r->cPan, Chars(msg, 240, 10));
    const int32_t trigger = WireI32(msg, 144);
    // PriceText pads to the left to align the number, so the padding is removed for the edit
    // field. A trigger of zero is shown as the label.
    if (trigger != 0) Put(r->cTriggerPrice, ordertext::Trimmed(PriceText(trigger, decimals)));
    else Put(r->cTriggerPrice, LoadString(kIdsTrigger));

    const int16_t book = WireI16(msg, 116);
    // The window treats market-if-touched as a book of its own, while the host files it under
    // stop-loss; the flag separates them. A book number outside both tests leaves the record's
    // book unchanged.
    if (book == kBookStopLoss) r->iBookType = (OrderFlags(msg) & orderreq::kFlagMarketIfTouched) ? kBookMarketIfTouched : kBookStopLoss;
    else if (book == 1 || book == 2 || book == 4 || book == 5 || book == 7) r->iBookType = book;
    text = OrderText(r);
    return true;
}

bool COTHostHelperFO::FillOrderInfoFromAuctionOrder(const uint8_t* msg, size_t received, ORDER_INFO* r,
                                                    std::string& text) {
    if (r == nullptr || !AnswerHolds(msg, received, kOrderAnswerEnd, "FillOrderInfoFromAuctionOrder")) return false;
    const std::string symbol = Cut(Chars(msg, 64, 10));
    const int decimals = Precision(symbol);
    FillCommonOrderFields(msg, r, OrderFlags(msg), decimals);
    // The auction answer is not asked for series, expiry, strike or option type, so fixed values
    // take their place. XX is also the option text that the message lines leave out.
    Put(r->cSeries, "GS");
    Put(r->cExpiryDate, "-1");
    Put(r->cStrikePrice, "-1");
    Put(r->cOptionType, "XX");
    Put(r->cTriggerPrice, ordertext::Trimmed(PriceText(WireI32(msg, 144), decimals)));
    r->iBookType = kBookAuction;
    // The field at 148 holds the auction number here. FillCommonOrderFields reads the same field
    // as a good-till value when no validity flag is set.
    Put(r->cAuctionNumber, Number(WireI32(msg, 148)));
    text = OrderText(r);
    return true;
}

// ---- trades ----

bool COTHostHelperFO::FillOrderInfoFromHostTrade(const uint8_t* msg, size_t received, ORDER_INFO* r, std::string& text) {
    // The trade layout is separate from the order layout: the contract starts at 44 instead of 58,
    // so the offsets of the order fills cannot be reused.
    if (r == nullptr || !AnswerHolds(msg, received, kTradeAnswerEnd, "FillOrderInfoFromHostTrade")) return false;
    const std::string instrument = Cut(Chars(msg, 44, 6));
    const std::string symbol = Cut(Chars(msg, 50, 10));
    const int decimals = Precision(symbol);
    r->lToken = WireI32(msg, 40);
    r->lTradeNumber = WireI32(msg, 72);
    const int32_t quantity = WireI32(msg, 76);
    // One quantity goes to three places: two texts, and the number in lTradeQuantity, which stays
    // available without parsing the text.
    Put(r->cQuantity, Number(quantity));
    Put(r->cVolume, Number(quantity));
    r->lTradeQuantity = quantity;
    r->lTradePrice = WireI32(msg, 80);
    Put(r->cPrice, PriceText(r->lTradePrice, decimals));
    PutWhole(r->cAccountNumber, Chars(msg, 106, 10));
    PutWhole(r->cOpAccountNumber, Chars(msg, 116, 10));
    PutWhole(r->cTradeParticipant1, Chars(msg, 126, 12));
    PutWhole(r->cTradeParticipant2, Chars(msg, 138, 12));
    PutWhole(r->cTradePan1, Chars(msg, 154, 10));
    PutWhole(r->cTradePan2, Chars(msg, 164, 10));
    // The four side characters: the sell side's open/close, the buy side's two, the sell side's cover.
    r->cOpenClose = static_cast<char>(msg[85]);
    r->cTradeChar1 = static_cast<char>(msg[105]);
    // Both cover characters are fixed to 'U' and do not come from the message.
    r->cCoverUncover = 'U';
    r->cTradeChar2 = 'U';
    PutWhole(r->cTradeText1, Chars(msg, 90, 5));
    PutWhole(r->cTradeText2, Chars(msg, 95, 5));
    Put(r->cInstrumentName, instrument);
    Put(r->cSymbol, symbol);
    Put(r->cExpiryDate, DateText(WireI32(msg, 60)));
    Put(r->cStrikePrice, StrikeText(WireI32(msg, 64), instrument, decimals));
    Put(r->cOptionType, Chars(msg, 68, 2));
    r->cOrderKind = static_cast<char>(msg[84]);
    // The side is a digit character, so '1' becomes 1 and '2' becomes 2.
    r->iTradeSide = static_cast<int16_t>(msg[104] - '0');
    Put(r->cTraderId, Number(WireI32(msg, 100)));
    // Action 1 selects the prompt to modify; all other actions get the one to cancel.
    text = LoadString(r->nAction == 1 ? kIdsTradeMod : kIdsTradeCancel);
    return true;
}

// ---- auction details ----

bool COTHostHelperFO::FillOrderInfoFromAuctionInquiry(const uint8_t* msg, size_t received, ORDER_INFO* r) {
    if (r == nullptr || !AnswerHolds(msg, received, kAuctionAnswerEnd, "FillOrderInfoFromAuctionInquiry")) return false;
    Put(r->cSymbol, Cut(Chars(msg, 44, 10)));
    Put(r->cSeries, Cut(Chars(msg, 54, 2)));
    Put(r->cAuctionNumber, Number(WireI16(msg, 40)));
    r->iAuctionField = WireI16(msg, 56);
    PutPeriod(r->cAuctionStartTime, WireI16(msg, 58));
    PutPeriod(r->cAuctionEndTime, WireI16(msg, 60));
    // The record's own side must be set before the call, as it is compared with the initiator's
    // side from the answer. For a record with side 1, an answer of 1 gives 'C' and an answer of 2
    // gives 'S'; a record side other than 1 counts as 2.
    const int16_t own = r->iBuySell == 1 ? 1 : 2;
    r->cInitiatorFlag = WireI16(msg, 42) == own ? 'C' : 'S';
    Put(r->cPrice, LoadString(kIdsMarketPrice));
    return true;
}

// ---- spread and combination orders ----

bool COTHostHelperFO::FillMultiLegOrderRec(const uint8_t* msg, size_t received, MULTILEG_ORDER_REC* m) {
    // The check precedes the reset of the record, so a refused answer does not erase what the
    // window shows.
    if (m == nullptr || !AnswerHolds(msg, received, kSpreadAnswerEnd, "FillMultiLegOrderRec")) return false;
    *m = MULTILEG_ORDER_REC{};
    // Each entry gives where a leg's contract, quantity and position flag start. The rest of a
    // contract lies at fixed distances from its start, so it needs no entries.
    struct LegAt {
        size_t contract;
        size_t quantity;
        size_t position;
    };
    // Leg 1 has the single order's contract, volume and position flag.
    static constexpr LegAt kLegs[3] = {{58, 132, 201}, {324, 370, 396}, {404, 450, 476}};
    for (int i = 0; i < 3; ++i) {
        const LegAt& at = kLegs[i];
        MULTILEG_WINDOW_LEG& leg = m->Legs[i];
        Put(leg.cInstrumentName, Cut(Chars(msg, at.contract, 6)));
        // The distances match the single order: for leg 1, 58 plus 6, 16, 20 and 24 gives 64, 74,
        // 78 and 82. For leg 2 the symbol is at 330 and the expiry at 340.
        Put(leg.cSymbol, Cut(Chars(msg, at.contract + 6, 10)));
        leg.lExpiryDate = WireI32(msg, at.contract + 16);
        leg.lStrikePrice = WireI32(msg, at.contract + 20);
        Put(leg.cOptionType, Cut(Chars(msg, at.contract + 24, 2)));
        leg.lQuantity = WireI32(msg, at.quantity);
        leg.cMarks[0] = static_cast<char>(msg[at.position]);
        leg.cMarks[1] = 'U';
    }
    // The second leg's side decides the kind: a buying second leg is a buy spread.
    const bool buySpread = WireI16(msg, 360) == 1;
    m->lSpreadKind = buySpread ? 0 : 1;
    // The first two legs always get opposite sides, both derived from the second leg's side. The
    // third leg's side is not set here and keeps the value from the reset.
    m->Legs[0].lBuySell = buySpread ? 2 : 1;
    m->Legs[1].lBuySell = buySpread ? 1 : 2;
    // The loop must have run before this, because the first leg's symbol supplies the precision.
    // Only this leg receives a price.
    Put(m->Legs[0].cPrice, PriceText(WireI32(msg, 316), Precision(m->Legs[0].cSymbol)));

    const uint16_t flags = OrderFlags(msg);
    Put(m->cAccount, Cut(Chars(msg, 106, 10)));
    Put(m->cParticipant, Cut(Chars(msg, 202, 12)));
    Put(m->cPan, Chars(msg, 240, 10));
    m->lExtraValue = WireI32(msg, 250);
    m->iExtraFlag = WireI16(msg, 254);
    Put(m->cRemarks, Cut(Chars(msg, 177, 24)));
    // The mark is kept as the host sent it, unlike in the single order, where it is mapped to
    // client or own account.
    m->lClientMark = WireI16(msg, 214);
    m->lAonMark = (flags & orderreq::kFlagAllOrNone) ? 1 : 0;
    // This is the same bit of byte 218 that becomes bit 0 of iOrderTypeFlags in a single order;
    // the other bit is not used for spreads.
    m->iOrderFlagWord = (msg[218] & 0x02) ? 1 : 0;
    m->dOrderNumber = WireDouble(msg, 98);
    m->lLastModified = WireI32(msg, 160);
    // The bytes are copied without turning them, so the numbers in this field have no meaning as
    // values and must be sent back as they are.
    std::memcpy(m->lHostEcho, msg + 256, sizeof m->lHostEcho);
    m->lEntryDateTime = WireI32(msg, 152);
    m->lVolFilledToday = WireI32(msg, 136);
    m->iBranchId = WireI16(msg, 166);
    m->lTraderId = WireI32(msg, 168);
    m->iHostFlagMark = (flags & orderreq::kFlagHostOrder) ? 1 : 0;
    return true;
}
