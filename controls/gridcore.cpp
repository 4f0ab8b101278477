// The grid core: construction, the model (counts, types, row data, spans, keys), cells and their
// colours, change marks and batch drawing.
#include "controls/gridcore.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "controls/gridtext.h"
#include "core/fixedtext.h"
#include "platform/sysmetrics.h"

namespace {

// Each grid's write stamps start past those of every grid made before it, so that a stamp kept of
// a grid never matches one of a later grid made at the same address.
uint64_t FirstWriteStampOfAGrid() {
    static std::atomic<uint64_t> next{0};
    // Each grid gets a block of 2^40 stamps: the first starts at 0, the second at 1099511627776.
    // Relaxed order is enough, since only the distinctness of the numbers matters and no other
    // data is published through them.
    return next.fetch_add(uint64_t{1} << 40, std::memory_order_relaxed);
}

constexpr int kRowHeight = 16;
constexpr int kColumnWidth = 72;
// Left margin in the high byte and right margin in the low byte, as SetColumnMargins packs them: 2
// and 2.
constexpr uint16_t kMargins = 0x0202;

// Text beyond 399 characters is cut; snprintf still ends it with a zero.
std::string Format(const char* format, auto... args) {
    char buffer[400];
    std::snprintf(buffer, sizeof(buffer), format, args...);
    return buffer;
}

// A number's text as printf's "%d" or "%.*f" writes it: to_chars gives the same digits and rounds
// exactly as printf does, without its formatting machinery (a busy watch writes many cells).
template <typename T>
std::string NumberText(T v) {
    // A 64-bit integer needs at most 20 characters with its sign, so to_chars cannot run out of
    // room and its error is not tested. It writes no ending zero, hence the end pointer.
    char buffer[24];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}
// What atof reads of a fixed-point text that to_chars wrote of a finite value. A price has a few
// digits: read as a whole n over 10^d, both exact in a double, the one division rounds the exact
// quotient as strtod rounds the decimal, so the digits are summed instead of parsed. Longer texts
// go through from_chars, which rounds as strtod does too.
std::optional<double> ReadBackFixed(const char* begin, const char* end) {
    // 1e22 is the largest power of ten that a double holds exactly, so the table ends there.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = begin;
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    uint64_t whole = 0;
    int digits = 0, decimals = -1;
    for (; p != end; ++p) {
        if (*p == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        // Fifteen digits stay below 2^53, so the whole number is exact in a double. Leading zeros
        // count as digits too. Breaking off leaves p short of end, which sends the text to
        // from_chars.
        if (*p < '0' || *p > '9' || ++digits > 15) break;
        whole = whole * 10 + static_cast<uint64_t>(*p - '0');
        if (decimals >= 0) ++decimals;
    }
    // For "-12.50" whole is 1250 and decimals 2, giving 12.5 and then -12.5. Without a point
    // decimals is still -1 and the divisor is 1. A point with no digits after it is left to
    // from_chars.
    if (p == end && digits > 0 && decimals != 0 && decimals < static_cast<int>(std::size(kPowers))) {
        const double n = static_cast<double>(whole) / kPowers[std::max(decimals, 0)];
        return negative ? -n : n;
    }
    double read = 0;
    if (std::from_chars(begin, end, read).ec == std::errc{}) return read;
    return std::nullopt;
}

// "%.*f" of v into buffer (room for at least 48 characters) and its length, with the number atof
// reads back from it when it can be told (a finite value), so that a watch comparing with the shown
// value parses nothing; 0 for a value it does not fit or does not print as a number.
size_t FixedTextInto(double v, int precision, char* buffer, size_t room, std::optional<double>* shown) {
    // A row's values start at zero: its text is known without formatting or reading it back.
    if (v == 0 && !std::signbit(v) && precision >= 0 && static_cast<size_t>(precision) + 2 <= room) {
        // Negative zero does not come here, because printf writes its sign. Precision 2 gives
        // "0.00", four characters: the digit, the point and the two decimals.
        if (shown != nullptr) *shown = 0.0;
        buffer[0] = '0';
        if (precision == 0) return 1;
        buffer[1] = '.';
        std::fill_n(buffer + 2, precision, '0');
        return static_cast<size_t>(precision) + 2;
    }
    double number = 0;
    // A length of zero means the short way did not produce the text, and the general conversion
    // below takes over.
    if (const size_t length = ShortFixedText(v, precision, buffer, &number)) {
        if (shown != nullptr) *shown = number;
        return length;
    }
    // Infinity and NaN return 0, so FixedText lets printf write them and no number is reported for
    // them.
    if (!std::isfinite(v)) return 0;
    const auto [end, ec] = std::to_chars(buffer, buffer + room, v, std::chars_format::fixed, precision);
    if (ec != std::errc{}) return 0;
    if (shown != nullptr) *shown = ReadBackFixed(buffer, end);
    return static_cast<size_t>(end - buffer);
}

// When the text comes from printf, shown keeps what the caller put there. Callers pass an empty
// optional and take it, still empty, to mean that the text has no known number.
std::string FixedText(double v, int precision, std::optional<double>* shown = nullptr) {
    char buffer[400];
    if (const size_t length = FixedTextInto(v, precision, buffer, sizeof buffer, shown))
        return std::string(buffer, length);
    return Format("%.*f", precision, v);
}

// The text-alignment coding of the getters: 0 left, 2 right, 6 centre.
int AlignFromFlags(uint8_t flags) {
    // The centre bit wins over the right bit when both are set.
    if (flags & 2) return 6;
    if (flags & 1) return 2;
    return 0;
}

uint8_t FlagsFromAlign(uint8_t flags, int align) {
    // Bit 0x80 is the block-selection flag and must survive a change of alignment; the old
    // alignment bits are dropped.
    uint8_t f = flags & 0x80;
    // Centre is tested first because 6 contains the bit of 2. Stored as flag 2 it reads back as 6,
    // and right, stored as flag 1, reads back as 2.
    if ((align & 6) == 6) f |= 2;
    else if (align & 2) f |= 1;
    return f;
}

}  // namespace

CGridCore::CGridCore(const GRIDCREATE& c)
    : m_id(c.id), m_rows(std::max(0, c.rows)), m_cols(std::max(0, c.columns)), m_font(c.font),
      m_textColor(c.textColor), m_bkColor(c.bkColor), m_defaultText(c.defaultText),
      m_textPainter(std::make_unique<CGridTextPainter>()) {
    m_writeStamp = FirstWriteStampOfAGrid();
    m_markText[0] = c.markTextColor;
    m_markBk[0] = c.markBkColor;
    m_blockTextColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_blockBkColor = GetSysColor(COLOR_HIGHLIGHT);
    const UINT o = c.options;
    // Each option keeps its masked bit, so a set option is nonzero but not necessarily 1. Test
    // these for zero or nonzero, not against 1.
    m_optAutoUpdate = static_cast<int>(o & GO_AUTOUPDATE);
    m_optHeaderVisible = static_cast<int>(o & GO_HEADERVISIBLE);
    m_optHeaderEnabled = static_cast<int>(o & GO_HEADERENABLED);
    m_optHeaderDrag = static_cast<int>(o & GO_HEADERDRAG);
    m_optReserved10 = static_cast<int>(o & GO_RESERVED10);
    m_optShowSelection = static_cast<int>(o & GO_SHOWSELECTION);
    m_optOwnSelColors = static_cast<int>(o & GO_OWNSELCOLORS);
    m_optHorzLines = static_cast<int>(o & GO_HORZLINES);
    m_optVertLines = static_cast<int>(o & GO_VERTLINES);
    m_optWrap = static_cast<int>(o & GO_WRAPAROUND);
    m_optKeepSelection = static_cast<int>(o & GO_KEEPSELECTION);
    m_optBlockSelection = static_cast<int>(o & GO_BLOCKSELECTION);
    m_optNotifyReserved = static_cast<int>(o & GO_NOTIFYRESERVED);
    m_optScrolling = static_cast<int>(o & GO_SCROLLING);
    m_optRowDrag = static_cast<int>(o & GO_ROWDRAG);
    // 0x1000 .. 0x100000 are codes 1 to 9, then one bit for each of codes 10 to 16, and 18.
    for (UINT code = 1; code <= 16; ++code) m_notifyCode[code] = static_cast<int>(o & (0x800u << code));
    m_notifyCode[GN_SELCHANGE] = static_cast<int>(o & 0x20000000u);
    // NotifyOn wants exactly 1 for this code, where the others need only be nonzero. It starts
    // switched on whatever the options say.
    m_notifyCode[GN_COLUMNMENU] = 1;
    m_headerVisible = m_optHeaderVisible ? 1 : 0;
    InitModel();
}

CGridCore::~CGridCore() = default;

// Brings every per-row and per-column array to the current counts with default values and the
// natural order. The row attributes are dropped altogether, so GetRowData returns -1 until
// SetRowDataCount has been called.
void CGridCore::InitModel() {
    const size_t R = static_cast<size_t>(m_rows), C = static_cast<size_t>(m_cols);
    m_rowData.clear();
    ++m_rowDataGen;
    m_cells.assign(R, std::vector<GRIDCELL>(C, NewCell()));
    m_rowWrites.assign(R, 0);
    AllRowsWritten();
    m_rowHeights.assign(R, kRowHeight);
    m_spanColumns.assign(R, -1);
    m_colWidths.assign(C, kColumnWidth);
    m_colTypes.assign(C, 0);
    m_colMargins.assign(C, kMargins);
    m_freezeMarks.assign(C, 0);
    m_colTextOverride.assign(C, static_cast<COLORREF>(-1));
    m_colBkOverride.assign(C, static_cast<COLORREF>(-1));
    m_titles.assign(C, std::string());
    m_rowOrder.resize(R);
    m_colOrder.resize(C);
    for (size_t i = 0; i < R; ++i) m_rowOrder[i] = static_cast<int>(i);
    for (size_t i = 0; i < C; ++i) m_colOrder[i] = static_cast<int>(i);
    // The list holds positions of cells just replaced, whose listed flags went with them.
    m_marked.clear();
    RebuildPositions();
    RecomputeTotals();
}

// Builds the inverse of the two display orders: m_rowOrder {2, 0, 1} gives m_rowPos {1, 2, 0}. The
// order arrays must hold each index from 0 to size - 1 exactly once, or the writes here leave the
// arrays. Call it after each change of an order.
void CGridCore::RebuildPositions() {
    ++m_layoutGen;
    m_rowPos.assign(m_rowOrder.size(), 0);
    for (size_t p = 0; p < m_rowOrder.size(); ++p) m_rowPos[static_cast<size_t>(m_rowOrder[p])] = static_cast<int>(p);
    m_colPos.assign(m_colOrder.size(), 0);
    for (size_t p = 0; p < m_colOrder.size(); ++p) m_colPos[static_cast<size_t>(m_colOrder[p])] = static_cast<int>(p);
}

// Each row and column counts with one grid line. SetRowCount and SetColumnCount adjust the totals
// by the same terms without coming here.
void CGridCore::RecomputeTotals() {
    m_totalRowHeight = 0;
    for (int16_t h : m_rowHeights) m_totalRowHeight += h + LineH();
    m_totalColWidth = 0;
    for (int16_t w : m_colWidths) m_totalColWidth += w + LineV();
}

LRESULT CGridCore::Notify(UINT code, int row, int column, int32_t value, LPARAM extra) {
    // One record serves all notifications, so a notification raised while another is being handled
    // overwrites its fields. Without a host the answer is 0.
    m_notify.hdr.hwndFrom = m_host ? m_host->GridHandle() : nullptr;
    m_notify.hdr.idFrom = m_id;
    m_notify.hdr.code = code;
    m_notify.row = row;
    m_notify.column = column;
    m_notify.value = value;
    m_notify.extra = extra;
    return m_host ? m_host->SendNotify(&m_notify) : 0;
}

bool CGridCore::NotifyOn(UINT code) const {
    // The start of header tracking has no switch of its own and follows the one for header
    // changes.
    if (code == GN_HEADERBEGINTRACK) code = GN_HEADERCHANGE;
    if (code >= 26) return false;
    if (code == GN_COLUMNMENU) return m_notifyCode[code] == 1;
    return m_notifyCode[code] != 0;
}

void CGridCore::EndRowEdit(bool save) {
    if (m_editingRow < 0) return;
    const int row = m_editingRow;
    // Cleared before the owner is told, so that a handler ending the edit again finds none running
    // and sends no second notification.
    m_editingRow = -1;
    if (NotifyOn(GN_ENDEDIT)) Notify(GN_ENDEDIT, row, m_selCol, save ? 1 : 0, 0);
}


// Bit 0x80 of the flags marks a cell as part of the block. The first row being negative means
// there is no block, which saves the walk over the cells.
void CGridCore::ClearBlockSelection() {
    if (m_blockFirstRow < 0) return;
    for (auto& row : m_cells)
        for (GRIDCELL& c : row) c.flags &= 0x7F;
    m_blockFirstRow = m_blockFirstCol = m_blockLastRow = m_blockLastCol = -1;
}

void CGridCore::ScrollToFirstColumn() {
    // Parked columns are put back one at a time until none is left, before the view returns to
    // column 0.
    if (IsFrozen()) {
        while (RestoreParkedColumn()) {
        }
    }
    m_leftCol = 0;
    SyncHorzPos();
    PositionHeader();
}

void CGridCore::Repaint() { InvalidateAndUpdate(nullptr); }

void CGridCore::InvalidateAndUpdate(const RECT* rect) {
    if (!m_host) return;
    m_host->InvalidateArea(rect);
    // Without auto-update the area is only marked as invalid and is painted when the window next
    // gets to it.
    if (m_optAutoUpdate) m_host->UpdateNow();
}

// ---- model ----

int CGridCore::SetRowCount(int n) {
    // Rows are cut or added at the end of the model numbering, wherever they are displayed. A
    // negative count becomes 0, and the old count is returned.
    const int R = m_rows;
    if (n < 0) n = 0;
    if (n < R) {
        // The removed heights are subtracted while the array still holds them; it is resized
        // further down.
        for (int i = n; i < R; ++i) m_totalRowHeight -= m_rowHeights[static_cast<size_t>(i)] + LineH();
        // Display positions after a removed row move up by one.
        m_rowOrder.erase(std::remove_if(m_rowOrder.begin(), m_rowOrder.end(), [n](int r) { return r >= n; }),
                         m_rowOrder.end());
        // The upper half of a key is the row, as MarkCell packs it. DecayChangeMarks uses the keys
        // as indexes without a range check, so keys of removed rows must not remain.
        std::erase_if(m_marked, [n](uint64_t k) { return static_cast<int>(k >> 32) >= n; });
        // The edit is reported as ended without saving while the row's cells still exist.
        if (m_editingRow >= n) EndRowEdit(false);
        // When no rows are left this becomes -1, the value for no block. The top row, by contrast,
        // never goes below 0.
        if (m_blockFirstRow >= n) m_blockFirstRow = n - 1;
        if (m_blockLastRow >= n) m_blockLastRow = n - 1;
        if (m_topRow >= n) m_topRow = std::max(0, n - 1);
    }
    const size_t N = static_cast<size_t>(n);
    m_rowHeights.resize(N, kRowHeight);
    m_cells.resize(N, std::vector<GRIDCELL>(static_cast<size_t>(m_cols), NewCell()));
    // A row added again under the number of a removed one is another row.
    m_rowWrites.resize(N, 0);
    for (size_t i = static_cast<size_t>(R); i < N; ++i) RowWritten(static_cast<int>(i));
    for (auto& attribute : m_rowData) attribute.resize(N, 0);
    m_spanColumns.resize(N, -1);
    // New rows come last on the display, whatever order the existing rows are in.
    for (int i = R; i < n; ++i) {
        m_totalRowHeight += kRowHeight + LineH();
        m_rowOrder.push_back(i);
    }
    m_rows = n;
    // Only now does m_rowOrder hold each row below n exactly once, which RebuildPositions needs.
    RebuildPositions();
    // A selection of kind 1 is made anew on the last remaining row; for other kinds only the index
    // moves.
    if (m_selRow >= n) {
        if (m_selKind == 1) ReselectRow(n - 1);
        else m_selRow = n - 1;
    }
    UpdateScrollBars();
    Repaint();
    return R;
}

int CGridCore::SetColumnCount(int n) {
    const int C = m_cols;
    if (n < 0) n = 0;
    if (n < C) {
        for (auto& row : m_cells) row.resize(static_cast<size_t>(n));
        // From the last column to the first, so that deleting a header item does not shift the
        // indexes of those still to be deleted.
        for (int i = C - 1; i >= n; --i) {
            m_totalColWidth -= m_colWidths[static_cast<size_t>(i)] + LineV();
            if (m_host) m_host->HeaderDeleteItem(i);
        }
        m_colOrder.erase(std::remove_if(m_colOrder.begin(), m_colOrder.end(), [n](int c) { return c >= n; }),
                         m_colOrder.end());
        // The lower half of a key is the column.
        std::erase_if(m_marked, [n](uint64_t k) { return static_cast<int>(k & 0xFFFFFFFF) >= n; });
        std::erase_if(m_keyColumns, [n](int c) { return c >= n; });
        if (m_blockFirstCol >= n) m_blockFirstCol = n - 1;
        if (m_blockLastCol >= n) m_blockLastCol = n - 1;
        if (m_sortColumn >= n) m_sortColumn = n - 1;
        if (m_leftCol >= n) m_leftCol = std::max(0, n - 1);
        // A row whose span column is gone returns to having none.
        for (int16_t& span : m_spanColumns)
            if (span >= n) span = -1;
        // Freezing ends with the columns it depended on.
        if (m_frozenBoundary >= n) m_frozenBoundary = m_frozenWidth = 0;
        ColumnsRemoved(n);
    }
    const size_t N = static_cast<size_t>(n);
    m_colWidths.resize(N, kColumnWidth);
    m_colTypes.resize(N, 0);
    m_colMargins.resize(N, kMargins);
    m_freezeMarks.resize(N, 0);
    m_colTextOverride.resize(N, static_cast<COLORREF>(-1));
    m_colBkOverride.resize(N, static_cast<COLORREF>(-1));
    m_titles.resize(N);
    for (int i = C; i < n; ++i) {
        for (auto& row : m_cells) row.push_back(NewCell());
        m_totalColWidth += kColumnWidth + LineV();
        m_colOrder.push_back(i);
        // The header item is wider than the column by the grid line, so header and cells stay
        // aligned.
        if (m_host) m_host->HeaderInsertItem(i, kColumnWidth + LineV(), std::string());
    }
    m_cols = n;
    // Cells dropped or added change what a row's cells hold.
    if (n != C) AllRowsWritten();
    RebuildPositions();
    // The header gets the whole order once its items match the columns again, after both the
    // deletions and the insertions.
    if (m_host) m_host->HeaderSetOrder(m_colOrder);
    if (m_selCol >= n) {
        if (m_selKind == 2) ReselectColumn(n - 1);
        else m_selCol = n - 1;
    }
    UpdateScrollBars();
    PositionHeader();
    Repaint();
    return C;
}

int CGridCore::SetColumnType(int column, UINT type) {
    // Cast to unsigned, a negative column becomes a huge number, so one comparison covers both
    // ends. The same test is used throughout the grid.
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols)) return -1;
    const UINT old = m_colTypes[static_cast<size_t>(column)];
    m_colTypes[static_cast<size_t>(column)] = type;
    // The second font is made once, when a column first gets type 7, from the grid font with its
    // height changed by m_secondFontIncrement. If creation fails the pointer stays empty and the
    // next type 7 column tries again.
    if (type == 7 && !m_secondFont && m_font != nullptr) {
        LOGFONT lf{};
        m_font->GetLogFont(&lf);
        lf.lfHeight += m_secondFontIncrement;
        auto font = std::make_unique<CFont>();
        if (font->CreateFontIndirect(&lf)) m_secondFont = std::move(font);
    }
    return static_cast<int>(old);
}

int CGridCore::GetColumnType(int column) const {
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols)) return -1;
    return static_cast<int>(m_colTypes[static_cast<size_t>(column)]);
}

int CGridCore::SetRowDataCount(int n) {
    if (n <= 0) return -1;
    const int old = static_cast<int>(m_rowData.size());
    ++m_rowDataGen;
    // The data is kept by attribute first, then by row. Growing adds attributes filled with 0,
    // shrinking drops the last ones, and the rest keep their values.
    m_rowData.resize(static_cast<size_t>(n), std::vector<int32_t>(static_cast<size_t>(m_rows), 0));
    return old;
}

int32_t CGridCore::SetRowData(int row, int32_t value, int attribute) {
    // The cast makes a negative attribute large: -1 becomes 65535, which the size test then
    // refuses.
    const size_t a = static_cast<uint16_t>(attribute);
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(m_rows) || a >= m_rowData.size()) return -1;
    const int32_t old = m_rowData[a][static_cast<size_t>(row)];
    // The generation moves only on a real change, so setting the same value again does not look
    // like new data.
    if (old != value) ++m_rowDataGen;
    m_rowData[a][static_cast<size_t>(row)] = value;
    return old;
}

// A return of -1 can mean a bad row or attribute, or a stored -1; the caller cannot tell them
// apart.
int32_t CGridCore::GetRowData(int row, int attribute) const {
    const size_t a = static_cast<uint16_t>(attribute);
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(m_rows) || a >= m_rowData.size()) return -1;
    return m_rowData[a][static_cast<size_t>(row)];
}

int CGridCore::FindRowByData(int32_t value, int start, int attribute) const {
    if (m_rowData.empty()) return -1;
    // Unlike GetRowData, an unknown attribute falls back to attribute 0, and a start outside the
    // rows to row 0. The search runs to the last row and does not wrap.
    size_t a = static_cast<unsigned>(attribute);
    if (a >= m_rowData.size()) a = 0;
    if (static_cast<unsigned>(start) >= static_cast<unsigned>(m_rows)) start = 0;
    for (int r = start; r < m_rows; ++r)
        if (m_rowData[a][static_cast<size_t>(r)] == value) return r;
    return -1;
}

int CGridCore::SetRowSpanColumn(int row, int column) {
    // Only columns past the end are refused. A negative column is stored, and -1 is the value that
    // rows start with.
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(m_rows) || column >= m_cols) return -1;
    const int old = m_spanColumns[static_cast<size_t>(row)];
    m_spanColumns[static_cast<size_t>(row)] = static_cast<int16_t>(column);
    return old;
}

int CGridCore::GetRowSpanColumn(int row) const {
    if (static_cast<unsigned>(row) >= static_cast<unsigned>(m_rows)) return -1;
    return m_spanColumns[static_cast<size_t>(row)];
}

int CGridCore::AddKeyColumn(int column) {
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols)) return -1;
    // A column is held once: adding it again returns its existing position. The order of adding is
    // the order in which BuildRowKeyMap joins the texts.
    auto it = std::find(m_keyColumns.begin(), m_keyColumns.end(), column);
    if (it != m_keyColumns.end()) return static_cast<int>(it - m_keyColumns.begin());
    m_keyColumns.push_back(column);
    return static_cast<int>(m_keyColumns.size()) - 1;
}

int CGridCore::RemoveKeyColumn(int column) {
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols)) return -1;
    auto it = std::find(m_keyColumns.begin(), m_keyColumns.end(), column);
    if (it == m_keyColumns.end()) return -1;
    const int position = static_cast<int>(it - m_keyColumns.begin());
    m_keyColumns.erase(it);
    return position;
}

// A row's key is the text of its key columns joined in the order they were added, with nothing
// between them: "ES" and "H5" give "ESH5", and FindRowByKey must be given the same form. Of rows
// with equal keys the last one wins.
void CGridCore::BuildRowKeyMap() {
    for (int r = 0; r < m_rows; ++r) {
        std::string key;
        for (int c : m_keyColumns) key += Cell(r, c).Text();
        m_keyMap[key] = std::to_string(r);
    }
}

int CGridCore::FindRowByKey(const std::string& key) const {
    auto it = m_keyMap.find(key);
    return it == m_keyMap.end() ? -1 : std::atoi(it->second.c_str());
}

CFont* CGridCore::SetGridFont(CFont* font) {
    CFont* old = m_font;
    m_font = font;
    return old;
}

int CGridCore::GetTextWidth(const std::string& text) { return m_host ? m_host->TextWidth(text, m_font) : 0; }

// ---- cells ----

void CGridCore::MarkCell(int row, int column, int count) {
    GRIDCELL& cell = Cell(row, column);
    cell.mark = static_cast<uint8_t>(count);
    // The listed flag keeps a cell in m_marked at most once, however often it is marked. A count
    // of 0 leaves its entry there for DecayChangeMarks to drop.
    if (count != 0 && !cell.listed) {
        cell.listed = 1;
        // Row 3, column 5 becomes 0x300000005. The column goes through uint32_t so that it fills
        // the lower half without touching the row.
        m_marked.push_back(static_cast<uint64_t>(row) << 32 | static_cast<uint32_t>(column));
    }
}

int CGridCore::WriteText(int row, int column, std::string text, int mark) {
    if (!CellInRange(row, column)) return 0;
    Cell(row, column).SetText(std::move(text));
    // The text and the stamp are in place before AfterWrite, which may draw the cell at once.
    RowWritten(row);
    AfterWrite(row, column, mark);
    return 1;
}

// Like WriteText, but hands the cell the number along with its text. The number should be the one
// the text itself reads as, since the getters answer from the cell.
template <typename Known>
int CGridCore::WriteKnown(int row, int column, std::string text, Known known, int mark) {
    if (!CellInRange(row, column)) return 0;
    Cell(row, column).SetText(std::move(text), known);
    RowWritten(row);
    AfterWrite(row, column, mark);
    return 1;
}

// A batch finds the cells' places when it ends, the view's client area asked once.
void CGridCore::AfterWrite(int row, int column, int mark) {
    // A write without mark also ends a mark that was still running.
    MarkCell(row, column, mark ? m_highlightTicks : 0);
    if (m_batch) {
        QueueCell(row, column);
        return;
    }
    if (!m_optAutoUpdate || !m_host) return;
    // Outside a batch the cell is drawn directly, and only if some of it is visible.
    const RECT rc = GetVisibleCellRect(row, column, 0);
    if (!CRect(rc).IsRectEmpty()) m_host->DrawCell(row, column, rc);
}

int CGridCore::SetItemText(int row, int column, const std::string& text, int mark) {
    return WriteText(row, column, text, mark);
}

int CGridCore::SetItemNumberText(int row, int column, const std::string& text, double number, int mark) {
    if (!CellInRange(row, column)) return 0;
    Cell(row, column).SetText(text, number);
    RowWritten(row);
    AfterWrite(row, column, mark);
    return 1;
}
int CGridCore::SetItemChar(int row, int column, char c, int mark) {
    return WriteText(row, column, std::string(1, c), mark);
}
int CGridCore::SetItemShort(int row, int column, int16_t v, int mark) {
    return WriteKnown(row, column, NumberText(v), static_cast<long>(v), mark);
}
int CGridCore::SetItemShort(int row, int column, uint16_t v, int mark) {
    return WriteKnown(row, column, NumberText(v), static_cast<long>(v), mark);
}
int CGridCore::SetItemInt(int row, int column, int32_t v, int mark) {
    return WriteKnown(row, column, NumberText(v), static_cast<long>(v), mark);
}
int CGridCore::SetItemInt(int row, int column, uint32_t v, int mark) {
    return WriteKnown(row, column, NumberText(v), static_cast<long>(v), mark);
}
int CGridCore::SetItemLong(int row, int column, long v, int mark) {
    return WriteKnown(row, column, NumberText(v), static_cast<long>(v), mark);
}
int CGridCore::SetItemLong(int row, int column, unsigned long v, int mark) {
    // An unsigned long may exceed what a long holds, so no known number goes with the text.
    return WriteText(row, column, NumberText(v), mark);
}

// -1 takes the decimals from the row's attribute 3, and 2 when that is missing or below 1. An
// attribute of 4 shows 1.5 as "1.5000". No decimals at all can be had only by passing 0; other
// negative values mean 2.
int CGridCore::DoublePrecision(int row, int precision) const {
    if (precision == -1) {
        precision = GetRowData(row, 3);
        if (precision < 1) precision = 2;
    } else if (precision < 0) {
        precision = 2;
    }
    // The largest double has 309 digits before the point. With sign, point and 60 decimals that
    // makes 371 characters, within the 400 of FixedText.
    return std::min(precision, 60);  // the text stays within its buffer
}

int CGridCore::SetItemDouble(int row, int column, double v, int mark, int precision) {
    std::optional<double> shown;
    std::string text = FixedText(v, DoublePrecision(row, precision), &shown);
    // The cell is given the number as shown, not v itself: 2.3456 with two decimals is stored as
    // "2.35" with 2.35.
    return shown ? WriteKnown(row, column, std::move(text), *shown, mark) : WriteText(row, column, std::move(text), mark);
}

// The number SetItemDouble would leave in the cell for the same arguments, found without writing
// it, so that a caller can compare first. Values without a number from FixedTextInto are formatted
// in full and parsed.
double CGridCore::ShownDouble(int row, double value, int precision) const {
    const int decimals = DoublePrecision(row, precision);
    char text[400];
    std::optional<double> shown;
    if (FixedTextInto(value, decimals, text, sizeof text, &shown) != 0 && shown) return *shown;
    return std::atof(FixedText(value, decimals).c_str());
}

CGridRowFill::Slot& CGridRowFill::Stage(int column, Kind kind) {
    // The slots only grow, so a fill that is reused stops allocating. Growing may move them, so
    // the returned reference is good only until the next Stage. The column must not be negative;
    // the setters check that.
    if (static_cast<size_t>(column) >= m_slots.size()) m_slots.resize(static_cast<size_t>(column) + 1);
    Slot& slot = m_slots[static_cast<size_t>(column)];
    // A column staged twice is listed once and keeps its first place; the later value replaces the
    // earlier.
    if (slot.kind == kNone) m_staged.push_back(column);
    slot.kind = kind;
    return slot;
}

void CGridRowFill::SetText(int column, std::string_view text) {
    if (column < 0) return;
    Stage(column, kText).text.assign(text);
}

void CGridRowFill::SetInt(int column, long value) {
    if (column < 0) return;
    Stage(column, kWhole).whole = value;
}

void CGridRowFill::SetDouble(int column, double value, int precision) {
    if (column < 0) return;
    Slot& slot = Stage(column, kFixed);
    slot.value = value;
    slot.precision = precision;
}

// The staged texts go into the cells' own room, numbers formatted on the stack; with a batch
// running the row's written cells are queued as one rectangle, as the batch would join them.
int CGridCore::FillRow(int row, CGridRowFill& fill) {
    int written = 0;
    const bool inRange = static_cast<unsigned>(row) < static_cast<unsigned>(m_rows);
    // view is set only when the rectangles can be gathered here: a valid row, a batch running and
    // a host present. Otherwise it stays null and each cell goes through AfterWrite.
    const ViewPositions* view = inRange && m_batch && m_host ? &View() : nullptr;
    const int p = inRange ? m_rowPos[static_cast<size_t>(row)] - m_topRow : -1;
    const bool rowShown = view != nullptr && p >= 0 && p < static_cast<int>(view->rowY.size());
    // Starts inside out, left beyond right, so the first visible cell sets both edges and a band
    // still inside out at the end means that nothing was visible.
    RECT band{INT_MAX, 0, INT_MIN, 0};
    for (const int column : fill.m_staged) {
        CGridRowFill::Slot& slot = fill.m_slots[static_cast<size_t>(column)];
        // The slot is emptied even when its cell is then skipped, so the fill comes back empty and
        // ready for the next row in all cases.
        const CGridRowFill::Kind kind = std::exchange(slot.kind, CGridRowFill::kNone);
        if (!inRange || column >= m_cols) continue;
        // The row is stamped once, at its first written cell, and not at all when no staged column
        // exists in the grid.
        if (written++ == 0) RowWritten(row);
        GRIDCELL& cell = Cell(row, column);
        if (kind == CGridRowFill::kText) {
            cell.AssignText(slot.text);
        } else if (kind == CGridRowFill::kWhole) {
            char buffer[24];
            cell.AssignText(std::string_view(buffer, std::to_chars(buffer, buffer + sizeof buffer, slot.whole).ptr),
                            slot.whole);
        } else {
            const int decimals = DoublePrecision(row, slot.precision);
            const double v = slot.value;
            // Room for usual values. A longer text makes FixedTextInto return 0, and FixedText
            // below formats it again in a larger buffer.
            char buffer[80];
            std::optional<double> shown;
            if (const size_t n = FixedTextInto(v, decimals, buffer, sizeof buffer, &shown)) {
                const std::string_view text(buffer, n);
                if (shown) cell.AssignText(text, *shown);
                else cell.AssignText(text);
            } else {
                std::string text = FixedText(v, decimals, &shown);
                if (shown) cell.SetText(std::move(text), *shown);
                else cell.SetText(std::move(text));
            }
        }
        if (view == nullptr) {
            AfterWrite(row, column, 0);
            continue;
        }
        // This path skips MarkCell, so the mark is cleared here, as AfterWrite does with mark 0.
        // An entry in m_marked may remain and goes at the next decay.
        cell.mark = 0;
        const int q = m_colPos[static_cast<size_t>(column)] - m_leftCol;
        if (!rowShown || q < 0 || q >= static_cast<int>(view->colX.size())) continue;
        const int x = view->colX[static_cast<size_t>(q)];
        const int right = x + m_colWidths[static_cast<size_t>(column)];
        if (x > view->client.right || right < view->client.left) continue;
        // The band reaches from the leftmost to the rightmost visible written cell, those between
        // included: cells at 100 to 172 and 250 to 322 give 100 to 322.
        band.left = std::min(band.left, x);
        band.right = std::max(band.right, right);
    }
    fill.m_staged.clear();
    if (band.left <= band.right) {
        band.top = view->rowY[static_cast<size_t>(p)];
        band.bottom = band.top + m_rowHeights[static_cast<size_t>(row)];
        // Column -1 is queued because the rectangle belongs to the row and not to one cell.
        if (band.top <= view->client.bottom && band.bottom >= view->client.top) QueueCellRect(row, -1, band);
    }
    return written;
}

std::string CGridCore::GetItemText(int row, int column) const {
    return CellInRange(row, column) ? Cell(row, column).Text() : std::string();
}

bool CGridCore::ItemTextIs(int row, int column, std::string_view text) const {
    // A cell outside the grid counts as empty, in line with GetItemText.
    return CellInRange(row, column) ? Cell(row, column).Text() == text : text.empty();
}

// An empty cell gives a zero character and still returns 1. On a return of 0 the output is left
// untouched.
int CGridCore::GetItemChar(int row, int column, char* out) const {
    if (!CellInRange(row, column) || out == nullptr) return 0;
    const std::string& t = Cell(row, column).Text();
    *out = t.empty() ? 0 : t[0];
    return 1;
}

// The getters return 0 and leave the output alone for a bad cell or a null pointer. The casts
// narrow without a range check: a cell showing 70000 reads as 4464 through int16_t.
#define GRID_GETTER(NAME, TYPE, VALUE)                             \
    int CGridCore::NAME(int row, int column, TYPE* out) const {    \
        if (!CellInRange(row, column) || out == nullptr) return 0; \
        *out = static_cast<TYPE>(VALUE);                           \
        return 1;                                                  \
    }
// atoi is strtol narrowed to int and atol is strtol: both come from the cell's Whole().
GRID_GETTER(GetItemShort, int16_t, static_cast<int>(Cell(row, column).Whole()))
GRID_GETTER(GetItemShort, uint16_t, static_cast<int>(Cell(row, column).Whole()))
GRID_GETTER(GetItemInt, int32_t, static_cast<int>(Cell(row, column).Whole()))
GRID_GETTER(GetItemInt, uint32_t, static_cast<int>(Cell(row, column).Whole()))
GRID_GETTER(GetItemLong, long, Cell(row, column).Whole())
GRID_GETTER(GetItemLong, unsigned long, Cell(row, column).Whole())
GRID_GETTER(GetItemDouble, double, Cell(row, column).Number())
#undef GRID_GETTER

std::string CGridCore::SetDefaultText(const std::string& text, int index, int flags) {
    std::string old = m_defaultText;
    m_defaultText = text;
    // Flags 3 writes the text to every cell, 1 to the row at index, 2 to the column at index, and
    // 0 changes the default alone. Marks are not touched and nothing is drawn.
    if ((flags & 3) == 3) {
        for (auto& row : m_cells)
            for (GRIDCELL& c : row) c.SetText(text);
        AllRowsWritten();
    } else if (flags & 1) {
        // The default text has already been replaced here, although the empty return reports a bad
        // index.
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(m_rows)) return std::string();
        for (GRIDCELL& c : m_cells[static_cast<size_t>(index)]) c.SetText(text);
        RowWritten(index);
    } else if (flags & 2) {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(m_cols)) return std::string();
        for (auto& row : m_cells) row[static_cast<size_t>(index)].SetText(text);
        AllRowsWritten();
    }
    return old;
}

int CGridCore::SetItemAlign(int row, int column, int align) {
    if (!CellInRange(row, column)) return -1;
    GRIDCELL& c = Cell(row, column);
    const int old = AlignFromFlags(c.flags);
    c.flags = FlagsFromAlign(c.flags, align);
    return old;
}

int CGridCore::GetItemAlign(int row, int column) const {
    return CellInRange(row, column) ? AlignFromFlags(Cell(row, column).flags) : -1;
}

int CGridCore::SetRangeAlign(int index, int align, int flags) {
    // Same coding of flags as SetDefaultText. With 0 no cell changes and the result only tells
    // whether index is not negative.
    flags &= 3;
    if (flags == 3) {
        for (auto& row : m_cells)
            for (GRIDCELL& c : row) c.flags = FlagsFromAlign(c.flags, align);
        return 1;
    }
    if (flags == 1) {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(m_rows)) return 0;
        for (GRIDCELL& c : m_cells[static_cast<size_t>(index)]) c.flags = FlagsFromAlign(c.flags, align);
        return 1;
    }
    if (flags == 2) {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(m_cols)) return 0;
        for (auto& row : m_cells) {
            GRIDCELL& c = row[static_cast<size_t>(index)];
            c.flags = FlagsFromAlign(c.flags, align);
        }
        return 1;
    }
    return index < 0 ? 0 : 1;
}

void CGridCore::SetMarkColors(COLORREF text, COLORREF back, int index, COLORREF* oldText, COLORREF* oldBack) {
    if (static_cast<unsigned>(index) > 3) return;
    if (oldText) *oldText = m_markText[index];
    if (oldBack) *oldBack = m_markBk[index];
    m_markText[index] = text;
    m_markBk[index] = back;
}

namespace {

// Writes a nibble of the colour byte of every cell that flags name; false when the row or column
// is out of range.
template <typename Cells, typename Write>
bool ForRange(Cells& cells, int rows, int cols, int rowOrColumn, int flags, Write write) {
    flags &= 3;
    // Flags 0 matches none of the branches: no cell is written and the result is true, so the
    // range setters then change just the colour table entry.
    if (flags == 3) {
        for (auto& row : cells)
            for (auto& c : row) write(c);
    } else if (flags == 1) {
        if (static_cast<unsigned>(rowOrColumn) >= static_cast<unsigned>(rows)) return false;
        for (auto& c : cells[static_cast<size_t>(rowOrColumn)]) write(c);
    } else if (flags == 2) {
        if (static_cast<unsigned>(rowOrColumn) >= static_cast<unsigned>(cols)) return false;
        for (auto& row : cells) write(row[static_cast<size_t>(rowOrColumn)]);
    }
    return true;
}

}  // namespace

COLORREF CGridCore::SetRangeTextColor(COLORREF color, int index, int rowOrColumn, int flags) {
    if (static_cast<unsigned>(index) > 3) return static_cast<COLORREF>(-1);
    const COLORREF old = m_markText[index];
    // The four table entries are shared, so cells that already use this one change colour too. The
    // entry is replaced even when the row or column turns out to be invalid and -1 is returned.
    m_markText[index] = color;
    const bool ok = ForRange(m_cells, m_rows, m_cols, rowOrColumn, flags, [index](GRIDCELL& c) {
        // The text index sits in the high nibble and the background index stays in the low one:
        // 0x21 with index 3 becomes 0x31.
        c.colors = static_cast<uint8_t>((c.colors & 0x0F) | (index << 4));
    });
    return ok ? old : static_cast<COLORREF>(-1);
}

COLORREF CGridCore::SetRangeBkColor(COLORREF color, int index, int rowOrColumn, int flags) {
    if (static_cast<unsigned>(index) > 3) return static_cast<COLORREF>(-1);
    const COLORREF old = m_markBk[index];
    m_markBk[index] = color;
    const bool ok = ForRange(m_cells, m_rows, m_cols, rowOrColumn, flags,
                             [index](GRIDCELL& c) { c.colors = static_cast<uint8_t>((c.colors & 0xF0) | index); });
    return ok ? old : static_cast<COLORREF>(-1);
}

namespace {
// A nibble can hold up to 15 but the tables have four entries, so larger values are read as entry
// 0.
int Nibble(int value) { return value > 3 ? 0 : value; }
}  // namespace

COLORREF CGridCore::SetItemTextColorIndex(int row, int column, int index) {
    if (!CellInRange(row, column) || static_cast<unsigned>(index) > 3) return static_cast<COLORREF>(-1);
    GRIDCELL& c = Cell(row, column);
    // Returns the colour the cell had through its old index, not the index. The table itself does
    // not change.
    const COLORREF old = m_markText[Nibble(c.colors >> 4)];
    c.colors = static_cast<uint8_t>((c.colors & 0x0F) | (index << 4));
    return old;
}

COLORREF CGridCore::SetItemBkColorIndex(int row, int column, int index) {
    if (!CellInRange(row, column) || static_cast<unsigned>(index) > 3) return static_cast<COLORREF>(-1);
    GRIDCELL& c = Cell(row, column);
    const COLORREF old = m_markBk[Nibble(c.colors & 0x0F)];
    c.colors = static_cast<uint8_t>((c.colors & 0xF0) | index);
    return old;
}

int CGridCore::SetItemColorIndex(int row, int column, int index) {
    // Both calls are stored before they are combined; inside one && the background would be
    // skipped whenever the text call failed.
    const bool text = SetItemTextColorIndex(row, column, index) != static_cast<COLORREF>(-1);
    const bool back = SetItemBkColorIndex(row, column, index) != static_cast<COLORREF>(-1);
    return text && back ? 1 : 0;
}

COLORREF CGridCore::GetItemMarkTextColor(int row, int column) const {
    return CellInRange(row, column) ? m_markText[Nibble(Cell(row, column).colors >> 4)] : static_cast<COLORREF>(-1);
}

COLORREF CGridCore::GetItemMarkBkColor(int row, int column) const {
    return CellInRange(row, column) ? m_markBk[Nibble(Cell(row, column).colors & 0x0F)] : static_cast<COLORREF>(-1);
}

COLORREF CGridCore::GetMarkTextColor(int entry) const {
    return static_cast<unsigned>(entry) <= 3 ? m_markText[entry] : static_cast<COLORREF>(-1);
}

COLORREF CGridCore::GetMarkBkColor(int entry) const {
    return static_cast<unsigned>(entry) <= 3 ? m_markBk[entry] : static_cast<COLORREF>(-1);
}

void CGridCore::GetMarkColors(COLORREF* text, COLORREF* back, int entry) const {
    if (static_cast<unsigned>(entry) > 3) return;
    if (text) *text = m_markText[entry];
    if (back) *back = m_markBk[entry];
}

// The two unnamed arguments are ignored: this colour belongs to the whole grid.
COLORREF CGridCore::SetTextColor(COLORREF color, int, int) {
    const COLORREF old = m_textColor;
    m_textColor = color;
    return old;
}

COLORREF CGridCore::SetBkColor(COLORREF color, int, int) {
    const COLORREF old = m_bkColor;
    m_bkColor = color;
    return old;
}

COLORREF CGridCore::SetItemTextColor(int row, int column, COLORREF color) {
    // The cell is only checked for being in the grid. The colour set is the grid's, so the other
    // cells get it too; for one cell use SetItemTextColorIndex.
    return CellInRange(row, column) ? SetTextColor(color) : static_cast<COLORREF>(-1);
}
COLORREF CGridCore::SetItemBkColor(int row, int column, COLORREF color) {
    return CellInRange(row, column) ? SetBkColor(color) : static_cast<COLORREF>(-1);
}
COLORREF CGridCore::GetItemTextColor(int row, int column) const {
    return CellInRange(row, column) ? m_textColor : static_cast<COLORREF>(-1);
}
COLORREF CGridCore::GetItemBkColor(int row, int column) const {
    return CellInRange(row, column) ? m_bkColor : static_cast<COLORREF>(-1);
}

COLORREF CGridCore::SetBlockTextColor(COLORREF color) {
    const COLORREF old = m_blockTextColor;
    m_blockTextColor = color;
    return old;
}

COLORREF CGridCore::SetBlockBkColor(COLORREF color) {
    const COLORREF old = m_blockBkColor;
    m_blockBkColor = color;
    return old;
}

COLORREF CGridCore::SetColumnTextColor(int position, COLORREF color) {
    // A bad position gives -2, since -1 is what a column returns that has no colour set yet.
    if (static_cast<unsigned>(position) >= static_cast<unsigned>(m_cols)) return static_cast<COLORREF>(-2);
    m_colTextOverrideOn = true;
    // The argument is a display position. m_colOrder turns it into the column, so the colour stays
    // with that column when the columns are reordered.
    COLORREF& slot = m_colTextOverride[static_cast<size_t>(m_colOrder[static_cast<size_t>(position)])];
    const COLORREF old = slot;
    slot = color;
    return old;
}

COLORREF CGridCore::SetColumnBkColor(int position, COLORREF color) {
    if (static_cast<unsigned>(position) >= static_cast<unsigned>(m_cols)) return static_cast<COLORREF>(-2);
    m_colBkOverrideOn = true;
    COLORREF& slot = m_colBkOverride[static_cast<size_t>(m_colOrder[static_cast<size_t>(position)])];
    const COLORREF old = slot;
    slot = color;
    return old;
}

int CGridCore::SetColumnMargins(int column, int left, int right) {
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols)) return 0;
    // Margins of 4 and 2 are stored as 0x0402; only the low eight bits of each are kept.
    m_colMargins[static_cast<size_t>(column)] = static_cast<uint16_t>(((left & 0xFF) << 8) | (right & 0xFF));
    return 1;
}

int CGridCore::GetColumnMargins(int column, int* left, int* right) const {
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols)) return 0;
    const uint16_t m = m_colMargins[static_cast<size_t>(column)];
    if (left) *left = m >> 8;
    if (right) *right = m & 0xFF;
    return 1;
}

// ---- change marks ----

int CGridCore::SetHighlightTicks(int ticks) {
    const int old = m_highlightTicks;
    // A cell's mark is one byte, so only 8 bits count. Zero would make marked writes leave no
    // mark, so 256, which masks to 0, becomes 1.
    m_highlightTicks = ticks & 0xFF;
    if (m_highlightTicks == 0) m_highlightTicks = 1;
    return old;
}

int CGridCore::SetItemMark(int row, int column, int flag) {
    if (!CellInRange(row, column)) return -1;
    const int was = Cell(row, column).mark != 0 ? 1 : 0;
    // Whatever the value of flag, the mark runs for the current highlight ticks. SetItemMarkCount
    // gives a count of its own.
    MarkCell(row, column, flag ? m_highlightTicks : 0);
    return was;
}

int CGridCore::SetItemMarkCount(int row, int column, int count) {
    if (!CellInRange(row, column)) return -1;
    const int old = Cell(row, column).mark;
    MarkCell(row, column, count & 0xFF);
    return old;
}

int CGridCore::GetItemMark(int row, int column) const {
    return CellInRange(row, column) ? Cell(row, column).mark : -1;
}

int CGridCore::IsItemMarked(int row, int column) const {
    return CellInRange(row, column) ? (Cell(row, column).mark != 0 ? 1 : 0) : -1;
}

// One tick of the change marks. Each listed cell's count drops by one, and only cells reaching 0
// are drawn again: a mark of 3 is redrawn on the third call. Entries still running are moved to
// the front of the same vector and the rest is cut off.
void CGridCore::DecayChangeMarks() {
    bool changed = false;
    size_t keep = 0;
    for (size_t i = 0; i < m_marked.size(); ++i) {
        const int row = static_cast<int>(m_marked[i] >> 32);
        const int column = static_cast<int>(m_marked[i] & 0xFFFFFFFF);
        GRIDCELL& cell = Cell(row, column);
        // A mark that a setter cleared went without decaying: nothing to draw for it here.
        const bool ended = cell.mark != 0 && --cell.mark == 0;
        if (cell.mark != 0) {
            m_marked[keep++] = m_marked[i];
            continue;
        }
        // Cleared together with dropping the entry, so that MarkCell can list the cell again.
        cell.listed = 0;
        if (!ended) continue;
        if (m_colPos[static_cast<size_t>(column)] < m_leftCol) continue;
        const RECT rc = GetVisibleCellRect(row, column, 0);
        if (CRect(rc).IsRectEmpty()) continue;
        // In a batch the cell joins the queue, and otherwise its rectangle goes to m_decayRects,
        // which InvalidateJoined empties after use.
        if (m_batch) QueueCell(row, column);
        else m_decayRects.push_back(rc);
        changed = true;
    }
    m_marked.resize(keep);
    InvalidateJoined(m_decayRects);
    if (changed && m_optAutoUpdate) {
        if (m_batch) FlushCellQueue();
        else if (m_host) m_host->UpdateNow();
    }
}

// ---- drawing queues ----

int CGridCore::SetAutoUpdate(int flag) {
    const int old = m_optAutoUpdate;
    m_optAutoUpdate = flag;
    // Writes made while auto-update was off were not drawn, so switching it on paints the whole
    // grid once.
    if (flag) Repaint();
    return old;
}

int CGridCore::SetBatchPaint(int on, int limit) {
    const int old = m_batch;
    m_batch = on;
    if (on) {
        // A limit outside 0 to 200 becomes 200.
        m_queueLimit = limit >= 0 && limit <= 200 ? limit : 200;
    } else {
        // Ending a batch hands over what is still queued, so no written cell is left undrawn.
        FlushRectQueue();
        FlushCellQueue();
        m_queueLimit = 200;
    }
    return old;
}

int CGridCore::QueueCellRect(int row, int column, const RECT& rect) {
    if (!m_batch) return 0;
    // A full queue is flushed before the new entry goes in, so that entry always stays queued. The
    // final flush by SetBatchPaint picks it up.
    if (static_cast<int>(m_rectQueue.size()) >= m_queueLimit) FlushRectQueue();
    m_rectQueue.push_back(GCRECT{row, column, rect});
    return 1;
}

int CGridCore::QueueCell(int row, int column) {
    if (!m_batch) return 0;
    if (static_cast<int>(m_cellQueue.size()) >= m_queueLimit) FlushCellQueue();
    m_cellQueue.push_back(GCCELL{row, column});
    return 1;
}

// A batch asks for one repaint, not one per cell: each request costs the window system a
// region merge, and a picture of the depth ladders changes most of their cells.
void CGridCore::FlushRectQueue() {
    std::vector<RECT> rects;
    // These rectangles were fixed when queued, whereas FlushCellQueue works out its cells' places
    // only now.
    for (const GCRECT& q : m_rectQueue)
        if (!CRect(q.rect).IsRectEmpty()) rects.push_back(q.rect);
    m_rectQueue.clear();
    InvalidateJoined(rects);
}

void CGridCore::FlushCellQueue() {
    if (m_cellQueue.empty() || !m_host) {
        m_cellQueue.clear();
        return;
    }
    std::vector<RECT> rects;
    // One set of view positions serves the whole queue, and cells that are not visible at this
    // moment drop out.
    const ViewPositions& v = View();
    for (const GCCELL& q : m_cellQueue) {
        const RECT rc = VisibleCellRectIn(v, q.row, q.column);
        if (!CRect(rc).IsRectEmpty()) rects.push_back(rc);
    }
    m_cellQueue.clear();
    InvalidateJoined(rects);
}

void CGridCore::InvalidateJoined(std::vector<RECT>& rects) {
    // The code below counts on at least one rectangle: it resizes to joined + 1.
    if (rects.empty()) return;
    // The joining pass compares each rectangle only with the last one kept, so neighbours must
    // follow each other: by row first, then from left to right.
    std::sort(rects.begin(), rects.end(),
              [](const RECT& a, const RECT& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
    // Neighbouring cells of one row become one rectangle. Cells apart stay apart: a rectangle
    // around them would draw again every untouched cell between, and each cell's text costs far
    // more to draw than a rectangle more in the region.
    size_t joined = 0;
    const int gap = LineV();
    for (size_t i = 1; i < rects.size(); ++i) {
        RECT& last = rects[joined];
        const RECT& r = rects[i];
        // The gap allows for the grid line between two columns. With a line of 1, 0 to 72 and 73
        // to 145 become 0 to 145, while one starting at 219 stays separate.
        if (r.top == last.top && r.bottom == last.bottom && r.left <= last.right + gap) {
            last.right = std::max(last.right, r.right);
        } else {
            // The result is written over the front of the same vector. joined stays below i, so no
            // rectangle is overwritten before it has been read.
            rects[++joined] = r;
        }
    }
    rects.resize(joined + 1);
    if (m_host) m_host->InvalidateAreas(rects);
    // The caller gets its vector back empty but with its room kept, which lets m_decayRects be
    // filled again on the next tick.
    rects.clear();
}
