// An offscreen screen of 800 x 600 pinned before the application starts, for suites whose windows
// are laid out by the screen size (the layout scale is width / 800 and height / 600): every
// expectation of sizes is made on one known screen. A suite defines one at file scope.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

class PinnedScreen {
public:
    // name: the start of the screen file's name in the temporary folder, one per suite.
    explicit PinnedScreen(const char* name) {
        const QString path = QDir::tempPath() + "/" + name + QString::number(::getpid()) + ".json";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        file.write(R"({"screens": [{"name": "pinned", "x": 0, "y": 0, "width": 800, "height": 600,)"
                   R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        file.close();
        m_path = path;
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toLocal8Bit());
    }
    ~PinnedScreen() {
        if (!m_path.isEmpty()) QFile::remove(m_path);
    }
    PinnedScreen(const PinnedScreen&) = delete;
    PinnedScreen& operator=(const PinnedScreen&) = delete;

private:
    QString m_path;
};
