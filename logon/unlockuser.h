// CUnlockUser: a corporate manager of the "CO" market asks the host to unlock another user of his
// member, giving a reason (template 228). The host first describes the user (5118/5119): his
// primary and secondary network addresses and whether he may be unlocked; the unlock goes as 5427
// (answer 5428). It is the window of type 76 while it runs.
#pragma once

#include <cstdint>
#include <string>

#include "logon/useradmindialog.h"

inline constexpr const char* kTextRequestSent = "Request sent to Host - Please Wait...";
inline constexpr const char* kTextNotForSelf = "CM can not request For self";
inline constexpr const char* kTextSelectReason = "Select reason for unlocking";
inline constexpr const char* kTextAlreadyUnlocked = "User already unlocked";
inline constexpr const char* kTextInvalidAddress = "Invalid IP Address";
inline constexpr const char* kTextUnlockSent = "Unlock Request Sent successfully";
inline constexpr const char* kTextNotAuthorisedToUnlock = "Not authorised to unlock the user";

class CUnlockUser : public CUserAdminDialog {
public:
    explicit CUnlockUser(CWidgetWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // "&Get Details".
    void OnOK() override;
    void OnCancel() override;
    void OnGetDetails();
    void OnUserChanged();
    void OnSendRequest();
    int SendUserListRequest();
    int SendDetailsRequest(int32_t userId);
    int SendUnlockRequest(int32_t userId, const std::string& reason);
    void SetStatusText(const char* text);
    void EnableFields();
    void DisableFields();
    void ClearFields();

    char UnlockFlag() const { return m_cUnlockFlag; }

protected:
    int DialogMarket() const override { return 1; }
    void OnHostAnswer(int16_t code, int16_t error, const uint8_t* msg, int length) override;

private:
    void OnDetails(const uint8_t* msg, int length);
    void Enable(int id, bool on);
    void Focus(int id);

    char m_cUnlockFlag = 0;
    uint8_t m_echo[4] = {};  // bytes 316..319 of the last details answer, sent back as received
};
