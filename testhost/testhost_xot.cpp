// The host's side of X.25 over TCP: answers calls, acknowledges every data packet at once, sends
// within the terminal's window, and takes one packet sequence as one request on the interactive
// circuit.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>

#include "core/wire.h"
#include "platform/x25packet.h"
#include "testhost/testhost.h"

namespace testhost {

namespace {

// Cause "not obtainable" for a call to an address the host does not serve.
constexpr uint8_t kCauseNotObtainable = 0x0D;

// A report connection's call data ends in "rpt".
bool IsReportCallData(const std::vector<uint8_t>& data) {
    // The length test has to come first: with fewer than three bytes, data.end() - 3 would lie
    // before the start.
    return data.size() >= 3 && std::string(data.end() - 3, data.end()) == "rpt";
}

}  // namespace

// Logs and counters of an earlier run are reset only once the listener is up. The scripted answer
// is reset too, so SetXotAnswer has to be called after opening.
bool CTestHost::OpenXotLocked() {
    m_xotListen = ListenTcp(m_options.xotHost, m_options.xotPort, &m_xotPort, &m_error);
    if (m_xotListen == -1) return false;
    m_xotAnswer = {};
    m_xotCalls.clear();
    m_xotClears.clear();
    m_nXotClosed = 0;
    m_nXotRequests = 0;
    return true;
}

// Closes the sockets without sending clear packets and without adding to m_nXotClosed. The
// listener becomes -1, so a second call finds nothing to close.
void CTestHost::CloseXotLocked() {
    for (const auto& c : m_xotConns) ::close(c->fd);
    m_xotConns.clear();
    if (m_xotListen != -1) ::close(m_xotListen);
    m_xotListen = -1;
}

std::vector<int> CTestHost::XotFdsLocked() const {
    std::vector<int> fds;
    for (const auto& c : m_xotConns) fds.push_back(c->fd);
    return fds;
}

CTestHost::XotConnection* CTestHost::FindXotLocked(int fd) const {
    for (const auto& c : m_xotConns)
        if (c->fd == fd) return c.get();
    return nullptr;
}

// Connections that have no accepted call yet, or are being cleared, are passed over, so the send
// methods return false for them.
CTestHost::XotConnection* CTestHost::CircuitLocked(XotCircuit circuit) const {
    // The newest call of the kind is the one in use.
    for (auto it = m_xotConns.rbegin(); it != m_xotConns.rend(); ++it)
        if ((*it)->connected && !(*it)->clearing && (*it)->circuit == circuit) return it->get();
    return nullptr;
}

// A new connection goes to the end of the list, which lets CircuitLocked find the newest by
// searching backwards. TCP_NODELAY keeps small packets such as acknowledgements from waiting for
// more data.
void CTestHost::AcceptXotLocked() {
    const int fd = ::accept4(m_xotListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto c = std::make_unique<XotConnection>();
    c->fd = fd;
    m_xotConns.push_back(std::move(c));
}

// Erasing destroys the connection, so pointers and references to it are dead on return; callers
// keep the fd and look it up again. An unknown fd is ignored and not counted.
void CTestHost::CloseXotConnectionLocked(int fd) {
    auto it = std::find_if(m_xotConns.begin(), m_xotConns.end(), [fd](const auto& c) { return c->fd == fd; });
    if (it == m_xotConns.end()) return;
    ::close(fd);
    m_xotConns.erase(it);
    ++m_nXotClosed;
    m_cv.notify_all();
}

bool CTestHost::WriteXotPacketLocked(XotConnection& c, const Bytes& packet) {
    const Bytes framed = x25::FrameXot(packet);
    return !framed.empty() && WriteAllFd(c.fd, framed.data(), framed.size());
}

// Reads once without blocking, then handles each whole packet now in the reader; a partial one
// stays there for the next read. A read of zero bytes means that the terminal closed its end.
void CTestHost::ReadXotLocked(int fd) {
    XotConnection* c = FindXotLocked(fd);
    if (!c) return;
    uint8_t buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
        CloseXotConnectionLocked(fd);
        return;
    }
    c->reader.Append(buf, static_cast<size_t>(n));
    Bytes packet;
    std::string why;
    for (;;) {
        c = FindXotLocked(fd);  // a handler may have closed it
        if (!c) return;
        const auto r = c->reader.Next(&packet, &why);
        if (r == x25::XotReader::Result::NeedMore) return;
        if (r == x25::XotReader::Result::Error) {
            RecordFaultLocked("XOT connection closed", "xot", why);
            CloseXotConnectionLocked(fd);
            return;
        }
        HandleXotPacketLocked(*c, packet);
    }
}

// Takes a packet by the connection's state: being cleared, waiting for a call, or connected. The
// connection may be destroyed on the way, which is why the fd is copied first.
void CTestHost::HandleXotPacketLocked(XotConnection& c, const Bytes& bytes) {
    const int fd = c.fd;
    x25::Packet p;
    std::string why;
    if (!x25::DecodePacket(bytes.data(), bytes.size(), &p, &why)) {
        RecordFaultLocked("XOT circuit cleared", "xot", why);
        WriteXotPacketLocked(c, x25::BuildClearRequest(c.lcn, 0, x25::kDiagInvalidPacketType));
        CloseXotConnectionLocked(fd);
        return;
    }
    if (c.clearing) {
        // The host's own clear request is already out. A confirmation, or a clear request that
        // crossed it, ends the connection; other packets are dropped.
        if (p.kind == x25::Kind::ClearConfirmation || p.kind == x25::Kind::ClearRequest) CloseXotConnectionLocked(fd);
        return;
    }
    if (!c.connected) {
        // Before a call only a call request means anything; the RFC has the rest dropped.
        if (p.kind != x25::Kind::CallRequest) return;
        // Starts with sizes 0 and not accepted, and is logged like that unless the call is taken.
        XotCall call{p.called, p.calling, p.userData, 0, 0, false};
        c.lcn = p.lcn;
        const XotAnswer answer = m_xotAnswer;
        // The call is logged but gets no reply, and connected stays false, so nothing can be sent
        // on the circuit.
        if (answer.kind == XotAnswer::Kind::Silent) {
            m_xotCalls.push_back(call);
            return;
        }
        // This address is served for report calls only; a call to it without the report call data
        // is cleared as not obtainable.
        const bool capitalMarket = p.called == m_options.xotCMInteractiveAddress && IsReportCallData(p.userData);
        const bool interactive = p.called == m_options.xotInteractiveAddress || capitalMarket;
        const bool broadcast = p.called == m_options.xotBroadcastAddress;
        if (answer.kind == XotAnswer::Kind::Clear || (!interactive && !broadcast)) {
            m_xotCalls.push_back(call);
            if (answer.kind == XotAnswer::Kind::Clear)
                WriteXotPacketLocked(c, x25::BuildClearRequest(c.lcn, answer.cause, answer.diagnostic));
            else
                WriteXotPacketLocked(c, x25::BuildClearRequest(c.lcn, kCauseNotObtainable, x25::kDiagInvalidCalledAddress));
            c.clearing = true;
            return;
        }
        // Negotiation: the smaller of what the call proposes and what the host allows.
        int size = std::min(p.packetSizeFromCalled ? p.packetSizeFromCalled : 128,
                            p.packetSizeFromCalling ? p.packetSizeFromCalling : 128);
        // A packet size missing from the call counts as 128 and a missing window as 2, the X.25
        // defaults. A call with 256 both ways to a host that allows 512 gets 256; with one
        // direction missing it gets 128.
        size = std::min(size, m_options.xotPacketSize);
        int window = std::min(p.windowFromCalled ? p.windowFromCalled : 2, p.windowFromCalling ? p.windowFromCalling : 2);
        window = std::min(window, m_options.xotWindow);
        c.packetSize = size;
        c.window = window;
        const bool report = interactive && IsReportCallData(p.userData);
        c.circuit = report ? XotCircuit::Report : interactive ? XotCircuit::Interactive : XotCircuit::Broadcast;
        c.capitalMarket = capitalMarket;
        // One terminal at a time: a new call of a kind ends the older circuit of that kind.
        if (XotConnection* older = CircuitLocked(c.circuit)) CloseXotConnectionLocked(older->fd);
        // Set only after the older circuit was looked up. CircuitLocked would otherwise find this
        // newer connection and the host would close the call it is accepting.
        c.connected = true;
        call.packetSize = size;
        call.window = window;
        call.accepted = true;
        m_xotCalls.push_back(call);
        WriteXotPacketLocked(c, x25::BuildCallAccepted(c.lcn, size, window));
        m_cv.notify_all();
        return;
    }
    switch (p.kind) {
    case x25::Kind::Data: {
        // A data packet must carry exactly the next number, a valid acknowledgement and no more
        // bytes than agreed. Otherwise the call is cleared, and the connection stays open until
        // the terminal confirms.
        if (p.ps != c.vr || !x25::IsValidPr(p.pr, c.va, c.vs) || p.userData.size() > static_cast<size_t>(c.packetSize)) {
            RecordFaultLocked("XOT circuit cleared", "window", "P(S) " + std::to_string(p.ps) + ", expected " + std::to_string(c.vr));
            WriteXotPacketLocked(c, x25::BuildClearRequest(c.lcn, 0, x25::kDiagInvalidPs));
            c.clearing = true;
            return;
        }
        c.va = p.pr;
        c.vr = static_cast<uint8_t>((c.vr + 1) % x25::kModulo);
        // c.vr is now the next number expected, which acknowledges the packet just taken. This
        // goes out for each packet and not for each message, so a request longer than the window
        // can keep coming.
        WriteXotPacketLocked(c, x25::BuildReceiveReady(c.lcn, c.vr));
        c.assembling.insert(c.assembling.end(), p.userData.begin(), p.userData.end());
        // A set M bit means that the message goes on in the next packet; the bytes gather in
        // assembling until a packet comes without it.
        if (!p.m) {
            Bytes msg;
            msg.swap(c.assembling);
            HandleXotMessageLocked(c, std::move(msg));
            // The message may have led to a close, so c is not used again without a new lookup.
            // The pump runs because the packet's P(R) may have made room in the window.
            if (XotConnection* again = FindXotLocked(fd)) PumpXotLocked(*again);
            return;
        }
        PumpXotLocked(c);
        return;
    }
    case x25::Kind::ReceiveReady:
    case x25::Kind::ReceiveNotReady:
        // Both kinds carry an acknowledgement. Not-ready also stops the pump, and packets wait in
        // outbound until a ready arrives.
        c.va = p.pr;
        c.remoteBusy = p.kind == x25::Kind::ReceiveNotReady;
        PumpXotLocked(c);
        return;
    case x25::Kind::ClearRequest:
        // Logged before the close, which destroys c and its circuit kind with it.
        m_xotClears.push_back(XotClear{c.circuit, p.cause, p.diagnostic});
        WriteXotPacketLocked(c, x25::BuildClearConfirmation(c.lcn));
        CloseXotConnectionLocked(fd);
        return;
    case x25::Kind::ClearConfirmation: CloseXotConnectionLocked(fd); return;
    case x25::Kind::ResetRequest:
        WriteXotPacketLocked(c, x25::BuildResetConfirmation(c.lcn));
        // Both ends number from 0 again after a reset. Queued packets and a half-gathered message
        // are dropped, not sent again.
        c.vs = c.vr = c.va = 0;
        c.outbound.clear();
        c.assembling.clear();
        return;
    case x25::Kind::Interrupt: WriteXotPacketLocked(c, x25::BuildInterruptConfirmation(c.lcn)); return;
    default: return;
    }
}

// Checks one complete message, logs it and passes it to the report code and the handler. m_lock is
// open while the handler runs, so the caller must expect c to be gone afterwards.
void CTestHost::HandleXotMessageLocked(XotConnection& c, Bytes msg) {
    if (c.circuit == XotCircuit::Broadcast) return;  // nothing is taken on the broadcast circuit
    const int fd = c.fd;
    // A report's acknowledgement is its trailer's header: 40 bytes, the trailer's length field.
    const bool acknowledgement = c.circuit == XotCircuit::Report && msg.size() == static_cast<size_t>(kHostHeaderLength);
    // The size test comes first, as the length field at byte 38 can only be read from a full
    // header. The field counts the whole message: one of 180 bytes must say 180.
    if (msg.size() < static_cast<size_t>(kHostHeaderLength) ||
        (!acknowledgement && ReadBE16(msg.data() + 38) != msg.size())) {
        RecordFaultLocked("XOT connection closed", "length", "request of " + std::to_string(msg.size()) + " bytes");
        CloseXotConnectionLocked(fd);
        return;
    }
    if (const int at = acknowledgement ? -1 : FirstNonZeroReservedByte(msg); at >= 0) {
        RecordFaultLocked("XOT connection closed", "reserved", "request header byte " + std::to_string(at) + " is not zero");
        CloseXotConnectionLocked(fd);
        return;
    }
    ReceivedFrame frame{++c.requests, std::move(msg), true, c.circuit == XotCircuit::Report};
    m_received.push_back(frame);
    // Counted and announced before the handler runs, so WaitForXotRequests can return while the
    // handler is still at work.
    ++m_nXotRequests;
    m_cv.notify_all();
    if (frame.report) HandleReportMessageLocked(c, frame.body);
    if (!FindXotLocked(fd)) return;
    if (m_handler) {
        // Copied, as m_handler could be replaced while the lock is open. The lock is released so
        // that the handler can call the public methods, which take it themselves, and is taken
        // again because the caller goes on under it.
        auto handler = m_handler;
        m_lock.unlock();
        handler(*this, frame);
        m_lock.lock();
    }
}

// Cuts the data into packets of the agreed size, which has to be above zero for the loop to
// advance. At 128, 300 bytes become 128, 128 and 44, the first two with the M bit. Empty data
// still makes one empty packet. True means queued, not delivered.
bool CTestHost::SendXotDataLocked(XotConnection& c, const Bytes& data) {
    size_t at = 0;
    do {
        const size_t chunk = std::min(data.size() - at, static_cast<size_t>(c.packetSize));
        const bool more = at + chunk < data.size();
        c.outbound.emplace_back(Bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                                      data.begin() + static_cast<std::ptrdiff_t>(at + chunk)),
                                more);
        at += chunk;
    } while (at < data.size());
    PumpXotLocked(c);
    return true;
}

// Sends while the window has room. With a window of 2, va 3 and vs 5, two packets are outstanding
// and the rest wait; an acknowledgement with P(R) 4 lets one more go. Each packet also carries
// c.vr as its own acknowledgement.
void CTestHost::PumpXotLocked(XotConnection& c) {
    while (!c.outbound.empty() && !c.remoteBusy && x25::Outstanding(c.va, c.vs) < c.window) {
        const auto& [field, more] = c.outbound.front();
        // Built before pop_front, since field and more refer to the front of the queue.
        const Bytes packet = x25::BuildData(c.lcn, c.vs, c.vr, more, field.data(), field.size());
        c.vs = static_cast<uint8_t>((c.vs + 1) % x25::kModulo);
        c.outbound.pop_front();
        if (!WriteXotPacketLocked(c, packet)) return;
    }
}

uint16_t CTestHost::XotPort() const {
    std::lock_guard guard(m_lock);
    return m_xotPort;
}

bool CTestHost::IsXotConnected(XotCircuit circuit) const {
    std::lock_guard guard(m_lock);
    return CircuitLocked(circuit) != nullptr;
}

// Applies to each later call until it is changed or the host is opened again; circuits already
// connected are not touched.
void CTestHost::SetXotAnswer(const XotAnswer& answer) {
    std::lock_guard guard(m_lock);
    m_xotAnswer = answer;
}

// Includes calls that were cleared or left without a reply; their accepted flag is false.
std::vector<XotCall> CTestHost::XotCalls() const {
    std::lock_guard guard(m_lock);
    return m_xotCalls;
}

std::vector<XotClear> CTestHost::XotClears() const {
    std::lock_guard guard(m_lock);
    return m_xotClears;
}

int CTestHost::XotClosedCount() const {
    std::lock_guard guard(m_lock);
    return m_nXotClosed;
}

// Stamps the sequence into a copy, so the caller's message stays as it was.
bool CTestHost::SendXotMessage(const Bytes& msg, XotCircuit circuit) {
    std::lock_guard guard(m_lock);
    XotConnection* c = CircuitLocked(circuit);
    if (!c) return false;
    Bytes copy = msg;
    StampSequenceLocked(copy);
    return SendXotDataLocked(*c, copy);
}

// Stamps each message in list order before they are packed into one group, and leaves the caller's
// messages unchanged.
bool CTestHost::SendXotPackedGroup(const std::vector<Bytes>& msgs, bool lieLength) {
    std::lock_guard guard(m_lock);
    XotConnection* c = CircuitLocked(XotCircuit::Interactive);
    if (!c) return false;
    std::vector<Bytes> stamped;
    for (const Bytes& m : msgs) {
        Bytes copy = m;
        StampSequenceLocked(copy);
        stamped.push_back(std::move(copy));
    }
    return SendXotDataLocked(*c, BuildPackedGroup(stamped, lieLength ? 200 : 0));
}

bool CTestHost::SendXotDatagram(const Bytes& datagram) { return SendXotData(XotCircuit::Broadcast, datagram); }

// Sends the data without stamping a sequence, but still cut into packets and held to the window.
bool CTestHost::SendXotData(XotCircuit circuit, const Bytes& data) {
    std::lock_guard guard(m_lock);
    XotConnection* c = CircuitLocked(circuit);
    return c && SendXotDataLocked(*c, data);
}

// Goes out at once, past the queue and the window. c.vs stays as it is, so a data packet sent this
// way does not advance the host's numbering.
bool CTestHost::SendXotPacket(XotCircuit circuit, const Bytes& packet) {
    std::lock_guard guard(m_lock);
    XotConnection* c = CircuitLocked(circuit);
    return c && WriteXotPacketLocked(*c, packet);
}

// Leaves out the XOT framing as well; the bytes enter the TCP stream exactly as given.
bool CTestHost::SendXotRaw(XotCircuit circuit, const Bytes& bytes) {
    std::lock_guard guard(m_lock);
    XotConnection* c = CircuitLocked(circuit);
    return c && WriteAllFd(c->fd, bytes.data(), bytes.size());
}

bool CTestHost::ClearXotCall(XotCircuit circuit, uint8_t cause, uint8_t diagnostic) {
    std::lock_guard guard(m_lock);
    XotConnection* c = CircuitLocked(circuit);
    if (!c) return false;
    // CircuitLocked passes over the circuit from here on. The connection itself is closed when the
    // terminal confirms or sends a clear request of its own.
    c->clearing = true;
    return WriteXotPacketLocked(*c, x25::BuildClearRequest(c->lcn, cause, diagnostic));
}

bool CTestHost::ResetXotCall(XotCircuit circuit, uint8_t cause, uint8_t diagnostic) {
    std::lock_guard guard(m_lock);
    XotConnection* c = CircuitLocked(circuit);
    if (!c) return false;
    // The same reset of numbers and queues as for a request from the terminal, done before the
    // request goes out. The terminal's confirmation falls to the default case and changes nothing.
    c->vs = c->vr = c->va = 0;
    c->outbound.clear();
    c->assembling.clear();
    return WriteXotPacketLocked(*c, x25::BuildResetRequest(c->lcn, cause, diagnostic));
}

// Closes the TCP connection without a clear packet, so to the terminal it looks like a lost line.
bool CTestHost::DropXotConnection(XotCircuit circuit) {
    std::lock_guard guard(m_lock);
    XotConnection* c = CircuitLocked(circuit);
    if (!c) return false;
    CloseXotConnectionLocked(c->fd);
    return true;
}

// Counts packets still in the queue, not those sent and waiting for acknowledgement. Zero can also
// mean that there is no such circuit.
int CTestHost::XotWaitingPackets(XotCircuit circuit) const {
    std::lock_guard guard(m_lock);
    const XotConnection* c = CircuitLocked(circuit);
    return c ? static_cast<int>(c->outbound.size()) : 0;
}

// n is the total since the host was opened, not a number of further requests, and messages on
// report circuits count too. Returns false if the time runs out first.
bool CTestHost::WaitForXotRequests(size_t n, int timeoutMs) const {
    std::unique_lock lock(m_lock);
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_nXotRequests >= n; });
}

}  // namespace testhost
