/*
 * Joins the list page and the edit page of the close-out sheet and passes one order between them.
 * Install registers the maker and the command, and Open then shows the kept sheet. A line goes out
 * through ShowOrderPage and comes back through AcceptOrder with its row number, by which the list
 * tells a new line (-1) from a changed one.
 */
#include "offline/closeoutofflnord.h"

#include <memory>

#include "core/utility.h"
#include "net/netmessages.h"
#include "net/threadwnd.h"
#include "orderentry/otinitiator.h"
#include "resources/commandids.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"

CCloseoutOfflnOrd::CCloseoutOfflnOrd() : COfflineSheet(kCloseoutSheetCaption, WT_CLOSEOUT_OFFLINE_ORDER, m_List) {
    AddPage(&m_List);
    AddPage(&m_Edit);
    SetWizardMode();
}

CCloseoutOfflnOrd::~CCloseoutOfflnOrd() {
    RemovePage(&m_Edit);
    RemovePage(&m_List);
}

void CCloseoutOfflnOrd::Install() {
    // Until Keep takes over, the unique_ptr owns the sheet, so a failed Create deletes it here.
    CThreadWnd::RegisterDialogFactory(kCloseoutOfflineKind, [](HWND) {
        auto sheet = std::make_unique<CCloseoutOfflnOrd>();
        if (!sheet->Create(dynamic_cast<CWidgetWnd*>(gApp.m_pMainFrame), WS_POPUP | WS_CAPTION | WS_SYSMENU)) return;
        sheet.release()->Keep(kCloseoutOfflineKind);  // deletes itself after its window goes
    });
    VEVARORADEre::SetCommandTarget(ID_CLOSEOUT_OFFLINE_ORDER, [](CWnd*, int) { return Open(); });
}

CCloseoutOfflnOrd* CCloseoutOfflnOrd::Kept() {
    return SessionExists() ? dynamic_cast<CCloseoutOfflnOrd*>(gApp.GetDialog(kCloseoutOfflineKind)) : nullptr;
}

bool CCloseoutOfflnOrd::Open() { return ShowOfflineSheet(kCloseoutOfflineKind); }

void CCloseoutOfflnOrd::ShowOrderPage(ORDER_INFO order, int row, int market) {
    SetActivePage(&m_Edit);
    m_Edit.SetLine(order, row, market);
    SetDefID(IDC_OFFLINE_ENTER);
}

void CCloseoutOfflnOrd::AcceptOrder(ORDER_INFO order, int row) {
    // The list takes the record before its page is shown again; its modify flag is cleared last,
    // after both steps.
    m_List.ApplyOrder(order, row);
    ShowListPage();
    m_List.ClearModifyFlag();
}

void CCloseoutOfflnOrd::AcceptActivePage() {
    if (GetActivePage() == &m_Edit) m_Edit.OnOK();
}

void CCloseoutOfflnOrd::PrefillActivePage(const ORDER_ACTION_REQUEST* request) {
    if (GetActivePage() == &m_Edit) m_Edit.PrefillFromRequest(request);
}

void CCloseoutOfflnOrd::OnClosing() {
    if (m_List.GetSafeHwnd() != nullptr) m_List.EndRunForClose();
    gApp.m_bCloseoutEdit = 0;
}
