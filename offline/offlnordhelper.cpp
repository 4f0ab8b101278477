/*
 * Converts order records to fixed-column text lines and back, for regular and spread orders, and
 * loads, saves and edits the files made of them. The lines live in m_Lines and m_SpreadLines, and
 * a line's position there is the index that display rows carry, so removing a line shifts the
 * indexes after it. Loading parses each text, looks its contracts up in the local database and
 * appends to the lines already held. Saving writes the held lines out in order. ConvertOldFile
 * works apart from those two stores: it turns a file of twelve-field lines into a new file in the
 * regular layout.
 */
#include "offline/offlnordhelper.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "offline/offlnlinetext.h"
#include "offline/textmodefile.h"
#include "platform/msgbox.h"
#include "resources/resources.h"
#include "session/appsession.h"

namespace {

using ldbtext::SetField;
using ldbtext::Text;
using offlnline::Column;
using offlnline::DisclosedText;
using offlnline::MarketText;
using offlnline::SameNoCase;
using offlnline::Frame;
using offlnline::ParseLine;
using offlnline::Put;
using offlnline::WithoutBlanks;

constexpr OfflnColumn kLead{0, 13};

// The named columns without their blanks, the empty ones left out, joined by one blank; only
// printable bytes, since the text is shown to the dealer.
std::string JoinedColumns(const char* line, std::initializer_list<OfflnColumn> columns) {
    std::string out;
    for (const OfflnColumn& c : columns) {
        std::string t = WithoutBlanks(Column(line, c.offset, c.width));
        t.erase(std::remove_if(t.begin(), t.end(), [](char ch) { return !std::isprint(static_cast<unsigned char>(ch)); }),
                t.end());
        if (t.empty()) continue;
        if (!out.empty()) out += ' ';
        out += t;
    }
    return out;
}

// The leading decimal number of a column; 0 when it holds none.
int Number(const char* line, int offset, int width) {
    const std::string s = Column(line, offset, width);
    return static_cast<int>(std::strtol(s.c_str(), nullptr, 10));
}

// Only trailing blanks are cut before comparing, so "1 " matches "1" but " 1" does not.
bool IsText(const char* line, int offset, int width, const char* text) {
    return Column(line, offset, width) == text;
}



// A new line starts with 1 followed by blanks, the same first character ParseLine supplies when a
// file's line begins with a blank.
template <size_t N>
void NewLead(char (&lead)[N]) {
    std::memset(lead, ' ', N);
    lead[0] = '1';
}

// Builds the key of a futures contract: strike and corporate action level are -1, series and
// option type are "XX". ContractExists replaces strike and option type when the line names an
// option.
ldb_contract_key KeyOf(const std::string& instrument, const std::string& symbol, const std::string& expiry) {
    ldb_contract_key key{};
    SetField(key.cInstrumentName, instrument);
    SetField(key.cSymbol, symbol);
    SetField(key.cSeries, "XX");
    int16_t y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
    key.lExpiryDate =
        CUtility::AddExpiryTimeOfDay(CUtility::DateTimeTextToSeconds(&y, &m, &d, expiry.c_str(), &h, &mi, &s, nullptr));
    key.lStrikePrice = -1;
    SetField(key.cOptionType, "XX");
    key.iCALevel = -1;
    return key;
}

// The database returns 0 for a contract it finds. Without a database every contract counts as
// missing, so a load then stops at its first line.
bool SecurityExists(const ldb_contract_key& key) {
    ldb_security_info security{};
    return gApp.m_pDB != nullptr && gApp.m_pDB->GetSecurityByContract(key, &security, 0) == 0;
}

// Must build the expiry exactly as KeyOf does, time of day included, so that a record and a lookup
// key made from the same date text hold the same number.
int32_t ExpirySeconds(const std::string& text) {
    int16_t y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
    return CUtility::AddExpiryTimeOfDay(CUtility::DateTimeTextToSeconds(&y, &m, &d, text.c_str(), &h, &mi, &s, nullptr));
}

std::string LegExpiryText(int32_t seconds) {
    char text[16] = {};
    CUtility::SecondsToDateText(seconds, text);
    return text;
}

std::string OwnMemberId() { return gApp.m_MarketSession[1].GetShared().strBrokerId; }

// Each line is handed over as the raw bytes of its struct, so the struct's layout is the line's
// layout and a member added to it would change the file.
template <typename Line>
std::string Disk(const std::vector<Line>& lines) {
    std::string bytes;
    for (const Line& l : lines) bytes += offlntext::ToDisk(reinterpret_cast<const char*>(&l), sizeof l);
    return bytes;
}

}  // namespace

COfflnOrdHelperFO::COfflnOrdHelperFO() : m_pOrder(std::make_unique<COrderFO>()) { m_nSendDelayMs = 0; }

COfflnOrdHelperFO::~COfflnOrdHelperFO() = default;

// Index -1 appends a new line, an index in range rewrites that line, and any other stores nothing
// and returns a zeroed row. A rewritten line starts as a copy of the old one, so its lead, the one
// column not put below, is kept.
OFFLN_DISPLAY COfflnOrdHelperFO::AddOrderLine(ORDER_INFO order, int32_t index) {
    OFFLN_DISPLAY row{};
    OFF_LINE_ORDER_FO line{};
    if (index == -1) {
        NewLead(line.cLead);
    } else if (index >= 0 && static_cast<size_t>(index) < m_Lines.size()) {
        line = m_Lines[static_cast<size_t>(index)];
    } else {
        return row;
    }
    char* l = reinterpret_cast<char*>(&line);
    const auto& c = kOrderLineColumns;
    const std::string price = Text(order.cPrice);
    const bool market = SameNoCase(price, MarketText());
    const std::string strike = Text(order.cStrikePrice);
    const std::string optionType = Text(order.cOptionType);
    const std::string disclosed = Text(order.cDisclosedVol);
    // A code that is not in the table gives empty text, which leaves the column blank.
    auto pick = [](int16_t v, std::initializer_list<std::pair<int16_t, const char*>> table) -> const char* {
        for (const auto& [code, text] : table)
            if (code == v) return text;
        return "";
    };
    // A mark of zero becomes an empty view, so the column gets a blank and not a NUL byte in the
    // middle of the text line.
    Put(l, c[1], std::string_view(&order.cOpenClose, order.cOpenClose != 0 ? 1 : 0));
    Put(l, c[2], std::string_view(&order.cCoverUncover, order.cCoverUncover != 0 ? 1 : 0));
    // Book type 10 has no number of its own in the file: it is written as 3 with "1" in the next
    // column, and OrderLineToOrderInfo turns that pair back into 10.
    Put(l, c[3], pick(order.iBookType, {{1, "1"}, {2, "2"}, {3, "3"}, {10, "3"}}));
    Put(l, c[4], order.iBookType == 10 ? "1" : "0");
    Put(l, c[5], pick(order.iBuySell, {{1, "1"}, {2, "2"}}));
    Put(l, c[6], Text(order.cInstrumentName));
    Put(l, c[7], Text(order.cSymbol));
    Put(l, c[8], Text(order.cExpiryDate));
    // A futures record holds "-1" and "XX", which the line keeps blank (and reads back so).
    Put(l, c[9], strike == "-1" ? "" : strike);
    Put(l, c[10], optionType == "XX" ? "" : optionType);
    // The file numbers validities differently from the record: 2 is written as 5, 3 as 2 and 5 as
    // 3. kValidity in OrderLineToOrderInfo is the inverse, so the two tables must change together.
    Put(l, c[11], pick(order.iValidity, {{1, "1"}, {2, "5"}, {3, "2"}, {4, "4"}, {5, "3"}}));
    // One column serves both the date and the number of days; the validity before it tells the
    // reader which it holds.
    Put(l, c[12], order.iValidity == 4   ? Text(order.cGoodTillDate)
                  : order.iValidity == 5 ? Text(order.cGoodTillDays)
                                         : std::string());
    // The two codes are swapped on the way out, 1 to 2 and 2 to 1, and swapped back when the line
    // is read.
    Put(l, c[13], pick(order.iTermsFlag, {{1, "2"}, {2, "1"}}));
    Put(l, c[14], Text(order.cMinFillQty));
    // The file holds the fixed word MKT in place of the resource text, which reading puts back.
    Put(l, c[15], market ? "MKT" : price);
    Put(l, c[16], Text(order.cTriggerPrice));
    Put(l, c[17], Text(order.cQuantity));
    Put(l, c[18], SameNoCase(disclosed, DisclosedText()) ? std::string() : disclosed);
    Put(l, c[19], Text(order.cParticipant));
    Put(l, c[20], pick(order.iProClient, {{1, "1"}, {2, "2"}}));
    Put(l, c[21], Text(order.cAccountNumber));
    Put(l, c[22], Text(order.cOERemarks));
    Put(l, c[23], std::to_string(order.iOrderTypeFlags));
    // The last two columns are blanked, so an edited line loses the marks it carried;
    // ConvertOldLine writes its error text in column 25.
    Put(l, c[24], {});
    Put(l, c[25], {});
    // A new line starts as zero bytes and Put fills only the columns, so the commas between them
    // and the line end come from here.
    Frame(l, kOrderLineColumns, kOrderLineLength);

    if (index == -1) {
        m_Lines.push_back(line);
        row.lLineIndex = static_cast<int32_t>(m_Lines.size()) - 1;
    } else {
        m_Lines[static_cast<size_t>(index)] = line;
        row.lLineIndex = index;
    }
    SetField(row.cInstrument, Text(order.cInstrumentName));
    SetField(row.cSymbol, Text(order.cSymbol));
    SetField(row.cExpiry, Text(order.cExpiryDate));
    SetField(row.cStrike, strike);
    SetField(row.cOptionType, optionType);
    SetField(row.cQuantity, Text(order.cQuantity));
    SetField(row.cRemarks, Text(order.cOERemarks));
    SetField(row.cPrice, market ? "MKT" : price);
    // The side stays 0 for any other code, as the row was zeroed at the start.
    if (order.iBuySell == 1 || order.iBuySell == 2) row.lSide = order.iBuySell;
    // Rows with code 1 show no account; LoadFile applies the same rule to its column, so added and
    // loaded rows agree.
    if (order.iProClient != 1) SetField(row.cAccount, Text(order.cAccountNumber));
    return row;
}

SPD_OFFLN_DISPLAY COfflnOrdHelperFO::AddSpreadLine(const SPD_ORDER_INFO& order, int32_t index) {
    SPD_OFFLN_DISPLAY row{};
    SPD_OFF_LINE_ORDER line{};
    if (index == -1) {
        NewLead(line.cLead);
    } else if (index >= 0 && static_cast<size_t>(index) < m_SpreadLines.size()) {
        line = m_SpreadLines[static_cast<size_t>(index)];
    } else {
        return row;
    }
    char* l = reinterpret_cast<char*>(&line);
    const auto& c = kSpreadLineColumns;
    const MULTILEG_WINDOW_LEG& leg1 = order.Legs[0];
    const MULTILEG_WINDOW_LEG& leg2 = order.Legs[1];
    // Everything after the lead is blanked first because some columns are not written below. The
    // two after each leg's expiry must stay blank: SpreadContractsExist rejects a line that has
    // text there.
    for (size_t i = 1; i < std::size(kSpreadLineColumns); ++i) Put(l, c[i], {});
    Put(l, c[1], order.lIocMark == 1 ? "5" : "1");
    Put(l, c[2], "1");
    Put(l, c[3], std::string_view(&leg1.cMarks[0], leg1.cMarks[0] != 0 ? 1 : 0));
    Put(l, c[4], std::string_view(&leg1.cMarks[1], leg1.cMarks[1] != 0 ? 1 : 0));
    Put(l, c[13], std::string_view(&leg2.cMarks[0], leg2.cMarks[0] != 0 ? 1 : 0));
    Put(l, c[14], std::string_view(&leg2.cMarks[1], leg2.cMarks[1] != 0 ? 1 : 0));
    // The legs always get opposite sides: a nonzero spread kind writes 1 and 2, kind zero writes 2
    // and 1. Loading derives the kind from this pair.
    Put(l, c[5], order.lSpreadKind != 0 ? "1" : "2");
    Put(l, c[15], order.lSpreadKind != 0 ? "2" : "1");
    Put(l, c[6], Text(leg1.cInstrumentName));
    Put(l, c[7], Text(leg1.cSymbol));
    // The record holds the expiry in seconds and the line holds it as date text; ExpirySeconds
    // makes the way back.
    Put(l, c[8], LegExpiryText(leg1.lExpiryDate));
    Put(l, c[16], Text(leg2.cInstrumentName));
    Put(l, c[17], Text(leg2.cSymbol));
    Put(l, c[18], LegExpiryText(leg2.lExpiryDate));
    Put(l, c[12], std::to_string(leg1.lQuantity));
    Put(l, c[23], Text(leg1.cPrice));
    Put(l, c[24], order.lClientMark != 0 ? "2" : "1");
    Put(l, c[25], Text(order.cAccount));
    Put(l, c[26], Text(order.cParticipant));
    Put(l, c[28], order.iOrderFlagWord == 1 ? "1" : "0");
    Frame(l, kSpreadLineColumns, kSpreadLineLength);

    if (index == -1) {
        m_SpreadLines.push_back(line);
        row.lLineIndex = static_cast<int32_t>(m_SpreadLines.size()) - 1;
    } else {
        m_SpreadLines[static_cast<size_t>(index)] = line;
        row.lLineIndex = index;
    }
    SetField(row.cInstrument1, Text(leg1.cInstrumentName));
    SetField(row.cSymbol1, Text(leg1.cSymbol));
    SetField(row.cSymbol2, Text(leg2.cSymbol));
    SetField(row.cExpiry1, LegExpiryText(leg1.lExpiryDate));
    SetField(row.cExpiry2, LegExpiryText(leg2.lExpiryDate));
    row.lSpreadKind = order.lSpreadKind;
    SetField(row.cQuantity1, std::to_string(leg1.lQuantity));
    SetField(row.cPriceDiff, Text(leg1.cPrice));
    SetField(row.cRemark, Text(order.cRemarks));
    SetField(row.cAccount, Text(order.cAccount));
    return row;
}

// Returns 0 on success. The saved path changes only after the write has worked, so a failure
// leaves the previous one in place.
int COfflnOrdHelperFO::SaveFile(const std::string& path) {
    if (!offlntext::WriteFile(path, Disk(m_Lines))) return 1;
    m_strSavedPath = path;
    return 0;
}

// Shares m_strSavedPath with SaveFile, so that field names the last file saved of either kind.
int COfflnOrdHelperFO::SaveSpreadFile(const std::string& path) {
    if (!offlntext::WriteFile(path, Disk(m_SpreadLines))) return 1;
    m_strSavedPath = path;
    return 0;
}

// Later lines move down by one: after index 2 goes, the old 3 is 2. Rows that hold indexes must be
// lowered too, as DeleteFirstSelectedRow does.
int COfflnOrdHelperFO::RemoveLine(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= m_Lines.size()) return -1;
    m_Lines.erase(m_Lines.begin() + index);
    return 0;
}

int COfflnOrdHelperFO::RemoveSpreadLine(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= m_SpreadLines.size()) return -1;
    m_SpreadLines.erase(m_SpreadLines.begin() + index);
    return 0;
}

void COfflnOrdHelperFO::ClearLines() { m_Lines.clear(); }

void COfflnOrdHelperFO::ClearSpreadLines() { m_SpreadLines.clear(); }

// Either all lines of the file are loaded or none: one unknown contract empties the rows and the
// store, including lines held before the call. The failing line's number, counted from one, and
// its contract text are kept for the message to the dealer.
int COfflnOrdHelperFO::LoadFile(const std::string& path, std::vector<OFFLN_DISPLAY>& rows) {
    m_LoadedWent.clear();
    m_nUnknownContractLine = 0;
    m_strUnknownContract.clear();
    std::vector<std::string> texts;
    if (!offlntext::ReadLines(path, texts)) return kOfflnCannotOpen;
    for (size_t n = 0; n < texts.size(); ++n) {
        OFF_LINE_ORDER_FO line{};
        // Only the input fields are taken and the result columns come out blank, so whether the
        // line went in an earlier run must be found from the raw text.
        ParseLine(texts[n], reinterpret_cast<char*>(&line), kOrderLineColumns, kOrderLineInputFields,
                  kOrderLineLength);
        // The index is noted before the line is appended, when the size of the store equals the
        // index the line is about to get. The list therefore ends up ascending.
        if (LineTextWent(texts[n], kOrderLineColumns, kOrderLineLength, kRegularRun.number))
            m_LoadedWent.push_back(static_cast<int32_t>(m_Lines.size()));
        if (ContractExists(line) == 0) {
            m_Lines.clear();
            rows.clear();
            m_LoadedWent.clear();
            m_nUnknownContractLine = static_cast<int>(n) + 1;
            const char* l = reinterpret_cast<const char*>(&line);
            m_strUnknownContract = JoinedColumns(l, {{26, 6}, {33, 10}, {44, 10}, {55, 11}, {67, 2}});
            return kOfflnUnknownContract;
        }
        m_Lines.push_back(line);
        const char* l = reinterpret_cast<const char*>(&line);
        OFFLN_DISPLAY row{};
        // The offsets are written out as numbers here and in the other readers; they must agree
        // with kOrderLineColumns, which the writers use.
        SetField(row.cInstrument, Column(l, 26, 6));
        SetField(row.cSymbol, Column(l, 33, 10));
        SetField(row.cExpiry, Column(l, 44, 10));
        SetField(row.cStrike, Column(l, 55, 11));
        SetField(row.cOptionType, Column(l, 67, 2));
        SetField(row.cPrice, Column(l, 98, 13));
        SetField(row.cQuantity, Column(l, 126, 9));
        SetField(row.cRemarks, Column(l, 173, 24));
        row.lSide = Number(l, 23, 2);
        row.lLineIndex = static_cast<int32_t>(m_Lines.size()) - 1;
        if (!IsText(l, 159, 2, "1")) SetField(row.cAccount, WithoutBlanks(Column(l, 162, 10)));
        rows.push_back(row);
    }
    return kOfflnLoaded;
}

// Follows LoadFile, with three differences: both legs must exist, each line is also validated, and
// the file itself is written back at the end.
int COfflnOrdHelperFO::LoadSpreadFile(const std::string& path, std::vector<SPD_OFFLN_DISPLAY>& rows) {
    m_LoadedWent.clear();
    m_nUnknownContractLine = 0;
    m_strUnknownContract.clear();
    std::vector<std::string> texts;
    if (!offlntext::ReadLines(path, texts)) return kOfflnCannotOpen;
    for (size_t n = 0; n < texts.size(); ++n) {
        SPD_OFF_LINE_ORDER line{};
        ParseLine(texts[n], reinterpret_cast<char*>(&line), kSpreadLineColumns, kSpreadLineInputFields,
                  kSpreadLineLength);
        if (LineTextWent(texts[n], kSpreadLineColumns, kSpreadLineLength, kSpreadRun.number))
            m_LoadedWent.push_back(static_cast<int32_t>(m_SpreadLines.size()));
        if (SpreadContractsExist(line) == 0) {
            m_SpreadLines.clear();
            rows.clear();
            m_LoadedWent.clear();
            m_nUnknownContractLine = static_cast<int>(n) + 1;
            const char* l = reinterpret_cast<const char*>(&line);
            m_strUnknownContract = JoinedColumns(l, {{27, 6}, {34, 10}, {45, 10}, {105, 10}, {116, 10}});
            return kOfflnUnknownContract;
        }
        // A line that fails is marked in its error column and loaded all the same.
        ValidateSpreadLineOnLoad(line);
        m_SpreadLines.push_back(line);
        const char* l = reinterpret_cast<const char*>(&line);
        SPD_OFFLN_DISPLAY row{};
        SetField(row.cInstrument1, Column(l, 27, 6));
        SetField(row.cSymbol1, Column(l, 34, 10));
        SetField(row.cSymbol2, Column(l, 105, 10));
        SetField(row.cExpiry1, Column(l, 45, 10));
        SetField(row.cExpiry2, Column(l, 116, 10));
        SetField(row.cPriceDiff, Column(l, 162, 11));
        SetField(row.cQuantity1, Column(l, 81, 9));
        // Read after the validation and without trimming, from offset 248; the order's own remarks
        // stand at 203, where SpreadLineToOrderRecord reads them.
        SetField(row.cRemark, std::string(l + 248, 12));
        if (!IsText(l, 176, 2, "1")) SetField(row.cAccount, WithoutBlanks(Column(l, 179, 10)));
        // Sides 1 and 2 are the pair AddSpreadLine writes for a nonzero kind, so that pair alone
        // gives 1 here.
        row.lSpreadKind = Number(l, 24, 2) == 1 && Number(l, 95, 2) == 2 ? 1 : 0;
        row.lLineIndex = static_cast<int32_t>(m_SpreadLines.size()) - 1;
        rows.push_back(row);
    }
    // The lines go back into the file, so that the load's marks reach it; through a sibling file
    // renamed over it, so the file ends at its new end and a failed write keeps the user's file.
    offlntext::ReplaceFile(path, Disk(m_SpreadLines));
    return kOfflnLoaded;
}

// Returns 0 and an all-zero record when there is no such line, else 1. The record is filled from a
// copy, so changing it does not touch the stored line.
int COfflnOrdHelperFO::GetOrderInfo(int32_t index, ORDER_INFO* out) {
    std::memset(out, 0, sizeof *out);
    if (index < 0 || static_cast<size_t>(index) >= m_Lines.size()) return 0;
    const OFF_LINE_ORDER_FO line = m_Lines[static_cast<size_t>(index)];
    return OrderLineToOrderInfo(line, out);
}

int COfflnOrdHelperFO::GetSpreadOrderInfo(int32_t index, SPD_ORDER_INFO* out) {
    std::memset(out, 0, sizeof *out);
    if (index < 0 || static_cast<size_t>(index) >= m_SpreadLines.size()) return 0;
    const SPD_OFF_LINE_ORDER line = m_SpreadLines[static_cast<size_t>(index)];
    return SpreadLineToOrderRecord(line, out);
}

ldb_contract_key COfflnOrdHelperFO::FuturesKey(const std::string& instrument, const std::string& symbol,
                                               const std::string& expiry) {
    return KeyOf(instrument, symbol, expiry);
}

int32_t COfflnOrdHelperFO::ExpiryTextToSeconds(const std::string& expiry) { return ExpirySeconds(expiry); }

int COfflnOrdHelperFO::ContractExists(const OFF_LINE_ORDER_FO& line) {
    const char* l = reinterpret_cast<const char*>(&line);
    ldb_contract_key key = KeyOf(Column(l, 26, 6), Column(l, 33, 10), Column(l, 44, 10));
    std::string strike = Column(l, 55, 11);
    // A blank strike column means a futures contract, and the key keeps the -1 and "XX" from
    // KeyOf. An option's strike goes through PriceTextToDigits first, since strtol would stop at a
    // decimal point.
    if (!strike.empty()) {
        CUtility::PriceTextToDigits(strike);
        key.lStrikePrice = static_cast<int32_t>(std::strtol(strike.c_str(), nullptr, 10));
        SetField(key.cOptionType, Column(l, 67, 2));
    }
    return SecurityExists(key) ? 1 : 0;
}

int COfflnOrdHelperFO::SpreadContractsExist(const SPD_OFF_LINE_ORDER& line) {
    const char* l = reinterpret_cast<const char*>(&line);
    // The legs have the same layout, starting at 27 and 98: symbol 7 further on, expiry 18, then
    // the columns at 29 and 40 that must be blank. For the second leg that puts the symbol at 105
    // and the expiry at 116. One failing leg is enough for 0.
    for (const int at : {27, 98}) {
        if (!Column(l, at + 29, 10).empty() || !Column(l, at + 40, 2).empty()) return 0;
        if (!SecurityExists(KeyOf(Column(l, at, 6), Column(l, at + 7, 10), Column(l, at + 18, 10)))) return 0;
    }
    return 1;
}

// Reverses AddOrderLine: what the line leaves blank or recodes is given back the value the record
// uses. The result is always 1, since codes that are not recognised become defaults and not
// errors.
int COfflnOrdHelperFO::OrderLineToOrderInfo(const OFF_LINE_ORDER_FO& line, ORDER_INFO* out) {
    const char* l = reinterpret_cast<const char*>(&line);
    ORDER_INFO& o = *out;
    std::memset(&o, 0, sizeof o);
    o.nAction = 5;
    SetField(o.cInstrumentName, Column(l, 26, 6));
    SetField(o.cSymbol, Column(l, 33, 10));
    SetField(o.cSeries, "XX");
    SetField(o.cExpiryDate, Column(l, 44, 10));
    const std::string strike = Column(l, 55, 10);
    // Restores the futures values that AddOrderLine left out, -1 for the strike here and "XX" for
    // the option type below.
    SetField(o.cStrikePrice, strike.empty() ? "-1" : strike);
    const std::string optionType = Column(l, 67, 2);
    SetField(o.cOptionType, optionType.empty() ? "XX" : optionType);
    SetField(o.cQuantity, Column(l, 126, 9));
    const std::string price = Column(l, 98, 11);
    SetField(o.cPrice, SameNoCase(price, "MKT") ? MarketText() : price.c_str());
    SetField(o.cAccountNumber, WithoutBlanks(Column(l, 162, 10)));
    const std::string disclosed = Column(l, 136, 9);
    // A blank disclosed quantity becomes the resource word again, which AddOrderLine in turn
    // writes as blank.
    SetField(o.cDisclosedVol, disclosed.empty() ? DisclosedText() : disclosed.c_str());
    SetField(o.cMinFillQty, Column(l, 88, 9));
    SetField(o.cTriggerPrice, Column(l, 112, 11));
    // Durations 3 and 4 share the column at 73, read as days or as a date; for any other duration
    // both fields stay empty.
    const int duration = Number(l, 70, 2);
    if (duration == 3) SetField(o.cGoodTillDays, Column(l, 73, 2));
    if (duration == 4) SetField(o.cGoodTillDate, Column(l, 73, 11));
    const std::string participant = Column(l, 146, 12);
    // A blank participant is taken to be the member's own id, from the session.
    SetField(o.cParticipant, participant.empty() ? OwnMemberId() : participant);
    SetField(o.cOERemarks, Column(l, 173, 24));
    o.cOpenClose = l[14];
    o.cCoverUncover = l[16];
    o.iBuySell = Number(l, 23, 2) == 1 ? 1 : 2;
    const int book = Number(l, 18, 2);
    const bool mit = l[21] == '1';
    // Book 3 splits on the mark at offset 21: with "1" there it becomes type 10, otherwise it
    // stays 3. An unknown number gives 0.
    o.iBookType = book == 1 ? 1 : book == 2 ? 2 : book == 3 ? (mit ? 10 : 3) : 0;
    const int terms = Number(l, 85, 2);
    o.iTermsFlag = terms == 1 ? 2 : terms == 2 ? 1 : 0;
    const int proClient = Number(l, 159, 2);
    o.iProClient = proClient == 1 ? 1 : proClient == 2 ? 2 : 0;
    // Indexed by the file's duration: 5 gives 2, 2 gives 3 and 3 gives 5, undoing the table in
    // AddOrderLine. The range test below keeps a stray number from reading outside the array.
    constexpr int16_t kValidity[] = {0, 1, 3, 5, 4, 2};
    o.iValidity = duration >= 1 && duration <= 5 ? kValidity[duration] : 0;
    // Set only for book 3, to 3 with the mark and 4 without it; -1 means that it does not apply.
    o.iStopLossKind = book == 3 ? (mit ? 3 : 4) : -1;
    o.iOrderTypeFlags = static_cast<int16_t>(Number(l, 198, 2));
    return 1;
}

int COfflnOrdHelperFO::SpreadLineToOrderRecord(const SPD_OFF_LINE_ORDER& line, SPD_ORDER_INFO* out) {
    const char* l = reinterpret_cast<const char*>(&line);
    SPD_ORDER_INFO& o = *out;
    std::memset(&o, 0, sizeof o);
    // The line has a single price column, and both legs receive its text.
    const std::string price = Column(l, 162, 10);
    // Fills one leg from the block that starts at the given offset. Side and quantity are passed
    // in because they stand outside the part of the block this lambda reads.
    auto leg = [&](MULTILEG_WINDOW_LEG& g, int at, int side, int quantity) {
        g.lBuySell = side;
        SetField(g.cInstrumentName, Column(l, at, 6));
        SetField(g.cSymbol, Column(l, at + 7, 10));
        g.lExpiryDate = ExpirySeconds(Column(l, at + 18, 10));
        g.lStrikePrice = -1;
        SetField(g.cOptionType, "XX");
        g.lQuantity = quantity;
        SetField(g.cPrice, price);
        g.cMarks[0] = 'O';
        g.cMarks[1] = 'U';
    };
    leg(o.Legs[0], 27, Number(l, 24, 2), Number(l, 81, 9));
    leg(o.Legs[1], 98, Number(l, 95, 2), Number(l, 152, 9));
    o.lSpreadKind = o.Legs[0].lBuySell == 2 && o.Legs[1].lBuySell == 1 ? 0 : 1;
    const int duration = Number(l, 14, 2);
    // Duration 5 is what AddSpreadLine writes for a set mark, and every other duration clears it.
    o.lIocMark = duration == 5 ? 1 : 0;
    // The file's 2 and 1 stand for the record's 1 and 0, as AddSpreadLine writes them.
    o.lClientMark = Number(l, 176, 2) == 2 ? 1 : 0;
    SetField(o.cAccount, WithoutBlanks(Column(l, 179, 10)));
    const std::string participant = Column(l, 190, 12);
    SetField(o.cParticipant, participant.empty() ? OwnMemberId() : participant);
    SetField(o.cRemarks, Column(l, 203, 24));
    o.iOrderFlagWord = Number(l, 228, 2) == 1 ? 1 : 0;
    return 1;
}

// ---- old-format files ----

namespace {

// Text of nothing but blanks has no first character to find and gives an empty string. Only blanks
// are cut, not tabs.
std::string TrimBoth(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The length is tested first, as the pointer would otherwise start before a path shorter than four
// characters. Case is ignored, so ".TXT" passes.
bool EndsWithTxt(const std::string& path) {
    return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".txt") == 0;
}

// An old line's twelve fields as a converted line, with the first refusal's code (0 none).
OFF_LINE_ORDER_FO ConvertOldLine(const std::string& text, int* code) {
    // For each old field in order: its greatest length, the codes for too long and for empty, and
    // the column it goes to. The greatest length can be less than the column's width, as with the
    // price: 12 in a column of 13.
    struct OldField {
        size_t max;
        int tooLong, empty;
        OfflnColumn column;
    };
    static const OldField kFields[12] = {
        {1, 22014, 22000, {23, 2}},   {6, 22015, 22001, {26, 6}},   {10, 22016, 22002, {33, 10}},
        {9, 22017, 22003, {44, 10}},  {10, 22018, 22004, {55, 11}}, {2, 22019, 22005, {67, 2}},
        {12, 22020, 22006, {98, 13}}, {9, 22021, 22007, {126, 9}},  {1, 22009, 22008, {159, 2}},
        {12, 22022, 22024, {146, 12}}, {10, 22023, 22011, {162, 10}}, {1, 22026, 22025, {198, 2}}};
    *code = 0;
    std::string stripped;
    for (char c : text)
        if (c != ',' && c != '\r' && c != '\n') stripped += c;
    const size_t commas = static_cast<size_t>(std::count(text.begin(), text.end(), ','));
    // Twelve fields need exactly eleven commas. Ten commas, or a line with nothing but commas and
    // blanks, give 22012; twelve commas give 22013.
    if (TrimBoth(stripped).empty() || commas < 11) *code = 22012;
    else if (commas > 11) *code = 22013;

    OFF_LINE_ORDER_FO line{};
    char* l = reinterpret_cast<char*>(&line);
    // This loop blanks the lead as well, so NewLead has to come after it. The values that follow
    // are defaults for columns the twelve fields do not supply.
    for (const OfflnColumn& c : kOrderLineColumns) Put(l, c, {});
    NewLead(line.cLead);
    line.cOpenClose = 'O';
    line.cCoverUncover = 'U';
    Put(l, kOrderLineColumns[3], "1");
    line.cMit = '0';
    Put(l, kOrderLineColumns[11], "1");

    std::vector<std::string> fields;
    size_t start = 0;
    for (int k = 0; k < 12; ++k) {
        const size_t comma = k < 11 ? text.find(',', start) : std::string::npos;
        // A start beyond the text's length means the fields have run out, and substr would throw
        // there. A start equal to the length is a last, empty field after a closing comma: "a,"
        // yields "a" and then an empty one.
        if (start > text.size()) {
            fields.emplace_back();
        } else {
            fields.push_back(TrimBoth(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        }
        start = comma == std::string::npos ? text.size() + 1 : comma + 1;
    }
    // Decides only whether an empty strike or option type is refused; both may be blank when it is
    // false.
    const bool option = CUtility::GetSymbolIndex(fields[1]) > 1000;
    const bool pro = fields[8] == "1";
    // Stops at the first refusal, so the mark names one cause. When the comma count has already
    // failed, no field is copied and the line holds just the defaults and the mark.
    for (size_t k = 0; k < 12 && *code == 0; ++k) {
        const OldField& f = kFields[k];
        const std::string& v = fields[k];
        // With "1" in the ninth field the account must be empty; text there is refused with 22010,
        // and the usual length and empty tests are skipped.
        if (k == 10 && pro) {
            if (!v.empty()) *code = 22010;
            continue;
        }
        // Checked before the copy, because Put would cut a long value to the column without a
        // word.
        if (v.size() > f.max) {
            *code = f.tooLong;
            break;
        }
        Put(l, f.column, v);
        // The member's own id, at most five bytes, goes over the start of the participant column.
        // Skipping the rest means an empty participant is not refused here.
        if (k == 9 && pro) {
            std::memcpy(l + f.column.offset, OwnMemberId().c_str(), std::min<size_t>(OwnMemberId().size(), 5));
            continue;
        }
        // A "3" here is refused with the code also used for too long, 22009; an empty field passes
        // this test and gets 22008 from the next one.
        if (k == 8 && v != "1" && v != "2" && !v.empty()) *code = 22009;
        if (v.empty() && ((k != 4 && k != 5) || option)) *code = f.empty;
    }
    // Written as "ERR #22009", from which OfflnMarkDigits takes the number back.
    if (*code != 0) Put(l, kOrderLineColumns[25], "ERR #" + std::to_string(*code));
    Frame(l, kOrderLineColumns, kOrderLineLength);
    return line;
}

}  // namespace

// Every line is converted and counted, refused ones included, so the new file has as many lines as
// the old. A refusal changes only the message at the end; the return value still says loaded.
int COfflnOrdHelperFO::ConvertOldFile(const std::string& path, int32_t* count) {
    *count = 0;
    std::vector<std::string> texts;
    if (!offlntext::ReadLines(path, texts)) return kOfflnCannotOpen;
    // Tested after the read, so a file that cannot be opened is reported as such whatever its
    // name.
    if (!EndsWithTxt(path)) return kOfflnNotTxt;
    const size_t slash = path.find_last_of('/');
    const size_t point = path.find_last_of('.');
    // The point counts only when it comes after the last slash, so a point in a folder name is not
    // taken for the extension. "orders.txt" gives the stem "orders" and the new file
    // "orders_conv.txt".
    const std::string stem = point != std::string::npos && (slash == std::string::npos || point > slash)
                                 ? path.substr(0, point)
                                 : path;
    std::string converted, kept;
    bool anyError = false;
    for (const std::string& text : texts) {
        int code = 0;
        const OFF_LINE_ORDER_FO line = ConvertOldLine(text, &code);
        anyError = anyError || code != 0;
        converted.append(reinterpret_cast<const char*>(&line), sizeof line);
        kept += text + "\n";
        ++*count;
    }
    // The converted file is written before the input is replaced, so a failure here leaves the
    // input as it was.
    if (!offlntext::WriteFile(stem + "_conv.txt", converted)) return kOfflnCannotOpen;
    // The input goes back with CR LF line ends, through a sibling file: a failed write keeps it.
    if (!offlntext::ReplaceFile(path, offlntext::ToDisk(kept.data(), kept.size()))) return kOfflnCannotOpen;
    // Names the input file, not the converted one beside it.
    m_strSavedPath = path;
    AfxMessageBox(anyError ? "Error in some of Record Fields" : "File Conversion complete", MB_OK);
    return kOfflnLoaded;
}
