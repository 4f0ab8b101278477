// The fields of a window-table entry beside its window: layout height, listed and free flags.
#include "session/appsession.h"

namespace {
// Reads and writes single fields of a window-table entry, addressed by window type and slot. Each
// accessor takes the window lock first and then has InRange test both indexes, so that the test
// and the access fall under one hold of the lock. With a bad index a setter does nothing and a
// getter returns 0.
bool InRange(int type, int slot, const std::array<std::vector<TASK_INFO>, kWindowTypeCount>& table) {
    return type >= 0 && type < kWindowTypeCount && slot >= 0 &&
           slot < static_cast<int>(table[static_cast<size_t>(type)].size());
}
}  // namespace

void CAppSession::SetWindowLayoutHeight(int type, int slot, int32_t height) {
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    if (InRange(type, slot, m_WindowTable)) m_WindowTable[static_cast<size_t>(type)][static_cast<size_t>(slot)].nHeight = height;
}

int32_t CAppSession::GetWindowLayoutHeight(int type, int slot) const {
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    return InRange(type, slot, m_WindowTable) ? m_WindowTable[static_cast<size_t>(type)][static_cast<size_t>(slot)].nHeight : 0;
}

void CAppSession::SetWindowListed(int type, int slot, uint8_t listed) {
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    if (InRange(type, slot, m_WindowTable)) m_WindowTable[static_cast<size_t>(type)][static_cast<size_t>(slot)].cListed = listed;
}

uint8_t CAppSession::GetWindowListed(int type, int slot) const {
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    return InRange(type, slot, m_WindowTable) ? m_WindowTable[static_cast<size_t>(type)][static_cast<size_t>(slot)].cListed : 0;
}

// Zero comes back both for an entry whose nFree is 0 and for an index outside the table; a caller
// cannot tell them apart.
BOOL CAppSession::IsWindowFree(int type, int slot) const {
    std::lock_guard<std::recursive_mutex> guard(m_windowLock);
    return InRange(type, slot, m_WindowTable) ? m_WindowTable[static_cast<size_t>(type)][static_cast<size_t>(slot)].nFree : 0;
}
