#include "orders/localrowstore.h"

int CLocalRowStore::StoreTradeRow(TradeRowKind, bool, const uint8_t*, STORED_TRADE*) { return kRowNotStored; }
