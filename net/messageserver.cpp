/*
 * Receives the message area's traffic on the window's own thread and passes it to one shared
 * processor. WindowProc sends host records to OnMessageServerData, local texts to AddLocalMessage,
 * and the open-window message to StartMessageDownload, which works out where to resume and has
 * SendDownloadRequest post the request. The constructor publishes the processor under a lock for
 * the thread handler; the destructor detaches the filters and withdraws it.
 */
#include "net/messageserver.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/utility.h"
#include "net/msgserverth.h"
#include "net/networkwindow.h"
#include "net/netmessages.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace {
// Read only by the constructor, so it must be installed before a server is made.
CMessageServer::FilterMaker gFilterMaker = nullptr;
std::mutex gPublishedLock;
std::shared_ptr<CFOMessage> gPublished;
constexpr int kMarketFO = 1;
}  // namespace

void CMessageServer::InstallFilterMaker(FilterMaker maker) { gFilterMaker = maker; }

// Returns a share copied under the lock, so the processor outlives the server for as long as the
// caller keeps it.
std::shared_ptr<CFOMessage> CMessageServer::GetPublishedProcessor() {
    std::lock_guard guard(gPublishedLock);
    return gPublished;
}

CMessageServer::CMessageServer() {
    gApp.m_nLastActiveMarket = static_cast<int16_t>(gApp.m_nMarket.load());
    for (int kind = 0; kind < 2; ++kind)
        if (gFilterMaker != nullptr) m_Filters[static_cast<size_t>(kind)] = gFilterMaker(kind);
    // The processor gets plain pointers, so the filters must be made first; both are null without
    // a maker.
    m_pProcessor = std::make_shared<CFOMessage>(m_Filters[0].get(), m_Filters[1].get());
    std::lock_guard guard(gPublishedLock);
    gPublished = m_pProcessor;
}

CMessageServer::~CMessageServer() {
    // The filters go with the server; a processor the thread handler still holds only dispatches
    // and stores, which never reaches them.
    m_pProcessor->DetachFilters();
    std::lock_guard guard(gPublishedLock);
    // A server made later may have published its own processor, which must stay.
    if (gPublished == m_pProcessor) gPublished.reset();
}

CFOMessage* CMessageServer::GetProcessor(int market) const { return market == kMarketFO ? m_pProcessor.get() : nullptr; }

bool CMessageServer::IsCategoryEnabled(const MESSAGE_AREA_RECORD& rec, int market) {
    IOnLineMessageFilter* filter = m_Filters[1].get();
    return filter == nullptr || filter->IsCategoryEnabled(rec, market);
}

LRESULT CMessageServer::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_HOST_DATA: return OnHostRecord(wParam, lParam);
    case WM_MESSAGE_TEXT: return OnLocalText(wParam, lParam);
    case WM_OPEN_WINDOW: return StartMessageDownload();
    default: return CWnd::WindowProc(msg, wParam, lParam);
    }
}

LRESULT CMessageServer::OnHostRecord(WPARAM wParam, LPARAM lParam) {
    // Takes ownership at once, so the holder is freed even when the node cannot be locked.
    std::unique_ptr<MESSAGE_HOLDER> holder(reinterpret_cast<MESSAGE_HOLDER*>(wParam));
    void* data = nullptr;
    if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr && holder != nullptr) {
        const auto* msg = static_cast<const uint8_t*>(data);
        const size_t capacity = static_cast<size_t>(GetPoolNodeCapacity(reinterpret_cast<POOL_NODE*>(lParam)));
        int16_t own = 0;
        std::memcpy(&own, msg + 38, 2);
        // The message's own length field is capped by the block: with a capacity of 512, 300 gives
        // 300, 600 gives 512 and -1 gives 0.
        const size_t length = std::min(capacity, static_cast<size_t>(own < 0 ? 0 : own));
        if (CFOMessage* processor = GetProcessor(holder->nMarket)) processor->OnMessageServerData(msg, length, holder.get());
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 1;
}

LRESULT CMessageServer::OnLocalText(WPARAM wParam, LPARAM lParam) {
    void* data = nullptr;
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1) || data == nullptr) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 1;
    }
    const size_t capacity = static_cast<size_t>(GetPoolNodeCapacity(reinterpret_cast<POOL_NODE*>(lParam)));
    // The high word is the length, capped by the block. A wParam of 0x00140001 means 20 bytes for
    // market 1; 0x00140101 sets byte 1, so the current market replaces byte 0.
    const int length = static_cast<int>(std::min(capacity, static_cast<size_t>((wParam >> 16) & 0xFFFF)));
    const auto* text = static_cast<const char*>(data);
    const bool forAllMarkets = ((wParam >> 8) & 0xFF) == 1;
    const int market = forAllMarkets ? gApp.m_nMarket.load() : static_cast<int>(wParam & 0xFF);
    // The capital market has no processor of its own: its texts go to the one message area there is.
    CFOMessage* processor = GetProcessor(market);
    if (processor == nullptr) processor = m_pProcessor.get();
    // The text need not be terminated: the copy ends at the first zero byte or at length.
    const std::string copy(text, strnlen(text, static_cast<size_t>(length)));
    // Tests the session of the processor's market, which may differ from the text's after the
    // fallback above; until its download completes, the text is not added.
    if (gApp.m_MarketSession[static_cast<size_t>(processor->GetMarket())].m_bDownloadComplete.Load()) {
        if (forAllMarkets) processor->SetSource(2);
        processor->AddLocalMessage(copy.c_str(), static_cast<int>(wParam), static_cast<int>(copy.size()));
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return 1;
}

LRESULT CMessageServer::StartMessageDownload() {
    const int market = gApp.m_nMarket.load() & 1;
    CMarketSession& session = gApp.m_MarketSession[static_cast<size_t>(market)];
    CRazeVuroDB* db = gApp.m_pDB;
    uint64_t from = 0;
    if (db != nullptr) db->GetLastSeqNoForDwnloadReq(reinterpret_cast<uint8_t*>(&from), static_cast<int16_t>(market));
    // Messages of an earlier day go, once in the server's life.
    if (from < session.m_nStartSequence && !m_bFilesReset && db != nullptr) {
        db->InitializeMessageFiles(static_cast<int16_t>(market));
        m_bFilesReset = 1;
    }
    // Read after the reset above, so it reflects the files as they are now. If it stays 0,
    // SendDownloadRequest starts from the session's start sequence.
    uint64_t last = 0;
    if (db != nullptr) {
        auto* out = reinterpret_cast<uint8_t*>(&last);
        if (market == 0) db->GetLastIntSeqNo(out, 0);
        else if (gApp.m_nMessageDownload) db->GetLastSeqNo(out, 1, 1);
        else db->GetLastSeqNoForDwnloadReq(out, 1);
    }
    // Counted down by the thread handler at each trailer, which requests the next stream. With 3
    // streams, this request is for stream 1, the first trailer leaves 2 and asks for 3 - 2 + 1 =
    // 2, and the third leaves 0 and ends the download.
    gApp.m_nDownloadStreams = gApp.m_nMessageDownload ? std::max<int16_t>(session.m_nMessageStreams, 1) : 1;
    m_pProcessor->SetDownloadSession(CNetworkWindow::GetInteractiveQueueSession(m_pProcessor->GetMarket()));
    SendDownloadRequest(last, 1, market);
    return 1;
}

void CMessageServer::SendDownloadRequest(uint64_t last, int stream, int market) {
    CMarketSession& session = gApp.m_MarketSession[static_cast<size_t>(market & 1)];
    if (last == 0) last = session.m_nStartSequence;
    const std::string notice = CAppSession::GetMarketName(market) + " - Message Area Download In Progress";
    for (int slot = 0; slot < 2; ++slot) {
        if (auto* view = dynamic_cast<IMessageAreaView*>(gApp.GetWindow(WT_MESSAGE_WINDOW, slot)))
            view->ShowDownloadNotice(notice, market == kMarketFO);
    }
    // The flags are up before the request leaves: thread 3 stores the answers only while they are.
    session.m_bDownloadComplete.Store(0);
    gApp.m_bDownloadRunning = 1;
    // An open full message window shows the download's notice until the end reopens it.
    if (auto* full = dynamic_cast<IMessageAreaView*>(gApp.GetWindow(WT_FULL_MESSAGE, 0)); full && full->IsReadyToReload())
        full->ShowDownloadNotice(notice, market == kMarketFO);
    // With the flag set the stream goes in as a digit, otherwise as a blank.
    const std::vector<uint8_t> request = BuildDownloadRequest(last, stream, gApp.m_nMessageDownload != 0);
    gApp.m_Utility.PostToWindow(gApp.GetChannelWindowHandle(market), WM_SEND_TO_HOST, 0, request.data(),
                                kDownloadRequestLength);
}
