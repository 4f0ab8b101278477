// Application and self-trade-prevention logs, message boxes by string id, text files by line.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/applog.h"
#include "core/utility.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "session/appsession.h"

namespace {

// mkdir of one mapped folder: 0, or the errno (EEXIST when it is there already).
int MakeOneFolder(const std::string& windowsPath) {
    auto mapped = platform::MapPath(windowsPath);
    if (!mapped) return EINVAL;
    // mkdir makes one level only, so the parent must be there first: the log code makes CO before
    // the user's folder in it.
    if (::mkdir(mapped->c_str(), 0700) == 0) return 0;
    const int err = errno;
    std::error_code ec;
    // mkdir reports EEXIST for a plain file of that name too. Callers go on after EEXIST, so that
    // case becomes ENOTDIR to stop them.
    if (err == EEXIST && !std::filesystem::is_directory(*mapped, ec)) return ENOTDIR;
    return err;
}

struct StringEntry {
    UINT id;
    const char* text;
};

// The string-table texts that the helper object and the session services use.
constexpr StringEntry kStrings[] = {
    {61439, "Error in Loading Data. Call Support!"},
    {61260, "Request Failed.     Please Log Into CD Market For this Enquiry."},
    {61261, "Request Failed.     Please Log Into CM Market For this Enquiry."},
    {61445, "Error in Index Broadcast"},
    {61537, "ALL"},
    {61538, "NORMAL"},
    {61539, "ODDLOT"},
    {61540, "RETDEBT"},
    {61541, "AUCTION"},
    {61647, "DDMMMYYYY"},
};

}  // namespace

// A path that starts with '/' is already local and is used as it stands; others, the empty one
// included, go through ToLocalPath. Callers check for an empty result before they open the file.
std::string CUtility::UserFilePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    return ToLocalPath(path);
}

// An id that is not in the table gives an empty string, and ShowMessageBox then shows only the
// suffix.
std::string CUtility::LoadStringText(UINT id) {
    for (const StringEntry& e : kStrings) {
        if (e.id == id) return e.text;
    }
    return {};
}

void CUtility::LogApplicationError(const std::string& message) { AppendApplicationLog(message); }

void CUtility::LogSelfTradePrevention(std::string text) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // Without a session the report drive of market 0 is used, and the user number below becomes 0,
    // so the log goes to the folder User0.
    int defaultMarket = SessionExists() ? gApp.m_nDefaultMarket.load() : 0;
    const std::string f = GetReportDrive(defaultMarket) + ":" + "\\ZortCOData-KWL";
    const std::string co = f + "\\" + "CO";
    int rc = MakeOneFolder(co);
    if (rc != 0 && rc != EEXIST) {
        AfxMessageBox("Cannot Write Self Trade Prevention log", MB_OK);
        return;
    }
    char user[6];
    std::snprintf(user, sizeof user, "%d", SessionExists() ? gApp.m_MarketSession[1].m_nUserId : 0);
    const std::string userFolder = co + "\\User" + user;
    rc = MakeOneFolder(userFolder);
    if (rc != 0 && rc != EEXIST) return;

    auto path = platform::MapPath(userFolder + "\\stp.log");
    // Append mode creates a missing file and puts each write at its end, so earlier entries stay.
    std::FILE* file = path ? std::fopen(path->c_str(), "a+") : nullptr;
    if (file == nullptr) {
        AfxMessageBox("Error opening Self Trade Prevention Log File.", MB_OK);
        return;
    }
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char* day = kDays[now.wDayOfWeek % 7];
    // A month outside 1 to 12 falls back to the first name, which keeps the index inside the
    // table.
    const char* month = kMonths[(now.wMonth >= 1 && now.wMonth <= 12) ? now.wMonth - 1 : 0];
    std::string entry;
    char head[64];
    // The day is padded to two places so that the columns line up. With a four-digit year the head
    // takes 26 characters, well within the buffer.
    std::snprintf(head, sizeof head, "%s %s %2d %02d:%02d:%02d %4d \n", day, month, now.wDay, now.wHour, now.wMinute,
                  now.wSecond, now.wYear);
    entry = head + text + "\n";
    // One write per entry, so entries of several threads never interleave.
    std::fwrite(entry.data(), 1, entry.size(), file);
    std::fclose(file);
}

int CUtility::ShowMessageBox(CWnd* parent, uint16_t stringId, UINT type, int value, const char* suffix) {
    const std::string format = LoadStringText(stringId);
    // Texts are at most 139 characters.
    char text[140] = {};
    // The table text serves as the printf format with one int argument, so a text may hold at most
    // one %d, and a literal percent sign must be doubled.
    if (!format.empty()) std::snprintf(text, sizeof text, format.c_str(), value);
    std::string message = text;
    if (suffix != nullptr) message += suffix;
    // The suffix is added after formatting, so the limit is applied again to the whole message and
    // a long suffix is cut.
    if (message.size() > 139) message.resize(139);
    return MessageBox(parent != nullptr ? parent->GetSafeHwnd() : nullptr, message, "ZORT-CO", type);
}

// The line break stays in the text, so a last line without one can be told apart. The end of the
// file is no failure: it returns 1 with whatever was read, possibly nothing.
int CUtility::ReadLine(std::FILE* file, std::string& text) {
    if (file == nullptr) return 0;
    text.clear();
    // Byte by byte: a NUL is a byte of the line, not its end (which would join the next line to
    // this one and drop the bytes between).
    for (int c; (c = std::getc(file)) != EOF;) {
        text += static_cast<char>(c);
        if (c == '\n') break;
    }
    // getc returns EOF for a read error as well as for the end of the file; only ferror tells them
    // apart.
    if (std::ferror(file)) return 0;
    // Text mode: CR LF on disk is one line break in memory.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.erase(text.size() - 2, 1);
    return 1;
}

int CUtility::ReadFileLines(const std::string& path, std::vector<std::string>& lines) {
    const std::string local = UserFilePath(path);
    std::FILE* file = local.empty() ? nullptr : std::fopen(local.c_str(), "r");
    if (file == nullptr) return 0;
    // Cleared only once the file is open, so a failed open leaves the caller's lines untouched.
    lines.clear();
    int result = 1;
    std::string line;
    // The end is noticed only after a read has run into it. A file holding "a\n" therefore gives
    // two lines, "a\n" and an empty one, and an empty file gives one empty line.
    while (!std::feof(file)) {
        result = ReadLine(file, line);
        if (result != 1) break;
        lines.push_back(line);
    }
    std::fclose(file);
    return result;
}

// Adds no line break of its own: the text must carry it, as the lines from ReadLine do. "a\nb\n"
// is 4 characters in memory and 6 bytes on disk.
int CUtility::WriteLine(std::FILE* file, const std::string& text) {
    if (file == nullptr) return 0;
    // Text mode: a line break goes to disk as CR LF.
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    if (out.empty()) return 1;
    return std::fwrite(out.data(), 1, out.size(), file) == out.size() ? 1 : 0;
}

int CUtility::WriteFileLines(const std::string& path, const std::vector<std::string>& lines) {
    const std::string local = UserFilePath(path);
    // Opening empties an existing file at once, so a write that fails later leaves only the lines
    // written before it.
    std::FILE* file = local.empty() ? nullptr : std::fopen(local.c_str(), "w");
    if (file == nullptr) return 0;
    int result = 0;
    for (const std::string& line : lines) {
        result = WriteLine(file, line);
        if (result != 1) break;
    }
    // Buffered bytes may reach the disk only at the close, so a full disk can show up here first
    // and must turn the result into a failure.
    if (std::fclose(file) != 0) result = 0;
    return result;
}
