// The exchange's master files for a generated market: underlying assets, their futures and
// options (the contract file), futures spreads of consecutive expiries (the combination file),
// cross-currency combinations, participants, and equities of the CM market (the security file),
// in the '|'-separated layouts the terminal loads at logon.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testhost {

struct MarketSpec {
    int assets = 2;           // underlyings, tokens 1, 2, ...
    int expiries = 3;         // futures and options expiries per asset
    int strikes = 2;          // strikes per option type and expiry
    int32_t firstStrike = 100000;  // hundredths; the next strikes 50.00 apart
    int participants = 4;
    int securities = 3;
    int32_t changeTime = 900000000;  // time of the last change of every line
    int32_t firstExpiry = 1000000000;
    // Adds an interest-rate future "FUTIRT" (quoted below 100) and a security of the auction market.
    bool rateAndAuctionContracts = false;
    // Adds a futures contract of each of the order forms' instruments (FUTBLN, FUTIRD, FUTIRC,
    // FUTCUR) and two participants that may not trade; the instruments themselves are always there.
    bool orderEntryContracts = false;
    // With orderEntryContracts: the coupon future "COUPIVA" is written on a bond of its own, the
    // interest-rate asset 30 ("UNDIRD" COUPIVA) whose contract line carries the bond's maturity
    // (15JUN2030) and coupon (7.00 %).
    bool couponBond = false;
    // Index derivatives take the base price and the day's band around the price the demo market
    // quotes them at, so that an order at a quoted price is inside the band.
    bool demoPrices = false;
    // Adds a stock underlying "ABRIX" (asset 21) with "FUTSTK" futures and "OPTSTK" options of the
    // first two expiries: calls and puts at 90.00, 100.00 and 110.00, a call alone at 120.00, "CA"
    // and "PA" at 130.00 and a call at 140.00 not eligible in the normal market; and an asset
    // "ABACUS" (22) with no contracts.
    bool optionMarket = false;
    // Adds the families an option chain is shown with: an index "ORVANA" (asset 41) with "FUTIDX"
    // futures and "OPTIDX" options of two expiries, a dozen strikes each expiry (970.00 to
    // 1080.00, calls and puts, tokens from 61001); and a currency "DINARO" (asset 42) quoted to
    // four decimals with its "FUTCUR" future and "OPTCUR" options of the first expiry (calls and
    // puts at 81.00 to 83.00, tokens from 62001).
    bool chainFamilies = false;
};

// The instant `days` days after the host's today (or after `today`, seconds at any time within
// the day) at the exchange's expiry time of day, where the terminal keys a contract's expiry.
int32_t ExpiryAhead(int days);
int32_t ExpiryAhead(int days, int32_t today);
// A market whose first expiry is ExpiryAhead(days) (the default first expiry is a fixed instant
// at another time of day).
MarketSpec MarketSpecAhead(int days);
// The market a dealer meets (`zortco-testhost`, its demo, the pictures): futures expiring 30, 60
// and 90 days ahead at the exchange's expiry time, where the terminal keys a contract's expiry (so
// that a contract typed into a row is found), the index derivatives priced round the demo's quotes.
MarketSpec DealerMarketSpec();

// One contract line's fields as the generator fills them.
struct ContractLine {
    int32_t token = 0;
    int32_t assetToken = 0;
    std::string instrument;
    std::string symbol;
    std::string series;
    int32_t expiry = 0;
    int32_t valueDate = 0;              // exchange seconds; 0 none (the futures settle the day after expiry)
    int32_t strike = 0;
    std::string optionType;
    int precision = 2;
    int16_t caLevel = 0;
    int32_t minimumLot = 50;
    int32_t regularLot = 50;
    int32_t tickSize = 5;               // hundredths
    double issuedCapital = 100000000.0;
    int32_t confirmQuantity = 2500;     // from this quantity on an order needs an explicit confirm
    int32_t freezeQuantity = 5001;      // the first quantity that freezes; 0 none
    int32_t basePrice = 10000;          // hundredths
    int32_t bandLow = 5000;             // the day's price band, hundredths
    int32_t bandHigh = 15000;
    // The band the security download carries (hundredths), and its corporate-adjusted flag.
    int32_t downloadBandLow = 50;
    int32_t downloadBandHigh = 500000;
    bool corporateAdjusted = false;
    // Exchange seconds; 0 none.
    int32_t admissionDate = 0;
    int32_t expulsionDate = 0;
    int32_t readmissionDate = 0;
    // The exercise window's first and last days (exchange seconds; 0: the stand-in values) and
    // the three request indicators: exercise, do-not-exercise and position liquidation ('Y'/'N').
    int32_t exerciseStart = 0;
    int32_t exerciseEnd = 0;
    char exerciseFlags[3] = {'N', 'Y', 'N'};
    char termsEligibility = '3';        // '1' minimum fill, '2' all-or-none, '3' both, '0' neither
    // Eligibility ('0' not eligible) and status (2 open, 3 suspended) of the normal, odd-lot and
    // retail-debt markets; the auction market's status is marketType4Status.
    char eligibility[4] = {'1', '1', '0', '0'};
    int16_t status[3] = {2, 2, 2};
    // The price multiplier: the asset list's value B of the contract's asset, which the terminal
    // keeps as the contract's (a derivative takes its underlying's).
    int32_t multiplier = 100;
    int32_t changeTime = 0;
    int marketType4Status = 2;  // field 23; "2" marks an underlying as an asset
    // An interest-rate asset's bond: maturity (field 28 of its line; 0 the expiry) and coupon in
    // hundredths of a percent (field 13; 0 the stand-in "8").
    int32_t irfDate = 0;
    double irfValue = 0;
    std::string name;
    char deleteFlag = 'N';
};

struct SpreadLine {
    const ContractLine* leg1;
    const ContractLine* leg2;
    char deleteFlag = 'N';
};

struct GeneratedMarket {
    std::vector<ContractLine> contracts;  // assets first
    std::vector<std::pair<int32_t, int32_t>> spreads;
    std::vector<std::pair<int32_t, int32_t>> crossCurrency;
    std::vector<std::string> participants;
    std::vector<int32_t> securities;
};

// The lines of each file, header first.
std::string FormatContractLine(const ContractLine& c);
std::string FormatSpreadLine(const ContractLine& leg1, const ContractLine& leg2, char deleteFlag = 'N');
std::string FormatCrossCurrencyLine(const ContractLine& leg1, const ContractLine& leg2, const std::string& pair);
std::string FormatParticipantLine(const std::string& id, const std::string& name, char status, char deleteFlag,
                                  int32_t changeTime);
std::string FormatSecurityLine(int32_t token, const std::string& symbol, const std::string& series, int32_t changeTime,
                               char deleteFlag = 'N');

// An underlying's own line (its own asset, no expiry, strike or option type).
ContractLine UnderlyingLine(int32_t token, const std::string& instrument, const std::string& symbol,
                            const std::string& series, const std::string& name, int32_t changeTime);
// Builds the market's lines without writing them.
GeneratedMarket GenerateMarket(const MarketSpec& spec);
// The demo market's opening prices, in hundredths: the level of the nth index (0, 1, ...), and an
// index future's or option's premium over its intrinsic value, by its expiry against the first.
int32_t DemoIndexLevel(size_t ordinal);
int32_t DemoPremium(const ContractLine& c, int32_t firstExpiry);
// The price rounded to the nearest tick, never below one tick.
int32_t OnTick(int32_t price, int32_t tick);
// Writes "co_contract.txt", "co_spd_contract.txt", "co_comb_contract.txt", "co_participant.txt" and
// "security.txt" into folder (CR LF line ends, as the exchange sends them). False when a file
// could not be written.
bool WriteMasterFiles(const std::filesystem::path& folder, const GeneratedMarket& market, const MarketSpec& spec);

}  // namespace testhost
