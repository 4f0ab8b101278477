/*
 * Keeps waiting requests in first-in, first-out order, one global memory block per request, linked
 * by handles stored in the blocks. New requests join at the tail and leave at the head, and one
 * that was taken out can go back in front. Head, tail and count describe the same chain and change
 * without a lock here, so calls on one queue must not overlap.
 */
#include "net/pendingmsgq.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/globalmem.h"
#include "platform/msgbox.h"

namespace {

// A queue cell: the request, then the handle of the next cell (0 in the last).
struct PENDING_CELL {
    int32_t nLength;
    char cData[1024];
    uint32_t hNext;
};
// 4 bytes of length, 1024 of data and 4 of link make 1032, with the link at 1028.
static_assert(sizeof(PENDING_CELL) == 1032);
static_assert(offsetof(PENDING_CELL, hNext) == 1028);

// A handle comes back unchanged through FieldToHandle only if its value fits in 32 bits.
uint32_t HandleToField(HGLOBAL h) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
}

HGLOBAL FieldToHandle(uint32_t v) {
    return reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(v));
}

// Checks a cell before it is read; reports what is wrong and returns null.
PENDING_CELL* LockCell(HGLOBAL h, const char* discarded, const char* sizeFmt, const char* lockText) {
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
    // On success the block stays locked, and the caller must unlock it before freeing it.
    auto* cell = static_cast<PENDING_CELL*>(GlobalLock(h));
    if (!cell) AfxMessageBox(lockText);
    return cell;
}

}  // namespace

CPendingMsgQ::~CPendingMsgQ() {
    if (m_nCount > 0 || m_hHead) DeleteList();
}

// The cell returned is unlocked and not linked yet; the caller has to link or free it. Null means
// the failure was already shown.
HGLOBAL CPendingMsgQ::NewCell(const PENDING_REQUEST& request, const char* /*caller*/) {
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
    // Copies all 1024 bytes whatever nLength says; both arrays have that size.
    std::memcpy(cell->cData, request.cData, sizeof cell->cData);
    cell->hNext = 0;
    GlobalUnlock(h);
    return h;
}

void CPendingMsgQ::AddMessageToPendingList(PENDING_REQUEST request) {
    HGLOBAL h = NewCell(request, "AddMessageToPendingList");
    if (!h) return;
    if (m_hTail) {
        if (auto* tail = static_cast<PENDING_CELL*>(GlobalLock(m_hTail))) {
            tail->hNext = HandleToField(h);
            GlobalUnlock(m_hTail);
        } else {
            // The tail went bad: keep what can still be reached and report it.
            AfxMessageBox("Error in allocating memory in AddMessageToPendingList ");
            // The new cell was never linked, so it is freed here, and head, tail and count stay as
            // they were.
            GlobalFree(h);
            return;
        }
    } else {
        m_hHead = h;
    }
    m_hTail = h;
    ++m_nCount;
}

void CPendingMsgQ::ReturnMessageToHead(const PENDING_REQUEST& request) {
    HGLOBAL h = NewCell(request, "ReturnMessageToHead");
    if (!h) return;
    if (auto* cell = static_cast<PENDING_CELL*>(GlobalLock(h))) {
        cell->hNext = HandleToField(m_hHead);
        GlobalUnlock(h);
    }
    m_hHead = h;
    // In an empty queue the new cell is also the tail. With a null tail the next append would take
    // the queue for empty and overwrite the head.
    if (!m_hTail) m_hTail = h;
    ++m_nCount;
}

// With three requests waiting it returns 2. Taking the last one returns 0, and so does an empty
// queue, which leaves data and length untouched.
int CPendingMsgQ::GetMessageFromList(char* data, int32_t* length) {
    if (!m_hHead) {
        m_nCount = 0;
        return 0;
    }
    PENDING_CELL* cell = LockCell(m_hHead, "Block has been discarded ", "Error in GlobalSize (GetMessageFromList) %d",
                                  "Error in GlobalLock (GetMessageFromList)");
    if (!cell) return -1;
    if (data) std::memcpy(data, cell->cData, sizeof cell->cData);
    if (length) *length = cell->nLength;
    // The link must be read before the block that holds it is freed.
    HGLOBAL next = FieldToHandle(cell->hNext);
    GlobalUnlock(m_hHead);
    GlobalFree(m_hHead);
    m_hHead = next;
    // A tail left behind would make the next append write into the freed cell.
    if (!m_hHead) m_hTail = nullptr;
    if (m_nCount > 0) --m_nCount;
    return m_nCount;
}

void CPendingMsgQ::DeleteList() {
    while (m_hHead) {
        PENDING_CELL* cell = LockCell(m_hHead, "Block has been discarded (DeleteList)", "Error in GlobalSize (DeleteList) %d",
                                      "Error in GlobalLock (DeleteList)");
        if (!cell) {
            // An unreadable cell ends the walk; free it so that nothing stays allocated.
            GlobalFree(m_hHead);
            break;
        }
        HGLOBAL next = FieldToHandle(cell->hNext);
        GlobalUnlock(m_hHead);
        GlobalFree(m_hHead);
        m_hHead = next;
        if (m_nCount > 0) --m_nCount;
    }
    // After an early break the head still names a freed block, so it is cleared here.
    m_hHead = m_hTail = nullptr;
    m_nCount = 0;
}
