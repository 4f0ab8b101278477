// CTRLNOTIFY: the record through which the terminal's own controls (the custom edit, button and
// static) report to the window that owns them, as the lParam of WM_NOTIFY. Its header has the
// layout of the platform's notification header, so WM_NOTIFY handlers read either.
#pragma once

#include "platform/winuser.h"

struct CTRLNOTIFY {
    NMHDR hdr;          // sending control, its id, and the code: the key (9, 13, 27, 38, 40, a letter
                        // or digit) or the event (513 a left click)
    UINT keyFlags = 0;  // flags of the key or mouse message that caused it
    int data = 0;       // non-zero when the control reports every key
    POINT point{0, 0};  // the click point in client coordinates (a static's click)
};
