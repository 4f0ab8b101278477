// The "DB SnapShot" dialog as the dealer meets it: dealer 25 logs on through the logon window,
// Ctrl+PgDn goes through the frame's keys, the form is filled by clicks and typing, the test host's
// market-by-price broadcasts reach the store through the real channel, and the dialog's timers
// fall due by the fake clock.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QProcess>
#include <QComboBox>
#include <QTest>
#include <QTreeView>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backup/dbsnapshot.h"
#include "inquiry/assetwindow.h"
#include "marketwatch/marketwatch.h"
#include "marketwatch/mktwatchdbhandler.h"
#include "core/utility.h"
#include "core/wire.h"
#include "ldb/masterreadkeys.h"
#include "ldb/razevurodb.h"
#include "platform/clock.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/imagelist.h"
#include "platform/oledragdrop.h"
#include "platform/paths.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "testhost/marketdata.h"
#include "tests/backup/backup_run.h"
#include "tests/common/child_session.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/dialog_clicks.h"
#include "tests/common/file_size_limit.h"
#include "tests/common/temp_home.h"
#include "tests/common/pump_until.h"
#include "tests/marketwatch/mw_broadcast.h"
#include "tests/orders/order_app_fixture.h"
#include "tests/shell/shell_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace resources;
using backuptest::Fields;
using backuptest::ReadBytes;
using backuptest::SplitLines;

constexpr int32_t kUnderlying = 1;  // an underlying of the generated market (token up to 1000)
constexpr int32_t kFuture = 1001;   // its first future
constexpr int32_t kCall = 1002;     // the future's call at 95.50

class SnapshotTest : public shelltest::WithMenuCommands<orderstest::OrderAppFixture> {
protected:
    void SetUp() override {
        // The logon's market watch brings the store of the open interest broadcasts with it.
        CMarketWatch::Register();
        CMktWatchDBHandler::Register();
        CAssetWindow::Register();  // the logon's asset board stores the underlyings' broadcasts
        WithMenuCommands::SetUp();
        if (HasFatalFailure()) return;
        app->InstallMessageFilter();
        CDBSnapShot::Install();
        platform::SetMessageBoxHook([this](const platform::MessageBoxRecord& r) {
            boxes.push_back(r);
            return IDOK;
        });
        testhost::MarketSpec spec;
        spec.assets = 2;
        spec.expiries = 1;
        spec.strikes = 1;
        spec.firstStrike = 9550;
        market = testhost::BuildHostMarket(spec);
        backuptest::ExpiriesAtTheirTimeOfDay(market);
        host.SetMarket(market);
    }
    void TearDown() override {
        if (CDBSnapShot* d = CDBSnapShot::Instance()) d->DestroyWindow();
        platform::PumpMessages();
        platform::SetMessageBoxHook(nullptr);
        platform::SetDragDropHook(nullptr);
        platform::SetFileDialogHook(nullptr);
        platform::ClearFakeClock();
        VEVARORADEre::SetCommandTarget(ID_DB_SNAPSHOT, {});
        broadcast.Close();
        WithMenuCommands::TearDown();
        for (const char* name : {"CMarketWatch", "CMktWatchDBHandler"}) CAppFactory::UnregisterClass(name);
        CAssetWindow::Unregister();
    }

    void LogOnAndListen() {
        ASSERT_NO_FATAL_FAILURE(LogOn());
        broadcast.Open(host);
        QApplication::setActiveWindow(main->MainWindow());
    }
    // Ctrl+PgDn in the main window; the dialog there is afterwards.
    CDBSnapShot* PressCtrlPgDn() {
        QApplication::setActiveWindow(main->MainWindow());
        EXPECT_TRUE(dealerkeys::Press(main->MainWindow(), Qt::Key_PageDown, Qt::ControlModifier));
        platform::PumpMessages();
        // The window shown comes to the front, as a window manager brings it.
        if (CDBSnapShot* shown = CDBSnapShot::Instance(); shown != nullptr && shown->IsWindowVisible())
            QApplication::setActiveWindow(shown->GetSafeWidget()->window());
        platform::PumpMessages();
        return CDBSnapShot::Instance();
    }
    QWidget* W(int id) const { return d->GetDlgItem(id)->GetSafeWidget(); }
    void Click(int id) { dialogtest::Click(d, id); }
    void TypeInto(int id, const std::string& text) { dialogtest::Retype(d, id, text); }
    std::string Text(int id) const {
        std::string text;
        d->GetDlgItemText(id, text);
        return text;
    }
    bool Enabled(int id) const { return d->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    bool Checked(int id) const { return d->IsDlgButtonChecked(id) == BST_CHECKED; }
    SYSTEMTIME Picker(int id) const {
        SYSTEMTIME t{};
        dynamic_cast<CDateTimeCtrl*>(d->GetDlgItem(id))->GetTime(&t);
        return t;
    }
    // The time mask lets no invalid time be typed: the pickers are set as their arrows would.
    void SetPicker(int id, int a, int b) {
        SYSTEMTIME t = Picker(id);
        if (id == IDC_SNAP_INTERVAL) {
            t.wHour = 0;
            t.wMinute = static_cast<WORD>(a);
            t.wSecond = static_cast<WORD>(b);
        } else {
            t.wHour = static_cast<WORD>(a);
            t.wMinute = static_cast<WORD>(b);
            t.wSecond = 0;
        }
        dynamic_cast<CDateTimeCtrl*>(d->GetDlgItem(id))->SetTime(&t);
    }

    // From here the clocks move only when the test says, and the exchange's wall clock reads
    // hour:minute:second today.
    static void FreezeAt(int hour, int minute, int second) {
        const int64_t exchangeNow = gApp.m_Clock.ComputeExchangeTime();
        const int64_t wallNow = exchangeNow + kExchangeZoneOffset;
        const int64_t midnight = wallNow - wallNow % 86400;
        const int64_t target = midnight + hour * 3600 + minute * 60 + second - kExchangeZoneOffset;
        platform::FakeClock clock;
        clock.tickCount = GetTickCount();
        GetLocalTime(&clock.localTime);
        clock.localTime.wMilliseconds = 0;
        clock.seconds = target - gApp.m_Clock.GetOffset();
        platform::SetFakeClock(clock);
        WaitForClockTick();
    }
    // The clock's own tick shows the new second before the store stamps a record with it.
    static void WaitForClockTick() {
        ASSERT_TRUE(PumpUntil([] { return gApp.m_Clock.GetCurrentTime() == gApp.m_Clock.ComputeExchangeTime(); }));
    }
    static void Advance(DWORD ms) {
        platform::AdvanceFakeClock(ms);
        platform::PumpMessages();
        WaitForClockTick();
    }

    static std::string UserFolder() { return CUtility::GetPath(1, 3); }
    static std::string Today() {
        const time_t wall = static_cast<time_t>(gApp.m_Clock.ComputeExchangeTime() + kExchangeZoneOffset);
        struct tm t {};
        gmtime_r(&wall, &t);
        char text[16];
        std::strftime(text, sizeof text, "%d%b%Y", &t);
        return text;
    }
    static fs::path SnapshotFile(const std::string& prefix = "CD_MBPData_") {
        return CUtility::ToLocalPath(UserFolder() + "\\" + prefix + Today() + ".csv");
    }
    // The file's lines without their CR LF.
    static std::vector<std::string> FileLines(const std::string& prefix = "CD_MBPData_") {
        std::vector<std::string> lines = SplitLines(ReadBytes(SnapshotFile(prefix)));
        for (std::string& l : lines)
            if (!l.empty() && l.back() == '\r') l.pop_back();
        return lines;
    }

    // The host's picture of token in a market kind, broadcast as 7208 and stored.
    void Quote(int32_t token, int16_t kind, int32_t price, int16_t book) {
        host.EditMarketData(token, kind, [&](testhost::TokenMarketData& m) {
            m.lastPrice = price;
            m.lastQuantity = 50;
            m.volume = 500;
            m.high = price + 100;
            m.low = price - 100;
            m.open = price - 50;
            m.close = 10000;
            for (int i = 0; i < testhost::kDepth; ++i) {
                m.buy[i] = {100 + i, price - 5 * (i + 1), 1};
                m.sell[i] = {200 + i, price + 5 * (i + 1), 2};
            }
        });
        ldb_market_info before{};
        const bool had = gApp.m_pDB->GetMarketInfoRecord({token, book, 0}, &before) == 0;
        ASSERT_TRUE(host.BroadcastMarketData(testhost::kCodeMarketByPrice, {token}, testhost::FeedLayout::CO, kind));
        ASSERT_TRUE(PumpUntil([&] {
            ldb_market_info now{};
            return gApp.m_pDB->GetMarketInfoRecord({token, book, 0}, &now) == 0 && now.LastTradedPrice == price &&
                   (!had || now.lStoreTime != before.lStoreTime || std::memcmp(&now, &before, sizeof now) != 0 ||
                    price == before.LastTradedPrice);
        })) << token << " book " << book;
        // The same values again: wait until the store has run (its stamp moves with the clock).
        platform::PumpMessages();
    }
    // The records a pass over every record writes: books 1, 5 and 6, then the assets.
    static size_t ExpectedLines() {
        LdbMarketInfoList all;
        gApp.m_pDB->ListMarketInfo(all, {}, 0);
        size_t n = 0;
        for (const auto& r : all)
            if (r->iMarketType == 1 || r->iMarketType == 5 || r->iMarketType == 6) ++n;
        std::map<int32_t, std::string> assets;
        int16_t count = 0;
        gApp.m_pDB->ListAssetRecords(assets, &count);
        return n + assets.size();
    }
    // The dialog opened and set for a run between start and end, every minute.
    void OpenForRun(int startHour, int startMinute, int endHour, int endMinute) {
        d = PressCtrlPgDn();
        ASSERT_NE(d, nullptr);
        SetPicker(IDC_SNAP_START_TIME, startHour, startMinute);
        SetPicker(IDC_SNAP_END_TIME, endHour, endMinute);
        SetPicker(IDC_SNAP_INTERVAL, 1, 0);
    }
    static std::vector<std::string> LinesOf(const std::vector<std::string>& lines, const std::string& symbolOrInstrument) {
        std::vector<std::string> out;
        for (const std::string& l : lines) {
            const std::vector<std::string> f = Fields(l);
            if (f.size() > 2 && (f[1] == symbolOrInstrument || f[2] == symbolOrInstrument)) out.push_back(l);
        }
        return out;
    }

    void Choose(int id, const std::string& entry) { dialogtest::Choose(d, id, entry); }
    CListCtrl* List(int id) const { return dynamic_cast<CListCtrl*>(d->GetDlgItem(id)); }
    std::vector<std::string> Row(int id, int row) const {
        std::vector<std::string> cells;
        for (int c = 0; c < 8; ++c) cells.push_back(List(id)->GetItemText(row, c));
        return cells;
    }
    std::vector<int32_t> Tokens(int id) const {
        std::vector<int32_t> out;
        for (int r = 0; r < List(id)->GetItemCount(); ++r)
            out.push_back(static_cast<int32_t>(static_cast<intptr_t>(List(id)->GetItemData(r))));
        return out;
    }
    void ClickRow(int id, int row, Qt::KeyboardModifiers modifiers = {}) { dialogtest::ClickRow(d, id, row, modifiers); }
    // The restriction box checked and every contract and asset searched.
    void SearchEverything() {
        if (!Checked(IDC_SNAP_SELECTED_ONLY)) Click(IDC_SNAP_SELECTED_ONLY);
        ASSERT_NO_FATAL_FAILURE(Choose(1047, "ALL"));
        Click(IDC_SNAP_SEARCH);
    }
    static void WriteFile(const std::string& windowsPath, const std::string& text) {
        std::ofstream(CUtility::ToLocalPath(windowsPath), std::ios::binary) << text;
    }
    const testhost::ContractLine& Contract(int32_t token) const {
        for (const testhost::ContractLine& c : market.contracts)
            if (c.token == token) return c;
        static testhost::ContractLine none;
        ADD_FAILURE() << "no contract " << token;
        return none;
    }

    CDBSnapShot* d = nullptr;
    std::vector<platform::MessageBoxRecord> boxes;
    mwtest::CLoopbackBroadcast broadcast;
};

TEST_F(SnapshotTest, CtrlPgDnOpensTheDialogOnceWithItsDefaults) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndListen());
    ASSERT_NO_FATAL_FAILURE(FreezeAt(10, 15, 30));
    d = PressCtrlPgDn();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsWindowVisible());
    std::string caption;
    d->GetWindowText(caption);
    EXPECT_EQ(caption, "DB SnapShot");
    const SYSTEMTIME start = Picker(IDC_SNAP_START_TIME), end = Picker(IDC_SNAP_END_TIME),
                     interval = Picker(IDC_SNAP_INTERVAL);
    EXPECT_EQ(start.wHour * 100 + start.wMinute, 1015);
    EXPECT_EQ(end.wHour * 100 + end.wMinute, 1700);
    EXPECT_EQ(interval.wMinute * 100 + interval.wSecond, 100);
    EXPECT_TRUE(Checked(IDC_SNAP_OVERWRITE));
    EXPECT_FALSE(Checked(IDC_SNAP_APPEND));
    EXPECT_FALSE(Checked(IDC_SNAP_SELECTED_ONLY));
    EXPECT_FALSE(Enabled(IDC_SNAP_SEARCH));
    EXPECT_FALSE(Enabled(1034));
    EXPECT_EQ(Text(IDC_SNAP_SECURITY_FILE), UserFolder() + "\\MBP_List.csv");
    EXPECT_EQ(Text(IDC_SNAP_CM_PATH), UserFolder() + "\\");
    EXPECT_EQ(Text(IDC_SNAP_CO_PATH), UserFolder() + "\\");
    EXPECT_FALSE(d->GetDlgItem(IDC_SNAP_CM_PATH)->IsWindowVisible());
    EXPECT_EQ(Text(IDOK), "&Start");
    EXPECT_EQ(PressCtrlPgDn(), d);  // the same dialog again
}

// A run: the first pass writes every contract of books 1, 5 and 6 and every asset once; a pass
// with nothing new, or the same values stored again, writes nothing; a changed price writes the
// contract's line alone.
TEST_F(SnapshotTest, APassWritesWhatChangedSinceTheLastLineOfEachContract) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndListen());
    ASSERT_NO_FATAL_FAILURE(FreezeAt(10, 0, 0));
    ASSERT_NO_FATAL_FAILURE(Quote(kFuture, 1, 10100, 1));
    ASSERT_NO_FATAL_FAILURE(Quote(kCall, 1, 320, 1));
    ASSERT_NO_FATAL_FAILURE(Quote(kFuture, 2, 10110, 5));
    ASSERT_NO_FATAL_FAILURE(Quote(kFuture, 3, 10120, 6));
    ASSERT_NO_FATAL_FAILURE(Quote(kCall, 4, 330, 7));  // an auction's picture: never written
    ASSERT_NO_FATAL_FAILURE(Quote(kUnderlying, 1, 10050, 1));
    const size_t expected = ExpectedLines();
    ASSERT_NO_FATAL_FAILURE(OpenForRun(9, 0, 17, 0));
    Click(IDOK);
    EXPECT_EQ(Text(IDOK), "&Stop");
    EXPECT_EQ(d->StatusText(), "Last Snapshot Taken at 10:00:00");
    std::vector<std::string> lines = FileLines();
    ASSERT_EQ(lines.size(), expected + 1) << ReadBytes(SnapshotFile());
    EXPECT_EQ(lines[0].rfind("TimeOfLogging,Instrument,Symbol,", 0), 0u);
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = Fields(lines[i]);
        EXPECT_NE(f[7], "7") << lines[i];
        EXPECT_EQ(f[0], "10:00:00");
    }
    const std::string raw = ReadBytes(SnapshotFile());
    EXPECT_EQ(raw.substr(raw.size() - 2), "\r\n");

    // Nothing new: no line.
    ASSERT_NO_FATAL_FAILURE(Advance(60000));
    EXPECT_EQ(FileLines().size(), expected + 1);
    EXPECT_EQ(d->StatusText(), "Last Snapshot Taken at 10:01:00");
    // The same values broadcast again: stored again, still no line.
    ASSERT_NO_FATAL_FAILURE(Advance(20000));
    ASSERT_NO_FATAL_FAILURE(Quote(kFuture, 1, 10100, 1));
    ASSERT_NO_FATAL_FAILURE(Advance(40000));
    EXPECT_EQ(FileLines().size(), expected + 1);
    // A changed price: its contract's line alone.
    ASSERT_NO_FATAL_FAILURE(Advance(20000));
    ASSERT_NO_FATAL_FAILURE(Quote(kFuture, 1, 10200, 1));
    ASSERT_NO_FATAL_FAILURE(Advance(40000));
    lines = FileLines();
    ASSERT_EQ(lines.size(), expected + 2);
    const std::vector<std::string> f = Fields(lines.back());
    EXPECT_EQ(f[0], "10:03:00");
    EXPECT_EQ(f[7], "1");
    EXPECT_EQ(f[12], "102.00");
}

// A change stored in the very second of a pass, after it, is not lost: the stamp then equals the
// last line's, and the values decide.
TEST_F(SnapshotTest, AChangeStoredInTheSecondOfAPassIsWrittenByTheNext) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndListen());
    ASSERT_NO_FATAL_FAILURE(FreezeAt(11, 0, 0));
    ASSERT_NO_FATAL_FAILURE(Quote(kFuture, 1, 10100, 1));
    const size_t expected = ExpectedLines();
    ASSERT_NO_FATAL_FAILURE(OpenForRun(9, 0, 17, 0));
    Click(IDOK);
    ASSERT_EQ(FileLines().size(), expected + 1);
    ASSERT_NO_FATAL_FAILURE(Quote(kFuture, 1, 10300, 1));  // the same second as the pass
    ASSERT_NO_FATAL_FAILURE(Advance(60000));
    const std::vector<std::string> lines = FileLines();
    ASSERT_EQ(lines.size(), expected + 2);
    EXPECT_EQ(Fields(lines.back())[12], "103.00");
}

TEST_F(SnapshotTest, TheScheduleWaitsForTheStartAndStopsAfterTheEnd) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndListen());
    ASSERT_NO_FATAL_FAILURE(FreezeAt(8, 58, 30));
    ASSERT_NO_FATAL_FAILURE(Quote(kFuture, 1, 10100, 1));
    ASSERT_NO_FATAL_FAILURE(OpenForRun(9, 0, 9, 3));
    Click(IDOK);
    EXPECT_EQ(d->StatusText(), "Waiting for start time....");
    EXPECT_EQ(Text(IDOK), "&Stop");
    EXPECT_FALSE(Enabled(IDC_SNAP_START_TIME));
    EXPECT_FALSE(fs::exists(SnapshotFile()));
    ASSERT_NO_FATAL_FAILURE(Advance(89000));
    EXPECT_FALSE(fs::exists(SnapshotFile()));
    ASSERT_NO_FATAL_FAILURE(Advance(1000));
    EXPECT_EQ(d->StatusText(), "Last Snapshot Taken at 09:00:00");
    const size_t first = FileLines().size();
    EXPECT_GT(first, 1u);

    // Exit during the run hides the dialog; the file keeps growing; Ctrl+PgDn shows it running.
    Click(IDCANCEL);
    EXPECT_FALSE(d->IsWindowVisible());
    EXPECT_EQ(CDBSnapShot::Instance(), d);
    ASSERT_NO_FATAL_FAILURE(Advance(30000));
    ASSERT_NO_FATAL_FAILURE(Quote(kFuture, 1, 10200, 1));
    ASSERT_NO_FATAL_FAILURE(Advance(30000));
    EXPECT_EQ(FileLines().size(), first + 1);
    EXPECT_EQ(PressCtrlPgDn(), d);
    EXPECT_TRUE(d->IsWindowVisible());
    EXPECT_EQ(Text(IDOK), "&Stop");

    // The pass at exactly the end time is written; the tick after it stops the run.
    ASSERT_NO_FATAL_FAILURE(Advance(60000));
    ASSERT_NO_FATAL_FAILURE(Advance(30000));
    ASSERT_NO_FATAL_FAILURE(Quote(kFuture, 1, 10300, 1));
    ASSERT_NO_FATAL_FAILURE(Advance(30000));
    std::vector<std::string> lines = FileLines();
    ASSERT_EQ(lines.size(), first + 2);
    EXPECT_EQ(Fields(lines.back())[0], "09:03:00");
    EXPECT_TRUE(d->Running());
    ASSERT_NO_FATAL_FAILURE(Quote(kFuture, 1, 10400, 1));
    ASSERT_NO_FATAL_FAILURE(Advance(60000));
    EXPECT_EQ(FileLines().size(), first + 2);
    EXPECT_FALSE(d->Running());
    EXPECT_EQ(d->StatusText(), "End Time Reached");
    EXPECT_EQ(Text(IDOK), "&Start");
    EXPECT_TRUE(Enabled(IDC_SNAP_START_TIME));

    // Start after the end time does nothing but say so.
    fs::remove(SnapshotFile());
    Click(IDOK);
    EXPECT_EQ(d->StatusText(), "End Time Reached");
    EXPECT_EQ(Text(IDOK), "&Start");
    EXPECT_FALSE(d->Running());
    EXPECT_FALSE(fs::exists(SnapshotFile()));
}

// Each refusal of Start in its order, with its caption, icon and the control it puts the focus in.
TEST_F(SnapshotTest, EachRefusalOfStartInItsOrder) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndListen());
    ASSERT_NO_FATAL_FAILURE(FreezeAt(10, 0, 0));
    d = PressCtrlPgDn();
    ASSERT_NE(d, nullptr);
    const std::string missing = "C:\\ZortCOData-KWL\\NoSuchFolder";
    struct Case {
        const char* what;
        std::function<void()> set;
        const char* text;
        const char* caption;
        UINT icon;
        int focus;
    };
    const auto valid = [&] {
        SetPicker(IDC_SNAP_START_TIME, 9, 0);
        SetPicker(IDC_SNAP_END_TIME, 17, 0);
        SetPicker(IDC_SNAP_INTERVAL, 1, 0);
        d->SetDlgItemText(IDC_SNAP_SECURITY_FILE, UserFolder() + "\\MBP_List.csv");
        d->SetDlgItemText(IDC_SNAP_CM_PATH, UserFolder() + "\\");
        d->SetDlgItemText(IDC_SNAP_CO_PATH, UserFolder() + "\\");
        if (Checked(IDC_SNAP_SELECTED_ONLY)) Click(IDC_SNAP_SELECTED_ONLY);
    };
    const Case cases[] = {
        {"start equal to end", [&] { SetPicker(IDC_SNAP_END_TIME, 9, 0); }, "End time should be more than Start time",
         "DB SnapShot", MB_ICONWARNING, IDC_SNAP_END_TIME},
        {"no interval", [&] { SetPicker(IDC_SNAP_INTERVAL, 0, 0); }, "Please enter a time interval", "DBSnapShot",
         MB_ICONWARNING, IDC_SNAP_INTERVAL},
        {"interval past the end",
         [&] {
             SetPicker(IDC_SNAP_END_TIME, 9, 1);
             SetPicker(IDC_SNAP_INTERVAL, 1, 1);
         },
         "Time interval invalid for specified start and end time", "DBSnapShot", MB_ICONWARNING, IDC_SNAP_INTERVAL},
        {"a file name without a folder", [&] { TypeInto(IDC_SNAP_SECURITY_FILE, "MBP_List.csv"); },
         "Invalid Security File Name", "DB SnapShot", MB_ICONWARNING, IDC_SNAP_SECURITY_FILE},
        {"a folder name only", [&] { TypeInto(IDC_SNAP_SECURITY_FILE, UserFolder() + "\\"); },
         "Invalid Security File Name", "DB SnapShot", MB_ICONWARNING, IDC_SNAP_SECURITY_FILE},
        {"a missing folder of the list", [&] { TypeInto(IDC_SNAP_SECURITY_FILE, missing + "\\MBP_List.csv"); },
         "The specified security file path does not exist.", "DB SnapShot", MB_ICONWARNING, IDC_SNAP_SECURITY_FILE},
        {"a missing derivatives folder", [&] { TypeInto(IDC_SNAP_CO_PATH, missing); },
         "The specified FNO path does not exist.", "DB SnapShot", MB_ICONWARNING, IDC_SNAP_CO_PATH},
        {"the restriction with no security", [&] { Click(IDC_SNAP_SELECTED_ONLY); },
         "Please select securities to snapshot", "DB SnapShot", MB_ICONERROR, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        valid();
        c.set();
        boxes.clear();
        Click(IDOK);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(boxes[0].type & 0xF0, c.icon);
        if (c.focus != 0) {
            EXPECT_EQ(CWidgetWnd::GetFocus(), d->GetDlgItem(c.focus));
        }
        EXPECT_FALSE(d->Running());
        EXPECT_EQ(Text(IDOK), "&Start");
    }
    // The hidden capital-market folder: a stale value falls back to the user folder, and Start goes on.
    valid();
    d->SetDlgItemText(IDC_SNAP_CM_PATH, missing);
    boxes.clear();
    Click(IDOK);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Text(IDC_SNAP_CM_PATH), UserFolder() + "\\");
    EXPECT_TRUE(d->Running());
}

// Each kind of line: a future with its open interest and depth, an option's strike, an
// underlying without expiry or open interest, an asset, and a capital-market record in its own
// file; append and overwrite; a line cut short by a killed terminal is dropped before appending.
TEST_F(SnapshotTest, EachKindOfContractHasItsLine) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndListen());
    ASSERT_NO_FATAL_FAILURE(FreezeAt(10, 0, 0));
    EXPECT_GT(host.PlaceOrder(backuptest::OtherMembersOrder(backuptest::DealerOrder(Contract(kFuture), 1, 10000))), 0);
    ASSERT_NO_FATAL_FAILURE(Quote(kFuture, 1, 10100, 1));
    host.SetOpenInterest(kFuture, 777);
    ASSERT_TRUE(PumpUntil([] {
        ldb_openinterest_info oi{};
        return gApp.m_pDB->GetOpenInterestRecord(kFuture, &oi) == 0 && oi.lOpenInterest == 777;
    }));
    ASSERT_NO_FATAL_FAILURE(Quote(kCall, 1, 320, 1));
    ASSERT_NO_FATAL_FAILURE(Quote(kUnderlying, 1, 10050, 1));
    // No host sends the capital market in this version: its record goes through the store.
    ldb_market_info cm{};
    cm.lToken = -7;
    cm.iMarketType = 1;
    cm.VolTradedToday = 900;
    cm.LastTradeQty = 9;
    cm.LastTradedPrice = 2550;
    cm.HighPrice = 2600;
    cm.LowPrice = 2500;
    cm.ClosingPrice = 2525;
    cm.OpenPrice = 2510;
    const int32_t level[2] = {static_cast<int32_t>(htonl(40)), static_cast<int32_t>(htonl(2545))};
    std::memcpy(cm.Depth[0], level, sizeof level);
    cm.lStoreTime = static_cast<int32_t>(gApp.m_Clock.GetCurrentTime());
    ASSERT_EQ(gApp.m_pDB->UpdateMktInfo(-7, 1, &cm, 1), 0);

    ASSERT_NO_FATAL_FAILURE(OpenForRun(9, 0, 17, 0));
    Click(IDOK);
    ASSERT_TRUE(d->Running());
    const std::vector<std::string> lines = FileLines();
    const auto one = [&](const std::string& instrument, const std::string& option) {
        for (const std::string& l : lines) {
            const std::vector<std::string> f = Fields(l);
            if (f.size() > 7 && f[1] == instrument && f[5] == option && f[7] == "1") return f;
        }
        ADD_FAILURE() << "no line of " << instrument << " " << option;
        return std::vector<std::string>(40);
    };
    std::vector<std::string> f = one("FUTIDX", "XX");
    EXPECT_EQ(f.size(), 37u);
    EXPECT_EQ(f[4], "XX");
    EXPECT_EQ(f[3].size(), 9u);
    EXPECT_EQ(f[15], "100.00");  // the best buy, from network order
    EXPECT_EQ(f[16], "50");
    EXPECT_EQ(f[35], "");
    EXPECT_EQ(f[36], "777");
    f = one("OPTIDX", "CE");
    EXPECT_EQ(f.size(), 37u);
    EXPECT_EQ(f[4], "  95.50");
    EXPECT_EQ(f[36], "0");  // no open interest record
    f = one("INDEX", "XX");
    EXPECT_EQ(f.size(), 36u);
    EXPECT_EQ(f[3], "");  // no expiry
    EXPECT_EQ(f[12], "100.50");
    const std::vector<std::string> assets = LinesOf(lines, "ASSET");
    ASSERT_EQ(assets.size(), 2u);
    for (const std::string& a : assets) {
        const std::vector<std::string> af = Fields(a);
        ASSERT_EQ(af.size(), 37u) << a;
        for (int i : {3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 16, 17, 24, 26, 36}) EXPECT_EQ(af[static_cast<size_t>(i)], "XX") << i;
    }
    const std::vector<std::string> cmLines = FileLines("FCM_MBPData_");
    ASSERT_EQ(cmLines.size(), 2u);
    EXPECT_EQ(cmLines[0].rfind("TimeOfLogging,Symbol,Series,BookType,", 0), 0u);
    f = Fields(cmLines[1]);
    EXPECT_EQ(f.size(), 32u);
    EXPECT_EQ(f[3], "1");
    EXPECT_EQ(f[4], "900");
    EXPECT_EQ(f[8], "25.50");
    EXPECT_EQ(f[11], "25.45");
    EXPECT_EQ(f[12], "40");

    // Append: whole lines of the earlier run stay, a cut last line goes, no second header.
    Click(IDOK);
    ASSERT_FALSE(d->Running());
    const std::string before = ReadBytes(SnapshotFile());
    std::ofstream(SnapshotFile(), std::ios::binary | std::ios::app) << "10:00:00,FUTIDX,CUT";
    Click(IDC_SNAP_APPEND);
    Click(IDOK);
    std::string after = ReadBytes(SnapshotFile());
    EXPECT_EQ(after.rfind(before, 0), 0u);
    EXPECT_EQ(after.find("CUT"), std::string::npos);
    EXPECT_EQ(after.find("TimeOfLogging", 1), std::string::npos);
    EXPECT_EQ(SplitLines(after).size(), 2 * lines.size() - 1);
    // Overwrite: the old content goes.
    Click(IDOK);
    Click(IDC_SNAP_OVERWRITE);
    Click(IDOK);
    after = ReadBytes(SnapshotFile());
    EXPECT_EQ(SplitLines(after).size(), lines.size());
    size_t lf = 0;
    for (size_t at = after.find('\n'); at != std::string::npos; at = after.find('\n', at + 1), ++lf)
        EXPECT_EQ(after[at - 1], '\r');
    EXPECT_EQ(lf, lines.size());
}

// The security list: a search of everything lists each contract once as "N", no token from 1 to
// 1000, then every asset; an asset search by part of its name; adding and removing with their
// counts; the file saved and loaded again; and the settings kept for the next dialog.
TEST_F(SnapshotTest, TheSecurityListIsSearchedKeptInItsFileAndRestricted) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndListen());
    ASSERT_NO_FATAL_FAILURE(FreezeAt(10, 0, 0));
    d = PressCtrlPgDn();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Text(1034), "NORMAL");
    ASSERT_NO_FATAL_FAILURE(SearchEverything());
    std::vector<int32_t> derivatives;
    for (const testhost::ContractLine& c : market.contracts)
        if (c.token > 1000 && c.deleteFlag != 'Y') derivatives.push_back(c.token);
    std::map<int32_t, std::string> assets;
    int16_t count = 0;
    gApp.m_pDB->ListAssetRecords(assets, &count);
    const std::vector<int32_t> found = Tokens(IDC_SNAP_RESULTS);
    ASSERT_EQ(found.size(), derivatives.size() + assets.size());
    for (size_t r = 0; r < found.size(); ++r) {
        const std::vector<std::string> row = Row(IDC_SNAP_RESULTS, static_cast<int>(r));
        EXPECT_EQ(row[0], "N");
        if (r < derivatives.size()) {
            EXPECT_GT(found[r], 1000);
        } else {
            EXPECT_EQ(row[1], "ASSET");
        }
    }
    EXPECT_TRUE(Enabled(IDC_SNAP_ADD_ALL));

    // Assets by part of their name.
    ASSERT_NO_FATAL_FAILURE(Choose(1047, "ASSET"));
    TypeInto(1040, "LPH");
    Click(IDC_SNAP_SEARCH);
    ASSERT_EQ(List(IDC_SNAP_RESULTS)->GetItemCount(), 1);
    EXPECT_EQ(Row(IDC_SNAP_RESULTS, 0), (std::vector<std::string>{"N", "ASSET", "ALPHA", "", "", "", "", ""}));

    // Add, then the same again; Remove All twice.
    ASSERT_NO_FATAL_FAILURE(Choose(1047, "ALL"));
    Click(IDC_SNAP_SEARCH);
    Click(IDC_SNAP_ADD_ALL);
    EXPECT_EQ(d->StatusText(), std::to_string(found.size()) + " Item(s) Added");
    ClickRow(IDC_SNAP_RESULTS, 0);
    Click(IDC_SNAP_ADD);
    EXPECT_EQ(d->StatusText(), "0 Item(s) Added");
    EXPECT_EQ(Tokens(IDC_SNAP_SELECTED), found);
    EXPECT_TRUE(Enabled(IDC_SNAP_REMOVE_ALL));

    // Saved and loaded back whole.
    Click(IDC_SNAP_SAVE_FILE);
    EXPECT_EQ(d->StatusText(), "Security File Saved");
    const std::string listFile = UserFolder() + "\\MBP_List.csv";
    const std::vector<std::string> saved = SplitLines(ReadBytes(CUtility::ToLocalPath(listFile)));
    ASSERT_EQ(saved.size(), found.size() + 1);
    EXPECT_EQ(saved[0], "Market, Instrument, Symbol, Series, Expiry Date, Strike Price, Option Type, Name\r");
    bool call = false;
    for (const std::string& line : saved)
        if (line.find(",OPTIDX,ALPHA,XX,") != std::string::npos && line.find(",  95.50,CE,") != std::string::npos) call = true;
    EXPECT_TRUE(call);
    EXPECT_EQ(saved.back().rfind("N,ASSET,BETA,XX,XX,XX,XX,XX", 0), 0u) << saved.back();
    const std::vector<std::vector<std::string>> rowsBefore = [&] {
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < List(IDC_SNAP_SELECTED)->GetItemCount(); ++r) rows.push_back(Row(IDC_SNAP_SELECTED, r));
        return rows;
    }();
    Click(IDC_SNAP_REMOVE_ALL);
    EXPECT_EQ(d->StatusText(), std::to_string(found.size()) + " Item(s) Removed");
    EXPECT_FALSE(Enabled(IDC_SNAP_REMOVE_ALL));  // an empty list offers no Remove All
    // Reloaded whole: the contracts by their keys, the assets by their names.
    Click(IDC_SNAP_SELECTED_ONLY);
    Click(IDC_SNAP_SELECTED_ONLY);
    std::vector<int32_t> reloaded = Tokens(IDC_SNAP_SELECTED);
    EXPECT_EQ(reloaded, found);
    for (size_t r = 0; r < reloaded.size(); ++r) EXPECT_EQ(Row(IDC_SNAP_SELECTED, static_cast<int>(r)), rowsBefore[r]);

    // The index records come from the index broadcasts' store: one written through it, named as the
    // logon's index map names the underlying's broadcast.
    ldb_index_info index{};
    std::snprintf(index.cIndexName, sizeof index.cIndexName, "%s", "ALPHA");
    index.lIndexToken = kUnderlying;
    ASSERT_EQ(gApp.m_pDB->InitialiseIndexDB(index), 0);
    // A file of the dealer's own: a name holding commas, the same contract twice, an unknown
    // letter, index rows, fields longer than their keys.
    const testhost::ContractLine& c = Contract(kCall);
    char expiry[16] = {};
    CUtility::FormatDateTime(c.expiry, expiry, nullptr);
    const std::string callLine = std::string("N,OPTIDX,ALPHA,XX,") + expiry + ",95.50,CE,";
    const std::string own = "N,  F\r\n" + callLine + "A call, with commas, in its name\r\n" + callLine + "Again\r\n" +
                            "Z,FUTIDX,ALPHA,XX," + expiry + ",XX,XX,Unknown letter\r\n" +
                            "N,OPTIDXLONGER,ALPHA,XXY," + expiry + ",95.50,PEX,Cut to the key\r\n" +
                            "D,INDEX,NO SUCH INDEX,XX,XX,XX,XX,Unknown index\r\n" +
                            "D,index,alpha index,XX,XX,XX,XX,Index row\r\n";
    WriteFile(UserFolder() + "\\Own.csv", "header\r\n" + own.substr(own.find('\n') + 1));
    TypeInto(IDC_SNAP_SECURITY_FILE, UserFolder() + "\\Own.csv");
    QTest::keyClick(W(IDC_SNAP_SECURITY_FILE), Qt::Key_Tab);
    platform::PumpMessages();
    EXPECT_EQ(d->StatusText(), "Security File Loaded");
    ASSERT_GE(List(IDC_SNAP_SELECTED)->GetItemCount(), 1);
    EXPECT_EQ(Tokens(IDC_SNAP_SELECTED)[0], kCall);
    EXPECT_EQ(Row(IDC_SNAP_SELECTED, 0)[7], "A call, with commas, in its name");
    EXPECT_EQ(Row(IDC_SNAP_SELECTED, 0)[3], "");
    // The put's line, its fields cut to their keys' widths; the index found through its broadcast
    // map record, whatever the case; the second call, the unknown letter and the unknown index
    // are passed over.
    const int32_t put = kCall + 1;
    EXPECT_EQ(Tokens(IDC_SNAP_SELECTED), (std::vector<int32_t>{kCall, put, kUnderlying}));
    EXPECT_EQ(Row(IDC_SNAP_SELECTED, 2), (std::vector<std::string>{"D", "index", "alpha index", "", "", "", "", "Index row"}));

    // A file of its first line only.
    WriteFile(UserFolder() + "\\Empty.csv", "Market, Instrument, Symbol, Series, Expiry Date, Strike Price, Option Type, Name\r\n");
    TypeInto(IDC_SNAP_SECURITY_FILE, UserFolder() + "\\Empty.csv");
    QTest::keyClick(W(IDC_SNAP_SECURITY_FILE), Qt::Key_Tab);
    platform::PumpMessages();
    EXPECT_EQ(d->StatusText(), "Security File Loaded");
    EXPECT_EQ(List(IDC_SNAP_SELECTED)->GetItemCount(), 0);
    EXPECT_FALSE(Enabled(IDC_SNAP_REMOVE_ALL));

    // The settings: kept by Save File and read back by the next dialog.
    Click(IDC_SNAP_APPEND);
    SetPicker(IDC_SNAP_START_TIME, 9, 15);
    SetPicker(IDC_SNAP_END_TIME, 15, 30);
    SetPicker(IDC_SNAP_INTERVAL, 2, 30);
    Click(IDC_SNAP_SAVE_FILE);
    std::string stored;
    CAppRegistry().ReadUserValue("DBSnapShot", stored, 1);
    EXPECT_EQ(stored, "09:15|15:30|02:30|" + UserFolder() + "\\Empty.csv|" + UserFolder() + "\\|" + UserFolder() +
                          "\\|A|1");
    Click(IDCANCEL);
    EXPECT_EQ(CDBSnapShot::Instance(), nullptr);
    d = PressCtrlPgDn();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(Checked(IDC_SNAP_APPEND));
    EXPECT_TRUE(Checked(IDC_SNAP_SELECTED_ONLY));
    EXPECT_TRUE(Enabled(IDC_SNAP_SEARCH));
    EXPECT_EQ(Text(IDC_SNAP_SECURITY_FILE), UserFolder() + "\\Empty.csv");
    EXPECT_EQ(Picker(IDC_SNAP_INTERVAL).wMinute * 100 + Picker(IDC_SNAP_INTERVAL).wSecond, 230);
    EXPECT_EQ(Picker(IDC_SNAP_END_TIME).wHour * 100 + Picker(IDC_SNAP_END_TIME).wMinute, 1530);
}

// A drag of result rows: let go over the selected list it adds them (all, however many the
// image shows); let go elsewhere it adds nothing.
TEST_F(SnapshotTest, RowsDraggedOntoTheSelectedListAreAdded) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndListen());
    d = PressCtrlPgDn();
    ASSERT_NE(d, nullptr);
    ASSERT_NO_FATAL_FAILURE(SearchEverything());
    const int rows = List(IDC_SNAP_RESULTS)->GetItemCount();
    ASSERT_GE(rows, 7);
    POINT at{0, 0};
    platform::DRAG_IMAGE image{};
    platform::SetDragDropHook([&](const QMimeData&) {
        image = platform::GetDragImage();
        return platform::DragDropAnswer{d->GetSafeHwnd(), at, true};
    });
    const auto centreOf = [&](int id) {
        RECT r{};
        d->GetDlgItem(id)->GetWindowRect(&r);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        d->ScreenToClient(&p);
        return p;
    };
    const auto drag = [&] {
        auto* v = qobject_cast<QTreeView*>(W(IDC_SNAP_RESULTS));
        v->scrollTo(v->model()->index(0, 0));
        const QPoint from = v->visualRect(v->model()->index(0, 0)).center();
        QTest::mousePress(v->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(v->viewport(), from + QPoint(QApplication::startDragDistance() + 3, 0));
        QTest::mouseRelease(v->viewport(), Qt::LeftButton, Qt::NoModifier,
                            from + QPoint(QApplication::startDragDistance() + 3, 0));
        platform::PumpMessages();
    };
    const auto chooseSeven = [&] {
        ClickRow(IDC_SNAP_RESULTS, 0);
        for (int r = 1; r < 7; ++r) ClickRow(IDC_SNAP_RESULTS, r, Qt::ControlModifier);
    };
    chooseSeven();
    at = centreOf(IDC_SNAP_RESULTS);  // elsewhere
    drag();
    EXPECT_EQ(List(IDC_SNAP_SELECTED)->GetItemCount(), 0);
    chooseSeven();
    ASSERT_EQ(List(IDC_SNAP_RESULTS)->GetSelectedCount(), 7u);
    at = centreOf(IDC_SNAP_SELECTED);
    drag();
    EXPECT_EQ(List(IDC_SNAP_SELECTED)->GetItemCount(), 7);
    EXPECT_EQ(d->StatusText(), "7 Item(s) Added");
    EXPECT_GT(image.size.cy, 0);
}

// Assets: a name longer than a symbol (which the host's download cuts, so it is written through
// the store) is written whole; new prices give an asset's line again, from the store and from the
// host's underlying broadcast that the asset board stores; a burst of pictures of one contract
// between two passes gives one line, of the last.
TEST_F(SnapshotTest, AssetsAndBurstsBetweenTwoPasses) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndListen());
    ASSERT_NO_FATAL_FAILURE(FreezeAt(12, 0, 0));
    const auto stamp = [] { return static_cast<int32_t>(gApp.m_Clock.GetCurrentTime()); };
    ldb_asset_info asset{};
    std::snprintf(asset.cAssetName, sizeof asset.cAssetName, "%s", "LONGASSETNAME21");
    asset.lAssetToken = 30;
    asset.iAssetValueA = 2;
    asset.lLastUpdateTime = stamp();
    ASSERT_EQ(gApp.m_pDB->InitialiseAssetDB(asset, 0), 0);
    const auto quoteAsset = [&](int32_t last) {
        ldb_asset_info prices{};
        prices.lAssetToken = 30;
        prices.lLastUpdateTime = stamp();
        prices.lDealPrice = last;
        prices.lBidPrice = last + 5;  // the best sell, as the store keeps it
        prices.lAskPrice = last - 5;
        const int32_t close = 99900;
        std::memcpy(prices.cFiller4, &close, sizeof close);
        ASSERT_EQ(gApp.m_pDB->WriteAssetInfo(prices), 0);
    };
    ASSERT_NO_FATAL_FAILURE(quoteAsset(100000));
    ASSERT_NO_FATAL_FAILURE(Quote(kFuture, 1, 10100, 1));
    ASSERT_NO_FATAL_FAILURE(Advance(1000));
    ASSERT_NO_FATAL_FAILURE(OpenForRun(9, 0, 17, 0));
    Click(IDOK);
    std::vector<std::string> lines = LinesOf(FileLines(), "LONGASSETNAME21");
    ASSERT_EQ(lines.size(), 1u);
    std::vector<std::string> f = Fields(lines[0]);
    ASSERT_EQ(f.size(), 37u);
    EXPECT_EQ(f[1], "ASSET");
    EXPECT_EQ(f[12], "1000.00");
    EXPECT_EQ(f[13], "999.00");
    EXPECT_EQ(f[15], "999.95");
    EXPECT_EQ(f[25], "1000.05");

    const size_t before = FileLines().size();
    ASSERT_NO_FATAL_FAILURE(Advance(20000));
    ASSERT_NO_FATAL_FAILURE(quoteAsset(100100));
    // The first underlying's broadcast, which the asset board stores into its asset's record.
    testhost::IndexValue alpha;
    alpha.token = kUnderlying;
    alpha.buy = 10040;
    alpha.sell = 10060;
    alpha.value = 10050;
    alpha.close = 10000;
    ASSERT_TRUE(host.BroadcastIndex(alpha));
    ASSERT_TRUE(PumpUntil([] {
        ldb_asset_info a{};
        return gApp.m_pDB->ReadAssetInfo(kUnderlying, &a) == 0 && a.lDealPrice == 10050;
    }));
    for (int32_t price = 10110; price <= 10150; price += 10) ASSERT_NO_FATAL_FAILURE(Quote(kFuture, 1, price, 1));
    ASSERT_NO_FATAL_FAILURE(Advance(40000));
    lines = FileLines();
    ASSERT_EQ(lines.size(), before + 3);
    EXPECT_EQ(LinesOf(lines, "LONGASSETNAME21").size(), 2u);
    EXPECT_EQ(Fields(LinesOf(lines, "LONGASSETNAME21").back())[12], "1001.00");
    const std::vector<std::string> alphaLines = LinesOf(lines, "ALPHA");
    f = Fields(alphaLines.back());
    EXPECT_EQ(f[1], "ASSET");
    EXPECT_EQ(f[12], "100.50");
    EXPECT_EQ(f[13], "100.00");
    EXPECT_EQ(f[15], "100.40");
    EXPECT_EQ(f[25], "100.60");
    const std::vector<std::string> future = LinesOf(lines, "FUTIDX");
    EXPECT_EQ(Fields(future.back())[12], "101.50");
}

// The file and folder pickers answer paths of this machine, as the real dialogs do: the list file
// chosen in the save dialog is saved there and loaded while the run is restricted; the folder
// chosen for the derivatives file takes its separator; Start takes both and writes there.
TEST_F(SnapshotTest, TheFileAndFolderPickersFillTheirEdits) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndListen());
    ASSERT_NO_FATAL_FAILURE(FreezeAt(10, 0, 0));
    ASSERT_NO_FATAL_FAILURE(Quote(kFuture, 1, 10100, 1));
    ASSERT_NO_FATAL_FAILURE(OpenForRun(9, 0, 17, 0));
    ASSERT_NO_FATAL_FAILURE(SearchEverything());
    Click(IDC_SNAP_ADD_ALL);
    const fs::path picked = platform::RuntimeRoot() / "picked";
    fs::create_directories(picked);
    const std::string chosen = (picked / "Chosen.csv").string();
    d->SetDlgItemText(IDC_SNAP_SECURITY_FILE, chosen);
    Click(IDC_SNAP_SAVE_FILE);
    const size_t saved = Tokens(IDC_SNAP_SELECTED).size();
    ASSERT_EQ(SplitLines(ReadBytes(chosen)).size(), saved + 1);
    Click(IDC_SNAP_REMOVE_ALL);
    platform::FileDialogRequest asked;
    platform::SetFileDialogHook([&](const platform::FileDialogRequest& r) {
        asked = r;
        return platform::FileDialogAnswer{true, chosen, 1};
    });
    Click(IDC_SNAP_BROWSE_FILE);
    platform::SetFileDialogHook(nullptr);
    EXPECT_FALSE(asked.open);
    EXPECT_EQ(asked.defExt, "csv");
    EXPECT_EQ(asked.filter, "Comma Separated Value Files (*.csv)|*.csv||");
    EXPECT_EQ(Text(IDC_SNAP_SECURITY_FILE), chosen);
    EXPECT_EQ(d->StatusText(), "Security File Loaded");
    EXPECT_EQ(Tokens(IDC_SNAP_SELECTED).size(), saved);

    std::string title;
    platform::SetFolderDialogHook([&](const std::string& t, const std::string&) {
        title = t;
        return platform::FolderDialogAnswer{true, picked.string()};
    });
    d->SetDlgItemText(IDC_SNAP_CO_PATH, "");
    Click(IDC_SNAP_BROWSE_CO);
    platform::SetFolderDialogHook(nullptr);
    EXPECT_EQ(title, "Select F&&O Path");
    EXPECT_EQ(Text(IDC_SNAP_CO_PATH), picked.string() + "/");
    EXPECT_EQ(CWidgetWnd::GetFocus(), d->GetDlgItem(IDC_SNAP_APPEND));

    boxes.clear();
    Click(IDOK);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_TRUE(d->Running());
    const fs::path written = picked / ("CD_MBPData_" + Today() + ".csv");
    EXPECT_GT(SplitLines(ReadBytes(written)).size(), 1u);
    Click(IDOK);
    EXPECT_FALSE(d->Running());
}

// Save File on a disk that fills while the longer list is written: the list saved before stays
// whole, and nothing is left beside it.
TEST_F(SnapshotTest, ASecurityListThatCannotBeWrittenWholeLeavesTheOneSavedBefore) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndListen());
    d = PressCtrlPgDn();
    ASSERT_NE(d, nullptr);
    ASSERT_NO_FATAL_FAILURE(SearchEverything());
    ClickRow(IDC_SNAP_RESULTS, 0);
    Click(IDC_SNAP_ADD);
    Click(IDC_SNAP_SAVE_FILE);
    const fs::path listFile = CUtility::ToLocalPath(UserFolder() + "\\MBP_List.csv");
    const std::string before = ReadBytes(listFile);
    ASSERT_EQ(SplitLines(before).size(), 2u);
    Click(IDC_SNAP_ADD_ALL);
    ASSERT_GT(Tokens(IDC_SNAP_SELECTED).size(), 3u);

    EXPECT_EQ(0, fullfile::RunWithFileSizeLimit(before.size() + 16, [&] {
        Click(IDC_SNAP_SAVE_FILE);
        return 0;
    }));
    EXPECT_EQ(ReadBytes(listFile), before);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(listFile.parent_path()))
        if (e.path().filename().string().rfind("MBP_List", 0) == 0) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"MBP_List.csv"});

    Click(IDC_SNAP_SAVE_FILE);
    EXPECT_EQ(SplitLines(ReadBytes(listFile)).size(), Tokens(IDC_SNAP_SELECTED).size() + 1);
}

// A snapshot file that cannot be opened (a folder in its place, or another writer holding it)
// stops the run after its message; nothing is written over the other writer's file.
TEST_F(SnapshotTest, AFileThatCannotBeOpenedStopsTheRun) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndListen());
    ASSERT_NO_FATAL_FAILURE(FreezeAt(10, 0, 0));
    ASSERT_NO_FATAL_FAILURE(Quote(kFuture, 1, 10100, 1));
    ASSERT_NO_FATAL_FAILURE(OpenForRun(9, 0, 17, 0));
    const struct {
        const char* what;
        bool folder;
    } cases[] = {{"a folder in the file's place", true}, {"another writer holding the file", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(SnapshotFile());
        int held = -1;
        if (c.folder) {
            fs::create_directories(SnapshotFile());
        } else {
            std::ofstream(SnapshotFile(), std::ios::binary) << "kept\r\n";
            held = ::open(SnapshotFile().c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        }
        boxes.clear();
        Click(IDOK);
        // Once for the contracts and once more for the assets, which try the file again.
        ASSERT_EQ(boxes.size(), 2u);
        for (const auto& box : boxes) EXPECT_EQ(box.text, "Unable to open F&O snapshot file");
        EXPECT_FALSE(d->Running());
        EXPECT_EQ(Text(IDOK), "&Start");
        EXPECT_EQ(d->StatusText(), "");
        if (held >= 0) {
            EXPECT_EQ(ReadBytes(SnapshotFile()), "kept\r\n");
            ::close(held);
        }
    }
    fs::remove_all(SnapshotFile());
}

// Restricted to the security list, a run writes the lines of its rows alone: its contracts first,
// each in the book its market letter names, then its assets.
TEST_F(SnapshotTest, ARestrictedRunWritesTheListsContractsAlone) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndListen());
    ASSERT_NO_FATAL_FAILURE(FreezeAt(10, 0, 0));
    ASSERT_NO_FATAL_FAILURE(Quote(kFuture, 1, 10100, 1));
    ASSERT_NO_FATAL_FAILURE(Quote(kFuture, 3, 10120, 6));
    ASSERT_NO_FATAL_FAILURE(Quote(kCall, 1, 320, 1));
    ASSERT_NO_FATAL_FAILURE(OpenForRun(9, 0, 17, 0));
    ASSERT_NO_FATAL_FAILURE(SearchEverything());
    const std::vector<int32_t> found = Tokens(IDC_SNAP_RESULTS);
    const auto rowOf = [&](int32_t token, const std::string& instrument) {
        for (size_t r = 0; r < found.size(); ++r)
            if (found[r] == token && Row(IDC_SNAP_RESULTS, static_cast<int>(r))[1] == instrument) return static_cast<int>(r);
        ADD_FAILURE() << "no row of " << token;
        return 0;
    };
    ClickRow(IDC_SNAP_RESULTS, rowOf(kUnderlying, "ASSET"));
    ClickRow(IDC_SNAP_RESULTS, rowOf(kFuture, "FUTIDX"), Qt::ControlModifier);
    Click(IDC_SNAP_ADD);
    ASSERT_EQ(d->StatusText(), "2 Item(s) Added");
    Click(IDOK);
    ASSERT_TRUE(d->Running());
    const std::vector<std::string> lines = FileLines();
    ASSERT_EQ(lines.size(), 3u) << ReadBytes(SnapshotFile());
    std::vector<std::string> f = Fields(lines[1]);
    EXPECT_EQ(f[1], "FUTIDX");
    EXPECT_EQ(f[7], "1");
    EXPECT_EQ(Fields(lines[2])[1], "ASSET");
    EXPECT_EQ(Fields(lines[2])[2], "ALPHA");
    // Start wrote the list into its file first.
    EXPECT_EQ(SplitLines(ReadBytes(CUtility::ToLocalPath(UserFolder() + "\\MBP_List.csv"))).size(), 3u);
}

// ---- across a killed terminal ----
//
// Each terminal is this program run again as a child on one home folder, with its own test host
// on loopback broadcasting to it: it logs on, starts a run at 10:00 and tells each pass's status.
// It takes "tick" (a new price for the future, then a minute of its fake clock, so the timer
// makes a pass) and "stop-in-pass" (the next pass stops once its lines are made, says so and waits
// to be killed) on its standard input. ZORTCO_SNAPSHOT_KILL_MODE "append" starts the run in
// append mode.

constexpr const char* kSnapKillHomeVariable = "ZORTCO_SNAPSHOT_KILL_HOME";
constexpr const char* kSnapKillModeVariable = "ZORTCO_SNAPSHOT_KILL_MODE";
constexpr const char* kSnapKillTag = "snapshot-session: ";
// A deadline against a hang, not a timed assertion: a sanitizer build logs on slowly.
constexpr int kSnapKillDeadlineMs = 120000;

class SnapshotKillSession : public SnapshotTest {
protected:
    SnapshotKillSession() { childsession::UseSharedHome(kSnapKillHomeVariable, home.path()); }
    void SetUp() override {
        if (std::getenv(kSnapKillHomeVariable) == nullptr) GTEST_SKIP() << "a child of SnapshotAcrossAKill";
        SnapshotTest::SetUp();
    }
    void TearDown() override {
        if (std::getenv(kSnapKillHomeVariable) != nullptr) SnapshotTest::TearDown();
    }
    static void Say(const std::string& line) { childsession::Say(kSnapKillTag, line); }
};

TEST_F(SnapshotKillSession, TakesPassesUntilKilled) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndListen());
    ASSERT_NO_FATAL_FAILURE(FreezeAt(10, 0, 0));
    int32_t price = 10100;
    ASSERT_NO_FATAL_FAILURE(Quote(kFuture, 1, price, 1));
    ASSERT_NO_FATAL_FAILURE(Quote(kCall, 1, 320, 1));
    ASSERT_NO_FATAL_FAILURE(OpenForRun(9, 0, 17, 0));
    const char* mode = std::getenv(kSnapKillModeVariable);
    if (mode != nullptr && std::string(mode) == "append") Click(IDC_SNAP_APPEND);
    Click(IDOK);
    Say("file " + SnapshotFile().string());
    Say("ran " + d->StatusText());
    childsession::ServeCommands(10 * kSnapKillDeadlineMs, [&](const std::string& command) {
        if (command == "tick") {
            ASSERT_NO_FATAL_FAILURE(Advance(30000));
            price += 50;
            ASSERT_NO_FATAL_FAILURE(Quote(kFuture, 1, price, 1));
            ASSERT_NO_FATAL_FAILURE(Advance(30000));
            Say("ran " + d->StatusText());
        } else if (command == "stop-in-pass") {
            CDBSnapShot::SetLinesMadeForTests([] {
                Say("in pass");
                childsession::WaitToBeKilled();
            });
        }
    });
}

// One terminal run as a child.
class SnapshotTerminal : public childsession::ChildTerminal {
public:
    SnapshotTerminal(const fs::path& home, const std::string& mode) : ChildTerminal(kSnapKillDeadlineMs) {
        childsession::Start(process, {{kSnapKillHomeVariable, home.string()}, {kSnapKillModeVariable, mode}},
                            "SnapshotKillSession.TakesPassesUntilKilled");
    }
    std::string Next(const std::string& what) {
        return childsession::ReadUntil(process, kSnapKillTag, what, kSnapKillDeadlineMs);
    }
};

// The integrity check's answer of each database file under home that is not a user's own (the
// common ones), by file name.
std::map<std::string, std::string> CommonDatabaseIntegrity(const fs::path& home) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(home)) {
        if (e.path().extension() != ".dbd" || e.path().parent_path().filename().string().rfind("User", 0) == 0) continue;
        std::string& answer = out[e.path().string()];
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(e.path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            answer = "cannot open";
            continue;
        }
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr) == SQLITE_OK)
            while (sqlite3_step(q) == SQLITE_ROW) answer += reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        sqlite3_finalize(q);
        sqlite3_close(db);
    }
    return out;
}

// Every line ends in CR LF and has the header's field count.
bool SnapshotLinesWhole(const std::string& text) {
    if (text.empty() || text.substr(text.size() - 2) != "\r\n") return false;
    const std::vector<std::string> lines = SplitLines(text);
    for (const std::string& l : lines) {
        if (l.empty() || l.back() != '\r') return false;
        const size_t fields = Fields(l).size();
        if (fields != 36 && fields != 37) return false;
    }
    return true;
}

TEST(SnapshotAcrossAKill, TheFileKeepsTheWholeLinesOfEveryCompletedPassAndAppendingContinuesIt) {
    TempHome shared;
    std::string file;
    std::string completed;
    {  // Two completed passes after the first, then killed in the middle of the next.
        SnapshotTerminal t(shared.path(), "overwrite");
        ASSERT_TRUE(t.process.waitForStarted(kSnapKillDeadlineMs));
        file = t.Next("file ");
        ASSERT_FALSE(file.empty()) << t.Errors();
        ASSERT_EQ(t.Next("ran ").rfind("Last Snapshot Taken at ", 0), 0u) << t.Errors();
        for (int pass = 0; pass < 2; ++pass) {
            t.Send("tick");
            ASSERT_EQ(t.Next("ran ").rfind("Last Snapshot Taken at ", 0), 0u) << t.Errors();
        }
        completed = ReadBytes(file);
        EXPECT_TRUE(SnapshotLinesWhole(completed)) << completed;
        const size_t lines = SplitLines(completed).size();
        EXPECT_GE(lines, 5u);  // the header, the first pass, a line for each tick's new price
        t.Send("stop-in-pass");
        t.Send("tick");
        ASSERT_EQ(t.Next("in pass"), "") << t.Errors();
        t.Kill();
        EXPECT_EQ(ReadBytes(file), completed);
        const std::map<std::string, std::string> checked = CommonDatabaseIntegrity(shared.path());
        EXPECT_FALSE(checked.empty());
        for (const auto& [name, answer] : checked) EXPECT_EQ(answer, "ok") << name;
    }
    {  // A new terminal appends to the same file: no second header, whole lines after the old.
        SnapshotTerminal t(shared.path(), "append");
        ASSERT_TRUE(t.process.waitForStarted(kSnapKillDeadlineMs));
        ASSERT_EQ(t.Next("file "), file) << t.Errors();
        ASSERT_EQ(t.Next("ran ").rfind("Last Snapshot Taken at ", 0), 0u) << t.Errors();
        const std::string after = ReadBytes(file);
        EXPECT_EQ(after.rfind(completed, 0), 0u);
        EXPECT_GT(after.size(), completed.size());
        EXPECT_EQ(after.find("TimeOfLogging", 1), std::string::npos);
        EXPECT_TRUE(SnapshotLinesWhole(after)) << after;
        t.Kill();
    }
}

}  // namespace
