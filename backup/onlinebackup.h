// The online backup writer: copies the dealer's own "CO" records (orders and trades of the normal
// and auction markets, spread orders, exercise requests) out of the per-user database into text
// files. The backup dialog makes one writer per run (OK, or a tick of its timer), runs it on its
// own thread and releases it.
//
// A run selects the records, formats them into lines, writes the lines into temporary files in
// the market's data root ("Temp" + the category's file name) and then copies each temporary file
// into its target in the chosen folder. A target is replaced (or, for a timer run, extended) only
// once its new content is complete: the run writes every target's new file beside it first and
// only then renames them all over, so a run that stops, fails or is killed leaves every target as
// it was, and the orders and trades files never hold different windows.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backup/backupcriteria.h"

struct ldb_order_info;
struct ldb_auction_order_info;
struct ldb_spd_order_info;
struct ldb_expl_info;

class CMktOnlineBackup {
public:
    CMktOnlineBackup() = default;
    CMktOnlineBackup(const CMktOnlineBackup&) = delete;
    CMktOnlineBackup& operator=(const CMktOnlineBackup&) = delete;

    virtual int SelectRecords() = 0;
    // Kept for callers of the interface; always 1.
    virtual int IsReady() { return 1; }
    virtual ~CMktOnlineBackup() = default;
    // The two leading integers are unused (passed as 0). Result: 0, or a code of the table in
    // the source file.
    virtual int CreateBackup(int unusedA, int unusedB, const BACKUP_CATEGORIES& categories, BACKUP_CRITERIA* criteria,
                             char marketType) = 0;
    virtual int CopyToTarget() = 0;
    // 1 when path (one trailing "\" or "/" dropped) names a folder.
    virtual int FolderExists(const std::string& path);
    virtual int SelectOrdersAndTrades(int bookType) = 0;
    // 1 when the row was handled, 0 when its contract was not found.
    virtual int BackupOrderTrade(const ldb_order_info& row) = 0;
    // 1 when the per-user database of the current market is open on the main thread or could be
    // opened here; 0 after the error box.
    virtual int EnsureIndividualDatabase();
    virtual int GetOrderTradeMode() = 0;
    // Builds the category's target path into path (folder given in path, the data root when
    // empty) and answers 0 when the file exists, 2 when it does not, 3 when its folder does not,
    // 123 when the name is not a plain file name.
    virtual int CheckTargetFile(int category, std::string& path, const BACKUP_CATEGORIES& categories) = 0;
    virtual int IsAnyCategorySelected() = 0;
    virtual int MatchSideAndOpenClose(ldb_order_info row) = 0;
    virtual int MatchBookType(const ldb_order_info& row, int marketType, int bookType);
    virtual int MatchTimeWindow(const ldb_order_info& row) = 0;
    virtual int MatchNumberRange(const ldb_order_info& row) = 0;
    virtual void WriteOrderLine(const ldb_order_info& row, const std::string& contractName) = 0;
    virtual void WriteTradeLine(const ldb_order_info& row, const std::string& contractName) = 0;
    virtual void SetAppendDate(int flag) = 0;

    // out becomes n blanks (none for n <= 0: a value longer than its field is written whole).
    static std::string& MakeBlanks(std::string& out, int n);

    BACKUP_CRITERIA* m_pCriteria = nullptr;  // the dialog's, for the run
    int m_bScheduledRun = 0;                 // set by the dialog around a timer run
    // The dialog's record of the lines its targets hold, set around a run (null: none kept). A
    // timer run that extends its targets adds only the lines not among them, so a row is never
    // written twice however late it reached the store; a run that succeeded leaves here what its
    // targets then hold.
    BackupWrittenLines* m_pWritten = nullptr;
    // A timer run that starts the files again (the first after the dialog opened): its targets
    // are replaced, not extended, once the new content is complete.
    int m_bStartTargets = 0;
    int m_bSpread = 0;
    int m_nExPLMode = 0;
    int m_nOrderTradeMode = 0;
    std::string m_strFolder;
};

class CFOOnlineBackup : public CMktOnlineBackup {
public:
    CFOOnlineBackup();
    ~CFOOnlineBackup() override;

    int SelectRecords() override;
    int CreateBackup(int unusedA, int unusedB, const BACKUP_CATEGORIES& categories, BACKUP_CRITERIA* criteria,
                     char marketType) override;
    int CopyToTarget() override;
    int SelectOrdersAndTrades(int bookType) override;
    int BackupOrderTrade(const ldb_order_info& row) override;
    int GetOrderTradeMode() override;
    int CheckTargetFile(int category, std::string& path, const BACKUP_CATEGORIES& categories) override;
    int IsAnyCategorySelected() override;
    int MatchSideAndOpenClose(ldb_order_info row) override;
    int MatchTimeWindow(const ldb_order_info& row) override;
    int MatchNumberRange(const ldb_order_info& row) override;
    void WriteOrderLine(const ldb_order_info& row, const std::string& contractName) override;
    void WriteTradeLine(const ldb_order_info& row, const std::string& contractName) override;
    void SetAppendDate(int flag) override { m_bAppendDate = flag; }

    // 4 Exercise alone, 5 Position Liquidation alone, 6 both, 0 neither.
    int GetExPLMode() const;
    // name with "_" and the application clock's date ("%d%b%Y") before its first ".TXT" (any
    // case), or name + date + ".TXT"; prefixed by folder and "\" when folder is not empty.
    std::string AppendDateToFileName(const std::string& name, const std::string& folder) const;
    // The line lists appended to their temporary files, in list order; the lists are kept.
    void FlushOrderTradeLines();
    void FlushSpreadLines();
    void FlushExPLLines();

    // The chosen folder, the data root when none was chosen.
    std::string TargetFolder() const;
    // The category's target file name (with the date when asked) and its path in that folder.
    std::string TargetFileName(int category) const;
    std::string TargetPath(int category) const;
    // The temporary file of a category in the data root.
    std::string TemporaryPath(int category) const;
    // Creates (empties) the category's temporary file; false when it cannot be made.
    bool PrepareCategoryFile(int category);
    // Whether the run's modes include the category.
    bool TakesPart(int category) const;

    // Contract master reads of the run (by key, or by token with key null): the hook's result
    // stands in for the database's when it gives one.
    int ReadContract(const struct ldb_contract_key* key, int32_t token, struct ldb_security_info* out) const;
    // The contract name (25 characters at most) of a key, read once a run; the read's result.
    int ContractNameOf(const struct ldb_contract_key& key, std::string* name);
    // Test equipment: asked before each contract read of a run with the contract's symbol (a
    // lock refused is -3).
    using ContractReadFn = std::function<std::optional<int>(const std::string& symbol)>;
    static void SetContractReadForTests(ContractReadFn fn);
    // Test equipment: the free bytes of the disk that holds a folder of this machine.
    using FreeSpaceFn = std::function<std::optional<uint64_t>(const std::string& folder)>;
    static void SetFreeSpaceForTests(FreeSpaceFn fn);
    // Test equipment: told each target's path once the new content of every target of the run is
    // on the disk beside it, before any of them is replaced.
    using TargetWrittenFn = std::function<void(const std::string& target)>;
    static void SetTargetWrittenForTests(TargetWrittenFn fn);

    char m_cMarketType = 'X';  // 'X' all markets, 'N' normal, 'A' auction
    int m_bAppendDate = 0;
    std::vector<std::string> m_arrOrderLines;
    std::vector<std::string> m_arrTradeLines;
    std::vector<std::string> m_arrSpreadLines;
    std::vector<std::string> m_arrExPLLines;
    BACKUP_CATEGORIES m_Category{};
    int m_bOrderMatch = 0;
    int m_bTradeMatch = 0;
    int m_bGiveUpMatch = 0;
    std::string m_strDataRoot;  // the "CO" data root and "\"
    int m_bExPLFailed = 0;      // the exercise selection met a contract it could not read
    // A selection of the run could not read its records or write its temporary file.
    int m_bSelectFailed = 0;
    // The run wrote every record of its window into its targets (or found none to write): a timer
    // run after it may start where it ended. Left 0 by any failure.
    int m_bWindowTaken = 0;
    // The contract names of the run found by key (a day's rows name few contracts).
    std::map<std::string, std::string> m_ContractNames;

    // Orders and trades of the auction market, as their normal-market twins.
    int BackupAuctionOrderTrade(ldb_auction_order_info& row);
    void WriteAuctionOrderLine(ldb_auction_order_info& row, const std::string& contractName);
    void WriteAuctionTradeLine(const ldb_auction_order_info& row, const std::string& contractName);
    // The filters of a row: 1 passes, 0 rejects. They cut the trailing blanks of the row's broker id.
    int MatchOrderTradeRecord(ldb_order_info& row, int bookType);
    int MatchAuctionOrderTradeRecord(ldb_auction_order_info& row, int bookType);
    int SelectSpreads(int bookType);
    // 1 handled (a line, or not an order), 0 a leg's contract could not be read.
    int BackupSpreadOrder(const ldb_spd_order_info& row);
    void WriteSpreadOrderLine(ldb_spd_order_info row, const std::string (&names)[3]);
    int MatchSpreadRecord(const ldb_spd_order_info& row, int marketType, int bookType);
    // 1, or 0 when the request's contract could not be read; a line only for a current exercise
    // request of a run that backs exercises up.
    int WriteExerciseLine(const ldb_expl_info& row);
    int MatchExPLRecord(const ldb_expl_info& row);
    // 0 when a request's contract could not be read (the run then leaves both categories out).
    int SelectExercisePL();

private:
    template <class Row>
    int SideAndOpenClose(const Row& row);
    template <class Row>
    int TimeWindow(const Row& row) const;
    template <class Row>
    int NumberRange(const Row& row) const;
    template <class Row>
    int OrderTradeRecordMatches(Row& row, int bookType);
    // The client rule; byOwner: the administrator's form, by the row's PRO/CLI.
    int ClientMatches(const std::string& account, int proClient, bool byOwner) const;
    // The criteria's expiry (exchange seconds at the expiry time of day) and strike (hundredths),
    // -1 when not given.
    int32_t CriteriaExpiry() const;
    int32_t CriteriaStrike() const;
    int ContractMatches(const std::string& instrument, const std::string& symbol, const std::string& optionType,
                        int32_t expiry, int32_t strike) const;
    template <class Row>
    int OrderTradeStep(Row& row, bool auction);
    std::string CriteriaMember() const;
    // Appends to the category's temporary file; a failure marks the selection failed.
    void AppendLines(int category, const std::vector<std::string>& lines);
    // 1 when Order or Trade is selected with a side choice (or neither is selected).
    int IsOrderTradeChoiceGiven() const;
    int IsExerciseChoiceGiven() const;
    // The category whose target name is not a plain file name, or -1.
    int FirstUnsafeTargetName() const;
};
