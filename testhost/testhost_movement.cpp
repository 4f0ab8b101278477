// The host's market movement answers: 1100 of the CO form answered with the 1101 series of the
// token's day, interval by interval from the open; the day gathered from the books as they trade
// and from what tests record.
#include <algorithm>
#include <map>

#include "testhost/marketdata.h"
#include "testhost/orderdesk.h"
#include "testhost/wirefields.h"

namespace testhost {

namespace {

namespace mf = fields;
namespace ho = host_order;

constexpr int16_t kMovementRequestCode = 1100;
constexpr int16_t kMovementAnswerCode = 1101;
constexpr size_t kMovementRequestLengthCO = 46;
constexpr size_t kMovementRecordsAt = 76;
constexpr size_t kMovementRecordSize = 54;
constexpr int kMovementRecordsPerMessage = 7;
constexpr int16_t kMovementErrorLength = 54 + static_cast<int16_t>(kHostErrorTextLength);
// 33300 seconds after midnight, or 09:15, used when no open has been set.
constexpr int32_t kMovementDefaultOpenOfDay = 9 * 3600 + 15 * 60;
constexpr int32_t kMovementDaySeconds = 86400;

// One interval's record, or the day's totals (kind 0).
struct MovementRecord {
    int16_t kind = 1;
    int16_t number = 0;
    double buy = 0, sell = 0, traded = 0;
    int32_t high = 0, low = 0, last = 0;
    int32_t openInterest = 0, change = 0;
};

// The first six bytes of each record are left as the message was built. The last field starts at
// 50 and takes four bytes, which gives the record size of 54.
void MovementPutRecord(Bytes& m, size_t at, const MovementRecord& r) {
    mf::Put16(m, at + 6, r.kind);
    mf::Put16(m, at + 8, r.number);
    mf::PutDouble(m, at + 10, r.buy);
    mf::PutDouble(m, at + 18, r.sell);
    mf::PutDouble(m, at + 26, r.traded);
    mf::Put32(m, at + 34, r.high);
    mf::Put32(m, at + 38, r.low);
    mf::Put32(m, at + 42, r.last);
    mf::Put32(m, at + 46, r.openInterest);
    mf::Put32(m, at + 50, r.change);
}

}  // namespace

// messagesSeen and tradesSeen mark how far the order desk's two lists have been read, so that each
// entry enters a day once. An open of 0 means not set.
struct CTestHost::MovementDesk {
    std::map<int32_t, std::vector<MovementEvent>> days;  // by token, in the order they happened
    int32_t open = 0;
    int16_t intervalMinutes = 15;
    MovementFault fault = MovementFault::None;
    size_t messagesSeen = 0;
    size_t tradesSeen = 0;
};

// The desk type is complete only in this source file, so its deletion has to be defined here.
void CTestHost::MovementDeskDeleter::operator()(MovementDesk* desk) const { delete desk; }

// Creates the desk on first use. It is reached from locked code, so two threads cannot both create
// it.
CTestHost::MovementDesk& CTestHost::MovementDeskLocked() const {
    if (!m_pMovementDesk) m_pMovementDesk.reset(new MovementDesk);
    return *m_pMovementDesk;
}

// Brings the days up to date with the books, then adds the event. Token 0 adds nothing of its own,
// which is how a movement request uses it to gather the news alone.
void CTestHost::RecordMovementLocked(int32_t token, const MovementEvent& event) {
    MovementDesk& desk = MovementDeskLocked();
    // The books' news is older than the event being recorded.
    const OrderDesk& orders = OrderDeskLocked();
    // Events gathered here carry the time of the gathering, not of the order or trade, so orders
    // and trades picked up in one call fall in the same interval.
    const int32_t now = HostNow();
    for (size_t i = desk.messagesSeen; i < orders.messages.size(); ++i) {
        const OrderMessage& om = orders.messages[i];
        // Other message codes, and messages too short to hold the volume field, are passed over
        // but still count as seen.
        if (om.Code() != 2073 || om.msg.size() < ho::kVolume + 4) continue;
        MovementEvent e;
        e.time = now;
        (mf::I16(om.msg, ho::kBuySell) == 1 ? e.buyQuantity : e.sellQuantity) = mf::I32(om.msg, ho::kVolume);
        desk.days[mf::I32(om.msg, ho::kFirstBodyByte + 14)].push_back(e);
    }
    // Set to the present size rather than advanced, so that the mark also comes down if the list
    // has become shorter.
    desk.messagesSeen = orders.messages.size();
    const std::vector<HostTrade>& trades = orders.books.TradeLog();
    for (size_t i = desk.tradesSeen; i < trades.size(); ++i) {
        MovementEvent e;
        e.time = now;
        e.tradedQuantity = trades[i].quantity;
        e.price = trades[i].price;
        // A negative token is filed under its positive number, so its trades join that token's
        // day.
        desk.days[std::abs(trades[i].token)].push_back(e);
    }
    desk.tradesSeen = trades.size();
    if (token > 0) desk.days[token].push_back(event);
}

void CTestHost::RecordMovement(int32_t token, const MovementEvent& event) {
    std::lock_guard guard(m_lock);
    RecordMovementLocked(token, event);
}

// An open of 0 goes back to the derived 09:15, and an interval of zero or less becomes 15, which
// keeps the later division by the interval length from dividing by zero.
void CTestHost::SetMovementDay(int32_t open, int16_t intervalMinutes) {
    std::lock_guard guard(m_lock);
    MovementDesk& desk = MovementDeskLocked();
    desk.open = open;
    desk.intervalMinutes = intervalMinutes > 0 ? intervalMinutes : 15;
}

// Stays set until a movement request uses it up. Refused is used by the next request of valid
// length; the other faults wait for one that names a known token.
void CTestHost::SetMovementFault(MovementFault fault) {
    std::lock_guard guard(m_lock);
    MovementDeskLocked().fault = fault;
}

// Replies with one error message or with a series of 1101 messages. False means not this request,
// or a wrong length, with nothing sent; wrong header bytes or market type are recorded and the
// series is still sent.
bool CTestHost::AnswerMovementLocked(const Bytes& request) {
    if (mf::I16(request, 10) != kMovementRequestCode) return false;
    auto fault = [&](const std::string& what) { OrderFaultLocked("market movement request: " + what); };
    if (request.size() != kMovementRequestLengthCO) {
        fault("length " + std::to_string(request.size()) + ", not " + std::to_string(kMovementRequestLengthCO) +
              " (the host serves the CO form only)");
        return false;
    }
    if (request[8] != ' ' || request[9] != ' ') fault("header bytes 8-9 are not blanks");
    const int32_t token = mf::I32(request, 40);
    if (const int16_t type = mf::I16(request, 44); type != 1) fault("market type " + std::to_string(type) + ", not 1");
    // Must run before the day is read, or the trades since the last recorded event would be
    // missing from the series.
    RecordMovementLocked(0, {});
    MovementDesk& desk = MovementDeskLocked();
    const int32_t now = HostNow();
    // All messages of one series carry the same time, read once above, while each gets its own
    // sequence.
    auto send = [&](Bytes answer) {
        mf::Put32(answer, 4, now);
        StampSequenceLocked(answer);
        WriteFrameLocked(answer, FrameFault::None);
    };
    // Cleared before answering, so the refusal hits one request; it looks to the terminal like an
    // unknown token.
    const bool refused = desk.fault == MovementFault::Refused;
    if (refused) desk.fault = MovementFault::None;
    if (refused || !IsKnownTokenLocked(token)) {
        Bytes m = BuildErrorAnswer(kMovementAnswerCode, kMovementErrorLength, kErrorUnknownToken, kDepthTextUnknownToken);
        send(m);
        return true;
    }

    // A copy, so sorting leaves the recorded order alone. The sort is stable because events of the
    // same second must keep their order: the last one's price becomes the interval's last price.
    std::vector<MovementEvent> day = desk.days[token];
    std::stable_sort(day.begin(), day.end(), [](const MovementEvent& a, const MovementEvent& b) { return a.time < b.time; });
    // A set open wins; otherwise it is 09:15 on the day of the first event, or of now if there is
    // none. For a time of 200000 the day starts at 172800, so the open is 172800 + 33300 = 206100.
    const int32_t open = desk.open != 0   ? desk.open
                         : day.empty()    ? now - now % kMovementDaySeconds + kMovementDefaultOpenOfDay
                                          : day.front().time - day.front().time % kMovementDaySeconds + kMovementDefaultOpenOfDay;
    const int32_t length = desk.intervalMinutes * 60;
    std::vector<MovementRecord> rows;
    MovementRecord totals;
    totals.kind = 0;
    int32_t dayOpen = 0, dayLast = 0;
    int32_t oi = 0, oiOpen = 0, oiHigh = 0, oiLow = 0;
    bool oiSeen = false;
    for (const MovementEvent& e : day) {
        // The day is one day: what the books did on another (a clock far from the set open) is
        // not this day's, and would make a series without end.
        if (e.time >= open + kMovementDaySeconds) continue;
        // With an open of 33300 and 900-second intervals, an event at 35200 falls 1900 seconds in
        // and lands in row 2. Events before the open are counted in row 0.
        const int32_t at = std::max<int32_t>(0, (e.time - open) / length);
        // Adds the intervals skipped since the last event, so that rows have no gaps and a row's
        // index equals its number. A quiet interval has zero volumes and carries the last known
        // open interest.
        while (static_cast<int32_t>(rows.size()) <= at) {
            MovementRecord r;
            r.number = static_cast<int16_t>(rows.size());
            r.openInterest = oi;
            rows.push_back(r);
        }
        MovementRecord& r = rows[static_cast<size_t>(at)];
        r.buy += e.buyQuantity;
        r.sell += e.sellQuantity;
        totals.buy += e.buyQuantity;
        totals.sell += e.sellQuantity;
        // Prices count only with a traded quantity; an order event adds to buy or sell and leaves
        // high, low and last alone.
        if (e.tradedQuantity > 0) {
            r.traded += e.tradedQuantity;
            r.high = std::max(r.high, e.price);
            // 0 stands for no trade yet; a plain minimum would stay at 0 for good.
            r.low = r.low == 0 ? e.price : std::min(r.low, e.price);
            r.last = e.price;
            totals.traded += e.tradedQuantity;
            totals.high = std::max(totals.high, e.price);
            totals.low = totals.low == 0 ? e.price : std::min(totals.low, e.price);
            if (dayOpen == 0) dayOpen = e.price;
            dayLast = e.price;
        }
        // A negative open interest means the event says nothing about it. The first figure given
        // sets the day's open, high and low together, and later ones widen the range.
        if (e.openInterest >= 0) {
            if (!oiSeen) oiOpen = oiHigh = oiLow = e.openInterest;
            oiSeen = true;
            oi = e.openInterest;
            oiHigh = std::max(oiHigh, oi);
            oiLow = std::min(oiLow, oi);
            r.openInterest = oi;
        }
    }
    // Each interval's change is against the interval before it (the day's opening figure first).
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].change = rows[i].openInterest - (i == 0 ? oiOpen : rows[i - 1].openInterest);
    // The totals travel as the last record, so a day without events still has one row to send.
    rows.push_back(totals);

    // count is how many records are really written and sets the length; claimed is the number the
    // message states. They are separate so that a fault can make them disagree. Positions past the
    // last row are filled with default records.
    auto message = [&](size_t first, int count, int16_t claimed) {
        Bytes m = BuildHostMessage(kMovementAnswerCode,
                                   static_cast<int16_t>(kMovementRecordsAt + kMovementRecordSize * static_cast<size_t>(count)));
        mf::Put16(m, 48, claimed);
        mf::Put32(m, 50, open);
        mf::Put16(m, 54, desk.intervalMinutes);
        mf::Put32(m, 56, dayOpen);
        mf::Put32(m, 60, dayLast);
        mf::Put32(m, 64, oiOpen);
        mf::Put32(m, 68, oiHigh);
        mf::Put32(m, 72, oiLow);
        for (int i = 0; i < count; ++i) {
            const size_t k = first + static_cast<size_t>(i);
            MovementRecord r = k < rows.size() ? rows[k] : MovementRecord{};
            MovementPutRecord(m, kMovementRecordsAt + kMovementRecordSize * static_cast<size_t>(i), r);
        }
        return m;
    };
    // One message takes the place of the series: OverCount states 9 records and holds 7, the other
    // fault states 7 and holds 3.
    if (desk.fault != MovementFault::None) {
        const bool over = desk.fault == MovementFault::OverCount;
        desk.fault = MovementFault::None;
        send(over ? message(0, kMovementRecordsPerMessage, 9) : message(0, 3, kMovementRecordsPerMessage));
        return true;
    }
    // Seven to a message; a short (possibly empty) one ends the series.
    size_t first = 0;
    // Thirteen intervals and the totals make 14 rows, sent as 7, 7 and an empty message; 16 rows
    // go as 7, 7 and 2. Without the empty message a multiple of seven would have no end the
    // terminal could recognise.
    while (true) {
        const int count = static_cast<int>(std::min<size_t>(kMovementRecordsPerMessage, rows.size() - first));
        send(message(first, count, static_cast<int16_t>(count)));
        first += static_cast<size_t>(count);
        if (count < kMovementRecordsPerMessage) break;
    }
    return true;
}

}  // namespace testhost
