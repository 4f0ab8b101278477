// CLoginStatus: the small box without a caption that shows how far a completed logon has got
// while the main frame loads the user's windows and settings. It only shows what it is given.
#pragma once

#include <string>

#include "platform/dialog.h"

inline constexpr const char* kTextLogonInProgress = "Logon in Progress ..";

class CLoginStatus : public CDialog {
public:
    explicit CLoginStatus(CWidgetWnd* parent = nullptr);
    // The modeless window, made hidden.
    BOOL Create();
    // The text, and the bar's range from 0 to upper.
    void SetText(const std::string& text);
    void SetRange(int upper);
    void SetPosition(int position);
    int GetPosition() const;
};
