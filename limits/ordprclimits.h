// The order price limits page: per derivatives instrument and side, a minimum and maximum order
// price, absolute or as percentages around each contract's base price, kept in the local database
// (which works out each contract's limits) and never sent to the host. "View" lists the
// per-contract limits.
#pragma once

#include "platform/dialog.h"

struct ldb_pricelimit_info;

class COrdPrcLimits : public CPropertyPage {
public:
    COrdPrcLimits();

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowRecord(const ldb_pricelimit_info& record);
    void OnKeyChanged();
    void OnModeChanged();
    void RestrictPriceInput(int editId);
    void OnSet();
    void OnView();
    bool Absolute() const;

    int m_nDecimals = 7;
    bool m_bRestricting = false;
};
