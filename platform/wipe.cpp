#include "platform/wipe.h"

#include <cstring>

void WipeSecret(void* data, size_t length) {
    if (data == nullptr) return;
    // Not left out as a dead store, and as fast as memset.
    explicit_bzero(data, length);
}
