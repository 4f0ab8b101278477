/*
 * Takes a market's report download from the request to the finished reports. A start message sends
 * the request and resets the download's state; an accepted 1901 reply opens the market for
 * interactive reports, whose messages are counted, acknowledged and put in a store file while the
 * status dialog runs modally. When the connection is cleared or lost, the store is read back and
 * each record goes to the market's report object. Bhav copies skip the store and are processed as
 * they come, except during a replay, when they wait in a queue.
 */
#include "reports/reportwnd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "core/wire.h"
#include "net/networkprotocol.h"
#include "wire/logoncipher.h"
#include "net/netmessages.h"
#include "platform/msgbox.h"
#include "reports/cmreport.h"
#include "reports/foreport.h"
#include "reports/reportfolder.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/appfactory.h"

namespace {

// A blank-padded text of the record (no terminator), up to its first NUL.
std::string RecordText(const char* text, size_t width) {
    std::string s(text, strnlen(text, width));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Blanks the whole field first, so a short text is padded and a long one cut: "AB" in a width of 5
// becomes "AB" and three blanks, with no terminator.
void PutText(uint8_t* at, const char* text, size_t length, size_t width) {
    std::memset(at, ' ', width);
    std::memcpy(at, text, std::min(length, width));
}

// These codes are stored and replayed at the end, and are taken only from a report connection
// whose request was accepted.
bool IsInteractiveCode(int16_t code) {
    return code == 1821 || code == 1824 || code == 1827 || code == 1992 || code == 1993;
}

// These codes are processed on arrival and need no accepted request. A code in neither list is
// dropped by OnReportMessage, apart from 1901 and 5294, which it handles itself.
bool IsBhavCode(int16_t code) { return code == 1062 || code == 1833 || (code >= 1836 && code <= 1839) || code == 1862; }

constexpr const char* kTextBhavIncomplete = "Bhav copy received incomplete.Contact Support.";

}  // namespace

// Builds the request in a zeroed buffer, so bytes not set here go out as 0. The code at 10 and the
// length at 38 are copied in host byte order, while the user number at 40 is written big-endian;
// the texts are blank-padded to their fixed widths.
std::array<uint8_t, kReportRequestLength> BuildReportRequest(const REPORT_START_RECORD& start) {
    std::array<uint8_t, kReportRequestLength> request{};
    const int16_t code = 1900;
    const int16_t length = kReportRequestLength;
    std::memcpy(request.data() + 10, &code, 2);
    std::memcpy(request.data() + 38, &length, 2);
    const std::string user = RecordText(start.szUserId, sizeof start.szUserId);
    WriteBE32(request.data() + 40, static_cast<uint32_t>(std::atol(user.c_str())));
    PutText(request.data() + 52, start.szPassword, strnlen(start.szPassword, sizeof start.szPassword), 8);
    const std::string member = RecordText(start.szMemberId, sizeof start.szMemberId);
    PutText(request.data() + 106, member.data(), member.size(), 5);
    const int market = start.nMarket == 0 ? 0 : 1;
    const std::string address = gApp.m_Config[static_cast<size_t>(market)].GetField("LocalAddress");
    PutText(request.data() + 184, address.data(), address.size(), 14);
    return request;
}

CReportWnd::CReportWnd()
    : CMDIChildView(WT_REPORT), m_pStatus(std::make_unique<CReportStatDialog>()), m_Cache(kReportCacheRecords) {
    // The index is the market number: 0 for the capital market, 1 for derivatives. GetReport and
    // the market checks below rely on this order.
    m_pReports[0] = std::make_unique<CCMReport>();
    m_pReports[1] = std::make_unique<CFOReport>();
    // The dialog has no handle until it opens, so both report objects receive it from this
    // callback; they post their finish events to it.
    m_pStatus->m_OnOpen = [this](HWND dialog) {
        for (auto& report : m_pReports)
            if (report) report->m_hStatusDialog = dialog;
    };
}

CReportWnd::~CReportWnd() = default;

void CReportWnd::Register() {
    CAppFactory::RegisterViewClass("CReportWnd", [] { return static_cast<CMDIChildView*>(new CReportWnd()); });
}

LRESULT CReportWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_REPORT_START: return OnReportStart(lParam);
    case WM_HOST_DATA: return OnReportMessage(wParam, lParam);
    // wParam 1: the report connection was lost rather than cleared.
    case WM_REPORT_EVENT: return OnReportDownloadDone(wParam == 1);
    default: return CMDIChildView::WindowProc(msg, wParam, lParam);
    }
}

std::string CReportWnd::StorePath(int market) { return ReportFolderPath(market, "replay.sto"); }

// Cuts the line to 255 characters. Without a logon window the text is dropped.
void CReportWnd::ShowText(const std::string& text) {
    const std::string line = text.substr(0, 255);
    if (HWND logon = gApp.GetWindowHandle(WT_LOGON, 0))
        gApp.m_Utility.PostToWindow(logon, WM_LOGON_STATUS_TEXT, 0, line.data(), static_cast<WORD>(line.size()));
}

void CReportWnd::ShowStatusText(UINT stringId, bool withFolder) {
    const char* text = resources::FindString(stringId);
    std::string line = text != nullptr ? text : "";
    if (withFolder) {
        std::string folder = ReportFolderText(m_nMarket);
        // The folder text ends in a backslash; it is taken off so that the line reads
        // "...CMReports.Please Wait....".
        if (!folder.empty() && folder.back() == '\\') folder.pop_back();
        line += "Dir:" + folder + ".Please Wait....";
    }
    ShowText(line);
}

// A report counts as intact until something clears its flag: a refused message, a wrong trailer
// count or a failed write.
void CReportWnd::ResetIntactFlags() {
    for (auto& report : m_pReports)
        if (report)
            for (int& flag : report->m_bIntact) flag = 1;
}

// Logs the reason and marks the code's report as not intact. It works on m_nMarket, so the caller
// must have set the message's market first. A negative flag means the code has no intact flag, and
// then only the log line is written.
void CReportWnd::Refuse(int16_t code, const std::string& why) {
    CUtility::LogApplicationError("Report message " + std::to_string(code) + " not taken: " + why);
    const int flag = IntactFlagOfCode(code);
    if (CReport* report = GetReport(m_nMarket); report != nullptr && flag >= 0) report->m_bIntact[flag] = 0;
}

// Starts a download. The market is closed to interactive reports before the request leaves, so
// nothing is taken on the strength of an earlier acceptance. The counters, store state and report
// objects are reset even when the message could not be locked.
LRESULT CReportWnd::OnReportStart(LPARAM lParam) {
    void* data = nullptr;
    if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr) {
        auto* start = static_cast<REPORT_START_RECORD*>(data);
        std::array<uint8_t, kReportRequestLength> request = BuildReportRequest(*start);
        // Read before the wipe below, which clears the record this comes from. Any market other
        // than 0 counts as 1.
        const int market = start->nMarket == 0 ? 0 : 1;
        // The password is not left in the node nor in the request once it is handed on.
        WipeSecret(start, sizeof *start);
        m_nMarket = static_cast<int16_t>(market);
        m_nDownloadMarket = static_cast<int16_t>(market);
        m_bDownloadOpen[market] = 0;  // until the host accepts this start
        if (HWND connection = gApp.GetReportWindowHandle(market))
            gApp.m_Utility.PostSecretToWindow(connection, WM_SEND_TO_HOST, kReportChannelSelector, request.data(),
                                              kReportRequestLength);
        WipeSecret(request.data(), request.size());
    }
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    m_strUserId.clear();
    m_strMemberId.clear();
    m_bHeaderCaptured = 0;
    m_nMessageCounter = 0;
    m_nExpectedCount = 0;
    m_nRecordsWritten = 0;
    m_bBhavInProgress = 0;
    m_bStoreOpen = 0;
    m_nCached = 0;
    m_nMessagesStored = 0;
    m_bStoreFailed = 0;
    ResetIntactFlags();
    for (auto& r : m_pReports)
        if (r) r->ResetDownloadState();
    m_pStatus->SetLogonText(std::string());
    m_bFirstStepPending = 1;
    // While messages arrive, the bar moves on at every 50th stored one.
    m_nStepInterval = 50;
    return 0;
}

// The low byte of wParam gives the market, a mark in its low word says that the message came over
// the report connection, and its high word holds the node's length. The reply 1901, the outage
// notice 5294 and the report messages are then handled in turn.
LRESULT CReportWnd::OnReportMessage(WPARAM wParam, LPARAM lParam) {
    const int market = (wParam & 0xFF) == 0 ? 0 : 1;
    const bool fromReportConnection = (LOWORD(wParam) & kReportConnectionMark) != 0;
    const size_t nodeLength = HIWORD(wParam);
    // The channel's node may go to other windows too: the message is read from a copy of its own.
    std::array<uint8_t, kReportRecordSize> msg{};
    size_t length = 0;
    int16_t code = 0;
    const void* data = nullptr;
    if (gApp.m_Utility.LockMessage(lParam, &data, 1) && data != nullptr && nodeLength >= kHostHeaderLength) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        code = HostField16(bytes, 10);
        // The copy is cut to one record; a node longer than that is refused further down if it
        // carries a report.
        length = std::min(nodeLength, msg.size());
        std::memcpy(msg.data(), bytes, length);
        if (code == 1901) {
            // The logon window gets the reply from the node itself while it is still locked, at
            // most as long as this market's reply.
            const size_t reply = market == 0 ? kReportReplyLengthCM : kReportReplyLengthCO;
            if (HWND logon = gApp.GetWindowHandle(WT_LOGON, 0))
                gApp.m_Utility.PostToWindow(logon, WM_REPORT_LOGON_REPLY, static_cast<WORD>(market), bytes,
                                            static_cast<WORD>(std::min(nodeLength, reply)));
        }
    }
    // Released before the message is handled: storing it may open the modal dialog, and the node
    // would stay locked until the user closes that.
    gApp.m_Utility.ReleaseMessage(lParam, 1);
    if (length == 0) return 0;
    m_nMarket = static_cast<int16_t>(market);
    if (code == 1901) {
        // An accepted answer on the report connection opens the download of this start.
        m_bDownloadOpen[market] = fromReportConnection && HostField16(msg.data(), 12) == 0 ? 1 : 0;
        return 0;
    }
    if (code == 5294) {
        // The outage field takes bytes 42 and 43, hence the 44. The notice is shown only while the
        // derivatives session is not active; values other than 0 and 1 show nothing.
        if (length >= 44 && gApp.m_MarketSession[1].m_bActive.Load() == 0) {
            const int16_t outage = static_cast<int16_t>(ReadBE16(msg.data() + 42));
            if (outage == 1) ShowStatusText(65420, false);
            else if (outage == 0) ShowStatusText(65421, false);
        }
        return 0;
    }
    if (!IsInteractiveCode(code) && !IsBhavCode(code)) return 0;
    // A message is whole: its own length field within what came, at most one record, at least its
    // record kind.
    const int claimed = HostField16(msg.data(), 38);
    // A message that claims 300 bytes in a node of 200 is refused here, so the code below can
    // trust the claimed length when it copies.
    if (nodeLength > kReportRecordSize || claimed > static_cast<int>(nodeLength) || claimed < kReportMinimumLength ||
        claimed > kReportRecordSize) {
        Refuse(code, "length " + std::to_string(claimed) + " of " + std::to_string(nodeLength) + " bytes");
        // A copy in progress now ends with the incomplete text when its trailer comes.
        if (IsBhavCode(code)) m_bBhavWhole = false;
        return 0;
    }
    if (IsInteractiveCode(code) && (!fromReportConnection || !m_bDownloadOpen[market])) {
        Refuse(code, fromReportConnection ? "no accepted report request" : "not from the report connection");
        return 0;
    }
    // The ids come from the first report message taken after a start. The user number is padded to
    // four places, so 7 becomes "   7".
    if (!m_bHeaderCaptured) {
        char user[16];
        std::snprintf(user, sizeof user, "%4d", static_cast<int32_t>(ReadBE32(msg.data() + 78)));
        m_strUserId = user;
        m_strMemberId = ReportText(reinterpret_cast<const char*>(msg.data() + 48), 5);
        m_pStatus->SetUserTexts(m_strUserId, m_strMemberId);
        m_bHeaderCaptured = 1;
    }
    if (IsInteractiveCode(code)) OnInteractiveReport(msg.data(), claimed, code);
    else OnBhavCopy(msg.data(), claimed, code);
    return 0;
}

void CReportWnd::OnInteractiveReport(const uint8_t* msg, int length, int16_t code) {
    CReport* report = GetReport(m_nMarket);
    if (report == nullptr) return;
    // Flag 2 marks a download as running and is cleared when it is done, so this runs at its first
    // interactive message. Flag 1 makes StoreReportRecord collect records in the cache instead of
    // writing each at once.
    if (report->GetFlag(2) == 0) {
        report->SetFlag(2, 1);
        ShowStatusText(61887, true);
        report->SetFlag(1, 1);
    }
    // The count takes in the header and the trailer themselves: 'H', three data messages and 'T'
    // make 5, and the trailer must say 5.
    const char kind = static_cast<char>(msg[40]);
    if (kind == 'H') {
        m_nMessageCounter = 1;
    } else if (kind == 'T') {
        // The trailer's header, as it came, acknowledges the report.
        if (HWND connection = gApp.GetReportWindowHandle(m_nMarket))
            gApp.m_Utility.PostToWindow(connection, WM_SEND_TO_HOST, kReportChannelSelector, msg, kHostHeaderLength);
        ++m_nMessageCounter;
        // The count takes four bytes from 42, so a trailer shorter than 46 has none. The -1 then
        // differs from the counter, which is at least 1 here, and the report is marked as not
        // intact.
        m_nExpectedCount = length >= 46 ? static_cast<int32_t>(ReadBE32(msg + 42)) : -1;
        if (m_nExpectedCount != m_nMessageCounter) {
            CUtility::LogApplicationError("Report " + std::to_string(code) + ": " + std::to_string(m_nMessageCounter) +
                                          " messages, the trailer counts " + std::to_string(m_nExpectedCount));
            const int flag = IntactFlagOfCode(code);
            if (flag >= 0) report->m_bIntact[flag] = 0;
        }
    } else {
        ++m_nMessageCounter;
    }
    m_pStatus->SetMarket(m_nMarket);
    // Acknowledged (the host goes on to its clear) but no longer stored.
    if (m_bStoreFailed) {
        Refuse(code, "the store could not be written");
        return;
    }
    if (!StoreReportRecord(msg, length)) {
        const int flag = IntactFlagOfCode(code);
        if (flag >= 0) report->m_bIntact[flag] = 0;
        // Set before the box: the messages its loop handles are dropped, not boxed again.
        m_bStoreFailed = 1;
        CUtility::LogApplicationError("The report store could not be written: " + m_strStorePath);
        ::MessageBox(nullptr, "Error Storing Data.Quitting..", "", MB_OK);
        return;
    }
    ++m_nMessagesStored;
    // Set before DoModal, because later messages come back into this method from the dialog's loop
    // and must not open it again. The call returns only when the user has ended the download.
    if (!m_bStatusOpen) {
        // Modal: the messages that follow, the done event and the report objects' events are
        // handled inside its loop.
        m_bStatusOpen = 1;
        m_pStatus->SetUserTexts(m_strUserId, m_strMemberId);
        m_pStatus->DoModal();
        m_bStatusOpen = 0;
    }
    // The first step sets the budget: 40 steps, one of them taken at once. After that the bar
    // moves only while more than a quarter, 10 steps, is left, which keeps the rest for the
    // replay.
    if (m_bFirstStepPending) {
        m_nStepsLeft = static_cast<int16_t>(m_pStatus->StepCount());
        m_pStatus->StepBar();
        --m_nStepsLeft;
        m_bFirstStepPending = 0;
    } else if (m_nStepInterval > 0 && m_nMessagesStored % m_nStepInterval == 0 &&
               m_nStepsLeft > m_pStatus->StepCount() / 4) {
        m_pStatus->StepBar();
        --m_nStepsLeft;
    }
}

void CReportWnd::OnBhavCopy(const uint8_t* msg, int length, int16_t code) {
    // The copy waits with its market, code and length; OnReportDownloadDone hands it back here
    // once the replay is over.
    if (m_bReplaying) {
        QUEUED_COPY copy{m_nMarket, code, length, {}};
        std::memcpy(copy.bytes.data(), msg, static_cast<size_t>(length));
        m_WaitingCopies.push_back(copy);
        return;
    }
    CReport* report = GetReport(m_nMarket);
    if (report == nullptr) return;
    // The first message of a copy shows the line that fits its code and market; the flag keeps the
    // messages that follow from showing it again.
    if (!m_bBhavInProgress) {
        m_bBhavInProgress = 1;
        m_bBhavWhole = true;
        if (code == 1862) ShowStatusText(65347, true);
        else if (m_nMarket == 1) ShowStatusText(61891, true);
        else if (code == 1836) ShowStatusText(61888, true);
        else if (code == 1062) ShowStatusText(61889, false);
        else ShowStatusText(61890, true);
    }
    // The report object converts in place: it gets a buffer of its own.
    std::array<uint8_t, kReportRecordSize> copy{};
    std::memcpy(copy.data(), msg, static_cast<size_t>(length));
    // The capital market's security statistics go on, converted, to the derivatives object.
    if (report->ProcessReportRecord(copy.data(), m_nMarket) != -1 && m_nMarket == 0 && code == 1833) {
        if (CReport* derivatives = GetReport(1)) derivatives->ProcessReportRecord(copy.data(), 0);
    }
    // The kind is read from msg, which the conversion in the working copy has not touched.
    if (static_cast<char>(msg[40]) == 'T') {
        m_bBhavInProgress = 0;
        UINT end = 61895;
        if (code == 1862) end = 65348;
        else if (m_nMarket == 0) end = code == 1836 ? 61892 : code == 1062 ? 61893 : 61894;
        // Success needs both: no message of the copy refused for its length, and a last section
        // that the report object found whole.
        if (!m_bBhavWhole || !report->m_bLastSectionWhole) ShowText(kTextBhavIncomplete);
        else ShowStatusText(end, false);
    }
}

// Adds one record to the download's store, which is created at the first record. It goes by
// m_nDownloadMarket, since m_nMarket changes with every message that arrives. False means that the
// folder, the file or a write failed.
bool CReportWnd::StoreReportRecord(const uint8_t* msg, int length) {
    CReport* report = GetReport(m_nDownloadMarket);
    m_strStorePath = StorePath(m_nDownloadMarket);
    if (!m_bStoreOpen) {
        if (m_strStorePath.empty() || !CreateReportFolders(m_strStorePath) ||
            m_Store.Open(m_strStorePath, kReportModeCreateWrite) != 0)
            return false;
        m_bStoreOpen = 1;
    }
    // Each record takes the full record size, with zeros after the message, so the replay can step
    // through the file at a fixed stride.
    std::array<uint8_t, kReportRecordSize> record{};
    std::memcpy(record.data(), msg, static_cast<size_t>(length));
    if (report == nullptr || report->GetFlag(1) == 0) {
        if (!m_Store.Write(record.data(), record.size()) || !m_Store.Flush()) return false;
        ++m_nRecordsWritten;
        return true;
    }
    m_Cache[static_cast<size_t>(m_nCached)] = record;
    // A full cache is written at once; what remains in a part-filled one is written by
    // ReplayStoredRecords.
    if (++m_nCached == kReportCacheRecords) return WriteCache();
    return true;
}

bool CReportWnd::WriteCache() {
    bool ok = true;
    // The write stands before "&& ok", so the records after a failed one are still tried while the
    // result stays false.
    for (int i = 0; i < m_nCached; ++i) ok = m_Store.Write(m_Cache[static_cast<size_t>(i)].data(), kReportRecordSize) && ok;
    m_nRecordsWritten += m_nCached;
    m_nCached = 0;
    return m_Store.Flush() && ok;
}

// Finishes the store and feeds it to the report object in the order of arrival. The file is closed
// and opened again for reading, so the cache has to be written first. Returns false when there is
// no complete store to read.
bool CReportWnd::ReplayStoredRecords() {
    CReport* report = GetReport(m_nDownloadMarket);
    if (report == nullptr) return false;
    // Only this download's store, whole: a store never opened or not written holds another's.
    bool stored = m_bStoreOpen != 0 && !m_bStoreFailed;
    if (stored && report->GetFlag(1) != 0) stored = WriteCache();
    m_nCached = 0;
    // Close stands first so that the file is closed even when an earlier step has failed.
    stored = m_Store.Close() && stored;
    m_bStoreOpen = 0;
    if (!stored) return false;
    // Spreads the remaining steps over the records: 300 records and 30 steps give one step for
    // every 10th record. With fewer records than steps the interval is 0, and the loop at the end
    // takes all the steps.
    int interval = m_nStepsLeft != 0 ? m_nRecordsWritten / m_nStepsLeft : 0;
    CReportFile store;
    if (m_strStorePath.empty() || store.Open(m_strStorePath, kReportModeRead) != 0) return false;
    std::string all;
    if (!store.ReadAll(all)) return false;
    store.Close();
    int count = 0;
    // Only whole records are taken; a shorter rest at the end of the file is left out.
    for (size_t at = 0; at + kReportRecordSize <= all.size(); at += kReportRecordSize) {
        std::array<uint8_t, kReportRecordSize> record{};
        std::memcpy(record.data(), all.data() + at, kReportRecordSize);
        report->ProcessReportRecord(record.data(), m_nDownloadMarket);
        ++count;
        if (interval != 0 && count % interval == 0 && m_nStepsLeft > 0) {
            m_pStatus->StepBar();
            --m_nStepsLeft;
        }
    }
    // Division and short stores leave steps over; these fill the bar.
    while (m_nStepsLeft > 0) {
        m_pStatus->StepBar();
        --m_nStepsLeft;
    }
    return true;
}

LRESULT CReportWnd::OnReportDownloadDone(bool lost) {
    // A loss told after the clear, inside the replay's print question: the download is ending.
    if (m_bReplaying) return 0;
    // The download's own market: a message of the other market may have come since its last.
    const int16_t market = m_nDownloadMarket;
    // The circuit is cleared or lost: nothing more is taken for this start.
    m_bDownloadOpen[market == 0 ? 0 : 1] = 0;
    m_pStatus->SetMarket(market);
    m_pStatus->SetUserTexts(m_strUserId, m_strMemberId);
    CReport* report = GetReport(market);
    // Flag 2 is 0 when no interactive message came or the download has already been ended, so a
    // second done event stops here.
    if (report == nullptr || report->GetFlag(2) == 0) return 0;
    m_pStatus->StepBar();
    --m_nStepsLeft;
    // From here until it is cleared, bhav copies are queued and a further done event is ignored.
    // The replay and the print question may let messages through.
    m_bReplaying = 1;
    const bool stored = !m_bStoreFailed;
    if (!stored) {
        // What this download did store is not replayed: the store is let go.
        m_Store.Close();
        m_bStoreOpen = 0;
        m_nCached = 0;
    }
    if (!stored || !ReplayStoredRecords()) {
        // The download is over all the same: the dialog says so and lets the user end it.
        if (stored) CUtility::LogApplicationError("The stored reports could not be read: " + m_strStorePath);
        EndDownload(*report, lost, stored ? kTextStoreNotRead : kTextStoreNotWritten);
        // Comes after EndDownload, so this text replaces the incomplete one shown there.
        if (stored) m_pStatus->ShowReplayFailed();
    } else {
        // EndDownload asks the report for its unfinished sections, so it has to run before the
        // flags and the download state are reset below.
        EndDownload(*report, lost, nullptr);
        report->AskPrintReports(1);
    }
    report->SetFlag(2, 0);
    ResetIntactFlags();
    report->ResetDownloadState();
    // Cleared before the queue is emptied, otherwise OnBhavCopy would put each copy back into it.
    m_bReplaying = 0;
    // The bhav copies that came meanwhile, in their order.
    std::vector<QUEUED_COPY> waiting;
    // Swapped into a local list, so the loop does not walk a vector that could grow while a copy
    // is handled.
    waiting.swap(m_WaitingCopies);
    for (const QUEUED_COPY& copy : waiting) {
        // OnBhavCopy picks its report object by m_nMarket, which may by now belong to another
        // message.
        m_nMarket = copy.market;
        OnBhavCopy(copy.bytes.data(), copy.length, copy.code);
    }
    return 0;
}

// Puts together the logon line and the dialog's end text. A store failure stands in place of the
// list of unfinished reports, as nothing was fully replayed to judge them by.
void CReportWnd::EndDownload(CReport& report, bool lost, const char* failure) {
    std::vector<std::string> what;
    if (lost) what.push_back(kTextConnectionLost);
    if (failure != nullptr) what.push_back(failure);
    else
        for (const std::string& name : report.UnfinishedInteractiveSections()) what.push_back(name);
    std::string text;
    // The first cause gets the opening text and the others a comma: a lost connection with trades
    // unfinished gives "Reports download incomplete: report connection lost, Trades."
    for (const std::string& w : what) text += (text.empty() ? kTextDownloadIncomplete : ", ") + w;
    if (!text.empty()) text += ".";
    m_pStatus->SetLogonText(text);
    if (!text.empty()) m_pStatus->ShowIncomplete();
    // Nothing pending and no report finished yet: the events of the reports replayed may still
    // come and say they finished; without them the dialog would wait for ever.
    else if (m_pStatus->IsBusy()) m_pStatus->ShowUntilFinished(kTextReportsIncomplete);
    m_pStatus->SetNeedsOpening();
    // The dialog never opened (the first message could not be stored): the logon line at once.
    if (!m_bStatusOpen && !text.empty()) ShowText(text);
}
