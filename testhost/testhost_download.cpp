// The host's answer to the logon download request 7300: the stream of what changed in its masters
// since the terminal's last times, shaped by the download options (records wrapped in 7304, the
// connection dropped after so many records).
#include "core/wire.h"
#include "testhost/hostmarket.h"
#include "testhost/testhost.h"

namespace testhost {

namespace {
constexpr int16_t kLdbRequest = 7300;
}  // namespace

void CTestHost::SetMarket(const HostMarket& market) {
    std::lock_guard guard(m_lock);
    m_pMarket = std::make_shared<HostMarket>(market);
}

void CTestHost::EditMarket(const std::function<void(HostMarket&)>& edit) {
    std::lock_guard guard(m_lock);
    if (m_pMarket) edit(*m_pMarket);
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
    // A cut applies to this download only.
    if (m_pDownloadOptions) m_pDownloadOptions->cutAfter = -1;
    int records = 0;
    ForEachDownloadMessage(*m_pMarket, times, [&](const Bytes& msg, bool isRecord) {
        if (isRecord && options.cutAfter >= 0 && records >= options.cutAfter) {
            DropConnectionLocked(nullptr);
            return false;
        }
        Bytes out = isRecord && options.wrapEvery > 0 && (records + 1) % options.wrapEvery == 0
                        ? WrapInDownloadMessage(msg)
                        : msg;
        StampSequenceLocked(out);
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
