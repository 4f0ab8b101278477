// Small helpers the portfolio builder's files share: record texts and contract dates.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "positions/netposition.h"

namespace pmparts {

inline constexpr int kMarket = 1;
inline constexpr int kDay = 86400;

inline std::string Field(const char* text, size_t width) { return NetPosFieldText(text, width); }

// A text into a fixed field, NUL-padded, cut to leave the last byte NUL.
template <size_t N>
void CopyText(char (&to)[N], const std::string& from) {
    std::memset(to, 0, N);
    std::memcpy(to, from.data(), std::min(from.size(), N - 1));
}

// Blanks and tabs cut on both sides.
inline std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

inline std::string DateText(int32_t seconds) {
    char date[16] = {};
    CUtility::SecondsToDateText(seconds, date);
    return date;
}

// "DDMMMYYYY" to the contract's expiry instant (the day at 14:30:00).
inline int32_t ExpirySeconds(const std::string& date) {
    return CUtility::AddExpiryTimeOfDay(
        CUtility::DateTimeTextToSeconds(nullptr, nullptr, nullptr, date.c_str(), nullptr, nullptr, nullptr, nullptr));
}

}  // namespace pmparts
