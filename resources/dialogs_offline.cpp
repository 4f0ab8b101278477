// The offline order sheet's pages: the list of a file's orders with its sending controls (181),
// the order edit page (171) and the spread order edit page (217); the close-out sheet's list
// page (239) and edit page (240); the close-out order
// dialog (215).
#include "resources/resources.h"
#include "resources/tables.h"

namespace resources {

namespace {

// Builds six templates for entering orders offline and for closing out, and appends them to a
// vector. The masks here are shared by all of them. PageOf fills in the header of a child page,
// and each page function then assigns the control table to what it returns. The close-out order
// dialog is a popup, so it sets its own header instead. AddOfflineDialogs is the point where the
// builders are called and their results are stored. Nothing is kept between calls, so calling it
// twice would append a second set.
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kEdit = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
// Holds a combo kind as well as flags, so it suits pick-only lists. The account boxes allow typing
// and therefore write their styles out in full.
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
// With no BS_ kind named, the kind is 0, which is BS_PUSHBUTTON.
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
// WS_CHILD is what makes these templates pages inside a sheet; a template that must stand alone as
// a window can't use this mask.
constexpr DWORD kPage = WS_CHILD | WS_CAPTION | DS_SETFONT;

// Fills in the header fields that the five pages have in common and leaves the controls for the
// caller. Position and size of the controls depend on the font set here: Windows scales dialog
// units by the dialog's font, so another face or point size would resize every page built from it.
DialogTemplate PageOf(UINT id, const char* caption, short cx, short cy) {
    DialogTemplate d;
    d.id = id;
    d.caption = caption;
    d.style = kPage;
    d.fontFace = "MS Sans Serif";
    d.fontPoints = 8;
    d.cx = cx;
    d.cy = cy;
    return d;
}

// Internal to this file, as are the two edit pages after it; AddOfflineDialogs is what hands its
// result out.
DialogTemplate ListPage() {
    DialogTemplate d = PageOf(IDD_OFFLINE_ORDER_LIST, "Offline Order Entry", 440, 232);
    // The list is created without columns, and a report view shows no rows until columns are
    // inserted. LVS_SHOWSELALWAYS keeps the chosen orders marked when the focus moves to a button
    // such as Send. Normal and CM each carry WS_GROUP, which keeps the order type and the segment
    // as two separate radio pairs. The hidden segment buttons lie at 340 to 404 across and 172 to
    // 182 down, where the progress bar also sits, so showing them would make them collide. In
    // "&F&&O" the doubled ampersand prints one, giving F&O with F as the mnemonic.
    d.controls = {
        {"SysListView32", IDC_OFL_LIST, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 7, 7,
         426, 130},
        {"Button", IDC_OFL_LOAD, "&Load", kButton, 7, 143, 48, 14},
        {"Button", IDC_OFL_ADD, "&Add", kButton, 60, 143, 48, 14},
        {"Button", IDC_OFL_MODIFY, "&Modify", kButton, 113, 143, 48, 14},
        {"Button", IDC_OFL_DELETE, "&Delete", kButton, 166, 143, 48, 14},
        {"Button", IDC_OFL_SAVE, "Sa&ve", kButton, 219, 143, 48, 14},
        {"Button", IDC_OFL_SELECT_ALL, "S&elect All", kButton, 272, 143, 48, 14},
        {"Button", IDC_OFL_SEND, "&Send", kButton, 325, 143, 48, 14},
        {"Button", IDC_OFL_EXIT, "E&xit", kButton, 385, 143, 48, 14},
        {"Button", -1, "Order Type", WS_VISIBLE | BS_GROUPBOX, 7, 162, 96, 28},
        {"Button", IDC_OFL_NORMAL, "Normal", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 13, 174, 41, 10},
        {"Button", IDC_OFL_SPREAD, "Spread", WS_VISIBLE | BS_AUTORADIOBUTTON, 57, 174, 41, 10},
        {"Button", -1, "Offline File Conversion", WS_VISIBLE | BS_GROUPBOX, 108, 162, 226, 28},
        {"Edit", IDC_OFL_CONVERT_FILE, "", kEdit, 114, 173, 130, 12},
        {"Button", IDC_OFL_BROWSE, "...", kButton, 247, 172, 18, 14},
        {"Button", IDC_OFL_GENERATE, "&Generate File", kButton, 270, 172, 58, 14},
        // The market segment: made hidden and never shown.
        {"Static", -1, "Select Market Segment:", SS_LEFT, 340, 162, 80, 8},
        {"Button", IDC_OFL_CM, "&CM", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 340, 172, 30, 10},
        {"Button", IDC_OFL_FO, "&F&&O", BS_AUTORADIOBUTTON, 374, 172, 30, 10},
        {"msctls_progress32", IDC_OFL_PROGRESS, "", WS_VISIBLE | WS_BORDER, 340, 176, 66, 10},
        {"Static", IDC_OFL_PERCENT, "100 %", WS_VISIBLE | SS_LEFT, 410, 177, 25, 8},
        {"Static", IDC_OFL_STATUS, "", kLabel, 7, 197, 426, 10},
        {"Static", IDC_OFL_DETAIL, "", kLabel, 7, 211, 426, 10},
    };
    return d;
}

// Takes its header from PageOf and adds two local masks, one for digit-only fields and one for
// fields that are shown but can't be edited.
DialogTemplate OrderEditPage() {
    DialogTemplate d = PageOf(IDD_OFFLINE_ORDER_EDIT, "Offline Order Entry", 440, 232);
    // ES_NUMBER filters keystrokes only. It sets no range, and an empty field is still possible.
    const DWORD number = kEdit | ES_NUMBER;
    // A disabled edit box gets no focus or typing, yet code can still set its text. WS_TABSTOP is
    // left out because the box could not take the focus anyway.
    const DWORD locked = WS_VISIBLE | WS_BORDER | WS_DISABLED | ES_AUTOHSCROLL;
    // Combo 1034 is hidden and has the same corner and width as the Book list, so only one of them
    // should be visible at a time. Price is split over two boxes with a "." between them: 123.45
    // reads as 123 in the first and 45 in the second, and just the second is limited to digits.
    // WS_GROUP on the first price box ends the LimitPrice and Market radio pair. Remark is locked
    // here. Accept carries the standard id IDOK, while Exit has an id of its own.
    d.controls = {
        {"Static", -1, "Book", kLabel, 7, 9, 40, 8},
        {"ComboBox", IDC_OFE_BOOK, "", kList, 50, 7, 50, 80},
        {"ComboBox", 1034, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 50, 7, 50, 60},
        {"Static", -1, "Instrument", kLabel, 107, 9, 40, 8},
        {"ComboBox", 1047, "", kList, 150, 7, 60, 120},
        {"Static", -1, "Symbol", kLabel, 217, 9, 30, 8},
        {"Edit", 1040, "", kEdit | ES_UPPERCASE, 250, 7, 60, 12},
        {"Static", -1, "Series", kLabel, 317, 9, 26, 8},
        {"Edit", 1041, "", kEdit | ES_UPPERCASE, 346, 7, 30, 12},
        {"Static", -1, "Expiry Date", kLabel, 7, 27, 40, 8},
        {"Edit", 1042, "", kEdit | ES_UPPERCASE, 50, 25, 60, 12},
        {"Static", -1, "Strike Price", kLabel, 117, 27, 40, 8},
        {"Edit", 1043, "", kEdit, 160, 25, 50, 12},
        {"Static", -1, "Option Type", kLabel, 217, 27, 40, 8},
        {"ComboBox", 1044, "", kList, 260, 25, 40, 80},
        {"Static", -1, "Buy/Sell", kLabel, 7, 45, 40, 8},
        {"ComboBox", IDC_OFE_SIDE, "", kList, 50, 43, 50, 60},
        {"Static", -1, "O/C", kLabel, 107, 45, 16, 8},
        {"Edit", IDC_OFE_OPEN_CLOSE, "", locked, 125, 43, 16, 12},
        {"Static", -1, "U/V", kLabel, 147, 45, 16, 8},
        {"Edit", IDC_OFE_COVER, "", locked, 165, 43, 16, 12},
        {"Static", -1, "Quantity", kLabel, 217, 45, 30, 8},
        {"Edit", IDC_OFE_QUANTITY, "", number, 250, 43, 60, 12},
        {"Static", -1, "Price", kLabel, 7, 63, 40, 8},
        {"Button", IDC_OFE_LIMIT_PRICE, "LimitPrice", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 50, 63,
         50, 10},
        {"Button", IDC_OFE_MARKET_PRICE, "Market", WS_VISIBLE | BS_AUTORADIOBUTTON, 100, 63, 40, 10},
        {"Edit", IDC_OFE_PRICE, "", kEdit | WS_GROUP, 140, 61, 50, 12},
        {"Static", -1, ".", kLabel, 192, 63, 4, 8},
        {"Edit", IDC_OFE_PRICE_DECIMALS, "", kEdit | ES_NUMBER, 198, 61, 20, 12},
        {"Static", -1, "Ord Type", kLabel, 7, 81, 40, 8},
        {"ComboBox", IDC_OFE_DURATION, "", kList, 50, 79, 50, 80},
        {"Edit", IDC_OFE_GOOD_TILL, "", kEdit | ES_UPPERCASE, 105, 79, 50, 12},
        {"Button", IDC_OFE_COL, "COL", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 160, 80, 32, 10},
        {"Static", -1, "Disclosed", kLabel, 217, 81, 32, 8},
        {"Edit", IDC_OFE_DISCLOSED, "", number, 250, 79, 60, 12},
        {"Static", -1, "Pro/Cli", kLabel, 7, 99, 40, 8},
        {"ComboBox", IDC_OFE_PRO_CLI, "", kList, 50, 97, 50, 60},
        {"ComboBox", IDC_OFE_ACCOUNT, "",
         WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_UPPERCASE, 105, 97, 60, 100},
        {"Static", -1, "Part ID", kLabel, 217, 99, 30, 8},
        {"Edit", IDC_OFE_PARTICIPANT, "", kEdit | ES_UPPERCASE, 250, 97, 60, 12},
        {"Static", -1, "Trg Price", kLabel, 7, 117, 40, 8},
        {"Edit", IDC_OFE_TRIGGER, "", kEdit, 50, 115, 50, 12},
        {"Static", -1, "MF/AON", kLabel, 107, 117, 30, 8},
        {"ComboBox", IDC_OFE_MF_AON, "", kList, 140, 115, 40, 60},
        {"Edit", IDC_OFE_MF_QUANTITY, "", number, 185, 115, 50, 12},
        {"Static", -1, "Remark", kLabel, 7, 135, 40, 8},
        {"Edit", IDC_OFE_REMARK, "", locked, 50, 133, 185, 12},
        {"Static", IDC_OFE_STATUS, "", kLabel, 7, 160, 426, 10},
        {"Button", IDOK, "&Accept", kButton, 150, 180, 50, 14},
        {"Button", IDC_OFE_EXIT, "E&xit", kButton, 210, 180, 50, 14},
    };
    return d;
}

// A spread has two contracts but one instrument, side, quantity and price difference, so just
// symbol and expiry appear twice, in rows 18 units apart.
DialogTemplate SpreadEditPage() {
    DialogTemplate d = PageOf(IDD_SPREAD_OFFLINE_EDIT, "Spread Offline Order Entry", 440, 232);
    // Price Diff is a plain edit box, so a minus sign or a decimal point can be typed; ES_NUMBER
    // would block both. Quantity has no digit filter either, unlike on the order edit page. AON is
    // hidden by leaving out WS_VISIBLE but is still created between Ord Type and COL, so its id
    // works. The account box allows typing, with letters turned to capitals.
    d.controls = {
        {"Static", -1, "Instrument", kLabel, 7, 9, 40, 8},
        {"ComboBox", IDC_SOE_INSTRUMENT, "", kList, 50, 7, 60, 120},
        {"Static", -1, "Symbol1", kLabel, 7, 27, 40, 8},
        {"Edit", IDC_SOE_SYMBOL1, "", kEdit | ES_UPPERCASE, 50, 25, 60, 12},
        {"Static", -1, "ExpiryDate1", kLabel, 117, 27, 40, 8},
        {"Edit", IDC_SOE_EXPIRY1, "", kEdit | ES_UPPERCASE, 160, 25, 60, 12},
        {"Static", -1, "Symbol2", kLabel, 7, 45, 40, 8},
        {"Edit", IDC_SOE_SYMBOL2, "", kEdit | ES_UPPERCASE, 50, 43, 60, 12},
        {"Static", -1, "ExpiryDate2", kLabel, 117, 45, 40, 8},
        {"Edit", IDC_SOE_EXPIRY2, "", kEdit | ES_UPPERCASE, 160, 43, 60, 12},
        {"Static", -1, "BSP/SSP", kLabel, 7, 63, 40, 8},
        {"ComboBox", IDC_SOE_SIDE, "", kList, 50, 61, 50, 60},
        {"Static", -1, "Quantity", kLabel, 117, 63, 40, 8},
        {"Edit", IDC_SOE_QUANTITY, "", kEdit, 160, 61, 60, 12},
        {"Static", -1, "Price Diff", kLabel, 227, 63, 34, 8},
        {"Edit", IDC_SOE_PRICE_DIFF, "", kEdit, 264, 61, 60, 12},
        {"Static", -1, "Ord Type", kLabel, 7, 81, 40, 8},
        {"ComboBox", IDC_SOE_DURATION, "", kList, 50, 79, 50, 60},
        {"Button", IDC_SOE_AON, "AON", WS_TABSTOP | BS_AUTOCHECKBOX, 117, 80, 30, 10},
        {"Button", IDC_SOE_COL, "COL", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 160, 80, 32, 10},
        {"Static", -1, "Pro/Cli", kLabel, 7, 99, 40, 8},
        {"ComboBox", IDC_SOE_PRO_CLI, "", kList, 50, 97, 50, 60},
        {"ComboBox", IDC_SOE_ACCOUNT, "",
         WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_UPPERCASE, 105, 97, 60, 100},
        {"Static", -1, "Part ID", kLabel, 227, 99, 30, 8},
        {"Edit", IDC_SOE_PARTICIPANT, "", kEdit | ES_UPPERCASE, 264, 97, 60, 12},
        {"Static", IDC_SOE_STATUS, "", kLabel, 7, 160, 426, 10},
        {"Button", IDOK, "&Accept", kButton, 150, 180, 50, 14},
        {"Button", IDC_SOE_EXIT, "E&xit", kButton, 210, 180, 50, 14},
    };
    return d;
}

}  // namespace

// Defined after the unnamed namespace closes, so it has external linkage, as do the two builders
// below it. Another function of the same name and parameters in namespace resources would clash
// when linking.
DialogTemplate CloseoutListPage() {
    DialogTemplate d = PageOf(IDD_CLOSEOUT_OFFLINE_LIST, "Closeout Offline Order Entry", 440, 210);
    // The eight buttons repeat the layout of the order list page, 48 wide and 53 apart, with a
    // wider gap before Exit, which ends at 433 like the list above. Their ids are separate, so a
    // handler written for one page does not answer the other. The progress bar and the "100 %"
    // text are visible from the start, and that text stays until code replaces it.
    d.controls = {
        {"Static", -1, "Closeout Order List :", kLabel, 7, 4, 100, 8},
        {"SysListView32", IDC_COL_LIST, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 7, 14,
         426, 130},
        {"Button", IDC_COL_LOAD, "&Load", kButton, 7, 150, 48, 14},
        {"Button", IDC_COL_ADD, "&Add", kButton, 60, 150, 48, 14},
        {"Button", IDC_COL_MODIFY, "&Modify", kButton, 113, 150, 48, 14},
        {"Button", IDC_COL_DELETE, "&Delete", kButton, 166, 150, 48, 14},
        {"Button", IDC_COL_SAVE, "Sa&ve", kButton, 219, 150, 48, 14},
        {"Button", IDC_COL_SELECT_ALL, "S&elect All", kButton, 272, 150, 48, 14},
        {"Button", IDC_COL_SEND, "&Send", kButton, 325, 150, 48, 14},
        {"Button", IDC_COL_EXIT, "E&xit", kButton, 385, 150, 48, 14},
        {"msctls_progress32", IDC_COL_PROGRESS, "", WS_VISIBLE | WS_BORDER, 7, 170, 120, 10},
        {"Static", IDC_COL_PERCENT, "100 %", WS_VISIBLE | SS_LEFT, 132, 171, 25, 8},
        {"Static", IDC_COL_STATUS, "", kLabel, 7, 188, 426, 10},
    };
    return d;
}

// Close to the order edit page, but with its own ids and a page 22 units shorter (210 against
// 232), so the buttons stand at 160 instead of 180.
DialogTemplate CloseoutEditPage() {
    DialogTemplate d = PageOf(IDD_CLOSEOUT_OFFLINE_EDIT, "Closeout Offline Order Entry", 440, 210);
    const DWORD upper = kEdit | ES_UPPERCASE;
    const DWORD locked = WS_VISIBLE | WS_BORDER | WS_DISABLED | ES_AUTOHSCROLL;
    // The locked fields differ from those on the order edit page: Book is a disabled edit box
    // rather than a list, and Series, Part ID and Ord Type can't be edited, whereas Remark can.
    // The quantity combines capitals with ES_NUMBER, and the digit filter is the one that matters
    // for typing. LimitPrice opens the radio group and the WS_GROUP on the price box closes it, so
    // the two price choices exclude each other and nothing else.
    d.controls = {
        {"Static", -1, "Book", kLabel, 7, 9, 40, 8},
        {"Edit", IDC_COE_BOOK, "", locked, 50, 7, 30, 12},
        {"Static", -1, "Instrument", kLabel, 87, 9, 40, 8},
        {"ComboBox", IDC_COE_INSTRUMENT, "", kList, 130, 7, 60, 120},
        {"Static", -1, "Symbol", kLabel, 197, 9, 30, 8},
        {"Edit", IDC_COE_SYMBOL, "", upper, 230, 7, 60, 12},
        {"Static", -1, "Series", kLabel, 297, 9, 26, 8},
        {"Edit", IDC_COE_SERIES, "", locked | ES_UPPERCASE, 326, 7, 30, 12},
        {"Static", -1, "Expiry Date", kLabel, 7, 27, 40, 8},
        {"Edit", IDC_COE_EXPIRY, "", upper, 50, 25, 60, 12},
        {"Static", -1, "Strike Price", kLabel, 117, 27, 40, 8},
        {"Edit", IDC_COE_STRIKE, "", upper, 160, 25, 50, 12},
        {"Static", -1, "Option Type", kLabel, 217, 27, 40, 8},
        {"ComboBox", IDC_COE_OPTION_TYPE, "", kList, 260, 25, 40, 80},
        {"Static", -1, "Buy/Sell", kLabel, 7, 45, 40, 8},
        {"ComboBox", IDC_COE_SIDE, "", kList, 50, 43, 50, 60},
        {"Static", -1, "O/C", kLabel, 107, 45, 16, 8},
        {"Edit", IDC_COE_OPEN_CLOSE, "", locked, 125, 43, 16, 12},
        {"Static", -1, "U/V", kLabel, 147, 45, 16, 8},
        {"Edit", IDC_COE_COVER, "", locked, 165, 43, 16, 12},
        {"Static", -1, "Quantity", kLabel, 217, 45, 30, 8},
        {"Edit", IDC_COE_QUANTITY, "", upper | ES_NUMBER, 250, 43, 60, 12},
        {"Static", -1, "Pro/Cli", kLabel, 7, 63, 40, 8},
        {"ComboBox", IDC_COE_PRO_CLI, "", kList, 50, 61, 50, 60},
        {"ComboBox", IDC_COE_ACCOUNT, "",
         WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_UPPERCASE, 105, 61, 60, 100},
        {"Static", -1, "Part ID", kLabel, 217, 63, 30, 8},
        {"Edit", IDC_COE_PART_ID, "", locked | ES_UPPERCASE, 250, 61, 60, 12},
        {"Static", -1, "Price", kLabel, 7, 81, 40, 8},
        {"Button", IDC_COE_LIMIT_PRICE, "LimitPrice", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 50, 81,
         50, 10},
        {"Button", IDC_COE_MARKET_PRICE, "Market", WS_VISIBLE | BS_AUTORADIOBUTTON, 100, 81, 40, 10},
        {"Edit", IDC_COE_PRICE, "", kEdit | ES_RIGHT | WS_GROUP, 140, 79, 50, 12},
        {"Static", -1, ".", kLabel, 192, 81, 4, 8},
        {"Edit", IDC_COE_PRICE_DECIMALS, "", kEdit | ES_NUMBER, 198, 79, 20, 12},
        {"Static", -1, "Broker ID", kLabel, 7, 99, 40, 8},
        {"Edit", IDC_COE_BROKER, "", upper, 50, 97, 50, 12},
        {"Static", -1, "PAN", kLabel, 107, 99, 20, 8},
        {"Edit", IDC_COE_PAN, "", upper, 130, 97, 60, 12},
        {"Static", -1, "Ord Type", kLabel, 217, 99, 30, 8},
        {"Edit", IDC_COE_ORDER_TYPE, "", locked, 250, 97, 30, 12},
        {"Static", -1, "Remark", kLabel, 7, 117, 40, 8},
        {"Edit", IDC_COE_REMARK, "", upper, 50, 115, 185, 12},
        {"Button", IDC_COE_COL, "COL", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 250, 116, 32, 10},
        {"Static", IDC_COE_STATUS, "", kLabel, 7, 140, 426, 10},
        {"Button", IDOK, "&Accept", kButton, 150, 160, 50, 14},
        {"Button", IDC_COE_EXIT, "E&xit", kButton, 210, 160, 50, 14},
    };
    return d;
}

// Sets every header field itself because PageOf would make it a child page. This one is a popup
// with a caption and a system menu.
DialogTemplate CloseoutOrderDialog() {
    DialogTemplate d;
    d.id = IDD_CLOSEOUT_ORDER;
    d.caption = "Close Out Order Entry";
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    d.fontFace = "MS Sans Serif";
    d.fontPoints = 8;
    d.cx = 500;
    // Just tall enough for two rows of fields. The combo boxes reach past it on paper, as 4 plus
    // 120 is 124, but a dropped list is a separate window that may extend beyond the dialog.
    d.cy = 62;
    const DWORD upper = kEdit | ES_UPPERCASE;
    const DWORD locked = WS_VISIBLE | WS_BORDER | WS_DISABLED | ES_AUTOHSCROLL;
    // The upper row packs thirteen fields with 2 units between them, so each starts where the last
    // one ends plus 2: 4 + 40 + 2 = 46, 46 + 34 + 2 = 82, and so on to 496, which leaves 4 at the
    // right edge. Widening one field means shifting those after it. There are no captions and no
    // buttons, but the dialog manager still turns Enter into IDOK and Esc into IDCANCEL, so those
    // commands can reach the dialog without a control.
    d.controls = {
        {"Edit", IDC_CO_MEMBER, "", upper, 4, 4, 40, 12},
        {"ComboBox", IDC_CO_SIDE, "", kList, 46, 4, 34, 60},
        {"Edit", IDC_CO_BOOK, "", locked, 82, 4, 16, 12},
        {"ComboBox", IDC_CO_INSTRUMENT, "", kList, 100, 4, 40, 120},
        {"Edit", IDC_CO_SYMBOL, "", upper, 142, 4, 48, 12},
        {"Edit", IDC_CO_EXPIRY, "", upper, 192, 4, 46, 12},
        {"Edit", IDC_CO_STRIKE, "", kEdit, 240, 4, 40, 12},
        {"ComboBox", IDC_CO_OPTION_TYPE, "", kList, 282, 4, 24, 60},
        {"Edit", IDC_CO_QUANTITY, "", upper, 308, 4, 38, 12},
        {"Edit", IDC_CO_PRICE, "", kEdit | ES_RIGHT, 348, 4, 40, 12},
        {"ComboBox", IDC_CO_PRO_CLI, "", kList, 390, 4, 30, 60},
        {"Edit", IDC_CO_ACCOUNT, "", upper, 422, 4, 44, 12},
        {"Edit", IDC_CO_PARTICIPANT, "", locked, 468, 4, 28, 12},
        {"Edit", IDC_CO_OPEN_CLOSE, "", locked, 4, 20, 12, 12},
        {"Edit", IDC_CO_COVER, "", locked, 18, 20, 12, 12},
        {"Edit", IDC_CO_DURATION, "", locked, 32, 20, 20, 12},
        {"Static", IDC_CO_STATUS, "", kLabel, 56, 22, 440, 10},
    };
    return d;
}

// Each builder returns a fresh template that goes to the end of t, close-out templates first.
// Growing the vector can move its storage, so a pointer or reference to an element taken before
// this call must not be used afterwards.
void AddOfflineDialogs(std::vector<DialogTemplate>& t) {
    t.push_back(CloseoutOrderDialog());
    t.push_back(CloseoutListPage());
    t.push_back(CloseoutEditPage());
    t.push_back(ListPage());
    t.push_back(OrderEditPage());
    t.push_back(SpreadEditPage());
}

}  // namespace resources
