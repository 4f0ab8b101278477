// The portfolio monitor's dialog template: the positions above, the scenario builder below it
// (the dialog hides the builder by moving Exit and the status line up and shortening itself).
#include "resources/resources.h"
#include "resources/tables.h"

namespace resources {

// Appends three popup templates to t: the monitor, a small form for one scenario row, and a form
// that adds contracts to the scenario builder. The style masks are declared once for the monitor
// and used again by both forms, so changing one affects all three windows. Controls are mostly
// identified by bare numbers, and these are unique only within their own template: 1213 is TM Code
// in the monitor and Buy Qty in the row form. A lookup must therefore go through the right window.
void AddPortfolioDialogs(std::vector<DialogTemplate>& t) {
    DialogTemplate monitor;
    monitor.id = IDD_PORTFOLIO_MONITOR;
    monitor.caption = "Portfolio Monitor";
    monitor.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    monitor.fontFace = "MS Sans Serif";
    monitor.fontPoints = 8;
    monitor.cx = 520;
    monitor.cy = 352;
    const DWORD label = WS_VISIBLE | SS_LEFT;
    const DWORD edit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD list = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    const DWORD button = WS_VISIBLE | WS_TABSTOP;
    // Right aligned like the title mask, so a figure and the title above it line up at the right
    // edge of their shared column.
    const DWORD total = WS_VISIBLE | SS_RIGHT | WS_BORDER;
    const DWORD title = WS_VISIBLE | SS_RIGHT;
    const DWORD report = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
    // The titles are numbered from left to right, but the totals under them are not, so a total
    // can't be found by adding a fixed offset. In the upper row Buy Qty is 1263, yet 1264 is Sell
    // Qty, and Buy Value is 1265. The lower row follows another order: Buy Qty 1271, Buy Value
    // 1274. Pair them through an explicit table. Exit has id 2, which is IDCANCEL, so Esc has the
    // same effect. Combo 1257 and edit box 1258 share one spot for the account, and both start
    // visible, so code decides which one is seen.
    monitor.controls = {
        {"Static", -1, "TM Code", label, 5, 7, 30, 8},
        {"Edit", 1213, "", edit | ES_UPPERCASE, 36, 5, 30, 12},
        {"Static", -1, "Branch Id", label, 72, 7, 32, 8},
        {"Edit", 1254, "", edit | ES_NUMBER, 105, 5, 24, 12},
        {"Static", -1, "User Id", label, 135, 7, 26, 8},
        {"Edit", 1255, "", edit | ES_NUMBER, 162, 5, 30, 12},
        {"Static", -1, "Pro/Cli", label, 198, 7, 26, 8},
        {"ComboBox", 1256, "", list, 225, 5, 70, 80},
        {"Static", 1235, "Account No", label, 301, 7, 50, 8},
        {"ComboBox", 1257, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_UPPERCASE,
         352, 5, 70, 100},
        {"Edit", 1258, "", edit | ES_UPPERCASE, 352, 5, 70, 12},
        {"Static", -1, "Spot/Future", label, 5, 24, 40, 8},
        {"ComboBox", 1242, "", list, 46, 22, 50, 40},
        {"Static", -1, "Future Expiry", label, 102, 24, 46, 8},
        {"ComboBox", 1248, "", list, 149, 22, 60, 80},
        {"Static", -1, "Model", label, 215, 24, 22, 8},
        {"ComboBox", 1243, "", list, 238, 22, 84, 40},
        {"Static", -1, "Domestic Int. Rate", label, 328, 24, 62, 8},
        {"Edit", 1244, "", edit, 391, 22, 34, 12},
        {"Static", -1, "Foreign Int. Rate", label, 431, 24, 56, 8},
        {"Edit", 1245, "", edit | WS_DISABLED, 488, 22, 28, 12},
        {"Button", 1246, "Cu&mmulative Position", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 5, 41, 88, 10},
        {"Button", 1247, "&Today's Position", WS_VISIBLE | BS_AUTORADIOBUTTON, 94, 41, 72, 10},
        {"Button", 1253, "&Get", button | WS_GROUP, 168, 39, 36, 14},
        {"Button", 1259, "S&et Charges", button, 208, 39, 50, 14},
        {"Button", 3, "&Save", button, 262, 39, 40, 14},
        {"Button", 1249, "&Upload", button, 306, 39, 40, 14},
        {"Button", 1252, "&Refresh", button | WS_DISABLED, 350, 39, 40, 14},
        {"Button", -1, "Square Off", WS_VISIBLE | BS_GROUPBOX, 394, 33, 122, 24},
        {"Button", 1166, "&Day", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 398, 43, 30, 10},
        {"Button", 1250, "&IOC", WS_VISIBLE | BS_AUTORADIOBUTTON, 428, 43, 30, 10},
        {"Button", 4, "Generate &File", button | WS_GROUP, 458, 41, 54, 13},
        {"Static", -1, "Positions:", label, 5, 60, 40, 8},
        {"SysListView32", 1260, "", report, 5, 70, 510, 86},
        // The totals under their columns, each with its title over it: the dialog places them by
        // the list's columns as they are shown.
        {"Static", 1285, "Buy Qty", title, 30, 158, 40, 8},
        {"Static", 1286, "Buy Value", title, 72, 158, 50, 8},
        {"Static", 1287, "Sell Qty", title, 124, 158, 40, 8},
        {"Static", 1288, "Sell Value", title, 166, 158, 50, 8},
        {"Static", 1289, "Net Qty", title, 218, 158, 40, 8},
        {"Static", 1290, "Net Value", title, 260, 158, 50, 8},
        {"Static", 1291, "MTM", title, 312, 158, 50, 8},
        {"Static", 1292, "Txn Cost", title, 364, 158, 50, 8},
        {"Static", 1293, "Profit/Loss", title, 416, 158, 50, 8},
        {"Static", 1283, "TOTAL", label, 5, 169, 24, 8},
        {"Static", 1263, "", total, 30, 167, 40, 11},
        {"Static", 1265, "", total, 72, 167, 50, 11},
        {"Static", 1264, "", total, 124, 167, 40, 11},
        {"Static", 1262, "", total, 166, 167, 50, 11},
        {"Static", 1267, "", total, 218, 167, 40, 11},
        {"Static", 1266, "", total, 260, 167, 50, 11},
        {"Static", 1268, "", total, 312, 167, 50, 11},
        {"Static", 1270, "", total, 364, 167, 50, 11},
        {"Static", 1269, "", total, 416, 167, 50, 11},
        {"Button", 1087, "Select &All", button, 5, 183, 50, 14},
        {"Button", 1251, "&Clear All", button, 59, 183, 50, 14},
        {"Button", 5, "&Hide Scenario Builder", button, 330, 183, 90, 14},
        {"Button", 6, "Add C&ontracts", button, 424, 183, 60, 14},
        {"Button", 1236, "Scenario Builder", WS_VISIBLE | BS_GROUPBOX, 5, 199, 510, 128},
        {"SysListView32", 1261, "", report, 10, 209, 500, 87},
        {"Static", 1294, "Buy Qty", title, 30, 298, 40, 8},
        {"Static", 1295, "Buy Value", title, 72, 298, 50, 8},
        {"Static", 1296, "Sell Qty", title, 124, 298, 40, 8},
        {"Static", 1297, "Sell Value", title, 166, 298, 50, 8},
        {"Static", 1298, "Net Qty", title, 218, 298, 40, 8},
        {"Static", 1299, "Net Value", title, 260, 298, 50, 8},
        {"Static", 1300, "MTM", title, 312, 298, 50, 8},
        {"Static", 1301, "Txn Cost", title, 364, 298, 50, 8},
        {"Static", 1302, "Profit/Loss", title, 416, 298, 50, 8},
        {"Static", 1284, "TOTAL", label, 10, 309, 24, 8},
        {"Static", 1271, "", total, 30, 307, 40, 11},
        {"Static", 1274, "", total, 72, 307, 50, 11},
        {"Static", 1273, "", total, 124, 307, 40, 11},
        {"Static", 1272, "", total, 166, 307, 50, 11},
        {"Static", 1276, "", total, 218, 307, 40, 11},
        {"Static", 1275, "", total, 260, 307, 50, 11},
        {"Static", 1277, "", total, 312, 307, 50, 11},
        {"Static", 1279, "", total, 364, 307, 50, 11},
        {"Static", 1278, "", total, 416, 307, 50, 11},
        {"Static", 1282, "", label, 5, 336, 440, 9},
        {"Button", 2, "E&xit", button, 466, 333, 50, 14},
    };
    // Stores a copy; changes made to monitor after this point would not reach t.
    t.push_back(monitor);

    // A scenario row's figures, checked on Enter (the hidden default button).
    DialogTemplate input;
    input.id = IDD_PORTFOLIO_INPUT;
    // All three windows have the same caption, so a search by window title can't tell them apart.
    input.caption = "Portfolio Monitor";
    input.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    input.fontFace = "MS Sans Serif";
    input.fontPoints = 8;
    input.cx = 236;
    input.cy = 96;
    // The field ids don't follow the screen order: LTP is 1219 and comes before volatility, 1217,
    // and days, 1218. None of the fields has ES_NUMBER, so decimals can be typed and bad text has
    // to be caught when the form is checked. Because button 1035 is the default, Enter arrives as
    // command 1035 and not as IDOK; when the focus is on Cancel, Enter presses Cancel instead.
    input.controls = {
        {"Static", -1, "Buy Qty", label, 5, 7, 50, 8},
        {"Edit", 1213, "", edit, 60, 5, 50, 12},
        {"Static", -1, "Buy Avg Price", label, 120, 7, 50, 8},
        {"Edit", 1214, "", edit, 178, 5, 52, 12},
        {"Static", -1, "Sell Qty", label, 5, 23, 50, 8},
        {"Edit", 1215, "", edit, 60, 21, 50, 12},
        {"Static", -1, "Sell Avg Price", label, 120, 23, 50, 8},
        {"Edit", 1216, "", edit, 178, 21, 52, 12},
        {"Static", -1, "LTP", label, 5, 39, 50, 8},
        {"Edit", 1219, "", edit, 60, 37, 50, 12},
        {"Static", -1, "Implied Volatility", label, 120, 39, 56, 8},
        {"Edit", 1217, "", edit, 178, 37, 52, 12},
        {"Static", -1, "Days to Expiry", label, 5, 55, 50, 8},
        {"Edit", 1218, "", edit, 60, 53, 50, 12},
        {"Static", 1105, "", label, 5, 72, 226, 9},
        {"Button", 1035, "", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 1, 1},
        {"Button", IDCANCEL, "Cancel", button, 180, 80, 50, 14},
    };
    t.push_back(input);

    DialogTemplate add;
    add.id = IDD_PORTFOLIO_ADD_CONTRACT;
    add.caption = "Portfolio Monitor";
    add.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    add.fontFace = "MS Sans Serif";
    add.fontPoints = 8;
    add.cx = 300;
    add.cy = 62;
    // Here the default button is visible: Enter triggers Add, 1237, and Esc triggers Exit through
    // IDCANCEL. The contract fields use the same numbers as on the offline order edit page, for
    // example 1047 for the instrument and 1040 for the symbol, which is harmless as ids are looked
    // up per window.
    add.controls = {
        {"Button", -1, "Add Contracts to Scenario Builder", WS_VISIBLE | BS_GROUPBOX, 5, 2, 290, 36},
        {"Static", -1, "Instrument", label, 10, 11, 50, 8},
        {"ComboBox", 1047, "", list, 10, 21, 50, 100},
        {"Static", -1, "Symbol", label, 64, 11, 56, 8},
        {"Edit", 1040, "", edit | ES_UPPERCASE, 64, 21, 56, 12},
        {"Static", -1, "Expiry Date", label, 124, 11, 56, 8},
        {"Edit", 1042, "", edit | ES_UPPERCASE, 124, 21, 56, 12},
        {"Static", -1, "Strike price", label, 184, 11, 50, 8},
        {"Edit", 1043, "", edit, 184, 21, 50, 12},
        {"Static", -1, "Option type", label, 238, 11, 50, 8},
        {"ComboBox", 1044, "", list, 238, 21, 50, 60},
        {"Button", 1237, "&Add", button | BS_DEFPUSHBUTTON, 190, 43, 50, 14},
        {"Button", IDCANCEL, "E&xit", button, 245, 43, 50, 14},
    };
    t.push_back(add);
}

}  // namespace resources
