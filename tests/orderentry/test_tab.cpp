// The order window's Tab order, the default texts of its fields and the order record built from
// the form, as the dealer meets them: keys pressed in the window the logon pre-created, against
// the test host's market.
#include <cstring>
#include <functional>
#include <map>
#include <sstream>

#include "core/wire.h"
#include "orders/ordertext.h"
#include "platform/keys.h"
#include "tests/orderentry/live_order.h"
#include "tests/orderentry/orderentry_fixture.h"
#include "wire/orderrequest.h"

namespace oetest {
namespace {

using ordertext::Text;

const char* const kFieldNames[kOrderFieldCount] = {
    "BUYSELL", "BOOKTYPE", "OPENCLOSE", "ORDERTYPE", "INSTRUMENT", "SYMBOL", "SERIES", "EXPIRY", "STRIKE",
    "OPTTYPE", "QUANTITY", "PRICEMODE", "PRICEDEC", "PRICE", "YIELD", "VALIDITY", "GTDATE", "GTDAYS",
    "AUCTIONNO", "DISCLOSED", "TRIGGERDEC", "TRIGGER", "CPID", "SETTLEMENT", "MFAON", "TIME1", "MFQTY",
    "TIME2", "PROCLI", "ACCOUNT", "PARTICIPANT", "REMARKS", "MARKET", "ORDERNO", "BRANCH", "USER"};

std::string NameOf(int field) { return field >= 0 && field < kOrderFieldCount ? kFieldNames[field] : "<none>"; }

// The record's written fields as texts, for a table to name only those it cares about.
std::map<std::string, std::string> Written(const ORDER_INFO& o) {
    std::map<std::string, std::string> m;
    m["action"] = std::to_string(o.nAction);
    m["instrument"] = Text(o.cInstrumentName);
    m["symbol"] = Text(o.cSymbol);
    m["series"] = Text(o.cSeries);
    m["expiry"] = Text(o.cExpiryDate);
    m["strike"] = Text(o.cStrikePrice);
    m["opttype"] = Text(o.cOptionType);
    m["quantity"] = Text(o.cQuantity);
    m["price"] = Text(o.cPrice);
    m["account"] = Text(o.cAccountNumber);
    m["cpid"] = Text(o.cOpBrokerId);
    m["disclosed"] = Text(o.cDisclosedVol);
    m["mfqty"] = Text(o.cMinFillQty);
    m["trigger"] = Text(o.cTriggerPrice);
    m["gtdate"] = Text(o.cGoodTillDate);
    m["gtdays"] = Text(o.cGoodTillDays);
    m["participant"] = Text(o.cParticipant);
    m["remarks"] = Text(o.cOERemarks);
    m["side"] = std::to_string(o.iBuySell);
    m["book"] = std::to_string(o.iBookType);
    m["proclient"] = std::to_string(o.iProClient);
    m["validity"] = std::to_string(o.iValidity);
    m["triggerkind"] = std::to_string(o.iStopLossKind);
    m["fillkind"] = std::to_string(o.iTermsFlag);
    m["settlement"] = std::to_string(o.iAuctionField);
    m["auctionno"] = Text(o.cAuctionNumber);
    m["time1"] = Text(o.cAuctionStartTime);
    m["time2"] = Text(o.cAuctionEndTime);
    m["selection"] = Text(o.cSelectionAccount);
    m["branch"] = Text(o.cBranchId);
    m["user"] = Text(o.cTraderId);
    m["flags4"] = std::string{o.cTradeChar1 ? o.cTradeChar1 : '_', o.cOpenClose ? o.cOpenClose : '_',
                              o.cCoverUncover ? o.cCoverUncover : '_', o.cTradeChar2 ? o.cTradeChar2 : '_'};
    m["orderflags"] = std::to_string(o.iOrderTypeFlags);
    return m;
}

// Only the named entries are compared; a mismatch names its entry.
std::string Differences(const std::map<std::string, std::string>& expected, const ORDER_INFO& o) {
    const auto got = Written(o);
    std::ostringstream out;
    for (const auto& [key, value] : expected) {
        const auto it = got.find(key);
        if (it == got.end()) out << key << ": unknown; ";
        else if (it->second != value) out << key << ": \"" << it->second << "\" not \"" << value << "\"; ";
    }
    return out.str();
}

class TabTest : public OrderEntryFixture {
protected:
    void TearDown() override {
        gApp.m_bOrderPriceFocus = 0;
        gApp.m_MarketSession[0].m_bActive.Store(0);
        gApp.m_MarketSession[1].m_bActive.Store(1);
        OrderEntryFixture::TearDown();
    }
    // F1 or F2 on the watch onto the form the last Escape reset.
    bool OpenForm(int side) { return OpenOrder(side) && EscapeOrder() && OpenOrder(side); }
    bool OpenQuickCancel() {
        PressOnWatch(Qt::Key_F3, Qt::ShiftModifier);
        return PumpUntil([] { return OrderShown() && Order()->GetRequest() != nullptr; }) &&
               Order()->GetRequest()->nAction == kActionQuickCancel;
    }
    static CWidgetWnd* Control(int field) { return Order()->GetControl(field); }
    static bool Enabled(int field) { return Control(field)->IsWindowEnabled() != 0; }
    static bool Visible(int field) { return Control(field)->IsWindowVisible() != 0; }
    // A list field stepped down, then up, until it shows the text (a list need not wrap).
    static bool Choose(int field, const std::string& text) {
        if (ChooseIn(field, text)) return true;
        for (int i = 0; i < 40 && Field(field) != text; ++i) PressIn(field, Qt::Key_Up);
        return Field(field) == text;
    }
    // A futures form whose instrument was committed (the reset leaves the price mode shown).
    static bool Futures() {
        PressIn(FLD_INSTRUMENT, Qt::Key_Down);
        return Choose(FLD_INSTRUMENT, "FUTBLN") && !Visible(FLD_PRICEMODE);
    }
    // The dealer types over the field's text; "" empties it with Backspace once the field has
    // taken the focus (its focus notification may write the text back).
    static void Type(int field, const std::string& text) {
        if (!text.empty()) {
            TypeInto(field, text);
            return;
        }
        Control(field)->SetFocus();
        platform::PumpMessages();
        Control(field)->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
        PressIn(field, Qt::Key_Backspace);
    }
    // Tab (or Shift+Tab) in a field that has the focus; the field that has it afterwards. Shift
    // is held until the window has read the key, as a dealer's hand holds it.
    static int TabFrom(int field, bool backwards) {
        Control(field)->SetFocus();
        platform::PumpMessages();
        if (!dealerkeys::PressTab(Control(field)->GetSafeWidget(), backwards, [] { Settle(); })) return -1;
        return FocusedField();
    }
    // A key, or text typed over the field's own, where the focus is: the keyboard alone.
    static void Key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, k, m);
        platform::PumpMessages();
        Settle();
    }
    static void TypeHere(const std::string& text) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w, QString::fromStdString(text));
        platform::PumpMessages();
    }
    // Walks with Tab to the field, at most a form's length of steps.
    static bool TabTo(int field) {
        for (int i = 0; i < kOrderFieldCount && !Focused(field); ++i) Key(Qt::Key_Tab);
        return Focused(field);
    }
    static int FocusedField() {
        for (int f = 0; f < kOrderFieldCount; ++f)
            if (Focused(f)) return f;
        return -1;
    }
    // What the quick cancellation's own layout opens: the market and the side, and the branch and
    // the user as the user type allows.
    static void QuickForm(bool branch, bool user) {
        for (int f : {FLD_MARKET, FLD_BUYSELL, FLD_BRANCH, FLD_USER}) Order()->ShowField(f, true);
        Order()->OpenField(FLD_MARKET, true);
        Order()->OpenField(FLD_BUYSELL, true);
        Order()->OpenField(FLD_BRANCH, branch);
        Order()->OpenField(FLD_USER, user);
    }
    static std::string Centre() { return Order()->GetLabel(LBL_STATUS_CENTRE)->GetWindowTextString(); }
};

// ---- the Tab order ----

struct TAB_CASE {
    const char* name;
    int priceFocus;                     // the order-price focus setting
    std::function<bool(TabTest&)> set;  // the form before the key, by the dealer's keys
    int from;
    bool backwards;
    int expected;
};

TEST_F(TabTest, TheNormalFormFollowsItsJumpTablesByDirectionAndPriceFocus) {
    const auto plain = [](TabTest&) { return Futures(); };
    const auto book = [](const char* name) {
        return [name](TabTest&) { return Futures() && Choose(FLD_BOOKTYPE, name); };
    };
    const auto rateFutures = [](TabTest&) { return Choose(FLD_INSTRUMENT, "FUTIRT") && Visible(FLD_PRICEMODE); };
    const auto client = [](TabTest&) { return Futures() && Choose(FLD_PROCLI, "CLI"); };
    // Keypad "/" in the integer part: the price reads "MARKET" and the integer part hides.
    const auto market = [](bool rate) {
        return [rate](TabTest&) {
            if (!(rate ? Choose(FLD_INSTRUMENT, "FUTIRT") : Futures())) return false;
            Order()->GetControl(FLD_PRICE)->SetFocus();
            PressIn(FLD_PRICE, Qt::Key_Slash, Qt::KeypadModifier);
            return Field(FLD_PRICEDEC) == "MARKET" && !Visible(FLD_PRICE);
        };
    };
    const TAB_CASE cases[] = {
        // Forwards: into the integer part with setting 0, the decimal part with 1.
        {"quantity, setting 0", 0, plain, FLD_QUANTITY, false, FLD_PRICE},
        {"quantity, setting 1", 1, plain, FLD_QUANTITY, false, FLD_PRICEDEC},
        {"quantity, price mode shown", 0, rateFutures, FLD_QUANTITY, false, FLD_PRICEMODE},
        {"quantity, setting 0, MARKET", 0, market(false), FLD_QUANTITY, false, FLD_PRICEDEC},
        {"price mode, setting 0", 0, rateFutures, FLD_PRICEMODE, false, FLD_PRICE},
        {"price mode, setting 0, MARKET", 0, market(true), FLD_PRICEMODE, false, FLD_PRICEDEC},
        {"price mode, setting 1", 1, rateFutures, FLD_PRICEMODE, false, FLD_PRICEDEC},
        {"price", 0, plain, FLD_PRICE, false, FLD_PRICEDEC},
        {"price decimals", 0, plain, FLD_PRICEDEC, false, FLD_VALIDITY},
        {"validity, stop loss, setting 0", 0, book("SL"), FLD_VALIDITY, false, FLD_TRIGGER},
        {"validity, stop loss, setting 1", 1, book("SL"), FLD_VALIDITY, false, FLD_TRIGGERDEC},
        {"trigger", 0, book("SL"), FLD_TRIGGER, false, FLD_TRIGGERDEC},
        {"trigger decimals", 0, book("SL"), FLD_TRIGGERDEC, false, FLD_MFAON},
        // The trigger is hidden in the regular lot: the base's choice stands.
        {"validity, regular lot, setting 0", 0, plain, FLD_VALIDITY, false, FLD_DISCLOSED},
        // Backwards.
        {"back from price decimals", 0, plain, FLD_PRICEDEC, true, FLD_PRICE},
        {"back from price decimals, price mode shown", 1, rateFutures, FLD_PRICEDEC, true, FLD_PRICE},
        {"back from price decimals, MARKET", 0, market(false), FLD_PRICEDEC, true, FLD_QUANTITY},
        {"back from price decimals, MARKET, price mode shown", 0, market(true), FLD_PRICEDEC, true, FLD_PRICEMODE},
        {"back from price", 0, plain, FLD_PRICE, true, FLD_QUANTITY},
        {"back from price, price mode shown", 0, rateFutures, FLD_PRICE, true, FLD_PRICEMODE},
        {"back from validity", 1, plain, FLD_VALIDITY, true, FLD_PRICEDEC},
        {"back from trigger", 0, book("SL"), FLD_TRIGGER, true, FLD_VALIDITY},
        {"back from trigger decimals", 0, book("SL"), FLD_TRIGGERDEC, true, FLD_TRIGGER},
        {"back from MF/AON", 0, book("SL"), FLD_MFAON, true, FLD_TRIGGERDEC},
        // The side is locked: the book type goes back to the account type, or the participant.
        {"back from book type, PRO", 0, plain, FLD_BOOKTYPE, true, FLD_PROCLI},
        {"back from book type, CLI", 0, client, FLD_BOOKTYPE, true, FLD_PARTICIPANT},
    };
    for (const TAB_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        gApp.m_bOrderPriceFocus = c.priceFocus;
        ASSERT_TRUE(OpenForm(1));
        ASSERT_TRUE(c.set(*this));
        EXPECT_EQ(NameOf(TabFrom(c.from, c.backwards)), NameOf(c.expected));
        ASSERT_TRUE(EscapeOrder());
    }
}

TEST_F(TabTest, AQuickCancellationFollowsItsOwnJumpTables) {
    // The quick cancellation's own layout opens the market, side, branch and user fields; the
    // test opens them as it would.
    struct CASE {
        const char* name;
        bool branch, user;  // opened
        int from;
        bool backwards;
        int expected;
    };
    const CASE cases[] = {
        {"market", false, false, FLD_MARKET, false, FLD_BOOKTYPE},
        {"book type, branch open", true, true, FLD_BOOKTYPE, false, FLD_BRANCH},
        {"book type, user open", false, true, FLD_BOOKTYPE, false, FLD_USER},
        {"book type, neither", false, false, FLD_BOOKTYPE, false, FLD_PROCLI},
        {"user", true, true, FLD_USER, false, FLD_PROCLI},
        {"account type, account locked", false, false, FLD_PROCLI, false, FLD_INSTRUMENT},
        {"option type", false, false, FLD_OPTTYPE, false, FLD_BUYSELL},
        {"side", false, false, FLD_BUYSELL, false, FLD_MARKET},
        {"back from side", false, false, FLD_BUYSELL, true, FLD_OPTTYPE},
        {"back from instrument", false, false, FLD_INSTRUMENT, true, FLD_PROCLI},
        {"back from market", false, false, FLD_MARKET, true, FLD_BUYSELL},
        {"back from book type", false, false, FLD_BOOKTYPE, true, FLD_MARKET},
        {"back from account type, user open", true, true, FLD_PROCLI, true, FLD_USER},
        {"back from account type, branch open", true, false, FLD_PROCLI, true, FLD_BRANCH},
        {"back from account type, neither", false, false, FLD_PROCLI, true, FLD_BOOKTYPE},
        {"back from user, branch locked", false, true, FLD_USER, true, FLD_BOOKTYPE},
        {"back from branch", true, true, FLD_BRANCH, true, FLD_BOOKTYPE},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenQuickCancel());
        QuickForm(c.branch, c.user);
        EXPECT_EQ(NameOf(TabFrom(c.from, c.backwards)), NameOf(c.expected));
        ASSERT_TRUE(EscapeOrder());
    }
}

// Shift+F2 lays the window out as the order-number form: the market and the order number take
// the focus from each other both ways.
TEST_F(TabTest, TheOrderNumberFormGoesRoundItsMarketAndOrderNumber) {
    struct CASE {
        int from;
        bool backwards;
        int expected;
    };
    const CASE cases[] = {{FLD_ORDERNO, false, FLD_MARKET},
                          {FLD_ORDERNO, true, FLD_MARKET},
                          {FLD_MARKET, true, FLD_ORDERNO},
                          {FLD_MARKET, false, FLD_ORDERNO}};
    PressOnWatch(Qt::Key_F2, Qt::ShiftModifier);
    ASSERT_TRUE(PumpUntil([] { return OrderShown() && Order()->GetRequest() != nullptr; }));
    ASSERT_EQ(Order()->GetRequest()->nAction, kActionOrderModify);
    ASSERT_TRUE(Enabled(FLD_MARKET) && Enabled(FLD_ORDERNO));
    for (const CASE& c : cases) {
        SCOPED_TRACE(NameOf(c.from) + (c.backwards ? " backwards" : " forwards"));
        EXPECT_EQ(NameOf(TabFrom(c.from, c.backwards)), NameOf(c.expected));
    }
    // Nothing was typed into either field on the way.
    EXPECT_EQ(Field(FLD_MARKET), "CO");
    EXPECT_EQ(Field(FLD_ORDERNO), "");
}

// A corporate manager's quick cancellation opens the branch and the user: left empty, each takes
// back the text its user type gives it, and the other keeps what was typed into it.
class ManagerTabTest : public TabTest {
protected:
    void SetUp() override {
        logOnAtStart = false;
        TabTest::SetUp();
        host.AddLogonUser(kUser, "Deal@025", 4, "M0001", 1, "CORP USER");
        ASSERT_TRUE(LogOn());
        platform::ClearMessageBoxRecords();
        QApplication::setActiveWindow(main->MainWindow());
    }
};

TEST_F(ManagerTabTest, AnEmptiedBranchOrUserTakesItsTextBack) {
    ASSERT_TRUE(OpenQuickCancel());
    ASSERT_TRUE(Enabled(FLD_BRANCH) && Enabled(FLD_USER));
    Type(FLD_BRANCH, "");
    EXPECT_EQ(NameOf(TabFrom(FLD_BRANCH, false)), "USER");
    EXPECT_EQ(Field(FLD_BRANCH), "BRID");
    Type(FLD_USER, "");
    EXPECT_EQ(NameOf(TabFrom(FLD_USER, true)), "BRANCH");
    EXPECT_EQ(Field(FLD_USER), "USER");
    // A typed branch stays when the user is left empty, and the other way round: either put back
    // to its text would widen the cancellation to every branch or user.
    Type(FLD_BRANCH, "12");
    Type(FLD_USER, "");
    EXPECT_EQ(NameOf(TabFrom(FLD_USER, false)), "PROCLI");
    EXPECT_EQ(Field(FLD_USER), "USER");
    EXPECT_EQ(Field(FLD_BRANCH), "12");
    Type(FLD_USER, "17");
    Type(FLD_BRANCH, "");
    EXPECT_EQ(NameOf(TabFrom(FLD_BRANCH, false)), "USER");
    EXPECT_EQ(Field(FLD_BRANCH), "BRID");
    EXPECT_EQ(Field(FLD_USER), "17");
}

TEST_F(TabTest, AuctionBookAndAuctionNumberTakeTheFocusFromEachOther) {
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(Choose(FLD_BOOKTYPE, "AU"));
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "Shift+Tab" : "Tab");
        EXPECT_EQ(NameOf(TabFrom(FLD_BOOKTYPE, backwards)), "AUCTIONNO");
        EXPECT_EQ(NameOf(TabFrom(FLD_AUCTIONNO, backwards)), "BOOKTYPE");
    }
    ASSERT_TRUE(EscapeOrder());
    // Not in a quick cancellation: there the book type moves on to the account type.
    ASSERT_TRUE(OpenQuickCancel());
    QuickForm(false, false);
    ASSERT_TRUE(Choose(FLD_BOOKTYPE, "AU"));
    EXPECT_EQ(NameOf(TabFrom(FLD_BOOKTYPE, false)), "PROCLI");
}

TEST_F(TabTest, AFieldLeftEmptyTakesItsDefaultText) {
    struct CASE {
        const char* book;
        const char* symbol;  // typed first ("" none), with its instrument and expiry
        int field;
        const char* expected;
    };
    const CASE cases[] = {
        {"RL", "KORUNA", FLD_PRICEDEC, "0000"},  // a symbol of four decimals
        {"RL", "", FLD_QUANTITY, "ORD QTY"},
        {"RL", "", FLD_PRICE, "0000000"},
        {"RL", "AURIVA", FLD_PRICEDEC, "00"},
        {"RL", "", FLD_SYMBOL, "SYMBOL"},
        {"RL", "", FLD_EXPIRY, "DDMMMYYYY"},
        {"RL", "", FLD_DISCLOSED, "DISCLOSED"},
        {"SL", "", FLD_TRIGGER, "0000000"},
        {"SL", "AURIVA", FLD_TRIGGERDEC, "00"},
        {"ST", "", FLD_MFQTY, "MF QTY"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(NameOf(c.field));
        ASSERT_TRUE(OpenForm(1));
        ASSERT_TRUE(Choose(FLD_BOOKTYPE, c.book));
        if (*c.symbol != '\0') {
            ASSERT_TRUE(Choose(FLD_INSTRUMENT, c.symbol == std::string("KORUNA") ? "FUTCUR" : "FUTBLN"));
            Type(FLD_SYMBOL, c.symbol);
            Type(FLD_EXPIRY, gApp.m_Utility.LookupSymbolText(c.symbol));
        }
        Type(c.field, "");
        ASSERT_EQ(Field(c.field), "");
        TabFrom(c.field, false);
        EXPECT_EQ(Field(c.field), c.expected);
        ASSERT_TRUE(EscapeOrder());
    }
}

TEST_F(TabTest, AnAccountLeftEmptyIsRefusedAndTheFocusGoesToTheParticipantOrTheAccountType) {
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "Shift+Tab" : "Tab");
        ASSERT_TRUE(OpenForm(1));
        ASSERT_TRUE(Choose(FLD_PROCLI, "CLI"));
        ASSERT_TRUE(Enabled(FLD_ACCOUNT) && Enabled(FLD_PARTICIPANT));
        Type(FLD_ACCOUNT, "");
        EXPECT_EQ(NameOf(TabFrom(FLD_ACCOUNT, backwards)), backwards ? "PROCLI" : "PARTICIPANT");
        EXPECT_EQ(Field(FLD_ACCOUNT), "ACCOUNT");
        EXPECT_EQ(Centre(), "Account no must be Entered.");
        EXPECT_TRUE(Boxes().empty());
        ASSERT_TRUE(EscapeOrder());
    }
    // An account the client master does not hold is checked without a question.
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(Choose(FLD_PROCLI, "CLI"));
    Type(FLD_ACCOUNT, "NOSUCHAC");
    EXPECT_EQ(NameOf(TabFrom(FLD_ACCOUNT, false)), "PARTICIPANT");
    EXPECT_EQ(Centre().substr(0, 34), "Account Number not present in the ");
    EXPECT_TRUE(Boxes().empty());
}

// ---- the order record ----

enum class MARKETS { Co, Both, CmOnly };

struct RECORD_CASE {
    const char* name;
    MARKETS markets;
    std::function<bool(TabTest&)> fill;  // the dealer's keys on a fresh buy form
    std::map<std::string, std::string> expected;
};

TEST_F(TabTest, TheOrderRecordCopiesAndTranslatesTheForm) {
    using T = TabTest;
    const RECORD_CASE cases[] = {
        {"futures contract, limit price", MARKETS::Co,
         [](T&) {
             Type(FLD_SYMBOL, "AURIVA");
             Type(FLD_QUANTITY, "20");
             Type(FLD_PRICE, "1234");
             Type(FLD_PRICEDEC, "5");
             return true;
         },
         {{"action", "5"}, {"instrument", "FUTBLN"}, {"symbol", "AURIVA"}, {"series", "XX"}, {"expiry", "DDMMMYYYY"},
          {"strike", "-1"}, {"opttype", "XX"}, {"quantity", "20"}, {"price", "1234.5"}, {"side", "1"}, {"book", "1"},
          {"validity", "1"}, {"proclient", "1"}, {"account", "M0001"}, {"participant", "M0001"},
          {"disclosed", "DISCLOSED"}, {"flags4", "_OU_"}, {"orderflags", "0"}, {"triggerkind", "0"},
          {"remarks", "REMARKS"}}},
        {"market price", MARKETS::Co,
         [](T&) {
             Type(FLD_PRICE, "250");
             PressIn(FLD_PRICE, Qt::Key_Slash, Qt::KeypadModifier);
             return Field(FLD_PRICEDEC) == "MARKET";
         },
         {{"price", "MARKET"}}},
        {"an empty decimal part ends the price in the point", MARKETS::Co,
         [](T&) {
             Type(FLD_PRICE, "250");
             Type(FLD_PRICEDEC, "");
             return true;
         },
         {{"price", "250."}}},
        {"option contract", MARKETS::Co,
         [](T&) {
             if (!Choose(FLD_INSTRUMENT, "OPTIDX")) return false;
             Type(FLD_STRIKE, "1050");
             return true;
         },
         {{"instrument", "OPTIDX"}, {"series", "XX"}, {"expiry", "DDMMMYYYY"}, {"strike", "1050"}, {"opttype", "CA"}}},
        {"cash contract", MARKETS::CmOnly,
         [](T&) {
             if (!Choose(FLD_INSTRUMENT, "EQUITY") || !Enabled(FLD_SERIES)) return false;
             Type(FLD_SERIES, "EQ");
             return true;
         },
         {{"instrument", "EQUITY"}, {"series", "EQ"}, {"expiry", "-1"}, {"strike", "-1"}, {"opttype", "XX"}}},
        {"stop loss", MARKETS::Co,
         [](T&) {
             if (!Choose(FLD_BOOKTYPE, "SL")) return false;
             Type(FLD_TRIGGER, "101");
             Type(FLD_TRIGGERDEC, "25");
             return true;
         },
         {{"book", "3"}, {"trigger", "101.25"}, {"triggerkind", "4"}, {"disclosed", ""}, {"fillkind", "2"},
          {"mfqty", "MF QTY"}}},
        // The decimals typed travel with the market-if-touched trigger too.
        {"market if touched", MARKETS::Co,
         [](T&) {
             if (!Choose(FLD_BOOKTYPE, "MT")) return false;
             Type(FLD_TRIGGER, "101");
             Type(FLD_TRIGGERDEC, "25");
             return true;
         },
         {{"book", "10"}, {"trigger", "101.25"}, {"triggerkind", "0"}}},
        {"special terms, all or none, good till days", MARKETS::Co,
         [](T&) {
             if (!Choose(FLD_BOOKTYPE, "ST") || !Choose(FLD_MFAON, "AON") || !Choose(FLD_VALIDITY, "GTD")) return false;
             Type(FLD_GTDAYS, "12");
             return true;
         },
         {{"book", "2"}, {"fillkind", "1"}, {"mfqty", ""}, {"validity", "5"}, {"gtdays", "12"}, {"gtdate", ""}}},
        {"negotiated", MARKETS::Co,
         [](T&) {
             if (!Choose(FLD_BOOKTYPE, "NT")) return false;
             Type(FLD_CPID, "BRKIV");
             return Choose(FLD_VALIDITY, "DAY");
         },
         {{"book", "4"}, {"cpid", "BRKIV"}, {"disclosed", ""}}},
        {"auction", MARKETS::Co, [](T&) { return Choose(FLD_BOOKTYPE, "AU"); },
         {{"book", "7"}, {"validity", "1"}, {"flags4", "_0U_"}, {"remarks", ""}, {"fillkind", "0"},
          {"auctionno", "AU NO"}, {"time1", "05:00"}, {"time2", "10:00"}}},
        {"cash client order, book-or-cancel, cover order", MARKETS::Both,
         [](T&) {
             return Choose(FLD_INSTRUMENT, "EQUITY") && Choose(FLD_VALIDITY, "BOC") && Choose(FLD_ORDERTYPE, "COL") &&
                    Choose(FLD_PROCLI, "CLI");
         },
         {{"validity", "1"}, {"orderflags", "3"}, {"proclient", "2"}}},
        // Priced as a yield, the order goes at the quote that yield gives; without one, at none.
        {"rate futures priced as a yield", MARKETS::Co,
         [](T&) {
             if (!Choose(FLD_INSTRUMENT, "FUTIRT") || !Choose(FLD_PRICEMODE, "YD")) return false;
             Type(FLD_SYMBOL, "TBILIVA");
             Type(FLD_EXPIRY, gApp.m_Utility.LookupSymbolText("TBILIVA"));
             Type(FLD_PRICE, "5");
             Type(FLD_PRICEDEC, "00");
             return true;
         },
         {{"instrument", "FUTIRT"}, {"price", "95.10"}}},
        {"rate futures priced as a yield without a quote", MARKETS::Co,
         [](T&) { return Choose(FLD_INSTRUMENT, "FUTIRT") && Choose(FLD_PRICEMODE, "YD"); },
         {{"instrument", "FUTIRT"}, {"price", ""}}},
    };
    for (const RECORD_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        gApp.m_MarketSession[0].m_bActive.Store(c.markets == MARKETS::Co ? 0 : 1);
        gApp.m_MarketSession[1].m_bActive.Store(c.markets == MARKETS::CmOnly ? 0 : 1);
        // The current market names the contract of an empty request.
        gApp.m_nMarket = c.markets == MARKETS::CmOnly ? 0 : 1;
        ASSERT_TRUE(OpenForm(1));
        ASSERT_TRUE(c.fill(*this));
        ORDER_INFO o;
        std::memset(&o, 0x5A, sizeof o);
        Order()->BuildOrderInfo(&o);
        EXPECT_EQ(Differences(c.expected, o), "");
        // Nothing beyond what the form gives: the record's other fields stay zero.
        EXPECT_EQ(o.lToken, 0);
        EXPECT_EQ(o.dOrderNumber, 0.0);
        EXPECT_EQ(Text(o.cPan), "");
        ASSERT_TRUE(EscapeOrder());
        gApp.m_MarketSession[0].m_bActive.Store(0);
        gApp.m_MarketSession[1].m_bActive.Store(1);
        gApp.m_nMarket = 1;
    }
}

TEST_F(TabTest, AQuickCancellationWithEveryListOnAllSelectsEverything) {
    ASSERT_TRUE(OpenQuickCancel());
    QuickForm(false, false);
    ASSERT_TRUE(Choose(FLD_BOOKTYPE, "ALL"));
    ASSERT_TRUE(Choose(FLD_BUYSELL, "ALL"));
    ASSERT_TRUE(Choose(FLD_PROCLI, "ALL"));
    ORDER_INFO o;
    std::memset(&o, 0x5A, sizeof o);
    Order()->BuildQuickCancelCriteria(&o);
    EXPECT_EQ(Differences({{"action", "6"},
                           {"book", "8"},
                           {"side", "3"},
                           {"proclient", "4"},
                           {"flags4", "0000"},
                           {"symbol", "SYMBOL"},
                           {"expiry", "DDMMMYYYY"},
                           {"selection", "ACCOUNT"},
                           {"price", ""},
                           {"quantity", ""}},
                          o),
              "");
}

// ---- keypad "*" ----

TEST_F(TabTest, KeypadStarPutsTheDefaultsBackExceptInAQuickCancellation) {
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(Futures());
    ASSERT_TRUE(Choose(FLD_BOOKTYPE, "ST"));
    ASSERT_TRUE(Choose(FLD_INSTRUMENT, "FUTIRD"));
    Type(FLD_SYMBOL, "DEBTIVA");
    Type(FLD_QUANTITY, "4000");
    Type(FLD_PRICE, "98");
    Type(FLD_PRICEDEC, "5");
    ASSERT_TRUE(Choose(FLD_PROCLI, "CLI"));
    Type(FLD_ACCOUNT, "CLIVA7");
    ASSERT_TRUE(Visible(FLD_YIELD));
    // The remarks are hidden on a derivatives form: whatever they hold stays.
    ASSERT_FALSE(Visible(FLD_REMARKS));
    Order()->SetFieldText(FLD_REMARKS, "KEPT");

    // Pressed in the quantity field, the key reaches the application's table and the window.
    PressIn(FLD_QUANTITY, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(Field(FLD_BOOKTYPE), "RL");
    EXPECT_EQ(Field(FLD_INSTRUMENT), "FUTBLN");
    EXPECT_EQ(Field(FLD_SYMBOL), "SYMBOL");
    EXPECT_EQ(Field(FLD_QUANTITY), "ORD QTY");
    EXPECT_EQ(Field(FLD_PRICE), "0000000");
    EXPECT_EQ(Field(FLD_PRICEDEC), "00");
    EXPECT_EQ(Field(FLD_PROCLI), "PRO");
    EXPECT_TRUE(Enabled(FLD_PROCLI));
    EXPECT_EQ(Field(FLD_ACCOUNT), "M0001");
    EXPECT_EQ(Field(FLD_PARTICIPANT), "M0001");
    EXPECT_FALSE(Enabled(FLD_ACCOUNT) || Enabled(FLD_PARTICIPANT));
    EXPECT_FALSE(Visible(FLD_YIELD) || Visible(FLD_PRICEMODE));
    EXPECT_TRUE(Visible(FLD_PRICE) && Visible(FLD_PRICEDEC));
    EXPECT_EQ(Field(FLD_REMARKS), "KEPT");
    EXPECT_FALSE(Visible(FLD_REMARKS));
    // The regular lot's layout is back: no minimum fill quantity to type.
    EXPECT_FALSE(Enabled(FLD_MFQTY));
    ASSERT_TRUE(EscapeOrder());

    // From the auction number the focus goes to the book type.
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(Choose(FLD_BOOKTYPE, "AU"));
    Control(FLD_AUCTIONNO)->SetFocus();
    PressIn(FLD_AUCTIONNO, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(Field(FLD_BOOKTYPE), "RL");
    EXPECT_TRUE(Focused(FLD_BOOKTYPE));
    ASSERT_TRUE(EscapeOrder());

    ASSERT_TRUE(OpenQuickCancel());
    QuickForm(false, false);
    Type(FLD_SYMBOL, "AURIVA");
    ASSERT_TRUE(Choose(FLD_PROCLI, "CLI"));
    const std::string book = Field(FLD_BOOKTYPE);
    PressIn(FLD_SYMBOL, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(Field(FLD_SYMBOL), "AURIVA");
    EXPECT_EQ(Field(FLD_PROCLI), "CLI");
    EXPECT_EQ(Field(FLD_BOOKTYPE), book);
}

// ---- the dealer's keys only ----

TEST_F(TabTest, AnOrderTypedWithTheKeyboardAloneEndsInARecordOfTheTypedValues) {
    // F1 on the watch, then only keys in the order window: the focus walks with Tab and the main
    // Enter key; nothing is clicked and no field is set by the test.
    // The dealer's setting: prices are entered from the integer part.
    gApp.m_bOrderPriceFocus = 0;
    ASSERT_TRUE(OpenForm(1));
    // The opening leaves the focus in the book type.
    ASSERT_TRUE(Focused(FLD_BOOKTYPE));
    Key(Qt::Key_Down);  // ST
    ASSERT_EQ(Field(FLD_BOOKTYPE), "ST");
    ASSERT_TRUE(TabTo(FLD_INSTRUMENT));
    Key(Qt::Key_Down);
    while (Field(FLD_INSTRUMENT) != "FUTBLN") Key(Qt::Key_Up);
    ASSERT_TRUE(TabTo(FLD_SYMBOL));
    TypeHere("AURIVA");
    ASSERT_TRUE(TabTo(FLD_QUANTITY));
    TypeHere("30");
    // The main Enter key moves on like Tab: from the quantity into the integer part.
    Key(Qt::Key_Return);
    ASSERT_TRUE(Focused(FLD_PRICE));
    TypeHere("1234");
    Key(Qt::Key_Tab);
    ASSERT_TRUE(Focused(FLD_PRICEDEC));
    TypeHere("75");
    Key(Qt::Key_Tab);
    ASSERT_TRUE(Focused(FLD_VALIDITY));
    Key(Qt::Key_Down);
    ASSERT_EQ(Field(FLD_VALIDITY), "IOC");
    ASSERT_TRUE(TabTo(FLD_MFAON));
    Key(Qt::Key_Down);  // AON
    ASSERT_EQ(Field(FLD_MFAON), "AON");
    const int defaults = Order()->defaultActions;
    // The keypad Enter key runs the default action, which builds the record.
    Key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(Order()->defaultActions, defaults + 1);

    ORDER_INFO o{};
    Order()->BuildOrderInfo(&o);
    EXPECT_EQ(Differences({{"action", "5"},
                           {"side", "1"},
                           {"book", "2"},
                           {"instrument", "FUTBLN"},
                           {"symbol", "AURIVA"},
                           {"quantity", "30"},
                           {"price", "1234.75"},
                           {"validity", "2"},
                           {"fillkind", "1"},
                           {"proclient", "1"},
                           {"account", "M0001"}},
                          o),
              "");
}

// The same walk into a live window: the order typed with the keys alone reaches the host as typed.
using KeyboardEntryTest = LiveOrderEntry<TabTest>;

// The host's auction details reopen an auction order with its account type open: Tab leaves the
// account type and the participant for the order's own fields.
TEST_F(KeyboardEntryTest, TheAuctionDetailsFormTabsFromTheAccountToTheOrder) {
    testhost::HostAuction auction;
    auction.number = 42;
    auction.symbol = "AURIVA";
    host.AddAuction(auction);
    AddClientAccount("CLIVA1", "", "AAAPL1234C");
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(OnContract("FUTBLN", "AURIVA"));
    ASSERT_TRUE(Choose(FLD_BOOKTYPE, "AU"));
    TypeInto(FLD_AUCTIONNO, "42");
    PressIn(FLD_AUCTIONNO, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(PumpUntil([] { return Order()->GetState() == 3 && Enabled(FLD_PROCLI); }));
    ASSERT_EQ(Field(FLD_BOOKTYPE), "AU");
    ASSERT_TRUE(Enabled(FLD_ORDERTYPE));
    ASSERT_EQ(Field(FLD_PROCLI), "PRO");
    EXPECT_EQ(NameOf(TabFrom(FLD_PROCLI, false)), "ORDERTYPE");
    ASSERT_TRUE(Choose(FLD_PROCLI, "CLI"));
    EXPECT_EQ(NameOf(TabFrom(FLD_PROCLI, false)), "ACCOUNT");
    Type(FLD_ACCOUNT, "CLIVA1");
    ASSERT_TRUE(Enabled(FLD_PARTICIPANT));
    EXPECT_EQ(NameOf(TabFrom(FLD_PARTICIPANT, false)), "ORDERTYPE");
}

TEST_F(KeyboardEntryTest, AnOrderTypedWithTheKeyboardAloneReachesTheHostAsTyped) {
    gApp.m_bOrderPriceFocus = 0;
    ASSERT_TRUE(OpenForm(2));
    ASSERT_TRUE(Focused(FLD_BOOKTYPE));
    ASSERT_TRUE(TabTo(FLD_INSTRUMENT));
    for (int i = 0; i < 20 && Field(FLD_INSTRUMENT) != "FUTBLN"; ++i) Key(Qt::Key_Down);
    ASSERT_EQ(Field(FLD_INSTRUMENT), "FUTBLN");
    ASSERT_TRUE(TabTo(FLD_SYMBOL));
    TypeHere("AURIVA");
    ASSERT_TRUE(TabTo(FLD_EXPIRY));
    TypeHere(gApp.m_Utility.LookupSymbolText("AURIVA"));
    ASSERT_TRUE(TabTo(FLD_QUANTITY));
    TypeHere("30");
    Key(Qt::Key_Return);
    ASSERT_TRUE(Focused(FLD_PRICE));
    TypeHere("101");
    Key(Qt::Key_Tab);
    ASSERT_TRUE(Focused(FLD_PRICEDEC));
    TypeHere("00");
    Key(Qt::Key_Tab);
    ASSERT_TRUE(Focused(FLD_VALIDITY));
    Key(Qt::Key_Down);
    ASSERT_EQ(Field(FLD_VALIDITY), "IOC");
    Key(Qt::Key_Enter, Qt::KeypadModifier);

    ASSERT_TRUE(PumpUntil([&] { return !NewOrders().empty(); }))
        << Order()->GetLabel(LBL_STATUS_CENTRE)->GetWindowTextString();
    const testhost::Bytes r = NewOrders().front();
    const auto be32 = [&r](int at) { return static_cast<int32_t>(ReadBE32(r.data() + at)); };
    const auto be16 = [&r](int at) { return static_cast<int16_t>(ReadBE16(r.data() + at)); };
    const auto chars = [&r](int at, size_t n) { return std::string(reinterpret_cast<const char*>(r.data() + at), n); };
    EXPECT_EQ(chars(orderreq::kInstrument, 6), "FUTBLN");
    EXPECT_EQ(chars(orderreq::kSymbol, 10), "AURIVA    ");
    EXPECT_EQ(be16(orderreq::kBuySell), 2);
    EXPECT_EQ(be16(orderreq::kBook), 1);
    EXPECT_EQ(be32(orderreq::kVolume), 30);
    EXPECT_EQ(be32(orderreq::kPrice), 10100);
    const uint16_t flags = static_cast<uint16_t>(r[orderreq::kFlags] | r[orderreq::kFlags + 1] << 8);
    EXPECT_TRUE(flags & orderreq::kFlagIoc);
    EXPECT_FALSE(flags & orderreq::kFlagDay);
    EXPECT_EQ(chars(orderreq::kPan, 10), "PROPAN0001");
    EXPECT_EQ(Order()->GetState(), 6);
}

}  // namespace
}  // namespace oetest
