// Exercise and position-liquidation requests in the backup: their selection, filter and line.
// The rows' fields under the names the line knows them by:
//   dExPlNumber dExPLNumber   iCurrentFlag iLatest   cExPlType cKind   lEntryDateTime lRequestTime
//   iExPlStatus iState   iExPlCode30 iMarketType   iExPlCode32 iOwner   iBranchNo iBranchId
//   iExerciseKind iExerciseChoice   cAccountNumber cAccount   cBrokerId cTMId   cExPlText cRemarks
#include <cstdio>
#include <cstring>

#include "backup/backuplines.h"
#include "backup/onlinebackup.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "session/appsession.h"

using namespace backuplines;

// Turns one request into a line of m_arrExPLLines, which SelectExercisePL later flushes. The
// contract is read before the request's kind is tested, so an unreadable contract answers 0 even
// for a request that would get no line.
int CFOOnlineBackup::WriteExerciseLine(const ldb_expl_info& row) {
    ldb_security_info contract{};
    if (ReadContract(nullptr, row.lToken, &contract) != 0) return 0;
    if ((m_nExPLMode != 4 && m_nExPLMode != 6) || row.iLatest != 1 || row.cKind != 'E') return 1;
    const CMarketSession& session = gApp.m_MarketSession[kBackupMarket];
    const std::string instrument = BackupText(contract.cInstrumentName);
    const int decimals = gApp.m_Utility.GetSymbolPrecision(BackupText(contract.cSymbol));
    char number[64];
    // The kind letter and the number right-aligned in 13 places make 14 characters: 'E' with 1234
    // is "E", nine blanks, "1234".
    std::snprintf(number, sizeof number, "%c%13.0f", row.cKind, row.dExPLNumber);

    CBackupLine line;
    line.Left(number, 16);
    line.Left(BackupNumber(row.iExerciseChoice), 2);
    line.Left(BackupNumber(row.iState), 2);
    line.Left(instrument, 6);
    line.Left(BackupText(contract.cSymbol), 10);
    line.Bare(BackupDate(contract.lExpiryDate));
    // Both tests are needed: a strike of -1 marks a contract without one, and would otherwise
    // print as a price of -0.01. Such a future gets blanks for strike and option type, so the
    // later columns stay in place.
    const bool future = contract.lStrikePrice == -1 && BackupIsFuture(instrument);
    line.Bare(future ? std::string(9, ' ') : BackupPrice(contract.lStrikePrice / 100.0, 10, decimals, true));
    line.Bare(future ? "  " : BackupText(contract.cOptionType));
    line.Left(BackupText(contract.cSecurityName).substr(0, 25), 25);
    line.Left(BackupNumber(row.iMarketType), 2);
    line.Left(BackupNumber(row.lQuantity), 9);
    line.Left(NilWhenEmpty(BackupText(row.cTMId)), 5);
    const std::string branch = BackupAwaitingLogon()
                                   ? BackupNumber(row.iBranchId)
                                   : (m_pCriteria != nullptr ? BackupText(m_pCriteria->cBranchId) : std::string());
    line.Left(branch, 3);
    // The acting user of an on-behalf session goes before everything; next, a request flagged "CM"
    // shows the session's user; otherwise the request's own user id stands.
    int32_t user = row.iUserId;
    if (session.m_bOnBehalf != 0) user = session.m_nActingUserId;
    else if (BackupText(row.cCMFlag) == "CM") user = session.m_nUserId.Load();
    line.Left(BackupNumber(user), 5);
    line.Bare(BackupNumber(row.iOwner));
    line.Left(BackupText(row.cAccount), 10);
    line.Left(BackupDateTimeOrNil(row.lLogTime), 20);
    line.Bare(BackupText(row.cParticipant));
    line.Left(NilWhenEmpty(BackupText(row.cRemarks)), 30);
    line.Bare(BackupDateTimeOrNil(row.lRequestTime));
    m_arrExPLLines.push_back(line.End());
    return 1;
}

int CFOOnlineBackup::MatchExPLRecord(const ldb_expl_info& row) {
    if (row.iLatest == 0) return 0;
    // With byOwner false the owner code passed here has no effect: "Pro" and "All Client" are
    // decided by comparing the account with the member id.
    if (!ClientMatches(BackupText(row.cAccount), row.iOwner, false)) return 0;
    ldb_security_info contract{};
    if (ReadContract(nullptr, row.lToken, &contract) != 0) return 0;
    if (!ContractMatches(BackupText(contract.cInstrumentName), BackupText(contract.cSymbol),
                         BackupText(contract.cOptionType), contract.lExpiryDate, contract.lStrikePrice))
        return 0;
    // Both ends belong to the window, and it is the log time that counts, not the request time
    // that the line also prints.
    if (row.lLogTime < m_pCriteria->nStartTime || row.lLogTime > m_pCriteria->nEndTime) return 0;
    const BACKUP_CRITERIA& k = *m_pCriteria;
    if (row.cKind == 'E') {
        // A bound of -1 is open. With start 100 and end 200, numbers 100 to 200 pass, both ends
        // included.
        if (k.dExerciseStartNo != -1.0 && k.dExerciseStartNo > row.dExPLNumber) return 0;
        if (k.dExerciseEndNo != -1.0 && k.dExerciseEndNo < row.dExPLNumber) return 0;
        const BACKUP_CATEGORY& exercise = m_Category[kBackupExercise];
        // Choices 1 and 2 each need their own option of the category; any other choice value
        // passes.
        if (row.iExerciseChoice == 1 && exercise.nOptionA == 0) return 0;
        if (row.iExerciseChoice == 2 && exercise.nOptionB == 0) return 0;
    } else if (row.cKind == 'P') {
        if (k.dLiquidationStartNo != -1.0 && k.dLiquidationStartNo > row.dExPLNumber) return 0;
        if (k.dLiquidationEndNo != -1.0 && k.dLiquidationEndNo < row.dExPLNumber) return 0;
    }
    return 1;
}

int CFOOnlineBackup::SelectExercisePL() {
    // The files are emptied before the read, since the flush at the end appends.
    if ((m_nExPLMode == 4 || m_nExPLMode == 6) && !PrepareCategoryFile(kBackupExercise)) return 1;
    if ((m_nExPLMode == 5 || m_nExPLMode == 6) && !PrepareCategoryFile(kBackupLiquidation)) return 1;
    CRazeVuroDB* db = gApp.m_pDB;
    std::vector<ldb_expl_info> rows;
    if (db == nullptr || db->GetExPlInfo(rows) != 0) return 1;
    for (const ldb_expl_info& row : rows) {
        // Mode 4 drops the liquidations, mode 5 drops the exercises, and mode 6 keeps both.
        const bool exercise = row.cKind == 'E' && m_nExPLMode != 5;
        const bool liquidation = row.cKind == 'P' && m_nExPLMode != 4;
        // Leaving here skips the flush, so the lines gathered so far never reach the temporary
        // file. SelectRecords answers the 0 by clearing the mode and setting m_bExPLFailed.
        if ((exercise || liquidation) && row.iLatest == 1 && MatchExPLRecord(row) && WriteExerciseLine(row) == 0)
            return 0;
    }
    FlushExPLLines();
    return 1;
}
