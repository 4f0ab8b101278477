// The local-database download of the logon: request 7300 and the stream that answers it, from
// 7307 to 7308, written into the masters by the download (logon/ldbdownload.h).
#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "ldb/razevurodb.h"
#include "logon/ldbdownload.h"
#include "logon/logonhelper.h"
#include "session/appsession.h"

namespace {

// What the stream asks of the sequence while one message is handled.
class CSequenceSteps : public ILdbDownloadOwner {
public:
    explicit CSequenceSteps(CLogonHelperFO& helper) : m_helper(helper) {}
    void OnDownloadStarted() override { started = true; }
    int OnDownloadFinished() override { return m_helper.OnLdbDownloadComplete(); }
    int OnOtherMessage(uint8_t* msg, size_t length) override { return m_helper.OnHostResponse(msg, length); }
    int32_t SystemValueE() const override { return gApp.m_MarketSession[kLogonMarketFO].m_lSystemValueE; }

    bool started = false;

private:
    CLogonHelperFO& m_helper;
};

CLdbDownload& DownloadOf(std::unique_ptr<CLdbDownload>& download) {
    if (!download) download = std::make_unique<CLdbDownload>(gApp.m_pDB);
    return *download;
}

}  // namespace

int CLogonHelperFO::SendLdbUpdateRequest() {
    const CMarketSession& session = gApp.m_MarketSession[kLogonMarketFO];
    CLdbDownload::RequestInputs in;
    in.fullDownload = m_bFullDownload != 0;
    in.indexRefresh = std::any_of(gApp.m_bIndexRefresh.begin(), gApp.m_bIndexRefresh.end(),
                                  [](int32_t flag) { return flag != 0; });
    in.batchTime = session.m_nBatch1EndTime;
    std::copy(std::begin(session.m_nMarketStatus), std::end(session.m_nMarketStatus), in.status);
    std::copy(std::begin(session.m_nAdditionalStatus), std::end(session.m_nAdditionalStatus), in.extra);
    // Each download starts from a fresh account of what it stored and lost.
    m_pDownload = std::make_unique<CLdbDownload>(gApp.m_pDB);
    const auto request = ldbdownload::BuildUpdateRequest(m_pDownload->PrepareRequest(in));
    return PostRequest(request.data(), static_cast<int>(request.size()));
}

int CLogonHelperFO::OnLdbDownloadMessage(uint8_t* msg, size_t length) {
    CSequenceSteps steps(*this);
    const int result = DownloadOf(m_pDownload).OnMessage(msg, length, steps);
    if (steps.started) SetStatusText(kTextUpdatingLocalDatabase);
    return result;
}

int CLogonHelperFO::On7305Record(uint8_t* msg, size_t length) { return DownloadOf(m_pDownload).OnSecurity(msg, length); }
int CLogonHelperFO::On7306Record(uint8_t* msg, size_t length) {
    return DownloadOf(m_pDownload).OnParticipant(msg, length);
}
int CLogonHelperFO::On7309Record(uint8_t* msg, size_t length) { return DownloadOf(m_pDownload).OnSpread(msg, length); }
int CLogonHelperFO::On7320Record(uint8_t* msg, size_t length) {
    return DownloadOf(m_pDownload).OnStatusList(msg, length);
}
int CLogonHelperFO::On7324Record(uint8_t* msg, size_t length) {
    return DownloadOf(m_pDownload).OnInstrument(msg, length);
}
int CLogonHelperFO::On7325Record(uint8_t* msg, size_t length) {
    return DownloadOf(m_pDownload).OnAssetList(msg, length, gApp.m_MarketSession[kLogonMarketFO].m_lSystemValueE);
}
int CLogonHelperFO::On7326Record(uint8_t* msg, size_t length) {
    return DownloadOf(m_pDownload).OnIndexMapList(msg, length);
}

int CLogonHelperFO::OnLdbDownloadComplete() {
    // Stored as complete only when no record was lost; the logon goes on either way.
    DownloadOf(m_pDownload).Finish(gApp.m_MarketSession[kLogonMarketFO].m_nBatch1EndTime);
    // The contracts' expiry dates (the calendar's steps) and date lists come from the masters as
    // they now are, never on top of an earlier logon's.
    gApp.m_ExpiryDates.clear();
    if (gApp.m_pDB != nullptr) {
        std::map<std::string, std::string> lower, upper;
        gApp.m_pDB->LoadSymbolMapsAndExpiries(lower, upper, 1001);
    }
    SetStatusText(kTextLocalDatabaseComplete);
    if (SendLogonComplete()) return 1;
    KeepCommunicationsFailure();
    return 0;
}
