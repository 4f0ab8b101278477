// The common ground of the user administration dialogs (reset password, reset user id, unlock
// user): each is a modal dialog that, while it waits for the host's answers, is the window of its
// own window type in the window table, so that the routing table delivers those answers to it as
// WM_HOST_DATA. Each checks the user's rights again when it runs: the menu's enabling is only a
// convenience, and a command may arrive by other paths (an accelerator, a stale menu).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/dialog.h"
#include "platform/msgbox.h"

class CComboBox;

// Whether the market's session is logged on with one of the user types.
bool HasAdminRight(int market, std::initializer_list<int16_t> userTypes);

// A zeroed request of length bytes with its header in host order: two blanks at 8, the code at 10
// and the length at 38.
void BuildAdminRequest(uint8_t* request, int16_t code, int16_t length);
// Bytes 40..47 of the user-list requests: the market session's member id padded with blanks to 5,
// a zero, and the branch number (big-endian) when the session's user is a branch manager and
// withBranch is set, else 0.
void PutMemberUsersBody(uint8_t* request, int market, bool withBranch);
// Posts the request to the market's interactive channel window; false when it was not posted. A
// request carrying a password goes in a node the pool zeroes on its release.
bool PostAdminRequest(int market, const uint8_t* request, int length, bool carriesPassword = false);

// Most users a list answer may carry; a longer (or negative) count is not taken.
inline constexpr int kMaxListedUsers = 100;
// Adds the user ids of a list answer (count at 40, ids from 48) to the combo box as decimal
// texts, skipping the ids in skip and, when the box had entries before, any id already listed.
// Only ids within the length received are read. The number added, or -1 when the count is above
// kMaxListedUsers or negative (the box is left as it was).
int AddListedUsers(CComboBox& combo, const uint8_t* msg, int length, std::initializer_list<int32_t> skip);

// A decimal user id typed or chosen: the leading digits of the text, saturating above the 32-bit
// range instead of wrapping into another user's id.
int64_t DecimalUserId(const std::string& text);
// A fixed-width text of a host message up to its first NUL, trailing blanks cut.
std::string AnswerText(const uint8_t* msg, int offset, int width);

class CUserAdminDialog : public CDialog {
public:
    CUserAdminDialog(UINT templateId, int windowType, CWidgetWnd* parent);
    ~CUserAdminDialog() override;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Locks the host message, hands it to OnHostAnswer and releases it; 1.
    LRESULT OnHostResponse(WPARAM wParam, LPARAM lParam);
    // The user's rights did not allow the run: nothing was or will be sent.
    bool IsRefused() const { return m_bRefused; }
    int WindowType() const { return m_nWindowType; }

protected:
    // Becomes the window of the dialog's window type; false when the table had no room.
    bool EnterWindowTable();
    void LeaveWindowTable();
    // The dialog stays open with only "E&xit" usable and the status line saying why.
    void RefuseRun(int statusId, const char* text);
    // The rights once more as a request is about to go (the session may have changed since the
    // dialog opened): false, with the text on the status line, when they no longer hold.
    bool StillHasRight(int market, std::initializer_list<int16_t> userTypes, int statusId, const char* text);
    // The market whose channel the dialog talks to: answers arriving from the other market's
    // channel (some codes are routed to other window types too) are not taken.
    virtual int DialogMarket() const = 0;
    // An answer: header in host order, the body as the host sent it; length the bytes present
    // (never beyond the message's own length field).
    virtual void OnHostAnswer(int16_t code, int16_t error, const uint8_t* msg, int length) = 0;
    void OnDestroy() override;

private:
    int m_nWindowType;
    bool m_bEntered = false;
    bool m_bRefused = false;
};
