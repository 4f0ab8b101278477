// Zeroing memory that held a secret (a password, a key) in a way the compiler may not drop as a
// dead store before the memory is freed or reused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

void WipeSecret(void* data, size_t length);

// Zeroes a buffer when the scope ends, whichever way it is left.
class ScopedWipe {
public:
    ScopedWipe(void* data, size_t length) : m_data(data), m_length(length) {}
    ~ScopedWipe() { WipeSecret(m_data, m_length); }
    ScopedWipe(const ScopedWipe&) = delete;
    ScopedWipe& operator=(const ScopedWipe&) = delete;

private:
    void* m_data;
    size_t m_length;
};

// Zeroes its memory before giving it back, so a container of request bytes leaves nothing behind
// on any path: sent, dropped, cleared or moved from.
template <class T>
struct WipingAllocator {
    using value_type = T;
    WipingAllocator() = default;
    template <class U>
    WipingAllocator(const WipingAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, size_t n) noexcept {
        WipeSecret(p, n * sizeof(T));
        std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const WipingAllocator<U>&) const noexcept { return true; }
};

// A copy of a request on its way to the host.
using WipedBytes = std::vector<uint8_t, WipingAllocator<uint8_t>>;
