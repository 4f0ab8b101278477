// COrderStatusView: what the two order status windows (types 40 and 41) share as views: the
// colours and their block, the grids numbered from 1, the status line, the painting, the labels'
// colours and the order-number style edits. GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "session/colourblocks.h"
#include "winbase/mdichildview.h"

class CGridCtrl;
struct ORDER_ACTION_REQUEST;
class CGEdit;

class COrderStatusView : public CMDIChildView, public IColourBlockWindow {
public:
    COLORREF* GetColourBlock(int kind, size_t* bytes) override;

    // ---- what tests read ----
    CGridCtrl* Grid(UINT id) const;
    std::string StatusText() const;

protected:
    // The window of that type and title, its colours the session's table (when a session exists)
    // or fallback; grids 1 to grids; the label slot of its status line.
    COrderStatusView(int type, const char* title, const COLOR_ORDSTAT& fallback,
                     std::vector<COLOR_ORDSTAT> SESSION_COLOUR_TABLES::*table, UINT grids, int statusLabel);
    ~COrderStatusView() override;

    void OnPaint() override;
    HBRUSH OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) override;

    // A grid made in place of id: keys, right button and tips notified; null when it failed.
    CGridCtrl* MakeGrid(UINT id, const RECT& place, DWORD style, int rows, int columns, UINT options);
    // The grids and the tabs in the window's colours, repainted.
    void ApplyColours();
    // The request a window is opened with (a copy of the posted message); zeros without one.
    static ORDER_ACTION_REQUEST OpenRequest(LPARAM lParam);
    // An edit in slot with key notification and the session's edit font; null when it failed.
    CGEdit* MakeEdit(int slot, const RECT& rect, const char* text, DWORD style, int mode);

    COLOR_ORDSTAT m_Colours{};
    CFont m_GridFont;

private:
    int m_nType;
    int m_nStatusLabel;
    std::vector<std::unique_ptr<CGridCtrl>> m_Grids;  // by id 1..n
    std::unique_ptr<CBrush> m_pBrush;
};
