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
#include "limits/limitspage.h"

// The fields of an upload line: member, branch, and four limits in lakhs or "Unlimited".
inline constexpr int kBranchLimitsUploadFields = 6;

class CBranchLimits : public CLimitsUploadPage {
public:
    CBranchLimits();

    BOOL OnInitDialog() override;

    // 0 nothing sent, 1 a Modify, 2 an upload line.
    int AnswerState() const { return m_nAnswerState; }
    const CBranchLimitsHelper* Helper() const { return m_pHelper.get(); }
    // A line's fields checked: 0 and the record filled, or the error number of the first failure.
    int ParseUploadLine(const std::vector<std::string>& fields, BRANCH_LIMIT_UPLOAD* record) const;

private:
    void SelectCO();
    void ClearPage();
    void OnListChanged() override;
    void RequestLimits(int32_t id) override;
    void OnHostAnswer(const uint8_t* message, size_t length) override;
    void ShowLimits();
    void OnModify() override;
    void PrintLimits() override;
    bool HasHelper() const override { return m_pHelper != nullptr; }
    void DropHelper() override { m_pHelper.reset(); }
    bool MayUpload() const override;
    void EnableUpload(bool enable) override;
    int SendUploadLine(const std::vector<std::string>& fields) override;
    bool MatchUploadAnswer(const uint8_t* message, size_t length, int* error) override;

    std::unique_ptr<CBranchLimitsHelper> m_pHelper;
    int m_nAnswerState = 0;
    BRANCH_LIMIT_UPLOAD m_Waiting{};  // the upload line whose answer is awaited
};
