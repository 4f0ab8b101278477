// zortco-testhost: the exchange simulator on loopback.
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <string>

#include "testhost/demomarket.h"
#include "testhost/hostmarket.h"
#include "testhost/masterfiles.h"
#include "testhost/terminalsettings.h"
#include "testhost/testhost.h"

namespace {

bool SplitHostPort(const QString& text, std::string& host, uint16_t& port) {
    int colon = text.lastIndexOf(':');
    if (colon <= 0) return false;
    bool ok = false;
    int p = text.mid(colon + 1).toInt(&ok);
    if (!ok || p < 0 || p > 65535) return false;
    host = text.left(colon).toStdString();
    port = static_cast<uint16_t>(p);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("zortco-testhost");
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Exchange simulator for ZORT-CO on loopback: accepts the terminal's interactive TCP connection\n"
        "(22-byte frames with sequence numbers and MD5 digests, send credit with transaction 15000)\n"
        "and sends the broadcast datagrams (stream id, packet count, LZO-packed or plain packets).\n"
        "With --xot it also serves both channels over X.25 over TCP (RFC 1613): a call to the\n"
        "interactive address 1100 carries one request or answer per packet sequence, a call to the\n"
        "broadcast address 2200 one datagram per packet sequence.\n"
        "It answers the logon's local-database download request 7300 from a generated market with what\n"
        "changed since the terminal's last update times.\n"
        "It answers the logon of the CO market from its user table.\n" +
        QString::fromStdString(testhost::DescribeLogonUsers()));
    parser.addHelpOption();
    QCommandLineOption listen("listen", "Interactive side, HOST:PORT (default 127.0.0.1:16500; port 0 picks one).",
                              "HOST:PORT", "127.0.0.1:16500");
    QCommandLineOption broadcast("broadcast",
                                 "Destination of broadcast datagrams, HOST:PORT (default 127.0.0.1:16600).",
                                 "HOST:PORT", "127.0.0.1:16600");
    QCommandLineOption credit("credit",
                              "Send credit granted on connecting and after each request consumed (default 100).",
                              "N", "100");
    QCommandLineOption xot("xot", "Also accept X.25 over TCP (XOT) calls on HOST:PORT (port 0 picks one).",
                           "HOST:PORT");
    QCommandLineOption settings("terminal-settings",
                                "Also write the settings of a terminal that talks to this host into the settings "
                                "store of $ZORTCO_HOME (configuration \"TESTHOST\" of market CO), and its empty "
                                "local databases.");
    parser.addOption(listen);
    parser.addOption(broadcast);
    parser.addOption(credit);
    parser.addOption(xot);
    QCommandLineOption masters("master-files",
                               "Also write the master files of a generated market (contracts, combination "
                               "contracts, participants, securities) into DIR, for the terminal's upload.",
                               "DIR");
    QCommandLineOption demo("demo",
                            "Run the generated market as an exchange does, for a person at the terminal: the "
                            "market-status broadcasts of the open, then trades, prices and index values until "
                            "the host ends. Without it the host sends only what it is asked to (the tests' host).");
    QCommandLineOption demoInterval("demo-interval", "Milliseconds between two ticks of --demo (default 500).", "MS",
                                    "500");
    parser.addOption(settings);
    parser.addOption(masters);
    parser.addOption(demo);
    parser.addOption(demoInterval);
    parser.process(app);

    testhost::HostOptions options;
    if (!SplitHostPort(parser.value(listen), options.listenHost, options.listenPort)) {
        std::fprintf(stderr, "zortco-testhost: --listen wants HOST:PORT\n");
        return 2;
    }
    if (!SplitHostPort(parser.value(broadcast), options.broadcastHost, options.broadcastPort)) {
        std::fprintf(stderr, "zortco-testhost: --broadcast wants HOST:PORT\n");
        return 2;
    }
    bool ok = false;
    const int n = parser.value(credit).toInt(&ok);
    if (!ok || n < 0 || n > 32767) {
        std::fprintf(stderr, "zortco-testhost: --credit wants a number from 0 to 32767\n");
        return 2;
    }
    options.credit = static_cast<int16_t>(n);
    if (parser.isSet(xot)) {
        options.xot = true;
        if (!SplitHostPort(parser.value(xot), options.xotHost, options.xotPort)) {
            std::fprintf(stderr, "zortco-testhost: --xot wants HOST:PORT\n");
            return 2;
        }
    }

    testhost::CTestHost host;
    host.SetLogWriter([](const std::string& line) {
        std::fprintf(stderr, "zortco-testhost: %s\n", line.c_str());
        std::fflush(stderr);
    });
    if (!host.Start(options)) {
        std::fprintf(stderr, "zortco-testhost: cannot listen on %s: %s\n", qPrintable(parser.value(listen)),
                     host.Error().c_str());
        return 1;
    }
    const testhost::HostMarket market = testhost::BuildHostMarket(testhost::MarketSpec{});
    host.SetMarket(market);
    const std::string xotServer =
        options.xot ? options.xotHost + ":" + std::to_string(static_cast<unsigned>(host.XotPort())) : std::string();
    if (parser.isSet(settings) &&
        (!testhost::WriteTerminalSettings(options.listenHost, host.Port(), options.broadcastHost,
                                          options.broadcastPort, xotServer, options.xotInteractiveAddress,
                                          options.xotBroadcastAddress) ||
         !testhost::WriteTerminalDatabases())) {
        std::fprintf(stderr, "zortco-testhost: cannot write the terminal's settings\n");
        return 1;
    }
    if (parser.isSet(masters)) {
        const testhost::MarketSpec spec;
        if (!testhost::WriteMasterFiles(parser.value(masters).toStdString(), testhost::GenerateMarket(spec), spec)) {
            std::fprintf(stderr, "zortco-testhost: cannot write the master files\n");
            return 1;
        }
    }
    std::unique_ptr<testhost::CDemoMarket> demoMarket;
    if (parser.isSet(demo)) {
        const int interval = parser.value(demoInterval).toInt(&ok);
        if (!ok || interval < 10) {
            std::fprintf(stderr, "zortco-testhost: --demo-interval wants milliseconds, 10 or more\n");
            return 2;
        }
        demoMarket = std::make_unique<testhost::CDemoMarket>(market);
        demoMarket->Start(host, interval);
    }
    std::printf("listening on %s:%u\n", options.listenHost.c_str(), static_cast<unsigned>(host.Port()));
    if (options.xot) std::printf("XOT on %s\n", xotServer.c_str());
    if (const testhost::LogonUserSeed* dealer = testhost::DemoDealer())
        std::printf("dealer: user %d  member %s  password %s\n", dealer->userId, dealer->memberId, dealer->password);
    std::fflush(stdout);
    return app.exec();
}
