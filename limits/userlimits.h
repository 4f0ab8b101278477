// The user order value limits page: a corporate or branch manager picks one of the member's
// users, sees his futures and options limits with the used values and the branch's limits, and
// changes his buy and sell limits at the host; a dealer sees only his own. The page is window type
// 54 while it exists, so that the routing table brings it the answers 5127, 5129, 5731 and 5720.
// All host traffic goes through the helper.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "limits/limitspage.h"
#include "limits/userlimitshelper.h"

// The fields of an upload line: member, branch, user, and four limits in lakhs or "UNLIMITED".
inline constexpr int kUserLimitsUploadFields = 7;

class CUserLimits : public CLimitsUploadPage {
public:
    CUserLimits();

    BOOL OnInitDialog() override;

    // The kind of the last request sent from the page: 0 none, 1 modification, 2 upload line.
    int LastRequestKind() const { return m_nLastRequest; }
    const CUserLimitsHelper* Helper() const { return m_pHelper.get(); }
    // A line's fields checked: 0 and the record filled, or the error number of the first failure.
    int ParseUploadLine(const std::vector<std::string>& fields, USER_LIMIT_UPLOAD* record) const;

private:
    void SetupCO();
    void SetupCM();
    void ClearShownFields();
    void OnListChanged() override;
    void RequestLimits(int32_t id) override;
    void OnHostAnswer(const uint8_t* message, size_t length) override;
    void ShowLimits();
    void OnModify() override;
    void PrintLimits() override;
    bool HasHelper() const override { return m_pHelper != nullptr; }
    void DropHelper() override { m_pHelper.reset(); }
    bool OptionsShown() const override;
    void EnableUpload(bool enable) override;
    bool IsDealer() const;
    // The upload runner's client: the line's 5730 and its 5731.
    int SendUploadLine(const std::vector<std::string>& fields) override;
    bool MatchUploadAnswer(const uint8_t* message, size_t length, int* error) override;

    std::unique_ptr<CUserLimitsHelper> m_pHelper;
    int m_nLastRequest = 0;
    int32_t m_nWaitingUser = 0;  // the user of the upload line whose answer is awaited
    char m_WaitingMember[5] = {};  // its member, as the line named it
};
