/*
 * Turns the texts of the dragged rows into a pixmap and starts the drag with it. The lines are
 * collected and measured first, since the pixmap needs its final size before anything is painted.
 */
#include "controls/listdragimage.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

#include "platform/controls.h"

void BeginRowsDragImage(CImageList& image, const CListCtrl& list, const std::vector<int>& rows) {
    constexpr size_t kMostRows = 6;
    std::vector<std::string> lines;
    for (int r : rows) {
        if (lines.size() == kMostRows) break;
        std::string line;
        for (int c = 0; c <= 6; ++c) line += list.GetItemText(r, c) + " ";
        lines.push_back(line);
    }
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
        // The inner block ends the painter before setMask below, as Qt refuses to mask a pixmap
        // that is still being painted on.
        QPainter painter(&picture);
        painter.setFont(font);
        painter.setPen(QColor(0, 255, 0));
        // drawText takes the baseline, so the ascent is added to the top of each line.
        for (size_t i = 0; i < lines.size(); ++i)
            painter.drawText(0, static_cast<int>(i) * lineHeight + metrics.ascent(), QString::fromStdString(lines[i]));
    }
    picture.setMask(picture.createMaskFromColor(Qt::white));
    if (image.Create(width, height) && image.Add(picture) >= 0) image.BeginDrag(0, CPoint(0, height / 2));
}
