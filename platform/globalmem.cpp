/*
 * Keeps memory blocks in one process-wide table and hands out their numeric ids, cast to HGLOBAL,
 * in place of addresses. GlobalAlloc enters a block under a free id; the other calls turn the
 * handle back into an id and look the block up. The table's mutex guards the map, the next id and
 * the lock counts, but not the bytes a caller reaches through GlobalLock.
 */
#include "platform/globalmem.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

struct Block {
    std::unique_ptr<unsigned char[]> data;
    size_t size = 0;
    // A count for GlobalUnlock and GlobalFlags to report; it does not hold the block in memory, as
    // GlobalFree ignores it.
    UINT lockCount = 0;
};

// Ids start above small integers so that a zero-ish or counted value is never mistaken for a
// handle, and stay below 2^31 so they fit any 32-bit field the callers keep them in.
constexpr uint32_t kFirstId = 0x00010000u;
constexpr uint32_t kLastId = 0x7FFFFFFFu;

struct Table {
    std::mutex mutex;
    std::unordered_map<uint32_t, Block> blocks;
    uint32_t nextId = kFirstId;
};

Table& table() {
    static Table* t = new Table;  // never destroyed: blocks may be freed by static destructors
    return *t;
}

// Returns 0 for a value outside the id range. 0 is never an id, so callers can use it to mean a
// bad handle.
uint32_t IdOf(HGLOBAL mem) {
    const auto v = reinterpret_cast<uintptr_t>(mem);
    if (v < kFirstId || v > kLastId) return 0;
    return static_cast<uint32_t>(v);
}

HGLOBAL HandleOf(uint32_t id) { return reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(id)); }

// The caller must hold t.mutex, and keep it while using the result: another thread's GlobalFree
// could otherwise erase the block.
Block* Find(Table& t, HGLOBAL mem) {
    const uint32_t id = IdOf(mem);
    if (id == 0) return nullptr;
    auto it = t.blocks.find(id);
    return it == t.blocks.end() ? nullptr : &it->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT /*flags*/, size_t size) {
    Block block;
    if (size > 0) {
        // The trailing parentheses zero the bytes, and nothrow turns a failed allocation into a
        // null result. This runs before the mutex is taken, so clearing a large block does not
        // hold up other threads.
        block.data.reset(new (std::nothrow) unsigned char[size]());
        if (!block.data) return nullptr;
    }
    block.size = size;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    // This limit is one less than the number of ids in the range, so at least one id is free and
    // the search below must end.
    if (t.blocks.size() >= kLastId - kFirstId) return nullptr;
    uint32_t id = t.nextId;
    while (t.blocks.count(id) != 0) id = id == kLastId ? kFirstId : id + 1;
    // The search resumes after the id just given, wrapping from kLastId to kFirstId, so a freed id
    // is not handed out again at once.
    t.nextId = id == kLastId ? kFirstId : id + 1;
    t.blocks.emplace(id, std::move(block));
    return HandleOf(id);
}

void* GlobalLock(HGLOBAL mem) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Block* b = Find(t, mem);
    if (b == nullptr || b->size == 0) return nullptr;
    ++b->lockCount;
    return b->data.get();
}

BOOL GlobalUnlock(HGLOBAL mem) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Block* b = Find(t, mem);
    if (b == nullptr || b->lockCount == 0) return FALSE;
    --b->lockCount;
    return b->lockCount > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    Block gone;  // released outside the lock
    {
        Table& t = table();
        std::lock_guard lock(t.mutex);
        const uint32_t id = IdOf(mem);
        auto it = id == 0 ? t.blocks.end() : t.blocks.find(id);
        if (it == t.blocks.end()) return mem;
        // The memory moves into gone before the entry is erased, so erasing frees no bytes and the
        // lock is held only briefly.
        gone = std::move(it->second);
        t.blocks.erase(it);
    }
    return nullptr;
}

size_t GlobalSize(HGLOBAL mem) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const Block* b = Find(t, mem);
    return b == nullptr ? 0 : b->size;
}

UINT GlobalFlags(HGLOBAL mem) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    const Block* b = Find(t, mem);
    if (b == nullptr) return GMEM_INVALID_HANDLE;
    // Capped so that a large count cannot spill into the flag bits: 300 locks are reported as 255.
    UINT flags = b->lockCount > GMEM_LOCKCOUNT ? GMEM_LOCKCOUNT : b->lockCount;
    if (b->size == 0) flags |= GMEM_DISCARDED;
    return flags;
}

namespace platform {

size_t GlobalBlockCount() {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return t.blocks.size();
}

}  // namespace platform
