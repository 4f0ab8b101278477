// The flat text map against a node map as the model: the same answers whatever the hash does.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/flattextmap.h"

namespace {

// Every text on one hash: each lookup walks a run of equal tags and tells texts apart by their bytes.
struct OneHash {
    size_t operator()(std::string_view) const { return 0x5eedULL; }
};
// A hash whose tag is 0 for every text: the map must still tell its slots from free ones.
struct ZeroHash {
    size_t operator()(std::string_view) const { return 0; }
};
// Only the length counts: texts of one length collide, others spread.
struct LengthHash {
    size_t operator()(std::string_view key) const { return key.size() * 0x9e3779b97f4a7c15ULL; }
};

template <typename Map>
void ExpectSameAs(const Map& map, const std::unordered_map<std::string, int32_t>& model, const char* where) {
    ASSERT_EQ(map.Size(), model.size()) << where;
    EXPECT_EQ(map.Empty(), model.empty()) << where;
    for (const auto& [key, value] : model) {
        const int32_t* found = map.Find(key);
        ASSERT_NE(found, nullptr) << where << ": " << key;
        EXPECT_EQ(*found, value) << where << ": " << key;
    }
    size_t walked = 0;
    map.ForEach([&](std::string_view key, int32_t value) {
        ++walked;
        const auto it = model.find(std::string(key));
        ASSERT_NE(it, model.end()) << where << ": walked " << key;
        EXPECT_EQ(it->second, value) << where << ": " << key;
    });
    EXPECT_EQ(walked, model.size()) << where;
}

// Texts that differ only in their last byte, in a NUL, in length or as prefixes of each other,
// and the empty text: none may answer for another.
const std::string kCloseTexts[] = {"",
                                   "A",
                                   "AB",
                                   "ABC",
                                   std::string("AB\0", 3),
                                   std::string("\0", 1),
                                   "FUTIDXNIVRAFEB2027",
                                   "FUTIDXNIVRAFEB2028",
                                   "OPTSTKABCJAN2027 950.50PE",
                                   "OPTSTKABCJAN2027 950.50CE",
                                   "OPTSTKABCJAN2027 950.5",
                                   std::string(300, 'x')};

template <typename Hash>
void RunCloseTexts(const char* name) {
    CFlatTextMap<int32_t, Hash> map;
    std::unordered_map<std::string, int32_t> model;
    EXPECT_EQ(map.Find("A"), nullptr) << name << ": nothing in a new map";
    int32_t value = 1001;
    for (const std::string& text : kCloseTexts) {
        EXPECT_EQ(map.Find(text), nullptr) << name << ": before it was added";
        map[text] = value;
        model[text] = value++;
    }
    ExpectSameAs(map, model, name);
    EXPECT_EQ(map.Find("ABCD"), nullptr) << name;
    EXPECT_EQ(map.Find(std::string("A\0", 2)), nullptr) << name;
    // A second write of a text changes its value, not the count.
    map["AB"] = -7;
    model["AB"] = -7;
    ++map["ABC"];
    ++model["ABC"];
    ExpectSameAs(map, model, name);
}

}  // namespace

TEST(FlatTextMap, CloseTextsAreToldApartWhateverTheHash) {
    RunCloseTexts<std::hash<std::string_view>>("usual hash");
    RunCloseTexts<OneHash>("one hash for all");
    RunCloseTexts<ZeroHash>("zero hash");
    RunCloseTexts<LengthHash>("length hash");
}

// Random adds, rewrites, lookups of missing texts and clears, checked against the model after each
// step that can move entries: growth from 16 slots past a hundred thousand entries, and a clear
// that keeps the slots for the next fill.
TEST(FlatTextMap, GrowthAndClearKeepEveryEntryAsTheModelHasIt) {
    struct Round {
        const char* name;
        int entries;
        int distinct;  // texts drawn from this many, so some draws rewrite
    };
    const Round rounds[] = {{"small", 40, 30}, {"grows to a download's size", 120000, 100000}};
    std::mt19937 rng(118);
    CFlatTextMap<int32_t> map;
    std::unordered_map<std::string, int32_t> model;
    for (const Round& round : rounds) {
        for (int fill = 0; fill < 2; ++fill) {
            for (int n = 0; n < round.entries; ++n) {
                const std::string text = "OPTSTKS" + std::to_string(rng() % round.distinct) + "PE";
                const auto value = static_cast<int32_t>(rng());
                map[text] = value;
                model[text] = value;
                // A text never added is missing, whatever it collides with.
                ASSERT_EQ(map.Find(text + "X"), nullptr);
                if ((n & (n + 1)) == 0) ExpectSameAs(map, model, round.name);  // after each doubling
            }
            ExpectSameAs(map, model, round.name);
            // A copy is equal and apart: a change to one leaves the other as it was.
            CFlatTextMap<int32_t> copy = map;
            EXPECT_TRUE(copy == map) << round.name;
            ++copy[model.begin()->first];
            EXPECT_FALSE(copy == map) << round.name;
            copy[model.begin()->first] = model.begin()->second;
            EXPECT_TRUE(copy == map) << round.name;
            copy["a text only the copy has"] = 1;
            EXPECT_FALSE(copy == map) << round.name;
            map.Clear();
            model.clear();
            ExpectSameAs(map, model, "cleared");
            EXPECT_EQ(map.Find("OPTSTKS1PE"), nullptr);
            EXPECT_TRUE(map == CFlatTextMap<int32_t>{});
        }
    }
}

TEST(FlatTextMap, EqualMapsNeedNotBeFilledInOneOrder) {
    CFlatTextMap<int32_t> forward, backward;
    std::unordered_map<std::string, int32_t> model;
    for (int i = 0; i < 500; ++i) {
        forward["FUTIDXS" + std::to_string(i)] = i;
        backward["FUTIDXS" + std::to_string(499 - i)] = 499 - i;
        model["FUTIDXS" + std::to_string(i)] = i;
    }
    EXPECT_TRUE(forward == backward);
    ExpectSameAs(backward, model, "backward");
    backward["FUTIDXS7"] = 8;
    EXPECT_FALSE(forward == backward);
}

// Texts are kept in blocks of 64 KiB: texts that run up to a block's end, one that fills a block
// exactly, ones longer than a block and short ones right after them, and a copy that goes on
// adding, each found with its bytes and value.
TEST(FlatTextMap, TextsAtAndPastTheEndOfABlockAreKeptWhole) {
    CFlatTextMap<int32_t> map;
    std::unordered_map<std::string, int32_t> model;
    int32_t value = 0;
    auto add = [&](std::string text) {
        map[text] = value;
        model[std::move(text)] = value++;
    };
    // 1000-byte texts: the 66th no longer fits the first block.
    for (int i = 0; i < 70; ++i) add(std::string(999, static_cast<char>('a' + i % 26)) + std::to_string(i % 10));
    add(std::string(65536, 'F'));           // a block of its own, exactly
    add("after a full block");
    add(std::string(70000, 'L'));           // longer than a block
    add("after a long text");
    add(std::string(70000, 'L') + "M");     // a long text that only differs at its end
    for (int i = 0; i < 200; ++i) add("FUTSTK" + std::to_string(i));
    ExpectSameAs(map, model, "blocks");
    EXPECT_EQ(map.Find(std::string(65535, 'F')), nullptr);
    CFlatTextMap<int32_t> copy = map;
    auto copied = model;
    for (int i = 0; i < 100; ++i) {
        copy["OPTSTK" + std::to_string(i)] = i;
        copied["OPTSTK" + std::to_string(i)] = i;
    }
    ExpectSameAs(copy, copied, "the copy after adding");
    ExpectSameAs(map, model, "the original after the copy added");
}
