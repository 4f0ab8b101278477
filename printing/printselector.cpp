#include "printing/printselector.h"

#include "platform/controls.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "resources/resources.h"

using namespace resources;

CPrintSelector::CPrintSelector(CWidgetWnd* parent) : CDialog(IDD_PRINT_SELECTOR, parent) {}

void CPrintSelector::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_PS_PROMPT, m_strPrompt);
}

BOOL CPrintSelector::OnInitDialog() {
    // A showing that ends without "&Yes" or "&No" answers "do not print, do not save", never what
    // an earlier showing answered.
    m_Answer = {0, 0};
    CDialog::OnInitDialog();
    m_pSaveBox = dynamic_cast<CButton*>(GetDlgItem(IDC_PS_SAVE));
    UpdateData(TRUE);
    return TRUE;
}

BOOL CPrintSelector::PreTranslateMessage(MSG* msg) {
    // The question must be answered: Escape does not leave it.
    if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void CPrintSelector::Answer(int32_t print) {
    m_Answer[0] = m_pSaveBox != nullptr && m_pSaveBox->GetCheck() == BST_CHECKED ? 1 : 0;
    m_Answer[1] = print;
    EndDialog(0);
}

BOOL CPrintSelector::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == IDC_PS_YES || LOWORD(wParam) == IDC_PS_NO)) {
        Answer(LOWORD(wParam) == IDC_PS_YES ? 1 : 0);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CPrintSelector::OnClose() {
    Default();
    EndDialog(0);
}
