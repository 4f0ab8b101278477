// The dialog shown while requests wait for send credit. The channel thread never blocks on it:
// it is shown on the GUI thread, and its Cancel comes back to the channel window as
// WM_COMMAND (IDCANCEL | showing << 16, kVxpDialogId).
#pragma once

#include <memory>

#include "platform/wintypes.h"

inline constexpr int kVxpDialogId = 205;

class CVXPErrorDlg {
public:
    CVXPErrorDlg();
    ~CVXPErrorDlg();
    CVXPErrorDlg(const CVXPErrorDlg&) = delete;
    CVXPErrorDlg& operator=(const CVXPErrorDlg&) = delete;

    // Shows the dialog unless it is already showing; Cancel is posted to notify.
    void Show(HWND notify);
    // Closes it as with OK.
    void Close();
    // The channel thread learnt that the user pressed Cancel (the dialog is gone already).
    void MarkCancelled();
    bool IsOpen() const { return m_bOpen; }
    // Names the current showing; a Cancel carries the name of the showing it was pressed in.
    WORD Showing() const { return m_nShowing; }

    // Test equipment: how often a dialog was shown, how many show now, and pressing Cancel on
    // the one showing (GUI thread; false when none is showing).
    static int ShowCount();
    static int OpenCount();
    static bool PressCancel();

    struct State;

private:
    bool m_bOpen = false;
    WORD m_nShowing = 0;
    std::shared_ptr<State> m_state;
};
