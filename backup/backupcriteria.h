// What the backup dialog hands the backup writer for each run: the five category records (which
// kinds of records go into which files) and the criteria block (which records qualify). The
// writer copies the categories and keeps the criteria by pointer for the run.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>

// The backup serves the "CO" market's per-user database.
inline constexpr int kBackupMarket = 1;

// A path of this machine (what the file and folder dialogs answer) is separated by "/", one of the
// terminal's Windows paths by "\".
inline char BackupPathSeparator(const std::string& path) { return !path.empty() && path[0] == '/' ? '/' : '\\'; }

// Categories, always addressed by this index.
inline constexpr int kBackupTrade = 0;
inline constexpr int kBackupOrder = 1;
inline constexpr int kBackupSpread = 2;
inline constexpr int kBackupExercise = 3;
inline constexpr int kBackupLiquidation = 4;
inline constexpr int kBackupCategoryCount = 5;

struct BACKUP_CATEGORY {
    int32_t nSelected = 0;
    int32_t nOpenBuy = 0;    // Trade and Order
    int32_t nCloseBuy = 0;
    int32_t nOpenSell = 0;
    int32_t nCloseSell = 0;
    int32_t nOptionA = 0;    // Trade: "Give Up"; Exercise: "Exercise Request"
    int32_t nOptionB = 0;    // Trade: "Confirm"; Exercise: "Don't Exercise Request"
    double dStartNo = 0;
    double dEndNo = 0;
    std::string strFileName;
};

using BACKUP_CATEGORIES = std::array<BACKUP_CATEGORY, kBackupCategoryCount>;

// Lines (each with its line end) that a category's target holds, by category.
using BackupWrittenLines = std::array<std::set<std::string>, kBackupCategoryCount>;

// Texts are NUL-terminated, at most their width - 1 characters (SetBackupText keeps them so).
struct BACKUP_CRITERIA {
    char cMemberId[6] = {};
    char cBranchId[5] = {};
    char cUserId[6] = {};
    char cParticipant[13] = {};  // give-up trades' participant; empty unless asked for
    char cClientAc[11] = {};     // "All", "Pro", an account, or "All Client"
    char cSymbol[11] = {};       // empty: any
    char cSeries[3] = {};
    char cOptionType[4] = {};    // "ALL" and "XX": any
    char cExpiryDate[12] = {};
    char cStrikePrice[11] = {};
    char cInstrument[7] = {};    // "ALL": any
    int32_t nStartTime = 0;      // exchange seconds
    int32_t nEndTime = 0;
    int32_t nTradeStartNo = -1;  // -1: no bound
    int32_t nTradeEndNo = -1;
    double dOrderStartNo = -1.0;
    double dOrderEndNo = -1.0;
    double dSpreadStartNo = -1.0;
    double dSpreadEndNo = -1.0;
    double dExerciseStartNo = -1.0;
    double dExerciseEndNo = -1.0;
    double dLiquidationStartNo = -1.0;
    double dLiquidationEndNo = -1.0;
    int32_t nBookType = 0;
};

static_assert(sizeof(BACKUP_CRITERIA::cMemberId) == 6 && sizeof(BACKUP_CRITERIA::cBranchId) == 5 &&
              sizeof(BACKUP_CRITERIA::cUserId) == 6 && sizeof(BACKUP_CRITERIA::cParticipant) == 13 &&
              sizeof(BACKUP_CRITERIA::cClientAc) == 11 && sizeof(BACKUP_CRITERIA::cSymbol) == 11 &&
              sizeof(BACKUP_CRITERIA::cSeries) == 3 && sizeof(BACKUP_CRITERIA::cOptionType) == 4 &&
              sizeof(BACKUP_CRITERIA::cExpiryDate) == 12 && sizeof(BACKUP_CRITERIA::cStrikePrice) == 11 &&
              sizeof(BACKUP_CRITERIA::cInstrument) == 7);

// Copies text into a criteria field, cut to the field's width less its terminator ("All Clients"
// becomes "All Client").
template <size_t N>
void SetBackupText(char (&field)[N], const std::string& text) {
    const size_t n = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(field, n);
    field[n] = '\0';
    for (size_t i = n + 1; i < N; ++i) field[i] = '\0';
}

// A field read within its width, to its first NUL.
template <size_t N>
std::string BackupText(const char (&field)[N]) {
    size_t n = 0;
    while (n < N && field[n] != '\0') ++n;
    return std::string(field, n);
}

// The book type code of the dialog's Book Type text, compared without regard to case: 0 "ALL",
// 1 "Regular Lot", 2 "Special Terms", 3 "Stop Loss", 4 "Negotiated", 5 "Odd Lot", 6 "Retail Debt",
// 7 "Auction"; any other text 0.
int GetBookTypeCode(const std::string& bookType);
// A string of the book and market type texts, from whichever table holds it.
std::string BackupString(unsigned int id);

// The default (and temporary) file name of a category: "TRADECO.TXT", "ORDERCO.TXT",
// "SPREADCO.TXT", "EXOP.TXT", "PLOP.TXT".
const char* BackupDefaultFileName(int category);
