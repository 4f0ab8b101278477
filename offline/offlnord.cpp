/*
 * Ties the list page and the two edit pages into one sheet and moves an order between them. A Show
 * method brings up an edit page and gives it the line; the matching Accept method gives the edited
 * record to the list and returns there. Install must run first, as it registers the factory and
 * command by which the sheet is opened.
 */
#include "offline/offlnord.h"

#include <memory>

#include "core/utility.h"
#include "net/netmessages.h"
#include "net/threadwnd.h"
#include "orderentry/otinitiator.h"
#include "resources/commandids.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/app.h"

COfflnOrd::COfflnOrd() : COfflineSheet(kOfflineSheetCaption, WT_OFFLINE_ORDER, m_List) {
    AddPage(&m_List);
    AddPage(&m_Edit);
    AddPage(&m_SpreadEdit);
    SetWizardMode();
}

COfflnOrd::~COfflnOrd() {
    // The pages are members, still alive while this body runs, so the base is rid of them before
    // they are destroyed.
    for (CPropertyPage* p : {static_cast<CPropertyPage*>(&m_SpreadEdit), static_cast<CPropertyPage*>(&m_Edit),
                             static_cast<CPropertyPage*>(&m_List)})
        RemovePage(p);
}

void COfflnOrd::Install() {
    CThreadWnd::RegisterDialogFactory(kOfflineOrderKind, [](HWND) {
        auto sheet = std::make_unique<COfflnOrd>();
        // When Create fails the unique_ptr deletes the sheet; it is released only after success,
        // when Keep takes over its lifetime.
        if (!sheet->Create(dynamic_cast<CWidgetWnd*>(gApp.m_pMainFrame), WS_POPUP | WS_CAPTION | WS_SYSMENU)) return;
        sheet.release()->Keep(kOfflineOrderKind);  // deletes itself after its window goes
    });
    VEVARORADEre::SetCommandTarget(ID_OFFLINE_ORDER_ENTRY, [](CWnd*, int) { return Open(); });
}

COfflnOrd* COfflnOrd::Kept() {
    return SessionExists() ? dynamic_cast<COfflnOrd*>(gApp.GetDialog(kOfflineOrderKind)) : nullptr;
}

bool COfflnOrd::Open() { return ShowOfflineSheet(kOfflineOrderKind); }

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
    ShowListPage();
    m_List.ClearModifyFlag();
}

void COfflnOrd::AcceptSpreadOrder(SPD_ORDER_INFO order, int row) {
    m_List.ApplySpreadOrder(order, row);
    ShowListPage();
    m_List.ClearModifyFlag();
}

void COfflnOrd::AcceptActivePage() {
    CPropertyPage* page = GetActivePage();
    // With the list page active neither test matches and nothing is accepted.
    if (page == &m_SpreadEdit)
        m_SpreadEdit.OnOK();
    else if (page == &m_Edit)
        m_Edit.OnOK();
}

void COfflnOrd::PrefillActivePage(const ORDER_ACTION_REQUEST* request) {
    CPropertyPage* page = GetActivePage();
    if (page == &m_Edit)
        m_Edit.Prefill(request);
    else if (page == &m_SpreadEdit)
        m_SpreadEdit.Prefill(request);
}

void COfflnOrd::OnClosing() {
    // The list page has no window while an edit page is shown, so there may be no run to end; the
    // sending flag is cleared in either case.
    if (m_List.GetSafeHwnd() != nullptr) m_List.EndRunForClose();
    COfflnOrdHelperFO::SetSending(false);
}
