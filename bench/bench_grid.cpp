// The grid under a market watch's load: 5,000 rows of 20 columns, 2,000 cell updates per tick.
// Cells written per second, and the repaint of the visible rows after one tick (offscreen), each
// beside a QTableView over a QStandardItemModel holding the same data, in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "controls/gridctrl.h"

namespace {

constexpr int kRows = 5000;
constexpr int kColumns = 20;
constexpr int kUpdatesPerTick = 2000;

// The same cells and texts for both sides: a fixed sequence of (row, column, price).
struct Update {
    int row;
    int column;
    std::string text;
};

const std::vector<Update>& Updates() {
    static const std::vector<Update> updates = [] {
        std::vector<Update> u;
        uint32_t seed = 12345;
        for (int i = 0; i < kUpdatesPerTick * 8; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const int row = static_cast<int>((seed >> 8) % kRows);
            seed = seed * 1664525u + 1013904223u;
            const int column = static_cast<int>((seed >> 8) % kColumns);
            char text[32];
            std::snprintf(text, sizeof(text), "%.2f", 100.0 + (seed % 100000) / 100.0);
            u.push_back({row, column, text});
        }
        return u;
    }();
    return updates;
}

class Owner : public CWidgetWnd {};

struct GridSide {
    GridSide() {
        owner.Create("Grid", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 1200, 700}, nullptr, 0);
        RECT rect{0, 0, 1200, 700};
        GRIDCREATE c;
        c.rect = &rect;
        c.parent = &owner;
        c.id = 1;
        c.style = WS_CHILD | WS_VISIBLE;
        c.rows = kRows;
        c.columns = kColumns;
        c.textColor = RGB(255, 255, 255);
        c.bkColor = RGB(0, 0, 0);
        c.markBkColor = RGB(0, 0, 230);
        c.markTextColor = RGB(255, 255, 255);
        c.defaultText = "0.00";
        c.options = GO_HORZLINES | GO_VERTLINES | GO_HEADERVISIBLE | GO_AUTOUPDATE | GO_SCROLLING;
        grid = std::make_unique<CGridCtrl>(c);
        Settle();
    }
    ~GridSide() {
        grid.reset();
        owner.DestroyWindow();
    }
    static void Settle() {
        QCoreApplication::processEvents();
        platform::PumpMessages();
    }
    void Tick(size_t& next) {
        const auto& u = Updates();
        for (int i = 0; i < kUpdatesPerTick; ++i, next = (next + 1) % u.size())
            grid->SetItemText(u[next].row, u[next].column, u[next].text, 1);
        grid->DecayChangeMarks();
    }
    Owner owner;
    std::unique_ptr<CGridCtrl> grid;
};

struct TableSide {
    TableSide() : model(kRows, kColumns) {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) model.setItem(r, c, new QStandardItem("0.00"));
        view.setModel(&model);
        view.verticalHeader()->setDefaultSectionSize(16);
        view.horizontalHeader()->setDefaultSectionSize(72);
        view.resize(1200, 700);
        view.show();
        QCoreApplication::processEvents();
    }
    void Tick(size_t& next) {
        const auto& u = Updates();
        for (int i = 0; i < kUpdatesPerTick; ++i, next = (next + 1) % u.size())
            model.item(u[next].row, u[next].column)->setText(QString::fromLatin1(u[next].text.c_str()));
    }
    QStandardItemModel model;
    QTableView view;
};

// Cells written per second: the writes of each tick timed, its paint not.
template <typename Side>
void CellWrites(benchmark::State& state) {
    Side side;
    size_t next = 0;
    for (auto _ : state) {
        side.Tick(next);
        state.PauseTiming();
        GridSide::Settle();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kUpdatesPerTick);
}

// One repaint per item: what the event loop draws after a tick's writes.
template <typename Side>
void RepaintAfterTick(benchmark::State& state) {
    Side side;
    size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        side.Tick(next);
        state.ResumeTiming();
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_GridCellWrites(benchmark::State& state) { CellWrites<GridSide>(state); }
void BM_TableViewCellWrites(benchmark::State& state) { CellWrites<TableSide>(state); }
void BM_GridRepaintAfterTick(benchmark::State& state) { RepaintAfterTick<GridSide>(state); }
void BM_TableViewRepaintAfterTick(benchmark::State& state) { RepaintAfterTick<TableSide>(state); }
BENCHMARK(BM_GridCellWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableViewCellWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridRepaintAfterTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableViewRepaintAfterTick)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench::TempHome home;
    QApplication app(argc, argv);
    platform::SetCurrentThreadIndex(0);
    platform::AttachMessageQueue();
    bench::RateReporter reporter([](const bench::RateReporter::RateOf& rate) {
        auto ratio = [&](const char* a, const char* b) {
            const double x = rate(a), y = rate(b);
            if (x > 0 && y > 0) std::printf("%s / %s: %.2f\n", a, b, x / y);
        };
        ratio("BM_GridCellWrites", "BM_TableViewCellWrites");
        ratio("BM_GridRepaintAfterTick", "BM_TableViewRepaintAfterTick");
    });
    bench::RunAll(argc, argv, &reporter);
    return 0;
}
