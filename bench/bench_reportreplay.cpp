// The replay at the end of a corporate manager's large report download: replay.sto holding the
// open orders, an order log of 10,000 entries, 10,000 trades and the empty spread reports, read
// and handed record by record to the derivatives report object, which writes the report and data
// files, publishes each report and records it in the request file. Beside it in the same run the
// bare baseline: the same replay.sto read the same way, and the same bytes (the files' content,
// made beforehand by one replay, the published copies included) written with the same file calls,
// line by line. Records per second; the aim is within 3x.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "reports/foreport.h"
#include "reports/reportfolder.h"
#include "reports/reportwnd.h"
#include "session/appsession.h"
#include "session/config.h"
#include "testhost/wirefields.h"

namespace {

namespace fs = std::filesystem;
namespace f = testhost::fields;
using testhost::Bytes;

constexpr int kReplayOrders = 10000;
constexpr int kReplayTrades = 10000;
constexpr int32_t kReplayManager = 20;
constexpr int32_t kReplayDay = 1400000000;  // exchange seconds of the download
constexpr int32_t kReplayExpiry = 1401000000;
constexpr double kReplayFirstOrder = 1200000000000000.0;
constexpr size_t kEntriesAt = 72;
constexpr size_t kOrderEntry = 166;
constexpr size_t kTradeEntry = 96;
constexpr size_t kRecordLimit = kReportRecordSize;

// A report message as the report window stores it: the header in host order (code, length), the
// record kind, the body big-endian.
Bytes StoredMessage(int16_t code, char kind, size_t length) {
    Bytes m(length, 0);
    std::memcpy(m.data() + 10, &code, 2);
    const int16_t size = static_cast<int16_t>(length);
    std::memcpy(m.data() + 38, &size, 2);
    m[40] = static_cast<uint8_t>(kind);
    return m;
}

// Who and what an entry is about: the day's entries grouped as the host sends them, by branch,
// dealer, account and contract.
struct Grouping {
    int16_t branch;
    int32_t dealer;
    std::string account;
    int contract;
};

Grouping GroupOf(int n) {
    // Two branches of four dealers, 25 accounts each, 50 entries an account over ten contracts.
    const int account = n / 50;
    const int dealer = account / 25;
    return {static_cast<int16_t>(1 + dealer / 4), 30 + dealer, "RAC" + std::to_string(account % 25), (n % 50) / 5};
}

void PutContract(Bytes& e, size_t at, int contract) {
    const bool option = contract % 2 == 1;
    f::PutText(e, at, option ? "OPTIDX" : "FUTIDX", 6);
    f::PutText(e, at + 6, "RPTSYM" + std::to_string(contract / 2), 10);
    f::Put32(e, at + 16, kReplayExpiry + (contract % 3) * 2592000);
    f::Put32(e, at + 20, option ? 100000 + contract * 5000 : -1);
    f::PutText(e, at + 24, option ? "CE" : "XX", 2);
}

Bytes OrderLogEntry(int n) {
    const Grouping g = GroupOf(n);
    Bytes e(kOrderEntry, 0);
    PutContract(e, 0, g.contract);
    f::Put16(e, 28, 1);
    f::PutDouble(e, 30, kReplayFirstOrder + n);
    f::Put32(e, 38, 100);
    f::Put32(e, 42, n % 4 == 0 ? 0 : 50);
    f::Put32(e, 54, 10000 + n % 977);
    if (n % 10 == 0) f::Put32(e, 58, 9900);
    f::PutText(e, 70, g.account, 10);
    f::PutText(e, 80, "", 24);
    e[104] = 'O';
    e[105] = 'U';
    f::PutText(e, 106, "M0009", 12);
    f::Put32(e, 118, kReplayDay - 3600 + n / 3);
    f::Put32(e, 148, g.dealer);
    f::Put16(e, 152, n % 2 ? 1 : 2);
    // Cancelled by the dealer, by the exchange, modified, cancelled by the system, or untouched.
    const int16_t activity = n % 7 == 0 ? 3 : n % 11 == 0 ? 4 : n % 13 == 0 ? 8 : 0;
    f::Put16(e, 154, activity);
    f::Put16(e, 156, n % 3 == 0 ? 1 : 2);
    f::Put32(e, 158, g.dealer);
    if (activity == 3 && n % 2 == 0) e[162] = 0x40;
    e[164] = 0x08;  // a day order
    return e;
}

Bytes TradeEntry(int n) {
    const Grouping g = GroupOf(n);
    Bytes e(kTradeEntry, 0);
    PutContract(e, 0, g.contract);
    f::Put16(e, 28, 1);
    f::Put32(e, 30, 50);
    f::Put32(e, 34, 10000 + n % 977);
    f::PutDouble(e, 38, kReplayFirstOrder + kReplayOrders + n);
    f::Put32(e, 46, g.dealer);
    f::Put16(e, 50, n % 2 ? 1 : 2);
    f::PutText(e, 52, g.account, 10);
    f::PutText(e, 62, "M0009", 12);
    e[84] = 0x80;
    f::Put16(e, 86, n % 17 == 0 ? 5 : n % 19 == 0 ? 6 : 2);
    f::Put32(e, 88, 1 + n);
    f::Put32(e, 92, kReplayDay - 1800 + n / 5);
    return e;
}

// One report of the download: header, records of one branch each holding as many entries as a
// stored message can, trailer.
std::vector<Bytes> StoredReport(int16_t code, int count, size_t entrySize, Bytes (*entry)(int)) {
    std::vector<Bytes> out;
    Bytes h = StoredMessage(code, 'H', 108);
    f::Put32(h, 42, kReplayDay);
    f::Put16(h, 46, 4);
    f::PutText(h, 48, "M0009", 5);
    f::PutText(h, 53, "MEMBER NINE", 25);
    f::Put32(h, 78, kReplayManager);
    f::PutText(h, 82, "CORP MANAGER TWENTY", 26);
    out.push_back(std::move(h));
    const size_t perRecord = (kRecordLimit - kEntriesAt) / entrySize;
    for (int at = 0; at < count;) {
        const int16_t branch = GroupOf(at).branch;
        size_t n = 0;
        while (at + static_cast<int>(n) < count && n < perRecord && GroupOf(at + static_cast<int>(n)).branch == branch) ++n;
        Bytes r = StoredMessage(code, 'R', kEntriesAt + n * entrySize);
        f::Put16(r, 42, branch);
        f::PutText(r, 44, "BRANCH " + std::to_string(branch), 25);
        f::Put16(r, 70, static_cast<int>(n));
        for (size_t i = 0; i < n; ++i) {
            const Bytes e = entry(at + static_cast<int>(i));
            std::memcpy(r.data() + kEntriesAt + i * entrySize, e.data(), entrySize);
        }
        out.push_back(std::move(r));
        at += static_cast<int>(n);
    }
    Bytes t = StoredMessage(code, 'T', 48);
    f::Put32(t, 42, static_cast<int32_t>(out.size() + 1));
    out.push_back(std::move(t));
    return out;
}

// Writes replay.sto: 512-byte records, unused bytes zero. The number of records.
int WriteStore(const std::string& path) {
    std::vector<Bytes> messages;
    for (const auto& report : {StoredReport(1821, 0, kOrderEntry, OrderLogEntry),
                               StoredReport(1824, kReplayOrders, kOrderEntry, OrderLogEntry),
                               StoredReport(1827, kReplayTrades, kTradeEntry, TradeEntry),
                               StoredReport(1992, 0, 200, OrderLogEntry), StoredReport(1993, 0, kTradeEntry, TradeEntry)})
        messages.insert(messages.end(), report.begin(), report.end());
    CReportFile store;
    if (!CReport::OpenReportFile(store, path, kReportModeCreateWrite)) return 0;
    for (const Bytes& m : messages) {
        std::array<uint8_t, kReportRecordSize> record{};
        std::memcpy(record.data(), m.data(), m.size());
        store.Write(record.data(), record.size());
    }
    store.Close();
    return static_cast<int>(messages.size());
}

// Reads the store as the report window does: whole, then each record copied out; each record to
// take (nothing for the baseline).
template <typename Take>
bool ReadStore(const std::string& path, Take take) {
    CReportFile store;
    if (store.Open(path, kReportModeRead) != 0) return false;
    std::string all;
    if (!store.ReadAll(all)) return false;
    store.Close();
    for (size_t at = 0; at + kReportRecordSize <= all.size(); at += kReportRecordSize) {
        std::array<uint8_t, kReportRecordSize> record{};
        std::memcpy(record.data(), all.data() + at, kReportRecordSize);
        take(record.data());
    }
    return true;
}

std::string gStore;
int gRecords = 0;
// What one replay wrote, file by file, in the order of the names (the request file excepted).
std::map<std::string, std::string> gWritten;

void BM_ReplayIntoReportFiles(benchmark::State& state) {
    for (auto _ : state) {
        CFOReport report;
        if (!ReadStore(gStore, [&](uint8_t* record) { report.ProcessReportRecord(record, 1); }))
            state.SkipWithError("the store could not be read");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * gRecords);
}

void BM_BareReadAndWritesOfTheSameBytes(benchmark::State& state) {
    int64_t touched = 0;
    for (auto _ : state) {
        if (!ReadStore(gStore, [&](uint8_t* record) { touched += record[40]; }))
            state.SkipWithError("the store could not be read");
        for (const auto& [path, bytes] : gWritten) {
            CReportFile file;
            if (!CReport::OpenReportFile(file, path, kReportModeCreateWrite)) continue;
            // Line by line, each with its own line end, as the report object writes them.
            for (size_t at = 0; at < bytes.size();) {
                size_t end = bytes.find('\n', at);
                end = end == std::string::npos ? bytes.size() : end + 1;
                CReport::WriteLine(file, bytes.substr(at, end - at));
                at = end;
            }
            file.Close();
        }
    }
    benchmark::DoNotOptimize(touched);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * gRecords);
}

BENCHMARK(BM_ReplayIntoReportFiles)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReadAndWritesOfTheSameBytes)->UseRealTime()->Unit(benchmark::kMillisecond);

void PrintReplaySummary(const bench::RateReporter::RateOf& rate) {
    const double replay = rate("BM_ReplayIntoReportFiles/real_time");
    const double bare = rate("BM_BareReadAndWritesOfTheSameBytes/real_time");
    std::printf("\nrecords per second: the replay into report and data files %.0f, the bare reads and writes %.0f\n",
                replay, bare);
    if (replay > 0)
        std::printf("the replay takes %.2fx the bare reads' and writes' time %s\n", bare / replay,
                    bench::AimNote(bare / replay, bench::Within(3)).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    bench::TempHome home;
    if (!home.Ok()) return 1;
    // The report object makes its report font.
    bench::OffscreenGuiThread thread(argc, argv);
    bench::StartInterfaceSession();
    gApp.m_Config[1].SetField("Market", "CO");
    gApp.m_Config[1].SetField("ReportDrive", "C");
    gApp.m_Config[1].SetField("LogDrive", "C");
    // Printing off, saved for the manager and for no one logged on, as a dealer who ticked "save"
    // would have it: the replay asks no print question (one would wait for an answer).
    CConfig& config = gApp.m_Config[1];
    config.m_nUserFlags[2] = config.m_nUserFlags[3] = 0;
    for (const std::string& user : {std::string("0"), std::to_string(kReplayManager)})
        config.WriteUserSettings(user, 1);
    gStore = ReportFolderPath(1, "replay.sto");
    gRecords = WriteStore(gStore);
    if (gRecords == 0) {
        std::printf("replay.sto could not be written in %s\n", ReportFolderPath(1).c_str());
        return 1;
    }
    // One replay makes the files whose bytes the baseline writes: every file of the folder but the
    // store and the request files.
    {
        CFOReport report;
        ReadStore(gStore, [&](uint8_t* record) { report.ProcessReportRecord(record, 1); });
    }
    for (const fs::directory_entry& e : fs::directory_iterator(ReportFolderPath(1))) {
        const std::string name = e.path().filename().string();
        if (name == "replay.sto" || e.path().extension() == ".RRQ" || e.path().extension() == ".rrq") continue;
        CReportFile file;
        std::string bytes;
        if (file.Open(e.path().string(), kReportModeRead) == 0 && file.ReadAll(bytes)) gWritten[e.path().string()] = bytes;
    }
    size_t total = 0;
    for (const auto& [path, bytes] : gWritten) total += bytes.size();
    std::printf("replay.sto: %d records (%d order log entries, %d trades of a corporate manager); one replay "
                "writes %zu files, %zu bytes\n",
                gRecords, kReplayOrders, kReplayTrades, gWritten.size(), total);
    bench::RateReporter reporter(PrintReplaySummary);
    bench::RunAll(argc, argv, &reporter);
    return 0;
}
