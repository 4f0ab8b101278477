// COutstandingOrdersInq: the outstanding orders inquiry window (window type 28). The dealer names
// a contract in the common inquiry header, narrows it in the filter bar below (member, branch,
// dealer, account, position, order type) and presses Enter; the window makes a model (COSOrdersFO
// or COSOrdersCM) that answers from the local database or asks the host (1040/1041), and shows its
// pages: a title line, four buy and four sell orders side by side and a total under each side.
//
// From the results the dealer acts on a listed order (the order keys, a click, Delete) or cancels
// every order that matches the filter (Ctrl+Delete, one quick-cancel request); a confirmed
// cancellation marks its row "CXL". The right-button menu copies, exports and prints the page.
//
// Files: outstandingordersinq.cpp (creation, showing, the filter bar, Enter, the host's answers,
// paging, keys, Escape, focus, frame); outstandingordersinq_actions.cpp (the order actions);
// outstandingordersinq_report.cpp (the page in the grids, tooltips, menu, commands and outputs).
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "inquiry/cominquirywnd.h"
#include "orders/outstandingview.h"
#include "outstanding/osorders.h"
#include "platform/gdi.h"
#include "platform/widgetwnd.h"

class CGridCtrl;
struct GRIDNOTIFY;

// The grids' control ids.
enum OsqGridId : UINT {
    kOsqTitleGrid = 1,
    kOsqBuyGrid = 2,
    kOsqBuyTotalsGrid = 3,
    kOsqSellGrid = 4,
    kOsqSellTotalsGrid = 5,
};

// The filter bar: fields 18..23, captioned by labels 22..27; label 21 the time line.
enum OsqField : int {
    kOsqMemberField = 18,
    kOsqBranchField = 19,
    kOsqDealerField = 20,
    kOsqAccountField = 21,
    kOsqPositionField = 22,
    kOsqOrderTypeField = 23,
    kOsqFieldCount = 24,
};
inline constexpr int kOsqFirstFilterLabel = 22;
inline constexpr int kOsqPositionLabel = 26;
inline constexpr int kOsqLabelCount = 28;
inline constexpr int kOsqTimeLabel = 21;

// The commands of the right-button menu.
enum OsqCommand : UINT {
    kOsqCmdConfig = 51,
    kOsqCmdCaption = 52,
    kOsqCmdExport = 53,
    kOsqCmdCopy = 54,
    kOsqCmdPreview = 56,
    kOsqCmdPrint = 57,
    kOsqCmdBuyColumn0 = 59,   // 59..62 columns 0..3, 64..67 columns 4..7
    kOsqCmdSellColumn0 = 68,  // 68..71, 73..76
    kOsqCmdHeader = 79,
    kOsqCmdGridLines = 80,
};

class COutstandingOrdersInq : public CComInquiryWnd, public IOutstandingOrdersView {
public:
    COutstandingOrdersInq();
    ~COutstandingOrdersInq() override;

    // Makes the class known to the factory and installs the Ctrl+Tab step.
    static void Register();

    // ---- what the order helper asks ----
    int32_t GetFilterToken() const override;
    int GetViewState() const override { return m_nViewState; }
    std::vector<int32_t> GetLegTokens() const override { return {}; }

    // ---- the view operations ----
    BOOL OpenView(WPARAM wParam, LPARAM lParam) override;
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* request) override;
    void SetFrameState() override;
    int GetNumericId() override;
    void OnDefaultAction() override;
    void HideView() override;
    void OnSelectionChange(UINT id) override;
    bool HandlesCommand(UINT id) const override { return id >= 51 && id <= 80; }

    // ---- services ----
    // An id's string, or the text when given; 1.
    int ShowStatus(UINT stringId, const char* text = nullptr);
    // 1 when member, branch and dealer are the session's own (all non-empty).
    int IsOwnUserFilter() const;
    void SelectDefaultInstrument(const std::string& name);
    void SetupMarketFields(int market);
    void UpdateOrderTypeField();

    // ---- the page (outstandingordersinq_report.cpp) ----
    void FillPageRows();
    void FillPageTotals();
    void ShowPageTitle();
    void ShowTitleTime();
    // A header tooltip: its text, and whether a tooltip shows.
    bool GetColumnTip(int column, std::string* text) const;
    void ShowContextMenu();
    void CopyToClipboard();
    void ExportToFile();
    // Fills the print view's list; false while it prints.
    bool BuildPrintReport();
    // The lines of the copy (cell, side separators TAB) and of the export.
    std::vector<std::string> ReportLines(const std::string& cell, const std::string& side, const char* title) const;
    std::vector<std::string> PrintLines() const;
    void OnCommandRange(UINT id);
    int DefaultColumnWidth(int column) const;

    // ---- the order actions (outstandingordersinq_actions.cpp) ----
    LRESULT OnOrderCommand(WPARAM action);
    void OpenOrderFromGrid(UINT id, const GRIDNOTIFY* note, CGridCtrl* grid);
    void CancelSelectedOrder();
    void CancelMatchingOrders();
    LRESULT OnOrderRowChanged(WPARAM wParam, LPARAM lParam);

    // ---- state the tests read ----
    CGridCtrl* Grid(UINT id) const;
    const OUTSTANDING_FILTER& GetFilter() const { return m_Filter; }
    const COSOrders* GetModel() const { return m_pModel.get(); }
    int GetMarketIndex() const { return m_nMarketIndex; }
    int GetLastPagingStatus() const { return m_nLastPagingStatus; }
    int GetGridLines() const { return m_bGridLines; }
    // The text of a filter field or header field.
    std::string FieldText(int control) const { return EntryText(control); }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWidgetWnd* oldWnd) override;
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    void CreateFilterBar();
    bool CreateGrids();
    void LayoutContractHeader();
    void ShowFilterBar(int show);
    void ShowResultGrids(int show);
    void OnColoursChanged();
    void ReadFilterFields();
    LRESULT OnOsHostData(WPARAM wParam, LPARAM lParam);
    void ShowAnswerPage(const OUTSTANDING_PAGE& page);
    void ShowLocalPage(const OUTSTANDING_PAGE& page);
    void OnPageKey(UINT key);
    int MoveBetweenOrders(UINT id, UINT key);
    BOOL OnGridNotify(UINT id, const GRIDNOTIFY* note, LRESULT* result);
    void OnClientDetailsClosed(WPARAM wParam, LPARAM lParam);
    void ResetFilter();
    void CloseResults();
    void DeleteModel();
    // The order window when one is open; null otherwise.
    static CWnd* OpenOrderWindow();
    // Tells the open order window of a key (with the order number when given).
    void ForwardKey(UINT key, const double* orderNumber);
    // The selected order: the buy selection, else the sell one, else buy row 0 (selected then).
    CGridCtrl* SelectedOrder(int* row, double* number);
    double OrderNumberAt(CGridCtrl* grid, int row) const;
    int LastFilledRow(CGridCtrl* grid) const;
    void SetFocusOnShow(uint8_t value);
    // The session of the window's market (0 CM, 1 CO).
    const CMarketSession& MarketSession() const;
    void ClearGrid(CGridCtrl* grid, const char* text);

    OUTSTANDING_FILTER m_Filter{};
    // The contract the filter points at: a copy of the header's leg 1 that only Enter rewrites.
    INQUIRY_CONTRACT m_FilterContract{};
    std::unique_ptr<COSOrders> m_pModel;
    int m_nMarketIndex = 0;
    int m_bInitialising = 0;
    OUTSTANDING_PAGE m_Page{};
    std::array<std::unique_ptr<CGridCtrl>, 6> m_Grids;  // by id 1..5
    CFont m_GridFont;
    int m_nViewState = 0;
    int m_bGridLines = 0;
    int m_nLastPagingStatus = 0;
    // Default widths of the order grids' columns 0..7 (column 5 is not scaled).
    std::array<int, 8> m_DefaultWidths{};
    // Orders whose cancellation went and whose report (2075, 2072) has not come: a second Delete
    // sends nothing more for them.
    std::set<double> m_CancelsInFlight;
};
