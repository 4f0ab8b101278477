/*
 * Fills in and checks the 22-byte prefix of interactive frames. Sending and receiving keep
 * separate counters, so each direction numbers its frames from 1. GenerateLength comes before
 * GenerateChecksum, which needs the total it returns.
 */
#include "net/tcpvalidator.h"

#include "net/networkprotocol.h"
#include "platform/msgbox.h"

int CTCPValidator::GenerateLength(uint8_t* frame, int bodyLength) {
    // The sum is cut to 16 bits, so the check below tests bodyLength too: 65600 would wrap to a
    // total of 86 and pass the lower bound.
    const int total = static_cast<uint16_t>(bodyLength + kFramePrefixLength);
    if (total <= 61 || bodyLength > kMaxFrameBody) {
        AfxMessageBox("Invalid Packet Length");
        return -1;
    }
    WriteBE16(frame, static_cast<uint16_t>(total));
    return total;
}

int CTCPValidator::GenerateChecksum(uint8_t* frame, int totalLength) {
    const int body = totalLength - kFramePrefixLength;
    if (body < 0) return -1;
    return m_md5.DigestBuffer(frame + kFramePrefixLength, body, frame + 6, 1) == CMD5::kDigestStored ? 1 : -1;
}

uint32_t CTCPValidator::GenerateSequenceNumber(uint8_t* frame) {
    ++m_nSendSeq;
    WriteBE32(frame + 2, m_nSendSeq);
    return m_nSendSeq;
}

void CTCPValidator::UndoSequenceNumber() {
    if (m_nSendSeq > 0) --m_nSendSeq;
}

int CTCPValidator::ValidateSequenceNumber(uint32_t seq) {
    if (seq != m_nRecvSeq + 1) return 0;
    m_nRecvSeq = seq;
    return 1;
}

int CTCPValidator::ValidateChecksum(const uint8_t* body, int bodyLength, const uint8_t* digest) const {
    unsigned char copy[16];
    for (int i = 0; i < 16; ++i) copy[i] = digest[i];
    return m_md5.DigestBuffer(body, bodyLength, copy, CMD5::kModeCompare) == CMD5::kDigestEqual ? 1 : 0;
}
