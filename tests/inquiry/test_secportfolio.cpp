// The security list page's portfolio half as the dealer meets it: rows moved in with the buttons,
// the portfolio saved, opened again, replaced, deleted after the question, sent to a real market
// watch and printed; the exchange's portfolios asked of the test host after a logon that announces
// them, and a record the host pushes later.
#include "tests/common/full_disk.h"
#include "tests/common/print_view_list.h"
#include "tests/inquiry/securitylist_fixture.h"

using namespace sltest;

namespace {

constexpr int kEditingButtons[] = {IDC_SL_MOVE_ALL, IDC_SL_REMOVE, IDC_SL_REMOVE_ALL,
                                   IDC_SL_MOVE,     IDC_SL_DELETE, IDC_SL_SAVE};
constexpr int kPortfolioButtons[] = {IDC_SL_REMOVE, IDC_SL_MOVE_ALL, IDC_SL_MOVE,           IDC_SL_REMOVE_ALL,
                                     IDC_SL_SAVE,   IDC_SL_DELETE,   IDC_SL_PORTFOLIO_PRINT, IDC_SL_PORTFOLIO_TO_MW};

std::vector<int32_t> Sorted(std::vector<int32_t> v) {
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

// A portfolio built of moved rows (none twice) is saved, comes back at the next opening, is
// replaced under the same name without a second entry, and goes only after the question.
TEST_F(SecurityListTest, PortfolioIsSavedReopenedReplacedAndDeletedAfterTheQuestion) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    for (int id : kPortfolioButtons) EXPECT_FALSE(Enabled(id)) << "no portfolio held: " << id;
    ASSERT_NO_FATAL_FAILURE(SearchOptions("OMRA OPT"));
    ASSERT_EQ(Rows(), 3);

    // One character is no name.
    ASSERT_NO_FATAL_FAILURE(TypePortfolioName("A"));
    for (int id : kPortfolioButtons) EXPECT_TRUE(Enabled(id)) << "a name typed: " << id;
    Click(IDC_SL_SAVE);
    EXPECT_EQ(Text(IDC_SL_STATUS), "No Record has been selected");
    Click(IDC_SL_MOVE);
    EXPECT_EQ(Text(IDC_SL_STATUS), "No Security has been selected");
    ClickRow(0);
    Click(IDC_SL_MOVE);
    Click(IDC_SL_SAVE);
    EXPECT_EQ(Text(IDC_SL_STATUS), "Invalid Portfolio Name. Should be more than One Character");

    ASSERT_NO_FATAL_FAILURE(TypePortfolioName("MINE"));
    EXPECT_TRUE(PortfolioTokens().empty()) << "a typed name starts the list again";
    ClickRow(0);
    ClickRow(2, Qt::ControlModifier);
    const std::vector<int32_t> chosen = Sorted({TokenAt(0), TokenAt(2)});
    Click(IDC_SL_MOVE);
    Click(IDC_SL_MOVE);
    EXPECT_EQ(Sorted(PortfolioTokens()), chosen) << "moved twice, listed once";
    Click(IDC_SL_SAVE);
    EXPECT_EQ(Text(IDC_SL_STATUS), "Portfolio has been Saved");
    EXPECT_EQ(PortfolioNames(), std::vector<std::string>{"MINE"});
    EXPECT_EQ(Stored("MINE"), (std::vector<std::pair<int32_t, char>>{{chosen[0], 'U'}, {chosen[1], 'U'}}));

    // Opened again: the first portfolio is chosen and shown, sorted by symbol, open to editing.
    ASSERT_NO_FATAL_FAILURE(OpenPage());
    EXPECT_EQ(Text(IDC_SL_PORTFOLIO_NAME), "MINE");
    EXPECT_EQ(Sorted(PortfolioTokens()), chosen);
    for (int id : kPortfolioButtons) EXPECT_TRUE(Enabled(id)) << id;
    CListCtrl* portfolio = page->List(IDC_SL_PORTFOLIO_LIST);
    EXPECT_EQ(portfolio->GetItemText(0, 0), "N");
    EXPECT_EQ(portfolio->GetItemText(0, 2), "VELOR");

    // Replaced: one row removed, every searched row moved in, saved under the same name.
    Click(IDC_SL_REMOVE);
    EXPECT_EQ(Text(IDC_SL_STATUS), "No security has been selected");
    ClickRow(0, {}, IDC_SL_PORTFOLIO_LIST);
    Click(IDC_SL_REMOVE);
    EXPECT_EQ(PortfolioTokens().size(), 1u);
    ASSERT_NO_FATAL_FAILURE(SearchOptions("OMRA OPT"));
    Click(IDC_SL_MOVE_ALL);
    EXPECT_EQ(Sorted(PortfolioTokens()), Sorted(Tokens()));
    EXPECT_EQ(List()->GetSelectedCount(), 0u) << "the searched rows are let go";
    Click(IDC_SL_SAVE);
    EXPECT_EQ(Text(IDC_SL_STATUS), "Portfolio has been Saved");
    EXPECT_EQ(PortfolioNames(), std::vector<std::string>{"MINE"}) << "no second entry";
    EXPECT_EQ(Stored("MINE").size(), 3u);

    // Deleted only after "Are You Sure!" is answered Yes.
    boxAnswer = IDNO;
    platform::ClearMessageBoxRecords();
    Click(IDC_SL_DELETE);
    ASSERT_EQ(platform::MessageBoxRecords().size(), 1u);
    EXPECT_EQ(platform::MessageBoxRecords()[0].text, "Are You Sure!");
    EXPECT_EQ(platform::MessageBoxRecords()[0].caption, "Warning");
    EXPECT_EQ(Stored("MINE").size(), 3u);
    boxAnswer = IDYES;
    Click(IDC_SL_DELETE);
    EXPECT_EQ(Text(IDC_SL_STATUS), "Portfolio has been deleted");
    EXPECT_TRUE(Stored("MINE").empty());
    EXPECT_TRUE(PortfolioNames().empty());
    EXPECT_EQ(Text(IDC_SL_PORTFOLIO_NAME), "");
    EXPECT_TRUE(PortfolioTokens().empty());
    for (int id : kPortfolioButtons) EXPECT_FALSE(Enabled(id)) << "after Delete: " << id;
}

// Set To M&W sends the rows the list shows, a row moved in after the save among them; a name that
// names no portfolio is refused. Print hands the portfolio's rows to the preview.
TEST_F(SecurityListTest, PortfolioSetToMarketWatchSendsTheRowsShownAndPrintsThem) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(SearchOptions("OMRA OPT"));
    ASSERT_NO_FATAL_FAILURE(TypePortfolioName("MINE"));
    Click(IDC_SL_PORTFOLIO_TO_MW);
    EXPECT_EQ(Text(IDC_SL_STATUS), "This Portfolio does not exist");
    ClickRow(0);
    Click(IDC_SL_MOVE);
    Click(IDC_SL_SAVE);
    ClickRow(1);
    Click(IDC_SL_MOVE);
    const std::vector<int32_t> shown = PortfolioTokens();
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_EQ(Stored("MINE").size(), 1u);
    Click(IDC_SL_PORTFOLIO_TO_MW);
    ASSERT_TRUE(PumpUntil([&] { return RowToken(1) == shown[1]; }));
    EXPECT_EQ(RowToken(0), shown[0]);

    CPrintView::Get().m_Lines.clear();
    platform::SetPrintPreviewHook([](const platform::PrintPreviewRecord&) { return IDCANCEL; });
    Click(IDC_SL_PORTFOLIO_PRINT);
    platform::SetPrintPreviewHook(nullptr);
    const std::vector<std::string> lines = PreviewedList();
    CListCtrl* portfolio = page->List(IDC_SL_PORTFOLIO_LIST);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], " Portfolio List Print Info" + std::string(16, ' ') + "     PORTFOLIO : MINE");
    EXPECT_EQ(lines[1], "End of Report");
    EXPECT_EQ(lines[2], "Mkt       Instr           Symbol              Ser         Exp Date             "
                        "Str Price         Opt    ");
    const size_t widths[] = {10, 16, 20, 12, 21, 18};
    for (int r = 0; r < 2; ++r) {
        std::string line;
        for (int c = 0; c < 6; ++c) {
            const std::string cell = portfolio->GetItemText(r, c);
            line += cell + std::string(widths[c] - cell.size(), ' ');
        }
        EXPECT_EQ(lines[3 + static_cast<size_t>(r)], line + portfolio->GetItemText(r, 6)) << r;
    }
}

// A logon whose system information announces the exchange's portfolios: the page's opening asks
// for them with the latest time held (none: 0), stores the pages of the answer and shows the first
// portfolio with its editing buttons off; a record the host pushes later with the deletion flag
// takes out that contract alone; the next opening asks no more.
TEST_F(SecurityListTest, ExchangePortfoliosComeWithTheFirstOpeningAndAPushedDeletionRemovesOneContract) {
    host.SetExchangePortfolios({{"IDXSET", kFirstOption, 100, false},
                                {"IDXSET", kFirstOption + 1, 100, false},
                                {"IDXSET", kFirstOption + 3, 200, false}});
    host.SetPortfoliosPerMessage(2);
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_TRUE(PumpUntil([&] { return PortfolioTokens().size() == 3; }));
    EXPECT_EQ(host.PortfolioRequests(), std::vector<int32_t>{0});
    EXPECT_EQ(PortfolioNames(), std::vector<std::string>{"IDXSET"});
    EXPECT_EQ(Text(IDC_SL_PORTFOLIO_NAME), "IDXSET");
    for (int id : kEditingButtons) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(IDC_SL_PORTFOLIO_PRINT));
    EXPECT_TRUE(Enabled(IDC_SL_PORTFOLIO_TO_MW));
    EXPECT_EQ(Stored("IDXSET"), (std::vector<std::pair<int32_t, char>>{
                                    {kFirstOption, 'E'}, {kFirstOption + 1, 'E'}, {kFirstOption + 3, 'E'}}));
    int32_t held = 0;
    EXPECT_EQ(gApp.m_pDB->GetPortfUpdateTime(&held, 1), 0);
    EXPECT_EQ(held, 200);

    ASSERT_TRUE(host.PushPortfolios({{"IDXSET", kFirstOption + 1, 300, true}}));
    ASSERT_TRUE(PumpUntil([&] { return PortfolioTokens().size() == 2; }));
    EXPECT_EQ(Sorted(PortfolioTokens()), (std::vector<int32_t>{kFirstOption, kFirstOption + 3}));
    EXPECT_EQ(Stored("IDXSET"), (std::vector<std::pair<int32_t, char>>{{kFirstOption, 'E'}, {kFirstOption + 3, 'E'}}));

    // Typed, a new name opens every button; the exchange's name shuts the editing ones at once.
    ASSERT_NO_FATAL_FAILURE(TypePortfolioName("NEWSET"));
    for (int id : kEditingButtons) EXPECT_TRUE(Enabled(id)) << id;
    ASSERT_NO_FATAL_FAILURE(TypePortfolioName("IDXSET"));
    for (int id : kEditingButtons) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(PortfolioTokens().size(), 2u);

    ASSERT_NO_FATAL_FAILURE(OpenPage());
    platform::PumpMessages();
    EXPECT_EQ(host.PortfolioRequests().size(), 1u) << "held since the answer";
}

// The host refusing the request: the page says so with the code and shows no portfolio.
TEST_F(SecurityListTest, ARefusedPortfolioRequestIsShownWithItsCode) {
    host.SetPortfolioIndicator('Y');
    host.FailNextPortfolios(16);
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_SL_STATUS).find("Error Code") != std::string::npos; }));
    EXPECT_EQ(Text(IDC_SL_STATUS), "Could Not Download Exchange defined portfolios - Error Code 16");
    EXPECT_TRUE(PortfolioNames().empty());
}

// The page over a database whose disk can fill.
using SecurityListFullDisk = WithFullDisk<SecurityListTest>;

// A save that cannot be stored says so and keeps the portfolio saved before, whole.
TEST_F(SecurityListFullDisk, ASaveThatCannotBeStoredKeepsTheOldPortfolio) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(SearchOptions("OMRA OPT"));
    ASSERT_NO_FATAL_FAILURE(SaveFirstRowAs("MINE"));
    const auto saved = Stored("MINE");
    ASSERT_EQ(saved.size(), 1u);

    disk->full = true;
    Click(IDC_SL_MOVE_ALL);
    ASSERT_EQ(PortfolioTokens().size(), 3u);
    Click(IDC_SL_SAVE);
    EXPECT_EQ(Text(IDC_SL_STATUS), "Portfolio could not be Saved");
    EXPECT_EQ(Stored("MINE"), saved);
    disk->full = false;
    ASSERT_NO_FATAL_FAILURE(OpenPage());
    EXPECT_EQ(PortfolioTokens(), std::vector<int32_t>{saved[0].first});
}
