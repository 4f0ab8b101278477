// Keeps what each pool node's block held when its last hold went (on any thread), after the
// pool's own wipe, so a test can look for a password in what was given back.
#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/msgpoolmgr.h"

class CPoolReleaseWatch {
public:
    CPoolReleaseWatch() {
        std::lock_guard<std::mutex> g(Lock());
        Current() = this;
        SetPoolNodeFreedHook(&Record);
    }
    ~CPoolReleaseWatch() {
        SetPoolNodeFreedHook(nullptr);
        std::lock_guard<std::mutex> g(Lock());
        Current() = nullptr;
    }
    CPoolReleaseWatch(const CPoolReleaseWatch&) = delete;
    CPoolReleaseWatch& operator=(const CPoolReleaseWatch&) = delete;

    std::vector<std::vector<uint8_t>> Blocks() const {
        std::lock_guard<std::mutex> g(Lock());
        return m_blocks;
    }
    // Blocks given back that still held text.
    size_t CountHolding(const std::string& text) const {
        std::lock_guard<std::mutex> g(Lock());
        size_t n = 0;
        for (const std::vector<uint8_t>& b : m_blocks)
            n += std::search(b.begin(), b.end(), text.begin(), text.end()) != b.end() ? 1 : 0;
        return n;
    }
    void Clear() {
        std::lock_guard<std::mutex> g(Lock());
        m_blocks.clear();
    }

private:
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static CPoolReleaseWatch*& Current() {
        static CPoolReleaseWatch* current = nullptr;
        return current;
    }
    static void Record(const POOL_NODE* node) {
        std::lock_guard<std::mutex> g(Lock());
        if (Current() != nullptr) Current()->m_blocks.emplace_back(node->pBlock, node->pBlock + node->nBlockSize);
    }

    std::vector<std::vector<uint8_t>> m_blocks;
};
