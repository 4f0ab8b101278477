/*
 * Files index data from host messages into the database gApp.m_pDB. OnHostData locks a
 * WM_HOST_DATA message, weeds out short ones and host errors, and picks FileIndexValues or
 * FileIndexMap by the message code. Both parsers have ClaimedEntries check the count against the
 * length before they read an entry. Error texts go to the hook if one is set, otherwise to a box
 * on the GUI thread, where one atomic flag holds back a second box.
 */
#include "indices/indexdbhandler.h"

#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/rdmdb.h"
#include "logon/ldbdownload.h"
#include "platform/msgbox.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"

namespace {

// The name the stored points of the main index go under (the broadcast carries no name).
constexpr const char* kMainIndexName = "S&P QRB Kelda";
constexpr size_t kCountAt = 40;
constexpr size_t kEntriesAt = 42;
// Four bytes of time, then four of value, both big-endian.
constexpr size_t kPointSize = 8;
constexpr size_t kMapEntrySize = 42;

// Set by the thread that reports an error and cleared on the GUI thread once the box is closed,
// hence atomic.
std::atomic<bool> g_boxOpen{false};

void ShowWarningBox(const std::string& text) {
    // A second error while the dealer still reads the first is logged, not stacked.
    if (g_boxOpen.exchange(true)) {
        CUtility::LogApplicationError("Index broadcast error (not shown, a box is open): " + text);
        return;
    }
    // The lambda holds its own copy of the text, because it can run after this function has
    // returned.
    const bool posted = platform::PostToGuiThread([text] {
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
        g_boxOpen = false;
    });
    // A lambda that was not posted never clears the flag; left set, it would send later errors to
    // the log alone.
    if (!posted) {
        g_boxOpen = false;
        CUtility::LogApplicationError("Index broadcast error: " + text);
    }
}

// Built on first use, so the hook can be set regardless of the order in which static objects are
// initialised.
CIndexDBHandler::WarningFn& WarningHook() {
    static CIndexDBHandler::WarningFn hook;
    return hook;
}

// The entries a list message claims, or -1 when its length cannot hold them.
int ClaimedEntries(const uint8_t* msg, size_t length, size_t entrySize) {
    if (length < kEntriesAt) return -1;
    // The count is signed: 0x8000 and above read as negative and count as no entries, not as an
    // error.
    const int count = static_cast<int16_t>(ReadBE16(msg + kCountAt));
    if (count <= 0) return 0;
    // Dividing the room keeps the check free of overflow. With 8-byte points and a length of 58
    // there is room for 16 / 8 = 2: a count of 2 passes, 3 gives -1. Spare bytes at the end are
    // accepted.
    return static_cast<size_t>(count) <= (length - kEntriesAt) / entrySize ? count : -1;
}

}  // namespace

void CIndexDBHandler::Register() {
    CAppFactory::RegisterHandlerClass("CIndexDBHandler", []() -> CWnd* {
        auto* handler = new CIndexDBHandler();
        if (!handler->Create()) {
            delete handler;
            return nullptr;
        }
        return handler;
    });
}

void CIndexDBHandler::SetWarningHook(WarningFn show) { WarningHook() = std::move(show); }

CIndexDBHandler::~CIndexDBHandler() {
    if (m_bRegistered && SessionExists()) gApp.UnregisterWindow(WT_INDEX_DB_HANDLER, this);
}

BOOL CIndexDBHandler::Create() {
    if (!CreateHidden("IndexDBHandler")) return FALSE;
    // A refused registration does not fail Create; the flag then keeps the destructor from
    // unregistering a window that was not registered.
    m_bRegistered = gApp.RegisterWindow(WT_INDEX_DB_HANDLER, this) >= 0;
    return TRUE;
}

LRESULT CIndexDBHandler::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOST_DATA) return OnHostData(wParam, lParam);
    return CWnd::WindowProc(msg, wParam, lParam);
}

int CIndexDBHandler::OnHostData(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    if (!gApp.m_Utility.LockMessage(lParam, &data, 1) || data == nullptr) {
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        return 0;
    }
    const auto* msg = static_cast<const uint8_t*>(data);
    const size_t length = HIWORD(wParam);
    int result = 1;
    if (length < 40) {
        result = 0;
    } else {
        int16_t code = 0, error = 0;
        // Code and error are taken in the machine's own byte order, unlike the big-endian count
        // and entries. The length check above keeps both reads inside the message.
        std::memcpy(&code, msg + 10, 2);
        std::memcpy(&error, msg + 12, 2);
        // A message with an error set is not parsed for entries, whatever its code.
        if (error != 0) {
            std::string text;
            CUtility::GetHostErrorTextString(msg, text, static_cast<int>(wParam & 0xFF), TRUE, length);
            if (WarningHook())
                WarningHook()(text);
            else
                ShowWarningBox(text);
            result = 0;
        } else if (code == TC_INDEX_VALUES_BCAST) {
            result = FileIndexValues(msg, length);
        } else if (code == TC_INDEX_MAP_RECORD) {
            result = FileIndexMap(msg, length);
        }
    }
    // The parsers read straight from the locked data, so the release has to follow them.
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    return result;
}

int CIndexDBHandler::FileIndexValues(const uint8_t* msg, size_t length) {
    const int count = ClaimedEntries(msg, length, kPointSize);
    if (count < 0) {
        CUtility::LogApplicationError("Index values dropped: the count claims more points than the message holds");
        return 0;
    }
    if (gApp.m_pDB == nullptr) return count == 0 ? 1 : 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t* point = msg + kEntriesAt + kPointSize * static_cast<size_t>(i);
        // Zeroed first, so the name stays terminated when strncpy fills all but the last byte.
        ldb_indexvalue_info value{};
        std::strncpy(value.cIndexName, kMainIndexName, sizeof value.cIndexName - 1);
        value.lTime = static_cast<int32_t>(ReadBE32(point));
        value.lValue = static_cast<int32_t>(ReadBE32(point + 4));
        // The points after a refused one are not filed; those before it stay.
        if (gApp.m_pDB->AddIndexValuesToLDB(value) != LDB_OK) return 0;
    }
    return 1;
}

int CIndexDBHandler::FileIndexMap(const uint8_t* msg, size_t length) {
    const int count = ClaimedEntries(msg, length, kMapEntrySize);
    if (count < 0) {
        CUtility::LogApplicationError("Index map dropped: the count claims more records than the message holds");
        return 0;
    }
    if (count == 0) return 1;
    std::vector<ldb_bcastmap_info> records;
    // The whole message is parsed before the first write, so one that fails to parse changes
    // nothing in the table.
    if (!ldbdownload::ParseIndexMapEntries(msg, length, &records) || gApp.m_pDB == nullptr) return 0;
    for (const ldb_bcastmap_info& record : records)
        if (gApp.m_pDB->UpdateBcastMapTable(record) != LDB_OK) return 0;
    return 1;
}
