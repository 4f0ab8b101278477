#include "net/msgserverth.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "net/fomessage_fields.h"
#include "net/messageserver.h"
#include "net/netenvironment.h"
#include "net/netmessages.h"
#include "net/threadwnd.h"
#include "net/othosthelper.h"
#include "net/slipposter.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {
constexpr int kMarketFO = 1;
constexpr int16_t kDownloadHeader = 7011;
constexpr int16_t kDownloadRecord = 7021;
constexpr int16_t kDownloadTrailer = 7031;
constexpr UINT kRetryTimer = 1;
constexpr UINT kRetryMs = 1000;
// Kept messages beyond this are the oldest dropped, with a log line: memory is not unbounded.
constexpr size_t kHeldLimit = 5000;
// Live messages remembered while the message download has not ended; a session whose download
// never ends remembers no more than these.
constexpr size_t kLiveKeptLimit = 200000;
// Most host messages of one burst: the database's record types stay locked to the other threads
// while a burst is handled.
constexpr size_t kBurstLimit = 256;

bool IsEchoedAcknowledgement(int16_t code) {
    static constexpr int16_t kCodes[] = {1741, 2001, 2003, 2005, 2007, 2011, 2021, 2031,
                                         2041, 2044, 2061, 2071, 2081, 5441, 5446, 5581};
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

void ReleaseHolderPost(UINT, WPARAM wParam, LPARAM lParam) {
    delete reinterpret_cast<MESSAGE_HOLDER*>(wParam);
    ReleasePostedPoolNode(WM_HOST_DATA, 0, lParam);
}
}  // namespace

std::vector<uint8_t> BuildDownloadRequest(uint64_t last, int stream, bool digit) {
    std::vector<uint8_t> msg(kDownloadRequestLength, 0);
    msg[8] = digit ? static_cast<uint8_t>(std::to_string(stream < 0 ? 0 : stream)[0]) : ' ';
    msg[9] = ' ';
    const int16_t code = 7000;
    const int16_t length = kDownloadRequestLength;
    std::memcpy(msg.data() + 10, &code, 2);
    std::memcpy(msg.data() + 38, &length, 2);
    for (int i = 0; i < 8; ++i) msg[40 + static_cast<size_t>(i)] = static_cast<uint8_t>(last >> (56 - 8 * i));
    return msg;
}

// ---- the thread handler object ----

namespace {

// Set by MessageRowLost while the message thread's handler dispatches a message.
thread_local bool tMessageRowLost = false;

}  // namespace

void MessageRowLost() { tMessageRowLost = true; }

CFOMessageTH::CFOMessageTH(std::shared_ptr<CFOMessage> processor) : m_pProcessor(std::move(processor)) {}

void CFOMessageTH::HandleMessage(const uint8_t* msg, size_t length) { Handle(msg, length, false); }

void CFOMessageTH::Handle(const uint8_t* msg, size_t length, bool download) {
    if (msg == nullptr || length < static_cast<size_t>(kHostHeaderLength) || m_pProcessor == nullptr) return;
    // The handlers read fixed fields of a zero-padded copy; counts and texts stay within length.
    length = std::min(length, kHostMessageBuffer);
    uint8_t buffer[kHostMessageBuffer] = {};
    std::memcpy(buffer, msg, length);
    MESSAGE_AREA_RECORD rec{};
    int16_t disposition = 0;
    const int16_t code = HostI16(buffer, 10);
    CMarketSession& session = gApp.m_MarketSession[kMarketFO];
    switch (code) {
    case kDownloadHeader:
        // A new session's download: it brings again what an earlier session could not store.
        m_RowLostInStream.fill(false);
        m_pProcessor->SetDownloadFlag(1);
        gApp.m_bOnlinePrint = 0;
        return;
    case kDownloadRecord: {
        if (session.m_bDownloadComplete.Load()) return;
        // The stored message must lie whole within the record that carries it.
        const int16_t outer = HostI16(buffer, 38);
        const size_t outerLength = outer < 0 ? 0 : std::min(length, static_cast<size_t>(outer));
        if (outerLength < 2 * static_cast<size_t>(kHostHeaderLength)) return;
        const size_t inner = ReadBE16(buffer + kHostHeaderLength + 38);
        if (inner < static_cast<size_t>(kHostHeaderLength) || inner > outerLength - kHostHeaderLength) {
            GetNetEnvironment().LogApplicationError("Message download record whose stored message is longer than "
                                                    "the record: not handled");
            return;
        }
        uint8_t stored[kHostMessageBuffer] = {};
        std::memcpy(stored, buffer + kHostHeaderLength, inner);
        CUtility::SwapHeader(stored);
        Handle(stored, inner, true);
        return;
    }
    case kDownloadTrailer: EndOfStream(&rec, &disposition); break;
    default: {
        // A request's echo that the host refused makes no line: the window that sent the request
        // told the refusal. The live one was dropped before it came here; so is its download copy.
        if (IsEchoedAcknowledgement(code) && HostI16(buffer, 12) != 0) return;
        // The host numbers the messages of each stream; the download brings a stream's messages
        // after the last one stored, so it also brings those that came live on the interactive
        // channel meanwhile. Their copies change nothing: a notice that cancels every open order
        // must not cancel an order accepted since.
        const int digit = static_cast<signed char>(buffer[37]) % 10;
        const std::pair<int, uint64_t> key{digit < 0 ? 0 : digit, ReadBE64(buffer + 22)};
        if (key.second != 0 && !session.m_bDownloadComplete.Load()) {
            if (download && m_LiveBeforeDownload.count(key) != 0) return;
            if (!download && !IsBroadcastSource() && m_LiveBeforeDownload.size() < kLiveKeptLimit)
                m_LiveBeforeDownload.insert(key);
        }
        int handled = 0;
        tMessageRowLost = false;
        m_pProcessor->DispatchMessage(&handled, buffer, length, code, &rec, &disposition);
        if (std::exchange(tMessageRowLost, false) && !IsBroadcastSource()) {
            bool& lost = m_RowLostInStream[static_cast<size_t>(key.first)];
            if (!lost)
                GetNetEnvironment().LogApplicationError(
                    "Message " + std::to_string(code) + " of stream " + std::to_string(key.first) +
                    " not stored with the rest of its stream this session: its row could not be stored; the next "
                    "logon's message download brings them again");
            lost = true;
        }
        break;
    }
    }
    if (disposition & kDispositionShow) PostToMessageServer(buffer, length, &rec);
    if (disposition & kDispositionStore) {
        // The message's stream, so that the next download of that stream goes on from here.
        const int digit = static_cast<signed char>(buffer[37]) % 10;
        rec.iStream = static_cast<int16_t>(digit < 0 ? 0 : digit);
        // Once a row of the stream is lost, no later record may move the stream's mark past it.
        if (IsBroadcastSource() || !m_RowLostInStream[static_cast<size_t>(rec.iStream)])
            StoreRecord(HostI32(buffer, 4), buffer + 22, &rec, code);
    }
}

void CFOMessageTH::EndOfStream(MESSAGE_AREA_RECORD*, int16_t* disposition) {
    CMarketSession& session = gApp.m_MarketSession[kMarketFO];
    const int16_t remaining = --gApp.m_nDownloadStreams;
    if (remaining > 0) {
        const int stream = session.m_nMessageStreams - remaining + 1;
        uint64_t last = 0;
        if (gApp.m_pDB != nullptr)
            gApp.m_pDB->GetLastSeqNo(reinterpret_cast<uint8_t*>(&last), static_cast<int16_t>(stream), kMarketFO);
        if (last == 0) last = session.m_nStartSequence;
        const std::vector<uint8_t> request = BuildDownloadRequest(last, stream, true);
        gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(kMarketFO), WM_SEND_TO_HOST, 0, request.data(),
                                    kDownloadRequestLength);
        return;
    }
    gApp.m_nDownloadStreams = 0;
    m_LiveBeforeDownload.clear();
    m_pProcessor->SetDownloadFlag(0);
    m_pProcessor->KeepDownloadEndLines();
    session.m_bDownloadComplete.Store(1);
    for (int type : {WT_PREVIOUS_TRADES_LIST, WT_OUTSTANDING_ORDERS_LIST}) {
        if (HWND first = gApp.GetWindowHandle(type, 0)) PostMessage(first, WM_DOWNLOAD_COMPLETE, 0, 0);
    }
    *disposition = kDispositionShow;
    if (CSlipPoster* poster = GetSlipPoster()) poster->LoadOnlinePrintSettings();
}

int CFOMessageTH::PostToMessageServer(const uint8_t* msg, size_t length, const MESSAGE_AREA_RECORD* rec) {
    WINDOW_SNAPSHOT servers[kMaxWindowSlots];
    const int count = gApp.SnapshotWindows(WT_MESSAGE_SERVER, servers, kMaxWindowSlots);
    const int16_t own = HostI16(msg, 38);
    const WORD copyLength = static_cast<WORD>(std::min(length, static_cast<size_t>(own < 0 ? 0 : own)));
    for (int i = 0; i < count; ++i) {
        POOL_NODE* node = CopyToMessageNode(msg, copyLength);
        if (node == nullptr) return 0;
        auto* holder = new MESSAGE_HOLDER;
        holder->nMarket = kMarketFO;
        holder->record = *rec;
        // A post dropped later (its server gone) gives both back through the release; one refused
        // now (server gone, queue full or closed) is given back here.
        if (!PostMessageOwned(servers[i].hWnd, WM_HOST_DATA, reinterpret_cast<WPARAM>(holder),
                              reinterpret_cast<LPARAM>(node), ReleaseHolderPost))
            ReleaseHolderPost(WM_HOST_DATA, reinterpret_cast<WPARAM>(holder), reinterpret_cast<LPARAM>(node));
    }
    return 4;
}

void CFOMessageTH::StoreRecord(int32_t logTime, const uint8_t* sequence, MESSAGE_AREA_RECORD* rec, int) {
    rec->lMessageTime = logTime;
    if (sequence != nullptr) {
        uint8_t bytes[8];
        std::memcpy(bytes, sequence, 8);
        CUtility::SwapBytes(bytes, 8);
        std::memcpy(rec->lSequence, bytes, 8);
    } else {
        rec->lSequence[0] = rec->lSequence[1] = -1;
    }
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return;
    const bool complete = gApp.m_MarketSession[kMarketFO].m_bDownloadComplete.Load() != 0;
    if (IsBroadcastSource()) {
        for (int m = 0; m < 2; ++m) {
            if (gApp.m_MarketSession[static_cast<size_t>(m)].m_bActive.Load() != 1) continue;
            if (gApp.m_bDownloadRunning && !complete) db->AppendMessageRecord(rec, static_cast<int16_t>(m), 1);
            else db->AddMessageRecord(rec, static_cast<int16_t>(m));
        }
    } else if (complete) {
        db->AddMessageRecord(rec, kMarketFO);
    } else {
        db->AppendMessageRecord(rec, kMarketFO, 1);
    }
}

// ---- the window ----

CMsgServerTH::CMsgServerTH(std::shared_ptr<CFOMessage> processor)
    : m_Handler(processor != nullptr ? std::move(processor) : CMessageServer::GetPublishedProcessor()) {}

CMsgServerTH::~CMsgServerTH() = default;

LRESULT CMsgServerTH::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_HOST_DATA: return OnHostMessage(wParam, lParam);
    case WM_THREAD_CLOSE_INDIVIDUAL_DB: return OnCheckDatabase(wParam);
    case WM_TRADED_QTY_LOOKUP: return OnTradedQtyLookup(wParam, lParam);
    case WM_TRADED_QTY_RELOAD: return OnTradedQtyReload();
    case WM_TIMER:
        if (wParam == kRetryTimer && HandleHeld()) {
            KillTimer(kRetryTimer);
            m_nRetryTimer = 0;
        }
        return 0;
    default: return CWnd::WindowProc(msg, wParam, lParam);
    }
}

// ---- bursts ----
//
// The host messages queued right behind one another (a bulk order file's answers, those held up
// by an outage, the logon's message download) are handled as one burst: the rows and message
// records of all of them are committed together, once, and only then does anything they caused
// leave this thread (lines for the message windows, notices to the order windows and watches,
// slips, the next download request). A kill loses no message the dealer has seen; what it does
// lose was never committed, so the next logon's message download brings it again, and the stores
// take a message they already hold as heard before.

void CMsgServerTH::CommitBurst(void*) {
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr || !db->InCommitGroup(kMarketFO)) return;
    // 1: a store of the group is still open (asked from inside it); the group's end commits it.
    if (const int rc = db->EndCommitGroup(kMarketFO); rc != 0 && rc != 1)
        GetNetEnvironment().LogApplicationError("A burst of host messages could not be committed: its rows and "
                                                "messages come again with the next message download");
}

void CMsgServerTH::TakeBurst() {
    MSG next{};
    while (m_Burst.size() < kBurstLimit && PeekMessage(&next, nullptr, 0, 0, PM_NOREMOVE) && next.hwnd == m_hWnd &&
           next.message == WM_HOST_DATA && PeekMessage(&next, m_hWnd, WM_HOST_DATA, WM_HOST_DATA, PM_REMOVE))
        m_Burst.emplace_back(next.wParam, next.lParam);
}

LRESULT CMsgServerTH::OnHostMessage(WPARAM wParam, LPARAM lParam) {
    // A handler that waits (a box) may run this one again for later messages: each has its burst.
    std::vector<std::pair<WPARAM, LPARAM>> outer;
    outer.swap(m_Burst);
    m_Burst.clear();
    m_Burst.emplace_back(wParam, lParam);
    TakeBurst();
    LRESULT first = 0;
    {
        // Whatever the handlers post waits until the burst is committed (CommitBurst runs before
        // the posts go, also ahead of a send or a wait inside a handler).
        platform::PostBatch shown(&CMsgServerTH::CommitBurst, nullptr);
        for (size_t i = 0; i < m_Burst.size(); ++i) {
            // After a commit ahead of a send, the rest of the burst is a new group.
            CRazeVuroDB* db = gApp.m_pDB;
            if (db != nullptr && !db->InCommitGroup(kMarketFO)) db->BeginCommitGroup(kMarketFO);
            const LRESULT handled = HandleHostMessage(m_Burst[i].first, m_Burst[i].second);
            if (i == 0) first = handled;
        }
    }
    m_Burst.swap(outer);
    return first;
}

LRESULT CMsgServerTH::HandleHostMessage(WPARAM wParam, LPARAM lParam) {
    const int market = wParam & 0xFF;
    const int source = (wParam >> 8) & 0xFF;
    const size_t length = (wParam >> 16) & 0xFFFF;
    if (source < 2) gApp.m_nLastActiveMarket = static_cast<int16_t>(market);
    const void* data = nullptr;
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1) || data == nullptr) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    const auto* msg = static_cast<const uint8_t*>(data);
    // No more than the pool block holds.
    const size_t have = std::min(length, static_cast<size_t>(GetPoolNodeCapacity(reinterpret_cast<POOL_NODE*>(lParam))));
    if (have < static_cast<size_t>(kHostHeaderLength)) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    if (IsEchoedAcknowledgement(HostI16(msg, 10)) && HostI16(msg, 12) != 0) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    if (source < 2 && market == kMarketFO) {
        // An answer for a market whose database is closed on this thread is kept, not dropped:
        // the database is opened, or the message waits until it can be.
        const bool earlier = !m_Held.empty() && !HandleHeld();
        if (earlier || !gApp.OpenIndividualDatabase(market)) {
            if (m_Held.size() >= kHeldLimit) {
                m_Held.pop_front();
                GetNetEnvironment().LogApplicationError("Host message dropped: the individual database stayed closed");
            }
            m_Held.push_back(HELD{market, source, std::vector<uint8_t>(msg, msg + have)});
            if (m_nRetryTimer == 0) m_nRetryTimer = SetTimer(kRetryTimer, kRetryMs);
            gApp.m_Utility.ReleaseMessage(lParam, 1);
            return 1;
        }
    }
    Handle(market, source, msg, have);
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 1;
}

void CMsgServerTH::Handle(int market, int source, const uint8_t* msg, size_t length) {
    if (market != kMarketFO) return;  // the capital market has no message area
    m_Handler.SetSource(source);
    m_Handler.HandleMessage(msg, length);
}

bool CMsgServerTH::HandleHeld() {
    while (!m_Held.empty()) {
        HELD& held = m_Held.front();
        if (!gApp.OpenIndividualDatabase(held.market)) return false;
        HELD next = std::move(held);
        m_Held.pop_front();
        Handle(next.market, next.source, next.msg.data(), next.msg.size());
    }
    return true;
}

LRESULT CMsgServerTH::OnCheckDatabase(WPARAM market) {
    const int m = static_cast<int>(market) & 1;
    if (gApp.m_MarketSession[static_cast<size_t>(m)].m_bDownloadComplete.Load() || !gApp.m_bDownloadRunning) return 1;
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return 1;
    const int a = db->LDBRecFree(ldbrec::kMessage, static_cast<int16_t>(m));
    const int b = db->LDBRecFree(ldbrec::kIntSeq, static_cast<int16_t>(m));
    return a != 0 || b != 0 ? 0 : 1;
}

LRESULT CMsgServerTH::OnTradedQtyLookup(WPARAM token, LPARAM out) {
    COTHostHelper* helper = GetOTHostHelperFO();
    if (helper == nullptr || out == 0) return 0;
    return static_cast<int16_t>(helper->LookupTradedQty(static_cast<int32_t>(token), reinterpret_cast<void*>(out)));
}

LRESULT CMsgServerTH::OnTradedQtyReload() {
    if (COTHostHelper* helper = GetOTHostHelperFO()) helper->LoadTradeQuantities();
    return 1;
}

void CMsgServerTH::InstallFactory() {
    CThreadWnd::RegisterHandlerFactory(WT_MESSAGE_SERVER_THREAD_HANDLER, [] { return new CMsgServerTH; });
}
