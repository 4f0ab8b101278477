// What every slip family shares: the one-line slip sent as one raw document, and the frame of the
// one-page tabular slip (document, fonts, title block, texts placed by line and column).
#pragma once

#include <string>
#include <vector>

#include "platform/gdi.h"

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
