/*
 * Finds the session's colour block for a window kind: the switch picks the typed table and First
 * reduces its first block to a COLORREF pointer and byte count. Writes through that pointer change
 * the session's own copy.
 */
#include "session/colourblocks.h"

#include "session/windowtypes.h"

namespace {
template <typename Block>
COLORREF* First(std::vector<Block>& table, size_t* bytes) {
    if (table.empty()) return nullptr;
    if (bytes) *bytes = sizeof(Block);
    return table.front().c;
}
}  // namespace

COLORREF* SESSION_COLOUR_TABLES::FirstBlock(int kind, size_t* bytes) {
    // Cleared first, so a null result for an unknown kind or an empty table comes with size 0.
    if (bytes) *bytes = 0;
    switch (kind) {
    case WT_SPREAD_MBP_DETAILS: return First(spreadMbp, bytes);
    case WT_MARKET_INQUIRY: return First(marketInquiry, bytes);
    case WT_MBO: return First(mbo, bytes);
    case WT_SNAP_QUOTE: return First(snapQuote, bytes);
    case WT_SPREAD_OUTSTANDING_DETAILS: return First(spreadOutstanding, bytes);
    case WT_ACTIVITY_LOG_INQUIRY: return First(activityLog, bytes);
    case WT_SPREAD_ACTIVITY_LOG: return First(spreadActivityLog, bytes);
    case WT_ORDER_STATUS: return First(orderStatus, bytes);
    case WT_SPREAD_ORDER_STATUS: return First(spreadOrderStatus, bytes);
    case WT_AUCTION_INQUIRY: return First(auctionInquiry, bytes);
    default: return nullptr;
    }
}
