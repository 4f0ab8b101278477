// CWndHideGuard: keeps a window hidden for one scope while its owner rebuilds it (the option
// chain around bulk changes of its grid), also when the scope is left early.
#pragma once

#include "platform/widgetwnd.h"

class CWndHideGuard {
public:
    // Hides the window when it is a live, visible window; otherwise does nothing.
    explicit CWndHideGuard(CWidgetWnd* wnd);
    // Shows it again when it is still alive and still hidden.
    ~CWndHideGuard();
    CWndHideGuard(const CWndHideGuard&) = delete;
    CWndHideGuard& operator=(const CWndHideGuard&) = delete;

private:
    CWidgetWnd* m_pWnd = nullptr;
    HWND m_hWnd = nullptr;
};
