// An image list (pictures of one size, in the order added) and the process's one drag image: the
// picture that follows the cursor while a drag runs, as Win32's image-list drag has it. A window
// that starts a drag begins the drag image first; the next drag loop (COleDataSource::DoDragDrop)
// carries it as its pixmap, so that it moves with the cursor across every window and program;
// DragEnter and DragMove place it at a screen point, EndDrag ends it.
#pragma once

#include <memory>
#include <vector>

#include "platform/geometry.h"
#include "platform/widgetwnd.h"

class QPixmap;

class CImageList {
public:
    CImageList();
    ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // Pictures of cx by cy pixels; the flags, initial and grow sizes of Win32 are not needed.
    BOOL Create(int cx, int cy, UINT flags = 0, int initial = 0, int grow = 0);
    void DeleteImageList();
    // The picture scaled to the list's size when it differs; its index, -1 before Create.
    int Add(const QPixmap& image);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    SIZE GetImageSize() const { return m_size; }
    // The picture, or null for an index out of range.
    const QPixmap* GetImage(int index) const;

    // Begins the drag image with the picture, the cursor at hotSpot inside it; FALSE for an index
    // out of range. Ends a drag image begun before.
    BOOL BeginDrag(int image, CPoint hotSpot);
    // Shows the drag image at the point (screen coordinates with no window, else the window's
    // client coordinates); FALSE when no drag image is begun.
    static BOOL DragEnter(CWidgetWnd* lock, CPoint point);
    // Moves it to the point, in the coordinates of the last DragEnter.
    static BOOL DragMove(CPoint point);
    static BOOL DragLeave(CWidgetWnd* lock);
    static void EndDrag();

private:
    SIZE m_size{0, 0};
    std::vector<std::unique_ptr<QPixmap>> m_images;
    bool m_created = false;
};

namespace platform {

// What the drag image is doing: begun and not ended, shown (entered and not left), its size,
// hot spot and last position on the screen.
struct DRAG_IMAGE {
    bool dragging = false;
    bool shown = false;
    SIZE size{0, 0};
    POINT hotSpot{0, 0};
    POINT position{0, 0};
};
DRAG_IMAGE GetDragImage();
// The picture of the drag image begun; a null pixmap when there is none.
QPixmap GetDragImagePixmap();

}  // namespace platform
