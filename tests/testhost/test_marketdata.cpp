// The test host's market data: the refresh answer 1131 read off the interactive socket, and its
// broadcasts caught on a loopback datagram socket and unpacked as the terminal unpacks them;
// every field is checked where it lies in the raw bytes.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <lzo/lzo1x.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "testhost/demomarket.h"
#include "testhost/hostmarket.h"
#include "testhost/marketdata.h"
#include "testhost/orderbook.h"
#include "tests/common/wire_client.h"

using namespace testhost;
using namespace hosttest;

namespace {

constexpr int32_t kFeedDealer = 25;
constexpr int32_t kFuture = 1001;  // base price 100.00
constexpr int32_t kOption = 1002;
constexpr int32_t kEquity = 900;   // a CM security

int32_t I32(const Bytes& m, size_t at) { return static_cast<int32_t>(ReadBE32(m.data() + at)); }
int16_t I16(const Bytes& m, size_t at) { return static_cast<int16_t>(ReadBE16(m.data() + at)); }

// A loopback datagram socket that unpacks what arrives into host messages.
class FeedReceiver {
public:
    FeedReceiver() {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        lzo_init();
    }
    ~FeedReceiver() { ::close(m_fd); }

    // Reads datagrams until n messages came or timeoutMs passed.
    bool Read(size_t n, int timeoutMs = 3000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (messages.size() < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            uint8_t buf[65536];
            const ssize_t got = ::recv(m_fd, buf, sizeof buf, 0);
            if (got > 0) Unpack(Bytes(buf, buf + got));
        }
        return true;
    }
    // Whatever comes within ms.
    void Drain(int ms = 200) { Read(SIZE_MAX, ms); }
    std::vector<int16_t> Codes() const {
        std::vector<int16_t> codes;
        for (const Bytes& m : messages) codes.push_back(I16(m, 10));
        return codes;
    }

    uint16_t port = 0;
    std::vector<uint8_t> streams;
    std::vector<Bytes> messages;

private:
    void Unpack(const Bytes& d) {
        ASSERT_GE(d.size(), 4u);
        streams.push_back(d[0]);
        size_t at = 4;
        for (int i = 0; i < I16(d, 2); ++i) {
            ASSERT_LE(at + 2, d.size());
            const size_t len = ReadBE16(d.data() + at);
            at += 2;
            ASSERT_GT(len, 0u) << "every packet is LZO-packed";
            ASSERT_LE(at + len, d.size());
            Bytes packet(8 + 32767);
            lzo_uint outLen = packet.size();
            ASSERT_EQ(lzo1x_decompress_safe(d.data() + at, len, packet.data(), &outLen, nullptr), LZO_E_OK);
            at += len;
            ASSERT_GE(outLen, 8u + 40u);
            Bytes msg(packet.begin() + 8, packet.begin() + static_cast<long>(outLen));
            ASSERT_EQ(static_cast<size_t>(I16(msg, 38)), msg.size()) << "the header's length is the message's";
            messages.push_back(std::move(msg));
        }
    }
    int m_fd = -1;
};

OrderSpec Resting(int32_t token, int16_t side, int32_t volume, int32_t price) {
    OrderSpec s;
    s.token = token;
    s.side = side;
    s.volume = volume;
    s.price = price;
    s.userId = 7;
    s.brokerId = "M0002";
    return s;
}

// The host with the generated market, its broadcasts going to the receiver, and a terminal's
// connection signed on as the dealer.
struct FeedExchange {
    explicit FeedExchange(const HostMarket& market = BuildHostMarket(MarketSpec{})) {
        HostOptions options;
        options.signedOnFromStart = kFeedDealer;
        options.broadcastPort = feed.port;
        options.answerRefresh = true;
        host.SetMarket(market);
        started = host.Start(options);
        client = std::make_unique<WireClient>(host.Port());
        client->ReadUntil([&] { return host.IsConnected(); }, 2000);
    }
    // The refresh answer of a request.
    Bytes Refresh(const Bytes& request) {
        const size_t before = client->messages.size();
        EXPECT_TRUE(client->Send(request));
        EXPECT_TRUE(client->ReadCount(before + 1));
        return client->messages.size() > before ? client->messages[before] : Bytes{};
    }
    FeedReceiver feed;
    CTestHost host;
    bool started = false;
    std::unique_ptr<WireClient> client;
};

}  // namespace

TEST(HostMarketData, RefreshAnswersBothFormsFromTheBooksTradesAndOpenInterest) {
    FeedExchange x;
    ASSERT_TRUE(x.started);
    // Two buys at one price make one level; the better sell is the best; a trade sets the last.
    x.host.PlaceOrder(Resting(kFuture, 1, 100, 9990));
    x.host.PlaceOrder(Resting(kFuture, 1, 50, 9990));
    x.host.PlaceOrder(Resting(kFuture, 1, 250, 9980));
    x.host.PlaceOrder(Resting(kFuture, 2, 50, 10020));
    x.host.PlaceOrder(Resting(kFuture, 2, 200, 10010));
    x.host.RecordTrade(kFuture, 10005, 150);
    x.host.SetOpenInterest(kFuture, 4321);
    x.host.EditMarketData(kEquity, 1, [](TokenMarketData& d) { d.lastPrice = 4550; d.status = 3; });

    struct Case {
        const char* name;
        Bytes request;
        int16_t error;
        int32_t token;
        int16_t kind, status;
        uint8_t indicator;
        int32_t buyQty, buyPrice, sellQty, sellPrice, last, openInterest;
    };
    const Case cases[] = {
        {"the 46-byte form of a CO token", BuildRefreshRequest(kFuture, 1, FeedLayout::CO), 0, kFuture, 1, 2, 0x80,
         150, 9990, 200, 10010, 10005, 4321},
        {"the 44-byte form of a CM token", BuildRefreshRequest(kEquity, 1, FeedLayout::CM), 0, kEquity, 1, 3, 0x40,
         0, 0, 0, 0, 4550, 0},
        {"an odd-lot kind has its own (empty) book", BuildRefreshRequest(kFuture, 2, FeedLayout::CO), 0, kFuture, 2, 2,
         0, 0, 0, 0, 0, 0, 0},
        {"a token the host does not know", BuildRefreshRequest(55555, 1, FeedLayout::CO), kErrorUnknownToken, 55555, 1,
         0, 0, 0, 0, 0, 0, 0, 0},
        {"a kind beyond the four", BuildRefreshRequest(kFuture, 9, FeedLayout::CO), kErrorUnknownToken, kFuture, 9, 0,
         0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes a = x.Refresh(c.request);
        ASSERT_EQ(a.size(), 78u);
        EXPECT_EQ(I16(a, 10), 1131);
        EXPECT_EQ(I16(a, 38), 78);
        EXPECT_EQ(I16(a, 12), c.error);
        EXPECT_EQ(I32(a, 40), c.token);
        EXPECT_EQ(I16(a, 44), c.kind);
        EXPECT_EQ(I16(a, 46), c.status);
        EXPECT_EQ(a[48], c.indicator);
        EXPECT_EQ(I32(a, 50), c.buyQty);
        EXPECT_EQ(I32(a, 54), c.buyPrice);
        EXPECT_EQ(I32(a, 58), c.sellQty);
        EXPECT_EQ(I32(a, 62), c.sellPrice);
        EXPECT_EQ(I32(a, 66), c.last);
        EXPECT_EQ(I32(a, 74), c.openInterest);
    }
    // A request of neither length is not a refresh: the handler gets it, nothing is answered.
    Bytes odd = BuildRefreshRequest(kFuture, 1, FeedLayout::CO);
    odd.push_back(0);
    WriteBE16(odd.data() + 38, static_cast<uint16_t>(odd.size()));
    const size_t before = x.client->messages.size();
    ASSERT_TRUE(x.client->Send(odd));
    x.client->Drain(200);
    EXPECT_EQ(x.client->messages.size(), before);
}

TEST(HostMarketData, FeedBroadcastsThePictureOfEveryBookChangeAndOnlyThen) {
    FeedExchange x;
    ASSERT_TRUE(x.started);
    // Off by default: orders move the books, nothing is broadcast.
    x.host.PlaceOrder(Resting(kOption, 1, 50, 9000));
    x.feed.Drain(200);
    EXPECT_TRUE(x.feed.messages.empty());

    x.host.SetMarketDataFeed(true);
    x.host.PlaceOrder(Resting(kFuture, 1, 100, 9990));
    // Both books' pictures are new to the feed: one 7208 each, one record of 214 bytes.
    ASSERT_TRUE(x.feed.Read(2));
    x.feed.Drain(100);
    ASSERT_EQ(x.feed.Codes(), (std::vector<int16_t>{7208, 7208}));
    EXPECT_EQ(x.feed.streams.front(), kStreamIdCO);
    const Bytes& m = x.feed.messages[0];
    ASSERT_EQ(m.size(), 40u + 2 + 214);
    EXPECT_EQ(I16(m, 40), 1);
    EXPECT_EQ(I32(m, 42), kFuture);
    EXPECT_EQ(I16(m, 46), 1);
    EXPECT_EQ(I32(m, 42 + 56), 100);   // best buy quantity
    EXPECT_EQ(I32(m, 42 + 60), 9990);  // and price
    EXPECT_EQ(I32(m, 42 + 198), 10000);  // close: the contract's base price

    // A sell that trades part of the buy: the buy level shrinks, last price and volume move, the
    // option's unchanged picture is not sent again.
    x.feed.messages.clear();
    x.host.PlaceOrder(Resting(kFuture, 2, 50, 9990));
    ASSERT_TRUE(x.feed.Read(1));
    x.feed.Drain(100);
    ASSERT_EQ(x.feed.messages.size(), 1u);
    const Bytes& t = x.feed.messages[0];
    EXPECT_EQ(I32(t, 42), kFuture);
    EXPECT_EQ(I32(t, 42 + 8), 50);      // volume
    EXPECT_EQ(I32(t, 42 + 12), 9990);   // last price
    EXPECT_EQ(I32(t, 42 + 56), 50);     // best buy quantity left
    EXPECT_EQ(I32(t, 42 + 116), 0);     // no sell rests
    EXPECT_EQ(t[42 + 196], 0x40);       // below the close
    EXPECT_EQ(I32(t, 42 + 206), 9990);  // high
    EXPECT_EQ(I32(t, 42 + 210), 9990);  // low

    // Five levels a side at most, best first: orders beyond the fifth level change no picture.
    x.feed.messages.clear();
    for (int i = 0; i < 7; ++i) x.host.PlaceOrder(Resting(kFuture, 2, 50 * (i + 1), 10100 + 5 * i));
    ASSERT_TRUE(x.feed.Read(5));
    x.feed.Drain(100);
    ASSERT_EQ(x.feed.messages.size(), 5u);
    const Bytes& deep = x.feed.messages.back();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(I32(deep, 42 + 116 + 12 * i), 50 * (i + 1));
        EXPECT_EQ(I32(deep, 42 + 120 + 12 * i), 10100 + 5 * i);
        EXPECT_EQ(I16(deep, 42 + 124 + 12 * i), 1);  // orders at the level
    }
}

TEST(HostMarketData, BroadcastLayoutsOfBothMarketsAsTheTableSays) {
    FeedExchange x;
    ASSERT_TRUE(x.started);
    x.host.PlaceOrder(Resting(kFuture, 1, 100, 9990));
    x.host.PlaceOrder(Resting(kFuture, 2, 250, 10010));
    x.host.RecordTrade(kFuture, 10050, 150);
    x.host.RecordTrade(kFuture, 9900, 50);
    x.host.SetOpenInterest(kFuture, 700);
    x.host.SetOpenInterest(kFuture, 650);
    x.feed.Read(6);
    x.feed.messages.clear();

    struct Field {
        size_t at;
        int width;  // 1, 2 or 4 bytes
        int32_t value;
    };
    struct Case {
        const char* name;
        int16_t code;
        FeedLayout layout;
        size_t length;
        std::vector<Field> fields;
    };
    // Last 99.00 on a close of 100.00: a fall; volume 200, high 100.50, low 99.00.
    const Case cases[] = {
        {"7201 CO: 86-byte records, the kind-1 block at 4, open interest at 82", 7201, FeedLayout::CO, 42 + 86,
         {{40, 2, 1}, {42, 4, kFuture}, {46, 1, 0x40}, {48, 4, 100}, {52, 4, 9990}, {56, 4, 250}, {60, 4, 10010},
          {64, 4, 9900}, {42 + 30, 4, 0}, {42 + 82, 4, 650}}},
        {"7201 CM: 80-byte records, 16-bit token, the kind-1 block at 2", 7201, FeedLayout::CM, 42 + 80,
         {{40, 2, 1}, {42, 2, kFuture}, {44, 1, 0x40}, {46, 4, 100}, {50, 4, 9990}, {62, 4, 9900}}},
        {"7200 CO: 430 bytes, depth of 12-byte levels at 236 and 296, tail at 372", 7200, FeedLayout::CO, 430,
         {{40, 4, kFuture}, {44, 2, 1}, {48, 4, 200}, {52, 4, 9900}, {40 + 236, 4, 100}, {40 + 240, 4, 9990},
          {40 + 296, 4, 250}, {40 + 300, 4, 10010}, {40 + 372, 1, 0x40}, {40 + 374, 4, 10000}, {40 + 382, 4, 10050},
          {40 + 386, 4, 9900}}},
        {"7200 CM: 410 bytes, 16-bit token, tail at 352", 7200, FeedLayout::CM, 410,
         {{40, 2, kFuture}, {42, 2, 0}, {44, 2, 1}, {52, 4, 9900}, {40 + 352, 1, 0x40}, {40 + 354, 4, 10000},
          {40 + 362, 4, 10050}, {40 + 366, 4, 9900}}},
        {"7202 CO: 26-byte records with open interest and its day's high and low", 7202, FeedLayout::CO, 42 + 26,
         {{40, 2, 1}, {42, 4, kFuture}, {46, 2, 1}, {48, 4, 9900}, {52, 4, 50}, {56, 4, 650}, {60, 4, 700},
          {64, 4, 650}}},
        {"7202 CM: 16-byte records", 7202, FeedLayout::CM, 42 + 16,
         {{40, 2, 1}, {42, 2, kFuture}, {46, 4, 9900}, {50, 4, 50}}},
        {"7208 CM: 192-byte records, levels of 10 bytes from 54", 7208, FeedLayout::CM, 42 + 192,
         {{40, 2, 1}, {42, 2, kFuture}, {44, 2, 1}, {48, 4, 200}, {52, 4, 9900}, {42 + 54, 4, 100},
          {42 + 58, 4, 9990}, {42 + 104, 4, 250}, {42 + 108, 4, 10010}, {42 + 174, 1, 0x40}, {42 + 176, 4, 10000},
          {42 + 184, 4, 10050}, {42 + 188, 4, 9900}}},
        {"7130: the count in the header at 12, 8-byte records", 7130, FeedLayout::CO, 48,
         {{12, 2, 1}, {40, 4, kFuture}, {44, 4, 650}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x.feed.messages.clear();
        ASSERT_TRUE(x.host.BroadcastMarketData(c.code, {kFuture}, c.layout));
        ASSERT_TRUE(x.feed.Read(1));
        EXPECT_EQ(x.feed.streams.back(), c.layout == FeedLayout::CO ? kStreamIdCO : kStreamIdCM);
        const Bytes& m = x.feed.messages[0];
        EXPECT_EQ(I16(m, 10), c.code);
        ASSERT_EQ(m.size(), c.length);
        for (const Field& f : c.fields) {
            const int32_t got = f.width == 4 ? I32(m, f.at) : f.width == 2 ? I16(m, f.at) : m[f.at];
            EXPECT_EQ(got, f.value) << "at " << f.at;
        }
    }
    EXPECT_FALSE(x.host.BroadcastMarketData(7777, {kFuture}));
}

// The index values on their schedule: every interval one 7213 per underlying, LZO-packed on the CO
// stream, its value a walk of at most ten ticks round the base price, quoted a tick either side,
// with the underlying's instrument name and its close; the walk differs from one interval to the
// next. The interest-rate assets' data (7214) goes with them.
TEST(HostMarketData, IndexValuesGoOutOnTheirScheduleForEveryUnderlying) {
    FeedExchange x;
    ASSERT_TRUE(x.started);
    x.host.SetIndexSchedule(20);
    ASSERT_TRUE(x.feed.Read(6));
    x.host.SetIndexSchedule(0);
    const GeneratedMarket market = GenerateMarket(MarketSpec{});
    std::map<int32_t, std::set<int32_t>> values;
    for (size_t i = 0; i < x.feed.messages.size(); ++i) {
        const Bytes& m = x.feed.messages[i];
        ASSERT_EQ(I16(m, 10), 7213);
        ASSERT_EQ(m.size(), 40u + 36u);
        const int32_t token = I32(m, 40);
        ASSERT_TRUE(token >= 1 && token <= 2) << token;
        const ContractLine& asset = market.contracts[static_cast<size_t>(token - 1)];
        const int32_t value = I32(m, 52);
        SCOPED_TRACE(value);
        EXPECT_LE(std::abs(value - asset.basePrice), 10 * asset.tickSize);
        EXPECT_EQ(I32(m, 44), value - asset.tickSize);
        EXPECT_EQ(I32(m, 48), value + asset.tickSize);
        EXPECT_EQ(std::string(m.begin() + 66, m.begin() + 72), "INDEX ");
        EXPECT_EQ(I32(m, 72), asset.basePrice);
        values[token].insert(value);
    }
    for (const uint8_t stream : x.feed.streams) EXPECT_EQ(stream, kStreamIdCO);
    ASSERT_EQ(values.size(), 2u);
    for (const auto& [token, seen] : values) EXPECT_GT(seen.size(), 1u) << token;

    // An interest-rate future on underlying 1: its asset's prices and yields follow each of its
    // index values, the yield falling as the price rises.
    MarketSpec rates;
    rates.rateAndAuctionContracts = true;
    x.host.SetMarket(BuildHostMarket(rates));
    x.feed.messages.clear();
    x.host.SetIndexSchedule(20);
    ASSERT_TRUE(x.feed.Read(9));
    x.host.SetIndexSchedule(0);
    int assetData = 0;
    Bytes index;
    for (const Bytes& m : x.feed.messages) {
        if (I16(m, 10) == 7213) {
            if (I32(m, 40) == 1) index = m;
            continue;
        }
        ASSERT_EQ(I16(m, 10), 7214);
        ASSERT_FALSE(index.empty()) << "the asset's data follows its index value";
        EXPECT_EQ(I32(m, 40), 1);
        EXPECT_EQ(I32(m, 40 + 18), I32(index, 44));
        EXPECT_EQ(I32(m, 40 + 118), I32(index, 48));
        const int32_t buyYield = I32(m, 40 + 22), sellYield = I32(m, 40 + 122);
        EXPECT_GT(buyYield, sellYield);
        EXPECT_NEAR(buyYield, 450, 12);
        EXPECT_EQ(buyYield - 450, (10000 - I32(index, 52)) / 5 + 1) << "one hundredth of a percent a tick";
        ++assetData;
    }
    EXPECT_GE(assetData, 2);
}

// The picture's change value: the close in CO (the reference the terminal takes the change
// against), the change in hundredths of a per cent in CM; the indicator by the close.
TEST(HostMarketData, MarketByPriceChangeValueByLayout) {
    struct CASE {
        int32_t last, close;
        char indicator;
        int32_t cm;
    };
    for (const CASE& c : {CASE{11000, 10000, '+', 1000}, CASE{9950, 10000, '-', -50}, CASE{10000, 10000, ' ', 0},
                          CASE{0, 10000, ' ', 0}, CASE{500, 0, '+', 0}}) {
        SCOPED_TRACE(c.last);
        TokenMarketData d;
        d.token = 1001;
        d.lastPrice = c.last;
        d.close = c.close;
        const Bytes co = BuildMarketByPrice({d}, FeedLayout::CO, 0);
        EXPECT_EQ(static_cast<char>(co[42 + 16]), c.indicator);
        EXPECT_EQ(I32(co, 42 + 18), c.close);
        const Bytes cm = BuildMarketByPrice({d}, FeedLayout::CM, 0);
        EXPECT_EQ(static_cast<char>(cm[42 + 14]), c.indicator);
        EXPECT_EQ(I32(cm, 42 + 16), c.cm);
    }
}

TEST(HostMarketData, MarketWatchRecordsCarryEachKindInItsBlockAndCountsFitTheirLength) {
    // One token in two kinds makes one record with two blocks; a second token its own record.
    TokenMarketData regular, oddLot, other;
    regular.token = oddLot.token = 2001;
    oddLot.kind = 2;
    regular.lastPrice = 300;
    oddLot.lastPrice = 299;
    regular.openInterest = 77;
    other.token = 2002;
    other.lastPrice = 5;
    const Bytes m = BuildMarketWatch({regular, other, oddLot}, FeedLayout::CO, 0);
    ASSERT_EQ(m.size(), 42u + 2 * 86);
    EXPECT_EQ(I16(m, 40), 2);
    EXPECT_EQ(I32(m, 42), 2001);
    EXPECT_EQ(I32(m, 42 + 4 + 18), 300);
    EXPECT_EQ(I32(m, 42 + 30 + 18), 299);
    EXPECT_EQ(I32(m, 42 + 56 + 18), 0);
    EXPECT_EQ(I32(m, 42 + 82), 77);
    EXPECT_EQ(I32(m, 42 + 86), 2002);

    // The benchmarks' mixes: eight packets over the tokens given, each count fitting its message.
    struct Mix {
        const char* name;
        Bytes (*build)(const std::vector<int32_t>&, uint8_t, int);
        std::vector<int16_t> codes;
    };
    const Mix mixes[] = {
        {"the market watch's: six pictures and two market-watch messages", &BuildMarketWatchMixDatagram,
         {7208, 7208, 7208, 7208, 7208, 7208, 7201, 7201}},
        {"the option chain's: five pictures, two market-watch messages and a ticker message",
         &BuildOptionChainMixDatagram, {7208, 7208, 7208, 7208, 7208, 7201, 7201, 7202}},
    };
    const std::vector<int32_t> tokens = {1001, 1002, 1003};
    for (const Mix& mix : mixes) {
        SCOPED_TRACE(mix.name);
        FeedReceiver feed;
        const Bytes d = mix.build(tokens, kStreamIdCO, 3);
        for (int seq = 0; seq < 64; ++seq) EXPECT_LE(mix.build(tokens, kStreamIdCO, seq).size(), 1024u);
        int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const Bytes* one[] = {&d};
        ASSERT_EQ(SendDatagramsTo(fd, feed.port, one, 1), 1);
        ::close(fd);
        ASSERT_TRUE(feed.Read(8));
        EXPECT_EQ(feed.Codes(), mix.codes);
        for (const Bytes& msg : feed.messages) {
            const int16_t code = I16(msg, 10);
            const size_t record = code == 7208 ? 214 : code == 7201 ? 86 : 26;
            EXPECT_EQ(msg.size(), 42 + record * static_cast<size_t>(I16(msg, 40))) << code;
            const int32_t token = I32(msg, 42);
            EXPECT_TRUE(token >= 1001 && token <= 1003) << token;
        }
    }
}

// The demo market on the host: the market makers' quotes, then ticks, the host's broadcasts caught.
struct DemoExchange {
    explicit DemoExchange(HostMarket m = DemoMarket()) : market(std::move(m)), x(market), demo(market) {
        demo.Open(x.host);
        x.feed.Drain(300);
    }
    static HostMarket DemoMarket() {
        MarketSpec spec;
        spec.demoPrices = true;
        return BuildHostMarket(spec);
    }
    void Ticks(int n) {
        for (int t = 0; t < n; ++t) {
            const std::vector<Bytes> own = demo.NextTick(x.host, 1000000 + t);
            if (!own.empty()) x.host.SendDatagram(BuildDatagram(kDemoStreamId, own, true));
            // Read as they come: forty ticks' datagrams overflow the socket's buffer on a busy machine.
            x.feed.Drain(10);
        }
        x.feed.Drain(300);
    }
    // The last picture broadcast of each token.
    std::map<int32_t, Bytes> Pictures() const {
        std::map<int32_t, Bytes> last;
        for (const Bytes& m : x.feed.messages)
            if (I16(m, 10) == kCodeMarketByPrice) last[I32(m, 42)] = m;
        return last;
    }
    const ContractLine& Contract(int32_t token) { return *market.FindContract(token); }

    HostMarket market;
    FeedExchange x;
    CDemoMarket demo;
};

// Offsets in a CO picture (7208, one record from 42).
constexpr size_t kPicVolume = 42 + 8, kPicLast = 42 + 12, kPicBestBuyQty = 42 + 56, kPicBestBuy = 42 + 60,
                 kPicBestSellQty = 42 + 116, kPicBestSell = 42 + 120, kPicIndicator = 42 + 196, kPicClose = 42 + 198;

TEST(HostMarketData, AnOrderAtAPriceTheDemoShowsTradesAndTheLastPriceMoves) {
    // Before, the demo's prices were pictures no order stood behind: a buy at the offer it showed
    // rested unfilled.
    DemoExchange d;
    ASSERT_TRUE(d.x.started);
    d.Ticks(4);
    const std::map<int32_t, Bytes> pictures = d.Pictures();
    ASSERT_TRUE(pictures.count(kFuture));
    const Bytes& shown = pictures.at(kFuture);
    const int32_t offer = I32(shown, kPicBestSell), offered = I32(shown, kPicBestSellQty);
    const int32_t volume = I32(shown, kPicVolume);
    ASSERT_GT(offer, 0);
    const int32_t lot = d.Contract(kFuture).regularLot;
    ASSERT_GE(offered, lot);

    OrderSpec buy = Resting(kFuture, 1, lot, offer);
    buy.userId = kFeedDealer;
    buy.brokerId = "M0001";
    buy.sequence = 1;
    d.x.feed.messages.clear();
    ASSERT_TRUE(d.x.client->Send(BuildOrderRequest(buy)));
    ASSERT_TRUE(d.x.client->ReadCount(3));
    const Bytes& trade = d.x.client->messages[2];
    ASSERT_EQ(I16(trade, 10), 2222);
    EXPECT_EQ(I32(trade, 100), lot);     // filled whole
    EXPECT_EQ(I32(trade, 104), offer);   // at the price shown
    // The market maker hears of it too: its side of the same fill.
    bool makerHeard = false;
    for (const OrderMessage& m : d.x.host.OrderMessages())
        makerHeard |= m.userId == COrderBooks::kSimulatedUser && m.Code() == 2222 && I32(m.msg, 96) == I32(trade, 96);
    EXPECT_TRUE(makerHeard);
    // The next picture shows the trade: the last price and the volume move.
    d.x.feed.Drain(300);
    const std::map<int32_t, Bytes> later = d.Pictures();
    ASSERT_TRUE(later.count(kFuture));
    const Bytes& after = later.at(kFuture);
    EXPECT_EQ(I32(after, kPicLast), offer);
    EXPECT_EQ(I32(after, kPicVolume), volume + lot);
}

TEST(HostMarketData, TheDemosPicturesComeFromItsBooksInsideTheirBands) {
    // Before, the demo quoted its index futures round 1,000.00 while their band was 50.00 to
    // 150.00: an order at the quoted price, as F1 on a watch row offers it, was refused.
    DemoExchange d;
    ASSERT_TRUE(d.x.started);
    d.Ticks(40);
    const std::map<int32_t, Bytes> pictures = d.Pictures();
    ASSERT_GT(pictures.size(), 4u);
    int rises = 0, falls = 0;
    for (const auto& [token, m] : pictures) {
        SCOPED_TRACE(token);
        const ContractLine& c = d.Contract(token);
        for (size_t at : {kPicBestBuy, kPicBestSell}) {
            ASSERT_GT(I32(m, at), 0);
            EXPECT_LE(c.bandLow, I32(m, at));
            EXPECT_GE(c.bandHigh, I32(m, at));
        }
        EXPECT_LT(I32(m, kPicBestBuy), I32(m, kPicBestSell));  // never crossed
        EXPECT_GT(I32(m, kPicBestBuyQty), 0);
        // What the book holds at its best prices is what the picture says.
        int32_t atBid = 0;
        for (const BookEntry& e : d.x.host.BookOrders(token))
            if (e.side == 1 && e.price == I32(m, kPicBestBuy)) atBid += e.remaining;
        EXPECT_EQ(atBid, I32(m, kPicBestBuyQty));
        // The terminal reads the indicator's flags from the first byte of its word.
        const int32_t last = I32(m, kPicLast), close = I32(m, kPicClose);
        EXPECT_EQ(close, c.basePrice);
        const uint8_t expected = last == 0 ? 0 : last > close ? 0x80 : last < close ? 0x40 : 0;
        EXPECT_EQ(m[kPicIndicator], expected) << "last " << last << " close " << close;
        EXPECT_EQ(m[kPicIndicator + 1], 0);
        rises += expected == 0x80;
        falls += expected == 0x40;
        if (last != 0) {
            EXPECT_LE(c.bandLow, last);
            EXPECT_GE(c.bandHigh, last);
        }
    }
    EXPECT_GT(rises + falls, 0);
    // Every trade the demo made is one of the books' trades, and each tick sent its ticker.
    const std::vector<HostTrade> trades = d.x.host.Trades();
    EXPECT_GT(trades.size(), 40u);
    size_t ticked = 0;
    for (const Bytes& m : d.x.feed.messages)
        if (I16(m, 10) == kTickerCode) ticked += static_cast<size_t>(I16(m, 40));
    EXPECT_EQ(ticked, trades.size());
}

// The dealer's market holds the families an option chain is shown with, and the demo trades the
// dozen-strike family's options inside their bands, so that a chain of them moves.
TEST(HostMarketData, TheDealersMarketHasTheChainFamiliesAndTheDemoTradesTheirOptions) {
    DemoExchange d(BuildHostMarket(DealerMarketSpec()));
    ASSERT_TRUE(d.x.started);
    std::map<std::string, std::map<int32_t, std::set<int32_t>>> strikes;  // symbol, expiry: strikes
    std::map<std::string, std::set<std::string>> futures;                 // symbol: future instruments
    for (const ContractLine& c : d.market.contracts) {
        if (c.symbol != "ORVANA" && c.symbol != "DINARO") continue;
        if (c.strike > 0) strikes[c.symbol][c.expiry].insert(c.strike);
        if (c.instrument.rfind("FUT", 0) == 0) futures[c.symbol].insert(c.instrument);
    }
    ASSERT_EQ(strikes["ORVANA"].size(), 2u);
    for (const auto& [expiry, set] : strikes["ORVANA"]) {
        EXPECT_EQ(set.size(), 12u) << expiry;
        EXPECT_EQ(*set.begin(), 97000);
    }
    ASSERT_EQ(strikes["DINARO"].size(), 1u);
    EXPECT_EQ(strikes["DINARO"].begin()->second.size(), 5u);
    EXPECT_EQ(futures["ORVANA"], (std::set<std::string>{"FUTIDX"}));
    EXPECT_EQ(futures["DINARO"], (std::set<std::string>{"FUTCUR"}));
    // The currency's decimals are its asset's; the index is an asset with its index map entry.
    std::map<std::string, int> precision;
    for (const HostAsset& a : d.market.assets) precision[a.name] = a.precision;
    EXPECT_EQ(precision["DINARO"], 4);
    EXPECT_EQ(precision["ORVANA"], 2);
    bool mapped = false;
    for (const HostIndexMapEntry& e : d.market.indexMap) mapped = mapped || e.code == "ORVANA";
    EXPECT_TRUE(mapped);

    d.Ticks(40);
    int traded = 0;
    for (const auto& [token, m] : d.Pictures()) {
        const ContractLine& c = d.Contract(token);
        if (c.symbol != "ORVANA" || c.instrument != "OPTIDX") continue;
        SCOPED_TRACE(token);
        EXPECT_LE(c.bandLow, I32(m, kPicBestBuy));
        EXPECT_GE(c.bandHigh, I32(m, kPicBestSell));
        traded += I32(m, kPicLast) != 0;
    }
    EXPECT_GT(traded, 0);
}

TEST(HostMarketData, ADemoTickBroadcastsOnlyThePicturesOfTheContractsItMoved) {
    DemoExchange d;
    ASSERT_TRUE(d.x.started);
    const size_t contracts = d.Pictures().size();
    ASSERT_GT(contracts, 10u);
    d.x.feed.messages.clear();
    d.demo.tradesPerTick = 2;
    d.Ticks(1);
    std::set<int32_t> tokens;
    for (const Bytes& m : d.x.feed.messages)
        if (I16(m, 10) == kCodeMarketByPrice) tokens.insert(I32(m, 42));
    EXPECT_GE(tokens.size(), 1u);
    EXPECT_LE(tokens.size(), 2u);
    // Two pictures a contract, the ticker, the indices; besides them the market watch of every contract.
    size_t others = 0;
    for (const Bytes& m : d.x.feed.messages) others += I16(m, 10) != kCodeMarketWatch;
    EXPECT_LE(others, 2u * 2 + 1 + 4);
}

// The demo's close on its own timer: the ticks stop, then the day's bhav copies on both
// markets' streams, each ending on its final trailer.
TEST(HostMarketData, TheDemoClosesWithTheBhavCopiesOfBothMarkets) {
    HostMarket market = DemoExchange::DemoMarket();
    FeedExchange x(market);
    ASSERT_TRUE(x.started);
    CDemoMarket demo(market);
    demo.closeAfterTicks = 3;
    demo.Start(x.host, 10);
    QElapsedTimer waited;
    waited.start();
    while (demo.TicksSent() < 3 && waited.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        x.feed.Drain(5);
    }
    x.feed.Drain(300);
    // No tick after the close.
    QTest::qWait(100);
    EXPECT_EQ(demo.TicksSent(), 3);
    EXPECT_NE(std::find(x.feed.streams.begin(), x.feed.streams.end(), kStreamIdCM), x.feed.streams.end());
    // Each copy: its header, records and final trailer, the capital market's records 448 bytes.
    std::map<int16_t, std::string> kinds;
    std::set<size_t> statisticsLengths;
    for (const Bytes& m : x.feed.messages) {
        const int16_t code = I16(m, 10);
        if (code < 1833 || code > 1862) continue;
        kinds[code] += static_cast<char>(m[40]);
        if (code == 1833 && m[40] == 'R') statisticsLengths.insert(m.size());
        if (m[40] == 'T') {
            EXPECT_EQ(m[46], 'F') << code;
        }
    }
    ASSERT_FALSE(kinds[1833].empty());
    ASSERT_FALSE(kinds[1862].empty());
    EXPECT_EQ(kinds[1833].front(), 'H');
    // The derivatives copy, then the capital market's, each from header to trailer.
    EXPECT_EQ(std::count(kinds[1833].begin(), kinds[1833].end(), 'H'), 2);
    EXPECT_EQ(std::count(kinds[1833].begin(), kinds[1833].end(), 'T'), 2);
    EXPECT_NE(kinds[1833].find('Q'), std::string::npos);
    EXPECT_TRUE(statisticsLengths.count(448));
    EXPECT_GT(statisticsLengths.size(), 1u) << "the derivatives' records are not padded";
    EXPECT_EQ(kinds[1862].front(), 'H');
    EXPECT_EQ(kinds[1862].back(), 'T');
    // The indices of both markets, each with its sub-sector record.
    EXPECT_EQ(std::count(kinds[1836].begin(), kinds[1836].end(), 'H'), 2);
    EXPECT_EQ(std::count(kinds[1839].begin(), kinds[1839].end(), 'R'), 2);
}

TEST(HostMarketData, ATerminalThatLogsOnAfterTheOpenIsToldTheQuoteOfEveryContract) {
    // Before, the demo broadcast a book's picture only when it changed: a terminal that logged on
    // after the open (and whose refresh requests its throttle dropped) showed a quiet contract,
    // such as a later expiry's future, as 0 until someone traded it.
    DemoExchange d;
    ASSERT_TRUE(d.x.started);
    d.x.feed.messages.clear();  // the open's pictures went before this terminal listened
    d.demo.tradesPerTick = 0;   // and nothing trades from then on
    d.Ticks(d.demo.watchEvery);
    std::map<int32_t, Bytes> watched;  // token to its record's normal-market block
    for (const Bytes& m : d.x.feed.messages) {
        if (I16(m, 10) != kCodeMarketWatch) continue;
        const int count = I16(m, 40);
        ASSERT_EQ(m.size(), 42u + 86u * static_cast<size_t>(count));
        for (int r = 0; r < count; ++r) {
            const size_t at = 42 + 86 * static_cast<size_t>(r);
            watched[I32(m, at)] = Bytes(m.begin() + static_cast<long>(at + 4), m.begin() + static_cast<long>(at + 30));
        }
    }
    int futures = 0;
    for (const ContractLine& c : d.market.contracts) {
        if ((c.instrument != "FUTIDX" && c.instrument != "OPTIDX") || c.deleteFlag == 'Y') continue;
        SCOPED_TRACE(c.token);
        futures += c.instrument == "FUTIDX";
        ASSERT_TRUE(watched.count(c.token));
        const Bytes& block = watched.at(c.token);
        const int32_t buyQty = I32(block, 2), buy = I32(block, 6), sellQty = I32(block, 10), sell = I32(block, 14);
        EXPECT_GT(buyQty, 0);
        EXPECT_GT(sellQty, 0);
        EXPECT_LE(c.bandLow, buy);
        EXPECT_LT(buy, sell);
        EXPECT_GE(c.bandHigh, sell);
        // What the book holds at the best bid.
        int32_t atBid = 0;
        for (const BookEntry& e : d.x.host.BookOrders(c.token))
            if (e.side == 1 && e.price == buy) atBid += e.remaining;
        EXPECT_EQ(atBid, buyQty);
    }
    EXPECT_EQ(futures, 6);  // three expiries of two indices
}

// A security record with new statuses, as a test asks for it: 7305, or 7340 for a token ending in
// 7, on the CO stream with the statuses of the four book groups at 106 ... 118; the market keeps
// the first three. A token the market does not hold sends nothing.
TEST(HostMarketData, ASecurityRecordWithNewStatusesGoesOnTheCoStream) {
    FeedExchange x;
    ASSERT_TRUE(x.started);
    struct Case {
        int32_t token;
        int16_t code;
        std::array<int16_t, 4> statuses;
    };
    const Case cases[] = {{kFuture, 7305, {3, 2, 4, 1}}, {1007, 7340, {2, 3, 3, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        const size_t before = x.feed.messages.size();
        ASSERT_TRUE(x.host.BroadcastSecurityStatus(c.token, c.statuses));
        ASSERT_TRUE(x.feed.Read(before + 1));
        EXPECT_EQ(x.feed.streams.back(), kStreamIdCO);
        const Bytes& m = x.feed.messages[before];
        EXPECT_EQ(I16(m, 10), c.code);
        EXPECT_EQ(I32(m, 40), c.token);
        EXPECT_GT(I32(m, 4), 0);
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(I16(m, 106 + 4 * k), c.statuses[k]) << k;
        EXPECT_EQ(x.host.MarketData(c.token, 1).status, c.statuses[0]);
        EXPECT_EQ(x.host.MarketData(c.token, 3).status, c.statuses[2]);
    }
    const size_t before = x.feed.messages.size();
    EXPECT_FALSE(x.host.BroadcastSecurityStatus(4242, {3, 3, 3, 3}));
    x.feed.Drain();
    EXPECT_EQ(x.feed.messages.size(), before);
}
