// CTrdModStatus: the trade modification status dialog (template 222, "Trade Mod/COL/Trade Cxl
// Status"), with which a corporate manager checks and switches, for any user of his member, three
// permissions the host keeps per user: trade modification, COL and trade cancellation. It lists the
// member's users (5126/5127), asks for a status (5277 with kind "  " or "TX", 5298) and toggles it
// (5738, 5744) with the stamp of the last status answer of its kind. It talks to the derivatives
// market's host only and is the window of type 72 while it runs.
//
// The rights are checked when the command arrives and again before each request; the host refuses
// the others too. Host texts are shown as plain text.
#pragma once

#include <cstdint>

#include "logon/useradmindialog.h"

// The texts of the host's error codes on a status answer; null for a code the dialog does not name.
const char* TradeModStatusErrorText(int16_t error);

inline constexpr const char* kTextTradeModSending = "Sending Message To Host - Please wait.";
inline constexpr const char* kTextTradeModDone = "Modify Successful";
inline constexpr const char* kTextTradeModUsersInvalid = "The host's user list was not valid - no users listed.";
inline constexpr const char* kTextTradeModNotAllowed = "Not authorised to reset the user";

class CTrdModStatus : public CUserAdminDialog {
public:
    explicit CTrdModStatus(CWidgetWnd* parent = nullptr);
    // Command 222's target: runs the dialog modally.
    static void Install();

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;

    // The three groups: trade modification, COL, trade cancellation.
    enum Group : int { kGroupModification = 0, kGroupCol = 1, kGroupCancellation = 2 };
    void CheckStatus(int group);
    void ChangeStatus(int group);
    void OnUserSelectionChange();
    // 0 before any answer, 1 enabled, 2 disabled.
    int16_t GroupState(int group) const { return m_nState[group]; }
    int32_t GroupStamp(int group) const { return m_nStamp[group]; }

protected:
    int DialogMarket() const override { return 1; }
    void OnHostAnswer(int16_t code, int16_t error, const uint8_t* msg, int length) override;

private:
    void ShowText(const char* text);
    void FocusExit();
    void Enable(int id, bool on);
    // The request posted, or the failure said and the user list and the button enabled again.
    bool Post(const uint8_t* request, int length, int pressed);
    void ShowGroup(int group, int32_t user, bool enabled);

    int32_t m_nStamp[3] = {0, 0, 0};
    int16_t m_nState[3] = {0, 0, 0};
};
