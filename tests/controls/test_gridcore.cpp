// The grid core without a screen: the model made from the creation record, cells and change
// marks, rows and columns, freezing, hit testing, layout strings, notifications and painting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/pump_until.h"
#include "tests/controls/grid_fixture.h"

namespace {

TEST(GridModel, AGridMadeFromItsRecordHasTheDefaultSizesAndSwitches) {
    Grid g(3, 4, kLines | GO_HEADERVISIBLE | GO_AUTOUPDATE | 0x1000 | 0x400000 | 0x20000000);
    CGridCore& c = g.core;
    EXPECT_EQ(c.GetRowCount(), 3);
    EXPECT_EQ(c.GetColumnCount(), 4);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(c.GetRowHeight(r), 16);
    for (int col = 0; col < 4; ++col) {
        EXPECT_EQ(c.GetColumnWidth(col), 72);
        EXPECT_EQ(c.GetColumnDisplayIndex(col), col);
        EXPECT_EQ(c.GetColumnType(col), 0);
        int l = 0, r = 0;
        ASSERT_EQ(c.GetColumnMargins(col, &l, &r), 1);
        EXPECT_EQ(l * 10 + r, 22);
    }
    EXPECT_EQ(g.host.headerWidths, (std::vector<int>{73, 73, 73, 73}));  // item = width + line
    EXPECT_EQ(c.GetHeaderHeight(), 15);
    EXPECT_EQ(c.GetItemText(2, 3), "-");
    EXPECT_EQ(c.GetItemMark(2, 3), 0);
    EXPECT_EQ(c.GetItemAlign(2, 3), 0);
    EXPECT_EQ(c.GetRowSpanColumn(1), -1);
    EXPECT_EQ(c.GetSelectedRow(), -1);
    EXPECT_EQ(c.GetSelectedColumn(), 0);
    EXPECT_EQ(c.GetGridLineColor(), 0xFAFAFAu);
    EXPECT_EQ(c.GetSelectionBkColor(), 0x0000FAu);
    EXPECT_EQ(c.GetFreezeLineColor(), 0x04DD0Au);
    EXPECT_EQ(c.GetHighlightTicks(), 1);
    EXPECT_EQ(c.GetMarkTextColor(0), RGB(255, 0, 0));
    EXPECT_EQ(c.GetMarkBkColor(0), RGB(255, 255, 0));
    EXPECT_EQ(c.GetMarkTextColor(4), static_cast<COLORREF>(-1));
    // Switches hold the masked bit; column menu is on after construction; codes without a bit off.
    EXPECT_EQ(c.GetNotifyLButtonDown(), 0x1000);
    EXPECT_EQ(c.GetNotifyHeaderChange(), 0x400000);
    EXPECT_EQ(c.GetNotifySelChange(), 0x20000000);
    EXPECT_EQ(c.GetNotifyColumnMenu(), 1);
    EXPECT_EQ(c.GetNotifyLButtonUp(), 0);
    EXPECT_EQ(c.GetAutoUpdate(), 1);
    EXPECT_EQ(c.HasHorzGridLines(), static_cast<int>(GO_HORZLINES));

    // Rows added later are shown after the existing ones with the default text and height.
    c.MoveRow(2, 0);
    EXPECT_EQ(c.SetRowCount(5), 3);
    EXPECT_EQ(c.GetRowOrderArray(), (std::vector<int>{2, 0, 1, 3, 4}));
    EXPECT_EQ(c.GetRowHeight(4), 16);
    EXPECT_EQ(c.GetItemText(4, 0), "-");
    Grid empty(0, 2);
    EXPECT_EQ(empty.core.GetRowOrderArray().size(), 0u);
    EXPECT_EQ(empty.core.GetRowHeight(0), -1);
}

TEST(GridModel, RowDataSpansKeysAndTypesCheckTheirIndexes) {
    Grid g(4, 3);
    CGridCore& c = g.core;
    EXPECT_EQ(c.SetRowDataCount(0), -1);
    EXPECT_EQ(c.SetRowDataCount(2), 0);
    EXPECT_EQ(c.SetRowData(1, 42, 1), 0);
    EXPECT_EQ(c.SetRowDataCount(4), 2);
    EXPECT_EQ(c.GetRowData(1, 1), 42);
    EXPECT_EQ(c.GetRowData(1, 3), 0);
    EXPECT_EQ(c.GetRowData(1, 65537), 42);  // the attribute index is 16 bits
    EXPECT_EQ(c.GetRowData(4, 0), -1);
    EXPECT_EQ(c.FindRowByData(42, 0, 1), 1);
    EXPECT_EQ(c.FindRowByData(42, 2, 1), -1);
    EXPECT_EQ(c.SetRowSpanColumn(0, -1), -1);
    EXPECT_EQ(c.SetRowSpanColumn(0, 3), -1);
    EXPECT_EQ(c.SetRowSpanColumn(0, 1), -1);
    EXPECT_EQ(c.GetRowSpanColumn(0), 1);
    EXPECT_EQ(c.SetColumnType(3, 7), -1);
    EXPECT_EQ(c.AddKeyColumn(2), 0);
    EXPECT_EQ(c.AddKeyColumn(0), 1);
    EXPECT_EQ(c.AddKeyColumn(2), 0);
    c.SetItemText(3, 2, "NIVRA");
    c.SetItemText(3, 0, "FUT");
    c.BuildRowKeyMap();
    EXPECT_EQ(c.FindRowByKey("NIVRAFUT"), 3);
    EXPECT_EQ(c.FindRowByKey("nothing"), -1);
    EXPECT_EQ(c.RemoveKeyColumn(0), 1);
    EXPECT_EQ(c.RemoveKeyColumn(0), -1);
    EXPECT_EQ(c.SetNoDividerMessage(0), &c);
    EXPECT_EQ(c.EnableFreezeMenu(1), &c);
}

TEST(GridCells, TypedSettersWriteTheirFormatsAndGettersReadThemBack) {
    Grid g(2, 2);
    CGridCore& c = g.core;
    c.SetRowDataCount(4);
    struct {
        int written;
        std::string text;
    } cases[] = {
        {c.SetItemInt(0, 0, static_cast<int32_t>(-7)), "-7"},
        {c.SetItemInt(0, 0, static_cast<uint32_t>(4000000000u)), "4000000000"},
        {c.SetItemShort(0, 0, static_cast<int16_t>(-3)), "-3"},
        {c.SetItemChar(0, 0, 'B'), "B"},
        {c.SetItemDouble(0, 0, 1.5), "1.50"},                       // row precision 0 -> 2
        {c.SetItemDouble(0, 0, 1.5, 0, 0), "2"},                    // precision 0: none
        {c.SetItemDouble(0, 0, 1.25, 0, -5), "1.25"},               // other negatives -> 2
        {(c.SetRowData(0, 4, 3), c.SetItemDouble(0, 0, 1.5)), "1.5000"},  // the row's precision
    };
    for (const auto& k : cases) {
        EXPECT_EQ(k.written, 1);
        (void)k;
    }
    EXPECT_EQ(c.GetItemText(0, 0), "1.5000");
    double d = 0;
    ASSERT_EQ(c.GetItemDouble(0, 0, &d), 1);
    EXPECT_DOUBLE_EQ(d, 1.5);
    int32_t i = 9;
    EXPECT_EQ(c.GetItemInt(5, 0, &i), 0);
    EXPECT_EQ(i, 9);
    EXPECT_EQ(c.SetItemText(-1, 0, "x"), 0);
    EXPECT_EQ(c.GetItemText(0, 2), "");

    EXPECT_EQ(c.SetItemAlign(1, 1, 7), 0);
    EXPECT_EQ(c.GetItemAlign(1, 1), 6);
    EXPECT_EQ(c.SetItemAlign(1, 1, 4), 6);
    EXPECT_EQ(c.GetItemAlign(1, 1), 0);
    EXPECT_EQ(c.SetItemAlign(1, 1, 2), 0);
    EXPECT_EQ(c.GetItemAlign(1, 1), 2);
    EXPECT_EQ(c.SetRangeAlign(5, 2, 1), 0);
    EXPECT_EQ(c.SetHighlightTicks(0), 1);
    EXPECT_EQ(c.SetHighlightTicks(256), 1);
    EXPECT_EQ(c.GetHighlightTicks(), 1);
    EXPECT_EQ(c.SetItemBkColorIndex(0, 0, 4), static_cast<COLORREF>(-1));
    EXPECT_EQ(c.SetColumnBkColor(-1, 0), static_cast<COLORREF>(-2));
    EXPECT_EQ(c.SetColumnBkColor(2, 0), static_cast<COLORREF>(-2));
    COLORREF t = 1, b = 2;
    c.GetMarkColors(&t, &b, 5);
    EXPECT_EQ(t + b, 3u);
    EXPECT_EQ(c.SetBatchPaint(1, 500), 0);
    EXPECT_EQ(c.SetDefaultText("?", 9, 1), "");
    EXPECT_EQ(c.GetDefaultText(), "?");
}

// Numbers are written as printf writes them ("%d", "%ld", "%.*f"), ties, signs, extremes and all,
// and read back as atof and atol read those texts (a writer may hand its number over unparsed).
TEST(GridCells, NumberTextsAreWhatPrintfWrites) {
    Grid g(1, 1);
    CGridCore& c = g.core;
    const auto printed = [](const char* format, auto... v) {
        char text[400];
        std::snprintf(text, sizeof text, format, v...);
        return std::string(text);
    };
    const auto readsBack = [&c] {
        const std::string shown = c.GetItemText(0, 0);
        double d = 0;
        long l = 0;
        c.GetItemDouble(0, 0, &d);
        c.GetItemLong(0, 0, &l);
        const double read = std::atof(shown.c_str());
        EXPECT_TRUE(d == read || (std::isnan(d) && std::isnan(read))) << shown << " read as " << d;
        EXPECT_EQ(l, std::atol(shown.c_str())) << shown;
    };
    const auto writesAndReadsBack = [&](double v, int precision) {
        SCOPED_TRACE(printed("%.17g at %d", v, precision));
        c.SetItemDouble(0, 0, v, 0, precision);
        EXPECT_EQ(c.GetItemText(0, 0), printed("%.*f", precision, v));
        readsBack();
        // What a writer can know before writing: the number the cell will read back, sign and all.
        double d = 0;
        c.GetItemDouble(0, 0, &d);
        const double foreseen = c.ShownDouble(0, v, precision);
        EXPECT_TRUE(foreseen == d || (std::isnan(foreseen) && std::isnan(d))) << foreseen;
        if (!std::isnan(d)) EXPECT_EQ(std::signbit(d), std::signbit(std::atof(c.GetItemText(0, 0).c_str())));
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const double v : {0.0, -0.0, 0.125, 0.375, 2.675, -1.005, 1e-7, 123456.785, 1e15 + 0.5, -9.995, 1e300,
                           -1.7976931348623157e308, 4.9e-324, nan, -nan, inf, -inf})
        for (const int precision : {0, 1, 2, 4, 7, 60}) writesAndReadsBack(v, precision);
    // Texts at the edges of 15 digits and 22 decimals, which a short text's reading stops at.
    for (const auto& [v, precision] : {std::pair{999999999999.999, 3}, std::pair{9999999999999.999, 3},
                                       std::pair{-99999999999999.9, 1}, std::pair{0.1, 21}, std::pair{0.1, 22},
                                       std::pair{-0.3, 23}, std::pair{8.5e-22, 22}, std::pair{-0.001, 2}})
        writesAndReadsBack(v, precision);
    // Prices as a feed writes them: each read back exactly as atof reads its text.
    for (int i = -200003; i <= 200003; i += 7) {
        for (const int precision : {2, 4}) {
            const double v = i / (precision == 2 ? 100.0 : 10000.0) * 1.0000001;
            c.SetItemDouble(0, 0, v, 0, precision);
            double d = 0;
            c.GetItemDouble(0, 0, &d);
            ASSERT_EQ(d, std::atof(c.GetItemText(0, 0).c_str())) << c.GetItemText(0, 0);
            ASSERT_EQ(c.ShownDouble(0, v, precision), d) << c.GetItemText(0, 0);
        }
    }
    // Prices, ratios and percentages as a feed writes them at the precisions a row takes: whole
    // hundredths and ten-thousandths, other fractions, ties of the first decimal cut and the values
    // either side of them, up to magnitudes past 40 bits of digits.
    for (const int precision : {1, 2, 3, 4, 5, 8, 9}) {
        const double scale = std::pow(10.0, precision), edge = std::floor(std::ldexp(1.0, 40) / scale);
        for (const double v : {0.01, -0.01, 0.05, -0.15, 1.005, -2.675, 0.0001, -0.00015, 0.004, -0.0049, 21474836.47,
                               -21474836.48, edge, -edge, edge + 1, -(edge + 1), edge * 16, (edge - 1) / 100})
            writesAndReadsBack(v, precision);
        for (int i = -20000; i <= 20000; i += 7) {
            writesAndReadsBack(i / 100.0, precision);
            writesAndReadsBack(i * 7 / 10000.0, precision);
            writesAndReadsBack(i / 100.0 * 1.0000001, precision);
            const double tie = (i + 0.5) / scale;
            for (const double v : {tie, std::nextafter(tie, 1e9), std::nextafter(tie, -1e9)}) writesAndReadsBack(v, precision);
        }
    }
    for (const long v : {0L, -1L, std::numeric_limits<long>::min(), std::numeric_limits<long>::max()}) {
        c.SetItemLong(0, 0, v);
        EXPECT_EQ(c.GetItemText(0, 0), printed("%ld", v));
        readsBack();
    }
    c.SetItemLong(0, 0, std::numeric_limits<unsigned long>::max());
    EXPECT_EQ(c.GetItemText(0, 0), printed("%lu", std::numeric_limits<unsigned long>::max()));
    readsBack();
    c.SetItemInt(0, 0, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(c.GetItemText(0, 0), "-2147483648");
    readsBack();
    c.SetItemShort(0, 0, std::numeric_limits<int16_t>::min());
    EXPECT_EQ(c.GetItemText(0, 0), "-32768");
    readsBack();
    c.SetItemShort(0, 0, std::numeric_limits<uint16_t>::max());
    EXPECT_EQ(c.GetItemText(0, 0), "65535");
    readsBack();
}

// The getters keep the number they read with the cell; every way of writing the text must drop
// it, or a watch comparing new prices with the shown ones would compare with an old price.
TEST(GridCells, NumbersReadFromACellFollowEveryWriteOfItsText) {
    Grid g(3, 3);
    CGridCore& c = g.core;
    // What the getters give is what atof and atol give for the text, whatever the text.
    for (const char* text : {"", "*", "12abc", "1e5", "3000000000", "-0.29", "  42", "123.4500"}) {
        c.SetItemText(0, 0, text);
        double d = -1;
        long l = -1;
        int32_t i = -1;
        int16_t s = -1;
        for (int twice = 0; twice < 2; ++twice) {
            ASSERT_EQ(c.GetItemDouble(0, 0, &d), 1);
            ASSERT_EQ(c.GetItemLong(0, 0, &l), 1);
            ASSERT_EQ(c.GetItemInt(0, 0, &i), 1);
            ASSERT_EQ(c.GetItemShort(0, 0, &s), 1);
            EXPECT_EQ(d, std::atof(text)) << text;
            EXPECT_EQ(l, std::atol(text)) << text;
            EXPECT_EQ(i, std::atoi(text)) << text;
            EXPECT_EQ(s, static_cast<int16_t>(std::atoi(text))) << text;
        }
    }
    // Each writer after a read: the next read gives the new text's number.
    struct {
        const char* writer;
        std::function<void()> write;
        int row, column;
        double expected;
    } writes[] = {
        {"text", [&] { c.SetItemText(1, 1, "7"); }, 1, 1, 7},
        {"double", [&] { c.SetItemDouble(1, 1, 2.5); }, 1, 1, 2.5},
        {"long", [&] { c.SetItemLong(1, 1, 9L); }, 1, 1, 9},
        {"char", [&] { c.SetItemChar(1, 1, '4'); }, 1, 1, 4},
        {"text with its number", [&] { c.SetItemNumberText(1, 1, "  -3.25", -3.25); }, 1, 1, -3.25},
        {"row fill",
         [&] {
             CGridRowFill fill;
             fill.SetText(1, "8");
             fill.SetDouble(1, 6.5, 1);
             c.FillRow(1, fill);
         },
         1, 1, 6.5},
        {"columns dropped and added",
         [&] {
             c.SetColumnCount(2);
             c.SetColumnCount(3);
         },
         1, 2, 0},
        {"default text of a row", [&] { c.SetDefaultText("11", 1, 1); }, 1, 1, 11},
        {"default text of a column", [&] { c.SetDefaultText("12", 1, 2); }, 1, 1, 12},
        {"default text of all", [&] { c.SetDefaultText("13", 0, 3); }, 1, 1, 13},
    };
    c.SetRowDataCount(1);
    for (const auto& w : writes) {
        c.SetItemText(w.row, w.column, "100");
        double before = 0;
        long whole = 0;
        c.GetItemDouble(w.row, w.column, &before);
        c.GetItemLong(w.row, w.column, &whole);
        ASSERT_EQ(before, 100);
        // The row's write stamp moves with every writer, and only then.
        const uint64_t stamp = c.RowWrites(w.row);
        c.SetItemColorIndex(w.row, w.column, 1);
        c.SetItemMark(w.row, w.column, 1);
        c.SetRowData(w.row, 5, 0);
        EXPECT_EQ(c.RowWrites(w.row), stamp) << w.writer;
        w.write();
        EXPECT_NE(c.RowWrites(w.row), stamp) << w.writer;
        double after = 0;
        c.GetItemDouble(w.row, w.column, &after);
        c.GetItemLong(w.row, w.column, &whole);
        EXPECT_EQ(after, w.expected) << w.writer;
        EXPECT_EQ(whole, static_cast<long>(w.expected)) << w.writer;
    }
    EXPECT_TRUE(c.ItemTextIs(1, 1, "13"));
    EXPECT_FALSE(c.ItemTextIs(1, 1, "1"));
    EXPECT_TRUE(c.ItemTextIs(7, 1, ""));
}

// A stamp kept of a row stands for that row's texts alone: a row removed and added again, or a
// later grid's row, never shows a stamp kept before.
TEST(GridCells, RowWriteStampsAreNeverGivenTwice) {
    std::vector<uint64_t> seen;
    {
        Grid g(3, 2);
        for (int r = 0; r < 3; ++r) seen.push_back(g.core.RowWrites(r));
        g.core.SetItemText(2, 1, "x");
        seen.push_back(g.core.RowWrites(2));
        CGridRowFill fill;
        fill.SetText(0, "y");
        fill.SetInt(1, 3);
        g.core.FillRow(2, fill);
        seen.push_back(g.core.RowWrites(2));
        g.core.SetRowCount(1);
        EXPECT_EQ(g.core.RowWrites(2), 0u);  // out of range
        g.core.SetRowCount(3);
        for (int r = 1; r < 3; ++r) seen.push_back(g.core.RowWrites(r));
    }
    Grid later(3, 2);
    for (int r = 0; r < 3; ++r) seen.push_back(later.core.RowWrites(r));
    std::vector<uint64_t> sorted = seen;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 0u), 0);
}

// A row fill leaves every cell as its setter would (text, the numbers read from it, the mark
// cleared), moves the row's stamp once, and asks for the repaint the setters' batch would.
TEST(GridCells, ARowFillWritesWhatItsSettersWriteWithOneStampAndOneRepaint) {
    struct Write {
        int column;
        std::function<void(CGridRowFill&)> stage;
        std::function<void(CGridCore&)> set;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Write> writes = {
        {0, [](CGridRowFill& f) { f.SetText(0, "ab c"); }, [](CGridCore& c) { c.SetItemText(1, 0, "ab c"); }},
        {1, [](CGridRowFill& f) { f.SetInt(1, -42); }, [](CGridCore& c) { c.SetItemInt(1, 1, -42); }},
        {2, [](CGridRowFill& f) { f.SetDouble(2, 1.005, 2); }, [](CGridCore& c) { c.SetItemDouble(1, 2, 1.005, 0, 2); }},
        // The row's attribute 3 gives the decimals.
        {3, [](CGridRowFill& f) { f.SetDouble(3, 0.0); }, [](CGridCore& c) { c.SetItemDouble(1, 3, 0.0); }},
        {4, [](CGridRowFill& f) { f.SetDouble(4, -0.0, 2); }, [](CGridCore& c) { c.SetItemDouble(1, 4, -0.0, 0, 2); }},
        {5, [](CGridRowFill& f) { f.SetDouble(5, 1e300, 2); }, [](CGridCore& c) { c.SetItemDouble(1, 5, 1e300, 0, 2); }},
        {6, [&](CGridRowFill& f) { f.SetDouble(6, -inf, 2); }, [&](CGridCore& c) { c.SetItemDouble(1, 6, -inf, 0, 2); }},
        {7, [](CGridRowFill& f) { f.SetDouble(7, 0.0, 60); }, [](CGridCore& c) { c.SetItemDouble(1, 7, 0.0, 0, 60); }},
        {2, [](CGridRowFill& f) { f.SetDouble(2, -7.125, -5); }, [](CGridCore& c) { c.SetItemDouble(1, 2, -7.125, 0, -5); }},
        {8, [](CGridRowFill& f) { f.SetText(8, "ignored"); }, [](CGridCore&) {}},  // no such column
    };
    for (const int batch : {0, 1}) {
        SCOPED_TRACE(batch);
        Grid filled(3, 8, kLines | GO_HEADERVISIBLE | GO_AUTOUPDATE), set(3, 8, kLines | GO_HEADERVISIBLE | GO_AUTOUPDATE);
        for (Grid* g : {&filled, &set}) {
            g->core.SetRowDataCount(4);
            g->core.SetRowData(1, 3, 3);
            g->core.SetItemMark(1, 2, 1);
            g->core.SetItemText(0, 0, "kept");
            g->host.Take();
            if (batch) g->core.SetBatchPaint(1);
        }
        CGridRowFill fill;
        // A column staged again takes the later value.
        fill.SetText(2, "first");
        for (const Write& w : writes) w.stage(fill);
        const uint64_t before = filled.core.RowWrites(1), other = filled.core.RowWrites(0);
        EXPECT_EQ(filled.core.FillRow(1, fill), 8);
        EXPECT_GT(filled.core.RowWrites(1), before);
        EXPECT_EQ(filled.core.RowWrites(0), other);
        for (const Write& w : writes) w.set(set.core);
        if (batch) {
            filled.core.SetBatchPaint(0);
            set.core.SetBatchPaint(0);
        }
        // Without a batch each visible cell is drawn at once, once however often it was staged.
        const auto drawn = [batch](Grid& g) {
            std::vector<std::string> calls = g.host.Take();
            if (!batch) {
                std::sort(calls.begin(), calls.end());
                calls.erase(std::unique(calls.begin(), calls.end()), calls.end());
            }
            return calls;
        };
        const std::vector<std::string> repaints = drawn(filled);
        EXPECT_EQ(repaints, drawn(set));
        EXPECT_EQ(repaints.size(), batch ? 1u : 6u);
        for (int column = 0; column < 8; ++column) {
            SCOPED_TRACE(column);
            EXPECT_EQ(filled.core.GetItemText(1, column), set.core.GetItemText(1, column));
            double a = 0, b = 0;
            long la = 0, lb = 0;
            filled.core.GetItemDouble(1, column, &a);
            set.core.GetItemDouble(1, column, &b);
            filled.core.GetItemLong(1, column, &la);
            set.core.GetItemLong(1, column, &lb);
            EXPECT_EQ(a, b);
            EXPECT_EQ(la, lb);
            EXPECT_EQ(filled.core.GetItemMark(1, column), 0);
        }
        EXPECT_EQ(filled.core.GetItemText(0, 0), "kept");
        // The fill is empty again; a row out of range writes nothing and empties it too.
        EXPECT_EQ(filled.core.FillRow(0, fill), 0);
        fill.SetText(0, "x");
        EXPECT_EQ(filled.core.FillRow(3, fill), 0);
        EXPECT_EQ(filled.core.FillRow(0, fill), 0);
        EXPECT_EQ(filled.core.GetItemText(0, 0), "kept");
    }
}

// An owner window whose timer drives the decay of its grid's marks, as the live windows do.
class DecayingOwner : public CWnd {
public:
    explicit DecayingOwner(CGridCore& grid) : m_grid(grid) { CreateHidden("owner"); }
    void OnTimer(UINT id) override {
        if (id != 1) return;
        ++ticks;
        m_grid.DecayChangeMarks();
    }
    int ticks = 0;

private:
    CGridCore& m_grid;
};

TEST(GridCells, AWriteMarksTheCellAndTheMarkDecaysOnTheOwnersTimer) {
    Grid g(3, 3, kLines | GO_HEADERVISIBLE | GO_AUTOUPDATE);
    CGridCore& c = g.core;
    c.SetHighlightTicks(3);
    ASSERT_EQ(c.SetItemText(1, 2, "101.25", 1), 1);
    // The changed cell alone is drawn at once.
    EXPECT_EQ(g.host.Take(), (std::vector<std::string>{"draw 1,2 146,32,218,48"}));
    EXPECT_EQ(c.GetItemMark(1, 2), 3);
    EXPECT_EQ(c.IsItemMarked(1, 2), 1);

    DecayingOwner owner(c);
    owner.SetTimer(1, 10);
    ASSERT_TRUE(PumpUntil([&] { return c.GetItemMark(1, 2) == 0; }));
    owner.KillTimer(1);
    EXPECT_EQ(owner.ticks, 3);  // marked for exactly the ticks set
    // Only when the mark ends is the cell invalidated, then drawn at once.
    EXPECT_EQ(g.host.Take(), (std::vector<std::string>{"invalidate 146,32,218,48"}));
    EXPECT_EQ(c.GetMarkedCellCount(), 0u);

    // A write without the mark clears a running one; its decay then draws nothing.
    c.SetItemText(0, 0, "1", 1);
    c.SetItemText(0, 0, "2");
    EXPECT_EQ(c.IsItemMarked(0, 0), 0);
    g.host.Take();
    c.DecayChangeMarks();
    EXPECT_TRUE(g.host.Take().empty());
    EXPECT_EQ(c.GetMarkedCellCount(), 0u);
}

TEST(GridCells, MarksOfRemovedRowsAndColumnsGoWithThem) {
    Grid g(6, 4);
    CGridCore& c = g.core;
    c.SetHighlightTicks(2);
    c.SetItemText(5, 3, "x", 1);
    c.SetItemText(1, 1, "y", 1);
    c.SetRowCount(3);
    c.SetColumnCount(2);
    EXPECT_EQ(c.GetMarkedCellCount(), 1u);
    c.DecayChangeMarks();
    c.DecayChangeMarks();
    EXPECT_EQ(c.IsItemMarked(1, 1), 0);
    c.SetRowCount(6);
    EXPECT_EQ(c.IsItemMarked(5, 3), -1);
    EXPECT_EQ(c.IsItemMarked(5, 1), 0);
}

TEST(GridCells, BatchModeQueuesCellsAndDrawsThemWhenFullOrEnded) {
    Grid g(3, 3, kLines | GO_HEADERVISIBLE | GO_AUTOUPDATE);
    CGridCore& c = g.core;
    c.SetBatchPaint(1, 0);
    c.SetItemText(0, 0, "a");
    EXPECT_TRUE(g.host.Take().empty());
    c.SetItemText(0, 1, "b");  // limit 0: the one queued before is drawn first
    EXPECT_EQ(g.host.Take(), (std::vector<std::string>{"invalidate 0,15,72,31"}));
    c.SetBatchPaint(0);
    EXPECT_EQ(g.host.Take(), (std::vector<std::string>{"invalidate 73,15,145,31"}));
    // Cells out of view are neither drawn nor queued.
    c.SetBatchPaint(1, 10);
    g.host.client = RECT{0, 0, 100, 20};
    c.SetItemText(2, 2, "c");
    c.SetBatchPaint(0);
    EXPECT_TRUE(g.host.Take().empty());
}

// A picture rewrites most of a ladder: its cells go to the window in one request, neighbouring
// cells of a row as one rectangle, cells apart as their own (a rectangle around them would draw
// the untouched cells between again); the marks' ending likewise.
TEST(GridCells, ABatchAndADecayEachAskForOneRepaint) {
    Grid g(6, 3, kLines | GO_HEADERVISIBLE | GO_AUTOUPDATE);
    CGridCore& c = g.core;
    c.SetHighlightTicks(1);
    c.SetBatchPaint(1, 200);
    c.SetItemText(1, 2, "e", 1);
    c.SetItemText(1, 1, "b", 1);
    c.SetItemText(0, 0, "a", 1);
    c.SetItemText(4, 2, "d", 1);
    c.SetItemText(0, 2, "c", 1);
    EXPECT_TRUE(g.host.Take().empty());
    c.SetBatchPaint(0);
    const std::vector<std::string> once{"invalidate 0,15,72,31 146,15,218,31 73,32,218,48 146,83,218,99"};
    EXPECT_EQ(g.host.Take(), once);
    c.DecayChangeMarks();
    EXPECT_EQ(g.host.Take(), once);
    c.SetBatchPaint(1, 200);
    c.SetBatchPaint(0);
    EXPECT_TRUE(g.host.Take().empty());  // an empty batch asks for nothing
}

TEST(GridColumns, FrozenColumnsStayWhileTheOthersMove) {
    Grid g(2, 5);
    CGridCore& c = g.core;
    ASSERT_EQ(c.CanFreezeColumns(1), 1);
    c.FreezeColumns(0);
    EXPECT_EQ(c.IsFrozen(), 1);
    EXPECT_EQ(c.GetFrozenBoundaryColumn(), 1);
    EXPECT_EQ(c.GetFrozenWidth(), 73);

    // Scrolling parks column 1; column 0 keeps its place, column 2 takes column 1's.
    ASSERT_EQ(c.ParkNextColumn(), 1);
    EXPECT_EQ(c.GetCellRect(0, 0).left, 0);
    EXPECT_EQ(c.GetColumnWidth(1), -1);
    EXPECT_EQ(c.GetCellRect(0, 2).left, 73);
    EXPECT_EQ(c.GetFrozenBoundaryColumn(), 2);
    EXPECT_EQ(c.IsColumnAdjustable(1), 0);  // a parked column cannot be resized
    EXPECT_EQ(c.IsColumnAdjustable(0), 1);
    // The layout keeps the parked column's own width.
    std::string layout;
    c.GetColumnLayout(layout);
    EXPECT_EQ(layout, "0:72,1:72,2:72,3:72,4:72");

    // Moving the scrollable columns leaves the frozen one; moves across the freeze are refused.
    EXPECT_EQ(c.CanMoveColumn(3, 4), 1);
    EXPECT_EQ(c.CanMoveColumn(0, 3), 0);
    c.MoveColumn(4, 3);
    EXPECT_EQ(c.GetCellRect(0, 0).left, 0);
    EXPECT_EQ(c.GetCellRect(0, 4).left, 146);

    // A header drag that takes the frozen column among the others is undone.
    g.host.headerOrder = {1, 4, 2, 0, 3};
    EXPECT_EQ(c.OnHeaderNotify(NM_RELEASEDCAPTURE, 0, 0), 0);
    EXPECT_EQ(g.host.headerOrder, (std::vector<int>{0, 1, 2, 4, 3}));
    EXPECT_EQ(c.GetColumnOrderArray(), (std::vector<int>{0, 1, 2, 4, 3}));
    // One that keeps the frozen column in front is taken.
    g.host.headerOrder = {0, 1, 2, 3, 4};
    EXPECT_EQ(c.OnHeaderNotify(NM_RELEASEDCAPTURE, 0, 0), 1);
    EXPECT_EQ(c.GetColumnOrderArray(), (std::vector<int>{0, 1, 2, 3, 4}));

    // The freeze line is drawn after the frozen column, in its colour.
    const std::vector<std::string> ops = RecordPaint(c, RECT{0, 0, 400, 200});
    EXPECT_NE(std::find(ops.begin(), ops.end(), "line 72,15 72,32 w1 " + Hex(c.GetFreezeLineColor())), ops.end());
    EXPECT_EQ(c.GetFreezeLineX(), 73);

    ASSERT_EQ(c.RestoreParkedColumn(), 1);
    EXPECT_EQ(c.GetColumnWidth(1), 72);
    c.ParkNextColumn();
    c.UnfreezeColumns();
    EXPECT_EQ(c.IsFrozen(), 0);
    EXPECT_EQ(c.GetColumnWidth(1), 72);
}

TEST(GridGeometry, HitTestAtTheEdgePixelsOfCellsAndLines) {
    Grid g(3, 3);
    CGridCore& c = g.core;
    // Header 15 high; rows 16 high with a 1-pixel line under each, columns 72 wide with a line after.
    struct {
        int x, y;
        int hit, row, column;
    } cases[] = {
        {0, 15, 1, 0, 0},     // first pixel of the first cell
        {71, 30, 1, 0, 0},    // last pixel of the first cell
        {72, 20, 0, 0, 0},    // the vertical line after column 0
        {73, 20, 1, 0, 1},    // first pixel of column 1
        {20, 31, 0, 0, 0},    // the horizontal line under row 0
        {20, 32, 1, 1, 0},    // first pixel of row 1
        {217, 64, 1, 2, 2},   // last pixel of the last cell
        {218, 20, 0, 0, 2},   // the line after the last column
        {300, 20, 0, 0, 2},   // right of all columns: the last column
        {20, 65, 0, 2, 0},    // the line under the last row
        {20, 120, 0, 2, 0},   // below the last row: the last row
    };
    for (const auto& k : cases) {
        int row = -9, column = -9, right = 0, bottom = 0;
        EXPECT_EQ(c.HitTest(k.x, k.y, &row, &column, &right, &bottom, 0), k.hit) << k.x << "," << k.y;
        EXPECT_EQ(row, k.row) << k.x << "," << k.y;
        EXPECT_EQ(column, k.column) << k.x << "," << k.y;
    }
    // Indexes come through the order arrays, and the record holds them.
    c.MoveColumn(2, 0);
    int row = 0, column = 0;
    EXPECT_EQ(c.HitTest(10, 40, &row, &column, nullptr, nullptr, 0), 1);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(c.GetNotifyInfo()->column, 2);
    EXPECT_EQ(c.GetNotifyInfo()->row, 1);

    EXPECT_EQ(RectText(c.GetCellRect(1, 2)), "0,32,72,48");
    EXPECT_EQ(RectText(c.GetCellRect(3, 0)), "0,0,0,0");
    EXPECT_EQ(RectText(c.GetVisibleCellRect(3, 0)), "0,0,0,0");
}

TEST(GridLayout, ALayoutStringRoundTripsAndADamagedOneIsRefusedWithoutHarm) {
    Grid g(3, 3);
    CGridCore& c = g.core;
    std::string text;
    c.GetColumnLayout(text);
    EXPECT_EQ(text, "0:72,1:72,2:72");
    c.MoveColumn(2, 0);
    c.GetColumnLayout(text);
    EXPECT_EQ(text, "2:72,0:72,1:72");
    c.SetColumnWidth(0, 40);
    c.SetColumnWidth(1, -1);  // hidden
    c.GetColumnLayout(text);
    EXPECT_EQ(text, "2:72,0:40,1:-1");

    Grid other(3, 3);
    ASSERT_EQ(other.core.SetColumnLayout(text), 1);
    std::string back;
    other.core.GetColumnLayout(back);
    EXPECT_EQ(back, text);
    EXPECT_EQ(other.host.headerOrder, (std::vector<int>{2, 0, 1}));

    c.MoveRow(2, 0);
    c.SetRowHeight(1, 20);
    c.GetRowLayout(text);
    EXPECT_EQ(text, "2:16,0:16,1:20");
    ASSERT_EQ(other.core.SetRowLayout(text), 1);
    other.core.GetRowLayout(back);
    EXPECT_EQ(back, text);

    const char* damaged[] = {"0:50,1:60", "0:50,1:60,2", "0:50,1:60,2:70,3:80", "0:50,160,2:70", ",,", "0:50;1:60;2:70"};
    for (const char* d : damaged) {
        other.core.GetColumnLayout(text);
        EXPECT_EQ(other.core.SetColumnLayout(d), 0) << d;
        other.core.GetColumnLayout(back);
        EXPECT_EQ(back, text) << d;
        EXPECT_EQ(other.core.SetRowLayout(d), 0) << d;
    }
    // Numbers that do not parse read as 0; numbers too large for a width are held at its limit.
    ASSERT_EQ(other.core.SetColumnLayout("x:y,1:99999999999999,9:5"), 1);
    EXPECT_EQ(other.core.GetColumnWidth(0), 0);
    EXPECT_EQ(other.core.GetColumnWidth(1), 32767);
    // An empty text: natural order and sizes.
    ASSERT_EQ(other.core.SetColumnLayout(""), 1);
    other.core.GetColumnLayout(text);
    EXPECT_EQ(text, "0:72,1:72,2:72");
    ASSERT_EQ(other.core.SetRowLayout(""), 1);
    other.core.GetRowLayout(text);
    EXPECT_EQ(text, "0:16,1:16,2:16");
}

TEST(GridHeader, DividerDoubleClickFitsTheColumnAndTellsAParentThatScrolls) {
    Grid g(2, 3, kLines | GO_HEADERVISIBLE | GO_HEADERENABLED | 0x800000);
    CGridCore& c = g.core;
    c.SetItemText(1, 0, "12345");  // 5 characters, 30 pixels
    c.SetNoDividerMessage(0);
    g.host.Take();
    c.OnHeaderNotify(HDN_DIVIDERDBLCLICK, 0, 0);
    ASSERT_EQ(g.host.notes.size(), 1u);
    EXPECT_EQ(g.host.notes[0].hdr.code, static_cast<UINT>(GN_DIVIDERDBLCLK));
    EXPECT_EQ(g.host.notes[0].hdr.idFrom, 300u);
    EXPECT_EQ(g.host.notes[0].column, 0);
    EXPECT_EQ(g.host.notes[0].row, -1);
    EXPECT_EQ(c.GetColumnWidth(0), 34);
    const std::vector<std::string> calls = g.host.Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "post " + std::to_string(WM_USER + 150) + " 0 0"), calls.end());
    // An empty column is hidden; the owner answering 0 stops the fitting.
    c.SetDefaultText("", 0, 3);
    c.OnHeaderNotify(HDN_DIVIDERDBLCLICK, 1, 0);
    EXPECT_EQ(c.GetColumnWidth(1), -1);
    g.host.answer = 0;
    c.OnHeaderNotify(HDN_DIVIDERDBLCLICK, 0, 0);
    EXPECT_EQ(c.GetColumnWidth(0), 34);
    // Sent records are the grid's own: each notification refills the one record.
    EXPECT_EQ(g.host.noteAddresses.back(), c.GetNotifyInfo());
}

TEST(GridPainting, SetVertLineWidthRecomputesTheTotalsItUses) {
    Grid g(2, 3);
    CGridCore& c = g.core;
    c.SetVertLineWidth(3);
    // The last line sits at the total width: 3 * (72 + 3).
    int row = 0, column = 0;
    EXPECT_EQ(c.HitTest(221, 20, &row, &column, nullptr, nullptr, 0), 1);
    EXPECT_EQ(column, 2);
    std::string layout;
    const std::vector<std::string> ops = RecordPaint(c, RECT{0, 0, 400, 200});
    EXPECT_NE(std::find(ops.begin(), ops.end(), "line 0,31 225,31 w1 " + Hex(0xFAFAFA)), ops.end());
    c.FreezeColumns(0);
    c.SetVertLineWidth(1);
    EXPECT_EQ(c.GetFrozenWidth(), 73);
}

TEST(GridPainting, AThreeByThreeGridIsDrawnCellByCellThenItsLines) {
    Grid g(3, 3);
    CGridCore& c = g.core;
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) c.SetItemText(r, col, "r" + std::to_string(r) + "c" + std::to_string(col));
    c.SetItemText(1, 1, "r1c1", 1);
    c.SetItemAlign(2, 2, 2);
    const std::string white = Hex(RGB(255, 255, 255)), black = Hex(0), line = Hex(0xFAFAFA);
    std::vector<std::string> expected;
    for (int r = 0; r < 3; ++r) {
        const int y = 15 + 17 * r;
        for (int col = 0; col < 3; ++col) {
            const int x = 73 * col;
            const bool marked = r == 1 && col == 1;
            expected.push_back("fill " + std::to_string(x) + "," + std::to_string(y) + ",72,16 " +
                               (marked ? Hex(RGB(255, 255, 0)) : white));
            expected.push_back("text r" + std::to_string(r) + "c" + std::to_string(col) + " " +
                               (marked ? Hex(RGB(255, 0, 0)) : black));
            expected.push_back("line " + std::to_string(x + 72) + "," + std::to_string(y) + " " +
                               std::to_string(x + 72) + "," + std::to_string(y + 17) + " w1 " + line);
        }
    }
    expected.push_back("fill 219,15,181,51 " + white);  // right of the columns
    expected.push_back("fill 0,66,400,134 " + white);   // below the rows
    for (int y : {31, 48, 65}) expected.push_back("line 0," + std::to_string(y) + " 219," + std::to_string(y) + " w1 " + line);
    std::vector<int> textX;
    EXPECT_EQ(RecordPaint(c, RECT{0, 0, 400, 200}, &textX), expected);
    // Left-aligned texts start at the left margin; the right-aligned one ends at the right margin.
    ASSERT_EQ(textX.size(), 9u);
    EXPECT_EQ(textX[0], 2);
    EXPECT_GT(textX[8], 146 + 2 + 30);
    EXPECT_LT(textX[8], 146 + 72 - 2);

    // A damaged rectangle over one cell draws that cell and the lines through it only.
    const std::vector<std::string> one = RecordPaint(c, RECT{80, 35, 100, 40});
    EXPECT_EQ(one, (std::vector<std::string>{"fill 73,32,72,16 " + Hex(RGB(255, 255, 0)), "text r1c1 " + Hex(RGB(255, 0, 0))}));
}

TEST(GridPainting, SpanningRowsHiddenColumnsAndDecimalPrices) {
    Grid g(3, 3);
    CGridCore& c = g.core;
    c.SetDefaultText("", 0, 3);
    c.SetItemText(0, 0, "whole row");
    c.SetRowSpanColumn(0, 0);
    c.SetColumnWidth(1, -1);
    c.SetItemText(1, 1, "hidden");
    c.SetItemText(1, 0, "plain");
    c.SetColumnType(2, 7);
    c.SetItemText(1, 2, "123.45");
    c.SetItemAlign(1, 2, 2);
    c.SetItemText(2, 2, "123");
    const std::vector<std::string> ops = RecordPaint(c, RECT{0, 0, 400, 200});
    std::vector<std::string> texts;
    for (const std::string& op : ops)
        if (op.rfind("text ", 0) == 0) texts.push_back(op.substr(5, op.rfind(' ') - 5));
    // The spanning row shows its first cell across the row; the hidden column shows nothing; a
    // decimal price without a point shows nothing; with one, its decimals come last.
    EXPECT_EQ(texts, (std::vector<std::string>{"whole row", "plain", "45", "123."}));
    EXPECT_NE(std::find(ops.begin(), ops.end(), "fill 0,15,147,16 " + Hex(RGB(255, 255, 255))), ops.end());
}

}  // namespace

namespace {

TEST(GridModel, RemovingColumnsTakesTheirSpansFreezingAndKeysWithThem) {
    Grid g(2, 4);
    CGridCore& c = g.core;
    c.SetRowSpanColumn(1, 3);
    c.AddKeyColumn(3);
    c.FreezeColumns(2);
    EXPECT_EQ(c.SetColumnCount(3), 4);
    EXPECT_EQ(c.GetRowSpanColumn(1), -1);
    EXPECT_EQ(c.RemoveKeyColumn(3), -1);
    EXPECT_EQ(c.IsFrozen(), 0);
    EXPECT_EQ(g.host.headerWidths.size(), 3u);
    RecordPaint(c, RECT{0, 0, 400, 200});
    EXPECT_EQ(c.SetColumnCount(5), 3);
    EXPECT_EQ(c.GetColumnWidth(4), 72);
    EXPECT_EQ(c.GetItemText(1, 4), "-");
}

}  // namespace

namespace {

TEST(GridGeometry, VisibleCellRectanglesFollowEveryChangeOfSizeOrderAndView) {
    Grid g(4, 3);
    CGridCore& c = g.core;
    EXPECT_EQ(RectText(c.GetVisibleCellRect(2, 1)), "73,49,145,65");
    c.MoveRow(2, 0);
    EXPECT_EQ(RectText(c.GetVisibleCellRect(2, 1)), "73,15,145,31");
    c.SetRowHeight(2, 30);
    EXPECT_EQ(RectText(c.GetVisibleCellRect(0, 1)), "73,46,145,62");
    c.SetColumnWidth(0, 10);
    EXPECT_EQ(RectText(c.GetVisibleCellRect(0, 1)), "11,46,83,62");
    c.MoveColumn(1, 2);
    EXPECT_EQ(RectText(c.GetVisibleCellRect(0, 1)), "84,46,156,62");
    c.SetVertLineWidth(2);
    EXPECT_EQ(RectText(c.GetVisibleCellRect(0, 1)), "86,46,158,62");
    c.ShowHeader(0);
    EXPECT_EQ(RectText(c.GetVisibleCellRect(0, 1)), "86,31,158,47");
    g.host.client = RECT{0, 0, 80, 20};  // the window shrank: the cell is out of view
    EXPECT_EQ(RectText(c.GetVisibleCellRect(0, 1)), "0,0,0,0");
    g.host.client = RECT{0, 0, 400, 200};
    c.SetRowCount(1);
    EXPECT_EQ(RectText(c.GetVisibleCellRect(0, 1)), "86,0,158,16");
}

}  // namespace

namespace {

// A grid whose row 7 is being edited, as the editing layer leaves it.
class EditingGrid : public CGridCore {
public:
    using CGridCore::CGridCore;
    void StartEdit(int row) { m_editingRow = row; }
};

TEST(GridModel, ShrinkingUnderARowEditEndsItUnsavedAndClampsTheView) {
    FakeGridHost host;
    GRIDCREATE c = Record(10, 2, kLines);
    EditingGrid grid(c);
    grid.SetHost(&host);
    grid.SetNotifyEndEdit(1);
    grid.StartEdit(7);
    grid.SetRowCount(5);
    ASSERT_EQ(host.notes.size(), 1u);
    EXPECT_EQ(host.notes[0].hdr.code, static_cast<UINT>(GN_ENDEDIT));
    EXPECT_EQ(host.notes[0].row, 7);
    EXPECT_EQ(host.notes[0].value, 0);
    EXPECT_EQ(grid.GetRowCount(), 5);
}

TEST(GridHeader, ResizesOfParkedColumnsAreRefusedAndARefusedChangeIsPutBack) {
    Grid g(2, 4, kLines | GO_HEADERVISIBLE | GO_HEADERENABLED);
    CGridCore& c = g.core;
    c.FreezeColumns(0);
    c.ParkNextColumn();
    // With code 24 off the grid checks itself: the parked column 1 may not be resized.
    EXPECT_EQ(c.OnHeaderNotify(HDN_BEGINTRACK, 1, 0), 1);
    EXPECT_EQ(c.OnHeaderNotify(HDN_BEGINTRACK, 2, 0), 0);
    EXPECT_TRUE(g.host.notes.empty());
    // With code 11 on and the owner answering 0, the header item gets the column's width back.
    c.SetNotifyHeaderChange(1);
    g.host.answer = 0;
    EXPECT_EQ(c.OnHeaderNotify(HDN_BEGINTRACK, 1, 0), 0);  // the owner allows it without a check
    c.OnHeaderNotify(HDN_ITEMCHANGED, 2, 0, 41);
    EXPECT_EQ(c.GetColumnWidth(2), 72);
    EXPECT_EQ(g.host.headerWidths[2], 73);
    g.host.answer = 1;
    c.OnHeaderNotify(HDN_ITEMCHANGED, 2, 0, 41);
    EXPECT_EQ(c.GetColumnWidth(2), 40);
    ASSERT_FALSE(g.host.notes.empty());
    EXPECT_EQ(g.host.notes.back().hdr.code, static_cast<UINT>(GN_HEADERCHANGE));
    EXPECT_EQ(g.host.notes.back().column, 2);
}

}  // namespace

namespace {

// A grid with row 1 selected and cell (1, 2) in the block, as the selection layer leaves them.
class SelectedGrid : public CGridCore {
public:
    using CGridCore::CGridCore;
    void SelectRow1() {
        m_selKind = 1;
        m_selRow = 1;
        m_selRect = GetRowRect(1, 0);
        Cell(1, 2).flags |= 0x80;
        m_blockFirstRow = m_blockLastRow = 1;
        m_blockFirstCol = m_blockLastCol = 2;
    }
};

std::vector<std::string> Fills(const std::vector<std::string>& ops, int y) {
    std::vector<std::string> out;
    const std::string tag = "," + std::to_string(y) + ",72,16 ";
    for (const std::string& op : ops)
        if (op.rfind("fill ", 0) == 0 && op.find(tag) != std::string::npos) out.push_back(op.substr(op.rfind(' ') + 1));
    return out;
}

TEST(GridPainting, SelectionBlockMarkAndColumnColoursTakeTheirTurns) {
    FakeGridHost host;
    SelectedGrid grid(Record(3, 3, kLines | GO_HEADERVISIBLE | GO_SHOWSELECTION | GO_OWNSELCOLORS | GO_BLOCKSELECTION));
    grid.SetHost(&host);
    grid.SetBlockBkColor(RGB(0, 128, 0));
    grid.SetColumnBkColor(0, RGB(50, 50, 50));
    grid.SelectRow1();
    grid.SetItemText(1, 1, "m", 1);
    const std::string sel = Hex(grid.GetSelectionBkColor());
    std::vector<std::string> ops = RecordPaint(grid, RECT{0, 0, 400, 200});
    // Row 0: column 0 in its own colour. Row 1: selection colours, the marked cell its mark, the
    // block cell the block colour (over the selection).
    EXPECT_EQ(Fills(ops, 15), (std::vector<std::string>{Hex(RGB(50, 50, 50)), Hex(RGB(255, 255, 255)), Hex(RGB(255, 255, 255))}));
    EXPECT_EQ(Fills(ops, 32), (std::vector<std::string>{sel, Hex(RGB(255, 255, 0)), Hex(RGB(0, 128, 0))}));
    // The selected row is framed in the selection colour (a frame of four strokes).
    EXPECT_EQ(std::count_if(ops.begin(), ops.end(), [&](const std::string& op) { return op.find(sel) != std::string::npos; }),
              1 + 4);
    // Without its own colours the selected row keeps the normal ones and still gets the frame.
    grid.SetOwnSelectionColors(0);
    ops = RecordPaint(grid, RECT{0, 0, 400, 200});
    EXPECT_EQ(Fills(ops, 32), (std::vector<std::string>{Hex(RGB(50, 50, 50)), Hex(RGB(255, 255, 0)), Hex(RGB(0, 128, 0))}));
    EXPECT_EQ(std::count_if(ops.begin(), ops.end(), [&](const std::string& op) { return op.find(sel) != std::string::npos; }), 4);
}

}  // namespace

namespace {

// Each show or hide of a bar resizes the grid's window, and the resize lays the bars out again: a
// bar shown and hidden again within one pass never settles.
TEST(GridGeometry, AScrollingParentsGridNeverShowsItsHorizontalBarOnTheWay) {
    Grid wide(200, 30, kLines | GO_HEADERVISIBLE | GO_SCROLLING);
    wide.core.SetNoDividerMessage(0);
    for (int pass = 0; pass < 3; ++pass) {
        wide.host.barRequests.clear();
        wide.core.UpdateScrollBars();
        for (const auto& [bar, show] : wide.host.barRequests) EXPECT_FALSE(bar == 0 && show) << pass;
    }
    EXPECT_FALSE(wide.host.bars[0]);
    EXPECT_TRUE(wide.host.bars[1]);
}

TEST(GridGeometry, ScrollBarsShowOnlyWithScrollingAndNeverHorizontallyForAScrollingParent) {
    Grid off(200, 30);  // far larger than the window, without the scrolling option
    off.core.UpdateScrollBars();
    EXPECT_FALSE(off.host.bars[0]);
    EXPECT_FALSE(off.host.bars[1]);

    Grid on(200, 30, kLines | GO_HEADERVISIBLE | GO_SCROLLING);
    on.core.UpdateScrollBars();
    EXPECT_TRUE(on.host.bars[0]);
    EXPECT_TRUE(on.host.bars[1]);
    EXPECT_EQ(on.core.GetVertScrollMax(), 200 * 17 - 1 - 15);
    on.core.SetNoDividerMessage(0);
    on.core.UpdateScrollBars();
    EXPECT_FALSE(on.host.bars[0]);
    EXPECT_TRUE(on.host.bars[1]);

    Grid small(3, 2, kLines | GO_HEADERVISIBLE | GO_SCROLLING);
    small.core.UpdateScrollBars();
    EXPECT_FALSE(small.host.bars[0]);
    EXPECT_FALSE(small.host.bars[1]);
    // 200 pixels high: the header, then rows of 17; the eleventh row starts inside and is cut off.
    int cut = 0;
    EXPECT_EQ(on.core.GetVisibleRowCount(&cut), 11);
    EXPECT_EQ(cut, 1);
    EXPECT_EQ(on.core.IsRowVisible(10), 1);
    EXPECT_EQ(on.core.IsRowVisible(11), 0);
}

}  // namespace
