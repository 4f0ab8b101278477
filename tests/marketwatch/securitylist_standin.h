// Stands in for the security list (window type 36): its page with the
// contract list (control 1057), the portfolio list (1059) and the exit button (1004), as the
// market watch reads and watches them. Each item's data begins with the contract's token.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "marketwatch/marketwatch.h"
#include "platform/controls.h"
#include "platform/winuser.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

namespace mwtest {

class CSecurityListStandIn : public CWidgetWnd {
public:
    CSecurityListStandIn() {
        Create("Security List", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{420, 80, 780, 420}, nullptr, 0);
        contracts.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{5, 5, 350, 150}, this,
                         CMarketWatch::kSecurityContractList);
        contracts.InsertColumn(0, "Symbol", LVCFMT_LEFT, 200);
        portfolio.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{5, 155, 350, 280}, this,
                         CMarketWatch::kSecurityPortfolioList);
        portfolio.InsertColumn(0, "Symbol", LVCFMT_LEFT, 200);
        exit.Create("E&xit", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{260, 290, 340, 315}, this,
                    CMarketWatch::kSecurityExitButton);
        gApp.RegisterWindow(WT_SECURITY_LIST, this);
    }
    ~CSecurityListStandIn() override {
        gApp.UnregisterWindow(WT_SECURITY_LIST, this);
        DestroyWindow();
    }

    // The contract list shows the tokens, every one selected.
    void Select(const std::vector<int32_t>& tokens) { Fill(contracts, tokens, true); }
    // The portfolio list read from the database holds the tokens.
    void Portfolio(const std::vector<int32_t>& tokens) { Fill(portfolio, tokens, false); }
    // "Set To MW" of the tokens into the watch, the batch starting at the row at position; false
    // when the request could not be posted.
    bool SetTo(CMarketWatch* watch, const std::vector<int32_t>& tokens, int position) {
        Select(tokens);
        watch->GetGrid()->SelectRow(watch->RowAtPosition(position), 1);
        if (!::PostMessage(watch->GetSafeHwnd(), WM_ADD_SECURITIES_TO_MW, 0, 0)) return false;
        platform::PumpMessages();
        return true;
    }

    int exits = 0;
    CListCtrl contracts;
    CListCtrl portfolio;
    CButton exit;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == CMarketWatch::kSecurityExitButton) {
            ++exits;
            return TRUE;
        }
        return CWidgetWnd::OnCommand(wParam, lParam);
    }

private:
    void Fill(CListCtrl& list, const std::vector<int32_t>& tokens, bool selected) {
        list.DeleteAllItems();
        for (size_t i = 0; i < tokens.size(); ++i) {
            m_data.push_back(tokens[i]);
            const int item = list.InsertItem(static_cast<int>(i), std::to_string(tokens[i]));
            list.SetItemData(item, reinterpret_cast<DWORD_PTR>(&m_data.back()));
            if (selected) list.SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
        }
    }
    std::deque<int32_t> m_data;  // the items' data, at fixed addresses
};

}  // namespace mwtest
