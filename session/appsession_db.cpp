// Opening and closing the local databases on each thread of the thread table.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "core/registry.h"
#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "ldb/userkeys.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "session/appregistry.h"
#include "session/appsession.h"

namespace {

constexpr int kMainFrameType = 0;
constexpr int kMessageServerHandlerType = 27;

int CurrentSlot() { return gApp.GetThreadIndex(GetCurrentThreadId()); }

bool ValidMarket(int market) { return market == 0 || market == 1; }

// The engine's answer to an open: 0 open.
bool OpenByName(const std::string& name, int16_t index) {
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return false;
    return db->OpenDatabase("", "", 0, name.c_str(), "s", "", "", index) == 0;
}

// The individual database of a market's logged-on user.
bool OpenUserOfMarket(int market) {
    return OpenByName("User" + std::to_string(gApp.m_MarketSession[static_cast<size_t>(market)].m_nUserId),
                      static_cast<int16_t>(market));
}

// The engine's answer to a close: 0 closed.
bool CloseByIndex(int16_t index) {
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return false;
    return db->CloseDatabase(index) == 0;
}

// A close of index that keeps flag: cleared when closed (1), left set when the close failed (0).
template <typename Flag>
int CloseKeepingFlag(Flag& flag, int16_t index) {
    if (!flag) return 1;
    if (CloseByIndex(index)) {
        flag = 0;
        return 1;
    }
    flag = 1;
    return 0;
}

void ShowSlotMessage(const char* format, int slot) {
    char text[96];
    std::snprintf(text, sizeof text, format, slot);
    AfxMessageBox(text, MB_OK);
}

bool WorkerReachable(int slot) {
    const THREAD_SLOT thread = gApp.GetThreadSlot(slot);
    return thread.pThread != nullptr && IsWindow(thread.hThreadWnd);
}

// The calling thread's flag of a market's individual database once the user folder is there;
// null when the thread or market is unknown or the folder cannot be made (after a message).
std::atomic<int32_t>* IndividualFlagWithFolder(CAppSession& s, int market) {
    const int slot = CurrentSlot();
    if (slot < 0 || !ValidMarket(market)) return nullptr;
    std::atomic<int32_t>* flag = &s.m_bIndividualDbOpen[static_cast<size_t>(slot)][static_cast<size_t>(market)];
    // Open on this thread: the folder holds it. The order and trade thread asks at every message.
    if (*flag) return flag;
    if (s.m_Utility.CreateUserDatabase(market) == 0) {
        AfxMessageBox("Error while making the Local Database User Specific directory", MB_OK);
        return nullptr;
    }
    return flag;
}

// Opens on this thread (slot 0) unless already open, then on each reachable worker through its
// thread window; stops at the first thread whose flag stays clear and names it.
template <typename FlagOf, typename OpenHere>
int OpenOnAllThreads(CAppSession& s, UINT msg, int market, FlagOf isOpen, OpenHere openHere, const char* failText) {
    int failed = -1;
    for (int slot = 0; slot < kThreadSlotCount && failed < 0; ++slot) {
        if (slot == 0) {
            if (!isOpen(0) && !openHere()) failed = 0;
            continue;
        }
        if (!WorkerReachable(slot)) continue;
        SendMessage(s.GetThreadWindow(slot), msg, static_cast<WPARAM>(market), 0);
        if (!isOpen(slot)) failed = slot;
    }
    if (failed >= 0) {
        ShowSlotMessage(failText, failed);
        return 0;
    }
    return 1;
}

}  // namespace

int CAppSession::OpenCommonDatabase(int /*market*/) {
    const int slot = CurrentSlot();
    if (slot < 0) return 0;
    auto& flag = m_bCommonDbOpen[static_cast<size_t>(slot)];
    if (flag) return 1;
    flag = OpenByName("ComRiziDOZA", -1) ? 1 : 0;
    return flag;
}

int CAppSession::CloseCommonDatabase() {
    const int slot = CurrentSlot();
    if (slot < 0) return 0;
    return CloseKeepingFlag(m_bCommonDbOpen[static_cast<size_t>(slot)], -1);
}

int CAppSession::OpenIndividualDatabase(int market) {
    std::atomic<int32_t>* flag = IndividualFlagWithFolder(*this, market);
    if (flag == nullptr) return 0;
    if (*flag) return 1;
    if (!OpenUserOfMarket(market)) {
        *flag = 0;
        return 0;
    }
    *flag = 1;
    const char* retention = market == 0 ? "DBRetentionDrive" : "DBRetentionDrive_CO";
    CRegistry reg;
    reg.ReadStringDefault(HKEY_CURRENT_USER, kRegistryBaseKey, "Application Settings", retention, "A");
    m_Utility.RebuildClientInfoFiles(market);
    m_Utility.RebuildDebarredClientFiles(market);
    std::string backup = CUtility::GetDatabaseFolder(market, "", 1, 1);
    if (!backup.empty()) backup.pop_back();
    const std::string local = CUtility::ToLocalPath(backup);
    std::error_code ec;
    if (!local.empty() && std::filesystem::is_directory(local, ec)) {
        m_Utility.RebuildUserDatabase(market);
        std::filesystem::remove(local, ec);
    }
    reg.Open(HKEY_CURRENT_USER, kApplicationSettingsKey, "", 1);
    reg.WriteString(retention, "A");
    return 1;
}

int CAppSession::CloseThreadDatabase(int market) {
    const int slot = CurrentSlot();
    if (slot < 0 || !ValidMarket(market)) return 0;
    return CloseKeepingFlag(m_bIndividualDbOpen[static_cast<size_t>(slot)][static_cast<size_t>(market)],
                            static_cast<int16_t>(market));
}

int CAppSession::OpenIndividualDatabaseAt(const char* /*folder*/, int market) {
    std::atomic<int32_t>* flag = IndividualFlagWithFolder(*this, market);
    if (flag == nullptr) return 0;
    if (*flag) return 1;
    *flag = OpenUserOfMarket(market) ? 1 : 0;
    return *flag;
}

int CAppSession::OpenInitialDatabase(int market) {
    if (CurrentSlot() < 0 || !ValidMarket(market)) return 0;
    m_bInitialDbOpen = OpenUserOfMarket(market) ? 1 : 0;
    return m_bInitialDbOpen;
}

int CAppSession::CloseInitialDatabase(int market) {
    if (CurrentSlot() < 0 || !ValidMarket(market)) return 0;
    return CloseKeepingFlag(m_bInitialDbOpen, static_cast<int16_t>(market));
}

int CAppSession::OpenUserDatabase(int market, int32_t userId) {
    const int slot = CurrentSlot();
    if (slot < 0 || !ValidMarket(market)) return 0;
    auto& flag = m_bIndividualDbOpen[static_cast<size_t>(slot)][static_cast<size_t>(market)];
    if (flag) return 1;
    // The whole id: a cut one would name another user's database.
    const std::string id = std::to_string(userId);
    std::snprintf(m_szDBPath, sizeof m_szDBPath, "%s:\\RIZIDOZA-KWL\\User%s", CUtility::GetLogDrive(market).c_str(),
                  id.c_str());
    const std::string local = CUtility::ToLocalPath(m_szDBPath);
    std::error_code ec;
    if (local.empty() || !std::filesystem::is_directory(local, ec)) return 0;
    flag = OpenByName(std::string("User") + id, static_cast<int16_t>(market)) ? 1 : 0;
    return flag;
}

int CAppSession::OpenCommonDatabaseAllThreads(int market) {
    return OpenOnAllThreads(
        *this, WM_THREAD_OPEN_COMMON_DB, market,
        [this](int slot) { return m_bCommonDbOpen[static_cast<size_t>(slot)] != 0; },
        [this, market] { return OpenCommonDatabase(market) != 0; },
        "Error while opening  common database for thread %d");
}

int CAppSession::OpenIndividualDatabaseAllThreads(int market) {
    if (!ValidMarket(market)) return 0;
    const size_t m = static_cast<size_t>(market);
    return OpenOnAllThreads(
        *this, WM_THREAD_OPEN_INDIVIDUAL_DB, market,
        [this, m](int slot) { return m_bIndividualDbOpen[static_cast<size_t>(slot)][m] != 0; },
        [this, market] { return OpenIndividualDatabase(market) != 0; },
        "Error while opening  individual database for thread %d");
}

int CAppSession::CloseCommonDatabaseAllThreads() {
    for (int slot = 0; slot < kThreadSlotCount; ++slot) {
        if (slot == 0) {
            if (!CloseCommonDatabase()) ShowSlotMessage("Error while closing common database for thread %d", 0);
            continue;
        }
        if (!WorkerReachable(slot)) continue;
        SendMessage(GetThreadWindow(slot), WM_THREAD_CLOSE_COMMON_DB, 0, 0);
        if (m_bCommonDbOpen[static_cast<size_t>(slot)]) {
            ShowSlotMessage("Error while closing common database for thread %d", slot);
        }
    }
    return 1;
}

int CAppSession::CloseIndividualDatabaseAllThreads(int market) {
    if (!ValidMarket(market)) return 1;
    const size_t m = static_cast<size_t>(market);
    // The main frame closes the main thread's context and reports its own failure.
    if (HWND frame = GetWindowHandle(kMainFrameType, 0); IsWindow(frame)) {
        SendMessage(frame, WM_THREAD_CLOSE_INDIVIDUAL_DB, static_cast<WPARAM>(market), 0);
    }
    for (int slot = 1; slot < kThreadSlotCount; ++slot) {
        // The message server's handler first lets go of its record locks on that thread.
        // A copy under the window lock: the handler's slot is written on its own thread.
        WINDOW_SNAPSHOT handler;
        if (SnapshotWindow(kMessageServerHandlerType, 0, &handler) && handler.nThreadId != 0 &&
            handler.nThreadId == GetThreadSlot(slot).nThreadId) {
            SendMessage(handler.hWnd, WM_THREAD_CLOSE_INDIVIDUAL_DB, static_cast<WPARAM>(market), 0);
        }
        if (!WorkerReachable(slot)) continue;
        SendMessage(GetThreadWindow(slot), WM_THREAD_CLOSE_INDIVIDUAL_DB, static_cast<WPARAM>(market), 0);
        if (m_bIndividualDbOpen[static_cast<size_t>(slot)][m]) {
            ShowSlotMessage("Error while closing individual database for thread %d", slot);
        }
    }
    return 1;
}

int CAppSession::ResetDefaultAccount(int /*flag*/, const std::string& account, int market) {
    if (!ValidMarket(market) || m_pDB == nullptr || account.empty()) return 0;
    ORDER_DEFAULTS stored{};
    // Defaults that cannot be read (their record locked) are left as they are.
    if (m_pDB->GetOrderDefaults(&stored, static_cast<int16_t>(market)) != LDB_OK) return 0;
    if (ldbtext::Text(stored.rec.cText3) != account) return 0;
    ldbtext::SetField(stored.rec.cText3, "ACCOUNT");
    stored.iMarket = static_cast<int16_t>(market);
    if (m_pDB->WriteOrderDefaults(stored) != LDB_OK) {
        CUtility::LogApplicationError("The default account of market " + std::to_string(market) + " could not be reset");
        return 0;
    }
    m_OrderDefaults[static_cast<size_t>(market)] = stored.rec;
    return 1;
}
