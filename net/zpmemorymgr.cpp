#include "net/zpmemorymgr.h"

#include <atomic>
#include <mutex>

CZPMemoryMgr::CZPMemoryMgr() {
    for (int size : {128, 512, kMaxPoolBlock}) {
        auto pool = std::make_unique<CMsgPoolMgr>(size, -1);
        int id = pool->GetPoolId();
        (size == 128 ? m_nPool128 : size == 512 ? m_nPool512 : m_nPool1024) = id;
        m_bySize[size == 128 ? 0 : size == 512 ? 1 : 2] = pool.get();
        m_pools.emplace(id, std::move(pool));
    }
}

CZPMemoryMgr::~CZPMemoryMgr() {
    // What this thread keeps of the pools goes back first; other threads' cached nodes become
    // orphans, freed when those threads come to them.
    const int ids[] = {m_nPool128, m_nPool512, m_nPool1024};
    FlushPoolNodeCache(ids, 3);
}

POOL_NODE* CZPMemoryMgr::Allocate(int length) {
    CMsgPoolMgr* pool;
    if (length <= 128)
        pool = m_bySize[0];
    else if (length <= 512)
        pool = m_bySize[1];
    else if (length <= kMaxPoolBlock)
        pool = m_bySize[2];
    else
        return nullptr;
    // The caller writes the first length bytes; the rest of a reused block is cleared.
    return TakeCachedPoolNode(*pool, length);
}

int CZPMemoryMgr::Free(POOL_NODE* node) {
    if (!node) return 0;
    const int id = node->nPoolId;
    ReleasePoolNodeHold(node);
    return id;
}

CMsgPoolMgr* CZPMemoryMgr::GetPool(int poolId) const {
    auto it = m_pools.find(poolId);
    return it == m_pools.end() ? nullptr : it->second.get();
}

namespace {
std::mutex g_mgrLock;
std::atomic<CZPMemoryMgr*> g_mgr{nullptr};
}  // namespace

CZPMemoryMgr* GetZPMemoryMgr() {
    CZPMemoryMgr* mgr = g_mgr.load(std::memory_order_acquire);
    if (mgr) return mgr;
    std::lock_guard<std::mutex> guard(g_mgrLock);
    mgr = g_mgr.load(std::memory_order_relaxed);
    if (!mgr) {
        mgr = new CZPMemoryMgr();
        g_mgr.store(mgr, std::memory_order_release);
    }
    return mgr;
}

void DeleteZPMemoryMgr() {
    std::lock_guard<std::mutex> guard(g_mgrLock);
    delete g_mgr.exchange(nullptr);
}

void ReleasePoolNode(POOL_NODE* node) { ReleasePoolNodeHold(node); }
