// The popup message window: a small topmost notice over the main window that opens without
// taking the focus, grows one pixel per step to its full height, stays for its display time and
// hides itself. A click on its "Close" mark, a right click or a double click hides it at once;
// while Ctrl and Shift are held it can be dragged. WM_CLOSE does not hide it: the window lives
// as long as its object and is only shown and hidden.
//
// The alerts keep one popup per alert and either show it or, while it is open, replace its text.
#pragma once

#include <memory>
#include <string>

#include "platform/gdi.h"
#include "platform/widgetwnd.h"

class CPopupMessage : public CWidgetWnd {
public:
    // Timer 100 grows the window, timer 101 ends its display time.
    static constexpr UINT kGrowTimer = 100;
    static constexpr UINT kDisplayTimer = 101;

    CPopupMessage();
    ~CPopupMessage() override;

    // Makes the window (hidden, height 0) and starts growing it to rect (screen coordinates).
    // displayMs 0 keeps it open until the user closes it; the colours are used only when both are
    // given; a font given is used, not owned; without one an 8-point bold Arial is made. 0 always,
    // also when the window could not be made.
    int Show(const std::string& text, const RECT& rect, int displayMs, const COLORREF* textColour,
             const COLORREF* backColour, CFont* font, int stepMs);
    // Replaces the text (and the display time and colours as Show sets them); opens the window
    // again when it is hidden. The previous text.
    std::string UpdateText(const std::string& text, int displayMs, const COLORREF* textColour,
                           const COLORREF* backColour);

    const std::string& GetText() const { return m_strText; }
    int GetGrownHeight() const { return m_nGrown; }
    RECT GetTargetRect() const { return m_rcTarget; }
    // The "Close" mark in client coordinates.
    RECT GetCloseMarkRect() const;
    bool UsesColours() const { return m_bUseColours != 0; }
    COLORREF GetBackColour() const { return m_crBack; }
    COLORREF GetTextColour() const { return m_crText; }

    void OnTimer(UINT id) override;

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    LRESULT OnNcHitTest(CPoint screenPoint) override;
    void OnClose() override;

private:
    void SetColours(const COLORREF* textColour, const COLORREF* backColour);
    void Hide();

    int32_t m_bUseColours = 0;
    COLORREF m_crBack = 0;
    COLORREF m_crText = 0;
    int32_t m_nDisplayMs = 0;
    int32_t m_nGrown = 0;
    int32_t m_bOwnFont = 0;
    CFont* m_pFont = nullptr;
    int32_t m_nStepMs = 0;
    RECT m_rcTarget{0, 0, 0, 0};
    std::string m_strText;
    // A drag with Ctrl and Shift held: where the button went down, in client coordinates.
    bool m_bDragging = false;
    CPoint m_dragFrom;
};
