// The opacity slider, the virtual-list base and the hide guard: each release of the slider sets
// the owner's opacity, an owner-data list under the virtual-list base shows 100,000 rows while
// asking only for the ones it shows, and the guard keeps a window hidden for one scope.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/vlistwnd.h"
#include "controls/wndhideguard.h"
#include "controls/zpsliderdlg.h"
#include "core/utility.h"
#include "platform/msgbox.h"
#include "resources/resources.h"
#include "session/appsession.h"

namespace {

// Stands in for the index graph: keeps the opacity it is sent and applies it.
class GraphWindow : public CWidgetWnd {
public:
    std::vector<int> received;
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == WM_SET_OPACITY) {
            received.push_back(static_cast<int>(w));
            CUtility::SetWindowTransparency(this, static_cast<int>(w));
            return 0;
        }
        return CWidgetWnd::WindowProc(msg, w, l);
    }
};

// Runs the dialog modally and looks at it from inside its loop.
void WhileOpen(CZPSliderDlg& dlg, const std::function<void(CZPSliderDlg&)>& look) {
    bool looked = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (looked || CWidgetWnd::FromWidget(QApplication::activeModalWidget()) != &dlg) return;
        looked = true;
        poll.stop();
        look(dlg);
        dlg.EndDialog(IDOK);
    });
    QObject failsafe;  // only against a hang
    QTimer::singleShot(15000, &failsafe, [&] { dlg.EndDialog(-5); });
    poll.start();
    dlg.DoModal();
    EXPECT_TRUE(looked);
}

TEST(OpacitySlider, EachReleaseSetsTheOwnersOpacity) {
    resources::Install();
    GraphWindow graph;
    ASSERT_TRUE(graph.Create("Index Graph", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
    for (const auto& givenShown : std::vector<std::pair<int, int>>{{100, 180}, {300, 180}, {255, 255}, {200, 200}}) {
        const int given = givenShown.first;
        const int shown = givenShown.second;
        CZPSliderDlg dlg(&graph, given);
        WhileOpen(dlg, [&](CZPSliderDlg& d) {
            EXPECT_EQ(d.Slider().GetPos(), shown) << given;
            EXPECT_EQ(d.Slider().GetRangeMin(), 180);
            EXPECT_EQ(d.Slider().GetRangeMax(), 255);
            std::string low, high;
            d.GetDlgItemText(resources::IDC_OPACITY_LOW, low);
            d.GetDlgItemText(resources::IDC_OPACITY_HIGH, high);
            EXPECT_EQ(low, "70%");
            EXPECT_EQ(high, "100%");
        });
    }
    EXPECT_TRUE(graph.received.empty());  // nothing without a release

    CZPSliderDlg dlg(&graph, 255);
    WhileOpen(dlg, [&](CZPSliderDlg& d) {
        CSliderCtrl& slider = d.Slider();
        // A drag: pressed, moved twice, released once.
        slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        slider.SetPos(230);
        slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, 5));
        slider.SetPos(204);
        slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 5));
        EXPECT_TRUE(graph.received.empty());
        slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(40, 5));
        ASSERT_EQ(graph.received, std::vector<int>{204});
        EXPECT_NEAR(graph.GetSafeWidget()->windowOpacity(), 204 / 255.0, 0.01);
        slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 5));
        slider.SetPos(190);
        slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, 5));
        EXPECT_EQ(graph.received, (std::vector<int>{204, 190}));
    });
    EXPECT_NEAR(graph.GetSafeWidget()->windowOpacity(), 190 / 255.0, 0.01);
    graph.DestroyWindow();
}

// An order log on the virtual-list base: its rows exist only as numbers until drawn.
class OrderLog : public CVListWnd {
public:
    CListCtrl list;
    std::set<int> rowsAsked;
    int textsAsked = 0;
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* r) override {
        auto* hdr = reinterpret_cast<NMHDR*>(l);
        if (hdr->code == LVN_GETDISPINFO) {
            auto* di = reinterpret_cast<NMLVDISPINFO*>(l);
            ++textsAsked;
            rowsAsked.insert(di->item.iItem);
            const std::string text = (di->item.iSubItem == 0 ? "Order " : "Qty ") + std::to_string(di->item.iItem);
            std::snprintf(di->item.pszText, static_cast<size_t>(di->item.cchTextMax), "%s", text.c_str());
            return TRUE;
        }
        return CVListWnd::OnNotify(w, l, r);
    }
};

TEST(VirtualList, ShowsAHundredThousandRowsWithoutMakingThem) {
    CreateSession();
    {
        OrderLog log;
        ASSERT_TRUE(log.Create("Order Log", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 300}, nullptr, 0));
        ASSERT_TRUE(log.list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, RECT{0, 0, 380, 280}, &log, 1));
        log.list.InsertColumn(0, "Order", LVCFMT_LEFT, 150);
        log.list.InsertColumn(1, "Qty", LVCFMT_LEFT, 100);
        log.list.SetItemCount(100000);
        EXPECT_EQ(log.list.GetItemCount(), 100000);
        log.list.GetSafeWidget()->grab();
        // Only the rows on screen were asked for.
        ASSERT_FALSE(log.rowsAsked.empty());
        EXPECT_LT(log.rowsAsked.size(), 100u);
        EXPECT_LT(*log.rowsAsked.rbegin(), 100);
        log.rowsAsked.clear();
        log.list.EnsureVisible(99999, FALSE);
        log.list.GetSafeWidget()->grab();
        EXPECT_TRUE(log.rowsAsked.count(99999));
        EXPECT_LT(log.rowsAsked.size(), 100u);
        EXPECT_EQ(log.list.GetItemText(99999, 1), "Qty 99999");
        EXPECT_LT(log.textsAsked, 1000);
        log.DestroyWindow();
    }
    DestroySession();
}

TEST(HideGuard, KeepsAWindowHiddenForOneScope) {
    CWidgetWnd wnd;
    ASSERT_TRUE(wnd.Create("Option Chain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, 0));
    {
        CWndHideGuard outer(&wnd);
        EXPECT_FALSE(wnd.IsWindowVisible());
        {
            CWndHideGuard inner(&wnd);  // finds it hidden: does nothing
        }
        EXPECT_FALSE(wnd.IsWindowVisible());
    }
    EXPECT_TRUE(wnd.IsWindowVisible());
    // An already hidden window stays hidden.
    wnd.ShowWindow(SW_HIDE);
    { CWndHideGuard guard(&wnd); }
    EXPECT_FALSE(wnd.IsWindowVisible());
    // Shown again meanwhile: left as it is.
    wnd.ShowWindow(SW_SHOW);
    {
        CWndHideGuard guard(&wnd);
        wnd.ShowWindow(SW_SHOW);
    }
    EXPECT_TRUE(wnd.IsWindowVisible());
    { CWndHideGuard none(nullptr); }
    wnd.DestroyWindow();
    // A window destroyed while hidden is not touched.
    auto gone = std::make_unique<CWidgetWnd>();
    ASSERT_TRUE(gone->Create("gone", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 100, 100}, nullptr, 0));
    {
        CWndHideGuard guard(gone.get());
        gone.reset();
    }
    { CWndHideGuard destroyed(&wnd); }  // a destroyed window is not hidden or shown
    EXPECT_EQ(wnd.GetSafeHwnd(), nullptr);
}

}  // namespace
