/*
 * Prints the slip of a spread, 2L or 3L order, either as one raw document or as a one-page table.
 * A host message or a local row is first copied into OT_SPREAD_SLIP_INFO; a row has no transaction
 * code, so one is derived from its status and kind. From then on both sources share one path: the
 * code gives family and title, LegOf makes each leg's texts, and a tabular switch chooses the
 * layout. Prices and strikes stay in hundredths until LegOf formats them.
 */
#include "printing/spreadslip.h"

#include <vector>

#include "core/utility.h"
#include "printing/printhandler.h"
#include "printing/slipframe.h"
#include "session/appsession.h"

using slipframe::BE16;
using slipframe::BE32;
using slipframe::CopyText;
using slipframe::RowField;
using spreadslip::Family;

namespace {

// Where each leg stands in the host message and in the local row.
struct LegOffsets {
    size_t instrument, symbol, expiry, strike, optionType, volume, price, side, openClose, terms;
};
// Byte offsets from the start of the message, in the member order of LegOffsets. The second and
// third legs share one layout 80 bytes apart (324 and 404); the first has its own, with the side
// 60 bytes after the instrument instead of 36.
constexpr LegOffsets kMessageLegs[3] = {{58, 64, 74, 78, 82, 132, 140, 118, 201, 164},
                                        {324, 330, 340, 344, 348, 374, 382, 360, 396, 394},
                                        {404, 410, 420, 424, 428, 454, 462, 440, 476, 474}};
struct RowLegOffsets {
    // The row also tells cover and price kind per leg, which the message table has no offsets for.
    size_t instrument, symbol, expiry, strike, optionType, volume, price, side, openClose, cover, priceKind;
};
// Legs follow each other at 84 bytes, except that the first leg's instrument and symbol stand 82
// before the second's: 18 and 100, but expiry 36 and 120.
constexpr RowLegOffsets kRowLegs[3] = {{18, 25, 36, 40, 44, 60, 72, 84, 86, 87, 89},
                                       {100, 107, 120, 124, 128, 144, 156, 168, 170, 171, 173},
                                       {184, 191, 204, 208, 212, 228, 240, 252, 254, 255, 257}};

// The answers whose time is the cancellation's or refusal's.
bool TimeOfChange(int16_t code) {
    // Modifications (2136 to 2138) are outside these ranges and keep the order time: 2130 reads
    // its time at byte 160 of the message, 2136 at byte 152.
    return (code >= 2127 && code <= 2135) || (code >= 2154 && code <= 2156) || code == 9004;
}

// The texts of one leg in its own decimals (asked afresh for each leg).
struct LegTexts {
    // The contract text already includes strike and option type when there is a strike; strike is
    // also kept alone for the table's own column. The format is kept because the price difference
    // is printed with the second leg's.
    std::string contract, price, quantity, openClose, cover, side, strike;
    bool hasStrike = false;
    std::string format;
};

// Makes the texts both layouts print. The index must be 0 to 2. Amounts are divided by 100 before
// formatting, so a stored 12550 is formatted as 125.5 with the decimals of the leg's symbol.
LegTexts LegOf(const OT_SPREAD_SLIP_INFO& s, int i) {
    const OT_SPREAD_LEG& leg = s.Leg[i];
    LegTexts t;
    BuildFloatFormat(t.format, -1, gApp.m_Utility.GetSymbolPrecision(leg.cSymbol), TRUE);
    char expiry[16] = {};
    CUtility::FormatDateTime(leg.lExpiryDate, expiry, nullptr);
    t.contract = std::string(leg.cInstrumentName) + " " + leg.cSymbol + " " + expiry;
    // A negative strike means the leg has none; a strike of 0 still counts and is printed.
    t.hasStrike = leg.lStrikePrice / 100.0 >= 0;
    if (t.hasStrike) {
        t.strike = slipframe::Fixed(t.format.c_str(), leg.lStrikePrice / 100.0);
        t.contract += " " + t.strike + " " + leg.cOptionType;
    }
    // The order of the tests matters: market wins over at-open, and both win over the number. A
    // price of 0 becomes ATA only on book type 7; on another book it prints as a formatted zero.
    if (leg.iOrderTerms & spreadslip::kMarket) t.price = "MKT";
    else if (leg.iOrderTerms & spreadslip::kAtOpen) t.price = "ATO";
    else if (leg.lPrice == 0 && s.iBookType == 7) t.price = "ATA";
    else t.price = slipframe::Fixed(t.format.c_str(), leg.lPrice / 100.0);
    t.quantity = slipframe::Num(leg.lVolume);
    // These three tests have a default side: a byte other than 'O' reads CLOSE, one other than 'U'
    // COVERED, and a side other than 1 SELL.
    t.openClose = leg.cOpenClose == 'O' ? "OPEN" : "CLOSE";
    t.cover = leg.cCoverUncover == 'U' ? "UNCOVERED" : "COVERED";
    t.side = leg.iBuySell == 1 ? "BUY" : "SELL";
    return t;
}

std::string FirstLegHeading(Family f) {
    switch (f) {
    case Family::Spread: return " FIRST LEG OF SPREAD ORDER :";
    case Family::TwoLeg: return " FIRST LEG OF 2L ORDER :";
    case Family::ThreeLeg: return " FIRST LEG OF 3L ORDER :";
    case Family::None: break;
    }
    return "";  // a code of no family has no heading
}


}  // namespace

namespace spreadslip {

// Within a group of answers the three families take consecutive codes, as in 2130, 2131 and 2132.
// CodeOfRow relies on this spacing. A code such as 9004 has a time rule above but no family.
Family FamilyOf(int16_t code) {
    switch (code) {
    case 2124: case 2130: case 2136: case 2154: return Family::Spread;
    case 2125: case 2131: case 2137: case 2155: return Family::TwoLeg;
    case 2126: case 2132: case 2138: case 2156: return Family::ThreeLeg;
    default: return Family::None;
    }
}

std::string TitleOf(const OT_SPREAD_SLIP_INFO& s) {
    switch (s.nTranscode) {
    case 2124:
        // The second leg's side names the whole spread as bought or sold; with neither 1 nor 2 the
        // title leaves the side out.
        return s.Leg[1].iBuySell == 1   ? " BUY SPREAD ORDER CONFIRMATION SLIP"
               : s.Leg[1].iBuySell == 2 ? " SELL SPREAD ORDER CONFIRMATION SLIP"
                                        : " SPREAD ORDER CONFIRMATION SLIP";
    case 2125: return " 2L ORDER CONFIRMATION SLIP";
    case 2126: return " 3L ORDER CONFIRMATION SLIP";
    case 2130: return "SPREAD ORDER CANCELLATION SLIP";
    case 2131: return " 2L ORDER CANCELLATION SLIP";
    case 2132: return " 3L ORDER CANCELLATION SLIP";
    case 2136: return " SPREAD ORDER MODIFICATION SLIP";
    case 2137: return " 2L ORDER MODIFICATION SLIP";
    case 2138: return " 3L ORDER MODIFCATION SLIP";
    case 2154: return " SPREAD ORDER REJECTION SLIP";
    case 2155: return " 2L ORDER REJECTION SLIP";
    case 2156: return " 3L ORDER REJECTION SLIP";
    default: return "";
    }
}

// CodeOfRow maps the same four statuses. A status added here alone would get code 0 and print a
// slip without title or family.
bool RowStatusPrints(int16_t status) { return status == 1 || status == 2 || status == 5 || status == 6; }

int16_t CodeOfRow(int16_t status, int16_t kind) {
    // The base is the spread's code and kind 1 to 3 steps to the family: status 5 with kind 2
    // gives 2130 + 1 = 2131, a 2L cancellation. Another kind gives 0.
    const int16_t base = status == 1 ? 2124 : status == 2 ? 2136 : status == 5 ? 2130 : status == 6 ? 2154 : 0;
    return base != 0 && kind >= 1 && kind <= 3 ? static_cast<int16_t>(base + kind - 1) : 0;
}

// Reads fixed offsets without a length, so the caller must supply at least 477 bytes; the third
// leg's open/close byte at 476 is the last one read.
void FillFromMessage(const uint8_t* m, OT_SPREAD_SLIP_INFO* s) {
    *s = OT_SPREAD_SLIP_INFO{};
    s->dOrderNumber = slipframe::BEDouble(m, 98);
    s->nTranscode = slipframe::Code(m);
    CopyText(s->cBrokerId, m + 172, 5);
    s->iProClient = BE16(m, 214);
    CopyText(s->cAccountNumber, m + 106, 10);
    CopyText(s->cParticipant, m + 202, 12);
    CopyText(s->cOERemarks, m + 177, 24);
    s->lPriceDiff = BE32(m, 316);
    s->iBookType = BE16(m, 116);
    // Needs nTranscode, which is why the code is stored before this line.
    s->lOrderTime = BE32(m, TimeOfChange(s->nTranscode) ? 160 : 152);
    s->iBocCol = (m[218] & 0x02) != 0 ? 1 : 0;
    for (int i = 0; i < 3; ++i) {
        const LegOffsets& at = kMessageLegs[i];
        OT_SPREAD_LEG& leg = s->Leg[i];
        // The text widths here are one less than those read from a row (6 against 7 for the
        // instrument); CopyText stops at a NUL or at the field's capacity in either case.
        CopyText(leg.cInstrumentName, m + at.instrument, 6);
        CopyText(leg.cSymbol, m + at.symbol, 10);
        leg.lExpiryDate = BE32(m, at.expiry);
        leg.lStrikePrice = BE32(m, at.strike);
        CopyText(leg.cOptionType, m + at.optionType, 2);
        leg.lVolume = BE32(m, at.volume);
        leg.lPrice = BE32(m, at.price);
        leg.iBuySell = BE16(m, at.side);
        leg.cOpenClose = static_cast<char>(m[at.openClose]);
        leg.iOrderTerms = slipframe::Terms(m, at.terms);
        // No cover byte is read from the message, so its legs print as UNCOVERED.
        leg.cCoverUncover = 'U';
    }
}

// Fills the slip from a local row, whose numbers are in the machine's byte order. On a status that
// does not print it returns false, with the slip already reset to its defaults.
bool FillFromRow(const uint8_t* r, OT_SPREAD_SLIP_INFO* s) {
    *s = OT_SPREAD_SLIP_INFO{};
    const auto status = RowField<int16_t>(r, 0);
    if (!RowStatusPrints(status)) return false;
    s->nTranscode = CodeOfRow(status, RowField<int16_t>(r, 16));
    s->dOrderNumber = RowField<double>(r, 8);
    CopyText(s->cBrokerId, r + 272, 6);
    s->iProClient = RowField<int16_t>(r, 280);
    CopyText(s->cAccountNumber, r + 282, 11);
    CopyText(s->cParticipant, r + 293, 13);
    CopyText(s->cOERemarks, r + 320, 25);
    s->iBookType = RowField<int16_t>(r, 308);
    // Chooses by status what TimeOfChange chooses by code: 5 and 6 become the cancellation and
    // rejection codes and take the time at 316.
    s->lOrderTime = RowField<int32_t>(r, status == 5 || status == 6 ? 316 : 352);
    s->iBocCol = RowField<uint16_t>(r, 356);
    // Turns the row's characters into the bit word a message carries, so the printing code need
    // not know the source. A character not tested here sets no bit.
    uint16_t terms = 0;
    if (r[348] == '1') terms |= kAon;
    else if (r[348] == '0') terms |= 0x8000;
    if (r[349] == '0') terms |= kDay;
    else if (r[349] == '1') terms |= 0x0002;
    else if (r[349] == '2') terms |= 0x0004;
    for (int i = 0; i < 3; ++i) {
        const RowLegOffsets& at = kRowLegs[i];
        OT_SPREAD_LEG& leg = s->Leg[i];
        CopyText(leg.cInstrumentName, r + at.instrument, 7);
        CopyText(leg.cSymbol, r + at.symbol, 11);
        leg.lExpiryDate = RowField<int32_t>(r, at.expiry);
        leg.lStrikePrice = RowField<int32_t>(r, at.strike);
        CopyText(leg.cOptionType, r + at.optionType, 3);
        leg.lVolume = RowField<int32_t>(r, at.volume);
        leg.iBuySell = RowField<int16_t>(r, at.side);
        // A leg's price is stored negated unless it sells.
        const auto price = RowField<int32_t>(r, at.price);
        // The side must be read first. A buy stored as -12550 becomes 12550, while a sell stored
        // as 12550 stays as it is.
        leg.lPrice = leg.iBuySell == 2 ? price : -price;
        leg.cOpenClose = static_cast<char>(r[at.openClose]);
        leg.cCoverUncover = static_cast<char>(r[at.cover]);
        leg.iOrderTerms = terms;
        // The order's shared terms were copied into the leg just above, so this bit belongs to
        // this leg alone and one leg can be at market while another has a price.
        if (r[at.priceKind] == '2') leg.iOrderTerms |= kMarket;
        else if (r[at.priceKind] == '1') leg.iOrderTerms |= kAtOpen;
    }
    const auto diff = RowField<int32_t>(r, 260);
    // The first leg's side sets the sign, the opposite way round from the leg prices: -500 becomes
    // 500 when the first leg sells and stays -500 otherwise.
    s->lPriceDiff = s->Leg[0].iBuySell == 2 ? -diff : diff;
    return true;
}

}  // namespace spreadslip

// The switch is passed in because the two sources have different ones: gApp.m_bTabularSlip for
// messages, m_RowTabular for rows. It is read once per slip.
void COTPrintHandler::PrintSpread(const OT_SPREAD_SLIP_INFO& slip, const std::atomic<int32_t>& tabular) {
    if (tabular.load() != 0) PrintSpreadTabular(slip);
    else PrintSpreadOneLine(slip);
}

void COTPrintHandler::PrintSpreadSlip(const uint8_t* msg) {
    OT_SPREAD_SLIP_INFO slip;
    spreadslip::FillFromMessage(msg, &slip);
    PrintSpread(slip, gApp.m_bTabularSlip);
}

void COTPrintHandler::PrintSpreadRowSlip(const uint8_t* row) {
    OT_SPREAD_SLIP_INFO slip;
    if (!spreadslip::FillFromRow(row, &slip)) return;
    PrintSpread(slip, m_RowTabular);
}

// Builds the slip as a list of text pieces that carry their own "\n\r" breaks, then sends them
// together. 2L and 3L slips give a quantity and price with each leg; a spread gives one quantity
// and a price difference after the second leg.
void COTPrintHandler::PrintSpreadOneLine(const OT_SPREAD_SLIP_INFO& s) {
    const Family family = spreadslip::FamilyOf(s.nTranscode);
    const bool legPrices = family == Family::TwoLeg || family == Family::ThreeLeg;
    const LegTexts first = LegOf(s, 0);
    const auto legPart = [&](const LegTexts& t) {
        // The quantity is left-justified in nine places, so "50" is followed by seven blanks
        // before the price.
        return legPrices ? " for Qty:" + slipframe::Padded("%-9s", t.quantity) + " @Price:" + t.price : std::string();
    };
    const auto heading = [](const LegTexts& t) { return t.openClose + " " + t.cover + " " + t.side + " Order on \n\r"; };
    // The first leg's terms stand for the whole order in the AON, DAY and MIT tests.
    const uint16_t terms = s.Leg[0].iOrderTerms;
    const std::string time = slipframe::TimeText(s.lOrderTime);
    std::vector<std::string> lines;
    lines.push_back("\n\r" + spreadslip::TitleOf(s) + " for order no.:" + slipframe::Fixed("%.0f", s.dOrderNumber) +
                    "\n\r  of TM:" + s.cBrokerId + "\n\r");
    lines.push_back(std::string("\r for ") + (s.iProClient == 1 ? "CLI" : "PRO") + " A/C No.:" + s.cAccountNumber +
                    " & Participant:" + s.cParticipant + " at:" + time + "\n\r");
    lines.push_back(std::string("\r AON :") + ((terms & spreadslip::kAon) ? "YES" : "NO") + " IOC/DAY:" +
                    ((terms & spreadslip::kDay) ? "DAY" : "IOC") + " OrdType:" +
                    CUtility::GetBocColText(static_cast<int16_t>(s.iBocCol), "None") + "\n\r Remarks:" + s.cOERemarks +
                    "\n\r");
    lines.push_back("\r" + FirstLegHeading(family) + heading(first));
    lines.push_back("\r" + first.contract + legPart(first) + "\n\r");
    if (family == Family::Spread || family == Family::TwoLeg) lines.push_back(" AND \n\r");
    const LegTexts second = LegOf(s, 1);
    std::string secondHeading = "\r";
    if (family == Family::Spread) secondHeading = "\r SECOND LEG OF SPREAD ORDER :";
    else if (family == Family::TwoLeg) secondHeading = "\r SECOND LEG OF 2L ORDER :";
    else if (family == Family::ThreeLeg) secondHeading = " SECOND LEG OF 3L ORDER :";
    lines.push_back(secondHeading + heading(second));
    lines.push_back("\r" + second.contract + legPart(second) + "\n\r");
    // A code of no family also comes here, since legPrices is set for 2L and 3L alone.
    if (!legPrices) {
        // The difference in the second leg's format.
        lines.push_back("\r For Qty:" + slipframe::Padded("%-9s", second.quantity) + " @ Price Diff: " +
                        slipframe::Fixed(second.format.c_str(), s.lPriceDiff / 100.0) + "\n\r");
    }
    if (family == Family::ThreeLeg) {
        const LegTexts third = LegOf(s, 2);
        lines.push_back("\r AND \n\r");
        lines.push_back("\r THIRD LEG OF 3L ORDER :" + heading(third));
        lines.push_back("\r" + third.contract + " " +
                        slipframe::BookAbbreviation(s.iBookType, (terms & spreadslip::kMit) != 0) + legPart(third) + "\n\r");
    }
    slipframe::PrintOneLine(*this, std::move(lines));
}

// Places the slip by line and column. Leg blocks differ in height and number, so what follows the
// first leg is placed relative to the last line a block returns, not at fixed lines.
void COTPrintHandler::PrintSpreadTabular(const OT_SPREAD_SLIP_INFO& s) {
    using slipframe::Caption;
    const Family family = spreadslip::FamilyOf(s.nTranscode);
    const bool legPrices = family == Family::TwoLeg || family == Family::ThreeLeg;
    const LegTexts first = LegOf(s, 0);
    // The page lives until the method returns; its destructor ends the page and the document, so
    // the texts must be placed before then.
    slipframe::CTabularSlip page(*this, "ZORTCO - Order Confirmation Slip");
    // The constructor has already shown the print-job error.
    if (!page.Started()) return;
    const std::string time = slipframe::TimeText(s.lOrderTime);
    const std::string today = slipframe::Today();
    page.AtTitleX(1, "");
    page.Title(2, spreadslip::TitleOf(s));
    page.Text(4, 54, true, Caption(65000));
    page.Text(4, 59, false, " : " + today);
    page.Text(5, 4, true, Caption(65001));
    page.Text(5, 14, false, " : " + slipframe::Fixed("%.0f", s.dOrderNumber));
    page.Text(6, 4, true, Caption(65002));
    page.Text(6, 14, false, " : " + time);
    page.Text(7, 4, true, "TM ID");
    page.Text(7, 14, false, std::string(" : ") + s.cBrokerId);
    page.Text(8, 4, true, Caption(65004));
    page.Text(8, 14, false, std::string(" : ") + s.cAccountNumber);
    page.Text(9, 4, true, Caption(65031));
    page.Text(9, 19, false, s.iProClient == 1 ? " : CLI" : " : PRO");
    page.Text(10, 4, true, Caption(65029));
    page.Text(10, 19, false, std::string(" : ") + s.cParticipant);
    page.Text(12, 4, true, Caption(65017));
    page.Text(12, 14, false, (s.Leg[0].iOrderTerms & spreadslip::kAon) ? "YES" : "NO");
    page.Text(14, 4, true, Caption(65005));
    page.Text(16, 10, true, FirstLegHeading(family));
    // A leg's block from line start; its values line.
    const auto legBlock = [&](int i, const LegTexts& t, int start) {
        const OT_SPREAD_LEG& leg = s.Leg[i];
        // Pairs of column and caption id; the values on the next line use the same columns.
        const int heads[][2] = {{4, 65032}, {22, 65033}, {34, 65034}, {44, 65035}, {59, 65036}};
        for (const auto& h : heads) page.Text(start, h[0], true, Caption(static_cast<UINT>(h[1])));
        char expiry[16] = {};
        CUtility::FormatDateTime(leg.lExpiryDate, expiry, nullptr);
        page.Text(start + 1, 4, false, leg.cInstrumentName);
        page.Text(start + 1, 22, false, leg.cSymbol);
        page.Text(start + 1, 34, false, expiry);
        // Without a strike the two columns stay blank under their captions.
        if (t.hasStrike) {
            page.Text(start + 1, 44, false, t.strike);
            page.Text(start + 1, 59, false, leg.cOptionType);
        }
        page.Text(start + 3, 4, true, Caption(65037));
        page.Text(start + 3, 25, false, t.openClose);
        page.Text(start + 4, 4, true, Caption(65038));
        page.Text(start + 4, 32, false, t.cover);
        page.Text(start + 5, 4, true, Caption(65006));
        if (legPrices) {
            page.Text(start + 5, 16, true, Caption(65008));
            page.Text(start + 5, 24, true, Caption(65012));
        } else {
            page.Text(start + 5, 16, true, Caption(65012));
        }
        // The first leg's values stand one line lower than the other legs': a block starting at 18
        // has them on 25, a second block starting at 29 has them on 35.
        const int values = start + (i == 0 ? 7 : 6);
        page.Text(values, 4, false, t.side);
        if (legPrices) page.Text(values, 16, false, t.price);
        page.Text(values, 22, false, t.quantity);
        if (i == 0) {
            page.Text(start + 5, 34, true, Caption(65009));
            page.Text(values, 34, false, "RL");
        }
        return values;
    };
    // Returns 25. A spread or 2L slip then has AND on 26, the heading on 27 and the second block
    // from 29; a 3L slip has its heading on 28 and the block from 30.
    const int a = legBlock(0, first, 18);
    const LegTexts second = LegOf(s, 1);
    int secondStart = a + 3;
    if (family == Family::Spread || family == Family::TwoLeg) {
        page.AtTitleX(a + 1, "AND");
        page.AtTitleX(a + 2, family == Family::Spread ? "SECOND LEG OF SPREAD ORDER" : "SECOND LEG OF 2L ORDER");
        secondStart = a + 4;
    } else if (family == Family::ThreeLeg) {
        page.AtTitleX(a + 3, "SECOND LEG OF 3L ORDER");
        secondStart = a + 5;
    } else {
        page.AtTitleX(a + 1, "");  // a code of no family has no heading
    }
    const int b = legBlock(1, second, secondStart);
    int last = b;
    if (family == Family::Spread) {
        page.Text(b + 2, 4, true, "@ a PRICE DIFF:");
        page.Text(b + 2, 21, false, slipframe::Fixed(second.format.c_str(), s.lPriceDiff / 100.0));
        page.Text(b + 4, 4, true, "DAY/IOC :");
        page.Text(b + 4, 14, false, (s.Leg[0].iOrderTerms & spreadslip::kDay) ? "DAY" : "IOC");
        page.Text(b + 4, 29, true, "ORDER TYPE :");
        page.Text(b + 4, 39, false, CUtility::GetBocColText(static_cast<int16_t>(s.iBocCol), "None"));
        last = b + 4;
    } else if (family == Family::ThreeLeg) {
        page.AtTitleX(b + 1, "AND");
        page.AtTitleX(b + 2, "THIRD LEG OF THE 3L ORDER");
        // With b at 36 the third block starts on 40 and returns 46.
        last = legBlock(2, LegOf(s, 2), b + 4);
    }
    page.Text(last + 2, 4, true, Caption(65030));
    page.Text(last + 2, 14, false, std::string(": ") + s.cOERemarks);
}
