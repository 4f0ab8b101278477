// The change bits of trade modifications waiting for their answer, by 32-bit trade number. The
// request builders write an entry on the user-interface thread; the answer handlers on the order
// and trade message thread read and remove it: every access takes the map's lock.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

class CTradeChangeMap {
public:
    // Stores the bits under the trade number, replacing an earlier entry.
    void Set(int32_t tradeNumber, uint8_t bits) {
        std::lock_guard guard(m_lock);
        m_map[tradeNumber] = bits;
    }
    // The trade's bits into out and the entry removed; false (out untouched) when there is none.
    bool Take(int32_t tradeNumber, uint8_t* out) {
        std::lock_guard guard(m_lock);
        const auto it = m_map.find(tradeNumber);
        if (it == m_map.end()) return false;
        if (out) *out = it->second;
        m_map.erase(it);
        return true;
    }
    // The trade's bits without removing them; false when there is none.
    bool Lookup(int32_t tradeNumber, uint8_t* out) const {
        std::lock_guard guard(m_lock);
        const auto it = m_map.find(tradeNumber);
        if (it == m_map.end()) return false;
        if (out) *out = it->second;
        return true;
    }
    size_t Count() const {
        std::lock_guard guard(m_lock);
        return m_map.size();
    }

private:
    mutable std::mutex m_lock;
    std::map<int32_t, uint8_t> m_map;
};
