/*
 * Device-context drawing in the GDI manner, carried out by a QPainter. Colours, pen, brush, font
 * and position live in CDC; a shape or text call pushes what it needs to the painter between save
 * and restore, so nothing leaks into the next call. Clipping is the exception: it is kept in the
 * painter itself, and SaveDC and RestoreDC bring it back by stacking the painter's state along
 * with the attributes. Without a painter, attributes and text measuring still work. The paint and
 * image contexts open a painter of their own, hand it to the base class and detach it before it
 * ends.
 */
#include "platform/dc.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>
#include <QWidget>

#include "platform/widgetwnd.h"

namespace {

// A RECT leaves out its right and bottom edges while this QRect constructor takes a width and
// height: left 10 and right 30 give width 20, pixels 10 to 29.
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Styles not listed here fall back to a solid line.
Qt::PenStyle QtPenStyle(int style) {
    switch (style) {
    case PS_DASH: return Qt::DashLine;
    case PS_DOT: return Qt::DotLine;
    case PS_DASHDOT: return Qt::DashDotLine;
    case PS_DASHDOTDOT: return Qt::DashDotDotLine;
    case PS_NULL: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

// One line of text ready to draw: its characters, and which of them the '&' prefix underlines.
struct TextLine {
    QString text;
    // Indexes into text after the prefixes are gone, so "&File" becomes "File" with index 0.
    std::vector<int> underlined;
    int width = -1;  // measured once, when first needed
};

// Removes the '&' prefixes of a text ("&&" is one '&'); underline positions are kept unless hidden.
TextLine StripPrefix(const QString& in, bool keepUnderline) {
    TextLine out;
    for (int i = 0; i < in.size(); ++i) {
        // A lone '&' at the very end has nothing to mark and is kept as a character. The character
        // after a prefix is copied below without being looked at again, which is how "&&" yields
        // one '&' and no underline.
        if (in[i] == QLatin1Char('&') && i + 1 < in.size()) {
            ++i;
            if (in[i] != QLatin1Char('&') && keepUnderline) out.underlined.push_back(static_cast<int>(out.text.size()));
        }
        out.text.append(in[i]);
    }
    return out;
}

QString ExpandTabs(const QString& s, const QFontMetrics& fm) {
    if (!s.contains(QLatin1Char('\t'))) return s;
    // Tab stops every eight average characters, as the default stops are.
    const int stop = std::max(1, fm.averageCharWidth() * 8);
    QString out;
    for (QChar c : s) {
        if (c == QLatin1Char('\t')) {
            const int x = fm.horizontalAdvance(out);
            // Always the next stop to the right: with stops every 48 pixels, a tab at 50 goes to
            // 96, and so does a tab at 48. Blanks are added until the measured width reaches the
            // stop, so the text may end slightly past it.
            const int next = (x / stop + 1) * stop;
            while (fm.horizontalAdvance(out) < next) out.append(QLatin1Char(' '));
        } else {
            out.append(c);
        }
    }
    return out;
}

// Breaks a paragraph at blanks so that each line fits width; a word wider than width stays whole.
std::vector<TextLine> WrapLine(const TextLine& para, const QFontMetrics& fm, int width) {
    // Greedy wrapping: end runs forward until the text from start no longer fits, then the line is
    // cut at the last blank seen. cut is where the line stops and next is where the following one
    // begins, so the blank between them is dropped.
    std::vector<TextLine> lines;
    const QString& t = para.text;
    int start = 0;
    while (start < t.size()) {
        int end = start;
        int lastBreak = -1;
        while (end < t.size()) {
            // Noted before the width test, so a blank that itself overflows can still be the
            // break: "ab cd" with room for two characters breaks at index 2 into "ab" and "cd".
            if (t[end] == QLatin1Char(' ')) lastBreak = end;
            // The end > start condition accepts one character even if it is wider than the box;
            // without it a very narrow width would never advance.
            if (fm.horizontalAdvance(t.mid(start, end - start + 1)) > width && end > start) break;
            ++end;
        }
        int cut = end;
        int next = end;
        if (end < t.size()) {
            // A blank at start itself does not count, since cutting there would give an empty
            // line.
            if (lastBreak >= start && lastBreak > start) {
                cut = lastBreak;
                next = lastBreak + 1;
            } else {
                // No blank to break at: the word runs on to its end.
                while (cut < t.size() && t[cut] != QLatin1Char(' ')) ++cut;
                next = cut < t.size() ? cut + 1 : cut;
            }
        }
        TextLine line;
        line.text = t.mid(start, cut - start);
        // Underline indexes are moved to the new line's own start: index 7 in a line that begins
        // at 5 becomes 2. Those that fall on a dropped blank disappear.
        for (int u : para.underlined) {
            if (u >= start && u < cut) line.underlined.push_back(u - start);
        }
        lines.push_back(line);
        start = next;
        while (start < t.size() && t[start] == QLatin1Char(' ') && next != cut) ++start;
    }
    // An empty paragraph still yields one line, so blank lines keep their height in DrawText.
    if (lines.empty()) lines.push_back(TextLine{});
    return lines;
}

}  // namespace

// One level of the SaveDC stack. Font, pen and brush are plain pointers that the context never
// deletes, so the objects must outlive both their selection and any saved level that names them.
struct CDC::Saved {
    COLORREF textColor;
    COLORREF bkColor;
    int bkMode;
    CFont* font;
    CPen* pen;
    CBrush* brush;
    // A copy of its own, because a later SelectQtFont or SelectObject replaces the context's font.
    std::unique_ptr<QFont> qtFont;
    // Saved here because the painter knows nothing of the current position.
    CPoint pos;
};

CDC::CDC()
    : m_font(static_cast<CFont*>(GetStockObject(DEFAULT_GUI_FONT))),
      m_pen(static_cast<CPen*>(GetStockObject(BLACK_PEN))),
      m_brush(static_cast<CBrush*>(GetStockObject(WHITE_BRUSH))) {}

// Delegates so that the stock font, pen and brush are in place before the painter is attached.
CDC::CDC(QPainter* painter) : CDC() { m_painter = painter; }

// Defined here rather than in the header because destroying the saved levels and the Qt font needs
// their complete types.
CDC::~CDC() = default;

COLORREF CDC::SetTextColor(COLORREF color) {
    const COLORREF old = m_textColor;
    m_textColor = color;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF color) {
    const COLORREF old = m_bkColor;
    m_bkColor = color;
    return old;
}

int CDC::SetBkMode(int mode) {
    const int old = m_bkMode;
    // Any other mode is ignored, yet the current mode is still returned.
    if (mode == TRANSPARENT || mode == OPAQUE) m_bkMode = mode;
    return old;
}

CFont* CDC::SelectObject(CFont* font) {
    CFont* old = m_font;
    if (font != nullptr) {
        m_font = font;
        // CurrentQtFont prefers the Qt font, so it has to go or the newly selected CFont would
        // have no effect.
        m_qtFont.reset();
    }
    return old;
}

CPen* CDC::SelectObject(CPen* pen) {
    CPen* old = m_pen;
    if (pen != nullptr) m_pen = pen;
    return old;
}

CBrush* CDC::SelectObject(CBrush* brush) {
    CBrush* old = m_brush;
    if (brush != nullptr) m_brush = brush;
    return old;
}

// The object's real type picks the overload, and the result is the previous object of that same
// kind. Null comes back if the object is none of the three.
CGdiObject* CDC::SelectStockObject(int index) {
    CGdiObject* obj = GetStockObject(index);
    if (auto* b = dynamic_cast<CBrush*>(obj)) return SelectObject(b);
    if (auto* p = dynamic_cast<CPen*>(obj)) return SelectObject(p);
    if (auto* f = dynamic_cast<CFont*>(obj)) return SelectObject(f);
    return nullptr;
}

void CDC::SelectQtFont(const QFont& font) { m_qtFont = std::make_unique<QFont>(font); }

// Order of choice: a font from SelectQtFont, then a created CFont, then the GUI default. The
// reference points at the font in use, so do not hold it across another font selection.
const QFont& CDC::CurrentQtFont() const {
    if (m_qtFont) return *m_qtFont;
    return m_font && m_font->IsCreated() ? m_font->QtFont() : platform::DefaultGuiFont();
}

// Returns the new depth, starting at 1, which RestoreDC accepts as a level. The painter's state is
// pushed in step, and that is what saves the clip.
int CDC::SaveDC() {
    Saved s{m_textColor, m_bkColor, m_bkMode, m_font, m_pen, m_brush,
            m_qtFont ? std::make_unique<QFont>(*m_qtFont) : nullptr, m_pos};
    m_saved.push_back(std::move(s));
    if (m_painter) m_painter->save();
    return static_cast<int>(m_saved.size());
}

BOOL CDC::RestoreDC(int saved) {
    // Negative values count back from the latest save: with three levels, -1 means 3 and -2 means
    // 2. Zero is refused by the range check below.
    const int level = saved < 0 ? static_cast<int>(m_saved.size()) + 1 + saved : saved;
    if (level < 1 || level > static_cast<int>(m_saved.size())) return FALSE;
    // Unwinds through the requested level and drops it too: restoring level 2 of 3 pops 3 and 2
    // and leaves one. The painter must be restored once per popped level or the two stacks drift
    // apart.
    while (static_cast<int>(m_saved.size()) >= level) {
        // A reference into the vector, so everything has to be taken out before pop_back.
        Saved& s = m_saved.back();
        m_textColor = s.textColor;
        m_bkColor = s.bkColor;
        m_bkMode = s.bkMode;
        m_font = s.font;
        m_pen = s.pen;
        m_brush = s.brush;
        m_qtFont = std::move(s.qtFont);
        m_pos = s.pos;
        m_saved.pop_back();
        if (m_painter) m_painter->restore();
    }
    return TRUE;
}

// Callers must have checked m_painter and called save on it, since this dereferences the painter
// and replaces its pen.
void CDC::ApplyPen(bool useNullPen) const {
    if (useNullPen || m_pen == nullptr || !m_pen->IsCreated() || m_pen->Style() == PS_NULL) {
        m_painter->setPen(Qt::NoPen);
        return;
    }
    QPen pen(ToQColor(m_pen->Color()));
    pen.setStyle(QtPenStyle(m_pen->Style()));
    // A width of 0 is drawn one pixel wide.
    pen.setWidth(std::max(1, m_pen->Width()));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    m_painter->setPen(pen);
}

// Same precondition as ApplyPen. A null brush leaves the inside of a shape untouched, so only its
// outline is drawn.
void CDC::ApplyBrush() const {
    if (m_brush == nullptr || !m_brush->IsCreated() || m_brush->IsNull()) {
        m_painter->setBrush(Qt::NoBrush);
    } else {
        m_painter->setBrush(ToQColor(m_brush->Color()));
    }
}

// Works in stages: split and wrap into lines, measure them, shorten those that do not fit, then
// either report the size or place and draw. The painter is needed only for the last stage, so
// measuring works in a context without one.
int CDC::DrawText(const std::string& text, RECT* rect, UINT format) {
    if (rect == nullptr) return 0;
    const QFont& font = CurrentQtFont();
    const QFontMetrics fm(font);
    const platform::FontCell cell = platform::CellOf(font);
    const int lineHeight = cell.height + ((format & DT_EXTERNALLEADING) ? std::max(0, fm.leading()) : 0);
    const CRect box(*rect);

    // Lines: one for DT_SINGLELINE, else split at line ends, then wrapped at blanks.
    QString all = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    std::vector<TextLine> lines;
    const bool prefix = !(format & DT_NOPREFIX);
    // Prefixes and tabs are resolved before wrapping so that widths are taken from the characters
    // that will be drawn.
    auto prepare = [&](const QString& raw) {
        TextLine l = prefix ? StripPrefix(raw, !(format & DT_HIDEPREFIX)) : TextLine{raw, {}};
        if (format & DT_EXPANDTABS) l.text = ExpandTabs(l.text, fm);
        return l;
    };
    if (format & DT_SINGLELINE) {
        all.remove(QLatin1Char('\r'));
        all.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines.push_back(prepare(all));
    } else {
        // The pair goes first; otherwise "\r\n" would turn into two line ends.
        all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        all.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString& para : all.split(QLatin1Char('\n'))) {
            TextLine l = prepare(para);
            if (format & DT_WORDBREAK) {
                for (TextLine& w : WrapLine(l, fm, box.Width())) lines.push_back(std::move(w));
            } else {
                lines.push_back(std::move(l));
            }
        }
    }
    // Ellipses for lines that do not fit.
    const UINT ellipsis = format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
    // Measuring is the costly part of drawing a short text: each line is measured once.
    for (TextLine& l : lines) l.width = fm.horizontalAdvance(l.text);
    // Not done while measuring, so DT_CALCRECT reports the full width the text wants.
    if (ellipsis && !(format & DT_CALCRECT)) {
        for (TextLine& l : lines) {
            if (l.width > box.Width()) {
                l.text = fm.elidedText(l.text, (format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight, box.Width());
                // The positions belong to the uncut text and no longer match it.
                l.underlined.clear();
                l.width = fm.horizontalAdvance(l.text);
            }
        }
    }
    int widest = 0;
    for (const TextLine& l : lines) widest = std::max(widest, l.width);
    const int height = lineHeight * static_cast<int>(lines.size());

    // Only right and bottom change. With left 10 and a widest line of 50, right becomes 60.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }

    int y = box.top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) y = box.top + (box.Height() - lineHeight) / 2;
        else if (format & DT_BOTTOM) y = box.bottom - lineHeight;
    }
    // For those two alignments the result is measured from the box top to the bottom of the text:
    // 17 + 16 - 10 = 23 in the example above.
    const int result = (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? y + height - box.top : height;
    if (m_painter == nullptr) return result;

    m_painter->save();
    m_painter->setFont(font);
    // Text that lies inside the box needs no clip (setting one costs more than the text).
    int first = box.top, last = y + height;
    if (format & DT_SINGLELINE) first = y;
    const bool inside = widest <= box.Width() && first >= box.top && last <= box.bottom;
    // Intersecting keeps a clip the caller has set; the restore below takes this one off again.
    if (!(format & DT_NOCLIP) && !inside) m_painter->setClipRect(ToQRect(box), Qt::IntersectClip);
    for (const TextLine& l : lines) {
        const int w = l.width;
        int x = box.left;
        if (format & DT_CENTER) x = box.left + (box.Width() - w) / 2;
        else if (format & DT_RIGHT) x = box.right - w;
        // Only the width of the line itself is filled, not the whole box.
        if (m_bkMode == OPAQUE) m_painter->fillRect(QRect(x, y, w, lineHeight), ToQColor(m_bkColor));
        m_painter->setPen(ToQColor(m_textColor));
        // Qt places text by its baseline, while y is the top of the cell, hence the ascent.
        m_painter->drawText(QPoint(x, y + cell.ascent), l.text);
        for (int u : l.underlined) {
            if (u >= l.text.size()) continue;
            const int ux = x + fm.horizontalAdvance(l.text.left(u));
            const int uw = fm.horizontalAdvance(l.text.at(u));
            // One pixel below the baseline. Both ends of the line are drawn, so it stops at ux +
            // uw - 1 to cover exactly the character's width.
            const int uy = y + cell.ascent + 1;
            m_painter->drawLine(ux, uy, ux + uw - 1, uy);
        }
        y += lineHeight;
    }
    m_painter->restore();
    return result;
}

// Here y is the top of the character cell. The text is drawn as one run at that point, without
// prefix handling, wrapping or a clip to a box.
BOOL CDC::TextOut(int x, int y, const std::string& text) {
    if (m_painter == nullptr) return FALSE;
    const QFont& font = CurrentQtFont();
    const QFontMetrics fm(font);
    const platform::FontCell cell = platform::CellOf(font);
    const QString s = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    m_painter->save();
    m_painter->setFont(font);
    if (m_bkMode == OPAQUE) m_painter->fillRect(QRect(x, y, fm.horizontalAdvance(s), cell.height), ToQColor(m_bkColor));
    m_painter->setPen(ToQColor(m_textColor));
    m_painter->drawText(QPoint(x, y + cell.ascent), s);
    m_painter->restore();
    return TRUE;
}

// Measures the text as TextOut draws it, so an '&' counts as a character, unlike in DrawText with
// prefixes. No painter is needed.
CSize CDC::GetTextExtent(const std::string& text) const {
    const QFontMetrics fm(CurrentQtFont());
    const QString s = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    return CSize(fm.horizontalAdvance(s), platform::CellOf(CurrentQtFont()).height);
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* out) const {
    if (out == nullptr) return FALSE;
    const QFont& font = CurrentQtFont();
    const QFontMetrics fm(font);
    *out = TEXTMETRIC{};
    const platform::FontCell cell = platform::CellOf(font);
    out->tmAscent = cell.ascent;
    out->tmDescent = cell.descent;
    out->tmHeight = cell.height;
    // The part of the cell above the nominal font size: a cell 16 high for a 13 pixel font gives
    // 3.
    out->tmInternalLeading = std::max(0, out->tmHeight - font.pixelSize());
    out->tmExternalLeading = std::max(0, fm.leading());
    out->tmAveCharWidth = fm.averageCharWidth();
    out->tmMaxCharWidth = fm.maxWidth();
    out->tmWeight = font.weight();
    out->tmItalic = font.italic() ? 1 : 0;
    out->tmUnderlined = font.underline() ? 1 : 0;
    out->tmStruckOut = font.strikeOut() ? 1 : 0;
    out->tmPitchAndFamily = font.fixedPitch() ? 0 : 1;  // the bit is set for a variable pitch
    return TRUE;
}

// The background colour stays changed after the call, even without a painter, so later text in
// OPAQUE mode is drawn on this colour.
void CDC::FillSolidRect(const RECT& rect, COLORREF color) {
    m_bkColor = color;
    if (m_painter) m_painter->fillRect(ToQRect(rect), ToQColor(color));
}

void CDC::FillRect(const RECT* rect, CBrush* brush) {
    if (m_painter == nullptr || rect == nullptr || brush == nullptr || !brush->IsCreated() || brush->IsNull()) return;
    m_painter->fillRect(ToQRect(*rect), ToQColor(brush->Color()));
}

void CDC::FrameRect(const RECT* rect, CBrush* brush) {
    if (m_painter == nullptr || rect == nullptr || brush == nullptr || !brush->IsCreated() || brush->IsNull()) return;
    const CRect r(*rect);
    // Without this check a rectangle of no height would still get bars one pixel thick.
    if (r.IsRectEmpty()) return;
    const QColor c = ToQColor(brush->Color());
    m_painter->fillRect(QRect(r.left, r.top, r.Width(), 1), c);
    m_painter->fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), c);
    m_painter->fillRect(QRect(r.left, r.top, 1, r.Height()), c);
    m_painter->fillRect(QRect(r.right - 1, r.top, 1, r.Height()), c);
}

// The top and left bars stop one pixel short, which leaves the top right and bottom left corners
// to the second colour. In a box 10 wide, the top bar covers pixels 0 to 8 and the right bar takes
// 9.
void CDC::Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight) {
    if (m_painter == nullptr) return;
    const CRect r(rect);
    m_painter->fillRect(QRect(r.left, r.top, r.Width() - 1, 1), ToQColor(topLeft));
    m_painter->fillRect(QRect(r.left, r.top, 1, r.Height() - 1), ToQColor(topLeft));
    m_painter->fillRect(QRect(r.right - 1, r.top, 1, r.Height()), ToQColor(bottomRight));
    m_painter->fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), ToQColor(bottomRight));
}

void CDC::DrawFocusRect(const RECT* rect) {
    if (m_painter == nullptr || rect == nullptr) return;
    m_painter->save();
    QPen pen(Qt::black);
    pen.setStyle(Qt::DotLine);
    m_painter->setPen(pen);
    // drawRect would otherwise fill the inside with whatever brush the painter holds.
    m_painter->setBrush(Qt::NoBrush);
    const CRect r(*rect);
    // Qt's outline covers one pixel more than the given width and height, so one is taken off to
    // stay inside the rectangle.
    m_painter->drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    m_painter->restore();
}

BOOL CDC::DrawEdge(RECT* rect, UINT edge, UINT flags) {
    if (m_painter == nullptr || rect == nullptr) return FALSE;
    const COLORREF light = RGB(255, 255, 255), shadow = RGB(160, 160, 160), dark = RGB(105, 105, 105);
    // A copy, so the caller's rectangle is not changed by the deflating below.
    CRect r(*rect);
    // Paints the requested sides one pixel thick, then shrinks r so that the next ring lies just
    // inside. Bottom and right come last and so own the corners they share with left and top. The
    // shrinking applies to all four sides, whatever flags says.
    auto ring = [&](COLORREF tl, COLORREF br) {
        if (flags & BF_TOP) m_painter->fillRect(QRect(r.left, r.top, r.Width(), 1), ToQColor(tl));
        if (flags & BF_LEFT) m_painter->fillRect(QRect(r.left, r.top, 1, r.Height()), ToQColor(tl));
        if (flags & BF_BOTTOM) m_painter->fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), ToQColor(br));
        if (flags & BF_RIGHT) m_painter->fillRect(QRect(r.right - 1, r.top, 1, r.Height()), ToQColor(br));
        r.DeflateRect(1, 1);
    };
    // The outer ring is skipped if neither outer bit is set, and the inner one then sits at the
    // edge itself. EDGE_ETCHED gives shadow then light at the top left and light then shadow at
    // the bottom right, which looks like a groove.
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) ring((edge & BDR_RAISEDOUTER) ? light : shadow, (edge & BDR_RAISEDOUTER) ? dark : light);
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) ring((edge & BDR_RAISEDINNER) ? light : dark, (edge & BDR_RAISEDINNER) ? shadow : light);
    return TRUE;
}

BOOL CDC::Rectangle(int l, int t, int r, int b) {
    if (m_painter == nullptr) return FALSE;
    CRect rc(l, t, r, b);
    // Corners may be given in any order; the widths below rely on left <= right and top <= bottom.
    rc.NormalizeRect();
    m_painter->save();
    const bool nullPen = m_pen == nullptr || !m_pen->IsCreated() || m_pen->Style() == PS_NULL;
    if (m_brush && m_brush->IsCreated() && !m_brush->IsNull()) {
        // Without a pen the filled area is one pixel smaller on the right and bottom.
        const QRect fill = nullPen ? QRect(rc.left, rc.top, rc.Width() - 1, rc.Height() - 1) : ToQRect(rc);
        m_painter->fillRect(fill, ToQColor(m_brush->Color()));
    }
    if (!nullPen) {
        ApplyPen();
        m_painter->setBrush(Qt::NoBrush);
        const int w = std::max(1, m_pen->Width());
        // Moves the outline inward so that a thick pen stays within the rectangle. For a box 10
        // wide and a pen of 3, the inset is 1 and the drawn width 7: the path runs from pixel 1 to
        // 8 and the stroke covers 0 to 9.
        const int inset = w / 2;
        m_painter->drawRect(QRect(rc.left + inset, rc.top + inset, rc.Width() - w, rc.Height() - w));
    }
    m_painter->restore();
    return TRUE;
}

BOOL CDC::Ellipse(int l, int t, int r, int b) {
    if (m_painter == nullptr) return FALSE;
    m_painter->save();
    ApplyPen();
    ApplyBrush();
    // One less in both directions, because the outline of a one pixel pen reaches one pixel beyond
    // the QRect size; this keeps r and b excluded.
    m_painter->drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
    m_painter->restore();
    return TRUE;
}

BOOL CDC::RoundRect(int l, int t, int r, int b, int w, int h) {
    if (m_painter == nullptr) return FALSE;
    m_painter->save();
    ApplyPen();
    ApplyBrush();
    // w and h are the full axes of the corner ellipse while Qt wants radii, hence the halves.
    m_painter->drawRoundedRect(QRectF(l, t, r - l - 1, b - t - 1), w / 2.0, h / 2.0);
    m_painter->restore();
    return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count) {
    if (m_painter == nullptr || points == nullptr || count < 2) return FALSE;
    QPolygon poly;
    for (int i = 0; i < count; ++i) poly << QPoint(points[i].x, points[i].y);
    m_painter->save();
    ApplyPen();
    ApplyBrush();
    // Qt closes the figure from the last point to the first. With the odd-even rule, areas
    // enclosed twice, such as the middle of a five-pointed star, stay unfilled.
    m_painter->drawPolygon(poly, Qt::OddEvenFill);
    m_painter->restore();
    return TRUE;
}

// Draws an open line without filling, and neither starts from nor moves the current position.
BOOL CDC::Polyline(const POINT* points, int count) {
    if (m_painter == nullptr || points == nullptr || count < 2) return FALSE;
    QPolygon poly;
    for (int i = 0; i < count; ++i) poly << QPoint(points[i].x, points[i].y);
    m_painter->save();
    ApplyPen();
    m_painter->drawPolyline(poly);
    m_painter->restore();
    return TRUE;
}

CPoint CDC::MoveTo(int x, int y) {
    const CPoint old = m_pos;
    m_pos = CPoint(x, y);
    return old;
}

BOOL CDC::LineTo(int x, int y) {
    const CPoint from = m_pos;
    // The position moves even when there is no painter and FALSE is returned, so a chain of calls
    // keeps its place.
    m_pos = CPoint(x, y);
    if (m_painter == nullptr) return FALSE;
    if (from == m_pos) return TRUE;
    // A flat cap leaves the last point out, so lines that meet do not draw their joint twice.
    m_painter->save();
    ApplyPen();
    m_painter->drawLine(from.x, from.y, x, y);
    m_painter->restore();
    return TRUE;
}

BOOL CDC::SetPixel(int x, int y, COLORREF color) {
    if (m_painter == nullptr) return FALSE;
    // A one pixel fill depends on neither the selected pen nor its width.
    m_painter->fillRect(QRect(x, y, 1, 1), ToQColor(color));
    return TRUE;
}

BOOL CDC::FillRgn(CRgn* rgn, CBrush* brush) {
    if (m_painter == nullptr || rgn == nullptr || !rgn->IsCreated() || brush == nullptr || !brush->IsCreated() ||
        brush->IsNull()) {
        return FALSE;
    }
    const QColor c = ToQColor(brush->Color());
    // A QRegion iterates as rectangles that do not overlap, so no pixel is painted twice.
    for (const QRect& r : rgn->QtRegion()) m_painter->fillRect(r, c);
    return TRUE;
}

BOOL CDC::FrameRgn(CRgn* rgn, CBrush* brush, int width, int height) {
    if (m_painter == nullptr || rgn == nullptr || !rgn->IsCreated() || brush == nullptr || !brush->IsCreated()) return FALSE;
    // The frame is the region less the region shrunk by the frame's width and height.
    const QRegion& outer = rgn->QtRegion();
    QRegion inner = outer;
    // A point stays in inner only if the points width to its left and right, and height above and
    // below it, are in the region too. For a 10 by 10 square with width 2 and height 1, inner
    // spans 2 to 8 across and 1 to 9 down, and the rest is the frame.
    for (int dx : {-width, width}) inner = inner.intersected(outer.translated(dx, 0));
    for (int dy : {-height, height}) inner = inner.intersected(outer.translated(0, dy));
    const QColor c = ToQColor(brush->Color());
    for (const QRect& r : outer.subtracted(inner)) m_painter->fillRect(r, c);
    return TRUE;
}

// Replaces the current clip instead of narrowing it, and a null or uncreated region switches
// clipping off. To get an earlier clip back, bracket the change with SaveDC and RestoreDC.
int CDC::SelectClipRgn(CRgn* rgn) {
    if (m_painter == nullptr) return RGN_ERROR;
    if (rgn == nullptr || !rgn->IsCreated()) {
        m_painter->setClipping(false);
        return SIMPLEREGION;
    }
    m_painter->setClipRegion(rgn->QtRegion());
    return rgn->QtRegion().rectCount() == 1 ? SIMPLEREGION : (rgn->QtRegion().isEmpty() ? NULLREGION : COMPLEXREGION);
}

int CDC::IntersectClipRect(int l, int t, int r, int b) {
    if (m_painter == nullptr) return RGN_ERROR;
    // With no clip in force the rectangle becomes the clip; otherwise it narrows the present one.
    m_painter->setClipRect(QRect(l, t, r - l, b - t), m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    return SIMPLEREGION;
}

int CDC::ExcludeClipRect(int l, int t, int r, int b) {
    if (m_painter == nullptr) return RGN_ERROR;
    // Subtraction needs an area to start from, so without a clip the whole device is taken, from
    // 0,0 to its pixel size.
    QRegion current = m_painter->hasClipping() ? m_painter->clipRegion() : QRegion(QRect(QPoint(0, 0), QSize(GetDeviceCaps(HORZRES), GetDeviceCaps(VERTRES))));
    m_painter->setClipRegion(current.subtracted(QRegion(l, t, r - l, b - t)));
    return COMPLEXREGION;
}

// Without a clip the box is the whole device, which is empty if there is no device. Edges are
// built from left plus width because QRect::right() is the last pixel inside, one less than a
// RECT's right.
int CDC::GetClipBox(RECT* out) const {
    if (out == nullptr) return RGN_ERROR;
    QRect b = (m_painter && m_painter->hasClipping()) ? m_painter->clipBoundingRect().toAlignedRect()
                                                      : QRect(0, 0, GetDeviceCaps(HORZRES), GetDeviceCaps(VERTRES));
    *out = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return SIMPLEREGION;
}

QPaintDevice* CDC::Device() const { return m_painter ? m_painter->device() : nullptr; }

// With no device, it answers 96 dots per inch, 32 bits and zero sizes. The physical page equals
// the drawable area and its offsets are 0, so no unprintable margin is reported.
int CDC::GetDeviceCaps(int index) const {
    QPaintDevice* dev = Device();
    switch (index) {
    case LOGPIXELSX: return dev ? dev->logicalDpiX() : 96;
    case LOGPIXELSY: return dev ? dev->logicalDpiY() : 96;
    case HORZRES: case PHYSICALWIDTH: return dev ? dev->width() : 0;
    case VERTRES: case PHYSICALHEIGHT: return dev ? dev->height() : 0;
    case HORZSIZE: return dev ? dev->widthMM() : 0;
    case VERTSIZE: return dev ? dev->heightMM() : 0;
    case BITSPIXEL: return dev ? dev->depth() : 32;
    case PHYSICALOFFSETX: case PHYSICALOFFSETY: return 0;
    default: return 0;
    }
}

// ---- CPaintDC ----

CPaintDC::CPaintDC(CWidgetWnd* wnd) {
    m_ps.hdc = this;
    m_ps.fErase = TRUE;
    QWidget* target = wnd ? wnd->PaintWidget() : nullptr;
    // Without a widget to paint on, the context stays without a painter and rcPaint stays zero.
    if (target == nullptr) return;
    m_ps.rcPaint = wnd->CurrentPaintRect();
    m_ownPainter = std::make_unique<QPainter>(target);
    SetPainter(m_ownPainter.get());
    // The window's own font takes the place of the stock font, until the handler selects another.
    if (const QFont* f = wnd->WindowQtFont()) SelectQtFont(*f);
}

CPaintDC::~CPaintDC() {
    // Detached first, so the base class never holds a pointer to a painter that has ended or been
    // destroyed.
    SetPainter(nullptr);
    if (m_ownPainter) m_ownPainter->end();
}

// ---- CImageDC ----

CImageDC::CImageDC(int width, int height, COLORREF fill, int dpi)
    : m_image(std::max(1, width), std::max(1, height), QImage::Format_RGB32) {
    m_image.fill(ToQColor(fill));
    // Dots per inch to dots per metre, rounded: 96 / 0.0254 is about 3779.5 and becomes 3780,
    // which reads back as 96.
    const int dpm = static_cast<int>(std::max(1, dpi) / 0.0254 + 0.5);
    m_image.setDotsPerMeterX(dpm);
    m_image.setDotsPerMeterY(dpm);
    m_ownPainter = std::make_unique<QPainter>(&m_image);
    SetPainter(m_ownPainter.get());
}

// The painter has to finish before the image goes. The member order in the class backs this up:
// m_ownPainter is declared after m_image and so is destroyed first.
CImageDC::~CImageDC() {
    SetPainter(nullptr);
    if (m_ownPainter) m_ownPainter->end();
}

// The same painter object is reopened, so the pointer held by the base class stays valid.
// Reopening resets the painter, dropping its clip and saved states, while the attributes in CDC
// remain; call this outside a SaveDC and RestoreDC pair. The reference is to the live image, so
// copy it to keep a snapshot.
const QImage& CImageDC::Image() {
    // Finish what was drawn so far, then go on drawing on the same image.
    m_ownPainter->end();
    m_ownPainter->begin(&m_image);
    return m_image;
}

// The cast is needed because this method is const while the return type is not.
QPaintDevice* CImageDC::Device() const { return const_cast<QImage*>(&m_image); }
