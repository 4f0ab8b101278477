// Seeded mutations of well-formed input for the robustness tests: every truncation, length and
// count fields set to edge values, and random byte flips. Deterministic for a given seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace robust {

using Bytes = std::vector<uint8_t>;

// A length or count field of the input: where it is, 2 or 4 bytes, big-endian or host order.
struct Field {
    size_t offset;
    int width = 2;
    bool bigEndian = true;
};

inline void SetField(Bytes& b, const Field& f, uint32_t value) {
    if (f.offset + static_cast<size_t>(f.width) > b.size()) return;
    uint8_t v[4];
    if (f.width == 2) {
        const uint16_t s = static_cast<uint16_t>(value);
        if (f.bigEndian) {
            v[0] = static_cast<uint8_t>(s >> 8);
            v[1] = static_cast<uint8_t>(s);
        } else {
            std::memcpy(v, &s, 2);
        }
    } else {
        if (f.bigEndian) {
            for (int i = 0; i < 4; ++i) v[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
        } else {
            std::memcpy(v, &value, 4);
        }
    }
    std::memcpy(b.data() + f.offset, v, static_cast<size_t>(f.width));
}

// The values a lying field is given: empty, tiny, the largest, negative, around the real size.
inline std::vector<uint32_t> EdgeValues(const Field& f, size_t size) {
    std::vector<uint32_t> v{0, 1, 0x7FFF, 0x8000, 0xFFFF, static_cast<uint32_t>(size) - 1, static_cast<uint32_t>(size),
                            static_cast<uint32_t>(size) + 1, static_cast<uint32_t>(size) + 200};
    if (f.width == 4) {
        v.push_back(0x7FFFFFFF);
        v.push_back(0xFFFFFFFF);
    }
    return v;
}

// An exact-size heap copy, so that a read one byte past the input is caught by the sanitizer.
struct Exact {
    explicit Exact(const Bytes& b) : size(b.size()), data(new uint8_t[b.empty() ? 1 : b.size()]) {
        if (!b.empty()) std::memcpy(data.get(), b.data(), b.size());
    }
    size_t size;
    std::unique_ptr<uint8_t[]> data;
};

// ZORTCO_ROBUST_SCALE=n multiplies the random cases for a longer soak run (default 1).
inline int RandomCases(int n) {
    const char* scale = std::getenv("ZORTCO_ROBUST_SCALE");
    const int k = scale ? std::atoi(scale) : 1;
    return k > 1 ? n * k : n;
}

// Calls fn for: the seed, the empty input, every truncation, each field at each edge value, and
// then randomCases random mutations (1-4 byte flips, sometimes a field at an edge value, sometimes
// a truncation). Returns the number of cases run.
inline int ForEachMutation(const Bytes& seed, const std::vector<Field>& fields, std::mt19937& rng, int randomCases,
                           const std::function<void(const Bytes&)>& fn) {
    int cases = 0;
    auto run = [&](const Bytes& b) {
        fn(b);
        ++cases;
    };
    run(seed);
    for (size_t n = 0; n < seed.size(); ++n) run(Bytes(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(n)));
    for (const Field& f : fields) {
        for (uint32_t value : EdgeValues(f, seed.size())) {
            Bytes b = seed;
            SetField(b, f, value);
            run(b);
        }
    }
    if (seed.empty()) return cases;
    std::uniform_int_distribution<size_t> pos(0, seed.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255), flips(1, 4), pick(0, 7);
    for (int i = 0, total = RandomCases(randomCases); i < total; ++i) {
        Bytes b = seed;
        const int n = flips(rng);
        for (int k = 0; k < n; ++k) b[pos(rng)] ^= static_cast<uint8_t>(1 + byte(rng) % 255);
        if (!fields.empty() && pick(rng) < 3) {
            const Field& f = fields[static_cast<size_t>(rng() % fields.size())];
            const auto values = EdgeValues(f, seed.size());
            SetField(b, f, values[rng() % values.size()]);
        }
        if (pick(rng) == 0) b.resize(pos(rng));
        run(b);
    }
    return cases;
}

}  // namespace robust
