// Market data in the rows: what a watch does with a delivery of the market-watch thread handler
// (the broadcast's node and its result set), with the host's answer to a refresh request and with
// the open-interest broadcast. What a cell shows is the memory of the last value: every rule
// compares with the number the cell shows, rewrites the cell only when the value changed, and
// picks the rise or fall entry from the comparison. The quote rules read those numbers from the
// row's kept quote (RowLast), a copy of what the cells read back that stands only while no other
// writer touched the row's cells since (the grid's write stamp of the row tells).
#include <algorithm>
#include <cmath>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

#include "controls/gridctrl.h"
#include "core/clamp32.h"
#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "ldb/securityfields.h"
#include "marketwatch/marketwatch.h"
#include "marketwatch/marketwatch_cells.h"
#include "marketwatch/mwresults.h"
#include "platform/messages.h"
#include "winbase/mdichild.h"

using namespace mwcells;

namespace {

constexpr int16_t TC_OPEN_INTEREST_BCAST = 7130;
constexpr int16_t TC_MARKET_DEPTH_BCAST = 7200;
constexpr int16_t TC_MARKET_WATCH_BCAST = 7201;
constexpr int16_t TC_TICKER_BCAST = 7202;
constexpr int16_t TC_MBP_BCAST = 7208;
constexpr int16_t TC_SPREAD_MBP_BCAST = 7211;
constexpr int kEntryUp = 0;
constexpr int kEntryDown = 1;
constexpr int kSuspendedStatus = 3;
// The one book type whose quotes leave the buy, sell and last-price cells alone.
constexpr int kSpecialTermsBook = 2;
constexpr int kBatchLimit = 200;
// Bits 35 down to 0: the columns written with the change mark.
constexpr uint64_t kMarkedColumns = 0x05B181FFull;

// The 26-byte block of one market kind in a 7201 record.
struct QuoteBlock {
    uint8_t indicator;
    int32_t buyQty, buyPrice, sellQty, sellPrice, lastPrice;
};
QuoteBlock ReadBlock(const uint8_t* p) {
    return {p[0],
            static_cast<int32_t>(ReadBE32(p + 2)),
            static_cast<int32_t>(ReadBE32(p + 6)),
            static_cast<int32_t>(ReadBE32(p + 10)),
            static_cast<int32_t>(ReadBE32(p + 14)),
            static_cast<int32_t>(ReadBE32(p + 18))};
}

int32_t I32(const uint8_t* p) { return static_cast<int32_t>(ReadBE32(p)); }
int16_t I16(const uint8_t* p) { return static_cast<int16_t>(ReadBE16(p)); }
int16_t HeaderField(const uint8_t* msg, int offset) {
    int16_t v;
    std::memcpy(&v, msg + offset, sizeof v);
    return v;
}

using mwwire::KindOfBook;

// R-IND: the flags lie in the first byte of the indicator word, as the host sends it.
char IndicatorChar(uint8_t first) { return (first & 0x80) ? '+' : (first & 0x40) ? '-' : ' '; }

using RowLast = CMarketWatch::RowLast;

// The cells a RowLast keeps, by its slots.
constexpr int kKeptPrices[] = {kColBuyPrice, kColSellPrice, kColLtp, kColHigh, kColLow, kColPriceChange};
constexpr int kKeptQuantities[] = {kColBuyVolume, kColSellVolume, kColTradedQty, kColContractOI, kColUnderlyingOI};
constexpr int kKeptOthers[] = {kColPercentChange, kColLtpIndicator, kColUpdate, kColOptionType, kColInstrument,
                               kColCC, kColIV, kColDelta, kColDelta + 1, kColDelta + 2, kColDelta + 3, kColRho};

template <size_t N>
constexpr int SlotOf(const int (&columns)[N], int column) {
    for (size_t i = 0; i < N; ++i)
        if (columns[i] == column) return static_cast<int>(i);
    return -1;
}

// What a RowLast keeps of one cell, read from the cell as the rules read it.
void ReadKept(const CGridCtrl& grid, int row, int column, RowLast& l) {
    switch (column) {
    case kColPercentChange:
        l.percent = 0;
        grid.GetItemDouble(row, column, &l.percent);
        l.percentStar = grid.ItemTextIs(row, column, "*");
        return;
    case kColLtpIndicator:
        l.indicator = 0;
        grid.GetItemChar(row, column, &l.indicator);
        return;
    case kColUpdate:
        l.update = 0;
        grid.GetItemChar(row, column, &l.update);
        return;
    case kColOptionType: l.plain = grid.ItemTextIs(row, column, ""); return;
    case kColInstrument:
        l.billFuture = grid.ItemTextIs(row, column, "FUTIRT");
        l.rateFuture = CMarketWatch::ShowsYields(grid, row);
        return;
    default: break;
    }
    if (column >= kColCC && column <= kColRho) {
        const size_t i = static_cast<size_t>(column - kColCC);
        l.analytics[i] = 0;
        grid.GetItemDouble(row, column, &l.analytics[i]);
        l.sameHow[i] = 0;
        return;
    }
    if (const int slot = SlotOf(kKeptPrices, column); slot >= 0) {
        double v = 0;
        grid.GetItemDouble(row, column, &v);
        l.price[slot] = clamp32::ToInt32(v * 1000 / 10);
        if (column == kColPriceChange) l.changeBlank = grid.ItemTextIs(row, column, "");
    } else if (const int q = SlotOf(kKeptQuantities, column); q >= 0) {
        long v = 0;
        grid.GetItemLong(row, column, &v);
        l.qty[q] = v;
    }
}

// A row's cells as the rules read and write them: read from the row's kept quote, written to the
// cells and the kept quote both.
class CellRules {
public:
    CellRules(CMarketWatch& watch, int row)
        : m_watch(watch), m_grid(*watch.GetGrid()), m_row(row), m_last(watch.RowLastOf(row)) {}

    // A price cell's value in hundredths, truncated toward zero.
    int32_t Price(int column) const { return m_last.price[SlotOf(kKeptPrices, column)]; }
    long Quantity(int column) const { return m_last.qty[SlotOf(kKeptQuantities, column)]; }
    void WritePrice(int column, int32_t value, int entry) {
        m_grid.SetItemColorIndex(m_row, column, entry);
        m_grid.SetItemDouble(m_row, column, value / 100.0, Mark(column), -1);
        Wrote(column);
    }
    void WriteQuantity(int column, long value, int entry) {
        m_grid.SetItemColorIndex(m_row, column, entry);
        m_grid.SetItemLong(m_row, column, value, Mark(column));
        Wrote(column);
    }

    void Buy(int32_t price, int32_t qty) { Side(kColBuyPrice, kColBuyVolume, kColBuyYield, price, qty, BuyEntry); }
    void Sell(int32_t price, int32_t qty) { Side(kColSellPrice, kColSellVolume, kColSellYield, price, qty, SellEntry); }
    void SellPlain(int32_t price, int32_t qty) {
        Side(kColSellPrice, kColSellVolume, kColSellYield, price, qty, SellPlainEntry);
    }
    // R-LTP: the yield and, on a future, the Spread against the underlying follow a new price.
    void LastPrice(int32_t price, double yield) {
        const int32_t old = Price(kColLtp);
        if (old == price) return;
        WritePrice(kColLtp, price, old >= price ? kEntryDown : kEntryUp);
        Yield(kColLtpYield, yield);
        if (m_last.plain) {
            m_watch.WriteSpreadCell(m_row, kColSpread, price / 100.0, m_watch.GetUnderlyingPrice(m_row), 1, -1);
            Wrote(-1);
        }
    }
    void Indicator(uint8_t first) {
        const char c = IndicatorChar(first);
        if (m_last.indicator == c) return;
        m_grid.SetItemChar(m_row, kColLtpIndicator, c);
        Wrote(kColLtpIndicator);
    }
    void Updated() {
        if (m_last.update == ' ') return;
        m_grid.SetItemChar(m_row, kColUpdate, ' ');
        Wrote(kColUpdate);
    }
    void Volume(int32_t volume) { CountCell(kColTradedQty, volume); }
    void HighLow(int32_t high, int32_t low) {
        for (const auto& [column, value] : {std::pair{kColHigh, high}, std::pair{kColLow, low}}) {
            const int32_t old = Price(column);
            if (old != value) WritePrice(column, value, old >= value ? kEntryDown : kEntryUp);
        }
    }
    // R-CHG: the percentage against the close, then the change itself. The wire's prices are
    // any 32-bit values: their difference is taken in 64 bits.
    void Change(int32_t last, int32_t close) {
        if (close != 0) Percent(PercentOf(last, close), last, close);
        else PercentStar();
        PriceChange(last, close);
    }
    // Column 23 with a percentage, written unmarked when it shows another value.
    void Percent(double percent, int32_t last, int32_t close) {
        if (close == 0) {
            PercentStar();
            return;
        }
        if (last == 0) return;
        const double shown = Rounded(percent);
        const double old = m_last.percent;
        if (shown == old && !m_last.percentStar) return;
        m_grid.SetItemColorIndex(m_row, kColPercentChange, shown > old ? kEntryUp : kEntryDown);
        m_grid.SetItemDouble(m_row, kColPercentChange, shown, 0, 2);
        Wrote(kColPercentChange);
    }
    // No trade yet (a last price of 0): no change to show, rather than minus the close.
    void PriceChange(int32_t last, int32_t close) {
        if (last == 0) {
            if (m_last.changeBlank) return;
            m_grid.SetItemText(m_row, kColPriceChange, "");
            Wrote(kColPriceChange);
            return;
        }
        const int32_t change = clamp32::Difference(last, close);
        const int32_t old = Price(kColPriceChange);
        if (old == change && !m_last.changeBlank) return;
        m_grid.SetItemColorIndex(m_row, kColPriceChange, old >= change ? kEntryDown : kEntryUp);
        m_grid.SetItemDouble(m_row, kColPriceChange, change / 100.0, 0, -1);
        Wrote(kColPriceChange);
    }
    void OpenInterest(int32_t oi, int column) { CountCell(column, oi); }

    static double PercentOf(int32_t last, int32_t close) {
        return (static_cast<double>(last) - close) / std::fabs(static_cast<double>(close)) * 100.0;
    }
    // The percentage as the cell shows it (two decimals).
    static double Rounded(double v) { return mwcells::ShownValue(v, 2); }
    static int Mark(int column) { return CMarketWatch::IsMarkedColumn(column) ? 1 : 0; }

private:
    static int BuyEntry(int32_t old, int32_t price) { return old >= price ? kEntryDown : kEntryUp; }
    // A falling sell price is good news for a buyer: the "up" entry. A price appearing or
    // vanishing goes by the zero cases.
    static int SellEntry(int32_t old, int32_t price) {
        if (price == 0 && old != 0) return kEntryDown;
        if (old == 0 && price != 0) return kEntryUp;
        return old > price ? kEntryUp : kEntryDown;
    }
    // The market-by-price picture's sell side: reversed as R-SELL, without its zero cases.
    static int SellPlainEntry(int32_t old, int32_t price) { return price >= old ? kEntryDown : kEntryUp; }
    void PercentStar() {
        if (m_last.percentStar) return;
        m_grid.SetItemText(m_row, kColPercentChange, "*");
        Wrote(kColPercentChange);
    }
    // The yields follow only on an interest-rate future's row (WriteYieldCell leaves the others).
    void Yield(int column, double yield) {
        if (!m_last.rateFuture) return;
        m_watch.WriteYieldCell(m_row, column, yield);
        Wrote(-1);
    }
    // After a write of the row: the kept quote takes the written cell as it reads back now (its
    // line just written), or nothing for a cell it does not keep, and stands for the new stamp.
    void Wrote(int column) {
        if (column >= 0) ReadKept(m_grid, m_row, column, m_last);
        m_last.stamp = m_grid.RowWrites(m_row);
    }
    // R-BUY and R-SELL: a new price rewrites the quantity too, in the price's entry.
    void Side(int priceColumn, int qtyColumn, int yieldColumn, int32_t price, int32_t qty,
              int (*entryOf)(int32_t, int32_t)) {
        const int32_t old = Price(priceColumn);
        if (old != price) {
            const int entry = entryOf(old, price);
            WritePrice(priceColumn, price, entry);
            Yield(yieldColumn, 0.0);
            WriteQuantity(qtyColumn, qty, entry);
            return;
        }
        const long oldQty = Quantity(qtyColumn);
        if (oldQty != qty) WriteQuantity(qtyColumn, qty, oldQty >= qty ? kEntryDown : kEntryUp);
    }
    void CountCell(int column, int32_t value) {
        const long old = Quantity(column);
        if (old != value) WriteQuantity(column, value, old >= value ? kEntryDown : kEntryUp);
    }

    CMarketWatch& m_watch;
    CGridCtrl& m_grid;
    int m_row;
    RowLast& m_last;
};

// Each record of a counted broadcast (7201, 7202, 7208, 7130); nothing for a message whose count
// its length does not hold.
template <typename F>
void ForEachRecord(const uint8_t* msg, size_t length, int market, F&& f) {
    int first = 0, size = 0, count = 0;
    if (!mwwire::RecordSpan(msg, static_cast<int>(length), market, &first, &size, &count)) return;
    for (int r = 0; r < count; ++r) f(msg + first + r * size);
}

// The records of a CO market-by-price or market-watch broadcast that a later one of the burst
// rewrites whole: the same token (and book), every cell of the earlier one written again.
uint64_t QuoteKey(int16_t code, int32_t token, int book) {
    return (static_cast<uint64_t>(static_cast<uint16_t>(code)) << 48) |
           (static_cast<uint64_t>(static_cast<uint16_t>(book)) << 32) | static_cast<uint32_t>(token);
}

// The analytics of an index value's result row (empty without one).
const CMWGreeksByToken* IndexAnalytics(const CMWResultSet& set) {
    const auto* rows = set.Results();
    return rows != nullptr && !rows->empty() ? &rows->front().mapAnalytics : nullptr;
}

// The burst's result sets, nodes and messages, fetched ahead in two passes before the first
// reader (the burst's index of rewritten records): their cache misses then overlap instead of
// each read waiting for its own, one after another. Only reads the memory.
void PrefetchMwBurst(const std::vector<MSG>& burst) {
    for (const MSG& d : burst) FetchMwDeliveryHolders(d);
    for (const MSG& d : burst) FetchMwDeliveryContents(d);
}

}  // namespace

// ---- the burst ----

LRESULT CMarketWatch::OnDeliveries(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Enough to fold a busy second's quotes, few enough that the grid paints between bursts.
    static constexpr size_t kMostDeliveries = 2048;
    static constexpr UINT kDeliveries[] = {WM_HOST_DATA, WM_UNDERLYING_DATA, WM_MW_DELIVERIES};
    std::vector<MSG> posts{MSG{GetSafeHwnd(), msg, wParam, lParam, 0}};
    platform::TakeLeadingPosts(GetSafeHwnd(), kDeliveries, std::size(kDeliveries), posts, kMostDeliveries);
    // Thread 5's gathered shares are opened in place: their items are the burst's deliveries.
    const std::vector<MSG> burst = OpenMwPosts(posts);
    if (m_pGrid) {
        // A burst taken in a loop nested in another's handler gets its own index.
        BurstState* const outer = m_pBurst;
        // The outermost burst keeps its tables' room from burst to burst (a busy one lays out
        // thousands of deliveries).
        BurstState nested;
        BurstState& state = outer == nullptr ? m_KeptBurst : nested;
        state.layouts.clear();
        state.rewritten.clear();
        state.current = SIZE_MAX;
        PrefetchMwBurst(burst);
        IndexRows(state);
        MarkRewritten(burst, state);
        m_pBurst = &state;
        bool batched = false;
        for (size_t i = 0; i < burst.size(); ++i) {
            const MSG& d = burst[i];
            state.current = i;
            const CMWResultSet* set = MwResultSetOf(d.wParam);
            // The market-by-price pictures and the spread books: many cells a burst.
            if (!batched && d.message == WM_HOST_DATA && set != nullptr &&
                ((set->Code() == TC_MBP_BCAST && set->Market() == 1) || set->Code() == TC_SPREAD_MBP_BCAST)) {
                m_pGrid->SetBatchPaint(1, kBatchLimit);
                batched = true;
            }
            ApplyDelivery(d);
        }
        m_pBurst = outer;
        // The burst's cells paint once; a watch behind another pane paints at its next highlight tick.
        if (batched && IsCurrentPane()) m_pGrid->SetBatchPaint(0);
    }
    for (const MSG& d : burst) ReleaseMwDelivery(d.message, d.wParam, d.lParam);
    return 1;
}

void CMarketWatch::ApplyDelivery(const MSG& d) {
    if (d.message == WM_UNDERLYING_DATA) {
        OnUnderlyingData(d.wParam, d.lParam);
    } else if (d.message == WM_MW_ASSET_DATA) {
        // The channel's length, never more than the node holds.
        const size_t length = std::min<size_t>(HIWORD(d.wParam),
                                               static_cast<size_t>(GetPoolNodeCapacity(reinterpret_cast<POOL_NODE*>(d.lParam))));
        if (d.lParam != 0) ApplyAssetData(MwMessageOf(d.lParam), length);
    } else {
        OnMarketWatchResults(d.wParam, d.lParam);
    }
}

void CMarketWatch::IndexRows(BurstState& burst) const {
    burst.rows = &m_RowIndex;
    RowIndex& index = m_RowIndex;
    const int shown = CUtility::GetMarketWatchEntryValue(m_nWatchNumber);
    const uint64_t generation = m_pGrid->RowsGeneration();
    if (index.grid == m_pGrid.get() && index.generation == generation && index.shown == shown) return;
    index.grid = m_pGrid.get();
    index.generation = generation;
    index.shown = shown;
    index.byToken.clear();
    index.bySecond.clear();
    const int rows = m_pGrid->GetRowCount();
    index.byToken.reserve(static_cast<size_t>(rows));
    index.bySecond.reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        const int position = m_pGrid->GetRowDisplayIndex(row);
        const bool isShown = position >= 0 && position < shown && RowAtPosition(position) == row;
        const int32_t token = m_pGrid->GetRowData(row, kMwAttrToken);
        const int32_t second = m_pGrid->GetRowData(row, kMwAttrSecond);
        if (token != 0) index.byToken.push_back(RowRef{token, position, row, isShown});
        if (second != 0) index.bySecond.push_back(RowRef{second, position, row, isShown});
    }
    const auto order = [](const RowRef& a, const RowRef& b) {
        return a.key != b.key ? a.key < b.key : a.position < b.position;
    };
    std::sort(index.byToken.begin(), index.byToken.end(), order);
    std::sort(index.bySecond.begin(), index.bySecond.end(), order);
}

std::pair<const CMarketWatch::RowRef*, const CMarketWatch::RowRef*> CMarketWatch::RowsOf(int32_t key, bool bySecond) const {
    if (m_pBurst == nullptr || m_pBurst->rows == nullptr || key == 0) return {nullptr, nullptr};
    const std::vector<RowRef>& index = bySecond ? m_pBurst->rows->bySecond : m_pBurst->rows->byToken;
    const auto [from, to] = std::equal_range(index.begin(), index.end(), RowRef{key, 0, 0, false},
                                             [](const RowRef& a, const RowRef& b) { return a.key < b.key; });
    return {index.data() + (from - index.begin()), index.data() + (to - index.begin())};
}

bool CMarketWatch::Rewritten(const void* record) const {
    const BurstState* burst = m_pBurst;
    if (burst == nullptr || burst->current >= burst->layouts.size()) return false;
    // Only the delivery being applied is looked at: anything else is not its to leave out.
    const DeliveryLayout& l = burst->layouts[burst->current];
    const uint8_t* flags = burst->rewritten.data() + l.firstFlag;
    const auto at = reinterpret_cast<uintptr_t>(record);
    if (at == l.msg) return flags[0] != 0;
    if (l.records != 0 && at >= l.records && at < l.records + l.recordSize * l.recordCount &&
        (at - l.records) % l.recordSize == 0)
        return flags[1 + (at - l.records) / l.recordSize] != 0;
    if (l.spreads != 0 && at >= l.spreads && at < l.spreads + sizeof(CMWThrdHndSpdResult) * l.spreadCount &&
        (at - l.spreads) % sizeof(CMWThrdHndSpdResult) == 0)
        return flags[1 + l.recordCount + (at - l.spreads) / sizeof(CMWThrdHndSpdResult)] != 0;
    return false;
}

void CMarketWatch::LayOutBurst(const std::vector<MSG>& deliveries, BurstState& burst) {
    burst.layouts.resize(deliveries.size());
    size_t flags = 0;
    for (size_t i = 0; i < deliveries.size(); ++i) {
        const MSG& d = deliveries[i];
        DeliveryLayout& l = burst.layouts[i];
        l = DeliveryLayout{};
        l.firstFlag = flags++;
        if (d.message != WM_HOST_DATA && d.message != WM_UNDERLYING_DATA) continue;
        const CMWResultSet* set = MwResultSetOf(d.wParam);
        const uint8_t* msg = d.lParam != 0 ? MwMessageOf(d.lParam) : nullptr;
        if (set == nullptr || msg == nullptr || set->Market() != 1) continue;
        l.msg = reinterpret_cast<uintptr_t>(msg);
        if (const auto* spreads = set->Spreads(); spreads != nullptr && !spreads->empty()) {
            l.spreads = reinterpret_cast<uintptr_t>(spreads->data());
            l.spreadCount = spreads->size();
        }
        const int16_t code = HeaderField(msg, 10);
        int first = 0, size = 0, count = 0;
        if (d.message == WM_HOST_DATA && (code == TC_MBP_BCAST || code == TC_MARKET_WATCH_BCAST) &&
            mwwire::RecordSpan(msg, set->Length(), 1, &first, &size, &count) && size > 0 && count > 0) {
            l.records = l.msg + static_cast<uintptr_t>(first);
            l.recordSize = static_cast<size_t>(size);
            l.recordCount = static_cast<size_t>(count);
        }
        flags += l.recordCount + l.spreadCount;
    }
    burst.rewritten.assign(flags, 0);
}

void CMarketWatch::MarkRewritten(const std::vector<MSG>& deliveries, BurstState& burst) const {
    if (deliveries.size() < 2) return;
    LayOutBurst(deliveries, burst);
    CMwBurstTable<LaterInBurst>& later = m_LaterQuotes;
    // An index value is rewritten by a later one of its underlying whose analytics cover its own.
    CMwBurstTable<const CMWResultSet*>& laterIndex = m_LaterIndex;
    CMwBurstTable<bool>& laterPairs = m_LaterPairs;
    // A spread book whose pair has a later book in the burst leaves its normal rows to that one,
    // which takes the pair's books in order (ApplySpreadMbp).
    CMwBurstTable<size_t>& laterBooks = m_LaterBooks;
    later.Begin();
    laterIndex.Begin();
    laterPairs.Begin();
    laterBooks.Begin();
    for (size_t i = deliveries.size(); i-- > 0;) {
        const MSG* d = &deliveries[i];
        const DeliveryLayout& layout = burst.layouts[i];
        uint8_t* const flags = burst.rewritten.data() + layout.firstFlag;
        if (d->message != WM_HOST_DATA && d->message != WM_UNDERLYING_DATA) continue;
        const CMWResultSet* set = MwResultSetOf(d->wParam);
        const uint8_t* msg = d->lParam != 0 ? MwMessageOf(d->lParam) : nullptr;
        if (set == nullptr || msg == nullptr) continue;
        const size_t length = static_cast<size_t>(set->Length());
        if (d->message == WM_HOST_DATA && length >= kHostHeaderLength) {
            const int16_t code = HeaderField(msg, 10);
            // Another writer of a two-leg row's book cells (a refresh answer, a book of the other
            // market) keeps the books before it apart from those after it.
            if (code == TC_MARKET_WATCH_RESP || (code == TC_SPREAD_MBP_BCAST && set->Market() != 1)) {
                laterBooks.Begin();
            } else if (code == TC_SPREAD_MBP_BCAST && length >= kHostHeaderLength + kSpreadBookRead) {
                const uint8_t* body = msg + kHostHeaderLength;
                const uint64_t key = (static_cast<uint64_t>(ReadBE32(body)) << 32) | ReadBE32(body + 4);
                if (const size_t* next = laterBooks.Find(key)) {
                    burst.layouts[*next - 1].earlierBook = i;
                    flags[0] = 1;
                }
                laterBooks.At(key) = i + 1;
            }
        }
        if (set->Market() != 1) continue;
        const auto* results = set->Results();
        if (d->message == WM_UNDERLYING_DATA) {
            if (length < kHostHeaderLength + 36 || HeaderField(msg, 12) != 0 || HeaderField(msg, 10) != 7213) continue;
            const int32_t asset = I32(msg + kHostHeaderLength);
            const auto* mine = IndexAnalytics(*set);
            if (mine == nullptr || results->front().lToken != asset) continue;
            const uint64_t assetKey = static_cast<uint32_t>(asset);
            if (const CMWResultSet* const* found = laterIndex.Find(assetKey)) {
                const CMWResultSet& next = **found;
                const auto* theirs = IndexAnalytics(next);
                const bool covers = std::includes(theirs->begin(), theirs->end(), mine->begin(), mine->end(),
                                                  [](const auto& a, const auto& b) { return a.first < b.first; });
                if (covers && (next.Results()->front().dYield > 0 || results->front().dYield <= 0)) {
                    flags[0] = 1;
                    continue;
                }
            }
            laterIndex.At(assetKey) = set;
            continue;
        }
        const int16_t code = HeaderField(msg, 10);
        // A two-leg result is the pair's whole state as thread 5 held it: a later one of a leg's
        // picture (which carries the ratios too) rewrites every earlier one of the pair.
        if (const auto* spreads = set->Spreads()) {
            for (auto r = spreads->rbegin(); r != spreads->rend(); ++r) {
                const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(r->lLeg1Token)) << 32) |
                                     static_cast<uint32_t>(r->lLeg2Token);
                if (laterPairs.Find(key) != nullptr) flags[1 + layout.recordCount + static_cast<size_t>(&*r - spreads->data())] = 1;
                else if (code == TC_MBP_BCAST) laterPairs.At(key) = true;
            }
        }
        if (code != TC_MBP_BCAST && code != TC_MARKET_WATCH_BCAST) continue;
        int first = 0, size = 0, count = 0;
        if (!mwwire::RecordSpan(msg, static_cast<int>(length), 1, &first, &size, &count)) continue;
        for (int r = count - 1; r >= 0; --r) {
            const uint8_t* record = msg + first + r * size;
            const int32_t token = I32(record);
            const int book = code == TC_MBP_BCAST ? I16(record + 4) : 0;
            const int kind = code == TC_MBP_BCAST ? KindOfBook(book) : kContractKind;
            const int index = kind != 0 && token != 0 ? FindResultIndex(token, kind, results) : -1;
            if (index < 0) continue;
            LaterInBurst mine;
            mine.analytics = !(*results)[static_cast<size_t>(index)].mapAnalytics.empty();
            mine.full = code == TC_MARKET_WATCH_BCAST || I32(record + 12) != 0;
            LaterInBurst& next = later.At(QuoteKey(code, token, book));
            if (next.full && (next.analytics || !mine.analytics)) {
                flags[1 + static_cast<size_t>(r)] = 1;
                continue;
            }
            next = mine;
        }
    }
}

bool CMarketWatch::IsMarkedColumn(int column) {
    return column >= 0 && column <= 35 && ((kMarkedColumns >> (35 - column)) & 1) != 0;
}

int CMarketWatch::FindResultIndex(int32_t token, int kind, const std::vector<CMWThrdHndResult>* results) {
    if (results == nullptr) return -1;
    for (size_t i = 0; i < results->size(); ++i) {
        const CMWThrdHndResult& r = (*results)[i];
        if (r.lToken == token && r.iMarketKind == kind) return static_cast<int>(i);
    }
    return -1;
}

// ---- a row's last applied quote ----

CMarketWatch::RowLast& CMarketWatch::RowLastOf(int row) {
    const size_t at = static_cast<size_t>(row);
    if (at >= m_RowLast.size()) m_RowLast.resize(std::max<size_t>(at + 1, static_cast<size_t>(m_pGrid->GetRowCount())));
    RowLast& l = m_RowLast[at];
    const uint64_t stamp = m_pGrid->RowWrites(row);
    if (l.stamp == stamp && stamp != 0) return l;
    for (int column : kKeptPrices) ReadKept(*m_pGrid, row, column, l);
    for (int column : kKeptQuantities) ReadKept(*m_pGrid, row, column, l);
    for (int column : kKeptOthers) ReadKept(*m_pGrid, row, column, l);
    l.stamp = stamp;
    return l;
}

void CMarketWatch::RowLastWrote(int row, int column) {
    RowLast& l = m_RowLast[static_cast<size_t>(row)];
    ReadKept(*m_pGrid, row, column, l);
    l.stamp = m_pGrid->RowWrites(row);
}

bool CMarketWatch::RowLastStands(int row) const {
    const size_t at = static_cast<size_t>(row);
    return m_pGrid && at < m_RowLast.size() && m_RowLast[at].stamp != 0 && m_RowLast[at].stamp == m_pGrid->RowWrites(row);
}

uint64_t CMarketWatch::RowWritesOf(int row) const { return m_pGrid ? m_pGrid->RowWrites(row) : 0; }

// ---- row notes and status ----

void CMarketWatch::ShowRowNote(int row, const char* text) { ShowNote(row, kColBuyVolume, text); }

void CMarketWatch::ShowNote(int row, int column, const char* text) {
    m_pGrid->SetRowSpanColumn(row, column);
    m_pGrid->SetItemText(row, column, text);
    m_pGrid->GetRowRect(row, 1);
}

void CMarketWatch::SetRowStatus(int row, int status, int inPeriod) {
    const uint32_t keys = static_cast<uint32_t>(m_pGrid->GetRowData(row, kMwAttrKind));
    const char* note = nullptr;
    if (status == kSuspendedStatus) note = kSuspended;
    else if (((keys >> kStatusShift) & 0xF) == kSuspendedStatus) ClearRowNote(row);
    const uint32_t updated = (keys & ~(0xFu << kStatusShift)) | ((static_cast<uint32_t>(status) & 0xF) << kStatusShift);
    m_pGrid->SetRowData(row, static_cast<int32_t>(updated), kMwAttrKind);
    if (inPeriod != 0 && status != kSuspendedStatus) note = kExpelled;
    if (note != nullptr) ShowRowNote(row, note);
}

void CMarketWatch::StoreRowStatus(int row, int status, int inPeriod) {
    uint32_t keys = static_cast<uint32_t>(m_pGrid->GetRowData(row, kMwAttrKind));
    keys = (keys & ~(0xFu << kStatusShift)) | ((static_cast<uint32_t>(status) & 0xF) << kStatusShift);
    keys = (keys & ~(0xFu << kInPeriodShift)) | ((static_cast<uint32_t>(inPeriod) & 0xF) << kInPeriodShift);
    m_pGrid->SetRowData(row, static_cast<int32_t>(keys), kMwAttrKind);
}

void CMarketWatch::StatusFromResult(int row, const CMWThrdHndResult& result) {
    const uint32_t keys = static_cast<uint32_t>(m_pGrid->GetRowData(row, kMwAttrKind));
    const uint32_t status = static_cast<uint32_t>(result.iSecurityStatus) & 0xF;
    const uint32_t inPeriod = static_cast<uint32_t>(result.iInPeriod) & 0xF;
    if (((keys >> kStatusShift) & 0xF) == status && ((keys >> kInPeriodShift) & 0xF) == inPeriod) return;
    SetRowStatus(row, result.iSecurityStatus, result.iInPeriod);
    StoreRowStatus(row, result.iSecurityStatus, result.iInPeriod);
}

// The rows under the descriptor pop-up go on changing without hiding it: the grid paints beneath
// it, never over it, and in a live market one of its rows changes within a second.
void CMarketWatch::RowPrologue(int row) { ClearRowNote(row); }

// ---- the delivery ----

LRESULT CMarketWatch::OnMarketWatchResults(WPARAM wParam, LPARAM lParam) {
    const CMWResultSet* set = MwResultSetOf(wParam);
    const uint8_t* msg = lParam != 0 ? MwMessageOf(lParam) : nullptr;
    if (set != nullptr && msg != nullptr && m_pGrid) {
        const size_t length = static_cast<size_t>(set->Length());
        const int market = set->Market();
        const std::vector<CMWThrdHndResult>* results = set->Results();
        switch (HeaderField(msg, 10)) {
        case TC_MARKET_WATCH_BCAST:
            if (market == 1) ApplyMarketWatchBcastCO(msg, length, results);
            else ApplyMarketWatchBcastCM(msg, length, results);
            break;
        case TC_TICKER_BCAST:
            if (market == 1) ApplyTickerOI(msg, length);
            break;
        case TC_MARKET_DEPTH_BCAST: ApplyQuote(msg, length, market); break;
        case TC_MBP_BCAST:
            if (market == 1) ApplyMbpCO(msg, length, results, set->Spreads());
            break;
        case TC_SPREAD_MBP_BCAST: ApplySpreadMbp(msg, length, set->Spreads()); break;
        case TC_MARKET_WATCH_RESP:
            if (market == 1) ApplyRefreshAnswerCO(msg, length, 0);
            break;
        case TC_OPEN_INTEREST_BCAST: ApplyUnderlyingOI(msg, length); break;
        default: break;
        }
    }
    return 1;
}

bool CMarketWatch::IsCurrentPane() const {
    CMDIChild* frame = Frame();
    if (frame == nullptr || frame->GetTabCount() <= 1) return true;
    return frame->GetTabView(frame->GetSelectedTab()) == this;
}

// ---- the appliers ----

void CMarketWatch::ApplyMarketWatchBcastCO(const uint8_t* msg, size_t length,
                                           const std::vector<CMWThrdHndResult>* results) {
    ForEachRecord(msg, length, 1, [&](const uint8_t* record) {
        const int32_t token = I32(record);
        const int index = token != 0 ? FindResultIndex(token, kContractKind, results) : -1;
        if (index < 0) return;
        if (Rewritten(record)) return;
        const CMWThrdHndResult& result = (*results)[static_cast<size_t>(index)];
        ForEachShownRowOf(token, [&](int row) {
            // Only the regular-lot rows: a CO record's other blocks are not shown.
            if (GetRowKind(row) != kContractKind) return;
            RowPrologue(row);
            StatusFromResult(row, result);
            ApplyBlock(row, record + 4, result.dYield);
            CellRules(*this, row).OpenInterest(I32(record + 82), kColContractOI);
            KeepingRowLast(row, [&] { ApplyRowAnalytics(row, result); });
        });
    });
}

void CMarketWatch::ApplyMarketWatchBcastCM(const uint8_t* msg, size_t length,
                                           const std::vector<CMWThrdHndResult>* results) {
    ForEachRecord(msg, length, 0, [&](const uint8_t* record) {
        const int32_t token = I16(record);
        if (token == 0) return;
        ForEachShownRowOf(token, [&](int row) {
            const int kind = GetRowKind(row);
            // The record carries blocks for kinds 1 to 3 only.
            const int index = kind >= 1 && kind <= 3 ? FindResultIndex(token, kind, results) : -1;
            if (index < 0) return;
            RowPrologue(row);
            StatusFromResult(row, (*results)[static_cast<size_t>(index)]);
            ApplyBlock(row, record + 2 + 26 * (kind - 1), 0.0);
        });
    });
}

void CMarketWatch::ApplyBlock(int row, const uint8_t* at, double yield) {
    const QuoteBlock block = ReadBlock(at);
    CellRules cells(*this, row);
    cells.Buy(block.buyPrice, block.buyQty);
    cells.Sell(block.sellPrice, block.sellQty);
    cells.LastPrice(block.lastPrice, yield);
    cells.Indicator(block.indicator);
    cells.Updated();
}

void CMarketWatch::ApplyTickerOI(const uint8_t* msg, size_t length) {
    ForEachRecord(msg, length, 1, [&](const uint8_t* record) {
        const int32_t token = I32(record);
        const int kind = I16(record + 4);
        ForEachShownRowOf(token, [&](int row) {
            if (GetRowKind(row) != kind) return;
            RowPrologue(row);
            CellRules(*this, row).OpenInterest(I32(record + 14), kColContractOI);
        });
    });
}

void CMarketWatch::ApplyQuote(const uint8_t* msg, size_t length, int market) {
    // The CM record has a 16-bit token and its tail 20 bytes earlier.
    const int tail = market == 1 ? 0 : -20;
    const size_t needed = kHostHeaderLength + 390 + tail;
    if (length < needed) return;
    const uint8_t* body = msg + kHostHeaderLength;
    const int32_t token = market == 1 ? I32(body) : I16(body);
    const int book = I16(body + 4);
    // The book type names the row's kind in both markets, so that an odd-lot quote (book 5)
    // never writes a regular-lot row, nor a spread row whose first leg has the token.
    const int kind = KindOfBook(book);
    if (kind == 0) return;
    const int32_t traded = I32(body + 8);
    const int32_t last = I32(body + 12);
    const int32_t close = I32(body + 374 + tail);
    ForEachShownRowOf(token, [&](int row) {
        if (GetRowKind(row) != kind) return;
        RowPrologue(row);
        CellRules cells(*this, row);
        if (book != kSpecialTermsBook) {
            cells.Buy(I32(body + 240), I32(body + 236));
            cells.Sell(I32(body + 290), I32(body + 286));
            cells.LastPrice(last, 0.0);
        }
        cells.Indicator(body[372 + tail]);
        cells.Updated();
        cells.Volume(traded);
        cells.HighLow(I32(body + 382 + tail), I32(body + 386 + tail));
        cells.Change(last, close);
    });
}

void CMarketWatch::ApplyMbpCO(const uint8_t* msg, size_t length, const std::vector<CMWThrdHndResult>* results,
                              const std::vector<CMWThrdHndSpdResult>* spreads) {
    // The two-leg rows take the legs' spread results once per message (with its first record).
    int records = 0;
    ForEachRecord(msg, length, 1, [&](const uint8_t*) { ++records; });
    if (spreads != nullptr && records > 0) {
        // The two-leg rows of the results' legs, each once, in display order.
        std::vector<std::pair<int, int>> legRows;
        for (const CMWThrdHndSpdResult& r : *spreads) {
            if (Rewritten(&r)) continue;
            ForEachShownRowOf(r.lLeg1Token, [&](int row) {
                const int kind = GetRowKind(row);
                if ((kind == kSpreadKind || kind == kPairKind) && m_pGrid->GetRowData(row, kMwAttrSecond) == r.lLeg2Token)
                    legRows.emplace_back(m_pGrid->GetRowDisplayIndex(row), row);
            });
        }
        std::sort(legRows.begin(), legRows.end());
        legRows.erase(std::unique(legRows.begin(), legRows.end()), legRows.end());
        for (const auto& [position, row] : legRows) ApplySpreadResults(row, spreads);
    }
    ForEachRecord(msg, length, 1, [&](const uint8_t* record) {
        const int32_t token = I32(record);
        const int book = I16(record + 4);
        const int kind = KindOfBook(book);
        const int index = kind != 0 ? FindResultIndex(token, kind, results) : -1;
        if (index < 0 || Rewritten(record)) return;
        const CMWThrdHndResult& result = (*results)[static_cast<size_t>(index)];
        const int32_t last = I32(record + 12);
        const int32_t close = I32(record + 198);
        // Two-leg rows took the spread results above.
        ForEachShownRowOf(token, [&](int row) {
            if (GetRowKind(row) == kind) {
                RowPrologue(row);
                CellRules cells(*this, row);
                if (book != kSpecialTermsBook) {
                    cells.Buy(I32(record + 60), I32(record + 56));
                    cells.SellPlain(I32(record + 120), I32(record + 116));
                    cells.LastPrice(last, result.dYield);
                }
                cells.Indicator(record[196]);
                cells.Updated();
                cells.Volume(I32(record + 8));
                cells.HighLow(I32(record + 206), I32(record + 210));
                cells.Percent(result.dPercentChange, last, close);
                cells.PriceChange(last, close);
                if (token > kLastCmToken) KeepingRowLast(row, [&] { ApplyRowAnalytics(row, result); });
            }
        });
        // A contract on this underlying: the money-ness follows the underlying's last price.
        ForEachShownRowBySecond(token, [&](int row) {
            if (GetRowKind(row) == kind) {
                RowPrologue(row);
                double strike = 0;
                m_pGrid->GetItemDouble(row, kColStrike, &strike);
                const int32_t k = clamp32::ToInt32(strike * 1000 / 10);
                if (k > 0) KeepingRowLast(row, [&] { ApplyMoneyness(row, last, k); });
            }
        });
    });
}

int CMarketWatch::ApplyRefreshAnswerCO(const uint8_t* msg, size_t length, int primed, const KnownMarketInfo* given) {
    if (!m_pGrid || msg == nullptr || length < static_cast<size_t>(kRefreshAnswerLength)) return 0;
    if (HeaderField(msg, 12) != 0) return 0;
    const uint8_t* body = msg + kHostHeaderLength;
    const int32_t token = I32(body);
    const int kind = I16(body + 4);
    const int status = I16(body + 6);
    const int32_t buyQty = I32(body + 10), buyPrice = I32(body + 14);
    const int32_t sellQty = I32(body + 18), sellPrice = I32(body + 22);
    const int32_t last = I32(body + 26), openInterest = I32(body + 34);
    // The token's rows found in the token column itself: a reload primes every row, each
    // looking through all of them.
    const int rows = m_pGrid->GetRowCount();
    for (int row = rows > 0 ? m_pGrid->FindRowByData(token, 0, kMwAttrToken) : -1; row >= 0;
         row = row + 1 < rows ? m_pGrid->FindRowByData(token, row + 1, kMwAttrToken) : -1) {
        if (GetRowKind(row) != kind) continue;
        ClearRowNote(row);
        // Every cell once, unmarked, its colour entry kept.
        m_pGrid->SetItemLong(row, kColBuyVolume, static_cast<long>(buyQty));
        m_pGrid->SetItemLong(row, kColSellVolume, static_cast<long>(sellQty));
        m_pGrid->SetItemDouble(row, kColBuyPrice, buyPrice / 100.0, 0, -1);
        WriteYieldCell(row, kColBuyYield, 0.0);
        m_pGrid->SetItemDouble(row, kColSellPrice, sellPrice / 100.0, 0, -1);
        WriteYieldCell(row, kColSellYield, 0.0);
        // An answer without a last price (nothing traded yet) shows none, and no spread or change
        // worked out from it.
        const bool traded = last != 0;
        if (traded) m_pGrid->SetItemDouble(row, kColLtp, last / 100.0, 0, -1);
        else m_pGrid->SetItemText(row, kColLtp, "");
        WriteYieldCell(row, kColLtpYield, 0.0);
        if (m_pGrid->ItemTextIs(row, kColOptionType, "")) {
            if (traded) WriteSpreadCell(row, kColSpread, last / 100.0, GetUnderlyingPrice(row), 0, -1);
            else m_pGrid->SetItemText(row, kColSpread, "");
        }
        m_pGrid->SetItemChar(row, kColLtpIndicator, IndicatorChar(body[8]));
        m_pGrid->SetItemChar(row, kColUpdate, primed == 1 ? '?' : ' ');
        ldb_security_info security{};
        const bool known = gApp.m_pDB != nullptr && gApp.m_pDB->GetSecurityByToken(token, &security) == 0;
        int32_t today = 0;
        CUtility::GetTodaySeconds(&today);
        SetRowStatus(row, status, known && secfield::InDatedPeriod(security, today) ? 1 : 0);
        static constexpr int16_t kMarketTypeOfKind[] = {0, 1, 5, 6};
        ldb_market_info info{};
        ldb_market_info_idx_mkttkbkau key{};
        key.lToken = token;
        key.iMarketType = kind >= 1 && kind <= 3 ? kMarketTypeOfKind[kind] : 0;
        if (given != nullptr && given->found != nullptr && key.iMarketType != 0) info = *given->found;
        const bool stored = key.iMarketType != 0 &&
                            (given != nullptr ? given->found != nullptr
                                              : gApp.m_pDB != nullptr && gApp.m_pDB->GetMarketInfoRecord(key, &info) == 0);
        if (!stored) {
            m_pGrid->SetItemDouble(row, kColPercentChange, 0.0, 0, 2);
        } else {
            m_pGrid->SetItemInt(row, kColTradedQty, info.VolTradedToday);
            m_pGrid->SetItemDouble(row, kColHigh, info.HighPrice / 100.0, 0, -1);
            m_pGrid->SetItemDouble(row, kColLow, info.LowPrice / 100.0, 0, -1);
            if (!traded) {
                m_pGrid->SetItemText(row, kColPercentChange, "");
                m_pGrid->SetItemText(row, kColPriceChange, "");
            } else if (info.ClosingPrice != 0) {
                const double change = static_cast<double>(last) - info.ClosingPrice;
                m_pGrid->SetItemDouble(row, kColPercentChange, change / std::fabs(static_cast<double>(info.ClosingPrice)) * 100.0,
                                       0, 2);
                m_pGrid->SetItemDouble(row, kColPriceChange, change / 100.0, 0, -1);
            } else {
                m_pGrid->SetItemText(row, kColPercentChange, "*");
            }
            if (token > kLastCmToken) m_pGrid->SetItemLong(row, kColContractOI, static_cast<long>(openInterest));
            m_pGrid->SetItemText(row, kColMoney, "");
        }
        const int position = m_pGrid->GetRowDisplayIndex(row);
        SaveRows(position, position, m_nWatchNumber, 0, 0, 1, 0, CurrentMarket());
    }
    return 0;
}

void CMarketWatch::ApplyUnderlyingOI(const uint8_t* msg, size_t length) {
    ForEachRecord(msg, length, 0, [&](const uint8_t* record) {
        const int32_t token = I32(record);
        // Underlyings of the "CM" market only.
        if (token < 1 || token > kLastCmToken) return;
        ForEachShownRowBySecond(token, [&](int row) {
            RowPrologue(row);
            CellRules(*this, row).OpenInterest(I32(record + 4), kColUnderlyingOI);
        });
    });
}
