// The store's market data: open interest from the broadcasts, snapshots from refresh answers and
// from the rows the watches save.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "marketwatch/marketwatch_cells.h"
#include "marketwatch/mktwatchdbhandler.h"
#include "marketwatch/mwbursttable.h"
#include "net/networkprotocol.h"
#include "platform/messages.h"
#include "session/appsession.h"

namespace {

using mwcells::HundredthsOf;

constexpr int16_t kOpenInterestBcast = 7130;
constexpr int16_t kMarketWatchBcast = 7201;
constexpr int16_t kTickerBcast = 7202;
constexpr int16_t kMarketWatchAnswer = 1131;

constexpr size_t kHeader = kHostHeaderLength;
constexpr size_t kRecord7130 = 8;
constexpr size_t kRecord7201 = 86;
constexpr size_t kRecord7202 = 26;
constexpr size_t kOpenInterest7201 = 82;
constexpr size_t kAnswerLength = 78;

// Bytes of a message of length that a count of records of size from body offset first needs.
bool CountFits(int count, size_t first, size_t size, size_t length) {
    return count >= 0 && kHeader + first + size * static_cast<size_t>(count) <= length;
}

void LogDropped(int16_t code, int count, size_t length) {
    CUtility::LogApplicationError("Market-watch store: message " + std::to_string(code) + " claims " +
                                  std::to_string(count) + " records in " + std::to_string(length) +
                                  " bytes; dropped");
}

// An open-interest record carrying only what the message says; -1 marks the fields it leaves.
ldb_openinterest_info OpenInterest(int32_t token, int32_t current) {
    ldb_openinterest_info rec{};
    rec.lToken = token;
    rec.lValue8 = -1;
    rec.lValue12 = -1;
    rec.lOpenInterest = current;
    rec.lDayHighOI = -1;
    rec.lDayLowOI = -1;
    rec.lRest[0] = -1;
    rec.lRest[1] = -1;
    return rec;
}

int32_t BE32At(const uint8_t* p) { return static_cast<int32_t>(ReadBE32(p)); }

// The count at body offset 0 of a message whose records of size follow it; 0 (logged) when the
// message holds fewer records than it claims.
int BodyRecords(int16_t code, const uint8_t* msg, size_t length, size_t size) {
    const int count = length >= kHeader + 2 ? static_cast<int16_t>(ReadBE16(msg + kHeader)) : -1;
    if (CountFits(count, 2, size, length)) return count;
    LogDropped(code, count, length);
    return 0;
}

// The open interest a burst of broadcasts brings, one record a token, written in one batch: the
// first record of the token (which makes a missing one as that message would have), carrying the
// last value and the last day's range of the burst, which is what writing them one by one leaves.
// The store's thread keeps one from burst to burst (Begin), so that a busy burst allocates nothing.
class OpenInterestBurst {
public:
    void Begin() {
        m_Records.clear();
        m_At.Begin();
    }
    void Add(const ldb_openinterest_info& rec, int dayRange) {
        size_t& at = m_At.At(static_cast<uint32_t>(rec.lToken));
        if (at == 0) {
            m_Records.push_back({rec, dayRange});
            at = m_Records.size();  // one past the record: 0 is a token new to the burst
            return;
        }
        Merged& m = m_Records[at - 1];
        m.rec.lOpenInterest = rec.lOpenInterest;
        if (dayRange) {
            m.rec.lDayHighOI = rec.lDayHighOI;
            m.rec.lDayLowOI = rec.lDayLowOI;
            m.dayRange = 1;
        }
    }
    // All or none.
    void Write() const {
        CRazeVuroDB* db = gApp.m_pDB;
        if (db == nullptr || m_Records.empty()) return;
        if (db->BeginWriteBatch(LDB_COMMON) != LDB_OK) {
            CUtility::LogApplicationError("Market-watch store: no write batch for the open interest of " +
                                          std::to_string(m_Records.size()) + " contracts");
            return;
        }
        for (const Merged& m : m_Records) db->UpdateOpenInterest(m.rec.lToken, &m.rec, m.dayRange);
        if (db->EndWriteBatch(LDB_COMMON) != LDB_OK)
            CUtility::LogApplicationError("Market-watch store: open interest of " + std::to_string(m_Records.size()) +
                                          " contracts not stored");
    }

private:
    struct Merged {
        ldb_openinterest_info rec;
        int dayRange;
    };
    std::vector<Merged> m_Records;
    CMwBurstTable<size_t> m_At;
};

// What the store's thread takes a burst with, kept from burst to burst: the posts and the open
// interest. A burst taken inside another's handling (never expected) makes its own.
struct StoreBurst {
    std::vector<MSG> posts;
    OpenInterestBurst openInterest;
    bool busy = false;
};
thread_local StoreBurst tKept;

// The burst the store's thread is taking (null between bursts).
thread_local OpenInterestBurst* tBurst = nullptr;

// Gives the records of one message to the burst being taken, or writes them in one batch.
template <typename EachRecord>
void WriteOpenInterestBatch(int16_t, int count, EachRecord each) {
    if (count == 0) return;
    OpenInterestBurst own;
    OpenInterestBurst& burst = tBurst != nullptr ? *tBurst : own;
    for (int i = 0; i < count; ++i) each(burst, i);
    if (tBurst == nullptr) own.Write();
}

template <typename T>
void PutAt(ldb_watch_info& rec, size_t offset, T value) {
    std::memcpy(reinterpret_cast<uint8_t*>(&rec) + offset, &value, sizeof value);
}

void PutText(ldb_watch_info& rec, size_t offset, size_t width, const std::string& text) {
    auto* at = reinterpret_cast<uint8_t*>(&rec) + offset;
    std::memset(at, 0, width);
    std::memcpy(at, text.data(), std::min(text.size(), width - 1));
}

// A cell's whole number; 0 for an empty or unreadable cell.
int32_t WholeOf(const std::string& text) { return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)); }

int16_t MoneyIndicator(const std::string& text) {
    if (text.empty()) return 0;
    if (text == "ITM") return 1;
    if (text == "OTM") return 3;
    return 2;
}

}  // namespace

LRESULT CMktWatchDBHandler::OnHostData(WPARAM wParam, LPARAM lParam) {
    // The rest of the burst comes along: each token's open interest is written once, in one batch.
    static constexpr size_t kMostMessages = 2048;
    static constexpr UINT kHostData[] = {WM_HOST_DATA};
    StoreBurst own;
    StoreBurst& taking = tKept.busy ? own : tKept;
    taking.busy = true;
    std::vector<MSG>& burst = taking.posts;
    burst.assign(1, MSG{GetSafeHwnd(), WM_HOST_DATA, wParam, lParam, 0});
    platform::TakeLeadingPosts(GetSafeHwnd(), kHostData, 1, burst, kMostMessages);
    OpenInterestBurst& openInterest = taking.openInterest;
    openInterest.Begin();
    OpenInterestBurst* const outer = std::exchange(tBurst, &openInterest);
    CUtility& util = gApp.m_Utility;
    for (const MSG& m : burst) {
        const void* data = nullptr;
        if (util.LockMessage(m.lParam, &data, 1) && data != nullptr) {
            // Read only: the node is every routed window's.
            const auto* msg = static_cast<const uint8_t*>(data);
            const int capacity = GetPoolNodeCapacity(reinterpret_cast<const POOL_NODE*>(m.lParam));
            const size_t length = std::min<size_t>(HIWORD(m.wParam), static_cast<size_t>(std::max(capacity, 0)));
            const int market = static_cast<int>(m.wParam & 0xFF);
            if (length >= kHeader) {
                switch (HostField16(msg, 10)) {
                case kOpenInterestBcast: StoreOpenInterest7130(msg, length); break;
                case kMarketWatchBcast:
                    if (market == 1) StoreOpenInterest7201(msg, length);
                    break;
                case kTickerBcast:
                    if (market == 1) StoreOpenInterest7202(msg, length);
                    break;
                case kMarketWatchAnswer:
                    if (market == 1) StoreRefreshAnswer(msg, length);
                    break;
                default: break;
                }
            }
        }
        util.ReleaseMessage(m.lParam, 1);
    }
    tBurst = outer;
    openInterest.Write();
    taking.busy = false;
    return 1;
}

// The count is the header's field at 12, already in host order; 8-byte records from the body.
void CMktWatchDBHandler::StoreOpenInterest7130(const uint8_t* msg, size_t length) {
    const int count = HostField16(msg, 12);
    if (!CountFits(count, 0, kRecord7130, length)) return LogDropped(kOpenInterestBcast, count, length);
    const uint8_t* records = msg + kHeader;
    WriteOpenInterestBatch(kOpenInterestBcast, count, [&](OpenInterestBurst& burst, int i) {
        const uint8_t* r = records + kRecord7130 * static_cast<size_t>(i);
        burst.Add(OpenInterest(BE32At(r), BE32At(r + 4)), 0);
    });
}

// The record's open interest is both the reference and the current value.
void CMktWatchDBHandler::StoreOpenInterest7201(const uint8_t* msg, size_t length) {
    const int count = BodyRecords(kMarketWatchBcast, msg, length, kRecord7201);
    const uint8_t* records = msg + kHeader + 2;
    WriteOpenInterestBatch(kMarketWatchBcast, count, [&](OpenInterestBurst& burst, int i) {
        const uint8_t* r = records + kRecord7201 * static_cast<size_t>(i);
        ldb_openinterest_info rec = OpenInterest(BE32At(r), BE32At(r + kOpenInterest7201));
        rec.lValue8 = rec.lOpenInterest;
        burst.Add(rec, 0);
    });
}

// Ticker records: current open interest at 14, the day's high at 18 and low at 22.
void CMktWatchDBHandler::StoreOpenInterest7202(const uint8_t* msg, size_t length) {
    const int count = BodyRecords(kTickerBcast, msg, length, kRecord7202);
    const uint8_t* records = msg + kHeader + 2;
    WriteOpenInterestBatch(kTickerBcast, count, [&](OpenInterestBurst& burst, int i) {
        const uint8_t* r = records + kRecord7202 * static_cast<size_t>(i);
        ldb_openinterest_info rec = OpenInterest(BE32At(r), BE32At(r + 14));
        rec.lDayHighOI = BE32At(r + 18);
        rec.lDayLowOI = BE32At(r + 22);
        burst.Add(rec, 1);
    });
}

void CMktWatchDBHandler::StoreRefreshAnswer(const uint8_t* msg, size_t length) {
    if (length < kAnswerLength) return LogDropped(kMarketWatchAnswer, 1, length);
    if (HostField16(msg, 12) != 0) return;  // the host refused the refresh
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return;
    const uint8_t* b = msg + kHeader;
    ldb_watch_info snap{};
    const int32_t token = BE32At(b);
    const auto kind = static_cast<int16_t>(ReadBE16(b + 4));
    snap.lToken = token;
    snap.iBookType = kind;
    PutAt<int16_t>(snap, 40, static_cast<int16_t>(ReadBE16(b + 6)));
    PutAt<char>(snap, 42, (b[8] & 0x20) ? '#' : ' ');
    PutAt<char>(snap, 43, (b[8] & 0x10) ? '#' : ' ');
    PutAt<int32_t>(snap, 48, BE32At(b + 10));
    PutAt<int32_t>(snap, 52, BE32At(b + 14));
    PutAt<int32_t>(snap, 56, BE32At(b + 18));
    PutAt<int32_t>(snap, 60, BE32At(b + 22));
    PutAt<int32_t>(snap, 64, BE32At(b + 26));
    PutAt<int32_t>(snap, 72, BE32At(b + 34));
    int16_t status = 0;
    db->WriteWatchRowWithMarketData(token, kind, 0, &snap, &status, 1, 0, 1);
}

// ---- snapshots of saved rows ----

MW_MARKET_SNAPSHOT CMktWatchDBHandler::SnapshotFromRow(const MW_SAVED_ROW& row) {
    ldb_watch_info snap{};
    const auto cell = [&](size_t column) -> const std::string& {
        static const std::string empty;
        return column < row.cells.size() ? row.cells[column] : empty;
    };
    const int kind = row.Kind();
    snap.lToken = row.lToken;
    snap.iBookType = static_cast<int16_t>(kind);
    PutText(snap, 8, 7, cell(0));
    PutText(snap, 15, 11, cell(1));
    PutAt<int16_t>(snap, 40, static_cast<int16_t>((row.lKindWord >> 4) & 0xF));
    PutAt<int32_t>(snap, 48, WholeOf(cell(9)));
    PutAt<int32_t>(snap, 52, HundredthsOf(cell(11)));
    PutAt<int32_t>(snap, 56, WholeOf(cell(14)));
    PutAt<int32_t>(snap, 60, HundredthsOf(cell(12)));
    PutAt<int32_t>(snap, 64, HundredthsOf(cell(15)));
    PutAt<int32_t>(snap, 76, WholeOf(cell(21)));
    PutAt<int32_t>(snap, 96, HundredthsOf(cell(27)));
    PutAt<int32_t>(snap, 100, HundredthsOf(cell(28)));
    if (kind == 5 || kind == 7) {
        // Two-leg rows: the contract text of column 2, the second token and the spread.
        PutText(snap, 164, 16, cell(2));
        snap.lFurther = row.lSecondKey;
        PutAt<int32_t>(snap, 152, cell(19).empty() ? INT32_MAX : HundredthsOf(cell(19)));
        return snap;
    }
    PutText(snap, 29, 3, cell(4));
    PutAt<int32_t>(snap, 36, HundredthsOf(cell(3)));
    PutAt<char>(snap, 44, cell(22).empty() ? ' ' : cell(22)[0]);
    PutAt<int32_t>(snap, 72, WholeOf(cell(25)));
    PutAt<int16_t>(snap, 84, static_cast<int16_t>(HundredthsOf(cell(23))));
    PutAt<int16_t>(snap, 86, MoneyIndicator(cell(20)));
    PutAt<int32_t>(snap, 104, HundredthsOf(cell(24)));
    PutAt<int32_t>(snap, 144, HundredthsOf(cell(29)));
    // The implied volatility (hundredths of a percent) in the record's free word after the carry,
    // so that a reloaded option shows it; an older record holds 0 there.
    PutAt<int32_t>(snap, kSnapshotImpliedVolatility, HundredthsOf(cell(30)));
    return snap;
}
