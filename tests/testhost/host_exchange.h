// The test host with the generated market and a terminal's connection signed on as one user, for
// the host's own tests: requests framed as the terminal frames them, every answer read off the
// socket; another member's orders placed through the host's interface.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <memory>
#include <optional>

#include "testhost/hostmarket.h"
#include "testhost/orderbook.h"
#include "testhost/wirefields.h"
#include "tests/common/wire_client.h"

namespace hosttest {

using namespace testhost;

inline constexpr int32_t kDealer = 25;        // a dealer of member M0001, signed on from the start
inline constexpr int32_t kOtherUser = 7;      // a user of member M0002, on no connection
inline constexpr int32_t kToken = 1001;       // a future: lot 50, tick 0.05, band 50.00 - 150.00, freeze 5001
inline constexpr int32_t kTokenOption = 1002;

inline OrderSpec Order(int16_t side, int32_t volume, int32_t price, uint16_t flags = orderreq::kFlagDay) {
    OrderSpec s;
    s.token = kToken;
    s.side = side;
    s.volume = volume;
    s.price = price;
    s.flags = flags;
    return s;
}
inline OrderSpec Buy(int32_t volume, int32_t price, uint16_t flags = orderreq::kFlagDay) { return Order(1, volume, price, flags); }
inline OrderSpec Sell(int32_t volume, int32_t price, uint16_t flags = orderreq::kFlagDay) { return Order(2, volume, price, flags); }
inline OrderSpec Market(OrderSpec s) {
    s.market = true;
    s.price = 0;
    return s;
}
inline OrderSpec InBook(OrderSpec s, int16_t code, int16_t book) {
    s.code = code;
    s.book = book;
    return s;
}
inline OrderSpec SpecialTerms(OrderSpec s, uint16_t extra, int32_t minFill = 0) {
    s = InBook(s, 2020, 2);
    s.flags |= extra;
    s.minFill = minFill;
    return s;
}
inline OrderSpec Disclosed(OrderSpec s, int32_t disclosed) {
    s.disclosed = disclosed;
    return s;
}
inline OrderSpec Negotiated(OrderSpec s, const char* counterParty) {
    s = InBook(s, 2006, 4);
    s.counterBroker = counterParty;
    return s;
}

inline double NumberAt(const Bytes& m, size_t at) { return std::bit_cast<double>(ReadBE64(m.data() + at)); }
inline int32_t I32At(const Bytes& m, size_t at) { return static_cast<int32_t>(ReadBE32(m.data() + at)); }
inline int16_t I16At(const Bytes& m, size_t at) { return static_cast<int16_t>(ReadBE16(m.data() + at)); }
// A text field as sent, up to its first NUL (blanks kept).
inline std::string RawText(const Bytes& m, size_t at, size_t width) {
    std::string s(reinterpret_cast<const char*>(m.data() + at), width);
    return s.substr(0, s.find('\0'));
}
inline uint16_t TermsAt(const Bytes& m, size_t at) { return static_cast<uint16_t>(m[at] | (m[at + 1] << 8)); }

// A modification or cancellation made from the order as its last answer showed it, as the
// terminal makes it from its row: the last-modified time and quantity filled of an order answer,
// or the activity time and filled quantity of a trade.
inline OrderSpec AsOf(OrderSpec s, const Bytes& answer) {
    const bool trade = I16At(answer, 10) == 2222 || I16At(answer, 10) == 2212;
    s.lastModified = I32At(answer, trade ? host_trade::kActivityTime : host_order::kLastModified);
    s.filledToday = I32At(answer, trade ? host_trade::kVolFilledToday : host_order::kVolFilledToday);
    return s;
}

// The host with the generated market, and a terminal's connection signed on as the dealer.
class Exchange {
public:
    explicit Exchange(int32_t user = kDealer, const std::function<void(CTestHost&)>& prepare = {}) {
        HostOptions options;
        options.signedOnFromStart = user;
        m_nUser = user;
        host.SetMarket(BuildHostMarket(MarketSpec{}));
        if (prepare) prepare(host);
        started = host.Start(options);
        client = std::make_unique<WireClient>(host.Port());
        // The connection is the host's once its credit has come.
        client->ReadUntil([&] { return host.IsConnected(); }, 2000);
    }
    // The terminal's request: numbered as the terminal numbers them, of member M0001.
    void Send(OrderSpec s) {
        s.userId = m_nUser;
        s.brokerId = "M0001";
        if (s.sequence == 0) s.sequence = ++m_nSequence;
        ASSERT_TRUE(client->Send(BuildOrderRequest(s)));
    }
    // A request and the answers it gets: count of them, then a pause for any more.
    void SendAndRead(const OrderSpec& s, size_t count) {
        const size_t before = client->messages.size();
        Send(s);
        EXPECT_TRUE(client->ReadCount(before + count)) << "got " << client->messages.size() - before;
        client->Drain(100);
    }
    // A request as given, numbered in turn when it carries 'P' at 219 (spread orders share the
    // order requests' numbers); the answers it gets, count of them, then a pause for any more.
    void SendRawAndRead(Bytes request, size_t count) {
        if (request.size() > 223 && request[219] == 'P' && ReadBE32(request.data() + 220) == 0)
            WriteBE32(request.data() + 220, static_cast<uint32_t>(++m_nSequence));
        const size_t before = client->messages.size();
        ASSERT_TRUE(client->Send(request));
        EXPECT_TRUE(client->ReadCount(before + count)) << "got " << client->messages.size() - before;
        client->Drain(100);
    }
    int32_t LastSequence() const { return m_nSequence; }
    double Other(OrderSpec s, const char* broker = "M0002") {
        s.userId = kOtherUser;
        s.brokerId = broker;
        return host.PlaceOrder(s);
    }
    // The last answer of a code.
    std::optional<Bytes> Last(int16_t code) const {
        for (auto it = client->messages.rbegin(); it != client->messages.rend(); ++it)
            if (I16At(*it, 10) == code) return *it;
        return std::nullopt;
    }
    std::vector<int16_t> CodesFrom(size_t first) const {
        const auto all = client->Codes();
        return {all.begin() + static_cast<long>(std::min(first, all.size())), all.end()};
    }

    CTestHost host;
    bool started = false;
    std::unique_ptr<WireClient> client;

private:
    int32_t m_nUser = 0;
    int32_t m_nSequence = 0;
};

}  // namespace hosttest
