// The security list sheet's templates: the security list page (the search and its list on the
// left, the portfolio setup on the right), and the spread and currency combination list pages.
#include "resources/resources.h"
#include "resources/tables.h"

namespace resources {

void AddSecurityListDialogs(std::vector<DialogTemplate>& t) {
    DialogTemplate page;
    page.id = IDD_SECURITY_LIST;
    page.caption = "Security List / Portfolio Setup";
    page.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    page.fontFace = "MS Sans Serif";
    page.fontPoints = 8;
    page.cx = 560;
    page.cy = 262;
    const DWORD label = WS_VISIBLE | SS_LEFT;
    const DWORD combo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_UPPERCASE;
    const DWORD button = WS_VISIBLE | WS_TABSTOP;
    const DWORD report = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
    page.controls = {
        {"Button", -1, "Contract Descriptor", WS_VISIBLE | BS_GROUPBOX, 4, 2, 370, 62},
        {"Static", -1, "Market", label, 8, 12, 40, 8},
        {"ComboBox", 1034, "", combo | WS_DISABLED, 8, 22, 44, 60},
        {"Static", -1, "Instrument", label, 56, 12, 48, 8},
        {"ComboBox", 1047, "", combo | CBS_SORT | CBS_UPPERCASE, 56, 22, 50, 100},
        {"Static", -1, "Symbol", label, 110, 12, 56, 8},
        {"Edit", 1040, "", edit, 110, 22, 56, 12},
        {"Static", -1, "Series", label, 170, 12, 30, 8},
        {"Edit", 1041, "", edit, 170, 22, 30, 12},
        {"Static", -1, "Expiry Date", label, 204, 12, 56, 8},
        {"Edit", 1042, "", edit, 204, 22, 56, 12},
        {"Static", -1, "Strike Price", label, 264, 12, 50, 8},
        {"Edit", 1043, "", edit, 264, 22, 50, 12},
        {"Static", -1, "Option Type", label, 318, 12, 50, 8},
        {"ComboBox", 1044, "", combo, 318, 22, 50, 80},
        {"Static", -1, "Mkt", label, 8, 40, 20, 8},
        {"ComboBox", IDC_SL_MARKET, "", combo, 8, 48, 44, 60},
        {"Static", -1, "Security Name", label, 56, 40, 80, 8},
        {"Edit", IDC_SL_NAME, "", edit, 56, 48, 130, 12},
        {"Static", -1, "Eligibility", label, 190, 40, 60, 8},
        {"ComboBox", IDC_SL_ELIGIBILITY, "", combo, 190, 48, 70, 60},
        {"Button", IDC_SL_SEARCH, "&Search", button | BS_DEFPUSHBUTTON, 318, 46, 50, 14},
        {"Static", -1, "Security/ Contract List", label, 4, 68, 100, 8},
        {"SysListView32", IDC_SL_LIST, "List3", report, 4, 78, 370, 146},
        {"Button", IDC_SL_SELECT_ALL, "Select &All", button | WS_DISABLED, 4, 228, 54, 14},
        {"Button", IDC_SL_CLEAR_ALL, "&Clear All", button | WS_DISABLED, 62, 228, 54, 14},
        {"Button", IDC_SL_SET_TO_MW, "Set T&o MW", button | WS_DISABLED, 120, 228, 54, 14},
        {"Button", IDC_SL_PRINT, "&Print", button | WS_DISABLED, 178, 228, 54, 14},
        {"Button", IDC_SL_SPREADS, "Spread Co&ntracts", WS_TABSTOP, 236, 228, 70, 14},
        {"Button", IDC_SL_EXIT, "E&xit", WS_TABSTOP, 310, 228, 54, 14},
        {"Static", IDC_SL_STATUS, "", WS_VISIBLE | SS_LEFT, 4, 248, 370, 9},
        {"Button", -1, "Portfolio Setup", WS_VISIBLE | BS_GROUPBOX, 380, 2, 176, 256},
        {"Static", -1, "Portfolio Name", label, 386, 14, 60, 8},
        {"ComboBox", IDC_SL_PORTFOLIO_NAME, "",
         WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_UPPERCASE | CBS_AUTOHSCROLL, 450, 12,
         100, 100},
        {"Button", IDC_SL_MOVE, "&Move", button | WS_DISABLED, 386, 30, 52, 14},
        {"Button", IDC_SL_MOVE_ALL, "Mov&e All", button | WS_DISABLED, 442, 30, 52, 14},
        {"Button", IDC_SL_REMOVE, "&Remove ", button | WS_DISABLED, 498, 30, 52, 14},
        {"SysListView32", IDC_SL_PORTFOLIO_LIST, "List5", report, 386, 48, 164, 170},
        {"Button", IDC_SL_REMOVE_ALL, "Remove Al&l", button | WS_DISABLED, 386, 222, 52, 14},
        {"Button", IDC_SL_SAVE, "Sa&ve", button | WS_DISABLED, 442, 222, 52, 14},
        {"Button", IDC_SL_DELETE, "&Delete", button | WS_DISABLED, 498, 222, 52, 14},
        {"Button", IDC_SL_PORTFOLIO_TO_MW, "Set To M&W", button | WS_DISABLED, 386, 240, 52, 14},
        {"Button", IDC_SL_PORTFOLIO_PRINT, "Prin&t", button | WS_DISABLED, 442, 240, 52, 14},
    };
    t.push_back(page);

    const DWORD list = report | LVS_SHOWSELALWAYS;
    DialogTemplate spreads;
    spreads.id = IDD_SPREAD_COMBINATIONS;
    spreads.caption = "Spread Combination List";
    spreads.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    spreads.fontFace = "MS Sans Serif";
    spreads.fontPoints = 8;
    spreads.cx = 560;
    spreads.cy = 262;
    spreads.controls = {
        {"Static", -1, "Instrument", label, 4, 6, 50, 8},
        {"ComboBox", IDC_CL_INSTRUMENT, "", combo | CBS_SORT | CBS_UPPERCASE, 4, 16, 60, 100},
        {"Static", -1, "Symbol1", label, 70, 6, 56, 8},
        {"Edit", IDC_CL_SYMBOL1, "", edit, 70, 16, 56, 12},
        {"Static", -1, "Symbol2", label, 130, 6, 56, 8},
        {"Edit", IDC_CL_SYMBOL2, "", edit, 130, 16, 56, 12},
        {"Static", -1, "ExpiryDate1", label, 190, 6, 56, 8},
        {"Edit", IDC_CL_EXPIRY1, "", edit, 190, 16, 56, 12},
        {"Static", -1, "ExpiryDate2", label, 250, 6, 56, 8},
        {"Edit", IDC_CL_EXPIRY2, "", edit, 250, 16, 56, 12},
        {"Button", -1, "Spread Match Type:", WS_VISIBLE | BS_GROUPBOX, 312, 2, 244, 30},
        {"Button", IDC_CL_NORMAL, "&Normal (NOR)", button | BS_AUTOCHECKBOX, 318, 14, 70, 12},
        {"Button", IDC_CL_DIRECTIONAL, "&Directional (DIR)", button | BS_AUTOCHECKBOX, 390, 14, 76, 12},
        {"Button", IDC_CL_PRICE_VARIATION, "&Price Variation (PVR)", button | BS_AUTOCHECKBOX, 468, 14, 86, 12},
        {"Button", IDC_CL_SEARCH, "&Search", button | BS_DEFPUSHBUTTON, 4, 36, 54, 14},
        {"SysListView32", IDC_CL_SPREAD_LIST, "", list, 4, 54, 552, 170},
        {"Button", IDC_CL_SET_TO_MW, "Set T&o MW", button | WS_DISABLED, 4, 228, 54, 14},
        {"Button", IDC_CL_SELECT_ALL, "Select &All", button | WS_DISABLED, 62, 228, 54, 14},
        {"Button", IDC_CL_CLEAR_ALL, "&Clear All", button | WS_DISABLED, 120, 228, 54, 14},
        {"Button", IDC_CL_EXIT, "E&xit", WS_TABSTOP, 178, 228, 54, 14},
        {"Static", IDC_CL_STATUS, "", WS_VISIBLE | SS_LEFT, 4, 248, 552, 9},
    };
    t.push_back(spreads);

    DialogTemplate currencies = spreads;
    currencies.id = IDD_CURRENCY_COMBINATIONS;
    currencies.caption = "Currency Combination List";
    currencies.controls = {
        {"Static", -1, "Instrument", label, 4, 6, 50, 8},
        {"ComboBox", IDC_CL_INSTRUMENT, "", combo | CBS_SORT | CBS_UPPERCASE, 4, 16, 60, 100},
        {"Static", -1, "Symbol", label, 70, 6, 56, 8},
        {"Edit", IDC_CL_SYMBOL1, "", edit, 70, 16, 56, 12},
        {"Static", -1, "ExpiryDate1", label, 130, 6, 56, 8},
        {"Edit", IDC_CL_EXPIRY1, "", edit, 130, 16, 56, 12},
        {"Static", -1, "ExpiryDate2", label, 190, 6, 56, 8},
        {"Edit", IDC_CL_EXPIRY2, "", edit, 190, 16, 56, 12},
        {"Button", IDC_CL_SEARCH, "&Search", button | BS_DEFPUSHBUTTON, 250, 14, 54, 14},
        {"SysListView32", IDC_CL_CURRENCY_LIST, "", report, 4, 36, 552, 188},
        {"Button", IDC_CL_SET_TO_MW, "Set T&o MW", button | WS_DISABLED, 4, 228, 54, 14},
        {"Button", IDC_CL_SELECT_ALL, "Select &All", button | WS_DISABLED, 62, 228, 54, 14},
        {"Button", IDC_CL_CLEAR_ALL, "&Clear All", button | WS_DISABLED, 120, 228, 54, 14},
        {"Button", IDC_CL_EXIT, "E&xit", WS_TABSTOP, 178, 228, 54, 14},
        {"Static", IDC_CL_STATUS, "", WS_VISIBLE | SS_LEFT, 4, 248, 552, 9},
    };
    t.push_back(currencies);
}

}  // namespace resources
