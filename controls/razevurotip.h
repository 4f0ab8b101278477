// CRazeVuroTip: the one tooltip control the session keeps and lends to windows that show tips;
// it registers a tip for a rectangle of a window or for a whole child window.
#pragma once

#include <string>

#include "platform/tooltip.h"

class CRazeVuroTip : public CToolTipCtrl {
public:
    CRazeVuroTip() = default;
    ~CRazeVuroTip() override;

    // A tip for the rectangle (client coordinates of wnd); non-zero on success.
    BOOL AddToolRect(CWidgetWnd* wnd, const std::string& text, const RECT& rect, UINT_PTR id);
    // A tip for the whole child window.
    BOOL AddToolWindow(CWidgetWnd* wnd, const std::string& text);
};
