#include "controls/wndhideguard.h"

#include "platform/messages.h"

CWndHideGuard::CWndHideGuard(CWidgetWnd* wnd) {
    if (wnd == nullptr || wnd->GetSafeHwnd() == nullptr || !IsWindow(wnd->GetSafeHwnd()) || !wnd->IsWindowVisible())
        return;
    wnd->ShowWindow(SW_HIDE);
    m_pWnd = wnd;
    m_hWnd = wnd->GetSafeHwnd();
}

CWndHideGuard::~CWndHideGuard() {
    if (m_pWnd == nullptr) return;
    // The handle tells whether the object is still the live window: a window destroyed (and
    // perhaps deleted) meanwhile is not touched.
    if (CWidgetWnd::FromHandle(m_hWnd) == m_pWnd && !m_pWnd->IsWindowVisible()) m_pWnd->ShowWindow(SW_SHOW);
    m_pWnd = nullptr;
    m_hWnd = nullptr;
}
