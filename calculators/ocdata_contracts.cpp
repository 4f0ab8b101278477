// Setting a chain up from the local database: its option instruments, contracts and strikes, the
// rates of the pricing settings, and each contract's values with its implied volatility.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "calculators/ocdata.h"
#include "core/wire.h"
#include "ldb/assetrates.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "session/appsession.h"

namespace {

constexpr int16_t kFirstOptionInstrument = 1001;
// The selection ignores the strike; the value only marks the field as unused.
constexpr int32_t kAnyStrike = static_cast<int32_t>(0x80000002u);
// Byte offsets into the stored market record at which GetContractValues reads a quantity, with its
// price four bytes further on. They are tied to the record's layout and must move with it.
constexpr int kBestBuy = 324;
constexpr int kBestSell = 384;

// Gives null when there is no session or the session has no database, so each caller tests the
// result before using it.
CRazeVuroDB* ChainDatabase() { return SessionExists() ? gApp.m_pDB : nullptr; }

// Clears the whole field, then copies at most N - 1 bytes, so the field ends in a zero byte
// however long the text is. A null text leaves it empty. In a three-byte field "CE" fits whole,
// and a longer text is cut to two characters.
template <size_t N>
void PutText(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    if (text != nullptr) std::memcpy(field, text, strnlen(text, N - 1));
}

// Stops at the first zero byte or at the field's end, so a field filled to its last byte without a
// terminator is still read correctly.
template <size_t N>
std::string TextOf(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// The date of a "DDMMMYYYY" text at the exchange's expiry time of day.
int32_t ExpiryOfText(const char* text) {
    // The conversion hands back year, month and day through these. They are dropped, as only the
    // seconds are needed.
    int16_t y = 0, m = 0, d = 0;
    return CUtility::AddExpiryTimeOfDay(CUtility::DateTimeTextToSeconds(&y, &m, &d, text, nullptr, nullptr, nullptr,
                                                                        nullptr));
}

// Both codes of a side count here and in IsPut, whereas GetOptionSide accepts just "CE" and "PE".
bool IsCall(const std::string& type) { return type == "CE" || type == "CA"; }
bool IsPut(const std::string& type) { return type == "PE" || type == "PA"; }

}  // namespace

// The database fills the caller's list, which is then trimmed in place. Null entries go as well,
// so a caller may use each remaining entry without testing it, as the chain window does when it
// fills its instrument list.
int COCData::GetOptionInstruments(LdbInstrumentList& instruments) {
    CRazeVuroDB* db = ChainDatabase();
    if (db == nullptr || db->GetAllInstruments(instruments) == 0) return 0;
    std::erase_if(instruments, [](const std::unique_ptr<ldb_instrument_info>& i) {
        return i == nullptr || i->iInstrumentNumber < kFirstOptionInstrument;
    });
    return 1;
}

// Only the instrument, symbol and expiry come from the caller; series, strike, option type and
// level are fixed, so one call fetches the contracts of both sides at all strikes. The database
// answers 0 for success, which is turned into 1 here.
int COCData::GetChainContracts(LdbSecurityList& contracts, const char* instrument, const char* symbol,
                               const char* expiryText) {
    CRazeVuroDB* db = ChainDatabase();
    if (db == nullptr) return 0;
    ldb_contract_key key{};
    PutText(key.cInstrumentName, instrument);
    PutText(key.cSymbol, symbol);
    PutText(key.cSeries, "XX");
    key.lExpiryDate = ExpiryOfText(expiryText);
    key.lStrikePrice = kAnyStrike;
    PutText(key.cOptionType, "AL");
    key.iCALevel = 0;
    return db->GetMultipleSecBySelection(key, contracts, LdbNoStrike{}) == 0 ? 1 : 0;
}

// Builds the key from the record's own fields and reads the contract again into work, which must
// not be null. Without a database the answer is 0, so BuildStrikeList then skips all contracts.
int COCData::ContractExists(const ldb_security_info& security, ldb_security_info* work) {
    CRazeVuroDB* db = ChainDatabase();
    if (db == nullptr || work == nullptr) return 0;
    ldb_contract_key key{};
    std::memcpy(key.cInstrumentName, security.cInstrumentName, sizeof key.cInstrumentName);
    std::memcpy(key.cSymbol, security.cSymbol, sizeof key.cSymbol);
    std::memcpy(key.cSeries, security.cSeries, sizeof key.cSeries);
    key.lExpiryDate = security.lExpiryDate;
    key.lStrikePrice = security.lStrikePrice;
    std::memcpy(key.cOptionType, security.cOptionType, sizeof key.cOptionType);
    key.iCALevel = security.iCALevel;
    return db->GetSecurityByContract(key, work, -1) == 0 ? 1 : 0;
}

// The list decides: a strike that is not in it leaves the maps untouched and still returns 1.
// Otherwise the strike leaves the list and both maps together, so that no map keeps a contract
// without a row. Removing 10500 from {10000, 10500} leaves {10000} and a count of 1.
int COCData::RemoveStrike(OcStrikeMap& calls, OcStrikeMap& puts, std::vector<int32_t>* strikes, int* strikeCount,
                          int32_t strike) {
    if (strikes == nullptr) return 0;
    const auto at = std::find(strikes->begin(), strikes->end(), strike);
    if (at == strikes->end()) return 1;
    calls.erase(strike);
    puts.erase(strike);
    strikes->erase(at);
    if (strikeCount != nullptr) *strikeCount = static_cast<int>(strikes->size());
    return 1;
}

// Makes one pass over the contracts and sorts at the end. The maps receive plain pointers into
// contracts, so that list must outlive them. They are not cleared here, unlike strikes, so they
// should come in empty. Where two contracts share strike and side, the later one wins.
int COCData::BuildStrikeList(int count, const LdbSecurityList& contracts, OcStrikeMap& calls, OcStrikeMap& puts,
                             std::vector<int32_t>* strikes, int* strikeCount, const CONTRACT_SELECTION& selection) {
    if (count <= 0 || strikes == nullptr) return 0;
    strikes->clear();
    strikes->reserve(static_cast<size_t>(count));
    if (strikeCount != nullptr) *strikeCount = 0;
    const std::string symbol = TextOf(selection.cSymbol);
    // Bounded by both figures: a count of 50 with 40 contracts walks 40.
    const size_t n = std::min(static_cast<size_t>(count), contracts.size());
    for (size_t i = 0; i < n; ++i) {
        ldb_security_info* c = contracts[i].get();
        if (c == nullptr) continue;
        ldb_security_info work{};
        // Skips a contract the database no longer holds, one whose first market entry has
        // eligibility '0', and one of another symbol. The copy read into work serves this test
        // alone; the maps keep the caller's record.
        if (ContractExists(*c, &work) != 1 || c->MarketTypes[0].cEligibility == '0' || TextOf(c->cSymbol) != symbol)
            continue;
        // A contract marked "1" takes its strike out, until a later contract of it brings it back.
        if (TextOf(c->cTwoLetterCode) == "1") {
            // The removal takes both sides. After a 10000 CE, a marked 10000 PE also drops the
            // call already stored, and a later unmarked 10000 PE brings the strike back with its
            // put side alone. The result therefore depends on the order of the contracts.
            RemoveStrike(calls, puts, strikes, strikeCount, c->lStrikePrice);
            continue;
        }
        const std::string type = TextOf(c->cOptionType);
        if (IsCall(type)) calls[c->lStrikePrice] = c;
        else if (IsPut(type)) puts[c->lStrikePrice] = c;
        // The call and the put of a strike share one entry, so it is added for whichever comes
        // first.
        if (std::find(strikes->begin(), strikes->end(), c->lStrikePrice) == strikes->end())
            strikes->push_back(c->lStrikePrice);
    }
    // The count is written after the loop because adding a strike does not update it, while
    // RemoveStrike may have set it midway.
    std::sort(strikes->begin(), strikes->end());
    if (strikeCount != nullptr) *strikeCount = static_cast<int>(strikes->size());
    return 1;
}

// Fills a key from the texts, reads the nearest contract and then checks that it is the one asked
// for. The caller's record is written only on success.
int COCData::FindContract(const char* instrument, const char* symbol, const char* expiryText, const char* optionType,
                          const char* strikeText, ldb_security_info* security) {
    CRazeVuroDB* db = ChainDatabase();
    if (db == nullptr) return LDB_ABSENT;
    ldb_contract_key key{};
    PutText(key.cInstrumentName, instrument);
    PutText(key.cSymbol, symbol);
    PutText(key.cSeries, "XX");
    PutText(key.cOptionType, optionType);
    // The strike text is taken as a whole number in the record's own unit, without scaling:
    // "10000" becomes 10000. A null text gives 0.
    key.lStrikePrice = strikeText != nullptr ? static_cast<int32_t>(std::strtol(strikeText, nullptr, 10)) : 0;
    key.iCALevel = 0;
    // An empty expiry becomes -1, for which the comparison below accepts whatever expiry was
    // found.
    key.lExpiryDate = expiryText == nullptr || *expiryText == '\0' ? -1 : ExpiryOfText(expiryText);
    ldb_security_info found{};
    const int rc = db->GetSecurityStatus(&key, &found);
    // The database's own code is passed on, so a caller should test for 0 and not for one
    // particular failure.
    if (rc != 0) return rc;
    // The read stops at the contract at or before the key: only the contract itself is found.
    const bool same = TextOf(found.cInstrumentName) == TextOf(key.cInstrumentName) &&
                      TextOf(found.cSymbol) == TextOf(key.cSymbol) && TextOf(found.cOptionType) == TextOf(key.cOptionType) &&
                      found.lStrikePrice == key.lStrikePrice && (key.lExpiryDate == -1 || found.lExpiryDate == key.lExpiryDate);
    if (!same) return LDB_ABSENT;
    if (security != nullptr) *security = found;
    return 0;
}

// Sets the two rates ComputeImpliedVolatility works with, so it has to run before volatilities are
// worked out for a new underlying. The domestic rate is the user's own when its record is marked
// 'U', else the exchange's. A rate that cannot be read becomes 0, but without a database both keep
// their former values.
void COCData::LoadRates(int32_t underlyingToken) {
    CRazeVuroDB* db = ChainDatabase();
    if (db == nullptr) return;
    ldb_assetvolforintrate_info domestic{};
    if (db->GetAssetVolIntRateFromDB('3', 0, &domestic) == 0 && domestic.cMarker == 'U') {
        m_lDomesticRate = CustomDomesticRate(domestic);
    } else {
        ldb_asset_info exchange{};
        m_lDomesticRate = db->GetAssetInfoFromDB(-1, &exchange) == 0 ? ExchangeDomesticRate(exchange) : 0;
    }
    ldb_assetvolforintrate_info source{};
    // A settings record that cannot be read counts as 'E', which leads to the asset's own rate
    // below.
    const char letter = db->GetAssetVolIntRateFromDB('5', 0, &source) == 0 ? source.cMarker : 'E';
    if (letter == 'U') {
        // The user's foreign rate is stored per underlying, hence the token in the key, where the
        // domestic one is read under 0.
        ldb_assetvolforintrate_info own{};
        m_lForeignRate = db->GetAssetVolIntRateFromDB('4', underlyingToken, &own) == 0 ? CustomForeignRate(own) : 0;
    } else {
        ldb_asset_info asset{};
        m_lForeignRate = db->GetAssetInfoFromDB(underlyingToken, &asset) == 0 ? AssetForeignRate(asset) : 0;
    }
}

// The price of a token's own book: the last trade of its normal-market record, else its token
// market record's price; 0 when neither is known.
int32_t COCData::PriceOfToken(int32_t token) {
    CRazeVuroDB* db = ChainDatabase();
    if (db == nullptr) return 0;
    ldb_market_info_idx_mkttkbkau key{};
    key.lToken = token;
    key.iMarketType = 1;
    ldb_market_info info{};
    // A record that exists decides the price even if it holds 0; the token market record is tried
    // only when this read fails. UnderlyingPriceOf differs and also moves on when the price is 0.
    if (db->GetMarketInfoRecord(key, &info) == 0) return info.LastTradedPrice;
    ldb_watch_info watch{};
    const int market = gApp.m_nDefaultMarket.load() == 0 ? 0 : 1;
    if (db->GetTokenMarketRecord(token, 1, 0, &watch, static_cast<int16_t>(market)) == 0) {
        int32_t price = 0;
        // Taken by byte offset, so it depends on the layout of ldb_watch_info. The copy avoids
        // reading an integer through a cast pointer.
        std::memcpy(&price, reinterpret_cast<const uint8_t*>(&watch) + 64, sizeof price);
        return price;
    }
    return 0;
}

// Picks the source by the token's range: 1 to 1000 is an asset and is read from its asset record,
// so 1000 goes there while 1001 goes to the market record. A market price of 0 or less falls
// through to the token market record. The result is in hundredths, 0 when nothing is known.
int32_t COCData::UnderlyingPriceOf(int32_t underlyingToken) {
    CRazeVuroDB* db = ChainDatabase();
    if (db == nullptr) return 0;
    if (underlyingToken >= 1 && underlyingToken <= kLastAssetToken) {
        ldb_asset_info asset{};
        return db->GetAssetRecord(underlyingToken, &asset) == 0 ? asset.lDealPrice : 0;
    }
    ldb_market_info info{};
    const int32_t price = db->GetMarketInfoByToken(underlyingToken, &info) == 0 ? info.LastTradedPrice : 0;
    if (price > 0) return price;
    ldb_watch_info watch{};
    const int market = gApp.m_nDefaultMarket.load() == 0 ? 0 : 1;
    if (db->GetTokenMarketRecord(underlyingToken, 1, 0, &watch, static_cast<int16_t>(market)) != 0) return price;
    int32_t stored = 0;
    std::memcpy(&stored, reinterpret_cast<const uint8_t*>(&watch) + 64, sizeof stored);
    return stored;
}

// For "OPTFUT" the contract's underlying is itself the futures contract, so no search is needed.
// An instrument that does not begin with "OPT", the empty one included, has no futures here.
int32_t COCData::FindFuturesOf(const ldb_security_info& security, const CONTRACT_SELECTION& selection) {
    const std::string instrument = TextOf(selection.cInstrumentName);
    if (instrument.compare(0, 3, "OPT") != 0) return 0;
    if (instrument == "OPTFUT") return security.lAssetToken;
    // The futures of the same symbol and expiry, under "FU" for "OP" (OPTIDX -> FUTIDX).
    int32_t token = 0;
    return CUtility::LookupFuturesOfOption(selection, &token) ? token : 0;
}

// Returns 1 whenever both pointers are given, so the result does not tell whether the database had
// prices. The values are reset first, so nothing of a previous contract survives in a reused
// structure.
int COCData::GetContractValues(const ldb_security_info* security, OC_CONTRACT_VALUES* values,
                               const CONTRACT_SELECTION& selection) {
    if (security == nullptr || values == nullptr) return 0;
    *values = OC_CONTRACT_VALUES{};
    CRazeVuroDB* db = ChainDatabase();
    if (db == nullptr) return 1;
    const int32_t underlyingPrice = UnderlyingPriceOf(security->lAssetToken);
    int32_t futuresPrice = 0;
    if (const int32_t futures = FindFuturesOf(*security, selection); futures != 0) {
        // A noticed price applies to its own token; other futures are read from the store, and a
        // failed read counts as 0.
        if (futures == m_lNoticedFuturesToken) futuresPrice = m_lNoticedFuturesPrice;
        else if (db->GetMarketInfoValue(futures, &futuresPrice) != 0) futuresPrice = 0;
    }
    ldb_market_info info{};
    if (db->GetMarketInfoByToken(security->lToken, &info) == 0) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&info);
        values->dLtp = info.LastTradedPrice / 100.0;
        values->lTradedQty = info.VolTradedToday;
        // The depth levels are kept in wire order.
        values->lBidQty = static_cast<int32_t>(ReadBE32(bytes + kBestBuy));
        // The bytes 00 00 30 39 read as 12345, which is a price of 123.45. The cast to a signed
        // value comes before the division, so a negative price keeps its sign.
        values->dBidPrice = static_cast<int32_t>(ReadBE32(bytes + kBestBuy + 4)) / 100.0;
        values->lOfferQty = static_cast<int32_t>(ReadBE32(bytes + kBestSell));
        values->dOfferPrice = static_cast<int32_t>(ReadBE32(bytes + kBestSell + 4)) / 100.0;
        double volatility = 0;
        values->dImpliedVolatility =
            ComputeImpliedVolatility(security->lToken, security->lAssetToken, info.LastTradedPrice, underlyingPrice,
                                     security->lStrikePrice, security->cOptionType, security->lMaturityDate, &volatility,
                                     futuresPrice)
                ? volatility
                : -1;
    }
    ldb_openinterest_info oi{};
    values->lOpenInterest = db->GetOpenInterest(security->lToken, &oi) == 0 ? oi.lOpenInterest : -1;
    return 1;
}

// Fills in what the caller left out, then hands the figures to the solver of the chosen pricing
// model. The result is written only when 1 is returned, so on 0 the caller's variable keeps its
// old value.
int COCData::ComputeImpliedVolatility(int32_t token, int32_t underlyingToken, int32_t optionPrice,
                                      int32_t underlyingPrice, int32_t strike, const char* optionType,
                                      int32_t expirySeconds, double* result, int32_t futuresPrice) {
    if (result == nullptr) return 0;
    CRazeVuroDB* db = ChainDatabase();
    // 1. Years to the expiry; none left counts as one day.
    double years = 0;
    // A contract without an expiry at hand is looked up by its token. If that fails too, the time
    // stays 0 and becomes the one day set below.
    int32_t expiry = expirySeconds;
    if (expiry <= 0 && db != nullptr) {
        ldb_security_info summary{};
        expiry = db->GetSecuritySummaryByToken(token, &summary) == 0 ? summary.lMaturityDate : 0;
    }
    if (expiry > 0) {
        char date[16] = {};
        CUtility::SecondsToDateText(expiry, date);
        years = CUtility::GetYearsToDate(date);
    }
    if (years == 0) years = 1.0 / 365;
    // 2. The underlying's price when not given.
    int32_t s = underlyingPrice;
    // A lookup that finds nothing leaves s below 1, and the next step turns that away.
    if (s < 1 && db != nullptr) {
        if (underlyingToken >= 1 && underlyingToken <= kLastAssetToken) {
            ldb_asset_info asset{};
            if (db->GetAssetRecord(underlyingToken, &asset) == 0) s = asset.lDealPrice;
        } else if (const int32_t price = PriceOfToken(underlyingToken); price != 0) {
            s = price;
        }
    }
    // 3. Only Black 76 prices without the underlying.
    if (m_chPricingModel != 'K' && s <= 0) return 0;
    // 4. The option's own price when not given.
    int32_t p = optionPrice;
    if (p == 0) p = PriceOfToken(token);
    // 5.
    const std::string type = optionType != nullptr ? std::string(optionType, strnlen(optionType, 3)) : std::string();
    // Past this test, a type that is not a call code is priced as a put.
    if (type.empty() || type == "XX" || p <= 0) return 0;
    const double S = s / 100.0, K = strike / 100.0, F = futuresPrice / 100.0, P = p / 100.0;
    // Rates are held in hundredths of a percent: 650 becomes 0.065, while a price of 12550 above
    // becomes 125.50.
    const double rd = m_lDomesticRate / 10000.0, rf = m_lForeignRate / 10000.0;
    const bool call = IsCall(type);
    double sigma = 0;
    // 'B' takes the two rates as one net rate, for example 0.065 - 0.010 = 0.055. 'G' passes them
    // separately, and the remaining model works from the futures price instead of the
    // underlying's.
    if (m_chPricingModel == 'B') {
        sigma = call ? CUtility::GetCallImpliedVolatility(S, K, rd - rf, years, P)
                     : CUtility::GetPutImpliedVolatility(S, K, rd - rf, years, P);
    } else if (m_chPricingModel == 'G') {
        sigma = call ? CUtility::GetCurrencyCallImpliedVolatility(S, K, rd, rf, years, P)
                     : CUtility::GetCurrencyPutImpliedVolatility(S, K, rd, rf, years, P);
    } else {
        sigma = call ? CUtility::GetFuturesCallImpliedVolatility(F, K, rd - rf, years, P)
                     : CUtility::GetFuturesPutImpliedVolatility(F, K, rd - rf, years, P);
    }
    *result = sigma * 100.0;
    return 1;
}

// Gives 0 both for a token without a record and for a stored price of 0, so a caller cannot tell
// the two apart.
double COCData::GetLastPrice(int32_t token) {
    CRazeVuroDB* db = ChainDatabase();
    ldb_market_info info{};
    if (db == nullptr || db->GetMarketInfo(token, &info) != 0) return 0;
    return info.LastTradedPrice / 100.0;
}

int COCData::GetUnderlyingPrice(double* price) {
    if (price != nullptr) *price = UnderlyingPriceOf(m_lUnderlyingToken) / 100.0;
    return 1;
}

// Compares two characters, so a longer text that begins with "CE" or "PE" is accepted too. The
// American codes "CA" and "PA" give -1.
int COCData::GetOptionSide(const char* optionType) {
    if (optionType == nullptr) return -1;
    if (std::strncmp(optionType, "CE", 2) == 0) return 0;
    if (std::strncmp(optionType, "PE", 2) == 0) return 1;
    return -1;
}

// The window's dates mark a time when the contract is not tradable, from the start date up to but
// not including the end date. With start 100 and end 200, a today of 100 to 199 gives 0 and 200
// passes. A start of 0 means no window, an end of 0 one that does not close.
int COCData::IsContractTradable(const ldb_security_info* security) {
    if (security == nullptr) return 0;
    int32_t today = 0;
    CUtility::GetTodaySeconds(&today);
    const int32_t start = security->lWindowStartDate, end = security->lWindowEndDate;
    if (start != 0 && start <= today && (end == 0 || end > today)) return 0;
    if (security->MarketTypes[0].iStatus == 3) return 0;
    if (security->MarketTypes[0].cEligibility == '0') return 0;
    return 1;
}
