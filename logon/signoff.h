// CSignOff: the strip without a caption, just above the main frame's lower edge, with which the
// user leaves the terminal: a permanent sign-off (log off the markets), a temporary one (lock the
// terminal until the logon password is typed again), or back. Opened locked, it is the automatic
// lock after the idle time-out. Three wrong passwords in a row at the lock log off every market.
#pragma once

#include <cstdint>

#include "platform/dialog.h"

class CWidgetWnd;

inline constexpr const char* kTextSignOff = "SIGN OFF";
inline constexpr const char* kTextConfirmSignOff = "Are You Sure You Want To Sign Off ?";
inline constexpr const char* kTextUnlockPrompt = "Enter Your Password or Sign Off";
inline constexpr const char* kTextInvalidPassword = "Invalid Password confirmation - Please confirm";

class CSignOff : public CDialog {
public:
    // The strip has no parent; it lies over the frame it is made for.
    explicit CSignOff(CWidgetWnd* frame = nullptr);

    // The main frame's modal run of the strip, opened locked when lock is set; its result, -1
    // when a strip is already up.
    static INT_PTR Run(CWidgetWnd* frame, bool lock);
    // Ends the running strip with result when its window exists (the frame's sign-off reset).
    static void EndRunning(int result);
    static CSignOff* Running();
    // Makes Run the frame's sign-off dialog.
    static void Install();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void OnPermanent();
    void OnTemporary();
    void OnConfirmSignOff();
    void OnCancelSignOff();
    void OnClose() override;

    void Layout();
    void ShowSignOffPrompt(int on);
    void ShowConfirmation(int on);
    void ShowPasswordPrompt(int on);
    // The platform cannot confine the cursor; the state is kept for the strip's own use.
    void ClipCursorToStrip(int on) { m_bCursorClipped = on; }
    // 0 stay, 1 go on (a match, or the third wrong password in a row).
    int CheckPassword();
    // Every logged-on market logged off, the logon window back; 1 done.
    int LogOffAllMarkets();

    // The market whose password unlocks, chosen when the lock starts; -1 for none.
    int GetLockMarket() const { return m_nLockMarket; }

    int32_t m_bOpenLocked = 0;
    int32_t m_nFailedCount = 0;
    int32_t m_bFrameMinimised = 0;
    int32_t m_bSignOffPrompt = 0;
    int32_t m_bPasswordPrompt = 0;
    int32_t m_bConfirmation = 0;

private:
    void PlacePrompt(const char* text);
    void ShowItem(int id, bool show, bool enable);
    int ClientWidth() const;

    CWidgetWnd* m_pFrame;
    int m_nLockMarket = -1;
    int32_t m_bCursorClipped = 0;
};
