// The spread book's broadcast (7211): one picture of a two-leg book, which the market watches
// show on their spread rows. The host's spread books call it with their own state; tests call it
// with the values they want the terminal to see.
#include "core/wire.h"
#include "platform/clock.h"
#include "testhost/marketdata.h"
#include "testhost/testhost.h"

namespace testhost {

namespace {

constexpr int16_t kCodeSpreadBook = 7211;
// The whole message is 204 bytes: the last difference at body 156 and the rest of the book.
constexpr int16_t kSpreadBookLength = 204;

}  // namespace

Bytes BuildSpreadBook(const SpreadBookQuote& q, int32_t now) {
    Bytes m = BuildHostMessage(kCodeSpreadBook, kSpreadBookLength);
    auto put = [&m](size_t at, int32_t v) { WriteBE32(m.data() + at, static_cast<uint32_t>(v)); };
    put(4, now);
    const size_t b = kHostHeaderLength;
    put(b, q.leg1);
    put(b + 4, q.leg2);
    put(b + 16, q.volume);
    put(b + 30, q.buyQty);
    put(b + 34, q.buyPrice);
    put(b + 80, q.sellQty);
    put(b + 84, q.sellPrice);
    put(b + 148, q.high);
    put(b + 152, q.low);
    put(b + 156, q.last);
    return m;
}

bool CTestHost::BroadcastSpreadBookLocked(const SpreadBookQuote& quote) {
    const auto now = static_cast<int32_t>(platform::NowSeconds() - kExchangeEpochOffset);
    return BroadcastLocked({BuildSpreadBook(quote, now)}, kStreamIdCO);
}

bool CTestHost::BroadcastSpreadBook(const SpreadBookQuote& quote) {
    std::lock_guard guard(m_lock);
    return BroadcastSpreadBookLocked(quote);
}

}  // namespace testhost
