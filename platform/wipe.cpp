#include "platform/wipe.h"

void WipeSecret(void* data, size_t length) {
    if (data == nullptr) return;
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    while (length-- > 0) *p++ = 0;
}
