#include "offline/offlnord.h"

#include <memory>

#include "core/utility.h"
#include "net/netmessages.h"
#include "net/threadwnd.h"
#include "orderentry/otinitiator.h"
#include "resources/commandids.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "shell/app.h"

namespace {

// The thread that owns the interactive channel windows, whose thread window makes the sheet.
constexpr int kOfflineThread = 2;
// How far above the bottom of the line under the pages the sheet is cut.
constexpr int kCutAboveLine = 5;

}  // namespace

COfflnOrd::COfflnOrd() : CPropertySheet(kOfflineSheetCaption, nullptr, 0) {
    AddPage(&m_List);
    AddPage(&m_Edit);
    AddPage(&m_SpreadEdit);
    SetWizardMode();
}

COfflnOrd::~COfflnOrd() {
    for (CPropertyPage* p : {static_cast<CPropertyPage*>(&m_SpreadEdit), static_cast<CPropertyPage*>(&m_Edit),
                             static_cast<CPropertyPage*>(&m_List)})
        RemovePage(p);
}

bool KeepOfflineSheet(int kind, CWnd* sheet, int windowType, CWnd* listPage) {
    gApp.SetDialog(kind, sheet, sheet);
    const int slot = gApp.RegisterWindow(windowType, listPage);
    if (slot >= 0) gApp.SetWindowFree(windowType, slot, FALSE);
    return slot >= 0;
}

bool ShowOfflineSheet(int kind) {
    if (!SessionExists()) return false;
    if (!gApp.SnapshotDialog(kind).bKept) {
        const HWND thread = gApp.GetThreadWindow(kOfflineThread);
        if (IsWindow(thread)) ::SendMessage(thread, WM_THREAD_CREATE_HANDLER, static_cast<WPARAM>(kind), 0);
    }
    auto* sheet = dynamic_cast<CWidgetWnd*>(gApp.GetDialog(kind));
    if (sheet == nullptr || sheet->GetSafeHwnd() == nullptr) return false;
    sheet->ShowWindow(SW_SHOWNORMAL);
    sheet->BringWindowToTop();
    return true;
}

void ForgetOfflineSheet(CWnd* sheet, int windowType, CWnd* listPage, bool registered) {
    if (!SessionExists()) return;
    gApp.ClearDialog(sheet);
    if (!registered) return;
    for (int slot = 0; slot < gApp.GetSlotCount(windowType); ++slot)
        if (gApp.GetWindow(windowType, slot) == listPage) gApp.SetWindowFree(windowType, slot, TRUE);
    gApp.UnregisterWindow(windowType, listPage);
}

void COfflnOrd::Install() {
    CThreadWnd::RegisterDialogFactory(kOfflineOrderKind, [](HWND) {
        auto sheet = std::make_unique<COfflnOrd>();
        if (!sheet->Create(dynamic_cast<CWidgetWnd*>(gApp.m_pMainFrame), WS_POPUP | WS_CAPTION | WS_SYSMENU)) return;
        COfflnOrd* made = sheet.release();  // deletes itself after its window goes
        made->m_bRegistered = KeepOfflineSheet(kOfflineOrderKind, made, WT_OFFLINE_ORDER, &made->m_List);
    });
    VEVARORADEre::SetCommandTarget(ID_OFFLINE_ORDER_ENTRY, [](CWnd*, int) { return Open(); });
}

COfflnOrd* COfflnOrd::Kept() {
    return SessionExists() ? dynamic_cast<COfflnOrd*>(gApp.GetDialog(kOfflineOrderKind)) : nullptr;
}

bool COfflnOrd::Open() { return ShowOfflineSheet(kOfflineOrderKind); }

void PrepareOfflineSheet(CPropertySheet& sheet, CButton& enter) {
    sheet.CenterWindow();
    for (int id : {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDHELP})
        if (CWidgetWnd* b = sheet.GetDlgItem(id)) b->EnableWindow(FALSE);
    // The sheet ends just above the line under the pages: the wizard's buttons are cut off.
    if (CWidgetWnd* line = sheet.GetDlgItem(ID_WIZSEPARATOR)) {
        RECT lineRect, sheetRect;
        line->GetWindowRect(&lineRect);
        sheet.GetWindowRect(&sheetRect);
        sheetRect.bottom = lineRect.bottom - kCutAboveLine;
        sheet.MoveWindow(&sheetRect, FALSE);
    }
    // Enter reaches the hidden default button, which sits where Next was, outside the window.
    RECT next{};
    if (CWidgetWnd* b = sheet.GetDlgItem(ID_WIZNEXT)) {
        b->GetWindowRect(&next);
        sheet.ScreenToClient(&next);
    }
    enter.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, next, &sheet, IDC_OFFLINE_ENTER);
    sheet.SetDefID(IDC_OFFLINE_ENTER);
}

BOOL COfflnOrd::OnInitDialog() {
    const BOOL result = CPropertySheet::OnInitDialog();
    PrepareOfflineSheet(*this, m_EnterButton);
    return result;
}

void COfflnOrd::Activate(CPropertyPage& page) {
    SetActivePage(&page);
    SetDefID(IDC_OFFLINE_ENTER);
}

void COfflnOrd::ShowOrderPage(ORDER_INFO order, int row, int market) {
    Activate(m_Edit);
    m_Edit.SetLine(order, row, market);
    SetDefID(IDC_OFFLINE_ENTER);
}

void COfflnOrd::ShowSpreadOrderPage(SPD_ORDER_INFO order, int row) {
    Activate(m_SpreadEdit);
    m_SpreadEdit.SetLine(order, row);
    SetDefID(IDC_OFFLINE_ENTER);
}

void COfflnOrd::AcceptOrder(ORDER_INFO order, int row) {
    m_List.ApplyOrder(order, row);
    Activate(m_List);
    m_List.ClearModifyFlag();
}

void COfflnOrd::AcceptSpreadOrder(SPD_ORDER_INFO order, int row) {
    m_List.ApplySpreadOrder(order, row);
    Activate(m_List);
    m_List.ClearModifyFlag();
}

void COfflnOrd::ShowListPage() { Activate(m_List); }

void COfflnOrd::CloseSheet() {
    if (m_List.GetSafeHwnd() != nullptr) m_List.EndRunForClose();
    COfflnOrdHelperFO::SetSending(false);
    DestroyWindow();
}

BOOL COfflnOrd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == BN_CLICKED || code == 1) {
        if (id == IDC_OFFLINE_ENTER) {
            CPropertyPage* page = GetActivePage();
            if (page == &m_SpreadEdit)
                m_SpreadEdit.OnOK();
            else if (page == &m_Edit)
                m_Edit.OnOK();
            return TRUE;
        }
        if (id == IDCANCEL) {
            if (GetActivePage() == &m_List)
                CloseSheet();
            else
                ShowListPage();
            return TRUE;
        }
    }
    return CPropertySheet::OnCommand(wParam, lParam);
}

LRESULT COfflnOrd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        CloseSheet();
        return 0;
    }
    if (msg == WM_OPEN_WINDOW) return OnContractRequest(lParam);
    return CPropertySheet::WindowProc(msg, wParam, lParam);
}

LRESULT COfflnOrd::OnContractRequest(LPARAM lParam) {
    const void* data = nullptr;
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1)) return 1;
    const auto* request = static_cast<const ORDER_ACTION_REQUEST*>(data);
    CPropertyPage* page = GetActivePage();
    if (page == &m_Edit)
        m_Edit.Prefill(request);
    else if (page == &m_SpreadEdit)
        m_SpreadEdit.Prefill(request);
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 1;
}

void COfflnOrd::OnDestroy() {
    ForgetOfflineSheet(this, WT_OFFLINE_ORDER, &m_List, m_bRegistered);
    m_bRegistered = false;
    CPropertySheet::OnDestroy();
}

void COfflnOrd::PostNcDestroy() { platform::DeleteWhenIdle(this); }
