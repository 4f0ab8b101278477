// The user order value limits page: a corporate or branch manager picks one of the member's
// users, sees his futures and options limits with the used values and the branch's limits, and
// changes his buy and sell limits at the host; a dealer sees only his own. The page is window type
// 54 while it exists, so that the routing table brings it the answers 5127, 5129, 5731 and 5720.
// All host traffic goes through the helper.
#pragma once

#include <memory>
#include <string>

#include "limits/userlimitshelper.h"
#include "platform/dialog.h"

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

    std::unique_ptr<CUserLimitsHelper> m_pHelper;
    int m_nMarket = 1;
    int m_nLastRequest = 0;
    bool m_bRegistered = false;
};
