// The watches with the broadcast channel on loopback: the test host sends datagrams as the
// exchange does, and the channel routes them to the thread handler and the store. Also the raw
// messages both the store's and the rows' tests send.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/wire.h"
#include "net/broadcast.h"
#include "net/udp.h"
#include "testhost/testhost.h"
#include "tests/marketwatch/marketwatch_fixture.h"

namespace mwtest {

using testhost::Bytes;

// Stream 4 carries market 0 ("CM"), stream 8 market 1 ("CO").
inline constexpr uint8_t kStreamCM = 4;
inline constexpr uint8_t kStreamCO = 8;

inline void PutBE16(Bytes& m, size_t at, int v) { WriteBE16(m.data() + at, static_cast<uint16_t>(v)); }
inline void PutBE32(Bytes& m, size_t at, int32_t v) { WriteBE32(m.data() + at, static_cast<uint32_t>(v)); }

struct OiRecord {
    int32_t token;
    int32_t current;
    int32_t high = 0;
    int32_t low = 0;
};

// 7130: the count in the header's field at 12, 8-byte records from the body.
inline Bytes OpenInterest7130(int count, const std::vector<OiRecord>& records) {
    Bytes m = testhost::BuildHostMessage(7130, static_cast<int16_t>(40 + 8 * records.size()),
                                         static_cast<int16_t>(count));
    for (size_t i = 0; i < records.size(); ++i) {
        PutBE32(m, 40 + 8 * i, records[i].token);
        PutBE32(m, 44 + 8 * i, records[i].current);
    }
    return m;
}

struct Answer {
    int32_t token;
    int kind = 1;
    int status = 2;
    uint8_t flags = 0;
    int32_t buyQty = 0, buyPrice = 0, sellQty = 0, sellPrice = 0, ltp = 0, oi = 0;
};

// The 78-byte refresh answer 1131.
inline Bytes Answer1131(const Answer& a, int16_t error = 0, int16_t length = 78) {
    Bytes m = testhost::BuildHostMessage(1131, length, error);
    m.resize(std::max<size_t>(m.size(), 78));
    PutBE32(m, 40, a.token);
    PutBE16(m, 44, a.kind);
    PutBE16(m, 46, a.status);
    m[48] = a.flags;
    PutBE32(m, 50, a.buyQty);
    PutBE32(m, 54, a.buyPrice);
    PutBE32(m, 58, a.sellQty);
    PutBE32(m, 62, a.sellPrice);
    PutBE32(m, 66, a.ltp);
    PutBE32(m, 74, a.oi);
    m.resize(static_cast<size_t>(length));
    return m;
}

class MarketWatchBroadcastFixture : public MarketWatchFixture {
protected:
    void TearDown() override {
        channel.reset();
        MarketWatchFixture::TearDown();
    }

    // The broadcast channel on loopback, as the logon's channel thread would have it.
    void OpenBroadcastChannel() {
        CNetEnvironment& env = GetNetEnvironment();
        const uint16_t port = testhost::FreeUdpPort();
        env.SetSetting(1, 0, "SecondaryMarketProtocol", "UDP");
        env.SetSetting(1, 0, "SecondaryMarketCallDataUDP", std::to_string(port));
        env.SetSetting(1, 0, "SecondaryMarketAddressUDP", "127.0.0.1");
        env.SetSetting(1, 0, "LocalIPAddress", "127.0.0.1");
        gApp.m_Utility.SetBroadcastStreamIds(kStreamCM, kStreamCO);
        host.SetBroadcastDestination("127.0.0.1", port);
        static uint8_t ids[] = {2, kStreamCM, kStreamCO};
        channel = std::make_unique<CBroadcast>(1, ids);
        channel->CreateHidden("RAZEVURO FO Broadcast", 3);
        ASSERT_NE(dynamic_cast<CUDP*>(channel->GetTransport()), nullptr);
    }
    // Sends the message in one LZO-packed datagram; returns once the channel has routed it.
    void Broadcast(uint8_t stream, const Bytes& msg) {
        const int routed = channel->GetRoutedCount();
        ASSERT_TRUE(host.SendDatagram(testhost::BuildDatagram(stream, {msg}, true)));
        ASSERT_TRUE(PumpUntil([&] { return channel->GetRoutedCount() > routed; }));
    }

    std::unique_ptr<CBroadcast> channel;
};

}  // namespace mwtest
