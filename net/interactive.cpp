/*
 * Carries one market's requests to the host over a TCP or an X.25 transport, chosen once when the
 * window is made, and passes the host's answers on to the terminal's windows. A send request must
 * pass MayDial before it may change the selector, the call parameters or the connection. The
 * selector of the last request also decides how answers are marked. A lost link and a sign-off
 * both set the session-ended flag, which stays until a sign-on passes MayDial; until then a
 * request goes only if the transport is still open.
 */
#include "net/interactive.h"

#include <cstring>
#include <string>

#include "core/wire.h"
#include "net/netenvironment.h"
#include "net/netmessages.h"
#include "net/ordersnotsent.h"
#include "net/othosthelper.h"
#include "net/tcpinteractive.h"
#include "net/vxperrordlg.h"
#include "net/x25interactive.h"
#include "platform/msgbox.h"
#include "session/appsession.h"
#include "session/reportstart.h"

namespace {

CInteractive::X25Factory gX25Factory = nullptr;

// The requests that open a session: the sign-on, a control user's sign-on for a dealer, and the
// report connection's.
bool IsSignOnCode(int16_t code) { return code == TC_SIGN_ON_REQ || code == 2310 || code == 1870; }

}  // namespace

void CInteractive::SetX25Factory(X25Factory factory) { gX25Factory = factory; }

CInteractive::CInteractive(int market, bool forceX25) : CNetworkWindow(market) {
    m_nIdleTimer = 200;
    m_nReopenTimer = 100;
    CNetEnvironment& env = GetNetEnvironment();
    // Any setting other than exactly "TCP" selects X.25, and forceX25 wins over the setting.
    if (forceX25 || env.GetSetting(market, 0, "InteractiveProtocol") != "TCP") {
        if (gX25Factory) {
            m_pTransport.reset(gX25Factory(this, market));
        } else {
            m_pTransport = std::make_unique<CX25Interactive>(this, env.GetSetting(market, 0, "InteractiveAddress"),
                                                             env.GetSetting(market, 0, "LocalAddress"),
                                                             env.GetSetting(market, 0, "InteractiveCallData"),
                                                             env.GetSetting(market, 0, "EiconServerName"));
        }
    } else {
        m_pTransport = std::make_unique<CTCPInteractive>(this, market, env.GetSetting(market, 0, "Interactive IP Address"),
                                                         env.GetSetting(market, 0, "Interactive TCP Port"),
                                                         env.GetSetting(market, 0, "LocalIPAddress"));
        // OnTimer and OnCommand cast the transport to CTCPInteractive on the strength of this
        // flag, so it may be set only where that type was made.
        m_bTcp = 1;
        m_bWatchReceivers = true;
    }
    PublishQueueSession();
}

CInteractive::~CInteractive() = default;

void CInteractive::RouteReceivedMessage(uint8_t* msg, int length, int) {
    if (!msg || length < 40) return;
    // The market number fills both bytes: market 1 gives 0x0101, market 0 gives 0.
    WORD lowWord = static_cast<WORD>((m_nPosition & 0xFF) | ((m_nPosition & 0xFF) << 8));
    // What a report connection delivers is told apart from the trading connection's.
    if (m_nSelector != 0) lowWord |= kReportConnectionMark;
    RouteToWindows(msg, static_cast<WORD>(length), lowWord, m_nPosition);
}

void CInteractive::OnTimer(UINT id) {
    if (id == 100) KillTimer(100);
    if (id == kReadResumeTimer && m_bTcp && m_pTransport)
        static_cast<CTCPInteractive*>(m_pTransport.get())->OnResumeTimer();
}

LRESULT CInteractive::OnX25Completion(WPARAM wParam, LPARAM lParam) {
    if (m_pTransport && !m_bTcp) m_pTransport->OnEvent(wParam, lParam);
    return 0;
}

LRESULT CInteractive::OnSocketEvent(WPARAM wParam, LPARAM lParam) {
    if (m_pTransport && m_bTcp) m_pTransport->OnEvent(wParam, lParam);
    return 0;
}

// The low word of wParam is the selector, the high word the length: 0x00280001 is 40 bytes on
// selector 1. The node in lParam is released here when there is no transport, released by MayDial
// on refusal, or else handed to Send.
LRESULT CInteractive::OnSendRequest(WPARAM wParam, LPARAM lParam) {
    const int selector = LOWORD(wParam);
    const WORD length = HIWORD(wParam);
    if (!m_pTransport) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    // Asked before anything is changed, so a refused request leaves the connection and m_nSelector
    // as they were. The node is already released then and must not be released again.
    if (!MayDial(length, lParam)) return 0;
    CNetEnvironment& env = GetNetEnvironment();
    auto callParameters = [&](int record) {
        m_pTransport->SetCallParameters(env.GetSetting(m_nPosition, record, "InteractiveAddress"),
                                        env.GetSetting(m_nPosition, record, "LocalAddress"),
                                        env.GetSetting(m_nPosition, record, "InteractiveCallData"),
                                        env.GetSetting(m_nPosition, record, "EiconServerName"));
    };
    // Going back from a report connection closes it first, so the trading request is not sent over
    // it. When selector 0 follows selector 0, link and parameters stay untouched.
    if (selector == 0 && m_nSelector != 0) {
        m_pTransport->Close();
        callParameters(0);
    } else if (selector != 0) {
        callParameters(1);
    }
    m_nSelector = selector;
    m_pTransport->Send(length, lParam);
    return 0;
}

bool CInteractive::MayDial(WORD length, LPARAM node) {
    const void* data = nullptr;
    int16_t code = 0;
    // A message shorter than the host header is not read and code stays 0, which is no sign-on;
    // such a request is then judged by the session and the link alone.
    const bool read = gApp.m_Utility.LockMessage(node, &data, 1) && data != nullptr && length >= kHostHeaderLength;
    if (read) std::memcpy(&code, static_cast<const uint8_t*>(data) + 10, sizeof code);  // host order here
    if (read && IsSignOnCode(code)) {
        // Cleared as the sign-on passes, not when the host answers it, so requests right behind it
        // pass too.
        m_bSessionEnded = false;
        return true;
    }
    // A request still on its way from an ended session (a list asked for as the link went) would
    // go unsigned on a new connection.
    if (!m_bSessionEnded || m_pTransport->IsOpen()) return true;
    const std::string order = read ? ordersnotsent::Describe(static_cast<const uint8_t*>(data), length) : std::string();
    gApp.m_Utility.ReleaseMessage(node, 1);
    GetNetEnvironment().LogApplicationError(std::string(ChannelMarketName(m_nPosition)) + ": request " +
                                            std::to_string(code) + " not sent: the session has ended");
    if (!order.empty()) ordersnotsent::Tell(m_nPosition, {order}, "the session has ended");
    return false;
}

LRESULT CInteractive::OnConnectionLost(WPARAM, LPARAM lParam) {
    // A loss of a connection or circuit that has been closed and reopened since is not this link's.
    if (m_pTransport && !m_pTransport->TakeLossNotice(lParam)) return 0;
    HandleConnectionLoss();
    // A report connection's download ends here as at the host's clear; wParam 1 says it was lost.
    if (m_nSelector != 0)
        if (HWND report = gApp.GetWindowHandle(kWtReportWindow, 0)) ::PostMessage(report, WM_REPORT_EVENT, 1, 0);
    return 0;
}

void CInteractive::HandleConnectionLoss() {
    // Set before the main frame is told: SendMessage runs the frame's handler to its end, and a
    // request raised there must already meet MayDial's rule.
    m_bSessionEnded = true;
    if (m_pTransport && m_pTransport->IsOpen()) m_pTransport->Close();
    if (HWND frame = gApp.GetWindowHandle(kWtMainFrame, 0))
        ::SendMessage(frame, WM_INTERACTIVE_LOST, static_cast<WPARAM>(m_nPosition), 0);
    CNetEnvironment& env = GetNetEnvironment();
    env.SetConnectionLossRunning(true);
    const int market = m_nPosition;
    const int other = 1 - market;
    const bool active = env.IsSessionActive(market);
    // Counted before SetSessionActive changes the answer. If both markets are on and this one is
    // lost, the count is 2 and only this market is taken down; if it was the only one, the count
    // is 1 and the frame is reset.
    const int activeCount = (env.IsSessionActive(0) ? 1 : 0) + (env.IsSessionActive(1) ? 1 : 0);
    bool lost = false;
    if (activeCount > 1 && active) {
        if (env.saveUserSettings) env.saveUserSettings(market);
        if (env.selectMarket) env.selectMarket(market);
        env.SetSessionActive(market, false);
        // The other market stays on and no sign-off reaches this channel: its session ends here.
        EndOrderInquiries();
        if (env.IsSessionActive(other) && env.refillNameCombo) env.refillNameCombo();
        lost = true;
    } else if (active) {
        if (env.saveUserSettings) env.saveUserSettings(market);
        if (env.clearZOrderList) env.clearZOrderList();
        if (env.selectMarket) env.selectMarket(market);
        env.SetSessionActive(market, false);
        if (HWND frame = gApp.GetWindowHandle(kWtMainFrame, 0)) ::SendMessage(frame, WM_SIGN_OFF_RESET, 0, 0);
        lost = true;
    }
    // Shown after the session is marked inactive, so another loss handled while the box is open
    // finds no active session and raises no second box.
    if (lost) AfxMessageBox(std::string(ChannelMarketName(market)) + ": Network error - Interactive connection lost");
    env.SetConnectionLossRunning(false);
}

LRESULT CInteractive::OnSignOff(WPARAM, LPARAM) {
    m_bSessionEnded = true;
    if (m_pTransport && m_pTransport->IsOpen()) m_pTransport->Close();
    DeleteList();
    PublishQueueSession();
    // Every road out of the session signs the channel off: the order interface's inquiries end here.
    EndOrderInquiries();
    return 0;
}

// Does nothing for market 0. The slot may be empty, so it is read once and the same pointer is
// tested and used.
void CInteractive::EndOrderInquiries() {
    if (m_nPosition == 1)
        if (COTHostHelper* helper = OTHostHelperSlot().load()) helper->EndSession();
}

LRESULT CInteractive::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDCANCEL && lParam == kVxpDialogId && m_bTcp && m_pTransport)
        static_cast<CTCPInteractive*>(m_pTransport.get())->OnDialogCancel(HIWORD(wParam));
    return 1;
}
