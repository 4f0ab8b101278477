// What every slip family shares: the one-line slip sent as one raw document, and the frame of the
// one-page tabular slip (document, fonts, title block, texts placed by line and column).
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "platform/gdi.h"
#include "platform/wintypes.h"

class COTPrintHandler;

namespace slipframe {

// The tabular title's x, in printer dots.
inline constexpr int kTitleX = 604;

// lines, then the closing "\n\r", as one raw document named by the first line; the print-job
// error when it is refused.
void PrintOneLine(COTPrintHandler& handler, std::vector<std::string> lines);

// A field value bound for a raw document: control bytes (below 0x20 and 127) blanked, so that no
// host or dealer text acts as a printer command.
std::string Printable(const std::string& text);

// Host records reach the print window as the host sent them: the header's code in host order,
// the body big-endian.
inline int16_t Code(const uint8_t* msg) {
    int16_t code = 0;
    std::memcpy(&code, msg + 10, sizeof code);
    return code;
}
inline int16_t BE16(const uint8_t* msg, size_t at) { return static_cast<int16_t>(ReadBE16(msg + at)); }
inline int32_t BE32(const uint8_t* msg, size_t at) { return static_cast<int32_t>(ReadBE32(msg + at)); }
inline double BEDouble(const uint8_t* msg, size_t at) { return std::bit_cast<double>(ReadBE64(msg + at)); }
// The two bytes as they stand, read little-endian (the terms' bit fields).
inline uint16_t Terms(const uint8_t* msg, size_t at) { return static_cast<uint16_t>(msg[at] | (msg[at + 1] << 8)); }
// A local row's field of type T at a byte offset.
template <typename T>
T RowField(const void* row, size_t at) {
    T v{};
    std::memcpy(&v, static_cast<const uint8_t*>(row) + at, sizeof v);
    return v;
}

// n bytes of text (up to a NUL) into a field, control bytes blanked, trailing blanks cut unless
// trim is false.
template <size_t N>
void CopyText(char (&field)[N], const void* source, size_t n, bool trim = true) {
    const auto* src = static_cast<const char*>(source);
    const size_t take = std::min(n, N - 1);
    size_t len = 0;
    while (len < take && src[len] != '\0') ++len;
    const std::string text = Printable(std::string(src, len));
    std::memcpy(field, text.data(), len);
    field[len] = '\0';
    if (trim) CUtility::TrimRight(field);
}

// The texts joined in one allocation (a one-line slip's line is a score of them).
template <typename... Texts>
std::string Joined(const Texts&... texts) {
    const std::string_view views[] = {std::string_view(texts)...};
    size_t size = 0;
    for (std::string_view v : views) size += v.size();
    std::string out;
    out.reserve(size);
    for (std::string_view v : views) out.append(v);
    return out;
}

// text through a printf format ("%-25s", "%9s").
std::string Padded(const char* format, const std::string& text);
// v through a printf format of one floating value ("%.2f", "%.0f").
std::string Fixed(const char* format, double v);
inline std::string Num(long v) { return std::to_string(v); }
// The time of exchange seconds ("HH:MM:SS"; 0: the clock's time now), and today's date.
std::string TimeText(int32_t seconds);
std::string Today();
// The book type's abbreviation ("RL" ... "AU", "MT" for a market-if-touched stop book); empty
// outside 1 to 7.
std::string BookAbbreviation(int16_t book, bool mit);
// A caption of the string table.
std::string Caption(UINT id);

// One tabular slip: opened, its document and page started and its fonts made in the constructor
// (the print-job error, and nothing more, when that fails); ended in the destructor.
class CTabularSlip {
public:
    CTabularSlip(COTPrintHandler& handler, const std::string& document);
    ~CTabularSlip();
    CTabularSlip(const CTabularSlip&) = delete;
    CTabularSlip& operator=(const CTabularSlip&) = delete;

    bool Started() const { return m_started; }
    // The title at x 604 on line in the bold font, a row of as many underscores on the next line.
    void Title(int line, const std::string& title);
    // A bold text at the title's x on line (empty: a line kept empty).
    void AtTitleX(int line, const std::string& text);
    // text at column × character width, line × line height.
    void Text(int line, int column, bool bold, const std::string& text);

private:
    COTPrintHandler& m_handler;
    bool m_started = false;
    int16_t m_cw = 0;
    int16_t m_lh = 0;
    CFont m_light;
    CFont m_bold;
};

}  // namespace slipframe
