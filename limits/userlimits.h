// The user order value limits page: a corporate or branch manager picks one of the member's
// users, sees his futures and options limits with the used values and the branch's limits, and
// changes his buy and sell limits at the host; a dealer sees only his own. The page is window type
// 54 while it exists, so that the routing table brings it the answers 5127, 5129, 5731 and 5720.
// All host traffic goes through the helper.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "limits/userlimitshelper.h"
#include "platform/dialog.h"

// Paces a limits upload: the page posts it to itself for the next line.
inline constexpr UINT WM_UPLOAD_NEXT_LINE = WM_USER + 606;

// The limits pages' file upload: the file read whole, one line a request with one request
// outstanding, each line's result written behind it, the file written back at the end.
struct LIMITS_UPLOAD_STATE {
    std::string path;
    std::vector<std::string> lines;   // as read, each with its line feed
    std::vector<std::string> fields;  // of the current line
    size_t index = 0;
    bool running = false;
    int processed = 0;
    int failed = 0;
    int32_t waitingUser = 0;          // the user of the line whose answer is awaited
    std::vector<BOOL> savedEnabled;
};

class CUserLimits : public CPropertyPage {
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
    bool IsUploading() const { return m_Upload.running; }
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
    bool LoadUploadFile(const std::string& path);
    void OnUploadNextLine();
    void AdvanceUpload();
    void OnUploadAnswer(WPARAM wParam, LPARAM lParam);
    void RecordLineResult(int number);
    void EndUpload(int code);

    std::unique_ptr<CUserLimitsHelper> m_pHelper;
    int m_nMarket = 1;
    int m_nLastRequest = 0;
    bool m_bRegistered = false;
    LIMITS_UPLOAD_STATE m_Upload;
};
