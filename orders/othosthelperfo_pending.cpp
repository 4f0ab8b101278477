// What the helper does until the response handlers, request builders, reply classifier and line
// composers are built: a response is logged and nothing is written. Nothing here pretends to have
// done the work.
#include <string>

#include "core/utility.h"
#include "net/fomessage_fields.h"
#include "orders/othosthelperfo.h"

namespace {

// Builds one log line for a response that has no handler yet. A null message is accepted and gives
// a line without a transaction number. Otherwise the 16-bit transaction code at byte offset 10 is
// read, so the caller must pass at least 12 readable bytes; no length arrives here to check that.
void LogUnhandled(const char* operation, const uint8_t* msg) {
    // The first literal is wrapped in std::string because two character pointers cannot be joined
    // with +.
    std::string line = std::string("Host response not handled yet (") + operation + ")";
    if (msg != nullptr) line += ": transaction " + std::to_string(HostI16(msg, 10)) + ", nothing written";
    CUtility::LogApplicationError(line);
}

}  // namespace

// ---- the dispatch's operations not built yet, by family ----

#define OTHOST_FO_LOG_PLAIN(name) \
    void COTHostHelperFO::name(uint8_t* msg, MESSAGE_AREA_RECORD*, int) { LogUnhandled(#name, msg); }
// For handlers that also receive two text maps. #name turns the method's name into the logged
// operation, so On2127SpreadCancelRejected with transaction 2127 logs
// "(On2127SpreadCancelRejected): transaction 2127, nothing written". The parameter list must match
// the class declaration exactly, or the definition does not compile.
#define OTHOST_FO_LOG_BOTH(name)                                                                               \
    void COTHostHelperFO::name(uint8_t* msg, MESSAGE_AREA_RECORD*, int, const HostTextMap&, const HostTextMap&) { \
        LogUnhandled(#name, msg);                                                                               \
    }
#define OTHOST_FO_LOG_ONE_MAP(name) \
    void COTHostHelperFO::name(uint8_t* msg, MESSAGE_AREA_RECORD*, int, const HostTextMap&) { LogUnhandled(#name, msg); }

// Spread and combination answers.
OTHOST_FO_LOG_PLAIN(On2101SpreadOrderRequested)
OTHOST_FO_LOG_PLAIN(On2119SpreadModRequested)
OTHOST_FO_LOG_PLAIN(On2124SpreadOrderConfirmed)
OTHOST_FO_LOG_PLAIN(On2125Combination2LConfirmed)
OTHOST_FO_LOG_PLAIN(On2126Combination3LConfirmed)
OTHOST_FO_LOG_PLAIN(On2128Combination2LCancelRejected)
OTHOST_FO_LOG_PLAIN(On2129Combination3LCancelRejected)
OTHOST_FO_LOG_PLAIN(On2130SpreadOrderCancelled)
OTHOST_FO_LOG_PLAIN(On2131Combination2LCancelled)
OTHOST_FO_LOG_PLAIN(On2132Combination3LCancelled)
OTHOST_FO_LOG_PLAIN(On2136SpreadOrderModified)
OTHOST_FO_LOG_PLAIN(On2137Combination2LModified)
OTHOST_FO_LOG_PLAIN(On2138Combination3LModified)
OTHOST_FO_LOG_PLAIN(On9004SpreadCancelledBySystem)
OTHOST_FO_LOG_BOTH(On2127SpreadCancelRejected)
OTHOST_FO_LOG_BOTH(On2133SpreadModRejected)
OTHOST_FO_LOG_BOTH(On2134Combination2LModRejected)
OTHOST_FO_LOG_BOTH(On2135Combination3LModRejected)
OTHOST_FO_LOG_BOTH(On2154SpreadOrderRejected)
OTHOST_FO_LOG_BOTH(On2155Combination2LRejected)
OTHOST_FO_LOG_BOTH(On2156Combination3LRejected)

int COTHostHelperFO::ConvertGiveUpRecord(const uint8_t* msg, uint8_t*) {
    LogUnhandled("ConvertGiveUpRecord", msg);
    // The second parameter is unnamed and never touched, so the buffer behind it stays as the
    // caller left it; this result is the only sign that no row was produced.
    return kRowNotStored;
}

#undef OTHOST_FO_LOG_PLAIN
#undef OTHOST_FO_LOG_BOTH
#undef OTHOST_FO_LOG_ONE_MAP
