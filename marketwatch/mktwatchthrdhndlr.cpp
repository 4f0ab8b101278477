/*
 * Keeps the tables of what the market watches and the option chain follow: contracts, two-leg
 * pairs and assets. Requests arrive as window messages in WindowProc, which unpacks them and calls
 * the matching subscribe or unsubscribe method; contract records come from PostSubscription on the
 * heap, pair and asset fields in pool nodes. Contracts are counted per subscriber, with a bit mask
 * per token in m_Holders that must change together with those counts. Pairs carry one reference
 * count and are reachable from either leg, while assets are counted per watch. A new pair is
 * filled at once from the local store, so it starts with the stored prices.
 */
#include "marketwatch/mktwatchthrdhndlr.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "net/threadwnd.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {

constexpr int kWatchCount = 5;
constexpr int32_t kLastAssetToken = 1000;
// Best buy level first, best sell level at the sixth of the ten 12-byte depth levels.
constexpr size_t kBestSellLevel = 5;

bool IsWatch(int n) { return n >= 1 && n <= kWatchCount; }
bool IsAsset(int32_t asset) { return asset >= 1 && asset <= kLastAssetToken; }


// Last price, volume and the best levels of one leg from its stored market information; the
// best levels are kept there in wire order.
void ReadLeg(int32_t token, int32_t* ltp, int32_t* volume, int32_t* buyPrice, int32_t* buyQty, int32_t* sellPrice,
             int32_t* sellQty) {
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return;
    ldb_market_info info{};
    if (db->GetMarketInfo(token, &info) != 0) return;
    *ltp = info.LastTradedPrice;
    *volume = info.VolTradedToday;
    *buyQty = static_cast<int32_t>(ReadBE32(info.Depth[0]));
    *buyPrice = static_cast<int32_t>(ReadBE32(info.Depth[0] + 4));
    *sellQty = static_cast<int32_t>(ReadBE32(info.Depth[kBestSellLevel]));
    *sellPrice = static_cast<int32_t>(ReadBE32(info.Depth[kBestSellLevel] + 4));
}

// The best buy and sell price and quantity of the pair's own book, as the store keeps it.
void ReadSpreadBook(int32_t leg1, int32_t leg2, MW_LEG_PAIR* pair) {
    SPREAD_LEGS_INFO book{};
    if (!CUtility::ReadSpreadBook(leg1, leg2, &book)) return;
    pair->lSpdBuyQty = book.lPairBestBuyQty;
    pair->lSpdBuyPrice = book.lPairBestBuyPrice;
    pair->lSpdSellQty = book.lPairBestSellQty;
    pair->lSpdSellPrice = book.lPairBestSellPrice;
}

}  // namespace

// Open addressing with linear probing: a token sits at its home slot or in the next free one after
// it, wrapping at the end. Token 0 marks a free slot and so can't be stored. Slots are not freed
// when a mask becomes 0, which keeps the probe chains of other tokens unbroken.
void CMWTokenHolders::Set(int32_t token, uint8_t mask) {
    if (token == 0) return;
    // Keeps the table at most half full, so that probing always meets a free slot. With 64 slots
    // and 32 used, (32 + 1) * 2 = 66 exceeds 64 and the table grows to 128. The size starts at 64
    // and doubles, staying a power of two as the wrap mask below needs.
    if ((m_used + 1) * 2 > m_slots.size()) {
        std::vector<Slot> old(std::max<size_t>(64, m_slots.size() * 2));
        old.swap(m_slots);
        // Reset before the old slots go back in, because each nested Set counts its token again.
        // The doubled table has room for them, so these calls don't grow it a second time.
        m_used = 0;
        for (const Slot& s : old)
            if (s.token != 0) Set(s.token, s.mask);
    }
    size_t i = Home(token);
    while (m_slots[i].token != 0 && m_slots[i].token != token) i = (i + 1) & (m_slots.size() - 1);
    // Replacing the mask of a known token must not raise the count; only a newly taken slot does.
    if (m_slots[i].token == 0) ++m_used;
    m_slots[i] = Slot{token, mask};
}

CMktWatchThrdHndlr::CMktWatchThrdHndlr() { LoadRateSettings(); }

CMktWatchThrdHndlr::~CMktWatchThrdHndlr() {
    // Each pair sits under two keys: delete it once.
    std::set<MW_LEG_PAIR*> pairs;
    for (auto& entry : m_Pairs) pairs.insert(entry.second);
    for (MW_LEG_PAIR* pair : pairs) delete pair;
    for (auto& [window, share] : m_Shares) share->Release();
    if (SessionExists()) gApp.UnregisterWindow(WT_MARKET_WATCH_THREAD_HANDLER, this);
}

void CMktWatchThrdHndlr::InstallFactory() {
    CThreadWnd::RegisterHandlerFactory(WT_MARKET_WATCH_THREAD_HANDLER, [] { return new CMktWatchThrdHndlr; });
}

// Frees the record of a subscription message that is dropped before WindowProc could take it.
// Other messages own nothing here.
void CMktWatchThrdHndlr::ReleaseDropped(UINT msg, WPARAM, LPARAM lParam) {
    if (msg == WM_MW_SUBSCRIBE) delete reinterpret_cast<MW_SUBSCRIPTION*>(lParam);
}

// Takes over the record whatever the result: the handler frees it after delivery, ReleaseDropped
// if the message is dropped, and this method if posting fails. The caller must not touch or delete
// it afterwards, even on FALSE.
BOOL CMktWatchThrdHndlr::PostSubscription(int32_t token, MW_SUBSCRIPTION* record) {
    const HWND handler = gApp.GetWindowHandle(WT_MARKET_WATCH_THREAD_HANDLER, 0);
    if (handler != nullptr &&
        PostMessageOwned(handler, WM_MW_SUBSCRIBE, static_cast<WPARAM>(static_cast<uint32_t>(token)),
                         reinterpret_cast<LPARAM>(record), &ReleaseDropped))
        return TRUE;
    // Not delivered: the record is still the sender's.
    delete record;
    return FALSE;
}

// Copies count 32-bit values out of a pool node and then gives up the node, whether or not the
// copy was made. Two values need a length of at least 8 bytes, three need 12. On false the values
// are unchanged and the caller must skip the request.
bool CMktWatchThrdHndlr::ReadNode(WPARAM wParam, LPARAM node, int32_t* values, size_t count) {
    if (node == 0) return false;
    const void* data = nullptr;
    // The sender's length travels in wParam's high word; a node shorter than the fields is refused.
    const size_t length = HIWORD(wParam);
    const bool ok = gApp.m_Utility.LockMessage(node, &data, 1) && data != nullptr && length >= count * 4;
    if (ok) std::memcpy(values, data, count * 4);
    gApp.m_Utility.ReleaseMessage(node, 1);
    return ok;
}

LRESULT CMktWatchThrdHndlr::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The low half is read as a signed 16-bit subscriber number, since for node messages the high
    // half holds the data length.
    const int low = static_cast<int16_t>(LOWORD(wParam));
    switch (msg) {
    case WM_MW_SUBSCRIBE: {
        // The record is ours once posted.
        std::unique_ptr<MW_SUBSCRIPTION> record(reinterpret_cast<MW_SUBSCRIPTION*>(lParam));
        if (record) Subscribe(static_cast<int32_t>(wParam), *record);
        return 1;
    }
    case WM_MW_UNSUBSCRIBE: Unsubscribe(static_cast<int32_t>(wParam), static_cast<int>(lParam)); return 1;
    case WM_MW_SUBSCRIBE_SPREAD:
    case WM_MW_ADD_PAIR: {
        int32_t legs[2] = {};
        if (ReadNode(wParam, lParam, legs, 2)) SubscribePair(low, legs[0], legs[1]);
        return 1;
    }
    case WM_MW_UNSUBSCRIBE_SPREAD:
    case WM_MW_REMOVE_PAIR: {
        int32_t legs[2] = {};
        if (ReadNode(wParam, lParam, legs, 2)) UnsubscribePair(legs[0], legs[1]);
        return 1;
    }
    case WM_MW_SUBSCRIBE_ASSET: {
        int32_t fields[3] = {};
        if (ReadNode(wParam, lParam, fields, 3)) SubscribeAsset(fields[0], fields[1], fields[2]);
        return 1;
    }
    case WM_MW_UNSUBSCRIBE_ASSET:
        UnsubscribeAsset(static_cast<int>(wParam), static_cast<int32_t>(lParam));
        return 1;
    case WM_MW_DROP_WATCH_ASSETS: DropWatchAssets(static_cast<int>(wParam)); return 1;
    case WM_HOST_DATA: OnHostBurst(wParam, lParam); return 1;
    case WM_MW_RELOAD_RATES: LoadRateSettings(); return 1;
    case WM_OC_SET_INDEX_TOKEN: m_lOcIndexToken = static_cast<int32_t>(wParam); return 1;
    case WM_OC_CLEAR_INDEX_TOKEN:
        // Clears only if the token is still the current one. If 10 was set and then 20, a late
        // clear for 10 returns 0 and leaves 20 in place.
        if (static_cast<int32_t>(wParam) != m_lOcIndexToken) return 0;
        m_lOcIndexToken = 0;
        return 1;
    case WM_OC_SET_UNDERLYING_TOKEN: m_lOcUnderlyingToken = static_cast<int32_t>(wParam); return 1;
    case WM_OC_CLEAR_UNDERLYING_TOKEN:
        if (static_cast<int32_t>(wParam) != m_lOcUnderlyingToken) return 0;
        m_lOcUnderlyingToken = 0;
        return 1;
    default: return CWnd::WindowProc(msg, wParam, lParam);
    }
}

// ---- contracts ----

const MW_SUBSCRIPTION* CMktWatchThrdHndlr::FindSubscription(int32_t token, int32_t kind) const {
    // A token can have several records, one for each market kind, so the kind has to be compared
    // within the token's range.
    auto [first, last] = m_Subscriptions.equal_range(token);
    for (auto it = first; it != last; ++it) {
        if (it->second.iMarketKind == kind) return &it->second;
    }
    return nullptr;
}

size_t CMktWatchThrdHndlr::CountSubscriptions(int32_t token) const { return m_Subscriptions.count(token); }

const TOKENMAPDATA* CMktWatchThrdHndlr::FindTokenData(int32_t token) const {
    auto it = m_TokenData.find(token);
    return it == m_TokenData.end() ? nullptr : &it->second;
}

// Adds one count for the subscriber on every call, but stores the contract's record only the first
// time its token and kind appear. A repeated call can turn iHeld on, never off.
void CMktWatchThrdHndlr::Subscribe(int32_t token, const MW_SUBSCRIPTION& record) {
    if (token == 0 || record.iSubscriber < 1 || record.iSubscriber > kOptionChainSubscriber) return;
    bool inserted = false;
    if (auto* entry = const_cast<MW_SUBSCRIPTION*>(FindSubscription(token, record.iMarketKind))) {
        if (record.iHeld == 1) entry->iHeld = 1;
    } else {
        MW_SUBSCRIPTION copy = record;
        // The dependents list is built here as derived contracts arrive, so whatever the sender
        // put in it is discarded.
        copy.arrDependents.clear();
        m_Subscriptions.emplace(token, std::move(copy));
        inserted = true;
    }
    if (const int32_t underlying = record.lUnderlyingToken; underlying != 0) {
        auto* entry = const_cast<MW_SUBSCRIPTION*>(FindSubscription(underlying, record.iMarketKind));
        if (entry == nullptr) {
            // The underlying has no record yet, so a minimal one is made with -1 for expiry and
            // strike and "XX" as option type. It serves to carry the dependents; its own
            // subscriber count is not raised here.
            MW_SUBSCRIPTION u;
            u.iMarketKind = record.iMarketKind;
            u.lExpiry = -1;
            u.lStrike = -1;
            std::memcpy(u.szOptionType, "XX", 3);
            u.iHeld = record.iHeld;
            u.iSubscriber = record.iSubscriber;
            entry = &m_Subscriptions.emplace(underlying, std::move(u))->second;
        }
        // A contract already subscribed is never listed twice.
        if (inserted) entry->arrDependents.push_back(token);
    }
    TOKENMAPDATA& counts = m_TokenData[token];
    counts.iMarketKind = record.iMarketKind;
    ++counts.nCount[static_cast<size_t>(record.iSubscriber - 1)];
    // Subscriber n owns bit n - 1, so subscriber 3 adds 4 to the mask. The other subscribers' bits
    // are kept.
    m_Holders.Set(token, static_cast<uint8_t>(m_Holders.Find(token) | (1u << (record.iSubscriber - 1))));
}

// Takes one count off the subscriber, and drops its bit in m_Holders when that count reaches 0.
// Only an option chain request goes on to remove the contract's record; one from a watch leaves
// the record in place.
void CMktWatchThrdHndlr::Unsubscribe(int32_t token, int subscriber) {
    if (token == 0 || subscriber < 1 || subscriber > kOptionChainSubscriber) return;
    auto it = m_TokenData.find(token);
    if (it == m_TokenData.end()) return;
    int32_t& count = it->second.nCount[static_cast<size_t>(subscriber - 1)];
    // An unsubscription without its subscription changes nothing: the counters stay true.
    if (count <= 0) return;
    if (--count == 0) m_Holders.Set(token, static_cast<uint8_t>(m_Holders.Find(token) & ~(1u << (subscriber - 1))));
    if (subscriber != kOptionChainSubscriber) return;
    // A contract that any of the five watches still counts keeps its record.
    for (int n = 1; n <= kWatchCount; ++n) {
        if (it->second.nCount[static_cast<size_t>(n - 1)] > 0) return;
    }
    auto [first, last] = m_Subscriptions.equal_range(token);
    for (auto s = first; s != last; ++s) {
        if (s->second.iMarketKind == 1) {
            // A held contract keeps its record even with no watch counting it. Erasing ends the
            // iterator, so the loop must return at once.
            if (s->second.iHeld != 1) m_Subscriptions.erase(s);
            return;
        }
    }
}

// ---- two-leg rows ----

const MW_LEG_PAIR* CMktWatchThrdHndlr::FindPair(int32_t leg1, int32_t leg2, bool underSecondKey) const {
    auto [first, last] = m_Pairs.equal_range(underSecondKey ? -leg2 : leg1);
    for (auto it = first; it != last; ++it) {
        if (it->second->lLeg1Token == leg1 && it->second->lLeg2Token == leg2) return it->second;
    }
    return nullptr;
}

// The order of the legs matters: 100/200 and 200/100 are separate pairs. A known pair only gains a
// reference and keeps its first subscriber and its current prices.
void CMktWatchThrdHndlr::SubscribePair(int subscriber, int32_t leg1, int32_t leg2) {
    if (leg1 == 0 || leg2 == 0) return;
    if (auto* known = const_cast<MW_LEG_PAIR*>(FindPair(leg1, leg2))) {
        ++known->nRefCount;
        return;
    }
    if (auto* known = const_cast<MW_LEG_PAIR*>(FindPair(leg1, leg2, true))) {
        ++known->nRefCount;
        return;
    }
    auto pair = std::make_unique<MW_LEG_PAIR>();
    pair->lLeg1Token = leg1;
    pair->lLeg2Token = leg2;
    pair->iSubscriber = subscriber;
    pair->nRefCount = 1;
    ReadLeg(leg1, &pair->lLeg1Ltp, &pair->lLeg1Volume, &pair->lLeg1BuyPrice, &pair->lLeg1BuyQty,
            &pair->lLeg1SellPrice, &pair->lLeg1SellQty);
    ReadLeg(leg2, &pair->lLeg2Ltp, &pair->lLeg2Volume, &pair->lLeg2BuyPrice, &pair->lLeg2BuyQty,
            &pair->lLeg2SellPrice, &pair->lLeg2SellQty);
    ReadSpreadBook(leg1, leg2, pair.get());
    // From here the map entries hold the pair as a plain pointer, so it must be deleted by
    // UnsubscribePair or the destructor.
    MW_LEG_PAIR* kept = pair.release();
    m_Pairs.emplace(leg1, kept);
    m_Pairs.emplace(-leg2, kept);
    NotePairKey(leg1);
    NotePairKey(-leg2);
}

void CMktWatchThrdHndlr::UnsubscribePair(int32_t leg1, int32_t leg2) {
    if (leg1 == 0 || leg2 == 0) return;
    auto [first, last] = m_Pairs.equal_range(leg1);
    auto it = first;
    while (it != last && !(it->second->lLeg1Token == leg1 && it->second->lLeg2Token == leg2)) ++it;
    if (it == last) return;
    MW_LEG_PAIR* pair = it->second;
    // The pair goes with its last reference; until then both entries stay.
    if (--pair->nRefCount > 0) return;
    m_Pairs.erase(it);
    auto [first2, last2] = m_Pairs.equal_range(-leg2);
    for (auto s = first2; s != last2; ++s) {
        // Compares the pointer, because other pairs with the same second leg are filed under this
        // key too.
        if (s->second == pair) {
            m_Pairs.erase(s);
            break;
        }
    }
    NotePairKey(leg1);
    NotePairKey(-leg2);
    // Deleted last, once neither key leads to it any more.
    delete pair;
}

// ---- assets ----

const tagAssetTokenMapData* CMktWatchThrdHndlr::FindAsset(int32_t asset) const {
    auto it = m_Assets.find(asset);
    return it == m_Assets.end() ? nullptr : &it->second;
}

// The flag is taken from the first subscription of an asset; later ones only raise the watch's
// count.
void CMktWatchThrdHndlr::SubscribeAsset(int watch, int flag, int32_t asset) {
    if (!IsWatch(watch) || !IsAsset(asset)) return;
    auto [it, added] = m_Assets.try_emplace(asset);
    if (added) it->second.iAssetFlag = flag;
    ++it->second.nCount[static_cast<size_t>(watch - 1)];
}

void CMktWatchThrdHndlr::UnsubscribeAsset(int watch, int32_t asset) {
    if (!IsWatch(watch) || !IsAsset(asset)) return;
    auto it = m_Assets.find(asset);
    if (it == m_Assets.end()) return;
    int32_t& count = it->second.nCount[static_cast<size_t>(watch - 1)];
    if (count > 0) --count;
    // The entry is erased only when all watches are at 0, so one watch's request can't end
    // another's subscription.
    for (int32_t c : it->second.nCount) {
        if (c > 0) return;
    }
    m_Assets.erase(it);
}

// Sets the watch's count to 0 however many subscriptions it had, unlike UnsubscribeAsset, which
// takes off one. Assets that no other watch counts are erased.
void CMktWatchThrdHndlr::DropWatchAssets(int watch) {
    if (!IsWatch(watch)) return;
    for (auto it = m_Assets.begin(); it != m_Assets.end();) {
        it->second.nCount[static_cast<size_t>(watch - 1)] = 0;
        bool any = false;
        for (int32_t c : it->second.nCount) any = any || c > 0;
        // Erasing invalidates the iterator, so the loop continues from the one that erase returns.
        it = any ? std::next(it) : m_Assets.erase(it);
    }
}
