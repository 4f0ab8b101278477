// The portfolio monitor's rows: gathering, keying and completing them, and the participant's net
// position asked of the host page by page.
#include "positions/portfoliobuilder.h"
#include "positions/portfolioparts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/rdmdb.h"
#include "ldb/storekeys.h"
#include "platform/msgbox.h"
#include "positions/netposition.h"
#include "session/appsession.h"

namespace {

// The message codes of a request and its answer. The same code in another answer is not enough:
// ParseNetPositionAnswer also checks that a page is awaited.
constexpr int16_t kPmRequestCode = 1771;
constexpr int16_t kPmAnswerCode = 1772;
// The 40 bytes of the header plus 40 of body, whose last field starts at 28 and is 12 long.
constexpr int16_t kPmRequestLength = 80;
constexpr int kPmHeader = 40;
// A record is a 4-byte token, a 4-byte quantity and an 8-byte floating-point value.
constexpr int kPmRecordSize = 16;
constexpr int16_t kPmErrorBranchManager = 16567;
constexpr int16_t kPmCostIndex = 1;
// The security record's stored price, for a contract the market has not traded.
constexpr size_t kPmStoredPriceOffset = 272;
// CompleteHostPosition reads the stored price through lFaceValue. The build stops if a change to
// the record moves that field.
static_assert(offsetof(ldb_security_info, lFaceValue) == kPmStoredPriceOffset);

int32_t Multiplier(const std::string& symbol) {
    // Starts at zero, so a lookup that fills nothing in gives a multiplier of 0, and
    // CompletePosition tests for that before it divides.
    MULTPREC mp{};
    gApp.m_Utility.GetSymbolMultPrec(symbol, &mp);
    return mp.lMultiplier;
}

// A trade's value in hundredths of a rupee: price (hundredths) x quantity x multiplier.
int64_t ValueHundredths(int32_t price, int32_t quantity, int32_t multiplier) {
    // The cast widens the first factor, so both products are worked out in 64 bits. A price of
    // 2500000 x 75 x 100 gives 18750000000, far above what 32 bits hold.
    return static_cast<int64_t>(price) * quantity * multiplier;
}

// The trades a filter names, read the way its selection says.
std::vector<ldb_order_info> ReadTrades(const ST_PM_FILTER& filter) {
    // Stays empty without a database, and also for a selection that none of the branches below
    // handles.
    std::vector<ldb_order_info> rows;
    if (gApp.m_pDB == nullptr) return rows;
    if (filter.nSelection == kPmAll) {
        gApp.m_pDB->GetAllTradesData(rows);
    } else if (filter.nSelection == kPmProprietary || filter.nSelection == kPmClients) {
        ldb_order_key_proclient key{};
        key.iLatestStatus = 2;
        // In iProClient 2 marks proprietary trades and 1 client trades. AggregateTrades and
        // AddCumulativePositions rely on the same two values.
        key.iProClient = filter.nSelection == kPmProprietary ? 2 : 1;
        if (filter.nSelection == kPmClients)
            std::memcpy(key.cAccountNumber, filter.cAccount, std::min(sizeof key.cAccountNumber - 1, strnlen(filter.cAccount, sizeof filter.cAccount)));
        gApp.m_pDB->GetTradesData(key, rows);
    }
    return rows;
}

}  // namespace

// Moves the five naming texts into a fresh row and assigns that back, so every other field returns
// to its default. A number added to the type later is cleared without a change here, but a new
// naming text has to be moved as well.
void ST_NET_POS_DATA::ClearNumbers() {
    ST_NET_POS_DATA cleared;
    cleared.strInstrument = std::move(strInstrument);
    cleared.strSymbol = std::move(strSymbol);
    cleared.strExpiry = std::move(strExpiry);
    cleared.strStrike = std::move(strStrike);
    cleared.strOptionType = std::move(strOptionType);
    *this = std::move(cleared);
}

CPortfolioPositionBuilder::CPortfolioPositionBuilder() = default;

// The parts are joined without separators, so their order is part of the key. RowFor writes the
// strike as a plain whole number, such as "12500", and a caller that looks up a row must pass the
// same form.
std::string CPortfolioPositionBuilder::PositionKey(const std::string& instrument, const std::string& symbol,
                                                   const std::string& expiry, const std::string& strike,
                                                   const std::string& optionType) {
    return instrument + symbol + expiry + strike + optionType;
}

// Rounds instead of cutting off: 1.15 x 100 comes out just under 115 in floating point and would
// otherwise become 114. A text that is not a number gives 0.
int32_t CPortfolioPositionBuilder::TextToHundredths(const std::string& text) {
    return static_cast<int32_t>(std::llround(std::atof(text.c_str()) * 100.0));
}

// Works on whatever record m_cost holds, so UseTransactionCost must run first for the instrument
// in question. The groups are 0 proprietary buy, 1 proprietary sell, 2 client buy and 3 client
// sell.
double CPortfolioPositionBuilder::CostPercent(int group) const {
    if (group < 0 || group > 3) return 0;
    double p = 0;
    // After 8 leading bytes each group has four 8-byte numbers, of which the last is taken: group
    // 0 is read at byte 32, group 1 at 64, group 2 at 96 and group 3 at 128. The copy avoids
    // reading through a pointer of another type.
    std::memcpy(&p, reinterpret_cast<const uint8_t*>(&m_cost) + 8 + 8 * (group * 4 + 3), sizeof p);
    return std::isfinite(p) ? p : 0;
}

void CPortfolioPositionBuilder::ReadTransactionCost(const char* instrument) {
    m_cost = ldb_transaction_cost_inst{};
    // Copies at most one character less than the field holds; the record was just zeroed, so the
    // name stays terminated.
    std::memcpy(m_cost.cInstrumentName, instrument, strnlen(instrument, sizeof m_cost.cInstrumentName - 1));
    if (gApp.m_pDB == nullptr || gApp.m_pDB->ReadTransactionCostFromDB(&m_cost, kPmCostIndex) != 0) {
        // An instrument without a stored record costs nothing.
        m_cost = ldb_transaction_cost_inst{};
    }
}

// Leaves m_cost set for the instrument, from the database the first time and from the caller's map
// after that. A missing record is remembered too, as zeros, so it isn't looked up again for each
// trade.
void CPortfolioPositionBuilder::UseTransactionCost(const std::string& instrument, CostsRead& read) {
    auto [it, added] = read.try_emplace(instrument);
    if (added) {
        ReadTransactionCost(instrument.c_str());
        it->second = m_cost;
    } else {
        m_cost = it->second;
    }
}

ST_NET_POS_DATA& CPortfolioPositionBuilder::RowFor(PmPositionMap& map, const std::string& instrument,
                                                   const std::string& symbol, const std::string& expiry,
                                                   int32_t strike, const std::string& optionType) {
    const std::string strikeText = std::to_string(strike);
    auto [it, added] = map.try_emplace(PositionKey(instrument, symbol, expiry, strikeText, optionType));
    // The naming texts are written just once, when the row is new. A later trade in the same
    // contract gets the existing row with its sums.
    if (added) {
        it->second.strInstrument = instrument;
        it->second.strSymbol = symbol;
        it->second.strExpiry = expiry;
        it->second.strStrike = strikeText;
        it->second.strOptionType = optionType;
    }
    return it->second;
}

// ---- gathering ----

void CPortfolioPositionBuilder::LoadPositions(const ST_PM_FILTER& filter, PmPositionMap& map, int16_t model,
                                              int32_t domesticRate, const std::string& underlying,
                                              int16_t cumulative) {
    // Both sources add to the same rows, so a contract held from earlier days and traded today
    // ends up as one row.
    if (cumulative == 1) AddCumulativePositions(filter, map);
    // When the host is asked, this returns before any of today's rows exist; they come later
    // through ParseNetPositionAnswer. The result is not used here.
    AddTodaysTrades(filter, map);
    // Must follow both gathering steps, since averages and net figures are derived from the final
    // sums.
    for (auto& entry : map) CompletePosition(entry.second, model, domesticRate, underlying);
}

// Returns 0 when trades were added to the map, 1 when the host was asked instead, and 2 when the
// request was refused. After a 1, m_bAwaitingPage tells whether the request went out.
int CPortfolioPositionBuilder::AddTodaysTrades(const ST_PM_FILTER& filter, PmPositionMap& map) {
    std::vector<ldb_order_info> trades;
    // Every load is a new view: a page still owed to the last one must not land in it.
    if (m_bAwaitingPage) ++m_nAbandonedAnswers;
    // If a page was owed, the counter has just gone up by one, and ParseNetPositionAnswer will
    // drop that many net-position answers before it accepts one for this load.
    m_bAwaitingPage = false;
    m_nAnswerRows = 0;
    if (filter.nSelection == kPmParticipant) {
        if (gApp.m_MarketSession[pmparts::kMarket].m_nHostNetPositionFlag != 0) {
            // Token 0 asks for the first page of a new series.
            m_lContinuationToken = 0;
            // Later pages are requested from ParseNetPositionAnswer, which has no filter of its
            // own and uses this copy.
            m_savedFilter = filter;
            m_bAwaitingPage = SendNetPositionRequest(filter);
            return 1;
        }
        if (filter.nCumulative == 1) {
            AfxMessageBox("Cumulative Positions for Participant option is not allowed !", MB_OK);
            return 2;
        }
        // The participant's approved give-ups that no later message took over.
        std::vector<ldb_gvup_info> giveUps;
        if (gApp.m_pDB != nullptr) gApp.m_pDB->GetGvUpInfo(giveUps, 1);
        const std::string participant = pmparts::Field(filter.cParticipant, sizeof filter.cParticipant);
        for (const ldb_gvup_info& g : giveUps) {
            if (pmparts::Field(g.cParticipant, sizeof g.cParticipant) != participant || g.cState != 'A' || g.cFrom4510 != 'N')
                continue;
            // The give-up is rewritten as a trade so that AggregateTrades can add it like any
            // other. iProClient stays 0, which belongs to no cost group, so these rows carry no
            // transaction cost.
            ldb_order_info t{};
            // The length is that of the trade's field, so the give-up's field must be at least as
            // long. The same holds for the symbol and the option type.
            std::memcpy(t.cInstrumentName, g.cInstrumentName, sizeof t.cInstrumentName);
            std::memcpy(t.cSymbol, g.cSymbol, sizeof t.cSymbol);
            t.lExpiryDate = g.lExpiryDate;
            t.lStrikePrice = g.lStrikePrice;
            std::memcpy(t.cOptionType, g.cOptionType, sizeof t.cOptionType);
            t.iBuySell = g.iBuySell;
            t.lFillQty = g.lFillQty;
            t.lFillPrice = g.lFillPrice;
            trades.push_back(t);
        }
    } else {
        trades = ReadTrades(filter);
    }
    AggregateTrades(trades, map);
    return 0;
}

// Adds each trade to the buy or sell sums of its contract's row. The sums stay whole hundredths,
// so adding many trades brings no rounding error. Multipliers and costs are looked up once per
// symbol and instrument within a call.
void CPortfolioPositionBuilder::AggregateTrades(const std::vector<ldb_order_info>& trades, PmPositionMap& map) {
    std::map<std::string, int32_t> multipliers;
    CostsRead costs;
    for (const ldb_order_info& t : trades) {
        const std::string instrument = pmparts::Field(t.cInstrumentName, sizeof t.cInstrumentName);
        const std::string symbol = pmparts::Field(t.cSymbol, sizeof t.cSymbol);
        // Has to come before CostPercent below, which would otherwise use the previous trade's
        // instrument.
        UseTransactionCost(instrument, costs);
        auto m = multipliers.find(symbol);
        if (m == multipliers.end()) m = multipliers.emplace(symbol, Multiplier(symbol)).first;
        ST_NET_POS_DATA& row = RowFor(map, instrument, symbol, pmparts::DateText(t.lExpiryDate), t.lStrikePrice,
                                      pmparts::Field(t.cOptionType, sizeof t.cOptionType));
        const int64_t hundredths = ValueHundredths(t.lFillPrice, t.lFillQty, m->second);
        // Every value other than 1 counts as a sale.
        const bool buy = t.iBuySell == 1;
        if (buy) {
            row.lBuyQty += t.lFillQty;
            row.llBuyHundredths += hundredths;
        } else {
            row.lSellQty += t.lFillQty;
            row.llSellHundredths += hundredths;
        }
        const int group = t.iProClient == 2 ? (buy ? 0 : 1) : t.iProClient == 1 ? (buy ? 2 : 3) : -1;
        // The first division turns hundredths into rupees, the second applies the percentage:
        // 1000000 hundredths are 10000 rupees, and at 0.05 percent the cost is 5 rupees.
        if (group >= 0) row.dTransactionCost += static_cast<double>(hundredths) / 100.0 * CostPercent(group) / 100.0;
    }
}

int CPortfolioPositionBuilder::AddCumulativePositions(const ST_PM_FILTER& filter, PmPositionMap& map) {
    std::vector<ldb_netpos_info> all;
    if (gApp.m_pDB != nullptr) gApp.m_pDB->GetAllCummulativeNetPositionData(all);
    const std::string account = pmparts::Field(filter.cAccount, sizeof filter.cAccount);
    const std::string participant = pmparts::Field(filter.cParticipant, sizeof filter.cParticipant);
    CostsRead costs;
    for (const ldb_netpos_info& r : all) {
        // Branch and user must both match exactly; 0 is compared like any other number and does
        // not stand for all.
        if (r.iBranch != filter.nBranchId || r.lUserId != filter.nUserId) continue;
        if (filter.nSelection == kPmProprietary && r.iValue != 2) continue;
        // An empty account takes every client's records, a given one only its own.
        if (filter.nSelection == kPmClients &&
            (r.iValue != 1 || (!account.empty() && account != pmparts::Field(r.cAccount, sizeof r.cAccount))))
            continue;
        if (filter.nSelection == kPmParticipant && participant != pmparts::Field(r.cParticipant, sizeof r.cParticipant)) continue;
        const std::string instrument = pmparts::Field(r.cInstrumentName, sizeof r.cInstrumentName);
        UseTransactionCost(instrument, costs);
        ST_NET_POS_DATA& row = RowFor(map, instrument, pmparts::Field(r.cSymbol, sizeof r.cSymbol), pmparts::DateText(r.lExpiryDate),
                                      r.lStrikePrice, pmparts::Field(r.cOptionType, sizeof r.cOptionType));
        // Stored in lakhs; the rows count hundredths of a rupee.
        const int64_t bought = std::llround(r.dBuyValue * 10000000.0);
        // One lakh is 100000 rupees or 10000000 hundredths, so a stored 1.5 becomes 15000000.
        // Rounding removes the small error of the stored fraction before the sums are kept as
        // whole numbers.
        const int64_t sold = std::llround(r.dSellValue * 10000000.0);
        row.lBuyQty += r.lBuyQty;
        row.llBuyHundredths += bought;
        row.lSellQty += r.lSellQty;
        row.llSellHundredths += sold;
        // A record holds both sides at once, so both costs are added. The sell group is always the
        // one after the buy group: 0 and 1 for proprietary, 2 and 3 for client records.
        const int buyGroup = r.iValue == 2 ? 0 : r.iValue == 1 ? 2 : -1;
        if (buyGroup >= 0)
            row.dTransactionCost += static_cast<double>(bought) / 100.0 * CostPercent(buyGroup) / 100.0 +
                                    static_cast<double>(sold) / 100.0 * CostPercent(buyGroup + 1) / 100.0;
    }
    return 0;
}

// ---- completing ----

int CPortfolioPositionBuilder::FindContractToken(const std::string& instrument, const std::string& symbol,
                                                 const std::string& expiry, const std::string& optionType,
                                                 const std::string& strike, ldb_security_info* sec) {
    // Returns 0 only when the stored contract matches all the parts asked for. A failed lookup
    // passes on its own code, and another contract found in its place counts as LDB_ABSENT.
    if (gApp.m_pDB == nullptr) return LDB_ABSENT;
    ldb_contract_key key{};
    pmparts::CopyText(key.cInstrumentName, instrument);
    pmparts::CopyText(key.cSymbol, symbol);
    std::memcpy(key.cSeries, "XX", 2);
    if (expiry.empty()) {
        key.lExpiryDate = -1;
    } else {
        // The check after the lookup divides both expiries by a day, so a different time on the
        // same day still matches.
        key.lExpiryDate = pmparts::ExpirySeconds(expiry);
    }
    // The text is already the stored whole number, as RowFor writes it, so it is not multiplied by
    // 100.
    key.lStrikePrice = std::atoi(strike.c_str());
    pmparts::CopyText(key.cOptionType, optionType);
    ldb_security_info found{};
    const int rc = gApp.m_pDB->GetSecurityStatus(&key, &found);
    if (rc != 0) return rc;
    // The lookup may land on the next contract of the index: only the named one counts.
    if (pmparts::Field(found.cInstrumentName, sizeof found.cInstrumentName) != pmparts::Field(key.cInstrumentName, sizeof key.cInstrumentName) ||
        pmparts::Field(found.cSymbol, sizeof found.cSymbol) != pmparts::Field(key.cSymbol, sizeof key.cSymbol) ||
        found.lExpiryDate / pmparts::kDay != key.lExpiryDate / pmparts::kDay || found.lStrikePrice != key.lStrikePrice ||
        pmparts::Field(found.cOptionType, sizeof found.cOptionType) != pmparts::Field(key.cOptionType, sizeof key.cOptionType))
        return LDB_ABSENT;
    // Written only after the match, so a failed search leaves the caller's record untouched.
    // Callers that need no details may pass null.
    if (sec != nullptr) *sec = found;
    return 0;
}

// Returns 0 when there is no database or no market record. CompleteHostPosition takes 0 as not
// traded and falls back to the stored price.
double CPortfolioPositionBuilder::GetLastTradedPrice(int32_t token) {
    ldb_market_info m{};
    if (gApp.m_pDB == nullptr || gApp.m_pDB->GetMarketInfo(token, &m) != 0) return 0.0;
    return m.LastTradedPrice / 100.0;
}

// Needs the net quantity, net value and transaction cost to be set already. It works from these
// alone, so it suits host rows, which have no buy and sell sums, and CompletePosition ends with it
// too.
void CPortfolioPositionBuilder::CompleteHostPosition(ST_NET_POS_DATA& row, int16_t model, int32_t domesticRate,
                                                     const std::string& underlying) {
    // Cleared first so that a contract that can't be found ends with tokens of 0 and not with
    // those of an earlier run.
    row.lToken = 0;
    row.lUnderlyingToken = 0;
    ldb_security_info sec{};
    if (FindContractToken(row.strInstrument, row.strSymbol, row.strExpiry, row.strOptionType, row.strStrike, &sec) == 0) {
        row.lToken = sec.lToken;
        row.lUnderlyingToken = sec.lAssetToken;
        row.dLastTradedPrice = GetLastTradedPrice(sec.lToken);
        if (row.dLastTradedPrice == 0.0) row.dLastTradedPrice = sec.lFaceValue / 100.0;
    }
    const int32_t multiplier = Multiplier(row.strSymbol);
    // Changes the value in place, so a second call on the same row takes the cost off again unless
    // dNetValue is set anew in between, as CompletePosition does.
    row.dNetValue -= row.dTransactionCost;
    // Net quantity x price in hundredths x multiplier: exact, then rupees.
    const int64_t ltp = std::llround(row.dLastTradedPrice * 100.0);
    // A short position of 50 at 101.15 with multiplier 1 is -50 x 10115 = -505750 hundredths, or
    // -5057.50. With a net value of 5100.00 the profit is 42.50.
    row.dMarkToMarket = static_cast<double>(static_cast<int64_t>(row.lNetQty) * ltp * multiplier) / 100.0;
    row.dProfitLoss = row.dMarkToMarket + row.dNetValue;
    // Runs last, when the tokens, price and net figures of the row are final.
    ComputeOptionRisk(row, model, domesticRate, underlying);
}

// Derives everything afresh from the sums and the transaction cost, so completing a row again
// after more trades were added does not count anything twice.
void CPortfolioPositionBuilder::CompletePosition(ST_NET_POS_DATA& row, int16_t model, int32_t domesticRate,
                                                 const std::string& underlying) {
    const int32_t multiplier = Multiplier(row.strSymbol);
    row.dBuyValue = static_cast<double>(row.llBuyHundredths) / 100.0;
    row.dSellValue = static_cast<double>(row.llSellHundredths) / 100.0;
    // Both divisors are tested, so a row without purchases or without a multiplier shows 0. Buying
    // 100 at 101.00 and 50 at 104.00 gives 1530000 hundredths, and 15300 / 150 makes an average of
    // 102.00.
    row.dBuyAvgPrice = row.lBuyQty != 0 && multiplier != 0
                           ? static_cast<double>(row.llBuyHundredths) / 100.0 / (static_cast<double>(row.lBuyQty) * multiplier)
                           : 0;
    row.dSellAvgPrice = row.lSellQty != 0 && multiplier != 0
                            ? static_cast<double>(row.llSellHundredths) / 100.0 / (static_cast<double>(row.lSellQty) * multiplier)
                            : 0;
    row.lNetQty = row.lBuyQty - row.lSellQty;
    // Money received less money paid: positive when more was sold than bought by value. The
    // subtraction is done in whole hundredths before the division.
    row.dNetValue = static_cast<double>(row.llSellHundredths - row.llBuyHundredths) / 100.0;
    CompleteHostPosition(row, model, domesticRate, underlying);
}

// ---- the participant from the host ----

bool CPortfolioPositionBuilder::SendNetPositionRequest(const ST_PM_FILTER& filter) {
    const CMarketSession& s = gApp.m_MarketSession[pmparts::kMarket];
    // Cut or padded to exactly five characters, because the copies below always take five: "AB1"
    // is sent with two blanks behind it.
    std::string broker = s.GetShared().strBrokerId.substr(0, 5);
    broker.resize(5, ' ');
    // Fields that are skipped below therefore go out as zeros and not with what the last request
    // left.
    std::memset(m_request, 0, sizeof m_request);
    // The header in host order, as every request the channel takes; the body in network order.
    std::memcpy(m_request + 10, &kPmRequestCode, 2);
    std::memcpy(m_request + 38, &kPmRequestLength, 2);
    uint8_t* body = m_request + kPmHeader;
    const int memberType = s.MemberType();
    // For member type 1 the first five bytes stay zero.
    if (memberType != 1) std::memcpy(body, broker.data(), 5);
    // The monitor asks for the dealer's own member as the trader.
    std::memcpy(body + 5, broker.data(), 5);
    WriteBE16(body + 10, static_cast<uint16_t>(memberType));
    WriteBE16(body + 12, static_cast<uint16_t>(filter.nBranchId));
    WriteBE32(body + 14, static_cast<uint32_t>(filter.nUserId));
    // Zero for the first page, afterwards the last token of the page just read, from which the
    // host continues.
    WriteBE32(body + 18, static_cast<uint32_t>(m_lContinuationToken));
    body[22] = 'A';
    static const char* const kGroups[] = {"ALL", "PRO", "CLI"};
    // The selection's value is the index, so the order of the table must follow those constants.
    // Other values leave the three bytes zero.
    if (filter.nSelection >= 0 && filter.nSelection <= 2) std::memcpy(body + 23, kGroups[filter.nSelection], 3);
    body[26] = 'D';
    body[27] = filter.nCumulative == 1 ? 'Y' : 'N';
    if (filter.nSelection == kPmParticipant) {
        // Blanks first, then the name over them: a short name is padded to 12 and a longer one is
        // cut there.
        std::memset(body + 28, ' ', 12);
        const std::string participant = pmparts::Field(filter.cParticipant, sizeof filter.cParticipant);
        std::memcpy(body + 28, participant.data(), std::min<size_t>(participant.size(), 12));
    }
    HWND channel = gApp.GetChannelWindowHandle(pmparts::kMarket);
    // False when there is no channel or the post fails. Both callers store the result in
    // m_bAwaitingPage, so no answer is expected for a request that never left.
    return channel != nullptr &&
           gApp.m_Utility.PostToWindow(channel, WM_SEND_TO_HOST, 0, m_request, static_cast<WORD>(sizeof m_request)) != 0;
}

// Returns 0 when a page was read and more may follow, 1 when the series has ended with rows, and
// -1 otherwise. With -1 a text in error means the series failed or was empty; for a message that
// isn't meant for this series, error is left as it was.
int CPortfolioPositionBuilder::ParseNetPositionAnswer(const uint8_t* msg, size_t length, std::string& error,
                                                      std::vector<ST_NET_POS_DATA>& rows) {
    if (msg == nullptr || length < static_cast<size_t>(kPmHeader)) return -1;
    int16_t code = 0, hostError = 0;
    std::memcpy(&code, msg + 10, 2);
    std::memcpy(&hostError, msg + 12, 2);
    // Only a net-position page is read, and only as the page its series waits for: the net
    // position window's pages come here too.
    if (code != kPmAnswerCode) return -1;
    // Answers to earlier loads are expected ahead of the current one, so the count is worked off
    // before m_bAwaitingPage is looked at.
    if (m_nAbandonedAnswers > 0) {
        --m_nAbandonedAnswers;
        return -1;
    }
    if (!m_bAwaitingPage) return -1;
    // Cleared as soon as the page is accepted, so every way out below ends the wait. Only the
    // request for the next page sets it again.
    m_bAwaitingPage = false;
    if (hostError != 0) {
        if (hostError == kPmErrorBranchManager)
            error = "Branch Manager can not view Net Position of Corporate Manager";
        else
            CUtility::GetHostErrorTextString(msg, error, pmparts::kMarket, TRUE, length);
        m_nAnswerRows = 0;
        return -1;
    }
    const int claimed = length >= static_cast<size_t>(kPmHeader + 2) ? static_cast<int16_t>(ReadBE16(msg + kPmHeader)) : 0;
    const int present = length >= static_cast<size_t>(kPmHeader + 2)
                            ? static_cast<int>((length - kPmHeader - 2) / kPmRecordSize)
                            : 0;
    // The claimed number is limited to the records that really arrived, and a negative one becomes
    // 0. A message of 90 bytes has room for (90 - 42) / 16 = 3 records, so a claim of 5 reads 3.
    const int count = std::clamp(claimed, 0, present);
    const int32_t before = m_lContinuationToken;
    // A page whose last token does not advance would repeat itself: it ends the series.
    const bool stalled =
        count > 0 && before != 0 &&
        static_cast<int32_t>(ReadBE32(msg + kPmHeader + 2 + (count - 1) * kPmRecordSize)) <= before;
    // The normal end of a series is an empty page after at least one row. If no row was ever
    // added, the user gets the message instead.
    if (count == 0 || stalled) {
        if (m_nAnswerRows != 0) {
            m_nAnswerRows = 0;
            return 1;
        }
        error = "No positions available to display.";
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t* rec = msg + kPmHeader + 2 + i * kPmRecordSize;
        const auto token = static_cast<int32_t>(ReadBE32(rec));
        const auto quantity = static_cast<int32_t>(ReadBE32(rec + 4));
        // The value arrives as two big-endian halves. They are joined as an integer first and the
        // bits then copied into a double, which works whatever the byte order of the machine.
        const uint64_t bits = (static_cast<uint64_t>(ReadBE32(rec + 8)) << 32) | ReadBE32(rec + 12);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        // Stored before the contract is looked up, so an unknown contract is skipped but the next
        // request still continues behind it.
        m_lContinuationToken = token;
        ldb_security_info sec{};
        if (gApp.m_pDB == nullptr || gApp.m_pDB->GetSecInfo(token, &sec) != 0) continue;
        ST_NET_POS_DATA row;
        row.strInstrument = pmparts::Field(sec.cInstrumentName, sizeof sec.cInstrumentName);
        row.strSymbol = pmparts::Field(sec.cSymbol, sizeof sec.cSymbol);
        row.strExpiry = pmparts::DateText(sec.lExpiryDate);
        row.strStrike = std::to_string(sec.lStrikePrice);
        row.strOptionType = pmparts::Field(sec.cOptionType, sizeof sec.cOptionType);
        row.lNetQty = quantity;
        // Turns the sign round and divides by 100: 250000 becomes -2500.00. A value below 100000
        // in size, or one that is not a finite number, counts as 0.
        row.dNetValue = (std::isfinite(value) && std::fabs(value) >= 100000.0 ? -value : 0.0) / 100;
        rows.push_back(std::move(row));
        // Counts only rows that were added, over all pages of the series; the end of the series is
        // judged by it.
        ++m_nAnswerRows;
    }
    // Uses the token of the last record just read. Each page thus asks for the next one, until an
    // empty page, a token that doesn't advance or an error ends the series.
    m_bAwaitingPage = SendNetPositionRequest(m_savedFilter);
    return 0;
}
