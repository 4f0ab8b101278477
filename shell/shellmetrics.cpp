/*
 * Answers layout questions from a replaceable source, falling back to the primary screen; a mutex
 * guards the source.
 */
#include "shell/shellmetrics.h"

#include <QGuiApplication>
#include <QScreen>

#include <mutex>

namespace {
std::mutex gLock;
std::function<RECT()> gClientSource;
}  // namespace

SCREEN_SIZE GetShellScreenSize() {
    SCREEN_SIZE size;
    // The cast is null without a GUI application, which leaves the 800 x 600 defaults.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            size.width = screen->geometry().width();
            size.height = screen->geometry().height();
        }
    }
    return size;
}

RECT GetMainClientRect() {
    std::function<RECT()> source;
    {
        // Copied under the lock but called after its release, so a source may itself call
        // SetMainClientRectSource without deadlock.
        std::lock_guard guard(gLock);
        source = gClientSource;
    }
    if (source) return source();
    const SCREEN_SIZE s = GetShellScreenSize();
    return RECT{0, 0, s.width, s.height};
}

void SetMainClientRectSource(std::function<RECT()> source) {
    std::lock_guard guard(gLock);
    gClientSource = std::move(source);
}
