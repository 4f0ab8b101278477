/*
 * Turns the host's big-endian market depth messages into host-order structs, and writes two of the
 * answers back to wire form. The Swap functions check the length, and where forms differ the code,
 * then walk a WireReader through the message field by field, so a read left out or out of order
 * would shift everything after it. Answer, broadcast and market variants end in the same structs,
 * with flags telling the shared readers what to skip. The functions that fetch only keys or tokens
 * read fixed offsets and refuse bad input without logging, as they do not go through Holds.
 */
#include "wire/depthrecords.h"

#include <cstring>
#include <string>

#include "core/utility.h"
#include "net/uihelperthdhdlr.h"

namespace {

constexpr int kCountOffset = 40;
// The two-byte count follows the 40-byte header, so the first record starts at 42.
constexpr int kFirstRecord = 42;

// Reads wire fields one after the other, in the order of the layout being filled.
class WireReader {
public:
    // Nothing here knows where the message ends: the caller must have checked the length for every
    // field it is going to read.
    explicit WireReader(const uint8_t* p) : m_p(p) {}
    int16_t I16() { return static_cast<int16_t>(ReadBE16(Take(2))); }
    int32_t I32() { return static_cast<int32_t>(ReadBE32(Take(4))); }
    int64_t I64() { return static_cast<int64_t>(ReadBE64(Take(8))); }
    // The bytes are ordered as an integer first and the bit pattern is then copied into the
    // double; converting the integer by value would give another number.
    double F64() {
        const uint64_t bits = ReadBE64(Take(8));
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    char Char() { return static_cast<char>(*Take(1)); }
    void Raw(void* to, size_t n) { std::memcpy(to, Take(n), n); }
    // Returns the current place and steps past n bytes. Called with its result ignored, it skips a
    // part of the message.
    const uint8_t* Take(size_t n) {
        const uint8_t* at = m_p;
        m_p += n;
        return at;
    }
    const uint8_t* Position() const { return m_p; }

private:
    const uint8_t* m_p;
};

// Writes wire fields one after the other, the mirror of WireReader.
class WireWriter {
public:
    // The buffer must have room for the whole answer, as no write tests for its end.
    explicit WireWriter(uint8_t* p) : m_p(p) {}
    void I16(int16_t v) { WriteBE16(Take(2), static_cast<uint16_t>(v)); }
    void I32(int32_t v) { WriteBE32(Take(4), static_cast<uint32_t>(v)); }
    void F64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        uint8_t* at = Take(8);
        // Filled from the last byte to the first, which puts the most significant byte in front:
        // 1.0 goes out as 3F F0 and six zero bytes.
        for (int i = 7; i >= 0; --i, bits >>= 8) at[i] = static_cast<uint8_t>(bits & 0xFF);
    }
    void Char(char c) { *Take(1) = static_cast<uint8_t>(c); }
    void Raw(const void* from, size_t n) { std::memcpy(Take(n), from, n); }

private:
    uint8_t* Take(size_t n) {
        uint8_t* at = m_p;
        m_p += n;
        return at;
    }
    uint8_t* m_p;
};

// Writes 34 bytes in the order ReadTrade takes them, with the token at its full 32 bits. The two
// must be changed together.
void WriteTrade(WireWriter& w, const depth::TradeInfo& t) {
    w.I32(t.lToken);
    w.I16(t.nBookType);
    w.I16(t.nStatus);
    w.I32(t.lVolumeTradedToday);
    w.I32(t.lLastTradedPrice);
    w.Char(t.cNetChangeIndicator);
    w.Char(t.cFiller);
    w.I32(t.lChangeValue);
    w.I32(t.lTradeField1);
    w.I32(t.lTradeField2);
    w.I32(t.lAverageTradePrice);
}

// The answer form of the trailer: it has no lPriceField1 and lPriceField2, matching ReadTrailer
// with unreadPrices false.
void WriteAnswerTrailer(WireWriter& w, const depth::Trailer& t) {
    w.F64(t.dTotalBuyQuantity);
    w.F64(t.dTotalSellQuantity);
    w.Raw(t.Flags, sizeof t.Flags);
    w.I32(t.lHighestPrice);
    w.I32(t.lLowestPrice);
}

// The transaction code is compared as it lies in the header, with no byte swap here, unlike the
// fields of the body.
int16_t Code(const uint8_t* msg) {
    HOST_MSG_HEADER h;
    std::memcpy(&h, msg, sizeof h);
    return h.nTransactionCode;
}

bool Holds(const uint8_t* msg, int length, size_t need, const char* what) {
    // The sign is tested before the cast, because a negative length would turn into a huge size_t
    // and pass.
    if (msg != nullptr && length >= 0 && static_cast<size_t>(length) >= need) return true;
    CUtility::LogApplicationError(std::string("Short ") + what + " of " + std::to_string(length) +
                                  " bytes dropped");
    return false;
}

// The 7200 layout of the market: 410 bytes on market 0, 430 on market 1.
size_t DepthBroadcastLength(int market) { return market == 1 ? sizeof(DEPTH_BROADCAST) : sizeof(DEPTH_BROADCAST_CM); }

// A book message: the answer of its reader, or a 7200 of the market; none when it is another
// code or shorter than its layout (logged).
enum class BookForm { kNone, kAnswer, kBroadcast };
BookForm FormOf(const uint8_t* msg, int length, int market, int16_t answerCode, size_t answerSize, const char* what) {
    // The length is tested twice: first for the header, which Code reads, then for the full
    // layout, whose size depends on that code. A message with some other code is turned away
    // without a log entry.
    if (!Holds(msg, length, kHostHeaderLength, what)) return BookForm::kNone;
    const int16_t code = Code(msg);
    if (code != answerCode && code != TC_MARKET_DEPTH_BCAST) return BookForm::kNone;
    const bool broadcast = code == TC_MARKET_DEPTH_BCAST;
    if (!Holds(msg, length, broadcast ? DepthBroadcastLength(market) : answerSize, what)) return BookForm::kNone;
    return broadcast ? BookForm::kBroadcast : BookForm::kAnswer;
}

// A market-0 7208 record's token is 16 bits wide; every other trade block's 32.
void ReadTrade(WireReader& r, depth::TradeInfo& t, bool shortToken = false) {
    // The short token is widened with its sign, just as DecodeMbpRecordKey does it, so both give
    // the same token for one record.
    t.lToken = shortToken ? r.I16() : r.I32();
    t.nBookType = r.I16();
    t.nStatus = r.I16();
    t.lVolumeTradedToday = r.I32();
    t.lLastTradedPrice = r.I32();
    t.cNetChangeIndicator = r.Char();
    t.cFiller = r.Char();
    t.lChangeValue = r.I32();
    t.lTradeField1 = r.I32();
    t.lTradeField2 = r.I32();
    t.lAverageTradePrice = r.I32();
}

// Takes 22 bytes: three 16-bit fields, then four of 32 bits.
void ReadAuction(WireReader& r, depth::AuctionInfo& a) {
    a.nAuctionNumber = r.I16();
    a.nAuctionStatus = r.I16();
    a.nInitiatorType = r.I16();
    a.lInitiatorPrice = r.I32();
    a.lInitiatorQuantity = r.I32();
    a.lAuctionPrice = r.I32();
    a.lAuctionQuantity = r.I32();
}

// Taking the array by reference fixes the count at ten, so an array of another size would not
// compile.
void ReadOrders(WireReader& r, depth::OrderEntry (&orders)[10]) {
    for (depth::OrderEntry& e : orders) {
        e.lTraderId = r.I32();
        e.lQuantity = r.I32();
        e.lPrice = r.I32();
        r.Raw(e.OrderTerms, sizeof e.OrderTerms);
        e.lMinFillQuantity = r.I32();
    }
}

// The fourth field is present in answers and in market-1 broadcasts but not in market-0 ones.
// Where it is absent no bytes are consumed and Unused is zeroed, so the level never holds
// leftovers.
void ReadLevel(WireReader& r, depth::Level& level, bool fourthField) {
    level.lQuantity = r.I32();
    level.lPrice = r.I32();
    level.nOrders = r.I16();
    if (fourthField)
        r.Raw(level.Unused, sizeof level.Unused);
    else
        std::memset(level.Unused, 0, sizeof level.Unused);
}

void ReadLevels(WireReader& r, depth::Level (&levels)[10], bool fourthField) {
    for (depth::Level& level : levels) ReadLevel(r, level, fourthField);
}

// The trailer of the book forms: totals, flags word, [two unread prices], high and low.
void ReadTrailer(WireReader& r, bool unreadPrices, depth::Trailer& t) {
    t.dTotalBuyQuantity = r.F64();
    t.dTotalSellQuantity = r.F64();
    r.Raw(t.Flags, sizeof t.Flags);
    if (unreadPrices) {
        t.lPriceField1 = r.I32();
        t.lPriceField2 = r.I32();
    }
    t.lHighestPrice = r.I32();
    t.lLowestPrice = r.I32();
}

// The records a 7208 holds, or -1 when its count claims more than its length holds (logged).
int RecordsWithin(const uint8_t* msg, int length, size_t recordSize) {
    // With at least 42 bytes assured, the count can be read and the subtraction below cannot wrap.
    if (!Holds(msg, length, kFirstRecord, "market by price broadcast")) return -1;
    const int count = static_cast<int16_t>(ReadBE16(msg + kCountOffset));
    // A zero or negative count is an empty message, not an error, and is not logged.
    if (count <= 0) return 0;
    // Whole records only: 350 bytes with records of 100 give (350 - 42) / 100 = 3, so a count of 4
    // drops the message while a count of 2 is accepted.
    const size_t fit = (static_cast<size_t>(length) - kFirstRecord) / recordSize;
    if (static_cast<size_t>(count) > fit) {
        CUtility::LogApplicationError("Market by price broadcast of " + std::to_string(length) +
                                      " bytes claims " + std::to_string(count) + " records; dropped");
        return -1;
    }
    return count;
}

// The part both markets share once the trade block is read; the only difference left is whether
// levels carry the fourth field.
void ReadMbpRecordTail(WireReader& r, depth::MbpRecord& rec, bool fourthField) {
    ReadAuction(r, rec.Auction);
    ReadLevels(r, rec.Levels, fourthField);
    rec.nBuyTotalFlag = r.I16();
    rec.nSellTotalFlag = r.I16();
    ReadTrailer(r, true, rec);
}

// Record index of a 7208 whose count was checked, in host order and the market-1 layout.
depth::MbpRecord ReadMbpRecord(const uint8_t* msg, int market, int index) {
    // The record is found by multiplying the wire size of the market's record, so index must lie
    // below the count that RecordsWithin accepted.
    depth::MbpRecord rec;
    if (market == 1) {
        WireReader r(msg + kFirstRecord + sizeof(MBP_RECORD_FO) * static_cast<size_t>(index));
        ReadTrade(r, rec.Trade);
        ReadMbpRecordTail(r, rec, true);
        return rec;
    }
    WireReader r(msg + kFirstRecord + sizeof(MBP_RECORD_CM) * static_cast<size_t>(index));
    // Market 0 differs in two places: the 16-bit token here and the levels without the fourth
    // field below.
    ReadTrade(r, rec.Trade, true);
    ReadMbpRecordTail(r, rec, false);
    return rec;
}

// The vector is emptied before anything is checked, so a refused message leaves no records of an
// earlier one. The result is 0 both for an empty message and for a refused one.
int DecodeMbpRecords(const uint8_t* msg, int length, int market, std::vector<depth::MbpRecord>& out) {
    out.clear();
    const int count = RecordsWithin(msg, length, market == 1 ? sizeof(MBP_RECORD_FO) : sizeof(MBP_RECORD_CM));
    if (count <= 0) return 0;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(ReadMbpRecord(msg, market, i));
    return count;
}

void ReadSpreadLevel(WireReader& r, depth::SpreadLevel& level) {
    level.nOrders = r.I16();
    level.lQuantity = r.I32();
    level.lPriceDifference = r.I32();
}

}  // namespace

// Finds which book a message belongs to without decoding it. The code decides the length required,
// and key is written only after that length is confirmed.
bool DecodeDepthKey(const uint8_t* msg, int length, int market, DEPTH_REQUEST_KEY& key) {
    if (msg == nullptr || length < kHostHeaderLength) return false;
    const int16_t code = Code(msg);
    size_t need = 0;
    bool auction = true;
    if (code == TC_MBO_RESP) {
        need = sizeof(MBO_ANSWER);
    } else if (code == TC_MBP_RESP) {
        need = sizeof(MBP_ANSWER);
        // This answer has no auction block: its levels follow the trade block directly, so the
        // bytes at 74 belong to the first level and the key takes auction number 0 instead.
        auction = false;
    } else if (code == TC_MARKET_DEPTH_BCAST) {
        need = DepthBroadcastLength(market);
    } else {
        return false;
    }
    if (static_cast<size_t>(length) < need) return false;
    key.lToken = static_cast<int32_t>(ReadBE32(msg + 40));
    key.nBookType = static_cast<int16_t>(ReadBE16(msg + 44));
    // 74 is the 40-byte header plus the 34-byte trade block, where the auction block begins with
    // its number.
    key.nAuctionNumber = auction ? static_cast<int16_t>(ReadBE16(msg + 74)) : int16_t{0};
    return true;
}

// Reads one record's key straight from its place, with the same record sizes as ReadMbpRecord. A
// count that claims more than the length holds refuses the message for every index, even one that
// would fit.
bool DecodeMbpRecordKey(const uint8_t* msg, int length, int market, int index, DEPTH_REQUEST_KEY& key) {
    const size_t size = market == 1 ? sizeof(MBP_RECORD_FO) : sizeof(MBP_RECORD_CM);
    if (msg == nullptr || length < kFirstRecord || index < 0) return false;
    const int count = static_cast<int16_t>(ReadBE16(msg + kCountOffset));
    // As index is at least 0, a zero or negative count already fails the first test, so the cast
    // in the second sees only positive counts.
    if (index >= count || static_cast<size_t>(count) > (static_cast<size_t>(length) - kFirstRecord) / size)
        return false;
    const uint8_t* rec = msg + kFirstRecord + size * static_cast<size_t>(index);
    if (market == 1) {
        key.lToken = static_cast<int32_t>(ReadBE32(rec));
        key.nBookType = static_cast<int16_t>(ReadBE16(rec + offsetof(DEPTH_TRADE_INFO, nBookType)));
        key.nAuctionNumber = static_cast<int16_t>(ReadBE16(rec + offsetof(MBP_RECORD_FO, Auction)));
    } else {
        // The record's first field is 16 bits wide on this market, which also moves the book type
        // and auction number; their offsets come from MBP_RECORD_CM.
        key.lToken = static_cast<int16_t>(ReadBE16(rec));
        key.nBookType = static_cast<int16_t>(ReadBE16(rec + offsetof(MBP_RECORD_CM, nBookType)));
        key.nAuctionNumber = static_cast<int16_t>(ReadBE16(rec + offsetof(MBP_RECORD_CM, Auction)));
    }
    return true;
}

// Both tokens are returned in wire order. The full message length is required although only two
// fields are read.
bool DecodeSpreadMbpTokens(const uint8_t* msg, int length, int32_t& token1, int32_t& token2) {
    if (msg == nullptr || length < static_cast<int>(sizeof(SPREAD_MBP_MESSAGE))) return false;
    token1 = static_cast<int32_t>(ReadBE32(msg + offsetof(SPREAD_MBP_MESSAGE, lToken1)));
    token2 = static_cast<int32_t>(ReadBE32(msg + offsetof(SPREAD_MBP_MESSAGE, lToken2)));
    return true;
}

// Reads a market by order book from its own answer or from the order part of a 7200. After the
// orders the two forms part: the broadcast has price levels to skip and a longer trailer.
bool SwapMboRecord(const uint8_t* msg, int length, int market, depth::MboBook& out) {
    const BookForm form = FormOf(msg, length, market, TC_MBO_RESP, sizeof(MBO_ANSWER), "market by order message");
    if (form == BookForm::kNone) return false;
    const bool broadcast = form == BookForm::kBroadcast;
    // Reset only after the form is accepted, so a refused message leaves the caller's previous
    // book as it was.
    out = depth::MboBook{};
    WireReader r(msg);
    r.Raw(&out.Header, sizeof out.Header);
    ReadTrade(r, out.Trade);
    ReadAuction(r, out.Auction);
    ReadOrders(r, out.Orders);
    // Steps over the broadcast's ten price levels to reach the trailer. The level size depends on
    // the market, and the wrong one would misplace the totals and prices.
    if (broadcast) r.Take(market == 1 ? sizeof(MBP_LEVEL_FO) * 10 : sizeof(MBP_LEVEL) * 10);
    ReadTrailer(r, broadcast, out);
    return true;
}

// The counterpart of SwapMboRecord for price levels: in a broadcast it skips the orders and keeps
// the levels.
bool SwapMbpRecord(const uint8_t* msg, int length, int market, depth::MbpBook& out) {
    const BookForm form = FormOf(msg, length, market, TC_MBP_RESP, sizeof(MBP_ANSWER), "market by price message");
    if (form == BookForm::kNone) return false;
    const bool broadcast = form == BookForm::kBroadcast;
    out = depth::MbpBook{};
    WireReader r(msg);
    r.Raw(&out.Header, sizeof out.Header);
    ReadTrade(r, out.Trade);
    // Only a broadcast puts the auction block and ten orders between the trade block and the
    // levels; in the answer the levels come at once.
    if (broadcast) r.Take(sizeof(DEPTH_AUCTION_INFO) + sizeof(MBO_ORDER_ENTRY) * 10);
    // Only the market-0 broadcast lacks the fourth field: an answer has it whatever the market.
    ReadLevels(r, out.Levels, !broadcast || market == 1);
    ReadTrailer(r, broadcast, out);
    return true;
}

int SwapMbpRecordsCM(const uint8_t* msg, int length, std::vector<depth::MbpRecord>& out) {
    return DecodeMbpRecords(msg, length, 0, out);
}

int SwapMbpRecordsFO(const uint8_t* msg, int length, std::vector<depth::MbpRecord>& out) {
    return DecodeMbpRecords(msg, length, 1, out);
}

// Any market other than 1 is read with the market-0 layout.
int SwapMbpRecords(const uint8_t* msg, int length, int market, std::vector<depth::MbpRecord>& out) {
    return market == 1 ? SwapMbpRecordsFO(msg, length, out) : SwapMbpRecordsCM(msg, length, out);
}

bool SwapSpdMbpRecord(const uint8_t* msg, int length, depth::SpreadBook& out) {
    if (!Holds(msg, length, sizeof(SPREAD_MBP_MESSAGE), "spread market by price message")) return false;
    out = depth::SpreadBook{};
    WireReader r(msg);
    r.Raw(&out.Header, sizeof out.Header);
    out.lToken1 = r.I32();
    out.lToken2 = r.I32();
    out.nSpreadField1 = r.I16();
    out.nSpreadField2 = r.I16();
    out.lSpreadField3 = r.I32();
    out.lTotalTradedQuantity = r.I32();
    out.dSpreadValue = r.F64();
    // The whole buy side precedes the sell side; levels are not interleaved.
    for (depth::SpreadLevel& level : out.Buy) ReadSpreadLevel(r, level);
    for (depth::SpreadLevel& level : out.Sell) ReadSpreadLevel(r, level);
    out.dTotalBuyQuantity = r.F64();
    out.dTotalSellQuantity = r.F64();
    // The four price differences come as open, high, low and last traded, and lSpreadField4 closes
    // the message after them.
    out.lOpenPriceDifference = r.I32();
    out.lHighPriceDifference = r.I32();
    out.lLowPriceDifference = r.I32();
    out.lLastTradedPriceDifference = r.I32();
    out.lSpreadField4 = r.I32();
    return true;
}

bool SwapAssetMbpRecord(const uint8_t* msg, int length, depth::AssetBook& out) {
    if (!Holds(msg, length, sizeof(ASSET_MBP_MESSAGE), "asset market by price broadcast")) return false;
    out = depth::AssetBook{};
    WireReader r(msg);
    r.Raw(&out.Header, sizeof out.Header);
    out.lToken = r.I32();
    r.Raw(out.cUnread, sizeof out.cUnread);
    // One loop serves both sides, buy first as on the wire. The arrays become pointers here and
    // lose their size, which is why the five is written out.
    for (depth::AssetLevel* side : {out.Buy, out.Sell}) {
        for (int i = 0; i < 5; ++i) {
            side[i].lOrders = r.I32();
            side[i].lPrice = r.I32();
            side[i].lYield = r.I32();
            side[i].llQuantity = r.I64();
        }
    }
    return true;
}

// The mirror of SwapMbpRecord for the answer form: out needs sizeof(MBP_ANSWER) bytes, and the
// header is copied unchanged. SwapMbpRecord takes the result back only if that header carries
// TC_MBP_RESP.
void EncodeMbpAnswer(const depth::MbpBook& book, uint8_t* out) {
    WireWriter w(out);
    w.Raw(&book.Header, sizeof book.Header);
    WriteTrade(w, book.Trade);
    for (const depth::Level& level : book.Levels) {
        w.I32(level.lQuantity);
        w.I32(level.lPrice);
        w.I16(level.nOrders);
        w.Raw(level.Unused, sizeof level.Unused);
    }
    WriteAnswerTrailer(w, book);
}

// Follows the read order of SwapMboRecord's answer form, with the auction block between trade and
// orders; out needs sizeof(MBO_ANSWER) bytes.
void EncodeMboAnswer(const depth::MboBook& book, uint8_t* out) {
    WireWriter w(out);
    w.Raw(&book.Header, sizeof book.Header);
    WriteTrade(w, book.Trade);
    const depth::AuctionInfo& a = book.Auction;
    w.I16(a.nAuctionNumber);
    w.I16(a.nAuctionStatus);
    w.I16(a.nInitiatorType);
    w.I32(a.lInitiatorPrice);
    w.I32(a.lInitiatorQuantity);
    w.I32(a.lAuctionPrice);
    w.I32(a.lAuctionQuantity);
    for (const depth::OrderEntry& e : book.Orders) {
        w.I32(e.lTraderId);
        w.I32(e.lQuantity);
        w.I32(e.lPrice);
        w.Raw(e.OrderTerms, sizeof e.OrderTerms);
        w.I32(e.lMinFillQuantity);
    }
    WriteAnswerTrailer(w, book);
}

// Copies the book into the window's record, dropping the header. A nonzero negateBuy flips the
// sign of the buy side's price differences alone, so 150 becomes -150 while the sell side and the
// totals stay as received.
void ConvertSpreadMbp(const depth::SpreadBook& msg, SPREAD_MBP_DATA& out, int negateBuy) {
    out = SPREAD_MBP_DATA{};
    out.lToken1 = msg.lToken1;
    out.lToken2 = msg.lToken2;
    out.nSpreadField1 = msg.nSpreadField1;
    out.nSpreadField2 = msg.nSpreadField2;
    out.lSpreadField3 = msg.lSpreadField3;
    out.lTotalTradedQuantity = msg.lTotalTradedQuantity;
    out.dSpreadValue = msg.dSpreadValue;
    for (int i = 0; i < 5; ++i) {
        const int32_t buy = msg.Buy[i].lPriceDifference;
        out.Buy[i] = {msg.Buy[i].nOrders, msg.Buy[i].lQuantity, negateBuy != 0 ? -buy : buy};
        out.Sell[i] = {msg.Sell[i].nOrders, msg.Sell[i].lQuantity, msg.Sell[i].lPriceDifference};
    }
    out.dTotalBuyQuantity = msg.dTotalBuyQuantity;
    out.dTotalSellQuantity = msg.dTotalSellQuantity;
    out.lSpreadField4 = msg.lSpreadField4;
    out.lOpenPriceDifference = msg.lOpenPriceDifference;
    out.lHighPriceDifference = msg.lHighPriceDifference;
    out.lLowPriceDifference = msg.lLowPriceDifference;
    out.lLastTradedPriceDifference = msg.lLastTradedPriceDifference;
}

// The legs match in either order, so tokens 5 and 9 match a pair asked for as 9 and 5.
bool SpreadPairMatches(const SPREAD_MBP_DATA& data, int32_t leg1Token, int32_t leg2Token) {
    return (data.lToken1 == leg1Token && data.lToken2 == leg2Token) ||
           (data.lToken1 == leg2Token && data.lToken2 == leg1Token);
}

// Gives CUIHelperThdHdlr a reader that takes the keys of at most the first two records of a
// market-0 broadcast. It passes on token and book type and leaves the auction number out.
void InstallDepthHooks() {
    CUIHelperThdHdlr::SetMbpKeyReaderCM([](const uint8_t* msg, int length, MBP_MATCH_KEY keys[2]) {
        int found = 0;
        for (int i = 0; i < 2; ++i) {
            DEPTH_REQUEST_KEY key{};
            // Stops at the first record that cannot be read: a message of one record fails at
            // index 1 and returns 1, a malformed one returns 0.
            if (!DecodeMbpRecordKey(msg, length, 0, i, key)) break;
            keys[found++] = {key.lToken, key.nBookType};
        }
        return found;
    });
}
