// The host's answer to the logon download request 7300: the stream of what changed in its masters
// since the terminal's last times, shaped by the download options (records wrapped in 7304, the
// connection dropped after so many records).
#include <poll.h>

#include <utility>

#include "core/wire.h"
#include "testhost/hostmarket.h"
#include "testhost/testhost.h"

namespace testhost {

namespace {
constexpr int16_t kLdbRequest = 7300;
// How long a terminal may hold the stream back before the host gives up on it.
constexpr int kStreamStallMs = 60000;
// A host's TCP stack sends again as soon as the terminal has read: checked every millisecond, or
// the stream would wait on this host's own sleeps rather than on the terminal.
constexpr int kRoomCheckMs = 1;
}  // namespace

bool CTestHost::WaitForRoomLocked() {
    // The room is for what was answered so far: a stream goes out frame by frame, as it is paced.
    FlushOutboundLocked();
    const int fd = m_conn;
    for (int waited = 0; fd != -1; waited += kRoomCheckMs) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 0) > 0) return (p.revents & POLLOUT) != 0;
        if (waited >= kStreamStallMs) return false;
        // Others may send whole frames meanwhile, written at once as they send them: the stream
        // goes on between two of its frames.
        const bool gathering = std::exchange(m_gathering, false);
        m_lock.unlock();
        ::poll(&p, 1, kRoomCheckMs);
        m_lock.lock();
        m_gathering = gathering;
        if (m_conn != fd || m_bStop) return false;
    }
    return false;
}

void CTestHost::SetMarket(const HostMarket& market) {
    std::lock_guard guard(m_lock);
    m_pMarket = std::make_shared<HostMarket>(market);
}

void CTestHost::EditMarket(const std::function<void(HostMarket&)>& edit) {
    std::lock_guard guard(m_lock);
    if (!m_pMarket) return;
    // A download under way keeps the masters it started from.
    auto edited = std::make_shared<HostMarket>(*m_pMarket);
    edit(*edited);
    m_pMarket = std::move(edited);
}

void CTestHost::SetDownloadOptions(const DownloadOptions& options) {
    std::lock_guard guard(m_lock);
    m_pDownloadOptions = std::make_shared<DownloadOptions>(options);
}

std::vector<LdbRequestTimes> CTestHost::LdbRequests() const {
    std::lock_guard guard(m_lock);
    return m_ldbRequests;
}

size_t CTestHost::LdbRecordsSent() const {
    std::lock_guard guard(m_lock);
    return m_nLdbRecordsSent;
}

bool CTestHost::AnswerLdbRequestLocked(const Bytes& request) {
    if (!m_pMarket || request.size() < 12 || static_cast<int16_t>(ReadBE16(request.data() + 10)) != kLdbRequest)
        return false;
    LdbRequestTimes times;
    if (!ParseLdbRequest(request, &times)) return true;  // a short request gets no answer
    m_ldbRequests.push_back(times);
    DownloadOptions options = m_pDownloadOptions ? *m_pDownloadOptions : DownloadOptions{};
    // A cut and a misframed record apply to this download only.
    if (m_pDownloadOptions) {
        m_pDownloadOptions->cutAfter = -1;
        m_pDownloadOptions->misframeAfter = -1;
    }
    int records = 0;
    const std::shared_ptr<const HostMarket> market = m_pMarket;
    ForEachDownloadMessage(*market, times, [&](const Bytes& msg, bool isRecord) {
        if (isRecord && options.cutAfter >= 0 && records >= options.cutAfter) {
            DropConnectionLocked(nullptr);
            return false;
        }
        Bytes out = isRecord && options.wrapEvery > 0 && (records + 1) % options.wrapEvery == 0
                        ? WrapInDownloadMessage(msg)
                        : msg;
        if (!WaitForRoomLocked()) return false;
        StampSequenceLocked(out);
        if (isRecord && records == options.misframeAfter)
            WriteBE16(out.data() + 38, static_cast<uint16_t>(ReadBE16(out.data() + 38) + 1));
        if (!WriteFrameLocked(out, FrameFault::None)) return false;
        if (isRecord) {
            ++records;
            ++m_nLdbRecordsSent;
        }
        return true;
    });
    return true;
}

}  // namespace testhost
