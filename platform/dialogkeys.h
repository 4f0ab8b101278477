// Which key messages a dialog keeps for itself.
#pragma once

#include "platform/winuser.h"

namespace platform {

// Whether a keyboard message is aimed at a top-level dialog or a control in it. The standard
// message loop hands such a message to the dialog and walks no further: the application's own
// pre-translation (its main window's accelerators) leaves it alone, and the dialog passes on
// only what it chooses to.
bool DialogKeepsKey(const MSG& msg);

}  // namespace platform
