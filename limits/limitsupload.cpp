/*
 * Feeds the lines of a limits file to the host one by one and writes each line's result back into
 * that file. Start loads the lines and posts WM_UPLOAD_NEXT_LINE; OnUploadNextLine passes the
 * line's fields to the client, then either records a local error at once or waits for
 * OnUploadAnswer to bring the matching answer. Advance posts the message again, so the page's
 * message loop runs between lines. m_index and m_fields belong to the line in hand and must not
 * change while its answer is out. Every ending of a running upload goes through EndUpload.
 */
#include "limits/limitsupload.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/utility.h"
#include "net/netmessages.h"
#include "platform/paths.h"
#include "session/appsession.h"

namespace {

// Upload status texts (GetUploadStatusText).
enum : int {
    kUpFailedToLoad = 1,
    kUpFinished = 4,
    kUpStopped = 5,
    kUpRequestSent = 6,
    kUpWaiting = 7,
    kUpLinesProcessed = 8,
    kUpLoading = 9,
    kUpWriting = 10,
    kUpPleaseWait = 11,
    kUpWriteFailed = 13,
    kUpNoFileName = 15,
    kUpWrongExtension = kUploadWrongExtension,
};
// The host's answer that ends the upload.
constexpr int kUpErrorStopUpload = 16488;

std::string UpText(int code) { return CUtility::GetUploadStatusText(code); }

// The file written beside itself, given the old file's permissions, flushed and renamed over it:
// a failed write leaves the old file whole.
bool UpWriteBack(const std::string& path, const std::vector<std::string>& lines) {
    const std::string part = path + ".part";
    const std::string local = CUtility::UserFilePath(path);
    const std::string localPart = CUtility::UserFilePath(part);
    std::error_code ec;
    struct stat old {};
    // False when there is no old file to copy permissions from; the new one then keeps its own.
    const bool kept = ::stat(local.c_str(), &old) == 0;
    // Permissions and flush come before the rename, so the real name never points to a file that
    // is half written or has other rights.
    if (CUtility::WriteFileLines(part, lines) != 1 || (kept && ::chmod(localPart.c_str(), old.st_mode & 07777) != 0) ||
        !platform::SyncPath(localPart, false)) {
        std::filesystem::remove(localPart, ec);
        return false;
    }
    std::filesystem::rename(localPart, local, ec);
    if (ec) {
        std::filesystem::remove(localPart, ec);
        return false;
    }
    // In place: the folder's flush is asked, and a failure of it does not undo the write-back.
    platform::SyncPath(std::filesystem::path(local).parent_path(), true);
    return true;
}

}  // namespace

CLimitsUploadRunner::CLimitsUploadRunner(CWnd& page, ILimitsUploadClient& client, int fieldCount)
    : m_page(page), m_client(client), m_nFieldCount(fieldCount) {}

int CLimitsUploadRunner::Start(const std::string& path) {
    if (m_bRunning) return kUpPleaseWait;
    const auto refuse = [this](int code) {
        // Lines already read are dropped here, since a wrong extension is found only after the
        // load.
        m_lines.clear();
        m_client.ShowUploadStatus(UpText(code));
        return code;
    };
    if (path.empty()) return refuse(kUpNoFileName);
    m_client.ShowUploadStatus(UpText(kUpLoading) + " " + UpText(kUpPleaseWait));
    // Read before the extension is looked at: an unreadable file gives 1 even if its extension is
    // wrong too.
    if (CUtility::ReadFileLines(path, m_lines) != 1) return refuse(kUpFailedToLoad);
    if (!CUtility::HasFileExtension(path, {".txt", ".csv"})) return refuse(kUpWrongExtension);
    m_path = path;
    m_index = 0;
    m_nProcessed = 0;
    m_nFailed = 0;
    m_bWaiting = false;
    m_bRunning = true;
    m_client.OnUploadRunning(true);
    m_page.PostMessage(WM_UPLOAD_NEXT_LINE);
    return 0;
}

void CLimitsUploadRunner::OnUploadNextLine() {
    // A posted message may still arrive after Stop has ended the run; it is dropped here.
    if (!m_bRunning || m_bWaiting) return;
    const size_t count = m_lines.size();
    if (m_index >= count) {
        EndUpload(kUpFinished);
        return;
    }
    std::string line = m_lines[m_index];
    // Taken from the copy only: m_lines keeps the line feed for RecordLineResult to find.
    line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
    CUtility::SplitCommaList(line, m_fields);
    // A line without fields is skipped: not sent, not counted and left in the file as it was.
    if (m_fields.empty()) {
        Advance();
        return;
    }
    ++m_nProcessed;
    const int error = m_client.SendUploadLine(m_fields);
    if (error != 0) {
        ++m_nFailed;
        RecordLineResult(error);
        Advance();
        return;
    }
    m_bWaiting = true;
    char text[160];
    std::snprintf(text, sizeof text, "%d of %d %s %s %s", static_cast<int>(m_index + 1), static_cast<int>(count),
                  UpText(kUpLinesProcessed).c_str(), UpText(kUpRequestSent).c_str(), UpText(kUpWaiting).c_str());
    m_client.ShowUploadStatus(text);
}

void CLimitsUploadRunner::Advance() {
    ++m_index;
    m_page.PostMessage(WM_UPLOAD_NEXT_LINE);
}

void CLimitsUploadRunner::OnUploadAnswer(WPARAM wParam, LPARAM lParam) {
    const void* data = nullptr;
    const bool locked = gApp.m_Utility.LockMessage(lParam, &data, 1) != 0;
    int error = 0;
    const bool answer =
        locked && m_bWaiting && m_client.MatchUploadAnswer(static_cast<const uint8_t*>(data), HIWORD(wParam), &error);
    // Released after the match, because data points into the message, and released even if the
    // lock failed.
    if (lParam != 0) gApp.m_Utility.ReleaseMessage(lParam, 1);
    if (!answer) return;
    m_bWaiting = false;
    if (error != 0) ++m_nFailed;
    RecordLineResult(error);
    // The stopping line has already been recorded and counted as failed.
    if (error == kUpErrorStopUpload) {
        EndUpload(kUpStopped);
        return;
    }
    Advance();
}

void CLimitsUploadRunner::RecordLineResult(int number) {
    const auto result = static_cast<size_t>(m_nFieldCount);
    // With a field count of 5 the result goes to index 5, so a line of three fields is first
    // padded to six.
    if (m_fields.size() <= result) m_fields.resize(result + 1);
    m_fields[result] = number == 0 ? std::string("Success") : std::to_string(number);
    std::string& line = m_lines[m_index];
    const bool feed = !line.empty() && line.back() == '\n';
    line = CUtility::JoinWithCommas(m_fields) + (feed ? "\n" : "");
    char text[128];
    std::snprintf(text, sizeof text, "%d of %d %s", static_cast<int>(m_index + 1), static_cast<int>(m_lines.size()),
                  UpText(kUpLinesProcessed).c_str());
    m_client.ShowUploadStatus(text);
}

void CLimitsUploadRunner::Stop() { EndUpload(kUpStopped); }

void CLimitsUploadRunner::EndUpload(int code) {
    // Makes Stop harmless when no upload runs.
    if (!m_bRunning) return;
    // A line whose answer never came is not known to have been taken: it counts as failed and
    // its line keeps no result.
    if (m_bWaiting) ++m_nFailed;
    if (!m_lines.empty()) {
        m_client.ShowUploadStatus(UpText(kUpWriting) + " " + UpText(kUpPleaseWait));
        if (!UpWriteBack(m_path, m_lines)) code = kUpWriteFailed;
    }
    // Cleared before the client is told, so IsRunning is already false inside
    // OnUploadRunning(false).
    m_bRunning = false;
    m_bWaiting = false;
    m_lines.clear();
    m_fields.clear();
    m_client.OnUploadRunning(false);
    char text[200];
    // Successes are derived: 10 processed with 3 failed shows 7 successful.
    std::snprintf(text, sizeof text, "%s (%d Records Processed: %d Successful: %d Failed)", UpText(code).c_str(),
                  m_nProcessed, m_nProcessed - m_nFailed, m_nFailed);
    m_client.ShowUploadStatus(text);
}
