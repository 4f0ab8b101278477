// The close-out sheet's edit page in the running terminal: reached by Add and Modify on the list
// page, prefilled from the market watch's focused row through the order initiator, worked by
// clicks and typed keys, and accepted into the list and the file.
#include <QComboBox>
#include <QLineEdit>

#include "controls/gridctrl.h"
#include "orderentry/otinitiator.h"
#include "tests/marketwatch/securitylist_standin.h"
#include "tests/offline/closeout_sheet_fixture.h"

namespace {

using namespace offlinetest;

class CloseoutEditTest : public CloseoutSheetFixture {
protected:
    void TearDown() override {
        InstallClientDialogs(nullptr);
        CloseoutSheetFixture::TearDown();
    }
    CCloseoutOfflnEdit& Page() { return Closeout()->OrderPage(); }
    void Add() {
        page->Click(IDC_COL_ADD);
        ASSERT_EQ(Closeout()->GetActivePage(), &Page());
        edit = std::make_unique<limitstest::Hand>(Page());
    }
    void Modify(int row) {
        page->ClickRow(IDC_COL_LIST, row);
        page->Click(IDC_COL_MODIFY);
        ASSERT_EQ(Closeout()->GetActivePage(), &Page());
        edit = std::make_unique<limitstest::Hand>(Page());
    }
    std::string Selected(int id) { return qobject_cast<QComboBox*>(edit->W(id))->currentText().toStdString(); }
    // A futures contract and the fields an accepted close-out order needs.
    void FillOrder(const testhost::ContractLine& c, bool broker = true) {
        ChooseEntry(*edit, IDC_COE_INSTRUMENT, c.instrument);
        edit->Type(IDC_COE_SYMBOL, c.symbol);
        char expiry[16] = {};
        CUtility::FormatDateTime(c.expiry, expiry, nullptr);
        edit->Type(IDC_COE_EXPIRY, expiry);
        edit->Type(IDC_COE_QUANTITY, std::to_string(c.regularLot));
        edit->Type(IDC_COE_PRICE, "100");
        edit->Type(IDC_COE_PRICE_DECIMALS, "00");
        ChooseEntry(*edit, IDC_COE_PRO_CLI, "CLI");
        SetAccount("CLIENT1");
        if (broker) edit->Type(IDC_COE_BROKER, kOtherMember);
        edit->Type(IDC_COE_PAN, "ABCDE1234F");
    }
    void SetAccount(const std::string& account) {
        auto* combo = qobject_cast<QComboBox*>(edit->W(IDC_COE_ACCOUNT));
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), QString::fromStdString(account));
        platform::PumpMessages();
    }
    void Accept() {
        edit->Click(IDOK);
        platform::PumpMessages();
    }
    std::string PageStatus() const { return edit->Text(IDC_COE_STATUS); }
    static int Focused() {
        CWidgetWnd* f = CWidgetWnd::GetFocus();
        return f != nullptr ? static_cast<int>(f->GetDlgCtrlID()) : 0;
    }

    std::unique_ptr<limitstest::Hand> edit;
};

// Accept's refusals, one change each from an order that passes: the text in the status line and
// the focus on the field; nothing reaches the list. Then the order itself goes in.
TEST_F(CloseoutEditTest, AcceptRefusesWithTheTextAndTheField) {
    ASSERT_TRUE(OpenCloseout());
    Add();
    // The fresh page's placeholders are no contract: the order model's refusal.
    Accept();
    EXPECT_FALSE(PageStatus().empty());
    EXPECT_NE(PageStatus(), "Order OK");
    EXPECT_EQ(Closeout()->GetActivePage(), &Page());

    // The broker id left as the page shows it.
    FillOrder(Futures(0), false);
    EXPECT_EQ(edit->Text(IDC_COE_BROKER), "BROKER ID");
    Accept();
    EXPECT_EQ(PageStatus(), "Invalid Broker Id");
    EXPECT_EQ(Focused(), IDC_COE_BROKER);
    // A sixth character cannot be typed.
    edit->Type(IDC_COE_BROKER, "M07770");
    EXPECT_EQ(edit->Text(IDC_COE_BROKER), kOtherMember);

    const std::string own = gApp.m_MarketSession[1].GetShared().strBrokerId;
    const struct {
        int id;
        std::string text;
        const char* refusal;
    } cases[] = {
        {IDC_COE_BROKER, "00000", "Invalid Broker Id"},
        {IDC_COE_BROKER, "", "Enter Broker ID"},
        {IDC_COE_BROKER, own, "Broker Id cannot be same as the logged in!"},
        {IDC_COE_PAN, "PAN", "Invalid PAN"},
        {IDC_COE_PAN, "ABCDE1234", "Insufficient PAN length"},
        {IDC_COE_PAN, "ABCD-1234F", "Invalid PAN"},
        {IDC_COE_PAN, "", "PAN cannot be empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal + (" for " + c.text));
        const std::string was = edit->Text(c.id);
        edit->Type(c.id, c.text);
        Accept();
        EXPECT_EQ(PageStatus(), c.refusal);
        EXPECT_EQ(Focused(), c.id);
        EXPECT_EQ(page->List(IDC_COL_LIST)->GetItemCount(), 0);
        edit->Type(c.id, was);
    }
    Accept();
    ASSERT_EQ(Closeout()->GetActivePage(), &Closeout()->ListPage());
    EXPECT_EQ(CloseoutStatus(), "Order added");
    EXPECT_EQ(page->Column(IDC_COL_LIST, 1), std::vector<std::string>{kOtherMember});
    EXPECT_EQ(page->Column(IDC_COL_LIST, 11), std::vector<std::string>{"ABCDE1234F"});
    EXPECT_EQ(page->Column(IDC_COL_LIST, 10), std::vector<std::string>{"CLIENT1"});
    for (int id : {IDC_COL_DELETE, IDC_COL_SAVE, IDC_COL_SEND}) EXPECT_TRUE(page->Enabled(id));
}

// What the page stores: 12 and 5 as 12.50, decimals cut to the contract's two; "Market" as
// MARKET, written "MKT"; PRO without the account; always book 1, IOC, 'O' and 'U'; an unchanged
// order is no modification.
TEST_F(CloseoutEditTest, TheRecordThePageMakes) {
    ASSERT_TRUE(OpenCloseout());
    Add();
    FillOrder(Futures(0));
    edit->Type(IDC_COE_PRICE, "12");
    edit->Type(IDC_COE_PRICE_DECIMALS, "5");
    ORDER_INFO built = Page().ReadControls();
    EXPECT_EQ(ldbtext::Text(built.cPrice), "12.50");
    EXPECT_EQ(built.iBookType, 1);
    EXPECT_EQ(built.iValidity, 2);
    EXPECT_EQ(built.cOpenClose, 'O');
    EXPECT_EQ(built.cCoverUncover, 'U');
    EXPECT_EQ(built.iOrderTypeFlags, 2);
    edit->Type(IDC_COE_PRICE_DECIMALS, "345");
    EXPECT_EQ(ldbtext::Text(Page().ReadControls().cPrice), "12.34");

    ChooseEntry(*edit, IDC_COE_PRO_CLI, "PRO");
    EXPECT_FALSE(edit->Enabled(IDC_COE_ACCOUNT));
    EXPECT_EQ(ldbtext::Text(Page().ReadControls().cAccountNumber), "");
    edit->Click(IDC_COE_MARKET_PRICE);
    EXPECT_FALSE(edit->Enabled(IDC_COE_PRICE));
    built = Page().ReadControls();
    EXPECT_EQ(ldbtext::Text(built.cPrice), "MARKET");
    Accept();
    ASSERT_EQ(Closeout()->GetActivePage(), &Closeout()->ListPage()) << PageStatus();
    EXPECT_EQ(page->Column(IDC_COL_LIST, 9), std::vector<std::string>{"MKT"});
    EXPECT_EQ(page->Column(IDC_COL_LIST, 10), std::vector<std::string>{""});
    const CLOSEOUT_OFF_LINE_ORDER_FO& line = Closeout()->ListPage().Helper()->Lines().at(0);
    EXPECT_EQ(std::string(line.cPrice, 10), "MKT       ");
    EXPECT_EQ(std::string(line.cDuration, 2), "5 ");
    EXPECT_EQ(std::string(line.cBook, 2), "1 ");
    EXPECT_EQ(std::string(line.cProClient, 2), "1 ");
    EXPECT_EQ(std::string(line.cAccount, 10), std::string(10, ' '));

    // Modify, Accept unchanged: nothing changes.
    Modify(0);
    EXPECT_EQ(Page().IsDlgButtonChecked(IDC_COE_MARKET_PRICE), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(edit->Text(IDC_COE_BROKER), kOtherMember);
    Accept();
    EXPECT_EQ(CloseoutStatus(), "No Modifications Done");
}

// The strike price of an option takes what the dealer types only in its form; a future has none.
TEST_F(CloseoutEditTest, TheStrikeFieldTakesOnlyItsForm) {
    ASSERT_TRUE(OpenCloseout());
    Add();
    ChooseEntry(*edit, IDC_COE_INSTRUMENT, "FUTIDX");
    EXPECT_FALSE(edit->Enabled(IDC_COE_STRIKE));
    EXPECT_FALSE(edit->Enabled(IDC_COE_OPTION_TYPE));
    ChooseEntry(*edit, IDC_COE_INSTRUMENT, "OPTIDX");
    ASSERT_TRUE(edit->Enabled(IDC_COE_STRIKE));
    EXPECT_TRUE(edit->Enabled(IDC_COE_OPTION_TYPE));
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"12345678", "1234567"}, {"-12345678", "-1234567"}, {"12.3456", "12.345"},
                 {"1A2", "12"},           {"1-2", "12"},             {"12.5.", "12.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        edit->Type(IDC_COE_STRIKE, c.typed);
        EXPECT_EQ(edit->Text(IDC_COE_STRIKE), c.kept);
    }
}

// Add with a watch row of a future focused: the page asks the watch, whose row comes back through
// the order initiator into the form. A contract of an instrument numbered 200 or below changes
// nothing.
TEST_F(CloseoutEditTest, AddIsPrefilledFromTheWatchsFocusedRow) {
    mwtest::CSecurityListStandIn securities;
    CMarketWatch* watch = Watch(0);
    ASSERT_TRUE(securities.SetTo(watch, {Futures(1).token}, 0));
    securities.Select({});
    ASSERT_TRUE(PumpUntil(
        [&] { return watch->GetGrid()->GetRowData(watch->RowAtPosition(0), kMwAttrToken) == Futures(1).token; }));
    watch->GetGrid()->SelectRow(watch->RowAtPosition(0), 1);
    ASSERT_TRUE(OpenCloseout());
    Add();
    ASSERT_TRUE(PumpUntil([&] { return !Page().PrefillPending(); }));
    EXPECT_EQ(Selected(IDC_COE_INSTRUMENT), Futures(1).instrument);
    EXPECT_EQ(edit->Text(IDC_COE_SYMBOL), Futures(1).symbol);
    char expiry[16] = {};
    CUtility::FormatDateTime(Futures(1).expiry, expiry, nullptr);
    EXPECT_EQ(edit->Text(IDC_COE_EXPIRY), expiry);
    EXPECT_FALSE(edit->Enabled(IDC_COE_STRIKE));
    EXPECT_FALSE(edit->Enabled(IDC_COE_OPTION_TYPE));

    ORDER_ACTION_REQUEST r{};
    std::strcpy(r.cInstrument, "EQUITY");
    std::strcpy(r.cSymbol, "OTHER");
    gApp.m_Utility.PostToWindow(Closeout()->GetSafeHwnd(), WM_OPEN_WINDOW, 0, &r, static_cast<WORD>(sizeof r));
    Settle();
    EXPECT_EQ(edit->Text(IDC_COE_SYMBOL), Futures(1).symbol);
    EXPECT_EQ(Selected(IDC_COE_INSTRUMENT), Futures(1).instrument);
}

}  // namespace
