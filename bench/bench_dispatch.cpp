// Order confirmations (2073) and trades (2222) of the test host, from its frames to the message
// windows: the frame's sequence and digest checked, the header turned, the message posted to the
// message server's thread handler as the channel posts it, which takes the messages queued
// together as one burst, dispatches each to the order helper's handlers (records and lines
// composed, the record stored in market 1's database), commits the burst once and only then lets
// the message server join the lines and send them to the message windows (here two counting
// windows), with the order and trade rows written nowhere and then by the local row store. Beside
// it, in the same run, the frame checks alone, the same path with an order interface that
// composes nothing, and the baseline: the rows the last run left, inserted into plain SQLite with
// the same tables, indexes and sync, one commit per burst of the same size, into tables that
// already hold the rows the file held before the run, each order row a trade superseded inserted
// as the order's latest row and then rewritten, as the path must (aim: within 1.5 x of its time).
// Messages per second.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "bench/dispatch_frames.h"
#include "bench/plain_sqlite.h"
#include "core/utility.h"
#include "core/wire.h"
#include "ldb/catalogue.h"
#include "ldb/records.h"
#include "net/fomessage.h"
#include "net/fomessage_fields.h"
#include "net/messageserver.h"
#include "net/msgserverth.h"
#include "net/netmessages.h"
#include "net/tcpvalidator.h"
#include "orders/othosthelperfo.h"
#include "platform/paths.h"
#include "session/appsession.h"
#include "session/config.h"
#include "session/windowtypes.h"
#include "testhost/hostmarket.h"
#include "testhost/orderbook.h"
#include "testhost/testhost.h"
#include "tests/common/counting_pane.h"
#include "tests/common/quiet_othost_helper.h"

namespace {

constexpr int32_t kDealer = 25;
constexpr int kEachKind = 64;  // confirmations and trades in one batch

using Frames = bench::HostFrames;

Frames* gFrames = nullptr;

// The receiving end of the channel: the frame checked, its body handed on with the header turned.
// false for a frame the channel would refuse.
template <typename Hand>
bool Receive(CTCPValidator& receiver, std::vector<uint8_t>& frame, Hand hand) {
    gFrames->sender.GenerateSequenceNumber(frame.data());
    const uint32_t sequence = ReadBE32(frame.data() + 2);
    const int body = static_cast<int>(frame.size()) - kFramePrefixLength;
    if (!receiver.ValidateSequenceNumber(sequence)) return false;
    if (!receiver.ValidateChecksum(frame.data() + kFramePrefixLength, body, frame.data() + 6)) return false;
    uint8_t message[kHostMessageBuffer] = {};
    std::memcpy(message, frame.data() + kFramePrefixLength, static_cast<size_t>(body));
    CUtility::SwapHeader(message);
    hand(message, static_cast<size_t>(body));
    return true;
}

// One batch of frames is one burst: every frame is checked and posted to the handler's window
// before the thread runs its queue.
int64_t gBursts = 0;

void Run(benchmark::State& state, CMsgServerTH* handler, bool renumber = false) {
    CTCPValidator receiver;
    // The receiver expects the sender's next number.
    while (receiver.ReceiveCounter() != gFrames->sender.SendCounter())
        receiver.ValidateSequenceNumber(receiver.ReceiveCounter() + 1);
    int64_t messages = 0;
    static int64_t pass = 0;
    gBursts = 0;
    for (auto _ : state) {
        ++pass;
        int64_t index = 0;
        for (std::vector<uint8_t>& frame : gFrames->frames) {
            const bool ok = Receive(receiver, frame, [&](uint8_t* msg, size_t length) {
                if (renumber) bench::RenumberDealerMessage(msg, pass, index, kEachKind);
                // As the channel hands a message on: market 1, the interactive source.
                if (handler != nullptr)
                    gApp.m_Utility.PostToWindow(handler->GetSafeHwnd(), WM_HOST_DATA, 1, msg, static_cast<WORD>(length));
            });
            if (!ok) {
                state.SkipWithError("a frame was refused");
                return;
            }
        }
        // The handler takes the burst, then the message server takes the posted records and
        // sends the texts on.
        if (handler != nullptr) platform::PumpMessages();
        messages += static_cast<int64_t>(gFrames->frames.size());
        ++gBursts;
    }
    state.SetItemsProcessed(messages);
}

void BM_FrameChecks(benchmark::State& state) { Run(state, nullptr); }

void BM_DispatchToAQuietInterface(benchmark::State& state) {
    CQuietOTHostHelper quiet;
    COTHostHelper* helper = OTHostHelperSlot().exchange(&quiet);
    auto processor = std::make_shared<CFOMessage>();
    OTHostHelperSlot().store(helper);
    CMsgServerTH handler(processor);
    handler.CreateHidden("message server thread handler");
    Run(state, &handler);
}

void BM_ConfirmationsAndTradesToTheMessageWindows(benchmark::State& state) {
    COTHostHelperFO::Get()->SetRowStore(std::make_unique<bench::CNoRowStore>());
    CMsgServerTH handler(CMessageServer::GetPublishedProcessor());
    handler.CreateHidden("message server thread handler");
    Run(state, &handler);
}

// The order rows of the run that a trade superseded were first stored as the order's latest row
// and rewritten in the same burst: the baseline writes them so too (its latest word and the keys
// that hold it as first written, then the stored row's).
size_t MarkSupersededOrders(bench::SourceRows& rows) {
    size_t marked = 0;
    const DbRecordDesc* desc = ldb::FindRecordDesc(ldb::IndividualSchema(), ldbrec::kOrder);
    if (desc == nullptr) return 0;
    for (bench::SourceRows::Table& t : rows.tables) {
        if (t.name != "r" + std::to_string(ldbrec::kOrder)) continue;
        for (size_t r = 0; r < t.rows.size(); ++r) {
            const std::vector<sqlite3_value*>& row = t.rows[r];
            sqlite3_value* data = row[1];
            if (sqlite3_value_type(data) != SQLITE_BLOB || sqlite3_value_bytes(data) != desc->size) continue;
            ldb_order_info order{};
            std::memcpy(&order, sqlite3_value_blob(data), sizeof order);
            const bool open = order.iOrderTradeStatus >= 1 && order.iOrderTradeStatus <= 3;
            if (!open || order.iLatestStatus != 0) continue;
            std::string first(static_cast<const char*>(sqlite3_value_blob(data)), static_cast<size_t>(desc->size));
            order.iLatestStatus = 1;
            std::memcpy(first.data(), &order, sizeof order);
            std::vector<std::pair<int, std::optional<std::string>>> changed{{1, first}};
            for (int c = 2; c < t.columns; ++c) {
                const std::string& name = t.columnNames[static_cast<size_t>(c)];
                for (const DbKeyDesc& key : desc->keys) {
                    if (name != "k" + std::to_string(key.field)) continue;
                    std::optional<std::string> value;
                    if (dbengine::RecordHoldsKey(key, first.data()))
                        value = dbengine::EncodeKeyFromRecord(key, first.data());
                    sqlite3_value* stored = row[static_cast<size_t>(c)];
                    const bool same =
                        value ? sqlite3_value_type(stored) == SQLITE_BLOB &&
                                    static_cast<size_t>(sqlite3_value_bytes(stored)) == value->size() &&
                                    std::memcmp(sqlite3_value_blob(stored), value->data(), value->size()) == 0
                              : sqlite3_value_type(stored) == SQLITE_NULL;
                    if (!same) changed.emplace_back(c, std::move(value));
                }
            }
            t.firstForms.emplace(r, std::move(changed));
            ++marked;
        }
    }
    return marked;
}

// The plain-SQLite baseline of the last run of the rows benchmark.
std::filesystem::path gUserDb;
double gPlainSeconds = 0;
size_t gPlainRows = 0;
size_t gPlainRewrites = 0;
int64_t gPlainMessages = 0;
int64_t gPlainBursts = 0;

// The same with the local row store writing the order and trade rows to market 1's database.
void BM_ConfirmationsAndTradesWithTheirRows(benchmark::State& state) {
    COTHostHelperFO::Get()->SetRowStore(nullptr);  // the helper's own local row store
    CMsgServerTH handler(CMessageServer::GetPublishedProcessor());
    handler.CreateHidden("message server thread handler");
    const auto before = bench::LastRowIds(gUserDb);
    Run(state, &handler, true);
    // After the timed loop: the baseline of the rows that run left, into tables that hold the
    // rows the file held before it (earlier runs' rows and message records), as the path's did.
    std::vector<bench::SourceRows> sources;
    sources.push_back(bench::ReadSource(gUserDb, before));
    gPlainRewrites = MarkSupersededOrders(sources.back());
    // The earlier rows are written as the path wrote them too, so that both trees have the same shape.
    bench::SourceRows earlier = bench::ReadSource(gUserDb, before, true);
    MarkSupersededOrders(earlier);
    gPlainBursts = gBursts;
    gPlainMessages = gBursts * static_cast<int64_t>(gFrames->frames.size());
    // The individual database's settings: every commit synced.
    gPlainSeconds = bench::InsertIntoPlainSqlite(gUserDb.parent_path().parent_path() / "plain.sqlite",
                                                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", sources,
                                                 static_cast<int>(gPlainBursts), &gPlainRows, &earlier,
                                                 bench::Cut::SharePerTable);
}

BENCHMARK(BM_FrameChecks)->UseRealTime();
BENCHMARK(BM_DispatchToAQuietInterface)->UseRealTime();
BENCHMARK(BM_ConfirmationsAndTradesToTheMessageWindows)->UseRealTime();
BENCHMARK(BM_ConfirmationsAndTradesWithTheirRows)->UseRealTime();

void PrintSummary(const bench::RateReporter::RateOf& rate) {
    const double frames = rate("BM_FrameChecks/real_time");
    const double quiet = rate("BM_DispatchToAQuietInterface/real_time");
    const double full = rate("BM_ConfirmationsAndTradesToTheMessageWindows/real_time");
    const double rows = rate("BM_ConfirmationsAndTradesWithTheirRows/real_time");
    std::printf("\nmessages per second: frame checks %.0f, dispatch to a quiet interface %.0f, "
                "confirmations and trades to the message windows %.0f, the same with their rows %.0f\n",
                frames, quiet, full, rows);
    if (full > 0) std::printf("the handlers' path takes %.1f x the quiet dispatch's time\n", quiet / full);
    if (rows > 0) std::printf("writing the rows takes %.1f x the handlers' path without them\n", full / rows);
    if (gPlainSeconds > 0 && rows > 0) {
        const double plain = static_cast<double>(gPlainMessages) / gPlainSeconds;
        std::printf("the same %zu rows into plain SQLite (same tables and indexes, %zu of them inserted as first "
                    "written and rewritten, synced, %lld commits of one burst of %zu messages each, into tables "
                    "holding the file's earlier rows): %.0f messages per second; with their rows / plain SQLite: "
                    "%.2fx %s\n",
                    gPlainRows, gPlainRewrites, static_cast<long long>(gPlainBursts),
                    gFrames != nullptr ? gFrames->frames.size() : 0,
                    plain, plain / rows, bench::AimNote(plain / rows, bench::Within(1.5)).c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Widgets: the order helper's handlers may reach windows of the interface thread.
    QApplication app(argc, argv);
    platform::SetCurrentThreadIndex(0);
    platform::AttachMessageQueue();
    bench::TempHome home;
    // The application log has its folder, as in the running terminal (a failed row is logged).
    platform::EnsureFolders();
    CreateSession();
    CRDMDB db;
    // The databases where the terminal keeps them: the dealer's own under the database root, so
    // that the message server's thread finds the user's folder as it does after a logon.
    SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "C");
    gApp.m_MarketSession[1].m_nUserId = kDealer;
    const std::filesystem::path root = CUtility::ToLocalPath("C:\\RIZIDOZA-KWL");
    std::filesystem::create_directories(root);
    ldb::CreateDatabaseFiles(root / "ComRiziDOZA", "ComRiziDOZA");
    ldb::CreateDatabaseFiles(root / "User25", "User25");
    TFS_PARAMS params{};
    TFS_HANDLE tfs = nullptr;
    d_tfsinitEx(root.c_str(), &params, &tfs, 0);
    db.OpenDatabase(nullptr, nullptr, 0, "ComRiziDOZA", "s", nullptr, nullptr, LDB_COMMON);
    db.OpenDatabase(nullptr, nullptr, 0, "User25", "s", nullptr, nullptr, 1);
    gApp.m_pDB = &db;
    gUserDb = root / "User25" / "User25.dbd";
    // The message server's thread handler runs here, on a thread of the terminal's table with
    // market 1's database open on it.
    gApp.SetThreadSlot(0, QThread::currentThread(), GetCurrentThreadId(), nullptr);
    gApp.m_bIndividualDbOpen[0][1] = 1;
    gApp.m_MarketSession[1].m_nUserId = kDealer;
    gApp.m_MarketSession[1].UpdateShared([](MARKET_SHARED& s) {
        s.strBrokerId = "M0001";
        s.nBranchNumber = 1;
    });
    gApp.m_MarketSession[1].m_bDownloadComplete.Store(1);
    COTHostHelperFO::Install();
    {
        Frames frames;
        bench::BuildDealerFrames(frames, kEachKind, kDealer);
        gFrames = &frames;
        CMessageServer server;
        server.CreateHidden("message server");
        gApp.RegisterWindow(WT_MESSAGE_SERVER, &server);
        CCountingPane panes[2];
        for (CCountingPane& pane : panes) {
            pane.CreateHidden("message window");
            gApp.RegisterWindow(WT_MESSAGE_WINDOW, &pane);
        }
        if (frames.frames.empty()) {
            std::printf("the host made no frames\n");
        } else {
            std::printf("%zu frames a batch (2073 and 2222 alternating)\n", frames.frames.size());
            bench::RateReporter reporter(PrintSummary);
            bench::RunAll(argc, argv, &reporter);
            std::printf("texts the message windows were sent: %lld\n",
                        static_cast<long long>(panes[0].texts + panes[1].texts));
        }
        for (CCountingPane& pane : panes) gApp.UnregisterWindow(WT_MESSAGE_WINDOW, &pane);
        gApp.UnregisterWindow(WT_MESSAGE_SERVER, &server);
        gFrames = nullptr;
    }
    DeleteOTHostHelperFO();
    bench::CloseDatabases(db, tfs);
    DestroySession();
    return 0;
}
