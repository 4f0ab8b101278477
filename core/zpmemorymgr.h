// The buffer-pool manager of message memory: pools of 128, 512 and 1024 bytes.
#pragma once

#include <atomic>
#include <map>
#include <memory>

#include "core/msgpoolmgr.h"

// The largest block: longer data cannot be posted.
inline constexpr int kMaxPoolBlock = 1024;

class CZPMemoryMgr {
public:
    CZPMemoryMgr();
    ~CZPMemoryMgr();
    CZPMemoryMgr(const CZPMemoryMgr&) = delete;
    CZPMemoryMgr& operator=(const CZPMemoryMgr&) = delete;

    // A node from the smallest pool that fits (lengths up to 128, 512, 1024); null above 1024.
    // Its block holds zeros from length on.
    POOL_NODE* Allocate(int length);
    // A read-only node holding a copy of length bytes of data (a shared message), with holders
    // holders; its next taker clears only behind the copy. Null above 1024.
    POOL_NODE* AllocateShared(const void* data, int length, int holders);
    // Drops one hold of the node; the last gives it back to the pool named by its pool id (through
    // the calling thread's cache of free nodes). Returns that id (0 for a null node). A node that
    // outlived its pool is freed.
    int Free(POOL_NODE* node);

    CMsgPoolMgr* GetPool(int poolId) const;
    int GetPoolId128() const { return m_nPool128; }
    int GetPoolId512() const { return m_nPool512; }
    int GetPoolId1024() const { return m_nPool1024; }

private:
    CMsgPoolMgr* PoolFor(int length) const {
        if (length <= 128) return m_bySize[0];
        if (length <= 512) return m_bySize[1];
        return length <= kMaxPoolBlock ? m_bySize[2] : nullptr;
    }

    std::map<int, std::unique_ptr<CMsgPoolMgr>> m_pools;
    // The three pools, smallest first, as Allocate picks them without a look-up.
    CMsgPoolMgr* m_bySize[3] = {};
    int m_nPool128 = 0;
    int m_nPool512 = 0;
    int m_nPool1024 = 0;
};

namespace zpmemory_detail {
extern std::atomic<CZPMemoryMgr*> g_mgr;
CZPMemoryMgr* CreateZPMemoryMgr();
}  // namespace zpmemory_detail

// The one pool manager of the process, created on first use. Inline: every post asks for it.
inline CZPMemoryMgr* GetZPMemoryMgr() {
    if (CZPMemoryMgr* mgr = zpmemory_detail::g_mgr.load(std::memory_order_acquire)) return mgr;
    return zpmemory_detail::CreateZPMemoryMgr();
}
// Deletes it at the end of the run (the session object's destructor). Nodes still held then (in
// posts queued on threads that end later) stay valid until they are given back.
void DeleteZPMemoryMgr();
// Drops the hold of a dropped post: the last gives the node back to its pool while it exists, else
// frees the node that outlived it. Never creates the manager; safe while another thread deletes it.
void ReleasePoolNode(POOL_NODE* node);
