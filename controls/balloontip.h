// CBalloonTip: a rounded box with a stem whose tip sits on a point (the cursor, as a rule),
// showing a text; shown after a short delay and hidden as soon as the
// cursor leaves the point. The grid shows its tooltips in one when balloon tips are on.
#pragma once

#include <string>

#include "platform/gdi.h"
#include "platform/geometry.h"
#include "platform/icon.h"
#include "platform/widgetwnd.h"

class CBalloonTip : public CWidgetWnd {
public:
    // Where the box, the window and the stem lie for a text of the given size at an anchor
    // (screen coordinates); stem points in window coordinates.
    struct Layout {
        int boxWidth = 0, boxHeight = 0, windowHeight = 0;
        int left = 0, top = 0;
        POINT stem[3]{};
    };
    static Layout LayOut(int textWidth, int textHeight, int iconWidth, int iconHeight, bool stemRight, POINT anchor);

    CBalloonTip() = default;
    ~CBalloonTip() override;

    // A hidden pop-up owned by owner.
    BOOL Create(CWidgetWnd* owner);
    // point null: at the cursor. font null: the system's GUI font.
    void Show(const std::string& text, const POINT* point = nullptr);
    void Hide();
    CFont* SetFont(CFont* font);
    // An icon drawn left of the text (not owned; null: none); repaints a shown balloon.
    HICON SetIcon(HICON icon);
    SIZE GetIconSize() const { return m_iconSize; }
    int SetShowDelay(int ms);
    int SetHideCheckPeriod(int ms);
    int SetDelayedShow(int flag);
    POINT GetAnchor() const { return m_anchor; }
    SIZE GetWindowSize() const { return m_size; }
    bool IsStemRight() const { return m_stemRight; }

    void OnPaint() override;
    void OnTimer(UINT id) override;
    void OnDestroy() override;

private:
    void ShowNow();
    // The text's size in the balloon's font, lines broken at line feeds.
    SIZE MeasureText() const;

    CFont* m_font = nullptr;
    HICON m_icon = nullptr;
    SIZE m_iconSize{0, 0};
    std::string m_text;
    SIZE m_size{0, 0};
    POINT m_anchor{0, 0};
    UINT m_timer = 0;
    int m_showDelay = 500;
    int m_hidePeriod = 500;
    bool m_stemRight = true;
    bool m_delayedShow = true;
};
