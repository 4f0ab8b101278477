// The grid under a market watch's load beside a QTableView over a QStandardItemModel, like with
// like, in one run and offscreen: 5,000 rows of 20 columns, 2,000 cell updates per tick, each
// update marked (the grid's change mark; a background colour on the table's item) and the marks
// of the tick before ended first (the grid's decay; the table's background cleared). Both show
// the same rows and columns (checked before anything is timed) with the same row height and
// column width. Three figures for each side, the sides alternating:
// - cells written per second (the writes of a tick, its paint not timed);
// - the repaint after one tick (what the event loop draws then);
// - the full repaint of the visible viewport.
// Every paint is counted: an iteration in which nothing was painted fails the run. Each ratio is
// printed beside its aim, the grid's rate at least three times the table's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "controls/gridctrl.h"

namespace {

constexpr int kRows = 5000;
constexpr int kColumns = 20;
constexpr int kUpdatesPerTick = 2000;
// Both sides: a row takes 16 pixels and its line, a column 72 and its line, the header 15.
constexpr int kRowHeight = 16;
constexpr int kColumnWidth = 72;
constexpr int kHeaderHeight = 15;
constexpr int kWidth = 1200;
constexpr int kHeight = 700;
const QColor kMarkColour(0, 0, 230);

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

// The grid, counting its paints.
class CountingGrid : public CGridCtrl {
public:
    using CGridCtrl::CGridCtrl;
    void OnPaint() override {
        ++paints;
        CGridCtrl::OnPaint();
    }
    long paints = 0;
};

class CountingTable : public QTableView {
public:
    long paints = 0;

protected:
    void paintEvent(QPaintEvent* e) override {
        ++paints;
        QTableView::paintEvent(e);
    }
};

void Settle() {
    QCoreApplication::processEvents();
    platform::PumpMessages();
}

struct GridSide {
    GridSide() {
        owner.Create("Grid", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, kWidth, kHeight}, nullptr, 0);
        RECT rect{0, 0, kWidth, kHeight};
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
        grid = std::make_unique<CountingGrid>(c);
        Settle();
    }
    ~GridSide() {
        grid.reset();
        owner.DestroyWindow();
    }
    // The marks of the tick before end, then this tick's writes are marked.
    void Tick(size_t& next) {
        grid->DecayChangeMarks();
        const auto& u = Updates();
        for (int i = 0; i < kUpdatesPerTick; ++i, next = (next + 1) % u.size())
            grid->SetItemText(u[next].row, u[next].column, u[next].text, 1);
    }
    QWidget* Viewport() const { return grid->ClientWidget(); }
    long Paints() const { return grid->paints; }
    // Rows and columns that show at least one pixel.
    int ShownRows() const { return (Viewport()->height() - kHeaderHeight + kRowHeight) / (kRowHeight + 1); }
    int ShownColumns() const { return (Viewport()->width() + kColumnWidth) / (kColumnWidth + 1); }

    Owner owner;
    std::unique_ptr<CountingGrid> grid;
};

struct TableSide {
    TableSide() : model(kRows, kColumns) {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) model.setItem(r, c, new QStandardItem("0.00"));
        view.setModel(&model);
        view.setFrameShape(QFrame::NoFrame);
        view.verticalHeader()->hide();
        view.verticalHeader()->setMinimumSectionSize(1);
        view.verticalHeader()->setDefaultSectionSize(kRowHeight + 1);  // the line is inside the section
        view.horizontalHeader()->setMinimumSectionSize(1);
        view.horizontalHeader()->setDefaultSectionSize(kColumnWidth + 1);
        view.horizontalHeader()->setFixedHeight(kHeaderHeight);
        view.resize(kWidth, kHeight);
        view.show();
        Settle();
    }
    void Tick(size_t& next) {
        for (QStandardItem* item : marked) item->setData(QVariant(), Qt::BackgroundRole);
        marked.clear();
        const auto& u = Updates();
        for (int i = 0; i < kUpdatesPerTick; ++i, next = (next + 1) % u.size()) {
            QStandardItem* item = model.item(u[next].row, u[next].column);
            item->setText(QString::fromLatin1(u[next].text.c_str()));
            item->setBackground(kMarkColour);
            marked.push_back(item);
        }
    }
    QWidget* Viewport() const { return view.viewport(); }
    long Paints() const { return view.paints; }
    int ShownRows() const { return view.rowAt(Viewport()->height() - 1) + 1; }
    int ShownColumns() const { return view.columnAt(Viewport()->width() - 1) + 1; }

    QStandardItemModel model;
    CountingTable view;
    std::vector<QStandardItem*> marked;
};

// The grid's viewport holds the header over its first rows; the table's header sits above its
// viewport: the table is sized so that both show the same cells.
bool SameView(GridSide& grid, TableSide& table) {
    if (grid.grid->GetRowHeight(0) != kRowHeight || grid.grid->GetColumnWidth(0) != kColumnWidth ||
        grid.grid->GetHeaderHeight() != kHeaderHeight) {
        std::fprintf(stderr, "the grid's rows, columns or header are not of the sizes the table is given\n");
        return false;
    }
    const QSize cells(grid.Viewport()->width(), grid.Viewport()->height() - kHeaderHeight);
    const QSize have = table.Viewport()->size();
    table.view.resize(table.view.size() + (cells - have));
    Settle();
    const bool same = grid.ShownRows() == table.ShownRows() && grid.ShownColumns() == table.ShownColumns();
    if (!same)
        std::fprintf(stderr, "not like with like: the grid shows %d rows and %d columns, the table %d and %d\n",
                     grid.ShownRows(), grid.ShownColumns(), table.ShownRows(), table.ShownColumns());
    return same;
}

template <typename Side>
bool Painted(benchmark::State& state, const Side& side, long before) {
    if (side.Paints() > before) return true;
    state.SkipWithError("an iteration painted nothing");
    return false;
}

// Cells written per second: the writes of each tick timed, its paint not.
template <typename Side>
void CellWrites(benchmark::State& state) {
    Side side;
    size_t next = 0;
    for (auto _ : state) {
        side.Tick(next);
        state.PauseTiming();
        const long before = side.Paints();
        Settle();
        const bool painted = Painted(state, side, before);
        state.ResumeTiming();
        if (!painted) break;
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
        const long before = side.Paints();
        state.ResumeTiming();
        QCoreApplication::processEvents();
        if (!Painted(state, side, before)) break;
    }
    state.SetItemsProcessed(state.iterations());
}

// One full repaint of the visible viewport per item.
template <typename Side>
void FullRepaint(benchmark::State& state) {
    Side side;
    size_t next = 0;
    side.Tick(next);
    Settle();
    for (auto _ : state) {
        const long before = side.Paints();
        side.Viewport()->update();
        QCoreApplication::processEvents();
        if (!Painted(state, side, before)) break;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_GridCellWrites(benchmark::State& state) { CellWrites<GridSide>(state); }
void BM_TableViewCellWrites(benchmark::State& state) { CellWrites<TableSide>(state); }
void BM_GridRepaintAfterTick(benchmark::State& state) { RepaintAfterTick<GridSide>(state); }
void BM_TableViewRepaintAfterTick(benchmark::State& state) { RepaintAfterTick<TableSide>(state); }
void BM_GridFullRepaint(benchmark::State& state) { FullRepaint<GridSide>(state); }
void BM_TableViewFullRepaint(benchmark::State& state) { FullRepaint<TableSide>(state); }
BENCHMARK(BM_GridCellWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableViewCellWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridRepaintAfterTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableViewRepaintAfterTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFullRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableViewFullRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Offscreen whatever the environment says: a display's speed is not the grid's.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    bench::TempHome home;
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        std::fprintf(stderr, "the run is not offscreen\n");
        return 1;
    }
    platform::SetCurrentThreadIndex(0);
    platform::AttachMessageQueue();
    {
        GridSide grid;
        TableSide table;
        if (!SameView(grid, table)) return 1;
        std::printf("both sides show %d rows and %d columns\n", grid.ShownRows(), grid.ShownColumns());
    }
    bench::RateReporter reporter([](const bench::RateReporter::RateOf& rate) {
        // With repetitions the medians are compared.
        auto of = [&](const std::string& name) {
            const double median = rate(name + "_median");
            return median > 0 ? median : rate(name);
        };
        auto ratio = [&](const char* what, const char* a, const char* b) {
            const double x = of(a), y = of(b);
            if (x > 0 && y > 0)
                std::printf("%s, grid / QTableView: %.2fx %s\n", what, x / y, bench::AimNote(x / y, bench::AtLeast(3)).c_str());
        };
        ratio("cells written per second", "BM_GridCellWrites", "BM_TableViewCellWrites");
        ratio("repaints after a tick per second", "BM_GridRepaintAfterTick", "BM_TableViewRepaintAfterTick");
        ratio("full repaints per second", "BM_GridFullRepaint", "BM_TableViewFullRepaint");
    });
    bench::RunAll(argc, argv, &reporter);
    return 0;
}
