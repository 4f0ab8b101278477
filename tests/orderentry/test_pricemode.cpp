// The price modes and yields of the interest-rate futures as the dealer meets them: prices typed
// into the window the logon pre-created and the price left with Tab, against the test host's
// market and a price-to-yield file in the market's database folder.
#include <filesystem>
#include <fstream>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "platform/paths.h"
#include "tests/orderentry/live_order.h"
#include "tests/orderentry/orderentry_fixture.h"

namespace oetest {
namespace {

namespace fs = std::filesystem;

// The database folder of the test's market (its drive is "C").
fs::path DatabaseFolder() { return platform::DataFolder() / "C" / "RIZIDOZA-KWL"; }

void WritePriceYieldFile(const std::string& text) {
    fs::create_directories(DatabaseFolder());
    std::ofstream(DatabaseFolder() / "PriceYield.txt", std::ios::binary) << text;
}

class PriceModeTest : public OrderEntryFixture {
protected:
    void SetUp() override {
        logOnAtStart = false;
        OrderEntryFixture::SetUp();
        ASSERT_TRUE(UseTradedFutures());
        // Key, anything between, value; a line without a comma is no entry.
        WritePriceYieldFile("98.50,DEBTIVA,7.1234\r\n97.25,6.5000\r\nNO COMMA HERE\r\n99.00,,,8.0000\n");
        ASSERT_TRUE(LogOn());
        platform::ClearMessageBoxRecords();
        QApplication::setActiveWindow(main->MainWindow());
    }
    // The dealer types the price and leaves it with Tab.
    static void PriceAndLeave(const std::string& whole, const std::string& decimals) {
        TypeInto(FLD_PRICE, whole);
        TypeInto(FLD_PRICEDEC, decimals);
        PressIn(FLD_PRICEDEC, Qt::Key_Tab);
    }
    static std::string Label(int label) { return Order()->GetLabel(label)->GetWindowTextString(); }
    static std::vector<std::string> Labels() { return {Label(LBL_QUOTEPRC), Label(LBL_YIELD), Label(LBL_VALPRC)}; }
};

using Texts = std::vector<std::string>;
const Texts kCaptions{"QUOTE PRC", "  YIELD ", "VAL PRC"};

TEST_F(PriceModeTest, TheThreeMeasuresOfATreasuryBillFuture) {
    // TBILIVA: "FUTIRT" of two decimals and a tick of 5 hundredths, book RL.
    struct CASE {
        const char* mode;
        const char* whole;
        const char* decimals;
        Texts labels;  // quote, yield, value price
    };
    const CASE cases[] = {
        {"QP", "98", "50", {"98.50", "1.5098", "99.6250"}},
        // The quote of a 5 % yield is 95.0751, shown on its tick: 95.10.
        {"YD", "5", "00", {"  95.10", "5.00", "98.7688"}},
        {"VP", "99", "00", {"  96.00", "4.0515", "99.00"}},
        {"QP", "100", "00", kCaptions},  // a quote of 100 or more
        {"QP", "98", "52", kCaptions},   // off the tick
        {"YD", "0", "00", kCaptions},    // no price
    };
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(OnContract("FUTIRT", "TBILIVA"));
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.whole + "." + c.decimals);
        ASSERT_TRUE(ChooseIn(FLD_PRICEMODE, c.mode));
        PriceAndLeave(c.whole, c.decimals);
        EXPECT_EQ(Labels(), c.labels);
    }
    // A MARKET price gives the captions.
    ASSERT_TRUE(ChooseIn(FLD_PRICEMODE, "QP"));
    PriceAndLeave("98", "50");
    ASSERT_EQ(Label(LBL_VALPRC), "99.6250");
    Order()->GetControl(FLD_PRICEDEC)->SetFocus();
    PressIn(FLD_PRICEDEC, Qt::Key_Slash, Qt::KeypadModifier);
    ASSERT_EQ(Field(FLD_PRICEDEC), "MARKET");
    PressIn(FLD_PRICEDEC, Qt::Key_Tab);
    EXPECT_EQ(Labels(), kCaptions);
}

TEST_F(PriceModeTest, OutsideTheRegularLotBookTheLabelsStayAsTheyAre) {
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(OnContract("FUTIRT", "TBILIVA"));
    ASSERT_TRUE(ChooseIn(FLD_BOOKTYPE, "ST"));
    ASSERT_EQ(Field(FLD_INSTRUMENT), "FUTIRT");
    const Texts before = Labels();
    PriceAndLeave("98", "50");
    EXPECT_EQ(Labels(), before);
}

TEST_F(PriceModeTest, TheDebtFutureLooksItsYieldUpInTheTable) {
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(OnContract("FUTIRD", "DEBTIVA"));
    // "98" and "5" of a two-decimal contract is the key "98.50".
    PriceAndLeave("98", "5");
    EXPECT_EQ(Field(FLD_YIELD), "7.1234");
    PriceAndLeave("99", "00");
    EXPECT_EQ(Field(FLD_YIELD), "8.0000");
    PriceAndLeave("97", "25");
    EXPECT_EQ(Field(FLD_YIELD), "6.5000");
    PriceAndLeave("96", "75");
    EXPECT_EQ(Field(FLD_YIELD), "YIELD");
    EXPECT_EQ(gApp.m_PriceYieldTable.Count(), 3u);
}

TEST_F(PriceModeTest, TheTableIsReadAtTheFirstLogonOnly) {
    std::string yield;
    ASSERT_TRUE(gApp.m_PriceYieldTable.Lookup("98.50", &yield));
    EXPECT_EQ(yield, "7.1234");
    WritePriceYieldFile("98.50,1.0000\n96.75,2.0000\n");
    ASSERT_TRUE(LogOff());
    ASSERT_TRUE(LogOn());
    ASSERT_TRUE(gApp.m_PriceYieldTable.Lookup("98.50", &yield));
    EXPECT_EQ(yield, "7.1234");
    EXPECT_FALSE(gApp.m_PriceYieldTable.Lookup("96.75", &yield));
}

TEST_F(PriceModeTest, TheCouponFutureShowsTheBondYieldOfItsCouponData) {
    ASSERT_TRUE(OpenForm(1));
    ASSERT_TRUE(OnContract("FUTIRC", "COUPIVA"));
    // Without coupon data of the contract's asset there is no yield.
    gApp.m_IrfTexts.clear();
    PriceAndLeave("98", "00");
    EXPECT_EQ(Field(FLD_YIELD), "YIELD");

    // The asset's coupon data as the logon loads it: a bond maturing in ten years at 8 %.
    ldb_security_info s{};
    ASSERT_EQ(CUtility::ParseContractFields("FUTIRC", "COUPIVA", gApp.m_Utility.LookupSymbolText("COUPIVA"), "", "", &s),
              1);
    ldb_asset_info asset{};
    ASSERT_EQ(gApp.m_pDB->ReadAssetInfo(s.lAssetToken, &asset), 0);
    asset.lIrfDate = s.lMaturityDate + 10 * 365 * 86400;
    asset.dIrfValue = 800.0;
    ASSERT_EQ(gApp.m_pDB->InitialiseAssetDB(asset, 1), 0);
    gApp.m_Utility.LoadIrfData();

    PriceAndLeave("98", "00");
    const std::string below = Field(FLD_YIELD);
    PriceAndLeave("102", "00");
    const std::string above = Field(FLD_YIELD);
    ASSERT_NE(below, "YIELD");
    ASSERT_NE(above, "YIELD");
    // Four decimals; an 8 % coupon bought below par yields more than 8 %, above par less.
    EXPECT_EQ(below.size() - below.find('.'), 5u);
    EXPECT_GT(std::stod(below), 8.0);
    EXPECT_LT(std::stod(below), 9.0);
    EXPECT_LT(std::stod(above), 8.0);
    EXPECT_GT(std::stod(above), 7.0);
    // A price of 0 is looked up in the table instead.
    PriceAndLeave("0", "00");
    EXPECT_EQ(Field(FLD_YIELD), "YIELD");
}

// A treasury-bill future priced as a yield or a value goes to the host at the quote the labels
// show: the dealer's keys into a live window, sent without the Confirm key.
using PriceModeSendTest = LiveOrderEntry<PriceModeTest>;

TEST_F(PriceModeSendTest, AYieldOrValuePriceGoesAtItsQuote) {
    struct CASE {
        const char* mode;
        const char* whole;
        const char* decimals;
        int32_t price;  // hundredths at the host
    };
    const CASE cases[] = {{"QP", "98", "50", 9850}, {"YD", "5", "00", 9510}, {"VP", "99", "00", 9600}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mode);
        const size_t before = NewOrders().size();
        ASSERT_TRUE(OpenForm(1));
        ASSERT_TRUE(OnContract("FUTIRT", "TBILIVA"));
        ASSERT_TRUE(ChooseIn(FLD_PRICEMODE, c.mode));
        TypeInto(FLD_QUANTITY, "2000");
        TypeInto(FLD_PRICE, c.whole);
        TypeInto(FLD_PRICEDEC, c.decimals);
        PressIn(FLD_PRICEDEC, Qt::Key_Enter, Qt::KeypadModifier);
        ASSERT_TRUE(PumpUntil([&] { return NewOrders().size() > before; }))
            << Order()->GetLabel(LBL_STATUS_CENTRE)->GetWindowTextString();
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(NewOrders().back().data() + orderreq::kPrice)), c.price);
        EXPECT_EQ(Order()->GetState(), 6);
        ASSERT_TRUE(EscapeOrder());
    }
}

// The table is read from the database folder of the logged-on market's drive and from nowhere
// else: each logon below finds a file in every place a drive setting might be made to name. A
// drive setting that is not one letter opens no database, so no logon reaches the table.
class PriceYieldPlaceTest : public OrderEntryFixture {
protected:
    void SetUp() override {
        logOnAtStart = false;
        OrderEntryFixture::SetUp();
    }
    static void Write(const fs::path& folder, const std::string& yield) {
        fs::create_directories(folder);
        std::ofstream(folder / "PriceYield.txt", std::ios::binary) << "98.50," << yield << "\n";
    }
};

TEST_F(PriceYieldPlaceTest, TheTableComesOnlyFromTheDatabaseFolderOfTheMarketsDrive) {
    const fs::path data = platform::DataFolder();
    Write(data / "C" / "RIZIDOZA-KWL", "3.0000");
    Write(data / "D" / "RIZIDOZA-KWL", "4.0000");
    // Where a drive text without its letter, or one climbing out, would lead.
    Write(data / "RIZIDOZA-KWL", "9.0001");
    Write(data, "9.0002");
    Write(data.parent_path() / "RIZIDOZA-KWL", "9.0003");
    struct CASE {
        const char* drive;
        const char* yield;  // what the table holds after the logon
    };
    for (const CASE& c : {CASE{"C", "3.0000"}, CASE{"D", "4.0000"}, CASE{"d", "4.0000"}}) {
        SCOPED_TRACE(c.drive);
        gApp.m_PriceYieldTable.Clear();
        for (auto& config : gApp.m_Config) SetConfigField(config.m_Record, *FindConfigField("LogDrive"), c.drive);
        ASSERT_TRUE(LogOn());
        std::string yield;
        EXPECT_TRUE(gApp.m_PriceYieldTable.Lookup("98.50", &yield));
        EXPECT_EQ(yield, c.yield);
        EXPECT_EQ(gApp.m_PriceYieldTable.Count(), 1u);
        ASSERT_TRUE(LogOff());
    }
}

}  // namespace
}  // namespace oetest
