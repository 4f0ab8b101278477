#include "core/zpmemorymgr.h"

#include <algorithm>
#include <atomic>
#include <cstring>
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
    CMsgPoolMgr* pool = PoolFor(length);
    // The caller writes the first length bytes; the rest of a reused block is cleared.
    return pool ? TakeCachedPoolNode(*pool, length) : nullptr;
}

namespace {
// A message's copy in 32-byte pieces, the last overlapping: left to itself the compiler copies a
// message of unknown length with a string instruction whose start costs more than the copy.
void CopyMessage(uint8_t* to, const uint8_t* from, size_t n) {
    if (n < 32) {
        std::memcpy(to, from, n);
        return;
    }
    for (size_t i = 0; i + 32 < n; i += 32) std::memcpy(to + i, from + i, 32);
    std::memcpy(to + n - 32, from + n - 32, 32);
}
}  // namespace

POOL_NODE* CZPMemoryMgr::AllocateShared(const void* data, int length, int holders) {
    CMsgPoolMgr* pool = PoolFor(length);
    if (!pool) return nullptr;
    length = std::max(length, 0);
    POOL_NODE* node = TakeCachedPoolNode(*pool, length, holders);
    if (!node) return nullptr;
    if (length > 0 && data) CopyMessage(node->pBlock, static_cast<const uint8_t*>(data), static_cast<size_t>(length));
    SetPoolNodeReadOnly(node, length);  // its holders only read it
    return node;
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
}  // namespace

std::atomic<CZPMemoryMgr*> zpmemory_detail::g_mgr{nullptr};

CZPMemoryMgr* zpmemory_detail::CreateZPMemoryMgr() {
    std::lock_guard<std::mutex> guard(g_mgrLock);
    CZPMemoryMgr* mgr = g_mgr.load(std::memory_order_relaxed);
    if (!mgr) {
        mgr = new CZPMemoryMgr();
        g_mgr.store(mgr, std::memory_order_release);
    }
    return mgr;
}

void DeleteZPMemoryMgr() {
    std::lock_guard<std::mutex> guard(g_mgrLock);
    delete zpmemory_detail::g_mgr.exchange(nullptr);
}

void ReleasePoolNode(POOL_NODE* node) { ReleasePoolNodeHold(node); }
