// Orders against the test host on loopback: dealer 25 logged on through the real logon and the
// real interactive channel (the logon fixture), the order tests' generated market loaded from its
// master files as the order checks read it, and the one host order helper installed. The host
// records every request it receives.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "orders/othosthelperfo.h"
#include "session/windowtypes.h"
#include "tests/logon/logon_host_fixture.h"
#include "tests/orders/order_db_fixture.h"
#include "wire/orderrequest.h"

namespace orderstest {

// A new client order of 100 at 100.00 on contract c, as the order window fills it.
inline ORDER_INFO NewClientOrder(const testhost::ContractLine& c) {
    auto put = [](auto& field, const std::string& text) {
        std::memset(field, 0, sizeof field);
        std::memcpy(field, text.data(), std::min(text.size(), sizeof field - 1));
    };
    ORDER_INFO o{};
    o.nAction = kActionNew;
    o.iBookType = kBookRegularLot;
    o.iBuySell = 1;
    o.lToken = c.token;
    put(o.cInstrumentName, c.instrument);
    put(o.cSymbol, c.symbol);
    char expiry[16] = {};
    CUtility::FormatDateTime(c.expiry, expiry, nullptr);
    put(o.cExpiryDate, expiry);
    put(o.cStrikePrice, "-1");
    put(o.cOptionType, "XX");
    put(o.cPrice, "100.00");
    put(o.cTriggerPrice, kNoTrigger);
    put(o.cQuantity, "100");
    put(o.cDisclosedVol, kNoDisclosed);
    put(o.cMinFillQty, kNoMinFill);
    put(o.cGoodTillDate, kNoDate);
    put(o.cAccountNumber, "CLIENT1");
    put(o.cParticipant, kNoParticipant);
    put(o.cOpBrokerId, kNoCounterParty);
    put(o.cOERemarks, kNoRemarks);
    o.cOrderKind = 'L';
    o.cOpenClose = 'O';
    o.iProClient = 2;
    o.iValidity = 1;
    return o;
}

class OrderHostTest : public logontest::LogonHostFixture {
protected:
    void SetUp() override {
        LogonHostFixture::SetUp();
        if (HasFatalFailure()) return;
        InstallHelper();
        const LogonUser user = User();
        if (user.type >= 0) host.AddLogonUser(std::stoi(user.id), user.password, user.type, "M0001", user.branch, user.name);
        ASSERT_TRUE(Confirm(user.id, user.password));
        ASSERT_TRUE(WaitForEvent("complete: "));
        // The logon's last answer has come: nothing of it is left on the way.
        ASSERT_TRUE(PumpUntil([&] { return gApp.m_MarketSession[1].GetShared().dOrderValueLimit == 50000000.0; }));
        m_spec = OrderMarketSpec();
        m_market = GenerateOrderMarket(m_spec);
        SetUpMarket(m_market);
        LoadOrderMarket(*db, m_spec, m_market);
        host.ClearReceived();
    }
    void TearDown() override {
        DeleteOTHostHelperFO();
        COTHostHelperFO::SetOfflineSending(false);
        LogonHostFixture::TearDown();
    }

    // Who logs on: dealer 25 of the host's table unless a test names a user it adds (type >= 0).
    struct LogonUser {
        const char* id = "25";
        const char* password = "Deal@025";
        int16_t type = -1;
        int16_t branch = 1;
        const char* name = "";
    };
    virtual LogonUser User() const { return {}; }
    // The helper the terminal makes; a test may install a maker of its own before the logon.
    virtual void InstallHelper() { COTHostHelperFO::Install(); }
    // Changes of the generated contract lines before the master files are written.
    virtual void SetUpMarket(testhost::GeneratedMarket&) {}

    static COTHostHelperFO& Helper() { return *COTHostHelperFO::Get(); }

    // The order requests (316 bytes) the host has received so far.
    std::vector<testhost::Bytes> OrderRequests() const {
        std::vector<testhost::Bytes> out;
        for (const auto& f : host.Received())
            if (f.body.size() == static_cast<size_t>(orderreq::kLength)) out.push_back(f.body);
        return out;
    }
    // Waits until the host holds n order requests; those.
    std::vector<testhost::Bytes> WaitForOrderRequests(size_t n) const {
        PumpUntil([&] { return OrderRequests().size() >= n; });
        return OrderRequests();
    }

    // The first futures contract of the generated market, and an order on it as the order window
    // fills it for a new client order of 100 at 100.00.
    const testhost::ContractLine& Futures(int nth = 0) const {
        for (const testhost::ContractLine& c : m_market.contracts)
            if (c.instrument == "FUTIDX" && nth-- == 0) return c;
        ADD_FAILURE() << "no futures";
        return m_market.contracts.front();
    }
    ORDER_INFO FuturesOrder(int nth = 0) const { return NewClientOrder(Futures(nth)); }

    template <size_t N>
    static void Put(char (&field)[N], const std::string& text) {
        std::memset(field, 0, N);
        std::memcpy(field, text.data(), std::min(text.size(), N - 1));
    }

    // The logged-on user's database file, as another connection or process opens it.
    std::filesystem::path UserDatabaseFile() const {
        for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
            const std::string folder = e.path().parent_path().filename().string();
            if (e.path().extension() == ".dbd" && folder != "ComRiziDOZA" && folder != "INITIAL") return e.path();
        }
        return {};
    }

    static int32_t StoredSequence() {
        int32_t stored = -1;
        if (gApp.m_pDB == nullptr || gApp.m_pDB->GetUniqueSeqNo(&stored, 1) != 0) return -1;
        return stored;
    }

    testhost::MarketSpec m_spec;
    testhost::GeneratedMarket m_market;
};

// The first window told of new credit (type 20 is the last of the credit window types): it drains
// the helper's queue, as the order entry window does.
class CCreditDrain : public CWnd {
public:
    CCreditDrain() {
        CreateHidden("credit drain");
        gApp.RegisterWindow(WT_ORDER_WINDOW, this);
    }
    ~CCreditDrain() override { gApp.UnregisterWindow(WT_ORDER_WINDOW, this); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_SEND_CREDIT) {
            ++credits;
            gApp.m_Utility.SendPendingRequests(&COTHostHelperFO::Get()->GetPendingQueue(), 1);
            return 1;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
    int credits = 0;
};

// Big-endian fields of a request as the host received it.
inline int32_t Be32(const testhost::Bytes& r, int at) { return static_cast<int32_t>(ReadBE32(r.data() + at)); }
inline int16_t Be16(const testhost::Bytes& r, int at) { return static_cast<int16_t>(ReadBE16(r.data() + at)); }
inline std::string Chars(const testhost::Bytes& r, int at, int width) {
    return std::string(reinterpret_cast<const char*>(r.data() + at), static_cast<size_t>(width));
}

}  // namespace orderstest
