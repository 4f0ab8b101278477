// What the order helper asks an outstanding-orders window (the orders inquiry, type 28, and the
// spread details, type 31) before it tells the window of a changed row. The windows implement it;
// it is asked on their own thread (the interface thread), never on the helper's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

// Posted to an outstanding-orders window whose row changed: CUtility::PostToWindow with 0 in
// wParam's low word and the 8-byte order number (host order) as data.
inline constexpr UINT WM_ORDER_ROW_CHANGED = WM_USER + 283;

// The view state of a window that shows its results (not its filter form).
inline constexpr int kOutstandingViewResults = 1;

class IOutstandingOrdersView {
public:
    virtual ~IOutstandingOrdersView() = default;
    // The token the window is filtered on; 0 when it shows every contract.
    virtual int32_t GetFilterToken() const = 0;
    // kOutstandingViewResults once past the filter view.
    virtual int GetViewState() const = 0;
    // The tokens of the legs the window shows (the spread details window).
    virtual std::vector<int32_t> GetLegTokens() const = 0;
};

// Tells the first window of an outstanding-orders type of a changed row: WM_ORDER_ROW_CHANGED with
// lowWord and the message's order number (98), when the window is shown and wanted() says so.
// The window is asked on its own thread; only the order number travels. True when posted.
bool NotifyOutstandingWindow(int windowType, const uint8_t* msg, WORD lowWord,
                             const std::function<bool(const IOutstandingOrdersView&)>& wanted);

// What the trade log asks the order log (type 65): whether a trade's order is a regular order
// ("N"), a spread order ("S") or one the log does not hold ("E", also before the log has loaded).
// Asked on the interface thread, as the order log lives there.
class IOrderLogView {
public:
    virtual ~IOrderLogView() = default;
    virtual std::string GetOrderMarketLetter(double orderNumber) const = 0;
};

// The first order-log window's view; null when there is none. Interface thread only.
IOrderLogView* FindOrderLogView();
