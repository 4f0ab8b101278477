// The main toolbar's resource: its button size and its buttons' commands in order (0 a
// separator), and the 16 x 16 picture of each command, drawn here in code.
#pragma once

#include <vector>

#include <QPixmap>

#include "platform/wintypes.h"

namespace resources {

inline constexpr UINT IDR_MAIN_TOOLBAR = 128;

struct ToolbarTemplate {
    UINT id = 0;
    int cx = 16;
    int cy = 16;
    std::vector<UINT> commands;
};

// Null for an id that has no toolbar.
const ToolbarTemplate* FindToolbar(UINT id);

// The button picture of a toolbar command (a plain square for a command without one of its own).
QPixmap ToolbarImage(UINT command, int cx = 16, int cy = 16);

}  // namespace resources
