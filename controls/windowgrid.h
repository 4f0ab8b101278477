// A grid as a window's view makes it: in the window's font and its text and background colours
// (marks in the same), telling the window of keys, clicks and double clicks.
#pragma once

#include <memory>

#include "platform/wintypes.h"

class CFont;
class CGridCtrl;
class CWidgetWnd;

// One that could not be made has no window handle.
std::unique_ptr<CGridCtrl> CreateWindowGrid(CWidgetWnd* parent, UINT id, const RECT& rect, DWORD style, int rows,
                                            int columns, UINT options, CFont* font, COLORREF text, COLORREF background);
// The grids' font: entry 3 of the session's font table (Arial 14 without a session).
void CreateGridFont(CFont& font);
