/*
 * Runs one chart request at a time over the data service's socket and hands the finished records
 * to the window. A posted command reaches OnCommand, which stores the request and either sends it
 * or starts a connect, whose completion sends it. Read notifications then fill m_block piece by
 * piece, and a whole block goes through TakeChartBlock into m_records. m_bPending marks a request
 * not yet sent and m_bActive one not yet ended; the serial in a notice tells the window which
 * request it belongs to.
 */
#include "indices/secgraphworker.h"

#include <cstring>

#include "core/utility.h"
#include "net/netmessages.h"

namespace {

void ReleaseChartCommand(UINT, WPARAM, LPARAM lParam) { delete reinterpret_cast<CHART_COMMAND*>(lParam); }
void ReleaseChartNotice(UINT, WPARAM, LPARAM lParam) { delete reinterpret_cast<CHART_NOTICE*>(lParam); }

// Ownership has to leave the unique_ptr because a message carries only an integer. Once the post
// returns true this side must not touch raw again, as the receiver may already have deleted it.
template <typename T>
bool PostChartOwned(HWND to, UINT msg, std::unique_ptr<T> object, MsgReleaseFn release) {
    T* raw = object.release();
    if (PostMessageOwned(to, msg, 0, reinterpret_cast<LPARAM>(raw), release)) return true;
    delete raw;
    return false;
}

}  // namespace

bool PostChartCommand(HWND worker, std::unique_ptr<CHART_COMMAND> command) {
    return PostChartOwned(worker, WM_CHART_COMMAND, std::move(command), ReleaseChartCommand);
}

bool PostChartNotice(HWND window, std::unique_ptr<CHART_NOTICE> notice) {
    return PostChartOwned(window, WM_CHART_NOTICE, std::move(notice), ReleaseChartNotice);
}

CSecGraphWorker::~CSecGraphWorker() { m_client.CloseSocket(); }

LRESULT CSecGraphWorker::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CHART_COMMAND) {
        // The unique_ptr frees the command on return, so OnCommand has to copy whatever it keeps
        // beyond this call.
        std::unique_ptr<CHART_COMMAND> command(reinterpret_cast<CHART_COMMAND*>(lParam));
        if (command) OnCommand(*command);
        return 0;
    }
    if (msg == WM_SOCKET_EVENT) return m_client.OnSocketEvent(wParam, lParam);
    return CWnd::WindowProc(msg, wParam, lParam);
}

void CSecGraphWorker::OnCommand(const CHART_COMMAND& command) {
    switch (command.kind) {
    case CHART_COMMAND::Initialize:
        m_hWindow = command.window;
        m_client.Initialize(this, GetSafeHwnd(), command.address, command.port);
        return;
    case CHART_COMMAND::Request: {
        // The rest of a reply still on its way would be read as this one's, or misframe it from
        // a half-read block on: a new connection carries the new request instead.
        const bool replyUnderway = (m_bActive && !m_bPending) || m_nFilled != 0;
        // replyUnderway is worked out first because this reset clears all three fields it is read
        // from.
        ResetRequestState();
        if (replyUnderway) m_client.CloseSocket();
        m_request = command.request;
        m_nSerial = command.serial;
        m_records.Begin(m_request.nRequestType);
        m_bPending = true;
        m_bActive = true;
        if (m_client.IsConnected()) {
            SendChartRequest();
        } else {
            Notify(CHART_NOTICE::Status, kTextConnecting);
            m_client.Connect();  // a failure ends the request with its box
        }
        return;
    }
    case CHART_COMMAND::Close:
        ResetRequestState();
        m_client.CloseSocket();
        return;
    }
}

void CSecGraphWorker::SendChartRequest() {
    if (!m_bPending) return;
    // Cleared before the send, so a further connect notification cannot send the same request
    // twice. A short send counts as a failure too, since only the full record size is accepted.
    m_bPending = false;
    if (m_client.Send(&m_request, sizeof m_request, 0) == static_cast<int>(sizeof m_request)) {
        Notify(CHART_NOTICE::Status, kTextProcessing);
        return;
    }
    Notify(CHART_NOTICE::SendFailed, kTextSendFailed);
    ResetRequestState();
}

void CSecGraphWorker::OnReceiveReady() {
    if (ReceiveReplyBlock()) ProcessReplyBlock();
}

bool CSecGraphWorker::ReceiveReplyBlock() {
    // With m_nFilled at 100, the next receive writes from byte 100 and asks for kChartBlockSize -
    // 100, so it cannot run into the following block.
    auto* at = reinterpret_cast<uint8_t*>(&m_block) + m_nFilled;
    const int n = m_client.Receive(at, kChartBlockSize - m_nFilled);
    if (n < 0) {
        if (m_client.LastError() != WSAEWOULDBLOCK) CUtility::LogApplicationError(std::to_string(m_client.LastError()));
        return false;
    }
    if (n == 0) {
        // The stream ended; the close notification follows.
        CUtility::LogApplicationError(std::to_string(m_client.LastError()) + " Connection closed by host");
        m_nFilled = 0;
        return false;
    }
    m_nFilled += n;
    if (m_nFilled < kChartBlockSize) return false;  // the rest comes with a later notification
    m_nFilled = 0;
    return true;
}

void CSecGraphWorker::ProcessReplyBlock() {
    // The block has been read whole before it is dropped, which keeps the stream aligned on block
    // boundaries.
    if (!m_bActive) return;  // no request waits for it
    switch (TakeChartBlock(m_block, m_records)) {
    case ChartBlockOutcome::More: return;
    case ChartBlockOutcome::Dropped:
        CUtility::LogApplicationError("Chart block dropped: kind " + std::to_string(m_block.nRequestType) + " count " +
                                      std::to_string(m_block.nRecordCount));
        return;
    case ChartBlockOutcome::NoRecords:
        Notify(CHART_NOTICE::NoRecords, kTextNoRecordsFound);
        ResetRequestState();
        return;
    case ChartBlockOutcome::Last:
        // Notify moves m_records out, so it has to run before the reset clears them.
        Notify(CHART_NOTICE::Complete);
        ResetRequestState();
        return;
    case ChartBlockOutcome::TooMany:
        // The rest of the reply would be taken for the next one's: the connection goes.
        Notify(CHART_NOTICE::Cut, kTextReplyCut);
        ResetRequestState();
        m_client.CloseSocket();
        return;
    }
}

void CSecGraphWorker::ResetRequestState() {
    m_bPending = false;
    m_bActive = false;
    m_records.Clear();
    m_nFilled = 0;
}

void CSecGraphWorker::Notify(CHART_NOTICE::Kind kind, const std::string& text) {
    auto notice = std::make_unique<CHART_NOTICE>();
    notice->kind = kind;
    notice->serial = m_nSerial;
    notice->text = text;
    // Only these two kinds carry records; for the others notice->records stays as constructed.
    if (kind == CHART_NOTICE::Complete || kind == CHART_NOTICE::Cut) notice->records = std::move(m_records);
    PostChartNotice(m_hWindow, std::move(notice));
}

void CSecGraphWorker::OnServiceConnected() { SendChartRequest(); }

void CSecGraphWorker::OnServiceReadable() { OnReceiveReady(); }

void CSecGraphWorker::OnServiceBox(const char* text) {
    ResetRequestState();
    Notify(CHART_NOTICE::Box, text);
}

void CSecGraphWorker::OnServiceDown(const char* text) {
    // Saved before the reset clears it: with no request active, the window is not told that the
    // service is down.
    const bool active = m_bActive;
    ResetRequestState();
    if (active) Notify(CHART_NOTICE::ServiceDown, text);
}
