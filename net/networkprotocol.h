// Base of every host transport, with the unpacking of broadcast datagrams and packed groups.
#pragma once

#include "core/wire.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "platform/wintypes.h"

class CNetworkWindow;

// Sizes of the broadcast datagram and the packed group.
inline constexpr int kMaxDatagramLength = 1024;
inline constexpr int kDatagramHeaderLength = 4;
inline constexpr int kPacketPrefixLength = 8;
inline constexpr int kMaxExpandedPacket = 1059;
inline constexpr int kPackedGroupHeaderLength = 14;
inline constexpr int kMaxExpandedGroup = 2048;

class CNetworkProtocol {
public:
    explicit CNetworkProtocol(CNetworkWindow* owner);
    virtual ~CNetworkProtocol();
    CNetworkProtocol(const CNetworkProtocol&) = delete;
    CNetworkProtocol& operator=(const CNetworkProtocol&) = delete;

    virtual BOOL Initialize() = 0;
    // The socket (or circuit) handle, 0 on failure.
    virtual intptr_t Open() = 0;
    virtual void Close() = 0;
    virtual void OnEvent(WPARAM wParam, LPARAM lParam) = 0;
    virtual BOOL Send(WORD /*length*/, LPARAM /*node*/) { return 0; }
    virtual BOOL IsOpen() { return 1; }
    virtual BOOL IsConnected() { return 1; }
    virtual void SetAddresses(const std::string&, const std::string&, const std::string&) {}
    virtual void SetCallParameters(const std::string& address, const std::string& local, const std::string& callData,
                                   const std::string& server) = 0;
    virtual void Receive() {}
    // The owner's handling of a loss notice (WM_USER+219 with its lParam): false for a notice of a
    // connection or circuit ended and replaced since, which the owner then ignores.
    virtual bool TakeLossNotice(LPARAM /*lParam*/) { return true; }

    // Splits a datagram of len received bytes and hands each message to the owner; returns the
    // number of messages delivered.
    int UnpackBroadcastDatagram(uint8_t* datagram, int len, int streamId);
    // Expands a packed group (len bytes available) and hands each message to the owner with tag;
    // 0, or -1 when the group is refused.
    int UnpackCompressedGroup(const uint8_t* group, int len, int tag);
    // Expands one LZO1X block into dst (capacity bytes); 0, or -1 for a missing argument or a
    // failed library start. The LZO status (0 success) is returned in status.
    static int DecompressLZO(const uint8_t* src, int srcLen, uint8_t* dst, int capacity, int* dstLen, int* status);

    CNetworkWindow* GetOwner() const { return m_pOwner; }
    // Set whenever a broadcast packet was unpacked; the broadcast window's idle check clears it.
    std::atomic<uint8_t> m_bUnpackedData{0};

protected:
    CNetworkWindow* m_pOwner;
    int m_nCursor = 0;
    const uint8_t* m_pDatagram = nullptr;

private:
    void LogOversizedPacket(int expanded);

    // Codes of oversized broadcast messages already logged.
    std::set<int> m_oversizedCodes;
    alignas(8) uint8_t m_packet[kMaxExpandedPacket + 5];
    alignas(8) uint8_t m_group[kMaxExpandedGroup + 8];
};

// The host-order 16-bit field of a header already converted to host order.
inline int16_t HostField16(const uint8_t* msg, int offset) {
    int16_t v;
    std::memcpy(&v, msg + offset, sizeof v);
    return v;
}
