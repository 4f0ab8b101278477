// COutstandingVListWnd: the order log (window type 65, "Order Log"). It lists the dealer's open
// orders and two-leg spread orders of the derivatives market in an owner-data list, newest first,
// filtered by eight fields above the list and sorted by any column. It loads its model from the
// local database when the logon's message download ends and then follows the host's order
// messages routed to it. From a line the dealer opens the order window (cancel, modify) or the
// order-status window, through the right-click menu or the application's order keys, and exports
// the lines to a CSV file.
//
// One window, made when the logon completes, living for the run; everything runs on the
// interface thread. Messages routed before the load are kept and applied, in order, after it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/vlistwnd.h"
#include "orders/outstandingview.h"
#include "outstanding/fooutordlist.h"

class CComboBox;

class COutstandingVListWnd : public CVListWnd, public IOrderLogView {
public:
    // The filter bar's own field (the others are the base's).
    static constexpr auto FLD_BOOKSIDE = FLD_OWN;
    enum : int { LBL_TITLE = 0, LBL_PROCLI = 4, kLabelCount = 8 };
    static constexpr UINT kFilterId = 1000;
    static constexpr UINT kListId = 5001;
    enum : UINT { kMenuCancel = 2000, kMenuModify = 2001, kMenuStatus = 2002, kMenuExport = 2003 };
    static constexpr int kColumnCount = 12;
    static constexpr const char* kTitle = "Order Log";
    static constexpr const char* kLoadError = "Error in Loading Order Log";
    // The column titles, which the export's header repeats.
    static const char* const kColumnTitles[kColumnCount];

    COutstandingVListWnd();
    ~COutstandingVListWnd() override;
    // The factory's view class "COutstandingVListWnd".
    static void Register();
    // A new run's sort directions (every order-log window shares them).
    static void ResetSortDirections();

    // ---- IOrderLogView ----
    std::string GetOrderMarketLetter(double orderNumber) const override;

    // ---- view operations ----
    void SetFrameState() override;  // the frame layout: bottom left, half the screen wide

    // ---- what tests and the screenshot read ----
    const std::vector<OUT_ORD_LIST_INFO*>& GetShownRows() const { return m_shown; }
    bool IsLoaded() const { return m_pModel != nullptr; }
    // The export through the save dialog (1 written, 0 not).
    int Export();
    // Writes the shown lines to the path; the export's messages on failure. 1 when written.
    int WriteCsv(const std::string& path);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void OnSetFocus(CWidgetWnd* oldWnd) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // ---- loading and host messages ----
    LRESULT OnDownloadComplete();
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    LRESULT OnOrderRowChanged(WPARAM wParam, LPARAM lParam);
    // One routed message (header in host order), once the model is there; 1 when it acted.
    int ApplyHostMessage(const uint8_t* msg, size_t length);
    static bool BuildRowFromOrderMessage(OUT_ORD_LIST_INFO* row, const uint8_t* msg, double* orderNumber);
    static bool BuildRowFromSpreadMessage(OUT_ORD_LIST_INFO* row, const uint8_t* msg, double* orderNumber);
    // A confirmation: a new row at the top (when it passes the filters), a removed one revived.
    void Confirm(std::unique_ptr<OUT_ORD_LIST_INFO> row, double orderNumber);
    void Modify(std::unique_ptr<OUT_ORD_LIST_INFO> row, double orderNumber);
    // Marks the row of the number removed and takes it out of the shown rows at once.
    void Remove(double orderNumber);
    void SetPrice(double orderNumber, const std::string& price);

    // ---- the list ----
    void ShowFilteredRows() override { RebuildList(); }
    void RebuildList();
    bool PassesFilters(const OUT_ORD_LIST_INFO& row) const;
    // The list's line count after the shown rows changed, with the selection kept on the order
    // that was selected (selected: its row, or null).
    void UpdateCount(const OUT_ORD_LIST_INFO* selected) { UpdateListCount(m_shown, selected); }
    OUT_ORD_LIST_INFO* SelectedRow() const { return SelectedListRow(m_shown); }
    int SelectedLine() const { return SelectedListLine(m_shown.size()); }
    void OnGetDispInfo(LPARAM lParam) override;
    void OnColumnClick(int column) override;
    void OnListItemChanged(LPARAM lParam) override;
    void OnListKeyDown(LPARAM lParam) override;
    void OnListRClick(LPARAM lParam) override;
    void OnMenuCommand(UINT id);
    LRESULT OnOrderLogCommand(WPARAM action);
    LRESULT OnClientDetailsClosed(WPARAM wParam, LPARAM lParam);
    void OnFieldNotify(UINT id, LPARAM lParam) override;
    void SendRequest(int16_t action, double orderNumber, int16_t requester);

    // The session's expiry dates that the expiry field completes typed text from.
    void FillExpiryList();
    std::unique_ptr<CComboBox, platform::WindowDeleter> m_pExpiryList;
    std::vector<int32_t> m_listedExpiries;
    std::unique_ptr<CFOOutOrdList> m_pModel;
    std::vector<OUT_ORD_LIST_INFO*> m_shown;
    // The shown rows are as RebuildList lays them out (the model's rows that pass the filters,
    // newest first), so a modification moves its own row alone; else it rebuilds the list.
    bool m_newestFirst = false;
    // Routed messages that came before the load, applied in order after it.
    std::vector<std::vector<uint8_t>> m_early;
};
