// CZPTabCtrl: the tab strip of windows with several panes or pages. It draws every tab itself,
// as a rectangle or slanted, gives the selected tab the colours its window supplies (read at
// every paint, so a change of the window's colours shows at the next repaint), and lets the user
// move the selected tab by holding the button on it for a second and dragging it.
#pragma once

#include <map>

#include "platform/controls.h"

// Colours of a selected tab: pointers to variables of the window that set them, which keeps them
// alive as long as the tab control.
struct ZPTABCOLOR {
    const COLORREF* background = nullptr;
    const COLORREF* text = nullptr;
};

class CZPTabCtrl : public CTabCtrl {
public:
    CZPTabCtrl() = default;
    ~CZPTabCtrl() override;

    void SetTabColor(int tab, const COLORREF* background, const COLORREF* text);
    // 1: slanted tabs; anything else: rectangles.
    void SetTabStyle(int style) { m_tabStyle = style; }
    void EnableTabDrag(BOOL enable) { m_dragEnabled = enable ? 1 : 0; }
    bool IsDragging() const { return m_dragging != 0; }
    // The colours the tab shows when selected (white on black text when it has none).
    COLORREF SelectedBackground(int tab) const;
    COLORREF SelectedText(int tab) const;
    // Moves tab s to position t by swapping neighbours (texts, images, data and colours).
    void MoveTab(int s, int t);
    // The first tab whose rectangle holds the point; -1 for none.
    int TabAt(POINT point) const;

    void DrawTabs(CDC& dc) override;
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseHover(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    void SwapTabs(int a, int b);
    void DrawShape(CDC& dc, int tab, RECT r, bool border);
    void DrawLabel(CDC& dc, int tab, RECT r);

    std::map<int, ZPTABCOLOR> m_colors;
    int m_tabStyle = 0;
    int m_dragging = 0;
    POINT m_dragPoint{0, 0};
    int m_dragSource = -1;
    int m_dropTarget = -1;
    int m_dragEnabled = 1;
};
