// The security list sheet's templates: the security list page (the search and its list on the
// left, the portfolio setup on the right), the spread and currency combination list pages and the
// asset list page; and the asset precision page of the limits sheet.
#include "resources/resources.h"
#include "resources/tables.h"

namespace resources {

// Appends five page templates: the security list, then the spread list, which is also the base
// that the currency, asset and precision pages are copied from. The copies inherit style, font and
// size, and each replaces the id, the caption and the controls, so a change to the frame of
// spreads reaches all four. The buttons that act on listed rows start disabled and the Exit
// buttons start hidden, so code at run time has to switch them on.
void AddSecurityListDialogs(std::vector<DialogTemplate>& t) {
    DialogTemplate page;
    page.id = IDD_SECURITY_LIST;
    page.caption = "Security List / Portfolio Setup";
    page.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    page.fontFace = "MS Sans Serif";
    page.fontPoints = 8;
    page.cx = 500;
    page.cy = 262;
    const DWORD label = WS_VISIBLE | SS_LEFT;
    // CBS_DROPDOWNLIST holds the bits of CBS_DROPDOWN and one more, so adding CBS_DROPDOWN to this
    // set would still give a pick-only box. The portfolio name box, which also takes typed text,
    // therefore spells out its whole style.
    const DWORD combo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    // ES_UPPERCASE is part of this set, so the security and asset names are turned into capitals
    // as they are typed, just like the symbols.
    const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_UPPERCASE;
    // BS_PUSHBUTTON is 0, so this is a plain push button to which another type can be added with
    // OR, as for Search and the check boxes. Buttons given a bare WS_TABSTOP instead lack
    // WS_VISIBLE: they start hidden but keep their place in the tab order.
    const DWORD button = WS_VISIBLE | WS_TABSTOP;
    // LVS_SINGLESEL is left out so that several rows can be selected at once, and
    // LVS_SHOWSELALWAYS keeps them marked while the focus is on a button.
    const DWORD report = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
    // The contract fields use the plain numbers 1034, 1040 to 1044 and 1047, as the ticker
    // selection does, so renumber them in both places or code that finds them by id will fit only
    // one. Each button has an Alt letter of its own, which is why the two print buttons are marked
    // P and T; a new button needs a letter that is still free.
    page.controls = {
        {"Button", -1, "Contract Descriptor", WS_VISIBLE | BS_GROUPBOX, 4, 2, 336, 62},
        {"Static", -1, "Market", label, 7, 12, 36, 8},
        {"ComboBox", 1034, "", combo | WS_DISABLED, 7, 22, 40, 60},
        {"Static", -1, "Instrument", label, 51, 12, 44, 8},
        {"ComboBox", 1047, "", combo | CBS_SORT | CBS_UPPERCASE, 51, 22, 45, 100},
        {"Static", -1, "Symbol", label, 100, 12, 51, 8},
        {"Edit", 1040, "", edit, 100, 22, 51, 12},
        {"Static", -1, "Series", label, 154, 12, 27, 8},
        {"Edit", 1041, "", edit, 154, 22, 27, 12},
        {"Static", -1, "Expiry Date", label, 185, 12, 51, 8},
        {"Edit", 1042, "", edit, 185, 22, 51, 12},
        {"Static", -1, "Strike Price", label, 240, 12, 45, 8},
        {"Edit", 1043, "", edit, 240, 22, 45, 12},
        {"Static", -1, "Option Type", label, 289, 12, 45, 8},
        {"ComboBox", 1044, "", combo, 289, 22, 45, 80},
        {"Static", -1, "Mkt", label, 7, 40, 18, 8},
        {"ComboBox", IDC_SL_MARKET, "", combo, 7, 48, 40, 60},
        {"Static", -1, "Security Name", label, 51, 40, 73, 8},
        {"Edit", IDC_SL_NAME, "", edit, 51, 48, 118, 12},
        {"Static", -1, "Eligibility", label, 173, 40, 54, 8},
        {"ComboBox", IDC_SL_ELIGIBILITY, "", combo, 173, 48, 64, 60},
        {"Button", IDC_SL_SEARCH, "&Search", button | BS_DEFPUSHBUTTON, 289, 46, 45, 14},
        {"Static", -1, "Security/ Contract List", label, 4, 68, 91, 8},
        {"SysListView32", IDC_SL_LIST, "List3", report, 4, 78, 336, 146},
        {"Button", IDC_SL_SELECT_ALL, "Select &All", button | WS_DISABLED, 4, 228, 49, 14},
        {"Button", IDC_SL_CLEAR_ALL, "&Clear All", button | WS_DISABLED, 56, 228, 49, 14},
        {"Button", IDC_SL_SET_TO_MW, "Set T&o MW", button | WS_DISABLED, 109, 228, 49, 14},
        {"Button", IDC_SL_PRINT, "&Print", button | WS_DISABLED, 162, 228, 49, 14},
        {"Button", IDC_SL_SPREADS, "Spread Co&ntracts", WS_TABSTOP, 214, 228, 64, 14},
        {"Button", IDC_SL_EXIT, "E&xit", WS_TABSTOP, 281, 228, 49, 14},
        {"Static", IDC_SL_STATUS, "", WS_VISIBLE | SS_LEFT, 4, 248, 336, 9},
        {"Button", -1, "Portfolio Setup", WS_VISIBLE | BS_GROUPBOX, 344, 2, 152, 256},
        {"Static", -1, "Portfolio Name", label, 349, 14, 52, 8},
        {"ComboBox", IDC_SL_PORTFOLIO_NAME, "",
         WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_UPPERCASE | CBS_AUTOHSCROLL, 404, 12,
         87, 100},
        {"Button", IDC_SL_MOVE, "&Move", button | WS_DISABLED, 349, 30, 45, 14},
        {"Button", IDC_SL_MOVE_ALL, "Mov&e All", button | WS_DISABLED, 398, 30, 45, 14},
        {"Button", IDC_SL_REMOVE, "&Remove ", button | WS_DISABLED, 446, 30, 45, 14},
        {"SysListView32", IDC_SL_PORTFOLIO_LIST, "List5", report, 349, 48, 142, 170},
        {"Button", IDC_SL_REMOVE_ALL, "Remove Al&l", button | WS_DISABLED, 349, 222, 45, 14},
        {"Button", IDC_SL_SAVE, "Sa&ve", button | WS_DISABLED, 398, 222, 45, 14},
        {"Button", IDC_SL_DELETE, "&Delete", button | WS_DISABLED, 446, 222, 45, 14},
        {"Button", IDC_SL_PORTFOLIO_TO_MW, "Set To M&W", button | WS_DISABLED, 349, 240, 45, 14},
        {"Button", IDC_SL_PORTFOLIO_PRINT, "Prin&t", button | WS_DISABLED, 398, 240, 45, 14},
    };
    t.push_back(page);

    const DWORD list = report | LVS_SHOWSELALWAYS;
    DialogTemplate spreads;
    spreads.id = IDD_SPREAD_COMBINATIONS;
    spreads.caption = "Spread Combination List";
    spreads.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    spreads.fontFace = "MS Sans Serif";
    spreads.fontPoints = 8;
    spreads.cx = 508;  // the match types' whole labels
    spreads.cy = 262;
    // The match types are check boxes, so the user may tick any mix of the three or none.
    // BS_AUTOCHECKBOX flips the tick by itself, and code only has to read the state.
    spreads.controls = {
        {"Static", -1, "Instrument", label, 4, 6, 45, 8},
        {"ComboBox", IDC_CL_INSTRUMENT, "", combo | CBS_SORT | CBS_UPPERCASE, 4, 16, 54, 100},
        {"Static", -1, "Symbol1", label, 63, 6, 50, 8},
        {"Edit", IDC_CL_SYMBOL1, "", edit, 63, 16, 50, 12},
        {"Static", -1, "Symbol2", label, 116, 6, 50, 8},
        {"Edit", IDC_CL_SYMBOL2, "", edit, 116, 16, 50, 12},
        {"Static", -1, "ExpiryDate1", label, 170, 6, 50, 8},
        {"Edit", IDC_CL_EXPIRY1, "", edit, 170, 16, 50, 12},
        {"Static", -1, "ExpiryDate2", label, 223, 6, 50, 8},
        {"Edit", IDC_CL_EXPIRY2, "", edit, 223, 16, 50, 12},
        {"Button", -1, "Spread Match Type:", WS_VISIBLE | BS_GROUPBOX, 276, 2, 230, 30},
        {"Button", IDC_CL_NORMAL, "&Normal (NOR)", button | BS_AUTOCHECKBOX, 279, 14, 64, 12},
        {"Button", IDC_CL_DIRECTIONAL, "&Directional (DIR)", button | BS_AUTOCHECKBOX, 344, 14, 72, 12},
        {"Button", IDC_CL_PRICE_VARIATION, "&Price Variation (PVR)", button | BS_AUTOCHECKBOX, 417, 14, 87, 12},
        {"Button", IDC_CL_SEARCH, "&Search", button | BS_DEFPUSHBUTTON, 4, 36, 48, 14},
        {"SysListView32", IDC_CL_SPREAD_LIST, "", list, 4, 54, 493, 170},
        {"Button", IDC_CL_SET_TO_MW, "Set T&o MW", button | WS_DISABLED, 4, 228, 48, 14},
        {"Button", IDC_CL_SELECT_ALL, "Select &All", button | WS_DISABLED, 55, 228, 48, 14},
        {"Button", IDC_CL_CLEAR_ALL, "&Clear All", button | WS_DISABLED, 107, 228, 48, 14},
        {"Button", IDC_CL_EXIT, "E&xit", WS_TABSTOP, 159, 228, 48, 14},
        {"Static", IDC_CL_STATUS, "", WS_VISIBLE | SS_LEFT, 4, 248, 493, 9},
    };
    t.push_back(spreads);

    // The copied id must be replaced: a lookup by id returns the first template that matches, so a
    // second one under the same id would not be found.
    DialogTemplate currencies = spreads;
    currencies.id = IDD_CURRENCY_COMBINATIONS;
    currencies.caption = "Currency Combination List";
    // This assignment drops the controls copied from spreads. IDC_CL_SYMBOL2, the three check
    // boxes and IDC_CL_SPREAD_LIST do not exist on this page, so code that serves both pages must
    // not count on them. Search sits beside the fields, so the list starts at 36 instead of 54
    // and, being 188 high, still ends at 224, above the buttons.
    currencies.controls = {
        {"Static", -1, "Instrument", label, 4, 6, 45, 8},
        {"ComboBox", IDC_CL_INSTRUMENT, "", combo | CBS_SORT | CBS_UPPERCASE, 4, 16, 54, 100},
        {"Static", -1, "Symbol", label, 63, 6, 50, 8},
        {"Edit", IDC_CL_SYMBOL1, "", edit, 63, 16, 50, 12},
        {"Static", -1, "ExpiryDate1", label, 116, 6, 50, 8},
        {"Edit", IDC_CL_EXPIRY1, "", edit, 116, 16, 50, 12},
        {"Static", -1, "ExpiryDate2", label, 170, 6, 50, 8},
        {"Edit", IDC_CL_EXPIRY2, "", edit, 170, 16, 50, 12},
        {"Button", IDC_CL_SEARCH, "&Search", button | BS_DEFPUSHBUTTON, 223, 14, 48, 14},
        {"SysListView32", IDC_CL_CURRENCY_LIST, "", report, 4, 36, 493, 188},
        {"Button", IDC_CL_SET_TO_MW, "Set T&o MW", button | WS_DISABLED, 4, 228, 48, 14},
        {"Button", IDC_CL_SELECT_ALL, "Select &All", button | WS_DISABLED, 55, 228, 48, 14},
        {"Button", IDC_CL_CLEAR_ALL, "&Clear All", button | WS_DISABLED, 107, 228, 48, 14},
        {"Button", IDC_CL_EXIT, "E&xit", WS_TABSTOP, 159, 228, 48, 14},
        {"Static", IDC_CL_STATUS, "", WS_VISIBLE | SS_LEFT, 4, 248, 493, 9},
    };
    t.push_back(currencies);

    DialogTemplate assets = spreads;
    assets.id = IDD_ASSET_LIST;
    assets.caption = "Asset List";
    // The instrument label and box share the place of the asset name pair (4, 6 and 4, 16) and
    // start hidden, so code that shows one pair must hide the other; the labels have ids to allow
    // that. Exit is IDCANCEL here, so the button and the Esc key send the same command.
    assets.controls = {
        {"Static", IDC_AL_INSTRUMENT_LABEL, "Instrument", SS_LEFT, 4, 6, 45, 8},
        {"ComboBox", IDC_AL_INSTRUMENT, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 4, 16, 54, 60},
        {"Static", IDC_AL_NAME_LABEL, "Asset Name", label, 4, 6, 60, 8},
        {"Edit", IDC_AL_NAME, "", edit, 4, 16, 110, 12},
        {"Button", IDC_AL_SEARCH, "&Search", button | BS_DEFPUSHBUTTON, 120, 15, 48, 14},
        {"SysListView32", IDC_AL_LIST, "", list, 4, 36, 340, 188},
        {"Button", IDC_AL_SET_TO_MW, "Set T&o MW", button | WS_DISABLED, 4, 228, 48, 14},
        {"Button", IDC_AL_SELECT_ALL, "Select &All", button | WS_DISABLED, 55, 228, 48, 14},
        {"Button", IDC_AL_CLEAR_ALL, "&Clear All", button | WS_DISABLED, 107, 228, 48, 14},
        {"Button", IDCANCEL, "E&xit", WS_TABSTOP, 159, 228, 48, 14},
        {"Static", IDC_AL_STATUS, "", WS_VISIBLE | SS_LEFT, 4, 248, 340, 9},
    };
    t.push_back(assets);

    DialogTemplate precision = spreads;
    precision.id = IDD_ASSET_PRECISION;
    precision.caption = "Asset Precision";
    // The list ends at 324 of the inherited width of 508, and the page has no buttons or status
    // line.
    precision.controls = {
        {"SysListView32", IDC_AP_LIST, "", report, 4, 6, 320, 218},
    };
    t.push_back(precision);
}

}  // namespace resources
