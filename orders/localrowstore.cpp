#include "orders/localrowstore.h"

int CLocalRowStore::StoreOrderRow(OrderRowKind, const uint8_t*) { return kRowNotStored; }

int CLocalRowStore::StoreSpreadRow(SpreadRowKind, const uint8_t*) { return kRowNotStored; }

int CLocalRowStore::UpdateGiveUpRows(GiveUpRowKind, const uint8_t*) { return kRowNotStored; }

int CLocalRowStore::CancelAllOutstandingRows(bool) { return kRowNotStored; }
