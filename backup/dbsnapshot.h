// CDBSnapShot: the modeless "DB SnapShot" dialog (Ctrl+PgDn). Between a start and an end time of
// the day it takes, once per interval, a pass over the market-by-price records that the broadcast
// store keeps in the common database, and appends one CSV line for each contract or asset whose
// values changed since its last line into the day's file of its kind. The run may be restricted to
// the security list, which the dealer builds by searching the master and keeps in a CSV file of
// his own. Everything here runs on the user-interface thread: the timers, the passes, the lists.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "controls/dialogtemplate.h"
#include "controls/zpoledroptarget.h"
#include "ldb/records.h"

class CListCtrl;

// What the run remembers of a token: the texts of its lines and what its last line held.
struct sec_file_info {
    char cInstrumentName[7] = {};
    // An asset's whole name may be longer than a symbol: it is kept whole.
    std::string strSymbol;
    char cSeries[4] = {};
    int16_t nBookType = 0;
    char cExpiryDate[11] = {};
    char cStrikePrice[20] = {};
    char cOptionType[3] = {};
    int16_t nCALevel = 0;
    char cCorpAction[4] = {};
    int32_t lLastUpdate = 0;
    int32_t lChecksum = 0;
    // The clock when the values of stamp lLastUpdate were last compared. A store in that same
    // second can carry the same stamp with new values, so the stamp alone settles nothing then.
    int32_t lCheckedAt = 0;
    bool bWritten = false;
};

class CDBSnapShot : public CDialogTemplate {
public:
    explicit CDBSnapShot(CWidgetWnd* parent = nullptr);
    ~CDBSnapShot() override;

    // Installs the target of Ctrl+PgDn: shows the one dialog, or makes it.
    static void Install();
    // The dialog there is, null when none.
    static CDBSnapShot* Instance();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;
    void OnTimer(UINT id) override;
    void OnDestroy() override;
    void PostNcDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // ---- the files ----
    static int BookTypeFromMarketLetter(const std::string& letter);
    static int MarketIndexFromLetter(const std::string& letter);
    static int MarketIndexFromBookType(int bookType);
    // 0 capital market (0 and below), 2 tokens 1 to 1000, 1 from 1001.
    static int GetTokenCategory(long token);
    int WriteSnapshotRecords();
    int OpenSnapshotFiles(int type);
    sec_file_info MakeSecFileInfo(long token, short bookType);
    int LoadSecurityFile(const std::string& fileName);
    int SaveSecurityFile();

    // ---- the schedule ----
    int StartSnapshot();
    void StopSnapshot();
    int ValidateSettings();
    void LoadSettings();
    void SaveSettings();
    void EnableSettingControls(int enable);
    void EnableListControls(int enable);
    std::string BrowseForFolder(const std::string& title);
    void SetStatusText(const std::string& text);
    std::string StatusText() const;
    bool Running() const { return m_bRunning != 0; }

    // ---- search and lists ----
    void OnSearch();
    void SearchAll();
    void SearchByInstrument();
    int GetInstrumentCategory(int controlId) const;
    void OnAdd();
    void OnAddAll();
    void OnRemove();
    void OnRemoveAll();
    void OnBeginDragResults();
    void OnSelChangeMarketType();

    // Tests: called in each pass once its lines are made, before they reach the files.
    static void SetLinesMadeForTests(std::function<void()> hook);

    static constexpr UINT kStartTimer = 1000;
    static constexpr UINT kIntervalTimer = 2000;

private:
    class SnapshotFile;

    void OnBrowseSecurityFile();
    void OnBrowseCMPath();
    void OnBrowseCOPath();
    void OnSelectedOnly();
    void OnSaveFile();
    void OnKillFocusSecurityFile();
    void TakeTimes();
    // The list of the control id; the rows' tokens live in the rows.
    CListCtrl* List(int id) const;
    void ClearList(int id);
    bool ListHasToken(int id, int32_t token) const;
    void AppendRow(int id, const std::vector<std::string>& columns, int32_t token);
    void AddSecurityRows(const ldb_security_info& sec, int marketCode);
    void AddAssetRow(int32_t token, const std::string& name);
    int AddRows(bool selectedOnly);
    int RemoveRows(bool all);
    void BeginSearch();
    void EndSearch();
    bool WriteLine(int type, const std::string& line, bool* failed);
    void CloseSnapshotFiles();

    std::string Text(int id) const;
    void SetText(int id, const std::string& text);
    bool Checked(int id) const;
    void Enable(int id, bool on);

    int m_bSelectedOnly = 0;
    int m_bOverwrite = 1;
    int m_bRunning = 0;
    int m_bSettingsChanged = 0;
    int m_bCMFileOpen = 0;
    int m_bCOFileOpen = 0;
    uint32_t m_crcTable[256] = {};
    std::string m_strSecurityFile;
    std::string m_strCMPath;
    std::string m_strCOPath;
    int64_t m_tmStart = 0;
    int64_t m_tmEnd = 0;
    int64_t m_tsInterval = 0;
    std::unique_ptr<SnapshotFile> m_fileCM;
    std::unique_ptr<SnapshotFile> m_fileCO;
    std::vector<ldb_market_info_idx_mkttkbkau> m_arrMarketKeys;
    // By token and book type (0 for an asset): a token has a record in each book it trades in, and
    // an asset's token may be an underlying's too; one entry each keeps their lines apart.
    std::map<std::pair<long, int16_t>, sec_file_info> m_mapSecFileInfo;
    CZPInsideDropTarget m_dropTarget;
    std::vector<int32_t> m_arrAssetKeys;
    bool m_bInPass = false;
};
