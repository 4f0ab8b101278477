// An offscreen screen of 800 x 600 pinned before the application starts, for suites whose windows
// are laid out by the screen size (the layout scale is width / 800 and height / 600): every
// expectation of sizes is made on one known screen. A suite defines one at file scope. A test that
// needs another screen runs its program again with ZORTCO_PINNED_SCREEN set ("640x480").
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

class PinnedScreen {
public:
    // name: the start of the screen file's name in the temporary folder, one per suite.
    explicit PinnedScreen(const char* name) {
        const QString path = QDir::tempPath() + "/" + name + QString::number(::getpid()) + ".json";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        int width = 800, height = 600;
        if (const char* size = std::getenv("ZORTCO_PINNED_SCREEN"); size != nullptr &&
                                                                     std::sscanf(size, "%dx%d", &width, &height) != 2) {
            width = 800;
            height = 600;
        }
        file.write(QString(R"({"screens": [{"name": "pinned", "x": 0, "y": 0, "width": %1, "height": %2,)"
                           R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                       .arg(width)
                       .arg(height)
                       .toUtf8());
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
