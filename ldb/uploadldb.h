// Loading the exchange's master files into the common database: the participant, contract,
// spread-contract and cross-currency files (and the CM market's security file) are read from the
// root of the log drive line by line and merged or reloaded, every step written to the upload
// log "ZCDldbUpdate.out"; and the distribution of the exchange's portfolios to every user
// database of the machine.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ldb/records.h"

class CRazeVuroDB;

// The portfolio store as the distribution uses it (the portfolio records of individual
// databases). The shell installs the real one.
class IPortfolioStore {
public:
    virtual ~IPortfolioStore() = default;
    // The current market's individual database made available on this thread: 0, else failure.
    virtual int OpenCurrentDatabase() = 0;
    // Every exchange-defined portfolio record of the current database: 0, else failure.
    virtual int ReadAllExchPortfsFull(std::vector<ldb_portf_info>& out) = 0;
    // A user's database (folder path of this machine, its name "User<id>") opened as the
    // target of the next: 0, else failure.
    virtual int OpenUserDatabase(const std::string& folder, const std::string& name) = 0;
    // The user's portfolios of origin 'E' replaced by exchange, all or nothing: 0, else failure.
    virtual int ReplaceExchangePortfolios(const std::vector<ldb_portf_info>& exchange) = 0;
    virtual void CloseUserDatabase() = 0;
};

class CUploadLDB {
public:
    // The log is created (emptied) in the root of the market's log drive; db null: the session's.
    explicit CUploadLDB(int16_t market = -1, CRazeVuroDB* db = nullptr);
    virtual ~CUploadLDB();
    CUploadLDB(const CUploadLDB&) = delete;
    CUploadLDB& operator=(const CUploadLDB&) = delete;

    // Each loader: 1 when the whole file was loaded, 0 when it stopped.
    int UploadParticipantFile(int16_t marketIndex);
    int UploadContractFile();
    int UploadSpreadContractFile();
    int UploadCrossCurrencyContractFile();
    int UploadSecurityFile();
    // 1 done (or no log drive), 2 the current database or its portfolios could not be had, 3 a
    // user database could not be opened, 4 a user database's portfolios could not be replaced
    // (that database is left as it was). The distribution stops at the first failure.
    int DistributeExchangePortfolios();
    static void SetPortfolioStore(IPortfolioStore* store);

    // Line parsers: 1 taken, 0 skipped.
    static int ParseContractLine(const std::string& line, char* buffer);
    static int ParseSpreadContractLine(const std::string& line, char* buffer);
    static int ParseCrossCurrencyLine(const std::string& line, char* buffer);
    static int ParseParticipantLine(const std::string& line, char* buffer);
    static int ParseSecurityLine(const std::string& line, char* buffer);

    // The master files' names in the log drive's root.
    static constexpr const char* kParticipantFile = "co_participant.txt ";
    static constexpr const char* kContractFile = "co_contract.txt";
    static constexpr const char* kSpreadContractFile = "co_spd_contract.txt";
    static constexpr const char* kCrossCurrencyFile = "co_comb_contract.txt";
    static constexpr const char* kSecurityFile = "security.txt";
    static constexpr const char* kLogFile = "ZCDldbUpdate.out";

    const std::string& LogPath() const { return m_strLogPath; }

    // What differs between the master files (ldb/uploadldb.cpp).
    struct FileKind;

private:
    int LoadFile(const FileKind& kind, bool formPath, bool checkHeader, bool frameLines, int16_t marketIndex);
    int WriteLine(const FileKind& kind, const char* buffer, int lineNumber, int16_t marketIndex);
    // A line with a number its record cannot hold: said in the log with the file's error line
    // and box, like a line that could not be stored.
    void StopOnBadNumber(const FileKind& kind, int fileLine, int field);
    void Log(const std::string& text);
    std::string FormPath(const char* name) const;
    // The lines' stores are committed in groups: each store keeps or takes back its own write as
    // it would alone, and only the commit waits for the group's end. While a group is open the
    // log lines wait with its rows, so the log never tells of a row that is not stored.
    void OpenGroup();
    // Commits the open group and writes its log lines: true when every line it held is stored (no
    // group: true). When the commit fails, its lines are stored again one transaction each, as
    // without a group: false when one of them stopped the file (its failure told as ever).
    // failed: a line whose store failed inside the group, stored alone again after such a replay;
    // then true only when it was.
    bool SettleGroup(const FileKind& kind, int16_t marketIndex, const char* failed = nullptr, int failedLine = 0);

    std::FILE* m_pLog = nullptr;
    // The log file while m_pLog is an open group's buffer.
    std::FILE* m_pFileLog = nullptr;
    char* m_pGroupText = nullptr;
    size_t m_nGroupText = 0;
    // The open group's stored lines (buffer, line number), to store again if its commit fails.
    std::vector<std::pair<std::vector<char>, int>> m_GroupLines;
    bool m_bGrouped = false;
    std::string m_strFilePath;
    std::string m_strLogPath;
    char m_szHeader[7] = {};
    int16_t m_nMarket;
    CRazeVuroDB* m_pDB;
    // The asset record of contract lines below token 1001, cleared at the start of each file.
    ldb_asset_info m_asset{};
};

// The progress display of the upload command (the dialog "Upload Process").
class IUploadProgress {
public:
    virtual ~IUploadProgress() = default;
    virtual void SetProgressRange(int lower, int upper) = 0;
    virtual void SetProgressStep(int step) = 0;
    virtual void StepProgress() = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    // Code 100 found, 101 not found; other codes change nothing.
    virtual void ShowParticipantFileFound(int code) = 0;
    virtual void ShowContractFileFound(int code) = 0;
    virtual void ShowSpreadContractFileFound(int code) = 0;
    virtual void ShowCrossCurrencyFileFound(int code) = 0;
    virtual void ShowParticipantUploaded() = 0;
    virtual void ShowContractUploaded() = 0;
    virtual void ShowSpreadContractUploaded() = 0;
    virtual void ShowCrossCurrencyUploaded() = 0;
    // The end: OK becomes available.
    virtual void EnableOk() = 0;
};

// Which master files the logon window found (100 found, 101 not found).
struct UPLOAD_FILES_FOUND {
    int nParticipant = 100;
    int nContract = 100;
    int nSpreadContract = 100;
    int nCrossCurrency = 100;
};

// The logon window's upload command: the four files in order with their progress; true when the
// participant and contract files loaded. backUp: the common database is closed and backed up at
// the end.
bool RunMasterFileUpload(IUploadProgress& progress, const UPLOAD_FILES_FOUND& found, int16_t market,
                         bool backUp = true);
