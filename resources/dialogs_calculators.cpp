// The option tools' dialog templates: the volatility and interest-rate settings, the asset's own
// values and the advanced calculator's value strip.
#include "resources/resources.h"
#include "resources/tables.h"

namespace resources {

// Appends four dialog templates to the caller's vector: a rates and volatility list, a small form
// for editing one asset's values, a one-row input strip and the full option calculator. Each
// template is built in a local, given its window style, font, size and control list, then copied
// into the vector, so nothing set afterwards would reach the stored copy. Existing entries in the
// vector are left alone, and a second call would append the same four ids again. The style
// constants declared along the way are shared by later templates, so altering one affects several
// dialogs.
void AddCalculatorDialogs(std::vector<DialogTemplate>& t) {
    DialogTemplate rates;
    rates.id = IDD_VOL_INT_RATE;
    rates.caption = "Custom Settings For Volatility and Interest Rates";
    // WS_VISIBLE is set on this template alone. A modeless dialog made from it appears at once,
    // while one made from the other three stays hidden until it is shown; a modal dialog is shown
    // either way.
    rates.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT;
    // DS_SETFONT makes the template carry this face and point size. Dialog units are measured from
    // the font, so changing either one rescales every position and size below.
    rates.fontFace = "MS Sans Serif";
    rates.fontPoints = 8;
    // Sizes are in dialog units, not pixels. The list starts at 7 and is 356 wide, ending at 363,
    // which leaves the same margin of 7 on the right.
    rates.cx = 370;
    rates.cy = 236;
    const DWORD label = WS_VISIBLE | SS_LEFT;
    // ES_AUTOHSCROLL lets text run on past the visible width; without it, typing stops when the
    // box is full.
    const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    const DWORD button = WS_VISIBLE | WS_TABSTOP;
    const DWORD group = WS_VISIBLE | BS_GROUPBOX;
    // WS_GROUP opens a radio group that runs until the next control carrying WS_GROUP. Selecting
    // an automatic radio button clears the others in that group, so each independent choice must
    // begin with this style.
    const DWORD first = WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON;
    // Leaves out WS_GROUP so the button joins the group opened before it, and WS_TABSTOP so that
    // arrow keys move within the group.
    const DWORD next = WS_VISIBLE | BS_AUTORADIOBUTTON;
    // List order matters, because grouping follows control order. The domestic rate edit and the
    // Modify button carry WS_GROUP, and the edit thereby closes the last radio group. The list
    // view is single-selection, so at most one asset row is selected. A doubled ampersand draws
    // one literal character, while a single one marks the access key.
    rates.controls = {
        {"Static", -1, "Asset Name", label, 7, 9, 40, 8},
        {"Edit", IDC_VIR_ASSET_NAME, "", edit | ES_UPPERCASE | WS_GROUP, 50, 7, 70, 12},
        {"Button", IDC_VIR_SEARCH, "&Search", button | BS_DEFPUSHBUTTON, 126, 6, 50, 14},
        {"SysListView32", IDC_VIR_LIST, "",
         WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 7, 24, 356, 110},
        {"Button", -1, "Pricing Model", group, 7, 138, 120, 48},
        {"Button", IDC_VIR_BLACK_SCHOLES, "Black && Scholes", first, 13, 149, 100, 10},
        {"Button", IDC_VIR_GARMAN_KOHLHAGEN, "Garman Kohlhagen", next, 13, 160, 100, 10},
        {"Button", IDC_VIR_BLACK76, "Black76", next, 13, 171, 100, 10},
        {"Button", -1, "Volatility", group, 133, 138, 110, 36},
        {"Button", IDC_VIR_VOL_EXCHANGE, "Exchange Defined", first, 139, 149, 90, 10},
        {"Button", IDC_VIR_VOL_CUSTOM, "Custom Defined", next, 139, 160, 90, 10},
        {"Button", -1, "Foreign Interest Rates", group, 249, 138, 114, 36},
        {"Button", IDC_VIR_FOREIGN_EXCHANGE, "Exchange Defined", first, 255, 149, 90, 10},
        {"Button", IDC_VIR_FOREIGN_CUSTOM, "Custom Defined", next, 255, 160, 90, 10},
        {"Button", -1, "Domestic Interest Rate", group, 133, 178, 230, 28},
        {"Button", IDC_VIR_DOMESTIC_EXCHANGE, "Exchange Defined", first, 139, 190, 80, 10},
        {"Button", IDC_VIR_DOMESTIC_CUSTOM, "Custom Defined", next, 223, 190, 70, 10},
        {"Edit", IDC_VIR_DOMESTIC_RATE, "", edit | WS_GROUP, 293, 188, 40, 12},
        {"Button", IDC_VIR_MODIFY, "&Modify", button | WS_GROUP, 250, 214, 50, 14},
        {"Button", IDC_VIR_EXIT, "E&xit", button, 313, 214, 50, 14},
    };
    t.push_back(rates);

    DialogTemplate modify;
    modify.id = IDD_MODIFY_VOL_INT_RATE;
    modify.caption = "Volatility and Interest Rate";
    modify.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    modify.fontFace = "MS Sans Serif";
    modify.fontPoints = 8;
    // The two buttons are centred in this width: the first starts at 20, and the second ends at 87
    // + 50 = 137, leaving 20 on the right.
    modify.cx = 157;
    modify.cy = 122;
    modify.controls = {
        {"Static", -1, "Asset Name :", label, 7, 12, 64, 8},
        {"Edit", IDC_MVIR_ASSET_NAME, "", edit, 76, 10, 74, 12},
        {"Static", -1, "Custom Volatility :", label, 7, 36, 64, 8},
        {"Edit", IDC_MVIR_VOLATILITY, "", edit, 76, 34, 74, 12},
        {"Static", -1, "Custom Foreign   Interest Rate :", label, 7, 58, 64, 18},
        {"Edit", IDC_MVIR_FOREIGN_RATE, "", edit, 76, 60, 74, 12},
        {"Button", IDC_MVIR_SAVE, "&Save", button | BS_DEFPUSHBUTTON, 20, 98, 50, 14},
        {"Button", IDC_MVIR_EXIT, "E&xit", button, 87, 98, 50, 14},
    };
    t.push_back(modify);

    DialogTemplate strip;
    strip.id = IDD_OPTION_VALUE_INPUT;
    // There is no WS_CAPTION, and accordingly no caption text is set; the strip is a bare bordered
    // popup that DS_CENTER places in the middle of the working area.
    strip.style = WS_POPUP | WS_BORDER | DS_CENTER | DS_SETFONT;
    strip.fontFace = "MS Sans Serif";
    strip.fontPoints = 8;
    strip.cx = 322;
    strip.cy = 16;
    // The accept button lacks WS_VISIBLE, so it can overlap the value edit (264 to 319) without
    // being drawn. Being the default push button, it is the target of the Enter key under dialog
    // keyboard handling. The combo box height of 40 includes its dropped list, which is why it
    // exceeds the strip's own height of 16.
    strip.controls = {
        {"Static", IDC_OVI_INSTRUMENT, "Instrument", label, 3, 4, 40, 8},
        {"Static", IDC_OVI_SYMBOL, "Symbol", label, 45, 4, 50, 8},
        {"Static", IDC_OVI_EXPIRY, "Expiry Date", label, 97, 4, 48, 8},
        {"Static", IDC_OVI_STRIKE, "Strike Price", label, 147, 4, 42, 8},
        {"Static", IDC_OVI_OPTION_TYPE, "Opt", label, 191, 4, 14, 8},
        {"ComboBox", IDC_OVI_KIND, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 207, 2, 54, 40},
        {"Edit", IDC_OVI_VALUE, "", edit, 264, 2, 55, 12},
        {"Button", IDC_OVI_ACCEPT, "Button1", WS_TABSTOP | BS_DEFPUSHBUTTON, 300, 2, 20, 12},
    };
    t.push_back(strip);

    DialogTemplate calc;
    calc.id = IDD_ADVANCE_OPTION_CALC;
    calc.caption = "Advanced Option Calculator";
    calc.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT;
    calc.fontFace = "MS Sans Serif";
    calc.fontPoints = 8;
    calc.cx = 430;
    calc.cy = 302;
    const DWORD dropList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    // LVS_SINGLESEL is left out, unlike in the rates dialog, so several rows can be selected at
    // once, as Select All needs. LVS_SHOWSELALWAYS keeps the selection visible while focus is on a
    // button.
    const DWORD list = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
    // The expiry list sits between the Future Expiry and Spot Price radio buttons but has no
    // WS_GROUP, so the two still exclude each other; the underlying price edit then closes their
    // group. Access keys are distinct across the buttons, which explains the unusual letters in
    // Refresh, Recalculate and Save; keep them unique when adding one.
    calc.controls = {
        {"Button", -1, "Pricing Model", group, 7, 4, 100, 38},
        {"Button", IDC_AOC_BLACK_SCHOLES, "Black && Scholes", first, 13, 15, 85, 10},
        {"Button", IDC_AOC_GARMAN_KOHLHAGEN, "Garman Kohlhagen", next, 13, 27, 85, 10},
        {"Button", -1, "Valuation Date", group, 112, 4, 92, 38},
        {"Edit", IDC_AOC_VALUATION_DATE, "", edit | WS_GROUP, 118, 19, 48, 12},
        {"Button", IDC_AOC_RESET, "&Reset", button, 170, 18, 30, 14},
        {"Button", -1, "", group, 209, 4, 160, 38},
        {"Static", -1, "Foreign Interest Rate", label, 215, 13, 75, 8},
        {"Edit", IDC_AOC_FOREIGN_RATE, "", edit, 215, 24, 60, 12},
        {"Static", -1, "Domestic Interest Rate", label, 292, 13, 75, 8},
        {"Edit", IDC_AOC_DOMESTIC_RATE, "", edit, 292, 24, 60, 12},
        {"Button", -1, "", group, 7, 44, 416, 26},
        {"Button", IDC_AOC_FUTURE_EXPIRY, "Future Expiry", first, 13, 55, 61, 10},
        {"ComboBox", IDC_AOC_EXPIRY_LIST, "", dropList, 75, 53, 60, 80},
        {"Button", IDC_AOC_SPOT_PRICE, "Spot Price", next, 145, 55, 51, 10},
        {"Edit", IDC_AOC_UNDERLYING_PRICE, "", edit | WS_GROUP, 197, 53, 60, 12},
        {"Button", IDC_AOC_REFRESH, "Re&fresh", button, 265, 52, 45, 14},
        {"Button", -1, "Contracts", group, 7, 72, 416, 114},
        {"Static", -1, "Instrument", label, 13, 83, 55, 8},
        {"Static", -1, "Symbol", label, 73, 83, 55, 8},
        {"Static", -1, "Expiry Date", label, 133, 83, 55, 8},
        {"Static", -1, "Strike price", label, 193, 83, 55, 8},
        {"Static", -1, "Option type", label, 253, 83, 45, 8},
        {"ComboBox", IDC_AOC_INSTRUMENT, "", dropList, 13, 93, 55, 80},
        {"Edit", IDC_AOC_SYMBOL, "", edit | ES_UPPERCASE, 73, 93, 55, 12},
        {"Edit", IDC_AOC_EXPIRY, "", edit | ES_UPPERCASE, 133, 93, 55, 12},
        {"Edit", IDC_AOC_STRIKE, "", edit, 193, 93, 55, 12},
        {"ComboBox", IDC_AOC_OPTION_TYPE, "", dropList, 253, 93, 40, 60},
        {"Button", IDC_AOC_SEARCH, "&Search", button, 300, 92, 45, 14},
        {"SysListView32", IDC_AOC_CONTRACTS, "", list, 13, 110, 350, 70},
        {"Button", IDC_AOC_SELECT_ALL, "Select &All", button, 368, 110, 50, 14},
        {"Button", IDC_AOC_CLEAR_ALL, "&ClearAll", button, 368, 128, 50, 14},
        {"Button", IDC_AOC_MODIFY, "&Modify", button, 368, 146, 50, 14},
        {"Button", -1, "Option Premium, Implied Volatility and Greeks", group, 7, 188, 416, 90},
        {"SysListView32", IDC_AOC_RESULTS, "", list, 13, 199, 404, 73},
        {"Button", IDC_AOC_RECALCULATE, "R&ecalculate", button, 263, 282, 50, 14},
        {"Button", IDC_AOC_SAVE, "Sa&ve", button, 318, 282, 50, 14},
        {"Button", IDC_AOC_EXIT, "E&xit", button, 373, 282, 50, 14},
    };
    t.push_back(calc);
}

}  // namespace resources
