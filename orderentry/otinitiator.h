// The order request and the order window initiator as their requesters see them. Any window that
// shows a contract, an order or a trade, and the application's order keys, fill one
// ORDER_ACTION_REQUEST and hand it to the single initiator, which picks the order, multi-leg,
// trade or order-status window from the action and posts the request to it.
//
// The order entry windows implement the initiator and install its maker at start-up; until then
// GetOTInitiator answers null and the order keys stay disabled.
#pragma once

#include <cstddef>
#include <cstdint>

// Zero-filled by the requester, passed by value. Integers little-endian; texts NUL-terminated
// within their field.
struct ORDER_ACTION_REQUEST {
    int16_t nSide;            // 1 buy, 2 sell, 0 not given
    int16_t nAction;          // ORDER_ACTION
    double dOrderNumber;
    int32_t lTradeNumber;
    int16_t nRequester;       // the kind of requesting window (0 the application's commands)
    int16_t nMarket;          // 0 CM, 1 CO
    char cBook[3];
    char cInstrument[7];
    char cSymbol[11];
    char cSeries[3];
    char cExpiryDate[12];
    char cStrikePrice[11];
    char cOptionType[3];
    char cQuantity[10];
    char cPrice[12];
    int16_t nAccountKind;     // 1 pro, 2 client
    char cAccount[10];        // may fill the field without a terminator
    int16_t nAuctionNumber;
    char cRemarks[26];
    int32_t lFetchAtOnce;
    // One field, read by the action:
    // - action 7, the spread side code: 2 buy, 3 sell (the multi-leg window fixes the spread's
    //   kind by the side and locks it), 4 none (the dealer picks the kind: every kind offered);
    //   the spread depth's ladders write 3 from the buy ladder and 2 from the sell ladder;
    // - action 5 from a depth window, the focus flag: 1 the focus returns to the depth window
    //   once the order window has opened, -1 the order window keeps it;
    // - otherwise 0.
    int32_t lLegsOrFocus;
    char cLeg2Instrument[7];
    char cLeg2Symbol[11];
    char cLeg2Series[3];
    char cLeg2ExpiryDate[12];
    char cLeg2StrikePrice[11];
    char cLeg2OptionType[3];
    int32_t lCombinationRow;
    char cLeg2Quantity[10];
    char cLeg2Price[12];
    int32_t lColFlag;
    int16_t nSpare;           // unused; keeps the fields below where their writers put them
    // Other windows' names for what a request carries, mapped onto these fields:
    // - the token of the contract a depth or list row names: lReserved;
    // - the request mode of a spread request (new, cancel, modify as the multi-leg record counts
    //   them): nReserved;
    // - the pair type of a spread row (spread, two-leg, three-leg): lCombinationRow;
    // - "source kind" 18 of the depth windows' own requests: nRequester (kRequesterSource).
    int16_t nReserved;
    int32_t lReserved;
};
static_assert(offsetof(ORDER_ACTION_REQUEST, nRequester) == 20);
static_assert(offsetof(ORDER_ACTION_REQUEST, cAccount) == 98);
static_assert(offsetof(ORDER_ACTION_REQUEST, nAuctionNumber) == 108);
static_assert(offsetof(ORDER_ACTION_REQUEST, lLegsOrFocus) == 140);
static_assert(offsetof(ORDER_ACTION_REQUEST, lColFlag) == 220);
static_assert(offsetof(ORDER_ACTION_REQUEST, nReserved) == 226);
static_assert(offsetof(ORDER_ACTION_REQUEST, lReserved) == 228);
static_assert(sizeof(ORDER_ACTION_REQUEST) == 232);

// The actions a request asks for.
enum ORDER_ACTION : int16_t {
    kActionTradeModify = 1,
    kActionTradeCancel = 2,
    kActionOrderModify = 3,
    kActionOrderCancel = 4,
    kActionNewOrder = 5,
    kActionQuickCancel = 6,
    kActionSpreadOrder = 7,
    kActionMultiLegModify = 8,
    kActionMultiLegCancel = 9,
    kActionOfflineOrder = 10,
    kActionOrderStatus = 13,
    kActionSpreadOrderStatus = 14,
    kActionMultipleTradeCancel = 15,
    kActionCloseoutOrder = 16,
    kActionCloseoutOffline = 27,
};

// The kind of window that asks (not its window type); the initiator and the receiving windows
// branch on it.
enum ORDER_REQUESTER : int16_t {
    kRequesterCommand = 0,          // the application's commands; order and trade inquiries
    kRequesterList = 1,             // order and trade lists answering forwarded keys
    kRequesterMarketWatch = 2,      // market watch, option chain
    kRequesterDepth = 4,            // market by price, spread market-by-price details
    kRequesterSecurityList = 7,
    kRequesterFocusedView = 8,      // a view that filled the request for the order window
    kRequesterOutstanding = 14,
    kRequesterSpreadOutstanding = 15,
    kRequesterPreviousTrades = 16,
    kRequesterAuction = 17,
    kRequesterSource = 18,
    kRequesterTested = 21,
    kRequesterAggregate = 22,
    kRequesterTBillDepth = 24,
    kRequesterCalculator = 26,
};

class COTInitiator {
public:
    virtual ~COTInitiator() = default;
    // Completes the request, takes or makes the window its action names and posts it the request.
    virtual void InitiateOrderWindow(ORDER_ACTION_REQUEST request) = 0;
};

// The one initiator: the order entry windows install its maker; the first call makes the object.
using OTInitiatorMaker = COTInitiator* (*)();
inline OTInitiatorMaker& OTInitiatorMakerSlot() {
    static OTInitiatorMaker maker = nullptr;
    return maker;
}
inline COTInitiator*& OTInitiatorSlot() {
    static COTInitiator* initiator = nullptr;
    return initiator;
}
inline void InstallOTInitiatorMaker(OTInitiatorMaker maker) { OTInitiatorMakerSlot() = maker; }
inline bool HasOTInitiator() { return OTInitiatorSlot() != nullptr || OTInitiatorMakerSlot() != nullptr; }
inline COTInitiator* GetOTInitiator() {
    COTInitiator*& initiator = OTInitiatorSlot();
    if (initiator == nullptr && OTInitiatorMakerSlot() != nullptr) initiator = OTInitiatorMakerSlot()();
    return initiator;
}
// At the end of the application: deletes the object and clears the pointer.
inline void DeleteOTInitiator() {
    delete OTInitiatorSlot();
    OTInitiatorSlot() = nullptr;
}
