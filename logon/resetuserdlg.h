// CResetUserDlg: a corporate or branch manager resets another user id of his member so that the
// user can log on again (template 203). It works on one market, chosen when it opens: lists the
// member's users (5126/5127) and sends that market's reset (5723/5724 on "CM", 5584/5585 on
// "CO"). It is the window of type 63 while it runs.
#pragma once

#include <cstdint>

#include "logon/useradmindialog.h"

inline constexpr const char* kTextCannotLogOffSelf = "User can not log off self";
inline constexpr const char* kTextControlUserSignedOn = "Control user signed on";
inline constexpr const char* kTextUserAlreadyReset = "User is already reset";
inline constexpr const char* kTextNotAuthorisedToReset = "Not authorised to reset the user";
inline constexpr const char* kTextInvalidDealerId = "Invalid Dealer Id entered";
inline constexpr const char* kTextUserDeleted = "The User has been Deleted";
// "User ID: %d  reset successfully."
inline constexpr const char* kTextUserResetFormat = "User ID: %d  reset successfully.";
// A user list the dialog cannot take (more than 100 users, or a count that means nothing).
inline constexpr const char* kTextUserListTooLong = "User list not shown - the host sent more than 100 users.";

// The status-line text of a reset answer's error on the market; null leaves the line as it was.
const char* ResetUserErrorText(int market, int16_t error);

class CResetUserDlg : public CUserAdminDialog {
public:
    explicit CResetUserDlg(CWidgetWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    void SelectCM();
    void SelectCO();
    void OnUserIdEdit();
    void OnReset();
    int SendMemberUsersCM();
    int SendMemberUsersCO();
    int SendResetCM(int16_t userId);
    int SendResetCO(int32_t userId);
    void SetStatusText(const char* text);

    int Market() const { return m_nMarket; }

protected:
    int DialogMarket() const override { return m_nMarket; }
    void OnHostAnswer(int16_t code, int16_t error, const uint8_t* msg, int length) override;

private:
    int SendMemberUsers(int market);
    void ResetSent();
    void FocusExit();
    void SelectFirstUser();

    int32_t m_nMarket = 1;  // 0 "CM", 1 "CO"
};
