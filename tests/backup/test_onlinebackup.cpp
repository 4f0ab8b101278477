// The online backup writer against the dealer's real rows: dealer 25 logs on to the test host,
// whose books fill and answer his orders; the real dispatcher stores them, and a run copies them
// into the files of a folder the dealer chose.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "backup/backuplines.h"
#include "backup/onlinebackup.h"
#include "core/utility.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "wire/orderrequest.h"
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
        testhost::OrderSpec own = DealerOrder(c, side, price, book);
        own.account = account;
        own.proClient = 2;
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
    void WaitForRows(size_t orders, size_t trades) { ASSERT_TRUE(DealerRowsReach(orders, trades)); }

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

// The stored row of an order (its latest state) or of its trade, as the dispatcher kept it.
ldb_order_info StoredRow(double number, bool trade) {
    LdbOrderList rows;
    EXPECT_EQ(gApp.m_pDB->GetOrderTradeInfo(rows, 1), 0);
    for (const auto& r : rows)
        if (r && r->dOrderNumber == number &&
            (trade ? r->iOrderTradeStatus >= 11 : r->iOrderTradeStatus <= 8 && r->iLatestStatus != 0))
            return *r;
    ADD_FAILURE() << "no stored " << (trade ? "trade" : "order") << " of " << number;
    return {};
}

// A golden line with the values the host gave the row put in: {N} the order number, {F} the trade
// number (8 wide), {X} the expiry date, {E} the entry, {M} the last activity, {T} the trade time
// and {A} the first entry, each of those times 20 wide ("Nil" when none).
template <class Row>
std::string Golden(std::string text, const Row& row) {
    auto at = [](int32_t seconds) {
        if (seconds == 0) return std::string("Nil") + std::string(17, ' ');
        char date[16] = {}, time[16] = {};
        CUtility::FormatDateTimeShort(seconds, date, time, TRUE);
        return std::string(date) + " " + time;
    };
    char number[32];
    std::snprintf(number, sizeof number, "%16.0f", row.dOrderNumber);
    char expiry[16] = {};
    CUtility::FormatDateTime(row.lExpiryDate, expiry, nullptr);
    const std::pair<const char*, std::string> values[] = {
        {"{N}", number},
        {"{F}", (std::to_string(row.lFillNumber) + "        ").substr(0, 8)},
        {"{X}", expiry},
        {"{E}", at(row.lEntryDateTime)},
        {"{M}", at(row.lLastModified)},
        {"{T}", at(row.lActivityTime)},
        {"{A}", at(row.lFirstEntryTime)},
    };
    for (const auto& [key, value] : values)
        for (size_t p; (p = text.find(key)) != std::string::npos;) text.replace(p, std::strlen(key), value);
    return text + "\n";
}

// The lines of a file, each with its "\n".
std::vector<std::string> WholeLines(const std::string& bytes) {
    std::vector<std::string> out;
    for (size_t from = 0; from < bytes.size();) {
        const size_t end = bytes.find('\n', from);
        out.push_back(bytes.substr(from, end == std::string::npos ? std::string::npos : end - from + 1));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    return out;
}

class BackupGoldenTest : public OnlineBackupTest {
protected:
    testhost::OrderSpec Spec(const testhost::ContractLine& c, int16_t side, int32_t price, int16_t book = 1) {
        return DealerOrder(c, side, price, book);
    }
    double Place(const testhost::OrderSpec& s) {
        const double number = host.PlaceOrder(s);
        EXPECT_GT(number, 0);
        return number;
    }
    // Another member's order against the dealer's.
    void Meet(const testhost::ContractLine& c, int16_t side, int32_t price) {
        testhost::OrderSpec s = Spec(c, side, price);
        s.userId = 7;
        s.brokerId = "M0002";
        s.account = "OTHER01";
        EXPECT_GT(host.PlaceOrder(s), 0);
    }
    // The one line of a file that names number in its field, compared whole.
    static std::string LineOf(const std::vector<std::string>& lines, const std::string& field, size_t index) {
        for (const std::string& l : lines)
            if (Fields(l.substr(0, l.size() - 1)).size() > index && Fields(l.substr(0, l.size() - 1))[index] == field)
                return l;
        return "(no line)";
    }
    std::vector<std::string> Whole(const std::string& name) const { return WholeLines(ReadBytes(folder / name)); }
};

TEST_F(BackupGoldenTest, OrderAndTradeLinesOfTheHostsRowsWhole) {
    // A contract name of exactly 25 characters meets its comma.
    const std::string longName = "WESTERLY CANAL INDEX CALL";
    ASSERT_EQ(longName.size(), 25u);
    host.EditMarket([&](testhost::HostMarket& m) { m.FindContract(option.token)->name = longName; });
    testhost::ContractLine stops;  // a second future, where the stop orders trade
    for (const testhost::ContractLine& c : market.contracts)
        if (c.instrument == future.instrument && c.token != future.token && stops.token == 0) stops = c;
    ASSERT_NE(stops.token, 0);
    LogOn();

    const double regular = Place(Spec(future, 1, 9050));
    testhost::OrderSpec aon = Spec(future, 2, 10950, 2);
    aon.flags = orderreq::kFlagDay | orderreq::kFlagAllOrNone;
    const double allOrNone = Place(aon);
    testhost::OrderSpec negotiated = Spec(future, 1, 9000, 4);
    negotiated.counterBroker = "M0002";
    const double counter = Place(negotiated);
    testhost::OrderSpec stop = Spec(option, 2, 9900, 3);
    stop.trigger = 9950;
    const double stopLoss = Place(stop);
    testhost::OrderSpec touched = Spec(option, 1, 9800, 3);
    touched.trigger = 9800;
    touched.flags = orderreq::kFlagDay | orderreq::kFlagMarketIfTouched;
    const double ifTouched = Place(touched);
    // Trades: a regular sell, a stop-loss sell set off by other members' trade, then a
    // market-if-touched buy the last price has reached.
    const double sold = Place(Spec(future, 2, 10000));
    Meet(future, 1, 10000);
    Meet(stops, 1, 10000);
    testhost::OrderSpec stopSell = Spec(stops, 2, 10000, 3);
    stopSell.trigger = 10000;
    const double stopTrade = Place(stopSell);
    testhost::OrderSpec third = Spec(stops, 2, 10000);
    third.userId = 8;
    third.brokerId = "M0003";
    third.account = "OTHER02";
    ASSERT_GT(host.PlaceOrder(third), 0);  // trades with the other buy: the stop is set off
    Meet(stops, 1, 10000);                 // and meets the triggered stop
    testhost::OrderSpec mitBuy = Spec(stops, 1, 10000, 3);
    mitBuy.trigger = 10000;
    mitBuy.flags = orderreq::kFlagDay | orderreq::kFlagMarketIfTouched;
    const double mitTrade = Place(mitBuy);
    Meet(stops, 2, 10000);
    WaitForRows(6, 3);
    // An order another terminal of branch 7 entered for the dealer: the host's own orders all
    // carry his branch.
    ldb_order_info otherBranch = StoredRow(regular, false);
    otherBranch.dOrderNumber = regular + 100;
    otherBranch.iUsrBranchNo = 7;
    ASSERT_EQ(gApp.m_pDB->AddOrderTradeRecord(&otherBranch, 1), 0);

    // Fields 5 and 6 of a future beside the option's strike and type; the buy's price unsigned;
    // "ST " with AON 49; "NT " ending with the counter broker; "SL " and "MT "; the option's
    // 25-character name meeting its comma; every other order ending "Nil" and three blanks.
    const std::string futureName = "ALPHA FUT 0              ";
    const std::string stopsName = "ALPHA FUT 1              ";
    const std::string tail = "OPEN ,UNCOVER,{A},Nil                     ,{E},";
    struct Row {
        double number;
        std::string order;
    };
    const auto orderRows = [&](const std::string& branch) {
        return std::vector<Row>{
            {regular, "{N},1 ,FUTIDX,ALPHA     ,{X},           ,  ," + futureName + ",1 ,RL ,1 ,25   ," + branch +
                          ",1,0        ,0        ,50       ,50       ,0        ,0,0        ,      90.50,M0001,0,"
                          "Nil                 ,0,1,CLIENT1   ,Nil         ," + tail + "Nil   "},
            {allOrNone, "{N},1 ,FUTIDX,ALPHA     ,{X},           ,  ," + futureName + ",2 ,ST ,1 ,25   ," + branch +
                            ",2,0        ,0        ,50       ,50       ,0        ,49,0        ,     109.50,M0001,0,"
                            "Nil                 ,0,1,CLIENT1   ,Nil         ," + tail + "Nil   "},
            {counter, "{N},1 ,FUTIDX,ALPHA     ,{X},           ,  ," + futureName + ",4 ,NT ,1 ,25   ," + branch +
                          ",1,0        ,0        ,50       ,50       ,0        ,0,0        ,      90.00,M0001,0,"
                          "Nil                 ,0,1,CLIENT1   ,Nil         ," + tail + "M0002"},
            {stopLoss, "{N},1 ,OPTIDX,ALPHA     ,{X},    1000.00,CE,WESTERLY CANAL INDEX CALL,3 ,SL ,1 ,25   ," + branch +
                           ",2,0        ,0        ,50       ,50       ,0        ,48,0        ,      99.00,M0001,0,"
                           "Nil                 ,0,1,CLIENT1   ,Nil         ," + tail + "Nil   "},
            {ifTouched, "{N},1 ,OPTIDX,ALPHA     ,{X},    1000.00,CE,WESTERLY CANAL INDEX CALL,3 ,MT ,1 ,25   ," + branch +
                            ",1,0        ,0        ,50       ,50       ,0        ,48,0        ,      98.00,M0001,0,"
                            "Nil                 ,0,1,CLIENT1   ,Nil         ," + tail + "Nil   "},
            {sold, "{N},4 ,FUTIDX,ALPHA     ,{X},           ,  ," + futureName + ",1 ,RL ,1 ,25   ," + branch +
                       ",2,0        ,0        ,0        ,50       ,0        ,0,50       ,     100.00,M0001,0,"
                       "Nil                 ,0,1,CLIENT1   ,Nil         ," + tail + "Nil   "},
            {stopTrade, "{N},4 ,FUTIDX,ALPHA     ,{X},           ,  ," + stopsName + ",3 ,SL ,1 ,25   ," + branch +
                            ",2,0        ,0        ,0        ,50       ,0        ,48,50       ,     100.00,M0001,0,"
                            "Nil                 ,0,1,CLIENT1   ,Nil         ," + tail + "Nil   "},
            {mitTrade, "{N},4 ,FUTIDX,ALPHA     ,{X},           ,  ," + stopsName + ",3 ,MT ,1 ,25   ," + branch +
                           ",1,0        ,0        ,0        ,50       ,0        ,48,50       ,     100.00,M0001,0,"
                           "Nil                 ,0,1,CLIENT1   ,Nil         ," + tail + "Nil   "},
        };
    };
    // Logged on, the branch is the session's; logged off, the row's own.
    auto checkOrders = [&](const char* state, const std::string& ownBranch, const std::string& otherRowBranch) {
        std::vector<std::string> want;
        for (const Row& r : orderRows(ownBranch)) want.push_back(Golden(r.order, StoredRow(r.number, false)));
        std::string other = orderRows(otherRowBranch)[0].order;
        want.push_back(Golden(other, StoredRow(regular + 100, false)));
        std::vector<std::string> got = Whole("ORDERCO.TXT");
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << state;
    };

    ASSERT_EQ(Run(Only({kBackupOrder, kBackupTrade}), AnyRecord()), 0) << (boxes.empty() ? "" : boxes.front());
    checkOrders("logged on", "1  ", "1  ");
    // Trades: user and branch from the row; "SL " and "MT " with the book kept as stored.
    const std::string tradeTail = "OPEN ,UNCOVER,{T},{M},{N},Nil  ,{A}";
    const struct {
        double order;
        std::string line;
    } trades[] = {
        {sold, "{F},11,FUTIDX,ALPHA     ,{X},           ,  ," + futureName +
                   ",1 ,RL ,1 ,25   ,1  ,2,50       ,     100.00,1,CLIENT1   ,Nil         ," + tradeTail},
        {stopTrade, "{F},11,FUTIDX,ALPHA     ,{X},           ,  ," + stopsName +
                        ",3 ,SL ,1 ,25   ,1  ,2,50       ,     100.00,1,CLIENT1   ,Nil         ," + tradeTail},
        {mitTrade, "{F},11,FUTIDX,ALPHA     ,{X},           ,  ," + stopsName +
                       ",3 ,MT ,1 ,25   ,1  ,1,50       ,     100.00,1,CLIENT1   ,Nil         ," + tradeTail},
    };
    std::vector<std::string> wantTrades;
    for (const auto& t : trades) wantTrades.push_back(Golden(t.line, StoredRow(t.order, true)));
    EXPECT_EQ(Whole("TRADECO.TXT"), wantTrades);

    SignOff();
    // As the dialog does while the terminal awaits a logon: the masters and the typed user's rows.
    if (gApp.m_bCommonDbOpen[0] == 0) {
        ASSERT_EQ(gApp.OpenCommonDatabase(1), 1);
    }
    ASSERT_EQ(gApp.OpenUserDatabase(1, 25), 1);
    ASSERT_EQ(Run(Only({kBackupOrder}), AnyRecord()), 0) << (boxes.empty() ? "" : boxes.front());
    checkOrders("logged off", "1  ", "7  ");
}

TEST_F(BackupGoldenTest, AnAdministratorsRunSelectsByOwnerAndUserAndNamesTheBroker) {
    // The logon refuses an administrator ("Admin user not supported."): the dealer's session
    // takes the administrator's type once his rows are stored.
    LogOn();
    testhost::OrderSpec own = Spec(future, 1, 9050);
    own.proClient = 2;
    own.account = "CLIENT9";  // the member's own order, whatever its account says
    const double pro = Place(own);
    testhost::OrderSpec client = Spec(future, 1, 9000);
    client.account = "M0001";  // a client's order under an account like the member id
    const double forClient = Place(client);
    const double sold = Place(Spec(future, 2, 10000));
    Meet(future, 1, 10000);
    WaitForRows(3, 1);
    gApp.m_MarketSession[1].m_nUserType = kUserTypeAdmin;
    ASSERT_TRUE(gApp.IsAdminLoggedOn());

    const auto n = [](double number) {
        char text[32];
        std::snprintf(text, sizeof text, "%16.0f", number);
        return std::string(text);
    };
    const struct {
        const char* client;
        const char* user;
        std::vector<std::string> orders;
        size_t trades;
    } cases[] = {
        {"All", "25", {n(pro), n(forClient), n(sold)}, 1},
        {"Pro", "25", {n(pro)}, 0},
        {"All Clients", "25", {n(forClient), n(sold)}, 1},
        {"All", " 26 ", {}, 0},  // another user's rows only
    };
    for (const auto& c : cases) {
        BACKUP_CRITERIA k = AnyRecord();
        SetBackupText(k.cClientAc, c.client);
        SetBackupText(k.cUserId, c.user);
        SetBackupText(k.cBranchId, "1");
        fs::remove(folder / "ORDERCO.TXT");
        fs::remove(folder / "TRADECO.TXT");
        Run(Only({kBackupOrder, kBackupTrade}), k);
        std::vector<std::string> orders;
        for (const std::string& line : Target("ORDERCO.TXT")) orders.push_back(Fields(line)[0]);
        std::sort(orders.begin(), orders.end());
        EXPECT_EQ(orders, c.orders) << c.client << " " << c.user;
        EXPECT_EQ(Target("TRADECO.TXT").size(), c.trades) << c.client << " " << c.user;
    }
    // The administrator's trade line names the member's broker in field 25.
    BACKUP_CRITERIA k = AnyRecord();
    SetBackupText(k.cUserId, "25");
    SetBackupText(k.cBranchId, "1");
    ASSERT_EQ(Run(Only({kBackupTrade}), k), 0);
    EXPECT_EQ(Whole("TRADECO.TXT"),
              std::vector<std::string>{Golden("{F},11,FUTIDX,ALPHA     ,{X},           ,  ,ALPHA FUT 0              ,1 ,RL ,"
                                              "1 ,25   ,1  ,2,50       ,     100.00,1,CLIENT1   ,Nil         ,OPEN ,"
                                              "UNCOVER,{T},{M},{N},M0001,{A}",
                                              StoredRow(sold, true))});
}

// The dealer's stored auction rows.
std::vector<ldb_auction_order_info> AuctionRows() {
    LdbAuctionOrderList rows;
    std::vector<ldb_auction_order_info> out;
    if (gApp.m_pDB->GetAuctionOrderTradeInfo(rows, 1) != 0) return out;
    for (const auto& r : rows)
        if (r) out.push_back(*r);
    return out;
}

TEST_F(BackupGoldenTest, AuctionLinesFollowTheNormalMarketsAndAreKeyedInGS) {
    testhost::MarketSpec spec = orderstest::OrderAppMarketSpec();
    spec.rateAndAuctionContracts = true;
    market = testhost::BuildHostMarket(spec);
    host.SetMarket(market);
    const testhost::ContractLine* auction = nullptr;
    for (const testhost::ContractLine& c : market.contracts)
        if (c.series == "GS") auction = &c;
    ASSERT_NE(auction, nullptr);
    testhost::ContractLine normal;
    for (const testhost::ContractLine& c : market.contracts)
        if (c.instrument == "FUTIDX" && normal.token == 0) normal = c;
    LogOn();
    const double regular = Place(Spec(normal, 1, 9050));
    const double bid = Place(Spec(*auction, 1, 5100, 7));
    WaitForRows(1, 0);
    ASSERT_TRUE(PumpUntil([] { return !AuctionRows().empty(); }));
    // What the test host cannot make: an auction order with a trigger, and an auction trade.
    const ldb_auction_order_info held = AuctionRows().front();
    ldb_auction_order_info triggered = held;
    triggered.dOrderNumber = bid + 100;
    triggered.lTriggerPrice = 5000;
    ASSERT_EQ(gApp.m_pDB->AddAuctionOrderTradeRecord(&triggered, 1), 0);
    ldb_auction_order_info trade = held;
    trade.dOrderNumber = bid + 200;
    trade.iOrderTradeStatus = 11;
    trade.lFillNumber = 77;
    trade.lFillQty = 50;
    trade.lFillPrice = 5100;
    trade.lActivityTime = trade.lEntryDateTime;
    ASSERT_EQ(gApp.m_pDB->AddAuctionOrderTradeRecord(&trade, 1), 0);

    ASSERT_EQ(Run(Only({kBackupOrder, kBackupTrade}), AnyRecord()), 0) << (boxes.empty() ? "" : boxes.front());
    // Normal-market lines first; an auction line has no expiry, writes the strike as stored and
    // its price kind as a number, and a trigger makes its book 3.
    const std::string quantities = ",1,0        ,0        ,50       ,50       ,0        ,0,0        ,";
    const std::string tail = ",0,1,CLIENT1   ,Nil         ,OPEN ,UNCOVER,{A},Nil                     ,{E},Nil   ";
    const std::vector<std::string> orders = {
        Golden("{N},1 ,FUTIDX,ALPHA     ,{X},           ,  ,ALPHA FUT 0              ,1 ,RL ,1 ,25   ,1  " + quantities +
                   "      90.50,M0001,0,Nil                 " + tail,
               StoredRow(regular, false)),
        Golden("{N},1 ,EQUITY,KESTRA    ,         ,      -0.01,XX,KESTRA LIMITED           ,7 ,AU ,4 ,25   ,1  " +
                   quantities + "      51.00,M0001,48,Nil                 " + tail,
               held),
        Golden("{N},1 ,EQUITY,KESTRA    ,         ,      -0.01,XX,KESTRA LIMITED           ,3 ,SL ,4 ,25   ,1  " +
                   quantities + "      51.00,M0001,48,Nil                 " + tail,
               triggered),
    };
    EXPECT_EQ(Whole("ORDERCO.TXT"), orders);
    // The trade's contract is found under series "GS": its name is on the line.
    EXPECT_EQ(Whole("TRADECO.TXT"),
              std::vector<std::string>{Golden("77      ,11,EQUITY,KESTRA    ,         ,      -0.01,XX,KESTRA LIMITED "
                                              "          ,7 ,AU ,4 ,25   ,1  ,1,50       ,      51.00,1,CLIENT1   ,"
                                              "Nil         ,OPEN ,UNCOVER,{T},{M},{N},Nil  ,{A}",
                                              trade)});
}

TEST_F(BackupGoldenTest, GiveUpsStatusesAndTheExpiryPickTheRows) {
    // The future expires on 05 Mar 2024 at the exchange's expiry time of day.
    const int32_t expiry = CUtility::ExpiryTextToSeconds("05MAR2024");
    host.EditMarket([&](testhost::HostMarket& m) { m.FindContract(future.token)->expiry = expiry; });
    future.expiry = expiry;
    LogOn();
    // Four trades of the dealer's buys: given up to PARTC (17), refused for PARTD (18), left
    // alone, and given up to a participant named as his own broker.
    std::vector<int32_t> fills;
    std::vector<double> orders;
    for (int i = 0; i < 4; ++i) {
        orders.push_back(Place(Spec(future, 1, 10000)));
        Meet(future, 2, 10000);
        fills.push_back(host.Trades().back().fillNumber);
    }
    WaitForRows(0, 4);
    const struct {
        int index;
        int16_t code;
        const char* participant;
    } giveUps[] = {{0, 4506, "PARTC"}, {1, 4507, "PARTD"}, {3, 4506, "M0001"}};
    for (const auto& g : giveUps) {
        testhost::GiveUpSpec spec;
        spec.code = g.code;
        spec.orderNumber = orders[static_cast<size_t>(g.index)];
        spec.tradeNumber = fills[static_cast<size_t>(g.index)];
        spec.token = future.token;
        spec.quantity = 50;
        spec.price = 10000;
        spec.brokerId = "M0002";
        spec.side = 1;
        spec.participant = g.participant;
        ASSERT_TRUE(host.SendGiveUp(spec));
    }
    const auto latestStatus = [](int32_t fill) {
        LdbOrderList rows;
        gApp.m_pDB->GetOrderTradeInfo(rows, 1);
        for (const auto& r : rows)
            if (r && r->lFillNumber == fill && r->iLatestStatus != 0) return static_cast<int>(r->iOrderTradeStatus);
        return 0;
    };
    ASSERT_TRUE(PumpUntil([&] { return latestStatus(fills[0]) == 17 && latestStatus(fills[1]) == 18 &&
                                       latestStatus(fills[3]) == 17; }));
    // What the host never stores: rows of statuses 9 and 10.
    const ldb_order_info order = StoredRow(orders[0], false);
    double extra = orders.back() + 100;
    for (int16_t status : {9, 10}) {
        ldb_order_info odd = order;
        odd.dOrderNumber = ++extra;
        odd.iOrderTradeStatus = status;
        ASSERT_EQ(gApp.m_pDB->AddOrderTradeRecord(&odd, 1), 0);
    }

    const auto n = [](double number) {
        char text[32];
        std::snprintf(text, sizeof text, "%16.0f", number);
        return std::string(text);
    };
    const auto f = [&](int i) { return (std::to_string(fills[static_cast<size_t>(i)]) + "        ").substr(0, 8); };
    std::vector<std::string> allOrders;
    for (double o : orders) allOrders.push_back(n(o));
    struct Case {
        const char* what;
        int giveUp, confirm;
        const char* participant;
        const char* expiry;
        std::vector<std::string> orders, trades;
    };
    const std::vector<Case> cases = {
        {"everything: statuses 9 and 10 never", 0, 0, "", "", allOrders, {f(0), f(1), f(2), f(3)}},
        {"Give Up: a participant other than the broker", 1, 0, "", "", allOrders, {f(0), f(1), f(2)}},
        {"Give Up to PARTC", 1, 0, "PARTC", "", allOrders, {f(0)}},
        {"Give Up and Confirm: 17 only", 1, 1, "", "", allOrders, {f(0)}},
        // The criteria's date is taken at the expiry time of day, 14:30, where the contract's lies.
        {"expiry 05MAR2024", 0, 0, "", "05MAR2024", allOrders, {f(0), f(1), f(2), f(3)}},
        {"expiry 06MAR2024", 0, 0, "", "06MAR2024", {}, {}},
    };
    for (const Case& c : cases) {
        BACKUP_CRITERIA k = AnyRecord();
        SetBackupText(k.cParticipant, c.participant);
        SetBackupText(k.cExpiryDate, c.expiry);
        BACKUP_CATEGORIES categories = Only({kBackupOrder, kBackupTrade});
        categories[kBackupTrade].nOptionA = c.giveUp;
        categories[kBackupTrade].nOptionB = c.confirm;
        fs::remove(folder / "ORDERCO.TXT");
        fs::remove(folder / "TRADECO.TXT");
        Run(categories, k);
        std::vector<std::string> gotOrders, gotTrades;
        for (const std::string& line : Target("ORDERCO.TXT")) gotOrders.push_back(Fields(line)[0]);
        for (const std::string& line : Target("TRADECO.TXT")) gotTrades.push_back(Fields(line)[0]);
        std::sort(gotOrders.begin(), gotOrders.end());
        std::sort(gotTrades.begin(), gotTrades.end());
        std::vector<std::string> wantTrades = c.trades;
        std::sort(wantTrades.begin(), wantTrades.end());
        EXPECT_EQ(gotOrders, c.orders) << c.what;
        EXPECT_EQ(gotTrades, wantTrades) << c.what;
    }
}

TEST(BackupBlanks, MakeBlanksGivesExactlyTheCount) {
    std::string s = "x";
    EXPECT_EQ(CMktOnlineBackup::MakeBlanks(s, 0), "");
    EXPECT_EQ(CMktOnlineBackup::MakeBlanks(s, 49), std::string(49, ' '));
    EXPECT_EQ(CMktOnlineBackup::MakeBlanks(s, -3), "");  // a value longer than its field
}

// Every field format of the lines at its edges: literal texts where the file's bytes are known by
// heart, printf's own texts across the ranges a row's fields can hold.
TEST(BackupFields, EachFormatAtItsEdgesWritesPrintfsText) {
    using namespace backuplines;
    const struct {
        double value;
        int width, decimals;
        bool force7;
        const char* text;
    } prices[] = {
        {0.0, 11, 2, false, "       0.00"},
        {-0.0, 11, 2, false, "      -0.00"},  // a buy's zero price, negated
        {-123.45, 11, 2, false, "    -123.45"},
        {21474836.47, 11, 2, false, "21474836.47"},     // the widest price fills its field
        {-21474836.48, 11, 2, false, "-21474836.48"},  // and a wider one is never cut
        {1234.5, 11, 4, true, "1234.5000"},
        {1.5, 11, -1, false, "   1.500000"},
        {2.5, 11, 0, false, "          2"},  // halves to even, as printf
        {0.125, 10, 2, true, "   0.12"},
        {12345678901.23, 11, 2, false, "12345678901.23"},
    };
    for (const auto& p : prices)
        EXPECT_EQ(BackupPrice(p.value, p.width, p.decimals, p.force7), p.text) << p.value << " " << p.decimals;
    char want[400];
    for (const int64_t hundredths : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{5}, int64_t{-5}, int64_t{49},
                                     int64_t{50}, int64_t{-50}, int64_t{99}, int64_t{1005}, int64_t{-98765},
                                     int64_t{INT32_MAX}, int64_t{INT32_MIN}, int64_t{99999999999}})
        for (const int decimals : {-1, 0, 1, 2, 3, 4, 6})
            for (const bool force7 : {false, true}) {
                const double value = static_cast<double>(hundredths) / 100.0;
                std::snprintf(want, sizeof want, "%*.*f", force7 ? 7 : 11, decimals < 0 ? 6 : decimals, value);
                EXPECT_EQ(BackupPrice(value, 11, decimals, force7), want) << hundredths << " " << decimals;
            }

    const struct {
        double number;
        const char* text;
    } numbers[] = {{0.0, "               0"},     {-0.0, "              -0"},  {-1.0, "              -1"}, {0.5, "               0"},
                   {1.5, "               2"},     {1100000000000001.0, "1100000000000001"},
                   {12345678901234568.0, "12345678901234568"}};
    for (const auto& n : numbers) EXPECT_EQ(BackupOrderNumber(n.number), n.text) << n.number;

    EXPECT_EQ(BackupDateTimeOrNil(0), "Nil");
    EXPECT_EQ(BackupDateTimeOrNil(1), "01 JAN 1980 00:00:01");
    for (const int32_t seconds : {1, 59, 86399, 86400, 1400000000, INT32_MAX, -1, INT32_MIN}) {
        char date[16] = {}, time[16] = {};
        CUtility::FormatDateTimeShort(seconds, date, time, TRUE);
        EXPECT_EQ(BackupDateTimeOrNil(seconds), std::string(date) + " " + time) << seconds;
        CUtility::FormatDateTime(seconds, date, nullptr);
        EXPECT_EQ(BackupDate(seconds), date) << seconds;
    }

    // Empty texts take their whole width; a text wider than its field keeps every character.
    CBackupLine line;
    line.Left("", 3).Left("WIDER", 3).Right("", 2).Right("WIDE", 2).Right("7", 3).Bare("").Left("Nil", 5);
    EXPECT_EQ(line.End(), "   ,WIDER,  ,WIDE,  7,,Nil  \n");
    EXPECT_EQ(CBackupLine().End(), "\n");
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
