#include "offline/closeoutofflnord.h"

#include <memory>

#include "core/utility.h"
#include "net/netmessages.h"
#include "net/threadwnd.h"
#include "offline/offlnord.h"
#include "orderentry/otinitiator.h"
#include "resources/commandids.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "shell/app.h"

CCloseoutOfflnOrd::CCloseoutOfflnOrd() : CPropertySheet(kCloseoutSheetCaption, nullptr, 0) {
    AddPage(&m_List);
    AddPage(&m_Edit);
    SetWizardMode();
}

CCloseoutOfflnOrd::~CCloseoutOfflnOrd() {
    RemovePage(&m_Edit);
    RemovePage(&m_List);
}

void CCloseoutOfflnOrd::Install() {
    CThreadWnd::RegisterDialogFactory(kCloseoutOfflineKind, [](HWND) {
        auto sheet = std::make_unique<CCloseoutOfflnOrd>();
        if (!sheet->Create(dynamic_cast<CWidgetWnd*>(gApp.m_pMainFrame), WS_POPUP | WS_CAPTION | WS_SYSMENU)) return;
        CCloseoutOfflnOrd* made = sheet.release();  // deletes itself after its window goes
        made->m_bRegistered = KeepOfflineSheet(kCloseoutOfflineKind, made, WT_CLOSEOUT_OFFLINE_ORDER, &made->m_List);
    });
    VEVARORADEre::SetCommandTarget(ID_CLOSEOUT_OFFLINE_ORDER, [](CWnd*, int) { return Open(); });
}

CCloseoutOfflnOrd* CCloseoutOfflnOrd::Kept() {
    return SessionExists() ? dynamic_cast<CCloseoutOfflnOrd*>(gApp.GetDialog(kCloseoutOfflineKind)) : nullptr;
}

bool CCloseoutOfflnOrd::Open() { return ShowOfflineSheet(kCloseoutOfflineKind); }

BOOL CCloseoutOfflnOrd::OnInitDialog() {
    const BOOL result = CPropertySheet::OnInitDialog();
    PrepareOfflineSheet(*this, m_EnterButton);
    return result;
}

void CCloseoutOfflnOrd::ShowOrderPage(ORDER_INFO order, int row, int market) {
    SetActivePage(&m_Edit);
    m_Edit.SetLine(order, row, market);
    SetDefID(IDC_OFFLINE_ENTER);
}

void CCloseoutOfflnOrd::AcceptOrder(ORDER_INFO order, int row) {
    m_List.ApplyOrder(order, row);
    ShowListPage();
    m_List.ClearModifyFlag();
}

void CCloseoutOfflnOrd::ShowListPage() {
    SetActivePage(&m_List);
    SetDefID(IDC_OFFLINE_ENTER);
}

void CCloseoutOfflnOrd::CloseSheet() {
    if (m_List.GetSafeHwnd() != nullptr) m_List.EndRunForClose();
    gApp.m_bCloseoutEdit = 0;
    DestroyWindow();
}

BOOL CCloseoutOfflnOrd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == BN_CLICKED || code == 1) {
        // Enter accepts on the edit page and does nothing on the list page.
        if (id == IDC_OFFLINE_ENTER) {
            if (GetActivePage() == &m_Edit) m_Edit.OnOK();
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

LRESULT CCloseoutOfflnOrd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        CloseSheet();
        return 0;
    }
    if (msg == WM_OPEN_WINDOW) {
        // Only the edit page takes a contract; on the list page it is dropped.
        const void* data = nullptr;
        if (!gApp.m_Utility.LockMessage(lParam, &data, 1)) return 1;
        if (GetActivePage() == &m_Edit) m_Edit.PrefillFromRequest(static_cast<const ORDER_ACTION_REQUEST*>(data));
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 1;
    }
    return CPropertySheet::WindowProc(msg, wParam, lParam);
}

void CCloseoutOfflnOrd::OnDestroy() {
    ForgetOfflineSheet(this, WT_CLOSEOUT_OFFLINE_ORDER, &m_List, m_bRegistered);
    m_bRegistered = false;
    CPropertySheet::OnDestroy();
}

void CCloseoutOfflnOrd::PostNcDestroy() { platform::DeleteWhenIdle(this); }
