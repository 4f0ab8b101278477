// What the depth windows' view states share: a theme block of four int32 flags followed by three
// NUL-terminated texts, and the frame fields that open each window's settings value.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "platform/winuser.h"

class CFont;
class CGridCore;
class CGridCtrl;
class CWidgetWnd;
class CMDIChild;
class CMDIChildView;
class CMenu;
class CDC;
class CBrush;
struct GRIDNOTIFY;
struct HOST_MSG_HEADER;
struct NMHDR;

struct DEPTH_VIEW_BLOCK {
    std::array<int32_t, 4> flags{};
    std::array<std::string, 3> texts;
};

// The block's bytes: the four flags (host order) and the three texts, each with its NUL.
std::vector<uint8_t> PackDepthViewBlock(const DEPTH_VIEW_BLOCK& block);
// false, with out untouched, for a block shorter than its flags or whose texts do not all end
// inside it (a damaged theme changes nothing).
bool UnpackDepthViewBlock(const uint8_t* data, size_t size, DEPTH_VIEW_BLOCK& out);
// The three NUL-terminated texts from at on; false, with texts untouched, when one does not end
// inside the block.
bool UnpackViewTexts(const uint8_t* data, size_t size, size_t at, std::array<std::string, 3>& texts);
// One grid of a depth window: in the window's font and its text and background colours (marks in
// the same), telling the window of keys, clicks and double clicks. One that could not be made has no window handle.
std::unique_ptr<CGridCtrl> CreateDepthGrid(CWidgetWnd* parent, UINT id, const RECT& rect, DWORD style, int rows,
                                           int columns, UINT options, CFont* font, COLORREF text, COLORREF background);
// The block of a view with a buy and a sell ladder: both headers, grid lines and highlight, both
// column layouts and the title.
DEPTH_VIEW_BLOCK LadderViewBlock(const CGridCore& buy, const CGridCore& sell, int32_t gridLines, int32_t highlight,
                                 const std::string& title);
// The view state of a window with a buy and a sell ladder (market by price, market by order): the
// two header flags, grid lines, highlight; the two column layouts and the title.
struct LADDER_VIEW_STATE {
    int32_t nBuyHeader = 0;
    int32_t nSellHeader = 0;
    int32_t nGridLines = 0;
    int32_t nHighlight = 1;
    std::string strBuyLayout;
    std::string strSellLayout;
    std::string strTitle;
};

// The context-menu commands the ladder windows share; each adds its column and header commands.
enum LadderCommand : UINT {
    kLadderCmdConfig = 51,
    kLadderCmdGridLines = 52,
    kLadderCmdExport = 53,
    kLadderCmdCopy = 54,
    kLadderCmdCaption = 55,
    kLadderCmdPreview = 56,
    kLadderCmdPrint = 57,
    kLadderCmdHighlight = 58,
};

// The host message posted to a depth view, locked, its header in header. Null, with the message
// released, when it cannot be locked, the view is hidden or it is shorter than a header; null too
// for a refusal, whose host text a box shows once the message is released when the view asked for
// it (askedByView), else nothing. A message it returns is the caller's to release.
const uint8_t* TakeDepthAnswer(CMDIChildView& view, WPARAM wParam, LPARAM lParam, HOST_MSG_HEADER& header,
                               bool askedByView = true);

// A notification from a ladder view's own controls: Escape hides the view; any other key but the
// page keys sets the frame's focus on show and clears both ladders' selections.
void LadderControlNotify(CMDIChildView& view, const NMHDR* hdr, CGridCtrl& buy, CGridCtrl& sell);
// After the right button's menu: both ladders' selections cleared, the frame's focus on show, the
// focus on the view.
void LadderAfterRightClick(CMDIChildView& view, CGridCtrl& buy, CGridCtrl& sell);

// A ladder view's state taken from its block.
inline void TakeLadderViewBlock(const DEPTH_VIEW_BLOCK& b, LADDER_VIEW_STATE& state) {
    state.nBuyHeader = b.flags[0];
    state.nSellHeader = b.flags[1];
    state.nGridLines = b.flags[2];
    state.nHighlight = b.flags[3];
    state.strBuyLayout = b.texts[0];
    state.strSellLayout = b.texts[1];
    state.strTitle = b.texts[2];
}
// Grid lines on or off in both ladders.
void SetLadderGridLines(CGridCore& buy, CGridCore& sell, int32_t on);
// The settings value of a ladder view: the frame's fields, then both headers, both layouts, grid
// lines and highlight.
std::string LadderSettingsText(CMDIChild* frame, const CGridCore& buy, const CGridCore& sell, int32_t gridLines,
                               int32_t highlight);
// "left,top,right,bottom|caption|title|" of the frame: the screen rectangle moved down by the main
// frame's hidden bars, 1 or 0 for the caption, the frame's text or " " when it has none.
std::string DepthFrameSettingsFields(CMDIChild* frame);
// Stores the value under the current user's key; "Couldn't store column settings!" and 0 when it
// cannot be written.
BOOL StoreDepthSettings(const std::string& name, const std::string& value);
// Whether a log-off of this reason (WM_SAVE_USER_SETTINGS's lParam) keeps the windows' settings:
// the save decisions 1, 2, 4 and 6.
bool DepthSavesAtLogOff(LPARAM reason);
// The filled rows of a ladder (column 0 a number other than 0, from row 0 on).
int FilledLadderRows(CGridCtrl& ladder);
// An arrow key (VK_LEFT .. VK_DOWN) in the buy ladder (fromBuy) or the sell ladder: the selection
// moved through both ladders' filled rows. Always 0 (the grid's own handling stops).
int NavigateLadderKeys(CGridCtrl& buy, CGridCtrl& sell, bool fromBuy, UINT key);
// The depth windows' grid font: entry 3 of the session's table (Arial 14 without a session).
void CreateDepthFont(CFont& font);
// A static control of a depth window: transparent, the window's text on its background; the
// divider the other way round. The brush is made anew each time (kept in brush).
HBRUSH DepthStaticColours(CDC* dc, bool divider, COLORREF background, COLORREF text, std::unique_ptr<CBrush>& brush);
// The first items of a ladder window's context menu: [51 configuration], 58 highlight, a separator,
// 52 grid lines, the header command, and 55 caption unless the frame's caption state is 2 or 3.
void AppendLadderMenuHead(CMenu& menu, CMDIChildView& view, bool withConfig, int32_t highlight, int32_t gridLines,
                          bool headerShown, UINT headerCommand);
// The rest of a ladder window's context menu, then the menu tracked at the cursor: a separator,
// 56 print preview and 57 print (grayed while printing), a separator, 53 export and 54 copy; or,
// without print and copy, two separators and export.
void TrackLadderMenu(CMenu& menu, CWidgetWnd* owner, bool printAndCopy);
// "&Columns Visible": names[i] checked while its column shows, the first perSide of the buy
// ladder, the next of the sell ladder, commands firstId + i; added to menu, which is then tracked
// with print and copy.
void TrackLadderColumnsMenu(CMenu& menu, CWidgetWnd* owner, CGridCtrl& buy, CGridCtrl& sell,
                            const char* const* names, int perSide, UINT firstId);
// The grid's visible rows and columns as padded lines (with its header row when header is 1);
// none without a grid.
std::vector<std::string> GridBlockLines(CGridCtrl* grid, int header, const std::string& separator);

// What the mouse half of a ladder window's grid notifications asks of the window.
struct LADDER_MOUSE {
    CGridCtrl* buy = nullptr;
    CGridCtrl* sell = nullptr;
    CMDIChildView* view = nullptr;
    std::function<void()> showMenu;
    std::function<void(CGridCtrl*, int column)> toggleColumn;
    // Side (1 buy, 2 sell) and click flag (1 single, -1 double) of the order window a click on the
    // other side's row opens; empty: a click only selects.
    std::function<void(int side, int32_t click)> openOrder;
    // false: a click focuses its ladder and clears the other, selecting nothing itself.
    bool selectOnClick = true;
};
// A ladder grid's mouse notification as every depth window takes it: the right button shows the
// context menu (focus-on-show 2, focus to the view) and then counts as a click; the column menu
// hides or shows a ladder's column and a header click does nothing (result 0 both); a click or
// double click selects the row in its ladder, clears the other and may open an order window.
// true when it handled the notification (result set); keys and other codes are the window's.
bool HandleLadderMouse(const LADDER_MOUSE& ladders, UINT id, const GRIDNOTIFY& note, LRESULT* result);
// The frame defaults every depth window shares: at rect, sizing rule 0, moved by rule 2, z-order
// level 20, caption state, tab and visibility 0, view flag 1, a title of at most 25, focus on show
// 2, and the title text. The track sizes are each window's own.
void SetDepthFrameDefaults(CMDIChild& frame, const RECT& rect, const std::string& title);
// Escape while an order entry window is shown belongs to it: the frame's focus-on-show becomes 1
// and the order window is sent the key with message. False (nothing done) when none is shown.
bool PassEscapeToOrderWindow(CMDIChildView& view, UINT message);
