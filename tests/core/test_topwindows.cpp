// Finding the visible market watch and the topmost window of a kind.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/utility.h"
#include "platform/messages.h"
#include "session/appsession.h"
#include "tests/common/recording_wnd.h"

namespace {

// A child frame with one view; both answer for the frame.
class FakeFrame : public CWnd, public ISessionFrame {
public:
    // Keeps nothing but a pointer to its frame, so when a test flips the frame's visible flag, an
    // already registered view answers differently at once.
    class View : public CWnd, public ISessionFrame {
    public:
        explicit View(FakeFrame* frame) : m_frame(frame) { CreateHidden("view"); }
        CWnd* GetSessionFrame() override { return m_frame; }
        bool IsFrameVisible() const override { return m_frame->visible; }

    private:
        FakeFrame* m_frame;
    };

    // Members are set up before the body runs, so the view's hidden window is created first and
    // the frame's second. The view receives a frame still being built and may only store the
    // pointer at that point.
    FakeFrame(int type, bool shown) : viewType(type), visible(shown), view(this) { CreateHidden("frame"); }
    CWnd* GetSessionFrame() override { return this; }
    bool IsFrameVisible() const override { return visible; }
    CWnd* GetSessionView() override { return &view; }
    int GetSessionViewType() const override { return viewType; }
    bool GetDefaultFocusOnShow() const override { return focusOnShow; }

    int viewType;
    bool visible;
    bool focusOnShow = true;
    View view;
};

class TopWindowsTest : public SessionFixture {
protected:
    // Frames are held by pointer so that the references kept by the tests, and the view addresses
    // handed to gApp, stay valid when the vector grows. Adding neither registers the view nor
    // gives the frame focus.
    FakeFrame& Add(int type, bool visible) {
        frames.push_back(std::make_unique<FakeFrame>(type, visible));
        return *frames.back();
    }
    // The list runs from oldest to latest focus, so the frame pushed last counts as topmost.
    void Focus(FakeFrame& f) { gApp.m_FocusList.push_back(f.GetSafeHwnd()); }
    // Views are unregistered while their frames still exist, since the vector is freed only after
    // TearDown. Slots are not recorded, so each view is tried with the three types that the tests
    // register from this vector.
    void TearDown() override {
        gApp.m_FocusList.clear();
        for (int t : {5, 7, 12}) {
            for (auto& f : frames) gApp.UnregisterWindow(t, &f->view);
        }
        SessionFixture::TearDown();
    }
    std::vector<std::unique_ptr<FakeFrame>> frames;
};

TEST_F(TopWindowsTest, VisibleMarketWatchSkipsHiddenOnes) {
    FakeFrame& hidden = Add(7, false);
    FakeFrame& shown = Add(7, true);
    ASSERT_EQ(gApp.RegisterWindow(7, &hidden.view), 0);
    ASSERT_EQ(gApp.RegisterWindow(7, &shown.view), 1);
    EXPECT_EQ(CUtility::GetVisibleMarketWatch(), &shown.view);
    EXPECT_EQ(CUtility::GetVisibleMarketWatchIndex(), 1);
    EXPECT_EQ(CUtility::IsVisibleWindow(&hidden.view), 0);
    // Both views stay registered; visibility alone turns the answers into null and -1.
    shown.visible = false;
    EXPECT_EQ(CUtility::GetVisibleMarketWatch(), nullptr);
    EXPECT_EQ(CUtility::GetVisibleMarketWatchIndex(), -1);
}

TEST_F(TopWindowsTest, TopWindowOfKindByFocusListOrSlots) {
    FakeFrame& depth = Add(5, true);
    FakeFrame& other = Add(12, true);
    Focus(depth);
    Focus(other);
    EXPECT_EQ(CUtility::GetTopWindowOfKind(5), &depth.view);
    EXPECT_EQ(CUtility::GetActiveChildView(), &other.view);
    // The topmost frame decides alone: depth is still visible and accepts focus, yet it is not
    // used as a fallback.
    other.focusOnShow = false;
    EXPECT_EQ(CUtility::GetActiveChildView(), nullptr);

    // Without a focus list slot 0 is never looked at: a single-slot type gives nothing.
    gApp.m_FocusList.clear();
    ASSERT_EQ(gApp.RegisterWindow(12, &other.view), 0);
    EXPECT_EQ(CUtility::GetTopWindowOfKind(12), nullptr);
    FakeFrame& second = Add(5, true);
    ASSERT_EQ(gApp.RegisterWindow(5, &depth.view), 0);
    ASSERT_EQ(gApp.RegisterWindow(5, &second.view), 1);
    EXPECT_EQ(CUtility::GetTopWindowOfKind(5), &second.view);
}

// Type 20 on top is passed over, so the depth window below it is found. Type 4 on top ends the
// search with null although depth is still in the list.
TEST_F(TopWindowsTest, TopDepthWindowLooksPastOrderWindowsOnly) {
    FakeFrame& depth = Add(5, true);
    FakeFrame& order = Add(20, true);
    Focus(depth);
    Focus(order);
    EXPECT_EQ(CUtility::GetTopDepthWindow(), &depth.view);
    FakeFrame& messages = Add(4, true);
    Focus(messages);
    EXPECT_EQ(CUtility::GetTopDepthWindow(), nullptr);
    gApp.m_FocusList.clear();
    EXPECT_EQ(CUtility::GetTopDepthWindow(), nullptr);
}

// A market watch view with one focused row.
class FakeWatchFrame : public FakeFrame {
public:
    class WatchView : public FakeFrame::View, public IMarketWatchView {
    public:
        WatchView(FakeFrame* frame, int number) : View(frame), m_number(number) {}
        int GetMarketWatchNumber() const override { return m_number; }
        void GetFocusedRowToken(int32_t* token) override { *token = 35001; }
        // The market reported below is 5 and the kind 7 text is empty, so "c11" for selector 2
        // shows that this getter was the one asked.
        std::string GetFocusedRowTextKind5(int selector) override { return selector == 1 ? "c12" : "c11"; }
        std::string GetFocusedRowTextKind7(int16_t) override { return ""; }
        int GetFocusedRowMarket() override { return 5; }
        int GetFocusedRowContract(CONTRACT_SELECTION* c) override {
            std::memset(c, 'k', sizeof *c);
            return 5;
        }

    private:
        int m_number;
    };
    FakeWatchFrame(int number, bool shown) : FakeFrame(7, shown), watch(this, number) {}
    WatchView watch;
};

TEST_F(TopWindowsTest, FocusedRowOfTheVisibleMarketWatch) {
    int32_t token = -1;
    // With no market watch registered, the call leaves the caller's value alone, which is why
    // token starts at -1.
    CUtility::GetMarketWatchSelectionData(&token);
    EXPECT_EQ(token, -1);
    EXPECT_EQ(CUtility::GetMarketWatchSelection(), -1);
    EXPECT_EQ(CUtility::GetMarketWatchText(1), "");
    CONTRACT_SELECTION c{};
    EXPECT_EQ(CUtility::FindContractInMarketWatch(&c), -1);

    FakeWatchFrame hidden(3, false);
    FakeWatchFrame shown(4, true);
    ASSERT_EQ(gApp.RegisterWindow(7, &hidden.watch), 0);
    ASSERT_EQ(gApp.RegisterWindow(7, &shown.watch), 1);
    EXPECT_EQ(CUtility::FindMarketWatchByNumber(4), 1);
    // The search by number returns the slot and ignores visibility: hidden watch 3 sits in slot 0.
    EXPECT_EQ(CUtility::FindMarketWatchByNumber(3), 0);
    EXPECT_EQ(CUtility::FindMarketWatchByNumber(5), -1);
    CUtility::GetMarketWatchSelectionData(&token);
    EXPECT_EQ(token, 35001);
    EXPECT_EQ(CUtility::GetMarketWatchSelection(), 5);
    EXPECT_EQ(CUtility::GetMarketWatchText(2), "c11");
    EXPECT_EQ(CUtility::FindContractInMarketWatch(&c), 5);
    EXPECT_EQ(reinterpret_cast<const char*>(&c)[0], 'k');
    // These frames are locals outside the fixture's vector, so TearDown does not reach them; their
    // views must leave gApp before they go out of scope.
    gApp.UnregisterWindow(7, &hidden.watch);
    gApp.UnregisterWindow(7, &shown.watch);
}

}  // namespace
