// The typed contract entry in a real watch after a logon against the test host: F4 through the
// shell's accelerator, the editors following the instrument as it is typed, the validation, the
// short-descriptor editor with the descriptors the database's writer stores, and a typed contract
// that then shows the host's live prices.
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "controls/gedit.h"
#include "core/wire.h"
#include "ldb/masterkeys.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "orders/orderentrydefault.h"
#include "resources/commandids.h"
#include "testhost/hostmarket.h"
#include "testhost/marketdata.h"
#include "testhost/masterfiles.h"
#include "testhost/orderbook.h"
#include "tests/marketwatch/marketwatch_fixture.h"
#include "tests/marketwatch/mw_broadcast.h"
#include "tests/marketwatch/mw_keys.h"
#include "tests/marketwatch/securitylist_standin.h"
#include "tests/shell/shell_fixture.h"

using namespace mwtest;

namespace {

std::string Text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// With the application's menu commands: F4 reaches the watch as the shell's command 7007.
class WatchEntry : public shelltest::WithMenuCommands<MarketWatchFixture> {
protected:
    void SetUp() override {
        shelltest::WithMenuCommands<MarketWatchFixture>::SetUp();
        // The keys reach the frame's accelerators as in the running terminal.
        app->InstallMessageFilter();
    }
    void TearDown() override {
        feed.Close();
        shelltest::WithMenuCommands<MarketWatchFixture>::TearDown();
    }
    void LogOnWithContracts() {
        spec.assets = 2;
        spec.expiries = 2;
        spec.strikes = 1;
        spec.orderEntryContracts = true;
        host.SetMarket(testhost::BuildHostMarket(spec));
        ASSERT_TRUE(LogOn());
        // The dealer works in the main window: it has the keyboard.
        QApplication::setActiveWindow(main->MainWindow());
        std::vector<ldb_security_info> all;
        gApp.m_pDB->ReadAllSecurityRecords(all);
        for (const ldb_security_info& s : all) {
            const std::string instrument = Text(s.cInstrumentName, sizeof s.cInstrumentName);
            // Keyed as the terminal keys a future: expiring at 14:30.
            if (instrument == "FUTBLN" && future.lToken == 0) future = s;
            if (instrument == "OPTIDX" && option.lToken == 0) option = s;
        }
        ASSERT_NE(future.lToken, 0);
        ASSERT_NE(option.lToken, 0);
        watch = Watch(0);
        ASSERT_NE(watch, nullptr);
        grid = watch->GetGrid();
        ASSERT_NO_FATAL_FAILURE(feed.Open(host));
    }
    CGEdit* Editor(int column) const { return grid->GetColumnEditor(column); }
    std::string EditorText(int column) const {
        std::string text;
        Editor(column)->GetWindowText(text);
        return text;
    }
    bool Focused(int column) const {
        return Editor(column)->GetSafeWidget() != nullptr && Editor(column)->GetSafeWidget()->hasFocus();
    }
    // F4 on the grid with the row at position selected: the main frame's accelerator table turns
    // it into command 7007, which the shell sends to the first watch.
    void F4At(int position) {
        grid->SelectRow(watch->RowAtPosition(position), 1);
        grid->SetFocus();
        platform::PumpMessages();
        Press(Qt::Key_F4, Qt::NoModifier, grid->GetSafeWidget());
    }
    // Ends any editing the way the dealer does: Escape, and Escape again.
    void EndEditing() {
        for (int i = 0; i < 2 && grid->IsEditing(); ++i) Press(Qt::Key_Escape);
        ASSERT_FALSE(grid->IsEditing());
    }
    // Types the instrument from the start of the instrument editor (list completion).
    void TypeInstrument(const std::string& name) {
        Press(Qt::Key_Home);
        TypeText(name);
    }
    int32_t RowToken(int position) const { return grid->GetRowData(watch->RowAtPosition(position), kMwAttrToken); }
    static std::string DateText(int32_t seconds) {
        char date[16] = {};
        CUtility::SecondsToDateText(seconds, date);
        return date;
    }

    testhost::MarketSpec spec;
    ldb_security_info future{};
    ldb_security_info option{};
    CMarketWatch* watch = nullptr;
    CGridCtrl* grid = nullptr;
    CLoopbackBroadcast feed;
};

}  // namespace

TEST_F(WatchEntry, AFutureTypedIntoAnEmptyRowShowsTheHostsLivePrices) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    F4At(2);
    ASSERT_TRUE(grid->IsEditing());
    EXPECT_EQ(grid->GetEditingRow(), watch->RowAtPosition(2));
    // Only market 1 is logged on: its default instrument and the futures placeholders.
    EXPECT_EQ(EditorText(0), "FUTBLN");
    EXPECT_EQ(Upper(EditorText(1)), "SYMBOL");
    EXPECT_EQ(EditorText(2), "DDMMMYYYY");
    EXPECT_FALSE(Editor(3)->IsWindowEnabled());
    EXPECT_TRUE(Focused(0));

    // Stepping through the instruments and back, as the dealer may.
    Press(Qt::Key_Down);
    Press(Qt::Key_Up);
    EXPECT_EQ(EditorText(0), "FUTBLN");
    Press(Qt::Key_Tab);
    ASSERT_TRUE(Focused(1));
    TypeText(Text(future.cSymbol, sizeof future.cSymbol));
    Press(Qt::Key_Tab);
    ASSERT_TRUE(Focused(2));
    TypeText(DateText(future.lExpiryDate));
    Press(Qt::Key_Return);

    ASSERT_FALSE(grid->IsEditing());
    ASSERT_EQ(RowToken(2), future.lToken);
    EXPECT_EQ(grid->GetItemText(watch->RowAtPosition(2), 0), "FUTBLN");
    EXPECT_EQ(grid->GetRowDisplayIndex(grid->GetSelectedRow()), 2);
    // The host trades it: the row follows.
    host.SetMarketDataFeed(true);
    testhost::OrderSpec order;
    order.token = future.lToken;
    order.side = 1;
    order.volume = 100;
    order.price = 9900;  // on its tick of 1.00
    order.userId = 7;
    order.brokerId = "M0002";
    host.PlaceOrder(order);
    EXPECT_TRUE(PumpUntil([&] { return grid->GetItemText(watch->RowAtPosition(2), 11) == "99.00"; }));
    EXPECT_EQ(grid->GetItemText(watch->RowAtPosition(2), 9), "100");
}

// A contract the host has not traded today: the day's volume and close are known (the market's
// picture stored them), the host's answer to the typed row's refresh carries no last price. The
// row shows none, and no change against the close made up from it.
TEST_F(WatchEntry, ATypedContractWithoutATradeShowsNoMadeUpLastPriceOrChange) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    host.EditMarketData(future.lToken, 1, [](testhost::TokenMarketData& d) {
        d.volume = 9650;
        d.close = 10000;
        d.high = 10100;
        d.low = 9900;
    });
    ASSERT_TRUE(host.BroadcastMarketData(7208, {future.lToken}));
    // The store of the market's pictures has it.
    ASSERT_TRUE(PumpUntil([&] {
        ldb_market_info info{};
        return gApp.m_pDB->GetMarketInfoRecord({future.lToken, 1, 0}, &info) == 0 && info.VolTradedToday == 9650;
    }));
    host.SetRequestHandler([](testhost::CTestHost& h, const testhost::ReceivedFrame& f) {
        if (f.Code() != 1130 || f.body.size() != 46) return;
        const auto token = static_cast<int32_t>(ReadBE32(f.body.data() + 40));
        const auto kind = static_cast<int16_t>(ReadBE16(f.body.data() + 44));
        h.Reply(f, testhost::BuildRefreshAnswer(h.MarketData(token, kind)));
    });
    F4At(2);
    ASSERT_TRUE(grid->IsEditing());
    Press(Qt::Key_Tab);
    TypeText(Text(future.cSymbol, sizeof future.cSymbol));
    Press(Qt::Key_Tab);
    TypeText(DateText(future.lExpiryDate));
    Press(Qt::Key_Return);
    ASSERT_EQ(RowToken(2), future.lToken);
    const int row = watch->RowAtPosition(2);
    // The answer applied: the update indicator's '?' of the new row is gone.
    ASSERT_TRUE(PumpUntil([&] { return grid->GetItemText(row, 8) == " "; }));
    EXPECT_EQ(grid->GetItemText(row, 21), "9650");
    EXPECT_EQ(grid->GetItemText(row, 27), "101.00");
    EXPECT_EQ(grid->GetItemText(row, 15), "");  // LTP
    EXPECT_EQ(grid->GetItemText(row, 24), "");  // Price Change
    EXPECT_EQ(grid->GetItemText(row, 23), "");  // % Price Change
    // The first trade fills them.
    host.SetMarketDataFeed(true);
    host.RecordTrade(future.lToken, 10200, 50);
    ASSERT_TRUE(PumpUntil([&] { return grid->GetItemText(row, 15) == "102.00"; }));
    EXPECT_TRUE(PumpUntil([&] { return grid->GetItemText(row, 24) == "2.00"; })) << grid->GetItemText(row, 24);
}

// The logon's self-trade prevention box, a real one answered with Return, takes the keyboard from
// the main window. In a real X server without anything to activate it again, the editors never
// got the focus (so never selected their placeholders) and the keys went to the main window's
// focus widget: "AURIVA" became "SYMBOLAURI". Offscreen the closed box leaves no active window
// either; the keys go where the X server sends them. Where the order-entry defaults dialog exists,
// Return on the box is its Yes: the dialog opens, and Escape closes it before the dealer types.
class WatchEntryAfterTheBox : public WatchEntry, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        WatchEntry::SetUp();
        if (GetParam()) COrderEntryDefault::Install();
    }
    void TearDown() override {
        VEVARORADEre::SetCommandTarget(ID_ORDER_ENTRY_DEFAULT, {});
        WatchEntry::TearDown();
    }
};

INSTANTIATE_TEST_SUITE_P(DefaultsDialog, WatchEntryAfterTheBox, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Opened" : "Absent"; });

TEST_P(WatchEntryAfterTheBox, ATypedSymbolReplacesItsPlaceholder) {
    const bool withDefaultsDialog = GetParam();
    spec.orderEntryContracts = true;
    host.SetMarket(testhost::BuildHostMarket(spec));
    platform::ClearMessageBoxHook();
    // Real boxes here: the dealer's timer presses their buttons.
    platform::MessageBoxAnswerFn fallback = platform::SetMessageBoxFallback(nullptr);
    std::vector<std::string> answered;
    bool dialogClosed = false;
    QTimer dealer;
    QObject::connect(&dealer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            answered.push_back(box->text().toStdString());
            QTest::keyClick(box, Qt::Key_Return);
        } else if (modal != nullptr && modal->isVisible()) {
            QWidget* to = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : modal;
            QTest::keyClick(to, Qt::Key_Escape);
            dialogClosed = true;
        }
    });
    dealer.start(50);
    ASSERT_TRUE(LogOn());
    dealer.stop();
    platform::SetMessageBoxFallback(std::move(fallback));
    platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
    // (A test's home has no folder for the prevention log: that box comes second.)
    ASSERT_GE(answered.size(), 1u);
    EXPECT_NE(answered[0].find("Self Trade Prevention"), std::string::npos) << answered[0];
    EXPECT_EQ(dialogClosed, withDefaultsDialog);
    watch = Watch(0);
    ASSERT_NE(watch, nullptr);
    grid = watch->GetGrid();
    // The window takes the keyboard back through the platform's activation, which comes as an
    // event: the dealer's first key follows it.
    ASSERT_TRUE(PumpUntil([] { return QApplication::activeWindow() != nullptr; }));
    // The keyboard's keys reach the window's focus widget, active or not.
    const auto key = [&](int k) {
        QWidget* to = QApplication::focusWidget();
        if (to == nullptr) to = main->MainWindow()->focusWidget();
        ASSERT_NE(to, nullptr);
        QTest::keyClick(to, static_cast<Qt::Key>(k));
        platform::PumpMessages();
    };
    grid->SelectRow(watch->RowAtPosition(2), 1);
    key(Qt::Key_F4);
    ASSERT_TRUE(grid->IsEditing());
    key(Qt::Key_Tab);
    for (char c : std::string("AURIVA")) key(c);
    EXPECT_EQ(Upper(EditorText(1)), "AURIVA");
    EndEditing();
}

// The typed entry's edge cases, one logon: each case starts from an empty row 5 with nothing edited.
TEST_F(WatchEntry, EdgeCasesOfTheTypedEntry) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    const int row = watch->RowAtPosition(5);
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"F4 on a spread or an asset row does nothing",
         [&] {
             // The rows as the spread and asset pages put them there.
             const testhost::GeneratedMarket market = testhost::GenerateMarket(spec);
             ASSERT_FALSE(market.spreads.empty());
             const TOKEN_ITEM_SPD_DATA spread{market.spreads[0].first, market.spreads[0].second, 1};
             grid->SelectRow(row, 1);
             ASSERT_TRUE(CMarketWatch::PostListItems(watch->GetSafeHwnd(), WM_MW_ADD_SPREADS, &spread, 1));
             platform::PumpMessages();
             const int32_t asset = 1;
             grid->SelectRow(watch->RowAtPosition(6), 1);
             ASSERT_TRUE(CMarketWatch::PostAssetTokens(watch->GetSafeHwnd(), &asset, 1));
             platform::PumpMessages();
             ASSERT_EQ(grid->GetRowData(row, kMwAttrKind) & 0xF, 5);
             ASSERT_EQ(grid->GetRowData(watch->RowAtPosition(6), kMwAttrKind) & 0xF, 6);
             for (int position : {5, 6}) {
                 F4At(position);
                 EXPECT_FALSE(grid->IsEditing()) << position;
                 EXPECT_NE(grid->GetRowData(watch->RowAtPosition(position), kMwAttrToken), 0) << position;
             }
             ASSERT_EQ(watch->ClearRow(row), row);
             ASSERT_EQ(watch->ClearRow(watch->RowAtPosition(6)), watch->RowAtPosition(6));
         }},
        {"an options instrument typed fills and opens its editors at once",
         [&] {
             F4At(5);
             TypeInstrument("O");
             EXPECT_EQ(EditorText(0), "OPTIDX");
             // The strike editor takes numbers only: its placeholder shows as an empty strike.
             EXPECT_EQ(EditorText(3), "");
             EXPECT_EQ(EditorText(4), "CA");
             EXPECT_EQ(EditorText(5), "0");
             for (int column : {2, 3, 4, 5}) EXPECT_TRUE(Editor(column)->IsWindowEnabled()) << column;
             // Back to a future: the option editors close again.
             Press(Qt::Key_Down);
             TypeInstrument("FUTID");
             EXPECT_FALSE(Editor(3)->IsWindowEnabled());
             EXPECT_EQ(EditorText(4), "");
         }},
        {"Enter on the symbol placeholder keeps editing and points at the symbol",
         [&] {
             F4At(5);
             TypeInstrument("FUTID");
             Press(Qt::Key_Return);
             EXPECT_TRUE(grid->IsEditing());
             EXPECT_TRUE(Focused(1));
             EXPECT_EQ(RowToken(5), 0);
         }},
        {"Enter on an option's placeholders points at the symbol, whatever case the placeholder shows in",
         [&] {
             F4At(5);
             TypeInstrument("O");
             Press(Qt::Key_Return);
             EXPECT_TRUE(grid->IsEditing());
             EXPECT_TRUE(Focused(1));
         }},
        {"Enter on the strike placeholder of an option points at the strike",
         [&] {
             F4At(5);
             TypeInstrument("O");
             Press(Qt::Key_Tab);
             TypeText(Text(option.cSymbol, sizeof option.cSymbol));
             Press(Qt::Key_Tab);
             TypeText(DateText(option.lExpiryDate));
             Press(Qt::Key_Return);
             EXPECT_TRUE(grid->IsEditing());
             EXPECT_TRUE(Focused(3));
         }},
        {"a contract that does not exist leaves the editors open with the notice",
         [&] {
             F4At(5);
             TypeInstrument("FUTID");
             Press(Qt::Key_Tab);
             TypeText("NOSUCH");
             Press(Qt::Key_Tab);
             TypeText(DateText(future.lExpiryDate));
             Press(Qt::Key_Return);
             EXPECT_TRUE(grid->IsEditing());
             EXPECT_EQ(grid->GetItemText(row, 8), CMarketWatch::kDoesNotExist);
             // Centred over a span that runs past the window's edge, it is still seen.
             EXPECT_GT(ShownTextPixels(grid, row, 8), 20) << "the notice is drawn where nobody sees it";
             // Leaving the entry takes the notice away.
             EndEditing();
             EXPECT_EQ(grid->GetItemText(row, 8), "");
         }},
        {"the first Escape opens the short-descriptor editor, the second ends editing",
         [&] {
             F4At(5);
             Press(Qt::Key_Escape);
             ASSERT_TRUE(grid->IsEditing());
             EXPECT_FALSE(Editor(0)->IsWindowVisible());
             EXPECT_FALSE(Editor(2)->IsWindowVisible());
             EXPECT_TRUE(Editor(1)->IsWindowVisible());
             EXPECT_TRUE(Focused(1));
             RECT r{};
             Editor(1)->GetWindowRect(&r);
             grid->ScreenToClient(&r);
             EXPECT_EQ(r.right, CMarketWatch::kDescriptorEditorRight);
             // Tab stays in the one editor.
             Press(Qt::Key_Tab);
             EXPECT_TRUE(Focused(1));
             Press(Qt::Key_Escape);
             EXPECT_FALSE(grid->IsEditing());
             EXPECT_EQ(RowToken(5), 0);
         }},
        {"an unknown short descriptor is told and nothing is added",
         [&] {
             F4At(5);
             Press(Qt::Key_Escape);
             platform::ClearMessageBoxRecords();
             TypeText("NOBODY");
             Press(Qt::Key_Return);
             EXPECT_EQ(BoxTexts(), std::vector<std::string>{CMarketWatch::kNoDescriptor});
             EXPECT_TRUE(grid->IsEditing());
             EXPECT_EQ(RowToken(5), 0);
         }},
        {"a descriptor the writer just stored in market 1 is found at once",
         [&] {
             ASSERT_EQ(gApp.m_pDB->AddOrRewriteSecDes(1, option.lToken, "MYOPT", 1), 0);
             F4At(5);
             Press(Qt::Key_Escape);
             TypeText("MYOPT");
             Press(Qt::Key_Return);
             EXPECT_FALSE(grid->IsEditing());
             EXPECT_EQ(RowToken(5), option.lToken);
             // The row's own descriptor is what the editor offers next time.
             F4At(5);
             Press(Qt::Key_Escape);
             EXPECT_EQ(EditorText(1), "MYOPT");
             EndEditing();
             ASSERT_EQ(watch->ClearRow(row), row);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        ASSERT_NO_FATAL_FAILURE(EndEditing());
    }
}

TEST_F(WatchEntry, TheNameListFollowsTheDescriptorWriterAndTheEditorCompletesFromIt) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    // Stored by the writer: the list has it without a refill.
    ASSERT_EQ(gApp.m_pDB->AddOrRewriteSecDes(1, future.lToken, "GOLDA", 1), 0);
    ASSERT_EQ(gApp.m_NameList, std::vector<std::string>{"GOLDA"});
    // Renamed by the writer: the list follows without a refill.
    EXPECT_EQ(gApp.m_pDB->AddOrRewriteSecDes(1, future.lToken, "GOLDB", 1), 6);
    EXPECT_EQ(gApp.m_NameList, std::vector<std::string>{"GOLDB"});
    // The short-descriptor editor completes the typed start from it.
    F4At(0);
    Press(Qt::Key_Escape);
    TypeText("GO");
    EXPECT_EQ(EditorText(1), "GOLDB");
    Press(Qt::Key_Return);
    EXPECT_EQ(RowToken(0), future.lToken);
    // Deleted by the writer: gone from the list.
    EXPECT_EQ(gApp.m_pDB->DeleteLDBSecDes(1, future.lToken, 1), 0);
    EXPECT_TRUE(gApp.m_NameList.empty());
}

TEST_F(WatchEntry, AnInstrumentOfType100OrBelowCompletesWithoutASeriesEditor) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithContracts());
    ldb_security_info cash{};
    ASSERT_EQ(gApp.m_pDB->GetSecurityByToken(70007, &cash), 0) << "the host's equity-like contract";
    // The security list puts it at position 1; Insert there opens an empty row before it with the
    // editors filled from it.
    CSecurityListStandIn list;
    list.Select({cash.lToken});
    grid->SelectRow(watch->RowAtPosition(1), 1);
    ASSERT_TRUE(::PostMessage(watch->GetSafeHwnd(), WM_ADD_SECURITIES_TO_MW, 0, 0));
    platform::PumpMessages();
    ASSERT_EQ(RowToken(1), cash.lToken);
    list.Select({});
    QApplication::setActiveWindow(main->MainWindow());
    grid->SelectRow(watch->RowAtPosition(1), 1);
    grid->SetFocus();
    Press(Qt::Key_Insert, Qt::NoModifier, grid->GetSafeWidget());
    ASSERT_TRUE(grid->IsEditing());
    EXPECT_EQ(grid->GetRowDisplayIndex(grid->GetEditingRow()), 1);
    EXPECT_EQ(RowToken(2), cash.lToken);
    EXPECT_EQ(EditorText(0), "EQUITY");
    EXPECT_EQ(EditorText(1), "CASHIVA");
    // No expiry for such an instrument, and no editor for a series.
    EXPECT_FALSE(Editor(2)->IsWindowEnabled());
    platform::ClearMessageBoxRecords();
    Press(Qt::Key_Return);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(RowToken(1), cash.lToken);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{CMarketWatch::kAlreadySetUp});
}
