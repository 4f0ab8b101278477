// Test main: a headless Qt application on the main thread (thread index 0), then GoogleTest.
// Test data of every suite uses invented names only (symbols such as ALPHA, NIVRA, ABC): no real
// index, company or instrument.
#include <gtest/gtest.h>

#include <QApplication>

#include <clocale>
#include <cstdio>

#include "platform/messages.h"
#include "platform/msgbox.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Qt adopts the user's locale; numbers on the wire, in files and on screen stay in C form.
    std::setlocale(LC_NUMERIC, "C");
    platform::SetCurrentThreadIndex(0);
    platform::AttachMessageQueue();
    platform::StartGuiService();
    // Nobody sees the screen: a box no test's hook answers (in a teardown, say) takes its default
    // button, told on stderr, instead of waiting for ever.
    platform::SetMessageBoxFallback([](const platform::MessageBoxRecord& r) {
        std::fprintf(stderr, "unanswered message box [%s]: %s\n", r.caption.c_str(), r.text.c_str());
        return platform::DefaultMessageBoxAnswer(r.type);
    });
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    // Widgets that windows handed to deleteLater go before the application does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::StopGuiService();
    return rc;
}
