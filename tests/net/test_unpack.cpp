// Broadcast datagrams and packed groups: what reaches the owner and what is refused.
#include "tests/net/net_fixture.h"

using namespace nettest;

namespace {

// Tests how a transport unpacks received bytes and hands the messages to its owner window. Each
// test builds a datagram or packed group with the test host's builders, often patches bytes at
// fixed offsets, and passes it to the transport, which delivers into the capturing owner. The
// tests then compare the return value with the messages, lengths and stream ids recorded there.
// Datagram calls return the number of messages delivered, while group calls return 0 or -1.
class Unpack : public NetFixture {
protected:
    CCaptureWindow owner;
    // Declared after owner because it holds a pointer to it: members are built in this order and
    // destroyed in reverse, so the owner outlives the transport.
    CUnpackOnly transport{&owner};

    // Takes the bytes by value, so the caller's buffer stays as built whatever the unpacking does
    // to its copy.
    int Datagram(Bytes d, int stream = 8) { return transport.UnpackBroadcastDatagram(d.data(), static_cast<int>(d.size()), stream); }
};

int16_t Code(const Bytes& m) { return HostField16(m.data(), 10); }

}  // namespace

TEST_F(Unpack, DatagramOfNoPacketsDeliversNothing) {
    EXPECT_EQ(Datagram(testhost::BuildDatagram(8, {}, false)), 0);
    EXPECT_TRUE(owner.messages.empty());
}

TEST_F(Unpack, StoredPacketsFollowOneAnother) {
    Bytes d = testhost::BuildDatagram(8, {Msg(7208, 60, 1), Msg(7202, 44, 2)}, false);
    // The second packet's length sits at 4 + 2 + 8 + 60.
    ASSERT_EQ(d[4 + 2 + 8 + 60], 0);
    EXPECT_EQ(Datagram(d), 2);
    ASSERT_EQ(owner.messages.size(), 2u);
    EXPECT_EQ(Code(owner.messages[0]), 7208);
    EXPECT_EQ(owner.messages[0][40], 1);
    EXPECT_EQ(Code(owner.messages[1]), 7202);
    EXPECT_EQ(owner.messages[1][40], 2);
    // Length passed: the whole datagram; stream id: the datagram's.
    EXPECT_EQ(owner.lengths[0], static_cast<int>(d.size()));
    EXPECT_EQ(owner.streams[1], 8);
    // Still 1 after two messages: a flag, not a count.
    EXPECT_EQ(transport.m_bUnpackedData.load(), 1);
}

TEST_F(Unpack, CompressedPacketsAreExpandedAndBodiesStayBigEndian) {
    Bytes m = Msg(7208, 300);
    m[100] = 0x12;
    m[101] = 0x34;
    Bytes d = testhost::BuildDatagram(8, {m, Msg(7214, 48, 9)}, true);
    EXPECT_EQ(Datagram(d), 2);
    ASSERT_EQ(owner.messages.size(), 2u);
    EXPECT_EQ(Code(owner.messages[0]), 7208);
    EXPECT_EQ(HostField16(owner.messages[0].data(), 38), 300);
    EXPECT_EQ(owner.messages[0][100], 0x12);  // the body is not converted
    EXPECT_EQ(owner.messages[0][101], 0x34);
    EXPECT_EQ(owner.messages[1][40], 9);
}

TEST_F(Unpack, OverlongCompressedPacketEndsTheDatagram) {
    Bytes first = testhost::BuildDatagram(8, {Msg(7202, 50, 1)}, true);
    Bytes third = testhost::BuildDatagram(8, {Msg(7202, 50, 3)}, true);
    Bytes d = first;
    d[3] = 3;  // three packets: good, 1025 bytes long, good
    // Length field 0x0401, high byte first, is 1025.
    d.push_back(0x04);
    d.push_back(0x01);
    d.insert(d.end(), 1025, 0x11);
    // Skips the third datagram's own 4-byte header, so only its packet is appended. That packet is
    // good, yet it must not be delivered, because unpacking stops at the overlong one.
    d.insert(d.end(), third.begin() + 4, third.end());
    EXPECT_EQ(Datagram(d), 1);
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages[0][40], 1);
}

TEST_F(Unpack, PacketThatFailsToExpandIsDroppedAndTheNextOneDelivered) {
    Bytes d = testhost::BuildDatagram(8, {Msg(7202, 50, 1)}, true);
    Bytes good = testhost::BuildDatagram(8, {Msg(7202, 50, 2)}, true);
    // Offsets 4 and 5 hold the packet's length and stay intact, so the unpacker can still step
    // over the bad data to the next packet.
    d[6] ^= 0xFF;  // spoil the compressed bytes of the first packet
    d[7] ^= 0xFF;
    d[3] = 2;
    d.insert(d.end(), good.begin() + 4, good.end());
    EXPECT_EQ(Datagram(d), 1);
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages[0][40], 2);
}

// A datagram of many packets, short and long, compressed and stored mixed, one spoiled: each good
// message comes whole, once and in order, and an overlong packet late in the datagram still lets the
// ones before it through.
TEST_F(Unpack, LongDatagramsDeliverEveryGoodPacketInOrder) {
    struct Case {
        int packets;
        int spoiled;   // compressed bytes spoiled: dropped (-1: none)
        int overlong;  // ends the datagram there (-1: none)
        int length;    // of the shortest message
    };
    // Expected deliveries are 39, 35, 16 and 19. In the second case the packet at index 35 is
    // overlong, so only tags 1 to 35 arrive although the header announces 37.
    for (const Case c : {Case{40, 21, -1, 44}, Case{37, -1, 35, 44}, Case{17, 16, -1, 44}, Case{20, 9, -1, 900}}) {
        // Lengths vary with the tag, so a mixed-up message shows in its length too: tag 3 with
        // base 44 gives 44 + 3 * 8 = 68.
        const auto lengthOf = [&c](int tag) { return c.length + tag % 5 * 8; };
        const auto packetOf = [&](int tag, bool compressed) {
            const Bytes one = testhost::BuildDatagram(
                8, {Msg(7202, static_cast<int16_t>(lengthOf(tag)), static_cast<uint8_t>(tag))}, compressed);
            return Bytes(one.begin() + 4, one.end());
        };
        SCOPED_TRACE(c.packets);
        owner.messages.clear();
        Bytes d = {8, 0, 0, static_cast<uint8_t>(c.packets)};
        std::vector<int> expected;
        for (int i = 0; i < c.packets; ++i) {
            if (i == c.overlong) {
                d.push_back(0x04);
                d.push_back(0x01);
                d.insert(d.end(), 1025, 0x11);
                break;
            }
            // Short packets at index 3, 10, 17 and so on are stored, the rest compressed. A
            // spoiled index must fall on a compressed one, as 21, 16 and 9 do, since the bytes
            // flipped below are compressed data only there.
            Bytes p = packetOf(i + 1, c.length > 100 || i % 7 != 3);
            if (i == c.spoiled) {
                p[2] ^= 0xFF;
                p[3] ^= 0xFF;
            } else {
                expected.push_back(i + 1);
            }
            d.insert(d.end(), p.begin(), p.end());
        }
        EXPECT_EQ(Datagram(d), static_cast<int>(expected.size()));
        ASSERT_EQ(owner.messages.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(owner.messages[i][40], expected[i]);
            EXPECT_EQ(HostField16(owner.messages[i].data(), 38), lengthOf(expected[i]));
        }
    }
}

TEST_F(Unpack, LengthsFromTheWireAreCheckedAgainstTheBytesReceived) {
    // A stored packet claiming 500 bytes in a 100-byte datagram.
    Bytes d = testhost::BuildDatagram(8, {Msg(7202, 60)}, false);
    // 0x01F4 is 500, written into the message's own length field at offset 38, behind the datagram
    // header, the zero packet length and 8 more bytes.
    d[4 + 2 + 8 + 38] = 0x01;
    d[4 + 2 + 8 + 39] = 0xF4;
    EXPECT_EQ(Datagram(d), 0);
    // A compressed packet whose length runs past the datagram.
    Bytes c = testhost::BuildDatagram(8, {Msg(7202, 60)}, true);
    // A high byte of 3 makes the length at least 768.
    c[4] = 0x03;
    EXPECT_EQ(Datagram(c), 0);
    // A count larger than the packets present.
    Bytes many = testhost::BuildDatagram(8, {Msg(7202, 60, 5)}, false);
    many[3] = 40;
    EXPECT_EQ(Datagram(many), 1);
    // A datagram shorter than its own header.
    Bytes tiny = {8, 0, 0};
    EXPECT_EQ(transport.UnpackBroadcastDatagram(tiny.data(), 3, 8), 0);
}

TEST_F(Unpack, GroupOfThreeMessagesIsDeliveredAsThree) {
    Bytes g = testhost::BuildPackedGroup({Msg(2073, 60, 1), Msg(2074, 100, 2), Msg(2075, 40)});
    EXPECT_EQ(transport.UnpackCompressedGroup(g.data(), static_cast<int>(g.size()), -1), 0);
    ASSERT_EQ(owner.messages.size(), 3u);
    EXPECT_EQ(Code(owner.messages[0]), 2073);
    EXPECT_EQ(Code(owner.messages[1]), 2074);
    EXPECT_EQ(owner.messages[1][40], 2);
    // This message is a bare 40-byte header, so it has no marker byte at offset 40 to compare.
    EXPECT_EQ(Code(owner.messages[2]), 2075);
    // Unlike a datagram, a group reports each message's own length.
    EXPECT_EQ((std::vector<int>{60, 100, 40}), owner.lengths);
    EXPECT_EQ(owner.streams[0], -1);
}

TEST_F(Unpack, GroupsThatAreRefused) {
    Bytes g = testhost::BuildPackedGroup({Msg(2073, 60)});
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        // Length argument to pass; 0 means the buffer's real size.
        int len;
    };
    const Case cases[] = {
        {"code other than 7777", [](Bytes& b) { b[11] = 0x62; }, 0},
        {"length argument below 40", [](Bytes&) {}, 39},
        {"group length beyond the bytes received", [](Bytes& b) { b[12] = 0x03; }, 0},
        {"group length below its header", [](Bytes& b) { b[12] = 0; b[13] = 10; }, 0},
        {"data that does not expand", [](Bytes& b) { for (size_t i = 14; i < b.size(); ++i) b[i] = 0xFF; }, 0},
    };
    for (const Case& c : cases) {
        Bytes b = g;
        c.spoil(b);
        // Pads to 40 bytes so that the other cases are not refused merely for being short, which
        // would hide the check they aim at.
        b.resize(std::max<size_t>(b.size(), 40), 0);
        const int len = c.len ? c.len : static_cast<int>(b.size());
        EXPECT_EQ(transport.UnpackCompressedGroup(b.data(), len, -1), -1) << c.what;
    }
    EXPECT_TRUE(owner.messages.empty());
}

TEST_F(Unpack, GroupWhoseCountRunsPastItsDataStopsAtTheEnd) {
    Bytes g = testhost::BuildPackedGroup({Msg(2073, 60), Msg(2074, 50)});
    // Byte 7 holds the message count. Claiming nine where two exist is no refusal: the call still
    // returns 0 and both messages arrive.
    g[7] = 9;
    EXPECT_EQ(transport.UnpackCompressedGroup(g.data(), static_cast<int>(g.size()), -1), 0);
    EXPECT_EQ(owner.messages.size(), 2u);
}
