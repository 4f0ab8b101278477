// The watch's context menu and commands as the dealer uses them: a right click on the grid of a
// watch logged on to the test host, the menu's items read and chosen through the menu hook; the
// main menu's commands from the menu bar; the watch lists, the portfolio hand-over and printing.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "marketwatch/securitydescriptorwnd.h"
#include "ldb/uploadldb.h"
#include "platform/clipboard.h"
#include "platform/printpreview.h"
#include "printing/printview.h"
#include "resources/commandids.h"
#include "testhost/masterfiles.h"
#include "orders/othosthelperfo.h"
#include "tests/marketwatch/mw_broadcast.h"
#include "tests/marketwatch/mw_keys.h"
#include "tests/marketwatch/mw_menu_fixture.h"
#include "tests/common/print_view_list.h"

using namespace mwtest;

namespace {

// Runs each test as a dealer's session: LogOnWithRows logs on and fills the first watch,
// RightClick opens the grid's menu at a display position and can choose an item, and the test then
// reads the grid, the message boxes or the recorded save requests. Most tests run a table of cases
// in order on one logon, so a case starts from what the cases before it left and the order of a
// table matters.
class WatchMenus : public WatchMenuFixture {};

// The security list's stand-in with a record of the portfolios handed to it.
class CPortfolioListStandIn : public CSecurityListStandIn {
public:
    // One entry for each accepted message, so its size also tells how often a portfolio was sent.
    std::vector<std::vector<MWPORTFDATA>> received;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // The message carries a pointer to the sender's vector. The rows are copied while the call
        // runs, so the test can read them after the sender has gone on. A null pointer is left to
        // the base class.
        if (msg == WM_SET_PORTFOLIO_ROWS && lParam != 0) {
            received.push_back(*reinterpret_cast<const std::vector<MWPORTFDATA>*>(lParam));
            return 1;
        }
        return CSecurityListStandIn::WindowProc(msg, wParam, lParam);
    }
};

// Searches depth first and returns the first match, or null. An action that opens a sub-menu is
// searched but not itself compared. Separators are skipped, because an action without data reads
// as 0 and would match an id of 0.
QAction* FindAction(const QMenu* menu, UINT id) {
    for (QAction* a : menu->actions()) {
        if (a->menu() != nullptr) {
            if (QAction* found = FindAction(a->menu(), id)) return found;
        } else if (!a->isSeparator() && a->data().toUInt() == id) {
            return a;
        }
    }
    return nullptr;
}

// Tries the bar's top entries from left to right and passes over those without a menu. Null means
// that no menu holds the command, so callers check the result before they trigger it.
QAction* MenuBarAction(CZORTMain* main, UINT id) {
    for (QAction* top : main->MainWindow()->menuBar()->actions())
        if (top->menu() != nullptr)
            if (QAction* found = FindAction(top->menu(), id)) return found;
    return nullptr;
}

}  // namespace

TEST_F(WatchMenus, TheContextMenuOffersItsItemsUnderTheirConditions) {
    // The list's entries are parted by colons, and a negative number marks a closed watch. Here
    // MW1 and MW2 are open and MW3 is closed, which is why MW3 stands under Open and the other two
    // under Close in the menu expected below.
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(3, "1,0,MW1:2,0,MW2:-3,0,MW3"));
    ASSERT_TRUE(watch->AreFrameTabsVisible());
    // The caption and font items are worded after the current state, so the expected texts are
    // built from that state before the menu is opened.
    const std::string caption = watch->HasFrameCaption() ? "Hide Capt&ion" : "Show Capt&ion";
    const std::string font = gApp.m_bMarketWatchPriceFont == 1 ? "Switch to Normal Price Precision Font"
                                                               : "Switch to Enlarged Price Precision Font";
    const std::string c = ContractText(0);
    // A contract row without a block selection: every item in its order.
    const std::vector<std::string> full = {
        "Select &All", "&Export", "  &Full ", "  &Page", "&Import", "&Print", "  &Full ", "  &Page", "-", caption,
        "Hide &Grid Lines", "System Config&uration", "Set Columns to De&fault", "Create Portfolio", "  &Full ",
        "  &Page", font, "-", "&View Details for " + c, "Era&se " + c, "Transa&ct on " + c, "  &Buy Order",
        "  &Sell Order", "  MB&P", "  Ou&tstanding Orders", "-", "&New Market Watch", "&Rename MW1",
        "Completel&y Erase MW1", "&Open Market Watch", "  &1\tMW3", "C&lose Market Watch", "  &1\tMW1",
        "  &2\tMW2", "&Delete Market Watch", "  &1\tMW1", "  &2\tMW2", "  &3\tMW3"};
    // Compares the whole list, so an extra item, a lost one or a changed order fails. The two
    // leading blanks stand for one level of sub-menu.
    EXPECT_EQ(RightClick(0), full);

    struct Case {
        const char* name;
        std::function<void()> before;
        // Counts rows as displayed from 0. With three contracts loaded, positions 0 to 2 hold
        // contracts and 8 is an empty row.
        int position;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // The cases build on one another: the block, the hidden grid lines and the closed watch stay
    // as they are for the cases that follow.
    const Case cases[] = {
        {"an empty row names no contract", [] {}, 8, {"Select &All", "&New Market Watch"},
         {"&View Details for " + ContractText(8), "Era&se " + ContractText(8)}},
        {"a block selection adds Copy and the Selected items", [&] { RightClick(0, "Select &All"); }, 0,
         {"&Copy", "  &Selected"}, {}},
        {"hidden grid lines offer to show them", [&] { RightClick(0, "Hide &Grid Lines"); }, 0,
         {"Show &Grid Lines"}, {"Hide &Grid Lines"}},
        {"the last open watch cannot be closed, nor deleted from its own window",
         [&] {
             // The text before the > names the sub-menu and the text after it the item within.
             // With MW2 closed, MW1 is the last open watch: Open lists MW2 and MW3, Delete leaves
             // MW1 out, and the Close sub-menu goes.
             RightClick(0, "C&lose Market Watch>&2\tMW2");
             ASSERT_TRUE(WaitForWatches(1));
         },
         0, {"&Open Market Watch", "  &1\tMW2", "  &2\tMW3", "&Delete Market Watch"},
         {"C&lose Market Watch", "  &1\tMW1", "  &3\tMW3"}},
        {"five defined watches leave out New Market Watch",
         [&] {
             // Three watches are defined at the start, and the closed ones still count, so two new
             // ones bring the total to 5 and the item must go.
             RightClick(0, "&New Market Watch");
             RightClick(0, "&New Market Watch");
             ASSERT_EQ(CUtility::CountMarketWatchEntries(), 5);
         },
         0, {"Completel&y Erase MW1"}, {"&New Market Watch"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.before();
        const std::vector<std::string> shown = RightClick(k.position);
        for (const std::string& item : k.present) EXPECT_TRUE(Has(shown, item)) << item;
        for (const std::string& item : k.absent) EXPECT_FALSE(Has(shown, item)) << item;
    }
    // The items are numbered in their sub-menu; the command carries the list entry.
    UINT openSecond = 0;
    // Returning 0 chooses nothing, so the menu is read without running a command.
    platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& request) -> UINT {
        // The same text can occur again under Delete. Open's sub-menu comes first, so keeping the
        // first match takes the command that opens the watch.
        for (const platform::PopupMenuItem& item : request.items)
            if (item.text == "&1\tMW2" && item.depth == 1 && openSecond == 0) openSecond = item.id;
        return 0;
    });
    QTest::mouseClick(grid->ClientWidget(), Qt::RightButton, Qt::NoModifier, RowPoint(0));
    platform::SetPopupMenuHook(nullptr);
    // The label's number counts within the sub-menu, while the command is the base id plus the
    // watch's index in the watch list. MW2 is labelled 1 here whatever its index is.
    EXPECT_EQ(openSecond, CMarketWatch::kCmdWatchList + static_cast<UINT>(CUtility::FindMarketWatchEntry(2)));
}

// A spread, a currency pair and an asset, as their list pages put them into the watch, each with
// the items its kind allows: a pair has no details, depth or order list; an asset (a token of the
// other market) can only be erased.
TEST_F(WatchMenus, TwoLegAndAssetRowsOfferWhatTheirKindAllows) {
    // One contract takes position 0 and leaves positions 1 to 3 for the spread, the pair and the
    // asset.
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1));
    const testhost::GeneratedMarket market = testhost::GenerateMarket(spec);
    ASSERT_FALSE(market.spreads.empty());
    ASSERT_FALSE(market.crossCurrency.empty());
    // The pairs come from the exchange's master file, as the upload loads it.
    ASSERT_TRUE(testhost::WriteMasterFiles(LocalDatabaseFixture::Local("C:\\"), market, spec));
    // The upload reads the files written just above, so it has to come after them, and both have
    // to come before the pair is put into the watch.
    ASSERT_EQ(CUploadLDB(1, gApp.m_pDB).UploadCrossCurrencyContractFile(), 1);
    const TOKEN_ITEM_SPD_DATA spread{market.spreads[0].first, market.spreads[0].second, 1};
    const TOKEN_ITEM_SPD_DATA pair{market.crossCurrency[0].first, market.crossCurrency[0].second, 0};
    const int32_t asset = 1;
    // The new row goes where the selection stands. The list message is posted, so it must be
    // pumped through before the selection moves on to the next position; otherwise it would be
    // handled with the later row selected.
    grid->SelectRow(watch->RowAtPosition(1), 1);
    ASSERT_TRUE(CMarketWatch::PostListItems(watch->GetSafeHwnd(), WM_MW_ADD_SPREADS, &spread, 1));
    platform::PumpMessages();
    grid->SelectRow(watch->RowAtPosition(2), 1);
    ASSERT_TRUE(CMarketWatch::PostListItems(watch->GetSafeHwnd(), WM_MW_ADD_CROSS_CURRENCY, &pair, 1));
    platform::PumpMessages();
    grid->SelectRow(watch->RowAtPosition(3), 1);
    ASSERT_TRUE(CMarketWatch::PostAssetTokens(watch->GetSafeHwnd(), &asset, 1));
    platform::PumpMessages();
    // The kind sits in the low four bits of the attribute, and the mask drops whatever the higher
    // bits hold. The menu checks mean something only if the rows really are a spread (5), a pair
    // (7) and an asset (6).
    for (const auto& [p, kind] : {std::pair{1, 5}, std::pair{2, 7}, std::pair{3, 6}})
        ASSERT_EQ(grid->GetRowData(watch->RowAtPosition(p), kMwAttrKind) & 0xF, kind) << p;

    struct Case {
        const char* name;
        int position;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Read after the rows are filled, because the menu items below carry these texts.
    const std::string s = ContractText(1), c = ContractText(2), a = ContractText(3);
    const Case cases[] = {
        {"a spread: every row item", 1,
         {"&View Details for " + s, "Era&se " + s, "Transa&ct on " + s, "  &Buy Order", "  &Sell Order", "  MB&P",
          "  Ou&tstanding Orders"},
         {}},
        {"a currency pair: erase, buy and sell only", 2,
         {"Era&se " + c, "Transa&ct on " + c, "  &Buy Order", "  &Sell Order"},
         {"&View Details for " + c, "  MB&P", "  Ou&tstanding Orders"}},
        {"an asset: erase only", 3, {"Era&se " + a}, {"&View Details for " + a, "Transa&ct on " + a, "  &Buy Order"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::vector<std::string> shown = RightClick(k.position);
        for (const std::string& item : k.present) EXPECT_TRUE(Has(shown, item)) << item;
        for (const std::string& item : k.absent) EXPECT_FALSE(Has(shown, item)) << item;
    }
    // The spread's details are the two legs' descriptor.
    RightClick(1, "&View Details for " + s);
    CSecurityDescriptorWnd* popup = watch->GetDescriptorPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsWindowVisible());
    // The pop-up reports the same kind number as the row's attribute checked above, 5 for a
    // spread.
    EXPECT_EQ(popup->GetKind(), 5);
    EXPECT_EQ(popup->GetMarket(), 1);
}

TEST_F(WatchMenus, TheContextMenuCommandsActOnTheRowsAndTheWatch) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(4));
    std::string clipboard;
    // The hook is a pair of functions, one to store text and one to give it back, both working on
    // the local string. It is cleared at the end of the test, before that string goes away.
    platform::SetClipboardHook({[&](const std::string& text) { clipboard = text; }, [&] { return clipboard; }});
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // The erasing cases come last, since the earlier ones need the contracts in place: first row 3
    // alone is erased, then the whole watch.
    const Case cases[] = {
        {"Copy puts the selected block on the clipboard",
         [&] {
             RightClick(0, "Select &All");
             // A first row of 0 shows that the block starts at the top of the grid; without a
             // block the value is negative.
             EXPECT_EQ(grid->GetBlockFirstRow(), 0);
             RightClick(0, "&Copy");
             // The copied text must hold both the column headings and the cells, here the symbol
             // of the third row.
             EXPECT_NE(clipboard.find("Instrument"), std::string::npos);
             EXPECT_NE(clipboard.find(grid->GetItemText(watch->RowAtPosition(2), 1)), std::string::npos);
             // Takes the block away again, so that the next cases open the menu without a
             // selection.
             grid->ClearBlock();
         }},
        {"View Details shows the descriptor pop-up under the row, a right click hides it",
         [&] {
             RightClick(1, "&View Details for " + ContractText(1));
             CSecurityDescriptorWnd* popup = watch->GetDescriptorPopup();
             ASSERT_NE(popup, nullptr);
             EXPECT_TRUE(popup->IsWindowVisible());
             EXPECT_EQ(gApp.GetWindow(WT_SECURITY_DESCRIPTOR, 0), popup);
             EXPECT_EQ(popup->GetMarket(), 1);
             EXPECT_EQ(popup->GetKind(), 1);
             EXPECT_EQ(popup->Cell(1, 2), "RLOT");
             ldb_security_info s{};
             // The lot shown is compared with the database record of the same token rather than
             // with a fixed number. The lookup returns 0 when the record is found.
             ASSERT_EQ(gApp.m_pDB->GetSecurityByToken(RowToken(1), &s), 0);
             EXPECT_EQ(popup->Cell(1, 3), std::to_string(s.lRegularLot));
             // The right click has also moved the selection to the row clicked. The display index
             // turns the grid's row number back into a position on screen.
             EXPECT_EQ(grid->GetRowDisplayIndex(grid->GetSelectedRow()), 1);
             RECT r{};
             popup->GetWindowRect(&r);
             EXPECT_EQ(r.bottom - r.top, 65);
             // Called without an item, RightClick opens the menu and chooses nothing; opening it
             // is enough to hide the pop-up.
             RightClick(2);
             EXPECT_FALSE(popup->IsWindowVisible());
         }},
        {"Erase empties the context row and saves from it to the end",
         [&] {
             // Empties the record first, so that the single request counted below can come from
             // this erase alone.
             CRecordingStore::Clear();
             RightClick(3, "Era&se " + ContractText(3));
             // A token of 0 marks an empty row. The row above must keep its contract, which shows
             // that the erase stays within the context row.
             EXPECT_EQ(RowToken(3), 0);
             EXPECT_EQ(RowToken(2), tokens[2]);
             const auto saves = CRecordingStore::Requests();
             ASSERT_EQ(saves.size(), 1u);
             EXPECT_EQ(saves[0].request.nFirstRow, watch->RowAtPosition(3));
         }},
        {"Completely Erase asks first; No keeps the rows",
         [&] {
             // The answer given to the message boxes that follow. It stays in force until it is
             // set again, so each case that depends on it sets its own.
             boxAnswer = IDNO;
             platform::ClearMessageBoxRecords();
             RightClick(0, "Completel&y Erase MW1");
             EXPECT_EQ(BoxTexts(), std::vector<std::string>{CMarketWatch::kEraseQuestion});
             EXPECT_EQ(RowToken(0), tokens[0]);
         }},
        {"Completely Erase with Yes empties every row and saves them",
         [&] {
             boxAnswer = IDYES;
             CRecordingStore::Clear();
             RightClick(0, "Completel&y Erase MW1");
             for (int p = 0; p < 4; ++p) EXPECT_EQ(RowToken(p), 0) << p;
             const auto saves = CRecordingStore::Requests();
             ASSERT_EQ(saves.size(), 1u);
             // The save reaches the grid's last row, not just the fourth, although four rows held
             // contracts.
             EXPECT_EQ(saves[0].request.nLastRow, grid->GetRowCount() - 1);
             boxAnswer = IDOK;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.run();
    }
    platform::ClearClipboardHook();
}

// Shift+F8 pressed on a watch row, as the dealer presses it, opens the row's descriptor under the
// row; the rows it covers trade on in a live market and it stays, drawn over them, until the
// dealer moves on (here: a resized window). It used to hide at the first change of a covered row,
// so that in the demo market it vanished before it was seen.
TEST_F(WatchMenus, ShiftF8OpensTheDescriptorThatStaysOverALiveMarket) {
    app->InstallMessageFilter();  // the frame's keys, as the program installs them
    COTHostHelperFO::Install();
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(6));
    CLoopbackBroadcast feed;
    ASSERT_NO_FATAL_FAILURE(feed.Open(host));
    const int height = grid->GetRowHeight(watch->RowAtPosition(0));
    ASSERT_GT(height, 0);
    // The row in which the pop-up's lower edge falls, for a pop-up 65 high that starts at the
    // lower edge of row 0. With rows 20 high this gives 85 / 20 = 4: rows 1 to 3 lie wholly under
    // it and row 4 in part. The check for a positive height above keeps the division valid.
    const int covered = (height + 65) / height;
    ASSERT_LT(covered, 6) << "a row below the pop-up";
    // Gives null both when no pop-up has been made yet and when it is hidden, so one test covers
    // both.
    auto popupWidget = [&]() -> QWidget* {
        CSecurityDescriptorWnd* popup = watch->GetDescriptorPopup();
        return popup != nullptr && popup->IsWindowVisible() ? popup->GetSafeWidget() : nullptr;
    };
    // What the dealer sees where the pop-up lies is the pop-up, not the grid's cells.
    auto drawnOnTop = [&] {
        QWidget* popup = popupWidget();
        if (popup == nullptr) return false;
        // The pop-up's grids, which fill it but for a narrow strip at its right edge.
        const QSize grids(watch->GetDescriptorPopup()->Grid(0)->GetSafeWidget()->width(), popup->height());
        const QRect at(popup->mapTo(watch->GetSafeWidget(), QPoint(0, 0)), grids);
        const QImage seen = watch->GetSafeWidget()->grab(at).toImage().convertToFormat(QImage::Format_RGB32);
        return seen == popup->grab(QRect(QPoint(0, 0), grids)).toImage().convertToFormat(QImage::Format_RGB32);
    };
    // Succeeds only if the pop-up is visible, lies under its row and belongs to row 0. The
    // selection is pumped through first, since the key acts on the selected row.
    auto open = [&] {
        grid->SelectRow(watch->RowAtPosition(0), 1);
        platform::PumpMessages();
        EXPECT_TRUE(dealerkeys::Press(main->MainWindow(), Qt::Key_F8, Qt::ShiftModifier));
        return popupWidget() != nullptr && watch->IsDescriptorAbove() == 0 &&
               watch->GetContextRow() == watch->RowAtPosition(0);
    };
    // Counts in hundredths and rises by 100 with each trade, so the first trade at 10100 must show
    // as 101. As no price is used twice, a value left from an earlier trade cannot pass for the
    // new one.
    int32_t price = 10000;
    auto trade = [&](int position) {
        price += 100;
        // The trade is entered at the host and has to travel through the feed to the grid, so the
        // function pumps messages until the price cell shows it and returns whether it did.
        host.RecordTrade(RowToken(position), price, 50);
        // Read as a number: a currency contract shows four decimals.
        return PumpUntil([&] {
            double shown = 0;
            grid->GetItemDouble(watch->RowAtPosition(position), 15, &shown);
            return std::abs(shown - price / 100.0) < 1e-9;
        });
    };
    host.SetMarketDataFeed(true);
    struct Case {
        const char* name;
        std::function<void()> change;
        bool hides;
    };
    // The first three cases leave the pop-up up, so the next one presses Shift+F8 with it already
    // showing. The case that hides it comes last.
    const Case cases[] = {
        {"a trade of the row shown", [&] { ASSERT_TRUE(trade(0)); }, false},
        {"trades of every covered row",
         [&] {
             // Runs from row 1 to the last row wholly under the pop-up, rows 1 to 3 in the example
             // of 20 high rows.
             for (int p = 1; p < covered; ++p) ASSERT_TRUE(trade(p)) << p;
         },
         false},
        {"the dealer's traded total of a covered row",
         [&] {
             // Changes a cell through the order helper instead of the feed, a second way in which
             // a covered row is redrawn. Waiting for the 50 makes sure the redraw has happened
             // before the pop-up is checked.
             COTHostHelperFO::Get()->UpdateTradedQuantities(RowToken(2), 50, 0);
             ASSERT_TRUE(PumpUntil([&] { return grid->GetItemText(watch->RowAtPosition(2), 17) == "50"; }));
         },
         false},
        {"a resized window",
         [&] {
             RECT r{};
             watch->GetClientRect(&r);
             watch->MoveWindow(0, 0, r.right - 10, r.bottom - 10);
             platform::PumpMessages();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open());
        c.change();
        // Visible must be the opposite of hides. The drawing is compared only for a pop-up that
        // should have stayed.
        EXPECT_EQ(popupWidget() != nullptr, !c.hides);
        if (!c.hides) {
            EXPECT_TRUE(drawnOnTop());
        }
    }
    feed.Close();
    // The helper and its maker are global, so both are removed here and do not reach into later
    // tests.
    DeleteOTHostHelperFO();
    InstallOTHostHelperMaker(nullptr);
}

TEST_F(WatchMenus, ContractDescriptorAndSortFromTheMainMenuReachTheActiveWatch) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(4));
    // The second watch holds the contracts in descending symbol order, so that the sort has
    // something to do, and is the pane shown.
    CMarketWatch* second = Watch(1);
    ASSERT_NE(second, nullptr);
    CGridCtrl* secondGrid = second->GetGrid();
    CMDIChild* frame = watch->GetFrame();
    // Selecting the tab and switching to its pane are two steps; both are needed to make the
    // second watch the one shown and so the target of the menu's commands.
    frame->SetSelectedTab(1);
    frame->SwitchToSelectedPane();
    platform::PumpMessages();
    // The add message carries no contracts. The watch takes them from the list's selection when it
    // handles the message, so the selection is set before the post and emptied only after the
    // pump.
    list->Select(std::vector<int32_t>(tokens.rbegin(), tokens.rend()));
    secondGrid->SelectRow(second->RowAtPosition(0), 1);
    ASSERT_TRUE(::PostMessage(second->GetSafeHwnd(), WM_ADD_SECURITIES_TO_MW, 0, 0));
    platform::PumpMessages();
    list->Select({});
    // Reads the symbols of the first four rows in display order, so a sort shows up as a changed
    // sequence.
    auto symbols = [](CMarketWatch* w) {
        std::vector<std::string> out;
        for (int p = 0; p < 4; ++p) out.push_back(w->GetGrid()->GetItemText(w->RowAtPosition(p), 1));
        return out;
    };
    const std::vector<std::string> before = symbols(second);
    // The sort check below would prove nothing if the rows were already in order.
    ASSERT_FALSE(std::is_sorted(before.begin(), before.end()));
    QApplication::setActiveWindow(main->MainWindow());
    platform::PumpMessages();

    // The menu bar the logon's end puts up.
    ASSERT_TRUE(main->LoadMenuBar(resources::IDR_MAIN_MENU));
    QAction* descriptor = MenuBarAction(main, ID_CONTRACT_DESCRIPTOR);
    QAction* sort = MenuBarAction(main, ID_SORT_MARKET_WATCH);
    ASSERT_NE(descriptor, nullptr);
    ASSERT_NE(sort, nullptr);
    EXPECT_TRUE(main->IsCommandEnabled(ID_CONTRACT_DESCRIPTOR));
    EXPECT_TRUE(main->IsCommandEnabled(ID_SORT_MARKET_WATCH));

    secondGrid->SelectRow(second->RowAtPosition(2), 1);
    descriptor->trigger();
    platform::PumpMessages();
    ASSERT_NE(second->GetDescriptorPopup(), nullptr);
    EXPECT_TRUE(second->GetDescriptorPopup()->IsWindowVisible());
    EXPECT_EQ(second->GetContextRow(), second->RowAtPosition(2));
    // The first watch has not even made a pop-up, so the command went to the active watch alone.
    EXPECT_EQ(watch->GetDescriptorPopup(), nullptr);

    boxAnswer = IDYES;
    platform::ClearMessageBoxRecords();
    // Kept from before the sort, to show afterwards that the first watch's order has not changed.
    const std::vector<std::string> first = symbols(watch);
    sort->trigger();
    platform::PumpMessages();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Do you want to sort the Marketwatch on Symbol column ?"});
    const std::vector<std::string> sorted = symbols(second);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    EXPECT_EQ(symbols(watch), first);
}

// Miscellaneous > Contract Descriptor on a row without a contract says why nothing opens, instead
// of doing nothing; on a contract row it opens the row's descriptor.
TEST_F(WatchMenus, ContractDescriptorOnARowWithoutAContractSaysWhy) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(2));
    ASSERT_TRUE(main->LoadMenuBar(resources::IDR_MAIN_MENU));
    QAction* descriptor = MenuBarAction(main, ID_CONTRACT_DESCRIPTOR);
    ASSERT_NE(descriptor, nullptr);
    // Empties the box record after the selection and just before the command, so that the boxes
    // read afterwards belong to the command.
    auto chooseOn = [&](int position) {
        grid->SelectRow(watch->RowAtPosition(position), 1);
        platform::PumpMessages();
        platform::ClearMessageBoxRecords();
        descriptor->trigger();
        platform::PumpMessages();
    };
    // Only positions 0 and 1 hold contracts. The empty row is tried first, because the pop-up can
    // be expected to be null only as long as none has been opened.
    chooseOn(4);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{CMarketWatch::kNoContractDescriptor});
    EXPECT_EQ(watch->GetDescriptorPopup(), nullptr);
    chooseOn(1);
    EXPECT_TRUE(BoxTexts().empty());
    ASSERT_NE(watch->GetDescriptorPopup(), nullptr);
    EXPECT_TRUE(watch->GetDescriptorPopup()->IsWindowVisible());
}

TEST_F(WatchMenus, WatchesAreClosedOpenedDeletedAndRenamedFromTheMenu) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(2, "1,0,MW1:2,0,MW2:-3,0,MW3"));
    boxAnswer = IDYES;
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // One chain of states: MW2 is closed, opened, kept and then deleted, the closed MW3 is deleted
    // next, and MW1 is renamed last because the items before it are chosen under its old name.
    const Case cases[] = {
        {"Close removes the pane and keeps the watch as closed, with this window's layout stored",
         [&] {
             RightClick(0, "C&lose Market Watch>&2\tMW2");
             ASSERT_TRUE(WaitForWatches(1));
             // An entry's first field is the watch's number, negative while the watch is closed.
             // The entry is still found under 2 although it now holds -2.
             EXPECT_EQ(gApp.m_MarketWatchList[static_cast<size_t>(CUtility::FindMarketWatchEntry(2))][0], -2);
             EXPECT_NE(UserSetting("MWColSettingsUser-MW1"), "<missing>");
             EXPECT_NE(UserSetting("MWGridSettings-MW1"), "<missing>");
         }},
        {"Open brings the closed watch back as a pane with its name",
         [&] {
             RightClick(0, "&Open Market Watch>&1\tMW2");
             ASSERT_TRUE(WaitForWatches(2));
             bool found = false;
             // The reopened watch may sit in any slot, so all are searched by number, and a slot
             // without a window is passed over.
             for (int slot = 0; slot < gApp.GetSlotCount(WT_MARKET_WATCH); ++slot)
                 if (CMarketWatch* w = Watch(slot); w && w->GetMarketWatchNumber() == 2) found = w->GetTitle() == "MW2";
             EXPECT_TRUE(found);
         }},
        {"Delete answered No keeps the watch",
         [&] {
             boxAnswer = IDNO;
             platform::ClearMessageBoxRecords();
             RightClick(0, "&Delete Market Watch>&2\tMW2");
             EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Do you want to delete this Market Watch \"MW2\"?"});
             EXPECT_EQ(WatchCount(), 2);
             boxAnswer = IDYES;
         }},
        {"Delete of an open watch removes its pane and its entry",
         [&] {
             RightClick(0, "&Delete Market Watch>&2\tMW2");
             ASSERT_TRUE(WaitForWatches(1));
             EXPECT_EQ(CUtility::FindMarketWatchEntry(2), -1);
         }},
        {"Delete of a closed watch goes through the store",
         [&] {
             CRecordingStore::Clear();
             // MW2 is gone and MW1, as the last open watch, is left out of the list, so MW3 has
             // moved up to number 1.
             RightClick(0, "&Delete Market Watch>&1\tMW3");
             EXPECT_EQ(CUtility::FindMarketWatchEntry(3), -1);
             const auto saves = CRecordingStore::Requests();
             ASSERT_EQ(saves.size(), 1u);
             // A closed watch has no window to empty its rows, so the deletion shows as one
             // request to the store that clears watch 3.
             EXPECT_EQ(saves[0].request.bClear, 1);
             EXPECT_EQ(saves[0].request.nWatch, 3);
         }},
        {"Rename puts the tab's editor up; the typed name renames the watch",
         [&] {
             RightClick(0, "&Rename MW1");
             CMDIChild* frame = watch->GetFrame();
             ASSERT_TRUE(frame->IsRenaming());
             QWidget* edit = frame->GetRenameEdit()->GetSafeWidget();
             // Selects the old name, so that the typed text replaces it instead of being added to
             // it. Return then ends the edit and the new name is taken over.
             QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(edit, "Desk");
             QTest::keyClick(edit, Qt::Key_Return);
             platform::PumpMessages();
             std::string name;
             ASSERT_TRUE(CUtility::GetMarketWatchName(1, name));
             EXPECT_EQ(name, "Desk");
             EXPECT_TRUE(Has(RightClick(0), "Completel&y Erase Desk"));
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.run();
    }
}

TEST_F(WatchMenus, CreatePortfolioHandsTheResolvedRowsToTheSecurityList) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(3));
    list.reset();
    auto portfolio = std::make_unique<CPortfolioListStandIn>();
    QApplication::setActiveWindow(main->MainWindow());
    // The whole grid: the three contracts, not the empty rows.
    RightClick(0, "Create Portfolio>&Full ");
    ASSERT_EQ(portfolio->received.size(), 1u);
    const std::vector<MWPORTFDATA>& rows = portfolio->received[0];
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        ldb_security_info s{};
        ASSERT_EQ(gApp.m_pDB->GetSecurityByToken(tokens[i], &s), 0);
        EXPECT_EQ(rows[i].lToken, tokens[i]);
        EXPECT_STREQ(rows[i].cMarket, "N");
        // The length is bounded by the field's size, since a text that fills its field need not
        // end in a zero. The name below is bounded at 26 for the same reason.
        EXPECT_EQ(std::string(rows[i].cSymbol), std::string(s.cSymbol, strnlen(s.cSymbol, sizeof s.cSymbol)));
        EXPECT_EQ(rows[i].lExpiryDate, s.lExpiryDate);
        EXPECT_EQ(rows[i].lStrikePrice, s.lStrikePrice);
        EXPECT_EQ(std::string(rows[i].cSecurityName), std::string(s.cSecurityName, strnlen(s.cSecurityName, 26)));
    }
    // Full leaves no block behind.
    EXPECT_LT(grid->GetBlockFirstRow(), 0);
    // A hidden list is sent nothing.
    portfolio->ShowWindow(SW_HIDE);
    RightClick(0, "Create Portfolio>&Full ");
    // Still the one portfolio from the first call, so the hidden list received nothing.
    EXPECT_EQ(portfolio->received.size(), 1u);
    // Nothing that resolves: the notice.
    portfolio->ShowWindow(SW_SHOW);
    boxAnswer = IDYES;
    RightClick(0, "Completel&y Erase MW1");
    platform::ClearMessageBoxRecords();
    // All rows are empty by now, so no row resolves: the notice appears and the list's count stays
    // at 1.
    RightClick(0, "Create Portfolio>&Page");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{CMarketWatch::kNoPortfolioRows});
    EXPECT_EQ(portfolio->received.size(), 1u);
}

TEST_F(WatchMenus, PrintingShowsThePreviewInLandscapeWithTheWatchsLines) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(3));
    std::vector<platform::PrintPreviewRecord> previews;
    // Stands in for the preview window: it keeps what would be shown and answers Cancel.
    platform::SetPrintPreviewHook([&](const platform::PrintPreviewRecord& r) {
        previews.push_back(r);
        return IDCANCEL;
    });
    // Set to portrait on purpose, so that the landscape preview below must come from the watch's
    // printing and not from a setting left over.
    CPrintView::Get().m_bLandscape = 0;
    RightClick(0, "&Print>&Full ");
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_TRUE(previews[0].landscape);
    EXPECT_EQ(previews[0].title, "Market Watch");
    ASSERT_FALSE(previews[0].pages.empty());
    EXPECT_GT(previews[0].pages[0].width(), previews[0].pages[0].height());
    const std::vector<std::string> lines = PreviewedList();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Market Watch");
    EXPECT_EQ(lines[1], "End of Market Watch");
    EXPECT_NE(lines[2].find("Instrument"), std::string::npos);
    const std::string symbol = grid->GetItemText(watch->RowAtPosition(1), 1);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(symbol) != std::string::npos; }));
    // The whole grid: a line for every row after the title, footer and header (and the header's rule).
    EXPECT_GE(lines.size(), static_cast<size_t>(grid->GetRowCount()) + 3);
    const size_t whole = lines.size();
    EXPECT_LT(grid->GetBlockFirstRow(), 0);
    // The visible page prints fewer.
    RightClick(0, "&Print>&Page");
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_LT(PreviewedList().size(), whole);
    // The hook writes to the local vector, so it is removed before the vector goes out of scope.
    platform::SetPrintPreviewHook(nullptr);
}
