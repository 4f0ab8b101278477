/*
 * Displays the course of a master file upload that is driven from outside through IUploadProgress.
 * Each call goes straight to the controls by their ids, and the class keeps no state of its own. A
 * file's text line first tells whether the file was found; once it is loaded, the same line is
 * overwritten and its box ticked.
 */
#include "logon/uploadui.h"

#include "platform/controls.h"
#include "platform/msgbox.h"
#include "resources/resources.h"

using namespace resources;

CUploadUI::CUploadUI(CWidgetWnd* parent) : CDialog(IDD_UPLOAD_PROCESS, parent) {}

BOOL CUploadUI::OnInitDialog() {
    CDialog::OnInitDialog();
    // Only these two lines get a starting text here; the spread and cross lines are first written
    // by their own calls.
    SetDlgItemText(IDC_UPLOAD_PARTICIPANT_TEXT, "Participant");
    SetDlgItemText(IDC_UPLOAD_CONTRACT_TEXT, "Contract");
    SendDlgItemMessage(IDC_UPLOAD_PROGRESS, PBM_SETPOS, 0, 0);
    for (int id : {IDC_UPLOAD_PARTICIPANT_CHECK, IDC_UPLOAD_CONTRACT_CHECK, IDC_UPLOAD_SPREAD_CHECK,
                   IDC_UPLOAD_CROSS_CHECK})
        CheckDlgButton(id, BST_UNCHECKED);
    return TRUE;
}

void CUploadUI::SetProgressRange(int lower, int upper) {
    // PBM_SETRANGE32 carries each limit in a parameter of its own, so an upper limit above 65535
    // is not cut as it would be in the 16-bit halves of PBM_SETRANGE.
    SendDlgItemMessage(IDC_UPLOAD_PROGRESS, PBM_SETRANGE32, static_cast<WPARAM>(lower), static_cast<LPARAM>(upper));
}

void CUploadUI::SetProgressStep(int step) {
    SendDlgItemMessage(IDC_UPLOAD_PROGRESS, PBM_SETSTEP, static_cast<WPARAM>(step), 0);
}

// Advances by the step last given to SetProgressStep, so the range and the step should be set
// before the first call.
void CUploadUI::StepProgress() { SendDlgItemMessage(IDC_UPLOAD_PROGRESS, PBM_STEPIT, 0, 0); }

void CUploadUI::SetStatusText(const std::string& text) { SetDlgItemText(IDC_UPLOAD_STATUS, text); }

// A code other than kFound or kNotFound leaves the line as it was.
void CUploadUI::ShowFound(int textId, int code, const char* found, const char* notFound) {
    if (code == kFound)
        SetDlgItemText(textId, found);
    else if (code == kNotFound)
        SetDlgItemText(textId, notFound);
}

void CUploadUI::ShowUploaded(int checkId, int textId, const char* text) {
    // The tick stays for the rest of the run, since only OnInitDialog clears the boxes.
    CheckDlgButton(checkId, BST_CHECKED);
    SetDlgItemText(textId, text);
}

void CUploadUI::ShowParticipantFileFound(int code) {
    ShowFound(IDC_UPLOAD_PARTICIPANT_TEXT, code, "Participant............File Found",
              "Participant.........File Not Found");
}
void CUploadUI::ShowContractFileFound(int code) {
    ShowFound(IDC_UPLOAD_CONTRACT_TEXT, code, "Contract................File Found",
              "Contract..............File Not Found");
}
void CUploadUI::ShowSpreadContractFileFound(int code) {
    ShowFound(IDC_UPLOAD_SPREAD_TEXT, code, "Spread Contract............File Found",
              "Spread Contract.........File Not Found");
}
void CUploadUI::ShowCrossCurrencyFileFound(int code) {
    ShowFound(IDC_UPLOAD_CROSS_TEXT, code, "Currency Combination Contract.......File Found",
              "Currency Combination Contract......File Not Found");
}
void CUploadUI::ShowParticipantUploaded() {
    ShowUploaded(IDC_UPLOAD_PARTICIPANT_CHECK, IDC_UPLOAD_PARTICIPANT_TEXT, "Participant File.............Uploaded");
}
void CUploadUI::ShowContractUploaded() {
    ShowUploaded(IDC_UPLOAD_CONTRACT_CHECK, IDC_UPLOAD_CONTRACT_TEXT, "Contract File...................Uploaded");
}
void CUploadUI::ShowSpreadContractUploaded() {
    ShowUploaded(IDC_UPLOAD_SPREAD_CHECK, IDC_UPLOAD_SPREAD_TEXT, "Spread Contract...................Uploaded");
}
void CUploadUI::ShowCrossCurrencyUploaded() {
    ShowUploaded(IDC_UPLOAD_CROSS_CHECK, IDC_UPLOAD_CROSS_TEXT, "Cross Currency Contract...............Uploaded");
}

void CUploadUI::EnableOk() {
    if (CWidgetWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(TRUE);
}
