// Spread, two-leg and three-leg orders in the backup: their selection, filter, per-row step and
// line. The rows' fields under the names the line knows them by:
//   iSpdKind iOrderType   lTriggerPrice leg 1's lTrigger   lPriceDiff lSpreadPrice
//   iUsrBranchNo iBranchNo   cAON, cDuration cTermsCharA, B   cOERemarks cRemarks
//   iColFlag leg 1's cCoverUncover is 'V'
#include <cmath>
#include <cstring>

#include "backup/backuplines.h"
#include "backup/onlinebackup.h"
#include "ldb/razevurodb.h"
#include "ldb/storekeys.h"
#include "session/appsession.h"

using namespace backuplines;

namespace {

// A "%c" field: a NUL or a blank is written as "0".
std::string SpreadCode(char c) { return c == '\0' || c == ' ' ? "0" : std::string(1, c); }

// The names bring their own trailing blank because the caller hands them to Bare without a width;
// a code outside 1 to 4 yields an empty text.
std::string SpreadBookName(int book) {
    switch (book) {
    case 1: return "RL ";
    case 2: return "ST ";
    case 3: return "SL ";
    case 4: return "NT ";
    default: return "";
    }
}

// Instrument, symbol, expiry, strike, option type and contract name of a leg.
void SpreadLegContract(CBackupLine& line, const SPD_LEG& leg, const std::string& name) {
    const std::string instrument = BackupText(leg.cInstrumentName);
    const int decimals = gApp.m_Utility.GetSymbolPrecision(BackupText(leg.cSymbol));
    line.Left(instrument, 6);
    line.Left(BackupText(leg.cSymbol), 10);
    line.Bare(BackupDate(leg.lExpiryDate));
    // A strike of -1 on a future stands for no strike. The blanks written instead, 11 and 2, equal
    // the widths of the strike and option type below, so the contract name starts in the same
    // column for both kinds of leg.
    if (leg.lStrikePrice == -1 && BackupIsFuture(instrument)) {
        line.Bare(std::string(11, ' '));
        line.Left("  ", 2);
    } else {
        line.Right(BackupPrice(leg.lStrikePrice / 100.0, 11, decimals, true), 11);
        line.Left(BackupText(leg.cOptionType), 2);
    }
    line.Left(name, 25);
}

// The sign is dropped: a stored -1250 and a stored 1250 both go to the formatting as 12.5, since
// prices are held in hundredths.
std::string SpreadLegPrice(const SPD_LEG& leg) {
    const int decimals = gApp.m_Utility.GetSymbolPrecision(BackupText(leg.cSymbol));
    return BackupPrice(std::abs(leg.lPrice / 100.0), 11, decimals, true);
}

void SpreadQuantities(CBackupLine& line, const SPD_LEG& leg) {
    for (int i = 0; i < 4; ++i) line.Left(BackupNumber(leg.lQuantities[i]), 9);
}

}  // namespace

// Puts one line together in a fixed field order and leaves it in m_arrSpreadLines. The row is
// taken by value because its book type may be replaced below. names[2] is read for kind 3 alone
// and may be empty otherwise.
void CFOOnlineBackup::WriteSpreadOrderLine(ldb_spd_order_info row, const std::string (&names)[3]) {
    const CMarketSession& session = gApp.m_MarketSession[kBackupMarket];
    const bool loggedOff = BackupAwaitingLogon();
    const SPD_LEG legs[3] = {GetSpreadLeg(row, 0), GetSpreadLeg(row, 1), GetSpreadLeg(row, 2)};
    const int kind = row.iOrderType;
    // A trigger on leg 1 makes the line show book type 3 and the name "SL ", whatever the record
    // held. In SelectSpreads the filter has already compared the stored type by then.
    if (legs[0].lTrigger != 0) row.iBookType = 3;
    std::string user;
    // An on-behalf session writes its acting user, even while a logon is awaited. Next in rank is
    // the session's own user, and without a logon the text of CriteriaMember is used.
    if (session.m_bOnBehalf != 0) user = BackupNumber(session.m_nActingUserId);
    else if (!loggedOff) user = BackupNumber(session.m_nUserId.Load());
    else user = CriteriaMember();
    const std::string branch = !loggedOff ? BackupNumber(row.iBranchNo)
                                          : (m_pCriteria != nullptr ? BackupText(m_pCriteria->cBranchId) : "");
    const std::string cover = legs[0].cCoverUncover == 'V' ? "COL    " : "UNCOVER";

    CBackupLine line;
    line.Left(BackupNumber(kind), 2);
    line.Left(BackupOrderNumber(row.dOrderNumber), 16);
    line.Left(BackupNumber(row.iOrderTradeStatus), 2);
    SpreadLegContract(line, legs[0], names[0]);
    line.Left(BackupNumber(row.iBookType), 2);
    line.Bare(SpreadBookName(row.iBookType));
    line.Left(BackupNumber(row.iMarketType), 2);
    line.Left(user, 5);
    line.Left(branch, 3);
    line.Bare(BackupNumber(legs[0].iBuySell));
    SpreadQuantities(line, legs[0]);
    line.Left(BackupNumber(legs[0].lMinFill), 9);
    line.Bare(row.cTermsCharA == '\0' ? "0" : std::string(1, row.cTermsCharA));
    // Kind 1 leaves out both legs' prices and leg 2's quantities; the price difference takes leg
    // 2's price place, so whoever reads a line must look at its kind first.
    if (kind != 1) line.Left(SpreadLegPrice(legs[0]), 13);
    line.Left(NilWhenEmpty(SpreadBrokerId(row)), 5);
    line.Bare(SpreadCode(legs[0].cOrderType));
    line.Bare(SpreadCode(row.cTermsCharB));
    line.Bare(BackupNumber(row.iProClient));
    line.Left(SpreadAccount(row), 10);
    line.Left(NilWhenEmpty(BackupText(row.cParticipant)), 12);
    line.Bare(legs[0].cOpenClose == 'O' ? "OPEN " : "CLOSE");
    line.Bare(cover);
    line.Left(BackupDateTimeOrNil(row.lLastModified), 20);
    line.Left(NilWhenEmpty(BackupText(row.cRemarks)), 24);
    line.Bare(BackupDateTimeOrNil(row.lEntryDateTime));

    SpreadLegContract(line, legs[1], names[1]);
    line.Left(user, 5);
    line.Bare(BackupNumber(legs[1].iBuySell));
    if (kind != 1) SpreadQuantities(line, legs[1]);
    line.Left(BackupNumber(legs[1].lMinFill), 9);
    if (kind != 1) {
        line.Left(SpreadLegPrice(legs[1]), 13);
    } else {
        const int decimals = gApp.m_Utility.GetSymbolPrecision(BackupText(legs[1].cSymbol));
        // The stored difference is turned round when leg 2 has buy/sell code 1: 250 then becomes
        // -2.5, and with another code it stays 2.5. Unlike SpreadLegPrice, this keeps the sign.
        const double difference = (legs[1].iBuySell == 1 ? -row.lSpreadPrice : row.lSpreadPrice) / 100.0;
        line.Bare(BackupPrice(difference, 11, decimals, false));
    }
    line.Bare(SpreadCode(legs[1].cOrderType));
    line.Left(legs[1].cOpenClose == 'O' ? "OPEN " : "CLOSE", 5);
    line.Left(cover, 7);
    if (kind == 3) {
        SpreadLegContract(line, legs[2], names[2]);
        line.Bare(BackupNumber(legs[2].iBuySell));
        SpreadQuantities(line, legs[2]);
        line.Left(BackupNumber(legs[2].lMinFill), 9);
        line.Left(SpreadLegPrice(legs[2]), 13);
        line.Bare(SpreadCode(legs[2].cOrderType));
        line.Left(legs[2].cOpenClose == 'O' ? "OPEN " : "CLOSE", 5);
        line.Bare(legs[2].cCoverUncover == 'V' ? "COVER  " : "UNCOVER");
    }
    m_arrSpreadLines.push_back(line.End());
}

// Returns 0 when a leg's contract name cannot be had, which makes SelectSpreads give up, and 1
// otherwise, also for a status above 8 that gets no line. The names are gathered first, so a
// failed lookup adds nothing for the row.
int CFOOnlineBackup::BackupSpreadOrder(const ldb_spd_order_info& row) {
    std::string names[3];
    const int legCount = row.iOrderType == 3 ? 3 : 2;
    for (int i = 0; i < legCount; ++i) {
        const SPD_LEG leg = GetSpreadLeg(row, i);
        // The third leg is a future by its strike, the first two by their instrument.
        const bool future = i < 2 ? BackupIsFuture(BackupText(leg.cInstrumentName)) : leg.lStrikePrice == -1;
        const ldb_contract_key key =
            BackupContractKey(BackupText(leg.cInstrumentName), BackupText(leg.cSymbol), "XX", leg.lExpiryDate,
                              leg.lStrikePrice, BackupText(leg.cOptionType), future);
        // A lookup refused on its lock fails the row as an absent leg does: no line carries
        // another leg's name.
        if (ContractNameOf(key, &names[i]) != 0) return 0;
    }
    if (row.iOrderTradeStatus <= 8) WriteSpreadOrderLine(row, names);
    return 1;
}

// Returns 1 for a row that meets the criteria; m_pCriteria must be set. The contract tests are
// independent of one another: a wanted instrument found on leg 1 and a wanted symbol found on leg
// 2 together let the order through.
int CFOOnlineBackup::MatchSpreadRecord(const ldb_spd_order_info& row, int marketType, int bookType) {
    const int status = row.iOrderTradeStatus;
    if (row.iLatestStatus == 0 && status != 14) return 0;
    if (!ClientMatches(SpreadAccount(row), row.iProClient, false)) return 0;
    const std::string wantedInstrument = BackupText(m_pCriteria->cInstrument);
    const std::string wantedSymbol = BackupText(m_pCriteria->cSymbol);
    const std::string wantedType = BackupText(m_pCriteria->cOptionType);
    const int32_t expiry = CriteriaExpiry();
    const int32_t strike = CriteriaStrike();
    // An open criterion starts as met: "ALL" for the instrument, an empty symbol, -1 for expiry
    // and strike.
    bool instrument = wantedInstrument == "ALL", symbol = wantedSymbol.empty();
    bool type = std::string("ALL").compare(0, wantedType.size(), wantedType) == 0 || wantedType.compare(0, 2, "XX") == 0;
    bool expiryFound = expiry == -1, strikeFound = strike == -1;
    for (int i = 0; i < 3; ++i) {
        const SPD_LEG leg = GetSpreadLeg(row, i);
        const std::string legInstrument = BackupText(leg.cInstrumentName);
        const std::string legSymbol = BackupText(leg.cSymbol);
        const std::string legType = BackupText(leg.cOptionType);
        instrument = instrument || legInstrument.compare(0, wantedInstrument.size(), wantedInstrument) == 0;
        // Texts are compared over the wanted length, so "NIF" also takes a leg in "NIFTY"; expiry
        // and strike must be equal.
        symbol = symbol || legSymbol.compare(0, wantedSymbol.size(), wantedSymbol) == 0;
        type = type || legType.compare(0, wantedType.size(), wantedType) == 0;
        expiryFound = expiryFound || leg.lExpiryDate == expiry;
        strikeFound = strikeFound || leg.lStrikePrice == strike;
    }
    if (!instrument || !symbol || !type || !expiryFound || !strikeFound) return 0;
    // Zero accepts any market type; otherwise the record's code must be one higher, so a wanted 1
    // asks for 2.
    if (marketType != 0 && row.iMarketType != marketType + 1) return 0;
    if (bookType != 0 && row.iBookType != bookType) return 0;
    if (status <= 8 && (row.lEntryDateTime < m_pCriteria->nStartTime || row.lEntryDateTime > m_pCriteria->nEndTime))
        return 0;
    // -1.0 switches a number limit off. A row whose number equals a limit is still taken, as is
    // one entered at either end of the time window.
    if (m_pCriteria->dSpreadStartNo != -1.0 && m_pCriteria->dSpreadStartNo > row.dOrderNumber) return 0;
    if (m_pCriteria->dSpreadEndNo != -1.0 && m_pCriteria->dSpreadEndNo < row.dOrderNumber) return 0;
    return 1;
}

int CFOOnlineBackup::SelectSpreads(int bookType) {
    if (!PrepareCategoryFile(kBackupSpread)) return 0;
    CRazeVuroDB* db = gApp.m_pDB;
    LdbSpreadOrderList rows;
    if (db == nullptr || db->GetSpreadInfo(rows) != 0) return 0;
    for (const auto& row : rows) {
        if (!row || row->iOrderTradeStatus > 8 || !MatchSpreadRecord(*row, 0, bookType)) continue;
        // A leg missing from the master abandons the spread file of this run.
        if (BackupSpreadOrder(*row) == 0) return 0;
    }
    // The lines have waited in memory until now; a row that fails above returns before this flush.
    FlushSpreadLines();
    return 1;
}
