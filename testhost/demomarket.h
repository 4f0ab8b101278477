// The demo market of `zortco-testhost --demo` and of the pictures: the generated market run as an
// exchange runs it, at a pace a person can follow. At the open, the market-status broadcasts, also
// kept in the message area so that a terminal logging on later downloads them, and the contracts'
// open status among the masters' security-status changes (the logon download's 7320). Market
// makers (the host's simulated members) rest real orders around each contract's fair price, which
// walks at random with its index on the tick size; tick after tick they quote a few contracts
// afresh and another member trades with them. What the terminal is shown comes from the books: the
// pictures of the books that changed (best prices and quantities, last price and volume of their
// trades), a ticker message of the tick's trades, now and then the values of the indices and, as
// an exchange sends them, the market watch of every contract (best prices and quantities, last
// price), so that a terminal sees quiet contracts too. An order at a shown price meets the order
// behind it. At the close (when asked) the ticks stop and the day's bhav copies go on both
// markets' streams. The walk is seeded, so two runs with one seed quote alike.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "testhost/hostmarket.h"
#include "testhost/orderbook.h"
#include "testhost/testhost.h"

class QTimer;

namespace testhost {

// The broadcast stream of the market the test host serves ("CO").
inline constexpr uint8_t kDemoStreamId = 8;
// The message-area stream the open's statuses are kept in.
inline constexpr int kDemoAreaStream = 1;

// Layouts of the broadcasts the demo sends itself (offsets from the start of the message).
inline constexpr int16_t kTickerCode = 7202;    // count at 40, 26-byte trades from 42
inline constexpr size_t kTickerRecord = 26;
inline constexpr int16_t kIndexCode = 7213;     // token 40, bid 44, ask 48, value 52, name 66, close 72
inline constexpr int16_t kIndexValuesCode = 1201;  // count 40, then {time, value} pairs from 42
inline constexpr int16_t kIndexLength = 76;

class CDemoMarket {
public:
    explicit CDemoMarket(const HostMarket& market, uint32_t seed = 1);
    ~CDemoMarket();
    CDemoMarket(const CDemoMarket&) = delete;
    CDemoMarket& operator=(const CDemoMarket&) = delete;

    // The status broadcasts of the open (6511, normal, odd-lot, retail-debt and auction books).
    std::vector<Bytes> OpenMessages(int32_t now) const;
    // The market makers quote every contract on host, whose broadcast of the books' pictures is
    // turned on.
    void Open(CTestHost& host);
    // One tick on host: the indices move; on tradesPerTick contracts the market makers quote
    // afresh round the new fair price and another member trades with them. The tick's own
    // messages: a ticker message of the books' trades since the last tick and, every indexEvery
    // ticks, each index's value (the host broadcasts the pictures itself, and every watchEvery
    // ticks the market watch 7201 of every contract quoted, a few contracts a message).
    std::vector<Bytes> NextTick(CTestHost& host, int32_t now);

    // Opens the market on host (statuses broadcast and kept, the contracts' open status in the
    // host's masters, the quotes) and then sends one tick's datagram every intervalMs from the
    // calling thread's event loop, until Stop or destruction.
    void Start(CTestHost& host, int intervalMs);
    void Stop();
    // The close on host: the ticks stop, and the day's bhav copies go on both markets' streams
    // (the derivatives statistics, spread statistics and indices; the capital market's security
    // statistics and indices).
    void Close(CTestHost& host);
    int TicksSent() const { return m_nTicks; }
    // Start's market closes after this many ticks (0: it trades until the host ends).
    int closeAfterTicks = 0;

    int tradesPerTick = 3;
    int indexEvery = 4;
    int watchEvery = 4;
    int depth = 2;  // the market makers' orders on each side of a contract

    // The member who trades with the market makers.
    static constexpr int32_t kTakerUser = 90002;
    static constexpr const char* kTakerBroker = "SIM02";

private:
    struct Quote {
        int32_t token = 0;
        size_t index = 0;     // into m_indices
        int32_t strike = -1;  // -1 for a future
        bool call = false;
        int32_t tick = 5;
        int32_t lot = 50;
        int32_t premium = 0;  // a future's basis, an option's time value
        int32_t bandLow = 0, bandHigh = 0;
    };
    struct Index {
        int32_t token = 0;
        int32_t close = 0;
        int32_t value = 0;
    };
    int32_t FairPrice(const Quote& q) const;
    MarketQuote MakerQuote(const Quote& q);
    Bytes IndexMessage(const Index& x, int32_t now) const;

    std::vector<Index> m_indices;
    std::vector<Quote> m_quotes;
    std::mt19937 m_random;
    int m_nTicks = 0;
    size_t m_nTradesSeen = 0;
    std::unique_ptr<QTimer> m_timer;
};

// The dealer a person logs on as to watch the demo: the first unlocked dealer of the host's users.
const LogonUserSeed* DemoDealer();

}  // namespace testhost
