/*
 * Owns one broadcast circuit and passes what it receives to the windows. The constructor picks the
 * transport, OnCreate opens it, and a failed opening or a loss starts the reopen timer, which
 * tries again until Open succeeds. BeginDatagram stores the suspended state and the posting word
 * in m_datagram, and RouteReceivedMessage uses them for messages of that stream. OnSignOff closes
 * the circuit and sets m_bSignedOff, so that loss notices are ignored until OnLogonComplete opens
 * it again.
 */
#include "net/broadcast.h"

#include <cstring>

#include "net/netenvironment.h"
#include "net/netmessages.h"
#include "net/udp.h"
#include "net/x25broadcast.h"
#include "session/appsession.h"

namespace {

CBroadcast::X25Factory gX25Factory = nullptr;

}  // namespace

void CBroadcast::SetX25Factory(X25Factory factory) { gX25Factory = factory; }

CBroadcast::CBroadcast(int position, const uint8_t* streamIds) : CNetworkWindow(position) {
    m_bShareMessages = true;
    // Position 0 gets timers 200 and 100, position 1 gets 201 and 101, so the two kinds stay apart
    // for positions below 100.
    m_nIdleTimer = static_cast<UINT>(position + 200);
    m_nReopenTimer = static_cast<UINT>(position + 100);
    CNetEnvironment& env = GetNetEnvironment();
    // Without the letter 'S', or with another protocol, m_pTransport stays null, so handlers must
    // test it before use.
    if (env.GetCircuitLetter(position) != 'S') return;
    const std::string protocol = env.GetCurrentSetting("SecondaryMarketProtocol");
    if (protocol == "X25") {
        if (gX25Factory) {
            m_pTransport.reset(gX25Factory(this, position));
        } else {
            m_pTransport = std::make_unique<CX25Broadcast>(this, env.GetCurrentSetting("SecondaryMarketAddressX25"),
                                                           env.GetCurrentSetting("LocalAddress"),
                                                           env.GetCurrentSetting("SecondaryMarketCallDataX25"),
                                                           env.GetCurrentSetting("EiconServerName"));
        }
    } else if (protocol == "UDP") {
        m_pTransport = std::make_unique<CUDP>(this, env.GetCurrentSetting("SecondaryMarketAddressUDP"),
                                              env.GetCurrentSetting("SecondaryMarketCallDataUDP"), streamIds,
                                              env.GetCurrentSetting("LocalIPAddress"));
    }
}

CBroadcast::~CBroadcast() = default;

// The low byte is the market, or 0xFF when the lookup finds none: at position 1 a stream of market
// 0 gives 0x0300 and an unknown stream 0x03FF. A stream id of 0 or less uses the position itself,
// giving 0x0301.
WORD CBroadcast::LowWordOf(int streamId) {
    int market = m_nPosition;
    if (streamId > 0) {
        market = gApp.m_Utility.GetBroadcastStreamId(streamId, 1);
        if (market < 0) market = 0xFF;
    }
    return static_cast<WORD>(((m_nPosition + 2) << 8) | (market & 0xFF));
}

void CBroadcast::BeginDatagram(int streamId) {
    CNetworkWindow::BeginDatagram(streamId);
    m_datagram.suspended = GetNetEnvironment().IsBroadcastSuspended();
    m_datagram.lowWord = LowWordOf(streamId);
}

void CBroadcast::RouteReceivedMessage(uint8_t* msg, int, int streamId) {
    if (!msg) return;
    // Inside an open datagram the stored values apply, so a suspension that begins halfway does
    // not split it; otherwise both are looked up afresh.
    const bool known = m_datagram.open && m_datagram.streamId == streamId;
    if (known ? m_datagram.suspended : GetNetEnvironment().IsBroadcastSuspended()) return;
    const WORD lowWord = known ? m_datagram.lowWord : LowWordOf(streamId);
    const int32_t position = m_nPosition;
    std::memcpy(msg + 14, &position, sizeof position);
    const WORD length = static_cast<WORD>(HostField16(msg, 38));
    RouteToWindows(msg, length, lowWord, m_nPosition);
}

void CBroadcast::OnTimer(UINT id) {
    if (id == m_nReopenTimer) {
        KillTimer(m_nReopenTimer);
        // A circuit that cannot be opened is tried again after the same pause.
        if (m_pTransport && m_pTransport->Open() == 0) SetTimer(m_nReopenTimer, kBroadcastReopenMs);
        return;
    }
    if (id == m_nIdleTimer) {
        if (!m_pTransport) return;
        // The exchange reads and clears the flag in one step, so data flagged by another thread
        // between the two is not lost.
        if (m_pTransport->m_bUnpackedData.exchange(0) == 0) SendStatusText("BROADCAST CONFERENCE IDLE .");
    }
}

// The messages of one notice's datagrams reach each routed thread's queue together, under one
// lock and with one wake.
LRESULT CBroadcast::OnX25Completion(WPARAM wParam, LPARAM lParam) {
    platform::PostBatch batch;
    if (m_pTransport) m_pTransport->OnEvent(wParam, lParam);
    return 0;
}

LRESULT CBroadcast::OnBroadcastData(WPARAM wParam, LPARAM lParam) {
    platform::PostBatch batch;
    if (m_pTransport) m_pTransport->OnEvent(wParam, lParam);
    return 0;
}

LRESULT CBroadcast::OnSendRequest(WPARAM, LPARAM lParam) {
    gApp.m_Utility.ReleaseMessage(lParam, 1);  // nothing is sent on the broadcast channel
    return 0;
}

LRESULT CBroadcast::OnCreate() {
    if (!m_pTransport) {
        GetNetEnvironment().LogApplicationError("Broadcast circuit is not configured: no broadcast transport");
        return 0;
    }
    m_pTransport->Initialize();
    // The frames are told before the circuit is opened, so the message is posted even when Open
    // fails.
    const int frames = gApp.GetSlotCount(kWtMainFrame);
    for (int i = 0; i < frames; ++i) gApp.PostToWindow(kWtMainFrame, i, WM_CHANNEL_READY, static_cast<WPARAM>(m_nPosition), 0);
    if (m_pTransport->Open() == 0) SetTimer(m_nReopenTimer, kBroadcastReopenMs);
    return 0;
}

LRESULT CBroadcast::OnConnectionLost(WPARAM wParam, LPARAM lParam) {
    if (!m_pTransport || m_bSignedOff) return 0;  // a circuit closed by sign-off is not lost
    if (!m_pTransport->TakeLossNotice(lParam)) return 0;  // of a circuit replaced since
    // An open transport is closed first, since the reopen timer calls Open without closing
    // anything.
    if (m_pTransport->IsOpen()) m_pTransport->Close();
    if (wParam != 1) KillTimer(m_nIdleTimer);
    SetTimer(m_nReopenTimer, kBroadcastReopenMs);
    return 0;
}

LRESULT CBroadcast::OnSignOff(WPARAM, LPARAM) {
    if (m_pTransport && m_pTransport->IsOpen()) m_pTransport->Close();
    // No circuit is watched or reopened until the next logon, also one lost before the sign-off.
    m_bSignedOff = m_pTransport != nullptr;
    // A reopen tick left running would open the circuit during the signed-off time, because
    // OnTimer does not test m_bSignedOff.
    KillTimer(m_nIdleTimer);
    KillTimer(m_nReopenTimer);
    DeleteList();
    return 0;
}

LRESULT CBroadcast::OnLogonComplete(WPARAM, LPARAM) {
    if (m_bSignedOff && m_pTransport) {
        // The circuit that sign-off closed opens again for the new session.
        m_bSignedOff = false;
        if (!m_pTransport->IsOpen() && m_pTransport->Open() == 0) SetTimer(m_nReopenTimer, kBroadcastReopenMs);
    }
    // A successful Open is not taken as proof of a connection; IsConnected decides whether the
    // mark below is skipped.
    if (m_pTransport && m_pTransport->IsConnected()) return 0;
    CNetEnvironment& env = GetNetEnvironment();
    const int mark = m_nPosition == 0 ? 1 : 2;
    env.SetBroadcastDown(env.GetBroadcastDown() != 0 ? 3 : mark);
    return 0;
}
