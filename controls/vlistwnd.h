// CVListWnd: the common base of the two virtual-list views, the order log and the trade log. Their
// rows stay in owner-data lists, which ask for the texts of the rows they show and hold none
// themselves. What the two windows do alike lives here, each keeping its own texts, columns and
// rules: the filter bar above the list (its fields and prompts, the account picked from the client
// details, the strike as the rows print it), the list with its selection kept on its row when rows
// move, the column sorts' directions, the companion window's keys, and the CSV export.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls.h"
#include "winbase/mdichildview.h"

class CGEdit;
class CWnd;

class CVListWnd : public CMDIChildView {
public:
    // The filter bar's fields (control slots and ids); the last is each window's own.
    enum : int {
        FLD_INSTRUMENT = 0, FLD_SYMBOL, FLD_EXPIRY, FLD_STRIKE, FLD_OPTTYPE, FLD_PROCLI, FLD_ACCOUNT, FLD_OWN,
        kFieldCount
    };
    static constexpr const char* kNoData = "No data to export";
    static constexpr const char* kFileOpen = "The action can\xE2\x80\x99t be completed because file is open in another program.";

    explicit CVListWnd(int windowType = -1, int controlCount = 0, int secondCount = 0);
    ~CVListWnd() override;

    CListCtrl* GetList() const { return m_pList.get(); }

    // The list's notices to the window's handlers below, the filter fields' to OnFieldNotify.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // One filter field: its place before scaling, input mode and text limit (0: none).
    struct FilterFieldSpec {
        int x1, y1, x2, y2;
        int mode;
        int limit;
    };

protected:
    // ---- the session's scale and fonts (1 and none without a session) ----
    static RECT ScaledRect(int x1, int y1, int x2, int y2);
    static int ScaleX(int x);
    static int ScaleY(int y);
    static QFont* SessionFont(int entry);

    // ---- the filter bar ----
    // The title and "Pro/Cli" labels (slots 0 and 4).
    bool CreateFilterLabels(const char* title, const RECT& titleRect);
    // The eight fields in the field font; an item list wraps and takes no limit (a limit of 2 would
    // cut the option types' "ALL" to "AL", which no row passes).
    bool CreateFilterFields(const FilterFieldSpec (&specs)[kFieldCount]);
    // The option type and Pro/Cli lists, and the window's own list in the last field, each on "ALL".
    void AddFilterChoices(std::initializer_list<const char*> ownItems);
    // The derivatives' instruments (above code 200), then "ALL" numbered one above the last and
    // chosen; false when the database has no instrument.
    bool AddInstrumentChoices();
    // A "Filter" button of the bar.
    bool CreateFilterButton(const RECT& rect, DWORD style, UINT id);
    CGEdit* Field(int field) const;
    std::string FieldText(int field) const;
    // The prompt of a text field (symbol, expiry, strike, account).
    void RestoreFieldPrompt(int field);
    // A filter field's notice: Tab puts an emptied field's prompt back, Pro/Cli enables the account
    // only for clients. True when Down in the account asks for the client details.
    bool OnFilterFieldNotify(UINT id, LPARAM lParam);
    // The client details closed: the chosen client's account into the account field.
    void TakeChosenAccount(WPARAM wParam, LPARAM lParam);
    // The typed strike as the rows print it for the typed symbol (12.5 finds 12.50); any other
    // text as it is.
    static std::string StrikeAsRowsPrint(const std::string& symbol, const std::string& strike);
    // The applied filter of a field passes the row's text; an empty filter, its prompt or "ALL"
    // pass every row.
    bool FilterMatches(int field, const std::string& value) const;
    // The Filter button: the fields' texts become the filter (the strike as the rows print it), then
    // the rows are chosen again.
    void OnFilter();
    virtual void ShowFilteredRows() {}
    // A filter field's notice (see OnFilterFieldNotify).
    virtual void OnFieldNotify(UINT, LPARAM) {}

    // ---- the list ----
    bool CreateLogList(const RECT& rect, UINT id, const char* const* titles, const int* widths, int columns);
    // The selected line among count rows, or -1.
    int SelectedListLine(size_t count) const;
    // The selected line, or the first selected when none is; -1 when there are no rows.
    int SelectedLineOrFirst(size_t count);
    template <class Row>
    Row* SelectedListRow(const std::vector<Row*>& rows) const {
        const int line = SelectedListLine(rows.size());
        return line < 0 ? nullptr : rows[static_cast<size_t>(line)];
    }
    // Sets the list's count after the rows changed and repaints. The list forgets its selection with
    // a new count: it stays on the row that was selected (or null), never on the line a new row
    // pushed into its place.
    template <class Row>
    void UpdateListCount(const std::vector<Row*>& rows, const Row* selected) {
        if (!m_pList) return;
        m_bRestoring = true;
        m_pList->SetItemCountEx(static_cast<int>(rows.size()));
        if (selected != nullptr) {
            const auto it = std::find(rows.begin(), rows.end(), selected);
            if (it != rows.end()) SelectListLine(static_cast<int>(it - rows.begin()));
        }
        m_bRestoring = false;
        m_pList->Invalidate();
    }
    void SelectListLine(int line);
    // A line's text for the list: textOf(row, column) gives the text, or null for a row not drawn.
    template <class Row, class TextOf>
    static void FillDispInfo(LPARAM lParam, const std::vector<Row*>& rows, int columns, TextOf textOf) {
        auto* di = reinterpret_cast<NMLVDISPINFO*>(lParam);
        const int line = di->item.iItem;
        if (line < 0 || line >= static_cast<int>(rows.size())) return;
        if (di->item.iSubItem < 0 || di->item.iSubItem >= columns) return;
        if (const std::string* text = textOf(*rows[static_cast<size_t>(line)], di->item.iSubItem)) PutDispText(di, *text);
    }
    static void PutDispText(NMLVDISPINFO* di, const std::string& text);
    // The list's notices.
    virtual void OnGetDispInfo(LPARAM) {}
    virtual void OnColumnClick(int) {}
    virtual void OnListItemChanged(LPARAM) {}
    virtual void OnListKeyDown(LPARAM) {}
    virtual void OnListRClick(LPARAM) {}
    // A column click's direction (shared by the run's windows, 1 at the start): text columns sort
    // descending at 1, the others ascending. Flips the direction; true for ascending.
    static bool NextSortAscending(int32_t& direction, bool textColumn);
    // The companion window of the type when it is visible and the list notice is a new selection
    // (once per selection, not for the focus or a line left); else null.
    CWnd* CompanionForNewSelection(LPARAM lParam, int windowType) const;
    // Enter and Escape in the list, sent to the companion window of the type while it is visible.
    static void ForwardListKey(LPARAM lParam, int windowType, UINT message);
    // The list's right-click menu at the cursor: the entries, separated.
    void TrackListMenu(std::initializer_list<std::pair<UINT, const char*>> entries);

    // ---- export ----
    // The path chosen in the save dialog, or empty when the dealer cancels.
    std::string AskExportPath(const char* defaultName);
    // Writes the header and each row that cellsOf fills (false: the row is left out), cells quoted
    // as the grid's export quotes them; the export's messages when there is no row or the file is
    // not written whole. 1 when written.
    static int WriteCsvRows(const std::string& path, const std::vector<std::string>& header, size_t rows,
                            const std::function<bool(size_t, std::vector<std::string>&)>& cellsOf, const char* lineEnd,
                            const char* what);

    // ---- the frame ----
    // The log windows' frame options around the window's rectangle.
    void SetLogFrameLayout(const RECT& rect, const char* title);

    std::unique_ptr<CListCtrl, platform::WindowDeleter> m_pList;
    // The filter as last applied, by field.
    std::string m_filter[kFieldCount];
    // While the window puts the selection back itself, the list's change notices are its own.
    bool m_bRestoring = false;
};
