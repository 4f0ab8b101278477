/*
 * Registers tips by sending the control itself a filled TOOLINFO; TTF_SUBCLASS lets it watch the
 * tool's mouse messages, so callers relay none.
 */
#include "controls/razevurotip.h"

CRazeVuroTip::~CRazeVuroTip() = default;

BOOL CRazeVuroTip::AddToolRect(CWidgetWnd* wnd, const std::string& text, const RECT& rect, UINT_PTR id) {
    if (wnd == nullptr) return FALSE;
    TOOLINFO info{};
    info.cbSize = sizeof(info);
    info.uFlags = TTF_SUBCLASS;
    info.hwnd = wnd->GetSafeHwnd();
    // Window and id together name the tool, so each rectangle of one window needs its own id.
    info.uId = id;
    info.rect = rect;
    info.lpszText = text.c_str();
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info)));
}

BOOL CRazeVuroTip::AddToolWindow(CWidgetWnd* wnd, const std::string& text) {
    if (wnd == nullptr) return FALSE;
    TOOLINFO info{};
    info.cbSize = sizeof(info);
    // TTF_IDISHWND makes uId a window handle, so no rectangle is given.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = wnd->GetParent() ? wnd->GetParent()->GetSafeHwnd() : nullptr;
    info.uId = reinterpret_cast<UINT_PTR>(wnd->GetSafeHwnd());
    info.lpszText = text.c_str();
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info)));
}
