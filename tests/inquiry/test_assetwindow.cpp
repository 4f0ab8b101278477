// The asset window as a dealer meets it: made by the real logon against the test host on
// loopback, its rows from the assets the logon downloaded, its prices from the host's 7213 and
// 7214 broadcasts through the real broadcast channel and routing, and its forward of 7213 to the
// depth windows, which stand-ins of types 5 and 74 record.
#include <QTest>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/gridctrl.h"
#include "core/wire.h"
#include "inquiry/assetwindow.h"
#include "ldb/razevurodb.h"
#include "platform/controls.h"
#include "session/windowtypes.h"
#include "testhost/hostmarket.h"
#include "testhost/marketdata.h"
#include "tests/common/app_log.h"
#include "tests/marketwatch/marketwatch_fixture.h"
#include "tests/marketwatch/mw_broadcast.h"

using namespace mwtest;

namespace {

constexpr int32_t kFirstAsset = 1;   // the generated market's first underlying
constexpr int32_t kSecondAsset = 2;

// A depth window of a type as the board sees it in the window table: busy or free; it records the
// underlying values it is sent.
class CUnderlyingStandIn : public CWnd {
public:
    CUnderlyingStandIn(int type, bool busy) : m_type(type) {
        CreateHidden("depth stand-in");
        slot = gApp.RegisterWindow(type, this);
        gApp.SetWindowFree(type, slot, busy ? FALSE : TRUE);
    }
    ~CUnderlyingStandIn() override {
        gApp.UnregisterWindow(m_type, this);
        DestroyWindow();
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_UNDERLYING_DATA) return CWnd::WindowProc(msg, wParam, lParam);
        const void* data = nullptr;
        if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr) {
            const auto* bytes = static_cast<const uint8_t*>(data);
            received.emplace_back(bytes, bytes + HIWORD(wParam));
        }
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 1;
    }
    int slot = -1;
    std::vector<std::vector<uint8_t>> received;

private:
    int m_type;
};

ASSET_PRICE_MESSAGE PayloadOf(const std::vector<uint8_t>& bytes) {
    ASSET_PRICE_MESSAGE m{};
    std::memcpy(&m, bytes.data(), std::min(bytes.size(), sizeof m));
    return m;
}

class AssetWindowTest : public MarketWatchFixture {
protected:
    void SetUp() override {
        MarketWatchFixture::SetUp();
        CAssetWindow::Register();
    }
    void TearDown() override {
        feed.Close();
        MarketWatchFixture::TearDown();
        CAssetWindow::Unregister();
    }
    // Logged on to the market, the broadcast channel open; the board the logon made.
    void LogOnTo(const testhost::HostMarket& market) {
        host.SetMarket(market);
        ASSERT_TRUE(LogOn());
        feed.Open(host);
        board = dynamic_cast<CAssetWindow*>(gApp.GetWindow(WT_INDEX_WINDOW, 0));
        ASSERT_NE(board, nullptr) << "the logon made the board";
        grid = board->GetGrid();
    }
    static testhost::HostMarket Market(int assets = 2) {
        testhost::MarketSpec spec;
        spec.assets = assets;
        spec.expiries = 1;
        spec.strikes = 1;
        return testhost::BuildHostMarket(spec);
    }
    // The host's 7213 of the asset, and the board showing its spot.
    void Index(int32_t token, int32_t bid, int32_t ask, int32_t spot, int32_t close, const std::string& name = "INDEX") {
        testhost::IndexValue v;
        v.token = token;
        v.buy = bid;
        v.sell = ask;
        v.value = spot;
        v.close = close;
        v.name = name;
        const int routed = feed.Routed();
        ASSERT_TRUE(host.BroadcastIndex(v));
        ASSERT_TRUE(PumpUntil([&] { return feed.Routed() > routed; }));
        platform::PumpMessages();
    }
    int Row(int32_t token) const { return board->GetRowOfToken(token); }
    std::vector<std::string> Cells(int32_t token) const {
        std::vector<std::string> out;
        for (int c = 1; c < CAssetWindow::kColumnCount; ++c) out.push_back(grid->GetItemText(Row(token), c));
        return out;
    }
    COLORREF Colour(int slot) const { return board->GetColours().c[slot]; }
    ldb_asset_info Stored(int32_t token) const {
        ldb_asset_info rec{};
        EXPECT_EQ(gApp.m_pDB->ReadAssetInfo(token, &rec), 0);
        return rec;
    }

    CLoopbackBroadcast feed;
    CAssetWindow* board = nullptr;
    CGridCtrl* grid = nullptr;
};

}  // namespace

// Rows of the master in token order with their names; a 7213 shows bid, ask and spot at the asset's
// precision, the change and its percentage of the close rounded, writes the prices to the local
// database and goes on, its numbers in host order, to the busy type-5 windows and type 74's first.
TEST_F(AssetWindowTest, APriceBroadcastIsShownStoredAndForwardedToTheBusyDepthWindows) {
    testhost::HostMarket market = Market();
    market.assets[0].precision = 4;
    ASSERT_NO_FATAL_FAILURE(LogOnTo(market));
    ASSERT_EQ(board->GetAssetCount(), 2);
    EXPECT_EQ(Row(kFirstAsset), 0);
    EXPECT_EQ(Row(kSecondAsset), 1);
    EXPECT_EQ(grid->GetItemText(0, 0), market.assets[0].name);
    // Before its first broadcast an asset shows no price rather than a price of 0.
    EXPECT_EQ(Cells(kSecondAsset), (std::vector<std::string>{"", "", "", "", ""}));
    CUnderlyingStandIn busy(WT_MBP, true), free(WT_MBP, false), tbill(WT_TBILL_MBP, true);
    ASSERT_EQ(tbill.slot, 0);

    ASSERT_NO_FATAL_FAILURE(Index(kFirstAsset, 12300, 12400, 12345, 12000));
    EXPECT_EQ(Cells(kFirstAsset), (std::vector<std::string>{"123.0000", "124.0000", "123.4500", "3.4500", "2.88"}));
    for (int c = 1; c < CAssetWindow::kColumnCount; ++c) {
        EXPECT_TRUE(grid->IsItemMarked(0, c)) << c;
        EXPECT_EQ(grid->GetItemMarkBkColor(0, c), c == 2 ? Colour(CAssetWindow::kDecrementHighlight)
                                                         : Colour(CAssetWindow::kIncrementHighlight)) << c;
    }
    // The store keeps the ask at 8 and the bid at 12, the close after the rates.
    const ldb_asset_info stored = Stored(kFirstAsset);
    EXPECT_EQ(stored.lDealPrice, 12345);
    EXPECT_EQ(stored.lBidPrice, 12400);
    EXPECT_EQ(stored.lAskPrice, 12300);
    int32_t close = 0;
    std::memcpy(&close, stored.cFiller4, sizeof close);
    EXPECT_EQ(close, 12000);

    ASSERT_TRUE(PumpUntil([&] { return busy.received.size() == 1 && tbill.received.size() == 1; }));
    EXPECT_TRUE(free.received.empty());
    for (const auto* to : {&busy, &tbill}) {
        ASSERT_EQ(to->received[0].size(), sizeof(ASSET_PRICE_MESSAGE));
        const ASSET_PRICE_MESSAGE m = PayloadOf(to->received[0]);
        EXPECT_EQ(m.Header.nTransactionCode, TC_INDEX_BCAST);
        EXPECT_EQ(m.lToken, kFirstAsset);
        EXPECT_EQ(m.lBid, 12300);
        EXPECT_EQ(m.lAsk, 12400);
        EXPECT_EQ(m.lSpot, 12345);
        EXPECT_EQ(m.lClose, 12000);
        EXPECT_EQ(std::string(m.cInstrumentName, 6), "INDEX ");
    }
}

// A falling ask is drawn in the increment colours, a falling bid in the decrement ones; equal
// values in the plain entry.
TEST_F(AssetWindowTest, AFallingAskTakesTheIncrementColours) {
    ASSERT_NO_FATAL_FAILURE(LogOnTo(Market()));
    ASSERT_NO_FATAL_FAILURE(Index(kSecondAsset, 10100, 10100, 10100, 10000));
    ASSERT_NO_FATAL_FAILURE(Index(kSecondAsset, 10050, 10050, 10100, 10000));
    const int row = Row(kSecondAsset);
    EXPECT_EQ(Cells(kSecondAsset), (std::vector<std::string>{"100.50", "100.50", "101.00", "1.00", "1.00"}));
    EXPECT_EQ(grid->GetItemMarkBkColor(row, 1), Colour(CAssetWindow::kDecrementHighlight));
    EXPECT_EQ(grid->GetItemMarkTextColor(row, 1), Colour(CAssetWindow::kDecrementText));
    EXPECT_EQ(grid->GetItemMarkBkColor(row, 2), Colour(CAssetWindow::kIncrementHighlight));
    EXPECT_EQ(grid->GetItemMarkTextColor(row, 2), Colour(CAssetWindow::kIncrementText));
    EXPECT_EQ(grid->GetItemMarkBkColor(row, 3), Colour(CAssetWindow::kDataBackground));
}

// "UNDIRT" and "UNDIRD" carry no bid and ask: the row keeps its own. "UNDIRT" writes nothing,
// "UNDIRD" only the deal price; both are forwarded.
TEST_F(AssetWindowTest, TheDealOnlyInstrumentsKeepBidAndAskAndWriteAsTheirNameSays) {
    ASSERT_NO_FATAL_FAILURE(LogOnTo(Market()));
    CUnderlyingStandIn busy(WT_MBP, true);
    ASSERT_NO_FATAL_FAILURE(Index(kSecondAsset, 10000, 10100, 10050, 10000));
    const ldb_asset_info before = Stored(kSecondAsset);
    struct Case {
        const char* name;
        int32_t spot;
        int32_t storedDeal;
    };
    const Case cases[] = {{"UNDIRT", 10200, 10050}, {"UNDIRD", 10300, 10300}};
    size_t forwarded = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Index(kSecondAsset, 1, 2, c.spot, 10000, c.name));
        const std::vector<std::string> cells = Cells(kSecondAsset);
        EXPECT_EQ(cells[0], "100.00");
        EXPECT_EQ(cells[1], "101.00");
        char spot[16];
        std::snprintf(spot, sizeof spot, "%.2f", c.spot / 100.0);
        EXPECT_EQ(cells[2], spot);
        const ldb_asset_info after = Stored(kSecondAsset);
        EXPECT_EQ(after.lDealPrice, c.storedDeal);
        EXPECT_EQ(after.lBidPrice, before.lBidPrice);
        EXPECT_EQ(after.lAskPrice, before.lAskPrice);
        ++forwarded;
        ASSERT_TRUE(PumpUntil([&] { return busy.received.size() == forwarded; }));
        EXPECT_EQ(PayloadOf(busy.received.back()).lSpot, c.spot);
    }
}

// A broadcast of an asset the master does not hold adds an unnamed row at precision 4 and writes
// nothing; the 21st row gives the scroll bar a range of two steps; rows stop at 100, the next
// unknown asset is logged and dropped (not forwarded either).
TEST_F(AssetWindowTest, UnknownAssetsAddRowsUpToTheLimitAndTheScrollRangeFollows) {
    ASSERT_NO_FATAL_FAILURE(LogOnTo(Market(20)));
    ASSERT_EQ(board->GetAssetCount(), 20);
    int min = -1, max = -1;
    board->GetScrollBar()->GetScrollRange(&min, &max);
    EXPECT_EQ(max, 0);
    ASSERT_NO_FATAL_FAILURE(Index(501, 10000, 10100, 10050, 10000));
    ASSERT_EQ(board->GetAssetCount(), 21);
    EXPECT_EQ(Row(501), 20);
    EXPECT_EQ(grid->GetRowCount(), 21);
    EXPECT_EQ(grid->GetItemText(20, 0), "");
    EXPECT_EQ(Cells(501)[2], "100.5000");
    board->GetScrollBar()->GetScrollRange(&min, &max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 2 * board->ScrollStep());
    ldb_asset_info none{};
    EXPECT_NE(gApp.m_pDB->ReadAssetInfo(501, &none), 0) << "nothing written for an asset the master lacks";

    // Up to the limit in packed datagrams, then one more.
    std::vector<testhost::Bytes> msgs;
    for (int32_t token = 502; token < 502 + CAssetWindow::kRowLimit - 21; ++token) {
        testhost::IndexValue v;
        v.token = token;
        v.value = 10000 + token;
        v.close = 10000;
        msgs.push_back(testhost::BuildIndex(v, 0));
    }
    for (size_t at = 0; at < msgs.size(); at += 8) {
        const std::vector<testhost::Bytes> part(msgs.begin() + static_cast<long>(at),
                                                msgs.begin() + static_cast<long>(std::min(msgs.size(), at + 8)));
        ASSERT_TRUE(host.SendDatagram(testhost::BuildDatagram(kStreamCO, part, true)));
    }
    ASSERT_TRUE(PumpUntil([&] { return board->GetAssetCount() == CAssetWindow::kRowLimit; }));
    CUnderlyingStandIn busy(WT_MBP, true);
    ASSERT_NO_FATAL_FAILURE(Index(999, 10000, 10100, 10050, 10000));
    EXPECT_EQ(board->GetAssetCount(), CAssetWindow::kRowLimit);
    EXPECT_EQ(Row(999), -1);
    EXPECT_NE(ApplicationLogText().find("no row for asset token 999"), std::string::npos);
    // A known asset still goes through.
    ASSERT_NO_FATAL_FAILURE(Index(kFirstAsset, 10000, 10100, 10050, 10000));
    ASSERT_TRUE(PumpUntil([&] { return busy.received.size() == 1; }));
    EXPECT_EQ(PayloadOf(busy.received[0]).lToken, kFirstAsset);
}

// A 7213 shorter than its record, or claiming more than came, is logged and changes nothing.
TEST_F(AssetWindowTest, APriceBroadcastThatIsNotWholeIsLoggedAndLeftAlone) {
    ASSERT_NO_FATAL_FAILURE(LogOnTo(Market()));
    CUnderlyingStandIn busy(WT_MBP, true);
    for (int16_t length : {int16_t{56}, int16_t{74}}) {
        SCOPED_TRACE(length);
        testhost::Bytes m = testhost::BuildHostMessage(TC_INDEX_BCAST, length);
        WriteBE32(m.data() + 40, static_cast<uint32_t>(kSecondAsset));
        WriteBE32(m.data() + 52, 10500u);
        feed.Send(kStreamCO, m);
        platform::PumpMessages();
        EXPECT_EQ(Cells(kSecondAsset), (std::vector<std::string>{"", "", "", "", ""}));
        EXPECT_NE(ApplicationLogText().find("Asset price broadcast of " + std::to_string(length) + " bytes"),
                  std::string::npos);
    }
    EXPECT_TRUE(busy.received.empty());
}

// The best buy and sell of a 7214 (through the UI helper) at the asset's precision, or at 4 for
// an asset the master does not hold; spot and change are left alone.
TEST_F(AssetWindowTest, AnAssetDepthBroadcastShowsItsBestPrices) {
    ASSERT_NO_FATAL_FAILURE(LogOnTo(Market()));
    for (int32_t token : {kSecondAsset, 77}) {
        SCOPED_TRACE(token);
        testhost::AssetQuote q;
        q.token = token;
        q.buyPrice = 10050;
        q.sellPrice = 10100;
        ASSERT_TRUE(host.BroadcastAssetData(q));
        ASSERT_TRUE(PumpUntil([&] { return Row(token) >= 0 && grid->GetItemText(Row(token), 1) != "0.0" &&
                                           !grid->GetItemText(Row(token), 1).empty(); }));
        const std::vector<std::string> cells = Cells(token);
        EXPECT_EQ(cells[0], token == 77 ? "100.5000" : "100.50");
        EXPECT_EQ(cells[1], token == 77 ? "101.0000" : "101.00");
        EXPECT_EQ(cells[3], "");
    }
}

// "AssetWindowPriceFont": absent gives the enlarged font in the price columns, "0" the normal one.
TEST_F(AssetWindowTest, ThePriceFontSettingChoosesTheColumnType) {
    WriteUserSetting("AssetWindowPriceFont", "0");
    ASSERT_NO_FATAL_FAILURE(LogOnTo(Market()));
    for (int c = 1; c < CAssetWindow::kColumnCount; ++c) EXPECT_EQ(grid->GetColumnType(c), 1) << c;
    EXPECT_EQ(gApp.m_bAssetWindowPriceFont, 0);
}

TEST_F(AssetWindowTest, WithoutAPriceFontSettingThePricesAreEnlarged) {
    ASSERT_NO_FATAL_FAILURE(LogOnTo(Market()));
    for (int c = 1; c < CAssetWindow::kColumnCount; ++c) EXPECT_EQ(grid->GetColumnType(c), 7) << c;
    EXPECT_EQ(grid->GetColumnType(0), 0);
    EXPECT_EQ(gApp.m_bAssetWindowPriceFont, 1);
}
