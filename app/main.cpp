// The terminal's entry point.
#include <QApplication>
#include <QMainWindow>

#include "platform/messages.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The thread index and message queue are set up before the window exists and exec() starts the
    // event loop.
    platform::SetCurrentThreadIndex(0);
    platform::AttachMessageQueue();
    QMainWindow frame;
    frame.setWindowTitle("ZORT-CO");
    frame.showMaximized();
    return app.exec();
}
