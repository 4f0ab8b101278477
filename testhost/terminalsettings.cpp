/*
 * Fills a configuration record field by field, looking each field up by its name, and stores it as
 * the TESTHOST settings; a second function creates the two empty databases. The settings come in
 * layers: the TCP and UDP values are set on each run, the X.25 values with an XOT server, the
 * chart values with a port. Both functions return 0 at the first step that reports failure and
 * leave what earlier steps wrote.
 */
#include "testhost/terminalsettings.h"

#include <filesystem>

#include "session/config.h"
#include "core/utility.h"
#include "ldb/catalogue.h"
#include "core/registry.h"
#include "session/appregistry.h"

namespace testhost {

int WriteTerminalSettings(const std::string& listenHost, uint16_t listenPort, const std::string& broadcastHost,
                          uint16_t broadcastPort, const std::string& xotServer, const std::string& interactiveAddress,
                          const std::string& broadcastAddress, uint16_t chartPort) {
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
    // Both circuits get the same address and port, since the host sends a single broadcast.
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
    if (chartPort != 0) {
        set("QMZIPAddress", "127.0.0.1");
        set("QMZPort", std::to_string(chartPort));
    }
    if (!settings.WriteConnectionSettings(record, "TESTHOST")) return 0;
    // Without an XOT server the report setting is left as it was.
    if (xotServer.empty()) return 1;
    // The report connection goes over X.25: "&Report" is offered.
    CRegistry reg;
    return reg.Open(HKEY_CURRENT_USER, kApplicationSettingsKey, "TESTHOST", 1) &&
                   reg.WriteString("ReportConnection", "1")
               ? 1
               : 0;
}

int WriteTerminalDatabases() {
    namespace fs = std::filesystem;
    const fs::path root(CUtility::ToLocalPath("C:\\RIZIDOZA-KWL"));
    std::error_code ec;
    fs::create_directories(root, ec);
    // The error code is tested, not the result: create_directories also returns false when the
    // directory already exists.
    if (ec) return 0;
    // The empty common database and the empty user database that new users' databases are made from.
    const std::pair<const char*, const char*> sets[] = {{"ComRiziDOZA", "ComRiziDOZA"}, {"INITIAL", "IdvRiziDOZA"}};
    for (const auto& [folder, name] : sets) {
        // The folder alone decides: an existing one is kept without a look at its files, so a
        // repeated run does not empty databases in use.
        if (fs::exists(root / folder, ec)) continue;
        if (ldb::CreateDatabaseFiles(root / folder, name) != 0) return 0;
    }
    return 1;
}

}  // namespace testhost
