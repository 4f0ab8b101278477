// Host input fed mutated, truncated and lying: broadcast datagrams, packed groups, LZO blocks,
// interactive frames on a stream, and the ticker and depth broadcast handlers. Each must refuse
// or deliver a bounded result, and never read past what it was given (the sanitizer build
// catches that; inputs are exact-size heap copies).
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <random>

#include "core/utility.h"
#include "core/zpmemorymgr.h"
#include "net/tcpinteractive.h"
#include "net/tickerthrdhndlr.h"
#include "net/uihelperthdhdlr.h"
#include "tests/common/mutations.h"
#include "tests/net/net_fixture.h"

using namespace nettest;
using robust::Exact;
using robust::Field;

namespace {

// Every test feeds its input through the same owner window, which keeps what was delivered. The
// tests clear it before each input, so each check sees the result of one input only.
class NetRobustness : public NetFixture {
protected:
    // The hooks and the key reader are static and outlive the test that set them. They are reset
    // here so that the next test does not run with them.
    void TearDown() override {
        CTickerThrdHndlr::SetSecurityLockHooks(nullptr, nullptr);
        CUIHelperThdHdlr::SetMbpKeyReaderCM(nullptr);
        NetFixture::TearDown();
    }
    CCaptureWindow owner;
};

// Offsets of the packet length and the stored message's length field of each packet of a
// datagram of stored packets.
std::vector<Field> StoredDatagramFields(const std::vector<Bytes>& msgs) {
    // A datagram starts with four bytes, the packet count being at offset 2. Each packet is a
    // 2-byte length, 8 more bytes and the message. With messages of 60, 44 and 100 bytes the
    // packets start at 4, 74 and 128, and the first message's length field is at 4 + 2 + 8 + 38 =
    // 52.
    std::vector<Field> fields{{2}};
    size_t at = 4;
    for (const Bytes& m : msgs) {
        fields.push_back({at});
        fields.push_back({at + 2 + 8 + 38});
        fields.push_back({at + 2 + 8 + 10});
        at += 2 + 8 + m.size();
    }
    return fields;
}

// Everything the owner was given lies whole in the bytes it came from.
void ExpectDeliveredBounded(const CCaptureWindow& w, int maxLength) {
    for (const Bytes& m : w.messages) {
        EXPECT_GE(static_cast<int>(m.size()), kHostHeaderLength);
        EXPECT_LE(static_cast<int>(m.size()), maxLength);
    }
}

}  // namespace

TEST_F(NetRobustness, BroadcastDatagramsDeliverOnlyWholePacketsWithinTheDatagram) {
    CUnpackOnly transport(&owner);
    // The fixed seed gives the same mutations on every run, so a failure can be repeated.
    std::mt19937 rng(1201);
    const std::vector<Bytes> msgs{Msg(7208, 60, 1), Msg(7202, 44, 2), Msg(7214, 100, 3)};
    std::vector<std::pair<Bytes, std::vector<Field>>> seeds;
    seeds.emplace_back(testhost::BuildDatagram(8, msgs, false), StoredDatagramFields(msgs));
    // In a compressed datagram only the count and the first packet length have a known place; the
    // message fields are inside the LZO data.
    seeds.emplace_back(testhost::BuildDatagram(8, msgs, true), std::vector<Field>{{2}, {4}});
    // A compressed packet followed by a stored one.
    Bytes mixed = testhost::BuildDatagram(8, {msgs[0]}, true);
    const Bytes stored = testhost::BuildDatagram(8, {msgs[1]}, false);
    // The count's low byte becomes 2 because a second packet is appended below. The four leading
    // bytes of the stored datagram are left out, since the joined datagram already has its own.
    mixed[3] = 2;
    const size_t second = mixed.size();
    mixed.insert(mixed.end(), stored.begin() + 4, stored.end());
    seeds.emplace_back(mixed, std::vector<Field>{{2}, {4}, {second}, {second + 2 + 8 + 38}});

    auto run = [&](const Bytes& b) {
        owner.messages.clear();
        Exact in(b);
        const int delivered = transport.UnpackBroadcastDatagram(in.data.get(), static_cast<int>(in.size), 8);
        ASSERT_EQ(delivered, static_cast<int>(owner.messages.size()));
        EXPECT_GE(delivered, 0);
        // The count is read as signed, so a mutated 0xFFFF means -1 and allows no deliveries.
        // Below four bytes there is no count to read.
        if (in.size >= 4) {
            EXPECT_LE(delivered, std::max<int>(0, static_cast<int16_t>(ReadBE16(b.data() + 2))));
        }
        // Each packet needs at least its 2-byte length, which limits the deliveries whatever the
        // count claims.
        EXPECT_LE(delivered, static_cast<int>(in.size / 2));
        ExpectDeliveredBounded(owner, kMaxExpandedPacket - kPacketPrefixLength);
    };
    int cases = 0;
    for (const auto& [seed, fields] : seeds) cases += robust::ForEachMutation(seed, fields, rng, 1500, run);
    // Messages whose own header lies, packed with LZO: the expanded packet is checked as well.
    const Bytes plain = Msg(7208, 120, 4);
    // The message is spoilt before it is compressed, so the LZO data stays valid and the lie is
    // met only after expansion. A sound message follows it in the same datagram.
    cases += robust::ForEachMutation(plain, {{38}, {10}}, rng, 800, [&](const Bytes& m) {
        run(testhost::BuildDatagram(8, {m, msgs[1]}, true));
    });
    EXPECT_EQ(transport.UnpackBroadcastDatagram(nullptr, 100, 8), 0);
    // The floor on the number of cases keeps the test from passing when few or no mutations were
    // made.
    EXPECT_GT(cases, 5000);
}

TEST_F(NetRobustness, PackedGroupsAreRefusedOrDeliverMessagesWithinTheExpansion) {
    CUnpackOnly transport(&owner);
    std::mt19937 rng(1202);
    const std::vector<Bytes> msgs{Msg(1111, 60, 1), Msg(1111, 100, 2), Msg(1111, 40, 3)};
    auto run = [&](const Bytes& b) {
        owner.messages.clear();
        Exact in(b);
        const int rc = transport.UnpackCompressedGroup(in.data.get(), static_cast<int>(in.size), -1);
        EXPECT_TRUE(rc == 0 || rc == -1) << rc;
        // Refusal is all or nothing: a group that returns -1 must not have delivered its first
        // messages already.
        if (rc == -1) {
            EXPECT_TRUE(owner.messages.empty());
        }
        size_t total = 0;
        for (const Bytes& m : owner.messages) total += m.size();
        EXPECT_LE(total, static_cast<size_t>(kMaxExpandedGroup));
        // The 16-bit message count is at offset 6 of the group, and no more messages than it
        // states may come out.
        if (in.size >= 8) {
            EXPECT_LE(owner.messages.size(), ReadBE16(b.data() + 6));
        }
        ExpectDeliveredBounded(owner, kMaxExpandedGroup);
    };
    int cases = robust::ForEachMutation(testhost::BuildPackedGroup(msgs), {{6}, {10}, {12}}, rng, 2000, run);
    // The expanded messages themselves lie about their lengths.
    Bytes plain;
    for (const Bytes& m : msgs) plain.insert(plain.end(), m.begin(), m.end());
    // The messages are 60, 100 and 40 bytes long, so they start at 0, 60 and 160, and each has its
    // length field 38 bytes further on.
    cases += robust::ForEachMutation(plain, {{38}, {60 + 38}, {160 + 38}}, rng, 1000, [&](const Bytes& p) {
        // The three messages are packed as one block, so the count written by the builder does not
        // fit them. It is replaced with a random value from 0 to 7, which is sometimes the true 3
        // and otherwise too low or too high.
        Bytes g = testhost::BuildPackedGroup({p});
        robust::SetField(g, {6}, static_cast<uint32_t>(rng() % 8));
        run(g);
    });
    EXPECT_EQ(transport.UnpackCompressedGroup(nullptr, 100, -1), -1);
    EXPECT_GT(cases, 3000);
}

TEST_F(NetRobustness, LzoBlocksNeverExpandPastTheirTarget) {
    std::mt19937 rng(1203);
    int cases = 0;
    // The 900 equal bytes compress to a very short block with a large expansion, the case in which
    // a spoilt length can ask for far more than the target holds.
    for (const Bytes& plain : {Msg(1111, 300, 7), Bytes(900, 0x41), Msg(7208, 40)}) {
        const Bytes z = testhost::Compress(plain);
        ASSERT_FALSE(z.empty());
        cases += robust::ForEachMutation(z, {}, rng, 1000, [&](const Bytes& b) {
            Exact in(b);
            // The capacities cover nothing, one byte, one byte too few, an exact fit and more than
            // any of the three inputs needs.
            for (int capacity : {0, 1, static_cast<int>(plain.size()) - 1, static_cast<int>(plain.size()), 2048}) {
                // Capacity 0 still gets a one-byte buffer; from 1 upwards the buffer is exactly as
                // large as the capacity, so a write past it is caught.
                auto dst = std::make_unique<uint8_t[]>(static_cast<size_t>(std::max(capacity, 1)));
                // Both results start at -1, so a call that left them unset would fail the check
                // for a length of 0.
                int outLen = -1;
                int status = -1;
                // The return value speaks for the arguments only and is 0 even for a spoilt block;
                // the outcome of the expansion is in status.
                ASSERT_EQ(CNetworkProtocol::DecompressLZO(in.data.get(), static_cast<int>(in.size), dst.get(), capacity,
                                                          &outLen, &status),
                          0);
                if (status == 0) {
                    EXPECT_LE(outLen, capacity);
                } else {
                    EXPECT_EQ(outLen, 0);
                }
            }
        });
    }
    int outLen = 0, status = 0;
    uint8_t dst[4];
    // Bad arguments give -1: a null source, a negative source length and a negative capacity.
    EXPECT_EQ(CNetworkProtocol::DecompressLZO(nullptr, 4, dst, 4, &outLen, &status), -1);
    EXPECT_EQ(CNetworkProtocol::DecompressLZO(dst, -1, dst, 4, &outLen, &status), -1);
    EXPECT_EQ(CNetworkProtocol::DecompressLZO(dst, 4, dst, -1, &outLen, &status), -1);
    EXPECT_GT(cases, 1000);
}

namespace {

// Sequence numbers start again at 1 on each call, so the result stands for a whole stream from its
// beginning and two results must not be joined.
Bytes Frames(const std::vector<Bytes>& bodies) {
    Bytes s;
    uint32_t seq = 1;
    for (const Bytes& b : bodies) {
        const Bytes f = testhost::BuildFrame(b, seq++);
        s.insert(s.end(), f.begin(), f.end());
    }
    return s;
}

// The credit is a big-endian 16-bit value at bytes 40 and 41, which makes the body 42 bytes long;
// 5 is stored as 00 05.
Bytes CreditBody(int16_t credit) {
    Bytes m = Msg(TC_SEND_CREDIT, 42);
    m[40] = static_cast<uint8_t>(credit >> 8);
    m[41] = static_cast<uint8_t>(credit);
    return m;
}

}  // namespace

TEST_F(NetRobustness, InteractiveFramesOfAnyShapeAreRefusedOrDeliveredWhole) {
    std::mt19937 rng(1204);
    const Bytes group = testhost::BuildPackedGroup({Msg(1111, 60, 1), Msg(1111, 100, 2), Msg(1111, 40, 3)});
    const std::vector<Bytes> bodies{Msg(1111, 60, 1), group, CreditBody(5), Msg(1111, 300, 2)};
    auto run = [&](const Bytes& stream, size_t frames) {
        owner.messages.clear();
        // These records are cleared for each case so that they do not pile up over the whole run.
        platform::ClearMessageBoxRecords();
        GetNetEnvironment().ClearLoggedLines();
        ReadStream(owner, stream, static_cast<int>(frames) + 2);
        ExpectDeliveredBounded(owner, kMaxFrameBody);
        // The group is the seed body that carries the most messages, three, so two frames may
        // deliver six at most.
        EXPECT_LE(owner.messages.size(), 3 * frames);
    };
    // The whole framed stream mutated: digest, sequence and length refuse what was spoilt.
    const Bytes two = Frames({bodies[0], bodies[1]});
    // The body starts 22 bytes into the frame, so 22 + 38 is the length field of the first
    // message.
    int cases = robust::ForEachMutation(two, {{0}, {2, 4}, {22 + 38}, {22 + 10}}, rng, 1200,
                                        [&](const Bytes& s) { run(s, 2); });
    // Bodies mutated before they are framed: the frame is sound, the message is not.
    for (const Bytes& body : bodies) {
        // One field list serves all the bodies: 38 and 10 lie in a message header, 6 and 12 matter
        // to the group, and 40 is the credit. A sound frame follows each spoilt body.
        cases += robust::ForEachMutation(body, {{38}, {10}, {12}, {6}, {40}}, rng, 300, [&](const Bytes& b) {
            run(Frames({b, bodies[0]}), 2);
        });
    }
    // The seeds themselves are delivered.
    run(Frames(bodies), bodies.size());
    // The credit body is used up by the connection and not delivered, so the four bodies give 1 +
    // 3 + 0 + 1 messages.
    EXPECT_EQ(owner.messages.size(), 1u + 3u + 1u);
    EXPECT_GT(cases, 2000);
}

TEST_F(NetRobustness, InteractiveFramesSplitAnywhereArriveWhole) {
    const Bytes group = testhost::BuildPackedGroup({Msg(1111, 60, 1), Msg(1111, 100, 2)});
    const Bytes stream = Frames({Msg(1111, 40, 7), group, CreditBody(3), Msg(1111, 40, 9)});
    // The stream is first read without a split, and this result is the reference for every cut. It
    // holds 1 + 2 + 0 + 1 messages, as the credit delivers none.
    ReadStream(owner, stream, 6);
    const std::vector<Bytes> whole = owner.messages;
    ASSERT_EQ(whole.size(), 4u);
    // Every byte boundary: inside a length field, a prefix and a body, and between frames.
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        owner.messages.clear();
        ReadStream(owner, stream, 6, cut);
        EXPECT_EQ(owner.messages, whole);
    }
}

TEST_F(NetRobustness, ManyInteractiveFramesReadTogetherArriveOnceAndInOrder) {
    // Frames of many lengths, more than one read holds, all written before the first read.
    std::vector<Bytes> bodies;
    for (int i = 0; i < 1000; ++i) {
        // Lengths run from 42 to 102, so frame ends fall at changing places in the reads. The
        // minimum of 42 leaves room for the index at bytes 40 and 41, which shows a lost, repeated
        // or reordered frame.
        Bytes m = Msg(1111, static_cast<int16_t>(42 + i % 61));
        WriteBE16(m.data() + 40, static_cast<uint16_t>(i));
        bodies.push_back(std::move(m));
    }
    ReadStream(owner, Frames(bodies), static_cast<int>(bodies.size()) + 2);
    ASSERT_EQ(owner.messages.size(), bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i) {
        ASSERT_EQ(owner.lengths[i], static_cast<int>(bodies[i].size())) << i;
        ASSERT_EQ(ReadBE16(owner.messages[i].data() + 40), i) << i;
    }
}

namespace {

// A ticker window's sink that notes where each record it was given lies.
class CTickerSink : public ITickerEntrySink {
public:
    // Only the address is kept. The test compares it with the block's bounds and does not read
    // through it, so the block need not outlive the call.
    void AddTickerEntry(const uint8_t* record) override { records.push_back(record); }
    std::vector<const uint8_t*> records;
};

// A ticker window of a market's type with its sink published.
class CTickerWnd : public CWnd {
public:
    // The window is created before it is registered and published, because the sink is published
    // under its handle. The destructor publishes null for the same handle, so no sink stays behind
    // for a window that is gone.
    explicit CTickerWnd(int type) : sink(std::make_shared<CTickerSink>()) {
        CreateHidden("ticker");
        gApp.RegisterWindow(type, this);
        CTickerThrdHndlr::PublishTickerSink(GetSafeHwnd(), sink);
    }
    ~CTickerWnd() override { CTickerThrdHndlr::PublishTickerSink(GetSafeHwnd(), nullptr); }
    std::shared_ptr<CTickerSink> sink;
};

// A visible depth window that publishes its contract and kind.
class CDepthWnd : public CRecordingWnd {
public:
    CDepthWnd(int windowType, int32_t token, int16_t type, int16_t kind) {
        gApp.RegisterWindow(windowType, this);
        gApp.PublishWindowView(windowType, GetSafeHwnd(), WINDOW_VIEW{token, type, kind, 1});
    }
};

// A host-order header (as the channel window leaves it) on a big-endian body.
Bytes Broadcast(int16_t code, int16_t length) {
    Bytes m = Msg(code, length);
    CUtility::SwapHeader(m.data());
    return m;
}

// The value is made unsigned before it is shifted, so negative values work too. 1001 is 0x3E9 and
// is stored as 00 00 03 E9.
void PutBE32(Bytes& m, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) m[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (24 - 8 * i));
}

}  // namespace

TEST_F(NetRobustness, TickerRecordsComeOnlyFromTheReceivedBytes) {
    CTickerWnd cmWnd(2), coWnd(3);
    CTickerSink& cm = *cmWnd.sink;
    CTickerSink& co = *coWnd.sink;
    CTickerThrdHndlr::SetSecurityLockHooks([] { return true; }, [] { return true; });
    CTickerThrdHndlr handler;
    std::mt19937 rng(1205);
    int cases = 0;
    for (int market : {0, 1}) {
        const int size = market == 0 ? kTickerRecordCM : kTickerRecordCO;
        // The seed is a 40-byte header, a 2-byte count and five records, so the first record
        // starts at byte 42.
        Bytes seed = Broadcast(TC_TICKER_BCAST, static_cast<int16_t>(42 + 5 * size));
        seed[40] = 0;
        seed[41] = 5;
        // The count is big-endian like the rest of the body, while the length at 38 was swapped to
        // host order by Broadcast.
        cases += robust::ForEachMutation(seed, {{40}, {38, 2, false}}, rng, 1000, [&](const Bytes& b) {
            // Told the true length, and a length that claims a full block.
            for (WORD claimed : {static_cast<WORD>(b.size()), WORD{1024}}) {
                // Each call gets a node of its own. Nothing here releases a node or uses it again
                // after it was handed to OnHostData, so the block address and the limit are taken
                // beforehand.
                POOL_NODE* node = GetZPMemoryMgr()->Allocate(static_cast<int>(b.size()));
                ASSERT_NE(node, nullptr);
                if (!b.empty()) std::memcpy(GetPoolNodeBlock(node), b.data(), b.size());
                const uint8_t* block = GetPoolNodeBlock(node);
                // With the true length, records must end within the copied bytes. With the claimed
                // 1024, the handler may go as far as the node's capacity, but not beyond it.
                const size_t limit = claimed == b.size() ? b.size() : static_cast<size_t>(GetPoolNodeCapacity(node));
                CTickerSink& sink = market == 0 ? cm : co;
                sink.records.clear();
                // The low word carries the market and the high word the length.
                handler.OnHostData(MAKELONG(static_cast<WORD>(market), claimed), reinterpret_cast<LPARAM>(node));
                for (const uint8_t* r : sink.records) {
                    // Each record must lie whole between the end of the count and the limit; a
                    // start inside the block is not enough.
                    EXPECT_GE(r, block + 42);
                    EXPECT_LE(r + size, block + limit);
                }
                // 0x7FFF is the largest count a signed 16-bit field can hold.
                EXPECT_LE(sink.records.size(), 0x7FFFu);
            }
        });
    }
    EXPECT_GT(cases, 2000);
    // The seed itself reaches the ticker window whole.
    Bytes seed = Broadcast(TC_TICKER_BCAST, static_cast<int16_t>(42 + 3 * kTickerRecordCO));
    seed[41] = 3;
    POOL_NODE* node = GetZPMemoryMgr()->Allocate(static_cast<int>(seed.size()));
    std::memcpy(GetPoolNodeBlock(node), seed.data(), seed.size());
    co.records.clear();
    handler.OnHostData(MAKELONG(WORD{1}, static_cast<WORD>(seed.size())), reinterpret_cast<LPARAM>(node));
    EXPECT_EQ(co.records.size(), 3u);
}

TEST_F(NetRobustness, DepthBroadcastsArePassedOnNoLongerThanReceived) {
    CRecordingWnd watchHandler;
    gApp.RegisterWindow(24, &watchHandler);
    CDepthWnd mbp(5, 1001, 1, 0), mba(73, 1001, 1, 1), tbill(74, 1001, 1, 0), ccil(68, 1001, 1, 0), index(6, 0, 0, 0);
    std::vector<CRecordingWnd*> targets{&watchHandler, &mbp, &mba, &tbill, &ccil, &index};
    // Market 0 keys as the depth code would read them, never past len.
    CUIHelperThdHdlr::SetMbpKeyReaderCM([](const uint8_t* msg, int len, MBP_MATCH_KEY keys[2]) {
        // The token takes bytes 42 to 45 and the type 46 and 47, so 48 bytes are needed before
        // either may be read.
        if (len < 48) return 0;
        keys[0] = {static_cast<int32_t>(ReadBE32(msg + 42)), static_cast<int16_t>(ReadBE16(msg + 46))};
        keys[1] = keys[0];
        // The count byte is returned as it stands and signed, so 0xFF becomes -1 and 0x7F becomes
        // 127 although keys has two entries. This puts the handler's own treatment of the count to
        // the test.
        return static_cast<int>(static_cast<int8_t>(msg[41]));
    });
    CUIHelperThdHdlr handler;
    std::mt19937 rng(1206);

    // The count at 40 is 2. The first entry has its token at 42 and its type at 46, and the second
    // token is 214 bytes after the first, at 256.
    Bytes mbp1 = Broadcast(7208, 300);
    mbp1[40] = 0;
    mbp1[41] = 2;
    PutBE32(mbp1, 42, 1001);
    mbp1[46] = 0;
    mbp1[47] = 1;
    PutBE32(mbp1, 256, 1001);
    Bytes ccilMsg = Broadcast(7214, 60);
    // This message has no count, so its token comes directly after the header at 40, as in the
    // aggregate below.
    PutBE32(ccilMsg, 40, 1001);
    Bytes aggregate = Broadcast(7215, 50);
    PutBE32(aggregate, 40, 1001);
    // The two header fields are in host order and the body fields are big-endian. Offset 40 is the
    // count in mbp1 but the upper half of the token in the other two seeds.
    const std::vector<Field> fields{{10, 2, false}, {38, 2, false}, {40}, {42, 4}};

    // The seeds reach the windows showing the contract.
    for (const Bytes* seed : {&mbp1, &ccilMsg}) {
        POOL_NODE* node = GetZPMemoryMgr()->Allocate(static_cast<int>(seed->size()));
        std::memcpy(GetPoolNodeBlock(node), seed->data(), seed->size());
        handler.OnHostData(MAKELONG(WORD{1}, static_cast<WORD>(seed->size())), reinterpret_cast<LPARAM>(node));
    }
    // The windows have their messages only after the queue is pumped, so this must come before the
    // counts are checked.
    platform::PumpMessages();
    // Token 1001 appears twice in mbp1, yet the window is expected to get the message once.
    EXPECT_EQ(mbp.received.size(), 1u);
    EXPECT_EQ(ccil.received.size(), 1u);
    // The seeds are removed so that the loop below does not measure them against another input's
    // limit.
    for (CRecordingWnd* w : targets) w->received.clear();

    int cases = 0;
    for (const Bytes* seed : {&mbp1, &ccilMsg, &aggregate}) {
        cases += robust::ForEachMutation(*seed, fields, rng, 500, [&](const Bytes& b) {
            for (int market : {0, 1}) {
                for (WORD claimed : {static_cast<WORD>(b.size()), WORD{1024}}) {
                    POOL_NODE* node = GetZPMemoryMgr()->Allocate(static_cast<int>(b.size()));
                    ASSERT_NE(node, nullptr);
                    if (!b.empty()) std::memcpy(GetPoolNodeBlock(node), b.data(), b.size());
                    const size_t limit =
                        claimed == b.size() ? b.size() : static_cast<size_t>(GetPoolNodeCapacity(node));
                    handler.OnHostData(MAKELONG(static_cast<WORD>(market), claimed), reinterpret_cast<LPARAM>(node));
                    platform::PumpMessages();
                    for (CRecordingWnd* w : targets) {
                        // Whatever length was claimed, a window may not be given more bytes than
                        // the node could hold. The list is emptied after each call because the
                        // limit changes with the next one.
                        for (const RecordedMsg& r : w->received) EXPECT_LE(r.data.size(), limit);
                        w->received.clear();
                    }
                }
            }
        });
    }
    EXPECT_GT(cases, 1500);
}
