// The underlyings' closing prices the capital market's security bhav copy leaves in the local
// database: dealer 25 logged on with a download that holds stock underlyings, the exchange's
// "OPTSTK" portfolio fetched by the security list, the copy broadcast on the capital market's stream.
#include "inquiry/seclistsheet.h"
#include "session/appregistry.h"
#include "tests/common/recording_wnd.h"
#include "tests/reports/report_download_fixture.h"

using namespace reporttest;

namespace {

// Stocks of the derivatives master (an underlying below 1001 is kept under the series "GS", which
// no copy's line names). The host's copy gives the first two an odd-lot line besides their
// normal-market line; the third is no stock with options.
constexpr int32_t kOptionStock = 5900;
constexpr int32_t kSecondOptionStock = 5901;
constexpr int32_t kPlainStock = 5902;

class UnderlyingClosePriceTest : public LoggedOnReportTest {
protected:
    void BeforeLogOn() override {
        UseCapitalMarketReportsFolder();
        // The logon's download from the host's market, not the empty one.
        host.SetRequestHandler(nullptr);
        host.SetExchangePortfolios({{"OPTSTK", kOptionStock, 100, false}, {"OPTSTK", kSecondOptionStock, 100, false}});
    }
    void SetUp() override {
        LoggedOnReportTest::SetUp();
        if (HasFatalFailure()) return;
        // Broadcast reports not printed: no question.
        int32_t flags[4] = {1, 1, 0, 0};
        ASSERT_EQ(CAppRegistry().WriteUserConfiguration(flags, "25", 1), 1);
        realServer = gApp.GetWindow(WT_MESSAGE_SERVER, 0);
        if (realServer != nullptr) gApp.UnregisterWindow(WT_MESSAGE_SERVER, realServer);
        server = std::make_unique<CMessageServerStandIn>();
        ASSERT_EQ(gApp.RegisterWindow(WT_MESSAGE_SERVER, server.get()), 0);
    }
    void TearDown() override {
        if (server) gApp.UnregisterWindow(WT_MESSAGE_SERVER, server.get());
        server.reset();
        if (realServer != nullptr) gApp.RegisterWindow(WT_MESSAGE_SERVER, realServer);
        if (CSecListSheet* open = CSecListSheet::Kept()) open->DestroyWindow();
        platform::PumpMessages();
        LoggedOnReportTest::TearDown();
    }
    void AddContracts(testhost::HostMarket& m) override {
        // The host's own equities are no underlyings: the copy's lines are the stocks' alone.
        std::erase_if(m.contracts, [](const testhost::ContractLine& c) { return c.instrument == "EQUITY" && c.token < 1001; });
        const std::pair<int32_t, const char*> stocks[] = {
            {kOptionStock, "ORVEX"}, {kSecondOptionStock, "LUMENTA"}, {kPlainStock, "KESTRO"}};
        for (const auto& [token, symbol] : stocks) {
            testhost::ContractLine c;
            c.token = token;
            c.assetToken = token;
            c.instrument = "EQUITY";
            c.symbol = symbol;
            c.series = "EQ";
            c.expiry = -1;
            c.strike = -1;
            c.optionType = "XX";
            c.changeTime = m.assetTime;
            c.name = std::string(symbol) + " LTD";
            m.contracts.push_back(c);
            m.assets.push_back(testhost::HostAsset{symbol, token, 2, 0, 100, 0});
        }
        if (std::none_of(m.instruments.begin(), m.instruments.end(),
                         [](const testhost::HostInstrument& i) { return i.name == "EQUITY"; }))
            m.instruments.push_back({10, "EQUITY", "EQUITY SHARES", m.assetTime, 'N'});
    }
    // The exchange's portfolios as the security list fetches them at its first opening (the
    // command Shift+F7 runs), stored for market 1.
    void FetchExchangePortfolios() {
        ASSERT_TRUE(CSecListSheet::Open(0));
        ASSERT_TRUE(PumpUntil([&] { return InPortfolio(kOptionStock) && InPortfolio(kSecondOptionStock); }));
        CSecListSheet::Kept()->DestroyWindow();
        platform::PumpMessages();
    }
    static bool InPortfolio(int32_t token) {
        ldb_portf_key key{};
        std::memcpy(key.cPortfolioName, "OPTSTK", 6);
        key.lToken = token;
        return gApp.m_pDB->ReadPortFolioRecord(&key, nullptr, 1) == 0;
    }
    // The closing price kept for the token; nullopt without a record.
    static std::optional<ldb_cmmarket_fields> Kept(int32_t token) {
        ldb_cmmarket_info record{};
        if (gApp.m_pDB->ReadCMMktInfoByToken(&token, &record, 1) != 0) return std::nullopt;
        ldb_cmmarket_fields fields{};
        std::memcpy(&fields, record.Rest, sizeof fields);
        return fields;
    }
    // The security copy broadcast whole, until the logon line says it is done.
    void BroadcastSecurityCopy() {
        const std::vector<Bytes> messages = host.BuildCMBhavCopy(testhost::CMBhavKind::Statistics);
        // The header first: the logon line says the copy is on its way.
        const std::string before = logon->GetStatusText();
        ASSERT_TRUE(host.BroadcastCM({messages.front()}));
        ASSERT_TRUE(PumpUntil([&] { return logon->GetStatusText() != before; }));
        ASSERT_TRUE(host.BroadcastCM(std::vector<Bytes>(messages.begin() + 1, messages.end())));
        ASSERT_TRUE(PumpUntil([&] { return logon->GetStatusText() == "Security Bhav copy broadcasted successfully."; }))
            << logon->GetStatusText();
    }
    // The line of a symbol in the copy's groups, of a series and market type.
    static const testhost::CMBhavLine* LineOf(const std::vector<std::vector<testhost::CMBhavLine>>& groups,
                                              const std::string& symbol, const std::string& series, int16_t type) {
        for (const auto& group : groups)
            for (const testhost::CMBhavLine& l : group)
                if (l.symbol == symbol && l.series == series && l.marketType == type) return &l;
        return nullptr;
    }
    // The derivatives object's "CMBHAV" data file of the day's copy: one line per entry, in the
    // copy's order, composed from the host's lines (market, symbol, series, close).
    static std::string UnderlyingData(const std::vector<std::vector<testhost::CMBhavLine>>& groups) {
        static const char* const kMarkets[] = {"", "NORMAL", "ODDLOT", "RETDEBT", "AUCTIO"};
        std::string out;
        for (const auto& group : groups)
            for (const testhost::CMBhavLine& l : group) {
                char text[64];
                std::snprintf(text, sizeof text, "%-7s,%-10s,%-2s,%7.2f", kMarkets[l.marketType], l.symbol.c_str(),
                              l.series.c_str(), l.close / 100.0);
                std::string line(text);
                line.resize(32, ' ');
                out += line + "\r\n";
            }
        return out;
    }
    std::string UnderlyingDataFile() const {
        char name[32];
        int year = 0, yy = 0, month = 0, day = 0, h = 0, mi = 0, s = 0, z = 0;
        CUtility::SplitExchangeSeconds(testhost::HostNow(), &year, &yy, &month, &day, &h, &mi, &s, &z);
        std::snprintf(name, sizeof name, "%02d%02d0000CMBHAV.DMD", day, month);
        return FileBytes(Folder() / name);
    }
    std::vector<std::string> Notices() const {
        std::vector<std::string> out;
        for (const auto& [word, text] : server->texts)
            if (word == 257) out.push_back(text);
        return out;
    }

    CWnd* realServer = nullptr;
    std::unique_ptr<CMessageServerStandIn> server;
};

}  // namespace

// The stocks with options get the close of their normal-market line, never the odd-lot line's
// or the other series'; the stock outside the portfolio gets nothing; the first copy adds the
// records and says so once, a later copy rewrites the closes without a word.
TEST_F(UnderlyingClosePriceTest, TheSecurityCopyKeepsTheNormalMarketCloseOfEachStockWithOptions) {
    // The download stored the underlyings, and the portfolio came with the security list.
    for (int32_t token : {kOptionStock, kSecondOptionStock, kPlainStock}) {
        ldb_security_info s{};
        EXPECT_EQ(gApp.m_pDB->GetSecurityByToken(token, &s), 0) << token;
    }
    ASSERT_NO_FATAL_FAILURE(FetchExchangePortfolios());
    EXPECT_FALSE(InPortfolio(kPlainStock));

    const auto groups = host.CMBhavGroups();
    const testhost::CMBhavLine* normal = LineOf(groups, "ORVEX", "EQ", 1);
    const testhost::CMBhavLine* oddLot = LineOf(groups, "ORVEX", "EQ", 2);
    const testhost::CMBhavLine* second = LineOf(groups, "LUMENTA", "EQ", 1);
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(oddLot, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(LineOf(groups, "KESTRO", "EQ", 1), nullptr);
    // The odd-lot line and the "BE" lines, which come later, have closes of their own.
    ASSERT_NE(oddLot->close, normal->close);
    ASSERT_NE(LineOf(groups, "ORVEX", "BE", 1), nullptr);
    ASSERT_NE(LineOf(groups, "ORVEX", "BE", 1)->close, normal->close);

    ASSERT_NO_FATAL_FAILURE(BroadcastSecurityCopy());
    const auto first = Kept(kOptionStock);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->lClosingPrice, normal->close);
    EXPECT_EQ(first->lExpiryDate, -1);
    EXPECT_EQ(first->lStrikePrice, -1);
    EXPECT_STREQ(first->cInstrumentName, "EQUITY");
    EXPECT_STREQ(first->cSymbol, "ORVEX");
    EXPECT_STREQ(first->cSeries, "EQ");
    ASSERT_TRUE(Kept(kSecondOptionStock).has_value());
    EXPECT_EQ(Kept(kSecondOptionStock)->lClosingPrice, second->close);
    EXPECT_FALSE(Kept(kPlainStock).has_value());
    EXPECT_EQ(Notices(), std::vector<std::string>{"Updation of underlying closing price complete in your Local Database."});
    // The same entries in the derivatives object's data file, the capital market's market word
    // and close of each.
    EXPECT_EQ(UnderlyingDataFile(), UnderlyingData(groups));

    // The next day's copy: ORVEX traded at the host, its close is the trade's.
    testhost::ContractLine orvex = *market.FindContract(kOptionStock);
    constexpr int32_t kTraded = 10250;  // on the tick, within the day's band
    ASSERT_NE(normal->close, kTraded);
    testhost::OrderSpec sold = crossedorders::DealerOrder(orvex, 2, 100, kTraded);
    ASSERT_GT(host.PlaceOrder(sold), 0);
    ASSERT_GT(host.PlaceOrder(crossedorders::CounterOrder(sold)), 0);
    const auto nextDay = host.CMBhavGroups();
    const testhost::CMBhavLine* traded = LineOf(nextDay, "ORVEX", "EQ", 1);
    ASSERT_NE(traded, nullptr);
    ASSERT_EQ(traded->close, kTraded);
    ASSERT_NO_FATAL_FAILURE(BroadcastSecurityCopy());
    EXPECT_EQ(Kept(kOptionStock)->lClosingPrice, kTraded);
    EXPECT_EQ(Kept(kSecondOptionStock)->lClosingPrice, second->close);
    EXPECT_EQ(Notices().size(), 1u) << "records rewritten, none added";
    EXPECT_EQ(UnderlyingDataFile(), UnderlyingData(nextDay));
}

// A stock of the capital market's copy that shows a quantity but no high or low leaves the "*"
// note for the derivatives statistics that follow, though every contract in them traded; once
// written, the next derivatives copy has none.
TEST_F(UnderlyingClosePriceTest, TheCapitalMarketsUntradedStockLeavesItsNoteForTheNextStatistics) {
    const auto groups = host.CMBhavGroups();
    const testhost::CMBhavLine* elsewhere = LineOf(groups, "LUMENTA", "EQ", 1);
    ASSERT_NE(elsewhere, nullptr);
    ASSERT_GT(elsewhere->quantity, 0);
    ASSERT_EQ(elsewhere->high, 0);
    ASSERT_EQ(elsewhere->low, 0);
    // The derivatives day: one future traded, nothing quoted.
    testhost::OrderSpec sold = crossedorders::DealerOrder(futures[1], 2, futures[1].regularLot, 12000);
    ASSERT_GT(host.PlaceOrder(sold), 0);
    ASSERT_GT(host.PlaceOrder(crossedorders::CounterOrder(sold)), 0);
    ASSERT_NO_FATAL_FAILURE(BroadcastSecurityCopy());

    std::string name = Dated("MS");
    name.replace(4, 5, "00000");
    auto statistics = [&] {
        EXPECT_TRUE(host.BroadcastDayBhavCopy(testhost::BhavKind::Statistics));
        EXPECT_TRUE(PumpUntil([&] { return logon->GetStatusText() == "Bhav copy broadcasted successfully." &&
                                           fs::exists(Folder() / name); }));
        platform::PumpMessages();
        return FileBytes(Folder() / name);
    };
    const std::string first = statistics();
    ASSERT_NE(first.find("GRAND TOTAL QUANTITY  :"), std::string::npos) << first;
    EXPECT_NE(first.find("* Indicates that the specified contract has not traded today."), std::string::npos) << first;
    fs::remove(Folder() / name);
    const std::string next = statistics();
    ASSERT_NE(next.find("GRAND TOTAL QUANTITY  :"), std::string::npos) << next;
    EXPECT_EQ(next.find("* Indicates"), std::string::npos) << next;
}
