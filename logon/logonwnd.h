// CLogon: the logon window (window type 1), the view in which the user logs on to a market. It
// checks what was typed, hands the sign-on to the logon sequence through CLogonController, watches
// for the first answer with a 30-second timer, shows the sequence's status and error texts, and
// gives the form back when an attempt ends. It also logs on a market's report connection and
// loads the exchange's master files into the local database before any logon ("&Upload").
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "logon/logoncontroller.h"
#include "platform/messages.h"
#include "winbase/mdichildview.h"

class CUploadUI;

// Control slots of the form: six fields, then five buttons.
enum LogonControl : int {
    kLogonMarketField = 0,
    kLogonUserIdField = 1,
    kLogonMemberIdField = 2,
    kLogonPasswordField = 3,
    kLogonNewPasswordField = 4,
    kLogonDealerIdField = 5,
    kLogonConfirmButton = 6,
    kLogonCancelButton = 7,
    kLogonUploadButton = 8,
    kLogonReportButton = 9,
    kLogonExitButton = 10,
};
// Label slots: 4 to 9 beside the fields, the status line and the footer.
inline constexpr int kLogonFirstFieldLabel = 4;
inline constexpr int kLogonStatusLabel = 10;
inline constexpr int kLogonFooterLabel = 11;
// The answer timer.
inline constexpr UINT kLogonAnswerTimer = 100;
inline constexpr UINT kLogonAnswerTimeoutMs = 30000;
// The logon window's commands (Alt+O, Alt+N, Alt+X, Alt+U).
inline constexpr UINT ID_LOGON_CONFIRM = 32773;
inline constexpr UINT ID_LOGON_CANCEL = 32774;
inline constexpr UINT ID_LOGON_EXIT = 32775;
inline constexpr UINT ID_LOGON_UPLOAD = 32777;

// The texts of the form.
inline constexpr const char* kTextEnterUserId = "The User Id must be entered";
inline constexpr const char* kTextEnterMember = "Trading Member must be entered";
inline constexpr const char* kTextOtherMember = "Logging into multiple markets from different member id is not allowed";
inline constexpr const char* kTextEnterPassword = "The Password must be entered";
inline constexpr const char* kTextMustChange = "Password must be changed";
inline constexpr const char* kTextPolicy = "Password set is not in lines of the password policy.";
inline constexpr const char* kTextSameAsCurrent =
    "New Password entered is the same as the current one -please enter another.";
inline constexpr const char* kTextNewNotValid = "New Password entered not valid";
inline constexpr const char* kTextRetype = "Retype New Password to confirm";
inline constexpr const char* kTextConfirmAgain = "Invalid Password confirmation - Please confirm";
inline constexpr const char* kTextTypedTwice = "New Password incorrectly typed twice - Please re-enter all fields";
inline constexpr const char* kTextNoConfiguration =
    "No Configuration Available for this Market. Please Enter Configuration Details ";
inline constexpr const char* kTextCommonDbError = "Error while opening  common database";
inline constexpr const char* kTextReportNoConnection =
    "Connection to the System cannot be established. Report process may not be up on the host.";
inline constexpr const char* kTextInteractiveLost = "Interactive connection is not available";
inline constexpr const char* kTextUploading = "Uploading....Please  Wait";
inline constexpr const char* kTextUploadDone = "Upload Completed Successfully";
inline constexpr const char* kTextUploadNotProper = "Upload was not proper.";
inline constexpr const char* kTextUploadFailed = "Upload Failed.";
inline constexpr const char* kTextUploadDbError = "Error! Could't Open Common Database";
inline constexpr const char* kTextBroadcastCircuit = "Unable to connect to Broadcast Circuit";

class CLogon : public CMDIChildView, public ILogonView, public IColourBlockWindow {
public:
    CLogon();
    ~CLogon() override;

    // The factory's view class of window type 1 ("CLogon").
    static void Register();

    // The colour block the colour scheme writes (background, text).
    COLOR_LOGON m_Colours{{RGB(0, 0, 0), RGB(255, 255, 255)}};
    COLORREF* GetColourBlock(int kind, size_t* bytes) override {
        return kind == WT_LOGON ? ColourBlockOf(m_Colours, bytes) : nullptr;
    }

    // ---- the form's actions ----
    void Confirm();
    void Cancel();
    void Exit();
    void Upload();
    void Report();
    // The report logon of a market as "&Report" runs it for the form's market. The capital
    // market's report download has no door of its own in this version; it is reached here.
    void ReportFor(int market);
    void ResetForm();
    // After a sign-off: the market list is filled again by the next repaint.
    void FocusFirstField();
    // The time each step of a logon is given to answer (kLogonAnswerTimeoutMs unless a test
    // shortens it, so that the real timer runs out within the test).
    static void SetAnswerTimeoutForTests(UINT ms);

    // ---- ILogonView ----
    void ShowStatusText(const std::string& text) override;
    void AskForDealerId(const std::string& text) override;
    void EndAttempt(int16_t errorCode) override;
    void LogonCompleted(int market) override;

    // ---- what tests and the frame read ----
    std::string GetStatusText() const;
    std::string GetFieldText(int slot) const;
    bool IsFieldEnabled(int slot) const;
    bool IsTimerRunning() const { return m_bTimerRunning != 0; }
    int GetMarketIndex() const { return m_nMarketIndex; }
    CLogonController& Controller() { return m_Controller; }
    CUploadUI* GetUploadDialog() const { return m_pUpload.get(); }

    // ---- the view's operations ----
    bool HandlesCommand(UINT id) const override;
    int GetNumericId() override;
    void SetFrameState() override;
    void OnEnterKey(UINT id, UINT keyFlags) override;
    void OnControlKey(UINT id, UINT key, UINT keyFlags) override;
    void OnDefaultAction() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    void OnTimer(UINT id) override;
    void OnSetFocus(CWidgetWnd* oldWnd) override;
    void OnKeyDown(UINT nChar, UINT repeat, UINT flags) override;
    HBRUSH OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT nCtlColor) override;
    void OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    // One control action: a button or Enter in a field.
    void ControlAction(int slot, bool fromField);
    // The reading, configuration check and checks that Confirm and Report share; false stops
    // (the status line says why, and both password buffers are wiped). Fills the two password
    // buffers, which the caller wipes after use.
    bool ReadAndCheck(char* password, char* newPassword);
    bool ReadAndCheckFields(char* password, char* newPassword);
    // The new-password policy and its confirmation; false stops.
    bool CheckNewPassword(const char* password, const char* newPassword);
    bool CheckConfiguration();
    void Escape();
    void StartTimer();
    void StopTimer();
    void EnableFields(bool enable);
    void SetFieldText(int slot, const std::string& text);
    void FocusField(int slot);
    void ShowDealerField(bool show);
    void FillMarketList();
    // "&Report" is offered only when the logon market's configuration names a report connection.
    void ShowReportButton();
    void Layout(int width, int height, float xf, float top);
    // A password field's text into a buffer of kLogonPasswordBuffer; the text's copy is wiped.
    void ReadSecretField(int slot, char* buffer) const;
    // Scrambles a new-password entry with the per-position table.
    void Scramble(const char* text, char* out) const;
    // The default initial password of the market (settings, Application Settings\Logon).
    std::string DefaultPassword(int market) const;
    // WM_USER+252, +253 and +261.
    LRESULT OnStatusText(WPARAM wParam, LPARAM lParam);
    LRESULT OnReportReply(WPARAM wParam, LPARAM lParam);
    LRESULT OnInteractiveLost();
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    LRESULT OnLogonComplete();
    // The session's price-to-yield table from the market's database folder, while it is empty.
    static void LoadPriceYieldTable(int market);
    // Closes the report connections that exist and makes the market's own.
    bool OpenReportConnection(int market);

    COLORREF& m_crBack = m_Colours.c[0];
    COLORREF& m_crText = m_Colours.c[1];
    std::string m_strUserId;
    std::string m_strMemberId;
    char m_szNewPasswordCopy[9] = {};
    // The password typed before "Password must be changed": the field is not read again during
    // the change, and the sign-on that carries the new password carries this one with it.
    char m_szForcedPassword[9] = {};
    int32_t m_Scramble[8] = {3, 7, 1, 5, 2, 6, 4, 9};
    int32_t m_bForcedChange = 0;
    int32_t m_nNewPasswordStage = 1;
    int32_t m_nConfirmAttempts = 1;
    int32_t m_bTimerRunning = 0;
    int32_t m_nMarketIndex = 1;
    int32_t m_bReportLogon = 0;
    std::string m_strDealerId;
    int32_t m_bReportAttempt = 0;
    int32_t m_bPasswordExpired = 0;
    int32_t m_bSkipPaint = 0;
    std::unique_ptr<CUploadUI> m_pUpload;
    CLogonController m_Controller;
    // The report connections this window made, one per market.
    std::unique_ptr<CWnd, platform::WindowDeleter> m_pReportConnection[2];
};
