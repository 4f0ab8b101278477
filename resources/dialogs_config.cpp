// The System Configuration sheet's pages: the connection configuration, the user settings and the
// appearance settings.
#include "resources/resources.h"
#include "resources/tables.h"

namespace resources {

// Appends three child pages to t in a fixed order: general, user, then appearance. Each is a local
// template that is filled in and copied into the vector, and the style masks declared at the top
// are shared, so a change to one of them reaches every page that uses it. Fields that must not be
// seen spell their styles out without WS_VISIBLE instead of using the masks. They are still
// created, so code can read and set them by id like the others.
void AddConfigurationDialogs(std::vector<DialogTemplate>& t) {
    const DWORD label = WS_VISIBLE | SS_LEFT;
    const DWORD group = WS_VISIBLE | BS_GROUPBOX;
    const DWORD edit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD list = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    // This cannot be made by adding CBS_DROPDOWN to list: the combo kinds are values, and
    // CBS_DROPDOWN (2) combined with CBS_DROPDOWNLIST (3) stays 3, a box that accepts no typed
    // text. Name, server and user id need typing, so they use this mask.
    const DWORD editable = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;

    DialogTemplate general;
    general.id = IDD_GENERAL_CONFIG;
    general.caption = "General Configuration";
    // WS_CHILD lets the page live inside a parent window. A standard property sheet also takes the
    // tab's text from the page's caption unless told otherwise, so the caption is more than
    // decoration.
    general.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    general.fontFace = "Tahoma";
    general.fontPoints = 8;
    general.cx = 330;
    general.cy = 200;
    // The three stream groups share one layout shifted by 107 units: their boxes start at 7, 114
    // and 221, and their fields at 54, 161 and 268. The first is hidden, which leaves that column
    // blank. SysIPAddress32 is a common control and must be registered before the page is created.
    // Boxes with CBS_SORT reorder their items, so an item's position there need not match the
    // order in which it was added. The market box is disabled and shows a value that can't be
    // picked here.
    general.controls = {
        {"Button", -1, "", group, 7, 3, 316, 58},
        {"Static", -1, "Configuration Name", label, 14, 14, 66, 8},
        {"ComboBox", IDC_GC_NAME, "", editable | CBS_SORT, 82, 12, 90, 80},
        {"Static", -1, "Market", label, 184, 14, 40, 8},
        {"ComboBox", IDC_GC_MARKET, "", list | WS_DISABLED, 232, 12, 84, 40},
        {"Static", -1, "Keyboard Type", label, 14, 31, 66, 8},
        {"ComboBox", IDC_GC_KEYBOARD, "", list, 82, 29, 90, 40},
        {"Static", -1, "Log Drive", label, 184, 31, 44, 8},
        {"ComboBox", IDC_GC_LOG_DRIVE, "", list | CBS_SORT, 232, 29, 84, 80},
        {"Static", -1, "Report Drive", label, 184, 46, 44, 8},
        {"ComboBox", IDC_GC_REPORT_DRIVE, "", list | CBS_SORT, 232, 44, 84, 80},

        {"Button", -1, "", group, 7, 63, 316, 48},
        {"Static", -1, "Local Address", label, 14, 74, 66, 8},
        {"Edit", IDC_GC_LOCAL_ADDRESS, "", edit, 82, 72, 90, 12},
        {"Static", -1, "IP Address", label, 180, 74, 56, 8},
        {"SysIPAddress32", IDC_GC_IP_ADDRESS, "", WS_VISIBLE | WS_TABSTOP, 238, 72, 78, 12},
        {"Static", -1, "Eicon Server Name", label, 14, 92, 66, 8},
        {"ComboBox", IDC_GC_SERVER, "", editable | CBS_SORT | CBS_UPPERCASE, 82, 90, 90, 80},
        {"Static", -1, "QMZ IP Address", label, 180, 88, 56, 8},
        {"Edit", IDC_GC_QMZ_IP, "", edit, 238, 86, 78, 12},
        {"Static", -1, "QMZ Port", label, 180, 100, 56, 8},
        {"Edit", IDC_GC_QMZ_PORT, "", edit | ES_NUMBER, 238, 98, 40, 11},

        // The CM stream's group is kept (its values are exchanged and saved) but never shown.
        {"Button", -1, "CM Broadcast", BS_GROUPBOX, 7, 114, 102, 80},
        {"Static", -1, "Protocol", SS_LEFT, 12, 128, 40, 8},
        {"ComboBox", IDC_GC_CM_PROTOCOL, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 54, 126, 50, 40},
        {"Static", IDC_GC_CM_ADDRESS_LABEL, "Address", SS_LEFT, 12, 148, 40, 8},
        {"Edit", IDC_GC_CM_ADDRESS, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 54, 146, 50, 12},
        {"Static", IDC_GC_CM_CALL_DATA_LABEL, "Call Data", SS_LEFT, 12, 168, 40, 8},
        {"Edit", IDC_GC_CM_CALL_DATA, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 54, 166, 50, 12},

        {"Button", -1, "CO Broadcast", group, 114, 114, 102, 80},
        {"Static", -1, "Protocol", label, 119, 128, 40, 8},
        {"ComboBox", IDC_GC_CO_PROTOCOL, "", list, 161, 126, 50, 40},
        {"Static", IDC_GC_CO_ADDRESS_LABEL, "Address", label, 119, 148, 40, 8},
        {"Edit", IDC_GC_CO_ADDRESS, "", edit, 161, 146, 50, 12},
        {"Static", IDC_GC_CO_CALL_DATA_LABEL, "Call Data", label, 119, 168, 40, 8},
        {"Edit", IDC_GC_CO_CALL_DATA, "", edit, 161, 166, 50, 12},

        {"Button", -1, "Interactive", group, 221, 114, 102, 80},
        {"Static", -1, "Protocol", label, 226, 128, 40, 8},
        {"ComboBox", IDC_GC_INT_PROTOCOL, "", list, 268, 126, 50, 40},
        {"Static", IDC_GC_INT_ADDRESS_LABEL, "Address", label, 226, 148, 40, 8},
        {"Edit", IDC_GC_INT_ADDRESS, "", edit, 268, 146, 50, 12},
        {"Static", IDC_GC_INT_CALL_DATA_LABEL, "Call Data", label, 226, 168, 40, 8},
        {"Edit", IDC_GC_INT_CALL_DATA, "", edit, 268, 166, 50, 12},
    };
    t.push_back(general);

    DialogTemplate user;
    user.id = IDD_USER_CONFIG;
    user.caption = "User Configuration";
    user.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    user.fontFace = "Tahoma";
    user.fontPoints = 8;
    user.cx = 330;
    user.cy = 200;
    const DWORD check = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    // Classic View opens a radio group with WS_GROUP and Standard View belongs to it; the WS_GROUP
    // on Reset to Default closes it. Only Classic View is given a tab stop, as the arrow keys move
    // within the group. Interactive is hidden although its Report Printing box is visible. The
    // other hidden controls lie at 140 and below, under the last visible box, which ends at 129.
    user.controls = {
        {"Button", -1, "Market", group, 7, 3, 156, 30},
        {"ComboBox", IDC_UC_MARKET, "", list | WS_DISABLED, 14, 14, 140, 40},
        {"Button", -1, "User ID", group, 167, 3, 156, 30},
        {"ComboBox", IDC_UC_USER_ID, "", editable | CBS_SORT, 174, 14, 140, 80},
        {"Button", -1, "Graphics", group, 7, 37, 156, 40},
        {"Button", IDC_UC_MENU, "Menu", check, 14, 50, 60, 10},
        {"Button", IDC_UC_TOOLBAR, "Toolbar", check, 14, 62, 60, 10},
        {"Button", -1, "Report Printing", group, 167, 37, 156, 40},
        {"Button", IDC_UC_BROADCAST, "Broadcast", check, 174, 50, 70, 10},
        {"Button", IDC_UC_INTERACTIVE, "Interactive", WS_TABSTOP | BS_AUTOCHECKBOX, 174, 62, 70, 10},
        {"Button", -1, "Market Watch Font", group, 7, 81, 156, 48},
        {"Static", -1, "Font", label, 14, 95, 40, 8},
        {"ComboBox", IDC_UC_FONT, "", list, 60, 93, 94, 80},
        {"Static", -1, "Font Size", label, 14, 112, 40, 8},
        {"ComboBox", IDC_UC_FONT_SIZE, "", list, 60, 110, 94, 80},
        {"Button", -1, "Market Watch View", group, 167, 81, 156, 48},
        {"Button", IDC_UC_CLASSIC_VIEW, "Classic View", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 174,
         94, 70, 10},
        {"Button", IDC_UC_STANDARD_VIEW, "Standard View", WS_VISIBLE | BS_AUTORADIOBUTTON, 248, 94, 70, 10},
        {"Button", IDC_UC_RESET_VIEW, "Reset to Default", check | WS_GROUP, 174, 110, 90, 10},
        // Kept for the exchange of their values only.
        {"Button", IDC_UC_CM_TICKER, "CM Ticker", WS_TABSTOP | BS_AUTOCHECKBOX, 14, 140, 60, 10},
        {"Button", IDC_UC_CO_TICKER, "CO Ticker", WS_TABSTOP | BS_AUTOCHECKBOX, 80, 140, 60, 10},
        {"Static", -1, "View", SS_LEFT, 14, 156, 30, 8},
        {"Static", -1, "Ticker", SS_LEFT, 14, 170, 30, 8},
        {"ComboBox", IDC_UC_VIEW, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 48, 154, 90, 40},
    };
    t.push_back(user);

    DialogTemplate appearance;
    appearance.id = IDD_COLOR_CONFIG;
    appearance.caption = "Appearance Settings";
    appearance.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    appearance.fontFace = "Tahoma";
    appearance.fontPoints = 8;
    appearance.cx = 298;
    appearance.cy = 233;
    const DWORD button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    appearance.controls = {
        {"Static", -1, "Preview Not Available", WS_VISIBLE | SS_CENTER | SS_SUNKEN, 15, 15, 268, 100},
        {"Button", -1, "", group, 15, 120, 268, 47},
        {"Static", -1, "&Theme", label, 32, 130, 23, 8},
        {"ComboBox", IDC_CC_THEME, "", list | CBS_SORT | WS_DISABLED, 99, 128, 102, 97},
        {"Button", IDC_CC_THEME_SAVE, "Save &As...", button, 220, 128, 45, 13},
        {"Static", -1, "Colo&ur Scheme", label, 32, 150, 64, 8},
        {"ComboBox", IDC_CC_SCHEME, "", list, 99, 148, 102, 86},
        {"Button", IDC_CC_SCHEME_SAVE, "Sa&ve As...", button, 220, 148, 45, 12},
        {"Button", -1, "", group, 15, 167, 268, 51},
        {"Static", -1, "Appearance &Settings for", label, 32, 177, 86, 8},
        {"ComboBox", IDC_CC_WINDOW, "", list, 120, 175, 148, 104},
        {"Static", -1, "&Item", label, 32, 197, 24, 8},
        {"ComboBox", IDC_CC_ITEM, "", list, 60, 195, 97, 85},
        {"Static", -1, "Ch&oose Colour", label, 168, 197, 56, 8},
        {"Button", IDC_CC_COLOUR, "", WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 226, 195, 41, 17},
    };
    t.push_back(appearance);
}

}  // namespace resources
