// Printers as the slip and report code knows them: the default printer named by the WIN.INI
// entry "device" of section "windows", printer device contexts that draw pages in printer dots,
// and the spooler that takes raw documents. Behind them stand CUPS printers and one file printer
// (documents into the spool folder under the run-time root: drawn ones as PDF, raw ones as their
// bytes). Tests install a recording printer in their place. Every call may come from any thread;
// one context or spooler handle is used by one thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dc.h"
#include "platform/wintypes.h"

// Printer escapes of the platform's Escape call.
inline constexpr int GETPHYSPAGESIZE = 12;
inline constexpr int GETPRINTINGOFFSET = 13;
// StartDoc's failure value.
inline constexpr int SP_ERROR = -1;

struct DOCINFO {
    int cbSize = sizeof(DOCINFO);
    const char* lpszDocName = nullptr;
    const char* lpszOutput = nullptr;
};

struct DOC_INFO_1 {
    const char* pDocName = nullptr;
    const char* pOutputFile = nullptr;
    const char* pDatatype = nullptr;
};

// The printer of driver "FILE": the documents land in platform::SpoolFolder().
inline constexpr const char* kFilePrinterName = "ZORTCO File Printer";
inline constexpr const char* kFilePrinterDriver = "FILE";

// WIN.INI, one settings value per section and key (key "WIN.INI\<section>" of the settings store).
// The value is copied whole into out (size includes the NUL; a longer value is cut). The entry
// "windows"/"device" when absent stands for the default printer: CUPS's default destination, else
// the file printer. Returns the length copied.
DWORD GetProfileString(const char* section, const char* key, const char* def, char* out, DWORD size);
std::string GetProfileString(const char* section, const char* key, const char* def);
BOOL WriteProfileString(const char* section, const char* key, const char* value);

// What a context is made with, of the Windows device mode: the page's orientation and paper.
inline constexpr int16_t DMORIENT_PORTRAIT = 1;
inline constexpr int16_t DMORIENT_LANDSCAPE = 2;
inline constexpr int16_t DMPAPER_A4 = 9;
struct DEVMODE {
    int16_t dmOrientation = DMORIENT_PORTRAIT;
    int16_t dmPaperSize = DMPAPER_A4;
};

// A printer device context: pages drawn in printer dots, the origin at the printable area's top
// left. TextOut places the top of the character cell at y.
class CPrinterDC {
public:
    virtual ~CPrinterDC() = default;
    // GETPHYSPAGESIZE, GETPRINTINGOFFSET: *out gets the pair; > 0 on success.
    virtual int Escape(int escape, POINT* out) = 0;
    virtual BOOL GetTextMetrics(TEXTMETRIC* out) = 0;
    virtual int GetDeviceCaps(int index) = 0;
    // The job id (> 0), or SP_ERROR.
    virtual int StartDoc(const DOCINFO* info) = 0;
    // > 0 on success; the others >= 0.
    virtual int StartPage() = 0;
    virtual int EndPage() = 0;
    virtual int EndDoc() = 0;
    virtual BOOL TextOut(int x, int y, const std::string& text) = 0;
    // The text's width and height in the selected font (by default from the metrics' average
    // character width and height).
    virtual CSize GetTextExtent(const std::string& text);
    // The font before (null: the device's default font).
    CFont* SelectObject(CFont* font);
    CFont* GetCurrentFont() const { return m_pFont; }

protected:
    CFont* m_pFont = nullptr;
};

// The context of device on driver (port: the output; a device port such as "LPT1:" or none prints
// on the device, a file path of the terminal's form, mapped under the data folder, takes the pages
// instead: a PDF, or on the recording printer the texts drawn as lines). Null when the device is
// empty or unknown, or the port names a file outside the data folder. Without a device mode the page is A4 portrait;
// landscape turns it, so that HORZRES and VERTRES trade places.
CPrinterDC* CreateDC(const char* driver, const char* device, const char* port, const DEVMODE* devMode);
BOOL DeleteDC(CPrinterDC* dc);

// The spooler. OpenPrinter fails for an unknown printer; StartDocPrinter returns the job id, 0 on
// failure; WritePrinter and EndDocPrinter report a refused write or a job that was not taken. The
// file printer's EndDocPrinter hands the document to its spooler, which writes it on its own
// thread and reports a failure through the handler of platform::SetSpoolFailureHandler.
BOOL OpenPrinter(const char* name, HANDLE* printer, const void* defaults);
DWORD StartDocPrinter(HANDLE printer, DWORD level, const DOC_INFO_1* info);
BOOL WritePrinter(HANDLE printer, const void* data, DWORD count, DWORD* written);
BOOL EndDocPrinter(HANDLE printer);
BOOL ClosePrinter(HANDLE printer);

namespace platform {

// <RuntimeRoot>/spool: the file printer's documents, named "<number>-<document name>.pdf|.prn"
// with a rising number and the name cut to letters, digits, blanks and ".-_".
std::filesystem::path SpoolFolder();
// The file printer's documents, oldest first (once every raw document handed over is written).
std::vector<std::filesystem::path> SpooledDocuments();
// The file printer writes a raw document on its spooler's thread once EndDocPrinter hands it
// over; this returns when every document handed over is written or reported.
void WaitForSpooler();
// Called on the spooler's thread with the cleaned name of a raw document that could not be
// written (none: it goes to the standard error).
void SetSpoolFailureHandler(void (*handler)(const std::string& document));

// A file the dealer chose in the print dialog ("Print to File"): a context whose port names it
// writes it wherever it lies. Any other file port stays inside the data folder.
void AllowChosenPrintFile(const std::filesystem::path& file);

// The face every printer font without a face name maps to (a fixed-pitch family, chosen once).
QString PrinterFixedFace();

// A printer that records what reaches it. Installed, it serves the device and printer of its name
// (contexts of any driver and the spooler); it answers with the page, offsets and metrics set.
struct RecordedText {
    int x = 0;
    int y = 0;
    std::string text;
    LOGFONT font{};  // the font selected (all zero: the default font)
};
struct RecordedDocument {
    std::string name;
    bool raw = false;
    std::string data;                               // raw documents
    std::vector<std::vector<RecordedText>> pages;   // drawn documents
    bool landscape = false;                         // drawn documents: the context's orientation
    bool ended = false;
};
class CRecordingPrinter {
public:
    std::string name = "Recorder";
    POINT pageSize{5100, 6600};  // portrait; a landscape context turns it
    POINT offset{150, 0};
    TEXTMETRIC metrics{};  // tmHeight 100, tmMaxCharWidth 50 unless set
    // Calls told to fail: "CreateDC", "GetTextMetrics", "StartDoc", "StartPage", "OpenPrinter",
    // "StartDocPrinter", "WritePrinter", "EndDocPrinter".
    std::vector<std::string> fail;

    CRecordingPrinter();
    std::vector<RecordedDocument> Documents() const;
    // Driver, device and port of the contexts created, as "driver|device|port".
    std::vector<std::string> Contexts() const;
    bool Fails(const std::string& call) const;

    // Used by the contexts and the spooler.
    void AddContext(const std::string& text);
    size_t BeginDocument(const std::string& name, bool raw);
    void Update(const std::function<void(std::vector<RecordedDocument>&)>& fn);

private:
    mutable std::mutex m_lock;
    std::vector<RecordedDocument> m_docs;
    std::vector<std::string> m_contexts;
};
// Null removes it. The caller keeps it alive while installed.
void InstallRecordingPrinter(std::shared_ptr<CRecordingPrinter> printer);

}  // namespace platform
