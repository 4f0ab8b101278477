// One broadcast on its way to the windows: header swap, routing lookup, a pool-node copy posted
// to each of five windows, and the receivers locking and releasing their copies. One core. Beside
// it the plain library doing the same in the same run: the message copied once into a QByteArray
// and posted in a Qt event to each of five objects, which read it as the windows do (aim: within
// 2 x of Qt's time).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "bench/bench_support.h"
#include "platform/messages.h"
#include "session/appsession.h"

namespace {

// Market-by-price broadcast size: header, 16-bit count and four 214-byte entries.
constexpr int kMessageLength = 40 + 2 + 4 * 214;
// 7200 is the code that reaches five window types (5, 12, 16, 24 and 74).
constexpr int16_t kCode = 7200;

class Receiver : public CWnd {
public:
    int64_t handled = 0;
    LRESULT WindowProc(UINT msg, WPARAM /*wParam*/, LPARAM lParam) override {
        if (msg != WM_HOST_DATA) return 0;
        const void* data = nullptr;
        if (gApp.m_Utility.LockMessage(lParam, &data, 1)) benchmark::DoNotOptimize(static_cast<const char*>(data)[10]);
        gApp.m_Utility.ReleaseMessage(lParam, 1);
        ++handled;
        return 0;
    }
};

void BM_BroadcastToFiveWindows(benchmark::State& state) {
    CreateSession();
    std::array<Receiver, 5> windows;
    const int types[5] = {5, 12, 16, 24, 74};
    for (int i = 0; i < 5; ++i) {
        windows[static_cast<size_t>(i)].CreateHidden();
        gApp.RegisterWindow(types[i], &windows[static_cast<size_t>(i)]);
    }

    // The message as it arrives: header and body big-endian.
    std::vector<char> wire(kMessageLength, 0);
    auto* hdr = reinterpret_cast<HOST_MSG_HEADER*>(wire.data());
    hdr->nTransactionCode = kCode;
    hdr->nMessageLength = kMessageLength;
    hdr->lLogTime = 123456789;
    CUtility::SwapHeader(wire.data());
    std::vector<char> msg(wire.size());

    const int batch = 1000;
    int64_t messages = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            std::memcpy(msg.data(), wire.data(), msg.size());
            CUtility::SwapBroadcastHeader(msg.data());
            const auto* h = reinterpret_cast<const HOST_MSG_HEADER*>(msg.data());
            int routed[32];
            int n = gApp.GetRoutedWindowTypes(h->nTransactionCode, routed, 32);
            for (int t = 0; t < n; ++t) {
                WINDOW_SNAPSHOT targets[kMaxWindowSlots];
                const int count = gApp.SnapshotWindows(routed[t], targets, kMaxWindowSlots);
                for (int w = 0; w < count; ++w) {
                    gApp.m_Utility.PostToWindow(targets[w].hWnd, WM_HOST_DATA, 0, msg.data(),
                                                static_cast<WORD>(h->nMessageLength));
                }
            }
        }
        platform::PumpMessages();
        messages += batch;
    }
    int64_t handled = 0;
    for (const auto& w : windows) handled += w.handled;
    if (handled != messages * 5) state.SkipWithError("a copy did not arrive");
    state.SetItemsProcessed(messages);
    state.counters["copies"] = benchmark::Counter(static_cast<double>(handled), benchmark::Counter::kIsRate);
    for (auto& w : windows) w.DestroyWindow();
    DestroySession();
}
BENCHMARK(BM_BroadcastToFiveWindows)->Unit(benchmark::kMicrosecond);

const QEvent::Type kDataEvent = static_cast<QEvent::Type>(QEvent::User + 2);

struct DataEvent : QEvent {
    explicit DataEvent(const QByteArray& d) : QEvent(kDataEvent), data(d) {}
    QByteArray data;
};

class QtReceiver : public QObject {
public:
    int64_t handled = 0;
    bool event(QEvent* e) override {
        if (e->type() != kDataEvent) return QObject::event(e);
        benchmark::DoNotOptimize(static_cast<DataEvent*>(e)->data.constData()[10]);
        ++handled;
        return true;
    }
};

void BM_QtEventsToFiveObjects(benchmark::State& state) {
    std::array<QtReceiver, 5> receivers;
    std::vector<char> wire(kMessageLength, 0);
    const int batch = 1000;
    int64_t messages = 0;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            const QByteArray msg(wire.data(), static_cast<qsizetype>(wire.size()));
            for (QtReceiver& r : receivers) QCoreApplication::postEvent(&r, new DataEvent(msg));
        }
        QCoreApplication::sendPostedEvents(nullptr, kDataEvent);
        messages += batch;
    }
    int64_t handled = 0;
    for (const auto& r : receivers) handled += r.handled;
    if (handled != messages * 5) state.SkipWithError("a copy did not arrive");
    state.SetItemsProcessed(messages);
}
BENCHMARK(BM_QtEventsToFiveObjects)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    bench::MessageThread thread(argc, argv);
    bench::RateReporter reporter([](const bench::RateReporter::RateOf& rate) {
        const double ours = rate("BM_BroadcastToFiveWindows"), qt = rate("BM_QtEventsToFiveObjects");
        std::printf("\nbroadcasts to five windows: %.0f/s; Qt's events to five objects %.0f/s; %.2fx Qt's time %s\n",
                    ours, qt, qt / ours, bench::AimNote(qt / ours, bench::Within(2)).c_str());
    });
    bench::RunAll(argc, argv, &reporter);
    return 0;
}
