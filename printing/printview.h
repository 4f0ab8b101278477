// The one print view of the program: windows that print text lines fill its line list and send it
// the print or print-preview command. The first three entries of the list are taken out when
// printing starts: the page heading, the text printed after the last line of the last page (other
// pages end with "Continued"), and a second heading line; the rest are the lines, one per printed
// line, paginated. Used on the user-interface thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/winuser.h"

class CWidgetWnd;

// The framework's print commands.
inline constexpr UINT ID_FILE_PRINT = 0xE107;
inline constexpr UINT ID_FILE_PRINT_PREVIEW = 0xE109;

class CPrintView {
public:
    static CPrintView& Get();

    // Runs ID_FILE_PRINT or ID_FILE_PRINT_PREVIEW (both show the preview, from which the user
    // prints); 1 when the command was one of them.
    int OnCommand(UINT id, CWidgetWnd* owner = nullptr);
    // Non-zero from the start to the end of a print job.
    int IsPrinting() const { return m_bPrinting; }

    // The font of the lines becomes a copy of font (the session's print font).
    void SetFont(const QFont& font);

    std::vector<std::string> m_Lines;
    // The font the lines are printed in (null: the device's default).
    CFont* m_pFont = nullptr;
    // Set: a report is fitted to one page across.
    int m_bOnePageAcross = 0;
    // The application's printer: A4, landscape when set (VEVARORADEre::SetPrinterLandscape).
    int m_bLandscape = 0;

private:
    int m_bPrinting = 0;
    CFont m_OwnFont;
};
