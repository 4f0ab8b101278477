/*
 * Prints the confirmation slip of an exercise request, either from a received message or from a
 * stored row. Both ways end in the same 160-byte record with its numbers in the machine's byte
 * order, except expiry and strike, which stay big-endian until FormatExerciseTexts turns them. A
 * message gets there through ToFormatterOrder, a row through BuildConfirmation. PrintExercise then
 * picks the tabular or the one-line layout by the flag it is given, and both layouts take their
 * texts from FormatExerciseTexts.
 */
#include "printing/exerciseslip.h"

#include <cstring>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "printing/printhandler.h"
#include "printing/slipframe.h"
#include "session/appsession.h"

using slipframe::CopyText;
using slipframe::RowField;

namespace {

// These three read the record in the machine's byte order, so a message must have passed through
// ToFormatterOrder first.
int16_t Kind(const uint8_t* r) { return RowField<int16_t>(r, 74); }
// 1 stands for a request to exercise, 2 for one not to exercise.
int16_t Flag(const uint8_t* r) { return RowField<int16_t>(r, 102); }
int16_t MarketType(const uint8_t* r) { return RowField<int16_t>(r, 84); }

// A field's text of at most n characters.
std::string Field(const uint8_t* at, size_t n, bool trim) {
    // The zeroed buffer takes at most 31 characters and so keeps its closing NUL; the text ends at
    // the first NUL or after n characters.
    char text[32] = {};
    std::memcpy(text, at, std::min(n, sizeof text - 1));
    std::string out = slipframe::Printable(std::string(text, strnlen(text, n)));
    // For a text of blanks alone the search yields npos, and npos + 1 wraps to 0, so the whole
    // text is erased.
    if (trim) out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

std::string Cut(std::string text, size_t n) {
    if (text.size() > n) text.resize(n);
    return text;
}

}  // namespace

namespace exerciseslip {

// The three codes are those BuildConfirmation derives from a row's state. A kind other than 1 or
// another code gives an empty title.
std::string TitleOf(int16_t code, int16_t kind) {
    if (kind != 1) return "";
    switch (code) {
    case 4002: return "EXERCISE REQUEST CONFIRMATION SLIP";
    case 4007: return "EXERCISE MODIFICATION SLIP";
    case 4010: return "EXERCISE CANCELLATION SLIP";
    default: return "";
    }
}

// The wording of the one-line slip; the tabular slip uses MarketName for the same numbers.
std::string MarketLetterText(int16_t marketType) {
    switch (marketType) {
    case 1: return "N market";
    case 2: return "O market";
    case 3: return "S market";
    case 4: return "A market";
    default: return "";
    }
}

std::string MarketName(int16_t marketType) {
    switch (marketType) {
    case 1: return "Normal";
    case 2: return "Odd Lot";
    case 3: return "Spot";
    case 4: return "Auction";
    default: return "";
    }
}

// Turns the message's numbers in place, the request number at 76 as an eight-byte double. The
// expiry at 62 and the strike at 66 are left out because FormatExerciseTexts swaps them; turning
// them here as well would undo that.
void ToFormatterOrder(uint8_t* r) {
    for (size_t at : {74, 84, 100, 102, 108, 110}) CUtility::SwapBytes(r + at, 2);
    for (size_t at : {96, 104}) CUtility::SwapBytes(r + at, 4);
    CUtility::SwapBytes(r + 76, 8);
}

}  // namespace exerciseslip

// Lays a stored row out as the record that FormatExerciseTexts reads. Numbers are copied in the
// machine's byte order, apart from expiry and strike.
void exerciseslip::BuildConfirmation(const ldb_expl_info& s, uint8_t (&out)[explmsg::kLength]) {
    using namespace explmsg;
    // Zeroed first, since texts are copied without a closing NUL and rely on the zeros behind
    // them.
    std::memset(out, 0, sizeof out);
    // States 1, 2 and 3 become confirmation, modification and cancellation. Another state gives
    // code 0 and with it a slip without a title.
    const int16_t code = s.iState == 1 ? 4002 : s.iState == 2 ? 4007 : s.iState == 3 ? 4010 : 0;
    std::memcpy(out + kCode, &code, 2);
    std::memcpy(out + kNumber, &s.dExPLNumber, 8);
    ldb_security_info sec{};
    // When the contract is not found its fields stay zero and the slip is still printed, with
    // empty contract texts.
    if (gApp.m_pDB != nullptr && gApp.m_pDB->GetSecurityFieldsByToken(s.lToken, &sec) == 0) {
        auto put = [&](size_t at, const char* text, size_t n) {
            std::string cut(text, strnlen(text, n));
            // Trailing blanks are cut so the field ends in the zeros already there; an all-blank
            // text copies nothing.
            cut.erase(cut.find_last_not_of(' ') + 1);
            std::memcpy(out + at, cut.data(), cut.size());
        };
        put(kInstrument, sec.cInstrumentName, 6);
        put(kSymbol, sec.cSymbol, 10);
        put(kOptionType, sec.cOptionType, 2);
        // Written big-endian because FormatExerciseTexts swaps both fields whichever way the
        // record came. A strike of 15000 is stored as the bytes 00 00 3A 98.
        WriteBE32(out + kExpiry, static_cast<uint32_t>(sec.lExpiryDate));
        WriteBE32(out + kStrike, static_cast<uint32_t>(sec.lStrikePrice));
    }
    // 'E' becomes kind 1, any other letter 2. Kind 2 prints without a title, and the tabular slip
    // also omits the request number and account.
    const int16_t kind = s.cKind == 'E' ? 1 : 2;
    // Slips from stored rows are printed as market 1, the normal market.
    const int16_t market = 1;
    std::memcpy(out + kKind, &kind, 2);
    std::memcpy(out + kQuantity, &s.lQuantity, 4);
    std::memcpy(out + kOwner, &s.iOwner, 2);
    std::memcpy(out + kChoice, &s.iExerciseChoice, 2);
    std::memcpy(out + kBranch, &s.iBranchId, 2);
    std::memcpy(out + kUser, &s.iUserId, 2);
    std::memcpy(out + kRequestTime, &s.lRequestTime, 4);
    std::memcpy(out + kMarketType, &market, 2);
    std::memcpy(out + kTMId, s.cTMId, strnlen(s.cTMId, 5));
    std::memcpy(out + kAccount, s.cAccount, strnlen(s.cAccount, 10));
    std::memcpy(out + kRemarks, s.cRemarks, strnlen(s.cRemarks, 30));
    std::memcpy(out + kParticipant, s.cParticipant, strnlen(s.cParticipant, 12));
}

// Takes the record by value, so swapping expiry and strike here does not touch the caller's copy,
// which the layouts go on reading for kind, flag and market.
void COTPrintHandler::FormatExerciseTexts(EXPL_SLIP_TEXTS* t, std::array<uint8_t, 160> record) {
    uint8_t* r = record.data();
    // Read ahead of the other texts because the symbol's precision decides the number format of
    // the strike.
    const std::string symbol = Field(r + 52, 10, true);
    std::string format;
    BuildFloatFormat(format, -1, gApp.m_Utility.GetSymbolPrecision(symbol), TRUE);
    // The expiry and the strike come big-endian on both roads.
    CUtility::SwapBytes(r + 62, 4);
    CUtility::SwapBytes(r + 66, 4);
    *t = EXPL_SLIP_TEXTS{};
    t->tradingMember = Cut(Field(r + 112, 5, true), 5);
    t->userId = slipframe::Num(RowField<int16_t>(r, 110));
    t->branch = slipframe::Num(RowField<int16_t>(r, 108));
    // The request number is held as a double; "%.0f" prints it without decimals or an exponent.
    t->requestNumber = Cut(slipframe::Fixed("%.0f", RowField<double>(r, 76)), 15);
    t->quantity = Cut(slipframe::Num(RowField<int32_t>(r, 96)), 9);
    t->account = Field(r + 86, 10, true);
    // 1 means a client request; any other value prints as the member's own.
    t->proClient = RowField<int16_t>(r, 100) == 1 ? "CLI" : "PRO";
    t->remarks = Field(r + 117, 30, false);
    t->requestTime = Cut(slipframe::TimeText(RowField<int32_t>(r, 104)), 10);
    t->symbol = symbol;
    t->instrument = Field(r + 46, 6, false);
    t->optionType = Field(r + 70, 2, false);
    const auto strike = RowField<int32_t>(r, 66);
    // The strike is in paise, so 15000 is printed as 150 with the symbol's decimals. -1 marks a
    // contract without a strike and stays as the text "-1", which the tabular slip tests for.
    t->strike = strike == -1 ? "-1" : Cut(slipframe::Fixed(format.c_str(), strike / 100.0), 10);
    char expiry[16] = {};
    CUtility::SecondsToDateText(RowField<int32_t>(r, 62), expiry);
    t->expiry = Cut(expiry, 11);
    t->participant = Field(r + 147, 12, true);
}

// The flag comes by reference and is read at the moment of printing. Messages follow
// gApp.m_bTabularSlip and stored rows m_RowTabular, so the two can use different layouts.
void COTPrintHandler::PrintExercise(const std::array<uint8_t, 160>& record, const std::atomic<int32_t>& tabular) {
    if (tabular.load() != 0) PrintExerciseTabular(record);
    else PrintExerciseOneLine(record);
}

void COTPrintHandler::PrintExerciseSlip(const uint8_t* msg) {
    std::array<uint8_t, 160> record{};
    // Copies 160 bytes, so the caller's message must be at least that long. The swapping then
    // works on the copy and leaves the message as received.
    std::memcpy(record.data(), msg, record.size());
    exerciseslip::ToFormatterOrder(record.data());
    PrintExercise(record, gApp.m_bTabularSlip);
}

void COTPrintHandler::PrintExerciseRowSlip(const uint8_t* row) {
    ldb_expl_info stored;
    // Copied into a proper structure because the row arrives as plain bytes that need not be
    // aligned for it.
    std::memcpy(&stored, row, sizeof stored);
    uint8_t built[explmsg::kLength] = {};
    exerciseslip::BuildConfirmation(stored, built);
    std::array<uint8_t, 160> record{};
    std::memcpy(record.data(), built, record.size());
    // ToFormatterOrder must not run on this way: BuildConfirmation has already written the
    // machine's byte order.
    PrintExercise(record, m_RowTabular);
}

void COTPrintHandler::PrintExerciseOneLine(std::array<uint8_t, 160> record) {
    EXPL_SLIP_TEXTS t;
    FormatExerciseTexts(&t, record);
    const uint8_t* r = record.data();
    const std::string market = exerciseslip::MarketLetterText(MarketType(r));
    // Futures (instruments 201 to 1000) have no strike or option type.
    if (gApp.m_pDB != nullptr) {
        // Futures are recognised by instrument number. Without a database, or for an unknown
        // instrument, strike and option type are printed as formatted.
        ldb_instrument_info info{};
        const std::string name = Field(r + 46, 6, false);
        if (gApp.m_pDB->GetInstrumentInfo(name.c_str(), &info) == 0 && info.iInstrumentNumber >= 201 &&
            info.iInstrumentNumber <= 1000) {
            t.strike.clear();
            t.optionType.clear();
        }
    }
    std::string first = "\n\r";
    // The request heading needs kind 1 and flag 1 or 2; otherwise the first line is just a line
    // break. Request 25 to exercise starts "Exercise Request:E25 of TM:" and the member's id.
    if (Kind(r) == 1 && (Flag(r) == 1 || Flag(r) == 2)) {
        const bool exercise = Flag(r) == 1;
        first += std::string(exercise ? "\n\rExercise Request:E" : "\n\rDon't Exercise Request:E") + t.requestNumber +
                 " of TM:" + t.tradingMember + " \n\r";
        first += " " + t.instrument + " " + t.symbol + " " + t.expiry + " " + t.strike + " " + t.optionType + " " +
                 market + (exercise ? "\n\r" : " \n\r");
    }
    std::vector<std::string> lines;
    lines.push_back(first);
    // The account is shown for client requests only; for "PRO" it is left out together with its
    // blank.
    lines.push_back("For Qty:" + t.quantity + " For " + t.proClient + (t.proClient != "PRO" ? " " + t.account : "") +
                    " For Participant:" + t.participant + " For UserID:" + t.userId + " Branch:" + t.branch + "\n\r");
    lines.push_back(exerciseslip::TitleOf(slipframe::Code(r), Kind(r)) + " at:" + t.requestTime + "\n\r");
    lines.push_back("Remarks:" + t.remarks + "\n\r");
    slipframe::PrintOneLine(*this, std::move(lines));
}

void COTPrintHandler::PrintExerciseTabular(std::array<uint8_t, 160> record) {
    using slipframe::Caption;
    using slipframe::Padded;
    const uint8_t* r = record.data();
    slipframe::CTabularSlip page(*this, " ");
    // When the page could not be started, nothing is formatted or printed.
    if (!page.Started()) return;
    EXPL_SLIP_TEXTS t;
    FormatExerciseTexts(&t, record);
    const bool request = Kind(r) == 1;
    const std::string today = slipframe::Today();
    // In the Text calls below the first two numbers are row and column; the third argument is true
    // for captions and false for values.
    page.Title(1, exerciseslip::TitleOf(slipframe::Code(r), Kind(r)));
    page.Text(3, 4, true, "REQUEST TYPE");
    // Another kind or flag has no request type.
    page.Text(3, 16, false, request && Flag(r) == 1 ? "EXERCISE " : request && Flag(r) == 2 ? "DON'T EXERCISE " : "");
    page.Text(3, 34, true, "REQUEST NO");
    // Another kind keeps the caption but gets no number; the account further down is handled the
    // same way.
    if (request) page.Text(3, 44, false, ": E" + t.requestNumber);
    page.Text(3, 63, true, "DATE");
    page.Text(3, 67, false, Padded(" : %-s", today));
    page.Text(4, 4, true, "REQUEST TIME");
    page.Text(4, 16, false, ": " + t.requestTime);
    page.Text(4, 34, true, "PRO/CLI");
    page.Text(4, 44, false, ": " + t.proClient);
    page.Text(5, 4, true, Caption(61794));
    page.Text(5, 14, false, Padded(" : %-5s", t.userId));
    page.Text(5, 50, true, Caption(61795));
    page.Text(5, 65, false, Padded(" : %-3s", t.branch));
    page.Text(7, 63, true, "A/C");
    if (request) page.Text(7, 67, false, ": " + t.account);
    page.Text(8, 4, true, Caption(61660));
    page.Text(8, 16, false, ": " + t.participant);
    page.Text(10, 4, true, "REQUEST DETAILS");
    page.Text(12, 4, true, "INSTRUMENT");
    page.Text(12, 18, true, Caption(65033));
    page.Text(12, 29, true, "EXPIRY DATE");
    page.Text(12, 55, true, "STR. PRICE");
    page.Text(12, 66, true, "OPT. TYPE");
    // Decided by the "-1" text from FormatExerciseTexts, not by instrument number as on the
    // one-line slip. Both the strike and the option type are then left blank.
    const bool noStrike = t.strike == "-1";
    page.Text(13, 4, false, Padded("%-4s", t.instrument));
    page.Text(13, 18, false, Padded("%2s", t.symbol));
    page.Text(13, 34, false, Padded("%7s", t.expiry));
    page.Text(13, 55, false, noStrike ? "" : t.strike);
    page.Text(13, 66, false, Padded("%5s", noStrike ? "" : t.optionType));
    page.Text(15, 4, true, Caption(65024));
    page.Text(15, 24, true, "MKT TYPE");
    page.Text(15, 34, true, "TMID");
    page.Text(16, 4, false, Padded("%-5s", t.quantity));
    page.Text(16, 24, false, exerciseslip::MarketName(MarketType(r)));
    page.Text(16, 34, false, Padded("%5s", t.tradingMember));
    page.Text(18, 4, true, Caption(65030));
    page.Text(19, 4, false, Padded("%-5s", t.remarks));
}
