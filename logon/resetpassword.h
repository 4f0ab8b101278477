// CResetPassword: a corporate manager of the "CO" market sets another user of his member back to
// the market's default initial password (template 216). The dialog lists the member's users
// (5135/5136), shows a chosen user's status (5322/5323) and sends the reset (5740/5741); an active
// user cannot be reset. It is the window of type 71 while it runs.
#pragma once

#include <cstdint>

#include "logon/useradmindialog.h"

inline constexpr const char* kTextSendingToHost = "Sending Message To Host - Please wait.";
inline constexpr const char* kTextActiveNotReset = "Password can not be reset for ACTIVE user.";
inline constexpr const char* kTextSendingReset = "Sending Reset Password Request to Host.";
inline constexpr const char* kTextPasswordReset = "Password has been reset successfully.";
inline constexpr const char* kTextOnlyCorpManager = "Invalid user. Only Corporate manager can reset the password.";

// The status-line text of a host error of the reset-password answers.
const char* ResetPasswordErrorText(int16_t error);

class CResetPassword : public CUserAdminDialog {
public:
    explicit CResetPassword(CWidgetWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // "&Reset".
    void OnOK() override;
    void OnConfirm();
    void OnCheckStatus();
    void ClearUserFields();
    void OnPasswordUpdate();
    int SendUserListRequest();
    int SendUserStatusRequest(int32_t userId);
    void SetStatusText(const char* text);
    void ShowHostError(int16_t error);

    char UserStatus() const { return m_cUserStatus; }

protected:
    int DialogMarket() const override { return 1; }
    void OnHostAnswer(int16_t code, int16_t error, const uint8_t* msg, int length) override;

private:
    void OnUserStatus(const uint8_t* msg, int length);
    void SetPasswordField(const char* text);

    uint8_t m_echo[4] = {};  // bytes 54..57 of the last status answer, sent back as received
    char m_cUserStatus = 0;
    bool m_bSettingPassword = false;
};
