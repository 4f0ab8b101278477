// Message layer throughput: posts handled across two threads, and cross-thread send round trips,
// each beside the plain library doing the same in the same run: Qt's own events posted to an object
// on another thread, and a blocking queued call answered there (aims: posts no slower than Qt's
// events, since the layer's queue runs on them; a send within 2 x of Qt's blocking call).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <memory>

#include "bench/bench_support.h"
#include "platform/messages.h"
#include "platform/workerthread.h"

namespace {

// Each benchmark starts its own worker thread, drives an object living there from the benchmark's
// thread, and stops the worker when it returns. The post benchmarks count on the receiving side
// through an atomic counter, the one piece of state both threads touch, and a batch ends when that
// counter catches up with the number posted. The round trips carry a number over and bring it back
// plus one. PrintRatios then sets the layer's rates against Qt's.
constexpr UINT kMsgCount = WM_USER + 1;
constexpr UINT kMsgEcho = WM_USER + 2;

class Counter : public CWnd {
public:
    std::atomic<int64_t> handled{0};
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == kMsgCount) {
            handled.fetch_add(1, std::memory_order_relaxed);
            return 0;
        }
        if (msg == kMsgEcho) {
            return static_cast<LRESULT>(wParam) + 1;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
};

class Worker : public platform::CWorkerThread {
public:
    Worker() : CWorkerThread(1) {}
    // Stop belongs in this destructor: once its body ends, target is destroyed and the
    // ExitInstance override can no longer be reached from the base class.
    ~Worker() override { Stop(); }
    std::unique_ptr<Counter> target;

protected:
    bool InitInstance() override {
        target = std::make_unique<Counter>();
        target->CreateHidden();
        return true;
    }
    void ExitInstance() override { target.reset(); }
};

void BM_PostAcrossThreads(benchmark::State& state) {
    Worker w;
    w.Start();
    // Reading target here relies on InitInstance having finished by the time Start returns.
    HWND h = w.target->GetSafeHwnd();
    const int batch = 10000;
    int64_t posted = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            // A post that returns zero was not queued, so it is tried again; a lost one would
            // leave the wait below spinning forever.
            while (!::PostMessage(h, kMsgCount, i, 0)) {
            }
        }
        posted += batch;
        // Neither count is reset between iterations, so the second batch waits for 20000. Relaxed
        // order is enough, as no other data is read on the strength of the counter.
        while (w.target->handled.load(std::memory_order_relaxed) < posted) {
        }
    }
    state.SetItemsProcessed(posted);
}
BENCHMARK(BM_PostAcrossThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SendRoundTrip(benchmark::State& state) {
    Worker w;
    w.Start();
    HWND h = w.target->GetSafeHwnd();
    int64_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(::SendMessage(h, kMsgEcho, n, 0));
        ++n;
    }
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_SendRoundTrip)->UseRealTime();

const QEvent::Type kCountEvent = static_cast<QEvent::Type>(QEvent::User + 1);

class QtCounter : public QObject {
public:
    std::atomic<int64_t> handled{0};
    bool event(QEvent* e) override {
        if (e->type() != kCountEvent) return QObject::event(e);
        handled.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
};

// A plain QThread running its event loop with a counter living on it.
struct QtWorker {
    QThread thread;
    QtCounter target;
    QtWorker() {
        // Moved before the start, so that its events are delivered by the new thread's loop and
        // not the creator's.
        target.moveToThread(&thread);
        thread.start();
    }
    // A QThread must not be destroyed while running, so the loop is told to quit and waited for
    // before the members go.
    ~QtWorker() {
        thread.quit();
        thread.wait();
    }
};

void BM_QtPostEventAcrossThreads(benchmark::State& state) {
    QtWorker w;
    const int batch = 10000;
    int64_t posted = 0;
    for (auto _ : state) {
        // Qt takes ownership of a posted event and deletes it after delivery, hence a fresh heap
        // event each time.
        for (int i = 0; i < batch; ++i) QCoreApplication::postEvent(&w.target, new QEvent(kCountEvent));
        posted += batch;
        while (w.target.handled.load(std::memory_order_relaxed) < posted) {
        }
    }
    state.SetItemsProcessed(posted);
}
BENCHMARK(BM_QtPostEventAcrossThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QtBlockingCallRoundTrip(benchmark::State& state) {
    QtWorker w;
    int64_t n = 0;
    for (auto _ : state) {
        int64_t answer = 0;
        // This connection type deadlocks if the target lives on the calling thread.
        QMetaObject::invokeMethod(&w.target, [n] { return n + 1; }, Qt::BlockingQueuedConnection, &answer);
        benchmark::DoNotOptimize(answer);
        ++n;
    }
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_QtBlockingCallRoundTrip)->UseRealTime();

// Rates are inverse to times, so the time ratio is Qt's rate over the layer's: 2 million posts/s
// against 4 million events/s prints 2.00x.
void PrintRatios(const bench::RateReporter::RateOf& rate) {
    const double posts = rate("BM_PostAcrossThreads/real_time");
    const double qtPosts = rate("BM_QtPostEventAcrossThreads/real_time");
    const double sends = rate("BM_SendRoundTrip/real_time"), qtSends = rate("BM_QtBlockingCallRoundTrip/real_time");
    std::printf("\nposts handled across threads: %.0f/s, Qt's events %.0f/s; a post takes %.2fx an event's time %s\n",
                posts, qtPosts, qtPosts / posts, bench::AimNote(qtPosts / posts, bench::Within(1)).c_str());
    std::printf("send round trips: %.0f/s, Qt's blocking calls %.0f/s; a send takes %.2fx a call's time %s\n", sends,
                qtSends, qtSends / sends, bench::AimNote(qtSends / sends, bench::Within(2)).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    bench::MessageThread thread(argc, argv);
    bench::RateReporter reporter(PrintRatios);
    bench::RunAll(argc, argv, &reporter);
    return 0;
}
