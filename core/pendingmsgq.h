// Requests that may not go to the host yet, kept in a chain of movable global blocks.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/wintypes.h"

// One waiting request: its length and 1024 bytes of request data (zero filled behind it).
struct PENDING_REQUEST {
    int32_t nLength;
    char cData[1024];
};
static_assert(sizeof(PENDING_REQUEST) == 1028);

class CPendingMsgQ {
public:
    CPendingMsgQ() = default;
    ~CPendingMsgQ();
    CPendingMsgQ(const CPendingMsgQ&) = delete;
    CPendingMsgQ& operator=(const CPendingMsgQ&) = delete;

    // Appends the request at the tail; on an allocation failure it is reported and dropped.
    void AddMessageToPendingList(PENDING_REQUEST request);
    // Takes the head request out into data (1024 bytes) and length; returns how many are left.
    // A cell that cannot be read is reported once, unlinked and freed, and the next one is taken
    // instead; -1 when only such cells were left (nothing was taken, the queue is then empty).
    int GetMessageFromList(char* data, int32_t* length);
    // Puts a request taken out back at the head, so that it goes first next time.
    void ReturnMessageToHead(const PENDING_REQUEST& request);
    int GetCount() const { return static_cast<int>(m_cells.size()); }
    void DeleteList();
    // The handle of the index-th cell from the head, null past the end (tests).
    HGLOBAL GetCellHandle(int index) const;

private:
    HGLOBAL NewCell(const PENDING_REQUEST& request);
    // Writes the link of the cell in front of another (the layout of a cell keeps it).
    static void Link(HGLOBAL cell, HGLOBAL next);

    // The cells from head to tail. The queue keeps their order itself, so that a cell that went
    // bad does not lose the cells behind it.
    std::deque<HGLOBAL> m_cells;
};
