// The outstanding-orders model over the dealer's own order rows: dealer 25 logs on by keystrokes,
// sends his orders through the order helper, the host rests them and the row store keeps them;
// the model then pages them as window 28 asks.
#include "tests/outstanding/os_fixture.h"

using namespace ostest;

namespace {

class OsLocalPages : public OutstandingFixture {
protected:
    // Buys at 100.00 down, sells at 101.00 up, one rupee apart, 100 each, the first ones bigger.
    void PlaceBook(const testhost::ContractLine& c, int buys, int sells) {
        for (int i = 0; i < buys; ++i) Place(c, 1, std::to_string(100 - i) + ".00", 50 * (i + 1));
        for (int i = 0; i < sells; ++i) Place(c, 2, std::to_string(101 + i) + ".00", 50 * (i + 1));
    }
    static std::vector<std::string> Prices(int from, int to) {
        std::vector<std::string> out;
        for (int p = from; from <= to ? p <= to : p >= to; p += from <= to ? 1 : -1) out.push_back(std::to_string(p) + ".00");
        return out;
    }
    static std::vector<std::string> PriceTexts(const OUTSTANDING_PAGE& p, int side) {
        std::vector<std::string> out;
        for (const std::string& cell : Cells(p, side)) out.push_back(cell.substr(0, cell.find('/')));
        return out;
    }
};

}  // namespace

TEST_F(OsLocalPages, ThreeBuysAndNineSellsPageDownToTheEndOfTheList) {
    LogOn();
    if (HasFatalFailure()) return;
    PlaceBook(futures[0], 3, 9);
    Select(futures[0]);
    ASSERT_EQ(Load(), 1) << result;
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(model->IsHostMode());
    EXPECT_EQ(PriceTexts(page, 1), Prices(100, 98));
    EXPECT_EQ(PriceTexts(page, 2), Prices(101, 104));
    EXPECT_EQ(Cells(page, 1)[0], "100.00/50");
    EXPECT_EQ(page.dTotalBuy, 50 + 100 + 150);
    EXPECT_EQ(page.dTotalSell, 50.0 * 45);
    EXPECT_EQ(page.lMarketIndex, 1);

    struct Step {
        int key;
        int result;
        std::vector<std::string> buys, sells;
    } steps[] = {
        {kOsKeyPageDown, 0, Prices(100, 98), Prices(105, 108)},
        {kOsKeyPageDown, 0, Prices(100, 98), Prices(109, 109)},
        {kOsKeyPageDown, kOsEndOfList, Prices(100, 98), Prices(109, 109)},
        {kOsKeyHome, 0, Prices(100, 98), Prices(101, 104)},
        {kOsKeyHome, kOsFirstPage, Prices(100, 98), Prices(101, 104)},
        {kOsKeyEnd, 0, Prices(100, 98), Prices(106, 109)},
        {kOsKeyEnd, kOsEndOfList, Prices(100, 98), Prices(106, 109)},
        // Back from the last page: the four before it, its first row not again.
        {kOsKeyPageUp, 0, Prices(100, 98), Prices(102, 105)},
        {kOsKeyPageUp, 0, Prices(100, 98), Prices(101, 104)},
        {kOsKeyPageUp, kOsFirstPage, Prices(100, 98), Prices(101, 104)},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        EXPECT_EQ(Key(s.key), s.result);
        EXPECT_EQ(PriceTexts(page, 1), s.buys);
        EXPECT_EQ(PriceTexts(page, 2), s.sells);
        EXPECT_EQ(page.dTotalSell, 50.0 * 45);
        EXPECT_EQ(changed, 0);
    }
}

TEST_F(OsLocalPages, EndThenPageUpNearTheStartShowsTheFirstFourRows) {
    LogOn();
    if (HasFatalFailure()) return;
    PlaceBook(futures[0], 0, 6);
    Select(futures[0]);
    ASSERT_EQ(Load(), 1) << result;
    EXPECT_EQ(Key(kOsKeyEnd), 0);
    EXPECT_EQ(PriceTexts(page, 2), Prices(103, 106));
    EXPECT_EQ(page.iBuyCount, 0);
    // Not rows one and two alone: the page refills from the start of the book.
    EXPECT_EQ(Key(kOsKeyPageUp), 0);
    EXPECT_EQ(PriceTexts(page, 2), Prices(101, 104));
    EXPECT_EQ(Key(kOsKeyPageUp), kOsFirstPage);
    EXPECT_EQ(PriceTexts(page, 2), Prices(101, 104));
    EXPECT_EQ(Key(kOsKeyPageDown), 0);
    EXPECT_EQ(PriceTexts(page, 2), Prices(105, 106));
}

// Orders of one price entered within one second (the fake clock holds it) across a page boundary:
// each shows once, whether the boundary lies within one book or between two.
TEST_F(OsLocalPages, OrdersOfOnePriceAndOneSecondAcrossAPageBoundaryAllShowWithAllBooks) {
    LogOn();
    if (HasFatalFailure()) return;
    platform::FakeClock clock;
    clock.tickCount = GetTickCount();
    GetLocalTime(&clock.localTime);
    clock.seconds = platform::NowSeconds();
    platform::SetFakeClock(clock);
    std::vector<double> regular, stopLoss;
    for (int i = 0; i < 6; ++i) regular.push_back(Place(futures[0], 2, "101.00", 50 * (i + 1)));
    for (int i = 0; i < 3; ++i)
        stopLoss.push_back(Place(futures[1], 2, "101.00", 50 * (i + 1), "CLIENT1", kBookStopLoss, "101.50"));
    for (int i = 0; i < 3; ++i) regular.push_back(Place(futures[1], 2, "101.00", 50 * (i + 4)));
    platform::ClearFakeClock();

    // One book: six orders of one second, the boundary after the fourth.
    Select(futures[0], "ALL");
    ASSERT_EQ(Load(), 1) << result;
    EXPECT_EQ(Numbers(page, 2), (std::vector<double>{regular[0], regular[1], regular[2], regular[3]}));
    EXPECT_EQ(Key(kOsKeyPageDown), 0);
    EXPECT_EQ(Numbers(page, 2), (std::vector<double>{regular[4], regular[5]}));
    EXPECT_EQ(Key(kOsKeyPageDown), kOsEndOfList);

    // Two books at one price and second: the regular lot first, the boundary in the stop-loss book.
    Select(futures[1], "ALL");
    ASSERT_EQ(Load(), 1) << result;
    EXPECT_EQ(Numbers(page, 2), (std::vector<double>{regular[6], regular[7], regular[8], stopLoss[0]}));
    EXPECT_EQ(Key(kOsKeyPageDown), 0);
    EXPECT_EQ(Numbers(page, 2), (std::vector<double>{stopLoss[1], stopLoss[2]}));
    EXPECT_EQ(page.dTotalSell, 50.0 * (4 + 5 + 6) + 50.0 * (1 + 2 + 3));

    // With the book chosen, the same boundary inside the stop-loss book.
    Select(futures[1], "Stop Loss");
    ASSERT_EQ(Load(), 1) << result;
    EXPECT_EQ(Numbers(page, 2), (std::vector<double>{stopLoss[0], stopLoss[1], stopLoss[2]}));
    EXPECT_EQ(Cells(page, 2)[0], "101.50/50");
}

// What each row shows of its order: a stop-loss sell its trigger, a buy its price turned positive
// (the stored row keeps it negated, also after the page was read), the market-if-touched and
// book codes, the account and the quantity still open.
TEST_F(OsLocalPages, RowsShowPricesPositiveAndTheStoredRowsKeepThemNegated) {
    LogOn();
    if (HasFatalFailure()) return;
    const double buy = Place(futures[0], 1, "99.50", 150, "CLIENT7");
    const double stopBuy = Place(futures[0], 1, "102.00", 50, "CLIENT1", kBookStopLoss, "101.00");
    const double stopSell = Place(futures[0], 2, "98.00", 100, "CLIENT1", kBookStopLoss, "98.50");
    Select(futures[0], "ALL");
    ASSERT_EQ(Load(), 1) << result;
    ASSERT_EQ(page.iBuyCount, 2);
    ASSERT_EQ(page.iSellCount, 1);
    // The stop-loss buy's limit is the better price: it comes first.
    EXPECT_EQ(page.Buy[0].dOrderNumber, stopBuy);
    EXPECT_EQ(page.Buy[0].lPrice, 10200);
    EXPECT_EQ(page.Buy[0].lTriggerPrice, 10100);
    EXPECT_STREQ(page.Buy[0].cBookTypeText, "SL");
    EXPECT_EQ(page.Buy[1].dOrderNumber, buy);
    EXPECT_EQ(page.Buy[1].lPrice, 9950);
    EXPECT_STREQ(page.Buy[1].cBookTypeText, "RL");
    EXPECT_STREQ(page.Buy[1].cAccountNumber, "CLIENT7");
    EXPECT_EQ(page.Buy[1].lQuantity, 150);
    EXPECT_EQ(page.Buy[1].lUserId, 25);
    EXPECT_EQ(page.Sell[0].dOrderNumber, stopSell);
    EXPECT_EQ(page.Sell[0].lTriggerPrice, 9850);
    EXPECT_EQ(page.Sell[0].lPrice, 0);
    EXPECT_EQ(Cells(page, 2), (std::vector<std::string>{"98.50/100"}));
    EXPECT_EQ(Cells(page, 1), (std::vector<std::string>{"101.00/50", "99.50/150"}));
    EXPECT_EQ(Key(kOsKeyHome), kOsFirstPage);

    std::vector<ldb_order_info> rows;
    gApp.m_pDB->GetDisplayRecordsForOutOrdVList(rows);
    for (const ldb_order_info& r : rows) {
        if (r.dOrderNumber == buy) {
            EXPECT_EQ(r.lPrice, -9950);
        }
        if (r.dOrderNumber == stopBuy) {
            EXPECT_EQ(r.lTriggerPrice, -10100);
        }
    }
}

TEST_F(OsLocalPages, AllClientLeavesOutTheMembersOwnAccountAndAllKeepsIt) {
    LogOn();
    if (HasFatalFailure()) return;
    const double client = Place(futures[0], 2, "101.00", 50, "CLIENT1");
    const double own = Place(futures[0], 2, "102.00", 50, "M0001");
    struct Case {
        const char* account;
        std::vector<double> shown;
    } cases[] = {{"ALL", {client, own}}, {"ALL CLIENT", {client}}, {"M0001", {own}}, {"CLIENT1", {client}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        Select(futures[0]);
        PutText(filter.cAccount, c.account);
        ASSERT_EQ(Load(), 1) << result;
        EXPECT_EQ(Numbers(page, 2), c.shown);
        EXPECT_EQ(page.dTotalSell, 50.0 * static_cast<double>(c.shown.size()));
    }
}

TEST_F(OsLocalPages, AllContractsPageFromOneContractOfTheInstrumentToTheNext) {
    LogOn();
    if (HasFatalFailure()) return;
    std::vector<testhost::ContractLine> same;
    for (const testhost::ContractLine& c : futures)
        if (c.instrument == futures[0].instrument) same.push_back(c);
    ASSERT_GE(same.size(), 2u);
    const double first = Place(same[0], 1, "99.00");
    const double second = Place(same[1], 2, "101.00");

    Select(same[0], "Regular Lot", true);
    ASSERT_EQ(Load(), 1) << result;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Numbers(page, 1), std::vector<double>{first});
    EXPECT_EQ(std::string(contract.cSymbol), same[0].symbol);
    const std::string firstTitle = page.cTitle;
    EXPECT_NE(firstTitle.find(same[0].instrument + "\t" + same[0].symbol + "\t"), std::string::npos) << firstTitle;

    EXPECT_EQ(Key(kOsKeyPageDown), 0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(page.iBuyCount, 0);
    EXPECT_EQ(Numbers(page, 2), std::vector<double>{second});
    char expiry[16] = {};
    CUtility::FormatDateTime(same[1].expiry, expiry, nullptr);
    EXPECT_STREQ(contract.cExpiryDate, expiry);
    EXPECT_NE(std::string(page.cTitle).find(expiry), std::string::npos) << page.cTitle;

    // After the last contract with orders: the list ends and the page stays.
    EXPECT_EQ(Key(kOsKeyPageDown), kOsEndOfList);
    EXPECT_EQ(Numbers(page, 2), std::vector<double>{second});
    EXPECT_EQ(Key(kOsKeyPageUp), 0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Numbers(page, 1), std::vector<double>{first});
    EXPECT_EQ(Key(kOsKeyPageUp), kOsFirstPage);
    EXPECT_EQ(Numbers(page, 1), std::vector<double>{first});
}

TEST_F(OsLocalPages, AllContractsWithoutOrdersOrForAnotherDealerAreRefused) {
    LogOn();
    if (HasFatalFailure()) return;
    Place(futures[0], 1, "99.00");
    const testhost::ContractLine* option = nullptr;
    for (const testhost::ContractLine& c : market.contracts)
        if (c.instrument.rfind("OPT", 0) == 0) option = &c;
    ASSERT_NE(option, nullptr);
    Select(*option, "Regular Lot", true);
    EXPECT_EQ(Load(), 1);
    EXPECT_EQ(result, kOsNoOrders);
    EXPECT_STREQ(resources::FindString(kOsNoOrders), "\" No Outstanding Orders.\"");
    EXPECT_EQ(page.iBuyCount + page.iSellCount, 0);

    Select(futures[0], "Regular Lot", true);
    filter.lUserId = 26;
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(result, kOsAllNotAllowed);
    EXPECT_STREQ(resources::FindString(kOsAllNotAllowed),
                 "\"Inquiry for all securities is not allowed for other branches and users.\"");
}

TEST_F(OsLocalPages, ContractsThatAreNotValidAreRefusedBeforeAnyRowIsRead) {
    LogOn();
    if (HasFatalFailure()) return;
    struct Case {
        const char* what;
        std::function<void(INQUIRY_CONTRACT&)> change;
        int result;
    } cases[] = {
        {"the symbol's placeholder", [](INQUIRY_CONTRACT& c) { PutText(c.cSymbol, "SYMBOL"); }, kOsNotValidContract},
        {"the expiry's placeholder", [](INQUIRY_CONTRACT& c) { PutText(c.cExpiryDate, "DDMMMYYYY"); },
         kOsNotValidContract},
        {"a contract the master does not hold", [](INQUIRY_CONTRACT& c) { PutText(c.cSymbol, "NOSUCH"); },
         kOsNotValidContract},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(futures[0]);
        c.change(contract);
        page.iBuyCount = 3;
        EXPECT_EQ(Load(), 0);
        EXPECT_EQ(result, c.result);
    }
    // A token below 1001 is no derivatives contract.
    // (the download files such securities under the series "GS").
    Select(lowToken);
    PutText(contract.cSeries, "GS");
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(result, kOsTokenNotValid);
}

// The keys take the strike in exact hundredths: 4.35 through floating point would be 434.
TEST(OsStrikeKey, StrikeTextsAreReadAsExactHundredths) {
    struct Case {
        const char* instrument;
        const char* strike;
        int32_t key;
    } cases[] = {{"OPTIDX", "4.35", 435},     {"OPTIDX", "1050.1", 105010}, {"OPTIDX", "1000", 100000},
                 {"OPTIDX", "0.29", 29},      {"OPTIDX", "-1", -1},         {"FUTIDX", "4.35", -1}};
    for (const Case& c : cases) {
        INQUIRY_CONTRACT contract{};
        PutText(contract.cInstrumentName, c.instrument);
        PutText(contract.cStrikePrice, c.strike);
        EXPECT_EQ(COSOrders::StrikeOf(contract), c.key) << c.instrument << " " << c.strike;
    }
}

// The capital-market variant pages the auction rows of the auction security: an auction order at
// price 0 shows "ATA", a buy with a price shows it positive (its row starts below 0 in the book).
TEST_F(OsLocalPages, TheCapitalMarketVariantPagesTheAuctionSecurity) {
    LogOn();
    if (HasFatalFailure()) return;
    const testhost::ContractLine* security = nullptr;
    for (const testhost::ContractLine& c : market.contracts)
        if (c.token == 800) security = &c;
    ASSERT_NE(security, nullptr);
    auto auction = [&](int16_t side, const char* price) {
        ORDER_INFO o = orderstest::NewClientOrder(*security);
        o.iBookType = kBookAuction;
        o.iBuySell = side;
        o.cInitiatorFlag = 'C';
        PutText(o.cAuctionNumber, "12");
        PutText(o.cPrice, price);
        const size_t before = Own(2073).size();
        EXPECT_EQ(COTHostHelperFO::Get()->SendOrderRequestForBook7(&o), 1);
        EXPECT_TRUE(PumpUntil([&] { return Own(2073).size() > before; }));
        const double number = Own(2073).size() > before ? std::bit_cast<double>(ReadBE64(Own(2073).back().data() + 98)) : 0;
        EXPECT_TRUE(PumpUntil([&] {
            LdbAuctionOrderList all;
            gApp.m_pDB->GetAuctionOrderTradeInfo(all, 1);
            for (const auto& r : all)
                if (r->dOrderNumber == number) return true;
            return false;
        }));
        return number;
    };
    const double atAuction = auction(2, "0");
    const double buy = auction(1, "99.00");
    Select(*security, "Auction");
    PutText(contract.cAuctionNumber, "12");
    ASSERT_EQ(Load(true), 1) << result;
    EXPECT_EQ(Numbers(page, 2), std::vector<double>{atAuction});
    EXPECT_STREQ(page.Sell[0].cPriceText, "ATA");
    EXPECT_STREQ(page.Sell[0].cBookTypeText, "AU");
    EXPECT_EQ(Numbers(page, 1), std::vector<double>{buy});
    EXPECT_EQ(page.Buy[0].lPrice, 9900);
    EXPECT_EQ(page.dTotalBuy, 100);
    EXPECT_EQ(std::string(page.cTitle).rfind("AUCTION\t\t", 0), 0u) << page.cTitle;
    EXPECT_NE(std::string(page.cTitle).find("EQUITY\tORIVA\tGS\t"), std::string::npos) << page.cTitle;
    // Another auction's orders are not this page's.
    PutText(contract.cAuctionNumber, "13");
    ASSERT_EQ(Load(true), 1) << result;
    EXPECT_EQ(page.iBuyCount + page.iSellCount, 0);
}

// The stop-loss book pages through its own index, ordered by the trigger's size on both sides.
TEST_F(OsLocalPages, TheStopLossBookPagesByTrigger) {
    LogOn();
    if (HasFatalFailure()) return;
    std::vector<double> buys, sells;
    for (int i = 0; i < 5; ++i) {
        const std::string trigger = std::to_string(101 + i) + ".00";
        buys.push_back(Place(futures[0], 1, std::to_string(102 + i) + ".00", 50, "CLIENT1", kBookStopLoss, trigger.c_str()));
    }
    for (int i = 0; i < 6; ++i) {
        const std::string trigger = std::to_string(99 - i) + ".00";
        sells.push_back(Place(futures[0], 2, std::to_string(98 - i) + ".00", 50, "CLIENT1", kBookStopLoss, trigger.c_str()));
    }
    auto pick = [](const std::vector<double>& all, std::initializer_list<int> at) {
        std::vector<double> out;
        for (int i : at) out.push_back(all[static_cast<size_t>(i)]);
        return out;
    };
    Select(futures[0], "Stop Loss");
    ASSERT_EQ(Load(), 1) << result;
    EXPECT_EQ(Numbers(page, 1), pick(buys, {0, 1, 2, 3}));
    EXPECT_EQ(Numbers(page, 2), pick(sells, {5, 4, 3, 2}));
    EXPECT_EQ(page.dTotalBuy, 250);
    struct Step {
        int key;
        int result;
        std::vector<double> buys, sells;
    } steps[] = {
        {kOsKeyPageDown, 0, pick(buys, {4}), pick(sells, {1, 0})},
        {kOsKeyPageDown, kOsEndOfList, pick(buys, {4}), pick(sells, {1, 0})},
        {kOsKeyPageUp, 0, pick(buys, {0, 1, 2, 3}), pick(sells, {5, 4, 3, 2})},
        {kOsKeyEnd, 0, pick(buys, {1, 2, 3, 4}), pick(sells, {3, 2, 1, 0})},
        {kOsKeyHome, 0, pick(buys, {0, 1, 2, 3}), pick(sells, {5, 4, 3, 2})},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE("step " + std::to_string(++n));
        EXPECT_EQ(Key(s.key), s.result);
        EXPECT_EQ(Numbers(page, 1), s.buys);
        EXPECT_EQ(Numbers(page, 2), s.sells);
    }
}
