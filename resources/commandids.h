// Command ids of the main menu, the keys and the main toolbar: one name per id, shared by the
// menus, the accelerator tables, the toolbar's buttons and the handlers. Ids the main frame and
// the message windows already name (about, log-out, system configuration, auto-lock interval,
// return to logon, symbol quantity limits, toolbar, alerts) keep their names there.
#pragma once

#include "platform/wintypes.h"

// Inquiry.
inline constexpr UINT ID_MARKET_BY_ORDER = 7001;
inline constexpr UINT ID_MARKET_BY_PRICE = 7002;
inline constexpr UINT ID_MARKET_INQUIRY = 7004;
inline constexpr UINT ID_AUCTION_INQUIRY = 7005;
inline constexpr UINT ID_MARKET_WATCH = 7007;
inline constexpr UINT ID_SPREAD_MBP = 32789;
inline constexpr UINT ID_MARKET_BY_AGGREGATE = 32874;
inline constexpr UINT ID_TBILL_MBP = 32876;
inline constexpr UINT ID_OPTIONS_CHAIN = 32879;
// Transaction.
inline constexpr UINT ID_SNAP_QUOTE = 7006;
inline constexpr UINT ID_BUY_ORDER = 7008;
inline constexpr UINT ID_SELL_ORDER = 7009;
inline constexpr UINT ID_SELL_ORDER_KEYPAD = 32853;
// Keypad "/" and "*" in the order entry window: MARKET and limit price, the default texts back.
inline constexpr UINT ID_TOGGLE_MARKET_PRICE = 32810;
inline constexpr UINT ID_RESET_ENTRY_FIELDS = 32811;
inline constexpr UINT ID_ORDER_MODIFICATION = 7010;
inline constexpr UINT ID_ORDER_CANCELLATION = 7011;
inline constexpr UINT ID_QUICK_ORDER_CANCELLATION = 32822;
inline constexpr UINT ID_TRADE_MODIFICATION = 32812;
inline constexpr UINT ID_TRADE_CANCELLATION = 32813;
inline constexpr UINT ID_ORDER_STATUS = 7013;
inline constexpr UINT ID_SPREAD_ORDER_STATUS = 32823;
inline constexpr UINT ID_OUTSTANDING_ORDERS = 7012;
inline constexpr UINT ID_SPREAD_OUTSTANDING_ORDERS = 32818;
inline constexpr UINT ID_ACTIVITY_LOG = 7014;
inline constexpr UINT ID_SPREAD_ACTIVITY_LOG = 32821;
inline constexpr UINT ID_PREVIOUS_TRADES = 7015;
inline constexpr UINT ID_SPREAD_ORDER = 7024;
inline constexpr UINT ID_CLOSEOUT_ORDER = 32868;
inline constexpr UINT ID_CLOSEOUT_OFFLINE_ORDER = 32885;
inline constexpr UINT ID_MULTIPLE_TRADE_CANCEL = 32869;
inline constexpr UINT ID_BULK_TRADE_MODIFICATION = 32886;
inline constexpr UINT ID_BULK_TRADE_CANCELLATION = 32887;
inline constexpr UINT ID_KILL_SWITCH = 32881;
inline constexpr UINT ID_MEMBER_KILL_SWITCH = 32882;
// Dialogs.
inline constexpr UINT ID_MARKET_MOVEMENT = 7003;
inline constexpr UINT ID_NET_POSITION = 7016;
inline constexpr UINT ID_ONLINE_BACKUP = 7017;
inline constexpr UINT ID_SECURITY_LIST = 7019;
inline constexpr UINT ID_SPREAD_COMBINATION_LIST = 32851;
inline constexpr UINT ID_ASSET_LIST = 208;
inline constexpr UINT ID_OPTIONS_CALCULATOR = 7025;
inline constexpr UINT ID_ADVANCED_OPTION_CALCULATOR = 32870;
inline constexpr UINT ID_VOLATILITY_AND_RATES = 32871;
inline constexpr UINT ID_YIELD_CALCULATOR = 32875;
inline constexpr UINT ID_PRICE_YIELD_CALCULATOR = 32884;
inline constexpr UINT ID_TICKER_SELECTION = 32786;
inline constexpr UINT ID_DB_SNAPSHOT = 32807;
inline constexpr UINT ID_SHORT_DESCRIPTOR = 32788;
inline constexpr UINT ID_OFFLINE_PRINT = 32815;
inline constexpr UINT ID_ONLINE_PRINT = 32816;
inline constexpr UINT ID_OFFLINE_ORDER_ENTRY = 32817;
inline constexpr UINT ID_CLIENT_MASTER = 32808;
inline constexpr UINT ID_DEBARRED_CLIENT_MASTER = 32859;
inline constexpr UINT ID_ORDER_ENTRY_DEFAULT = 32809;
inline constexpr UINT ID_ACTIVE_SECURITY_LIST = 32819;
inline constexpr UINT ID_GIVE_UP_TRADES = 32829;
inline constexpr UINT ID_ORDER_LIMITS = 32834;
inline constexpr UINT ID_USER_BRANCH_LIMITS = 32835;
inline constexpr UINT ID_RESET_USER_ID = 32848;
inline constexpr UINT ID_RESET_PASSWORD = 32872;
inline constexpr UINT ID_PORTFOLIO_MONITOR = 32877;
inline constexpr UINT ID_UNLOCK_USER = 32878;
inline constexpr UINT ID_TRADE_MOD_STATUS = 222;
// Miscellaneous.
inline constexpr UINT ID_FULL_MESSAGE_WINDOW = 32787;
inline constexpr UINT ID_MESSAGE_WINDOW = 32791;
inline constexpr UINT ID_ONLINE_FILTER = 32790;
inline constexpr UINT ID_OFFLINE_FILTER = 32836;
inline constexpr UINT ID_CONTRACT_DESCRIPTOR = 32805;
inline constexpr UINT ID_SORT_MARKET_WATCH = 32806;
inline constexpr UINT ID_ASSET_WINDOW = 32827;
inline constexpr UINT ID_GRAPHS_AND_CHARTS = 32860;
// Report (the main frame's).
inline constexpr UINT ID_REPORT_REPRINT = 32820;
// Tools.
inline constexpr UINT ID_MENU_BAR = 32780;
inline constexpr UINT ID_CO_TICKER = 32782;
inline constexpr UINT ID_DISABLE_INQUIRY = 32850;
inline constexpr UINT ID_DEFAULT_FROM_MARKET_WATCH = 32852;
inline constexpr UINT ID_WARNING_CHECK = 32856;
inline constexpr UINT ID_LIMIT_PRICE_FOCUS = 32858;
inline constexpr UINT ID_IMPLIED_VOLATILITY = 32864;
inline constexpr UINT ID_OPTION_GREEKS = 32865;
// The main frame's System Configuration at its user page (Ctrl+T).
inline constexpr UINT ID_SYSTEM_CONFIGURATION_USER = 32804;
// Help.
inline constexpr UINT ID_HELP_FILE = 7026;
// Keys without a menu item.
inline constexpr UINT ID_INDEX_INQUIRY = 7020;
inline constexpr UINT ID_MULTIPLE_INDEX_DATA = 7021;
inline constexpr UINT ID_BASKET_TRADING = 7022;
inline constexpr UINT ID_EXERCISE_POST_LIQUIDATION = 7023;
inline constexpr UINT ID_EXPL_OFFLINE_ORDER = 32837;
inline constexpr UINT ID_FOCUS_OUTSTANDING_ORDERS = 32841;
inline constexpr UINT ID_RESTRICTED_USER_NOTICE = 32838;
inline constexpr UINT ID_FUNCTION_NOT_AVAILABLE = 32843;
inline constexpr UINT ID_CM_TICKER = 32781;
inline constexpr UINT ID_SPREAD_KEY_32814 = 32814;
// Ids that have no action at the application level.
inline constexpr UINT ID_SHIFT_L_KEY = 32778;
inline constexpr UINT ID_TICKER_AUTOMATIC = 32785;
inline constexpr UINT ID_ALT_PGUP_KEY = 32792;
inline constexpr UINT ID_KEY_32784 = 32784;
inline constexpr UINT ID_KEY_32793 = 32793;
inline constexpr UINT ID_KEY_32830 = 32830;
inline constexpr UINT ID_CTRL_SHIFT_ALT_T_KEY = 32831;
// 214 is enabled with the CO session; no menu item or key carries it.
inline constexpr UINT ID_COMMAND_214 = 214;
