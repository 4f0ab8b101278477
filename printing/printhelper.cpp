/*
 * Sends text to a printer by two separate routes. The drawn route keeps one device context:
 * OpenDefaultPrinter must create it first, and without it the drawing calls return zero, false or
 * null. The raw route needs no such call, since a raw print opens the spooler handle itself, sends
 * its documents through CRawPrinter and closes the handle on return. Both routes find the printer
 * through DefaultPrinterEntry, read anew at each use.
 */
#include "printing/printhelper.h"

#include <algorithm>
#include <functional>

namespace {

// The spooler handle of one raw operation, closed on every way out.
class CRawPrinter {
public:
    CRawPrinter() {
        const printing::PrinterEntry entry = printing::DefaultPrinterEntry();
        if (!OpenPrinter(entry.device.c_str(), &m_handle, nullptr)) m_handle = nullptr;
    }
    ~CRawPrinter() {
        if (m_handle) ClosePrinter(m_handle);
    }
    CRawPrinter(const CRawPrinter&) = delete;
    CRawPrinter& operator=(const CRawPrinter&) = delete;
    bool Open() const { return m_handle != nullptr; }
    // One document named name; write fills it. False when the document does not start, a write is
    // refused or the spooler does not take the finished document.
    bool Document(const std::string& name, const std::function<bool(HANDLE)>& write) {
        DOC_INFO_1 info;
        info.pDocName = name.c_str();
        if (StartDocPrinter(m_handle, 1, &info) == 0) return false;
        const bool written = write(m_handle);
        // Ended also after a refused write, so that no started document stays open on the handle;
        // the result is still false.
        const bool ended = EndDocPrinter(m_handle) != FALSE;
        return written && ended;
    }

private:
    HANDLE m_handle = nullptr;
};

bool WriteAll(HANDLE printer, const void* data, size_t length) {
    DWORD written = 0;
    // A call can succeed and yet take fewer bytes, so the count must match too.
    return WritePrinter(printer, data, static_cast<DWORD>(length), &written) != FALSE && written == length;
}

}  // namespace

namespace printing {

PrinterEntry DefaultPrinterEntry() {
    // Read whole: a long printer name keeps its port.
    const std::string value = GetProfileString("windows", "device", "");
    PrinterEntry entry;
    std::string* fields[] = {&entry.device, &entry.driver, &entry.port};
    size_t start = 0;
    // "Laser,winspool,Ne00:" gives "Laser" (start moves to 6), "winspool" (start 15), then the
    // rest as port. Without a further comma start goes one past the end, which stops the loop; a
    // comma at the very end leaves start at the size and yields an empty field.
    for (std::string* field : fields) {
        if (start > value.size()) break;
        const size_t comma = value.find(',', start);
        *field = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? value.size() + 1 : comma + 1;
    }
    return entry;
}

}  // namespace printing

COTPrintHelper::~COTPrintHelper() { DeleteDC(); }

bool COTPrintHelper::OpenDefaultPrinter(const char* port) {
    const printing::PrinterEntry entry = printing::DefaultPrinterEntry();
    const std::string output = port != nullptr ? std::string(port) : entry.port;
    // The context of an earlier open goes first, or its handle would be lost.
    DeleteDC();
    m_pDC = CreateDC(entry.driver.c_str(), entry.device.c_str(), output.c_str(), nullptr);
    if (m_pDC == nullptr) return false;
    POINT page{0, 0};
    POINT offset{0, 0};
    m_pDC->Escape(GETPHYSPAGESIZE, &page);
    m_pDC->Escape(GETPRINTINGOFFSET, &offset);
    // The unprintable margin is taken off both sides: a page 2480 wide with offset 50 leaves 2380.
    const int width = page.x - 2 * offset.x;
    const int height = page.y - 2 * offset.y;
    TEXTMETRIC tm{};
    if (!m_pDC->GetTextMetrics(&tm)) return false;
    const int step = tm.tmHeight + tm.tmExternalLeading;
    // A font without width or height would divide by zero: no usable printer.
    if (tm.tmMaxCharWidth <= 0 || step <= 0) return false;
    // Set together after the last check, so a failed open keeps the earlier measures. With step 50
    // and height 3300 the line height is 43 and the page holds 66 + 10 = 76 lines, 3268 units in
    // all.
    m_nCharWidth = tm.tmMaxCharWidth;
    m_nLineHeight = step - 7;
    m_nCharsPerLine = width / tm.tmMaxCharWidth;
    m_nLinesPerPage = height / step + 10;
    return true;
}

bool COTPrintHelper::StartDoc(const std::string& name) {
    if (m_pDC == nullptr) return false;
    DOCINFO info;
    info.lpszDocName = name.c_str();
    return m_pDC->StartDoc(&info) != SP_ERROR;
}

int COTPrintHelper::StartPage() { return m_pDC == nullptr ? 0 : m_pDC->StartPage(); }

bool COTPrintHelper::EndPage() { return m_pDC != nullptr && m_pDC->EndPage() >= 0; }

bool COTPrintHelper::EndDoc() { return m_pDC != nullptr && m_pDC->EndDoc() >= 0; }

int COTPrintHelper::DeleteDC() {
    if (m_pDC == nullptr) return 0;
    // The global function, not this member. The pointer is cleared after it, so that the
    // destructor or the next open does not release the context twice.
    const int result = ::DeleteDC(m_pDC);
    m_pDC = nullptr;
    return result;
}

CFont* COTPrintHelper::PrintText(int x, int y, const std::string& text, CFont* font) {
    if (m_pDC == nullptr) return nullptr;
    CFont* before = m_pDC->SelectObject(font);
    m_pDC->TextOut(x, y, text);
    // Selecting the earlier font hands back the one it displaces, which is the caller's; no longer
    // selected here, it may be deleted.
    return m_pDC->SelectObject(before);
}

BOOL COTPrintHelper::GetTextMetrics(TEXTMETRIC* tm) { return m_pDC == nullptr ? FALSE : m_pDC->GetTextMetrics(tm); }

int COTPrintHelper::GetDeviceCaps(int index) { return m_pDC == nullptr ? 0 : m_pDC->GetDeviceCaps(index); }

// No purge of the printer's queue first: it would delete earlier slips still waiting there.
bool COTPrintHelper::PrintRawText(const std::vector<std::string>& list) {
    CRawPrinter printer;
    if (!printer.Open() || list.empty()) return false;
    return printer.Document(list.front(), [&](HANDLE h) {
        for (const std::string& s : list)
            if (!WriteAll(h, s.data(), s.size())) return false;
        return true;
    });
}

bool COTPrintHelper::PrintRawTextCopies(const std::vector<std::string>& list, int16_t copies) {
    CRawPrinter printer;
    if (!printer.Open() || list.empty()) return false;
    // Zero or negative copies print nothing and return true. A refused copy ends the run with
    // false, but the copies before it have already gone to the spooler.
    for (int copy = 1; copy <= copies; ++copy) {
        const bool ok = printer.Document(list.front(), [&](HANDLE h) {
            for (size_t i = 1; i < list.size(); ++i)
                if (!WriteAll(h, list[i].data(), list[i].size())) return false;
            return true;
        });
        if (!ok) return false;
    }
    return true;
}

bool COTPrintHelper::PrintRawBuffer(const std::vector<std::string>& list, int16_t copies, uint32_t length,
                                    const void* buffer) {
    CRawPrinter printer;
    if (!printer.Open() || list.empty() || (buffer == nullptr && length > 0)) return false;
    for (int copy = 1; copy <= copies; ++copy) {
        const bool ok = printer.Document(list.front(), [&](HANDLE h) {
            // The strings after the first only count here: a list of three sends the buffer twice
            // per copy.
            for (size_t i = 1; i < list.size(); ++i)
                if (!WriteAll(h, buffer, length)) return false;
            return true;
        });
        if (!ok) return false;
    }
    return true;
}

bool COTPrintHelper::PrintRawTextFixed(const std::vector<std::string>& list, uint32_t length) {
    CRawPrinter printer;
    if (!printer.Open() || list.empty()) return false;
    return printer.Document(list.front(), [&](HANDLE h) {
        for (const std::string& s : list) {
            // Never read past a shorter string: blanks make up its length.
            std::string fixed = s.substr(0, std::min<size_t>(s.size(), length));
            // With length 4, "ABCDEF" was cut to "ABCD" above and "AB" gets two blanks here.
            fixed.resize(length, ' ');
            if (!WriteAll(h, fixed.data(), fixed.size())) return false;
        }
        return true;
    });
}
