// A table of one burst's 64-bit keys with a value each, kept by its owner from burst to burst: a
// new burst starts without clearing (each slot carries the burst that wrote it), and once the
// table has grown to a busy burst's size no lookup or insert allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename V>
class CMwBurstTable {
public:
    // Forgets the last burst's keys.
    void Begin() {
        m_used = 0;
        if (++m_burst == 0) {  // the stamp went round: slots of an old burst could read as this one's
            for (Slot& s : m_slots) s.burst = 0;
            m_burst = 1;
        }
    }
    // The key's value in this burst; null when it has none.
    V* Find(uint64_t key) {
        if (m_slots.empty()) return nullptr;
        Slot& s = Probe(key);
        return s.burst == m_burst ? &s.value : nullptr;
    }
    // The key's value in this burst, a new V when it had none.
    V& At(uint64_t key) {
        if (2 * (m_used + 1) > m_slots.size()) Grow();
        Slot& s = Probe(key);
        if (s.burst != m_burst) {
            s.burst = m_burst;
            s.key = key;
            s.value = V{};
            ++m_used;
        }
        return s.value;
    }

private:
    struct Slot {
        uint64_t key = 0;
        uint32_t burst = 0;  // 0: never written
        V value{};
    };
    Slot& Probe(uint64_t key) {
        const size_t mask = m_slots.size() - 1;
        size_t i = Mix(key) & mask;
        while (m_slots[i].burst == m_burst && m_slots[i].key != key) i = (i + 1) & mask;
        return m_slots[i];
    }
    static uint64_t Mix(uint64_t k) {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdULL;
        return k ^ (k >> 33);
    }
    // Twice the room, this burst's keys moved over (a power of two, at most half used).
    void Grow() {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(old.empty() ? 64 : 2 * old.size(), Slot{});
        m_used = 0;
        const uint32_t burst = m_burst;
        for (Slot& s : old) {
            if (s.burst != burst) continue;
            Slot& to = Probe(s.key);
            to = s;
            ++m_used;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_used = 0;
    uint32_t m_burst = 1;
};
