#include "printing/slipframe.h"

#include <cmath>
#include <cstdio>

#include "core/utility.h"
#include "platform/resource.h"
#include "printing/printhandler.h"

namespace slipframe {

void PrintOneLine(COTPrintHandler& handler, std::vector<std::string> lines) {
    lines.emplace_back("\n\r");
    if (!handler.m_PrintHelper.PrintRawText(lines)) handler.ShowPrintJobError();
}

std::string Printable(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = ' ';
    }
    return out;
}

namespace {

// A printf conversion "%[-][width][.precision]<conversion>" and nothing else; false otherwise.
struct Conversion {
    bool left = false;
    int width = 0;
    int precision = -1;
};

bool ParseConversion(const char* format, char conversion, Conversion& out) {
    if (*format++ != '%') return false;
    if (*format == '-') {
        out.left = true;
        ++format;
    }
    if (*format == '0') return false;  // zeros for padding: left to printf
    while (*format >= '0' && *format <= '9' && out.width < 100) out.width = out.width * 10 + (*format++ - '0');
    if (*format == '.') {
        ++format;
        out.precision = 0;
        while (*format >= '0' && *format <= '9' && out.precision < 100)
            out.precision = out.precision * 10 + (*format++ - '0');
    }
    return *format == conversion && format[1] == '\0';
}

// text padded with blanks to width, on the left unless left.
std::string Justified(std::string text, int width, bool left) {
    const auto size = static_cast<size_t>(width);
    if (text.size() < size) text.insert(left ? text.size() : 0, size - text.size(), ' ');
    return text;
}

// v as printf's "%.<precision>f" prints it, where that is certain without printf: a whole number
// below 2^53 at precision 0 (order numbers), or a whole number of hundredths below 10^9 at precision 2 to 6 (every
// price; the nearest double to such a value lies far closer to it than half a unit of the sixth
// decimal, so printf's rounding gives its exact digits). False otherwise.
bool ExactDecimal(double v, int precision, std::string& out) {
    if (v == 0 && std::signbit(v)) return false;
    if (precision == 0) {
        if (!(std::fabs(v) < 0x1p53) || v != std::trunc(v)) return false;
        out = std::to_string(static_cast<int64_t>(v));
        return true;
    }
    if (!(std::fabs(v) < 1e9) || precision < 2 || precision > 6) return false;
    const int64_t hundredths = std::llround(v * 100);
    if (static_cast<double>(hundredths) / 100 != v) return false;
    const uint64_t magnitude = hundredths < 0 ? 0 - static_cast<uint64_t>(hundredths) : static_cast<uint64_t>(hundredths);
    out = hundredths < 0 ? "-" : "";
    out += std::to_string(magnitude / 100);
    out += '.';
    out += static_cast<char>('0' + magnitude % 100 / 10);
    out += static_cast<char>('0' + magnitude % 10);
    out.append(static_cast<size_t>(precision - 2), '0');
    return true;
}

}  // namespace

// Both print what snprintf would into their buffers (at most 127 and 63 characters); the slip's
// usual conversions go without it, as every slip makes a dozen of them.
std::string Padded(const char* format, const std::string& text) {
    char out[128];
    Conversion c;
    if (ParseConversion(format, 's', c) && c.precision < 0 && text.find('\0') == std::string::npos) {
        std::string padded = Justified(text, c.width, c.left);
        if (padded.size() >= sizeof out) padded.resize(sizeof out - 1);
        return padded;
    }
    std::snprintf(out, sizeof out, format, text.c_str());
    return out;
}

std::string Fixed(const char* format, double v) {
    char text[64];
    Conversion c;
    std::string exact;
    if (ParseConversion(format, 'f', c) && !c.left && ExactDecimal(v, c.precision < 0 ? 6 : c.precision, exact) &&
        exact.size() < sizeof text && c.width < static_cast<int>(sizeof text))
        return Justified(std::move(exact), c.width, false);
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string TimeText(int32_t seconds) {
    char text[16] = {};
    CUtility::SecondsToTimeText(seconds, text);
    return text;
}

std::string Today() {
    char text[16] = {};
    CUtility::SecondsToDateText(0, text);
    return text;
}

std::string BookAbbreviation(int16_t book, bool mit) {
    switch (book) {
    case 1: return "RL";
    case 2: return "ST";
    case 3: return mit ? "MT" : "SL";
    case 4: return "NT";
    case 5: return "OL";
    case 6: return "RD";
    case 7: return "AU";
    default: return "";  // a book the slip does not know prints nothing
    }
}

std::string Caption(UINT id) { return LoadString(id); }

CTabularSlip::CTabularSlip(COTPrintHandler& handler, const std::string& document) : m_handler(handler) {
    COTPrintHelper& helper = handler.m_PrintHelper;
    if (!helper.OpenDefaultPrinter() || !helper.StartDoc(document) || helper.StartPage() == 0) {
        handler.ShowPrintJobError();
        return;
    }
    handler.CreateSlipFonts(&m_light, &m_bold);
    m_cw = static_cast<int16_t>(helper.CharWidth());
    m_lh = static_cast<int16_t>(helper.LineHeight());
    m_started = true;
}

CTabularSlip::~CTabularSlip() {
    if (!m_started) return;
    COTPrintHelper& helper = m_handler.m_PrintHelper;
    helper.EndPage();
    helper.EndDoc();
    helper.DeleteDC();
    m_light.DeleteObject();
    m_bold.DeleteObject();
}

void CTabularSlip::Title(int line, const std::string& title) {
    if (!m_started) return;
    m_handler.m_PrintHelper.PrintText(kTitleX, m_lh * line, title, &m_bold);
    CFont underline;
    underline.CreateFont(2, m_cw * 9 / 10, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0x51, "");
    m_handler.m_PrintHelper.PrintText(kTitleX, m_lh * (line + 1), std::string(title.size(), '_'), &underline);
    underline.DeleteObject();
}

void CTabularSlip::AtTitleX(int line, const std::string& text) {
    if (m_started) m_handler.m_PrintHelper.PrintText(kTitleX, m_lh * line, text, &m_bold);
}

void CTabularSlip::Text(int line, int column, bool bold, const std::string& text) {
    if (!m_started) return;
    m_handler.m_PrintHelper.PrintText(m_cw * column, m_lh * line, text, bold ? &m_bold : &m_light);
}

}  // namespace slipframe
