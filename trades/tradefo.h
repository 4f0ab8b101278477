// CTradeFO: the trade record of the derivatives market (see trades/trade.h), the only kind.
//
// Two sides are the member's own only when a row's broker id, trailing blanks cut, equals the own
// broker id whole: a blank or shorter id in a row is another member's, never "of your TM".
#pragma once

#include "trades/trade.h"

struct ldb_order_info;

class CTradeFO : public CTrade {
public:
    CTradeFO() = default;
    ~CTradeFO() override = default;

    int FetchTrade(int32_t tradeNumber, ORDER_INFO* record) override;
    int SendTradeRequest() override;
    int SendTradeRequestNoExpiry() override;
    int ValidateTradeChange(ORDER_INFO record) override;
    int ValidateTradeRequest(ORDER_INFO record) override;
    int SpareCheck(int32_t a, int32_t b, int32_t c, int32_t d) override;
    int CheckRegularLot(int32_t regularLot) override;
    int CheckAccountPan(int16_t side, const char* account, const char* participant) override;
    std::string GetAccountPan(const char* account, const char* participant) override;
    void CopyPans(ORDER_INFO record) override;
    void SetBuyParticipant(const char* participant) override;
    void SetSellParticipant(const char* participant) override;
    int IsBuyAccountChanged(const char* account) override;
    int IsSellAccountChanged(const char* account) override;
    int IsBuyParticipantChanged(const char* participant) override;
    int IsSellParticipantChanged(const char* participant) override;
    int IsPanChanged(const char* pan, int16_t side) override;
    void SetPanError(int16_t side) override;

    // ---- the steps of the operations above ----
    // The auction rows' lookup: 1 found; 0 not there (a dealer's pending error 65051).
    int FetchAuctionTrade(int32_t tradeNumber, ORDER_INFO* record);
    // 1 when the record changes nothing of the fetched trade but, perhaps, a PAN.
    int IsTradeUnchanged(const ORDER_INFO& record) const;
    int ValidateQuantity(int market);
    int ValidateAccount(int16_t side, const char* participant, const char* account, const char* symbol);
    // 1 when the account is not debarred in the market for all symbols nor for this one.
    int CheckDebarredClient(const char* account, const char* symbol, int market);
    int ValidateParticipant(int market, int16_t side, const char* participant);
    // Instrument numbers up to 100 (undated), from 101 (dated): the contract and its security.
    int ValidateUndatedContract(ORDER_INFO& record);
    int ValidateDatedContract(ORDER_INFO& record);

private:
    int Validate(ORDER_INFO record, bool whole);
    template <typename Row>
    int FetchFromRows(int32_t tradeNumber, ORDER_INFO* record, bool auction);
    int ReadContract(ORDER_INFO& record, const ldb_contract_key& key);
};
