/*
 * Keeps the lines of a close-out file as fixed-column records, turns them into order records and
 * back, and sends them one at a time. AddOrderLine and LoadFile fill m_Lines, and SaveFile writes
 * them and notes the path that BeginSending opens for the run. Between BeginSending and
 * EndSending, SendOrderLine checks and posts one line and OnHostAnswer takes the replies. A check
 * that fails leaves its code in m_nErrorCode, which WriteOrderLineError writes into the line's
 * result column. Lines are known by their position in m_Lines.
 */
#include "offline/closeoutofflnordhelper.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string_view>

#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "offline/offlnlinetext.h"
#include "offline/offlnordhelper.h"
#include "offline/textmodefile.h"
#include "resources/resources.h"
#include "session/appsession.h"

namespace {

using ldbtext::SetField;
using ldbtext::Text;
using offlnline::Column;
using offlnline::DisclosedText;
using offlnline::MarketText;
using offlnline::SameNoCase;
using offlnline::IsBlankField;
using offlnline::IsNumericField;
using offlnline::NumericFieldValue;
using offlnline::Put;
using offlnline::WithoutBlanks;

constexpr int kCloseoutMarket = 1;  // the derivatives market
// The columns by field number, from 1.
constexpr OfflnColumn CloseoutField(int field) { return kCloseoutLineColumns[field - 1]; }


std::string CloseoutText(const char* line, int field) { return Column(line, CloseoutField(field).offset, CloseoutField(field).width); }

// Gives the file text of a record code. A code outside the table gives empty text, so a wrong
// value is not written as a valid one and the send checks refuse the line later.
const char* CloseoutPick(int16_t v, std::initializer_list<std::pair<int16_t, const char*>> table) {
    for (const auto& [code, text] : table)
        if (code == v) return text;
    return "";
}

// Duration codes of the file and of the order record, both ways.
constexpr std::pair<int16_t, const char*> kCloseoutDurations[] = {{1, "1"}, {3, "2"}, {5, "3"}, {4, "4"}, {2, "5"}};

// The cast matters: isalnum is undefined for a negative char, which a byte above 127 may be.
bool IsCloseoutChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == ' '; }

// Builds the list row of a loaded line from its columns; AddOrderLine builds the same kind of row
// from an order record.
CLOSEOUT_OFFLN_DISPLAY CloseoutRow(const char* l, int32_t index) {
    CLOSEOUT_OFFLN_DISPLAY row{};
    SetField(row.cInstrument, CloseoutText(l, 7));
    SetField(row.cSymbol, CloseoutText(l, 8));
    SetField(row.cExpiry, CloseoutText(l, 9));
    SetField(row.cStrike, CloseoutText(l, 10));
    SetField(row.cOptionType, CloseoutText(l, 11));
    row.lSide = static_cast<int32_t>(std::strtol(CloseoutText(l, 6).c_str(), nullptr, 10));
    SetField(row.cQuantity, CloseoutText(l, 12));
    SetField(row.cPrice, CloseoutText(l, 13));
    // A loaded line shows column 19, the result of an earlier run such as "ERR #1616", as its
    // remarks, whereas AddOrderLine shows the typed remarks of column 17.
    SetField(row.cRemarks, CloseoutText(l, 19));
    row.lLineIndex = index;
    // A line marked "1" in column 15 is a PRO order and has no client account to show.
    if (CloseoutText(l, 15) != "1") SetField(row.cAccount, WithoutBlanks(CloseoutText(l, 4)));
    SetField(row.cBrokerId, CloseoutText(l, 3));
    SetField(row.cPan, CloseoutText(l, 5));
    return row;
}

}  // namespace

CCloseoutOfflnOrdHelperFO::CCloseoutOfflnOrdHelperFO() : m_pOrder(std::make_unique<COrderFO>()) {}

CCloseoutOfflnOrdHelperFO::~CCloseoutOfflnOrdHelperFO() = default;

// Index -1 appends a line and a valid index replaces that line. Any other index changes nothing
// and returns an empty row. No order checks are made here; they wait until the line is sent.
CLOSEOUT_OFFLN_DISPLAY CCloseoutOfflnOrdHelperFO::AddOrderLine(ORDER_INFO order, int32_t index) {
    CLOSEOUT_OFF_LINE_ORDER_FO line{};
    if (index == -1) {
        std::memset(line.cLead, ' ', sizeof line.cLead);
        line.cLead[0] = '1';
    } else if (index >= 0 && static_cast<size_t>(index) < m_Lines.size()) {
        // Starting from the stored line keeps its lead bytes, which the columns written below are
        // not meant to renew.
        line = m_Lines[static_cast<size_t>(index)];
    } else {
        return {};
    }
    char* l = reinterpret_cast<char*>(&line);
    const std::string instrument = Text(order.cInstrumentName);
    // Futures carry no strike or option type, so columns 10 and 11 are left empty;
    // OrderLineToOrderInfo turns the empty columns back into "-1" and "XX".
    const bool futures = instrument.rfind("FU", 0) == 0;
    const std::string price = Text(order.cPrice);
    // The record holds the application's own market-price text, but the file always says "MKT".
    // OrderLineToOrderInfo makes the opposite swap.
    const bool market = SameNoCase(price, MarketText());
    Put(l, CloseoutField(2), CloseoutPick(order.iBookType, {{1, "1"}, {2, "2"}, {3, "3"}, {10, "3"}}));
    Put(l, CloseoutField(3), Text(order.cParticipant));
    Put(l, CloseoutField(4), Text(order.cAccountNumber));
    Put(l, CloseoutField(5), Text(order.cPan));
    Put(l, CloseoutField(6), CloseoutPick(order.iBuySell, {{1, "1"}, {2, "2"}}));
    Put(l, CloseoutField(7), instrument);
    Put(l, CloseoutField(8), Text(order.cSymbol));
    Put(l, CloseoutField(9), Text(order.cExpiryDate));
    Put(l, CloseoutField(10), futures ? std::string() : Text(order.cStrikePrice));
    Put(l, CloseoutField(11), futures ? std::string() : Text(order.cOptionType));
    Put(l, CloseoutField(12), Text(order.cQuantity));
    Put(l, CloseoutField(13), market ? "MKT" : price);
    // A validity missing from the table leaves the column empty, which ValidateOrderLine refuses
    // with 550. Validity 2 is written as "5", the one duration it accepts.
    const char* duration = "";
    for (const auto& [code, text] : kCloseoutDurations)
        if (code == order.iValidity) duration = text;
    Put(l, CloseoutField(14), duration);
    Put(l, CloseoutField(15), CloseoutPick(order.iProClient, {{1, "1"}, {2, "2"}}));
    Put(l, CloseoutField(16), std::to_string(order.iOrderTypeFlags));
    Put(l, CloseoutField(17), Text(order.cOERemarks));
    // Columns 18 and 19 hold what an earlier run wrote; they are emptied because that result does
    // not belong to the changed order.
    Put(l, CloseoutField(18), {});
    Put(l, CloseoutField(19), {});
    offlnline::Frame(l, kCloseoutLineColumns, kCloseoutLineLength);

    if (index == -1) {
        m_Lines.push_back(line);
        // The new line's position replaces -1, so the returned row points at the stored line.
        index = static_cast<int32_t>(m_Lines.size()) - 1;
    } else {
        m_Lines[static_cast<size_t>(index)] = line;
    }
    CLOSEOUT_OFFLN_DISPLAY row{};
    SetField(row.cInstrument, instrument);
    SetField(row.cSymbol, Text(order.cSymbol));
    SetField(row.cExpiry, Text(order.cExpiryDate));
    if (!futures) {
        SetField(row.cStrike, Text(order.cStrikePrice));
        SetField(row.cOptionType, Text(order.cOptionType));
    }
    SetField(row.cQuantity, Text(order.cQuantity));
    SetField(row.cPrice, market ? "MKT" : price);
    SetField(row.cRemarks, Text(order.cOERemarks));
    row.lSide = order.iBuySell;
    if (order.iProClient != 1) SetField(row.cAccount, Text(order.cAccountNumber));
    SetField(row.cBrokerId, Text(order.cParticipant));
    SetField(row.cPan, Text(order.cPan));
    row.lLineIndex = index;
    return row;
}

// Returns 0 when written and 1 on failure. The path is noted only after a successful write, so a
// failed save leaves the earlier path in place for BeginSending.
int CCloseoutOfflnOrdHelperFO::SaveFile(const std::string& path) {
    std::string bytes;
    for (const CLOSEOUT_OFF_LINE_ORDER_FO& l : m_Lines)
        bytes += offlntext::ToDisk(reinterpret_cast<const char*>(&l), sizeof l);
    // The file holds clients' PANs: readable by the user only.
    if (!offlntext::WriteFile(path, bytes, true)) return 1;
    m_strSavedPath = path;
    return 0;
}

int CCloseoutOfflnOrdHelperFO::RemoveLine(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= m_Lines.size()) return -1;
    m_Lines.erase(m_Lines.begin() + index);
    return 0;
}

void CCloseoutOfflnOrdHelperFO::ClearLines() { m_Lines.clear(); }

// Adds the file's lines after those already in m_Lines, so a caller that wants only this file must
// call ClearLines first. Lines are not validated here: a bad one is kept, shown, and refused when
// it is sent. Returns 1, with lines and rows unchanged, if the file cannot be read.
int CCloseoutOfflnOrdHelperFO::LoadFile(const std::string& path, std::vector<CLOSEOUT_OFFLN_DISPLAY>& rows) {
    m_LoadedWent.clear();
    std::vector<std::string> texts;
    if (!offlntext::ReadLines(path, texts)) return 1;
    for (const std::string& text : texts) {
        CLOSEOUT_OFF_LINE_ORDER_FO line{};
        char* l = reinterpret_cast<char*>(&line);
        offlnline::ParseLine(text, l, kCloseoutLineColumns, kCloseoutLineInputFields, kCloseoutLineLength);
        // The raw text is tested, before the columns are changed to upper case. The size before
        // push_back is the index this line is about to get.
        if (LineTextWent(text, kCloseoutLineColumns, kCloseoutLineLength, kCloseoutRun.number))
            m_LoadedWent.push_back(static_cast<int32_t>(m_Lines.size()));
        // Changing case in place keeps the column widths. Column 17, the remarks, keeps the case
        // it has in the file.
        for (int field : {3, 4, 5, 7, 8, 9, 11, 13})
            for (int i = 0; i < CloseoutField(field).width; ++i)
                l[CloseoutField(field).offset + i] = static_cast<char>(std::toupper(static_cast<unsigned char>(l[CloseoutField(field).offset + i])));
        m_Lines.push_back(line);
        rows.push_back(CloseoutRow(l, static_cast<int32_t>(m_Lines.size()) - 1));
    }
    return 0;
}

// The output is zeroed first, so a bad index returns 0 with an empty record and not with the
// caller's old values.
int CCloseoutOfflnOrdHelperFO::GetOrderInfo(int32_t index, ORDER_INFO* out) {
    std::memset(out, 0, sizeof *out);
    if (index < 0 || static_cast<size_t>(index) >= m_Lines.size()) return 0;
    return OrderLineToOrderInfo(m_Lines[static_cast<size_t>(index)], out);
}

// Converts without checking and always returns 1. Bad text becomes a default: a side other than 1
// turns into 2, and an unknown book type, PRO/CLI code or duration stays 0. SendOrderLine
// therefore runs ValidateOrderLine first.
int CCloseoutOfflnOrdHelperFO::OrderLineToOrderInfo(const CLOSEOUT_OFF_LINE_ORDER_FO& line, ORDER_INFO* out) {
    ORDER_INFO& o = *out;
    o = ORDER_INFO{};
    const char* l = reinterpret_cast<const char*>(&line);
    auto number = [&](int field) { return static_cast<int>(std::strtol(CloseoutText(l, field).c_str(), nullptr, 10)); };
    o.nAction = 5;
    SetField(o.cInstrumentName, CloseoutText(l, 7));
    SetField(o.cSymbol, CloseoutText(l, 8));
    SetField(o.cSeries, "XX");
    SetField(o.cExpiryDate, CloseoutText(l, 9));
    const std::string strike = CloseoutText(l, 10);
    SetField(o.cStrikePrice, strike.empty() ? "-1" : strike);
    const std::string optionType = CloseoutText(l, 11);
    SetField(o.cOptionType, optionType.empty() ? "XX" : optionType);
    SetField(o.cQuantity, CloseoutText(l, 12));
    const std::string price = CloseoutText(l, 13);
    // Without a market text from the application, "MKT" itself stays in the price.
    SetField(o.cPrice, SameNoCase(price, "MKT") && MarketText() != nullptr ? MarketText() : price);
    SetField(o.cAccountNumber, WithoutBlanks(CloseoutText(l, 4)));
    SetField(o.cParticipant, CloseoutText(l, 3));
    SetField(o.cPan, CloseoutText(l, 5));
    SetField(o.cOERemarks, CloseoutText(l, 17));
    SetField(o.cDisclosedVol, DisclosedText() != nullptr ? DisclosedText() : "");
    SetField(o.cMinFillQty, std::string(10, ' '));
    SetField(o.cTriggerPrice, std::string(11, ' '));
    o.cOpenClose = 'O';
    o.cCoverUncover = 'U';
    o.iBuySell = number(6) == 1 ? 1 : 2;
    if (const int book = number(2); book == 1 || book == 2) o.iBookType = static_cast<int16_t>(book);
    if (const int pc = number(15); pc == 1 || pc == 2) o.iProClient = static_cast<int16_t>(pc);
    const std::string duration = CloseoutText(l, 14);
    for (const auto& [code, text] : kCloseoutDurations)
        if (duration == text) o.iValidity = code;
    const int col = number(16);
    // The file's 2 becomes 0 in the record, while 1 stays 1.
    o.iOrderTypeFlags = static_cast<int16_t>(col == 2 ? 0 : col);
    return 1;
}

// The allowed decimals depend on the symbol, so column 8 must be filled before the price is
// checked. Returns 1 for a good price and 0 for a bad one.
int CCloseoutOfflnOrdHelperFO::CheckPriceText(CLOSEOUT_OFF_LINE_ORDER_FO& line) {
    char* l = reinterpret_cast<char*>(&line);
    const int decimals = gApp.m_Utility.GetSymbolPrecision(CloseoutText(l, 8));
    return offlnline::CheckPriceColumn(l, CloseoutField(13).offset, decimals, CloseoutField(13).width) ? 1 : 0;
}

// Runs the checks in a fixed order and stops at the first failure, so a line with several faults
// reports only one code. Returns 1 when the line passes, or 0 with the code in m_nErrorCode. It
// also changes the line by clearing its remarks.
int CCloseoutOfflnOrdHelperFO::ValidateOrderLine(CLOSEOUT_OFF_LINE_ORDER_FO& line) {
    char* l = reinterpret_cast<char*>(&line);
    auto fail = [&](int code) {
        m_nErrorCode = code;
        return 0;
    };
    // Numeric: only digits and blanks up to the comma, reading a nonzero number.
    auto numeric = [&](int field) { return IsNumericField(l, kCloseoutLineLength, CloseoutField(field).offset) ? NumericFieldValue(l, kCloseoutLineLength, CloseoutField(field).offset) : 0L; };
    auto blank = [&](int field) { return IsBlankField(l, kCloseoutLineLength, CloseoutField(field).offset); };
    m_nErrorCode = 0;
    if (numeric(2) != 1) return fail(549);
    if (const long side = numeric(6); side != 1 && side != 2) return fail(18005);
    // 5 is the file's code for IOC, held as validity 2 in the order record.
    if (numeric(14) != 5) return fail(550);
    const std::string price = CloseoutText(l, 13);
    // A market price skips the format check here and the upper limit at the end.
    if (strcasecmp(price.c_str(), "MKT") != 0) {
        if (price.empty()) return fail(1593);
        if (CheckPriceText(line) == 0) return fail(1615);
    }
    // An empty quantity gets its own code, 1566; text that is no number, or a zero, gets 1616.
    if (blank(12)) return fail(1566);
    if (!IsNumericField(l, kCloseoutLineLength, CloseoutField(12).offset) || numeric(12) == 0) return fail(1616);
    const long proClient = std::strtol(CloseoutText(l, 15).c_str(), nullptr, 10);
    const bool noAccount = blank(4);
    // The account must agree with the PRO/CLI code: a PRO line (1) with an account gives 18009,
    // and a client line (2) without one gives 16450.
    if ((proClient != 1 && proClient != 2) || (proClient == 1 && !noAccount)) return fail(18009);
    if (proClient == 2 && noAccount) return fail(16450);

    std::string own = gApp.m_MarketSession[kCloseoutMarket].GetShared().strBrokerId;
    // The comparison with the line's broker id below is exact, so trailing blanks would make the
    // member's own id look like another's.
    CUtility::TrimRightString(own);
    const std::string broker = CloseoutText(l, 3);
    if (broker.empty()) return fail(511);
    for (int i = 0; i < CloseoutField(3).width; ++i)
        if (!IsCloseoutChar(l[CloseoutField(3).offset + i])) return fail(510);
    // An id of digits alone must not be zero: "000" is refused, "012" passes. An id with a letter
    // in it skips this test.
    if (broker.find_first_not_of("0123456789 ") == std::string::npos && std::strtol(broker.c_str(), nullptr, 10) == 0)
        return fail(510);
    if (broker == own) return fail(512);

    const std::string pan = CloseoutText(l, 5);
    for (int i = 0; i < CloseoutField(5).width; ++i)
        if (!IsCloseoutChar(l[CloseoutField(5).offset + i])) return fail(18061);
    // The character test above lets blanks through, so this length test is what refuses an empty
    // or short PAN: nine characters give 18061.
    if (pan.size() < 10) return fail(18061);

    if (blank(16) || !IsNumericField(l, kCloseoutLineLength, CloseoutField(16).offset)) return fail(18060);
    if (const long col = NumericFieldValue(l, kCloseoutLineLength, CloseoutField(16).offset); col != 1 && col != 2) return fail(18060);

    // Close-out orders go without remarks.
    std::memset(line.cRemarks, 0, sizeof line.cRemarks);
    // The column is read again because CheckPriceText was handed the line writable. 9999999.99
    // itself passes and 10000000 is refused.
    if (strcasecmp(price.c_str(), "MKT") != 0 && std::strtod(CloseoutText(l, 13).c_str(), nullptr) > 9999999.99) return fail(1615);
    return 1;
}

// Checks the contract against the instrument table and sets the series to "XX" in the order that
// goes on to the order model. With no database, or an instrument it does not find, the line is
// refused with 1651.
int CCloseoutOfflnOrdHelperFO::CheckContract(ORDER_INFO& order) {
    SetField(order.cSeries, "XX");
    ldb_instrument_info info{};
    if (gApp.m_pDB == nullptr || gApp.m_pDB->GetInstrumentInfo(order.cInstrumentName, &info) != 0) {
        m_nErrorCode = 1651;
        return 0;
    }
    // Instrument numbers 201 to 1000 may not carry an option type; a futures line passes because
    // its empty column was converted to "XX".
    if (info.iInstrumentNumber > 200 && info.iInstrumentNumber <= 1000 && Text(order.cOptionType) != "XX") {
        m_nErrorCode = 1651;
        return 0;
    }
    return 1;
}

// Writes the code as text, for example "ERR #1616", at the file position m_nSending, which must
// already be set. The return value tells a refused line from one whose result could not be
// written.
int CCloseoutOfflnOrdHelperFO::WriteOrderLineError(char* record) {
    Put(record, CloseoutField(19), "ERR #" + std::to_string(m_nErrorCode));
    return m_pRun && m_pRun->WriteLine(m_nSending, record) ? kOfflnRefused : kOfflnResultNotWritten;
}

// Checks and posts one line of an open run; without BeginSending, or with a bad index, it returns
// kOfflnNoLine. The stages run from the line's own columns through the contract to the order
// model, and a failure at any of them writes the error and posts nothing.
int CCloseoutOfflnOrdHelperFO::SendOrderLine(int32_t index) {
    if (!m_pRun || !m_pRun->IsOpen() || !m_pRunOrder || index < 0 || static_cast<size_t>(index) >= m_Lines.size())
        return kOfflnNoLine;
    // All changes are made to a copy, so the line in m_Lines keeps its remarks and earlier result.
    CLOSEOUT_OFF_LINE_ORDER_FO current = m_Lines[static_cast<size_t>(index)];
    char* l = reinterpret_cast<char*>(&current);
    Put(l, CloseoutField(18), {});
    Put(l, CloseoutField(19), {});
    // Set before the first check, because WriteOrderLineError uses it to find the line in the
    // file.
    m_nSending = index;
    m_strMessage.clear();
    auto refuse = [&] { return WriteOrderLineError(l); };
    ORDER_INFO order{};
    if (ValidateOrderLine(current) == 0) return refuse();
    OrderLineToOrderInfo(current, &order);
    if (CheckContract(order) == 0) return refuse();
    if (m_pRunOrder->SetAndValidateOrderRecord(order) == 0) {
        int field = -1;
        // The model reports its own message id, which is mapped to a file code before refuse
        // writes it.
        m_nMessageId = m_pRunOrder->GetErrorText(m_strMessage, &field);
        MapMessageToErrorCode();
        return refuse();
    }
    // On the disk before it goes: a kill after the post still shows that the line went.
    if (!m_pRun->MarkSent(index, l)) return kOfflnResultNotWritten;
    if (m_pRunOrder->SendNewOrder(Text(order.cParticipant)) == 0) {
        // Nothing reached the host: no result is written and no code is shown.
        m_pRun->Handed(-1, l);
        m_nErrorCode = 0;
        return m_pRun->WriteFailed() ? kOfflnResultNotWritten : kOfflnRefused;
    }
    m_pRun->Handed(index, l, PostedOrderKey());
    // Moves on only after a post; a refused line leaves m_nNextLine as it was.
    m_nNextLine = index + 1;
    CLIENT_DETAIL& last = gApp.m_ClientDetail[kCloseoutMarket];
    SetField(last.t1, Text(order.cAccountNumber));
    SetField(last.t2, Text(order.cParticipant));
    last.c = order.iProClient;
    return kOfflnAwaitingAnswer;
}

// The delay answer is tested first because it can be taken without a run. Other messages go to the
// run, and 0 means the message was not taken.
int CCloseoutOfflnOrdHelperFO::OnHostAnswer(const uint8_t* msg, int length) {
    if (ReadOfflineDelayAnswer(msg, length, &m_nSendDelayMs)) return kOfflnDelayAnswer;
    if (!m_pRun) return 0;
    const int result = m_pRun->TakeAnswer(msg, length, &m_dLastAnswer);
    if (result != 0) m_nAccepted = m_pRun->Answers();
    return result;
}

// Needs a successful SaveFile before it, since the run opens the saved path. Returns 0 when ready,
// 1 when the file cannot be opened, and kOfflnNoLine when there are no lines, in which case the
// run is closed again. The run gets its own order model, apart from m_pOrder.
int CCloseoutOfflnOrdHelperFO::BeginSending() {
    if (!m_pRun) m_pRun = std::make_unique<COfflnRun>();
    if (!m_pRun->Open(m_strSavedPath, kCloseoutRun)) return 1;
    m_nLineCount = static_cast<int32_t>(m_Lines.size());
    if (m_nLineCount == 0) {
        m_pRun->Close();
        return kOfflnNoLine;
    }
    m_nNextLine = 0;
    m_nAccepted = 0;
    m_nSending = 0;
    m_pRunOrder = std::make_unique<COrderFO>();
    return 0;
}

int CCloseoutOfflnOrdHelperFO::RequestDelayTime() { return PostOfflineDelayRequest(true, 0) ? 1 : 0; }

// The count of answers comes from closing the run, so Close must precede the delay request that
// reports it. With no run the count is 0. The -1 values mark that no line is being sent.
int CCloseoutOfflnOrdHelperFO::EndSending() {
    m_nLineCount = 0;
    m_nNextLine = -1;
    m_nSending = -1;
    const int32_t answers = m_pRun ? m_pRun->Close() : 0;
    m_pRunOrder.reset();
    PostOfflineDelayRequest(false, answers);
    m_nAccepted = -1;
    return 0;
}

// Several ids can share one code: 10040 and 10063 both become 529. An id not in the table is used
// unchanged as the code.
void CCloseoutOfflnOrdHelperFO::MapMessageToErrorCode() {
    static const std::map<int32_t, int32_t> kCodes = {
        {513, 18064},  {10000, 514},  {10007, 542}, {10008, 543},  {10016, 528},  {10020, 1593},
        {10027, 522},  {10028, 8566}, {10035, 526}, {10036, 527},  {10037, 8571}, {10038, 1567},
        {10039, 1566}, {10040, 529},  {10041, 544}, {10046, 532},  {10060, 1651}, {10061, 513},
        {10063, 529},  {10066, 542},  {10067, 18305}, {10070, 549}, {65291, 1615}, {65320, 16695}};
    const auto it = kCodes.find(m_nMessageId);
    m_nErrorCode = it == kCodes.end() ? m_nMessageId : it->second;
}

std::string CCloseoutOfflnOrdHelperFO::GetErrorText(int code) { return ErrorText(code); }

// A code not in the table gives empty text, so a caller must be ready to show the number alone.
std::string CCloseoutOfflnOrdHelperFO::ErrorText(int code) {
    static const std::map<int, std::string> kTexts = {
        {510, "Invalid Broker ID."},
        {511, "Broker ID is Mandatory."},
        {512, "Broker ID cannot be same."},
        {513, "Invalid Contract"},
        {514, "Trading member not active"},
        {518, "Trading member not eligible in normal market"},
        {522, "Contract not allowed to trade in normal market"},
        {526, "Contract maturity date expired"},
        {527, "Contract not available for trading"},
        {528, "Price not a multiple of tick size"},
        {529, "Quantity not multiple of regular lot"},
        {532, "TM code not allowed in Client A/c No."},
        {542, "Invalid participant"},
        {543, "Participant not active"},
        {544, "Order qty exceeds issued capital"},
        {548, "Invalid data record"},
        {549, "Invalid Booktype Only RL Booktype is allowed"},
        {550, "Invalid Instruction Only IOC Instruction is allowed"},
        {1566, "Order qty mandatory"},
        {1567, "Quantity not multiple of regular lot"},
        {1593, "Order price mandatory"},
        {1615, "Invalid price format for this Contract type"},
        {1616, "Invalid volume format for this Contract type"},
        {1651, "Invalid contract descriptor"},
        {3260, "Invalid Broker Id"},
        {8566, "Contract suspended in normal market"},
        {8571, "Contract expelled"},
        {16450, "Client ID is Mandatory."},
        {16695, "Account is debarred from trading"},
        {18005, "Invalid Buy/Sell"},
        {18009, "Invalid PRO/CLI"},
        {18021, "Market Order is not allowed for BOC order type"},
        {18060, ""},
        {18061, "Invalid PAN."},
        {18063, "PAN ID is not associated with account number"},
        {18064, "Order price is away from reference price."},
        {18305, "ACCOUNT NO. must be entered."},
        {65352, "Member id cannot be same"}};
    const auto it = kTexts.find(code);
    return it == kTexts.end() ? std::string() : it->second;
}
