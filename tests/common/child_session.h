// A test that runs this test program again as a child process (a terminal killed and started
// again): the lines the child prints under a tag, read as they come.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>

#include "platform/messages.h"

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

// Runs the one test named by filter again in a child on a pinned screen of size ("640x480") and
// expects it to pass there.
inline void ExpectPassesOnScreen(const std::string& size, const std::string& filter) {
    QProcess child;
    Start(child, {{"ZORTCO_PINNED_SCREEN", size}}, filter);
    ASSERT_TRUE(child.waitForFinished(300000));
    const std::string out = child.readAllStandardOutput().toStdString() + child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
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

// In a child: a line told to the parent, under the test's tag.
inline void Say(const char* tag, const std::string& line) {
    std::printf("%s%s\n", tag, line.c_str());
    std::fflush(stdout);
}

// In a child: the parent's commands, one a line on standard input, each given to run as it comes,
// with the event loop, the window layer's messages and eachTurn (when given) run between them;
// until the parent goes (its end of the pipe closes), a command fails fatally, or the deadline.
inline void ServeCommands(int deadlineMs, const std::function<void(const std::string&)>& run,
                          const std::function<void()>& eachTurn = {}) {
    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    std::string input;
    QDeadlineTimer deadline(deadlineMs);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        platform::PumpMessages();
        if (eachTurn) eachTurn();
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got == 0) return;  // the parent has gone
        if (got > 0) input.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = input.find('\n')) != std::string::npos; input.erase(0, end + 1)) {
            run(input.substr(0, end));
            if (::testing::Test::HasFatalFailure()) return;
        }
        if (got < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The parent's side of one child terminal: its process, the commands sent to it, its end.
class ChildTerminal {
public:
    explicit ChildTerminal(int deadlineMs) : m_deadlineMs(deadlineMs) {}
    ~ChildTerminal() { Kill(); }
    ChildTerminal(const ChildTerminal&) = delete;
    ChildTerminal& operator=(const ChildTerminal&) = delete;

    void Send(const std::string& command) {
        process.write((command + "\n").c_str());
        process.waitForBytesWritten(m_deadlineMs);
    }
    void Kill() {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();  // SIGKILL
        process.waitForFinished(m_deadlineMs);
    }
    // What the children printed and this one's error output, for a failure's message.
    std::string Errors() { return Transcript() + process.readAllStandardError().toStdString(); }

    QProcess process;

protected:
    int m_deadlineMs;
};

}  // namespace childsession
