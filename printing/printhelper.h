// The way to a printer outside the print view: drawn pages on the default printer's device
// context, or raw text handed to its spooler. It shows nothing itself: each call reports success,
// and the caller says what the user sees. One owner, one thread (the slip handler's on the print
// thread, a report object's on its own); no lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/printer.h"

class COTPrintHelper {
public:
    COTPrintHelper() = default;
    virtual ~COTPrintHelper();
    COTPrintHelper(const COTPrintHelper&) = delete;
    COTPrintHelper& operator=(const COTPrintHelper&) = delete;

    // Creates the default printer's context (port, when given, in place of the entry's own) and
    // measures its default font. False without a printer, when the metrics cannot be read, or when
    // they give no character width or line step.
    bool OpenDefaultPrinter(const char* port = nullptr);
    bool StartDoc(const std::string& name);
    // The platform's value; 0 without a context.
    int StartPage();
    bool EndPage();
    bool EndDoc();
    // Releases the context; 0 when there was none.
    int DeleteDC();
    // Text at (x, y) in font, the font before selected again; the caller's font back.
    CFont* PrintText(int x, int y, const std::string& text, CFont* font);
    BOOL GetTextMetrics(TEXTMETRIC* tm);
    int GetDeviceCaps(int index);

    // One raw document named by the first string, holding every string.
    bool PrintRawText(const std::vector<std::string>& list);
    // One document per copy, each holding the strings after the first.
    bool PrintRawTextCopies(const std::vector<std::string>& list, int16_t copies);
    // One document per copy, the buffer once for every string after the first.
    bool PrintRawBuffer(const std::vector<std::string>& list, int16_t copies, uint32_t length, const void* buffer);
    // One document holding every string at exactly length bytes (a shorter one padded with blanks).
    bool PrintRawTextFixed(const std::vector<std::string>& list, uint32_t length);

    int CharWidth() const { return m_nCharWidth; }
    int LineHeight() const { return m_nLineHeight; }
    int CharsPerLine() const { return m_nCharsPerLine; }
    int LinesPerPage() const { return m_nLinesPerPage; }
    bool HasContext() const { return m_pDC != nullptr; }

private:
    int32_t m_nCharWidth = 0;
    int32_t m_nLineHeight = 0;
    int32_t m_nCharsPerLine = 0;
    int32_t m_nLinesPerPage = 0;
    CPrinterDC* m_pDC = nullptr;
};

namespace printing {
// The default printer's entry split at its commas: device, driver, port (missing fields empty).
struct PrinterEntry {
    std::string device;
    std::string driver;
    std::string port;
};
PrinterEntry DefaultPrinterEntry();
}  // namespace printing
