// X.25 packet layer over TCP (XOT): the 4-byte XOT header (version 0, packet length) before each
// packet, and the packets the card library exchanges on a virtual circuit: call request and call
// accepted with their addresses, facilities and call user data, clear and its confirmation, data
// with P(S), P(R) and the M bit, RR and RNR, reset, interrupt. Bytes in, bytes out, no I/O: the
// card library and the test host drive sockets around it.
//
// Modulo 8 only; a packet with another modulo, a field running past the packet or a packet of
// an illegal length is refused with the reason, never read beyond its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace x25 {

using Bytes = std::vector<uint8_t>;

inline constexpr int kXotHeaderLength = 4;
inline constexpr uint16_t kXotPort = 1998;
// GFI, logical channel and packet type; the longest data field of any packet size is 4096 bytes.
inline constexpr int kMinPacketLength = 3;
inline constexpr int kMaxDataField = 4096;
inline constexpr int kMaxPacketLength = kMinPacketLength + kMaxDataField;
// X.121 addresses have at most 15 digits; call user data at most 16 bytes without fast select.
inline constexpr int kMaxAddressDigits = 15;
inline constexpr int kMaxCallUserData = 16;
inline constexpr int kModulo = 8;

// Packet type identifiers (third octet).
inline constexpr uint8_t kCallRequest = 0x0B;
inline constexpr uint8_t kCallAccepted = 0x0F;
inline constexpr uint8_t kClearRequest = 0x13;
inline constexpr uint8_t kClearConfirmation = 0x17;
inline constexpr uint8_t kInterrupt = 0x23;
inline constexpr uint8_t kInterruptConfirmation = 0x27;
inline constexpr uint8_t kResetRequest = 0x1B;
inline constexpr uint8_t kResetConfirmation = 0x1F;
inline constexpr uint8_t kRestartRequest = 0xFB;
inline constexpr uint8_t kRestartConfirmation = 0xFF;
inline constexpr uint8_t kDiagnostic = 0xF1;
inline constexpr uint8_t kRegistrationRequest = 0xF3;
inline constexpr uint8_t kRegistrationConfirmation = 0xF7;
// Low five bits of the flow-control packets (P(R) in the top three).
inline constexpr uint8_t kReceiveReady = 0x01;
inline constexpr uint8_t kReceiveNotReady = 0x05;
inline constexpr uint8_t kReject = 0x09;

// Facility codes of flow-control negotiation; each takes two octets (from the called DTE, from
// the calling DTE): packet size as log2 of the bytes, window size as a count.
inline constexpr uint8_t kFacilityPacketSize = 0x42;
inline constexpr uint8_t kFacilityWindowSize = 0x43;

// Diagnostic codes the library and the test host give when they clear or reset a circuit.
inline constexpr uint8_t kDiagInvalidPs = 1;
inline constexpr uint8_t kDiagInvalidPr = 2;
inline constexpr uint8_t kDiagInvalidPacketType = 16;
inline constexpr uint8_t kDiagPacketTooLong = 39;
inline constexpr uint8_t kDiagTimerExpiredCall = 49;
inline constexpr uint8_t kDiagInvalidCalledAddress = 67;

enum class Kind {
    CallRequest,
    CallAccepted,
    ClearRequest,
    ClearConfirmation,
    Data,
    ReceiveReady,
    ReceiveNotReady,
    Reject,
    ResetRequest,
    ResetConfirmation,
    Interrupt,
    InterruptConfirmation,
    Restart,  // restart request or confirmation
    Diagnostic,
    Registration,  // registration request or confirmation
    Unknown,  // a packet type this layer does not know (well-formed header)
};

// One decoded packet; fields not carried by its kind keep their defaults.
struct Packet {
    Kind kind = Kind::Unknown;
    uint8_t typeOctet = 0;
    uint16_t lcn = 0;  // the 12-bit logical channel (group and number)
    bool q = false;
    bool d = false;
    // Data: more data follows in the next packet of the sequence.
    bool m = false;
    uint8_t ps = 0;
    uint8_t pr = 0;
    // Call request / call accepted.
    std::string called;
    std::string calling;
    Bytes facilities;
    // Negotiated values found in the facilities (0: not present). Sizes in bytes.
    int packetSizeFromCalled = 0;
    int packetSizeFromCalling = 0;
    int windowFromCalled = 0;
    int windowFromCalling = 0;
    // Call user data of a call request; data field of a data or interrupt packet.
    Bytes userData;
    // Clear, reset, restart.
    uint8_t cause = 0;
    uint8_t diagnostic = 0;
    bool hasDiagnostic = false;
};

// Reads one packet of n bytes; false (with the reason in why) when it is malformed.
bool DecodePacket(const uint8_t* p, size_t n, Packet* out, std::string* why);

// ---- builders (modulo 8; Q and D bits clear unless given) ----
struct CallParameters {
    std::string called;   // X.121 digits
    std::string calling;  // X.121 digits, may be empty
    int packetSize = 128;  // bytes, a power of two from 16 to 4096; 0 leaves the facility out
    int window = 2;        // 1..7; 0 leaves the facility out
    Bytes userData;        // at most 16 bytes
};
// An empty result when an address is not decimal digits of the allowed length, a size or window
// is out of range, or the user data is too long.
Bytes BuildCallRequest(uint16_t lcn, const CallParameters& call);
// Call accepted carrying the flow-control values that apply (0: that facility left out).
Bytes BuildCallAccepted(uint16_t lcn, int packetSize, int window);
Bytes BuildClearRequest(uint16_t lcn, uint8_t cause, uint8_t diagnostic);
Bytes BuildClearConfirmation(uint16_t lcn);
// A data packet; data beyond kMaxDataField makes an empty result.
Bytes BuildData(uint16_t lcn, uint8_t ps, uint8_t pr, bool more, const uint8_t* data, size_t n, bool q = false);
Bytes BuildReceiveReady(uint16_t lcn, uint8_t pr);
Bytes BuildReceiveNotReady(uint16_t lcn, uint8_t pr);
Bytes BuildResetRequest(uint16_t lcn, uint8_t cause, uint8_t diagnostic);
Bytes BuildResetConfirmation(uint16_t lcn);
Bytes BuildInterruptConfirmation(uint16_t lcn);

// log2 of a packet size in bytes when it is a power of two from 16 to 4096, else 0.
int PacketSizeCode(int bytes);

// ---- XOT framing ----
// The packet with its XOT header; empty when the packet's length is not a legal packet length.
Bytes FrameXot(const Bytes& packet);

// Splits a TCP byte stream into packets. After an error the stream cannot be trusted: the
// connection must be closed (what the RFC asks), and every later call answers the same error.
class XotReader {
public:
    enum class Result { NeedMore, Packet, Error };

    void Append(const uint8_t* data, size_t n);
    // The next whole packet into *packet, or NeedMore, or Error (with the reason in *why).
    Result Next(Bytes* packet, std::string* why);
    // Bytes held that do not yet make a whole packet.
    size_t Pending() const { return m_buffer.size() - m_offset; }
    bool Failed() const { return !m_error.empty(); }

private:
    Bytes m_buffer;
    size_t m_offset = 0;
    std::string m_error;
};

// ---- sequence numbers ----
// True when pr acknowledges no packet that was not sent: it lies in [va, vs] modulo 8.
bool IsValidPr(uint8_t pr, uint8_t va, uint8_t vs);
// Packets sent and not yet acknowledged.
inline int Outstanding(uint8_t va, uint8_t vs) { return (vs - va + kModulo) % kModulo; }

}  // namespace x25
