// COrderStatusWin: the order status window (window type 40, "Order Status"). The dealer types or
// receives an order number and presses Enter; the window shows the order's contract, its details,
// its terms and indicators, its trades three at a time and the totals (quantity traded today,
// outstanding balance, weighted average price). Dealers and managers read the local database (the
// record is posted to the window itself); CONTROL and INQUIRY users ask the host (1030), whose
// 1031 fills the same grids. The right-button menu copies, exports and prints what it shows.
//
// Files: orderstatuswin.cpp (creation, opening, the query, the answers, the display, paging, keys
// and notifications); orderstatuswin_report.cpp (menus, commands, report lines, frame state).
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orderstatus/orderstatus.h"
#include "orderstatus/statusview.h"
#include "session/abandonedanswers.h"

class CGridCtrl;
struct GRIDNOTIFY;

enum OrderStatusGrid : UINT {
    kOstContractGrid = 1,
    kOstOrderGrid = 2,
    kOstTermsGrid = 3,
    kOstTradeGrid = 4,
    kOstTotalsGrid = 5,
};

enum OrderStatusControl : int { kOstMarketEdit = 0, kOstNumberEdit = 1 };
enum OrderStatusLabel : int { kOstMarketLabel = 0, kOstNumberLabel = 1, kOstTitleLabel = 2, kOstStatusLabel = 3 };

enum OrderStatusCommand : UINT {
    kOstCmdConfig = 24000,
    kOstCmdCaption = 24001,
    kOstCmdPrint = 24002,
    kOstCmdExport = 24003,
    kOstCmdCopy = 24004,
    kOstCmdHeader = 24005,
    kOstCmdPreview = 24006,
};

class COrderStatusWin : public COrderStatusView {
public:
    COrderStatusWin();
    ~COrderStatusWin() override;
    static void Register();

    // ---- the view operations ----
    BOOL OpenView(WPARAM wParam, LPARAM lParam) override;
    void SetFrameState() override;
    void OnActivatePane(int value) override;
    int GetNumericId() override;
    void OnDefaultAction() override;
    void HideView() override;
    bool HandlesCommand(UINT id) const override { return id >= kOstCmdConfig && id <= kOstCmdPreview; }

    // ---- what tests read ----
    std::string TitleText() const;
    int GetState() const { return m_nState; }
    bool IsWaiting() const { return m_bWaiting != 0; }
    const std::vector<ORDER_STATUS_ACTIVITY_REC>& Activities() const { return m_Activities; }
    int LastShownTrade() const { return m_nLastShown; }
    double RememberedNumber(int market) const { return market >= 0 && market <= 1 ? m_dRemembered[market] : 0; }
    // The report lines with column separator cell and trade-line suffix suffix.
    std::vector<std::string> ReportLines(const std::string& cell, const std::string& suffix) const;
    std::vector<std::string> PrintLines() const;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;
    void OnSetFocus(CWidgetWnd* oldWnd) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    bool CreateGrids();
    void FillSampleTexts();
    void FillMarketList();
    void ShowEntry(bool entry);
    void Layout(int n);
    void ShowStatus(const std::string& text);
    // The reset: state 0, no activities, no status object (the view stays).
    void Reset();
    int Fetch(int market, double orderNumber);
    LRESULT OnOpenWindow(LPARAM lParam);
    LRESULT OnLocalRecord(WPARAM wParam, LPARAM lParam);
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    // The grids from the status object and the activities.
    void DisplayRecord();
    void FillTradeRow(int row, int index);
    void ClearTradeGrid();
    void ShowWeightedAverage();
    void OnPageKey(UINT key);
    bool IsPageKey(UINT key) const { return key >= 33 && key <= 36; }
    BOOL OnGridNotify(UINT id, const GRIDNOTIFY* note, LRESULT* result);
    void ShowMenu(bool full);
    void OnMenuCommand(UINT id);
    void ExportToFile();
    void CopyToClipboard();
    bool FillPrintView(UINT command);
    void SetFocusFlags(uint8_t value, bool both);
    std::string GridRowText(UINT id, const std::string& separator, bool header) const;
    std::vector<std::string> GridLines(UINT id, const std::string& separator, bool header) const;

    std::unique_ptr<COrderStatus> m_pStatus;
    std::vector<ORDER_STATUS_ACTIVITY_REC> m_Activities;
    double m_dRemembered[2] = {0, 0};
    double m_dQueried = 0;
    int16_t m_nLastShown = -1;
    int16_t m_nState = 0;
    int m_bWaiting = 0;
    // A 1031 names no order: the answers of requests given up on are counted off instead.
    CAbandonedAnswers m_Abandoned;
    int m_bMenuShown = 0;
    std::array<int, 4> m_TradeWidths{};
};
