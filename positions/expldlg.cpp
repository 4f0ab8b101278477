// The exercise sheet: its pages, the wizard frame without tabs or buttons, and the cursor while a
// request is out.
#include "positions/expldlg.h"

#include "core/utility.h"
#include "platform/msgbox.h"
#include "positions/explsecondary.h"
#include "positions/explstatus.h"

// Builds the exercise sheet around its two pages and passes the pages' shared calls to whichever
// page is meant. The constructor creates both pages, the host helper and the validator, then adds
// the status page first, so the sheet opens there. SwitchToEntry and BackToStatus move between the
// pages. The wait cursor and its flag span a request: set while it is out, cleared by
// RestoreCursor.
CExPlDlg::CExPlDlg(CWidgetWnd* parent)
    : CPropertySheet("Exercise/Pos.Liquidation", parent),
      m_pStatus(std::make_unique<CExPlStatus>(this)),
      m_pEntry(std::make_unique<CExPlSecondary>(this)),
      m_pHostHelper(std::make_unique<CExPlHostHelperFO>(static_cast<IExPlSheet*>(this))),
      m_pValidator(std::make_unique<CExPL>(this)) {
    SetWizardMode();
    AddPage(m_pStatus.get());
    AddPage(m_pEntry.get());
}

CExPlDlg::~CExPlDlg() {
    if (m_bWaitCursor) SetCursor(nullptr);
    // The pages go before the sheet's own end: it must not reach them then.
    RemovePage(m_pEntry.get());
    RemovePage(m_pStatus.get());
}

BOOL CExPlDlg::OnInitDialog() { return CPropertySheet::OnInitDialog(); }

BOOL CExPlDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Set before the base class handles the command, because the pages read Closing() while the
    // sheet ends. A high word of 1 is the accelerator key, BN_CLICKED the button.
    if (LOWORD(wParam) == IDCANCEL && (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == 1)) m_bClosing = true;
    return CPropertySheet::OnCommand(wParam, lParam);
}

void CExPlDlg::EnableControlRange(int first, int last, bool enable) {
    if (GetActivePage() == m_pEntry.get()) m_pEntry->EnableRange(first, last, enable);
    else m_pStatus->EnableRange(first, last, enable);
}

void CExPlDlg::SetWaitCursor() {
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    m_bWaitCursor = true;
    const std::string sending = CUtility::LoadStringText(61723);
    if (GetActivePage() == m_pEntry.get()) m_pEntry->ShowMessage(sending);
    else m_pStatus->ShowMessage(sending);
}

void CExPlDlg::RestoreCursor() {
    ReleaseCapture();
    SetCursor(nullptr);
    m_bWaitCursor = false;
}

void CExPlDlg::AddDisplayRow(const EXPL_DISPLAY_ROW& row) { m_pStatus->AddDisplayRow(row, ExPlRowSource::Host); }

void CExPlDlg::ShowStatusContract(const EXPL_ENTRY_DATA& selection) { m_pStatus->ShowContract(selection); }

int CExPlDlg::SwitchToEntry(int modify) {
    m_strMessage.clear();
    m_nFocus = 0;
    // The entry page is active while it prepares itself; when it refuses, its message is kept and
    // the status page comes back.
    SetActivePage(m_pEntry.get());
    const int ready = modify != 0
                          ? m_pEntry->PrepareListedRequest(m_pStatus->CurrentLine(), m_pStatus->FromDatabase())
                          : m_pEntry->PrepareNewRequest();
    if (ready != 0) return 1;
    m_strMessage = m_pEntry->Message();
    SetActivePage(m_pStatus.get());
    return 0;
}

void CExPlDlg::BackToStatus() {
    SetActivePage(m_pStatus.get());
    // The contract is read afresh because the entry page may have changed it.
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
    // With the sheet's top at 100 and the button's bottom at 600, the sheet becomes 460 pixels
    // high.
    const LONG bottom = button.bottom - 40;
    if (bottom <= sheet.top) return;
    MoveWindow(sheet.left, sheet.top, sheet.right - sheet.left, bottom - sheet.top, TRUE);
}
