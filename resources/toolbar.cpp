// The main toolbar: resource 128 and the pictures of its buttons. Each picture is a small drawing
// on a 16 x 16 grid, scaled when the bar asks for another size.
#include "resources/toolbar.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace resources {

const ToolbarTemplate* FindToolbar(UINT id) {
    static const ToolbarTemplate main{IDR_MAIN_TOOLBAR, 16, 16,
                                      {7002, 7003, 7004, 7006, 7007, 0, 7008, 7009, 7010, 7011, 0, 7012, 7013, 7014,
                                       7015, 0, 7016, 7017, 7018, 7019, 0, 7024, 7025, 0, 32807, 0, 32881, 32879,
                                       32882, 7026}};
    return id == IDR_MAIN_TOOLBAR ? &main : nullptr;
}

namespace {

const QColor kInk(40, 40, 40);
const QColor kBlue(30, 80, 170);
const QColor kRed(190, 30, 30);
const QColor kGreen(20, 130, 60);
const QColor kPaper(250, 250, 240);

void Sheet(QPainter& p) {
    p.setPen(kInk);
    p.setBrush(kPaper);
    p.drawRect(2, 1, 11, 13);
}

void Lines(QPainter& p, int x0, int x1, int y0, int count, int step) {
    for (int i = 0; i < count; ++i) p.drawLine(x0, y0 + i * step, x1, y0 + i * step);
}

void Letter(QPainter& p, const QColor& disc, const char* letter) {
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(1, 1, 14, 14);
    QFont f("DejaVu Sans");
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letter);
}

void Power(QPainter& p, const QColor& colour, bool member) {
    p.setPen(QPen(colour, 2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRect(3, 3, 10, 10), 120 * 16, 300 * 16);
    p.drawLine(8, 1, 8, 7);
    if (member) {
        p.setPen(QPen(kInk, 1));
        p.drawLine(1, 15, 15, 15);
    }
}

void Draw(QPainter& p, UINT command) {
    p.setPen(kInk);
    switch (command) {
    case 7002:  // market by price: a ladder of bids and offers
        p.fillRect(2, 2, 6, 3, kBlue);
        p.fillRect(2, 6, 9, 3, kBlue);
        p.fillRect(6, 10, 8, 2, kRed);
        p.fillRect(9, 13, 5, 2, kRed);
        break;
    case 7003: {  // market movement: a rising and falling line
        p.setPen(QPen(kGreen, 2));
        const QPoint pts[] = {{1, 12}, {5, 6}, {8, 10}, {14, 3}};
        p.drawPolyline(pts, 4);
        break;
    }
    case 7004:  // market inquiry: a magnifier
        p.setPen(QPen(kInk, 2));
        p.setBrush(QColor(200, 225, 250));
        p.drawEllipse(2, 2, 8, 8);
        p.drawLine(10, 10, 14, 14);
        break;
    case 7006:  // snap quote: a camera
        p.setBrush(QColor(120, 120, 130));
        p.drawRect(1, 4, 14, 9);
        p.setBrush(QColor(200, 225, 250));
        p.drawEllipse(5, 6, 6, 6);
        p.fillRect(4, 2, 4, 2, kInk);
        break;
    case 7007:  // market watch: a grid of rows
        p.setBrush(kPaper);
        p.drawRect(1, 2, 14, 12);
        p.fillRect(2, 3, 13, 2, kBlue);
        Lines(p, 2, 14, 7, 3, 2);
        p.drawLine(6, 5, 6, 13);
        break;
    case 7008: Letter(p, kBlue, "B"); break;
    case 7009: Letter(p, kRed, "S"); break;
    case 7010:  // order modification: a pencil over a sheet
        Sheet(p);
        p.setPen(QPen(QColor(200, 140, 20), 3));
        p.drawLine(5, 12, 13, 4);
        break;
    case 7011:  // order cancellation: a cross over a sheet
        Sheet(p);
        p.setPen(QPen(kRed, 2));
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
        break;
    case 7012:  // outstanding orders: a sheet of lines
        Sheet(p);
        Lines(p, 4, 11, 4, 5, 2);
        break;
    case 7013:  // order status: a sheet with a tick
        Sheet(p);
        p.setPen(QPen(kGreen, 2));
        p.drawLine(4, 8, 7, 11);
        p.drawLine(7, 11, 12, 4);
        break;
    case 7014:  // activity log: a clock
        p.setBrush(kPaper);
        p.drawEllipse(1, 1, 14, 14);
        p.drawLine(8, 8, 8, 3);
        p.drawLine(8, 8, 12, 9);
        break;
    case 7015:  // previous trades: two arrows crossing
        p.setPen(QPen(kBlue, 2));
        p.drawLine(2, 5, 13, 5);
        p.drawLine(10, 2, 13, 5);
        p.setPen(QPen(kRed, 2));
        p.drawLine(3, 11, 14, 11);
        p.drawLine(3, 11, 6, 14);
        break;
    case 7016:  // net position: a balance
        p.drawLine(8, 2, 8, 13);
        p.drawLine(2, 5, 14, 5);
        p.drawLine(4, 14, 12, 14);
        p.setBrush(kBlue);
        p.drawChord(QRect(0, 5, 6, 6), 180 * 16, 180 * 16);
        p.setBrush(kRed);
        p.drawChord(QRect(10, 5, 6, 6), 180 * 16, 180 * 16);
        break;
    case 7017:  // online backup: a disk
        p.setBrush(kBlue);
        p.drawRect(1, 1, 14, 14);
        p.fillRect(4, 2, 8, 5, kPaper);
        p.fillRect(4, 10, 8, 4, QColor(160, 160, 170));
        break;
    case 7018:  // supplementary menu: menu lines
        p.setBrush(kPaper);
        p.drawRect(2, 1, 12, 14);
        p.fillRect(3, 2, 11, 3, kBlue);
        Lines(p, 4, 12, 7, 4, 2);
        break;
    case 7019:  // security list: bullets and lines
        for (int i = 0; i < 4; ++i) {
            p.fillRect(2, 2 + i * 4, 2, 2, kBlue);
            p.drawLine(6, 3 + i * 4, 14, 3 + i * 4);
        }
        break;
    case 7024:  // spread order: two legs
        p.setPen(QPen(kBlue, 2));
        p.drawLine(2, 8, 14, 8);
        p.drawLine(2, 8, 5, 5);
        p.drawLine(2, 8, 5, 11);
        p.drawLine(14, 8, 11, 5);
        p.drawLine(14, 8, 11, 11);
        break;
    case 7025:  // options calculator: a calculator
        p.setBrush(QColor(210, 210, 215));
        p.drawRect(2, 1, 12, 14);
        p.fillRect(4, 3, 8, 3, kGreen);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) p.fillRect(4 + c * 3, 8 + r * 2, 2, 1, kInk);
        break;
    case 32807:  // database snapshot: a cylinder
        p.setBrush(QColor(220, 190, 90));
        p.drawRect(2, 4, 12, 9);
        p.drawEllipse(2, 10, 12, 4);
        p.drawEllipse(2, 1, 12, 5);
        break;
    case 32881: Power(p, kRed, false); break;
    case 32882: Power(p, QColor(120, 0, 0), true); break;
    case 32879:  // option chain: two links
        p.setPen(QPen(kInk, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(1, 5, 8, 6, 3, 3);
        p.drawRoundedRect(7, 5, 8, 6, 3, 3);
        break;
    case 7026: Letter(p, kGreen, "?"); break;
    default:
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(2, 2, 11, 11);
        break;
    }
}

}  // namespace

QPixmap ToolbarImage(UINT command, int cx, int cy) {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        Draw(p, command);
    }
    if (cx != 16 || cy != 16) image = image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(image);
}

}  // namespace resources
