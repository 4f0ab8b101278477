// Test equipment, not shipped: the terminal's start-up built a second time (zortco-screenshot,
// zortco-scripted) answers every message box on stderr instead of waiting for a person, so that
// a scripted run on a screen nobody sees ends. The terminal itself answers no box by itself.
#pragma once

#include <cstdio>

#include "platform/msgbox.h"

inline void InstallPrintedMessageBoxAnswers() {
    platform::SetMessageBoxHook([](const platform::MessageBoxRecord& r) {
        std::fprintf(stderr, "message box [%s]: %s\n", r.caption.c_str(), r.text.c_str());
        return (r.type & 0xF) == MB_YESNO ? IDNO : IDOK;
    });
}
