// The ticker selection's dialog template: the contract fields and the portfolio box above the
// list of contracts, whose selected rows are the ones the ticker shows.
#include "resources/resources.h"
#include "resources/tables.h"

namespace resources {

// Builds one popup with a fixed frame and appends a copy of it to the caller's table. Tab follows
// the order of the control list: contract fields, portfolio box, list of contracts, then the row
// of buttons. The style sets are local and have the same values as those of the security list
// page, so a change meant for both must be made twice.
void AddTickerDialogs(std::vector<DialogTemplate>& t) {
    DialogTemplate selection;
    selection.id = IDD_TICKER_SELECTION;
    selection.caption = "Ticker Selection";
    selection.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT;
    selection.fontFace = "Tahoma";
    selection.fontPoints = 8;
    selection.cx = 420;
    selection.cy = 250;
    const DWORD label = WS_VISIBLE | SS_LEFT;
    const DWORD combo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_UPPERCASE;
    const DWORD button = WS_VISIBLE | WS_TABSTOP;
    // Ids 1034, 1040 to 1044 and 1047 match the contract fields of the security list page, though
    // the market box starts enabled here. LVS_SINGLESEL is absent, so several contracts can be
    // selected together. Save, not Search, is the default button, so Enter in a field presses
    // Save. Save takes Alt+A, which leaves E for Select All and S for Search.
    selection.controls = {
        {"Button", -1, "Contract Descriptor", WS_VISIBLE | BS_GROUPBOX, 5, 2, 340, 36},
        {"Static", -1, "Market", label, 10, 11, 52, 8},
        {"ComboBox", 1034, "", combo, 10, 21, 52, 60},
        {"Static", -1, "Instrument", label, 66, 11, 48, 8},
        {"ComboBox", 1047, "", combo | CBS_SORT | CBS_UPPERCASE, 66, 21, 48, 100},
        {"Static", -1, "Symbol", label, 118, 11, 52, 8},
        {"Edit", 1040, "", edit, 118, 21, 52, 12},
        {"Static", -1, "Series", label, 174, 11, 22, 8},
        {"Edit", 1041, "", edit, 174, 21, 22, 12},
        {"Static", -1, "Expiry Date", label, 200, 11, 52, 8},
        {"Edit", 1042, "", edit, 200, 21, 52, 12},
        {"Static", -1, "Strike Price", label, 256, 11, 44, 8},
        {"Edit", 1043, "", edit, 256, 21, 44, 12},
        {"Static", -1, "Opt Type", label, 304, 11, 36, 8},
        {"ComboBox", 1044, "", combo, 304, 21, 36, 80},
        {"Button", -1, "Portfolio Name", WS_VISIBLE | BS_GROUPBOX, 350, 2, 65, 36},
        {"ComboBox", IDC_TS_PORTFOLIO, "", combo, 355, 21, 55, 100},
        {"SysListView32", IDC_TS_LIST, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 5, 42,
         410, 164},
        {"Static", IDC_TS_STATUS, "", WS_VISIBLE | SS_LEFT, 5, 209, 410, 9},
        {"Button", IDC_TS_SEARCH, "&Search", button, 50, 228, 50, 14},
        {"Button", IDC_TS_SELECT_ALL, "S&elect All", button, 115, 228, 50, 14},
        {"Button", IDC_TS_CLEAR_ALL, "&Clear All", button, 180, 228, 50, 14},
        {"Button", IDC_TS_SAVE, "S&ave", button | BS_DEFPUSHBUTTON, 245, 228, 50, 14},
        {"Button", IDC_TS_EXIT, "E&xit", button, 310, 228, 50, 14},
    };
    t.push_back(selection);
}

}  // namespace resources
