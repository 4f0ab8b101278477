// The order window initiator: completes a request (book code, contract placeholders, order-entry
// defaults, quantity), picks the window its action names, takes the pre-created instance through
// the window table's free mark (or makes an order-status window) and posts it the request.
//
// User-interface thread only. The defaults are the session's copy of the order-entry defaults
// (gApp.m_OrderDefaults, read once at logon and rewritten by the defaults dialog).
#pragma once

#include <string>

#include "orderentry/otinitiator.h"

class COTInitiatorImpl : public COTInitiator {
public:
    // Installs the maker of the one object (start-up).
    static void Install();

    void InitiateOrderWindow(ORDER_ACTION_REQUEST request) override;

    // "N" "RL", "O" "OL", "D" "RD", "A" "AU" (any case); anything else "RL".
    static std::string MapBookLetter(const std::string& book);
    // The instrument's number in the local database; -1 when absent.
    static int LookUpInstrumentNumber(const std::string& instrument);
    // The empty form of the current market.
    static void SetPlaceholderContract(ORDER_ACTION_REQUEST* request);
    // The contract of the row selected in the visible security list.
    static void TakeContractFromSecurityList(ORDER_ACTION_REQUEST* request);
    // Price placeholder, book, remarks, account and quantity defaults of the derivatives market.
    static void ApplyOrderDefaults(ORDER_ACTION_REQUEST* request);

    // Whether the entry window of the type is free for another to open: no window, or instance 0
    // marked free.
    static bool IsEntryWindowFree(int type);
};
