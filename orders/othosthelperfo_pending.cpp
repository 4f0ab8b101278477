// What the helper does until the response handlers, request builders, reply classifier and line
// composers are built: a response is logged and nothing is written. Nothing here pretends to have
// done the work.
#include <string>

#include "core/utility.h"
#include "net/fomessage_fields.h"
#include "orders/othosthelperfo.h"

namespace {

void LogUnhandled(const char* operation, const uint8_t* msg) {
    std::string line = std::string("Host response not handled yet (") + operation + ")";
    if (msg != nullptr) line += ": transaction " + std::to_string(HostI16(msg, 10)) + ", nothing written";
    CUtility::LogApplicationError(line);
}

}  // namespace

// ---- the dispatch's operations ----

#define OTHOST_FO_LOG_PLAIN(name) \
    void COTHostHelperFO::name(uint8_t* msg, MESSAGE_AREA_RECORD*, int) { LogUnhandled(#name, msg); }
#define OTHOST_FO_LOG_BOTH(name)                                                                               \
    void COTHostHelperFO::name(uint8_t* msg, MESSAGE_AREA_RECORD*, int, const HostTextMap&, const HostTextMap&) { \
        LogUnhandled(#name, msg);                                                                               \
    }
#define OTHOST_FO_LOG_ONE_MAP(name) \
    void COTHostHelperFO::name(uint8_t* msg, MESSAGE_AREA_RECORD*, int, const HostTextMap&) { LogUnhandled(#name, msg); }
OTHOST_PLAIN_OPS(OTHOST_FO_LOG_PLAIN)
OTHOST_BOTH_MAP_OPS(OTHOST_FO_LOG_BOTH)
OTHOST_KEYWORD_OPS(OTHOST_FO_LOG_ONE_MAP)
OTHOST_ERROR_OPS(OTHOST_FO_LOG_ONE_MAP)
#undef OTHOST_FO_LOG_PLAIN
#undef OTHOST_FO_LOG_BOTH
#undef OTHOST_FO_LOG_ONE_MAP

// The record stays as the dispatch began it and is shown and stored: the confirmation is not lost
// from the message area.
int COTHostHelperFO::On2222TradeConfirmed(uint8_t* msg, MESSAGE_AREA_RECORD*, int) {
    LogUnhandled("On2222TradeConfirmed", msg);
    return 1;
}

int COTHostHelperFO::On2222AuctionTradeConfirmed(uint8_t* msg, MESSAGE_AREA_RECORD*, int) {
    LogUnhandled("On2222AuctionTradeConfirmed", msg);
    return 1;
}

void COTHostHelperFO::FillStopNotificationRecord(uint8_t* msg) { LogUnhandled("FillStopNotificationRecord", msg); }

// ---- records and lines ----

int COTHostHelperFO::ConvertHostOrderRecord(const uint8_t* msg, ldb_order_info*) {
    LogUnhandled("ConvertHostOrderRecord", msg);
    return kRowNotStored;
}

void COTHostHelperFO::FillOrderMessageRecord(const uint8_t* msg, MESSAGE_AREA_RECORD*) {
    LogUnhandled("FillOrderMessageRecord", msg);
}

void COTHostHelperFO::FormatGiveUpTradeLine(const uint8_t* msg, MESSAGE_AREA_RECORD*, int) {
    LogUnhandled("FormatGiveUpTradeLine", msg);
}

int COTHostHelperFO::ConvertGiveUpRecord(const uint8_t* msg, uint8_t*) {
    LogUnhandled("ConvertGiveUpRecord", msg);
    return kRowNotStored;
}

void COTHostHelperFO::FormatGiveUpRequestLine(const uint8_t* msg, MESSAGE_AREA_RECORD*, int) {
    LogUnhandled("FormatGiveUpRequestLine", msg);
}

void COTHostHelperFO::FormatCollateralLimit(const uint8_t* msg, MESSAGE_AREA_RECORD*, int) {
    LogUnhandled("FormatCollateralLimit", msg);
}
