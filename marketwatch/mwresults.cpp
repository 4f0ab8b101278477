#include "marketwatch/mwresults.h"

#include <cstring>
#include <memory>

#include "core/utility.h"
#include "core/wire.h"
#include "core/zpmemorymgr.h"

namespace {
std::atomic<int> g_liveSets{0};
}  // namespace

CMWResultSet* CMWResultSet::Create(int16_t market, int16_t code, int length) {
    g_liveSets.fetch_add(1, std::memory_order_relaxed);
    return new CMWResultSet(market, code, length);
}

CMWResultSet::~CMWResultSet() { g_liveSets.fetch_sub(1, std::memory_order_relaxed); }

CMWResultSet* CMWResultSet::SpreadsOnly() const {
    CMWResultSet* set = Create(m_nMarket, m_nCode, m_nLength);
    if (m_bSpreads) set->MutableSpreads() = m_Spreads;
    return set;
}

void CMWResultSet::Release() const {
    // The receivers only read the set, so the last one to let go sees everything they saw.
    if (m_nHolds.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

int CMWResultSet::LiveCount() { return g_liveSets.load(std::memory_order_relaxed); }

void ReleaseMwDelivery(UINT msg, WPARAM wParam, LPARAM lParam) {
    if ((msg == WM_HOST_DATA || msg == WM_UNDERLYING_DATA) && wParam != 0) MwResultSetOf(wParam)->Release();
    // Never the manager: the pools may have gone before a late queue drops its posts.
    ReleasePoolNode(reinterpret_cast<POOL_NODE*>(lParam));
}

void ReleaseMwDeliveries(UINT, WPARAM wParam, LPARAM) {
    const std::unique_ptr<CMWDeliveries> list(reinterpret_cast<CMWDeliveries*>(wParam));
    if (list == nullptr) return;
    for (const MSG& d : list->items) ReleaseMwDelivery(d.message, d.wParam, d.lParam);
}

namespace mwwire {

bool RecordSpan(const uint8_t* msg, int length, int market, int* first, int* size, int* count) {
    if (msg == nullptr || length < kHostHeaderLength || (market != 0 && market != 1)) return false;
    int16_t code = 0;
    std::memcpy(&code, msg + 10, sizeof code);
    int records = 0;
    int start = kRecordsCM;
    int bytes = 0;
    switch (code) {
    case 7201: bytes = kMarketWatchRecord[market]; break;
    case 7202: bytes = kTickerRecord[market]; break;
    case 7208: bytes = kMbpRecord[market]; break;
    case 7130: {
        int16_t n = 0;
        std::memcpy(&n, msg + kOiCountOffset, sizeof n);
        records = n;
        start = kBody;
        bytes = kOiRecord;
        break;
    }
    default: return false;
    }
    if (code != 7130) {
        if (length < kRecordsCM) return false;
        records = static_cast<int16_t>(ReadBE16(msg + kCountOffset));
    }
    // A count the message cannot hold (or a negative one) marks the whole message as broken.
    if (records < 0 || start + static_cast<int64_t>(records) * bytes > length) return false;
    *first = start;
    *size = bytes;
    *count = records;
    return true;
}

}  // namespace mwwire
