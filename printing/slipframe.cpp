#include "printing/slipframe.h"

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

std::string Padded(const char* format, const std::string& text) {
    char out[128];
    std::snprintf(out, sizeof out, format, text.c_str());
    return out;
}

std::string Fixed(const char* format, double v) {
    char text[64];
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
