// The option tools' dialog templates: the volatility and interest-rate settings, the asset's own
// values and the advanced calculator's value strip.
#include "resources/resources.h"
#include "resources/tables.h"

namespace resources {

void AddCalculatorDialogs(std::vector<DialogTemplate>& t) {
    DialogTemplate rates;
    rates.id = IDD_VOL_INT_RATE;
    rates.caption = "Custom Settings For Volatility and Interest Rates";
    rates.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT;
    rates.fontFace = "MS Sans Serif";
    rates.fontPoints = 8;
    rates.cx = 370;
    rates.cy = 236;
    const DWORD label = WS_VISIBLE | SS_LEFT;
    const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    const DWORD button = WS_VISIBLE | WS_TABSTOP;
    const DWORD group = WS_VISIBLE | BS_GROUPBOX;
    const DWORD first = WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON;
    const DWORD next = WS_VISIBLE | BS_AUTORADIOBUTTON;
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
        {"Button", IDC_VIR_DOMESTIC_CUSTOM, "Custom Defined", next, 223, 190, 66, 10},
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
    strip.style = WS_POPUP | WS_BORDER | DS_CENTER | DS_SETFONT;
    strip.fontFace = "MS Sans Serif";
    strip.fontPoints = 8;
    strip.cx = 322;
    strip.cy = 16;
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
}

}  // namespace resources
