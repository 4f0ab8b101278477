// CSecGraph: the "ZORTCO Charts" window (dialog 211), window type 67. The dealer picks one
// contract, intraday ("Day") or daily ("Historical") data and a time or date window, and asks the
// chart data service for it; the records collected are drawn in the viewer, zoomed and scrolled.
// It is made once, through worker thread 6, and only hidden when closed; the next showing
// restores the dealer's last choices.
//
// Threads: the window and its controls live on the GUI thread; the socket, the reply assembly
// and the local-database reads live in its worker part on thread 6 (indices/secgraphworker.h),
// where the common database is opened before a logon. A finished reply arrives as a posted notice
// that hands its record arrays over; nothing is shared.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "indices/chartbuild.h"
#include "indices/chartviewer.h"
#include "indices/secgraphworker.h"
#include "platform/dialog.h"
#include "wire/chartprotocol.h"

class CGEdit;
class CScrollBar;

inline constexpr int kSecurityGraphKind = 67;      // thread 6's dialog kind and the window type
inline constexpr UINT kRequestTimerId = 1;
inline constexpr UINT kRequestTimeoutMs = 20000;
inline constexpr int kScrollRange = 536870911;
// Fewer points than this keep the mouse out of zoom-in.
inline constexpr int kMinZoomPoints = 25;

// The window's texts.
inline constexpr const char* kTextGraphCommonDbError = "Error while opening Common database";
inline constexpr const char* kTextRequestTimedOut = "Request Timed Out";
inline constexpr const char* kTextNoRecordsInWindow = "No Records Found";
inline constexpr const char* kTextNotAValidContract = "Not a valid Contract";
// A historical descriptor that does not fit the request's 38 characters (a strike of five digits
// or more): refused, never cut.
inline constexpr const char* kTextDescriptorTooLong = "Strike Price too long for a chart request";

// A list item: the key the charts work on and the text shown.
struct SECGRAPH_ITEM {
    const char* key;
    const char* text;
};

// What the window keeps for the next showing.
struct SECGRAPH_SAVED {
    std::array<std::string, 7> lists;  // 1170, 1173, 1176, 1177, 1178, 1182, 1183
    std::array<std::string, 3> periods;
    std::array<int, 7> checks{};  // 1200, 1175, 1174, 1214, 1169, 1184, 1168
    int mode = 1;                 // 1 "Day", 0 "Historical"
};

class CSecGraph : public CDialog {
public:
    explicit CSecGraph(HWND worker);
    ~CSecGraph() override;

    // Registers the window's making on thread 6 and the target of command 32860.
    static void Install();
    // The command: the window made through thread 6 when there is none, then WM_OPEN_WINDOW.
    static bool Open();
    // The window of the kept slot, on the GUI thread; null when there is none.
    static CSecGraph* Kept();

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnTimer(UINT id) override;
    void OnHScroll(UINT code, UINT pos, CWidgetWnd* scrollBar) override;
    void OnDestroy() override;

    // ---- showing and the fields (secgraph.cpp) ----
    void OnShow();
    void FillInstrumentList();
    void SetDayDefaults();
    void SetDayTimeDefaults();
    void SetHistoricalDateDefaults();
    void RestoreSelections();
    void SaveSelections();
    void UpdatePeriodEdits();
    int PrefillSelectedContract();
    void OnInstrumentChanged();
    void OnTimeDateEdit(int id);
    void OnExpiryEdit();
    // form 1 display, 0 compact; "S", "E" or "K" while a field still shows its prompt.
    std::string BuildContractText(int form) const;
    void OnExit();

    // ---- the request (secgraph_request.cpp) ----
    void OnRequest();
    int CheckRequiredFields();
    int ValidateRequest();
    int ValidateDayRequest();
    int ValidateHistoricalRequest();
    int ValidateTimeTexts();
    int ValidateDateTexts();
    void SendChartRequest();
    void PrepareRequest();
    std::string BuildHistoricalDescriptor() const;
    // The compact text of the selection and its token (left as it is when not in the map).
    void LookupContractToken(int32_t& token, std::string& text) const;
    void OnChartNotice(CHART_NOTICE& notice);
    void OnDataComplete();
    void ResetRequestState();
    void OnDayMode();
    void OnHistoricalMode();
    void OnDisplayOptionChanged();
    void SetStatusText(const std::string& text);
    void EnableRequestControls(bool enable);
    void ClearChart();

    // ---- the viewer, zoom and scroll (secgraph_view.cpp) ----
    void OnZoomIn();
    void OnZoomOut();
    void OnPointer();
    int ValidateZoomRange();
    void OnViewPortChanged();
    double ScrollBarRatio(UINT code);
    void ResetScrollBar();
    // Builds the chart of the selected mode: the points of the view port within the user's
    // time or date window. viewPortBuild: for the view port only (not the whole range).
    void BuildChart(bool viewPortBuild);
    void BuildDayChart(CChartViewer* viewer);
    void BuildHistoricalChart(CChartViewer* viewer);
    // The display options as the lists and boxes hold them.
    ChartOptions DisplayOptions() const;
    // Notification 1001: the mouse moved over the chart.
    void OnChartMouseMove();
    // Whether a change since the last mouse move over the chart awaits its tool-tips.
    bool ImageMapPending() const { return m_bImageMap; }
    // What the last build drew.
    const ChartDescription& Chart() const { return m_chart; }

    // ---- what the charts and the tests read ----
    const ChartRecords& Records() const { return m_records; }
    int ReceivedCount() const { return m_records.received; }
    int PointCount() const { return m_nPoints; }
    int RequestMode() const { return m_nLastMode; }
    bool IsWaiting() const { return m_bWaiting; }
    bool IsFirstShowing() const { return m_bFirstShowing; }
    std::string StatusText() const;
    const std::string& DisplayTitle() const { return m_strTitle; }
    int Decimals() const { return m_nDecimals; }
    // The indices of the held records the last build took (the points).
    const std::vector<int>& PointIndices() const { return m_pointIndex; }
    CChartViewer* Viewer() const;
    HWND WorkerHandle() const { return m_hWorker; }
    const SECGRAPH_SAVED& Saved() const { return m_saved; }
    // The key of a list's selected item ("" when none).
    std::string SelectedKey(int listId) const;

    // The item tables.
    static const std::vector<SECGRAPH_ITEM>& DayChartTypes();
    static const std::vector<SECGRAPH_ITEM>& HistoricalChartTypes();
    static const std::vector<SECGRAPH_ITEM>& DayIndicators();
    static const std::vector<SECGRAPH_ITEM>& HistoricalIndicators();
    static const std::vector<SECGRAPH_ITEM>& PriceBands();
    static const std::vector<SECGRAPH_ITEM>& AverageTypes();

protected:
    std::unique_ptr<CWidgetWnd> MakeCustomControl(const std::string& className) override;

private:
    // Runs fn on thread 6 (where the common database is open) and waits for it.
    void OnWorker(const std::function<void()>& fn) const;
    void Post(std::unique_ptr<CHART_COMMAND> command) const;
    void FillList(int id, const std::vector<SECGRAPH_ITEM>& items, const std::string& wanted);
    std::string Text(int id) const;
    bool IsDayMode() const;
    bool Checked(int id) const;
    void Enable(int id, bool enable);
    void Focus(int id);
    int SelectedInstrumentNumber() const;
    void ApplyMask(int id, int form);
    // Hour and minute of "HH:MM".
    static void SplitTime(const std::string& text, int& hour, int& minute);
    // "Day" (day) or "Historical" clicked: the mode's defaults when it changes, its lists, a request.
    void ChangeMode(bool day);

    HWND m_hWorker = nullptr;
    CGEdit* m_pStrike = nullptr;
    bool m_bFirstShowing = true;
    SECGRAPH_SAVED m_saved;
    int m_nLastMode = kChartIntraday;
    bool m_bWaiting = false;
    int m_nSerial = 0;
    bool m_bMasking = false;
    // The request and its reply.
    ChartRecords m_records;
    int32_t m_lToken = 0;
    std::string m_strCompact;
    std::string m_strSymbol;
    std::string m_strTitle;
    int m_nDecimals = 4;
    int32_t m_lStartDate = 0;  // historical, 14:30:00 of each date
    int32_t m_lEndDate = 0;
    std::array<std::string, 3> m_periods;
    std::array<std::string, 3> m_lastPeriods;
    // The intraday window of the last chart, and the last record's hour and minute.
    int m_nStartHour = 0, m_nStartMinute = 0, m_nEndHour = 0, m_nEndMinute = 0;
    int m_nLastHour = 0, m_nLastMinute = 0;
    int32_t m_lFirstTime = 0;
    // The chart's build state.
    bool m_bRebuild = false;
    bool m_bFirstBuild = false;
    bool m_bImageMap = false;
    bool m_bArrays = false;
    int m_nPoints = 0;
    int m_nViewPortTotal = 0;  // records in the window (set by the first build)
    int m_nViewPortOrigin = 0;
    std::vector<int> m_pointIndex;
    ChartDescription m_chart;
};
