#include "platform/x25card.h"

#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/messages.h"
#include "platform/wipe.h"
#include "platform/x25packet.h"

namespace {

using x25::Bytes;

// The logical channel of every circuit: XOT gives the field no meaning (one circuit per connection).
constexpr uint16_t kLcn = 1;
// Complete messages held for receives not yet posted; beyond them the peer gets no RR until the
// owner takes one, so a sender that outruns the owner is held back by its window.
constexpr size_t kHeldSequences = 16;
// Longest data sequence (M-bit chain) taken from the peer.
constexpr size_t kMaxSequence = 65535;
// Bytes read from one circuit per readiness notice; more wait for the next turn of the loop.
constexpr size_t kReadPerTurn = 65536;
// DTE-originated clear and reset.
constexpr uint8_t kCauseDte = 0;

enum class State { Connecting, Calling, Connected, Ended };

struct Buffer {
    std::unique_ptr<uint8_t[]> data;
    int size = 0;
    bool given = false;  // held by a command or a completion not yet polled
};

struct PendingOp {
    uint8_t* buffer;
    int size;  // receive: the buffer's room; send: the bytes to send
};

struct Circuit {
    int handle = 0;
    DWORD thread = 0;
    HWND owner = nullptr;
    int fd = -1;
    std::unique_ptr<QSocketNotifier> readable;
    std::unique_ptr<QSocketNotifier> writable;
    std::unique_ptr<QTimer> callTimer;
    State state = State::Connecting;
    int endCode = 0;
    x25::XotReader reader;
    WipedBytes outbox;  // may hold a request's bytes
    x25::CallParameters call;
    // Negotiated flow control: what this side sends and what it takes.
    int sendPacket = kX25ProposedPacketSize;
    int receivePacket = kX25ProposedPacketSize;
    int sendWindow = kX25ProposedWindow;
    int receiveWindow = kX25ProposedWindow;
    uint8_t vs = 0;       // next P(S) to send
    uint8_t vr = 0;       // next P(S) expected
    uint8_t va = 0;       // oldest packet sent and not acknowledged
    uint8_t ackedVr = 0;  // the P(R) last told to the peer
    bool remoteBusy = false;
    std::deque<PendingOp> sends;
    size_t sendOffset = 0;  // bytes of the first send already in packets
    std::deque<PendingOp> receives;
    Bytes assembling;
    std::deque<Bytes> arrived;
    bool resetPending = false;  // a reset found no receive: the next one reports it
    std::deque<X25_STATUS> completions;
    bool noticePosted = false;
};

struct Library {
    std::mutex lock;
    bool started = false;
    UINT message = 0;
    int nextHandle = 1;
    std::map<int, std::unique_ptr<Circuit>> circuits;
    std::map<uint8_t*, Buffer> buffers;
};

// Never destroyed: circuits hold Qt objects that must not outlive their threads' teardown order.
Library& Lib() {
    static auto* lib = new Library;
    return *lib;
}

thread_local int tLastError = 0;

int Fail(int code) {
    tLastError = code;
    return -1;
}

void SetGiven(Library& lib, uint8_t* buffer, bool given) {
    auto it = lib.buffers.find(buffer);
    if (it != lib.buffers.end()) it->second.given = given;
}

void (*gFreedHook)(const uint8_t*, int) = nullptr;

// Takes the buffer back, zeroed: the library cannot tell a buffer that carried a password.
void EraseBuffer(Library& lib, std::map<uint8_t*, Buffer>::iterator it) {
    WipeSecret(it->second.data.get(), static_cast<size_t>(it->second.size));
    if (gFreedHook) gFreedHook(it->second.data.get(), it->second.size);
    lib.buffers.erase(it);
}

void FreeLocked(Library& lib, uint8_t* buffer) {
    auto it = lib.buffers.find(buffer);
    if (it != lib.buffers.end()) EraseBuffer(lib, it);
}

void Complete(Library& lib, Circuit& c, int command, int code, uint8_t* buffer, int received) {
    c.completions.push_back(X25_STATUS{received, buffer, c.handle, command, code});
    if (!c.noticePosted)
        c.noticePosted = ::PostMessage(c.owner, lib.message, static_cast<WPARAM>(c.handle), 0) != 0;
}

void CloseSocket(Circuit& c) {
    if (c.readable) c.readable->setEnabled(false);
    if (c.writable) c.writable->setEnabled(false);
    if (c.callTimer) c.callTimer->stop();
    if (c.fd != -1) ::close(c.fd);
    c.fd = -1;
    WipedBytes().swap(c.outbox);
}

// Ends the circuit with code: every command still given to it completes with that code.
void End(Library& lib, Circuit& c, int code) {
    if (c.state == State::Ended) return;
    const State was = c.state;
    c.state = State::Ended;
    c.endCode = code;
    CloseSocket(c);
    if (was == State::Connecting || was == State::Calling) Complete(lib, c, X25_CMD_CALL, code, nullptr, 0);
    while (!c.receives.empty()) {
        Complete(lib, c, X25_CMD_RECEIVE, code, c.receives.front().buffer, 0);
        c.receives.pop_front();
    }
    while (!c.sends.empty()) {
        Complete(lib, c, X25_CMD_SEND, code, c.sends.front().buffer, 0);
        c.sends.pop_front();
    }
    c.sendOffset = 0;
    c.arrived.clear();
    c.assembling.clear();
}

// Writes what the socket takes now and keeps the rest for its writable notice.
void WriteBytes(Library& lib, Circuit& c, const uint8_t* bytes, size_t size) {
    if (c.fd == -1 || size == 0) return;
    size_t sent = 0;
    if (c.outbox.empty()) {
        while (sent < size) {
            const ssize_t n = ::send(c.fd, bytes + sent, size - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            End(lib, c, X25_ERR_LINK_LOST);
            return;
        }
    }
    if (sent < size) {
        c.outbox.insert(c.outbox.end(), bytes + sent, bytes + size);
        c.writable->setEnabled(true);
    }
}

void SendPacket(Library& lib, Circuit& c, const Bytes& packet) {
    const Bytes framed = x25::FrameXot(packet);
    WriteBytes(lib, c, framed.data(), framed.size());
}

// A data packet carries a request's bytes: each copy made of it here is zeroed once written.
void SendDataPacket(Library& lib, Circuit& c, Bytes& packet) {
    Bytes framed = x25::FrameXot(packet);
    WipeSecret(packet.data(), packet.size());
    WriteBytes(lib, c, framed.data(), framed.size());
    WipeSecret(framed.data(), framed.size());
}

void SendReceiveReady(Library& lib, Circuit& c) {
    c.ackedVr = c.vr;
    SendPacket(lib, c, x25::BuildReceiveReady(kLcn, c.vr));
}

// The peer broke the procedure: the circuit is cleared with the diagnostic and ends with code.
void ClearWithError(Library& lib, Circuit& c, uint8_t diagnostic, int code) {
    SendPacket(lib, c, x25::BuildClearRequest(kLcn, kCauseDte, diagnostic));
    End(lib, c, code);
}

int ClearCode(const x25::Packet& p) {
    if (p.cause != 0 && p.cause < 0x80) return p.cause;
    if (p.diagnostic != 0) return p.diagnostic;
    return X25_CLEARED;
}

// Sends data packets while the window is open.
void PumpSends(Library& lib, Circuit& c) {
    while (c.state == State::Connected && !c.sends.empty() && !c.remoteBusy &&
           x25::Outstanding(c.va, c.vs) < c.sendWindow) {
        const PendingOp op = c.sends.front();
        const size_t left = static_cast<size_t>(op.size) - c.sendOffset;
        const size_t chunk = std::min(left, static_cast<size_t>(c.sendPacket));
        const bool more = chunk < left;
        // P(R) is the value last told: while RRs are held back, data packets hold it back too.
        Bytes packet = x25::BuildData(kLcn, c.vs, c.ackedVr, more, op.buffer + c.sendOffset, chunk);
        c.vs = static_cast<uint8_t>((c.vs + 1) % x25::kModulo);
        c.sendOffset += chunk;
        SendDataPacket(lib, c, packet);
        if (c.state == State::Ended) return;  // the write failed: End completed the send
        if (!more) {
            c.sends.pop_front();
            c.sendOffset = 0;
            Complete(lib, c, X25_CMD_SEND, X25_OK, op.buffer, 0);
        }
    }
}

// Hands complete messages to the posted receives.
void Deliver(Library& lib, Circuit& c) {
    while (c.state == State::Connected && !c.receives.empty() && (c.resetPending || !c.arrived.empty())) {
        const PendingOp op = c.receives.front();
        if (c.resetPending) {
            c.receives.pop_front();
            c.resetPending = false;
            Complete(lib, c, X25_CMD_RECEIVE, X25_ERR_RESET, op.buffer, 0);
            continue;
        }
        // A longer sequence fills the buffer and its rest is dropped; the count is its whole
        // length, so the owner tells a cut one from a whole one.
        const Bytes& msg = c.arrived.front();
        std::memcpy(op.buffer, msg.data(), std::min(msg.size(), static_cast<size_t>(op.size)));
        const int n = static_cast<int>(msg.size());
        c.receives.pop_front();
        c.arrived.pop_front();
        Complete(lib, c, X25_CMD_RECEIVE, X25_OK, op.buffer, n);
        if (c.arrived.size() < kHeldSequences && c.ackedVr != c.vr) SendReceiveReady(lib, c);
    }
}

void OnCallAccepted(Library& lib, Circuit& c, const x25::Packet& p) {
    // Values the answer leaves out stay as proposed (the RFC has every call carry both).
    if (p.packetSizeFromCalled) c.receivePacket = p.packetSizeFromCalled;
    if (p.packetSizeFromCalling) c.sendPacket = p.packetSizeFromCalling;
    if (p.windowFromCalled) c.receiveWindow = p.windowFromCalled;
    if (p.windowFromCalling) c.sendWindow = p.windowFromCalling;
    c.state = State::Connected;
    if (c.callTimer) c.callTimer->stop();
    Complete(lib, c, X25_CMD_CALL, X25_OK, nullptr, 0);
    Deliver(lib, c);
}

void OnData(Library& lib, Circuit& c, const x25::Packet& p) {
    if (p.ps != c.vr || x25::Outstanding(c.ackedVr, p.ps) >= c.receiveWindow) {
        ClearWithError(lib, c, x25::kDiagInvalidPs, X25_ERR_PROTOCOL);
        return;
    }
    if (!x25::IsValidPr(p.pr, c.va, c.vs)) {
        ClearWithError(lib, c, x25::kDiagInvalidPr, X25_ERR_PROTOCOL);
        return;
    }
    if (p.userData.size() > static_cast<size_t>(c.receivePacket) ||
        c.assembling.size() + p.userData.size() > kMaxSequence) {
        ClearWithError(lib, c, x25::kDiagPacketTooLong, X25_ERR_PROTOCOL);
        return;
    }
    c.va = p.pr;
    c.vr = static_cast<uint8_t>((c.vr + 1) % x25::kModulo);
    c.assembling.insert(c.assembling.end(), p.userData.begin(), p.userData.end());
    if (!p.m) {
        c.arrived.push_back(std::move(c.assembling));
        c.assembling.clear();
    }
    Deliver(lib, c);
    if (c.state != State::Connected) return;
    if (c.arrived.size() < kHeldSequences && c.ackedVr != c.vr) SendReceiveReady(lib, c);
    PumpSends(lib, c);
}

void OnReset(Library& lib, Circuit& c) {
    SendPacket(lib, c, x25::BuildResetConfirmation(kLcn));
    if (c.state != State::Connected) return;
    c.vs = c.vr = c.va = c.ackedVr = 0;
    c.remoteBusy = false;
    c.assembling.clear();
    c.arrived.clear();
    c.sendOffset = 0;
    while (!c.sends.empty()) {
        Complete(lib, c, X25_CMD_SEND, X25_ERR_RESET, c.sends.front().buffer, 0);
        c.sends.pop_front();
    }
    if (c.receives.empty()) {
        c.resetPending = true;
        return;
    }
    while (!c.receives.empty()) {
        Complete(lib, c, X25_CMD_RECEIVE, X25_ERR_RESET, c.receives.front().buffer, 0);
        c.receives.pop_front();
    }
}

void HandlePacket(Library& lib, Circuit& c, const Bytes& bytes) {
    x25::Packet p;
    std::string why;
    if (!x25::DecodePacket(bytes.data(), bytes.size(), &p, &why)) {
        ClearWithError(lib, c, x25::kDiagInvalidPacketType, X25_ERR_PROTOCOL);
        return;
    }
    // Packets of local significance only (restart, diagnostic, DTE reject, registration) must
    // not cross XOT; one that does is dropped unread, as the RFC asks.
    if (p.kind == x25::Kind::Restart || p.kind == x25::Kind::Diagnostic || p.kind == x25::Kind::Reject ||
        p.kind == x25::Kind::Registration)
        return;
    if (p.kind == x25::Kind::ClearRequest) {
        SendPacket(lib, c, x25::BuildClearConfirmation(kLcn));
        End(lib, c, ClearCode(p));
        return;
    }
    if (c.state == State::Calling) {
        if (p.kind == x25::Kind::CallAccepted) OnCallAccepted(lib, c, p);
        else ClearWithError(lib, c, x25::kDiagInvalidPacketType, X25_ERR_PROTOCOL);
        return;
    }
    switch (p.kind) {
    case x25::Kind::Data: OnData(lib, c, p); return;
    case x25::Kind::ReceiveReady:
    case x25::Kind::ReceiveNotReady:
        if (!x25::IsValidPr(p.pr, c.va, c.vs)) {
            ClearWithError(lib, c, x25::kDiagInvalidPr, X25_ERR_PROTOCOL);
            return;
        }
        c.va = p.pr;
        c.remoteBusy = p.kind == x25::Kind::ReceiveNotReady;
        PumpSends(lib, c);
        return;
    case x25::Kind::ResetRequest: OnReset(lib, c); return;
    case x25::Kind::Interrupt: SendPacket(lib, c, x25::BuildInterruptConfirmation(kLcn)); return;
    case x25::Kind::ResetConfirmation:
    case x25::Kind::InterruptConfirmation:
    case x25::Kind::ClearConfirmation: return;
    default:
        // A call packet on a circuit in data transfer or an unknown packet type.
        ClearWithError(lib, c, x25::kDiagInvalidPacketType, X25_ERR_PROTOCOL);
        return;
    }
}

Circuit* FindLocked(Library& lib, int handle) {
    auto it = lib.circuits.find(handle);
    return it == lib.circuits.end() ? nullptr : it->second.get();
}

void OnReadable(int handle) {
    Library& lib = Lib();
    std::lock_guard guard(lib.lock);
    Circuit* c = FindLocked(lib, handle);
    if (!c || c->fd == -1) return;
    bool eof = false;
    size_t taken = 0;
    uint8_t buf[4096];
    while (taken < kReadPerTurn) {
        const ssize_t n = ::recv(c->fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            c->reader.Append(buf, static_cast<size_t>(n));
            taken += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        eof = true;  // closed, or broken
        break;
    }
    // What arrived before the end is handled first: a clear followed by the close is a clear.
    Bytes packet;
    std::string why;
    while (c->state == State::Calling || c->state == State::Connected) {
        const auto r = c->reader.Next(&packet, &why);
        if (r == x25::XotReader::Result::NeedMore) break;
        if (r == x25::XotReader::Result::Error) {
            // A broken XOT stream is closed at once, as the RFC asks.
            End(lib, *c, X25_ERR_PROTOCOL);
            break;
        }
        HandlePacket(lib, *c, packet);
    }
    if (eof) End(lib, *c, X25_ERR_LINK_LOST);
}

void OnWritable(int handle) {
    Library& lib = Lib();
    std::lock_guard guard(lib.lock);
    Circuit* c = FindLocked(lib, handle);
    if (!c || c->fd == -1) return;
    if (c->state == State::Connecting) {
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(c->fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
        if (err == EINPROGRESS) return;
        c->writable->setEnabled(false);
        if (err != 0) {
            End(lib, *c, X25_ERR_NO_PEER);
            return;
        }
        c->state = State::Calling;
        c->readable->setEnabled(true);
        SendPacket(lib, *c, x25::BuildCallRequest(kLcn, c->call));
        return;
    }
    WipedBytes pending;
    pending.swap(c->outbox);
    c->writable->setEnabled(false);
    WriteBytes(lib, *c, pending.data(), pending.size());
}

void OnCallTimeout(int handle) {
    Library& lib = Lib();
    std::lock_guard guard(lib.lock);
    Circuit* c = FindLocked(lib, handle);
    if (!c || (c->state != State::Connecting && c->state != State::Calling)) return;
    if (c->state == State::Calling) SendPacket(lib, *c, x25::BuildClearRequest(kLcn, kCauseDte, x25::kDiagTimerExpiredCall));
    End(lib, *c, X25_ERR_CALL_TIMEOUT);
}

bool IsAddress(const char* text, bool mayBeEmpty) {
    if (!text) return mayBeEmpty;
    const size_t n = std::strlen(text);
    if (n == 0) return mayBeEmpty;
    if (n > static_cast<size_t>(x25::kMaxAddressDigits)) return false;
    for (size_t i = 0; i < n; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

bool ParseServer(const std::string& server, sockaddr_in* out) {
    std::string host = server;
    long port = x25::kXotPort;
    const size_t colon = server.rfind(':');
    if (colon != std::string::npos) {
        host = server.substr(0, colon);
        const std::string digits = server.substr(colon + 1);
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = std::stol(digits);
        if (port < 1 || port > 65535) return false;
    }
    std::memset(out, 0, sizeof *out);
    out->sin_family = AF_INET;
    out->sin_port = htons(static_cast<uint16_t>(port));
    return ::inet_pton(AF_INET, host.c_str(), &out->sin_addr) == 1;
}

int PlaceCall(const char* remote, const char* local, const uint8_t* userData, int userDataLength,
              const std::string& server, int timeoutSeconds, int* circuit, HWND owner) {
    Library& lib = Lib();
    std::lock_guard guard(lib.lock);
    if (circuit) *circuit = -1;
    if (!lib.started) return Fail(X25_ERR_NOT_STARTED);
    if (!circuit || !owner || !::IsWindow(owner) || userDataLength < 0 || (userDataLength > 0 && !userData) ||
        timeoutSeconds < 0)
        return Fail(X25_ERR_PARAMETER);
    if (!IsAddress(remote, false) || !IsAddress(local, true)) return Fail(X25_ERR_ADDRESS);
    if (userDataLength > kX25MaxCallUserData) return Fail(X25_ERR_USER_DATA);
    sockaddr_in peer{};
    if (!ParseServer(server, &peer)) return Fail(X25_ERR_SERVER);

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return Fail(X25_ERR_NO_MEMORY);
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    auto c = std::make_unique<Circuit>();
    while (lib.circuits.count(lib.nextHandle) != 0) lib.nextHandle = lib.nextHandle == INT_MAX ? 1 : lib.nextHandle + 1;
    c->handle = lib.nextHandle;
    lib.nextHandle = lib.nextHandle == INT_MAX ? 1 : lib.nextHandle + 1;
    c->thread = ::GetCurrentThreadId();
    c->owner = owner;
    c->fd = fd;
    c->call.called = remote;
    c->call.calling = local ? local : "";
    c->call.packetSize = kX25ProposedPacketSize;
    c->call.window = kX25ProposedWindow;
    if (userDataLength > 0) c->call.userData.assign(userData, userData + userDataLength);
    const int handle = c->handle;
    c->readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    c->writable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    c->readable->setEnabled(false);
    QObject::connect(c->readable.get(), &QSocketNotifier::activated, [handle] { OnReadable(handle); });
    QObject::connect(c->writable.get(), &QSocketNotifier::activated, [handle] { OnWritable(handle); });
    c->callTimer = std::make_unique<QTimer>();
    c->callTimer->setSingleShot(true);
    QObject::connect(c->callTimer.get(), &QTimer::timeout, [handle] { OnCallTimeout(handle); });
    c->callTimer->start((timeoutSeconds > 0 ? timeoutSeconds : kX25DefaultCallTimeoutSeconds) * 1000);
    Circuit& ref = *c;
    lib.circuits.emplace(handle, std::move(c));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0 && errno != EINPROGRESS) {
        // Refused or unreachable at once: reported as the call's completion, as when it comes later.
        End(lib, ref, X25_ERR_NO_PEER);
    }
    *circuit = handle;
    return handle;
}

// The circuit of handle for an operation of the calling thread; null with the error set.
Circuit* OwnCircuit(Library& lib, int handle) {
    Circuit* c = FindLocked(lib, handle);
    if (!c || c->thread != ::GetCurrentThreadId()) {
        tLastError = X25_ERR_CIRCUIT;
        return nullptr;
    }
    return c;
}

// A buffer of the library that no command holds and that has room for size bytes.
bool UsableBuffer(Library& lib, uint8_t* buffer, int size) {
    auto it = lib.buffers.find(buffer);
    return it != lib.buffers.end() && !it->second.given && size >= 1 && size <= it->second.size;
}

// Forgets the circuit; the buffers still given to it go back to the library.
void Release(Library& lib, Circuit& c) {
    CloseSocket(c);
    for (const PendingOp& op : c.receives) FreeLocked(lib, op.buffer);
    for (const PendingOp& op : c.sends) FreeLocked(lib, op.buffer);
    for (const X25_STATUS& s : c.completions) FreeLocked(lib, s.pBuffer);
    lib.circuits.erase(c.handle);
}

int Abandon(int circuit, const X25_CLEAR_BLOCK* block) {
    Library& lib = Lib();
    std::lock_guard guard(lib.lock);
    Circuit* c = OwnCircuit(lib, circuit);
    if (!c) return -1;
    if (c->fd != -1 && (c->state == State::Calling || c->state == State::Connected)) {
        const uint8_t cause = block && block->nLength >= 1 ? block->nCause : 0;
        const uint8_t diagnostic = block && block->nLength >= 2 ? block->nDiagnostic : 0;
        const Bytes bytes = x25::FrameXot(x25::BuildClearRequest(kLcn, cause, diagnostic));
        WipedBytes all;
        all.swap(c->outbox);
        all.insert(all.end(), bytes.begin(), bytes.end());
        // Best effort without waiting: the connection ends here either way. Unread input is
        // taken first, so that closing does not reset the connection under the clear.
        uint8_t sink[4096];
        while (::recv(c->fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
        }
        (void)::send(c->fd, all.data(), all.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(c->fd, SHUT_WR);
    }
    Release(lib, *c);
    return 0;
}

}  // namespace

int X25Start(int version, UINT completionMessage) {
    if (version != kX25LibraryVersion) return Fail(X25_ERR_PARAMETER);
    Library& lib = Lib();
    std::lock_guard guard(lib.lock);
    lib.started = true;
    lib.message = completionMessage;
    return 0;
}

int X25Call(const char* remote, const char* local, const X25_USER_DATA* userData, int timeoutSeconds, int* circuit,
            HWND owner) {
    if (userData && userData->nLength > sizeof userData->data) {
        if (circuit) *circuit = -1;
        return Fail(X25_ERR_USER_DATA);
    }
    return PlaceCall(remote, local, userData ? userData->data : nullptr, userData ? userData->nLength : 0,
                     kX25DefaultServer, timeoutSeconds, circuit, owner);
}

int X25CallEx(int* circuit, const uint8_t* userData, int userDataLength, const char* server, int serverLength,
              const char* remote, const char* local, int timeoutSeconds, HWND owner) {
    if (!server || serverLength <= 0) {
        if (circuit) *circuit = -1;
        return Fail(X25_ERR_SERVER);
    }
    const std::string name(server, strnlen(server, static_cast<size_t>(serverLength)));
    return PlaceCall(remote, local, userData, userDataLength, name, timeoutSeconds, circuit, owner);
}

uint8_t* X25AllocBuffer(int size) {
    if (size < 1 || size > 65535) {
        Fail(X25_ERR_PARAMETER);
        return nullptr;
    }
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[static_cast<size_t>(size)]());
    if (!data) {
        Fail(X25_ERR_NO_MEMORY);
        return nullptr;
    }
    Library& lib = Lib();
    std::lock_guard guard(lib.lock);
    uint8_t* p = data.get();
    lib.buffers.emplace(p, Buffer{std::move(data), size, false});
    return p;
}

int X25FreeBuffer(uint8_t* buffer) {
    Library& lib = Lib();
    std::lock_guard guard(lib.lock);
    auto it = lib.buffers.find(buffer);
    if (it == lib.buffers.end() || it->second.given) {
        tLastError = X25_ERR_BUFFER;
        return 1;
    }
    EraseBuffer(lib, it);
    return 0;
}

int X25Receive(int circuit, uint8_t* buffer, int size) {
    Library& lib = Lib();
    std::lock_guard guard(lib.lock);
    Circuit* c = OwnCircuit(lib, circuit);
    if (!c) return -1;
    if (c->state == State::Ended) return Fail(c->endCode);
    if (!UsableBuffer(lib, buffer, size)) return Fail(X25_ERR_BUFFER);
    SetGiven(lib, buffer, true);
    c->receives.push_back(PendingOp{buffer, size});
    Deliver(lib, *c);
    return 0;
}

int X25Send(int circuit, uint8_t* buffer, int length) {
    Library& lib = Lib();
    std::lock_guard guard(lib.lock);
    Circuit* c = OwnCircuit(lib, circuit);
    if (!c) return -1;
    if (c->state == State::Ended) return Fail(c->endCode);
    if (c->state != State::Connected) return Fail(X25_ERR_NOT_CONNECTED);
    if (!UsableBuffer(lib, buffer, length)) return Fail(X25_ERR_BUFFER);
    SetGiven(lib, buffer, true);
    c->sends.push_back(PendingOp{buffer, length});
    PumpSends(lib, *c);
    return 0;
}

int X25Poll(WPARAM handle, X25_STATUS* status) {
    Library& lib = Lib();
    std::lock_guard guard(lib.lock);
    if (!lib.started) return Fail(X25_ERR_NOT_STARTED);
    if (!status || handle > static_cast<WPARAM>(INT_MAX)) return Fail(X25_ERR_UNKNOWN_HANDLE);
    Circuit* c = FindLocked(lib, static_cast<int>(handle));
    if (!c) return Fail(X25_ERR_UNKNOWN_HANDLE);
    if (c->thread != ::GetCurrentThreadId()) return Fail(X25_ERR_CIRCUIT);
    if (c->completions.empty()) {
        c->noticePosted = false;
        if (c->state == State::Ended) Release(lib, *c);
        return Fail(X25_ERR_NOTHING_COMPLETED);
    }
    *status = c->completions.front();
    c->completions.pop_front();
    SetGiven(lib, status->pBuffer, false);
    if (c->completions.empty()) {
        // A later completion posts a notice of its own.
        c->noticePosted = false;
        if (c->state == State::Ended) Release(lib, *c);
    }
    return 0;
}

int X25LastError() { return tLastError; }

int X25HangUp(int circuit, const X25_CLEAR_BLOCK* cause) { return Abandon(circuit, cause); }

int X25Clear(int circuit, const X25_CLEAR_BLOCK* clear) { return Abandon(circuit, clear); }

const X25CardApi& X25Library() {
    static const X25CardApi api{X25Start,   X25Call, X25CallEx, X25AllocBuffer, X25FreeBuffer, X25Receive,
                                X25Send,    X25Poll, X25LastError, X25HangUp,   X25Clear};
    return api;
}

namespace platform {

int X25CircuitCount() {
    Library& lib = Lib();
    std::lock_guard guard(lib.lock);
    return static_cast<int>(lib.circuits.size());
}

int X25BufferCount() {
    Library& lib = Lib();
    std::lock_guard guard(lib.lock);
    return static_cast<int>(lib.buffers.size());
}

void SetX25BufferFreedHook(void (*hook)(const uint8_t* data, int size)) {
    Library& lib = Lib();
    std::lock_guard guard(lib.lock);
    gFreedHook = hook;
}

}  // namespace platform
