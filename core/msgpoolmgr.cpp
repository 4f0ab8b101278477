#include "core/msgpoolmgr.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/wipe.h"

namespace {
std::atomic<int> g_nextPoolId{1};

// Nodes that outlived their pool, until their holders give them back. Kept reachable (and never
// destroyed) so that a node nobody gives back stays what it was before: pool memory of the run.
std::mutex g_orphanLock;
std::unordered_set<POOL_NODE*>& Orphans() {
    static auto* orphans = new std::unordered_set<POOL_NODE*>;
    return *orphans;
}

// Every pool's link, never destroyed (see POOL_LINK). The lock is taken only when a pool is made.
std::mutex g_linksLock;
POOL_LINK* NewLink() {
    static auto* links = new std::vector<std::unique_ptr<POOL_LINK>>;
    std::lock_guard<std::mutex> guard(g_linksLock);
    links->push_back(std::make_unique<POOL_LINK>());
    return links->back().get();
}

std::atomic<void (*)(const POOL_NODE*)> g_freedHook{nullptr};

// Gives nodes of one pool back to it under the pool's own lock, or frees them when it has gone
// (the pool marked them orphans under the same lock before it went).
void ReturnToPool(POOL_LINK* link, POOL_NODE* const* nodes, int count) {
    if (count <= 0 || !link) return;
    {
        std::lock_guard<std::mutex> guard(link->lock);
        if (link->pool) {
            link->pool->GiveBackManyLocked(nodes, count);
            return;
        }
    }
    for (int i = 0; i < count; ++i) FreeOrphanNode(nodes[i]);
}

// Nodes handed out and given back by one thread, each written by that thread alone (a plain store,
// no locked add), read by CountHeldPoolNodes. A thread's counts move to the retired ones when it
// ends, under the list's lock.
struct HeldShard {
    std::atomic<uint64_t> taken{0};
    std::atomic<uint64_t> given{0};
};
std::mutex g_heldShardsLock;
std::vector<HeldShard*>& HeldShards() {
    static auto* shards = new std::vector<HeldShard*>;
    return *shards;
}
// Counts of ended threads, and of a thread's last takes and give-backs after its cache went.
std::atomic<uint64_t> g_retiredTaken{0};
std::atomic<uint64_t> g_retiredGiven{0};

inline void BumpOwnCount(std::atomic<uint64_t>& count) {
    count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

// Free nodes kept by one thread, per pool: the thread that releases a node's last hold keeps it,
// and the thread that takes one takes it from its own cache, so the hot path shares no lock.
// Nodes move to and from the pools in batches.
constexpr int kCacheBatch = 32;
constexpr int kCacheMost = 2 * kCacheBatch;
constexpr int kCachedPools = 8;

struct NodeCache {
    struct Entry {
        POOL_LINK* link = nullptr;
        std::vector<POOL_NODE*> nodes;
    };
    Entry entries[kCachedPools];
    int next = 0;  // the entry replaced when a ninth pool comes
    // The entry used last: a thread mostly takes and gives back nodes of one pool in a row.
    Entry* last = &entries[0];
    HeldShard held;

    NodeCache() {
        std::lock_guard<std::mutex> guard(g_heldShardsLock);
        HeldShards().push_back(&held);
    }
    ~NodeCache();
    Entry& For(POOL_LINK* link) {
        if (last->link == link) return *last;
        last = &Find(link);
        return *last;
    }
    Entry& Find(POOL_LINK* link) {
        for (Entry& e : entries)
            if (e.link == link) return e;
        for (Entry& e : entries) {
            if (!e.link) {
                e.link = link;
                return e;
            }
        }
        Entry& e = entries[next];
        next = (next + 1) % kCachedPools;
        Flush(e, 0);
        e.link = link;
        return e;
    }
    // Leaves keep nodes in the entry.
    static void Flush(Entry& e, size_t keep) {
        if (e.nodes.size() <= keep) return;
        ReturnToPool(e.link, e.nodes.data() + keep, static_cast<int>(e.nodes.size() - keep));
        e.nodes.resize(keep);
    }
};

thread_local NodeCache t_cache;
thread_local bool t_cacheGone = false;  // trivially destroyed: still readable after t_cache went
// t_cache once made, null before and after: read with no guard of t_cache's construction, which
// every take and give-back of a node would otherwise check.
constinit thread_local NodeCache* t_cacheMade = nullptr;

NodeCache::~NodeCache() {
    for (Entry& e : entries) Flush(e, 0);
    {
        std::lock_guard<std::mutex> guard(g_heldShardsLock);
        auto& shards = HeldShards();
        shards.erase(std::remove(shards.begin(), shards.end(), &held), shards.end());
        g_retiredTaken.fetch_add(held.taken.load(std::memory_order_relaxed), std::memory_order_release);
        g_retiredGiven.fetch_add(held.given.load(std::memory_order_relaxed), std::memory_order_release);
    }
    t_cacheMade = nullptr;
    t_cacheGone = true;
}

[[gnu::noinline]] NodeCache* MakeCache() {
    if (t_cacheGone) return nullptr;
    t_cacheMade = &t_cache;
    return t_cacheMade;
}

inline NodeCache* Cache() {
    if (NodeCache* cache = t_cacheMade) return cache;
    return MakeCache();
}

void CountTakenNode(NodeCache* cache) {
    if (cache) BumpOwnCount(cache->held.taken);
    else g_retiredTaken.fetch_add(1, std::memory_order_release);
}

void CountGivenNode(NodeCache* cache) {
    if (cache) BumpOwnCount(cache->held.given);
    else g_retiredGiven.fetch_add(1, std::memory_order_release);
}

// A node marked secret loses its bytes before anything else can see it again.
void WipeIfMarked(POOL_NODE* node) {
    if (!node->bWipeOnRelease) return;
    WipeSecret(node->pBlock, static_cast<size_t>(node->nBlockSize));
    node->bWipeOnRelease = false;
    node->nZeroFrom = 0;
}

// Zeroes the block from keep on, for a taker that writes the first keep bytes (and whatever else
// it likes: from now on nothing is known of the rest).
inline void Clear(POOL_NODE* node, int keep) {
    const int from = std::clamp(keep, 0, node->nBlockSize);
    const int to = std::clamp(node->nZeroFrom, 0, node->nBlockSize);
    if (to > from) std::memset(node->pBlock + from, 0, static_cast<size_t>(to - from));
    node->nZeroFrom = node->nBlockSize;
}
}  // namespace

void SetPoolNodeWipeOnRelease(POOL_NODE* node) {
    if (node) node->bWipeOnRelease = true;
}

void SetPoolNodeReadOnly(POOL_NODE* node, int written) {
    if (node) node->nZeroFrom = std::clamp(written, 0, node->nBlockSize);
}

void CMsgPoolMgr::BlockFree::operator()(uint8_t* p) const {
    std::free(p);
}

CMsgPoolMgr::CMsgPoolMgr(int blockSize, int maxCount)
    : m_nMaxCount(maxCount), m_link(NewLink()), m_nPoolId(g_nextPoolId.fetch_add(1)), m_nBlockSize(blockSize) {
    std::lock_guard<std::mutex> guard(m_link->lock);
    m_link->pool = this;
    m_link->poolId = m_nPoolId;
}

CMsgPoolMgr::~CMsgPoolMgr() {
    // Under the link's lock: a thread giving nodes back finds the pool whole, or gone with every
    // node it holds already an orphan.
    std::lock_guard<std::mutex> guard(m_link->lock);
    m_link->pool = nullptr;
    std::lock_guard<std::mutex> orphanGuard(g_orphanLock);
    // A node out of the free list is held, whatever its taken mark says: a taker marks reused
    // nodes after letting go of the lock, and nothing orders that write before this read.
    const std::unordered_set<const POOL_NODE*> inFreeList(m_free.begin(), m_free.end());
    std::unordered_set<uint8_t*> held;
    for (auto& node : m_nodes) {
        if (inFreeList.count(node.get())) continue;
        node->bOrphan.store(true, std::memory_order_release);
        held.insert(node->pBlock);
        Orphans().insert(node.release());  // the holder's (or a thread cache's) from now on
    }
    for (auto& block : m_blocks)
        if (held.count(block.get())) (void)block.release();
}

bool FreeOrphanNode(POOL_NODE* node) {
    if (!node || !node->bOrphan.load(std::memory_order_acquire)) return false;
    {
        std::lock_guard<std::mutex> guard(g_orphanLock);
        Orphans().erase(node);
    }
    std::free(node->pBlock);
    delete node;
    return true;
}

POOL_NODE* CMsgPoolMgr::NewNodeLocked() {
    if (m_nMaxCount != -1 && m_nMaxCount <= static_cast<int>(m_nodes.size())) return nullptr;
    auto* raw = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(m_nBlockSize), 1));
    if (!raw) return nullptr;
    m_blocks.emplace_back(raw);
    auto node = std::make_unique<POOL_NODE>();
    node->pBlock = raw;
    node->nPoolId = m_nPoolId;
    node->nBlockSize = m_nBlockSize;
    node->pLink = m_link;
    node->bTaken = true;
    m_nodes.push_back(std::move(node));
    return m_nodes.back().get();
}

POOL_NODE* CMsgPoolMgr::TakeLocked(bool* reused) {
    *reused = !m_free.empty();
    if (!*reused) return NewNodeLocked();
    POOL_NODE* node = m_free.front();
    m_free.pop_front();
    node->bTaken = true;
    return node;
}

POOL_NODE* CMsgPoolMgr::Take(int keep) {
    std::lock_guard<std::mutex> guard(m_link->lock);
    bool reused = false;
    POOL_NODE* node = TakeLocked(&reused);
    if (!node) return nullptr;
    Clear(node, keep);
    node->nRefs.store(1, std::memory_order_relaxed);
    return node;
}

// The free list holds pointers, so the lock covers no touch of a node: a node given back by
// another thread is still in that thread's cache, and reading it under the lock would hold up every
// thread that gives back or takes meanwhile.
int CMsgPoolMgr::TakeMany(POOL_NODE** out, int count) {
    int reusedCount = 0;
    int n = 0;
    {
        std::lock_guard<std::mutex> guard(m_link->lock);
        reusedCount = static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(count, 0)), m_free.size()));
        std::copy_n(m_free.begin(), reusedCount, out);
        m_free.erase(m_free.begin(), m_free.begin() + reusedCount);
        for (n = reusedCount; n < count; ++n) {
            out[n] = NewNodeLocked();
            if (!out[n]) break;
        }
    }
    // Out of the free list, so no other thread reaches them: marked without the lock.
    for (int i = 0; i < reusedCount; ++i) out[i]->bTaken = true;
    return n;
}

void CMsgPoolMgr::AppendFreeLocked(POOL_NODE* node) {
    node->bTaken = false;
    node->nRefs.store(0, std::memory_order_relaxed);
    m_free.push_back(node);
}

int CMsgPoolMgr::GiveBack(POOL_NODE* node) {
    if (node) WipeIfMarked(node);
    if (FreeOrphanNode(node)) return 0;
    if (!node || node->nPoolId != m_nPoolId) return 0;
    std::lock_guard<std::mutex> guard(m_link->lock);
    if (!node->bTaken) return 0;  // already back in the free list
    AppendFreeLocked(node);
    return 1;
}

void CMsgPoolMgr::GiveBackMany(POOL_NODE* const* nodes, int count) {
    std::lock_guard<std::mutex> guard(m_link->lock);
    GiveBackManyLocked(nodes, count);
}

void CMsgPoolMgr::GiveBackManyLocked(POOL_NODE* const* nodes, int count) {
    for (int i = 0; i < count; ++i) {
        if (nodes[i]->nPoolId == m_nPoolId && nodes[i]->bTaken) AppendFreeLocked(nodes[i]);
    }
}

size_t CountOrphanNodes() {
    std::lock_guard<std::mutex> guard(g_orphanLock);
    return Orphans().size();
}

int CMsgPoolMgr::GetCreatedCount() const {
    std::lock_guard<std::mutex> guard(m_link->lock);
    return static_cast<int>(m_nodes.size());
}

int CMsgPoolMgr::GetFreeCount() const {
    std::lock_guard<std::mutex> guard(m_link->lock);
    return static_cast<int>(m_free.size());
}

int CMsgPoolMgr::GetUnheldCount() const {
    std::lock_guard<std::mutex> guard(m_link->lock);
    int n = 0;
    for (const auto& node : m_nodes) n += node->nRefs.load(std::memory_order_acquire) == 0 ? 1 : 0;
    return n;
}

void SetPoolNodeHolders(POOL_NODE* node, int holders) {
    if (!node) return;
    if (holders <= 0) {
        ReleasePoolNodeHold(node);
        return;
    }
    node->nRefs.store(holders, std::memory_order_release);
}

void SetPoolNodeFreedHook(void (*hook)(const POOL_NODE* node)) { g_freedHook = hook; }

int EndSharedPoolNodeRelease(POOL_NODE* node, int32_t before) {
    if (before <= 0) {
        node->nRefs.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    GivePoolNodeBack(node);
    return 1;
}

void GivePoolNodeBack(POOL_NODE* node) {
    WipeIfMarked(node);
    NodeCache* cache = Cache();
    CountGivenNode(cache);
    if (auto hook = g_freedHook.load(std::memory_order_relaxed)) hook(node);
    if (node->bOrphan.load(std::memory_order_acquire) && FreeOrphanNode(node)) return;
    if (!cache) {
        ReturnToPool(node->pLink, &node, 1);  // the thread is ending: straight back
        return;
    }
    NodeCache::Entry& e = cache->For(node->pLink);
    e.nodes.push_back(node);
    if (e.nodes.size() > static_cast<size_t>(kCacheMost)) NodeCache::Flush(e, kCacheBatch);
}

namespace {
// The lines a take will write, asked for before it comes: a cached node was last read by the
// threads it was posted to, and its taker would wait on each line it clears or fills. The node
// after next is asked for whole; the next one (asked for at the take before) gives its block's
// lines up to what its last message left there, as the next message is mostly of that size.
constexpr int kBlockLinesAhead = 8;
inline void FetchNextNodes(const std::vector<POOL_NODE*>& nodes) {
    const size_t n = nodes.size();
    if (n >= 2) __builtin_prefetch(nodes[n - 2], 1);
    if (n == 0) return;
    const POOL_NODE* next = nodes[n - 1];
    const int lines = std::clamp((next->nZeroFrom + 63) / 64, 1, kBlockLinesAhead);
    for (int line = 0; line < lines; ++line) __builtin_prefetch(next->pBlock + 64 * line, 1);
}
}  // namespace

POOL_NODE* TakeCachedPoolNode(CMsgPoolMgr& pool, int keep, int holders) {
    NodeCache* cache = Cache();
    if (!cache) {
        // The thread is ending (its cache is gone): straight from the pool, with all its holders.
        POOL_NODE* node = pool.Take(keep);
        if (node) {
            node->nRefs.store(holders, std::memory_order_relaxed);
            CountTakenNode(nullptr);
        }
        return node;
    }
    NodeCache::Entry& e = cache->For(pool.GetLink());
    for (;;) {
        if (e.nodes.empty()) {
            POOL_NODE* batch[kCacheBatch];
            const int n = pool.TakeMany(batch, kCacheBatch);
            if (n == 0) return nullptr;
            // Taken in the pool's order, handed out in the same order.
            e.nodes.assign(std::make_reverse_iterator(batch + n), std::make_reverse_iterator(batch));
        }
        POOL_NODE* node = e.nodes.back();
        e.nodes.pop_back();
        // Its pool went while the node sat here.
        if (node->bOrphan.load(std::memory_order_acquire) && FreeOrphanNode(node)) continue;
        FetchNextNodes(e.nodes);
        Clear(node, keep);
        // Nobody else reaches the node before the taker posts it.
        node->nRefs.store(holders, std::memory_order_relaxed);
        CountTakenNode(cache);
        return node;
    }
}

// Every give-back read before any take: a give-back counted comes after its node's take (the node
// reached its last holder through a post), so that take is seen too and no held node is missed.
long CountHeldPoolNodes() {
    std::lock_guard<std::mutex> guard(g_heldShardsLock);
    uint64_t given = g_retiredGiven.load(std::memory_order_acquire);
    for (const HeldShard* s : HeldShards()) given += s->given.load(std::memory_order_acquire);
    uint64_t taken = g_retiredTaken.load(std::memory_order_acquire);
    for (const HeldShard* s : HeldShards()) taken += s->taken.load(std::memory_order_acquire);
    return static_cast<long>(taken - given);
}

void FlushPoolNodeCache(const int* poolIds, int count) {
    NodeCache* cache = Cache();
    if (!cache) return;
    for (int i = 0; i < count; ++i) {
        for (NodeCache::Entry& e : cache->entries) {
            if (!e.link || e.link->poolId != poolIds[i]) continue;
            NodeCache::Flush(e, 0);
            e.link = nullptr;
        }
    }
}
