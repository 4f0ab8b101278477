// The "OnLineBackUp" dialog as the dealer meets it: dealer 25 logs on through the logon window,
// Alt+F7 goes through the frame's keys, the form is filled by clicks and typing, and its runs
// back up the rows the test host's orders and trades left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QProcess>
#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backup/onlinebackupdlg.h"
#include "core/utility.h"
#include "core/wire.h"
#include "ldb/records.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "testhost/orderbook.h"
#include "tests/backup/backup_run.h"
#include "tests/common/child_session.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/temp_home.h"
#include "tests/orders/order_app_fixture.h"
#include "tests/shell/shell_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace backuptest;
using namespace resources;

class BackupDialogTest : public shelltest::WithMenuCommands<orderstest::OrderAppFixture> {
protected:
    void SetUp() override {
        WithMenuCommands::SetUp();
        if (HasFatalFailure()) return;
        app->InstallMessageFilter();
        COnlineBackUp::Install();
        folder = platform::RuntimeRoot() / "chosen";
        fs::create_directories(folder);
        platform::SetMessageBoxHook([this](const platform::MessageBoxRecord& r) {
            boxes.push_back(r.text);
            return answer;
        });
        future = ExpiriesAtTheirTimeOfDay(market);
        host.SetMarket(market);
    }
    void TearDown() override {
        if (COnlineBackUp* d = COnlineBackUp::Instance()) {
            d->KillTimer(COnlineBackUp::kTimerId);
            d->DestroyWindow();
        }
        platform::PumpMessages();
        platform::SetMessageBoxHook(nullptr);
        platform::ClearFakeClock();
        VEVARORADEre::SetCommandTarget(ID_ONLINE_BACKUP, {});
        WithMenuCommands::TearDown();
    }

    // Alt+F7 in the main window; the dialog there is afterwards.
    COnlineBackUp* PressAltF7() {
        QApplication::setActiveWindow(main->MainWindow());
        EXPECT_TRUE(dealerkeys::Press(main->MainWindow(), Qt::Key_F7, Qt::AltModifier));
        platform::PumpMessages();
        return COnlineBackUp::Instance();
    }
    QWidget* W(int id) const { return d->GetDlgItem(id)->GetSafeWidget(); }
    void Click(int id) {
        auto* b = qobject_cast<QAbstractButton*>(W(id));
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        platform::PumpMessages();
    }
    void ClickCategory(int row) {
        auto* list = qobject_cast<QListWidget*>(W(IDC_OB_CATEGORIES));
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        platform::PumpMessages();
    }
    // Replaces a field's text by typing.
    void TypeInto(int id, const std::string& text) {
        QWidget* w = W(id);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Delete);
        ASSERT_TRUE(dealerkeys::Type(w, QString::fromStdString(text)));
        platform::PumpMessages();
    }
    std::string Text(int id) const {
        std::string text;
        d->GetDlgItemText(id, text);
        return text;
    }
    std::vector<std::string> Categories() const {
        std::vector<std::string> out;
        auto* list = qobject_cast<QListWidget*>(W(IDC_OB_CATEGORIES));
        for (int i = 0; list != nullptr && i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
        return out;
    }
    bool Enabled(int id) const { return d->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    double Place(int16_t side, int32_t price, int32_t userId = 25) {
        testhost::OrderSpec s = DealerOrder(future, side, price);
        if (userId != 25) s = OtherMembersOrder(s);
        const double n = host.PlaceOrder(s);
        EXPECT_GT(n, 0);
        return n;
    }
    void WaitForRows(size_t orders, size_t trades) { ASSERT_TRUE(DealerRowsReach(orders, trades)); }
    // From here the clocks move only when the test says: the timer falls due by them.
    static void FreezeClock(WORD milliseconds) {
        platform::FakeClock clock;
        clock.tickCount = GetTickCount();
        GetLocalTime(&clock.localTime);
        clock.localTime.wMilliseconds = milliseconds;
        clock.seconds = platform::NowSeconds();
        platform::SetFakeClock(clock);
    }
    // The window from the exchange day's start: the default 09:00 lies ahead of the clock before
    // nine in the morning, exchange time, and the form then refuses it.
    void FromMidnight() { TypeInto(IDC_OB_START_TIME, "0000"); }
    // The Order category included with every side.
    void ChooseOrders() {
        ClickCategory(1);
        Click(IDC_OB_INCLUDE);
        for (int id : {IDC_OB_OPEN_BUY, IDC_OB_CLOSE_BUY, IDC_OB_OPEN_SELL, IDC_OB_CLOSE_SELL}) Click(id);
    }
    // Orders and Trade included with every side, into the chosen folder.
    void ChooseOrdersAndTrades() {
        TypeInto(IDC_OB_FOLDER, folder.string());
        for (int row : {0, 1}) {  // Trade, Order
            ClickCategory(row);
            Click(IDC_OB_INCLUDE);
            for (int id : {IDC_OB_OPEN_BUY, IDC_OB_CLOSE_BUY, IDC_OB_OPEN_SELL, IDC_OB_CLOSE_SELL}) Click(id);
        }
    }

    // The periodic backup started with a period of a minute.
    void StartEveryMinute() {
        Click(IDC_OB_PERIODIC);
        auto* picker = dynamic_cast<CDateTimeCtrl*>(d->GetDlgItem(IDC_OB_PERIOD));
        ASSERT_NE(picker, nullptr);
        SYSTEMTIME period{};
        GetLocalTime(&period);
        period.wHour = 0;
        period.wMinute = 1;
        picker->SetTime(&period);
        Click(IDC_OB_START);
        ASSERT_EQ(Text(IDC_OB_START), "Stop");
    }
    // The trades file holds one line, the trade of the dealer's order.
    static void ExpectTheOneTradeOf(const std::string& trades, double order) {
        const std::vector<std::string> lines = SplitLines(trades);
        ASSERT_EQ(lines.size(), 1u) << trades;
        char number[32];
        std::snprintf(number, sizeof number, "%16.0f", order);
        EXPECT_EQ(Fields(lines[0])[23], number);
    }

    COnlineBackUp* d = nullptr;
    fs::path folder;
    std::vector<std::string> boxes;
    int answer = IDYES;
    testhost::ContractLine future;
};

TEST_F(BackupDialogTest, AltF7OpensTheFormOfTheLoggedOnDealerOnce) {
    LogOn();
    d = PressAltF7();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsWindowVisible());
    std::string caption;
    d->GetWindowText(caption);
    EXPECT_EQ(caption, "OnLineBackUp");
    EXPECT_EQ(Categories(), (std::vector<std::string>{"Trade", "Order", "Spread"}));
    const struct {
        int id;
        const char* text;
    } fields[] = {{IDC_OB_MEMBER, "M0001"}, {IDC_OB_USER, "25"}, {IDC_OB_BRANCH, "1"}};
    for (const auto& f : fields) {
        EXPECT_EQ(Text(f.id), f.text) << f.id;
        EXPECT_FALSE(Enabled(f.id)) << f.id;
    }
    EXPECT_EQ(Text(IDC_OB_START_TIME), "09:00");
    EXPECT_EQ(Text(IDC_OB_FORMAT), "ASCII");
    EXPECT_EQ(Text(IDC_OB_START), "Start");
    EXPECT_FALSE(Enabled(IDC_OB_START));
    // The periodic backup's box says what it turns on (it read "Check3").
    EXPECT_EQ(Text(IDC_OB_PERIODIC), "Periodic");
    EXPECT_EQ(PressAltF7(), d);  // the same dialog again
}

TEST_F(BackupDialogTest, OkBacksUpTheDealersRowsAndAsksBeforeReplacingAFile) {
    LogOn();
    const double resting = Place(1, 9050);
    const double sold = Place(2, 10000);
    Place(1, 10000, 7);
    WaitForRows(2, 1);
    d = PressAltF7();
    ASSERT_NE(d, nullptr);
    ChooseOrdersAndTrades();
    FromMidnight();
    boxes.clear();  // the logon's own
    Click(IDOK);
    EXPECT_EQ(d->StatusText().rfind("Last Backup taken at ", 0), 0u) << d->StatusText();
    const std::vector<std::string> orders = SplitLines(ReadBytes(folder / "ORDERCO.TXT"));
    const std::vector<std::string> trades = SplitLines(ReadBytes(folder / "TRADECO.TXT"));
    ASSERT_EQ(orders.size(), 2u);
    ASSERT_EQ(trades.size(), 1u);
    char number[32];
    std::snprintf(number, sizeof number, "%16.0f", resting);
    EXPECT_TRUE(orders[0].rfind(number, 0) == 0 || orders[1].rfind(number, 0) == 0);
    std::snprintf(number, sizeof number, "%16.0f", sold);
    EXPECT_EQ(Fields(trades[0])[23], number);
    EXPECT_TRUE(boxes.empty());

    // Both files are there: No keeps them byte for byte, Yes replaces them.
    const std::string before = ReadBytes(folder / "ORDERCO.TXT") + ReadBytes(folder / "TRADECO.TXT");
    fs::remove(folder / "ORDERCO.TXT");
    std::ofstream(folder / "ORDERCO.TXT") << "kept\n";
    answer = IDNO;
    Click(IDOK);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], (folder / "ORDERCO.TXT").string() + "  file already exists. Delete the old File?");
    EXPECT_EQ(ReadBytes(folder / "ORDERCO.TXT"), "kept\n");
    answer = IDYES;
    boxes.clear();
    Click(IDOK);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(ReadBytes(folder / "ORDERCO.TXT") + ReadBytes(folder / "TRADECO.TXT"), before);
}

TEST_F(BackupDialogTest, ThePeriodicBackupAppendsEachTicksNewLinesOnce) {
    LogOn();
    FreezeClock(400);  // a tick a whole minute on falls 0.4 s into its second
    const double a = Place(1, 9050);
    WaitForRows(1, 0);
    d = PressAltF7();
    ASSERT_NE(d, nullptr);
    TypeInto(IDC_OB_FOLDER, folder.string());
    ChooseOrders();
    FromMidnight();
    Click(IDC_OB_PERIODIC);
    EXPECT_TRUE(Enabled(IDC_OB_START));
    EXPECT_FALSE(Enabled(IDOK));

    // A period of nothing is refused.
    auto* picker = dynamic_cast<CDateTimeCtrl*>(d->GetDlgItem(IDC_OB_PERIOD));
    ASSERT_NE(picker, nullptr);
    SYSTEMTIME period{};
    GetLocalTime(&period);
    period.wHour = period.wMinute = 0;
    picker->SetTime(&period);
    Click(IDC_OB_START);
    EXPECT_EQ(d->StatusText(), "Please enter a time interval");
    EXPECT_EQ(Text(IDC_OB_START), "Start");
    period.wMinute = 1;
    picker->SetTime(&period);
    Click(IDC_OB_START);
    EXPECT_EQ(Text(IDC_OB_START), "Stop");
    EXPECT_FALSE(fs::exists(folder / "ORDERCO.TXT"));  // no run at the start itself

    // Each tick adds the lines of what came since the last; none twice, not even an order
    // stamped in the very second a tick ends.
    const auto numbers = [&] {
        std::vector<std::string> out;
        for (const std::string& l : SplitLines(ReadBytes(folder / "ORDERCO.TXT"))) out.push_back(Fields(l)[0]);
        return out;
    };
    const auto n = [](double number) {
        char text[32];
        std::snprintf(text, sizeof text, "%16.0f", number);
        return std::string(text);
    };
    platform::AdvanceFakeClock(59700);
    EXPECT_FALSE(fs::exists(folder / "ORDERCO.TXT"));
    const double b = Place(2, 10950);  // stamped in the second the first tick ends
    WaitForRows(2, 0);
    platform::AdvanceFakeClock(300);
    ASSERT_EQ(numbers().size(), 2u) << d->StatusText();
    const std::string first = ReadBytes(folder / "ORDERCO.TXT");
    platform::AdvanceFakeClock(1000);
    const double c = Place(1, 9000);
    WaitForRows(3, 0);
    platform::AdvanceFakeClock(59000);
    platform::AdvanceFakeClock(60000);  // a third tick with nothing new
    const std::vector<std::string> all = numbers();
    EXPECT_EQ(ReadBytes(folder / "ORDERCO.TXT").rfind(first, 0), 0u);
    ASSERT_EQ(all.size(), 3u);
    std::vector<std::string> firstTwo(all.begin(), all.begin() + 2);
    std::sort(firstTwo.begin(), firstTwo.end());
    EXPECT_EQ(firstTwo, (std::vector<std::string>{n(a), n(b)}));
    EXPECT_EQ(all[2], n(c));
    EXPECT_TRUE(boxes.empty() || boxes.front().find("Self Trade") != std::string::npos);

    // Exit while the timer runs hides the dialog; Alt+F7 shows it again, still running.
    Click(IDCANCEL);
    EXPECT_FALSE(d->IsWindowVisible());
    EXPECT_EQ(PressAltF7(), d);
    EXPECT_TRUE(d->IsWindowVisible());
    EXPECT_EQ(Text(IDC_OB_START), "Stop");
    Click(IDC_OB_START);
    EXPECT_EQ(Text(IDC_OB_START), "Start");
    const std::string stopped = ReadBytes(folder / "ORDERCO.TXT");
    Place(1, 8950);
    WaitForRows(4, 0);
    platform::AdvanceFakeClock(120000);
    EXPECT_EQ(ReadBytes(folder / "ORDERCO.TXT"), stopped);
}

TEST_F(BackupDialogTest, TheFormFollowsWhoIsLoggedOn) {
    LogOn();
    // The logon refuses an administrator: the dealer's session takes the administrator's type.
    gApp.m_MarketSession[1].m_nUserType = kUserTypeAdmin;
    d = PressAltF7();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Categories(), std::vector<std::string>{"Trade"});
    EXPECT_EQ(Text(IDC_OB_MEMBER), "M0001");
    EXPECT_FALSE(Enabled(IDC_OB_MEMBER));
    for (int id : {IDC_OB_USER, IDC_OB_BRANCH}) {
        EXPECT_TRUE(Enabled(id)) << id;
        EXPECT_EQ(Text(id), "") << id;
    }
    Click(IDCANCEL);
    EXPECT_EQ(COnlineBackUp::Instance(), nullptr);  // closed, not hidden: no timer runs
    gApp.m_MarketSession[1].m_nUserType = 0;

    // Awaiting a logon: the dealer names the user whose database is backed up.
    SignOff();
    d = PressAltF7();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->GetDlgItem(IDC_OB_BRANCH)->IsWindowVisible());
    EXPECT_FALSE(d->GetDlgItem(IDC_OB_BRANCH_LABEL)->IsWindowVisible());
    for (int id : {IDC_OB_MEMBER, IDC_OB_USER}) {
        EXPECT_TRUE(Enabled(id)) << id;
        EXPECT_EQ(Text(id), "") << id;
    }
    EXPECT_EQ(d->GetSafeWidget()->focusWidget(), W(IDC_OB_USER));  // the dialog's own focus
    EXPECT_FALSE(Enabled(IDC_OB_PERIODIC));
}

TEST_F(BackupDialogTest, LoggedOffATypedUserIdNamesTheDatabase) {
    LogOn();
    const double resting = Place(1, 9050);
    WaitForRows(1, 0);
    SignOff();
    d = PressAltF7();
    ASSERT_NE(d, nullptr);
    TypeInto(IDC_OB_FOLDER, folder.string());
    ChooseOrders();
    FromMidnight();
    const struct {
        const char* user;
        const char* status;
    } cases[] = {
        {"", "User Id must be entered"},
        {"26", "User database does not exists."},
    };
    for (const auto& c : cases) {
        TypeInto(IDC_OB_USER, c.user);
        Click(IDOK);
        EXPECT_EQ(d->StatusText(), c.status) << c.user;
        EXPECT_FALSE(fs::exists(folder / "ORDERCO.TXT")) << c.user;
    }
    TypeInto(IDC_OB_USER, "25");
    boxes.clear();
    Click(IDOK);
    EXPECT_EQ(d->StatusText().rfind("Last Backup taken at ", 0), 0u) << d->StatusText() << (boxes.empty() ? "" : boxes.back());
    const std::vector<std::string> lines = SplitLines(ReadBytes(folder / "ORDERCO.TXT"));
    ASSERT_EQ(lines.size(), 1u);
    char number[32];
    std::snprintf(number, sizeof number, "%16.0f", resting);
    EXPECT_EQ(Fields(lines[0])[0], number);
    // The run let the typed user's database go again.
    EXPECT_EQ(gApp.m_bIndividualDbOpen[0][1].load(), 0);
}

TEST_F(BackupDialogTest, ARestrictedUserIsRefused) {
    host.AddLogonUser(25, "Deal@025", kUserTypeInquiry, "M0001", 1, "INQUIRY USER");
    LogOn();
    boxes.clear();
    EXPECT_EQ(PressAltF7(), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
}

TEST_F(BackupDialogTest, EachRefusalOfTheFormInItsOrder) {
    LogOn();
    Place(1, 9050);
    WaitForRows(1, 0);
    char tomorrow[16] = {};
    CUtility::SecondsToDateText(static_cast<int32_t>(gApp.m_Clock.ComputeExchangeTime() - kExchangeEpochOffset + 86400),
                                tomorrow);
    char yesterday[16] = {};
    CUtility::SecondsToDateText(static_cast<int32_t>(gApp.m_Clock.ComputeExchangeTime() - kExchangeEpochOffset - 86400),
                                yesterday);
    struct Case {
        const char* what;
        std::function<void()> edit;
        std::string shown;  // the status line, or the box
        bool box;
    };
    const auto set = [&](int id, const std::string& text) { d->SetDlgItemText(id, text); };
    const std::vector<Case> cases = {
        {"no folder", [&] { TypeInto(IDC_OB_FOLDER, ""); }, "Directory Field is empty", false},
        {"no client", [&] { TypeInto(IDC_OB_CLIENT, ""); }, "Client I/D has to be entered", false},
        {"start date", [&] { TypeInto(IDC_OB_START_DATE, "31FEX2026"); }, "Start date is invalid. Type date as DDMMMYYYY", false},
        {"end date", [&] { TypeInto(IDC_OB_END_DATE, "1"); }, "END date is invalid. Type date as DDMMMYYYY", false},
        {"start time", [&] { set(IDC_OB_START_TIME, "9:7x"); }, "Start time is invalid. Type time as HH:MM", false},
        {"end time", [&] { set(IDC_OB_END_TIME, "x"); }, "End time is invalid. Type time as HH:MM", false},
        {"spread beside orders",
         [&] {
             ClickCategory(2);
             Click(IDC_OB_INCLUDE);
         },
         "Backup for Spread is not obtainable with Order and/or Trade or Ex and/or PL.", true},
        {"no such folder", [&] { TypeInto(IDC_OB_FOLDER, (folder / "none").string()); }, "Directory does not exist", true},
        {"a file name leaving the folder", [&] { TypeInto(IDC_OB_FILE_NAME, "..\\ORDERCO.TXT"); },
         "The file name must be a plain file name.", false},
        {"a start after now", [&] { TypeInto(IDC_OB_START_DATE, tomorrow); },
         "Start Date and Time must be Less than Current Date and Time", false},
        {"an end after now", [&] { TypeInto(IDC_OB_END_DATE, tomorrow); },
         "End Date and Time must be Less than Current Date and Time", false},
        {"a start after the end", [&] { TypeInto(IDC_OB_END_DATE, yesterday); },
         "Start Date and Time must be Less than End Date and Time", false},
        {"order numbers backwards",
         [&] {
             TypeInto(IDC_OB_START_NO, "5");
             TypeInto(IDC_OB_END_NO, "3");
         },
         "Order Start No. must be Less than Order End No.", false},
        {"a trade start without an end",
         [&] {
             ClickCategory(0);
             Click(IDC_OB_INCLUDE);
             Click(IDC_OB_OPEN_BUY);
             TypeInto(IDC_OB_START_NO, "5");
         },
         "Trade Start No. must be Less than Trade End No.", false},
        {"an unknown participant",
         [&] {
             ClickCategory(0);
             Click(IDC_OB_INCLUDE);
             Click(IDC_OB_OPEN_BUY);
             Click(IDC_OB_OPTION_A);
             TypeInto(IDC_OB_PARTICIPANT, "NOSUCH");
         },
         "ParticipantID is Invalid", false},
    };
    for (const Case& c : cases) {
        gApp.m_BackupSettings = ONLINE_BACKUP_OPTIONS{};  // a fresh form each time
        d = PressAltF7();
        ASSERT_NE(d, nullptr) << c.what;
        TypeInto(IDC_OB_FOLDER, folder.string());
        ChooseOrders();
        // The case of a malformed start time types its own.
        if (std::string(c.what) != "start time") FromMidnight();
        c.edit();
        boxes.clear();
        Click(IDOK);
        if (c.box) {
            EXPECT_EQ(boxes, std::vector<std::string>{c.shown}) << c.what;
        } else {
            EXPECT_EQ(d->StatusText(), c.shown) << c.what;
            EXPECT_TRUE(boxes.empty()) << c.what;
        }
        EXPECT_FALSE(fs::exists(folder / "ORDERCO.TXT")) << c.what;
        Click(IDCANCEL);
        ASSERT_EQ(COnlineBackUp::Instance(), nullptr) << c.what;
    }
}

TEST_F(BackupDialogTest, TheTimeMaskTakesWhatATimeCanHold) {
    LogOn();
    d = PressAltF7();
    ASSERT_NE(d, nullptr);
    const struct {
        const char* keys;
        const char* shown;
    } cases[] = {
        {"0930", "09:30"}, {"2359", "23:59"}, {"3", ""},   {"24", "2"},
        {"1a2", "12"},     {"126", "12"},     {"1261", "12:1"}, {"12345", "12:34"},
    };
    for (const auto& c : cases) {
        TypeInto(IDC_OB_START_TIME, c.keys);
        EXPECT_EQ(Text(IDC_OB_START_TIME), c.shown) << c.keys;
    }
}

TEST_F(BackupDialogTest, MarketTypesOfferTheSpreadAndTheirBookTypes) {
    LogOn();
    d = PressAltF7();
    ASSERT_NE(d, nullptr);
    auto* type = qobject_cast<QComboBox*>(W(1034));
    auto* book = qobject_cast<QComboBox*>(W(IDC_OB_BOOK_TYPE));
    ASSERT_NE(type, nullptr);
    ASSERT_NE(book, nullptr);
    const auto items = [](QComboBox* c) {
        std::vector<std::string> out;
        for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
        return out;
    };
    EXPECT_EQ(items(type), (std::vector<std::string>{"ALL", "NORMAL", "AUCTION"}));
    const struct {
        int index;
        std::vector<std::string> categories;
        std::vector<std::string> books;
        bool booksEnabled;
    } cases[] = {
        {2, {"Trade", "Order"}, {"Auction"}, false},
        {1, {"Trade", "Order", "Spread"}, {"ALL", "Regular Lot", "Special Terms", "Stop Loss", "Negotiated"}, true},
        {0, {"Trade", "Order", "Spread"}, {"ALL"}, false},
        {0, {"Trade", "Order", "Spread"}, {"ALL"}, false},  // "Spread" added once
    };
    for (const auto& c : cases) {
        // Chosen by the arrow keys, as a dealer does.
        W(1034)->setFocus();
        while (type->currentIndex() != c.index) {
            QTest::keyClick(W(1034), type->currentIndex() < c.index ? Qt::Key_Down : Qt::Key_Up);
            platform::PumpMessages();
        }
        if (c.index == 0 && type->currentIndex() == 0) {  // chosen again: down and back up
            QTest::keyClick(W(1034), Qt::Key_Down);
            QTest::keyClick(W(1034), Qt::Key_Up);
        }
        platform::PumpMessages();
        EXPECT_EQ(Categories(), c.categories) << c.index;
        EXPECT_EQ(items(book), c.books) << c.index;
        EXPECT_EQ(Enabled(IDC_OB_BOOK_TYPE), c.booksEnabled) << c.index;
    }
}

TEST_F(BackupDialogTest, TheFormComesBackAfterASignOffAndANewLogon) {
    LogOn();
    d = PressAltF7();
    ASSERT_NE(d, nullptr);
    TypeInto(IDC_OB_FOLDER, folder.string());
    ClickCategory(1);  // Order
    Click(IDC_OB_INCLUDE);
    for (int id : {IDC_OB_OPEN_BUY, IDC_OB_OPEN_SELL}) Click(id);
    TypeInto(IDC_OB_CLIENT, "Pro");
    Click(IDC_OB_APPEND_DATE);
    Click(IDOK);  // nothing to back up, but the choices are kept
    const auto stored = [](const char* name) {
        std::string value;
        CAppRegistry().ReadUserValue(name, value, 1);
        return value;
    };
    EXPECT_EQ(stored("OnlBkpCategory"), "1");
    EXPECT_EQ(stored("OnlBkpOrder"), "1;1;0;1;0;0.000000;0.000000;ORDERCO.TXT");
    EXPECT_EQ(stored("OnlBkpSaveOptions"), "Pro;0;0;1;ALL;1;" + folder.string());
    EXPECT_EQ(stored("OnlBkpContract").rfind("ALL;ALL;", 0), 0u) << stored("OnlBkpContract");
    Click(IDCANCEL);
    ASSERT_EQ(COnlineBackUp::Instance(), nullptr);

    SignOff();
    gApp.m_BackupSettings = ONLINE_BACKUP_OPTIONS{};  // only the logon's loading brings them back
    LogOn();
    d = PressAltF7();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Text(IDC_OB_FOLDER), folder.string());
    EXPECT_EQ(Text(IDC_OB_CLIENT), "Pro");
    EXPECT_TRUE(d->IsDlgButtonChecked(IDC_OB_APPEND_DATE));
    auto* list = qobject_cast<QListWidget*>(W(IDC_OB_CATEGORIES));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(Text(IDC_OB_INCLUDE), "Order");
    const struct {
        int id;
        bool checked;
    } boxesShown[] = {{IDC_OB_INCLUDE, true},    {IDC_OB_OPEN_BUY, true},   {IDC_OB_CLOSE_BUY, false},
                      {IDC_OB_OPEN_SELL, true}, {IDC_OB_CLOSE_SELL, false}};
    for (const auto& b : boxesShown) EXPECT_EQ(d->IsDlgButtonChecked(b.id) != 0, b.checked) << b.id;
    EXPECT_EQ(Text(IDC_OB_START_NO), "");
}

TEST_F(BackupDialogTest, TheCloseBoxDuringAPeriodicBackupWhileLoggedOffKeepsTheTicksWriting) {
    LogOn();
    const double resting = Place(1, 9050);
    WaitForRows(1, 0);
    FreezeClock(0);
    d = PressAltF7();
    ASSERT_NE(d, nullptr);
    TypeInto(IDC_OB_FOLDER, folder.string());
    ChooseOrders();
    FromMidnight();
    Click(IDC_OB_PERIODIC);
    Click(IDC_OB_START);
    ASSERT_TRUE(d->TimerRunning());
    // The dealer signs off with the periodic backup running, then the close box lets the
    // databases go and hides the dialog; the timer runs on.
    SignOff();
    ASSERT_EQ(COnlineBackUp::Instance(), d);
    d->SendMessage(WM_CLOSE, 0, 0);
    platform::PumpMessages();
    EXPECT_EQ(COnlineBackUp::Instance(), d);
    EXPECT_FALSE(d->IsWindowVisible());
    EXPECT_EQ(gApp.m_bCommonDbOpen[0].load(), 0);
    // The tick opens again what its run reads: the user's rows and the contracts' names.
    platform::AdvanceFakeClock(60000);
    const std::vector<std::string> lines = SplitLines(ReadBytes(folder / "ORDERCO.TXT"));
    ASSERT_EQ(lines.size(), 1u) << d->StatusText();
    char number[32];
    std::snprintf(number, sizeof number, "%16.0f", resting);
    EXPECT_EQ(Fields(lines[0])[0], number);
    EXPECT_EQ(Fields(lines[0])[7].rfind("ALPHA FUT", 0), 0u);
}

TEST_F(BackupDialogTest, TheTradeCategoryOffersGiveUpThenConfirmAndTheParticipant) {
    LogOn();
    d = PressAltF7();
    ASSERT_NE(d, nullptr);
    const auto state = [&] {
        std::string out;
        for (int id : {IDC_OB_OPEN_BUY, IDC_OB_OPTION_A, IDC_OB_OPTION_B, IDC_OB_PARTICIPANT})
            out += Enabled(id) ? (d->IsDlgButtonChecked(id) ? "X" : "e") : "-";
        return out + "|" + Text(IDC_OB_PARTICIPANT);
    };
    EXPECT_EQ(Text(IDC_OB_OPTION_A), "Give Up");
    EXPECT_EQ(Text(IDC_OB_OPTION_B), "Confirm");
    const struct {
        std::function<void()> act;
        const char* after;  // open buy, give up, confirm, participant: - disabled, e enabled, X checked
    } steps[] = {
        {[] {}, "----|"},
        {[&] { Click(IDC_OB_INCLUDE); }, "ee--|"},
        {[&] { Click(IDC_OB_OPTION_A); }, "eXee|"},
        {[&] {
             Click(IDC_OB_OPTION_B);
             TypeInto(IDC_OB_PARTICIPANT, "PART100");
         },
         "eXXe|PART100"},
        {[&] { Click(IDC_OB_OPTION_A); }, "ee--|"},  // Confirm and the participant go with Give Up
        {[&] { Click(IDC_OB_INCLUDE); }, "----|"},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].act();
        EXPECT_EQ(state(), steps[i].after) << "step " << i;
    }
    EXPECT_EQ(d->Categories()[kBackupTrade].nOptionA, 0);
    EXPECT_EQ(d->Categories()[kBackupTrade].nOptionB, 0);
}

// ---- a terminal killed during a periodic backup ----
//
// The host runs in the parent test's process and outlives the terminals; each terminal is this
// program run again as a child (the real logon, dialog and timer) on one home folder. The child
// tells each order and trade it stored and each run's end, and takes "tick" (one period of its
// fake clock, so the timer runs a backup) and "stop-at read" / "stop-at write" (the next run
// stops there, says so and waits to be killed) on its standard input.

constexpr const char* kKillHomeVariable = "ZORTCO_BACKUP_KILL_HOME";
constexpr const char* kKillPortVariable = "ZORTCO_BACKUP_KILL_PORT";
constexpr const char* kKillTag = "backup-session: ";
// A deadline against a hang, not a timed assertion: a sanitizer build logs on slowly.
constexpr int kKillDeadlineMs = 120000;

class BackupKillSession : public BackupDialogTest {
protected:
    BackupKillSession() { childsession::UseSharedHome(kKillHomeVariable, home.path()); }
    void SetUp() override {
        if (!Child()) GTEST_SKIP() << "a child of BackupAcrossAKill";
        BackupDialogTest::SetUp();
    }
    void TearDown() override {
        if (Child()) BackupDialogTest::TearDown();
    }
    void MoreChannelSettings(CNetEnvironment& env) override {
        env.SetSetting(1, 0, "Interactive TCP Port", std::getenv(kKillPortVariable));
    }
    static bool Child() {
        return std::getenv(kKillHomeVariable) != nullptr && std::getenv(kKillPortVariable) != nullptr;
    }
    static void Say(const std::string& line) { childsession::Say(kKillTag, line); }
    // A box the options a new logon restored may have checked already.
    void CheckOn(int id) {
        if (!d->IsDlgButtonChecked(id)) Click(id);
    }
    // Each order and trade of the dealer not told before.
    void TellNewRows() {
        LdbOrderList rows;
        if (gApp.m_pDB->GetOrderTradeInfo(rows, 1) != 0) return;
        for (const auto& r : rows) {
            if (r->iOrderTradeStatus <= 8 && r->iLatestStatus != 0 &&
                toldOrders.insert(static_cast<int64_t>(r->dOrderNumber)).second)
                Say("order " + std::to_string(static_cast<int64_t>(r->dOrderNumber)));
            if (r->iOrderTradeStatus >= 11 && toldFills.insert(r->lFillNumber).second)
                Say("fill " + std::to_string(r->lFillNumber));
        }
    }
    std::set<int64_t> toldOrders;
    std::set<int32_t> toldFills;
};

TEST_F(BackupKillSession, BacksUpEachTickUntilKilled) {
    LogOn();
    FreezeClock(0);
    d = PressAltF7();
    ASSERT_NE(d, nullptr);
    TypeInto(IDC_OB_FOLDER, folder.string());
    TypeInto(IDC_OB_START_TIME, "0000");  // the whole day, whenever the test runs
    for (int row : {0, 1}) {              // Trade, Order
        ClickCategory(row);
        CheckOn(IDC_OB_INCLUDE);
        for (int id : {IDC_OB_OPEN_BUY, IDC_OB_CLOSE_BUY, IDC_OB_OPEN_SELL, IDC_OB_CLOSE_SELL}) CheckOn(id);
    }
    CheckOn(IDC_OB_PERIODIC);
    auto* picker = dynamic_cast<CDateTimeCtrl*>(d->GetDlgItem(IDC_OB_PERIOD));
    ASSERT_NE(picker, nullptr);
    SYSTEMTIME period{};
    GetLocalTime(&period);
    period.wHour = 0;
    period.wMinute = 1;
    picker->SetTime(&period);
    Click(IDC_OB_START);
    ASSERT_EQ(Text(IDC_OB_START), "Stop") << d->StatusText();
    Say("clock " + std::to_string(gApp.m_Clock.ComputeExchangeTime()));

    childsession::ServeCommands(
        10 * kKillDeadlineMs,
        [&](const std::string& command) {
            if (command == "tick") {
                platform::AdvanceFakeClock(60000);
                Say("ran " + d->StatusText());
            } else if (command == "stop-at read") {
                // Each run reads its rows' contracts as it selects them.
                CFOOnlineBackup::SetContractReadForTests([](const std::string&) -> std::optional<int> {
                    Say("at read");
                    childsession::WaitToBeKilled();
                });
            } else if (command == "stop-at write") {
                // At the trades file, the second target: the orders file's new content is written
                // by then too.
                CFOOnlineBackup::SetTargetWrittenForTests([](const std::string& target) {
                    if (fs::path(target).filename() != "TRADECO.TXT") return;
                    Say("at write " + target);
                    childsession::WaitToBeKilled();
                });
            }
        },
        [&] { TellNewRows(); });
}

// One terminal run as a child, with what it told.
class BackupTerminal : public childsession::ChildTerminal {
public:
    BackupTerminal(const fs::path& home, uint16_t port) : ChildTerminal(kKillDeadlineMs) {
        childsession::Start(process, {{kKillHomeVariable, home.string()}, {kKillPortVariable, std::to_string(port)}},
                            "BackupKillSession.BacksUpEachTickUntilKilled");
    }
    // The rest of the child's next line that starts with what, empty at the deadline or its end;
    // the rows it tells on the way are kept.
    std::string Next(const std::string& what) {
        QDeadlineTimer deadline(kKillDeadlineMs);
        const std::string wanted = kKillTag + what;
        for (;;) {
            while (process.canReadLine()) {
                const std::string line = Keep();
                if (line.rfind(wanted, 0) == 0) return line.substr(wanted.size());
            }
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning) return {};
            process.waitForReadyRead(50);
        }
    }
    // Reads on until the child has told every one of the orders and count fills.
    bool Told(const std::set<int64_t>& wantedOrders, size_t wantedFills) {
        QDeadlineTimer deadline(kKillDeadlineMs);
        const auto done = [&] {
            return fills.size() >= wantedFills &&
                   std::includes(orders.begin(), orders.end(), wantedOrders.begin(), wantedOrders.end());
        };
        while (!done() && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(50);
            while (process.canReadLine()) Keep();
        }
        return done();
    }
    // The child's next line; an order or a trade it tells is kept, anything else transcribed.
    std::string Keep() {
        const std::string line = process.readLine().trimmed().toStdString();
        const std::string order = std::string(kKillTag) + "order ";
        const std::string fill = std::string(kKillTag) + "fill ";
        if (line.rfind(order, 0) == 0) orders.insert(std::stoll(line.substr(order.size())));
        else if (line.rfind(fill, 0) == 0) fills.insert(std::stoi(line.substr(fill.size())));
        else childsession::Transcript() += line + "\n";
        return line;
    }
    std::set<int64_t> orders;
    std::set<int32_t> fills;
};

// The per-user database as another process reads it: its integrity check's answer, and the
// dealer's order numbers and fill numbers in its order records.
struct StoredRows {
    std::string integrity;
    std::set<int64_t> orders;
    std::set<int32_t> fills;
};

StoredRows ReadUserDatabase(const fs::path& home) {
    StoredRows out;
    fs::path file;
    for (const auto& e : fs::recursive_directory_iterator(home)) {
        const std::string folder = e.path().parent_path().filename().string();
        if (e.path().extension() == ".dbd" && folder.rfind("User", 0) == 0) file = e.path();
    }
    sqlite3* db = nullptr;
    if (file.empty() || sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        out.integrity = "no database at " + file.string();
        return out;
    }
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr) == SQLITE_OK)
        while (sqlite3_step(q) == SQLITE_ROW) out.integrity += reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    sqlite3_finalize(q);
    const std::string sql = "SELECT data FROM r" + std::to_string(ldbrec::kOrder);
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr) == SQLITE_OK) {
        while (sqlite3_step(q) == SQLITE_ROW) {
            ldb_order_info row{};
            std::memcpy(&row, sqlite3_column_blob(q, 0),
                        std::min(sizeof row, static_cast<size_t>(sqlite3_column_bytes(q, 0))));
            if (row.iOrderTradeStatus >= 11) out.fills.insert(row.lFillNumber);
            else out.orders.insert(static_cast<int64_t>(row.dOrderNumber));
        }
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    return out;
}

// The target files' bytes.
struct Targets {
    std::string orders;
    std::string trades;
    bool operator==(const Targets&) const = default;
};

Targets ReadTargets(const fs::path& folder) {
    return {ReadBytes(folder / "ORDERCO.TXT"), ReadBytes(folder / "TRADECO.TXT")};
}

// The first fields of a file's lines, trimmed, each as often as it comes; "partial" for a line
// not ended or with fewer fields than the file's first.
std::multiset<std::string> FirstFields(const std::string& text) {
    std::multiset<std::string> out;
    if (!text.empty() && text.back() != '\n') out.insert("partial");
    const std::vector<std::string> lines = SplitLines(text);
    for (const std::string& line : lines) {
        const std::vector<std::string> fields = Fields(line);
        if (fields.size() != Fields(lines.front()).size()) out.insert("partial");
        std::string first = fields[0];
        first.erase(0, first.find_first_not_of(' '));
        first.erase(first.find_last_not_of(" \r") + 1);
        out.insert(first);
    }
    return out;
}

template <class Number>
std::multiset<std::string> AsTexts(const std::set<Number>& numbers) {
    std::multiset<std::string> out;
    for (Number n : numbers) out.insert(std::to_string(n));
    return out;
}

// A tick whose trades file cannot be written (a folder stands where its new content goes) says so
// and leaves both files as they were; the next tick takes that window again, so each order and
// trade reaches its file once.
TEST_F(BackupDialogTest, ATickThatCannotWriteATargetLeavesItsWindowToTheNext) {
    LogOn();
    FreezeClock(400);
    const double resting = Place(1, 9050);
    WaitForRows(1, 0);
    d = PressAltF7();
    ASSERT_NE(d, nullptr);
    ChooseOrdersAndTrades();
    FromMidnight();
    ASSERT_NO_FATAL_FAILURE(StartEveryMinute());
    platform::AdvanceFakeClock(60000);
    ASSERT_EQ(d->StatusText().rfind("Last Backup taken at ", 0), 0u) << d->StatusText();
    const Targets first = ReadTargets(folder);
    ASSERT_EQ(FirstFields(first.orders), AsTexts(std::set<int64_t>{static_cast<int64_t>(resting)}));

    fs::create_directories(folder / "TRADECO.TXT.new");
    platform::AdvanceFakeClock(1000);
    const double sold = Place(2, 10000);
    Place(1, 10000, 7);
    WaitForRows(2, 1);
    platform::AdvanceFakeClock(59000);
    EXPECT_EQ(d->StatusText(), "Could not make the Trade File");
    EXPECT_TRUE(ReadTargets(folder) == first);

    fs::remove_all(folder / "TRADECO.TXT.new");
    platform::AdvanceFakeClock(60000);
    EXPECT_EQ(d->StatusText().rfind("Last Backup taken at ", 0), 0u) << d->StatusText();
    const Targets last = ReadTargets(folder);
    EXPECT_EQ(FirstFields(last.orders),
              AsTexts(std::set<int64_t>{static_cast<int64_t>(resting), static_cast<int64_t>(sold)}));
    ExpectTheOneTradeOf(last.trades, sold);
}

// A trade the host made while the dealer was signed off reaches the store with the next logon's
// download, after the tick that covered its time: the next tick still writes it, and nothing twice.
TEST_F(BackupDialogTest, ATradeStoredAfterTheTickThatCoveredItsTimeIsWrittenByTheNext) {
    LogOn();
    FreezeClock(400);
    const double resting = Place(1, 9050);
    WaitForRows(1, 0);
    d = PressAltF7();
    ASSERT_NE(d, nullptr);
    ChooseOrdersAndTrades();
    FromMidnight();
    ASSERT_NO_FATAL_FAILURE(StartEveryMinute());
    platform::AdvanceFakeClock(60000);
    ASSERT_EQ(d->StatusText().rfind("Last Backup taken at ", 0), 0u) << d->StatusText();

    SignOff();
    platform::AdvanceFakeClock(1000);
    const double sold = Place(2, 10000);
    Place(1, 10000, 7);
    platform::AdvanceFakeClock(59000);  // a tick while the trade is only at the host
    LogOn();
    WaitForRows(2, 1);
    platform::AdvanceFakeClock(60000);
    EXPECT_EQ(d->StatusText().rfind("Last Backup taken at ", 0), 0u) << d->StatusText();
    const Targets last = ReadTargets(folder);
    EXPECT_EQ(FirstFields(last.orders),
              AsTexts(std::set<int64_t>{static_cast<int64_t>(resting), static_cast<int64_t>(sold)}));
    ExpectTheOneTradeOf(last.trades, sold);
}

TEST(BackupAcrossAKill, TheTargetsStayWholeAndTheNextTerminalsRunWritesEachOrderAndTradeOnce) {
    TempHome shared;
    testhost::CTestHost host;
    ASSERT_TRUE(host.Start({})) << host.Error();
    testhost::HostMarket market = testhost::BuildHostMarket(orderstest::OrderAppMarketSpec());
    const testhost::ContractLine future = ExpiriesAtTheirTimeOfDay(market);  // as the terminals' fixture has them
    host.SetMarket(market);
    ASSERT_NE(future.token, 0);
    const fs::path folder = shared.path() / "chosen";

    // Everything the host gave the dealer, and what the last completed run left.
    std::set<int64_t> orders;
    size_t fills = 0;
    Targets left;
    int round = 0;
    // The dealer's resting buy, and a sell another member takes.
    const auto placeOrders = [&] {
        ++round;
        orders.insert(static_cast<int64_t>(host.PlaceOrder(DealerOrder(future, 1, 9000 - 50 * round))));
        orders.insert(static_cast<int64_t>(host.PlaceOrder(DealerOrder(future, 2, 10000 + 50 * round))));
        host.PlaceOrder(OtherMembersOrder(DealerOrder(future, 1, 10000 + 50 * round)));
        ++fills;
    };
    // Those orders half a period after the last tick, stored before the next.
    const auto placeRound = [&](BackupTerminal& t) {
        platform::AdvanceFakeClock(30000);
        placeOrders();
        ASSERT_TRUE(t.Told(orders, fills)) << t.Errors();
        platform::AdvanceFakeClock(30000);
    };
    // The next tick's run completes and leaves a line for each order and trade, each once.
    const auto completedRun = [&](BackupTerminal& t) {
        t.Send("tick");
        const std::string status = t.Next("ran ");
        ASSERT_EQ(status.rfind("Last Backup taken at ", 0), 0u) << status << "\n" << t.Errors();
        left = ReadTargets(folder);
        EXPECT_EQ(FirstFields(left.orders), AsTexts(orders)) << left.orders;
        EXPECT_EQ(FirstFields(left.trades), AsTexts(t.fills)) << left.trades;
        EXPECT_EQ(t.fills.size(), fills);
    };
    // A kill at the point the child names: the database whole with every row it told, the
    // targets as the last completed run left them. Later runs hold the orders placed meanwhile.
    const auto killedAt = [&](BackupTerminal& t, const std::string& point) {
        t.Send("stop-at " + point);
        placeRound(t);
        t.Send("tick");
        const std::string at = t.Next("at ");
        ASSERT_EQ(at.rfind(point, 0), 0u) << at << "\n" << t.Errors();
        // The host trades on while the run stands there: what the terminal has no time to store
        // comes back with the next logon's download.
        placeOrders();
        t.Kill();
        const StoredRows stored = ReadUserDatabase(shared.path());
        EXPECT_EQ(stored.integrity, "ok") << point;
        EXPECT_TRUE(std::includes(stored.orders.begin(), stored.orders.end(), t.orders.begin(), t.orders.end()))
            << point;
        EXPECT_TRUE(std::includes(stored.fills.begin(), stored.fills.end(), t.fills.begin(), t.fills.end())) << point;
        EXPECT_TRUE(ReadTargets(folder) == left) << point;
    };
    const auto started = [&](BackupTerminal& t, bool first) {
        ASSERT_TRUE(t.process.waitForStarted(kKillDeadlineMs));
        const std::string clock = t.Next("clock ");
        ASSERT_FALSE(clock.empty()) << t.Errors();
        if (!first) return;
        // The host's clock from here moves with the terminal's, a period a round.
        platform::FakeClock fake;
        fake.tickCount = GetTickCount();
        GetLocalTime(&fake.localTime);
        fake.seconds = std::stoll(clock);
        platform::SetFakeClock(fake);
    };

    // The terminal's next n rounds, each backed up by a completed run.
    const auto completedRounds = [&](BackupTerminal& t, int n) {
        for (int i = 0; i < n && !HasFatalFailure(); ++i) {
            placeRound(t);
            if (!HasFatalFailure()) completedRun(t);
        }
    };
    struct ClockBack {
        ~ClockBack() { platform::ClearFakeClock(); }
    } clockBack;

    {  // Killed while a run reads its rows.
        BackupTerminal t(shared.path(), host.Port());
        started(t, true);
        completedRounds(t, 2);
        if (HasFatalFailure()) return;
        killedAt(t, "read");
        if (HasFatalFailure()) return;
    }
    {  // A new terminal's first run writes the files again whole; killed while writing a target.
        BackupTerminal t(shared.path(), host.Port());
        started(t, false);
        completedRounds(t, 1);
        if (HasFatalFailure()) return;
        killedAt(t, "write");
        if (HasFatalFailure()) return;
    }
    {  // The next terminal's run completes with every order and trade once, and nothing beside.
        BackupTerminal t(shared.path(), host.Port());
        started(t, false);
        completedRounds(t, 1);
        if (HasFatalFailure()) return;
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"ORDERCO.TXT", "TRADECO.TXT"}));
    }
    host.Stop();
}

}  // namespace
