// Numbers of the window layer: messages, styles, notification codes and the records that travel
// with WM_NOTIFY, with the values the terminal's window code was written against. Only what the
// windows use; the message ids of the queue itself are in platform/wintypes.h.
#pragma once

#include "platform/wintypes.h"

using UINT_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using INT_PTR = intptr_t;
using LONG_PTR = intptr_t;
using HCURSOR = void*;

// An extent, width and height; a place needs a POINT or RECT beside it.
struct SIZE {
    LONG cx;
    LONG cy;
};

// Keeps the low 8 bits: 0x1234 gives 0x34. The result stays a WORD, so it prints and compares as a
// number, not as a character.
inline constexpr WORD LOBYTE_W(WORD v) { return v & 0xFF; }
// Builds the wParam of a WM_COMMAND: control id in the low word, notification code in the high
// word. EN_CHANGE from control 1001 packs to 0x030003E9, and LOWORD and HIWORD take it apart
// again. An id above 0xFFFF loses its upper bits on the way into the WORD.
inline constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return MAKELONG(lo, hi); }
// The 32-bit pair is widened without sign: where LPARAM has 64 bits, two words of 0xFFFF give
// 0x00000000FFFFFFFF, which does not equal -1. Read packed coordinates back with GET_X_LPARAM and
// GET_Y_LPARAM.
inline constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }
// Signed coordinates packed in an LPARAM.
inline constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lp))); }
// The cast to SHORT restores the sign that the unsigned word lost. With y = -2 packed as 0xFFFE,
// plain HIWORD would answer 65534; this answers -2. Negative values are ordinary for a pointer
// above the client area during capture, or for a screen placed above the main one.
inline constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lp))); }
// The three getters undo RGB(): red sits in the lowest byte. RGB(10, 20, 30) is 0x001E140A, from
// which they read 0x0A, 0x14 and 0x1E. Code that takes the value as 0xRRGGBB swaps red and blue.
inline constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
inline constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
inline constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// ---- Window messages ----
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
inline constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
// Each of the three SYS messages is its plain counterpart plus 4 (0x0100 and 0x0104, 0x0102 and
// 0x0106). They have handlers of their own, so a window that must see a key with and without Alt
// handles both.
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
// The control-colour messages run in the order of the CTLCOLOR_ kinds, so message =
// WM_CTLCOLORMSGBOX + kind: CTLCOLOR_STATIC (6) gives 0x0138. Keep both lists in step, or the
// arithmetic picks the wrong kind.
inline constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
inline constexpr UINT WM_CTLCOLOREDIT = 0x0133;
inline constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
inline constexpr UINT WM_CTLCOLORBTN = 0x0135;
inline constexpr UINT WM_CTLCOLORDLG = 0x0136;
inline constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
// Down, up and double click follow one another for each button, left, right, then middle, in steps
// of 3: 0x0201, 0x0204, 0x0207. The double-click message stands in place of the second down, so a
// handler for downs alone misses every second press of a fast series.
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// Carries a signed distance in the high word of wParam, and a screen position, where the button
// and move messages carry client coordinates. Convert the point before testing it against a client
// rectangle.
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_MOUSEHOVER = 0x02A1;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;

// Control-colour kinds (OnCtlColor).
inline constexpr UINT CTLCOLOR_MSGBOX = 0;
// Kinds are plain numbers to compare with ==, not bits: CTLCOLOR_BTN (3) shares bits with both
// CTLCOLOR_EDIT (1) and CTLCOLOR_LISTBOX (2). The 0xFFFF that CtlColorKind() answers for "none"
// lies outside this range.
inline constexpr UINT CTLCOLOR_EDIT = 1;
inline constexpr UINT CTLCOLOR_LISTBOX = 2;
inline constexpr UINT CTLCOLOR_BTN = 3;
inline constexpr UINT CTLCOLOR_DLG = 4;
inline constexpr UINT CTLCOLOR_SCROLLBAR = 5;
inline constexpr UINT CTLCOLOR_STATIC = 6;

// ---- Window styles ----
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
// The top bit of the style word. In a signed field such as CREATESTRUCT::style it makes the value
// negative, so test it with a mask and do not compare styles by size.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits together: WS_BORDER | WS_DLGFRAME. A non-zero result of style & WS_CAPTION may mean a
// mere border; a caption is there only when the result equals WS_CAPTION.
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
// WS_GROUP and WS_TABSTOP have the same bits as WS_MINIMIZEBOX and WS_MAXIMIZEBOX. Which is meant
// depends on the window: group and tab stop for a control, boxes for a window with a caption.
// Check WS_CHILD before reading them.
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Adds up to 0x00CF0000. It contains the bit of WS_TABSTOP, so a top-level window of this style
// looks like a tab stop to a test that ignores WS_CHILD.
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Extended styles live in a word of their own (GetExStyle, ModifyStyleEx) and reuse the numbers of
// the ordinary ones: WS_EX_APPWINDOW is the same bit as WS_THICKFRAME. Passing one to ModifyStyle
// changes something unrelated without any error.
inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
inline constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
inline constexpr DWORD WS_EX_LAYERED = 0x00080000;

// Dialog styles.
inline constexpr DWORD DS_SETFONT = 0x0040;
// The low 16 bits of a style belong to the kind of window, so their meaning changes with it:
// 0x0080 is DS_MODALFRAME for a dialog, ES_AUTOHSCROLL for an edit, SS_NOPREFIX for a static and
// LBS_USETABSTOPS for a list box. Know the kind before testing such a bit.
inline constexpr DWORD DS_MODALFRAME = 0x0080;
inline constexpr DWORD DS_CONTROL = 0x0400;
inline constexpr DWORD DS_CENTER = 0x0800;

// Edit styles.
inline constexpr DWORD ES_LEFT = 0x0000;
// ES_LEFT is 0, the absence of the other two, so it cannot be found with &. Left alignment means
// that neither ES_CENTER nor ES_RIGHT is set.
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_UPPERCASE = 0x0008;
inline constexpr DWORD ES_LOWERCASE = 0x0010;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_NOHIDESEL = 0x0100;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;

// Button styles.
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
// The button types up to BS_OWNERDRAW are numbers, not flags. Take style & BS_TYPEMASK and
// compare: 0x50010003 gives 3, BS_AUTOCHECKBOX. Testing a single bit goes wrong, since BS_GROUPBOX
// (7) contains the bits of 1, 2 and 4.
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_CHECKBOX = 0x0002;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_RADIOBUTTON = 0x0004;
inline constexpr DWORD BS_3STATE = 0x0005;
inline constexpr DWORD BS_AUTO3STATE = 0x0006;
inline constexpr DWORD BS_GROUPBOX = 0x0007;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
inline constexpr DWORD BS_OWNERDRAW = 0x000B;
inline constexpr DWORD BS_TYPEMASK = 0x000F;
inline constexpr DWORD BS_LEFTTEXT = 0x0020;
inline constexpr DWORD BS_LEFT = 0x0100;
inline constexpr DWORD BS_RIGHT = 0x0200;
// BS_LEFT and BS_RIGHT together mean centred, so test for this value before testing either of them
// alone.
inline constexpr DWORD BS_CENTER = 0x0300;
inline constexpr DWORD BS_PUSHLIKE = 0x1000;
inline constexpr DWORD BS_MULTILINE = 0x2000;
// Asks a button to report BN_SETFOCUS, BN_KILLFOCUS and BN_DBLCLK as well; BN_CLICKED does not
// depend on it.
inline constexpr DWORD BS_NOTIFY = 0x4000;
inline constexpr DWORD BS_FLAT = 0x8000;

// Static styles.
inline constexpr DWORD SS_LEFT = 0x0000;
// As with buttons, the type is a number under SS_TYPEMASK: SS_ICON (3) has the bits of both
// SS_CENTER and SS_RIGHT. The mask is five bits wide here, because the etched types reach 0x12;
// the four-bit button mask would turn SS_ETCHEDFRAME into SS_RIGHT.
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD SS_ICON = 0x0003;
inline constexpr DWORD SS_BLACKRECT = 0x0004;
inline constexpr DWORD SS_GRAYRECT = 0x0005;
inline constexpr DWORD SS_WHITERECT = 0x0006;
inline constexpr DWORD SS_BLACKFRAME = 0x0007;
inline constexpr DWORD SS_GRAYFRAME = 0x0008;
inline constexpr DWORD SS_WHITEFRAME = 0x0009;
inline constexpr DWORD SS_SIMPLE = 0x000B;
inline constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;
inline constexpr DWORD SS_OWNERDRAW = 0x000D;
inline constexpr DWORD SS_BITMAP = 0x000E;
inline constexpr DWORD SS_ETCHEDHORZ = 0x0010;
inline constexpr DWORD SS_ETCHEDVERT = 0x0011;
inline constexpr DWORD SS_ETCHEDFRAME = 0x0012;
inline constexpr DWORD SS_TYPEMASK = 0x001F;
inline constexpr DWORD SS_NOPREFIX = 0x0080;
// By convention a static reports STN_CLICKED and STN_DBLCLK only with this bit; without it a label
// stays silent.
inline constexpr DWORD SS_NOTIFY = 0x0100;
inline constexpr DWORD SS_CENTERIMAGE = 0x0200;
inline constexpr DWORD SS_SUNKEN = 0x1000;
inline constexpr DWORD SS_ENDELLIPSIS = 0x4000;

// Combo box styles.
inline constexpr DWORD CBS_SIMPLE = 0x0001;
inline constexpr DWORD CBS_DROPDOWN = 0x0002;
// The kind is a two-bit number, so this value also passes a test for the CBS_DROPDOWN bit. Compare
// style & 0x0003 with the wanted kind to tell a fixed list from one with an editable field.
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
inline constexpr DWORD CBS_SORT = 0x0100;
inline constexpr DWORD CBS_HASSTRINGS = 0x0200;
inline constexpr DWORD CBS_UPPERCASE = 0x2000;
inline constexpr DWORD CBS_LOWERCASE = 0x4000;

// List box styles.
inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD LBS_MULTIPLESEL = 0x0008;
inline constexpr DWORD LBS_HASSTRINGS = 0x0040;
inline constexpr DWORD LBS_USETABSTOPS = 0x0080;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
inline constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
inline constexpr DWORD LBS_NOSEL = 0x4000;

// List view styles.
inline constexpr DWORD LVS_ICON = 0x0000;
inline constexpr DWORD LVS_REPORT = 0x0001;
inline constexpr DWORD LVS_SMALLICON = 0x0002;
inline constexpr DWORD LVS_LIST = 0x0003;
// Two bits hold the four views. LVS_LIST (3) contains the bit of LVS_REPORT, so a report view is
// one whose masked value equals 1.
inline constexpr DWORD LVS_TYPEMASK = 0x0003;
inline constexpr DWORD LVS_SINGLESEL = 0x0004;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
inline constexpr DWORD LVS_SORTASCENDING = 0x0010;
inline constexpr DWORD LVS_SORTDESCENDING = 0x0020;
// A list with this style keeps no text of its own: it is told a row count and asks for what it
// shows with LVN_GETDISPINFO. The owner's data must therefore match the count at any repaint.
inline constexpr DWORD LVS_OWNERDATA = 0x1000;
inline constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
inline constexpr DWORD LVS_NOSORTHEADER = 0x8000;
// The LVS_EX_ values are a separate set from both LVS_ and WS_EX_. LVS_EX_CHECKBOXES has the
// number of LVS_SINGLESEL, so mixing the words up changes how rows are selected.
inline constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
inline constexpr DWORD LVS_EX_CHECKBOXES = 0x0004;
inline constexpr DWORD LVS_EX_HEADERDRAGDROP = 0x0010;
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;

// Tab control styles.
inline constexpr DWORD TCS_BOTTOM = 0x0002;
inline constexpr DWORD TCS_FLATBUTTONS = 0x0008;
inline constexpr DWORD TCS_VERTICAL = 0x0080;
inline constexpr DWORD TCS_BUTTONS = 0x0100;
inline constexpr DWORD TCS_MULTILINE = 0x0200;
inline constexpr DWORD TCS_FIXEDWIDTH = 0x0400;
inline constexpr DWORD TCS_OWNERDRAWFIXED = 0x2000;
inline constexpr DWORD TCS_TOOLTIPS = 0x4000;
inline constexpr DWORD TCS_FOCUSNEVER = 0x8000;

// Trackbar (slider), progress bar, date picker and month calendar styles.
inline constexpr DWORD TBS_HORZ = 0x0000;
inline constexpr DWORD TBS_AUTOTICKS = 0x0001;
inline constexpr DWORD TBS_VERT = 0x0002;
inline constexpr DWORD TBS_NOTICKS = 0x0010;
inline constexpr DWORD PBS_SMOOTH = 0x0001;
inline constexpr DWORD PBS_VERTICAL = 0x0004;
inline constexpr DWORD DTS_SHORTDATEFORMAT = 0x0000;
inline constexpr DWORD DTS_UPDOWN = 0x0001;
inline constexpr DWORD DTS_SHOWNONE = 0x0002;
inline constexpr DWORD DTS_LONGDATEFORMAT = 0x0004;
// Includes the DTS_UPDOWN bit (8 + 1), so a time field also counts as one with up-down arrows.
// Compare the whole value to recognise the time format.
inline constexpr DWORD DTS_TIMEFORMAT = 0x0009;
inline constexpr DWORD DTS_RIGHTALIGN = 0x0020;

// ---- Showing and placing ----
inline constexpr int SW_HIDE = 0;
// Show commands are single choices, not flags to combine. SW_NORMAL and SW_MAXIMIZE repeat the
// values of SW_SHOWNORMAL and SW_SHOWMAXIMIZED, so a switch can list only one name of each pair.
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// The NO flags switch parts of SetWindowPos off, so flags of 0 apply position, size and stacking
// order all at once. To show a window and leave its place alone, pass SWP_NOSIZE | SWP_NOMOVE |
// SWP_NOZORDER | SWP_SHOWWINDOW, 0x0047.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;

// OnSize kinds.
inline constexpr UINT SIZE_RESTORED = 0;
inline constexpr UINT SIZE_MINIMIZED = 1;
inline constexpr UINT SIZE_MAXIMIZED = 2;

// Hit-test answers (WM_NCHITTEST).
inline constexpr LRESULT HTERROR = -2;
// A negative answer is why these are LRESULT. In the UINT hitTest of the OnNc handlers -1 would
// appear as 0xFFFFFFFF, so cast before comparing it with these constants.
inline constexpr LRESULT HTTRANSPARENT = -1;
inline constexpr LRESULT HTNOWHERE = 0;
inline constexpr LRESULT HTCLIENT = 1;
inline constexpr LRESULT HTCAPTION = 2;

// Mouse-key flags.
inline constexpr UINT MK_LBUTTON = 0x0001;
inline constexpr UINT MK_RBUTTON = 0x0002;
inline constexpr UINT MK_SHIFT = 0x0004;
inline constexpr UINT MK_CONTROL = 0x0008;
inline constexpr UINT MK_MBUTTON = 0x0010;
// One notch of an ordinary wheel; the sign gives the direction. Finer devices may send less, and
// 60 / WHEEL_DELTA is 0 in integers, so add up the remainders instead of dividing each message
// alone.
inline constexpr int WHEEL_DELTA = 120;

// Scroll codes of WM_HSCROLL / WM_VSCROLL (trackbars send the same numbers).
inline constexpr UINT SB_LINEUP = 0;
// The horizontal names repeat the vertical numbers (LINELEFT is LINEUP, and so on). The message,
// WM_HSCROLL or WM_VSCROLL, tells the direction; a switch can use only one name of each pair.
inline constexpr UINT SB_LINELEFT = 0;
inline constexpr UINT SB_LINEDOWN = 1;
inline constexpr UINT SB_LINERIGHT = 1;
inline constexpr UINT SB_PAGEUP = 2;
inline constexpr UINT SB_PAGELEFT = 2;
inline constexpr UINT SB_PAGEDOWN = 3;
inline constexpr UINT SB_PAGERIGHT = 3;
// Of the codes, only this one and SB_THUMBTRACK come with a position worth reading: TRACK
// repeatedly during a drag, POSITION when the thumb is let go. For the others read the position
// from the control.
inline constexpr UINT SB_THUMBPOSITION = 4;
inline constexpr UINT SB_THUMBTRACK = 5;
inline constexpr UINT SB_TOP = 6;
inline constexpr UINT SB_LEFT = 6;
inline constexpr UINT SB_BOTTOM = 7;
inline constexpr UINT SB_RIGHT = 7;
inline constexpr UINT SB_ENDSCROLL = 8;

// ---- Dialogs ----
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
// Numbers from WM_USER up are private to each window class, and they collide: this one is also
// PBM_SETRANGE and TBM_GETRANGEMIN (0x0401). Sent to the wrong kind of window it is understood as
// something else, so the receiver's class matters as much as the number.
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
// Marks the answer to DM_GETDEFID as valid: it stands in the high word with the id in the low
// word, so default button 1 answers 0x534B0001. Check the high word before using the id; 0 means
// there is no default button.
inline constexpr WORD DC_HASDEFID = 0x534B;
// These are bits that OnGetDlgCode combines to tell the dialog which keys the control wants for
// itself. A control that answers DLGC_WANTTAB or DLGC_WANTALLKEYS receives Tab, which then no
// longer moves the focus.
inline constexpr UINT DLGC_WANTARROWS = 0x0001;
inline constexpr UINT DLGC_WANTTAB = 0x0002;
inline constexpr UINT DLGC_WANTALLKEYS = 0x0004;
inline constexpr UINT DLGC_HASSETSEL = 0x0008;
inline constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr UINT DLGC_RADIOBUTTON = 0x0040;
inline constexpr UINT DLGC_WANTCHARS = 0x0080;
inline constexpr UINT DLGC_STATIC = 0x0100;
inline constexpr UINT DLGC_BUTTON = 0x2000;
inline constexpr int IDCLOSE = 8;
inline constexpr int IDHELP = 9;
// Shared by labels that nobody addresses. Several children may carry it, so looking one up by this
// id cannot pick out a particular label; give a label its own id if its text is to change. Stored
// in a UINT it becomes 0xFFFFFFFF.
inline constexpr int IDC_STATIC = -1;
inline constexpr UINT ID_APPLY_NOW = 0x3021;

// ---- Control messages ----
inline constexpr UINT EM_GETSEL = 0x00B0;
// Start goes in wParam and end in lParam; 0 and -1 select the whole text.
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_SCROLLCARET = 0x00B7;
inline constexpr UINT EM_GETMODIFY = 0x00B8;
inline constexpr UINT EM_SETMODIFY = 0x00B9;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
// The same number as EM_LIMITTEXT, so a switch can have a case for only one of the two.
inline constexpr UINT EM_SETLIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;

inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;
// Not zero, so a plain truth test counts a half-set box as checked. Compare with BST_CHECKED where
// three states are possible.
inline constexpr int BST_INDETERMINATE = 2;

inline constexpr UINT CB_GETEDITSEL = 0x0140;
inline constexpr UINT CB_LIMITTEXT = 0x0141;
inline constexpr UINT CB_SETEDITSEL = 0x0142;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_DIR = 0x0145;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
// Answers the length without the closing zero, so the buffer for CB_GETLBTEXT needs one char more.
// A bad index answers CB_ERR; test for it before adding 1, or -1 turns into a size of 0.
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
// Matches the beginning of an entry, so "EUR" also finds "EURUSD"; CB_FINDSTRINGEXACT wants the
// whole text. Both begin after the index in wParam and wrap around, and -1 searches from the top.
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
// Index 0 is the first entry, so a failed search or an empty selection must be told by comparing
// with CB_ERR, not by testing for zero. Keep the answer signed.
inline constexpr int CB_ERR = -1;
// Attributes of a directory listing (CB_DIR); only the drives are listed.
inline constexpr UINT DDL_DRIVES = 0x4000;
// With DDL_DRIVES, 0xC000 in all, it asks for drives alone.
inline constexpr UINT DDL_EXCLUSIVE = 0x8000;

inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
// Takes its arguments the other way round from most list messages: the on/off flag in wParam and
// the index in lParam, where -1 means all entries. It is for multiple-selection lists;
// single-selection ones use LB_SETCURSEL.
inline constexpr UINT LB_SETSEL = 0x0185;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETSEL = 0x0187;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_SELECTSTRING = 0x018C;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_FINDSTRING = 0x018F;
inline constexpr UINT LB_GETSELCOUNT = 0x0190;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr int LB_ERR = -1;

// Packs both ends into one lParam as 16-bit words, so a maximum of 100000 would be cut to 34464.
// PBM_SETRANGE32 passes the ends in separate parameters and takes such ranges.
inline constexpr UINT PBM_SETRANGE = WM_USER + 1;
inline constexpr UINT PBM_SETPOS = WM_USER + 2;
inline constexpr UINT PBM_DELTAPOS = WM_USER + 3;
inline constexpr UINT PBM_SETSTEP = WM_USER + 4;
// The IP address control: an address packs its four fields high byte first.
inline constexpr UINT IPM_CLEARADDRESS = WM_USER + 100;
inline constexpr UINT IPM_SETADDRESS = WM_USER + 101;
inline constexpr UINT IPM_GETADDRESS = WM_USER + 102;
inline constexpr UINT IPM_SETRANGE = WM_USER + 103;
inline constexpr UINT IPM_SETFOCUS = WM_USER + 104;
inline constexpr UINT IPM_ISBLANK = WM_USER + 105;
inline constexpr DWORD MAKEIPADDRESS(BYTE b1, BYTE b2, BYTE b3, BYTE b4) {
    return (DWORD{b1} << 24) | (DWORD{b2} << 16) | (DWORD{b3} << 8) | DWORD{b4};
}
// The allowed range of one address field, with the lower bound in the low byte: 10 to 200 gives
// 0xC80A. The bounds are not put in order here, so the caller passes the smaller one first.
inline constexpr LPARAM MAKEIPRANGE(BYTE low, BYTE high) { return static_cast<LPARAM>((WORD{high} << 8) | low); }
inline constexpr UINT PBM_STEPIT = WM_USER + 5;
inline constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
inline constexpr UINT PBM_GETRANGE = WM_USER + 7;
inline constexpr UINT PBM_GETPOS = WM_USER + 8;

inline constexpr UINT TBM_GETPOS = WM_USER;
inline constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
inline constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
inline constexpr UINT TBM_SETPOS = WM_USER + 5;
// Like PBM_SETRANGE it packs two 16-bit ends into lParam; TBM_SETRANGEMIN and TBM_SETRANGEMAX each
// pass one end whole. In all three wParam says whether to redraw.
inline constexpr UINT TBM_SETRANGE = WM_USER + 6;
inline constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
inline constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
inline constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
inline constexpr UINT TBM_SETLINESIZE = WM_USER + 23;

inline constexpr UINT TCM_GETITEMCOUNT = 0x1304;
inline constexpr UINT TCM_GETITEM = 0x1305;
inline constexpr UINT TCM_SETITEM = 0x1306;
inline constexpr UINT TCM_INSERTITEM = 0x1307;
inline constexpr UINT TCM_DELETEITEM = 0x1308;
inline constexpr UINT TCM_DELETEALLITEMS = 0x1309;
inline constexpr UINT TCM_GETITEMRECT = 0x130A;
inline constexpr UINT TCM_GETCURSEL = 0x130B;
inline constexpr UINT TCM_SETCURSEL = 0x130C;
inline constexpr UINT TCM_HITTEST = 0x130D;

inline constexpr UINT LVM_GETITEMCOUNT = 0x1004;
inline constexpr UINT LVM_DELETEITEM = 0x1008;
inline constexpr UINT LVM_DELETEALLITEMS = 0x1009;
// Searches after the index in wParam, so start with -1 to include row 0 and pass each answer back
// to go on. The LVNI_ flags choose what counts, and -1 ends the walk.
inline constexpr UINT LVM_GETNEXTITEM = 0x100C;
inline constexpr UINT LVM_ENSUREVISIBLE = 0x1013;
inline constexpr UINT LVM_SETCOLUMNWIDTH = 0x101E;
inline constexpr UINT LVM_GETCOLUMNWIDTH = 0x101D;
inline constexpr UINT LVM_SETITEMCOUNT = 0x102F;
inline constexpr UINT LVM_SORTITEMS = 0x1030;
inline constexpr UINT LVM_GETSELECTEDCOUNT = 0x1032;

inline constexpr UINT DTM_GETSYSTEMTIME = 0x1001;
inline constexpr UINT DTM_SETSYSTEMTIME = 0x1002;
// The same numbers as the date picker's pair above (0x1001 and 0x1002), so a date message means
// something different to a calendar than to a picker.
inline constexpr UINT MCM_GETCURSEL = 0x1001;
inline constexpr UINT MCM_SETCURSEL = 0x1002;
// This is 0xFFFFFFFF in 32 bits. Where LRESULT has 64 bits, an answer of -1 does not equal it
// until cast to DWORD, so cast before comparing.
inline constexpr DWORD GDT_ERROR = static_cast<DWORD>(-1);
// Success is 0, so an if on the bare answer reads backwards. GDT_NONE is a regular result, a
// picker whose date is switched off, and no date should be taken from it.
inline constexpr DWORD GDT_VALID = 0;
inline constexpr DWORD GDT_NONE = 1;

// ---- Notification codes ----
// WM_COMMAND codes (high word of wParam).
inline constexpr WORD BN_CLICKED = 0;
// WM_COMMAND codes have a meaning only together with the sender: 0 is both BN_CLICKED and
// STN_CLICKED, and 1 is STN_DBLCLK, CBN_SELCHANGE and LBN_SELCHANGE. A handler checks the control
// id in the low word before the code.
inline constexpr WORD BN_DBLCLK = 5;
inline constexpr WORD BN_SETFOCUS = 6;
inline constexpr WORD BN_KILLFOCUS = 7;
inline constexpr WORD STN_CLICKED = 0;
inline constexpr WORD STN_DBLCLK = 1;
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;
// Comes before the changed text is drawn, EN_CHANGE after it. Setting the text from a handler of
// either can raise the notification again, so guard against re-entry.
inline constexpr WORD EN_UPDATE = 0x0400;
inline constexpr WORD EN_MAXTEXT = 0x0501;
inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD CBN_DBLCLK = 2;
inline constexpr WORD CBN_SETFOCUS = 3;
inline constexpr WORD CBN_KILLFOCUS = 4;
inline constexpr WORD CBN_EDITCHANGE = 5;
inline constexpr WORD CBN_EDITUPDATE = 6;
inline constexpr WORD CBN_DROPDOWN = 7;
inline constexpr WORD CBN_CLOSEUP = 8;
// SELENDOK and SELENDCANCEL tell how the list was left, by a choice or by giving up. CBN_CLOSEUP
// says only that it closed, so it cannot by itself confirm a choice.
inline constexpr WORD CBN_SELENDOK = 9;
inline constexpr WORD CBN_SELENDCANCEL = 10;
inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;
inline constexpr WORD LBN_SETFOCUS = 4;
inline constexpr WORD LBN_KILLFOCUS = 5;

// WM_NOTIFY codes (NMHDR::code), negative numbers as unsigned.
inline constexpr UINT NM_CLICK = 0u - 2;
// The subtraction wraps in unsigned arithmetic, which is well defined: 0u - 3 is 0xFFFFFFFD. The
// results have the type of NMHDR::code, so they serve as case labels without a cast. Families keep
// apart by range: list views from -100, headers from -300, tabs from -550.
inline constexpr UINT NM_DBLCLK = 0u - 3;
inline constexpr UINT NM_RETURN = 0u - 4;
inline constexpr UINT NM_RCLICK = 0u - 5;
inline constexpr UINT NM_RDBLCLK = 0u - 6;
inline constexpr UINT NM_SETFOCUS = 0u - 7;
inline constexpr UINT NM_KILLFOCUS = 0u - 8;
inline constexpr UINT NM_CUSTOMDRAW = 0u - 12;
inline constexpr UINT NM_RELEASEDCAPTURE = 0u - 16;
// Asked before the change: a non-zero result refuses it, while LVN_ITEMCHANGED only reports what
// has happened. TCN_SELCHANGING and TCN_SELCHANGE are the same kind of pair for tabs.
inline constexpr UINT LVN_ITEMCHANGING = 0u - 100;
inline constexpr UINT LVN_ITEMCHANGED = 0u - 101;
inline constexpr UINT LVN_DELETEITEM = 0u - 103;
inline constexpr UINT LVN_DELETEALLITEMS = 0u - 104;
inline constexpr UINT LVN_COLUMNCLICK = 0u - 108;
inline constexpr UINT LVN_BEGINDRAG = 0u - 109;
inline constexpr UINT LVN_ODCACHEHINT = 0u - 113;
inline constexpr UINT LVN_ITEMACTIVATE = 0u - 114;
inline constexpr UINT LVN_GETDISPINFO = 0u - 150;
inline constexpr UINT LVN_KEYDOWN = 0u - 155;
inline constexpr UINT LVN_ENDSCROLL = 0u - 181;
inline constexpr UINT HDN_ITEMCHANGED = 0u - 301;
inline constexpr UINT HDN_ITEMCLICK = 0u - 302;
inline constexpr UINT HDN_ITEMDBLCLICK = 0u - 303;
inline constexpr UINT HDN_DIVIDERDBLCLICK = 0u - 305;
inline constexpr UINT HDN_BEGINTRACK = 0u - 306;
inline constexpr UINT HDN_ENDTRACK = 0u - 307;
inline constexpr UINT HDN_ENDDRAG = 0u - 311;
inline constexpr UINT TCN_KEYDOWN = 0u - 550;
inline constexpr UINT TCN_SELCHANGE = 0u - 551;
inline constexpr UINT TCN_SELCHANGING = 0u - 552;
inline constexpr UINT MCN_SELCHANGE = 0u - 749;
// Follows a deliberate choice of a day by the user, while MCN_SELCHANGE comes on any change of the
// selection, paging through months included. Close a drop-down calendar on this one.
inline constexpr UINT MCN_SELECT = 0u - 746;
inline constexpr UINT DTN_DATETIMECHANGE = 0u - 759;
inline constexpr UINT DTN_DROPDOWN = 0u - 754;
inline constexpr UINT DTN_CLOSEUP = 0u - 753;

// ---- Records that travel with notifications ----
struct NMHDR {
    // NMHDR is the first member of each notification record below, directly or through
    // NMCUSTOMDRAW, so the NMHDR pointer in lParam can be cast to the full record once code and
    // sender are known. A new record must keep it first.
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

inline constexpr UINT LVIF_TEXT = 0x0001;
inline constexpr UINT LVIF_IMAGE = 0x0002;
inline constexpr UINT LVIF_PARAM = 0x0004;
inline constexpr int LVSIL_NORMAL = 0;
inline constexpr int LVSIL_SMALL = 1;
inline constexpr UINT LVIF_STATE = 0x0008;
// Item states are bits and may stand together: a row can be selected without having the focus. The
// LVNI_ search flags below happen to use the same two numbers.
inline constexpr UINT LVIS_FOCUSED = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;
// The state image (check boxes: 1 unchecked, 2 checked) in bits 12 to 15 of an item's state.
inline constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
// Builds the state bits of a check box: 2 (checked) gives 0x2000 and 1 (unchecked) gives 0x1000.
// To read it back, mask with LVIS_STATEIMAGEMASK and shift right by 12; 0 means no box. Indexes
// above 15 spill out of the mask.
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }
inline constexpr int LVNI_ALL = 0x0000;
inline constexpr int LVNI_FOCUSED = 0x0001;
inline constexpr int LVNI_SELECTED = 0x0002;
inline constexpr int LVCFMT_LEFT = 0x0000;
// Right is 1 and centre is 2, the reverse of the ES_ and SS_ alignments, so a column's format
// cannot be taken over from a label's style. The HDF_ values below agree with these.
inline constexpr int LVCFMT_RIGHT = 0x0001;
inline constexpr int LVCFMT_CENTER = 0x0002;
inline constexpr UINT LVCF_FMT = 0x0001;
inline constexpr UINT LVCF_WIDTH = 0x0002;
inline constexpr UINT LVCF_TEXT = 0x0004;
inline constexpr UINT LVCF_SUBITEM = 0x0008;

struct LVITEM {
    // Says which of the other fields count (LVIF_ bits); a field whose bit is missing is ignored
    // when setting and not filled when reading.
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    // Names the state bits that state speaks about. With state 0 and stateMask LVIS_SELECTED a row
    // is deselected and its focus and check box stay as they are.
    UINT stateMask;
    char* pszText;
    // When text is read, the size of the buffer at pszText with the closing zero included; it has
    // no meaning when text is set.
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};

struct LVCOLUMN {
    UINT mask;
    int fmt;
    int cx;
    char* pszText;
    int cchTextMax;
    int iSubItem;
};

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    // Compare with uOldState to see what changed: a row has just been selected when LVIS_SELECTED
    // is set here and clear there. One click can bring several notifications, for the row left,
    // the row entered and the focus, so react to that transition only.
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};

struct NMITEMACTIVATE {
    // The fields up to lParam repeat NMLISTVIEW in the same order, with uKeyFlags (LVKF_ bits)
    // added at the end. Keep the two in step, as handlers may read the common part through either
    // type.
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};

struct NMLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};

// LVN_ENDSCROLL: how far the list scrolled, in pixels.
struct NMLVSCROLL {
    NMHDR hdr;
    int dx;
    int dy;
};

struct NMLVDISPINFO {
    NMHDR hdr;
    // A request: item.mask says what the list wants for the row in iItem and the column in
    // iSubItem. For text the handler copies at most cchTextMax chars, closing zero included, to
    // pszText, or points pszText at a string that outlives the call.
    LVITEM item;
};

struct NMLVCACHEHINT {
    NMHDR hdr;
    // Both ends belong to the range about to be needed, so it covers iTo - iFrom + 1 rows. It is a
    // hint: a row outside it may still be asked for.
    int iFrom;
    int iTo;
};

inline constexpr UINT HDI_WIDTH = 0x0001;
inline constexpr UINT HDI_TEXT = 0x0002;
inline constexpr UINT HDI_FORMAT = 0x0004;
inline constexpr UINT HDI_LPARAM = 0x0008;
inline constexpr UINT HDI_ORDER = 0x0080;
inline constexpr int HDF_LEFT = 0x0000;
inline constexpr int HDF_RIGHT = 0x0001;
inline constexpr int HDF_CENTER = 0x0002;

struct HDITEM {
    // HDI_ bits, with numbers of their own: text is 0x0002 here but 0x0001 in LVIF_ and TCIF_.
    UINT mask;
    int cxy;
    char* pszText;
    void* hbm;
    int cchTextMax;
    int fmt;
    LPARAM lParam;
    int iImage;
    int iOrder;
};

struct NMHEADER {
    NMHDR hdr;
    int iItem;
    int iButton;  // 0 left, 1 right, 2 middle
    HDITEM* pitem;
};

inline constexpr UINT TCIF_TEXT = 0x0001;
inline constexpr UINT TCIF_IMAGE = 0x0002;
// Twice LVIF_PARAM (0x0004), although the text and image bits agree in both sets. A mask copied
// from list-view code would not set lParam of a tab.
inline constexpr UINT TCIF_PARAM = 0x0008;

struct TCITEM {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    char* pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};

struct TCHITTESTINFO {
    // The caller fills in pt, in the tab control's client coordinates; flags is for the answer.
    POINT pt;
    UINT flags;
};

// CLR_NONE and CLR_DEFAULT have a non-zero top byte, which RGB() does not produce, so they cannot
// be confused with a colour. Compare with them before splitting a value into bytes: CLR_DEFAULT
// would come out as black and CLR_NONE as white.
inline constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000;
inline constexpr UINT LVKF_ALT = 0x0001;
inline constexpr UINT LVKF_CONTROL = 0x0002;
inline constexpr UINT LVKF_SHIFT = 0x0004;

// Custom drawing of list views.
inline constexpr DWORD CDDS_PREPAINT = 0x00000001;
inline constexpr DWORD CDDS_POSTPAINT = 0x00000002;
inline constexpr DWORD CDDS_ITEM = 0x00010000;
// The stage is a combination, 0x00010001 here, and 0x00030001 for a single cell (with
// CDDS_SUBITEM). Compare whole values: a test for the CDDS_PREPAINT bit alone is true for the
// list, the row and the cell alike.
inline constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
inline constexpr DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
inline constexpr DWORD CDDS_SUBITEM = 0x00020000;
inline constexpr LRESULT CDRF_DODEFAULT = 0x00000000;
inline constexpr LRESULT CDRF_NEWFONT = 0x00000002;
inline constexpr LRESULT CDRF_SKIPDEFAULT = 0x00000004;
inline constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x00000010;
inline constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x00000020;
// The same number as CDRF_NOTIFYITEMDRAW; the stage being answered decides which is meant. Cells
// are reached in two steps: given at CDDS_PREPAINT it brings a call for each row, and given again
// at CDDS_ITEMPREPAINT a call for each cell. Without the first answer neither follows.
inline constexpr LRESULT CDRF_NOTIFYSUBITEMDRAW = 0x00000020;
inline constexpr UINT CDIS_SELECTED = 0x0001;
inline constexpr UINT CDIS_FOCUS = 0x0010;

class CDC;
class CFont;
class CBrush;
class CPen;
class CGdiObject;
// Drawing handles are our own objects: a handle is a pointer to the object.
using HDC = CDC*;
using HFONT = CFont*;
using HBRUSH = CBrush*;
using HPEN = CPen*;
using HGDIOBJ = CGdiObject*;

struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;  // the drawing context of the stage
    RECT rc;
    UINT_PTR dwItemSpec;  // the row
    UINT uItemState;
    LPARAM lItemlParam;
};

struct NMLVCUSTOMDRAW {
    // Comes first, and its own hdr first within it, so one address serves as NMHDR, NMCUSTOMDRAW
    // and NMLVCUSTOMDRAW.
    NMCUSTOMDRAW nmcd;
    // Written by the handler to choose the colours of the row or cell about to be drawn. For the
    // cell stage, set both colours for each cell, since a value left from the cell before may
    // carry over.
    COLORREF clrText;
    COLORREF clrTextBk;
    // Tells the column only in the cell stage (CDDS_SUBITEM).
    int iSubItem;
};

struct NMDATETIMECHANGE {
    NMHDR hdr;
    DWORD dwFlags;  // GDT_VALID or GDT_NONE
    // Holds a date only when dwFlags is GDT_VALID.
    SYSTEMTIME st;
};

struct NMSELCHANGE {
    NMHDR hdr;
    SYSTEMTIME stSelStart;
    SYSTEMTIME stSelEnd;
};

// Owner drawing (WM_DRAWITEM).
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODT_TAB = 101;
// ODA_ values tell why drawing is asked for, ODS_ values how the item should look, and the numbers
// overlap (ODA_DRAWENTIRE and ODS_SELECTED are both 1). Test the first against itemAction and the
// second against itemState.
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
inline constexpr UINT ODA_SELECT = 0x0002;
inline constexpr UINT ODA_FOCUS = 0x0004;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_FOCUS = 0x0010;

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    // Which part of the control is to be drawn, such as the index of a tab; a button has only
    // itself.
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    // Lent for the call: pens, brushes and fonts selected into it should be put back before
    // returning.
    HDC hDC;
    RECT rcItem;
    UINT_PTR itemData;
};

struct CREATESTRUCT {
    void* lpCreateParams;
    HWND hwndParent;
    // Height stands before width, and y before x. Filling the record by position in the usual x,
    // y, width, height order would swap them without an error, so assign by name.
    int cy;
    int cx;
    int y;
    int x;
    // Signed, unlike the DWORD styles: WS_POPUP makes it negative. Cast to DWORD before shifting
    // or comparing.
    LONG style;
    const char* lpszName;
    DWORD dwExStyle;
    UINT id;
};
