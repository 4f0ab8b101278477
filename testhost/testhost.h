// The test host: the exchange's side of the interactive TCP channel and the broadcast feed on
// loopback. Runs its own thread; every call is safe from any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testhost {

using Bytes = std::vector<uint8_t>;

struct HostOptions {
    std::string listenHost = "127.0.0.1";
    uint16_t listenPort = 0;  // 0: an ephemeral port
    std::string broadcastHost = "127.0.0.1";
    uint16_t broadcastPort = 16600;
    // Credit granted at once on a new connection (grantOnConnect) and again after each consumed
    // request (autoCredit).
    int16_t credit = 100;
    bool grantOnConnect = true;
    bool autoCredit = true;
};

// One frame the host received and accepted.
struct ReceivedFrame {
    uint32_t sequence = 0;
    Bytes body;  // the host message, header in network order
    int16_t Code() const;
    int16_t Length() const;
};

// How a frame the host sends is spoilt.
enum class FrameFault {
    None,
    WrongSequence,   // repeats the previous sequence number
    BadDigest,       // one digest byte changed
    Truncated,       // only part of the frame is written, then nothing more
    ShortLength,     // a frame length between 3 and 21
};

class CTestHost {
public:
    CTestHost();
    ~CTestHost();
    CTestHost(const CTestHost&) = delete;
    CTestHost& operator=(const CTestHost&) = delete;

    // Listens and starts the host's thread; false (with Error()) when the address is unusable.
    bool Start(const HostOptions& options);
    void Stop();
    uint16_t Port() const { return m_port; }
    std::string ListenHost() const { return m_options.listenHost; }
    std::string Error() const;

    // ---- scripted behaviour ----
    // Refused connections: the listening socket is closed until this is called with false.
    void SetRefuseConnections(bool refuse);
    void SetAutoCredit(bool on);
    void SetCredit(int16_t credit);
    // Closes the current connection from the host's side.
    void CloseConnection();
    // Called on the host's thread for every accepted request (after the credit it earns).
    void SetRequestHandler(std::function<void(CTestHost&, const ReceivedFrame&)> handler);

    // ---- sending on the interactive connection (false when there is none) ----
    bool SendCredit(int16_t credit, FrameFault fault = FrameFault::None);
    // A host message whose header is in network order; bytes 22..29 get the stream's 64-bit
    // message sequence.
    bool SendHostMessage(const Bytes& msg, FrameFault fault = FrameFault::None);
    // The messages packed with LZO into one 7777 group; lieLength makes the group length field
    // claim more bytes than were sent.
    bool SendPackedGroup(const std::vector<Bytes>& msgs, bool lieLength = false);
    // A raw frame body (no stamping), framed correctly unless a fault is given.
    bool SendFrameBody(const Bytes& body, FrameFault fault = FrameFault::None);
    // A correct frame written in two pieces, the second pauseMs after the first.
    bool SendFrameInPieces(const Bytes& body, size_t firstPiece, int pauseMs);

    // ---- what the host saw ----
    std::vector<ReceivedFrame> Received() const;
    void ClearReceived();
    // Waits up to timeoutMs for at least n accepted frames (the waiting thread is not pumped).
    bool WaitForFrames(size_t n, int timeoutMs) const;
    int ConnectionCount() const { return m_nConnections.load(); }
    bool IsConnected() const;
    // Why the host dropped a connection last, empty if none: "length", "sequence", "digest",
    // "reserved" (a request header byte that must be zero is not) or "credit" (a request beyond
    // the credit granted).
    std::string LastFault() const;
    // Every fault that dropped a connection since Start, one line each naming it and what was
    // wrong; the writer, when set, also gets each line as it happens (the program prints them).
    std::vector<std::string> FaultLog() const;
    void SetLogWriter(std::function<void(const std::string&)> writer);

    // ---- broadcast ----
    // Sends a datagram to the broadcast destination; false when it could not be sent.
    bool SendDatagram(const Bytes& datagram);
    void SetBroadcastDestination(const std::string& host, uint16_t port);

private:
    struct Connection;
    void Run();
    void AcceptOne();
    void ReadFrom();
    void DropConnectionLocked(const char* fault, const std::string& detail = {});
    void ResetConnectionStateLocked();
    bool WriteFrameLocked(const Bytes& body, FrameFault fault);
    bool OpenListenSocketLocked();

    HostOptions m_options;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_cv;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    int m_listen = -1;
    int m_conn = -1;
    int m_udp = -1;
    uint16_t m_port = 0;
    bool m_bRefuse = false;
    std::string m_error;
    std::string m_lastFault;
    static constexpr size_t kFaultLogLimit = 1000;
    std::vector<std::string> m_faultLog;
    std::function<void(const std::string&)> m_logWriter;
    std::atomic<int> m_nConnections{0};
    // Per connection.
    uint32_t m_nSendSeq = 0;
    uint32_t m_nRecvSeq = 0;
    Bytes m_inbound;
    // Credit granted on this connection in all (grants below 0 count as 0) and requests taken.
    int64_t m_nCreditGranted = 0;
    int64_t m_nRequestsTaken = 0;
    std::map<int, uint64_t> m_streamSeq;
    std::vector<ReceivedFrame> m_received;
    std::function<void(CTestHost&, const ReceivedFrame&)> m_handler;
    std::string m_bcastHost;
    uint16_t m_bcastPort = 0;
};

// ---- message and datagram builders (header numbers in network order) ----
// A zeroed host message of length bytes (at least 40) with the code and length set.
Bytes BuildHostMessage(int16_t code, int16_t length, int16_t errorCode = 0);
// LZO1X-1 compression of data.
Bytes Compress(const Bytes& data);
// A broadcast datagram of the messages, each as one packet (LZO-packed or stored).
Bytes BuildDatagram(uint8_t streamId, const std::vector<Bytes>& msgs, bool compress);
// The 7777 group of the messages (group length field = the real length + lie).
Bytes BuildPackedGroup(const std::vector<Bytes>& msgs, int lie = 0);
// Frame of a body: length, sequence and MD5 digest.
Bytes BuildFrame(const Bytes& body, uint32_t sequence);
// The first offset of a request header that must be zero and is not (-1 when all are zero):
// bytes 0-3, 12-13, 14/16/18/20 and 22-37.
int FirstNonZeroReservedByte(const Bytes& request);
// A loopback UDP port that is free now (for the broadcast destination).
uint16_t FreeUdpPort();

}  // namespace testhost
