// The broadcast results on thread 5: each market-data broadcast routed to the handler is read
// where it lies (header in host order, body in wire order, never changed: the node is every
// routed window's), its rows are built once into one result set, and the set and the node are
// handed, one hold each, to the market watches and the option chain that need them.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/clamp32.h"
#include "core/poolnode.h"
#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "ldb/securityfields.h"
#include "marketwatch/mktwatchthrdhndlr.h"
#include "net/networkprotocol.h"
#include "platform/messages.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {

constexpr int kWatchCount = 5;
constexpr int kBody = mwwire::kBody;
constexpr int32_t kFirstCOToken = 1001;
constexpr int32_t kLastCMToken = 1000;

int32_t Be32(const uint8_t* p) { return static_cast<int32_t>(ReadBE32(p)); }
int16_t Be16(const uint8_t* p) { return static_cast<int16_t>(ReadBE16(p)); }

// Bytes a one-record message must hold for the fields read of it here.
int NeededLength(int16_t code, int market) {
    switch (code) {
    case 7200: return kBody + (market == 0 ? 358 : 16);
    case 7211: return kBody + 88;
    case 7213: return kBody + 16;
    case 7214: return kBody + 4;
    case 1131: return mwwire::kMarketWatchRespLength;
    default: return kBody;
    }
}

double PercentChange(int32_t last, int32_t close) {
    if (close == 0) return 0;
    return (static_cast<double>(last) - close) / std::fabs(static_cast<double>(close)) * 100.0;
}

// 7200's market type to a row's market kind; -1: no row.
int KindOfMarketType(int16_t type) {
    switch (type) {
    case 1: case 2: return 1;
    case 5: return 2;
    case 6: return 3;
    case 7: return 4;
    default: return -1;
    }
}

// The security's status in the row's kind and whether today lies in its dated period.
bool ReadSecurityState(int32_t token, int kind, int32_t today, CMWThrdHndResult& row) {
    CRazeVuroDB* db = gApp.m_pDB;
    ldb_security_info s{};
    if (db == nullptr || db->GetSecurityByToken(token, &s) != 0) return false;
    if (kind >= 1 && kind <= 4) row.iSecurityStatus = s.MarketTypes[kind - 1].iStatus;
    row.iInPeriod = secfield::InDatedPeriod(s, today) ? 1 : 0;
    return true;
}

void FillSpreadResult(const MW_LEG_PAIR& pair, bool ratios, CMWThrdHndSpdResult& out) {
    SPREAD_LEGS_INFO legs{};
    legs.lToken[0] = pair.lLeg1Token;
    legs.lToken[1] = pair.lLeg2Token;
    legs.lLastTradedPrice[0] = pair.lLeg1Ltp;
    legs.lLastTradedPrice[1] = pair.lLeg2Ltp;
    legs.lVolume[0] = pair.lLeg1Volume;
    legs.lVolume[1] = pair.lLeg2Volume;
    legs.lDifference = pair.lLtpDifference;
    legs.lBestBuyPrice[0] = pair.lLeg1BuyPrice;
    legs.lBestBuyPrice[1] = pair.lLeg2BuyPrice;
    legs.lBestBuyQty[0] = pair.lLeg1BuyQty;
    legs.lBestBuyQty[1] = pair.lLeg2BuyQty;
    legs.lBestSellPrice[0] = pair.lLeg1SellPrice;
    legs.lBestSellPrice[1] = pair.lLeg2SellPrice;
    legs.lBestSellQty[0] = pair.lLeg1SellQty;
    legs.lBestSellQty[1] = pair.lLeg2SellQty;
    legs.lPairBestBuyPrice = pair.lSpdBuyPrice;
    legs.lPairBestBuyQty = pair.lSpdBuyQty;
    legs.lPairBestSellPrice = pair.lSpdSellPrice;
    legs.lPairBestSellQty = pair.lSpdSellQty;
    out = CMWThrdHndSpdResult{};
    out.lLeg1Token = pair.lLeg1Token;
    out.lLeg2Token = pair.lLeg2Token;
    out.iMarketKind = 5;
    out.lLtpDifference = pair.lLtpDifference;
    CUtility::ComputeSpreadQuotes(&legs, &out);
    if (ratios) {
        CUtility::ComputeSpreadRatios(&legs, &out);
        out.iBothTraded = pair.lLeg1Volume != 0 && pair.lLeg2Volume != 0 ? 1 : 0;
    }
}

constexpr size_t kFetchAhead = 4;

// Hint only: reads nothing (the block and length were read by the burst's first pass).
void FetchRecordsAhead(const uint8_t* msg, int length) {
    if (msg == nullptr) return;
    for (int at = 64; at < std::min(length, 1024); at += 64) __builtin_prefetch(msg + at);
}

}  // namespace

void CMktWatchThrdHndlr::OnHostBurst(WPARAM wParam, LPARAM lParam) {
    static constexpr size_t kMostMessages = 2048;
    static constexpr UINT kHostData[] = {WM_HOST_DATA};
    std::vector<MSG>& burst = m_Burst;
    burst.clear();
    burst.push_back(MSG{GetSafeHwnd(), WM_HOST_DATA, wParam, lParam, 0});
    platform::TakeLeadingPosts(GetSafeHwnd(), kHostData, 1, burst, kMostMessages);
    // One clock reading for the burst: its analytics and dated periods all count from it.
    CUtility::GetTodaySeconds(&m_nBurstToday);
    struct EndOfBurst {
        int32_t& today;
        ~EndOfBurst() { today = 0; }
    } endOfBurst{m_nBurstToday};
    // The nodes were written on the channel's CPU: their lines are asked for all at once, then
    // each node's block and length read once, its header asked for, so that the misses overlap
    // instead of following one another.
    for (const MSG& m : burst) __builtin_prefetch(reinterpret_cast<const void*>(m.lParam));
    m_BurstMessages.assign(burst.size(), BurstMessage{});
    for (size_t i = 0; i < burst.size(); ++i) {
        const auto* node = reinterpret_cast<const POOL_NODE*>(burst[i].lParam);
        BurstMessage& read = m_BurstMessages[i];
        read.msg = node != nullptr ? GetPoolNodeBlock(node) : nullptr;
        // The channel's length, never more than the node holds; the header's own is not used.
        read.length = std::min<int>(HIWORD(burst[i].wParam), node != nullptr ? GetPoolNodeCapacity(node) : 0);
        if (read.msg != nullptr) __builtin_prefetch(read.msg);
    }
    // The underlyings (by market) whose index value comes later in the burst, and the underlyings'
    // pictures that a later one of the same book prices again.
    m_LaterIndex.Begin();
    m_LaterPictures.Begin();
    for (size_t i = burst.size(); i-- > 0;) {
        BurstMessage& read = m_BurstMessages[i];
        const uint8_t* msg = read.msg;
        const int length = read.length;
        if (msg == nullptr || length < kHostHeaderLength) continue;
        const int market = LOWORD(burst[i].wParam) & 0xFF;
        const int16_t code = HostField16(msg, 10);
        if (code == 7208) {
            int first = 0, size = 0, count = 0;
            if (!mwwire::RecordSpan(msg, length, market, &first, &size, &count)) continue;
            for (int r = std::min(count, 64); r-- > 0;) {
                const uint8_t* record = msg + first + r * size;
                const int32_t token = market == 0 ? Be16(record) : Be32(record);
                if (token >= kFirstCOToken) continue;
                const int16_t book = market == 0 ? Be16(record + 2) : Be16(record + 4);
                const uint64_t key = (static_cast<uint64_t>(market & 0xFF) << 48) |
                                     (static_cast<uint64_t>(static_cast<uint16_t>(book)) << 32) | static_cast<uint32_t>(token);
                bool& seen = m_LaterPictures.At(key);
                if (seen) read.repriced |= uint64_t{1} << r;
                seen = true;
            }
            continue;
        }
        if (length < NeededLength(7213, 1) || code != 7213) continue;
        const uint64_t key = (static_cast<uint64_t>(market & 0xFF) << 32) | static_cast<uint32_t>(Be32(msg + kBody));
        bool& seen = m_LaterIndex.At(key);
        read.followed = seen;
        seen = true;
    }
    // Each watch's share of the burst goes into its queue at once, in one post with one wake.
    platform::PostBatch batch;
    OpenOutboxes();
    // The first messages' records too, which the loop's look-ahead starts past.
    for (size_t i = 0; i < std::min(kFetchAhead, burst.size()); ++i)
        FetchRecordsAhead(m_BurstMessages[i].msg, m_BurstMessages[i].length);
    for (size_t i = 0; i < burst.size(); ++i) {
        // The records of a message a few ahead come into the cache while this one is built: they
        // were written on the channel's CPU, and each read of them would wait for its own miss.
        if (i + kFetchAhead < burst.size())
            FetchRecordsAhead(m_BurstMessages[i + kFetchAhead].msg, m_BurstMessages[i + kFetchAhead].length);
        const BurstMessage& read = m_BurstMessages[i];
        if (read.followed) {
            gApp.m_Utility.ReleaseMessage(burst[i].lParam, 1);
            continue;
        }
        m_nRepricedLater = read.repriced;
        OnHostData(burst[i].wParam, burst[i].lParam, read);
        m_nRepricedLater = 0;
    }
    PostOutboxes();
}

void CMktWatchThrdHndlr::OpenOutboxes() {
    WINDOW_SNAPSHOT windows[kMaxWindowSlots];
    const int count = std::min(gApp.SnapshotWindows(WT_MARKET_WATCH, windows, kMaxWindowSlots), kWatchCount);
    m_nOpenOutboxes = static_cast<size_t>(std::max(count, 0));
    if (m_Outboxes.size() < m_nOpenOutboxes) m_Outboxes.resize(m_nOpenOutboxes);
    for (size_t i = 0; i < m_nOpenOutboxes; ++i) {
        WatchOutbox& box = m_Outboxes[i];
        box.hWnd = windows[i].hWnd;
        box.number = windows[i].view.nKind;
        box.items.clear();
        box.share = ShareOf(box.hWnd);
    }
    WINDOW_SNAPSHOT chain;
    m_ChainBox.items.clear();
    m_ChainBox.hWnd = gApp.SnapshotWindow(WT_OPTION_CHAIN, 0, &chain) && chain.view.cVisible ? chain.hWnd : nullptr;
    m_ChainBox.share = m_ChainBox.hWnd != nullptr ? ShareOf(m_ChainBox.hWnd) : nullptr;
    // The shares of windows gone: what they hold went with their last post, which holds them too.
    if (m_Shares.size() > m_nOpenOutboxes + (m_ChainBox.hWnd != nullptr ? 1 : 0)) {
        const auto open = m_Outboxes.begin() + static_cast<std::ptrdiff_t>(m_nOpenOutboxes);
        for (auto it = m_Shares.begin(); it != m_Shares.end();) {
            const bool shown = it->first == m_ChainBox.hWnd ||
                               std::any_of(m_Outboxes.begin(), open,
                                           [&](const WatchOutbox& box) { return box.hWnd == it->first; });
            if (shown) {
                ++it;
                continue;
            }
            it->second->Release();
            it = m_Shares.erase(it);
        }
    }
}

CMWDeliveries* CMktWatchThrdHndlr::ShareOf(HWND window) {
    CMWDeliveries*& share = m_Shares[window];
    if (share == nullptr) share = CMWDeliveries::Create();
    return share;
}

void CMktWatchThrdHndlr::PostOutboxes() {
    const auto post = [](WatchOutbox& box, const auto& parts) {
        if (box.items.empty() || !box.share->Add(box.items, parts)) return;
        box.share->AddRef();
        const auto wParam = reinterpret_cast<WPARAM>(box.share);
        // A window gone meanwhile: its share is released here (a dropped post by the layer).
        if (!PostMessageOwned(box.hWnd, WM_MW_DELIVERIES, wParam, 0, &ReleaseMwDeliveries))
            ReleaseMwDeliveries(WM_MW_DELIVERIES, wParam, 0);
    };
    for (size_t i = 0; i < m_nOpenOutboxes; ++i) post(m_Outboxes[i], m_BurstParts);
    post(m_ChainBox, m_ChainParts);
    // The item lists stay, emptied, with their room; the shares may go with their windows.
    for (size_t i = 0; i < m_nOpenOutboxes; ++i) {
        m_Outboxes[i].items.clear();
        m_Outboxes[i].share = nullptr;
    }
    m_nOpenOutboxes = 0;
    m_BurstParts.clear();
    m_ChainBox.items.clear();
    m_ChainParts.clear();
}

void CMktWatchThrdHndlr::QueueForWatches(uint32_t outboxes, UINT msg, const CMWResultSet* set, POOL_NODE* node,
                                         WPARAM plainWParam) {
    const WPARAM wParam = set != nullptr ? reinterpret_cast<WPARAM>(set) : plainWParam;
    outboxes &= (1u << m_nOpenOutboxes) - 1;
    if (outboxes == 0) return;
    // The holds of every outbox at once: the node's count is shared with the other threads.
    const int holds = std::popcount(outboxes);
    if (set != nullptr) set->AddHolds(holds);
    AddDeliveryNodeHolds(set, node, holds);
    // What a later delivery may rewrite, read once for every watch it goes to.
    const auto first = static_cast<uint32_t>(m_BurstParts.size());
    if (MwFoldPartsOf(msg, set, m_pMessage, m_FoldParts)) m_BurstParts.insert(m_BurstParts.end(), m_FoldParts.begin(), m_FoldParts.end());
    const auto end = static_cast<uint32_t>(m_BurstParts.size());
    for (size_t i = 0; i < m_nOpenOutboxes; ++i) {
        if (!(outboxes & (1u << i))) continue;
        // Written where it goes: an item made aside would be read back from stores not yet done.
        CMWDeliveries::Pending& item = m_Outboxes[i].items.emplace_back();
        item.msg = MSG{nullptr, msg, wParam, reinterpret_cast<LPARAM>(node), 0};
        item.first = first;
        item.end = end;
    }
}

uint32_t CMktWatchThrdHndlr::OutboxesShowing(const tagAssetTokenMapData& asset) const {
    uint32_t to = 0;
    for (size_t i = 0; i < m_nOpenOutboxes; ++i) {
        const int n = m_Outboxes[i].number;
        if (n >= 1 && n <= kWatchCount && asset.nCount[static_cast<size_t>(n - 1)] > 0) to |= 1u << i;
    }
    return to;
}

MW_SUBSCRIPTION* CMktWatchThrdHndlr::FindEntry(int32_t token, int32_t kind) {
    return const_cast<MW_SUBSCRIPTION*>(FindSubscription(token, kind));
}

void CMktWatchThrdHndlr::AddDeliveryNodeHolds(const CMWResultSet* set, POOL_NODE* node, int holds) {
    if (set != nullptr && node != nullptr) {
        if (set->CarryNode(node)) {
            AddNodeHolds(node, 1);
            return;
        }
        if (set->CarriedNode() == node) return;
    }
    AddNodeHolds(node, holds);
}

void CMktWatchThrdHndlr::AddNodeHolds(POOL_NODE* node, int holds) {
    if (holds > 0 && m_bOwnHold) {
        m_bOwnHold = false;
        --holds;
    }
    AddPoolNodeHolds(node, holds);
}

void CMktWatchThrdHndlr::OnHostData(WPARAM wParam, LPARAM lParam, const BurstMessage& read) {
    const int market = LOWORD(wParam) & 0xFF;
    auto* node = reinterpret_cast<POOL_NODE*>(lParam);
    const uint8_t* msg = read.msg;
    if (msg == nullptr) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return;
    }
    const int length = read.length;
    // Passed on with the first delivery queued; released at the end when nothing took it. The
    // deliveries queued hold the node until the burst's end, so it is read safely till then.
    m_bOwnHold = true;
    m_nMarket = market;
    m_pMessage = msg;
    const int16_t code = length >= kHostHeaderLength ? HostField16(msg, 10) : 0;
    int first = 0, size = 0, count = 0;
    bool readable = false;
    if (code == 7201 || code == 7202 || code == 7208 || code == 7130)
        // A message claiming more records than it holds is dropped before anything reads it.
        readable = mwwire::RecordSpan(msg, length, market, &first, &size, &count);
    else if (code == 7200 || code == 7211 || code == 7213 || code == 7214 || code == 1131)
        readable = length >= NeededLength(code, market);
    // Any other code, or a message too short for its fields: released with no output.

    CMWResultSet* set = readable ? CMWResultSet::Create(static_cast<int16_t>(market), code, length) : nullptr;
    if (set != nullptr) {
        switch (code) {
        case 7200: Build7200(*set, msg, market); break;
        case 7201: Build7201(*set, msg, market, count); break;
        case 7202:
            if (market == 1) set->MutableResults();
            break;
        case 7208: Build7208(*set, msg, market, count); break;
        case 7211: Build7211(*set, msg); break;
        case 7213: Build7213(*set, msg); break;
        case 7214:
            if (market == 1) PostAssetData(Be32(msg + kBody), node, length);
            break;
        case 7130: Build7130(*set, msg, count); break;
        case 1131: set->MutableResults(); break;
        default: break;
        }
        if (code == 7213) {
            PostUnderlying(*set, node);
        } else if (code != 7214) {
            if (set->Results() != nullptr || set->Spreads() != nullptr) PostToWatches(*set, node);
            PostToOptionChain(*set, node, msg, code == 7202 && market == 1 ? count : 0);
        }
        // Queued, not yet posted: the set is still this thread's alone.
        set->ReleaseUnposted();
    }
    if (m_bOwnHold) gApp.m_Utility.ReleaseMessage(lParam, 1);
    m_bOwnHold = false;
    m_pMessage = nullptr;
}

// ---- builders ----

void CMktWatchThrdHndlr::Build7200(CMWResultSet& set, const uint8_t* msg, int market) {
    const uint8_t* body = msg + kBody;
    const int32_t token = market == 0 ? Be16(body) : Be32(body);
    const int kind = KindOfMarketType(Be16(body + 4));
    MW_SUBSCRIPTION* sub = FindEntry(token, kind);
    if (sub == nullptr) return;
    const int32_t last = Be32(body + 12);
    if (last > 0) sub->lLastPrice = last;
    auto& rows = set.MutableResults();
    if (market != 0) return;  // the watches read the message itself
    CMWThrdHndResult row;
    row.lToken = token;
    row.iMarketKind = kind;
    row.dPercentChange = PercentChange(last, Be32(body + 354));
    if (!sub->arrDependents.empty()) AddDependentsAnalytics(token, *sub, row);
    rows.push_back(std::move(row));
}

void CMktWatchThrdHndlr::Build7201(CMWResultSet& set, const uint8_t* msg, int market, int count) {
    const int size = mwwire::kMarketWatchRecord[market];
    const int blocks = market == 0 ? 2 : 4;
    for (int i = 0; i < count; ++i) {
        const uint8_t* record = msg + mwwire::kRecordsCM + i * size;
        const int32_t token = market == 0 ? Be16(record) : Be32(record);
        for (int kind = 1; kind <= 3; ++kind) {
            MW_SUBSCRIPTION* sub = FindEntry(token, kind);
            if (sub == nullptr) continue;
            const int32_t last = Be32(record + blocks + 26 * (kind - 1) + 18);
            if (last > 0) sub->lLastPrice = last;
            CMWThrdHndResult row;
            row.lToken = token;
            row.iMarketKind = kind;
            // A token the local database does not know gives no row.
            if (!ReadSecurityState(token, kind, Today(), row)) continue;
            if (market == 1) {
                AddAnalyticsAgainstUnderlying(token, *sub, row);
                ComputeIrfYield(token, *sub, row);
            }
            set.MutableResults().push_back(std::move(row));
        }
    }
}

void CMktWatchThrdHndlr::Build7208(CMWResultSet& set, const uint8_t* msg, int market, int count) {
    const int size = mwwire::kMbpRecord[market];
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = msg + mwwire::kRecordsCM + i * size;
        const int32_t token = market == 0 ? Be16(r) : Be32(r);
        const int16_t book = market == 0 ? Be16(r + 2) : Be16(r + 4);
        const int kind = CUtility::GetMarketTypeOfBook(book);
        const int32_t volume = Be32(r + (market == 0 ? 6 : 8));
        const int32_t last = Be32(r + (market == 0 ? 10 : 12));
        const int32_t close = Be32(r + (market == 0 ? 176 : 198));
        const bool ocUnderlying = market == 1 && token != 0 && token == m_lOcUnderlyingToken;
        if (ocUnderlying) PostToOptionChainValue(WM_OC_UNDERLYING_LTP, static_cast<WPARAM>(last), token);
        if (MW_SUBSCRIPTION* sub = FindEntry(token, kind)) {
            if (market == 1 || last > 0) sub->lLastPrice = last;
            // Filled in place: a row built aside and copied in is read back from stores still
            // on their way, field by field.
            CMWThrdHndResult& row = set.MutableResults().emplace_back();
            row.lToken = token;
            row.iMarketKind = kind;
            row.dPercentChange = PercentChange(last, close);
            if (token >= kFirstCOToken) {
                AddAnalyticsAgainstUnderlying(token, *sub, row);
                if (market == 1) ComputeIrfYield(token, *sub, row);
            } else if (i >= 64 || ((m_nRepricedLater >> i) & 1) == 0) {
                AddDependentsAnalytics(token, *sub, row);
            }
            if (ocUnderlying) PostToOptionChainValue(WM_OC_UNDERLYING_LTP_ROW, static_cast<WPARAM>(last), token);
        }
        if (market != 1 || kind != 1) continue;
        // The two-leg rows with this contract as a leg take its prices; one result per row and leg.
        for (int leg = 0; leg < 2; ++leg) {
            const int32_t key = leg == 0 ? token : -token;
            if (m_PairKeys.Find(key) == 0) continue;
            auto [from, to] = m_Pairs.equal_range(key);
            for (auto it = from; it != to; ++it) {
                MW_LEG_PAIR& pair = *it->second;
                if ((leg == 0 ? pair.lLeg1Token : pair.lLeg2Token) != token) continue;
                int32_t* fields[6] = {&pair.lLeg1Ltp,      &pair.lLeg1Volume,  &pair.lLeg1BuyPrice,
                                      &pair.lLeg1BuyQty,   &pair.lLeg1SellPrice, &pair.lLeg1SellQty};
                if (leg == 1) {
                    fields[0] = &pair.lLeg2Ltp;
                    fields[1] = &pair.lLeg2Volume;
                    fields[2] = &pair.lLeg2BuyPrice;
                    fields[3] = &pair.lLeg2BuyQty;
                    fields[4] = &pair.lLeg2SellPrice;
                    fields[5] = &pair.lLeg2SellQty;
                }
                *fields[0] = last;
                *fields[1] = volume;
                *fields[2] = Be32(r + 60);
                *fields[3] = Be32(r + 56);
                *fields[4] = Be32(r + 120);
                *fields[5] = Be32(r + 116);
                pair.lLtpDifference = clamp32::Difference(pair.lLeg2Ltp, pair.lLeg1Ltp);
                // Filled in place, as the rows are.
                FillSpreadResult(pair, true, set.MutableSpreads().emplace_back());
            }
        }
    }
}

void CMktWatchThrdHndlr::Build7211(CMWResultSet& set, const uint8_t* msg) {
    const uint8_t* body = msg + kBody;
    const int32_t leg1 = Be32(body), leg2 = Be32(body + 4);
    auto* pair = const_cast<MW_LEG_PAIR*>(FindPair(leg1, leg2));
    if (pair == nullptr) return;
    pair->lSpdBuyQty = Be32(body + 30);
    pair->lSpdBuyPrice = Be32(body + 34);
    pair->lSpdSellQty = Be32(body + 80);
    pair->lSpdSellPrice = Be32(body + 84);
    FillSpreadResult(*pair, false, set.MutableSpreads().emplace_back());
}

void CMktWatchThrdHndlr::Build7213(CMWResultSet& set, const uint8_t* msg) {
    const int32_t asset = Be32(msg + kBody);
    const tagAssetTokenMapData* entry = FindAsset(asset);
    if (entry == nullptr) return;
    CMWThrdHndResult row;
    row.lToken = asset;
    row.iMarketKind = 1;
    if (MW_SUBSCRIPTION* sub = FindEntry(asset, 1); sub != nullptr && !sub->arrDependents.empty())
        AddDependentsAnalytics(asset, *sub, row);
    if (entry->iAssetFlag == 1) ComputeAssetYield(asset, Be32(msg + kBody + 12), row);
    set.MutableResults().push_back(std::move(row));
}

void CMktWatchThrdHndlr::Build7130(CMWResultSet& set, const uint8_t* msg, int count) {
    CRazeVuroDB* db = gApp.m_pDB;
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = msg + kBody + i * mwwire::kOiRecord;
        const int32_t token = Be32(r);
        if (token < 1 || token > kLastCMToken) continue;
        auto found = m_Subscriptions.find(token);
        if (found == m_Subscriptions.end()) continue;
        // The watches read the underlying's open interest from the message itself, a fall as
        // much as a rise: any subscribed token makes it a delivery.
        set.MutableResults();
        MW_SUBSCRIPTION& sub = found->second;
        const int32_t oi = Be32(r + 4);
        if (oi == sub.lLastOI || db == nullptr) continue;
        ldb_openinterest_info stored{};
        if (db->GetOpenInterestRecord(token, &stored) != 0) continue;
        const int64_t change = int64_t{oi} - stored.lOpenInterest;
        if (change <= 0) continue;
        CMWThrdHndResult row;
        row.lToken = token;
        row.lOIChange = static_cast<int32_t>(std::min<int64_t>(change, INT32_MAX));
        set.MutableResults().push_back(std::move(row));
        sub.lLastOI = oi;
    }
}

// ---- fan-out ----

void CMktWatchThrdHndlr::PostToWatches(const CMWResultSet& set, POOL_NODE* node) {
    const uint32_t all = (1u << m_nOpenOutboxes) - 1;
    uint32_t served = 0;
    if (const auto* rows = set.Results()) {
        if (set.Code() == 7208) {
            // Only the watches holding one of the rows' tokens, each once.
            uint8_t holders = 0;
            for (const CMWThrdHndResult& row : *rows) holders |= m_Holders.Find(row.lToken);
            for (size_t i = 0; i < m_nOpenOutboxes; ++i) {
                const int n = m_Outboxes[i].number;
                if (n >= 1 && n <= kWatchCount && (holders & (1u << (n - 1)))) served |= 1u << i;
            }
        } else {
            served = all;
        }
        QueueForWatches(served, WM_HOST_DATA, &set, node);
    }
    if (set.Spreads() == nullptr) return;
    const uint32_t rest = all & ~served;
    if (rest == 0) return;
    if (set.Results() == nullptr) {
        QueueForWatches(rest, WM_HOST_DATA, &set, node);
        return;
    }
    CMWResultSet* spreads = set.SpreadsOnly();
    QueueForWatches(rest, WM_HOST_DATA, spreads, node);
    spreads->ReleaseUnposted();
}

void CMktWatchThrdHndlr::PostUnderlying(const CMWResultSet& set, POOL_NODE* node) {
    const auto* rows = set.Results();
    if (rows == nullptr || rows->empty()) return;
    const int32_t asset = rows->front().lToken;
    const tagAssetTokenMapData* entry = FindAsset(asset);
    if (entry == nullptr) return;
    QueueForWatches(OutboxesShowing(*entry), WM_UNDERLYING_DATA, &set, node);
    WINDOW_SNAPSHOT chain;
    if (m_lOcIndexToken > 0 && m_lOcIndexToken == asset && gApp.SnapshotWindow(WT_OPTION_CHAIN, 0, &chain) &&
        chain.view.cVisible) {
        const uint8_t* msg = MwMessageOf(reinterpret_cast<LPARAM>(node));
        ::PostMessage(chain.hWnd, WM_OC_INDEX_VALUE, static_cast<WPARAM>(static_cast<uint32_t>(Be32(msg + kBody + 12))),
                      asset);
    }
}

void CMktWatchThrdHndlr::PostAssetData(int32_t asset, POOL_NODE* node, int length) {
    const tagAssetTokenMapData* entry = FindAsset(asset);
    if (entry == nullptr) return;
    QueueForWatches(OutboxesShowing(*entry), WM_MW_ASSET_DATA, nullptr, node, MAKELONG(0, static_cast<WORD>(length)));
}

void CMktWatchThrdHndlr::PostToOptionChain(const CMWResultSet& set, POOL_NODE* node, const uint8_t* msg,
                                           int tickerCount) {
    if (m_ChainBox.hWnd == nullptr) return;
    auto chainHolds = [this](int32_t token) { return (m_Holders.Find(token) & (1u << (kOptionChainSubscriber - 1))) != 0; };
    bool chosen = false;
    const int16_t code = set.Code();
    if ((code == 7208 || (code == 7201 && set.Market() == 1)) && set.Results() != nullptr) {
        // The chain's underlying (its index token) holds no subscription of its own: its
        // capital-market book goes to the chain too.
        const bool underlyingBook = code == 7208 && set.Market() == 0 && m_lOcIndexToken > 0;
        for (const CMWThrdHndResult& row : *set.Results())
            chosen = chosen || chainHolds(row.lToken) || (underlyingBook && row.lToken == m_lOcIndexToken);
    } else if (code == 7202 && set.Market() == 1) {
        for (int i = 0; i < tickerCount && !chosen; ++i)
            chosen = chainHolds(Be32(msg + mwwire::kRecordsCM + i * mwwire::kTickerRecord[1]));
    }
    if (!chosen) return;
    set.AddHolds(1);
    AddDeliveryNodeHolds(&set, node, 1);
    const auto first = static_cast<uint32_t>(m_ChainParts.size());
    if (MwChainFoldPartsOf(&set, msg, m_lOcUnderlyingToken, m_ChainFold))
        m_ChainParts.insert(m_ChainParts.end(), m_ChainFold.begin(), m_ChainFold.end());
    const auto end = static_cast<uint32_t>(m_ChainParts.size());
    m_ChainBox.items.push_back(
        {MSG{nullptr, WM_HOST_DATA, reinterpret_cast<WPARAM>(&set), reinterpret_cast<LPARAM>(node), 0}, first, end});
}

void CMktWatchThrdHndlr::PostToOptionChainValue(UINT msg, WPARAM wParam, LPARAM lParam) {
    WINDOW_SNAPSHOT chain;
    if (gApp.SnapshotWindow(WT_OPTION_CHAIN, 0, &chain)) ::PostMessage(chain.hWnd, msg, wParam, lParam);
}
