/*
 * Makes up a small consistent market and writes it to disk as pipe-separated master files.
 * GenerateMarket turns a MarketSpec into contract lines, index lines first, and then into spread
 * and cross-currency pairs, which hold only tokens. WriteMasterFiles looks those tokens up again
 * and passes the full lines to the formatters, whose field positions are the files' layout. With
 * demoPrices set, base prices and bands are computed in a last pass, once all the indices and
 * derivatives are in the list. Expiries are counted in whole days from the host's clock, or from a
 * day the caller gives.
 */
#include "testhost/masterfiles.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <map>

#include "core/utility.h"
#include "testhost/orderdesk.h"

namespace testhost {
namespace {

constexpr const char* kHeader = "ZORTCO master file";
constexpr int32_t kDay = 86400;

// Puts a pipe after every field, the last included, so a caller appends its final field straight
// to the result: {"a", "b"} gives "a|b|", and adding 'N' gives "a|b|N".
std::string Join(const std::vector<std::string>& fields) {
    std::string line;
    for (const std::string& f : fields) line += f + "|";
    return line;
}

// Replaces whatever the file held. Binary mode keeps "\r\n" as written; text mode on Windows would
// turn it into "\r\r\n". An empty list still yields a file with its header line.
bool WriteLines(const std::filesystem::path& file, const std::string& header, const std::vector<std::string>& lines) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << header << "\r\n";
    for (const std::string& l : lines) out << l << "\r\n";
    return static_cast<bool>(out);
}

}  // namespace

// Fills 68 fields by position and appends the delete flag as the 69th. A position that is not
// assigned stays an empty string but still gets its pipe, so the later fields keep their places;
// 16, 19, 22, 25 and 50 are such gaps.
std::string FormatContractLine(const ContractLine& c) {
    std::vector<std::string> f(68);
    f[0] = std::to_string(c.token);
    f[1] = std::to_string(c.assetToken);
    f[2] = c.instrument;
    f[3] = c.symbol;
    f[4] = c.series;
    f[5] = "";
    f[6] = std::to_string(c.expiry);
    f[7] = std::to_string(c.strike);
    f[8] = c.optionType;
    f[9] = std::to_string(c.precision);
    f[10] = std::to_string(c.caLevel);
    f[11] = "N";
    f[12] = "1";
    // Only a positive irfValue is written, with two decimals (7.5 becomes "7.50"); any other
    // contract carries the fixed "8".
    if (c.irfValue > 0) {
        char coupon[32];
        std::snprintf(coupon, sizeof coupon, "%.2f", c.irfValue);
        f[13] = coupon;
    } else {
        f[13] = "8";
    }
    // Statuses and eligibility flags of market types 1 to 4.
    for (int k = 0; k < 3; ++k) {
        // Three positions per market type, of which the third stays empty: k = 1 writes 17 and 18
        // and skips 19. Type 4 follows at 23 and 24 from its own status member, but its flag is
        // the fourth of the same eligibility array.
        f[static_cast<size_t>(14 + 3 * k)] = std::to_string(c.status[k]);
        f[static_cast<size_t>(15 + 3 * k)] = std::string(1, c.eligibility[k]);
    }
    f[23] = std::to_string(c.marketType4Status);
    f[24] = std::string(1, c.eligibility[3]);
    f[26] = "0";
    f[27] = std::to_string(c.valueDate);
    // A zero irfDate means none was given, and the expiry stands in for it.
    f[28] = std::to_string(c.irfDate != 0 ? c.irfDate : c.expiry);
    f[29] = "10";
    f[30] = std::to_string(c.minimumLot);
    f[31] = std::to_string(c.regularLot);
    f[32] = std::to_string(c.tickSize);
    char capital[32];
    std::snprintf(capital, sizeof capital, "%.2f", c.issuedCapital);
    f[33] = capital;
    f[34] = std::to_string(c.confirmQuantity) + ".0";
    f[35] = std::to_string(c.freezeQuantity) + ".0";
    // Filler first: each position gets its own number, and the assignments below replace those
    // that carry real values. This loop has to stay ahead of them or it would wipe out the base
    // price, dates and bands. Positions 37, 38, 44 to 46, 48 and 49 keep the filler.
    for (int i = 36; i <= 49; ++i) f[i] = std::to_string(i);
    f[36] = std::to_string(c.basePrice);
    f[39] = std::to_string(c.admissionDate);
    f[40] = std::to_string(c.expulsionDate);
    f[41] = std::to_string(c.readmissionDate);
    f[42] = std::to_string(c.bandLow);
    f[43] = std::to_string(c.bandHigh);
    f[47] = std::to_string(c.changeTime);
    f[51] = std::to_string(c.multiplier);
    f[52] = "0-9999999";
    f[53] = c.name;
    f[54] = "0";
    f[55] = "0";
    f[56] = "0";
    f[57] = std::string(1, c.termsEligibility);
    f[58] = "STANDARD CONTRACT";
    for (int i = 59; i <= 64; ++i) f[i] = "N";
    f[65] = "REMARK";
    f[66] = "UNIT";
    f[67] = "1";
    return Join(f) + c.deleteFlag;
}

// 28 joined fields and the delete flag: both tokens, seven descriptive fields for each leg, five
// filler numbers, then lot and tick of each leg. The first leg's fields come first throughout, so
// swapping a and b describes a different spread.
std::string FormatSpreadLine(const ContractLine& a, const ContractLine& b, char deleteFlag) {
    std::vector<std::string> f = {std::to_string(a.token), std::to_string(b.token)};
    for (const ContractLine* leg : {&a, &b}) {
        f.push_back(leg->instrument);
        f.push_back(leg->symbol);
        f.push_back(leg->series);
        f.push_back(std::to_string(leg->expiry));
        f.push_back(std::to_string(leg->strike));
        f.push_back(leg->optionType);
        f.push_back(std::to_string(leg->caLevel));
    }
    for (int v : {1, 2, 3, 4, 5}) f.push_back(std::to_string(v));
    f.push_back(std::to_string(a.regularLot));
    f.push_back("0");
    f.push_back(std::to_string(a.tickSize));
    f.push_back(std::to_string(b.regularLot));
    f.push_back("0");
    f.push_back(std::to_string(b.tickSize));
    f.push_back("1");
    return Join(f) + deleteFlag;
}

// Twelve joined fields and the pair name as the 13th. Unlike a spread's, a leg here has five
// fields, without series and corporate-action level.
std::string FormatCrossCurrencyLine(const ContractLine& a, const ContractLine& b, const std::string& pair) {
    std::vector<std::string> f = {std::to_string(a.token), std::to_string(b.token)};
    for (const ContractLine* leg : {&a, &b}) {
        f.push_back(leg->instrument);
        f.push_back(leg->symbol);
        f.push_back(std::to_string(leg->expiry));
        f.push_back(std::to_string(leg->strike));
        f.push_back(leg->optionType);
    }
    return Join(f) + pair;
}

// Concatenated by hand: the leading std::string makes each + append, the two chars included, as
// text and not as numbers.
std::string FormatParticipantLine(const std::string& id, const std::string& name, char status, char deleteFlag,
                                  int32_t changeTime) {
    return id + "|" + name + "|" + status + "|" + deleteFlag + "|" + std::to_string(changeTime);
}

// 45 joined fields, the delete flag being the last of them, and a fixed "10" as the 46th. Only
// token, symbol, series, change time and delete flag vary; the rest is constant or built from the
// symbol.
std::string FormatSecurityLine(int32_t token, const std::string& symbol, const std::string& series, int32_t changeTime,
                               char deleteFlag) {
    std::vector<std::string> f(45);
    f[0] = std::to_string(token);
    f[1] = symbol;
    f[2] = series;
    f[3] = "0";
    f[4] = "10.50";
    f[5] = "1";
    f[6] = "1-999";
    // The odd and the even loop together set 7 to 14 to "1".
    for (int i = 7; i <= 13; i += 2) f[i] = "1";
    for (int i = 8; i <= 14; i += 2) f[i] = "1";
    f[15] = "5";
    f[16] = "1";
    f[17] = symbol + " LIMITED";
    f[18] = "1";
    // Filler as in the contract line; position 22 is replaced right after, so the order matters.
    for (int i = 19; i <= 29; ++i) f[i] = std::to_string(i);
    f[22] = "10.0";
    f[30] = "N";
    f[31] = "0";
    f[32] = "1";
    f[33] = "5.0";
    f[34] = "1";
    f[35] = "2";
    for (int i = 36; i <= 41; ++i) f[i] = (i % 2) ? "1" : "0";
    f[42] = "EQ SPEC";
    f[43] = std::to_string(changeTime);
    f[44] = std::string(1, deleteFlag);
    return Join(f) + "10";
}

// Four levels in rotation: ordinals 0 to 3 give 100000, 101500, 103000 and 104500, and ordinal 4
// starts again at 100000.
int32_t DemoIndexLevel(size_t ordinal) { return 100000 + 1500 * static_cast<int32_t>(ordinal % 4); }

// The amount added to an index level (future) or to an option's intrinsic value. Months count from
// 1 at firstExpiry in steps of 30 days and stop at 12: an option of the first expiry gets 1200 +
// 600 = 1800, one 30 days later 2400; futures get 350 and 550.
int32_t DemoPremium(const ContractLine& c, int32_t firstExpiry) {
    // Later expiries carry more basis and more time value.
    const int32_t months = std::clamp(1 + static_cast<int32_t>((c.expiry - firstExpiry) / (30 * 86400)), 1, 12);
    return c.instrument == "OPTIDX" ? 1200 + 600 * months : 150 + 200 * months;
}

// Rounds to the nearest tick and never returns less than one tick, so a price cannot become zero.
// With tick 5, 1802 gives 1800 and 1803 gives 1805. The tick must be positive, since it is a
// divisor.
int32_t OnTick(int32_t price, int32_t tick) { return std::max((price + tick / 2) / tick * tick, tick); }

namespace {

// The chain families' index and its strikes (hundredths).
constexpr int32_t kChainIndexAsset = 41;
constexpr int32_t kFirstChainIndexToken = 61001;
constexpr int kChainStrikes = 12;
// Twelve strikes from 97000 to 108000, which enclose all four levels DemoIndexLevel can give, so
// the chain has strikes on both sides wherever the index stands in the list.
constexpr int32_t kChainFirstStrike = 97000;
constexpr int32_t kChainStrikeStep = 1000;

bool IsIndexDerivative(const ContractLine& c) { return c.instrument == "FUTIDX" || c.instrument == "OPTIDX"; }

// Base prices at the demo's opening quotes; a future's band 20 % either way, an option's from one
// tick to three times its price, as premiums move far more than their index.
void ApplyDemoPrices(GeneratedMarket& m) {
    // Filled in a complete first pass, because pricing needs the level of each underlying and the
    // earliest expiry of all index derivatives.
    std::map<int32_t, int32_t> levels;  // index token to its level
    int32_t firstExpiry = INT32_MAX;
    for (const ContractLine& c : m.contracts) {
        // The level follows from the index's place among the INDEX lines, not from its token: the
        // map's size before the insertion is the ordinal.
        if (c.instrument == "INDEX") levels.emplace(c.token, DemoIndexLevel(levels.size()));
        if (IsIndexDerivative(c)) firstExpiry = std::min(firstExpiry, c.expiry);
    }
    for (ContractLine& c : m.contracts) {
        // Lines that are no index derivative, or whose underlying is no INDEX line, keep the
        // prices they came with; the rate future and the auction securities rely on this.
        const auto level = levels.find(c.assetToken);
        if (!IsIndexDerivative(c) || level == levels.end()) continue;
        const int32_t tick = c.tickSize > 0 ? c.tickSize : 5;
        int32_t fair = DemoPremium(c, firstExpiry);
        // A future is worth level plus premium, an option its intrinsic value, at least 0, plus
        // premium. At level 100000 and first expiry the future is 100350, the 97000 call 3000 +
        // 1800 = 4800 and the 97000 put 1800.
        if (c.instrument == "FUTIDX") fair += level->second;
        else fair += std::max(c.optionType == "CE" ? level->second - c.strike : c.strike - level->second, 0);
        c.basePrice = OnTick(fair, tick);
        const bool option = c.instrument == "OPTIDX";
        // For that future the band is 80280 to 120420, for that call one tick to 14400. The base
        // price is already on a tick, but a fifth of it need not be, so the bounds are rounded
        // again.
        c.bandLow = option ? tick : OnTick(c.basePrice - c.basePrice / 5, tick);
        c.bandHigh = OnTick(option ? 3 * c.basePrice : c.basePrice + c.basePrice / 5, tick);
    }
}

// The option chain's dozen-strike index family: ORVANA's futures and options of two expiries,
// strikes round the level the demo quotes the index at.
void AddChainIndexFamily(GeneratedMarket& m, const MarketSpec& spec) {
    const ContractLine* index = nullptr;
    for (const ContractLine& c : m.contracts)
        if (c.token == kChainIndexAsset) index = &c;
    if (index == nullptr) return;
    // A copy, because the push_backs below may reallocate the vector and leave the pointer
    // dangling.
    const ContractLine underlying = *index;
    // Each expiry takes 25 tokens, a future and 24 options: 61001 to 61025, then 61026 to 61050.
    int32_t token = kFirstChainIndexToken;
    for (int e = 0; e < 2; ++e) {
        ContractLine fut;
        fut.token = token++;
        fut.assetToken = underlying.token;
        fut.instrument = "FUTIDX";
        fut.symbol = underlying.symbol;
        fut.series = "XX";
        fut.expiry = spec.firstExpiry + 30 * kDay * e;
        fut.valueDate = fut.expiry + kDay;
        fut.strike = -1;
        fut.optionType = "XX";
        fut.changeTime = spec.changeTime;
        fut.name = fut.symbol + " FUT " + std::to_string(e);
        fut.multiplier = underlying.multiplier;
        m.contracts.push_back(fut);
        for (int s = 0; s < kChainStrikes; ++s) {
            for (const char* type : {"CE", "PE"}) {
                // Starts from the future, so expiry, value date, multiplier and underlying agree
                // across the family; only what makes it an option is replaced.
                ContractLine opt = fut;
                opt.token = token++;
                opt.instrument = "OPTIDX";
                opt.strike = kChainFirstStrike + kChainStrikeStep * s;
                opt.optionType = type;
                opt.name = fut.symbol + " OPT " + std::to_string(opt.token);
                m.contracts.push_back(opt);
            }
        }
    }
}

}  // namespace

// The division drops the time of day, so every moment of one day gives the same expiry;
// AddExpiryTimeOfDay then sets the hour on the resulting midnight.
int32_t ExpiryAhead(int days, int32_t today) { return CUtility::AddExpiryTimeOfDay((today / kDay + days) * kDay); }

int32_t ExpiryAhead(int days) { return ExpiryAhead(days, HostNow()); }

MarketSpec MarketSpecAhead(int days) {
    MarketSpec spec;
    spec.firstExpiry = ExpiryAhead(days);
    return spec;
}

// An underlying is its own asset, hence the same number in token and assetToken.
ContractLine UnderlyingLine(int32_t token, const std::string& instrument, const std::string& symbol,
                            const std::string& series, const std::string& name, int32_t changeTime) {
    ContractLine c;
    c.token = token;
    c.assetToken = token;
    c.instrument = instrument;
    c.symbol = symbol;
    c.series = series;
    c.optionType = "XX";
    c.changeTime = changeTime;
    c.name = name;
    return c;
}

MarketSpec DealerMarketSpec() {
    MarketSpec spec = MarketSpecAhead(30);
    spec.demoPrices = true;
    spec.chainFamilies = true;
    return spec;
}

// Builds the lists in a fixed order that later steps depend on: the indices, the ordinary futures
// and options, the optional families, the pairs, and the prices last. The same spec gives the same
// market.
GeneratedMarket GenerateMarket(const MarketSpec& spec) {
    GeneratedMarket m;
    static const char* const kSymbols[] = {"ALPHA", "BETA", "GAMMA", "DELTA", "EPSILON", "ZETA", "ETA", "THETA"};
    // Past the eight names a number is added to keep symbols distinct: 7 is "THETA", 8 "ALPHA1",
    // 17 "BETA2".
    auto symbolOf = [](int i) {
        std::string s = kSymbols[i % 8];
        if (i >= 8) s += std::to_string(i / 8);
        return s;
    };
    for (int a = 0; a < spec.assets; ++a) {
        ContractLine c;
        c.token = a + 1;
        c.instrument = "INDEX";
        c.symbol = symbolOf(a);
        c.series = "EQ";
        c.expiry = 0;
        c.optionType = "XX";
        c.changeTime = spec.changeTime;
        c.name = c.symbol + " INDEX";
        m.contracts.push_back(c);
    }
    if (spec.chainFamilies) {
        // Among the other indices, the assets ahead of every contract.
        m.contracts.push_back(UnderlyingLine(kChainIndexAsset, "INDEX", "ORVANA", "EQ", "ORVANA INDEX", spec.changeTime));
    }
    // Runs on across all assets. Each expiry takes one token for its future and two per strike:
    // with 3 strikes the first future is 1001, its options 1002 to 1007, the next future 1008.
    int32_t token = 1001;
    // Positions in m.contracts per asset, nearest expiry first. Positions stay valid while the
    // vector grows, which pointers would not.
    std::vector<std::vector<size_t>> futuresOf(static_cast<size_t>(spec.assets));
    for (int a = 0; a < spec.assets; ++a) {
        for (int e = 0; e < spec.expiries; ++e) {
            const int32_t expiry = spec.firstExpiry + 30 * kDay * e;
            ContractLine fut;
            fut.token = token++;
            fut.assetToken = a + 1;
            fut.instrument = "FUTIDX";
            fut.symbol = symbolOf(a);
            fut.series = "XX";
            fut.expiry = expiry;
            fut.valueDate = expiry + kDay;
            fut.strike = -1;
            fut.optionType = "XX";
            fut.changeTime = spec.changeTime;
            fut.name = fut.symbol + " FUT " + std::to_string(e);
            // Position a is asset a's index line only because the indices were pushed first.
            fut.multiplier = m.contracts[static_cast<size_t>(a)].multiplier;
            futuresOf[static_cast<size_t>(a)].push_back(m.contracts.size());
            m.contracts.push_back(fut);
            for (int s = 0; s < spec.strikes; ++s) {
                for (const char* type : {"CE", "PE"}) {
                    ContractLine opt = fut;
                    opt.token = token++;
                    opt.instrument = "OPTIDX";
                    opt.strike = spec.firstStrike + 5000 * s;
                    opt.optionType = type;
                    opt.name = fut.symbol + " OPT " + std::to_string(opt.token);
                    m.contracts.push_back(opt);
                }
            }
        }
    }
    // Uses its own token range and does not enter futuresOf, so the chain's futures get no spreads
    // or cross-currency pairs.
    if (spec.chainFamilies) AddChainIndexFamily(m, spec);
    if (spec.rateAndAuctionContracts) {
        // Quoted as 100 less the rate: below the face value of 100.00.
        ContractLine irf;
        // Continues the running counter, so it follows the last ordinary option.
        irf.token = token++;
        irf.assetToken = 1;
        irf.instrument = "FUTIRT";
        irf.symbol = "NIVRA";
        irf.series = "XX";
        irf.expiry = spec.firstExpiry;
        irf.strike = -1;
        irf.optionType = "XX";
        irf.changeTime = spec.changeTime;
        irf.minimumLot = 1;
        irf.regularLot = 1;
        irf.tickSize = 1;
        // 95.00, a rate of 5.00; the upper band of 99.99 stays just under the face value.
        irf.basePrice = 9500;
        irf.bandLow = 9000;
        irf.bandHigh = 9999;
        irf.name = "NIVRA RATE FUT";
        irf.multiplier = m.contracts.front().multiplier;
        m.contracts.push_back(irf);
        // A security of the auction market (tokens below 1001 belong to it).
        ContractLine auc;
        auc.token = 800;
        auc.instrument = "EQUITY";
        auc.symbol = "ORIVA";
        auc.series = "EQ";
        auc.expiry = -1;
        auc.strike = -1;
        auc.optionType = "XX";
        auc.changeTime = spec.changeTime;
        auc.minimumLot = 1;
        auc.regularLot = 1;
        auc.eligibility[3] = '1';
        auc.marketType4Status = 2;  // the masters keep a security below 1001 only with this status
        auc.name = "ORIVA LIMITED";
        m.contracts.push_back(auc);
        // The auction book's contract: an equity in series "GS", where auctions run.
        ContractLine gs = auc;
        gs.token = 801;
        gs.symbol = "KESTRA";
        gs.series = "GS";
        gs.name = "KESTRA LIMITED";
        gs.basePrice = 5000;
        gs.bandLow = 4000;
        gs.bandHigh = 6000;
        gs.multiplier = 1000;
        m.contracts.push_back(gs);
    }
    // Pairs neighbouring expiries of one asset: three futures give first-second and second-third,
    // not first-third. Writing i + 1 < size() avoids the unsigned wrap that size() - 1 would have
    // on an empty list.
    for (const auto& list : futuresOf)
        for (size_t i = 0; i + 1 < list.size(); ++i)
            m.spreads.emplace_back(m.contracts[list[i]].token, m.contracts[list[i + 1]].token);
    // Pairs the nearest futures of neighbouring assets, so four assets with futures give three
    // pairs.
    for (size_t a = 0; a + 1 < futuresOf.size(); ++a)
        if (!futuresOf[a].empty() && !futuresOf[a + 1].empty())
            m.crossCurrency.emplace_back(m.contracts[futuresOf[a][0]].token, m.contracts[futuresOf[a + 1][0]].token);
    for (int p = 0; p < spec.participants; ++p) m.participants.push_back("PART" + std::to_string(100 + p));
    for (int s = 0; s < spec.securities; ++s) m.securities.push_back(10 + s);
    // Has to follow every push_back above, as it prices only the lines already present.
    if (spec.demoPrices) ApplyDemoPrices(m);
    return m;
}

// Writes the five files in turn and stops at the first that fails, returning false; files written
// before it remain in the folder. Of the spec only the change time is used, so it should be the
// one m was generated from.
bool WriteMasterFiles(const std::filesystem::path& folder, const GeneratedMarket& m, const MarketSpec& spec) {
    std::error_code ec;
    // The error code form does not throw; a folder that could not be made shows up when the first
    // file fails to open.
    std::filesystem::create_directories(folder, ec);
    // A token without a line falls back to the first contract, so pairs need a list that is not
    // empty. It returns a reference into m, which stays unchanged here.
    auto find = [&m](int32_t token) -> const ContractLine& {
        for (const ContractLine& c : m.contracts)
            if (c.token == token) return c;
        return m.contracts.front();
    };
    std::vector<std::string> contracts, spreads, cross, participants, securities;
    for (const ContractLine& c : m.contracts) contracts.push_back(FormatContractLine(c));
    for (const auto& [a, b] : m.spreads) spreads.push_back(FormatSpreadLine(find(a), find(b)));
    for (const auto& [a, b] : m.crossCurrency)
        cross.push_back(FormatCrossCurrencyLine(find(a), find(b), find(a).symbol + find(b).symbol));
    for (const std::string& id : m.participants)
        participants.push_back(FormatParticipantLine(id, "BROKER " + id, 'A', 'N', spec.changeTime));
    for (int32_t t : m.securities)
        securities.push_back(FormatSecurityLine(t, "EQUITY" + std::to_string(t), "EQ", spec.changeTime));
    return WriteLines(folder / "co_contract.txt", kHeader, contracts) &&
           WriteLines(folder / "co_spd_contract.txt", kHeader, spreads) &&
           WriteLines(folder / "co_comb_contract.txt", kHeader, cross) &&
           WriteLines(folder / "co_participant.txt", kHeader, participants) &&
           WriteLines(folder / "security.txt", "RIREDI security master", securities);
}

}  // namespace testhost
