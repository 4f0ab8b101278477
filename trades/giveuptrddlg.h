// CGiveUpTrdDlg: the "Give up Trades" dialog (template 183), where the member's corporate manager
// sees the trades other members gave up to it and approves or rejects them, one by one or all
// together. While it runs it is window (23, 0): the host's answers and the send credit reach it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "trades/giveuptrd.h"

class CGiveUpTrdDlg : public CDialog {
public:
    explicit CGiveUpTrdDlg(CWidgetWnd* parent = nullptr);
    ~CGiveUpTrdDlg() override;
    // Command 32829's target: runs the dialog modally (the command checks the user's rights).
    static void Install();

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnCancel() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The list again with the radio's status, the side and the participant.
    void OnRefresh();
    void OnStatusView(int radio);
    // Approve (102) or Reject (101) of the selected rows, one request each.
    void OnAnswer(int command);
    void OnApproveAll();
    void OnExit();
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    // Save (all = false: the rows of the selection) and Save All (every give-up that stands).
    void OnSave(bool all);
    // The list file written; 0 (with the status line's text) when nothing was written.
    int SaveToFile(const std::string& path, bool all);
    void OnBrowse();
    // Each valid pending line of the list file approved; the host's answers fill the result files.
    void OnUpload();
    // The list in the landscape report "GIVEUP TRADES"; the printer back to portrait after.
    void OnPrint();
    // A header click: the column's order, or the other way round on the same column again.
    void OnSort(int column);

    const std::vector<DISPLAY_GVUP_INFO>& Rows() const { return m_arrRows; }
    int GetPendingCount() { return m_pGiveUpTrd->Queue().GetCount(); }
    // Set by Approve All until the host's broadcasts or refusal clear it; shared by all openings.
    static bool IsApproveAllPending() { return s_bApproveAllPending; }
    static void ResetApproveAllPending() { s_bApproveAllPending = false; }

protected:
    void OnDestroy() override;

private:
    void List(char status);
    void FillList();
    void OnSelectionChanged();
    void OnParticipantUpdate();
    void ShowStatus(const std::string& text);
    void Enable(int id, bool on);
    void EnableAnswers(bool on);
    void EnableUpload(bool on);
    char CheckedStatus() const;
    // Asks before queued answers are dropped: true when the dialog may close.
    bool MayDiscardQueue();
    void LeaveWindowTable();

    std::unique_ptr<CGiveUpTrd> m_pGiveUpTrd;
    std::vector<DISPLAY_GVUP_INFO> m_arrRows;
    GVUP_FILTER m_filter;
    bool m_bEntered = false;
    bool m_bRejectedView = false;
    bool m_bApprovedView = false;
    int m_nRejectClicks = 0;
    int m_nApproveClicks = 0;
    bool m_bApproveAllClicked = false;
    bool m_bUploadPending = false;
    bool m_bParticipantBusy = false;
    std::vector<std::string> m_lstUploaded;
    std::string m_strSaveFolder;
    std::string m_strSaveAllFolder;
    std::string m_strUploadFolder;
    int32_t m_nLastTradeNo = 0;
    double m_dLastOrderNo = 0;
    int16_t m_nLastSide = 0;

    int m_nSortColumn = 0;

    static inline bool s_bApproveAllPending = false;
    // The sort direction, shared by all openings.
    static inline bool s_bSortAscending = true;
};
