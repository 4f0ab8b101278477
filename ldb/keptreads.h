// Records found by a key, each kept with the stamp of its record type that it was read under; a
// read under the same stamp is answered from here. A write of the type that ends in any task
// moves the stamp, and the stamp is 0 while one is open, so nothing old is ever answered and
// nothing is kept then. Any thread's reads share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

template <typename Key, typename Rec, size_t Most = 4096>
class CKeptReads {
public:
    bool Find(uint64_t stamp, const Key& key, Rec* out) {
        if (stamp == 0) return false;
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_kept.find(key);
        if (it == m_kept.end() || it->second.stamp != stamp) return false;
        if (out != nullptr) *out = it->second.rec;
        return true;
    }
    void Keep(uint64_t stamp, const Key& key, const Rec& rec) {
        if (stamp == 0) return;
        std::lock_guard<std::mutex> g(m_lock);
        if (m_kept.size() >= Most) m_kept.clear();
        m_kept[key] = {stamp, rec};
    }

private:
    struct Kept {
        uint64_t stamp = 0;
        Rec rec{};
    };
    std::mutex m_lock;
    std::map<Key, Kept> m_kept;
};
