// The outstanding-orders model as window 28 calls it, in the terminal as the dealer runs it: the
// real main frame and interactive channel, the logon by keystrokes against the test host, orders
// sent through the order helper, rested in the host's books and stored by the row store. Orders of
// other dealers are rested at the host directly. A small stand-in of window 28 hands the host's
// answers (WM_HOST_DATA through the routing table) to the model, as the inquiry window will.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/wire.h"
#include "orders/order.h"
#include "outstanding/osorders.h"
#include "platform/clock.h"
#include "session/windowtypes.h"
#include "testhost/masterfiles.h"
#include "testhost/orderbook.h"
#include "tests/common/control_logon.h"
#include "tests/orders/order_app_fixture.h"
#include "tests/orders/order_host_fixture.h"

namespace ostest {

// Window 28 as far as the answers go: each 1041 is handed to the model's ProcessReply.
class COsAnswerWnd : public CWnd {
public:
    COsAnswerWnd() {
        CreateHidden("outstanding answers");
        gApp.RegisterWindow(WT_OUTSTANDING_ORDERS_INQUIRY, this);
    }
    ~COsAnswerWnd() override { gApp.UnregisterWindow(WT_OUTSTANDING_ORDERS_INQUIRY, this); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_HOST_DATA) return CWnd::WindowProc(msg, wParam, lParam);
        const void* data = nullptr;
        if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr && model != nullptr && page != nullptr) {
            result = 0;
            std::memset(errorText, 0, sizeof errorText);
            model->ProcessReply(data, HIWORD(wParam), &result, page, errorText);
            ++answers;
        }
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    COSOrders* model = nullptr;
    OUTSTANDING_PAGE* page = nullptr;
    int result = 0;
    char errorText[kHostErrorTextLength + 1] = {};
    int answers = 0;
};

// One side of a page as "price/quantity" cells in display order.
inline std::vector<std::string> Cells(const OUTSTANDING_PAGE& p, int side) {
    std::vector<std::string> out;
    const int n = side == 1 ? p.iBuyCount : p.iSellCount;
    const RECORD_DATA* rows = side == 1 ? p.Buy : p.Sell;
    for (int i = 0; i < n && i < kOsRowsPerSide; ++i) {
        std::string price(rows[i].cPriceText);
        price.erase(0, price.find_first_not_of(' '));
        out.push_back(price + "/" + std::to_string(rows[i].lQuantity));
    }
    return out;
}

inline std::vector<double> Numbers(const OUTSTANDING_PAGE& p, int side) {
    std::vector<double> out;
    const int n = side == 1 ? p.iBuyCount : p.iSellCount;
    for (int i = 0; i < n && i < kOsRowsPerSide; ++i) out.push_back((side == 1 ? p.Buy : p.Sell)[i].dOrderNumber);
    return out;
}

template <size_t N>
void PutText(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

class OutstandingFixture : public orderstest::OrderAppFixture {
protected:
    void SetUp() override {
        OrderAppFixture::SetUp();
        if (HasFatalFailure()) return;
        // The order tests' small market with the auction security beside it.
        // Expiries at the exchange's expiry time of day, where the keys put them.
        testhost::MarketSpec spec = orderstest::OrderAppMarketSpec();
        spec.firstExpiry = testhost::ExpiryAhead(30);
        spec.rateAndAuctionContracts = true;
        market = testhost::BuildHostMarket(spec);
        for (const testhost::ContractLine& c : market.contracts)
            if (c.instrument.rfind("FUT", 0) == 0 && c.instrument != "FUTIRT") futures.push_back(c);
        // A futures contract under a token below 1001, which no derivatives contract may have.
        lowToken = futures.at(0);
        lowToken.token = 950;
        lowToken.symbol = "LOWTK";
        lowToken.marketType4Status = 2;
        market.contracts.push_back(lowToken);
        // The auction security's asset, so that the download keeps it.
        for (const testhost::ContractLine& c : market.contracts)
            if (c.token == 800) market.assets.push_back(testhost::HostAsset{c.symbol, c.token, 2, 0, 1000, 0});
        host.SetMarket(market);
    }
    void TearDown() override {
        platform::ClearFakeClock();
        model.reset();
        answers.reset();
        OrderAppFixture::TearDown();
    }

    // The CONTROL user 30 logs on by keystrokes and names dealer 25.
    void LogOnAsControl() {
        controllogon::LogOnControlUser(logon, [this](int field, const std::string& keys) { Type(field, keys); });
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PumpUntil([] { return gApp.m_bBroadcastHold.load() == 0; }));
    }

    // The selection and filter as window 28 fills them for contract c (all contracts of c's
    // instrument when allContracts), the dealer's own orders, every account.
    void Select(const testhost::ContractLine& c, const char* book = "Regular Lot", bool allContracts = false) {
        contract = INQUIRY_CONTRACT{};
        contract.lToken = c.token;
        PutText(contract.cMarketLetter, "N");
        PutText(contract.cInstrumentName, c.instrument);
        PutText(contract.cSymbol, allContracts ? std::string() : c.symbol);
        const bool cash = c.instrument.rfind("FUT", 0) != 0 && c.instrument.rfind("OPT", 0) != 0;
        PutText(contract.cSeries, cash ? "GS" : "XX");
        char expiry[16] = {};
        CUtility::FormatDateTime(c.expiry, expiry, nullptr);
        PutText(contract.cExpiryDate, cash ? std::string("-1") : std::string(expiry));
        if (c.instrument.rfind("OPT", 0) == 0) {
            char strike[16];
            std::snprintf(strike, sizeof strike, "%.2f", c.strike / 100.0);
            PutText(contract.cStrikePrice, strike);
            PutText(contract.cOptionType, c.optionType);
        } else {
            PutText(contract.cStrikePrice, "-1");
            PutText(contract.cOptionType, "XX");
        }
        PutText(contract.cBookTypeName, book);
        PutText(contract.cAuctionNumber, "0");
        filter = OUTSTANDING_FILTER{};
        filter.pContract = &contract;
        PutText(filter.cMemberId, "M0001");
        filter.iBranchId = gApp.m_MarketSession[1].GetShared().nBranchNumber;
        filter.lUserId = gApp.m_MarketSession[1].m_nUserId.Load();
        PutText(filter.cAccount, "ALL");
        filter.cOpenClose = '0';
    }

    // A new model of the selection's kind, as window 28 makes it, and its first page.
    int Load(bool capitalMarket = false) {
        if (capitalMarket) model = std::make_unique<COSOrdersCM>();
        else model = std::make_unique<COSOrdersFO>();
        page = OUTSTANDING_PAGE{};
        result = 0;
        if (answers) answers->model = model.get();
        return model->Load(&filter, &result, &page);
    }
    // A paging key as window 28 passes it; the result.
    int Key(int key) {
        result = 0;
        changed = 0;
        model->Page(key, &page, &changed, &result, &filter);
        return result;
    }

    // ---- the host side ----
    void ListenForAnswers() {
        answers = std::make_unique<COsAnswerWnd>();
        answers->page = &page;
        answers->model = model.get();
    }
    // A key in host mode: the request goes, the answer comes back through the routing; the
    // model's result (the answer's, or the refusal before sending).
    int HostKey(int key) {
        const int before = answers->answers;
        const int sent = key == 0 ? result : Key(key);
        if (sent != kOsWaitForHost) return sent;
        EXPECT_TRUE(PumpUntil([&] { return answers->answers > before; }));
        return answers->result;
    }
    std::vector<testhost::Bytes> Requests1040() const {
        std::vector<testhost::Bytes> out;
        for (const auto& f : host.Received())
            if (f.body.size() >= 12 && ReadBE16(f.body.data() + 10) == 1040) out.push_back(f.body);
        return out;
    }
    // An order rested at the host for user (of member M0001); its number.
    double Rest(const testhost::ContractLine& c, int16_t side, int32_t price, int32_t volume, int32_t user = 26,
                int16_t book = 1, int32_t trigger = 0, const char* account = "CLIENT2") {
        testhost::OrderSpec s;
        s.token = c.token;
        s.side = side;
        s.volume = volume;
        s.price = price;
        s.book = book;
        s.trigger = trigger;
        s.userId = user;
        s.brokerId = "M0001";
        s.account = account;
        const double n = host.PlaceOrder(s);
        EXPECT_GT(n, 0);
        return n;
    }

    // ---- the dealer's own orders ----
    std::vector<testhost::Bytes> Own(int16_t code) const {
        std::vector<testhost::Bytes> out;
        for (const testhost::OrderMessage& m : host.OrderMessages())
            if (m.userId == 25 && m.Code() == code) out.push_back(m.msg);
        return out;
    }
    // The dealer's order through the order helper, confirmed by the host and stored; its number.
    double Place(const testhost::ContractLine& c, int16_t side, const std::string& price, int32_t quantity = 100,
                 const char* account = "CLIENT1", int16_t book = kBookRegularLot, const char* trigger = nullptr) {
        ORDER_INFO o = orderstest::NewClientOrder(c);
        o.iBuySell = side;
        o.iBookType = book;
        PutText(o.cPrice, price);
        PutText(o.cQuantity, std::to_string(quantity));
        PutText(o.cAccountNumber, account);
        if (std::string(account) == "M0001") o.iProClient = 1;
        if (trigger != nullptr) PutText(o.cTriggerPrice, trigger);
        const size_t before = Own(2073).size();
        const size_t stored = OpenRows();
        EXPECT_EQ(COTHostHelperFO::Get()->SendOrderRequest(&o, nullptr), 1);
        EXPECT_TRUE(PumpUntil([&] { return Own(2073).size() > before; })) << [&] {
            std::string why;
            for (const std::string& f : host.OrderFaults()) why += f + "; ";
            for (const std::string& b : BoxTexts()) why += "[" + b + "] ";
            return why;
        }();
        if (Own(2073).size() <= before) return 0;
        EXPECT_TRUE(PumpUntil([&] { return OpenRows() > stored; }));
        return std::bit_cast<double>(ReadBE64(Own(2073).back().data() + 98));
    }
    static size_t OpenRows() {
        std::vector<ldb_order_info> rows;
        if (gApp.m_pDB == nullptr) return 0;
        gApp.m_pDB->GetDisplayRecordsForOutOrdVList(rows);
        return rows.size();
    }
    static std::vector<std::string> BoxTexts() {
        std::vector<std::string> out;
        for (const auto& b : platform::MessageBoxRecords()) out.push_back(b.text);
        return out;
    }

    std::vector<testhost::ContractLine> futures;
    testhost::ContractLine lowToken;
    INQUIRY_CONTRACT contract{};
    OUTSTANDING_FILTER filter{};
    OUTSTANDING_PAGE page{};
    std::unique_ptr<COSOrders> model;
    std::unique_ptr<COsAnswerWnd> answers;
    int result = 0;
    int changed = 0;
};

}  // namespace ostest
