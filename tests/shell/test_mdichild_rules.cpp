// The child frame's rules apart from its window: hit testing, size limits, tab texts and titles.
#include <gtest/gtest.h>

#include "winbase/mdichild_rules.h"

// Inside the rules' namespace: its hit-test codes go before the window layer's of the same names.
namespace mdichild {
namespace {

LAYOUT_BLOCK Block(uint8_t sizing, uint8_t move, uint8_t caption = 1) {
    LAYOUT_BLOCK b = DefaultLayoutBlock();
    b.cSizingRule = sizing;
    b.cMoveRule = move;
    b.cCaptionState = caption;
    return b;
}

TEST(ChildFrameRules, HitTestingBySizingAndMoveRules) {
    struct Case {
        uint8_t sizing, move, caption;
        int hit;
        bool button, ctrlShift;
        int expected;
    };
    const Case cases[] = {
        {0, 9, 1, HTTOP, false, false, HTCLIENT},          // no sizing at all
        {0, 9, 1, HTBOTTOMRIGHT, false, false, HTCLIENT},
        {0, 9, 1, HTCAPTION, true, false, HTCAPTION},
        {1, 9, 1, HTLEFT, false, false, HTLEFT},           // width only
        {1, 9, 1, HTTOP, false, false, HTCLIENT},
        {1, 9, 1, HTTOPLEFT, false, false, HTCLIENT},
        {2, 9, 1, HTBOTTOM, false, false, HTBOTTOM},       // height only
        {2, 9, 1, HTRIGHT, false, false, HTCLIENT},
        {3, 9, 1, HTBOTTOMRIGHT, false, false, HTBOTTOMRIGHT},  // free
        {3, 0, 1, HTCAPTION, true, false, HTCLIENT},       // move rule 0 with the button down
        {3, 0, 1, HTCAPTION, false, false, HTCAPTION},
        {3, 0, 1, HTBOTTOMRIGHT, true, false, HTBOTTOMRIGHT},
        {3, 1, 0, HTTOPRIGHT, false, false, HTCLIENT},     // move rule 1 without caption
        {3, 1, 1, HTTOPRIGHT, false, false, HTTOPRIGHT},
        {3, 1, 2, HTBOTTOMLEFT, false, false, HTCLIENT},
        {3, 2, 1, HTCLIENT, true, true, HTCAPTION},        // dragged by its body
        {3, 2, 1, HTCLIENT, true, false, HTCLIENT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyHitTestRules(c.hit, Block(c.sizing, c.move, c.caption), c.button, c.ctrlShift), c.expected)
            << int(c.sizing) << "/" << int(c.move) << "/" << int(c.caption) << " hit " << c.hit;
    }
}

TEST(ChildFrameRules, SizeLimitsMoveTheDraggedEdge) {
    LAYOUT_BLOCK b = DefaultLayoutBlock();
    b.nMinTrackWidth = 100;
    b.nMaxTrackWidth = 300;
    b.nMinTrackHeight = 50;
    b.nMaxTrackHeight = 200;
    RECT r{10, 10, 60, 400};  // too narrow and too high
    ApplySizeLimits(WMSZ_TOPLEFT, &r, b);
    EXPECT_EQ(r.left, 60 - 100);
    EXPECT_EQ(r.right, 60);
    EXPECT_EQ(r.top, 400 - 200);
    EXPECT_EQ(r.bottom, 400);
    r = RECT{10, 10, 500, 20};
    ApplySizeLimits(WMSZ_BOTTOMRIGHT, &r, b);
    EXPECT_EQ(r.right, 10 + 300);
    EXPECT_EQ(r.bottom, 10 + 50);
    // Within the limits nothing moves; a view that set no maximum is not limited by it.
    r = RECT{0, 0, 200, 100};
    ApplySizeLimits(WMSZ_RIGHT, &r, b);
    EXPECT_EQ(r.right, 200);
    LAYOUT_BLOCK unset = DefaultLayoutBlock();
    r = RECT{0, 0, 900, 700};
    ApplySizeLimits(WMSZ_BOTTOMRIGHT, &r, unset);
    EXPECT_EQ(r.right, 900);
    EXPECT_EQ(r.bottom, 700);
}

TEST(ChildFrameRules, TabTextsAndAmpersands) {
    EXPECT_EQ(MakeTabText("Nivra", 0, false), "Nivra");
    EXPECT_EQ(MakeTabText("", 2, false), "View 3");
    EXPECT_EQ(MakeTabText("Whatever", 1, true), "2");
    EXPECT_EQ(MakeTabText("A&B", 0, false), "A&&B");
    EXPECT_EQ(MakeTabText("A&&B", 0, false), "A&&B");  // already doubled
    EXPECT_EQ(SingleAmpersands("A&&B&&"), "A&B&");
}

TEST(ChildFrameRules, PaneTitlesAreTrimmedAndChecked) {
    std::string t;
    EXPECT_EQ(CheckPaneTitle("   ", &t), TitleCheck::kBlank);
    EXPECT_EQ(CheckPaneTitle("a,b", &t), TitleCheck::kForbidden);
    EXPECT_EQ(CheckPaneTitle("x:y", &t), TitleCheck::kForbidden);
    EXPECT_EQ(CheckPaneTitle("x;y", &t), TitleCheck::kForbidden);
    EXPECT_EQ(CheckPaneTitle("  Bank & Fin  ", &t), TitleCheck::kAccepted);
    EXPECT_EQ(t, "Bank & Fin");
}

TEST(ChildFrameRules, NumberedStripWidensForLowFrames) {
    EXPECT_EQ(NumberedStripWidth(55), 38);
    EXPECT_EQ(NumberedStripWidth(56), 19);
}

}  // namespace
}  // namespace mdichild
