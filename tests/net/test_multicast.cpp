// Multicast membership of the UDP broadcast transport, inside a network namespace of the test's
// own (the test runs itself again under "unshare -rn"); skipped where that is impossible. The
// socket takes its own group only: not another group of the machine, not unicast to its port.
#include <QProcess>
#include <QProcessEnvironment>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "net/broadcast.h"
#include "net/udp.h"
#include "tests/net/net_fixture.h"

using namespace nettest;

namespace {

// JoinsTheGroup sets this variable in the child's environment and both tests read it. Child skips
// when it is absent and JoinsTheGroup skips when it is present, so an ordinary run never changes
// the machine's own loopback and the child never starts a further child.
constexpr const char* kChildVariable = "ZORTCO_NETNS_CHILD";

// Loopback up with multicast, inside the new namespace.
bool LoopbackWithMulticast() {
    // The socket carries no data; it is only a handle for the interface ioctls.
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    // The current flags are read first so that the write adds two bits and keeps the others. If
    // the read fails, the write is not tried.
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP | IFF_MULTICAST);
    ok = ok && ::ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

class MulticastInNamespace : public NetFixture {};

TEST_F(MulticastInNamespace, Child) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs only inside the namespace made by JoinsTheGroup";
    if (!LoopbackWithMulticast()) GTEST_SKIP() << "NETNS-UNAVAILABLE";
    // The parent looks for this line to tell a missing namespace from a failed test. It is flushed
    // at once so that a later crash still counts as a failure and not as a skip.
    std::printf("NETNS-READY\n");
    std::fflush(stdout);
    CNetEnvironment& env = GetNetEnvironment();
    env.SetSetting(0, 0, "SecondaryMarketProtocol", "UDP");
    env.SetSetting(0, 0, "SecondaryMarketAddressUDP", "239.18.0.5");
    env.SetSetting(0, 0, "SecondaryMarketCallDataUDP", "17651");
    env.SetSetting(0, 0, "LocalIPAddress", "127.0.0.1");
    CRecordingWnd ticker;
    gApp.RegisterWindow(58, &ticker);
    // Every datagram below is built with 8, one of these ids.
    uint8_t ids[] = {1, 8};
    CBroadcast bcast(1, ids);
    bcast.CreateHidden("RAZEVURO FO Broadcast", 3);
    ASSERT_TRUE(bcast.IsTransportOpen());
    testhost::CTestHost host;
    ASSERT_TRUE(host.Start({}));
    host.SetBroadcastDestination("239.18.0.5", 17651);
    ASSERT_TRUE(host.SendDatagram(testhost::BuildDatagram(8, {Msg(7202, 60, 7)}, true)));
    // The last argument of Msg is the marker, found at byte 40 of what arrives. The wait must
    // succeed before received[0] may be read.
    ASSERT_TRUE(WaitFor([&] { return !ticker.received.empty(); }));
    EXPECT_EQ(static_cast<uint8_t>(ticker.received[0].data[40]), 7);

    // The socket is bound to its group, and takes no group that only another socket joined.
    auto* udp = dynamic_cast<CUDP*>(bcast.GetTransport());
    ASSERT_NE(udp, nullptr);
    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    ASSERT_EQ(::getsockname(udp->GetSocket(), reinterpret_cast<sockaddr*>(&bound), &len), 0);
    EXPECT_EQ(bound.sin_addr.s_addr, ::inet_addr("239.18.0.5"));
    EXPECT_EQ(ntohs(bound.sin_port), 17651);
    // Linux sets this option to 1 by default, which lets a socket receive groups that other
    // sockets joined. Starting from -1 shows that the 0 came from the call.
    int all = -1;
    len = sizeof all;
    ASSERT_EQ(::getsockopt(udp->GetSocket(), IPPROTO_IP, IP_MULTICAST_ALL, &all, &len), 0);
    EXPECT_EQ(all, 0);
    // A neighbour on the same port that joins another group and takes unicast datagrams.
    const int neighbour = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(neighbour, 0);
    int on = 1;
    // The wildcard address overlaps the transport's bound address on this port, so the bind needs
    // address reuse on both sockets.
    ASSERT_EQ(::setsockopt(neighbour, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on), 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(17651);
    ASSERT_EQ(::bind(neighbour, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    ip_mreq req{};
    req.imr_multiaddr.s_addr = ::inet_addr("239.18.0.6");
    req.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::setsockopt(neighbour, IPPROTO_IP, IP_ADD_MEMBERSHIP, &req, sizeof req), 0);
    // Markers 9 and 10 go to the wrong destinations first and 8 to the right one last, so when 8
    // arrives the other two have had their chance.
    host.SetBroadcastDestination("239.18.0.6", 17651);
    ASSERT_TRUE(host.SendDatagram(testhost::BuildDatagram(8, {Msg(7202, 60, 9)}, true)));
    host.SetBroadcastDestination("127.0.0.1", 17651);
    ASSERT_TRUE(host.SendDatagram(testhost::BuildDatagram(8, {Msg(7202, 60, 10)}, true)));
    host.SetBroadcastDestination("239.18.0.5", 17651);
    ASSERT_TRUE(host.SendDatagram(testhost::BuildDatagram(8, {Msg(7202, 60, 8)}, true)));
    ASSERT_TRUE(WaitFor([&] { return ticker.received.size() >= 2; }));
    // A stray datagram could end the wait early, so late arrivals are let in before the list is
    // compared.
    Settle();
    std::vector<int> markers;
    for (const auto& r : ticker.received) markers.push_back(static_cast<uint8_t>(r.data[40]));
    EXPECT_EQ(markers, (std::vector<int>{7, 8}));
    ::close(neighbour);
}

TEST_F(MulticastInNamespace, JoinsTheGroup) {
    if (std::getenv(kChildVariable)) GTEST_SKIP();
    QProcess child;
    QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
    penv.insert(kChildVariable, "1");
    penv.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(penv);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The -r option maps the user to root in a new user namespace, which permits the interface
    // change, and -n gives the network namespace.
    child.start("unshare", {"-rn", QCoreApplication::applicationFilePath(), "--gtest_filter=MulticastInNamespace.Child"});
    if (!child.waitForStarted(5000)) GTEST_SKIP() << "unshare is not available";
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAll());
    if (!out.contains("NETNS-READY")) GTEST_SKIP() << "no network namespace here: " << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // A run whose only test was skipped also exits with 0, so the summary has to count one passed
    // test.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}
