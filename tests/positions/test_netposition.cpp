// The net position window as the dealer opens it (Alt+F6) after trades made at the test host and
// stored by the real dispatcher: the sheet's buttons and keys, and the rows to the paisa.
#include <map>

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QStyle>

#include "platform/msgbox.h"
#include "platform/printpreview.h"
#include "printing/printview.h"
#include "controls/gridctrl.h"
#include "marketwatch/marketwatch.h"
#include "marketwatch/mktwatchdbhandler.h"
#include "shell/appcommands.h"
#include "tests/marketwatch/mw_keys.h"
#include "tests/marketwatch/securitylist_standin.h"
#include "tests/positions/netpos_fixture.h"

namespace {

using netpostest::NetPosPick;
using netpostest::NetPositionTest;

TEST_F(NetPositionTest, AltF6OpensTheSheetWithItsButtonsAndEscapeClosesIt) {
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    bool seen = false;
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        seen = true;
        EXPECT_EQ(gApp.GetWindow(WT_NET_POSITION_PAGE, 0), &sheet);
        ASSERT_EQ(sheet.GetPageCount(), 1);
        EXPECT_EQ(sheet.GetPage(0)->Caption(), "CO");
        std::vector<std::pair<int, std::string>> buttons;
        for (int id : {netposctl::kRefresh, netposctl::kPrint, netposctl::kSave, netposctl::kExit}) {
            CWidgetWnd* b = sheet.GetDlgItem(id);
            ASSERT_NE(b, nullptr) << id;
            RECT r{};
            b->GetWindowRect(&r);
            buttons.emplace_back(r.left, b->GetWindowTextString());
        }
        std::sort(buttons.begin(), buttons.end());
        std::vector<std::string> texts;
        for (const auto& b : buttons) texts.push_back(b.second);
        EXPECT_EQ(texts, (std::vector<std::string>{"&Refresh", "&Print", "&Save", "E&xit"}));
        // The dealer's own fields, filled and locked.
        EXPECT_EQ(Item(sheet, netposctl::kTraderId), "M0001");
        EXPECT_EQ(Item(sheet, netposctl::kBranch), "1");
        EXPECT_EQ(Item(sheet, netposctl::kUser), "25");
        EXPECT_FALSE(sheet.Page()->GetDlgItem(netposctl::kUser)->IsWindowEnabled());
        // Nothing traded yet.
        EXPECT_EQ(Item(sheet, netposctl::kStatus), LoadString(8621));
        dealerkeys::Press(sheet.GetSafeWidget(), Qt::Key_Escape);
        EXPECT_FALSE(sheet.GetSafeWidget() != nullptr && sheet.GetSafeWidget()->isVisible());
    }));
    EXPECT_TRUE(seen);
    EXPECT_EQ(gApp.GetWindow(WT_NET_POSITION_PAGE, 0), nullptr);
}

TEST_F(NetPositionTest, TwoBuysAtDifferentPricesShowToThePaisa) {
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<testhost::ContractLine> futures = Contracts("FUTIDX");
    ASSERT_FALSE(futures.empty());
    const testhost::ContractLine& c = futures.front();
    MULTPREC mp{};
    gApp.m_Utility.GetSymbolMultPrec(c.symbol, &mp);
    ASSERT_EQ(mp.lMultiplier, 100);
    DealerTrades(c, 1, 150, 12345);  // 150 at 123.45
    DealerTrades(c, 1, 50, 12360);   //  50 at 123.60
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        // (150 x 123.45 + 50 x 123.60) x 100 = 2,469,750.00 rupees: 24.6975 lakhs, shown 24.70;
        // the average 2,469,750 / 200 / 100 = 123.4875, shown 123.49; nothing sold.
        const std::string pad21(21, ' '), pad6(6, ' '), pad11(11, ' '), pad3(3, ' ');
        const std::vector<std::string> lines = ListLines(sheet);
        ASSERT_EQ(lines.size(), 4u);
        char contract[64];
        std::snprintf(contract, sizeof contract, "%-6s %-10s ", c.instrument.c_str(), c.symbol.c_str());
        EXPECT_EQ(lines[0].substr(0, std::strlen(contract)), contract);
        EXPECT_EQ(lines[1], pad21 + "      200" + pad6 + "    24.70" + pad11 + " 123.49");
        const std::string sell = pad21 + "        0" + pad6 + "     0.00" + pad11 + "   0.00" + pad3 + "      200" +
                                 pad3 + "   -24.70";
        EXPECT_EQ(lines[2], sell);
        EXPECT_EQ(lines[3], std::string(sell.size() + 2, '_'));
        EXPECT_EQ(Item(sheet, netposctl::kTotalQty), "      200\n        0");
        EXPECT_EQ(Item(sheet, netposctl::kTotalValue), "    24.70\n     0.00");
        EXPECT_EQ(Item(sheet, netposctl::kTotalNet), "   -24.70");
    }));
}

// The list is drawn in the page's fixed-pitch font, so each figure of a row, right-aligned in its
// fixed column, sits under its own title: a proportional font shrank the blanks and put the net
// position and net value under "Buy Avg. Price".
TEST_F(NetPositionTest, EveryFigureOfARowSitsUnderItsTitle) {
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<testhost::ContractLine> futures = Contracts("FUTIDX");
    ASSERT_FALSE(futures.empty());
    DealerTrades(futures.front(), 1, 150, 12345);
    DealerTrades(futures.front(), 2, 50, 12360);
    ASSERT_FALSE(HasFatalFailure());
    struct Figure {
        int line;        // of the row's four
        size_t first;    // character columns of the figure's field
        size_t last;
        const char* title;
    };
    const Figure figures[] = {
        {1, 21, 29, "Buy Qty."},   {1, 36, 44, "Buy Value"},   {1, 56, 62, "Buy Avg. Price"},
        {2, 21, 29, "Sell Qty."},  {2, 36, 44, "Sell Value"},  {2, 56, 62, "Sell Avg. Price"},
        {2, 66, 74, "Net\nPosition"}, {2, 78, 86, "Net Value"},
    };
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        auto* list = qobject_cast<QListWidget*>(sheet.Page()->GetDlgItem(netposctl::kList)->GetSafeWidget());
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 4);
        EXPECT_TRUE(QFontInfo(list->font()).fixedPitch()) << list->font().family().toStdString();
        const QFontMetrics metrics(list->font());
        QWidget* page = sheet.Page()->GetSafeWidget();
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        for (const Figure& f : figures) {
            const std::string line = list->item(f.line)->text().toStdString();
            ASSERT_GT(line.size(), f.last) << line;
            // The figure's digits: the field without its leading blanks.
            size_t from = f.first;
            while (from < f.last && line[from] == ' ') ++from;
            const int origin = list->viewport()->mapTo(page, list->visualItemRect(list->item(f.line)).topLeft()).x() + margin;
            const int left = origin + metrics.horizontalAdvance(QString::fromStdString(line.substr(0, from)));
            const int right = origin + metrics.horizontalAdvance(QString::fromStdString(line.substr(0, f.last + 1)));
            QLabel* title = nullptr;
            for (QLabel* l : page->findChildren<QLabel*>())
                if (l->isVisible() && l->text().contains(QString::fromLatin1(f.title))) title = l;
            ASSERT_NE(title, nullptr) << f.title;
            const QRect under = QRect(title->mapTo(page, QPoint(0, 0)), title->size());
            EXPECT_TRUE(left < under.right() && right > under.left())
                << f.title << ": the figure " << line.substr(from, f.last + 1 - from) << " spans " << left << ".." << right
                << ", its title " << under.left() << ".." << under.right();
        }
    }));
}

// One sheet holds the cases of a dealer's day: a buy and an equal sell with an open position of
// the same contract (one row, the position not listed again), a sell only whose value falls on a
// half-way lakh, an open position alone, the rows in symbol and expiry order, and grand totals
// summed exactly (the rows' rounded net values would add up to 10.56). The same lines come back
// after a restart whose logon's download brings the trades again.
TEST_F(NetPositionTest, ADealersDayShowsEachContractOnceToThePaisaAndAgainAfterTheDownload) {
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<testhost::ContractLine> futures;
    for (const char* instrument : {"FUTIDX", "FUTSTK"})
        for (const testhost::ContractLine& c : Contracts(instrument)) futures.push_back(c);
    std::sort(futures.begin(), futures.end(), [](const auto& a, const auto& b) {
        return a.symbol != b.symbol ? a.symbol < b.symbol : a.expiry < b.expiry;
    });
    ASSERT_GE(futures.size(), 3u);
    const testhost::ContractLine& f1 = futures[0];  // first symbol, first expiry
    const testhost::ContractLine& f2 = futures[1];  // first symbol, second expiry
    auto other = std::find_if(futures.begin(), futures.end(), [&](const auto& c) { return c.symbol != f1.symbol; });
    ASSERT_NE(other, futures.end());
    const testhost::ContractLine f3 = *other;
    ASSERT_EQ(f2.symbol, f1.symbol);
    for (const auto* c : {&f1, &f2, &f3}) {
        MULTPREC mp{};
        gApp.m_Utility.GetSymbolMultPrec(c->symbol, &mp);
        ASSERT_EQ(mp.lMultiplier, 100) << c->symbol;
    }
    // Traded out of order: the rows come sorted all the same.
    DealerTrades(f2, 2, 100, 10005);  // sell 100 at 100.05: 1,000,500.00 = 10.005 lakhs
    DealerTrades(f1, 1, 100, 10000);  // buy 100 at 100.00: 1,000,000.00
    DealerTrades(f1, 2, 100, 10050);  // sell 100 at 100.50: 1,005,000.00
    StorePosition(f1.token, "CLIENT1", 50, 0, 101.25);   // 50 bought at 101.25: 5,062.50
    StorePosition(f3.token, "CLIENT2", 0, 100, 55.55);   // 100 sold at 55.55: 5,555.00
    const std::string pad21(21, ' '), pad6(6, ' '), pad11(11, ' '), pad3(3, ' ');
    auto contract = [](const testhost::ContractLine& c) {
        char date[16] = {};
        CUtility::SecondsToDateText(c.expiry, date);
        char line[64];
        std::snprintf(line, sizeof line, "%-6s %-10s %-11s ", c.instrument.c_str(), c.symbol.c_str(), date);
        return std::string(line);
    };
    auto sell = [&](const char* qty, const char* value, const char* avg, const char* net, const char* netValue) {
        return pad21 + qty + pad6 + value + pad11 + avg + pad3 + net + pad3 + netValue;
    };
    const std::vector<std::string> expected = {
        // f1: bought 100 + 50 carried, valued as a trade is (x 100): 1,000,000.00 + 506,250.00 =
        // 1,506,250.00 (average 1,506,250 / 150 / 100 = 100.4167); sold 100 for 1,005,000.00; net
        // -501,250.00 = -5.0125 lakhs.
        contract(f1),
        pad21 + "      150" + pad6 + "    15.06" + pad11 + " 100.42",
        sell("      100", "    10.05", " 100.50", "       50", "    -5.01"),
        std::string(sell("", "", "", "", "").size() + 9 * 4 + 7 + 2, '_'),
        // f2: sold 100 for 1,000,500.00: 10.005 lakhs rounds away from zero.
        contract(f2),
        pad21 + "        0" + pad6 + "     0.00" + pad11 + "   0.00",
        sell("      100", "    10.01", " 100.05", "     -100", "    10.01"),
        std::string(sell("", "", "", "", "").size() + 9 * 4 + 7 + 2, '_'),
        // f3: the open position alone, 100 sold at 55.55 x 100 = 555,500.00: 5.555 lakhs.
        contract(f3),
        pad21 + "        0" + pad6 + "     0.00" + pad11 + "   0.00",
        sell("      100", "     5.56", "  55.55", "     -100", "     5.56"),
        std::string(sell("", "", "", "", "").size() + 9 * 4 + 7 + 2, '_'),
    };
    std::vector<std::string> first;
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        first = ListLines(sheet);
        EXPECT_EQ(first, expected);
        // 2,561,000.00 sold, 1,506,250.00 bought: 10.5475 lakhs net.
        EXPECT_EQ(Item(sheet, netposctl::kTotalQty), "      150\n      300");
        EXPECT_EQ(Item(sheet, netposctl::kTotalValue), "    15.06\n    25.61");
        EXPECT_EQ(Item(sheet, netposctl::kTotalNet), "    10.55");
        EXPECT_EQ(Item(sheet, netposctl::kStatus), "");
    }));
    LoseMessageRecordsAndLogOnAgain();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) { EXPECT_EQ(ListLines(sheet), first); }));
}

// A day of the currency DINARO, quoted to four decimals with a multiplier of 1000. Its option of
// strike 81.00 shows the strike as 81.0000 and holds the trades and the position brought forward
// in one row; a position valued at 1.2346 counts at that price, not at 1.23; the future's
// position alone at 82.1234. Every figure worked out by hand: value = quantity x price x 1000.
TEST_F(NetPositionTest, AFourDecimalContractWithAMultiplierOf1000ShowsToThePaisaInOneRow) {
    UseCurrencyMarket();
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    const testhost::ContractLine option = ContractOf("OPTCUR", "DINARO", 8100, "CE");
    const testhost::ContractLine future = ContractOf("FUTCUR", "DINARO", -1, "XX");
    ASSERT_FALSE(HasFailure());
    MULTPREC mp{};
    gApp.m_Utility.GetSymbolMultPrec("DINARO", &mp);
    ASSERT_EQ(mp.lMultiplier, 1000);
    ASSERT_EQ(gApp.m_Utility.GetSymbolPrecision("DINARO"), 4);
    DealerTrades(option, 1, 1000, 125);  // buy 1000 at 1.25: 1,250,000.00
    DealerTrades(option, 2, 1000, 130);  // sell 1000 at 1.30: 1,300,000.00
    ASSERT_FALSE(HasFatalFailure());
    StorePosition(option.token, "CLIENT1", 1000, 0, 1.2346);   // 1,234,600.00 (1.23 would give 1,230,000.00)
    StorePosition(future.token, "CLIENT2", 0, 1000, 82.1234);  // 82,123,400.00
    char date[16] = {};
    CUtility::SecondsToDateText(option.expiry, date);
    const std::string day = date;
    struct Line {
        const char* what;
        std::string row;
    };
    const Line expected[] = {
        // Bought 2000 for 2,484,600.00 = 24.846 lakhs, average 2,484,600 / 2000 / 1000 = 1.2423;
        // sold 1000 for 1,300,000.00 at 1.3000; net 1000 and -1,184,600.00 = -11.846 lakhs.
        {"option", "DINARO " + day + " 81.0000 CE | 2000 24.85 1.2423 | 1000 13.00 1.3000 1000 -11.85"},
        // Sold 1000 for 82,123,400.00 = 821.234 lakhs at 82.1234.
        {"future", "DINARO " + day + " | 0 0.00 0.0000 | 1000 821.23 82.1234 -1000 821.23"},
    };
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        const std::vector<std::string> rows = RowWords(ListLines(sheet));
        ASSERT_EQ(rows.size(), std::size(expected)) << ::testing::PrintToString(rows);
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], expected[i].row) << expected[i].what;
        // 2,484,600.00 bought, 83,423,400.00 sold: 809.388 lakhs net.
        EXPECT_EQ(Item(sheet, netposctl::kTotalQty), "     2000\n     2000");
        EXPECT_EQ(Item(sheet, netposctl::kTotalValue), "    24.85\n   834.23");
        EXPECT_EQ(Item(sheet, netposctl::kTotalNet), "   809.39");
    }));
}

// A corporate manager of member type 4 asks for the whole firm: the first refresh only offers the
// day's and the cumulative view, the next sends 1771 at its offsets; pages of 10, 10 and none
// follow, each later request carrying the last token of the page before; the 20 contracts show in
// three lines each with "End of list.". A market inquiry answer routed to the window afterwards is
// released unread and asks for nothing.
TEST_F(NetPositionTest, AFirmsPositionComesFromTheHostPageByPage) {
    host.SetMarket([] {
        testhost::MarketSpec spec = orderstest::OrderAppMarketSpec();
        spec.assets = 5;
        return testhost::BuildHostMarket(spec);
    }());
    testhost::SignOnValues corporate;
    corporate.memberCategory = 4;
    host.SetSignOnValues(20, corporate);
    LogOnAs("20", "Corp@020");
    ASSERT_FALSE(HasFatalFailure());
    std::vector<testhost::ContractLine> traded = Derivatives();
    ASSERT_GE(traded.size(), 20u);
    traded.resize(20);
    for (const testhost::ContractLine& c : traded) {
        testhost::OrderSpec sell;
        sell.token = c.token;
        sell.side = 2;
        sell.volume = c.regularLot;
        sell.price = c.basePrice;
        sell.userId = 7;
        sell.brokerId = "M0002";
        sell.instrument = c.instrument;
        sell.symbol = c.symbol;
        sell.expiry = c.expiry;
        sell.strike = c.strike;
        sell.optionType = c.optionType;
        ASSERT_GT(host.PlaceOrder(sell), 0) << c.token;
        testhost::OrderSpec buy = sell;
        buy.side = 1;
        buy.userId = 25;
        buy.brokerId = "M0001";
        buy.account = "CLIENT1";
        ASSERT_GT(host.PlaceOrder(buy), 0) << c.token;
    }
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        EXPECT_EQ(Item(sheet, netposctl::kTraderId), "M0001");
        Retype(sheet, netposctl::kBranch, "");
        Retype(sheet, netposctl::kUser, "");
        Key(sheet, Qt::Key_Return);
        EXPECT_TRUE(sheet.Page()->GetDlgItem(netposctl::kDayRadio)->IsWindowEnabled());
        EXPECT_TRUE(host.NetPositionRequests().empty());
        Key(sheet, Qt::Key_Return);
        ASSERT_TRUE(PumpUntil([&] { return ListCount(sheet) == 60; })) << ListCount(sheet) << " " << [&] {
            std::string d = std::to_string(host.Trades().size()) + " trades; requests:";
            for (const auto& r : host.NetPositionRequests()) d += " " + std::to_string(ReadBE32(r.data() + 58));
            return d + " " + Item(sheet, netposctl::kStatus);
        }();
        EXPECT_EQ(Item(sheet, netposctl::kStatus), "End of list.");
        const std::vector<testhost::Bytes> requests = host.NetPositionRequests();
        ASSERT_EQ(requests.size(), 3u);
        std::vector<int32_t> tokens;
        for (const testhost::ContractLine& c : traded) tokens.push_back(c.token);
        std::sort(tokens.begin(), tokens.end());
        const int32_t continuation[] = {0, tokens[9], tokens[19]};
        for (size_t i = 0; i < requests.size(); ++i) {
            const testhost::Bytes& r = requests[i];
            ASSERT_EQ(r.size(), 80u);
            EXPECT_EQ(std::string(r.begin() + 40, r.begin() + 45), "M0001");
            EXPECT_EQ(std::string(r.begin() + 45, r.begin() + 50), "M0001");
            EXPECT_EQ(ReadBE16(r.data() + 50), 4);
            EXPECT_EQ(ReadBE16(r.data() + 52), 0);
            EXPECT_EQ(ReadBE32(r.data() + 54), 0u);
            EXPECT_EQ(static_cast<int32_t>(ReadBE32(r.data() + 58)), continuation[i]) << i;
            EXPECT_EQ(std::string(r.begin() + 62, r.begin() + 68), "AALLDN");
            EXPECT_EQ(std::string(r.begin() + 68, r.begin() + 80), std::string(12, ' '));
        }
        // Each contract bought one lot at its base price: the host's value is the dealer's cost,
        // shown with the opposite sign in lakhs.
        const std::vector<std::string> lines = ListLines(sheet);
        for (size_t i = 0; i < 20; ++i) {
            const testhost::ContractLine* c = nullptr;
            for (const testhost::ContractLine& t : traded)
                if (t.token == tokens[i]) c = &t;
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(lines[3 * i].substr(0, c->instrument.size() + 1), c->instrument + " ") << i;
            MULTPREC mp{};
            gApp.m_Utility.GetSymbolMultPrec(c->symbol, &mp);
            ASSERT_EQ(mp.lMultiplier, c->multiplier) << "the host's multiplier is the terminal's";
            const double hundredths = static_cast<double>(c->basePrice) * c->regularLot * mp.lMultiplier;
            char line2[128];
            std::snprintf(line2, sizeof line2, "%s%9d   %9.2f", std::string(63, ' ').c_str(), c->regularLot,
                          hundredths < 100000 ? 0.0 : -static_cast<double>(CNetPositionFO::PaiseToLakhHundredths(
                                                            std::llround(hundredths))) / 100.0);
            EXPECT_EQ(lines[3 * i + 1], line2) << i;
            EXPECT_EQ(lines[3 * i + 2], std::string(std::strlen(line2) + 2, '_'));
        }
        // Printed: the firm's headings (8541, and the missing 8542 and 8543 as empty lines, with the
        // day's captions) and the lines, but no grand total after a host answer.
        CPrintView::Get().m_Lines.clear();
        std::vector<std::string> printed;
        platform::SetPrintDialogHook([&printed](PrintDialogChoice*) {
            printed = CPrintView::Get().m_Lines;
            return IDCANCEL;
        });
        Click(sheet, netposctl::kPrint);
        platform::SetPrintDialogHook(nullptr);
        ASSERT_EQ(printed.size(), 3u + 3 + 8 + 60 + 1);
        EXPECT_NE(printed[0].find("Today's Net Position"), std::string::npos) << printed[0];
        EXPECT_EQ(printed[3], "Net Position For : ALL     TM : M0001    Branch :        User :      ");
        const std::vector<std::string> headings(printed.begin() + 6, printed.begin() + 14);
        EXPECT_EQ(headings, (std::vector<std::string>{LoadString(8541), "", LoadString(8531), "", LoadString(8532), "",
                                                      LoadString(8533), ""}));
        EXPECT_EQ(std::vector<std::string>(printed.begin() + 14, printed.begin() + 74), lines);
        EXPECT_EQ(printed.back(), std::string(43, ' ') + "End Of Report");

        // A market inquiry's answer routed here changes nothing and asks for nothing.
        ASSERT_TRUE(host.SendHostMessage(testhost::BuildHostMessage(1001, 120)));
        platform::PumpMessages();
        EXPECT_FALSE(PumpUntil([&] { return host.NetPositionRequests().size() > 3 || ListCount(sheet) != 60; }, 300));
    }));
}

// A page the host sends again ends the paging: its records are not shown twice.
TEST_F(NetPositionTest, ARepeatedPageEndsThePaging) {
    host.SetNetPositionPageSize(2);
    host.SetNetPositionRepeatPage(true);
    testhost::SignOnValues corporate;
    corporate.memberCategory = 4;
    host.SetSignOnValues(20, corporate);
    LogOnAs("20", "Corp@020");
    ASSERT_FALSE(HasFatalFailure());
    std::vector<testhost::ContractLine> all = Derivatives();
    ASSERT_GE(all.size(), 3u);
    for (size_t i = 0; i < 3; ++i) host.AddCarriedPosition({"M0001", 1, 25, all[i].token, 50, 500000.0});
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        Retype(sheet, netposctl::kBranch, "");
        Retype(sheet, netposctl::kUser, "");
        Key(sheet, Qt::Key_Return);
        // The cumulative view takes the carried positions.
        sheet.Page()->GetDlgItem(netposctl::kCumulativeRadio)->SetFocus();
        Key(sheet, Qt::Key_Space);
        ASSERT_EQ(sheet.Page()->IsDlgButtonChecked(netposctl::kCumulativeRadio), static_cast<UINT>(BST_CHECKED));
        sheet.Page()->GetDlgItem(netposctl::kBranch)->SetFocus();
        Key(sheet, Qt::Key_Return);
        ASSERT_TRUE(PumpUntil([&] { return Item(sheet, netposctl::kStatus) == "End of list."; }));
        platform::PumpMessages();
        EXPECT_EQ(host.NetPositionRequests().size(), 2u);
        EXPECT_EQ(host.NetPositionRequests()[0][67], 'Y');
        EXPECT_EQ(ListCount(sheet), 6);
        EXPECT_EQ(Item(sheet, netposctl::kStatus), "End of list.");
    }));
}

// The dealer turns to the cumulative view while the day's first page is still owed: that late page
// is not shown as the cumulative view's, which is asked of the host at once; a page nobody asked
// for (a stray or the portfolio monitor's) adds no rows and asks for nothing.
TEST_F(NetPositionTest, OnlyThePagesOfTheListAskedForAreShown) {
    host.SetNetPositionPageSize(2);
    testhost::SignOnValues corporate;
    corporate.memberCategory = 4;
    host.SetSignOnValues(20, corporate);
    LogOnAs("20", "Corp@020");
    ASSERT_FALSE(HasFatalFailure());
    std::vector<testhost::ContractLine> all = Derivatives();
    ASSERT_GE(all.size(), 4u);
    for (size_t i = 0; i < 3; ++i) host.AddCarriedPosition({"M0001", 1, 25, all[i].token, 50, 500000.0});
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        Retype(sheet, netposctl::kBranch, "");
        Retype(sheet, netposctl::kUser, "");
        Key(sheet, Qt::Key_Return);
        // The day's view asked, its answer held back.
        host.HoldNetPositionAnswers(true);
        sheet.Page()->GetDlgItem(netposctl::kBranch)->SetFocus();
        Key(sheet, Qt::Key_Return);
        ASSERT_TRUE(PumpUntil([&] { return host.NetPositionRequests().size() == 1; }));
        // The cumulative view instead.
        sheet.Page()->GetDlgItem(netposctl::kCumulativeRadio)->SetFocus();
        Key(sheet, Qt::Key_Space);
        ASSERT_EQ(sheet.Page()->IsDlgButtonChecked(netposctl::kCumulativeRadio), static_cast<UINT>(BST_CHECKED));
        sheet.Page()->GetDlgItem(netposctl::kBranch)->SetFocus();
        Key(sheet, Qt::Key_Return);
        ASSERT_TRUE(PumpUntil([&] { return host.NetPositionRequests().size() == 2; }));
        host.HoldNetPositionAnswers(false);
        ASSERT_TRUE(PumpUntil([&] { return Item(sheet, netposctl::kStatus) == "End of list." && ListCount(sheet) == 9; }))
            << ListCount(sheet) << " " << Item(sheet, netposctl::kStatus);
        platform::PumpMessages();
        const std::vector<testhost::Bytes> requests = host.NetPositionRequests();
        ASSERT_EQ(requests.size(), 4u) << "the day's view, then the cumulative view's three pages";
        EXPECT_EQ(requests[0][67], 'N');
        for (size_t i = 1; i < 4; ++i) EXPECT_EQ(requests[i][67], 'Y') << i;
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(requests[1].data() + 58)), 0);

        // A stray page of a contract beyond the list.
        testhost::Bytes stray = testhost::BuildHostMessage(1772, 40 + 2 + 16);
        WriteBE16(stray.data() + 40, 1);
        WriteBE32(stray.data() + 42, static_cast<uint32_t>(all.back().token));
        WriteBE32(stray.data() + 46, 50);
        ASSERT_TRUE(host.SendHostMessage(stray));
        EXPECT_FALSE(PumpUntil([&] { return host.NetPositionRequests().size() > 4 || ListCount(sheet) != 9; }, 300));
        EXPECT_EQ(Item(sheet, netposctl::kStatus), "End of list.");
    }));
}

// The same trades seen twice by a corporate manager: his own view is built from the stored trades,
// the firm's comes from the host's 1772 pages. Both show each contract's net quantity and net value
// alike: a buy and a sell of more than a lakh (the sell on a half-way lakh) and a flat contract
// whose small gain is 0.00 in both (under the host's floor of 1,000 rupees, under half a paisa of
// a lakh locally).
TEST_F(NetPositionTest, AHostRowAndTheSameTradesBuiltLocallyShowTheSameNetValue) {
    LogOnCorporateManager(true);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<testhost::ContractLine> futures = Contracts("FUTIDX");
    std::sort(futures.begin(), futures.end(), [](const auto& a, const auto& b) { return a.token < b.token; });
    ASSERT_GE(futures.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        MULTPREC mp{};
        gApp.m_Utility.GetSymbolMultPrec(futures[i].symbol, &mp);
        ASSERT_EQ(mp.lMultiplier, 100) << futures[i].symbol;
    }
    const netpostest::OwnOrder own{"CLIENT1", 20, 2};
    DealerTrades(futures[0], 1, 150, 12345, own);  // bought 1,851,750.00: -18.52 lakhs net
    DealerTrades(futures[1], 2, 100, 10005, own);  // sold 1,000,500.00: 10.005 lakhs, 10.01
    DealerTrades(futures[2], 1, 50, 10000, own);  // flat, 250.00 gained: 0.00 both ways
    DealerTrades(futures[2], 2, 50, 10005, own);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        ASSERT_EQ(Item(sheet, netposctl::kUser), "20");
        Key(sheet, Qt::Key_Return);
        ASSERT_TRUE(PumpUntil([&] { return ListCount(sheet) == 12; })) << ListCount(sheet);
        EXPECT_TRUE(host.NetPositionRequests().empty());
        const std::vector<std::string> local = ListLines(sheet);
        Retype(sheet, netposctl::kBranch, "");
        Retype(sheet, netposctl::kUser, "");
        Key(sheet, Qt::Key_Return);
        Key(sheet, Qt::Key_Return);
        ASSERT_TRUE(PumpUntil([&] { return Item(sheet, netposctl::kStatus) == "End of list."; }));
        const std::vector<std::string> fromHost = ListLines(sheet);
        ASSERT_EQ(fromHost.size(), 9u);
        // Local rows: the contract, the bought line, the sold line ending in "%9d   %9.2f" of the
        // net quantity and value, a rule; the host's: the contract, that pair after 63 blanks, a rule.
        std::map<std::string, std::string> localNet, hostNet;
        for (size_t i = 0; i + 3 < local.size(); i += 4)
            localNet[local[i].substr(0, 29)] = local[i + 2].substr(local[i + 2].size() - 21);
        for (size_t i = 0; i + 2 < fromHost.size(); i += 3) {
            EXPECT_EQ(fromHost[i + 1].substr(0, 63), std::string(63, ' '));
            hostNet[fromHost[i].substr(0, 29)] = fromHost[i + 1].substr(63);
        }
        EXPECT_EQ(hostNet, localNet);
        std::vector<std::string> values;
        for (const auto& [contract, net] : localNet) values.push_back(net);
        std::sort(values.begin(), values.end());
        EXPECT_EQ(values, (std::vector<std::string>{"        0        0.00", "      150      -18.52",
                                                    "     -100       10.01"}));
    }));
}

// The host's refusals: a branch manager naming a corporate manager gets its fixed text; a dealer
// of member type 3, whom the terminal lets ask for any member, is refused by the host.
TEST_F(NetPositionTest, TheHostRefusesWhatTheUsersRightsDoNotCover) {
    host.AddLogonUser(50, "Brmg@050", 5, "M0001", 1, "BRANCH MANAGER FIFTY");
    LogOnAs("50", "Brmg@050");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        EXPECT_FALSE(sheet.Page()->GetDlgItem(netposctl::kBranch)->IsWindowEnabled());
        Retype(sheet, netposctl::kUser, "20");
        Key(sheet, Qt::Key_Return);
        const std::string text = "Branch Manager can not view Net Position of Corporate Manager";
        EXPECT_TRUE(PumpUntil([&] { return Item(sheet, netposctl::kStatus) == text; })) << Item(sheet, netposctl::kStatus);
        EXPECT_EQ(host.NetPositionRequests().size(), 1u);
        EXPECT_EQ(ListCount(sheet), 0);
    }));
}

TEST_F(NetPositionTest, AMemberType3DealerAskingForAnotherMemberIsRefusedByTheHost) {
    testhost::SignOnValues category3;
    category3.memberCategory = 3;
    host.SetSignOnValues(25, category3);
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        EXPECT_EQ(Item(sheet, netposctl::kStatus), LoadString(8205));
        Retype(sheet, netposctl::kTraderId, "M0002");
        Key(sheet, Qt::Key_Return);
        EXPECT_TRUE(PumpUntil([&] { return Item(sheet, netposctl::kStatus) == testhost::kQuickCancelTextScope; }))
            << Item(sheet, netposctl::kStatus);
        EXPECT_EQ(host.NetPositionRequests().size(), 1u);
    }));
}

// An inquiry user's Alt+F6 is refused by the shell. The sheet opened for such a user all the same:
// every button disabled and 8623 in the status line, nothing loaded; the close box still closes it.
TEST_F(NetPositionTest, AnInquiryUsersSheetIsDisabledAndItsCloseBoxStillCloses) {
    host.AddLogonUser(60, "Inqr@060", 3, "M0001", 1, "INQUIRY SIXTY");
    LogOnAs("60", "Inqr@060");
    ASSERT_FALSE(HasFatalFailure());
    // Alt+F6 meets the shell's refusal: the box, and no sheet.
    std::vector<std::string> boxes;
    platform::SetMessageBoxHook([&](const platform::MessageBoxRecord& r) {
        boxes.push_back(r.text);
        return IDOK;
    });
    dealerkeys::Press(main->MainWindow(), Qt::Key_F6, Qt::AltModifier);
    platform::PumpMessages();
    platform::ClearMessageBoxHook();
    EXPECT_EQ(boxes, std::vector<std::string>{kRestrictedUserText});
    EXPECT_EQ(gApp.GetWindow(WT_NET_POSITION_PAGE, 0), nullptr);
    bool closed = false;
    ASSERT_TRUE(modaltest::WithModalDialog<CNetPosSheet>(
        [&] {
            CNetPosSheet sheet(nullptr);
            closed = sheet.DoModal() != -1;
        },
        [&](CNetPosSheet& sheet) {
            EXPECT_EQ(Item(sheet, netposctl::kStatus), LoadString(8623));
            for (int id : {netposctl::kRefresh, netposctl::kPrint, netposctl::kSave, netposctl::kExit})
                EXPECT_FALSE(sheet.GetDlgItem(id)->IsWindowEnabled()) << id;
            EXPECT_EQ(ListCount(sheet), 0);
            EXPECT_TRUE(host.NetPositionRequests().empty());
            sheet.SendMessage(WM_CLOSE, 0, 0);
            EXPECT_FALSE(sheet.GetSafeWidget() != nullptr && sheet.GetSafeWidget()->isVisible());
        }));
    EXPECT_TRUE(closed);
}

// The terminal with its real market watch, whose selected row names the contract of the
// one-contract view.
class NetPositionWithWatchTest : public NetPositionTest {
protected:
    void SetUp() override {
        NetPositionTest::SetUp();
        if (HasFatalFailure()) return;
        CMarketWatch::Register();
        CMktWatchDBHandler::Register();
    }
    void TearDown() override {
        list.reset();
        NetPositionTest::TearDown();
        for (const char* name : {"CMarketWatch", "CMktWatchDBHandler"}) CAppFactory::UnregisterClass(name);
    }
    // The contracts set into the first watch from the security list, from row 0 on.
    CMarketWatch* WatchWith(const std::vector<int32_t>& tokens) {
        if (!PumpUntil([] { return gApp.GetWindow(WT_MARKET_WATCH, 0) != nullptr; })) return nullptr;
        auto* watch = dynamic_cast<CMarketWatch*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
        list = std::make_unique<mwtest::CSecurityListStandIn>();
        if (watch == nullptr || !list->SetTo(watch, tokens, 0)) return nullptr;
        list->Select({});
        QApplication::setActiveWindow(main->MainWindow());
        return watch;
    }
    std::unique_ptr<mwtest::CSecurityListStandIn> list;
};

// The contract view of the watch's selected row (picked with the mouse and the arrow keys): a
// proprietary trade whose give-up the host refused meets both proprietary conditions and is
// counted once; a client's trade of the same contract and a trade of the watch's other contract
// stay apart as the selection and the contract say. Narrowed to the client's account, only the
// client's trade; the dealer's selections offer no participant, so the view is narrowed by the
// account that names one.
TEST_F(NetPositionWithWatchTest, TheContractViewOfTheWatchsRowCountsATradeOnceAndNarrowsByAccount) {
    host.EditMarket([](testhost::HostMarket& m) {
        for (testhost::ContractLine& c : m.contracts) {
            c.bandLow = 1;
            c.bandHigh = 100000000;
        }
    });
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<testhost::ContractLine> futures = Contracts("FUTIDX");
    std::sort(futures.begin(), futures.end(), [](const auto& a, const auto& b) {
        return a.symbol != b.symbol ? a.symbol < b.symbol : a.expiry < b.expiry;
    });
    ASSERT_GE(futures.size(), 2u);
    const testhost::ContractLine f1 = futures[0], f2 = futures[1];
    for (const auto* c : {&f1, &f2}) {
        MULTPREC mp{};
        gApp.m_Utility.GetSymbolMultPrec(c->symbol, &mp);
        ASSERT_EQ(mp.lMultiplier, 100) << c->symbol;
    }
    int32_t fill = 0;
    double number = 0;
    DealerTrades(f1, 1, 100, 10000, {"", 25, 2, &number, &fill});  // proprietary: 1,000,000.00
    DealerTrades(f1, 2, 50, 10100, {"CLIENT1", 25, 1});           // a client's: 505,000.00
    DealerTrades(f2, 1, 50, 10200, {"", 25, 2});                  // the other contract
    ASSERT_FALSE(HasFatalFailure());
    // Its give-up refused: proprietary by both conditions.
    RefuseGiveUp(f1, number, fill, 1, 100, 10000);
    ASSERT_FALSE(HasFatalFailure());

    CMarketWatch* watch = WatchWith({f1.token, f2.token});
    ASSERT_NE(watch, nullptr);
    CGridCtrl* grid = watch->GetGrid();
    // A click on the second row, then Up to the first: the watch tells the selected contract.
    const RECT cell = grid->GetCellRect(watch->RowAtPosition(1), 1);
    QTest::mouseClick(grid->ClientWidget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    platform::PumpMessages();
    mwtest::Press(Qt::Key_Up, Qt::NoModifier, grid->GetSafeWidget());
    ASSERT_EQ(grid->GetRowData(grid->GetSelectedRow(), kMwAttrToken), f1.token);

    char e1[16] = {};
    CUtility::SecondsToDateText(f1.expiry, e1);
    const std::string r1 = f1.symbol + " " + e1 + " | ";
    const std::vector<NetPosPick> picks = {
        {kNpAll, nullptr, {r1 + "100 10.00 100.00 | 50 5.05 101.00 50 -4.95"}, ""},
        // Counted twice it would read 200 20.00.
        {kNpProprietary, nullptr, {r1 + "100 10.00 100.00 | 0 0.00 0.00 100 -10.00"}, ""},
        {kNpAllClients, nullptr, {r1 + "0 0.00 0.00 | 50 5.05 101.00 -50 5.05"}, ""},
        {kNpAccount, "CLIENT1", {r1 + "0 0.00 0.00 | 50 5.05 101.00 -50 5.05"}, ""},
        {kNpAccount, "CLIENT2", {}, ""},
    };
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        Click(*sheet.Page(), netposctl::kContractRadio);
        ASSERT_EQ(sheet.Page()->IsDlgButtonChecked(netposctl::kContractRadio), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(RowWords(ListLines(sheet)), picks[0].rows);
        // One contract has no grand totals.
        EXPECT_FALSE(sheet.Page()->GetDlgItem(netposctl::kTotalNet)->IsWindowEnabled());
        PickAll(sheet, picks);
    }));
}

// The contract view's PROPRIETARY counts the trades of pro/client 2 whatever their give-up flag
// (here 'A') and those whose give-up was refused, each once; a client's trade stays out. The whole
// day's PROPRIETARY keeps its own rule: give-up 'P' with pro/client 2, or 'R'.
TEST_F(NetPositionWithWatchTest, TheContractViewsProprietaryCountsEveryProTradeOfAMixedDay) {
    host.EditMarket([](testhost::HostMarket& m) {
        for (testhost::ContractLine& c : m.contracts) {
            c.bandLow = 1;
            c.bandHigh = 100000000;
        }
    });
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<testhost::ContractLine> futures = Contracts("FUTIDX");
    std::sort(futures.begin(), futures.end(), [](const auto& a, const auto& b) {
        return a.symbol != b.symbol ? a.symbol < b.symbol : a.expiry < b.expiry;
    });
    ASSERT_GE(futures.size(), 2u);
    const testhost::ContractLine f1 = futures[0], f2 = futures[1];
    MULTPREC mp{};
    gApp.m_Utility.GetSymbolMultPrec(f1.symbol, &mp);
    ASSERT_EQ(mp.lMultiplier, 100);
    int32_t fill = 0;
    double number = 0;
    netpostest::OwnOrder pro{"", 25, 2};
    DealerTrades(f1, 1, 100, 10000, pro);                           // 1,000,000.00, give-up 'P'
    netpostest::OwnOrder accepted{"", 25, 2};
    accepted.giveUp = 'A';
    DealerTrades(f1, 1, 50, 10200, accepted);                       //   510,000.00, give-up 'A'
    DealerTrades(f1, 1, 50, 10100, {"CLIENT1", 25, 1, &number, &fill});  // a client's 505,000.00
    DealerTrades(f1, 2, 50, 10300, {"CLIENT1", 25, 1});             // a client's sale, 515,000.00
    ASSERT_FALSE(HasFatalFailure());
    RefuseGiveUp(f1, number, fill, 1, 50, 10100);                  // the client's buy, refused: 'R'
    ASSERT_FALSE(HasFatalFailure());
    CMarketWatch* watch = WatchWith({f1.token, f2.token});
    ASSERT_NE(watch, nullptr);
    CGridCtrl* grid = watch->GetGrid();
    const RECT cell = grid->GetCellRect(watch->RowAtPosition(0), 1);
    QTest::mouseClick(grid->ClientWidget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    platform::PumpMessages();
    ASSERT_EQ(grid->GetRowData(grid->GetSelectedRow(), kMwAttrToken), f1.token);
    char e1[16] = {};
    CUtility::SecondsToDateText(f1.expiry, e1);
    const std::string r1 = f1.symbol + " " + e1 + " | ";
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        // The whole day first: 'P' with 2 and 'R' count, 'A' does not (1,505,000.00 over 150).
        PickAll(sheet, {{kNpProprietary, nullptr, {r1 + "150 15.05 100.33 | 0 0.00 0.00 150 -15.05"}, ""}});
        Click(*sheet.Page(), netposctl::kContractRadio);
        ASSERT_EQ(sheet.Page()->IsDlgButtonChecked(netposctl::kContractRadio), static_cast<UINT>(BST_CHECKED));
        // 1,000,000.00 + 510,000.00 + 505,000.00 = 2,015,000.00 over 200: 100.75.
        PickAll(sheet, {{kNpProprietary, nullptr, {r1 + "200 20.15 100.75 | 0 0.00 0.00 200 -20.15"}, ""},
                        {kNpAll, nullptr, {r1 + "200 20.15 100.75 | 50 5.15 103.00 150 -15.00"}, ""}});
    }));
}

// Trades of orders entered at another terminal have no local order row: an own-account trade
// (the member's id as its account) counts under PROPRIETARY and a client's under ALL CLIENTS and
// its account, as they would with the row; a modification of the client's trade keeps its place.
TEST_F(NetPositionTest, TradesWithoutALocalOrderRowCountUnderTheirProAndClientSelections) {
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<testhost::ContractLine> futures = Contracts("FUTIDX");
    std::sort(futures.begin(), futures.end(), [](const auto& a, const auto& b) {
        return a.symbol != b.symbol ? a.symbol < b.symbol : a.expiry < b.expiry;
    });
    ASSERT_FALSE(futures.empty());
    const testhost::ContractLine f1 = futures[0];
    netpostest::OwnOrder pro{"M0001", 25, 2};
    pro.confirmed = false;
    int32_t fill = 0;
    netpostest::OwnOrder client{"CLIENT7", 25, 1, nullptr, &fill};
    client.confirmed = false;
    DealerTrades(f1, 1, 100, 10000, pro);    // 1,000,000.00
    DealerTrades(f1, 2, 50, 10100, client);  //   505,000.00
    ASSERT_FALSE(HasFatalFailure());
    // The client's trade cut to 30 by the exchange: 303,000.00.
    testhost::TradeNotice cut;
    cut.code = 2287;
    cut.fillNumber = fill;
    cut.side = 2;
    cut.newQuantity = 30;
    ASSERT_TRUE(host.SendTradeNotice(cut));
    ASSERT_TRUE(PumpUntil([&] {
        std::vector<ldb_order_info> rows;
        gApp.m_pDB->GetMultipleOrderTradeStatus(rows, 1);
        return std::any_of(rows.begin(), rows.end(), [&](const ldb_order_info& r) {
            return r.lFillNumber == fill && r.iOrderTradeStatus == 12 && r.iLatestStatus == 2;
        });
    }));
    char e1[16] = {};
    CUtility::SecondsToDateText(f1.expiry, e1);
    const std::string r1 = f1.symbol + " " + e1 + " | ";
    ASSERT_TRUE(WithSheet([&](CNetPosSheet& sheet) {
        PickAll(sheet, {
                           {kNpProprietary, nullptr, {r1 + "100 10.00 100.00 | 0 0.00 0.00 100 -10.00"}, ""},
                           {kNpAllClients, nullptr, {r1 + "0 0.00 0.00 | 30 3.03 101.00 -30 3.03"}, ""},
                           {kNpAccount, "CLIENT7", {r1 + "0 0.00 0.00 | 30 3.03 101.00 -30 3.03"}, ""},
                       });
    }));
}

// The exact arithmetic the rows rest on.
TEST(NetPositionSums, LakhsRoundHalfAwayFromZeroOnTheInteger) {
    struct Case {
        int64_t paise;
        int64_t lakhHundredths;
    } cases[] = {
        {0, 0},           {49999, 0},        {50000, 1},         {-50000, -1},      {-49999, 0},
        {1234550000, 12346}, {-1234550000, -12346}, {1234549999, 12345}, {100000, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(CNetPositionFO::PaiseToLakhHundredths(c.paise), c.lakhHundredths) << c.paise;
}

TEST(NetPositionSums, AveragesAndTBillPricesAreExact) {
    // 123456.25 rupees over 100 units at multiplier 1: 1234.5625 -> 1234.56 (and 1234.563 to three decimals).
    EXPECT_EQ(CNetPositionFO::AveragePrice(12345625, 100, 1, 2), 123456);
    EXPECT_EQ(CNetPositionFO::AveragePrice(12345625, 100, 1, 3), 1234563);
    EXPECT_EQ(CNetPositionFO::AveragePrice(0, 0, 1, 2), 0);
    // A quote of 90.04 is a price of 97.51: (0.25 x 90.04 + 75) x 100, the fraction dropped.
    EXPECT_EQ(CNetPositionFO::TBillFillPrice(9004), 9751);
    EXPECT_EQ(CNetPositionFO::TBillFillPrice(9001), 9750);
    // Strike texts round to the nearest hundredth.
    EXPECT_EQ(CNetPositionFO::StrikeTextToHundredths("1234.57"), 123457);
    EXPECT_EQ(CNetPositionFO::StrikeTextToHundredths(""), -1);
}

}  // namespace
