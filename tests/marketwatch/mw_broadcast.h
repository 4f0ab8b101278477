// The broadcast channel on loopback as the logon's channel thread would have it (stream 4 carries
// market 0, stream 8 market 1), fed with the test host's datagrams, and builders of the market
// watch's broadcasts in wire order.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/wire.h"
#include "net/broadcast.h"
#include "net/netenvironment.h"
#include "net/udp.h"
#include "session/appsession.h"
#include "testhost/testhost.h"
#include "tests/common/pump_until.h"

namespace mwtest {

using testhost::Bytes;

inline constexpr uint8_t kStreamCM = 4;
inline constexpr uint8_t kStreamCO = 8;

inline void PutBE16(Bytes& m, size_t at, int v) { WriteBE16(m.data() + at, static_cast<uint16_t>(v)); }
inline void PutBE32(Bytes& m, size_t at, int32_t v) { WriteBE32(m.data() + at, static_cast<uint32_t>(v)); }

class CLoopbackBroadcast {
public:
    // Opens the channel window on the calling thread, with the host sending to it.
    void Open(testhost::CTestHost& host) {
        m_host = &host;
        CNetEnvironment& env = GetNetEnvironment();
        const uint16_t port = testhost::FreeUdpPort();
        env.SetSetting(1, 0, "SecondaryMarketProtocol", "UDP");
        env.SetSetting(1, 0, "SecondaryMarketCallDataUDP", std::to_string(port));
        env.SetSetting(1, 0, "SecondaryMarketAddressUDP", "127.0.0.1");
        env.SetSetting(1, 0, "LocalIPAddress", "127.0.0.1");
        gApp.m_Utility.SetBroadcastStreamIds(kStreamCM, kStreamCO);
        host.SetBroadcastDestination("127.0.0.1", port);
        static uint8_t ids[] = {2, kStreamCM, kStreamCO};
        m_channel = std::make_unique<CBroadcast>(1, ids);
        m_channel->CreateHidden("RAZEVURO FO Broadcast", 3);
        ASSERT_NE(dynamic_cast<CUDP*>(m_channel->GetTransport()), nullptr);
    }
    void Close() { m_channel.reset(); }
    // One LZO-packed datagram of the message, sent; what the channel makes of it is not waited
    // for (a mangled message may be refused). False when the host could not send it.
    bool Post(uint8_t stream, const Bytes& msg) {
        return m_host->SendDatagram(testhost::BuildDatagram(stream, {msg}, true));
    }
    // Packets the channel routed so far.
    int Routed() const { return m_channel->GetRoutedCount(); }
    // One LZO-packed datagram of the message, sent and routed.
    void Send(uint8_t stream, const Bytes& msg) {
        const int routed = m_channel->GetRoutedCount();
        ASSERT_TRUE(m_host->SendDatagram(testhost::BuildDatagram(stream, {msg}, true)));
        ASSERT_TRUE(PumpUntil([&] { return m_channel->GetRoutedCount() > routed; }));
    }

private:
    testhost::CTestHost* m_host = nullptr;
    std::unique_ptr<CBroadcast> m_channel;
};

}  // namespace mwtest
