// Settings of a terminal that talks to this host: the CO configuration "TESTHOST" with the
// interactive channel over TCP to the host's listening address and the broadcast over UDP from its
// broadcast address, written into the settings store of $ZORTCO_HOME (the demo and screenshot runs).
#pragma once

#include <cstdint>
#include <string>

namespace testhost {

// 1 when every value was written.
int WriteTerminalSettings(const std::string& listenHost, uint16_t listenPort, const std::string& broadcastHost,
                          uint16_t broadcastPort);

}  // namespace testhost
