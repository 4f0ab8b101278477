// A test that runs this test program again as a child process (a terminal killed and started
// again): the lines the child prints under a tag, read as they come.
#pragma once

#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>

namespace childsession {

// Everything the children printed, for a failure's message.
inline std::string& Transcript() {
    static std::string lines;
    return lines;
}

// The child's next output line that starts with tag + what (its rest), or empty at the deadline
// or the child's end.
inline std::string ReadUntil(QProcess& child, const std::string& tag, const std::string& what, int deadlineMs) {
    QDeadlineTimer deadline(deadlineMs);
    const std::string prefix = tag + what;
    for (;;) {
        while (child.canReadLine()) {
            const std::string line = child.readLine().trimmed().toStdString();
            Transcript() += line + "\n";
            if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
        }
        if (deadline.hasExpired() || child.state() == QProcess::NotRunning) return {};
        child.waitForReadyRead(static_cast<int>(std::max<qint64>(1, std::min<qint64>(deadline.remainingTime(), 50))));
    }
}

// Starts this test program again as the child, running the tests of filter (a GoogleTest filter)
// with vars added to its environment, headless. The child runs its tests whichever shard of the
// suite this run is.
inline void Start(QProcess& child, std::initializer_list<std::pair<const char*, std::string>> vars,
                  const std::string& filter) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : vars) env.insert(name, QString::fromStdString(value));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const char* shard : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"}) env.remove(shard);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
                {QString::fromStdString("--gtest_filter=" + filter)});
}

// In a child, the home folder the parent shares (named by variable) replaces the fixture's own;
// nothing outside a child.
inline void UseSharedHome(const char* variable, const std::filesystem::path& own) {
    const char* shared = std::getenv(variable);
    if (shared == nullptr) return;
    std::error_code ec;
    std::filesystem::remove_all(own, ec);
    ::setenv("ZORTCO_HOME", shared, 1);
}

// A child stopped where the parent kills it.
[[noreturn]] inline void WaitToBeKilled() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace childsession
