// Frame prefix of the interactive TCP stream: length, sequence number and MD5 digest.
#pragma once

#include <cstdint>

#include "core/md5.h"

// Wire layout of the 22-byte prefix in front of every interactive frame's body.
struct TCP_FRAME_PREFIX {
    uint8_t nFrameLength[2];     // big-endian: whole frame, prefix included
    uint8_t lSequenceNumber[4];  // big-endian: per direction, the first frame carries 1
    uint8_t cBodyDigest[16];     // MD5 of the body
};
static_assert(sizeof(TCP_FRAME_PREFIX) == 22);

inline constexpr int kFramePrefixLength = 22;
inline constexpr int kFrameBufferLength = 1024;
// The longest frame, prefix included, that either side of the link sends or accepts: the
// terminal's framing, its receive and the test host all hold to this one limit, so a frame one
// side sends is never refused by the other for its size.
inline constexpr int kMaxFrameLength = kFrameBufferLength - 1;
inline constexpr int kMaxFrameBody = kMaxFrameLength - kFramePrefixLength;

class CTCPValidator {
public:
    // Writes total = body + 22 at offset 0; -1 ("Invalid Packet Length" shown) for a total of 61
    // or less, or one above kMaxFrameLength.
    int GenerateLength(uint8_t* frame, int bodyLength);
    // MD5 of the body into offset 6; 1, or -1.
    int GenerateChecksum(uint8_t* frame, int totalLength);
    // The next send number into offset 2; returns it.
    uint32_t GenerateSequenceNumber(uint8_t* frame);
    void UndoSequenceNumber();
    // seq must be the receive counter + 1, which it then becomes; 1 or 0.
    int ValidateSequenceNumber(uint32_t seq);
    // 1 when digest is the MD5 of body.
    int ValidateChecksum(const uint8_t* body, int bodyLength, const uint8_t* digest) const;

    uint32_t SendCounter() const { return m_nSendSeq; }
    uint32_t ReceiveCounter() const { return m_nRecvSeq; }

private:
    CMD5 m_md5;
    uint32_t m_nSendSeq = 0;
    uint32_t m_nRecvSeq = 0;
};
