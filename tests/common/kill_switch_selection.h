// What a kill switch asks the host to cancel (2060): every order of every instrument, each text
// of the selection at its placeholder, both sides, all books, pro and client, as the kill-switch
// dialogs fill it. Until those dialogs exist, the tests send it through the order helper.
#pragma once

#include "orders/order.h"
#include "orders/ordertext.h"

inline ORDER_INFO KillSwitchSelection() {
    ORDER_INFO all{};
    all.nAction = 6;
    ordertext::Put(all.cInstrumentName, "INSTR");
    ordertext::Put(all.cSymbol, "SYMBOL");
    ordertext::Put(all.cExpiryDate, "EXPIRY");
    ordertext::Put(all.cStrikePrice, "STRIKE");
    ordertext::Put(all.cOptionType, "OP");
    ordertext::Put(all.cSelectionAccount, "ACCOUNT");
    ordertext::Put(all.cBranchId, "BrId");
    ordertext::Put(all.cTraderId, "USER");
    all.iBuySell = 3;
    all.iBookType = kBookAllBooks;
    all.iProClient = 4;
    all.cOpenClose = '0';
    all.iOrderTypeFlags = 1;
    return all;
}
