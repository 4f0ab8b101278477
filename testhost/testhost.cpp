/*
 * Plays the exchange end of a terminal's line: one TCP connection of numbered, digested frames, a
 * UDP broadcast and, when asked for, XOT circuits. A thread started by Start polls the sockets,
 * checks each frame that arrives and offers it to the built-in answers in a fixed order, then to
 * the test's handler. Test threads send and inspect through the public methods at the same time,
 * so the shared state is guarded by m_lock, which the methods ending in Locked expect to be held
 * already. Answers produced during one read are gathered and written together when it ends or
 * before the handler runs.
 */
#include "testhost/testhost.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <lzo/lzo1x.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "core/md5.h"
#include "core/wire.h"
#include "net/tcpvalidator.h"
#include "testhost/hostmarket.h"
#include "wire/orderrequest.h"

namespace testhost {

namespace {

constexpr int16_t kCreditCode = TC_SEND_CREDIT;
constexpr int16_t kGroupCode = TC_PACKED_GROUP;
constexpr int kPrefix = kFramePrefixLength;
constexpr int kHeader = kHostHeaderLength;

bool ParseAddress(const std::string& host, uint16_t port, sockaddr_in* out) {
    std::memset(out, 0, sizeof *out);
    out->sin_family = AF_INET;
    out->sin_port = htons(port);
    return ::inet_pton(AF_INET, host.c_str(), &out->sin_addr) == 1;
}

}  // namespace

// Sends the whole buffer, however many partial sends that takes. MSG_NOSIGNAL turns a closed peer
// into a false result instead of a SIGPIPE that would end the process. On false, part of the data
// may already have gone out.
bool WriteAllFd(int fd, const uint8_t* data, size_t len) {
    size_t sent = 0;
    while (sent < len) {
        ssize_t n = ::send(fd, data + sent, len - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd, POLLOUT, 0};
            // The two seconds bound each wait for room, not the whole write, so a slow but steady
            // reader is tolerated.
            if (::poll(&p, 1, 2000) <= 0) return false;
            continue;
        }
        return false;
    }
    return true;
}

// Port 0 lets the system choose; the port actually in use comes back in bound. The host must be a
// numeric IPv4 address, as names are not resolved. On failure the result is -1, error holds the
// reason and bound is left alone.
int ListenTcp(const std::string& host, uint16_t port, uint16_t* bound, std::string* error) {
    sockaddr_in addr{};
    if (!ParseAddress(host, port, &addr)) {
        *error = "bad listen address " + host;
        return -1;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::strerror(errno);
        return -1;
    }
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
        *error = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    *bound = ntohs(addr.sin_port);
    return fd;
}

// The code sits in bytes 10 and 11, so a body under 12 bytes yields 0 instead of a read past its
// end.
int16_t ReceivedFrame::Code() const { return body.size() >= 12 ? static_cast<int16_t>(ReadBE16(body.data() + 10)) : 0; }
int16_t ReceivedFrame::Length() const { return body.size() >= 40 ? static_cast<int16_t>(ReadBE16(body.data() + 38)) : 0; }

// A length below the header size is raised to it, and the length field takes the real size: asking
// for 0 gives a bare header whose field agrees with it. The receiving side compares that field
// with the frame.
Bytes BuildHostMessage(int16_t code, int16_t length, int16_t errorCode) {
    Bytes msg(static_cast<size_t>(length < kHeader ? kHeader : length), 0);
    WriteBE16(msg.data() + 10, static_cast<uint16_t>(code));
    WriteBE16(msg.data() + 12, static_cast<uint16_t>(errorCode));
    WriteBE16(msg.data() + 38, static_cast<uint16_t>(msg.size()));
    return msg;
}

Bytes BuildErrorAnswer(int16_t code, int16_t length, int16_t error, const std::string& text) {
    Bytes m = BuildHostMessage(code, length, error);
    // The text starts at byte 54 and is cut to what remains: a 100 byte message takes 46
    // characters. The bytes after a shorter text stay zero.
    const size_t room = m.size() > 54 ? m.size() - 54 : 0;
    std::copy_n(text.begin(), std::min(text.size(), room), m.begin() + 54);
    return m;
}

Bytes Compress(const Bytes& data) {
    // The static makes lzo_init run once, on the first call, and keeps its outcome for later ones.
    // A failure here or in the compression gives an empty result.
    static const bool ready = lzo_init() == LZO_E_OK;
    if (!ready) return {};
    std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
    // LZO can enlarge data it cannot compress, and this is its worst case: 1600 bytes need room
    // for 1600 + 100 + 67 = 1767.
    Bytes out(data.size() + data.size() / 16 + 64 + 3);
    lzo_uint outLen = out.size();
    if (lzo1x_1_compress(data.data(), data.size(), out.data(), &outLen, work.data()) != LZO_E_OK) return {};
    out.resize(outLen);
    return out;
}

// The datagram opens with the stream in byte 0 and the message count in bytes 2 and 3. The
// messages follow as packets, each with eight zero bytes put before the message.
Bytes BuildDatagram(uint8_t streamId, const std::vector<Bytes>& msgs, bool compress) {
    Bytes d(4, 0);
    d[0] = streamId;
    WriteBE16(d.data() + 2, static_cast<uint16_t>(msgs.size()));
    for (const Bytes& m : msgs) {
        Bytes packet(8, 0);
        packet.insert(packet.end(), m.begin(), m.end());
        // A compressed packet is preceded by its compressed size. An uncompressed one has 0 there,
        // which marks it as plain and says nothing of its size.
        if (compress) {
            Bytes z = Compress(packet);
            uint8_t len[2];
            WriteBE16(len, static_cast<uint16_t>(z.size()));
            d.insert(d.end(), len, len + 2);
            d.insert(d.end(), z.begin(), z.end());
        } else {
            d.push_back(0);
            d.push_back(0);
            d.insert(d.end(), packet.begin(), packet.end());
        }
    }
    return d;
}

// The content depends on seq alone, so a run with the same numbers sends the same bytes and its
// results can be compared.
Bytes BuildMixMessage(BroadcastMix mix, int seq) {
    if (mix == BroadcastMix::MarketByPrice) {
        Bytes m = BuildHostMessage(7208, 262);
        WriteBE16(m.data() + 40, 1);
        WriteBE32(m.data() + 42, static_cast<uint32_t>(35000 + seq % 400));  // token
        WriteBE16(m.data() + 46, 1);
        // Offsets 64 to 144 in steps of 16 give six price entries of 12 bytes, each followed by
        // four bytes left at zero.
        for (size_t off = 64; off + 12 <= m.size() && off < 160; off += 16) {
            WriteBE32(m.data() + off, static_cast<uint32_t>(100 + (seq + off) % 50));        // quantity
            WriteBE32(m.data() + off + 4, static_cast<uint32_t>(250000 + seq * 5 + off));  // price
        }
        return m;
    }
    constexpr int kRecords = 10;
    constexpr int kRecord = 16;
    // Ten records of 16 bytes after the first 42 make a message of 202 bytes.
    Bytes m = BuildHostMessage(7202, 42 + kRecords * kRecord);
    WriteBE16(m.data() + 40, kRecords);
    for (int r = 0; r < kRecords; ++r) {
        uint8_t* rec = m.data() + 42 + r * kRecord;
        // Tokens wrap within 1000 to 1039: with seq 35 the records run from 1035 to 1039 and go on
        // from 1000 to 1004.
        WriteBE16(rec, static_cast<uint16_t>(1000 + (seq + r) % 40));   // token
        WriteBE32(rec + 4, static_cast<uint32_t>(10000 + seq % 16));     // price
        WriteBE32(rec + 8, static_cast<uint32_t>(25 * (1 + r % 4)));     // quantity
    }
    return m;
}

Bytes BuildMixDatagram(BroadcastMix mix, uint8_t streamId, int seq) {
    std::vector<Bytes> msgs;
    // Multiplying by eight keeps the messages of successive datagrams apart: seq 2 covers 16 to 23
    // and seq 3 starts at 24.
    for (int i = 0; i < 8; ++i) msgs.push_back(BuildMixMessage(mix, seq * 8 + i));
    return BuildDatagram(streamId, msgs, true);
}

// The messages are joined first and compressed as one block behind a 14 byte header. lie is added
// to the length field alone: 300 compressed bytes give 314, and with a lie of 200 the field says
// 514 while the group stays 314 bytes long.
Bytes BuildPackedGroup(const std::vector<Bytes>& msgs, int lie) {
    Bytes all;
    for (const Bytes& m : msgs) all.insert(all.end(), m.begin(), m.end());
    Bytes z = Compress(all);
    Bytes g(14, 0);
    WriteBE16(g.data() + 6, static_cast<uint16_t>(msgs.size()));
    WriteBE16(g.data() + 10, static_cast<uint16_t>(kGroupCode));
    WriteBE16(g.data() + 12, static_cast<uint16_t>(14 + z.size() + static_cast<size_t>(lie)));
    g.insert(g.end(), z.begin(), z.end());
    return g;
}

// The length in the prefix counts the prefix itself as well as the body. The digest covers the
// body only, so a frame can carry a wrong sequence number and still have a correct digest.
Bytes BuildFrame(const Bytes& body, uint32_t sequence) {
    Bytes f(kPrefix, 0);
    WriteBE16(f.data(), static_cast<uint16_t>(body.size() + kPrefix));
    WriteBE32(f.data() + 2, sequence);
    CMD5 md5;
    md5.DigestBuffer(body.data(), static_cast<int>(body.size()), f.data() + 6, 1);
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

// Gives the offset of the first byte that should be zero and is not, or -1 when there is none.
// Bytes 4 to 11 and the odd offsets 15 to 21 are not in the list, because they may hold values.
int FirstNonZeroReservedByte(const Bytes& request) {
    // lReserved, nErrorCode, the zero bytes of the send stamp, cTimeStamp2 and cTimeStamp3.
    static constexpr int kZero[] = {0,  1,  2,  3,  12, 13, 14, 16, 18, 20, 22, 23, 24, 25,
                                    26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37};
    // The close-out order entry request (316 bytes) carries its user id in bytes 0-3.
    const uint16_t code = request.size() >= 12 ? ReadBE16(request.data() + 10) : 0;
    const bool userIdFirst = (request.size() == static_cast<size_t>(orderreq::kLength) && code == TC_ORDER_ENTRY_REQ) ||
                             (request.size() == 414 && code == 5318);
    // The collateral limit requests (116 bytes) are blanks throughout, header included.
    if (request.size() == 116 && (code == 5304 || code == 5718)) return -1;
    for (int at : kZero) {
        if (userIdFirst && at < 4) continue;
        // Offsets past the end of a short request are passed over, not counted as faults.
        if (static_cast<size_t>(at) < request.size() && request[static_cast<size_t>(at)] != 0) return at;
    }
    return -1;
}

// The system picks the port for a socket bound to port 0 on loopback. The socket is closed again
// before returning, so the port is not reserved for the caller. 0 means none was found.
uint16_t FreeUdpPort() {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0;
    ::close(fd);
    return ok ? ntohs(a.sin_port) : 0;
}

CTestHost::CTestHost() {
    for (const LogonUserSeed& u : DefaultLogonUsers())
        AddLogonUser(u.userId, u.password, u.userType, u.memberId, u.branch, u.userName, u.locked);
}

// The thread must be joined before the members go: destroying a joinable std::thread ends the
// process.
CTestHost::~CTestHost() { Stop(); }

std::string CTestHost::Error() const {
    std::lock_guard guard(m_lock);
    return m_error;
}

bool CTestHost::OpenListenSocketLocked() {
    // m_port is both the request and the result. Once port 0 has been turned into a real port, a
    // later reopening asks for that same port, and a terminal finds the host where it was.
    m_listen = ListenTcp(m_options.listenHost, m_port, &m_port, &m_error);
    return m_listen != -1;
}

bool CTestHost::Start(const HostOptions& options) {
    // Stop takes the lock itself and waits for a thread that needs it, so it has to run before the
    // guard below.
    Stop();
    std::lock_guard guard(m_lock);
    m_options = options;
    m_port = options.listenPort;
    m_error.clear();
    m_lastFault.clear();
    m_faultLog.clear();
    m_received.clear();
    // This reads m_options for the user signed on from the start, so the options must be stored
    // before it.
    ResetConnectionStateLocked();
    // The messages of the day are numbered across connections: a terminal that logs on again asks
    // for the download after the last number it stored.
    m_streamSeq.clear();
    m_nConnections = 0;
    m_bRefuse = false;
    if (!OpenListenSocketLocked()) return false;
    m_udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // A missing UDP socket does not fail the start; the datagram calls then report that nothing
    // was sent.
    if (m_udp != -1) {
        // Datagrams to a multicast group leave through the loopback interface.
        in_addr loop{};
        loop.s_addr = htonl(INADDR_LOOPBACK);
        ::setsockopt(m_udp, IPPROTO_IP, IP_MULTICAST_IF, &loop, sizeof loop);
        unsigned char on = 1;
        ::setsockopt(m_udp, IPPROTO_IP, IP_MULTICAST_LOOP, &on, sizeof on);
    }
    m_bcastHost = options.broadcastHost;
    m_bcastPort = options.broadcastPort;
    // No thread runs yet at this point, so the sockets opened above are closed here and a failed
    // start leaves none of them behind.
    if (options.xot && !OpenXotLocked()) {
        ::close(m_listen);
        m_listen = -1;
        if (m_udp != -1) ::close(m_udp);
        m_udp = -1;
        return false;
    }
    // Stop left the flag set, and it must be cleared before the thread starts, or Run would return
    // at once.
    m_bStop = false;
    m_thread = std::thread([this] { Run(); });
    // Named so that a benchmark can tell the host's CPU time from the terminal's.
    ::pthread_setname_np(m_thread.native_handle(), "testhost");
    return true;
}

// The join comes before the lock because Run takes the lock in every round and could not finish
// otherwise. Calling it twice does no harm, since the descriptors are -1 after the first time. The
// request handler must not call it: that runs on the very thread being joined.
void CTestHost::Stop() {
    m_bStop = true;
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard guard(m_lock);
    if (m_conn != -1) ::close(m_conn);
    if (m_listen != -1) ::close(m_listen);
    if (m_udp != -1) ::close(m_udp);
    m_conn = m_listen = m_udp = -1;
    CloseXotLocked();
}

// Refusing closes the listening socket, so new attempts fail at the terminal, while a connection
// already open goes on. Allowing them again listens on the same port as before.
void CTestHost::SetRefuseConnections(bool refuse) {
    std::lock_guard guard(m_lock);
    m_bRefuse = refuse;
    if (refuse && m_listen != -1) {
        // Shut down first: the host's thread may still be polling the socket, which would keep
        // it listening until that poll returns.
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_listen = -1;
    } else if (!refuse && m_listen == -1) {
        OpenListenSocketLocked();
    }
}

void CTestHost::SetAutoCredit(bool on) {
    std::lock_guard guard(m_lock);
    m_options.autoCredit = on;
}

void CTestHost::SetSpreadDetailsPerPacket(int count) {
    std::lock_guard guard(m_lock);
    m_options.spreadDetailsPerPacket = count;
}

void CTestHost::SetAnswerOrders(bool on) {
    std::lock_guard guard(m_lock);
    m_options.answerOrders = on;
}

// The new value applies to the grants the host makes from now on, at connect or after a request.
// Grants already sent still count.
void CTestHost::SetCredit(int16_t credit) {
    std::lock_guard guard(m_lock);
    m_options.credit = credit;
}

void CTestHost::SetRequestHandler(std::function<void(CTestHost&, const ReceivedFrame&)> handler) {
    std::lock_guard guard(m_lock);
    m_handler = std::move(handler);
}

void CTestHost::CloseConnection() {
    std::lock_guard guard(m_lock);
    DropConnectionLocked(nullptr);
}

// m_lastFault keeps just the short word, while the log line adds the circumstances, as in
// "connection dropped: reserved (request header byte 12 is not zero)". A full log keeps its oldest
// lines, and the writer still gets the later ones. The writer is called with the lock held.
void CTestHost::RecordFaultLocked(const char* what, const char* fault, const std::string& detail) {
    m_lastFault = fault;
    std::string line = std::string(what) + ": " + fault;
    if (!detail.empty()) line += " (" + detail + ")";
    if (m_faultLog.size() < kFaultLogLimit) m_faultLog.push_back(line);
    if (m_logWriter) m_logWriter(line);
}

// A null fault is an ordinary end and leaves no trace in the log. Gathered answers are flushed
// before the close, so the terminal still gets what was answered ahead of the frame that ended the
// connection.
void CTestHost::DropConnectionLocked(const char* fault, const std::string& detail) {
    if (fault) RecordFaultLocked("connection dropped", fault, detail);
    FlushOutboundLocked();
    if (m_conn != -1) ::close(m_conn);
    m_conn = -1;
    ResetConnectionStateLocked();
    m_cv.notify_all();
}

// Clears what belongs to a single connection: both frame counters, the credit account, the unread
// bytes and the logon. The stream numbers and the received frames are left alone, as they outlast
// it.
void CTestHost::ResetConnectionStateLocked() {
    m_inbound.clear();
    m_nInboundTaken = 0;
    m_heldDownloads.clear();  // asked on a connection that is gone
    m_nSendSeq = 0;
    m_nRecvSeq = 0;
    m_nCreditGranted = 0;
    m_nRequestsTaken = 0;
    m_nSignedOnUser = m_options.signedOnFromStart;
    m_nLogonTime = 0;
    m_strLocalAddress.clear();
}

bool CTestHost::IsConnected() const {
    std::lock_guard guard(m_lock);
    return m_conn != -1;
}

std::string CTestHost::LastFault() const {
    std::lock_guard guard(m_lock);
    return m_lastFault;
}

std::vector<std::string> CTestHost::FaultLog() const {
    std::lock_guard guard(m_lock);
    return m_faultLog;
}

void CTestHost::SetLogWriter(std::function<void(const std::string&)> writer) {
    std::lock_guard guard(m_lock);
    m_logWriter = std::move(writer);
}

std::vector<ReceivedFrame> CTestHost::Received() const {
    std::lock_guard guard(m_lock);
    return m_received;
}

void CTestHost::ClearReceived() {
    std::lock_guard guard(m_lock);
    m_received.clear();
}

// Counts the frames kept since the last ClearReceived, not those arriving after the call, so
// frames already there satisfy it at once. The lock is free during the wait; false means the time
// ran out.
bool CTestHost::WaitForFrames(size_t n, int timeoutMs) const {
    std::unique_lock lock(m_lock);
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_received.size() >= n; });
}

// Numbers, wraps and sends one body, the common way out for frames on the TCP connection built
// from a single body. False means there is no connection or the write failed.
bool CTestHost::WriteFrameLocked(const Bytes& body, FrameFault fault) {
    if (m_conn == -1) return false;
    // Every credit message the terminal may take counts towards what it may send (see ReadFrom).
    if (body.size() >= static_cast<size_t>(kHeader + 2) && static_cast<int16_t>(ReadBE16(body.data() + 10)) == kCreditCode)
        m_nCreditGranted += std::max<int16_t>(0, static_cast<int16_t>(ReadBE16(body.data() + kHeader)));
    // A spoilt frame uses up a number too. WrongSequence repeats the number before: the fifth
    // frame carries 4, and a first frame carries 0.
    uint32_t seq = ++m_nSendSeq;
    if (fault == FrameFault::WrongSequence) seq = m_nSendSeq > 1 ? m_nSendSeq - 1 : 0;
    Bytes frame = BuildFrame(body, seq);
    // The damage is done after the frame is built. BadDigest changes one digest byte, Truncated
    // sends half the bytes under the full length, and ShortLength announces 12 bytes for a frame
    // that is longer.
    switch (fault) {
    case FrameFault::BadDigest: frame[6] ^= 0x5A; break;
    case FrameFault::Truncated: frame.resize(frame.size() / 2); break;
    case FrameFault::ShortLength: WriteBE16(frame.data(), 12); break;
    default: break;
    }
    // During a read, true means queued: the bytes leave with the next flush.
    if (m_gathering) {
        m_outbound.insert(m_outbound.end(), frame.begin(), frame.end());
        return true;
    }
    return WriteAllFd(m_conn, frame.data(), frame.size());
}

void CTestHost::FlushOutboundLocked() {
    if (!m_outbound.empty() && m_conn != -1) WriteAllFd(m_conn, m_outbound.data(), m_outbound.size());
    // Cleared even when nothing could be sent, so that bytes meant for a lost connection do not
    // reach the next one.
    m_outbound.clear();
}

bool CTestHost::SendFrameBody(const Bytes& body, FrameFault fault) {
    std::lock_guard guard(m_lock);
    return WriteFrameLocked(body, fault);
}

// Lets a test split a frame at a chosen byte to see the terminal put it together. The lock is
// given up during the pause so that the host's thread can go on, and the caller must keep other
// sends out of that gap, as they would land inside the frame.
bool CTestHost::SendFrameInPieces(const Bytes& body, size_t firstPiece, int pauseMs) {
    Bytes frame;
    int fd = -1;
    {
        std::lock_guard guard(m_lock);
        if (m_conn == -1) return false;
        frame = BuildFrame(body, ++m_nSendSeq);
        fd = m_conn;
        firstPiece = std::min(firstPiece, frame.size());
        if (!WriteAllFd(fd, frame.data(), firstPiece)) return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    std::lock_guard guard(m_lock);
    // The rest is dropped if the connection has ended meanwhile and m_conn no longer holds the
    // descriptor that got the first piece.
    if (m_conn != fd) return false;
    return WriteAllFd(fd, frame.data() + firstPiece, frame.size() - firstPiece);
}

// Several frames go out in one write, so the terminal may find them in a single read. cut counts
// bytes of the joined stream, whatever the frame borders: with two frames of 100 bytes, 150 splits
// the second in half. 0 means no split.
bool CTestHost::SendHostMessagesTogether(const std::vector<Bytes>& msgs, size_t cut, int pauseMs) {
    Bytes stream;
    int fd = -1;
    {
        std::lock_guard guard(m_lock);
        if (m_conn == -1) return false;
        for (const Bytes& m : msgs) {
            Bytes copy = m;
            StampSequenceLocked(copy);
            const Bytes frame = BuildFrame(copy, ++m_nSendSeq);
            stream.insert(stream.end(), frame.begin(), frame.end());
        }
        fd = m_conn;
        cut = cut == 0 ? stream.size() : std::min(cut, stream.size());
        if (!WriteAllFd(fd, stream.data(), cut)) return false;
    }
    if (cut == stream.size()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    std::lock_guard guard(m_lock);
    if (m_conn != fd) return false;
    return WriteAllFd(fd, stream.data() + cut, stream.size() - cut);
}

bool CTestHost::SendCredit(int16_t credit, FrameFault fault) {
    Bytes msg = BuildHostMessage(kCreditCode, kHeader + 2);
    WriteBE16(msg.data() + kHeader, static_cast<uint16_t>(credit));
    std::lock_guard guard(m_lock);
    return WriteFrameLocked(msg, fault);
}

// Writes the next stream number into bytes 22 to 29, highest byte first: number 258 ends in the
// bytes 1 and 2. A message too short to hold it is left as it is and uses no number. This count is
// separate from the frame sequence, which starts again with each connection.
void CTestHost::StampSequenceLocked(Bytes& msg) {
    if (msg.size() < 30) return;
    const uint64_t seq = ++m_streamSeq[1];
    for (int i = 0; i < 8; ++i) msg[22 + static_cast<size_t>(i)] = static_cast<uint8_t>(seq >> (56 - 8 * i));
}

bool CTestHost::SendHostMessage(const Bytes& msg, FrameFault fault) {
    std::lock_guard guard(m_lock);
    Bytes copy = msg;
    StampSequenceLocked(copy);
    return WriteFrameLocked(copy, fault);
}

// Stamps the caller's own message, and only when it has no number yet. Sending the same message
// again therefore repeats its first number, where SendHostMessage stamps a copy and takes a new
// number each time.
bool CTestHost::ReplayHostMessage(Bytes& msg) {
    std::lock_guard guard(m_lock);
    if (msg.size() >= 30 && ReadBE64(msg.data() + 22) == 0) StampSequenceLocked(msg);
    return WriteFrameLocked(msg, FrameFault::None);
}

// An answer goes back the way its request came; the report circuit is tested first.
bool CTestHost::Reply(const ReceivedFrame& request, const Bytes& msg) {
    if (request.report) return SendXotMessage(msg, XotCircuit::Report);
    return request.xot ? SendXotMessage(msg) : SendHostMessage(msg);
}

// The messages are stamped one by one before packing, because the numbers lie inside the
// compressed block and cannot be added later. The compression itself runs without the lock.
bool CTestHost::SendPackedGroup(const std::vector<Bytes>& msgs, bool lieLength) {
    std::vector<Bytes> stamped;
    {
        std::lock_guard guard(m_lock);
        for (const Bytes& m : msgs) {
            Bytes copy = m;
            StampSequenceLocked(copy);
            stamped.push_back(std::move(copy));
        }
    }
    Bytes group = BuildPackedGroup(stamped, lieLength ? 200 : 0);
    std::lock_guard guard(m_lock);
    return WriteFrameLocked(group, FrameFault::None);
}

bool CTestHost::SendDatagram(const Bytes& datagram) {
    std::lock_guard guard(m_lock);
    return SendDatagramLocked(datagram);
}

bool CTestHost::SendDatagramLocked(const Bytes& datagram) {
    sockaddr_in to{};
    // The address is parsed for each send, so a changed destination holds from the next datagram
    // on, and an unreadable one makes the send fail.
    if (m_udp == -1 || !ParseAddress(m_bcastHost, m_bcastPort, &to)) return false;
    return ::sendto(m_udp, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(datagram.size());
}

namespace {
// Passes up to 64 datagrams to the kernel per call, so 150 go out in three calls of 64, 64 and 22.
// Returns how many were sent, which is less than count when a call fails.
int SendDatagramsFrom(int socket, const sockaddr_in& to, const Bytes* const* datagrams, int count) {
    constexpr int kChunk = 64;
    int sent = 0;
    while (sent < count) {
        const int n = std::min(kChunk, count - sent);
        iovec iov[kChunk];
        mmsghdr hdrs[kChunk];
        // The header fields not set below, such as the control data, must be zero for the kernel
        // to ignore them.
        std::memset(hdrs, 0, sizeof(mmsghdr) * static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const Bytes& d = *datagrams[sent + i];
            iov[i].iov_base = const_cast<uint8_t*>(d.data());
            iov[i].iov_len = d.size();
            hdrs[i].msg_hdr.msg_name = const_cast<sockaddr_in*>(&to);
            hdrs[i].msg_hdr.msg_namelen = sizeof to;
            hdrs[i].msg_hdr.msg_iov = &iov[i];
            hdrs[i].msg_hdr.msg_iovlen = 1;
        }
        const int done = ::sendmmsg(socket, hdrs, static_cast<unsigned>(n), 0);
        if (done <= 0) break;
        // The kernel may take fewer than offered; the next round goes on from the first one left.
        sent += done;
    }
    return sent;
}
}  // namespace

int CTestHost::SendDatagrams(const Bytes* const* datagrams, int count) {
    std::lock_guard guard(m_lock);
    sockaddr_in to{};
    if (m_udp == -1 || count <= 0 || !ParseAddress(m_bcastHost, m_bcastPort, &to)) return 0;
    return SendDatagramsFrom(m_udp, to, datagrams, count);
}

// Uses the caller's socket and none of the host's state, so it needs no lock. The destination is
// the loopback address.
int SendDatagramsTo(int socket, uint16_t port, const Bytes* const* datagrams, int count) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    return socket < 0 || count <= 0 ? 0 : SendDatagramsFrom(socket, to, datagrams, count);
}

void CTestHost::SetBroadcastDestination(const std::string& host, uint16_t port) {
    std::lock_guard guard(m_lock);
    m_bcastHost = host;
    m_bcastPort = port;
}

// The list of sockets is built anew in each round, because test threads open and close them in
// between. The poll runs without the lock so that those threads can send meanwhile, and its 10 ms
// limit bounds how long a stop or a new socket goes unnoticed.
void CTestHost::Run() {
    std::vector<pollfd> fds;
    while (!m_bStop) {
        fds.clear();
        {
            std::lock_guard guard(m_lock);
            if (m_listen != -1) fds.push_back(pollfd{m_listen, POLLIN, 0});
            if (m_conn != -1) fds.push_back(pollfd{m_conn, POLLIN, 0});
            if (m_xotListen != -1) fds.push_back(pollfd{m_xotListen, POLLIN, 0});
            for (int fd : XotFdsLocked()) fds.push_back(pollfd{fd, POLLIN, 0});
        }
        {
            std::lock_guard guard(m_lock);
            TickIndexScheduleLocked();
        }
        // With connections refused and none open there may be nothing to poll; the short sleep
        // keeps the loop from spinning.
        if (fds.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (::poll(fds.data(), static_cast<nfds_t>(fds.size()), 10) <= 0) continue;
        for (const pollfd& p : fds) {
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            std::lock_guard guard(m_lock);
            // The descriptor is compared with the current members under the lock, since the socket
            // may have been closed after the list was made. One that matches nothing is passed
            // over.
            if (p.fd == m_listen) AcceptOne();
            else if (p.fd == m_conn) ReadFrom();
            else if (p.fd == m_xotListen) AcceptXotLocked();
            else if (FindXotLocked(p.fd)) ReadXotLocked(p.fd);
        }
    }
}

void CTestHost::AcceptOne() {
    int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    if (m_conn != -1) DropConnectionLocked(nullptr);  // one terminal at a time: the newest wins
    // Small frames leave at once instead of waiting for earlier ones to be acknowledged.
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    m_conn = fd;
    // Must come before the grant below, which takes frame number 1 and is the first entry in the
    // new credit account.
    ResetConnectionStateLocked();
    ++m_nConnections;
    // Without this grant the account stands at 0, and a first request is dropped as beyond credit
    // unless the test has sent a grant by then.
    if (m_options.grantOnConnect) {
        Bytes msg = BuildHostMessage(kCreditCode, kHeader + 2);
        WriteBE16(msg.data() + kHeader, static_cast<uint16_t>(m_options.credit));
        WriteFrameLocked(msg, FrameFault::None);
    }
}

// Wraps one read so that its answers are collected and leave in a single write at the end.
void CTestHost::ReadFrom() {
    m_gathering = true;
    ReadFrames();
    ForgetTakenInboundLocked();
    FlushOutboundLocked();
    m_gathering = false;
    // Those waiting for frames see them when the lock goes, all of a read's at once: a wake-up
    // per frame would cost the sender it woke more than the frame.
    m_cv.notify_all();
}

// Frames are marked as taken while reading and removed here together, which saves moving the
// remaining bytes forward after each one.
void CTestHost::ForgetTakenInboundLocked() {
    const size_t taken = std::min(m_nInboundTaken, m_inbound.size());
    m_inbound.erase(m_inbound.begin(), m_inbound.begin() + static_cast<long>(taken));
    m_nInboundTaken = 0;
}

// Takes what one receive delivers and handles the complete frames in it; an incomplete one stays
// in m_inbound for the next read. A frame must pass the checks of length, sequence, digest, inner
// length, reserved bytes and credit in that order, and the first that fails drops the connection
// under its name.
void CTestHost::ReadFrames() {
    uint8_t buf[16384];
    ssize_t n = ::recv(m_conn, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    // Zero bytes mean the terminal closed its end, which is no fault and is not logged.
    if (n <= 0) {
        DropConnectionLocked(nullptr);
        return;
    }
    m_inbound.insert(m_inbound.end(), buf, buf + n);
    while (m_inbound.size() - m_nInboundTaken >= 2) {
        // This pointer holds only until m_inbound changes, so body and digest are copied out
        // before anything is answered.
        const uint8_t* at = m_inbound.data() + m_nInboundTaken;
        const size_t len = ReadBE16(at);
        // Checked before waiting for the rest, so that an impossible length is reported at once
        // and not waited for.
        if (len < kPrefix + kHeader || len > static_cast<size_t>(kMaxFrameLength)) {
            DropConnectionLocked("length");
            return;
        }
        if (m_inbound.size() - m_nInboundTaken < len) return;
        const uint32_t seq = ReadBE32(at + 2);
        Bytes body(at + kPrefix, at + len);
        uint8_t digest[16];
        std::memcpy(digest, at + 6, 16);
        m_nInboundTaken += len;
        // Numbers start at 1 on each connection and rise by one, so both a gap and a repeat are
        // faults.
        if (seq != m_nRecvSeq + 1) {
            DropConnectionLocked("sequence");
            return;
        }
        m_nRecvSeq = seq;
        CMD5 md5;
        if (md5.DigestBuffer(body.data(), static_cast<int>(body.size()), digest, CMD5::kModeCompare) !=
            CMD5::kDigestEqual) {
            DropConnectionLocked("digest");
            return;
        }
        if (static_cast<size_t>(ReadBE16(body.data() + 38)) != body.size()) {
            DropConnectionLocked("length");
            return;
        }
        if (const int at = FirstNonZeroReservedByte(body); at >= 0) {
            DropConnectionLocked("reserved", "request header byte " + std::to_string(at) + " is not zero");
            return;
        }
        // The terminal replaces its credit with each grant, but the host cannot know when a grant
        // reached it; so a request is within credit while the requests taken stay within the sum
        // of every grant made on this connection. A sender beyond that ignored its credit.
        if (m_nRequestsTaken >= m_nCreditGranted) {
            DropConnectionLocked("credit", "request " + std::to_string(m_nRequestsTaken + 1) + " beyond the " +
                                               std::to_string(m_nCreditGranted) + " granted");
            return;
        }
        ++m_nRequestsTaken;
        ReceivedFrame frame{seq, std::move(body)};
        // Kept before any answer is tried, so a test also sees the requests the host answers by
        // itself.
        m_received.push_back(frame);
        if (m_options.autoCredit) {
            Bytes msg = BuildHostMessage(kCreditCode, kHeader + 2);
            WriteBE16(msg.data() + kHeader, static_cast<uint16_t>(m_options.credit));
            WriteFrameLocked(msg, FrameFault::None);
        }
        // From here on the first answerer to return true ends the matter, and those further down
        // do not see the request.
        if (AnswerDownloadLocked(frame.body)) continue;
        if (AnswerLdbRequestLocked(frame.body)) {
            // The answer may have dropped the connection, and with it the buffer this loop reads.
            if (m_conn == -1) return;
            continue;
        }
        if (m_options.answerLogon && (AnswerLogonLocked(frame.body) || AnswerUserAdminLocked(frame.body) ||
                                     AnswerUserLimitsLocked(frame.body) || AnswerBranchLimitsLocked(frame.body) ||
                                     AnswerCollateralLocked(frame.body) || AnswerBuyBackLocked(frame.body) ||
                                     AnswerOrderLimitsLocked(frame.body))) continue;
        if (m_options.answerOrders && HoldNewOrderLocked(frame.body)) continue;
        // Comes ahead of the books, so a held request changes nothing in them until it is
        // released.
        if (m_options.answerOrders && m_heldCodes.count(frame.Code()) != 0) {
            m_heldRequests[frame.Code()].push_back(frame.body);
            continue;
        }
        if (m_options.answerOrders && AnswerFromBooksLocked(frame.body)) {
            if (m_conn == -1) return;
            continue;
        }
        if (m_options.answerRefresh && AnswerRefreshLocked(frame.body)) continue;
        if (m_handler) {
            // A copy, because SetRequestHandler may replace the handler while the lock is free.
            auto handler = m_handler;
            // The handler sends through the public calls, which take the lock themselves; what
            // was answered before it goes first.
            FlushOutboundLocked();
            // While the handler runs, sends go straight to the socket; left on, they would wait in
            // the buffer until the handler returned.
            m_gathering = false;
            ForgetTakenInboundLocked();
            m_cv.notify_all();
            m_lock.unlock();
            handler(*this, frame);
            m_lock.lock();
            m_gathering = true;
            // The handler or another thread may have closed the connection while the lock was
            // free.
            if (m_conn == -1) return;
        }
    }
}

// The answerers are asked in turn until one returns true; false means that none took the request.
// ReadFrames and ReleaseHeldRequests both come through here, so a request released later gets the
// same treatment.
bool CTestHost::AnswerFromBooksLocked(const Bytes& request) {
    return AnswerOrderLocked(request) || AnswerInquiryLocked(request) || AnswerOutstandingLocked(request) ||
           AnswerSpreadDetailsLocked(request) || AnswerActivityLogLocked(request) || AnswerOrderStatusLocked(request) ||
           AnswerSpreadLocked(request) || AnswerTradeRequestLocked(request) || AnswerGiveUpLocked(request) ||
           AnswerDepthLocked(request) || AnswerAggregateLocked(request) || AnswerMostActiveLocked(request) ||
           AnswerPortfoliosLocked(request) || AnswerOfflineDelayLocked(request) || AnswerExPlLocked(request) ||
           AnswerExPlInquiryLocked(request) || AnswerMovementLocked(request) || AnswerMarketInquiryLocked(request) ||
           AnswerAuctionInquiryLocked(request) || AnswerNetPositionLocked(request) || AnswerPrevTradesLocked(request);
}

// Ending the hold affects later requests; those already held stay until they are released or
// discarded.
void CTestHost::HoldRequests(int16_t requestCode, bool hold) {
    std::lock_guard guard(m_lock);
    if (hold) m_heldCodes.insert(requestCode);
    else m_heldCodes.erase(requestCode);
}

// Hands held requests to the books, a negative count meaning all of them. With three held, a count
// of 2 and newestFirst, the third is answered, then the second, and the first stays. It stops when
// the connection is lost, and the result counts the requests handed over, whether or not they were
// answered.
int CTestHost::ReleaseHeldRequests(int16_t requestCode, int count, bool newestFirst) {
    std::lock_guard guard(m_lock);
    std::deque<Bytes>& held = m_heldRequests[requestCode];
    int sent = 0;
    while (!held.empty() && (count < 0 || sent < count) && m_conn != -1) {
        const Bytes request = std::move(newestFirst ? held.back() : held.front());
        if (newestFirst) held.pop_back();
        else held.pop_front();
        AnswerFromBooksLocked(request);
        ++sent;
    }
    return sent;
}

// Throws the held requests away unanswered and returns how many there were, so a test can leave
// the terminal waiting.
int CTestHost::DiscardHeldRequests(int16_t requestCode) {
    std::lock_guard guard(m_lock);
    std::deque<Bytes>& held = m_heldRequests[requestCode];
    const int n = static_cast<int>(held.size());
    held.clear();
    return n;
}

size_t CTestHost::HeldRequests(int16_t requestCode) const {
    std::lock_guard guard(m_lock);
    // Looked up with find, since the index operator would add an empty queue and cannot be used in
    // a const method.
    const auto it = m_heldRequests.find(requestCode);
    return it == m_heldRequests.end() ? 0 : it->second.size();
}

}  // namespace testhost
