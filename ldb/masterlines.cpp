/*
 * Turns '|'-separated master-file lines into fixed-offset text buffers and reads text and numbers
 * back out of them. A parser splits the line, writes each field to the slot its file's table
 * gives, then places the text after the last separator itself. Nothing here blanks the buffer:
 * bytes that a short line does not reach keep what the caller put there. The slot readers work on
 * bounded copies of a slot's text. FirstNumberOutOfRange belongs between parsing and conversion,
 * because the 32-bit readers return a value even for a number that does not fit. The only shared
 * state is the constant tables.
 */
#include "ldb/masterlines.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/clamp32.h"

namespace ldbmaster {
namespace {

constexpr Slot Txt(int offset, int width) { return {offset, width, false}; }
constexpr Slot Chr(int offset) { return {offset, 1, true}; }

// Fields 0 to 35 come from the list, 36 to 49 from a formula and the rest singly. Field 67 ends
// the run: its text takes 491 to 500 and its terminator 501, just before the delete flag at 502.
// Field 3 is the exception to ascending offsets, as its slot lies behind the flag at 503.
std::array<Slot, kContractFields> BuildContractSlots() {
    std::array<Slot, kContractFields> s{};
    const Slot head[] = {Txt(0, 7),  Txt(7, 6),   Txt(14, 6),  Txt(kContractSymbolCopy, 10), Txt(32, 2), Txt(35, 2),
                         Txt(38, 10), Txt(49, 10), Txt(60, 2), Chr(63),  Txt(64, 6),  Txt(71, 1),  Txt(73, 1),
                         Txt(75, 4),  Txt(80, 1),  Chr(82),    Chr(83),  Txt(84, 1),  Chr(86),     Chr(87),
                         Txt(88, 1),  Chr(90),     Chr(91),    Txt(92, 1), Chr(94),   Chr(95),     Txt(96, 10),
                         Txt(107, 10), Txt(118, 10), Txt(129, 9), Txt(139, 9), Txt(149, 9), Txt(159, 9),
                         Txt(169, 20), Txt(190, 20), Txt(211, 20)};
    int f = 0;
    for (const Slot& h : head) s[f++] = h;
    // Fourteen equal slots of ten characters and a terminator. Field 49 starts at 232 + 11 * 13 =
    // 375 and its terminator falls on 385, so field 50 can begin at 386.
    for (; f <= 49; ++f) s[f] = Txt(232 + 11 * (f - 36), 10);
    s[50] = Txt(386, 6);
    s[51] = Txt(393, 6);
    s[52] = Txt(400, 12);
    s[53] = Txt(413, 25);
    // Single characters need no terminator, so these slots lie on consecutive bytes, here 439 to
    // 442.
    for (f = 54; f <= 57; ++f) s[f] = Chr(439 + (f - 54));
    s[58] = Txt(443, 24);
    for (f = 59; f <= 64; ++f) s[f] = Chr(468 + (f - 59));
    s[65] = Txt(474, 9);
    s[66] = Txt(484, 6);
    s[67] = Txt(491, 10);
    return s;
}

// Filled by a function call during static initialisation, so a static initialiser in another
// source file must not count on it being ready.
const std::array<Slot, kContractFields> kContract = BuildContractSlots();

// Field 3 goes straight to its slot at 21, without the second copy that contract lines get. The
// table ends at 236; the delete flag at 237 is filled from the text after the last separator.
const std::array<Slot, kSpreadFields> kSpread = {
    Txt(0, 7),    Txt(7, 6),    Txt(14, 6),   Txt(21, 10),  Txt(32, 2),   Txt(35, 10),  Txt(46, 9),
    Txt(56, 2),   Txt(59, 7),   Txt(67, 6),   Txt(74, 10),  Txt(85, 2),   Txt(88, 10),  Txt(99, 9),
    Txt(109, 2),  Txt(112, 6),  Txt(119, 10), Txt(130, 11), Txt(142, 10), Txt(153, 11), Txt(165, 10),
    Txt(176, 9),  Txt(186, 9),  Txt(196, 9),  Txt(206, 9),  Txt(216, 9),  Txt(226, 9),  Chr(236)};

// Slot sizes of these two files include the terminator.
const std::array<Slot, kCrossCurrencyFields> kCrossCurrency = {
    Txt(0, 6),  Txt(7, 6),  Txt(14, 6), Txt(21, 10), Txt(32, 10), Txt(43, 9),
    Txt(53, 2), Txt(56, 6), Txt(63, 10), Txt(74, 10), Txt(85, 9), Txt(95, 2)};

// The delete flag is a field of its own here, so the text after the last separator is the time,
// not the flag.
const std::array<Slot, kParticipantFields> kParticipant = {Txt(0, 12), Txt(13, 25), Chr(39),
                                                            Chr(kParticipantDeleteFlag)};

// As with participants, the delete flag is a table field (number 44, at 307), and the text after
// the last separator goes to the trailer at 308.
const std::array<Slot, kSecurityFields> kSecurity = {
    Txt(0, 5),    Txt(6, 10),   Txt(17, 2),   Txt(20, 1),   Txt(22, 20),  Txt(43, 1),   Txt(45, 12),
    Txt(58, 1),   Chr(60),      Txt(61, 1),   Chr(63),      Txt(64, 1),   Chr(66),      Txt(67, 1),
    Chr(69),      Txt(70, 9),   Txt(80, 9),   Txt(90, 25),  Txt(116, 4),  Txt(121, 10), Txt(132, 10),
    Txt(143, 10), Txt(154, 5),  Txt(160, 10), Txt(171, 10), Txt(182, 10), Txt(193, 10), Txt(204, 10),
    Txt(215, 10), Txt(226, 10), Chr(237),     Chr(238),     Chr(239),     Txt(240, 5),  Txt(246, 9),
    Txt(256, 9),  Chr(266),     Chr(267),     Chr(268),     Chr(269),     Chr(270),     Chr(271),
    Txt(272, 24), Txt(297, 9),  Chr(kSecurityDeleteFlag)};

// Puts one field into its slot: a single character as it is (an empty field leaves the blank),
// a text cut to the slot's width and terminated.
void PutField(char* buffer, size_t size, const Slot& slot, const std::string& text) {
    if (slot.single) {
        if (!text.empty()) buffer[slot.offset] = text[0];
        return;
    }
    // A text that is too long loses its end. The terminator then lands one byte past the width,
    // which is why most text slots are followed by a spare byte.
    const size_t n = std::min(text.size(), static_cast<size_t>(slot.width));
    std::memcpy(buffer + slot.offset, text.data(), n);
    // Only one terminator is written: "AB" in the slot at 21 sets bytes 21 to 23, and the bytes
    // from 24 on keep their earlier content.
    if (slot.offset + n < size) buffer[slot.offset + n] = '\0';
}

// The line's fields that a separator follows, and the text after the count-th separator (when
// the line has that many).
struct Split {
    std::vector<std::string> fields;
    bool hasTail = false;
    std::string tail;
};

// With count 2, "a|b|c" gives the fields a and b and the tail "c". With count 3 the same line
// gives a and b only: "c" has no separator behind it, so it is dropped and hasTail stays false.
Split SplitLine(const std::string& line, int count) {
    Split s;
    size_t start = 0;
    while (static_cast<int>(s.fields.size()) < count) {
        const size_t bar = line.find('|', start);
        if (bar == std::string::npos) return s;
        s.fields.push_back(line.substr(start, bar - start));
        start = bar + 1;
    }
    // Set even when nothing follows the last separator, so callers can tell an empty tail from a
    // line that is too short.
    s.hasTail = true;
    s.tail = line.substr(start);
    return s;
}

// The table's size decides how many separators are looked for, so a table and its field count
// change together. The split is handed back because the parsers still need the tail, and the
// contract parser also field 3.
template <size_t N>
Split FillSlots(const std::string& line, char* buffer, size_t size, const std::array<Slot, N>& table) {
    Split s = SplitLine(line, static_cast<int>(N));
    // Ascending order matters where slots touch. A contract's field 0 with seven characters puts
    // its terminator on byte 7, and field 1 must then overwrite it with its first character.
    for (size_t i = 0; i < s.fields.size(); ++i) PutField(buffer, size, table[i], s.fields[i]);
    return s;
}

// The character after the last separator: the line's end counts as a terminator, which is no
// valid delete flag.
char TailFlag(const Split& s) { return s.tail.empty() ? '\0' : s.tail[0]; }

}  // namespace

// The accessors use at(), so a field number outside the table throws std::out_of_range instead of
// reading past it. The references stay valid as long as the tables do.
const Slot& ContractSlot(int field) { return kContract.at(field); }
const Slot& SpreadSlot(int field) { return kSpread.at(field); }
const Slot& CrossCurrencySlot(int field) { return kCrossCurrency.at(field); }
const Slot& ParticipantSlot(int field) { return kParticipant.at(field); }
const Slot& SecuritySlot(int field) { return kSecurity.at(field); }

int ParseContractLine(const std::string& line, char* buffer) {
    if (line.find('|') == std::string::npos || line[0] == '|') return 0;
    const Split s = FillSlots(line, buffer, kContractBufferSize, kContract);
    // Field 3 is already at 503 as it stood in the line. This second copy at 21 is the one without
    // trailing blanks; ten characters put the terminator at 31, just before field 4 at 32.
    if (s.fields.size() > 3) {
        std::string symbol = s.fields[3].substr(0, 10);
        while (!symbol.empty() && symbol.back() == ' ') symbol.pop_back();
        std::memcpy(buffer + kContractSymbol, symbol.data(), symbol.size());
        buffer[kContractSymbol + symbol.size()] = '\0';
    }
    // A short line leaves the flag byte as the caller filled it, and a blank there is a valid
    // flag. A complete line that ends at its last separator stores '\0', which IsValidDeleteFlag
    // rejects.
    if (s.hasTail) buffer[kContractDeleteFlag] = TailFlag(s);
    return 1;
}

int ParseSpreadContractLine(const std::string& line, char* buffer) {
    if (line.find('|') == std::string::npos || line[0] == '|') return 0;
    const Split s = FillSlots(line, buffer, kSpreadBufferSize, kSpread);
    if (s.hasTail) buffer[kSpreadDeleteFlag] = TailFlag(s);
    return 1;
}

int ParseCrossCurrencyLine(const std::string& line, char* buffer) {
    const Split s = FillSlots(line, buffer, kCrossCurrencyBufferSize, kCrossCurrency);
    if (s.hasTail) PutField(buffer, kCrossCurrencyBufferSize, Txt(kCrossCurrencyTrailer, 10), s.tail);
    return 1;
}

int ParseParticipantLine(const std::string& line, char* buffer) {
    if (line.find('|') == std::string::npos) return 0;
    const Split s = FillSlots(line, buffer, kParticipantBufferSize, kParticipant);
    if (s.hasTail) PutField(buffer, kParticipantBufferSize, Txt(kParticipantTime, 9), s.tail);
    return 1;
}

int ParseSecurityLine(const std::string& line, char* buffer) {
    if (line.find('|') == std::string::npos) return 0;
    const Split s = FillSlots(line, buffer, kSecurityBufferSize, kSecurity);
    if (s.hasTail) PutField(buffer, kSecurityBufferSize, Txt(kSecurityTrailer, 10), s.tail);
    return 1;
}

// The width bounds the search because a full text may have no terminator left, and single
// characters never have one.
std::string SlotText(const char* buffer, const Slot& slot) {
    const char* p = buffer + slot.offset;
    return std::string(p, strnlen(p, static_cast<size_t>(slot.width)));
}

std::string SlotTrimmed(const char* buffer, const Slot& slot) {
    std::string t = SlotText(buffer, slot);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

std::string SlotWithoutBlanks(const char* buffer, const Slot& slot) {
    std::string t;
    for (char c : SlotText(buffer, slot))
        if (c != ' ') t.push_back(c);
    return t;
}

// Converting from the copy keeps neighbouring slots apart. Read straight from the buffer, a
// contract's field 0 "1234567" followed by field 1 "26000" would give 123456726000. A blank slot
// gives 0.
int32_t SlotNumber(const char* buffer, const Slot& slot) {
    const std::string t = SlotText(buffer, slot);
    return clamp32::ToInt32(static_cast<int64_t>(std::strtoll(t.c_str(), nullptr, 10)));
}

double SlotDecimal(const char* buffer, const Slot& slot) {
    const std::string t = SlotText(buffer, slot);
    return std::strtod(t.c_str(), nullptr);
}

int32_t SlotDecimalAsInt32(const char* buffer, const Slot& slot) { return clamp32::ToInt32(SlotDecimal(buffer, slot)); }

namespace {

// What a numeric field is stored in.
enum class Stored { Int32, Int16, Double, DoubleAsInt32 };
struct NumberField {
    int field;  // the file's field count: the text after the last separator
    Stored stored;
};

// The numeric fields that the record converters read, per file.
const std::vector<NumberField>& NumberFields(MasterFile file) {
    using S = Stored;
    // The list's order is the order of checking: fields 26 to 32 and 36 to 49 come last, so when
    // 67 and 26 are both out of range, 67 is answered. Field 13 is listed twice and must pass both
    // as a 16-bit integer and as a fraction.
    static const std::vector<NumberField> contract = [] {
        std::vector<NumberField> v = {{0, S::Int32},  {1, S::Int32},  {6, S::Int32},   {7, S::Int32},
                                      {10, S::Int16}, {12, S::Int16}, {13, S::Int16},  {13, S::Double},
                                      {14, S::Int16}, {17, S::Int16}, {20, S::Int16},  {23, S::Int16},
                                      {33, S::Double}, {34, S::DoubleAsInt32}, {35, S::DoubleAsInt32},
                                      {51, S::Int32}, {67, S::Int32}};
        for (int f = 26; f <= 32; ++f) v.push_back({f, S::Int32});
        for (int f = 36; f <= 49; ++f) v.push_back({f, S::Int32});
        return v;
    }();
    static const std::vector<NumberField> spread = [] {
        std::vector<NumberField> v = {{0, S::Int32},  {1, S::Int32},  {5, S::Int32},  {6, S::Int32}, {8, S::Int16},
                                      {12, S::Int32}, {13, S::Int32}, {15, S::Int16}};
        for (int f = 16; f <= 26; ++f) v.push_back({f, S::Int32});
        return v;
    }();
    static const std::vector<NumberField> cross = {{0, S::Int32}, {1, S::Int32}, {4, S::Int32},
                                                   {5, S::Int32}, {9, S::Int32}, {10, S::Int32}};
    static const std::vector<NumberField> participant = {{kParticipantFields, S::Int32}};
    static const std::vector<NumberField> security = [] {
        std::vector<NumberField> v = {{0, S::Int32},  {3, S::Int32},  {4, S::Double}, {5, S::Int16}, {7, S::Int16},
                                      {9, S::Int16},  {11, S::Int16}, {13, S::Int16}, {15, S::Int32},
                                      {16, S::Int32}, {18, S::Int16}, {22, S::DoubleAsInt32},
                                      {33, S::DoubleAsInt32}, {34, S::Int32}, {35, S::Int32}, {43, S::Int32},
                                      {kSecurityFields, S::Int32}};
        for (int f = 19; f <= 29; ++f)
            if (f != 22) v.push_back({f, S::Int32});
        return v;
    }();
    switch (file) {
        case MasterFile::Contract: return contract;
        case MasterFile::Spread: return spread;
        case MasterFile::CrossCurrency: return cross;
        case MasterFile::Participant: return participant;
        case MasterFile::Security: break;
    }
    return security;
}

// The participant and security tables have no entry for the text after the last separator, so the
// field count stands for it and gets its slot here. Passed on to the table, that number would
// throw.
Slot SlotOf(MasterFile file, int field) {
    switch (file) {
        case MasterFile::Contract: return ContractSlot(field);
        case MasterFile::Spread: return SpreadSlot(field);
        case MasterFile::CrossCurrency: return CrossCurrencySlot(field);
        case MasterFile::Participant:
            return field == kParticipantFields ? Txt(kParticipantTime, 9) : ParticipantSlot(field);
        case MasterFile::Security: break;
    }
    return field == kSecurityFields ? Txt(kSecurityTrailer, 10) : SecuritySlot(field);
}

bool Fits(const char* buffer, const Slot& slot, Stored stored) {
    const std::string t = SlotText(buffer, slot);
    if (stored == Stored::Double || stored == Stored::DoubleAsInt32) {
        const double d = std::strtod(t.c_str(), nullptr);
        if (!std::isfinite(d)) return false;
        // The bounds are open and one beyond the integer range because the fraction is truncated
        // when stored: 2147483647.9 becomes 2147483647 and fits, while 2147483648.0 does not.
        return stored == Stored::Double || (d > -2147483649.0 && d < 2147483648.0);
    }
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    const long long n = std::strtoll(t.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    if (stored == Stored::Int16) return n >= INT16_MIN && n <= INT16_MAX;
    return n >= INT32_MIN && n <= INT32_MAX;
}

}  // namespace

int FirstNumberOutOfRange(MasterFile file, const char* buffer) {
    for (const NumberField& f : NumberFields(file)) {
        // Nine characters reach at most 999999999, while ten can hold 9999999999. Only 32-bit
        // integers are skipped: a six-character 16-bit field can overflow, and "inf" needs just
        // three characters. The one participant number is nine wide, so participant lines always
        // answer -1.
        if (f.stored == Stored::Int32 && SlotOf(file, f.field).width < 10) continue;  // cannot leave the range
        if (!Fits(buffer, SlotOf(file, f.field), f.stored)) return f.field;
    }
    return -1;
}

char SlotChar(const char* buffer, const Slot& slot) { return buffer[slot.offset]; }

// Both widths bound the reads, so arrays filled to the last byte need no terminator. An empty
// series still leaves the joining blank at the end.
std::string RecordName(const char* symbol, size_t symbolWidth, const char* series, size_t seriesWidth) {
    return std::string(symbol, strnlen(symbol, symbolWidth)) + " " + std::string(series, strnlen(series, seriesWidth));
}

}  // namespace ldbmaster
