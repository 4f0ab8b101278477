/*
 * Runs a modal strip along the bottom of the main frame that signs the user off or locks the
 * terminal until a password is typed. It has three displays, the sign-off prompt, the confirmation
 * and the password prompt, which share one prompt text and hold a flag each. Handlers switch by
 * turning two displays off and then the wanted one on. OnClose sets a second flag beside the
 * confirmation, and the cancel handlers read it to find the way back to the lock. Run owns the
 * strip, while gRunning lets EndRunning end it from outside.
 */
#include "logon/signoff.h"

#include <string>

#include "core/applog.h"
#include "core/utility.h"
#include "logon/logoffdlg.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/sysmetrics.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "session/windowtypes.h"
#include "winbase/mdichild.h"
#include "winbase/mdichildview.h"
#include "winbase/mainframe.h"
#include "wire/logoncipher.h"

namespace {

using namespace resources;

// The strip of the running modal loop (the GUI thread's only).
CSignOff* gRunning = nullptr;

// This limits the input field and also sizes the buffer in CheckPassword, which adds one byte for
// the terminator.
constexpr int kPasswordChars = 8;
constexpr int kChildTop = 19;
constexpr int kChildHeight = 22;

int CurrentMarket() { return gApp.m_nMarket.load() == 1 ? 1 : 0; }

// The market whose password unlocks: the current one, else the other logged-on market (each
// keeps the check value of its own logon).
int ChooseLockMarket() {
    // The current market is tried first: with 1 current the order is 1, 0. A market must be logged
    // on and hold a check value. The result -1 means no password can match, and CheckPassword
    // tests for it before indexing.
    const int current = CurrentMarket();
    for (int market : {current, 1 - current}) {
        const CMarketSession& session = gApp.m_MarketSession[static_cast<size_t>(market)];
        if (session.m_bActive.Load() && session.HasPasswordCheck()) return market;
    }
    return -1;
}

// The market the sign-off of a single market leaves: the current one while it is logged on.
int SigningOffMarket() {
    // Unlike the lock, this needs no check value. With neither market logged on it still returns
    // the current one, so the result is always a usable index.
    const int current = CurrentMarket();
    if (gApp.m_MarketSession[static_cast<size_t>(current)].m_bActive.Load()) return current;
    return gApp.m_MarketSession[static_cast<size_t>(1 - current)].m_bActive.Load() ? 1 - current : current;
}

}  // namespace

// The dialog gets no parent; the frame is kept separately and is used for placing the strip and
// restoring the window.
CSignOff::CSignOff(CWidgetWnd* frame) : CDialog(IDD_SIGNOFF, nullptr), m_pFrame(frame) {}

CSignOff* CSignOff::Running() { return gRunning; }

// Blocks until the strip ends and returns its result, or -1 at once if one is already running. The
// strip lives on this stack frame, so gRunning must be cleared before returning. The lock request
// is stored before DoModal because OnInitDialog reads it.
INT_PTR CSignOff::Run(CWidgetWnd* frame, bool lock) {
    if (gRunning != nullptr) return -1;
    CSignOff strip(frame);
    strip.m_bOpenLocked = lock ? 1 : 0;
    gRunning = &strip;
    gApp.m_bSignOffActive = 1;
    const INT_PTR result = strip.DoModal();
    gRunning = nullptr;
    gApp.m_bSignOffActive = 0;
    // Every way out of the strip ends a lock: the password, a sign-off, or the forced log-off.
    gApp.m_bTerminalLocked = 0;
    return result;
}

// gRunning is set before the window exists, so the handle is tested as well as the pointer.
void CSignOff::EndRunning(int result) {
    if (gRunning != nullptr && IsWindow(gRunning->GetSafeHwnd())) gRunning->EndDialog(result);
}

// The main frame opens and ends the strip through these two hooks, so they must be installed
// before it needs either.
void CSignOff::Install() {
    mainframe::SetSignOffDialog([](CWidgetWnd* frame, bool lock) { Run(frame, lock); });
    mainframe::SetSignOffDialogEnd([] { EndRunning(IDOK); });
}

// ---- layout and display states ----

int CSignOff::ClientWidth() const {
    if (m_bFrameMinimised || m_pFrame == nullptr) return GetSystemMetrics(SM_CXSCREEN);
    RECT client{};
    m_pFrame->GetClientRect(&client);
    return client.right - client.left;
}

// Places the strip from 86 to 36 pixels above the frame's bottom edge, or the screen's when the
// frame is minimised: a bottom of 768 gives 682 to 732. It leaves all the controls hidden, so a
// display must be switched on afterwards.
void CSignOff::Layout() {
    m_bFrameMinimised = m_pFrame != nullptr && m_pFrame->IsIconic() ? 1 : 0;
    RECT strip{};
    GetWindowRect(&strip);
    RECT place{strip.left, 0, 0, 0};
    if (m_bFrameMinimised || m_pFrame == nullptr) {
        place.right = GetSystemMetrics(SM_CXSCREEN);
        place.top = GetSystemMetrics(SM_CYSCREEN) - 86;
        place.bottom = GetSystemMetrics(SM_CYSCREEN) - 36;
    } else {
        RECT frame{};
        m_pFrame->GetWindowRect(&frame);
        place.right = frame.right;
        place.top = frame.bottom - 86;
        place.bottom = frame.bottom - 36;
    }
    MoveWindow(&place);
    const int w = ClientWidth();
    // Spreads buttons of 75 pixels with equal gaps, two for the confirmation and three for the
    // sign-off prompt. With a width of 1200, c is 350 and the pair starts at 350 and 775; a is 243
    // and the three start at 243, 561 and 879. The sets share one row, so only one may be visible.
    const int c = static_cast<int16_t>((w - 150) / 3);
    const int a = static_cast<int16_t>((w - 225) / 4);
    const struct {
        int id;
        int left;
        int right;
    } children[] = {
        {IDC_SIGNOFF_PASSWORD, w / 2 - 37, w / 2 + 63}, {IDC_SIGNOFF_ENTER, c, c + 75},
        {IDC_SIGNOFF_CANCEL, 2 * c + 75, 2 * c + 150},  {IDC_SIGNOFF_PERMANENT, a, a + 75},
        {IDC_SIGNOFF_TEMPORARY, 2 * a + 75, 2 * a + 150}, {IDC_SIGNOFF_EXIT, 3 * a + 150, 3 * a + 225},
    };
    for (const auto& child : children) {
        if (CWidgetWnd* item = GetDlgItem(child.id)) {
            item->MoveWindow(child.left, kChildTop, child.right - child.left, kChildHeight);
            item->ShowWindow(SW_HIDE);
        }
    }
    if (CWidgetWnd* prompt = GetDlgItem(IDC_SIGNOFF_PROMPT)) prompt->ShowWindow(SW_HIDE);
}

// Uses the minimised state found by the last Layout. At a width of 1200 the text starts at 350 +
// 55 = 405.
void CSignOff::PlacePrompt(const char* text) {
    int w = GetSystemMetrics(SM_CXSCREEN);
    if (!m_bFrameMinimised && m_pFrame != nullptr) {
        RECT client{};
        m_pFrame->GetClientRect(&client);
        w = client.right - client.left;
    }
    const int c = (w - 150) / 3;
    if (CWidgetWnd* prompt = GetDlgItem(IDC_SIGNOFF_PROMPT)) {
        prompt->MoveWindow(c + 55, 2, 259, 15);
        prompt->SetWindowText(text);
        prompt->ShowWindow(SW_SHOW);
    }
}

// Showing and enabling are separate: hidden with enable set leaves the control usable, hidden
// without it disables the control too. Shown without enable keeps the enabled state it had.
void CSignOff::ShowItem(int id, bool show, bool enable) {
    CWidgetWnd* item = GetDlgItem(id);
    if (item == nullptr) return;
    if (enable) item->EnableWindow(TRUE);
    item->ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (!show && !enable) item->EnableWindow(FALSE);
}

// Turning this display off also empties the prompt text shared with the other two, so it must be
// turned off before another is turned on. The same holds for ShowConfirmation and
// ShowPasswordPrompt.
void CSignOff::ShowSignOffPrompt(int on) {
    m_bSignOffPrompt = on;
    if (on) PlacePrompt(kTextSignOff);
    else SetDlgItemText(IDC_SIGNOFF_PROMPT, "");
    for (int id : {IDC_SIGNOFF_PERMANENT, IDC_SIGNOFF_TEMPORARY, IDC_SIGNOFF_EXIT}) ShowItem(id, on != 0, on != 0);
}

void CSignOff::ShowConfirmation(int on) {
    m_bConfirmation = on;
    if (!on) {
        SetDlgItemText(IDC_SIGNOFF_PROMPT, "");
        ShowItem(IDC_SIGNOFF_ENTER, false, true);
        ShowItem(IDC_SIGNOFF_CANCEL, false, false);
        return;
    }
    PlacePrompt(kTextConfirmSignOff);
    ShowItem(IDC_SIGNOFF_ENTER, true, true);
    ShowItem(IDC_SIGNOFF_CANCEL, true, true);
    // Makes the Enter key confirm; ShowPasswordPrompt moves the default back to IDOK.
    SetDefID(IDC_SIGNOFF_ENTER);
    if (CWidgetWnd* enter = GetDlgItem(IDC_SIGNOFF_ENTER)) enter->SetFocus();
}

void CSignOff::ShowPasswordPrompt(int on) {
    m_bPasswordPrompt = on;
    CWidgetWnd* field = GetDlgItem(IDC_SIGNOFF_PASSWORD);
    if (!on) {
        SetDlgItemText(IDC_SIGNOFF_PROMPT, "");
        if (field) field->ShowWindow(SW_HIDE);
        return;
    }
    PlacePrompt(kTextUnlockPrompt);
    // Enter in the field checks the password; it never presses the hidden "&Enter" of a
    // confirmation met before.
    SetDefID(IDOK);
    if (field) {
        field->ShowWindow(SW_SHOW);
        field->SetFocus();
    }
}

// ---- handlers ----

BOOL CSignOff::OnInitDialog() {
    CDialog::OnInitDialog();
    // Layout keeps the strip's left edge, so this move is what puts it at 0; the other values are
    // replaced.
    MoveWindow(0, 510, 800, 55);
    Layout();
    ShowPasswordPrompt(0);
    ShowConfirmation(0);
    ShowSignOffPrompt(1);
    if (auto* field = dynamic_cast<CEdit*>(GetDlgItem(IDC_SIGNOFF_PASSWORD))) field->LimitText(kPasswordChars);
    m_nFailedCount = 0;
    // The lock flag is cleared before OnTemporary, which sets it; the other way round, a strip
    // opened locked would lose its lock.
    gApp.m_bTerminalLocked = 0;
    if (m_bOpenLocked) {
        OnTemporary();
        m_bOpenLocked = 0;
    }
    // FALSE tells the dialog manager to leave the focus alone, as the password field may already
    // have it.
    return FALSE;
}

LRESULT CSignOff::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Closing goes to OnClose and stops there, so it leads to a confirmation and does not end the
    // strip.
    if (msg == WM_CLOSE) {
        OnClose();
        return 0;
    }
    if (msg == WM_DESTROY) ClipCursorToStrip(0);
    return CDialog::WindowProc(msg, wParam, lParam);
}

BOOL CSignOff::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_SIGNOFF_PERMANENT: OnPermanent(); return TRUE;
        case IDC_SIGNOFF_TEMPORARY: OnTemporary(); return TRUE;
        case IDC_SIGNOFF_EXIT: EndDialog(IDCANCEL); return TRUE;
        case IDC_SIGNOFF_ENTER: OnConfirmSignOff(); return TRUE;
        case IDC_SIGNOFF_CANCEL: OnCancelSignOff(); return TRUE;
        default: break;
        }
    }
    // IDOK and IDCANCEL are not in the switch; the base class turns them into OnOK and OnCancel.
    return CDialog::OnCommand(wParam, lParam);
}

void CSignOff::OnPermanent() {
    ShowSignOffPrompt(0);
    ShowPasswordPrompt(0);
    ShowConfirmation(1);
}

// The unlocking market is fixed when the lock begins, so a later change of current market does not
// change which password is needed.
void CSignOff::OnTemporary() {
    gApp.m_bTerminalLocked = 1;
    m_nLockMarket = ChooseLockMarket();
    ShowSignOffPrompt(0);
    ShowConfirmation(0);
    ShowPasswordPrompt(1);
}

// Both flags are set together only when OnClose opened the confirmation from the lock.
// ShowConfirmation(0) clears one of them, so the next Escape reaches the test below and is
// ignored.
void CSignOff::OnCancel() {
    if (m_bPasswordPrompt && m_bConfirmation) {
        // A confirmation reached from the lock goes back to the lock.
        ShowSignOffPrompt(0);
        ShowConfirmation(0);
        ShowPasswordPrompt(1);
        return;
    }
    if (m_bPasswordPrompt) return;  // locked: Escape does nothing
    EndDialog(IDCANCEL);
}

// The Cancel button is visible only in the confirmation, so the password flag alone tells whether
// to go back to the lock.
void CSignOff::OnCancelSignOff() {
    if (m_bPasswordPrompt) {
        ShowSignOffPrompt(0);
        ShowConfirmation(0);
        ShowPasswordPrompt(1);
        return;
    }
    EndDialog(IDCANCEL);
}

// Opens the confirmation from the sign-off prompt or the lock. If a confirmation is already open,
// or a download is running, nothing more than restoring a minimised frame happens.
void CSignOff::OnClose() {
    if (m_pFrame != nullptr && m_pFrame->IsIconic()) m_pFrame->ShowWindow(SW_SHOWMAXIMIZED);
    if (gApp.m_bDownloadRunning) return;
    const bool prompt = m_bSignOffPrompt && !m_bPasswordPrompt && !m_bConfirmation;
    const bool locked = m_bPasswordPrompt && !m_bSignOffPrompt && !m_bConfirmation;
    if (!prompt && !locked) return;
    ShowSignOffPrompt(0);
    ShowPasswordPrompt(0);
    ShowConfirmation(1);
    // The hidden state remembers where the confirmation came from.
    if (prompt) m_bSignOffPrompt = 1;
    else m_bPasswordPrompt = 1;
}

// Returns 1 both for a right password and for the third wrong one; OnOK tells them apart by
// m_nFailedCount, where 2 means log off. Wrong entries take it to 1, then 2, and the third returns
// with it still 2. An empty field returns 0 and is not counted.
int CSignOff::CheckPassword() {
    char typed[kPasswordChars + 1] = {};
    GetDlgItemText(IDC_SIGNOFF_PASSWORD, typed, sizeof typed);
    if (typed[0] == '\0') return 0;
    // Only the locking market's password unlocks, tested against its check value in constant time.
    const bool match = m_nLockMarket >= 0 &&
                       gApp.m_MarketSession[static_cast<size_t>(m_nLockMarket)].MatchesPassword(typed, kPasswordChars);
    // The typed copy is wiped and the field emptied before the result is looked at, so every
    // outcome below leaves neither filled.
    WipeSecret(typed, sizeof typed);
    SetDlgItemText(IDC_SIGNOFF_PASSWORD, "");
    if (match) {
        // A right password after two wrong ones would leave the count at 2, which OnOK reads as a
        // log-off; lowering it to 1 makes it an unlock.
        if (m_nFailedCount == 2) m_nFailedCount = 1;
        return 1;
    }
    if (m_nFailedCount >= 2) return 1;  // the third wrong password in a row
    SetDlgItemText(IDC_SIGNOFF_PROMPT, kTextInvalidPassword);
    if (CWidgetWnd* field = GetDlgItem(IDC_SIGNOFF_PASSWORD)) field->SetFocus();
    ++m_nFailedCount;
    return 0;
}

int CSignOff::LogOffAllMarkets() {
    for (int market = 0; market < 2; ++market) {
        // Only a logged-on market is logged off; a market never logged on keeps its state.
        if (!gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Load()) continue;
        // Three wrong passwords log off whatever happens to the settings.
        if (!gApp.m_Utility.SaveUserSettings(static_cast<int16_t>(market), 3)) {
            AppendApplicationLog("Settings of market " + std::to_string(market) +
                                 " could not be saved at the log-off after three wrong passwords");
        }
        // Settings are saved before the market is logged off, and a failed save is only logged, so
        // it cannot hold up the log-off.
        gApp.m_Utility.LogOffMarket(market);
    }
    if (gApp.CountActiveMarkets() > 0) gApp.RefillNameCombo();
    gApp.m_Utility.ReturnToLogonAfterLogOff();
    return 1;
}

void CSignOff::OnOK() {
    if (!CheckPassword()) return;
    // Reached with 2 only after the third wrong password. Otherwise the terminal unlocks, and the
    // market watch gets the focus if an index window is open too.
    if (m_nFailedCount == 2) {
        if (!LogOffAllMarkets()) return;
    } else {
        auto* watch = dynamic_cast<CMDIChildView*>(gApp.GetWindow(WT_MARKET_WATCH, 0));
        if (CUtility::IsValidWindow(watch) && IsWindow(gApp.GetWindowHandle(WT_INDEX_WINDOW, 0))) {
            if (CWidgetWnd* frame = watch->GetFrame()) frame->SetFocus();
        }
    }
    gApp.m_bTerminalLocked = 0;
    EndDialog(IDOK);
}

// With two markets logged on, a further dialog takes over and the strip is hidden meanwhile; if it
// is cancelled, the strip returns with its confirmation still showing. With fewer, the market is
// signed off here.
void CSignOff::OnConfirmSignOff() {
    if (gApp.CountActiveMarkets() >= 2) {
        ShowWindow(SW_HIDE);
        ClipCursorToStrip(0);
        CLogOffDlg logoff(m_pFrame);
        if (logoff.DoModal() == IDOK) {
            gApp.m_bTerminalLocked = 0;
            EndDialog(IDOK);
            return;
        }
        ShowWindow(SW_SHOW);
        ClipCursorToStrip(1);
        return;
    }
    const int market = SigningOffMarket();
    if (gApp.m_bOfflineEdit) {
        AfxMessageBox(kTextOfflineEntryInProgress, MB_OK);
        return;
    }
    const int mode = gApp.m_Utility.AskSaveSettings(market);
    // A failed save stops the sign-off with the market still logged on and the strip still open,
    // unlike the log-off after three wrong passwords.
    if (!gApp.m_Utility.SaveUserSettings(static_cast<int16_t>(market), mode)) return;
    gApp.m_Utility.LogOffMarket(market);
    gApp.m_ZOrderList.clear();
    // The confirmation can be reached from the lock, so the flag is cleared here as well.
    gApp.m_bTerminalLocked = 0;
    gApp.m_Utility.ReturnToLogonAfterLogOff();
    // The strip stays up until the main frame, handling its reset, ends it.
}
