// CTradeFO: the trade record of the trade modification and cancellation windows, as far as the
// requests to the host go. The window fills the trade (its action: 1 modify, 2 cancel) and, for a
// modification, the trade as it was; the record hands them to the host order helper.
#pragma once

#include <cstdint>

#include "orders/order.h"

class CTradeFO {
public:
    // The trade as the window filled it and the trade as it was before the change.
    void SetRecords(const ORDER_INFO& trade, const ORDER_INFO& asItWas);
    // The last validation's error id; -1 none.
    void SetValidationError(int32_t errorId) { m_nErrorId = errorId; }

    // The request with the contract's full key; 1 posted, 0 nothing sent (a validation error, an
    // action other than 1 or 2, no helper, or a failed post).
    int SendTradeRequest();
    // The same with the wildcard contract key.
    int SendTradeRequestNoExpiry();

    const ORDER_INFO& Record() const { return m_Trade; }

private:
    int Send(bool fullKey);

    ORDER_INFO m_Trade{};
    ORDER_INFO m_OrigTrade{};
    int32_t m_nErrorId = -1;
};
