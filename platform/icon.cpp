/*
 * Makes, measures and draws icons, each a heap object around a QImage. Stock icons are painted
 * once from the Qt style and stay owned by a static array, while icons from CreateIconFromImage
 * belong to the caller. The shared flag tells DestroyIcon which kind it was given.
 */
#include "platform/icon.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>

#include <array>
#include <memory>

#include "platform/dc.h"

struct IconObject {
    QImage image;
    // Set for stock icons, whose owner is the array in LoadStandardIcon; deleting one elsewhere
    // would free it twice.
    bool shared = false;
};

HICON LoadStandardIcon(UINT id) {
    QStyle::StandardPixmap kind;
    switch (id) {
    case IDI_APPLICATION: kind = QStyle::SP_ComputerIcon; break;
    case IDI_HAND: kind = QStyle::SP_MessageBoxCritical; break;
    case IDI_QUESTION: kind = QStyle::SP_MessageBoxQuestion; break;
    case IDI_EXCLAMATION: kind = QStyle::SP_MessageBoxWarning; break;
    case IDI_ASTERISK: kind = QStyle::SP_MessageBoxInformation; break;
    default: return nullptr;
    }
    // One per kind for the whole run, made on first use (GUI thread).
    static std::array<std::unique_ptr<IconObject>, 5> stock;
    // The ids run on from IDI_APPLICATION, so IDI_QUESTION, 32514, gives slot 2. The switch has
    // already turned away ids that would fall outside the five slots.
    auto& slot = stock[id - IDI_APPLICATION];
    if (!slot) {
        slot = std::make_unique<IconObject>();
        slot->shared = true;
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it must be cleared before the icon is painted over
        // it.
        image.fill(Qt::transparent);
        if (QApplication::style() != nullptr) {
            QPainter p(&image);
            QApplication::style()->standardIcon(kind).paint(&p, 0, 0, 32, 32);
        }
        slot->image = image;
    }
    return slot.get();
}

HICON CreateIconFromImage(const QImage& image) {
    if (image.isNull()) return nullptr;
    auto* icon = new IconObject;
    icon->image = image;
    return icon;
}

BOOL DestroyIcon(HICON icon) {
    if (icon == nullptr) return FALSE;
    // A stock icon is left alone, yet the call still reports success.
    if (!icon->shared) delete icon;
    return TRUE;
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
    if (icon == nullptr || info == nullptr) return FALSE;
    info->fIcon = TRUE;
    info->xHotspot = static_cast<DWORD>(icon->image.width() / 2);
    info->yHotspot = static_cast<DWORD>(icon->image.height() / 2);
    return TRUE;
}

BOOL DrawIconEx(CDC* dc, int x, int y, HICON icon, int cx, int cy) {
    QPainter* p = dc ? dc->GetPainter() : nullptr;
    if (p == nullptr || icon == nullptr) return FALSE;
    // Width and height fall back separately: cx 16 and cy 0 draw a 32 by 32 icon 16 wide and 32
    // high.
    const int w = cx > 0 ? cx : icon->image.width();
    const int h = cy > 0 ? cy : icon->image.height();
    p->drawImage(QRect(x, y, w, h), icon->image);
    return TRUE;
}
