// The kill switches: one confirmation each, and one cancel-by-criteria request that cancels every
// outstanding order of the logged-on user (CKillSwitch, Ctrl+K) or of every user of his trading
// member (CKillSwitchMemLevel, Ctrl+Shift+K) in the CO market. The host's answers go to the order
// entry window and the message window, not here.
#pragma once

#include "orders/order.h"
#include "platform/dialog.h"

class CKillSwitch : public CDialog {
public:
    CKillSwitch();
    BOOL OnInitDialog() override;
    void OnOK() override;
    // The cancel record "&Yes" sends.
    virtual void FillCancelRecord(ORDER_INFO* record) const;
    // Installs the targets of both menu commands.
    static void Install();

protected:
    CKillSwitch(UINT templateId, UINT commandId);
    virtual std::string Question() const;

private:
    UINT m_nCommand;
};

class CKillSwitchMemLevel : public CKillSwitch {
public:
    CKillSwitchMemLevel();
    BOOL OnInitDialog() override;
    void FillCancelRecord(ORDER_INFO* record) const override;
    HBRUSH OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) override;

protected:
    std::string Question() const override;
};
