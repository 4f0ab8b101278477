// The zero coupon yield curve window as the shell opens a window of its type: logged on against
// the test host on loopback, made by the window factory and shown by the application's show
// operation of type 60; the host's 5297 reaching it through the broadcast routing; the graph
// grabbed, the mouse moved over it, the maturity typed and Enter pressed.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "calculators/zcycgraphdlg.h"
#include "core/utility.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "resources/resources.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/appfactory.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/dialog_clicks.h"
#include "tests/common/pump_until.h"
#include "tests/marketwatch/mw_broadcast.h"
#include "tests/marketwatch/mw_menu_fixture.h"

using namespace mwtest;
using namespace resources;

namespace {

// The host's curve (testhost: ZeroCouponCurve) as the terminal receives it, in single precision.
constexpr float kLevel = 7.25f, kSlope = -1.5f, kCurvature = 2.1f, kTau = 1.8f;

float HostCurveAt(float t) {
    if (t == 0.0f) return kLevel + kSlope;
    const float x = t / kTau;
    const float e = std::exp(-x);
    return kLevel + (kSlope + kCurvature) * ((1.0f - e) / x) - kCurvature * e;
}

class ZcycGraphTest : public WatchMenuFixture {
protected:
    void SetUp() override {
        WatchMenuFixture::SetUp();
        if (HasFatalFailure()) return;
        CZCYCGraphDlg::Register();
        platform::SetMessageBoxHook([this](const platform::MessageBoxRecord& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
        ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1));
        boxes.clear();
        broadcast.Open(host);
    }
    void TearDown() override {
        platform::SetPopupMenuHook(nullptr);
        platform::ClearMessageBoxHook();
        VEVARORADEre::SetConfigurationSheet({});
        if (d != nullptr) d->DestroyWindow();
        platform::PumpMessages();
        delete d;
        CAppFactory::UnregisterClass("CZCYCGraphDlg");
        broadcast.Close();
        WatchMenuFixture::TearDown();
    }
    // The factory's window of type 60, then the show operation of the type.
    void Open() {
        CAppFactory().CreateZCYCGraphDlg(1);
        d = dynamic_cast<CZCYCGraphDlg*>(gApp.GetWindow(WT_ZCYC_GRAPH, 0));
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->IsWindowVisible());
        app->ShowZCYCGraph();
        ASSERT_TRUE(d->IsWindowVisible());
        QApplication::setActiveWindow(d->GetSafeWidget());
        platform::PumpMessages();
    }
    void Paint() { image = d->GetSafeWidget()->grab().toImage(); }
    // The host's curve, through the broadcast channel and the routing, stored and drawn.
    void ReceiveHostCurve() {
        const int routed = broadcast.Routed();
        ASSERT_TRUE(host.BroadcastZeroCouponCurve());
        ASSERT_TRUE(PumpUntil([&] { return broadcast.Routed() > routed && d->Curve().Level() != 0; }));
        Paint();
    }
    std::string Text(int id) const { return dialogtest::Text(d, id); }
    // The maturity typed into an emptied Time Period field.
    void TypeYears(const std::string& text) {
        auto* edit = qobject_cast<QLineEdit*>(dialogtest::Widget(d, IDC_ZC_YEARS));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        platform::PumpMessages();
        if (!text.empty()) {
            ASSERT_TRUE(dealerkeys::Type(d->GetSafeWidget(), QString::fromStdString(text)));
        }
        platform::PumpMessages();
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_TRUE(dealerkeys::Press(d->GetSafeWidget(), key, modifiers));
        platform::PumpMessages();
    }
    // The widget's pixel at a client point of the dialog.
    QColor PixelAt(const CPoint& p) const {
        const QPoint at = d->ClientWidget()->mapTo(d->GetSafeWidget(), QPoint(p.x, p.y));
        return image.pixelColor(at);
    }
    // A mouse move with no button held, as the window system delivers it to the window.
    void MoveMouse(const CPoint& p) {
        QWidget* w = d->ClientWidget();
        const QPointF local(p.x, p.y);
        QMouseEvent move(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        platform::PumpMessages();
    }
    // The menu of a right click in the graph; choose is the item's text to choose, or empty.
    std::vector<std::string> RightClick(const std::string& choose = {}) {
        std::vector<std::string> shown;
        platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& request) -> UINT {
            UINT chosen = 0;
            for (const platform::PopupMenuItem& item : request.items) {
                shown.push_back(item.text);
                if (!choose.empty() && item.text == choose) chosen = item.id;
            }
            return chosen;
        });
        QTest::mouseClick(d->ClientWidget(), Qt::RightButton, Qt::NoModifier, QPoint(200, 100));
        platform::PumpMessages();
        platform::SetPopupMenuHook(nullptr);
        return shown;
    }

    CZCYCGraphDlg* d = nullptr;
    CLoopbackBroadcast broadcast;
    std::vector<std::string> boxes;
    QImage image;
};

}  // namespace

TEST_F(ZcycGraphTest, BeforeAnyCurveTheWindowSaysDataNotAvailable) {
    ASSERT_NO_FATAL_FAILURE(Open());
    Paint();
    EXPECT_EQ(Text(IDC_ZC_MESSAGE), "Data Not Available");
    RECT r{};
    d->GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, 700);
    EXPECT_EQ(r.bottom - r.top, 500);
    TypeYears("5");
    Press(Qt::Key_Return);
    EXPECT_EQ(Text(IDC_ZC_MESSAGE), "Data Not Available");
    EXPECT_EQ(Text(IDC_ZC_YEARS), "");
    // The background as the window paints it.
    EXPECT_EQ(PixelAt(CPoint(20, 20)), QColor(200, 200, 200));
}

// The host's 5297 through the routing: theta.dat holds its 36 bytes; the curve is drawn in the
// curve's colour where the formula places its points.
TEST_F(ZcycGraphTest, TheHostsCurveIsStoredAndDrawnWhereTheFormulaPlacesIt) {
    ASSERT_NO_FATAL_FAILURE(Open());
    testhost::CTestHost::ZeroCouponCurve curve;
    curve.time = 9 * 3600 + 15 * 60 + 7;
    host.SetZeroCouponCurve(curve);
    ASSERT_NO_FATAL_FAILURE(ReceiveHostCurve());
    EXPECT_EQ(Text(IDC_ZC_MESSAGE), "");
    // theta.dat byte for byte: the four parameters, the message's time, the day's date.
    std::ifstream in(CZCYC::GetDataFilePath("theta.dat"), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(bytes.size(), 36u);
    std::vector<uint8_t> expected(36, 0);
    const float parameters[] = {kLevel, kSlope, kCurvature, kTau};
    std::memcpy(expected.data(), parameters, 16);  // this machine is little-endian, as the file
    std::memcpy(expected.data() + 16, "09:15:07", 8);
    char today[16] = {};
    CUtility::SecondsToDateText(0, today);
    std::memcpy(expected.data() + 26, today, 9);
    EXPECT_EQ(bytes, expected);
    // Where the points lie: the axes' origin, scales from the span over the range.
    RECT c{};
    d->GetClientRect(&c);
    const CPoint origin(c.left + 55, c.bottom - 120);
    float low = HostCurveAt(0), high = low;
    for (int i = 0; i < CZCYC::kCurvePoints; ++i) {
        low = std::min(low, HostCurveAt(static_cast<float>(i * 7) / 365.0f));
        high = std::max(high, HostCurveAt(static_cast<float>(i * 7) / 365.0f));
    }
    const float xScale = static_cast<float>(c.right - 55 - origin.x) / (7301.0f / 365.0f);
    const float yScale = static_cast<float>(origin.y - (c.top + 10)) / (high - low);
    const QColor blue(0, 0, 255);
    // Inner points: the first lies on the yield axis, the last ends the line.
    for (int i : {52, 200, 600, 1000}) {
        const float t = static_cast<float>(i * 7) / 365.0f;
        const CPoint p(origin.x + static_cast<int>(t * xScale),
                       origin.y - static_cast<int>((HostCurveAt(t) - low) * yScale));
        EXPECT_EQ(d->Points()[static_cast<size_t>(i)].x, p.x) << i;
        EXPECT_EQ(d->Points()[static_cast<size_t>(i)].y, p.y) << i;
        EXPECT_EQ(PixelAt(p), blue) << i << " at " << p.x << "," << p.y;
    }
}

// A refused 5297: the host's text in a warning, the curve kept.
TEST_F(ZcycGraphTest, ARefusedCurveShowsTheHostsTextAndKeepsTheCurve) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(ReceiveHostCurve());
    const int routed = broadcast.Routed();
    ASSERT_TRUE(host.BroadcastZeroCouponCurve(16419, "Yield curve not published today. See the notice."));
    ASSERT_TRUE(PumpUntil([&] { return broadcast.Routed() > routed && !boxes.empty(); }));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Yield curve not published today. See the notice."}));
    EXPECT_FLOAT_EQ(d->Curve().Level(), kLevel);
    Paint();
    EXPECT_EQ(Text(IDC_ZC_MESSAGE), "");
}

// Calculate and Clear from the keys: the yield at a maturity, the edges of the curve, the
// field's own check of what is typed.
TEST_F(ZcycGraphTest, CalculateAndClearByKeys) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(ReceiveHostCurve());
    struct Case {
        const char* typed;
        const char* shown;  // the field after typing
        const char* rate;
        const char* message;
    };
    char at20[16], at5[16];
    std::snprintf(at20, sizeof at20, "%.4f", HostCurveAt(20.0027f));
    std::snprintf(at5, sizeof at5, "%.4f", HostCurveAt(5.5f));
    const Case cases[] = {
        {"0", "0", "5.7500", ""},
        {"5.5", "5.5", at5, ""},
        {"20.0027", "20.0027", at20, ""},
        {"20.003", "", "", "Rate not available for years more than 20"},
        {"123", "12", nullptr, nullptr},     // a third digit before the point goes
        {"1.2.5", "1.25", nullptr, nullptr},  // and a second point
        {"4a", "4", nullptr, nullptr},        // and a letter
    };
    for (const Case& c : cases) {
        TypeYears(c.typed);
        if (c.rate == nullptr) {
            EXPECT_EQ(Text(IDC_ZC_YEARS), c.shown) << c.typed;
            auto* edit = qobject_cast<QLineEdit*>(dialogtest::Widget(d, IDC_ZC_YEARS));
            EXPECT_EQ(edit->cursorPosition(), static_cast<int>(std::string(c.shown).size())) << c.typed;
            continue;
        }
        Press(Qt::Key_Return);
        EXPECT_EQ(Text(IDC_ZC_YEARS), c.shown) << c.typed;
        EXPECT_EQ(Text(IDC_ZC_RATE), c.rate) << c.typed;
        EXPECT_EQ(Text(IDC_ZC_MESSAGE), c.message) << c.typed;
    }
    TypeYears("");
    Press(Qt::Key_Return);
    EXPECT_EQ(Text(IDC_ZC_MESSAGE), "Enter valid number of years");
    TypeYears("3");
    Press(Qt::Key_Return);
    EXPECT_NE(Text(IDC_ZC_RATE), "");
    Press(Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(Text(IDC_ZC_YEARS), "");
    EXPECT_EQ(Text(IDC_ZC_RATE), "");
    EXPECT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == dialogtest::Widget(d, IDC_ZC_YEARS); }));
}

// The tooltip reads the values under the mouse, not those of the nearest point; away from the
// curve it goes.
TEST_F(ZcycGraphTest, TheTooltipShowsTheValuesUnderTheMouse) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(ReceiveHostCurve());
    const CPoint p = d->Points()[300];
    const CPoint m(p.x + 1, p.y - 3);
    MoveMouse(m);
    ASSERT_TRUE(d->TipActive());
    const CZCYCAxis& x = d->XAxis();
    const CZCYCAxis& y = d->YAxis();
    const float years = static_cast<float>(m.x - y.Start().x) * (x.Largest() - x.Smallest()) /
                            static_cast<float>(x.End().x - x.Start().x) + x.Smallest();
    const float yield = static_cast<float>(x.End().y - m.y) * (y.Largest() - y.Smallest()) /
                            static_cast<float>(y.End().y - y.Start().y) + y.Smallest();
    char expected[64];
    std::snprintf(expected, sizeof expected, "%0.4f, %0.4f", years, yield);
    EXPECT_EQ(d->TipText(), expected);
    char nearest[64];
    std::snprintf(nearest, sizeof nearest, "%0.4f, %0.4f", d->Curve().Maturities()[300], d->Curve().Yields()[300]);
    EXPECT_NE(d->TipText(), nearest);
    MoveMouse(CPoint(p.x, p.y - 40 >= y.Start().y ? p.y - 40 : p.y + 40));
    EXPECT_FALSE(d->TipActive());
}

// A window narrower than a fifth of the main frame: one interval on the years axis.
TEST_F(ZcycGraphTest, ANarrowWindowHasOneIntervalOnEachAxis) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(ReceiveHostCurve());
    EXPECT_EQ(d->XAxis().Intervals(800), 20);
    d->MoveWindow(100, 100, 250, 190);
    platform::PumpMessages();
    Paint();
    const int span = d->XAxis().End().x - d->XAxis().Start().x;
    ASSERT_GT(span, 0);
    EXPECT_EQ(d->XAxis().LastStep(), span);
    const int height = d->YAxis().End().y - d->YAxis().Start().y;
    ASSERT_GT(height, 0);
    EXPECT_EQ(d->YAxis().LastStep(), height);
}

// Exit hides the window; a second creation makes none; showing it again gives the same window.
TEST_F(ZcycGraphTest, ExitHidesAndASecondCreationMakesNone) {
    ASSERT_NO_FATAL_FAILURE(Open());
    dialogtest::Click(d, IDC_ZC_EXIT);
    EXPECT_FALSE(d->IsWindowVisible());
    CAppFactory().CreateZCYCGraphDlg(1);
    EXPECT_EQ(gApp.GetWindowCount(WT_ZCYC_GRAPH), 1);
    app->ShowZCYCGraph();
    EXPECT_TRUE(d->IsWindowVisible());
    EXPECT_EQ(gApp.GetWindow(WT_ZCYC_GRAPH, 0), d);
}

// The context menu: System Configuration opens on page 2 with window type 60; the caption goes
// and comes back.
TEST_F(ZcycGraphTest, TheContextMenuOpensTheConfigurationAndTogglesTheCaption) {
    ASSERT_NO_FATAL_FAILURE(Open());
    int openedFor = -1, page = -1;
    VEVARORADEre::SetConfigurationSheet([&](CWnd*) {
        openedFor = gApp.m_nConfigWindowType;
        page = gApp.m_nConfigMode;
        return static_cast<INT_PTR>(IDCANCEL);
    });
    EXPECT_EQ(RightClick("System Config&uration"),
              (std::vector<std::string>{"System Config&uration", "", "Hide &Caption"}));
    EXPECT_EQ(openedFor, WT_ZCYC_GRAPH);
    EXPECT_EQ(page, 2);
    EXPECT_NE(d->GetStyle() & WS_CAPTION, 0u);
    RightClick("Hide &Caption");
    EXPECT_EQ(d->GetStyle() & WS_CAPTION, 0u);
    EXPECT_EQ(RightClick("Show &Caption").back(), "Show &Caption");
    EXPECT_NE(d->GetStyle() & WS_CAPTION, 0u);
}

// The row of controls follows the window's size: the frame 85 pixels above the bottom across the
// width less 20, the message line 30 above it, the fields one after another.
TEST_F(ZcycGraphTest, TheRowOfControlsFollowsTheWindowsSize) {
    ASSERT_NO_FATAL_FAILURE(Open());
    auto placed = [this](int id) {
        RECT r{};
        d->GetDlgItem(id)->GetWindowRect(&r);
        d->ScreenToClient(&r);
        return r;
    };
    for (const QSize size : {QSize(700, 500), QSize(600, 420)}) {
        d->MoveWindow(100, 100, size.width(), size.height());
        platform::PumpMessages();
        RECT c{};
        d->GetClientRect(&c);
        const RECT group = placed(IDC_ZC_GROUP);
        EXPECT_EQ(group.left, c.left + 10) << size.width();
        EXPECT_EQ(group.top, c.bottom - 85) << size.width();
        EXPECT_EQ(group.right - group.left, c.right - c.left - 20) << size.width();
        const RECT message = placed(IDC_ZC_MESSAGE);
        EXPECT_EQ(message.left, c.left + 10);
        EXPECT_EQ(message.top, c.bottom - 30);
        const RECT label = placed(IDC_ZC_YEARS_LABEL), years = placed(IDC_ZC_YEARS);
        EXPECT_EQ(label.left, c.left + 20);
        EXPECT_EQ(label.top, c.bottom - 63);
        EXPECT_EQ(years.left, label.right + 20);
        EXPECT_EQ(years.top, c.bottom - 65);
        const RECT clear = placed(IDC_ZC_CLEAR), exit = placed(IDC_ZC_EXIT);
        EXPECT_EQ(exit.left, clear.right + 20);
    }
}
