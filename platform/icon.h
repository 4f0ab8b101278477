// Icons: a picture with a hot spot (an icon's centre), the stock icons of message boxes and tips,
// the query of an icon's hot spot and drawing at a size.
#pragma once

#include "platform/wintypes.h"

class CDC;
class QImage;

struct IconObject;
using HICON = IconObject*;

struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
};

// The stock icons (shared: never destroyed by their users).
inline constexpr UINT IDI_APPLICATION = 32512;
inline constexpr UINT IDI_HAND = 32513;
inline constexpr UINT IDI_QUESTION = 32514;
inline constexpr UINT IDI_EXCLAMATION = 32515;
inline constexpr UINT IDI_ASTERISK = 32516;
inline constexpr UINT IDI_ERROR = IDI_HAND;
inline constexpr UINT IDI_WARNING = IDI_EXCLAMATION;
inline constexpr UINT IDI_INFORMATION = IDI_ASTERISK;

// A stock icon, 32 by 32; null for an unknown id.
HICON LoadStandardIcon(UINT id);
// An icon of the image, its hot spot at the centre; the caller destroys it.
HICON CreateIconFromImage(const QImage& image);
// Frees an icon made by CreateIconFromImage; stock icons stay.
BOOL DestroyIcon(HICON icon);
BOOL GetIconInfo(HICON icon, ICONINFO* info);
// Draws the icon with its top-left corner at (x, y), scaled to cx by cy (0: its own size).
BOOL DrawIconEx(CDC* dc, int x, int y, HICON icon, int cx, int cy);
