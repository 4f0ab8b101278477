// The list page of the offline order sheet: the orders of one offline file as rows, loaded, edited
// through the sheet's edit pages, saved, converted from the old format, and sent one order at a
// time with the host's pause between two orders. The helper does the file work, the checks, the
// requests and the answers; this page decides what is shown, which rows go in which order and
// when. It is window type 26 while the sheet exists, so the host's answers reach it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "offline/offlnordhelper.h"
#include "platform/dialog.h"

class CListCtrl;

// Posted by the page to itself: take the next order of the run.
inline constexpr UINT ID_OFFLINE_SEND_NEXT = 1025;
// The pause between two orders.
inline constexpr UINT OFFLINE_SEND_TIMER = 10000;
// The moment "No Order Selected." stays before the status line is cleared.
inline constexpr UINT OFFLINE_NOTICE_TIMER = 10001;
inline constexpr UINT kOfflineNoticeMs = 500;

// The list pages' shared steps (this page and the close-out sheet's).
// The pause before the next order: a timer for the host's delay, or at once without one.
void ArmOfflinePause(CWidgetWnd& page, int32_t delayMs);
// The selected rows in list order for a run, or the refusal's text when there is no row or none
// is selected.
const char* SelectRowsToSend(CListCtrl& list, std::vector<int>& rows);
// The run's progress bar at 0 of `total`, stepping by one.
void ResetOfflineProgress(CWidgetWnd& page, int barId, size_t total);
// The run's progress bar stepped and " n %" shown for `taken` of `total` orders.
void StepOfflineProgress(CWidgetWnd& page, int barId, int percentId, int taken, size_t total);
// The first selected row's line removed (remove gets its line index), the row deleted and the
// line indexes of the rows below lowered by one; false without a selection.
bool DeleteFirstSelectedRow(CListCtrl& list, const std::function<void(int32_t)>& remove);
void SelectAllRows(CListCtrl& list);

class COfflnOrdList : public CPropertyPage {
public:
    COfflnOrdList();
    ~COfflnOrdList() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT id) override;
    // The page's own cancel: the run's flag cleared and the sheet destroyed.
    void OnCancel() override;

    // The record accepted on an edit page; row -1 for a new line.
    void ApplyOrder(ORDER_INFO order, int row);
    void ApplySpreadOrder(SPD_ORDER_INFO order, int row);
    void ClearModifyFlag() { m_bModify = 0; }
    // The sheet closing: a running run ends, and a line still awaiting its answer is logged.
    void EndRunForClose();

    COfflnOrdHelperFO* Helper() const { return m_pHelper.get(); }
    int Market() const { return m_nMarket; }
    bool IsSpread() const { return m_nMarket == 1 && m_nSpread != 0; }
    // A run has begun and not yet ended (also while it is stopping).
    bool IsRunning() const { return m_bRunning; }
    int Placed() const { return m_nTaken; }
    int Successful() const { return m_nSuccessful; }
    int Failed() const { return m_nFailed; }

private:
    CListCtrl* List() const;
    void SetStatus(const std::string& text);
    void SetDetail(const std::string& text);
    void InsertColumns();
    void EnableRowCommands();
    void EnterIdleState();
    void EnterSendingState();
    void ShowProgress(bool show);
    std::string DefaultFile(bool spread) const;

    void OnSwitchMode(int mode);
    void OnLoad();
    void FillRow(int row, const OFFLN_DISPLAY& d, bool withRemarks);
    void FillSpreadRow(int row, const SPD_OFFLN_DISPLAY& d, const std::string& remark);
    void OnSave();
    void OnBrowse();
    void OnGenerate();
    void OnAdd();
    void OnModify();
    void OnDelete();
    void OnSelectAll();
    void OnListClick();

    void OnSendOrStop();
    void StartRun();
    void OnSendNext();
    void OnHostData(WPARAM wParam, LPARAM lParam);
    void ArmPause();
    void StepProgress();
    void EndRun();
    int RowInFlight() const;
    void SetLastColumn(int row, const std::string& text);
    void Deselect(int row);

    ORDER_INFO m_StoredOrder{};
    int m_bModify = 0;
    std::unique_ptr<COfflnOrdHelperFO> m_pHelper;
    int m_nMarket = -1;
    std::vector<int> m_SendOrder;
    int m_nTaken = 0;
    int m_nSuccessful = 0;
    int m_nFailed = 0;
    int16_t m_nSpread = 0;
    SPD_ORDER_INFO m_StoredSpread{};
    uint8_t m_nListMode = 0;
    bool m_bRunning = false;     // from the start of a run to its last step
    bool m_bInFlight = false;    // a line of the run awaits its answer
};
