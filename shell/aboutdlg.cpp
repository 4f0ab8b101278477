/*
 * Fills the about box's controls with the fixed texts and the session's version, and answers its
 * support button. VersionLine builds the one string that both OnInitDialog and DoDataExchange put
 * into the three version controls.
 */
#include "shell/aboutdlg.h"

#include <cstdio>

#include "platform/msgbox.h"
#include "resources/resources.h"
#include "session/appsession.h"

CAboutDlg::CAboutDlg(CWidgetWnd* parent) : CDialog(resources::IDD_ABOUTBOX, parent) {}

std::string CAboutDlg::VersionLine() {
    // The fixed part takes 20 characters, which leaves 59 for the version before snprintf cuts it.
    // Without a session the version part is empty and gApp is not touched.
    char text[80];
    std::snprintf(text, sizeof text, "ZORT-CO Version\t\t - %s", SessionExists() ? gApp.GetVersionText().c_str() : "");
    return text;
}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The size is in tenths of a point, so 68 is 6.8 points. Both fonts are members so that they
    // last while the controls use them.
    m_smallFont.CreatePointFont(68, "Tahoma");
    // Verdana, 13 high, bold, default character set, character output and clipping, proof quality.
    m_boldFont.CreateFont(13, 0, 0, 0, 700, 0, 0, 0, 1, 2, 1, 2, 0, "Verdana");
    const std::string version = VersionLine();
    for (int id : {resources::IDC_ABOUT_VERSION, resources::IDC_ABOUT_VERSION2, resources::IDC_ABOUT_VERSION3})
        SetDlgItemText(id, version);
    if (CWidgetWnd* legal = GetDlgItem(resources::IDC_ABOUT_LEGAL)) {
        legal->SetFont(&m_smallFont);
        legal->SetWindowText(kLegalNotice);
    }
    if (CWidgetWnd* product = GetDlgItem(resources::IDC_ABOUT_PRODUCT)) {
        product->SetFont(&m_boldFont);
        product->SetWindowText(kProductLine);
    }
    if (CWidgetWnd* rights = GetDlgItem(resources::IDC_ABOUT_RIGHTS)) {
        rights->SetFont(&m_boldFont);
        rights->SetWindowText(kRightsLine);
    }
    // The licensee block: the centred static without an id.
    for (CWidgetWnd* child : Children()) {
        // With no id of its own, the static is found by style and empty text. This loop must
        // follow the fills above, whose texts keep those controls from matching.
        const UINT id = child->GetDlgCtrlID();
        if (id != static_cast<UINT>(resources::IDC_ABOUT_VERSION) && id != static_cast<UINT>(resources::IDC_ABOUT_VERSION2) &&
            id != static_cast<UINT>(resources::IDC_ABOUT_VERSION3) && (child->GetStyle() & SS_TYPEMASK) == SS_CENTER &&
            child->GetWindowTextString().empty())
            child->SetWindowText(kLicensee);
    }
    return TRUE;
}

void CAboutDlg::DoDataExchange(CDataExchange* dx) {
    const std::string version = VersionLine();
    for (int id : {resources::IDC_ABOUT_VERSION, resources::IDC_ABOUT_VERSION2, resources::IDC_ABOUT_VERSION3})
        SetDlgItemText(id, version);
    CDialog::DoDataExchange(dx);
}

BOOL CAboutDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The low word carries the control id and the high word the notification; anything but a click
    // on this button goes to the base class.
    if (LOWORD(wParam) == resources::IDC_ABOUT_SUPPORT && HIWORD(wParam) == BN_CLICKED) {
        MessageBox(GetSafeHwnd(), kSupportText, "ZORT-CO", MB_OK);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
