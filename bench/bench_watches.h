// What the benchmark programs with real market watches start from: the terminal's session on the
// GUI thread, market 1's databases in the run's folder and the test host's master files of a
// generated market loaded into them, as a logon leaves them.
#pragma once

#include <QApplication>
#include <QThread>

#include <cstdlib>
#include <filesystem>

#include "controls/controlmakers.h"
#include "core/utility.h"
#include "ldb/catalogue.h"
#include "ldb/rdmdb.h"
#include "ldb/uploadldb.h"
#include "platform/dbengine.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "resources/resources.h"
#include "session/appsession.h"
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

}  // namespace bench
