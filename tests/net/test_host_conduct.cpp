// What each end of the interactive link holds the other to: one largest frame for the
// terminal's framing, its receive and the test host; and, on the host, the send credit and the
// request header's zero fields. A raw client that breaks them loses its link, the fault named.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "net/tcpvalidator.h"
#include "tests/common/wire_client.h"
#include "tests/net/net_fixture.h"

using namespace nettest;

namespace {

using RawClient = hosttest::WireClient;

class HostConduct : public NetFixture {
protected:
    void StartHost(int16_t credit, bool grantOnConnect = true) {
        testhost::HostOptions options;
        options.credit = credit;
        options.grantOnConnect = grantOnConnect;
        options.autoCredit = false;
        ASSERT_TRUE(host.Start(options)) << host.Error();
    }
    // A client whose connection the host has taken up (its grant on connecting made).
    std::unique_ptr<RawClient> Connect() {
        const int before = host.ConnectionCount();
        auto client = std::make_unique<RawClient>(host.Port());
        EXPECT_TRUE(client->IsConnected());
        EXPECT_TRUE(WaitFor([&] { return host.ConnectionCount() > before && host.IsConnected(); }));
        return client;
    }
    bool WaitFrames(size_t n) {
        return WaitFor([&] { return host.Received().size() >= n; });
    }
    bool WaitDropped(const std::unique_ptr<RawClient>& client) {
        return WaitFor([&] { return !host.IsConnected() && client->IsClosedByHost(); });
    }

    testhost::CTestHost host;
};

}  // namespace

TEST_F(HostConduct, RequestsBeyondTheCreditGrantedLoseTheLink) {
    StartHost(2);
    auto client = Connect();
    ASSERT_TRUE(client->Send(Msg(2000, 100, 1)));
    ASSERT_TRUE(client->Send(Msg(2000, 100, 2)));
    ASSERT_TRUE(WaitFrames(2));
    ASSERT_TRUE(host.SendCredit(1));  // one more
    ASSERT_TRUE(client->Send(Msg(2000, 100, 3)));
    ASSERT_TRUE(WaitFrames(3));
    EXPECT_TRUE(host.LastFault().empty());
    ASSERT_TRUE(client->Send(Msg(2000, 100, 4)));
    ASSERT_TRUE(WaitDropped(client));
    EXPECT_EQ(host.Received().size(), 3u);  // the overrunning request is not taken
    EXPECT_EQ(host.LastFault(), "credit");
    EXPECT_EQ(host.FaultLog(), (std::vector<std::string>{"connection dropped: credit (request 4 beyond the 3 granted)"}));

    // Each grant replaces the terminal's credit, but the host cannot know when one arrived: two
    // grants of 2 sent back to back may each have been used whole (the second reaching the
    // terminal after it had sent on the first), so four requests are within them and the fifth
    // is caught.
    StartHost(1);
    auto paced = Connect();
    ASSERT_TRUE(paced->Send(Msg(2000, 100, 1)));
    ASSERT_TRUE(WaitFrames(1));
    ASSERT_TRUE(host.SendCredit(2));
    ASSERT_TRUE(host.SendCredit(2));
    for (uint8_t i = 2; i <= 5; ++i) ASSERT_TRUE(paced->Send(Msg(2000, 100, i)));
    ASSERT_TRUE(WaitFrames(5));
    EXPECT_TRUE(host.IsConnected());
    ASSERT_TRUE(paced->Send(Msg(2000, 100, 6)));
    ASSERT_TRUE(WaitDropped(paced));
    EXPECT_EQ(host.Received().size(), 5u);
    EXPECT_EQ(host.FaultLog().back(), "connection dropped: credit (request 6 beyond the 5 granted)");

    // A connection the host has granted nothing yet: its first request is already too many.
    StartHost(5, false);
    auto eager = Connect();
    ASSERT_TRUE(eager->Send(Msg(2000, 100, 1)));
    ASSERT_TRUE(WaitDropped(eager));
    EXPECT_TRUE(host.Received().empty());
    EXPECT_EQ(host.LastFault(), "credit");
}

TEST_F(HostConduct, RequestWithANonZeroReservedHeaderByteLosesTheLink) {
    StartHost(100);
    // lReserved, nErrorCode, the zero bytes of the send stamp, cTimeStamp2 and cTimeStamp3.
    for (size_t at : {0, 3, 12, 13, 14, 16, 18, 20, 22, 29, 30, 37}) {
        SCOPED_TRACE(at);
        const size_t faults = host.FaultLog().size();
        auto client = Connect();
        Bytes request = Msg(2040, 100, 1);
        request[at] = 0x01;
        ASSERT_TRUE(client->Send(request));
        ASSERT_TRUE(WaitDropped(client));
        EXPECT_EQ(host.LastFault(), "reserved");
        ASSERT_EQ(host.FaultLog().size(), faults + 1);
        EXPECT_EQ(host.FaultLog().back(),
                  "connection dropped: reserved (request header byte " + std::to_string(at) + " is not zero)");
    }
    EXPECT_TRUE(host.Received().empty());
    // The log time, the alpha characters, the send stamp's time bytes and the body are the
    // request's own.
    auto client = Connect();
    for (size_t at : {4, 8, 9, 15, 17, 19, 21, 40}) {
        Bytes request = Msg(2000, 100, 1);
        request[at] = 0x17;
        ASSERT_TRUE(client->Send(request));
    }
    // The close-out's order entry request (316 bytes) carries its user id in bytes 0-3.
    Bytes closeOut = Msg(2000, 316, 1);
    closeOut[0] = 25;
    ASSERT_TRUE(client->Send(closeOut));
    ASSERT_TRUE(WaitFrames(9));
    EXPECT_TRUE(host.IsConnected());
}

TEST_F(HostConduct, BothEndsHoldToOneLargestFrame) {
    static_assert(kMaxFrameLength == kMaxFrameBody + kFramePrefixLength);
    static_assert(kMaxFrameLength < kFrameBufferLength);
    // The terminal frames a body up to the largest frame, and refuses one byte more.
    CTCPValidator validator;
    uint8_t frame[kFrameBufferLength] = {};
    EXPECT_EQ(validator.GenerateLength(frame, kMaxFrameBody), kMaxFrameLength);
    EXPECT_FALSE(HasBox("Invalid Packet Length"));
    EXPECT_EQ(validator.GenerateLength(frame, kMaxFrameBody + 1), -1);
    EXPECT_TRUE(HasBox("Invalid Packet Length"));

    // The test host takes the largest frame and drops the link for a longer one.
    StartHost(100);
    auto client = Connect();
    ASSERT_TRUE(client->Send(Msg(2000, kMaxFrameBody, 1)));
    ASSERT_TRUE(WaitFrames(1));
    EXPECT_EQ(host.Received()[0].body.size(), static_cast<size_t>(kMaxFrameBody));
    ASSERT_TRUE(client->Send(Msg(2000, kMaxFrameBody + 1, 2)));
    ASSERT_TRUE(WaitDropped(client));
    EXPECT_EQ(host.LastFault(), "length");
    EXPECT_EQ(host.Received().size(), 1u);

    // The terminal's receive: the same.
    CCaptureWindow owner;
    ReadStream(owner, testhost::BuildFrame(Msg(1111, kMaxFrameBody, 3), 1), 2);
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages[0].size(), static_cast<size_t>(kMaxFrameBody));
    owner.messages.clear();
    GetNetEnvironment().ClearLoggedLines();
    ReadStream(owner, testhost::BuildFrame(Msg(1111, kMaxFrameBody + 1, 4), 1), 2);
    EXPECT_TRUE(owner.messages.empty());
    const auto lines = GetNetEnvironment().LoggedLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "0 Receive Block5 Failed"), lines.end());
}
