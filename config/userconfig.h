// The user page of "System Configuration": the menu, toolbar, report printing, market-watch font
// and view of the template user "0" or of any user of the market, saved while no market is logged
// on; while one is, the logged-on user's settings are shown and nothing is saved.
#pragma once

#include <string>

#include "platform/dialog.h"
#include "session/config.h"

class CUserConfig : public CPropertyPage {
public:
    CUserConfig();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnApply() override;
    BOOL OnSetActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    USER_PAGE_VALUES& Values() { return m_Values; }
    // The market whose users the page shows: 1 for "CO", -1 when it has none (the first start).
    int PageMarket() const;

private:
    void FillMarketList();
    void FillFontLists();
    void FillUserIds();
    void ListLoggedOnUsers();
    void ShowUser(const std::string& userId);
    void OnUserIdLeft();
    void OnUserIdEdited();
    bool Save();

    USER_PAGE_VALUES m_Values;
    std::string m_strMarket;
    int m_nCmTicker = 0;
    int m_nCoTicker = 0;
    std::string m_strView;
    bool m_bFiltering = false;  // the filter's own change of the text
};
