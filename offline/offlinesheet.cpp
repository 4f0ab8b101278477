#include "offline/offlinesheet.h"

#include <utility>

#include "net/netmessages.h"
#include "net/threadwnd.h"
#include "platform/msgbox.h"
#include "session/appsession.h"

namespace {

// The thread that owns the interactive channel windows, whose thread window makes the sheet.
constexpr int kOfflineThread = 2;
// How far above the bottom of the line under the pages the sheet is cut.
constexpr int kCutAboveLine = 5;

}  // namespace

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

COfflineSheet::COfflineSheet(const char* caption, int windowType, CPropertyPage& listPage)
    : CPropertySheet(caption, nullptr, 0), m_ListPage(listPage), m_nWindowType(windowType) {}

void COfflineSheet::Keep(int kind) {
    gApp.SetDialog(kind, this, this);
    const int slot = gApp.RegisterWindow(m_nWindowType, &m_ListPage);
    if (slot >= 0) gApp.SetWindowFree(m_nWindowType, slot, FALSE);
    m_bRegistered = slot >= 0;
}

BOOL COfflineSheet::OnInitDialog() {
    const BOOL result = CPropertySheet::OnInitDialog();
    CenterWindow();
    for (int id : {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDHELP})
        if (CWidgetWnd* b = GetDlgItem(id)) b->EnableWindow(FALSE);
    // The sheet ends just above the line under the pages: the wizard's buttons are cut off.
    if (CWidgetWnd* line = GetDlgItem(ID_WIZSEPARATOR)) {
        RECT lineRect, sheetRect;
        line->GetWindowRect(&lineRect);
        GetWindowRect(&sheetRect);
        sheetRect.bottom = lineRect.bottom - kCutAboveLine;
        MoveWindow(&sheetRect, FALSE);
    }
    // Enter reaches the hidden default button, which sits where Next was, outside the window.
    RECT next{};
    if (CWidgetWnd* b = GetDlgItem(ID_WIZNEXT)) {
        b->GetWindowRect(&next);
        ScreenToClient(&next);
    }
    m_EnterButton.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, next, this, IDC_OFFLINE_ENTER);
    SetDefID(IDC_OFFLINE_ENTER);
    return result;
}

void COfflineSheet::Activate(CPropertyPage& page) {
    SetActivePage(&page);
    SetDefID(IDC_OFFLINE_ENTER);
}

void COfflineSheet::CloseSheet() { DestroyWindow(); }

BOOL COfflineSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == BN_CLICKED || code == 1) {
        if (id == IDC_OFFLINE_ENTER) {
            if (GetActivePage() != &m_ListPage) AcceptActivePage();
            return TRUE;
        }
        if (id == IDCANCEL) {
            if (GetActivePage() == &m_ListPage)
                CloseSheet();
            else
                ShowListPage();
            return TRUE;
        }
    }
    return CPropertySheet::OnCommand(wParam, lParam);
}

LRESULT COfflineSheet::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        CloseSheet();
        return 0;
    }
    if (msg == WM_OPEN_WINDOW) {
        const void* data = nullptr;
        if (!gApp.m_Utility.LockMessage(lParam, &data, 1)) return 1;
        if (GetActivePage() != &m_ListPage) PrefillActivePage(static_cast<const ORDER_ACTION_REQUEST*>(data));
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 1;
    }
    return CPropertySheet::WindowProc(msg, wParam, lParam);
}

void COfflineSheet::OnDestroy() {
    // Every road out (the dealer's close, a sign-off, a lost link) ends the run here, once, while
    // the pages still have their windows.
    if (!std::exchange(m_bClosed, true)) OnClosing();
    if (SessionExists()) {
        gApp.ClearDialog(this);
        if (m_bRegistered) {
            for (int slot = 0; slot < gApp.GetSlotCount(m_nWindowType); ++slot)
                if (gApp.GetWindow(m_nWindowType, slot) == &m_ListPage) gApp.SetWindowFree(m_nWindowType, slot, TRUE);
            gApp.UnregisterWindow(m_nWindowType, &m_ListPage);
        }
    }
    m_bRegistered = false;
    CPropertySheet::OnDestroy();
}

void COfflineSheet::PostNcDestroy() { platform::DeleteWhenIdle(this); }
