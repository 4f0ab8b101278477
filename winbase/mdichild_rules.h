// The rules of the MDI child frame that do not depend on a window: hit testing by the move and
// sizing rules, size limits while sizing, pane tab texts, tab title checks and the tab strip's
// measures. The frame applies them to what the window system proposes.
#pragma once

#include <string>

#include "platform/wintypes.h"
#include "winbase/layoutblock.h"

namespace mdichild {

// Hit-test answers.
inline constexpr int HTTRANSPARENT = -1;
inline constexpr int HTNOWHERE = 0;
inline constexpr int HTCLIENT = 1;
inline constexpr int HTCAPTION = 2;
inline constexpr int HTLEFT = 10;
inline constexpr int HTRIGHT = 11;
inline constexpr int HTTOP = 12;
inline constexpr int HTTOPLEFT = 13;
inline constexpr int HTTOPRIGHT = 14;
inline constexpr int HTBOTTOM = 15;
inline constexpr int HTBOTTOMLEFT = 16;
inline constexpr int HTBOTTOMRIGHT = 17;
inline constexpr int HTBORDER = 18;

// The edge being dragged while sizing.
inline constexpr int WMSZ_LEFT = 1;
inline constexpr int WMSZ_RIGHT = 2;
inline constexpr int WMSZ_TOP = 3;
inline constexpr int WMSZ_TOPLEFT = 4;
inline constexpr int WMSZ_TOPRIGHT = 5;
inline constexpr int WMSZ_BOTTOM = 6;
inline constexpr int WMSZ_BOTTOMLEFT = 7;
inline constexpr int WMSZ_BOTTOMRIGHT = 8;


// The frame's answer for a point, from the window system's default answer.
int ApplyHitTestRules(int defaultHit, const LAYOUT_BLOCK& block, bool leftButtonDown, bool ctrlAndShiftDown);

// Keeps a proposed rectangle within the block's tracking limits by moving the dragged edge.
void ApplySizeLimits(int edge, RECT* proposed, const LAYOUT_BLOCK& block);

// '&' doubled unless the text already holds "&&" (a tab draws "&&" as one ampersand).
std::string DoubleAmpersands(const std::string& text);
// And back: "&&" as "&".
std::string SingleAmpersands(const std::string& text);

// Text of tab index (0-based) for a pane titled title: the title, "View <n>" when it is empty, or
// "<n>" with numbered tabs; ampersands doubled.
std::string MakeTabText(const std::string& title, int index, bool numbered);

enum class TitleCheck { kAccepted, kBlank, kForbidden };
// A typed pane title: trimmed at both ends; refused when empty or holding ',', ':' or ';'.
TitleCheck CheckPaneTitle(const std::string& typed, std::string* trimmed);
inline constexpr const char* kBlankTitleText = "Cannot set a blank title!";
inline constexpr const char* kForbiddenTitleText = "The title cannot contain any of the following characters:\n\t,  :  ;";
inline constexpr const char* kTitleRefusedText = "Couldn't set the title to the pane!";

// Tab strip measures.
inline constexpr int kTabItemHeight = 17;
inline constexpr int kBottomStripHeight = 18;
// Width of the vertical strip of numbered tabs for a client area of that height.
inline int NumberedStripWidth(int clientHeight) { return clientHeight <= 55 ? 38 : 19; }
// Width of the tab control beside the frame's own scroll bar.
inline int TabWidthBesideScrollBar(int firstTabWidth) { return 5 * firstTabWidth + 60; }

}  // namespace mdichild
