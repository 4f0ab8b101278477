// CPreviousTradesInq: the previous trades inquiry window (window type 33, F8). The dealer names a
// contract in the common inquiry header, narrows the inquiry in the filter bar below it (member,
// branch, dealer, account, open/close, cover/uncover, start and end time) and presses Enter; the
// window hands the filter to a previous-trades model (CFOPrevTrd, or CCMPrevTrd for a cash
// instrument), which answers from the local store or asks the host (1060/1140). A page shows in
// three grids: the contract's market summary, up to four trades and the buy and sell totals.
// Home, End, Page Up and Page Down page it; a click on a trade opens the trade window's
// cancellation of it, and with the trade window open the arrows and Escape are handed to it.
//
// Files: previoustradesinq.cpp (creation, showing, the filter bar, Enter, keys, Escape, order
// requests, frame); previoustradesinq_display.cpp (the host's answers, the displays, the grid menu).
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "inquiry/cominquirywnd.h"
#include "trades/prevtrdgrids.h"
#include "trades/prevtrdmodel.h"

struct GRIDNOTIFY;

// The filter bar: edits 18..25 captioned by labels 22..29.
enum PrevTrdField : int {
    kPtqMemberField = 18,
    kPtqBranchField,
    kPtqDealerField,
    kPtqAccountField,
    kPtqPositionField,
    kPtqTypeField,
    kPtqStartField,
    kPtqEndField,
    kPtqFieldCount,  // 26
};
inline constexpr int kPtqFirstFilterLabel = 22;
inline constexpr int kPtqLabelCount = 31;

class CPreviousTradesInq : public CComInquiryWnd {
public:
    CPreviousTradesInq();
    ~CPreviousTradesInq() override;

    // Makes the class known to the window factory.
    static void Register();

    // ---- the view operations ----
    BOOL OpenView(WPARAM wParam, LPARAM lParam) override;
    BOOL FillOrderRequest(ORDER_ACTION_REQUEST* request) override;
    void SetFrameState() override;
    int GetNumericId() override;
    void OnDefaultAction() override;
    void HideView() override;
    void OnSelectionChange(UINT id) override;
    bool HandlesCommand(UINT id) const override { return id == 51 || id == 52 || (id >= 22400 && id <= 22418); }

    // ---- opening ----
    void SetupMarketLists(int market);
    void SetupFieldsForInstrument(const std::string& instrument);
    void ResetFilterBar();
    void EnableFilterFields(int market);

    // ---- the displays (previoustradesinq_display.cpp) ----
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    void DisplayResultFO(const char* contractText, PRVTRD_TOTALS& totals, const PRVTRD_STATS& stats,
                         const PRVTRD_ROW_FO* rows, int16_t status);
    void DisplayResultCMOnCO(const char* contractText, PRVTRD_TOTALS& totals, const PRVTRD_STATS& stats,
                             const PRVTRD_ROW_FO* rows, int16_t status);
    void DisplayResultCM(const char* contractText, const PRVTRD_TOTALS& totals, const PRVTRD_STATS& stats,
                         const PRVTRD_ROW_CM* rows);
    void ShowHostError(const std::string& text);
    void ShowReportTitle();
    void ShowGridMenu();
    void OnGridMenuCommand(UINT id);

    // ---- state the tests read ----
    CGridCtrl* Grid(UINT id) const { return m_Grids.Grid(id); }
    const CPrevTrdGrids& Grids() const { return m_Grids; }
    CPrimaryOTInq* GetModel() const { return m_pModel.get(); }
    const PREVTRD_FILTER& GetFilter() const { return m_Filter; }
    int IsResultShown() const { return m_bResultShown; }
    int GetMarket() const { return m_nMarket; }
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
    void ShowInputFields(bool show);
    void ShowResultGrids(bool show);
    void OnColoursChanged();
    void ReadFilter();
    void ClearResult();
    // The model's page in the grids (Enter's local page and every page key).
    void ShowModelPage();
    void ShowModelMessage();
    void OnPageKey(UINT key);
    BOOL OnGridNotify(UINT id, const GRIDNOTIFY* note, LRESULT* result);
    // Up or Down handed to the open trade window; the result of the notification.
    LRESULT MoveToTrade(UINT key);
    void OpenTradeFromGrid(const GRIDNOTIFY* note);
    LRESULT OnOrderCommand(WPARAM action);
    void OnClientDetailsClosed(WPARAM wParam, LPARAM lParam);
    int32_t TradeNumberAt(int row) const;
    int LastTradeRow() const;
    static CWnd* OpenTradeWindow();
    static void SendTradeKey(UINT key, int32_t number);
    // Escape handed to the open trade window; the keyboard stays in this window.
    void CloseTradeWindow();
    void SetFocusOnShow(uint8_t value);
    void PlaceGrids();
    void OnAnswer1061(const uint8_t* msg, size_t length, int market);
    void OnAnswer1141(const uint8_t* msg, size_t length, int market);
    // The page of derivatives-form rows in a layout's summary (both displays of the CO channel).
    void DisplayRowsPage(const char* contractText, const PRVTRD_TOTALS& totals, const PRVTRD_STATS& stats,
                         const PRVTRD_ROW_FO* rows, int16_t status, PrevTrdSummaryTips layout);

    int m_bHostTotals = 0;
    std::unique_ptr<CPrimaryOTInq> m_pModel;
    PRVTRD_ROW_CM m_CMRows[4]{};
    PRVTRD_ROW_FO m_FORows[4]{};
    PRVTRD_TOTALS m_Totals{};
    char m_ContractText[63] = {};
    uint16_t m_nSecurityStatus = 0;
    PRVTRD_STATS m_StatsCM{};
    PRVTRD_STATS m_StatsFO{};
    // The header's contract as Enter read it: the record the model reads and writes.
    INQUIRY_CONTRACT m_Selection{};
    int m_bResultShown = 0;
    CPrevTrdGrids m_Grids;
    int m_nMarket = 1;
    int m_bFillingFromSelection = 0;
    PREVTRD_FILTER m_Filter{};
};
