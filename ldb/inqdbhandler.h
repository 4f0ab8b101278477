// The inquiry download store: a hidden window that writes the market pictures the host
// broadcasts (market by order and by price, spread market, CCIL market, auction status) into
// the local database, so that the market windows read the latest picture from there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/messages.h"
#include "session/windowtypes.h"

class CInqDBHandler : public CWnd {
public:
    CInqDBHandler() = default;
    ~CInqDBHandler() override;

    // Creates the hidden window on the calling thread and registers it in the window table.
    BOOL Create();

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // WM_HOST_DATA: 1 when the message was taken, 0 when it stopped on an error.
    LRESULT OnHostMessage(WPARAM wParam, LPARAM lParam);

    // Each returns 1 on success and 0 on failure; msg is the whole message of msgLen bytes (header
    // in the PC's order, body in the host's).
    int Store7200(const uint8_t* msg, size_t msgLen);
    int Store7208Market0(const uint8_t* msg, size_t msgLen);
    int Store7208Market1(const uint8_t* msg, size_t msgLen);
    int Store7211(const uint8_t* msg, size_t msgLen);
    int Store7214(const uint8_t* msg, size_t msgLen);
    int Store6581(const uint8_t* msg, size_t msgLen);

    // Set by the first market-0 7208 stored since start-up: from then on the market-by-order
    // inquiry asks the host rather than the store, except for auction books.
    static bool HasStoredMarket0Mbp();
    static void ClearStoredMarket0Mbp();  // test equipment: a fresh start-up

    // Messages stored by each of the latest 7208 batches, oldest first; at most kKeptBatchSizes
    // are kept (test equipment).
    static constexpr size_t kKeptBatchSizes = 16;
    const std::vector<int>& BatchSizes() const { return m_BatchSizes; }
    // Messages all the 7208 batches took since the window was made (test equipment: the kept
    // sizes cannot count a run of more than kKeptBatchSizes batches).
    int64_t MessagesTakenInBatches() const { return m_nTakenInBatches; }

private:
    int StoreBatch7208(WPARAM wParam, LPARAM lParam, const uint8_t* msg, size_t msgLen);

    bool m_bRegistered = false;
    std::vector<int> m_BatchSizes;
    int64_t m_nTakenInBatches = 0;
};
