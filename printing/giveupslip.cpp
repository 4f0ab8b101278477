/*
 * Turns a give-up trade into a printed slip, in a four-line or a tabular layout. Each of the two
 * entry points fills one OT_GIVEUP_SLIP_INFO, from a host message or from a database row, and
 * hands it with its own format flag to PrintGiveUp. From there the source no longer matters:
 * TextsOf makes the shared texts and the chosen printer places them. A new field therefore has to
 * be set in both fill functions, or one source prints it blank or zero.
 */
#include "printing/giveupslip.h"

#include <cstring>
#include <vector>

#include "core/utility.h"
#include "printing/printhandler.h"
#include "printing/slipframe.h"
#include "printing/tradeslip.h"
#include "session/appsession.h"

using slipframe::BE16;
using slipframe::BE32;
using slipframe::CopyText;
using slipframe::RowField;

namespace giveupslip {

std::string TitleOf(int16_t code) {
    switch (code) {
    case 4502:
    case 4506: return "GIVEUP TRADE APPROVAL CONFIRMATION SLIP";
    case 4505:
    case 4507: return "GIVEUP TRADE REJECTION CONFIRMATION SLIP";
    default: return "";  // the dispatch posts the four codes only
    }
}

void FillFromMessage(const uint8_t* m, OT_GIVEUP_SLIP_INFO* s) {
    *s = OT_GIVEUP_SLIP_INFO{};
    s->nTranscode = slipframe::Code(m);
    CopyText(s->cInstrumentName, m + 54, 6);
    CopyText(s->cSymbol, m + 60, 10);
    // The book comes in host order.
    std::memcpy(&s->iBookType, m + 98, sizeof s->iBookType);
    // Book type 7 carries no expiry, marked by -1, so the book must be read before this line.
    s->lExpiryDate = s->iBookType == 7 ? -1 : BE32(m, 70);
    s->lStrikePrice = BE32(m, 74);
    CopyText(s->cOptionType, m + 78, 2);
    s->dOrderNumber = slipframe::BEDouble(m, 42);
    s->lTradeNumber = BE32(m, 50);
    s->lVolume = BE32(m, 82);
    s->lPrice = BE32(m, 86);
    s->iBuySell = BE16(m, 96);
    s->lGiveUpTime = BE32(m, 100);
    CopyText(s->cGiveUpParticipant, m + 107, 12);
    s->cOpenClose = static_cast<char>(m[105]);
    // The message path always prints UNCOVERED; the row path takes this letter from byte 70.
    s->cCoverUncover = 'U';
}

void FillFromRow(const uint8_t* r, OT_GIVEUP_SLIP_INFO* s) {
    *s = OT_GIVEUP_SLIP_INFO{};
    const char status = static_cast<char>(r[84]);
    // A row holds a state letter instead of a code. 'A' becomes 4502 and 'R' becomes 4505, which
    // lets TitleOf serve both sources; another letter gives 0 and so an empty title.
    s->nTranscode = status == 'A' ? 4502 : status == 'R' ? 4505 : 0;
    // The row's text fields are as wide as the slip's arrays (7, 11, 3 and 13), one more than the
    // widths taken from the message.
    CopyText(s->cInstrumentName, r + 12, 7);
    CopyText(s->cSymbol, r + 19, 11);
    s->iBookType = RowField<int16_t>(r, 62);
    s->lExpiryDate = RowField<int32_t>(r, 32);
    // The expiry goes in by pointer beside the book type, so both must be set before this call.
    CUtility::ClearPriceForMarketTypeC(s->iBookType, &s->lExpiryDate);
    s->lStrikePrice = RowField<int32_t>(r, 36);
    CopyText(s->cOptionType, r + 40, 3);
    s->dOrderNumber = RowField<double>(r, 0);
    s->lTradeNumber = RowField<int32_t>(r, 8);
    s->lVolume = RowField<int32_t>(r, 48);
    s->lPrice = RowField<int32_t>(r, 52);
    s->iBuySell = RowField<int16_t>(r, 46);
    s->lGiveUpTime = RowField<int32_t>(r, 64);
    CopyText(s->cGiveUpParticipant, r + 71, 13);
    s->cOpenClose = static_cast<char>(r[69]);
    s->cCoverUncover = static_cast<char>(r[70]);
}

}  // namespace giveupslip

namespace {

struct GiveUpTexts {
    std::string title, openClose, cover, giveUpTime, today, orderNumber;  // the one-line slip's
    tradeslip::ContractTexts contract;
};

// The caller passes the security values in, which lets it decide when they are read.
GiveUpTexts TextsOf(const OT_GIVEUP_SLIP_INFO& s, const tradeslip::SecurityValues& v) {
    GiveUpTexts t;
    t.title = giveupslip::TitleOf(s.nTranscode);
    // Only 'O' prints OPEN and only 'U' prints UNCOVERED; a blank or unknown letter falls to the
    // other word.
    t.openClose = s.cOpenClose == 'O' ? "OPEN" : "CLOSE";
    t.cover = s.cCoverUncover == 'U' ? "UNCOVERED" : "COVERED";
    t.giveUpTime = slipframe::TimeText(s.lGiveUpTime);
    // The date comes from the clock helper and not from the slip, which holds only a give-up time.
    t.today = slipframe::Today();
    // The order number is a double; "%.0f" prints 1234567.0 as 1234567, with no decimals or
    // exponent.
    t.orderNumber = slipframe::Fixed("%.0f", s.dOrderNumber);
    t.contract =
        tradeslip::ContractTextsOf(v, s.cInstrumentName, s.iBookType, s.lExpiryDate, s.lStrikePrice, s.lPrice, s.lVolume);
    return t;
}

}  // namespace

void COTPrintHandler::PrintGiveUp(const OT_GIVEUP_SLIP_INFO& slip, const std::atomic<int32_t>& tabular) {
    if (tabular.load() != 0) PrintGiveUpTabular(slip);
    else PrintGiveUpOneLine(slip);
}

void COTPrintHandler::PrintGiveUpSlip(const uint8_t* msg) {
    OT_GIVEUP_SLIP_INFO slip;
    giveupslip::FillFromMessage(msg, &slip);
    PrintGiveUp(slip, gApp.m_bTabularSlip);
}

void COTPrintHandler::PrintGiveUpRowSlip(const uint8_t* row) {
    OT_GIVEUP_SLIP_INFO slip;
    giveupslip::FillFromRow(row, &slip);
    // Row slips follow m_RowTabular, so the online format setting does not decide their layout.
    PrintGiveUp(slip, m_RowTabular);
}

void COTPrintHandler::PrintGiveUpOneLine(const OT_GIVEUP_SLIP_INFO& s) {
    const GiveUpTexts t = TextsOf(s, tradeslip::ReadSecurityValues(s.cSymbol));
    const tradeslip::ContractTexts& c = t.contract;
    std::vector<std::string> lines;
    lines.push_back("\n\r" + t.title + " Trade No: " + slipframe::Num(s.lTradeNumber) + " " + t.openClose + " " +
                    t.cover + " " + (s.iBuySell == 1 ? "Bought" : "Sold") + "\n\r");
    std::string second = "\rQty: " + slipframe::Num(s.lVolume) + " in " + s.cInstrumentName + " " + s.cSymbol + " " +
                         c.expiry;
    // Strike and option type are printed together or not at all.
    if (c.hasStrike) second += " " + c.strike + " " + s.cOptionType;
    lines.push_back(second + " @ Price: " + c.price + " Amt:" + c.amount + " for \n\r");
    lines.push_back("\rCLI Participant:" + std::string(s.cGiveUpParticipant) + " at:" + t.giveUpTime + " on " +
                    t.today + "\n\r");
    lines.push_back("\rOrder Number:" + t.orderNumber + " Remarks:" + s.cOERemarks + "\n\r");
    slipframe::PrintOneLine(*this, std::move(lines));
}

void COTPrintHandler::PrintGiveUpTabular(const OT_GIVEUP_SLIP_INFO& s) {
    using slipframe::Caption;
    // The security values are read before the printer opens.
    const GiveUpTexts t = TextsOf(s, tradeslip::ReadSecurityValues(s.cSymbol));
    const tradeslip::ContractTexts& c = t.contract;
    slipframe::CTabularSlip page(*this, "ZORTCO - Participant Trade Slip");
    // When the page did not start, nothing is drawn and the slip is dropped without a message.
    if (!page.Started()) return;
    tradeslip::PrintTabularHeading(page, t.title, t.today, t.orderNumber);
    // Captions pass true as the third argument and values false; a caption and its value share the
    // first number, as 6, 50 and 6, 65 do here.
    page.Text(6, 50, true, Caption(5064));
    page.Text(6, 65, false, " : " + t.giveUpTime);
    page.Text(7, 4, true, Caption(65039));
    page.Text(7, 14, false, " : " + slipframe::Num(s.lTradeNumber));
    page.Text(8, 4, true, Caption(65043));
    tradeslip::PrintTabularDeal(page, {9, 19, 12, 14, 16}, s.cInstrumentName, s.cSymbol, s.cOptionType, c,
                                s.cOpenClose, s.cCoverUncover, s.iBuySell, s.lVolume, s.iBookType);
    page.Text(20, 4, true, Caption(65241));
    page.Text(20, 14, false, "CLI");
    page.Text(22, 4, true, Caption(65029));
    page.Text(22, 16, true, Caption(65004));
    page.Text(26, 4, false, s.cGiveUpParticipant);
    page.Text(26, 14, false, s.cAccountNumber);
}
