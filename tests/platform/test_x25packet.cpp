// The X.25 packet layer and XOT framing on bytes alone: the wire bytes the builders write, what
// the decoder reads back and what it refuses, stream splitting, and hostile input.
#include "platform/x25packet.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/common/mutations.h"

using x25::Bytes;

namespace {

// Reads two hex digits per byte and skips spaces, so "10 01" gives 0x10, 0x01. The loop needs two
// characters left, so a single digit at the very end is dropped without an error. std::stoi throws
// on a pair that doesn't start as a hex number.
Bytes Hex(const std::string& text) {
    Bytes b;
    for (size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        b.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return b;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Concat(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// For packets that must decode. EXPECT_TRUE records a failure with the decoder's reason but does
// not stop, so the caller still gets a packet and its own checks then run on whatever was filled
// in. Tests of malformed input call DecodePacket directly instead.
x25::Packet Decode(const Bytes& b) {
    x25::Packet p;
    std::string why;
    EXPECT_TRUE(x25::DecodePacket(b.data(), b.size(), &p, &why)) << why;
    return p;
}

}  // namespace

TEST(X25Packet, BuildersWriteTheWireBytes) {
    // The order is called address, calling address, packet size, window, user data. In the
    // expected bytes the called digits 11 00 therefore come before the calling digits 47 11.
    x25::CallParameters call{"1100", "4711", 1024, 7, Text("ZORTCO_01")};
    const Bytes data = Text("abc");
    // The expected bytes are literals and not decoder output, so an error shared by builder and
    // decoder still shows. The data row traces as P(R) 5 shifted left by 5 = A0, M = 10, P(S) 3
    // shifted left by 1 = 06, together B6. In the odd digits row, length byte 23 means two calling
    // and three called digits, packed with no gap as 12 34 5, and channel 0x123 is split over the
    // low nibble of byte 0 and all of byte 1.
    const struct {
        const char* name;
        Bytes built;
        Bytes expected;
    } cases[] = {
        // GFI modulo 8 and channel 1; calling length in the high nibble; packet size 2^10 and
        // window 7 in both directions; then the call user data.
        {"call request", x25::BuildCallRequest(1, call),
         Concat({Hex("10 01 0B 44 11 00 47 11 06 42 0A 0A 43 07 07"), Text("ZORTCO_01")})},
        // An odd digit count ends on a zero nibble; no facilities asked for.
        {"odd digits", x25::BuildCallRequest(0x123, {"123", "45", 0, 0, {}}), Hex("11 23 0B 23 12 34 50 00")},
        {"call accepted", x25::BuildCallAccepted(1, 128, 2), Hex("10 01 0F 00 06 42 07 07 43 02 02")},
        {"bare call accepted", x25::BuildCallAccepted(1, 0, 0), Hex("10 01 0F")},
        {"clear", x25::BuildClearRequest(1, 0x0D, 0x43), Hex("10 01 13 0D 43")},
        {"clear confirmation", x25::BuildClearConfirmation(1), Hex("10 01 17")},
        // P(R) 5, M, P(S) 3.
        {"data", x25::BuildData(1, 3, 5, true, data.data(), data.size()), Concat({Hex("10 01 B6"), data})},
        {"qualified data", x25::BuildData(1, 0, 0, false, data.data(), data.size(), true), Concat({Hex("90 01 00"), data})},
        {"RR", x25::BuildReceiveReady(1, 4), Hex("10 01 81")},
        {"RNR", x25::BuildReceiveNotReady(1, 2), Hex("10 01 45")},
        {"reset", x25::BuildResetRequest(1, 0, 1), Hex("10 01 1B 00 01")},
        {"XOT frame", x25::FrameXot(x25::BuildReceiveReady(1, 4)), Hex("00 00 00 03 10 01 81")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.built, c.expected) << c.name;
}

// A builder reports refusal by returning an empty byte string, so a caller must check for that
// before framing or sending.
TEST(X25Packet, BuildersRefuseWhatTheWireCannotCarry) {
    const Bytes big(x25::kMaxDataField + 1, 0);
    // From here each call breaks a limit: a non-digit, no address at all, 16 digits, 17 bytes of
    // user data, a packet size that is not a power of two, and window 8.
    EXPECT_TRUE(x25::BuildCallRequest(1, {"12a4", "", 128, 2, {}}).empty());
    EXPECT_TRUE(x25::BuildCallRequest(1, {"", "", 128, 2, {}}).empty());
    EXPECT_TRUE(x25::BuildCallRequest(1, {"1234567890123456", "", 128, 2, {}}).empty());
    EXPECT_TRUE(x25::BuildCallRequest(1, {"1", "", 128, 2, Bytes(17, 'x')}).empty());
    EXPECT_TRUE(x25::BuildCallRequest(1, {"1", "", 100, 2, {}}).empty());
    EXPECT_TRUE(x25::BuildCallRequest(1, {"1", "", 128, 8, {}}).empty());
    // The counterpart at the limits: 15 digits in both addresses, packet size 4096, window 7 and
    // 16 bytes of user data must still build, which catches a check that is one too strict.
    EXPECT_FALSE(x25::BuildCallRequest(1, {"123456789012345", "123456789012345", 4096, 7, Bytes(16, 'x')}).empty());
    EXPECT_TRUE(x25::BuildData(1, 0, 0, false, big.data(), big.size()).empty());
    // Two bytes are less than the three-byte header that every packet here starts with, so there
    // is nothing valid to frame.
    EXPECT_TRUE(x25::FrameXot(Bytes{0x10, 0x01}).empty());
}

TEST(X25Packet, DecoderReadsWhatTheBuildersWrite) {
    const x25::Packet call = Decode(x25::BuildCallRequest(0x321, {"1100", "4711", 1024, 7, Text("ZORTCO_01")}));
    EXPECT_EQ(call.kind, x25::Kind::CallRequest);
    EXPECT_EQ(call.lcn, 0x321);
    EXPECT_EQ(call.called, "1100");
    EXPECT_EQ(call.calling, "4711");
    // The builder takes one packet size and writes it for both directions, so both fields must
    // read back the same value.
    EXPECT_EQ(call.packetSizeFromCalled, 1024);
    EXPECT_EQ(call.packetSizeFromCalling, 1024);
    EXPECT_EQ(call.windowFromCalled, 7);
    EXPECT_EQ(call.userData, Text("ZORTCO_01"));

    const x25::Packet odd = Decode(x25::BuildCallRequest(1, {"123", "45", 0, 0, {}}));
    EXPECT_EQ(odd.called, "123");
    EXPECT_EQ(odd.calling, "45");
    // Zero stands for a facility that was not present, matching the zero given to the builder to
    // leave it out.
    EXPECT_EQ(odd.packetSizeFromCalled, 0);

    const x25::Packet accepted = Decode(x25::BuildCallAccepted(1, 256, 3));
    EXPECT_EQ(accepted.kind, x25::Kind::CallAccepted);
    EXPECT_EQ(accepted.packetSizeFromCalling, 256);
    EXPECT_EQ(accepted.windowFromCalled, 3);
    EXPECT_EQ(Decode(x25::BuildCallAccepted(1, 0, 0)).kind, x25::Kind::CallAccepted);

    const Bytes payload = Text("payload");
    const x25::Packet data = Decode(x25::BuildData(1, 6, 2, true, payload.data(), payload.size(), true));
    EXPECT_EQ(data.kind, x25::Kind::Data);
    EXPECT_EQ(data.ps, 6);
    EXPECT_EQ(data.pr, 2);
    EXPECT_TRUE(data.m);
    EXPECT_TRUE(data.q);
    EXPECT_EQ(data.userData, payload);

    const x25::Packet clear = Decode(x25::BuildClearRequest(1, 9, 0x91));
    EXPECT_EQ(clear.kind, x25::Kind::ClearRequest);
    EXPECT_EQ(clear.cause, 9);
    EXPECT_EQ(clear.diagnostic, 0x91);
    EXPECT_TRUE(clear.hasDiagnostic);
    // The diagnostic byte is optional in a clear. hasDiagnostic is what separates a missing one
    // from a diagnostic that is really zero.
    const x25::Packet causeOnly = Decode(Hex("10 01 13 05"));
    EXPECT_EQ(causeOnly.cause, 5);
    EXPECT_FALSE(causeOnly.hasDiagnostic);

    EXPECT_EQ(Decode(x25::BuildReceiveReady(1, 7)).pr, 7);
    EXPECT_EQ(Decode(x25::BuildReceiveNotReady(1, 1)).kind, x25::Kind::ReceiveNotReady);
    EXPECT_EQ(Decode(Hex("10 01 29")).kind, x25::Kind::Reject);
    EXPECT_EQ(Decode(x25::BuildResetRequest(1, 0, 7)).kind, x25::Kind::ResetRequest);
    EXPECT_EQ(Decode(x25::BuildResetConfirmation(1)).kind, x25::Kind::ResetConfirmation);
    EXPECT_EQ(Decode(Hex("10 01 23 FF")).kind, x25::Kind::Interrupt);
    EXPECT_EQ(Decode(x25::BuildInterruptConfirmation(1)).kind, x25::Kind::InterruptConfirmation);
    // FB and FF both decode to Restart, and F3 and F7 both to Registration, so kind alone does not
    // tell a request from its confirmation.
    EXPECT_EQ(Decode(Hex("10 00 FB 00 00")).kind, x25::Kind::Restart);
    EXPECT_EQ(Decode(Hex("10 00 FF")).kind, x25::Kind::Restart);
    EXPECT_EQ(Decode(Hex("10 00 F1 10")).kind, x25::Kind::Diagnostic);
    EXPECT_EQ(Decode(Hex("10 00 F3 00 00")).kind, x25::Kind::Registration);
    EXPECT_EQ(Decode(Hex("10 00 F7 7F 00")).kind, x25::Kind::Registration);
    // An unlisted type code is not a decoding failure: DecodePacket succeeds and reports Unknown,
    // leaving the decision to the caller.
    EXPECT_EQ(Decode(Hex("10 01 33")).kind, x25::Kind::Unknown);
    // Facilities the layer does not use are stepped over, whatever their class.
    const x25::Packet other = Decode(Hex("10 01 0B 01 10 0C 01 00 02 11 C1 03 AA BB CC 43 05 05"));
    // The 12 bytes are 01 00 and 02 11 with one parameter each, C1 with length 3 and its three
    // bytes, then 43 05 05: 2 + 2 + 5 + 3. The window is last, so it reads as 5 only if every
    // earlier facility was stepped over by its right length.
    EXPECT_EQ(other.windowFromCalling, 5);
    EXPECT_EQ(other.facilities.size(), 12u);
}

TEST(X25Packet, DecoderRefusesMalformedPackets) {
    // Rows aim at one rule each. For example, 44 announces eight digits, or four bytes, but only
    // two follow; and facility 42 needs two parameters while the field length 02 leaves room for
    // one. The size and window rows put the bad value in either direction, so both must be range
    // checked.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"no type", Hex("10 01")},
        {"modulo 128", Hex("20 01 00 00")},
        {"no modulo", Hex("00 01 00")},
        {"call without addresses", Hex("10 01 0B")},
        {"address digit above 9", Hex("10 01 0B 01 A0 00")},
        {"addresses past the end", Hex("10 01 0B 44 11 00")},
        {"call without facility length", Hex("10 01 0B 01 10")},
        {"facilities past the end", Hex("10 01 0B 01 10 05 42 0A")},
        {"facility parameter past the field", Hex("10 01 0B 01 10 02 42 0A")},
        {"variable facility without length", Hex("10 01 0B 01 10 01 C1")},
        {"packet size 2^3", Hex("10 01 0B 01 10 03 42 03 07")},
        {"packet size 2^13", Hex("10 01 0B 01 10 03 42 0D 07")},
        {"window 0", Hex("10 01 0B 01 10 03 43 00 02")},
        {"window 8", Hex("10 01 0B 01 10 03 43 02 08")},
        {"call user data of 17 bytes", Concat({Hex("10 01 0B 01 10 00"), Bytes(17, 'x')})},
        {"RR with data", Hex("10 01 21 00")},
        {"clear without cause", Hex("10 01 13")},
        {"reset without cause", Hex("10 01 1B")},
        {"empty interrupt", Hex("10 01 23")},
        {"interrupt of 33 bytes", Concat({Hex("10 01 23"), Bytes(33, 1)})},
        {"longer than any packet", Concat({Hex("10 01 00"), Bytes(x25::kMaxDataField + 1, 0)})},
    };
    for (const auto& c : cases) {
        // Packet and reason are fresh for each row, so a reason left by an earlier row cannot
        // satisfy the check that a refusal explains itself.
        x25::Packet p;
        std::string why;
        EXPECT_FALSE(x25::DecodePacket(c.bytes.data(), c.bytes.size(), &p, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

TEST(X25Packet, XotStreamSplitsIntoPacketsWhereverItIsCut) {
    // With 300 bytes of payload the packet is 303 bytes long, 0x012F, so both bytes of the XOT
    // length field are in use and a cut between them matters.
    const Bytes payload(300, 0x5A);
    const std::vector<Bytes> packets{x25::BuildCallAccepted(1, 1024, 7),
                                     x25::BuildData(1, 0, 0, false, payload.data(), payload.size()),
                                     x25::BuildReceiveReady(1, 1)};
    Bytes stream;
    for (const Bytes& p : packets) {
        const Bytes f = x25::FrameXot(p);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    // The frames take 15, 307 and 7 bytes, so cuts run from 0 to 329. The two end values make one
    // piece empty, which must be harmless, and the rest cover cuts inside headers as well as
    // packets.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        x25::XotReader reader;
        std::vector<Bytes> got;
        Bytes packet;
        std::string why;
        for (const auto& [from, to] : {std::pair<size_t, size_t>{0, cut}, {cut, stream.size()}}) {
            // The reader is drained after each piece, so it has to keep an incomplete frame across
            // calls, and one Append may yield several packets.
            reader.Append(stream.data() + from, to - from);
            while (reader.Next(&packet, &why) == x25::XotReader::Result::Packet) got.push_back(packet);
        }
        ASSERT_EQ(got, packets) << "cut at " << cut;
        EXPECT_EQ(reader.Pending(), 0u);
    }
}

TEST(X25Packet, XotHeaderWithAnotherVersionOrAnIllegalLengthEndsTheStream) {
    // The last row has a header and no body: length 0x1004, or 4100, must be refused at once
    // instead of waiting for bytes to arrive.
    const struct {
        const char* name;
        Bytes stream;
    } cases[] = {
        {"version 1", Hex("00 01 00 03 10 01 81")},
        {"length 2", Hex("00 00 00 02 10 01")},
        {"length 0", Hex("00 00 00 00")},
        {"length past any packet", Hex("00 00 10 04")},
    };
    for (const auto& c : cases) {
        x25::XotReader reader;
        reader.Append(c.stream.data(), c.stream.size());
        Bytes packet;
        std::string why;
        EXPECT_EQ(reader.Next(&packet, &why), x25::XotReader::Result::Error) << c.name;
        EXPECT_FALSE(why.empty());
        // Nothing after it can be trusted: good packets later are not read either.
        const Bytes good = x25::FrameXot(x25::BuildReceiveReady(1, 0));
        reader.Append(good.data(), good.size());
        EXPECT_EQ(reader.Next(&packet, &why), x25::XotReader::Result::Error) << c.name;
        EXPECT_TRUE(reader.Failed());
    }
    // A header alone waits for its packet.
    x25::XotReader reader;
    // The header announces five bytes and two have come, which is a normal wait and not an error.
    // The reason pointer may be null on this path.
    const Bytes header = Hex("00 00 00 05 10 01");
    reader.Append(header.data(), header.size());
    Bytes packet;
    EXPECT_EQ(reader.Next(&packet, nullptr), x25::XotReader::Result::NeedMore);
}

TEST(X25Packet, ReceiveNumberMustAcknowledgeOnlyWhatWasSent) {
    // Sent and not acknowledged: 6, 7 and 0 (V(A) 6, V(S) 1).
    for (uint8_t pr = 0; pr < 8; ++pr) {
        // P(R) names the next packet expected, so the range from V(A) to V(S) is inclusive and
        // wraps modulo 8. Here 6 acknowledges nothing new and 1 acknowledges everything up to 0.
        const bool valid = pr == 6 || pr == 7 || pr == 0 || pr == 1;
        EXPECT_EQ(x25::IsValidPr(pr, 6, 1), valid) << static_cast<int>(pr);
    }
    // With nothing outstanding, only repeating the current number is valid. Equal V(A) and V(S)
    // must mean an empty window, not a full circle of eight. Below, Outstanding gives (1 - 6)
    // modulo 8 = 3.
    EXPECT_TRUE(x25::IsValidPr(3, 3, 3));
    EXPECT_FALSE(x25::IsValidPr(4, 3, 3));
    EXPECT_EQ(x25::Outstanding(6, 1), 3);
}

TEST(X25PacketRobustness, MutatedStreamsGiveOnlyBoundedPackets) {
    // The fixed seed makes the mutations and cuts repeat on each run, so a failure can be
    // reproduced.
    std::mt19937 rng(1613);
    const Bytes payload(200, 0x33);
    const std::vector<Bytes> packets{
        x25::BuildCallRequest(1, {"1100", "4711", 1024, 7, Text("ZORTCO_01")}),
        x25::BuildCallAccepted(1, 512, 4),
        x25::BuildData(1, 2, 3, true, payload.data(), payload.size()),
        x25::BuildClearRequest(1, 9, 0x90),
        x25::BuildReceiveReady(1, 5),
        Hex("10 01 0B 01 10 0C 01 00 02 11 C1 03 AA BB CC 43 05 05"),
    };
    Bytes stream;
    std::vector<robust::Field> fields;
    for (const Bytes& p : packets) {
        // Both offsets are taken before the frame is appended, while stream.size() is still the
        // start of that frame. Moving these lines below the insert would point them at the next
        // frame.
        fields.push_back({stream.size() + 2});  // the XOT length
        fields.push_back({stream.size()});      // the XOT version
        const Bytes f = x25::FrameXot(p);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    int decoded = 0;
    // Shared by both halves of the test. A mutated packet may be refused, provided a reason is
    // given; if it is accepted, every field must lie in its legal range, whatever the bytes were.
    auto check = [&](const uint8_t* data, size_t n) {
        x25::Packet p;
        std::string why;
        if (!x25::DecodePacket(data, n, &p, &why)) {
            EXPECT_FALSE(why.empty());
            return;
        }
        ++decoded;
        EXPECT_LE(p.called.size(), 15u);
        EXPECT_LE(p.calling.size(), 15u);
        for (char c : p.called + p.calling) EXPECT_TRUE(c >= '0' && c <= '9');
        // Facilities and user data are separate parts of the input, so together they can never be
        // longer than the packet they came from.
        EXPECT_LE(p.facilities.size() + p.userData.size(), n);
        for (int size : {p.packetSizeFromCalled, p.packetSizeFromCalling})
            EXPECT_TRUE(size == 0 || (size >= 16 && size <= 4096)) << size;
        for (int window : {p.windowFromCalled, p.windowFromCalling}) EXPECT_TRUE(window >= 0 && window <= 7);
        EXPECT_LT(p.ps, 8);
        EXPECT_LT(p.pr, 8);
    };
    const int cases = robust::ForEachMutation(stream, fields, rng, 3000, [&](const Bytes& b) {
        // The stream in two pieces, as TCP may hand it over.
        x25::XotReader reader;
        // The guard avoids a modulo by zero when a mutation leaves no bytes.
        const size_t cut = b.empty() ? 0 : rng() % b.size();
        // Each piece is built from a copy of just its own bytes, not passed as a pointer into b,
        // where the other piece would lie right beside it.
        const robust::Exact first(Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(cut)));
        const robust::Exact second(Bytes(b.begin() + static_cast<std::ptrdiff_t>(cut), b.end()));
        size_t taken = 0;
        Bytes packet;
        std::string why;
        for (const robust::Exact* piece : {&first, &second}) {
            reader.Append(piece->data.get(), piece->size);
            for (;;) {
                const auto r = reader.Next(&packet, &why);
                // Leaves on NeedMore and on Error alike. After an error the second piece is still
                // appended, so a failed reader is exercised with more input too.
                if (r != x25::XotReader::Result::Packet) break;
                taken += x25::kXotHeaderLength + packet.size();
                const robust::Exact exact(packet);
                check(exact.data.get(), exact.size);
            }
        }
        // No byte may be lost or counted twice: frames taken plus bytes pending equal the input,
        // so one 7-byte frame out of 20 bytes leaves 13 pending. After a failure the expected
        // value is taken itself, which means Pending must be 0.
        EXPECT_EQ(taken + reader.Pending(), reader.Failed() ? taken : b.size());
    });
    EXPECT_GT(cases, 3000);
    // Guards against an empty success: if nearly all mutations were refused, the range checks in
    // check would hardly ever run.
    EXPECT_GT(decoded, 1000);

    // Each packet alone: every truncation and random flips straight into the decoder.
    for (const Bytes& seed : packets) {
        // Without XOT framing, a shortened packet reaches the decoder directly, whereas in the
        // stream a cut-off frame would just leave the reader waiting.
        robust::ForEachMutation(seed, {}, rng, 500, [&](const Bytes& b) {
            const robust::Exact exact(b);
            check(exact.data.get(), exact.size);
        });
    }
}
