// A leg of a multi-leg order as the window leaves it once validated, from a contract of the test
// host's market: what the spread tests hand the order model or the host.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ldb/razevurodb.h"
#include "orders/order.h"
#include "session/appsession.h"
#include "testhost/masterfiles.h"

namespace spreadtest {

inline MULTI_LEG_ORDER_LEG HostLeg(const testhost::ContractLine& c, int side, int32_t quantity, int32_t price) {
    MULTI_LEG_ORDER_LEG l{};
    auto put = [](auto& field, const std::string& text) {
        std::memset(field, 0, sizeof field);
        std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
    };
    put(l.Entry.cInstrumentName, c.instrument);
    put(l.Entry.cSymbol, c.symbol);
    l.Entry.lExpiryDate = c.expiry;
    l.Entry.lStrikePrice = c.strike;
    put(l.Entry.cOptionType, c.optionType);
    l.Entry.lBuySell = side;
    l.Entry.lQuantity = quantity;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", price / 100.0);
    put(l.Entry.cPrice, text);
    l.lToken = c.token;
    l.lPrice = price;
    return l;
}

// The trades of an order the local database holds (its class 2 rows).
inline size_t StoredTrades(double number) {
    size_t n = 0;
    ldb_order_key_a key{number, 2, 0, 0};
    ldb_order_info row{};
    while (gApp.m_pDB != nullptr && gApp.m_pDB->GetGTOrder(key, &row, 1) == 0 && row.dOrderNumber == number &&
           row.iLatestStatus == 2) {
        ++n;
        key.lActivityTime = row.lActivityTime;
        key.lFillNumber = row.lFillNumber;
    }
    return n;
}

}  // namespace spreadtest
