// Drawing through the device context: DrawText's formats, fills and frames with their excluded
// edges, regions, fonts with their stand-in faces and dialog base units.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>

#include "platform/dc.h"

namespace {

// The box of the pixels that differ from the background.
QRect Ink(const QImage& img, QColor background = Qt::white) {
    // A default QRect is null, and united() with a null rectangle gives the other one, so the box
    // starts at the first differing pixel and grows from there. With no such pixel it stays null,
    // which the tests see as isEmpty(). QRect's right() and bottom() are inclusive: they name the
    // last inked column and row.
    QRect box;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixelColor(x, y) != background) box = box.united(QRect(x, y, 1, 1));
        }
    }
    return box;
}

class Drawing : public ::testing::Test {
protected:
    void SetUp() override {
        // A negative height asks for the character height rather than the cell height, so a line
        // of this font need not be 13 pixels high. The tests take line heights from GetTextExtent
        // instead.
        font.CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_SWISS, "Arial");
    }
    CFont font;
};

TEST(MulDivTest, RoundsToTheNearestWithHalvesAwayFromZero) {
    EXPECT_EQ(353, MulDiv(235, 6, 4));   // 352.5
    EXPECT_EQ(89, MulDiv(55, 13, 8));    // 89.375
    EXPECT_EQ(-8, MulDiv(-5, 3, 2));     // -7.5
    // The sign is settled before the rounding: -5 * 3 / -2 is +7.5 and becomes 8. The next line
    // divides by zero, which is answered with -1.
    EXPECT_EQ(8, MulDiv(-5, 3, -2));
    EXPECT_EQ(-1, MulDiv(1, 1, 0));
}

TEST_F(Drawing, CalcRectMeasuresWithoutDrawing) {
    CImageDC dc(300, 100);
    dc.SelectObject(&font);
    const CSize ext = dc.GetTextExtent("Hello World");
    // A corner away from the origin tells a size from a coordinate: had DT_CALCRECT stored the
    // bare extent as the right edge, Width() would come out 10 short.
    CRect rc(10, 10, 300, 100);
    const int h = dc.DrawText("Hello World", &rc, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(ext.cx, rc.Width());
    EXPECT_EQ(ext.cy, rc.Height());
    EXPECT_EQ(ext.cy, h);
    EXPECT_TRUE(Ink(dc.Image()).isEmpty());

    TEXTMETRIC tm;
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_EQ(ext.cy, tm.tmHeight);
    EXPECT_GT(tm.tmAveCharWidth, 0);
}

TEST_F(Drawing, WordBreakWrapsAtBlanksToTheWidth) {
    CImageDC dc(300, 200);
    dc.SelectObject(&font);
    const int lineHeight = dc.GetTextExtent("x").cy;
    // The width holds the longer pair of words and two pixels of slack. "one two three" and "three
    // four five" are both too wide for it, which is what makes three lines.
    const int width = dc.GetTextExtent("three four").cx + 2;
    CRect rc(0, 0, width, 200);
    const int h = dc.DrawText("one two three four five", &rc, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(3 * lineHeight, h);  // "one two" / "three four" / "five"
    EXPECT_LE(rc.Width(), width);
    // Line ends break lines without DT_WORDBREAK; DT_SINGLELINE keeps one line.
    CRect two(0, 0, 300, 200);
    // The carriage return and the line feed count as one break; taken apart they would make three
    // lines.
    EXPECT_EQ(2 * lineHeight, dc.DrawText("a\r\nb", &two, DT_CALCRECT));
    CRect one(0, 0, 300, 200);
    EXPECT_EQ(lineHeight, dc.DrawText("a\r\nb", &one, DT_CALCRECT | DT_SINGLELINE));
}

TEST_F(Drawing, CentredRightAndBottomPlacement) {
    const CRect box(20, 10, 220, 50);
    {
        CImageDC dc(240, 60);
        dc.SelectObject(&font);
        // In transparent mode the cell behind the letters is not filled, so the ink measured below
        // is that of the glyphs alone.
        dc.SetBkMode(TRANSPARENT);
        CRect rc = box;
        dc.DrawText("MIDDLE", &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        const QRect ink = Ink(dc.Image());
        ASSERT_FALSE(ink.isEmpty());
        const int textWidth = dc.GetTextExtent("MIDDLE").cx;
        // The box is 200 wide, so a text of 50 pixels would start at 20 + 150 / 2 = 95. The pixel
        // of tolerance on the left allows for a glyph whose ink begins just before its cell.
        const int left = box.left + (box.Width() - textWidth) / 2;
        EXPECT_GE(ink.left(), left - 1);
        EXPECT_LE(ink.right(), left + textWidth);
        const int lineHeight = dc.GetTextExtent("M").cy;
        const int top = box.top + (box.Height() - lineHeight) / 2;
        EXPECT_GE(ink.top(), top);
        EXPECT_LE(ink.bottom(), top + lineHeight);
    }
    {
        CImageDC dc(240, 60);
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        CRect rc = box;
        const int offset = dc.DrawText("RIGHT", &rc, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
        EXPECT_EQ(box.Height(), offset);  // the bottom of the text, from the top of the box
        const QRect ink = Ink(dc.Image());
        EXPECT_LE(ink.right(), box.right - 1);
        // The last column of the box is 219. The ink may stop two columns short of it, because the
        // cell of the last letter can end in blank columns.
        EXPECT_GE(ink.right(), box.right - 3);
        EXPECT_LE(ink.bottom(), box.bottom - 1);
        EXPECT_GT(ink.top(), box.top + box.Height() / 2 - 4);
    }
}

TEST_F(Drawing, PrefixesUnderlineUnlessToldNot) {
    CImageDC dc(200, 40);
    dc.SelectObject(&font);
    CRect rc(0, 0, 200, 40);
    // DT_CALCRECT overwrites rc, so it is set afresh before each call. GetTextExtent counts an
    // ampersand as an ordinary character and serves as the yardstick: a single one vanishes from
    // the width, a doubled one leaves one, and DT_NOPREFIX keeps it as typed.
    dc.DrawText("&File", &rc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(dc.GetTextExtent("File").cx, rc.Width());
    rc = CRect(0, 0, 200, 40);
    dc.DrawText("&File", &rc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(dc.GetTextExtent("&File").cx, rc.Width());
    rc = CRect(0, 0, 200, 40);
    dc.DrawText("A&&B", &rc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(dc.GetTextExtent("A&B").cx, rc.Width());

    // The underline sits under the first letter only, below the letters' ink.
    CImageDC plain(200, 40), marked(200, 40);
    for (CImageDC* d : {&plain, &marked}) {
        d->SelectObject(&font);
        d->SetBkMode(TRANSPARENT);
    }
    CRect r1(0, 0, 200, 40), r2(0, 0, 200, 40);
    plain.DrawText("File", &r1, DT_SINGLELINE | DT_NOPREFIX);
    marked.DrawText("&File", &r2, DT_SINGLELINE);
    const QRect a = Ink(plain.Image()), b = Ink(marked.Image());
    EXPECT_GT(b.bottom(), a.bottom());
    // The marked text may be one pixel wider at most; an ampersand drawn as a letter would take
    // far more.
    EXPECT_LT(b.right() - b.left(), a.right() - a.left() + 2);
}

TEST_F(Drawing, EllipsisKeepsALongTextInsideItsBox) {
    const std::string text = "A RATHER LONG TEXT THAT DOES NOT FIT";
    CImageDC clipped(300, 30), elided(300, 30), unclipped(300, 30);
    for (CImageDC* d : {&clipped, &elided, &unclipped}) {
        d->SelectObject(&font);
        d->SetBkMode(TRANSPARENT);
    }
    CRect r(0, 0, 80, 30);
    // Each call gets its own rectangle and its own image, so the three results can be compared
    // once all are drawn. The images are 300 wide to show how far the text runs when the 80-pixel
    // rectangle does not cut it.
    CRect r1 = r, r2 = r, r3 = r;
    clipped.DrawText(text, &r1, DT_SINGLELINE);
    elided.DrawText(text, &r2, DT_SINGLELINE | DT_END_ELLIPSIS);
    unclipped.DrawText(text, &r3, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_LT(Ink(clipped.Image()).right(), 80);
    EXPECT_LT(Ink(elided.Image()).right(), 80);
    EXPECT_GT(Ink(unclipped.Image()).right(), 150);
    // The elided text ends in dots: its last column of ink differs from the clipped one's.
    EXPECT_NE(clipped.Image().copy(60, 0, 20, 30), elided.Image().copy(60, 0, 20, 30));
}

TEST_F(Drawing, TextColourAndOpaqueBackground) {
    CImageDC dc(100, 30);
    dc.SelectObject(&font);
    dc.SetTextColor(RGB(255, 0, 0));
    dc.SetBkColor(RGB(0, 0, 255));
    dc.SetBkMode(OPAQUE);
    CRect rc(0, 0, 100, 30);
    dc.DrawText("W", &rc, DT_SINGLELINE);
    const QImage img = dc.Image();
    const int w = dc.GetTextExtent("W").cx, h = dc.GetTextExtent("W").cy;
    EXPECT_EQ(QColor(0, 0, 255), img.pixelColor(0, h - 1));  // the text cell is filled
    EXPECT_EQ(QColor(255, 255, 255), img.pixelColor(w + 2, 2));  // beyond the text is not
    // Smoothed edges can mix the two colours, so the loop looks for one pure red pixel anywhere in
    // the cell instead of naming a position.
    bool red = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) red |= img.pixelColor(x, y) == QColor(255, 0, 0);
    EXPECT_TRUE(red);
    EXPECT_EQ(RGB(255, 0, 0), dc.GetTextColor());
    // SetTextColor returns the colour it replaces, hence red here although the new one is black.
    EXPECT_EQ(RGB(255, 0, 0), dc.SetTextColor(0));
}

TEST(DrawingShapes, RectanglesExcludeTheirRightAndBottomEdges) {
    CImageDC dc(40, 40);
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush brush(RGB(0, 255, 0));
    dc.SelectObject(&pen);
    dc.SelectObject(&brush);
    // The shape covers columns and rows 5 to 14: the pen's border runs along 5 and 14, the brush
    // fills what is between, and 15 stays white.
    dc.Rectangle(5, 5, 15, 15);
    QImage img = dc.Image();
    EXPECT_EQ(QColor(255, 0, 0), img.pixelColor(5, 5));
    EXPECT_EQ(QColor(255, 0, 0), img.pixelColor(14, 14));
    EXPECT_EQ(QColor(0, 255, 0), img.pixelColor(10, 10));
    EXPECT_EQ(QColor(255, 255, 255), img.pixelColor(15, 15));

    CBrush blue(RGB(0, 0, 255));
    CRect r(20, 20, 30, 25);
    dc.FillRect(&r, &blue);
    // The frame spans 0 to 9 across and 30 to 39 down. It takes its colour from the brush but
    // leaves the inside alone, so the point 5, 35 remains white.
    const CRect frame(0, 30, 10, 40);
    dc.FrameRect(&frame, &brush);
    // img is a snapshot, so it has to be taken again to show the fill and the frame.
    img = dc.Image();
    EXPECT_EQ(QColor(0, 0, 255), img.pixelColor(29, 24));
    EXPECT_EQ(QColor(255, 255, 255), img.pixelColor(30, 24));
    EXPECT_EQ(QColor(255, 255, 255), img.pixelColor(29, 25));
    EXPECT_EQ(QColor(0, 255, 0), img.pixelColor(0, 30));
    EXPECT_EQ(QColor(0, 255, 0), img.pixelColor(9, 39));
    EXPECT_EQ(QColor(255, 255, 255), img.pixelColor(5, 35));

    // Lines leave out their end point.
    CImageDC lines(20, 20);
    lines.SelectObject(&pen);
    lines.MoveTo(2, 2);
    lines.LineTo(10, 2);
    img = lines.Image();
    EXPECT_EQ(QColor(255, 0, 0), img.pixelColor(9, 2));
    EXPECT_EQ(QColor(255, 255, 255), img.pixelColor(10, 2));
    // The position moves to the end point although that pixel is not painted, so a further LineTo
    // would begin with it and joined lines leave no gap.
    EXPECT_EQ(CPoint(10, 2), lines.GetCurrentPosition());
}

TEST(DrawingShapes, RegionsCombineAndFill) {
    CRgn a, b, both, either, diff;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(5, 5, 15, 15);
    // CombineRgn stores its result in a region that already exists, so the three targets are
    // created empty first. The squares overlap from 5 to 9 both ways: the overlap is one
    // rectangle, but the union and the L that remains of a need several, hence COMPLEXREGION.
    both.CreateRectRgn(0, 0, 0, 0);
    either.CreateRectRgn(0, 0, 0, 0);
    diff.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(SIMPLEREGION, both.CombineRgn(&a, &b, RGN_AND));
    EXPECT_EQ(COMPLEXREGION, either.CombineRgn(&a, &b, RGN_OR));
    EXPECT_EQ(COMPLEXREGION, diff.CombineRgn(&a, &b, RGN_DIFF));
    EXPECT_TRUE(both.PtInRegion(7, 7));
    EXPECT_FALSE(both.PtInRegion(2, 2));
    EXPECT_TRUE(either.PtInRegion(14, 14));
    EXPECT_FALSE(diff.PtInRegion(7, 7));
    EXPECT_TRUE(diff.PtInRegion(2, 2));
    RECT box;
    either.GetRgnBox(&box);
    EXPECT_EQ(CRect(0, 0, 15, 15), box);

    CImageDC dc(20, 20);
    CBrush red(RGB(255, 0, 0));
    dc.FillRgn(&diff, &red);
    const QImage img = dc.Image();
    EXPECT_EQ(QColor(255, 0, 0), img.pixelColor(2, 2));
    EXPECT_EQ(QColor(255, 255, 255), img.pixelColor(7, 7));

    // Clipping to a region keeps drawing inside it.
    CImageDC clip(20, 20);
    clip.SelectClipRgn(&a);
    // The fill asks for the whole image, but the clip region ends before 10, so 9 is the last
    // column and row painted.
    clip.FillSolidRect(CRect(0, 0, 20, 20), RGB(0, 0, 0));
    const QImage c = clip.Image();
    EXPECT_EQ(QColor(0, 0, 0), c.pixelColor(9, 9));
    EXPECT_EQ(QColor(255, 255, 255), c.pixelColor(10, 10));
}

TEST(Fonts, NamedFacesDrawInTheirStandIns) {
    CFont dialog;
    // The size is in tenths of a point: 80 means 8 points, and 8 * 96 / 72 = 10.67 rounds to 11
    // pixels. QFontInfo reports the face actually used, where QFont itself would only repeat the
    // one asked for.
    dialog.CreatePointFont(80, "MS Sans Serif");
    EXPECT_EQ("Liberation Sans", QFontInfo(dialog.QtFont()).family().toStdString());
    EXPECT_EQ(11, dialog.QtFont().pixelSize());  // 8 points at 96 pixels per inch
    CFont verdana, courier, times;
    verdana.CreateFont(12, 0, 0, 0, FW_MEDIUM, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_DECORATIVE, "Verdana");
    courier.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FIXED_PITCH | FF_MODERN, "");
    times.CreateFont(-16, 0, 0, 0, FW_HEAVY, 1, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_ROMAN, "Times New Roman");
    EXPECT_EQ("DejaVu Sans", QFontInfo(verdana.QtFont()).family().toStdString());
    EXPECT_EQ("Liberation Mono", QFontInfo(courier.QtFont()).family().toStdString());
    EXPECT_EQ("Liberation Serif", QFontInfo(times.QtFont()).family().toStdString());
    EXPECT_TRUE(times.QtFont().italic());
    EXPECT_EQ(QFont::Black, times.QtFont().weight());

    // A positive height is the cell height.
    CImageDC dc(10, 10);
    CFont cell;
    cell.CreateFont(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_SWISS, "MS Sans Serif");
    dc.SelectObject(&cell);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    EXPECT_NEAR(13, tm.tmHeight, 1);
    LOGFONT lf;
    EXPECT_EQ(static_cast<int>(sizeof(LOGFONT)), cell.GetLogFont(&lf));
    EXPECT_STREQ("MS Sans Serif", lf.lfFaceName);
    EXPECT_EQ(13, lf.lfHeight);

    // QFonts made elsewhere with a window's face name find the same stand-in.
    QFont direct(QStringLiteral("Tahoma"));
    direct.setPixelSize(11);
    EXPECT_EQ("Liberation Sans", QFontInfo(direct).family().toStdString());
}

TEST(Fonts, DialogBaseUnitsOfTheDialogFonts) {
    // 8-point MS Sans Serif and Tahoma: 6 by 13, as on the screens the dialogs were laid out on.
    for (const char* face : {"MS Sans Serif", "Tahoma"}) {
        CFont f;
        f.CreatePointFont(80, face);
        const SIZE base = platform::DialogBaseUnits(f.QtFont());
        EXPECT_EQ(6, base.cx) << face;
        EXPECT_EQ(13, base.cy) << face;
    }
    // x is multiplied by 6 / 4 and y by 13 / 8: 178 gives 267, 7 gives 11.375 and so 11, 228 gives
    // 342, and 21 gives 34.125 and so 34.
    const RECT px = platform::DialogUnitsToPixels(RECT{178, 7, 178 + 50, 7 + 14}, SIZE{6, 13});
    EXPECT_EQ(267, px.left);
    EXPECT_EQ(11, px.top);
    EXPECT_EQ(342, px.right);
    EXPECT_EQ(34, px.bottom);
}

TEST(Fonts, StockObjects) {
    auto* gui = dynamic_cast<CFont*>(GetStockObject(DEFAULT_GUI_FONT));
    ASSERT_NE(nullptr, gui);
    EXPECT_EQ(11, gui->QtFont().pixelSize());
    auto* none = dynamic_cast<CBrush*>(GetStockObject(NULL_BRUSH));
    ASSERT_NE(nullptr, none);
    EXPECT_TRUE(none->IsNull());
    EXPECT_EQ(nullptr, GetStockObject(99));
    CDC attributes;  // no device: attributes only
    // A null rectangle gives 0. With a rectangle the text is still laid out and its height
    // returned though there is nothing to draw on, while TextOut reports failure.
    EXPECT_EQ(0, attributes.DrawText("x", nullptr, 0));
    CRect rc(0, 0, 50, 20);
    EXPECT_GT(attributes.DrawText("x", &rc, DT_SINGLELINE), 0);
    EXPECT_FALSE(attributes.TextOut(0, 0, "x"));
}

}  // namespace
