// The host's depth answers: the market by price (1021) and by order (1011) of a contract's book,
// and the spread depth (1023) of a leg pair's spread book; and the security changes a test asks
// for (6013 on the interactive connection, a security record with new statuses on the "CO"
// stream).
#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "testhost/orderdesk.h"
#include "testhost/marketdata.h"
#include "testhost/wirefields.h"

namespace testhost {

namespace f = fields;

namespace {

// These offsets count from the start of the message, header included.
constexpr size_t kDepthTrade = 40;         // the trade block (34 bytes)
// 74 + 10 * 12 = 194, which is where the answer's trailer is written.
constexpr size_t kMbpLevels = 74;          // 1021: ten levels of 12 bytes
// 74 + 22 = 96, the first order.
constexpr size_t kMboAuction = 74;         // 1011: the auction block (22 bytes)
// 96 + 10 * 18 = 276: there the answer puts its trailer and the broadcast its price levels.
constexpr size_t kMboOrders = 96;          // 1011: ten orders of 18 bytes
constexpr uint8_t kTermsAllOrNone = 0x40;  // the order terms' first byte
constexpr uint8_t kTermsMinFill = 0x80;
constexpr size_t kSecurityStatusAt = 106;  // four statuses, 4 bytes apart
// 276 + 10 * 12 = 396, the totals, and the 34 bytes from there end the message at 430.
constexpr size_t kDepthBroadcastLevels = 276;  // the 430-byte 7200: ten levels of 12 bytes
constexpr size_t kDepthBroadcastTotals = 396;
constexpr size_t kAuctionStatusNumberAt = 72;  // 6581: the auction number, then its status letter
constexpr size_t kAuctionStatusLetterAt = 74;
// A kept spread order's price difference and its second leg's token.
constexpr size_t kDepthSpreadDifference = 316;
constexpr size_t kDepthSpreadSecondLeg = 320;
constexpr size_t kDepthSpreadRecordLength = 480;
// RestSpread adds one before use, so the first number given from here is 2000000000000001.
constexpr double kDepthFirstSpreadNumber = 2000000000000000.0;

struct SpreadLevelSum {
    int32_t quantity = 0;
    int16_t orders = 0;
};

// The orders a book type's picture shows: the odd lots have a book of their own (found under the
// negated token); special terms and triggered stops rest with the regular lots.
bool DepthShows(const BookEntry& e, int16_t book) {
    // Waiting orders, market orders and those with nothing left are shown in no book's picture.
    if (e.waiting || e.market || e.remaining <= 0) return false;
    switch (book) {
    case 5: return true;
    case 6:
    case 7: return e.book == book;
    default: return e.book >= 1 && e.book <= 3;
    }
}

// Selects the market data that goes with a book: books 1 to 3, and any unlisted number, share kind
// 1.
int16_t DepthKindOf(int16_t book) {
    switch (book) {
    case 5: return 2;
    case 6: return 3;
    case 7: return 4;
    default: return 1;
    }
}

// One side's orders of the picture, best price first, then in arrival order.
std::vector<BookEntry> DepthSide(const std::vector<BookEntry>& orders, int16_t book, int16_t side) {
    std::vector<BookEntry> out;
    for (const BookEntry& e : orders)
        if (e.side == side && DepthShows(e, book)) out.push_back(e);
    // The sort must be stable: orders at one price keep the sequence they came in, and the order
    // depth shows only the first five.
    std::stable_sort(out.begin(), out.end(), [side](const BookEntry& a, const BookEntry& b) {
        return side == 1 ? a.price > b.price : a.price < b.price;
    });
    return out;
}

// The five best price levels of one side's sorted orders.
void DepthLevels(const std::vector<BookEntry>& sorted, DepthLevel* levels) {
    // Needs orders sorted by price and levels set to zero, because it adds to them. Buys of 10 and
    // 5 at 105, then 7 at 104, give level 0 as 105 with quantity 15 in 2 orders and level 1 as 104
    // with 7 in 1.
    int n = -1;
    for (const BookEntry& e : sorted) {
        if (n < 0 || levels[n].price != e.price) {
            // A sixth price ends the walk before anything is written past the array.
            if (++n == kDepth) return;
            levels[n].price = e.price;
        }
        levels[n].quantity += e.remaining;
        ++levels[n].orders;
    }
}

// Sums every order of the side, including those beyond the five levels, so the total can exceed
// what the levels add up to.
double DepthTotal(const std::vector<BookEntry>& sorted) {
    double total = 0;
    for (const BookEntry& e : sorted) total += e.remaining;
    return total;
}

// The trade block: token, book, status, volume, last price, the change indicator, the close as
// the change value, the average price.
void PutDepthTrade(Bytes& m, const TokenMarketData& d, int16_t book) {
    // The last field starts at 30 and takes four bytes, which makes up the 34. Bytes not written
    // here stay as the message builder left them.
    const size_t t = kDepthTrade;
    f::Put32(m, t, d.token);
    f::Put16(m, t + 4, book);
    f::Put16(m, t + 6, d.status);
    f::Put32(m, t + 8, d.volume);
    f::Put32(m, t + 12, d.lastPrice);
    m[t + 16] = static_cast<uint8_t>(d.ChangeIndicator());
    f::Put32(m, t + 18, d.close);
    f::Put32(m, t + 30, d.averagePrice);
}

// The totals, the record flags word's first byte, high and low, from at.
void PutDepthTrailer(Bytes& m, size_t at, const TokenMarketData& d, double buyTotal, double sellTotal) {
    // Takes 26 bytes: 194 to 220 in the price answer and 276 to 302 in the order answer.
    f::PutDouble(m, at, buyTotal);
    f::PutDouble(m, at + 8, sellTotal);
    m[at + 16] = d.IndicatorByte();
    f::Put32(m, at + 18, d.high);
    f::Put32(m, at + 22, d.low);
}

}  // namespace

// True once an answer, even a refusal, is written or held. Another code gives false silently; a
// wrong length gives false with a fault noted and no answer. The caller must hold m_lock.
bool CTestHost::AnswerDepthLocked(const Bytes& request) {
    const int16_t code = f::I16(request, 10);
    if (code != kCodeMboRequest && code != kCodeMbpRequest && code != kCodeSpreadDepthRequest) return false;
    const size_t length = code == kCodeSpreadDepthRequest ? kSpreadDepthRequestLength : kDepthRequestLength;
    auto fault = [&](const std::string& what) { OrderFaultLocked("depth request " + std::to_string(code) + ": " + what); };
    if (request.size() != length) {
        fault("length " + std::to_string(request.size()) + ", not " + std::to_string(length));
        return false;
    }
    // Comes before any book or market data is read, so that the whole answer is built after the
    // trades are synchronised.
    SyncTradesLocked();
    const int32_t now = HostNow();
    auto send = [&](Bytes answer) {
        f::Put32(answer, 4, now);
        // A held answer already has its time but no sequence yet. HoldDepthAnswers stamps that on
        // release, so the numbers follow the order in which frames are really written.
        if (m_bHoldDepthAnswers) {
            m_heldDepthAnswers.push_back(std::move(answer));
            return true;
        }
        StampSequenceLocked(answer);
        WriteFrameLocked(answer, FrameFault::None);
        return true;
    };

    if (code == kCodeSpreadDepthRequest) {
        const int32_t leg1 = f::I32(request, 44);
        const int32_t leg2 = f::I32(request, 78);
        // Refusals repeat the legs as they were asked, even after both orders of the pair have
        // been tried.
        auto refuse = [&](int16_t error, const char* text) {
            Bytes m = BuildErrorAnswer(kCodeSpreadDepthAnswer, kSpreadDepthAnswerLength, error, text);
            f::Put32(m, 40, leg1);
            f::Put32(m, 44, leg2);
            return send(m);
        };
        if (!IsKnownTokenLocked(leg1) || !IsKnownTokenLocked(leg2)) return refuse(kErrorUnknownToken, kDepthTextUnknownToken);
        const OrderDesk& desk = OrderDeskLocked();
        // The pair as the host keeps it; asked the other way round, the kept order answers.
        auto kept = [&](int32_t a, int32_t b) {
            // A pair that has traded counts as kept even with no order resting, so it is answered
            // with its day's figures and empty levels.
            if (desk.spreadTrades.count({a, b})) return true;
            return std::any_of(desk.spreads.begin(), desk.spreads.end(), [&](const auto& s) {
                return s.second.legs == 1 && f::I32(s.second.record, host_order::kFirstBodyByte + 14) == a &&
                       f::I32(s.second.record, kDepthSpreadSecondLeg) == b;
            });
        };
        int32_t first = leg1, second = leg2;
        // With orders resting for 101/102, a request for 102/101 is swapped here, and the answer
        // names 101 first. The second check then refuses a pair kept in neither order.
        if (!kept(first, second)) std::swap(first, second);
        if (!kept(first, second)) return refuse(kErrorNoDepth, kDepthTextNoDepth);
        // Five differences a side: the buyers' highest first, the sellers' lowest.
        std::map<int32_t, SpreadLevelSum> buys, sells;
        for (const auto& [number, s] : desk.spreads) {
            const Bytes& r = s.record;
            if (s.legs != 1 || f::I32(r, host_order::kFirstBodyByte + 14) != first || f::I32(r, kDepthSpreadSecondLeg) != second) continue;
            // Keyed by price difference, so orders at the same difference add up in one level; a
            // new key starts from zero. The map sorts ascending, which is why the buys are later
            // read backwards.
            SpreadLevelSum& l = (f::I16(r, host_order::kBuySell) == 1 ? buys : sells)[f::I32(r, kDepthSpreadDifference)];
            l.quantity += f::I32(r, host_order::kTotalVolRemaining);
            ++l.orders;
        }
        const SpreadBookQuote day = desk.SpreadQuote(first, second);
        Bytes m = BuildHostMessage(kCodeSpreadDepthAnswer, kSpreadDepthAnswerLength);
        f::Put32(m, 40, first);
        f::Put32(m, 44, second);
        f::Put32(m, 56, day.volume);
        // Writes at most five levels of 10 bytes (orders, quantity, difference) but walks the
        // whole map, so the returned total covers the deeper levels too. Buys from 68 end at 118,
        // where the sells start, and those end at 168, where the totals start.
        auto putSide = [&m](size_t at, auto begin, auto end) {
            double total = 0;
            for (int i = 0; begin != end; ++begin, ++i) {
                total += begin->second.quantity;
                if (i >= kDepth) continue;
                f::Put16(m, at + 10 * static_cast<size_t>(i), begin->second.orders);
                f::Put32(m, at + 10 * static_cast<size_t>(i) + 2, begin->second.quantity);
                f::Put32(m, at + 10 * static_cast<size_t>(i) + 6, begin->first);
            }
            return total;
        };
        f::PutDouble(m, 168, putSide(68, buys.rbegin(), buys.rend()));
        f::PutDouble(m, 176, putSide(118, sells.begin(), sells.end()));
        f::Put32(m, 184, day.open);
        f::Put32(m, 188, day.high);
        f::Put32(m, 192, day.low);
        f::Put32(m, 196, day.last);
        return send(m);
    }

    const int32_t token = f::I32(request, 40);
    const int16_t book = f::I16(request, 44);
    const int16_t auction = f::I16(request, 46);
    const bool byOrder = code == kCodeMboRequest;
    const int16_t answerCode = byOrder ? kCodeMboAnswer : kCodeMbpAnswer;
    const int16_t answerLength = byOrder ? kMboAnswerLength : kMbpAnswerLength;
    // A wrong symbol in the header is only noted as a fault; the request is still answered. A
    // one-letter symbol such as "M" is expected as "M" and a space.
    if (const ContractLine* c = m_pMarket ? m_pMarket->FindContract(token) : nullptr) {
        const std::string sent(reinterpret_cast<const char*>(request.data() + 8), 2);
        std::string expected = c->symbol.substr(0, 2);
        expected.resize(2, ' ');
        if (sent != expected)
            fault("token " + std::to_string(token) + ": header bytes 8-9 \"" + sent + "\" are not the symbol's \"" +
                  expected + "\"");
    }
    // Repeats the token and the book, so the refusal can be matched to its request.
    auto refuse = [&](int16_t error, const char* text) {
        Bytes m = BuildErrorAnswer(answerCode, answerLength, error, text);
        f::Put32(m, 40, token);
        f::Put16(m, 44, book);
        return send(m);
    };
    if (!IsKnownTokenLocked(token)) return refuse(kErrorUnknownToken, kDepthTextUnknownToken);
    const TokenMarketData d = MarketDataLocked(token, DepthKindOf(book));
    const std::vector<BookEntry> orders = BooksLocked().Orders(book == 5 ? -token : token);
    const std::vector<BookEntry> buys = DepthSide(orders, book, 1);
    const std::vector<BookEntry> sells = DepthSide(orders, book, 2);
    // A contract that has traded today is answered even when both sides are empty; only with no
    // orders and no volume is there nothing to show.
    if (buys.empty() && sells.empty() && d.volume == 0) return refuse(kErrorNoDepth, kDepthTextNoDepth);

    // The builder fetches the orders again, so the two sides gathered above serve only the check
    // for an empty book in this case.
    if (byOrder) return send(BuildOrderDepthLocked(token, book, auction, false));
    {
        Bytes m = BuildHostMessage(answerCode, answerLength);
        PutDepthTrade(m, d, book);
        // Zeroed because DepthLevels adds to it, and so that levels without orders go out as
        // zeros.
        DepthLevel levels[2][kDepth] = {};
        DepthLevels(buys, levels[0]);
        DepthLevels(sells, levels[1]);
        for (size_t side = 0; side < 2; ++side) {
            for (size_t i = 0; i < kDepth; ++i) {
                // The buys take 74 to 134 and the sells 134 to 194.
                const size_t at = kMbpLevels + 12 * (side * kDepth + i);
                f::Put32(m, at, levels[side][i].quantity);
                f::Put32(m, at + 4, levels[side][i].price);
                f::Put16(m, at + 8, levels[side][i].orders);
            }
        }
        PutDepthTrailer(m, 194, d, DepthTotal(buys), DepthTotal(sells));
        return send(m);
    }
}

// Builds the order depth in both forms, which share their layout up to byte 276: the answer to a
// request, and the broadcast with price levels added. An unknown token gives empty bytes, which
// callers of the broadcast form test for. The time and sequence are left to the caller, who must
// hold m_lock.
Bytes CTestHost::BuildOrderDepthLocked(int32_t token, int16_t book, int16_t auction, bool broadcast) {
    if (!IsKnownTokenLocked(token)) return {};
    const TokenMarketData d = MarketDataLocked(token, DepthKindOf(book));
    const std::vector<BookEntry> orders = BooksLocked().Orders(book == 5 ? -token : token);
    const std::vector<BookEntry> buys = DepthSide(orders, book, 1);
    const std::vector<BookEntry> sells = DepthSide(orders, book, 2);
    Bytes m = broadcast ? BuildHostMessage(kCodeQuote, kQuoteLengthCO) : BuildHostMessage(kCodeMboAnswer, kMboAnswerLength);
    PutDepthTrade(m, d, book);
    // The auction block of an auction book: its number and, for an auction the host holds, its
    // status, the initiator's side (1 buyer, 2 seller), price and quantity.
    if (book == 7) {
        // Written even if the host holds no auction of that number; the rest of the block is then
        // left as built.
        f::Put16(m, kMboAuction, auction);
        for (const HostAuction& a : OrderDeskLocked().auctions) {
            if (a.number != auction) continue;
            f::Put16(m, kMboAuction + 2, a.status);
            f::Put16(m, kMboAuction + 4, a.side);
            f::Put32(m, kMboAuction + 6, a.initiatorPrice);
            f::Put32(m, kMboAuction + 10, a.initiatorQuantity);
        }
    }
    for (size_t side = 0; side < 2; ++side) {
        const std::vector<BookEntry>& list = side == 0 ? buys : sells;
        for (size_t i = 0; i < kDepth && i < list.size(); ++i) {
            const BookEntry& e = list[i];
            // The sells always start at 96 + 5 * 18 = 186, however few buys there are.
            const size_t at = kMboOrders + 18 * (side * kDepth + i);
            f::Put32(m, at, e.userId);
            f::Put32(m, at + 4, e.remaining);
            f::Put32(m, at + 8, e.price);
            // An order with both terms gives 0xC0.
            m[at + 12] = static_cast<uint8_t>((e.allOrNone ? kTermsAllOrNone : 0) | (e.minFill > 0 ? kTermsMinFill : 0));
            f::Put32(m, at + 14, e.minFill);
        }
    }
    // The answer ends here with its trailer at 276, the place where the broadcast carries its
    // price levels.
    if (!broadcast) {
        PutDepthTrailer(m, 276, d, DepthTotal(buys), DepthTotal(sells));
        return m;
    }
    // The 430-byte form: the price levels of 12 bytes from 276, the totals at 396, the flags word
    // at 412, two unread prices, high and low at 422 and 426.
    DepthLevel levels[2][kDepth] = {};
    DepthLevels(buys, levels[0]);
    DepthLevels(sells, levels[1]);
    for (size_t side = 0; side < 2; ++side)
        for (size_t i = 0; i < kDepth; ++i) {
            // The buys start at 276 and the sells at 336.
            const size_t at = kDepthBroadcastLevels + 12 * (side * kDepth + i);
            f::Put32(m, at, levels[side][i].quantity);
            f::Put32(m, at + 4, levels[side][i].price);
            f::Put16(m, at + 8, levels[side][i].orders);
        }
    f::PutDouble(m, kDepthBroadcastTotals, DepthTotal(buys));
    f::PutDouble(m, kDepthBroadcastTotals + 8, DepthTotal(sells));
    m[kDepthBroadcastTotals + 16] = d.IndicatorByte();
    f::Put32(m, kDepthBroadcastTotals + 26, d.high);
    f::Put32(m, kDepthBroadcastTotals + 30, d.low);
    return m;
}

// The books a 7200 goes for: each token's regular book, and the auction book of each held auction
// of the token's contract (by symbol and series).
void CTestHost::BroadcastOrderDepthChangesLocked() {
    // With the feed off nothing is compared or remembered.
    if (!m_bOrderDepthFeed) return;
    std::set<std::tuple<int32_t, int16_t, int16_t>> books;
    // Negative tokens are the odd-lot books, which this feed leaves out.
    for (int32_t t : BooksLocked().BookTokens())
        if (t > 0) books.insert({t, 1, 0});
    // Books sent before are looked at again even if they no longer hold orders, so that an emptied
    // book goes out once as empty. The set drops the duplicates this brings.
    for (const auto& [key, last] : m_lastOrderDepth) books.insert(key);
    if (m_pMarket)
        for (const HostAuction& a : OrderDeskLocked().auctions)
            for (const ContractLine& c : m_pMarket->contracts)
                if (c.symbol == a.symbol && c.series == a.series) books.insert({c.token, 7, a.number});
    std::vector<Bytes> msgs;
    const int32_t now = HostNow();
    for (const auto& [token, book, auction] : books) {
        Bytes m = BuildOrderDepthLocked(token, book, auction, true);
        if (m.empty()) continue;
        // The header is left out of the comparison because the time goes there; only a changed
        // body counts as news.
        const Bytes picture(m.begin() + 40, m.end());
        // A book seen for the first time gets an empty entry here, which equals no picture, so its
        // first one is always sent.
        Bytes& last = m_lastOrderDepth[{token, book, auction}];
        if (picture == last) continue;
        last = picture;
        f::Put32(m, 4, now);
        msgs.push_back(std::move(m));
    }
    // All changed books go in one broadcast call, and none is made when nothing changed.
    if (!msgs.empty()) BroadcastLocked(msgs, kStreamIdCO);
}

// Sends one book's picture on demand. It neither asks whether the feed is on nor updates the
// remembered pictures, so the feed may send the same picture again. False comes back for an
// unknown token, otherwise the broadcast's own result.
bool CTestHost::BroadcastOrderDepth(int32_t token, int16_t book, int16_t auction, int market) {
    std::lock_guard guard(m_lock);
    SyncTradesLocked();
    Bytes m = BuildOrderDepthLocked(token, book, auction, true);
    if (m.empty()) return false;
    f::Put32(m, 4, HostNow());
    if (market == 1) return BroadcastLocked({m}, kStreamIdCO);
    // The 410-byte form of market 0: the levels without their two unused bytes, the same trailer.
    Bytes cm(m.begin(), m.begin() + kDepthBroadcastLevels);
    // Copies the first 10 of each level's 12 bytes: 276 + 10 * 10 + 34 = 410.
    for (size_t i = 0; i < 2 * kDepth; ++i) {
        const auto level = m.begin() + static_cast<long>(kDepthBroadcastLevels + 12 * i);
        cm.insert(cm.end(), level, level + 10);
    }
    cm.insert(cm.end(), m.begin() + kDepthBroadcastTotals, m.end());
    // The copied header still states the longer form's length, so it is rewritten once the message
    // is complete.
    f::Put16(cm, 38, static_cast<int>(cm.size()));
    return BroadcastLocked({cm}, kStreamIdCM);
}

// Either switch forgets the pictures sent so far, so after turning the feed on the next pass sends
// each book in full.
void CTestHost::SetOrderDepthFeed(bool on) {
    std::lock_guard guard(m_lock);
    m_bOrderDepthFeed = on;
    m_lastOrderDepth.clear();
}

// Changes the kept auction first and then announces it, so the new status stays even if the
// broadcast returns false. An unknown number changes nothing and gives false.
bool CTestHost::SetAuctionStatus(int16_t number, int16_t status) {
    std::lock_guard guard(m_lock);
    for (HostAuction& a : OrderDeskLocked().auctions) {
        if (a.number != number) continue;
        a.status = status;
        static constexpr char kLetters[] = " PPCSMFX";
        Bytes m = BuildSystemMessage(a.symbol, "AUC", "Auction " + std::to_string(number) + " status changed", 0);
        f::Put16(m, kAuctionStatusNumberAt, number);
        // The leading space in kLetters lines the index up with the status: 1 gives 'P', 3 gives
        // 'C', 7 gives 'X'. Outside 1 to 7 a space is sent, though the number itself is kept as
        // given.
        m[kAuctionStatusLetterAt] = static_cast<uint8_t>(status >= 1 && status <= 7 ? kLetters[status] : ' ');
        f::Put32(m, 4, HostNow());
        return BroadcastLocked({m}, kStreamIdCO);
    }
    return false;
}

// Puts a spread order straight into the desk, with no matching and no message from here, and
// returns its number. Of the record it fills the order number and the fields the spread depth
// reads: legs, side, remaining quantity and difference. Side 1 is a buy; any other value is
// counted with the sells.
double CTestHost::RestSpread(int32_t leg1, int32_t leg2, int16_t side, int32_t quantity, int32_t difference) {
    std::lock_guard guard(m_lock);
    OrderDesk& desk = OrderDeskLocked();
    KeptSpread kept;
    kept.userId = 7;
    // The spread depth skips orders with any other leg count.
    kept.legs = 1;
    kept.record.assign(kDepthSpreadRecordLength, 0);
    f::Put32(kept.record, host_order::kFirstBodyByte + 14, leg1);
    f::Put32(kept.record, kDepthSpreadSecondLeg, leg2);
    f::Put16(kept.record, host_order::kBuySell, side);
    f::Put32(kept.record, host_order::kTotalVolRemaining, quantity);
    f::Put32(kept.record, kDepthSpreadDifference, difference);
    // Numbered with the host's own spread orders, past the first it gives.
    const double number = desk.lastSpreadNumber = std::max(desk.lastSpreadNumber, kDepthFirstSpreadNumber) + 1;
    f::PutDouble(kept.record, host_order::kOrderNumber, number);
    desk.spreads[number] = std::move(kept);
    return number;
}

// Turning it on only starts the holding; answers already held stay. Turning it off writes them in
// the order they were built, each with the time of its request but a sequence given now.
void CTestHost::HoldDepthAnswers(bool on) {
    std::lock_guard guard(m_lock);
    m_bHoldDepthAnswers = on;
    if (on) return;
    for (Bytes& answer : m_heldDepthAnswers) {
        StampSequenceLocked(answer);
        WriteFrameLocked(answer, FrameFault::None);
    }
    m_heldDepthAnswers.clear();
}

// Without a connection it returns before the contract is touched. A token the market does not list
// is still sent, with no status to change.
bool CTestHost::SendSecurityOpen(int32_t token, int32_t openPrice) {
    std::lock_guard guard(m_lock);
    if (m_conn == -1) return false;
    if (ContractLine* c = m_pMarket ? m_pMarket->FindContract(token) : nullptr) c->status[0] = 2;
    Bytes m = BuildHostMessage(kCodeSecurityOpen, kSecurityOpenLength);
    f::Put32(m, 4, HostNow());
    f::Put32(m, 52, token);
    f::Put32(m, 56, openPrice);
    StampSequenceLocked(m);
    return WriteFrameLocked(m, FrameFault::None);
}

// Unlike SendSecurityOpen, it needs the contract, because the message is built from its record.
bool CTestHost::BroadcastSecurityStatus(int32_t token, const std::array<int16_t, 4>& statuses) {
    std::lock_guard guard(m_lock);
    ContractLine* c = m_pMarket ? m_pMarket->FindContract(token) : nullptr;
    if (!c) return false;
    // The contract keeps the first three statuses; the fourth is only sent.
    for (size_t k = 0; k < 3; ++k) c->status[k] = statuses[k];
    Bytes m = BuildSecurityRecordMessage(*c, SecurityCodeOf(token));
    f::Put32(m, 4, HostNow());
    // Written over the built record at 106, 110, 114 and 118, so all four go out exactly as the
    // caller gave them.
    for (size_t k = 0; k < 4; ++k) f::Put16(m, kSecurityStatusAt + 4 * k, statuses[k]);
    return BroadcastLocked({m}, kStreamIdCO);
}

}  // namespace testhost
