// The order edit page of the offline order sheet: one regular order of market 0 (CM) or 1 (CO)
// entered or changed, checked by the order model and the client checks, and handed back to the
// sheet, whose list page keeps it as a file line. It sends nothing to the host.
#pragma once

#include <string>

#include "controls/proppagetemplate.h"
#include "orders/order.h"

struct ORDER_ACTION_REQUEST;

class COfflnEdit : public CPropPageTemplate {
public:
    COfflnEdit();
    ~COfflnEdit() override;

    // Row -1 is a new line (the record is not used then); the market of the line.
    void SetLine(ORDER_INFO order, int line, int market);
    // A contract from the market watch or the option chain.
    void Prefill(const ORDER_ACTION_REQUEST* request);
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    int Line() const { return m_nLine; }
    int Market() const { return m_nMarket; }
    bool PrefillPending() const { return m_bPrefillPending != 0; }

private:
    ORDER_INFO m_Order{};
    int m_nMarket = 1;
    int m_nLine = -1;
    int m_bPrefillPending = 0;
};
