// The two orders of a trade made at the test host: dealer 25 of M0001, naming the contract as his
// terminal does (the trade messages repeat it), and user 7 of M0002 on the other side.
#pragma once

#include <cstdint>
#include <string>

#include "testhost/masterfiles.h"
#include "testhost/orderbook.h"

namespace crossedorders {

inline testhost::OrderSpec DealerOrder(const testhost::ContractLine& c, int16_t side, int32_t quantity, int32_t price,
                                       const std::string& account = "CLIENT1") {
    testhost::OrderSpec own;
    own.token = c.token;
    own.side = side;
    own.volume = quantity;
    own.price = price;
    own.userId = 25;
    own.brokerId = "M0001";
    own.account = account;
    own.instrument = c.instrument;
    own.symbol = c.symbol;
    own.optionType = c.optionType;
    own.expiry = c.expiry;
    own.strike = c.strike;
    return own;
}

// The other member's order that meets own: the other side at the same quantity and price.
inline testhost::OrderSpec CounterOrder(testhost::OrderSpec own) {
    own.side = own.side == 1 ? 2 : 1;
    own.userId = 7;
    own.brokerId = "M0002";
    own.account = "OTHER01";
    return own;
}

}  // namespace crossedorders
