// Window-type ids: one small integer per kind of window. An id indexes the window table, its
// counts and instance limits, and a bit of the broadcast routing masks; every view stores its own.
#pragma once

// Fixes the number that stands for each kind of window and tells how many windows of a kind may
// exist together. The ids run from 0 to 80 with a few numbers unassigned, and kWindowTypeCount
// closes that range for table sizes and bounds checks. WindowInstanceLimit turns an id into its
// limit and answers 0 for a number outside the range, so one call covers both the range check and
// the limit. Since an id is also a position and a mask bit, renumbering one moves its row and its
// routing together.
inline constexpr int WT_MAIN_FRAME = 0;
inline constexpr int WT_LOGON = 1;
inline constexpr int WT_CM_TICKER = 2;
inline constexpr int WT_FO_TICKER = 3;
inline constexpr int WT_MESSAGE_WINDOW = 4;
inline constexpr int WT_MBP = 5;
inline constexpr int WT_INDEX_WINDOW = 6;
inline constexpr int WT_MARKET_WATCH = 7;
inline constexpr int WT_SPREAD_MBP_DETAILS = 8;
inline constexpr int WT_COMMON_INQUIRY = 9;
inline constexpr int WT_FULL_MESSAGE = 10;
inline constexpr int WT_MARKET_INQUIRY = 11;
inline constexpr int WT_MBO = 12;
inline constexpr int WT_INDEX_GRAPH = 13;
inline constexpr int WT_MARKET_WATCH_DB_HANDLER = 14;
inline constexpr int WT_INDEX_DB_HANDLER = 15;
inline constexpr int WT_INQUIRY_DB_HANDLER = 16;
inline constexpr int WT_NET_POSITION_PAGE = 17;
inline constexpr int WT_SECURITY_DESCRIPTOR = 18;
inline constexpr int WT_MESSAGE_SERVER = 19;
inline constexpr int WT_ORDER_WINDOW = 20;
inline constexpr int WT_MULTI_LEG_ORDER = 21;
inline constexpr int WT_TRADE_WINDOW = 22;
inline constexpr int WT_GIVE_UP_TRADE = 23;
inline constexpr int WT_MARKET_WATCH_THREAD_HANDLER = 24;
// 25 has no constant, but its row still counts in the table. Closing the gap would shift the ids
// that follow.
inline constexpr int WT_OFFLINE_ORDER = 26;
inline constexpr int WT_MESSAGE_SERVER_THREAD_HANDLER = 27;
inline constexpr int WT_OUTSTANDING_ORDERS_INQUIRY = 28;
inline constexpr int WT_OUTSTANDING_ORDER_DISPLAY = 29;
inline constexpr int WT_SNAP_QUOTE = 30;
inline constexpr int WT_SPREAD_OUTSTANDING_DETAILS = 31;
inline constexpr int WT_ACTIVE_SECURITIES = 32;
inline constexpr int WT_PREVIOUS_TRADES_INQUIRY = 33;
inline constexpr int WT_PREVIOUS_TRADES = 34;
inline constexpr int WT_MARKET_MOVEMENT = 35;
inline constexpr int WT_SECURITY_LIST = 36;
inline constexpr int WT_ACTIVITY_LOG_INQUIRY = 37;
inline constexpr int WT_ACTIVITY_LOG_DETAILS = 38;
inline constexpr int WT_SPREAD_ACTIVITY_LOG = 39;
inline constexpr int WT_ORDER_STATUS = 40;
inline constexpr int WT_SPREAD_ORDER_STATUS = 41;
inline constexpr int WT_REPORT = 42;
inline constexpr int WT_MBO_THREAD_HANDLER = 43;
inline constexpr int WT_BASKET_TRADE = 44;
inline constexpr int WT_LIQUIDITY_SCHEDULE = 45;
inline constexpr int WT_COLLATERAL_LIMIT = 46;
inline constexpr int WT_AUCTION_INQUIRY = 47;
// 48 is unassigned too, as is 51 below.
inline constexpr int WT_BUY_BACK = 49;
inline constexpr int WT_INDEX_INQUIRY = 50;
inline constexpr int WT_ORDER_LIMITS = 52;
inline constexpr int WT_BRANCH_LIMITS = 53;
inline constexpr int WT_USER_LIMITS = 54;
inline constexpr int WT_EXPL_STATUS = 55;
inline constexpr int WT_EXPL_ENTRY = 56;
inline constexpr int WT_EXPL_OFFLINE = 57;
inline constexpr int WT_TICKER_THREAD_HANDLER = 58;
inline constexpr int WT_ALERT_CONFIG = 59;
inline constexpr int WT_ZCYC_GRAPH = 60;
inline constexpr int WT_UI_HELPER_THREAD_HANDLER = 61;
inline constexpr int WT_MARKET_BROADCAST_HELPER = 62;
inline constexpr int WT_RESET_USER = 63;
inline constexpr int WT_PREVIOUS_TRADES_LIST = 64;
inline constexpr int WT_OUTSTANDING_ORDERS_LIST = 65;
// Ids from 64 on do not fit a single 64-bit mask word, so a mask that covers the whole table needs
// more than one.
inline constexpr int WT_COLLATERAL_LIMIT_VIEW = 66;
inline constexpr int WT_SECURITY_GRAPH = 67;
inline constexpr int WT_CCIL_MBP = 68;
inline constexpr int WT_CLOSEOUT_ORDER = 69;
inline constexpr int WT_MULTIPLE_TRADE_CANCEL = 70;
inline constexpr int WT_RESET_PASSWORD = 71;
inline constexpr int WT_TRADE_MOD_STATUS = 72;
inline constexpr int WT_MBA = 73;
inline constexpr int WT_TBILL_MBP = 74;
inline constexpr int WT_PORTFOLIO_MONITOR = 75;
inline constexpr int WT_UNLOCK_USER = 76;
inline constexpr int WT_OPTION_CHAIN = 77;
inline constexpr int WT_CLOSEOUT_OFFLINE_ORDER = 78;
inline constexpr int WT_BULK_TRADE_MODIFY_UPLOAD = 79;
// The highest table id. The row count below is a separate literal: a new id 81 needs it raised to
// 82, or WindowInstanceLimit(81) stays 0.
inline constexpr int WT_BULK_TRADE_CANCEL_UPLOAD = 80;
// Kept in its own session slot, outside the window table.
inline constexpr int WT_PRINT_THREAD_HANDLER = 1001;

// Rows of the window table: ids 0 to 80.
inline constexpr int kWindowTypeCount = 81;

// Windows of a type that may exist at once: one message window per market, two market-by-price
// windows, five market watches, one of every other kind.
constexpr int WindowInstanceLimit(int type) {
    // The two exceptions are tested before the general rule, which would otherwise give them 1.
    if (type == WT_MESSAGE_WINDOW || type == WT_MBP) return 2;
    if (type == WT_MARKET_WATCH) return 5;
    // Both ends are checked, so -1, 81 and WT_PRINT_THREAD_HANDLER (1001) give 0. The unassigned
    // 25, 48 and 51 lie inside the range and give 1.
    return type >= 0 && type < kWindowTypeCount ? 1 : 0;
}
