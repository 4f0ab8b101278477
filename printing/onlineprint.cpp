/*
 * Keeps the two settings for slips printed as they arrive: whether printing is on, and whether
 * slips are tabular. They live as flags in gApp and as a two-field text in the registry, one per
 * market. LoadOnlinePrintSettings brings the text into the flags, the dialog shows the flags, and
 * OnOK writes the marks back to both. The dialog is modeless, held in gApp.m_pOnlinePrintDlg, and
 * frees itself when its window is destroyed.
 */
#include "printing/onlineprint.h"

#include <string>

#include "platform/controls.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "winbase/app.h"

using namespace resources;

namespace {

constexpr const char* kOnlinePrintValue = "Online Print";

// Any market other than 1 uses the value of market 0.
int16_t OnlinePrintMarket() { return static_cast<int16_t>(gApp.m_nMarket.load() == 1 ? 1 : 0); }

}  // namespace

void LoadOnlinePrintSettings() {
    std::string text;
    CAppRegistry registry;
    if (!registry.ReadUserValue(kOnlinePrintValue, text, OnlinePrintMarket())) text.clear();
    if (text.empty()) {
        // With nothing stored, printing is off and the format is one-line.
        gApp.m_bOnlinePrint = 0;
        gApp.m_bTabularSlip = 0;
        return;
    }
    // "0" in the first field means printing on; the second field runs to the end of the text.
    const size_t bar = text.find('|');
    // Without a bar the whole text is taken as the format, and the empty first field leaves
    // printing off.
    const std::string first = bar == std::string::npos ? std::string() : text.substr(0, bar);
    const std::string second = bar == std::string::npos ? text : text.substr(bar + 1);
    // The first field is inverted: "0|1" means printing on and tabular, "1|0" printing off and
    // one-line.
    gApp.m_bOnlinePrint = first == "0" ? 1 : 0;
    gApp.m_bTabularSlip = second == "0" ? 0 : 1;
}

COTOnlinePrint::COTOnlinePrint(CWidgetWnd* parent) : CDialog(IDD_ONLINE_PRINT, parent) {}

void COTOnlinePrint::Install() {
    VEVARORADEre::SetCommandTarget(ID_ONLINE_PRINT, [](CWnd* parent, int) {
        return Open(dynamic_cast<CWidgetWnd*>(parent));
    });
}

bool COTOnlinePrint::Open(CWidgetWnd* parent) {
    auto* dialog = dynamic_cast<COTOnlinePrint*>(gApp.m_pOnlinePrintDlg);
    if (dialog == nullptr) {
        dialog = new COTOnlinePrint(parent);
        gApp.m_pOnlinePrintDlg = dialog;
        if (!dialog->Create(IDD_ONLINE_PRINT, parent)) {
            // Cleared so that a later Open makes a new dialog instead of using the deleted one.
            gApp.m_pOnlinePrintDlg = nullptr;
            delete dialog;
            return false;
        }
    }
    dialog->ShowWindow(SW_SHOW);
    dialog->BringWindowToTop();
    return true;
}

bool COTOnlinePrint::Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }

void COTOnlinePrint::EnableFormats(bool on) {
    for (int id : {IDC_ONLINE_PRINT_ONE_LINE, IDC_ONLINE_PRINT_TABULAR})
        if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
}

BOOL COTOnlinePrint::OnInitDialog() {
    CDialog::OnInitDialog();
    const bool on = gApp.m_bOnlinePrint.load() != 0;
    CheckDlgButton(IDC_ONLINE_PRINT_ENABLED, on ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_ONLINE_PRINT_DISABLED, on ? BST_UNCHECKED : BST_CHECKED);
    // Disabled, the format buttons keep their marks.
    EnableFormats(on);
    const bool tabular = gApp.m_bTabularSlip.load() != 0;
    CheckDlgButton(IDC_ONLINE_PRINT_TABULAR, tabular ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_ONLINE_PRINT_ONE_LINE, tabular ? BST_UNCHECKED : BST_CHECKED);
    return TRUE;
}

BOOL COTOnlinePrint::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        // Clicks change only which buttons are enabled; the flags in gApp wait for OnOK, so Cancel
        // discards the choice.
        if (id == IDC_ONLINE_PRINT_DISABLED && Checked(IDC_ONLINE_PRINT_DISABLED)) EnableFormats(false);
        if (id == IDC_ONLINE_PRINT_ENABLED && Checked(IDC_ONLINE_PRINT_ENABLED)) EnableFormats(true);
    }
    return CDialog::OnCommand(wParam, lParam);
}

void COTOnlinePrint::SaveOnlinePrintSettings() {
    // The fields must match LoadOnlinePrintSettings, "0" for enabled and then "0" for one-line.
    std::string text = Checked(IDC_ONLINE_PRINT_ENABLED) ? "0" : "1";
    text += Checked(IDC_ONLINE_PRINT_ONE_LINE) ? "|0" : "|1";
    CAppRegistry registry;
    registry.WriteUserValue(kOnlinePrintValue, text.c_str(), OnlinePrintMarket());
}

void COTOnlinePrint::OnOK() {
    // The flags are set directly, so the new choice holds without reloading the registry.
    gApp.m_bOnlinePrint = Checked(IDC_ONLINE_PRINT_ENABLED) ? 1 : 0;
    gApp.m_bTabularSlip = Checked(IDC_ONLINE_PRINT_TABULAR) ? 1 : 0;
    SaveOnlinePrintSettings();
    CDialog::OnOK();
    // Destroying the window leads to PostNcDestroy, which deletes the object, so nothing may
    // follow this call.
    DestroyWindow();
}

void COTOnlinePrint::OnCancel() { DestroyWindow(); }

void COTOnlinePrint::PostNcDestroy() {
    // The session test comes first because gApp must not be used once the session is gone.
    if (SessionExists() && gApp.m_pOnlinePrintDlg == this) gApp.m_pOnlinePrintDlg = nullptr;
    delete this;
}
