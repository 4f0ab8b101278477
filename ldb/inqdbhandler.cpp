/*
 * Turns host broadcasts that arrive as window messages into rows of the local database.
 * OnHostMessage locks the pooled message, checks its length and error word, and picks a Store
 * method by market and code; that method converts the big-endian body into a record and hands it
 * to the database object. 7208 messages go through StoreBatch7208 instead, which takes up to four
 * from the queue inside one transaction and reads both entry forms through layout tables. The
 * message block is released after its last read, by the batch for 7208 and by OnHostMessage
 * otherwise.
 */
#include "ldb/inqdbhandler.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "session/appsession.h"

namespace {
// The inquiry store is written on thread 4 and read by the inquiry helpers on the main thread.
std::atomic<bool> gInqStoredMarket0Mbp{false};
}  // namespace

namespace {
constexpr int kHeaderSize = 40;
constexpr int kMaxBatch = 4;
constexpr size_t kEntry0 = 192;  // market-by-price entry of market 0 (16-bit tokens)
constexpr size_t kEntry1 = 214;  // market-by-price entry of market 1 (32-bit tokens)
// A market-1 7200 is the 430-byte form: the price levels (120 bytes at 276), then the trailer.
constexpr size_t k7200Length = 430;
// The trailer runs without gaps: 276 + 120 = 396, two 8-byte totals to 412, the 2-byte flags to
// 414, then four 4-byte prices to 430.
constexpr size_t k7200TotalBuy = 396;
constexpr size_t k7200TotalSell = 404;
constexpr size_t k7200Flags = 412;
constexpr size_t k7200Prices = 414;  // closing, open, high, low

// The cast restores the sign: bytes FF FE give -2, not 65534.
int16_t BE16(const uint8_t* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }
// Each byte is widened to unsigned before its shift, so a first byte of 0x80 or more does not
// shift into the sign bit of an int.
int32_t BE32(const uint8_t* p) {
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
}
// An 8-byte number of the host, into the PC's order.
void BE64To(uint8_t* out, const uint8_t* p) {
    // Reverses the bytes, so out and p must not overlap: the first half written would destroy
    // bytes still to be read.
    for (int i = 0; i < 8; ++i) out[i] = p[7 - i];
}
// Header fields are already in the PC's order, so they are copied without swapping; memcpy avoids
// an unaligned read.
int16_t Header16(const uint8_t* msg, size_t offset) {
    int16_t v;
    std::memcpy(&v, msg + offset, 2);
    return v;
}
// The type of value decides how many bytes are written, so pass exactly the width of the field: a
// BE16 result fills 2 bytes, a BE32 result 4. There is no bounds check.
template <typename T>
void Put(uint8_t* out, size_t offset, T value) {
    std::memcpy(out + offset, &value, sizeof value);
}

CRazeVuroDB* Db() { return GetAppSession().m_pDB; }

// The length a posted message claims, cut to the pool block that holds it.
size_t HeldLength(WPARAM wParam, LPARAM lParam) {
    const int capacity = GetPoolNodeCapacity(reinterpret_cast<const POOL_NODE*>(lParam));
    // The high word of wParam is the claimed length. A negative capacity counts as 0, because
    // converted to size_t it would become a huge limit.
    return std::min<size_t>(HIWORD(wParam), static_cast<size_t>(std::max(capacity, 0)));
}

// Bit 0x40 wins over 0x80, so 0xC0 still gives '-'. The status is a small number, not a digit
// character: 0x30 gives 3, 0x20 gives 1, 0x10 gives 2.
void ApplyFlags(ldb_market_info& rec, int16_t flags) {
    rec.cSignChar = (flags & 0x40) ? '-' : (flags & 0x80) ? '+' : ' ';
    const bool a = (flags & 0x20) != 0, b = (flags & 0x10) != 0;
    rec.cStatusCode = static_cast<char>(a && b ? 3 : a ? 1 : b ? 2 : 0);
}

int32_t MarketAuction(int16_t marketType, int16_t auction) { return PackMarketAuction(marketType, auction); }

int32_t StoreTime() { return static_cast<int32_t>(GetAppSession().m_Clock.GetCurrentTime() & 0xFFFFFFFF); }

// The entries of a 7208; -1 when its count claims more than the received bytes hold: the
// message is dropped whole (logged), as every other reader of it drops it.
int EntriesWithin(const uint8_t* msg, size_t msgLen, size_t entrySize) {
    // Must come before the subtraction below, which is unsigned and would wrap for a shorter
    // message.
    if (msgLen < kHeaderSize + 2) return -1;
    const int count = BE16(msg + kHeaderSize);
    if (count < 0) return -1;
    // Whole entries only: 426 bytes of market 0 leave 384 after the header and count, so 2 entries
    // fit and a count of 3 is refused.
    const size_t fit = (msgLen - kHeaderSize - 2) / entrySize;
    if (static_cast<size_t>(count) > fit) {
        CUtility::LogApplicationError("Market by price broadcast of " + std::to_string(msgLen) + " bytes claims " +
                                      std::to_string(count) + " entries; not stored");
        return -1;
    }
    return count;
}

void LogShort(const char* what, size_t msgLen) {
    CUtility::LogApplicationError(std::string("Short ") + what + " broadcast of " + std::to_string(msgLen) +
                                  " bytes not stored");
}

// The database object for a message that needs at least need bytes; null when there is none or
// the message is shorter (logged).
CRazeVuroDB* DbFor(const char* what, size_t msgLen, size_t need) {
    CRazeVuroDB* db = Db();
    if (db == nullptr) return nullptr;
    if (msgLen < need) {
        LogShort(what, msgLen);
        return nullptr;
    }
    return db;
}
}  // namespace

CInqDBHandler::~CInqDBHandler() {
    // The session may be gone before this window at shutdown, so it is asked for only while it
    // exists.
    if (m_bRegistered && SessionExists()) GetAppSession().UnregisterWindow(WT_INQUIRY_DB_HANDLER, this);
}

BOOL CInqDBHandler::Create() {
    if (!CreateHidden("InqDBHandler")) return FALSE;
    // A refused registration does not fail Create; the flag stays false and the destructor then
    // leaves the window table alone.
    m_bRegistered = GetAppSession().RegisterWindow(WT_INQUIRY_DB_HANDLER, this) >= 0;
    return TRUE;
}

LRESULT CInqDBHandler::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOST_DATA) return OnHostMessage(wParam, lParam);
    return CWnd::WindowProc(msg, wParam, lParam);
}

LRESULT CInqDBHandler::OnHostMessage(WPARAM wParam, LPARAM lParam) {
    CUtility& util = GetAppSession().m_Utility;
    const void* data = nullptr;
    if (!util.LockMessage(lParam, &data, 1) || data == nullptr) {
        util.ReleaseMessage(lParam, 1);
        return 0;
    }
    const auto* msg = static_cast<const uint8_t*>(data);
    const size_t msgLen = HeldLength(wParam, lParam);
    const int market = static_cast<int>(wParam & 0xFF);
    // Must precede the reads of the code at 10 and the error word at 12.
    if (msgLen < kHeaderSize) {
        LogShort("host", msgLen);
        util.ReleaseMessage(lParam, 1);
        return 0;
    }
    const int16_t code = Header16(msg, 10);
    if (Header16(msg, 12) != 0) {
        std::string text;
        // The text is built while the block is still held, since msg points into it; the block is
        // released before the box is shown.
        CUtility::GetHostErrorTextString(msg, text, market, FALSE, msgLen);
        util.ReleaseMessage(lParam, 1);
        CUtility::ShowMessageBox(this, 0, MB_ICONWARNING, 0, text.c_str());
        return 0;
    }
    // The batch releases this message itself, so the release at the end must not be reached for a
    // 7208.
    if (code == 7208) return StoreBatch7208(wParam, lParam, msg, msgLen);
    // Starts as success, so a code with no case here, or one from a market other than 1, is
    // reported as taken.
    int ok = 1;
    if (market == 1) {
        switch (code) {
        case 7211: ok = Store7211(msg, msgLen); break;
        case 7214: ok = Store7214(msg, msgLen); break;
        case 6581: ok = Store6581(msg, msgLen); break;
        case 7200: ok = Store7200(msg, msgLen); break;
        default: break;
        }
    }
    util.ReleaseMessage(lParam, 1);
    return ok ? 1 : 0;
}

// Up to four consecutive 7208 messages of this window's queue in one transaction and one lock.
int CInqDBHandler::StoreBatch7208(WPARAM wParam, LPARAM lParam, const uint8_t* msg, size_t msgLen) {
    CUtility& util = GetAppSession().m_Utility;
    CRazeVuroDB* db = Db();
    if (db == nullptr) {
        util.ReleaseMessage(lParam, 1);
        return 0;
    }
    db->BeginTransaction(-1);
    // Every lock of the batch before its first write: the securities' status is rewritten too.
    if (db->LDBRecLock(ldbrec::kMarketInfo, "w", -1) != 0 || db->LDBRecLock(ldbrec::kSecurity, "w", -1) != 0) {
        db->AbortTransaction(-1);
        util.ReleaseMessage(lParam, 1);
        return 0;
    }
    int stored = 0;
    int result = 1;
    // Each pass stores the current message, releases it, then looks for a next one to carry on
    // with.
    for (;;) {
        const int market = static_cast<int>(wParam & 0xFF);
        // A 7208 of another market is stored nowhere but still counts as taken.
        const int ok = market == 0 ? Store7208Market0(msg, msgLen) : market == 1 ? Store7208Market1(msg, msgLen) : 1;
        util.ReleaseMessage(lParam, 1);
        // The batch ends at the first failure, yet EndTransaction still runs below;
        // AbortTransaction is used only when a lock was refused.
        if (!ok) {
            result = 0;
            break;
        }
        if (++stored == kMaxBatch) break;
        // The next message waiting for this window, looked at in place. Messages sent to this
        // thread wait until the batch ends: run here, under the common database's locks, their
        // handlers would take the user's database's locks out of order.
        MSG next{};
        // No message filter is given, so a different posted message at the front ends the batch
        // rather than being overtaken by a later 7208.
        if (!PeekMessage(&next, GetSafeHwnd(), 0, 0, PM_NOREMOVE | PM_QS_POSTMESSAGE) || next.message != WM_HOST_DATA)
            break;
        const void* peeked = nullptr;
        if (!util.LockMessage(next.lParam, &peeked, 1) || peeked == nullptr) break;
        // The same length, code and error tests as in OnHostMessage, which this message bypasses
        // if the batch takes it.
        const auto* p = static_cast<const uint8_t*>(peeked);
        if (HeldLength(next.wParam, next.lParam) < kHeaderSize || Header16(p, 10) != 7208 || Header16(p, 12) != 0)
            break;
        // Removed only after passing the tests; one that fails them stays queued and reaches
        // OnHostMessage in its turn.
        if (!PeekMessage(&next, GetSafeHwnd(), 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE)) break;
        wParam = next.wParam;
        lParam = next.lParam;
        msg = p;
        msgLen = HeldLength(wParam, lParam);
    }
    db->EndTransaction(-1);
    if (m_BatchSizes.size() == kKeptBatchSizes) m_BatchSizes.erase(m_BatchSizes.begin());
    // The message that failed is counted too: two stored and a third failing gives 3.
    m_BatchSizes.push_back(stored + (result ? 0 : 1));
    m_nTakenInBatches += m_BatchSizes.back();
    return result;
}

namespace {
// Where the fields of a market-by-price entry sit, for each market's entry layout.
struct MbpLayout {
    // Offsets count from the start of the entry. netChange and closing each mark the first of four
    // consecutive 32-bit fields, and valuesFtoI an array of four.
    size_t size;
    bool longToken;
    size_t marketType, status, volume, ltp, netIndicator, netChange, closing, bcastAuction, typeCode, side, valuesFtoI,
        flags, depth, depthStride, depthBytes, buyFlag, sellFlag, totalBuy, totalSell;
};
// The depth ends where the side flags begin: 54 + 10 * 10 = 154. The closing price group ends the
// entry: 176 + 16 = 192.
constexpr MbpLayout kMbpMarket0{.size = kEntry0, .longToken = false, .marketType = 2, .status = 4, .volume = 6,
                                .ltp = 10, .netIndicator = 14, .netChange = 16, .closing = 176, .bcastAuction = 32,
                                .typeCode = 34, .side = 36, .valuesFtoI = 38, .flags = 174, .depth = 54,
                                .depthStride = 10, .depthBytes = 10, .buyFlag = 154, .sellFlag = 156,
                                .totalBuy = 158, .totalSell = 166};
// The wider token moves everything up by 2 and the 12-byte levels add 20 more after the depth,
// which makes the 22 bytes between the two entry sizes.
constexpr MbpLayout kMbpMarket1{.size = kEntry1, .longToken = true, .marketType = 4, .status = 6, .volume = 8,
                                .ltp = 12, .netIndicator = 16, .netChange = 18, .closing = 198, .bcastAuction = 34,
                                .typeCode = 36, .side = 38, .valuesFtoI = 40, .flags = 196, .depth = 56,
                                .depthStride = 12, .depthBytes = 12, .buyFlag = 176, .sellFlag = 178,
                                .totalBuy = 180, .totalSell = 188};

ldb_market_info PictureFromEntry(const uint8_t* e, const MbpLayout& l, int32_t token) {
    // Zeroed first, so what an entry does not carry is stored as 0, such as the order entries and
    // the last bytes of each depth slot for market 0's 10-byte levels.
    ldb_market_info rec{};
    rec.lToken = token;
    rec.iMarketType = BE16(e + l.marketType);
    rec.VolTradedToday = BE32(e + l.volume);
    rec.LastTradedPrice = BE32(e + l.ltp);
    rec.iTradingStatus = BE16(e + l.status);
    rec.cNetChangeIndicator = static_cast<char>(e[l.netIndicator]);
    rec.cSecondIndicator = ' ';
    rec.lNetChange = BE32(e + l.netChange);
    rec.LastTradeQty = BE32(e + l.netChange + 4);
    rec.lLastTradeTime = BE32(e + l.netChange + 8);
    rec.lAverageTradePrice = BE32(e + l.netChange + 12);
    rec.ClosingPrice = BE32(e + l.closing);
    rec.OpenPrice = BE32(e + l.closing + 4);
    rec.HighPrice = BE32(e + l.closing + 8);
    rec.LowPrice = BE32(e + l.closing + 12);
    rec.iBcastAuctionNumber = BE16(e + l.bcastAuction);
    rec.cTypeCodeLetter = CUtility::TypeCodeToLetter(BE16(e + l.typeCode));
    // Only 1 gives 'B'; any other value, 0 included, gives 'S'.
    rec.cSideLetter = BE16(e + l.side) == 1 ? 'B' : 'S';
    for (int i = 0; i < 4; ++i) rec.lMarketValuesFtoI[i] = BE32(e + l.valuesFtoI + 4 * i);
    ApplyFlags(rec, BE16(e + l.flags));
    // Depth stays in the broadcast's byte order (market 0's entries have no flag field).
    for (int i = 0; i < 10; ++i) std::memcpy(rec.Depth[i], e + l.depth + l.depthStride * i, l.depthBytes);
    // Tradable contracts carry no side flags.
    rec.iBuySideFlag = token > 1000 ? int16_t(0) : BE16(e + l.buyFlag);
    // The limit is exclusive: token 1000 keeps its flags, 1001 gets 0 for both sides.
    rec.iSellSideFlag = token > 1000 ? int16_t(0) : BE16(e + l.sellFlag);
    BE64To(rec.TotalBuyQty, e + l.totalBuy);
    BE64To(rec.TotalSellQty, e + l.totalSell);
    rec.lStoreTime = StoreTime();
    return rec;
}

// Stores every entry of a 7208 inside the batch's transaction; an unknown token stops it.
int StoreMbpEntries(const uint8_t* msg, size_t msgLen, const MbpLayout& l) {
    CRazeVuroDB* db = Db();
    const int count = EntriesWithin(msg, msgLen, l.size);
    // A count of 0 is not an error: the loop is skipped and the message counts as stored.
    if (db == nullptr || count < 0) return 0;
    for (int n = 0; n < count; ++n) {
        // The 2-byte count sits between header and entries, so market 0's second entry starts at
        // 40 + 2 + 192 = 234.
        const uint8_t* e = msg + kHeaderSize + 2 + l.size * static_cast<size_t>(n);
        const int32_t token = l.longToken ? BE32(e) : BE16(e);
        // Entries before the unknown token have already been written by then; those after it are
        // not looked at.
        if (db->IsSecurityValid(token, 1) != 0) return 0;
        // Only market 1 rewrites the security's status here, which is why the batch also locks the
        // security records for writing.
        if (l.longToken) db->UpdateSecurityInfo(token, BE16(e + l.marketType), BE16(e + l.status));
        const ldb_market_info rec = PictureFromEntry(e, l, token);
        if (db->UpdateMktInfo(token, MarketAuction(rec.iMarketType, rec.iBcastAuctionNumber), &rec, 0) != 0) return 0;
    }
    return 1;
}
}  // namespace

int CInqDBHandler::Store7208Market0(const uint8_t* msg, size_t msgLen) {
    const int stored = StoreMbpEntries(msg, msgLen, kMbpMarket0);
    if (stored) gInqStoredMarket0Mbp.store(true);
    return stored;
}

bool CInqDBHandler::HasStoredMarket0Mbp() { return gInqStoredMarket0Mbp.load(); }
void CInqDBHandler::ClearStoredMarket0Mbp() { gInqStoredMarket0Mbp.store(false); }

int CInqDBHandler::Store7208Market1(const uint8_t* msg, size_t msgLen) { return StoreMbpEntries(msg, msgLen, kMbpMarket1); }

int CInqDBHandler::Store7200(const uint8_t* msg, size_t msgLen) {
    CRazeVuroDB* db = DbFor("market by order", msgLen, k7200Length);
    if (db == nullptr) return 0;
    // Fields up to the order entries are read from the body's start, the trailer from the
    // message's start. The first 56 body bytes are laid out like a market-1 entry of 7208.
    const uint8_t* b = msg + kHeaderSize;
    const int32_t token = BE32(b);
    if (db->IsSecurityValid(token) != 0) return 0;
    ldb_market_info rec{};
    rec.lToken = token;
    rec.iMarketType = BE16(b + 4);
    rec.VolTradedToday = BE32(b + 8);
    rec.LastTradedPrice = BE32(b + 12);
    rec.iTradingStatus = BE16(b + 6);
    rec.cNetChangeIndicator = static_cast<char>(b[16]);
    rec.cSecondIndicator = ' ';
    rec.lNetChange = BE32(b + 18);
    rec.LastTradeQty = BE32(b + 22);
    rec.lLastTradeTime = BE32(b + 26);
    rec.lAverageTradePrice = BE32(b + 30);
    rec.ClosingPrice = BE32(msg + k7200Prices);
    rec.OpenPrice = BE32(msg + k7200Prices + 4);
    rec.HighPrice = BE32(msg + k7200Prices + 8);
    rec.LowPrice = BE32(msg + k7200Prices + 12);
    rec.iBcastAuctionNumber = BE16(b + 34);
    rec.cTypeCodeLetter = CUtility::TypeCodeToLetter(BE16(b + 36));
    rec.cSideLetter = BE16(b + 38) == 1 ? 'B' : 'S';
    for (int i = 0; i < 4; ++i) rec.lMarketValuesFtoI[i] = BE32(b + 40 + 4 * i);
    ApplyFlags(rec, BE16(msg + k7200Flags));
    // Ten order entries of 18 bytes, kept in the host's byte order. They start at 40 + 56 = 96 in
    // the message and end at 276, where the price levels begin.
    for (int i = 0; i < 10; ++i) std::memcpy(rec.OrderEntries[i], b + 56 + 18 * i, 18);
    BE64To(rec.TotalBuyQty, msg + k7200TotalBuy);
    BE64To(rec.TotalSellQty, msg + k7200TotalSell);
    return db->UpdateMktInfoOnMBOUpdt(token, MarketAuction(rec.iMarketType, rec.iBcastAuctionNumber), &rec) == 0 ? 1
                                                                                                                    : 0;
}

int CInqDBHandler::Store6581(const uint8_t* msg, size_t msgLen) {
    // 76 bytes cover the token at 40 and the auction number at 72.
    CRazeVuroDB* db = DbFor("auction status", msgLen, 76);
    if (db == nullptr) return 0;
    const int32_t token = BE32(msg + 40);
    const int16_t auction = BE16(msg + 72);
    // The market type is fixed at 7 for the key; the whole message goes along, as no record is
    // built here.
    return db->UpdateMktInfoAuctionStatus(token, MarketAuction(7, auction), msg, msgLen) == 0 ? 1 : 0;
}

int CInqDBHandler::Store7211(const uint8_t* msg, size_t msgLen) {
    CRazeVuroDB* db = DbFor("spread market", msgLen, 204);
    if (db == nullptr) return 0;
    // The row is laid out by byte offset in a zeroed buffer, so the gaps, such as 20 to 23 and the
    // two bytes after each 16-bit level field, are stored as 0.
    uint8_t r[sizeof(ldb_spdmarket_info)] = {};
    const int32_t token1 = BE32(msg + 40), token2 = BE32(msg + 44);
    Put(r, 0, token1);
    Put(r, 4, token2);
    Put(r, 8, BE16(msg + 48));
    Put(r, 10, BE16(msg + 50));
    // Milliseconds since Windows started, unlike StoreTime; the value wraps after about 49.7 days.
    Put(r, 12, static_cast<int32_t>(GetTickCount()));
    Put(r, 16, BE32(msg + 56));
    BE64To(r + 24, msg + 60);
    // A 10-byte level becomes a 12-byte one. For i = 1 the buy level at 78 goes to 44, 48 and 52;
    // the sell levels start at 32 + 60 = 92.
    for (int i = 0; i < 5; ++i) {
        const uint8_t* buy = msg + 68 + 10 * i;
        const uint8_t* sell = msg + 118 + 10 * i;
        Put(r, 32 + 12 * i, BE16(buy));
        Put(r, 36 + 12 * i, BE32(buy + 2));
        Put(r, 40 + 12 * i, BE32(buy + 6));
        Put(r, 92 + 12 * i, BE16(sell));
        Put(r, 96 + 12 * i, BE32(sell + 2));
        Put(r, 100 + 12 * i, BE32(sell + 6));
    }
    BE64To(r + 152, msg + 168);
    BE64To(r + 160, msg + 176);
    // The value at 200 goes in front of the four at 184, so these fields change order between
    // message and row.
    Put(r, 168, BE32(msg + 200));
    for (int i = 0; i < 4; ++i) Put(r, 172 + 4 * i, BE32(msg + 184 + 4 * i));
    ldb_spdmarket_info rec;
    std::memcpy(&rec, r, sizeof rec);
    return db->UpdateSpdMktInfo(token1, token2, &rec) == 0 ? 1 : 0;
}

int CInqDBHandler::Store7214(const uint8_t* msg, size_t msgLen) {
    CRazeVuroDB* db = DbFor("CCIL market", msgLen, 254);
    if (db == nullptr) return 0;
    const int32_t token = BE32(msg + 40);
    ldb_asset_info asset{};
    // A token without an asset row is refused before anything is written; the row read here is
    // passed on below with just its two prices changed.
    if (db->GetAssetInfoFromDB(token, &asset) != 0) return 0;
    ldb_ccilmarket_info rec{};
    rec.lToken = token;
    for (int i = 0; i < 10; ++i) {
        static constexpr int kTo[5] = {0, 4, 8, 16, 20};
        // The fourth value goes to 16, not 12, so bytes 12 to 15 of each entry stay 0. The values
        // keep the host's byte order, while the two prices below are converted.
        for (int v = 0; v < 5; ++v) std::memcpy(rec.DepthEntries[i] + kTo[v], msg + 54 + 20 * i + 4 * v, 4);
    }
    asset.lAskPrice = BE32(msg + 54 + 4);
    asset.lBidPrice = BE32(msg + 54 + 100 + 4);
    // The asset prices are written first, and a failure there leaves the CCIL picture untouched.
    if (db->WriteBidAskPriceFromCCILMBP(asset) != 0) return 0;
    return db->UpdateCCILMktInfo(token, &rec) == 0 ? 1 : 0;
}
