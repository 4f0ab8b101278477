/*
 * Draws a text, with an optional icon, in a frameless pop-up shaped like a speech balloon. Show
 * stores the text and anchor and either starts the show timer or calls ShowNow, which measures,
 * places, masks and shows the window, then starts the hide timer. That timer calls Hide repeatedly
 * until the cursor has left the anchor. ShowNow and OnPaint both go through MeasureText and
 * LayOut, so the window's shape and its painting agree.
 */
#include "controls/balloontip.h"

#include <QCursor>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "platform/dc.h"
#include "platform/sysmetrics.h"

namespace {

constexpr UINT kShowTimer = 100;
constexpr UINT kHideTimer = 101;
// kStem is the room below the box. The stem's tip lies 15 below it, which leaves kMarginY under
// the tip: 15 + 10 = 25. Change these together, or the tip misses the anchor.
constexpr int kMarginX = 12, kMarginY = 10, kStem = 25;

QColor ColorOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The stem's base lies inside the box, so uniting the two paths removes the line between them and
// leaves one outline for both mask and pen.
QPainterPath Outline(const CBalloonTip::Layout& l) {
    QPainterPath box;
    box.addRoundedRect(QRectF(0, 0, l.boxWidth, l.boxHeight), kMarginX / 2.0, kMarginY / 2.0);
    QPainterPath stem;
    stem.addPolygon(QPolygonF(QPolygon({QPoint(l.stem[0].x, l.stem[0].y), QPoint(l.stem[1].x, l.stem[1].y),
                                        QPoint(l.stem[2].x, l.stem[2].y)})));
    stem.closeSubpath();
    return box.united(stem);
}

}  // namespace

// Works from its arguments alone. A text of 100 by 20 without icon, stem right, anchor (500, 300):
// the box is 124 by 40 and the window 65 high. The tip is at (112, 55) in the window, left is 500
// - 124 + 12 = 388 and top is 300 - 65 + 10 = 245, so the tip lands on (500, 300).
CBalloonTip::Layout CBalloonTip::LayOut(int textWidth, int textHeight, int iconWidth, int iconHeight, bool stemRight,
                                        POINT anchor) {
    Layout l;
    l.boxWidth = textWidth + 2 * kMarginX + (iconWidth > 0 ? iconWidth + 5 : 0);
    l.boxHeight = std::max(textHeight + 2 * kMarginY, iconHeight);
    l.windowHeight = l.boxHeight + kStem;
    const int W = l.boxWidth, H = l.boxHeight;
    if (stemRight) {
        l.stem[0] = POINT{W - kMarginX, H - kMarginY};
        l.stem[1] = POINT{W - kMarginX, H + 15};
        l.stem[2] = POINT{W - 37, H - kMarginY};
        l.left = anchor.x - W + kMarginX;
    } else {
        l.stem[0] = POINT{kMarginX, H - kMarginY};
        l.stem[1] = POINT{kMarginX, H + 15};
        l.stem[2] = POINT{37, H - kMarginY};
        l.left = anchor.x - kMarginX;
    }
    // The stem's tip lands on the anchor.
    l.top = anchor.y - l.windowHeight + kMarginY;
    return l;
}

CBalloonTip::~CBalloonTip() {
    if (GetSafeHwnd() != nullptr) DestroyWindow();
}

BOOL CBalloonTip::Create(CWidgetWnd* owner) {
    if (!CWidgetWnd::Create("", WS_POPUP, RECT{0, 0, 0, 0}, owner, 0)) return FALSE;
    if (QWidget* w = GetSafeWidget()) {
        w->setWindowFlags(w->windowFlags() | Qt::ToolTip | Qt::FramelessWindowHint);
        // Keeps the keyboard focus where it is when the balloon appears.
        w->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    // A font set before Create is dropped here, so SetFont has to come after it.
    m_font = nullptr;
    return TRUE;
}

// The font is kept as a pointer and not owned: it must outlive its use here. The previous one goes
// back to the caller.
CFont* CBalloonTip::SetFont(CFont* font) {
    CFont* old = m_font;
    m_font = font;
    return old;
}

// These setters return the previous value; a new delay or period counts from the next SetTimer,
// not for a timer already running.
int CBalloonTip::SetShowDelay(int ms) { return std::exchange(m_showDelay, ms); }
int CBalloonTip::SetHideCheckPeriod(int ms) { return std::exchange(m_hidePeriod, ms); }
int CBalloonTip::SetDelayedShow(int flag) { return std::exchange(m_delayedShow, flag != 0) ? 1 : 0; }

SIZE CBalloonTip::MeasureText() const {
    const QWidget* w = GetSafeWidget();
    // OnPaint picks its font by the same fallback; if the two differed, the text would not fit the
    // measured box.
    const QFont font = m_font ? m_font->QtFont() : (w ? w->font() : QFont());
    const QRect r = QFontMetrics(font).boundingRect(QRect(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                                                     QString::fromLatin1(m_text.data(), static_cast<qsizetype>(m_text.size())));
    return SIZE{r.width(), r.height()};
}

void CBalloonTip::Show(const std::string& text, const POINT* point) {
    if (point != nullptr) {
        m_anchor = *point;
    } else {
        const QPoint p = QCursor::pos();
        m_anchor = POINT{p.x(), p.y()};
    }
    m_stemRight = m_anchor.x - m_size.cx >= 0;
    m_text = text;
    if (m_delayedShow) {
        // m_timer remembers which timer is pending, so that Hide and OnDestroy can stop it.
        m_timer = kShowTimer;
        // Setting a timer again under the same id restarts it, so of several quick calls only the
        // last text appears.
        SetTimer(kShowTimer, static_cast<UINT>(m_showDelay));
    } else {
        ShowNow();
    }
}

void CBalloonTip::ShowNow() {
    const SIZE t = MeasureText();
    const Layout l = LayOut(t.cx, t.cy, m_iconSize.cx, m_iconSize.cy, m_stemRight, m_anchor);
    // The height kept here includes the stem, unlike boxHeight.
    m_size = SIZE{l.boxWidth, l.windowHeight};
    if (QWidget* w = GetSafeWidget()) {
        w->setGeometry(l.left, l.top, l.boxWidth, l.windowHeight);
        // Without the mask, the window's full rectangle would show around the rounded corners and
        // the stem.
        w->setMask(QRegion(Outline(l).toFillPolygon().toPolygon()));
        w->show();
        w->raise();
    }
    m_timer = kHideTimer;
    SetTimer(kHideTimer, static_cast<UINT>(m_hidePeriod));
}

// Does nothing while the cursor is exactly on the anchor, even when called directly; the hide
// timer then keeps running and asks again. One pixel of movement is enough to hide. A balloon
// shown at a point away from the cursor goes at the first check.
void CBalloonTip::Hide() {
    const QPoint p = QCursor::pos();
    if (p.x() == m_anchor.x && p.y() == m_anchor.y) return;
    if (m_timer) KillTimer(m_timer);
    if (QWidget* w = GetSafeWidget()) w->hide();
}

void CBalloonTip::OnTimer(UINT id) {
    if (id == kShowTimer) {
        // Timers repeat, so the show timer is stopped before the balloon appears; ShowNow then
        // puts the hide timer in m_timer.
        KillTimer(m_timer);
        ShowNow();
    } else if (id == kHideTimer) {
        Hide();
    }
}

void CBalloonTip::OnPaint() {
    CPaintDC dc(this);
    QPainter* p = dc.GetPainter();
    if (p == nullptr) return;
    const SIZE t = MeasureText();
    const Layout l = LayOut(t.cx, t.cy, m_iconSize.cx, m_iconSize.cy, m_stemRight, m_anchor);
    const QPainterPath outline = Outline(l);
    p->fillPath(outline, ColorOf(GetSysColor(COLOR_WINDOW)));
    // The wide pen goes first and the thin one over its middle, leaving a softer edge along the
    // dark line.
    p->strokePath(outline, QPen(ColorOf(GetSysColor(COLOR_SCROLLBAR)), 3));
    p->strokePath(outline, QPen(ColorOf(GetSysColor(COLOR_WINDOWTEXT)), 1));
    const QWidget* w = GetSafeWidget();
    p->setFont(m_font ? m_font->QtFont() : (w ? w->font() : QFont()));
    p->setPen(ColorOf(GetSysColor(COLOR_WINDOWTEXT)));
    // The gap of 5 after the icon is the one LayOut adds to the box: an icon 32 wide puts the text
    // at 12 + 32 + 5 = 49.
    const int textLeft = kMarginX + (m_icon ? m_iconSize.cx + 5 : 0);
    p->drawText(QRect(textLeft, kMarginY, l.boxWidth - textLeft, l.boxHeight - kMarginY), Qt::AlignLeft | Qt::AlignTop,
                QString::fromLatin1(m_text.data(), static_cast<qsizetype>(m_text.size())));
    if (m_icon) DrawIconEx(&dc, kMarginX, kMarginY, m_icon, m_iconSize.cx, m_iconSize.cy);
}

HICON CBalloonTip::SetIcon(HICON icon) {
    const HICON old = m_icon;
    m_icon = icon;
    ICONINFO info{};
    // The icon is laid out at twice its hot spot, kept to 8 bits a side.
    if (icon != nullptr && GetIconInfo(icon, &info))
        m_iconSize = SIZE{static_cast<LONG>((info.xHotspot * 2) & 0xFF), static_cast<LONG>((info.yHotspot * 2) & 0xFF)};
    else
        m_iconSize = SIZE{0, 0};
    if (GetSafeHwnd() != nullptr) {
        Invalidate(TRUE);
        UpdateWindow();
    }
    return old;
}

void CBalloonTip::OnDestroy() {
    // Stops the pending timer while the window still exists.
    if (m_timer) KillTimer(m_timer);
    CWidgetWnd::OnDestroy();
}
