/*
 * Runs a modeless dialog that writes market records to files at a fixed interval from a chosen
 * start time. Opening it restores the settings from one registry text; Start validates the
 * controls, copies them into members and either begins at once or waits on a timer. From then on
 * the interval timer calls WriteSnapshotRecords, until StopSnapshot kills both timers and closes
 * the files. m_bRunning decides what the Start button, the close box and the timers do, and
 * m_bSettingsChanged whether closing writes the settings back. The session's dialog table keeps
 * the instance, which deletes itself once its window is gone.
 */
#include "backup/dbsnapshot.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "backup/backupcriteria.h"
#include "backup/dbsnapshot_text.h"
#include "core/utility.h"
#include "platform/commondlg.h"
#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "resources/commandids.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "winbase/app.h"

using namespace resources;
using namespace snapshottext;

namespace {

constexpr int kDialogSlot = 5;       // the session's table of kept dialogs
constexpr int kSnapshotMarket = 1;   // the user folder and settings of the "CO" market
constexpr const char* kSettingsName = "DBSnapShot";

std::string UserFolder() { return CUtility::GetPath(kSnapshotMarket, 3); }

// A folder text that names an existing folder (a trailing separator is allowed): one of the
// terminal's Windows paths, or one of this machine as the folder dialog answers it.
bool FolderExists(std::string folder) {
    while (folder.size() > 1 && folder.back() == BackupPathSeparator(folder)) folder.pop_back();
    // Only a text that was empty from the start gets here empty: the loop above leaves at least
    // one character, so "/" still names the root.
    if (folder.empty()) return false;
    struct stat st {};
    // A plain file of that name makes stat succeed too, so the directory bit is checked as well.
    return ::stat(CUtility::UserFilePath(folder).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder with its trailing separator ("\", or "/" for a folder of this machine).
std::string WithBackslash(std::string folder) {
    // The separator follows the first character: "/tmp" becomes "/tmp/", "C:\data" becomes
    // "C:\data\", and an empty text becomes "\".
    if (folder.empty() || folder.back() != BackupPathSeparator(folder)) folder += BackupPathSeparator(folder);
    return folder;
}

// "HH:MM" (or "MM:SS") as two numbers; false when the text is not two numbers around ":".
bool TwoNumbers(const std::string& text, int* a, int* b) {
    const size_t colon = text.find(':');
    // Turns away "0930", ":30" and "09:" before anything is parsed.
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    char* end = nullptr;
    *a = static_cast<int>(std::strtol(text.c_str(), &end, 10));
    // The first number must end exactly at the colon, so "9x:30" fails. *a has been written by
    // then, so callers may use the numbers only after a true result.
    if (end != text.c_str() + colon) return false;
    *b = static_cast<int>(std::strtol(text.c_str() + colon + 1, &end, 10));
    // Nothing may follow the second number, and both must lie in 0 to 59. An hour still needs the
    // caller's own check, as "24:10" passes here.
    return *end == 0 && *a >= 0 && *b >= 0 && *a < 60 && *b < 60;
}

// Keeps empty fields, because LoadSettings addresses them by position: "a||b" gives "a", "" and
// "b", and an empty text gives one empty field.
std::vector<std::string> SplitBars(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t bar = text.find('|', at);
        out.push_back(text.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    return out;
}

}  // namespace

CDBSnapShot::CDBSnapShot(CWidgetWnd* parent) : CDialogTemplate(IDD_DB_SNAPSHOT, parent) {}

CDBSnapShot::~CDBSnapShot() {
    CloseSnapshotFiles();
    // The session can be gone before the dialog is, so gApp is touched only after this test.
    if (SessionExists()) gApp.ClearDialog(this);
}

void CDBSnapShot::Install() {
    VEVARORADEre::SetCommandTarget(ID_DB_SNAPSHOT, [](CWnd*, int) {
        // A running dialog that was closed is merely hidden, and this is how it comes back. A
        // second one is not built while the first is in the table.
        if (CDBSnapShot* kept = Instance()) {
            kept->ShowWindow(SW_SHOWNORMAL);
            return true;
        }
        auto* dialog = new CDBSnapShot(nullptr);
        gApp.SetDialog(kDialogSlot, dialog, dialog);
        if (!dialog->Create(IDD_DB_SNAPSHOT, nullptr)) {
            gApp.ClearDialog(dialog);
            delete dialog;
            return false;
        }
        gApp.SetDialog(kDialogSlot, dialog, dialog);
        return true;
    });
}

CDBSnapShot* CDBSnapShot::Instance() {
    // Null when there is no session, when the slot is empty, or when it holds a dialog of another
    // type.
    return SessionExists() ? dynamic_cast<CDBSnapShot*>(gApp.GetDialog(kDialogSlot)) : nullptr;
}

// ---- small control helpers ----

std::string CDBSnapShot::Text(int id) const {
    std::string text;
    GetDlgItemText(id, text);
    return text;
}
void CDBSnapShot::SetText(int id, const std::string& text) { SetDlgItemText(id, text); }
bool CDBSnapShot::Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }
void CDBSnapShot::Enable(int id, bool on) {
    if (CWidgetWnd* w = GetDlgItem(id)) w->EnableWindow(on ? TRUE : FALSE);
}
void CDBSnapShot::SetStatusText(const std::string& text) { SetText(IDC_SNAP_STATUS, text); }
std::string CDBSnapShot::StatusText() const { return Text(IDC_SNAP_STATUS); }

namespace {
CDateTimeCtrl* Picker(const CWidgetWnd* dialog, int id) { return dynamic_cast<CDateTimeCtrl*>(dialog->GetDlgItem(id)); }

// Without the control the result is an all-zero time. Read as the interval, that is 0 seconds,
// which ValidateSettings refuses.
SYSTEMTIME PickerTime(const CWidgetWnd* dialog, int id) {
    SYSTEMTIME t{};
    if (CDateTimeCtrl* p = Picker(dialog, id)) p->GetTime(&t);
    return t;
}

void SetPicker(const CWidgetWnd* dialog, int id, const SYSTEMTIME& t) {
    if (CDateTimeCtrl* p = Picker(dialog, id)) p->SetTime(&t);
}

// Today on the exchange's wall clock at the time given.
SYSTEMTIME TodayAt(int hour, int minute, int second) {
    SYSTEMTIME t = WallTime(ClockNow());
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    t.wMilliseconds = 0;
    return t;
}
}  // namespace

// ---- opening ----

BOOL CDBSnapShot::OnInitDialog() {
    CDialogTemplate::OnInitDialog();
    if (CDateTimeCtrl* p = Picker(this, IDC_SNAP_START_TIME)) p->SetFormat("HH:mm");
    if (CDateTimeCtrl* p = Picker(this, IDC_SNAP_END_TIME)) p->SetFormat("HH:mm");
    if (CDateTimeCtrl* p = Picker(this, IDC_SNAP_INTERVAL)) p->SetFormat("mm:ss");
    // StartSnapshot reads the market letter from column 0 and the instrument from column 1, so the
    // order of these entries matters beyond the display.
    static const struct {
        const char* heading;
        int results;
        int selected;
    } kColumns[] = {{"Mkt", 15, 15},   {"Instru", 60, 60}, {"Symbol", 90, 85}, {"Ser", 30, 30},
                    {"Expiry", 80, 80}, {"Strike", 55, 55}, {"Opt ", 40, 30},  {"Name", 190, 190}};
    for (int id : {IDC_SNAP_RESULTS, IDC_SNAP_SELECTED}) {
        CListCtrl* list = List(id);
        if (list == nullptr) continue;
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
        int column = 0;
        for (const auto& c : kColumns) {
            // The 6 is the position of "Opt " in kColumns; a column inserted before it means
            // changing this test too.
            const std::string heading = id == IDC_SNAP_SELECTED && column == 6 ? "Opt" : c.heading;
            list->InsertColumn(column++, heading, LVCFMT_LEFT, id == IDC_SNAP_RESULTS ? c.results : c.selected);
        }
    }
    FillMarketTypeCombo(0, 0x2);
    FillInstrumentCombo(13);
    LimitContractFields();
    if (auto* instrument = dynamic_cast<CComboBox*>(GetDlgItem(1047))) {
        const int at = instrument->AddString("ASSET");
        // The cast through intptr_t extends the sign to pointer width, so the value reads back as
        // -2 when it is narrowed again.
        if (at >= 0) instrument->SetItemData(at, static_cast<DWORD_PTR>(static_cast<intptr_t>(-2)));
    }
    if (auto* type = dynamic_cast<CComboBox*>(GetDlgItem(1034))) type->SelectString(-1, BackupString(61538));
    m_dropTarget.Register(this);
    // Comes last because it may load the security file and sets the state of the list controls,
    // which need the columns and combo entries made above.
    LoadSettings();
    return TRUE;
}

void CDBSnapShot::LoadSettings() {
    std::string value;
    CAppRegistry registry;
    registry.ReadUserValue(kSettingsName, value, kSnapshotMarket);
    const std::vector<std::string> f = SplitBars(value);
    // Eight fields are needed, in the order SaveSettings writes them. A missing or shorter value
    // is dropped as a whole and every setting takes its default.
    if (value.empty() || f.size() < 8) {
        SYSTEMTIME now = WallTime(ClockNow());
        SetPicker(this, IDC_SNAP_START_TIME, now);
        SetPicker(this, IDC_SNAP_END_TIME, TodayAt(17, 0, 0));
        // The interval travels as the minutes and seconds of a time of day: 00:01:00 shows as
        // "01:00" and counts as 60 seconds. Its date and hour are not used.
        SetPicker(this, IDC_SNAP_INTERVAL, TodayAt(0, 1, 0));
        CheckRadioButton(IDC_SNAP_OVERWRITE, IDC_SNAP_APPEND, IDC_SNAP_OVERWRITE);
        m_strSecurityFile = UserFolder() + "\\" + "MBP_List" + ".csv";
        SetText(IDC_SNAP_SECURITY_FILE, m_strSecurityFile);
        SetText(IDC_SNAP_CM_PATH, UserFolder() + "\\");
        SetText(IDC_SNAP_CO_PATH, UserFolder() + "\\");
        m_bSelectedOnly = 0;
        CheckDlgButton(IDC_SNAP_SELECTED_ONLY, BST_UNCHECKED);
        EnableListControls(0);
    } else {
        int a = 0, b = 0;
        // A time that cannot be read leaves its picker as it was. The hour is limited here because
        // TwoNumbers accepts up to 59; the interval below needs no such limit, its numbers being
        // minutes and seconds.
        if (TwoNumbers(f[0], &a, &b) && a < 24) SetPicker(this, IDC_SNAP_START_TIME, TodayAt(a, b, 0));
        if (TwoNumbers(f[1], &a, &b) && a < 24) SetPicker(this, IDC_SNAP_END_TIME, TodayAt(a, b, 0));
        if (TwoNumbers(f[2], &a, &b)) SetPicker(this, IDC_SNAP_INTERVAL, TodayAt(0, a, b));
        m_strSecurityFile = f[3];
        SetText(IDC_SNAP_SECURITY_FILE, f[3]);
        SetText(IDC_SNAP_CM_PATH, f[4]);
        SetText(IDC_SNAP_CO_PATH, f[5]);
        // Any text but "O" selects append, just as any text but "1" in the last field leaves the
        // selection off.
        CheckRadioButton(IDC_SNAP_OVERWRITE, IDC_SNAP_APPEND, f[6] == "O" ? IDC_SNAP_OVERWRITE : IDC_SNAP_APPEND);
        m_bSelectedOnly = f[7] == "1" ? 1 : 0;
        CheckDlgButton(IDC_SNAP_SELECTED_ONLY, m_bSelectedOnly ? BST_CHECKED : BST_UNCHECKED);
        EnableListControls(m_bSelectedOnly);
    }
    m_bOverwrite = Checked(IDC_SNAP_OVERWRITE) ? 1 : 0;
    ShowWindow(SW_SHOWNORMAL);
    UpdateWindow();
    // The dialog is already on screen while the file is read. The status is cleared afterwards, so
    // a text set during the load does not stay.
    if (m_bSelectedOnly) LoadSecurityFile(m_strSecurityFile);
    SetStatusText("");
}

void CDBSnapShot::SaveSettings() {
    // OnOK and OnSaveFile set this flag and also fill the time and path members used below. A
    // dialog closed without either writes nothing.
    if (!m_bSettingsChanged) return;
    const SYSTEMTIME start = WallTime(m_tmStart);
    const SYSTEMTIME end = WallTime(m_tmEnd);
    // Keeps the text up to and including its last separator: "C:\a\x.csv" gives "C:\a\", a folder
    // that already ends in one is unchanged, and a text without any gives "".
    const auto folderOf = [](const std::string& path) {
        const size_t slash = path.rfind(BackupPathSeparator(path));
        return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    };
    char times[64];
    // Start and end are written without seconds, the interval as minutes and seconds: 90 seconds
    // becomes "01:30".
    std::snprintf(times, sizeof times, "%02d:%02d|%02d:%02d|%02d:%02d", start.wHour, start.wMinute, end.wHour,
                  end.wMinute, static_cast<int>(m_tsInterval / 60 % 60), static_cast<int>(m_tsInterval % 60));
    // LoadSettings reads these fields as f[0] to f[7], so a change of order or number has to be
    // made in both methods.
    const std::string value = std::string(times) + "|" + m_strSecurityFile + "|" + folderOf(m_strCMPath) + "|" +
                              folderOf(m_strCOPath) + (m_bOverwrite ? "|O" : "|A") + (m_bSelectedOnly ? "|1" : "|0");
    CAppRegistry registry;
    registry.WriteUserValue(kSettingsName, value.c_str(), kSnapshotMarket);
}

int CDBSnapShot::ValidateSettings() {
    // Shows the message, moves the focus to the control concerned (0 leaves it where it is) and
    // returns 0, so a check can return the call itself.
    const auto refuse = [this](const char* text, const char* caption, UINT icon, int focus) {
        MessageBox(GetSafeHwnd(), text, caption, MB_OK | icon);
        if (focus != 0)
            if (CWidgetWnd* w = GetDlgItem(focus)) GotoDlgCtrl(w);
        return 0;
    };
    const int64_t start = SecondsOfWall(PickerTime(this, IDC_SNAP_START_TIME));
    const int64_t end = SecondsOfWall(PickerTime(this, IDC_SNAP_END_TIME));
    const SYSTEMTIME interval = PickerTime(this, IDC_SNAP_INTERVAL);
    const int64_t span = interval.wMinute * 60 + interval.wSecond;
    if (start >= end) return refuse("End time should be more than Start time", "DB SnapShot", MB_ICONWARNING, IDC_SNAP_END_TIME);
    if (span == 0) return refuse("Please enter a time interval", "DBSnapShot", MB_ICONWARNING, IDC_SNAP_INTERVAL);
    // At least one whole interval has to fit. From 10:00:00 to 10:05:00 an interval of 05:00
    // passes and 05:01 is refused.
    if (start + span > end)
        return refuse("Time interval invalid for specified start and end time", "DBSnapShot", MB_ICONWARNING,
                      IDC_SNAP_INTERVAL);
    m_strSecurityFile = Text(IDC_SNAP_SECURITY_FILE);
    const size_t slash = m_strSecurityFile.rfind(BackupPathSeparator(m_strSecurityFile));
    // Both a folder and a file name are required: a text without a separator fails, and so does
    // one that ends in it.
    if (slash == std::string::npos || slash + 1 == m_strSecurityFile.size())
        return refuse("Invalid Security File Name", "DB SnapShot", MB_ICONWARNING, IDC_SNAP_SECURITY_FILE);
    // With "/list.csv" the separator is at 0, and the minimum of 1 makes the check look at "/"
    // instead of an empty text.
    if (!FolderExists(m_strSecurityFile.substr(0, std::max<size_t>(slash, 1))))
        return refuse("The specified security file path does not exist.", "DB SnapShot", MB_ICONWARNING,
                      IDC_SNAP_SECURITY_FILE);
    // The capital-market folder is never shown: a stale value there cannot be mended by the dealer,
    // so it falls back to the user folder instead of refusing the start.
    if (!FolderExists(Text(IDC_SNAP_CM_PATH))) SetText(IDC_SNAP_CM_PATH, UserFolder() + "\\");
    if (!FolderExists(Text(IDC_SNAP_CM_PATH)))
        return refuse("The specified CM path does not exist.", "DB SnapShot", MB_ICONWARNING, IDC_SNAP_CM_PATH);
    // The control is read again because the fallback above may have replaced its text. The member
    // always ends in a separator.
    m_strCMPath = WithBackslash(Text(IDC_SNAP_CM_PATH));
    if (!FolderExists(Text(IDC_SNAP_CO_PATH)))
        return refuse("The specified FNO path does not exist.", "DB SnapShot", MB_ICONWARNING, IDC_SNAP_CO_PATH);
    m_strCOPath = WithBackslash(Text(IDC_SNAP_CO_PATH));
    CListCtrl* selected = List(IDC_SNAP_SELECTED);
    if (m_bSelectedOnly && (selected == nullptr || selected->GetItemCount() == 0))
        return refuse("Please select securities to snapshot", "DB SnapShot", MB_ICONERROR, 0);
    return 1;
}

// Start and end are cut to the whole minute, as their pickers show only HH:mm while the default
// start is set from the clock with its seconds: 09:15:40 begins at 09:15:00. The interval keeps
// its seconds.
void CDBSnapShot::TakeTimes() {
    const auto minute = [](SYSTEMTIME t) {
        t.wSecond = 0;
        t.wMilliseconds = 0;
        return SecondsOfWall(t);
    };
    m_tmStart = minute(PickerTime(this, IDC_SNAP_START_TIME));
    m_tmEnd = minute(PickerTime(this, IDC_SNAP_END_TIME));
    const SYSTEMTIME interval = PickerTime(this, IDC_SNAP_INTERVAL);
    m_tsInterval = interval.wMinute * 60 + interval.wSecond;
}

// ---- Start and Stop ----

void CDBSnapShot::OnOK() {
    // One button serves as Start and Stop; a press while waiting for the start time cancels the
    // wait.
    if (m_bRunning) {
        StopSnapshot();
        return;
    }
    if (!ValidateSettings()) return;
    if (m_bSelectedOnly) SaveSecurityFile();
    m_bSettingsChanged = 1;
    TakeTimes();
    m_bOverwrite = Checked(IDC_SNAP_OVERWRITE) ? 1 : 0;
    const int64_t now = ClockNow();
    // ValidateSettings does not look at the clock, so a period that is already over is caught
    // here, before the controls are locked and m_bRunning is set.
    if (now > m_tmEnd) {
        SetStatusText("End Time Reached");
        return;
    }
    EnableSettingControls(0);
    SetText(IDOK, "&Stop");
    if (CWidgetWnd* button = GetDlgItem(IDOK)) GotoDlgCtrl(button);
    // Set during the wait as well: OnTimer needs it to begin, and OnCancel then hides the dialog
    // instead of destroying it.
    m_bRunning = 1;
    if (now >= m_tmStart) {
        if (!StartSnapshot()) StopSnapshot();
    } else {
        // The timer takes milliseconds, so a start 90 seconds away gives 90000.
        SetTimer(kStartTimer, static_cast<UINT>((m_tmStart - now) * 1000));
        SetStatusText("Waiting for start time....");
    }
}

int CDBSnapShot::StartSnapshot() {
    m_arrMarketKeys.clear();
    m_arrAssetKeys.clear();
    // With the selection off both key arrays stay empty. With it on they are built from the list
    // at this moment, and the list controls are locked until the stop.
    if (m_bSelectedOnly) {
        CListCtrl* list = List(IDC_SNAP_SELECTED);
        for (int r = 0; list != nullptr && r < list->GetItemCount(); ++r) {
            const auto token = static_cast<int32_t>(static_cast<intptr_t>(list->GetItemData(r)));
            // Asset rows are known by their token alone; other rows need the market type too,
            // which comes from the letter in column 0.
            if (list->GetItemText(r, 1) == "ASSET") {
                m_arrAssetKeys.push_back(token);
            } else {
                ldb_market_info_idx_mkttkbkau key{};
                key.lToken = token;
                key.iMarketType = static_cast<int16_t>(BookTypeFromMarketLetter(list->GetItemText(r, 0)));
                m_arrMarketKeys.push_back(key);
            }
        }
    }
    CUtility::BuildCrc32Table(m_crcTable);
    SetTimer(kIntervalTimer, static_cast<UINT>(m_tsInterval * 1000));
    m_bRunning = 1;
    m_bSettingsChanged = 1;
    // The first records are written at once; with the timer alone nothing would be written until a
    // full interval had passed.
    WriteSnapshotRecords();
    return 1;
}

void CDBSnapShot::OnTimer(UINT id) {
    // The flag keeps a tick that was already queued when the timer was killed from writing after a
    // stop.
    if (id == kIntervalTimer && m_bRunning) {
        WriteSnapshotRecords();
    } else if (id == kStartTimer) {
        // Timers repeat, so this one is killed before the start; another tick would rebuild the
        // keys and restart the interval.
        KillTimer(kStartTimer);
        if (m_bRunning && !StartSnapshot()) StopSnapshot();
    }
    CDialogTemplate::OnTimer(id);
}

// Also ends a wait that never reached its start, and cleans up when StartSnapshot returns 0. The
// time and path members are left alone, because OnDestroy calls SaveSettings after this.
void CDBSnapShot::StopSnapshot() {
    KillTimer(kStartTimer);
    KillTimer(kIntervalTimer);
    CloseSnapshotFiles();
    m_mapSecFileInfo.clear();
    m_arrMarketKeys.clear();
    m_arrAssetKeys.clear();
    EnableSettingControls(1);
    SetStatusText("");
    SetText(IDOK, "&Start");
    m_bRunning = 0;
}

void CDBSnapShot::EnableSettingControls(int enable) {
    for (int id : {IDC_SNAP_START_TIME, IDC_SNAP_END_TIME, IDC_SNAP_INTERVAL, IDC_SNAP_SECURITY_FILE, IDC_SNAP_CM_PATH,
                   IDC_SNAP_CO_PATH, IDC_SNAP_BROWSE_FILE, IDC_SNAP_BROWSE_CM, IDC_SNAP_BROWSE_CO, IDC_SNAP_APPEND,
                   IDC_SNAP_OVERWRITE, IDC_SNAP_SELECTED_ONLY})
        Enable(id, enable != 0);
    // Unlocking the settings does not by itself unlock the lists: with the check box clear they
    // stay disabled after a stop.
    EnableListControls(enable != 0 && Checked(IDC_SNAP_SELECTED_ONLY));
}

void CDBSnapShot::EnableListControls(int enable) {
    // The market type combo stays disabled whatever the argument; OnInitDialog has set its text.
    Enable(1034, false);
    for (int id : {1047, 1040, 1041, 1042, 1043, 1044, IDC_SNAP_SEARCH, IDC_SNAP_RESULTS, IDC_SNAP_SELECTED,
                   IDC_SNAP_SAVE_FILE})
        Enable(id, enable != 0);
    CListCtrl* results = List(IDC_SNAP_RESULTS);
    CListCtrl* selected = List(IDC_SNAP_SELECTED);
    const bool anyResult = results != nullptr && results->GetItemCount() > 0;
    const bool anySelected = selected != nullptr && selected->GetItemCount() > 0;
    // The buttons that move rows also need rows to move. The counts are those of this moment, so
    // the buttons do not follow later changes by themselves.
    Enable(IDC_SNAP_ADD, enable != 0 && anyResult);
    Enable(IDC_SNAP_ADD_ALL, enable != 0 && anyResult);
    Enable(IDC_SNAP_REMOVE, enable != 0 && anySelected);
    Enable(IDC_SNAP_REMOVE_ALL, enable != 0 && anySelected);
    if (enable) EnableContractFields();
}

// ---- Exit, the close box, the end ----

void CDBSnapShot::OnCancel() {
    // Closing while running or waiting only hides the window, so the timers go on; the menu
    // command shows it again.
    if (m_bRunning) {
        ShowWindow(SW_HIDE);
        return;
    }
    SaveSettings();
    // Destroying the window ends in PostNcDestroy, which deletes this object, so no member may be
    // used after this call.
    DestroyWindow();
}

void CDBSnapShot::OnClose() { OnCancel(); }

void CDBSnapShot::OnDestroy() {
    // The window can be destroyed without passing through OnCancel, for instance along with its
    // application. A running snapshot is then stopped and its settings saved here; for an idle
    // dialog OnCancel has done the saving.
    if (m_bRunning) {
        StopSnapshot();
        SaveSettings();
    }
    CDialogTemplate::OnDestroy();
}

void CDBSnapShot::PostNcDestroy() {
    m_dropTarget.Revoke();
    if (SessionExists()) gApp.ClearDialog(this);
    // Install made the object with new, and this is its matching delete. It has to stay the last
    // statement.
    delete this;
}

// ---- the settings' controls ----

void CDBSnapShot::OnSelectedOnly() {
    if (Checked(IDC_SNAP_SELECTED_ONLY)) {
        EnableListControls(1);
        m_bSelectedOnly = 1;
        // The flag and the list controls are set before the file is read. The member, not the edit
        // text, names the file.
        LoadSecurityFile(m_strSecurityFile);
        SetStatusText("");
    } else {
        // Clearing the box empties both lists. Checking it again loads the security file, so rows
        // that were never saved to it do not come back.
        ClearList(IDC_SNAP_RESULTS);
        ClearList(IDC_SNAP_SELECTED);
        EnableListControls(0);
        m_bSelectedOnly = 0;
    }
    Enable(1034, false);
}

void CDBSnapShot::OnBrowseSecurityFile() {
    // FALSE asks for a save dialog, so the name of a file that does not exist yet can be given.
    CFileDialog dialog(FALSE, "csv", Text(IDC_SNAP_SECURITY_FILE).c_str(), OFN_HIDEREADONLY,
                       "Comma Separated Value Files (*.csv)|*.csv||", this);
    if (dialog.DoModal() != IDOK) return;
    // Member and edit text are set together, so OnKillFocusSecurityFile finds them equal and does
    // not load the file a second time.
    m_strSecurityFile = dialog.GetPathName();
    SetText(IDC_SNAP_SECURITY_FILE, m_strSecurityFile);
    if (m_bSelectedOnly) LoadSecurityFile(m_strSecurityFile);
    if (CWidgetWnd* next = GetDlgItem(IDC_SNAP_CM_PATH)) GotoDlgCtrl(next);
}

void CDBSnapShot::OnKillFocusSecurityFile() {
    const std::string text = Text(IDC_SNAP_SECURITY_FILE);
    // Leaving the field without a change must not reload the list.
    if (text == m_strSecurityFile) return;
    m_strSecurityFile = text;
    if (m_bSelectedOnly) LoadSecurityFile(m_strSecurityFile);
}

std::string CDBSnapShot::BrowseForFolder(const std::string& title) {
    std::string folder;
    // The "::" is needed to reach the free function, as the member has the same name. A cancelled
    // dialog and an empty answer both come back as "", which callers take as no change.
    if (!::BrowseForFolder(this, title, folder) || folder.empty()) return {};
    return WithBackslash(folder);
}

void CDBSnapShot::OnBrowseCMPath() {
    const std::string folder = BrowseForFolder("Select CM Path");
    if (folder.empty()) return;
    SetText(IDC_SNAP_CM_PATH, folder);
    if (CWidgetWnd* next = GetDlgItem(IDC_SNAP_CO_PATH)) GotoDlgCtrl(next);
}

void CDBSnapShot::OnBrowseCOPath() {
    const std::string folder = BrowseForFolder("Select F&&O Path");
    if (folder.empty()) return;
    SetText(IDC_SNAP_CO_PATH, folder);
    if (CWidgetWnd* next = GetDlgItem(IDC_SNAP_APPEND)) GotoDlgCtrl(next);
}

void CDBSnapShot::OnSaveFile() {
    SaveSecurityFile();
    SetStatusText("Security File Saved");
    m_bSettingsChanged = 1;
    // Fills the members that OnOK fills, but without ValidateSettings, and saves them now instead
    // of at closing. Seconds left in the start and end pickers do no harm to the saved text, which
    // holds only HH:MM.
    m_tmStart = SecondsOfWall(PickerTime(this, IDC_SNAP_START_TIME));
    m_tmEnd = SecondsOfWall(PickerTime(this, IDC_SNAP_END_TIME));
    const SYSTEMTIME interval = PickerTime(this, IDC_SNAP_INTERVAL);
    m_tsInterval = interval.wMinute * 60 + interval.wSecond;
    m_strSecurityFile = Text(IDC_SNAP_SECURITY_FILE);
    m_strCMPath = WithBackslash(Text(IDC_SNAP_CM_PATH));
    m_strCOPath = WithBackslash(Text(IDC_SNAP_CO_PATH));
    m_bOverwrite = Checked(IDC_SNAP_OVERWRITE) ? 1 : 0;
    m_bSelectedOnly = Checked(IDC_SNAP_SELECTED_ONLY) ? 1 : 0;
    SaveSettings();
}

BOOL CDBSnapShot::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_SNAP_BROWSE_FILE: OnBrowseSecurityFile(); return TRUE;
        case IDC_SNAP_BROWSE_CM: OnBrowseCMPath(); return TRUE;
        case IDC_SNAP_BROWSE_CO: OnBrowseCOPath(); return TRUE;
        case IDC_SNAP_SELECTED_ONLY: OnSelectedOnly(); return TRUE;
        case IDC_SNAP_SEARCH: OnSearch(); return TRUE;
        case IDC_SNAP_ADD: OnAdd(); return TRUE;
        case IDC_SNAP_ADD_ALL: OnAddAll(); return TRUE;
        case IDC_SNAP_REMOVE: OnRemove(); return TRUE;
        case IDC_SNAP_REMOVE_ALL: OnRemoveAll(); return TRUE;
        case IDC_SNAP_SAVE_FILE: OnSaveFile(); return TRUE;
        // Other ids, IDOK among them, go on to the base class.
        default: break;
        }
    }
    // An edit control sends other codes too, such as one for each change of its text, so the code
    // is tested along with the id.
    if (code == EN_KILLFOCUS && id == IDC_SNAP_SECURITY_FILE) {
        OnKillFocusSecurityFile();
        return TRUE;
    }
    if (code == CBN_SELCHANGE && id == 1034) {
        OnSelChangeMarketType();
        return TRUE;
    }
    return CDialogTemplate::OnCommand(wParam, lParam);
}

BOOL CDBSnapShot::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // Only a drag that begins in the results list is taken here; one from the selected list goes
    // to the base class.
    if (hdr != nullptr && static_cast<int>(hdr->idFrom) == IDC_SNAP_RESULTS && hdr->code == LVN_BEGINDRAG) {
        OnBeginDragResults();
        return TRUE;
    }
    return CDialogTemplate::OnNotify(wParam, lParam, result);
}
