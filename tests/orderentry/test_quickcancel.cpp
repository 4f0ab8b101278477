// The quick-cancellation form as the dealer meets it: Shift+F3 on the market watch opens the
// order window the logon pre-created as a form of criteria, logged on to the test host; lists
// are stepped with the keys.
#include <ostream>
#include <string>

#include "tests/orderentry/orderentry_fixture.h"

namespace oetest {
namespace {

// What a field shows and whether the dealer may change it.
struct CANCEL_LOOK {
    std::string text;
    bool open;
    bool shown;
    bool operator==(const CANCEL_LOOK&) const = default;
};
void PrintTo(const CANCEL_LOOK& l, std::ostream* out) {
    *out << '"' << l.text << '"' << (l.open ? " open" : " locked") << (l.shown ? " shown" : " hidden");
}

const std::string kDerivativeInstruments = "FUTBLN FUTCUR FUTIDX FUTIRC FUTIRD FUTIRT OPTIDX";

class QuickCancelTest : public OrderEntryFixture {
protected:
    void TearDown() override {
        gApp.m_MarketSession[0].m_bActive.Store(0);
        gApp.m_MarketSession[1].m_bActive.Store(1);
        gApp.m_nMarket.store(1);
        OrderEntryFixture::TearDown();
    }
    // Shift+F3 on the watch, until the window shows the quick-cancellation form.
    bool OpenQuickCancel() {
        PressOnWatch(Qt::Key_F3, Qt::ShiftModifier);
        return PumpUntil([] {
            return OrderShown() && Order()->GetRequest() != nullptr &&
                   Order()->GetRequest()->nAction == kActionQuickCancel &&
                   Order()->GetLabel(LBL_QUICKCANCEL)->IsWindowVisible() &&
                   Order()->GetLabel(LBL_QUICKCANCEL)->GetWindowTextString() == "Quick Order Cancellation";
        });
    }
    // The cash market logged on beside the derivatives market (the host serves one market): its
    // session takes the derivatives market's values.
    static void BothMarkets() {
        gApp.m_MarketSession[0] = gApp.m_MarketSession[1];
        gApp.m_MarketSession[0].m_bActive.Store(1);
    }
    static std::string Texts(int field) {
        CGEdit* e = Order()->Field(field);
        std::string out;
        for (int i = 0; i < e->GetItemCount(); ++i) out += (i ? " " : "") + e->GetItemText(i);
        return out;
    }
    static bool Open(int field) { return Order()->GetControl(field)->IsWindowEnabled() != 0; }
    static bool Visible(int field) { return Order()->GetControl(field)->IsWindowVisible() != 0; }
    static CANCEL_LOOK Look(int field) { return {Field(field), Open(field), Visible(field)}; }
};

// ---- the lists per market ----

TEST_F(QuickCancelTest, TheListsFollowTheLoggedOnMarketsAndTheRequestsMarket) {
    struct CASE {
        const char* name;
        bool both;
        int current;  // the application's current market, which the request takes
        const char* markets;
        const char* books;
        std::string instruments;
    };
    const CASE cases[] = {
        {"CO only", false, 1, "CO", "RL ST SL MT NT AU ALL", kDerivativeInstruments + " INSTR"},
        {"both, CO current", true, 1, "CM CO", "RL ST SL MT NT AU ALL", kDerivativeInstruments + " INSTR"},
        {"both, CM current", true, 0, "CM CO", "RL ST SL NT OL RD AU ALL", "EQUITY INDEX"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.both) BothMarkets();
        gApp.m_nMarket.store(c.current);
        ASSERT_TRUE(OpenQuickCancel());
        EXPECT_EQ(Texts(FLD_MARKET), c.markets);
        EXPECT_EQ(Texts(FLD_BOOKTYPE), c.books);
        EXPECT_EQ(Texts(FLD_INSTRUMENT), c.instruments);
        EXPECT_EQ(Texts(FLD_PROCLI), "PRO CLI ALL");
        EXPECT_EQ(Look(FLD_PROCLI), (CANCEL_LOOK{"PRO", true, true}));
        EXPECT_EQ(Look(FLD_ACCOUNT), (CANCEL_LOOK{"ACCOUNT", false, true}));
        // A form of criteria: no quantity, price or terms; the title says what it is.
        EXPECT_EQ(Order()->GetLabel(LBL_QUICKCANCEL)->GetWindowTextString(), "Quick Order Cancellation");
        for (int f : {FLD_QUANTITY, FLD_PRICE, FLD_PRICEDEC, FLD_VALIDITY, FLD_PARTICIPANT, FLD_ORDERNO})
            EXPECT_FALSE(Visible(f)) << f;
        EXPECT_TRUE(Visible(FLD_MARKET));
        EXPECT_TRUE(Open(FLD_BUYSELL));
        ASSERT_TRUE(EscapeOrder());
        gApp.m_MarketSession[0].m_bActive.Store(0);
    }
}

TEST_F(QuickCancelTest, OnlyAClientAccountTypeOpensTheAccount) {
    ASSERT_TRUE(OpenQuickCancel());
    struct CASE {
        const char* kind;
        bool open;
    };
    for (const CASE& c : {CASE{"CLI", true}, CASE{"ALL", false}, CASE{"PRO", false}, CASE{"CLI", true}}) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(ChooseIn(FLD_PROCLI, c.kind));
        EXPECT_EQ(Look(FLD_ACCOUNT), (CANCEL_LOOK{"ACCOUNT", c.open, true}));
        EXPECT_FALSE(Visible(FLD_PARTICIPANT));
    }
}

// ---- the auction book in and out ----

TEST_F(QuickCancelTest, TheAuctionBookTakesTheUnderlyingAndAnotherBookGivesTheContractBack) {
    struct CASE {
        const char* instrument;
        const char* symbol;  // typed ("" none)
        bool optionFields;   // strike and option type open after the auction
    };
    for (const CASE& c : {CASE{"FUTBLN", "AURIVA", false}, CASE{"INSTR", "", true}}) {
        SCOPED_TRACE(c.instrument);
        ASSERT_TRUE(OpenQuickCancel());
        ASSERT_TRUE(ChooseIn(FLD_INSTRUMENT, c.instrument));
        if (*c.symbol) TypeInto(FLD_SYMBOL, c.symbol);
        const std::string symbol = Field(FLD_SYMBOL);

        ASSERT_TRUE(ChooseIn(FLD_BOOKTYPE, "AU"));
        EXPECT_EQ(Texts(FLD_INSTRUMENT), "UNDIRD INSTR");
        EXPECT_EQ(Field(FLD_INSTRUMENT), "UNDIRD");
        EXPECT_EQ(Look(FLD_SERIES), (CANCEL_LOOK{"GS", false, true}));
        for (int f : {FLD_EXPIRY, FLD_STRIKE, FLD_OPTTYPE}) EXPECT_FALSE(Visible(f)) << f;

        ASSERT_TRUE(ChooseIn(FLD_BOOKTYPE, "ALL"));
        EXPECT_EQ(Look(FLD_INSTRUMENT), (CANCEL_LOOK{c.instrument, true, true}));
        EXPECT_EQ(Field(FLD_SYMBOL), symbol);
        EXPECT_EQ(Texts(FLD_INSTRUMENT), kDerivativeInstruments + " INSTR");
        EXPECT_FALSE(Visible(FLD_SERIES));
        EXPECT_TRUE(Visible(FLD_EXPIRY) && Open(FLD_EXPIRY));
        EXPECT_EQ(Visible(FLD_STRIKE) && Open(FLD_STRIKE), c.optionFields);
        EXPECT_EQ(Visible(FLD_OPTTYPE) && Open(FLD_OPTTYPE), c.optionFields);
        ASSERT_TRUE(EscapeOrder());
    }
}

// ---- the instrument placeholder ----

TEST_F(QuickCancelTest, ThePlaceholderInstrumentOfMarketCoShowsAnOptionContract) {
    for (bool both : {false, true}) {
        SCOPED_TRACE(both ? "both markets" : "CO only");
        if (both) BothMarkets();
        ASSERT_TRUE(OpenQuickCancel());
        ASSERT_EQ(Field(FLD_MARKET), "CO");
        // Away to a future and back to the placeholder, by the keys.
        ASSERT_TRUE(ChooseIn(FLD_INSTRUMENT, "FUTBLN"));
        EXPECT_FALSE(Open(FLD_STRIKE));
        ASSERT_TRUE(ChooseIn(FLD_INSTRUMENT, "INSTR"));
        EXPECT_EQ(Look(FLD_EXPIRY), (CANCEL_LOOK{"DDMMMYYYY", true, true}));
        EXPECT_EQ(Look(FLD_STRIKE), (CANCEL_LOOK{"STRIKE", true, true}));
        EXPECT_EQ(Look(FLD_OPTTYPE), (CANCEL_LOOK{"OP", true, true}));
        EXPECT_EQ(Field(FLD_SYMBOL), "SYMBOL");
        ASSERT_TRUE(EscapeOrder());
    }
}

// ---- branch and user by user type ----

class QuickCancelScopeTest : public QuickCancelTest {
protected:
    void SetUp() override {
        logOnAtStart = false;
        QuickCancelTest::SetUp();
    }
};

TEST_F(QuickCancelScopeTest, TheUserTypeOpensOrLocksTheBranchAndTheUser) {
    host.AddLogonUser(27, "Brmg@027", 5, "M0001", 3, "BRANCH MANAGER");
    struct CASE {
        const char* name;
        int user;
        const char* password;
        CANCEL_LOOK branch, userField;
    };
    const CASE cases[] = {
        {"corporate manager", 20, "Corp@020", {"BRID", true, true}, {"USER", true, true}},
        {"branch manager", 27, "Brmg@027", {"3", false, true}, {"USER", true, true}},
        {"dealer", 26, "Deal@026", {"2", false, true}, {"26", false, true}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LogOn(c.user, c.password));
        QApplication::setActiveWindow(main->MainWindow());
        ASSERT_TRUE(OpenQuickCancel());
        EXPECT_EQ(Look(FLD_BRANCH), c.branch);
        EXPECT_EQ(Look(FLD_USER), c.userField);
        if (c.userField.open) {
            // An open user field left empty takes the user type's text back.
            CWidgetWnd* user = Order()->GetControl(FLD_USER);
            user->SetFocus();
            platform::PumpMessages();
            user->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
            PressIn(FLD_USER, Qt::Key_Backspace);
            ASSERT_EQ(Field(FLD_USER), "");
            PressIn(FLD_USER, Qt::Key_Tab);
            EXPECT_EQ(Field(FLD_USER), "USER");
            EXPECT_TRUE(Focused(FLD_PROCLI));
        }
        ASSERT_TRUE(EscapeOrder());
        ASSERT_TRUE(LogOff());
    }
}

}  // namespace
}  // namespace oetest
