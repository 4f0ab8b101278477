// Column work on the fixed-column lines of the offline files, shared by the regular, spread and
// close-out helpers: a field put into its column, read back, parsed from a comma-separated text
// line and checked. Every access stays inside the line and its columns.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <strings.h>

#include "core/utility.h"
#include "offline/offlnrecords.h"
#include "resources/resources.h"

namespace offlnline {

inline bool SameNoCase(const std::string& a, const char* b) { return b != nullptr && strcasecmp(a.c_str(), b) == 0; }

// The order record's words for a market price and for an empty disclosed quantity.
inline const char* MarketText() { return resources::FindString(61667); }
inline const char* DisclosedText() { return resources::FindString(61656); }

// Blanks the column, then copies text into it, cut to its width. An LF would split the record on
// disk and move every later line off its seek position, so it goes in as a blank.
inline void Put(char* line, OfflnColumn c, std::string_view text) {
    std::memset(line + c.offset, ' ', static_cast<size_t>(c.width));
    const size_t n = std::min(text.size(), static_cast<size_t>(c.width));
    for (size_t i = 0; i < n; ++i) line[c.offset + static_cast<int>(i)] = text[i] == '\n' ? ' ' : text[i];
}

// A column's text with its trailing blanks cut.
inline std::string Column(const char* line, int offset, int width) {
    std::string s(line + offset, static_cast<size_t>(width));
    CUtility::TrimRightString(s);
    return s;
}
inline std::string Trimmed(const char* line, int offset, int width) { return Column(line, offset, width); }

inline std::string WithoutBlanks(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// The commas after every field but the last, and CR LF after the last.
template <size_t N>
void Frame(char* line, const OfflnColumn (&columns)[N], int length) {
    for (size_t i = 0; i + 1 < N; ++i) line[columns[i].offset + columns[i].width] = ',';
    line[length - 2] = '\r';
    line[length - 1] = '\n';
}

// One text line of a file into a record: fields taken in column order, each the text up to the
// next comma, a one-character field the character at the cursor and the comma after it (so a
// field written two characters wide shifts the rest of the line, as the files always read).
// A field the line does not reach is blank. Nothing is read past the line's end and nothing
// written past a column's width.
template <size_t N>
void ParseLine(const std::string& text, char* line, const OfflnColumn (&columns)[N], int inputFields, int length) {
    std::memset(line, 0, static_cast<size_t>(length));
    size_t p = 0;
    for (int i = 0; i < inputFields; ++i) {
        const OfflnColumn c = columns[i];
        if (c.width == 1) {
            Put(line, c, p < text.size() ? std::string_view(&text[p], 1) : std::string_view());
            p += 2;
            continue;
        }
        if (p >= text.size()) {
            Put(line, c, {});
            continue;
        }
        const size_t comma = text.find(',', p);
        const size_t end = comma == std::string::npos ? text.size() : comma;
        Put(line, c, std::string_view(text).substr(p, end - p));
        p = comma == std::string::npos ? text.size() : comma + 1;
    }
    if (line[0] == ' ') line[0] = '1';
    for (size_t i = static_cast<size_t>(inputFields); i < N; ++i) Put(line, columns[i], {});
    Frame(line, columns, length);
}

// Column c of a text line as a parse of all its fields reads it (the result columns too).
template <size_t N>
std::string ParsedColumn(const std::string& text, const OfflnColumn (&columns)[N], int length, OfflnColumn c) {
    std::string whole(static_cast<size_t>(length), '\0');
    ParseLine(text, whole.data(), columns, static_cast<int>(N), length);
    return whole.substr(static_cast<size_t>(c.offset), static_cast<size_t>(c.width));
}

// The bytes of a column up to the comma that ends it (never past the line).
inline std::string UpToComma(const char* line, int length, int offset) {
    int end = offset;
    while (end < length && line[end] != ',') ++end;
    return std::string(line + offset, static_cast<size_t>(end - offset));
}

inline bool IsBlankField(const char* line, int length, int offset) {
    const std::string s = UpToComma(line, length, offset);
    return s.find_first_not_of(' ') == std::string::npos;
}

inline bool IsNumericField(const char* line, int length, int offset) {
    const std::string s = UpToComma(line, length, offset);
    return s.find_first_not_of("0123456789 ") == std::string::npos;
}

// 0 when anything but digits and blanks is there, so a field holding 0 also gives 0.
inline long NumericFieldValue(const char* line, int length, int offset) {
    if (!IsNumericField(line, length, offset)) return 0;
    return std::strtol(UpToComma(line, length, offset).c_str(), nullptr, 10);
}

// The price text at offset (width characters, trailing blanks cut): a number with at most one
// point and a leading minus. Surplus decimals beyond `decimals` are blanked in the column.
inline bool CheckPriceColumn(char* line, int offset, int decimals, int width = 13) {
    const std::string text = Trimmed(line, offset, width);
    if (text.empty() || text.size() > 12) return false;
    const size_t point = text.find('.');
    for (size_t i = 0; i < std::min(point, text.size()); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])) && !(i == 0 && text[i] == '-')) return false;
    if (point == std::string::npos) return true;
    if (point + 1 == text.size()) return false;
    for (size_t i = point + 1; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    const size_t have = text.size() - point - 1;
    if (decimals >= 0 && have > static_cast<size_t>(decimals))
        std::memset(line + offset + point + 1 + decimals, ' ', have - static_cast<size_t>(decimals));
    return true;
}

}  // namespace offlnline
