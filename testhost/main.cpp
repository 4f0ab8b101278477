// zortco-testhost: the exchange simulator on loopback.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>

namespace {

bool SplitHostPort(const QString& text, QHostAddress& host, quint16& port) {
    int colon = text.lastIndexOf(':');
    if (colon <= 0) {
        return false;
    }
    bool ok = false;
    int p = text.mid(colon + 1).toInt(&ok);
    if (!ok || p < 0 || p > 65535 || !host.setAddress(text.left(colon))) {
        return false;
    }
    port = static_cast<quint16>(p);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("zortco-testhost");
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Exchange simulator for ZORT-CO on loopback: accepts the terminal's interactive connection\n"
        "and sends the broadcast datagrams.");
    parser.addHelpOption();
    QCommandLineOption listen("listen", "Interactive side, HOST:PORT (default 127.0.0.1:16500; port 0 picks one).",
                              "HOST:PORT", "127.0.0.1:16500");
    QCommandLineOption broadcast("broadcast", "Destination of broadcast datagrams, HOST:PORT (default 127.0.0.1:16600).",
                                 "HOST:PORT", "127.0.0.1:16600");
    parser.addOption(listen);
    parser.addOption(broadcast);
    parser.process(app);

    QHostAddress host;
    quint16 port = 0;
    if (!SplitHostPort(parser.value(listen), host, port)) {
        std::fprintf(stderr, "zortco-testhost: --listen wants HOST:PORT\n");
        return 2;
    }
    QHostAddress bhost;
    quint16 bport = 0;
    if (!SplitHostPort(parser.value(broadcast), bhost, bport)) {
        std::fprintf(stderr, "zortco-testhost: --broadcast wants HOST:PORT\n");
        return 2;
    }
    QTcpServer server;
    if (!server.listen(host, port)) {
        std::fprintf(stderr, "zortco-testhost: cannot listen on %s: %s\n", qPrintable(parser.value(listen)),
                     qPrintable(server.errorString()));
        return 1;
    }
    // Until the interactive side exists, a connection is accepted and closed.
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        while (QTcpSocket* s = server.nextPendingConnection()) {
            s->close();
            s->deleteLater();
        }
    });
    std::printf("listening on %s:%u\n", qPrintable(server.serverAddress().toString()), server.serverPort());
    std::fflush(stdout);
    return app.exec();
}
