// Drawing objects: pens, brushes, fonts and regions with the meanings the windows were written
// against. Colours stay COLORREF (0x00BBGGRR) until something is drawn. Fonts name the faces the
// windows name; the metric-compatible Liberation and DejaVu faces stand in for them, so that text
// measured in a named face keeps its size.
#pragma once

#include <QFont>
#include <QRegion>

#include <string>

#include "platform/geometry.h"

class QColor;
class QPolygon;

// number * numerator / denominator, rounded to the nearest (halves away from zero); -1 for a zero divisor.
inline int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    long long p = static_cast<long long>(number) * numerator;
    long long d = denominator;
    if (d < 0) {
        p = -p;
        d = -d;
    }
    return static_cast<int>(p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d));
}

QColor ToQColor(COLORREF color);
COLORREF FromQColor(const QColor& color);

// Pen styles.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;
// Brush styles.
inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;
inline constexpr UINT BS_HOLLOW = 1;
// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;
// Font weights, pitch and families.
inline constexpr int FW_DONTCARE = 0;
inline constexpr int FW_THIN = 100;
inline constexpr int FW_LIGHT = 300;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_MEDIUM = 500;
inline constexpr int FW_SEMIBOLD = 600;
inline constexpr int FW_BOLD = 700;
inline constexpr int FW_HEAVY = 900;
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
inline constexpr BYTE FF_SCRIPT = 0x40;
inline constexpr BYTE FF_DECORATIVE = 0x50;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE DEFAULT_QUALITY = 0;
// Region combination and answers.
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;
inline constexpr int RGN_ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;

struct LOGFONT {
    LONG lfHeight;  // < 0: character height in pixels; > 0: cell height; 0: the default
    LONG lfWidth;   // average character width, 0 for the face's own
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[32];
};

class CGdiObject {
public:
    virtual ~CGdiObject() = default;
    // Releases what the object holds; it may be created again.
    virtual BOOL DeleteObject() = 0;
    virtual bool IsCreated() const = 0;
    HGDIOBJ GetSafeHandle() { return IsCreated() ? this : nullptr; }
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
    BOOL DeleteObject() override;
    bool IsCreated() const override { return m_created; }
    int Style() const { return m_style; }
    int Width() const { return m_width; }
    COLORREF Color() const { return m_color; }
    operator HPEN() { return static_cast<HPEN>(GetSafeHandle() ? this : nullptr); }

private:
    bool m_created = false;
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_color = 0;
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateNullBrush();
    BOOL DeleteObject() override;
    bool IsCreated() const override { return m_created; }
    bool IsNull() const { return m_null; }
    COLORREF Color() const { return m_color; }
    operator HBRUSH() { return static_cast<HBRUSH>(GetSafeHandle() ? this : nullptr); }
    static CBrush* FromHandle(HBRUSH h) { return h; }

private:
    bool m_created = false;
    bool m_null = false;
    COLORREF m_color = 0;
};

class CFont : public CGdiObject {
public:
    CFont() = default;
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, const char* faceName);
    BOOL CreateFontIndirect(const LOGFONT* lf);
    // pointSize in tenths of a point, at the screen's 96 pixels per inch.
    BOOL CreatePointFont(int pointSize, const char* faceName);
    BOOL DeleteObject() override;
    bool IsCreated() const override { return m_created; }
    int GetLogFont(LOGFONT* out) const;
    const QFont& QtFont() const { return m_font; }
    operator HFONT() { return static_cast<HFONT>(GetSafeHandle() ? this : nullptr); }
    static CFont* FromHandle(HFONT h) { return h; }

private:
    bool m_created = false;
    LOGFONT m_lf{};
    QFont m_font;
};

class CRgn : public CGdiObject {
public:
    CRgn() = default;
    BOOL CreateRectRgn(int l, int t, int r, int b);
    BOOL CreateRectRgnIndirect(const RECT* rc) { return CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom); }
    BOOL CreateEllipticRgn(int l, int t, int r, int b);
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    // Makes this region a of b (RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF; RGN_COPY copies a).
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    void SetRectRgn(int l, int t, int r, int b);
    int OffsetRgn(int dx, int dy);
    BOOL PtInRegion(int x, int y) const;
    BOOL RectInRegion(const RECT* rc) const;
    int GetRgnBox(RECT* out) const;
    BOOL DeleteObject() override;
    bool IsCreated() const override { return m_created; }
    const QRegion& QtRegion() const { return m_region; }
    operator CRgn*() { return this; }

private:
    int Complexity() const;
    bool m_created = false;
    QRegion m_region;
};

// A stock pen, brush or font, shared and never deleted.
CGdiObject* GetStockObject(int index);

namespace platform {

// The font a LOGFONT asks for, with the stand-in face.
QFont MakeFont(const LOGFONT& lf);
// The stand-in family for a face name the windows use ("MS Sans Serif", "Tahoma", "Verdana",
// "Times New Roman", "Courier New", ...), given the LOGFONT pitch-and-family byte for a face that
// is not known; an unknown face is kept.
QString StandInFace(const std::string& face, BYTE pitchAndFamily);
// The default GUI font (8-point "MS Shell Dlg").
const QFont& DefaultGuiFont();

// A font's ascent, descent and cell height in whole pixels, rounded up as the screen's text
// metrics are (an 8-point sans-serif cell is 13 pixels high).
struct FontCell {
    int ascent;
    int descent;
    int height;
};
FontCell CellOf(const QFont& font);

// Dialog base units of a dialog font: the average width of the letters A-Z and a-z and the
// character height, as dialog units are converted with them.
SIZE DialogBaseUnits(const QFont& font);
// Dialog units to pixels: x and width times cx / 4, y and height times cy / 8, rounded.
RECT DialogUnitsToPixels(const RECT& dlu, SIZE baseUnits);

}  // namespace platform
