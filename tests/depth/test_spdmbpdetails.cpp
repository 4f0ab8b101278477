// The spread market-by-price window against the real test host: Ctrl+F7 on a spread row the store
// lacks, the 1022 at the host and its 1023, the pair's 7211s, the multi-leg order window a click
// opens, and the print.
#include <QTest>

#include "depth/spdmbp.h"
#include "depth/spdmbpdetails.h"
#include "orderentry/multilegorderwindow.h"
#include "orderentry/orderwindow.h"
#include "orderentry/otinitiator.h"
#include "orderentry/otinitiatorimpl.h"
#include "platform/printpreview.h"
#include "printing/printview.h"
#include "tests/depth/mbp_fixture.h"
#include "tests/config/appearance_page.h"
#include "core/utility.h"
#include "config/colorscheme.h"
#include "tests/common/child_session.h"
#include "tests/common/grid_fit.h"
#include "tests/common/print_view_list.h"

using namespace mbptest;

namespace {

class SpreadDepth : public MbpFixture {
protected:
    void SetUp() override {
        MbpFixture::SetUp();
        CSpdMBP::Register();
        CSpdMBPDetails::Register();
        COrderWindow::Register();
        CMultiLegOrderWindow::Register();
        DeleteOTInitiator();
        COTInitiatorImpl::Install();
    }
    void TearDown() override {
        platform::SetPrintPreviewHook(nullptr);
        DeleteOTInitiator();
        InstallOTInitiatorMaker(nullptr);
        MbpFixture::TearDown();
        CComInquiryWnd::RegisterHelper(3, nullptr);
        for (const char* name : {"CSpdMBPDetails", "COrderWindow", "CMultiLegOrderWindow"}) CAppFactory::UnregisterClass(name);
    }
    static CSpdMBPDetails* Spread() { return dynamic_cast<CSpdMBPDetails*>(gApp.GetWindow(WT_SPREAD_MBP_DETAILS, 0)); }
    static bool SpreadShown() { return Spread() != nullptr && Spread()->GetFrame()->IsWindowVisible(); }
    static CMultiLegOrderWindow* MultiLeg() {
        return dynamic_cast<CMultiLegOrderWindow*>(gApp.GetWindow(WT_MULTI_LEG_ORDER, 0));
    }
    static bool MultiLegShown() { return MultiLeg() != nullptr && MultiLeg()->GetFrame()->IsWindowVisible(); }
    static COrderWindow* Order() { return dynamic_cast<COrderWindow*>(gApp.GetWindow(WT_ORDER_WINDOW, 0)); }
    // The ladder's filled rows as "orders/quantity/difference", buy and sell alike.
    static std::vector<std::string> Rows(UINT id) {
        std::vector<std::string> out;
        CGridCtrl* g = Spread()->Ladder(id);
        const bool buy = id == kSpdMbpBuyLadder;
        for (int r = 0; r < 5; ++r) {
            const std::string orders = Trim(g->GetItemText(r, buy ? 0 : 2));
            if (orders.empty()) continue;
            out.push_back(orders + "/" + Trim(g->GetItemText(r, 1)) + "/" + Trim(g->GetItemText(r, buy ? 2 : 0)));
        }
        return out;
    }
    // The market's first futures spread as watch row 4, and Ctrl+F7 on it.
    void InquireSpread() {
        ASSERT_FALSE(market.spreads.empty());
        leg1 = market.spreads[0].first;
        leg2 = market.spreads[0].second;
        if ((grid->GetRowData(watch->RowAtPosition(4), kMwAttrKind) & 0xF) != 5) {
            const TOKEN_ITEM_SPD_DATA spread{leg1, leg2, 1};
            grid->SelectRow(watch->RowAtPosition(4), 1);
            ASSERT_TRUE(CMarketWatch::PostListItems(watch->GetSafeHwnd(), WM_MW_ADD_SPREADS, &spread, 1));
            ASSERT_TRUE(PumpUntil([&] { return (grid->GetRowData(watch->RowAtPosition(4), kMwAttrKind) & 0xF) == 5; }));
        }
        QApplication::setActiveWindow(main->MainWindow());
        grid->SelectRow(watch->RowAtPosition(4), 1);
        grid->SetFocus();
        platform::PumpMessages();
        Press(Qt::Key_F7, Qt::ControlModifier, grid->GetSafeWidget());
        ASSERT_TRUE(PumpUntil([] { return SpreadShown(); }));
    }
    void ClickRow(UINT id, int row) {
        CGridCtrl* g = Spread()->Ladder(id);
        const RECT r = g->GetCellRect(row, 1);
        QTest::mouseClick(g->ClientWidget(), Qt::LeftButton, Qt::NoModifier,
                          QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        platform::PumpMessages();
    }
    int32_t leg1 = 0, leg2 = 0;
};

}  // namespace

// Ctrl+F7 on a pair the store lacks: the status, the 1022 laid out for the host, then the host's
// 1023 with the buy differences negated; the pair's 7211 either way round as sent, another pair's
// not at all.
TEST_F(SpreadDepth, TheAnswerAndTheBroadcastsOfThePair) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    host.HoldDepthAnswers(true);
    ASSERT_NO_FATAL_FAILURE(InquireSpread());
    CSpdMBPDetails* w = Spread();
    EXPECT_EQ(w->LabelText(kSpdStatus), "No spread MBP found for this combination");
    EXPECT_TRUE(w->LabelShown(kSpdStatus));
    EXPECT_FALSE(w->LabelShown(kSpdTotalBuyTitle));
    EXPECT_FALSE(w->LabelShown(kSpdTotalSell));
    // The contract: a future's strike and option type hidden.
    EXPECT_EQ(w->LabelText(1), "FUTIDX");
    EXPECT_FALSE(w->LabelShown(4));
    EXPECT_FALSE(w->LabelShown(5));
    EXPECT_FALSE(w->LabelShown(9));
    EXPECT_EQ(w->LabelText(0), "N");
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& f : host.Received())
            if (f.Code() == 1022) return true;
        return false;
    }));
    for (const auto& f : host.Received()) {
        if (f.Code() != 1022) continue;
        ASSERT_EQ(f.body.size(), 112u);
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(f.body.data() + 44)), leg1);
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(f.body.data() + 78)), leg2);
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(f.body.data() + 44 + 24)), -1) << "a future's strike";
    }
    EXPECT_EQ(w->LabelText(kSpdStatus), "No spread MBP found for this combination");
    host.HoldDepthAnswers(false);
    // The host had nothing of the pair: its refusal is the window's status.
    ASSERT_TRUE(PumpUntil([&] { return w->LabelText(kSpdStatus) != "No spread MBP found for this combination"; }));
    EXPECT_EQ(w->LabelText(kSpdStatus), "Error in receiving response from host. Please try again.");

    // Resting spreads: the 1023 of the pair shows the buy differences negated, the sell ones not.
    host.RestSpread(leg1, leg2, 1, 10, 150);
    host.RestSpread(leg1, leg2, 1, 20, 125);
    host.RestSpread(leg1, leg2, 2, 5, 200);
    host.ClearReceived();
    w->SetFocus();
    platform::PumpMessages();
    Press(Qt::Key_Escape, Qt::NoModifier, w->GetSafeWidget());
    ASSERT_TRUE(PumpUntil([] { return !SpreadShown(); }));
    ASSERT_NO_FATAL_FAILURE(InquireSpread());
    ASSERT_TRUE(PumpUntil([&] { return !Rows(kSpdMbpBuyLadder).empty(); }));
    EXPECT_EQ(Rows(kSpdMbpBuyLadder), (std::vector<std::string>{"1/10/-1.50", "1/20/-1.25"}));
    EXPECT_EQ(Rows(kSpdMbpSellLadder), (std::vector<std::string>{"1/5/2.00"}));
    EXPECT_EQ(w->LabelText(kSpdTotalBuy), "30");
    EXPECT_EQ(w->LabelText(kSpdTotalSell), "5");
    EXPECT_TRUE(w->LabelShown(kSpdTotalBuyTitle));
    EXPECT_FALSE(w->LabelShown(kSpdStatus));
    EXPECT_EQ(w->Data().lSpreadField3, 0);

    // 7211: the pair as sent, legs reversed too; another pair changes nothing.
    testhost::SpreadBookQuote q;
    q.leg1 = leg1;
    q.leg2 = leg2;
    q.buyQty = 40;
    q.buyPrice = 175;
    q.sellQty = 15;
    q.sellPrice = 225;
    q.volume = 60;
    q.last = 180;
    ASSERT_TRUE(host.BroadcastSpreadBook(q));
    ASSERT_TRUE(PumpUntil([&] { return Rows(kSpdMbpSellLadder) == std::vector<std::string>{"0/15/2.25"}; }));
    EXPECT_EQ(Rows(kSpdMbpBuyLadder), (std::vector<std::string>{"0/40/1.75"})) << "unnegated";
    EXPECT_EQ(w->LabelText(kSpdLast), "LTPD      1.80") << "three blanks, then the difference 7 wide";
    EXPECT_EQ(w->LabelText(kSpdTraded), "TTQ  60");
    testhost::SpreadBookQuote other = q;
    other.leg1 = kCall;
    other.buyPrice = 999;
    ASSERT_TRUE(host.BroadcastSpreadBook(other));
    testhost::SpreadBookQuote reversed = q;
    std::swap(reversed.leg1, reversed.leg2);
    reversed.buyPrice = 190;
    ASSERT_TRUE(host.BroadcastSpreadBook(reversed));
    ASSERT_TRUE(PumpUntil([&] { return Rows(kSpdMbpBuyLadder) == std::vector<std::string>{"0/40/1.90"}; }));

    // Escape clears the pair: a 7211 of it no longer reaches the ladders.
    w->SetFocus();
    platform::PumpMessages();
    Press(Qt::Key_Escape, Qt::NoModifier, w->GetSafeWidget());
    ASSERT_TRUE(PumpUntil([] { return !SpreadShown(); }));
    EXPECT_EQ(w->Data().lToken1, 0);
}

// A click on buy row 1 opens the real multi-leg order window for a sell of the spread with the
// quantities of rows 0 and 1 summed (futures) and the row's difference; the print lines end with
// the totals, "Total Sel" cut to 9.
// At 1280 pixels the window is as wide as its scaled labels: leg 2 was past a fixed 644-pixel
// frame and the time covered "Spd MBP as of". The suite runs the test below on that screen.
TEST(SpreadDepthWideScreen, EveryLabelAndColumnShowsWholeAt1280) {
    childsession::ExpectPassesOnScreen("1280x1024", "SpreadDepth.EveryLabelAndColumnShowsWholeOnAWideScreen");
}

TEST_F(SpreadDepth, EveryLabelAndColumnShowsWholeOnAWideScreen) {
    if (std::getenv("ZORTCO_PINNED_SCREEN") == nullptr) GTEST_SKIP() << "run by SpreadDepthWideScreen on its screen";
    gApp.InitScreenScale();  // as the program's start takes the screen
    ASSERT_FLOAT_EQ(gApp.m_fXFactor, 1.6f) << "the pinned screen";
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    ASSERT_NO_FATAL_FAILURE(InquireSpread());
    CSpdMBPDetails* w = Spread();
    ASSERT_TRUE(PumpUntil([&] { return !w->LabelText(kSpdTime).empty() && !w->LabelText(kSpdLeg2First).empty(); }));
    std::vector<int> labels = {kSpdTimeTitle, kSpdTime, kSpdLeg1Market, kSpdLeg2Market, kSpdBuyTitle, kSpdSellTitle};
    for (int i = 0; i < 5; ++i) labels.insert(labels.end(), {1 + i, kSpdLeg2First + i});
    for (const std::string& cut : gridfit::CutLabels(w, labels)) ADD_FAILURE() << cut;
    for (UINT id : {kSpdMbpBuyLadder, kSpdMbpSellLadder})
        for (const std::string& cut : gridfit::CutColumns(w->Ladder(id), w, "ladder " + std::to_string(id))) ADD_FAILURE() << cut;
}

TEST_F(SpreadDepth, AClickOpensTheMultiLegOrderWindowAndThePrintShowsTheTotals) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    ASSERT_FALSE(market.spreads.empty());
    host.RestSpread(market.spreads[0].first, market.spreads[0].second, 1, 10, 150);
    host.RestSpread(market.spreads[0].first, market.spreads[0].second, 1, 20, 125);
    host.RestSpread(market.spreads[0].first, market.spreads[0].second, 2, 5, 200);
    ASSERT_NO_FATAL_FAILURE(InquireSpread());
    ASSERT_TRUE(PumpUntil([&] { return Rows(kSpdMbpBuyLadder).size() == 2; }));
    ClickRow(kSpdMbpBuyLadder, 1);
    ASSERT_TRUE(PumpUntil([] { return MultiLegShown(); }));
    EXPECT_EQ(MultiLeg()->FieldText(FLD_QUANTITY), "30") << "10 + 20";
    EXPECT_EQ(MultiLeg()->FieldText(FLD_PRICE), "-1.25");
    EXPECT_EQ(MultiLeg()->FieldText(FLD_SYMBOL), Trim(Spread()->LabelText(2)));
    EXPECT_EQ(MultiLeg()->FieldText(FLD_LEG2_SYMBOL), Trim(Spread()->LabelText(7)));

    // Print: the contract line, the side titles, the ladders, and the totals line.
    std::vector<std::string> listed;
    platform::SetPrintPreviewHook([&](const platform::PrintPreviewRecord&) {
        listed = PreviewedList();
        return 0;
    });
    Spread()->SendMessage(WM_COMMAND, 1, 0);
    ASSERT_TRUE(PumpUntil([&] { return !listed.empty(); }));
    ASSERT_GT(listed.size(), 5u);
    EXPECT_EQ(listed[0], "Spread Market By Price");
    EXPECT_EQ(listed[1], "End of Report");
    EXPECT_EQ(listed[4].substr(0, 26), std::string(23, ' ') + "BUY");
    EXPECT_EQ(listed.back(), "\t\t" + std::string("Total Buy:") .substr(0, 9) + "       30" + "\t\t\t|\t\t" + "Total Sel" +
                                 "        5");
}

// F1 with the spread window on top and no sell level: the window opens the multi-leg order itself
// with "PRICE DIFF" and a quantity of 1, and hands the shell nothing to open a second time.
TEST_F(SpreadDepth, TheBuyKeyOnAnEmptyBestLevelAsksForThePriceDifference) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    ASSERT_FALSE(market.spreads.empty());
    host.RestSpread(market.spreads[0].first, market.spreads[0].second, 1, 10, 150);
    ASSERT_NO_FATAL_FAILURE(InquireSpread());
    ASSERT_TRUE(PumpUntil([&] { return Rows(kSpdMbpBuyLadder).size() == 1; }));
    ASSERT_TRUE(Rows(kSpdMbpSellLadder).empty());
    gApp.m_bDefaultFromMW = 0;
    Spread()->SetFocus();
    platform::PumpMessages();
    Press(Qt::Key_F1, Qt::NoModifier, Spread()->GetSafeWidget());
    ASSERT_TRUE(PumpUntil([] { return MultiLegShown(); }));
    EXPECT_EQ(MultiLeg()->FieldText(FLD_QUANTITY), "1");
    EXPECT_EQ(MultiLeg()->FieldText(FLD_PRICE), "PRICE DIFF");
    EXPECT_FALSE(Order() != nullptr && Order()->GetFrame()->IsWindowVisible()) << "no single-contract form beside it";
}

// Every way from the spread window to the multi-leg order: a key or a ladder names a side, and the
// spread's kind is fixed by it; Ctrl+F3 names none, and the dealer may pick any kind. Both legs are
// the pair's either way.
TEST_F(SpreadDepth, TheSideAKeyOrALadderNamesFixesTheSpreadsKind) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    ASSERT_FALSE(market.spreads.empty());
    host.RestSpread(market.spreads[0].first, market.spreads[0].second, 1, 10, 150);
    host.RestSpread(market.spreads[0].first, market.spreads[0].second, 2, 5, 200);
    ASSERT_NO_FATAL_FAILURE(InquireSpread());
    ASSERT_TRUE(PumpUntil([&] { return Rows(kSpdMbpBuyLadder).size() == 1 && Rows(kSpdMbpSellLadder).size() == 1; }));
    gApp.m_bDefaultFromMW = 0;
    const std::string symbol1 = Trim(Spread()->LabelText(2)), symbol2 = Trim(Spread()->LabelText(7));
    const std::vector<std::string> spreads{"BSP", "SSP"}, all{"BSP", "SSP", "2L", "3L"};
    struct CASE {
        const char* what;
        Qt::Key key;  // Qt::Key_unknown: a click on the ladder's best level
        Qt::KeyboardModifiers modifiers;
        UINT ladder;
        const char* kind;
        std::vector<std::string> kinds;
        bool kindOpen;
    };
    const CASE cases[] = {
        {"F1", Qt::Key_F1, Qt::NoModifier, 0, "BSP", spreads, false},
        {"F2", Qt::Key_F2, Qt::NoModifier, 0, "SSP", spreads, false},
        {"Ctrl+F3", Qt::Key_F3, Qt::ControlModifier, 0, "BSP", all, true},
        {"click on the buy ladder", Qt::Key_unknown, Qt::NoModifier, kSpdMbpBuyLadder, "SSP", spreads, false},
        {"click on the sell ladder", Qt::Key_unknown, Qt::NoModifier, kSpdMbpSellLadder, "BSP", spreads, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.key == Qt::Key_unknown) {
            ClickRow(c.ladder, 0);
        } else {
            Spread()->SetFocus();
            platform::PumpMessages();
            Press(c.key, c.modifiers, Spread()->GetSafeWidget());
        }
        ASSERT_TRUE(PumpUntil([] { return MultiLegShown() && MultiLeg()->GetRequest() != nullptr; }));
        CMultiLegOrderWindow* w = MultiLeg();
        EXPECT_EQ(w->FieldText(FLD_MLKIND), c.kind);
        std::vector<std::string> kinds;
        if (const CGEdit* kind = w->Field(FLD_MLKIND))
            for (int i = 0; i < kind->GetItemCount(); ++i) kinds.push_back(kind->GetItemText(i));
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(w->GetControl(FLD_MLKIND)->IsWindowEnabled() != 0, c.kindOpen);
        EXPECT_EQ(w->FieldText(FLD_SYMBOL), symbol1);
        EXPECT_EQ(w->FieldText(FLD_LEG2_SYMBOL), symbol2);
        Press(Qt::Key_Escape, Qt::NoModifier, w->GetFrame()->GetSafeWidget());
        ASSERT_TRUE(PumpUntil([] { return !MultiLegShown() && gApp.IsWindowFree(WT_MULTI_LEG_ORDER, 0); }));
        EXPECT_FALSE(Order() != nullptr && Order()->GetFrame()->IsWindowVisible());
    }
}

// "System Configuration" from a ladder's menu opens "Appearance Settings" on this window with its
// items.
TEST_F(SpreadDepth, SystemConfigurationOffersThisWindowsColours) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows());
    ASSERT_FALSE(market.spreads.empty());
    host.RestSpread(market.spreads[0].first, market.spreads[0].second, 1, 10, 150);
    ASSERT_NO_FATAL_FAILURE(InquireSpread());
    ASSERT_TRUE(PumpUntil([&] { return Rows(kSpdMbpBuyLadder).size() == 1; }));
    const appearancetest::OfferedWindow offered = appearancetest::AppearancePageFrom(
        [&] { ContextMenuAt(Spread()->Ladder(kSpdMbpBuyLadder), 0, 1, "System Config&uration"); });
    EXPECT_EQ(offered.page, 2);
    EXPECT_EQ(offered.window,
              static_cast<DWORD_PTR>(CUtility::FindWindowSlot(WT_SPREAD_MBP_DETAILS, Spread()) << 16 | WT_SPREAD_MBP_DETAILS));
    EXPECT_EQ(offered.items, SchemeItemNames(WT_SPREAD_MBP_DETAILS));
    EXPECT_EQ(offered.colourDialogs, 1);
}
