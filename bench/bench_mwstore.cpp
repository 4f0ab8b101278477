// Open interest from market-watch broadcasts (7201, market 1) written by the market-watch store
// window, in records per second, beside the same records written by the engine's bare calls in
// one transaction per message. A message carries 11 records: 42 + 11 x 86 bytes is the most the
// largest message block (1024 bytes) holds. At the end the store's time is printed as a ratio to
// that baseline's (aim: within 1.5 x; the records reach the store through posts to its window).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "bench/bench_support.h"

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"
#include "marketwatch/mktwatchdbhandler.h"
#include "platform/dbengine.h"
#include "platform/messages.h"
#include "session/appsession.h"

namespace {

constexpr int kTokens = 5000;
constexpr int kFirstToken = 1001;
constexpr int kRecords = 11;
constexpr size_t kRecordSize = 86;
constexpr int kQueued = 16;  // messages posted before the queue is handled
constexpr int kKeyOpenInterest = 9009;

struct Message {
    std::vector<uint8_t> bytes;
    std::vector<std::pair<int32_t, int32_t>> records;  // token, open interest
};

// Header in host order as the channel hands it on, body in wire order.
Message Make7201(std::mt19937& rng) {
    std::uniform_int_distribution<int> pick(0, kTokens - 1);
    Message m;
    m.bytes.assign(42 + kRecordSize * kRecords, 0);
    const int16_t code = 7201;
    const auto length = static_cast<int16_t>(m.bytes.size());
    std::memcpy(m.bytes.data() + 10, &code, 2);
    std::memcpy(m.bytes.data() + 38, &length, 2);
    WriteBE16(m.bytes.data() + 40, kRecords);
    for (int n = 0; n < kRecords; ++n) {
        const size_t at = 42 + kRecordSize * static_cast<size_t>(n);
        const int32_t token = kFirstToken + pick(rng);
        const int32_t oi = 1000 + pick(rng);
        WriteBE32(m.bytes.data() + at, static_cast<uint32_t>(token));
        WriteBE32(m.bytes.data() + at + 82, static_cast<uint32_t>(oi));
        m.records.emplace_back(token, oi);
    }
    return m;
}

struct Store {
    CRDMDB db;
    CMktWatchDBHandler handler;

    Store() {
        CreateSession();
        db.InitTFS("E:\\RIZIDOZA-KWL\\");
        const std::filesystem::path root = dbengine::DocumentRoot();
        ldb::CreateDatabaseFiles(root / "ComRiziDOZA", "ComRiziDOZA");
        db.OpenDatabase("", "", 0, "ComRiziDOZA", "s", "", "", LDB_COMMON);
        gApp.m_pDB = &db;
        // The window alone: its start sequence needs a logged-on user's database.
        handler.CreateHidden("MktWatchDBHandler");
    }
    ~Store() {
        handler.DestroyWindow();
        gApp.m_pDB = nullptr;
        db.CloseDatabase(LDB_COMMON);
        db.TermTFS();
        DestroySession();
    }
};

Store* gStore = nullptr;

std::vector<Message> Messages() {
    std::mt19937 rng(7);
    std::vector<Message> out;
    for (int i = 0; i < 256; ++i) out.push_back(Make7201(rng));
    return out;
}

void BM_7201_StoreWindow(benchmark::State& state) {
    Store& s = *gStore;
    const std::vector<Message> messages = Messages();
    size_t next = 0;
    int64_t records = 0;
    const Message* last = nullptr;
    for (auto _ : state) {
        for (int i = 0; i < kQueued; ++i) {
            last = &messages[next++ % messages.size()];
            gApp.m_Utility.PostToWindow(&s.handler, WM_HOST_DATA, 1, last->bytes.data(),
                                        static_cast<WORD>(last->bytes.size()));
        }
        platform::PumpMessages();
        records += kQueued * kRecords;
    }
    ldb_openinterest_info rec{};
    if (last != nullptr && (s.db.GetOpenInterestRecord(last->records.back().first, &rec) != LDB_OK))
        state.SkipWithError("a record was not stored");
    state.SetItemsProcessed(records);
}

// Baseline: the same records through the engine's own calls, one transaction per message.
void BM_7201_BareEngineWrites(benchmark::State& state) {
    Store& s = *gStore;
    const std::vector<Message> messages = Messages();
    DB_CONTEXT* ctx = s.db.GetDBContext(LDB_COMMON);
    DB_TASK* task = ctx->task;
    const int dbn = ctx->number;
    size_t next = 0;
    int64_t records = 0;
    for (auto _ : state) {
        for (int i = 0; i < kQueued; ++i) {
            const Message& m = messages[next++ % messages.size()];
            d_trbegin("oi", task, dbn);
            d_reclock(ldbrec::kOpenInterest, "w", task, dbn);
            for (const auto& [token, oi] : m.records) {
                ldb_openinterest_info rec{};
                if (d_keyfind(kKeyOpenInterest, &token, task, dbn) == 0 && d_recread(&rec, task, dbn) == 0) {
                    rec.lOpenInterest = oi;
                    d_recwrite(&rec, task, dbn);
                } else {
                    rec.lToken = token;
                    rec.lValue8 = oi;
                    rec.lOpenInterest = oi;
                    d_fillnew(ldbrec::kOpenInterest, &rec, task, dbn);
                }
            }
            if (d_trend(task, dbn) != 0) state.SkipWithError("commit failed");
        }
        records += kQueued * kRecords;
    }
    state.SetItemsProcessed(records);
}

BENCHMARK(BM_7201_StoreWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_7201_BareEngineWrites)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench::TempHome home;
    if (!home.Ok()) return 1;
    bench::MessageThread thread(argc, argv);
    Store store;
    gStore = &store;
    bench::RateReporter reporter([](const bench::RateReporter::RateOf& rate) {
        const double stored = rate("BM_7201_StoreWindow"), base = rate("BM_7201_BareEngineWrites");
        if (stored > 0 && base > 0)
            std::printf("7201 open interest stored by the store window: %.0f records/s (%d per message); %.2fx the "
                        "bare engine writes' time %s\n",
                        stored, kRecords, base / stored, bench::AimNote(base / stored, bench::Within(1.5)).c_str());
    });
    bench::RunAll(argc, argv, &reporter);
    gStore = nullptr;
    return 0;
}
