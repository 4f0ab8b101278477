// The terminal program as a dealer starts it: one copy at a time.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QFile>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QTemporaryDir>

#include <QImage>

#include <algorithm>

#include "platform/instance.h"
#include "platform/registry.h"
#include "platform/x25packet.h"
#include "testhost/terminalsettings.h"

namespace {

QProcessEnvironment TerminalEnv(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZORTCO_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZORTCO_MSGBOX", "print");  // boxes answered on stderr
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

    QProcess second;
    second.setProcessEnvironment(TerminalEnv(home.path()));
    second.start(ZORTCO_APP_PATH, {});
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

TEST(Startup, AFirstStartWritesTheDefaultsAndEndsAfterTheConfigurationStep) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess terminal;
    terminal.setProcessEnvironment(TerminalEnv(home.path()));
    terminal.start(ZORTCO_APP_PATH, {});
    ASSERT_TRUE(terminal.waitForFinished(60000));
    EXPECT_EQ(terminal.exitCode(), 0);
    EXPECT_NE(terminal.readAllStandardError().indexOf("message box [System Configuration]"), -1);
    QFile settings(home.path() + "/config/registry.ini");
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_NE(settings.readAll().indexOf("\"CODefault\"=sz:\"\""), -1);
}

TEST(Startup, TheScreenshotModeWritesAPictureOfTheFrame) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    WriteSettings(home.path());
    QProcessEnvironment env = TerminalEnv(home.path());
    const QString picture = home.path() + "/panes.png";
    env.insert("ZORTCO_SCREENSHOT", picture);
    env.insert("ZORTCO_SCREENSHOT_STATE", "panes");
    QProcess terminal;
    terminal.setProcessEnvironment(env);
    terminal.start(ZORTCO_APP_PATH, {});
    ASSERT_TRUE(terminal.waitForFinished(60000));
    EXPECT_EQ(terminal.exitCode(), 0) << terminal.readAllStandardError().toStdString();
    const QImage image(picture);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 600);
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
    // A free loopback port for the broadcast feed.
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 feed = probe.localPort();
    probe.close();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("ZORTCO_HOME", home.path().toUtf8());
    platform::ResetRegistryForTests();
    ASSERT_EQ(testhost::WriteTerminalSettings("127.0.0.1", 1, "127.0.0.1", feed), 1);
    platform::ResetRegistryForTests();
    qunsetenv("ZORTCO_HOME");

    // The worker threads made the channels from the settings; the broadcast circuit reported
    // ready and the frame made the logon window, whose picture is taken once its frame shows.
    QProcessEnvironment env = TerminalEnv(home.path());
    const QString picture = home.path() + "/logon.png";
    env.insert("ZORTCO_SCREENSHOT", picture);
    env.insert("ZORTCO_SCREENSHOT_STATE", "logon");
    QProcess terminal;
    terminal.setProcessEnvironment(env);
    terminal.start(ZORTCO_APP_PATH, {});
    ASSERT_TRUE(terminal.waitForFinished(120000));
    EXPECT_EQ(terminal.exitCode(), 0) << terminal.readAllStandardError().toStdString();
    EXPECT_FALSE(QImage(picture).isNull());
}

TEST(Startup, ADealerTypesALogonInTheLogonWindowAndTheTerminalLogsOnToTheTestHost) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The test host writes the settings and empty databases of a terminal that talks to it.
    QProcess host;
    QProcessEnvironment hostEnv = QProcessEnvironment::systemEnvironment();
    hostEnv.insert("ZORTCO_HOME", home.path());
    host.setProcessEnvironment(hostEnv);
    host.start(ZORTCO_TESTHOST_PATH, {"--listen", "127.0.0.1:0", "--broadcast", "127.0.0.1:0", "--terminal-settings"});
    ASSERT_TRUE(host.waitForStarted(kStartDeadlineMs));
    const QByteArray out = ReadHostOutputUntil(host, [](const QByteArray& o) { return o.contains("listening on"); });
    ASSERT_TRUE(out.contains("listening on")) << out.toStdString();

    QProcessEnvironment env = TerminalEnv(home.path());
    const QString picture = home.path() + "/loggedon.png";
    env.insert("ZORTCO_SCREENSHOT", picture);
    env.insert("ZORTCO_SCREENSHOT_STATE", "loggedon");
    env.insert("ZORTCO_SCREENSHOT_LOGON", "25 M0001 Deal@025");  // a user `zortco-testhost --help` lists
    QProcess terminal;
    terminal.setProcessEnvironment(env);
    terminal.start(ZORTCO_APP_PATH, {});
    ASSERT_TRUE(terminal.waitForFinished(180000));
    const std::string err = terminal.readAllStandardError().toStdString();
    EXPECT_EQ(terminal.exitCode(), 0) << err;
    EXPECT_EQ(err.find("the logon did not complete"), std::string::npos) << err;
    // The windows this version does not have yet cost the dealer no box at the logon.
    EXPECT_EQ(err.find("not available in this version"), std::string::npos) << err;
    EXPECT_FALSE(QImage(picture).isNull());
    host.kill();
    host.waitForFinished(10000);
}
