// The templates of the options calculator page, the future price and yield calculator, the
// treasury-bill yield calculator, the transaction cost dialog and the zero coupon yield curve.
#include "resources/resources.h"
#include "resources/tables.h"

namespace resources {

// Appends five dialog templates to the caller's table, each built in a local DialogTemplate: the
// frame first, then the controls, then a push_back that stores a copy. The style sets declared
// with the first dialog are reused by the later ones, so a change to one of them reaches those
// dialogs too. Controls are listed in tab order, and the id -1 is shared by those that no code can
// pick out by id. The transaction cost grid is computed in a loop, and the options page is
// adjusted after its controls are filled in.
void AddPriceYieldDialogs(std::vector<DialogTemplate>& t) {
    DialogTemplate d;
    d.id = IDD_PRICE_YIELD_CALC;
    d.caption = "Future Price / Yield Calculator";
    // DS_SETFONT makes the dialog use the face and size below. Dialog units are measured in that
    // font, so another font resizes the whole layout.
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT;
    d.fontFace = "Tahoma";
    d.fontPoints = 8;
    d.cx = 330;
    d.cy = 226;
    const DWORD label = WS_VISIBLE | SS_LEFT;
    const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    const DWORD date = edit | ES_UPPERCASE;
    // CBS_DROPDOWNLIST allows a choice from the list and no free text. The height given for a
    // combo box includes its open list, hence 60 or 80 beside edits of 12.
    const DWORD list = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    const DWORD group = WS_VISIBLE | BS_GROUPBOX;
    // The Price radio button carries WS_GROUP and the next control to carry it is Calculate, so
    // the three radio buttons form one group and checking one clears the others. Without WS_GROUP
    // on Calculate the group would run on past them. Underlying Yield starts disabled and takes no
    // typing until code enables it.
    d.controls = {
        {"Button", -1, "Contract Descriptor", group, 7, 4, 316, 44},
        {"Static", -1, "Instrument", label, 13, 16, 40, 8},
        {"ComboBox", IDC_PYC_INSTRUMENT, "", list | CBS_SORT | CBS_UPPERCASE | WS_GROUP, 13, 26, 60, 60},
        {"Static", -1, "Symbol", label, 81, 16, 40, 8},
        {"Edit", IDC_PYC_SYMBOL, "", edit | ES_UPPERCASE, 81, 26, 70, 12},
        {"Static", -1, "Expiry Date", label, 159, 16, 60, 8},
        {"Edit", IDC_PYC_EXPIRY, "", date, 159, 26, 70, 12},
        {"Static", -1, "Sett Expiry Date", label, 237, 16, 70, 8},
        {"Edit", IDC_PYC_SETTLEMENT_EXPIRY, "", date, 237, 26, 70, 12},
        {"Button", -1, "", group, 7, 52, 316, 86},
        {"Static", -1, "Maturity Date", label, 13, 64, 60, 8},
        {"Edit", IDC_PYC_MATURITY, "", date, 80, 62, 70, 12},
        {"Static", -1, "Trade Date", label, 13, 80, 60, 8},
        {"Edit", IDC_PYC_TRADE_DATE, "", date, 80, 78, 70, 12},
        {"Static", -1, "Settlement Date", label, 13, 96, 60, 8},
        {"Edit", IDC_PYC_SETTLEMENT_DATE, "", edit, 80, 94, 70, 12},
        {"Static", -1, "Underlying Price", label, 165, 64, 70, 8},
        {"Edit", IDC_PYC_UNDERLYING_PRICE, "", edit, 240, 62, 70, 12},
        {"Static", -1, "Underlying Yield", label, 165, 80, 70, 8},
        {"Edit", IDC_PYC_UNDERLYING_YIELD, "", edit | WS_DISABLED, 240, 78, 70, 12},
        {"Static", -1, "Coupon Rate", label, 165, 96, 70, 8},
        {"Edit", IDC_PYC_COUPON, "", edit, 240, 94, 70, 12},
        {"Static", -1, "Carry Cost Method", label, 13, 116, 66, 8},
        {"ComboBox", IDC_PYC_METHOD, "", list, 80, 114, 110, 60},
        {"Button", -1, "Price / Yield / Carry Cost", group, 7, 142, 316, 62},
        {"Button", IDC_PYC_SOLVE_PRICE, "Price", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 13, 156,
         60, 10},
        {"Edit", IDC_PYC_PRICE, "", edit, 80, 155, 70, 12},
        {"Button", IDC_PYC_SOLVE_YIELD, "Yield", WS_VISIBLE | BS_AUTORADIOBUTTON, 13, 171, 60, 10},
        {"Edit", IDC_PYC_YIELD, "", edit, 80, 170, 70, 12},
        {"Button", IDC_PYC_SOLVE_CARRY, "Carry Cost(%)", WS_VISIBLE | BS_AUTORADIOBUTTON, 13, 186, 64, 10},
        {"Edit", IDC_PYC_CARRY, "", edit, 80, 185, 70, 12},
        {"Button", IDC_PYC_CALCULATE, "Calculate", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON | WS_GROUP, 240, 184,
         70, 14},
        {"Static", IDC_PYC_STATUS, "", WS_VISIBLE | SS_CENTER, 7, 209, 316, 10},
    };
    t.push_back(d);

    DialogTemplate y;
    y.id = IDD_YIELD_CALC;
    y.caption = "Yield Calculator";
    y.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT;
    y.fontFace = "MS Sans Serif";
    y.fontPoints = 8;
    y.cx = 220;
    y.cy = 150;
    // Field rows are 18 apart (36, 54, 72, 90), with each label 2 lower than its field. WS_GROUP
    // on Calculate puts it and Reset in a group of their own, so the arrow keys move between the
    // two.
    y.controls = {
        {"Static", -1, "", WS_VISIBLE | SS_CENTER, 7, 4, 206, 8},
        {"Static", -1, "Select Input Field:", label, 10, 18, 90, 8},
        {"ComboBox", IDC_YC_INPUT, "", list | WS_GROUP, 110, 16, 100, 60},
        {"Static", -1, "Quote Price (Rs.)", label, 10, 38, 90, 8},
        {"Edit", IDC_YC_QUOTE, "", edit, 110, 36, 70, 12},
        {"Static", -1, "Futures Discount Yield", label, 10, 56, 95, 8},
        {"Edit", IDC_YC_DISCOUNT, "", edit, 110, 54, 70, 12},
        {"Static", -1, "Valuation Price (Rs.)", label, 10, 74, 90, 8},
        {"Edit", IDC_YC_VALUATION, "", edit, 110, 72, 70, 12},
        {"Static", -1, "Yield", label, 10, 92, 90, 8},
        {"Edit", IDC_YC_YIELD, "", edit, 110, 90, 70, 12},
        {"Button", IDC_YC_CALCULATE, "&Calculate", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON | WS_GROUP, 50, 112,
         55, 14},
        {"Button", IDC_YC_RESET, "&Reset", WS_VISIBLE | WS_TABSTOP, 115, 112, 55, 14},
        {"Static", IDC_YC_STATUS, "", WS_VISIBLE | SS_CENTER, 7, 134, 206, 10},
    };
    t.push_back(y);

    DialogTemplate c;
    c.id = IDD_TRANSACTION_COST;
    c.caption = "Set Transaction Cost";
    c.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT;
    c.fontFace = "MS Sans Serif";
    c.fontPoints = 8;
    c.cx = 300;
    c.cy = 170;
    // Only the headings are listed here; the loop below adds the grid. Their x values 75, 130, 185
    // and 245 must match the columns computed there.
    c.controls = {
        {"Static", -1, "Instrument Type", label, 10, 10, 60, 8},
        {"ComboBox", IDC_TC_TYPE, "", list | WS_GROUP, 75, 8, 80, 40},
        {"Static", IDC_TC_PARAMETERS, "Parameters", label, 10, 30, 60, 8},
        {"Static", -1, "STT %", label, 75, 30, 50, 8},
        {"Static", -1, "Stamp Duty %", label, 130, 30, 50, 8},
        {"Static", -1, "Transaction Charges %", label, 185, 30, 55, 8},
        {"Static", -1, "Total %", label, 245, 30, 45, 8},
    };
    // The order sets r in the loop, and with it the input ids and the IDC_TC_TOTALS entry of each
    // row.
    const char* rows[] = {"PRO BUY", "PRO SELL", "CLI BUY", "CLI SELL"};
    for (int r = 0; r < 4; ++r) {
        const auto y0 = static_cast<short>(44 + 18 * r);
        c.controls.push_back({"Static", -1, rows[r], label, 10, static_cast<short>(y0 + 2), 60, 8});
        // Ids run down the columns while the tab order runs along the rows. CLI BUY is r = 2 and
        // Stamp Duty is col = 1, so that edit gets IDC_TC_FIRST_INPUT + 6 at x 130, y 80. The
        // twelve ids from IDC_TC_FIRST_INPUT to IDC_TC_FIRST_INPUT + 11 must stay reserved for
        // this grid.
        for (int col = 0; col < 3; ++col)
            c.controls.push_back(
                {"Edit", IDC_TC_FIRST_INPUT + 4 * col + r, "", edit, static_cast<short>(75 + 55 * col), y0, 50, 12});
        // A disabled edit takes no typing and Tab skips it, so code has to fill in the total.
        c.controls.push_back({"Edit", IDC_TC_TOTALS[r], "", edit | WS_DISABLED, 245, y0, 45, 12});
    }
    c.controls.push_back({"Static", IDC_TC_NOTE, "", label, 10, 118, 280, 8});
    c.controls.push_back({"Static", IDC_TC_STATUS, "", WS_VISIBLE | SS_CENTER, 10, 130, 280, 8});
    // The dialog manager sends IDOK for Enter and IDCANCEL for Esc, so the keys and these two
    // buttons arrive as the same commands.
    c.controls.push_back({"Button", IDOK, "&Set", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON | WS_GROUP, 90, 146, 50, 14});
    c.controls.push_back({"Button", IDCANCEL, "&Exit", WS_VISIBLE | WS_TABSTOP, 160, 146, 50, 14});
    t.push_back(c);

    // The page's values list shows seven rows beside the contract column, which shows the same
    // seven; its ten columns scroll sideways.
    DialogTemplate o;
    o.id = IDD_OPTIONS_CALC;
    o.caption = "Options";
    o.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    o.fontFace = "MS Sans Serif";
    o.fontPoints = 8;
    o.cx = 430;
    o.cy = 190;
    const DWORD upper = edit | ES_UPPERCASE;
    const DWORD lists = WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
    // Series lies on top of Symbol at 73, 16 and the market type on the option type at 266, 16, so
    // the loop below must hide them. The two lists share the top 66 and the height 104, which
    // keeps their rows level; the contracts list is disabled and cannot be scrolled by the user.
    // With LVS_OWNERDATA the values list stores no text: its parent must set the row count and
    // supply each cell on request.
    o.controls = {
        {"Static", -1, "Instrument", label, 7, 6, 60, 8},
        {"ComboBox", IDC_OC_INSTRUMENT, "", list | CBS_SORT | CBS_UPPERCASE | WS_GROUP, 7, 16, 60, 80},
        {"Static", -1, "Symbol", label, 73, 6, 60, 8},
        {"Edit", IDC_OC_SYMBOL, "", upper, 73, 16, 60, 12},
        {"Edit", IDC_OC_SERIES, "", upper, 73, 16, 20, 12},
        {"Static", -1, "Expiry Date", label, 139, 6, 60, 8},
        {"Edit", IDC_OC_EXPIRY, "", upper, 139, 16, 60, 12},
        {"Static", -1, "Strike Price", label, 205, 6, 55, 8},
        {"Edit", IDC_OC_STRIKE, "", upper, 205, 16, 55, 12},
        {"Static", -1, "Opt Type", label, 266, 6, 40, 8},
        {"ComboBox", IDC_OC_OPTION_TYPE, "", list | CBS_UPPERCASE, 266, 16, 40, 80},
        {"ComboBox", IDC_OC_MARKET_TYPE, "", list, 266, 16, 40, 80},
        {"Static", -1, "Spot Price", label, 7, 36, 55, 8},
        {"Edit", IDC_OC_SPOT, "", edit, 7, 46, 55, 12},
        {"Static", -1, "Future Price", label, 68, 36, 55, 8},
        {"Edit", IDC_OC_FUTURE, "", edit, 68, 46, 55, 12},
        {"Static", -1, "Premium", label, 129, 36, 55, 8},
        {"Edit", IDC_OC_PREMIUM, "", edit, 129, 46, 55, 12},
        {"Static", -1, "Volatility %", label, 190, 36, 55, 8},
        {"Edit", IDC_OC_VOLATILITY, "", edit, 190, 46, 55, 12},
        {"Static", -1, "Interest Rate %", label, 251, 36, 55, 8},
        {"Edit", IDC_OC_RATE, "", edit, 251, 46, 55, 12},
        {"Static", -1, "Time", label, 312, 36, 40, 8},
        {"Edit", IDC_OC_TIME, "", edit | ES_READONLY, 312, 46, 40, 12},
        {"Button", -1, "Pricing Models", group, 358, 2, 65, 58},
        {"Button", IDC_OC_BLACK_SCHOLES, "Black Scholes", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
         364, 18, 63, 10},
        {"Button", IDC_OC_BLACK76, "Black76", WS_VISIBLE | BS_AUTORADIOBUTTON, 364, 36, 55, 10},
        {"SysListView32", IDC_OC_CONTRACTS, "", lists | WS_DISABLED | LVS_NOSORTHEADER, 7, 66, 105, 104},
        {"SysListView32", IDC_OC_VALUES, "", lists | WS_TABSTOP | LVS_OWNERDATA, 114, 66, 309, 104},
        {"Static", IDC_OC_STATUS, "", WS_VISIBLE | SS_LEFT, 7, 176, 416, 8},
    };
    // Controls of the base page this page does not use.
    for (DialogControl& control : o.controls)
        if (control.id == IDC_OC_SERIES || control.id == IDC_OC_MARKET_TYPE) control.style &= ~WS_VISIBLE;
    // Has to follow the loop: the table gets a copy of o, and a style cleared later would stay set
    // in that copy.
    t.push_back(o);

    // The yield curve's row of controls; the window lays them out again at every size.
    DialogTemplate z;
    z.id = IDD_ZCYC_GRAPH;
    z.caption = "ZERO COUPON YIELD CURVE";
    // The sizing border and the minimize and maximize boxes let the user resize this window.
    // Without WS_VISIBLE it stays hidden until code shows it.
    z.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_SETFONT;
    z.fontFace = "Tahoma";
    z.fontPoints = 8;
    z.cx = 461;
    z.cy = 263;
    const DWORD button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    // The labels and the group box have ids of their own here, as the window must find them to
    // move them. The Time Period label has to stay directly before its edit, because Alt+T on a
    // label passes the focus to the next control that accepts it. Calculate takes Alt+A, which
    // leaves Alt+C to Clear.
    z.controls = {
        {"Button", IDC_ZC_GROUP, "", group, 7, 213, 449, 30},
        {"Static", IDC_ZC_YEARS_LABEL, "&Time Period:", label, 20, 224, 40, 8},
        {"Edit", IDC_ZC_YEARS, "", edit, 64, 223, 57, 12},
        {"Static", IDC_ZC_RATE_LABEL, "Spot Interest Rate:", label, 150, 224, 60, 8},
        {"Edit", IDC_ZC_RATE, "", edit | ES_READONLY, 214, 223, 54, 12},
        {"Button", IDC_ZC_CALCULATE, "C&alculate", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 277, 222, 45, 13},
        {"Button", IDC_ZC_CLEAR, "&Clear", button, 338, 222, 45, 13},
        {"Button", IDC_ZC_EXIT, "E&xit", button, 399, 222, 45, 13},
        {"Static", IDC_ZC_MESSAGE, "", label, 14, 249, 214, 12},
    };
    t.push_back(z);
}

}  // namespace resources
