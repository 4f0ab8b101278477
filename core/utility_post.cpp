// Message memory, posting and send credit.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/pendingmsgq.h"
#include "core/utility.h"
#include "core/zpmemorymgr.h"
#include "platform/globalmem.h"
#include "platform/messages.h"
#include "session/appsession.h"

namespace {

constexpr int kWtOrderWindow = 20;
// The dialogs that hold requests of their own against the send credit.
constexpr int kWtGiveUpTrade = 23;
constexpr int kWtMultipleTradeCancel = 70;
constexpr int kWtOrderLimits = 52;
constexpr int kWtBulkTradeModify = 79;
constexpr int kWtBulkTradeCancel = 80;

POOL_NODE* NodeOf(LPARAM handle) {
    return reinterpret_cast<POOL_NODE*>(handle);
}

// Takes the credit of a request bound for a TCP interactive channel window.
void TakeSendCredit(CUtility& util, const CHANNEL_INFO& channel) {
    if (!channel.bTcp) return;
    if (channel.nMarket == 0 || channel.nMarket == 1) util.m_nSendCredit[channel.nMarket].fetch_sub(1);
}

// What the session recorded of the channel window behind a handle when it entered its slot; the
// window itself (another thread's) is never read. Nothing for any other handle.
CHANNEL_INFO ChannelBehind(HWND target) {
    CHANNEL_INFO channel;
    if (SessionExists()) gApp.FindChannel(target, &channel);
    return channel;
}

BOOL PostNode(CUtility& util, HWND hwnd, const CHANNEL_INFO& channel, UINT msg, WORD lowWord, const void* data,
              WORD length, bool secret = false) {
    if (!hwnd || !IsWindow(hwnd)) return 0;
    POOL_NODE* node = CopyToMessageNode(data, length);
    if (!node) return 0;
    if (secret) SetPoolNodeWipeOnRelease(node);
    if (msg == WM_SEND_TO_HOST) TakeSendCredit(util, channel);
    // A node that is dropped unhandled later (its window went away) goes back to its pool.
    if (PostMessageOwned(hwnd, msg, MAKELONG(lowWord, length), reinterpret_cast<LPARAM>(node),
                         &ReleasePostedPoolNode))
        return 1;
    GetZPMemoryMgr()->Free(node);
    return 0;
}

// The order window shows itself: asked directly on its own thread, else as it published it.
bool OrderWindowShown(const WINDOW_SNAPSHOT& order) {
    if (order.nThreadId != GetCurrentThreadId()) return order.view.cVisible != 0;
    CWnd* wnd = gApp.GetWindow(kWtOrderWindow, order.nSlot);
    auto* frame = dynamic_cast<ISessionFrame*>(wnd);
    return wnd && (!frame || frame->IsFrameVisible());
}

// A node waiting behind the post being handled: its block's header and first fields are fetched
// ahead (the receiving thread reads what another thread wrote). The node is held by its post.
void LookAheadPoolNode(LPARAM lParam) {
    if (lParam == 0) return;
    const uint8_t* block = NodeOf(lParam)->pBlock;
    __builtin_prefetch(block);
    __builtin_prefetch(block + 64);
}

const bool kLookAheadSet = (platform::SetPostLookAhead(&ReleasePostedPoolNode, &LookAheadPoolNode), true);

}  // namespace

POOL_NODE* CopyToMessageNode(const void* data, WORD length) {
    POOL_NODE* node = GetZPMemoryMgr()->Allocate(length);
    if (!node) return nullptr;
    if (length < node->nBlockSize) node->pBlock[length] = 0;
    if (length > 0 && data) std::memcpy(node->pBlock, data, length);
    return node;
}

int GetPoolNodeCapacity(const POOL_NODE* node) {
    return node ? node->nBlockSize : 0;
}

void ReleasePostedPoolNode(UINT /*msg*/, WPARAM /*wParam*/, LPARAM lParam) {
    // May run after the session deleted the pools (a queue ending late): never re-creates them.
    ReleasePoolNode(NodeOf(lParam));
}

BOOL CUtility::PostToWindow(CWnd* target, UINT msg, WORD lowWord, const void* data, WORD length) {
    if (!target) return 0;
    HWND hwnd = target->GetSafeHwnd();
    if (!hwnd || !IsWindow(hwnd)) return 0;
    // The caller holds the object, so it is asked directly.
    CHANNEL_INFO channel;
    if (const auto* known = msg == WM_SEND_TO_HOST ? dynamic_cast<const IChannelWindowInfo*>(target) : nullptr)
        channel = known->GetChannelInfo();
    return PostNode(*this, hwnd, channel, msg, lowWord, data, length);
}

BOOL CUtility::PostToWindow(HWND target, UINT msg, WORD lowWord, const void* data, WORD length) {
    const CHANNEL_INFO channel = msg == WM_SEND_TO_HOST ? ChannelBehind(target) : CHANNEL_INFO{};
    return PostNode(*this, target, channel, msg, lowWord, data, length);
}

BOOL CUtility::PostSecretToWindow(HWND target, UINT msg, WORD lowWord, const void* data, WORD length) {
    const CHANNEL_INFO channel = msg == WM_SEND_TO_HOST ? ChannelBehind(target) : CHANNEL_INFO{};
    return PostNode(*this, target, channel, msg, lowWord, data, length, true);
}

BOOL CUtility::LockGlobalMessage(LPARAM handle, void** data) {
    *data = handle ? GlobalLock(reinterpret_cast<HGLOBAL>(handle)) : nullptr;
    return *data != nullptr;
}

int CUtility::PostSharedToWindows(const platform::PostTarget* const* targets, int count, UINT msg, WORD lowWord,
                                  const void* data, WORD length) {
    if (!targets || count <= 0) return 0;
    // One hold per window before the first post: a window may release its hold before the
    // last post is made.
    POOL_NODE* node = GetZPMemoryMgr()->AllocateShared(data, length, count);
    if (!node) return 0;
    const int posted = platform::PostTarget::PostToEach(targets, count, msg, MAKELONG(lowWord, length),
                                                        reinterpret_cast<LPARAM>(node), &ReleasePostedPoolNode);
    for (int i = posted; i < count; ++i) ReleasePoolNodeHold(node);
    return posted;
}

void CUtility::FreeGlobalMessage(LPARAM handle) {
    if (!handle) return;
    auto h = reinterpret_cast<HGLOBAL>(handle);
    GlobalUnlock(h);
    GlobalFree(h);
}

SHORT CUtility::GetSendCredit(int market) const {
    return market == 0 || market == 1 ? m_nSendCredit[market].load() : 0;
}

void CUtility::SetSendCredit(int market, SHORT credit) {
    if (market == 0 || market == 1) m_nSendCredit[market] = credit;
}

BOOL CUtility::CheckSendCredit(const void* data, CPendingMsgQ* queue, WORD length, int market, BOOL queueFlag) {
    if (market != 0 && market != 1) return 0;
    std::lock_guard guard(SendLock(market));
    bool nothingWaiting = !queue || queue->GetCount() == 0;
    if (nothingWaiting && m_nSendCredit[market] > 0) return 1;
    if (!queueFlag || !data || !queue) return 0;
    PENDING_REQUEST request{};
    // Anything longer than a request block is cut to it rather than overrunning it.
    size_t n = std::min<size_t>(length, sizeof request.cData);
    request.nLength = static_cast<int32_t>(n);
    std::memcpy(request.cData, data, n);
    queue->AddMessageToPendingList(request);
    return 0;
}

BOOL CUtility::SendPendingRequests(CPendingMsgQ* queue, int market) {
    if (!queue || (market != 0 && market != 1)) return 0;
    std::lock_guard guard(SendLock(market));
    while (queue->GetCount() > 0 && m_nSendCredit[market] > 0) {
        PENDING_REQUEST request{};
        // Nothing taken: only unreadable cells were left, and they are gone now.
        if (queue->GetMessageFromList(request.cData, &request.nLength) < 0) continue;
        WORD length = static_cast<WORD>(std::clamp<int32_t>(request.nLength, 0, kMaxRequestLength));
        HWND channel = SessionExists() ? gApp.GetChannelWindowHandle(market) : nullptr;
        if (!PostToWindow(channel, WM_SEND_TO_HOST, 0, request.cData, length)) {
            // The request goes back to the head of its queue and waits for the next credit.
            queue->ReturnMessageToHead(request);
            return 0;
        }
    }
    if (queue->GetCount() > 0) return 1;
    WINDOW_SNAPSHOT order;
    if (market == 1 && m_bOrderWindowWait && SessionExists() && gApp.SnapshotWindow(kWtOrderWindow, 0, &order) &&
        OrderWindowShown(order)) {
        m_bOrderWindowWait = 0;
        ::PostMessage(order.hWnd, WM_PENDING_QUEUE_EMPTY, 0, 0);
    }
    return 1;
}

void CUtility::EndOrderEntryWait(int market) {
    if (market != 1 || !SessionExists()) return;
    m_bOrderWindowWait = 0;
    // At once, and whether an entry waited or not: a log-off or a lost link may close the window
    // right after, and what is queued must not go out with the next session.
    if (HWND order = gApp.GetWindowHandle(kWtOrderWindow, 0)) ::SendMessage(order, WM_PENDING_QUEUE_EMPTY, 1, 0);
    for (int type : {kWtGiveUpTrade, kWtMultipleTradeCancel, kWtOrderLimits, kWtBulkTradeModify, kWtBulkTradeCancel})
        if (HWND dialog = gApp.GetWindowHandle(type, 0)) ::SendMessage(dialog, WM_PENDING_QUEUE_EMPTY, 1, 0);
}

int CUtility::GetPackedStringsLength(const std::string* texts, SHORT count) {
    int total = 0;
    for (int i = 0; texts && i < count; ++i) total += static_cast<int>(std::strlen(texts[i].c_str())) + 1;
    return total;
}

int CUtility::PackStrings(const std::string* texts, char* out, SHORT count, size_t capacity) {
    if (!texts || !out) return 0;
    if (static_cast<size_t>(GetPackedStringsLength(texts, count)) > capacity) return 0;
    int pos = 0;
    for (int i = 0; i < count; ++i) {
        size_t n = std::strlen(texts[i].c_str());
        std::memcpy(out + pos, texts[i].c_str(), n + 1);
        pos += static_cast<int>(n) + 1;
    }
    return pos;
}

int CUtility::UnpackStrings(std::string* texts, const char* data, SHORT count, size_t available) {
    if (!texts || !data) return 0;
    size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        if (pos >= available) {
            texts[i].clear();
            continue;
        }
        const char* start = data + pos;
        const void* nul = available == SIZE_MAX ? start + std::strlen(start) : std::memchr(start, 0, available - pos);
        size_t n = nul ? static_cast<size_t>(static_cast<const char*>(nul) - start) : available - pos;
        texts[i].assign(start, n);
        pos += nul ? n + 1 : n;
    }
    return static_cast<int>(pos);
}

void CUtility::SetBroadcastStreamIds(int id0, int id1) {
    m_nBroadcastStreamIds[0] = id0;
    m_nBroadcastStreamIds[1] = id1;
}

int CUtility::StreamIdFromAddressText(const std::string& text, int defaultId) {
    if (text.empty()) return defaultId;
    std::string digits = text.size() >= 2 ? text.substr(text.size() - 2) : text;
    return std::atoi(digits.c_str());
}

int CUtility::GetBroadcastStreamId(int key, int mode) {
    if (mode == 0) {
        if (key != 0 && key != 1) return -1;
        std::string text;
        if (SessionExists()) {
            int market = gApp.m_nDefaultMarket;
            if (market == 0 || market == 1) {
                text = gApp.m_Config[static_cast<size_t>(market)].GetField(key == 0 ? "PrimaryMarketAddressX25"
                                                                                             : "SecondaryMarketAddressX25");
            }
        }
        return StreamIdFromAddressText(text, key == 0 ? 4 : 8);
    }
    if (mode == 1) {
        for (int i = 0; i < 2; ++i) {
            if (m_nBroadcastStreamIds[i] == key) return i;
        }
    }
    return -1;
}
