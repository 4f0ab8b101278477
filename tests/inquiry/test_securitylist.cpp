// The security list page as the dealer meets it: logged on against the test host on loopback,
// the page in a sheet of its own, the contract fields chosen and typed with keys, Search and the
// page's buttons clicked and the list's headings clicked; the rows come from the master the
// logon downloaded and go on to a real market watch.
#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <algorithm>

#include "inquiry/securitylist.h"
#include "ldb/razevurodb.h"
#include "controls/gridctrl.h"
#include "platform/controls.h"
#include "platform/imagelist.h"
#include "platform/oledragdrop.h"
#include "platform/printpreview.h"
#include "printing/printview.h"
#include "resources/resources.h"
#include "tests/common/dealer_keys.h"
#include "tests/depth/mbp_fixture.h"
#include "tests/marketwatch/mw_menu_fixture.h"
#include "tests/common/print_view_list.h"

using namespace mwtest;
using namespace resources;

namespace {

// The invented options the searches look for: symbol "VELOR" with strikes 1050.00, 95.00,
// 1234.57 and 100.00, the second not eligible, the third named apart for the name search.
constexpr int32_t kFirstOption = 5001;
constexpr int32_t kStrikes[] = {105000, 9500, 123457, 10000};

class SecurityListTest : public WatchMenuFixture {
protected:
    void SetUp() override {
        WatchMenuFixture::SetUp();
        if (HasFatalFailure()) return;
        marketEdit = [](testhost::HostMarket& m) {
            const testhost::ContractLine* fut = nullptr;
            for (const testhost::ContractLine& c : m.contracts)
                if (c.instrument == "FUTIDX" && c.symbol == "ALPHA") fut = &c;
            ASSERT_NE(fut, nullptr);
            testhost::ContractLine base = *fut;
            for (size_t i = 0; i < std::size(kStrikes); ++i) {
                testhost::ContractLine opt = base;
                opt.token = kFirstOption + static_cast<int32_t>(i);
                opt.instrument = "OPTIDX";
                opt.strike = kStrikes[i];
                opt.symbol = "VELOR";
                // At the exchange's time of day, so that the watch's texts find them again.
                opt.expiry = testhost::ExpiryAhead(40);
                opt.valueDate = 0;
                opt.optionType = "CE";
                opt.name = i == 2 ? "VELORIN OPTION" : "OMRA OPT " + std::to_string(opt.token);
                if (i == 1) opt.eligibility[0] = '0';
                m.contracts.push_back(opt);
            }
        };
    }
    void TearDown() override {
        if (sheet != nullptr) {
            sheet->DestroyWindow();
            delete sheet;
            sheet = nullptr;
        }
        page.reset();
        platform::PumpMessages();
        WatchMenuFixture::TearDown();
    }
    void LogOnAndOpen() {
        UseRowsMarket();
        WriteUserSetting("PaneInfo", "1,0,MW1");
        ASSERT_TRUE(LogOn());
        watch = Watch(0);
        ASSERT_NE(watch, nullptr);
        grid = watch->GetGrid();
        page = std::make_unique<CSecurityList>();
        sheet = new CPropertySheet("Security List", nullptr);
        sheet->AddPage(page.get());
        ASSERT_TRUE(sheet->Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0));
        platform::PumpMessages();
        ASSERT_EQ(CSecurityList::Open(), page.get());
    }
    QWidget* W(int id) const { return page->GetDlgItem(id)->GetSafeWidget(); }
    void Click(int id) {
        auto* b = qobject_cast<QAbstractButton*>(W(id));
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        platform::PumpMessages();
    }
    std::string Text(int id) const {
        std::string text;
        page->GetDlgItemText(id, text);
        return text;
    }
    bool Enabled(int id) const { return page->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    // A combo's entry chosen with the Down and Up keys, as the dealer does.
    void Choose(int id, const std::string& entry) {
        auto* combo = qobject_cast<QComboBox*>(W(id));
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        for (int i = 0; i < combo->count() && combo->currentText().toStdString() != entry; ++i) {
            QTest::keyClick(combo, Qt::Key_Up);
            platform::PumpMessages();
        }
        for (int i = 0; i < combo->count() && combo->currentText().toStdString() != entry; ++i) {
            QTest::keyClick(combo, Qt::Key_Down);
            platform::PumpMessages();
        }
        ASSERT_EQ(combo->currentText().toStdString(), entry);
    }
    // Typed into an edit after emptying it.
    void TypeInto(int id, const std::string& text) {
        auto* edit = qobject_cast<QLineEdit*>(W(id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        platform::PumpMessages();
        if (!text.empty()) { ASSERT_TRUE(dealerkeys::Type(page->GetSafeWidget(), QString::fromStdString(text))); }
    }
    // The invented options listed: instrument OPTIDX, symbol VELOR, and the name when given.
    void SearchOptions(const std::string& name = {}) {
        ASSERT_NO_FATAL_FAILURE(Choose(1047, "OPTIDX"));
        ASSERT_NO_FATAL_FAILURE(TypeInto(1040, "VELOR"));
        if (!name.empty()) { ASSERT_NO_FATAL_FAILURE(TypeInto(IDC_SL_NAME, name)); }
        Click(IDC_SL_SEARCH);
    }
    CListCtrl* List() const { return page->List(IDC_SL_LIST); }
    QTreeView* ListView() const { return qobject_cast<QTreeView*>(W(IDC_SL_LIST)); }
    int Rows() const { return List()->GetItemCount(); }
    std::string Cell(int row, int column) const { return List()->GetItemText(row, column); }
    int32_t TokenAt(int row) const { return reinterpret_cast<const TOKEN_ITEM_DATA*>(List()->GetItemData(row))->lToken; }
    std::vector<int32_t> Tokens() const {
        std::vector<int32_t> t;
        for (int r = 0; r < Rows(); ++r) t.push_back(TokenAt(r));
        return t;
    }
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTreeView* v = ListView();
        const QRect r = v->visualRect(v->model()->index(row, 0));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, modifiers, r.center());
        platform::PumpMessages();
    }
    void ClickHeader(int column) {
        QHeaderView* h = ListView()->header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 4, h->height() / 2));
        platform::PumpMessages();
    }
    static std::vector<int32_t> DerivativeTokens(char eligibility = '2') {
        std::vector<ldb_security_info> all;
        gApp.m_pDB->ReadAllSecurityRecords(all);
        std::vector<int32_t> tokens;
        for (const ldb_security_info& s : all)
            if (s.lToken > 1000 && (eligibility == '2' || s.MarketTypes[0].cEligibility == eligibility))
                tokens.push_back(s.lToken);
        std::sort(tokens.begin(), tokens.end());
        return tokens;
    }

    std::unique_ptr<CSecurityList> page;
    CPropertySheet* sheet = nullptr;
};

}  // namespace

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
    ASSERT_EQ(gApp.GetWindow(WT_SECURITY_LIST, 0), page.get());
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

// A drag of the selected row: dropped on a watch it fills the watch; dropped on the portfolio
// list it moves the row there only while "&Move" is enabled (a portfolio name typed), never twice.
// The image follows the cursor by its left edge, half-way down, and ends with the drag. (The
// press that starts a drag selects the pressed row alone, so one row is dragged.)
TEST_F(SecurityListTest, DragFillsTheWatchAndMovesOntoThePortfolioListOnlyWhileMoveIsEnabled) {
    ASSERT_NO_FATAL_FAILURE(LogOnAndOpen());
    ASSERT_NO_FATAL_FAILURE(SearchOptions("OMRA OPT"));
    ASSERT_EQ(Rows(), 3);
    ClickRow(2);
    const std::vector<int32_t> chosen{TokenAt(2)};
    CListCtrl* portfolio = page->List(IDC_SL_PORTFOLIO_LIST);
    const auto portfolioTokens = [&] {
        std::vector<int32_t> t;
        for (int r = 0; r < portfolio->GetItemCount(); ++r)
            t.push_back(reinterpret_cast<const TOKEN_ITEM_DATA*>(portfolio->GetItemData(r))->lToken);
        return t;
    };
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

    target = watch->GetGrid()->GetSafeHwnd();
    at = POINT{30, 40};
    drag();
    ASSERT_TRUE(PumpUntil([&] { return RowToken(0) == chosen[0]; }));
    EXPECT_TRUE(image.dragging);
    EXPECT_GT(image.size.cx, 0);
    EXPECT_EQ(image.hotSpot.x, 0);
    EXPECT_EQ(image.hotSpot.y, image.size.cy / 2);
    EXPECT_FALSE(platform::GetDragImage().dragging) << "the image ends with the drag";

    // Onto the portfolio list: without a portfolio name Move is disabled and nothing moves.
    RECT r{};
    portfolio->GetWindowRect(&r);
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    page->ScreenToClient(&centre);
    target = page->GetSafeHwnd();
    at = centre;
    ASSERT_FALSE(Enabled(IDC_SL_MOVE));
    drag();
    EXPECT_TRUE(portfolioTokens().empty());

    // A portfolio name typed and the rows chosen again: Move is enabled and the drop moves them.
    auto* name = qobject_cast<QComboBox*>(W(IDC_SL_PORTFOLIO_NAME));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    ASSERT_TRUE(dealerkeys::Type(page->GetSafeWidget(), "MINE"));
    ClickRow(2);
    ASSERT_TRUE(Enabled(IDC_SL_MOVE));
    drag();
    EXPECT_EQ(portfolioTokens(), chosen);
    // The same rows again: none twice.
    drag();
    EXPECT_EQ(portfolioTokens(), chosen);
    platform::SetDragDropHook(nullptr);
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


