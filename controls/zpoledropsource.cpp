/*
 * Moves the drag image along with the cursor while a drag runs, and packs the drag kind as text
 * into a global memory block. The block's clipboard format is registered once, on the first call
 * of KindFormat, and later calls return the stored id.
 */
#include "controls/zpoledropsource.h"

#include <QCursor>

#include <cstdio>
#include <cstring>

#include "platform/imagelist.h"

SCODE CZPOleDropSource::GiveFeedback(DROPEFFECT effect) {
    if (effect == DROPEFFECT_MOVE) {
        CImageList::EndDrag();
        return S_OK;
    }
    // The drag image goes where the cursor is, over any window; the cursor itself is the system's.
    const QPoint at = QCursor::pos();
    CImageList::DragEnter(nullptr, CPoint(at.x(), at.y()));
    CImageList::DragMove(CPoint(at.x(), at.y()));
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

UINT CZPOleDropSource::KindFormat() {
    static const UINT format = RegisterClipboardFormat("application/x-zortco-drag-kind");
    return format;
}

HGLOBAL CZPOleDropSource::MakeKindBlock(int kind) {
    char text[16];
    const int n = std::snprintf(text, sizeof(text), "%d", kind);
    // The extra byte carries the terminating zero, so kind 7 takes two bytes. When the allocation
    // fails, the result is null.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(n) + 1);
    if (void* p = mem ? GlobalLock(mem) : nullptr) {
        std::memcpy(p, text, static_cast<size_t>(n) + 1);
        GlobalUnlock(mem);
    }
    return mem;
}
