// Settings of a terminal that talks to this host: the CO configuration "TESTHOST" with the
// interactive channel over TCP to the host's listening address and the broadcast over UDP from its
// broadcast address, written into the settings store of $ZORTCO_HOME (the demo and screenshot runs).
#pragma once

#include <cstdint>
#include <string>

namespace testhost {

// 1 when every value was written. A host that also serves XOT (xotServer "HOST:PORT", empty when
// not) fills the X.25 values too: the adapter server and its two X.25 addresses, so that setting
// a channel's protocol to X25 is all it takes to use them. A chart data service on chartPort (0:
// none) is written as "QMZIPAddress" 127.0.0.1 and "QMZPort".
int WriteTerminalSettings(const std::string& listenHost, uint16_t listenPort, const std::string& broadcastHost,
                          uint16_t broadcastPort, const std::string& xotServer = {},
                          const std::string& interactiveAddress = {}, const std::string& broadcastAddress = {},
                          uint16_t chartPort = 0);

// The empty local databases of that terminal on its log drive C, as an installation leaves them:
// the common database and the INITIAL set new users' databases are made from. Sets that exist are
// kept. 1 when both are there.
int WriteTerminalDatabases();

}  // namespace testhost
