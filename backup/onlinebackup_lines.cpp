// The backup lines of orders and trades: one fixed-column, comma-separated line per row, and the
// per-row step that finds the contract's name and picks the line.
//
// The rows' fields under the names the lines know them by:
//   nRecordStatus iOrderTradeStatus   the field after it  iLatestStatus
//   iMITtype      iTermsFlag          cAON, cDuration, cOrderType  cTermsCharA, B, C
//   lTradeTime    lActivityTime       lAuxDateTime  lFirstEntryTime
//   iColFlag      cCoverUncover is 'V'
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "backup/backuplines.h"
#include "backup/onlinebackup.h"
#include "core/utility.h"
#include "ldb/ldb_order_info.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "session/appsession.h"

namespace {
using namespace backuplines;

// Fields 3 to 8 shared by both lines: instrument, symbol, expiry, strike, option type, name.
template <class Row>
void BackupContractFields(CBackupLine& line, const Row& row, const std::string& name, bool auction, int decimals,
                          int instrumentWidth) {
    const std::string instrument = BackupText(row.cInstrumentName);
    // The order line passes 0 and gets the instrument unpadded; the trade line passes 6 for a
    // padded column.
    if (instrumentWidth > 0) line.Left(instrument, instrumentWidth);
    else line.Bare(instrument);
    line.Left(BackupText(row.cSymbol), 10);
    // An auction row has blanks where the expiry would stand, so that the strike and the fields
    // after it keep their place.
    line.Bare(auction ? std::string(9, ' ') : BackupDate(row.lExpiryDate));
    // A future has no strike or option type. Blanks of the same widths, 11 and 2, replace them;
    // for other rows the strike is in hundredths, so 12550 is written as the price 125.5.
    if (row.lStrikePrice == -1 && BackupIsFuture(instrument)) {
        line.Bare(std::string(11, ' '));
        line.Left("  ", 2);
    } else {
        line.Right(BackupPrice(row.lStrikePrice / 100.0, 11, decimals, true), 11);
        line.Left(BackupText(row.cOptionType), 2);
    }
    line.Left(name, 25);
}

// Builds the whole order line of either market. The row is not const because an auction row's book
// type may be changed on the way; memberId is used just for an auction order written while the
// logon is awaited.
template <class Row>
std::string BackupOrderLineOf(Row& row, const std::string& name, bool auction, const std::string& memberId) {
    const CMarketSession& session = gApp.m_MarketSession[kBackupMarket];
    const bool loggedOff = BackupAwaitingLogon();
    const int decimals = gApp.m_Utility.GetSymbolPrecision(BackupText(row.cSymbol));
    // An auction order with a trigger price is shown as book type 3 whatever type it was stored
    // with. The change is made in the caller's row, after the filters have seen the stored type,
    // and it must come before the book fields and the last field, which all read iBookType.
    if (auction && row.lTriggerPrice != 0) row.iBookType = 3;
    CBackupLine line;
    line.Bare(BackupOrderNumber(row.dOrderNumber));
    line.Bare(BackupNumber(row.iOrderTradeStatus) + " ");
    BackupContractFields(line, row, name, auction, decimals, 0);
    line.Left(BackupNumber(row.iBookType), 2);
    // An empty book name adds no field at all, so the number of fields in a line can differ by
    // one.
    if (const std::string book = BackupBookName(row.iBookType, row.iTermsFlag, auction); !book.empty()) line.Bare(book);
    line.Left(BackupNumber(row.iMarketType), 2);
    std::string user;
    // The order of the cases matters: an on-behalf session's acting user wins in both markets,
    // then a normal order shows its own trader. An auction order shows the session's user, or the
    // criteria's member id while there is no logon.
    if (session.m_bOnBehalf != 0) user = BackupNumber(session.m_nActingUserId);
    else if (!auction) user = BackupNumber(row.iTraderNum);
    else if (!loggedOff) user = BackupNumber(session.m_nUserId.Load());
    else user = memberId;
    line.Left(user, 5);
    line.Left(BackupNumber(loggedOff ? row.iUsrBranchNo : session.GetShared().nBranchNumber), 3);
    line.Bare(BackupNumber(row.iBuySell));
    line.Left(BackupNumber(row.lDisclosedVol), 9);
    line.Left(BackupNumber(row.lDisclosedVolRemaining), 9);
    line.Left(BackupNumber(row.lTotalVolRemaining), 9);
    line.Left(BackupNumber(row.lVolume), 9);
    line.Left(BackupNumber(row.lMinFillQty), 9);
    // Written as its character code, so 'A' becomes 65. The unsigned cast keeps codes above 127
    // from turning negative where char is signed.
    line.Bare(BackupNumber(static_cast<unsigned char>(row.cTermsCharA)));
    line.Left(BackupNumber(row.lVolFilledToday), 9);
    // An order whose cTermsCharC is '1' keeps this fixed 0.01 and its own price is not looked at.
    // For others the hundredths are divided out: an auction price loses its sign, and a normal buy
    // has its sign reversed, so -12550 becomes 125.5.
    double price = 0.01;
    if (row.cTermsCharC != '1') {
        price = row.lPrice / 100.0;
        if (auction) price = std::abs(price);
        else if (row.iBuySell == 1) price = -price;
    }
    line.Bare(BackupPrice(price, 11, decimals, false));
    line.Left(NilWhenEmpty(BackupText(row.cBrokerId)), 5);
    // The two markets differ here: for '1' the auction line holds the code 49, the normal line the
    // character itself.
    line.Bare(auction ? BackupNumber(static_cast<unsigned char>(row.cTermsCharC)) : BackupChar(row.cTermsCharC));
    line.Left(BackupDateTimeOrNil(row.lGoodTillDate), 20);
    line.Bare(BackupChar(row.cTermsCharB));
    line.Bare(BackupNumber(row.iProClient));
    line.Left(BackupText(row.cAccountNumber), 10);
    const std::string participant = BackupText(row.cParticipant);
    // A participant of one blank counts as none, which the plain empty test would not catch.
    line.Left(participant.empty() || participant == " " ? "Nil" : participant, 12);
    line.Bare(row.cOpenClose == 'O' ? "OPEN " : "CLOSE ");
    line.Bare(row.cCoverUncover == 'V' ? "COL    " : "UNCOVER");
    line.Left(BackupDateTimeOrNil(row.lFirstEntryTime), 20);
    line.Left(NilWhenEmpty(BackupText(row.cOERemarks)), 24);
    line.Left(BackupDateTimeOrNil(row.lEntryDateTime), 20);
    // The operator's broker id appears for book type 4. An auction order changed to type 3 above
    // therefore ends in "Nil", even if it was stored as type 4.
    if (row.iBookType == 4) line.Left(BackupText(row.cOpBrokerId), 5);
    else line.Left("Nil", 6);
    return line.End();
}

// Builds the trade line of either market. Unlike the order line it takes trader and branch from
// the row whatever the session's state, and leaves the sign of the price as stored.
template <class Row>
std::string BackupTradeLineOf(const Row& row, const std::string& name, bool auction) {
    const int decimals = gApp.m_Utility.GetSymbolPrecision(BackupText(row.cSymbol));
    CBackupLine line;
    line.Left(BackupNumber(row.lFillNumber), 8);
    line.Bare(BackupNumber(row.iOrderTradeStatus));
    BackupContractFields(line, row, name, auction, decimals, 6);
    line.Bare(BackupNumber(row.iBookType) + " ");
    if (const std::string book = BackupBookName(row.iBookType, row.iTermsFlag, auction); !book.empty()) line.Bare(book);
    line.Bare(BackupNumber(row.iMarketType) + " ");
    line.Left(BackupNumber(row.iTraderNum), 5);
    line.Left(BackupNumber(row.iUsrBranchNo), 3);
    line.Bare(BackupNumber(row.iBuySell));
    line.Left(BackupNumber(row.lFillQty), 9);
    line.Bare(BackupPrice(row.lFillPrice / 100.0, 11, decimals, false));
    line.Bare(BackupNumber(row.iProClient));
    line.Left(BackupText(row.cAccountNumber), 10);
    line.Left(NilWhenEmpty(BackupText(row.cParticipant)), 12);
    line.Bare(row.cOpenClose == 'O' ? "OPEN " : "CLOSE ");
    line.Bare(row.cCoverUncover == 'V' ? "COVER " : "UNCOVER");
    line.Left(BackupDateTimeOrNil(row.lActivityTime), 20);
    line.Left(BackupDateTimeOrNil(row.lLastModified), 20);
    line.Bare(BackupOrderNumber(row.dOrderNumber));
    // The administrator's case comes first, so an administrator sees the row's broker id even for
    // book type 4. Other users see the operator's broker id for type 4 and "Nil" for the rest.
    std::string broker = "Nil";
    if (gApp.m_MarketSession[kBackupMarket].m_nUserType == kUserTypeAdmin) broker = BackupText(row.cBrokerId);
    else if (row.iBookType == 4) broker = BackupText(row.cOpBrokerId);
    line.Left(broker, 5);
    line.Left(BackupDateTimeOrNil(row.lFirstEntryTime), 20);
    return line.End();
}

}  // namespace

// Works on a copy because the line builder takes a row it may change, while this one is const.
void CFOOnlineBackup::WriteOrderLine(const ldb_order_info& row, const std::string& contractName) {
    ldb_order_info copy = row;
    m_arrOrderLines.push_back(BackupOrderLineOf(copy, contractName, false, CriteriaMember()));
}

// Hands over the caller's own row, so its iBookType may be 3 afterwards.
void CFOOnlineBackup::WriteAuctionOrderLine(ldb_auction_order_info& row, const std::string& contractName) {
    m_arrOrderLines.push_back(BackupOrderLineOf(row, contractName, true, CriteriaMember()));
}

void CFOOnlineBackup::WriteTradeLine(const ldb_order_info& row, const std::string& contractName) {
    m_arrTradeLines.push_back(BackupTradeLineOf(row, contractName, false));
}

void CFOOnlineBackup::WriteAuctionTradeLine(const ldb_auction_order_info& row, const std::string& contractName) {
    m_arrTradeLines.push_back(BackupTradeLineOf(row, contractName, true));
}

// Empty when the run has no criteria, so the line builders can be used without them.
std::string CFOOnlineBackup::CriteriaMember() const {
    return m_pCriteria != nullptr ? BackupText(m_pCriteria->cMemberId) : std::string();
}

// Looks up the contract's name, then adds a line to the order or the trade list. It relies on
// m_bOrderMatch and m_bTradeMatch as the filters left them for this same row, so the filter must
// run directly before it for each row.
template <class Row>
int CFOOnlineBackup::OrderTradeStep(Row& row, bool auction) {
    const ldb_contract_key key =
        BackupContractKey(BackupText(row.cInstrumentName), BackupText(row.cSymbol), auction ? "GS" : "XX",
                          row.lExpiryDate, row.lStrikePrice, BackupText(row.cOptionType),
                          BackupIsFuture(BackupText(row.cInstrumentName)));
    std::string name;
    // The name comes first: a row whose contract cannot be found answers 0 and leaves both lists
    // untouched.
    if (ContractNameOf(key, &name) != 0) return 0;
    const int status = row.iOrderTradeStatus;
    const int mode = m_nOrderTradeMode;
    // Mode 1 is orders, 2 trades, 3 both. A status up to 8 is an order and one from 11 a trade, so
    // a row gives one line at most, and statuses 9 and 10 give none.
    if ((mode == 1 || mode == 3) && status <= 8 && m_bOrderMatch != 0) {
        // Chosen at compile time, as each writer accepts just its own row type. The normal
        // market's writers are virtual and may be overridden.
        if constexpr (std::is_same_v<Row, ldb_order_info>) WriteOrderLine(row, name);
        else WriteAuctionOrderLine(row, name);
    }
    if ((mode == 2 || mode == 3) && status >= 11 && m_bTradeMatch == 1) {
        if constexpr (std::is_same_v<Row, ldb_order_info>) WriteTradeLine(row, name);
        else WriteAuctionTradeLine(row, name);
    }
    return 1;
}

int CFOOnlineBackup::BackupOrderTrade(const ldb_order_info& row) {
    ldb_order_info copy = row;
    return OrderTradeStep(copy, false);
}

int CFOOnlineBackup::BackupAuctionOrderTrade(ldb_auction_order_info& row) { return OrderTradeStep(row, true); }
