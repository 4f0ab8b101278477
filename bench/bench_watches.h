// What the benchmark programs with real market watches start from: the terminal's session on the
// GUI thread, market 1's databases in the run's folder and the test host's master files of a
// generated market loaded into them, as a logon leaves them; and the feed's rig (bench::feed),
// the terminal's threads and five 500-row watches fed by the test host's broadcast, which
// bench_mwfeed and bench_net both drive.
#pragma once

#include <QApplication>
#include <QThread>

#include <lzo/lzo1x.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <linux/sock_diag.h>
#include <sys/socket.h>

#include "bench/bench_support.h"

#include "controls/controlmakers.h"
#include "core/utility.h"
#include "controls/gridctrl.h"
#include "ldb/catalogue.h"
#include "ldb/inqdbhandler.h"
#include "ldb/rdmdb.h"
#include "ldb/uploadldb.h"
#include "marketwatch/marketwatch.h"
#include "marketwatch/marketwatch_cells.h"
#include "marketwatch/mktwatchdbhandler.h"
#include "marketwatch/mktwatchthrdhndlr.h"
#include "marketwatch/mwresults.h"
#include "net/msgserverth.h"
#include "net/netmessages.h"
#include "net/networkwindow.h"
#include "net/udp.h"
#include "core/zpmemorymgr.h"
#include "net/zplusthread.h"
#include "orders/othosthelperfo.h"
#include "platform/dbengine.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/widgetwnd.h"
#include "platform/workerthread.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "testhost/marketdata.h"
#include "testhost/masterfiles.h"
#include "testhost/testhost.h"

namespace bench {

// A Qt application with widgets on this thread (offscreen unless the environment names a
// platform), which becomes the terminal's GUI thread with its message queue.
class GuiThread {
public:
    GuiThread(int& argc, char** argv) : m_offscreen(OffscreenByDefault()), m_app(argc, argv) {
        platform::SetCurrentThreadIndex(0);
        platform::AttachMessageQueue();
    }

private:
    static bool OffscreenByDefault() {
        if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return true;
    }
    bool m_offscreen;
    QApplication m_app;
};

class WatchSession {
public:
    WatchSession(const testhost::GeneratedMarket& market, const testhost::MarketSpec& spec) {
        bench::StartInterfaceSession();
        SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "E");
        gApp.m_nMarket = 1;
        gApp.m_nSettingsMarket = 1;
        db.InitTFS("E:\\RIZIDOZA-KWL\\");
        const std::filesystem::path root = dbengine::DocumentRoot();
        ldb::CreateDatabaseFiles(root / "ComRiziDOZA", "ComRiziDOZA");
        ldb::CreateDatabaseFiles(root / "User7", "User7");
        db.OpenDatabase("", "", 0, "ComRiziDOZA", "s", "", "", LDB_COMMON);
        db.OpenDatabase("", "", 0, "User7", "s", "", "", 1);
        gApp.m_pDB = &db;
        testhost::WriteMasterFiles(CUtility::ToLocalPath("E:\\"), market, spec);
        m_bLoaded = CUploadLDB(1, &db).UploadContractFile() == 1;
    }
    ~WatchSession() {
        gApp.m_pDB = nullptr;
        db.CloseDatabase(1);
        db.CloseDatabase(LDB_COMMON);
        db.TermTFS();
        DestroySession();
        platform::ClearMessageBoxHook();
    }
    WatchSession(const WatchSession&) = delete;
    WatchSession& operator=(const WatchSession&) = delete;
    // The contract file went into the database.
    bool Loaded() const { return m_bLoaded; }

    CRDMDB db;

private:
    bool m_bLoaded = false;
};

// 5 assets, 10 expiries with a future and 5 strikes of calls and puts: 550 contracts, expiring
// from a month on at the exchange's expiry time (so that contracts named in a file are found).
inline testhost::MarketSpec FiveAssetMarket() {
    testhost::MarketSpec spec = testhost::MarketSpecAhead(30);
    spec.assets = 5;
    spec.expiries = 10;
    spec.strikes = 5;
    return spec;
}

// The first count futures and options of the loaded masters (fewer when the market has fewer).
inline std::vector<ldb_security_info> FirstContracts(CRDMDB& db, size_t count) {
    std::vector<ldb_security_info> securities;
    db.ReadAllSecurityRecords(securities);
    std::vector<ldb_security_info> out;
    for (const ldb_security_info& s : securities)
        if (s.lToken > 1000 && out.size() < count) out.push_back(s);
    return out;
}

// Trade row n of contract c as the dealer's trades are stored: kind 11, member M0001, a 'P'
// give-up flag, fill number 1000 + n; the caller sets side, quantity, price, owner and account.
inline ldb_order_info TradeRowOf(const ldb_security_info& c, int n) {
    ldb_order_info r{};
    r.iOrderTradeStatus = 11;
    r.iLatestStatus = 2;
    r.dOrderNumber = 1100000000000000.0 + n;
    std::memcpy(r.cInstrumentName, c.cInstrumentName, sizeof r.cInstrumentName - 1);
    std::memcpy(r.cSymbol, c.cSymbol, sizeof r.cSymbol - 1);
    r.lExpiryDate = c.lExpiryDate;
    r.lStrikePrice = c.lStrikePrice;
    std::memcpy(r.cOptionType, c.cOptionType, sizeof r.cOptionType - 1);
    std::memcpy(r.cBrokerId, "M0001", 5);
    r.cExtraFlag = 'P';
    r.lFillNumber = 1000 + n;
    r.lActivityTime = 1400000000 + n;
    return r;
}

// The next watch of the list, its rows the contracts in order, as the store keeps them.
inline void StoreWatch(CRDMDB& db, int watch, const std::vector<ldb_security_info>& contracts) {
    CUtility::AddMarketWatchEntry("", static_cast<int>(contracts.size()));
    for (size_t r = 0; r < contracts.size(); ++r) {
        MW_COMPOSITION line{};
        line.iLine1 = static_cast<int16_t>(watch);
        line.iLine2 = static_cast<int16_t>(r);
        line.lToken = contracts[r].lToken;
        line.iBookType = 1;
        db.AddWatchCompLine(line, 1, 0);
    }
}

// The market-watch store on this thread and the frame the watches are made in; the watches go
// before them.
struct WatchWindows {
    CMktWatchDBHandler store;
    CWidgetWnd frame;

    WatchWindows() {
        store.CreateHidden("MktWatchDBHandler");
        gApp.RegisterWindow(WT_MARKET_WATCH_DB_HANDLER, &store);
        frame.Create("Market Watch", WS_OVERLAPPEDWINDOW, RECT{0, 0, 800, 500}, nullptr, 0);
    }
    ~WatchWindows() {
        frame.DestroyWindow();
        gApp.UnregisterWindow(WT_MARKET_WATCH_DB_HANDLER, &store);
        store.DestroyWindow();
        platform::PumpMessages();
    }
    WatchWindows(const WatchWindows&) = delete;
    WatchWindows& operator=(const WatchWindows&) = delete;
    // A watch made in the frame: it takes the next open watch of the list and reloads its rows.
    bool MakeWatch(CMarketWatch* watch) { return watch->CreateView(&frame, 0x50800000, RECT{0, 0, 800, 480}) != 0; }
};

// What a rig may need beyond the GUI thread: the run folder's path (set before the rig is made),
// and the GUI service that shows boxes and makes windows at other threads' request.
struct RigOptions {
    std::filesystem::path* home = nullptr;
    bool guiService = false;
};

// A benchmark program's run with a rig: its own run folder, the GUI thread, the rig made before
// the benchmarks and gone after them (current points at it meanwhile); summary prints what the
// rates come to.
template <typename Rig>
int RunWithRig(int argc, char** argv, Rig*& current, RateReporter::Summary summary, RigOptions options = {}) {
    TempHome home;
    if (!home.Ok()) return 1;
    if (options.home != nullptr) *options.home = home.Path();
    GuiThread gui(argc, argv);
    if (options.guiService) platform::StartGuiService();
    {
        Rig rig;
        current = &rig;
        RateReporter reporter(std::move(summary));
        RunAll(argc, argv, &reporter);
        current = nullptr;
    }
    if (options.guiService) platform::StopGuiService();
    return 0;
}

}  // namespace bench

namespace bench::feed {

constexpr int kWatches = 5;
constexpr int kRows = 500;
constexpr uint8_t kStreamId = 8;
constexpr int kDatagramVariety = 64;
constexpr int kPacketsPerDatagram = 8;
// Deliveries on their way (nodes held): the sender waits above this, so the queues stay short.
constexpr int kMostNodesHeld = 1024;
// The index whose options are spread over the watches, and how many of them each watch shows.
constexpr int32_t kIndex = 1;
constexpr int kIndexOptionsPerWatch = 40;
constexpr int kDatagramCharge = 2304;

enum Mix { kFutures, kOptions, kOptionsPlain, kIndexTicks, kTwoLeg, kMixes };
inline const char* const kMixNames[kMixes] = {"futures", "options", "options, no analytics", "index 7213", "two-leg 7208/7211"};
// The spread rows of each watch: NOR, DIR and PVR of the futures spreads, the first of them.
constexpr int kSpreadRowsPerWatch = 100;
inline bool AnalyticsOn(int mix) { return mix == kOptions || mix == kIndexTicks; }

// 5 underlyings, 10 expiries 30 days apart from a month ahead, a future and 10 strikes of calls
// and puts each: 1050 contracts, 200 options on each underlying.
inline testhost::MarketSpec Spec() {
    testhost::MarketSpec spec;
    spec.assets = 5;
    spec.expiries = 10;
    spec.strikes = 10;
    int32_t today = 0;
    CUtility::GetTodaySeconds(&today);
    spec.firstExpiry = testhost::ExpiryAhead(30, today);
    return spec;
}

// Nodes of the message pools that someone holds: posts on their way or being handled. The pools'
// own count (each thread counts its takes and give-backs): asking costs the channel nothing.
inline int NodesHeld() { return static_cast<int>(CountHeldPoolNodes()); }

// A wait for the deliveries' nodes to be given back, woken by the give-backs themselves (the
// pools' freed hook), not by asking again and again: the waiter names how many it waits for; the
// give-back that brings it to none wakes the waiter (a thread blocked in Wait, or the GUI thread
// in its loop). One waiter at a time.
class NodeReleases {
public:
    NodeReleases() { SetPoolNodeFreedHook(&Freed); }
    ~NodeReleases() { SetPoolNodeFreedHook(nullptr); }
    NodeReleases(const NodeReleases&) = delete;
    NodeReleases& operator=(const NodeReleases&) = delete;

    // Blocks until count more nodes were given back, at most most (the other things the caller
    // waits for, a socket's room, come with no wake of their own).
    static void Wait(long count, std::chrono::microseconds most) {
        std::unique_lock<std::mutex> lock(Lock());
        Wanted().store(std::max(count, 1L));
        Cv().wait_for(lock, most, [] { return Wanted().load() <= 0; });
        Wanted().store(0);
    }
    // The thread's loop is woken once count more nodes were given back (WakeThread).
    static void WakeAfter(long count, DWORD thread) {
        WakeThreadId().store(thread);
        Wanted().store(std::max(count, 1L));
    }

private:
    static std::atomic<long>& Wanted() {
        static std::atomic<long> wanted{0};
        return wanted;
    }
    static std::atomic<DWORD>& WakeThreadId() {
        static std::atomic<DWORD> thread{0};
        return thread;
    }
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static std::condition_variable& Cv() {
        static std::condition_variable cv;
        return cv;
    }
    static void Freed(const POOL_NODE*) {
        if (Wanted().load(std::memory_order_relaxed) <= 0 || Wanted().fetch_sub(1) != 1) return;
        if (const DWORD thread = WakeThreadId().exchange(0)) {
            platform::WakeThread(thread);
            return;
        }
        std::lock_guard<std::mutex> lock(Lock());
        Cv().notify_all();
    }
};

// The store windows on worker thread 4, as the program keeps them: the market watch's, and with
// inquiries the inquiry store, which writes the market-by-price pictures.
class CStoreThread : public platform::CWorkerThread {
public:
    explicit CStoreThread(bool inquiries) : platform::CWorkerThread(4), m_bInquiries(inquiries) {}

protected:
    bool InitInstance() override {
        m_store = std::make_unique<CMktWatchDBHandler>();
        m_store->CreateHidden("MktWatchDBHandler");
        gApp.RegisterWindow(WT_MARKET_WATCH_DB_HANDLER, m_store.get());
        if (m_bInquiries) {
            m_inquiries = std::make_unique<CInqDBHandler>();
            if (!m_inquiries->Create()) return false;
        }
        return true;
    }
    void ExitInstance() override {
        if (m_inquiries) {
            m_inquiries->DestroyWindow();
            m_inquiries.reset();
        }
        gApp.UnregisterWindow(WT_MARKET_WATCH_DB_HANDLER, m_store.get());
        m_store->DestroyWindow();
        m_store.reset();
    }

private:
    bool m_bInquiries;
    std::unique_ptr<CMktWatchDBHandler> m_store;
    std::unique_ptr<CInqDBHandler> m_inquiries;
};

// The terminal's threads and windows for the feed: the broadcast channel (worker thread 1), the
// message server (3), the stores (4), the market watch's thread handler and the UI helper (5),
// and five watches of 500 rows on the calling (GUI) thread; with inquiries, the inquiry store as
// well, as a logged-on terminal keeps it. error says what could not be made.
struct Rig {
    // watchCount: the watches made (the depth feed's benchmark runs without them).
    // marketSpec: the generated market (the option chain's benchmark asks for more strikes).
    explicit Rig(bool inquiries = false, int watchCount = kWatches, const testhost::MarketSpec& marketSpec = Spec())
        : inquiries(inquiries), watchCount(watchCount), spec(marketSpec) {
        Make();
    }
    const bool inquiries;
    const int watchCount;
    const testhost::MarketSpec spec;
    const testhost::GeneratedMarket market = testhost::GenerateMarket(spec);
    bench::WatchSession session{market, spec};
    CRDMDB& db = session.db;
    testhost::CTestHost host;
    uint16_t port = testhost::FreeUdpPort();
    std::unique_ptr<CZPlusThread> channel;
    std::unique_ptr<CZPlusThread> handlers;
    std::unique_ptr<CZPlusThread> server;
    std::unique_ptr<CStoreThread> storeThread;
    CWidgetWnd frame;
    std::vector<std::unique_ptr<CMarketWatch, platform::WindowDeleter>> watches;
    std::vector<testhost::Bytes> datagrams[kMixes];
    int channelSocket = -1;
    // The broadcast channel's window, taken once (asking the session for it locks its table).
    CNetworkWindow* broadcast = nullptr;
    NodeReleases releases;
    const char* error = nullptr;

    void Make() {
        lzo_init();
        if (!session.Loaded()) {
            error = "the contract file was not loaded";
            return;
        }
        if (CUploadLDB(1, &db).UploadSpreadContractFile() != 1) {
            error = "the spread file was not loaded";
            return;
        }
        if (!ComposeWatches(market)) return;
        StartThreads();
        if (error != nullptr) return;
        // Each watch takes the next watch of the list and reloads its rows, subscribing them.
        frame.Create("Market Watch", WS_OVERLAPPEDWINDOW, RECT{0, 0, 800, 500}, nullptr, 0);
        // Registered as the terminal's frame registers a view: thread 5 finds the watches it
        // delivers to in the window table, and an unregistered watch would get nothing.
        for (int w = 0; w < watchCount; ++w) {
            watches.emplace_back(new CMarketWatch());
            if (!watches.back()->CreateView(&frame, 0x50800000, RECT{0, 0, 800, 480}) ||
                gApp.RegisterWindow(WT_MARKET_WATCH, watches.back().get()) < 0) {
                error = "a watch was not made";
                return;
            }
        }
        platform::PumpMessages();
        if (!watches.empty() && watches.back()->GetGrid()->GetRowData(watches.back()->RowAtPosition(kRows - 1), kMwAttrToken) == 0)
            error = "the watches were not filled";
    }
    ~Rig() {
        for (auto& w : watches) {
            if (!w) continue;
            gApp.UnregisterWindow(WT_MARKET_WATCH, w.get());
            w->DestroyWindow();
        }
        watches.clear();
        frame.DestroyWindow();
        if (channel) channel->Stop();
        for (platform::CWorkerThread* t : {static_cast<platform::CWorkerThread*>(handlers.get()),
                                           static_cast<platform::CWorkerThread*>(server.get()),
                                           static_cast<platform::CWorkerThread*>(storeThread.get())})
            if (t) t->Stop();
        host.Stop();
        platform::PumpMessages();
    }

    // The five watches' rows as the store keeps them, and the mixes' datagrams over them.
    bool ComposeWatches(const testhost::GeneratedMarket& market) {
        std::vector<int32_t> futures, indexOptions, otherOptions, underlyings;
        for (const testhost::ContractLine& c : market.contracts) {
            if (c.token <= 1000) underlyings.push_back(c.token);
            else if (c.optionType == "XX") futures.push_back(c.token);
            else if (c.assetToken == kIndex) indexOptions.push_back(c.token);
            else otherOptions.push_back(c.token);
        }
        const size_t others = kRows - futures.size() - kIndexOptionsPerWatch - kSpreadRowsPerWatch;
        // The spread rows, the same in every watch: each spread in turn as NOR, DIR and PVR.
        std::vector<MW_COMPOSITION> spreadRows;
        for (size_t i = 0; spreadRows.size() < static_cast<size_t>(kSpreadRowsPerWatch) && i < 3 * market.spreads.size(); ++i) {
            MW_COMPOSITION line{};
            line.lToken = market.spreads[i / 3].first;
            line.lFurther = market.spreads[i / 3].second;
            line.lFurther2 = static_cast<int32_t>(i % 3) + 1;
            line.iBookType = 5;
            spreadRows.push_back(line);
        }
        if (spreadRows.size() < static_cast<size_t>(kSpreadRowsPerWatch)) {
            error = "the generated market has too few spreads";
            return false;
        }
        if (indexOptions.size() < static_cast<size_t>(kWatches * kIndexOptionsPerWatch) || otherOptions.size() < others) {
            error = "the generated market is too small";
            return false;
        }
        std::vector<int32_t> options;
        for (int w = 1; w <= kWatches; ++w) {
            CUtility::AddMarketWatchEntry("", kRows);
            std::vector<int32_t> rows = futures;
            for (int i = 0; i < kIndexOptionsPerWatch; ++i)
                rows.push_back(indexOptions[static_cast<size_t>((w - 1) * kIndexOptionsPerWatch + i)]);
            for (size_t i = 0; i < others; ++i)
                rows.push_back(otherOptions[(static_cast<size_t>(w - 1) * 160 + i) % otherOptions.size()]);
            for (int r = 0; r < kRows; ++r) {
                const size_t spreadAt = static_cast<size_t>(r) - rows.size();
                MW_COMPOSITION line{};
                if (static_cast<size_t>(r) < rows.size()) {
                    line.lToken = rows[static_cast<size_t>(r)];
                    line.iBookType = 1;
                } else {
                    line = spreadRows[spreadAt];
                }
                line.iLine1 = static_cast<int16_t>(w);
                line.iLine2 = static_cast<int16_t>(r);
                db.AddWatchCompLine(line, 1, 0);
            }
            options.insert(options.end(), rows.begin() + static_cast<long>(futures.size()), rows.end());
        }
        std::sort(options.begin(), options.end());
        options.erase(std::unique(options.begin(), options.end()), options.end());
        // The options' pictures carry their underlyings' too, whose prices the analytics take.
        std::vector<int32_t> withUnderlyings = underlyings;
        withUnderlyings.insert(withUnderlyings.end(), options.begin(), options.end());
        for (int i = 0; i < kDatagramVariety; ++i) {
            datagrams[kFutures].push_back(testhost::BuildMarketWatchMixDatagram(futures, kStreamId, i));
            datagrams[kOptions].push_back(testhost::BuildMarketWatchMixDatagram(withUnderlyings, kStreamId, i));
            std::vector<testhost::Bytes> ticks;
            for (int k = 0; k < kPacketsPerDatagram; ++k) {
                testhost::IndexValue index;
                index.token = kIndex;
                // Round the strikes of the middle: every tick moves some options across.
                index.value = 120000 + ((i * kPacketsPerDatagram + k) % 41 - 20) * 500;
                index.buy = index.value - 5;
                index.sell = index.value + 5;
                index.close = 120000;
                ticks.push_back(testhost::BuildIndex(index, i));
            }
            datagrams[kIndexTicks].push_back(testhost::BuildDatagram(kStreamId, ticks, true));
            datagrams[kTwoLeg].push_back(TwoLegDatagram(spreadRows, i));
        }
        datagrams[kOptionsPlain] = datagrams[kOptions];
        return true;
    }

    // Six legs' pictures (best level each side, a trade) and two spread books of the rows' spreads;
    // prices move with seq.
    static testhost::Bytes TwoLegDatagram(const std::vector<MW_COMPOSITION>& spreads, int seq) {
        std::vector<testhost::Bytes> msgs;
        for (int k = 0; k < 6; ++k) {
            const MW_COMPOSITION& s = spreads[static_cast<size_t>(seq * 6 + k) % spreads.size()];
            testhost::TokenMarketData d;
            d.token = k % 2 == 0 ? s.lToken : s.lFurther;
            d.volume = 100 + seq;
            d.lastPrice = 10000 + (seq * 7 + k) % 40 * 5;
            d.buy[0] = {10 + k, d.lastPrice - 5, 1};
            d.sell[0] = {20 + seq % 7, d.lastPrice + 5, 1};
            msgs.push_back(testhost::BuildMarketByPrice({d}, testhost::FeedLayout::CO, seq));
        }
        for (int k = 0; k < 2; ++k) {
            const MW_COMPOSITION& s = spreads[static_cast<size_t>(seq * 2 + k) % spreads.size()];
            testhost::SpreadBookQuote book;
            book.leg1 = s.lToken;
            book.leg2 = s.lFurther;
            book.volume = 10 + seq;
            book.buyQty = 5 + k;
            book.buyPrice = 100 + seq % 9 * 5;
            book.sellQty = 7;
            book.sellPrice = 150 + seq % 5 * 5;
            book.high = 200, book.low = 50, book.last = 120 + seq % 3 * 5;
            msgs.push_back(testhost::BuildSpreadBook(book, seq));
        }
        return testhost::BuildDatagram(kStreamId, msgs, true);
    }

    void StartThreads() {
        bench::UseLoopbackBroadcast(port);
        host.Start({});
        host.SetBroadcastDestination("127.0.0.1", port);
        COTHostHelperFO::Install();
        CMsgServerTH::InstallFactory();
        CMktWatchThrdHndlr::InstallFactory();
        server = std::make_unique<CZPlusThread>(3);
        handlers = std::make_unique<CZPlusThread>(5);
        storeThread = std::make_unique<CStoreThread>(inquiries);
        channel = std::make_unique<CZPlusThread>(1);
        if (!server->Start() || !handlers->Start() || !storeThread->Start() || !channel->Start()) {
            error = "a worker thread did not start";
            return;
        }
        ::SendMessage(server->GetThreadWindowHandle(), WM_THREAD_CREATE_HANDLER, WT_MESSAGE_SERVER_THREAD_HANDLER, 0);
        for (int type : {WT_MARKET_WATCH_THREAD_HANDLER, WT_UI_HELPER_THREAD_HANDLER})
            ::SendMessage(handlers->GetThreadWindowHandle(), WM_THREAD_CREATE_HANDLER, static_cast<WPARAM>(type), 0);
        channel->CreateBroadcastWindow();
        broadcast = dynamic_cast<CNetworkWindow*>(gApp.GetChannelWindow(3));
        const auto* udp = broadcast ? dynamic_cast<const CUDP*>(broadcast->GetTransport()) : nullptr;
        channelSocket = udp ? udp->GetSocket() : -1;
        if (channelSocket < 0) error = "the broadcast channel has no socket";
    }

    // Marks every row's last traded price cell; QuotedRows then counts the rows whose cell the
    // feed has written since: what the watches applied, as the dealer sees it.
    static constexpr const char* kUnquoted = "?";
    void MarkRowsUnquoted() {
        for (const auto& w : watches)
            for (int p = 0; p < kRows; ++p) w->GetGrid()->SetItemText(w->RowAtPosition(p), mwcells::kColLtp, kUnquoted);
    }
    int QuotedRows() const {
        int quoted = 0;
        for (const auto& w : watches)
            for (int p = 0; p < kRows; ++p)
                if (w->GetGrid()->GetItemText(w->RowAtPosition(p), mwcells::kColLtp) != kUnquoted) ++quoted;
        return quoted;
    }

    int Routed() const { return broadcast ? broadcast->GetRoutedCount() : 0; }
    // Room for a burst of burst datagrams in the channel's receive buffer, by the system's own
    // accounting.
    bool RoomForBurst(int burst) const {
        uint32_t mem[SK_MEMINFO_VARS] = {};
        socklen_t len = sizeof mem;
        if (::getsockopt(channelSocket, SOL_SOCKET, SO_MEMINFO, mem, &len) != 0) return true;
        return mem[SK_MEMINFO_RMEM_ALLOC] + static_cast<uint32_t>(burst * kDatagramCharge) <= mem[SK_MEMINFO_RCVBUF];
    }
};

// One measured run of a mix: what went through and the CPU time of each stage.
struct Slice {
    long packets = 0;  // routed by the channel
    long lost = 0;     // sent and never routed
    double wallNs = 0;
    double stageNs[4] = {};  // channel, thread 5, thread 4, GUI thread
    double stageRuns[4] = {};  // times each was put on a CPU (a wake-up, or a return after preemption)
};
inline const char* const kStageNames[4] = {"channel (unpack, route)", "thread 5 (helper, results)", "thread 4 (store)",
                                           "GUI thread (apply)"};
constexpr int kBurst = 8;

inline uint64_t CpuOf(DWORD tid) { return bench::TaskSchedOf(tid).ns; }

// Sends the datagrams (packets each) for about sliceMs and pumps the GUI thread until every
// delivery of them was handled and released.
inline Slice RunPipeline(Rig& rig, const std::vector<testhost::Bytes>& datagrams, std::chrono::milliseconds sliceMs,
                         int packets = kPacketsPerDatagram) {
    const int heldBefore = NodesHeld();
    const int routedBefore = rig.Routed();
    const DWORD tids[3] = {rig.channel->ThreadId(), rig.handlers->ThreadId(), rig.storeThread->ThreadId()};
    const DWORD self = GetCurrentThreadId();
    uint64_t before[4] = {CpuOf(tids[0]), CpuOf(tids[1]), CpuOf(tids[2]), bench::ThreadCpuNs()};
    uint64_t runsBefore[4] = {bench::TaskSchedOf(tids[0]).switches, bench::TaskSchedOf(tids[1]).switches,
                              bench::TaskSchedOf(tids[2]).switches, bench::TaskSchedOf(self).switches};
    std::atomic<long> sent{0};
    std::atomic<bool> done{false}, finished{false};
    const DWORD gui = GetCurrentThreadId();
    const auto t0 = std::chrono::steady_clock::now();
    std::thread sender([&] {
        std::vector<const testhost::Bytes*> burst(kBurst);
        long at = 0;
        while (std::chrono::steady_clock::now() - t0 < sliceMs) {
            // Held back until the deliveries on their way are a quarter below the bound, or the
            // socket has room again (the channel's reading gives nodes back as well).
            const int over = NodesHeld() - heldBefore - kMostNodesHeld;
            if (over > 0 || !rig.RoomForBurst(kBurst)) {
                NodeReleases::Wait(over > 0 ? over + kMostNodesHeld / 4 : 2 * kPacketsPerDatagram,
                                   std::chrono::microseconds(200));
                continue;
            }
            for (int i = 0; i < kBurst; ++i)
                burst[static_cast<size_t>(i)] = &datagrams[static_cast<size_t>((at + i) % static_cast<long>(datagrams.size()))];
            const int went = rig.host.SendDatagrams(burst.data(), kBurst);
            at += went;
            sent += went;
        }
        done = true;
        // The GUI thread learns of the end, and now and then looks whether a lost datagram
        // left the channel quiet.
        while (!finished) {
            platform::WakeThread(gui);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    // The GUI thread's whole loop, as a modal box runs it: it sleeps until a post comes, the
    // sender's wake-up, or the give-back of the last node still held.
    auto idleSince = std::chrono::steady_clock::now();
    int lastRouted = routedBefore;
    platform::RunModalLoop([&] {
        if (!done) return false;
        const int routed = rig.Routed();
        const auto now = std::chrono::steady_clock::now();
        if (routed != lastRouted) {
            lastRouted = routed;
            idleSince = now;
        }
        for (;;) {
            const int held = NodesHeld() - heldBefore;
            if (held <= 0) {
                if (routed - routedBefore >= sent * packets) return true;
                // A datagram lost on the way: nothing moves for a while.
                return now - idleSince > std::chrono::milliseconds(300);
            }
            NodeReleases::WakeAfter(held, gui);
            // Given back before the wake was armed: not counted by it.
            if (NodesHeld() - heldBefore >= held) return false;
        }
    });
    Slice s;
    s.wallNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    finished = true;
    sender.join();
    const uint64_t after[4] = {CpuOf(tids[0]), CpuOf(tids[1]), CpuOf(tids[2]), bench::ThreadCpuNs()};
    const uint64_t runsAfter[4] = {bench::TaskSchedOf(tids[0]).switches, bench::TaskSchedOf(tids[1]).switches,
                                   bench::TaskSchedOf(tids[2]).switches, bench::TaskSchedOf(self).switches};
    for (int i = 0; i < 4; ++i) {
        s.stageNs[i] = static_cast<double>(after[i] - before[i]);
        s.stageRuns[i] = static_cast<double>(runsAfter[i] - runsBefore[i]);
    }
    s.packets = rig.Routed() - routedBefore;
    s.lost = sent * packets - s.packets;
    return s;
}

// Bare decompression of the datagrams' packets on the calling thread for about sliceMs; packets
// per ns.
inline double DecompressBare(const std::vector<testhost::Bytes>& datagrams, std::chrono::milliseconds sliceMs) {
    std::vector<std::pair<const uint8_t*, lzo_uint>> packets;
    for (const auto& d : datagrams)
        bench::ForEachPacket(d.data(), d.size(), [&](const uint8_t* p, lzo_uint len) { packets.emplace_back(p, len); });
    uint8_t out[1059];
    long done = 0;
    const auto t0 = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - t0 < sliceMs) {
        for (int i = 0; i < 64; ++i) {
            const auto& p = packets[static_cast<size_t>(done++) % packets.size()];
            lzo_uint outLen = sizeof out;
            lzo1x_decompress_safe(p.first, p.second, out, &outLen, nullptr);
            benchmark::DoNotOptimize(out[0]);
        }
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    return static_cast<double>(done) / ns;
}

// The rounds' measure: rounds of pipelineSlice through the windows against bareSlice of bare
// decompression, a lossy run tried at most kMostRepeats times more.
constexpr int kRounds = 9;
constexpr auto kBareSlice = std::chrono::milliseconds(50);
constexpr auto kPipelineSlice = std::chrono::milliseconds(300);
constexpr int kMostRepeats = 3;

// A mix's figures over the rounds: its ratios to bare decompression (per cent), packets per second
// applied, each stage's CPU time per packet (us), and the runs that lost packets on the way.
struct MixFigures {
    std::vector<double> ratio, rate, stage[4];
    std::vector<double> runsPerBurst[4];  // stageRuns per burst of kBurst datagrams
    long lost = 0;
    int lossyRuns = 0, leftOut = 0;
};

// Alternating rounds: in each, for every mix in turn (before(mix) first), bare decompression of its
// packets and then the mix through the pipeline. A run that lost a datagram on the way waits out
// the idle time that tells the loss: it is run again rather than averaged in, and the losses are
// told apart.
inline std::vector<MixFigures> RunRounds(Rig& rig, const std::vector<const std::vector<testhost::Bytes>*>& mixes,
                                         int packets, const std::function<void(int)>& before = {}) {
    std::vector<MixFigures> figures(mixes.size());
    for (int round = 0; round < kRounds; ++round) {
        for (size_t mix = 0; mix < mixes.size(); ++mix) {
            MixFigures& f = figures[mix];
            if (before) before(static_cast<int>(mix));
            double bare = 0;
            Slice s;
            for (int attempt = 0; attempt <= kMostRepeats; ++attempt) {
                bare = DecompressBare(*mixes[mix], kBareSlice);
                s = RunPipeline(rig, *mixes[mix], kPipelineSlice, packets);
                if (s.lost <= 0) break;
                f.lost += s.lost;
                ++f.lossyRuns;
            }
            if (s.lost > 0) {
                ++f.leftOut;
                continue;
            }
            if (s.packets <= 0 || bare <= 0) continue;
            const double r = static_cast<double>(s.packets) / s.wallNs;
            f.ratio.push_back(100.0 * r / bare);
            f.rate.push_back(r * 1e9);
            for (int i = 0; i < 4; ++i) {
                f.stage[i].push_back(s.stageNs[i] / 1000.0 / static_cast<double>(s.packets));
                f.runsPerBurst[i].push_back(s.stageRuns[i] * kBurst * packets / static_cast<double>(s.packets));
            }
        }
    }
    return figures;
}

// A mix's lines: the rate and ratio against aim (per cent), each stage's CPU time, the losses.
inline void PrintRoundsHead(const char* through) {
    std::printf("%d rounds of %lld ms through %s against %lld ms of bare decompression on one CPU; median [min-max]\n",
                kRounds, static_cast<long long>(kPipelineSlice.count()), through,
                static_cast<long long>(kBareSlice.count()));
}
inline void PrintMixFigures(const char* name, int width, const MixFigures& f, double aim) {
    if (f.ratio.empty()) return;
    const bench::Spread q = bench::SpreadOf(f.ratio), r = bench::SpreadOf(f.rate);
    std::printf("%-*s %8.0f packets/s applied [%.0f-%.0f], %6.2f %% [%.2f-%.2f] of bare decompression %s\n",
                width, name, r.median, r.low, r.high, q.median, q.low, q.high,
                bench::AimNote(q.median, bench::AtLeastPercent(aim)).c_str());
    for (int i = 0; i < 4; ++i) {
        const bench::Spread c = bench::SpreadOf(f.stage[i]);
        const bench::Spread w = bench::SpreadOf(f.runsPerBurst[i]);
        std::printf("%-*s   %-28s CPU %6.2f us per packet [%.2f-%.2f], %5.2f runs per burst [%.2f-%.2f]\n", width, "",
                    kStageNames[i], c.median, c.low, c.high, w.median, w.low, w.high);
    }
    if (f.lossyRuns > 0)
        std::printf("%-*s   %ld packets lost on the way in %d rounds, run again (%d left out after %d tries)\n", width, "",
                    f.lost, f.lossyRuns, f.leftOut, kMostRepeats + 1);
}

}  // namespace bench::feed
