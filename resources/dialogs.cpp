// Dialog templates: positions and sizes in dialog units of each template's font.
#include "platform/msgbox.h"
#include "resources/resources.h"
#include "resources/tables.h"

namespace resources {

// Builds the list inside a lambda and keeps it in a function-local static, so the work runs once,
// on the first call, and later calls return the same vector. Since C++11 a second thread that
// arrives during the first call waits until the list is complete. The reference stays good until
// static objects are destroyed at exit, and it is const because callers share the one vector. To
// add a dialog, fill another DialogTemplate inside the lambda and push it before the return.
const std::vector<DialogTemplate>& DialogTable() {
    // The lambda allows statements, loops and named style constants while the static itself stays
    // const. Nothing that runs inside it may call DialogTable() again: re-entering the
    // initialisation of a static on the same thread is undefined behaviour.
    static const std::vector<DialogTemplate> table = [] {
        // The push_back calls below are given named objects, so the vector stores copies. A field
        // set after its push would change the local object and not the table, hence the order kept
        // throughout: id, style, font and size, then controls, then the push. The position in the
        // vector is not derived from the id, so an index cannot stand in for one.
        std::vector<DialogTemplate> t;

        DialogTemplate calendar;
        calendar.id = IDD_CALENDAR;
        // A popup with no caption and no system menu, so it has no title bar to drag and no close
        // box. Its one control is the month calendar, with no OK or Cancel button, so the code
        // that opens it has to decide when a picked date or a lost focus ends it.
        calendar.style = WS_POPUP | DS_SETFONT;
        // DS_SETFONT makes the font part of the layout. A horizontal dialog unit is a quarter of
        // the font's average character width and a vertical one an eighth of its height. With a
        // font averaging 6 by 13 pixels, the 124 by 103 units below become 186 by about 167
        // pixels. Changing the face or the point size therefore rescales the whole dialog, so the
        // positions have to be checked again.
        calendar.fontFace = "MS Sans Serif";
        calendar.fontPoints = 8;
        calendar.cx = 124;
        calendar.cy = 103;
        // SysMonthCal32 is a common control class. Like the list view, progress, trackbar, up-down
        // and date picker classes used further down, it must be registered by the common controls
        // library before the dialog is created; with an unknown class, and without
        // DS_NOFAILCREATE, Windows fails the whole dialog. The control spans 3 to 121 across and 0
        // to 100 down, which leaves 3 units free at the left, right and bottom and none at the
        // top.
        calendar.controls = {{"SysMonthCal32", IDC_CALENDAR, "", WS_VISIBLE | WS_TABSTOP, 3, 0, 118, 100}};
        t.push_back(calendar);

        DialogTemplate about;
        about.id = IDD_ABOUTBOX;
        about.caption = "About ZORT-CDS";
        // With WS_SYSMENU the title bar has a close box although no Cancel button is listed. The
        // default dialog procedure turns a close into a WM_COMMAND with IDCANCEL, as the dialog
        // manager does for Esc, so the handler has to answer IDCANCEL as well as IDOK.
        about.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        about.fontFace = "MS Sans Serif";
        about.fontPoints = 8;
        about.cx = 250;
        about.cy = 146;
        // The three version lines share one rectangle, 7, 126, 236 by 10, and the second and third
        // start without WS_VISIBLE. Whoever shows one of them must hide the line it replaces, or
        // the texts paint over each other. The statics with empty text and a named id get their
        // text at run time. SS_ICON takes its picture the same way, since no icon is named here,
        // and such a static sizes itself to the icon, so 20 by 20 is a starting size.
        about.controls = {
            {"Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 186, 7, 57, 14},
            {"Static", IDC_ABOUT_PRODUCT, "", WS_VISIBLE | SS_LEFT, 38, 10, 145, 10},
            {"Static", IDC_ABOUT_RIGHTS, "", WS_VISIBLE | SS_LEFT, 38, 22, 145, 10},
            {"Static", -1, "Licensed to:", WS_VISIBLE | SS_LEFT, 14, 42, 100, 8},
            {"Static", -1, "", WS_VISIBLE | SS_CENTER, 14, 54, 222, 26},
            {"Button", IDC_ABOUT_SUPPORT, "Tech Support...", WS_VISIBLE | WS_TABSTOP, 186, 24, 57, 14},
            {"Button", -1, "", WS_VISIBLE | BS_GROUPBOX, 7, 34, 236, 84},
            {"Static", IDC_ABOUT_LEGAL, "", WS_VISIBLE | SS_LEFT, 14, 86, 222, 28},
            {"Static", IDC_ABOUT_VERSION, "", WS_VISIBLE | SS_CENTER, 7, 126, 236, 10},
            {"Static", IDC_ABOUT_VERSION2, "", SS_CENTER, 7, 126, 236, 10},
            {"Static", IDC_ABOUT_VERSION3, "", SS_CENTER, 7, 126, 236, 10},
            {"Static", IDC_ABOUT_ICON, "", WS_VISIBLE | SS_ICON, 10, 8, 20, 20},
        };
        t.push_back(about);

        DialogTemplate upload;
        upload.id = IDD_UPLOAD_PROCESS;
        upload.caption = "Upload Process";
        // No WS_SYSMENU here, unlike most of the popups below, so there is no close box, and the
        // OK button starts disabled. Until code enables OK the mouse offers no way out. Esc still
        // reaches the dialog procedure as IDCANCEL, because the dialog manager sends that even
        // when no such button exists, so the handler decides whether it may end an upload in
        // progress.
        upload.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
        upload.fontFace = "MS Sans Serif";
        upload.fontPoints = 8;
        upload.cx = 227;
        upload.cy = 169;
        // Four rows 20 units apart, at 14, 34, 54 and 74, each pairing a check box with a text one
        // unit lower. The boxes are disabled, so the user cannot tick them, but BM_SETCHECK still
        // works on a disabled button, which lets them serve as progress marks. The fourth row is
        // hidden in both of its controls: showing it means showing the check box and the text, and
        // the rows below already leave room for it, with the progress bar starting at 100.
        upload.controls = {
            {"Button", IDC_UPLOAD_PARTICIPANT_CHECK, "CO Participant", WS_VISIBLE | WS_DISABLED | BS_AUTOCHECKBOX, 10,
             14, 65, 10},
            {"Static", IDC_UPLOAD_PARTICIPANT_TEXT, "Participant.txt", WS_VISIBLE | SS_LEFT, 76, 15, 145, 9},
            {"Button", IDC_UPLOAD_CONTRACT_CHECK, "CO Contract", WS_VISIBLE | WS_DISABLED | BS_AUTOCHECKBOX, 10, 34,
             62, 10},
            {"Static", IDC_UPLOAD_CONTRACT_TEXT, "Contract.txt", WS_VISIBLE | SS_LEFT, 76, 35, 145, 9},
            {"Button", IDC_UPLOAD_SPREAD_CHECK, "", WS_VISIBLE | WS_DISABLED | BS_AUTOCHECKBOX, 10, 54, 62, 10},
            {"Static", IDC_UPLOAD_SPREAD_TEXT, "Spread Contracts", WS_VISIBLE | SS_LEFT, 76, 55, 145, 9},
            {"Button", IDC_UPLOAD_CROSS_CHECK, "", WS_DISABLED | BS_AUTOCHECKBOX, 10, 74, 62, 10},
            {"Static", IDC_UPLOAD_CROSS_TEXT, "Combination Contracts", SS_LEFT, 76, 75, 145, 9},
            {"msctls_progress32", IDC_UPLOAD_PROGRESS, "", WS_VISIBLE | WS_BORDER, 10, 100, 207, 12},
            {"Static", IDC_UPLOAD_STATUS, "", WS_VISIBLE | SS_CENTER, 10, 122, 207, 9},
            {"Button", IDOK, "OK", WS_VISIBLE | WS_DISABLED | WS_TABSTOP | BS_DEFPUSHBUTTON, 88, 145, 50, 14},
        };
        t.push_back(upload);

        DialogTemplate toolbar;
        toolbar.id = IDD_CUSTOMIZE_TOOLBAR;
        toolbar.caption = "Customize Toolbar";
        // The same frame styles recur in most of the popups below: WS_POPUP with a caption for a
        // top-level window, WS_SYSMENU for the close box, DS_MODALFRAME for a border that cannot
        // be resized. Positions are fixed numbers, so adding a sizing border would not make the
        // controls follow the new size.
        toolbar.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        toolbar.fontFace = "Tahoma";
        toolbar.fontPoints = 8;
        toolbar.cx = 196;
        toolbar.cy = 186;
        // LVS_NOCOLUMNHEADER hides the header but not the need for a column: a report list shows
        // no rows until a column has been inserted. LVS_SINGLESEL keeps the choice to one row for
        // Move Up and Move Down, and LVS_SHOWSELALWAYS keeps that row marked after the click moves
        // the focus to the button. WS_GROUP on 3D Look opens the radio group and Flat Look,
        // without it, joins, so ticking one clears the other.
        toolbar.controls = {
            {"SysListView32", IDC_TOOLBAR_LIST, "",
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 7,
             7, 130, 150},
            {"Button", IDC_TOOLBAR_UP, "Move Up", WS_VISIBLE | WS_TABSTOP, 142, 7, 47, 14},
            {"Button", IDC_TOOLBAR_DOWN, "Move Down", WS_VISIBLE | WS_TABSTOP, 142, 25, 47, 14},
            {"Button", IDC_TOOLBAR_3D, "3D Look", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 142, 50,
             47, 10},
            {"Button", IDC_TOOLBAR_FLAT, "Flat Look", WS_VISIBLE | BS_AUTORADIOBUTTON, 142, 63, 47, 10},
            {"Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 85, 165, 50, 14},
            {"Button", IDCANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP, 139, 165, 50, 14},
        };
        t.push_back(toolbar);

        DialogTemplate customize;
        customize.id = IDD_CUSTOMIZE_GRID;
        customize.caption = "Customize";
        // Windows creates the controls in list order, and that order is also the tab order. In the
        // list below the focus goes from the column list to Move Up, Move Down, the colour button,
        // OK and Cancel. Inserting a control in the middle changes the keyboard path even if its
        // position on screen is at the edge.
        customize.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        customize.fontFace = "Tahoma";
        customize.fontPoints = 8;
        customize.cx = 186;
        customize.cy = 170;
        // The colour button is BS_OWNERDRAW with no caption: Windows paints nothing for it and
        // sends the dialog WM_DRAWITEM, so without an answer to that message the 47 by 16 area
        // stays blank. The right-hand column ends at 179, since 132 + 47 = 179, as does Cancel at
        // 129 + 50, which keeps a margin of 7 in the width of 186. A wider button has to start
        // further left to hold that edge.
        customize.controls = {
            {"Static", IDC_CUSTOMIZE_PROMPT, "Select the columns you wish to hide / show.", WS_VISIBLE | SS_LEFT, 7, 7,
             172, 10},
            {"SysListView32", IDC_CUSTOMIZE_LIST, "",
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 7,
             20, 120, 124},
            {"Button", IDC_CUSTOMIZE_UP, "Move Up", WS_VISIBLE | WS_TABSTOP, 132, 20, 47, 14},
            {"Button", IDC_CUSTOMIZE_DOWN, "Move Down", WS_VISIBLE | WS_TABSTOP, 132, 38, 47, 14},
            {"Static", IDC_CUSTOMIZE_COLOR_LABEL, "Freeze Color", WS_VISIBLE | SS_LEFT, 132, 62, 47, 8},
            {"Button", IDC_CUSTOMIZE_COLOR, "", WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 132, 72, 47, 16},
            {"Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 75, 150, 50, 14},
            {"Button", IDCANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP, 129, 150, 50, 14},
        };
        t.push_back(customize);

        DialogTemplate opacity;
        opacity.id = IDD_OPACITY;
        opacity.caption = "Set Opacity";
        // OK is the one button, yet there is a close box and Esc, and both arrive as IDCANCEL. If
        // the slider changes the window live, the handler has to know on IDCANCEL which value to
        // go back to, because the template itself keeps none.
        opacity.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        opacity.fontFace = "MS Sans Serif";
        opacity.fontPoints = 8;
        opacity.cx = 186;
        opacity.cy = 58;
        // The slider covers 7 to 179. The label 0 starts at 7, and 255 is right-aligned in a field
        // ending at 149 + 30 = 179, so the two texts sit under the ends of the track. A trackbar's
        // own range starts out as 0 to 100, so the labels hold true once code sets the range to 0
        // to 255; the template cannot carry a range. TBS_NOTICKS leaves the track without marks.
        opacity.controls = {
            {"msctls_trackbar32", IDC_OPACITY_SLIDER, "", WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_NOTICKS, 7, 10, 172,
             15},
            {"Static", IDC_OPACITY_LOW, "0", WS_VISIBLE | SS_LEFT, 7, 27, 30, 8},
            {"Static", IDC_OPACITY_HIGH, "255", WS_VISIBLE | SS_RIGHT, 149, 27, 30, 8},
            {"Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 68, 38, 50, 14},
        };
        t.push_back(opacity);

        DialogTemplate status;
        status.id = IDD_REPORT_STATUS;
        status.caption = "Reports Download Status";
        status.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        status.fontFace = "Tahoma";
        status.fontPoints = 8;
        status.cx = 214;
        status.cy = 239;
        // ES_READONLY and not WS_DISABLED: the text stays in normal colours and can be selected
        // and copied, while code can still replace it. No WS_TABSTOP, so the Tab key passes over
        // these fields.
        const DWORD readOnly = WS_VISIBLE | WS_BORDER | ES_READONLY | ES_CENTER;
        // The report boxes are marks and not choices. Disabled, they ignore clicks, and code ticks
        // them with BM_SETCHECK. Their text is empty because the report's name stands in a
        // separate static at the left of the row.
        const DWORD box = WS_VISIBLE | WS_DISABLED | BS_AUTOCHECKBOX;
        // The five report rows are 14 units apart, labels at 85, 99, 113, 127 and 141 with their
        // boxes one unit higher. The last box ends at 140 + 10 = 150 inside a frame that ends at
        // 72 + 86 = 158. A sixth row would put its box at 154 to 164, past the frame and into the
        // one that starts at 162, so adding a report means growing the frame and moving everything
        // below it, OK and the dialog's height included.
        status.controls = {
            {"Edit", IDC_REPORT_MARKET, "", readOnly, 7, 7, 200, 13},
            {"Button", -1, "User Details : ", WS_VISIBLE | BS_GROUPBOX, 7, 24, 200, 44},
            {"Static", -1, "UserID :", WS_VISIBLE | SS_LEFT, 17, 36, 50, 8},
            {"Edit", IDC_REPORT_USER_ID, "", readOnly, 80, 34, 110, 12},
            {"Static", -1, "TMID :", WS_VISIBLE | SS_LEFT, 17, 51, 50, 8},
            {"Edit", IDC_REPORT_MEMBER_ID, "", readOnly, 80, 49, 110, 12},
            {"Button", -1, "Report Status Details : ", WS_VISIBLE | BS_GROUPBOX, 7, 72, 200, 86},
            {"Static", -1, "Open Order Log Report", WS_VISIBLE | SS_LEFT, 17, 85, 150, 8},
            {"Button", IDC_REPORT_OPEN_ORDERS, "", box, 180, 84, 10, 10},
            {"Static", -1, "Order Log Report", WS_VISIBLE | SS_LEFT, 17, 99, 150, 8},
            {"Button", IDC_REPORT_ORDER_LOG, "", box, 180, 98, 10, 10},
            {"Static", -1, "Trades Done Today Report", WS_VISIBLE | SS_LEFT, 17, 113, 150, 8},
            {"Button", IDC_REPORT_TRADES, "", box, 180, 112, 10, 10},
            {"Static", -1, "Spread Order Log Report", WS_VISIBLE | SS_LEFT, 17, 127, 150, 8},
            {"Button", IDC_REPORT_SPREAD_ORDER_LOG, "", box, 180, 126, 10, 10},
            {"Static", -1, "Spread Trades Done Today Report", WS_VISIBLE | SS_LEFT, 17, 141, 150, 8},
            {"Button", IDC_REPORT_SPREAD_TRADES, "", box, 180, 140, 10, 10},
            {"Button", -1, "Report Progress : ", WS_VISIBLE | BS_GROUPBOX, 7, 162, 200, 50},
            {"msctls_progress32", IDC_REPORT_PROGRESS, "", WS_VISIBLE | WS_BORDER, 17, 175, 180, 12},
            {"Edit", IDC_REPORT_STATUS_TEXT, "", readOnly, 17, 193, 180, 12},
            {"Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 82, 218, 50, 14},
        };
        t.push_back(status);

        DialogTemplate reprint;
        reprint.id = IDD_REPORT_REPRINT;
        reprint.caption = "Report Reprint Selector";
        // The popup has a close box while its own Exit button, further down, carries IDC_RPR_EXIT
        // and not IDCANCEL. Leaving by the button and leaving by Esc or the close box therefore
        // arrive as two different commands, and clean-up placed under one of them is missed by the
        // other. Several later dialogs with their own exit id work the same way.
        reprint.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        reprint.fontFace = "Tahoma";
        reprint.fontPoints = 8;
        reprint.cx = 414;
        reprint.cy = 150;
        // The spin control begins at 115, exactly where the copies field ends, 85 + 30, so the two
        // look like one. They are not joined by style: neither UDS_AUTOBUDDY nor UDS_SETBUDDYINT
        // is set, so the arrows do not change the number by themselves, and code has to supply the
        // link and the range. The copies field accepts letters as well as digits. A combo box's
        // height, 50 for the market, is that of the opened list; the closed box takes its height
        // from the font.
        reprint.controls = {
            {"Static", -1, "List Of Latest Downloaded Reports", WS_VISIBLE | SS_LEFT, 7, 7, 200, 8},
            {"SysListView32", IDC_RPR_LIST, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL, 7, 18,
             400, 56},
            {"Static", IDC_RPR_STATUS, "", WS_VISIBLE | SS_LEFT, 7, 78, 400, 10},
            {"Button", -1, "Selections : ", WS_VISIBLE | BS_GROUPBOX, 7, 92, 200, 51},
            {"Static", -1, "Mkt Selector", WS_VISIBLE | SS_LEFT, 17, 107, 60, 8},
            {"ComboBox", IDC_RPR_MARKET, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 85, 105, 60, 50},
            {"Static", -1, "No Of Copies", WS_VISIBLE | SS_LEFT, 17, 125, 60, 8},
            {"Edit", IDC_RPR_COPIES, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP, 85, 123, 30, 12},
            {"msctls_updown32", IDC_RPR_SPIN, "", WS_VISIBLE, 115, 123, 10, 12},
            {"Button", -1, "Commands : ", WS_VISIBLE | BS_GROUPBOX, 214, 92, 193, 51},
            {"Button", IDC_RPR_CHANGE, "&Change", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 224, 110, 52, 14},
            {"Button", IDC_RPR_REPRINT, "&Reprint", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 285, 110, 52, 14},
            {"Button", IDC_RPR_EXIT, "&Exit", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 346, 110, 52, 14},
        };
        t.push_back(reprint);

        DialogTemplate autoLock;
        autoLock.id = IDD_AUTO_LOCK;
        autoLock.caption = "Automatic Lockout Interval";
        // Cancel has the id IDCANCEL here, so the button, Esc and the close box end up in one
        // branch of the handler.
        autoLock.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        autoLock.fontFace = "MS Sans Serif";
        autoLock.fontPoints = 8;
        autoLock.cx = 226;
        autoLock.cy = 98;
        // The ampersand in the first static makes Alt+T move the focus to the next control that
        // can take it, so the minutes field must stay right after its label in the list. ES_NUMBER
        // refuses typed letters, a minus sign and a decimal point, though text can still arrive by
        // paste. Without ES_AUTOHSCROLL typing stops at the width of the field. The error static
        // keeps its own line at 64, between the check box and the buttons, so a message needs no
        // box of its own.
        autoLock.controls = {
            {"Static", -1, "&Time out period before temporary log off (use 0 to disable temporary log off)",
             WS_VISIBLE | SS_LEFT, 10, 8, 206, 18},
            {"Edit", IDC_AUTO_LOCK_MINUTES, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER, 10, 30, 40, 13},
            {"Static", -1, "minutes", WS_VISIBLE | SS_LEFT, 56, 32, 40, 8},
            {"Button", IDC_AUTO_LOCK_USE_SYSTEM, "Use &system defined time out period",
             WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 50, 206, 10},
            {"Static", IDC_AUTO_LOCK_ERROR, "", WS_VISIBLE | SS_LEFT, 10, 64, 206, 8},
            {"Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 58, 77, 50, 14},
            {"Button", IDCANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP, 118, 77, 50, 14},
        };
        t.push_back(autoLock);

        DialogTemplate filter;
        filter.id = IDD_ONLINE_FILTER;
        filter.caption = "OnlineFilter";
        filter.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        filter.fontFace = "MS Sans Serif";
        filter.fontPoints = 8;
        filter.cx = 186;
        filter.cy = 170;
        // LBS_MULTIPLESEL lets a click turn a line on or off without clearing the others, so the
        // choice is read with LB_GETSELITEMS and not LB_GETCURSEL. LBS_SORT orders added strings
        // as text, so 1000 comes before 200, and a line's index says nothing about the order in
        // which it was added. Save carries the default style while Apply is an ordinary button, so
        // Enter in the combo box or the list leads to Save.
        filter.controls = {
            {"Static", IDC_FILTER_MARKET_LABEL, "       Market", WS_VISIBLE | SS_LEFT, 7, 9, 50, 8},
            {"ComboBox", IDC_FILTER_MARKET, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 60, 7, 60, 60},
            {"Static", -1, " Message Codes", WS_VISIBLE | SS_LEFT, 7, 26, 60, 8},
            {"ListBox", IDC_FILTER_CODES, "",
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_SORT | LBS_MULTIPLESEL, 7, 37, 110, 110},
            {"Button", IDC_FILTER_SELECT_ALL, "Select A&ll", WS_VISIBLE | WS_TABSTOP, 126, 37, 53, 14},
            {"Button", IDC_FILTER_APPLY, "&Apply", WS_VISIBLE | WS_TABSTOP, 126, 55, 53, 14},
            {"Button", IDC_FILTER_SAVE, "&Save", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 126, 73, 53, 14},
            {"Button", IDC_FILTER_CLEAR_ALL, "&Clear All", WS_VISIBLE | WS_TABSTOP, 126, 91, 53, 14},
            {"Button", IDCANCEL, "Ca&ncel", WS_VISIBLE | WS_TABSTOP, 126, 109, 53, 14},
            {"Static", IDC_FILTER_STATUS, "Filter Aplied", WS_VISIBLE | SS_LEFT, 7, 152, 172, 10},
        };
        t.push_back(filter);
        DialogTemplate offline;
        // Most controls of the next dialog have bare numbers as ids. The same numbers return in
        // later templates for the contract fields: 1034 market type, 1047 instrument, 1040 symbol,
        // 1041 series, 1042 expiry date, 1043 strike price and 1044 option type. Code that fills a
        // descriptor can then work on several dialogs alike, so renumbering one of them in a
        // single template breaks that pattern. Some templates leave out fields, such as the
        // series, so a lookup by id can come back empty.
        offline.id = IDD_OFFLINE_FILTER;
        offline.caption = "Message Offline Filter";
        offline.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        offline.fontFace = "MS Sans Serif";
        offline.fontPoints = 8;
        offline.cx = 346;
        offline.cy = 170;
        {
            // These shorthands live in their own braces so that later dialogs can reuse the same
            // names with other styles. The word edit, for one, includes ES_UPPERCASE in some of
            // the later blocks and not here, so lines copied from one block to another can change
            // behaviour without any compile error.
            const DWORD list = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
            // ES_AUTOHSCROLL lets the text run past the visible width, which matters for narrow
            // fields such as the 24-unit series. The length is then limited by the code that reads
            // the field and not by its size on screen.
            const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
            const DWORD label = WS_VISIBLE | SS_LEFT;
            // Six rows 22 units apart, labels at 8, 30, 52, 74, 96 and 118, and each field two
            // units above its label so the texts line up. Combos with CBS_SORT order added strings
            // alphabetically; the others keep the order in which they are filled, so an index is
            // meaningful just there. Next starts disabled. The TM Id label and field start hidden,
            // and Tab skips hidden controls. Cancel sends 110 while Esc sends IDCANCEL, so both
            // have to be answered.
            offline.controls = {
                {"Static", -1, "Market", label, 7, 8, 40, 8},
                {"ComboBox", 1002, "", list | WS_DISABLED, 50, 6, 50, 60},
                {"Static", -1, "Message Code", label, 110, 8, 50, 8},
                {"ComboBox", 100, "", list | CBS_SORT, 162, 6, 50, 120},
                {"Static", -1, "Machine Number", label, 220, 8, 56, 8},
                {"Edit", 1038, "", edit | ES_NUMBER, 280, 6, 58, 12},
                {"Static", -1, "Market Type", label, 7, 30, 40, 8},
                {"ComboBox", 1034, "", list, 50, 28, 50, 60},
                {"Static", -1, "Instrument", label, 110, 30, 50, 8},
                {"ComboBox", 1047, "", list, 162, 28, 50, 120},
                {"Static", -1, "Symbol", label, 220, 30, 30, 8},
                {"Edit", 1040, "", edit | ES_UPPERCASE, 252, 28, 52, 12},
                {"Static", -1, "Series", label, 7, 52, 40, 8},
                {"Edit", 1041, "", edit | ES_UPPERCASE, 50, 50, 24, 12},
                {"Static", -1, "Expiry Date", label, 110, 52, 50, 8},
                {"Edit", 1042, "", edit | ES_UPPERCASE, 162, 50, 50, 12},
                {"Static", -1, "Strike Price", label, 220, 52, 40, 8},
                {"Edit", 1043, "", edit, 262, 50, 42, 12},
                {"Static", -1, "Option Type", label, 7, 74, 40, 8},
                {"ComboBox", 1044, "", list, 50, 72, 50, 80},
                {"Static", -1, "Pro / Cli ", label, 110, 74, 50, 8},
                {"ComboBox", 1036, "", list | CBS_SORT, 162, 72, 50, 60},
                {"Static", -1, "Account No", label, 220, 74, 40, 8},
                {"ComboBox", 1146, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT, 262, 72, 76, 100},
                {"Static", -1, "Participant Id", label, 7, 96, 42, 8},
                {"Edit", 113, "", edit | ES_UPPERCASE, 50, 94, 56, 12},
                {"Static", -1, "Trade Status", label, 110, 96, 50, 8},
                {"ComboBox", 133, "", list | CBS_SORT, 162, 94, 50, 60},
                {"Static", -1, "TM Id", SS_LEFT, 220, 96, 40, 8},
                {"Edit", 103, "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 262, 94, 40, 12},
                {"Static", -1, "Start:", label, 7, 118, 40, 8},
                {"Edit", 104, "", edit | ES_UPPERCASE, 50, 116, 50, 12},
                {"Edit", 105, "", edit, 104, 116, 40, 12},
                {"Static", -1, "End:", label, 162, 118, 30, 8},
                {"Edit", 106, "", edit | ES_UPPERCASE, 196, 116, 50, 12},
                {"Edit", 107, "", edit, 250, 116, 40, 12},
                {"Static", 1056, "", WS_VISIBLE | SS_CENTER, 7, 134, 332, 10},
                {"Button", 108, "&View", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 62, 150, 50, 14},
                {"Button", 1054, "&Save", WS_VISIBLE | WS_TABSTOP, 118, 150, 50, 14},
                {"Button", 1052, "&Next", WS_VISIBLE | WS_TABSTOP | WS_DISABLED, 174, 150, 50, 14},
                {"Button", 110, "&Cancel", WS_VISIBLE | WS_TABSTOP, 230, 150, 50, 14},
            };
        }
        t.push_back(offline);

        DialogTemplate alerts;
        alerts.id = IDD_ALERT_CONFIG;
        alerts.caption = "Configure Alerts";
        alerts.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        alerts.fontFace = "Tahoma";
        alerts.fontPoints = 8;
        alerts.cx = 400;
        alerts.cy = 241;
        {
            // A static with SS_LEFT wraps and treats an ampersand as a mnemonic mark. Alt with
            // that letter moves the focus to the following control, which is why label and field
            // alternate strictly in the list below.
            const DWORD label = WS_VISIBLE | SS_LEFT;
            const DWORD combo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
            const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
            // BS_AUTOCHECKBOX flips its own tick on a click. Code reads the state with BM_GETCHECK
            // and must not toggle it again in the click handler, or the two changes cancel out.
            const DWORD check = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
            const DWORD button = WS_VISIBLE | WS_TABSTOP;
            // The mnemonics of the visible controls are all different. They use every letter but
            // B, F, J, Q and Z, so a new label has those five to choose from; a letter used twice
            // makes Alt step between controls instead of acting. Previous and its spare share one
            // place and one letter, and the spare starts hidden, so one of the two should show at
            // a time. Save is IDOK and Close is IDCANCEL, which ties them to Enter and Esc. The
            // seconds field stands between two texts that read as one sentence.
            alerts.controls = {
                {"Button", -1, "Security / Contract Descriptor", WS_VISIBLE | BS_GROUPBOX, 7, 3, 386, 44},
                {"Static", -1, "&Market Type", label, 12, 14, 50, 8},
                {"ComboBox", 1034, "", combo, 12, 24, 50, 80},
                {"Static", -1, "&Instrument", label, 66, 14, 55, 8},
                {"ComboBox", 1047, "", combo, 66, 24, 55, 100},
                {"Static", -1, "&Symbol", label, 125, 14, 60, 8},
                {"Edit", 1040, "", edit | ES_UPPERCASE, 125, 24, 60, 12},
                {"Static", -1, "S&eries", label, 189, 14, 30, 8},
                {"Edit", 1041, "", edit | ES_UPPERCASE, 189, 24, 30, 12},
                {"Static", -1, "Expiry Da&te", label, 223, 14, 55, 8},
                {"Edit", 1042, "", edit | ES_UPPERCASE, 223, 24, 55, 12},
                {"Static", -1, "Stri&ke Price", label, 282, 14, 50, 8},
                {"Edit", 1043, "", edit | ES_UPPERCASE, 282, 24, 50, 12},
                {"Static", -1, "&Option Type", label, 336, 14, 50, 8},
                {"ComboBox", 1044, "", combo, 336, 24, 50, 80},
                {"Button", -1, "Alert Configuration", WS_VISIBLE | BS_GROUPBOX, 7, 50, 386, 80},
                {"Button", IDC_ALERT_ENABLE, "E&nable", check, 12, 72, 40, 10},
                {"Static", -1, "Display Alert W&hen", label, 58, 62, 130, 8},
                {"ComboBox", IDC_ALERT_TYPE, "", combo, 58, 72, 130, 80},
                {"Static", -1, "Pe&r (%)", label, 192, 62, 40, 8},
                {"Edit", IDC_ALERT_PERCENT, "", edit, 192, 72, 40, 12},
                {"Static", -1, "Tri&gger Value", label, 236, 62, 55, 8},
                {"Edit", IDC_ALERT_TRIGGER, "", edit, 236, 72, 55, 12},
                {"Static", -1, "Severit&y", label, 295, 62, 55, 8},
                {"ComboBox", IDC_ALERT_SEVERITY, "", combo, 295, 72, 55, 60},
                {"Button", IDC_ALERT_SOUND, "&Warning Sound", check, 12, 92, 67, 10},
                {"Button", IDC_ALERT_ONE_TIME, "One-Time A&lert", check, 82, 92, 67, 10},
                {"Button", IDC_ALERT_AUTO_CLOSE, "A&uto close Alert after", check, 152, 92, 90, 10},
                {"Edit", IDC_ALERT_AUTO_CLOSE_SECONDS, "", edit | ES_NUMBER, 244, 91, 30, 12},
                {"Static", -1, "seconds", label, 278, 93, 30, 8},
                {"Button", IDC_ALERT_PREVIOUS, "&Previous", button, 12, 110, 45, 14},
                {"Button", IDC_ALERT_PREVIOUS_SPARE, "&Previous", WS_TABSTOP, 12, 110, 45, 14},
                {"Button", IDC_ALERT_NEXT, "Ne&xt", button, 60, 110, 45, 14},
                {"Button", IDOK, "Sa&ve", button | BS_DEFPUSHBUTTON, 140, 110, 45, 14},
                {"Button", IDC_ALERT_ADD, "&Add", button, 188, 110, 45, 14},
                {"Button", IDC_ALERT_DELETE, "&Delete", button, 236, 110, 45, 14},
                {"Button", IDCANCEL, "&Close", button, 343, 110, 45, 14},
                {"SysListView32", IDC_ALERT_LIST, "",
                 WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 7, 134, 386,
                 78},
                {"Static", -1, "Enabled Alerts / Total Alerts:", label, 7, 216, 100, 8},
                {"Static", IDC_ALERT_COUNTS, "0 / 0", label, 110, 216, 40, 8},
                {"Static", IDC_ALERT_MESSAGE, "", WS_VISIBLE | SS_CENTER | SS_SUNKEN, 7, 227, 386, 10},
            };
        }
        t.push_back(alerts);
        DialogTemplate logoff;
        logoff.id = IDD_LOGOFF;
        logoff.caption = "LOGOFF";
        // The caption, with WS_SYSMENU, brings the close box, which arrives as IDCANCEL just like
        // the Cancel button, so leaving that way must log nothing off.
        logoff.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        logoff.fontFace = "MS Sans Serif";
        logoff.fontPoints = 8;
        logoff.cx = 186;
        logoff.cy = 95;
        // LBS_EXTENDEDSEL allows ranges with Shift and single additions with Ctrl, so OK has to
        // handle none, one or several chosen lines. LBS_NOTIFY is absent: the dialog hears nothing
        // when the selection changes, and the choice is read when OK is pressed.
        // LBS_NOINTEGRALHEIGHT keeps the list at 50 units, where a list box would otherwise shrink
        // to a whole number of lines. LBS_SORT again means that a line's index is not its order of
        // adding.
        logoff.controls = {
            {"Static", -1, "Log Off From :", WS_VISIBLE | SS_LEFT, 7, 7, 100, 8},
            {"ListBox", IDC_LOGOFF_LIST, "",
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT, 7, 18,
             172, 50},
            {"Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 38, 74, 50, 14},
            {"Button", IDCANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP, 98, 74, 50, 14},
        };
        t.push_back(logoff);

        // The strip is laid out in pixels when it opens; these places only start it.
        DialogTemplate signoff;
        signoff.id = IDD_SIGNOFF;
        // No caption and no system menu, so the strip has neither a title bar nor a close box. The
        // controls listed below are the way out, along with Esc, which arrives as IDCANCEL
        // although no control has that id.
        signoff.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
        signoff.fontFace = "MS Sans Serif";
        signoff.fontPoints = 8;
        signoff.cx = 533;
        signoff.cy = 34;
        // Two sets of controls share the strip. The prompt, Permanent, Temporary and Exit start
        // visible; Enter, the password field and the second Exit start hidden. At these starting
        // places the sets collide: the password field covers 242 to 309 and Temporary 241 to 291,
        // so a switch has to hide one set as it shows the other. Both exit buttons use Alt+X but
        // have different ids, IDC_SIGNOFF_EXIT and IDC_SIGNOFF_CANCEL, which tells the handler
        // which stage the user is leaving.
        signoff.controls = {
            {"Static", IDC_SIGNOFF_PROMPT, "", WS_VISIBLE | SS_CENTER, 140, 1, 172, 9},
            {"Button", IDC_SIGNOFF_PERMANENT, "&Permanent", WS_VISIBLE | WS_TABSTOP, 95, 12, 50, 14},
            {"Button", IDC_SIGNOFF_TEMPORARY, "&Temporary", WS_VISIBLE | WS_TABSTOP, 241, 12, 50, 14},
            {"Button", IDC_SIGNOFF_EXIT, "E&xit", WS_VISIBLE | WS_TABSTOP, 386, 12, 50, 14},
            {"Button", IDC_SIGNOFF_ENTER, "&Enter", WS_TABSTOP, 144, 12, 50, 14},
            {"Button", IDC_SIGNOFF_CANCEL, "E&xit", WS_TABSTOP, 338, 12, 50, 14},
            {"Edit", IDC_SIGNOFF_PASSWORD, "", WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL, 242, 12, 67, 14},
        };
        t.push_back(signoff);

        DialogTemplate loginStatus;
        loginStatus.id = IDD_LOGIN_STATUS;
        // DS_CENTER places the window in the middle of the monitor's working area, so no position
        // is needed here. WS_BORDER gives a thin frame in place of the DS_MODALFRAME used by the
        // ordinary dialogs.
        loginStatus.style = WS_POPUP | WS_BORDER | DS_CENTER | DS_SETFONT;
        loginStatus.fontFace = "MS Sans Serif";
        loginStatus.fontPoints = 8;
        loginStatus.cx = 186;
        loginStatus.cy = 44;
        // A line of text over a progress bar and nothing that takes input. There is no button, so
        // the code that opened the window must also close it, on a failed login as well as on
        // success. Both controls are 172 wide and start at 7, which leaves 7 at the right of the
        // 186.
        loginStatus.controls = {
            {"Static", IDC_LOGIN_STATUS_TEXT, "", WS_VISIBLE | SS_CENTER, 7, 7, 172, 9},
            {"msctls_progress32", IDC_LOGIN_STATUS_PROGRESS, "", WS_VISIBLE | WS_BORDER, 7, 22, 172, 12},
        };
        t.push_back(loginStatus);

        DialogTemplate resetPassword;
        resetPassword.id = IDD_RESET_PASSWORD;
        resetPassword.caption = "Reset Password";
        resetPassword.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        resetPassword.fontFace = "MS Sans Serif";
        resetPassword.fontPoints = 8;
        resetPassword.cx = 210;
        resetPassword.cy = 122;
        // The controls suggest a two-step order: Check Status is enabled and the default, while
        // Reset, which holds the id IDOK, is disabled until code enables it. Enter therefore leads
        // to the check first. The ID and Status fields are read-only, so they show an answer and
        // cannot be typed over. The password field is both hidden and disabled; code that wants it
        // used has to show it and enable it, since either state alone keeps it out of reach.
        resetPassword.controls = {
            {"Static", -1, "User ID", WS_VISIBLE | SS_LEFT, 10, 10, 40, 8},
            {"ComboBox", IDC_RESET_PASSWORD_USER, "",
             WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 54, 8, 80, 80},
            {"Button", IDC_RESET_PASSWORD_CHECK, "&Check Status", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 142, 7,
             58, 14},
            {"Button", -1, "User Status", WS_VISIBLE | BS_GROUPBOX, 7, 28, 196, 44},
            {"Static", -1, "ID", WS_VISIBLE | SS_LEFT, 14, 42, 20, 8},
            {"Edit", IDC_RESET_PASSWORD_ID, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 40, 40, 60, 13},
            {"Static", -1, "Status", WS_VISIBLE | SS_LEFT, 108, 42, 26, 8},
            {"Edit", IDC_RESET_PASSWORD_STATUS, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 136, 40, 60, 13},
            {"Edit", IDC_RESET_PASSWORD_PASSWORD, "", WS_DISABLED | WS_BORDER | ES_PASSWORD, 40, 56, 60, 13},
            {"Static", IDC_RESET_PASSWORD_MESSAGE, "", WS_VISIBLE | SS_LEFT, 7, 80, 196, 16},
            {"Button", IDOK, "&Reset", WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 48, 101, 50, 14},
            {"Button", IDCANCEL, "E&xit", WS_VISIBLE | WS_TABSTOP, 112, 101, 50, 14},
        };
        // Both reset dialogs use IDOK for a button that reads Reset, so IDOK in their handlers
        // means do the reset and not close the window.
        t.push_back(resetPassword);

        DialogTemplate resetUser;
        resetUser.id = IDD_RESET_USER;
        resetUser.caption = "Reset User Id";
        resetUser.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        resetUser.fontFace = "MS Sans Serif";
        resetUser.fontPoints = 8;
        resetUser.cx = 186;
        resetUser.cy = 82;
        // CBS_DROPDOWN gives the user a field to type in as well as a list, unlike the
        // CBS_DROPDOWNLIST of the password dialog. The id that comes back need not be in the list
        // and may be empty, and Reset is enabled from the start. The CM and CO radio buttons begin
        // hidden and form one group, opened by WS_GROUP on the first, so if they are shown,
        // ticking one clears the other.
        resetUser.controls = {
            {"Button", IDC_RESET_USER_CM, "CM", WS_GROUP | BS_AUTORADIOBUTTON, 10, 6, 30, 10},
            {"Button", IDC_RESET_USER_CO, "CO", BS_AUTORADIOBUTTON, 46, 6, 30, 10},
            {"Static", IDC_RESET_USER_LABEL, "User Id:", WS_VISIBLE | SS_LEFT, 10, 22, 40, 8},
            {"ComboBox", IDC_RESET_USER_ID, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 56, 20, 80, 80},
            {"Static", IDC_RESET_USER_MESSAGE, "", WS_VISIBLE | SS_LEFT, 7, 40, 172, 16},
            {"Button", IDOK, "&Reset", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 38, 61, 50, 14},
            {"Button", IDCANCEL, "E&xit", WS_VISIBLE | WS_TABSTOP, 98, 61, 50, 14},
        };
        t.push_back(resetUser);

        DialogTemplate tradeModStatus;
        tradeModStatus.id = IDD_TRADE_MOD_STATUS;
        tradeModStatus.caption = "Trade Mod/COL/Trade Cxl Status";
        tradeModStatus.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        tradeModStatus.fontFace = "MS Sans Serif";
        tradeModStatus.fontPoints = 8;
        tradeModStatus.cx = 250;
        tradeModStatus.cy = 196;
        // Three blocks with one layout, 44 units apart: frames at 24, 68 and 112, fields at 34, 78
        // and 122, Check buttons at 32, 76 and 120, Change buttons at 47, 91 and 135. A shift in
        // one block has to be repeated in the others. The mnemonics differ from block to block, C
        // and S, then E and T, then H and A, so that Alt reaches the right one. The fields and
        // both buttons of each block start disabled, and the default style sits on the first
        // Check.
        tradeModStatus.controls = {
            {"Static", IDC_TMS_USER_LABEL, "User Id", WS_VISIBLE | SS_LEFT, 10, 9, 30, 8},
            {"ComboBox", IDC_TMS_USERS, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 46, 7, 70, 80},
            {"Button", IDC_TMS_MOD_GROUP, "Trade Mod Status", WS_VISIBLE | BS_GROUPBOX, 7, 24, 236, 40},
            {"Static", IDC_TMS_MOD_USER_LABEL, "User Id", WS_VISIBLE | SS_LEFT, 14, 36, 28, 8},
            {"Edit", IDC_TMS_MOD_USER, "", WS_VISIBLE | WS_BORDER | WS_DISABLED | ES_AUTOHSCROLL, 44, 34, 40, 12},
            {"Static", IDC_TMS_MOD_STATUS_LABEL, "Status", WS_VISIBLE | SS_LEFT, 90, 36, 24, 8},
            {"Edit", IDC_TMS_MOD_STATUS, "", WS_VISIBLE | WS_BORDER | WS_DISABLED | ES_AUTOHSCROLL, 116, 34, 40, 12},
            {"Button", IDC_TMS_MOD_CHECK, "&Check Status", WS_VISIBLE | WS_DISABLED | WS_TABSTOP | BS_DEFPUSHBUTTON, 164, 32, 72, 14},
            {"Button", IDC_TMS_MOD_CHANGE, "Change &Status", WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 164, 47, 72, 14},
            {"Button", -1, "COL Status", WS_VISIBLE | BS_GROUPBOX, 7, 68, 236, 40},
            {"Static", IDC_TMS_COL_USER_LABEL, "User Id", WS_VISIBLE | SS_LEFT, 14, 80, 28, 8},
            {"Edit", IDC_TMS_COL_USER, "", WS_VISIBLE | WS_BORDER | WS_DISABLED | ES_AUTOHSCROLL, 44, 78, 40, 12},
            {"Static", IDC_TMS_COL_STATUS_LABEL, "Status", WS_VISIBLE | SS_LEFT, 90, 80, 24, 8},
            {"Edit", IDC_TMS_COL_STATUS, "", WS_VISIBLE | WS_BORDER | WS_DISABLED | ES_AUTOHSCROLL, 116, 78, 40, 12},
            {"Button", IDC_TMS_COL_CHECK, "Ch&eck Status", WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 164, 76, 72, 14},
            {"Button", IDC_TMS_COL_CHANGE, "Change S&tatus", WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 164, 91, 72, 14},
            {"Button", IDC_TMS_CXL_GROUP, "Trade Cxl Status", WS_VISIBLE | BS_GROUPBOX, 7, 112, 236, 40},
            {"Static", IDC_TMS_CXL_USER_LABEL, "User Id", WS_VISIBLE | SS_LEFT, 14, 124, 28, 8},
            {"Edit", IDC_TMS_CXL_USER, "", WS_VISIBLE | WS_BORDER | WS_DISABLED | ES_AUTOHSCROLL, 44, 122, 40, 12},
            {"Static", IDC_TMS_CXL_STATUS_LABEL, "Status", WS_VISIBLE | SS_LEFT, 90, 124, 24, 8},
            {"Edit", IDC_TMS_CXL_STATUS, "", WS_VISIBLE | WS_BORDER | WS_DISABLED | ES_AUTOHSCROLL, 116, 122, 40, 12},
            {"Button", IDC_TMS_CXL_CHECK, "C&heck Status", WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 164, 120, 72, 14},
            {"Button", IDC_TMS_CXL_CHANGE, "Change St&atus", WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 164, 135, 72, 14},
            {"Static", IDC_TMS_MESSAGE, "", WS_VISIBLE | SS_LEFT, 7, 158, 236, 16},
            {"Button", IDCANCEL, "E&xit", WS_VISIBLE | WS_TABSTOP, 100, 177, 50, 14},
        };
        // The entry is copied with its disabled states, and these describe the first moment of the
        // dialog alone. Windows makes new controls from the template each time it opens, so
        // nothing enabled in an earlier showing carries over.
        t.push_back(tradeModStatus);

        DialogTemplate multipleTrades;
        multipleTrades.id = IDD_MULTIPLE_TRADE_CXL;
        multipleTrades.caption = "Multiple Trade Cxl/Mod";
        multipleTrades.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        multipleTrades.fontFace = "MS Sans Serif";
        multipleTrades.fontPoints = 8;
        multipleTrades.cx = 372;
        multipleTrades.cy = 318;
        {
            // Text typed here is turned to capitals, which matches symbols and codes written in
            // upper case. Text set by code with SetWindowText is not converted, so a default value
            // must already be in capitals.
            const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_UPPERCASE;
            // The read-only twin of the shorthand above, for details that are shown and not
            // entered. It has no WS_TABSTOP, so Tab goes from one entry field to the next without
            // stopping at them.
            const DWORD shown = WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY;
            const DWORD list = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
            const DWORD label = WS_VISIBLE | SS_LEFT;
            // From top to bottom: the two modes, the search fields, a frame with the order found,
            // the new account and participant, the trades and the buttons. WS_GROUP on the
            // instrument combo closes the radio group, so the group holds the two modes. Get
            // Details carries the default style, and IDOK belongs to a button that is hidden and
            // disabled, so Enter starts a search. The order number can be typed as well as picked,
            // and CBS_AUTOHSCROLL lets a long number run past the 90 units.
            multipleTrades.controls = {
                {"Button", IDC_MTC_MODIFICATION, "Trade M&odification", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 60, 7, 80, 10},
                {"Button", IDC_MTC_CANCELLATION, "&Trade Cancellation", WS_VISIBLE | BS_AUTORADIOBUTTON, 200, 7, 80, 10},
                {"Static", -1, "Instrument", label, 7, 26, 40, 8},
                {"ComboBox", IDC_MTC_INSTRUMENT, "", list | WS_GROUP, 50, 24, 60, 120},
                {"Static", -1, "Symbol", label, 120, 26, 30, 8},
                {"Edit", IDC_MTC_SYMBOL, "", edit, 152, 24, 60, 12},
                {"Static", -1, "Expiry Date", label, 222, 26, 40, 8},
                {"Edit", IDC_MTC_EXPIRY, "", edit, 266, 24, 60, 12},
                {"Static", -1, "Strike Price", label, 7, 44, 40, 8},
                {"Edit", IDC_MTC_STRIKE, "", edit, 50, 42, 60, 12},
                {"Static", -1, "Option Type", label, 120, 44, 40, 8},
                {"ComboBox", IDC_MTC_OPTION_TYPE, "", list, 164, 42, 48, 60},
                {"Static", -1, "Account", label, 7, 62, 40, 8},
                {"Edit", IDC_MTC_ACCOUNT, "", edit, 50, 60, 60, 12},
                {"Static", -1, "Participant", label, 120, 62, 40, 8},
                {"Edit", IDC_MTC_PARTICIPANT, "", edit, 164, 60, 62, 12},
                {"Static", -1, "Order Number", label, 7, 80, 44, 8},
                {"ComboBox", IDC_MTC_ORDER_NUMBER, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 54, 78, 90, 100},
                {"Button", IDC_MTC_GET_DETAILS, "Get &Details", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 154, 77, 56, 14},
                {"Button", -1, "Order Details", WS_VISIBLE | BS_GROUPBOX, 7, 96, 358, 50},
                {"Static", -1, "Instrument", label, 12, 108, 36, 8},
                {"Edit", IDC_MTC_ORDER_INSTRUMENT, "", shown, 50, 106, 52, 12},
                {"Static", -1, "Symbol", label, 108, 108, 28, 8},
                {"Edit", IDC_MTC_ORDER_SYMBOL, "", shown, 138, 106, 60, 12},
                {"Static", -1, "Expiry Date", label, 204, 108, 38, 8},
                {"Edit", IDC_MTC_ORDER_EXPIRY, "", shown, 242, 106, 50, 12},
                {"Static", -1, "Strike Price", label, 12, 128, 36, 8},
                {"Edit", IDC_MTC_ORDER_STRIKE, "", shown, 50, 126, 52, 12},
                {"Static", -1, "Option Type", label, 108, 128, 40, 8},
                {"Edit", IDC_MTC_ORDER_OPTION_TYPE, "", shown, 150, 126, 24, 12},
                {"Static", -1, "Buy/Sell", label, 180, 128, 28, 8},
                {"Edit", IDC_MTC_ORDER_SIDE, "", shown, 210, 126, 30, 12},
                {"Static", -1, "Traded Qty", label, 296, 100, 54, 8},
                {"Edit", IDC_MTC_TRADED_QTY, "", shown, 296, 108, 50, 12},
                {"Static", -1, "Outstanding Qty", label, 296, 122, 54, 8},
                {"Edit", IDC_MTC_OUTSTANDING_QTY, "", shown, 296, 130, 50, 12},
                {"Static", -1, "New Account", label, 7, 154, 44, 8},
                {"Edit", IDC_MTC_NEW_ACCOUNT, "", edit, 54, 152, 60, 12},
                {"Static", -1, "New Participant", label, 124, 154, 54, 8},
                {"Edit", IDC_MTC_NEW_PARTICIPANT, "", edit, 180, 152, 62, 12},
                {"Button", -1, "Trade Details", WS_VISIBLE | BS_GROUPBOX, 7, 168, 358, 102},
                {"SysListView32", IDC_MTC_TRADES, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 12, 178, 348, 88},
                {"Static", IDC_MTC_STATUS, "", WS_VISIBLE | SS_LEFT, 7, 276, 358, 10},
                {"Button", IDC_MTC_MODIFY_TRADES, "Modify Trades", WS_VISIBLE | WS_TABSTOP, 90, 294, 60, 14},
                {"Button", IDC_MTC_CANCEL_TRADES, "&Cancel Trades", WS_VISIBLE | WS_TABSTOP, 156, 294, 60, 14},
                {"Button", IDCANCEL, "E&xit", WS_VISIBLE | WS_TABSTOP, 222, 294, 60, 14},
                {"Button", IDOK, "OK", WS_DISABLED, 310, 294, 40, 14},
            };
        }
        t.push_back(multipleTrades);

        DialogTemplate giveUps;
        giveUps.id = IDD_GIVE_UP_TRADES;
        giveUps.caption = "Give up Trades";
        giveUps.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        giveUps.fontFace = "MS Sans Serif";
        giveUps.fontPoints = 8;
        giveUps.cx = 520;
        giveUps.cy = 300;
        {
            // Used for the push buttons; the default style is added at the one place that needs
            // it, Approve. A dialog should have one button with BS_DEFPUSHBUTTON, since the dialog
            // manager looks for a single default.
            const DWORD button = WS_VISIBLE | WS_TABSTOP;
            // The list has no LVS_SINGLESEL, so approving or rejecting must loop over the selected
            // rows with LVM_GETNEXTITEM and cope with none. The radio group runs from Pending to
            // the combo, whose WS_GROUP ends it. The bottom row keeps gaps of 5: Approve All runs
            // from 62 to 118 and Reject starts at 123. The mnemonics are all different, which is
            // why Approve uses P and Approve All uses A. Exit has its own id, apart from the
            // IDCANCEL of Esc and the close box.
            giveUps.controls = {
                {"Button", IDC_GVU_PENDING, "Pen&ding Trades", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 7, 7, 70, 10},
                {"Button", IDC_GVU_APPROVED, "Approved &Trades", WS_VISIBLE | BS_AUTORADIOBUTTON, 85, 7, 74, 10},
                {"Button", IDC_GVU_REJECTED, "Re&jected Trades", WS_VISIBLE | BS_AUTORADIOBUTTON, 167, 7, 74, 10},
                {"Static", -1, "&Buy/ Sell", WS_VISIBLE | SS_LEFT, 250, 8, 34, 8},
                {"ComboBox", IDC_GVU_BUY_SELL, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_GROUP | CBS_DROPDOWNLIST | CBS_SORT, 286, 6, 50, 60},
                {"Static", -1, "Parti&cipant", WS_VISIBLE | SS_LEFT, 344, 8, 40, 8},
                {"Edit", IDC_GVU_PARTICIPANT, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_UPPERCASE, 386, 6, 70, 12},
                {"SysListView32", IDC_GVU_LIST, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 7, 24, 506, 180},
                {"Static", -1, "Please click Refresh after approval/rejection", WS_VISIBLE | SS_LEFT, 7, 208, 200, 8},
                {"Static", IDC_GVU_STATUS, "", WS_VISIBLE | SS_CENTER, 7, 220, 506, 10},
                {"Static", -1, "File Name", WS_VISIBLE | SS_LEFT, 7, 238, 36, 8},
                {"Edit", IDC_GVU_FILE_NAME, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 46, 236, 300, 12},
                {"Button", IDC_GVU_BROWSE, "....", button, 350, 235, 24, 14},
                {"Button", IDC_GVU_UPLOAD, "&Upload", button, 380, 235, 50, 14},
                {"Button", IDC_GVU_APPROVE, "A&pprove", button | BS_DEFPUSHBUTTON, 7, 276, 50, 14},
                {"Button", IDC_GVU_APPROVE_ALL, "&Approve All", button, 62, 276, 56, 14},
                {"Button", IDC_GVU_REJECT, "&Reject", button, 123, 276, 50, 14},
                {"Button", IDC_GVU_REFRESH, "Re&fresh", button, 178, 276, 50, 14},
                {"Button", IDC_GVU_PRINT, "Pri&nt", button, 233, 276, 50, 14},
                {"Button", IDC_GVU_SAVE, "&Save", button, 288, 276, 50, 14},
                {"Button", IDC_GVU_SAVE_ALL, "Sa&ve All", button, 343, 276, 50, 14},
                {"Button", IDC_GVU_EXIT, "&Exit", button, 398, 276, 50, 14},
            };
        }
        // The list view's columns are not part of a template; like rows, they have to be inserted
        // when the dialog is initialised, before the first row is added.
        t.push_back(giveUps);
        DialogTemplate userLimits;
        userLimits.id = IDD_USER_LIMITS;
        userLimits.caption = "User Order Value Limit";
        // WS_CHILD in place of WS_POPUP: the template needs a parent window and cannot open by
        // itself. With DS_SETFONT and a caption it has the form of a property sheet page, where
        // Windows takes the caption as the text on the tab. There is no system menu and no button
        // with IDCANCEL, so closing belongs to the window around it. Its size, 394 by 202, is
        // repeated by the two limit pages that follow.
        userLimits.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
        userLimits.fontFace = "MS Sans Serif";
        userLimits.fontPoints = 8;
        userLimits.cx = 394;
        userLimits.cy = 202;
        // A grid: new limit at 56, unlimited box at 124, set at 146, used at 206, and the branch's
        // set and used at 266 and 326. Futures rows lie at 66 and 80 and options rows 44 lower, at
        // 110 and 124, with the frames 44 apart as well. Amounts are in lakhs, 100,000 each, so an
        // entry of 25 stands for 2,500,000 rupees. The options labels and frame have ids, so code
        // can address them. The line break in the heading fills its 16-unit height with two lines.
        userLimits.controls = {
            {"Button", IDC_UL_CM, "CM", WS_GROUP | BS_AUTORADIOBUTTON, 300, 6, 30, 10},
            {"Button", IDC_UL_CO, "CO", BS_AUTORADIOBUTTON, 336, 6, 30, 10},
            {"Static", -1, "User Id", WS_VISIBLE | SS_LEFT, 10, 8, 30, 8},
            {"ComboBox", IDC_UL_USERS, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 44, 6, 70, 100},
            {"Button", IDC_UL_ASK, "&OK", WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 120, 5, 40, 14},
            {"Static", -1, "User Id", WS_VISIBLE | SS_LEFT, 10, 26, 30, 8},
            {"Edit", IDC_UL_USER_ID, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 44, 24, 50, 12},
            {"Static", -1, "User Name", WS_VISIBLE | SS_LEFT, 100, 26, 40, 8},
            {"Edit", IDC_UL_USER_NAME, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 142, 24, 130, 12},
            {"Static", -1, "Branch Id", WS_VISIBLE | SS_LEFT, 280, 26, 36, 8},
            {"Edit", IDC_UL_BRANCH_ID, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 318, 24, 40, 12},
            {"Static", -1, "New Limit Value\n(Rs.in Lakhs)", WS_VISIBLE | SS_CENTER, 56, 40, 60, 16},
            {"Static", -1, "Unlimited", WS_VISIBLE | SS_LEFT, 112, 44, 32, 8},
            {"Static", -1, "Set Limit", WS_VISIBLE | SS_LEFT, 150, 44, 52, 8},
            {"Static", -1, "Used Limit", WS_VISIBLE | SS_LEFT, 206, 44, 56, 8},
            {"Static", -1, "Branch Set Limit", WS_VISIBLE | SS_LEFT, 266, 44, 60, 8},
            {"Static", -1, "Branch Used Limit", WS_VISIBLE | SS_LEFT, 326, 44, 60, 8},
            {"Button", IDC_UL_FUT_GROUP, "FUTURES", WS_VISIBLE | BS_GROUPBOX, 7, 56, 380, 40},
            {"Static", -1, "Buy Limit", WS_VISIBLE | SS_LEFT, 14, 68, 40, 8},
            {"Edit", IDC_UL_FUT_BUY_NEW, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 56, 66, 60, 12},
            {"Button", IDC_UL_FUT_BUY_UNLIMITED, "", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 124, 68, 10, 10},
            {"Edit", IDC_UL_FUT_BUY_SET, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 146, 66, 56, 12},
            {"Edit", IDC_UL_FUT_BUY_USED, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 206, 66, 56, 12},
            {"Edit", IDC_UL_FUT_BR_BUY_SET, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 266, 66, 56, 12},
            {"Edit", IDC_UL_FUT_BR_BUY_USED, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 326, 66, 56, 12},
            {"Static", -1, "Sell Limit", WS_VISIBLE | SS_LEFT, 14, 82, 40, 8},
            {"Edit", IDC_UL_FUT_SELL_NEW, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 56, 80, 60, 12},
            {"Button", IDC_UL_FUT_SELL_UNLIMITED, "", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 124, 82, 10, 10},
            {"Edit", IDC_UL_FUT_SELL_SET, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 146, 80, 56, 12},
            {"Edit", IDC_UL_FUT_SELL_USED, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 206, 80, 56, 12},
            {"Edit", IDC_UL_FUT_BR_SELL_SET, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 266, 80, 56, 12},
            {"Edit", IDC_UL_FUT_BR_SELL_USED, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 326, 80, 56, 12},
            {"Button", IDC_UL_OPT_GROUP, "OPTIONS", WS_VISIBLE | BS_GROUPBOX, 7, 100, 380, 40},
            {"Static", IDC_UL_OPT_BUY_LABEL, "Buy Limit", WS_VISIBLE | SS_LEFT, 14, 112, 40, 8},
            {"Edit", IDC_UL_OPT_BUY_NEW, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 56, 110, 60, 12},
            {"Button", IDC_UL_OPT_BUY_UNLIMITED, "", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 124, 112, 10, 10},
            {"Edit", IDC_UL_OPT_BUY_SET, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 146, 110, 56, 12},
            {"Edit", IDC_UL_OPT_BUY_USED, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 206, 110, 56, 12},
            {"Edit", IDC_UL_OPT_BR_BUY_SET, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 266, 110, 56, 12},
            {"Edit", IDC_UL_OPT_BR_BUY_USED, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 326, 110, 56, 12},
            {"Static", IDC_UL_OPT_SELL_LABEL, "Sell Limit", WS_VISIBLE | SS_LEFT, 14, 126, 40, 8},
            {"Edit", IDC_UL_OPT_SELL_NEW, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 56, 124, 60, 12},
            {"Button", IDC_UL_OPT_SELL_UNLIMITED, "", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 124, 126, 10, 10},
            {"Edit", IDC_UL_OPT_SELL_SET, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 146, 124, 56, 12},
            {"Edit", IDC_UL_OPT_SELL_USED, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 206, 124, 56, 12},
            {"Edit", IDC_UL_OPT_BR_SELL_SET, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 266, 124, 56, 12},
            {"Edit", IDC_UL_OPT_BR_SELL_USED, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 326, 124, 56, 12},
            {"Button", IDC_UL_MODIFY, "&Modify", WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 120, 146, 50, 14},
            {"Button", IDC_UL_PRINT, "&Print", WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 180, 146, 50, 14},
            {"Static", IDC_UL_STATUS, "", WS_VISIBLE | SS_LEFT, 10, 166, 376, 10},
            {"Edit", IDC_UL_UPLOAD_FILE, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 182, 260, 12},
            {"Button", IDC_UL_UPLOAD_BROWSE, "...", WS_VISIBLE | WS_TABSTOP, 274, 181, 20, 14},
            {"Button", IDC_UL_UPLOAD, "Upload", WS_VISIBLE | WS_TABSTOP, 300, 181, 50, 14},
        };
        // The button that reads OK in this page sends IDC_UL_ASK and not IDOK, so it asks for the
        // chosen user without looking like a wish to close. It starts disabled, as do Modify and
        // Print, and the order is to choose, to ask and then to change.
        t.push_back(userLimits);

        DialogTemplate branchLimits;
        branchLimits.id = IDD_BRANCH_LIMITS;
        branchLimits.caption = "Branch Order Value Limit";
        // The same styles and size as the user page, so both fit one tab area. Changing the size
        // of one page alone would leave a gap or cut off controls where pages share a frame.
        branchLimits.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
        branchLimits.fontFace = "MS Sans Serif";
        branchLimits.fontPoints = 8;
        branchLimits.cx = 394;
        branchLimits.cy = 202;
        {
            const DWORD label = WS_VISIBLE | SS_LEFT;
            // entry is for the limits the user types. ES_NUMBER is left out, so a decimal point
            // can be typed, and with it any other character; the text has to be parsed and checked
            // before it is sent as a limit.
            const DWORD entry = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
            // shown is for values that come back from a query. The fields look alike apart from
            // the read-only state, and code fills them by id.
            const DWORD shown = WS_VISIBLE | WS_BORDER | ES_READONLY;
            const DWORD check = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
            // The same grid idea with two amounts per row, set at 196 and used at 276, since a
            // branch has no parent columns here. Headings of three lines are 24 high and start at
            // 36, so they end at 60, right where the futures frame begins; a fourth line would run
            // into it. The two-line heading starts at 40 and ends at 56. Rows are at 70 and 84,
            // then 44 lower at 114 and 128. The CM and CO buttons start hidden and hold one radio
            // group.
            branchLimits.controls = {
                {"Button", IDC_BL_CM, "CM", WS_GROUP | BS_AUTORADIOBUTTON, 300, 6, 30, 10},
                {"Button", IDC_BL_CO, "CO", BS_AUTORADIOBUTTON, 336, 6, 30, 10},
                {"Static", -1, "Branch Id", label, 10, 8, 34, 8},
                {"ComboBox", IDC_BL_BRANCHES, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 46, 6, 60, 100},
                {"Button", IDC_BL_ASK, "&Ok", WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 112, 5, 40, 14},
                {"Static", -1, "Branch Id", label, 10, 26, 34, 8},
                {"Edit", IDC_BL_BRANCH_ID, "", shown, 46, 24, 50, 12},
                {"Static", -1, "Branch Name", label, 104, 26, 50, 8},
                {"Edit", IDC_BL_BRANCH_NAME, "", shown, 156, 24, 130, 12},
                {"Static", -1, "New Limit Value\n(Rs.in Lakhs )", WS_VISIBLE | SS_CENTER, 80, 40, 70, 16},
                {"Static", -1, "Unlimited", label, 156, 44, 34, 8},
                {"Static", -1, "Set Limit \n Value\n(Rs. in Lakhs )", WS_VISIBLE | SS_CENTER, 196, 36, 70, 24},
                {"Static", -1, "Used Limit \n Value\n(Rs.in Lakhs )", WS_VISIBLE | SS_CENTER, 276, 36, 70, 24},
                {"Button", IDC_BL_FUT_GROUP, "FUTURES", WS_VISIBLE | BS_GROUPBOX, 7, 60, 380, 40},
                {"Static", -1, "Buy Limit Value", label, 14, 72, 60, 8},
                {"Edit", IDC_BL_FUT_BUY_NEW, "", entry, 80, 70, 70, 12},
                {"Button", IDC_BL_FUT_BUY_UNLIMITED, "", check, 166, 72, 10, 10},
                {"Edit", IDC_BL_FUT_BUY_SET, "", shown, 196, 70, 70, 12},
                {"Edit", IDC_BL_FUT_BUY_USED, "", shown, 276, 70, 70, 12},
                {"Static", -1, "Sell Limit Value", label, 14, 86, 60, 8},
                {"Edit", IDC_BL_FUT_SELL_NEW, "", entry, 80, 84, 70, 12},
                {"Button", IDC_BL_FUT_SELL_UNLIMITED, "", check, 166, 86, 10, 10},
                {"Edit", IDC_BL_FUT_SELL_SET, "", shown, 196, 84, 70, 12},
                {"Edit", IDC_BL_FUT_SELL_USED, "", shown, 276, 84, 70, 12},
                {"Button", IDC_BL_OPT_GROUP, "OPTIONS", WS_VISIBLE | BS_GROUPBOX, 7, 104, 380, 40},
                {"Static", IDC_BL_OPT_BUY_LABEL, "Buy Limit Value", label, 14, 116, 60, 8},
                {"Edit", IDC_BL_OPT_BUY_NEW, "", entry, 80, 114, 70, 12},
                {"Button", IDC_BL_OPT_BUY_UNLIMITED, "", check, 166, 116, 10, 10},
                {"Edit", IDC_BL_OPT_BUY_SET, "", shown, 196, 114, 70, 12},
                {"Edit", IDC_BL_OPT_BUY_USED, "", shown, 276, 114, 70, 12},
                {"Static", -1, "Sell Limit Value", label, 14, 130, 60, 8},
                {"Edit", IDC_BL_OPT_SELL_NEW, "", entry, 80, 128, 70, 12},
                {"Button", IDC_BL_OPT_SELL_UNLIMITED, "", check, 166, 130, 10, 10},
                {"Edit", IDC_BL_OPT_SELL_SET, "", shown, 196, 128, 70, 12},
                {"Edit", IDC_BL_OPT_SELL_USED, "", shown, 276, 128, 70, 12},
                {"Button", IDC_BL_MODIFY, "&Modify", WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 120, 150, 50, 14},
                {"Button", IDC_BL_PRINT, "&Print", WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 180, 150, 50, 14},
                {"Static", IDC_BL_STATUS, "", label, 10, 168, 376, 10},
                {"Static", -1, "File", label, 10, 184, 16, 8},
                {"Edit", IDC_BL_UPLOAD_FILE, "", entry, 28, 182, 240, 12},
                {"Button", IDC_BL_UPLOAD_BROWSE, "...", WS_VISIBLE | WS_TABSTOP, 274, 181, 20, 14},
                {"Button", IDC_BL_UPLOAD, "Upload", WS_VISIBLE | WS_TABSTOP, 300, 181, 50, 14},
            };
        }
        t.push_back(branchLimits);

        DialogTemplate collateral;
        collateral.id = IDD_COLLATERAL_LIMIT;
        collateral.caption = "Collateral Limit Setup";
        // The third page of this size. The page holds no Cancel button of its own, so unsaved
        // entries are the concern of the surrounding window when the user leaves.
        collateral.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
        collateral.fontFace = "MS Sans Serif";
        collateral.fontPoints = 8;
        collateral.cx = 394;
        collateral.cy = 202;
        {
            const DWORD label = WS_VISIBLE | SS_LEFT;
            const DWORD shown = WS_VISIBLE | WS_BORDER | ES_READONLY;
            // A code is picked and asked for with the button reading OK, which sends IDC_CLT_ASK.
            // The set, used and remaining fields, 16 units apart at 88, 104 and 120, are
            // read-only, so the remaining limit is a value that code writes; nothing in the
            // template subtracts one from the other. With a set limit of 40 and 15 used, 25 has to
            // be supplied. Modify and Print start disabled, whereas View All is enabled at once
            // and so can be pressed with no code chosen.
            collateral.controls = {
                {"Static", -1, "TM/ Participant Code:", label, 10, 10, 80, 8},
                {"ComboBox", IDC_CLT_CODES, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 92, 8, 80, 120},
                {"Button", IDC_CLT_ASK, "&OK", WS_VISIBLE | WS_TABSTOP, 180, 7, 40, 14},
                {"Static", IDC_CLT_CODE_LABEL, "TM/ Participant Code", label, 10, 32, 90, 8},
                {"Edit", IDC_CLT_CODE, "", shown, 104, 30, 80, 12},
                {"Static", IDC_CLT_NAME_LABEL, "TM/ Participant Name", label, 192, 32, 90, 8},
                {"Edit", IDC_CLT_NAME, "", shown, 284, 30, 100, 12},
                {"Static", -1, "Unlimited", label, 10, 54, 40, 8},
                {"Static", -1, "New Limit Value in Lakhs", label, 60, 54, 100, 8},
                {"Button", IDC_CLT_UNLIMITED, "", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 20, 68, 10, 10},
                {"Edit", IDC_CLT_NEW, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 60, 66, 70, 12},
                {"Static", -1, "Set Limit (Rs. in Lakhs)", label, 10, 90, 110, 8},
                {"Edit", IDC_CLT_SET, "", shown, 124, 88, 70, 12},
                {"Static", -1, "Used Limit (Rs. in Lakhs)", label, 10, 106, 110, 8},
                {"Edit", IDC_CLT_USED, "", shown, 124, 104, 70, 12},
                {"Static", -1, "Remaining Limit (Rs. in Lakhs", label, 10, 122, 110, 8},
                {"Edit", IDC_CLT_REMAINING, "", shown, 124, 120, 70, 12},
                {"Button", IDC_CLT_MODIFY, "&Modify", WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 90, 146, 50, 14},
                {"Button", IDC_CLT_PRINT, "&Print", WS_VISIBLE | WS_DISABLED | WS_TABSTOP, 150, 146, 50, 14},
                {"Button", IDC_CLT_VIEW_ALL, "View &All", WS_VISIBLE | WS_TABSTOP, 210, 146, 50, 14},
                {"Static", IDC_CLT_STATUS, "", label, 10, 170, 376, 10},
            };
        }
        t.push_back(collateral);

        DialogTemplate collateralView;
        collateralView.id = IDD_COLLATERAL_VIEW;
        collateralView.caption = "Collateral Limit View";
        // The view is a popup with its own frame, while the page it shares a subject with is a
        // child. It can stand over other windows and has its own close box.
        collateralView.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        collateralView.fontFace = "MS Sans Serif";
        collateralView.fontPoints = 8;
        collateralView.cx = 300;
        collateralView.cy = 220;
        // Exit uses IDCANCEL, so button, Esc and close box are one command. The read-only fields
        // and the status line are addressed by id, while the two captions share -1, which marks
        // controls that code does not look up; GetDlgItem could not tell several of them apart.
        // The list ends at 26 + 152 = 178, with the buttons at 184 and the status line at 204 to
        // 214 within a height of 220.
        collateralView.controls = {
            {"Static", -1, "PCM ID", WS_VISIBLE | SS_LEFT, 7, 9, 30, 8},
            {"Edit", IDC_CLTV_MEMBER_ID, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 40, 7, 50, 12},
            {"Static", -1, "PCM Name", WS_VISIBLE | SS_LEFT, 100, 9, 40, 8},
            {"Edit", IDC_CLTV_MEMBER_NAME, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 142, 7, 150, 12},
            {"SysListView32", IDC_CLTV_LIST, "",
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 7, 26, 286, 152},
            {"Button", IDC_CLTV_PRINT, "&Print", WS_VISIBLE | WS_TABSTOP, 60, 184, 50, 14},
            {"Button", IDC_CLTV_EXPORT, "&Export", WS_VISIBLE | WS_TABSTOP, 125, 184, 50, 14},
            {"Button", IDCANCEL, "E&xit", WS_VISIBLE | WS_TABSTOP, 190, 184, 50, 14},
            {"Static", IDC_CLTV_STATUS, "", WS_VISIBLE | SS_LEFT, 7, 204, 286, 10},
        };
        t.push_back(collateralView);

        DialogTemplate ordPrcLimitsView;
        ordPrcLimitsView.id = IDD_ORD_PRC_LIMITS_VIEW;
        ordPrcLimitsView.caption = "Contract Descriptors";
        ordPrcLimitsView.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        ordPrcLimitsView.fontFace = "MS Sans Serif";
        ordPrcLimitsView.fontPoints = 8;
        ordPrcLimitsView.cx = 420;
        ordPrcLimitsView.cy = 236;
        {
            const DWORD label = WS_VISIBLE | SS_LEFT;
            const DWORD combo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
            // The typed descriptor fields share this style, so symbol, expiry and strike are all
            // turned to capitals on entry. Letters in a strike price are not refused.
            const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_UPPERCASE;
            // Reuses the descriptor ids 1047, 1040, 1042, 1043 and 1044, but has no market type
            // and no series field, so code written for the full set must allow for 1034 and 1041
            // being absent. The fields run in one row and end with Search and Print. No Exit
            // button is listed; the close box and Esc, as IDCANCEL, are the way out. Several rows
            // can be selected at once, since LVS_SINGLESEL is not set. Search is the default, so
            // Enter in a field starts it.
            ordPrcLimitsView.controls = {
                {"Static", -1, "Instrument", label, 7, 7, 50, 8},
                {"ComboBox", 1047, "", combo | CBS_SORT | CBS_UPPERCASE, 7, 17, 56, 100},
                {"Static", -1, "Symbol", label, 68, 7, 56, 8},
                {"Edit", 1040, "", edit, 68, 17, 60, 12},
                {"Static", -1, "Expiry Date", label, 132, 7, 56, 8},
                {"Edit", 1042, "", edit, 132, 17, 60, 12},
                {"Static", -1, "Strike Price", label, 196, 7, 50, 8},
                {"Edit", 1043, "", edit, 196, 17, 50, 12},
                {"Static", -1, "Option Type", label, 250, 7, 50, 8},
                {"ComboBox", 1044, "", combo, 250, 17, 50, 80},
                {"Button", IDC_OPLV_SEARCH, "&Search", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 306, 16, 50, 14},
                {"Button", IDC_OPLV_PRINT, "&Print", WS_VISIBLE | WS_TABSTOP, 362, 16, 50, 14},
                {"SysListView32", IDC_OPLV_LIST, "",
                 WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 7, 36, 406, 193},
            };
        }
        t.push_back(ordPrcLimitsView);

        DialogTemplate ordPrcLimits;
        ordPrcLimits.id = IDD_ORD_PRC_LIMITS;
        ordPrcLimits.caption = "Order Price Limits";
        // A smaller page, 250 by 140, as is the spread page after it. The two share their size so
        // that they can replace each other in one place.
        ordPrcLimits.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
        ordPrcLimits.fontFace = "MS Sans Serif";
        ordPrcLimits.fontPoints = 8;
        ordPrcLimits.cx = 250;
        ordPrcLimits.cy = 140;
        {
            const DWORD label = WS_VISIBLE | SS_LEFT;
            const DWORD combo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
            // The mode combo decides how the same two fields are to be read: a maximum of 10 is an
            // amount in one mode and ten per cent in the other. The fields have no ES_NUMBER,
            // which would refuse the decimal point. The combos are filled in code and left
            // unsorted, so an index follows the order of filling. View is the default button and
            // Set is not, so Enter in a field shows the limits and does not change them.
            ordPrcLimits.controls = {
                {"Static", -1, "Instrument", label, 10, 10, 60, 8},
                {"ComboBox", IDC_OPL_INSTRUMENT, "", combo | CBS_UPPERCASE, 90, 8, 70, 100},
                {"Static", -1, "Buy or Sell", label, 10, 28, 70, 8},
                {"ComboBox", IDC_OPL_SIDE, "", combo, 90, 26, 70, 60},
                {"Static", -1, "Absolute or Percentage", label, 10, 46, 78, 8},
                {"ComboBox", IDC_OPL_MODE, "", combo, 90, 44, 70, 60},
                {"Static", -1, "Minimum ", label, 10, 64, 60, 8},
                {"Edit", IDC_OPL_MINIMUM, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 90, 62, 70, 12},
                {"Static", -1, "Maximum ", label, 10, 82, 60, 8},
                {"Edit", IDC_OPL_MAXIMUM, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 90, 80, 70, 12},
                {"Button", IDC_OPL_CHECK, "&Check Limit", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 170, 80, 70, 10},
                {"Button", IDC_OPL_VIEW, "V&iew", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 60, 100, 50, 14},
                {"Button", IDC_OPL_SET, "S&et", WS_VISIBLE | WS_TABSTOP, 120, 100, 50, 14},
                {"Static", IDC_OPL_STATUS, "", label, 10, 122, 230, 10},
            };
        }
        t.push_back(ordPrcLimits);

        DialogTemplate spdOrdLim;
        spdOrdLim.id = IDD_SPD_ORD_LIM;
        spdOrdLim.caption = "Spread Order Price Limits";
        spdOrdLim.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
        spdOrdLim.fontFace = "MS Sans Serif";
        spdOrdLim.fontPoints = 8;
        spdOrdLim.cx = 250;
        spdOrdLim.cy = 140;
        {
            const DWORD label = WS_VISIBLE | SS_LEFT;
            const DWORD box = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
            // Both price rows use this style, without ES_NUMBER, so decimals can be typed; the
            // quantity field below spells out its own style to add it.
            const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
            // Rows 18 units apart: fields at 10, 28, 46 and 64. The first two rows have a tick box
            // with no text and a separate label beside it; clicking that label does not toggle the
            // box. The quantity and value rows are hidden and disabled, so using them takes both
            // showing and enabling, for the box and for the field. Check Limits is hidden but not
            // disabled, so showing it is enough. A value in lacs counts units of 100,000: an entry
            // of 2.5 is 250,000.
            spdOrdLim.controls = {
                {"Button", IDC_SOL_BUY_ON, "", box, 10, 12, 10, 10},
                {"Static", -1, "BSP PD", label, 24, 12, 60, 8},
                {"Edit", IDC_SOL_BUY, "", edit, 90, 10, 70, 12},
                {"Button", IDC_SOL_SELL_ON, "", box, 10, 30, 10, 10},
                {"Static", -1, "SSP PD", label, 24, 30, 60, 8},
                {"Edit", IDC_SOL_SELL, "", edit, 90, 28, 70, 12},
                {"Button", IDC_SOL_QUANTITY_ON, "Quantity", WS_DISABLED | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 48, 74, 10},
                {"Edit", IDC_SOL_QUANTITY, "", WS_DISABLED | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER, 90, 46, 70, 12},
                {"Button", IDC_SOL_VALUE_ON, "Order Value(in lacs)", WS_DISABLED | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 66, 78, 10},
                {"Edit", IDC_SOL_VALUE, "", WS_DISABLED | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 90, 64, 70, 12},
                {"Button", IDC_SOL_CHECK, "&Check Limits", WS_TABSTOP | BS_AUTOCHECKBOX, 170, 66, 70, 10},
                {"Button", IDC_SOL_SET, "S&et", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 100, 90, 50, 14},
                {"Static", IDC_SOL_STATUS, "", label, 10, 116, 230, 10},
            };
        }
        t.push_back(spdOrdLim);

        DialogTemplate ordLim;
        ordLim.id = IDD_ORDER_LIMITS;
        ordLim.caption = "Order Limits";
        // A child page again, yet it lists a button with IDCANCEL, hidden at the start. Showing
        // that button makes sense where the page stands without a frame that closes it.
        ordLim.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
        ordLim.fontFace = "MS Sans Serif";
        ordLim.fontPoints = 8;
        ordLim.cx = 270;
        ordLim.cy = 200;
        {
            const DWORD label = WS_VISIBLE | SS_LEFT;
            const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
            const DWORD box = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
            // BS_PUSHBUTTON has the value 0, so it adds nothing to the bits and states in words
            // that the button is not the default. No button on this page has the default style.
            const DWORD push = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
            // Two panels with one layout, the right one 132 units further along: frames at 6 and
            // 138, labels at 12 and 144, fields at 84 and 216, Set buttons at 40 and 172. Each
            // frame is 126 wide, which leaves a gap of 6 between them. Change a place in one and
            // add 132 for the other. Each panel has its own Unlimited box and Set button, so the
            // two limits can be sent apart. Quantity takes digits alone by ES_NUMBER, value does
            // not, as lacs may have decimals.
            ordLim.controls = {
                {"Button", IDC_OL_CM, "CM", WS_TABSTOP | BS_AUTORADIOBUTTON | WS_GROUP, 200, 4, 30, 10},
                {"Button", IDC_OL_CO, "CO", WS_TABSTOP | BS_AUTORADIOBUTTON, 232, 4, 30, 10},
                {"Static", IDC_OL_USER_LABEL, "User ID", label, 10, 10, 40, 8},
                {"ComboBox", IDC_OL_USERS, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 60,
                 8, 70, 80},
                {"Button", IDC_OL_CHECK, "&Check Limits", WS_TABSTOP | BS_PUSHBUTTON, 140, 7, 60, 14},
                {"Button", -1, "Order Limits", WS_VISIBLE | BS_GROUPBOX, 6, 26, 126, 86},
                {"Static", -1, "Order &Value (in lacs)", label, 12, 40, 70, 8},
                {"Edit", IDC_OL_VALUE, "", edit, 84, 38, 42, 12},
                {"Static", -1, "Order &Quantity", label, 12, 56, 70, 8},
                {"Edit", IDC_OL_QUANTITY, "", edit | ES_NUMBER, 84, 54, 42, 12},
                {"Button", IDC_OL_UNLIMITED, "&Unlimited", box, 12, 72, 60, 10},
                {"Button", IDC_OL_SET, "&Set", push, 40, 90, 50, 14},
                {"Button", IDC_OL_SPD_GROUP, "Spread Order Limits", WS_VISIBLE | BS_GROUPBOX, 138, 26, 126, 86},
                {"Static", IDC_OL_SPD_VALUE_LABEL, "Order Value (in lacs)", label, 144, 40, 70, 8},
                {"Edit", IDC_OL_SPD_VALUE, "", edit, 216, 38, 42, 12},
                {"Static", IDC_OL_SPD_QUANTITY_LABEL, "Order Quantity", label, 144, 56, 70, 8},
                {"Edit", IDC_OL_SPD_QUANTITY, "", edit | ES_NUMBER, 216, 54, 42, 12},
                {"Button", IDC_OL_SPD_UNLIMITED, "&Unlimited", box, 144, 72, 60, 10},
                {"Button", IDC_OL_SET_SPREAD, "S&et Spread", push, 172, 90, 50, 14},
                {"Static", IDC_OL_STATUS, "", label, 10, 118, 254, 10},
                {"Button", -1, "Upload", WS_VISIBLE | BS_GROUPBOX, 6, 134, 258, 40},
                {"Static", -1, "File", label, 12, 152, 20, 8},
                {"Edit", IDC_OL_UPLOAD_FILE, "", edit, 34, 150, 150, 12},
                {"Button", IDC_OL_UPLOAD_BROWSE, "...", push, 188, 149, 16, 14},
                {"Button", IDC_OL_UPLOAD, "Upload", push, 210, 149, 48, 14},
                {"Button", IDCANCEL, "E&xit", WS_TABSTOP | BS_PUSHBUTTON, 210, 180, 48, 14},
            };
        }
        t.push_back(ordLim);

        DialogTemplate mpp;
        mpp.id = IDD_MPP_SAVE;
        mpp.caption = "MPP";
        // The smallest of the child pages. Its Set button carries IDOK, so a host that forwards
        // Enter as IDOK triggers the setting of the value.
        mpp.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
        mpp.fontFace = "MS Sans Serif";
        mpp.fontPoints = 8;
        mpp.cx = 200;
        mpp.cy = 90;
        // The percentage is plain text: the per cent sign is a static to its right, so the field
        // should hold 2.5 and not 2.5%. Nothing in the template limits the number to a range. CM
        // and CO start hidden and need code to show them. Set is the default button, and the
        // status line below it, at 70, is where the outcome can be written without opening a
        // message box.
        mpp.controls = {
            {"Button", IDC_MPP_CM, "CM", WS_TABSTOP | BS_AUTORADIOBUTTON | WS_GROUP, 130, 4, 30, 10},
            {"Button", IDC_MPP_CO, "CO", WS_TABSTOP | BS_AUTORADIOBUTTON, 162, 4, 30, 10},
            {"Static", -1, "MPP", WS_VISIBLE | SS_LEFT, 20, 24, 30, 8},
            {"Edit", IDC_MPP_PERCENT, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 56, 22, 40, 12},
            {"Static", -1, "%", WS_VISIBLE | SS_LEFT, 100, 24, 10, 8},
            {"Button", IDOK, "&Set", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 56, 44, 50, 14},
            {"Static", IDC_MPP_STATUS, "", WS_VISIBLE | SS_LEFT, 10, 70, 180, 10},
        };
        t.push_back(mpp);

        // One body makes both kill switch dialogs. The first pass, with member false, adds
        // IDD_KILL_SWITCH and the second adds IDD_MEMBER_KILL_SWITCH. The object is declared
        // inside the loop, so each pass starts from a fresh template and nothing set in the first
        // leaks into the second. Layout changes made here affect both; whatever must differ has to
        // depend on member.
        for (const bool member : {false, true}) {
            DialogTemplate kill;
            kill.id = member ? IDD_MEMBER_KILL_SWITCH : IDD_KILL_SWITCH;
            kill.caption = member ? "Trading Member Kill Switch" : "Kill Switch";
            kill.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
            kill.fontFace = "MS Sans Serif";
            kill.fontPoints = 8;
            kill.cx = 240;
            kill.cy = 90;
            // The default style is the point that differs: it is on Yes in the plain dialog and on
            // No in the member one. That style follows the focus when it lands on a push button,
            // and Yes comes first in tab order in both, so which button Enter presses also depends
            // on where the handler puts the first focus. Keep the two conditions opposite, so that
            // one button has the default style in each version. The question is empty here and is
            // written by code, in a space of 216 by 36.
            kill.controls = {
                {"Button", -1, "", WS_VISIBLE | BS_GROUPBOX, 6, 4, 228, 56},
                {"Static", IDC_KS_QUESTION, "", WS_VISIBLE | SS_CENTER, 12, 16, 216, 36},
                {"Button", IDOK, "&Yes", WS_VISIBLE | WS_TABSTOP | (member ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON), 60, 68, 50, 14},
                {"Button", IDCANCEL, "&No", WS_VISIBLE | WS_TABSTOP | (member ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 130, 68, 50, 14},
            };
            t.push_back(kill);
        }

        // Built the same way as the pair above. With modification false the first pass adds the
        // cancellation dialog, and the second adds the modification one, so the table's order is
        // not that of the command ids.
        for (const bool modification : {false, true}) {
            DialogTemplate bulk;
            bulk.id = modification ? IDD_BULK_TRADE_MODIFY : IDD_BULK_TRADE_CANCEL;
            bulk.caption = modification ? "Bulk Trade Modification" : "Bulk Trade Cancellation";
            bulk.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
            bulk.fontFace = "MS Sans Serif";
            bulk.fontPoints = 8;
            bulk.cx = 260;
            bulk.cy = 80;
            // Browse and Upload have separate ids in the two versions, IDC_BTC_ for cancelling and
            // IDC_BTM_ for modifying, while the path field and the status line share IDC_BT_PATH
            // and IDC_BT_STATUS. The command alone therefore tells which action is meant, and code
            // that reads the path or writes the status works for both. The path field scrolls, so
            // a path longer than its 170 units can be entered. Upload is the default, so Enter in
            // the path field starts it.
            bulk.controls = {
                {"Static", -1, "File Path", WS_VISIBLE | SS_LEFT, 8, 12, 40, 8},
                {"Edit", IDC_BT_PATH, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 50, 10, 170, 12},
                {"Button", modification ? IDC_BTM_BROWSE : IDC_BTC_BROWSE, ".....", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                 224, 9, 28, 14},
                {"Button", modification ? IDC_BTM_UPLOAD : IDC_BTC_UPLOAD, "&Upload",
                 WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 70, 32, 50, 14},
                {"Button", IDCANCEL, "&Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 140, 32, 50, 14},
                {"Static", IDC_BT_STATUS, "", WS_VISIBLE | SS_LEFT, 8, 58, 244, 10},
            };
            t.push_back(bulk);
        }

        DialogTemplate unlockUser;
        unlockUser.id = IDD_UNLOCK_USER;
        unlockUser.caption = "Unlock User";
        unlockUser.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        unlockUser.fontFace = "MS Sans Serif";
        unlockUser.fontPoints = 8;
        unlockUser.cx = 230;
        unlockUser.cy = 178;
        // IDOK belongs to Get Details and not to the final step: a handler that ends the dialog on
        // IDOK would close it before Send Request could be used. Enter therefore looks up the
        // user. The addresses are read-only, and the secondary list has neither a header nor a tab
        // stop, yet needs an inserted column before its rows show. The reasons are sorted as text
        // and put in capitals, so the chosen one should be known by its text or item data and not
        // by the order of adding.
        unlockUser.controls = {
            {"Static", -1, "User ID", WS_VISIBLE | SS_LEFT, 10, 10, 60, 8},
            {"ComboBox", IDC_UNLOCK_USER_ID, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 80,
             8, 80, 80},
            {"Button", IDOK, "&Get Details", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 168, 7, 55, 14},
            {"Static", -1, "Primary IP", WS_VISIBLE | SS_LEFT, 10, 30, 60, 8},
            {"Edit", IDC_UNLOCK_PRIMARY, "", WS_VISIBLE | WS_BORDER | ES_READONLY, 80, 28, 80, 13},
            {"Static", -1, "Secondary IPs", WS_VISIBLE | SS_LEFT, 10, 48, 60, 8},
            {"SysListView32", IDC_UNLOCK_SECONDARY, "",
             WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL, 80, 46, 80, 60},
            {"Static", -1, "Reason for unlocking:", WS_VISIBLE | SS_LEFT, 10, 114, 68, 8},
            {"ComboBox", IDC_UNLOCK_REASON, "",
             WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT | CBS_UPPERCASE, 80, 112, 100, 60},
            {"Static", IDC_UNLOCK_MESSAGE, "", WS_VISIBLE | SS_LEFT, 7, 134, 216, 16},
            {"Button", IDC_UNLOCK_SEND, "&Send Request", WS_VISIBLE | WS_TABSTOP, 50, 157, 60, 14},
            {"Button", IDCANCEL, "E&xit", WS_VISIBLE | WS_TABSTOP, 120, 157, 60, 14},
        };
        t.push_back(unlockUser);

        DialogTemplate buyBack;
        buyBack.id = IDD_BUY_BACK;
        buyBack.caption = "Buy Back Trades";
        buyBack.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        buyBack.fontFace = "MS Sans Serif";
        buyBack.fontPoints = 8;
        buyBack.cx = 440;
        buyBack.cy = 226;
        // The list takes the full width, 7 to 433 of 440. Symbol and series are statics filled by
        // code beside fixed captions, so they cannot be selected or copied as the read-only fields
        // elsewhere can. Print and Exit have their own ids and no button has the default style.
        // Exit sends IDC_BUY_BACK_EXIT, whereas Esc and the close box send IDCANCEL, so a modeless
        // version has to destroy the window in both cases.
        buyBack.controls = {
            {"SysListView32", IDC_BUY_BACK_LIST, "",
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 7, 7, 426, 170},
            {"Static", -1, "Symbol", WS_VISIBLE | SS_LEFT, 7, 184, 26, 8},
            {"Static", IDC_BUY_BACK_SYMBOL, "", WS_VISIBLE | SS_LEFT, 36, 184, 50, 8},
            {"Static", -1, "Series", WS_VISIBLE | SS_LEFT, 92, 184, 24, 8},
            {"Static", IDC_BUY_BACK_SERIES, "", WS_VISIBLE | SS_LEFT, 118, 184, 20, 8},
            {"Static", IDC_BUY_BACK_STATUS, "", WS_VISIBLE | SS_LEFT, 7, 198, 260, 8},
            {"Button", IDC_BUY_BACK_PRINT, "&Print", WS_VISIBLE | WS_TABSTOP, 323, 205, 50, 14},
            {"Button", IDC_BUY_BACK_EXIT, "E&xit", WS_VISIBLE | WS_TABSTOP, 383, 205, 50, 14},
        };
        t.push_back(buyBack);

        DialogTemplate saveTheme;
        saveTheme.id = IDD_SAVE_THEME;
        saveTheme.caption = "Save Theme";
        saveTheme.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        saveTheme.fontFace = "MS Sans Serif";
        saveTheme.fontPoints = 8;
        saveTheme.cx = 186;
        saveTheme.cy = 62;
        // The name is free text: nothing here refuses an empty name, one in use or characters that
        // a file name cannot hold, so OK has to check before it saves. The field scrolls, so its
        // 104 units do not limit the length. The buttons run from 38 to 88 and from 98 to 148,
        // which centres the pair in the width of 186, as 38 are left at either side.
        saveTheme.controls = {
            {"Static", IDC_SAVE_THEME_LABEL, "Save Theme As:", WS_VISIBLE | SS_LEFT, 10, 10, 60, 8},
            {"Edit", IDC_SAVE_THEME_NAME, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 72, 8, 104, 13},
            {"Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 38, 38, 50, 14},
            {"Button", IDCANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP, 98, 38, 50, 14},
        };
        t.push_back(saveTheme);

        DialogTemplate orderDefaults;
        orderDefaults.id = IDD_ORDER_ENTRY_DEFAULT;
        orderDefaults.caption = "Order Entry Default";
        orderDefaults.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        orderDefaults.fontFace = "MS Sans Serif";
        orderDefaults.fontPoints = 8;
        orderDefaults.cx = 262;
        orderDefaults.cy = 262;
        // Three radio sets live here: Enable and Disable, the three quantity choices, and the two
        // self trade options. WS_GROUP on the first of each opens it, and on the next control
        // after it closes it. If the marks were lost and the sets merged, picking a quantity would
        // clear Enable or Disable. Tab order follows the list and not the screen: the PAN field at
        // 182 comes after the self trade buttons at 210. The market, account and currency controls
        // start hidden, and the currency frame has to be shown with its box and field.
        orderDefaults.controls = {
            {"Static", IDC_OED_MARKET_LABEL, "Market", SS_LEFT, 150, 10, 30, 8},
            {"ComboBox", IDC_OED_MARKET, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 184, 8, 66, 40},
            {"Button", IDC_OED_ENABLE, "&Enable", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 10, 9, 44, 10},
            {"Button", IDC_OED_DISABLE, "&Disable", WS_VISIBLE | BS_AUTORADIOBUTTON, 60, 9, 44, 10},
            {"Button", -1, "Save Previous Order Details ", WS_VISIBLE | WS_GROUP | BS_GROUPBOX, 7, 24, 120, 38},
            {"Button", IDC_OED_KEEP_ACCOUNT, "&Account No.", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 14, 35, 100, 10},
            {"Button", IDC_OED_KEEP_PARTICIPANT, "&Participant", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 14, 48, 100,
             10},
            {"Button", IDC_OED_COL_ORDER, "COL Order", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 136, 35, 100, 10},
            {"Button", IDC_OED_ACCOUNT_WARNING, "&Client A/C check warning required",
             WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 68, 160, 10},
            {"Static", -1, "Market Type", WS_VISIBLE | SS_LEFT, 10, 86, 50, 8},
            {"ComboBox", IDC_OED_MARKET_TYPE, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 64, 84, 64,
             70},
            {"Static", -1, "Pro-Cli", WS_VISIBLE | SS_LEFT, 136, 86, 30, 8},
            {"ComboBox", IDC_OED_PRO_CLIENT, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 170, 84, 50,
             40},
            {"Static", IDC_OED_ACCOUNT_LABEL, "Account No.", SS_LEFT, 10, 104, 50, 8},
            {"ComboBox", IDC_OED_ACCOUNT, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
             64, 102, 64, 80},
            {"Button", -1, "Quantity", WS_VISIBLE | BS_GROUPBOX, 7, 120, 120, 56},
            {"Button", IDC_OED_QTY_MKT_WATCH, "MKT WATCH", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 14,
             131, 70, 10},
            {"Button", IDC_OED_QTY_REG_LOT, "REG LOT", WS_VISIBLE | BS_AUTORADIOBUTTON, 14, 144, 70, 10},
            {"Button", IDC_OED_QTY_DEFAULT, "DEFAULT QTY", WS_VISIBLE | BS_AUTORADIOBUTTON, 14, 157, 68, 10},
            {"Edit", IDC_OED_QTY_DEFAULT_EDIT, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, 84,
             155, 41, 13},
            {"Button", IDC_OED_CURRENCY_GROUP, "Currency Combination", BS_GROUPBOX, 134, 120, 120, 32},
            {"Button", IDC_OED_CURRENCY_CHECK, "DEFAULT QTY", WS_TABSTOP | BS_AUTOCHECKBOX, 140, 133, 60, 10},
            {"Edit", IDC_OED_CURRENCY_QTY, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 202, 131, 46, 13},
            {"Static", IDC_OED_REMARKS_LABEL, "Remarks", WS_VISIBLE | SS_LEFT, 10, 184, 40, 8},
            {"Edit", IDC_OED_REMARKS, "", WS_VISIBLE | WS_BORDER | WS_DISABLED | ES_AUTOHSCROLL, 64, 182, 96, 13},
            {"Button", -1, "Self Trade Prevention Option", WS_VISIBLE | BS_GROUPBOX, 7, 200, 248, 24},
            {"Button", IDC_OED_STP_PASSIVE, "Cancel Passive Order",
             WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 14, 210, 100, 10},
            {"Button", IDC_OED_STP_ACTIVE, "Cancel Active Order", WS_VISIBLE | BS_AUTORADIOBUTTON, 136, 210, 100, 10},
            {"Static", IDC_OED_PAN_LABEL, "PRO PAN", WS_VISIBLE | WS_GROUP | SS_LEFT, 166, 184, 34, 8},
            {"Edit", IDC_OED_PAN, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 202, 182, 52,
             13},
            {"Button", IDC_OED_SLICING, "E&nable user level order slicing", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
             10, 228, 150, 10},
            {"Static", IDC_OED_STATUS, "", WS_VISIBLE | SS_LEFT | SS_SUNKEN, 7, 244, 140, 12},
            {"Button", IDC_OED_SAVE, "&Save", WS_VISIBLE | WS_TABSTOP, 152, 243, 48, 14},
            {"Button", IDC_OED_EXIT, "E&xit", WS_VISIBLE | WS_TABSTOP, 206, 243, 48, 14},
        };
        // Save has its own id and leaves open whether the dialog closes after it. Exit likewise,
        // so three commands, save, exit and IDCANCEL, have to be handled.
        t.push_back(orderDefaults);

        // The exercise sheet's status page: contract, ids, search choices and the list.
        const DWORD exTab = WS_VISIBLE | WS_TABSTOP;
        const DWORD exEdit = exTab | WS_BORDER | ES_AUTOHSCROLL | ES_UPPERCASE;
        const DWORD exDrop = exTab | WS_VSCROLL | CBS_DROPDOWNLIST;
        // CBS_DROPDOWN with CBS_AUTOHSCROLL, for the account: it can be picked or typed, and may
        // be longer than the 60-unit box. CBS_UPPERCASE converts what is typed, and the strings
        // added to the list too.
        const DWORD exCombo = exTab | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_UPPERCASE;
        DialogTemplate exStatus;
        exStatus.id = IDD_EXPL_STATUS;
        exStatus.caption = "Exercise/Pos.Liquidation";
        // DS_CONTROL marks the page as a part of a larger dialog: the parent's Tab and mnemonics
        // then move through the page's controls as if they were its own. Without a WS_CAPTION
        // style no title bar is drawn, but the caption text is still stored in the template, and a
        // property sheet can use it for the tab.
        exStatus.style = WS_CHILD | DS_CONTROL | DS_SETFONT;
        exStatus.fontFace = "MS Sans Serif";
        exStatus.fontPoints = 8;
        exStatus.cx = 420;
        exStatus.cy = 250;
        // Two radio groups, EX with PL and Outstanding Requests with Activity Log; WS_GROUP on the
        // static Mkt Type closes the second. Branch and User add ES_NUMBER to the shared style,
        // the other ids accept letters. The list takes one row at a time, which suits passing a
        // single request on to the entry page. Fetch is the default, so Enter in a search field
        // fetches. Exit sends 1135 and not IDCANCEL.
        exStatus.controls = {
            {"Button", 1090, "EX", exTab | WS_GROUP | BS_AUTORADIOBUTTON, 7, 7, 30, 10},
            {"Button", 1091, "PL", WS_VISIBLE | BS_AUTORADIOBUTTON, 40, 7, 30, 10},
            {"Button", 1092, "Outstanding Requests", exTab | WS_GROUP | BS_AUTORADIOBUTTON, 80, 7, 90, 10},
            {"Button", 1093, "Activity Log", WS_VISIBLE | BS_AUTORADIOBUTTON, 172, 7, 60, 10},
            {"Static", -1, "Mkt Type", WS_VISIBLE | WS_GROUP | SS_LEFT, 7, 22, 40, 8},
            {"ComboBox", 1034, "", exDrop, 7, 31, 50, 60},
            {"Static", -1, "Instrument", WS_VISIBLE | SS_LEFT, 60, 22, 40, 8},
            {"ComboBox", 1047, "", exDrop, 60, 31, 50, 80},
            {"Static", -1, "Symbol", WS_VISIBLE | SS_LEFT, 113, 22, 40, 8},
            {"Edit", 1040, "", exEdit, 113, 31, 55, 12},
            {"Static", -1, "Expiry", WS_VISIBLE | SS_LEFT, 171, 22, 40, 8},
            {"Edit", 1042, "", exEdit, 171, 31, 50, 12},
            {"Static", -1, "Strike", WS_VISIBLE | SS_LEFT, 224, 22, 40, 8},
            {"Edit", 1043, "", exEdit, 224, 31, 45, 12},
            {"Static", -1, "Opt.Type", WS_VISIBLE | SS_LEFT, 272, 22, 40, 8},
            {"ComboBox", 1044, "", exDrop, 272, 31, 40, 60},
            {"Static", -1, "Close Price", WS_VISIBLE | SS_LEFT, 316, 22, 45, 8},
            {"Edit", 1101, "", WS_VISIBLE | WS_BORDER | WS_DISABLED | ES_AUTOHSCROLL, 316, 31, 55, 12},
            {"Static", 1104, "CMId", WS_VISIBLE | SS_LEFT, 7, 48, 30, 8},
            {"Edit", 1097, "", exEdit, 7, 57, 40, 12},
            {"Static", -1, "TMId", WS_VISIBLE | SS_LEFT, 50, 48, 30, 8},
            {"Edit", 1098, "", exEdit, 50, 57, 40, 12},
            {"Static", 1109, "Branch", WS_VISIBLE | SS_LEFT, 93, 48, 30, 8},
            {"Edit", 1096, "", exEdit | ES_NUMBER, 93, 57, 30, 12},
            {"Static", 1110, "User", WS_VISIBLE | SS_LEFT, 126, 48, 30, 8},
            {"Edit", 1095, "", exEdit | ES_NUMBER, 126, 57, 35, 12},
            {"Static", -1, "ExPl No.", WS_VISIBLE | SS_LEFT, 164, 48, 40, 8},
            {"Edit", 1094, "", exEdit, 164, 57, 75, 12},
            {"Static", -1, "Pro/Cli", WS_VISIBLE | SS_LEFT, 242, 48, 40, 8},
            {"ComboBox", 1099, "", exDrop, 242, 57, 77, 80},
            {"Static", -1, "Account", WS_VISIBLE | SS_LEFT, 322, 48, 40, 8},
            {"ComboBox", 1100, "", exCombo, 322, 57, 60, 80},
            {"SysListView32", 1102, "",
             exTab | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 7, 74, 406,
             130},
            {"Static", 1131, "", WS_VISIBLE | SS_LEFT, 7, 208, 200, 8},
            {"Static", 1132, "", WS_VISIBLE | SS_LEFT, 7, 220, 406, 8},
            {"Button", 1111, "&Fetch", exTab | BS_DEFPUSHBUTTON, 150, 232, 50, 14},
            {"Button", 1018, "&Add", exTab, 205, 232, 50, 14},
            {"Button", 1103, "&Print", exTab, 260, 232, 50, 14},
            {"Button", 1135, "&Exit", exTab, 315, 232, 50, 14},
        };
        t.push_back(exStatus);

        // The exercise sheet's entry page: the selection it came from, the request's contract and
        // fields, and Save, Modify, Delete and Exit.
        DialogTemplate exEntry;
        // The entry page repeats the size and styles of the status page. Control ids are unique
        // within one window and not across the two: 1099 is a combo box there and a caption here,
        // 1102 is the list there and a caption here, and 1111 is Fetch there and a static here.
        // Look a control up through the handle of its own page; a message sent by number to the
        // wrong one reaches a control of another kind.
        exEntry.id = IDD_EXPL_ENTRY;
        exEntry.caption = "Exercise/Pos.Liquidation";
        exEntry.style = WS_CHILD | DS_CONTROL | DS_SETFONT;
        exEntry.fontFace = "MS Sans Serif";
        exEntry.fontPoints = 8;
        exEntry.cx = 420;
        exEntry.cy = 250;
        // Sunken statics look like fields but take neither focus nor input. Here they show the
        // selected row's values, apart from the entry fields below them, so the user can compare
        // the two.
        const DWORD exStatic = WS_VISIBLE | SS_LEFT | SS_SUNKEN;
        // The radio buttons at the top have no WS_TABSTOP, so Tab passes over the two pairs,
        // though the mouse can still use them. The market type has two controls at 7, 71: a
        // disabled field that is visible and a combo that is hidden, and code has to swap them if
        // the choice is to be open. Field 1122 is hidden as well. WS_GROUP on Pro closes the Do EX
        // pair, so ticking Pro leaves that choice alone. Save sends 3, and Exit sends IDCANCEL.
        exEntry.controls = {
            {"Button", 1090, "EX", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 7, 7, 30, 10},
            {"Button", 1091, "PL", WS_VISIBLE | BS_AUTORADIOBUTTON, 40, 7, 30, 10},
            {"Button", 1092, "Outstanding Requests", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 80, 7, 90, 10},
            {"Button", 1093, "Activity Log", WS_VISIBLE | BS_AUTORADIOBUTTON, 172, 7, 60, 10},
            {"Static", 1099, "CMId", WS_VISIBLE | WS_GROUP | SS_LEFT, 7, 22, 30, 8},
            {"Static", 1116, "", exStatic, 7, 31, 40, 10},
            {"Static", 1101, "TMId", WS_VISIBLE | SS_LEFT, 50, 22, 30, 8},
            {"Static", 1117, "", exStatic, 50, 31, 40, 10},
            {"Static", -1, "Branch", WS_VISIBLE | SS_LEFT, 93, 22, 30, 8},
            {"Static", 1118, "", exStatic, 93, 31, 30, 10},
            {"Static", 1102, "User", WS_VISIBLE | SS_LEFT, 126, 22, 30, 8},
            {"Static", 1119, "", exStatic, 126, 31, 35, 10},
            {"Static", -1, "ExPl No.", WS_VISIBLE | SS_LEFT, 164, 22, 40, 8},
            {"Static", 1120, "", exStatic, 164, 31, 75, 10},
            {"ComboBox", 1121, "", WS_VISIBLE | WS_DISABLED | WS_VSCROLL | CBS_DROPDOWNLIST, 242, 31, 77, 40},
            {"Static", 1111, "", exStatic, 322, 31, 60, 10},
            {"Static", 1105, "", exStatic, 7, 45, 50, 10},
            {"Static", 1109, "", exStatic, 60, 45, 55, 10},
            {"Static", 1106, "", exStatic, 118, 45, 50, 10},
            {"Static", 1107, "", exStatic, 171, 45, 45, 10},
            {"Static", 1108, "", exStatic, 219, 45, 30, 10},
            {"Static", 1112, "", exStatic, 322, 45, 60, 10},
            {"Static", -1, "Mkt Type", WS_VISIBLE | SS_LEFT, 7, 62, 40, 8},
            {"Edit", 1142, "", WS_VISIBLE | WS_BORDER | WS_DISABLED, 7, 71, 50, 12},
            {"ComboBox", 1034, "", WS_VSCROLL | CBS_DROPDOWNLIST, 7, 71, 50, 60},
            {"Static", -1, "Instrument", WS_VISIBLE | SS_LEFT, 60, 62, 40, 8},
            {"ComboBox", 1047, "", exDrop | WS_GROUP, 60, 71, 50, 80},
            {"Static", -1, "Symbol", WS_VISIBLE | SS_LEFT, 113, 62, 40, 8},
            {"Edit", 1040, "", exEdit, 113, 71, 55, 12},
            {"Static", -1, "Expiry", WS_VISIBLE | SS_LEFT, 171, 62, 40, 8},
            {"Edit", 1042, "", exEdit, 171, 71, 50, 12},
            {"Static", -1, "Strike", WS_VISIBLE | SS_LEFT, 224, 62, 40, 8},
            {"Edit", 1043, "", exEdit, 224, 71, 45, 12},
            {"Static", -1, "Opt.Type", WS_VISIBLE | SS_LEFT, 272, 62, 40, 8},
            {"ComboBox", 1044, "", exDrop, 272, 71, 40, 60},
            {"Button", 1114, "Do EX", exTab | WS_GROUP | BS_AUTORADIOBUTTON, 7, 92, 40, 10},
            {"Button", 1115, "Dont EX", WS_VISIBLE | BS_AUTORADIOBUTTON, 50, 92, 45, 10},
            {"Button", 1110, "Pro", exTab | WS_GROUP | BS_AUTOCHECKBOX, 100, 92, 30, 10},
            {"Static", -1, "Account", WS_VISIBLE | SS_LEFT, 7, 108, 40, 8},
            {"ComboBox", 1100, "", exCombo, 7, 117, 60, 80},
            {"Static", -1, "Participant", WS_VISIBLE | SS_LEFT, 70, 108, 50, 8},
            {"Edit", 1124, "", exEdit, 70, 117, 60, 12},
            {"Static", -1, "TM Id", WS_VISIBLE | SS_LEFT, 133, 108, 30, 8},
            {"Edit", 1123, "", exEdit, 133, 117, 40, 12},
            {"Static", -1, "Quantity", WS_VISIBLE | SS_LEFT, 176, 108, 40, 8},
            {"Edit", 1113, "", exEdit | ES_NUMBER, 176, 117, 50, 12},
            {"Edit", 1122, "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 229, 117, 120, 12},
            {"Static", 1133, "", WS_VISIBLE | SS_LEFT, 7, 220, 406, 8},
            {"Button", 3, "&Save", exTab, 150, 232, 50, 14},
            {"Button", 1126, "&Modify", exTab, 205, 232, 50, 14},
            {"Button", 1127, "&Delete", exTab, 260, 232, 50, 14},
            {"Button", IDCANCEL, "E&xit", exTab, 315, 232, 50, 14},
        };
        t.push_back(exEntry);

        DialogTemplate exOffline;
        exOffline.id = IDD_EXPL_OFFLINE;
        exOffline.caption = "Offline ExPL Entry";
        exOffline.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        exOffline.fontFace = "MS Sans Serif";
        exOffline.fontPoints = 8;
        exOffline.cx = 260;
        exOffline.cy = 90;
        // Ex and PL form one group, ended by WS_GROUP on the static File Name; neither is ticked
        // by the template, so code has to set the first choice. Browse sends 1118, a number that
        // the entry page gives to a static, which is harmless because the two live in different
        // windows. Send has IDOK and the default style, so Enter in the file field sends. The
        // message static is 16 high and therefore holds two lines.
        exOffline.controls = {
            {"Button", 1136, "Ex", exTab | WS_GROUP | BS_AUTORADIOBUTTON, 7, 7, 30, 10},
            {"Button", 1137, "PL", WS_VISIBLE | BS_AUTORADIOBUTTON, 40, 7, 30, 10},
            {"Static", -1, "File Name", WS_VISIBLE | WS_GROUP | SS_LEFT, 7, 24, 40, 8},
            {"Edit", 1138, "", exTab | WS_BORDER | ES_AUTOHSCROLL, 50, 22, 150, 12},
            {"Button", 1118, "&Browse", exTab, 205, 21, 48, 14},
            {"Static", 1139, "", WS_VISIBLE | SS_LEFT, 7, 44, 246, 16},
            {"Button", IDOK, "&Send", exTab | BS_DEFPUSHBUTTON, 80, 68, 48, 14},
            {"Button", IDCANCEL, "E&xit", exTab, 134, 68, 48, 14},
        };
        t.push_back(exOffline);

        DialogTemplate movement;
        movement.id = IDD_MARKET_MOVEMENT;
        movement.caption = "Market Movement";
        movement.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        movement.fontFace = "Tahoma";
        movement.fontPoints = 8;
        movement.cx = 408;
        movement.cy = 227;
        {
            const DWORD label = WS_VISIBLE | SS_LEFT;
            const DWORD combo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
            const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
            // For figures that code supplies. Unlike the entry style it lacks WS_TABSTOP, so Tab
            // goes from the descriptor straight to the list, past eleven or so figures.
            const DWORD value = WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY;
            const DWORD button = WS_VISIBLE | WS_TABSTOP;
            // LVS_SORTASCENDING makes the list place new rows by their text, so a row may land
            // somewhere other than the index asked for. Subitems must be set at the index that the
            // insertion returns, or they end up in another row. The order is that of text: 10
            // comes before 9, unless the strings have equal width. The descriptor uses the same
            // ids as the other contract dialogs, series included. The four buttons start 60 apart,
            // from 90 to 270.
            movement.controls = {
                {"Button", -1, "Contract Descriptor", WS_VISIBLE | BS_GROUPBOX, 5, 2, 398, 36},
                {"Static", -1, "Market Type", label, 10, 11, 52, 8},
                {"ComboBox", 1034, "", combo, 10, 21, 52, 80},
                {"Static", -1, "Instrument", label, 66, 11, 52, 8},
                {"ComboBox", 1047, "", combo, 66, 21, 52, 100},
                {"Static", -1, "Symbol", label, 122, 11, 60, 8},
                {"Edit", 1040, "", edit | ES_UPPERCASE, 122, 21, 60, 12},
                {"Static", -1, "Series", label, 186, 11, 36, 8},
                {"Edit", 1041, "", edit | ES_UPPERCASE, 186, 21, 36, 12},
                {"Static", -1, "Expiry Date", label, 226, 11, 56, 8},
                {"Edit", 1042, "", edit | ES_UPPERCASE, 226, 21, 56, 12},
                {"Static", -1, "Strike Price", label, 286, 11, 56, 8},
                {"Edit", 1043, "", edit | ES_UPPERCASE, 286, 21, 56, 12},
                {"Static", -1, "Option", label, 346, 11, 52, 8},
                {"ComboBox", 1044, "", combo, 346, 21, 52, 80},
                {"Button", -1, "", WS_VISIBLE | BS_GROUPBOX, 5, 39, 398, 22},
                {"Static", -1, "High Price", label, 10, 48, 40, 8},
                {"Edit", IDC_MM_HIGH, "", value, 52, 46, 45, 12},
                {"Static", -1, "Low Price", label, 104, 48, 40, 8},
                {"Edit", IDC_MM_LOW, "", value, 146, 46, 45, 12},
                {"Static", -1, "Open Price", label, 198, 48, 40, 8},
                {"Edit", IDC_MM_OPEN, "", value, 240, 46, 45, 12},
                {"Static", -1, "Last Traded Price", label, 292, 48, 60, 8},
                {"Edit", IDC_MM_LAST, "", value, 354, 46, 45, 12},
                {"Button", -1, "", WS_VISIBLE | BS_GROUPBOX, 5, 62, 398, 38},
                {"Static", -1, "Total Buy Order", label, 10, 71, 62, 8},
                {"Edit", IDC_MM_TOTAL_BUY, "", value, 74, 69, 55, 12},
                {"Static", -1, "Total Sell Order", label, 138, 71, 62, 8},
                {"Edit", IDC_MM_TOTAL_SELL, "", value, 202, 69, 55, 12},
                {"Static", -1, "Total Traded Qty", label, 268, 71, 62, 8},
                {"Edit", IDC_MM_TOTAL_TRADED, "", value, 332, 69, 65, 12},
                {"Static", -1, "Today's High OI", label, 10, 86, 62, 8},
                {"Edit", IDC_MM_HIGH_OI, "", value, 74, 84, 55, 12},
                {"Static", -1, "Today's Low OI", label, 138, 86, 62, 8},
                {"Edit", IDC_MM_LOW_OI, "", value, 202, 84, 55, 12},
                {"Static", -1, "Today's Opening OI", label, 268, 86, 62, 8},
                {"Edit", IDC_MM_OPENING_OI, "", value, 332, 84, 65, 12},
                {"SysListView32", IDC_MM_LIST, "",
                 WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SORTASCENDING,
                 5, 103, 398, 92},
                {"Static", IDC_MM_STATUS, "", WS_VISIBLE | SS_LEFT, 5, 197, 398, 9},
                {"Button", IDC_MM_SEARCH, "&Search", button | BS_DEFPUSHBUTTON, 90, 208, 50, 14},
                {"Button", IDC_MM_PRINT, "&Print", button, 150, 208, 50, 14},
                {"Button", IDC_MM_SAVE, "Sa&ve", button, 210, 208, 50, 14},
                {"Button", IDC_MM_EXIT, "E&xit", button, 270, 208, 50, 14},
            };
        }
        t.push_back(movement);

        DialogTemplate shortDescriptor;
        shortDescriptor.id = IDD_SHORT_DESCRIPTOR;
        shortDescriptor.caption = "Short Descriptor";
        // WS_VISIBLE in the template's own style shows a modeless dialog as soon as it is created.
        // Without it, as in most of the templates, the creator of a modeless window has to call
        // ShowWindow, while a modal one appears either way. Controls filled after creation may be
        // seen empty for a moment; filling them during WM_INITDIALOG avoids that.
        shortDescriptor.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT;
        shortDescriptor.fontFace = "Tahoma";
        shortDescriptor.fontPoints = 8;
        shortDescriptor.cx = 380;
        shortDescriptor.cy = 236;
        {
            const DWORD label = WS_VISIBLE | SS_LEFT;
            const DWORD combo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
            const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_UPPERCASE;
            const DWORD button = WS_VISIBLE | WS_TABSTOP;
            // The name box can be typed into as well as picked from, with capitals enforced, so a
            // new name can be entered. The Market combo, 1034, is disabled and gives code a place
            // to show the market, while the choice itself is made in IDC_SD_MARKET above. That
            // combo and the instruments are sorted, so an index depends on the texts present. All
            // seven descriptor ids occur here. Search is the default button; Exit has its own id
            // beside IDCANCEL.
            shortDescriptor.controls = {
                {"Button", -1, "Short Descriptor", WS_VISIBLE | BS_GROUPBOX, 5, 2, 370, 34},
                {"ComboBox", IDC_SD_NAME, "",
                 WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_UPPERCASE | CBS_AUTOHSCROLL, 10, 15, 90, 100},
                {"Static", -1, "For Market", label, 230, 17, 40, 8},
                {"ComboBox", IDC_SD_MARKET, "", combo | CBS_SORT, 272, 15, 96, 60},
                {"Button", -1, "Contract Descriptor", WS_VISIBLE | BS_GROUPBOX, 5, 38, 370, 36},
                {"Static", -1, "Market", label, 10, 47, 44, 8},
                {"ComboBox", 1034, "", combo | WS_DISABLED, 10, 57, 44, 60},
                {"Static", -1, "Instrument", label, 58, 47, 50, 8},
                {"ComboBox", 1047, "", combo | CBS_SORT | CBS_UPPERCASE, 58, 57, 50, 100},
                {"Static", -1, "Symbol", label, 112, 47, 56, 8},
                {"Edit", 1040, "", edit, 112, 57, 56, 12},
                {"Static", -1, "Series", label, 172, 47, 30, 8},
                {"Edit", 1041, "", edit, 172, 57, 30, 12},
                {"Static", -1, "Expiry Date", label, 206, 47, 56, 8},
                {"Edit", 1042, "", edit, 206, 57, 56, 12},
                {"Static", -1, "Strike Price", label, 266, 47, 50, 8},
                {"Edit", 1043, "", edit, 266, 57, 50, 12},
                {"Static", -1, "Option Type", label, 320, 47, 50, 8},
                {"ComboBox", 1044, "", combo, 320, 57, 50, 80},
                {"SysListView32", IDC_SD_LIST, "",
                 WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 5, 78, 370, 118},
                {"Static", IDC_SD_STATUS, "", WS_VISIBLE | SS_LEFT, 5, 199, 370, 9},
                {"Button", IDC_SD_SEARCH, "&Search", button | BS_DEFPUSHBUTTON, 72, 216, 50, 14},
                {"Button", IDC_SD_SAVE, "Sa&ve", button, 132, 216, 50, 14},
                {"Button", IDC_SD_PRINT, "&Print", button, 192, 216, 50, 14},
                {"Button", IDC_SD_EXIT, "E&xit", button, 252, 216, 50, 14},
            };
        }
        t.push_back(shortDescriptor);

        // The active security list's page.
        DialogTemplate activeSec;
        activeSec.id = IDD_FO_ACTIVE_SEC;
        activeSec.caption = "CO";
        // A child page whose caption, CO, can serve as its tab text. At 520 by 220 it is sized for
        // a wide list and has no buttons at all, so printing, saving or closing must come from the
        // window around it.
        activeSec.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
        activeSec.fontFace = "MS Sans Serif";
        activeSec.fontPoints = 8;
        activeSec.cx = 520;
        activeSec.cy = 220;
        // The note is fixed text and computes nothing: the figures are those that code puts into
        // the list, so formula and note must be changed together. As an example, a premium of 5 on
        // a strike price of 100 for a quantity of 50 gives (5 + 100) * 50 = 5,250. The note has an
        // id, so it can be hidden where there are no options to explain.
        activeSec.controls = {
            {"SysListView32", IDC_ACTIVE_LIST, "",
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 7, 7, 506, 180},
            {"Static", IDC_ACTIVE_STATUS, "", WS_VISIBLE | SS_LEFT, 7, 192, 250, 8},
            {"Static", IDC_ACTIVE_NOTE, "Options value calculated as (premium + strike price) * quantity.",
             WS_VISIBLE | SS_LEFT, 7, 204, 300, 8},
        };
        t.push_back(activeSec);

        // The net position page: its controls by the ids the engine addresses.
        DialogTemplate netPosition;
        netPosition.id = IDD_NET_POSITION;
        netPosition.caption = "CO";
        // Taller than the list page above, 250 against 220, to make room for the totals and the
        // upload row below the list. Like the other child pages it relies on its host for closing.
        netPosition.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
        netPosition.fontFace = "MS Sans Serif";
        netPosition.fontPoints = 8;
        netPosition.cx = 480;
        netPosition.cy = 250;
        // Several controls are alternatives at one place. TM, Branch and Dealer start visible over
        // a hidden Participant Id pair at the same left edge; the heading 117 starts visible over
        // the hidden 118. Swapping one means hiding the other. Contract NP opens a group of its
        // own, so ticking it leaves the Day's or Cumulative choice as it was. The list is a list
        // box with LBS_USETABSTOPS: a row is one string with tabs, columns come from
        // LB_SETTABSTOPS, and WS_HSCROLL works once code sets a horizontal extent.
        netPosition.controls = {
            {"Static", 1153, "TM", WS_VISIBLE | SS_LEFT, 7, 9, 14, 8},
            {"Edit", 106, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_UPPERCASE | ES_AUTOHSCROLL, 22, 7, 34, 13},
            {"Static", 121, "Branch", WS_VISIBLE | SS_LEFT, 62, 9, 24, 8},
            {"Edit", 107, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, 88, 7, 24, 13},
            {"Static", 124, "Dealer", WS_VISIBLE | SS_LEFT, 118, 9, 24, 8},
            {"Edit", 108, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, 144, 7, 34, 13},
            {"Static", 123, "Participant Id", SS_LEFT, 7, 9, 50, 8},
            {"Edit", 122, "", WS_BORDER | WS_TABSTOP | ES_UPPERCASE | ES_AUTOHSCROLL, 58, 7, 60, 13},
            {"Static", -1, "Net Position for ", WS_VISIBLE | SS_LEFT, 186, 9, 58, 8},
            {"ComboBox", 110, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 246, 7, 70, 80},
            {"ComboBox", 111, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 322, 7, 44, 40},
            {"ComboBox", 112, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 372, 7, 44, 40},
            {"Static", 114, "Client Acc. no. ", SS_LEFT, 186, 25, 56, 8},
            {"ComboBox", 1137, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 246, 23, 70, 80},
            {"Button", 119, "Day's NP", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 7, 25, 50, 10},
            {"Button", 120, "Cumulative NP", WS_VISIBLE | BS_AUTORADIOBUTTON, 60, 25, 66, 10},
            {"Button", 125, "Contract NP", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 128, 25, 57, 10},
            {"Static", -1, " Contract Descriptor", WS_VISIBLE | SS_LEFT, 7, 40, 80, 8},
            {"Static", -1, "Buy Qty.", WS_VISIBLE | SS_LEFT, 100, 40, 40, 8},
            {"Static", -1, "Buy Value", WS_VISIBLE | SS_LEFT, 150, 40, 40, 8},
            {"Static", -1, "Buy Avg. Price", WS_VISIBLE | SS_LEFT, 200, 40, 50, 8},
            {"Static", -1, "Sell Qty.", WS_VISIBLE | SS_LEFT, 100, 50, 40, 8},
            {"Static", -1, "Sell Value\n  ( in lacs.)", WS_VISIBLE | SS_LEFT, 150, 50, 46, 16},
            {"Static", -1, "Sell Avg. Price", WS_VISIBLE | SS_LEFT, 200, 50, 50, 8},
            {"Static", 117, "    Net\nPosition", WS_VISIBLE | SS_LEFT, 262, 40, 40, 16},
            {"Static", 118, "Cummulative\nNet Position", SS_LEFT, 262, 40, 50, 16},
            {"Static", -1, "Net Value\n(in Lacs.)", WS_VISIBLE | SS_LEFT, 316, 40, 44, 16},
            {"ListBox", 109, "",
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_USETABSTOPS |
                 LBS_NOINTEGRALHEIGHT,
             7, 60, 466, 132},
            {"Static", -1, "GRAND TOTAL", WS_VISIBLE | SS_LEFT, 7, 198, 50, 8},
            {"Static", 103, "", WS_VISIBLE | SS_RIGHT, 90, 196, 50, 18},
            {"Static", 104, "", WS_VISIBLE | SS_RIGHT, 146, 196, 50, 18},
            {"Static", 105, "", WS_VISIBLE | SS_RIGHT, 310, 196, 50, 8},
            {"Static", 115, "", WS_VISIBLE | SS_LEFT | SS_SUNKEN, 7, 218, 466, 10},
            {"Static", -1, "File", WS_VISIBLE | SS_LEFT, 7, 234, 16, 8},
            {"Edit", 1087, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 26, 232, 200, 13},
            {"Button", 1088, "....", WS_VISIBLE | WS_TABSTOP, 230, 232, 20, 13},
            {"Button", 1089, "&Upload", WS_VISIBLE | WS_TABSTOP, 256, 232, 44, 13},
            {"Edit", 113, "", WS_BORDER, 420, 232, 20, 13},
        };
        // The ids are plain numbers that code addresses, such as 109 for the list and 103 to 105
        // for the totals. Elsewhere in the table the same numbers mean other controls, so they
        // hold for this page alone.
        t.push_back(netPosition);

        // The client master and its debarred twin: the same layout, the symbol row only in 213.
        for (const bool debarred : {false, true}) {
            // The first pass builds the plain client master, the second the debarred one. The
            // template is local to the pass, so the symbol controls added in the second cannot
            // appear in the first.
            DialogTemplate clients;
            clients.id = debarred ? IDD_DEBARRED_CLIENT : IDD_CLIENT_MASTER;
            clients.caption = debarred ? "Debarred Client Master" : "Client Master";
            clients.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
            clients.fontFace = "MS Sans Serif";
            clients.fontPoints = 8;
            // Set the width before the helper below is called: it captures clients by reference
            // and reads the width at the time of the call. With 450, fromRight(60) is 390; with
            // 380 it is 320. The subtraction gives an int, and a brace list rejects a narrowing
            // int, so the helper casts the result to short. Because right-hand places come from
            // it, a new width moves the buttons and widens the list without other edits.
            clients.cx = debarred ? 450 : 380;
            // A place measured from the right edge.
            const auto fromRight = [&clients](int offset) { return static_cast<short>(clients.cx - offset); };
            clients.cy = 262;
            // Account, name, participant and PAN share this style and are turned to capitals. The
            // file name further down has its own style without ES_UPPERCASE, so a path keeps its
            // letters as typed.
            const DWORD edit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_UPPERCASE;
            const DWORD button = WS_VISIBLE | WS_TABSTOP;
            clients.controls = {
                {"Static", -1, "Account No", WS_VISIBLE | SS_LEFT, 10, 10, 50, 8},
                {"Edit", IDC_CLM_ACCOUNT, "", edit, 64, 8, 70, 13},
                {"Static", -1, "Name", WS_VISIBLE | SS_LEFT, 146, 10, 30, 8},
                {"Edit", IDC_CLM_NAME, "", edit, 180, 8, 100, 13},
                {"Static", -1, "Participant Id", WS_VISIBLE | SS_LEFT, 10, 28, 50, 8},
                {"Edit", IDC_CLM_PARTICIPANT, "", edit, 64, 26, 70, 13},
                {"Static", IDC_CLM_PAN_LABEL, "PAN", WS_VISIBLE | SS_LEFT, 146, 28, 30, 8},
                {"Edit", IDC_CLM_PAN, "", edit, 180, 26, 70, 13},
            };
            // The symbol pair is pushed between the first controls and the rest, which puts it
            // after PAN and before Search in tab order. It runs from 290 to 392 and so needs the
            // wider form: in the 380 of the plain one it would pass the right edge. Code that
            // handles both dialogs has to expect that IDC_CLM_SYMBOL is missing in one.
            if (debarred) {
                clients.controls.push_back({"Static", IDC_CLM_SYMBOL_LABEL, "SYMBOL", WS_VISIBLE | SS_LEFT, 290, 10, 30, 8});
                clients.controls.push_back({"Edit", IDC_CLM_SYMBOL, "", edit, 322, 8, 70, 13});
            }
            // Search and Exit share this left edge. They are 50 wide, so they end 10 units before
            // the border: 390 + 50 = 440 of 450, or 320 + 50 = 370 of 380.
            const short right = fromRight(60);
            // The lower part uses fromRight for widths as well as places. The list starts at 10
            // and is 20 narrower than the dialog, which leaves 10 at the right. The file field
            // starts at 54: in the wide form it is 450 - 180 = 270 long and ends at 324, and
            // Browse starts at 450 - 122 = 328; in the narrow form it ends at 254 and Browse
            // starts at 258, so the gap of 4 stays. Several clients can be selected at once.
            const std::vector<DialogControl> rest = {
                {"Button", IDC_CLM_SEARCH, "&Search", button | BS_DEFPUSHBUTTON, right, 26, 50, 14},
                {"SysListView32", IDC_CLM_LIST, "",
                 WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 10, 46, fromRight(20), 130},
                {"Button", IDC_CLM_ADD, "&Add", button, 10, 182, 50, 14},
                {"Button", IDC_CLM_MODIFY, "&Modify", button, 66, 182, 50, 14},
                {"Button", IDC_CLM_DELETE, "&Delete", button, 122, 182, 50, 14},
                {"Button", IDC_CLM_SELECT_ALL, "S&elect All", button, 178, 182, 50, 14},
                {"Button", IDC_CLM_SAVE, "Sa&ve", button, 234, 182, 50, 14},
                {"Static", -1, "File Name", WS_VISIBLE | SS_LEFT, 10, 206, 40, 8},
                {"Edit", IDC_CLM_FILE, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 54, 204, fromRight(180), 13},
                {"Button", IDC_CLM_BROWSE, "....", button, fromRight(122), 203, 20, 14},
                {"Button", IDC_CLM_UPLOAD, "&Upload", button, fromRight(96), 203, 50, 14},
                {"Static", -1, "Market", WS_VISIBLE | SS_LEFT, 10, 226, 30, 8},
                {"ComboBox", IDC_CLM_MARKET, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 54, 224, 50,
                 40},
                {"Button", IDC_CLM_EXIT, "E&xit", button, right, 224, 50, 14},
                {"Static", IDC_CLM_STATUS, "", WS_VISIBLE | WS_DISABLED | SS_LEFT | SS_SUNKEN, 10, 244,
                 fromRight(20), 12},
            };
            // The rest goes at the end, so the list order, and with it the tab order, is search
            // fields, the symbol if present, then Search, the list and the buttons. Inserting it
            // earlier would change how Tab moves through the dialog.
            clients.controls.insert(clients.controls.end(), rest.begin(), rest.end());
            t.push_back(clients);
        }

        DialogTemplate clientDetails;
        clientDetails.id = IDD_CLIENT_DETAILS;
        clientDetails.caption = "Client Details";
        clientDetails.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        clientDetails.fontFace = "MS Sans Serif";
        clientDetails.fontPoints = 8;
        clientDetails.cx = 276;
        clientDetails.cy = 190;
        // The list allows more than one selected row, so OK has to read a set that may be empty.
        // The buttons cover 80 to 130 and 146 to 196, which lies evenly around 138, half the width
        // of 276. The list and the status line both end at 7 + 262 = 269 and keep the margin of 7.
        clientDetails.controls = {
            {"SysListView32", IDC_CLD_LIST, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 7,
             7, 262, 140},
            {"Static", IDC_CLD_STATUS, "", WS_VISIBLE | SS_LEFT, 7, 152, 262, 10},
            {"Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 80, 168, 50, 14},
            {"Button", IDCANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP, 146, 168, 50, 14},
        };
        t.push_back(clientDetails);

        DialogTemplate onlinePrint;
        onlinePrint.id = IDD_ONLINE_PRINT;
        onlinePrint.caption = "Online Print";
        onlinePrint.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        onlinePrint.fontFace = "MS Sans Serif";
        onlinePrint.fontPoints = 8;
        onlinePrint.cx = 186;
        onlinePrint.cy = 92;
        // Two independent radio pairs: WS_GROUP on Enabled opens the first, on One Line the
        // second, and on OK closes it. The group boxes are pictures of that split and do not
        // create it; without the mark on One Line, choosing a slip format would clear the choice
        // between Enabled and Disabled. No button is ticked by the template, so code has to set
        // the present state when the dialog opens.
        onlinePrint.controls = {
            {"Button", -1, "Print Online Slips", WS_VISIBLE | BS_GROUPBOX, 7, 7, 82, 54},
            {"Button", IDC_ONLINE_PRINT_ENABLED, "&Enabled", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 16,
             22, 64, 10},
            {"Button", IDC_ONLINE_PRINT_DISABLED, "&Disabled", WS_VISIBLE | BS_AUTORADIOBUTTON, 16, 40, 64, 10},
            {"Button", -1, "Slip Format", WS_VISIBLE | BS_GROUPBOX, 97, 7, 82, 54},
            {"Button", IDC_ONLINE_PRINT_ONE_LINE, "&One Line", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON,
             106, 22, 64, 10},
            {"Button", IDC_ONLINE_PRINT_TABULAR, "&Tabular", WS_VISIBLE | BS_AUTORADIOBUTTON, 106, 40, 64, 10},
            {"Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 38, 70, 50, 14},
            {"Button", IDCANCEL, "E&xit", WS_VISIBLE | WS_TABSTOP, 98, 70, 50, 14},
        };
        t.push_back(onlinePrint);

        DialogTemplate offlinePrint;
        offlinePrint.id = IDD_OFFLINE_PRINT;
        offlinePrint.caption = "Offline Print";
        offlinePrint.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        offlinePrint.fontFace = "MS Sans Serif";
        offlinePrint.fontPoints = 8;
        offlinePrint.cx = 300;
        offlinePrint.cy = 176;
        {
            // Leaves out WS_TABSTOP on purpose of keyboard use: one stop per set is enough, and
            // the lines that open a set add it together with WS_GROUP. The arrow keys then move
            // inside the set.
            const DWORD radio = WS_VISIBLE | BS_AUTORADIOBUTTON;
            const DWORD check = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
            const DWORD list = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
            // The list order differs from the screen. The Order to Exercise buttons stand at the
            // top left but come last, so Tab starts with the slip format. Four WS_GROUP marks
            // matter for the radio sets: One Line, Confirmation, which ends that set, CM and
            // Order, which keeps the hidden CM and CO apart from the selection. Selection rows are
            // 12 apart, from 20 to 68. Exercise is both hidden and disabled, so offering it takes
            // two steps. The number combos are unsorted and keep their filling order.
            offlinePrint.controls = {
                {"Button", -1, "Order / Trade Selection", WS_VISIBLE | BS_GROUPBOX, 7, 7, 120, 74},
                {"Button", -1, "Slip Format", WS_VISIBLE | BS_GROUPBOX, 135, 7, 158, 34},
                {"Button", IDC_OFP_ONE_LINE, "One &Line", radio | WS_TABSTOP | WS_GROUP, 143, 22, 66, 10},
                {"Button", IDC_OFP_TABULAR, "Ta&bular", radio, 218, 22, 66, 10},
                {"Button", -1, "Print Type", WS_VISIBLE | BS_GROUPBOX, 135, 45, 158, 50},
                {"Button", IDC_OFP_CONFIRMATION, "&Confirmation", check | WS_GROUP, 143, 58, 70, 10},
                {"Button", IDC_OFP_MODIFICATION, "&Modification", check, 143, 76, 70, 10},
                {"Button", IDC_OFP_CANCELLATION, "C&ancellation", check, 218, 58, 70, 10},
                {"Button", IDC_OFP_REJECTION, "&Rejection", check, 218, 76, 70, 10},
                {"Static", -1, "&From Number:", WS_VISIBLE | SS_LEFT, 7, 104, 50, 10},
                {"ComboBox", IDC_OFP_FROM, "", list | WS_GROUP, 58, 102, 86, 80},
                {"Static", -1, "To &Number:", WS_VISIBLE | SS_LEFT, 155, 104, 44, 10},
                {"ComboBox", IDC_OFP_TO, "", list, 201, 102, 92, 80},
                {"Button", IDOK, "&Start", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 88, 124, 50, 14},
                {"Button", IDCANCEL, "E&xit", WS_VISIBLE | WS_TABSTOP, 162, 124, 50, 14},
                {"Static", IDC_OFP_STATUS, "", WS_VISIBLE | SS_LEFT, 7, 150, 286, 10},
                {"Button", IDC_OFP_CM, "CM", BS_AUTORADIOBUTTON | WS_GROUP, 7, 164, 30, 10},
                {"Button", IDC_OFP_CO, "CO", BS_AUTORADIOBUTTON, 40, 164, 30, 10},
                {"Button", IDC_OFP_ORDER, "&Order", radio | WS_TABSTOP | WS_GROUP, 15, 20, 100, 10},
                {"Button", IDC_OFP_TRADE, "&Trade", radio, 15, 32, 100, 10},
                {"Button", IDC_OFP_SPREAD, "S&pread/2L/3L", radio, 15, 44, 100, 10},
                {"Button", IDC_OFP_GIVE_UP, "&Give Up Trd", radio, 15, 56, 100, 10},
                {"Button", IDC_OFP_EXERCISE, "&Exercise", BS_AUTORADIOBUTTON | WS_DISABLED, 15, 68, 100, 10},
            };
        }
        t.push_back(offlinePrint);

        // No system menu: the question has no close button.
        DialogTemplate printSelector;
        printSelector.id = IDD_PRINT_SELECTOR;
        printSelector.caption = "Report Printing Option";
        printSelector.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
        printSelector.fontFace = "MS Sans Serif";
        printSelector.fontPoints = 8;
        printSelector.cx = 226;
        printSelector.cy = 98;
        // Yes and No have ids of their own, so neither is confused with IDOK or IDCANCEL. Esc
        // still sends IDCANCEL, and the handler has to decide whether that counts as No or is
        // ignored. Save comes first in the list and is the first tab stop, but Yes carries the
        // default style, so Enter there answers Yes. The longer text beside Save is a separate
        // static: a click on it does not tick the box. The prompt is written by code into 198 by
        // 18 units.
        printSelector.controls = {
            {"Button", IDC_PS_SAVE, "Save", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 14, 56, 40, 10},
            {"Button", IDC_PS_NO, "&No", WS_VISIBLE | WS_TABSTOP, 168, 76, 50, 14},
            {"Button", IDC_PS_YES, "&Yes", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 112, 76, 50, 14},
            {"Button", -1, "Choice for this Session : ", WS_VISIBLE | BS_GROUPBOX, 7, 7, 212, 40},
            {"Static", IDC_PS_PROMPT, "", WS_VISIBLE | SS_CENTER, 14, 22, 198, 18},
            {"Static", -1, "Save this selection for future settings", WS_VISIBLE | SS_LEFT, 58, 57, 160, 10},
        };
        t.push_back(printSelector);

        DialogTemplate onlineBackup;
        onlineBackup.id = IDD_ONLINE_BACKUP;
        onlineBackup.caption = "OnLineBackUp";
        // Visible from creation, like the short descriptor, so a modeless start needs no
        // ShowWindow call.
        onlineBackup.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT;
        onlineBackup.fontFace = "MS Sans Serif";
        onlineBackup.fontPoints = 8;
        onlineBackup.cx = 420;
        onlineBackup.cy = 268;
        {
            const DWORD label = WS_VISIBLE | SS_LEFT;
            const DWORD list = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
            const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
            const DWORD check = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
            // The market 1034 in the descriptor is disabled, while the login market at the top can
            // be chosen. Dates are text fields in capitals and times plain text, so both need
            // parsing; the period is a real time picker, disabled at first together with its Start
            // button, and code has to enable them when Periodic is ticked. The frame and
            // IDC_OB_INCLUDE have empty captions to be written at run time, and the two option
            // boxes and the participant pair start hidden. ES_NUMBER keeps user, branch and the
            // number range to digits.
            onlineBackup.controls = {
                {"Static", -1, "Login Market", label, 7, 7, 50, 8},
                {"ComboBox", IDC_OB_LOGIN_MARKET, "", list, 60, 5, 50, 60},
                {"Button", -1, "Security / Contract Descriptor", WS_VISIBLE | BS_GROUPBOX, 5, 20, 410, 36},
                {"Static", -1, "Market Type", label, 10, 29, 50, 8},
                {"ComboBox", 1034, "", list | WS_DISABLED, 10, 39, 56, 60},
                {"Static", -1, "Instrument", label, 70, 29, 50, 8},
                {"ComboBox", 1047, "", list | CBS_UPPERCASE, 70, 39, 56, 100},
                {"Static", -1, "Symbol", label, 130, 29, 56, 8},
                {"Edit", 1040, "", edit | ES_UPPERCASE, 130, 39, 60, 12},
                {"Static", -1, "Series", label, 194, 29, 30, 8},
                {"Edit", 1041, "", edit | ES_UPPERCASE, 194, 39, 30, 12},
                {"Static", -1, "Expiry Date", label, 228, 29, 56, 8},
                {"Edit", 1042, "", edit | ES_UPPERCASE, 228, 39, 60, 12},
                {"Static", -1, "Strike Price", label, 292, 29, 50, 8},
                {"Edit", 1043, "", edit | ES_UPPERCASE, 292, 39, 56, 12},
                {"Static", -1, "Option Type", label, 352, 29, 50, 8},
                {"ComboBox", 1044, "", list, 352, 39, 56, 80},
                {"Static", -1, " &Member ID:", label, 7, 62, 44, 8},
                {"Edit", IDC_OB_MEMBER, "", edit | ES_UPPERCASE, 52, 60, 40, 12},
                {"Static", -1, " &User ID:", label, 98, 62, 36, 8},
                {"Edit", IDC_OB_USER, "", edit | ES_NUMBER, 136, 60, 36, 12},
                {"Static", IDC_OB_BRANCH_LABEL, " &Branch ID:", label, 178, 62, 40, 8},
                {"Edit", IDC_OB_BRANCH, "", edit | ES_NUMBER, 220, 60, 30, 12},
                {"Static", -1, " &Cli A/C No: ", label, 256, 62, 46, 8},
                {"ComboBox", IDC_OB_CLIENT, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                 304, 60, 70, 100},
                {"Static", -1, " &Start Date", label, 7, 80, 44, 8},
                {"Edit", IDC_OB_START_DATE, "", edit | ES_UPPERCASE, 52, 78, 50, 12},
                {"Static", -1, " &End Date", label, 108, 80, 40, 8},
                {"Edit", IDC_OB_END_DATE, "", edit | ES_UPPERCASE, 150, 78, 50, 12},
                {"Static", -1, " &Start Time", label, 206, 80, 44, 8},
                {"Edit", IDC_OB_START_TIME, "", edit, 252, 78, 30, 12},
                {"Static", -1, " &End Time", label, 288, 80, 40, 8},
                {"Edit", IDC_OB_END_TIME, "", edit, 330, 78, 30, 12},
                {"Static", -1, "Book Type", label, 7, 98, 44, 8},
                {"ComboBox", IDC_OB_BOOK_TYPE, "", list, 52, 96, 80, 80},
                {"Static", -1, " Category", label, 7, 116, 44, 8},
                {"ListBox", IDC_OB_CATEGORIES, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 7, 126,
                 80, 60},
                {"Button", IDC_OB_GROUP, "", WS_VISIBLE | BS_GROUPBOX, 94, 112, 320, 78},
                {"Button", IDC_OB_INCLUDE, "", check, 100, 124, 80, 10},
                {"Button", IDC_OB_OPEN_BUY, "Open Buy", check, 100, 138, 50, 10},
                {"Button", IDC_OB_CLOSE_BUY, "Close Buy", check, 154, 138, 51, 10},
                {"Button", IDC_OB_OPEN_SELL, "Open Sell", check, 208, 138, 50, 10},
                {"Button", IDC_OB_CLOSE_SELL, "Close Sell", check, 262, 138, 50, 10},
                {"Button", IDC_OB_OPTION_A, "Check1", WS_TABSTOP | BS_AUTOCHECKBOX, 100, 152, 50, 10},
                {"Button", IDC_OB_OPTION_B, "Check2", WS_TABSTOP | BS_AUTOCHECKBOX, 154, 152, 50, 10},
                {"Static", IDC_OB_PARTICIPANT_LABEL, "Participant", SS_LEFT, 208, 153, 40, 8},
                {"Edit", IDC_OB_PARTICIPANT, "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_UPPERCASE, 250, 151, 60, 12},
                {"Static", -1, "Start No", label, 100, 170, 30, 8},
                {"Edit", IDC_OB_START_NO, "", edit | ES_NUMBER, 132, 168, 70, 12},
                {"Static", -1, "End No", label, 208, 170, 26, 8},
                {"Edit", IDC_OB_END_NO, "", edit | ES_NUMBER, 236, 168, 70, 12},
                {"Static", -1, "FileName", label, 7, 196, 34, 8},
                {"Edit", IDC_OB_FILE_NAME, "", edit, 44, 194, 90, 12},
                {"Button", IDC_OB_APPEND_DATE, "Append date to FileName", check, 140, 195, 100, 10},
                {"Static", -1, " Format", label, 246, 196, 28, 8},
                {"Edit", IDC_OB_FORMAT, "", edit | WS_DISABLED, 276, 194, 40, 12},
                {"Edit", IDC_OB_FOLDER, "", edit, 7, 212, 250, 12},
                {"Button", IDC_OB_BROWSE, " ...", WS_VISIBLE | WS_TABSTOP, 260, 211, 20, 14},
                {"Button", IDC_OB_PERIODIC, "Periodic", check, 7, 230, 46, 10},
                {"SysDateTimePick32", IDC_OB_PERIOD, "", WS_VISIBLE | WS_TABSTOP | WS_DISABLED | DTS_TIMEFORMAT, 56, 228,
                 50, 12},
                {"Button", IDC_OB_START, "Start", WS_VISIBLE | WS_TABSTOP | WS_DISABLED, 110, 227, 40, 14},
                {"Button", IDC_OB_ALL_BUY, "All Buy", check, 300, 212, 50, 10},
                {"Button", IDC_OB_ALL_SELL, "All Sell", check, 354, 212, 50, 10},
                {"Static", IDC_OB_STATUS, "", WS_VISIBLE | SS_CENTER | SS_SUNKEN, 7, 246, 406, 10},
                {"Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 300, 227, 50, 14},
                {"Button", IDCANCEL, "E&xit", WS_VISIBLE | WS_TABSTOP, 356, 227, 50, 14},
            };
        }
        // The Start button for the periodic run and OK are separate commands, so code can tell a
        // timed backup from one made at once. Exit is IDCANCEL; a handler that keeps a timer for
        // the period has to stop it there.
        t.push_back(onlineBackup);

        DialogTemplate snapshot;
        snapshot.id = IDD_DB_SNAPSHOT;
        snapshot.caption = "DB SnapShot";
        // WS_MINIMIZEBOX, which needs WS_SYSMENU beside it, lets the window be put aside while
        // snapshots go on, and DS_CENTER opens it in the middle of the working area. It is the one
        // dialog in this function with a minimise box.
        snapshot.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
        snapshot.fontFace = "Tahoma";
        snapshot.fontPoints = 8;
        snapshot.cx = 387;
        snapshot.cy = 251;
        {
            const DWORD label = WS_VISIBLE | SS_LEFT;
            // DTS_UPDOWN gives arrows in place of a drop-down calendar. DTS_TIMEFORMAT shows the
            // time as the user's locale writes it, so the HH:MM and MM:SS of the labels call for a
            // format set by code. The control returns a SYSTEMTIME: an interval of five minutes
            // and thirty seconds comes back as minute 5 and second 30, which makes 330 seconds.
            const DWORD picker = WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT | DTS_UPDOWN | DTS_RIGHTALIGN;
            const DWORD edit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
            const DWORD button = WS_VISIBLE | WS_TABSTOP;
            const DWORD combo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
            // Both lists use this style. With no LVS_SINGLESEL, Add and Remove may have several
            // rows to move. When rows are deleted in a loop, go from the highest index down,
            // because each deletion shifts the rows after it.
            const DWORD report = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
            const DWORD radio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
            // The search fields feed the left list, and the buttons under the lists move rows
            // between the two. The frame at 97 has no caption, and the box for selected securities
            // lies across its top line at 96, so it acts as the frame's title. The CM directory
            // row, label, field and button, starts hidden while the CO row is visible. Append and
            // Overwrite form one pair, opened by WS_GROUP on Append. Start holds IDOK, so a
            // handler that lets the run continue must not close the window on it.
            snapshot.controls = {
                {"Button", -1, "Time Settings", WS_VISIBLE | BS_GROUPBOX, 4, 4, 88, 89},
                {"Static", -1, "Start Time (HH:MM)", label, 16, 15, 64, 8},
                {"SysDateTimePick32", IDC_SNAP_START_TIME, "", picker, 16, 24, 36, 13},
                {"Static", -1, "End Time (HH:MM)", label, 16, 38, 62, 8},
                {"SysDateTimePick32", IDC_SNAP_END_TIME, "", picker, 16, 47, 36, 13},
                {"Static", -1, "Interval (MM:SS)", label, 16, 65, 54, 8},
                {"SysDateTimePick32", IDC_SNAP_INTERVAL, "", picker, 16, 73, 36, 13},
                {"Button", -1, "File Settings", WS_VISIBLE | BS_GROUPBOX, 100, 4, 281, 89},
                {"Static", -1, "Security File:", label, 107, 21, 41, 8},
                {"Edit", IDC_SNAP_SECURITY_FILE, "", edit, 107, 30, 140, 12},
                {"Button", IDC_SNAP_BROWSE_FILE, "...", button, 249, 30, 16, 12},
                {"Static", -1, "CM Directory Path:", SS_LEFT, 107, 40, 60, 8},
                {"Edit", IDC_SNAP_CM_PATH, "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 107, 48, 140, 12},
                {"Button", IDC_SNAP_BROWSE_CM, "...", WS_TABSTOP, 249, 48, 16, 12},
                {"Static", -1, "CO Directory Path:", label, 107, 56, 63, 8},
                {"Edit", IDC_SNAP_CO_PATH, "", edit, 107, 65, 140, 12},
                {"Button", IDC_SNAP_BROWSE_CO, "...", button, 249, 65, 16, 12},
                {"Button", -1, "Write Settings", WS_VISIBLE | BS_GROUPBOX, 282, 20, 92, 65},
                {"Button", IDC_SNAP_APPEND, "A&ppend File", radio | WS_GROUP, 291, 41, 57, 10},
                {"Button", IDC_SNAP_OVERWRITE, "&Overwrite File", radio, 290, 63, 62, 10},
                {"Button", -1, "", WS_VISIBLE | BS_GROUPBOX, 4, 97, 379, 135},
                {"Button", IDC_SNAP_SELECTED_ONLY, "S&napShot Selected Securities Only",
                 WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 13, 96, 131, 10},
                {"Static", -1, "Market Type", label, 11, 107, 41, 8},
                {"ComboBox", 1034, "", combo | WS_DISABLED, 11, 117, 46, 68},
                {"Static", -1, "Instrument", label, 63, 107, 34, 8},
                {"ComboBox", 1047, "", combo | CBS_SORT | CBS_UPPERCASE, 61, 117, 45, 63},
                {"Static", -1, "Symbol", label, 112, 107, 24, 8},
                {"Edit", 1040, "", edit | ES_UPPERCASE, 110, 117, 56, 12},
                {"Static", -1, "Series", label, 170, 107, 20, 8},
                {"Edit", 1041, "", edit | ES_UPPERCASE, 170, 117, 20, 12},
                {"Static", -1, "Expiry Date", label, 195, 107, 37, 8},
                {"Edit", 1042, "", edit | ES_UPPERCASE, 194, 117, 46, 12},
                {"Static", -1, "Strike Price", label, 245, 107, 37, 8},
                {"Edit", 1043, "", edit | ES_UPPERCASE, 244, 117, 47, 12},
                {"Static", -1, "Option Type", label, 295, 107, 40, 8},
                {"ComboBox", 1044, "", combo | CBS_SORT | CBS_UPPERCASE, 296, 117, 33, 33},
                {"Button", IDC_SNAP_SEARCH, "Searc&h", button, 333, 116, 45, 13},
                {"Static", -1, "Search Results", label, 11, 132, 49, 8},
                {"SysListView32", IDC_SNAP_RESULTS, "", report, 10, 140, 178, 71},
                {"Static", -1, "Selected Security List", label, 189, 132, 69, 8},
                {"SysListView32", IDC_SNAP_SELECTED, "", report, 197, 140, 178, 71},
                {"Button", IDC_SNAP_ADD, "&Add", button, 41, 215, 45, 13},
                {"Button", IDC_SNAP_ADD_ALL, "A&dd All", button, 108, 215, 45, 13},
                {"Button", IDC_SNAP_REMOVE, "&Remove", button, 198, 215, 45, 13},
                {"Button", IDC_SNAP_REMOVE_ALL, "Re&move All", button, 264, 215, 45, 13},
                {"Button", IDC_SNAP_SAVE_FILE, "Save &File", button, 330, 215, 45, 13},
                {"Button", IDOK, "&Start", button | BS_DEFPUSHBUTTON, 264, 234, 45, 13},
                {"Button", IDCANCEL, "E&xit", button, 331, 234, 45, 13},
                {"Static", IDC_SNAP_STATUS, "", label, 11, 235, 186, 8},
            };
        }
        t.push_back(snapshot);

        // The remaining templates are added by these eight helpers, called for their effect on t.
        // They have to run before the return, while the list is still local and can be changed.
        // They also run inside the static's initialisation, so none of them may reach
        // DialogTable(). A lookup that takes the first match would prefer an entry pushed above
        // over one with the same id added here, so ids have to stay distinct over the whole table.
        AddPortfolioDialogs(t);
        AddConfigurationDialogs(t);
        AddSecurityListDialogs(t);
        AddOfflineDialogs(t);
        AddTickerDialogs(t);
        AddCalculatorDialogs(t);
        AddPriceYieldDialogs(t);
        AddChartDialogs(t);
        // Returning the local by name lets the compiler build the vector in place or move it, so
        // the templates are not copied again on the way into the static.
        return t;
    }();
    return table;
}

}  // namespace resources
