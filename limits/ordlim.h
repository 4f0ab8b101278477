// The order limits page: a corporate manager (for the users of the member) or a branch manager
// (for the other users of his branch) reads and sets each user's order and spread order value and
// quantity limits at the host, one user at a time or from an upload file; a dealer sees his own.
// In the CM market it shows and sets the logged-on user's own order limits. The page is window
// type 52 while it exists, so that the routing table brings it 5127, 5134, 5255, 5722, 5733 and
// 5772, and a send credit drains the queries that waited for one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/pendingmsgq.h"
#include "limits/limitsupload.h"
#include "limits/userlimitshelper.h"
#include "platform/dialog.h"
#include "wire/orderlimits.h"

// One group of the page as read from its fields.
struct ORD_LIMIT_REC {
    double dValue = 0;     // hundredths of the currency unit; -1 unlimited
    double dQuantity = 0;  // -1 unlimited
    int32_t lUserId = 0;
    int16_t nKind = 0;     // 1 unlimited, 2 limited
    int16_t nValueMissing = 0;
    int16_t nQuantityMissing = 0;
};

// One parsed upload line.
struct ORD_LIMIT_UPLOAD_REC {
    int16_t nCode = 0;  // 5732 or 5771
    char cMemberId[5] = {};
    int32_t lUserId = 0;
    double dQuantity = 0;
    double dValue = 0;
};

// The fields of an upload line: kind, member, user, quantity, value in lacs.
inline constexpr int kOrderLimitsUploadFields = 5;

class COrdLim : public CPropertyPage, private ILimitsUploadClient {
public:
    COrdLim();
    ~COrdLim() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    int Market() const { return m_nMarket; }
    int PendingCount() { return m_Queue.GetCount(); }
    bool IsUploading() const { return m_Upload.IsRunning(); }
    // The button Enter presses when no button has the focus.
    int DefaultButton() const { return m_nDefaultButton; }
    // A line's fields checked: 0 and the record filled, or the error number of the first failure.
    int ParseUploadLine(const std::vector<std::string>& fields, ORD_LIMIT_UPLOAD_REC* record) const;

    void InitCM();
    void InitCO();

protected:
    void OnDestroy() override;

private:
    void OnCheckLimits();
    void OnSetOrderLimits();
    void OnSetSpreadLimits();
    // Set or Set Spread in the CO market: result 0 not changed, 1 value missing, 2 quantity
    // missing, 3 sent.
    int SetCOLimits(bool spread);
    int SetCMLimits();
    void ShowSetResult(int result, bool spread);
    void OnUnlimitedClicked(bool spread);
    void OnUserChanged();
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    LRESULT OnSendCredit(WPARAM wParam, LPARAM lParam);
    void OnCMAnswer(const uint8_t* m, size_t length);
    void OnCOAnswer(const uint8_t* m, size_t length);
    void ShowGroup(bool spread, double value, double quantity);
    ORD_LIMIT_REC ReadGroup(bool spread);
    void EnableGroup(bool spread, bool enable);
    void SendQueries(int32_t userId);
    // Posts a request to the market's channel; queries wait in the page's queue without credit.
    bool Post(int market, const uint8_t* request, int16_t length, bool creditChecked);
    bool MaySet(int32_t userId) const;
    void EnableUpload(bool enable);
    void SetDefaultButton(int id);
    void SetStatus(const std::string& text);
    void EnableRadios();
    void OnBrowse();
    void OnUploadClick();
    // The upload runner's client.
    int SendUploadLine(const std::vector<std::string>& fields) override;
    bool MatchUploadAnswer(const uint8_t* message, size_t length, int* error) override;
    void ShowUploadStatus(const std::string& text) override;
    void OnUploadRunning(bool running) override;

    int m_nMarket = 1;
    CPendingMsgQ m_Queue;
    CUserLimitsHelperFO m_UserList;
    ORD_LIMIT_REC m_Shown{};
    ORD_LIMIT_REC m_SpdShown{};
    bool m_bQueryOwnAfterList = false;
    int m_nRequestState = 0;  // 0 none, 1 a set outstanding, 2 an upload line outstanding
    int m_nDefaultButton = 0;
    bool m_bRegistered = false;
    CLimitsUploadRunner m_Upload{*this, *this, kOrderLimitsUploadFields};
    int16_t m_nWaitingCode = 0;   // the answer code of the upload line that waits
    int32_t m_nWaitingUser = 0;   // and its user
    std::vector<BOOL> m_SavedEnabled;
};
