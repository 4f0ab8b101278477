/*
 * Turns packet fields into octets and octets back into packet fields, and cuts a TCP byte stream
 * into packets. Incoming bytes go through XotReader::Append, then Next is called until it stops
 * returning Packet, and each body it yields can be handed to DecodePacket, which picks a parser by
 * the type octet. Outgoing packets start from one shared header helper, gain their fields in wire
 * order, and are wrapped by FrameXot. The builders and the decoder are stateless; only the reader
 * keeps state between calls, namely its buffer, read offset and lasting error. Refusals are
 * reported through return values, an empty result or false, not exceptions.
 */
#include "platform/x25packet.h"

#include <algorithm>

namespace x25 {

namespace {

// General format identifier of modulo 8 in the top nibble of the first octet.
constexpr uint8_t kGfiModulo8 = 0x10;
// Covers the two modulo bits alone, so a set Q (0x80) or D (0x40) bit does not make DecodePacket
// refuse the packet.
constexpr uint8_t kGfiModuloMask = 0x30;

// The first octet has room for only four bits of the channel's upper part, so bits of lcn above
// the twelfth are dropped silently. Channel 0x123 without Q gives 0x11 0x23.
Bytes Header(uint16_t lcn, uint8_t type, bool q = false) {
    Bytes p(3);
    p[0] = static_cast<uint8_t>((q ? 0x80 : 0) | kGfiModulo8 | ((lcn >> 8) & 0x0F));
    p[1] = static_cast<uint8_t>(lcn & 0xFF);
    p[2] = type;
    return p;
}

// A header followed by a cause and a diagnostic (clear, reset).
Bytes WithCause(uint16_t lcn, uint8_t type, uint8_t cause, uint8_t diagnostic) {
    Bytes p = Header(lcn, type);
    p.push_back(cause);
    p.push_back(diagnostic);
    return p;
}

// The facility field with the flow-control values (size code 0 or window 0 leaves that one out),
// the same in both directions.
void AppendFlowControl(Bytes& p, int sizeCode, int window) {
    // The field is collected apart because its length octet goes first. Code 7 and window 2 give
    // 06 42 07 07 43 02 02; with both left out a single zero octet is still written, since the
    // reader expects a length there.
    Bytes f;
    if (sizeCode) f.insert(f.end(), {kFacilityPacketSize, static_cast<uint8_t>(sizeCode), static_cast<uint8_t>(sizeCode)});
    if (window) f.insert(f.end(), {kFacilityWindowSize, static_cast<uint8_t>(window), static_cast<uint8_t>(window)});
    p.push_back(static_cast<uint8_t>(f.size()));
    p.insert(p.end(), f.begin(), f.end());
}

// True for an empty string too, which is what lets the calling address be absent; BuildCallRequest
// tests the called address for emptiness separately.
bool IsDigits(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Appends the address block: lengths octet (calling in the high nibble), then the called and the
// calling digits packed two to an octet, padded with a zero nibble to a whole octet.
void AppendAddresses(Bytes& p, const std::string& called, const std::string& calling) {
    // Each length has one nibble, so the caller must have limited both addresses to 15 digits; a
    // longer one would corrupt the other's length.
    p.push_back(static_cast<uint8_t>((calling.size() << 4) | called.size()));
    // The two addresses are packed as one run, without alignment between them. Called 12345 and
    // calling 678 give 35 12 34 56 78, so the calling address starts in the low nibble of the
    // third digit octet.
    const std::string digits = called + calling;
    for (size_t i = 0; i < digits.size(); i += 2) {
        const uint8_t hi = static_cast<uint8_t>(digits[i] - '0');
        const uint8_t lo = i + 1 < digits.size() ? static_cast<uint8_t>(digits[i + 1] - '0') : 0;
        p.push_back(static_cast<uint8_t>((hi << 4) | lo));
    }
}

// Reads the address block at p[*at]; false when it runs past n or holds a non-decimal digit.
bool ReadAddresses(const uint8_t* p, size_t n, size_t* at, Packet* out, std::string* why) {
    if (*at >= n) {
        *why = "address block missing";
        return false;
    }
    const int calledLen = p[*at] & 0x0F;
    const int callingLen = p[*at] >> 4;
    ++*at;
    // Rounds an odd digit count up to a whole octet: 5 + 4 digits take 5 octets. The bounds test
    // that follows covers every digit read in the loop. The padding nibble is not examined.
    const size_t octets = static_cast<size_t>((calledLen + callingLen + 1) / 2);
    if (*at + octets > n) {
        *why = "address block runs past the packet";
        return false;
    }
    std::string digits;
    for (int i = 0; i < calledLen + callingLen; ++i) {
        const uint8_t octet = p[*at + static_cast<size_t>(i / 2)];
        const int digit = i % 2 == 0 ? octet >> 4 : octet & 0x0F;
        if (digit > 9) {
            *why = "address digit is not decimal";
            return false;
        }
        digits.push_back(static_cast<char>('0' + digit));
    }
    // Split only after unpacking, because the boundary can fall inside an octet. On a failure
    // above, neither address is set and *at stays just past the lengths octet.
    out->called = digits.substr(0, static_cast<size_t>(calledLen));
    out->calling = digits.substr(static_cast<size_t>(calledLen));
    *at += octets;
    return true;
}

// Reads the facility field at p[*at] (length octet, then the facilities) and picks out the
// flow-control values.
bool ReadFacilities(const uint8_t* p, size_t n, size_t* at, Packet* out, std::string* why) {
    if (*at >= n) {
        *why = "facility length missing";
        return false;
    }
    const size_t len = p[*at];
    ++*at;
    if (*at + len > n) {
        *why = "facility field runs past the packet";
        return false;
    }
    const uint8_t* f = p + *at;
    out->facilities.assign(f, f + len);
    size_t i = 0;
    while (i < len) {
        const uint8_t code = f[i];
        size_t params = 0;
        // The top two bits of a code give its parameter length: 1, 2 or 3 octets, or, for the last
        // class, a length octet followed by that many. Code 0x42 falls in the second class and has
        // 2.
        switch (code >> 6) {
        case 0: params = 1; break;
        case 1: params = 2; break;
        case 2: params = 3; break;
        default:
            if (i + 1 >= len) {
                *why = "facility length octet missing";
                return false;
            }
            // The length octet counts as a parameter itself, so the step at the end of the loop
            // passes over code, length and contents together.
            params = 1 + f[i + 1];
            break;
        }
        // Must come before the values are read: both flow-control codes belong to the two-octet
        // class, so this test is what keeps f[i + 1] and f[i + 2] inside the field.
        if (i + 1 + params > len) {
            *why = "facility runs past the facility field";
            return false;
        }
        if (code == kFacilityPacketSize || code == kFacilityWindowSize) {
            const uint8_t fromCalled = f[i + 1];
            const uint8_t fromCalling = f[i + 2];
            if (code == kFacilityPacketSize) {
                // Bounds the exponent before the shift; 4 to 12 stands for 16 to 4096 bytes, so a
                // value of 7 becomes 128. If a facility is repeated, the last one wins.
                if (fromCalled < 4 || fromCalled > 12 || fromCalling < 4 || fromCalling > 12) {
                    *why = "packet size facility out of range";
                    return false;
                }
                out->packetSizeFromCalled = 1 << fromCalled;
                out->packetSizeFromCalling = 1 << fromCalling;
            } else {
                if (fromCalled < 1 || fromCalled >= kModulo || fromCalling < 1 || fromCalling >= kModulo) {
                    *why = "window size facility out of range";
                    return false;
                }
                out->windowFromCalled = fromCalled;
                out->windowFromCalling = fromCalling;
            }
        }
        i += 1 + params;
    }
    *at += len;
    return true;
}

// The cause is required, the diagnostic optional; hasDiagnostic tells a missing one from a
// diagnostic of 0. Octets after the fifth are ignored.
bool ReadCauseAndDiagnostic(const uint8_t* p, size_t n, Packet* out, std::string* why) {
    if (n < 4) {
        *why = "cause missing";
        return false;
    }
    out->cause = p[3];
    if (n >= 5) {
        out->diagnostic = p[4];
        out->hasDiagnostic = true;
    }
    return true;
}

}  // namespace

// Exact matches only, with no rounding: 128 gives 7, 100 gives 0. As 0 is no valid code, callers
// can use it for "no such size".
int PacketSizeCode(int bytes) {
    for (int code = 4; code <= 12; ++code)
        if (bytes == (1 << code)) return code;
    return 0;
}

// Checks length and modulo first, then sorts by type: data, flow control, and finally the types
// matched on the whole octet. *out is reset at the start and filled along the way, so after a
// false return it may hold some fields and must not be used as a packet.
bool DecodePacket(const uint8_t* p, size_t n, Packet* out, std::string* why) {
    std::string ignored;
    // Lets the code below, and the helpers it calls, write a reason without testing for null each
    // time.
    if (!why) why = &ignored;
    *out = Packet{};
    if (!p || n < static_cast<size_t>(kMinPacketLength)) {
        *why = "packet shorter than its header";
        return false;
    }
    if (n > static_cast<size_t>(kMaxPacketLength)) {
        *why = "packet longer than any packet size";
        return false;
    }
    if ((p[0] & kGfiModuloMask) != kGfiModulo8) {
        *why = "not a modulo 8 packet";
        return false;
    }
    out->q = (p[0] & 0x80) != 0;
    out->d = (p[0] & 0x40) != 0;
    out->lcn = static_cast<uint16_t>(((p[0] & 0x0F) << 8) | p[1]);
    const uint8_t type = p[2];
    out->typeOctet = type;

    // A clear low bit alone marks a data packet, because the other seven bits carry P(R), M and
    // P(S). Octet 0x7A reads as P(R) 3, M set, P(S) 5. This must be settled before the types below
    // are compared.
    if ((type & 0x01) == 0) {
        out->kind = Kind::Data;
        out->pr = static_cast<uint8_t>(type >> 5);
        out->m = (type & 0x10) != 0;
        out->ps = static_cast<uint8_t>((type >> 1) & 0x07);
        out->userData.assign(p + 3, p + n);
        return true;
    }
    // Only the low five bits are compared here, since P(R) varies. The remaining types need the
    // full octet: a restart request (0xFB) and a reset request (0x1B) share their low five bits.
    switch (type & 0x1F) {
    case kReceiveReady:
    case kReceiveNotReady:
    case kReject:
        // Flow control: P(R) in the top three bits, nothing after the header.
        if (n != 3) {
            *why = "flow-control packet with a data field";
            return false;
        }
        out->kind = (type & 0x1F) == kReceiveReady     ? Kind::ReceiveReady
                    : (type & 0x1F) == kReceiveNotReady ? Kind::ReceiveNotReady
                                                        : Kind::Reject;
        out->pr = static_cast<uint8_t>(type >> 5);
        return true;
    default: break;
    }
    // One cursor is passed through the address and facility readers, each leaving it at the start
    // of the next field.
    size_t at = 3;
    switch (type) {
    case kCallRequest:
    case kCallAccepted:
        out->kind = type == kCallRequest ? Kind::CallRequest : Kind::CallAccepted;
        // A call accepted may stop after its header; a call request carries its addresses.
        if (type == kCallAccepted && n == 3) return true;
        if (!ReadAddresses(p, n, &at, out, why)) return false;
        // The packet ends right after its addresses. That is accepted for a call accepted, while a
        // call request must have at least the facility length octet, even if it is zero.
        if (at == n) {
            if (type == kCallRequest) {
                *why = "facility length missing";
                return false;
            }
            return true;
        }
        if (!ReadFacilities(p, n, &at, out, why)) return false;
        out->userData.assign(p + at, p + n);
        // The limit applies to call requests only; a call accepted keeps whatever follows its
        // facilities.
        if (type == kCallRequest && out->userData.size() > static_cast<size_t>(kMaxCallUserData)) {
            *why = "call user data longer than 16 bytes";
            return false;
        }
        return true;
    case kClearRequest:
        out->kind = Kind::ClearRequest;
        return ReadCauseAndDiagnostic(p, n, out, why);
    case kClearConfirmation: out->kind = Kind::ClearConfirmation; return true;
    case kResetRequest:
        out->kind = Kind::ResetRequest;
        return ReadCauseAndDiagnostic(p, n, out, why);
    case kResetConfirmation: out->kind = Kind::ResetConfirmation; return true;
    case kInterrupt:
        out->kind = Kind::Interrupt;
        if (n < 4 || n > 3 + 32) {
            *why = "interrupt user data of 1 to 32 bytes expected";
            return false;
        }
        out->userData.assign(p + 3, p + n);
        return true;
    case kInterruptConfirmation: out->kind = Kind::InterruptConfirmation; return true;
    case kRestartRequest:
    case kRestartConfirmation:
        out->kind = Kind::Restart;
        if (type == kRestartRequest) return ReadCauseAndDiagnostic(p, n, out, why);
        return true;
    case kDiagnostic: out->kind = Kind::Diagnostic; return true;
    case kRegistrationRequest:
    case kRegistrationConfirmation: out->kind = Kind::Registration; return true;
    // An unrecognised type is still a successful decode; the caller has to look at kind and can
    // find the octet in typeOctet.
    default: out->kind = Kind::Unknown; return true;
    }
}

// Everything is validated before the first octet is written, as the append helpers rely on it:
// lengths that fit a nibble, decimal digits, and values that fit their facilities.
Bytes BuildCallRequest(uint16_t lcn, const CallParameters& call) {
    if (call.called.empty() || call.called.size() > static_cast<size_t>(kMaxAddressDigits) ||
        call.calling.size() > static_cast<size_t>(kMaxAddressDigits) || !IsDigits(call.called) ||
        !IsDigits(call.calling) || call.userData.size() > static_cast<size_t>(kMaxCallUserData))
        return {};
    const int sizeCode = call.packetSize == 0 ? 0 : PacketSizeCode(call.packetSize);
    // PacketSizeCode returns 0 for a bad size, which would otherwise look like a facility left out
    // on purpose. A size of 100 is therefore refused, while 0 is allowed.
    if ((call.packetSize != 0 && sizeCode == 0) || call.window < 0 || call.window >= kModulo) return {};
    Bytes p = Header(lcn, kCallRequest);
    AppendAddresses(p, call.called, call.calling);
    AppendFlowControl(p, sizeCode, call.window);
    p.insert(p.end(), call.userData.begin(), call.userData.end());
    return p;
}

// Unlike BuildCallRequest, a size or window out of range does not fail the build; that facility is
// just omitted. With neither left, the packet is the bare three-octet header.
Bytes BuildCallAccepted(uint16_t lcn, int packetSize, int window) {
    Bytes p = Header(lcn, kCallAccepted);
    const int sizeCode = PacketSizeCode(packetSize);
    const bool withWindow = window > 0 && window < kModulo;
    if (!sizeCode && !withWindow) return p;
    // The zero lengths octet has to be present once facilities follow, otherwise the facility
    // length would be read as address lengths.
    p.push_back(0);  // no addresses
    AppendFlowControl(p, sizeCode, withWindow ? window : 0);
    return p;
}

Bytes BuildClearRequest(uint16_t lcn, uint8_t cause, uint8_t diagnostic) {
    return WithCause(lcn, kClearRequest, cause, diagnostic);
}

Bytes BuildClearConfirmation(uint16_t lcn) { return Header(lcn, kClearConfirmation); }

Bytes BuildData(uint16_t lcn, uint8_t ps, uint8_t pr, bool more, const uint8_t* data, size_t n, bool q) {
    // Null data is fine as long as n is 0, which gives a packet with an empty data field.
    if (n > static_cast<size_t>(kMaxDataField) || (n > 0 && !data)) return {};
    // The sequence numbers are masked to three bits, so a counter that has run on to 8 is sent as
    // 0. The layout mirrors the data branch of DecodePacket.
    const auto type = static_cast<uint8_t>(((pr & 0x07) << 5) | (more ? 0x10 : 0) | ((ps & 0x07) << 1));
    Bytes p = Header(lcn, type, q);
    // One allocation: a sent request's bytes are in no block but the one the caller wipes.
    p.reserve(p.size() + n);
    if (n > 0) p.insert(p.end(), data, data + n);
    return p;
}

Bytes BuildReceiveReady(uint16_t lcn, uint8_t pr) {
    return Header(lcn, static_cast<uint8_t>(((pr & 0x07) << 5) | kReceiveReady));
}

Bytes BuildReceiveNotReady(uint16_t lcn, uint8_t pr) {
    return Header(lcn, static_cast<uint8_t>(((pr & 0x07) << 5) | kReceiveNotReady));
}

Bytes BuildResetRequest(uint16_t lcn, uint8_t cause, uint8_t diagnostic) {
    return WithCause(lcn, kResetRequest, cause, diagnostic);
}

Bytes BuildResetConfirmation(uint16_t lcn) { return Header(lcn, kResetConfirmation); }

Bytes BuildInterruptConfirmation(uint16_t lcn) { return Header(lcn, kInterruptConfirmation); }

Bytes FrameXot(const Bytes& packet) {
    if (packet.size() < static_cast<size_t>(kMinPacketLength) || packet.size() > static_cast<size_t>(kMaxPacketLength))
        return {};
    Bytes f;
    f.reserve(kXotHeaderLength + packet.size());
    // Zeroes all four header octets, which also sets the version in the first two; only the length
    // is filled in afterwards, high octet first. A packet of 131 octets gets 00 00 00 83.
    f.resize(kXotHeaderLength, 0);
    f[2] = static_cast<uint8_t>(packet.size() >> 8);
    f[3] = static_cast<uint8_t>(packet.size() & 0xFF);
    f.insert(f.end(), packet.begin(), packet.end());
    return f;
}

// After an error new input is discarded, so the buffer cannot grow on a stream that will not be
// read any more.
void XotReader::Append(const uint8_t* data, size_t n) {
    if (!m_error.empty() || n == 0) return;
    // Consumed bytes are dropped before the buffer grows, so it holds at most one packet and a bit.
    if (m_offset > 0) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_offset));
        m_offset = 0;
    }
    m_buffer.insert(m_buffer.end(), data, data + n);
}

// Call it repeatedly after each Append, since one TCP read may bring several packets or only part
// of one. NeedMore consumes nothing, and *packet is written only when the result is Packet.
XotReader::Result XotReader::Next(Bytes* packet, std::string* why) {
    if (!m_error.empty()) {
        if (why) *why = m_error;
        return Result::Error;
    }
    const size_t avail = m_buffer.size() - m_offset;
    if (avail < static_cast<size_t>(kXotHeaderLength)) return Result::NeedMore;
    const uint8_t* h = m_buffer.data() + m_offset;
    const unsigned version = (static_cast<unsigned>(h[0]) << 8) | h[1];
    const size_t length = (static_cast<size_t>(h[2]) << 8) | h[3];
    // The header is judged as soon as its four octets are in, before waiting for the body, so an
    // impossible length fails at once instead of leaving the reader waiting for it.
    if (version != 0) {
        m_error = "XOT version " + std::to_string(version) + " is not 0";
    } else if (length < static_cast<size_t>(kMinPacketLength) || length > static_cast<size_t>(kMaxPacketLength)) {
        m_error = "XOT length " + std::to_string(length) + " is not a packet length";
    }
    if (!m_error.empty()) {
        // Drops the unread bytes, so Pending answers 0 once the reader has failed.
        m_buffer.clear();
        m_offset = 0;
        if (why) *why = m_error;
        return Result::Error;
    }
    if (avail < kXotHeaderLength + length) return Result::NeedMore;
    const uint8_t* body = h + kXotHeaderLength;
    // The body must be copied before the buffer is cleared below, because h and body point into
    // it.
    packet->assign(body, body + length);
    m_offset += kXotHeaderLength + length;
    if (m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    }
    return Result::Packet;
}

// Compares distances from va instead of raw numbers, so the window may wrap. With va 6 and vs 1
// three packets are outstanding: pr 0 is at distance 2 and valid, pr 2 is at distance 4 and not.
// All three arguments are expected in 0 to 7.
bool IsValidPr(uint8_t pr, uint8_t va, uint8_t vs) {
    return Outstanding(va, pr) <= Outstanding(va, vs);
}

}  // namespace x25
