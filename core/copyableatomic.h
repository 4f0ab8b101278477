// An atomic value that copies by value: a record that holds one keeps its default copy and
// assignment, so a field added later cannot be left out of a hand-written copy.
#pragma once

#include <atomic>

template <typename T>
class CCopyableAtomic {
public:
    explicit CCopyableAtomic(T value = T{}) : m_value(value) {}
    CCopyableAtomic(const CCopyableAtomic& other) : m_value(other.Load()) {}
    CCopyableAtomic& operator=(const CCopyableAtomic& other) {
        Store(other.Load());
        return *this;
    }

    // Written by one thread, read by others: what was written before a store is seen after the load.
    T Load() const { return m_value.load(std::memory_order_acquire); }
    void Store(T value) { m_value.store(value, std::memory_order_release); }
    // A field that became atomic keeps its readers and writers as they were.
    operator T() const { return Load(); }
    CCopyableAtomic& operator=(T value) {
        Store(value);
        return *this;
    }

private:
    std::atomic<T> m_value;
};
