// The market-by-order window as a dealer meets it: logged on through the real logon window against
// the test host on loopback (a market with the auction contract "KESTRA" in series "GS"), F5 in the
// watch, the auction's keys typed into the common inquiry window's header, the real helper asking
// the host, and the real window showing the answer and following the host's broadcasts.
#pragma once

#include "depth/mbo.h"
#include "depth/mbocm.h"
#include "tests/common/dealer_keys.h"
#include "tests/depth/mbp_fixture.h"

namespace mbotest {

using namespace mbptest;

inline constexpr int32_t kAuctionToken = 801;  // EQUITY KESTRA GS
inline constexpr int16_t kAuction = 11;
inline constexpr int16_t kOtherAuction = 12;

class MboFixture : public MbpFixture {
protected:
    void SetUp() override {
        MbpFixture::SetUp();
        CMBO::Register();
        CMBOCM::Register();
    }
    void TearDown() override {
        MbpFixture::TearDown();
        CComInquiryWnd::RegisterHelper(0, nullptr);
        CAppFactory::UnregisterClass("CMBO");
    }
    void LogOnAuctionMarket() {
        spec = testhost::MarketSpecAhead(30);
        spec.assets = 2;
        spec.expiries = 1;
        spec.strikes = 1;
        spec.firstStrike = 201;
        spec.rateAndAuctionContracts = true;
        market = testhost::GenerateMarket(spec);
        host.SetMarket(testhost::BuildHostMarket(spec));
        for (int16_t number : {kAuction, kOtherAuction}) {
            testhost::HostAuction a;
            a.number = number;
            a.side = 1;
            a.symbol = "KESTRA";
            a.series = "GS";
            a.initiatorPrice = 0;
            a.initiatorQuantity = 300;
            host.AddAuction(a);
        }
        ASSERT_TRUE(LogOn());
        watch = Watch(0);
        ASSERT_NE(watch, nullptr);
        grid = watch->GetGrid();
        broadcast.Open(host);
        QApplication::setActiveWindow(main->MainWindow());
    }
    static CMBO* Mbo(int slot = 0) { return dynamic_cast<CMBO*>(gApp.GetWindow(WT_MBO, slot)); }
    static bool MboShown(CMBO* w) { return w != nullptr && w->GetFrame() != nullptr && w->GetFrame()->IsWindowVisible(); }
    void TypeIn(const std::string& text) {
        dealerkeys::Type(Inquiry()->GetFrame()->GetSafeWidget(), QString::fromStdString(text));
        platform::PumpMessages();
    }
    void TypeInto(int control, const std::string& text) {
        for (int i = 0; i < 40 && FocusedEntry() != control; ++i) KeyIn(Qt::Key_Tab);
        ASSERT_EQ(FocusedEntry(), control);
        TypeIn(text);
    }
    // F5 in the watch, the auction's keys typed into the header, Enter; the window shows the book.
    CMBO* OpenAuction(int16_t number = kAuction) {
        grid->SetFocus();
        platform::PumpMessages();
        Press(Qt::Key_F5, Qt::NoModifier, grid->GetSafeWidget());
        EXPECT_TRUE(PumpUntil([&] { return Inquiry() != nullptr && Inquiry()->GetFrame()->IsWindowVisible(); }));
        if (Inquiry() == nullptr) return nullptr;
        EXPECT_NO_FATAL_FAILURE(StepTo(IC_INSTRUMENT, "EQUITY"));
        EXPECT_NO_FATAL_FAILURE(TypeInto(IC_SYMBOL, "KESTRA"));
        EXPECT_NO_FATAL_FAILURE(TypeInto(IC_AUCTION, std::to_string(number)));
        KeyIn(Qt::Key_Return);
        EXPECT_TRUE(PumpUntil([&] { return MboShown(Mbo()) && !Cell(Mbo(), kMboHeaderGrid, 0, 2).empty(); }))
            << "status: " << Inquiry()->GetStatusText();
        return Mbo();
    }
    // An auction order of another member (userId 7) or, with trader 1, the row marked "*".
    double Auction(int16_t side, int32_t volume, int32_t price, int32_t userId = 7, uint16_t terms = 0, int32_t minFill = 0,
                   int16_t code = 2004, double orderNumber = 0) {
        testhost::OrderSpec s;
        s.code = 2004;
        s.book = 7;
        s.token = kAuctionToken;
        s.side = side;
        s.volume = volume;
        s.price = price;
        s.userId = userId;
        s.brokerId = "M0002";
        s.flags = static_cast<uint16_t>(orderreq::kFlagDay | terms);
        s.minFill = minFill;
        s.code = code;
        s.orderNumber = orderNumber;
        const double number = host.PlaceOrder(s);
        EXPECT_NE(number, 0);
        return number;
    }
    // Three buy orders (trader 1 all-or-none at the best, a minimum fill, a plain one) and six sell
    // orders, one beyond the picture.
    void FillAuctionBook() {
        bestBuy = Auction(1, 100, 5000, 1, orderreq::kFlagAllOrNone);
        Auction(1, 1000, 4950, 7, 0, 500);
        Auction(1, 200, 4900);
        Auction(2, 100, 5100);
        Auction(2, 150, 5150);
        Auction(2, 400, 5200, 7, 0, 200);
        for (int32_t p : {5250, 5300, 5350}) Auction(2, 50, p);
    }
    static std::string Cell(CMBO* w, UINT id, int row, int column) { return Trim(w->Grid(id)->GetItemText(row, column)); }
    static std::vector<std::string> Row(CMBO* w, UINT id, int row) {
        std::vector<std::string> out;
        for (int c = 0; c < w->Grid(id)->GetColumnCount(); ++c) out.push_back(Cell(w, id, row, c));
        return out;
    }
    // What a cell's change mark shows: "up" (increment colours), "down", or "plain".
    static std::string MarkOf(CMBO* w, UINT id, int row, int column) {
        CGridCtrl* g = w->Grid(id);
        if (!g->IsItemMarked(row, column)) return "plain";
        const COLORREF bk = g->GetItemMarkBkColor(row, column);
        if (bk == w->Colours().c[2]) return "up";
        if (bk == w->Colours().c[3]) return "down";
        return "plain";
    }

    double bestBuy = 0;  // trader 1's order
};

}  // namespace mbotest
