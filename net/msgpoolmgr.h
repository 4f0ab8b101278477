// One fixed-size pool of message blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The handle passed in lParam: a data block with its pool id and capacity.
struct POOL_NODE {
    uint8_t* pBlock = nullptr;
    POOL_NODE* pNext = nullptr;
    int32_t nPoolId = 0;
    int32_t nBlockSize = 0;
    // Set while a holder owns the node; a second give-back of the same node is refused.
    bool bTaken = false;
    // Its pool was destroyed while the node was held (a post still queued at the end of the run):
    // the node and its block are the holder's, freed by FreeOrphanNode when it gives them back.
    bool bOrphan = false;
};

// The data block of a pool node, or null for a null node.
uint8_t* GetPoolNodeBlock(const POOL_NODE* node);
// Frees a node that outlived its pool; false (nothing done) for any other node.
bool FreeOrphanNode(POOL_NODE* node);
// Nodes that outlived their pool and were not given back yet.
size_t CountOrphanNodes();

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

    int GetPoolId() const { return m_nPoolId; }
    int GetBlockSize() const { return m_nBlockSize; }
    int GetCreatedCount() const;
    int GetFreeCount() const;

private:
    struct BlockFree {
        void operator()(uint8_t* p) const;
    };

    int m_nMaxCount;
    mutable std::mutex m_lock;
    int m_nPoolId;
    std::vector<std::unique_ptr<POOL_NODE>> m_nodes;
    std::vector<std::unique_ptr<uint8_t, BlockFree>> m_blocks;
    int m_nBlockSize;
    POOL_NODE* m_pFreeHead = nullptr;
    POOL_NODE* m_pFreeTail = nullptr;
    int m_nFreeCount = 0;
};
