// The one print view of the program: windows that print text lines fill its line list and send it
// the print, direct-print or print-preview command. When a job begins the first three entries are
// taken out as the page title, the text printed after the last line of the last page (other pages
// end with "Continued") and the column header; the rest are the lines, one per printed line, in a
// fixed-pitch font, paginated and, when the first line is wider than a page, printed in strips of
// pages side by side. Used on the user-interface thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/winuser.h"

class CPrinterDC;
class CWidgetWnd;

// The framework's print commands.
inline constexpr UINT ID_FILE_PRINT = 0xE107;
inline constexpr UINT ID_FILE_PRINT_DIRECT = 0xE108;
inline constexpr UINT ID_FILE_PRINT_PREVIEW = 0xE109;

class CPrintView {
public:
    static CPrintView& Get();

    // Runs ID_FILE_PRINT (with the print dialog), ID_FILE_PRINT_DIRECT (to the default printer) or
    // ID_FILE_PRINT_PREVIEW; 1 when the command was one of them.
    int OnCommand(UINT id, CWidgetWnd* owner = nullptr);
    // Non-zero while a print job or a print preview runs.
    int IsPrinting() const { return m_bPrinting; }

    // The steps of a job on a device: begin answers the job's last page (0: nothing to print).
    int OnBeginPrinting(CPrinterDC& dc);
    void OnPrint(CPrinterDC& dc, int page, int lastPage);
    void OnEndPrinting(bool preview);

    // The font of the running job; null outside a job.
    CFont* m_pPrintFont = nullptr;
    // The lines to print: filled by the window that prints, emptied by the view.
    std::vector<std::string> m_Lines;
    // Set: the begin step takes the first three lines as title, end text and column header.
    int m_bTakeHeadings = 1;
    std::string m_strTitle;
    std::string m_strEndText;
    // Set when the first body line is wider than a page: the lines print in strips.
    int m_bWideLines = 0;
    int m_nPagesAcross = 1;
    std::string m_strColumnHeader;
    // The application's printer: A4, landscape when set (VEVARORADEre::SetPrinterLandscape).
    int m_bLandscape = 0;

private:
    bool HasNoBody() const;
    // False when the list has no body line: the texts and the list are then emptied.
    bool PreparePrinting();
    void ClearTexts();
    void Print(bool withDialog, CWidgetWnd* owner);
    void Preview(CWidgetWnd* owner);
    void PrintPageHeader(CPrinterDC& dc, int page, int lastPage);
    void PrintPageFooter(CPrinterDC& dc, const std::string& text, int y, int page, int lastPage);

    int m_bPrinting = 0;
    CFont m_JobFont;
    // Measures of the running job: line height, lines per page, characters per line.
    int m_nLineHeight = 1;
    int m_nLinesPerPage = 1;
    int m_nCharsPerLine = 1;
};
