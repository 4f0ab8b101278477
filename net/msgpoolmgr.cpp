/*
 * Hands out fixed-size memory blocks wrapped in nodes and reuses those given back, oldest first.
 * Take prefers the free list and allocates only while the maximum allows; GiveBack appends to the
 * tail, both under the pool's lock. Nodes still out when the pool is destroyed move to a global
 * orphan set with its own lock, and are freed when they come back.
 */
#include "net/msgpoolmgr.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace {
// Starts at 1, so a node's default id of 0 matches no pool.
std::atomic<int> g_nextPoolId{1};

// Nodes that outlived their pool, until their holders give them back. Kept reachable (and never
// destroyed) so that a node nobody gives back stays what it was before: pool memory of the run.
std::mutex g_orphanLock;
std::unordered_set<POOL_NODE*>& Orphans() {
    static auto* orphans = new std::unordered_set<POOL_NODE*>;
    return *orphans;
}
}

uint8_t* GetPoolNodeBlock(const POOL_NODE* node) {
    return node ? node->pBlock : nullptr;
}

// The blocks come from calloc, so they need free rather than delete.
void CMsgPoolMgr::BlockFree::operator()(uint8_t* p) const {
    std::free(p);
}

CMsgPoolMgr::CMsgPoolMgr(int blockSize, int maxCount)
    : m_nMaxCount(maxCount), m_nPoolId(g_nextPoolId.fetch_add(1)), m_nBlockSize(blockSize) {}

CMsgPoolMgr::~CMsgPoolMgr() {
    // The pool's lock is taken before the orphan lock; FreeOrphanNode runs without the pool's
    // lock, so the two cannot deadlock.
    std::lock_guard<std::mutex> guard(m_lock);
    std::lock_guard<std::mutex> orphanGuard(g_orphanLock);
    std::unordered_set<uint8_t*> held;
    for (auto& node : m_nodes) {
        if (!node->bTaken) continue;
        node->bOrphan = true;
        node->pNext = nullptr;
        held.insert(node->pBlock);
        Orphans().insert(node.release());  // the holder's from now on
    }
    // Blocks are owned apart from their nodes, so a held node's block must be let go too, or it
    // would be freed under its holder.
    for (auto& block : m_blocks)
        if (held.count(block.get())) (void)block.release();
}

bool FreeOrphanNode(POOL_NODE* node) {
    if (!node || !node->bOrphan) return false;
    {
        std::lock_guard<std::mutex> guard(g_orphanLock);
        Orphans().erase(node);
    }
    std::free(node->pBlock);
    delete node;
    return true;
}

POOL_NODE* CMsgPoolMgr::Take(int keep) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_pFreeHead) {
        POOL_NODE* node = m_pFreeHead;
        m_pFreeHead = node->pNext;
        if (!m_pFreeHead) m_pFreeTail = nullptr;
        --m_nFreeCount;
        node->pNext = nullptr;
        node->bTaken = true;
        // With a block size of 512, a keep of 40 clears bytes 40 to 511; a keep of 600 is clamped
        // to 512 and clears nothing.
        const int from = std::clamp(keep, 0, m_nBlockSize);
        std::memset(node->pBlock + from, 0, static_cast<size_t>(m_nBlockSize - from));
        return node;
    }
    // Counts every node created, taken or free; -1 means no limit.
    if (m_nMaxCount != -1 && m_nMaxCount <= static_cast<int>(m_nodes.size())) return nullptr;
    auto* raw = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(m_nBlockSize), 1));
    if (!raw) return nullptr;
    m_blocks.emplace_back(raw);
    auto node = std::make_unique<POOL_NODE>();
    node->pBlock = raw;
    node->nPoolId = m_nPoolId;
    node->nBlockSize = m_nBlockSize;
    node->bTaken = true;
    m_nodes.push_back(std::move(node));
    return m_nodes.back().get();
}

int CMsgPoolMgr::GiveBack(POOL_NODE* node) {
    // Must come first: an orphan's own pool is gone, and the node is deleted here, so it may not
    // be touched afterwards.
    if (FreeOrphanNode(node)) return 0;
    if (!node || node->nPoolId != m_nPoolId) return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!node->bTaken) return 0;  // already back in the free list
    node->bTaken = false;
    node->pNext = nullptr;
    if (m_pFreeTail)
        m_pFreeTail->pNext = node;
    else
        m_pFreeHead = node;
    m_pFreeTail = node;
    ++m_nFreeCount;
    return 1;
}

size_t CountOrphanNodes() {
    std::lock_guard<std::mutex> guard(g_orphanLock);
    return Orphans().size();
}

int CMsgPoolMgr::GetCreatedCount() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_nodes.size());
}

int CMsgPoolMgr::GetFreeCount() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nFreeCount;
}
