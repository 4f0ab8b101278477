#include "controls/listdragimage.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

void BeginRowsDragImage(CImageList& image, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    QFont font("Times New Roman");
    font.setPointSize(7);
    const QFontMetrics metrics(font);
    int width = 1;
    for (const std::string& l : lines) width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(l)));
    const int lineHeight = metrics.height() + metrics.leading();
    const int height = std::max(1, lineHeight * static_cast<int>(lines.size()));
    QPixmap picture(width, height);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setFont(font);
        painter.setPen(QColor(0, 255, 0));
        for (size_t i = 0; i < lines.size(); ++i)
            painter.drawText(0, static_cast<int>(i) * lineHeight + metrics.ascent(), QString::fromStdString(lines[i]));
    }
    picture.setMask(picture.createMaskFromColor(Qt::white));
    if (image.Create(width, height) && image.Add(picture) >= 0) image.BeginDrag(0, CPoint(0, height / 2));
}
