// CZPOleDropTarget: decides whether a contract drag is welcome over its window: the dragged kind
// must hold every bit of the target's kind mask, the drop must fall into the target window, and
// the data must be the terminal's own (a drop from another program is ignored). On the market
// watch (mask 7) a drop becomes WM_ADD_SECURITIES_TO_MW to the grid's parent.
#pragma once

#include <cstdint>

#include "platform/oledragdrop.h"

class CZPOleDropTarget : public COleDropTarget {
public:
    DROPEFFECT OnDragOver(CWidgetWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override;
    BOOL OnDrop(CWidgetWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) override;
    bool IsAcceptableData(COleDataObject* data) const;

    // The window whose screen rectangle a drop must fall into; none refuses every drag.
    void SetTargetWindow(CWidgetWnd* wnd) { m_pTargetWnd = wnd; }
    void SetKindMask(int32_t mask) { m_nKindMask = mask; }
    int32_t GetKindMask() const { return m_nKindMask; }

private:
    CWidgetWnd* m_pTargetWnd = nullptr;
    int32_t m_nKindMask = 0;
};

// A drop target that remembers whether the last drop fell inside its target window: the window
// that started the drag acts on it once the drag has ended.
class CZPInsideDropTarget : public CZPOleDropTarget {
public:
    BOOL OnDrop(CWidgetWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) override;
    bool m_bDroppedInside = false;
};
