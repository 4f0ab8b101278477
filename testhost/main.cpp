// zortco-testhost: the exchange simulator on loopback.
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <string>

#include "core/utility.h"
#include "testhost/chartservice.h"
#include "testhost/demomarket.h"
#include "testhost/hostmarket.h"
#include "testhost/masterfiles.h"
#include "testhost/orderbook.h"
#include "testhost/orderdesk.h"
#include "testhost/terminalsettings.h"
#include "testhost/testhost.h"

namespace {

// The split is at the last colon, so a host that has colons of its own keeps them: "::1:16500"
// gives host "::1" and port 16500. Text without a colon, or with its last one at the very start,
// fails, so a host taken from here is never empty. Port 0 passes, for the sides where the system
// picks the port. The host text is not checked further, and host and port are written only when
// the whole text is good.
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

// The steps keep a strict order: the options are parsed, the host is scripted and then started, it
// gets its market, and only then come the parts that need its bound ports. The ready lines on
// stdout come last, before the event loop. An option value that is out of form returns 2; a
// service that cannot start or files that cannot be written return 1, as does a bad --chart-port.
int main(int argc, char** argv) {
    // The application object has to exist before parser.process(app), which reads the arguments
    // through it, and it must live until app.exec returns.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("zortco-testhost");
    QCommandLineParser parser;
    // The adjacent literals are joined into one before the + applies, so the user table's text is
    // appended once, at the very end. The line breaks are part of the text: a new line of help
    // needs its own \n. Whoever changes what the host answers has to change this text by hand,
    // except for the users, which are described at run time.
    parser.setApplicationDescription(
        "Exchange simulator for ZORT-CO on loopback: accepts the terminal's interactive TCP connection\n"
        "(22-byte frames with sequence numbers and MD5 digests, send credit with transaction 15000)\n"
        "and sends the broadcast datagrams (stream id, packet count, LZO-packed or plain packets).\n"
        "With --xot it also serves both channels over X.25 over TCP (RFC 1613): a call to the\n"
        "interactive address 1100 carries one request or answer per packet sequence, a call to the\n"
        "broadcast address 2200 one datagram per packet sequence.\n"
        "It answers the logon's local-database download request 7300 from a generated market with what\n"
        "changed since the terminal's last update times.\n"
        "It answers the logon of the CO market from its user table.\n"
        "It answers the signed-on user's order requests (new 2000, 2020, 2080, 2006, 2010, 2004; modify\n"
        "2040; cancel 2070) from order books per contract: the echo, then 2073, 2074, 2075 or a refusal\n"
        "(2231, 2042, 2072), trades by price and time (2222 to each side), stop-loss triggers (2212) and\n"
        "freezes (2170, then 2171 or 2173). Request numbers that repeat or fall are reported on stderr.\n"
        "Auction orders (book 7, the auction number in the good-till field) are confirmed and held; when\n"
        "an auction closes (a test's call), its orders of one token trade with each other at the earlier\n"
        "order's price, a 2222 of book '7' with the auction number at 92 to each side.\n"
        "It answers the order inquiries 1710 and 1720 with the order (1711, 1721; a spread or\n"
        "combination order: 1723, 1725), the trade inquiry 1700 with the trade (1701), the auction\n"
        "details request 1740 with an auction of --auction (1741), the quick-cancel preview 1730 with\n"
        "the counts of the orders its criteria select (1731) and the quick cancellation 2060 with 2061\n"
        "and a 2075 per order (or 2072 when none matches), within the user's branch and user scope.\n"
        "The outstanding-orders inquiry 1040 is answered with 1041 from the books: the open orders of the\n"
        "token that pass its book, open/close, member, branch, user and account (zeros and blanks select\n"
        "all), at most four a side, best price first, then time and order number, with the market\n"
        "statuses and the totals of every matching order. A side's cursor (price, time, order number of\n"
        "a row shown) pages on after it for 'D' and back before it for 'U' (the first four when fewer\n"
        "lie before); 'E' gives the last four, 'H' and ' ' the first four. An entry's tag at 24 is its\n"
        "book type. A dealer sees his own orders, a branch manager his branch, corporate managers,\n"
        "CONTROL and INQUIRY users the member's; other requests and unknown tokens get an error.\n"
        "The activity log inquiry 1050 is answered with 1051 from what the host sent about the token's\n"
        "orders: entries (\"  \"), modifications (\"OM\"), cancellations (\"OC\"), trades (\"B \", \"S \") and their\n"
        "modifications (\"TM\") and cancellations (\"TC\"), ranked by order number, time, kind and trade\n"
        "number and paged four at a time: 'H' the first four, 'D' the four after the continuation\n"
        "(the order number at body 30 and the host's 8-byte key at 38 of the row paged from), 'U' the\n"
        "four before it (the first four when fewer lie before), 'E' the last four. Filtered by book,\n"
        "member, branch and user within the asker's scope, by account (\"ALL\", \"ALL CLIENT\" the clients, the\n"
        "member code its own, or one account) and by position; 74-byte records with a buy's prices\n"
        "negated and the flags word low byte first. Unknown tokens and users out of scope get an error.\n"
        "The previous-trades inquiry 1060 is answered with 1061 from the trades (2222) of the token and\n"
        "market type the asker may see: a dealer his own, a branch manager his branch's, a corporate\n"
        "manager or a CONTROL user the member's (the member at 46 must be the asker's); the branch at 52\n"
        "and the user at 54 narrow that and never widen it (beyond it: error 16148 with its text at 54).\n"
        "Filters: the account at 58 (\"ALL\", \"ALL CLIENT\" without the member's own account), open/close\n"
        "at 87, cover/uncover at 89, start and end time. Buys before sells, each by time and fill number,\n"
        "four a page, each record with its row key at 26 (time and fill number); 'D' and 'U' page after\n"
        "and before the row of the key at 78 and the side at 86 (blanks: from the top), 'E' the last\n"
        "four, 'H' and ' ' the first; none past either end. With the token's status, last trade, traded\n"
        "quantity and the totals of every passing trade (values: turnover in hundredths, with the\n"
        "contract's multiplier). 1140 is answered with 1141 (62 bytes) from the\n"
        "token's market data.\n"
        "Spread and combination orders (2100, 2102, 2104; 480 bytes) are echoed and confirmed (2124 to\n"
        "2126) or refused at a leg's freeze quantity (2154 to 2156, error 16606), IOC ones cancelled\n"
        "whole; 2118 modifies a kept order (2119, 2136 to 2138), 2106 cancels it (2130 to 2132).\n"
        "It answers the market watch's refresh request 1130 (44 bytes: 16-bit token; 46 bytes: 32-bit token)\n"
        "with 1131 from its books, trades and open interest; a token it does not know gets error 16012.\n"
        "It answers the depth requests from its books: market by price 1020 with 1021 (five price levels\n"
        "a side, the last trade, totals, high and low), market by order 1010 with 1011 (the ten best\n"
        "orders with their all-or-none and minimum-fill terms, and the auction block), spread depth 1022\n"
        "with 1023 from the leg pair's spread book; an unknown token gets error 16012 and an empty book\n"
        "16273, with the text at 54. Header bytes 8-9 of 1010 and 1020 other than the first two letters\n"
        "of the contract's symbol are reported on stderr.\n"
        "It answers the market-by-aggregate requests from its books: 1680 and 1682 with 1681 and 1683 (per\n"
        "level of each side the cumulative quantity, WAP, value and impact cost against the mid price),\n"
        "1684, 1686 and 1688 with 1685, 1687 and 1689 (the first level whose cumulative quantity, value or\n"
        "WAP reaches the target). Options are not aggregated (error 17036); a book thinner than five\n"
        "levels, or a target no level reaches, gets 17037 with the rows it has. The most active contracts\n"
        "1070 are answered with 1071 from the day's trades, the largest traded value first, ten a message.\n"
        "The exchange's portfolios (none here) answer 1775 with 1776 pages of the records changed since\n"
        "the time asked, 'N' at 42 on the last; while it holds one, 1601 carries 'Y' at byte 64.\n"
        "It keeps per user three trade permissions, each with a stamp that changes at every change:\n"
        "trade modification and trade cancellation (5277/5278 and 5738/5739, kind \"TX\" at 8 for\n"
        "cancellation) and COL (5298/5299, 5744/5745); a change refused gets 16070 (no change), 16273\n"
        "(no such user), 16684 (not the member's corporate manager) or 16104 (a stale stamp). A trade\n"
        "request 5445 (5440) of a user whose modification (cancellation) is disabled gets its echo and\n"
        "2288 (2286) with 17048.\n" +
        QString::fromStdString(testhost::DescribeLogonUsers()));
    // With this option process() prints the description and ends the program, so --help never
    // opens a socket.
    parser.addHelpOption();
    // The default goes through the same SplitHostPort as a given value, so the code below need not
    // ask whether the option was set. The same holds for the broadcast and credit options.
    QCommandLineOption listen("listen", "Interactive side, HOST:PORT (default 127.0.0.1:16500; port 0 picks one).",
                              "HOST:PORT", "127.0.0.1:16500");
    QCommandLineOption broadcast("broadcast",
                                 "Destination of broadcast datagrams, HOST:PORT (default 127.0.0.1:16600).",
                                 "HOST:PORT", "127.0.0.1:16600");
    QCommandLineOption credit("credit",
                              "Send credit granted on connecting and after each request consumed (default 100).",
                              "N", "100");
    // There is no default here on purpose of the test below: isSet alone decides whether the X.25
    // side is opened, and its value is parsed only then.
    QCommandLineOption xot("xot", "Also accept X.25 over TCP (XOT) calls on HOST:PORT (port 0 picks one).",
                           "HOST:PORT");
    QCommandLineOption settings("terminal-settings",
                                "Also write the settings of a terminal that talks to this host into the settings "
                                "store of $ZORTCO_HOME (configuration \"TESTHOST\" of market CO), and its empty "
                                "local databases.");
    // The parser knows an option only once it is added; one that is declared but not added would
    // be refused as unknown on the command line. The help lists the options in the order of these
    // calls, not in that of their declarations.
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
                            "market-status broadcasts of the open; market makers resting orders round each "
                            "contract's price and another member trading with them; the pictures of the books "
                            "as they change, tickers, index values and every contract's market watch until the "
                            "host ends. Without it the host sends only what it is asked to (the tests' host).");
    QCommandLineOption demoClose("demo-close",
                                 "The market of --demo closes after MINUTES: its ticks stop and the day's bhav copies "
                                 "go on the derivatives and the capital market's streams (default 0: it trades until "
                                 "the host ends).",
                                 "MINUTES", "0");
    QCommandLineOption demoInterval("demo-interval", "Milliseconds between two ticks of --demo (default 500).", "MS",
                                    "500");
    // This option has no default value, so its text is read only under isSet; otherwise the depth
    // stays at the 0 that restingDepth starts with.
    QCommandLineOption depth("resting-depth",
                             "Simulated members rest N orders on each side of every open contract, a tick apart "
                             "around its base price, and put back each one that trades (default 0; --demo has its own).",
                             "N");
    QCommandLineOption freeze("freeze",
                              "How an order at or above its contract's freeze quantity is handled after its 2170: "
                              "approve (2171 and entry, the default), reject (2173) or hold (it waits, unanswered).",
                              "approve|reject|hold", "approve");
    QCommandLineOption refuse("refuse",
                              "Refuse every request of CODE (orders 2000 ... 2070, inquiries 1700 ... 1740, quick "
                              "cancellation 2060, spread orders 2100 ... 2118) with the host error ERROR and the "
                              "reason code REASON (default 0); may be given more than once.",
                              "CODE:ERROR[:REASON]");
    QCommandLineOption auction("auction",
                               "An auction the auction details request 1740 finds: its number, the initiator's side "
                               "(1 buy, 2 sell) and its symbol; may be given more than once.",
                               "NUMBER:SIDE:SYMBOL");
    QCommandLineOption marketData("market-data",
                                  "Broadcast the market-by-price picture (7208, CO layout, stream 8) of every "
                                  "contract whose book changes, after each change of the books, and the index "
                                  "value (7213) of every underlying each second, with the prices and yields (7214) "
                                  "of the interest-rate assets; and the market-by-aggregate pictures (7215, 7216) "
                                  "of every changed book it aggregates.");
    QCommandLineOption chartPort("chart-port",
                                 "Also serve chart data on 127.0.0.1:N (0 picks a port): 58-byte requests of "
                                 "intraday points (7, by token) or daily bars (6, by contract descriptor), "
                                 "answered in 1024-byte blocks from the trades the host has sent today and "
                                 "generated earlier days.",
                                 "N");
    parser.addOption(chartPort);
    parser.addOption(marketData);
    parser.addOption(depth);
    parser.addOption(freeze);
    parser.addOption(refuse);
    parser.addOption(auction);
    parser.addOption(settings);
    parser.addOption(masters);
    parser.addOption(demo);
    parser.addOption(demoInterval);
    parser.addOption(demoClose);
    // An unknown option or a missing value ends the program inside this call, with a message. What
    // is left to check below is the form and range of the values.
    parser.process(app);

    testhost::HostOptions options;
    options.answerRefresh = true;
    // The address goes straight into the options. With port 0 options.listenPort stays 0, so
    // everything after Start has to ask host.Port() for the number in use.
    if (!SplitHostPort(parser.value(listen), options.listenHost, options.listenPort)) {
        std::fprintf(stderr, "zortco-testhost: --listen wants HOST:PORT\n");
        return 2;
    }
    // This is where datagrams are sent to, not a port the host binds, so it is used as given all
    // the way through, also in the terminal's settings.
    if (!SplitHostPort(parser.value(broadcast), options.broadcastHost, options.broadcastPort)) {
        std::fprintf(stderr, "zortco-testhost: --broadcast wants HOST:PORT\n");
        return 2;
    }
    bool ok = false;
    const int n = parser.value(credit).toInt(&ok);
    // The upper bound is the largest int16_t, which makes the cast below lossless. Zero is
    // allowed: the host then grants no credit.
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

    // Declared before the chart service and the demo market, which are both given this object:
    // locals are destroyed in reverse order, so the host outlives them. Moving it below either one
    // would leave that one with a dead host at exit.
    testhost::CTestHost host;
    const QString freezeMode = parser.value(freeze);
    // The comparison is exact, so "Approve" is refused with the message below. Without the option
    // the parser returns its default "approve", which takes this first branch.
    if (freezeMode == "approve") host.SetFreezeHandling(testhost::FreezeHandling::Approve);
    else if (freezeMode == "reject") host.SetFreezeHandling(testhost::FreezeHandling::Reject);
    else if (freezeMode == "hold") host.SetFreezeHandling(testhost::FreezeHandling::Hold);
    else {
        std::fprintf(stderr, "zortco-testhost: --freeze wants approve, reject or hold\n");
        return 2;
    }
    // Each --refuse given is one turn. "2070:16012" gives code 2070, error 16012 and reason 0;
    // "2070:16012:5" gives reason 5. The refusals are set before Start, so they are in force from
    // the first connection on.
    for (const QString& script : parser.values(refuse)) {
        const QStringList parts = script.split(':');
        // okReason starts true because the reason may be left out. When a third part is there its
        // conversion decides, so "2070:16012:" with nothing after the last colon is refused.
        bool okCode = false, okError = false, okReason = true;
        // QStringList::value gives an empty string for an index past the end, so a text with too
        // few parts fails the conversion and needs no size test before it.
        const int code = parts.value(0).toInt(&okCode);
        const int error = parts.value(1).toInt(&okError);
        const int reason = parts.size() > 2 ? parts.value(2).toInt(&okReason) : 0;
        // The inquiries pass only in steps of ten: 1710 does, 1715 does not. The order codes pass
        // as one range from 2000 to 2080, which takes in the quick cancellation 2060, and the
        // spread order codes are listed one by one. A new request code that is to be refusable
        // must be added here.
        const bool known = (code >= 2000 && code <= 2080) || (code >= 1700 && code <= 1740 && code % 10 == 0) ||
                           code == 2100 || code == 2102 || code == 2104 || code == 2106 || code == 2118;
        // The error has to be positive, while a reason of 0 is the default and passes. The limits
        // of 32767 keep the int16_t casts below lossless.
        if (parts.size() < 2 || parts.size() > 3 || !okCode || !okError || !okReason || !known ||
            error <= 0 || error > 32767 || reason < 0 || reason > 32767) {
            std::fprintf(stderr, "zortco-testhost: --refuse wants CODE:ERROR[:REASON]\n");
            return 2;
        }
        host.ScriptOrderRefusal(static_cast<int16_t>(code),
                                {static_cast<int16_t>(error), static_cast<int16_t>(reason), -1});
    }
    // "12:1:abc" becomes auction 12 with side 1 and the symbol "ABC". All three parts are
    // required, and a symbol with a colon in it would give a fourth part and be refused.
    for (const QString& given : parser.values(auction)) {
        const QStringList parts = given.split(':');
        bool okNumber = false, okSide = false;
        const int number = parts.value(0).toInt(&okNumber);
        const int side = parts.value(1).toInt(&okSide);
        const QString symbol = parts.value(2);
        if (parts.size() != 3 || !okNumber || !okSide || number <= 0 || number > 32767 || (side != 1 && side != 2) ||
            symbol.isEmpty() || symbol.size() > 10) {
            std::fprintf(stderr, "zortco-testhost: --auction wants NUMBER:SIDE:SYMBOL\n");
            return 2;
        }
        testhost::HostAuction a;
        a.number = static_cast<int16_t>(number);
        a.side = static_cast<int16_t>(side);
        // The symbol is stored in capitals whatever way it was typed on the command line.
        a.symbol = symbol.toUpper().toStdString();
        host.AddAuction(a);
    }
    // Set before Start, so that whatever is logged from then on is written. Log lines go to stderr
    // and the ready lines to stdout, which lets a calling program read the ports without sorting
    // out log text. The lambda captures nothing, so it depends on no local of main.
    host.SetLogWriter([](const std::string& line) {
        std::fprintf(stderr, "zortco-testhost: %s\n", line.c_str());
        std::fflush(stderr);
    });
    // The listening sockets are opened here. host.Port() and host.XotPort() are read only after
    // this, since with port 0 the number is not known earlier.
    if (!host.Start(options)) {
        std::fprintf(stderr, "zortco-testhost: cannot listen on %s: %s\n", qPrintable(parser.value(listen)),
                     host.Error().c_str());
        return 1;
    }
    // One market is built and given to the host, the chart service and the demo, so all three
    // speak of the same tokens and prices. It is declared before the other two and so outlives
    // them.
    const testhost::HostMarket market = testhost::BuildHostMarket(testhost::DealerMarketSpec());
    host.SetMarket(market);
    // Stays null without --chart-port; the settings and the ready lines below test the pointer to
    // see whether there is a chart port to name.
    std::unique_ptr<testhost::CChartService> charts;
    if (parser.isSet(chartPort)) {
        const int p = parser.value(chartPort).toInt(&ok);
        charts = std::make_unique<testhost::CChartService>(host, market);
        // The number is checked first and the || stops there, so Start is never called with a
        // value that the cast would have changed. Port 0 is valid and lets the system choose. The
        // address is fixed to loopback, whatever --listen says.
        if (!ok || p < 0 || p > 65535 || !charts->Start("127.0.0.1", static_cast<uint16_t>(p))) {
            std::fprintf(stderr, "zortco-testhost: cannot serve chart data on port %s\n", qPrintable(parser.value(chartPort)));
            return 1;
        }
    }
    const std::string xotServer =
        options.xot ? options.xotHost + ":" + std::to_string(static_cast<unsigned>(host.XotPort())) : std::string();
    // This has to come after the host and the chart service have started, because the ports
    // written are the ones really bound; a chart port of 0 stands for no chart service. The
    // databases are written only when the settings went through, and a failure of either ends the
    // program.
    if (parser.isSet(settings) &&
        (!testhost::WriteTerminalSettings(options.listenHost, host.Port(), options.broadcastHost,
                                          options.broadcastPort, xotServer, options.xotInteractiveAddress,
                                          options.xotBroadcastAddress, charts ? charts->Port() : 0) ||
         !testhost::WriteTerminalDatabases())) {
        std::fprintf(stderr, "zortco-testhost: cannot write the terminal's settings\n");
        return 1;
    }
    if (parser.isSet(masters)) {
        // The same spec as the host's own market, so that the contracts a terminal uploads from
        // these files are the ones the host knows. If only one of the two places got another spec,
        // the tokens of the two sides could differ.
        const testhost::MarketSpec spec = testhost::DealerMarketSpec();
        if (!testhost::WriteMasterFiles(parser.value(masters).toStdString(), testhost::GenerateMarket(spec), spec)) {
            std::fprintf(stderr, "zortco-testhost: cannot write the master files\n");
            return 1;
        }
    }
    int restingDepth = 0;
    if (parser.isSet(depth)) {
        // ok is shared by several conversions; toInt sets it anew each time, so an earlier result
        // does not leak into this test.
        restingDepth = parser.value(depth).toInt(&ok);
        if (!ok || restingDepth < 0 || restingDepth > 50) {
            std::fprintf(stderr, "zortco-testhost: --resting-depth wants a number from 0 to 50\n");
            return 2;
        }
    }
    // One switch starts three feeds: the price pictures, the aggregate pictures and the index
    // values, these every 1000 milliseconds.
    if (parser.isSet(marketData)) {
        host.SetMarketDataFeed(true);
        host.SetAggregateFeed(true);
        host.SetIndexSchedule(1000);
    }
    // Called in any case, with 0 when the option is absent, so the depth is always the one worked
    // out here.
    host.SetRestingDepth(restingDepth);
    std::unique_ptr<testhost::CDemoMarket> demoMarket;
    // --demo-interval and --demo-close are read and checked only inside this branch; without
    // --demo their values have no effect.
    if (parser.isSet(demo)) {
        const int interval = parser.value(demoInterval).toInt(&ok);
        // The lower bound also keeps the interval from being zero, which the division below relies
        // on.
        if (!ok || interval < 10) {
            std::fprintf(stderr, "zortco-testhost: --demo-interval wants milliseconds, 10 or more\n");
            return 2;
        }
        const int closeMinutes = parser.value(demoClose).toInt(&ok);
        if (!ok || closeMinutes < 0 || closeMinutes > 24 * 60) {
            std::fprintf(stderr, "zortco-testhost: --demo-close wants minutes, 0 to 1440\n");
            return 2;
        }
        demoMarket = std::make_unique<testhost::CDemoMarket>(market);
        // Minutes are turned into a number of ticks: 30 minutes at 500 ms are 30 * 60000 / 500 =
        // 3600. The division rounds down, so 1 minute at 700 ms gives 85 ticks, or 59.5 seconds.
        // The largest result, 1440 minutes at 10 ms, is 8640000 and fits an int. It is set before
        // Start so that the count is in place at the first tick.
        demoMarket->closeAfterTicks = static_cast<int>(int64_t{closeMinutes} * 60000 / interval);
        demoMarket->Start(host, interval);
    }
    // Printed only after every requested part has started, so a program that waits for this line
    // can connect at once. It shows the bound port, which is how a caller that asked for port 0
    // learns it.
    std::printf("listening on %s:%u\n", options.listenHost.c_str(), static_cast<unsigned>(host.Port()));
    if (options.xot) std::printf("XOT on %s\n", xotServer.c_str());
    if (charts) std::printf("chart data on 127.0.0.1:%u\n", static_cast<unsigned>(charts->Port()));
    // The pointer is tested as it is declared: when there is no demo dealer the line is left out.
    if (const testhost::LogonUserSeed* dealer = testhost::DemoDealer())
        std::printf("dealer: user %d  member %s  password %s\n", dealer->userId, dealer->memberId, dealer->password);
    // A contract to type into a watch row (F4) before the dealer has any list of them: the market's
    // first index future, which the demo quotes.
    for (const testhost::ContractLine& c : market.contracts) {
        // Deleted contracts are passed over, and the break below ends the search at the first
        // match. A market without a live index future prints no contract line.
        if (c.instrument != "FUTIDX" || c.deleteFlag == 'Y') continue;
        // Zeroed so that the %s below finds an end of string even if nothing is written into the
        // buffer.
        char expiry[16] = {};
        CUtility::SecondsToDateText(c.expiry, expiry);
        std::printf("contract: instrument %s  symbol %s  expiry %s\n", c.instrument.c_str(), c.symbol.c_str(), expiry);
        break;
    }
    // stdout into a pipe is buffered in full, and app.exec does not return while the host runs.
    // Without the flush a program that started the host would wait for these lines until it ends.
    std::fflush(stdout);
    // Blocks until the application quits and passes on its exit code. The demo market and the
    // chart service are destroyed before the host.
    return app.exec();
}
