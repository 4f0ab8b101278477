// Test main: a headless Qt application on the main thread (thread index 0), then GoogleTest.
// Test data of every suite uses invented names only (symbols such as ALPHA, NIVRA, ABC): no real
// index, company or instrument.
#include <gtest/gtest.h>

#include <QApplication>

#include <clocale>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#define ZORTCO_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORTCO_LEAK_CHECKS 1
#endif
#endif
#ifdef ZORTCO_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/messages.h"
#include "platform/msgbox.h"
#include "platform/printpreview.h"

#ifdef ZORTCO_LEAK_CHECKS
namespace {

// The leak check at exit names no test; this one looks after each test until it first finds a
// leak, and names that test, so a leak that shows only under load can be traced from the log.
class FirstLeakListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo& info) override {
        if (m_found) return;
        if (__lsan_do_recoverable_leak_check() == 0) return;
        m_found = true;
        std::fprintf(stderr, "first leak seen after test %s.%s\n", info.test_suite_name(), info.name());
    }

private:
    bool m_found = false;
};

}  // namespace
#endif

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
    // Likewise a print dialog: cancelled.
    platform::SetPrintDialogFallback([](PrintDialogChoice*) {
        std::fprintf(stderr, "unanswered print dialog: cancelled\n");
        return IDCANCEL;
    });
    ::testing::InitGoogleTest(&argc, argv);
#ifdef ZORTCO_LEAK_CHECKS
    ::testing::UnitTest::GetInstance()->listeners().Append(new FirstLeakListener);
#endif
    int rc = RUN_ALL_TESTS();
    // Widgets that windows handed to deleteLater go before the application does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::StopGuiService();
    return rc;
}
