// The grid's core: the cell table, the geometry of rows and columns by index and by display
// position, freezing, change marks, layout strings, painting and the notification record, as
// plain C++ that runs without a screen. Everything that touches a window (telling the owner,
// invalidating, scroll bars, the header control, measuring text) goes through IGridHost; the
// widget (CGridCtrl) is one host, tests bring their own.
//
// Rows and columns have an index (their place in the cell table, which never changes when the
// display order does) and a display position (where they are shown); each operation says which it
// takes. Cells are stored by row index, each row one compact array, so a write finds its cell in
// constant time, and only the cell's rectangle is invalidated. Change marks are kept in a list of
// marked cells, so a decay step costs what is marked, not the whole table.
#pragma once

#include <climits>
#include <cstdlib>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dc.h"
#include "platform/gdi.h"
#include "platform/geometry.h"
#include "platform/winuser.h"

class CGridTextPainter;
class CWidgetWnd;

// Option word bits.
inline constexpr UINT GO_AUTOUPDATE = 0x1;
inline constexpr UINT GO_HEADERVISIBLE = 0x2;
inline constexpr UINT GO_HEADERENABLED = 0x4;
inline constexpr UINT GO_HEADERDRAG = 0x8;
inline constexpr UINT GO_RESERVED10 = 0x10;
inline constexpr UINT GO_SHOWSELECTION = 0x20;
inline constexpr UINT GO_OWNSELCOLORS = 0x40;
inline constexpr UINT GO_HORZLINES = 0x80;
inline constexpr UINT GO_VERTLINES = 0x100;
inline constexpr UINT GO_WRAPAROUND = 0x200;
inline constexpr UINT GO_KEEPSELECTION = 0x400;
inline constexpr UINT GO_BLOCKSELECTION = 0x800;
inline constexpr UINT GO_HOVER = 0x200000;
inline constexpr UINT GO_NOTIFYRESERVED = 0x10000000;
inline constexpr UINT GO_SCROLLING = 0x40000000;
inline constexpr UINT GO_ROWDRAG = 0x80000000;

// Notification codes of GRIDNOTIFY.
enum : UINT {
    GN_LBUTTONDOWN = 1, GN_LBUTTONUP, GN_RBUTTONDOWN, GN_RBUTTONUP, GN_LDBLCLK, GN_RDBLCLK, GN_KEYDOWN, GN_KEYUP,
    GN_MOUSEMOVE, GN_HOVER, GN_HEADERCHANGE, GN_DIVIDERDBLCLK, GN_HEADERCLICK, GN_HEADERDBLCLK, GN_HEADERDRAGEND,
    GN_HEADERRCLICK, GN_EDITOR, GN_SELCHANGE, GN_BEGINEDIT, GN_ENDEDIT, GN_SCROLL, GN_TOOLTIP, GN_COLUMNMENU,
    GN_HEADERBEGINTRACK, GN_AFTERPAINT
};

// Posted to the owner on a header divider double-click while the parent does the scrolling.
inline constexpr UINT WM_GRID_DIVIDER_DBLCLK = WM_USER + 150;
inline constexpr UINT GRID_HEADER_ID = 1001;

// The creation record; the grid copies what it keeps.
struct GRIDCREATE {
    const RECT* rect = nullptr;
    CWidgetWnd* parent = nullptr;
    UINT id = 0;
    DWORD style = 0;
    int32_t rows = 0;
    int32_t columns = 0;
    CFont* font = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF markTextColor = RGB(0, 0, 0);
    COLORREF markBkColor = RGB(255, 255, 255);
    std::string defaultText;
    UINT options = 0;
};

// One cell. Flag byte: bit 0 right-aligned, bit 1 centred, bit 7 in the block selection. Colour
// byte: low nibble the marked-background entry, high nibble the marked-text entry.
// The text is reached only through Text() and SetText(): the numbers read from it are kept with
// it (a busy watch compares each new value with the shown one many times between two writes), and
// a write that went round SetText would leave them stale.
struct GRIDCELL {
    explicit GRIDCELL(std::string initial = std::string()) : text(std::move(initial)) {}
    const std::string& Text() const { return text; }
    void SetText(std::string value) {
        text = std::move(value);
        parsed = 0;
    }
    // A text whose number the writer knows (what atof reads of it): the readers take it unread.
    void SetText(std::string value, double known) {
        text = std::move(value);
        number = known;
        parsed = kParsedNumber;
    }
    // An integer's text: atof and atol read the integer itself.
    void SetText(std::string value, long known) {
        text = std::move(value);
        number = static_cast<double>(known);
        whole = known;
        parsed = kParsedNumber | kParsedWhole;
    }
    // The same, the text copied into the cell's own room (a row fill writes from its buffer); a
    // text the cell already holds is left in place.
    void AssignText(std::string_view value) {
        if (text != value) text.assign(value.data(), value.size());
        parsed = 0;
    }
    void AssignText(std::string_view value, double known) {
        if (text != value) text.assign(value.data(), value.size());
        number = known;
        parsed = kParsedNumber;
    }
    void AssignText(std::string_view value, long known) {
        if (text != value) text.assign(value.data(), value.size());
        number = static_cast<double>(known);
        whole = known;
        parsed = kParsedNumber | kParsedWhole;
    }
    // The text read as atof and atol read it, parsed at the first call after each write.
    double Number() const {
        if (!(parsed & kParsedNumber)) {
            number = std::atof(text.c_str());
            parsed |= kParsedNumber;
        }
        return number;
    }
    long Whole() const {
        if (!(parsed & kParsedWhole)) {
            whole = std::atol(text.c_str());
            parsed |= kParsedWhole;
        }
        return whole;
    }

    uint8_t flags = 0;
    uint8_t colors = 0;
    uint8_t mark = 0;  // change-mark countdown, 0 = not marked
    uint8_t listed = 0;  // in the list of marked cells

private:
    static constexpr uint8_t kParsedNumber = 1, kParsedWhole = 2;
    std::string text;
    mutable double number = 0;
    mutable long whole = 0;
    mutable uint8_t parsed = 0;
};

// A row's cells staged for one write (CGridCore::FillRow): each as the setter of the same name
// writes it, a later staging of a column replacing the earlier one. Numbers are formatted only
// when the row is written, so a value staged and then replaced costs nothing. Kept by its owner
// between rows: the slots keep their room.
class CGridRowFill {
public:
    void SetText(int column, std::string_view text);
    // SetItemInt's and SetItemLong's text of a signed value.
    void SetInt(int column, long value);
    // SetItemDouble's text; precision as SetItemDouble takes it (-1 the row's attribute 3).
    void SetDouble(int column, double value, int precision = -1);

private:
    friend class CGridCore;
    enum Kind : uint8_t { kNone, kText, kWhole, kFixed };
    struct Slot {
        Kind kind = kNone;
        int precision = 0;
        long whole = 0;
        double value = 0;
        std::string text;
    };
    Slot& Stage(int column, Kind kind);
    std::vector<Slot> m_slots;  // by column
    std::vector<int> m_staged;  // the columns staged, each once
};

struct GRIDNOTIFY {
    NMHDR hdr{};
    int32_t row = 0;
    int32_t column = 0;
    int32_t value = 0;
    LPARAM extra = 0;  // a key code, an editor's code, or an address (pointer-sized)
};

// Queued cell drawings of batch mode.
struct GCCELL {
    int32_t row;
    int32_t column;
};
struct GCRECT {
    int32_t row;
    int32_t column;
    RECT rect;
};

// What the core needs of its window.
class IGridHost {
public:
    virtual ~IGridHost() = default;
    virtual HWND GridHandle() const = 0;
    // Sends WM_NOTIFY with the record to the owner; the owner's answer.
    virtual LRESULT SendNotify(GRIDNOTIFY* note) = 0;
    virtual void PostToOwner(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    virtual RECT ClientRect() const = 0;
    // null: the whole client area.
    virtual void InvalidateArea(const RECT* rect) = 0;
    // A batch's rectangles, invalidated together: one repaint request for all of them.
    virtual void InvalidateAreas(const std::vector<RECT>& rects) {
        for (const RECT& r : rects) InvalidateArea(&r);
    }
    virtual void UpdateNow() = 0;
    // Draws one cell at once (the cell setters with auto update, queue flushes, decay).
    virtual void DrawCell(int row, int column, const RECT& rect) = 0;
    virtual int TextWidth(const std::string& text, const CFont* font) = 0;
    // bar 0 horizontal, 1 vertical.
    virtual void ShowBar(int bar, bool show) = 0;
    virtual void SetBarRange(int bar, int min, int max, int page) = 0;
    virtual void SetBarPos(int bar, int pos) = 0;
    // The header control's mirror of the columns.
    virtual void HeaderInsertItem(int index, int width, const std::string& title) = 0;
    virtual void HeaderDeleteItem(int index) = 0;
    virtual void HeaderSetItemWidth(int index, int width) = 0;
    virtual void HeaderSetTitle(int index, const std::string& title) = 0;
    virtual void HeaderSetOrder(const std::vector<int>& order) = 0;
    // The header's own order (after the user dragged an item); empty: as the grid's.
    virtual std::vector<int> HeaderOrder() const = 0;
    virtual void PlaceHeader(const RECT& rect) = 0;
    virtual void HeaderShow(bool show) = 0;
    virtual void HeaderEnableDrag(bool) {}
    virtual bool PutClipboardText(const std::string&) { return false; }
    virtual void StartTimer(UINT, UINT) {}
    virtual void StopTimer(UINT) {}
    // Input: the focus, the mouse capture, the state of a key (negative while down), and a
    // scroll request the grid posts to itself (the wheel).
    virtual void FocusGrid() {}
    virtual void CaptureMouse(bool) {}
    virtual SHORT KeyState(int) const { return 0; }
    virtual void PostToSelf(UINT, WPARAM, LPARAM) {}
    // A box with OK (the file export's failure) and a Yes/No question (1 = Yes).
    virtual void ShowMessage(const std::string&) {}
    virtual int AskYesNo(const std::string&) { return 1; }
};

class CGridCore {
public:
    explicit CGridCore(const GRIDCREATE& create);
    virtual ~CGridCore();
    CGridCore(const CGridCore&) = delete;
    CGridCore& operator=(const CGridCore&) = delete;

    void SetHost(IGridHost* host) { m_host = host; }
    UINT GetControlId() const { return m_id; }

    // ---- model ----
    int GetRowCount() const { return m_rows; }
    int GetColumnCount() const { return m_cols; }
    int SetRowCount(int n);
    int SetColumnCount(int n);
    int SetColumnType(int column, UINT type);
    int GetColumnType(int column) const;
    int SetRowDataCount(int n);
    int GetRowDataCount() const { return static_cast<int>(m_rowData.size()); }
    int32_t SetRowData(int row, int32_t value, int attribute);
    int32_t GetRowData(int row, int attribute) const;
    int FindRowByData(int32_t value, int start, int attribute) const;
    int SetRowSpanColumn(int row, int column);
    int GetRowSpanColumn(int row) const;
    int AddKeyColumn(int column);
    int RemoveKeyColumn(int column);
    void BuildRowKeyMap();
    int FindRowByKey(const std::string& key) const;
    std::string GetDefaultText() const { return m_defaultText; }
    CFont* GetGridFont() const { return m_font; }
    CFont* SetGridFont(CFont* font);
    GRIDNOTIFY* GetNotifyInfo() { return &m_notify; }
    int GetTextWidth(const std::string& text);

    // ---- cells ----
    int SetItemText(int row, int column, const std::string& text, int mark = 0);
    // text formatted from number, which must be what atof reads of text: GetItemDouble returns it
    // without reading the text again (a feed reads every price it rewrites).
    int SetItemNumberText(int row, int column, const std::string& text, double number, int mark = 0);
    int SetItemChar(int row, int column, char c, int mark = 0);
    int SetItemShort(int row, int column, int16_t value, int mark = 0);
    int SetItemShort(int row, int column, uint16_t value, int mark = 0);
    int SetItemInt(int row, int column, int32_t value, int mark = 0);
    int SetItemInt(int row, int column, uint32_t value, int mark = 0);
    int SetItemLong(int row, int column, long value, int mark = 0);
    int SetItemLong(int row, int column, unsigned long value, int mark = 0);
    int SetItemDouble(int row, int column, double value, int mark = 0, int precision = -1);
    // What GetItemDouble reads of a cell of the row after SetItemDouble wrote value with precision.
    double ShownDouble(int row, double value, int precision = -1) const;
    std::string GetItemText(int row, int column) const;
    // Whether the cell shows exactly text (a cell out of range shows ""), without copying it.
    bool ItemTextIs(int row, int column, std::string_view text) const;
    int GetItemChar(int row, int column, char* out) const;
    int GetItemShort(int row, int column, int16_t* out) const;
    int GetItemShort(int row, int column, uint16_t* out) const;
    int GetItemInt(int row, int column, int32_t* out) const;
    int GetItemInt(int row, int column, uint32_t* out) const;
    int GetItemLong(int row, int column, long* out) const;
    int GetItemLong(int row, int column, unsigned long* out) const;
    int GetItemDouble(int row, int column, double* out) const;
    // Writes the staged cells of the row in one pass, as their setters would without a mark: each
    // text stored once, the row's write stamp moved once, the cells queued or drawn; the fill is
    // left empty. The count of cells written (0 with the row out of range).
    int FillRow(int row, CGridRowFill& fill);
    // The row's stamp of writes: a new value with every write of one of its cells' texts (by any
    // setter, a row fill, a default text, a saved row edit), never one that this or another grid
    // gave before. A reader that keeps numbers of its cells beside them knows them current while
    // it stands.
    // 0 out of range.
    uint64_t RowWrites(int row) const {
        return static_cast<unsigned>(row) < static_cast<unsigned>(m_rows) ? m_rowWrites[static_cast<size_t>(row)] : 0;
    }
    std::string SetDefaultText(const std::string& text, int index, int flags);

    int SetItemAlign(int row, int column, int align);
    int GetItemAlign(int row, int column) const;
    int SetRangeAlign(int index, int align, int flags);

    void SetMarkColors(COLORREF text, COLORREF back, int index, COLORREF* oldText = nullptr, COLORREF* oldBack = nullptr);
    COLORREF SetRangeTextColor(COLORREF color, int index, int rowOrColumn, int flags);
    COLORREF SetRangeBkColor(COLORREF color, int index, int rowOrColumn, int flags);
    COLORREF SetItemTextColorIndex(int row, int column, int index);
    COLORREF SetItemBkColorIndex(int row, int column, int index);
    int SetItemColorIndex(int row, int column, int index);
    COLORREF GetItemMarkTextColor(int row, int column) const;
    COLORREF GetItemMarkBkColor(int row, int column) const;
    COLORREF GetMarkTextColor(int entry) const;
    COLORREF GetMarkBkColor(int entry) const;
    void GetMarkColors(COLORREF* text, COLORREF* back, int entry) const;

    COLORREF SetTextColor(COLORREF color, int index = -1, int flags = 3);
    COLORREF SetBkColor(COLORREF color, int index = -1, int flags = 3);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF GetBkColor() const { return m_bkColor; }
    COLORREF SetItemTextColor(int row, int column, COLORREF color);
    COLORREF SetItemBkColor(int row, int column, COLORREF color);
    COLORREF GetItemTextColor(int row, int column) const;
    COLORREF GetItemBkColor(int row, int column) const;
    COLORREF SetBlockTextColor(COLORREF color);
    COLORREF SetBlockBkColor(COLORREF color);
    COLORREF GetBlockTextColor() const { return m_blockTextColor; }
    COLORREF GetBlockBkColor() const { return m_blockBkColor; }
    COLORREF SetColumnTextColor(int position, COLORREF color);
    COLORREF SetColumnBkColor(int position, COLORREF color);
    int SetColumnMargins(int column, int left, int right);
    int GetColumnMargins(int column, int* left, int* right) const;

    int SetHighlightTicks(int ticks);
    int GetHighlightTicks() const { return m_highlightTicks; }
    int SetItemMark(int row, int column, int flag);
    int SetItemMarkCount(int row, int column, int count);
    int GetItemMark(int row, int column) const;
    int IsItemMarked(int row, int column) const;
    void DecayChangeMarks();
    // Cells whose mark is running (the decay step's work).
    size_t GetMarkedCellCount() const { return m_marked.size(); }

    int SetAutoUpdate(int flag);
    int GetAutoUpdate() const { return m_optAutoUpdate; }
    int SetBatchPaint(int on, int limit = 200);
    int GetBatchPaint() const { return m_batch; }
    int QueueCellRect(int row, int column, const RECT& rect);
    int QueueCell(int row, int column);
    void FlushRectQueue();
    void FlushCellQueue();
    // Invalidates the cells' rectangles, those that touch top to bottom joined into one.
    void InvalidateJoined(std::vector<RECT>& rects);

    // ---- rows and columns ----
    int SetColumnWidth(int column, int width, int updateHeader = 1);
    int SetColumnWidthQuiet(int column, int width, int updateHeader = 1);
    int GetColumnWidth(int column) const;
    int SetRowHeight(int row, int height);
    int GetRowHeight(int row) const;
    std::string SetColumnTitle(int column, const std::string& title);
    std::string GetColumnTitle(int column) const;
    int GetMaxTextWidth(int index, int flags);

    int MoveColumn(int column, int position);
    int MoveColumnQuiet(int column, int position);
    int MoveRow(int row, int position);
    const int* GetColumnOrder() const { return m_colOrder.data(); }
    const int* GetRowOrder() const { return m_rowOrder.data(); }
    const std::vector<int>& GetColumnOrderArray() const { return m_colOrder; }
    const std::vector<int>& GetRowOrderArray() const { return m_rowOrder; }
    // Moves with every change of the rows' count, display order or data: a reader that indexes the
    // rows by their data keeps its index while this stays.
    uint64_t RowsGeneration() const { return (static_cast<uint64_t>(m_layoutGen) << 32) | m_rowDataGen; }
    int GetColumnDisplayIndex(int column) const;
    int GetRowDisplayIndex(int row) const;
    int GetTopRow() const { return m_topRow; }
    int GetLeftColumn() const { return m_leftCol; }
    int GetTopRowIndex() const;
    int GetLeftColumnIndex() const;

    int CanFreezeColumns(int count) const;
    void FreezeColumns(int position);
    void UnfreezeColumns();
    int IsFrozen() const { return m_frozenBoundary != 0 ? 1 : 0; }
    int GetFrozenBoundaryColumn() const { return m_frozenBoundary; }
    int GetFrozenWidth() const { return m_frozenWidth; }
    int IsColumnAdjustable(int position) const;
    int CanMoveColumn(int from, int to) const;
    COLORREF GetFreezeLineColor() const { return m_freezeLineColor; }
    CGridCore* SetFreezeLineColor(COLORREF color);
    // Horizontal scrolling of a frozen grid by one column: parks the first scrollable column (its
    // width saved, so it takes no room) or gives the last parked one its width back. 1 when a
    // column moved.
    int ParkNextColumn();
    int RestoreParkedColumn();

    int HitTest(int x, int y, int* row, int* column, int* right, int* bottom, int update = 0);
    RECT GetCellRect(int row, int column, int invalidate = 0);
    RECT GetVisibleCellRect(int row, int column, int invalidate = 0);
    RECT GetRowRect(int row, int invalidate = 0);
    RECT GetColumnRect(int column, int invalidate = 0);
    int IsRowVisible(int row) const;
    int IsColumnVisible(int column) const;
    int IsCellVisible(int row, int column) const { return IsRowVisible(row) && IsColumnVisible(column); }
    int GetVisibleRowCount(int* cutOff = nullptr) const;

    void UpdateScrollBars();
    int HasVertScrollBar() const { return (m_scrollBars & 1) ? 1 : 0; }
    int HasHorzScrollBar() const { return (m_scrollBars & 2) ? 1 : 0; }
    void ShowGridScrollBar(int bar, int show);
    int GetVertScrollMax() const { return m_vScrollMax; }
    int GetHorzScrollMax() const { return m_hScrollMax; }
    void PositionHeader();
    int GetHeaderHeight() const { return m_headerVisible ? m_headerHeight : 0; }
    int IsHeaderVisible() const { return m_headerVisible ? 1 : 0; }
    int ShowHeader(int show);

    void GetColumnLayout(std::string& out) const;
    void GetRowLayout(std::string& out) const;
    int SetColumnLayout(const std::string& text);
    int SetColumnLayoutQuiet(const std::string& text);
    int SetRowLayout(const std::string& text);

    // What the grid does with its header's notifications (HDN_ and NM_ codes); the result says
    // whether the grid handled it (1), left it to the header (0).
    // itemWidth: the header item's new width (HDN_ITEMCHANGED), INT_MIN when it cannot be read.
    int OnHeaderNotify(UINT code, int item, int button, int itemWidth = INT_MIN);
    // Gives the header control its items (the grid's creation); right: the header's right edge.
    void CreateHeaderItems(int right);

    // ---- painting ----
    // The full repaint of what lies in clip (client coordinates), in the order the grid draws.
    void Paint(CDC& dc, const RECT& clip);
    // The same for damage spread over several rectangles (cells changed here and there).
    void Paint(CDC& dc, const std::vector<RECT>& damage);
    int SetHorzGridLines(int flag);
    int SetVertGridLines(int flag);
    int SetHorzLineWidth(int width);
    int SetVertLineWidth(int width);
    int GetHorzLineWidth() const { return m_hLineWidth; }
    int GetVertLineWidth() const { return m_vLineWidth; }
    COLORREF SetGridLineColor(COLORREF color, int repaint = 1);
    COLORREF GetGridLineColor() const { return m_gridLineColor; }
    COLORREF SetSelectionBkColor(COLORREF color);
    COLORREF SetSelectionTextColor(COLORREF color);
    COLORREF GetSelectionBkColor() const { return m_selBkColor; }
    COLORREF GetSelectionTextColor() const { return m_selTextColor; }
    int EnableSelection(int flag);
    int SetOwnSelectionColors(int flag);
    int EnableBlockSelection(int flag);
    int GetFreezeLineX() const { return m_freezeLineX; }
    int GetRowsEndY() const { return m_rowsEndY; }

    // ---- switches ----
    int SetHeaderDrag(int flag);
    int GetHeaderDrag() const { return m_optHeaderDrag; }
    int SetRowDrag(int flag);
    int GetRowDrag() const { return m_optRowDrag ? 1 : 0; }
    int SetWrapAround(int flag) { return Swap(m_optWrap, flag); }
    int GetWrapAround() const { return m_optWrap; }
    int SetScrolling(int flag);
    int GetScrolling() const { return m_optScrolling; }
    int SetFocusOnClick(int flag) { return Swap(m_focusOnClick, flag); }
    int GetFocusOnClick() const { return m_focusOnClick; }
    int SetHeaderFitColumns(int flag);
    int GetHeaderFitColumns() const { return m_headerFitsColumns; }
    CGridCore* SetNoDividerMessage(int flag);
    int GetNoDividerMessage() const { return m_noParentScrolling; }
    CGridCore* EnableFreezeMenu(int flag);
    int GetFreezeMenu() const { return m_freezeMenu; }
    int SetMarketWatchMode(int flag) { return Swap(m_marketWatchMode, flag); }
    int GetMarketWatchMode() const { return m_marketWatchMode; }

    int SetNotifyLButtonDown(int f) { return Swap(m_notifyCode[GN_LBUTTONDOWN], f); }
    int SetNotifyLButtonUp(int f) { return Swap(m_notifyCode[GN_LBUTTONUP], f); }
    int SetNotifyRButtonDown(int f) { return Swap(m_notifyCode[GN_RBUTTONDOWN], f); }
    int SetNotifyRButtonUp(int f) { return Swap(m_notifyCode[GN_RBUTTONUP], f); }
    int SetNotifyLDblClk(int f) { return Swap(m_notifyCode[GN_LDBLCLK], f); }
    int SetNotifyRDblClk(int f) { return Swap(m_notifyCode[GN_RDBLCLK], f); }
    int SetNotifyKeyDown(int f) { return Swap(m_notifyCode[GN_KEYDOWN], f); }
    int SetNotifyKeyUp(int f) { return Swap(m_notifyCode[GN_KEYUP], f); }
    int SetNotifyMouseMove(int f) { return Swap(m_notifyCode[GN_MOUSEMOVE], f); }
    int SetNotifyHeaderChange(int f) { return Swap(m_notifyCode[GN_HEADERCHANGE], f); }
    int SetNotifyDividerDblClk(int f) { return Swap(m_notifyCode[GN_DIVIDERDBLCLK], f); }
    int SetNotifyHeaderClick(int f) { return Swap(m_notifyCode[GN_HEADERCLICK], f); }
    int SetNotifyHeaderDblClk(int f) { return Swap(m_notifyCode[GN_HEADERDBLCLK], f); }
    int SetNotifyHeaderDragEnd(int f) { return Swap(m_notifyCode[GN_HEADERDRAGEND], f); }
    int SetNotifyHeaderRClick(int f) { return Swap(m_notifyCode[GN_HEADERRCLICK], f); }
    int SetNotifyReserved(int f) { return Swap(m_optNotifyReserved, f); }
    int SetNotifySelChange(int f) { return Swap(m_notifyCode[GN_SELCHANGE], f); }
    int SetNotifyBeginEdit(int f) { return Swap(m_notifyCode[GN_BEGINEDIT], f); }
    int SetNotifyEndEdit(int f) { return Swap(m_notifyCode[GN_ENDEDIT], f); }
    int SetNotifyScroll(int f) { return Swap(m_notifyCode[GN_SCROLL], f); }
    int SetNotifyToolTip(int f) { return Swap(m_notifyCode[GN_TOOLTIP], f); }
    int SetNotifyColumnMenu(int f) { return Swap(m_notifyCode[GN_COLUMNMENU], f); }
    int SetNotifyAfterPaint(int f) { return Swap(m_notifyCode[GN_AFTERPAINT], f); }
    int GetNotifyLButtonDown() const { return m_notifyCode[GN_LBUTTONDOWN]; }
    int GetNotifyLButtonUp() const { return m_notifyCode[GN_LBUTTONUP]; }
    int GetNotifyRButtonDown() const { return m_notifyCode[GN_RBUTTONDOWN]; }
    int GetNotifyRButtonUp() const { return m_notifyCode[GN_RBUTTONUP]; }
    int GetNotifyLDblClk() const { return m_notifyCode[GN_LDBLCLK]; }
    int GetNotifyRDblClk() const { return m_notifyCode[GN_RDBLCLK]; }
    int GetNotifyKeyDown() const { return m_notifyCode[GN_KEYDOWN]; }
    int GetNotifyKeyUp() const { return m_notifyCode[GN_KEYUP]; }
    int GetNotifyMouseMove() const { return m_notifyCode[GN_MOUSEMOVE]; }
    int GetNotifyHover() const { return m_notifyCode[GN_HOVER]; }
    int SetNotifyHover(int f) { return Swap(m_notifyCode[GN_HOVER], f); }
    int GetNotifyHeaderChange() const { return m_notifyCode[GN_HEADERCHANGE]; }
    int GetNotifyDividerDblClk() const { return m_notifyCode[GN_DIVIDERDBLCLK]; }
    int GetNotifyHeaderClick() const { return m_notifyCode[GN_HEADERCLICK]; }
    int GetNotifyHeaderDblClk() const { return m_notifyCode[GN_HEADERDBLCLK]; }
    int GetNotifyHeaderDragEnd() const { return m_notifyCode[GN_HEADERDRAGEND]; }
    int GetNotifyHeaderRClick() const { return m_notifyCode[GN_HEADERRCLICK]; }
    int GetNotifyReserved() const { return m_optNotifyReserved; }
    int GetNotifySelChange() const { return m_notifyCode[GN_SELCHANGE]; }
    int GetNotifyBeginEdit() const { return m_notifyCode[GN_BEGINEDIT]; }
    int GetNotifyEndEdit() const { return m_notifyCode[GN_ENDEDIT]; }
    int GetNotifyScroll() const { return m_notifyCode[GN_SCROLL]; }
    int GetNotifyToolTip() const { return m_notifyCode[GN_TOOLTIP]; }
    int GetNotifyColumnMenu() const { return m_notifyCode[GN_COLUMNMENU]; }

    int GetHeaderEnabled() const { return m_optHeaderEnabled; }
    int IsSelectionEnabled() const { return m_optShowSelection; }
    int GetOwnSelectionColors() const { return m_optOwnSelColors; }
    int HasHorzGridLines() const { return m_optHorzLines; }
    int HasVertGridLines() const { return m_optVertLines; }
    int GetKeepSelection() const { return m_optKeepSelection; }
    int IsBlockSelectionEnabled() const { return m_optBlockSelection; }
    int GetColumnKeys() const { return m_columnKeys; }
    int GetFitMenu() const { return m_fitMenu; }
    int IsBalloonTipEnabled() const { return m_balloonTips; }
    int GetSelectedRow() const { return m_selRow; }
    int GetSelectedColumn() const { return m_selCol; }
    int GetSelectionKind() const { return m_selKind; }
    RECT GetSelectionRect() const { return m_selRect; }

    // ---- selection, mouse and keyboard ----
    int SelectRow(int row, int scroll = 1, int firstColumn = -1, int lastColumn = -1);
    int SelectColumn(int column, int scroll = 1);
    int SetHighlightColumnRange(int firstColumn, int lastColumn);
    int CentreRow(int row);
    int SetColumnKeys(int flag) { return Swap(m_columnKeys, flag); }
    int SetKeepSelection(int flag) { return Swap(m_optKeepSelection, flag); }
    // A button press or double-click (codes 1, 3, 5, 6) at a client point with MK_ key flags.
    void MouseButtonDown(UINT code, UINT keys, int x, int y);
    void LeftButtonUp(UINT keys, int x, int y);
    void RightButtonUp(UINT keys, int x, int y);
    void MouseMoved(UINT keys, int x, int y);
    LRESULT MouseHovered(UINT keys, int x, int y);
    // 1 when the grid handled the key (the owner did not refuse it).
    int KeyPressed(UINT vk, UINT flags);
    void KeyReleased(UINT vk, UINT flags);
    // The text the grid's tooltip shows for a client point or a header item (item >= 0); 0: none.
    int ToolTipText(int headerItem, int x, int y, std::string& text);

    // ---- scrolling ----
    void VScroll(UINT request, int thumb);
    // ownBar: the request came from the grid's own scroll bar.
    void HScroll(UINT request, int thumb, bool ownBar = false);
    void Wheel(int delta);
    void TimerTick(UINT id);
    CGridCore* OffsetTopRow(int delta);
    int SetWheelLines(int lines) { return Swap(m_wheelLines, lines); }
    int GetVertScrollPos() const { return m_vPos; }
    int GetHorzScrollPos() const { return m_hPos; }
    int GetPendingRow() const { return m_pendingRow; }

    // ---- block selection, type-ahead and export ----
    void SelectBlock(int r1, int c1, int r2, int c2);
    void ClearBlock();
    int GetBlockFirstRow() const { return m_blockFirstRow; }
    int GetBlockFirstColumn() const { return m_blockFirstCol; }
    int GetBlockLastRow() const { return m_blockLastRow; }
    int GetBlockLastColumn() const { return m_blockLastCol; }
    void ExtendBlock(int row, int column, int x, int y, UINT keys);
    int GetDraggedRow() const { return m_dragRow; }
    int GetDropRow() const { return m_dropRow; }
    int IsDraggingRow() const { return m_dragRow >= 0 ? 1 : 0; }
    int IsEditing() const { return static_cast<unsigned>(m_editingRow) < static_cast<unsigned>(m_rows) ? 1 : 0; }
    int GetEditingRow() const { return m_editingRow; }
    int FindRowByTyping(UINT key, int column);
    int FindRowByPrefix(const std::string& text, int column) const;
    int FindRowByChar(char c, int column);
    static int IsTypeAheadKey(UINT key);
    // The block as lines of padded text; bounds as display positions, -2 the visible part, -3
    // the block's bound. 1 when lines were added.
    int GetBlockText(std::vector<std::string>* list, int r1, int c1, int r2, int c2, int header, int clear,
                     const std::string& separator);
    static void PadText(std::string& text, int count, int left);
    // Writes the block to the file as comma-separated values (null: no file); without a file
    // (or when it cannot be opened) the TAB-separated text for the clipboard is returned in
    // clipText and 1 is the result. 0 when there is nothing to give.
    int ExportSelection(const char* fileName, int header, std::string* clipText);
    // The copy command: the block with its titles, onto the clipboard.
    int CopyBlock();
    // The export's field rule, for every writer of the grid's CSV: a field holding the separator,
    // a quote or a line break is quoted (quotes doubled); in a file a text a spreadsheet would
    // take for a formula gets a leading apostrophe.
    static std::string CsvField(const std::string& cell, char separator, bool toFile);
    // Its reader: the fields of one line, unquoted, the apostrophe taken off again; the line
    // break at the end is dropped. A quote opens a quoted field only at the field's start. The
    // separators outside quotes are counted in separators.
    static std::vector<std::string> SplitCsvFields(const std::string& line, char separator, int* separators = nullptr);

    // ---- sorting and the header menu ----
    void SortByColumn(int column, int flags);
    void SortBlocks(int column, int selectedOnly, int flags);
    void SortRange(std::vector<int>& order, int first, int last);
    int CompareRows(int a, int b) const;
    static void SwapRows(std::vector<int>& order, int i, int j);
    int FindEmptyCell(int column, int position, int step) const;
    int FindNonEmptyCell(int column, int position, int step) const;
    int SetFitMenu(int flag) { return Swap(m_fitMenu, flag); }
    int GetSortColumn() const { return m_sortColumn; }
    int GetSortFlags() const { return m_sortDirection; }
    // The header menu's items: (label, command id, checked).
    struct MenuEntry {
        std::string label;
        UINT id;
        bool checked;
    };
    std::vector<MenuEntry> HeaderMenuEntries() const;
    // A header-menu command (50..72); 1 when it was the grid's.
    int HeaderMenuCommand(UINT id);
    void OnColumnMenu(UINT id);
    // Whether the owner lets a column be shown or hidden (code 23, asked only while that
    // notification is on); 1 allows it.
    int AskShowHideColumn(int column);
    // Shows a hidden column as wide as its widest text plus 4, or hides a shown one.
    void ShowColumn(int column, bool show);
    void OnFitColumns();

    // The height added to the font's when the decimals font of type-7 columns is made.
    int16_t m_secondFontIncrement = 0;

protected:
    // Sends the notification with the record refilled: code, row, column, value, extra.
    LRESULT Notify(UINT code, int row, int column, int32_t value, LPARAM extra);
    // Whether a code's notification is on (code 23 only when exactly 1).
    bool NotifyOn(UINT code) const;
    // Ends a running row edit (the in-place editors); without saving here.
    virtual void EndRowEdit(bool save);
    // Selects the row or column again after the table changed under it (the selection itself is
    // the mouse and keyboard layer's; here it only follows).
    virtual void ReselectRow(int row);
    virtual void ReselectColumn(int column);
    virtual void ClearBlockSelection();
    // Scrolls the view back to the first column (a layout being applied).
    virtual void ScrollToFirstColumn();
    // The header's click (sorting) and right-click (its menu) are the sorting layer's.
    virtual void SortFromHeader(int column);
    virtual void ShowHeaderMenu() {}
    // The customisation dialog (normal or freeze mode) is the window layer's.
    virtual void RunCustomize(bool) {}
    // Columns from count on were removed (what the window keeps per column goes with them).
    virtual void ColumnsRemoved(int) {}
    // Steps of the view: a row's or column's size at a display position, with its line.
    int RowStep(int position) const;
    int RowHeightAt(int position) const;
    int ColumnStep(int position) const;
    int ColumnWidthAt(int position) const;
    // The scroll positions follow the top row and the left column (or the parked columns).
    void SyncVertPos();
    void SyncHorzPos();
    // Rows that fit whole from a top position, and from the last row up.
    int FitCount(int top) const;
    int FitCountFromBottom() const;
    int CountUp(int position) const;
    int ViewWidth() const;
    bool ColumnsRightOfView() const;
    int ParkOneShown();
    // The left and right of a selected row's band within the highlight column range.
    bool RowRangeExtent(int row, int& left, int& right);
    int RestoreOneShown();
    // Invalidates all, and repaints at once with auto update.
    void Repaint();
    void InvalidateAndUpdate(const RECT* rect);
    int LineH() const { return m_optHorzLines ? m_hLineWidth : 0; }
    int LineV() const { return m_optVertLines ? m_vLineWidth : 0; }
    bool CellInRange(int row, int column) const {
        return static_cast<unsigned>(row) < static_cast<unsigned>(m_rows) &&
               static_cast<unsigned>(column) < static_cast<unsigned>(m_cols);
    }
    GRIDCELL& Cell(int row, int column) { return m_cells[static_cast<size_t>(row)][static_cast<size_t>(column)]; }
    const GRIDCELL& Cell(int row, int column) const {
        return m_cells[static_cast<size_t>(row)][static_cast<size_t>(column)];
    }
    static int Swap(int& field, int value) {
        const int old = field;
        field = value;
        return old;
    }

    IGridHost* m_host = nullptr;
    UINT m_id = 0;

    // Options, one switch per bit.
    int m_optAutoUpdate = 0, m_optHeaderVisible = 0, m_optHeaderEnabled = 0, m_optHeaderDrag = 0, m_optReserved10 = 0;
    int m_optShowSelection = 0, m_optOwnSelColors = 0, m_optHorzLines = 0, m_optVertLines = 0, m_optWrap = 0;
    int m_optKeepSelection = 0, m_optBlockSelection = 0, m_optNotifyReserved = 0, m_optScrolling = 0;
    int m_optRowDrag = 0;
    int m_notifyCode[26] = {};

    int m_rows = 0;
    int m_cols = 0;
    CFont* m_font = nullptr;
    std::unique_ptr<CFont> m_secondFont;
    COLORREF m_textColor = 0, m_bkColor = 0;
    COLORREF m_markText[4] = {}, m_markBk[4] = {};
    std::string m_defaultText;
    std::vector<std::vector<GRIDCELL>> m_cells;
    // By row: the stamp of its last cell write (RowWrites), from m_writeStamp.
    std::vector<uint64_t> m_rowWrites;
    uint64_t m_writeStamp = 0;
    void RowWritten(int row) { m_rowWrites[static_cast<size_t>(row)] = ++m_writeStamp; }
    void AllRowsWritten() {
        for (uint64_t& stamp : m_rowWrites) stamp = ++m_writeStamp;
    }
    std::vector<int16_t> m_rowHeights, m_colWidths, m_freezeMarks;
    int m_hLineWidth = 1, m_vLineWidth = 1;
    COLORREF m_gridLineColor = 0xFAFAFA;
    int m_totalRowHeight = 0, m_totalColWidth = 0;
    RECT m_selRect{};
    COLORREF m_selBkColor = 0x0000FA, m_selTextColor = 0xFAFAFA;
    int m_selRow = -1, m_selCol = 0, m_selKind = 0;
    int m_rowSelRange = 0, m_rowSelFirst = -1, m_rowSelLast = -1;
    int m_highlightTicks = 1;
    COLORREF m_blockTextColor = 0, m_blockBkColor = 0;
    std::vector<int> m_colOrder, m_colPos, m_rowOrder, m_rowPos;
    std::vector<UINT> m_colTypes;
    std::vector<uint16_t> m_colMargins;
    bool m_colTextOverrideOn = false, m_colBkOverrideOn = false;
    std::vector<COLORREF> m_colTextOverride, m_colBkOverride;
    std::vector<std::string> m_titles;
    std::map<std::string, std::string> m_keyMap;
    std::vector<int> m_keyColumns;
    std::vector<std::vector<int32_t>> m_rowData;
    std::vector<int16_t> m_spanColumns;
    int m_sortColumn = -1, m_sortDirection = 0;
    int m_editingRow = -1;
    int m_dragRow = -1, m_dropRow = -1;
    GRIDNOTIFY m_notify{};
    int m_blockFirstRow = -1, m_blockFirstCol = -1, m_blockLastRow = -1, m_blockLastCol = -1;
    int m_topRow = 0, m_leftCol = 0;
    int m_freezeMenu = 0;
    int m_frozenBoundary = 0, m_frozenWidth = 0, m_freezeA = 2;
    int m_hScrollBusy = 0;
    COLORREF m_freezeLineColor = 0x04DD0A;
    int m_freezeLineX = 0, m_rowsEndY = 0;
    int m_vScrollMax = 0, m_hScrollMax = 0;
    int m_wheelLines = 3;
    int m_vPos = 0, m_hPos = 0;
    int m_pendingRow = -1, m_lineUpSeen = 0, m_lineDownSeen = 0, m_selectionDone = 0;
    int m_leftDown = 0, m_rearmHover = 1;
    int m_scrollBars = 0;
    int m_noParentScrolling = 1;
    int m_marketWatchMode = 0;
    int m_columnKeys = 0, m_headerFitsColumns = 0, m_balloonTips = 0, m_fitMenu = 0, m_focusOnClick = 1;
    int m_headerVisible = 0, m_headerHeight = 15, m_headerLeft = 0, m_headerRight = 0;
    std::vector<GCCELL> m_cellQueue;
    std::vector<GCRECT> m_rectQueue;
    std::vector<RECT> m_decayRects;  // the marks that ended in one decay, kept for its allocation
    int m_batch = 0, m_queueLimit = 200;
    // Cells with a running mark, as (row << 32 | column).
    std::vector<uint64_t> m_marked;
    // Bumped by every change of a size or of the display order; the view's positions are then
    // summed again.
    unsigned m_layoutGen = 0;
    unsigned m_rowDataGen = 0;  // bumped by every change of the rows' data

private:
    // Where the rows and columns laid out from the top row and left column start, up to the
    // client area's edge: a cell write finds its rectangle without walking the view.
    struct ViewPositions {
        unsigned gen = ~0u;
        int top = -1, left = -1, header = -1, lineH = -1, lineV = -1;
        RECT client{};
        std::vector<int> rowY, colX;
    };
    const ViewPositions& View() const;
    // The cell's rectangle in the view v; shown (when given) set when the cell lies in it.
    RECT VisibleCellRectIn(const ViewPositions& v, int row, int column, bool* shown = nullptr) const;
    void ClearSelectionFrame();
    mutable ViewPositions m_view;
    // The paint's strokes and cell texts, the texts' layouts kept from paint to paint.
    std::unique_ptr<CGridTextPainter> m_textPainter;
    void InitModel();
    GRIDCELL NewCell() const { return GRIDCELL(m_defaultText); }
    void MarkCell(int row, int column, int count);
    int WriteText(int row, int column, std::string text, int mark);
    // SetItemDouble's decimals: -1 the row's attribute 3 (2 when below 1), another negative 2.
    int DoublePrecision(int row, int precision) const;
    template <typename Known>
    int WriteKnown(int row, int column, std::string text, Known known, int mark);
    void AfterWrite(int row, int column, int mark);
    void RecomputeTotals();
    void RecomputeFrozenWidth();
    void RebuildPositions();
    int MoveInOrder(std::vector<int>& order, std::vector<int>& pos, int index, int position);
    // least: the smallest size taken (a hidden column's or row's); sizes are clamped to it.
    bool ParseLayout(const std::string& text, int count, int natural, int least,
                     std::vector<std::pair<int, int>>& out) const;
    bool IsParked(int column) const;
    void CellColors(int row, int column, bool overrides, COLORREF& text, COLORREF& back) const;
    void DrawCellText(CDC& dc, int column, const std::string& text, RECT rect, int align);
    int LineEnd() const;
};
