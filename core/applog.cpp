/*
 * Turns an error text into a time-stamped entry and appends it to the log file, with a message box
 * as the fallback. AppendApplicationLog reads the clock and formats the entry before it takes the
 * lock, so only the path lookup and the file write are serialized.
 */
#include "core/applog.h"

#include <cstdio>
#include <mutex>

#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

std::filesystem::path ApplicationLogPath() {
    auto mapped = platform::MapPath(".\\appln.log");
    return mapped ? *mapped : std::filesystem::path();
}

std::string FormatApplicationLogEntry(int hour, int minute, int second, int day, int month, int year,
                                      const std::string& text) {
    char head[96];
    // The widths are padded with blanks, not zeros: hour 9, minute 5, second 3 prints as " 9: 5:
    // 3".
    std::snprintf(head, sizeof head, "\n ERROR: Time: %2d:%2d:%2d  Date: %2d/%2d/%4d \n ", hour, minute, second,
                  day, month, year);
    return std::string(head) + text + "\n";
}

void AppendApplicationLog(const std::string& text) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::string entry = FormatApplicationLogEntry(now.wHour, now.wMinute, now.wSecond, now.wDay, now.wMonth,
                                                  now.wYear, text);
    // Threads log at the same time; each entry goes out whole.
    static std::mutex guard;
    bool written = false;
    {
        std::lock_guard<std::mutex> g(guard);
        std::filesystem::path path = ApplicationLogPath();
        std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "a+");
        if (f != nullptr) {
            std::fwrite(entry.data(), 1, entry.size(), f);
            std::fclose(f);
            written = true;
        }
    }
    // Shown after the lock is released, so a box waiting for the user does not hold up other
    // threads that log.
    if (!written) AfxMessageBox("Error opening Application Log File.", MB_OK);
}
