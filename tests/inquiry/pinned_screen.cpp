// The offscreen screen of this suite, pinned before the application starts: the market watch
// fixture it logs on with lays out its frames by the screen size (the layout scale is width / 800
// and height / 600), so every expectation is made on one known screen.
#include <QByteArray>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

struct PinnedScreen {
    PinnedScreen() {
        const QString path = QDir::tempPath() + "/zortco-inq-screen-" + QString::number(::getpid()) + ".json";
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
    QString m_path;
};

const PinnedScreen kPinnedScreen;

}  // namespace
