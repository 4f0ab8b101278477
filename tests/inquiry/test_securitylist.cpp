// The security list page as the dealer meets it: logged on against the test host on loopback,
// the page in a sheet of its own, the contract fields chosen and typed with keys, Search and the
// page's buttons clicked and the list's headings clicked; the rows come from the master the
// logon downloaded and go on to a real market watch.
#include "ldb/uploadldb.h"
#include "testhost/masterfiles.h"
#include "tests/common/print_view_list.h"
#include "tests/inquiry/securitylist_fixture.h"

using namespace sltest;

// The page opens on "ALL" with the fields of a contract disabled; each search of the table lists
// exactly the contracts it names and reports their count, or that none was found.
TEST_F(SecurityListTest, SearchesListTheMatchingContractsWithTheirCount) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    EXPECT_EQ(Text(1034), "NORMAL");
    EXPECT_EQ(Text(1047), "ALL");
    EXPECT_EQ(Text(IDC_SL_MARKET), "CO");
    EXPECT_EQ(Text(IDC_SL_ELIGIBILITY), "ALL");
    for (int id : {1040, 1041, 1042, 1043, 1044, IDC_SL_SELECT_ALL, IDC_SL_CLEAR_ALL, IDC_SL_SET_TO_MW, IDC_SL_PRINT})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(page->GetDlgItem(IDC_SL_EXIT)->IsWindowVisible());

    std::vector<int32_t> alpha;
    for (int32_t t : DerivativeTokens()) {
        ldb_security_info s{};
        if (gApp.m_pDB->GetSecurityByToken(t, &s) == 0 && std::string(s.cSymbol).rfind("ALP", 0) == 0 &&
            std::string(s.cInstrumentName) == "FUTIDX")
            alpha.push_back(t);
    }
    ASSERT_FALSE(alpha.empty());
    struct Search {
        const char* name;
        std::string instrument, symbol, strike, securityName, eligibility;
        std::vector<int32_t> expected;
    };
    std::vector<int32_t> options;
    for (size_t i = 0; i < std::size(kStrikes); ++i) options.push_back(kFirstOption + static_cast<int32_t>(i));
    const Search searches[] = {
        {"ALL without a name", "ALL", "", "", "", "ALL", DerivativeTokens()},
        {"ALL, eligible", "ALL", "", "", "", "ELIGIBLE", DerivativeTokens('1')},
        {"ALL, not eligible", "ALL", "", "", "", "NOT ELIGIBLE", {kFirstOption + 1}},
        {"ALL by name", "ALL", "", "", "VELORIN", "ALL", {kFirstOption + 2}},
        {"futures by three letters", "FUTIDX", "ALP", "", "", "ALL", alpha},
        {"options, empty strike, a name", "OPTIDX", "VELOR", "", "OMRA OPT", "ALL",
         {kFirstOption, kFirstOption + 1, kFirstOption + 3}},
        {"a strike truncation misses", "OPTIDX", "VELOR", "1234.57", "", "ALL", {kFirstOption + 2}},
        {"nothing found", "OPTIDX", "NOSUCH", "", "", "ALL", {}},
    };
    for (const Search& s : searches) {
        SCOPED_TRACE(s.name);
        ASSERT_NO_FATAL_FAILURE(Choose(1047, s.instrument));
        if (s.instrument != "ALL") {
            ASSERT_NO_FATAL_FAILURE(TypeInto(1040, s.symbol));
            if (Enabled(1043)) { ASSERT_NO_FATAL_FAILURE(TypeInto(1043, s.strike)); }
        }
        ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SL_NAME, s.securityName));
        ASSERT_NO_FATAL_FAILURE(Choose(IDC_SL_ELIGIBILITY, s.eligibility));
        Click(IDC_SL_SEARCH);
        std::vector<int32_t> listed = Tokens();
        std::sort(listed.begin(), listed.end());
        std::vector<int32_t> expected = s.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(Text(IDC_SL_STATUS), expected.empty() ? std::string("No records found.")
                                                        : std::to_string(expected.size()) + " records found.");
        EXPECT_EQ(Enabled(IDC_SL_SELECT_ALL), !expected.empty());
        for (int r = 0; r < Rows(); ++r) EXPECT_EQ(Cell(r, 0), "N");
    }
}

// A row shows the contract's own texts: the strike in its decimals, no strike for a future, the
// eligibility in words; clicking it makes it the session's selected contract.
TEST_F(SecurityListTest, RowsShowTheContractAndTheClickedRowIsTheSelectedContract) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(SearchOptions());
    const auto tokens = Tokens();
    const int row = static_cast<int>(std::find(tokens.begin(), tokens.end(), kFirstOption + 2) - tokens.begin());
    ASSERT_LT(row, Rows());
    EXPECT_EQ(Cell(row, 1), "OPTIDX");
    EXPECT_EQ(Cell(row, 2), "VELOR");
    EXPECT_EQ(Cell(row, 3), "");
    EXPECT_EQ(Cell(row, 5), "1234.57");
    EXPECT_EQ(Cell(row, 6), "CE");
    EXPECT_EQ(Cell(row, 7), "VELORIN OPTION");
    EXPECT_EQ(Cell(row, 8), "ELIGIBLE");

    ClickRow(row);
    EXPECT_TRUE(Enabled(IDC_SL_CLEAR_ALL));
    EXPECT_TRUE(Enabled(IDC_SL_SET_TO_MW));
    CONTRACT_SELECTION c{};
    gApp.m_Utility.GetSelectedContract(&c);
    EXPECT_STREQ(c.cMarketLetter, "N");
    EXPECT_STREQ(c.cSymbol, "VELOR");
    EXPECT_STREQ(c.cOptionType, "CE");
    EXPECT_EQ(std::string(c.cStrikePrice).find("1234.57") != std::string::npos, true) << c.cStrikePrice;

    Click(IDC_SL_CLEAR_ALL);
    EXPECT_EQ(List()->GetSelectedCount(), 0u);
    EXPECT_FALSE(Enabled(IDC_SL_CLEAR_ALL));
    EXPECT_FALSE(Enabled(IDC_SL_SET_TO_MW));

    Click(IDC_SL_SELECT_ALL);
    EXPECT_EQ(List()->GetSelectedCount(), static_cast<UINT>(Rows()));
    EXPECT_TRUE(Enabled(IDC_SL_CLEAR_ALL));
    EXPECT_TRUE(Enabled(IDC_SL_SET_TO_MW));
    gApp.m_Utility.GetSelectedContract(&c);
    EXPECT_STREQ(c.cSymbol, "VELOR") << "the first selected row is the current one";
}

// A close of the page itself: the watch no longer finds it, no contract stays selected, and the
// sheet keeps its object.
TEST_F(SecurityListTest, ClosingThePageLeavesItsSlotsAndTheSelectedContract) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(SearchOptions());
    ClickRow(0);
    ASSERT_EQ(gApp.GetWindow(WT_SECURITY_LIST, 0), page);
    page->PostMessage(WM_CLOSE, 0, 0);
    platform::PumpMessages();
    EXPECT_EQ(CSecurityList::Open(), nullptr);
    EXPECT_EQ(gApp.GetWindow(WT_SECURITY_LIST, 0), nullptr);
    EXPECT_EQ(gApp.GetWindowCount(WT_SECURITY_LIST), 0);
    EXPECT_EQ(page->GetSafeHwnd(), nullptr);
    CONTRACT_SELECTION c{};
    gApp.m_Utility.GetSelectedContract(&c);
    EXPECT_STREQ(c.cSymbol, "");
}

// Strikes sort as numbers, and a second click on the heading sorts ascending again; Print hands
// the rows in their shown order to the preview, padded to the heading's widths.
TEST_F(SecurityListTest, SortingByStrikeOrdersNumbersAscendingEveryClickAndPrintsTheRowsShown) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(SearchOptions("OMRA OPT"));
    ASSERT_EQ(Rows(), 3);
    for (int click = 0; click < 2; ++click) {
        ClickHeader(5);
        std::vector<std::string> strikes;
        for (int r = 0; r < Rows(); ++r) strikes.push_back(Cell(r, 5));
        EXPECT_EQ(strikes, (std::vector<std::string>{"  95.00", " 100.00", "1050.00"})) << click;
    }

    CPrintView::Get().m_Lines.clear();
    platform::SetPrintPreviewHook([](const platform::PrintPreviewRecord&) { return IDCANCEL; });
    Click(IDC_SL_PRINT);
    platform::SetPrintPreviewHook(nullptr);
    const std::vector<std::string> lines = PreviewedList();
    ASSERT_EQ(lines.size(), 3u + static_cast<size_t>(Rows()));
    EXPECT_EQ(lines[0], " Security List Print Info");
    EXPECT_EQ(lines[1], "End of Report");
    EXPECT_EQ(lines[2],
              "Mkt   Instr       Symbol          Ser     Exp Date         Str Price     Opt     Security Name     ");
    const size_t widths[] = {6, 12, 16, 8, 17, 14, 8};
    for (int r = 0; r < Rows(); ++r) {
        std::string line;
        for (int c = 0; c < 7; ++c) line += Cell(r, c) + std::string(widths[c] - Cell(r, c).size(), ' ');
        EXPECT_EQ(lines[3 + static_cast<size_t>(r)], line + Cell(r, 7)) << r;
    }
    EXPECT_EQ(lines[3].substr(0, 28), "N     OPTIDX      VELOR     ");
}

// Set To MW with nothing selected says so; with rows selected the first visible watch adds them.
TEST_F(SecurityListTest, SetToMarketWatchFillsTheWatchWithTheSelectedRows) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(SearchOptions("OMRA OPT"));
    ASSERT_EQ(Rows(), 3);
    // Nothing selected: the button is disabled, F4 answers with the status.
    ListView()->setFocus();
    QTest::keyClick(ListView(), Qt::Key_F4);
    platform::PumpMessages();
    EXPECT_EQ(Text(IDC_SL_STATUS), "No Securities Selected");

    ClickRow(0);
    ClickRow(2, Qt::ControlModifier);
    const std::vector<int32_t> chosen{TokenAt(0), TokenAt(2)};
    Click(IDC_SL_SET_TO_MW);
    ASSERT_TRUE(PumpUntil([&] { return RowToken(1) == chosen[1]; }));
    EXPECT_EQ(RowToken(0), chosen[0]);
    EXPECT_EQ(RowToken(1), chosen[1]);
    EXPECT_EQ(Text(IDC_SL_STATUS), "");

    // The watch's Create Portfolio puts its rows at the top of the list, in the watch's order,
    // ahead of the search's rows.
    Click(IDC_SL_CLEAR_ALL);
    const std::vector<int32_t> before = Tokens();
    QApplication::setActiveWindow(main->MainWindow());
    RightClick(0, "Select &All");
    RightClick(0, "Create Portfolio>&Full ");
    std::vector<int32_t> expected = chosen;
    expected.insert(expected.end(), before.begin(), before.end());
    EXPECT_EQ(Tokens(), expected);
    EXPECT_EQ(Cell(0, 0), "N");
    EXPECT_EQ(Cell(0, 8), "");
    EXPECT_EQ(Cell(0, 5), Cell(static_cast<int>(chosen.size()), 5));
    EXPECT_TRUE(Enabled(IDC_SL_SELECT_ALL));
}

// Set To MW adds after the watch's last row in use, whichever row the dealer clicked on the
// watch: no row he set up is replaced. A drop, by contrast, goes where it is dropped.
TEST_F(SecurityListTest, SetToMarketWatchKeepsTheWatchsRows) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(SearchOptions("OMRA OPT"));
    ASSERT_EQ(Rows(), 3);
    ClickRow(0);
    ClickRow(2, Qt::ControlModifier);
    Click(IDC_SL_SET_TO_MW);
    ASSERT_TRUE(PumpUntil([&] { return RowToken(1) == TokenAt(2); }));
    const int32_t first = RowToken(0);
    ASSERT_EQ(first, TokenAt(0));

    // The dealer clicks the watch's first row, then sets the middle option to the watch.
    QTest::mouseClick(grid->ClientWidget(), Qt::LeftButton, Qt::NoModifier, RowPoint(0));
    platform::PumpMessages();
    ASSERT_EQ(grid->GetRowDisplayIndex(grid->GetSelectedRow()), 0);
    ClickRow(1);
    Click(IDC_SL_SET_TO_MW);
    ASSERT_TRUE(PumpUntil([&] { return RowToken(2) != 0; }));
    EXPECT_EQ(RowToken(0), first);
    EXPECT_EQ(RowToken(1), TokenAt(2));
    EXPECT_EQ(RowToken(2), TokenAt(1));
    EXPECT_EQ(RowToken(3), 0);
}

// A drag of the selected rows: pressed on one of them, it carries them all. Dropped on a watch it
// fills the watch; dropped on the portfolio list it moves the rows there only while "&Move" is
// enabled (a portfolio name typed), never twice. The image shows a line a row, follows the cursor
// by its left edge, half-way down, and ends with the drag; a press and release without a drag
// leaves the pressed row alone selected.
TEST_F(SecurityListTest, DragFillsTheWatchAndMovesOntoThePortfolioListOnlyWhileMoveIsEnabled) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(SearchOptions("OMRA OPT"));
    ASSERT_EQ(Rows(), 3);
    // Where the drag ends, asked of the hook; the image as it was while the drag ran.
    platform::DRAG_IMAGE image{};
    HWND target = nullptr;
    POINT at{0, 0};
    platform::SetDragDropHook([&](const QMimeData&) {
        image = platform::GetDragImage();
        return platform::DragDropAnswer{target, at, true};
    });
    const auto drag = [&] {
        QTreeView* v = ListView();
        const QPoint from = v->visualRect(v->model()->index(2, 0)).center();
        QTest::mousePress(v->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(v->viewport(), from + QPoint(QApplication::startDragDistance() + 3, 0));
        QTest::mouseRelease(v->viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(QApplication::startDragDistance() + 3, 0));
        platform::PumpMessages();
    };
    const auto chooseTwo = [&] {
        ClickRow(0);
        ClickRow(2, Qt::ControlModifier);
    };

    // One row onto the portfolio list: without a portfolio name Move is disabled and nothing moves.
    ClickRow(2);
    RECT r{};
    page->List(IDC_SL_PORTFOLIO_LIST)->GetWindowRect(&r);
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    page->ScreenToClient(&centre);
    target = page->GetSafeHwnd();
    at = centre;
    ASSERT_FALSE(Enabled(IDC_SL_MOVE));
    drag();
    EXPECT_TRUE(PortfolioTokens().empty());
    const LONG oneRow = image.size.cy;
    EXPECT_GT(oneRow, 0);

    // Two rows onto the watch.
    chooseTwo();
    const std::vector<int32_t> chosen{TokenAt(0), TokenAt(2)};
    target = watch->GetGrid()->GetSafeHwnd();
    at = POINT{30, 40};
    drag();
    ASSERT_TRUE(PumpUntil([&] { return RowToken(1) == chosen[1]; }));
    EXPECT_EQ(RowToken(0), chosen[0]);
    EXPECT_TRUE(image.dragging);
    EXPECT_GT(image.size.cx, 0);
    EXPECT_EQ(image.size.cy, 2 * oneRow) << "a line a row";
    EXPECT_EQ(image.hotSpot.x, 0);
    EXPECT_EQ(image.hotSpot.y, image.size.cy / 2);
    EXPECT_FALSE(platform::GetDragImage().dragging) << "the image ends with the drag";
    EXPECT_EQ(List()->GetSelectedCount(), 2u);

    // A portfolio name typed and the rows chosen again: Move is enabled and the drop moves them.
    ASSERT_NO_FATAL_FAILURE(TypePortfolioName("MINE"));
    chooseTwo();
    ASSERT_TRUE(Enabled(IDC_SL_MOVE));
    target = page->GetSafeHwnd();
    at = centre;
    drag();
    EXPECT_EQ(PortfolioTokens(), chosen);
    // The same rows again: none twice.
    drag();
    EXPECT_EQ(PortfolioTokens(), chosen);
    platform::SetDragDropHook(nullptr);

    // Pressed and let go without a drag, the pressed row is the one selection left.
    ClickRow(2);
    EXPECT_EQ(List()->GetSelectedCount(), 1u);
    EXPECT_EQ(List()->GetNextItem(-1, LVNI_SELECTED), 2);
}

// F1 and F2 on the page open an empty buy or sell order window through the terminal's own
// initiator (with no row selected: a selected row of a shown list is the initiator's to take).
class SecurityListOrderKeys : public mbptest::WithOrderWindow<SecurityListTest> {
protected:
    void PressAndExpectAnEmptyOrder(Qt::Key key, int16_t side) {
        ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
        ASSERT_NO_FATAL_FAILURE(SearchOptions());
        ASSERT_GT(Rows(), 0);
        ListView()->setFocus();
        QTest::keyClick(ListView(), key);
        platform::PumpMessages();
        ASSERT_TRUE(PumpUntil([] { return OrderShown() && Order()->GetRequest() != nullptr; }));
        const ORDER_ACTION_REQUEST* r = Order()->GetRequest();
        EXPECT_EQ(r->nSide, side);
        EXPECT_EQ(r->nAction, kActionNewOrder);
        EXPECT_EQ(r->nRequester, kRequesterSecurityList);
        EXPECT_EQ(Order()->FieldText(FLD_SYMBOL), ::LoadString(61646)) << "the form without a contract";
    }
};

TEST_F(SecurityListOrderKeys, F1OpensAnEmptyBuyOrder) { PressAndExpectAnEmptyOrder(Qt::Key_F1, 1); }

TEST_F(SecurityListOrderKeys, F2OpensAnEmptySellOrder) { PressAndExpectAnEmptyOrder(Qt::Key_F2, 2); }



// The market chosen again in its combo (its one entry, "CO"): both lists start again, the saved
// portfolio is loaded anew, and the page stays registered once.
TEST_F(SecurityListTest, ChoosingTheMarketStartsBothListsAgain) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(SearchOptions("OMRA OPT"));
    ASSERT_NO_FATAL_FAILURE(SaveFirstRowAs("MINE"));
    ClickRow(1);
    Click(IDC_SL_MOVE);
    ASSERT_EQ(PortfolioTokens().size(), 2u);

    auto* market = qobject_cast<QComboBox*>(W(IDC_SL_MARKET));
    ASSERT_NE(market, nullptr);
    market->setFocus();
    market->showPopup();
    platform::PumpMessages();
    QTest::keyClick(market->view(), Qt::Key_Return);
    platform::PumpMessages();
    EXPECT_EQ(Rows(), 0);
    EXPECT_FALSE(Enabled(IDC_SL_SELECT_ALL));
    EXPECT_EQ(Text(IDC_SL_MARKET), "CO");
    EXPECT_EQ(Text(IDC_SL_PORTFOLIO_NAME), "MINE");
    EXPECT_EQ(PortfolioTokens().size(), 1u) << "the saved portfolio, not the unsaved row";
    EXPECT_EQ(gApp.GetWindowCount(WT_SECURITY_LIST), 1);
    EXPECT_EQ(gApp.GetWindow(WT_SECURITY_LIST, 0), page);
}

// A contract the exchange's master file deletes while its row is listed: sorting puts that row
// after the others, and choosing it leaves the selected contract as it was.
TEST_F(SecurityListTest, ARowWhoseContractWasDeletedSortsLast) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(SearchOptions("OMRA OPT"));
    ASSERT_EQ(Rows(), 3);
    // The master file of the host's contracts, the 95.00 strike flagged deleted, uploaded.
    testhost::GeneratedMarket files;
    host.EditMarket([&](testhost::HostMarket& m) { files.contracts = m.contracts; });
    for (testhost::ContractLine& c : files.contracts)
        if (c.token == kFirstOption + 1) c.deleteFlag = 'Y';
    ASSERT_TRUE(testhost::WriteMasterFiles(LocalDatabaseFixture::Local("C:\\"), files, spec));
    ASSERT_EQ(CUploadLDB(1, gApp.m_pDB).UploadContractFile(), 1);
    ldb_security_info gone{};
    ASSERT_NE(gApp.m_pDB->GetSecurityByToken(kFirstOption + 1, &gone), 0);

    ClickHeader(5);
    EXPECT_EQ(Tokens(), (std::vector<int32_t>{kFirstOption + 3, kFirstOption, kFirstOption + 1}));
    ClickRow(0);
    CONTRACT_SELECTION chosen{};
    gApp.m_Utility.GetSelectedContract(&chosen);
    ClickRow(2);
    CONTRACT_SELECTION after{};
    gApp.m_Utility.GetSelectedContract(&after);
    EXPECT_STREQ(after.cStrikePrice, chosen.cStrikePrice) << "the previous current row stays";
}
