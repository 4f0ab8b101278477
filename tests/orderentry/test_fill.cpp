// The form filled from a request as if typed: a treasury-bill future's quote becomes the price of
// the price mode the dealer last chose, and the interest-rate futures show their yield captions.
#include "tests/orderentry/open_fixture.h"

#include "core/utility.h"

namespace oetest {
namespace {

using ordertext::Text;

class FillTest : public OpenFixture {
protected:
    void SetUp() override {
        logOnHere = false;
        OpenFixture::SetUp();
        ASSERT_TRUE(UseTradedFutures());
        ASSERT_TRUE(LogOn());
        platform::ClearMessageBoxRecords();
        QApplication::setActiveWindow(main->MainWindow());
    }
    static std::vector<std::string> Labels() { return {Label(LBL_QUOTEPRC), Label(LBL_YIELD), Label(LBL_VALPRC)}; }
};

TEST_F(FillTest, ATreasuryBillQuoteBecomesThePriceOfTheLastPriceMode) {
    struct CASE {
        const char* mode;
        const char* requestPrice;
        const char* price;
        const char* decimals;
        std::vector<std::string> labels;  // quote, yield, value price
    };
    // TBILIVA: "FUTIRT" of two decimals, book RL; the market watch's row quotes 98.50. The request
    // keeps the converted price's four decimals; the decimal part shows the contract's two, and
    // the captions follow the price shown beside the quote the request brought.
    const CASE cases[] = {
        {"QP", "98.50", "98", "50", {"98.50", "1.5098", "99.6250"}},
        {"YD", "1.5098", "1", "50", {"  98.50", "1.5098", "99.6250"}},
        {"VP", "99.6250", "99", "62", {"  98.50", "1.5098", "99.6250"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mode);
        // The mode the dealer chose on the last treasury-bill form stays for the next.
        RowSet() = false;
        ASSERT_TRUE(OpenForm(1));
        ASSERT_TRUE(OnContract("FUTIRT", "TBILIVA"));
        ASSERT_TRUE(ChooseIn(FLD_PRICEMODE, c.mode));
        ASSERT_TRUE(EscapeOrder());
        Row() = ORDER_ACTION_REQUEST{};
        RowContract("FUTIRT", "TBILIVA", "5", "98.50");
        PressOnWatch(Qt::Key_F1);
        ASSERT_TRUE(WaitShown());
        Settle();
        EXPECT_TRUE(Shown(FLD_PRICEMODE));
        EXPECT_EQ(Field(FLD_PRICEMODE), c.mode);
        EXPECT_EQ(Text(Order()->GetRequest()->cPrice), c.requestPrice);
        EXPECT_EQ(Field(FLD_PRICE), c.price);
        EXPECT_EQ(Field(FLD_PRICEDEC), c.decimals);
        EXPECT_EQ(Labels(), c.labels);
        EXPECT_EQ(Order()->IsQuoteKnown(), std::string(c.mode) == "QP" ? 0 : 1);
        ASSERT_TRUE(EscapeOrder());
    }
}

TEST_F(FillTest, TheYieldFieldAndThePriceModeFollowTheRequestsInstrument) {
    struct CASE {
        const char* instrument;
        const char* symbol;
        bool yield;
        bool priceMode;
    };
    const CASE cases[] = {
        {"FUTIRD", "DEBTIVA", true, false},
        {"FUTIRC", "COUPIVA", true, false},
        {"FUTIRT", "TBILIVA", false, true},
        {"FUTBLN", "AURIVA", false, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.instrument);
        Row() = ORDER_ACTION_REQUEST{};
        RowContract(c.instrument, c.symbol, "5", "");
        PressOnWatch(Qt::Key_F1);
        ASSERT_TRUE(WaitShown());
        EXPECT_EQ(Shown(FLD_YIELD), c.yield);
        if (c.yield) {
            EXPECT_EQ(Field(FLD_YIELD), "YIELD");
        }
        EXPECT_EQ(Shown(FLD_PRICEMODE), c.priceMode);
        EXPECT_EQ(Order()->GetLabel(LBL_QUOTEPRC)->IsWindowVisible() != 0, c.priceMode);
        ASSERT_TRUE(EscapeOrder());
    }
}

}  // namespace
}  // namespace oetest
