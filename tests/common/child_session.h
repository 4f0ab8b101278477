// A test that runs this test program again as a child process (a terminal killed and started
// again): the lines the child prints under a tag, read as they come.
#pragma once

#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>
#include <string>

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

}  // namespace childsession
