// Movable global memory: the handle-based blocks that the terminal chains into its waiting lists.
//
// A handle is an opaque id (never a pointer), not reused until about two billion further blocks
// have been made, and small enough to be kept in a 32-bit field (the lists store the next block's
// handle in 4 bytes). A stale or made-up handle is detected: the calls then fail without touching
// memory. Blocks never move, so a locked pointer stays valid until the block is freed.
#pragma once

#include <cstddef>

#include "platform/wintypes.h"

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// GlobalFlags bits besides the lock count in the low byte.
inline constexpr UINT GMEM_DISCARDABLE = 0x0100;
inline constexpr UINT GMEM_DISCARDED = 0x4000;
inline constexpr UINT GMEM_INVALID_HANDLE = 0x8000;
inline constexpr UINT GMEM_LOCKCOUNT = 0x00FF;

// A new zero-filled block of size bytes (every block is zeroed, GMEM_ZEROINIT or not); null when
// memory runs out. A block of 0 bytes exists but is reported as discarded and cannot be locked.
HGLOBAL GlobalAlloc(UINT flags, size_t size);
// The block's memory, one more lock counted; null for a bad handle or an empty block.
void* GlobalLock(HGLOBAL mem);
// One lock less. Nonzero while the block stays locked; 0 once unlocked or for a bad handle.
BOOL GlobalUnlock(HGLOBAL mem);
// Frees the block even while locked; null on success, the handle itself when it was bad.
HGLOBAL GlobalFree(HGLOBAL mem);
// Size in bytes; 0 for a bad handle.
size_t GlobalSize(HGLOBAL mem);
// Lock count (low byte, at most 255) and GMEM_ flags; GMEM_INVALID_HANDLE for a bad handle.
UINT GlobalFlags(HGLOBAL mem);

namespace platform {

// Blocks alive now (tests check that lists free what they allocate).
size_t GlobalBlockCount();

}  // namespace platform
