/*
 * Keeps a text-to-text table behind one mutex, filled from a comma-separated file and read by
 * exact key.
 */
#include "session/priceyieldtable.h"

#include <fstream>

bool CPriceYieldTable::LoadOnce(const std::filesystem::path& file) {
    std::lock_guard guard(m_lock);
    // A file that yields no entry leaves the map empty, so a later call reads it again.
    if (!m_map.empty()) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find(',');
        if (first == std::string::npos) continue;
        const size_t last = line.rfind(',');
        // The line a,b,c stores c under a; for a repeated key emplace keeps the first line's
        // value.
        m_map.emplace(line.substr(0, first), line.substr(last + 1));
    }
    return true;
}

bool CPriceYieldTable::Lookup(const std::string& key, std::string* out) const {
    std::lock_guard guard(m_lock);
    const auto it = m_map.find(key);
    if (it == m_map.end()) return false;
    if (out) *out = it->second;
    return true;
}

size_t CPriceYieldTable::Count() const {
    std::lock_guard guard(m_lock);
    return m_map.size();
}

void CPriceYieldTable::Clear() {
    std::lock_guard guard(m_lock);
    m_map.clear();
}
