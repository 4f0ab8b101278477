/*
 * Finds a derivatives trade, checks a change or cancellation of it and passes the request to the
 * host order helper. A fetch looks in the stored order rows, then in the auction rows, and last
 * asks the host, whose answer arrives later through the base class. Validation compares the
 * prepared record with m_Fetched, copies it into m_Trade and, in a full check, loads m_Security
 * before the quantity rules read it. Sending takes m_Trade and m_Fetched as they stand, so the
 * order of calls is fetch, validate, send.
 */
#include "trades/tradefo.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/utility.h"
#include "ldb/ldb_order_info.h"
#include "ldb/rdmdb.h"
#include "ldb/razevurodb.h"
#include "ldb/securityfields.h"
#include "orders/othosthelperfo.h"
#include "session/appsession.h"

namespace {

constexpr int kTradeMarketCO = 1;
constexpr int16_t kTradeModify = 1;
constexpr int16_t kTradeCancel = 2;
constexpr int16_t kTradeUserDealer = 0;
constexpr int16_t kTradeUserCorporateManager = 4;
constexpr int16_t kTradeUserBranchManager = 5;
constexpr int16_t kTradeMemberTypeTM = 4;
constexpr int16_t kTradeCancelledStatus = 13;
constexpr int16_t kTradeOddLotBook = 5;
constexpr int kTradeIdsInquiryUser = 8600;

// Field codes of the pending error.
enum TradeField : int32_t {
    // The participant, participant status and account codes are those of the buy side; the sell
    // side is reported as the code plus one. 83, 85 and 90 are therefore taken and must not be
    // given to another field.
    kTradeFieldContract = 2, kTradeFieldMarket = 3, kTradeFieldQuantity = 8, kTradeFieldRetrieving = 71,
    kTradeFieldBuyParticipant = 82, kTradeFieldBuyParticipantStatus = 84, kTradeFieldUnchanged = 86,
    kTradeFieldBuyAccount = 89, kTradeFieldNumber = 91, kTradeFieldComms = 92, kTradeFieldCancelled = 93,
    kTradeFieldOtherMember = 94, kTradeFieldZeroNumber = 95, kTradeFieldLot = 96, kTradeFieldOddLot = 97,
    kTradeFieldCapital = 98, kTradeFieldAboveTraded = 99, kTradeFieldMinimumLot = 101,
};

// A field filled to its full width may have no terminator, so the length is bounded by the width.
std::string TradeText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }
template <size_t N>
std::string TradeText(const char (&field)[N]) {
    return TradeText(field, N);
}

std::string TradeTrimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

// Copies at most width characters of text into the field and ends it there.
template <size_t N>
void TradePut(char (&field)[N], const std::string& text, size_t width = N - 1) {
    // Clearing the whole field first removes the tail of a longer old value, and the N - 1 limit
    // keeps the last byte zero. A text longer than the width is cut without notice.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min({text.size(), width, N - 1}));
}

template <size_t N>
void TradeTrimField(char (&field)[N]) {
    // The text is copied out into a string before TradePut clears the field, which is why a field
    // can be its own source.
    TradePut(field, TradeTrimmed(TradeText(field)));
}

CMarketSession& TradeSession() { return gApp.m_MarketSession[kTradeMarketCO]; }
std::string TradeOwnBroker() { return TradeTrimmed(TradeSession().GetShared().strBrokerId); }
int16_t TradeMemberType() { return TradeSession().MemberType(); }
int16_t TradeUserType() { return TradeSession().m_nUserType; }

bool TradeSameIgnoringCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string TradeFormat(double value, int precision, BOOL force7) {
    std::string format;
    BuildFloatFormat(format, -1, precision, force7);
    char text[64];
    std::snprintf(text, sizeof text, format.c_str(), value);
    return text;
}

// Reading stops at the first character that is not a digit, so "100 " gives 100 and an empty text
// gives 0.
int64_t TradeQuantityOf(const char* text) { return std::atoll(text); }

// One row's side into the record: account, participant, flags and, where the row has one, PAN.
template <typename Row>
void ApplyTradeSide(ORDER_INFO* r, const Row& row) {
    // The buy side goes into the record's primary fields and the sell side into the opposite ones.
    // Only one half is written per row, so a two-sided trade needs a call for each row, and a side
    // other than 1 or 2 changes nothing.
    if (row.iBuySell == 1) {
        r->cOpenClose = row.cOpenClose;
        r->cCoverUncover = row.cCoverUncover;
        TradePut(r->cAccountNumber, TradeText(row.cAccountNumber), 10);
        TradePut(r->cTradeParticipant1, TradeText(row.cParticipant), 12);
    } else if (row.iBuySell == 2) {
        r->cTradeChar1 = row.cOpenClose;
        r->cTradeChar2 = row.cCoverUncover;
        TradePut(r->cOpAccountNumber, TradeText(row.cAccountNumber), 10);
        TradePut(r->cTradeParticipant2, TradeText(row.cParticipant), 12);
    }
    // The test is made at compile time, so a row type without a PAN field still compiles; for such
    // rows the record's PANs stay as they were.
    if constexpr (std::is_same_v<Row, ldb_order_info>) {
        if (row.iBuySell == 1) TradePut(r->cTradePan1, TradeText(row.cPAN), 10);
        if (row.iBuySell == 2) TradePut(r->cTradePan2, TradeText(row.cPAN), 10);
    }
}

// The trade's details from its first row.
template <typename Row>
void FillTradeDetails(ORDER_INFO* r, const Row& row) {
    const std::string symbol = TradeText(row.cSymbol);
    const int precision = gApp.m_Utility.GetSymbolPrecision(symbol);
    TradePut(r->cQuantity, std::to_string(row.lFillQty));
    TradePut(r->cVolume, std::to_string(row.lFillQty));
    r->lTradeQuantity = row.lFillQty;
    r->lTradePrice = row.lFillPrice;
    r->lTradeNumber = row.lFillNumber;
    // Stored prices are whole hundredths: 12345 is formatted from the value 123.45.
    TradePut(r->cPrice, TradeFormat(row.lFillPrice / 100.0, precision, TRUE));
    // cTradeText1 is always the buying broker and cTradeText2 the selling one. A row names its own
    // broker and the opposite one, so a sell row has to be read crosswise.
    if (row.iBuySell == 2) {
        TradePut(r->cTradeText2, TradeText(row.cBrokerId), 5);
        TradePut(r->cTradeText1, TradeText(row.cOpBrokerId), 5);
    } else {
        TradePut(r->cTradeText1, TradeText(row.cBrokerId), 5);
        TradePut(r->cTradeText2, TradeText(row.cOpBrokerId), 5);
    }
    ApplyTradeSide(r, row);
    std::memcpy(r->cInstrumentName, row.cInstrumentName, sizeof r->cInstrumentName);
    // The copy takes the field's full width, so the last byte is forced to zero in case the stored
    // name has no terminator.
    r->cInstrumentName[sizeof r->cInstrumentName - 1] = '\0';
    std::memcpy(r->cSymbol, row.cSymbol, sizeof r->cSymbol);
    r->cSymbol[sizeof r->cSymbol - 1] = '\0';
    char date[16] = {};
    CUtility::FormatDateTime(row.lExpiryDate, date, nullptr);
    TradePut(r->cExpiryDate, date);
    if (std::strncmp(row.cInstrumentName, "FUT", 3) == 0)
        TradePut(r->cStrikePrice, "-1");
    else
        TradePut(r->cStrikePrice, TradeFormat(row.lStrikePrice / 100.0, precision, FALSE));
    TradePut(r->cOptionType, TradeText(row.cOptionType), 2);
    r->cOrderKind = static_cast<char>('0' + row.iMarketType % 10);
    TradePut(r->cTraderId, std::to_string(TradeSession().m_nUserId.Load()));
}

}  // namespace

// ---- fetching ----

template <typename Row>
int CTradeFO::FetchFromRows(int32_t tradeNumber, ORDER_INFO* r, bool auction) {
    // Returns 1 when the trade is found and taken, 0 when it is refused with an error pending, and
    // -1 when the caller should look elsewhere. The record's side fields may already have been
    // written when the result is not 1.
    const std::string own = TradeOwnBroker();
    Row first{}, second{};
    int both = 0;
    CRazeVuroDB* db = gApp.m_pDB;
    int status = -1;
    if (db != nullptr) {
        if constexpr (std::is_same_v<Row, ldb_order_info>)
            status = db->ReadTrdIdxFillNo(kTradeMarketCO, tradeNumber, &first, &second, &both);
        else
            status = db->ReadTrdIdxFillNoAuction(kTradeMarketCO, tradeNumber, &first, &second, &both);
    }
    // Not found, or only the next fill's row: the caller goes on.
    if (status != LDB_OK || first.lFillNumber != tradeNumber) return -1;
    const bool tm = TradeMemberType() == kTradeMemberTypeTM;
    // A side is own only when its broker id, blanks cut, is the own id whole.
    auto isOwn = [&](const Row& row) { return TradeTrimmed(TradeText(row.cBrokerId)) == own; };
    ApplyTradeSide(r, first);
    int ownSides = tm && isOwn(first) ? 1 : 0;
    int otherSides = tm && !isOwn(first) ? 1 : 0;
    // The side the dealer may act on: for a trading member facing another member, his own side,
    // whichever of the two rows was stored first.
    const Row* mine = &first;
    if (both != 0) {
        ApplyTradeSide(r, second);
        if (tm) {
            if (isOwn(second)) ++ownSides;
            else ++otherSides;
            // With a first row from another member and a second of the own broker, ownSides is 1
            // and mine moves to the second row, so iTradeSide becomes that row's side. With both
            // rows own, ownSides is 2, the side is 3 and the details come from the first row.
            if (ownSides == 1 && !isOwn(first)) mine = &second;
            r->iTradeSide = ownSides == 2 ? 3 : mine->iBuySell;
        } else {
            r->iTradeSide = 3;
        }
    } else {
        r->iTradeSide = first.iBuySell;
    }
    // A trading member is refused when no side found is his own, be it two foreign rows or a
    // single one.
    if (tm && (otherSides == 2 || (otherSides == 1 && ownSides == 0)))
        return Refuse(r->nAction == kTradeCancel ? 61708 : 61743, kTradeFieldOtherMember);
    const int16_t user = TradeUserType();
    // For a corporate or branch manager a one-sided trade in the order rows is not taken here: the
    // result is -1 and the search goes on. Two-sided trades and auction rows are taken for every
    // user type.
    if (auction || r->iTradeSide == 3 || (user != kTradeUserCorporateManager && user != kTradeUserBranchManager)) {
        if (mine->iOrderTradeStatus == kTradeCancelledStatus) return Refuse(61770, kTradeFieldCancelled);
        FillTradeDetails(r, *mine);
        m_Fetched = *r;
        return 1;
    }
    return -1;
}

int CTradeFO::FetchTrade(int32_t tradeNumber, ORDER_INFO* r) {
    if (r == nullptr) return 0;
    r->lTradeNumber = tradeNumber;
    // An inquiry user only looks: the trade commands are refused him, as the multiple cancel is.
    if (TradeUserType() == kUserTypeInquiry) return Refuse(kTradeIdsInquiryUser, kTradeFieldNumber);
    if (tradeNumber == 0) return Refuse(61763, kTradeFieldZeroNumber);
    // These defaults must be set before the rows are read. A trade with only one stored row
    // overwrites the flags of its own side and leaves 'O' and 'U' on the other.
    r->cTradeChar1 = 'O';
    r->cOpenClose = 'O';
    r->cCoverUncover = 'U';
    r->cTradeChar2 = 'U';
    const int local = FetchFromRows<ldb_order_info>(tradeNumber, r, false);
    // Both 1 and 0 end the search here, so a trade that was found but refused, such as a cancelled
    // one, is not asked for at the host.
    if (local >= 0) return local;
    if (FetchAuctionTrade(tradeNumber, r) == 1) return 1;
    // A dealer's search ends with the local rows; only other users reach the host inquiry.
    if (TradeUserType() == kTradeUserDealer) return Refuse(65051, kTradeFieldNumber);
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    // A result of 0 from the helper counts as an inquiry sent. The fetch still returns 0 with the
    // retrieving message pending, because the trade itself comes in a later host message.
    if (helper != nullptr && helper->SendTradeInquiry(tradeNumber) == 0) return Refuse(61686, kTradeFieldRetrieving);
    return Refuse(61722, kTradeFieldComms);
}

int CTradeFO::FetchAuctionTrade(int32_t tradeNumber, ORDER_INFO* r) {
    if (r == nullptr) return 0;
    const int found = FetchFromRows<ldb_auction_order_info>(tradeNumber, r, true);
    if (found >= 0) return found;
    if (TradeUserType() == kTradeUserDealer) Refuse(65051, kTradeFieldNumber);
    return 0;
}

// ---- validation ----

int CTradeFO::ValidateTradeRequest(ORDER_INFO record) { return Validate(record, true); }
int CTradeFO::ValidateTradeChange(ORDER_INFO record) { return Validate(record, false); }

// The record comes by value, so trimming it and setting its series leave the caller's copy alone.
// The whole flag adds the contract and quantity checks; without it only the change test and the
// account and participant checks run on a modification.
int CTradeFO::Validate(ORDER_INFO record, bool whole) {
    m_nMessage = -1;
    m_nField = -1;
    // Both records are trimmed because the change test compares them with strcmp, where a trailing
    // blank would count as a change.
    for (ORDER_INFO* t : {&record, &m_Fetched}) {
        TradeTrimField(t->cAccountNumber);
        TradeTrimField(t->cTradeParticipant1);
        TradeTrimField(t->cOpAccountNumber);
        TradeTrimField(t->cTradeParticipant2);
    }
    // A cancellation needs no further check: the record becomes the current trade at once.
    if (record.nAction == kTradeCancel) {
        m_Trade = record;
        return 1;
    }
    if (record.nAction != kTradeModify) return 1;
    if (whole) {
        // Instrument numbers up to 100 are looked up without expiry and strike, those from 101 on
        // with them. Either path fills m_Security, which ValidateQuantity needs further down.
        const int ok = CUtility::GetInstrumentNumber(record.cInstrumentName) < 101 ? ValidateUndatedContract(record)
                                                                                  : ValidateDatedContract(record);
        if (ok == 0) return 0;
    }
    if (IsTradeUnchanged(record)) return Refuse(61768, kTradeFieldUnchanged);
    // The copy has to come before the checks below, which read m_Trade, as does the text of the
    // debarred-client message. If one of them fails, m_Trade keeps the new values, but the pending
    // error blocks the request.
    m_Trade = record;
    if (whole && ValidateQuantity(kTradeMarketCO) == 0) return 0;
    const int16_t side = m_Trade.iTradeSide;
    // Side 3 passes through both blocks, buy first. The first failure returns, so when both sides
    // are at fault the buy side's error is the one reported.
    if (side == 1 || side == 3) {
        TradeTrimField(m_Trade.cAccountNumber);
        TradeTrimField(m_Trade.cTradeParticipant1);
        if (ValidateAccount(1, m_Trade.cTradeParticipant1, m_Trade.cAccountNumber, m_Trade.cSymbol) == 0) return 0;
        if (ValidateParticipant(kTradeMarketCO, 1, m_Trade.cTradeParticipant1) == 0) return 0;
    }
    if (side == 2 || side == 3) {
        TradeTrimField(m_Trade.cOpAccountNumber);
        TradeTrimField(m_Trade.cTradeParticipant2);
        if (ValidateAccount(2, m_Trade.cTradeParticipant2, m_Trade.cOpAccountNumber, m_Trade.cSymbol) == 0) return 0;
        if (ValidateParticipant(kTradeMarketCO, 2, m_Trade.cTradeParticipant2) == 0) return 0;
    }
    return 1;
}

int CTradeFO::IsTradeUnchanged(const ORDER_INFO& r) const {
    const ORDER_INFO& f = m_Fetched;
    // Quantities are compared as numbers, so "0100" equals "100".
    if (TradeQuantityOf(r.cQuantity) != TradeQuantityOf(f.cQuantity)) return 0;
    const bool buy = r.cOpenClose == f.cOpenClose && r.cCoverUncover == f.cCoverUncover &&
                     std::strcmp(r.cAccountNumber, f.cAccountNumber) == 0 &&
                     std::strcmp(r.cTradeParticipant1, f.cTradeParticipant1) == 0;
    const bool sell = r.cTradeChar1 == f.cTradeChar1 && r.cTradeChar2 == f.cTradeChar2 &&
                      std::strcmp(r.cOpAccountNumber, f.cOpAccountNumber) == 0 &&
                      std::strcmp(r.cTradeParticipant2, f.cTradeParticipant2) == 0;
    // Only the side the user may act on counts; for a two-sided trade a change on either side is
    // enough.
    if (r.iTradeSide == 1) return buy ? 1 : 0;
    if (r.iTradeSide == 2) return sell ? 1 : 0;
    return buy && sell ? 1 : 0;
}

int CTradeFO::ValidateQuantity(int market) {
    if (!CUtility::IsShortDigitText(m_Trade.cQuantity)) return Refuse(10038, kTradeFieldQuantity);
    const int64_t q = TradeQuantityOf(m_Trade.cQuantity);
    // The lot comes from m_Security, so the contract must have been read first.
    int32_t lot = secfield::RegularLot(m_Security);
    if (m_Trade.iBookType == kTradeOddLotBook && lot == 0) lot = gApp.m_MarketSession[market == 0 ? 0 : 1].DefaultRegularLot();
    if (m_Trade.iBookType == kTradeOddLotBook) {
        // An odd lot must stay below the regular lot: with a lot of 50, a quantity of 49 goes on
        // and 50 is refused.
        if (q >= lot) return Refuse(10022, kTradeFieldOddLot);
    } else if (CheckRegularLot(lot) == 0) {
        return 0;
    }
    // A modification may keep or lower the traded quantity, never raise it.
    if (q > TradeQuantityOf(m_Fetched.cQuantity)) return Refuse(61771, kTradeFieldAboveTraded);
    // Zero gets this far in the odd-lot book, or where the minimum lot is not above zero;
    // otherwise CheckRegularLot has already refused it as below the minimum.
    if (q == 0) return Refuse(10039, kTradeFieldQuantity);
    if (static_cast<double>(q) > secfield::IssuedCapital(m_Security)) return Refuse(10041, kTradeFieldCapital);
    return 1;
}

// Quantities must lie on steps of the regular lot counted from the minimum lot, not from zero.
// With a minimum of 50 and a lot of 25, 50 and 75 pass, 60 leaves a remainder of 10 and is
// refused, and 25 is below the minimum.
int CTradeFO::CheckRegularLot(int32_t regularLot) {
    const int64_t q = TradeQuantityOf(m_Trade.cQuantity);
    const int64_t minimum = secfield::MinimumLot(m_Security);
    if (q < minimum) return Refuse(10063, kTradeFieldMinimumLot);
    // A lot of 0 divides nothing: no quantity is a multiple of it.
    if (regularLot <= 0 || (q - minimum) % regularLot != 0) return Refuse(10040, kTradeFieldLot);
    return 1;
}

int CTradeFO::ValidateAccount(int16_t side, const char* participant, const char* account, const char* symbol) {
    const std::string own = TradeOwnBroker();
    const std::string acc = TradeTrimmed(TradeText(account, 10));
    const std::string part = TradeTrimmed(TradeText(participant, 12));
    const int32_t accountField = side == 1 ? kTradeFieldBuyAccount : kTradeFieldBuyAccount + 1;
    // The own broker id as account stands only together with the own id as participant, and the
    // error is put on the participant field, not on the account.
    if (acc == own && part != own) return Refuse(10066, side == 1 ? kTradeFieldBuyParticipant : kTradeFieldBuyParticipant + 1);
    if (TradeSameIgnoringCase(acc, "ACCOUNT")) return Refuse(10067, accountField);
    if (gApp.m_bDebarredClients != 0 && CheckDebarredClient(acc.c_str(), symbol, kTradeMarketCO) == 0)
        return Refuse(65320, accountField);
    return 1;
}

// Returns 0 when the client is debarred and 1 when no entry is found, in line with the other
// checks, where 0 means refused.
int CTradeFO::CheckDebarredClient(const char* account, const char* symbol, int market) {
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return 1;
    ldb_client_key key{};
    const std::string acc = TradeText(account, 10);
    const std::string broker = TradeTrimmed(gApp.m_MarketSession[market == 0 ? 0 : 1].GetShared().strBrokerId);
    TradePut(key.cAccountNumber, acc);
    TradePut(key.cMemberId, broker);
    // The entry for all symbols is read first, then the one for this symbol; either is enough to
    // refuse. TradePut clears the field, so the second lookup carries nothing over from "ALL".
    TradePut(key.cSymbol, "ALL");
    if (db->GetDebarredClient(key) == LDB_EXISTS) return 0;
    TradePut(key.cSymbol, TradeTrimmed(TradeText(symbol, 10)));
    if (db->GetDebarredClient(key) == LDB_EXISTS) return 0;
    return 1;
}

int CTradeFO::ValidateParticipant(int market, int16_t side, const char* participant) {
    const std::string part = TradeTrimmed(TradeText(participant, 12));
    // The own broker id passes without a lookup in the participant table.
    if (part == TradeTrimmed(gApp.m_MarketSession[market == 0 ? 0 : 1].GetShared().strBrokerId)) return 1;
    char code[16] = {};
    // At most 12 characters arrive here, so the zeroed 16-byte buffer stays terminated.
    std::memcpy(code, part.data(), std::min(part.size(), sizeof code - 1));
    ldb_participant_info info{};
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr || db->GetParticpantInfo(market, code, &info) != LDB_OK)
        return Refuse(10007, side == 1 ? kTradeFieldBuyParticipant : kTradeFieldBuyParticipant + 1);
    if (info.cParticipantStatus == 'S')
        return Refuse(10008, side == 1 ? kTradeFieldBuyParticipantStatus : kTradeFieldBuyParticipantStatus + 1);
    return 1;
}

// Shared end of both contract checks. The instrument must be known, the key must lead to a
// security, and that security must have a token of at least 1; it stays in m_Security for the lot
// and capital rules.
int CTradeFO::ReadContract(ORDER_INFO& record, const ldb_contract_key& key) {
    CRazeVuroDB* db = gApp.m_pDB;
    ldb_instrument_info instrument{};
    if (db == nullptr || db->ValidateInstrument(TradeText(record.cInstrumentName), &instrument) != LDB_OK)
        return Refuse(10060, kTradeFieldContract);
    if (db->GetSecurityByContract(key, &m_Security, 0) != LDB_OK) return Refuse(10025, kTradeFieldContract);
    if (m_Security.lToken < 1) return Refuse(10026, kTradeFieldMarket);
    return 1;
}

int CTradeFO::ValidateUndatedContract(ORDER_INFO& record) {
    ldb_contract_key key{};
    TradePut(key.cInstrumentName, TradeText(record.cInstrumentName), 6);
    TradePut(key.cSymbol, TradeText(record.cSymbol), 10);
    TradePut(key.cSeries, "GS");
    // A contract without expiry and strike is keyed with -1 in both numbers and "XX" as option
    // type, so the values in the record are not used.
    key.lExpiryDate = -1;
    key.lStrikePrice = -1;
    TradePut(key.cOptionType, "XX");
    key.iCALevel = 0;
    // The record is the validation's own copy, so the series set here goes on into m_Trade and the
    // request.
    TradePut(record.cSeries, "GS");
    return ReadContract(record, key);
}

int CTradeFO::ValidateDatedContract(ORDER_INFO& record) {
    ldb_contract_key key{};
    TradePut(key.cInstrumentName, TradeText(record.cInstrumentName), 6);
    TradePut(key.cSymbol, TradeText(record.cSymbol), 10);
    TradePut(key.cSeries, "XX");
    key.lExpiryDate = CUtility::ExpiryTextToSeconds(TradeText(record.cExpiryDate).c_str());
    key.iCALevel = 99;
    ldb_instrument_info instrument{};
    // A failed lookup gives -1, which falls into the strike branch below. That does no harm to the
    // result, since ReadContract repeats the lookup and refuses the instrument with its own error.
    const int number = gApp.m_pDB != nullptr && gApp.m_pDB->ValidateInstrument(TradeText(record.cInstrumentName), &instrument) == LDB_OK
                           ? instrument.iInstrumentNumber
                           : -1;
    // Instruments 201 to 1000 are keyed without strike and option type; for the others both come
    // from the record, with the strike text turned into the whole number the key holds.
    if (number >= 201 && number <= 1000) {
        key.lStrikePrice = -1;
        TradePut(key.cOptionType, "XX");
    } else {
        std::string digits = TradeText(record.cStrikePrice);
        CUtility::PriceTextToDigits(digits);
        key.lStrikePrice = static_cast<int32_t>(std::atol(digits.c_str()));
        TradePut(key.cOptionType, TradeText(record.cOptionType), 2);
    }
    TradePut(record.cSeries, "XX");
    return ReadContract(record, key);
}

// ---- PANs and the change tests ----

int CTradeFO::CheckAccountPan(int16_t side, const char* account, const char*) {
    // A null account counts as one without a PAN. The result runs against the other checks: 1
    // means missing, and the error left then blocks sending until the next validation.
    if (account == nullptr || ClientPanOfAccount(TradeText(account, 10)).empty()) {
        SetPanError(side);
        return 1;
    }
    return 0;
}

std::string CTradeFO::GetAccountPan(const char* account, const char*) {
    return account == nullptr ? std::string() : ClientPanOfAccount(TradeText(account, 10));
}

// Validation replaces m_Trade as a whole, so PANs copied here, like participants set below, reach
// the request only when set after it.
void CTradeFO::CopyPans(ORDER_INFO record) {
    std::memcpy(m_Trade.cTradePan1, record.cTradePan1, sizeof m_Trade.cTradePan1);
    std::memcpy(m_Trade.cTradePan2, record.cTradePan2, sizeof m_Trade.cTradePan2);
}

void CTradeFO::SetBuyParticipant(const char* participant) { TradePut(m_Trade.cTradeParticipant1, participant ? participant : ""); }
void CTradeFO::SetSellParticipant(const char* participant) { TradePut(m_Trade.cTradeParticipant2, participant ? participant : ""); }

// The change tests compare exactly with the fetched trade, so blanks and letter case count, and
// the argument must not be null.
int CTradeFO::IsBuyAccountChanged(const char* account) { return std::strcmp(account, m_Fetched.cAccountNumber) != 0 ? 1 : 0; }
int CTradeFO::IsSellAccountChanged(const char* account) { return std::strcmp(account, m_Fetched.cOpAccountNumber) != 0 ? 1 : 0; }
int CTradeFO::IsBuyParticipantChanged(const char* participant) {
    return std::strcmp(participant, m_Fetched.cTradeParticipant1) != 0 ? 1 : 0;
}
int CTradeFO::IsSellParticipantChanged(const char* participant) {
    return std::strcmp(participant, m_Fetched.cTradeParticipant2) != 0 ? 1 : 0;
}
int CTradeFO::IsPanChanged(const char* pan, int16_t side) {
    // Any side other than 1 is compared with the sell side's PAN.
    return std::strcmp(pan, side == 1 ? m_Fetched.cTradePan1 : m_Fetched.cTradePan2) != 0 ? 1 : 0;
}

void CTradeFO::SetPanError(int16_t side) { Refuse(65422, side == 1 ? kTradeFieldBuyAccount : kTradeFieldBuyAccount + 1); }

int CTradeFO::SpareCheck(int32_t, int32_t, int32_t, int32_t) { return 0; }

// ---- sending ----

int CTradeFO::SendTradeRequest() {
    // Nothing is sent until a validation has cleared the last error. A result of 0 does not always
    // come with a message: a missing helper or another action leaves none.
    if (m_nMessage != -1) return 0;
    if (TradeUserType() == kUserTypeInquiry) return Refuse(kTradeIdsInquiryUser, kTradeFieldNumber);
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    if (helper == nullptr) return 0;
    if (m_Trade.nAction == kTradeCancel) return helper->SendTradeCxlRequest(m_Trade);
    // The fetched trade goes along so that the helper has the old values beside the new ones.
    if (m_Trade.nAction == kTradeModify) return helper->SendTradeModRequest(m_Trade, m_Fetched);
    return 0;
}

// The same conditions as in SendTradeRequest apply; only the helper's calls differ, so a change to
// the conditions belongs in both methods.
int CTradeFO::SendTradeRequestNoExpiry() {
    if (m_nMessage != -1) return 0;
    if (TradeUserType() == kUserTypeInquiry) return Refuse(kTradeIdsInquiryUser, kTradeFieldNumber);
    COTHostHelperFO* helper = COTHostHelperFO::Get();
    if (helper == nullptr) return 0;
    if (m_Trade.nAction == kTradeCancel) return helper->SendTradeCxlRequestNoExpiry(m_Trade);
    if (m_Trade.nAction == kTradeModify) return helper->SendTradeModRequestNoExpiry(m_Trade, m_Fetched);
    return 0;
}
