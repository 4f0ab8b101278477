// What windows take of the application's commands: the row actions the commands hand to the
// inquiry windows, and the rights the commands' rules grant now.
#pragma once

#include "platform/wintypes.h"

// To an order or trade inquiry window: act on the selected row (wParam the action).
inline constexpr UINT WM_ORDER_COMMAND = WM_USER + 259;
// To the previous-trades list, the outstanding-orders list and the spread outstanding-order
// details: act on the selected row (wParam the action).
inline constexpr UINT WM_PREVIOUS_TRADES_ACTION = WM_USER + 270;
inline constexpr UINT WM_OUTSTANDING_ORDERS_ACTION = WM_USER + 272;
inline constexpr UINT WM_SPREAD_OUTSTANDING_ACTION = WM_USER + 274;

namespace appcmd {

// The rules of the command's enabling, evaluated now (the rights of the logged-on users).
bool RightsAllow(UINT id);

}  // namespace appcmd
