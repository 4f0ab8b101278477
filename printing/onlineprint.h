// The "Online Print" dialog and its setting. The registry value "Online Print" of the current
// market's user holds "0" (print) or "1" (do not), "|", and "0" (one line) or "1" (tabular); the
// download's end turns it into the two switches, and the dialog sets both at once on OK.
#pragma once

#include "platform/dialog.h"

// Sets gApp.m_bOnlinePrint and gApp.m_bTabularSlip from the stored value (empty: off, one line).
void LoadOnlinePrintSettings();

// Modeless, one at a time (gApp.m_pOnlinePrintDlg); it deletes itself when its window goes.
class COTOnlinePrint : public CDialog {
public:
    explicit COTOnlinePrint(CWidgetWnd* parent = nullptr);
    // The target of command 32816 (Ctrl+O): makes the dialog once, shows it.
    static void Install();
    static bool Open(CWidgetWnd* parent);

    void SaveOnlinePrintSettings();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    bool Checked(int id) const;
    void EnableFormats(bool on);
};
