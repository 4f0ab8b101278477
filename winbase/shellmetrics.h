// The main frame's client area as the shell lays its windows out in it.
#pragma once

#include <functional>

#include "platform/wintypes.h"

// The main frame's client rectangle (left and top 0); the whole screen while there is no frame.
RECT GetMainClientRect();
// The main frame answers GetMainClientRect while it exists.
void SetMainClientRectSource(std::function<RECT()> source);
