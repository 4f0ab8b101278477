// The terminal program as a dealer starts it: one copy at a time.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QTemporaryDir>

#include <QImage>

#include <algorithm>
#include <set>
#include <vector>

#include <lzo/lzo1x.h>

#include "platform/instance.h"
#include "platform/registry.h"
#include "platform/x25packet.h"
#include "core/utility.h"
#include "session/appregistry.h"
#include "session/config.h"
#include "testhost/masterfiles.h"
#include "testhost/terminalsettings.h"

namespace {

// The terminal's start-up built with every box answered on stderr (test equipment), beside the
// terminal program.
QString ScriptedTerminalPath() { return QFileInfo(ZORTCO_APP_PATH).dir().filePath("zortco-scripted"); }

QProcessEnvironment TerminalEnv(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZORTCO_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// A deadline against a hang, not a timed assertion: a sanitizer build of the test host or the
// terminal on a loaded machine may take many seconds to start.
constexpr int kStartDeadlineMs = 60000;

// The test host's standard output, read until done(output) holds (its readiness line) or the
// deadline passes, however the output arrives in pieces.
template <typename Done>
QByteArray ReadHostOutputUntil(QProcess& host, Done done) {
    QDeadlineTimer deadline(kStartDeadlineMs);
    QByteArray out;
    while (!done(out) && !deadline.hasExpired() &&
           host.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
        out += host.readAllStandardOutput();
    return out;
}

// Settings of a terminal that talks to a test host, written into the run-time folder home.
void WriteSettings(const QString& home) {
    qputenv("ZORTCO_HOME", home.toUtf8());
    platform::ResetRegistryForTests();
    ASSERT_EQ(testhost::WriteTerminalSettings("127.0.0.1", 16500, "127.0.0.1", 16600), 1);
    platform::ResetRegistryForTests();
    qunsetenv("ZORTCO_HOME");
}

TEST(Startup, SecondCopyIsRefusedAndTheFirstKeepsRunning) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    WriteSettings(home.path());
    QProcess first;
    first.setProcessEnvironment(TerminalEnv(home.path()));
    first.start(ZORTCO_APP_PATH, {});
    ASSERT_TRUE(first.waitForStarted(kStartDeadlineMs));

    // Wait until the first copy holds the lock.
    qputenv("ZORTCO_HOME", home.path().toUtf8());
    bool held = false;
    for (int i = 0; i < 400 && !held; ++i) {
        held = platform::IsInstanceRunning();
        if (!held) {
            first.waitForFinished(50);
        }
    }
    ASSERT_TRUE(held);

    // The second copy's box is answered on stderr: the scripted build of the same start-up.
    QProcess second;
    second.setProcessEnvironment(TerminalEnv(home.path()));
    second.start(ScriptedTerminalPath(), {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_NE(second.readAllStandardError().indexOf("APPLICATION ALREADY RUNNING"), -1);

    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(10000);
    // The kernel drops the lock of a killed terminal.
    EXPECT_FALSE(platform::IsInstanceRunning());
    qunsetenv("ZORTCO_HOME");
}

TEST(Startup, AFirstStartWritesTheDefaultsAndWaitsInTheConfigurationSheet) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess terminal;
    terminal.setProcessEnvironment(TerminalEnv(home.path()));
    terminal.start(ScriptedTerminalPath(), {});
    ASSERT_TRUE(terminal.waitForStarted(kStartDeadlineMs));
    // The default tree is written before the sheet opens; the sheet then waits for the dealer.
    QFile settings(home.path() + "/config/registry.ini");
    bool written = false;
    QDeadlineTimer deadline(kStartDeadlineMs);
    while (!written && !deadline.hasExpired() && terminal.state() == QProcess::Running) {
        terminal.waitForFinished(100);
        if (settings.open(QIODevice::ReadOnly)) {
            written = settings.readAll().indexOf("\"CODefault\"=sz:\"\"") != -1;
            settings.close();
        }
    }
    EXPECT_TRUE(written);
    EXPECT_EQ(terminal.state(), QProcess::Running);
    // No box stood in for the sheet.
    EXPECT_EQ(terminal.readAllStandardError().indexOf("message box ["), -1);
    terminal.kill();
    terminal.waitForFinished(10000);
}

// The pictures come from test equipment that builds the terminal's start-up a second time; the
// terminal itself holds no picture-making, and answers no message box by itself (an order's
// confirmation included): the scripted runs' answers are the test equipment's.
TEST(Startup, ThePictureMakerWritesAPictureAndTheTerminalHoldsNoneOfIt) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString picture = home.path() + "/frame.png";
    QProcess shot;
    shot.setProcessEnvironment(TerminalEnv(home.path()));
    shot.start(ZORTCO_SCREENSHOT_PATH, {"frame", picture});
    ASSERT_TRUE(shot.waitForFinished(60000));
    EXPECT_EQ(shot.exitCode(), 0) << shot.readAllStandardError().toStdString();
    const QImage image(picture);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 600);

    QProcess unknown;
    unknown.setProcessEnvironment(TerminalEnv(home.path()));
    unknown.start(ZORTCO_SCREENSHOT_PATH, {"nosuch", picture});
    ASSERT_TRUE(unknown.waitForFinished(60000));
    EXPECT_EQ(unknown.exitCode(), 2);
    EXPECT_NE(unknown.readAllStandardError().indexOf("messages"), -1);  // the states are listed

    QFile terminal(ZORTCO_APP_PATH);
    ASSERT_TRUE(terminal.open(QIODevice::ReadOnly));
    const QByteArray program = terminal.readAll();
    for (const char* staging : {"ZORTCO_SCREENSHOT", "zortco-screenshot", "Grid demonstration", "ZORTCO_MSGBOX", "message box ["})
        EXPECT_EQ(program.indexOf(staging), -1) << staging;
}

TEST(Startup, TestHostAnnouncesItsAddress) {
    QProcess host;
    host.start(ZORTCO_TESTHOST_PATH, {"--listen", "127.0.0.1:0", "--broadcast", "127.0.0.1:0"});
    ASSERT_TRUE(host.waitForStarted(kStartDeadlineMs));
    const QByteArray out = ReadHostOutputUntil(host, [](const QByteArray& o) { return o.contains('\n'); });
    const QByteArray line = out.left(out.indexOf('\n') + 1);
    EXPECT_TRUE(line.startsWith("listening on 127.0.0.1:")) << line.toStdString();
    host.kill();
    host.waitForFinished(10000);
}

// With --chart-port the test host serves chart data beside the exchange and names the service
// in the terminal's settings it writes.
TEST(Startup, TestHostServesChartDataAndNamesItInTheTerminalsSettings) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess host;
    host.setProcessEnvironment(TerminalEnv(home.path()));
    host.start(ZORTCO_TESTHOST_PATH, {"--listen", "127.0.0.1:0", "--broadcast", "127.0.0.1:0", "--chart-port", "0",
                                      "--terminal-settings"});
    ASSERT_TRUE(host.waitForStarted(kStartDeadlineMs));
    const QByteArray out = ReadHostOutputUntil(host, [](const QByteArray& o) { return o.contains("chart data on"); });
    const int at = out.indexOf("chart data on 127.0.0.1:");
    ASSERT_NE(at, -1) << out.toStdString();
    const QByteArray line = out.mid(at, out.indexOf('\n', at) - at);
    const quint16 port = static_cast<quint16>(line.mid(line.lastIndexOf(':') + 1).toUInt());
    ASSERT_NE(port, 0);

    // An intraday request of a token the service does not know: one block, status 2.
    QTcpSocket chart;
    chart.connectToHost("127.0.0.1", port);
    ASSERT_TRUE(chart.waitForConnected(10000));
    QByteArray request(58, '\0');
    request[0] = 7;
    request[2] = static_cast<char>(0x3F);
    request[3] = static_cast<char>(0x42);
    request[4] = static_cast<char>(0x0F);  // token 999999, little-endian
    chart.write(request);
    QByteArray reply;
    QDeadlineTimer deadline(10000);
    while (reply.size() < 1024 && !deadline.hasExpired() && chart.waitForReadyRead(1000)) reply += chart.readAll();
    ASSERT_EQ(reply.size(), 1024);
    EXPECT_EQ(reply[0], 7);
    EXPECT_EQ(reply[6], 0);
    EXPECT_EQ(reply[11], 2);
    host.kill();
    host.waitForFinished(10000);

    qputenv("ZORTCO_HOME", home.path().toUtf8());
    platform::ResetRegistryForTests();
    CONFIG_RECORD record{};
    EXPECT_EQ(CAppRegistry().ReadConnectionSettings(record, "TESTHOST"), 1);
    EXPECT_EQ(GetConfigField(record, *FindConfigField("QMZIPAddress")), "127.0.0.1");
    EXPECT_EQ(GetConfigField(record, *FindConfigField("QMZPort")), std::to_string(port));
    platform::ResetRegistryForTests();
    qunsetenv("ZORTCO_HOME");
}

TEST(Startup, TestHostAnswersXotCallsOnItsOwnPort) {
    QProcess host;
    host.start(ZORTCO_TESTHOST_PATH, {"--listen", "127.0.0.1:0", "--broadcast", "127.0.0.1:0", "--xot", "127.0.0.1:0"});
    ASSERT_TRUE(host.waitForStarted(kStartDeadlineMs));
    const QByteArray out = ReadHostOutputUntil(host, [](const QByteArray& o) { return o.count('\n') >= 2; });
    const QList<QByteArray> lines = out.split('\n');
    ASSERT_GE(lines.size(), 2);
    ASSERT_TRUE(lines[1].startsWith("XOT on 127.0.0.1:")) << lines[1].toStdString();
    const quint16 port = static_cast<quint16>(lines[1].mid(lines[1].lastIndexOf(':') + 1).toUInt());

    // A call to the broadcast address is accepted with the flow-control values it proposed.
    QTcpSocket xot;
    xot.connectToHost("127.0.0.1", port);
    ASSERT_TRUE(xot.waitForConnected(10000));
    const x25::Bytes call = x25::FrameXot(x25::BuildCallRequest(1, {"2200", "4711", 256, 3, {}}));
    xot.write(reinterpret_cast<const char*>(call.data()), static_cast<qint64>(call.size()));
    x25::XotReader reader;
    x25::Bytes packet;
    while (reader.Next(&packet, nullptr) == x25::XotReader::Result::NeedMore && xot.waitForReadyRead(10000)) {
        const QByteArray got = xot.readAll();
        reader.Append(reinterpret_cast<const uint8_t*>(got.data()), static_cast<size_t>(got.size()));
    }
    x25::Packet accepted;
    ASSERT_TRUE(x25::DecodePacket(packet.data(), packet.size(), &accepted, nullptr));
    EXPECT_EQ(accepted.kind, x25::Kind::CallAccepted);
    EXPECT_EQ(accepted.packetSizeFromCalling, 256);
    EXPECT_EQ(accepted.windowFromCalling, 3);
    host.kill();
    host.waitForFinished(10000);
}

}  // namespace

TEST(Startup, TheTerminalOpensItsBroadcastChannelAndShowsTheLogonWindow) {
    // The worker threads made the channels from the settings; the broadcast circuit reported
    // ready and the frame made the logon window, whose picture is taken once its frame shows.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString picture = home.path() + "/logon.png";
    QProcess terminal;
    terminal.setProcessEnvironment(TerminalEnv(home.path()));
    terminal.start(ZORTCO_SCREENSHOT_PATH, {"logon", picture});
    ASSERT_TRUE(terminal.waitForFinished(120000));
    EXPECT_EQ(terminal.exitCode(), 0) << terminal.readAllStandardError().toStdString();
    EXPECT_FALSE(QImage(picture).isNull());
}

TEST(Startup, ADealerTypesALogonInTheLogonWindowAndTheTerminalLogsOnToTheTestHost) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = TerminalEnv(home.path());
    const QString picture = home.path() + "/loggedon.png";
    env.insert("ZORTCO_SCREENSHOT_LOGON", "25 M0001 Deal@025");  // a user `zortco-testhost --help` lists
    QProcess terminal;
    terminal.setProcessEnvironment(env);
    terminal.start(ZORTCO_SCREENSHOT_PATH, {"loggedon", picture});
    ASSERT_TRUE(terminal.waitForFinished(180000));
    const std::string err = terminal.readAllStandardError().toStdString();
    EXPECT_EQ(terminal.exitCode(), 0) << err;
    EXPECT_EQ(err.find("the logon did not complete"), std::string::npos) << err;
    // The windows this version does not have yet cost the dealer no box at the logon: the
    // application log names them.
    EXPECT_EQ(err.find("not available in this version"), std::string::npos) << err;
    EXPECT_FALSE(QImage(picture).isNull());
}

namespace {

// The host messages of a broadcast datagram: stream id, packet count, then per packet a length
// (0: stored) and the LZO-packed or plain 8-byte prefix and message.
std::vector<QByteArray> MessagesOf(const QByteArray& datagram) {
    std::vector<QByteArray> out;
    if (datagram.size() < 4) return out;
    const auto* d = reinterpret_cast<const uint8_t*>(datagram.constData());
    const int count = (d[2] << 8) | d[3];
    size_t at = 4;
    const size_t size = static_cast<size_t>(datagram.size());
    for (int i = 0; i < count && at + 2 <= size; ++i) {
        const size_t len = static_cast<size_t>((d[at] << 8) | d[at + 1]);
        at += 2;
        std::vector<uint8_t> packet(4096);
        lzo_uint got = packet.size();
        if (len == 0 || at + len > size ||
            lzo1x_decompress_safe(d + at, len, packet.data(), &got, nullptr) != LZO_E_OK || got < 48)
            return out;
        out.emplace_back(reinterpret_cast<const char*>(packet.data()) + 8, static_cast<qsizetype>(got - 8));
        at += len;
    }
    return out;
}

int16_t Code(const QByteArray& m) { return static_cast<int16_t>((static_cast<uint8_t>(m[10]) << 8) | static_cast<uint8_t>(m[11])); }
int32_t Int32At(const QByteArray& m, int at) {
    const auto* p = reinterpret_cast<const uint8_t*>(m.constData() + at);
    return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
}

}  // namespace

// Under scripts/run the test host runs its market: the open's statuses, then prices, trades and
// index values of the generated contracts, tick after tick. Without --demo it stays quiet.
TEST(Startup, TheDemoHostSendsALivingMarketAndTheTestsHostStaysQuiet) {
    ASSERT_EQ(lzo_init(), LZO_E_OK);
    for (const bool demo : {false, true}) {
        QUdpSocket feed;
        ASSERT_TRUE(feed.bind(QHostAddress::LocalHost, 0));
        QStringList args{"--listen", "127.0.0.1:0", "--broadcast", QString("127.0.0.1:%1").arg(feed.localPort())};
        if (demo) args << "--demo" << "--demo-interval" << "50";
        QProcess host;
        host.start(ZORTCO_TESTHOST_PATH, args);
        ASSERT_TRUE(host.waitForStarted(kStartDeadlineMs));
        const QByteArray out = ReadHostOutputUntil(host, [](const QByteArray& o) { return o.contains("contract:"); });
        EXPECT_TRUE(out.contains("dealer: user 25  member M0001  password Deal@025")) << out.toStdString();
        // And a contract to type into a watch row: the market's first index future, 30 days ahead.
        char expiry[16] = {};
        CUtility::SecondsToDateText(testhost::ExpiryAhead(30), expiry);
        EXPECT_TRUE(out.contains(QByteArray("contract: instrument FUTIDX  symbol ALPHA  expiry ") + expiry + "\n"))
            << out.toStdString();

        std::vector<QByteArray> messages;
        int datagrams = 0;
        QDeadlineTimer deadline(demo ? kStartDeadlineMs : 1500);
        std::set<int16_t> codes;
        // The open, prices, trades and index values.
        const std::set<int16_t> living = {6511, 7202, 7208, 7213};
        const auto seenAll = [&] {
            return std::includes(codes.begin(), codes.end(), living.begin(), living.end());
        };
        while (!deadline.hasExpired() && !seenAll()) {
            if (!feed.hasPendingDatagrams() && !feed.waitForReadyRead(100)) continue;
            QByteArray d(static_cast<qsizetype>(feed.pendingDatagramSize()), 0);
            feed.readDatagram(d.data(), d.size());
            ++datagrams;
            for (const QByteArray& m : MessagesOf(d)) {
                codes.insert(Code(m));
                messages.push_back(m);
            }
        }
        host.kill();
        host.waitForFinished(10000);
        if (!demo) {
            EXPECT_EQ(datagrams, 0);
            continue;
        }
        EXPECT_TRUE(seenAll());
        // Besides: the watch of every contract (7201), the market by aggregate's two broadcasts and
        // the main index's points (1201).
        const std::set<int16_t> besides = {1201, 7201, 7215, 7216};
        for (int16_t code : codes) EXPECT_TRUE(living.count(code) == 1 || besides.count(code) == 1) << code;
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(Code(messages.front()), 6511);  // the open comes first
        for (const QByteArray& m : messages) {
            if (Code(m) == 7208) {
                EXPECT_GE(Int32At(m, 42), 1001);  // a generated future or option
                EXPECT_GT(Int32At(m, 42 + 60), 0);  // a bid the market makers rest in the book
            } else if (Code(m) == 7213) {
                const int32_t index = Int32At(m, 40);  // a generated index or the chain family's
                EXPECT_TRUE(index == 1 || index == 2 || index == 41) << index;
                EXPECT_GT(Int32At(m, 52), 0);
            }
        }
    }
}
