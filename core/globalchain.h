// Chained movable blocks keep the next block's handle in a 32-bit field.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

inline uint32_t HandleToField(HGLOBAL h) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)); }
inline HGLOBAL FieldToHandle(uint32_t field) { return reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(field)); }
