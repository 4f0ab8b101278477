// Requests that may not go to the host yet, kept in a chain of movable global blocks.
#pragma once

#include <cstdint>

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
    // A head block that is unusable is reported and stays in the queue (the result is then -1).
    int GetMessageFromList(char* data, int32_t* length);
    // Puts a request taken out back at the head, so that it goes first next time.
    void ReturnMessageToHead(const PENDING_REQUEST& request);
    int GetCount() const { return m_nCount; }
    void DeleteList();

private:
    HGLOBAL NewCell(const PENDING_REQUEST& request, const char* caller);

    HGLOBAL m_hHead = nullptr;
    HGLOBAL m_hTail = nullptr;
    int m_nCount = 0;
};
