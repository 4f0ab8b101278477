// CTrade: the trade record behind the modification and the cancellation of one trade of the
// derivatives market. Given a trade number it finds the trade in the user's local order and trade
// rows (both sides when both are the member's), or asks the host for it (1700, answered by 1701);
// it checks a modification or a cancellation the user prepared; and it hands the request to the
// host order helper, which posts 5440 or 5445 to the interactive channel.
//
// Every check that fails leaves one pending error: a string-table id and the code of the field at
// fault, read through GetLastError. While an error is pending nothing is sent; the next
// validation clears it. The record runs on the trade window's thread and is not shared.
//
// The trade view of ORDER_INFO (the first name is the trade's, the second the record's field):
// buy/sell account cAccountNumber/cOpAccountNumber, broker cTradeText1/2, participant
// cTradeParticipant1/2, PAN cTradePan1/2, open/close cOpenClose/cTradeChar1, cover/uncover
// cCoverUncover/cTradeChar2; the market type digit cOrderKind; the side iTradeSide (1 buy, 2 sell,
// 3 both the member's); the traded quantity lTradeQuantity and cVolume, the new one cQuantity;
// the price lTradePrice and cPrice; the user id cTraderId; the action nAction (1 modify, 2 cancel).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ldb/records.h"
#include "orders/order.h"

class CTrade {
public:
    CTrade();
    virtual ~CTrade();
    CTrade(const CTrade&) = delete;
    CTrade& operator=(const CTrade&) = delete;

    // ---- the virtual operations, in the order of the table the trade window relies on ----
    // 1 found: record filled and kept as the fetched trade; 0 not available, the error pending
    // (61686 "Retrieving..." while the trade inquiry is out).
    virtual int FetchTrade(int32_t tradeNumber, ORDER_INFO* record) = 0;
    // 1 when posted; 0 while an error is pending, for an action other than 1 or 2, or a failed post.
    virtual int SendTradeRequest() = 0;
    // The same with the contract key without expiry and strike.
    virtual int SendTradeRequestNoExpiry() = 0;
    virtual int ValidateTradeChange(ORDER_INFO record) = 0;
    // The pending error's string id with its text and field code; -1 (empty text, field -1) when none.
    virtual int GetLastError(std::string& text, int* field);
    virtual int ValidateTradeRequest(ORDER_INFO record) = 0;
    virtual int SpareCheck(int32_t a, int32_t b, int32_t c, int32_t d) = 0;
    virtual int CheckRegularLot(int32_t regularLot) = 0;
    // 1 when the account has no PAN in the client master (error 65422 set), 0 when it has one.
    virtual int CheckAccountPan(int16_t side, const char* account, const char* participant) = 0;
    virtual std::string GetAccountPan(const char* account, const char* participant) = 0;
    virtual void CopyPans(ORDER_INFO record) = 0;
    virtual void SetBuyParticipant(const char* participant) = 0;
    virtual void SetSellParticipant(const char* participant) = 0;
    virtual int IsBuyAccountChanged(const char* account) = 0;
    virtual int IsSellAccountChanged(const char* account) = 0;
    virtual int IsBuyParticipantChanged(const char* participant) = 0;
    virtual int IsSellParticipantChanged(const char* participant) = 0;
    virtual int IsPanChanged(const char* pan, int16_t side) = 0;
    virtual void SetPanError(int16_t side) = 0;

    // The trade window's host data: the answer classified by the host order helper (its result);
    // a 1701 that answered this terminal's trade inquiry becomes the fetched trade.
    int ProcessHostReply(const uint8_t* msg, size_t length, ORDER_INFO* record, void* row, int* code, std::string* text);

    const ORDER_INFO& CurrentTrade() const { return m_Trade; }
    const ORDER_INFO& FetchedTrade() const { return m_Fetched; }
    // The host's answer to this trade's own inquiry, classified elsewhere, becomes the fetched trade.
    void TakeFetched(const ORDER_INFO& record) { m_Fetched = record; }

protected:
    // Leaves the pending error; always 0, for the checks' returns.
    int Refuse(int32_t message, int32_t field);

    ORDER_INFO m_Trade{};    // the trade as the user wants it; the requests are built from it
    ORDER_INFO m_Fetched{};  // the trade as found or as the host reported it
    ldb_security_info m_Security{};
    int32_t m_nField = -1;
    int32_t m_nMessage = -1;
};
