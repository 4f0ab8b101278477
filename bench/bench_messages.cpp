// Message layer throughput: posts handled across two threads, and cross-thread send round trips.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <atomic>
#include <memory>

#include "bench/bench_support.h"
#include "platform/messages.h"
#include "platform/workerthread.h"

namespace {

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
    HWND h = w.target->GetSafeHwnd();
    const int batch = 10000;
    int64_t posted = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            while (!::PostMessage(h, kMsgCount, i, 0)) {
            }
        }
        posted += batch;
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

}  // namespace

int main(int argc, char** argv) {
    bench::MessageThread thread(argc, argv);
    bench::RunAll(argc, argv);
    return 0;
}
