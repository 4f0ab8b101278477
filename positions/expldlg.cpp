// The exercise sheet: its pages, the wizard frame without tabs or buttons, and the cursor while a
// request is out.
#include "positions/expldlg.h"

#include "core/utility.h"
#include "positions/explstatus.h"

CExPlDlg::CExPlDlg(CWidgetWnd* parent)
    : CPropertySheet("Exercise/Pos.Liquidation", parent),
      m_pStatus(std::make_unique<CExPlStatus>(this)),
      m_pHostHelper(std::make_unique<CExPlHostHelperFO>(static_cast<IExPlSheet*>(this))),
      m_pValidator(std::make_unique<CExPL>(this)) {
    SetWizardMode();
    AddPage(m_pStatus.get());
}

CExPlDlg::~CExPlDlg() {
    if (m_bWaitCursor) SetCursor(nullptr);
}

BOOL CExPlDlg::OnInitDialog() { return CPropertySheet::OnInitDialog(); }

void CExPlDlg::EnableControlRange(int first, int last, bool enable) {
    if (GetActivePage() == m_pStatus.get()) m_pStatus->EnableRange(first, last, enable);
}

void CExPlDlg::SetWaitCursor() {
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    m_bWaitCursor = true;
    if (GetActivePage() == m_pStatus.get()) m_pStatus->ShowMessage(CUtility::LoadStringText(61723));
}

void CExPlDlg::RestoreCursor() {
    ReleaseCapture();
    SetCursor(nullptr);
    m_bWaitCursor = false;
}

void CExPlDlg::AddDisplayRow(const EXPL_DISPLAY_ROW& row) { m_pStatus->AddDisplayRow(row, ExPlRowSource::Host); }

void CExPlDlg::ShowStatusContract(const EXPL_ENTRY_DATA& selection) { m_pStatus->ShowContract(selection); }

int CExPlDlg::SwitchToEntry(int) {
    // The entry page is not part of the sheet yet: nothing opens.
    m_strMessage.clear();
    return 0;
}

void CExPlDlg::BackToStatus() {
    SetActivePage(m_pStatus.get());
    m_pStatus->RefreshContract();
    m_bEntryInProgress = 0;
}

void CExPlDlg::Resize() {
    CenterWindow();
    CWidgetWnd* next = FindControl(ID_WIZNEXT);
    if (next == nullptr) return;
    RECT sheet{}, button{};
    GetWindowRect(&sheet);
    next->GetWindowRect(&button);
    const LONG bottom = button.bottom - 40;
    if (bottom <= sheet.top) return;
    MoveWindow(sheet.left, sheet.top, sheet.right - sheet.left, bottom - sheet.top, TRUE);
}
