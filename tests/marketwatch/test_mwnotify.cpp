// The watch's answers to its grid, driven by mouse and key events on the real grid of a watch
// logged on to the test host: what each one selects, edits, saves to the store or refuses.
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "controls/gedit.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "platform/menu.h"
#include "winbase/mdichild.h"
#include "testhost/hostmarket.h"
#include "testhost/masterfiles.h"
#include "tests/marketwatch/marketwatch_fixture.h"
#include "tests/marketwatch/mw_keys.h"
#include "tests/marketwatch/securitylist_standin.h"

using namespace mwtest;

namespace {

// Logs on to a test host with two watches and drives the first watch's grid with synthetic mouse
// and key events. LogOnWithRows builds the starting state, and the small helpers translate between
// display positions, which sorts and drags change, and the row indices the grid's calls take. The
// cases run in one table over the same grid, so a row cleared or moved by one is what the next
// finds. Each compares selection, editing state, row tokens or the row ranges recorded by
// CRecordingStore.
class WatchNotify : public MarketWatchFixture {
protected:
    void TearDown() override {
        platform::SetPopupMenuHook(nullptr);
        // The list was set to the watch, so it is released before the base fixture's own teardown
        // runs.
        list.reset();
        MarketWatchFixture::TearDown();
    }
    // Two watches; the first holds four contracts at positions 0 to 3.
    void LogOnWithRows() {
        spec.assets = 2;
        spec.expiries = 2;
        spec.strikes = 1;
        host.SetMarket(testhost::BuildHostMarket(spec));
        // The context menu the right click and the menu key open is dismissed at once.
        platform::SetPopupMenuHook([](const platform::PopupMenuRequest&) -> UINT { return 0; });
        // Written before the logon, after which two watches are expected, one for each name in the
        // setting.
        WriteUserSetting("PaneInfo", "1,0,MW1:2,0,MW2");
        ASSERT_TRUE(LogOn());
        ASSERT_EQ(WatchCount(), 2);
        std::vector<ldb_security_info> all;
        gApp.m_pDB->ReadAllSecurityRecords(all);
        for (const ldb_security_info& s : all)
            if (s.lToken > 1000) tokens.push_back(s.lToken);
        // Sorted so that the tokens have a known order: position 0 gets the smallest, and the
        // check of position 3 after the list is set relies on this.
        std::sort(tokens.begin(), tokens.end());
        // Without this guard resize(4) would pad a shorter list with zeros, and a token of 0 is
        // what an empty row reads as.
        ASSERT_GE(tokens.size(), 4u);
        tokens.resize(4);
        // The first pane's watch.
        watch = dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
        ASSERT_NE(watch, nullptr);
        grid = watch->GetGrid();
        list = std::make_unique<CSecurityListStandIn>();
        ASSERT_TRUE(list->SetTo(watch, tokens, 0));
        list->Select({});
        ASSERT_EQ(RowToken(3), tokens[3]);
        // The dealer works in the main window (the list opened over it): it has the keyboard.
        QApplication::setActiveWindow(main->MainWindow());
        // The context menu a right click or the menu key opens is dismissed.
        platform::SetPopupMenuHook([](const platform::PopupMenuRequest&) { return 0u; });
    }
    // Takes a display position, not a row index, and gives 0 for a row without a contract.
    int32_t RowToken(int position) const { return grid->GetRowData(watch->RowAtPosition(position), kMwAttrToken); }
    int SelectedPosition() const { return grid->GetRowDisplayIndex(grid->GetSelectedRow()); }
    QWidget* View() const { return grid->ClientWidget(); }
    QHeaderView* Header() const { return grid->GetHeaderCtrl()->Header(); }
    // The middle of a row's first cell, in the grid's client (viewport) coordinates.
    QPoint RowPoint(int position) const {
        // The rectangle is read again at each call, so the point stays right after a sort, a drag
        // or a cleared row has moved the rows.
        const RECT r = grid->GetCellRect(watch->RowAtPosition(position), 1);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Gives the grid the focus and pumps, so that what the selection posted is handled before the
    // case goes on. Cases that count saves clear the recorder after this call, not before it.
    void SelectAt(int position) {
        grid->SelectRow(watch->RowAtPosition(position), 1);
        grid->SetFocus();
        platform::PumpMessages();
    }
    // Keys go to the grid's own widget, mouse events to its client widget from View(). The target
    // is the first watch's grid whichever watch is in front.
    void KeyOnGrid(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { Press(key, mods, grid->GetSafeWidget()); }
    // What the watch asked the store to save since the last Clear.
    static std::vector<std::pair<int, int>> Saves() {
        // One pair per recorded request: the first and last row it covers. A case that expects a
        // single pair therefore also proves that the save was not split or repeated.
        std::vector<std::pair<int, int>> out;
        for (const auto& s : CRecordingStore::Requests()) out.emplace_back(s.request.nFirstRow, s.request.nLastRow);
        return out;
    }

    // Kept after the logon because the spread case generates the same market from it again to find
    // a spread.
    testhost::MarketSpec spec;
    std::vector<int32_t> tokens;
    // Both point to objects the application owns; the fixture only looks at them and must not
    // delete them.
    CMarketWatch* watch = nullptr;
    CGridCtrl* grid = nullptr;
    std::unique_ptr<CSecurityListStandIn> list;
};

}  // namespace

TEST_F(WatchNotify, EventsOnTheGridAsOneTable) {
    // A failed ASSERT inside the helper returns only from the helper. The wrapper ends the test as
    // well, before a case can use a null watch or grid.
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // The order matters. Contracts start at positions 0 to 3; Shift+Delete on 3 leaves 0 to 2, the
    // keypad's multiply on 2 leaves 0 and 1, and Insert at 1 pushes that contract down, leaving 0
    // and 2 for the Home and End case. A case added, removed or moved must keep these positions
    // true.
    const Case cases[] = {
        {"an ordinary click selects the row and saves nothing",
         [&] {
             SelectAt(0);
             CRecordingStore::Clear();
             QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, RowPoint(2));
             platform::PumpMessages();
             EXPECT_EQ(SelectedPosition(), 2);
             EXPECT_TRUE(Saves().empty());
             // The contract columns of the selected row stand out, the last row's no longer.
             EXPECT_EQ(grid->IsItemMarked(watch->RowAtPosition(2), 0), 1);
             EXPECT_EQ(grid->IsItemMarked(watch->RowAtPosition(0), 0), 0);
             CONTRACT_SELECTION selected{};
             gApp.m_Utility.GetSelectedContract(&selected);
             EXPECT_EQ(std::string(selected.cSymbol), grid->GetItemText(watch->RowAtPosition(2), 1));
             EXPECT_EQ(std::string(selected.cMarketLetter), "N");
         }},
        {"a click while a row is edited keeps the selection and the instrument editor",
         [&] {
             // Position 5 lies below the four contracts, so the command opens the editors on an
             // empty row.
             SelectAt(5);
             ::SendMessage(watch->GetSafeHwnd(), WM_COMMAND, ID_MARKET_WATCH, 0);
             platform::PumpMessages();
             ASSERT_TRUE(grid->IsEditing());
             QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, RowPoint(1));
             platform::PumpMessages();
             EXPECT_EQ(SelectedPosition(), 5);
             EXPECT_TRUE(grid->GetColumnEditor(0)->GetSafeWidget()->hasFocus());
             Press(Qt::Key_Escape);
             Press(Qt::Key_Escape);
             EXPECT_FALSE(grid->IsEditing());
         }},
        {"a right click names the context row and refuses the selection",
         [&] {
             SelectAt(0);
             QTest::mouseClick(View(), Qt::RightButton, Qt::NoModifier, RowPoint(3));
             platform::PumpMessages();
             EXPECT_EQ(watch->GetContextRow(), watch->RowAtPosition(3));
             EXPECT_EQ(SelectedPosition(), 0);
         }},
        {"a sort by a header click saves the whole watch in its new order",
         [&] {
             SelectAt(0);
             CRecordingStore::Clear();
             // The section's position is relative to the header's viewport, so the click is sent
             // to that viewport and not to the header itself.
             const QPoint at(Header()->sectionViewportPosition(15) + 5, 5);
             QTest::mouseClick(Header()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
             platform::PumpMessages();
             EXPECT_EQ(grid->GetSortColumn(), 15);
             ASSERT_TRUE(PumpUntil([] { return !CRecordingStore::Requests().empty(); }));
             // A sort can move any row, so one save has to span the first row to the last.
             EXPECT_EQ(Saves(), (std::vector<std::pair<int, int>>{{0, grid->GetRowCount() - 1}}));
             EXPECT_EQ(watch->GetHeaderColumn(), -1);
         }},
        {"a dragged row saves the rows between its old and new places",
         [&] {
             const int32_t moved = RowToken(0);
             SelectAt(0);
             CRecordingStore::Clear();
             QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, RowPoint(0));
             // The drag starts with the first move over the pressed row.
             QTest::mouseMove(View(), RowPoint(0) + QPoint(3, 0));
             QTest::mouseMove(View(), RowPoint(2));
             QTest::mouseMove(View(), RowPoint(3));
             QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, RowPoint(3));
             platform::PumpMessages();
             EXPECT_EQ(RowToken(3), moved);
             ASSERT_TRUE(PumpUntil([] { return !CRecordingStore::Requests().empty(); }));
             // Moving position 0 to 3 shifts the rows at 1, 2 and 3 up by one, so exactly
             // positions 0 to 3 changed and one save covers them.
             EXPECT_EQ(Saves(), (std::vector<std::pair<int, int>>{{0, 3}}));
             EXPECT_EQ(watch->GetDraggedRowPosition(), -1);
         }},
        {"a header move that puts a later column among the contract columns is refused",
         [&] {
             const std::vector<int> before = grid->GetColumnOrderArray();
             // moveSection takes visual positions, so logical column 11 is first looked up. The
             // order is compared only after pumping, once the watch has answered the move.
             Header()->moveSection(Header()->visualIndex(11), 2);
             platform::PumpMessages();
             EXPECT_EQ(grid->GetColumnOrderArray(), before);
             // Among the later columns a move is taken.
             Header()->moveSection(Header()->visualIndex(11), 9);
             platform::PumpMessages();
             EXPECT_EQ(grid->GetColumnDisplayIndex(11), 9);
         }},
        {"Shift+Delete on the last contract clears it, sends it to the end and selects the row above",
         [&] {
             SelectAt(3);
             // The row index is kept because the cleared row changes its position, not its index:
             // the same index is then found at the last position.
             const int row = grid->GetSelectedRow();
             CRecordingStore::Clear();
             KeyOnGrid(Qt::Key_Delete, Qt::ShiftModifier);
             EXPECT_EQ(grid->GetRowData(row, kMwAttrToken), 0);
             EXPECT_EQ(grid->GetRowDisplayIndex(row), grid->GetRowCount() - 1);
             EXPECT_EQ(SelectedPosition(), 2);
             ASSERT_TRUE(PumpUntil([] { return !CRecordingStore::Requests().empty(); }));
             // The rows below position 3 each moved up by one, so the save runs from 3 to the end
             // of the grid.
             EXPECT_EQ(Saves().front(), std::make_pair(3, grid->GetRowCount() - 1));
             // Delete without Shift clears nothing.
             SelectAt(2);
             KeyOnGrid(Qt::Key_Delete);
             EXPECT_NE(RowToken(2), 0);
         }},
        {"the keypad's multiply clears the row, Shift+8 does not",
         [&] {
             SelectAt(2);
             // Both strokes carry the same key code, Key_Asterisk; only the modifier tells Shift+8
             // from the keypad.
             KeyOnGrid(Qt::Key_Asterisk, Qt::ShiftModifier);
             EXPECT_NE(RowToken(2), 0);
             CRecordingStore::Clear();
             KeyOnGrid(Qt::Key_Asterisk, Qt::KeypadModifier);
             EXPECT_EQ(RowToken(2), 0);
             ASSERT_TRUE(PumpUntil([] { return !CRecordingStore::Requests().empty(); }));
             // A range of one row: here the row is cleared where it stands, while Shift+Delete
             // also saves the rows below it.
             EXPECT_EQ(Saves(), (std::vector<std::pair<int, int>>{{2, 2}}));
         }},
        {"Insert on a spread row does nothing",
         [&] {
             // The spread as its list page puts it into the watch, below the contracts.
             const testhost::GeneratedMarket market = testhost::GenerateMarket(spec);
             ASSERT_FALSE(market.spreads.empty());
             const TOKEN_ITEM_SPD_DATA spread{market.spreads[0].first, market.spreads[0].second, 1};
             const int row = watch->RowAtPosition(6);
             SelectAt(6);
             ASSERT_TRUE(CMarketWatch::PostListItems(watch->GetSafeHwnd(), WM_MW_ADD_SPREADS, &spread, 1));
             platform::PumpMessages();
             // Only the low four bits of the kind are compared; the posted spread row has 5 there.
             ASSERT_EQ(grid->GetRowData(row, kMwAttrKind) & 0xF, 5);
             SelectAt(6);
             const int count = grid->GetRowCount();
             KeyOnGrid(Qt::Key_Insert);
             EXPECT_FALSE(grid->IsEditing());
             EXPECT_EQ(grid->GetRowCount(), count);
             // An Insert that took effect would push the spread down, so its position, its token,
             // the empty row above and the row count are all checked.
             EXPECT_EQ(grid->GetRowDisplayIndex(row), 6);
             EXPECT_EQ(RowToken(6), spread.lToken1);
             EXPECT_EQ(RowToken(5), 0);
             // Clears the spread again, as the End case expects position 2 to be the last row
             // holding a contract.
             ASSERT_EQ(watch->ClearRow(row), row);
         }},
        {"an auto-repeated release is no key-up: Insert opens one row",
         [&] {
             SelectAt(1);
             const int32_t token = RowToken(1);
             // The last argument marks the release as auto-repeated, as a held key sends it.
             QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Insert, Qt::NoModifier, QString(), true);
             QApplication::sendEvent(View(), &repeatUp);
             platform::PumpMessages();
             EXPECT_FALSE(grid->IsEditing());
             EXPECT_EQ(RowToken(1), token);
             KeyOnGrid(Qt::Key_Insert);
             ASSERT_TRUE(grid->IsEditing());
             // The new empty row takes position 1 and the contract moves to 2. The Escapes below
             // end the editing but leave the empty row, which the Home and End case needs.
             EXPECT_EQ(RowToken(2), token);
             EXPECT_EQ(RowToken(1), 0);
             Press(Qt::Key_Escape);
             Press(Qt::Key_Escape);
             EXPECT_FALSE(grid->IsEditing());
         }},
        {"the menu key makes the selected row the context row",
         [&] {
             SelectAt(2);
             KeyOnGrid(Qt::Key_Menu);
             EXPECT_EQ(watch->GetContextRow(), watch->RowAtPosition(2));
         }},
        {"End and Home select the last and first rows holding a contract",
         [&] {
             // By now positions 0 and 2 hold contracts, 1 and 3 are empty.
             ASSERT_EQ(RowToken(3), 0);
             ASSERT_NE(RowToken(2), 0);
             // Starts on the empty row between the two contracts, so that each key has to move the
             // selection to pass.
             SelectAt(1);
             KeyOnGrid(Qt::Key_End);
             EXPECT_EQ(SelectedPosition(), 2);
             KeyOnGrid(Qt::Key_Home);
             EXPECT_EQ(SelectedPosition(), 0);
         }},
        {"Space asks the host for the row's prices",
         [&] {
             SelectAt(0);
             ::SendMessage(watch->GetSafeHwnd(), WM_TIMER, CMarketWatch::kRefreshTimer, 0);
             // SendMessage returns only after the timer's handler has run. Clearing the frames
             // after it means that a 1130 seen before does not count.
             host.ClearReceived();
             KeyOnGrid(Qt::Key_Space);
             ASSERT_TRUE(PumpUntil([&] {
                 for (const testhost::ReceivedFrame& f : host.Received())
                     if (f.Code() == 1130) return true;
                 return false;
             }));
         }},
        {"Ctrl+Right and Ctrl+Left step through the frame's watches",
         [&] {
             CMDIChild* frame = watch->GetFrame();
             ASSERT_NE(frame, nullptr);
             SelectAt(0);
             KeyOnGrid(Qt::Key_Right, Qt::ControlModifier);
             EXPECT_EQ(frame->GetView(), Watch(1));
             frame->GetView()->SetFocus();
             // Sent to the second watch's grid by name, because KeyOnGrid would address the first
             // watch, which is no longer in view.
             Press(Qt::Key_Left, Qt::ControlModifier, Watch(1)->GetGrid()->GetSafeWidget());
             EXPECT_EQ(frame->GetView(), watch);
         }},
        {"Enter on the last row grows the grid by 25 until the limit, then says so",
         [&] {
             platform::ClearMessageBoxRecords();
             while (grid->GetRowCount() < CMarketWatch::kMaxRows) {
                 const int count = grid->GetRowCount();
                 SelectAt(count - 1);
                 KeyOnGrid(Qt::Key_Return);
                 // Besides checking the step, this ends the loop if a press adds no rows;
                 // otherwise it would never finish.
                 ASSERT_EQ(grid->GetRowCount(), count + CMarketWatch::kRowBlock);
             }
             EXPECT_TRUE(BoxTexts().empty());
             SelectAt(grid->GetRowCount() - 1);
             KeyOnGrid(Qt::Key_Return);
             EXPECT_EQ(grid->GetRowCount(), CMarketWatch::kMaxRows);
             // Exactly one message is expected, from the press at the limit, as the growing
             // presses showed none.
             EXPECT_EQ(BoxTexts(), std::vector<std::string>{CMarketWatch::kCannotAddRows});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fatal assertion in a case leaves only its lambda, so the later cases still run. The
        // check after it ends the test if the grid is still being edited, since an open editor
        // would take the next case's keys.
        c.run();
        ASSERT_FALSE(grid->IsEditing());
    }
}
