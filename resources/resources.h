// The terminal's resources by id: dialog templates, menus, accelerator tables and strings, one
// table per kind (dialogs.cpp, menus.cpp, accelerators.cpp, strings.cpp). The window layer finds
// them once Install has made these tables its source.
#pragma once

#include "platform/resource.h"

namespace resources {

// The calendar dialog of the date edits: a month calendar and nothing else.
inline constexpr UINT IDD_CALENDAR = 204;
inline constexpr int IDC_CALENDAR = 1127;
// "JAN" is IDS_MONTH_BASE + 1, "DEC" IDS_MONTH_BASE + 12.
inline constexpr UINT IDS_MONTH_BASE = 61243;

// The about box.
inline constexpr UINT IDD_ABOUTBOX = 150;
inline constexpr int IDC_ABOUT_PRODUCT = 1122;
inline constexpr int IDC_ABOUT_RIGHTS = 1123;
inline constexpr int IDC_ABOUT_SUPPORT = 1035;
inline constexpr int IDC_ABOUT_LEGAL = 1119;
inline constexpr int IDC_ABOUT_VERSION = 1103;
inline constexpr int IDC_ABOUT_VERSION2 = 1104;
inline constexpr int IDC_ABOUT_VERSION3 = 1105;
inline constexpr int IDC_ABOUT_ICON = 185;
// The master-file upload's progress dialog.
inline constexpr UINT IDD_UPLOAD_PROCESS = 207;
inline constexpr int IDC_UPLOAD_PARTICIPANT_CHECK = 1132;
inline constexpr int IDC_UPLOAD_CONTRACT_CHECK = 1136;
inline constexpr int IDC_UPLOAD_SPREAD_CHECK = 1165;
inline constexpr int IDC_UPLOAD_CROSS_CHECK = 1167;
inline constexpr int IDC_UPLOAD_PARTICIPANT_TEXT = 1150;
inline constexpr int IDC_UPLOAD_CONTRACT_TEXT = 1152;
inline constexpr int IDC_UPLOAD_SPREAD_TEXT = 1164;
inline constexpr int IDC_UPLOAD_CROSS_TEXT = 1166;
inline constexpr int IDC_UPLOAD_PROGRESS = 1139;
inline constexpr int IDC_UPLOAD_STATUS = 1140;
// The grid's customisation dialog: the column list, Move Up and Move Down (column mode), the
// prompt, and the freeze-line colour with its label (freeze mode).
inline constexpr UINT IDD_CUSTOMIZE_GRID = 154;
inline constexpr int IDC_CUSTOMIZE_LIST = 1048;
inline constexpr int IDC_CUSTOMIZE_UP = 3;
inline constexpr int IDC_CUSTOMIZE_DOWN = 5;
inline constexpr int IDC_CUSTOMIZE_PROMPT = 1049;
inline constexpr int IDC_CUSTOMIZE_COLOR = 1050;
inline constexpr int IDC_CUSTOMIZE_COLOR_LABEL = 1119;
// The main toolbar's customisation: its button list, Move Up, Move Down and the look.
inline constexpr UINT IDD_CUSTOMIZE_TOOLBAR = 130;
inline constexpr int IDC_TOOLBAR_LIST = 1033;
inline constexpr int IDC_TOOLBAR_UP = 3;
inline constexpr int IDC_TOOLBAR_DOWN = 5;
inline constexpr int IDC_TOOLBAR_3D = 1031;
inline constexpr int IDC_TOOLBAR_FLAT = 1032;
// The automatic lockout interval: minutes, the system-period check box and the error text.
inline constexpr UINT IDD_AUTO_LOCK = 182;
inline constexpr int IDC_AUTO_LOCK_MINUTES = 1090;
inline constexpr int IDC_AUTO_LOCK_USE_SYSTEM = 1091;
inline constexpr int IDC_AUTO_LOCK_ERROR = 1049;
// The report reprint selector: the latest statistics reports, market, copies and its arrows,
// Change, Reprint, Exit and the status line.
inline constexpr UINT IDD_REPORT_REPRINT = 178;
inline constexpr int IDC_RPR_LIST = 1096;
inline constexpr int IDC_RPR_MARKET = 1097;
inline constexpr int IDC_RPR_COPIES = 1098;
inline constexpr int IDC_RPR_SPIN = 1099;
inline constexpr int IDC_RPR_CHANGE = 1100;
inline constexpr int IDC_RPR_STATUS = 1101;
inline constexpr int IDC_RPR_REPRINT = 1036;
inline constexpr int IDC_RPR_EXIT = 1106;
// The reports download status: market, user and member, the five report boxes, progress, status.
inline constexpr UINT IDD_REPORT_STATUS = 179;
inline constexpr int IDC_REPORT_MARKET = 1016;
inline constexpr int IDC_REPORT_USER_ID = 1095;
inline constexpr int IDC_REPORT_MEMBER_ID = 1096;
inline constexpr int IDC_REPORT_TRADES = 1103;
inline constexpr int IDC_REPORT_OPEN_ORDERS = 1104;
inline constexpr int IDC_REPORT_ORDER_LOG = 1108;
inline constexpr int IDC_REPORT_SPREAD_ORDER_LOG = 1109;
inline constexpr int IDC_REPORT_SPREAD_TRADES = 1110;
inline constexpr int IDC_REPORT_PROGRESS = 1102;
inline constexpr int IDC_REPORT_STATUS_TEXT = 1086;
// The opacity slider with its two end labels.
inline constexpr UINT IDD_OPACITY = 202;
inline constexpr int IDC_OPACITY_SLIDER = 1120;
inline constexpr int IDC_OPACITY_LOW = 1121;
inline constexpr int IDC_OPACITY_HIGH = 1122;
// The online message filter: the market box, the category list, the buttons and the status line.
inline constexpr UINT IDD_ONLINE_FILTER = 147;
inline constexpr int IDC_FILTER_APPLY = 1034;
inline constexpr int IDC_FILTER_SAVE = 1035;
inline constexpr int IDC_FILTER_MARKET = 1036;
inline constexpr int IDC_FILTER_MARKET_LABEL = 1037;
inline constexpr int IDC_FILTER_CODES = 1038;
inline constexpr int IDC_FILTER_STATUS = 1039;
inline constexpr int IDC_FILTER_SELECT_ALL = 1040;
inline constexpr int IDC_FILTER_CLEAR_ALL = 1041;
// The alert configuration dialog: the alert fields, the navigation and edit buttons, the list
// of alerts, the enabled / total counts and the message line.
inline constexpr UINT IDD_ALERT_CONFIG = 200;
inline constexpr int IDC_ALERT_ENABLE = 1103;
inline constexpr int IDC_ALERT_TYPE = 1104;
inline constexpr int IDC_ALERT_PERCENT = 1113;
inline constexpr int IDC_ALERT_TRIGGER = 1105;
inline constexpr int IDC_ALERT_SEVERITY = 1106;
inline constexpr int IDC_ALERT_SOUND = 1107;
inline constexpr int IDC_ALERT_ONE_TIME = 1108;
inline constexpr int IDC_ALERT_AUTO_CLOSE = 1109;
inline constexpr int IDC_ALERT_AUTO_CLOSE_SECONDS = 1110;
inline constexpr int IDC_ALERT_PREVIOUS = 1112;
inline constexpr int IDC_ALERT_NEXT = 1046;
inline constexpr int IDC_ALERT_ADD = 1117;
inline constexpr int IDC_ALERT_DELETE = 1114;
inline constexpr int IDC_ALERT_LIST = 1115;
inline constexpr int IDC_ALERT_COUNTS = 1111;
inline constexpr int IDC_ALERT_MESSAGE = 1116;
inline constexpr int IDC_ALERT_PREVIOUS_SPARE = 1118;
// The log-off dialog: the markets to log off.
inline constexpr UINT IDD_LOGOFF = 134;
inline constexpr int IDC_LOGOFF_LIST = 1026;
// The sign-off strip: the sign-off prompt's buttons, the prompt text, the confirmation's buttons
// and the password field.
inline constexpr UINT IDD_SIGNOFF = 149;
inline constexpr int IDC_SIGNOFF_PERMANENT = 1042;
inline constexpr int IDC_SIGNOFF_TEMPORARY = 1043;
inline constexpr int IDC_SIGNOFF_EXIT = 1044;
inline constexpr int IDC_SIGNOFF_PROMPT = 1046;
inline constexpr int IDC_SIGNOFF_ENTER = 1047;
inline constexpr int IDC_SIGNOFF_CANCEL = 1048;
inline constexpr int IDC_SIGNOFF_PASSWORD = 1049;
// The logon status box: its progress bar and text.
inline constexpr UINT IDD_LOGIN_STATUS = 206;
inline constexpr int IDC_LOGIN_STATUS_PROGRESS = 1086;
inline constexpr int IDC_LOGIN_STATUS_TEXT = 1149;
// The user administration dialogs: reset password, reset user id and unlock user.
inline constexpr UINT IDD_RESET_PASSWORD = 216;
inline constexpr int IDC_RESET_PASSWORD_USER = 1176;
inline constexpr int IDC_RESET_PASSWORD_CHECK = 1035;
inline constexpr int IDC_RESET_PASSWORD_ID = 1178;
inline constexpr int IDC_RESET_PASSWORD_STATUS = 1179;
inline constexpr int IDC_RESET_PASSWORD_PASSWORD = 1180;
inline constexpr int IDC_RESET_PASSWORD_MESSAGE = 1049;
inline constexpr UINT IDD_RESET_USER = 203;
inline constexpr int IDC_RESET_USER_CM = 1130;
inline constexpr int IDC_RESET_USER_CO = 1131;
inline constexpr int IDC_RESET_USER_LABEL = 1129;
inline constexpr int IDC_RESET_USER_ID = 1128;
inline constexpr int IDC_RESET_USER_MESSAGE = 1116;
// Multiple trade cancellation and modification (dialog 218): the mode radios, the contract and
// account filters, the order number, the order's details, the new codes, the trade list, the
// status line and the two action buttons.
inline constexpr UINT IDD_GIVE_UP_TRADES = 183;
inline constexpr int IDC_GVU_REJECT = 101;
inline constexpr int IDC_GVU_APPROVE = 102;
inline constexpr int IDC_GVU_APPROVE_ALL = 103;
inline constexpr int IDC_GVU_PRINT = 105;
inline constexpr int IDC_GVU_EXIT = 106;
inline constexpr int IDC_GVU_PENDING = 109;
inline constexpr int IDC_GVU_REJECTED = 110;
inline constexpr int IDC_GVU_APPROVED = 111;
inline constexpr int IDC_GVU_PARTICIPANT = 112;
inline constexpr int IDC_GVU_BUY_SELL = 113;
inline constexpr int IDC_GVU_REFRESH = 116;
inline constexpr int IDC_GVU_SAVE = 117;
inline constexpr int IDC_GVU_SAVE_ALL = 118;
inline constexpr int IDC_GVU_STATUS = 511;
inline constexpr int IDC_GVU_LIST = 1091;
inline constexpr int IDC_GVU_FILE_NAME = 1103;
inline constexpr int IDC_GVU_BROWSE = 1104;
inline constexpr int IDC_GVU_UPLOAD = 1105;
inline constexpr UINT IDD_MULTIPLE_TRADE_CXL = 218;
inline constexpr int IDC_MTC_MODIFICATION = 1176;
inline constexpr int IDC_MTC_CANCELLATION = 1175;
inline constexpr int IDC_MTC_INSTRUMENT = 1047;
inline constexpr int IDC_MTC_SYMBOL = 1040;
inline constexpr int IDC_MTC_EXPIRY = 1042;
inline constexpr int IDC_MTC_STRIKE = 1043;
inline constexpr int IDC_MTC_OPTION_TYPE = 1048;
inline constexpr int IDC_MTC_ACCOUNT = 1181;
inline constexpr int IDC_MTC_PARTICIPANT = 1182;
inline constexpr int IDC_MTC_ORDER_NUMBER = 1164;
inline constexpr int IDC_MTC_GET_DETAILS = 1035;
inline constexpr int IDC_MTC_ORDER_INSTRUMENT = 1180;
inline constexpr int IDC_MTC_ORDER_SYMBOL = 1091;
inline constexpr int IDC_MTC_ORDER_EXPIRY = 1044;
inline constexpr int IDC_MTC_ORDER_STRIKE = 1045;
inline constexpr int IDC_MTC_ORDER_OPTION_TYPE = 1169;
inline constexpr int IDC_MTC_ORDER_SIDE = 1157;
inline constexpr int IDC_MTC_TRADED_QTY = 1162;
inline constexpr int IDC_MTC_OUTSTANDING_QTY = 1163;
inline constexpr int IDC_MTC_NEW_ACCOUNT = 1177;
inline constexpr int IDC_MTC_NEW_PARTICIPANT = 1178;
inline constexpr int IDC_MTC_TRADES = 1158;
inline constexpr int IDC_MTC_STATUS = 1165;
inline constexpr int IDC_MTC_MODIFY_TRADES = 1179;
inline constexpr int IDC_MTC_CANCEL_TRADES = 1166;
// Trade modification status (dialog 222): the user list and the three groups' user id, status,
// Check and Change; the status line.
inline constexpr UINT IDD_TRADE_MOD_STATUS = 222;
inline constexpr int IDC_TMS_USER_LABEL = 1129;
inline constexpr int IDC_TMS_USERS = 1177;
inline constexpr int IDC_TMS_MOD_GROUP = 1178;
inline constexpr int IDC_TMS_MOD_USER_LABEL = 1179;
inline constexpr int IDC_TMS_MOD_STATUS_LABEL = 1180;
inline constexpr int IDC_TMS_MOD_USER = 1181;
inline constexpr int IDC_TMS_MOD_STATUS = 1182;
inline constexpr int IDC_TMS_MOD_CHECK = 1183;
inline constexpr int IDC_TMS_MOD_CHANGE = 1035;
inline constexpr int IDC_TMS_COL_USER_LABEL = 1185;
inline constexpr int IDC_TMS_COL_USER = 1186;
inline constexpr int IDC_TMS_COL_STATUS_LABEL = 1187;
inline constexpr int IDC_TMS_COL_STATUS = 1188;
inline constexpr int IDC_TMS_COL_CHECK = 1184;
inline constexpr int IDC_TMS_COL_CHANGE = 1036;
inline constexpr int IDC_TMS_CXL_GROUP = 1189;
inline constexpr int IDC_TMS_CXL_USER_LABEL = 1190;
inline constexpr int IDC_TMS_CXL_USER = 1191;
inline constexpr int IDC_TMS_CXL_STATUS_LABEL = 1192;
inline constexpr int IDC_TMS_CXL_STATUS = 1193;
inline constexpr int IDC_TMS_CXL_CHECK = 1195;
inline constexpr int IDC_TMS_CXL_CHANGE = 1037;
inline constexpr int IDC_TMS_MESSAGE = 1049;
inline constexpr UINT IDD_UNLOCK_USER = 228;
inline constexpr int IDC_UNLOCK_USER_ID = 1128;
inline constexpr int IDC_UNLOCK_PRIMARY = 1213;
inline constexpr int IDC_UNLOCK_SECONDARY = 1244;
inline constexpr int IDC_UNLOCK_REASON = 1239;
inline constexpr int IDC_UNLOCK_SEND = 1240;
inline constexpr int IDC_UNLOCK_MESSAGE = 1193;
// The full message window's offline filter (its control ids are the dialog class's).
inline constexpr UINT IDD_OFFLINE_FILTER = 146;
// The buy-back trades window: the list, Print, Exit, the status line and the selected row's
// symbol and series.
inline constexpr UINT IDD_BUY_BACK = 184;
inline constexpr int IDC_BUY_BACK_LIST = 1091;
inline constexpr int IDC_BUY_BACK_PRINT = 1092;
inline constexpr int IDC_BUY_BACK_EXIT = 1106;
inline constexpr int IDC_BUY_BACK_STATUS = 1096;
inline constexpr int IDC_BUY_BACK_SYMBOL = 1101;
inline constexpr int IDC_BUY_BACK_SERIES = 1102;
// The net position page ("CO"); its control ids are in positions/netposition.h.
inline constexpr UINT IDD_NET_POSITION = 176;
// The security list page: its search, its list and the portfolio half.
inline constexpr UINT IDD_SECURITY_LIST = 153;
inline constexpr int IDC_SL_SEARCH = 1005;
inline constexpr int IDC_SL_LIST = 1057;
inline constexpr int IDC_SL_SELECT_ALL = 1014;
inline constexpr int IDC_SL_CLEAR_ALL = 1013;
inline constexpr int IDC_SL_SET_TO_MW = 1036;
inline constexpr int IDC_SL_PRINT = 1003;
inline constexpr int IDC_SL_STATUS = 1006;
inline constexpr int IDC_SL_EXIT = 1004;
inline constexpr int IDC_SL_SPREADS = 1035;
inline constexpr int IDC_SL_MARKET = 1090;
inline constexpr int IDC_SL_NAME = 1127;
inline constexpr int IDC_SL_ELIGIBILITY = 1141;
inline constexpr int IDC_SL_PORTFOLIO_NAME = 1017;
inline constexpr int IDC_SL_PORTFOLIO_LIST = 1059;
inline constexpr int IDC_SL_REMOVE = 1019;
inline constexpr int IDC_SL_MOVE_ALL = 1020;
inline constexpr int IDC_SL_MOVE = 1021;
inline constexpr int IDC_SL_REMOVE_ALL = 1022;
inline constexpr int IDC_SL_SAVE = 1023;
inline constexpr int IDC_SL_DELETE = 1024;
inline constexpr int IDC_SL_PORTFOLIO_PRINT = 1025;
inline constexpr int IDC_SL_PORTFOLIO_TO_MW = 1026;
// The spread and currency combination list pages: the instrument, the legs' fields, the match
// types (spreads only), the buttons and the list.
inline constexpr UINT IDD_SPREAD_COMBINATIONS = 210;
// The asset list page (search by the beginning of a name, rows to a market watch) and the asset
// precision page.
inline constexpr UINT IDD_ASSET_LIST = 208;
inline constexpr UINT IDD_ASSET_PRECISION = 209;
inline constexpr int IDC_AL_INSTRUMENT_LABEL = 1166;
inline constexpr int IDC_AL_INSTRUMENT = 1173;
inline constexpr int IDC_AL_NAME_LABEL = 1169;
inline constexpr int IDC_AL_NAME = 1170;
inline constexpr int IDC_AL_SEARCH = 1035;
inline constexpr int IDC_AL_LIST = 1171;
inline constexpr int IDC_AL_SET_TO_MW = 1172;
inline constexpr int IDC_AL_SELECT_ALL = 1174;
inline constexpr int IDC_AL_CLEAR_ALL = 1175;
inline constexpr int IDC_AL_STATUS = 1177;
inline constexpr int IDC_AP_LIST = 1154;
inline constexpr UINT IDD_CURRENCY_COMBINATIONS = 214;
inline constexpr int IDC_CL_INSTRUMENT = 1154;
inline constexpr int IDC_CL_SYMBOL1 = 1040;
inline constexpr int IDC_CL_SYMBOL2 = 1041;
inline constexpr int IDC_CL_EXPIRY1 = 1156;
inline constexpr int IDC_CL_EXPIRY2 = 1157;
inline constexpr int IDC_CL_NORMAL = 1166;
inline constexpr int IDC_CL_DIRECTIONAL = 1167;
inline constexpr int IDC_CL_PRICE_VARIATION = 1168;
inline constexpr int IDC_CL_SEARCH = 1104;
inline constexpr int IDC_CL_SET_TO_MW = 1158;
inline constexpr int IDC_CL_SELECT_ALL = 1160;
inline constexpr int IDC_CL_CLEAR_ALL = 1088;
inline constexpr int IDC_CL_EXIT = 1106;
inline constexpr int IDC_CL_SPREAD_LIST = 1163;
inline constexpr int IDC_CL_CURRENCY_LIST = 1170;
inline constexpr int IDC_CL_STATUS = 1006;
// The active security list's "CO" page: the list, its status line and the note under it.
inline constexpr UINT IDD_FO_ACTIVE_SEC = 174;
inline constexpr int IDC_ACTIVE_STATUS = 1088;
inline constexpr int IDC_ACTIVE_LIST = 1089;
inline constexpr int IDC_ACTIVE_NOTE = 1174;
inline constexpr UINT IDD_PORTFOLIO_MONITOR = 226;
inline constexpr UINT IDD_PORTFOLIO_INPUT = 227;
inline constexpr UINT IDD_PORTFOLIO_ADD_CONTRACT = 229;
// The Save Theme dialog: the prompt and the theme name.
inline constexpr UINT IDD_SAVE_THEME = 172;
inline constexpr int IDC_SAVE_THEME_LABEL = 1034;
inline constexpr int IDC_SAVE_THEME_NAME = 1035;
// The Market Movement dialog: the contract fields (1034 ... 1047), the day's values and the
// interval list.
inline constexpr UINT IDD_MARKET_MOVEMENT = 164;
inline constexpr int IDC_MM_HIGH = 1089;
inline constexpr int IDC_MM_LOW = 1090;
inline constexpr int IDC_MM_OPEN = 1091;
inline constexpr int IDC_MM_LAST = 1092;
inline constexpr int IDC_MM_TOTAL_BUY = 1093;
inline constexpr int IDC_MM_TOTAL_SELL = 1094;
inline constexpr int IDC_MM_TOTAL_TRADED = 1095;
inline constexpr int IDC_MM_HIGH_OI = 1096;
inline constexpr int IDC_MM_LOW_OI = 1097;
inline constexpr int IDC_MM_OPENING_OI = 1098;
inline constexpr int IDC_MM_PRINT = 1099;
inline constexpr int IDC_MM_LIST = 1103;
inline constexpr int IDC_MM_SEARCH = 1104;
inline constexpr int IDC_MM_STATUS = 1105;
inline constexpr int IDC_MM_EXIT = 1106;
inline constexpr int IDC_MM_SAVE = 3;
// The Short Descriptor dialog: the contract fields (1034 ... 1047), the name box and the list.
inline constexpr UINT IDD_SHORT_DESCRIPTOR = 8;
inline constexpr int IDC_SD_NAME = 1035;
inline constexpr int IDC_SD_MARKET = 1085;
inline constexpr int IDC_SD_SEARCH = 1059;
inline constexpr int IDC_SD_SAVE = 1068;
inline constexpr int IDC_SD_PRINT = 1103;
inline constexpr int IDC_SD_EXIT = 1070;
inline constexpr int IDC_SD_LIST = 1073;
inline constexpr int IDC_SD_STATUS = 1075;
// The "ZORTCO Charts" window (the security graph).
inline constexpr UINT IDD_SECURITY_GRAPH = 211;
inline constexpr int IDC_SG_CHART_TYPE = 1170;
inline constexpr int IDC_SG_CHART_TYPE_LABEL = 1171;
inline constexpr int IDC_SG_PRICE_BAND_LABEL = 1172;
inline constexpr int IDC_SG_PRICE_BAND = 1173;
inline constexpr int IDC_SG_VOLUME = 1200;
inline constexpr int IDC_SG_OPEN_INTEREST = 1175;
inline constexpr int IDC_SG_TREND_LINE = 1174;
inline constexpr int IDC_SG_FIBONACCI = 1214;
inline constexpr int IDC_SG_AVERAGE1_TYPE = 1176;
inline constexpr int IDC_SG_AVERAGE2_TYPE = 1177;
inline constexpr int IDC_SG_AVERAGE3_TYPE = 1178;
inline constexpr int IDC_SG_AVERAGE1_PERIOD = 1179;
inline constexpr int IDC_SG_AVERAGE2_PERIOD = 1180;
inline constexpr int IDC_SG_AVERAGE3_PERIOD = 1181;
inline constexpr int IDC_SG_AVERAGE1_SHOW = 1169;
inline constexpr int IDC_SG_AVERAGE2_SHOW = 1184;
inline constexpr int IDC_SG_AVERAGE3_SHOW = 1168;
inline constexpr int IDC_SG_UPPER_INDICATOR = 1182;
inline constexpr int IDC_SG_LOWER_INDICATOR = 1183;
inline constexpr int IDC_SG_ZOOM_IN = 1035;
inline constexpr int IDC_SG_ZOOM_OUT = 1186;
inline constexpr int IDC_SG_POINTER = 1187;
inline constexpr int IDC_SG_DAY = 1166;
inline constexpr int IDC_SG_HISTORICAL = 1167;
inline constexpr int IDC_SG_DATA_TYPE = 1215;
inline constexpr int IDC_SG_START = 1188;
inline constexpr int IDC_SG_END = 1189;
inline constexpr int IDC_SG_START_LABEL = 1212;
inline constexpr int IDC_SG_END_LABEL = 1213;
inline constexpr int IDC_SG_INSTRUMENT = 1047;
inline constexpr int IDC_SG_SYMBOL = 1040;
inline constexpr int IDC_SG_EXPIRY = 1211;
inline constexpr int IDC_SG_STRIKE = 1043;
inline constexpr int IDC_SG_OPTION_TYPE = 1044;
inline constexpr int IDC_SG_REQUEST = 1196;
inline constexpr int IDC_SG_EXIT = 1048;
inline constexpr int IDC_SG_STATUS = 1051;
inline constexpr int IDC_SG_SCROLL = 1199;
inline constexpr int IDC_SG_VIEWER = 1201;
// The Ticker Selection dialog: the contract fields (1034 ... 1047), the portfolio box and the
// list whose selected rows the ticker shows.
inline constexpr UINT IDD_TICKER_SELECTION = 152;
inline constexpr int IDC_TS_SELECT_ALL = 1036;
inline constexpr int IDC_TS_EXIT = 1037;
inline constexpr int IDC_TS_SEARCH = 1038;
inline constexpr int IDC_TS_STATUS = 1039;
inline constexpr int IDC_TS_CLEAR_ALL = 1045;
inline constexpr int IDC_TS_SAVE = 1046;
inline constexpr int IDC_TS_PORTFOLIO = 1048;
inline constexpr int IDC_TS_LIST = 1061;
// The Order Entry Default dialog: per market the order window's defaults, and the session's
// order-entry options.
inline constexpr UINT IDD_ORDER_ENTRY_DEFAULT = 165;
inline constexpr int IDC_OED_MARKET = 1085;
inline constexpr int IDC_OED_MARKET_LABEL = 1086;
inline constexpr int IDC_OED_ENABLE = 1107;
inline constexpr int IDC_OED_DISABLE = 1108;
inline constexpr int IDC_OED_KEEP_ACCOUNT = 1135;
inline constexpr int IDC_OED_KEEP_PARTICIPANT = 1136;
inline constexpr int IDC_OED_COL_ORDER = 1245;
inline constexpr int IDC_OED_ACCOUNT_WARNING = 1109;
inline constexpr int IDC_OED_MARKET_TYPE = 1003;
inline constexpr int IDC_OED_PRO_CLIENT = 1022;
inline constexpr int IDC_OED_ACCOUNT_LABEL = 1032;
inline constexpr int IDC_OED_ACCOUNT = 1030;
inline constexpr int IDC_OED_QTY_MKT_WATCH = 1001;
inline constexpr int IDC_OED_QTY_REG_LOT = 1002;
inline constexpr int IDC_OED_QTY_DEFAULT = 1170;
inline constexpr int IDC_OED_QTY_DEFAULT_EDIT = 1171;
inline constexpr int IDC_OED_CURRENCY_GROUP = 1175;
inline constexpr int IDC_OED_CURRENCY_CHECK = 1177;
inline constexpr int IDC_OED_CURRENCY_QTY = 1176;
inline constexpr int IDC_OED_REMARKS_LABEL = 1026;
inline constexpr int IDC_OED_REMARKS = 1031;
inline constexpr int IDC_OED_STATUS = 1028;
inline constexpr int IDC_OED_STP_PASSIVE = 1258;
inline constexpr int IDC_OED_STP_ACTIVE = 1259;
inline constexpr int IDC_OED_PAN_LABEL = 1260;
inline constexpr int IDC_OED_PAN = 1213;
inline constexpr int IDC_OED_SLICING = 1110;
inline constexpr int IDC_OED_SAVE = 1027;
inline constexpr int IDC_OED_EXIT = 1084;
// The client master (163) and the debarred-client master (213): one set of control ids, the
// symbol edit and its label only in 213.
inline constexpr UINT IDD_CLIENT_MASTER = 163;
inline constexpr UINT IDD_DEBARRED_CLIENT = 213;
inline constexpr int IDC_CLM_ACCOUNT = 1082;
inline constexpr int IDC_CLM_NAME = 1004;
inline constexpr int IDC_CLM_PARTICIPANT = 1007;
inline constexpr int IDC_CLM_PAN_LABEL = 1129;
inline constexpr int IDC_CLM_PAN = 1130;
inline constexpr int IDC_CLM_SEARCH = 9;
inline constexpr int IDC_CLM_LIST = 1081;
inline constexpr int IDC_CLM_ADD = 1000;
inline constexpr int IDC_CLM_MODIFY = 1001;
inline constexpr int IDC_CLM_DELETE = 1002;
inline constexpr int IDC_CLM_SELECT_ALL = 1035;
inline constexpr int IDC_CLM_SAVE = 1083;
inline constexpr int IDC_CLM_FILE = 1084;
inline constexpr int IDC_CLM_BROWSE = 1085;
inline constexpr int IDC_CLM_UPLOAD = 1006;
inline constexpr int IDC_CLM_MARKET = 1086;
inline constexpr int IDC_CLM_EXIT = 8;
inline constexpr int IDC_CLM_STATUS = 1005;
inline constexpr int IDC_CLM_SYMBOL = 1302;
inline constexpr int IDC_CLM_SYMBOL_LABEL = 1303;
// The pick-a-client dialog: the list, OK, Cancel and the status line.
inline constexpr UINT IDD_CLIENT_DETAILS = 177;
inline constexpr int IDC_CLD_LIST = 1085;
inline constexpr int IDC_CLD_STATUS = 1005;
// The main menu, and the accelerators before logon (143) and while a market is logged on (128).
inline constexpr UINT IDR_MAIN_MENU = 143;
inline constexpr UINT IDR_PRELOGON_KEYS = 143;
inline constexpr UINT IDR_LOGGEDON_KEYS = 128;

const DialogTemplate* FindDialog(UINT id);
const MenuTemplate* FindMenu(UINT id);
const AcceleratorTable* FindAccelerators(UINT id);
const char* FindString(UINT id);
// The exercise sheet's pages (status 197, entry 196) and the offline exercise dialog (198); their
// control ids are positions/explcontrols.h's.
inline constexpr UINT IDD_EXPL_ENTRY = 196;
inline constexpr UINT IDD_EXPL_STATUS = 197;
inline constexpr UINT IDD_EXPL_OFFLINE = 198;
// The online backup dialog "OnLineBackUp": its controls keep the contract fields' ids (1034,
// 1040 ... 1044, 1047) and the ids below.
// The snapshot dialog "DB SnapShot": its contract fields keep their ids (1034, 1040 ... 1044, 1047).
inline constexpr UINT IDD_DB_SNAPSHOT = 102;
inline constexpr int IDC_SNAP_SECURITY_FILE = 1004;
inline constexpr int IDC_SNAP_BROWSE_FILE = 1005;
inline constexpr int IDC_SNAP_CM_PATH = 1007;
inline constexpr int IDC_SNAP_CO_PATH = 1009;
inline constexpr int IDC_SNAP_SELECTED_ONLY = 1010;
inline constexpr int IDC_SNAP_SEARCH = 1016;
inline constexpr int IDC_SNAP_ADD_ALL = 1017;
inline constexpr int IDC_SNAP_ADD = 1018;
inline constexpr int IDC_SNAP_REMOVE = 1019;
inline constexpr int IDC_SNAP_OVERWRITE = 1021;
inline constexpr int IDC_SNAP_APPEND = 1022;
inline constexpr int IDC_SNAP_REMOVE_ALL = 1023;
inline constexpr int IDC_SNAP_BROWSE_CM = 1024;
inline constexpr int IDC_SNAP_BROWSE_CO = 1025;
inline constexpr int IDC_SNAP_SAVE_FILE = 1026;
inline constexpr int IDC_SNAP_START_TIME = 1028;
inline constexpr int IDC_SNAP_END_TIME = 1029;
inline constexpr int IDC_SNAP_INTERVAL = 1030;
inline constexpr int IDC_SNAP_SELECTED = 1031;
inline constexpr int IDC_SNAP_STATUS = 1035;
inline constexpr int IDC_SNAP_RESULTS = 1057;
inline constexpr UINT IDD_ONLINE_BACKUP = 199;
inline constexpr int IDC_OB_LOGIN_MARKET = 1171;
inline constexpr int IDC_OB_MEMBER = 1176;
inline constexpr int IDC_OB_USER = 1175;
inline constexpr int IDC_OB_BRANCH = 1177;
inline constexpr int IDC_OB_BRANCH_LABEL = 1178;
inline constexpr int IDC_OB_CLIENT = 1091;
inline constexpr int IDC_OB_START_DATE = 1085;
inline constexpr int IDC_OB_END_DATE = 1086;
inline constexpr int IDC_OB_START_TIME = 1089;
inline constexpr int IDC_OB_END_TIME = 1090;
inline constexpr int IDC_OB_BOOK_TYPE = 1169;
inline constexpr int IDC_OB_CATEGORIES = 1170;
inline constexpr int IDC_OB_GROUP = 1172;
inline constexpr int IDC_OB_INCLUDE = 1173;
inline constexpr int IDC_OB_OPEN_BUY = 1179;
inline constexpr int IDC_OB_CLOSE_BUY = 1180;
inline constexpr int IDC_OB_OPEN_SELL = 1181;
inline constexpr int IDC_OB_CLOSE_SELL = 1183;
inline constexpr int IDC_OB_OPTION_A = 1184;
inline constexpr int IDC_OB_OPTION_B = 1185;
inline constexpr int IDC_OB_PARTICIPANT_LABEL = 1192;
inline constexpr int IDC_OB_PARTICIPANT = 1095;
inline constexpr int IDC_OB_START_NO = 1187;
inline constexpr int IDC_OB_END_NO = 1188;
inline constexpr int IDC_OB_FILE_NAME = 1189;
inline constexpr int IDC_OB_APPEND_DATE = 1186;
inline constexpr int IDC_OB_FOLDER = 1092;
inline constexpr int IDC_OB_BROWSE = 1094;
inline constexpr int IDC_OB_FORMAT = 1093;
inline constexpr int IDC_OB_PERIODIC = 1106;
inline constexpr int IDC_OB_PERIOD = 1105;
inline constexpr int IDC_OB_START = 1035;
inline constexpr int IDC_OB_ALL_BUY = 1087;
inline constexpr int IDC_OB_ALL_SELL = 1191;
inline constexpr int IDC_OB_STATUS = 1174;

// The Online Print dialog: whether confirmation slips print as the answers arrive, and their format.
inline constexpr UINT IDD_ONLINE_PRINT = 169;
inline constexpr int IDC_ONLINE_PRINT_ENABLED = 1098;
inline constexpr int IDC_ONLINE_PRINT_DISABLED = 1099;
inline constexpr int IDC_ONLINE_PRINT_ONE_LINE = 1100;
inline constexpr int IDC_ONLINE_PRINT_TABULAR = 1089;

// The Offline Print dialog: slips of stored orders, trades, spreads, give-ups and exercises.
inline constexpr UINT IDD_OFFLINE_PRINT = 168;
inline constexpr int IDC_OFP_ONE_LINE = 1088;
inline constexpr int IDC_OFP_TABULAR = 1089;
inline constexpr int IDC_OFP_CONFIRMATION = 1090;
inline constexpr int IDC_OFP_CANCELLATION = 1091;
inline constexpr int IDC_OFP_MODIFICATION = 1092;
inline constexpr int IDC_OFP_REJECTION = 1093;
inline constexpr int IDC_OFP_FROM = 1094;
inline constexpr int IDC_OFP_TO = 1095;
inline constexpr int IDC_OFP_STATUS = 1035;
inline constexpr int IDC_OFP_CM = 1096;
inline constexpr int IDC_OFP_CO = 1097;
inline constexpr int IDC_OFP_ORDER = 1085;
inline constexpr int IDC_OFP_TRADE = 1086;
inline constexpr int IDC_OFP_SPREAD = 1087;
inline constexpr int IDC_OFP_GIVE_UP = 1103;
inline constexpr int IDC_OFP_EXERCISE = 1099;

// The report printing question: print the downloaded reports, and keep the answer.
inline constexpr UINT IDD_PRINT_SELECTOR = 170;
inline constexpr int IDC_PS_SAVE = 3;
inline constexpr int IDC_PS_YES = 6;
inline constexpr int IDC_PS_NO = 7;
inline constexpr int IDC_PS_PROMPT = 1091;

// User order value limits (page 194 of the user and branch limits sheet).
inline constexpr UINT IDD_USER_LIMITS = 194;
inline constexpr int IDC_UL_CM = 1096;
inline constexpr int IDC_UL_CO = 1097;
inline constexpr int IDC_UL_USERS = 1000;
inline constexpr int IDC_UL_ASK = 1010;
inline constexpr int IDC_UL_USER_ID = 1095;
inline constexpr int IDC_UL_USER_NAME = 1007;
inline constexpr int IDC_UL_BRANCH_ID = 1003;
inline constexpr int IDC_UL_FUT_GROUP = 1025;
inline constexpr int IDC_UL_OPT_GROUP = 1122;
inline constexpr int IDC_UL_OPT_BUY_LABEL = 1136;
inline constexpr int IDC_UL_OPT_SELL_LABEL = 1052;
inline constexpr int IDC_UL_FUT_BUY_NEW = 1102;
inline constexpr int IDC_UL_FUT_SELL_NEW = 1106;
inline constexpr int IDC_UL_FUT_BUY_UNLIMITED = 1103;
inline constexpr int IDC_UL_FUT_SELL_UNLIMITED = 1107;
inline constexpr int IDC_UL_FUT_BUY_SET = 1104;
inline constexpr int IDC_UL_FUT_SELL_SET = 1108;
inline constexpr int IDC_UL_FUT_BUY_USED = 1105;
inline constexpr int IDC_UL_FUT_SELL_USED = 1109;
inline constexpr int IDC_UL_FUT_BR_BUY_SET = 1004;
inline constexpr int IDC_UL_FUT_BR_SELL_SET = 1027;
inline constexpr int IDC_UL_FUT_BR_BUY_USED = 1005;
inline constexpr int IDC_UL_FUT_BR_SELL_USED = 1029;
inline constexpr int IDC_UL_OPT_BUY_NEW = 1110;
inline constexpr int IDC_UL_OPT_SELL_NEW = 1114;
inline constexpr int IDC_UL_OPT_BUY_UNLIMITED = 1111;
inline constexpr int IDC_UL_OPT_SELL_UNLIMITED = 1115;
inline constexpr int IDC_UL_OPT_BUY_SET = 1112;
inline constexpr int IDC_UL_OPT_SELL_SET = 1116;
inline constexpr int IDC_UL_OPT_BUY_USED = 1113;
inline constexpr int IDC_UL_OPT_SELL_USED = 1117;
inline constexpr int IDC_UL_OPT_BR_BUY_SET = 1040;
inline constexpr int IDC_UL_OPT_BR_SELL_SET = 1050;
inline constexpr int IDC_UL_OPT_BR_BUY_USED = 1048;
inline constexpr int IDC_UL_OPT_BR_SELL_USED = 1051;
inline constexpr int IDC_UL_MODIFY = 1011;
inline constexpr int IDC_UL_PRINT = 1092;
inline constexpr int IDC_UL_STATUS = 1035;
inline constexpr int IDC_UL_UPLOAD_FILE = 1168;
inline constexpr int IDC_UL_UPLOAD_BROWSE = 1169;
inline constexpr int IDC_UL_UPLOAD = 1170;

// Branch order value limits (page 189 of the user and branch limits sheet).
inline constexpr UINT IDD_BRANCH_LIMITS = 189;
inline constexpr int IDC_BL_CM = 1096;
inline constexpr int IDC_BL_CO = 1097;
inline constexpr int IDC_BL_BRANCHES = 1099;
inline constexpr int IDC_BL_ASK = 1135;
inline constexpr int IDC_BL_BRANCH_ID = 1100;
inline constexpr int IDC_BL_BRANCH_NAME = 1101;
inline constexpr int IDC_BL_FUT_GROUP = 1121;
inline constexpr int IDC_BL_OPT_GROUP = 1122;
inline constexpr int IDC_BL_FUT_BUY_NEW = 1102;
inline constexpr int IDC_BL_FUT_BUY_UNLIMITED = 1103;
inline constexpr int IDC_BL_FUT_BUY_SET = 1104;
inline constexpr int IDC_BL_FUT_BUY_USED = 1105;
inline constexpr int IDC_BL_FUT_SELL_NEW = 1106;
inline constexpr int IDC_BL_FUT_SELL_UNLIMITED = 1107;
inline constexpr int IDC_BL_FUT_SELL_SET = 1108;
inline constexpr int IDC_BL_FUT_SELL_USED = 1109;
inline constexpr int IDC_BL_OPT_BUY_NEW = 1110;
inline constexpr int IDC_BL_OPT_BUY_UNLIMITED = 1111;
inline constexpr int IDC_BL_OPT_BUY_SET = 1112;
inline constexpr int IDC_BL_OPT_BUY_USED = 1113;
inline constexpr int IDC_BL_OPT_SELL_NEW = 1114;
inline constexpr int IDC_BL_OPT_SELL_UNLIMITED = 1115;
inline constexpr int IDC_BL_OPT_SELL_SET = 1116;
inline constexpr int IDC_BL_OPT_SELL_USED = 1117;
inline constexpr int IDC_BL_OPT_BUY_LABEL = 1130;
inline constexpr int IDC_BL_MODIFY = 1;
inline constexpr int IDC_BL_PRINT = 1092;
inline constexpr int IDC_BL_STATUS = 1035;
inline constexpr int IDC_BL_UPLOAD_FILE = 1168;
inline constexpr int IDC_BL_UPLOAD_BROWSE = 1169;
inline constexpr int IDC_BL_UPLOAD = 1170;

// Collateral limit setup (page 195 of the user and branch limits sheet) and its view (212).
inline constexpr UINT IDD_COLLATERAL_LIMIT = 195;
inline constexpr int IDC_CLT_UNLIMITED = 1002;
inline constexpr int IDC_CLT_ASK = 1003;
inline constexpr int IDC_CLT_CODES = 1004;
inline constexpr int IDC_CLT_NEW = 1006;
inline constexpr int IDC_CLT_CODE = 1007;
inline constexpr int IDC_CLT_NAME = 1008;
inline constexpr int IDC_CLT_SET = 1009;
inline constexpr int IDC_CLT_MODIFY = 1010;
inline constexpr int IDC_CLT_PRINT = 1011;
inline constexpr int IDC_CLT_STATUS = 1012;
inline constexpr int IDC_CLT_NAME_LABEL = 1015;
inline constexpr int IDC_CLT_CODE_LABEL = 1016;
inline constexpr int IDC_CLT_USED = 1017;
inline constexpr int IDC_CLT_REMAINING = 1020;
inline constexpr int IDC_CLT_VIEW_ALL = 1035;
inline constexpr UINT IDD_COLLATERAL_VIEW = 212;
inline constexpr int IDC_CLTV_LIST = 1167;
inline constexpr int IDC_CLTV_MEMBER_ID = 1168;
inline constexpr int IDC_CLTV_MEMBER_NAME = 1169;
inline constexpr int IDC_CLTV_PRINT = 1035;
inline constexpr int IDC_CLTV_EXPORT = 1166;
inline constexpr int IDC_CLTV_STATUS = 1051;

// System Configuration: the general page (131) and the user page (180).
inline constexpr UINT IDD_GENERAL_CONFIG = 131;
inline constexpr int IDC_GC_NAME = 1025;
inline constexpr int IDC_GC_MARKET = 1002;
inline constexpr int IDC_GC_KEYBOARD = 1003;
inline constexpr int IDC_GC_LOG_DRIVE = 1004;
inline constexpr int IDC_GC_REPORT_DRIVE = 1005;
inline constexpr int IDC_GC_LOCAL_ADDRESS = 1006;
inline constexpr int IDC_GC_IP_ADDRESS = 1010;
inline constexpr int IDC_GC_SERVER = 1128;
inline constexpr int IDC_GC_QMZ_IP = 1167;
inline constexpr int IDC_GC_QMZ_PORT = 1166;
inline constexpr int IDC_GC_CM_PROTOCOL = 1007;
inline constexpr int IDC_GC_CM_ADDRESS = 1008;
inline constexpr int IDC_GC_CM_CALL_DATA = 1009;
inline constexpr int IDC_GC_CM_ADDRESS_LABEL = 1021;
inline constexpr int IDC_GC_CM_CALL_DATA_LABEL = 1022;
inline constexpr int IDC_GC_CO_PROTOCOL = 1011;
inline constexpr int IDC_GC_CO_ADDRESS = 1012;
inline constexpr int IDC_GC_CO_CALL_DATA = 1013;
inline constexpr int IDC_GC_CO_ADDRESS_LABEL = 1017;
inline constexpr int IDC_GC_CO_CALL_DATA_LABEL = 1018;
inline constexpr int IDC_GC_INT_PROTOCOL = 1014;
inline constexpr int IDC_GC_INT_ADDRESS = 1015;
inline constexpr int IDC_GC_INT_CALL_DATA = 1016;
inline constexpr int IDC_GC_INT_ADDRESS_LABEL = 1019;
inline constexpr int IDC_GC_INT_CALL_DATA_LABEL = 1020;

// The appearance page (143).
inline constexpr UINT IDD_COLOR_CONFIG = 143;
inline constexpr int IDC_CC_THEME = 1053;
inline constexpr int IDC_CC_THEME_SAVE = 1034;
inline constexpr int IDC_CC_SCHEME = 1054;
inline constexpr int IDC_CC_SCHEME_SAVE = 1080;
inline constexpr int IDC_CC_WINDOW = 1049;
inline constexpr int IDC_CC_ITEM = 1047;
inline constexpr int IDC_CC_COLOUR = 1050;

inline constexpr UINT IDD_USER_CONFIG = 180;
inline constexpr int IDC_UC_MARKET = 1085;
inline constexpr int IDC_UC_USER_ID = 1027;
inline constexpr int IDC_UC_MENU = 1023;
inline constexpr int IDC_UC_TOOLBAR = 1024;
inline constexpr int IDC_UC_BROADCAST = 1032;
inline constexpr int IDC_UC_INTERACTIVE = 1031;
inline constexpr int IDC_UC_FONT = 1150;
inline constexpr int IDC_UC_FONT_SIZE = 1151;
inline constexpr int IDC_UC_CLASSIC_VIEW = 1166;
inline constexpr int IDC_UC_STANDARD_VIEW = 1167;
inline constexpr int IDC_UC_RESET_VIEW = 1168;
inline constexpr int IDC_UC_CM_TICKER = 1029;
inline constexpr int IDC_UC_CO_TICKER = 1030;
inline constexpr int IDC_UC_VIEW = 1028;

// Order Price Limits (page 190 of the limits sheet).
inline constexpr UINT IDD_ORD_PRC_LIMITS = 190;
inline constexpr int IDC_OPL_INSTRUMENT = 1014;
inline constexpr int IDC_OPL_SIDE = 1002;
inline constexpr int IDC_OPL_MODE = 1001;
inline constexpr int IDC_OPL_MINIMUM = 1003;
inline constexpr int IDC_OPL_MAXIMUM = 1004;
inline constexpr int IDC_OPL_CHECK = 1009;
inline constexpr int IDC_OPL_VIEW = 1010;
inline constexpr int IDC_OPL_SET = 1011;
inline constexpr int IDC_OPL_STATUS = 1017;

// Contract Descriptors (dialog 191): the order price limits of each contract of an instrument.
inline constexpr UINT IDD_ORD_PRC_LIMITS_VIEW = 191;
inline constexpr int IDC_OPLV_SEARCH = 1104;
inline constexpr int IDC_OPLV_PRINT = 1092;
inline constexpr int IDC_OPLV_LIST = 1139;

// Spread Order Price Limits (page 193 of the limits sheet).
inline constexpr UINT IDD_SPD_ORD_LIM = 193;
inline constexpr int IDC_SOL_BUY_ON = 1175;
inline constexpr int IDC_SOL_BUY = 1103;
inline constexpr int IDC_SOL_SELL_ON = 1187;
inline constexpr int IDC_SOL_SELL = 1104;
inline constexpr int IDC_SOL_QUANTITY_ON = 1186;
inline constexpr int IDC_SOL_QUANTITY = 1169;
inline constexpr int IDC_SOL_VALUE_ON = 1176;
inline constexpr int IDC_SOL_VALUE = 1174;
inline constexpr int IDC_SOL_CHECK = 1105;
inline constexpr int IDC_SOL_SET = 1011;
inline constexpr int IDC_SOL_STATUS = 1107;
// The close-out order dialog (215).
inline constexpr UINT IDD_CLOSEOUT_ORDER = 215;
inline constexpr int IDC_CO_INSTRUMENT = 1154;
inline constexpr int IDC_CO_SYMBOL = 1040;
inline constexpr int IDC_CO_EXPIRY = 1181;
inline constexpr int IDC_CO_STRIKE = 1182;
inline constexpr int IDC_CO_OPTION_TYPE = 1183;
inline constexpr int IDC_CO_QUANTITY = 1184;
inline constexpr int IDC_CO_PRICE = 1185;
inline constexpr int IDC_CO_MEMBER = 1187;
inline constexpr int IDC_CO_SIDE = 1174;
inline constexpr int IDC_CO_PRO_CLI = 1192;
inline constexpr int IDC_CO_ACCOUNT = 1190;
inline constexpr int IDC_CO_PARTICIPANT = 1099;
inline constexpr int IDC_CO_BOOK = 1176;
inline constexpr int IDC_CO_OPEN_CLOSE = 1177;
inline constexpr int IDC_CO_COVER = 1178;
inline constexpr int IDC_CO_DURATION = 1188;
inline constexpr int IDC_CO_STATUS = 1193;
// Close-out offline order entry: the list page (239).
inline constexpr UINT IDD_CLOSEOUT_OFFLINE_LIST = 239;
inline constexpr int IDC_COL_LOAD = 1273;
inline constexpr int IDC_COL_ADD = 1274;
inline constexpr int IDC_COL_MODIFY = 1275;
inline constexpr int IDC_COL_SELECT_ALL = 1276;
inline constexpr int IDC_COL_SAVE = 1277;
inline constexpr int IDC_COL_DELETE = 1278;
inline constexpr int IDC_COL_SEND = 1280;
inline constexpr int IDC_COL_EXIT = 1281;
inline constexpr int IDC_COL_LIST = 1282;
inline constexpr int IDC_COL_PERCENT = 1283;
inline constexpr int IDC_COL_PROGRESS = 1284;
inline constexpr int IDC_COL_STATUS = 1036;
// Close-out offline order entry: the edit page (240).
inline constexpr UINT IDD_CLOSEOUT_OFFLINE_EDIT = 240;
inline constexpr int IDC_COE_BOOK = 1286;
inline constexpr int IDC_COE_INSTRUMENT = 1287;
inline constexpr int IDC_COE_SYMBOL = 1288;
inline constexpr int IDC_COE_SERIES = 1289;
inline constexpr int IDC_COE_EXPIRY = 1290;
inline constexpr int IDC_COE_STRIKE = 1291;
inline constexpr int IDC_COE_OPTION_TYPE = 1292;
inline constexpr int IDC_COE_SIDE = 1293;
inline constexpr int IDC_COE_OPEN_CLOSE = 1294;
inline constexpr int IDC_COE_COVER = 1295;
inline constexpr int IDC_COE_PRO_CLI = 1296;
inline constexpr int IDC_COE_ACCOUNT = 1297;
inline constexpr int IDC_COE_QUANTITY = 1298;
inline constexpr int IDC_COE_PART_ID = 1299;
inline constexpr int IDC_COE_LIMIT_PRICE = 1300;
inline constexpr int IDC_COE_MARKET_PRICE = 1301;
inline constexpr int IDC_COE_PRICE = 1302;
inline constexpr int IDC_COE_PRICE_DECIMALS = 1303;
inline constexpr int IDC_COE_ORDER_TYPE = 1304;
inline constexpr int IDC_COE_REMARK = 1306;
inline constexpr int IDC_COE_COL = 1310;
inline constexpr int IDC_COE_BROKER = 1049;
inline constexpr int IDC_COE_PAN = 1213;
inline constexpr int IDC_COE_STATUS = 1036;
inline constexpr int IDC_COE_EXIT = 1281;
// Order Limits (page 192 of the limits sheet): each user's order and spread order limits.
inline constexpr UINT IDD_ORDER_LIMITS = 192;
inline constexpr int IDC_OL_USERS = 1027;
inline constexpr int IDC_OL_USER_LABEL = 1241;
inline constexpr int IDC_OL_CHECK = 1099;
inline constexpr int IDC_OL_VALUE = 1090;
inline constexpr int IDC_OL_QUANTITY = 1091;
inline constexpr int IDC_OL_UNLIMITED = 1092;
inline constexpr int IDC_OL_SET = 1098;
inline constexpr int IDC_OL_SPD_GROUP = 1242;
inline constexpr int IDC_OL_SPD_VALUE_LABEL = 1243;
inline constexpr int IDC_OL_SPD_QUANTITY_LABEL = 1244;
inline constexpr int IDC_OL_SPD_VALUE = 1094;
inline constexpr int IDC_OL_SPD_QUANTITY = 1095;
inline constexpr int IDC_OL_SPD_UNLIMITED = 1100;
inline constexpr int IDC_OL_SET_SPREAD = 1101;
inline constexpr int IDC_OL_CM = 1096;
inline constexpr int IDC_OL_CO = 1097;
inline constexpr int IDC_OL_STATUS = 1035;
inline constexpr int IDC_OL_UPLOAD_FILE = 7037;
inline constexpr int IDC_OL_UPLOAD_BROWSE = 7038;
inline constexpr int IDC_OL_UPLOAD = 7039;
// MPP (page 230 of the limits sheet): the market price protection percent.
inline constexpr UINT IDD_MPP_SAVE = 230;
inline constexpr int IDC_MPP_PERCENT = 1093;
inline constexpr int IDC_MPP_CM = 1096;
inline constexpr int IDC_MPP_CO = 1097;
inline constexpr int IDC_MPP_STATUS = 1035;
// Kill Switch (231) and Trading Member Kill Switch (7003): the question in 1246.
inline constexpr UINT IDD_KILL_SWITCH = 231;
inline constexpr UINT IDD_MEMBER_KILL_SWITCH = 7003;
inline constexpr int IDC_KS_QUESTION = 1246;
// Bulk Trade Cancellation (249) and Bulk Trade Modification (245): the same controls, two ids swapped.
inline constexpr UINT IDD_BULK_TRADE_CANCEL = 249;
inline constexpr UINT IDD_BULK_TRADE_MODIFY = 245;
inline constexpr int IDC_BT_PATH = 1213;
inline constexpr int IDC_BT_STATUS = 1316;
inline constexpr int IDC_BTC_BROWSE = 1035;
inline constexpr int IDC_BTC_UPLOAD = 1314;
inline constexpr int IDC_BTM_BROWSE = 1315;
inline constexpr int IDC_BTM_UPLOAD = 1035;
// Offline order entry: the list page (181), the order edit page (171), the spread edit page (217).
inline constexpr UINT IDD_OFFLINE_ORDER_LIST = 181;
inline constexpr UINT IDD_OFFLINE_ORDER_EDIT = 171;
inline constexpr UINT IDD_SPREAD_OFFLINE_EDIT = 217;
inline constexpr int IDC_OFL_LIST = 1104;
inline constexpr int IDC_OFL_LOAD = 1106;
inline constexpr int IDC_OFL_ADD = 1018;
inline constexpr int IDC_OFL_MODIFY = 1092;
inline constexpr int IDC_OFL_DELETE = 1024;
inline constexpr int IDC_OFL_SAVE = 3;
inline constexpr int IDC_OFL_SELECT_ALL = 1087;
inline constexpr int IDC_OFL_SEND = 1105;
inline constexpr int IDC_OFL_EXIT = 1091;
inline constexpr int IDC_OFL_NORMAL = 1175;
inline constexpr int IDC_OFL_SPREAD = 1176;
inline constexpr int IDC_OFL_CONVERT_FILE = 1189;
inline constexpr int IDC_OFL_BROWSE = 1118;
inline constexpr int IDC_OFL_GENERATE = 1170;
inline constexpr int IDC_OFL_CM = 1096;
inline constexpr int IDC_OFL_FO = 1097;
inline constexpr int IDC_OFL_PROGRESS = 1086;
inline constexpr int IDC_OFL_PERCENT = 1089;
inline constexpr int IDC_OFL_STATUS = 1035;
inline constexpr int IDC_OFL_DETAIL = 1120;
inline constexpr int IDC_OFE_BOOK = 1129;
inline constexpr int IDC_OFE_SIDE = 1130;
inline constexpr int IDC_OFE_OPEN_CLOSE = 1115;
inline constexpr int IDC_OFE_COVER = 1116;
inline constexpr int IDC_OFE_QUANTITY = 1119;
inline constexpr int IDC_OFE_LIMIT_PRICE = 1155;
inline constexpr int IDC_OFE_MARKET_PRICE = 1156;
inline constexpr int IDC_OFE_PRICE = 1121;
inline constexpr int IDC_OFE_PRICE_DECIMALS = 1157;
inline constexpr int IDC_OFE_DURATION = 1131;
inline constexpr int IDC_OFE_GOOD_TILL = 1123;
inline constexpr int IDC_OFE_COL = 1245;
inline constexpr int IDC_OFE_DISCLOSED = 1125;
inline constexpr int IDC_OFE_PRO_CLI = 1132;
inline constexpr int IDC_OFE_ACCOUNT = 1118;
inline constexpr int IDC_OFE_PARTICIPANT = 1048;
inline constexpr int IDC_OFE_TRIGGER = 1127;
inline constexpr int IDC_OFE_REMARK = 1124;
inline constexpr int IDC_OFE_MF_AON = 1133;
inline constexpr int IDC_OFE_MF_QUANTITY = 1128;
inline constexpr int IDC_OFE_STATUS = 1035;
inline constexpr int IDC_OFE_EXIT = 1091;
inline constexpr int IDC_SOE_INSTRUMENT = 1047;
inline constexpr int IDC_SOE_SYMBOL1 = 1040;
inline constexpr int IDC_SOE_SYMBOL2 = 1045;
inline constexpr int IDC_SOE_EXPIRY1 = 1156;
inline constexpr int IDC_SOE_EXPIRY2 = 1157;
inline constexpr int IDC_SOE_SIDE = 1130;
inline constexpr int IDC_SOE_QUANTITY = 1119;
inline constexpr int IDC_SOE_PRICE_DIFF = 1121;
inline constexpr int IDC_SOE_DURATION = 1131;
inline constexpr int IDC_SOE_AON = 1175;
inline constexpr int IDC_SOE_COL = 1176;
inline constexpr int IDC_SOE_PRO_CLI = 1132;
inline constexpr int IDC_SOE_ACCOUNT = 1118;
inline constexpr int IDC_SOE_PARTICIPANT = 1048;
inline constexpr int IDC_SOE_STATUS = 1035;
inline constexpr int IDC_SOE_EXIT = 1091;

// Makes these tables the window layer's resources (start-up, and tests that use them).
void Install();

// Custom Settings For Volatility and Interest Rates (modeless, kept in dialog slot 32).
inline constexpr UINT IDD_VOL_INT_RATE = 220;
inline constexpr int IDC_VIR_ASSET_NAME = 1200;
inline constexpr int IDC_VIR_SEARCH = 1;
inline constexpr int IDC_VIR_LIST = 1201;
inline constexpr int IDC_VIR_BLACK_SCHOLES = 1175;
inline constexpr int IDC_VIR_GARMAN_KOHLHAGEN = 1178;
inline constexpr int IDC_VIR_BLACK76 = 1313;
inline constexpr int IDC_VIR_VOL_EXCHANGE = 1098;
inline constexpr int IDC_VIR_VOL_CUSTOM = 1202;
inline constexpr int IDC_VIR_FOREIGN_EXCHANGE = 1176;
inline constexpr int IDC_VIR_FOREIGN_CUSTOM = 1177;
inline constexpr int IDC_VIR_DOMESTIC_EXCHANGE = 1216;
inline constexpr int IDC_VIR_DOMESTIC_CUSTOM = 1217;
inline constexpr int IDC_VIR_DOMESTIC_RATE = 1214;
inline constexpr int IDC_VIR_MODIFY = 1219;
inline constexpr int IDC_VIR_EXIT = 2;

// Volatility and Interest Rate: one asset's own values (modal over the settings above).
inline constexpr UINT IDD_MODIFY_VOL_INT_RATE = 221;
inline constexpr int IDC_MVIR_ASSET_NAME = 1203;
inline constexpr int IDC_MVIR_VOLATILITY = 1078;
inline constexpr int IDC_MVIR_FOREIGN_RATE = 1199;
inline constexpr int IDC_MVIR_SAVE = 1;
inline constexpr int IDC_MVIR_EXIT = 2;

// The advanced option calculator's value strip (modal, captionless, over its contracts list).
inline constexpr UINT IDD_OPTION_VALUE_INPUT = 223;
inline constexpr int IDC_OVI_INSTRUMENT = 1183;
inline constexpr int IDC_OVI_SYMBOL = 1184;
inline constexpr int IDC_OVI_EXPIRY = 1185;
inline constexpr int IDC_OVI_STRIKE = 1186;
inline constexpr int IDC_OVI_OPTION_TYPE = 1187;
inline constexpr int IDC_OVI_KIND = 1201;
inline constexpr int IDC_OVI_VALUE = 1205;
inline constexpr int IDC_OVI_ACCEPT = 1035;

// Advanced Option Calculator (modeless, kept in dialog slot 31). The contract fields carry the
// contract selection's ids.
inline constexpr UINT IDD_ADVANCE_OPTION_CALC = 219;
inline constexpr int IDC_AOC_INSTRUMENT = 1047;
inline constexpr int IDC_AOC_SYMBOL = 1040;
inline constexpr int IDC_AOC_EXPIRY = 1042;
inline constexpr int IDC_AOC_STRIKE = 1043;
inline constexpr int IDC_AOC_OPTION_TYPE = 1044;
inline constexpr int IDC_AOC_BLACK_SCHOLES = 1175;
inline constexpr int IDC_AOC_GARMAN_KOHLHAGEN = 1176;
inline constexpr int IDC_AOC_VALUATION_DATE = 1226;
inline constexpr int IDC_AOC_RESET = 1181;
inline constexpr int IDC_AOC_FOREIGN_RATE = 1180;
inline constexpr int IDC_AOC_DOMESTIC_RATE = 1179;
inline constexpr int IDC_AOC_FUTURE_EXPIRY = 1219;
inline constexpr int IDC_AOC_EXPIRY_LIST = 1223;
inline constexpr int IDC_AOC_SPOT_PRICE = 1220;
inline constexpr int IDC_AOC_UNDERLYING_PRICE = 1194;
inline constexpr int IDC_AOC_REFRESH = 1214;
inline constexpr int IDC_AOC_SEARCH = 1225;
inline constexpr int IDC_AOC_CONTRACTS = 1139;
inline constexpr int IDC_AOC_SELECT_ALL = 1209;
inline constexpr int IDC_AOC_CLEAR_ALL = 1210;
inline constexpr int IDC_AOC_MODIFY = 1227;
inline constexpr int IDC_AOC_RESULTS = 1193;
inline constexpr int IDC_AOC_RECALCULATE = 1;
inline constexpr int IDC_AOC_SAVE = 1054;
inline constexpr int IDC_AOC_EXIT = 2;
// Future Price / Yield Calculator (modeless, kept in dialog slot 34).
inline constexpr UINT IDD_PRICE_YIELD_CALC = 232;
inline constexpr int IDC_PYC_INSTRUMENT = 1047;
inline constexpr int IDC_PYC_SYMBOL = 1040;
inline constexpr int IDC_PYC_EXPIRY = 1042;
inline constexpr int IDC_PYC_SETTLEMENT_EXPIRY = 1224;
inline constexpr int IDC_PYC_MATURITY = 1041;
inline constexpr int IDC_PYC_TRADE_DATE = 1051;
inline constexpr int IDC_PYC_SETTLEMENT_DATE = 1256;
inline constexpr int IDC_PYC_UNDERLYING_PRICE = 1044;
inline constexpr int IDC_PYC_UNDERLYING_YIELD = 1045;
inline constexpr int IDC_PYC_COUPON = 1046;
inline constexpr int IDC_PYC_METHOD = 1249;
inline constexpr int IDC_PYC_SOLVE_PRICE = 1250;
inline constexpr int IDC_PYC_SOLVE_YIELD = 1251;
inline constexpr int IDC_PYC_SOLVE_CARRY = 1098;
inline constexpr int IDC_PYC_PRICE = 1213;
inline constexpr int IDC_PYC_YIELD = 1048;
inline constexpr int IDC_PYC_CARRY = 1049;
inline constexpr int IDC_PYC_CALCULATE = 1035;
inline constexpr int IDC_PYC_STATUS = 1193;

// The option chain's and the options calculator sheet's texts. The exchange's string table gives
// them no ids: these are our own, from 63000, a range it leaves unused.
inline constexpr UINT IDS_OC_TITLE = 63000;
inline constexpr UINT IDS_OC_PROMPT = 63001;
inline constexpr UINT IDS_OC_NOT_FROM_HERE = 63002;
// The three edits' placeholders: instrument, symbol, expiry.
inline constexpr UINT IDS_OC_PLACEHOLDER_BASE = 63003;
// Column c's heading is IDS_OC_COLUMN_BASE + c (0 to 18).
inline constexpr UINT IDS_OC_COLUMN_BASE = 63010;
inline constexpr UINT IDS_OC_INSTRUMENT = 63030;
inline constexpr UINT IDS_OC_SYMBOL = 63031;
inline constexpr UINT IDS_OC_EXPIRY = 63032;
inline constexpr UINT IDS_OC_FUTURE_PRICE = 63033;
inline constexpr UINT IDS_OC_SHOWING = 63034;
inline constexpr UINT IDS_OC_UNDERLYING_PRICE = 63035;
inline constexpr UINT IDS_OC_PRICING_MODEL = 63036;
inline constexpr UINT IDS_OC_CALLS = 63037;
inline constexpr UINT IDS_OC_PUTS = 63038;
// The model buttons: Black Scholes, Garman Kohlhagen, Black76.
inline constexpr UINT IDS_OC_MODEL_BASE = 63040;
// The context menu.
inline constexpr UINT IDS_OC_MENU_CONFIGURATION = 63045;
inline constexpr UINT IDS_OC_MENU_HIGHLIGHT_OFF = 63046;
inline constexpr UINT IDS_OC_MENU_HIGHLIGHT_ON = 63047;
inline constexpr UINT IDS_OC_MENU_GRID_LINES_OFF = 63048;
inline constexpr UINT IDS_OC_MENU_GRID_LINES_ON = 63049;
inline constexpr UINT IDS_OC_MENU_DEFAULT_WIDTHS = 63050;
// The set-up's refusals.
inline constexpr UINT IDS_OC_NO_CONTRACTS = 63055;
inline constexpr UINT IDS_OC_NOT_PROCESSED = 63056;
inline constexpr UINT IDS_OC_NOT_SET_UP = 63057;
inline constexpr UINT IDS_OC_NO_TIMER = 63058;
// The options calculator sheet: its caption and its three buttons.
inline constexpr UINT IDS_FAO_CAPTION = 63060;
inline constexpr UINT IDS_FAO_CALCULATE = 63061;
inline constexpr UINT IDS_FAO_SAVE_AS = 63062;
inline constexpr UINT IDS_FAO_EXIT = 63063;

// Options Calculator page "Options" (hosted by the options calculator sheet).
inline constexpr UINT IDD_OPTIONS_CALC = 159;
inline constexpr int IDC_OC_INSTRUMENT = 1047;
inline constexpr int IDC_OC_SYMBOL = 1040;
inline constexpr int IDC_OC_SERIES = 1041;  // hidden
inline constexpr int IDC_OC_EXPIRY = 1042;
inline constexpr int IDC_OC_STRIKE = 1043;
inline constexpr int IDC_OC_OPTION_TYPE = 1044;
inline constexpr int IDC_OC_MARKET_TYPE = 1034;  // hidden
inline constexpr int IDC_OC_SPOT = 1076;
inline constexpr int IDC_OC_FUTURE = 1213;
inline constexpr int IDC_OC_PREMIUM = 1077;
inline constexpr int IDC_OC_VOLATILITY = 1078;
inline constexpr int IDC_OC_RATE = 1079;
inline constexpr int IDC_OC_TIME = 1050;
inline constexpr int IDC_OC_BLACK_SCHOLES = 1311;
inline constexpr int IDC_OC_BLACK76 = 1312;
inline constexpr int IDC_OC_CONTRACTS = 1038;
inline constexpr int IDC_OC_VALUES = 1037;
inline constexpr int IDC_OC_STATUS = 1052;

// Zero Coupon Yield Curve (window type 60, created once, hidden by Exit).
inline constexpr UINT IDD_ZCYC_GRAPH = 201;
inline constexpr int IDC_ZC_GROUP = 1083;
inline constexpr int IDC_ZC_MESSAGE = 1084;
inline constexpr int IDC_ZC_YEARS = 1085;
inline constexpr int IDC_ZC_RATE = 1086;
inline constexpr int IDC_ZC_CLEAR = 1088;
inline constexpr int IDC_ZC_YEARS_LABEL = 1089;
inline constexpr int IDC_ZC_RATE_LABEL = 1090;
inline constexpr int IDC_ZC_CALCULATE = 1;
inline constexpr int IDC_ZC_EXIT = 1035;
inline constexpr UINT ID_ZC_SYSTEM_CONFIGURATION = 26000;
inline constexpr UINT ID_ZC_TOGGLE_CAPTION = 26001;

// Yield Calculator (modeless, kept in dialog slot 33).
inline constexpr UINT IDD_YIELD_CALC = 225;
inline constexpr int IDC_YC_INPUT = 1228;
inline constexpr int IDC_YC_QUOTE = 1213;
inline constexpr int IDC_YC_DISCOUNT = 1214;
inline constexpr int IDC_YC_VALUATION = 1216;
inline constexpr int IDC_YC_YIELD = 1215;
inline constexpr int IDC_YC_CALCULATE = 1230;
inline constexpr int IDC_YC_RESET = 1229;
inline constexpr int IDC_YC_STATUS = 1193;

// Set Transaction Cost (modal, from the portfolio monitor's "S&et Charges").
inline constexpr UINT IDD_TRANSACTION_COST = 7002;
inline constexpr int IDC_TC_TYPE = 1238;
inline constexpr int IDC_TC_STATUS = 7031;
inline constexpr int IDC_TC_NOTE = 1240;
inline constexpr int IDC_TC_PARAMETERS = 7017;
// Row r (PRO BUY, PRO SELL, CLI BUY, CLI SELL) of column c (STT, stamp duty, charges): 7018 + 4c + r.
inline constexpr int IDC_TC_FIRST_INPUT = 7018;
inline constexpr int IDC_TC_TOTALS[4] = {7030, 7034, 7035, 7036};

}  // namespace resources
