// The market-by-order window against the real test host: an auction book asked for with F5 and its
// keys typed into the header, the host's 1011 shown, and the window following its own book from the
// 7200s and 6581s of the broadcast and nothing else.
#include <QTest>

#include "net/threadwnd.h"
#include "tests/depth/mbo_fixture.h"

using namespace mbotest;

using MboWindow = MboFixture;

TEST_F(MboWindow, F5ShowsTheAuctionBookWithItsAuctionLineAndOrders) {
    ASSERT_NO_FATAL_FAILURE(LogOnAuctionMarket());
    FillAuctionBook();
    host.ClearReceived();
    CMBO* w = OpenAuction();
    ASSERT_NE(w, nullptr);
    int requests = 0;
    for (const auto& f : host.Received())
        if (f.Code() == 1010) {
            ++requests;
            EXPECT_EQ(static_cast<int32_t>(ReadBE32(f.body.data() + 40)), kAuctionToken);
            EXPECT_EQ(ReadBE16(f.body.data() + 44), 7) << "the auction book";
            EXPECT_EQ(ReadBE16(f.body.data() + 46), kAuction);
        }
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(w->GetToken(), kAuctionToken);
    EXPECT_EQ(w->GetBookType(), 7);
    EXPECT_EQ(w->GetAuctionNumber(), kAuction);
    EXPECT_NE(w->TitleText().find("Market  By  Order  as  of  "), std::string::npos);

    // The header: book, contract, the fourth market's status ("O" for 2).
    EXPECT_EQ(Cell(w, kMboHeaderGrid, 0, 0), "AU");
    EXPECT_EQ(Cell(w, kMboHeaderGrid, 0, 1), "EQUITY");
    EXPECT_EQ(Cell(w, kMboHeaderGrid, 0, 2), "KESTRA");
    EXPECT_EQ(Cell(w, kMboHeaderGrid, 0, 3), "GS");
    EXPECT_EQ(Cell(w, kMboHeaderGrid, 0, 4), "O");
    // The auction line: number, status, the buying initiator at "ATA" (price 0), its quantity.
    EXPECT_EQ(Row(w, kMboAuctionGrid, 0), (std::vector<std::string>{"11", "P", "BUY", "ATA", "300", "0.00", "0.00", "0"}));
    // Buy: trader 1's all-or-none order marked "*", the minimum fill as a quantity (500, not
    // "5.00"), a plain order; rows 3 and 4 blank.
    EXPECT_EQ(Row(w, kMboBuyGrid, 0), (std::vector<std::string>{"*", "AON", "100", "", "50.00"}));
    EXPECT_EQ(Row(w, kMboBuyGrid, 1), (std::vector<std::string>{"", "MF", "1000", "500", "49.50"}));
    EXPECT_EQ(Row(w, kMboBuyGrid, 2), (std::vector<std::string>{"", "", "200", "", "49.00"}));
    for (int r : {3, 4}) EXPECT_EQ(Row(w, kMboBuyGrid, r), (std::vector<std::string>(5, ""))) << "buy row " << r;
    // Sell: five best of six, the trader cell of another member blank.
    EXPECT_EQ(Row(w, kMboSellGrid, 0), (std::vector<std::string>{"51.00", "", "100", "", ""}));
    EXPECT_EQ(Row(w, kMboSellGrid, 2), (std::vector<std::string>{"52.00", "200", "400", "MF", ""}));
    EXPECT_EQ(Row(w, kMboSellGrid, 4), (std::vector<std::string>{"53.00", "", "50", "", ""}));
    // Totals of every resting order, beyond the picture too.
    EXPECT_EQ(Row(w, kMboBuyTotalGrid, 0), (std::vector<std::string>{"1300", "Total Buy"}));
    EXPECT_EQ(Row(w, kMboSellTotalGrid, 0), (std::vector<std::string>{"Total Sell", "800"}));
    EXPECT_TRUE(host.OrderFaults().empty());

    // One hidden handler of type 43, on thread 3.
    ASSERT_TRUE(PumpUntil([] { return gApp.GetWindowCount(WT_MBO_THREAD_HANDLER) == 1; }));
    HWND handler = gApp.GetWindowHandle(WT_MBO_THREAD_HANDLER, 0);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(gApp.GetThreadIndex(GetWindowThreadProcessId(handler)), 3);
}

// The window takes its own auction's status and book only; a falling sell price gets the increment
// colours, a falling buy price the decrement ones; Escape clears the keys.
// A market-0 7200 of the window's auction book is read in its own 410-byte form, not refused.
TEST_F(MboWindow, AMarketZeroPictureOfItsAuctionIsTaken) {
    ASSERT_NO_FATAL_FAILURE(LogOnAuctionMarket());
    FillAuctionBook();
    CMBO* w = OpenAuction();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(Cell(w, kMboSellGrid, 0, 0), "51.00");
    Auction(2, 75, 5050);  // no feed: the window learns of it only from the picture below
    ASSERT_TRUE(host.BroadcastOrderDepth(kAuctionToken, 7, kAuction, 0));
    ASSERT_TRUE(PumpUntil([&] { return Cell(w, kMboSellGrid, 0, 0) == "50.50"; }));
    EXPECT_EQ(Row(w, kMboSellGrid, 0), (std::vector<std::string>{"50.50", "", "75", "", ""}));
    EXPECT_EQ(Cell(w, kMboSellGrid, 1, 0), "51.00");
    EXPECT_EQ(Cell(w, kMboSellTotalGrid, 0, 1), "875") << "the totals at the 410-byte form's offsets";
    EXPECT_EQ(Cell(w, kMboBuyGrid, 0, 4), "50.00");
}

TEST_F(MboWindow, TheWindowFollowsItsOwnAuctionOnly) {
    ASSERT_NO_FATAL_FAILURE(LogOnAuctionMarket());
    FillAuctionBook();
    CMBO* w = OpenAuction();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(Cell(w, kMboAuctionGrid, 0, 1), "P");

    // 6581: another auction's status changes nothing, this auction's sets the letter.
    ASSERT_TRUE(host.SetAuctionStatus(kOtherAuction, 4));
    ASSERT_TRUE(host.SetAuctionStatus(kAuction, 6));
    ASSERT_TRUE(PumpUntil([&] { return Cell(w, kMboAuctionGrid, 0, 1) != "P"; }));
    EXPECT_EQ(Cell(w, kMboAuctionGrid, 0, 1), "F");

    // The next 7200 of its own book is taken; then one of another auction of the same contract and
    // one of the contract's regular book (empty) change nothing, as the status after them shows.
    host.SetOrderDepthFeed(true);
    host.SetMarketDataFeed(true);
    Auction(2, 75, 5050);  // a lower offer: the feed sends this auction's 7200
    ASSERT_TRUE(PumpUntil([&] { return Cell(w, kMboSellGrid, 0, 0) == "50.50"; }));
    EXPECT_EQ(Row(w, kMboSellGrid, 0), (std::vector<std::string>{"50.50", "", "75", "", ""}));
    EXPECT_EQ(Cell(w, kMboSellGrid, 1, 0), "51.00");
    EXPECT_EQ(MarkOf(w, kMboSellGrid, 0, 0), "up") << "51.00 -> 50.50: a falling offer is the better move";
    EXPECT_EQ(Cell(w, kMboSellTotalGrid, 0, 1), "875");
    EXPECT_EQ(MarkOf(w, kMboSellTotalGrid, 0, 1), "up");
    EXPECT_EQ(MarkOf(w, kMboBuyGrid, 0, 4), "plain") << "redrawn unchanged";
    ASSERT_TRUE(host.BroadcastOrderDepth(kAuctionToken, 7, kOtherAuction));
    ASSERT_TRUE(host.BroadcastOrderDepth(kAuctionToken, 1, 0));
    ASSERT_TRUE(host.SetAuctionStatus(kAuction, 7));
    ASSERT_TRUE(PumpUntil([&] { return Cell(w, kMboAuctionGrid, 0, 1) == "X"; }));
    EXPECT_EQ(Cell(w, kMboAuctionGrid, 0, 0), "11");
    EXPECT_EQ(Cell(w, kMboSellGrid, 0, 0), "50.50") << "the empty regular book was not taken";
    EXPECT_EQ(Cell(w, kMboBuyGrid, 0, 4), "50.00");

    Auction(1, 10, 4800);  // a buy order below the third: the best stays
    ASSERT_TRUE(PumpUntil([&] { return Cell(w, kMboBuyGrid, 3, 4) == "48.00"; }));
    EXPECT_EQ(MarkOf(w, kMboBuyGrid, 3, 4), "plain") << "a first value after an empty cell";
    // The best bid withdrawn: the buy price falls from 50.00 to 49.50.
    Auction(1, 100, 5000, 1, orderreq::kFlagAllOrNone, 0, 2070, bestBuy);
    ASSERT_TRUE(PumpUntil([&] { return Cell(w, kMboBuyGrid, 0, 4) == "49.50"; }));
    EXPECT_EQ(MarkOf(w, kMboBuyGrid, 0, 4), "down");
    EXPECT_EQ(Cell(w, kMboBuyGrid, 0, 0), "") << "another member's order in row 0";
    // Auction orders at the opening and the average price: "ATO" (-1) and "ATA" (0), unmarked.
    Auction(1, 30, 0);
    Auction(1, 40, -1);
    ASSERT_TRUE(PumpUntil([&] { return Cell(w, kMboBuyGrid, 4, 4) == "ATO"; }));
    EXPECT_EQ(Row(w, kMboBuyGrid, 3), (std::vector<std::string>{"", "", "30", "", "ATA"}));
    EXPECT_EQ(Row(w, kMboBuyGrid, 4), (std::vector<std::string>{"", "", "40", "", "ATO"}));
    EXPECT_EQ(MarkOf(w, kMboBuyGrid, 3, 4), "plain");

    // Escape clears the keys; the window shows blanks.
    w->SetFocus();
    platform::PumpMessages();
    Press(Qt::Key_Escape, Qt::NoModifier, w->GetSafeWidget());
    ASSERT_TRUE(PumpUntil([&] { return !MboShown(w); }));
    EXPECT_EQ(w->GetToken(), -1);
    EXPECT_EQ(w->GetBookType(), -1);
    EXPECT_EQ(w->GetAuctionNumber(), -1);
    EXPECT_EQ(Cell(w, kMboBuyGrid, 0, 4), "");
    EXPECT_TRUE(gApp.IsWindowFree(WT_MBO, 0));
}
