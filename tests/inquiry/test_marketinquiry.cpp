// The market inquiry and the snap quote as a dealer meets them: logged on against the test host on loopback, F11 through
// the frame's accelerators, the contract typed into the common inquiry window, Enter; the host's
// 1001 on the real channel, or the answer the local database holds, shown in the market inquiry
// window.
#include <QTest>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "config/colorscheme.h"
#include "controls/gedit.h"
#include "controls/gridctrl.h"
#include "core/wire.h"
#include "inquiry/cominquirywnd.h"
#include "inquiry/mktinq.h"
#include "inquiry/mktinqfo.h"
#include "inquiry/snapquote.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "platform/clipboard.h"
#include "platform/commondlg.h"
#include "platform/menu.h"
#include "platform/paths.h"
#include "platform/printpreview.h"
#include "printing/printview.h"
#include "session/windowtypes.h"
#include "winbase/app.h"
#include "winbase/mdichild.h"
#include "testhost/hostmarket.h"
#include "testhost/marketdata.h"
#include "testhost/masterfiles.h"
#include "testhost/orderbook.h"
#include "tests/marketwatch/marketwatch_fixture.h"
#include "tests/marketwatch/mw_keys.h"
#include "tests/shell/shell_fixture.h"
#include "tests/common/print_view_list.h"

using namespace mwtest;

namespace {

// Tokens of the generated market (two assets, three expiries, one strike at 2.01).
constexpr int32_t kFuture = 1001;  // FUTIDX ALPHA, first expiry
constexpr int32_t kCall = 1002;    // OPTIDX ALPHA 2.01 CE, first expiry

// Black and Scholes by hand: the price of a call or put on s (or, with the forward form, on a
// futures price) and the volatility that gives a price, by halving.
double Cdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
// The three models: 'B' on the spot at rate r, 'G' on the spot at two rates, 'F' on a futures price.
double ModelPrice(char model, bool call, double s, double k, double r, double rf, double t, double v) {
    const double sd = v * std::sqrt(t);
    double carry = r, front = 1.0, back = std::exp(-r * t);
    if (model == 'G') {
        // The currency model discounts at the two rates compounded yearly.
        carry = r - rf;
        front = std::pow(1 + rf, -t);
        back = std::pow(1 + r, -t);
    } else if (model == 'F') {
        carry = 0;
        front = std::exp(-r * t);
    }
    const double d1 = (std::log(s / k) + (carry + v * v / 2) * t) / sd, d2 = d1 - sd;
    return call ? s * front * Cdf(d1) - k * back * Cdf(d2) : k * back * Cdf(-d2) - s * front * Cdf(-d1);
}
double VolatilityOf(char model, bool call, double s, double k, double r, double rf, double t, double price) {
    double low = 0.0001, high = 5.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = (low + high) / 2;
        (ModelPrice(model, call, s, k, r, rf, t, mid) < price ? low : high) = mid;
    }
    return (low + high) / 2;
}

class MarketInquiry : public shelltest::WithMenuCommands<MarketWatchFixture> {
protected:
    void SetUp() override {
        shelltest::WithMenuCommands<MarketWatchFixture>::SetUp();
        if (HasFatalFailure()) return;
        app->InstallMessageFilter();
        CComInquiryWnd::Register();
        CMktInq::Register();
        CMktInqFO::Register();
    }
    void TearDown() override {
        platform::SetPrintPreviewHook(nullptr);
        shelltest::WithMenuCommands<MarketWatchFixture>::TearDown();
        CComInquiryWnd::RegisterHelper(INQ_MARKET, nullptr);
        for (const char* name : {"CComInquiryWnd", "CMktInq"}) CAppFactory::UnregisterClass(name);
    }
    void LogOnToTheMarket() {
        spec = testhost::MarketSpecAhead(30);
        spec.assets = 2;
        spec.expiries = 3;
        spec.strikes = 1;
        spec.firstStrike = 201;
        spec.rateAndAuctionContracts = true;
        market = testhost::GenerateMarket(spec);
        host.SetMarket(testhost::BuildHostMarket(spec));
        ASSERT_TRUE(LogOn());
        inquiry = dynamic_cast<CComInquiryWnd*>(gApp.GetWindow(WT_COMMON_INQUIRY, 0));
        ASSERT_NE(inquiry, nullptr);
        QApplication::setActiveWindow(main->MainWindow());
    }
    const testhost::ContractLine& Contract(int32_t token) const {
        for (const auto& c : market.contracts)
            if (c.token == token) return c;
        ADD_FAILURE() << "no contract " << token;
        return market.contracts.front();
    }
    std::string Expiry(int32_t token) const {
        char text[16] = {};
        CUtility::SecondsToDateText(Contract(token).expiry, text);
        return text;
    }
    // A price cell's text: hundredths as a width-7 number of two decimals.
    static std::string Price(int32_t hundredths) {
        char text[32];
        std::snprintf(text, sizeof text, "%7.2f", hundredths / 100.0);
        return text;
    }
    // Keys where the keyboard is: in the inquiry window.
    void KeyIn(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Press(key, mods, inquiry->GetFrame()->GetSafeWidget());
        platform::PumpMessages();
    }
    int FocusedEntry() const {
        CWidgetWnd* focus = CWidgetWnd::GetFocus();
        for (int i = 0; i < kInquiryControlCount; ++i)
            if (focus != nullptr && focus == inquiry->GetControl(i)) return i;
        return -1;
    }
    void TabTo(int control) {
        for (int i = 0; i < 40 && FocusedEntry() != control; ++i) KeyIn(Qt::Key_Tab);
        ASSERT_EQ(FocusedEntry(), control);
    }
    void TypeInto(int control, const std::string& text) {
        ASSERT_NO_FATAL_FAILURE(TabTo(control));
        // The entry's own text goes first, as the dealer selects it and types over it.
        for (size_t i = 0; i < 16; ++i) KeyIn(Qt::Key_Backspace);
        for (size_t i = 0; i < 16; ++i) KeyIn(Qt::Key_Delete);
        dealerkeys::Type(inquiry->GetFrame()->GetSafeWidget(), QString::fromStdString(text));
        platform::PumpMessages();
    }
    void StepTo(int control, const std::string& text) {
        ASSERT_NO_FATAL_FAILURE(TabTo(control));
        for (int i = 0; i < 30 && inquiry->EntryText(control) != text; ++i) KeyIn(Qt::Key_Down);
        ASSERT_EQ(inquiry->EntryText(control), text);
    }
    // F11 pressed on the frame, the contract typed, Enter: true once an answer was shown.
    bool Ask(int32_t token, const std::string& interest = "", const std::string& dividend = "0") {
        if (CMktInq* shown = Window(); shown != nullptr && shown->GetFrame()->IsWindowVisible()) {
            shown->HideView();
            platform::PumpMessages();
        }
        const testhost::ContractLine& c = Contract(token);
        Press(Qt::Key_F11, Qt::NoModifier, main->MainWindow());
        if (!PumpUntil([&] { return inquiry->GetFrame()->IsWindowVisible() && inquiry->GetKind() == INQ_MARKET; })) return false;
        const bool option = c.instrument.compare(0, 3, "OPT") == 0;
        StepTo(IC_INSTRUMENT, c.instrument);
        TypeInto(IC_SYMBOL, c.symbol);
        TypeInto(IC_EXPIRY, Expiry(token));
        if (option) {
            char strike[16];
            std::snprintf(strike, sizeof strike, "%.2f", c.strike / 100.0);
            TypeInto(IC_STRIKE, strike);
            StepTo(IC_OPTTYPE, c.optionType);
            TypeInto(IC_INT, interest);
        }
        TypeInto(IC_DIV, dividend);
        const size_t before = Requests().size();
        shownBefore = window != nullptr ? window->Cell(0, 1) + "#" + std::to_string(++asked) : std::string();
        if (window != nullptr) window->GetGrid()->SetItemText(0, 1, shownBefore, 0);
        KeyIn(Qt::Key_Return);
        const bool shown = PumpUntil([&] {
            window = Window();
            return window != nullptr && window->GetFrame()->IsWindowVisible() && window->Cell(0, 1) != shownBefore &&
                   !window->Cell(0, 1).empty();
        });
        sent = Requests().size() - before;
        return shown;
    }
    static CMktInq* Window() { return dynamic_cast<CMktInq*>(gApp.GetWindow(WT_MARKET_INQUIRY, 0)); }
    // The requests of a code the host has taken (1000 the market inquiry's unless said).
    std::vector<testhost::Bytes> Requests(uint16_t code = 1000) const {
        std::vector<testhost::Bytes> out;
        for (const auto& f : host.Received())
            if (f.body.size() >= 40 && ReadBE16(f.body.data() + 10) == code) out.push_back(f.body);
        return out;
    }
    // The value cell after a label.
    std::string Value(const std::string& label) const {
        for (int r = 0; r < CMktInq::kRows; ++r)
            for (int c = 0; c + 1 < CMktInq::kColumns; c += 2)
                if (window->Cell(r, c) == label) return window->Cell(r, c + 1);
        ADD_FAILURE() << "no label " << label;
        return {};
    }
    // A record of the common database added as its writers add one: own transaction, write lock.
    static void AddCommonRecord(int rectype, const void* rec) {
        auto* db = dynamic_cast<CRDMDB*>(gApp.m_pDB);
        ASSERT_NE(db, nullptr);
        DB_CONTEXT* ctx = db->GetDBContext(LDB_COMMON);
        CRDMAppDatabase& engine = db->AppDatabase();
        ASSERT_EQ(engine.BeginTransaction(ctx), 0);
        ASSERT_EQ(engine.LockRecordType(rectype, ctx->number, "w", ctx), 0);
        ASSERT_EQ(engine.FillNewRecord(rectype, ctx->number, rec, ctx), 0);
        ASSERT_EQ(engine.EndTransaction(ctx), 0);
    }
    // A market picture, open interest and year high and low stored as the broadcasts and the
    // inquiries would leave them; the open interest's life-time high as the test gives it.
    void StoreLocally(int32_t token, const std::function<void(ldb_market_info&, ldb_openinterest_info&)>& edit) {
        ldb_market_info m{};
        m.lToken = token;
        m.iMarketType = 1;
        m.VolTradedToday = 500;
        m.LastTradedPrice = 20500;
        m.cNetChangeIndicator = '+';
        m.LastTradeQty = 25;
        const int32_t expiry = Contract(token).expiry;
        m.lLastTradeTime = expiry - expiry % 86400 - 86400 * 3 + 3600;  // 01:00 three days before
        m.ClosingPrice = 20000;
        m.OpenPrice = 20100;
        m.HighPrice = 20600;
        m.LowPrice = 20050;
        m.lMarketValueA = 21000;
        m.lMarketValueB = 19000;
        WriteBE32(m.Depth[0], 75);
        WriteBE32(m.Depth[0] + 4, 20450);
        WriteBE32(m.Depth[5], 60);
        WriteBE32(m.Depth[5] + 4, 20550);
        ldb_openinterest_info oi{};
        oi.lToken = token;
        oi.lValue8 = 4000;
        oi.lValue12 = 3900;
        oi.lOpenInterest = 4400;
        oi.lDayHighOI = 4500;
        oi.lDayLowOI = 3950;
        oi.lRest[0] = 9000;
        oi.lRest[1] = 1000;
        edit(m, oi);
        ASSERT_EQ(gApp.m_pDB->UpdateMktInfo(token, 1, &m, 0), 0);
        ldb_openinterest_info stored{};
        if (gApp.m_pDB->GetOpenInterest(token, &stored) != 0) {
            // A whole record, life-time high included, as no writer of the terminal makes one.
            ASSERT_NO_FATAL_FAILURE(AddCommonRecord(ldbrec::kOpenInterest, &oi));
        } else {
            ASSERT_EQ(gApp.m_pDB->UpdateOpenInterest(token, &oi, 1), 0);
            // The opening figure of a record already there.
            ASSERT_EQ(gApp.m_pDB->UpdateOpenInterestValue(token, &oi, nullptr), 0);
        }
        const ldb_yearhilo_info year{token, 0, 21000, 19000};
        ASSERT_EQ(gApp.m_pDB->UpdateYearHighLowData(token, &year), 0);
    }

    testhost::MarketSpec spec;
    testhost::GeneratedMarket market;
    CComInquiryWnd* inquiry = nullptr;
    CMktInq* window = nullptr;
    std::string shownBefore;
    int asked = 0;
    size_t sent = 0;
};

}  // namespace

// A future the local database knows nothing of: the 46-byte 1000 at its offsets, the host's 1001
// in the grid, and the answer's life-time prices and open interest kept (a new open-interest
// record without a life-time high, so the next inquiry asks the host again); an answer cut short.
TEST_F(MarketInquiry, TheHostAnswersAndTheFiguresAreKept) {
    ASSERT_NO_FATAL_FAILURE(LogOnToTheMarket());
    for (int16_t side : {1, 2}) {
        testhost::OrderSpec o;
        o.book = 1;
        o.token = kFuture;
        o.side = side;
        o.volume = Contract(kFuture).regularLot;
        // Within the day's band about the contract's base price.
        o.price = Contract(kFuture).basePrice + (side == 1 ? -100 : 100);
        o.userId = 7;
        o.brokerId = "M0002";
        ASSERT_NE(host.PlaceOrder(o), 0);
    }
    host.RecordTrade(kFuture, 10500, 10);
    host.RecordTrade(kFuture, 10700, 5);
    host.SetOpenInterest(kFuture, 6000);
    host.EditMarketData(kFuture, 1, [](testhost::TokenMarketData& d) {
        d.close = 10000;
        d.openInterestOpen = 5000;
        d.openInterestClose = 4800;
        d.openInterestLifeHigh = 7000;
    });
    ASSERT_TRUE(Ask(kFuture));
    ASSERT_EQ(sent, 1u);
    const testhost::Bytes request = Requests().back();
    ASSERT_EQ(request.size(), 46u);
    EXPECT_EQ(ReadBE16(request.data() + 38), 46);
    EXPECT_EQ(ReadBE32(request.data() + 40), static_cast<uint32_t>(kFuture));
    EXPECT_EQ(ReadBE16(request.data() + 44), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.data() + 8), 2), "AL");
    EXPECT_TRUE(host.OrderFaults().empty()) << host.OrderFaults().front();

    EXPECT_EQ(window->GetFrame()->GetWindowTextString(), "Market Inquiry");
    EXPECT_EQ(window->GetLabel(0)->GetWindowTextString().rfind("Mkt  Inquiry  as  of  ", 0), 0u);
    EXPECT_FALSE(inquiry->GetFrame()->IsWindowVisible()) << "the common window makes way";
    const std::vector<std::pair<std::string, std::string>> cells = {
        {"INST.", "FUTIDX"},       {"SYMBOL", "ALPHA"},      {"EXPIRY", Expiry(kFuture)}, {"Strike", ""},
        {"Option", ""},            {"Sec.Stat.", ""},        {"Close", " 100.00"},        {"Open", " 105.00"},
        {"High", " 107.00"},       {"Low", " 105.00"},       {"Life HI Pr", " 107.00"},   {"Life LO Pr", " 105.00"},
        {"LTQ", "5"},              {"LTP", " 107.00"},       {"Tr.Qty.", "15"},           {"Chg.Ind", "+"},
        {"Chg. %", "7.00"},        {"CL.OI", "4800"},        {"Opn.OI", "5000"},          {"Cur OI", "6000"},
        {"Dy Hi OI", "6000"},      {"Dy Lo OI", "6000"},     {"Life Hi OI", "7000"},      {"Life Lo OI", "6000"},
        {"OI Ind.", "+"},          {"Chg.%", "20.00"},       {"Buy Pr", Price(Contract(kFuture).basePrice - 100)}, {"Sell Pr", Price(Contract(kFuture).basePrice + 100)},
    };
    for (const auto& [label, value] : cells) EXPECT_EQ(Value(label), value) << label;
    EXPECT_EQ(window->Cell(6, 3), std::to_string(Contract(kFuture).regularLot)) << "the best buy quantity under \"Best\"";
    EXPECT_EQ(window->Cell(7, 2), "Buy Qty");
    EXPECT_EQ(window->Cell(6, 9), std::to_string(Contract(kFuture).regularLot));
    EXPECT_EQ(window->CellTip(2, 11), "Last Traded Price");
    EXPECT_EQ(window->CellTip(7, 8), "Best Sell Quantity");

    ldb_yearhilo_info year{};
    ASSERT_EQ(gApp.m_pDB->GetYearHighLow(kFuture, &year), 0);
    EXPECT_EQ(year.lYearHigh, 10700);
    EXPECT_EQ(year.lYearLow, 10500);
    ldb_openinterest_info oi{};
    ASSERT_EQ(gApp.m_pDB->GetOpenInterest(kFuture, &oi), 0);
    EXPECT_EQ(oi.lOpenInterest, 6000);
    EXPECT_EQ(oi.lValue8, 5000);
    EXPECT_EQ(oi.lRest[0], -1) << "a new record has no life-time high";

    // An answer cut short is not read past its bytes: nothing new is shown, the dealer is told.
    host.CutNextMarketInquiry(100);
    window->HideView();
    platform::PumpMessages();
    Press(Qt::Key_F11, Qt::NoModifier, main->MainWindow());
    ASSERT_TRUE(PumpUntil([&] { return inquiry->GetFrame()->IsWindowVisible(); }));
    ASSERT_NO_FATAL_FAILURE(StepTo(IC_INSTRUMENT, "FUTIDX"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IC_SYMBOL, "ALPHA"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IC_EXPIRY, Expiry(kFuture)));
    KeyIn(Qt::Key_Return);
    EXPECT_TRUE(PumpUntil([&] { return inquiry->GetStatusText() == "Data not available"; })) << inquiry->GetStatusText();
    EXPECT_FALSE(window->GetFrame()->IsWindowVisible());

    // Picture, open interest and year all stored, but no life-time high: the host again.
    ldb_market_info picture{};
    picture.LastTradedPrice = 10700;
    ASSERT_EQ(gApp.m_pDB->UpdateMktInfo(kFuture, 1, &picture, 0), 0);
    ASSERT_TRUE(Ask(kFuture));
    EXPECT_EQ(sent, 1u);
}

// A contract whose picture, open interest (with its life-time high) and year are stored is
// answered locally, nothing sent; each case of the grid's edges from such a picture.
TEST_F(MarketInquiry, AStoredPictureIsAnsweredLocallyWithTheGridsEdges) {
    ASSERT_NO_FATAL_FAILURE(LogOnToTheMarket());
    struct Case {
        const char* what;
        std::function<void(ldb_market_info&, ldb_openinterest_info&)> edit;
        std::vector<std::pair<std::string, std::string>> cells;
    };
    const Case cases[] = {
        {"as stored", [](ldb_market_info&, ldb_openinterest_info&) {},
         {{"LTP", " 205.00"}, {"Close", " 200.00"}, {"Chg. %", "2.50"}, {"Life HI Pr", " 210.00"},
          {"Life Lo OI", "1000"}, {"Life Hi OI", "9000"}, {"Opn.OI", "4000"}, {"OI Ind.", "+"}, {"Chg.%", "10.00"},
          {"Buy Pr", " 204.50"}, {"Sell Pr", " 205.50"}, {"LTQ", "25"}, {"Tr.Qty.", "500"}, {"LTT", "01:00"}}},
        {"a close of 0", [](ldb_market_info& m, ldb_openinterest_info&) { m.ClosingPrice = 0; }, {{"Chg. %", "0.00"}}},
        {"no opening open interest", [](ldb_market_info&, ldb_openinterest_info& o) { o.lValue8 = -1; },
         {{"Opn.OI", ""}, {"OI Ind.", ""}, {"Chg.%", ""}, {"Cur OI", "4400"}}},
        {"an order at the open", [](ldb_market_info& m, ldb_openinterest_info&) { WriteBE32(m.Depth[0] + 4, static_cast<uint32_t>(-1)); },
         {{"Buy Pr", "ATO"}}},
        {"no trade yet", [](ldb_market_info& m, ldb_openinterest_info&) { m.lLastTradeTime = 0; },
         {{"LTT", "    "}, {"LTD", "    "}}},
        {"the widest quantity", [](ldb_market_info& m, ldb_openinterest_info&) { m.VolTradedToday = 999999999; },
         {{"Tr.Qty.", "999999999"}}},
        {"a quantity too wide", [](ldb_market_info& m, ldb_openinterest_info&) { m.VolTradedToday = 1000000000; },
         {{"Tr.Qty.", "***"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(StoreLocally(kFuture, c.edit));
        ASSERT_TRUE(Ask(kFuture));
        EXPECT_EQ(sent, 0u) << "answered locally";
        for (const auto& [label, value] : c.cells) EXPECT_EQ(Value(label), value) << label;
    }
    // The rate future has no cost of carry: its cell stays empty.
    int32_t rateFuture = 0;
    for (const auto& c : market.contracts)
        if (c.instrument == "FUTIRT") rateFuture = c.token;
    ASSERT_NE(rateFuture, 0);
    ASSERT_NO_FATAL_FAILURE(StoreLocally(rateFuture, [](ldb_market_info&, ldb_openinterest_info&) {}));
    ASSERT_TRUE(Ask(rateFuture));
    EXPECT_EQ(sent, 0u);
    EXPECT_EQ(Value("CC."), "");
    EXPECT_EQ(Value("INST."), "FUTIRT");
}

// The header's rates are kept for the token (8.5 as 850, 12.5 as 1250) and rewritten by the next
// inquiry; the cost of carry of a future and the implied volatility of a call under each model,
// against values worked out here.
TEST_F(MarketInquiry, RatesAreKeptAndTheDerivedFiguresFollowTheModel) {
    ASSERT_NO_FATAL_FAILURE(LogOnToTheMarket());
    ldb_security_info call{};
    ASSERT_EQ(gApp.m_pDB->GetSecurityByToken(kCall, &call), 0);
    const int32_t asset = call.lAssetToken;
    ldb_asset_info a{};
    ASSERT_EQ(gApp.m_pDB->GetAssetInfoFromDB(asset, &a), 0);
    a.lDealPrice = 200;  // 2.00
    ASSERT_EQ(gApp.m_pDB->WriteAssetInfo(a), 0);
    a.lDomesticRate = 200;  // the asset's rate: 2 %
    ASSERT_EQ(gApp.m_pDB->UpdtAssetDBOnVolDomForIntRateBcast(a), 0);
    ASSERT_EQ(gApp.m_pDB->GetAssetInfoFromDB(asset, &a), 0);
    ASSERT_EQ(a.lDomesticRate, 200);
    host.RecordTrade(kFuture, 203, 5);
    host.RecordTrade(kCall, 12, 10);
    const double years = CUtility::GetYearsToDate(Expiry(kFuture).c_str());

    // The future: the dividend typed is its own, the carry ln(F / (S - D)) / T in hundredths of a per cent.
    ASSERT_TRUE(Ask(kFuture, "", "0.05"));
    ldb_inquiryprice_info rates{};
    ASSERT_EQ(gApp.m_pDB->GetDivIrate(kFuture, &rates, 1), 0);
    EXPECT_EQ(rates.lPrice2, 5);
    const double carry = std::log(203.0 / (200 - 5)) / years * 10000;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%7.2f", std::trunc(carry * 100) / 100);
    EXPECT_EQ(Value("CC."), expected);
    EXPECT_EQ(Value("Div."), "0.05");
    EXPECT_EQ(Value("Imp.Vol"), "***");

    // The futures price the third model takes: the future's stored last price.
    ldb_market_info picture{};
    picture.LastTradedPrice = 203;
    ASSERT_EQ(gApp.m_pDB->UpdateMktInfo(kFuture, 1, &picture, 0), 0);
    ASSERT_EQ(gApp.m_pDB->InitAssetVolIntRateDB(0, 0, 0, '1', 0), 0);
    const double callYears = CUtility::GetYearsToDate(Expiry(kCall).c_str());
    for (char model : {'B', 'G', 'X'}) {
        SCOPED_TRACE(std::string(1, model));
        ASSERT_EQ(gApp.m_pDB->WriteUserAssetVolIntRateDB(0, 0, 0, '1', 0, model), 0);
        ASSERT_TRUE(Ask(kCall, "8.5", "12.5"));
        ASSERT_EQ(gApp.m_pDB->GetDivIrate(kCall, &rates, 1), 0);
        EXPECT_EQ(rates.lPrice1, 850);
        EXPECT_EQ(rates.lPrice2, 1250);
        const double k = 2.01, p = 0.12;
        double v = 0;
        if (model == 'B') v = VolatilityOf('B', true, 2.00, k, 0.065, 0, callYears, p);
        else if (model == 'G') v = VolatilityOf('G', true, 2.00, k, 0.085, 0.02, callYears, p);
        else v = VolatilityOf('F', true, 2.03, k, 0.065, 0, callYears, p);
        const double shown = std::atof(Value("Imp.Vol").c_str()) / 100;
        EXPECT_NEAR(shown, v, 0.0002) << Value("Imp.Vol");
        EXPECT_EQ(Value("Int."), "8.50");
        EXPECT_EQ(window->GetModel(), model);
    }
    // The next inquiry rewrites the token's rates.
    ASSERT_TRUE(Ask(kCall, "9", "0"));
    ASSERT_EQ(gApp.m_pDB->GetDivIrate(kCall, &rates, 1), 0);
    EXPECT_EQ(rates.lPrice1, 900);
    EXPECT_EQ(rates.lPrice2, 0);
    EXPECT_EQ(Value("Int."), "9.00");
}

// Print Preview from the context menu fills the print view with the grid's rows; Escape in the
// grid hides the window; a scheme file's colours reach the grid.
TEST_F(MarketInquiry, PrintEscapeAndColours) {
    ASSERT_NO_FATAL_FAILURE(LogOnToTheMarket());
    host.RecordTrade(kFuture, 10500, 10);
    ASSERT_TRUE(Ask(kFuture));
    int previews = 0;
    platform::SetPrintPreviewHook([&](const platform::PrintPreviewRecord& r) {
        ++previews;
        EXPECT_TRUE(r.landscape);
        return IDCANCEL;
    });
    CPrintView::Get().m_Lines.clear();
    window->SendMessage(WM_COMMAND, CMktInq::kCmdPreview, 0);
    EXPECT_EQ(previews, 1);
    const std::vector<std::string> lines = PreviewedList();
    ASSERT_EQ(lines.size(), 3u + 2 * CMktInq::kRows);
    EXPECT_EQ(lines[0], "MARKET  INQUIRY");
    EXPECT_EQ(lines[1], "End of Market Inquiry");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4].rfind("INST.", 0), 0u) << lines[4];
    EXPECT_NE(lines[4].find("  FUTIDX"), std::string::npos) << lines[4];

    // A scheme file with the window's record (kind 11: background, values, labels), loaded as the
    // colour configuration loads it.
    std::vector<uint8_t> file;
    auto put = [&file](uint32_t v) {
        uint8_t w[4];
        WriteLE32(w, v);
        file.insert(file.end(), w, w + 4);
    };
    for (uint32_t v : {11u, 0u, static_cast<uint32_t>(RGB(10, 20, 30)), static_cast<uint32_t>(RGB(200, 100, 0)),
                       static_cast<uint32_t>(RGB(0, 100, 200))})
        put(v);
    gApp.m_strColorScheme = "Inquiry";
    const auto path = platform::MapPath(CUtility::GetPath(static_cast<int16_t>(gApp.m_nDefaultMarket), 1) + "\\Inquiry.zcf");
    ASSERT_TRUE(path.has_value());
    std::filesystem::create_directories(path->parent_path());
    std::ofstream(*path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    CColorScheme scheme;
    scheme.LoadSchemeFile(-1, -1);
    EXPECT_TRUE(PumpUntil([&] { return window->GetGrid()->GetBkColor() == RGB(10, 20, 30); }));
    EXPECT_EQ(window->GetColours().c[CMktInq::kValueText], RGB(200, 100, 0));
    EXPECT_EQ(window->GetGrid()->GetTextColor(), RGB(0, 100, 200)) << "the labels' colour";

    window->GetGrid()->SetFocus();
    platform::PumpMessages();
    Press(Qt::Key_Escape, Qt::NoModifier, window->GetGrid()->GetSafeWidget());
    platform::PumpMessages();
    EXPECT_TRUE(PumpUntil([&] { return !window->GetFrame()->IsWindowVisible(); }));
}

namespace {

// The snap quote on the same logon: F9 through the frame's accelerators, the contract typed into
// its header, Enter.
class SnapQuote : public MarketInquiry {
protected:
    void SetUp() override {
        MarketInquiry::SetUp();
        if (HasFatalFailure()) return;
        CSnapQuote::Register();
    }
    void TearDown() override {
        platform::ClearClipboardHook();
        platform::SetFileDialogHook(nullptr);
        platform::SetPopupMenuHook(nullptr);
        MarketInquiry::TearDown();
        CAppFactory::UnregisterClass("CSnapQuote");
    }
    // F9 on the frame; the keys then go to the snap quote's header.
    bool OpenSnap() {
        Press(Qt::Key_F9, Qt::NoModifier, main->MainWindow());
        if (!PumpUntil([&] {
                snap = dynamic_cast<CSnapQuote*>(gApp.GetWindow(WT_SNAP_QUOTE, 0));
                return snap != nullptr && snap->GetFrame()->IsWindowVisible() && snap->GetKind() == INQ_SNAP_QUOTE;
            }))
            return false;
        inquiry = snap;
        return true;
    }
    // The contract typed and Enter pressed; nothing pumped after the key.
    void TypeContract(int32_t token) {
        const testhost::ContractLine& c = Contract(token);
        ASSERT_NO_FATAL_FAILURE(StepTo(IC_INSTRUMENT, c.instrument));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IC_SYMBOL, c.symbol));
        ASSERT_NO_FATAL_FAILURE(TypeInto(IC_EXPIRY, Expiry(token)));
        if (c.instrument.compare(0, 3, "OPT") == 0) {
            char strike[16];
            std::snprintf(strike, sizeof strike, "%.2f", c.strike / 100.0);
            ASSERT_NO_FATAL_FAILURE(TypeInto(IC_STRIKE, strike));
            ASSERT_NO_FATAL_FAILURE(StepTo(IC_OPTTYPE, c.optionType));
        }
        before = QuoteRequests().size();
        Press(Qt::Key_Return, Qt::NoModifier, snap->GetFrame()->GetSafeWidget());
    }
    bool RowShown() { return PumpUntil([&] { return snap->IsRowShown(); }); }
    std::vector<testhost::Bytes> QuoteRequests() const { return Requests(1120); }
    std::vector<std::string> Row() const {
        std::vector<std::string> cells;
        for (int c = 0; c < CSnapQuote::kColumns; ++c) cells.push_back(snap->Cell(c));
        return cells;
    }
    void Close() {
        if (snap->IsRowShown() || snap->IsShortNameMode()) snap->HideView();
        platform::PumpMessages();
    }
    std::string ValueDate(int32_t token) const {
        char text[16] = {};
        CUtility::FormatDateTime(Contract(token).valueDate, text, nullptr);
        return text;
    }

    CSnapQuote* snap = nullptr;
    size_t before = 0;
};

}  // namespace

// A contract whose picture and open interest are stored is quoted at once, nothing sent, and the
// row goes after the market's display time.
TEST_F(SnapQuote, AStoredPictureIsQuotedAtOnceAndGoesAfterTheDisplayTime) {
    ASSERT_NO_FATAL_FAILURE(LogOnToTheMarket());
    ASSERT_NO_FATAL_FAILURE(StoreLocally(kFuture, [](ldb_market_info&, ldb_openinterest_info&) {}));
    gApp.m_MarketSession[1].m_nQuoteDisplayTime = 1;
    ASSERT_TRUE(OpenSnap());
    ASSERT_NO_FATAL_FAILURE(TypeContract(kFuture));
    EXPECT_TRUE(snap->IsRowShown()) << "shown within the key's handling";
    EXPECT_EQ(QuoteRequests().size(), before);
    EXPECT_EQ(Row(), (std::vector<std::string>{"FUTIDX", "ALPHA", Expiry(kFuture), "", "", ValueDate(kFuture), " ", "75",
                                               "204.50", "205.50", "60", "205.00", "+", "4400"}));
    EXPECT_EQ(snap->GetDisplayMilliseconds(), 1000);
    EXPECT_FALSE(snap->GetControl(IC_SYMBOL)->IsWindowVisible()) << "the row replaces the header";
    std::string tip;
    EXPECT_EQ(snap->GetCellTip(11, &tip), 1);
    EXPECT_EQ(tip, "Last Trade Price: 205.00");
    EXPECT_EQ(snap->GetCellTip(6, &tip), 0);
    EXPECT_TRUE(PumpUntil([&] { return !snap->GetFrame()->IsWindowVisible(); }, 5000)) << "the display time ends it";
}

// A contract without a stored picture is asked of the host (1120 at its offsets); a suspended one
// spans "SUSPENDED" over columns 5 to 13 until an active quote takes the span away; the host's
// error text is shown without its trailing blanks and full stop.
TEST_F(SnapQuote, TheHostQuotesAndRefuses) {
    ASSERT_NO_FATAL_FAILURE(LogOnToTheMarket());
    host.RecordTrade(kCall, 15, 50);
    host.SetOpenInterest(kCall, 700);
    host.EditMarketData(kCall, 1, [](testhost::TokenMarketData& d) { d.status = 3; });
    ASSERT_TRUE(OpenSnap());
    ASSERT_NO_FATAL_FAILURE(TypeContract(kCall));
    EXPECT_EQ(snap->GetStatusText(), "Your request is being processed..");
    ASSERT_TRUE(RowShown());
    ASSERT_EQ(QuoteRequests().size(), before + 1);
    const testhost::Bytes request = QuoteRequests().back();
    ASSERT_EQ(request.size(), 46u);
    EXPECT_EQ(ReadBE32(request.data() + 40), static_cast<uint32_t>(kCall));
    EXPECT_EQ(ReadBE16(request.data() + 44), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.data() + 8), 2), "AL");
    EXPECT_TRUE(host.OrderFaults().empty()) << host.OrderFaults().front();
    EXPECT_EQ(snap->Cell(5), "SUSPENDED");
    EXPECT_EQ(snap->GetGrid()->GetRowSpanColumn(0), 5);
    EXPECT_EQ(snap->Cell(3), "   2.01");
    EXPECT_EQ(snap->Cell(4), "CE");
    Close();

    host.EditMarketData(kCall, 1, [](testhost::TokenMarketData& d) {
        d.status = 2;
        d.marked = true;
    });
    ASSERT_TRUE(OpenSnap());
    ASSERT_NO_FATAL_FAILURE(TypeContract(kCall));
    ASSERT_TRUE(PumpUntil([&] { return snap->IsRowShown() && snap->GetGrid()->GetRowSpanColumn(0) < 0; }));
    EXPECT_EQ(snap->Cell(6), "#");
    EXPECT_EQ(snap->Cell(11), "0.15");
    EXPECT_EQ(snap->Cell(13), "700");
    EXPECT_EQ(snap->Cell(12), "-") << "below the close";
    Close();

    // A contract of the local master the host does not know.
    ldb_security_info s{};
    ASSERT_EQ(gApp.m_pDB->GetSecurityByToken(kFuture, &s), 0);
    s.lToken = 1999;
    s.lExpiryDate += 86400 * 400;
    ASSERT_NO_FATAL_FAILURE(AddCommonRecord(ldbrec::kSecurity, &s));
    ASSERT_TRUE(OpenSnap());
    ASSERT_NO_FATAL_FAILURE(StepTo(IC_INSTRUMENT, "FUTIDX"));
    ASSERT_NO_FATAL_FAILURE(TypeInto(IC_SYMBOL, "ALPHA"));
    char expiry[16] = {};
    CUtility::SecondsToDateText(s.lExpiryDate, expiry);
    ASSERT_NO_FATAL_FAILURE(TypeInto(IC_EXPIRY, expiry));
    KeyIn(Qt::Key_Return);
    EXPECT_TRUE(PumpUntil([&] { return snap->GetStatusText() == "Security not found. Please check the contract"; }))
        << snap->GetStatusText();
    EXPECT_FALSE(snap->IsRowShown());
    EXPECT_TRUE(snap->GetControl(IC_SYMBOL)->IsWindowVisible()) << "the header stays";
}

// Escape in the header turns to short names: a name the descriptors hold is quoted, an unknown
// one and one whose contract left the master are refused; Escape again hides the window.
TEST_F(SnapQuote, ShortNames) {
    ASSERT_NO_FATAL_FAILURE(LogOnToTheMarket());
    ASSERT_EQ(gApp.m_pDB->AddOrRewriteSecDes(1, kFuture, "NEARALPHA", 1), 0);
    ASSERT_EQ(gApp.m_pDB->AddOrRewriteSecDes(1, 4242, "GONE", 1), 0);
    ASSERT_TRUE(OpenSnap());
    KeyIn(Qt::Key_Escape);
    ASSERT_TRUE(snap->IsShortNameMode());
    EXPECT_TRUE(snap->GetFrame()->IsWindowVisible());
    EXPECT_FALSE(snap->GetControl(IC_INSTRUMENT)->IsWindowVisible());
    for (const char* name : {"NOSUCHNAME", "GONE"}) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(TypeInto(IC_SYMBOL, name));
        KeyIn(Qt::Key_Return);
        EXPECT_EQ(snap->GetStatusText(), " Short Descriptor Does Not Exist");
        EXPECT_FALSE(snap->IsRowShown());
    }
    ASSERT_NO_FATAL_FAILURE(TypeInto(IC_SYMBOL, "NEARALPHA1234567"));
    EXPECT_EQ(snap->EntryText(IC_SYMBOL).size(), 15u) << "no sixteenth character";
    ASSERT_NO_FATAL_FAILURE(TypeInto(IC_SYMBOL, "NEARALPHA"));
    before = QuoteRequests().size();
    KeyIn(Qt::Key_Return);
    ASSERT_TRUE(RowShown());
    ASSERT_EQ(QuoteRequests().size(), before + 1);
    EXPECT_EQ(ReadBE32(QuoteRequests().back().data() + 40), static_cast<uint32_t>(kFuture));
    EXPECT_EQ(snap->Cell(0), "FUTIDX");
    EXPECT_EQ(snap->Cell(2), Expiry(kFuture));
    // Escape from the row: hidden, and the header is back for the next time.
    snap->GetGrid()->SetFocus();
    platform::PumpMessages();
    Press(Qt::Key_Escape, Qt::NoModifier, snap->GetGrid()->GetSafeWidget());
    EXPECT_TRUE(PumpUntil([&] { return !snap->GetFrame()->IsWindowVisible(); }));
    EXPECT_FALSE(snap->IsShortNameMode());
}

// The context menu by state; Copy puts the row TAB-separated without a header on the clipboard;
// Export writes the CSV with its header line.
TEST_F(SnapQuote, MenuCopyAndExport) {
    ASSERT_NO_FATAL_FAILURE(LogOnToTheMarket());
    ASSERT_NO_FATAL_FAILURE(StoreLocally(kFuture, [](ldb_market_info&, ldb_openinterest_info&) {}));
    gApp.m_MarketSession[1].m_nQuoteDisplayTime = 60;
    std::vector<std::vector<std::string>> menus;
    UINT choose = 0;
    platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& r) {
        std::vector<std::string> items;
        for (const auto& i : r.items) items.push_back(i.text.empty() ? "-" : i.text);
        menus.push_back(items);
        return choose;
    });
    ASSERT_TRUE(OpenSnap());
    snap->SendMessage(WM_RBUTTONDOWN, 0, 0);
    ASSERT_NO_FATAL_FAILURE(TypeContract(kFuture));
    ASSERT_TRUE(RowShown());
    snap->SendMessage(WM_RBUTTONDOWN, 0, 0);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0], (std::vector<std::string>{"System Config&uration", "-", "&Show Caption"}));
    EXPECT_EQ(menus[1], (std::vector<std::string>{"System Config&uration", "-", "&Show Caption", "-", "Hide &Grid", "-",
                                                  "&Copy", "-", "&Export"}));
    std::string clip;
    platform::SetClipboardHook({[&](const std::string& text) { clip = text; }, [&] { return clip; }});
    choose = CSnapQuote::kCmdCopy;
    snap->SendMessage(WM_RBUTTONDOWN, 0, 0);
    platform::PumpMessages();
    EXPECT_EQ(clip.rfind("FUTIDX\tALPHA\t", 0), 0u) << clip;
    EXPECT_EQ(clip.find("Instrument Name"), std::string::npos) << "no header line";

    const std::string path = (std::filesystem::temp_directory_path() / "i6-snap-export.csv").string();
    std::filesystem::remove(path);
    platform::SetFileDialogHook([&](const platform::FileDialogRequest& r) {
        EXPECT_EQ(r.fileName, "SnapQuoteDataExport");
        EXPECT_EQ(r.filter, "Comma Separated Value Files (*.csv)|*.csv||");
        return platform::FileDialogAnswer{true, path, 1};
    });
    choose = CSnapQuote::kCmdExport;
    snap->SendMessage(WM_RBUTTONDOWN, 0, 0);
    platform::PumpMessages();
    std::ifstream in(path);
    std::string header, row;
    std::getline(in, header);
    std::getline(in, row);
    EXPECT_NE(header.find("Instrument Name"), std::string::npos) << header;
    EXPECT_EQ(row.rfind("FUTIDX,ALPHA,", 0), 0u) << row;
    std::filesystem::remove(path);
}

// A window that finished with the inquiry windows (WM_USER+206) hides the snap quote while it shows
// its header, in short-name mode too, and leaves a shown row alone.
TEST_F(SnapQuote, TheHideRequestLeavesAShownRow) {
    ASSERT_NO_FATAL_FAILURE(LogOnToTheMarket());
    ASSERT_NO_FATAL_FAILURE(StoreLocally(kFuture, [](ldb_market_info&, ldb_openinterest_info&) {}));
    ASSERT_TRUE(OpenSnap());
    EXPECT_EQ(snap->SendMessage(WM_HIDE_INQUIRY, 0, 0), 1);
    EXPECT_TRUE(PumpUntil([&] { return !snap->GetFrame()->IsWindowVisible(); }));
    ASSERT_TRUE(OpenSnap());
    KeyIn(Qt::Key_Escape);
    ASSERT_TRUE(snap->IsShortNameMode());
    EXPECT_EQ(snap->SendMessage(WM_HIDE_INQUIRY, 0, 0), 1);
    EXPECT_TRUE(PumpUntil([&] { return !snap->GetFrame()->IsWindowVisible(); }));
    EXPECT_FALSE(snap->IsShortNameMode());
    ASSERT_TRUE(OpenSnap());
    ASSERT_NO_FATAL_FAILURE(TypeContract(kFuture));
    ASSERT_TRUE(RowShown());
    EXPECT_EQ(snap->SendMessage(WM_HIDE_INQUIRY, 0, 0), 0);
    platform::PumpMessages();
    EXPECT_TRUE(snap->GetFrame()->IsWindowVisible());
    EXPECT_TRUE(snap->IsRowShown());
}

// The first showing widens the strip: the quoted row spans it, so the prices and open interest at
// its right lie inside the grid. The header starts at the market's default contract, as every
// showing does, whatever row the watch has.
TEST_F(SnapQuote, TheFirstQuoteLiesInsideTheWidenedStrip) {
    ASSERT_NO_FATAL_FAILURE(LogOnToTheMarket());
    ASSERT_NO_FATAL_FAILURE(StoreLocally(kCall, [](ldb_market_info&, ldb_openinterest_info&) {}));
    ASSERT_TRUE(OpenSnap());
    EXPECT_EQ(snap->EntryText(IC_INSTRUMENT), "FUTCUR");
    EXPECT_EQ(snap->EntryText(IC_SYMBOL), "SYMBOL");
    ASSERT_NO_FATAL_FAILURE(TypeContract(kCall));
    ASSERT_TRUE(RowShown());
    RECT client{}, strip{}, row{};
    snap->GetClientRect(&client);
    snap->GetGrid()->GetWindowRect(&strip);
    snap->GetGrid()->GetClientRect(&row);
    EXPECT_EQ(strip.right - strip.left, client.right - client.left);
    const RECT last = snap->GetGrid()->GetCellRect(0, CSnapQuote::kColumns - 1);
    EXPECT_LE(last.right, row.right) << "the open interest lies past the row's right edge";
    EXPECT_EQ(Row()[0], "OPTIDX");
    EXPECT_EQ(Row()[3], "   2.01");
    EXPECT_EQ(Row()[11], "205.00");
}
