// The grid's block of cells, type-ahead search, the export of a block, sorting on a column and
// the header menu's commands.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/gridcore.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/sysmetrics.h"

namespace {

// Marks a cell as part of the block inside its flags byte. SelectBlock and ExtendBlock set it, and
// ExportSelection reads it. The lower bits carry other settings, such as the alignment
// GetBlockText reads, so this bit must be set and cleared by mask, never by assigning the whole
// byte.
constexpr uint8_t kBlockBit = 0x80;

// Typed text and the time of the previous typed key, shared by the grids of a thread.
struct TypeAhead {
    std::string typed;
    DWORD last = 0;
    // Tells "no key yet" apart from a last time of 0, which is also a value the tick counter can
    // have.
    bool started = false;
    // Stays 1 while each typed character equals the first one. FindRowByTyping then searches for
    // that single letter instead of the whole text.
    int sameLetter = 1;
};
thread_local TypeAhead t_typeAhead;

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    // The casts to unsigned char are needed because toupper is undefined for a negative char,
    // which letters outside ASCII can give. An empty prefix matches every text.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Whether a spreadsheet opening the file would take the text for a formula: it begins with "=",
// "@", a tab or a carriage return, or with "+" or "-" without being a number.
bool LooksLikeFormula(const std::string& text) {
    if (text.empty()) return false;
    const char first = text[0];
    if (first == '=' || first == '@' || first == '\t' || first == '\r') return true;
    if (first != '+' && first != '-') return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    // "-5" is consumed to its end and counts as a number. "-5+A1" stops at the second sign, and a
    // lone "-" converts nothing, so both count as formulas.
    return end == text.c_str() || *end != '\0';
}

// DDMMMYYYY as YYYYMMDD; false when the text is not such a date.
bool DateKey(const std::string& text, std::string& key) {
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    if (text.size() <= 8) return false;
    std::string month = text.substr(2, 3);
    for (int m = 0; m < 12; ++m)
        if (month == kMonths[m]) {
            char b[3];
            std::snprintf(b, sizeof(b), "%02d", m + 1);
            month = b;
            break;
        }
    // Year, month and day in this order make a plain text comparison chronological: "05MAR2024"
    // gives "2024" + "03" + "05" = "20240305". Characters after the ninth are ignored.
    key = text.substr(5, 4) + month + text.substr(0, 2);
    return true;
}

// Uses only operator<, so values that are neither less nor greater compare as equal. A NaN would
// therefore tie with every number, which is why CompareRows handles it before calling this.
template <typename T>
int Order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

// ---- block ----

void CGridCore::ClearBlock() {
    for (auto& row : m_cells)
        for (GRIDCELL& c : row) c.flags &= static_cast<uint8_t>(~kBlockBit);
    // A first row of -1 is how SelectBlock and ExtendBlock recognise that no block exists.
    m_blockFirstRow = m_blockFirstCol = m_blockLastRow = m_blockLastCol = -1;
    Repaint();
}

// All four corners are display positions, translated to cells through m_rowOrder and m_colOrder. A
// corner of -2 means the first or last visible row or column; any other negative value means the
// first or last of the grid. A corner beyond the grid leaves the present block untouched.
void CGridCore::SelectBlock(int r1, int c1, int r2, int c2) {
    if (r1 >= m_rows || r2 >= m_rows || c1 >= m_cols || c2 >= m_cols || m_rows == 0 || m_cols == 0) return;
    if (r1 < 0) r1 = r1 == -2 ? m_topRow : 0;
    if (c1 < 0) c1 = c1 == -2 ? m_leftCol : 0;
    const RECT client = m_host ? m_host->ClientRect() : RECT{0, 0, 0, 0};
    if (r2 < 0) {
        if (r2 == -2) {
            const int bar = HasHorzScrollBar() ? GetSystemMetrics(SM_CYHSCROLL) : 0;
            int y = 0;
            r2 = m_topRow;
            // The row is taken before its height is added, so a partly visible last row counts.
            // With a top row of 5, steps of 30, a client bottom of 100 and no bar, rows start at
            // 0, 30, 60 and 90 and r2 becomes 8. With a bar of 16, the row at 90 is covered and r2
            // is 7.
            for (int p = m_topRow; p < m_rows && y + bar < client.bottom; ++p) {
                r2 = p;
                y += RowStep(p);
            }
        } else {
            r2 = m_rows - 1;
        }
    }
    if (c2 < 0) {
        if (c2 == -2) {
            const int bar = HasVertScrollBar() ? GetSystemMetrics(SM_CXVSCROLL) : 0;
            int x = 0;
            c2 = m_leftCol;
            for (int p = m_leftCol; p < m_cols && x + bar < client.right; ++p) {
                c2 = p;
                x += ColumnStep(p);
            }
        } else {
            c2 = m_cols - 1;
        }
    }
    // The old block's cells must lose their bit first, or cells outside the new corners would
    // still be marked.
    if (m_blockFirstRow >= 0) ClearBlock();
    m_blockFirstRow = r1;
    m_blockFirstCol = c1;
    m_blockLastRow = r2;
    m_blockLastCol = c2;
    for (int p = r1; p <= r2; ++p)
        for (int q = c1; q <= c2; ++q)
            Cell(m_rowOrder[static_cast<size_t>(p)], m_colOrder[static_cast<size_t>(q)]).flags |= kBlockBit;
    Repaint();
}

// Serves two gestures. With row dragging off, or with Shift or Ctrl held, it grows the block to
// the given cell: Ctrl works on single cells, otherwise on whole rows. In the remaining case it
// starts or continues the dragging of a row. Row and column are indices, not display positions, so
// the block branch converts them first.
void CGridCore::ExtendBlock(int row, int column, int, int y, UINT keys) {
    if (!CellInRange(row, column)) return;
    const bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
    if (!m_optRowDrag || shift || ctrl) {
        if (!m_optBlockSelection) return;
        const int g = m_rowPos[static_cast<size_t>(row)], e = m_colPos[static_cast<size_t>(column)];
        // The first call sets the anchor. Later calls move only the last corner, so the block can
        // grow to either side of the anchor.
        if (m_blockFirstRow < 0) {
            m_blockFirstRow = g;
            m_blockFirstCol = ctrl ? e : 0;
            m_blockLastRow = g;
            m_blockLastCol = ctrl ? e : m_cols - 1;
        } else {
            m_blockLastRow = g;
            if (ctrl) m_blockLastCol = e;
            else if (e > m_blockLastCol) m_blockLastCol = m_cols - 1;
        }
        // The stored corners may be in reverse order when the user moves up or left of the anchor,
        // so the range is ordered in locals and the anchor is kept.
        const int r1 = std::min(m_blockFirstRow, m_blockLastRow), r2 = std::max(m_blockFirstRow, m_blockLastRow);
        const int c1 = std::min(m_blockFirstCol, m_blockLastCol), c2 = std::max(m_blockFirstCol, m_blockLastCol);
        // Walks the whole grid and not just the range, because a block that shrank must also
        // unmark the cells it left.
        for (int p = 0; p < m_rows; ++p)
            for (int q = 0; q < m_cols; ++q) {
                GRIDCELL& c = Cell(m_rowOrder[static_cast<size_t>(p)], m_colOrder[static_cast<size_t>(q)]);
                if (p >= r1 && p <= r2 && q >= c1 && q <= c2) c.flags |= kBlockBit;
                else c.flags &= static_cast<uint8_t>(~kBlockBit);
            }
        Repaint();
        if (m_rowOrder[static_cast<size_t>(g)] != m_selRow) SelectRow(m_rowOrder[static_cast<size_t>(g)], 1, -1, -1);
        return;
    }
    // The first call of a drag only records the row and captures the mouse, so that moves outside
    // the window still arrive. The following calls move the drop row.
    if (m_dragRow < 0) {
        m_dragRow = m_dropRow = row;
        if (m_host) m_host->CaptureMouse(true);
        return;
    }
    // The unsigned comparison also rejects a negative drop row, which turns into a very large
    // number.
    if (row == m_dropRow || static_cast<unsigned>(m_dropRow) >= static_cast<unsigned>(m_rows)) return;
    const RECT client = m_host ? m_host->ClientRect() : RECT{0, 0, 0, 0};
    // Scrolling comes before the rectangles are fetched, so that both describe the rows where they
    // now stand.
    if (y <= client.top + GetHeaderHeight()) VScroll(SB_LINEUP, 0);
    else if (y >= client.bottom) VScroll(SB_LINEDOWN, 0);
    RECT old = GetCellRect(m_dropRow, m_colOrder[0]);
    // One pixel more above and below the old drop row, so that a mark drawn on its edges is
    // repainted too.
    CRect strip(0, old.top - 1, m_totalColWidth, old.bottom + 1);
    if (m_host) m_host->InvalidateArea(&strip);
    const RECT now = GetCellRect(row, m_colOrder[0]);
    CRect fresh(0, now.top, m_totalColWidth, now.bottom);
    if (m_host) {
        m_host->InvalidateArea(&fresh);
        m_host->UpdateNow();
    }
    m_dropRow = row;
}

// ---- type-ahead ----

int CGridCore::IsTypeAheadKey(UINT key) { return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') ? 1 : 0; }

// Adds the key to the text typed so far, lets FindRowByPrefix look for it and selects the result.
// A key that is no letter or digit gives -1 and adds nothing, but still renews the time, so it
// prolongs the run of typing.
int CGridCore::FindRowByTyping(UINT key, int column) {
    TypeAhead& t = t_typeAhead;
    const DWORD now = GetTickCount();
    // A second without a key starts a new text. The unsigned subtraction stays right when the tick
    // counter wraps to 0.
    if (!t.started || now - t.last >= 1000) {
        t.typed.clear();
        t.sameLetter = 1;
    }
    t.started = true;
    t.last = now;
    if (!IsTypeAheadKey(key)) return -1;
    const char c = static_cast<char>(key);
    t.typed += c;
    if (t.sameLetter && c != t.typed[0]) t.sameLetter = 0;
    // Typing "A", "A" searches for "A" twice and so steps through the rows beginning with it. "A",
    // "B" searches for "AB", and the whole text is used from then on until the pause.
    const int row = FindRowByPrefix(t.sameLetter ? std::string(1, c) : t.typed, column);
    SelectRow(row, 1, -1, -1);
    return row;
}

// Searches from the row after the selected one to the end, then from the top: with row 3 of 6
// selected, the order is 4, 5, 0, 1, 2. Returns the selected row when nothing matches, and -1 when
// the column is out of range or no row is selected.
int CGridCore::FindRowByPrefix(const std::string& text, int column) const {
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols) || m_selKind != 1 ||
        static_cast<unsigned>(m_selRow) >= static_cast<unsigned>(m_rows))
        return -1;
    const int s = m_selRow;
    auto matches = [&](int r) {
        const std::string& cell = Cell(r, column).Text();
        return !cell.empty() && StartsWithNoCase(cell, text);
    };
    // With two or more characters the user is narrowing the search, so a current row that still
    // fits is kept. A single letter skips this test, or pressing it again would never move on.
    if (text.size() >= 2 && matches(s)) return s;
    for (int r = s + 1; r < m_rows; ++r)
        if (matches(r)) return r;
    for (int r = 0; r < s; ++r)
        if (matches(r)) return r;
    return s;
}

// Unlike FindRowByPrefix, this compares just the first character, with case, and selects the row
// itself. Without a match the current row is selected again.
int CGridCore::FindRowByChar(char c, int column) {
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols) || m_selKind != 1 ||
        static_cast<unsigned>(m_selRow) >= static_cast<unsigned>(m_rows))
        return -1;
    const int s = m_selRow;
    int found = s;
    auto matches = [&](int r) {
        const std::string& cell = Cell(r, column).Text();
        return !cell.empty() && cell[0] == c;
    };
    bool done = false;
    for (int r = s + 1; r < m_rows && !done; ++r)
        if (matches(r)) found = r, done = true;
    for (int r = 0; r < s && !done; ++r)
        if (matches(r)) found = r, done = true;
    SelectRow(found, 1, -1, -1);
    return found;
}

// ---- export ----

void CGridCore::PadText(std::string& text, int count, int left) {
    // A negative count comes from a text wider than its column. It leaves the text whole, where
    // the cast below would turn it into a huge length.
    if (count < 0) return;
    if (left) text.insert(0, static_cast<size_t>(count), ' ');
    else text.append(static_cast<size_t>(count), ' ');
}

// Appends one padded line per row to the list, preceded by a line of titles if asked for. The
// corners are display positions with the negative codes of SelectBlock, plus -3 for the matching
// corner of the current block. Returns 0 when there is nothing to give.
int CGridCore::GetBlockText(std::vector<std::string>* list, int r1, int c1, int r2, int c2, int header, int clear,
                            const std::string& separator) {
    // A grid without rows or columns has no cell to give (as SelectBlock refuses it).
    if (list == nullptr || m_rows == 0 || m_cols == 0 || r1 >= m_rows || r2 >= m_rows || c1 >= m_cols || c2 >= m_cols)
        return 0;
    const RECT client = m_host ? m_host->ClientRect() : RECT{0, 0, 0, 0};
    if (r1 < 0) r1 = r1 == -2 ? m_topRow : (r1 == -3 ? m_blockFirstRow : 0);
    if (c1 < 0) c1 = c1 == -2 ? m_leftCol : (c1 == -3 ? m_blockFirstCol : 0);
    if (r2 == -2) {
        int y = GetHeaderHeight();
        const int bar = HasHorzScrollBar() ? GetSystemMetrics(SM_CYHSCROLL) : 0;
        r2 = m_topRow;
        for (int p = m_topRow; p < m_rows && y + bar < client.bottom; ++p) r2 = p, y += RowStep(p);
    } else if (r2 < 0) {
        r2 = r2 == -3 ? m_blockLastRow : m_rows - 1;
    }
    if (c2 == -2) {
        int x = 0;
        const int bar = HasVertScrollBar() ? GetSystemMetrics(SM_CXVSCROLL) : 0;
        c2 = m_leftCol;
        for (int p = m_leftCol; p < m_cols && x + bar < client.right; ++p) c2 = p, x += ColumnStep(p);
    } else if (c2 < 0) {
        c2 = c2 == -3 ? m_blockLastCol : m_cols - 1;
    }
    // A corner is still negative here when -3 was asked for and no block exists. This is checked
    // before the list is cleared, so a refused call keeps the caller's lines.
    if (r1 < 0 || c1 < 0 || r2 < 0 || c2 < 0) return 0;
    // A block extended up or to the left has its corners reversed, so they are ordered before the
    // loops.
    if (r2 < r1) std::swap(r1, r2);
    if (c2 < c1) std::swap(c1, c2);
    if (clear) list->clear();
    // Indexed by the distance from c1, not by column. The title's length is included when a header
    // is written, so titles and cells line up.
    std::vector<int> widths;
    for (int k = c1; k <= c2; ++k) {
        const int col = m_colOrder[static_cast<size_t>(k)];
        int w = GetMaxTextWidth(col, -2);
        if (header) w = std::max(w, static_cast<int>(m_titles[static_cast<size_t>(col)].size()));
        widths.push_back(w);
    }
    auto centred = [](std::string text, int width) {
        const int d = width - static_cast<int>(text.size());
        if (d <= 0) return text;
        // The odd space goes to the left: "abc" in a width of 8 has 5 to fill, giving 2 on the
        // right and 3 on the left.
        PadText(text, d / 2, 0);
        PadText(text, d / 2 + d % 2, 1);
        return text;
    };
    if (header) {
        std::string line;
        for (int k = c1; k <= c2; ++k) {
            if (k > c1) line += separator;
            line += centred(m_titles[static_cast<size_t>(m_colOrder[static_cast<size_t>(k)])], widths[static_cast<size_t>(k - c1)]);
        }
        list->push_back(line);
    }
    for (int p = r1; p <= r2; ++p) {
        std::string line;
        for (int k = c1; k <= c2; ++k) {
            if (k > c1) line += separator;
            const GRIDCELL& c = Cell(m_rowOrder[static_cast<size_t>(p)], m_colOrder[static_cast<size_t>(k)]);
            const int w = widths[static_cast<size_t>(k - c1)];
            std::string text = c.Text();
            // Flag 2 centres and wins over flag 1, which pads on the left and so aligns right.
            // With neither, the text is aligned left.
            if (c.flags & 2) text = centred(text, w);
            else PadText(text, w - static_cast<int>(text.size()), (c.flags & 1) ? 1 : 0);
            line += text;
        }
        list->push_back(line);
    }
    return 1;
}

// Builds the whole text in memory, then writes it to the file or hands it over in clipText. A null
// name, or a file that can't be opened, selects the tab-separated clipboard form.
int CGridCore::ExportSelection(const char* fileName, int header, std::string* clipText) {
    if (m_blockLastRow < m_blockFirstRow) std::swap(m_blockFirstRow, m_blockLastRow);
    // Without a block there is nothing to write: an existing file is left as it was.
    if (m_blockFirstRow < 0 || m_blockFirstCol < 0 || m_blockLastRow < 0 || m_blockLastCol < 0 ||
        m_blockLastRow >= m_rows || m_blockFirstCol >= m_cols || m_blockLastCol >= m_cols)
        return 0;
    FILE* file = nullptr;
    if (fileName != nullptr) {
        file = std::fopen(fileName, "wb");
        if (file == nullptr && m_host)
            m_host->ShowMessage(std::string("Couldn't open file \"") + fileName +
                                "\".\nCopying content to clip board instead!");
    }
    const char separator = file ? ',' : '\t';
    std::string out;
    if (header) {
        for (int k = m_blockFirstCol; k <= m_blockLastCol; ++k) {
            const int col = m_colOrder[static_cast<size_t>(k)];
            // A width below 1 means a hidden column, which is left out of the titles and, by the
            // same test below, out of the cells.
            if (m_colWidths[static_cast<size_t>(col)] < 1) continue;
            out += CsvField(m_titles[static_cast<size_t>(col)], separator, file != nullptr);
            if (k != m_blockLastCol) out += separator;
        }
        out += '\n';
    }
    for (int j = m_blockFirstRow; j <= m_blockLastRow; ++j) {
        const int row = m_rowOrder[static_cast<size_t>(j)];
        if (m_rowHeights[static_cast<size_t>(row)] < 1) continue;
        for (int k = m_blockFirstCol; k <= m_blockLastCol; ++k) {
            const int col = m_colOrder[static_cast<size_t>(k)];
            if (m_colWidths[static_cast<size_t>(col)] < 1) continue;
            const GRIDCELL& c = Cell(row, col);
            // A cell inside the corners that lacks the block bit gives an empty field, so the
            // cells after it stay in their columns.
            if (c.flags & kBlockBit) out += CsvField(c.Text(), separator, file != nullptr);
            if (k != m_blockLastCol) out += separator;
        }
        if (j != m_blockLastRow) out += '\n';
    }
    if (file) {
        const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
        // Closing flushes what is still buffered, so a full disk may show only here. Success needs
        // both results.
        const bool closed = std::fclose(file) == 0;
        return written && closed ? 1 : 0;
    }
    if (clipText) *clipText = out;
    return 1;
}

// A field of an exported line, quoted so that a spreadsheet or a CSV reader gets the cell back
// whole. The host's texts are data, never formulas; the clipboard keeps the text as it is.
std::string CGridCore::CsvField(const std::string& cell, char separator, bool toFile) {
    // The leading apostrophe makes a spreadsheet take the cell as text. SplitCsvFields removes it
    // again, so the two must change together.
    const std::string text = toFile && LooksLikeFormula(cell) ? "'" + cell : cell;
    if (text.find_first_of(std::string{separator, '"', '\n', '\r'}) == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        // Quotes inside a quoted field are doubled: a"b,c becomes "a""b,c".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// The reverse of CsvField for one line. Even an empty line gives one field, and the count of
// separators is one less than the number of fields.
std::vector<std::string> CGridCore::SplitCsvFields(const std::string& line, char separator, int* separators) {
    std::vector<std::string> fields(1);
    int count = 0;
    bool quoted = false, fieldStart = true;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"') fields.back() += c;
            else if (i + 1 < line.size() && line[i + 1] == '"') fields.back() += '"', ++i;
            else quoted = false;
            continue;
        }
        // A quote opens a quoted field only at the field's start; elsewhere it is text.
        if (c == '"' && fieldStart) {
            quoted = true;
        } else if (c == separator) {
            fields.emplace_back();
            ++count;
        } else if (c != '\r' && c != '\n') {
            fields.back() += c;
        }
        fieldStart = c == separator;
    }
    // The apostrophe goes only when the rest looks like a formula: "'=A1" becomes "=A1", while
    // "'tis" and "'5" stay as they are.
    for (std::string& f : fields)
        if (f.size() > 1 && f[0] == '\'' && LooksLikeFormula(f.substr(1))) f.erase(0, 1);
    if (separators) *separators = count;
    return fields;
}

int CGridCore::CopyBlock() {
    std::string text;
    // Without a file name the fields are separated by tabs and get no apostrophe. The titles are
    // included, and without a block nothing reaches the clipboard.
    if (!ExportSelection(nullptr, 1, &text) || !m_host) return 0;
    return m_host->PutClipboardText(text) ? 1 : 0;
}

// ---- sorting ----

int CGridCore::CompareRows(int a, int b) const {
    // Tying every pair on a bad column makes the stable sort leave the order unchanged.
    if (static_cast<unsigned>(a) >= static_cast<unsigned>(m_rows) || static_cast<unsigned>(b) >= static_cast<unsigned>(m_rows) ||
        static_cast<unsigned>(m_sortColumn) >= static_cast<unsigned>(m_cols))
        return 0;
    // Rows without data and empty cells go last in both directions; among themselves they tie.
    if (!m_rowData.empty()) {
        const bool za = m_rowData[0][static_cast<size_t>(a)] == 0, zb = m_rowData[0][static_cast<size_t>(b)] == 0;
        if (za != zb) return za ? 1 : -1;
        if (za) return 0;
    }
    const std::string& ta = Cell(a, m_sortColumn).Text();
    const std::string& tb = Cell(b, m_sortColumn).Text();
    if (ta.empty() != tb.empty()) return ta.empty() ? 1 : -1;
    if (ta.empty()) return 0;
    int r = 0;
    // The column type selects the comparison: 1, 2 and 7 as floating-point numbers, 4 as dates, 5
    // as integers, the rest as text. In the numeric cases, text that doesn't start with a number
    // counts as 0.
    switch (m_colTypes[static_cast<size_t>(m_sortColumn)]) {
    case 1:
    case 2:
    case 7: {
        const double x = std::atof(ta.c_str()), y = std::atof(tb.c_str());
        // Not-a-number after every number, so the order stays a strict weak one.
        if (std::isnan(x) || std::isnan(y)) r = Order(std::isnan(x), std::isnan(y));
        else r = Order(x, y);
        break;
    }
    case 4: {
        std::string ka, kb;
        const bool da = DateKey(ta, ka), db = DateKey(tb, kb);
        // Texts that are no dates after the dates, by their text.
        if (da != db) return da ? -1 : 1;
        r = da ? Order(ka, kb) : Order(ta, tb);
        break;
    }
    case 5: r = Order(std::atoi(ta.c_str()), std::atoi(tb.c_str())); break;
    default: r = Order(ta, tb); break;
    }
    // Only this last result is turned for descending order. The early returns above bypass it,
    // which keeps empty cells last in both directions. Ties stay 0, so equal rows are not
    // reversed.
    return (m_sortDirection & 2) ? -r : r;
}

void CGridCore::SwapRows(std::vector<int>& order, int i, int j) {
    if (i != j) std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
}

// A stable sort on a strict weak order: rows with equal keys keep their order, and no
// comparison can send the sort out of the range.
void CGridCore::SortRange(std::vector<int>& order, int first, int last) {
    // Both ends are inclusive. An empty grid arrives with a last index of -1 and stops here.
    if (first < 0 || last >= static_cast<int>(order.size()) || first >= last) return;
    std::stable_sort(order.begin() + first, order.begin() + last + 1, [this](int a, int b) { return CompareRows(a, b) < 0; });
}

// Walks display positions from the given one, itself included, in the direction of step. Returns
// -1 when the edge is reached without a find and -2 for bad arguments, so callers test for a
// result of at least 0.
int CGridCore::FindEmptyCell(int column, int position, int step) const {
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols) ||
        static_cast<unsigned>(position) >= static_cast<unsigned>(m_rows) || (step != 1 && step != -1))
        return -2;
    for (int p = position; p >= 0 && p < m_rows; p += step)
        if (Cell(m_rowOrder[static_cast<size_t>(p)], column).Text().empty()) return p;
    return -1;
}

int CGridCore::FindNonEmptyCell(int column, int position, int step) const {
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols) ||
        static_cast<unsigned>(position) >= static_cast<unsigned>(m_rows) || (step != 1 && step != -1))
        return -2;
    for (int p = position; p >= 0 && p < m_rows; p += step)
        if (!Cell(m_rowOrder[static_cast<size_t>(p)], column).Text().empty()) return p;
    return -1;
}

// Empty cells in the column divide the rows into groups, and each is sorted within its own bounds.
// With position 3 empty among 0 to 6, positions 0 to 2 and 4 to 6 are sorted separately and the
// divider stays put. With selectedOnly, just one group is sorted.
void CGridCore::SortBlocks(int column, int selectedOnly, int flags) {
    m_sortColumn = column;
    m_sortDirection = flags & 3;
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols) || m_rows == 0) return;
    int start;
    if (selectedOnly) {
        if (static_cast<unsigned>(m_selRow) >= static_cast<unsigned>(m_rows)) return;
        // Looks upward for the divider above the selected row; without one the group begins at 0.
        // If the selected cell is itself empty, the group starts just below it.
        const int empty = FindEmptyCell(column, m_rowPos[static_cast<size_t>(m_selRow)], -1);
        start = empty >= 0 ? empty + 1 : 0;
    } else {
        start = FindNonEmptyCell(column, 0, 1);
    }
    while (start >= 0 && start < m_rows) {
        const int empty = FindEmptyCell(column, start, 1);
        const int end = empty >= 0 ? empty - 1 : m_rows - 1;
        SortRange(m_rowOrder, start, end);
        if (selectedOnly || end + 1 >= m_rows) break;
        // Skips a run of several dividers. A result of -1 ends the loop.
        start = FindNonEmptyCell(column, end + 1, 1);
    }
    // m_rowPos must follow the new m_rowOrder, since ExtendBlock and the selected group above find
    // a row's position through it.
    RebuildPositions();
    ++m_layoutGen;
    Repaint();
}

// The column and direction are stored first because CompareRows reads them from the fields. Flag
// 0x10 or Ctrl sorts every group, flag 8 or Shift only the selected one, and otherwise the whole
// grid is sorted as one range. Ctrl wins when both keys are down.
void CGridCore::SortByColumn(int column, int flags) {
    m_sortColumn = column;
    m_sortDirection = flags;
    // A negative key state means the key is held down.
    const bool ctrl = m_host && m_host->KeyState(VK_CONTROL) < 0;
    const bool shift = m_host && m_host->KeyState(VK_SHIFT) < 0;
    auto confirmed = [&] {
        if (m_marketWatchMode != 1 || !m_host) return true;
        const std::string title =
            static_cast<unsigned>(column) < static_cast<unsigned>(m_cols) ? m_titles[static_cast<size_t>(column)] : "";
        return m_host->AskYesNo("Do you want to sort the Marketwatch on " + title + " column ?") == 1;
    };
    if ((flags & 0x10) || ctrl) {
        if (confirmed()) SortBlocks(column, 0, flags);
        return;
    }
    if ((flags & 8) || shift) {
        if (confirmed()) SortBlocks(column, 1, flags);
        return;
    }
    if (!confirmed()) return;
    SortRange(m_rowOrder, 0, m_rows - 1);
    RebuildPositions();
    ++m_layoutGen;
    Repaint();
}

void CGridCore::SortFromHeader(int column) {
    // A repeated choice of the same column turns the direction; another column starts ascending
    // and is selected as well. The comparison must come before SortByColumn, which overwrites
    // m_sortColumn.
    if (column == m_sortColumn) {
        SortByColumn(column, (m_sortDirection & 2) ? 1 : 2);
    } else {
        SortByColumn(column, 1);
        SelectColumn(column, 1);
    }
}

// ---- header menu ----

std::vector<CGridCore::MenuEntry> CGridCore::HeaderMenuEntries() const {
    std::vector<MenuEntry> items;
    // At most 20 columns are listed, because their ids run from 50 to 69 and the fixed commands
    // begin at 70.
    const int count = std::min(m_cols, 20);
    for (int p = 0; p < count; ++p) {
        char mnemonic[16];
        // Positions 0 to 8 get the keys 1 to 9, position 9 gets 0, and 10 to 19 get A to J.
        if (p < 9) std::snprintf(mnemonic, sizeof(mnemonic), "&%d   ", p + 1);
        else if (p == 9) std::snprintf(mnemonic, sizeof(mnemonic), "1&0 ");
        else std::snprintf(mnemonic, sizeof(mnemonic), "&%c   ", 'A' + p - 10);
        const int col = m_colOrder[static_cast<size_t>(p)];
        items.push_back({mnemonic + m_titles[static_cast<size_t>(col)], static_cast<UINT>(50 + p),
                         m_colWidths[static_cast<size_t>(col)] > 0});
    }
    if (m_fitMenu) items.push_back({"Si&ze Columns to Fit Data", 70, false});
    items.push_back({count == m_cols ? "Customize..." : "&More...", 71, false});
    if (m_freezeMenu) items.push_back({IsFrozen() ? "Unfreeze Column..." : "Freeze Column...", 72, false});
    return items;
}

// Turns the id back into a display position, as HeaderMenuEntries numbered it, and toggles that
// column if the host agrees.
void CGridCore::OnColumnMenu(UINT id) {
    const int position = static_cast<int>(id) - 50;
    if (position < 0 || position >= m_cols || position >= 20 || !IsColumnAdjustable(position)) return;
    const int col = m_colOrder[static_cast<size_t>(position)];
    if (AskShowHideColumn(col) != 1) return;
    ShowColumn(col, m_colWidths[static_cast<size_t>(col)] < 1);
}

int CGridCore::AskShowHideColumn(int column) {
    // A host that hasn't asked for this notification can't refuse, so the change is allowed.
    // Otherwise only an answer of 1 permits it.
    if (!NotifyOn(GN_COLUMNMENU)) return 1;
    return Notify(GN_COLUMNMENU, -1, column, 0, 0) == 1 ? 1 : 0;
}

void CGridCore::ShowColumn(int column, bool show) {
    if (static_cast<unsigned>(column) >= static_cast<unsigned>(m_cols)) return;
    if (show) SetColumnWidth(column, GetMaxTextWidth(column, 2) + 4, 1);
    else SetColumnWidth(column, -LineV(), 1);
}

void CGridCore::OnFitColumns() {
    HScroll(SB_LEFT, 0);
    for (int c = 0; c < m_cols; ++c) {
        const int w = GetMaxTextWidth(c, 2);
        // Each column gets its width from its text alone, whatever it was before, so a hidden
        // column with text appears and one without text is hidden.
        SetColumnWidth(c, w < 1 ? -LineV() : w + 4, 1);
    }
    Repaint();
}

// Returns 1 when the id belongs to the header menu, even if the command then changed nothing, and
// 0 for any other id.
int CGridCore::HeaderMenuCommand(UINT id) {
    if (id >= 50 && id <= 69) OnColumnMenu(id);
    else if (id == 70) OnFitColumns();
    else if (id == 71) RunCustomize(false);
    else if (id == 72) {
        if (IsFrozen()) UnfreezeColumns();
        else RunCustomize(true);
    } else {
        return 0;
    }
    return 1;
}
