// Which of the dealer's records go into a backup run: the order and trade selection of both
// markets with its filters. The filters stop at their first failing step.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "backup/onlinebackup.h"
#include "core/utility.h"
#include "ldb/ldb_order_info.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "session/appsession.h"

namespace {

// Statuses 9 and 10 fall between the two tests and are neither order nor trade.
bool BackupIsOrder(int status) { return status <= 8; }
bool BackupIsTrade(int status) { return status >= 11; }

// The first L characters of the session's member id equal the account of length L (an empty
// account matches).
bool AccountIsMember(const std::string& account) {
    // For member "ABC12" the account "ABC" matches, while "ABC123" does not because it is longer
    // than the member id.
    const std::string& member = gApp.m_MarketSession[kBackupMarket].m_strMember;
    return member.compare(0, account.size(), account) == 0 && account.size() <= member.size();
}

}  // namespace

// Three words in the criteria are special and case matters: "All" takes every account, "Pro" the
// dealer's own, "All Client" the rest. Any other text must equal the account. With byOwner the
// row's code decides (2 for Pro, 1 for client); without it the account is compared with the member
// id.
int CFOOnlineBackup::ClientMatches(const std::string& account, int proClient, bool byOwner) const {
    const std::string wanted = BackupText(m_pCriteria->cClientAc);
    if (wanted == "All") return 1;
    if (wanted == "Pro") return byOwner ? proClient == 2 : AccountIsMember(account);
    if (wanted == "All Client") return byOwner ? proClient == 1 : !AccountIsMember(account);
    return std::strcoll(account.c_str(), wanted.c_str()) == 0;
}

int32_t CFOOnlineBackup::CriteriaExpiry() const {
    const std::string text = BackupText(m_pCriteria->cExpiryDate);
    if (text.empty()) return -1;
    // The time of day is added because ContractMatches compares for equality with the contract's
    // expiry in seconds; a bare date would not meet it.
    return CUtility::AddExpiryTimeOfDay(
        CUtility::DateTimeTextToSeconds(nullptr, nullptr, nullptr, text.c_str(), nullptr, nullptr, nullptr, nullptr));
}

// An empty text gives -1, no restriction. Text that holds no number is read as 0 and then asks for
// a strike of 0.
int32_t CFOOnlineBackup::CriteriaStrike() const {
    const std::string text = BackupText(m_pCriteria->cStrikePrice);
    if (text.empty()) return -1;
    // Rounded to the hundredth: "2.3" is 230, never 229 through the binary fraction.
    return static_cast<int32_t>(std::llround(std::strtod(text.c_str(), nullptr) * 100.0));
}

// Tests a contract against the criteria. "ALL" lifts the restriction on instrument or option type,
// as "XX" does for the type; an empty symbol, or -1 for expiry or strike, lifts theirs. Orders,
// trades and exercise requests of both kinds share this rule.
int CFOOnlineBackup::ContractMatches(const std::string& instrument, const std::string& symbol,
                                     const std::string& optionType, int32_t expiry, int32_t strike) const {
    const std::string wantedInstrument = BackupText(m_pCriteria->cInstrument);
    const std::string wantedSymbol = BackupText(m_pCriteria->cSymbol);
    const std::string wantedType = BackupText(m_pCriteria->cOptionType);
    if (wantedInstrument != "ALL" && instrument != wantedInstrument) return 0;
    if (!wantedSymbol.empty() && symbol != wantedSymbol) return 0;
    if (wantedType != "ALL" && wantedType != "XX" && optionType != wantedType) return 0;
    if (const int32_t e = CriteriaExpiry(); e != -1 && e != expiry) return 0;
    if (const int32_t s = CriteriaStrike(); s != -1 && s != strike) return 0;
    return 1;
}

// Besides its answer this sets the three match flags, which OrderTradeStep reads to pick the line.
// They are cleared first, so nothing is carried over from the row before.
template <class Row>
int CFOOnlineBackup::SideAndOpenClose(const Row& row) {
    m_bOrderMatch = m_bTradeMatch = m_bGiveUpMatch = 0;
    const BACKUP_CATEGORY& order = m_Category[kBackupOrder];
    const BACKUP_CATEGORY& trade = m_Category[kBackupTrade];
    // A choice's flags: which categories want it.
    auto take = [&](int32_t BACKUP_CATEGORY::*choice) {
        // The answer is 1 even when neither category wants this exact choice. If just nCloseBuy is
        // chosen, an opening buy passes with all flags 0, and OrderTradeStep then writes no line
        // for it.
        if (order.*choice != 0) m_bOrderMatch = 1;
        if (trade.*choice != 0) {
            m_bTradeMatch = 1;
            if (trade.nOptionA != 0) m_bGiveUpMatch = 1;
        }
        return 1;
    };
    // The choices of both categories are pooled here; which of them wants the row is settled in
    // take.
    const bool buys = order.nOpenBuy || order.nCloseBuy || trade.nOpenBuy || trade.nCloseBuy;
    const bool sells = order.nOpenSell || order.nCloseSell || trade.nOpenSell || trade.nCloseSell;
    if (buys && row.iBuySell == 1) {
        if (row.cOpenClose == 'O') return take(&BACKUP_CATEGORY::nOpenBuy);
        if (row.cOpenClose == 'C') return take(&BACKUP_CATEGORY::nCloseBuy);
    }
    if (sells && row.iBuySell == 2) {
        if (row.cOpenClose == 'O') return take(&BACKUP_CATEGORY::nOpenSell);
        if (row.cOpenClose == 'C') return take(&BACKUP_CATEGORY::nCloseSell);
    }
    return 0;
}

template <class Row>
int CFOOnlineBackup::TimeWindow(const Row& row) const {
    const int status = row.iOrderTradeStatus;
    // An order is placed by its entry time and a trade by its activity time. Both ends of the
    // window belong to it, and a row that is neither passes.
    const int32_t at = BackupIsOrder(status) ? row.lEntryDateTime : BackupIsTrade(status) ? row.lActivityTime : 0;
    if (!BackupIsOrder(status) && !BackupIsTrade(status)) return 1;
    return m_pCriteria->nStartTime <= at && at <= m_pCriteria->nEndTime ? 1 : 0;
}

template <class Row>
int CFOOnlineBackup::NumberRange(const Row& row) const {
    auto anySide = [](const BACKUP_CATEGORY& c) { return c.nOpenBuy || c.nCloseBuy || c.nOpenSell || c.nCloseSell; };
    const BACKUP_CRITERIA& k = *m_pCriteria;
    // The order number bounds apply to trades as well once any side is chosen for orders. With a
    // start of 500, a trade of order 400 is rejected even if its fill number is in range. A bound
    // of -1 is open.
    if (anySide(m_Category[kBackupOrder])) {
        if (k.dOrderStartNo != -1.0 && k.dOrderStartNo > row.dOrderNumber) return 0;
        if (k.dOrderEndNo != -1.0 && k.dOrderEndNo < row.dOrderNumber) return 0;
    }
    if (BackupIsTrade(row.iOrderTradeStatus) && anySide(m_Category[kBackupTrade])) {
        if (k.nTradeStartNo != -1 && k.nTradeStartNo > row.lFillNumber) return 0;
        if (k.nTradeEndNo != -1 && k.nTradeEndNo < row.lFillNumber) return 0;
    }
    return 1;
}

template <class Row>
int CFOOnlineBackup::OrderTradeRecordMatches(Row& row, int bookType) {
    // Must come before the comparison with the participant below, where trailing blanks would make
    // equal ids differ. The cut stays in the row, so the lines print the trimmed id too.
    CUtility::TrimRight(row.cBrokerId);
    const int status = row.iOrderTradeStatus;
    // Rows that are no longer the latest are dropped, except those with status 14, 15 or 16.
    if (row.iLatestStatus == 0 && status != 14 && status != 15 && status != 16) return 0;
    // An administrator's rows are told apart by their PRO/CLI code instead of by the session's
    // member id.
    const bool admin = gApp.m_MarketSession[kBackupMarket].m_nUserType == kUserTypeAdmin;
    if (!ClientMatches(BackupText(row.cAccountNumber), row.iProClient, admin)) return 0;
    if (!ContractMatches(BackupText(row.cInstrumentName), BackupText(row.cSymbol), BackupText(row.cOptionType),
                         row.lExpiryDate, row.lStrikePrice))
        return 0;
    const BACKUP_CATEGORY& trade = m_Category[kBackupTrade];
    // Applies to trades when nOptionA is set; orders skip it. The condition describes a rejection:
    // with a participant in the criteria the row's must equal it, and without one the row is
    // dropped when its participant is its own broker. With nOptionB set as well, status 17 alone
    // remains.
    if (BackupIsTrade(status) && trade.nOptionA != 0) {
        const std::string participant = BackupText(m_pCriteria->cParticipant);
        const std::string own = BackupText(row.cParticipant);
        if (!participant.empty() ? std::strcoll(own.c_str(), participant.c_str()) != 0
                                 : own == BackupText(row.cBrokerId))
            return 0;
        if (trade.nOptionB != 0 && status != 17) return 0;
    }
    // The normal market's filters are the writer's overridable ones.
    if constexpr (std::is_same_v<Row, ldb_order_info>) {
        // The side test has to stay in this chain, as it also sets the flags for the line step. If
        // a later test rejects the row, the flags remain set but the row is not written.
        if (!MatchSideAndOpenClose(row) || !MatchBookType(row, 0, bookType) || !MatchTimeWindow(row) ||
            !MatchNumberRange(row))
            return 0;
    } else {
        if (!SideAndOpenClose(row)) return 0;
        // Book type 0 asks for all books. Here the stored type is compared, before the order line
        // may change it to 3.
        if (bookType != 0 && row.iBookType != bookType) return 0;
        if (!TimeWindow(row) || !NumberRange(row)) return 0;
    }
    if (gApp.IsAdminLoggedOn()) {
        // The trimming is done in the dialog's criteria themselves. atoi reads a text without a
        // number as 0, so an empty id matches a row whose number is 0.
        CUtility::TrimLeft(m_pCriteria->cUserId);
        CUtility::TrimRight(m_pCriteria->cUserId);
        CUtility::TrimLeft(m_pCriteria->cBranchId);
        CUtility::TrimRight(m_pCriteria->cBranchId);
        if (std::atoi(m_pCriteria->cUserId) != row.iTraderNum || std::atoi(m_pCriteria->cBranchId) != row.iUsrBranchNo)
            return 0;
    }
    return 1;
}

int CFOOnlineBackup::MatchSideAndOpenClose(ldb_order_info row) { return SideAndOpenClose(row); }
int CFOOnlineBackup::MatchTimeWindow(const ldb_order_info& row) { return TimeWindow(row); }
int CFOOnlineBackup::MatchNumberRange(const ldb_order_info& row) { return NumberRange(row); }

int CFOOnlineBackup::MatchOrderTradeRecord(ldb_order_info& row, int bookType) {
    return OrderTradeRecordMatches(row, bookType);
}

int CFOOnlineBackup::MatchAuctionOrderTradeRecord(ldb_auction_order_info& row, int bookType) {
    return OrderTradeRecordMatches(row, bookType);
}

// Runs the selections the modes ask for and answers 1 in each case. What went wrong is left in
// m_bSelectFailed and m_bExPLFailed, which have to be read afterwards.
int CFOOnlineBackup::SelectRecords() {
    if (m_pCriteria == nullptr) return 1;
    const int bookType = m_pCriteria->nBookType;
    if (m_nOrderTradeMode != 0) SelectOrdersAndTrades(bookType);
    if (m_bSpread != 0) SelectSpreads(bookType);
    // Clearing the mode takes exercise and liquidation out of the rest of the run, while orders,
    // trades and spreads already selected go on.
    if (m_nExPLMode != 0 && SelectExercisePL() == 0) {
        m_nExPLMode = 0;
        m_bExPLFailed = 1;
    }
    return 1;
}

// Empties the temporary files once, then appends the normal market's lines and after them the
// auction market's.
int CFOOnlineBackup::SelectOrdersAndTrades(int bookType) {
    const int mode = m_nOrderTradeMode;
    // A selection that cannot be made is never "no rows": the run's window is not taken.
    m_bSelectFailed = 1;
    if ((mode == 1 || mode == 3) && !PrepareCategoryFile(kBackupOrder)) return 0;
    if ((mode == 2 || mode == 3) && !PrepareCategoryFile(kBackupTrade)) return 0;
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return 0;
    m_bSelectFailed = 0;
    // Mode 1 drops trades and mode 2 drops orders. This cheap test spares unwanted rows the full
    // filter.
    auto wanted = [mode](int status) {
        return (BackupIsOrder(status) && mode != 2) || (BackupIsTrade(status) && mode != 1);
    };
    if (m_cMarketType == 'X' || m_cMarketType == 'N') {
        LdbOrderList rows;
        const int read = db->GetOrderTradeInfo(rows, kBackupMarket);
        if (read == 0) {
            for (auto& row : rows)
                if (row && wanted(row->iOrderTradeStatus) && MatchOrderTradeRecord(*row, bookType))
                    BackupOrderTrade(*row);
            // The flush keeps the lists, which is why the auction part clears them before adding
            // its own; otherwise the normal lines would be appended twice.
            FlushOrderTradeLines();
        } else if (read == LDB_LOCKFAIL) {
            m_bSelectFailed = 1;
        }
    }
    // Market 'X' passes this test and the one above, so it takes both markets in turn.
    if (m_cMarketType == 'X' || m_cMarketType == 'A') {
        LdbAuctionOrderList rows;
        const int read = db->GetAuctionOrderTradeInfo(rows, kBackupMarket);
        if (read == 0) {
            // The normal market's lines are in the temporary files already.
            m_arrOrderLines.clear();
            m_arrTradeLines.clear();
            for (auto& row : rows)
                if (row && wanted(row->iOrderTradeStatus) && MatchAuctionOrderTradeRecord(*row, bookType))
                    BackupAuctionOrderTrade(*row);
            FlushOrderTradeLines();
        } else if (read == LDB_LOCKFAIL) {
            m_bSelectFailed = 1;
        }
    }
    return 1;
}
