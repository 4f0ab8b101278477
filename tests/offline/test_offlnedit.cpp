// The offline sheet's order edit page in the running terminal: reached by Add and Modify on the
// list page, prefilled from the market watch's focused row through the order initiator, worked by
// clicks and typed keys, and accepted into the list.
#include <QComboBox>
#include <QLineEdit>

#include "controls/gridctrl.h"
#include "tests/marketwatch/securitylist_standin.h"
#include "tests/offline/offline_sheet_fixture.h"

namespace {

using namespace offlinetest;
using namespace controls;

class OfflineEditTest : public OfflineSheetFixture {
protected:
    void TearDown() override {
        InstallClientDialogs(nullptr);
        OfflineSheetFixture::TearDown();
    }
    COfflnEdit& Page() { return Sheet()->OrderPage(); }
    // Add on the list page: the order edit page, its hand ready.
    void Add() {
        list->Click(IDC_OFL_ADD);
        ASSERT_EQ(Sheet()->GetActivePage(), &Page());
        edit = std::make_unique<limitstest::Hand>(Page());
    }
    void Modify(int row) {
        list->ClickRow(IDC_OFL_LIST, row);
        list->Click(IDC_OFL_MODIFY);
        ASSERT_EQ(Sheet()->GetActivePage(), &Page());
        edit = std::make_unique<limitstest::Hand>(Page());
    }
    // A combo's entry chosen with the arrow keys, as the dealer does.
    void Choose(int id, const std::string& text) { ChooseEntry(*edit, id, text); }
    std::vector<std::string> Entries(int id) {
        std::vector<std::string> out;
        auto* combo = qobject_cast<QComboBox*>(edit->W(id));
        for (int i = 0; combo != nullptr && i < combo->count(); ++i) out.push_back(combo->itemText(i).toStdString());
        return out;
    }
    std::string Selected(int id) { return qobject_cast<QComboBox*>(edit->W(id))->currentText().toStdString(); }
    // Keys typed into a field without emptying it first.
    void TypeMore(int id, const std::string& keys) {
        auto* e = dynamic_cast<QLineEdit*>(edit->W(id));
        ASSERT_NE(e, nullptr);
        e->setFocus();
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClicks(e, QString::fromStdString(keys));
        platform::PumpMessages();
    }
    // The contract typed into the page's fields.
    void TypeContract(const testhost::ContractLine& c) {
        Choose(IDC_CS_INSTRUMENT, c.instrument);
        edit->Type(IDC_CS_SYMBOL, c.symbol);
        char expiry[16] = {};
        CUtility::FormatDateTime(c.expiry, expiry, nullptr);
        edit->Type(IDC_CS_EXPIRY, expiry);
    }
    void Accept() {
        edit->Click(IDOK);
        platform::PumpMessages();
    }
    std::string PageStatus() const { return edit->Text(IDC_OFE_STATUS); }
    static int Focused() {
        CWidgetWnd* f = CWidgetWnd::GetFocus();
        return f != nullptr ? static_cast<int>(f->GetDlgCtrlID()) : 0;
    }

    std::unique_ptr<limitstest::Hand> edit;
};

// Add with a watch row focused: the page asks the watch, whose row comes back through the order
// initiator into the form. With the watch hidden nothing is asked and the form keeps its defaults.
TEST_F(OfflineEditTest, AddIsPrefilledFromTheWatchsFocusedRow) {
    mwtest::CSecurityListStandIn securities;
    CMarketWatch* watch = Watch(0);
    ASSERT_TRUE(securities.SetTo(watch, {Futures(1).token}, 0));
    securities.Select({});
    ASSERT_TRUE(PumpUntil([&] { return watch->GetGrid()->GetRowData(watch->RowAtPosition(0), kMwAttrToken) == Futures(1).token; }));
    watch->GetGrid()->SelectRow(watch->RowAtPosition(0), 1);
    ASSERT_TRUE(OpenSheet());
    Add();
    ASSERT_TRUE(PumpUntil([&] { return !Page().PrefillPending(); }));
    EXPECT_EQ(Selected(IDC_CS_INSTRUMENT), Futures(1).instrument);
    EXPECT_EQ(edit->Text(IDC_CS_SYMBOL), Futures(1).symbol);
    char expiry[16] = {};
    CUtility::FormatDateTime(Futures(1).expiry, expiry, nullptr);
    EXPECT_EQ(edit->Text(IDC_CS_EXPIRY), expiry);
    EXPECT_EQ(edit->Text(IDC_OFE_OPEN_CLOSE), "O");

    // The option chain is the source of contracts and none is shown: nothing asked, the
    // defaults stay.
    Key(Qt::Key_Escape);
    gApp.m_bOptionChainActive = 1;
    Add();
    Settle();
    gApp.m_bOptionChainActive = 0;
    EXPECT_TRUE(Page().PrefillPending());
    EXPECT_EQ(edit->Text(IDC_CS_SYMBOL), "");
    EXPECT_EQ(Selected(IDC_OFE_SIDE), "BUY");
    EXPECT_EQ(Selected(IDC_OFE_PRO_CLI), "PRO");
    EXPECT_EQ(Selected(IDC_OFE_DURATION), "DAY");
    EXPECT_EQ(edit->Text(IDC_OFE_PARTICIPANT), "M0001");
    EXPECT_FALSE(edit->Enabled(IDC_OFE_ACCOUNT));

    // An equity contract is no contract of this page: ignored.
    ORDER_ACTION_REQUEST r{};
    std::strcpy(r.cInstrument, "EQUITY");
    std::strcpy(r.cSymbol, "OTHER");
    gApp.m_Utility.PostToWindow(Sheet()->GetSafeHwnd(), WM_OPEN_WINDOW, 0, &r, static_cast<WORD>(sizeof r));
    Settle();
    EXPECT_TRUE(Page().PrefillPending());
    EXPECT_EQ(edit->Text(IDC_CS_SYMBOL), "");
}

// The book, duration and MF/AON rules, one choice after another.
TEST_F(OfflineEditTest, TheBookDurationAndTermsRules) {
    ASSERT_TRUE(OpenSheet());
    Add();
    EXPECT_EQ(Entries(IDC_OFE_BOOK), (std::vector<std::string>{"RL", "ST", "SL", "MT"}));
    EXPECT_EQ(Entries(IDC_OFE_DURATION), (std::vector<std::string>{"DAY", "IOC", "GTC", "GTD", "GTDAYS"}));
    struct Step {
        int combo;
        const char* choice;
        std::vector<std::string> durations;  // empty: not looked at
        bool disclosed, trigger, terms, goodTill;
    };
    const Step steps[] = {
        {IDC_OFE_BOOK, "MT", {"DAY", "GTC", "GTD", "GTDAYS"}, false, true, true, false},
        {IDC_OFE_BOOK, "SL", {"DAY", "GTC", "GTD", "GTDAYS", "IOC"}, false, true, true, false},
        {IDC_OFE_BOOK, "RL", {}, true, false, false, false},
        {IDC_OFE_DURATION, "GTD", {}, true, false, false, true},
        {IDC_OFE_DURATION, "GTDAYS", {}, true, false, false, true},
        {IDC_OFE_DURATION, "IOC", {}, false, false, false, false},
        {IDC_OFE_BOOK, "ST", {}, false, false, true, false},  // IOC kept: still no disclosed
        {IDC_OFE_MF_AON, "AON", {}, false, false, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.choice);
        Choose(s.combo, s.choice);
        if (!s.durations.empty()) {
            EXPECT_EQ(Entries(IDC_OFE_DURATION), s.durations);
            EXPECT_EQ(Selected(IDC_OFE_DURATION), "DAY");
        }
        EXPECT_EQ(edit->Enabled(IDC_OFE_DISCLOSED), s.disclosed);
        EXPECT_EQ(edit->Enabled(IDC_OFE_TRIGGER), s.trigger);
        EXPECT_EQ(edit->Enabled(IDC_OFE_MF_AON), s.terms);
        EXPECT_EQ(edit->Enabled(IDC_OFE_GOOD_TILL), s.goodTill);
    }
    EXPECT_FALSE(edit->Enabled(IDC_OFE_MF_QUANTITY));  // AON takes no minimum fill
}

// Typing into the good-till field: DDMMMYYYY for GTD, two digits for GTDAYS.
TEST_F(OfflineEditTest, TheGoodTillFieldTakesOnlyItsForm) {
    ASSERT_TRUE(OpenSheet());
    Add();
    Choose(IDC_OFE_DURATION, "GTD");
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"A", ""},                     // a letter at position 1
        {"15", "15"},
        {"1", "15"},                   // a digit at position 3
        {"JAN", "15JAN"},
        {"2027", "15JAN2027"},
        {"9", "15JAN2027"},            // a tenth character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TypeMore(IDC_OFE_GOOD_TILL, c.typed);
        EXPECT_EQ(edit->Text(IDC_OFE_GOOD_TILL), c.shown);
    }
    Choose(IDC_OFE_DURATION, "GTDAYS");
    EXPECT_EQ(edit->Text(IDC_OFE_GOOD_TILL), "");
    TypeMore(IDC_OFE_GOOD_TILL, "1X23");
    EXPECT_EQ(edit->Text(IDC_OFE_GOOD_TILL), "12");
}

// The price as stored: the decimals padded or cut to the contract's, an empty whole part as 0.
TEST_F(OfflineEditTest, ThePriceIsStoredWithTheContractsDecimals) {
    oetest::AddClientAccount("CLIENT7", "", "ABCDE1234F");
    ASSERT_TRUE(OpenSheet());
    const struct {
        const char* whole;
        const char* decimals;
        const char* stored;
    } cases[] = {{"1234", "5", "1234.50"}, {"", "5", "0.50"}, {"99", "", "99.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Add();
        TypeContract(Futures(0));
        edit->Type(IDC_OFE_QUANTITY, std::to_string(Futures(0).regularLot));
        edit->Type(IDC_OFE_PRICE, c.whole);
        edit->Type(IDC_OFE_PRICE_DECIMALS, c.decimals);
        const ORDER_INFO built = Page().BuildOrderRecord();
        EXPECT_EQ(ldbtext::Text(built.cPrice), c.stored);
        Key(Qt::Key_Escape);
    }
    // A stored line's three decimals are cut to two.
    ORDER_INFO line = Line(Futures(0), "1234.567");
    Load(WriteBasket("basket.txt", {line}));
    Modify(0);
    EXPECT_EQ(edit->Text(IDC_OFE_PRICE), "1234");
    EXPECT_EQ(ldbtext::Text(Page().BuildOrderRecord().cPrice), "1234.56");
}

// Accept's refusals: the text in the status line, the focus where the dealer mends it, nothing
// given to the list.
TEST_F(OfflineEditTest, AcceptRefusesWithTheTextAndTheField) {
    ASSERT_TRUE(OpenSheet());
    // A close-out line's flag: no duration shown.
    ORDER_INFO closeout = Line(Futures(0), "100.00");
    closeout.iOrderTypeFlags = 2;
    Load(WriteBasket("basket.txt", {closeout}));
    Modify(0);
    EXPECT_EQ(Selected(IDC_OFE_DURATION), "");
    Accept();
    EXPECT_EQ(PageStatus(), "Invalid Duration");
    EXPECT_EQ(Sheet()->GetActivePage(), &Page());
    Key(Qt::Key_Escape);

    Add();
    TypeContract(Futures(0));
    edit->Type(IDC_OFE_PRICE, "100");
    Accept();
    // The order model's own text; the focus on the quantity.
    EXPECT_FALSE(PageStatus().empty());
    EXPECT_EQ(Focused(), IDC_OFE_QUANTITY);

    gApp.m_strProPan.clear();
    edit->Type(IDC_OFE_QUANTITY, std::to_string(Futures(0).regularLot));
    Accept();
    EXPECT_EQ(PageStatus(), "PAN ID is not associated with Account Number");
    EXPECT_EQ(Focused(), IDC_OFE_PRO_CLI);
    EXPECT_EQ(list->List(IDC_OFL_LIST)->GetItemCount(), 1);

    gApp.m_strProPan = "ABCDE1234F";
    Key(Qt::Key_Return);  // Enter is Accept
    EXPECT_EQ(Sheet()->GetActivePage(), &Sheet()->ListPage());
    EXPECT_EQ(Status(), "Order added");
    EXPECT_EQ(list->List(IDC_OFL_LIST)->GetItemCount(), 2);
}

// The account: left twice, the participant filled only the first time; an unknown account offers
// the client master (Yes opens it with the account) and is then refused for its missing PAN.
TEST_F(OfflineEditTest, TheAccountsParticipantAndTheClientMastersOffer) {
    oetest::AddClientAccount("CLIENT5", "PART5", "ABCDE1234F");
    CRecordingClientDialogs dialogs;
    InstallClientDialogs(&dialogs);
    ASSERT_TRUE(OpenSheet());
    Add();
    Choose(IDC_OFE_PRO_CLI, "CLI");
    auto leaveAccount = [&](const std::string& account) {
        auto* combo = qobject_cast<QComboBox*>(edit->W(IDC_OFE_ACCOUNT));
        combo->setFocus();
        combo->setEditText(QString::fromStdString(account));
        platform::PumpMessages();
        qobject_cast<QWidget*>(edit->W(IDC_OFE_QUANTITY))->setFocus();
        platform::PumpMessages();
    };
    leaveAccount("CLIENT5");
    EXPECT_EQ(edit->Text(IDC_OFE_PARTICIPANT), "PART5");
    edit->Type(IDC_OFE_PARTICIPANT, "MINE");
    leaveAccount("CLIENT5");
    EXPECT_EQ(edit->Text(IDC_OFE_PARTICIPANT), "MINE");
    leaveAccount("CLIENT9");
    EXPECT_EQ(PageStatus(), "Client ID does not exist.");

    TypeContract(Futures(0));
    edit->Type(IDC_OFE_QUANTITY, std::to_string(Futures(0).regularLot));
    edit->Type(IDC_OFE_PRICE, "100");
    edit->Type(IDC_OFE_PARTICIPANT, "M0001");
    gApp.m_nOrderEntryDefault2[1] = 1;
    platform::ClearMessageBoxRecords();
    yesNoAnswer = IDYES;
    Accept();
    EXPECT_EQ(Boxes(), std::vector<std::string>{::LoadString(65189)});
    EXPECT_EQ(dialogs.masters, std::vector<std::string>{"1:CLIENT9"});
    EXPECT_EQ(PageStatus(), "PAN ID is not associated with Account Number");
    EXPECT_EQ(Focused(), IDC_OFE_ACCOUNT);
}

// Modify and Accept with nothing changed: "No Modifications Done", the row as it was.
TEST_F(OfflineEditTest, AnUnchangedLineIsNoModification) {
    ASSERT_TRUE(OpenSheet());
    Load(WriteBasket("basket.txt", {Line(Futures(0), "100.00"), Line(Futures(1), "101.50")}));
    Modify(1);
    EXPECT_EQ(edit->Text(IDC_CS_SYMBOL), Futures(1).symbol);
    EXPECT_EQ(Selected(IDC_OFE_PRO_CLI), "CLI");
    Accept();
    EXPECT_EQ(Status(), "No Modifications Done");
    Modify(1);
    edit->Type(IDC_OFE_PRICE_DECIMALS, "75");
    Accept();
    EXPECT_EQ(Status(), "Order modified");
    EXPECT_EQ(list->Column(IDC_OFL_LIST, 8)[1], "101.75");
}

}  // namespace
