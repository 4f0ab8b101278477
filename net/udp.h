// The broadcast channel's UDP transport: joins the multicast group, reads datagrams and keeps
// those of the accepted stream ids. The group address text may also name a unicast sender: the
// socket then binds the local address and takes datagrams of that sender only.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/networkprotocol.h"
#include "net/socketselect.h"

// Most datagrams read per notification; the rest is read in a later turn of the message loop.
// Most of what the usual receive buffer holds of full-length datagrams (about 90 in 208 KiB), so
// a burst is read, unpacked and posted in one turn and each routed thread is woken once for it,
// and a channel that fell behind catches up in few turns; a turn still ends within a fraction of
// a millisecond.
inline constexpr int kDatagramsPerNotification = 64;
inline constexpr int kBroadcastIdleMs = 45000;
// The receive buffer a broadcast socket asks for: bursts wait there while the channel's thread is
// behind (1 MiB is about a thousand datagrams of 1 KiB, a few milliseconds of the channel's work).
inline constexpr int kBroadcastReceiveBuffer = 1 << 20;

// Gives a broadcast socket kBroadcastReceiveBuffer, or as much of it as the system allows a
// process, never less than the socket already has.
void AskBroadcastReceiveBuffer(int fd);

class CUDP : public CNetworkProtocol {
public:
    // streamIds: count byte, then one byte per accepted stream id (at most 8 are kept).
    CUDP(CNetworkWindow* owner, const std::string& group, const std::string& port, const uint8_t* streamIds,
         const std::string& local);
    ~CUDP() override;

    BOOL Initialize() override;
    intptr_t Open() override;
    void Close() override;
    void OnEvent(WPARAM wParam, LPARAM lParam) override;
    BOOL IsOpen() override { return m_socket != -1; }
    BOOL IsConnected() override { return 1; }
    void SetCallParameters(const std::string&, const std::string&, const std::string&, const std::string&) override {}
    void Receive() override;

    int GetSocket() const { return m_socket; }
    const std::vector<int>& GetStreamIds() const { return m_streamIds; }
    // Datagrams read by the last Receive (tests).
    int LastReadCount() const { return m_nLastRead; }
    // Datagrams dropped because they came from another sender than the configured one.
    int ForeignDropCount() const { return m_nForeignDropped; }

private:
    // True when the datagram's sender may feed this circuit; the first stranger of an opening
    // is logged.
    bool IsFromSource(const sockaddr_in& from);

    HWND m_hOwner = nullptr;
    int m_socket = -1;
    std::vector<int> m_streamIds;
    std::string m_strGroup;
    std::string m_strPort;
    std::string m_strLocal;
    CSocketSelect m_select;
    int m_nLastRead = 0;
    // Network-order address of the only sender taken, 0 when any may send (multicast, or a
    // unicast feed configured as 0.0.0.0).
    uint32_t m_nSource = 0;
    bool m_bForeignLogged = false;
    int m_nForeignDropped = 0;
    // One system call reads up to a notification's worth of datagrams into these.
    struct Slot {
        alignas(8) uint8_t data[kMaxDatagramLength];
    };
    std::unique_ptr<Slot[]> m_slots;
    std::unique_ptr<mmsghdr[]> m_headers;
    std::unique_ptr<iovec[]> m_iov;
    std::unique_ptr<sockaddr_in[]> m_from;
};
