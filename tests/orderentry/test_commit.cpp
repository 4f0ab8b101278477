// The order window's field commit rules as the dealer meets them: keys pressed in the fields of
// the window the logon pre-created, against the test host's market.
#include <cstring>

#include "core/utility.h"
#include "orders/ordertext.h"
#include "net/othosthelper.h"
#include "orders/othosthelperfo.h"
#include "platform/keys.h"
#include "tests/orderentry/orderentry_fixture.h"

namespace oetest {
namespace {

using ordertext::Put;

// What a field or label shows: its text, whether it is enabled and whether it is visible.
struct LOOK {
    std::string text;
    bool enabled = false;
    bool visible = false;
    bool operator==(const LOOK&) const = default;
};
std::ostream& operator<<(std::ostream& os, const LOOK& l) {
    return os << "\"" << l.text << "\" " << (l.enabled ? "enabled" : "disabled") << " "
              << (l.visible ? "shown" : "hidden");
}

// The layout tables' shorthand.
LOOK Off() { return {"", false, false}; }
LOOK ShownEmpty() { return {"", false, true}; }
LOOK Open(const std::string& text) { return {text, true, true}; }

LOOK LookOf(CWidgetWnd* c) {
    if (c == nullptr) return {"<none>", false, false};
    return {c->GetWindowTextString(), c->IsWindowEnabled() != 0, c->IsWindowVisible() != 0};
}

class CommitTest : public OrderEntryFixture {
protected:
    void TearDown() override {
        gApp.m_Utility.m_bOrderWindowWait.store(0);
        gApp.m_MarketSession[0].m_bActive.Store(0);
        OrderEntryFixture::TearDown();
    }
    static LOOK FieldLook(int field) { return LookOf(Order()->GetControl(field)); }
    static LOOK LabelLook(int label) { return LookOf(Order()->GetLabel(label)); }
    static CGEdit* Edit(int field) { return Order()->Field(field); }
    // The order the host answered an inquiry with, as the order model hands it to the window.
    static bool DeliverFetchedOrder(const ORDER_INFO& order, int kind) {
        if (!gApp.m_Utility.PostToWindow(Order()->GetSafeHwnd(), WM_OPEN_WINDOW, static_cast<WORD>(kind), &order,
                                         static_cast<WORD>(sizeof order)))
            return false;
        return PumpUntil([&] { return Order()->GetOpeningKind() == kind && Order()->GetFetchedOrder() != nullptr; });
    }
    static ORDER_INFO FetchedOrder() {
        ORDER_INFO o{};
        o.nAction = kActionOrderModify;
        Put(o.cInstrumentName, "FUTBLN");
        Put(o.cSymbol, "AURIVA");
        Put(o.cDisclosedVol, "300");
        Put(o.cMinFillQty, "40");
        Put(o.cTriggerPrice, "123.45");
        Put(o.cOpBrokerId, "BRKIV");
        Put(o.cGoodTillDate, "15JAN2027");
        Put(o.cGoodTillDays, "12");
        Put(o.cAccountNumber, "CLIVA7");
        Put(o.cParticipant, "PARTIVA07");
        Put(o.cAuctionStartTime, "01:30");
        Put(o.cAuctionEndTime, "02:45");
        o.iAuctionField = 2;
        // A buy client order of the regular lot: a modification may move it between RL, ST, SL
        // and MT.
        o.iBuySell = 1;
        o.iBookType = 1;
        o.iProClient = 2;
        return o;
    }
    // Every field and label, for what must stay as it was.
    static std::vector<LOOK> Snapshot() {
        std::vector<LOOK> all;
        for (int f = 0; f < kOrderFieldCount; ++f) all.push_back(FieldLook(f));
        for (int l = 0; l < kOrderLabelCount; ++l) all.push_back(LabelLook(l));
        return all;
    }
    // Whether typing the start of a derivatives symbol into the symbol field completes it from
    // the derivatives names (1) or not (0, the cash names).
    static int CompletionList() {
        TypeInto(FLD_SYMBOL, "AURI");
        return Field(FLD_SYMBOL) == "AURIVA" ? 1 : 0;
    }
    static void BothMarkets() {
        gApp.m_MarketSession[0].m_bActive.Store(1);
        gApp.m_MarketSession[1].m_bActive.Store(1);
    }
};

TEST_F(CommitTest, OnlyTheSevenCommitFieldsRearrangeTheForm) {
    ASSERT_TRUE(OpenForm(1));
    // A key in the book type field reaches the commit: stepping to ST opens the minimum fill.
    ASSERT_EQ(Field(FLD_BOOKTYPE), "RL");
    ASSERT_EQ(FieldLook(FLD_MFQTY), ShownEmpty());
    PressIn(FLD_BOOKTYPE, Qt::Key_Down);
    ASSERT_EQ(Field(FLD_BOOKTYPE), "ST");
    EXPECT_EQ(FieldLook(FLD_MFQTY), Open("MF QTY"));
    EXPECT_EQ(FieldLook(FLD_MFAON), Open("MF"));

    const std::vector<LOOK> before = Snapshot();
    for (int field : {-1, 0, 2, 3, 5, 6, 7, 8, 9, 10, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 27, 29, 30,
                      31, 33, 34, 35, 36, 200}) {
        Order()->CommitField(field);
        EXPECT_EQ(Snapshot(), before) << "field " << field;
    }
}

TEST_F(CommitTest, EachBookLaysOutTheFieldsSixteenToTwentySevenAndTheTriggerPoint) {
    const LOOK none = Off();
    const LOOK empty = ShownEmpty();
    // The odd-lot books' instrument list writes the trigger's placeholders into the hidden parts.
    const LOOK hiddenPrice{"0000000", false, false};
    const LOOK hiddenDecimals{"00", false, false};
    struct CASE {
        const char* book;
        bool fetched;      // an order fetched for modification is on the form
        bool bothMarkets;  // the cash market is logged on too
        const char* symbol;
        LOOK gtdate, gtdays, auctionNo, disclosed, trigger, triggerDec, cpid, settlement, mfaon, time1, mfqty, time2;
        bool triggerPoint;
        int triggerLimit;  // 0: not looked at
    };
    const CASE cases[] = {
        {"RL", false, false, "", empty, none, none, Open("DISCLOSED"), none, none, none, none, empty, none, empty, none,
         false, 0},
        {"RL", true, false, "", empty, none, none, Open("300"), none, none, none, none, empty, none, empty, none, false, 0},
        {"ST", false, false, "", empty, none, none, Open("DISCLOSED"), none, none, none, none, Open("MF"), none,
         Open("MF QTY"), none, false, 0},
        {"ST", true, false, "", empty, none, none, Open("300"), none, none, none, none, Open("MF"), none, Open("40"),
         none, false, 0},
        {"SL", false, false, "AURIVA", empty, none, none, none, Open("0000000"), Open("00"), none, none, Open("MF"),
         none, Open("MF QTY"), none, true, 2},
        {"SL", true, false, "", empty, none, none, none, Open("123"), Open("45"), none, none, Open("MF"), none,
         Open("40"), none, true, 0},
        // A symbol of four decimals (its asset's precision): four zeros and a limit of 4.
        {"SL", false, false, "KORUNA", empty, none, none, none, Open("0000000"), Open("0000"), none, none, Open("MF"),
         none, Open("MF QTY"), none, true, 4},
        {"MT", false, false, "AURIVA", empty, none, none, none, Open("0000000"), Open("00"), none, none, Open("MF"),
         none, Open("MF QTY"), none, true, 2},
        {"MT", true, false, "", empty, none, none, none, Open("123"), Open("45"), none, none, Open("MF"), none,
         Open("40"), none, true, 0},
        {"NT", false, false, "", empty, none, none, none, none, none, Open("CPID"), none, empty, none, empty, none, false,
         0},
        {"OL", false, true, "", empty, none, none, empty, hiddenPrice, hiddenDecimals, none, none, empty, none, empty,
         none, false, 0},
        {"RD", false, true, "", empty, none, none, empty, hiddenPrice, hiddenDecimals, none, none, empty, none, empty,
         none, false, 0},
        {"AU", false, false, "", none, none, Open("AU NO"), none, none, none, none, Open("7"), Off(), Open("05:00"), none,
         Open("10:00"), false, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.book) + (c.fetched ? " fetched" : "") + (c.bothMarkets ? " both" : "") + " " +
                     c.symbol);
        if (c.bothMarkets) BothMarkets();
        ASSERT_TRUE(OpenForm(1));
        if (c.fetched) { ASSERT_TRUE(DeliverFetchedOrder(FetchedOrder(), 1)); }
        if (*c.symbol != '\0') TypeInto(FLD_SYMBOL, c.symbol);
        // RL is the current book after the opening: step away and back to commit it.
        if (std::string(c.book) == "RL") PressIn(FLD_BOOKTYPE, Qt::Key_Down);
        ASSERT_TRUE(ChooseIn(FLD_BOOKTYPE, c.book));
        EXPECT_EQ(FieldLook(FLD_VALIDITY), Open("DAY"));
        EXPECT_EQ(FieldLook(FLD_GTDATE), c.gtdate);
        EXPECT_EQ(FieldLook(FLD_GTDAYS), c.gtdays);
        // The auction number's placeholder shows whole beside the field's four-digit typing limit.
        EXPECT_EQ(FieldLook(FLD_AUCTIONNO), c.auctionNo);
        EXPECT_EQ(FieldLook(FLD_DISCLOSED), c.disclosed);
        if (c.trigger == hiddenPrice) {
            // What text the hidden parts keep is the instrument list's business.
            EXPECT_FALSE(FieldLook(FLD_TRIGGER).visible || FieldLook(FLD_TRIGGER).enabled);
            EXPECT_FALSE(FieldLook(FLD_TRIGGERDEC).visible || FieldLook(FLD_TRIGGERDEC).enabled);
        } else {
            EXPECT_EQ(FieldLook(FLD_TRIGGER), c.trigger);
            EXPECT_EQ(FieldLook(FLD_TRIGGERDEC), c.triggerDec);
        }
        EXPECT_EQ(FieldLook(FLD_CPID), c.cpid);
        EXPECT_EQ(FieldLook(FLD_SETTLEMENT).visible, c.settlement.visible);
        if (c.settlement.visible) { EXPECT_EQ(Field(FLD_SETTLEMENT), c.settlement.text); }
        EXPECT_EQ(FieldLook(FLD_MFAON), c.mfaon);
        EXPECT_EQ(FieldLook(FLD_TIME1), c.time1);
        EXPECT_EQ(FieldLook(FLD_MFQTY), c.mfqty);
        EXPECT_EQ(FieldLook(FLD_TIME2), c.time2);
        const LOOK point = LabelLook(LBL_TRIGGERPOINT);
        EXPECT_EQ(point.visible, c.triggerPoint);
        if (c.triggerPoint) { EXPECT_EQ(point.text, "."); }
        if (c.triggerLimit != 0) { EXPECT_EQ(Edit(FLD_TRIGGERDEC)->GetLimitText(), c.triggerLimit); }
        EXPECT_FALSE(FieldLook(FLD_REMARKS).visible);
        ASSERT_TRUE(EscapeOrder());
        gApp.m_MarketSession[0].m_bActive.Store(0);
    }
}

TEST_F(CommitTest, AnAuctionRequestShowsItsAuctionNumber) {
    ASSERT_TRUE(OpenOrder(1));
    ASSERT_TRUE(EscapeOrder());
    ORDER_ACTION_REQUEST r{};
    r.nSide = 1;
    r.nAction = kActionNewOrder;
    r.nRequester = kRequesterAuction;
    r.nAuctionNumber = 12;
    GetOTInitiator()->InitiateOrderWindow(r);
    ASSERT_TRUE(PumpUntil([] { return OrderShown() && Order()->GetRequest() != nullptr; }));
    ASSERT_TRUE(ChooseIn(FLD_BOOKTYPE, "AU"));
    EXPECT_EQ(FieldLook(FLD_AUCTIONNO), Open("12"));
}

TEST_F(CommitTest, TheAuctionOfANewOrderLocksTheUnderlyingAndRegularLotBringsTheContractBack) {
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(ChooseIn(FLD_BOOKTYPE, "ST"));
    // Chosen and typed after the last book commit: the auction and back must not lose them.
    ASSERT_TRUE(ChooseIn(FLD_INSTRUMENT, "FUTIRD"));
    TypeInto(FLD_SYMBOL, "DEBTIVA");
    ASSERT_EQ(Field(FLD_SYMBOL), "DEBTIVA");
    PressIn(FLD_BOOKTYPE, Qt::Key_Down);
    ASSERT_EQ(Field(FLD_BOOKTYPE), "AU");
    EXPECT_EQ(FieldLook(FLD_INSTRUMENT), LOOK({"UNDIRD", false, true}));
    EXPECT_EQ(FieldLook(FLD_SYMBOL), LOOK({"SYMBOL", false, true}));
    EXPECT_EQ(FieldLook(FLD_SERIES).text, "GS");
    EXPECT_TRUE(FieldLook(FLD_SERIES).visible);
    EXPECT_FALSE(FieldLook(FLD_EXPIRY).visible);
    EXPECT_EQ(Field(FLD_SETTLEMENT), "7");
    EXPECT_TRUE(FieldLook(FLD_SETTLEMENT).visible);
    EXPECT_EQ(Field(FLD_TIME1), "05:00");
    EXPECT_EQ(Field(FLD_TIME2), "10:00");
    for (int f : {FLD_QUANTITY, FLD_PRICE, FLD_PROCLI, FLD_ACCOUNT, FLD_PARTICIPANT})
        EXPECT_FALSE(FieldLook(f).enabled) << f;
    for (int f : {FLD_YIELD, FLD_STRIKE, FLD_OPTTYPE}) EXPECT_FALSE(FieldLook(f).visible) << f;

    ASSERT_TRUE(ChooseIn(FLD_BOOKTYPE, "RL"));
    EXPECT_EQ(FieldLook(FLD_INSTRUMENT), Open("FUTIRD"));
    EXPECT_EQ(FieldLook(FLD_SYMBOL), Open("DEBTIVA"));
    EXPECT_TRUE(FieldLook(FLD_EXPIRY).visible);
    EXPECT_FALSE(FieldLook(FLD_SERIES).visible);
    EXPECT_FALSE(FieldLook(FLD_SETTLEMENT).visible);
    EXPECT_EQ(FieldLook(FLD_YIELD), LOOK({"YIELD", FieldLook(FLD_YIELD).enabled, true}));
    EXPECT_TRUE(FieldLook(FLD_QUANTITY).enabled);
    EXPECT_TRUE(FieldLook(FLD_PRICE).enabled);
}

TEST_F(CommitTest, LeavingTheAuctionOfAModificationBringsTheRequestsContractBack) {
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(EscapeOrder());
    // Shift+F2 on the watch: a modification of the row's order.
    PressOnWatch(Qt::Key_F2, Qt::ShiftModifier);
    ASSERT_TRUE(PumpUntil([] { return OrderShown() && Order()->GetRequest() != nullptr; }));
    ASSERT_EQ(Order()->GetRequest()->nAction, kActionOrderModify);
    const std::string instrument = ordertext::Text(Order()->GetRequest()->cInstrument);
    const std::string symbol = ordertext::Text(Order()->GetRequest()->cSymbol);
    // The order-number form keeps the book type hidden: its keys go to it directly.
    const auto chooseBook = [](const std::string& book) {
        for (int i = 0; i < 40 && Field(FLD_BOOKTYPE) != book; ++i) ForceKeyIn(FLD_BOOKTYPE, Qt::Key_Down);
        return Field(FLD_BOOKTYPE) == book;
    };
    ASSERT_TRUE(chooseBook("AU"));
    ASSERT_EQ(Field(FLD_INSTRUMENT), "UNDIRD");
    ASSERT_TRUE(chooseBook("RL"));
    // The modification's contract, locked (the order-number form keeps it hidden).
    EXPECT_EQ(FieldLook(FLD_INSTRUMENT), LOOK({instrument, false, false}));
    EXPECT_EQ(FieldLook(FLD_SYMBOL), LOOK({symbol, false, false}));
}

// The market with a cash instrument below 101, a futures instrument and an options instrument
// numbered inside their ranges.
class CompletionListTest : public CommitTest {
protected:
    void SetUp() override {
        logOnAtStart = false;
        CommitTest::SetUp();
        testhost::MarketSpec spec;
        spec.orderEntryContracts = true;
        testhost::HostMarket market = testhost::BuildHostMarket(spec);
        market.instruments.push_back({50, "CASHIV", "CASH INSTRUMENT", spec.changeTime, 'N'});
        market.instruments.push_back({500, "FUTMID", "FUTURES MID RANGE", spec.changeTime, 'N'});
        market.instruments.push_back({1500, "OPTMID", "OPTIONS MID RANGE", spec.changeTime, 'N'});
        host.SetMarket(market);
        ASSERT_TRUE(LogOn());
        platform::ClearMessageBoxRecords();
        QApplication::setActiveWindow(main->MainWindow());
    }
};

TEST_F(CompletionListTest, TheInstrumentNumberChoosesTheSymbolCompletionList) {
    BothMarkets();
    ASSERT_TRUE(OpenForm(1));
    // Every instrument of the list, down and then up again: below 101 the cash names, 101 to 200
    // the names the field had, from 201 the derivatives names.
    CGEdit* instruments = Edit(FLD_INSTRUMENT);
    const int count = instruments->GetItemCount();
    ASSERT_GE(count, 8);
    int expected = -1;
    bool keptCash = false, keptDerivatives = false;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < count; ++i) {
            PressIn(FLD_INSTRUMENT, pass == 0 ? Qt::Key_Down : Qt::Key_Up);
            const std::string name = Field(FLD_INSTRUMENT);
            const int number = COrderWindow::InstrumentNumber(name);
            if (number < 101)
                expected = 0;
            else if (number >= 201)
                expected = 1;
            else if (expected == 0)
                keptCash = true;
            else if (expected == 1)
                keptDerivatives = true;
            if (expected < 0) continue;
            EXPECT_EQ(CompletionList(), expected) << name << " " << number;
        }
    }
    // Whether a 101-200 instrument followed a cash or a derivatives one depends on the list's order.
    RecordProperty("keptCash", keptCash ? 1 : 0);
    RecordProperty("keptDerivatives", keptDerivatives ? 1 : 0);
}

TEST_F(CommitTest, InterestRateFuturesShowThePriceModeOrTheYieldByBookAndAction) {
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(ChooseIn(FLD_INSTRUMENT, "FUTIRT"));
    EXPECT_EQ(FieldLook(FLD_PRICEMODE), Open("QP"));
    EXPECT_EQ(LabelLook(LBL_QUOTEPRC).text, "QUOTE PRC");
    EXPECT_EQ(LabelLook(LBL_YIELD).text, "  YIELD ");
    EXPECT_EQ(LabelLook(LBL_VALPRC).text, "VAL PRC");
    for (int l : {LBL_QUOTEPRC, LBL_YIELD, LBL_VALPRC}) EXPECT_TRUE(LabelLook(l).visible) << l;
    EXPECT_EQ(Field(FLD_SYMBOL), "SYMBOL");
    EXPECT_EQ(Field(FLD_PRICE), "0000000");
    EXPECT_EQ(Field(FLD_PRICEDEC), "00");

    // A price mode committed: the code is kept and the captions stay.
    PressIn(FLD_PRICEMODE, Qt::Key_Down);
    EXPECT_EQ(Field(FLD_PRICEMODE), "YD");
    EXPECT_EQ(Order()->GetPriceModeCode(), "YD");
    EXPECT_EQ(LabelLook(LBL_QUOTEPRC).text, "QUOTE PRC");

    // Special terms on the same instrument: no price mode, no captions.
    ASSERT_TRUE(ChooseIn(FLD_BOOKTYPE, "ST"));
    ASSERT_EQ(Field(FLD_INSTRUMENT), "FUTIRT");
    PressIn(FLD_INSTRUMENT, Qt::Key_Down);
    PressIn(FLD_INSTRUMENT, Qt::Key_Up);
    ASSERT_EQ(Field(FLD_INSTRUMENT), "FUTIRT");
    EXPECT_FALSE(FieldLook(FLD_PRICEMODE).visible);
    for (int l : {LBL_QUOTEPRC, LBL_YIELD, LBL_VALPRC}) EXPECT_FALSE(LabelLook(l).visible) << l;

    // The yield instruments show the yield placeholder.
    for (const char* name : {"FUTIRD", "FUTIRC"}) {
        ASSERT_TRUE(ChooseIn(FLD_INSTRUMENT, name));
        EXPECT_EQ(Field(FLD_YIELD), "YIELD") << name;
        EXPECT_TRUE(FieldLook(FLD_YIELD).visible) << name;
    }
    ASSERT_TRUE(ChooseIn(FLD_INSTRUMENT, "FUTBLN"));
    EXPECT_FALSE(FieldLook(FLD_YIELD).visible);
    ASSERT_TRUE(EscapeOrder());

    // A quick cancellation leaves the price mode and the yield alone.
    PressOnWatch(Qt::Key_F3, Qt::ShiftModifier);
    ASSERT_TRUE(PumpUntil([] { return OrderShown() && Order()->GetRequest() != nullptr; }));
    ASSERT_EQ(Order()->GetRequest()->nAction, kActionQuickCancel);
    const LOOK mode = FieldLook(FLD_PRICEMODE);
    ASSERT_TRUE(ChooseIn(FLD_INSTRUMENT, "FUTIRT"));
    EXPECT_EQ(FieldLook(FLD_PRICEMODE), mode);
    EXPECT_EQ(Field(FLD_SYMBOL), "SYMBOL");
}

TEST_F(CommitTest, ValidityAndTermsShowTheDisclosedQuantityOnlyWhereItMayBeGiven) {
    struct CASE {
        const char* book;
        const char* terms;     // MF/AON chosen first ("" none)
        const char* validity;  // then the validity
        bool disclosedShown;
        LOOK gtdate, gtdays;
    };
    const CASE cases[] = {
        {"ST", "", "GTDT", true, Open("DDMMMYYYY"), Off()},
        {"ST", "", "GTD", true, Off(), Open("DAYS")},  // whole beside the two-digit typing limit
        {"ST", "AON", "GTDT", false, Open("DDMMMYYYY"), Off()},
        {"ST", "", "IOC", false, ShownEmpty(), Off()},
        {"ST", "AON", "DAY", false, ShownEmpty(), Off()},
        {"RL", "", "GTC", true, ShownEmpty(), Off()},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.book) + " " + c.terms + " " + c.validity);
        ASSERT_TRUE(OpenForm(1));
        PressIn(FLD_BOOKTYPE, Qt::Key_Down);
        ASSERT_TRUE(ChooseIn(FLD_BOOKTYPE, c.book));
        if (*c.terms != '\0') { ASSERT_TRUE(ChooseIn(FLD_MFAON, c.terms)); }
        ASSERT_TRUE(ChooseIn(FLD_VALIDITY, c.validity));
        EXPECT_EQ(FieldLook(FLD_DISCLOSED).visible, c.disclosedShown);
        EXPECT_EQ(FieldLook(FLD_GTDATE), c.gtdate);
        EXPECT_EQ(FieldLook(FLD_GTDAYS), c.gtdays);
        EXPECT_EQ(FieldLook(FLD_AUCTIONNO), Off());
        ASSERT_TRUE(EscapeOrder());
    }

    // Minimum fill while the validity is IOC keeps the disclosed quantity hidden; all-or-none
    // hides it; minimum fill with a day order shows it again.
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(ChooseIn(FLD_BOOKTYPE, "ST"));
    ASSERT_TRUE(ChooseIn(FLD_VALIDITY, "IOC"));
    ASSERT_FALSE(FieldLook(FLD_DISCLOSED).visible);
    PressIn(FLD_MFAON, Qt::Key_Down);
    ASSERT_EQ(Field(FLD_MFAON), "AON");
    PressIn(FLD_MFAON, Qt::Key_Down);
    ASSERT_EQ(Field(FLD_MFAON), "MF");
    EXPECT_FALSE(FieldLook(FLD_DISCLOSED).visible);
    EXPECT_EQ(FieldLook(FLD_MFQTY), Open("MF QTY"));
    ASSERT_TRUE(ChooseIn(FLD_VALIDITY, "DAY"));
    EXPECT_TRUE(FieldLook(FLD_DISCLOSED).visible);
    PressIn(FLD_MFAON, Qt::Key_Down);
    ASSERT_EQ(Field(FLD_MFAON), "AON");
    EXPECT_FALSE(FieldLook(FLD_DISCLOSED).visible);
    EXPECT_EQ(FieldLook(FLD_MFQTY), ShownEmpty());
    EXPECT_EQ(FieldLook(FLD_TIME2), Off());
}

TEST_F(CommitTest, AFetchedOrderGivesItsDatesAndClient) {
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(DeliverFetchedOrder(FetchedOrder(), 1));
    // The order's client, locked: a modification cannot change it.
    EXPECT_EQ(Field(FLD_PROCLI), "CLI");
    EXPECT_EQ(FieldLook(FLD_ACCOUNT), LOOK({"CLIVA7", false, true}));
    ASSERT_TRUE(ChooseIn(FLD_BOOKTYPE, "ST"));
    ASSERT_TRUE(ChooseIn(FLD_VALIDITY, "GTDT"));
    EXPECT_EQ(FieldLook(FLD_GTDATE), Open("15JAN2027"));
    ASSERT_TRUE(ChooseIn(FLD_VALIDITY, "GTD"));
    EXPECT_EQ(FieldLook(FLD_GTDAYS), Open("12"));
    EXPECT_EQ(Field(FLD_ACCOUNT), "CLIVA7");
    EXPECT_EQ(Field(FLD_PARTICIPANT), "PARTIVA07");
    EXPECT_EQ(Order()->GetLastAccount(), "CLIVA7");
    EXPECT_EQ(Order()->GetLastParticipant(), "PARTIVA07");
}

TEST_F(CommitTest, TheDefaultQuantityIsTheFixedOneOnlyInModeTwoAndWhenNotZero) {
    struct CASE {
        int16_t mode;
        const char* quantity;
        const char* expected;
    };
    const CASE cases[] = {
        {0, "25", "ORD QTY"}, {1, "25", "ORD QTY"}, {2, "25", "25"}, {2, "0", "ORD QTY"}, {2, "REG LOT", "ORD QTY"},
    };
    ASSERT_TRUE(OpenForm(1));
    for (const CASE& c : cases) {
        ldb_orderdefaults_info& d = gApp.m_OrderDefaults[1];
        d = ldb_orderdefaults_info{};
        d.iValues[0] = c.mode;
        Put(d.cText1, c.quantity);
        EXPECT_EQ(COrderWindow::GetDefaultQuantityText(), c.expected) << c.mode << " " << c.quantity;
        // Committing an instrument puts it into the quantity.
        PressIn(FLD_INSTRUMENT, Qt::Key_Down);
        EXPECT_EQ(Field(FLD_QUANTITY), c.expected) << c.mode << " " << c.quantity;
    }
}

// ---- Escape ----

TEST_F(CommitTest, EscapeResetsTheFormHidesTheWindowAndFreesIt) {
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(ChooseIn(FLD_BOOKTYPE, "SL"));
    PressIn(FLD_QUANTITY, Qt::Key_Escape);
    ASSERT_TRUE(PumpUntil([] { return !OrderShown(); }));
    EXPECT_EQ(Order()->GetState(), 0);
    EXPECT_EQ(Field(FLD_BOOKTYPE), "RL");
    EXPECT_FALSE(FieldLook(FLD_TRIGGER).visible);
    // Free again: the next F2 opens it.
    ASSERT_TRUE(OpenOrder(2));
}

TEST_F(CommitTest, EscapeWhileAnOrdersSlicesAreSentChangesNothing) {
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(ChooseIn(FLD_BOOKTYPE, "SL"));
    gApp.m_Utility.m_bOrderWindowWait.store(1);
    std::vector<LOOK> before = Snapshot();
    PressIn(FLD_QUANTITY, Qt::Key_Escape);
    Settle();
    EXPECT_TRUE(OrderShown());
    EXPECT_EQ(LabelLook(LBL_STATUS_LEFT).text, "Order entry in progress..");
    std::vector<LOOK> after = Snapshot();
    const size_t status = static_cast<size_t>(kOrderFieldCount) + LBL_STATUS_LEFT;
    before[status].text = after[status].text;
    EXPECT_EQ(after, before);
    gApp.m_Utility.m_bOrderWindowWait.store(0);
    EXPECT_TRUE(EscapeOrder());
}

// The host order interface the terminal makes at start-up, with its queue of requests that wait
// for send credit.
class PendingQueueTest : public CommitTest {
protected:
    void SetUp() override {
        logOnAtStart = false;
        CommitTest::SetUp();
        COTHostHelperFO::Install();
        ASSERT_TRUE(LogOn());
        platform::ClearMessageBoxRecords();
        QApplication::setActiveWindow(main->MainWindow());
    }
    void TearDown() override {
        DeleteOTHostHelperFO();
        CommitTest::TearDown();
    }
};

TEST_F(PendingQueueTest, ARequestQueuedForWantOfCreditIsSentAfterAnEscape) {
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    ASSERT_NE(helper, nullptr);
    ASSERT_TRUE(OpenForm(1));
    host.SetAutoCredit(false);
    ASSERT_TRUE(host.SendCredit(0));
    ASSERT_TRUE(PumpUntil([] { return gApp.m_Utility.GetSendCredit(1) == 0; }));
    host.ClearReceived();

    // A request that found no credit waits in the helper's queue (it was reported sent).
    // Built as the terminal builds a request: the header in host order.
    std::vector<uint8_t> request(40, 0);
    const int16_t code = 1710, length = 40;
    std::memcpy(request.data() + 10, &code, sizeof code);
    std::memcpy(request.data() + 38, &length, sizeof length);
    ASSERT_FALSE(gApp.m_Utility.CheckSendCredit(request.data(), &helper->GetPendingQueue(),
                                                static_cast<WORD>(request.size()), 1, TRUE));
    ASSERT_EQ(helper->GetPendingQueue().GetCount(), 1);

    ASSERT_TRUE(EscapeOrder());
    ASSERT_TRUE(host.SendCredit(5));
    ASSERT_TRUE(PumpUntil([&] {
        for (const testhost::ReceivedFrame& f : host.Received())
            if (f.Code() == 1710) return true;
        return false;
    }));
    EXPECT_EQ(helper->GetPendingQueue().GetCount(), 0);
}

TEST_F(CommitTest, ThePriceDecimalsTakeTheContractsDecimalsExceptInTheAuctionBook) {
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(ChooseIn(FLD_INSTRUMENT, "FUTCUR"));
    TypeInto(FLD_SYMBOL, "KORUNA");
    TypeInto(FLD_EXPIRY, gApp.m_Utility.LookupSymbolText("KORUNA"));
    ASSERT_EQ(Field(FLD_SYMBOL), "KORUNA");
    // The decimal part gaining the focus applies the contract's four decimals to both parts.
    TypeInto(FLD_PRICEDEC, "12");
    EXPECT_EQ(Edit(FLD_PRICEDEC)->GetLimitText(), 4);
    EXPECT_EQ(Edit(FLD_TRIGGERDEC)->GetLimitText(), 4);
    TypeInto(FLD_PRICEDEC, "123456");
    EXPECT_EQ(Field(FLD_PRICEDEC), "1234");
    // A contract the database does not know: two.
    TypeInto(FLD_SYMBOL, "NOSUCH");
    TypeInto(FLD_PRICEDEC, "1");
    EXPECT_EQ(Edit(FLD_PRICEDEC)->GetLimitText(), 2);
    // The auction book keys the underlying by its series without an expiry: none here, two.
    TypeInto(FLD_SYMBOL, "KORUNA");
    TypeInto(FLD_PRICEDEC, "1");
    ASSERT_EQ(Edit(FLD_PRICEDEC)->GetLimitText(), 4);
    ASSERT_TRUE(ChooseIn(FLD_BOOKTYPE, "AU"));
    TypeInto(FLD_PRICEDEC, "1");
    EXPECT_EQ(Edit(FLD_PRICEDEC)->GetLimitText(), 2);
}

TEST_F(CommitTest, TheMarketCommitSetsTheRequestsMarket) {
    PressOnWatch(Qt::Key_F3, Qt::ShiftModifier);
    ASSERT_TRUE(PumpUntil([] { return OrderShown() && Order()->GetRequest() != nullptr; }));
    ASSERT_EQ(Order()->GetRequest()->nAction, kActionQuickCancel);
    ASSERT_EQ(Field(FLD_MARKET), "CO");
    // The market field is locked in a quick cancellation: the key goes to it directly.
    ForceKeyIn(FLD_MARKET, Qt::Key_Down);
    EXPECT_EQ(Order()->GetRequest()->nMarket, CAppSession::GetMarketIndex(Field(FLD_MARKET)));
    // A text that names no session gives -1.
    Order()->SetFieldText(FLD_MARKET, "XX");
    Order()->CommitField(FLD_MARKET);
    EXPECT_EQ(Order()->GetRequest()->nMarket, -1);
}

}  // namespace
}  // namespace oetest
