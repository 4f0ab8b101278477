// The application's menu commands: the permission rows by user type, the reuse of pre-created
// windows, the order keys' requests, the option toggles, the help file, the commands that wait
// for a window not built yet, and the logged-on keys.
#include <QLineEdit>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "orderentry/otinitiator.h"
#include "platform/shellopen.h"
#include "resources/commandids.h"
#include "session/startupobjects.h"
#include "winbase/app.h"
#include "shell/appcommands.h"
#include "tests/shell/shell_fixture.h"

using namespace shelltest;

namespace {

// The order window initiator as the order keys see it: it keeps what it was handed.
std::vector<ORDER_ACTION_REQUEST> gRequests;
class CRecordingInitiator : public COTInitiator {
public:
    // The request is copied into the global list and no window is opened, so a test can read every
    // field after the command has returned.
    void InitiateOrderWindow(ORDER_ACTION_REQUEST request) override { gRequests.push_back(request); }
};
// Each call gives a new initiator, but they all write to the one gRequests list, so a test need
// not know which instance served a key.
COTInitiator* MakeRecordingInitiator() { return new CRecordingInitiator(); }

// A pre-created window: it counts its openings by kind and shows its frame for each.
class COpeningView : public CStandInView {
public:
    explicit COpeningView(int type) : CStandInView(type) {}
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_OPEN_WINDOW) return OpenView(wParam, lParam);
        return CStandInView::WindowProc(msg, wParam, lParam);
    }
    BOOL OpenView(WPARAM kind, LPARAM) override {
        // The kind is noted before the frame is touched, so an opening counts even for a view that
        // has no frame.
        kinds.push_back(static_cast<int>(kind));
        if (CMDIChild* frame = GetFrame()) frame->ShowChild(SW_SHOW);
        return 1;
    }
    // A depth or inquiry window fills a request from its row: the contract "NIVRA".
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* request) override {
        // Counted before the refusal below, so a request the view declines to fill still shows
        // that the view was asked.
        ++fills;
        // Returning 0 with the request untouched plays a window with nothing selected.
        if (!fillsRequests) return 0;
        std::strcpy(request->cSymbol, "NIVRA");
        // These two fields are read as the caller set them: they show what the command had already
        // decided before it asked the view, such as action kActionSpreadOrder with 3 in
        // lLegsOrFocus for a sell.
        lastSpreadSide = request->lLegsOrFocus;
        lastAction = request->nAction;
        return 1;
    }
    // The kinds in order of arrival; its size is the number of openings, which the tests wait on.
    std::vector<int> kinds;
    int fills = 0;
    bool fillsRequests = true;
    int lastSpreadSide = 0;
    int lastAction = 0;
};

// A market watch whose focused row is of a chosen market kind (5 spread, 6 "T", 7 combination).
class CWatchView : public COpeningView, public IMarketWatchView {
public:
    explicit CWatchView(int type) : COpeningView(type) {}
    int GetMarketWatchNumber() const override { return 1; }
    void GetFocusedRowToken(int32_t* token) override { *token = 42; }
    std::string GetFocusedRowTextKind5(int) override { return {}; }
    std::string GetFocusedRowTextKind7(int16_t) override { return {}; }
    // The market and the contract query both answer with rowKind, so a test sets one number to
    // choose the row. The contract selection passed to the second one is left unwritten.
    int GetFocusedRowMarket() override { return rowKind; }
    int GetFocusedRowContract(CONTRACT_SELECTION*) override { return rowKind; }
    // 0 stands for a plain row, for which the buy and sell keys make a new order.
    int rowKind = 0;
};

// One logon state for LogOn: cm and cmType go to market session 0, co, coType and category to
// session 1. The text serves just to name the row when an expectation fails.
struct USER {
    const char* what;
    bool cm;
    int cmType;
    bool co;
    int coType;
    int category;
};

// Fixture for the command tests. Commands act on global state (the sessions in gApp, the command
// targets, the initiator maker, the document hook), so the helpers below set that state and
// TearDown takes back the hooks that point into a test.
class AppCommandsTest : public WithMenuCommands<ShellFixture> {
protected:
    void SetUp() override {
        WithMenuCommands::SetUp();
        // The list is global and would otherwise carry the requests of the previous test into the
        // counts of this one.
        gRequests.clear();
    }
    void TearDown() override {
        // The targets hold pointers to counters that were locals of the test body and are gone by
        // now, so they are cleared first, before anything in the teardown could send a command.
        for (UINT id : targets) VEVARORADEre::SetCommandTarget(id, {});
        app.reset();
        InstallOTInitiatorMaker(nullptr);
        // The help test's hook captures a local vector by reference; an empty hook ends that
        // before another test runs.
        platform::SetOpenDocumentHook({});
        WithMenuCommands::TearDown();
    }
    // Writes both sessions in full, so nothing is left of the user before. An inactive session
    // still gets its type and category: that is how the rows for a logged-off user with a
    // remembered type are made.
    void LogOn(const USER& u) {
        gApp.m_MarketSession[0].m_bActive.Store(u.cm ? 1 : 0);
        gApp.m_MarketSession[0].m_nUserType = static_cast<int16_t>(u.cmType);
        gApp.m_MarketSession[1].m_bActive.Store(u.co ? 1 : 0);
        gApp.m_MarketSession[1].m_nUserType = static_cast<int16_t>(u.coType);
        gApp.m_MarketSession[1].m_nUserCategory = static_cast<int16_t>(u.category);
    }
    // A fake target for a dialog command; counts its runs.
    void Target(UINT id, int* runs) {
        // The counter is captured by pointer and must outlive every command sent in the test.
        VEVARORADEre::SetCommandTarget(id, [runs](CWnd*, int) {
            ++*runs;
            return true;
        });
        targets.push_back(id);
    }
    void Command(UINT id) {
        // Sent to the main frame, as a menu choice arrives, with 0 in the high word. Tests that
        // want to pass by the frame's enabling call app->OnCommand instead.
        main->SendMessage(WM_COMMAND, id, 0);
        Settle(20);
    }
    // The pre-created common inquiry window, hidden and free as a logon leaves it.
    COpeningView* PreCreateInquiry(int type, const char* viewClass, CMDIChild* (CAppFactory::*create)(int)) {
        StandIn<COpeningView>(viewClass, type);
        CAppFactory factory;
        CMDIChild* frame = (factory.*create)(1);
        if (frame == nullptr) return nullptr;
        frame->ShowWindow(SW_HIDE);
        // Hidden is not enough: the window can be taken over because its table entry is also
        // marked free. The busy-window test clears this flag to provoke the refusal.
        gApp.SetWindowFree(type, 0, TRUE);
        return dynamic_cast<COpeningView*>(gApp.GetWindow(type, 0));
    }

    // A depth window shown on top of the focus list, with the initiator installed.
    // The classes of the windows the order keys open: the keys are enabled with them.
    void StandInEntryWindows() {
        // Registering a class is enough to enable its keys; no window is created here. The order
        // window enables six of the order keys, the trade window two more and the multi-leg window
        // the spread key.
        StandIn<COpeningView>("COrderWindow", WT_ORDER_WINDOW);
        StandIn<COpeningView>("CTradeWindow", WT_TRADE_WINDOW);
        StandIn<COpeningView>("CMultiLegOrderWindow", WT_MULTI_LEG_ORDER);
    }
    COpeningView* ShowDepthWindow(const char* viewClass, int type, CMDIChild* (CAppFactory::*create)(int)) {
        // The initiator and the entry windows come first, since the order keys stay disabled while
        // either is missing.
        InstallOTInitiatorMaker(MakeRecordingInitiator);
        StandInEntryWindows();
        StandIn<COpeningView>(viewClass, type);
        CMDIChild* frame = (CAppFactory().*create)(1);
        if (frame == nullptr) return nullptr;
        // The logon switches the focus tracking on; the frame shown then heads the focus list.
        if (!gApp.m_bFocusTracking) {
            main->SendMessage(WM_LOGON_COMPLETE, 1, 0);
            // Boxes raised by the logon are dropped, so a test that counts boxes sees those of its
            // own commands.
            platform::ClearMessageBoxRecords();
            // The user's option (the logon's default sends the keys to the market watch).
            gApp.m_bDefaultFromMW = 0;
        }
        frame->ShowChild(SW_SHOW);
        return dynamic_cast<COpeningView*>(frame->GetView());
    }

    // The ids given to Target, kept so that TearDown can clear each one.
    std::vector<UINT> targets;
};

TEST_F(AppCommandsTest, PermissionRowsByUserTypeAllowOrRefuseEachCommand) {
    // Net position (window type 17), market movement (35), order limits (52), offline order entry
    // (26) and the order-entry defaults (no permission).
    const UINT commands[] = {ID_NET_POSITION, ID_MARKET_MOVEMENT, ID_ORDER_LIMITS, ID_OFFLINE_ORDER_ENTRY,
                             ID_ORDER_ENTRY_DEFAULT};
    std::map<UINT, int> runs;
    // Taking the address of a map element is sound here: std::map does not move its elements when
    // further ids are inserted.
    for (UINT id : commands) Target(id, &runs[id]);
    gApp.m_MarketSession[1].m_nUserCategory = 0;
    struct ROW {
        USER user;
        // One entry for each element of commands, in the same order.
        bool allowed[5];
        bool message;  // a refusal says a restricted user is logged on
    };
    // The user part reads: CM active, CM type, CO active, CO type, CO category. The CO
    // administrator, {false, 0, true, 6, 0}, may therefore run net position and the order-entry
    // defaults, and is refused market movement, order limits and offline entry, each time with the
    // message.
    const ROW rows[] = {
        {{"nobody logged on", false, 0, false, 0, 0}, {true, true, true, true, true}, false},
        {{"CM inquiry user (row 0)", true, 3, false, 0, 0}, {false, true, true, false, true}, true},
        {{"CO inquiry user (row 1)", false, 0, true, 3, 0}, {false, true, false, false, true}, true},
        {{"CO corporate manager of member type 3 (row 2)", false, 0, true, 4, 3}, {true, true, false, false, true}, true},
        {{"CO dealer of member type 3 (row 3)", false, 0, true, 0, 3}, {true, true, false, false, true}, true},
        {{"CO administrator (row 4)", false, 0, true, 6, 0}, {true, false, false, false, true}, true},
        {{"CO dealer", false, 0, true, 0, 0}, {true, true, true, true, true}, false},
        {{"CO corporate manager", false, 0, true, 4, 0}, {true, true, true, true, true}, false},
        {{"CM branch manager", true, 5, false, 0, 0}, {true, true, true, true, true}, false},
        // The member-type rows hold for a record left logged off, without a word.
        {{"logged-off CO corporate manager of member type 3", true, 0, false, 4, 3}, {true, true, false, false, true}, false},
    };
    for (const ROW& row : rows) {
        LogOn(row.user);
        for (size_t i = 0; i < std::size(commands); ++i) {
            platform::ClearMessageBoxRecords();
            // The counters run on through all rows, so each command is judged by its increase.
            // Exactly one more run counts as allowed.
            const int before = runs[commands[i]];
            Command(commands[i]);
            const bool ran = runs[commands[i]] == before + 1;
            EXPECT_EQ(ran, row.allowed[i]) << row.user.what << ", command " << commands[i];
            // The emptiness test must stay in front, as back() on an empty vector is undefined.
            const bool said = !Boxes().empty() && Boxes().back() == kRestrictedUserText;
            // The message is expected for a refusal in a row that announces it; an allowed command
            // must not show it, and the logged-off row is refused silently.
            EXPECT_EQ(said, !row.allowed[i] && row.message) << row.user.what << ", command " << commands[i];
        }
    }
}

TEST_F(AppCommandsTest, TheCoreUtilitiesFunctionCheckIsTheSamePermissionCheck) {
    // Type 3 in the CO session is the user of row 1 in the table above: the order window is
    // refused with 0 while the spread outstanding details are allowed with 1.
    LogOn({"CO inquiry user", false, 0, true, 3, 0});
    EXPECT_EQ(gApp.m_Utility.IsFunctionAllowed(WT_ORDER_WINDOW), 0);
    EXPECT_EQ(gApp.m_Utility.IsFunctionAllowed(WT_SPREAD_OUTSTANDING_DETAILS), 1);
}

TEST_F(AppCommandsTest, APreCreatedInquiryWindowIsReusedNeverMadeTwice) {
    COpeningView* inquiry = PreCreateInquiry(WT_COMMON_INQUIRY, "CComInquiryWnd", &CAppFactory::CreateComInquiryWnd);
    ASSERT_NE(inquiry, nullptr);
    Command(ID_MARKET_BY_ORDER);  // F5: kind 0
    // The opening is waited for, because it need not have reached the view when the command
    // returns.
    ASSERT_TRUE(WaitFor([&] { return inquiry->kinds.size() == 1; }));
    EXPECT_TRUE(inquiry->GetFrame()->IsWindowVisible());
    // F6 while it shows market by order: the same window, hidden and opened for kind 1.
    Command(ID_MARKET_BY_PRICE);
    ASSERT_TRUE(WaitFor([&] { return inquiry->kinds.size() == 2; }));
    EXPECT_EQ(inquiry->kinds, (std::vector<int>{0, 1}));
    // The table count and the MDI area are both checked: a second window would show in one of them
    // even if it were missing from the other.
    EXPECT_EQ(gApp.GetWindowCount(WT_COMMON_INQUIRY), 1);
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(AppCommandsTest, ABusyHiddenInquiryWindowGivesErrorInOpeningANewTask) {
    COpeningView* inquiry = PreCreateInquiry(WT_COMMON_INQUIRY, "CComInquiryWnd", &CAppFactory::CreateComInquiryWnd);
    ASSERT_NE(inquiry, nullptr);
    // A CO dealer is refused nothing in the permission table, so the box seen below comes from the
    // busy window and not from the user's rights.
    LogOn({"CO dealer", false, 0, true, 0, 0});
    // In use (not free) and not visible: it cannot be taken over.
    gApp.SetWindowFree(WT_COMMON_INQUIRY, 0, FALSE);
    // All three commands want the same common inquiry window, so its one busy entry must stop each
    // of them.
    for (UINT id : {ID_MARKET_INQUIRY, ID_MARKET_BY_PRICE, ID_SPREAD_MBP}) {
        platform::ClearMessageBoxRecords();
        Command(id);
        ASSERT_EQ(Boxes().size(), 1u) << id;
        EXPECT_EQ(Boxes()[0], kOpenTaskErrorText) << id;
    }
    // An opening could still be on its way after the box, so the queue is given time before the
    // view is checked for having received none.
    Settle();
    EXPECT_TRUE(inquiry->kinds.empty());
    EXPECT_FALSE(inquiry->GetFrame()->IsWindowVisible());
}

TEST_F(AppCommandsTest, AWindowMadeOnDemandIsMadeOnceThenReused) {
    StandIn<COpeningView>("CAucInquiry", WT_AUCTION_INQUIRY);
    Command(ID_AUCTION_INQUIRY);
    // The first command must already have put the window into the table, while its open message
    // may still be pending and is waited for below.
    auto* auction = dynamic_cast<COpeningView*>(gApp.GetWindow(WT_AUCTION_INQUIRY, 0));
    ASSERT_NE(auction, nullptr);
    ASSERT_TRUE(WaitFor([&] { return auction->kinds.size() == 1; }));
    Command(ID_AUCTION_INQUIRY);
    ASSERT_TRUE(WaitFor([&] { return auction->kinds.size() == 2; }));
    // Both openings carry kind 9, and the second one reached the same view, so the window was
    // reused.
    EXPECT_EQ(auction->kinds, (std::vector<int>{9, 9}));
    EXPECT_EQ(gApp.GetWindowCount(WT_AUCTION_INQUIRY), 1);
}

TEST_F(AppCommandsTest, ACommandWhoseWindowIsNotBuiltStaysDisabledAndIsRefusedWhenItArrives) {
    // A CO corporate manager passes every enabling rule that names a market.
    LogOn({"CO corporate manager", true, 4, true, 4, 4});
    size_t count = 0;
    const WAITING_COMMAND* waiting = WaitingCommands(&count);
    // Without this an empty table would let both loops below pass without testing anything.
    ASSERT_GT(count, 0u);
    for (size_t i = 0; i < count; ++i) EXPECT_FALSE(main->IsCommandEnabled(waiting[i].id)) << waiting[i].id;
    // Arriving anyway (menu, key or button), each does nothing and nothing breaks.
    for (size_t i = 0; i < count; ++i) {
        main->SendMessage(WM_COMMAND, waiting[i].id, 0);
        // A high word of 1 marks the command as coming from an accelerator key, so each id is
        // tried in both forms.
        main->SendMessage(WM_COMMAND, MAKEWPARAM(waiting[i].id, 1), 0);
    }
    Settle();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), 0);
    // Each switches on when what it waits for arrives.
    int runs = 0;
    // Installing a target is what this command waits for; for the inquiry command below, the
    // registered view class is enough.
    Target(ID_NET_POSITION, &runs);
    EXPECT_TRUE(main->IsCommandEnabled(ID_NET_POSITION));
    StandIn<COpeningView>("CComInquiryWnd", WT_COMMON_INQUIRY);
    EXPECT_TRUE(main->IsCommandEnabled(ID_MARKET_BY_ORDER));
    // The order keys wait for the initiator and for the window each one opens.
    const UINT orderKeys[] = {ID_BUY_ORDER,          ID_SELL_ORDER,         ID_SELL_ORDER_KEYPAD,
                              ID_ORDER_MODIFICATION, ID_ORDER_CANCELLATION, ID_QUICK_ORDER_CANCELLATION,
                              ID_TRADE_MODIFICATION, ID_TRADE_CANCELLATION, ID_SPREAD_ORDER};
    struct ARRIVAL {
        const char* viewClass;
        int type;
        // The count is cumulative, because what arrived in earlier rows stays: 0 with the
        // initiator alone, then 6, 8 and 9.
        size_t enabledKeys;  // the first this many of orderKeys
    };
    const ARRIVAL arrivals[] = {{nullptr, -1, 0},
                                {"COrderWindow", WT_ORDER_WINDOW, 6},
                                {"CTradeWindow", WT_TRADE_WINDOW, 8},
                                {"CMultiLegOrderWindow", WT_MULTI_LEG_ORDER, 9}};
    for (const ARRIVAL& a : arrivals) {
        // The row without a class stands for the arrival of the initiator. It enables no key,
        // which shows that the initiator alone is not enough.
        if (a.viewClass == nullptr)
            InstallOTInitiatorMaker(MakeRecordingInitiator);
        else
            StandIn<COpeningView>(a.viewClass, a.type);
        // All nine keys are checked after every arrival. With the trade window, for instance, keys
        // 0 to 7 must be on and key 8, the spread order, still off.
        for (size_t k = 0; k < std::size(orderKeys); ++k)
            EXPECT_EQ(main->IsCommandEnabled(orderKeys[k]), k < a.enabledKeys) << orderKeys[k] << " " << a.type;
    }
    // The order-status key waits for its window as well as for the initiator.
    EXPECT_FALSE(main->IsCommandEnabled(ID_ORDER_STATUS));
    StandIn<COpeningView>("COrderStatusWin", WT_ORDER_STATUS);
    EXPECT_TRUE(main->IsCommandEnabled(ID_ORDER_STATUS));
}

TEST_F(AppCommandsTest, CommandsWithTheirTargetBuiltWork) {
    for (UINT id : {ID_MESSAGE_WINDOW, ID_ONLINE_FILTER, ID_OFFLINE_FILTER, ID_MENU_BAR, ID_CO_TICKER, ID_HELP_FILE,
                    ID_FUNCTION_NOT_AVAILABLE, ID_DISABLE_INQUIRY, ID_RESET_PASSWORD, ID_UNLOCK_USER})
        EXPECT_TRUE(app->IsCommandEnabled(id)) << id;
    Command(ID_FUNCTION_NOT_AVAILABLE);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Function not available!");
}

TEST_F(AppCommandsTest, TheOrderKeysBuildTheirRequestsFromTheWindowOnTop) {
    COpeningView* depth = ShowDepthWindow("CMBP", WT_MBP, &CAppFactory::CreateMBP);
    ASSERT_NE(depth, nullptr);
    // The keys take their contract from this window, so the test stops here if another one, or
    // none, heads the focus list.
    ASSERT_EQ(CUtility::GetTopDepthWindow(), depth);
    CMDIChild* frame = depth->GetFrame();
    Command(ID_BUY_ORDER);
    Command(ID_SELL_ORDER);
    Command(ID_SELL_ORDER_KEYPAD);
    ASSERT_EQ(gRequests.size(), 3u);
    // Side 1 is buy and 2 is sell; both sell keys must give the same side.
    const int16_t sides[] = {1, 2, 2};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(gRequests[i].nSide, sides[i]) << i;
        EXPECT_EQ(gRequests[i].nAction, kActionNewOrder) << i;
        // The symbol is written by the depth view's FillOrderRequest, so finding it proves that
        // the view was asked.
        EXPECT_STREQ(gRequests[i].cSymbol, "NIVRA") << i;
    }
    // A row key asks the window the user works in; an order-status key opens its window even
    // when that window had nothing selected.
    struct ROW_CASE {
        UINT id;
        int16_t side;
        int16_t action;
        // Copied to the view's fillsRequests before the key is sent; false plays a window with no
        // row selected.
        bool fills;
        bool initiated;
    };
    StandIn<COpeningView>("COrderStatusWin", WT_ORDER_STATUS);
    // Order modification appears twice: with a filled request it reaches the initiator, without
    // one nothing is sent. Order status is sent in spite of the failed fill.
    const ROW_CASE rows[] = {
        {ID_ORDER_MODIFICATION, 2, kActionOrderModify, true, true},
        {ID_ORDER_CANCELLATION, 1, kActionOrderCancel, true, true},
        {ID_TRADE_MODIFICATION, 1, kActionTradeModify, true, true},
        {ID_TRADE_CANCELLATION, 1, kActionTradeCancel, true, true},
        {ID_QUICK_ORDER_CANCELLATION, 1, kActionQuickCancel, true, true},
        {ID_ORDER_MODIFICATION, 2, kActionOrderModify, false, false},
        {ID_ORDER_STATUS, 0, kActionOrderStatus, false, true},
    };
    for (const ROW_CASE& c : rows) {
        gRequests.clear();
        frame->ShowChild(SW_SHOW);
        // A row key asks the active window, and an earlier command may have activated another, so
        // the depth frame is brought back before each key.
        main->MdiArea()->setActiveSubWindow(frame->SubWindow());
        depth->fillsRequests = c.fills;
        Command(c.id);
        // Must be an assertion that ends the test, because the lines below index the first
        // request.
        ASSERT_EQ(gRequests.size(), c.initiated ? 1u : 0u) << c.id;
        if (!c.initiated) continue;
        EXPECT_EQ(gRequests[0].nSide, c.side) << c.id;
        EXPECT_EQ(gRequests[0].nAction, c.action) << c.id;
    }
    EXPECT_EQ(gApp.GetWindowCount(WT_ORDER_STATUS), 1);
}

TEST_F(AppCommandsTest, WithoutADepthWindowTheMarketWatchRowDecidesTheOrderKind) {
    InstallOTInitiatorMaker(MakeRecordingInitiator);
    StandInEntryWindows();
    LogOn({"CO dealer", false, 0, true, 0, 0});
    StandIn<CWatchView>("CMarketWatch", WT_MARKET_WATCH);
    // The handlers and workers that go with a market watch are put in place before the factory
    // creates the window.
    StandInHandler("CMktWatchDBHandler", WT_MARKET_WATCH_DB_HANDLER);
    StartWorker(4);
    StartWorker(5);
    CThreadWnd::RegisterHandlerFactory(WT_MARKET_WATCH_THREAD_HANDLER, [] { return new CWnd(); });
    CMDIChild* frame = CAppFactory().CreateMarketWatch(1);
    ASSERT_NE(frame, nullptr);
    frame->ShowWindow(SW_SHOW);
    auto* watch = dynamic_cast<CWatchView*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
    ASSERT_NE(watch, nullptr);
    struct CASE {
        int rowKind;
        UINT key;
        bool initiated;
        int16_t side;
        int16_t action;
        // Expected in lLegsOrFocus: 0 for a plain order, 2 for a spread from the buy key, 3 from
        // the sell key, 4 when no side was pending.
        int32_t spreadSide;
    };
    // For example, rowKind 5 with the sell key must give side 2, action kActionSpreadOrder and 3
    // in lLegsOrFocus. The spread key on its own comes after keys that had a side, so a side left
    // over from them would show as 2 or 3 instead of 4.
    const CASE cases[] = {
        {0, ID_BUY_ORDER, true, 1, kActionNewOrder, 0},
        {0, ID_SELL_ORDER, true, 2, kActionNewOrder, 0},
        // A spread row goes on to the spread order with the key's side; a combination row to
        // the multi-leg order.
        {5, ID_BUY_ORDER, true, 1, kActionSpreadOrder, 2},
        {5, ID_SELL_ORDER, true, 2, kActionSpreadOrder, 3},
        {7, ID_SELL_ORDER, true, 2, kActionSpreadOrder, 3},
        {7, ID_BUY_ORDER, true, 1, kActionSpreadOrder, 2},
        // Ctrl+F3 on its own: no side pending.
        {0, ID_SPREAD_ORDER, true, 1, kActionSpreadOrder, 4},
        // "T" rows have no order window; the spread order refuses combination rows.
        {6, ID_BUY_ORDER, false, 0, 0, 0},
        {7, ID_SPREAD_ORDER, false, 0, 0, 0},
    };
    for (const CASE& c : cases) {
        gRequests.clear();
        watch->rowKind = c.rowKind;
        Command(c.key);
        Settle(30);
        ASSERT_EQ(gRequests.size(), c.initiated ? 1u : 0u) << c.rowKind << " " << c.key;
        // Checked for refused keys too: the pending side must be back at 4, meaning none, or the
        // next spread order would inherit it.
        EXPECT_EQ(app->m_nPendingSide, 4);
        if (!c.initiated) continue;
        EXPECT_EQ(gRequests[0].nSide, c.side) << c.rowKind << " " << c.key;
        EXPECT_EQ(gRequests[0].nAction, c.action) << c.rowKind << " " << c.key;
        EXPECT_EQ(gRequests[0].lLegsOrFocus, c.spreadSide) << c.rowKind << " " << c.key;
        EXPECT_STREQ(gRequests[0].cSymbol, "NIVRA");
        // The market watch stores that it lent its row: the order window hands the focus back.
        EXPECT_EQ(gApp.m_bReturnFocus, 1);
    }
}

TEST_F(AppCommandsTest, ARestrictedUsersBuyKeyIsRefusedWithTheMessage) {
    ASSERT_NE(ShowDepthWindow("CMBP", WT_MBP, &CAppFactory::CreateMBP), nullptr);
    // The user changes after the depth window is on top, so the key has a contract to work with
    // and the refusal can be put down to the user's rights.
    LogOn({"CO inquiry user", false, 0, true, 3, 0});
    Command(ID_BUY_ORDER);
    // The refusal comes before the initiator is reached, so no request may exist, not even an
    // incomplete one.
    EXPECT_TRUE(gRequests.empty());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], kRestrictedUserText);
}

TEST_F(AppCommandsTest, TheSpreadDetailsOnTopFillAndActOnABuyThemselves) {
    COpeningView* details = ShowDepthWindow("CSpdMBPDetails", WT_SPREAD_MBP_DETAILS, &CAppFactory::CreateSpdMBPDetails);
    ASSERT_NE(details, nullptr);
    Command(ID_SELL_ORDER);
    // The view is asked once, with the spread action and the sell side 3 already set. Nothing
    // reaches the initiator, because this view acts on the order itself.
    EXPECT_EQ(details->fills, 1);
    EXPECT_EQ(details->lastAction, kActionSpreadOrder);
    EXPECT_EQ(details->lastSpreadSide, 3);
    EXPECT_TRUE(gRequests.empty());
}

namespace {

// A flag plain or atomic (those the market-watch thread reads).
struct ToggledFlag {
    // The two functions hide the flag's type, so plain and atomic flags fit in one table. They
    // keep a pointer to the flag, which must outlive them.
    std::function<int32_t()> get;
    std::function<void(int32_t)> put;
    template <typename T>
    ToggledFlag(T* f) : get([f] { return static_cast<int32_t>(*f); }), put([f](int32_t v) { *f = v; }) {}
};

}  // namespace

TEST_F(AppCommandsTest, TheOptionTogglesFlipAndSayTheNewState) {
    struct TOGGLE {
        UINT id;
        ToggledFlag flag;
        // Null in both texts marks a toggle that must change its flag without a message.
        const char* set;
        const char* cleared;
    };
    const TOGGLE toggles[] = {
        {ID_DISABLE_INQUIRY, &gApp.m_bDisablePrimary, "Inquiry Window will be disabled on defaulting",
         "Inquiry Window will be visible on defaulting"},
        {ID_WARNING_CHECK, &gApp.m_bOrderConfirmation, "Enabled Warning check's for Order Entry/Mod/Cxl",
         "Disabled Warning check's for Order Entry/Mod/Cxl"},
        {ID_LIMIT_PRICE_FOCUS, &gApp.m_bOrderPriceFocus,
         "Default focus will be on PAISA field for Order Entry/Order Modification",
         "Default focus will be on RUPEE field for Order Entry/Order Modification"},
        {ID_IMPLIED_VOLATILITY, &gApp.m_bImpVolatility, "Implied Volatility will be calculated.",
         "Implied Volatility will not be calculated."},
        {ID_OPTION_GREEKS, &gApp.m_bOptionGreeks, "Option Greeks will be calculated.", "Option Greeks will not be calculated."},
        {ID_DEFAULT_FROM_MARKET_WATCH, &gApp.m_bDefaultFromMW, nullptr, nullptr},
    };
    for (const TOGGLE& t : toggles) {
        // Starting from 0 fixes the order: the first command sets the flag and gives the first
        // text, the second clears it and gives the other.
        t.flag.put(0);
        platform::ClearMessageBoxRecords();
        Command(t.id);
        EXPECT_EQ(t.flag.get(), 1) << t.id;
        Command(t.id);
        EXPECT_EQ(t.flag.get(), 0) << t.id;
        if (t.set == nullptr) {
            EXPECT_TRUE(Boxes().empty());
            continue;
        }
        // Comparing the whole list also catches a box too many or the two texts in the wrong
        // order.
        EXPECT_EQ(Boxes(), (std::vector<std::string>{t.set, t.cleared})) << t.id;
    }
}

TEST_F(AppCommandsTest, TheHelpCommandOpensOnlyTheTerminalsOwnHelpFile) {
    std::vector<std::string> opened;
    // The hook takes the place of the real opening, so no help viewer starts and the path handed
    // over can be compared.
    platform::SetOpenDocumentHook([&](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    gApp.m_nDefaultMarket = 1;
    // Two bytes: the drive letter and its terminating zero. The help path expected below begins
    // with this drive.
    std::memcpy(gApp.m_Config[1].m_Record.LogDrive, "E", 2);
    // No file yet: the user is told, nothing is opened.
    Command(ID_HELP_FILE);
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "The help file Zort-COHelp.chm could not be found.");
    // The Windows path is mapped to where the platform layer keeps it on disk, so the test creates
    // the file in the place the command looks.
    const std::string path = CUtility::ToLocalPath("E:\\RIZIDOZA-KWL\\Zort-COHelp.chm");
    ASSERT_FALSE(path.empty());
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // command looks for it.
    std::ofstream(path) << "help";
    Command(ID_HELP_FILE);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], path);
    // A folder of that name is not a help file.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    Command(ID_HELP_FILE);
    // Still the one opening from before: a path that exists is not enough, it has to be a file.
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(AppCommandsTest, TheManagersCommandsCheckTheRightsAsTheyRunWhateverSentThem) {
    int kill = 0;
    int memberKill = 0;
    Target(ID_KILL_SWITCH, &kill);
    Target(ID_MEMBER_KILL_SWITCH, &memberKill);
    // Straight to the application, past the frame's enabling.
    LogOn({"CO inquiry user", false, 0, true, 3, 0});
    app->OnCommand(ID_KILL_SWITCH);
    app->OnCommand(ID_MEMBER_KILL_SWITCH);
    // One sum covers both counters, since neither can go below zero.
    EXPECT_EQ(kill + memberKill, 0);
    // The dealer may use the kill switch but not the member kill switch, which shows that the two
    // rights are checked separately.
    LogOn({"CO dealer", false, 0, true, 0, 0});
    app->OnCommand(ID_KILL_SWITCH);
    app->OnCommand(ID_MEMBER_KILL_SWITCH);
    EXPECT_EQ(kill, 1);
    EXPECT_EQ(memberKill, 0);
    LogOn({"CO corporate manager", false, 0, true, 4, 0});
    app->OnCommand(ID_MEMBER_KILL_SWITCH);
    EXPECT_EQ(memberKill, 1);
    // After the log-off the corporate manager's type grants nothing (a dialog would be modal).
    LogOn({"logged-off CO corporate manager", false, 0, false, 4, 0});
    app->OnCommand(ID_MEMBER_KILL_SWITCH);
    app->OnCommand(ID_UNLOCK_USER);
    app->OnCommand(ID_RESET_PASSWORD);
    app->OnCommand(ID_RESET_USER_ID);
    // Still 1 from the manager's logged-on run, so the command sent after the log-off did not get
    // through.
    EXPECT_EQ(memberKill, 1);
    EXPECT_EQ(gApp.GetWindowCount(WT_UNLOCK_USER) + gApp.GetWindowCount(WT_RESET_PASSWORD) +
                  gApp.GetWindowCount(WT_RESET_USER),
              0);
}

TEST_F(AppCommandsTest, TheMessageWindowKeySwitchesTheStripBetweenItsTwoHeights) {
    // The layout height is the state being switched: 36 becomes 196, and the next command brings
    // it back to 36.
    gApp.SetWindowLayoutHeight(WT_MESSAGE_WINDOW, 0, 36);
    Command(ID_MESSAGE_WINDOW);
    EXPECT_EQ(gApp.GetWindowLayoutHeight(WT_MESSAGE_WINDOW, 0), 196);
    Command(ID_MESSAGE_WINDOW);
    EXPECT_EQ(gApp.GetWindowLayoutHeight(WT_MESSAGE_WINDOW, 0), 36);
    // Not while the message download runs.
    gApp.m_bDownloadRunning = 1;
    Command(ID_MESSAGE_WINDOW);
    EXPECT_EQ(gApp.GetWindowLayoutHeight(WT_MESSAGE_WINDOW, 0), 36);
}

// Needs no window, so it runs without the fixture and has to install the resources itself.
TEST(LoggedOnKeys, TheKeysCarryTheirCommandsAndNoKeyCarriesTwo) {
    resources::Install();
    const AcceleratorTable* table = resources::FindAccelerators(resources::IDR_LOGGEDON_KEYS);
    ASSERT_NE(table, nullptr);
    // The modifiers must match exactly, so a plain key does not find its Ctrl or Alt form. The
    // result is -1 when no entry fits.
    auto command = [&](int flags, UINT key) -> int {
        for (const ACCEL& a : table->entries)
            if (a.fVirt == (flags | FVIRTKEY) && a.key == key) return a.cmd;
        return -1;
    };
    // Function key codes are consecutive, so VK_F1 + 5 is F6, and VK_F1 + 9 further down is F10.
    EXPECT_EQ(command(0, VK_F1 + 5), static_cast<int>(ID_MARKET_BY_PRICE));
    EXPECT_EQ(command(0, VK_ADD), static_cast<int>(ID_BUY_ORDER));
    EXPECT_EQ(command(0, VK_SUBTRACT), static_cast<int>(ID_SELL_ORDER_KEYPAD));
    EXPECT_EQ(command(0, VK_DIVIDE), static_cast<int>(ID_TOGGLE_MARKET_PRICE));
    EXPECT_EQ(command(0, VK_MULTIPLY), static_cast<int>(ID_RESET_ENTRY_FIELDS));
    EXPECT_EQ(command(FCONTROL | FSHIFT, 'R'), static_cast<int>(ID_RESET_USER_ID));
    EXPECT_EQ(command(FALT, VK_F1 + 9), static_cast<int>(ID_FUNCTION_NOT_AVAILABLE));
    EXPECT_EQ(command(FCONTROL, 'T'), static_cast<int>(ID_SYSTEM_CONFIGURATION_USER));
    for (size_t i = 0; i < table->entries.size(); ++i) {
        // Starting at i + 1 compares each pair once and never an entry with itself. The same key
        // under different modifiers is allowed.
        for (size_t j = i + 1; j < table->entries.size(); ++j) {
            EXPECT_FALSE(table->entries[i].fVirt == table->entries[j].fVirt && table->entries[i].key == table->entries[j].key)
                << "key " << table->entries[i].key << " twice";
        }
    }
}

TEST_F(AppCommandsTest, ACapitalLetterTypedIntoAFieldIsNeverTakenAsAKey) {
    QLineEdit edit(main->MainWindow());
    edit.show();
    edit.setFocus();
    // The focus change may arrive late from the window system, and the check below depends on it.
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == &edit; }));
    MSG shiftR{};
    shiftR.message = WM_KEYDOWN;
    shiftR.wParam = 'R';
    // The same key message is judged by where the focus is: a letter is typed text while the field
    // has it, and a possible command key once the focus has left. F6 yields no character, so it
    // stays a key even inside the field.
    EXPECT_TRUE(appcmd::IsTypedCharacter(&shiftR));
    MSG f6 = shiftR;
    f6.wParam = VK_F1 + 5;
    EXPECT_FALSE(appcmd::IsTypedCharacter(&f6));
    edit.clearFocus();
    main->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() != &edit; }));
    EXPECT_FALSE(appcmd::IsTypedCharacter(&shiftR));
}

}  // namespace
