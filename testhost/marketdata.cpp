/*
 * Keeps the running figures of a token's trading day and writes them as market data messages with
 * numbers in network order. Trades and open interest update the figures; the builders only read
 * them. A builder makes the message at its full length first and then writes fields at fixed
 * offsets, so a record size and its offsets have to change together. The layout, CO or CM, decides
 * the token's width and with it where later fields lie. The mix functions at the end invent
 * figures from a sequence number and pass them through the same builders.
 */
#include "testhost/marketdata.h"

#include <algorithm>
#include <cstdlib>

#include "core/wire.h"

namespace testhost {

namespace {

// The body starts after a 40-byte header; the offsets below count from here unless they are added
// to a record's own start.
constexpr size_t kBody = 40;

// Only the low 16 bits are sent: 70000 would go out as 4464, and -1 as FFFF hex. Neither helper
// checks bounds, so the message must already reach past the field.
void Put16(Bytes& m, size_t at, int32_t v) { WriteBE16(m.data() + at, static_cast<uint16_t>(v)); }
void Put32(Bytes& m, size_t at, int32_t v) { WriteBE32(m.data() + at, static_cast<uint32_t>(v)); }

Bytes Message(int16_t code, size_t length, int32_t now) {
    // The length travels as a signed 16-bit number, so callers have to keep a whole message at or
    // below 32767 bytes, which limits the records of one message.
    Bytes m = BuildHostMessage(code, static_cast<int16_t>(length));
    Put32(m, 4, now);
    return m;
}

// A message of count records of size bytes after the count at body offset 0.
Bytes Counted(int16_t code, size_t size, size_t count, int32_t now) {
    // The count takes body bytes 0 and 1, so the records begin at kBody + 2; the callers start
    // their running offset there.
    Bytes m = Message(code, kBody + 2 + size * count, now);
    Put16(m, kBody, static_cast<int32_t>(count));
    return m;
}

// The indicator's first byte, then close, open, high and low.
void PutTail(Bytes& m, size_t at, const TokenMarketData& d) {
    // The block spans 18 bytes. The byte after the indicator is skipped, which keeps the four
    // prices at even offsets from the start.
    m[at] = d.IndicatorByte();
    Put32(m, at + 2, d.close);
    Put32(m, at + 6, d.open);
    Put32(m, at + 10, d.high);
    Put32(m, at + 14, d.low);
}

// The token where a record starts: 32 bits in CO, 16 in CM.
size_t PutToken(Bytes& m, size_t at, int32_t token, FeedLayout layout) {
    // The width written is returned so that the caller can place the next field right behind the
    // token in either layout. In CM only the low 16 bits of the token are sent.
    if (layout == FeedLayout::CO) {
        Put32(m, at, token);
        return 4;
    }
    Put16(m, at, token);
    return 2;
}

// Five buy levels then five sell levels from at, each {quantity, price, orders} in size bytes.
void PutLevels(Bytes& m, size_t at, size_t size, const TokenMarketData& d) {
    for (int i = 0; i < 2 * kDepth; ++i) {
        // Index 7, for example, is sell[2] and lies 7 * size bytes after at. A level fills 10
        // bytes, so with a size of 12 its last two are not written here.
        const DepthLevel& l = i < kDepth ? d.buy[i] : d.sell[i - kDepth];
        const size_t p = at + size * static_cast<size_t>(i);
        Put32(m, p, l.quantity);
        Put32(m, p + 4, l.price);
        Put16(m, p + 8, l.orders);
    }
}

// The 26-byte block of one market kind in a 7201 record.
void PutWatchBlock(Bytes& m, size_t at, const TokenMarketData& d) {
    // Only the best level of each side goes in. The last field starts at 22 and ends the block at
    // 26 bytes.
    m[at] = d.IndicatorByte();
    Put32(m, at + 2, d.buy[0].quantity);
    Put32(m, at + 6, d.buy[0].price);
    Put32(m, at + 10, d.sell[0].quantity);
    Put32(m, at + 14, d.sell[0].price);
    Put32(m, at + 18, d.lastPrice);
    Put32(m, at + 22, d.lastTime);
}

}  // namespace

void TokenMarketData::Trade(int32_t price, int32_t quantity, int32_t time) {
    // Has to run before volume grows, since zero volume marks the first trade. Trades of 50 at 100
    // and then 20 at 98 leave open 100, high 100, low 98, volume 70 and a traded value of 6960. An
    // open set beforehand is kept.
    if (volume == 0 && open == 0) open = high = low = price;
    lastPrice = price;
    lastQuantity = quantity;
    lastTime = time;
    volume += quantity;
    ++trades;
    // Multiplied as double, because the product of two 32-bit numbers can pass the int range.
    tradedValue += static_cast<double>(price) * quantity;
    high = std::max(high, price);
    // A low of 0 counts as not yet set; without this test the minimum would stay at 0. The life
    // high and low below use -1 for the same purpose.
    low = low == 0 ? price : std::min(low, price);
    lifeHigh = lifeHigh == -1 ? price : std::max(lifeHigh, price);
    lifeLow = lifeLow == -1 ? price : std::min(lifeLow, price);
}

void TokenMarketData::SetOpenInterest(int32_t value) {
    // High and low both at 0 mean no value yet, and without this the low would stay at 0. Values
    // of 500, 450 and 520 in turn leave high 520, low 450 and, through the -1 test below, an open
    // of 500.
    if (openInterestHigh == 0 && openInterestLow == 0) openInterestHigh = openInterestLow = value;
    openInterest = value;
    openInterestHigh = std::max(openInterestHigh, value);
    openInterestLow = std::min(openInterestLow, value);
    if (openInterestOpen == -1) openInterestOpen = value;
    openInterestLifeHigh = openInterestLifeHigh == -1 ? value : std::max(openInterestLifeHigh, value);
    openInterestLifeLow = openInterestLifeLow == -1 ? value : std::min(openInterestLifeLow, value);
}

uint8_t TokenMarketData::IndicatorByte() const {
    // 0 stands for no direction: no trade, no close to compare with, or an unchanged price. A rise
    // gives 80 hex and a fall 40 hex.
    if (lastPrice == 0 || close == 0 || lastPrice == close) return 0;
    return lastPrice > close ? 0x80 : 0x40;
}

int32_t TokenMarketData::PercentChangeHundredths() const {
    if (close == 0 || lastPrice == 0) return 0;
    // A close of 20000 and a last price of 25000 give 2500, that is 25.00 per cent. Dividing by
    // the absolute close keeps the sign right for negative prices: from -100 to -75 is +2500.
    // Fractions are cut toward zero.
    return static_cast<int32_t>(static_cast<double>(lastPrice - close) / std::abs(close) * 10000.0);
}

char TokenMarketData::ChangeIndicator() const {
    // Unlike IndicatorByte this does not ask for a close: with close 0 a positive last price gives
    // '+'.
    if (lastPrice == 0 || lastPrice == close) return ' ';
    return lastPrice > close ? '+' : '-';
}

Bytes BuildMarketByPrice(const std::vector<TokenMarketData>& records, FeedLayout layout, int32_t now) {
    const bool co = layout == FeedLayout::CO;
    const size_t size = co ? kMbpRecordCO : kMbpRecordCM;
    Bytes m = Counted(kCodeMarketByPrice, size, records.size(), now);
    size_t e = kBody + 2;
    for (const TokenMarketData& d : records) {
        // t is the token's width, so book and status follow at 4 and 6 in CO, at 2 and 4 in CM.
        const size_t t = PutToken(m, e, d.token, layout);
        Put16(m, e + t, d.book);
        // The security status follows the book: the terminal writes it into its security record.
        Put16(m, e + t + 2, d.status);
        // CO: 8 volume, 12 last; CM: 6 and 10.
        const size_t v = co ? 8 : 6;
        Put32(m, e + v, d.volume);
        Put32(m, e + v + 4, d.lastPrice);
        m[e + v + 8] = d.ChangeIndicator();
        // The change value: CO carries the close, the reference the terminal takes the change
        // against (as the 1021 does); CM the change itself in hundredths of a per cent.
        Put32(m, e + v + 10, co ? d.close : d.PercentChangeHundredths());
        Put32(m, e + v + 14, d.lastQuantity);
        Put32(m, e + v + 18, d.lastTime);
        Put32(m, e + v + 22, d.averagePrice);
        // Ten levels take 120 bytes in CO and end at 176, in CM 100 bytes and end at 154. In both
        // layouts 20 bytes then stay unwritten before the tail, at 196 or 174.
        if (co) PutLevels(m, e + 56, 12, d);
        else PutLevels(m, e + 54, 10, d);
        PutTail(m, e + (co ? 196 : 174), d);
        e += size;
    }
    return m;
}

Bytes BuildMarketWatch(const std::vector<TokenMarketData>& records, FeedLayout layout, int32_t now) {
    // The distinct tokens are collected first, in order of appearance, because the record count
    // fixes the message length. Records for A, B and A again give two entries, the first with both
    // of A's blocks.
    std::vector<int32_t> tokens;
    for (const TokenMarketData& d : records)
        if (std::find(tokens.begin(), tokens.end(), d.token) == tokens.end()) tokens.push_back(d.token);
    const bool co = layout == FeedLayout::CO;
    const size_t size = co ? kWatchRecordCO : kWatchRecordCM;
    Bytes m = Counted(kCodeMarketWatch, size, tokens.size(), now);
    size_t e = kBody + 2;
    for (int32_t token : tokens) {
        const size_t blocks = e + PutToken(m, e, token, layout);
        bool first = true;
        for (const TokenMarketData& d : records) {
            if (d.token != token) continue;
            // The open interest is the token's, not a market kind's, so the first record found
            // supplies it. Offset 82 is the 4-byte token plus three blocks of 26.
            if (first && co) Put32(m, e + 82, d.openInterest);
            first = false;
            // Kind 1 goes into the first block, kind 3 into the third. Any other kind writes no
            // block, though its token still has an entry; of two records with the same token and
            // kind the later one stays.
            if (d.kind >= 1 && d.kind <= 3) PutWatchBlock(m, blocks + kWatchBlock * static_cast<size_t>(d.kind - 1), d);
        }
        e += size;
    }
    return m;
}

Bytes BuildQuote(const TokenMarketData& d, FeedLayout layout, int32_t now) {
    const bool co = layout == FeedLayout::CO;
    Bytes m = Message(kCodeQuote, static_cast<size_t>(co ? kQuoteLengthCO : kQuoteLengthCM), now);
    const size_t b = kBody;
    // Here the fields after the token do not move with its width: book and volume are at 4 and 8
    // in both layouts.
    PutToken(m, b, d.token, layout);
    Put16(m, b + 4, d.book);
    Put32(m, b + 8, d.volume);
    Put32(m, b + 12, d.lastPrice);
    // Market 1's levels carry a fourth 16-bit field: 12 bytes each, the totals after them.
    PutLevels(m, b + 236, co ? 12 : 10, d);
    PutTail(m, b + (co ? 372 : 352), d);
    return m;
}

Bytes BuildTicker(const std::vector<TokenMarketData>& records, FeedLayout layout, int32_t now) {
    const bool co = layout == FeedLayout::CO;
    const size_t size = co ? kTickerEntryCO : kTickerEntryCM;
    Bytes m = Counted(kCodeTicker, size, records.size(), now);
    size_t e = kBody + 2;
    for (const TokenMarketData& d : records) {
        const size_t t = PutToken(m, e, d.token, layout);
        Put16(m, e + t, d.kind);
        // In CO the three fields end at 18, where the day's high and low of the open interest
        // follow; a CM entry ends without them.
        const size_t p = e + t + 2;  // CO 6, CM 4: price, quantity, open interest
        Put32(m, p, d.lastPrice);
        Put32(m, p + 4, d.lastQuantity);
        Put32(m, p + 8, d.openInterest);
        if (co) {
            Put32(m, e + 18, d.openInterestHigh);
            Put32(m, e + 22, d.openInterestLow);
        }
        e += size;
    }
    return m;
}

Bytes BuildOpenInterest(const std::vector<TokenMarketData>& records, int32_t now) {
    Bytes m = Message(kCodeOpenInterest, kBody + kOpenInterestRecord * records.size(), now);
    // This message carries its count in the header, at 12, so its records start right at the body
    // and not two bytes into it.
    Put16(m, 12, static_cast<int32_t>(records.size()));
    size_t e = kBody;
    for (const TokenMarketData& d : records) {
        Put32(m, e, d.token);
        Put32(m, e + 4, d.openInterest);
        e += kOpenInterestRecord;
    }
    return m;
}

Bytes BuildIndex(const IndexValue& index, int32_t now) {
    Bytes m = Message(kCodeIndex, kBody + kIndexBody, now);
    Put32(m, kBody, index.token);
    Put32(m, kBody + 4, index.buy);
    Put32(m, kBody + 8, index.sell);
    Put32(m, kBody + 12, index.value);
    // The name fills exactly six bytes: "ABC" is padded with three blanks and a longer name is
    // cut, so it never runs into the close at 32.
    for (size_t i = 0; i < 6; ++i) m[kBody + 26 + i] = i < index.name.size() ? static_cast<uint8_t>(index.name[i]) : ' ';
    Put32(m, kBody + 32, index.close);
    return m;
}

Bytes BuildAssetData(const AssetQuote& quote, int32_t now) {
    Bytes m = Message(kCodeAssetData, kBody + kAssetDataBody, now);
    Put32(m, kBody, quote.token);
    auto side = [&](size_t at, const AssetLevelQuote (&levels)[5], int32_t bestPrice, int32_t bestYield) {
        for (int i = 0; i < 5; ++i) {
            // Works on a copy, since the first level may be filled in from the best price and
            // yield when it has neither; the order count and quantity stay those of the level.
            AssetLevelQuote l = levels[i];
            if (i == 0 && l.price == 0 && l.yield == 0) {
                l.price = bestPrice;
                l.yield = bestYield;
            }
            const size_t o = at + 20 * static_cast<size_t>(i);
            Put32(m, o, l.orders);
            Put32(m, o + 4, l.price);
            Put32(m, o + 8, l.yield);
            // The 64-bit quantity goes out as two 32-bit halves, the high one first: 5000000000 is
            // sent as 1 and 705032704.
            const uint64_t q = static_cast<uint64_t>(l.quantity);
            WriteBE32(m.data() + o + 12, static_cast<uint32_t>(q >> 32));
            WriteBE32(m.data() + o + 16, static_cast<uint32_t>(q));
        }
    };
    // Five levels of 20 bytes from 14 end at 114, exactly where the sell side begins.
    side(kBody + 14, quote.buy, quote.buyPrice, quote.buyYield);
    side(kBody + 114, quote.sell, quote.sellPrice, quote.sellYield);
    return m;
}

Bytes BuildRefreshAnswer(const TokenMarketData& d, int16_t error) {
    Bytes m = BuildHostMessage(kCodeRefreshAnswer, kRefreshAnswerLength, error);
    const size_t b = kBody;
    Put32(m, b, d.token);
    Put16(m, b + 4, d.kind);
    // A refusal still names the token and kind, so the asker can tell which request it answers;
    // the market fields are not filled in.
    if (error != 0) return m;
    Put16(m, b + 6, d.status);
    m[b + 8] = d.IndicatorByte();
    Put32(m, b + 10, d.buy[0].quantity);
    Put32(m, b + 14, d.buy[0].price);
    Put32(m, b + 18, d.sell[0].quantity);
    Put32(m, b + 22, d.sell[0].price);
    Put32(m, b + 26, d.lastPrice);
    Put32(m, b + 30, d.lastQuantity);
    Put32(m, b + 34, d.openInterest);
    return m;
}

Bytes BuildRefreshRequest(int32_t token, int16_t kind, FeedLayout layout) {
    const bool co = layout == FeedLayout::CO;
    // The lengths are the header plus token and kind: 40 + 4 + 2 or 40 + 2 + 2.
    // ParseRefreshRequest tells the layouts apart by the length alone.
    Bytes m = BuildHostMessage(kCodeRefreshRequest, co ? 46 : 44);
    const size_t t = PutToken(m, kBody, token, layout);
    Put16(m, kBody + t, kind);
    return m;
}

bool ParseRefreshRequest(const Bytes& request, int32_t* token, int16_t* kind) {
    // The size is tested first so that the code at bytes 10 and 11 can be read. On false, token
    // and kind are left untouched.
    if (request.size() < kBody || static_cast<int16_t>(ReadBE16(request.data() + 10)) != kCodeRefreshRequest)
        return false;
    if (request.size() == 44) {
        *token = static_cast<int16_t>(ReadBE16(request.data() + kBody));
        *kind = static_cast<int16_t>(ReadBE16(request.data() + kBody + 2));
        return true;
    }
    if (request.size() == 46) {
        *token = static_cast<int32_t>(ReadBE32(request.data() + kBody));
        *kind = static_cast<int16_t>(ReadBE16(request.data() + kBody + 4));
        return true;
    }
    return false;
}

namespace {

// Levels filled each side in the mix's pictures: a busy contract's picture, within a 1 KiB datagram.
constexpr int kMixLevels = 2;

// The mixes' picture of the contract picked from tokens: prices and quantities vary with seq and salt.
TokenMarketData MixQuote(const std::vector<int32_t>& tokens, size_t pick, int seq, int salt) {
    TokenMarketData d;
    // The pick wraps round the list, so it may grow without end, but the list must not be empty;
    // both callers return early in that case.
    d.token = tokens[pick % tokens.size()];
    d.close = 20000 + static_cast<int32_t>(pick % 97) * 5;
    // For seq from 0 up this lies between -50 and 50, inside the high and low set 60 away from the
    // close. Pick 100, seq 4 and salt 0 give a close of 20015, a wobble of -30 and a last price of
    // 19985.
    const int32_t wobble = ((seq + salt) % 21 - 10) * 5;
    d.lastPrice = d.close + wobble;
    d.lastQuantity = 50 * (1 + (seq + salt) % 4);
    d.volume = 1000 + seq * 50;
    d.open = d.close;
    d.high = d.close + 60;
    d.low = d.close - 60;
    d.openInterest = 5000 + seq % 300;
    for (int i = 0; i < kMixLevels; ++i) {
        // Prices step away from the last one by 5, so the sides never cross: around 19985 the buys
        // are 19980 and 19975, the sells 19990 and 19995.
        d.buy[i] = {50 * (1 + (seq + i) % 6), d.lastPrice - 5 * (i + 1), 1};
        d.sell[i] = {50 * (1 + (seq + salt + i) % 6), d.lastPrice + 5 * (i + 1), 1};
    }
    return d;
}

}  // namespace

Bytes BuildMarketWatchMixDatagram(const std::vector<int32_t>& tokens, uint8_t streamId, int seq) {
    if (tokens.empty()) return {};
    auto quote = [&](size_t pick, int salt) { return MixQuote(tokens, pick, seq, salt); };
    std::vector<Bytes> msgs;
    // A datagram uses ten picks, six price pictures and two watch messages of two contracts, so
    // successive numbers walk through the list without overlap until it wraps: seq 3 takes picks
    // 30 to 39.
    const size_t base = static_cast<size_t>(seq) * 10;
    for (int i = 0; i < 6; ++i) msgs.push_back(BuildMarketByPrice({quote(base + static_cast<size_t>(i), i)}, FeedLayout::CO, seq));
    for (int w = 0; w < 2; ++w) {
        std::vector<TokenMarketData> records;
        for (int r = 0; r < 2; ++r) records.push_back(quote(base + 6 + static_cast<size_t>(w * 2 + r), 7 + r));
        msgs.push_back(BuildMarketWatch(records, FeedLayout::CO, seq));
    }
    return BuildDatagram(streamId, msgs, true);
}

Bytes BuildOptionChainMixDatagram(const std::vector<int32_t>& tokens, uint8_t streamId, int seq) {
    if (tokens.empty()) return {};
    auto quote = [&](size_t pick, int salt) { return MixQuote(tokens, pick, seq, salt); };
    std::vector<Bytes> msgs;
    // Eleven picks a datagram: five price pictures, four contracts in two watch messages and two
    // in a ticker. The step must match that count, or contracts would be repeated or passed over;
    // seq 2 takes picks 22 to 32.
    const size_t base = static_cast<size_t>(seq) * 11;
    for (size_t i = 0; i < 5; ++i)
        msgs.push_back(BuildMarketByPrice({quote(base + i, static_cast<int>(i))}, FeedLayout::CO, seq));
    for (size_t w = 0; w < 2; ++w)
        msgs.push_back(BuildMarketWatch({quote(base + 5 + 2 * w, 5), quote(base + 6 + 2 * w, 6)}, FeedLayout::CO, seq));
    msgs.push_back(BuildTicker({quote(base + 9, 9), quote(base + 10, 10)}, FeedLayout::CO, seq));
    return BuildDatagram(streamId, msgs, true);
}

}  // namespace testhost
