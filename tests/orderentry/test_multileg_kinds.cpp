// The multi-leg order window's kinds and leg defaults: the kind chosen by keys in its kind field
// lays out the legs, the check boxes and the colours; the leg-1 row lies in the multi-leg grid; the
// default texts of the multi-leg fields; the kind list by the request's number of legs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/config/colourscheme_fixture.h"
#include "tests/orderentry/multileg_kinds_fixture.h"

namespace oetest {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kNeutral = RGB(0x16, 0xE1, 0xE1);  // 0xE1E116
constexpr COLORREF kBuy = RGB(0x06, 0x06, 0x98);      // 0x980606
constexpr COLORREF kSell = RGB(0xB2, 0x2D, 0x04);     // 0x042DB2

class MultiLegKindsTest : public MultiLegKindsFixture {
protected:
    // A spread of the bullion future and the interest-rate future opened with Ctrl+F3: "BSP".
    void OpenSpread(int32_t legs = 4) {
        RowSpread("FUTBLN", "AURIVA", "FUTIRT", "TBILIVA", legs);
        ASSERT_TRUE(OpenMultiLeg());
        ASSERT_EQ(ML(FLD_MLKIND), "BSP");
    }
    static COLORREF Back() { return MultiLeg()->GetFormColour(); }
    static COLORREF Fore() { return MultiLeg()->GetFormTextColour(); }
};

TEST_F(MultiLegKindsTest, TheLegOneRowLiesInTheMultiLegGridAtEitherLayoutUnit) {
    ASSERT_NO_FATAL_FAILURE(OpenSpread());
    struct CASE {
        float u;
        int priceLeft, priceRight, sideLeft, sideRight;
    };
    const CASE cases[] = {{1.0f, 524, 596, 47, 79}, {2.0f, 1000, 1072, 59, 113}};
    const float saved = gApp.m_fXFactor;
    auto place = [](int field) {
        RECT r{};
        MultiLeg()->GetControl(field)->GetWindowRect(&r);
        MultiLeg()->ScreenToClient(&r);
        return r;
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.u);
        gApp.m_fXFactor = c.u;
        EXPECT_EQ(MultiLeg()->LayoutLegOne(), 1);
        const RECT price = place(FLD_PRICE), side = place(FLD_BUYSELL);
        EXPECT_EQ(price.left, c.priceLeft);
        EXPECT_EQ(price.right, c.priceRight);
        EXPECT_EQ(side.left, c.sideLeft);
        EXPECT_EQ(side.right, c.sideRight);
        EXPECT_EQ(price.top, 5);
        EXPECT_EQ(price.bottom, 18);
    }
    gApp.m_fXFactor = saved;
    MultiLeg()->LayoutLegOne();
    // The single order form's own fields leave the grid; the leg-1 instruments are derivatives only.
    for (int f : {FLD_BOOKTYPE, FLD_SERIES, FLD_VALIDITY, FLD_DISCLOSED, FLD_TRIGGER, FLD_TIME2, FLD_YIELD})
        EXPECT_FALSE(MLShown(f)) << f;
    // Nor do its price-mode captions stay over leg 2's row.
    for (int l : {LBL_QUOTEPRC, LBL_YIELD, LBL_VALPRC}) EXPECT_FALSE(MLLabelShown(l)) << l;
    const std::vector<std::string> instruments = MLItems(FLD_INSTRUMENT);
    EXPECT_EQ(std::count(instruments.begin(), instruments.end(), "FUTBLN"), 1);
    EXPECT_EQ(std::count(instruments.begin(), instruments.end(), "EQUITY"), 0);
    EXPECT_EQ(std::count(instruments.begin(), instruments.end(), "UNDIRD"), 0);
}

// Each kind chosen with the Down key in the kind field, in the list's order from "BSP": the last
// row is "BSP" after "3L".
TEST_F(MultiLegKindsTest, EachKindChosenByKeysSetsUpTheLegsTheBoxesAndTheColours) {
    ASSERT_NO_FATAL_FAILURE(OpenSpread());
    struct CASE {
        const char* kind;
        const char* side1;
        bool side1Open;
        const char* side2;
        bool side2Open;
        const char* price;  // leg 1's, in the checked-number mode
        const char* leg2Quantity;
        const char* leg2Price;
        bool leg2Open;
        bool leg3Shown;  // the leg-3 caption, side, cover and open/close columns
        const char* leg3Side;
        const char* leg3Instrument;
        const char* leg3Symbol;
        const char* leg3Expiry;
        const char* leg3Quantity;
        const char* leg3Price;
        bool leg3Open;
        bool ioc, iocOpen;
        bool colShown;
        COLORREF back, fore;
    };
    const CASE cases[] = {
        {"SSP", "BUY", false, "SELL", false, "PRICE DIFF", "", "", false, false, "", "", "", "", "", "", false,
         false, true, true, kSell, kWhite},
        {"2L", "BUY", true, "SELL", true, "ORD PRC", "ORD QTY", "ORD PRC", true, false, "", "", "", "", "", "", false,
         true, false, false, kNeutral, kBlack},
        {"3L", "BUY", true, "SELL", true, "ORD PRC", "ORD QTY", "ORD PRC", true, true, "SELL", "FUTBLN", "SYMBOL",
         "DDMMMYYYY", "ORD QTY", "ORD PRC", true, true, false, false, kNeutral, kBlack},
        {"BSP", "SELL", false, "BUY", false, "PRICE DIFF", "", "", false, false, "", "", "", "", "", "", false, false,
         true, true, kBuy, kWhite},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.kind);
        PressInML(FLD_MLKIND, Qt::Key_Down);
        ASSERT_EQ(ML(FLD_MLKIND), c.kind);
        EXPECT_EQ(ML(FLD_BUYSELL), c.side1);
        EXPECT_EQ(MLOpen(FLD_BUYSELL), c.side1Open);
        EXPECT_EQ(ML(FLD_LEG2_BUYSELL), c.side2);
        EXPECT_EQ(MLOpen(FLD_LEG2_BUYSELL), c.side2Open);
        // The placeholders survive the checked-number mode they are written before.
        EXPECT_EQ(ML(FLD_PRICE), c.price);
        EXPECT_EQ(MLMode(FLD_PRICE), GEM_CHECKED_NUMBER);
        EXPECT_EQ(ML(FLD_LEG2_QUANTITY), c.leg2Quantity);
        EXPECT_EQ(ML(FLD_LEG2_PRICE), c.leg2Price);
        EXPECT_EQ(MLOpen(FLD_LEG2_QUANTITY), c.leg2Open);
        EXPECT_EQ(MLOpen(FLD_LEG2_PRICE), c.leg2Open);
        EXPECT_EQ(MLLabelShown(LBL_LEG3), c.leg3Shown);
        EXPECT_EQ(MLLabel(LBL_LEG3), c.leg3Shown ? "LEG 3" : "");
        for (int f : {FLD_LEG3_ORDERTYPE, FLD_LEG3_OPENCLOSE}) EXPECT_EQ(MLShown(f), c.leg3Shown) << f;
        EXPECT_EQ(ML(FLD_LEG3_BUYSELL), c.leg3Side);
        EXPECT_EQ(ML(FLD_LEG3_INSTRUMENT), c.leg3Instrument);
        EXPECT_EQ(ML(FLD_LEG3_SYMBOL), c.leg3Symbol);
        EXPECT_EQ(ML(FLD_LEG3_EXPIRY), c.leg3Expiry);
        EXPECT_EQ(ML(FLD_LEG3_STRIKE), "");
        EXPECT_EQ(ML(FLD_LEG3_QUANTITY), c.leg3Quantity);
        EXPECT_EQ(ML(FLD_LEG3_PRICE), c.leg3Price);
        for (int f : {FLD_LEG3_BUYSELL, FLD_LEG3_INSTRUMENT, FLD_LEG3_SYMBOL, FLD_LEG3_EXPIRY, FLD_LEG3_QUANTITY,
                      FLD_LEG3_PRICE})
            EXPECT_EQ(MLOpen(f), c.leg3Open) << f;
        for (int f : {FLD_LEG3_STRIKE, FLD_LEG3_OPTTYPE}) EXPECT_FALSE(MLOpen(f)) << f;
        EXPECT_EQ(MLChecked(FLD_IOC), c.ioc);
        EXPECT_EQ(MLOpen(FLD_IOC), c.iocOpen);
        EXPECT_FALSE(MLChecked(FLD_AON));
        EXPECT_TRUE(MLOpen(FLD_AON));
        EXPECT_EQ(MLShown(FLD_COL), c.colShown);
        EXPECT_EQ(ML(FLD_COL), c.colShown ? "COL" : "");
        if (c.colShown) {
            EXPECT_FALSE(MLChecked(FLD_COL));
        }
        // Leg 2 is the interest-rate future: the combinations show its captions and the legs'
        // price mode; the spreads hide both.
        const bool combination = c.kind[1] == 'L';
        EXPECT_EQ(MLShown(FLD_MLPRICEMODE), combination);
        if (combination) {
            EXPECT_EQ(ML(FLD_MLPRICEMODE), "QP");
        }
        for (int l = LBL_LEG1_QUOTEPRC; l <= LBL_LEG3_VALPRC; ++l) {
            const bool leg2 = l >= LBL_LEG2_QUOTEPRC && l <= LBL_LEG2_VALPRC;
            EXPECT_EQ(MLLabelShown(l), combination && leg2) << l;
        }
        if (combination) {
            EXPECT_EQ(MLLabel(LBL_LEG2_YIELD), "YIELD");
        }
        EXPECT_EQ(Back(), c.back);
        EXPECT_EQ(Fore(), c.fore);
    }
    // "BSP" after "3L": the leg-3 row is hidden but for its contract, quantity and price columns.
    EXPECT_FALSE(MLShown(FLD_LEG3_BUYSELL));
    for (int f : {FLD_LEG3_INSTRUMENT, FLD_LEG3_SYMBOL, FLD_LEG3_EXPIRY, FLD_LEG3_QUANTITY, FLD_LEG3_PRICE})
        EXPECT_TRUE(MLShown(f)) << f;
}

// The dealer's scheme colours the two- and three-leg form; the spreads keep their side colours.
class MultiLegSchemeTest : public MultiLegKindsTest {
protected:
    void BeforeLogOn() override {
        WriteUserSetting("ColorScheme", "Dealer");
        colourtest::WriteDataScheme("Dealer", colourtest::Record(WT_MULTI_LEG_ORDER, 0, scheme));
    }
    const colourtest::Colours scheme = {RGB(60, 0, 90), RGB(255, 255, 0), RGB(0, 80, 0), RGB(255, 200, 200)};
};

TEST_F(MultiLegSchemeTest, TheTwoAndThreeLegFormsTakeTheSchemesColours) {
    ASSERT_NO_FATAL_FAILURE(OpenSpread());
    EXPECT_EQ(colourtest::Colours(MultiLeg()->m_SpreadColours.c, MultiLeg()->m_SpreadColours.c + 4), scheme);
    const struct {
        const char* kind;
        COLORREF back, fore;
    } cases[] = {{"SSP", kSell, kWhite}, {"2L", scheme[0], scheme[1]}, {"3L", scheme[0], scheme[1]}, {"BSP", kBuy, kWhite}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        PressInML(FLD_MLKIND, Qt::Key_Down);
        ASSERT_EQ(ML(FLD_MLKIND), c.kind);
        EXPECT_EQ(Back(), c.back);
        EXPECT_EQ(Fore(), c.fore);
        const QImage form = MultiLeg()->GetSafeWidget()->grab().toImage();
        EXPECT_EQ(form.pixel(4, 30), qRgb(GetRValue(c.back), GetGValue(c.back), GetBValue(c.back)));
    }
    // The message line in every kind.
    MultiLeg()->ShowMessage("Quantity entered is invalid.", -1);
    platform::PumpMessages();
    const QImage line = MultiLeg()->GetLabel(LBL_STATUS_CENTRE)->GetSafeWidget()->grab().toImage();
    EXPECT_EQ(line.pixel(1, 1), qRgb(0, 80, 0));
}

TEST_F(MultiLegKindsTest, ACombinationKindKeepsALegTwoQuantityTheDealerEntered) {
    ASSERT_NO_FATAL_FAILURE(OpenSpread());
    ASSERT_TRUE(ChooseInML(FLD_MLKIND, "2L"));
    ASSERT_EQ(ML(FLD_LEG2_QUANTITY), "ORD QTY");
    struct CASE {
        const char* what;
        const char* quantity;  // typed into the leg-2 quantity ("" empties it)
        const char* price;     // typed into the leg-2 price
        Qt::Key key;           // the kind field: Down to "3L", Up back to "2L"
        const char* quantityAfter;
        const char* priceAfter;
    };
    const CASE cases[] = {
        {"an entered quantity stays under 3L", "25", "101.25", Qt::Key_Down, "25", "101.25"},
        {"and back under 2L", nullptr, nullptr, Qt::Key_Up, "25", "101.25"},
        {"an emptied quantity takes the default again", "", "99.5", Qt::Key_Down, "ORD QTY", "ORD PRC"},
        {"so does the placeholder", nullptr, "98", Qt::Key_Up, "ORD QTY", "ORD PRC"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.quantity != nullptr) TypeInML(FLD_LEG2_QUANTITY, c.quantity);
        if (c.price != nullptr) TypeInML(FLD_LEG2_PRICE, c.price);
        PressInML(FLD_MLKIND, c.key);
        EXPECT_EQ(ML(FLD_LEG2_QUANTITY), c.quantityAfter);
        EXPECT_EQ(ML(FLD_LEG2_PRICE), c.priceAfter);
        EXPECT_TRUE(MLOpen(FLD_LEG2_QUANTITY));
        EXPECT_TRUE(MLOpen(FLD_LEG2_PRICE));
    }
}

TEST_F(MultiLegKindsTest, TheCombinationKindsWriteTheFixedDefaultQuantity) {
    ldb_orderdefaults_info& defaults = gApp.m_OrderDefaults[1];
    defaults = ldb_orderdefaults_info{};
    defaults.iValues[0] = 2;
    ordertext::Put(defaults.cText1, "40");
    ASSERT_NO_FATAL_FAILURE(OpenSpread());
    ASSERT_TRUE(ChooseInML(FLD_MLKIND, "3L"));
    EXPECT_EQ(ML(FLD_QUANTITY), "40");
    EXPECT_EQ(ML(FLD_LEG2_QUANTITY), "40");
    EXPECT_EQ(ML(FLD_LEG3_QUANTITY), "40");
    defaults = ldb_orderdefaults_info{};
}

// Kept as the form has always worked: the cover columns hold no "U" to select, so a set-up only
// opens or locks them by the session's cover flag; the open/close columns select "O".
TEST_F(MultiLegKindsTest, TheSetUpsOnlyOpenOrLockTheCoverColumns) {
    ASSERT_NO_FATAL_FAILURE(OpenSpread());
    CMarketSession& co = gApp.m_MarketSession[1];
    const int16_t cover = co.m_nCoverAllowed, openClose = co.m_nOpenCloseAllowed;
    struct CASE {
        int16_t flags;
        const char* kind;
    };
    const CASE cases[] = {{1, "2L"}, {1, "3L"}, {0, "BSP"}, {0, "SSP"}, {0, "2L"}, {1, "SSP"}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " flags " + std::to_string(c.flags));
        co.m_nCoverAllowed = c.flags;
        co.m_nOpenCloseAllowed = c.flags;
        ASSERT_TRUE(ChooseInML(FLD_MLKIND, c.kind));
        for (int f : {static_cast<int>(FLD_ORDERTYPE), static_cast<int>(FLD_LEG2_ORDERTYPE), static_cast<int>(FLD_LEG3_ORDERTYPE)}) {
            EXPECT_NE(ML(f), "U") << f;
            EXPECT_EQ(MLOpen(f), c.flags == 1) << f;
        }
        for (int f : {static_cast<int>(FLD_OPENCLOSE), static_cast<int>(FLD_LEG2_OPENCLOSE)}) {
            EXPECT_EQ(ML(f), "O") << f;
            EXPECT_EQ(MLOpen(f), c.flags == 1) << f;
        }
    }
    co.m_nCoverAllowed = cover;
    co.m_nOpenCloseAllowed = openClose;
}

// The legs on the interest-rate future, each committed by keys: its captions and the legs' price
// mode; the mode committed writes the price of those legs only.
TEST_F(MultiLegKindsTest, InterestRateFutureLegsShowTheirCaptionsAndThePriceMode) {
    ASSERT_NO_FATAL_FAILURE(OpenSpread());
    ASSERT_TRUE(ChooseInML(FLD_MLKIND, "3L"));
    // Leg 3 opens on the bullion future: no captions of its own.
    ASSERT_EQ(ML(FLD_LEG3_INSTRUMENT), "FUTBLN");
    EXPECT_FALSE(MLLabelShown(LBL_LEG3_QUOTEPRC));

    ASSERT_TRUE(ChooseInML(FLD_INSTRUMENT, "FUTIRT"));
    EXPECT_TRUE(MLLabelShown(LBL_LEG1_QUOTEPRC));
    EXPECT_TRUE(MLShown(FLD_MLPRICEMODE));
    EXPECT_EQ(ML(FLD_MLPRICEMODE), "QP");
    EXPECT_EQ(ML(FLD_PRICE), "ORD PRC");

    ASSERT_TRUE(ChooseInML(FLD_LEG3_INSTRUMENT, "FUTIRT"));
    EXPECT_EQ(ML(FLD_LEG3_SYMBOL), "SYMBOL");
    EXPECT_EQ(ML(FLD_LEG3_EXPIRY), "DDMMMYYYY");
    const char* captions[] = {"QUOTE PRC", "YIELD", "VAL PRC"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(MLLabelShown(LBL_LEG3_QUOTEPRC + i)) << i;
        EXPECT_EQ(MLLabel(LBL_LEG3_QUOTEPRC + i), captions[i]);
    }

    // Leg 2 on the bullion future with a price the dealer typed.
    ASSERT_TRUE(ChooseInML(FLD_LEG2_INSTRUMENT, "FUTBLN"));
    TypeInML(FLD_LEG2_PRICE, "101.25");
    TypeInML(FLD_PRICE, "97.5");
    TypeInML(FLD_LEG3_PRICE, "96.5");
    ASSERT_TRUE(ChooseInML(FLD_MLPRICEMODE, "VP"));
    EXPECT_EQ(MultiLeg()->GetMultiLegPriceMode(), "VP");
    EXPECT_EQ(ML(FLD_PRICE), "ORD PRC");
    EXPECT_EQ(ML(FLD_LEG3_PRICE), "ORD PRC");
    EXPECT_EQ(ML(FLD_LEG2_PRICE), "101.25");
    EXPECT_FALSE(MLLabelShown(LBL_LEG2_QUOTEPRC));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(MLLabel(LBL_LEG1_QUOTEPRC + i), captions[i]);

    // Leg 1 back on the bullion future: the price mode stays for leg 3.
    ASSERT_TRUE(ChooseInML(FLD_INSTRUMENT, "FUTBLN"));
    EXPECT_FALSE(MLLabelShown(LBL_LEG1_QUOTEPRC));
    EXPECT_TRUE(MLShown(FLD_MLPRICEMODE));
    // Under "2L" leg 3 is closed: the mode goes with the last interest-rate leg.
    ASSERT_TRUE(ChooseInML(FLD_MLKIND, "2L"));
    EXPECT_FALSE(MLLabelShown(LBL_LEG3_QUOTEPRC));
    MultiLeg()->ShowLegPriceModeCaptions(FLD_INSTRUMENT);
    EXPECT_FALSE(MLShown(FLD_MLPRICEMODE));
}

// The leg's own open/close column is refilled when its instrument is committed; leg 1's keeps the
// letter the dealer chose.
TEST_F(MultiLegKindsTest, ALegInstrumentRefillsItsOwnOpenCloseColumn) {
    ASSERT_NO_FATAL_FAILURE(OpenSpread());
    ASSERT_TRUE(ChooseInML(FLD_MLKIND, "2L"));
    ASSERT_TRUE(MLOpen(FLD_OPENCLOSE));
    ASSERT_TRUE(ChooseInML(FLD_OPENCLOSE, "C"));
    ASSERT_TRUE(ChooseInML(FLD_LEG2_OPENCLOSE, "C"));
    ASSERT_TRUE(ChooseInML(FLD_LEG2_INSTRUMENT, "FUTIRD"));
    EXPECT_EQ(ML(FLD_OPENCLOSE), "C");
    EXPECT_EQ(ML(FLD_LEG2_OPENCLOSE), "O");
}

TEST_F(MultiLegKindsTest, TheDefaultTextsOfTheMultiLegFields) {
    ASSERT_NO_FATAL_FAILURE(OpenSpread());
    struct CASE {
        const char* what;
        const char* kind;
        const char* leg2Instrument;
        const char* mode;      // the legs' price mode chosen first, or nullptr
        int field;
        const char* before;    // typed into the field first, or nullptr
        const char* after;
        int modeAfter;         // the field's input mode afterwards, -1 not looked at
    };
    const CASE cases[] = {
        {"a limit price becomes MARKET", "2L", "FUTBLN", nullptr, FLD_LEG2_PRICE, "101.25", "MARKET", GEM_DECIMAL},
        {"MARKET becomes the limit placeholder", "2L", "FUTBLN", nullptr, FLD_LEG2_PRICE, nullptr, "ORD PRC",
         GEM_DECIMAL},
        {"an empty price the placeholder", "2L", "FUTBLN", nullptr, FLD_LEG2_PRICE, "", "ORD PRC", GEM_DECIMAL},
        {"a yield price keeps its text", "2L", "FUTIRT", "YD", FLD_LEG2_PRICE, "", "", -1},
        {"a quoted price has the toggle", "2L", "FUTIRT", "QP", FLD_LEG2_PRICE, "", "ORD PRC", GEM_DECIMAL},
        {"a spread's leg price", "BSP", nullptr, nullptr, FLD_LEG2_PRICE, nullptr, "PRICE DIFF", GEM_CHECKED_NUMBER},
        {"a spread's price", "SSP", nullptr, nullptr, FLD_PRICE, nullptr, "PRICE DIFF", GEM_CHECKED_NUMBER},
        {"a combination's price", "3L", nullptr, nullptr, FLD_PRICE, "97.5", "ORD PRC", GEM_DECIMAL},
        {"leg-3 quantity", "3L", nullptr, nullptr, FLD_LEG3_QUANTITY, "7", "ORD QTY", -1},
        {"leg-3 strike", "3L", nullptr, nullptr, FLD_LEG3_STRIKE, nullptr, "STRIKE", GEM_CHECKED_NUMBER},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ChooseInML(FLD_MLKIND, c.kind));
        if (c.leg2Instrument != nullptr) {
            ASSERT_TRUE(ChooseInML(FLD_LEG2_INSTRUMENT, c.leg2Instrument));
        }
        if (c.mode != nullptr) {
            ASSERT_TRUE(ChooseInML(FLD_MLPRICEMODE, c.mode));
        }
        if (c.before != nullptr) TypeInML(c.field, c.before);
        MultiLeg()->RestorePlaceholder(c.field);
        EXPECT_EQ(ML(c.field), c.after);
        if (c.modeAfter >= 0) {
            EXPECT_EQ(MLMode(c.field), c.modeAfter);
        }
    }

    // The kind field goes back to a buy spread; the check boxes are unchecked.
    ASSERT_TRUE(ChooseInML(FLD_MLKIND, "2L"));
    ASSERT_TRUE(MLChecked(FLD_IOC));
    MultiLeg()->RestorePlaceholder(FLD_IOC);
    EXPECT_FALSE(MLChecked(FLD_IOC));
    MultiLeg()->RestorePlaceholder(FLD_MLKIND);
    EXPECT_EQ(ML(FLD_MLKIND), "BSP");
    EXPECT_EQ(ML(FLD_BUYSELL), "SELL");
    EXPECT_EQ(MultiLeg()->GetFormColour(), kBuy);
}

TEST_F(MultiLegKindsTest, TheKindListFollowsTheNumberOfLegsAndTheOptionChain) {
    struct CASE {
        int32_t legs;
        bool chain;
        std::vector<std::string> kinds;
        const char* current;
    };
    // Kept as the form has always offered them: "2L" and "3L" only for a request of four legs.
    const std::vector<CASE> cases = {
        {2, false, {"BSP", "SSP"}, "BSP"},
        {3, false, {"BSP", "SSP"}, "BSP"},
        {4, false, {"BSP", "SSP", "2L", "3L"}, "BSP"},
        {4, true, {"2L", "3L"}, "2L"},
        {2, true, {}, ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.legs) + (c.chain ? " from the option chain" : ""));
        RowSpread("FUTBLN", "AURIVA", "FUTIRT", "TBILIVA", c.legs);
        ASSERT_TRUE(OpenMultiLeg());
        gApp.SetOptionChainActive(c.chain ? 1 : 0);
        MultiLeg()->ClearEditItems(FLD_MLKIND);
        EXPECT_EQ(MultiLeg()->FillKindList(FLD_MLKIND), 1);
        EXPECT_EQ(MLItems(FLD_MLKIND), c.kinds);
        EXPECT_EQ(ML(FLD_MLKIND), c.current);
        gApp.SetOptionChainActive(0);
        ASSERT_TRUE(EscapeMultiLeg());
    }

    // With only the cash market logged on no kind is offered and the field keeps its list.
    RowSpread("FUTBLN", "AURIVA", "FUTIRT", "TBILIVA", 4);
    ASSERT_TRUE(OpenMultiLeg());
    gApp.m_MarketSession[0].m_bActive.Store(1);
    gApp.m_MarketSession[1].m_bActive.Store(0);
    EXPECT_EQ(MultiLeg()->FillKindList(FLD_MLKIND), 0);
    EXPECT_EQ(MultiLeg()->FillTwoLegOnlyKindList(FLD_MLKIND), 0);
    gApp.m_MarketSession[0].m_bActive.Store(0);
    gApp.m_MarketSession[1].m_bActive.Store(1);
    EXPECT_EQ(MLItems(FLD_MLKIND).size(), 4u);
    // The combination-row list adds "2L" to what the field holds, its current item unchanged.
    MultiLeg()->ClearEditItems(FLD_MLKIND);
    EXPECT_EQ(MultiLeg()->FillTwoLegOnlyKindList(FLD_MLKIND), 1);
    EXPECT_EQ(MLItems(FLD_MLKIND), std::vector<std::string>{"2L"});
    EXPECT_EQ(ML(FLD_MLKIND), "");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MultiLegKindsTest, TheRequestInstrumentMustSuitTheLoggedOnMarkets) {
    struct CASE {
        const char* instrument;
        bool cash, derivatives;  // the markets logged on
        int result;
        bool box;
    };
    const CASE cases[] = {
        {"FUTBLN", false, true, 1, false},
        {"EQUITY", false, true, 0, true},
        {"EQUITY", true, true, 1, false},
        {"FUTBLN", true, false, 0, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.instrument) + (c.cash ? " cash" : "") + (c.derivatives ? " derivatives" : ""));
        RowSpread(c.instrument, "AURIVA", "FUTIRT", "TBILIVA");
        ASSERT_TRUE(OpenMultiLeg());
        platform::ClearMessageBoxRecords();
        gApp.m_MarketSession[0].m_bActive.Store(c.cash ? 1 : 0);
        gApp.m_MarketSession[1].m_bActive.Store(c.derivatives ? 1 : 0);
        EXPECT_EQ(MultiLeg()->CheckRequestInstrument(), c.result);
        gApp.m_MarketSession[0].m_bActive.Store(0);
        gApp.m_MarketSession[1].m_bActive.Store(1);
        EXPECT_EQ(Boxes(), c.box ? std::vector<std::string>{"Error in instrument"} : std::vector<std::string>{});
        ASSERT_TRUE(EscapeMultiLeg());
    }
}

// The price difference a spread opens with: the spread row's price, unless the request came from a
// depth window without the market-watch default, asked for no quantity, or names a three-leg row.
TEST_F(MultiLegKindsTest, TheSpreadPriceDefaultFollowsTheRequest) {
    struct CASE {
        const char* what;
        int16_t requester;
        bool defaultFromWatch;
        const char* quantity;
        int32_t combinationValue;
        const char* price;
    };
    const CASE cases[] = {
        {"the watch's spread row", kRequesterMarketWatch, false, "5", 0, "1.25"},
        // (The watch's own requests carry the contract's lot: a depth window's keeps its text.)
        {"no quantity asked for", kRequesterDepth, true, "ORD QTY", 0, "PRICE DIFF"},
        {"a three-leg row", kRequesterMarketWatch, false, "5", 3, "PRICE DIFF"},
        {"a depth window", kRequesterDepth, false, "5", 0, "PRICE DIFF"},
        {"a depth window with the watch's default", kRequesterDepth, true, "5", 0, "1.25"},
    };
    WatchRow().market = 5;
    WatchRow().spreadText = "1.25";
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        RowSpread("FUTBLN", "AURIVA", "FUTIRT", "TBILIVA");
        Row().nRequester = c.requester;
        ordertext::Put(Row().cQuantity, c.quantity);
        Row().lCombinationRow = c.combinationValue;
        // Ctrl+D on the watch turns the market-watch default on and off.
        if ((gApp.m_bDefaultFromMW != 0) != c.defaultFromWatch) PressOnWatch(Qt::Key_D, Qt::ControlModifier);
        ASSERT_EQ(gApp.m_bDefaultFromMW != 0, c.defaultFromWatch);
        ASSERT_TRUE(OpenMultiLeg());
        // The sell spread's set-up writes the default afresh.
        ASSERT_TRUE(ChooseInML(FLD_MLKIND, "SSP"));
        EXPECT_EQ(ML(FLD_PRICE), c.price);
        EXPECT_EQ(MLMode(FLD_PRICE), GEM_CHECKED_NUMBER);
        ASSERT_TRUE(EscapeMultiLeg());
    }
}

}  // namespace
}  // namespace oetest
