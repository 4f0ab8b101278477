// The ticker thread handler (worker thread 5): hands the records of each ticker broadcast to the
// ticker windows of its market, holding the security table's read lock ten records at a time. The
// thread also feeds the watches and the option chain: a refused lock drops the rest of the message
// instead of waiting again for every record, and no lock is taken while no shown bar reads. The
// broadcasts waiting for it are taken as one burst, and a hold of ten records runs on from one
// message into the next: a busy market's messages of a few records each do not take a lock each.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/messages.h"

// What a ticker window offers the handler. The handler calls it on its own thread, so a ticker
// window publishes it as an object apart from itself (PublishTickerSink): shared, so that a call
// in flight keeps it alive after the window has gone. It synchronises its own list and never
// reaches into the window.
class ITickerEntrySink {
public:
    virtual ~ITickerEntrySink() = default;
    // One ticker record (16 bytes for market 0, 26 for market 1), big-endian as received.
    virtual void AddTickerEntry(const uint8_t* record) = 0;
    // The records of one message that lie under one hold of the securities' read lock, in order
    // (size bytes apart). By default one at a time, up to the sink's withdrawal.
    virtual void AddTickerEntries(const uint8_t* records, int count, int size) {
        for (int i = 0; i < count && !Withdrawn(); ++i) AddTickerEntry(records + i * size);
    }
    // Records of one message that lie under one hold of the lock: count records from records on.
    struct Span {
        const uint8_t* records;
        int count;
    };
    // The records of consecutive messages under one hold, in order (size bytes apart within a
    // span). By default a span at a time.
    virtual void AddTickerSpans(const Span* spans, int n, int size) {
        for (int i = 0; i < n && !Withdrawn(); ++i) AddTickerEntries(spans[i].records, spans[i].count, size);
    }
    // Whether records given now would be read (a hidden bar reads none): while no sink of a market
    // reads, its ticker messages take no lock.
    virtual bool Reading() const { return !Withdrawn(); }
    // Set for good once its window withdrew it or went: a call in flight stops giving it records.
    bool Withdrawn() const { return m_bWithdrawn.load(std::memory_order_acquire); }
    void Withdraw() { m_bWithdrawn.store(true, std::memory_order_release); }

private:
    std::atomic<bool> m_bWithdrawn{false};
};

inline constexpr int16_t TC_TICKER_BCAST = 7202;
inline constexpr int kTickerRecordCM = 16;
inline constexpr int kTickerRecordCO = 26;
inline constexpr int kTickerLockBatch = 10;
inline constexpr int kSecurityRecordType = 10002;

class CTickerThrdHndlr : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Handles one WM_HOST_DATA copy and the ones that wait behind it in the thread's queue, and
    // releases their nodes.
    void OnHostData(WPARAM wParam, LPARAM lParam);

    // The read lock of the security records and its release (true on success). By default the
    // database object's record lock on the common database; tests replace them.
    using LockFn = std::function<bool()>;
    static void SetSecurityLockHooks(LockFn lock, LockFn free);

    // The sink of the ticker window behind tickerWindow, published on that window's thread (null
    // withdraws it). Records reach it while that window is registered as its market's ticker.
    static void PublishTickerSink(HWND tickerWindow, std::shared_ptr<ITickerEntrySink> sink);

private:
    // The sinks of one market's ticker windows, looked up again only when the window table or the
    // published sinks changed; a sink withdrawn meanwhile is let go after the message.
    static constexpr int kMostTickers = 5;  // a type's window slots
    struct Sinks {
        bool taken = false;
        uint32_t tableSeen = 0;
        uint64_t sinksSeen = 0;
        int count = 0;
        std::shared_ptr<ITickerEntrySink> sink[kMostTickers];
    };
    Sinks& SinksOf(int market);
    // Gives the spans gathered under the current hold to the market's sinks; the list is emptied.
    void GiveSpans(Sinks& sinks, int size);

    Sinks m_sinks[2];  // markets 0 and 1
    std::vector<ITickerEntrySink::Span> m_spans;  // of the current hold, at most ten records
    std::vector<MSG> m_spareBurst;                // kept from burst to burst: no allocation per burst
    // A refused lock is logged once until a lock is granted again.
    bool m_bRefusalLogged = false;
};
