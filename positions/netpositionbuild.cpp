// The net position engine's local computation: the own trades of the day with the open positions
// brought forward, the one-contract view, and the list lines and totals they make.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/contractfields.h"
#include "core/utility.h"
#include "platform/controls.h"
#include "platform/resource.h"
#include "positions/netposition.h"
#include "positions/netpossheet.h"
#include "session/appsession.h"

namespace npc = netposctl;

namespace {

// Passed to the trade and open position reads here, so the own build and the one-contract view
// read the same market's records.
constexpr int16_t kNpBuildMarket = 1;
// Seconds in a day. Dividing an expiry by it gives a day number, so two expiries on one day
// compare equal whatever their time of day.
constexpr int32_t kNpDay = 86400;
constexpr int32_t kNpExpiryTime = 52200;  // 14:30:00

// The array size is deduced from the target, so text longer than N - 1 characters is cut and the
// result stays NUL-terminated.
template <size_t N>
void NpbCopy(char (&to)[N], const std::string& text) {
    std::snprintf(to, N, "%s", text.c_str());
}

// Both sides are cut at their first NUL and lose trailing blanks before comparing, so a
// blank-padded field equals a NUL-terminated one even when their widths differ.
bool NpbSameText(const char* a, size_t na, const char* b, size_t nb) { return NetPosFieldText(a, na) == NetPosFieldText(b, nb); }


// Two trades of one contract: symbol, instrument, expiry day, strike and option type.
bool NpbSameContract(const ldb_order_info& a, const ldb_order_info& b) {
    // The integer tests come first, so most differing contracts are told apart before a text is
    // scanned. The texts are compared as views and no string is allocated for a trade.
    return a.lExpiryDate / kNpDay == b.lExpiryDate / kNpDay && a.lStrikePrice == b.lStrikePrice &&
           NetPosFieldView(a.cSymbol, sizeof a.cSymbol) == NetPosFieldView(b.cSymbol, sizeof b.cSymbol) &&
           NetPosFieldView(a.cInstrumentName, 6) == NetPosFieldView(b.cInstrumentName, 6) &&
           NetPosFieldView(a.cOptionType, 2) == NetPosFieldView(b.cOptionType, 2);
}

// Takes an integer in units of 10^-decimals, as AveragePrice returns it: 1234567 with 4 decimals
// is shown as 123.4567.
std::string NpbPriceText(int64_t scaled, int decimals) {
    std::string fmt;
    BuildFloatFormat(fmt, 7, decimals, FALSE);
    char text[64];
    std::snprintf(text, sizeof text, fmt.c_str(), static_cast<double>(scaled) / std::pow(10.0, decimals));
    return text;
}

// A strike is hundredths at any precision: the precision only sets how many decimals it shows.
std::string NpbStrikeText(int32_t strike, int decimals) {
    // A strike of 1250000 shows as 12500.00 at two decimals. The value -1 shows as -0.01, which
    // StrikeTextToHundredths turns back into -1, so the text can serve again for a lookup key.
    std::string fmt;
    BuildFloatFormat(fmt, 7, decimals, FALSE);
    char text[64];
    std::snprintf(text, sizeof text, fmt.c_str(), strike / 100.0);
    return text;
}

// The rounding is done on the integer before the division, so the format has no further digit to
// round: 123456789 paise become 1235 hundredths and print as 12.35, right-aligned in nine places.
std::string NpbLakhs(int64_t paise) {
    char text[64];
    std::snprintf(text, sizeof text, "%9.2f", static_cast<double>(CNetPositionFO::PaiseToLakhHundredths(paise)) / 100.0);
    return text;
}

// Nine places is a minimum width: a larger quantity widens the column and is not cut.
std::string NpbQuantity(int64_t q) {
    char text[64];
    std::snprintf(text, sizeof text, "%9.0f", static_cast<double>(q));
    return text;
}

}  // namespace

// ---- exact arithmetic ----

int64_t CNetPositionFO::Multiplier(const std::string& symbol) {
    // One lookup per symbol serves a whole build. Both builds here clear the map when they start,
    // so a multiplier changed since the last build is read again.
    auto it = m_multipliers.find(symbol);
    if (it != m_multipliers.end()) return it->second;
    // Zeroed first, so a lookup that fills nothing gives multiplier 0. Values of that symbol then
    // come to 0, and AveragePrice returns 0 without dividing.
    MULTPREC mp{};
    gApp.m_Utility.GetSymbolMultPrec(symbol, &mp);
    m_multipliers.emplace(symbol, mp.lMultiplier);
    return mp.lMultiplier;
}

int64_t CNetPositionFO::PaiseToLakhHundredths(int64_t paise) {
    // A lakh is 10,000,000 paise: hundredths of a lakh are 100,000 paise.
    const int64_t magnitude = paise < 0 ? -paise : paise;
    // Adding half the divisor to the magnitude rounds halves up: 149999 paise give 1 and 150000
    // give 2. The sign is put back afterwards, so -150000 gives -2.
    const int64_t rounded = (magnitude + 50000) / 100000;
    return paise < 0 ? -rounded : rounded;
}

// Divides the value by 100 x quantity x multiplier, which undoes how a trade's value was made.
// Bought 50 at 101.25 and 50 at 101.30 with multiplier 1 is 1012750 paise; at two decimals that is
// 10127.5, returned as 10128, or 101.28.
int64_t CNetPositionFO::AveragePrice(int64_t paise, int64_t quantity, int64_t multiplier, int decimals) {
    // A side without trades has quantity 0 and shows an average of 0.
    if (quantity == 0 || multiplier == 0) return 0;
    // Scaling can leave the 64-bit range: 10^16 paise at four decimals is 10^20. The numerator and
    // divisor are therefore kept in 128 bits.
    __int128 num = static_cast<__int128>(paise);
    for (int i = 0; i < decimals; ++i) num *= 10;
    const __int128 den = static_cast<__int128>(100) * quantity * multiplier;
    // Integer division truncates toward zero, so the sign is taken out first and the rounding
    // works on magnitudes.
    const bool negative = (num < 0) != (den < 0);
    const __int128 n = num < 0 ? -num : num;
    const __int128 d = den < 0 ? -den : den;
    // This is n / d + 1/2 with both parts doubled, so an odd divisor needs no halving and loses
    // nothing.
    const __int128 q = (2 * n + d) / (2 * d);
    return static_cast<int64_t>(negative ? -q : q);
}

// A quote of 9350 gives 39350 / 4 = 9837.5, returned as 9837, a price of 98.37. The sum is widened
// to 64 bits so that adding 30000 cannot overflow.
int32_t CNetPositionFO::TBillFillPrice(int32_t quote) {
    // (quote / 100 x 0.25 + 75) x 100 with the fraction dropped, in integers.
    return static_cast<int32_t>((static_cast<int64_t>(quote) + 30000) / 4);
}

int32_t CNetPositionFO::StrikeTextToHundredths(const char* text) {
    // -1 stands for no strike, the same value FindRowSecurity puts in the key for instruments
    // without one.
    if (text == nullptr || *text == '\0') return -1;
    // The product of a decimal text and 100 may land just below the whole number, so it is rounded
    // and not truncated. Text that does not start with a number gives 0.
    return static_cast<int32_t>(std::llround(std::strtod(text, nullptr) * 100.0));
}

// ---- rows ----

void CNetPositionFO::OpenRow(const char* instrument, const char* symbol, int32_t expiry, int32_t strike,
                             const char* optionType) {
    // Clears the sums along with the texts, so a contract in progress has to be stored, or its
    // sums saved, before the next one is opened.
    m_current = DSPLYDATA{};
    NpbCopy(m_current.cInstrument, instrument);
    NpbCopy(m_current.cSymbol, symbol);
    char date[16] = {};
    CUtility::SecondsToDateText(expiry, date);
    NpbCopy(m_current.cExpiry, date);
    // The number is kept beside the text because SortRows orders by it and FindRowSecurity builds
    // its key from it; the date text would serve neither.
    m_current.lExpiryDate = expiry;
    const std::string sym = m_current.cSymbol;
    NpbCopy(m_current.cStrike, NpbStrikeText(strike, gApp.m_Utility.GetSymbolPrecision(sym)));
    NpbCopy(m_current.cOptionType, optionType);
}

void CNetPositionFO::AddTradeToRow(const ldb_order_info& trade) {
    int32_t price = trade.lFillPrice;
    // FUTIRT trades carry a quote, which is turned into a price before the value is computed.
    if (NetPosFieldText(trade.cInstrumentName, sizeof trade.cInstrumentName) == "FUTIRT") price = TBillFillPrice(price);
    m_bCounted = true;
    m_bCountedForContract = true;
    // The cast on the first factor makes the whole product 64-bit. A price of 10125 hundredths x
    // 50 units x multiplier 1 adds 506250 paise.
    const int64_t value = static_cast<int64_t>(price) * trade.lFillQty *
                          Multiplier(NetPosFieldText(trade.cSymbol, sizeof trade.cSymbol));
    // 1 adds to the bought side and 2 to the sold side; another code changes no sum.
    if (trade.iBuySell == 1) {
        m_current.sums.buyPaise += value;
        m_current.sums.buyQty += trade.lFillQty;
    } else if (trade.iBuySell == 2) {
        m_current.sums.sellPaise += value;
        m_current.sums.sellQty += trade.lFillQty;
    }
}

// The multiplier is looked up by the symbol in m_current, so the row must be opened for this
// contract before its positions are added.
void CNetPositionFO::AddPosition(const ldb_opnp_info& p) {
    // Valued as a trade is, quantity x price x multiplier, at the exact market price (it may carry
    // four decimals): only the value is rounded, to the paisa.
    const int64_t multiplier = Multiplier(NetPosFieldText(m_current.cSymbol, sizeof m_current.cSymbol));
    // Not rounded here: 10 units at 99.1234 with multiplier 1 are 99123.4 paise and add 99123,
    // whereas a price first rounded to 99.12 would add 99120.
    const long double paisePerUnit = static_cast<long double>(p.dValue) * 100.0L * static_cast<long double>(multiplier);
    // The first two numbers make up the bought side and the last two the sold side. One of each
    // pair is widened so that their sum cannot overflow 32 bits.
    const int64_t buy = static_cast<int64_t>(p.lNumbers[0]) + p.lNumbers[1];
    const int64_t sell = static_cast<int64_t>(p.lNumbers[2]) + p.lNumbers[3];
    m_current.sums.buyQty += buy;
    m_current.sums.buyPaise += std::llround(static_cast<long double>(buy) * paisePerUnit);
    m_current.sums.sellQty += sell;
    m_current.sums.sellPaise += std::llround(static_cast<long double>(sell) * paisePerUnit);
}

// Stores a copy and leaves m_current as it is. The caller clears the sums before the next
// contract, or they would be counted there again.
void CNetPositionFO::AppendCurrentRow() { m_rows.push_back(m_current); }

int CNetPositionFO::SortRows() {
    // Strike and option type are not compared, so the options of one symbol and expiry stay in the
    // order they were appended, which a plain sort would not guarantee.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const DSPLYDATA& a, const DSPLYDATA& b) {
        const int bySymbol = std::strcmp(a.cSymbol, b.cSymbol);
        if (bySymbol != 0) return bySymbol < 0;
        return a.lExpiryDate < b.lExpiryDate;
    });
    return static_cast<int>(m_rows.size());
}

// AddRowLines and ContractText read m_current, so each row is copied there before its lines are
// made. The rows are dropped at the end, and a second call would list nothing.
void CNetPositionFO::ShowAllRows() {
    for (const DSPLYDATA& row : m_rows) {
        m_current = row;
        AddRowLines();
    }
    m_rows.clear();
    m_current.sums = {};
}

std::string CNetPositionFO::ContractText() const {
    char line[160];
    // XX marks a contract without strike and option type. Its line stops after the expiry, with 30
    // characters against 45 for an option when the texts fit their columns.
    if (std::strcmp(m_current.cOptionType, "XX") == 0)
        std::snprintf(line, sizeof line, "%-6s %-10s %-11s ", m_current.cInstrument, m_current.cSymbol,
                      m_current.cExpiry);
    else
        std::snprintf(line, sizeof line, "%-6s %-10s %-11s %-11s %2s ", m_current.cInstrument, m_current.cSymbol,
                      m_current.cExpiry, m_current.cStrike, m_current.cOptionType);
    return line;
}

void CNetPositionFO::AddRowLines() {
    const NetPosSums& s = m_current.sums;
    const std::string symbol = m_current.cSymbol;
    const int decimals = gApp.m_Utility.GetSymbolPrecision(symbol);
    // The sums already contain the multiplier, so AveragePrice needs it again to get back to a
    // price per unit.
    const int64_t multiplier = Multiplier(symbol);
    const std::string buyAvg = NpbPriceText(AveragePrice(s.buyPaise, s.buyQty, multiplier, decimals), decimals);
    const std::string sellAvg = NpbPriceText(AveragePrice(s.sellPaise, s.sellQty, multiplier, decimals), decimals);
    const std::string pad21(21, ' '), pad6(6, ' '), pad11(11, ' '), pad3(3, ' ');
    AddLine(ContractText());
    AddLine(pad21 + NpbQuantity(s.buyQty) + pad6 + NpbLakhs(s.buyPaise) + pad11 + buyAvg);
    // The net figures stand on the sold line. Net quantity is bought less sold but net value is
    // sold less bought: 100 bought and 40 sold at one price show 60 with a negative value.
    const std::string sell = pad21 + NpbQuantity(s.sellQty) + pad6 + NpbLakhs(s.sellPaise) + pad11 + sellAvg + pad3 +
                             NpbQuantity(s.NetQty()) + pad3 + NpbLakhs(s.NetPaise());
    AddLine(sell);
    AddLine(std::string(sell.size() + 2, '_'));
}

// Shows m_grand as it stands, so the build calls it after the last contract is added and before it
// clears the totals.
void CNetPositionFO::ShowGrandTotals() {
    for (int id : {npc::kTotalQty, npc::kTotalValue, npc::kTotalNet}) {
        Show(id, true);
        Enable(id, true);
    }
    // The bought figure goes above the sold one in a single control, split by the line break.
    SetText(npc::kTotalValue, NpbLakhs(m_grand.buyPaise) + "\n" + NpbLakhs(m_grand.sellPaise));
    SetText(npc::kTotalQty, NpbQuantity(m_grand.buyQty) + "\n" + NpbQuantity(m_grand.sellQty));
    SetText(npc::kTotalNet, NpbLakhs(m_grand.NetPaise()));
}

// 0 for a token in m_seen. The last pass of BuildFromLocalData relies on this to skip contracts
// whose open positions FinishContract has already added.
int CNetPositionFO::IsNewToken(int32_t token) { return m_seen.count(token) != 0 ? 0 : 1; }

void CNetPositionFO::AddSeenToken(int32_t token) { m_seen.insert(token); }

// ---- the own net position ----

bool CNetPositionFO::IsOwnTrade(const ldb_order_info& r, const OwnIdentity& me) const {
    // Trader number and branch must both match: the same number in another branch is another
    // user's trade. The latest status must be 2 besides one of the three trade codes.
    const bool tradeKind = r.iOrderTradeStatus == 11 || r.iOrderTradeStatus == 12 || r.iOrderTradeStatus == 18;
    return tradeKind && r.iLatestStatus == 2 && r.iTraderNum == me.userId && r.iUsrBranchNo == me.branch;
}

// Besides deciding, this counts what it takes, and BuildFromLocalData reads the counts to choose
// its message for an empty result. The selection of all counts nothing here, as its message
// depends on m_bCounted.
bool CNetPositionFO::TakeBySelection(const ldb_order_info& r, const std::string& account) {
    const char giveUp = r.cExtraFlag;
    switch (m_nSelection) {
    case kNpAll: return true;
    case kNpProprietary:
        // A trade flagged R is taken as proprietary even when its pro/client code is 1; the two
        // client selections ask for P and so leave it out.
        if ((giveUp == 'P' && r.iProClient == 2) || giveUp == 'R') {
            ++m_nProCount;
            return true;
        }
        return false;
    case kNpAllClients:
        if (giveUp == 'P' && r.iProClient == 1) {
            ++m_nClientCount;
            return true;
        }
        return false;
    case kNpAccount:
        if (NetPosFieldText(r.cAccountNumber, sizeof r.cAccountNumber) == account && giveUp == 'P' && r.iProClient == 1) {
            ++m_nAccountCount;
            return true;
        }
        return false;
    default: return false;
    }
}

bool CNetPositionFO::FindRowSecurity(bool needInstrument, ldb_security_info* sec) const {
    if (gApp.m_pDB == nullptr) return false;
    ldb_contract_key key{};
    NpbCopy(key.cInstrumentName, m_current.cInstrument);
    NpbCopy(key.cSymbol, m_current.cSymbol);
    std::memcpy(key.cSeries, "XX", 2);
    // Moves the expiry to 14:30 of its own day, since the key holds a full time: 1000000 falls on
    // day 11, so the key gets 950400 + 52200 = 1002600.
    key.lExpiryDate = m_current.lExpiryDate / kNpDay * kNpDay + kNpExpiryTime;
    const int number = gApp.m_pDB->GetInstrumentCode(m_current.cInstrument);
    if (number < 0 && needInstrument) return false;
    // Instrument codes 201 to 1000 are looked up with strike -1 and type XX, whatever the row's
    // texts say. Other codes, including a negative one the caller tolerates, use the row's strike
    // and option type.
    if (number >= 201 && number <= 1000) {
        key.lStrikePrice = -1;
        std::memcpy(key.cOptionType, "XX", 2);
    } else {
        key.lStrikePrice = StrikeTextToHundredths(m_current.cStrike);
        NpbCopy(key.cOptionType, m_current.cOptionType);
    }
    key.iCALevel = 99;
    // The lookup may land on the key before: only the contract itself counts as found.
    return gApp.m_pDB->GetSecurityForNetPos(key, sec) == LDB_OK &&
           NpbSameText(sec->cInstrumentName, sizeof sec->cInstrumentName, key.cInstrumentName, sizeof key.cInstrumentName) &&
           NpbSameText(sec->cSymbol, sizeof sec->cSymbol, key.cSymbol, sizeof key.cSymbol) &&
           sec->lExpiryDate / kNpDay == key.lExpiryDate / kNpDay && sec->lStrikePrice == key.lStrikePrice &&
           NpbSameText(sec->cOptionType, sizeof sec->cOptionType, key.cOptionType, sizeof key.cOptionType);
}

// Closes the contract in m_current: adds its open positions, stores the row and adds it to the
// totals. It runs for each contract with own trades, even if the selection took none of them, so
// an open position alone can still make a row.
void CNetPositionFO::FinishContract(const std::string& account) {
    if (m_nSelection != kNpProprietary && gApp.m_pDB != nullptr) {
        ldb_security_info sec{};
        const bool found = FindRowSecurity(false, &sec);
        if (found) {
            m_lCurrentToken = sec.lToken;
            // Marked even when no open position follows, which keeps the last pass from handling
            // this contract a second time.
            AddSeenToken(sec.lToken);
            if (m_nSelection == kNpAll || m_nSelection == kNpAllClients) {
                // The build's one read of the open positions, by token.
                auto it = m_positionsByToken.find(sec.lToken);
                if (it != m_positionsByToken.end())
                    for (const ldb_opnp_info& p : it->second) AddPosition(p);
            } else {
                // For a single account the one record is read by token and account. The account is
                // tried padded with blanks first, then with NULs.
                ldb_opnp_info one{};
                OPNP_QUERY q{};
                q.lToken = sec.lToken;
                std::memset(q.cAccount, ' ', sizeof q.cAccount);
                std::memcpy(q.cAccount, account.data(), std::min(account.size(), sizeof q.cAccount));
                q.pOut = &one;
                q.nMarket = kNpBuildMarket;
                bool hit = gApp.m_pDB->GetOpNpInfo(q) == LDB_OK;
                if (!hit) {
                    // Stored without the blank padding.
                    std::memset(q.cAccount, 0, sizeof q.cAccount);
                    std::memcpy(q.cAccount, account.data(), std::min(account.size(), sizeof q.cAccount));
                    hit = gApp.m_pDB->GetOpNpInfo(q) == LDB_OK;
                }
                // A record of another token is not added, even if the read reported success.
                if (hit && one.lToken == sec.lToken) {
                    AddPosition(one);
                    // An account that has a position but no trade today is counted too, so it is
                    // not reported as having nothing.
                    m_bCounted = true;
                    ++m_nClientCount;
                    ++m_nAccountCount;
                }
            }
        }
    }
    // The test is on the two sides and not on the net: 50 bought and 50 sold still make a row with
    // net quantity 0, while a contract with nothing on both sides makes none.
    if (m_current.sums.HasQuantity()) AppendCurrentRow();
    m_grand.Add(m_current.sums);
    m_bCountedForContract = false;
    m_current.sums = {};
}

void CNetPositionFO::BuildFromLocalData() {
    m_bCounted = false;
    m_bCountedForContract = false;
    m_bRequestSent = 0;
    m_nViewPeriod = 1;
    Enable(npc::kStatus, false);
    ShowStatusText(npc::kStatus, "");
    // Cut to ten characters and freed of trailing blanks, so it compares equal to the account
    // fields, which NetPosFieldText trims in the same way.
    std::string account = Text(npc::kAccount).substr(0, 10);
    while (!account.empty() && account.back() == ' ') account.pop_back();
    ClearList();
    m_current = DSPLYDATA{};
    m_grand = {};
    m_rows.clear();
    m_nProCount = m_nClientCount = m_nAccountCount = 0;

    const OwnIdentity me = Identity();
    std::vector<ldb_order_info> all;
    std::vector<ldb_opnp_info> positions;
    m_multipliers.clear();
    m_positionsByToken.clear();
    if (gApp.m_pDB != nullptr) {
        gApp.m_pDB->GetMultipleOrderTradeStatus(all, kNpBuildMarket);
        gApp.m_pDB->GetMultipleOpNpInfo(positions, kNpBuildMarket);
    }
    // Grouped once so that FinishContract finds a contract's positions by token without going
    // through the whole list for each contract.
    for (const ldb_opnp_info& p : positions) m_positionsByToken[p.lToken].push_back(p);
    // The own trades are read in place: a copy of each row costs more than the rest of the pass.
    std::vector<const ldb_order_info*> own;
    // These pointers lead into the list just read, so that list must not grow or be reordered
    // while they are in use.
    own.reserve(all.size());
    for (const ldb_order_info& r : all)
        if (IsOwnTrade(r, me)) own.push_back(&r);

    // The trade pass: contract by contract in database order.
    const ldb_order_info* opened = nullptr;
    // Relies on the database order keeping a contract's trades together. A contract that came up
    // again after another would open a second row and have its open positions added twice.
    for (const ldb_order_info* t : own) {
        if (opened == nullptr || !NpbSameContract(*t, *opened)) {
            // The previous contract has to be closed first, because OpenRow wipes its sums.
            if (opened != nullptr) FinishContract(account);
            OpenRow(NetPosFieldText(t->cInstrumentName, 6).c_str(), NetPosFieldText(t->cSymbol, 10).c_str(), t->lExpiryDate,
                    t->lStrikePrice, NetPosFieldText(t->cOptionType, 2).c_str());
            opened = t;
        }
        if (TakeBySelection(*t, account)) AddTradeToRow(*t);
    }
    // Nothing follows the last contract to close it, so it is closed here.
    if (opened != nullptr) FinishContract(account);

    // The final pass: the open positions of contracts not traded today.
    if (m_nSelection != kNpProprietary && gApp.m_pDB != nullptr) {
        const bool noTrades = own.empty();
        m_current = DSPLYDATA{};
        bool havePrevious = false;
        int32_t previous = 0;
        for (const ldb_opnp_info& p : positions) {
            // With no own trades today no contract was closed above, so the seen tokens are not
            // consulted and each position is considered.
            if (!noTrades && !IsNewToken(p.lToken)) {
                // A skipped token still becomes the previous one, so the next different token
                // opens its own row. Sums gathered before it stay in m_current until then, or
                // until the loop ends.
                havePrevious = true;
                previous = p.lToken;
                continue;
            }
            // A change of token closes the contract in progress; this comes before OpenRow, which
            // replaces the texts the row still needs.
            if (havePrevious && previous != p.lToken && m_current.sums.HasQuantity()) {
                AppendCurrentRow();
                m_grand.Add(m_current.sums);
                m_current.sums = {};
            }
            if (!havePrevious || previous != p.lToken) {
                m_lCurrentToken = p.lToken;
                ldb_security_info sec{};
                if (gApp.m_pDB->GetSecInfo(p.lToken, &sec) == LDB_OK) {
                    const NetPosSums keep = m_current.sums;
                    OpenRow(NetPosFieldText(sec.cInstrumentName, 6).c_str(), NetPosFieldText(sec.cSymbol, 10).c_str(), sec.lExpiryDate,
                            sec.lStrikePrice, NetPosFieldText(sec.cOptionType, 2).c_str());
                    m_current.sums = keep;
                }
            }
            const bool sameAccount = !account.empty() && NetPosFieldText(p.cAccount, sizeof p.cAccount) == account;
            // Selecting all or all clients takes each position, an account selection only its own.
            // When there are no own trades, a position of the entered account counts under the
            // other selections reaching this pass too.
            const bool counts = m_nSelection == kNpAll || m_nSelection == kNpAllClients ||
                                (m_nSelection == kNpAccount && sameAccount) || (noTrades && sameAccount);
            if (counts) {
                AddPosition(p);
                m_bCounted = true;
                ++m_nClientCount;
                ++m_nAccountCount;
            }
            havePrevious = true;
            previous = p.lToken;
        }
        // The last contract sees no change of token, so it is stored after the loop.
        if (m_current.sums.HasQuantity()) {
            AppendCurrentRow();
            m_grand.Add(m_current.sums);
        }
    }

    ShowGrandTotals();
    m_grand = {};
    switch (m_nSelection) {
    case kNpAll:
        if (!m_bCounted) ShowStringId(8621);
        break;
    case kNpProprietary:
        if (m_nProCount == 0) ShowStringId(18101);
        break;
    case kNpAllClients:
        if (m_nClientCount == 0) ShowStringId(18102);
        break;
    case kNpAccount:
        // Nothing found for the account: with an account entered, a message appears and the totals
        // are disabled; without one the list is just left empty.
        if (m_nAccountCount == 0) {
            ClearList();
            if (!account.empty()) {
                ShowStatus(LoadString(18104));
                for (int id : {npc::kTotalQty, npc::kTotalValue, npc::kTotalNet}) Enable(id, false);
            }
        }
        break;
    default: break;
    }
    if (CWidgetWnd* c = m_pPage->GetDlgItem(npc::kSelection)) c->SetFocus();
    m_positionsByToken.clear();
    // The rows are listed last because the messages above empty the list and would wipe lines
    // already added.
    SortRows();
    ShowAllRows();
}

// ---- one contract ----

void CNetPositionFO::OnContractNetPosition(uintptr_t, intptr_t) {
    // The one-contract view sums the own trades of the chosen contract and adds no open positions.
    // It does nothing unless its radio button is checked.
    if (!Checked(npc::kContractRadio)) return;
    m_multipliers.clear();
    m_current = DSPLYDATA{};
    m_nViewPeriod = 0;
    const OwnIdentity me = Identity();
    SetText(npc::kUser, std::to_string(me.userId));
    SetText(npc::kBranch, std::to_string(me.branch));
    ClearList();

    CONTRACT_SELECTION chosen{};
    bool have = false;
    // The option chain's contract comes first while that window is active; the general selection
    // is asked when it gives none.
    if (gApp.IsOptionChainActive() && gApp.GetOptionChainWindow() != nullptr)
        have = controls::ReadOptionChainContract(&chosen) != 0;
    if (!have) have = gApp.m_Utility.GetSelectedContract(&chosen) != 0;
    // A blank selection leaves the instrument empty, so no trades are read below and no row is
    // made.
    if (!have || NetPosFieldText(chosen.cMarketLetter, 1) == CUtility::GetMarketTypeLetter(5)) chosen = CONTRACT_SELECTION{};

    auto* accountCombo = dynamic_cast<CComboBox*>(m_pPage->GetDlgItem(npc::kAccount));
    if (m_nSelection == kNpAccount) {
        Enable(npc::kAccount, true);
        Show(npc::kAccount, true);
        Show(npc::kAccountLabel, true);
    } else {
        Enable(npc::kAccount, false);
        Show(npc::kAccount, false);
        Enable(npc::kAccountLabel, false);
        Show(npc::kAccountLabel, false);
        // Emptied so that the account read further down is blank unless the account selection is
        // active.
        if (accountCombo != nullptr) accountCombo->SetWindowText("");
    }

    const std::string instrument = NetPosFieldText(chosen.cInstrumentName, sizeof chosen.cInstrumentName);
    const std::string symbol = NetPosFieldText(chosen.cSymbol, sizeof chosen.cSymbol);
    const std::string expiryText = NetPosFieldText(chosen.cExpiryDate, sizeof chosen.cExpiryDate);
    const std::string strikeText = NetPosFieldText(chosen.cStrikePrice, sizeof chosen.cStrikePrice);
    std::string optionType = NetPosFieldText(chosen.cOptionType, sizeof chosen.cOptionType);
    if (optionType.empty()) optionType = "XX";
    // Missing parts get the values that mean none: XX for the option type above, -1 for the strike
    // and 0 for the expiry.
    const int32_t strike = strikeText.empty() ? -1 : StrikeTextToHundredths(strikeText.c_str());
    const int32_t expiry = expiryText.empty() ? 0 : CUtility::ExpiryTextToSeconds(expiryText.c_str());
    // Strikes are compared only for instruments not starting with FUT that have a strike; for the
    // others the trade's own strike is ignored.
    const bool option = instrument.rfind("FUT", 0) != 0 && strike != -1;

    std::string account = Text(npc::kAccount).substr(0, 10);
    while (!account.empty() && account.back() == ' ') account.pop_back();
    if (!instrument.empty() && gApp.m_pDB != nullptr) {
        std::vector<ldb_order_info> all;
        gApp.m_pDB->GetMultipleOrderTradeStatus(all, kNpBuildMarket);
        for (const ldb_order_info& r : all) {
            if (!IsOwnTrade(r, me)) continue;
            if (NetPosFieldText(r.cSymbol, sizeof r.cSymbol) != symbol || NetPosFieldText(r.cInstrumentName, 6) != instrument) continue;
            if (option && r.lStrikePrice != strike) continue;
            if (r.lExpiryDate / kNpDay != expiry / kNpDay) continue;
            const std::string rType = NetPosFieldText(r.cOptionType, 2);
            // A trade with a blank option type matches XX, since the selection's blank type was
            // turned into XX above.
            if (rType != optionType && !(rType.empty() && optionType == "XX")) continue;
            // One contract's proprietary trades are those of pro/client 2 whatever their give-up
            // flag, and those whose give-up was refused; a trade meeting both is added once.
            if (m_nSelection == kNpProprietary) {
                if (r.iProClient == 2 || r.cExtraFlag == 'R') {
                    ++m_nProCount;
                    AddTradeToRow(r);
                }
            } else if (TakeBySelection(r, account)) {
                AddTradeToRow(r);
            }
        }
    }
    // The texts can be filled after the trades because AddTradeToRow changes only the sums and
    // takes the symbol from the trade itself.
    NpbCopy(m_current.cInstrument, instrument);
    NpbCopy(m_current.cSymbol, symbol);
    NpbCopy(m_current.cExpiry, expiryText);
    m_current.lExpiryDate = expiry;
    // A futures strike of -1 means there is none, so the field is left blank.
    NpbCopy(m_current.cStrike, strikeText == "-1" && instrument.rfind("FUT", 0) == 0 ? std::string() : strikeText);
    NpbCopy(m_current.cOptionType, optionType);
    if (m_current.sums.HasQuantity()) AppendCurrentRow();
    // The grand totals are hidden, as this view has at most one row and its lines already hold the
    // same figures.
    for (int id : {npc::kTotalQty, npc::kTotalValue, npc::kTotalNet}) {
        Show(id, false);
        Enable(id, false);
    }
    m_current.sums = {};
    m_grand = {};
    SortRows();
    ShowAllRows();
}
