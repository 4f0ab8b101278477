#include "net/tcpinteractive.h"

#include <cstring>
#include <utility>

#include "core/utility.h"
#include "core/wire.h"
#include "net/netenvironment.h"
#include "net/netmessages.h"
#include "net/networkwindow.h"
#include "net/ordersnotsent.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "session/appsession.h"

using ordersnotsent::kWhyCancelled;
using ordersnotsent::kWhyLinkLost;
using ordersnotsent::kWhyRefused;

CTCPInteractive::CTCPInteractive(CNetworkWindow* owner, int market, const std::string& server,
                                 const std::string& port, const std::string& local)
    : CTCP(owner, server, port, local),
      m_nMarket(market),
      m_pHelper(std::make_unique<CTCPInteractiveHelper>(this, market)) {}

CTCPInteractive::~CTCPInteractive() {
    m_pHelper.reset();
    m_retired.clear();
    CloseSocket();
}

CTCPInteractive::HelperScope::~HelperScope() {
    if (--m_t.m_nHelperDepth == 0) m_t.ReleaseRetired();
}

intptr_t CTCPInteractive::Open() { return OpenSocket(); }

void CTCPInteractive::Close() {
    // Whatever waits for this connection dies with it.
    std::vector<std::string> lost = DescribeRemembered();
    for (std::string& order : m_pHelper->DescribeWaitingOrders()) lost.push_back(std::move(order));
    CloseSocket();
    if (m_bReadPaused && m_pOwner) m_pOwner->KillTimer(kReadResumeTimer);
    m_bReadPaused = false;
    ++m_nLinkEpoch;
    m_bLinkFailed = false;
    m_remembered.clear();
    m_pHelper->Retire();
    m_retired.push_back(std::move(m_pHelper));
    m_pHelper = std::make_unique<CTCPInteractiveHelper>(this, m_nMarket);
    if (m_nHelperDepth == 0) ReleaseRetired();
    TellOrdersNotSent(lost, kWhyLinkLost);
}

std::vector<std::string> CTCPInteractive::DescribeRemembered() const {
    std::vector<std::string> out;
    for (const WipedBytes& msg : m_remembered) out.push_back(ordersnotsent::Describe(msg));
    return out;
}

void CTCPInteractive::TellOrdersNotSent(const std::vector<std::string>& orders, const char* why) {
    ordersnotsent::Tell(m_nMarket, orders, why);
}

void CTCPInteractive::ReleaseRetired() {
    // Deleting a helper frees its waiting frames, which can show a box: a Close meanwhile only
    // adds to the list.
    ++m_nHelperDepth;
    while (!m_retired.empty()) {
        std::unique_ptr<CTCPInteractiveHelper> helper = std::move(m_retired.back());
        m_retired.pop_back();
        helper.reset();
    }
    --m_nHelperDepth;
}

void CTCPInteractive::MarkLinkFailed() {
    m_bLinkFailed = true;
    m_select.Reset();
}

void CTCPInteractive::ReportLinkLost() {
    if (m_bLossReported) return;  // the link's first report is the one its owner handles
    m_select.Reset();             // nothing more is read from a broken stream
    m_bLinkFailed = false;        // from here the report stands for it
    if (m_hOwner && ::PostMessage(m_hOwner, WM_CONNECTION_LOST, 0, static_cast<LPARAM>(m_nConnection))) {
        m_bLossReported = true;
        return;
    }
    GetNetEnvironment().LogApplicationError("Interactive connection lost: the loss could not be reported");
}

bool CTCPInteractive::TakeLossNotice(LPARAM connection) {
    if (static_cast<uint32_t>(connection) != m_nConnection) return false;
    m_bLossReported = false;
    return true;
}

void CTCPInteractive::OnEvent(WPARAM wParam, LPARAM lParam) {
    // A notice of an earlier socket, or of a link already reported lost, is of no use.
    if (m_socket == -1 || IsLinkBroken() || wParam != m_select.NoticeParam()) return;
    const int event = LOWORD(static_cast<uintptr_t>(lParam));
    const int error = HIWORD(static_cast<uintptr_t>(lParam));
    if (error != 0 && event == FD_CLOSE) {
        LogFailure("Interactive connection lost", "socket error " + std::to_string(error));
        Close();
        ReportLinkLost();
        return;
    }
    if (error == WSAECONNREFUSED) {
        LogFailure("VXP not Running Please Start VXP", "connection refused, socket error " + std::to_string(error));
        AfxMessageBox("VXP not Running Please Start VXP");
        Close();
        ReportLinkLost();
        return;
    }
    if (event == FD_CONNECT) {
        if (error != 0) {
            // A connect that failed is a lost connection.
            LogFailure("Interactive connection lost", "connect failed, socket error " + std::to_string(error));
            Close();
            ReportLinkLost();
            return;
        }
        m_bConnected = true;
    } else if (event == FD_CLOSE) {
        LogFailure("Interactive connection lost", "closed by the host");
        Close();
        ReportLinkLost();
        return;
    } else if (event == FD_READ) {
        if (m_bReadPaused) return;  // the resume timer watches the socket again
        const uint32_t epoch = m_nLinkEpoch;
        // A notice inside a box shown while frames are taken is left to the taking below it,
        // which rearms when it is done.
        if (!ReceiveAvailable()) return;
        if (m_socket == -1 || IsLinkBroken() || epoch != m_nLinkEpoch || m_bReadPaused) return;
        ContinueReading();
        return;
    }
    m_select.Rearm();
}

void CTCPInteractive::ContinueReading() {
    m_select.Rearm();
    // Whole frames already read wait in the buffer, not on the socket, whose notifier would not
    // tell of them: a notice of their own brings them after the thread's other messages.
    if (m_pHelper->HasBufferedFrame()) m_select.PostEvent(FD_READ, 0);
}

BOOL CTCPInteractive::Send(WORD length, LPARAM node) {
    // A request that a later one waiting on the queue can take along is held for it (one write of
    // the socket for a burst); the last of a burst pushes them all, whatever becomes of it.
    struct PushWhenLast {
        CTCPInteractive& t;
        ~PushWhenLast() { t.PushHeldUnlessMoreWaiting(); }
    } pushWhenLast{*this};
    void* data = nullptr;
    if (!gApp.m_Utility.LockMessage(node, &data, 1) || !data) {
        AfxMessageBox("Error while locking");
        return 0;
    }
    const int capacity = GetPoolNodeCapacity(reinterpret_cast<const POOL_NODE*>(node));
    if (length > capacity) {
        gApp.m_Utility.ReleaseMessage(node, 1);
        AfxMessageBox("Invalid Packet Length");
        return 0;
    }
    // The channel's copy is zeroed when it goes, as the node is when it carried a password.
    WipedBytes msg(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    gApp.m_Utility.ReleaseMessage(node, 1);

    if (IsLinkBroken()) {
        // The request was made on a link that is lost; its owner's loss handling is still to come.
        GetNetEnvironment().LogApplicationError("Request not sent: interactive connection lost");
        TellOrdersNotSent({ordersnotsent::Describe(msg)}, kWhyLinkLost);
        return 0;
    }
    if (!m_bConnected || m_pHelper->IsAwaitingFirstCredit()) {
        // Every request made while the connection is being set up is kept, in order, until the
        // first credit of the connection; one connect runs.
        m_remembered.push_back(std::move(msg));
        if (m_bConnected) m_pHelper->ShowWaitDialog();
        if (m_socket == -1) {
            Initialize();
            if (Open() == 0) {
                TellOrdersNotSent(DescribeRemembered(), kWhyLinkLost);
                m_remembered.clear();
                ReportLinkLost();
            }
        }
        return 1;
    }
    const uint32_t epoch = m_nLinkEpoch;
    const int sent = SendPrepared(msg, MoreRequestsWaiting());
    if (sent != 1) TellOrdersNotSent({ordersnotsent::Describe(msg)}, sent == -1 ? kWhyRefused : kWhyLinkLost);
    if (sent == -1) return 0;  // refused before a byte was written: the link stays
    if (sent != 1) {
        AfxMessageBox("Error in TCPsend");
        if (epoch == m_nLinkEpoch) ReportLinkLost();  // unless the link was closed while the boxes were up
        return 0;
    }
    return 1;
}

void CTCPInteractive::OnDialogCancel(WORD showing) {
    HelperScope scope(*this);
    if (m_pHelper->GetDialog().Showing() != showing) return;
    if (m_pHelper->GetDialog().IsOpen() && m_pHelper->GetPendingCount() == 0 && !m_remembered.empty()) {
        TellOrdersNotSent({ordersnotsent::Describe(m_remembered.front())}, kWhyCancelled);
        m_remembered.pop_front();
    }
    m_pHelper->OnDialogCancel();
}

int CTCPInteractive::SendPrepared(WipedBytes& msg, bool more) {
    HelperScope scope(*this);
    if (msg.size() >= static_cast<size_t>(kHostHeaderLength)) {
        CUtility::SwapHeader(msg.data());
        CUtility::StampSendTime(msg.data());
    }
    CTCPInteractiveHelper* helper = m_pHelper.get();  // alive while the scope lasts
    helper->SetMoreFollows(more);
    const int sent = helper->SendFramed(msg.data(), static_cast<int>(msg.size()));
    helper->SetMoreFollows(false);
    return sent;
}

bool CTCPInteractive::MoreRequestsWaiting() const {
    // Posts only: a send waiting for this thread is not run from here.
    return m_hOwner != nullptr &&
           ::PeekMessage(nullptr, m_hOwner, WM_SEND_TO_HOST, WM_SEND_TO_HOST, PM_NOREMOVE | PM_QS_POSTMESSAGE) != 0;
}

void CTCPInteractive::PushHeldUnlessMoreWaiting() {
    if (!HasHeldBytes() || MoreRequestsWaiting()) return;
    if (const int error = PushHeld(); error != 0 && m_socket != -1 && !IsLinkBroken()) {
        GetNetEnvironment().LogApplicationError("Requests written were not pushed to the host: error " +
                                                std::to_string(error));
        MarkLinkFailed();
        ReportLinkLost();
    }
}

void CTCPInteractive::SendRemembered() {
    // A Close while a box is up ends the connection these requests were kept for.
    const uint32_t epoch = m_nLinkEpoch;
    while (!m_remembered.empty() && epoch == m_nLinkEpoch) {
        WipedBytes msg = std::move(m_remembered.front());
        m_remembered.pop_front();
        const int sent = SendPrepared(msg);
        if (sent == -1) {
            TellOrdersNotSent({ordersnotsent::Describe(msg)}, kWhyRefused);
            continue;  // that request only
        }
        if (sent != 1) {
            // This one, and with the link those kept behind it (a close meanwhile told of them).
            std::vector<std::string> lost{ordersnotsent::Describe(msg)};
            AfxMessageBox("Error in TCPsend");
            if (epoch == m_nLinkEpoch)
                for (std::string& order : DescribeRemembered()) lost.push_back(std::move(order));
            TellOrdersNotSent(lost, kWhyLinkLost);
            if (epoch != m_nLinkEpoch) return;
            m_remembered.clear();
            ReportLinkLost();
            return;
        }
    }
}

void CTCPInteractive::Receive() {
    m_pHelper->BeginReading();
    ReceiveFrame();
}

int CTCPInteractive::ReceiveFrame() {
    HelperScope scope(*this);
    const uint32_t epoch = m_nLinkEpoch;
    uint8_t body[kFrameBufferLength];
    int n = 0;
    const int rc = m_pHelper->ReceiveValidated(body, &n);
    if (epoch != m_nLinkEpoch) return 0;  // closed while a box was up: the frame belongs to no link
    if (rc == 0) {
        ReportLinkLost();
        return 0;
    }
    if (rc == 3) return 1;  // a credit
    if (rc != 1) return 0;
    if (n < 14) return 1;
    if (static_cast<int16_t>(ReadBE16(body + 10)) == TC_PACKED_GROUP) {
        UnpackCompressedGroup(body, n, -1);
        return 1;
    }
    // A message is delivered only when its own length is the length received.
    if (n < kHostHeaderLength || static_cast<int16_t>(ReadBE16(body + 38)) != n) {
        GetNetEnvironment().CountRefusedMessages();
        return 1;
    }
    CUtility::SwapHeader(body);
    if (m_pOwner) m_pOwner->RouteReceivedMessage(body, n, -1);
    return 1;
}

bool CTCPInteractive::ReceiveAvailable() {
    // The helper stays alive while this runs, even if a box closes the link meanwhile.
    HelperScope scope(*this);
    CTCPInteractiveHelper* helper = m_pHelper.get();
    if (helper->IsReceiving()) return false;
    helper->SetReceiving(true);
    helper->BeginReading();
    const uint32_t epoch = m_nLinkEpoch;
    for (int i = 0; i < kFramesPerNotice; ++i) {
        if (ReceiveFrame() != 1) break;  // nothing whole waits, or the link went
        if (m_socket == -1 || IsLinkBroken() || epoch != m_nLinkEpoch) break;
        if (m_pOwner && m_pOwner->ReceiversFilling()) {
            PauseReading();
            break;
        }
    }
    helper->SetReceiving(false);
    return true;
}

void CTCPInteractive::PauseReading() {
    // The socket's notifier stays off: the notice being handled is not rearmed.
    m_bReadPaused = true;
    if (m_pOwner) m_pOwner->SetTimer(kReadResumeTimer, kReadResumeCheckMs);
}

void CTCPInteractive::OnResumeTimer() {
    const bool linkGone = m_socket == -1 || IsLinkBroken();
    if (m_bReadPaused && !linkGone && m_pOwner && !m_pOwner->ReceiversDrained()) return;
    if (m_pOwner) m_pOwner->KillTimer(kReadResumeTimer);
    const bool wasPaused = std::exchange(m_bReadPaused, false);
    // What waited meanwhile, a close among it, is noticed now.
    if (wasPaused && !linkGone) ContinueReading();
}
