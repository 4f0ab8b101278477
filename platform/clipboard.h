// The clipboard as the windows use it: open it for a window, empty it, put text (CF_TEXT) in a
// movable global memory block, close it; or read the text back. On the GUI thread through Qt's
// clipboard; a test hook can stand in for the system clipboard.
#pragma once

#include <functional>
#include <string>

#include "platform/wintypes.h"

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_UNICODETEXT = 13;

// FALSE while another window has it open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Puts the NUL-terminated text of the block on the clipboard; the block then belongs to the
// clipboard. The block on success, null on failure (the clipboard not open, not text).
HANDLE SetClipboardData(UINT format, HANDLE mem);
// A block holding the clipboard's text and its NUL, owned by the clipboard until it is emptied
// or closed; null when there is no text.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// The whole round for a window: open the clipboard for owner, empty it, put text as CF_TEXT in a
// movable block of its length + 1, close it. FALSE when it could not be opened or the text not put.
BOOL PutClipboardText(HWND owner, const std::string& text);

namespace platform {

// Stands in for the system clipboard: what is put there goes to put, what is read comes from get.
struct ClipboardHook {
    std::function<void(const std::string& text)> put;
    std::function<std::string()> get;
};
void SetClipboardHook(ClipboardHook hook);
void ClearClipboardHook();

}  // namespace platform
