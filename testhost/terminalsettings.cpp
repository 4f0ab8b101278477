#include "testhost/terminalsettings.h"

#include "config/config.h"
#include "session/appregistry.h"

namespace testhost {

int WriteTerminalSettings(const std::string& listenHost, uint16_t listenPort, const std::string& broadcastHost,
                          uint16_t broadcastPort, const std::string& xotServer, const std::string& interactiveAddress,
                          const std::string& broadcastAddress) {
    CAppRegistry settings;
    if (!settings.CreateDefaultSettings()) return 0;
    CONFIG_RECORD record{};
    auto set = [&](const char* name, const std::string& value) {
        if (const CONFIG_FIELD* field = FindConfigField(name)) SetConfigField(record, *field, value);
    };
    set("Market", "CO");
    set("LogDrive", "C");
    set("ReportDrive", "C");
    set("LocalIPAddress", "127.0.0.1");
    set("InteractiveProtocol", "TCP");
    set("Interactive IP Address", listenHost);
    set("Interactive TCP Port", std::to_string(listenPort));
    for (const char* circuit : {"Primary", "Secondary"}) {
        set((std::string(circuit) + "MarketProtocol").c_str(), "UDP");
        set((std::string(circuit) + "MarketAddressUDP").c_str(), broadcastHost);
        set((std::string(circuit) + "MarketCallDataUDP").c_str(), std::to_string(broadcastPort));
    }
    if (!xotServer.empty()) {
        set("EiconServerName", xotServer);
        set("InteractiveAddress", interactiveAddress);
        for (const char* circuit : {"Primary", "Secondary"})
            set((std::string(circuit) + "MarketAddressX25").c_str(), broadcastAddress);
    }
    return settings.WriteConnectionSettings(record, "TESTHOST");
}

}  // namespace testhost
