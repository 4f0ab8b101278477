// CActivityLogInq: the activity log inquiry window (window type 37). The dealer names a contract
// in the common inquiry header, narrows it in the filter bar below (member, branch, dealer, the
// "For" account and the position) and presses Enter; a CActivityLogHelperFO reads the log from the
// local database or asks the host (1050/1051), and the window shows it four activities a page in
// a header grid and a data grid, paged with Page Up, Page Down, Home and End.
//
// An answer is taken only while its request is pending; every host text is shown as plain text.
// The right-button menu copies, exports and prints both grids.
//
// Files: activityloginq.cpp (creation, showing, the filter bar, Enter, answers, paging, keys,
// Escape, frame); activityloginq_report.cpp (the page in the grids, menu, commands, outputs).
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "inquiry/cominquirywnd.h"
#include "orderstatus/activityloghelper.h"
#include "platform/gdi.h"

class CGridCtrl;
struct GRIDNOTIFY;

enum AlqGridId : UINT { kAlqHeaderGrid = 1, kAlqDataGrid = 2 };

// The filter bar: fields 18..22, captioned by labels 22..26.
enum AlqField : int {
    kAlqMemberField = 18,
    kAlqBranchField = 19,
    kAlqDealerField = 20,
    kAlqForField = 21,
    kAlqPositionField = 22,
    kAlqFieldCount = 23,
};
inline constexpr int kAlqFirstFilterLabel = 22;
inline constexpr int kAlqLabelCount = 28;

inline constexpr int kAlqColumns = 18;
inline constexpr int kAlqHeaderColumns = 10;

// The right-button menu.
enum AlqCommand : UINT {
    kAlqCmdConfig = 23801,
    kAlqCmdHeader = 23802,
    kAlqCmdCaption = 23803,
    kAlqCmdPreview = 23804,
    kAlqCmdPrint = 23805,
    kAlqCmdExport = 23806,
    kAlqCmdCopy = 23807,
};

class CActivityLogInq : public CComInquiryWnd {
public:
    CActivityLogInq();
    ~CActivityLogInq() override;

    static void Register();

    // ---- the view operations ----
    BOOL OpenView(WPARAM wParam, LPARAM lParam) override;
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* request) override;
    void SetFrameState() override;
    void OnActivatePane(int value) override;
    int GetNumericId() override;
    void OnDefaultAction() override;
    void HideView() override;
    void OnSelectionChange(UINT id) override;
    bool HandlesCommand(UINT id) const override { return id >= kAlqCmdConfig && id <= kAlqCmdCopy; }

    // ---- state the tests read ----
    CGridCtrl* Grid(UINT id) const;
    const CActivityLogHelper* GetHelperModel() const { return m_pLog.get(); }
    const ACTIVITY_LOG_FILTER& GetFilter() const { return m_Filter; }
    int IsEntryMode() const { return m_bEntryMode; }
    int GetPageState() const { return m_nPageState; }
    std::string FieldText(int control) const { return EntryText(control); }

    // ---- the page and the outputs (activityloginq_report.cpp) ----
    void ShowPage();
    // The cells of one row as the data grid shows them.
    std::array<std::string, kAlqColumns> RowCells(const ACTIVITY_ROW& row) const;
    void ShowContextMenu();
    void OnMenuCommand(UINT id);
    // The lines of the copy and the export (cell separator, closing line).
    std::vector<std::string> ReportLines(const std::string& separator, const std::string& ending) const;
    // A data-grid column's title in the reports, and its tooltip.
    static const char* ReportTitle(int column);
    void CopyToClipboard();
    void ExportToFile();
    bool BuildPrintReport(UINT command);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    void CreateFilterBar();
    bool CreateGrids();
    void PlaceFilterBar();
    void ShowFilterBar(bool show);
    void ShowGrids(bool show);
    void SetupInstrument(const std::string& name);
    void ResetForList();
    void ReadFilter();
    void StartInquiry();
    void FillHeaderGrid();
    void EnterResults();
    void ShowStatus(int flag, const std::string& text);
    LRESULT OnAnswer(WPARAM wParam, LPARAM lParam);
    void OnPageKey(UINT key);
    BOOL OnGridNotify(UINT id, const GRIDNOTIFY* note, LRESULT* result);
    void OnColoursChanged();
    void DeleteActivityHelper();
    int DefaultWidth(int column) const;

    int m_nMarketIndex = 0;
    int m_bEntryMode = 1;
    std::array<std::unique_ptr<CGridCtrl>, 3> m_Grids;  // by id 1..2
    std::unique_ptr<CActivityLogHelperFO> m_pLog;
    std::array<int, kAlqColumns> m_Widths{};
    int m_nDisplayMarket = 0;
    int m_nPageState = 0;
    int m_bWaiting = 1;
    ACTIVITY_LOG_FILTER m_Filter{};
    CFont m_GridFont;
};
