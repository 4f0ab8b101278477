// The online backup writer against the dealer's real rows: dealer 25 logs on to the test host,
// whose books fill and answer his orders; the real dispatcher stores them, and a run copies them
// into the files of a folder the dealer chose.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "backup/onlinebackup.h"
#include "core/utility.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "testhost/orderbook.h"
#include "tests/backup/backup_run.h"
#include "tests/common/crossed_orders.h"
#include "tests/orders/order_app_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace backuptest;

class OnlineBackupTest : public orderstest::OrderAppFixture {
protected:
    void SetUp() override {
        OrderAppFixture::SetUp();
        if (HasFatalFailure()) return;
        folder = platform::RuntimeRoot() / "chosen";
        fs::create_directories(folder);
        platform::SetMessageBoxHook([this](const platform::MessageBoxRecord& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
        for (testhost::ContractLine& c : market.contracts)
            if (c.expiry > 0) c.expiry = CUtility::ExpiryTextToSeconds(Expiry(c.expiry).c_str());
        host.SetMarket(market);
        for (const testhost::ContractLine& c : market.contracts) {
            if (c.instrument.rfind("FUT", 0) == 0 && c.expiry > 0 && future.token == 0) future = c;
            if (c.instrument.rfind("OPT", 0) == 0 && c.strike > 0 && option.token == 0) option = c;
        }
    }
    void TearDown() override {
        platform::SetMessageBoxHook(nullptr);
        CFOOnlineBackup::SetFreeSpaceForTests(nullptr);
        platform::ClearFakeClock();
        OrderAppFixture::TearDown();
    }

    static std::string Expiry(int32_t seconds) {
        char date[16] = {};
        CUtility::FormatDateTime(seconds, date, nullptr);
        return date;
    }
    // An order of dealer 25 entered at the host, as from another of his terminals; stored once
    // its answer reached the dealer.
    double Order(const testhost::ContractLine& c, int16_t side, int32_t price, const std::string& account = "CLIENT1",
                 int16_t book = 1) {
        testhost::OrderSpec own = crossedorders::DealerOrder(c, side, 50, price, account);
        own.book = book;
        const double number = host.PlaceOrder(own);
        EXPECT_GT(number, 0);
        return number;
    }
    // The dealer's order met by another member's: both the order and its trade reach the rows.
    void Trade(const testhost::ContractLine& c, int16_t side, int32_t price) {
        Order(c, side, price);
        const testhost::OrderSpec other = crossedorders::CounterOrder(crossedorders::DealerOrder(c, side, 50, price));
        EXPECT_GT(host.PlaceOrder(other), 0);
    }
    // Waits until the dealer's rows hold n orders and t trades.
    void WaitForRows(size_t orders, size_t trades) {
        ASSERT_TRUE(PumpUntil([&] {
            LdbOrderList rows;
            if (gApp.m_pDB->GetOrderTradeInfo(rows, 1) != 0) return false;
            size_t o = 0, t = 0;
            for (const auto& r : rows) {
                if (r->iOrderTradeStatus <= 8 && r->iLatestStatus != 0) ++o;
                if (r->iOrderTradeStatus >= 11) ++t;
            }
            return o >= orders && t >= trades;
        }));

    }

    int Run(const BACKUP_CATEGORIES& categories, BACKUP_CRITERIA criteria, bool scheduled = false) {
        boxes.clear();  // the run's own boxes only
        return RunBackup(folder.string(), categories, criteria, scheduled);
    }
    std::vector<std::string> Target(const std::string& name) const { return SplitLines(ReadBytes(folder / name)); }
    static BACKUP_CATEGORIES Only(std::initializer_list<int> selected) { return OnlyCategories(selected); }

    fs::path folder;
    std::vector<std::string> boxes;
    testhost::ContractLine future;
    testhost::ContractLine option;
};

TEST_F(OnlineBackupTest, ARunIsRefusedBeforeAnyFileIsTouched) {
    struct Case {
        const char* what;
        BACKUP_CATEGORIES categories;
        int code;
    };
    BACKUP_CATEGORIES noSide = Only({kBackupOrder});
    noSide[kBackupOrder].nOpenBuy = noSide[kBackupOrder].nCloseBuy = 0;
    noSide[kBackupOrder].nOpenSell = noSide[kBackupOrder].nCloseSell = 0;
    BACKUP_CATEGORIES noChoice = Only({kBackupExercise});
    noChoice[kBackupExercise].nOptionA = noChoice[kBackupExercise].nOptionB = 0;
    std::vector<Case> cases = {
        {"nothing selected", AllChoices(), 60},
        {"orders without a side", noSide, 62},
        {"exercise without a choice", noChoice, 63},
    };
    // A file name that would leave the chosen folder: the category's write code.
    for (const char* name : {"..\\ORDERCO.TXT", "sub/ORDERCO.TXT", "C:ORDERCO.TXT", "..", "A\tB"}) {
        BACKUP_CATEGORIES unsafe = Only({kBackupTrade});
        unsafe[kBackupTrade].strFileName = name;
        cases.push_back({name, unsafe, 56});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.categories, AnyRecord()), c.code) << c.what;
        EXPECT_TRUE(fs::is_empty(folder)) << c.what;
        EXPECT_FALSE(fs::exists(CUtility::ToLocalPath(CUtility::GetPath(1, 0) + "\\TempTRADECO.TXT"))) << c.what;
    }
    EXPECT_TRUE(boxes.empty());
    // An unsafe name is refused by the dialog's check too.
    BACKUP_CATEGORIES unsafe = Only({kBackupOrder});
    unsafe[kBackupOrder].strFileName = "..\\x.TXT";
    CFOOnlineBackup writer;
    std::string path = folder.string();
    EXPECT_EQ(writer.CheckTargetFile(kBackupOrder, path, unsafe), 123);
}

TEST_F(OnlineBackupTest, OrdersAndTradesOfTheDayBecomeTheirLines) {
    LogOn();
    ASSERT_NE(future.token, 0);
    ASSERT_NE(option.token, 0);
    const double buy = Order(future, 1, 9050);        // rests: no seller that low
    const double sell = Order(option, 2, 10950);      // rests
    Trade(future, 2, 10000);                          // his sell met by another member's buy
    WaitForRows(3, 1);

    ASSERT_EQ(Run(Only({kBackupOrder, kBackupTrade}), AnyRecord()), 0) << (boxes.empty() ? "" : boxes.front());
    const std::vector<std::string> orders = Target("ORDERCO.TXT");
    const std::vector<std::string> trades = Target("TRADECO.TXT");
    ASSERT_GE(orders.size(), 2u);
    ASSERT_EQ(trades.size(), 1u);
    auto orderLine = [&](double number) {
        char text[32];
        std::snprintf(text, sizeof text, "%16.0f", number);
        for (const std::string& l : orders)
            if (l.rfind(text, 0) == 0) return l;
        return std::string();
    };
    const std::vector<std::string> f = Fields(orderLine(buy));
    ASSERT_EQ(f.size(), 35u) << orderLine(buy);
    EXPECT_EQ(f[2], future.instrument);
    EXPECT_EQ(f[3], (future.symbol + "          ").substr(0, 10));
    EXPECT_EQ(f[4], Expiry(future.expiry));
    EXPECT_EQ(f[5], std::string(11, ' '));  // a future has no strike
    EXPECT_EQ(f[6], "  ");
    EXPECT_EQ(f[7].size(), 25u);
    EXPECT_EQ(f[8], "1 ");
    EXPECT_EQ(f[9], "RL ");
    EXPECT_EQ(f[13], "1");
    EXPECT_EQ(f[21], "      90.50");  // a buy's stored price is negated: written without its sign
    EXPECT_EQ(f[22], "M0001");
    EXPECT_EQ(f[27], "CLIENT1   ");
    EXPECT_EQ(f[34], "Nil   ");       // not negotiated

    const std::vector<std::string> o = Fields(orderLine(sell));
    ASSERT_EQ(o.size(), 35u);
    EXPECT_EQ(o[6], option.optionType.substr(0, 2));
    EXPECT_NE(o[5], std::string(11, ' '));
    EXPECT_EQ(o[5].size(), 11u);

    const std::vector<std::string> t = Fields(trades[0]);
    ASSERT_EQ(t.size(), 26u) << trades[0];
    EXPECT_EQ(t[2], (future.instrument + "      ").substr(0, 6));
    EXPECT_EQ(t[8], "1 ");
    EXPECT_EQ(t[9], "RL ");
    EXPECT_EQ(t[13], "2");
    EXPECT_EQ(t[15], "     100.00");
    EXPECT_EQ(t[24], "Nil  ");
    EXPECT_TRUE(boxes.empty());
    // The files hold clients' accounts: the dealer's alone.
    EXPECT_EQ(fs::status(folder / "ORDERCO.TXT").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(OnlineBackupTest, AStoppedRunLeavesThePreviousTargetsAsTheyWere) {
    LogOn();
    Order(future, 1, 9050);
    Order(future, 2, 10950);
    WaitForRows(2, 0);
    ASSERT_EQ(Run(Only({kBackupOrder}), AnyRecord()), 0);
    const std::string before = ReadBytes(folder / "ORDERCO.TXT");
    ASSERT_EQ(SplitLines(before).size(), 2u);

    // Not enough room on the chosen disk: equal counts as too little.
    CFOOnlineBackup::SetFreeSpaceForTests([&](const std::string&) { return std::optional<uint64_t>(before.size()); });
    EXPECT_EQ(Run(Only({kBackupOrder}), AnyRecord()), 49);
    EXPECT_EQ(ReadBytes(folder / "ORDERCO.TXT"), before);
    CFOOnlineBackup::SetFreeSpaceForTests(nullptr);

    // A run that finds nothing says so and keeps the last backup.
    BACKUP_CRITERIA none = AnyRecord();
    SetBackupText(none.cSymbol, "NOSUCH");
    EXPECT_EQ(Run(Only({kBackupOrder}), none), 44);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "No order satisfies given parameters. Not creating backup for orders.");
    EXPECT_EQ(ReadBytes(folder / "ORDERCO.TXT"), before);

    // Spread chosen beside orders but empty: nothing is copied, not even the orders.
    EXPECT_EQ(Run(Only({kBackupOrder, kBackupSpread}), AnyRecord()), 46);
    EXPECT_EQ(ReadBytes(folder / "ORDERCO.TXT"), before);
    EXPECT_FALSE(fs::exists(folder / "SPREADCO.TXT"));
}

TEST_F(OnlineBackupTest, TimerRunsAddTheirLinesInOrderAndShowNoBox) {
    LogOn();
    Order(future, 1, 9050);
    WaitForRows(1, 0);
    ASSERT_EQ(Run(Only({kBackupOrder}), AnyRecord(), true), 0);
    const std::string first = ReadBytes(folder / "ORDERCO.TXT");
    Order(future, 2, 10950);
    WaitForRows(2, 0);
    ASSERT_EQ(Run(Only({kBackupOrder}), AnyRecord(), true), 0);
    const std::string both = ReadBytes(folder / "ORDERCO.TXT");
    ASSERT_EQ(both.rfind(first, 0), 0u);
    EXPECT_EQ(SplitLines(both).size(), 3u);  // one line, then two

    BACKUP_CRITERIA none = AnyRecord();
    SetBackupText(none.cSymbol, "NOSUCH");
    EXPECT_EQ(Run(Only({kBackupOrder}), none, true), 44);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ReadBytes(folder / "ORDERCO.TXT"), both);
}

TEST_F(OnlineBackupTest, TargetNamesAndTheirChecks) {
    platform::FakeClock clock;
    clock.localTime.wYear = 2024;
    clock.localTime.wMonth = 3;
    clock.localTime.wDay = 5;
    clock.localTime.wHour = 10;
    clock.seconds = 1709613000;  // 05 Mar 2024 04:30 UTC, 10:00 at the exchange
    platform::SetFakeClock(clock);
    CFOOnlineBackup writer;
    writer.SetAppendDate(1);
    const struct {
        const char* name;
        const char* dated;
    } names[] = {{"ORDERCO.TXT", "ORDERCO_05Mar2024.TXT"},
                 {"orders.txt", "orders_05Mar2024.txt"},
                 {"backup", "backup_05Mar2024.TXT"},
                 {"a.TXT.TXT", "a_05Mar2024.TXT.TXT"}};
    for (const auto& n : names) EXPECT_EQ(writer.AppendDateToFileName(n.name, ""), n.dated) << n.name;
    EXPECT_EQ(writer.AppendDateToFileName("orders.txt", "D:\\Backup"), "D:\\Backup\\orders_05Mar2024.txt");

    // The dialog's check: the path it shows and whether the file is there.
    BACKUP_CATEGORIES c = AllChoices();
    c[kBackupOrder].strFileName.clear();
    CFOOnlineBackup check;
    for (const char* chosen : {"D:\\Backup", "D:\\Backup\\"}) {
        std::string path = chosen;
        EXPECT_EQ(check.CheckTargetFile(kBackupOrder, path, c), 3) << chosen;  // no such folder yet
        EXPECT_EQ(path, "D:\\Backup\\ORDERCO.TXT");
    }
    fs::create_directories(CUtility::ToLocalPath("D:\\Backup"));
    std::string path = "D:\\Backup";
    EXPECT_EQ(check.CheckTargetFile(kBackupOrder, path, c), 2);
    std::ofstream(CUtility::ToLocalPath("D:\\Backup\\ORDERCO.TXT")) << "x";
    path = "D:\\Backup\\";
    EXPECT_EQ(check.CheckTargetFile(kBackupOrder, path, c), 0);
    path = folder.string() + "/";
    EXPECT_EQ(check.CheckTargetFile(kBackupOrder, path, c), 2);
    EXPECT_EQ(path, (folder / "ORDERCO.TXT").string());
}

TEST_F(OnlineBackupTest, ACopyThatCannotBeMadeSaysWhich) {
    LogOn();
    Order(future, 1, 9050);
    WaitForRows(1, 0);
    // The order target is a folder: it cannot be replaced.
    fs::create_directories(folder / "ORDERCO.TXT");
    EXPECT_EQ(Run(Only({kBackupOrder}), AnyRecord()), 55);
    fs::remove(folder / "ORDERCO.TXT");
    // The temporary file cannot be made or read back.
    const std::string temporary = CUtility::ToLocalPath(CUtility::GetPath(1, 0) + "\\TempORDERCO.TXT");
    fs::remove(temporary);
    fs::create_directories(temporary);
    EXPECT_EQ(Run(Only({kBackupOrder}), AnyRecord()), 50);
    EXPECT_FALSE(fs::exists(folder / "ORDERCO.TXT"));
    fs::remove(temporary);
}

TEST_F(OnlineBackupTest, AnInquiryUserWithNothingChosenGets61) {
    host.AddLogonUser(25, "Deal@025", kUserTypeInquiry, "M0001", 1, "INQUIRY USER");
    LogOn();
    EXPECT_EQ(Run(AllChoices(), AnyRecord()), 61);
}

TEST_F(OnlineBackupTest, TheCriteriaPickTheRows) {
    // The option's strike is 2.30: "2.3" must find it, which a truncating conversion would not.
    host.EditMarket([&](testhost::HostMarket& m) { m.FindContract(option.token)->strike = 230; });
    option.strike = 230;
    LogOn();
    const double a = Order(future, 1, 9050, "CLIENT1");
    const double b = Order(future, 2, 10950, "M0001");
    const double c = Order(option, 1, 9050, "CLIENT2");
    const double d = Order(future, 2, 10000, "CLIENT1");
    testhost::OrderSpec buyer;
    buyer.token = future.token;
    buyer.side = 1;
    buyer.volume = 50;
    buyer.price = 10000;
    buyer.userId = 7;
    buyer.brokerId = "M0002";
    buyer.account = "OTHER01";
    ASSERT_GT(host.PlaceOrder(buyer), 0);
    const int32_t fill = host.Trades().back().fillNumber;
    WaitForRows(3, 1);

    auto numbers = [&](const char* name) {
        std::vector<std::string> out;
        for (const std::string& line : Target(name)) out.push_back(Fields(line)[0]);
        return out;
    };
    auto n = [](double number) {
        char text[32];
        std::snprintf(text, sizeof text, "%16.0f", number);
        return std::string(text);
    };
    const std::string trade = (std::to_string(fill) + "        ").substr(0, 8);
    struct Case {
        const char* what;
        std::function<void(BACKUP_CRITERIA&, BACKUP_CATEGORIES&)> edit;
        std::vector<std::string> orders;
        std::vector<std::string> trades;
    };
    const std::vector<Case> cases = {
        {"everything", [](BACKUP_CRITERIA&, BACKUP_CATEGORIES&) {}, {n(a), n(b), n(c), n(d)}, {trade}},
        {"Pro: the member's own account", [](BACKUP_CRITERIA& k, BACKUP_CATEGORIES&) { SetBackupText(k.cClientAc, "Pro"); },
         {n(b)}, {}},
        {"All Client", [](BACKUP_CRITERIA& k, BACKUP_CATEGORIES&) { SetBackupText(k.cClientAc, "All Clients"); },
         {n(a), n(c), n(d)}, {trade}},
        {"one client", [](BACKUP_CRITERIA& k, BACKUP_CATEGORIES&) { SetBackupText(k.cClientAc, "CLIENT2"); }, {n(c)}, {}},
        {"an instrument", [](BACKUP_CRITERIA& k, BACKUP_CATEGORIES&) { SetBackupText(k.cInstrument, "OPTIDX"); }, {n(c)}, {}},
        {"a strike of 2.3", [](BACKUP_CRITERIA& k, BACKUP_CATEGORIES&) { SetBackupText(k.cStrikePrice, "2.3"); }, {n(c)}, {}},
        {"open buys of orders only",
         [](BACKUP_CRITERIA&, BACKUP_CATEGORIES& g) {
             g[kBackupOrder].nOpenSell = g[kBackupOrder].nCloseSell = g[kBackupOrder].nCloseBuy = 0;
             g[kBackupTrade].nOpenSell = g[kBackupTrade].nCloseSell = g[kBackupTrade].nOpenBuy = g[kBackupTrade].nCloseBuy = 0;
             g[kBackupTrade].nSelected = 0;
         },
         {n(a), n(c)}, {}},
        {"an order range reaches the trades too",
         [&](BACKUP_CRITERIA& k, BACKUP_CATEGORIES&) { k.dOrderStartNo = k.dOrderEndNo = b; }, {n(b)}, {}},
        {"a time window before the day", [](BACKUP_CRITERIA& k, BACKUP_CATEGORIES&) { k.nEndTime = 1; }, {}, {}},
    };
    for (const Case& k : cases) {
        BACKUP_CRITERIA criteria = AnyRecord();
        BACKUP_CATEGORIES categories = Only({kBackupOrder, kBackupTrade});
        k.edit(criteria, categories);
        fs::remove(folder / "ORDERCO.TXT");
        fs::remove(folder / "TRADECO.TXT");
        Run(categories, criteria);
        std::vector<std::string> orders = numbers("ORDERCO.TXT");
        std::sort(orders.begin(), orders.end());
        EXPECT_EQ(orders, k.orders) << k.what;
        EXPECT_EQ(numbers("TRADECO.TXT"), k.trades) << k.what;
    }
}

TEST(BackupBlanks, MakeBlanksGivesExactlyTheCount) {
    std::string s = "x";
    EXPECT_EQ(CMktOnlineBackup::MakeBlanks(s, 0), "");
    EXPECT_EQ(CMktOnlineBackup::MakeBlanks(s, 49), std::string(49, ' '));
    EXPECT_EQ(CMktOnlineBackup::MakeBlanks(s, -3), "");  // a value longer than its field
}

TEST(BackupCriteria, TextsKeepToTheirWidthsAndBookTypesAreFound) {
    resources::Install();
    BACKUP_CRITERIA k;
    SetBackupText(k.cClientAc, "All Clients");
    EXPECT_EQ(BackupText(k.cClientAc), "All Client");
    const struct {
        const char* text;
        int code;
    } books[] = {{"ALL", 0},        {"regular lot", 1}, {"Special Terms", 2}, {"STOP LOSS", 3}, {"Negotiated", 4},
                 {"Odd Lot", 5},    {"Retail Debt", 6}, {"Auction", 7},       {"Spread", 0},    {"", 0}};
    for (const auto& b : books) EXPECT_EQ(GetBookTypeCode(b.text), b.code) << b.text;
}

}  // namespace
