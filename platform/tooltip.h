// A tooltip control: tools are rectangles of a window (or whole child windows) with a text that
// shows when the mouse rests over them. With TTF_SUBCLASS the tooltip watches the window's mouse
// itself; a tool's text is copied when it is added.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/widgetwnd.h"

inline constexpr UINT TTF_IDISHWND = 0x0001;
inline constexpr UINT TTF_SUBCLASS = 0x0010;
inline constexpr UINT TTM_ACTIVATE = WM_USER + 1;
inline constexpr UINT TTM_ADDTOOL = WM_USER + 4;
inline constexpr UINT TTM_DELTOOL = WM_USER + 5;
inline constexpr UINT TTM_UPDATETIPTEXT = WM_USER + 12;
inline constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;

struct TOOLINFO {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    void* hinst;
    const char* lpszText;
    LPARAM lParam;
    void* lpReserved;
};

class QObject;

class CToolTipCtrl : public CWnd {
public:
    CToolTipCtrl();
    ~CToolTipCtrl() override;
    BOOL Create(CWidgetWnd* parent, DWORD style = 0);
    BOOL AddTool(CWidgetWnd* wnd, const std::string& text, const RECT* rect = nullptr, UINT_PTR id = 0);
    void DelTool(CWidgetWnd* wnd, UINT_PTR id = 0);
    // The tool's new text: id 0 the tool of the whole window wnd, else wnd's rectangle tool id. A
    // tool not registered is left alone (nothing is added).
    void UpdateTipText(const std::string& text, CWidgetWnd* wnd, UINT_PTR id = 0);
    void Activate(BOOL activate);
    int GetToolCount() const;
    // The text of the tool under a client point of the window (tests, and the tip itself); empty
    // when none.
    std::string ToolTextAt(HWND hwnd, POINT point) const;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    struct Tool {
        UINT flags;
        HWND hwnd;
        UINT_PTR id;
        RECT rect;
        std::string text;
    };
    void Watch(HWND hwnd);
    std::vector<Tool> m_tools;
    std::unique_ptr<QObject> m_filter;
    bool m_active = true;
};
