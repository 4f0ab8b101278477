/*
 * Implements the Win32-style pens, brushes, fonts and regions on top of Qt values, along with the
 * stock objects and the font measurements that dialogs are laid out with. Pens and brushes only
 * record their attributes, while regions wrap a QRegion and fonts keep both the LOGFONT and the
 * QFont made from it. The font creation methods all end in CreateFontIndirect, which calls
 * MakeFont to pick a face and size. Cell heights come from CellOf, which both the size search in
 * MakeFont and the dialog base units use, so the two agree on how tall a font is.
 */
#include "platform/gdi.h"

#include <QColor>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPolygon>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Alpha is dropped, since a COLORREF carries only red, green and blue.
COLORREF FromQColor(const QColor& c) {
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

namespace {

// The face must be written in lower case: StandInFace lowers the requested name and then compares
// exactly.
struct FaceStandIn {
    const char* face;
    const char* standIn;
};

// Faces the windows name, and the installed faces with their metrics.
constexpr FaceStandIn kStandIns[] = {
    {"ms sans serif", "Liberation Sans"},  {"microsoft sans serif", "Liberation Sans"},
    {"ms shell dlg", "Liberation Sans"},   {"ms shell dlg 2", "Liberation Sans"},
    {"tahoma", "Liberation Sans"},         {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},      {"system", "Liberation Sans"},
    {"verdana", "DejaVu Sans"},            {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},         {"ms serif", "Liberation Serif"},
    {"courier new", "Liberation Mono"},    {"courier", "Liberation Mono"},
    {"fixedsys", "Liberation Mono"},       {"terminal", "Liberation Mono"},
    {"lucida console", "Liberation Mono"},
};

// Reached both from this file's static initializer and from StandInFace, which static objects
// elsewhere may call earlier. The once flag makes whichever comes first do the work.
void RegisterSubstitutions() {
    static std::once_flag once;
    std::call_once(once, [] {
        // QFonts made elsewhere with these faces resolve to the same stand-ins.
        for (const FaceStandIn& s : kStandIns) {
            QFont::insertSubstitution(QString::fromLatin1(s.face), QString::fromLatin1(s.standIn));
        }
    });
}

// QFonts that name these faces anywhere in the program (the session's font table too) find the
// stand-ins from the start.
const bool gSubstitutionsRegistered = (RegisterSubstitutions(), true);

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// ---- pens, brushes ----

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    m_style = style;
    m_width = width;
    m_color = color;
    m_created = true;
    return TRUE;
}

// Only the created flag is cleared; the attributes stay. The result tells whether there was a pen
// to delete, so a second call gives FALSE.
BOOL CPen::DeleteObject() {
    const BOOL was = m_created;
    m_created = false;
    return was;
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    m_color = color;
    // Needed when the object was a null brush before, as it would otherwise keep counting as one.
    m_null = false;
    m_created = true;
    return TRUE;
}

BOOL CBrush::CreateNullBrush() {
    m_null = true;
    m_created = true;
    return TRUE;
}

BOOL CBrush::DeleteObject() {
    const BOOL was = m_created;
    m_created = false;
    return was;
}

// ---- fonts ----

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, const char* faceName) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    // Copies at most one byte less than the array holds; as lf starts zeroed, a cut-off name still
    // ends in a null.
    if (faceName) std::strncpy(lf.lfFaceName, faceName, sizeof(lf.lfFaceName) - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lf) {
    if (lf == nullptr) return FALSE;
    m_lf = *lf;
    // The caller's array may be filled to the last byte, and MakeFont reads the name as a C
    // string, so the terminator is forced before that call.
    m_lf.lfFaceName[sizeof(m_lf.lfFaceName) - 1] = '\0';
    m_font = platform::MakeFont(m_lf);
    m_created = true;
    return TRUE;
}

BOOL CFont::CreatePointFont(int pointSize, const char* faceName) {
    LOGFONT lf{};
    // The size is in tenths of a point at 96 pixels per inch: 80 (8 points) gives 80 * 96 / 720 =
    // 10.67, rounded to 11. The minus sign makes MakeFont take it as the character height rather
    // than the cell height.
    lf.lfHeight = -MulDiv(pointSize, 96, 720);
    lf.lfWeight = FW_NORMAL;
    if (faceName) std::strncpy(lf.lfFaceName, faceName, sizeof(lf.lfFaceName) - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::DeleteObject() {
    const BOOL was = m_created;
    m_created = false;
    return was;
}

int CFont::GetLogFont(LOGFONT* out) const {
    if (!m_created || out == nullptr) return 0;
    *out = m_lf;
    return static_cast<int>(sizeof(LOGFONT));
}

// ---- regions ----

BOOL CRgn::CreateRectRgn(int l, int t, int r, int b) {
    CRect rc(l, t, r, b);
    // Swaps reversed edges, so the width and height handed to QRegion are not negative. Right and
    // bottom lie outside the region.
    rc.NormalizeRect();
    m_region = QRegion(rc.left, rc.top, rc.Width(), rc.Height());
    m_created = true;
    return TRUE;
}

BOOL CRgn::CreateEllipticRgn(int l, int t, int r, int b) {
    CRect rc(l, t, r, b);
    rc.NormalizeRect();
    m_region = QRegion(rc.left, rc.top, rc.Width(), rc.Height(), QRegion::Ellipse);
    m_created = true;
    return TRUE;
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    // Fewer than three points enclose no area; the region held before is left as it was.
    if (points == nullptr || count < 3) return FALSE;
    QPolygon poly;
    for (int i = 0; i < count; ++i) poly << QPoint(points[i].x, points[i].y);
    m_region = QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    m_created = true;
    return TRUE;
}

// Gives the Win32 region kind that the combining, moving and box calls return: empty, exactly one
// rectangle, or several.
int CRgn::Complexity() const {
    if (m_region.isEmpty()) return NULLREGION;
    return m_region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Either operand may be this region itself, because the QRegion operation yields a new value
// before it is assigned. RGN_COPY ignores b, which may then be null. On RGN_ERROR the target keeps
// its old content; on success it counts as created even if it was not before.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    if (a == nullptr || !a->m_created) return RGN_ERROR;
    if (mode != RGN_COPY && (b == nullptr || !b->m_created)) return RGN_ERROR;
    switch (mode) {
    case RGN_AND: m_region = a->m_region.intersected(b->m_region); break;
    case RGN_OR: m_region = a->m_region.united(b->m_region); break;
    case RGN_XOR: m_region = a->m_region.xored(b->m_region); break;
    case RGN_DIFF: m_region = a->m_region.subtracted(b->m_region); break;
    case RGN_COPY: m_region = a->m_region; break;
    default: return RGN_ERROR;
    }
    m_created = true;
    return Complexity();
}

void CRgn::SetRectRgn(int l, int t, int r, int b) { CreateRectRgn(l, t, r, b); }

int CRgn::OffsetRgn(int dx, int dy) {
    if (!m_created) return RGN_ERROR;
    m_region.translate(dx, dy);
    return Complexity();
}

BOOL CRgn::PtInRegion(int x, int y) const { return m_created && m_region.contains(QPoint(x, y)); }

BOOL CRgn::RectInRegion(const RECT* rc) const {
    return m_created && rc && m_region.intersects(QRect(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top));
}

int CRgn::GetRgnBox(RECT* out) const {
    if (!m_created || out == nullptr) return RGN_ERROR;
    // QRect::right() is the last column inside, one less than the Win32 edge, so the edges are
    // computed from width and height. A region from 10 to 20 has left 10 and width 10, which gives
    // 20 again, where right() would give 19.
    const QRect b = m_region.boundingRect();
    *out = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return Complexity();
}

BOOL CRgn::DeleteObject() {
    const BOOL was = m_created;
    m_created = false;
    m_region = QRegion();
    return was;
}

// ---- stock objects ----

CGdiObject* GetStockObject(int index) {
    struct Stock {
        CBrush white{RGB(255, 255, 255)}, ltgray{RGB(192, 192, 192)}, gray{RGB(128, 128, 128)},
            dkgray{RGB(64, 64, 64)}, black{RGB(0, 0, 0)}, null;
        CPen whitePen{PS_SOLID, 0, RGB(255, 255, 255)}, blackPen{PS_SOLID, 0, RGB(0, 0, 0)}, nullPen{PS_NULL, 0, 0};
        CFont gui, fixed, system;
        Stock() {
            null.CreateNullBrush();
            gui.CreatePointFont(80, "MS Shell Dlg");
            fixed.CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FIXED_PITCH | FF_MODERN, "Courier New");
            system.CreateFont(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "System");
        }
    };
    // Built on the first call and never deleted, so the pointers stay valid even while static
    // objects are destroyed at exit.
    static Stock* stock = new Stock();  // shared by every window for the whole run
    switch (index) {
    case WHITE_BRUSH: return &stock->white;
    case LTGRAY_BRUSH: return &stock->ltgray;
    case GRAY_BRUSH: return &stock->gray;
    case DKGRAY_BRUSH: return &stock->dkgray;
    case BLACK_BRUSH: return &stock->black;
    case NULL_BRUSH: return &stock->null;
    case WHITE_PEN: return &stock->whitePen;
    case BLACK_PEN: return &stock->blackPen;
    case NULL_PEN: return &stock->nullPen;
    case ANSI_FIXED_FONT: return &stock->fixed;
    case ANSI_VAR_FONT: case DEFAULT_GUI_FONT: return &stock->gui;
    case SYSTEM_FONT: return &stock->system;
    default: return nullptr;
    }
}

namespace platform {

QString StandInFace(const std::string& face, BYTE pitchAndFamily) {
    RegisterSubstitutions();
    const std::string key = Lower(face);
    for (const FaceStandIn& s : kStandIns) {
        if (key == s.face) return QString::fromLatin1(s.standIn);
    }
    if (!face.empty()) return QString::fromStdString(face);
    // The high four bits hold the family and the low two the pitch, hence the two masks.
    const BYTE family = pitchAndFamily & 0xF0;
    if ((pitchAndFamily & 0x03) == FIXED_PITCH || family == FF_MODERN) return QStringLiteral("Liberation Mono");
    if (family == FF_ROMAN) return QStringLiteral("Liberation Serif");
    return QStringLiteral("Liberation Sans");
}

QFont MakeFont(const LOGFONT& lf) {
    QFont font(StandInFace(lf.lfFaceName, lf.lfPitchAndFamily));
    const BYTE family = lf.lfPitchAndFamily & 0xF0;
    font.setStyleHint(family == FF_ROMAN ? QFont::Serif
                      : (family == FF_MODERN || (lf.lfPitchAndFamily & 0x03) == FIXED_PITCH) ? QFont::TypeWriter
                                                                                              : QFont::SansSerif);
    // Zero means "don't care" in a LOGFONT and becomes normal weight; other values are kept within
    // 100 to 900.
    font.setWeight(static_cast<QFont::Weight>(lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 100, 900)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    font.setKerning(false);
    // A negative height is the character height without internal leading and maps directly to Qt's
    // pixel size.
    if (lf.lfHeight < 0) {
        font.setPixelSize(-lf.lfHeight);
    } else {
        // A positive height is the cell height (ascent + descent): the largest character height
        // whose cell fits it.
        const int cell = lf.lfHeight == 0 ? 13 : lf.lfHeight;
        // Measuring at 100 pixels gives the cell height per pixel of font size with little
        // rounding error, for a first estimate of the size.
        QFont probe(font);
        probe.setPixelSize(100);
        const QFontMetricsF fm(probe);
        const double perPixel = (fm.ascent() + fm.descent()) / 100.0;
        // Starts one above the estimate, since the loop only goes down. With 1.15 cell pixels per
        // font pixel, a cell of 16 gives 13.9, rounded to 14, so the search starts at 15.
        int px = std::max(1, static_cast<int>(std::lround(cell / (perPixel > 0 ? perPixel : 1.0))) + 1);
        for (;;) {
            font.setPixelSize(px);
            // CellOf rounds ascent and descent up separately, so the estimate can overshoot. In
            // the example above, 14 needs at least 17 pixels and is refused, while 13 fits in 16.
            // Size 1 is accepted even if its cell is too tall, because a pixel size must stay
            // above zero.
            if (px == 1 || CellOf(font).height <= cell) break;
            --px;
        }
    }
    // Done after the height is settled, because the natural width depends on it. The stretch is a
    // percentage: a requested width of 6 against a natural 5 gives 120. A width of zero or less
    // keeps the natural proportions.
    if (lf.lfWidth > 0) {
        const double natural = QFontMetricsF(font).averageCharWidth();
        if (natural > 0) font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * lf.lfWidth / natural)), 1, 4000));
    }
    return font;
}

const QFont& DefaultGuiFont() {
    // The cast holds because GetStockObject returns its CFont gui for this index.
    return static_cast<CFont*>(GetStockObject(DEFAULT_GUI_FONT))->QtFont();
}

FontCell CellOf(const QFont& font) {
    const QFontMetricsF fm(font);
    // Rounds up so that no part of a glyph row is lost, but the 0.01 absorbs floating-point noise:
    // 12.004 stays 12, while 12.3 becomes 13.
    const int ascent = static_cast<int>(std::ceil(fm.ascent() - 0.01));
    const int descent = static_cast<int>(std::ceil(fm.descent() - 0.01));
    return FontCell{ascent, descent, ascent + descent};
}

// The base width is the average over the 52 letters, the base height the full cell.
SIZE DialogBaseUnits(const QFont& font) {
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing by 26 gives twice the average width, and adding 1 before halving rounds it: 338
    // pixels give 13, then 14 / 2 = 7, for an average of 6.5.
    return SIZE{(width / 26 + 1) / 2, CellOf(font).height};
}

// A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height.
// With a base of 6 by 13, the point (50, 14) becomes (75, 23). Each field is scaled on its own, so
// right and bottom may hold either edges or a size.
RECT DialogUnitsToPixels(const RECT& dlu, SIZE base) {
    return RECT{MulDiv(dlu.left, base.cx, 4), MulDiv(dlu.top, base.cy, 8), MulDiv(dlu.right, base.cx, 4),
                MulDiv(dlu.bottom, base.cy, 8)};
}

}  // namespace platform
