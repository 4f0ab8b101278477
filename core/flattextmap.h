// A map from texts to small values for a table of about a hundred thousand entries that fills in
// a burst and is then looked up (the contract texts of a logon's download). Open addressing with
// linear probing: a slot holds the text's hash, its length and where its characters lie in the
// blocks of text shared by all keys, so adding an entry allocates nothing of its own and a lookup
// touches the slot and, when the hashes agree, the text. The node map it replaces spent most of the
// download's share in cache misses and allocations. The texts fill blocks of 64 KiB that never
// move: one growing buffer copied its texts at every doubling, and the first touch of each copy's
// pages cost a fresh download about a third of the map's time. Entries go all at once (Clear),
// never one by one: the blocks only grow until then. Not thread safe: the owner's lock guards it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

// Hash: of a std::string_view (a test gives a poor one to force collisions).
template <typename T, typename Hash = std::hash<std::string_view>>
class CFlatTextMap {
public:
    // The value under key, or nullptr. Valid until the next entry is added or the map cleared.
    T* Find(std::string_view key) { return const_cast<T*>(std::as_const(*this).Find(key)); }
    const T* Find(std::string_view key) const {
        if (m_size == 0) return nullptr;
        const uint32_t tag = Tag(key);
        for (size_t i = tag & m_mask;; i = (i + 1) & m_mask) {
            const Slot& s = m_slots[i];
            if (s.tag == 0) return nullptr;
            if (Holds(s, tag, key)) return &s.value;
        }
    }
    // The value under key, added as T{} when missing. Valid as Find's.
    T& operator[](std::string_view key) {
        // Grown before the probe, so the slot found is the one the entry stays in.
        if ((m_size + 1) * 4 > m_slots.size() * 3) Grow();
        const uint32_t tag = Tag(key);
        size_t i = tag & m_mask;
        for (;; i = (i + 1) & m_mask) {
            Slot& s = m_slots[i];
            if (s.tag == 0) break;
            if (Holds(s, tag, key)) return s.value;
        }
        const uint32_t offset = Store(key);
        Slot& s = m_slots[i];
        s.tag = tag;
        s.length = static_cast<uint32_t>(key.size());
        s.offset = offset;
        s.value = T{};
        ++m_size;
        return s.value;
    }
    size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    // Every entry goes; the slots are kept for the next fill, the text blocks given back.
    void Clear() {
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
        m_blocks.clear();
        m_size = 0;
    }
    // Each entry once, in no particular order.
    template <typename F>
    void ForEach(F&& f) const {
        for (const Slot& s : m_slots)
            if (s.tag != 0) f(TextOf(s), s.value);
    }
    // The same texts with the same values, whatever order they were added in.
    friend bool operator==(const CFlatTextMap& a, const CFlatTextMap& b) {
        if (a.m_size != b.m_size) return false;
        bool same = true;
        a.ForEach([&](std::string_view key, const T& value) {
            const T* other = same ? b.Find(key) : nullptr;
            same = other != nullptr && *other == value;
        });
        return same;
    }

private:
    struct Slot {
        uint32_t tag = 0;  // the text's hash, never 0; 0 marks a free slot
        uint32_t length = 0;
        uint32_t offset = 0;
        T value{};
    };

    static uint32_t Tag(std::string_view key) {
        const uint64_t h = Hash{}(key);
        const auto tag = static_cast<uint32_t>(h ^ (h >> 32));
        return tag == 0 ? 1 : tag;
    }
    // A text's place: its block in the high bits, where it starts in the block in the low ones.
    static constexpr uint32_t kBlockBits = 16;
    static constexpr size_t kBlock = size_t{1} << kBlockBits;
    static constexpr size_t kMaxBlocks = size_t{1} << (32 - kBlockBits);

    const char* At(uint32_t offset) const {
        return m_blocks[offset >> kBlockBits].data() + (offset & (kBlock - 1));
    }
    std::string_view TextOf(const Slot& s) const {
        return s.length == 0 ? std::string_view{} : std::string_view{At(s.offset), s.length};
    }
    bool Holds(const Slot& s, uint32_t tag, std::string_view key) const {
        return s.tag == tag && s.length == key.size() &&
               (key.empty() || std::memcmp(At(s.offset), key.data(), key.size()) == 0);
    }
    // The key's characters appended to the last block, or to a new one when they do not fit (a
    // key longer than a block has one of its own). A copied map's last block may hold less room
    // than a block: it grows then, and a text's place is counted from its block's start.
    uint32_t Store(std::string_view key) {
        if (key.empty()) return 0;
        if (m_blocks.empty() || m_blocks.back().size() + key.size() > kBlock) {
            if (m_blocks.size() >= kMaxBlocks) throw std::length_error("CFlatTextMap: texts over 4 GB");
            m_blocks.emplace_back();
            m_blocks.back().reserve(std::max(kBlock, key.size()));
        }
        std::vector<char>& block = m_blocks.back();
        const auto offset = static_cast<uint32_t>(((m_blocks.size() - 1) << kBlockBits) | block.size());
        block.insert(block.end(), key.begin(), key.end());
        return offset;
    }
    // Twice the slots; every entry placed again by its tag (the texts stay where they are).
    void Grow() {
        std::vector<Slot> old(m_slots.empty() ? 16 : m_slots.size() * 2);
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (const Slot& s : old) {
            if (s.tag == 0) continue;
            size_t i = s.tag & m_mask;
            while (m_slots[i].tag != 0) i = (i + 1) & m_mask;
            m_slots[i] = s;
        }
    }

    std::vector<Slot> m_slots;
    std::vector<std::vector<char>> m_blocks;
    size_t m_mask = 0;
    size_t m_size = 0;
};
