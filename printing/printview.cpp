/*
 * Prints a list of text lines page by page, on a printer or in the preview, with the same layout
 * code for both. A run goes through PreparePrinting, OnBeginPrinting (font, measures, page count),
 * OnPrint for each page and OnEndPrinting. The list may start with three headings (title, end
 * text, column header), which OnBeginPrinting moves out of it while m_bTakeHeadings is set. All of
 * this lives in one shared view, so m_bPrinting keeps a second command out while a job or preview
 * uses the list.
 */
#include "printing/printview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/utility.h"
#include "platform/dc.h"
#include "platform/msgbox.h"
#include "platform/printer.h"
#include "platform/printpreview.h"
#include "platform/widgetwnd.h"
#include "printing/printhelper.h"
#include "session/appsession.h"

namespace {

// The preview's page as a printer: the same steps draw the preview and the printout.
class CPreviewDC : public CPrinterDC {
public:
    CPreviewDC(CDC& dc, const RECT& page, int dpi) : m_dc(dc), m_page(page), m_dpi(dpi) {}
    int Escape(int, POINT*) override { return 0; }
    BOOL GetTextMetrics(TEXTMETRIC* out) override {
        Select();
        return m_dc.GetTextMetrics(out);
    }
    int GetDeviceCaps(int index) override {
        switch (index) {
        case HORZRES: return m_page.right - m_page.left;
        case VERTRES: return m_page.bottom - m_page.top;
        case LOGPIXELSX:
        case LOGPIXELSY: return m_dpi;
        default: return 0;
        }
    }
    int StartDoc(const DOCINFO*) override { return 1; }
    int StartPage() override { return 1; }
    int EndPage() override { return 1; }
    int EndDoc() override { return 1; }
    BOOL TextOut(int x, int y, const std::string& text) override {
        Select();
        // Callers count from the page's corner; the page may lie anywhere on the preview's
        // context.
        return m_dc.TextOut(m_page.left + x, m_page.top + y, text);
    }
    CSize GetTextExtent(const std::string& text) override {
        Select();
        return m_dc.GetTextExtent(text);
    }

private:
    // A font without a face takes the printers' fixed-pitch face, as on paper.
    void Select() {
        // The selected font reaches the preview's context only here, so measuring and drawing both
        // call this first; otherwise widths and line heights would come from whatever font the
        // context held before.
        LOGFONT lf{};
        if (m_pFont == nullptr || m_pFont->GetLogFont(&lf) == 0) return;
        if (lf.lfFaceName[0] == '\0') {
            const std::string face = platform::PrinterFixedFace().toStdString();
            std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face.c_str());
        }
        m_dc.SelectQtFont(platform::MakeFont(lf));
    }

    CDC& m_dc;
    RECT m_page;
    int m_dpi;
};

int RoundedUp(size_t count, int per) {
    // 160 lines at 75 a page give 3 pages. per must not be zero; OnBeginPrinting keeps both its
    // divisors at 1 or more.
    return static_cast<int>(std::ceil(static_cast<double>(count) / static_cast<double>(per)));
}

// Tabs to the next of the default stops, every eight characters of the fixed-pitch font.
std::string ExpandTabs(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // "AB" and a tab add 6 blanks, so the next character stands in column 8; a tab already on
        // a stop adds a full 8.
        if (c == '\t') out.append(8 - out.size() % 8, ' ');
        else out.push_back(c);
    }
    return out;
}

}  // namespace

CPrintView& CPrintView::Get() {
    static CPrintView view;
    return view;
}

int CPrintView::OnCommand(UINT id, CWidgetWnd* owner) {
    if (id != ID_FILE_PRINT && id != ID_FILE_PRINT_DIRECT && id != ID_FILE_PRINT_PREVIEW) return 0;
    // The list belongs to the running job or preview.
    if (m_bPrinting) return 1;
    if (id == ID_FILE_PRINT_PREVIEW) Preview(owner);
    else Print(id == ID_FILE_PRINT, owner);
    return 1;
}

bool CPrintView::HasNoBody() const {
    // One or two lines are not headings: OnBeginPrinting leaves them in the list and they print as
    // body.
    return m_Lines.empty() || (m_bTakeHeadings != 0 && m_Lines.size() == 3);
}

bool CPrintView::PreparePrinting() {
    // OnBeginPrinting sets these two only for a wide list and never resets them, so a narrow list
    // after a wide one would otherwise get extra pages.
    m_bWideLines = 0;
    m_nPagesAcross = 1;
    // Headings alone start no job and ask nothing.
    if (!HasNoBody()) return true;
    ClearTexts();
    OnEndPrinting(false);
    return false;
}

void CPrintView::ClearTexts() {
    m_strTitle.clear();
    m_strEndText.clear();
    m_strColumnHeader.clear();
}

void CPrintView::Print(bool withDialog, CWidgetWnd* owner) {
    if (!PreparePrinting()) return;
    PrintDialogChoice choice;
    if (withDialog && ShowPrintDialog(&choice, owner) != IDOK) {
        // Also after the preview's Print: the next window's list takes its own headings.
        m_Lines.clear();
        m_bTakeHeadings = 1;
        return;
    }
    // Direct printing skips the dialog and arrives here without a device, so the default printer
    // is used.
    if (choice.device.empty()) {
        const printing::PrinterEntry entry = printing::DefaultPrinterEntry();
        choice = PrintDialogChoice{entry.driver, entry.device, entry.port};
    }
    // The application's printer settings: A4, turned when a window asked for landscape.
    DEVMODE mode;
    if (m_bLandscape != 0) mode.dmOrientation = DMORIENT_LANDSCAPE;
    CPrinterDC* dc = CreateDC(choice.driver.c_str(), choice.device.c_str(), choice.port.c_str(), &mode);
    bool printed = false;
    const bool opened = dc != nullptr;
    if (dc != nullptr) {
        // Zero pages start no job and count as printed, so that no error is shown.
        if (const int lastPage = OnBeginPrinting(*dc); lastPage == 0) {
            printed = true;
        } else {
            DOCINFO info;
            info.lpszDocName = m_strTitle.c_str();
            printed = dc->StartDoc(&info) > 0;
            for (int page = 1; printed && page <= lastPage; ++page) {
                printed = dc->StartPage() > 0;
                if (printed) OnPrint(*dc, page, lastPage);
                printed = printed && dc->EndPage() >= 0;
            }
            // EndDoc stands first in the expression so that it runs even after a failed page; the
            // other way round a failure would skip it.
            printed = dc->EndDoc() >= 0 && printed;
        }
        // The job font is still selected in this context, so the context goes before OnEndPrinting
        // deletes the font.
        DeleteDC(dc);
    }
    // Empties the list but not m_strTitle, which the log entry below still uses.
    OnEndPrinting(false);
    if (!printed) {
        // The dealer is told; the log keeps which printer and why, for whoever looks into it.
        CUtility::LogApplicationError("Print of " + m_strTitle + " to " + choice.device +
                                      (choice.port.empty() ? std::string() : " (" + choice.port + ")") +
                                      (!opened ? ": the printer could not be opened" : ": the job was refused"));
        AfxMessageBox("The lines could not be printed: the printer did not take the job.", MB_OK | MB_ICONEXCLAMATION);
    }
}

void CPrintView::Preview(CWidgetWnd* owner) {
    if (!PreparePrinting()) return;
    PrintJob job;
    job.landscape = m_bLandscape != 0;
    const RECT page = PrintPreviewPage(job);
    CDC measure;
    CPreviewDC measuring(measure, page, job.dpi);
    // Pages are counted on a measuring device with the same page and dpi as the drawing ones
    // below, so the count fits what OnPrint draws.
    const int lastPage = OnBeginPrinting(measuring);
    if (lastPage == 0) {
        OnEndPrinting(false);
        return;
    }
    // Only now is the title known: OnBeginPrinting has just taken it from the list.
    job.title = m_strTitle;
    const int dpi = job.dpi;
    job.drawPage = [this, lastPage, dpi](CDC& dc, int n, const RECT& r) {
        CPreviewDC device(dc, r, dpi);
        OnPrint(device, n, lastPage);
        // True while more pages follow.
        return n < lastPage;
    };
    const int answer = ShowPrintPreview(job, owner);
    // The lines and texts stay for the print the preview's Print asks of the main frame.
    OnEndPrinting(true);
    if (answer != IDOK) return;
    if (SessionExists() && gApp.m_pMainFrame != nullptr) {
        gApp.m_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    } else {
        // The headings have already left the list; taking them again would remove three body
        // lines. The command is accepted because OnEndPrinting has cleared m_bPrinting.
        m_bTakeHeadings = 0;
        OnCommand(ID_FILE_PRINT, owner);
    }
}

int CPrintView::OnBeginPrinting(CPrinterDC& dc) {
    const int dpiX = dc.GetDeviceCaps(LOGPIXELSX), dpiY = dc.GetDeviceCaps(LOGPIXELSY);
    // CreatePrintFont: about 8.6 points, medium weight, any fixed-pitch face of the modern family.
    m_JobFont.DeleteObject();
    LOGFONT lf{};
    // Scaled so that letters keep their size on paper: 36 by 22 units at 300 dpi, 72 by 44 at 600.
    lf.lfHeight = dpiY * 36 / 300;
    lf.lfWidth = dpiX * 22 / 300;
    lf.lfWeight = FW_MEDIUM;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = FF_MODERN | FIXED_PITCH;
    m_JobFont.CreateFontIndirect(&lf);
    m_pPrintFont = &m_JobFont;
    dc.SelectObject(m_pPrintFont);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    // A device without measures would divide by zero: one line, one character at least.
    m_nLineHeight = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
    // One inch stays free, half of it above the first line, where OnPrint starts. With 3300 units,
    // 300 dpi and a line of 40 that makes 75 lines.
    m_nLinesPerPage = std::max(1, (dc.GetDeviceCaps(VERTRES) - dpiX) / m_nLineHeight);
    m_nCharsPerLine = std::max<int>(1, dc.GetDeviceCaps(HORZRES) / std::max<int>(1, tm.tmAveCharWidth));
    if (m_bTakeHeadings != 0 && m_Lines.size() > 2) {
        m_strTitle = m_Lines[0];
        m_strEndText = m_Lines[1];
        m_strColumnHeader = m_Lines[2];
        m_Lines.erase(m_Lines.begin(), m_Lines.begin() + 3);
    }
    if (m_Lines.empty()) {
        ClearTexts();
        return 0;
    }
    // Only the first body line is measured, so it must be as long as the longest; what reaches
    // past the last strip is cut. At 109 characters a line, 250 characters need 3 pages across.
    if (static_cast<int>(m_Lines.front().size()) > m_nCharsPerLine) {
        m_bWideLines = 1;
        m_nPagesAcross = RoundedUp(m_Lines.front().size(), m_nCharsPerLine);
    }
    const int pagesDown = RoundedUp(m_Lines.size(), m_nLinesPerPage);
    m_bPrinting = 1;
    return pagesDown * m_nPagesAcross;
}

namespace {

// The part of line that the page of strip shows: from the strip's first character to the page edge.
std::string StripText(const std::string& line, int strip, int charsPerLine, bool wide) {
    const size_t offset = wide ? static_cast<size_t>(strip) * static_cast<size_t>(charsPerLine) : 0;
    // A line that ends before this strip leaves its row blank; substr would throw for an offset
    // past the end.
    if (line.size() < offset) return std::string();
    return ExpandTabs(line.substr(offset)).substr(0, static_cast<size_t>(charsPerLine));
}

}  // namespace

void CPrintView::OnPrint(CPrinterDC& dc, int page, int lastPage) {
    CFont* previous = m_pPrintFont != nullptr ? dc.SelectObject(m_pPrintFont) : nullptr;
    PrintPageHeader(dc, page, lastPage);
    // Pages run down one strip before the next begins. With 9 pages, 3 across, there are 3 down:
    // page 5 is strip 1 and its second block, starting at row 75 when a page holds 75. lastPage
    // must be OnBeginPrinting's count, or this division goes wrong.
    const int pagesDown = std::max(1, lastPage / m_nPagesAcross);
    const int strip = (page - 1) / pagesDown;
    const size_t first = static_cast<size_t>((page - 1) % pagesDown) * static_cast<size_t>(m_nLinesPerPage);
    int y = dc.GetDeviceCaps(LOGPIXELSX) / 2;
    for (size_t row = first; row < m_Lines.size() && row < first + static_cast<size_t>(m_nLinesPerPage); ++row) {
        dc.TextOut(0, y, StripText(m_Lines[row], strip, m_nCharsPerLine, m_bWideLines != 0));
        y += m_nLineHeight;
    }
    // The end text follows the last line directly; y 0 asks the footer for the page's bottom edge
    // instead.
    if (page == lastPage) PrintPageFooter(dc, m_strEndText, y, page, lastPage);
    else PrintPageFooter(dc, "Continued", 0, page, lastPage);
    if (m_pPrintFont != nullptr) dc.SelectObject(previous);
}

void CPrintView::PrintPageHeader(CPrinterDC& dc, int page, int lastPage) {
    const int dpiX = dc.GetDeviceCaps(LOGPIXELSX), horz = dc.GetDeviceCaps(HORZRES);
    char number[32];
    std::snprintf(number, sizeof number, "PageNo:=%d ", page);
    // Moved left by its own width and a quarter inch, so the number ends at the same place however
    // many digits it has.
    dc.TextOut(horz - dc.GetTextExtent(number).cx - dc.GetDeviceCaps(LOGPIXELSY) / 4, (dpiX / 2) / 3, number);
    dc.TextOut((horz - dc.GetTextExtent(m_strTitle).cx) / 2, 0, m_strTitle);
    const int strip = (page - 1) / std::max(1, lastPage / m_nPagesAcross);
    // Cut at the same strip as the body, so headings stay above their columns. At 300 dpi with a
    // line of 40 it starts at 90 and ends at 130, clear of the body at 150.
    dc.TextOut(0, (dpiX / 2) / 3 + m_nLineHeight, StripText(m_strColumnHeader, strip, m_nCharsPerLine, m_bWideLines != 0));
}

void CPrintView::PrintPageFooter(CPrinterDC& dc, const std::string& text, int y, int page, int lastPage) {
    // The bottom position is a quarter inch above the edge, 3225 of 3300 units at 300 dpi. A body
    // position starts at half an inch, so 0 is free to mean the bottom.
    const int line = y == 0 ? dc.GetDeviceCaps(VERTRES) - (dc.GetDeviceCaps(LOGPIXELSX) / 2) / 2
                            : y + 2 * dc.GetTextExtent(text).cy;
    dc.TextOut((dc.GetDeviceCaps(HORZRES) - dc.GetTextExtent(text).cx) / 2, line, text);
    char count[48];
    std::snprintf(count, sizeof count, "%d of %d", page, lastPage);
    dc.TextOut(0, line, count);
}

void CPrintView::OnEndPrinting(bool preview) {
    // After a preview the lines stay for its Print button; otherwise the list is emptied for the
    // next window.
    if (!preview) m_Lines.clear();
    m_JobFont.DeleteObject();
    m_pPrintFont = nullptr;
    m_bPrinting = 0;
    // Back to the normal state, also after a print from the preview that had switched it off.
    m_bTakeHeadings = 1;
}
