// The device context: drawing as the windows describe it (text with DrawText flags, pens,
// brushes, frames, fills, regions, text metrics) on a QPainter. A context without a painter keeps
// its attributes only: the control-colour question hands one to the parent, which sets the text
// and background colours there.
#pragma once

#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi.h"

class QPainter;
class QPaintDevice;
class CWidgetWnd;

// DrawText formats.
inline constexpr UINT DT_TOP = 0x00000000;
inline constexpr UINT DT_LEFT = 0x00000000;
inline constexpr UINT DT_CENTER = 0x00000001;
inline constexpr UINT DT_RIGHT = 0x00000002;
inline constexpr UINT DT_VCENTER = 0x00000004;
inline constexpr UINT DT_BOTTOM = 0x00000008;
inline constexpr UINT DT_WORDBREAK = 0x00000010;
inline constexpr UINT DT_SINGLELINE = 0x00000020;
inline constexpr UINT DT_EXPANDTABS = 0x00000040;
inline constexpr UINT DT_NOCLIP = 0x00000100;
inline constexpr UINT DT_EXTERNALLEADING = 0x00000200;
inline constexpr UINT DT_CALCRECT = 0x00000400;
inline constexpr UINT DT_NOPREFIX = 0x00000800;
inline constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
inline constexpr UINT DT_END_ELLIPSIS = 0x00008000;
inline constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
inline constexpr UINT DT_HIDEPREFIX = 0x00100000;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// GetDeviceCaps indexes.
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;

// Edge styles of DrawEdge.
inline constexpr UINT BDR_RAISEDOUTER = 0x0001;
inline constexpr UINT BDR_SUNKENOUTER = 0x0002;
inline constexpr UINT BDR_RAISEDINNER = 0x0004;
inline constexpr UINT BDR_SUNKENINNER = 0x0008;
inline constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
inline constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
inline constexpr UINT BF_LEFT = 0x0001;
inline constexpr UINT BF_TOP = 0x0002;
inline constexpr UINT BF_RIGHT = 0x0004;
inline constexpr UINT BF_BOTTOM = 0x0008;
inline constexpr UINT BF_RECT = 0x000F;

struct TEXTMETRIC {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;  // the device's dots per inch across and down
    LONG tmDigitizedAspectY;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

class CDC {
public:
    // Attributes only; drawing calls do nothing and report failure.
    CDC();
    // Draws with an open painter the caller owns.
    explicit CDC(QPainter* painter);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    static CDC* FromHandle(HDC h) { return h; }
    operator HDC() { return this; }
    QPainter* GetPainter() const { return m_painter; }

    // Attributes.
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_bkMode; }
    // Selecting returns the object selected before (the stock default at first).
    CFont* SelectObject(CFont* font);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CGdiObject* SelectStockObject(int index);
    CFont* GetCurrentFont() const { return m_font; }
    CPen* GetCurrentPen() const { return m_pen; }
    CBrush* GetCurrentBrush() const { return m_brush; }
    // A font from outside the GDI objects (the session's font table).
    void SelectQtFont(const QFont& font);
    const QFont& CurrentQtFont() const;
    int SaveDC();
    BOOL RestoreDC(int saved);  // -1: the latest save

    // Text.
    // Returns the text height (the offset of its bottom for DT_VCENTER and DT_BOTTOM); with
    // DT_CALCRECT measures into rect and draws nothing.
    int DrawText(const std::string& text, RECT* rect, UINT format);
    BOOL TextOut(int x, int y, const std::string& text);
    CSize GetTextExtent(const std::string& text) const;
    CSize GetOutputTextExtent(const std::string& text) const { return GetTextExtent(text); }
    BOOL GetTextMetrics(TEXTMETRIC* out) const;

    // Fills and frames; rectangles exclude their right and bottom edges.
    void FillSolidRect(const RECT& rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color) { FillSolidRect(RECT{x, y, x + cx, y + cy}, color); }
    void FillRect(const RECT* rect, CBrush* brush);
    void FrameRect(const RECT* rect, CBrush* brush);
    void Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight);
    void DrawFocusRect(const RECT* rect);
    BOOL DrawEdge(RECT* rect, UINT edge, UINT flags);
    // Outline with the pen, inside with the brush.
    BOOL Rectangle(int l, int t, int r, int b);
    BOOL Rectangle(const RECT* rc) { return Rectangle(rc->left, rc->top, rc->right, rc->bottom); }
    BOOL Ellipse(int l, int t, int r, int b);
    // Corners rounded by ellipses of w by h.
    BOOL RoundRect(int l, int t, int r, int b, int w, int h);
    BOOL Polygon(const POINT* points, int count);
    BOOL Polyline(const POINT* points, int count);
    // Lines from the current position; the end point itself is not drawn.
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    CPoint GetCurrentPosition() const { return m_pos; }
    BOOL SetPixel(int x, int y, COLORREF color);

    // Regions and clipping.
    BOOL FillRgn(CRgn* rgn, CBrush* brush);
    BOOL FrameRgn(CRgn* rgn, CBrush* brush, int width, int height);
    BOOL PaintRgn(CRgn* rgn) { return FillRgn(rgn, m_brush); }
    int SelectClipRgn(CRgn* rgn);  // null: no clipping
    int IntersectClipRect(int l, int t, int r, int b);
    int ExcludeClipRect(int l, int t, int r, int b);
    int GetClipBox(RECT* out) const;

    int GetDeviceCaps(int index) const;

protected:
    void SetPainter(QPainter* painter) { m_painter = painter; }
    // The size of the device in pixels, for GetDeviceCaps and clipping.
    virtual QPaintDevice* Device() const;

private:
    struct Saved;
    void ApplyPen(bool useNullPen = false) const;
    void ApplyBrush() const;

    QPainter* m_painter = nullptr;
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_bkColor = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
    CFont* m_font = nullptr;
    CPen* m_pen = nullptr;
    CBrush* m_brush = nullptr;
    std::unique_ptr<QFont> m_qtFont;  // a selected font that is not a CFont
    CPoint m_pos;
    std::vector<Saved> m_saved;
};

// The painting context of a window's OnPaint: only valid inside the paint handler.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWidgetWnd* wnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

private:
    std::unique_ptr<QPainter> m_ownPainter;
};

// Draws into an image of its own (off-screen drawing, and tests that look at pixels).
class CImageDC : public CDC {
public:
    // dpi: the pixels per inch GetDeviceCaps reports (a printer page drawn as an image).
    CImageDC(int width, int height, COLORREF fill = RGB(255, 255, 255), int dpi = 96);
    ~CImageDC() override;
    const QImage& Image();

protected:
    QPaintDevice* Device() const override;

private:
    QImage m_image;
    std::unique_ptr<QPainter> m_ownPainter;
};
