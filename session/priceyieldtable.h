// The price-to-yield table of the interest-rate futures: a yield text by price text, filled once
// at logon from "PriceYield.txt" and then only read (the order window on the user-interface
// thread, the market watch on its own). Every access takes the table's lock.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

class CPriceYieldTable {
public:
    // Fills the table from the file while it is empty: per line the key is the text before the
    // first comma, the value the text after the last; lines without a comma are skipped. Each
    // line is taken as text only. False when the table was filled already or the file cannot
    // be read.
    bool LoadOnce(const std::filesystem::path& file);
    // The value stored under exactly that key; false (out untouched) when there is none.
    bool Lookup(const std::string& key, std::string* out) const;
    size_t Count() const;
    void Clear();

private:
    mutable std::mutex m_lock;
    std::map<std::string, std::string> m_map;
};
