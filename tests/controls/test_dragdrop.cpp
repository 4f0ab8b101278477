// Contracts dragged between the terminal's grids: the kind travels in the terminal's own format,
// a target takes it when the kind holds its mask and the drop falls into its window, the market
// watch hears of a drop once, and a drop from another program is ignored.
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QCursor>
#include <QMimeData>
#include <QPixmap>

#include <functional>
#include <memory>
#include <string>

#include "controls/gridctrl.h"
#include "controls/zpoledropsource.h"
#include "controls/zpoledroptarget.h"
#include "core/utility.h"
#include "platform/controls.h"
#include "platform/imagelist.h"
#include "platform/keys.h"
#include "platform/winuser.h"
#include "session/appsession.h"
#include "tests/common/pump_until.h"

namespace {

// Stands in for a window that owns a grid; the market watch adds the selected security of the
// security list when told.
class GridWindow : public CWidgetWnd {
public:
    int adds = 0;
    std::function<void()> onAdd;
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == WM_ADD_SECURITIES_TO_MW) {
            ++adds;
            if (onAdd) onAdd();
            return 0;
        }
        return CWidgetWnd::WindowProc(msg, w, l);
    }
};

class DragDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateSession();
        MakeWindow(securityList, list, "Security List", 0, 3);
        MakeWindow(marketWatch, watch, "Market Watch", 320, 0);
        MakeWindow(snapshot, snapList, "Snapshot", 640, 0);
        list->SetItemText(0, 0, "NIVRA 25DEC2026");
        list->SetItemText(1, 0, "BANKNIVRA 25DEC2026");
        list->SetItemText(2, 0, "FINNIVRA 25DEC2026");
        list->SelectRow(1);
        // The market watch adds what the security list has selected.
        marketWatch.onAdd = [&] {
            const int row = watch->GetRowCount();
            watch->SetRowCount(row + 1);
            watch->SetItemText(row, 0, list->GetItemText(list->GetSelectedRow(), 0));
        };
        ASSERT_TRUE(watchTarget.Register(watch.get()));
        watchTarget.SetTargetWindow(watch.get());
        watchTarget.SetKindMask(7);
        ASSERT_TRUE(snapTarget.Register(snapList.get()));
        snapTarget.SetTargetWindow(snapList.get());
        snapTarget.SetKindMask(102);
    }
    void TearDown() override {
        platform::SetDragDropHook(nullptr);
        watchTarget.Revoke();
        snapTarget.Revoke();
        list.reset();
        watch.reset();
        snapList.reset();
        securityList.DestroyWindow();
        marketWatch.DestroyWindow();
        snapshot.DestroyWindow();
        platform::PumpMessages();
        DestroySession();
    }
    static void MakeWindow(GridWindow& wnd, std::unique_ptr<CGridCtrl>& grid, const char* title, int x, int rows) {
        ASSERT_TRUE(wnd.Create(title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{x, 0, x + 300, 200}, nullptr, 0));
        RECT rect{0, 0, 280, 180};
        GRIDCREATE c;
        c.rect = &rect;
        c.parent = &wnd;
        c.id = 1;
        c.style = WS_CHILD | WS_VISIBLE;
        c.rows = rows;
        c.columns = 2;
        c.options = GO_SHOWSELECTION | GO_HEADERVISIBLE;
        grid = std::make_unique<CGridCtrl>(c);
    }
    // A drag of the kind that ends over the grid at a client point.
    DROPEFFECT Drag(int kind, CGridCtrl& over, POINT at = POINT{20, 40}) {
        platform::SetDragDropHook([&over, at](const QMimeData&) {
            return platform::DragDropAnswer{over.GetSafeHwnd(), at, true};
        });
        COleDataSource source;
        source.CacheGlobalData(CZPOleDropSource::KindFormat(), CZPOleDropSource::MakeKindBlock(kind));
        CZPOleDropSource feedback;
        return source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, nullptr, &feedback);
    }

    GridWindow securityList, marketWatch, snapshot;
    std::unique_ptr<CGridCtrl> list, watch, snapList;
    CZPOleDropTarget watchTarget, snapTarget;
};

TEST_F(DragDropTest, AContractDraggedFromOneGridLandsInAnother) {
    EXPECT_EQ(Drag(39, *watch), DROPEFFECT_COPY);
    ASSERT_TRUE(PumpUntil([&] { return marketWatch.adds > 0; }));
    platform::PumpMessages();
    EXPECT_EQ(marketWatch.adds, 1);
    ASSERT_EQ(watch->GetRowCount(), 1);
    EXPECT_EQ(watch->GetItemText(0, 0), "BANKNIVRA 25DEC2026");
    // Not welcome on the snapshot's list (39 & 102 = 38), and that list is no market watch.
    EXPECT_EQ(Drag(39, *snapList), DROPEFFECT_NONE);
    // The snapshot's own kind is welcome there and not on the market watch.
    EXPECT_EQ(Drag(102, *snapList), DROPEFFECT_COPY);
    EXPECT_EQ(Drag(102, *watch), DROPEFFECT_NONE);
    platform::PumpMessages();
    EXPECT_EQ(marketWatch.adds, 1);
    EXPECT_EQ(snapshot.adds, 0);
    // A target whose window lies elsewhere: the drop is outside it.
    watchTarget.SetTargetWindow(snapList.get());
    EXPECT_EQ(Drag(39, *watch), DROPEFFECT_NONE);
    watchTarget.SetTargetWindow(nullptr);  // and one with no window refuses everything
    EXPECT_EQ(Drag(39, *watch), DROPEFFECT_NONE);
    platform::PumpMessages();
    EXPECT_EQ(marketWatch.adds, 1);
}

TEST_F(DragDropTest, ADropFromAnotherProgramIsIgnored) {
    // Another program offers plain text that reads as a welcome kind.
    QMimeData foreign;
    foreign.setText("39");
    foreign.setData("text/uri-list", "file:///etc/passwd\r\n");
    QWidget* viewport = watch->ClientWidget();
    const QPoint at(20, 40);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    EXPECT_FALSE(move.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &foreign, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    EXPECT_FALSE(drop.isAccepted());
    platform::PumpMessages();
    EXPECT_EQ(marketWatch.adds, 0);
    EXPECT_EQ(watch->GetRowCount(), 0);
    COleDataObject none(&foreign);
    EXPECT_FALSE(watchTarget.IsAcceptableData(&none));
}

TEST_F(DragDropTest, ADragOfTheTerminalsOwnKindFromAnotherProcessIsIgnored) {
    // Another program (or another terminal) offers the terminal's own format with a welcome kind.
    QMimeData foreign;
    foreign.setData("application/x-zortco-drag-kind", "39");
    foreign.setData("application/x-zortco-drag-origin", "00112233445566778899aabbccddeeff");
    QWidget* viewport = watch->ClientWidget();
    const QPoint at(20, 40);
    QDragEnterEvent enter(at, Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    EXPECT_FALSE(move.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &foreign, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    EXPECT_FALSE(drop.isAccepted());
    platform::PumpMessages();
    EXPECT_EQ(marketWatch.adds, 0);
    // The same kind dragged from the terminal's own grid is taken.
    EXPECT_EQ(Drag(39, *watch), DROPEFFECT_COPY);
    ASSERT_TRUE(PumpUntil([&] { return marketWatch.adds == 1; }));
}

TEST_F(DragDropTest, TheKindIsReadAsADecimalNumberOfAtMost19Characters) {
    struct Case {
        const char* text;
        int32_t mask;
        bool welcome;
    };
    const Case cases[] = {
        {"39", 7, true},       {"39x", 7, true},   {"1234567890123456789012345", 7, false},
        {"1234567890123456789012345", 0, true},    {"", 0, true},   {"", 7, false},
        {"abc", 7, false},     {"7", 36, false},   {"39", 36, true},
    };
    for (const Case& c : cases) {
        QMimeData data;
        data.setData("application/x-zortco-drag-kind", c.text);
        CZPOleDropSource::KindFormat();
        COleDataObject object(&data);
        watchTarget.SetKindMask(c.mask);
        EXPECT_EQ(watchTarget.IsAcceptableData(&object), c.welcome) << "'" << c.text << "' mask " << c.mask;
    }
    CZPOleDropSource feedback;
    EXPECT_EQ(feedback.GiveFeedback(DROPEFFECT_MOVE), S_OK);
    EXPECT_EQ(feedback.GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
}

TEST_F(DragDropTest, TheDragImageGoesWithTheDragFollowsTheCursorAndEndsWithIt) {
    // The starting window makes the drag image of its row and begins it before the drag.
    CImageList image;
    ASSERT_TRUE(image.Create(120, 16));
    QPixmap row(120, 16);
    row.fill(Qt::darkBlue);
    ASSERT_EQ(image.Add(row), 0);
    ASSERT_TRUE(image.BeginDrag(0, CPoint(6, 8)));
    platform::DRAG_IMAGE during;
    QPixmap carried;
    platform::SetDragDropHook([&](const QMimeData&) {
        during = platform::GetDragImage();
        carried = platform::GetDragImagePixmap();
        return platform::DragDropAnswer{watch->GetSafeHwnd(), POINT{20, 40}, true};
    });
    COleDataSource source;
    source.CacheGlobalData(CZPOleDropSource::KindFormat(), CZPOleDropSource::MakeKindBlock(39));
    CZPOleDropSource feedback;
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, nullptr, &feedback), DROPEFFECT_COPY);
    EXPECT_TRUE(during.dragging);
    EXPECT_EQ(carried.size(), QSize(120, 16));
    EXPECT_EQ(during.hotSpot.x, 6);
    EXPECT_EQ(during.hotSpot.y, 8);
    // The copy feedback put it where the cursor is.
    const platform::DRAG_IMAGE shown = platform::GetDragImage();
    EXPECT_TRUE(shown.shown);
    EXPECT_EQ(QPoint(shown.position.x, shown.position.y), QCursor::pos());
    // The starting window ends it after the drag.
    CImageList::EndDrag();
    EXPECT_FALSE(platform::GetDragImage().dragging);
    EXPECT_TRUE(platform::GetDragImagePixmap().isNull());
    // A move ends it in the feedback itself.
    ASSERT_TRUE(image.BeginDrag(0, CPoint(0, 0)));
    EXPECT_EQ(feedback.GiveFeedback(DROPEFFECT_MOVE), S_OK);
    EXPECT_FALSE(platform::GetDragImage().dragging);
    EXPECT_FALSE(image.BeginDrag(1, CPoint(0, 0)));
}

TEST(ListDragImage, ARowBecomesAOnePictureImageListAtItsPlace) {
    CWidgetWnd parent;
    ASSERT_TRUE(parent.Create("list", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0));
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 280, 180}, &parent, 1057));
    list.InsertColumn(0, "Contract", LVCFMT_LEFT, 200);
    list.InsertItem(0, "NIVRA 25DEC2026");
    list.InsertItem(1, "BANKNIVRA 25DEC2026");
    POINT at{-1, -1};
    std::unique_ptr<CImageList> image(list.CreateDragImage(1, &at));
    ASSERT_NE(image, nullptr);
    RECT r{};
    ASSERT_TRUE(list.GetItemRect(1, &r, LVIR_BOUNDS));
    EXPECT_EQ(image->GetImageCount(), 1);
    EXPECT_EQ(image->GetImageSize().cx, r.right - r.left);
    EXPECT_EQ(image->GetImageSize().cy, r.bottom - r.top);
    EXPECT_EQ(at.x, r.left);
    EXPECT_EQ(at.y, r.top);
    EXPECT_EQ(list.CreateDragImage(2, &at), nullptr);
    list.DestroyWindow();
    parent.DestroyWindow();
}

// The key state a target hears is the one mouse messages carry: the middle button counts too.
TEST_F(DragDropTest, ATargetHearsEveryButtonAndKeyHeldAsMouseMessagesDo) {
    struct KeyTarget : COleDropTarget {
        DWORD keys = 0;
        DROPEFFECT OnDragOver(CWidgetWnd*, COleDataObject*, DWORD keyState, CPoint) override {
            keys = keyState;
            return DROPEFFECT_COPY;
        }
    } target;
    snapTarget.Revoke();
    ASSERT_TRUE(target.Register(snapList.get()));
    // A drag of this process's, passing over the list with buttons and keys held.
    platform::SetDragDropHook([&](const QMimeData& data) {
        QDragEnterEvent enter(QPoint(20, 40), Qt::CopyAction, &data, Qt::LeftButton | Qt::MiddleButton,
                              Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::sendEvent(snapList->ClientWidget(), &enter);
        return platform::DragDropAnswer{nullptr, POINT{0, 0}, false};
    });
    COleDataSource source;
    source.CacheGlobalData(CZPOleDropSource::KindFormat(), CZPOleDropSource::MakeKindBlock(102));
    source.DoDragDrop(DROPEFFECT_COPY);
    EXPECT_EQ(target.keys, MK_LBUTTON | MK_MBUTTON | MK_CONTROL | MK_SHIFT);
    EXPECT_EQ(target.keys, platform::MouseKeyFlags((Qt::LeftButton | Qt::MiddleButton).toInt(),
                                                   (Qt::ControlModifier | Qt::ShiftModifier).toInt()));
    target.Revoke();
}

}  // namespace
