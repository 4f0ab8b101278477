// The host's masters for the logon download: the generated market's contracts and spreads with
// the time of each one's last change, and its instruments, participants, assets, index map and
// security-status changes. A download request 7300 gets what changed since the terminal's last
// times, as the stream 7307, the records (7304 ... 7341) and 7308.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "testhost/masterfiles.h"
#include "testhost/testhost.h"

namespace testhost {

struct HostInstrument {
    int16_t code = 0;
    std::string name;
    std::string description;
    int32_t time = 0;
    char deleteFlag = 'N';
};

struct HostParticipant {
    std::string id;
    std::string name;
    char status = 'A';
    int32_t time = 0;
    char deleteFlag = 'N';
};

struct HostSpread {
    int32_t token1 = 0;
    int32_t token2 = 0;
    int32_t time = 0;
    char deleteFlag = 'N';
    // The record's five values; the last two are the day's band of the price difference
    // (hundredths).
    int32_t values[5] = {1, 2, 3, 4, 5};
};

struct HostAsset {
    std::string name;
    int32_t token = 0;
    int precision = 2;        // sent as a digit
    int32_t volatility = 0;   // value A: percent x 10000 (15.01 % is 150100)
    int32_t multiplier = 0;   // value B
    int16_t rate = 0;         // value C
};

struct HostIndexMapEntry {
    std::string name;
    std::string code;
    char flag = 'Y';
    int32_t token = 0;
};

// New status words of a contract, sent as a 7320 entry when newer than the terminal's time.
struct HostStatusChange {
    int32_t token = 0;
    int16_t status[4] = {};
    int32_t time = 0;
};

struct HostMarket {
    // Contracts in stream order, underlyings first; a contract's time is its changeTime and a
    // deleted one has deleteFlag 'Y'.
    std::vector<ContractLine> contracts;
    std::vector<HostSpread> spreads;
    std::vector<HostParticipant> participants;
    std::vector<HostInstrument> instruments;
    std::vector<HostAsset> assets;
    // The time of the last change of the asset table, sent as the 7325 header's log time.
    int32_t assetTime = 0;
    std::vector<HostIndexMapEntry> indexMap;
    std::vector<HostStatusChange> statusChanges;

    ContractLine* FindContract(int32_t token);
    // The price multiplier the terminal keeps for the contract: its asset's value B (the
    // contract's own when its asset is not in the list). The host's values use it.
    int32_t MultiplierOf(const ContractLine& c) const;
    HostSpread* FindSpread(int32_t token1, int32_t token2);
    HostParticipant* FindParticipant(const std::string& id);
};

// The generated market of spec with its instruments, assets (one per underlying), index map and
// a few equities below token 1001 that are no underlyings (the terminal keeps none of them).
// Every record's time is spec.changeTime.
HostMarket BuildHostMarket(const MarketSpec& spec);

// The record codes the host uses: a contract whose token ends in 7 goes as 7340, a spread whose
// first token is a multiple of 5 as 7341; every other one as 7305 or 7309.
int16_t SecurityCodeOf(int32_t token);
int16_t SpreadCodeOf(int32_t token1);

// The last update times of a download request 7300 (numbers in network order in the request).
struct LdbRequestTimes {
    int32_t security = 0;
    int32_t participant = 0;
    int32_t instrument = 0;
    int32_t asset = 0;
    char batchFlag = 0;  // 'G' or 'N'
};
// False when the request is shorter than 82 bytes.
bool ParseLdbRequest(const Bytes& request, LdbRequestTimes* out);

// How the host shapes the stream.
struct DownloadOptions {
    int wrapEvery = 0;     // every n-th record goes wrapped in a 7304 (0: none)
    int cutAfter = -1;     // the connection is dropped after this many records (-1: never)
    // The record after this many goes with a header length one more than its frame holds, as a
    // broken host might send it (-1: none); applies to the next download only.
    int misframeAfter = -1;
};

// Builders of the download messages (header and numbers in network order).
Bytes BuildSecurityRecordMessage(const ContractLine& c, int16_t code);
Bytes BuildSpreadRecordMessage(const ContractLine& leg1, const ContractLine& leg2, const HostSpread& s, int16_t code);
Bytes BuildParticipantRecordMessage(const HostParticipant& p);
Bytes BuildInstrumentRecordMessage(const HostInstrument& i);
Bytes BuildSecurityStatusMessage(const std::vector<HostStatusChange>& entries);
Bytes BuildAssetMessage(const std::vector<HostAsset>& entries, int32_t time);
Bytes BuildIndexMapMessage(const std::vector<HostIndexMapEntry>& entries);
// A 7304 carrying the message whole.
Bytes WrapInDownloadMessage(const Bytes& inner);

// Calls send with each message of the stream answering times, in order: 7307; the instruments,
// assets and index map, contracts, spreads, participants and status entries changed since the
// times; 7308. Records counts every record message sent (7305, 7306, 7309, 7320, 7324, 7325,
// 7326, 7340, 7341, wrapped or not). Stops early, without 7308, when send returns false.
void ForEachDownloadMessage(const HostMarket& market, const LdbRequestTimes& times,
                            const std::function<bool(const Bytes& msg, bool isRecord)>& send);

}  // namespace testhost
