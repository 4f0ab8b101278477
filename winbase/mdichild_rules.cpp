/*
 * Narrows what the window system proposes for a frame to what its layout block allows, and
 * prepares the texts of its pane tabs. Nothing is kept between calls: the layout block is only
 * read, and the results depend on the arguments alone. A hit-test answer passes through the sizing
 * rule and then the move rule, while a sizing rectangle is corrected in place. Tab texts are built
 * with doubled ampersands, which a separate helper turns back into single ones.
 */
#include "winbase/mdichild_rules.h"

namespace mdichild {

namespace {

bool IsBorder(int hit) {
    return hit == HTLEFT || hit == HTRIGHT || hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT ||
           hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT || hit == HTBORDER;
}

// The edges and corners whose dragging shifts the frame's left or top coordinate; right, bottom
// and bottom-right leave its origin where it is.
bool IsLeftOrTop(int hit) {
    return hit == HTLEFT || hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT || hit == HTBOTTOMLEFT;
}

}  // namespace

int ApplyHitTestRules(int hit, const LAYOUT_BLOCK& block, bool leftButtonDown, bool ctrlAndShiftDown) {
    switch (block.cSizingRule) {
    case 0:
        if (IsBorder(hit)) hit = HTCLIENT;
        break;
    case 1:
        if (IsBorder(hit) && hit != HTLEFT && hit != HTRIGHT) hit = HTCLIENT;
        break;
    case 2:
        if (IsBorder(hit) && hit != HTTOP && hit != HTBOTTOM) hit = HTCLIENT;
        break;
    default: break;
    }
    // The move rule sees the answer the sizing rule left. With sizing rule 0 and move rule 2,
    // HTLEFT (10) has already become HTCLIENT (1), so Ctrl+Shift turns it into HTCAPTION (2).
    switch (block.cMoveRule) {
    case 0:
        if (leftButtonDown && (hit == HTCAPTION || IsLeftOrTop(hit))) hit = HTCLIENT;
        break;
    case 1:
        if ((block.cCaptionState == 0 || block.cCaptionState == 2) && IsLeftOrTop(hit)) hit = HTCLIENT;
        break;
    case 2:
        if (hit == HTCLIENT && ctrlAndShiftDown) hit = HTCAPTION;
        break;
    default: break;
    }
    return hit;
}

void ApplySizeLimits(int edge, RECT* r, const LAYOUT_BLOCK& block) {
    if (r == nullptr) return;
    const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
    const bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
    const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
    const bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
    // Moves only the dragged side, the opposite one stays put: a left drag to 450 with the right
    // at 500 and a minimum of 120 gives left 380. An edge that does not affect this dimension
    // changes nothing.
    auto width = [&](int limit) {
        if (left) r->left = r->right - limit;
        if (right) r->right = r->left + limit;
    };
    auto height = [&](int limit) {
        if (bottom) r->bottom = r->top + limit;
        if (top) r->top = r->bottom - limit;
    };
    const int w = r->right - r->left;
    const int h = r->bottom - r->top;
    // A maximum of 0 is one the view never set: it limits nothing.
    if (w < block.nMinTrackWidth) width(block.nMinTrackWidth);
    else if (block.nMaxTrackWidth > 0 && w > block.nMaxTrackWidth) width(block.nMaxTrackWidth);
    if (h < block.nMinTrackHeight) height(block.nMinTrackHeight);
    else if (block.nMaxTrackHeight > 0 && h > block.nMaxTrackHeight) height(block.nMaxTrackHeight);
}

std::string DoubleAmpersands(const std::string& text) {
    // One "&&" anywhere marks the whole text as already doubled, so "A&&B&C" comes back unchanged,
    // its single ampersand included.
    if (text.find("&&") != std::string::npos) return text;
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

std::string SingleAmpersands(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') ++i;
    }
    return out;
}

std::string MakeTabText(const std::string& title, int index, bool numbered) {
    if (numbered) return std::to_string(index + 1);
    if (title.empty()) return "View " + std::to_string(index + 1);
    return DoubleAmpersands(title);
}

TitleCheck CheckPaneTitle(const std::string& typed, std::string* trimmed) {
    const char* blanks = " \t\r\n";
    const size_t first = typed.find_first_not_of(blanks);
    std::string text = first == std::string::npos ? std::string() : typed.substr(first, typed.find_last_not_of(blanks) - first + 1);
    // Handed back before the checks, so the caller gets the trimmed text for a refused title too.
    if (trimmed) *trimmed = text;
    if (text.empty()) return TitleCheck::kBlank;
    if (text.find_first_of(",:;") != std::string::npos) return TitleCheck::kForbidden;
    return TitleCheck::kAccepted;
}

}  // namespace mdichild
