// Waits on the calling (GUI) thread, running Qt's events and the layer's queue, until done()
// holds or a generous bound passes (a bound only against a hang, never a timing check).
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/messages.h"

template <typename F>
bool PumpUntil(F done, qint64 boundMs = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > boundMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        platform::PumpMessages();
    }
    return true;
}
