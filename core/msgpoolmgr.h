// One fixed-size pool of message blocks.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "core/poolnode.h"

// Marks a node just taken so that its last release zeroes its block (see bWipeOnRelease).
void SetPoolNodeWipeOnRelease(POOL_NODE* node);
// Says of a node just filled that nothing past its first written bytes is non-zero and that its
// holders only read it (a shared message): its next taker need not clear the rest of the block.
void SetPoolNodeReadOnly(POOL_NODE* node, int written);
// Frees a node that outlived its pool; false (nothing done) for any other node.
bool FreeOrphanNode(POOL_NODE* node);
// Nodes that outlived their pool and were not given back yet.
size_t CountOrphanNodes();
// Sets the number of holders of a node just taken (one per window it is posted to); 0 gives it back.
void SetPoolNodeHolders(POOL_NODE* node, int holders);
// Called with each node whose last hold was released (tests; null: none).
void SetPoolNodeFreedHook(void (*hook)(const POOL_NODE* node));
// Nodes handed out by TakeCachedPoolNode and not given back yet by their last holder, over every
// pool: messages on their way or being handled. Each thread counts its own takes and give-backs,
// so the count costs the hot path no shared write; reading it never undercounts a node still held.
long CountHeldPoolNodes();

class CMsgPoolMgr;

// What a pool's nodes and the threads' caches of free nodes know of their pool: its lock, and the
// pool while it lives. Made with the pool and kept for the run (three per pool manager), so that a
// thread gives nodes back without a process-wide look-up, also after the pool has gone.
struct POOL_LINK {
    std::mutex lock;
    CMsgPoolMgr* pool = nullptr;  // null once the pool has gone; under lock
    int poolId = 0;
};

class CMsgPoolMgr {
public:
    // maxCount -1: unlimited.
    CMsgPoolMgr(int blockSize, int maxCount);
    // Frees every free node; nodes still held become orphans, so a late give-back never reads
    // freed memory.
    ~CMsgPoolMgr();
    CMsgPoolMgr(const CMsgPoolMgr&) = delete;
    CMsgPoolMgr& operator=(const CMsgPoolMgr&) = delete;

    // Head of the free list, else a new zero-filled node while the maximum allows; null otherwise.
    // A reused block is cleared from byte keep to its end, so that nothing of the message it
    // last held shows behind the keep bytes the taker writes.
    POOL_NODE* Take(int keep = 0);
    // 1 when the node is this pool's, was taken, and now waits at the tail of the free list. An
    // orphan is freed instead (0).
    int GiveBack(POOL_NODE* node);
    // Up to count nodes under one lock, for a thread's cache (blocks not cleared); the number taken.
    int TakeMany(POOL_NODE** out, int count);
    // The nodes of a thread's cache back to the tail of the free list, under one lock; Locked:
    // the caller holds the link's lock.
    void GiveBackMany(POOL_NODE* const* nodes, int count);
    void GiveBackManyLocked(POOL_NODE* const* nodes, int count);

    int GetPoolId() const { return m_nPoolId; }
    POOL_LINK* GetLink() const { return m_link; }
    int GetBlockSize() const { return m_nBlockSize; }
    int GetCreatedCount() const;
    int GetFreeCount() const;
    // Nodes that nobody holds: in the free list or in a thread's cache of free nodes.
    int GetUnheldCount() const;

private:
    struct BlockFree {
        void operator()(uint8_t* p) const;
    };
    POOL_NODE* NewNodeLocked();
    // The free list's head, else a new node; reused says which.
    POOL_NODE* TakeLocked(bool* reused);
    void AppendFreeLocked(POOL_NODE* node);

    int m_nMaxCount;
    POOL_LINK* m_link;  // its lock is the pool's
    int m_nPoolId;
    std::vector<std::unique_ptr<POOL_NODE>> m_nodes;
    std::vector<std::unique_ptr<uint8_t, BlockFree>> m_blocks;
    int m_nBlockSize;
    // Free nodes, the oldest first.
    std::deque<POOL_NODE*> m_free;
};

// A node of pool (taken through the calling thread's cache of free nodes); its block holds zeros
// from keep on, and it has holders holders (one by default).
POOL_NODE* TakeCachedPoolNode(CMsgPoolMgr& pool, int keep, int holders = 1);
// Gives the calling thread's cached nodes of these pools back to them (before the pools go).
void FlushPoolNodeCache(const int* poolIds, int count);
