/*
 * Answers each request to store a row by writing nothing: the methods hand the name of their row
 * to one routine, which logs it and returns kRowNotStored. As that is not 0, a caller can tell
 * that no row exists.
 */
#include "orders/orderrowstore.h"

#include <string>

#include "core/utility.h"
#include "net/fomessage_fields.h"

namespace {

// One log line per row left unwritten, so that a response whose row is missing can be traced.
int NotStored(const char* what, const uint8_t* msg) {
    std::string line = std::string(what) + " not stored: the local row writers are not built";
    // The cancellation of all rows passes null, so its log line names no transaction.
    if (msg != nullptr) line += " (transaction " + std::to_string(HostI16(msg, 10)) + ")";
    CUtility::LogApplicationError(line);
    return kRowNotStored;
}

}  // namespace

int CUnwrittenRowStore::StoreOrderRow(OrderRowKind, const uint8_t* msg) { return NotStored("Order row", msg); }

// The trade's quantities are left untouched, as no row was stored.
int CUnwrittenRowStore::StoreTradeRow(TradeRowKind, bool, const uint8_t* msg, STORED_TRADE*) {
    return NotStored("Trade row", msg);
}

int CUnwrittenRowStore::StoreSpreadRow(SpreadRowKind, const uint8_t* msg) { return NotStored("Spread order row", msg); }

int CUnwrittenRowStore::UpdateGiveUpRows(GiveUpRowKind, const uint8_t* msg) { return NotStored("Give-up row", msg); }

int CUnwrittenRowStore::CancelAllOutstandingRows(bool spreads) {
    return NotStored(spreads ? "Cancellation of the outstanding spread order rows" : "Cancellation of the outstanding order rows",
                     nullptr);
}
