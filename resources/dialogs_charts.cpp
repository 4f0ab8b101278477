// The "ZORTCO Charts" window: the chart options down the left, the viewer (its own control
// class) and its scroll bar on the right, the data type, time or date window and contract at the
// bottom with the request buttons.
#include "resources/resources.h"
#include "resources/tables.h"

namespace resources {

// Appends one entry to t, a plain description of the chart window, and leaves whatever t already
// holds alone. The header fields come first, then a few style masks, and the control table
// combines those masks with a class name, id, text, position and size in each row. Row order
// carries meaning: Windows takes a dialog's tab order and the extent of its radio groups from the
// order of the controls in the template.
void AddChartDialogs(std::vector<DialogTemplate>& t) {
    DialogTemplate graph;
    graph.id = IDD_SECURITY_GRAPH;
    graph.caption = "ZORTCO Charts";
    // WS_VISIBLE is left out, so a window created modeless from this template stays hidden until
    // it is shown by a call such as ShowWindow.
    graph.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT;
    graph.fontFace = "MS Sans Serif";
    graph.fontPoints = 8;
    graph.cx = 644;
    graph.cy = 426;
    const DWORD label = WS_VISIBLE | SS_LEFT;
    // The last number of a combo box row is the height with the list dropped, not the closed
    // height. Chart Type runs from 23 to 110 on paper, yet Price Band can sit at 49 without being
    // covered.
    const DWORD list = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    const DWORD check = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    // No button kind is named here because the BS_ kinds are values, not flags. Adding
    // BS_AUTORADIOBUTTON (9) to the check mask, which holds BS_AUTOCHECKBOX (3), would give 11,
    // which is BS_OWNERDRAW.
    const DWORD button = WS_VISIBLE | WS_TABSTOP;
    const DWORD group = WS_VISIBLE | BS_GROUPBOX;
    // ZortDecimalEdit and ZortChartViewer must be registered before the window is created, since a
    // dialog with an unknown control class fails to open. Day carries the only WS_GROUP, so its
    // radio group runs to the end of the table; another automatic radio button added below
    // Historical would join that pair unless it starts its own group. The scroll bar starts
    // disabled.
    graph.controls = {
        {"Static", IDC_SG_CHART_TYPE_LABEL, "Chart Type", label, 16, 13, 95, 8},
        {"ComboBox", IDC_SG_CHART_TYPE, "", list, 16, 23, 95, 87},
        {"Static", IDC_SG_PRICE_BAND_LABEL, "Price Band", label, 16, 39, 95, 8},
        {"ComboBox", IDC_SG_PRICE_BAND, "", list, 16, 49, 95, 75},
        {"Button", IDC_SG_VOLUME, "Volume Bars", check, 17, 74, 60, 10},
        {"Button", IDC_SG_OPEN_INTEREST, "Open Interest", check, 17, 88, 62, 10},
        {"Button", IDC_SG_TREND_LINE, "Trend Line", check, 17, 102, 52, 10},
        {"Button", IDC_SG_FIBONACCI, "Fibonacci Indicator", check, 17, 116, 79, 10},
        {"Button", -1, "Moving Averages", group, 9, 134, 106, 70},
        {"ComboBox", IDC_SG_AVERAGE1_TYPE, "", list, 15, 148, 59, 60},
        {"Edit", IDC_SG_AVERAGE1_PERIOD, "", edit | ES_NUMBER, 76, 148, 21, 12},
        {"Button", IDC_SG_AVERAGE1_SHOW, "", check, 100, 149, 10, 10},
        {"ComboBox", IDC_SG_AVERAGE2_TYPE, "", list, 15, 167, 59, 60},
        {"Edit", IDC_SG_AVERAGE2_PERIOD, "", edit | ES_NUMBER, 76, 167, 21, 12},
        {"Button", IDC_SG_AVERAGE2_SHOW, "", check, 100, 168, 10, 10},
        {"ComboBox", IDC_SG_AVERAGE3_TYPE, "", list, 15, 186, 59, 60},
        {"Edit", IDC_SG_AVERAGE3_PERIOD, "", edit | ES_NUMBER, 76, 186, 21, 12},
        {"Button", IDC_SG_AVERAGE3_SHOW, "", check, 100, 188, 10, 10},
        {"Button", -1, "Technical Indicators", group, 9, 207, 104, 52},
        {"ComboBox", IDC_SG_UPPER_INDICATOR, "", list, 19, 219, 88, 75},
        {"ComboBox", IDC_SG_LOWER_INDICATOR, "", list, 19, 240, 88, 75},
        {"Button", -1, "Zoom", group, 9, 270, 104, 34},
        {"Button", IDC_SG_ZOOM_IN, "+", button, 19, 283, 20, 14},
        {"Button", IDC_SG_ZOOM_OUT, "-", button, 42, 283, 20, 14},
        {"Button", IDC_SG_POINTER, "&Pointer", button, 66, 283, 40, 14},
        {"Button", IDC_SG_DATA_TYPE, "Data Type", group, 9, 320, 104, 30},
        {"Button", IDC_SG_DAY, "Day", button | BS_AUTORADIOBUTTON | WS_GROUP, 22, 333, 34, 10},
        {"Button", IDC_SG_HISTORICAL, "Historical", button | BS_AUTORADIOBUTTON, 60, 333, 48, 10},
        {"Button", -1, "Date/Time Interval", group, 9, 366, 104, 48},
        {"Static", IDC_SG_START_LABEL, "Start Time", label, 18, 378, 44, 8},
        {"Static", IDC_SG_END_LABEL, "End Time", label, 65, 378, 44, 8},
        {"Edit", IDC_SG_START, "", edit | ES_UPPERCASE, 18, 388, 44, 12},
        {"Edit", IDC_SG_END, "", edit | ES_UPPERCASE, 65, 388, 44, 12},
        {"Button", -1, "Contract Descriptor", group, 170, 378, 350, 38},
        {"Static", -1, "Instrument", label, 176, 388, 56, 8},
        {"ComboBox", IDC_SG_INSTRUMENT, "", list | CBS_SORT | CBS_UPPERCASE, 176, 398, 56, 100},
        {"Static", -1, "Symbol", label, 252, 388, 50, 8},
        {"Edit", IDC_SG_SYMBOL, "", edit | ES_UPPERCASE, 252, 398, 50, 12},
        {"Static", -1, "Expiry", label, 320, 389, 46, 8},
        {"Edit", IDC_SG_EXPIRY, "", edit | ES_UPPERCASE, 320, 399, 46, 12},
        {"Static", -1, "Strike Price", label, 383, 389, 60, 8},
        {"ZortDecimalEdit", IDC_SG_STRIKE, "", edit, 383, 399, 60, 12},
        {"Static", -1, "Option Type", label, 458, 388, 40, 8},
        {"ComboBox", IDC_SG_OPTION_TYPE, "", list | CBS_SORT | CBS_UPPERCASE, 458, 398, 35, 60},
        {"Button", IDC_SG_REQUEST, "&Request", button | BS_DEFPUSHBUTTON, 531, 393, 50, 14},
        {"Button", IDC_SG_EXIT, "E&xit", button, 589, 393, 50, 14},
        {"Static", IDC_SG_STATUS, "", WS_VISIBLE | SS_CENTER, 233, 368, 282, 8},
        {"ScrollBar", IDC_SG_SCROLL, "", WS_VISIBLE | WS_DISABLED, 118, 353, 519, 11},
        {"ZortChartViewer", IDC_SG_VIEWER, "", WS_VISIBLE | SS_BITMAP, 118, 11, 520, 340},
    };
    t.push_back(graph);
}

}  // namespace resources
