// CGStatic: a label with its own text and background colours (the views colour it with them) that
// tells its parent about a left click.
#pragma once

#include <string>

#include "core/ctrlnotify.h"
#include "platform/controls.h"
#include "winbase/controlfactory.h"

class CGStatic : public CStatic, public ILabelColours {
public:
    CGStatic() = default;
    // Creates the label at once as a child; font null keeps the default.
    CGStatic(const std::string& text, DWORD style, const RECT& rect, CWidgetWnd* parent, CFont* font,
             COLORREF textColor, COLORREF bkColor, UINT id);
    ~CGStatic() override;

    COLORREF GetBkColor() const { return m_bkColor; }
    void SetBkColor(COLORREF color) { m_bkColor = color; }
    COLORREF GetTextColor() const { return m_textColor; }
    void SetTextColor(COLORREF color) { m_textColor = color; }
    COLORREF GetLabelTextColour() const override { return m_textColor; }
    COLORREF GetLabelBackColour() const override { return m_bkColor; }
    const CTRLNOTIFY& GetNotifyRecord() const { return m_note; }

    void OnLButtonDown(UINT flags, CPoint point) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    COLORREF m_bkColor = RGB(255, 255, 255);
    COLORREF m_textColor = RGB(0, 0, 0);
    CTRLNOTIFY m_note{};
};
