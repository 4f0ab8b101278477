// The market-watch store: the hidden window (type 14) that keeps the watches' rows and the market
// data a new row starts from. The factory makes it on worker thread 4 before the first watch.
//
// Rows: which contract stands in which row of which watch lives as composition lines in the
// individual database of the settings market, with the user's portfolio file as the fallback
// when that copy is missing or inconsistent. The file is rewritten whole (temporary file and
// rename) when the store goes, and kept read-only in between.
//
// Market data: the open interest of 7130, 7201 and 7202 goes to the common database, each
// message's records in one write batch; a 1131 answer becomes the token's row snapshot. The
// broadcast node is shared by every window it was routed to, so it is only read; a message whose
// record count claims more than its length holds is dropped whole, with nothing written.
//
// The watches talk to it only by messages: WM_MW_STORE_ROW is posted, WM_MW_SAVE_ROWS and
// WM_SAVE_USER_SETTINGS are sent, and the sender waits for the answer.
//
// The market-watch list belongs to the interface thread: a save request carries the list as the
// watch leaves it, and the store keeps that copy for its file; at a log-off it asks the interface
// thread for a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/utility.h"
#include "ldb/records.h"
#include "platform/messages.h"

class CGridCtrl;

// To the store (type 14): a row's composition line, posted as data of CUtility::PostToWindow.
// Elsewhere WM_USER+226 is WM_OPEN_WINDOW: the receiving class decides.
inline constexpr UINT WM_MW_STORE_ROW = WM_USER + 226;
inline constexpr UINT WM_MW_SAVE_ROWS = WM_USER + 227;

// A composition line (record 10005): iLine1 the watch number (-1 free), iLine2 the row (display
// position), lToken, iBookType the market kind (-1 empty row), lFurther the second token and
// lFurther2 the quote mode (both kept for kinds 5 and 7 only).
using MW_COMPOSITION = ldb_watch_composition;
// A market snapshot (record 10006) of a token in a market kind.
using MW_MARKET_SNAPSHOT = ldb_watch_info;
// Where a snapshot keeps an option row's implied volatility (int32, hundredths of a percent).
inline constexpr size_t kSnapshotImpliedVolatility = 148;

// A watch's request to save, clear or reload its rows (display positions first to last).
struct MW_SAVE_REQUEST {
    int32_t nFirstRow;
    int32_t nLastRow;
    int32_t nWatch;
    int32_t bClosing;
    int32_t bSaveFile;
    int32_t bClear;
    int32_t bReload;
    int16_t nMarket;
    // bClear: the watch's row count before it leaves the list.
    int32_t nClearRows;
    // The market-watch list as this request leaves it (a copy of the interface thread's).
    MW_WATCH_LIST list;
};

// One grid row as the store saves it: the keys and the cells a snapshot is made from. Taken on
// the grid's own thread, so the store never reads a widget of another thread.
struct MW_SAVED_ROW {
    int32_t lToken = 0;       // attribute 0
    int32_t lKindWord = 0;    // attribute 1: kind in bits 0-3, row code in bits 4-7
    int32_t lSecondKey = 0;   // attribute 2
    int32_t lQuoteMode = 0;   // attribute 4
    std::vector<std::string> cells;  // the 36 columns
    int Kind() const { return lKindWord & 0xF; }
};

// The rows one save writes: display positions nFirst onwards.
struct MW_SAVED_ROWS {
    int nFirst = 0;
    std::vector<MW_SAVED_ROW> rows;
};

class CMktWatchDBHandler : public CWnd {
public:
    // The portfolio file's header text and the version written.
    static constexpr const char* kFileHeader = "RazeVuroMW";
    static constexpr int kFileVersion = 101;
    // Composition entries and blank snapshots each watch position has in the database.
    static constexpr int kEntriesPerWatch = 500;

    CMktWatchDBHandler() = default;
    ~CMktWatchDBHandler() override;

    // Creates the hidden window on the calling thread, runs the start sequence and registers it
    // in the window table.
    BOOL Create();
    // The factory's handler class "CMktWatchDBHandler".
    static void Register();

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // ---- paths (also for the watch's copy to its temporary file) ----
    // The market's portfolio file, "MW-" + user id + market name + ".dat" in its watch backup
    // folder, as a path of this machine; empty when it maps nowhere.
    static std::string PortfolioFilePath(int market);
    // The market the store's rows belong to: the settings market.
    static int CurrentMarket();

    // The rows a save of display positions first to last writes, read on the calling thread (the
    // grid's): up to the last row holding a token (or last, when smaller), the bounds swapped when
    // they cross.
    static MW_SAVED_ROWS CopyGridRows(const CGridCtrl& grid, int first, int last);
    // The last display position whose row holds a token; -1 when none does.
    static int LastHeldPosition(const CGridCtrl& grid);
    // The market snapshot (record 10006) a saved row gives: token, kind, texts and values from its cells.
    static MW_MARKET_SNAPSHOT SnapshotFromRow(const MW_SAVED_ROW& row);

protected:
    // WM_MW_SAVE_ROWS: 1 saved; 0 when the rows could not be copied or written (logged).
    virtual LRESULT OnSaveRows(const MW_SAVE_REQUEST* request, LPARAM grid);
    // The request's database work; rows null for a reload, a clear or another watch's save.
    virtual bool SaveRows(const MW_SAVE_REQUEST& request, const MW_SAVED_ROWS* rows);
    // WM_SAVE_USER_SETTINGS (market, reason): 1, so the log-off goes on.
    virtual LRESULT OnSaveUserSettings(int market, int code);

private:
    // ---- start and portfolio (mktwatchdbhandler_portfolio.cpp) ----
    void StartSequence();
    bool IsCompositionConsistent(int market);
    void WriteBlankComposition(int market);
    // Composition lines of the market's portfolio file that name existing contracts; the number added.
    int RestoreFromFile(int market);
    // 1 written, 0 not (no path, or a write failed: the previous file stays whole).
    int WritePortfolioFile(int market);
    void EmptyComposition(int market);
    LRESULT OnStoreRow(WPARAM wParam, LPARAM lParam);

    // ---- market data (mktwatchdbhandler_market.cpp) ----
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    void StoreOpenInterest7130(const uint8_t* msg, size_t length);
    void StoreOpenInterest7201(const uint8_t* msg, size_t length);
    void StoreOpenInterest7202(const uint8_t* msg, size_t length);
    void StoreRefreshAnswer(const uint8_t* msg, size_t length);

    // Writes the portfolio file once, when the store goes (destroyed or deleted).
    void LeaveFile();

    // A watch's save that found every line (and snapshot) already stored as it would write them,
    // with the stamps of both tables it found them under. The same rows saved again while neither
    // stamp has moved would write nothing: the save ends there, with no batch and no commit.
    struct StoodSave {
        int market = 0;
        int watch = 0;
        bool withSnapshot = false;
        uint64_t linesStamp = 0;
        uint64_t snapshotsStamp = 0;
        MW_SAVED_ROWS rows;
    };
    // The rows stand as the watch's last such save found them, and no write of either table
    // (in any thread) has ended since.
    bool StandsAsSaved(int market, int watch, const MW_SAVED_ROWS& rows, bool withSnapshot) const;
    void ForgetStoodSave(int market, int watch);
    std::vector<StoodSave> m_StoodSaves;

    bool m_bRegistered = false;
    bool m_bFileLeft = false;
    // The list as the interface thread last handed it over.
    MW_WATCH_LIST m_List;
};
