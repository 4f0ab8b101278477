#include "controls/gridtext.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr UINT kCellTextFlags = DT_END_ELLIPSIS | DT_NOPREFIX | DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER;

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

void CGridTextPainter::Begin(CDC& dc) {
    m_dc = &dc;
    m_painter = dc.GetPainter();
    if (m_painter == nullptr) return;
    m_painter->save();
    m_canClip = !m_painter->hasClipping();
    m_painterFace = nullptr;
    for (Face& face : m_faces) face.drawn = false;
    const QPaintDevice* device = m_painter->device();
    const int dpi = device != nullptr ? device->logicalDpiY() : 0;
    if (dpi != m_layoutDpi) {
        m_layoutDpi = dpi;
        for (Face& face : m_faces) face.layoutAscent = -1;
    }
    m_textColor = 0xFFFFFFFF;
    m_lineWidth = -1;
    m_fillColor = 0xFFFFFFFF;
    // Pixels on a raster at whole-pixel offsets only: scaled, a filled band and a stroked line may
    // round apart, and a printer or a picture keeps lines as lines.
    const QPaintEngine* engine = m_painter->paintEngine();
    m_lineRects = engine != nullptr && engine->type() == QPaintEngine::Raster &&
                  m_painter->deviceTransform().type() <= QTransform::TxTranslate;
}

void CGridTextPainter::End() {
    if (m_painter != nullptr) m_painter->restore();
    m_painter = nullptr;
    m_dc = nullptr;
    m_canClip = false;
}

void CGridTextPainter::ClipTo(const RECT* rect) {
    if (m_painter == nullptr || !m_canClip) return;
    // The painter had no clip of its own: the paint's region alone limits it again.
    if (rect == nullptr) m_painter->setClipping(false);
    else m_painter->setClipRect(ToQRect(*rect), Qt::ReplaceClip);
}

CGridTextPainter::Face& CGridTextPainter::CurrentFace() {
    const QFont& font = m_dc->CurrentQtFont();
    for (Face& face : m_faces)
        if (face.set && face.font == font) return face;
    // A new font takes a free slot, else that of a font not drawn in this paint; its widths are
    // measured again.
    Face& face = !m_faces[0].set ? m_faces[0]
                 : !m_faces[1].set || m_faces[0].drawn ? m_faces[1]
                                                         : m_faces[0];
    if (&face == m_painterFace) m_painterFace = nullptr;
    face.texts.clear();
    face.older.clear();
    face.font = font;
    face.set = true;
    face.decorated = font.underline() || font.strikeOut() || font.overline();
    const platform::FontCell cell = platform::CellOf(font);
    face.ascent = cell.ascent;
    face.height = cell.height;
    face.layoutAscent = -1;
    return face;
}

const CGridTextPainter::Kept& CGridTextPainter::Find(Face& face, const std::string& text) {
    if (auto it = face.texts.find(text); it != face.texts.end()) return it->second;
    if (face.texts.size() >= kMaxTexts / 2) {
        face.older = std::move(face.texts);
        face.texts.clear();
    }
    if (auto old = face.older.find(text); old != face.older.end())
        return face.texts.insert(face.older.extract(old)).position->second;
    const QString s = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetrics fm(face.font);
    Kept k;
    k.width = fm.horizontalAdvance(s);
    // A control character (a tab, a line break) is DrawText's to expand or replace; a character
    // from a fallback font may move the line's baseline.
    k.plain = std::all_of(s.begin(), s.end(), [&](QChar c) {
        return c.unicode() >= 0x20 && (c.unicode() < 0x7F || fm.inFont(c));
    });
    if (k.plain) {
        k.layout.setTextFormat(Qt::PlainText);
        k.layout.setText(s);
    }
    return face.texts.emplace(text, std::move(k)).first->second;
}

void CGridTextPainter::DrawText(const std::string& text, const RECT& rect, UINT align) {
    if (m_dc == nullptr) return;
    Face* face = nullptr;
    const Kept* kept = nullptr;
    const CRect box(rect);
    if (m_painter != nullptr && m_dc->GetBkMode() == TRANSPARENT) {
        face = &CurrentFace();
        if (!face->decorated) kept = &Find(*face, text);
    }
    if (kept == nullptr || !kept->plain || kept->width > box.Width()) {
        RECT r = rect;
        m_dc->DrawText(text, &r, kCellTextFlags | align);
        return;
    }
    if (text.empty()) return;
    if (m_painterFace != face) {
        m_painter->setFont(face->font);
        m_painterFace = face;
        face->drawn = true;
        if (face->layoutAscent < 0) face->layoutAscent = QFontMetricsF(m_painter->font()).ascent();
    }
    const int y = box.top + (box.Height() - face->height) / 2;
    int x = box.left;
    if (align & DT_CENTER) x = box.left + (box.Width() - kept->width) / 2;
    else if (align & DT_RIGHT) x = box.right - kept->width;
    const COLORREF color = m_dc->GetTextColor();
    if (color != m_textColor) {
        m_textColor = color;
        m_textPen = QPen(ToQColor(color));
    }
    m_painter->setPen(m_textPen);
    // A row lower than the font clips the text to its cell, as DrawText does.
    const bool inside = y >= box.top && y + face->height <= box.bottom;
    if (!inside) {
        m_painter->save();
        m_painter->setClipRect(ToQRect(rect), Qt::IntersectClip);
    }
    m_painter->drawStaticText(QPointF(x, y + face->ascent - face->layoutAscent), kept->layout);
    if (!inside) m_painter->restore();
}

int CGridTextPainter::TextWidth(const std::string& text) {
    if (m_dc == nullptr) return 0;
    if (m_painter != nullptr) {
        const Kept& kept = Find(CurrentFace(), text);
        if (kept.plain) return kept.width;
    }
    RECT r{0, 0, 0, 0};
    m_dc->DrawText(text, &r, kCellTextFlags | DT_CALCRECT);
    return r.right - r.left;
}

void CGridTextPainter::Line(int x1, int y1, int x2, int y2, int width, COLORREF color) {
    if (m_dc == nullptr) return;
    if (m_painter == nullptr) {
        CPen pen(PS_SOLID, width, color);
        CPen* old = m_dc->SelectObject(&pen);
        m_dc->MoveTo(x1, y1);
        m_dc->LineTo(x2, y2);
        m_dc->SelectObject(old);
        return;
    }
    if (x1 == x2 && y1 == y2) return;
    if (m_lineRects && (x1 == x2 || y1 == y2)) {
        // An upright line of a flat-capped pen covers a rectangle: filled, it leaves the same pixels
        // without the painter's pen and stroker (the cell texts' pen stays set).
        if (color != m_fillColor) {
            m_fillColor = color;
            m_lineFill = ToQColor(color);
        }
        const int w = std::max(1, width);
        const QRect band = y1 == y2 ? QRect(std::min(x1, x2), y1 - w / 2, std::abs(x2 - x1), w)
                                    : QRect(x1 - w / 2, std::min(y1, y2), w, std::abs(y2 - y1));
        m_painter->fillRect(band, m_lineFill);
        return;
    }
    if (color != m_lineColor || width != m_lineWidth) {
        m_lineColor = color;
        m_lineWidth = width;
        // As the device context makes a solid pen: flat ends, so lines that meet draw their joint once.
        m_linePen = QPen(ToQColor(color));
        m_linePen.setWidth(std::max(1, width));
        m_linePen.setCapStyle(Qt::FlatCap);
        m_linePen.setJoinStyle(Qt::MiterJoin);
    }
    m_painter->setPen(m_linePen);
    m_painter->drawLine(x1, y1, x2, y2);
}
