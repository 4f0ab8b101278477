// The branch order value limits page: a corporate manager picks one of the member's branches,
// sees its futures and options buy and sell limits with the amounts used, sets new ones at the
// host, uploads them for many branches from a file, and prints them. The page is window type 53
// while it exists, so that the routing table brings it the answers 5123, 5125 and 5717. It
// serves the CO market only: the host has no branch-limit request for CM, so a logon where only
// the CM session qualifies sees the page with its controls disabled and a line saying so.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "limits/branchlimitshelper.h"
#include "limits/limitsupload.h"
#include "platform/dialog.h"

// The fields of an upload line: member, branch, and four limits in lakhs or "Unlimited".
inline constexpr int kBranchLimitsUploadFields = 6;

class CBranchLimits : public CPropertyPage, private ILimitsUploadClient {
public:
    CBranchLimits();
    ~CBranchLimits() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The text on the status line; the focus goes to "&Ok".
    void SetStatusText(const std::string& text);
    // 0 nothing sent, 1 a Modify, 2 an upload line.
    int AnswerState() const { return m_nAnswerState; }
    int Market() const { return m_nMarket; }
    const CBranchLimitsHelper* Helper() const { return m_pHelper.get(); }
    bool IsUploading() const { return m_Upload.IsRunning(); }
    // A line's fields checked: 0 and the record filled, or the error number of the first failure.
    int ParseUploadLine(const std::vector<std::string>& fields, BRANCH_LIMIT_UPLOAD* record) const;

protected:
    void OnDestroy() override;

private:
    void SelectCO();
    void ClearPage();
    void OnBranchChanged();
    void OnAskLimits();
    void OnUnlimitedClicked(int checkId);
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    void ShowLimits();
    void OnModify();
    void PrintLimits();
    void EnableUpload(bool enable);
    void OnUploadButton();
    void OnBrowse();
    int SendUploadLine(const std::vector<std::string>& fields) override;
    bool MatchUploadAnswer(const uint8_t* message, size_t length, int* error) override;
    void ShowUploadStatus(const std::string& text) override;
    void OnUploadRunning(bool running) override;

    std::unique_ptr<CBranchLimitsHelper> m_pHelper;
    int m_nMarket = 0;
    int m_nAnswerState = 0;
    bool m_bRegistered = false;
    CLimitsUploadRunner m_Upload{*this, *this, kBranchLimitsUploadFields};
    BRANCH_LIMIT_UPLOAD m_Waiting{};    // the upload line whose answer is awaited
    std::vector<BOOL> m_SavedEnabled;   // the controls an upload locked, as they were
};
