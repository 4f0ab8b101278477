// The shared line pieces and the record fillers of the order, trade and give-up lines.
#include "orders/messagelines.h"

#include <cstdio>
#include <cstring>

#include "core/utility.h"
#include "net/fomessage_fields.h"
#include "net/message.h"
#include "orders/hostfields.h"
#include "orders/othosthelperfo.h"
#include "platform/resource.h"
#include "session/appsession.h"

namespace msglines {

// The host value overwrites the wire bytes, so turn a field once: a second call would convert the
// turned value again, and so would a later WireI32.
int32_t Turn32(uint8_t* msg, size_t at) {
    const int32_t v = WireI32(msg, at);
    std::memcpy(msg + at, &v, sizeof v);
    return v;
}

int16_t Turn16(uint8_t* msg, size_t at) {
    const int16_t v = WireI16(msg, at);
    std::memcpy(msg + at, &v, sizeof v);
    return v;
}

std::string Plain(const uint8_t* msg, size_t at, size_t width) { return hostfields::Text(msg, at, width); }

std::string Trimmed(const uint8_t* msg, size_t at, size_t width) {
    std::string text = Plain(msg, at, width);
    CUtility::TrimRightString(text);
    return text;
}

bool BlankOrEmpty(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

void Add(MESSAGE_AREA_RECORD* rec, int line, const std::string& text) { AppendLine(rec, line, text); }

void AddId(MESSAGE_AREA_RECORD* rec, int line, unsigned id) { AppendLine(rec, line, LoadString(id)); }

void AddMapText(MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& map, int code, const char* after) {
    const char* text = LookupHostText(map, code);
    if (*text == '\0') return;
    Add(rec, line, std::string(text) + after);
}

void EndWithTab(MESSAGE_AREA_RECORD* rec, int line) { Add(rec, line, "\t"); }

void SetLineCount(MESSAGE_AREA_RECORD* rec, int count) {
    rec->iLineCount = static_cast<int16_t>(count > kMessageLines ? kMessageLines : count);
}

int Continue(MESSAGE_AREA_RECORD* rec, int line) {
    if (line + 1 >= kMessageLines) return line;
    Add(rec, line + 1, "\t\t");
    return line + 1;
}

int Break(MESSAGE_AREA_RECORD* rec, int line) {
    if (rec->iLineCount < line + 2) SetLineCount(rec, line + 2);
    return Continue(rec, line);
}

void OneTrailingBlank(MESSAGE_AREA_RECORD* rec, int line) {
    if (line < 0 || line >= kMessageLines) return;
    char* text = rec->cLines[line];
    size_t n = strnlen(text, kMessageLineChars);
    if (n == 0) return;
    while (n > 1 && text[n - 1] == ' ') --n;
    // The cut comes before Add, which appends at the new end: "BUY" with three blanks becomes
    // "BUY", then "BUY" with one.
    text[n] = '\0';
    Add(rec, line, " ");
}

int SymbolDecimals(const uint8_t* msg, size_t symbolAt) {
    return gApp.m_Utility.GetSymbolPrecision(Trimmed(msg, symbolAt, 10));
}

std::string BookLetter(int16_t book) {
    // "N", "O", "D", "A" of the string table, by market type.
    if (book < 1 || book > 7) return {};
    // Market types count from 1 and the letters follow one another from 61567, so "O", the second,
    // is 61568. The range check above matters because ids soon after "A" hold other words, such as
    // 61571 with "ATO".
    return LoadString(kIdsLetterNormal + static_cast<unsigned>(CUtility::BookTypeToMarketType(book)) - 1);
}

std::string WireAmount(const uint8_t* msg, size_t at) {
    // The bytes go on unturned, because the converter takes the wire value itself. Reading them
    // with WireI32, or after Turn32, would turn them twice.
    int32_t raw = 0;
    std::memcpy(&raw, msg + at, sizeof raw);
    std::string text;
    CUtility::AppendWireIntText(raw, text, TRUE);
    return text;
}

std::string WireLong(const uint8_t* msg, size_t at) {
    int32_t raw = 0;
    std::memcpy(&raw, msg + at, sizeof raw);
    std::string text;
    CUtility::AppendWireLongText(text, raw);
    return text;
}

std::string WireOrderNumber(const uint8_t* msg, size_t at) {
    double raw = 0;
    std::memcpy(&raw, msg + at, sizeof raw);
    std::string text;
    CUtility::AppendWireDoubleText(text, raw);
    return text;
}

std::string DateText(int32_t seconds) { return hostfields::DateText(seconds); }

std::string TimeText(int32_t seconds) {
    char time[16] = {};
    CUtility::SecondsToTimeText(seconds, time);
    return time;
}

std::string PriceText(int32_t hundredths, int decimals) {
    std::string format;
    BuildFloatFormat(format, -1, decimals < 0 ? 2 : decimals, FALSE);  // no width
    char text[64];
    // The divisor stays 100 whatever the decimals: 12345 gives 123.45 with 2 and 123.4500 with 4.
    // A negative count of decimals has become 2 above.
    std::snprintf(text, sizeof text, format.c_str(), hundredths / 100.0);
    return text;
}

std::string ContractText(const uint8_t* msg, size_t at) {
    // Room for 17 characters and the NUL. The formatter gets one pointer, so `at` has to be the
    // instrument's offset, not the symbol's.
    char name[18];
    COTHostHelperFO::FormatContractShortName(msg + at, name);
    return name;
}

char MachineDigit(const uint8_t* msg) { return static_cast<char>('0' + msg[37] % 10); }

}  // namespace msglines

using namespace msglines;

namespace {

enum class Series { Leave, GS, Cleared };
// When a filler sets the line count to 2: for the listed codes, always, or never.
enum class TwoLines { Listed, Always, Never };

// One message layout as data for Fill. Offsets count from the start of the message, header
// included; expiry, strike and option type have none of their own, as they are found from
// symbolAt.
struct FillerRow {
    const char* category;
    size_t symbolAt;
    size_t instrumentAt;  // 0: not copied (nor expiry, strike, option type)
    bool expiry;          // false: -1
    Series series;
    size_t brokerAt;      // 0: not copied
    TwoLines twoLines;
    bool machineFlag;
    // Read only under TwoLines::Listed. Copying a row does not copy the codes behind the list, so
    // build the row within the call to Fill, as the fillers do.
    std::initializer_list<int16_t> codes = {};
};

void CopyText(char* out, size_t size, const uint8_t* msg, size_t at, size_t width) {
    // Zeroing the whole field removes an earlier, longer text and supplies the NUL, since at most
    // size - 1 bytes are copied. A full 10-character symbol therefore needs 11 bytes; a smaller
    // field cuts it.
    std::memset(out, 0, size);
    const std::string text = Trimmed(msg, at, width);
    std::memcpy(out, text.data(), std::min(text.size(), size - 1));
}

// The record is not cleared first: what a row switches off keeps its earlier value. The body is
// read in wire order, so this has to run before a handler turns any of these fields.
void Fill(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, const FillerRow& row) {
    CopyText(rec->cSymbol, sizeof rec->cSymbol, msg, row.symbolAt, 10);
    if (row.instrumentAt != 0) {
        CopyText(rec->cInstrument, sizeof rec->cInstrument, msg, row.instrumentAt, 6);
        rec->lExpiryDate = row.expiry ? WireI32(msg, row.symbolAt + 10) : -1;
        rec->lStrikePrice = WireI32(msg, row.symbolAt + 14);
        CopyText(rec->cOptionType, sizeof rec->cOptionType, msg, row.symbolAt + 18, 2);
    }
    if (row.series == Series::GS) std::memcpy(rec->cSeries, "GS", 3);
    else if (row.series == Series::Cleared) std::memset(rec->cSeries, 0, sizeof rec->cSeries);
    if (row.brokerAt != 0) CopyText(rec->cBrokerId, sizeof rec->cBrokerId, msg, row.brokerAt, 5);
    SetCategory(rec, row.category);
    // The header is already in host order, hence HostI32 here and WireI32 for the body.
    rec->lMessageTime = HostI32(msg, 4);
    bool two = row.twoLines == TwoLines::Always;
    if (row.twoLines == TwoLines::Listed)
        for (int16_t code : row.codes) two = two || code == HostI16(msg, 10);
    // The count is only ever set to 2; an unlisted code leaves the record's count alone.
    if (two) rec->iLineCount = 2;
    // The record keeps the machine flag in the byte behind the instrument.
    if (row.machineFlag) rec->cFiller2[0] = msg[37] != 0 ? '1' : '\0';
}

}  // namespace

// The expiry, strike and option type follow the symbol (10 characters) at +10, +14 and +18 in
// every layout filled here.
void COTHostHelperFO::FillOrderMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec) {
    Fill(msg, rec, {"ORD", 64, 58, true, Series::Leave, 172, TwoLines::Listed, false, {2009, 2041, 2042, 2073, 2074, 2075, 9002}});
}

void COTHostHelperFO::FillAuctionOrderMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec) {
    // The expiry becomes -1 while strike and option type are still copied. Code 2005 gets two
    // lines here but not in the regular books.
    Fill(msg, rec, {"ORD", 64, 58, false, Series::GS, 172, TwoLines::Listed, false, {2005, 2009, 2041, 2042, 2073, 2074, 2075, 9002}});
}

void COTHostHelperFO::FillOrderNoticeMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec) {
    Fill(msg, rec, {"ORD", 64, 58, true, Series::Leave, 172, TwoLines::Always, false});
}

void COTHostHelperFO::FillQuickCancelMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec) {
    // Instrument offset 0 leaves the instrument, expiry, strike and option type as the record had
    // them.
    Fill(msg, rec, {"ORD", 64, 0, false, Series::Cleared, 172, TwoLines::Always, false});
}

void COTHostHelperFO::FillSpreadMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec) {
    Fill(msg, rec, {"SPR", 64, 58, true, Series::Leave, 172, TwoLines::Never, true});
}

void COTHostHelperFO::FillTradeMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec) {
    Fill(msg, rec, {"TRD", 142, 136, true, Series::Leave, 48, TwoLines::Listed, true, {2222}});
}

void COTHostHelperFO::FillAuctionTradeMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec) {
    Fill(msg, rec, {"TRD", 142, 136, false, Series::GS, 48, TwoLines::Listed, true, {2222}});
}

void COTHostHelperFO::FillTradeResultMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec) {
    const char* category = HostI16(msg, 10) == 2287 ? "TMD" : "TRD";
    Fill(msg, rec, {category, 142, 136, true, Series::Leave, 0, TwoLines::Always, false});
}

void COTHostHelperFO::FillAuctionTradeResultMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec) {
    Fill(msg, rec, {"TRD", 142, 136, false, Series::GS, 0, TwoLines::Always, false});
}

void COTHostHelperFO::FillTradeNoticeMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec) {
    Fill(msg, rec, {"TRD", 50, 44, true, Series::Cleared, 0, TwoLines::Always, false});
}

void COTHostHelperFO::FillAuctionTradeNoticeMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec) {
    Fill(msg, rec, {"TRD", 50, 44, false, Series::GS, 0, TwoLines::Always, false});
}

void COTHostHelperFO::FillGiveUpStatusMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec) {
    Fill(msg, rec, {"PRT", 142, 136, true, Series::Leave, 48, TwoLines::Always, false});
}

void COTHostHelperFO::AppendBookTypeLetter(int16_t book, MESSAGE_AREA_RECORD* rec, int line) {
    // Books outside 5 to 7, even unknown ones, get the letter of book 1, where BookLetter alone
    // would give nothing for 0 or 8.
    Add(rec, line, book >= 5 && book <= 7 ? BookLetter(book) : BookLetter(1));
}

int COTHostHelperFO::GetSystemCancelText(int16_t error, std::string& text) {
    switch (error) {
    case 16793:
    case 16794: text = "Order entered has invalid data"; return 1;
    case 16795: text = "Order Cancelled due to Voluntary Closeout."; return 1;
    case 16796: text = "Order Cancelled due to OI violation."; return 1;
    // The text is left untouched here, so the caller has to test the result before using it.
    default: return 0;
    }
}
