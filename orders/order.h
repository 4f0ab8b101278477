// The order record and the order request object.
//
// ORDER_INFO is what an order window fills from its form, what the request object checks and
// what the request builders read field by field; the trade windows use it for trade requests too.
// It lives in memory only (no file or wire holds it whole), so its offsets are pinned below to keep
// block copies and the field order honest, but no total size is promised. Numbers a dealer types
// travel as texts; a field's caption text ("ACCOUNT", "PARTICIPANT", "DISCLOSED", "DDMMMYYYY",
// "TrgPrice", ...) stands for "not entered".
//
// COrder is the abstract order request: one object per order window (and per close-out or
// offline path that sends orders), used only on the thread of its owner, taking no lock. COrderFO
// is the derivatives market's implementation and the only one. Each failing check leaves a string
// id and the number of the form field it concerns; GetErrorText hands them to the window.
//
// The members are defined in one file per concern: order.cpp (the record, state and prompts),
// ordervalidation.cpp (the check sequences), orderchecks.cpp (contract and price checks),
// orderlookup.cpp (finding an order to modify or cancel), quickcancel.cpp, ordersending.cpp
// (sending, slicing, PAN look-ups, host replies), multilegvalidation.cpp (the multi-leg and spread
// checks). The checks read the
// contract record's fields by name through ldb/securityfields.h and the session's through
// CMarketSession's named values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ldb/records.h"

// Book types of an order (16-bit).
inline constexpr int16_t kBookRegularLot = 1;
inline constexpr int16_t kBookSpecialTerms = 2;
inline constexpr int16_t kBookStopLoss = 3;
inline constexpr int16_t kBookNegotiated = 4;
inline constexpr int16_t kBookOddLot = 5;
inline constexpr int16_t kBookRetailDebt = 6;
inline constexpr int16_t kBookAuction = 7;
inline constexpr int16_t kBookAllBooks = 8;  // quick-cancellation selections only
inline constexpr int16_t kBookMarketIfTouched = 10;
// The refusal a quick cancellation stores when the dealer answers No.
inline constexpr int32_t kQuickCancelAnsweredNo = 161;

// Actions of the record (every other value is a new order).
inline constexpr int16_t kActionModify = 3;
inline constexpr int16_t kActionCancel = 4;
inline constexpr int16_t kActionNew = 5;

// Values of the record's fields that the checks and the request builders read.
namespace orderrec {
// iValidity.
inline constexpr int16_t kValidityDay = 1;
inline constexpr int16_t kValidityIoc = 2;
inline constexpr int16_t kValidityGtc = 3;
inline constexpr int16_t kValidityGoodTillDate = 4;
inline constexpr int16_t kValidityGoodTillDays = 5;
// iTermsFlag.
inline constexpr int16_t kTermsAon = 1;
inline constexpr int16_t kTermsMinFill = 2;
// iProClient (the wire's order request carries them the other way round: 1 client, 2 own).
inline constexpr int16_t kOwnAccount = 1;
inline constexpr int16_t kClient = 2;
// iStopLossKind.
inline constexpr int16_t kStopLossMarketIfTouched = 3;
inline constexpr int16_t kStopLossPlain = 4;
}  // namespace orderrec

// Confirmation states.
inline constexpr int32_t kConfirmNone = 0;
inline constexpr int32_t kConfirmExplicit = 1;
inline constexpr int32_t kConfirmFreeze = 2;

// The caption texts a field of the record holds when nothing was entered in it.
inline constexpr const char* kNoAccount = "ACCOUNT";
inline constexpr const char* kNoParticipant = "PARTICIPANT";
inline constexpr const char* kMarketPrice = "MARKET";      // any case: a market order
inline constexpr const char* kNoPrice = "0000000";
inline constexpr const char* kNoCounterParty = "CPID";     // any case
inline constexpr const char* kNoDisclosed = "DISCLOSED";   // any case ("Disclosed" from a stored order)
inline constexpr const char* kNoMinFill = "Min Fill";
inline constexpr const char* kNoTrigger = "TrgPrice";
inline constexpr const char* kNoDate = "DDMMMYYYY";
inline constexpr const char* kNoRemarks = "REMARKS";       // "Remarks" from a stored order

struct ORDER_INFO {
    int16_t nAction;               // 5 new, 3 modify, 4 cancel
    char cInstrumentName[7];
    char cSymbol[11];
    char cSeries[3];
    char cExpiryDate[12];          // "DDMMMYYYY"
    char cStrikePrice[11];         // "-1" for a futures contract
    char cOptionType[4];           // "CE", "PE", "CA", "PA"; "XX" for futures
    int16_t iCALevel;
    int32_t lToken;
    char cQuantity[10];            // of a fetched order: its remaining volume
    char cVolume[10];
    char cPrice[12];               // "MARKET" (any case) for a market order; "0000000" empty
    char cAccountNumber[11];       // "ACCOUNT" empty
    char cOpAccountNumber[11];
    char cOpBrokerId[6];           // counter-party of a negotiated order; "CPID" empty
    char cDisclosedVol[10];        // "DISCLOSED" / "Disclosed" empty
    char cMinFillQty[10];          // "Min Fill" empty
    char cTriggerPrice[12];        // "TrgPrice" empty
    char cGoodTillDate[12];        // "DDMMMYYYY" empty
    char cGoodTillDays[3];
    char cParticipant[13];         // "PARTICIPANT" empty
    char cOERemarks[26];           // "REMARKS" / "Remarks" empty
    char cTradeText1[6];
    char cTradeText2[6];
    char cOrderKind;               // 'L' limit, 'M' market, 'A' market at the open
    int16_t iBuySell;              // 1 buy, 2 sell
    int16_t iBookType;
    int16_t iProClient;            // 1 own account, 2 client
    int16_t iValidity;             // 1 day, 2 IOC, 3 GTC, 4 good till date, 5 good till days
    int16_t iStopLossKind;         // 4 stop loss, 3 market-if-touched
    int16_t iTermsFlag;            // 1 all-or-none, 2 minimum fill
    int16_t iHostOrderFlag;
    int16_t iAuctionField;
    char cInitiatorFlag;           // 'I' the firm initiated the auction; 'C' or 'S'
    char cAuctionNumber[7];
    char cAuctionStartTime[6];     // "MM:SS"
    char cAuctionEndTime[6];
    // The client account of a quick-cancellation selection ("ACCOUNT" when none is chosen).
    char cSelectionAccount[11];
    char cBranchId[12];
    double dOrderNumber;
    int32_t lEntryDateTime;
    int32_t lLastModified;
    int32_t lVolFilledToday;
    int16_t iTradeSide;            // trade requests: 1, 2 or 3
    char cTradeChar1;
    char cOpenClose;
    char cCoverUncover;
    char cTradeChar2;
    int32_t lTradeQuantity;
    int32_t lTradePrice;
    int32_t lTradeNumber;
    char cTradeParticipant1[13];
    char cTradeParticipant2[13];
    char cTraderId[22];
    int16_t iOrderTypeFlags;       // 2 and 3 are book-or-cancel orders
    char cPan[11];
    char cTradePan1[11];
    char cTradePan2[11];
    int32_t lExtraValue;           // sent only when non-zero
    int16_t iExtraFlag;            // sent only when non-zero
    uint8_t cHostEcho[8];
};
static_assert(offsetof(ORDER_INFO, cInstrumentName) == 2);
static_assert(offsetof(ORDER_INFO, cSymbol) == 9);
static_assert(offsetof(ORDER_INFO, cExpiryDate) == 23);
static_assert(offsetof(ORDER_INFO, iCALevel) == 50);
static_assert(offsetof(ORDER_INFO, lToken) == 52);
static_assert(offsetof(ORDER_INFO, cQuantity) == 56);
static_assert(offsetof(ORDER_INFO, cPrice) == 76);
static_assert(offsetof(ORDER_INFO, cAccountNumber) == 88);
static_assert(offsetof(ORDER_INFO, cDisclosedVol) == 116);
static_assert(offsetof(ORDER_INFO, cTriggerPrice) == 136);
static_assert(offsetof(ORDER_INFO, cParticipant) == 163);
static_assert(offsetof(ORDER_INFO, cOERemarks) == 176);
static_assert(offsetof(ORDER_INFO, cOrderKind) == 214);
static_assert(offsetof(ORDER_INFO, iBuySell) == 216);
static_assert(offsetof(ORDER_INFO, iBookType) == 218);
static_assert(offsetof(ORDER_INFO, iAuctionField) == 230);
static_assert(offsetof(ORDER_INFO, cAuctionNumber) == 233);
static_assert(offsetof(ORDER_INFO, cSelectionAccount) == 252);
static_assert(offsetof(ORDER_INFO, cBranchId) == 263);
static_assert(offsetof(ORDER_INFO, dOrderNumber) == 280);
static_assert(offsetof(ORDER_INFO, iTradeSide) == 300);
static_assert(offsetof(ORDER_INFO, lTradeNumber) == 316);
static_assert(offsetof(ORDER_INFO, cTraderId) == 346);
static_assert(offsetof(ORDER_INFO, cPan) == 370);
static_assert(offsetof(ORDER_INFO, lExtraValue) == 404);
static_assert(offsetof(ORDER_INFO, cHostEcho) == 410);

// One leg of the multi-leg order window's record.
struct MULTILEG_WINDOW_LEG {
    char cInstrumentName[7];
    char cSymbol[13];
    int32_t lExpiryDate;           // exchange seconds
    int32_t lStrikePrice;          // hundredths; -1 none
    char cOptionType[8];
    int32_t lBuySell;              // 1 buy, 2 sell
    char cPrice[12];               // "MARKET" for a market leg
    int32_t lQuantity;
    char cMarks[2];
    char cSpare[2];
};
static_assert(sizeof(MULTILEG_WINDOW_LEG) == 60);

// The multi-leg order window's record, which the multi-leg operations take.
struct MULTILEG_ORDER_REC {
    MULTILEG_WINDOW_LEG Legs[3];
    int32_t lSpreadKind;           // 0 or 1 spread, 2 two-leg, 3 three-leg combination
    int32_t lAction;               // 0 new, 1 cancel, 2 modify
    int32_t lAonMark;
    int32_t lIocMark;
    int32_t lClientMark;           // 1 client, 0 own account (2 own account when fetched)
    char cAccount[11];
    char cParticipant[13];
    char cPan[12];
    int32_t lExtraValue;
    int16_t iExtraFlag;
    char cRemarks[30];
    double dOrderNumber;
    int32_t lEntryDateTime;
    int32_t lLastModified;
    int32_t lVolFilledToday;
    int32_t lTraderId;
    int16_t iBranchId;
    int16_t iHostFlagMark;
    int16_t iOrderFlagWord;
    int32_t lHostEcho[2];
};
static_assert(offsetof(MULTILEG_ORDER_REC, lSpreadKind) == 180);
static_assert(offsetof(MULTILEG_ORDER_REC, cAccount) == 200);
static_assert(offsetof(MULTILEG_ORDER_REC, cRemarks) == 242);
static_assert(offsetof(MULTILEG_ORDER_REC, dOrderNumber) == 272);
static_assert(offsetof(MULTILEG_ORDER_REC, lHostEcho) == 304);
static_assert(sizeof(MULTILEG_ORDER_REC) == 312);

// One leg of the multi-leg order under check: the window's leg as committed, then what the
// checks fill.
struct MULTI_LEG_ORDER_LEG {
    MULTILEG_WINDOW_LEG Entry;
    int32_t lToken;
    int32_t lPrice;
    int32_t lCALevel;
    int32_t lTickSize;
    int32_t lRegularLot;
    int32_t lMinimumLot;
    int32_t lConfirmQty;
    int32_t lFreezeQty;
    int32_t lLowPrice;             // the day's band, hundredths
    int32_t lHighPrice;
    char cAonEligibility;          // '2' or '3' allow all-or-none
    char cSpare[3];
};
static_assert(sizeof(MULTI_LEG_ORDER_LEG) == 104);

// The multi-leg order record held inside COrderFO.
struct MULTI_LEG_ORDER {
    MULTI_LEG_ORDER_LEG Legs[3];
    int32_t lSpreadKind;
    int32_t lAction;
    int32_t lAonMark;
    int32_t lIocMark;
    char cClientMark;              // 1 client
    char cAccount[11];
    char cParticipant[13];
    char cPan[11];
    int32_t lExtraValue;
    int16_t iExtraFlag;
    char cRemarks[30];
    double dOrderNumber;
    int32_t lEntryDateTime;
    int32_t lLastModified;
    int32_t lVolFilledToday;
    int16_t iBranchId;
    int32_t lTraderId;
    int16_t iHostFlagMark;
    int16_t iOrderFlagWord;        // lowest bit: the order-flag bit
    int32_t lHostEcho[2];
};
static_assert(offsetof(MULTI_LEG_ORDER, lSpreadKind) == 312);
static_assert(offsetof(MULTI_LEG_ORDER, cClientMark) == 328);
static_assert(offsetof(MULTI_LEG_ORDER, dOrderNumber) == 400);
static_assert(offsetof(MULTI_LEG_ORDER, lTraderId) == 424);
static_assert(offsetof(MULTI_LEG_ORDER, lHostEcho) == 432);

// The abstract order request. The virtual operations are in the order the order windows know
// them by; checks answer 1 passed / 0 refused unless said otherwise.
class COrder {
public:
    COrder();
    COrder(const COrder&) = delete;
    COrder& operator=(const COrder&) = delete;

    // Slices of an order above the freeze quantity; 0 when it is not sliced.
    virtual int GetSliceCount() = 0;
    // Sends count slices, stopping at the first that does not go; how many went.
    virtual int SendSlices(int count) = 0;
    // Auction book only: 1 usable, 0 not (the error id says why).
    virtual int FetchAuctionOrder(const char* orderNumber, ORDER_INFO* out) = 0;
    // Auction book, then the host: 3 found, 2 asked, 1 not asked, 102 refused, 68 not found.
    virtual int FetchAuctionOrderOrAskHost(const char* orderNumber, ORDER_INFO* out) = 0;
    // Cancel by criteria: 1 a request went to the host, 0 not.
    virtual int QuickCancelAll(ORDER_INFO selection, int windowType) = 0;
    // The order window's lookup for modification or cancellation: a status code.
    virtual int FetchOrderForAction(const char* orderNumber, ORDER_INFO* out, MULTILEG_ORDER_REC* spread);
    // Order book only: a status code.
    virtual int FetchRegularOrder(const char* orderNumber, ORDER_INFO* out);
    // The last error's text and field; returns its id, or -1 (empty text, field -1) for none.
    virtual int GetErrorText(std::string& text, int* field) = 0;
    // 1 valid, 0 refused.
    virtual int ValidateOrder(ORDER_INFO order) = 0;
    // 1 refused (no PAN for the account), 0 passed.
    virtual int CheckPanOfAccount(const char* account, const char* unused) = 0;
    // The account's PAN; empty when none.
    virtual std::string GetClientPan(const char* account, const char* unused) = 0;
    virtual int SendOrder() = 0;
    // 1 when the text differs from the original order's account.
    virtual int IsAccountChanged(const char* account) = 0;
    virtual int SendThroughAuctionBuilder() = 0;
    // A synchronous host reply for the window: the reply classifier's result.
    virtual int OnHostReply(const uint8_t* msg, ORDER_INFO* rec, int* code, std::string& text) = 0;
    virtual ~COrder() = 0;
    // 1 when a modification changes nothing against the original order.
    virtual int IsOrderUnchanged(const ORDER_INFO* newRec) = 0;
    // The auction inquiry 1740: 1 posted, 0 not.
    virtual int SendRequest1740(const char* text, int16_t auctionNumber, int side) = 0;
    // 1 valid, 0 refused.
    virtual int ValidateAuctionNumber(const char* auctionNumber) = 0;

    // The confirmation prompt of the state: 1 explicit confirm, 2 freeze warning, else 0 and "".
    int GetConfirmPrompt(std::string& text) const;
    // Carry the form's participant or PAN into the record under work after a validation.
    void CopyParticipant(const ORDER_INFO* from);
    void CopyPan(const ORDER_INFO* from);
    // The participant check alone, for the given market: 1 valid, 0 refused.
    int ValidateParticipant(int market);

    const ORDER_INFO& Record() const { return m_Order; }
    const ORDER_INFO& OriginalRecord() const { return m_OrigOrder; }
    const ldb_security_info& ContractRecord() const { return m_Security; }
    // The instrument number the contract check read for the order; -1 before it ran.
    int16_t CheckedInstrumentNumber() const { return m_nCheckedInstrument; }

protected:
    // Stores a refusal: always returns 0, so a check can end with `return Refuse(id, field);`.
    int Refuse(int32_t errorId, int32_t field);
    // Placeholder of an operation whose body has not landed: logs it and refuses (10071, field 1).
    int NotBuilt(const char* operation);
    // Participant check of the market (a participant equal to the own broker id passes).
    int CheckParticipant(int market);
    // The participant master's verdict on a participant: 0 known and active, 10007 unknown,
    // 10008 suspended.
    static int32_t LookUpParticipant(int market, const std::string& participant);

    ORDER_INFO m_Order{};
    ORDER_INFO m_OrigOrder{};      // the order as fetched, or the "old" record of a send
    int32_t m_nMarketType = -1;    // of the check in progress: 1 normal, 4 auction
    ldb_security_info m_Security{};
    int16_t m_nCheckedInstrument = -1;
    int32_t m_nErrorField = -1;
    int32_t m_nErrorId = -1;
    int32_t m_nConfirmState = -1;
};

// The derivatives market's order request.
// The PAN the client master holds for the account (trailing blanks cut) of the own member; empty
// when no client of that account has one or the master could not be read.
std::string ClientPanOfAccount(const std::string& account);
// The derivatives market's client of the account (trailing blanks cut) in the own member's client
// master; false when none matches exactly or the master could not be read.
bool FindClientOfAccount(const std::string& account, struct ldb_client_info* found);

class COrderFO : public COrder {
public:
    COrderFO();
    ~COrderFO() override;

    // ---- slots (see COrder) ----
    int GetSliceCount() override;
    int SendSlices(int count) override;
    int FetchAuctionOrder(const char* orderNumber, ORDER_INFO* out) override;
    int FetchAuctionOrderOrAskHost(const char* orderNumber, ORDER_INFO* out) override;
    int QuickCancelAll(ORDER_INFO selection, int windowType) override;
    int FetchOrderForAction(const char* orderNumber, ORDER_INFO* out, MULTILEG_ORDER_REC* spread) override;
    int FetchRegularOrder(const char* orderNumber, ORDER_INFO* out) override;
    int GetErrorText(std::string& text, int* field) override;
    int ValidateOrder(ORDER_INFO order) override;
    int CheckPanOfAccount(const char* account, const char* unused) override;
    std::string GetClientPan(const char* account, const char* unused) override;
    int SendOrder() override;
    int IsAccountChanged(const char* account) override;
    int SendThroughAuctionBuilder() override;
    int OnHostReply(const uint8_t* msg, ORDER_INFO* rec, int* code, std::string& text) override;
    int IsOrderUnchanged(const ORDER_INFO* newRec) override;
    int SendRequest1740(const char* text, int16_t auctionNumber, int side) override;
    int ValidateAuctionNumber(const char* auctionNumber) override;

    int GetConfirmState() const { return m_nConfirmState; }
    // How many slices the last SendSlices sent: it stops at the first that did not go.
    int SlicesSent() const { return m_nSlicesSent; }

    // ---- validation (ordervalidation.cpp) ----
    // The close-out entry: the close-out sequence for book type 1 only.
    int SetAndValidateOrderRecord(ORDER_INFO order);

    // ---- lookup (orderlookup.cpp) ----
    // The spread book only, for the spread outstanding-orders window: true when found and filled.
    bool FetchOrderByNumberText(const char* orderNumber, MULTILEG_ORDER_REC* spread);

    // ---- sending, PAN and host replies (ordersending.cpp) ----
    // Asks the dealer whether to slice an order above the freeze quantity: 1 slice, 0 refused.
    int ConfirmFreezeQtySlicing();
    // The close-out sending with the given broker id.
    int SendNewOrder(std::string brokerId);
    // The PAN check of the record's account (close-out): 1 refused, 0 passed.
    int CheckAccountPan(ORDER_INFO order);
    // The record with its client's PAN becomes the record under work.
    void SetRecordWithClientPan(ORDER_INFO order);
    // A price at the session's protection percentage from a base price (hundredths in, units out).
    double ComputePriceFromPercentBand(int basePrice, int tickSize, const char* side);
    int HandleHostReply(const uint8_t* msg, ORDER_INFO* rec, MULTILEG_ORDER_REC* aux, int* code, std::string& text);

    // ---- multi-leg orders (multilegvalidation.cpp); each answers 0 passed, else an error field ----
    int LoadMultiLegLegs(const MULTILEG_ORDER_REC* window, int lastLeg);
    int ValidateMultiLegAtLeg1(const MULTILEG_ORDER_REC* window);
    int ValidateMultiLegAtLeg2(const MULTILEG_ORDER_REC* window);
    int ValidateMultiLegAtLeg3(const MULTILEG_ORDER_REC* window);
    // 1 unchanged (61744 set), 0 changed.
    int IsModificationUnchanged(const MULTILEG_ORDER_REC* fetched, const MULTILEG_ORDER_REC* current);
    // Leg 1 or 2 (counted from 1): the error id (65317, 65318), or 0.
    int CheckLegAllowedInNormalMarket(const ldb_contract_key& key, int leg);
    // The price difference in units against the spread contract's eligibility and day's range:
    // the error id, or 0; spread null passes, skip set passes.
    int CheckSpreadPriceDiffRange(const ldb_spdcontract_info* spread, double priceDiff, int skip);
    // The user's "Pricediff" limits against the spread's price: 51 or 0.
    int CheckSpreadPriceDiffLimit();
    // 0 handed to the helper and posted; 61722 when the post failed; else an error field.
    int ValidateAndSendMultiLegOrder(const MULTILEG_ORDER_REC* window);

    const MULTI_LEG_ORDER& MultiLegRecord() const { return m_MultiLeg; }

private:
    // ---- check steps of the sequences (ordervalidation.cpp) ----
    int CheckMemberEligibility(int market);
    int CheckQuantity();
    int CheckPostcloseValidity();
    int CheckGoodTillDate();
    int CheckGoodTillDays();
    int CheckDisclosedQuantity();
    int CheckMinimumFill();
    int CheckMinimumFillQuantity();
    int CheckAonEligibility();
    int CheckAccountAndParticipant();
    int CheckAccountEntered();
    int CheckDebarredClient();
    void SetOrderKind();
    void SetConfirmState();

protected:
    // The steps below are protected so that a test can run them in the order the sequences do.
    // ---- contract and price checks (orderchecks.cpp) ----
    int CheckContract();
    int CheckAuctionContract();
    int CheckPrice();
    // 1 when the text is a price text within the contract's precision.
    int IsPriceText(const char* text);
    int CheckPriceForCloseOut();
    int CheckAuctionPrice();
    int CheckTriggerPrice();
    // The trigger against the limit price by the record's book (3 stop loss, 10 market-if-touched).
    int CheckTriggerAgainstLimit();
    int CheckPriceNotZero();
    // The question when the price is far from the reference price: 1 go on, 0 refused (513).
    int ConfirmReferencePrice();
    // Last traded price of the token, else the contract's base price; 0 none (hundredths).
    int32_t GetReferencePrice(int32_t token);
    // The price beyond which an order of the instrument asks about the reference price (both in
    // units); false when the instrument never asks.
    static bool ReferencePriceLimit(const std::string& instrument, double reference, bool buy, double* limit);
    // The question about a price far from the reference price, with the reference in decimals.
    static std::string ReferencePriceQuestion(double reference, int decimals);
    // The trader's own price limits of the contract for a buy (1) or sell at price (hundredths):
    // true within them, or when the contract has no active limit record; false when its record
    // cannot be read.
    static bool WithinTraderLimit(const ldb_security_info& contract, int buySell, int64_t price);

    // ---- lookup steps (orderlookup.cpp): status codes as the lookups report them ----
    int FetchFromOrderBook(ORDER_INFO* rec);
    int FetchFromAuctionBook(ORDER_INFO* rec);
    // refuseModification false: an auction order is found for a modification too.
    int FetchFromAuctionBook(ORDER_INFO* rec, bool refuseModification);
    int FetchFromSpreadBook(double orderNumber, int kind, MULTILEG_ORDER_REC* spread, int askHost);
    // The order inquiry (kind 2 modification, 1 cancellation): 71 asked (61686), 103 not (61722).
    int AskHostForOrder(double orderNumber, int kind);

private:
    // ---- multi-leg steps (multilegvalidation.cpp): 0 passed, else an error field ----
    // Stores a refusal and answers its field.
    int RefuseField(int32_t errorId, int32_t field);
    // Legs of the order under check: 3 for a three-leg combination, else 2.
    int LegCount() const;
    // Copies the window's leg; a leg whose entry changed loses what the checks filled.
    void CopyWindowLeg(const MULTILEG_ORDER_REC* window, int leg);
    // The contract, order and per-leg checks of a committed leg (the three ValidateMultiLegAtLeg).
    int ValidateCommittedLeg(int leg);
    int CheckLegContract(int leg, bool prefill);
    int CheckLegExpiryOrder();
    int CheckLegPrice(int leg);
    int CheckLegPriceLimit(int leg);
    int CheckLegReferencePrice(int leg);
    int CheckLegQuantity(int leg);
    int CheckLegAonAllowed(int leg);
    void CopyMultiLegCommonFields(const MULTILEG_ORDER_REC* window);

    MULTI_LEG_ORDER m_MultiLeg{};
    int m_nSlicesSent = 0;
};
