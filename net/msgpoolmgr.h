// One fixed-size pool of message blocks.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// The handle passed in lParam: a data block with its pool id and capacity.
struct POOL_NODE {
    uint8_t* pBlock = nullptr;
    int32_t nPoolId = 0;
    int32_t nBlockSize = 0;
    // Set while the node is out of its pool's free list (with a holder, or in a thread's cache of
    // free nodes); a second give-back of the same node is refused.
    bool bTaken = false;
    // Its pool was destroyed while the node was out (a post still queued at the end of the run):
    // the node and its block are freed by FreeOrphanNode when it comes back.
    std::atomic<bool> bOrphan{false};
    // Holders of a taken node: one per window a shared message was posted to. The last release
    // gives it back.
    std::atomic<int32_t> nRefs{0};
    // Set by a poster whose data carries a secret (a password bound for the host): the last
    // release zeroes the whole block, whichever path releases it (handled, dropped with its
    // window or queue, freed by the channel after sending), before the node can be reused.
    bool bWipeOnRelease = false;
    // Every byte of the block from here to its end is zero; the block's size when that is not
    // known (a holder may write). A taker clears only up to here.
    int32_t nZeroFrom = 0;
};

// The data block of a pool node, or null for a null node.
uint8_t* GetPoolNodeBlock(const POOL_NODE* node);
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
// Drops one hold; the last gives the node back to its pool through the calling thread's cache of
// free nodes (no lock shared with other threads), or frees it when its pool has gone. Returns 1
// when this was the last hold, 0 otherwise (also for a node no one holds: a second release).
int ReleasePoolNodeHold(POOL_NODE* node);
// Called with each node whose last hold was released (tests; null: none).
void SetPoolNodeFreedHook(void (*hook)(const POOL_NODE* node));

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
    // The nodes of a thread's cache back to the tail of the free list, under one lock.
    void GiveBackMany(POOL_NODE* const* nodes, int count);

    int GetPoolId() const { return m_nPoolId; }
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
    mutable std::mutex m_lock;
    int m_nPoolId;
    std::vector<std::unique_ptr<POOL_NODE>> m_nodes;
    std::vector<std::unique_ptr<uint8_t, BlockFree>> m_blocks;
    int m_nBlockSize;
    // Free nodes, the oldest first.
    std::deque<POOL_NODE*> m_free;
};

// A node of pool (taken through the calling thread's cache of free nodes); its block holds zeros
// from keep on, and it has one holder.
POOL_NODE* TakeCachedPoolNode(CMsgPoolMgr& pool, int keep);
// Gives the calling thread's cached nodes of these pools back to them (before the pools go).
void FlushPoolNodeCache(const int* poolIds, int count);
