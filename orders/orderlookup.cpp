// Finding an order to modify or cancel in the local books, or asking the host for it.
#include "orders/order.h"

namespace {
constexpr int kNotFound = 68;
constexpr int32_t kIdsNotInBook = 61709;
}  // namespace

// Placeholders until the lookups land: each logs that it is not built and finds nothing.
int COrderFO::FetchAuctionOrder(const char*, ORDER_INFO*) { return NotBuilt("FetchAuctionOrder"); }
int COrderFO::FetchAuctionOrderOrAskHost(const char*, ORDER_INFO*) {
    NotBuilt("FetchAuctionOrderOrAskHost");
    Refuse(kIdsNotInBook, kNotFound);
    return kNotFound;
}
int COrderFO::FetchOrderForAction(const char*, ORDER_INFO*, MULTILEG_ORDER_REC*) {
    NotBuilt("FetchOrderForAction");
    Refuse(kIdsNotInBook, kNotFound);
    return kNotFound;
}
int COrderFO::FetchRegularOrder(const char*, ORDER_INFO*) {
    NotBuilt("FetchRegularOrder");
    Refuse(kIdsNotInBook, kNotFound);
    return kNotFound;
}
bool COrderFO::FetchOrderByNumberText(const char*, MULTILEG_ORDER_REC*) {
    NotBuilt("FetchOrderByNumberText");
    return false;
}
int COrderFO::IsOrderUnchanged(const ORDER_INFO*) {
    NotBuilt("IsOrderUnchanged");
    return 0;
}
int COrderFO::FetchFromOrderBook(ORDER_INFO*) {
    NotBuilt("FetchFromOrderBook");
    return kNotFound;
}
int COrderFO::FetchFromAuctionBook(ORDER_INFO*) {
    NotBuilt("FetchFromAuctionBook");
    return kNotFound;
}
int COrderFO::FetchFromSpreadBook(double, int, MULTILEG_ORDER_REC*, int) {
    NotBuilt("FetchFromSpreadBook");
    return kNotFound;
}
