// COnlineBackUp: the modeless "OnLineBackUp" dialog (Alt+F7). The dealer names what to back up
// (categories, sides, contract, client, book type, time window, number ranges) and where; OK runs
// one backup now, and the periodic timer (1240) runs one each period, appending the lines its
// targets do not hold yet. Every run makes
// one writer, runs it on this thread and releases it. While the terminal awaits a logon, a user
// id typed here names the database backed up.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "backup/backupcriteria.h"
#include "controls/dialogtemplate.h"

class CFOOnlineBackup;

class COnlineBackUp : public CDialogTemplate {
public:
    explicit COnlineBackUp(CWidgetWnd* parent = nullptr);
    ~COnlineBackUp() override;

    // Installs the target of command 7017: makes the one dialog, or shows the one there is.
    static void Install();
    // The dialog there is, null when none.
    static COnlineBackUp* Instance();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;
    void OnTimer(UINT id) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

    std::string StatusText() const;
    bool TimerRunning() const { return m_bTimerRunning != 0; }
    const BACKUP_CRITERIA& Criteria() const { return m_Criteria; }
    const BACKUP_CATEGORIES& Categories() const { return m_Category; }

    static constexpr UINT kTimerId = 1240;

private:
    void PrepareForMarket();
    void ResetCategories();
    void SetDefaultFileNames();
    void InitUserFields();
    void InitDateTimeFields();
    void FillBookTypeCombo();
    int GetSelectedCategory() const;
    void ShowCategory(int index);
    void ShowCategoryControls(const std::string& name);
    void OnSelChangeCategory();
    void OnSelChangeMarketType();
    // The form's own handling of a new instrument, after the base's.
    void OnSelChangeInstrument();
    void OnCategoryCheck();
    void OnSideCheck(int id);
    void OnOptionACheck();
    void OnOptionBCheck();
    void OnPeriodicCheck();
    void OnStartStop();
    void OnUpdateTime(int id);
    void RunScheduledBackup();
    void RunBackup();
    int CollectCriteria();
    int CheckCriteria();
    void SaveOptions();
    void RestoreOptions();
    void ReleaseResources();
    void SetStatusText(const std::string& text);
    void PrepareCriteria();
    bool AwaitingLogon() const;

    std::string Text(int id) const;
    void SetText(int id, const std::string& text);
    bool Checked(int id) const;
    void SetChecked(int id, bool on);
    void Enable(int id, bool on);
    void Show(int id, bool on);
    // Selects the first entry of a combo that begins with text (the first entry when none does).
    void SelectBeginning(int id, const std::string& text);

    int m_bTimerRunning = 0;
    int m_bInTimerRun = 0;
    std::string m_strLastEndTime;
    // The end of the window the run being made covers, taken as the last end once it succeeded.
    std::string m_strRunEndTime;
    // The lines the targets hold from this dialog's runs, by category (CMktOnlineBackup::m_pWritten).
    BackupWrittenLines m_written;
    std::array<std::string, kBackupCategoryCount> m_strCategoryName;
    int m_nMarket = -1;
    int m_nCategory = 0;
    std::string m_strFolder;
    BACKUP_CATEGORIES m_Category{};
    BACKUP_CRITERIA m_Criteria;
    std::unique_ptr<CFOOnlineBackup> m_pWriter;
    std::string m_strDataRoot;
    bool m_bPrepared = false;
};
