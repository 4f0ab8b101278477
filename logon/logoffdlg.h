// CLogOffDlg: the "LOGOFF" dialog in which the user picks which of the logged-on markets to log
// off. Each chosen market's settings are saved (or dropped), its session ends and its channel
// is reset; when no market is left the main frame resets and the logon window comes back.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dialog.h"

inline constexpr const char* kTextOfflineEntryInProgress = "Off-line order entry is in progress, can not log out";

class CLogOffDlg : public CDialog {
public:
    explicit CLogOffDlg(CWidgetWnd* parent = nullptr);

    // The list of logged-on markets, the first selected.
    BOOL OnInitDialog() override;
    // Logs off the selected markets; a market whose settings cannot be saved stops it there.
    void OnOK() override;
    // Asks how the market's settings are to be saved and saves them; 0 stops the log-off.
    int SaveBeforeLogOff(int16_t market);
    // A market's entry: its name, " - ", the member name, "-", the user id.
    static std::string EntryText(int market);
};
