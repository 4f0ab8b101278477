// The offline sheet's spread edit page in the running terminal: reached by Add on the spread list,
// its quantity stepped by the spread lot with the arrow keys, its own checks on Accept.
#include <QComboBox>
#include <QLineEdit>

#include "marketwatch/marketwatch.h"
#include "tests/offline/offline_sheet_fixture.h"

namespace {

using namespace offlinetest;

// Two futures of one underlying with regular lots 50 and 75.
class SpreadEditTest : public OfflineSheetFixture {
protected:
    void ShapeMarket(testhost::HostMarket& market) override {
        for (testhost::ContractLine& c : market.contracts)
            if (c.instrument.rfind("FUT", 0) == 0 && near_ == nullptr) near_ = &c;
        for (testhost::ContractLine& c : market.contracts)
            if (far_ == nullptr && &c != near_ && c.instrument == near_->instrument && c.symbol == near_->symbol &&
                c.expiry > near_->expiry)
                far_ = &c;
        near_->regularLot = 50;
        far_->regularLot = 75;
        near = *near_;
        far = *far_;
        spreads = market.spreads;
    }
    CSPDOfflnEdit& Page() { return Sheet()->SpreadPage(); }
    void AddSpread() {
        list->Click(IDC_OFL_SPREAD);
        list->Click(IDC_OFL_ADD);
        ASSERT_EQ(Sheet()->GetActivePage(), &Page());
        edit = std::make_unique<limitstest::Hand>(Page());
    }
    static std::string Expiry(const testhost::ContractLine& c) {
        char text[16] = {};
        CUtility::FormatDateTime(c.expiry, text, nullptr);
        return text;
    }
    void TypeLegs(const std::string& symbol2) {
        auto* combo = qobject_cast<QComboBox*>(edit->W(IDC_SOE_INSTRUMENT));
        combo->setFocus();
        const int target = combo->findText(QString::fromStdString(near.instrument), Qt::MatchExactly);
        ASSERT_GE(target, 0);
        for (int i = 0; i < 8 && combo->currentIndex() != target; ++i) {
            QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
            platform::PumpMessages();
        }
        ASSERT_EQ(combo->currentIndex(), target);
        edit->Type(IDC_SOE_SYMBOL1, near.symbol);
        edit->Type(IDC_SOE_EXPIRY1, Expiry(near));
        edit->Type(IDC_SOE_SYMBOL2, symbol2);
        edit->Type(IDC_SOE_EXPIRY2, Expiry(far));
    }
    // An arrow key in the quantity field.
    std::string Arrow(const std::string& from, Qt::Key key) {
        edit->Type(IDC_SOE_QUANTITY, from);
        dealerkeys::Press(Sheet()->GetSafeWidget(), key);
        platform::PumpMessages();
        return edit->Text(IDC_SOE_QUANTITY);
    }

    testhost::ContractLine* near_ = nullptr;
    testhost::ContractLine* far_ = nullptr;
    testhost::ContractLine near, far;
    std::vector<testhost::HostSpread> spreads;
    std::unique_ptr<limitstest::Hand> edit;
};

// Lots 50 and 75 step the quantity by 150; an unknown leg says so and leaves the quantity.
TEST_F(SpreadEditTest, TheArrowsStepTheQuantityByTheSpreadLot) {
    ASSERT_TRUE(OpenSheet());
    AddSpread();
    TypeLegs(far.symbol);
    EXPECT_EQ(Page().GetSpreadLot(), 150);
    const struct {
        const char* from;
        Qt::Key key;
        const char* to;
    } cases[] = {{"400", Qt::Key_Down, "300"}, {"300", Qt::Key_Down, "150"}, {"100", Qt::Key_Down, "150"},
                 {"100", Qt::Key_Up, "150"},   {"400", Qt::Key_Up, "450"},   {"999999900", Qt::Key_Up, "999999900"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.key == Qt::Key_Up ? " up" : " down"));
        EXPECT_EQ(Arrow(c.from, c.key), c.to);
    }
    edit->Type(IDC_SOE_SYMBOL2, "NOSUCH");
    EXPECT_EQ(Arrow("400", Qt::Key_Up), "400");
    EXPECT_EQ(edit->Text(IDC_SOE_STATUS), "Invalid Contract");
}

// SSP buys leg 1 and sells leg 2, BSP the reverse; "ORD QTY" passes the page's own quantity check.
TEST_F(SpreadEditTest, TheRecordsSidesAndTheQuantityPlaceholder) {
    ASSERT_TRUE(OpenSheet());
    AddSpread();
    TypeLegs(far.symbol);
    SPD_ORDER_INFO bsp = Page().BuildRecord();
    EXPECT_EQ(bsp.lSpreadKind, 0);
    EXPECT_EQ(bsp.Legs[0].lBuySell, 2);
    EXPECT_EQ(bsp.Legs[1].lBuySell, 1);
    auto* side = dynamic_cast<CComboBox*>(Page().GetDlgItem(IDC_SOE_SIDE));
    side->SetFocus();
    QTest::keyClick(qobject_cast<QWidget*>(edit->W(IDC_SOE_SIDE)), Qt::Key_Down);
    platform::PumpMessages();
    SPD_ORDER_INFO ssp = Page().BuildRecord();
    EXPECT_EQ(ssp.lSpreadKind, 1);
    EXPECT_EQ(ssp.Legs[0].lBuySell, 1);
    EXPECT_EQ(ssp.Legs[1].lBuySell, 2);

    // "ORD QTY" is no invalid quantity for the page: the order model judges what it reads.
    Page().SetDlgItemText(IDC_SOE_QUANTITY, "ORD QTY");
    edit->Click(IDOK);
    EXPECT_NE(edit->Text(IDC_SOE_STATUS), "Quantity entered is Invalid");
    edit->Type(IDC_SOE_QUANTITY, "");
    Page().SetDlgItemText(IDC_SOE_QUANTITY, "X");
    edit->Click(IDOK);
    EXPECT_EQ(edit->Text(IDC_SOE_STATUS), "Quantity entered is Invalid");
}

// A debarred account: for "ALL" with one symbol or two, and for one leg's symbol.
TEST_F(SpreadEditTest, TheDebarredTexts) {
    const std::string member = gApp.m_MarketSession[1].GetShared().strBrokerId;
    auto debar = [&](const char* account, const std::string& symbol) {
        ldb_debarredcli_info d{};
        std::strcpy(d.cAccountNumber, account);
        std::strcpy(d.cMemberId, member.c_str());
        std::strncpy(d.cSymbol, symbol.c_str(), sizeof d.cSymbol - 1);
        return d;
    };
    ASSERT_EQ(gApp.m_pDB->RestoreDebClients({debar("BARRED1", "ALL"), debar("BARRED2", far.symbol)}), 0);
    ASSERT_TRUE(OpenSheet());
    AddSpread();
    const std::string prefix = ::LoadString(65320);
    TypeLegs(near.symbol);
    EXPECT_EQ(Page().CheckDebarred("BARRED1"), 0);
    EXPECT_EQ(edit->Text(IDC_SOE_STATUS), prefix + near.symbol + " Symbol.");
    edit->Type(IDC_SOE_SYMBOL2, "OTHER");
    EXPECT_EQ(Page().CheckDebarred("BARRED1"), 0);
    EXPECT_EQ(edit->Text(IDC_SOE_STATUS), prefix + near.symbol + " and OTHER Symbols.");
    EXPECT_EQ(Page().CheckDebarred("CLIENT1"), 1);
}

// A price difference outside the spread's day's range is refused for a DAY order; an IOC order is
// not held to that range and goes into the list.
TEST_F(SpreadEditTest, AnIocOrderIsNotHeldToTheDaysRange) {
    gApp.m_strProPan = "ABCDE1234F";
    ASSERT_TRUE(OpenSheet());
    AddSpread();
    TypeLegs(far.symbol);
    edit->Type(IDC_SOE_QUANTITY, "150");
    edit->Type(IDC_SOE_PRICE_DIFF, "0.10");
    edit->Click(IDOK);
    EXPECT_EQ(edit->Text(IDC_SOE_STATUS), "Price difference is Beyond Days Range");
    EXPECT_EQ(Sheet()->GetActivePage(), &Page());

    auto* duration = qobject_cast<QComboBox*>(edit->W(IDC_SOE_DURATION));
    duration->setFocus();
    QTest::keyClick(duration, Qt::Key_Down);
    platform::PumpMessages();
    ASSERT_EQ(duration->currentText().toStdString(), "IOC");
    edit->Click(IDOK);
    EXPECT_EQ(Sheet()->GetActivePage(), &Sheet()->ListPage()) << edit->Text(IDC_SOE_STATUS);
    EXPECT_EQ(Status(), "Order added");
    EXPECT_EQ(list->Column(IDC_OFL_LIST, 7), std::vector<std::string>{"0.10"});
}

}  // namespace

namespace {

using namespace offlinetest;

// Add on the spread list with a spread row focused in the watch: the watch hands over both legs.
TEST_F(SpreadEditTest, ASpreadWatchRowPrefillsBothLegs) {
    ASSERT_FALSE(spreads.empty());
    const testhost::ContractLine* legs[2] = {};
    for (const testhost::ContractLine& c : contracts) {
        if (c.token == spreads[0].token1) legs[0] = &c;
        if (c.token == spreads[0].token2) legs[1] = &c;
    }
    ASSERT_TRUE(legs[0] != nullptr && legs[1] != nullptr);
    CMarketWatch* watch = Watch(0);
    CGridCtrl* grid = watch->GetGrid();
    const TOKEN_ITEM_SPD_DATA row{spreads[0].token1, spreads[0].token2, 1};
    grid->SelectRow(watch->RowAtPosition(4), 1);
    ASSERT_TRUE(CMarketWatch::PostListItems(watch->GetSafeHwnd(), WM_MW_ADD_SPREADS, &row, 1));
    platform::PumpMessages();
    grid->SelectRow(watch->RowAtPosition(4), 1);
    ASSERT_EQ(grid->GetRowData(watch->RowAtPosition(4), kMwAttrToken), spreads[0].token1);

    ASSERT_TRUE(OpenSheet());
    AddSpread();
    ASSERT_TRUE(PumpUntil([&] { return !Page().PrefillPending(); }));
    EXPECT_EQ(edit->Text(IDC_SOE_SYMBOL1), legs[0]->symbol);
    EXPECT_EQ(edit->Text(IDC_SOE_EXPIRY1), Expiry(*legs[0]));
    EXPECT_EQ(edit->Text(IDC_SOE_SYMBOL2), legs[1]->symbol);
    EXPECT_EQ(edit->Text(IDC_SOE_EXPIRY2), Expiry(*legs[1]));
    EXPECT_EQ(offlnedit::SelectedText(Page(), IDC_SOE_INSTRUMENT), legs[0]->instrument);
}

}  // namespace
