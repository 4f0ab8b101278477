// What the logon window does with the logon sequence, apart from drawing the form: it starts a
// sign-on, hands each host answer to the market's helper and acts on the result, and finishes
// the logon when the main frame says it is complete. The window owns one controller and
// implements ILogonView; tests drive the controller with a fake view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/passwordcheck.h"

class CLogonHelper;
class CMarketSession;

// Texts of the logon window that the controller shows.
inline constexpr const char* kTextSendingLogon = "Sending Logon message to Host - Please wait";
inline constexpr const char* kTextFatalError = "Fatal error";
inline constexpr const char* kTextEnterDealerId = "Please enter the Dealer Id";
inline constexpr const char* kTextAdminNotSupported = "Admin user not supported.";
inline constexpr const char* kTextNoConnection =
    "Connection to the System cannot be established - please try again. If the problem continues, please call "
    "support.";

// The logon window as the controller sees it.
class ILogonView {
public:
    virtual ~ILogonView() = default;
    // The status line.
    virtual void ShowStatusText(const std::string& text) = 0;
    // A CONTROL user signed on: show the dealer id field with the text, disable the user fields.
    virtual void AskForDealerId(const std::string& text) = 0;
    // The attempt ended (a refusal, a time-out, a failure): the text is already on the status line;
    // the form is editable again, except that 16053 asks for a new password and 16100 keeps the
    // user fields disabled.
    virtual void EndAttempt(int16_t errorCode) = 0;
    // The logon of the market completed: the form is reset.
    virtual void LogonCompleted(int market) = 0;
};

class CLogonController {
public:
    explicit CLogonController(ILogonView* view);
    ~CLogonController();
    CLogonController(const CLogonController&) = delete;
    CLogonController& operator=(const CLogonController&) = delete;

    // Confirm of the form for a market (only "CO", index 1, has a logon). After a CONTROL user's
    // sign-on it sends 2310 for the dealer id; otherwise 2300. The password buffers (9 bytes) are
    // wiped. False when nothing was sent (the status line says why).
    bool Confirm(int market, const char* userId, const char* memberId, char* password, char* newPassword,
                 const char* dealerId);
    // One WM_HOST_DATA answer of the market (the controller works on its own copy). The helper's
    // result: non-zero when the step went on (the window watches the next step), 0 when the
    // answer was refused or ignored. An answer of the sequence that no attempt awaits (one that
    // came after its time-out) is ignored.
    int OnHostData(int market, const uint8_t* msg, size_t length);
    // The report connection's logon answer (WM_USER+253): as a sign-on answer, a CONTROL user is
    // asked for a dealer id (whose request then goes on the report connection) and a refusal
    // ends the attempt. The helper's result.
    int OnReportAnswer(int market, const uint8_t* msg, size_t length);
    // Market 0's: the host's error text on the logon line, else the user type kept and 1.
    int OnCapitalMarketReportAnswer(const uint8_t* msg, size_t length);
    // WM_LOGON_COMPLETE.
    void OnLogonComplete();
    // The answer timer ran out while a step of the sequence was awaited: the attempt is given up
    // and the market signed off, so that an answer still on its way finds no connection.
    void OnAnswerTimeout();
    // The attempt is given up without an answer (Escape, a lost connection): nothing is shown.
    void Abandon();
    // The form starts over (the window's form reset): nothing of an earlier logon is kept.
    void Reset();
    // A logon was sent and has not yet ended.
    bool IsAwaitingAnswer() const { return m_bAwaiting; }
    bool IsLogonReached() const { return m_bLogonReached; }
    int GetMarket() const { return m_nMarket; }
    CLogonHelper* GetHelper(int market) const;

private:
    void ShowError(int16_t code, const char* text);
    // An answer of result 0: a CONTROL user not yet logged on is asked for the dealer id, any
    // other refusal is shown and ends the attempt.
    void RefusedOrAskDealer(CLogonHelper* helper, CMarketSession& session);
    void EndAttempt(int16_t code);

    ILogonView* m_pView;
    std::unique_ptr<CLogonHelper> m_pHelper[2];
    int m_nMarket = 1;
    bool m_bAwaiting = false;
    bool m_bLogonReached = false;
    // A CONTROL user's report-connection logon asked for the dealer id: the dealer's request
    // goes on the report connection.
    bool m_bReportLogon = false;
    // The check value of the password the next logon completes with (made at Confirm, so that
    // the password itself is not kept while the answers come).
    PASSWORD_CHECK m_PendingCheck{};
    bool m_bPendingCheck = false;
    std::string m_strUserId;
    std::string m_strMemberId;
};
