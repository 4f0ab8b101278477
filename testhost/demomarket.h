// The demo market of `zortco-testhost --demo` and of the pictures: the generated market run as an
// exchange runs it, at a pace a person can follow. At the open, the market-status broadcasts, also
// kept in the message area so that a terminal logging on later downloads them; then, tick after
// tick, trades of a few contracts (their market-by-price pictures and a ticker message) and now and
// then the values of the indices. Every price walks at random around its index, on the tick size;
// the walk is seeded, so two runs with one seed send the same market.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "testhost/hostmarket.h"
#include "testhost/testhost.h"

class QTimer;

namespace testhost {

// The broadcast stream of the market the test host serves ("CO").
inline constexpr uint8_t kDemoStreamId = 8;
// The message-area stream the open's statuses are kept in.
inline constexpr int kDemoAreaStream = 1;

// Layouts of the broadcasts the demo sends (offsets from the start of the message).
inline constexpr int16_t kPriceCode = 7208;     // one 214-byte market-by-price entry from 42
inline constexpr int16_t kPriceLength = 256;
inline constexpr int16_t kTickerCode = 7202;    // count at 40, 26-byte trades from 42
inline constexpr size_t kTickerRecord = 26;
inline constexpr int16_t kIndexCode = 7213;     // token 40, bid 44, ask 48, value 52, name 66, close 72
inline constexpr int16_t kIndexLength = 76;

class CDemoMarket {
public:
    explicit CDemoMarket(const HostMarket& market, uint32_t seed = 1);
    ~CDemoMarket();
    CDemoMarket(const CDemoMarket&) = delete;
    CDemoMarket& operator=(const CDemoMarket&) = delete;

    // The status broadcasts of the open (6511, normal, odd-lot, retail-debt and auction books).
    std::vector<Bytes> OpenMessages(int32_t now) const;
    // The messages of one tick: a trade of tradesPerTick contracts (its picture and one ticker
    // message of them all) and, every indexEvery ticks, each index's value.
    std::vector<Bytes> NextTick(int32_t now);

    // Opens the market on host (statuses broadcast and kept) and then sends one tick's datagram
    // every intervalMs from the calling thread's event loop, until Stop or destruction.
    void Start(CTestHost& host, int intervalMs);
    void Stop();
    int TicksSent() const { return m_nTicks; }

    int tradesPerTick = 3;
    int indexEvery = 4;

private:
    struct Quote {
        int32_t token = 0;
        size_t index = 0;     // into m_indices
        int32_t strike = -1;  // -1 for a future
        bool call = false;
        int32_t tick = 5;
        int32_t lot = 50;
        int32_t premium = 0;  // a future's basis, an option's time value
        int32_t close = 0, open = 0, high = 0, low = 0, last = 0;
        int32_t volume = 0;
    };
    struct Index {
        int32_t token = 0;
        int32_t close = 0;
        int32_t value = 0;
    };
    int32_t FairPrice(const Quote& q) const;
    void Trade(Quote& q, int32_t price, int32_t quantity);
    Bytes PriceMessage(const Quote& q, int32_t now, int32_t quantity) const;
    Bytes IndexMessage(const Index& x, int32_t now) const;

    std::vector<Index> m_indices;
    std::vector<Quote> m_quotes;
    std::mt19937 m_random;
    int m_nTicks = 0;
    std::unique_ptr<QTimer> m_timer;
};

// The dealer a person logs on as to watch the demo: the first unlocked dealer of the host's users.
const LogonUserSeed* DemoDealer();

}  // namespace testhost
