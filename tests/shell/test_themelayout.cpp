// Theme layout: the rescaling of a stored rectangle, the default rectangles and their fitting,
// and a frame's capture and application of its block.
#include <cstring>
#include <limits>

#include "winbase/themelayout.h"
#include "tests/shell/shell_fixture.h"

using namespace shelltest;
using themelayout::FIT_INPUT;

namespace {

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A view with a theme id.
class CThemedView : public CStandInView {
public:
    explicit CThemedView(int type, int id) : CStandInView(type), m_id(id) {}
    int GetNumericId() override { return m_id; }

private:
    int m_id;
};

}  // namespace

TEST(ThemeLayout, AThemeSavedAt1024IsRescaledTo1280ByWindowType) {
    const float xr = 1280.0f / 1024.0f;
    const float yr = 1024.0f / 768.0f;
    // A market-by-price window: right edge by 1.25, top by the vertical ratio, height kept.
    const RECT mbp = themelayout::ScaleRect(5, RECT{0, 300, 512, 508}, xr, yr);
    EXPECT_TRUE(Same(mbp, RECT{0, 400, 640, 608}));
    // The market watch takes both edges; a ticker only its width; the asset window keeps its width.
    EXPECT_TRUE(Same(themelayout::ScaleRect(7, RECT{0, 0, 1024, 600}, xr, yr), RECT{0, 0, 1280, 800}));
    EXPECT_TRUE(Same(themelayout::ScaleRect(3, RECT{0, 72, 1024, 95}, xr, yr), RECT{0, 72, 1280, 95}));
    EXPECT_TRUE(Same(themelayout::ScaleRect(6, RECT{800, 110, 1000, 136}, xr, yr), RECT{1050, 110, 1250, 136}));
    // Other types and empty rectangles stay.
    EXPECT_TRUE(Same(themelayout::ScaleRect(19, RECT{1, 2, 3, 4}, xr, yr), RECT{1, 2, 3, 4}));
    EXPECT_TRUE(Same(themelayout::ScaleRect(5, RECT{0, 300, 0, 300}, xr, yr), RECT{0, 300, 0, 300}));
}

TEST(ThemeLayout, ARectangleScaledBeyondTheRangeOfItsNumbersIsHeldAtTheirEnds) {
    constexpr LONG kMax = std::numeric_limits<LONG>::max();
    constexpr LONG kMin = std::numeric_limits<LONG>::min();
    struct Case {
        int type;
        RECT in;
        float ratio;
        RECT out;
    } cases[] = {
        {7, RECT{0, 0, kMax - 5, kMax - 5}, 2.0f, RECT{0, 0, kMax, kMax}},
        {7, RECT{kMin, kMin, -10, -10}, 1.0f, RECT{kMin, kMin, -10, -10}},
        // Height kept below a top that is held: the bottom is held too, not wrapped round.
        {5, RECT{0, kMax - 100, 10, kMax - 1}, 2.0f, RECT{0, kMax, 20, kMax}},
        // A width wider than LONG itself.
        {6, RECT{kMin, 0, kMax, 10}, 1.0f, RECT{kMin, 0, kMax, 10}},
        {6, RECT{-kMax, 0, kMax, 10}, 2.0f, RECT{-kMax, 0, kMax, 10}},
    };
    for (const Case& c : cases) {
        const RECT r = themelayout::ScaleRect(c.type, c.in, c.ratio, c.ratio);
        EXPECT_TRUE(Same(r, c.out)) << c.type << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(ThemeLayout, FittingPutsDefaultsWhereTheStoredPlaceIsGoneOrReset) {
    FIT_INPUT in;
    in.sw = 1280;
    in.sh = 1024;
    in.xf = 1.6f;
    in.yf = 1024.0f / 600.0f;
    const RECT reference{0, 50, 1280, 1000};
    // Inside the frame and no reset: the stored rectangle stays.
    RECT stored{10, 100, 500, 300};
    themelayout::FitRect(20, in, reference, &stored);
    EXPECT_TRUE(Same(stored, RECT{10, 100, 500, 300}));
    // Wholly below the frame: the default of an order entry window.
    stored = RECT{10, 1000, 500, 1100};
    themelayout::FitRect(20, in, reference, &stored);
    const LONG top = static_cast<LONG>(325 * static_cast<double>(in.yf));
    EXPECT_TRUE(Same(stored, RECT{0, top, 1280, static_cast<LONG>(325 * static_cast<double>(in.yf) + 67)}));
    // A type without a default becomes empty.
    stored = RECT{2000, 100, 2100, 200};
    themelayout::FitRect(19, in, reference, &stored);
    EXPECT_TRUE(Same(stored, RECT{0, 0, 0, 0}));
    // The previous arrangement with the reset condition: 191 x YF below the default.
    in.standardView = 0;
    in.previousView = 1;
    stored = RECT{10, 100, 500, 300};
    themelayout::FitRect(20, in, reference, &stored);
    const LONG drop = static_cast<LONG>(191 * static_cast<double>(in.yf));
    EXPECT_EQ(stored.top, themelayout::DefaultRect(20, in).top + drop);
    EXPECT_EQ(stored.bottom, themelayout::DefaultRect(20, in).bottom + drop);
    // The second market-by-price window takes the right half.
    in.standardView = 1;
    in.resetView = 1;
    in.entry = 1;
    themelayout::FitRect(5, in, reference, &stored);
    EXPECT_EQ(stored.left, 640);
    EXPECT_EQ(stored.right, 1280);
}

class ThemeFrameTest : public ShellFixture {};

TEST_F(ThemeFrameTest, AFrameCapturesAndAppliesItsBlockUnlessItHasNoThemeId) {
    CAppFactory::RegisterViewClass("CSpdMBPDetails", [] { return static_cast<CMDIChildView*>(new CThemedView(WT_SPREAD_MBP_DETAILS, 8)); });
    registered.push_back("CSpdMBPDetails");
    CMDIChild* frame = CAppFactory().CreateSpdMBPDetails(1);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetThemeId(), 8);
    frame->Layout().cCaptionState = 3;  // kept on: not recorded, and on again after the measurement
    ASSERT_EQ(frame->CaptureThemeLayout(), 1);
    EXPECT_EQ(frame->Layout().cCaptionState, 3);
    EXPECT_TRUE(frame->HasCaption());
    // A stored block moved and retitled is applied (the same screen: no rescale).
    uint8_t record[sizeof(LAYOUT_BLOCK) + 16] = {};
    LAYOUT_BLOCK block = frame->Layout();
    RECT client{};
    main->GetClientRect(&client);
    POINT at{0, 0};
    frame->GetParent()->ClientToScreen(&at);
    block.rcWindow = RECT{at.x + 20, at.y + 30, at.x + 220, at.y + 130};
    std::memcpy(record, &block, sizeof block);
    std::strcpy(reinterpret_cast<char*>(record + sizeof block), "Spread book");
    frame->ApplyThemeLayout(record, sizeof record);
    EXPECT_EQ(frame->GetWindowTextString(), "Spread book");
    RECT placed{};
    frame->GetWindowRect(&placed);
    EXPECT_EQ(placed.right - placed.left, 200);
    // A block cut short changes nothing.
    frame->ApplyThemeLayout(record, sizeof(LAYOUT_BLOCK) - 1);
    EXPECT_EQ(frame->GetWindowTextString(), "Spread book");

    // A frame whose view answers -1 is never captured or applied.
    StandIn("CMBO", WT_MBO);
    CMDIChild* plain = CAppFactory().CreateMBO(1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->CaptureThemeLayout(), 0);
    const std::string title = plain->GetWindowTextString();
    plain->ApplyThemeLayout(record, sizeof record);
    EXPECT_EQ(plain->GetWindowTextString(), title);
}
