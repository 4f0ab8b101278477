// What the benchmark programs with real market watches start from: the terminal's session on the
// GUI thread, market 1's databases in the run's folder and the test host's master files of a
// generated market loaded into them, as a logon leaves them.
#pragma once

#include <QApplication>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "bench/bench_support.h"

#include "controls/controlmakers.h"
#include "core/utility.h"
#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"
#include "ldb/uploadldb.h"
#include "marketwatch/marketwatch.h"
#include "marketwatch/mktwatchdbhandler.h"
#include "platform/dbengine.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/widgetwnd.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "testhost/masterfiles.h"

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
        platform::EnsureFolders();
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
        CreateSession();
        resources::Install();
        controls::InstallControlMakers();
        gApp.SetThreadSlot(0, QThread::currentThread(), GetCurrentThreadId(), nullptr);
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

// A benchmark program's run with a rig of watches: its own run folder, the GUI thread, the rig
// made before the benchmarks and gone after them (current points at it meanwhile); summary
// prints what the rates come to.
template <typename Rig>
int RunWithRig(int argc, char** argv, Rig*& current, RateReporter::Summary summary) {
    TempHome home;
    if (!home.Ok()) return 1;
    GuiThread gui(argc, argv);
    Rig rig;
    current = &rig;
    RateReporter reporter(std::move(summary));
    RunAll(argc, argv, &reporter);
    current = nullptr;
    return 0;
}

}  // namespace bench
