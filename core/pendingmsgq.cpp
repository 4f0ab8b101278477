/*
 * Holds requests in first-in, first-out order, one global memory block per request, and gives them
 * back from the head. NewCell builds a block, the two adding methods link it in at either end of
 * m_cells, and GetMessageFromList or DeleteList takes it out and frees it. A handle in m_cells
 * belongs to the queue until it is popped. The deque decides the order, so a damaged block costs
 * its own request and not the ones behind it.
 */
#include "core/pendingmsgq.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/globalchain.h"
#include "platform/globalmem.h"
#include "platform/msgbox.h"

namespace {

// A queue cell: the request, then the handle of the next cell (0 in the last).
struct PENDING_CELL {
    int32_t nLength;
    char cData[1024];
    // Written by Link and NewCell but never read back here; the queue is walked through m_cells.
    uint32_t hNext;
};
static_assert(sizeof(PENDING_CELL) == 1032);
// 4 bytes of length and 1024 of data put the link at 1028, and its own 4 bytes make 1032.
static_assert(offsetof(PENDING_CELL, hNext) == 1028);

// Checks a cell before it is read; reports what is wrong and returns null.
PENDING_CELL* LockCell(HGLOBAL h, const char* discarded, const char* sizeFmt, const char* lockText) {
    // On success the cell is returned locked and the caller must unlock it; on failure the handle
    // still has to be freed by the caller.
    if (GlobalFlags(h) & GMEM_DISCARDED) {
        AfxMessageBox(discarded);
        return nullptr;
    }
    size_t size = GlobalSize(h);
    if (size < sizeof(PENDING_CELL)) {
        char text[96];
        std::snprintf(text, sizeof text, sizeFmt, static_cast<int>(size));
        AfxMessageBox(text);
        return nullptr;
    }
    auto* cell = static_cast<PENDING_CELL*>(GlobalLock(h));
    if (!cell) AfxMessageBox(lockText);
    return cell;
}

}  // namespace

CPendingMsgQ::~CPendingMsgQ() {
    if (!m_cells.empty()) DeleteList();
}

HGLOBAL CPendingMsgQ::GetCellHandle(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_cells.size() ? m_cells[static_cast<size_t>(index)] : nullptr;
}

void CPendingMsgQ::Link(HGLOBAL cell, HGLOBAL next) {
    // A block too small to contain hNext is left alone without a message. Its fault is reported
    // when the cell is taken out.
    if (GlobalSize(cell) < sizeof(PENDING_CELL)) return;
    if (auto* p = static_cast<PENDING_CELL*>(GlobalLock(cell))) {
        p->hNext = HandleToField(next);
        GlobalUnlock(cell);
    }
}

HGLOBAL CPendingMsgQ::NewCell(const PENDING_REQUEST& request) {
    HGLOBAL h = GlobalAlloc(GHND, sizeof(PENDING_CELL));
    if (!h) {
        AfxMessageBox("Error in allocating memory in AddMessageToPendingList ");
        return nullptr;
    }
    if (GlobalFlags(h) & GMEM_DISCARDABLE) AfxMessageBox("Block is discardable (AddMessageToPendingList)");
    auto* cell = static_cast<PENDING_CELL*>(GlobalLock(h));
    if (!cell) {
        GlobalFree(h);
        AfxMessageBox("Error in allocating memory in AddMessageToPendingList ");
        return nullptr;
    }
    cell->nLength = request.nLength;
    std::memcpy(cell->cData, request.cData, sizeof cell->cData);
    cell->hNext = 0;
    GlobalUnlock(h);
    return h;
}

void CPendingMsgQ::AddMessageToPendingList(PENDING_REQUEST request) {
    HGLOBAL h = NewCell(request);
    if (!h) return;
    // Must come before push_back, while back() is still the old tail.
    if (!m_cells.empty()) Link(m_cells.back(), h);
    m_cells.push_back(h);
}

void CPendingMsgQ::ReturnMessageToHead(const PENDING_REQUEST& request) {
    HGLOBAL h = NewCell(request);
    if (!h) return;
    // The new cell gets the old head as its next, so no existing block is changed.
    if (!m_cells.empty()) Link(h, m_cells.front());
    m_cells.push_front(h);
}

int CPendingMsgQ::GetMessageFromList(char* data, int32_t* length) {
    bool droppedBad = false;
    while (!m_cells.empty()) {
        HGLOBAL h = m_cells.front();
        // Popped before the check, so a bad cell cannot be met again. With three cells and a bad
        // first one, the second is delivered and 1 is returned.
        m_cells.pop_front();
        PENDING_CELL* cell = LockCell(h, "Block has been discarded ", "Error in GlobalSize (GetMessageFromList) %d",
                                      "Error in GlobalLock (GetMessageFromList)");
        if (!cell) {
            // Reported once: the cell is out of the queue, and the requests behind it still go.
            GlobalFree(h);
            droppedBad = true;
            continue;
        }
        // Copies all 1024 bytes whatever nLength says, so the caller's buffer must have that size.
        if (data) std::memcpy(data, cell->cData, sizeof cell->cData);
        if (length) *length = cell->nLength;
        GlobalUnlock(h);
        GlobalFree(h);
        return GetCount();
    }
    return droppedBad ? -1 : 0;
}

void CPendingMsgQ::DeleteList() {
    while (!m_cells.empty()) {
        HGLOBAL h = m_cells.front();
        m_cells.pop_front();
        // A bad cell is reported; it and every cell behind it are freed all the same.
        if (LockCell(h, "Block has been discarded (DeleteList)", "Error in GlobalSize (DeleteList) %d",
                     "Error in GlobalLock (DeleteList)"))
            GlobalUnlock(h);
        GlobalFree(h);
    }
}
