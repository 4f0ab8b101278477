// Shared equipment of the offline file suites: whole files as bytes, the invented clients of the
// client master, and the two futures of one underlying that make a spread.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ldb/records.h"
#include "offline/offlnordhelper.h"
#include "orderentry/clientdialogs.h"
#include "testhost/masterfiles.h"

namespace offlinetest {

inline std::string FileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void SetFileBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline ldb_client_info InventedClient(const char* account, const char* pan) {
    ldb_client_info c{};
    std::strncpy(c.cAccountNumber, account, sizeof c.cAccountNumber - 1);
    std::strcpy(c.cName, "INVENTED CLIENT");
    std::strcpy(c.cMemberId, "M0001");
    std::strncpy(c.cPAN, pan, sizeof c.cPAN - 1);
    return c;
}

// The client dialogs the shell installs, recording which client master was opened for what.
class CRecordingClientDialogs : public IClientDialogs {
public:
    void ShowClientDetails(int, int, HWND) override {}
    void ShowClientMaster(int market, const std::string& account) override {
        masters.push_back(std::to_string(market) + ":" + account);
    }
    std::vector<std::string> masters;
};

// Two futures of one underlying, the nearer expiry first; nulls when the market has none.
inline std::pair<const testhost::ContractLine*, const testhost::ContractLine*> SpreadLegs(
    const testhost::GeneratedMarket& market) {
    for (const auto& a : market.contracts)
        for (const auto& b : market.contracts)
            if (a.instrument == "FUTIDX" && b.instrument == "FUTIDX" && a.symbol == b.symbol && a.expiry < b.expiry)
                return {&a, &b};
    return {nullptr, nullptr};
}

// A client spread (leg 1 buys, leg 2 sells) of `quantity` at a price difference of 0.05, as the
// spread edit page fills it.
inline SPD_ORDER_INFO SpreadRecord(const testhost::ContractLine& near, const testhost::ContractLine& far,
                                   const char* account, int32_t quantity) {
    SPD_ORDER_INFO s{};
    const testhost::ContractLine* legs[2] = {&near, &far};
    for (int i = 0; i < 2; ++i) {
        MULTILEG_WINDOW_LEG& g = s.Legs[i];
        legs[i]->instrument.copy(g.cInstrumentName, sizeof g.cInstrumentName - 1);
        legs[i]->symbol.copy(g.cSymbol, sizeof g.cSymbol - 1);
        g.lExpiryDate = legs[i]->expiry;
        g.lStrikePrice = -1;
        std::strcpy(g.cOptionType, "XX");
        g.lBuySell = i + 1;
        g.lQuantity = quantity;
        std::strcpy(g.cPrice, "0.05");
        g.cMarks[0] = 'O';
        g.cMarks[1] = 'U';
    }
    s.lSpreadKind = 1;
    s.lClientMark = 1;
    std::strncpy(s.cAccount, account, sizeof s.cAccount - 1);
    return s;
}

}  // namespace offlinetest
