// The portfolio monitor's tests: the terminal logged on against the test host, trades made at the
// host and stored by the real dispatcher, transaction costs stored for their instruments.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "positions/portfoliobuilder.h"
#include "tests/marketwatch/mw_broadcast.h"
#include "tests/positions/netpos_fixture.h"

namespace portfoliotest {

// A file's bytes, as written.
inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The four total percentages of an instrument's costs: pro buy, pro sell, client buy, client sell.
inline ldb_transaction_cost_inst CostRecord(const std::string& instrument, double proBuy, double proSell,
                                            double clientBuy, double clientSell) {
    ldb_transaction_cost_inst rec{};
    std::memcpy(rec.cInstrumentName, instrument.data(), std::min(instrument.size(), sizeof rec.cInstrumentName - 1));
    const double totals[4] = {proBuy, proSell, clientBuy, clientSell};
    for (int g = 0; g < 4; ++g)
        std::memcpy(reinterpret_cast<uint8_t*>(&rec) + 8 + 8 * (g * 4 + 3), &totals[g], sizeof(double));
    return rec;
}

class PortfolioTest : public netpostest::NetPositionTest {
protected:
    void SetUp() override {
        NetPositionTest::SetUp();
        if (HasFatalFailure()) return;
        // Whole-rupee prices anywhere, for hand-computed values.
        host.EditMarket([](testhost::HostMarket& m) {
            for (testhost::ContractLine& c : m.contracts) {
                c.bandLow = 1;
                c.bandHigh = 100000000;
            }
        });
    }
    void TearDown() override {
        feed.Close();
        NetPositionTest::TearDown();
    }
    // The host's broadcast on loopback: its market pictures are stored as they come.
    void OpenMarketFeed() {
        ASSERT_NO_FATAL_FAILURE(feed.Open(host));
        host.SetMarketDataFeed(true);
    }
    // The first n futures by instrument, symbol and expiry.
    std::vector<testhost::ContractLine> Futures(size_t n) {
        std::vector<testhost::ContractLine> futures;
        for (const char* instrument : {"FUTIDX", "FUTSTK"})
            for (const testhost::ContractLine& c : Contracts(instrument)) futures.push_back(c);
        std::sort(futures.begin(), futures.end(), [](const auto& a, const auto& b) {
            return a.instrument != b.instrument ? a.instrument < b.instrument
                                                : a.symbol != b.symbol ? a.symbol < b.symbol : a.expiry < b.expiry;
        });
        if (futures.size() > n) futures.resize(n);
        return futures;
    }
    // Two other members trade quantity at price: the host's market picture (its broadcast, which
    // the terminal stores) then shows price as the last; returns once it is stored.
    void MarketTrades(const testhost::ContractLine& c, int32_t quantity, int32_t price) {
        const testhost::OrderSpec sell = OtherMembersOrder(c, 2, quantity, price);
        ASSERT_GT(host.PlaceOrder(sell), 0);
        testhost::OrderSpec buy = sell;
        buy.side = 1;
        buy.userId = 8;
        buy.brokerId = "M0003";
        buy.account = "OTHER02";
        ASSERT_GT(host.PlaceOrder(buy), 0);
        ASSERT_TRUE(PumpUntil([&] {
            ldb_market_info m{};
            return gApp.m_pDB->GetMarketInfo(c.token, &m) == 0 && m.LastTradedPrice == price;
        }));
    }
    static void StoreCosts(const std::vector<ldb_transaction_cost_inst>& records) {
        ASSERT_EQ(gApp.m_pDB->RestoreTransactionCost(records, 1), 0);
    }
    static ST_PM_FILTER Filter(int32_t selection, const std::string& account = "", int32_t cumulative = 0) {
        ST_PM_FILTER f{};
        f.nSelection = selection;
        std::snprintf(f.cAccount, sizeof f.cAccount, "%s", account.c_str());
        f.nCumulative = cumulative;
        f.nBranchId = gApp.m_MarketSession[1].GetShared().nBranchNumber;
        f.nUserId = 25;
        return f;
    }
    mwtest::CLoopbackBroadcast feed;

    static std::string DateOf(int32_t seconds) {
        char date[16] = {};
        CUtility::SecondsToDateText(seconds, date);
        return date;
    }
    static std::string KeyOf(const testhost::ContractLine& c) {
        return CPortfolioPositionBuilder::PositionKey(c.instrument, c.symbol, DateOf(c.expiry),
                                                      std::to_string(c.strike), c.optionType.empty() ? "XX" : c.optionType);
    }
};

}  // namespace portfoliotest
