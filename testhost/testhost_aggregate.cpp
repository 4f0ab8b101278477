// The host's market-by-aggregate answers and broadcasts (1680 to 1689, 7215, 7216) from its books,
// and the most active contracts of the day (1070/1071) from its trades.
#include <algorithm>
#include <cmath>
#include <set>

#include "testhost/hostmarket.h"
#include "testhost/marketdata.h"
#include "testhost/masterfiles.h"
#include "testhost/orderdesk.h"
#include "testhost/wirefields.h"

namespace testhost {

namespace f = fields;

namespace {

constexpr int16_t kCodeMostActiveRequest = 1070;
constexpr int16_t kCodeMostActiveAnswer = 1071;
// A record is a token, an eight-byte value and six four-byte figures, 4 + 8 + 24 = 36 bytes; the
// writes in SendMostActiveLocked must keep to that sum.
constexpr size_t kMostActiveRecord = 36;
constexpr size_t kMostActiveRecordsAt = 42;
constexpr int16_t kMostActiveErrorLength = 128;

// The answer's 300 bytes are the 60 before the first entry plus five entries of 48. The broadcast
// starts its entries two bytes earlier and so is two bytes shorter.
constexpr size_t kLevelsAnswerLength = 300;
constexpr size_t kLevelsBroadcastLength = 298;
constexpr size_t kSingleAnswerLength = 72;
constexpr size_t kStdRequestLength = 46;
constexpr size_t kUserRequestLength = 64;
constexpr int16_t kAggregateAnswerLength = 300;

// One side's running aggregate at a level.
struct SideAggregate {
    // Totals run from the best level down to this one, while price is this level's own.
    int32_t cumQuantity = 0;
    int32_t wap = 0;
    double cumValue = 0;   // hundredths
    int32_t impact = 0;    // percent x 10000
    int32_t price = 0;
};

// With both sides quoted the mid is their average with halves rounded up: 10000 and 10005 give
// 10003. With one side quoted it is that side's price, and an empty book gives 0, which Aggregate
// takes as no mid.
int32_t MidOf(const TokenMarketData& d) {
    const int32_t b = d.buy[0].quantity > 0 ? d.buy[0].price : 0;
    const int32_t s = d.sell[0].quantity > 0 ? d.sell[0].price : 0;
    if (b > 0 && s > 0) return static_cast<int32_t>(std::lround((b + s) / 2.0));
    return b > 0 ? b : s;
}

// The aggregates of one side, level by level, best first.
std::vector<SideAggregate> Aggregate(const DepthLevel (&levels)[kDepth], int32_t multiplier, int32_t mid) {
    std::vector<SideAggregate> out;
    int64_t quantity = 0;
    double amount = 0;  // sum of quantity x price, hundredths
    for (const DepthLevel& l : levels) {
        // The first level without quantity ends the side, so the length of the result is the
        // number of filled levels. The callers compare it with kDepth and index by it. It also
        // keeps the divisions below from ever seeing a zero quantity.
        if (l.quantity <= 0) break;
        quantity += l.quantity;
        // Buying 100 at 1000 and then 300 at 1020 gives an amount of 406000 over 400, a WAP of
        // 1015. With a multiplier of 10 the value is 4060000, and against a mid of 1000 the impact
        // is 15 x 1000000 / 1000 = 15000, which is 1.5 percent.
        amount += static_cast<double>(l.quantity) * l.price;
        SideAggregate a;
        a.cumQuantity = static_cast<int32_t>(quantity);
        a.wap = static_cast<int32_t>(std::lround(amount / static_cast<double>(quantity)));
        a.cumValue = amount * multiplier;
        // From the unrounded WAP, rounded to the nearest, as the terminal works it out.
        const double exact = amount / static_cast<double>(quantity);
        // Without a mid there is nothing to measure against, so the impact stays 0 instead of
        // dividing by zero.
        a.impact = mid > 0 ? static_cast<int32_t>(std::llround(std::fabs(exact - mid) * 1000000.0 / mid)) : 0;
        a.price = l.price;
        out.push_back(a);
    }
    return out;
}

// One side takes 24 bytes, which is why a level's sell half sits 24 after its buy half and levels
// are 48 apart.
void PutSide(Bytes& m, size_t at, const SideAggregate& a) {
    f::Put32(m, at, a.cumQuantity);
    f::Put32(m, at + 4, a.wap);
    f::PutDouble(m, at + 8, a.cumValue);
    f::Put32(m, at + 16, a.impact);
    f::Put32(m, at + 20, a.price);
}

}  // namespace

// The multiplier the terminal keeps for the contract: its underlying asset's.
int32_t CTestHost::AggregateMultiplierLocked(int32_t token) const {
    // A contract whose asset is not in the asset list falls back on its own multiplier, and an
    // unknown token or a host without a market gets 1, so the values remain plain quantity times
    // price.
    const ContractLine* c = m_pMarket ? m_pMarket->FindContract(token) : nullptr;
    if (c == nullptr) return 1;
    for (const HostAsset& a : m_pMarket->assets)
        if (a.token == c->assetToken) return a.multiplier;
    return c->multiplier;
}

// Options are left out by the prefix of their instrument name. An unknown token counts as
// aggregated here, so a caller that must refuse those has to ask IsKnownTokenLocked as well.
bool CTestHost::AggregatedLocked(int32_t token) const {
    const ContractLine* c = m_pMarket ? m_pMarket->FindContract(token) : nullptr;
    return c == nullptr || c->instrument.rfind("OPT", 0) != 0;
}

// The levels form: token at 40, the count at 46 (44 in the broadcast), the host's mid price at
// 56 (54), five entries of a buy and a sell aggregate from 60 (58). Whether both sides had five.
bool CTestHost::BuildAggregateLevelsLocked(int32_t token, Bytes& m, bool broadcast) {
    const TokenMarketData d = MarketDataLocked(token, 1);
    const int32_t mid = MidOf(d);
    const int32_t multiplier = AggregateMultiplierLocked(token);
    const std::vector<SideAggregate> buys = Aggregate(d.buy, multiplier, mid);
    const std::vector<SideAggregate> sells = Aggregate(d.sell, multiplier, mid);
    // The token stays at 40 in both forms; everything after it moves two bytes forward in the
    // broadcast.
    const size_t shift = broadcast ? 2 : 0;
    f::Put32(m, 40, token);
    // The count is that of the deeper side. With five buys and three sells it says 5, the last two
    // sell halves are not written, and the result is false.
    f::Put16(m, 46 - shift, static_cast<int>(std::max(buys.size(), sells.size())));
    f::Put32(m, 56 - shift, mid);
    // In the answer the second level's buy half lands at 60 + 48 = 108 and its sell half at 132.
    for (size_t i = 0; i < buys.size(); ++i) PutSide(m, 60 - shift + 48 * i, buys[i]);
    for (size_t i = 0; i < sells.size(); ++i) PutSide(m, 60 - shift + 48 * i + 24, sells[i]);
    return buys.size() == kDepth && sells.size() == kDepth;
}

// False means the message is not one of these requests or has the wrong length, in which case
// nothing is sent. Otherwise one frame goes out, be it levels, a single aggregate or a refusal,
// and the result is that of the write.
bool CTestHost::AnswerAggregateLocked(const Bytes& request) {
    const int16_t code = f::I16(request, 10);
    // Requests have the even codes and each answer is the request's code plus one, so an odd code
    // in this range is an answer and not for this method.
    if (code < 1680 || code > 1688 || code % 2 != 0) return false;
    // 1680 and 1682 get the same table of levels. 1684, 1686 and 1688 each name a side and a
    // target and get one aggregate back.
    const bool standard = code == 1680 || code == 1682;
    const size_t length = standard ? kStdRequestLength : kUserRequestLength;
    if (request.size() != length) {
        OrderFaultLocked("aggregate request " + std::to_string(code) + ": length " + std::to_string(request.size()));
        return false;
    }
    SyncTradesLocked();
    const int32_t token = f::I32(request, 40);
    const int16_t answerCode = static_cast<int16_t>(code + 1);
    const int16_t answerLength = static_cast<int16_t>(standard ? kLevelsAnswerLength : kSingleAnswerLength);
    if (const ContractLine* c = m_pMarket ? m_pMarket->FindContract(token) : nullptr) {
        // A one-letter symbol is padded with a blank, so "M" is expected as "M ". A mismatch is
        // recorded as an order fault but the request is still answered, unlike a wrong length.
        std::string expected = c->symbol.substr(0, 2);
        expected.resize(2, ' ');
        if (std::string(reinterpret_cast<const char*>(request.data() + 8), 2) != expected)
            OrderFaultLocked("aggregate request " + std::to_string(code) + ": header bytes 8-9 are not the symbol's");
    }
    if (f::I16(request, 44) != 1) OrderFaultLocked("aggregate request " + std::to_string(code) + ": book type not 1");
    // The time and the sequence are put in last, just before the write, so that all three kinds of
    // answer get them in the same way.
    auto send = [&](Bytes m) {
        f::Put32(m, 4, HostNow());
        StampSequenceLocked(m);
        return WriteFrameLocked(m, FrameFault::None);
    };
    // The refusal carries the token as well, which BuildErrorAnswer is not given.
    if (!IsKnownTokenLocked(token) || !AggregatedLocked(token)) {
        Bytes m = BuildErrorAnswer(answerCode, answerLength, kErrorNotAggregated, kAggregateTextNotAggregated);
        f::Put32(m, 40, token);
        return send(m);
    }
    if (standard) {
        Bytes m = BuildHostMessage(answerCode, answerLength);
        // A book with fewer than five levels on either side still goes out with what it has; only
        // the error code in the header marks it as short.
        if (!BuildAggregateLevelsLocked(token, m, false)) f::Put16(m, 12, kErrorInsufficientRecords);
        return send(m);
    }
    // The first level of the side whose aggregate reaches the target; the whole side when none does.
    const int16_t side = f::I16(request, 46);
    const TokenMarketData d = MarketDataLocked(token, 1);
    // Side 1 reads the buy levels and every other value the sell levels.
    const std::vector<SideAggregate> levels =
        Aggregate(side == 1 ? d.buy : d.sell, AggregateMultiplierLocked(token), MidOf(d));
    // The target is read from the offset at which the answer carries the same figure: quantity at
    // 48, value at 52, WAP at 60. Going deeper lowers a buy WAP and raises a sell WAP, so the
    // comparison turns with the side. With sell WAPs of 1000 and 1015, a target of 1010 is reached
    // at the second level.
    auto reaches = [&](const SideAggregate& a) {
        switch (code) {
        case 1684: return a.cumQuantity >= f::I32(request, 48);
        case 1686: return a.cumValue >= f::GetDouble(request, 52);
        default: return side == 1 ? a.wap <= f::I32(request, 60) : a.wap >= f::I32(request, 60);
        }
    };
    auto it = std::find_if(levels.begin(), levels.end(), reaches);
    Bytes m = BuildHostMessage(answerCode, answerLength);
    f::Put32(m, 40, token);
    f::Put16(m, 46, side);
    // The error is set before the iterator steps back, because after the step it no longer shows
    // that the target was missed.
    if (it == levels.end()) f::Put16(m, 12, kErrorInsufficientRecords);
    // The last level holds the totals of the whole side. An empty side has no last level, so its
    // iterator stays at the end and the figures are not written.
    if (it == levels.end() && !levels.empty()) --it;
    if (it != levels.end()) {
        f::Put32(m, 48, it->cumQuantity);
        f::PutDouble(m, 52, it->cumValue);
        f::Put32(m, 60, it->wap);
        f::Put32(m, 64, it->impact);
        f::Put32(m, 68, it->price);
    }
    return send(m);
}

void CTestHost::SetAggregateFeed(bool on) {
    std::lock_guard guard(m_lock);
    m_bAggregateFeed = on;
    // Forgetting the last pictures makes every book count as changed, so turning the feed on again
    // starts with a full set of broadcasts.
    m_lastAggregate.clear();
}

void CTestHost::BroadcastAggregateChangesLocked() {
    if (!m_bAggregateFeed) return;
    std::set<int32_t> tokens;
    // The set merges the books with the tokens sent earlier and gives them in ascending order,
    // each once.
    for (int32_t t : BooksLocked().BookTokens())
        if (t > 0) tokens.insert(t);
    // A token that was sent before is looked at again even if it has left the book list, so that a
    // book which has emptied is broadcast as empty once and does not linger at its last levels.
    for (const auto& [key, last] : m_lastAggregate) tokens.insert(key.first);
    std::vector<Bytes> msgs;
    const int32_t now = HostNow();
    for (int32_t token : tokens) {
        if (!AggregatedLocked(token)) continue;
        for (int16_t code : {kCodeAggregateQtyBroadcast, kCodeAggregateValueBroadcast}) {
            Bytes m = BuildHostMessage(code, static_cast<int16_t>(kLevelsBroadcastLength));
            BuildAggregateLevelsLocked(token, m, true);
            // Only the part from the token on is compared. The header holds the time, which would
            // make every message look new.
            const Bytes picture(m.begin() + 40, m.end());
            // Each of the two codes keeps its own picture. A token's first entry is created empty
            // and never equals a built picture, so a first message always goes out.
            Bytes& last = m_lastAggregate[{token, code}];
            if (picture == last) continue;
            last = picture;
            // The time is set on a message only once it is known to go out, and the whole round
            // shares one time.
            f::Put32(m, 4, now);
            msgs.push_back(std::move(m));
        }
    }
    // The changes of one round leave as a single batch; without changes nothing is sent.
    if (!msgs.empty()) BroadcastLocked(msgs, kStreamIdCO);
}

// True also covers a request that is only held. False means another code or a malformed request,
// which is recorded and left unanswered.
bool CTestHost::AnswerMostActiveLocked(const Bytes& request) {
    if (f::I16(request, 10) != kCodeMostActiveRequest) return false;
    if (request.size() != 40 || request[8] != 'A' || request[9] != ' ') {
        OrderFaultLocked("most active request: length " + std::to_string(request.size()) + " or bytes 8-9 not \"A \"");
        return false;
    }
    if (m_bHoldMostActive) {
        // Only the number of held requests is kept, since an accepted request carries nothing that
        // would alter its answer. The figures sent later are those at the moment of release.
        ++m_nHeldMostActive;
        return true;
    }
    SendMostActiveLocked();
    return true;
}

void CTestHost::SendMostActiveLocked() {
    SyncTradesLocked();
    const int32_t now = HostNow();
    auto send = [&](Bytes m) {
        f::Put32(m, 4, now);
        StampSequenceLocked(m);
        WriteFrameLocked(m, FrameFault::None);
    };
    // A scripted error replaces one whole answer and is cleared, so the next request gets the
    // figures again. Zero stands for no error.
    if (m_nMostActiveError != 0) {
        send(BuildErrorAnswer(kCodeMostActiveAnswer, kMostActiveErrorLength, m_nMostActiveError, m_strMostActiveError));
        m_nMostActiveError = 0;
        return;
    }
    struct Row {
        TokenMarketData d;
        double value = 0;
    };
    std::vector<Row> rows;
    std::set<int32_t> tokens;
    // A trade can carry its token negated; folding the sign puts -35 and 35 into one row.
    for (const HostTrade& t : BooksLocked().TradeLog()) tokens.insert(t.token < 0 ? -t.token : t.token);
    for (int32_t t : TradedTokensLocked()) tokens.insert(t);
    for (int32_t token : tokens) {
        Row r{MarketDataLocked(token, 1), 0};
        // A token without volume is dropped, so the list holds only what has traded.
        if (r.d.volume <= 0) continue;
        // An option's value counts its strike with its premium.
        const ContractLine* c = m_pMarket ? m_pMarket->FindContract(token) : nullptr;
        const double strike = c && c->instrument.rfind("OPT", 0) == 0 ? c->strike : 0;
        // Fifty options of strike 20000 with a traded value of 60000 count as 60000 + 50 x 20000 =
        // 1060000. For other contracts the strike is 0 and the traded value stands alone.
        r.value = r.d.tradedValue + strike * r.d.volume;
        rows.push_back(r);
    }
    // Largest value first. The sort is stable and the rows come in token order, so equal values
    // keep ascending tokens and the answer is repeatable.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.value > b.value; });
    // A setting below one is raised to one; with zero records a message the loop below would never
    // move on.
    const size_t per = static_cast<size_t>(std::max(1, m_nMostActivePerMessage));
    size_t at = 0;
    // The body runs before the test, so a day without trades still gets one message with a count
    // of 0. With 10 to a message, 23 rows leave as 10, 10 and 3.
    do {
        const size_t n = std::min(per, rows.size() - at);
        Bytes m = BuildHostMessage(kCodeMostActiveAnswer, static_cast<int16_t>(kMostActiveRecordsAt + kMostActiveRecord * n));
        f::Put16(m, 40, static_cast<int>(n));
        for (size_t i = 0; i < n; ++i) {
            const Row& r = rows[at + i];
            const size_t p = kMostActiveRecordsAt + kMostActiveRecord * i;
            f::Put32(m, p, r.d.token);
            f::PutDouble(m, p + 4, r.value);
            f::Put32(m, p + 12, r.d.volume);
            f::Put32(m, p + 16, r.d.trades);
            f::Put32(m, p + 20, r.d.open);
            f::Put32(m, p + 24, r.d.high);
            f::Put32(m, p + 28, r.d.low);
            f::Put32(m, p + 32, r.d.openInterest);
        }
        // Only the count field is changed, not the length or the records, and only in the first
        // message of the next answer.
        if (m_nMostActiveCountOver != 0) {
            f::Put16(m, 40, static_cast<int>(n) + m_nMostActiveCountOver);
            m_nMostActiveCountOver = 0;
        }
        send(std::move(m));
        at += n;
    } while (at < rows.size());
}

void CTestHost::HoldMostActive(bool on) {
    std::lock_guard guard(m_lock);
    m_bHoldMostActive = on;
    if (on) return;
    // Turning the hold off sends one full answer for each request counted. A scripted error or
    // overstated count is used up by the first of them.
    for (; m_nHeldMostActive > 0; --m_nHeldMostActive) SendMostActiveLocked();
}

void CTestHost::SetMostActivePerMessage(int records) {
    std::lock_guard guard(m_lock);
    // Taken as it is given; the lower bound is applied when an answer is built.
    m_nMostActivePerMessage = records;
}

void CTestHost::FailNextMostActive(int16_t error, const std::string& text) {
    std::lock_guard guard(m_lock);
    m_nMostActiveError = error;
    m_strMostActiveError = text;
}

void CTestHost::OverstateNextMostActiveCount(int16_t extra) {
    std::lock_guard guard(m_lock);
    m_nMostActiveCountOver = extra;
}

}  // namespace testhost
