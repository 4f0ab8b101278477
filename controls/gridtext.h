// The grid's strokes and cell texts on the painter of one paint, drawn as the device context
// draws them (the same pixels) but without its per-call costs: a cell text is laid out once
// and kept by its characters, so a repaint draws it without shaping it again, and the painter's
// fonts and pens are set when they change instead of saved and restored around each call.
// Whatever a kept layout cannot draw exactly as DrawText would (a text that needs ellipsis, tabs
// or line breaks, a character the font lacks, a decorated font, an opaque background, a context
// without a painter) is handed to DrawText.
#pragma once

#include <QFont>
#include <QPen>
#include <QStaticText>

#include <string>
#include <unordered_map>

#include "platform/dc.h"

class CGridTextPainter {
public:
    // Texts kept at most for a font, in two generations: when the newer is full it becomes the
    // older and the older is dropped, so what a view shows now stays kept.
    static constexpr size_t kMaxTexts = 4096;

    // Begins a paint on dc; the painter's state is as before once End is called.
    void Begin(CDC& dc);
    void End();
    // DrawText(text, rect, DT_END_ELLIPSIS | DT_NOPREFIX | DT_EXPANDTABS | DT_SINGLELINE |
    // DT_VCENTER | align) in the context's current font and text colour; align DT_LEFT,
    // DT_CENTER or DT_RIGHT.
    void DrawText(const std::string& text, const RECT& rect, UINT align);
    // The width DrawText's DT_CALCRECT gives the text in the context's current font.
    int TextWidth(const std::string& text);
    // MoveTo(x1, y1), LineTo(x2, y2) with a solid pen of the width and colour.
    void Line(int x1, int y1, int x2, int y2, int width, COLORREF color);
    // Whether the drawing can be limited to a rectangle of the paint's region: a painter without
    // a clip of its own.
    bool CanClip() const { return m_canClip; }
    // Limits what is drawn to the rectangle (within the paint's region), or lifts the limit (null).
    void ClipTo(const RECT* rect);

private:
    struct Kept {
        QStaticText layout;
        int width = 0;  // the font metrics' advance, as DrawText measures it
        bool plain = false;  // drawn from the layout; else by DrawText
    };
    // A font's measures and kept texts: the cells' font and one more (a price's decimals).
    struct Face {
        QFont font;
        bool set = false;
        bool decorated = false;
        int ascent = 0, height = 0;
        // Where a kept layout puts its baseline below its top, in the painter's font made for
        // the device; < 0 until the face is first drawn in a paint.
        qreal layoutAscent = -1;
        bool drawn = false;  // drawn in this paint
        std::unordered_map<std::string, Kept> texts, older;
    };
    Face& CurrentFace();
    const Kept& Find(Face& face, const std::string& text);

    CDC* m_dc = nullptr;
    QPainter* m_painter = nullptr;
    bool m_canClip = false;
    // The resolution the faces' layout ascents were measured at: they stay while it does.
    int m_layoutDpi = 0;
    Face m_faces[2];
    const Face* m_painterFace = nullptr;
    COLORREF m_textColor = 0xFFFFFFFF;
    QPen m_textPen;
    COLORREF m_lineColor = 0xFFFFFFFF;
    int m_lineWidth = -1;
    QPen m_linePen;
    COLORREF m_fillColor = 0xFFFFFFFF;
    QColor m_lineFill;
    // This paint's upright lines are filled bands (the painter only moves what it draws).
    bool m_lineRects = false;
};
