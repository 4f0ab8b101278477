// The contract descriptor pop-up as the dealer meets it: a double click on a watch row after a
// logon against the test host on loopback, the contract's master data from the download laid out
// in four grids, Escape in a grid hiding it through the watch.
#include <QTest>

#include "controls/gridctrl.h"
#include "core/utility.h"
#include "marketwatch/securitydescriptorwnd.h"
#include "ldb/masterkeys.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "session/windowtypes.h"
#include "testhost/masterfiles.h"
#include "tests/common/dealer_keys.h"
#include "tests/marketwatch/mw_keys.h"
#include "tests/marketwatch/mw_menu_fixture.h"

using namespace mwtest;

namespace {

constexpr int32_t kSdFuture = 70001;

std::string SdDate(int32_t seconds) {
    char text[16] = "";
    CUtility::SecondsToDateText(seconds, text);
    return text;
}

class SecurityDescriptorTest : public WatchMenuFixture {
protected:
    void DoubleClick(int position) { DoubleClickAt(grid->ClientWidget(), RowPoint(position)); }
    CSecurityDescriptorWnd* Shown() {
        CSecurityDescriptorWnd* popup = watch->GetDescriptorPopup();
        return popup != nullptr && popup->IsWindowVisible() ? popup : nullptr;
    }
    // The cells of a grid row, label and value alike.
    static std::vector<std::string> Cells(const CSecurityDescriptorWnd& popup, int row) {
        std::vector<std::string> cells;
        for (int c = 0; c < popup.Grid(row)->GetColumnCount(); ++c) cells.push_back(popup.Cell(row, c));
        return cells;
    }
};

}  // namespace

// The CO layout of a future from the host's master: the corporate-adjusted flag, the download's
// price band in the 7-wide format of its decimals, labels unmarked and values marked; another
// row's future reads "NO". Escape pressed in the grid hides it through the watch.
TEST_F(SecurityDescriptorTest, AFuturesRowShowsItsMasterDataAndEscapeHidesIt) {
    marketEdit = [](testhost::HostMarket& m) {
        testhost::ContractLine* future = m.FindContract(kSdFuture);
        ASSERT_NE(future, nullptr);
        future->corporateAdjusted = true;
        future->downloadBandLow = 1000;
        future->downloadBandHigh = 2000;
    };
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(2));
    ASSERT_EQ(RowToken(0), kSdFuture);
    ldb_security_info s{};
    ASSERT_EQ(gApp.m_pDB->GetSecurityByToken(kSdFuture, &s), 0);
    ASSERT_EQ(s.iPricePrecision, 2);

    DoubleClick(0);
    CSecurityDescriptorWnd* popup = Shown();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(gApp.GetWindow(WT_SECURITY_DESCRIPTOR, 0), popup);
    EXPECT_EQ(popup->GetMarket(), 1);
    EXPECT_EQ(Cells(*popup, 0)[1], "Corporate Adjusted");
    EXPECT_EQ(popup->Cell(0, 2), "YES");
    EXPECT_EQ(popup->Cell(0, 0), std::string(s.cSecurityName).substr(0, 25));
    const std::vector<std::string> row1 = Cells(*popup, 1);
    char margin[16], tick[16];
    std::snprintf(margin, sizeof margin, "%2.2f", s.lInitialMargin / 100.0);
    std::snprintf(tick, sizeof tick, "%7.2f", s.lTickSize / 100.0);
    const std::vector<std::string> expected1{"Initial Margin", margin, "RLOT", std::to_string(s.lRegularLot), "Tick", tick, "DPR",
                                             "  10.00 -   20.00", "Last Trd Date", SdDate(s.lMaturityDate), "Ex Date",
                                             SdDate(s.lExDate)};
    EXPECT_EQ(row1, expected1);
    EXPECT_EQ(popup->Cell(2, 0), "VL Date");
    EXPECT_EQ(popup->Cell(2, 8), "Final Ex");
    EXPECT_EQ(popup->Cell(3, 0), "Commodity Specification");
    EXPECT_EQ(popup->Cell(3, 2), "Quality Specification");
    EXPECT_EQ(popup->Cell(3, 1), std::string(s.cSpecification).substr(0, 25));
    EXPECT_EQ(popup->Grid(1)->IsItemMarked(0, 2), 0) << "a label";
    EXPECT_EQ(popup->Grid(1)->IsItemMarked(0, 7), 1) << "a value";
    RECT r{};
    popup->GetWindowRect(&r);
    EXPECT_EQ(r.bottom - r.top, CSecurityDescriptorWnd::kHeight);

    // Escape where the keyboard is: the pop-up's grid.
    ASSERT_TRUE(dealerkeys::Press(popup->GetSafeWidget(), Qt::Key_Escape));
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_EQ(watch->GetDescriptorPopup(), popup) << "hidden by the watch, not destroyed";

    DoubleClick(1);
    popup = Shown();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Cell(0, 2), "NO");
    EXPECT_EQ(popup->Cell(1, 7), "   0.50 - 5000.00");
}

// A spread row's descriptor: the legs' instrument, symbols and expiries, and the least common
// multiple of their lots (25 and 40 in the host's market) as its RLOT.
TEST_F(SecurityDescriptorTest, ASpreadRowShowsTheCommonLotOfItsLegs) {
    spec.assets = 2;
    spec.expiries = 2;
    spec.strikes = 1;
    spec.orderEntryContracts = true;
    const testhost::GeneratedMarket market = testhost::GenerateMarket(spec);
    ASSERT_FALSE(market.spreads.empty());
    const auto [leg1, leg2] = market.spreads[0];
    marketEdit = [leg1 = leg1, leg2 = leg2](testhost::HostMarket& m) {
        m.FindContract(leg1)->regularLot = 25;
        m.FindContract(leg2)->regularLot = 40;
    };
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1));
    const TOKEN_ITEM_SPD_DATA spread{leg1, leg2, 1};
    grid->SelectRow(watch->RowAtPosition(1), 1);
    ASSERT_TRUE(CMarketWatch::PostListItems(watch->GetSafeHwnd(), WM_MW_ADD_SPREADS, &spread, 1));
    platform::PumpMessages();
    ASSERT_EQ(grid->GetRowData(watch->RowAtPosition(1), kMwAttrKind) & 0xF, 5);
    ldb_security_info first{}, second{};
    ASSERT_EQ(gApp.m_pDB->GetSecurityByToken(leg1, &first), 0);
    ASSERT_EQ(gApp.m_pDB->GetSecurityByToken(leg2, &second), 0);

    DoubleClick(1);
    CSecurityDescriptorWnd* popup = Shown();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetKind(), 5);
    const std::vector<std::string> row0{"Instrument", first.cInstrumentName, "Symbol1", first.cSymbol, "Symbol2",
                                        second.cSymbol, "Expiry Date 1", SdDate(first.lExpiryDate)};
    const std::vector<std::string> cells0 = Cells(*popup, 0);
    EXPECT_EQ(std::vector<std::string>(cells0.begin(), cells0.begin() + 8), row0);
    EXPECT_EQ(popup->Cell(1, 0), "Expiry Date 2");
    EXPECT_EQ(popup->Cell(1, 1), SdDate(second.lExpiryDate));
    EXPECT_EQ(popup->Cell(1, 2), "RLOT");
    EXPECT_EQ(popup->Cell(1, 3), "200");
    EXPECT_EQ(popup->Cell(1, 4), "Tick");
    char tick[16];
    std::snprintf(tick, sizeof tick, "%7.2f", first.lTickSize / 100.0);
    EXPECT_EQ(popup->Cell(1, 5), tick);
    EXPECT_EQ(popup->Cell(1, 6), "Price Range");
    EXPECT_TRUE(Cells(*popup, 2) == std::vector<std::string>(12) && Cells(*popup, 3) == std::vector<std::string>(11))
        << "rows 3 and 4 stay empty";
}

// The CM layout, which no watch row reaches while that market never logs on, from a security
// record below token 1001 that the test stores: the record date in place of book closure, the
// no-delivery pair, and an end date not set left empty rather than shown as today.
TEST_F(SecurityDescriptorTest, TheCmLayoutShowsTheRecordDateWhenNoBookClosureStarts) {
    ASSERT_NO_FATAL_FAILURE(LogOnWithRows(1));
    const int32_t day = 1'000'000'000 - 1'000'000'000 % 86400;
    struct Case {
        const char* name;
        std::string security;
        int32_t bcStart, ndEnd;
        std::vector<std::string> row2;
    };
    const Case cases[] = {
        {"record date alone", "ALDERWOOD TEXTILES LTD 9.5% BOND", 0, day + 4 * 86400,
         {"IP Date", SdDate(day), "", "", "", "", "ND Start ", SdDate(day + 3 * 86400), "ND End", SdDate(day + 4 * 86400),
          "Rec Date", SdDate(day + 86400)}},
        {"book closure with the record date; no end of no delivery", "BIRCHFIELD MILLS LIMITED 8% DEBT", day + 2 * 86400, 0,
         {"IP Date", SdDate(day), "BC Start", SdDate(day + 2 * 86400), "BC End", "", "ND Start ",
          SdDate(day + 3 * 86400), "ND End", "", "Rec Date", ""}},
    };
    int32_t token = 900;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ldb_security_download d{};
        ldb_security_info& s = d.rec;
        s.lToken = ++token;
        s.lAssetToken = 1;  // a new record needs a known asset
        k.security.copy(s.cSecurityName, sizeof s.cSecurityName - 1);
        k.security.copy(s.cSymbol, sizeof s.cSymbol - 1);
        std::string("DEMAT ONLY").copy(s.cSpecification, sizeof s.cSpecification - 1);
        std::string("45.10-55.20").copy(s.cPriceRangeText, sizeof s.cPriceRangeText - 1);
        s.iRate = 950;
        s.lFaceValue = 10000;
        s.lInitialMargin = 1250;
        s.lRegularLot = 100;
        s.lTickSize = 5;
        s.lIPDate = day;
        s.lRecordDate = day + 86400;
        s.lBookClosureStart = k.bcStart;
        s.lNoDeliveryStart = day + 3 * 86400;
        s.lNoDeliveryEnd = k.ndEnd;
        ASSERT_GE(gApp.m_pDB->WriteSecurityRecord(&d), 0);

        CSecurityDescriptorWnd popup(nullptr, 0, 1);
        ASSERT_TRUE(popup.CreatePopup(WS_CHILD | WS_BORDER, RECT{0, 0, 800, 65}, watch, 0xE901));
        ASSERT_EQ(popup.ShowDescriptor(token), 1);
        EXPECT_EQ(Cells(popup, 0), (std::vector<std::string>{k.security.substr(0, 25), "Rate", "9.50", "Face Value",
                                                            "100.00", "", "", "", "", "", ""}));
        EXPECT_EQ(Cells(popup, 1), (std::vector<std::string>{"Initial Margin", "12.50", "RLOT", "100", "Tick", "0.05",
                                                            "DPR", "45.10-55.20", "Mat Date", "", "Ex Date", ""}));
        EXPECT_EQ(Cells(popup, 2), k.row2);
        EXPECT_EQ(popup.Cell(3, 0), "Commodity Specification");
        EXPECT_EQ(popup.Cell(3, 1), "DEMAT ONLY");
    }
}
