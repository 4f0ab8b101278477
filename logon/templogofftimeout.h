// CTempLogOffTimeout: the "Automatic Lockout Interval" dialog (template 182), in which the user
// chooses the current market's idle time-out: the host's period, or minutes of his own.
#pragma once

#include "platform/dialog.h"

inline constexpr const char* kTextTimeOutTooLong = "Enter Time out period less than or equal to 500 minutes";

class CTempLogOffTimeout : public CDialog {
public:
    explicit CTempLogOffTimeout(CWidgetWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The check box: the system period shown and the field disabled, or the user's own period to
    // edit.
    void OnUseSystemClicked();
};
