// The order entry window's field lists, its form reset, the account of a PRO order, the quick
// cancellation row and the check of a request against the logged-on markets, on the window the
// logon pre-created. The host logs on the derivatives market only; the cash market's session is
// switched on beside it with the derivatives market's values under a broker id of its own.
#include <QTest>

#include <functional>
#include <sstream>

#include "orders/ordertext.h"
#include "tests/orderentry/orderentry_fixture.h"

namespace oetest {
namespace {

using ordertext::Text;

// Differs from the derivatives market's member id M0001, so an expected C0002 or M0001 shows which
// session a list was filled from. SetConfig also uses it to tell whether the cash session has
// already been set up.
constexpr const char* kCashBroker = "C0002";

// The request record and the opening kind as the opening of a fetched order leaves them (the
// initiator passes only the books RL, OL, RD and AU and known instruments).
struct Opened : COrderWindow {
    // The pointer to member is named through the derived class, which gives access to a protected
    // member. Its type still belongs to the base, so it applies to the real window without a cast.
    static void SetKind(COrderWindow* w, int kind) { w->*(&Opened::m_nOpeningKind) = kind; }
    // Dereferences the window's request pointer, so a form must have been opened first. The tests
    // call OpenOrder, or find the form still shown, before they get here.
    static ORDER_ACTION_REQUEST& Request(COrderWindow* w) { return *(w->*(&Opened::m_pRequest)); }
};

// Drives the fill methods one at a time on the real window. A case first sets the sessions, then
// the request or the field texts, and calls the fill method last, because a list is not refilled
// when its inputs change. The sessions live in the global gApp, so whatever a test changes there
// outlasts its cases.
class ListsTest : public OrderEntryFixture {
protected:
    // A test may end with both markets on or with neither. The derivatives market alone is put
    // back before the base class tears down, which is the state the logon left.
    void TearDown() override {
        gApp.m_MarketSession[0].m_bActive.Store(0);
        gApp.m_MarketSession[1].m_bActive.Store(1);
        OrderEntryFixture::TearDown();
    }
    // Switches each market's session on or off without a logon. The flags are stored after the
    // copy, so whatever the assignment carried over into the cash session's flag is overwritten.
    static void SetConfig(bool cm, bool co) {
        // The copy is made the first time the cash market is wanted; after that the broker id
        // matches and the cash session keeps its values. Later changes to session 1 therefore
        // don't reach session 0, which the settlement test relies on.
        if (cm && gApp.m_MarketSession[0].GetShared().strBrokerId != kCashBroker) {
            gApp.m_MarketSession[0] = gApp.m_MarketSession[1];
            gApp.m_MarketSession[0].UpdateShared([](MARKET_SHARED& s) { s.strBrokerId = kCashBroker; });
        }
        gApp.m_MarketSession[0].m_bActive.Store(cm ? 1 : 0);
        gApp.m_MarketSession[1].m_bActive.Store(co ? 1 : 0);
    }
    // The list of a field as "TEXT number" items joined by blanks; the current item stays.
    static std::string Items(int field) {
        // An item's number can be read here only while the item is selected, so each item is
        // selected in turn. The selection and the shown text are both saved first, since a field
        // may show a text that is not its current item.
        CGEdit* e = Order()->Field(field);
        const int current = e->GetCurrentItem();
        const std::string shown = e->GetWindowTextString();
        std::ostringstream out;
        for (int i = 0; i < e->GetItemCount(); ++i) {
            const std::string text = e->GetItemText(i);
            e->SelectListItem(text + "\n", 1, FALSE);
            // Two items come out as "RL 0 ST 1"; an empty list gives an empty string.
            out << (i ? " " : "") << text << " " << e->GetSelectedItemData();
        }
        // An index below 0 means nothing was selected, so there is nothing to reselect. The text
        // is written back last, so that reselecting cannot leave the item's text in place of the
        // one shown before.
        if (current >= 0) e->SelectListItem(e->GetItemText(current) + "\n", 1, FALSE);
        e->SetWindowText(shown);
        return out.str();
    }
    // Reads by index and selects nothing, so unlike Items it has nothing to restore. It serves the
    // tests where the item numbers don't matter.
    static std::string Texts(int field) {
        CGEdit* e = Order()->Field(field);
        std::string out;
        for (int i = 0; i < e->GetItemCount(); ++i) out += (i ? " " : "") + e->GetItemText(i);
        return out;
    }
    static bool Open(int field) { return Order()->GetControl(field)->IsWindowEnabled(); }
    static bool Visible(int field) { return Order()->GetControl(field)->IsWindowVisible(); }
    static int Limit(int field) { return Order()->Field(field)->GetLimitText(); }
    // Which session list the symbol field completes from: 0 the cash market's names, 1 the
    // derivatives market's, -1 neither; typed as the dealer types, then the field is put back.
    static int Completes() {
        // Looks for a first letter that the two lists complete to different names, types it into
        // the emptied symbol field and sees whose name appears. If the cash list's first A name
        // were ABC and the other list's were AXY, typing A and getting AXY would mean 1.
        const auto& cm = gApp.m_SecurityList;
        const auto& co = gApp.m_SymbolList;
        CGEdit* symbol = Order()->Field(FLD_SYMBOL);
        const std::string before = symbol->GetWindowTextString();
        // Gives the first name in list order that starts with the letter, or an empty string when
        // there is none. This is the name a completion from that list is expected to show.
        auto first = [](const std::vector<std::string>& list, char c) {
            for (const std::string& s : list)
                if (!s.empty() && s[0] == c) return s;
            return std::string();
        };
        // Both lists are walked because a letter may occur in just one of them; market says which
        // list "mine" comes from, and 1 - market is the other.
        for (const auto& [list, market] : {std::pair{&cm, 0}, std::pair{&co, 1}}) {
            for (const std::string& name : *list) {
                const char c = name[0];
                const std::string mine = first(*list, c), other = first(market == 0 ? co : cm, c);
                // A letter that gives the same name in both lists proves nothing and is skipped.
                // An empty name is skipped here too: its first character is the null character,
                // which finds no name in either list.
                if (mine == other) continue;
                symbol->SetWindowText("");
                symbol->SetFocus();
                QTest::keyClick(symbol->GetSafeWidget(), c);
                platform::PumpMessages();
                const std::string got = symbol->GetWindowTextString();
                // The text is put back before the result is judged, so that every return below
                // leaves the field as it was.
                symbol->SetWindowText(before);
                if (got == mine) return market;
                // A list without such a name leaves the typed letter alone.
                if (got == (other.empty() ? std::string(1, c) : other)) return 1 - market;
                // The first telling letter decides: a result that fits neither list is reported at
                // once and no further letter is tried.
                return -1;
            }
        }
        // Reached when no letter tells the lists apart, for example when both are empty.
        return -1;
    }
    // The window's request as a fetched order would have left it.
    static void SetRequest(int16_t action, int16_t market, const char* book, const char* instrument) {
        // Changes four members of the window's own request and leaves the rest as the opening
        // filled them. No field on the form changes until ResetForm or a fill method is called.
        ORDER_ACTION_REQUEST& r = Opened::Request(Order());
        r.nAction = action;
        r.nMarket = market;
        ordertext::Put(r.cBook, book);
        ordertext::Put(r.cInstrument, instrument);
    }
};

// Every list of the reset form, per session configuration and kind of request.
TEST_F(ListsTest, TheResetFormListsFollowTheLoggedOnMarkets) {
    // The lists are written as Items returns them, text and number. The four integers in a row are
    // text limits, completes is the result of Completes, and a null participants means that the
    // list is not compared.
    struct CASE {
        const char* name;
        bool cm, co;
        int16_t action, market;
        const char* instrument;
        const char* side;
        const char* books;
        const char* bookShown;
        const char* validity;
        const char* openClose;
        const char* openCloseShown;
        bool openCloseOpen;
        const char* instruments;
        const char* instrumentShown;
        int price, priceDec, trigger, remarks;
        int completes;
        const char* participants;
        const char* settlement;
        const char* accountTypes;
        const char* optionTypes;
    };
    // These strings must outlive the table below, because its entries hold raw pointers from
    // c_str(). With both markets on, the instruments are merged in alphabetical order and not
    // listed market by market.
    const std::string co = "FUTBLN 203 FUTCUR 206 FUTIDX 201 FUTIRC 205 FUTIRD 204 FUTIRT 202 OPTIDX 1001";
    const std::string cm = "EQUITY 10 INDEX 100";
    const std::string all =
        "EQUITY 10 FUTBLN 203 FUTCUR 206 FUTIDX 201 FUTIRC 205 FUTIRD 204 FUTIRT 202 INDEX 100 OPTIDX 1001";
    // A quick cancellation adds its placeholder instrument at the end, outside the alphabetical
    // order.
    const std::string coQuick = co + " INSTR 7";
    // With both markets on, the request's market decides the numbering: AU is 4 for a cash request
    // but 11 for a derivatives one, where OL, RD and AU follow as 9 to 11. The price limit moves
    // as well: 8 for derivatives alone, 9 for a cash request, 7 for a derivatives request with
    // both on.
    const CASE cases[] = {
        {"CO only", false, true, kActionNewOrder, 1, "FUTBLN", "BUY",
         "RL 0 ST 1 AU 4 SL 5 NT 6 MT 7", "RL", "DAY 0 IOC 1 GTDT 2 GTD 3 GTC 4", "O 0 C 1", "O", true,
         co.c_str(), "FUTBLN", 8, 2, 8, 24, 1, "M0001 0", "", "PRO 0 CLI 1", "CA 0 PA 1 CE 2 PE 3"},
        {"CM only", true, false, kActionNewOrder, 0, "EQUITY", "BUY",
         "RL 0 ST 1 OL 2 RD 3 AU 4 SL 5 NT 6", "RL", "DAY 0 IOC 1 GTDT 2 GTD 3 GTC 4 BOC 5", "", "", false,
         cm.c_str(), "EQUITY", 9, 2, 9, 25, 0, "C0002 0 NCIT 1 INST 2", "1 0 2 1 3 2", "PRO 0 CLI 1", ""},
        {"both, CO request", true, true, kActionNewOrder, 1, "FUTBLN", "BUY",
         "RL 0 ST 1 SL 5 NT 6 MT 7 OL 9 RD 10 AU 11", "RL", "DAY 0 IOC 1 GTDT 2 GTD 3 GTC 4 BOC 5", "O 0 C 1", "O",
         true, all.c_str(), "FUTBLN", 7, 2, 7, 24, 1, "M0001 0", "1 0 2 1 3 2", "PRO 0 CLI 1", "CA 0 PA 1 CE 2 PE 3"},
        {"both, CM request", true, true, kActionNewOrder, 0, "EQUITY", "BUY",
         "RL 0 ST 1 OL 2 RD 3 AU 4 SL 5 NT 6 MT 7", "RL", "DAY 0 IOC 1 GTDT 2 GTD 3 GTC 4 BOC 5", "", "", false,
         all.c_str(), "EQUITY", 9, 2, 9, 24, 1, "C0002 0 NCIT 1 INST 2", "1 0 2 1 3 2", "PRO 0 CLI 1",
         "CA 0 PA 1 CE 2 PE 3"},
        {"CO only, quick cancellation", false, true, kActionQuickCancel, 1, "INSTR", "ALL",
         "RL 0 ST 1 AU 4 SL 5 NT 6 MT 7 ALL 8", "ALL", "DAY 0 IOC 1 GTDT 2 GTD 3 GTC 4", "O 0 C 1 A 2", "A", true,
         coQuick.c_str(), "FUTBLN", 8, 2, 8, 24, 1, nullptr, "", "PRO 0 CLI 1 ALL 3", "CA 0 PA 1 CE 2 PE 3 OP 4"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // The form stays shown from one case to the next. An order key pressed while it is shown
        // is refused with a message, so it is opened only when hidden.
        if (!OrderShown()) {
            ASSERT_TRUE(OpenOrder(1));
        }
        // Written after the opening, which fills in a request of its own, and before ResetForm,
        // which lays out the form from it.
        SetRequest(c.action, c.market, "RL", c.instrument);
        SetConfig(c.cm, c.co);
        // Makes the check for no message boxes at the end of the loop body apply to this case
        // alone.
        platform::ClearMessageBoxRecords();
        COrderWindow* w = Order();
        EXPECT_EQ(w->ResetForm(), 1);
        EXPECT_EQ(Field(FLD_BUYSELL), c.side);
        EXPECT_EQ(Items(FLD_BOOKTYPE), c.books);
        EXPECT_EQ(Field(FLD_BOOKTYPE), c.bookShown);
        EXPECT_EQ(Items(FLD_VALIDITY), c.validity);
        EXPECT_EQ(Field(FLD_VALIDITY), "DAY");
        EXPECT_EQ(Items(FLD_OPENCLOSE), c.openClose);
        EXPECT_EQ(Field(FLD_OPENCLOSE), c.openCloseShown);
        EXPECT_EQ(Open(FLD_OPENCLOSE), c.openCloseOpen);
        EXPECT_EQ(Items(FLD_INSTRUMENT), c.instruments);
        EXPECT_EQ(Field(FLD_INSTRUMENT), c.instrumentShown);
        EXPECT_EQ(Limit(FLD_PRICE), c.price);
        EXPECT_EQ(Limit(FLD_PRICEDEC), c.priceDec);
        EXPECT_EQ(Limit(FLD_TRIGGER), c.trigger);
        EXPECT_EQ(Limit(FLD_REMARKS), c.remarks);
        EXPECT_EQ(Completes(), c.completes);
        if (c.participants != nullptr) {
            EXPECT_EQ(Items(FLD_PARTICIPANT), c.participants);
        }
        EXPECT_EQ(Items(FLD_SETTLEMENT), c.settlement);
        // The list is filled even though the field is hidden, so its items are checked separately
        // from its visibility.
        EXPECT_FALSE(Visible(FLD_SETTLEMENT));
        EXPECT_EQ(Items(FLD_PROCLI), c.accountTypes);
        EXPECT_EQ(Field(FLD_PROCLI), "PRO");
        EXPECT_EQ(Items(FLD_OPTTYPE), c.optionTypes);
        EXPECT_TRUE(Boxes().empty());
    }
}

TEST_F(ListsTest, TheResetLaysOutANewOrderAndAQuickCancellation) {
    ASSERT_TRUE(OpenOrder(2));
    COrderWindow* w = Order();
    w->ResetForm();
    // The side comes from the key that opened the form and cannot be changed on it.
    EXPECT_EQ(Field(FLD_BUYSELL), "SELL");
    EXPECT_FALSE(Open(FLD_BUYSELL));
    EXPECT_EQ(Field(FLD_ORDERTYPE), "OTYPE");
    EXPECT_TRUE(Visible(FLD_OPENCLOSE) && Visible(FLD_ORDERTYPE));
    EXPECT_EQ(Field(FLD_SYMBOL), "SYMBOL");
    EXPECT_EQ(Field(FLD_EXPIRY), "DDMMMYYYY");
    EXPECT_TRUE(Open(FLD_EXPIRY));
    EXPECT_FALSE(Open(FLD_SERIES) || Open(FLD_STRIKE) || Open(FLD_OPTTYPE));
    EXPECT_EQ(Field(FLD_YIELD), "YIELD");
    EXPECT_EQ(Items(FLD_PRICEMODE), "QP 0 YD 1 VP 2");
    EXPECT_EQ(w->GetPriceModeCode(), "QP");
    EXPECT_EQ(Field(FLD_QUANTITY), "ORD QTY");
    EXPECT_EQ(Field(FLD_PRICE), "0000000");
    EXPECT_EQ(Field(FLD_PRICEDEC), "00");
    EXPECT_EQ(Field(FLD_DISCLOSED), "DISCLOSED");
    EXPECT_FALSE(Visible(FLD_GTDAYS) || Visible(FLD_TRIGGER) || Visible(FLD_CPID) || Visible(FLD_REMARKS));
    EXPECT_EQ(Field(FLD_MFAON), "");
    EXPECT_EQ(Items(FLD_MFAON), "");
    EXPECT_EQ(Field(FLD_ACCOUNT), "M0001");
    EXPECT_EQ(Field(FLD_PARTICIPANT), "M0001");
    // A PRO order goes under the member's own id, so both fields are filled with it and locked.
    EXPECT_FALSE(Open(FLD_ACCOUNT));
    EXPECT_FALSE(Open(FLD_PARTICIPANT));
    EXPECT_EQ(w->GetLastAccount(), "M0001");
    EXPECT_EQ(w->GetLastParticipant(), "M0001");
    // The price-mode list is built once per window.
    w->ResetForm();
    EXPECT_EQ(Items(FLD_PRICEMODE), "QP 0 YD 1 VP 2");

    // The form has to be hidden before another order key is accepted. The same window is then
    // reused, which is why w stays valid below.
    ASSERT_TRUE(EscapeOrder());
    PressOnWatch(Qt::Key_F3, Qt::ShiftModifier);
    ASSERT_TRUE(PumpUntil([] { return OrderShown() && Order()->GetRequest() != nullptr; }));
    // Stops the test if the window does not hold the quick cancellation, since everything below
    // depends on that request.
    ASSERT_EQ(Order()->GetRequest()->nAction, kActionQuickCancel);
    w->ResetForm();
    EXPECT_FALSE(Visible(FLD_OPENCLOSE));
    // The hidden field still carries A, the item that only the quick cancellation adds to O and C.
    EXPECT_EQ(Field(FLD_OPENCLOSE), "A");
    EXPECT_FALSE(Open(FLD_ORDERTYPE));
    EXPECT_EQ(Items(FLD_ORDERTYPE), "");
    EXPECT_EQ(Field(FLD_STRIKE), "STRIKE");
    EXPECT_TRUE(Open(FLD_STRIKE) && Open(FLD_OPTTYPE));
    EXPECT_EQ(Field(FLD_OPTTYPE), "OP");
    EXPECT_FALSE(Visible(FLD_YIELD));
    EXPECT_EQ(Field(FLD_ACCOUNT), "ACCOUNT");
    EXPECT_FALSE(Open(FLD_ACCOUNT));
    EXPECT_FALSE(Visible(FLD_PARTICIPANT));
}

TEST_F(ListsTest, ValidityFollowsTheBookAndTheSessionsGoodTillDays) {
    struct CASE {
        bool cm, co;
        const char* instrument;
        const char* book;
        int16_t maxGoodTillDays;
        const char* validity;
    };
    // With 0 good-till days GTDT, GTD and GTC drop out: RL goes from five items to DAY and IOC.
    // BOC appears in each case with the cash market on, even for FUTBLN. Some results depend on
    // the pair of markets: SL offers IOC with derivatives alone but not with both, and AU for
    // EQUITY gains the good-till items only when both are on.
    const CASE cases[] = {
        {false, true, "FUTBLN", "RL", 30, "DAY IOC GTDT GTD GTC"},
        {false, true, "FUTBLN", "RL", 0, "DAY IOC"},
        {false, true, "FUTBLN", "NT", 30, "DAY"},
        {false, true, "FUTBLN", "MT", 30, "DAY GTDT GTD GTC"},
        {false, true, "FUTBLN", "MT", 0, "DAY"},
        {false, true, "FUTBLN", "SL", 30, "DAY IOC GTDT GTD GTC"},
        {false, true, "FUTBLN", "AU", 30, "DAY GTDT GTD GTC"},
        {true, false, "EQUITY", "RD", 30, "DAY IOC BOC"},
        {true, false, "EQUITY", "AU", 30, "DAY BOC"},
        {true, false, "EQUITY", "RL", 0, "DAY IOC BOC"},
        {true, true, "FUTBLN", "SL", 30, "DAY GTDT GTD GTC BOC"},
        {true, true, "FUTBLN", "NT", 30, "DAY BOC"},
        {true, true, "EQUITY", "NT", 30, "DAY BOC"},
        {true, true, "EQUITY", "OL", 0, "DAY IOC BOC"},
        {true, true, "EQUITY", "AU", 30, "DAY GTDT GTD GTC BOC"},
        {true, true, "EQUITY", "RD", 30, "DAY IOC BOC"},
    };
    ASSERT_TRUE(OpenOrder(1));
    COrderWindow* w = Order();
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.instrument) + " " + c.book + " " + std::to_string(c.cm) + std::to_string(c.co) +
                     " days " + std::to_string(c.maxGoodTillDays));
        SetConfig(c.cm, c.co);
        // Both sessions get the same number of days, so the result doesn't depend on which one is
        // read. This comes after SetConfig, whose first copy would otherwise bring the previous
        // case's value into session 0.
        gApp.m_MarketSession[0].m_nSystemParams[0] = c.maxGoodTillDays;
        gApp.m_MarketSession[1].m_nSystemParams[0] = c.maxGoodTillDays;
        // The fill method works from the texts in the fields and not from the request, so the case
        // is set up through the fields.
        w->SetFieldText(FLD_INSTRUMENT, c.instrument);
        w->SetFieldText(FLD_BOOKTYPE, c.book);
        EXPECT_EQ(w->FillValidityList(FLD_VALIDITY), 1);
        EXPECT_EQ(Texts(FLD_VALIDITY), c.validity);
        EXPECT_EQ(Field(FLD_VALIDITY), "DAY");
    }
}

TEST_F(ListsTest, OpenCloseFollowsTheSessionsFlagAndTheContract) {
    ASSERT_TRUE(OpenOrder(1));
    COrderWindow* w = Order();
    struct CASE {
        bool cm, co;
        int16_t mayChange;
        const char* instrument;
        const char* book;
        int result;
        const char* items;
        bool open;
    };
    // A flag of 0 still fills the list and returns 1; it just locks the field. A result of 0 comes
    // with an empty list and a locked field. The book counts too: with both markets on, FUTBLN
    // gives O and C under RL but nothing under OL.
    const CASE cases[] = {
        {false, true, 1, "FUTBLN", "RL", 1, "O C", true},
        {false, true, 0, "FUTBLN", "RL", 1, "O C", false},
        {true, false, 1, "EQUITY", "RL", 0, "", false},
        {true, true, 1, "FUTBLN", "RL", 1, "O C", true},
        {true, true, 1, "EQUITY", "RL", 0, "", false},
        {true, true, 1, "FUTBLN", "OL", 0, "", false},
        // A text that names no instrument counts as a cash contract.
        {true, true, 1, "NOSUCH", "RL", 0, "", false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.instrument) + " " + c.book + " " + std::to_string(c.cm) + std::to_string(c.co) +
                     " flag " + std::to_string(c.mayChange));
        SetConfig(c.cm, c.co);
        gApp.m_MarketSession[1].m_nOpenCloseAllowed = c.mayChange;
        w->SetFieldText(FLD_INSTRUMENT, c.instrument);
        w->SetFieldText(FLD_BOOKTYPE, c.book);
        EXPECT_EQ(w->FillOpenCloseList(FLD_OPENCLOSE), c.result);
        EXPECT_EQ(Texts(FLD_OPENCLOSE), c.items);
        EXPECT_EQ(Open(FLD_OPENCLOSE), c.open);
    }
}

TEST_F(ListsTest, AFetchedOrderOffersOnlyTheBooksOfItsGroup) {
    struct CASE {
        const char* instrument;
        const char* book;
        const char* items;
    };
    // RL, ST and SL can be exchanged for one another, and MT joins them for a derivative; each
    // other book stands alone. The numbers differ from a new order's list: SL is 2 here and 5
    // there. FUTBLN with OL fits no group and leaves the list empty, though the method still
    // returns 1.
    const CASE cases[] = {
        {"EQUITY", "ST", "RL 0 ST 1 SL 2"}, {"EQUITY", "RD", "RD 3"}, {"EQUITY", "OL", "OL 4"},
        {"EQUITY", "AU", "AU 5"},           {"EQUITY", "NT", "NT 6"}, {"FUTBLN", "MT", "RL 0 ST 1 SL 2 MT 3"},
        {"FUTBLN", "NT", "NT 4"},           {"FUTBLN", "OL", ""},
        // A text that names no instrument counts as a cash contract.
        {"NOSUCH", "SL", "RL 0 ST 1 SL 2"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.instrument) + " " + c.book);
        if (!OrderShown()) {
            ASSERT_TRUE(OpenOrder(1));
        }
        // The market stays 1 in each case, cash contracts included, so the differences between the
        // cases come from the instrument and the book.
        SetRequest(kActionOrderModify, 1, c.book, c.instrument);
        SetConfig(true, true);
        Opened::SetKind(Order(), 1);
        EXPECT_EQ(Order()->FillBookTypeList(FLD_BOOKTYPE), 1);
        EXPECT_EQ(Items(FLD_BOOKTYPE), c.items);
        EXPECT_EQ(Field(FLD_BOOKTYPE), *c.items ? c.book : "");
        // ResetForm is not run here, so the participant list is filled directly; for a fetched
        // order it must end up locked.
        Order()->FillParticipantList(FLD_PARTICIPANT);
        EXPECT_FALSE(Open(FLD_PARTICIPANT));
    }
}

TEST_F(ListsTest, TheSettlementDefaultTakesTheFirstPeriodContainingOne) {
    ASSERT_TRUE(OpenOrder(1));
    COrderWindow* w = Order();
    SetConfig(true, true);
    // Kept as it is: the default "1" is looked for as a part of the items, so 10 comes before 1.
    const int16_t periods[3] = {10, 1, 7};
    // Entries 3 to 5 hold the settlement periods. They must be changed after SetConfig has copied
    // the session: the cash session then keeps 1, 2 and 3, and the EQUITY check below can tell the
    // two apart. In the other order both sessions would hold 10, 1 and 7.
    for (int k = 0; k < 3; ++k) gApp.m_MarketSession[1].m_nSystemParams[3 + k] = periods[k];
    w->SetFieldText(FLD_INSTRUMENT, "FUTBLN");
    w->SetFieldText(FLD_BOOKTYPE, "RL");
    EXPECT_EQ(w->FillSettlementList(FLD_SETTLEMENT), 1);
    EXPECT_EQ(Texts(FLD_SETTLEMENT), "10 1 7");
    EXPECT_EQ(Field(FLD_SETTLEMENT), "10");
    EXPECT_EQ(w->GetSettlementPeriods(), (std::array<int32_t, 3>{10, 1, 7}));
    // A cash contract takes the cash market's periods.
    w->SetFieldText(FLD_INSTRUMENT, "EQUITY");
    w->FillSettlementList(FLD_SETTLEMENT);
    EXPECT_EQ(Texts(FLD_SETTLEMENT), "1 2 3");
    // Neither market: the window's numbers stay and are listed.
    SetConfig(false, false);
    // The last fill left the cash periods in the window. Session 1 still holds 10, 1 and 7, so
    // getting "1 2 3" shows that a session that is off is not read.
    w->FillSettlementList(FLD_SETTLEMENT);
    EXPECT_EQ(Texts(FLD_SETTLEMENT), "1 2 3");
}

TEST_F(ListsTest, CheckRequestMarketRefusesWhatTheLoggedOnMarketCannotServe) {
    struct CASE {
        bool cm, co;
        const char* instrument;
        const char* book;
        int result;
        const char* message;
    };
    // Both messages are compared character by character, including the run of blanks after the
    // first sentence.
    const char* toCo = "Request Failed.     Please Log Into CD Market For this Enquiry.";
    const char* toCm = "Request Failed.     Please Log Into CM Market For this Enquiry.";
    // Either the instrument or the book can cause a refusal: FUTBLN fails under OL with
    // derivatives alone, and EQUITY fails under MT with cash alone. AU passes with derivatives
    // alone even for EQUITY. The placeholder INSTR and empty texts pass in either market, while an
    // unknown name such as NOSUCH is treated as a cash contract.
    const CASE cases[] = {
        {false, true, "FUTBLN", "RL", 1, nullptr},  {false, true, "EQUITY", "AU", 1, nullptr},
        {false, true, "EQUITY", "RL", 0, toCm},     {false, true, "FUTBLN", "OL", 0, toCm},
        {false, true, "FUTBLN", "RD", 0, toCm},     {false, true, "INSTR", "RL", 1, nullptr},
        {false, true, "", "", 1, nullptr},          {false, true, "NOSUCH", "RL", 0, toCm},
        {true, false, "EQUITY", "RL", 1, nullptr},  {true, false, "FUTBLN", "RL", 0, toCo},
        {true, false, "EQUITY", "MT", 0, toCo},     {true, false, "INSTR", "RL", 1, nullptr},
        {true, false, "", "", 1, nullptr},          {true, true, "FUTBLN", "OL", 1, nullptr},
    };
    ASSERT_TRUE(OpenOrder(1));
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.instrument) + " " + c.book + " " + std::to_string(c.cm) + std::to_string(c.co));
        // The request's market is 1 throughout, even where only the cash market is on, so the
        // result must come from the instrument, the book and the active sessions.
        SetRequest(kActionNewOrder, 1, c.book, c.instrument);
        SetConfig(c.cm, c.co);
        platform::ClearMessageBoxRecords();
        EXPECT_EQ(Order()->CheckRequestMarket(), c.result);
        EXPECT_EQ(Boxes(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        SetConfig(false, true);
    }
}

TEST_F(ListsTest, TheQuickCancellationRowFollowsTheLayoutUnit) {
    ASSERT_TRUE(OpenOrder(1));
    COrderWindow* w = Order();
    struct PLACE {
        int field, left, right;
    };
    // Left and right edges at a layout unit of 1. Neighbours are 12 apart, except for the wider
    // gap of 116 between the book type and the PRO/CLI field. Series and expiry share one place.
    const PLACE row[] = {
        {FLD_MARKET, 12, 42},       {FLD_BOOKTYPE, 54, 74},  {FLD_PROCLI, 190, 220}, {FLD_ACCOUNT, 232, 302},
        {FLD_INSTRUMENT, 314, 374}, {FLD_SYMBOL, 386, 476},  {FLD_SERIES, 488, 563}, {FLD_EXPIRY, 488, 563},
        {FLD_STRIKE, 575, 635},     {FLD_OPTTYPE, 647, 667}, {FLD_BUYSELL, 679, 705}, {FLD_OPENCLOSE, 717, 732},
        {FLD_ORDERTYPE, 744, 774},
    };
    // The layout unit is global and is put back at the end. The checks in the loop are EXPECTs,
    // which don't leave the test early, so a failed one doesn't skip the restoring.
    const float saved = gApp.m_fXFactor;
    for (float u : {1.0f, 2.0f}) {
        gApp.m_fXFactor = u;
        w->LayoutQuickCancelRow();
        for (const PLACE& p : row) {
            RECT r{};
            w->GetControl(p.field)->GetWindowRect(&r);
            // GetWindowRect gives screen coordinates, while the table is relative to the order
            // window's client area.
            w->ScreenToClient(&r);
            // Only the horizontal edges scale: at a unit of 2 the market field runs from 24 to 84,
            // while top and bottom stay at 23 and 36.
            EXPECT_EQ(r.left, static_cast<int>(static_cast<float>(p.left) * u)) << p.field << " u " << u;
            EXPECT_EQ(r.right, static_cast<int>(static_cast<float>(p.right) * u)) << p.field << " u " << u;
            EXPECT_EQ(r.top, 23) << p.field;
            EXPECT_EQ(r.bottom, 36) << p.field;
        }
    }
    gApp.m_fXFactor = saved;
}

// The logon of a market whose local database holds no instrument.
class EmptyInstrumentsTest : public ListsTest {
protected:
    // The flag must be cleared before the base SetUp, which would otherwise log on with the usual
    // market. The host then gets a market without instruments, and only after that does the logon
    // run.
    void SetUp() override {
        logOnAtStart = false;
        ListsTest::SetUp();
        testhost::MarketSpec spec;
        spec.orderEntryContracts = true;
        testhost::HostMarket market = testhost::BuildHostMarket(spec);
        market.instruments.clear();
        host.SetMarket(market);
        ASSERT_TRUE(LogOn());
        platform::ClearMessageBoxRecords();
        QApplication::setActiveWindow(main->MainWindow());
    }
};

TEST_F(EmptyInstrumentsTest, TheResetTellsOfTheMissingInstrumentsOnceAndGoesOn) {
    // The opening itself is refused: its placeholder instrument is not in the database either.
    PressOnWatch(Qt::Key_F1);
    // Lets the refused opening finish, so that its messages are cleared below and don't count
    // towards the reset's.
    Settle();
    platform::ClearMessageBoxRecords();
    COrderWindow* w = Order();
    EXPECT_EQ(w->ResetForm(), 1);
    int told = 0;
    // Counts this one text instead of comparing the whole record, so other messages don't matter
    // but a repeat of this one fails the test.
    for (const std::string& box : Boxes()) told += box == "Error in Loading Data. Call Support!" ? 1 : 0;
    EXPECT_EQ(told, 1);
    EXPECT_EQ(Items(FLD_INSTRUMENT), "");
    // The checks from here on show that the fields after the instrument list were still filled, so
    // the reset did not stop at the message.
    EXPECT_EQ(Field(FLD_VALIDITY), "DAY");
    EXPECT_EQ(Field(FLD_PROCLI), "PRO");
    EXPECT_EQ(Field(FLD_ACCOUNT), "M0001");
    EXPECT_EQ(Field(FLD_DISCLOSED), "DISCLOSED");
}

}  // namespace
}  // namespace oetest
