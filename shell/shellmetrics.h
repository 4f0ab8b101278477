// The measures the shell lays its windows out by: the system metrics the layouts were made for,
// and the main frame's client area once the frame exists.
#pragma once

#include <functional>

#include "platform/wintypes.h"

// Height of a window caption and of the menu bar (SM_CYCAPTION, SM_CYMENU).
inline constexpr int kShellCaptionHeight = 23;
inline constexpr int kShellMenuHeight = 19;

struct SCREEN_SIZE {
    int width = 800;
    int height = 600;
};

// The primary screen's size; 800 x 600 without a screen.
SCREEN_SIZE GetShellScreenSize();
// The main frame's client rectangle (left and top 0); the whole screen while there is no frame.
RECT GetMainClientRect();
// The main frame answers GetMainClientRect while it exists.
void SetMainClientRectSource(std::function<RECT()> source);
