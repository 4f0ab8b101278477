// CPrevTradesVListWnd: the trade log (window type 64, "Trade Log"). It lists every side of the
// member's trades of the day in the derivatives market in an owner-data list, newest first,
// filtered by eight fields above the list and sorted by any column. It loads its model from the
// local database when the logon's message download ends and follows the host's trade
// confirmations (2222), modifications (2287) and cancellations (2282) routed to it. From a row the
// dealer opens the trade window (cancel, modify) through the right-click menu or the application's
// trade keys, and exports the rows to a CSV file. While the trade window is visible, Enter, Escape
// and the selected trade number go to it.
//
// One window, made when the logon completes, living for the run; everything runs on the interface
// thread. Confirmations that arrive before the load are taken into the model at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/vlistwnd.h"
#include "trades/prevtrdvlist.h"

// Sent (not posted) by the trade log to the first trade window while it is visible: wParam 13
// (Enter), 27 (Escape), or 40 with the selected trade number in lParam.
inline constexpr UINT WM_TRADE_LOG_KEY = WM_USER + 271;

class CPrevTradesVListWnd : public CVListWnd {
public:
    // The filter bar's own field (the others are the base's).
    static constexpr auto FLD_TRADETYPE = FLD_OWN;
    enum : int { LBL_TITLE = 0, LBL_PROCLI = 4, kLabelCount = 7 };
    static constexpr UINT kFilterId = 1000;
    // The list's id; as a command (from no control) it clears part of the filter bar.
    static constexpr UINT kListId = 1001;
    static constexpr UINT kClearFilterId = 1001;
    enum : UINT { kMenuCancel = 2000, kMenuModify = 2001, kMenuNone = 2002, kMenuExport = 2003 };
    static constexpr int kColumnCount = 14;
    static constexpr const char* kTitle = "Trade Log";
    static constexpr const char* kNoInstrument = "No Instrument Found";
    static constexpr const char* kLoadError = "Error in Loading Trade Log";
    static const char* const kColumnTitles[kColumnCount];
    // The export's header, whose order differs from the list's (Pro/Cli and Account before B/S).
    static const char* const kExportTitles[kColumnCount];

    CPrevTradesVListWnd();
    ~CPrevTradesVListWnd() override;
    // The factory's view class "CPrevTradesVListWnd".
    static void Register();
    // A new run's sort directions (every trade log of the run shares them).
    static void ResetSortDirections();

    void SetFrameState() override;

    // ---- what tests, the benchmark and the screenshot read ----
    const std::vector<PRVTRDDISPLAY*>& GetDisplayRows() const { return m_display; }
    const CFOPrevTrdVList* GetModel() const { return m_pModel.get(); }
    // Loads (the download's end) have read the database this many times.
    int GetLoadCount() const { return m_nLoads; }
    // The export through the save dialog (1 written, 0 not).
    int ExportToCsv();
    // Writes the shown rows to the path; the export's messages on failure. 1 when written.
    int WriteCsv(const std::string& path);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void OnSetFocus(CWidgetWnd* oldWnd) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // ---- loading and host messages (prevtradesvlistwnd_host.cpp) ----
    LRESULT OnDownloadComplete();
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    // One routed trade message (header in host order, at least its layout long); 1 when it acted.
    int ApplyHostMessage(const uint8_t* msg);
    // The row of a 2222 or 2287, its trade number and side.
    PRVTRDDISPLAY BuildRowFromMessage(const uint8_t* msg, int32_t* tradeNumber, int16_t* side) const;

    // ---- the list ----
    void FillInstrumentList();
    void ShowFilteredRows() override { ApplyFilter(); }
    void OnClearFilter();
    void ApplyFilter();
    bool MatchesFilter(const PRVTRDDISPLAY& row) const;
    // Sets the list's count after the display list changed, keeps the selection on the row that
    // was selected (selected: its row, or null) and repaints.
    void UpdateCount(const PRVTRDDISPLAY* selected) { UpdateListCount(m_display, selected); }
    int SelectedLine() const { return SelectedListLine(m_display.size()); }
    PRVTRDDISPLAY* SelectedRow() const { return SelectedListRow(m_display); }
    void DropCancelledRows(int index);
    void OnGetDispInfo(LPARAM lParam) override;
    void OnColumnClick(int column) override;
    void OnListItemChanged(LPARAM lParam) override;
    void OnListKeyDown(LPARAM lParam) override;
    void OnListRClick(LPARAM lParam) override;
    void OnTradeMenuCommand(UINT id);
    LRESULT OnTradeAction(WPARAM wParam);
    LRESULT OnClientDetailsClosed(WPARAM wParam, LPARAM lParam);
    void OnFieldNotify(UINT id, LPARAM lParam) override;
    void SendTradeRequest(int16_t action, int32_t tradeNumber, int16_t requester);

    std::unique_ptr<CFOPrevTrdVList> m_pModel;
    std::vector<PRVTRDDISPLAY*> m_display;
    int m_nLoads = 0;
};
