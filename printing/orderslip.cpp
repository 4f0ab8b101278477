/*
 * Builds an order slip in two stages and prints it in one of two layouts. A fill function turns a
 * host confirmation or a stored row into one zeroed record, in which both sources use the same
 * codes, signs and units. TextsOf then turns that record into ready strings, which the four
 * formatters only place, along with a few of the record's own text fields. The market must stay
 * the same along the whole path, because it picks the byte offsets, the terms field with its bits,
 * and the price format.
 */
#include "printing/orderslip.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstring>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/ldb_order_info.h"
#include "platform/resource.h"
#include "printing/printhandler.h"
#include "printing/slipframe.h"
#include "session/appsession.h"

namespace {

// Where the two markets' confirmations hold the fields the slip takes from both.
struct ConfirmationLayout {
    // Byte offsets from the start of the message, except remarksLength, which is a count of
    // characters.
    size_t buySell, orderNumber, brokerId, symbol, book, volume, disclosed, terms, minFill, price, trigger,
        goodTill, proClient, account, opBroker, settlement, participant, remarks, remarksLength;
    // The entry time, or for the codes of lateCodes the time of the last change (a modification's
    // slip shows when it was modified, not when the order was entered).
    size_t entryTime, changeTime;
    // Both tables fill all seven places. A shorter list would be padded with zeros, and a message
    // with code 0 would then count as late.
    int16_t lateCodes[7];
    // Points at the terms field of the record that belongs to this market, so that FillFromLayout
    // can set it without asking which market it has.
    uint16_t OT_ORDER_SLIP_INFO::*termsField;
};
// The highest field read through this table is the settlement period, bytes 190 and 191 of the
// 212. The remarks run from 151 for 25 characters and end at 176, where the participant begins.
constexpr ConfirmationLayout kCMConfirmation{
    .buySell = 94, .orderNumber = 74, .brokerId = 146, .symbol = 54, .book = 92, .volume = 104, .disclosed = 96,
    .terms = 140, .minFill = 132, .price = 116, .trigger = 120, .goodTill = 124, .proClient = 188, .account = 82,
    .opBroker = 68, .settlement = 190, .participant = 176, .remarks = 151, .remarksLength = 25, .entryTime = 128,
    .changeTime = 136, .lateCodes = {9002, 2074, 2075, 2042, 2072, 2076, 2077},
    .termsField = &OT_ORDER_SLIP_INFO::iOrderTermsCM};
// The remarks are one character shorter here: 177 plus 24 is 201, the byte FillFromConfirmation
// reads as open or close. A length of 25 would pull that flag into the remarks.
constexpr ConfirmationLayout kConfirmation{
    .buySell = 118, .orderNumber = 98, .brokerId = 172, .symbol = 64, .book = 116, .volume = 128, .disclosed = 120,
    .terms = 164, .minFill = 156, .price = 140, .trigger = 144, .goodTill = 148, .proClient = 214, .account = 106,
    .opBroker = 86, .settlement = 216, .participant = 202, .remarks = 177, .remarksLength = 24, .entryTime = 152,
    .changeTime = 160, .lateCodes = {9002, 2074, 2075, 2231, 2042, 2072, 2076},
    .termsField = &OT_ORDER_SLIP_INFO::iOrderTermsCO};

// The record zeroed, then the fields both confirmations carry.
void FillFromLayout(const uint8_t* m, const ConfirmationLayout& at, OT_ORDER_SLIP_INFO* s) {
    using namespace slipframe;
    *s = OT_ORDER_SLIP_INFO{};
    // The transaction code decides two things later: which time is copied below and which title
    // TitleOf gives the slip.
    s->nTranscode = Code(m);
    s->iBuySell = BE16(m, at.buySell);
    s->dOrderNumber = BEDouble(m, at.orderNumber);
    // The count is the field's width in the message, and the target array is one byte larger (5
    // into 6, 10 into 11, 12 into 13), which leaves room for the terminator the formatters depend
    // on.
    CopyText(s->cBrokerId, m + at.brokerId, 5);
    CopyText(s->cSymbol, m + at.symbol, 10);
    s->iBookType = BE16(m, at.book);
    s->lVolume = BE32(m, at.volume);
    s->lDisclosedVol = BE32(m, at.disclosed);
    // Only this market's terms field is set and the other stays zero. TextsOf must therefore be
    // called with the matching co flag, or it sees an order without any terms.
    s->*at.termsField = Terms(m, at.terms);
    s->lMinFillQty = BE32(m, at.minFill);
    // Prices travel as hundredths, high byte first: the bytes 00 00 31 06 give 12550, which prints
    // as 125.50 with two decimals. Confirmations need no change of sign, unlike rows.
    s->lPrice = BE32(m, at.price);
    s->lTriggerPrice = BE32(m, at.trigger);
    s->lGoodTillDate = BE32(m, at.goodTill);
    s->iProClient = BE16(m, at.proClient);
    CopyText(s->cAccountNumber, m + at.account, 10);
    CopyText(s->cOpBrokerId, m + at.opBroker, 5);
    s->iSettlementPeriod = BE16(m, at.settlement);
    CopyText(s->cParticipant, m + at.participant, 12);
    // For example, a CM message with code 2074 takes its time from offset 136, while one with code
    // 2073 is not in the list and takes it from 128. Code 2231 counts as late in the CO table
    // only.
    const bool late = std::find(std::begin(at.lateCodes), std::end(at.lateCodes), s->nTranscode) !=
                      std::end(at.lateCodes);
    s->lOrderTime = BE32(m, late ? at.changeTime : at.entryTime);
    CopyText(s->cOERemarks, m + at.remarks, at.remarksLength);
}

// Maps a row's status to the transaction code a confirmation would carry, so that both sources
// share TitleOf. An unlisted status gives 0, which is titled as a rejection, and so is 2231.
int16_t CodeOfRowStatus(int16_t status) {
    switch (status) {
    case 1: return 2073;
    case 2: return 2074;
    case 5: return 2075;
    case 6: return 2231;
    case 7: return 2042;
    case 8: return 2072;
    default: return 0;
    }
}

// The part the two rows share.
void FillFromAnyRow(const ldb_order_info& row, OT_ORDER_SLIP_INFO* s, bool co) {
    // The same term has a different bit in each market: all-or-none is 0x0002 in CM and 0x0001 in
    // CO. The bits set below must come from the table TextsOf will use to read them.
    const OrderTermBits& bits = co ? kTermsCO : kTermsCM;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&row);
    // The order time is not set in this function, because the two markets differ on the statuses
    // that take the time of the last change. Each caller sets it afterwards.
    s->nTranscode = CodeOfRowStatus(row.iOrderTradeStatus);
    s->dOrderNumber = row.dOrderNumber;
    slipframe::CopyText(s->cSymbol, row.cSymbol, sizeof row.cSymbol);
    // The row's remaining disclosed and total quantities stand at 60 and 64.
    std::memcpy(&s->lDisclosedVol, bytes + 60, 4);
    // The quantity is what remains of the order, so a partly traded order prints its remainder.
    std::memcpy(&s->lVolume, bytes + 64, 4);
    // A buy row keeps its prices negated.
    s->lPrice = row.iBuySell != 2 ? -row.lPrice : row.lPrice;
    // The trigger follows the same sign rule as the price: a buy row holding -12550 gives 12550,
    // and a row with side 2 is taken as it stands. A zero stays zero, so the callers can still
    // test for a missing trigger.
    s->lTriggerPrice = row.iBuySell != 2 ? -row.lTriggerPrice : row.lTriggerPrice;
    s->lGoodTillDate = row.lGoodTillDate;
    s->lMinFillQty = row.lMinFillQty;
    slipframe::CopyText(s->cBrokerId, row.cBrokerId, sizeof row.cBrokerId);
    slipframe::CopyText(s->cOpBrokerId, row.cOpBrokerId, sizeof row.cOpBrokerId);
    s->iBuySell = row.iBuySell;
    s->iProClient = row.iProClient;
    slipframe::CopyText(s->cAccountNumber, row.cAccountNumber, sizeof row.cAccountNumber);
    s->iBookType = row.iBookType;
    slipframe::CopyText(s->cOERemarks, row.cOERemarks, sizeof row.cOERemarks);
    s->iSettlementPeriod = row.iSettlementPeriod;
    // Each of the three characters adds at most one bit, and an unlisted character adds none. For
    // example '1', '0', '2' mean all-or-none, day and market price: 0x0001 + 0x0008 + 0x0040 =
    // 0x0049 in CO, but 0x0002 + 0x0010 + 0x0040 = 0x0052 in CM.
    uint16_t terms = 0;
    if (row.cTermsCharA == '1') terms |= bits.aon;
    else if (row.cTermsCharA == '0') terms |= bits.mf;
    if (row.cTermsCharB == '0') terms |= bits.day;
    else if (row.cTermsCharB == '1') terms |= bits.ioc;
    else if (row.cTermsCharB == '2') terms |= bits.gtc;
    if (row.cTermsCharC == '2') terms |= bits.mkt;
    else if (row.cTermsCharC == '1') terms |= bits.ato;
    // The stop-loss and mit bits are still missing here, since the row's characters do not carry
    // them. The callers derive them from the trigger price or the book type.
    if (co) s->iOrderTermsCO = terms;
    else s->iOrderTermsCM = terms;
}



// Reads up to the terminating zero, so the field must be terminated.
std::string Str(const char* field) { return field; }

}  // namespace

namespace orderslip {

// The record may come in uninitialised, because FillFromLayout zeroes it. That is also why the CM
// fields are set after that call: anything written before it would be wiped.
void FillFromCMConfirmation(const uint8_t* m, OT_ORDER_SLIP_INFO* s) {
    FillFromLayout(m, kCMConfirmation, s);
    slipframe::CopyText(s->cSeries, m + 64, 2);
    s->iAuctionNumber = slipframe::BE16(m, 66);
    s->cAuctionParticipantType = static_cast<char>(m[40]);
}

// Adds the contract fields to the common ones. The message must reach at least to byte 218, the
// last one read here.
void FillFromConfirmation(const uint8_t* m, OT_ORDER_SLIP_INFO* s) {
    FillFromLayout(m, kConfirmation, s);
    slipframe::CopyText(s->cInstrumentName, m + 58, 6);
    s->lExpiryDate = slipframe::BE32(m, 74);
    s->lStrikePrice = slipframe::BE32(m, 78);
    slipframe::CopyText(s->cOptionType, m + 82, 2);
    s->cOpenClose = static_cast<char>(m[201]);
    // The message supplies no value for this field, so a slip made from a confirmation prints
    // UNCOVERED. A slip made from a row prints the row's own flag.
    s->cCoverUncover = 'U';
    // Exchanges the two low bits of the byte: 1 becomes 2, 2 becomes 1, while 0 and 3 stay. The
    // higher bits are masked off, so the result lies between 0 and 3.
    const uint8_t boc = m[218] & 3;
    s->iBocCol = boc == 3 ? 3 : boc == 2 ? 1 : boc == 1 ? 2 : 0;
}

// The row counterpart of FillFromCMConfirmation. It leaves the auction participant type at zero,
// and TextsOf then prints that field empty.
void FillFromCMRow(const ldb_order_info& row, OT_ORDER_SLIP_INFO* s) {
    *s = OT_ORDER_SLIP_INFO{};
    FillFromAnyRow(row, s, false);
    slipframe::CopyText(s->cSeries, row.cSeries, sizeof row.cSeries);
    const int16_t st = row.iOrderTradeStatus;
    // These statuses map to 2074, 2075, 2042 and 2072, which are also in the CM list of late
    // codes. A row and a confirmation of the same event thus choose the same kind of time.
    s->lOrderTime = st == 2 || st == 5 || st == 7 || st == 8 ? row.lLastModified : row.lFirstEntryTime;
    // A CM row has a participant field for each side, and the slip shows the one on the order's
    // own side.
    if (row.iBuySell == 1) slipframe::CopyText(s->cParticipant, row.cBuyParticipant, sizeof row.cBuyParticipant);
    else slipframe::CopyText(s->cParticipant, row.cSellParticipant, sizeof row.cSellParticipant);
    s->iAuctionNumber = row.iAuxKeyField;
    // A CM order with a trigger price is taken to be a stop-loss order. Without this bit TextsOf
    // would print the trigger as None.
    if (s->lTriggerPrice != 0) s->iOrderTermsCM |= kTermsCM.stopLoss;
}

// The row counterpart of FillFromConfirmation, with the cover flag and the order type taken from
// the row as stored.
void FillFromRow(const ldb_order_info& row, OT_ORDER_SLIP_INFO* s) {
    *s = OT_ORDER_SLIP_INFO{};
    FillFromAnyRow(row, s, true);
    slipframe::CopyText(s->cInstrumentName, row.cInstrumentName, sizeof row.cInstrumentName);
    s->lExpiryDate = row.iBookType == 7 ? 0 : row.lExpiryDate;
    s->lStrikePrice = row.lStrikePrice;
    slipframe::CopyText(s->cOptionType, row.cOptionType, sizeof row.cOptionType);
    const int16_t st = row.iOrderTradeStatus;
    // Status 6 counts as a late one here but not in FillFromCMRow, just as its code 2231 stands
    // only in the CO list of late codes.
    s->lOrderTime = st == 2 || st == 5 || st == 6 || st == 7 || st == 8 ? row.lLastModified : row.lFirstEntryTime;
    slipframe::CopyText(s->cParticipant, row.cParticipant, sizeof row.cParticipant);
    s->cOpenClose = row.cOpenClose;
    s->cCoverUncover = row.cCoverUncover;
    s->iBocCol = static_cast<uint16_t>(row.iAddlFlags);
    // In book 3 the terms flag separates the two kinds of trigger order, and one of the two bits
    // is set even when the trigger is zero. In other books a trigger other than zero means
    // stop-loss.
    if (row.iBookType == 3) s->iOrderTermsCO |= row.iTermsFlag == 1 ? kTermsCO.mit : kTermsCO.stopLoss;
    else if (row.lTriggerPrice != 0) s->iOrderTermsCO |= kTermsCO.stopLoss;
}

// The default covers 2231, the 0 of an unknown row status and any other code.
std::string TitleOf(int16_t transcode) {
    switch (transcode) {
    case 2073: return "ORDER CONFIRMATION SLIP";
    case 2074: return "ORDER MODIFICATION SLIP";
    case 2075: return "ORDER CANCELLATION SLIP";
    case 2072: return "ORDER CANCELLATION REJECTION SLIP";
    case 2042: return "ORDER MODIFICATION REJECTION SLIP";
    default: return "ORDER REJECTION SLIP";
    }
}

// Turns codes into words once for all four formatters. Fields that do not apply to the order
// become "None " or an empty string, so the formatters can print them without testing. It fills
// some texts only one market prints.
OrderSlipTexts TextsOf(const OT_ORDER_SLIP_INFO& s, bool co) {
    const OrderTermBits& b = co ? kTermsCO : kTermsCM;
    const uint16_t terms = co ? s.iOrderTermsCO : s.iOrderTermsCM;
    // A term that a market lacks has the bit 0, as mit does in CM, and is reported as absent.
    const auto has = [&](uint16_t bit) { return bit != 0 && (terms & bit) != 0; };
    std::string coFormat;
    if (co) BuildFloatFormat(coFormat, -1, gApp.m_Utility.GetSymbolPrecision(s.cSymbol), TRUE);
    // The value is divided by 100 in both markets, and only the number of decimals differs: always
    // two in CM, the symbol's own precision in CO. In CM 12550 becomes 125.50.
    const auto price = [&](int32_t hundredths) { return slipframe::Fixed(co ? coFormat.c_str() : "%.2f", hundredths / 100.0); };

    OrderSlipTexts t;
    t.title = TitleOf(s.nTranscode);
    t.side = s.iBuySell == 1 ? "BUY" : "SELL";
    t.book = slipframe::BookAbbreviation(s.iBookType, co && has(b.mit));
    // The order of the tests matters: a market or ATO order shows the word even if a price came
    // with it. A zero price becomes ATA in book 7 only, and in other books it is printed as a
    // number.
    if (has(b.mkt)) t.price = "MKT";
    else if (has(b.ato)) t.price = "ATO";
    else if (s.lPrice != 0 || s.iBookType != 7) t.price = price(s.lPrice);
    else t.price = "ATA";
    t.trigger = has(b.stopLoss) || (co && has(b.mit)) ? price(s.lTriggerPrice) : "None ";
    // A duration term wins over the date field. Without one, a value above 999 is converted as a
    // date in seconds and a smaller one is a number of days, so 30 gives "30 Days".
    if (has(b.gtc)) t.duration = "GTC";
    else if (has(b.day)) t.duration = "DAY";
    else if (has(b.ioc)) t.duration = "IOC";
    else if (s.lGoodTillDate > 999) {
        char date[16] = {};
        CUtility::SecondsToDateText(s.lGoodTillDate, date);
        t.duration = date;
    } else {
        t.duration = slipframe::Num(s.lGoodTillDate) + " Days";
    }
    t.disclosed = s.lDisclosedVol != 0 ? slipframe::Num(s.lDisclosedVol) : "None ";
    // Both the term and a quantity are needed. A quantity sent without the minimum-fill bit is not
    // shown.
    t.minFill = has(b.mf) && s.lMinFillQty != 0 ? slipframe::Num(s.lMinFillQty) : "None ";
    t.aon = has(b.aon);
    t.quantity = slipframe::Num(s.lVolume);
    // The order number is held as a double, and "%.0f" prints it in full, without decimals or an
    // exponent.
    t.orderNumber = slipframe::Fixed("%.0f", s.dOrderNumber);
    // The counterparty has a meaning in book 4 only, and the auction fields below in book 7 only.
    // Elsewhere they stay empty, although the record may hold values.
    t.counterParty = s.iBookType == 4 ? Str(s.cOpBrokerId) : "";
    t.auctionNumber = s.iBookType == 7 ? slipframe::Num(s.iAuctionNumber) : "";
    if (s.iBookType == 7 && s.cAuctionParticipantType != 0)
        t.participantType = slipframe::Printable(std::string(1, s.cAuctionParticipantType));
    t.settlement = slipframe::Num(s.iSettlementPeriod);
    if (s.iBookType != 7) {
        char date[16] = {};
        CUtility::FormatDateTime(s.lExpiryDate, date, nullptr);
        t.expiry = date;
    }
    // Only a negative strike means that there is none, so a strike of 0 counts as present. CM
    // records leave the field at 0 and get the flag too, but the CM formatters do not use it.
    t.hasStrike = s.lStrikePrice >= 0;
    if (t.hasStrike && co) t.strike = price(s.lStrikePrice);
    t.openClose = s.cOpenClose == 'O' ? "OPEN" : "CLOSE";
    t.cover = s.cCoverUncover == 'U' ? "UNCOVERED" : "COVERED";
    // The cast gives back the signed value a row's flags had before the record stored them
    // unsigned.
    t.orderType = CUtility::GetBocColText(static_cast<int16_t>(s.iBocCol), "None");
    t.orderTime = slipframe::TimeText(s.lOrderTime);
    // The day of printing, which can be later than the day of the order when an old row is printed
    // again.
    t.printDate = slipframe::Today();
    return t;
}

}  // namespace orderslip

using orderslip::OrderSlipTexts;

namespace {


// Any value other than 1 or 2 gives an empty text, so the one-line slips then show nothing between
// "for" and "A/C:".
std::string ProClientText(int16_t proClient) { return proClient == 1 ? "CLI" : proClient == 2 ? "PRO" : ""; }

// " : CLI" or " : PRO"; another value prints nothing.
std::string TabularProClient(int16_t proClient) {
    return proClient == 1 || proClient == 2 ? " : " + ProClientText(proClient) : "";
}

// Both markets' tabular slips: the title, the print date, the order number and time.
void TabularOrderHeading(slipframe::CTabularSlip& page, const OrderSlipTexts& t) {
    page.Title(2, t.title);
    page.Text(4, 54, true, slipframe::Caption(65000));
    page.Text(4, 59, false, " : " + t.printDate);
    page.Text(5, 4, true, slipframe::Caption(65001));
    page.Text(5, 14, false, " : " + t.orderNumber);
    page.Text(6, 4, true, slipframe::Caption(65002));
    page.Text(6, 14, false, " : " + t.orderTime);
}

}  // namespace

// The switch is read as the slip prints: a slip still waiting when the dealer changes the
// format prints in the new one.
void COTPrintHandler::PrintOrder(const OT_ORDER_SLIP_INFO& slip, bool cm, const std::atomic<int32_t>& tabular) {
    if (tabular.load() != 0) {
        if (cm) PrintCMOrderTabular(slip);
        else PrintOrderTabular(slip);
    } else if (cm) {
        PrintCMOrderOneLine(slip);
    } else {
        PrintOrderOneLine(slip);
    }
}

// Host confirmations follow the session's tabular switch. The row slips below use m_RowTabular
// instead, which the print window sets from the posted message just before it prints.
void COTPrintHandler::PrintCMOrderSlip(const uint8_t* msg) {
    OT_ORDER_SLIP_INFO slip;
    orderslip::FillFromCMConfirmation(msg, &slip);
    PrintOrder(slip, true, gApp.m_bTabularSlip);
}

void COTPrintHandler::PrintCMOrderRowSlip(const ldb_order_info* row) {
    OT_ORDER_SLIP_INFO slip;
    orderslip::FillFromCMRow(*row, &slip);
    PrintOrder(slip, true, m_RowTabular);
}

void COTPrintHandler::PrintOrderSlip(const uint8_t* msg) {
    OT_ORDER_SLIP_INFO slip;
    orderslip::FillFromConfirmation(msg, &slip);
    PrintOrder(slip, false, gApp.m_bTabularSlip);
}

void COTPrintHandler::PrintOrderRowSlip(const ldb_order_info* row) {
    OT_ORDER_SLIP_INFO slip;
    orderslip::FillFromRow(*row, &slip);
    PrintOrder(slip, false, m_RowTabular);
}

void COTPrintHandler::PrintCMOrderOneLine(const OT_ORDER_SLIP_INFO& s) {
    using slipframe::Joined;
    const OrderSlipTexts t = orderslip::TextsOf(s, false);
    // All-or-none and a minimum fill share one place on the slip, and all-or-none wins. Both
    // branches are views, so no temporary string is made that would die before the line is built.
    // The view points into t, which outlives it.
    const std::string_view terms = t.aon ? std::string_view("AON") : std::string_view(t.minFill);
    std::vector<std::string> lines;
    lines.reserve(6);
    // The padding keeps what follows in place: a quantity of 500 is filled to nine characters with
    // six spaces.
    lines.push_back(Joined("\n\r", t.side, " Order:", t.orderNumber, " of TM:", s.cBrokerId, " ", s.cSymbol, " ",
                           s.cSeries, " ", t.book, " for Qty:", slipframe::Padded("%-9s", t.quantity), "\n\r"));
    lines.push_back(Joined("\r(DQ:", t.disclosed, "MF/AON:", terms, ") @Price:", t.price, " (Trg:", t.trigger,
                           ") Dur:", t.duration, " \n\r"));
    lines.push_back(Joined("\rfor ", ProClientText(s.iProClient), " A/C:", s.cAccountNumber, " CPId:", t.counterParty,
                           " AucNo:", t.auctionNumber, " Part Type:", t.participantType,
                           " Sett Period:", t.settlement, " \n\r"));
    lines.push_back(Joined("\rSettlor:", s.cParticipant, " ", t.title, " at:", t.orderTime, " \n\r"));
    lines.push_back(Joined("\rRemarks:", slipframe::Padded("%-25s", s.cOERemarks), "\n\r"));
    slipframe::PrintOneLine(*this, std::move(lines));
}

void COTPrintHandler::PrintOrderOneLine(const OT_ORDER_SLIP_INFO& s) {
    using slipframe::Joined;
    const OrderSlipTexts t = orderslip::TextsOf(s, true);
    const std::string_view terms = t.aon ? std::string_view("AON") : std::string_view(t.minFill);
    std::vector<std::string> lines;
    lines.reserve(6);
    lines.push_back(Joined("\n\r", t.title, " at:", t.orderTime, " on:", t.printDate, " ", t.openClose, " ", t.cover,
                           " ", t.side, "\n\r"));
    // The strike and the option type are printed together or not at all, so a contract without a
    // strike leaves no gap in the line.
    if (t.hasStrike)
        lines.push_back(Joined("\rOrder:", t.orderNumber, " of TM:", s.cBrokerId, " ", s.cInstrumentName, " ",
                               s.cSymbol, " ", t.expiry, " ", t.strike, " ", s.cOptionType, " ", t.book, " \n\r"));
    else
        lines.push_back(Joined("\rOrder:", t.orderNumber, " of TM:", s.cBrokerId, " ", s.cInstrumentName, " ",
                               s.cSymbol, " ", t.expiry, " ", t.book, " \n\r"));
    // The price is set to the right here: a text of six characters gets three spaces in front of
    // it.
    lines.push_back(Joined("\rfor Qty:", slipframe::Padded("%-9s", t.quantity), "(DQ:", t.disclosed, "MF/AON:", terms,
                           ") @Price:", slipframe::Padded("%9s", t.price), " (Trg:", t.trigger, ") \n\r"));
    lines.push_back(Joined("\rDur:", t.duration, " OrdType:", t.orderType, " for A/C:", s.cAccountNumber,
                           " CPId:", t.counterParty, " Participant:", s.cParticipant, "\n\r"));
    lines.push_back(Joined("\rRemarks:", s.cOERemarks, "\n\r"));
    slipframe::PrintOneLine(*this, std::move(lines));
}

void COTPrintHandler::PrintCMOrderTabular(const OT_ORDER_SLIP_INFO& s) {
    slipframe::CTabularSlip page(*this, "RAZEVuro - Order Confirmation Slip");
    // A page that did not start gets no text, and the function returns before the texts are built.
    if (!page.Started()) return;
    const OrderSlipTexts t = orderslip::TextsOf(s, false);
    TabularOrderHeading(page, t);
    page.Text(7, 4, true, slipframe::Caption(65003));
    page.Text(7, 14, false, TabularProClient(s.iProClient));
    page.Text(7, 24, true, slipframe::Caption(65004));
    page.Text(7, 31, false, " : " + std::string(s.cAccountNumber));
    page.Text(9, 4, true, slipframe::Caption(65005));
    // Pairs of a column and a caption's string number. The values in row 14 stand in these
    // columns, except the duration, which starts one column further left.
    const int heads11[][2] = {{4, 65006}, {14, 65007}, {40, 65008}, {50, 65012}, {60, 65009}, {70, 65010}};
    for (const auto& h : heads11) page.Text(11, h[0], true, slipframe::Caption(static_cast<UINT>(h[1])));
    page.Text(12, 70, true, slipframe::Caption(65011));
    page.Text(14, 4, false, t.side);
    page.Text(14, 14, false, std::string(s.cSymbol) + " " + s.cSeries);
    page.Text(14, 40, false, t.price);
    page.Text(14, 50, false, t.quantity);
    page.Text(14, 60, false, t.book);
    page.Text(14, 69, false, t.duration);
    page.Text(16, 4, true, slipframe::Caption(65013));
    // The captions of this table are stacked over rows 18 to 20, and a column with a shorter
    // caption is simply absent from the later rows. The values in row 22 use the same eight
    // columns, so a column must be moved in all of them together.
    const int heads18[][2] = {{4, 65014},  {14, 65015}, {24, 65016}, {34, 65017},
                              {44, 65018}, {54, 65019}, {64, 65020}, {74, 65021}};
    for (const auto& h : heads18) page.Text(18, h[0], true, slipframe::Caption(static_cast<UINT>(h[1])));
    const int heads19[][2] = {{4, 65022}, {14, 65023}, {24, 65024}, {44, 65025}, {54, 65026}, {64, 65027}};
    for (const auto& h : heads19) page.Text(19, h[0], true, slipframe::Caption(static_cast<UINT>(h[1])));
    page.Text(20, 4, true, slipframe::Caption(65028));
    page.Text(22, 4, false, t.trigger);
    page.Text(22, 14, false, t.disclosed);
    page.Text(22, 24, false, t.minFill);
    page.Text(22, 34, false, t.aon ? "YES" : "NO");
    page.Text(22, 44, false, t.auctionNumber);
    page.Text(22, 54, false, t.participantType);
    page.Text(22, 64, false, t.settlement);
    page.Text(22, 74, false, t.counterParty);
    page.Text(24, 4, true, slipframe::Caption(65029));
    page.Text(24, 24, true, slipframe::Caption(65030));
    page.Text(26, 4, false, s.cParticipant);
    page.Text(26, 24, false, s.cOERemarks);
}

void COTPrintHandler::PrintOrderTabular(const OT_ORDER_SLIP_INFO& s) {
    slipframe::CTabularSlip page(*this, "ZORTCO - Order Confirmation Slip");
    if (!page.Started()) return;
    const OrderSlipTexts t = orderslip::TextsOf(s, true);
    TabularOrderHeading(page, t);
    page.Text(7, 4, true, slipframe::Caption(65004));
    page.Text(7, 14, false, " : " + std::string(s.cAccountNumber));
    page.Text(8, 4, true, slipframe::Caption(65031));
    page.Text(8, 19, false, TabularProClient(s.iProClient));
    page.Text(10, 4, true, slipframe::Caption(65005));
    page.Text(12, 4, true, slipframe::Caption(65032));
    page.Text(12, 22, true, slipframe::Caption(65033));
    page.Text(12, 34, true, slipframe::Caption(65034));
    // The captions and the values below test the same flag, so a contract without a strike shows
    // neither.
    if (t.hasStrike) {
        page.Text(12, 44, true, slipframe::Caption(65035));
        page.Text(12, 59, true, slipframe::Caption(65036));
    }
    page.Text(13, 4, false, s.cInstrumentName);
    page.Text(13, 22, false, s.cSymbol);
    page.Text(13, 34, false, t.expiry);
    if (t.hasStrike) {
        page.Text(13, 44, false, t.strike);
        page.Text(13, 59, false, s.cOptionType);
    }
    page.Text(15, 4, true, slipframe::Caption(65037));
    page.Text(15, 25, false, t.openClose);
    page.Text(17, 4, true, slipframe::Caption(65038));
    page.Text(17, 32, false, t.cover);
    page.Text(19, 4, true, slipframe::Caption(65006));
    page.Text(19, 16, true, slipframe::Caption(65008));
    page.Text(19, 29, true, slipframe::Caption(65012));
    page.Text(19, 39, true, slipframe::Caption(65009));
    page.Text(19, 49, true, slipframe::Caption(65010));
    // The order type is a column of the CO slip only, and its two caption words are written here
    // instead of being loaded as strings.
    page.Text(19, 59, true, "ORDER");
    page.Text(20, 49, true, slipframe::Caption(65011));
    page.Text(20, 59, true, "TYPE");
    page.Text(22, 4, false, t.side);
    page.Text(22, 16, false, t.price);
    page.Text(22, 29, false, t.quantity);
    page.Text(22, 39, false, t.book);
    page.Text(22, 49, false, t.duration);
    page.Text(22, 59, false, t.orderType);
    page.Text(24, 4, true, slipframe::Caption(65013));
    // Five columns instead of the eight of the CM slip: the auction number, participant type and
    // settlement period are left out, and the counterparty moves from column 74 to 44.
    const int heads26[][2] = {{4, 65014}, {14, 65015}, {24, 65016}, {34, 65017}, {44, 65021}};
    for (const auto& h : heads26) page.Text(26, h[0], true, slipframe::Caption(static_cast<UINT>(h[1])));
    page.Text(27, 4, true, slipframe::Caption(65022));
    page.Text(27, 14, true, slipframe::Caption(65023));
    page.Text(27, 24, true, slipframe::Caption(65024));
    page.Text(28, 4, true, slipframe::Caption(65028));
    page.Text(30, 4, false, t.trigger);
    page.Text(30, 14, false, t.disclosed);
    page.Text(30, 24, false, t.minFill);
    page.Text(30, 34, false, t.aon ? "YES" : "NO");
    page.Text(30, 44, false, t.counterParty);
    page.Text(32, 4, true, slipframe::Caption(65029));
    page.Text(32, 24, true, slipframe::Caption(65030));
    page.Text(34, 4, false, s.cParticipant);
    page.Text(34, 24, false, s.cOERemarks);
}
