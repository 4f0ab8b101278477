// The user order value limits page: a corporate or branch manager picks one of the member's
// users, sees his futures and options limits with the used values and the branch's limits, and
// changes his buy and sell limits at the host; a dealer sees only his own. The page is window type
// 54 while it exists, so that the routing table brings it the answers 5127, 5129, 5731 and 5720.
// All host traffic goes through the helper.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "limits/limitsupload.h"
#include "limits/userlimitshelper.h"
#include "platform/dialog.h"

// The fields of an upload line: member, branch, user, and four limits in lakhs or "UNLIMITED".
inline constexpr int kUserLimitsUploadFields = 7;

class CUserLimits : public CPropertyPage, private ILimitsUploadClient {
public:
    CUserLimits();
    ~CUserLimits() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The text on the status line; the focus goes to OK.
    void SetStatusText(const std::string& text);
    // The kind of the last request sent from the page: 0 none, 1 modification, 2 upload line.
    int LastRequestKind() const { return m_nLastRequest; }
    int Market() const { return m_nMarket; }
    const CUserLimitsHelper* Helper() const { return m_pHelper.get(); }
    bool IsUploading() const { return m_Upload.IsRunning(); }
    // A line's fields checked: 0 and the record filled, or the error number of the first failure.
    int ParseUploadLine(const std::vector<std::string>& fields, USER_LIMIT_UPLOAD* record) const;

protected:
    void OnDestroy() override;

private:
    void SetupCO();
    void SetupCM();
    void ClearShownFields();
    void OnUserChanged();
    void OnAskLimits();
    void OnUnlimitedClicked(int checkId);
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    void ShowLimits();
    void OnModify();
    void PrintLimits();
    void EnableUpload(bool enable);
    bool IsDealer() const;
    void OnUploadButton();
    void OnBrowse();
    // The upload runner's client: the line's 5730, its 5731, the status line, the locked controls.
    int SendUploadLine(const std::vector<std::string>& fields) override;
    bool MatchUploadAnswer(const uint8_t* message, size_t length, int* error) override;
    void ShowUploadStatus(const std::string& text) override;
    void OnUploadRunning(bool running) override;

    std::unique_ptr<CUserLimitsHelper> m_pHelper;
    int m_nMarket = 1;
    int m_nLastRequest = 0;
    bool m_bRegistered = false;
    CLimitsUploadRunner m_Upload{*this, *this, kUserLimitsUploadFields};
    int32_t m_nWaitingUser = 0;        // the user of the upload line whose answer is awaited
    std::vector<BOOL> m_SavedEnabled;  // the controls an upload locked, as they were
};
