// What the user limits tests ask of the test host besides the limits table: a contract of a
// segment and an order resting in the books, which the used values are made of.
#pragma once

#include <cstdint>
#include <string>

#include "testhost/hostmarket.h"
#include "testhost/masterfiles.h"
#include "testhost/orderbook.h"
#include "testhost/testhost.h"

namespace limitstest {

// The first token whose instrument starts with prefix ("FUT", "OPT"); 0 when none.
inline int32_t FirstToken(testhost::CTestHost& host, const std::string& prefix) {
    int32_t token = 0;
    host.EditMarket([&](testhost::HostMarket& m) {
        for (const testhost::ContractLine& c : m.contracts)
            if (token == 0 && c.instrument.rfind(prefix, 0) == 0) token = c.token;
    });
    return token;
}

// A buy order of the member's user resting on the first future: 50 at 100.00, 0.05 lakhs used.
inline double RestFuturesBuy(testhost::CTestHost& host, int32_t userId) {
    testhost::OrderSpec buy;
    buy.token = FirstToken(host, "FUT");
    buy.side = 1;
    buy.volume = 50;
    buy.price = 10000;
    buy.userId = userId;
    buy.brokerId = "M0001";
    return host.PlaceOrder(buy);
}

}  // namespace limitstest
