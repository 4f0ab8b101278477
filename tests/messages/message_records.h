// Stored messages as the message dispatch makes them, for the message windows' tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ldb/records.h"

namespace messagetest {

// The defaults stand for a message without a contract. The pointers are not owned; Message copies
// the texts into the record.
struct Contract {
    const char* instrument = "";
    const char* symbol = "";
    int32_t expiry = 0;
    int32_t strike = 0;
    const char* optionType = "";
};

// Starts from a zeroed record, so lines not given stay empty. Texts longer than their field are
// cut to fit, with the terminating zero kept.
inline MESSAGE_AREA_RECORD Message(int32_t time, const char* category, std::vector<std::string> lines,
                                   int16_t market = 1, Contract c = {}, uint64_t sequence = 0) {
    MESSAGE_AREA_RECORD r{};
    r.lMessageTime = time;
    // Without a sequence the time serves as one, so messages with the same time need explicit
    // sequences if they are to differ.
    if (sequence == 0) sequence = static_cast<uint64_t>(time);
    std::memcpy(r.lSequence, &sequence, 8);
    std::snprintf(r.cCategory, sizeof r.cCategory, "%s", category);
    r.uTransactionCode = 6501;
    r.iLineCount = static_cast<int16_t>(lines.size());
    for (size_t i = 0; i < lines.size() && i < 4; ++i) std::snprintf(r.cLines[i], sizeof r.cLines[i], "%s", lines[i].c_str());
    std::snprintf(r.cInstrument, sizeof r.cInstrument, "%s", c.instrument);
    std::snprintf(r.cSymbol, sizeof r.cSymbol, "%s", c.symbol);
    r.lExpiryDate = c.expiry;
    r.lStrikePrice = c.strike;
    std::snprintf(r.cOptionType, sizeof r.cOptionType, "%s", c.optionType);
    r.iMarketIndex = market;
    r.iStream = 1;
    return r;
}

}  // namespace messagetest
