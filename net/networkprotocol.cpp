/*
 * Splits what the host packs together, broadcast datagrams and compressed groups, into single
 * messages and hands each to the owner window. Both paths read a message's length in wire order,
 * check it against the bytes at hand, turn the header to host order and then route it. Expanded
 * data lies in member buffers that the next packet or group overwrites, so a routed pointer is
 * good only until then.
 */
#include "net/networkprotocol.h"

#include <lzo/lzo1x.h>

#include <cstdio>
#include <cstring>

#include "core/utility.h"
#include "core/wire.h"
#include "core/zpmemorymgr.h"
#include "net/netenvironment.h"
#include "net/networkwindow.h"

namespace {

// The library must be initialised before any decompression. The result is kept, so a failed
// initialisation is not tried again.
bool LzoReady() {
    static const bool ok = lzo_init() == LZO_E_OK;
    return ok;
}

}  // namespace

CNetworkProtocol::CNetworkProtocol(CNetworkWindow* owner) : m_pOwner(owner) {}

CNetworkProtocol::~CNetworkProtocol() = default;

// A return of 0 means only that decompression was tried; the caller must check status as well. On
// -1 neither output is written.
int CNetworkProtocol::DecompressLZO(const uint8_t* src, int srcLen, uint8_t* dst, int capacity, int* dstLen,
                                    int* status) {
    if (!src || !dst || !dstLen || !status || srcLen < 0 || capacity < 0) return -1;
    if (!LzoReady()) return -1;
    lzo_uint outLen = static_cast<lzo_uint>(capacity);
    int rc = lzo1x_decompress_safe(src, static_cast<lzo_uint>(srcLen), dst, &outLen, nullptr);
    *status = rc;
    *dstLen = rc == LZO_E_OK ? static_cast<int>(outLen) : 0;
    return 0;
}

// Returns how many messages were routed. Uncompressed messages have their headers swapped inside
// the caller's buffer, so the same datagram cannot be unpacked twice.
int CNetworkProtocol::UnpackBroadcastDatagram(uint8_t* datagram, int len, int streamId) {
    if (!datagram || len < kDatagramHeaderLength || !m_pOwner) return 0;
    m_pDatagram = datagram;
    const bool lzo = LzoReady();
    // The owner asks its routing questions once for the datagram's messages.
    struct DatagramScope {
        CNetworkWindow* owner;
        ~DatagramScope() { owner->EndDatagram(); }
    } scope{m_pOwner};
    m_pOwner->BeginDatagram(streamId);
    // The count is signed: a wire value of 0x8000 or more turns negative and the loop handles
    // nothing.
    const int count = static_cast<int16_t>(ReadBE16(datagram + 2));
    m_nCursor = kDatagramHeaderLength;
    int delivered = 0;
    for (int handled = 0; handled < count; ++handled) {
        if (m_nCursor + 2 > len) break;
        const int packetLen = ReadBE16(datagram + m_nCursor);
        uint8_t* msg = nullptr;
        int advance = 0;
        if (packetLen > 0) {
            // A compressed packet too long for the input buffer, or running past the datagram,
            // ends the datagram: the cursor cannot be trusted beyond it.
            if (packetLen > kMaxDatagramLength || m_nCursor + 2 + packetLen > len) break;
            // With the cursor at 200 and a packetLen of 100, the data fills 202 to 301 and the
            // next packet starts at 302, whatever the expansion yields. That is why a bad
            // compressed packet can be skipped.
            advance = 2 + packetLen;
            lzo_uint outLen = kMaxExpandedPacket;
            const int rc = lzo ? lzo1x_decompress_safe(datagram + m_nCursor + 2, static_cast<lzo_uint>(packetLen),
                                                       m_packet, &outLen, nullptr)
                               : LZO_E_ERROR;
            if (rc == LZO_E_OUTPUT_OVERRUN) LogOversizedPacket(static_cast<int>(outLen));
            if (rc != LZO_E_OK || outLen < static_cast<lzo_uint>(kPacketPrefixLength + kHostHeaderLength)) {
                m_nCursor += advance;  // a packet that fails to expand is dropped
                continue;
            }
            msg = m_packet + kPacketPrefixLength;
            // The length counts from the host header, so the prefix is added before comparing with
            // the expanded size. Lengths above 32767 turn negative and fail the minimum check.
            const int msgLen = static_cast<int16_t>(ReadBE16(msg + 38));
            if (msgLen < kHostHeaderLength || static_cast<lzo_uint>(kPacketPrefixLength + msgLen) > outLen) {
                m_nCursor += advance;
                continue;
            }
        } else {
            // A zero length word marks an uncompressed packet. Only the message's own length then
            // tells where the next one starts, so a bad length ends the datagram.
            const int start = m_nCursor + 2;
            if (start + kPacketPrefixLength + kHostHeaderLength > len) break;
            msg = datagram + start + kPacketPrefixLength;
            const int msgLen = static_cast<int16_t>(ReadBE16(msg + 38));
            if (msgLen < kHostHeaderLength || start + kPacketPrefixLength + msgLen > len) break;
            advance = 2 + kPacketPrefixLength + msgLen;
        }
        m_bUnpackedData.store(1, std::memory_order_release);  // no locked exchange per packet
        CUtility::SwapHeader(msg);
        m_pOwner->RouteReceivedMessage(msg, len, streamId);
        ++delivered;
        m_nCursor += advance;
    }
    m_pDatagram = nullptr;
    return delivered;
}

// A message longer than any the terminal can carry: its packet expands past the buffer. The
// first bytes are there, so the log names the message; once per code, as the host may repeat it.
void CNetworkProtocol::LogOversizedPacket(int expanded) {
    int code = 0;
    int length = 0;
    if (expanded >= kPacketPrefixLength + kHostHeaderLength) {
        code = static_cast<int16_t>(ReadBE16(m_packet + kPacketPrefixLength + 10));
        length = ReadBE16(m_packet + kPacketPrefixLength + 38);
    }
    // Packets too short to show a header share code 0 and so give one line between them.
    if (!m_oversizedCodes.insert(code).second) return;
    char line[160];
    if (code != 0)
        std::snprintf(line, sizeof line,
                      "Broadcast message %d of %d bytes is longer than a message block (%d): not routed", code, length,
                      kMaxPoolBlock);
    else
        std::snprintf(line, sizeof line, "A broadcast packet expands beyond %d bytes: not routed",
                      kMaxExpandedPacket);
    GetNetEnvironment().LogApplicationError(line);
}

// On -1 nothing was routed. A 0 can still mean that the group was cut short at a bad message.
int CNetworkProtocol::UnpackCompressedGroup(const uint8_t* group, int len, int tag) {
    if (!group || len < kHostHeaderLength || !m_pOwner) return -1;
    if (static_cast<int16_t>(ReadBE16(group + 10)) != TC_PACKED_GROUP) return -1;
    const int count = ReadBE16(group + 6);
    const int groupLen = ReadBE16(group + 12);
    if (groupLen < kPackedGroupHeaderLength || groupLen > len) return -1;
    int outLen = 0;
    int status = 0;
    // The group's own length bounds the compressed input, so bytes received after the group are
    // not fed to the decompressor.
    if (DecompressLZO(group + kPackedGroupHeaderLength, groupLen - kPackedGroupHeaderLength, m_group,
                      kMaxExpandedGroup, &outLen, &status) != 0 ||
        status != LZO_E_OK) {
        return -1;
    }
    int offset = 0;
    for (int i = 0; i < count; ++i) {
        if (offset + kHostHeaderLength > outLen) break;
        uint8_t* msg = m_group + offset;
        const int msgLen = static_cast<int16_t>(ReadBE16(msg + 38));
        // With a count of 5 and the third message bad, i is 2 and 3 messages are counted as
        // refused.
        if (msgLen < kHostHeaderLength || offset + msgLen > outLen) {
            // This message and the rest of the group cannot be told apart.
            GetNetEnvironment().CountRefusedMessages(count - i);
            break;
        }
        // The length was read before this swap, and the step to the next message uses that saved
        // value.
        CUtility::SwapHeader(msg);
        m_pOwner->RouteReceivedMessage(msg, msgLen, tag);
        offset += msgLen;
    }
    return 0;
}
