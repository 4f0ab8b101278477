// The list page of the close-out offline order sheet: the orders of one close-out file as rows,
// loaded, saved, deleted and sent one order at a time with the host's pause between two orders.
// The helper does the file work, the checks, the requests and the answers; this page decides what
// is shown, which rows go in which order and when. It is window type 78 while the sheet exists,
// so the host's answers reach it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "offline/closeoutofflnordhelper.h"
#include "platform/dialog.h"

class CListCtrl;

class CCloseoutOfflnOrdList : public CPropertyPage {
public:
    CCloseoutOfflnOrdList();
    ~CCloseoutOfflnOrdList() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT id) override;
    void OnCancel() override;

    // The record accepted on the edit page; row -1 for a new line.
    void ApplyOrder(ORDER_INFO order, int row);
    void ClearModifyFlag() { m_bModify = 0; }
    // The sheet closing: a running run ends (its closing 9020 sent) and the flag is cleared.
    void EndRunForClose();

    CCloseoutOfflnOrdHelperFO* Helper() const { return m_pHelper.get(); }
    // A run has begun and not yet ended (also while it is stopping).
    bool IsRunning() const { return m_bRunning; }
    int Placed() const { return m_nProcessed; }
    int Successful() const { return m_nSuccessful; }
    int Failed() const { return m_nFailed; }

private:
    CListCtrl* List() const;
    void SetStatus(const std::string& text);
    void EnableFileButtons();
    void EnterIdleState();
    void EnterSendingState();
    void ShowProgress(bool show);
    std::string DefaultFile() const;
    void FillRow(int row, const CLOSEOUT_OFFLN_DISPLAY& d);

    void OnLoad();
    void OnAdd();
    void OnModify();
    void OnSave();
    void OnDelete();
    void OnSelectAll();
    void OnListClick();

    void OnSend();
    void OnNextOrder();
    void OnHostData(WPARAM wParam, LPARAM lParam);
    void ArmPause();
    void StepProgress();
    void EndRun();
    int RowInFlight() const;
    void SetResult(int row, const std::string& text);

    std::unique_ptr<CCloseoutOfflnOrdHelperFO> m_pHelper;
    ORDER_INFO m_StoredOrder{};  // the order taken from the list for modification
    int m_bModify = 0;
    std::vector<int> m_Selected;
    int m_nProcessed = 0;
    int m_nSuccessful = 0;
    int m_nFailed = 0;
    bool m_bRunning = false;     // from the start of a run to its last step
    bool m_bInFlight = false;    // a line of the run awaits its answer
};
