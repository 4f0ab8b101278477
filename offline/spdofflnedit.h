// The spread edit page of the offline order sheet: one two-leg spread order of the CO market
// entered or changed, checked by the multi-leg checks and the page's own, and handed back to the
// sheet, whose list page keeps it as a spread file line. It sends nothing to the host.
#pragma once

#include "offline/offlnordhelper.h"
#include "platform/dialog.h"

struct ORDER_ACTION_REQUEST;

class CSPDOfflnEdit : public CPropertyPage {
public:
    CSPDOfflnEdit();
    ~CSPDOfflnEdit() override;

    // Row -1 is a new line (a zeroed record).
    void SetLine(SPD_ORDER_INFO order, int line);
    void Prefill(const ORDER_ACTION_REQUEST* request);
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    int Line() const { return m_nLine; }
    bool PrefillPending() const { return m_bPrefillPending != 0; }

private:
    SPD_ORDER_INFO m_Order{};
    int m_nLine = -1;
    int m_bPrefillPending = 0;
};
