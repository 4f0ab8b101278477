/*
 * Stores equal-sized pictures and runs the single drag image shared by the process. BeginDrag
 * copies a picture into the file-level state, DragEnter and DragMove record where it is on the
 * screen, DragLeave hides it and EndDrag clears it. Nothing is drawn here: other code reads the
 * state through GetDragImage and GetDragImagePixmap, which return copies taken under the lock.
 */
#include "platform/imagelist.h"

#include <QPixmap>
#include <QWidget>

#include <mutex>

namespace {

// Drags run on the user-interface thread only; the lock keeps a reader on another thread (a
// test's watcher) from seeing half a change.
std::mutex gDragLock;
platform::DRAG_IMAGE gDrag;
// Built on the first call and not at program start, because a QPixmap needs the Qt application
// object to exist. Callers hold gDragLock.
QPixmap& DragPixmap() {
    static QPixmap pixmap;
    return pixmap;
}
// The window whose client coordinates DragMove takes; null means its points are already screen
// coordinates.
HWND gLockWindow = nullptr;

}  // namespace

CImageList::CImageList() = default;

CImageList::~CImageList() = default;

// Creating again drops the pictures held so far, but a refused size leaves the list as it was.
BOOL CImageList::Create(int cx, int cy, UINT, int, int) {
    if (cx <= 0 || cy <= 0) return FALSE;
    m_images.clear();
    m_size = SIZE{cx, cy};
    m_created = true;
    return TRUE;
}

void CImageList::DeleteImageList() {
    m_images.clear();
    m_size = SIZE{0, 0};
    m_created = false;
}

int CImageList::Add(const QPixmap& image) {
    if (!m_created || image.isNull()) return -1;
    QPixmap picture = image;
    // Proportions are not kept: a 32 by 16 picture in a 16 by 16 list is squeezed to half its
    // width.
    if (picture.width() != m_size.cx || picture.height() != m_size.cy)
        picture = picture.scaled(m_size.cx, m_size.cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Each picture has its own allocation, so a pointer from GetImage stays good while the vector
    // grows, until Create, DeleteImageList or the list's end.
    m_images.push_back(std::make_unique<QPixmap>(picture));
    return static_cast<int>(m_images.size()) - 1;
}

const QPixmap* CImageList::GetImage(int index) const {
    if (index < 0 || index >= GetImageCount()) return nullptr;
    return m_images[static_cast<size_t>(index)].get();
}

BOOL CImageList::BeginDrag(int image, CPoint hotSpot) {
    const QPixmap* picture = GetImage(image);
    if (picture == nullptr) return FALSE;
    std::lock_guard guard(gDragLock);
    // The drag keeps its own copy, so the list may be emptied or destroyed while the drag runs.
    DragPixmap() = *picture;
    gDrag = platform::DRAG_IMAGE{};
    gDrag.dragging = true;
    gDrag.size = m_size;
    gDrag.hotSpot = POINT{hotSpot.x, hotSpot.y};
    gLockWindow = nullptr;
    return TRUE;
}

BOOL CImageList::DragEnter(CWidgetWnd* lock, CPoint point) {
    POINT screen{point.x, point.y};
    // Converted before the lock is taken, so no window code runs while gDragLock is held.
    if (lock != nullptr) lock->ClientToScreen(&screen);
    std::lock_guard guard(gDragLock);
    if (!gDrag.dragging) return FALSE;
    gDrag.shown = true;
    gDrag.position = screen;
    gLockWindow = lock ? lock->GetSafeHwnd() : nullptr;
    return TRUE;
}

BOOL CImageList::DragMove(CPoint point) {
    POINT screen{point.x, point.y};
    HWND lockWindow = nullptr;
    {
        std::lock_guard guard(gDragLock);
        if (!gDrag.dragging) return FALSE;
        lockWindow = gLockWindow;
    }
    if (CWidgetWnd* lock = lockWindow ? CWidgetWnd::FromHandle(lockWindow) : nullptr) lock->ClientToScreen(&screen);
    std::lock_guard guard(gDragLock);
    gDrag.position = screen;
    return TRUE;
}

BOOL CImageList::DragLeave(CWidgetWnd*) {
    std::lock_guard guard(gDragLock);
    if (!gDrag.dragging) return FALSE;
    gDrag.shown = false;
    // The drag itself goes on. Until DragEnter names a window again, DragMove takes its points as
    // screen coordinates.
    gLockWindow = nullptr;
    return TRUE;
}

void CImageList::EndDrag() {
    std::lock_guard guard(gDragLock);
    gDrag = platform::DRAG_IMAGE{};
    DragPixmap() = QPixmap();
    gLockWindow = nullptr;
}

namespace platform {

DRAG_IMAGE GetDragImage() {
    std::lock_guard guard(gDragLock);
    return gDrag;
}

QPixmap GetDragImagePixmap() {
    std::lock_guard guard(gDragLock);
    return DragPixmap();
}

}  // namespace platform
