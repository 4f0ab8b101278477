// The handle of a message block passed in lParam, and the release of its holds: the part of the
// message memory that every handler of a message calls, kept inline.
#pragma once

#include <atomic>
#include <cstdint>

struct POOL_LINK;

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
    // Its pool's link, which outlives the pool: a thread gives the node back without looking the
    // pool up.
    POOL_LINK* pLink = nullptr;
};

// The data block of a pool node, or null for a null node.
inline uint8_t* GetPoolNodeBlock(const POOL_NODE* node) { return node ? node->pBlock : nullptr; }

// What the last release does: the block is wiped when marked, and the node goes back to its pool
// through the calling thread's cache of free nodes (no lock shared with other threads), or is
// freed when its pool has gone.
void GivePoolNodeBack(POOL_NODE* node);
// The end of a release whose locked decrement found before holds: the last gives the node back
// (1); a count that was already zero (a second release) is put back (0).
int EndSharedPoolNodeRelease(POOL_NODE* node, int32_t before);

// Adds holds to a node the caller holds (a window passing a shared message on to others, one
// hold per window, before the first post).
inline void AddPoolNodeHolds(POOL_NODE* node, int holds) {
    if (node && holds > 0) node->nRefs.fetch_add(holds, std::memory_order_relaxed);
}

// Drops one hold; the last gives the node back (GivePoolNodeBack). Returns 1 when this was the
// last hold, 0 otherwise (also for a node no one holds: a second release). Inline, one hold among
// several included: every window a shared message reached releases it.
inline int ReleasePoolNodeHold(POOL_NODE* node) {
    if (!node) return 0;
    const int32_t holds = node->nRefs.load(std::memory_order_acquire);
    if (holds == 1) {
        // The only holder: nobody else can change the count, so no locked decrement is needed.
        node->nRefs.store(0, std::memory_order_relaxed);
        GivePoolNodeBack(node);
        return 1;
    }
    if (holds <= 0) return 0;  // nobody held it: a second release
    const int32_t before = node->nRefs.fetch_sub(1, std::memory_order_acq_rel);
    return before > 1 ? 0 : EndSharedPoolNodeRelease(node, before);  // others still read it
}
