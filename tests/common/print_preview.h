// A print preview as the user asks for it: act() chooses the command, the print view's preview is
// answered at once, and the list the window handed the print view is given back (headings first).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/printpreview.h"
#include "printing/printview.h"
#include "tests/common/print_view_list.h"
#include "tests/common/pump_until.h"

// The print view's lines at the preview act() asked for; empty when none came.
inline std::vector<std::string> PreviewedLines(const std::function<void()>& act) {
    int previews = 0;
    std::vector<std::string> listed;
    platform::SetPrintPreviewHook([&](const platform::PrintPreviewRecord&) {
        ++previews;
        listed = PreviewedList();
        return 0;
    });
    act();
    PumpUntil([&] { return previews == 1; });
    platform::SetPrintPreviewHook(nullptr);
    return listed;
}
