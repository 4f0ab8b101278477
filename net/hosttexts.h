// The host's error texts and keyword names: maps of constant texts by number, built once by the
// message processor and handed to the order interface's explanations of rejections.
#pragma once

#include <unordered_map>

// Code -> text. A lookup never inserts: an absent code has no text.
using HostTextMap = std::unordered_map<int, const char*>;

// The text of code, or "" when the map has none.
inline const char* LookupHostText(const HostTextMap& map, int code) {
    auto it = map.find(code);
    return it == map.end() ? "" : it->second;
}

// The derivatives processor's text of an error code (its base and rejection texts), for answers
// that carry the code alone; "" when it has none.
const char* DerivativesErrorText(int code);
