/*
 * Builds the test host's master data and turns it into the messages of a logon download.
 * BuildHostMarket takes the generated market, adds the blocks that a MarketSpec asks for and
 * finally settles every contract's multiplier from its asset. The message builders then lay one
 * record or one list out at fixed offsets, with blank-padded text and mostly big-endian numbers.
 * ForEachDownloadMessage walks the finished market and hands its callback what is newer than the
 * times ParseLdbRequest read from the terminal's request. No state is kept between calls:
 * everything lives in the HostMarket passed along.
 */
#include "testhost/hostmarket.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "core/utility.h"
#include "core/wire.h"

namespace testhost {

namespace {

constexpr int16_t kWrapper = 7304;
constexpr int16_t kStarted = 7307;
constexpr int16_t kFinished = 7308;
constexpr int16_t kParticipant = 7306;
constexpr int16_t kStatusList = 7320;
constexpr int16_t kInstrument = 7324;
constexpr int16_t kAssetList = 7325;
constexpr int16_t kIndexMapList = 7326;
// A length must cover the last field its builder writes: here four bytes at 294 end at 298. The
// spread's last byte is at 130, the participant's at 82 and the instrument's at 78, hence 131, 83
// and 79. A field added at the end needs its length raised too.
constexpr int16_t kSecurityLength = 298;
constexpr int16_t kSpreadLength = 131;
constexpr int16_t kParticipantLength = 83;
constexpr int16_t kInstrumentLength = 79;
// Token 4 bytes and four statuses of 2 bytes.
constexpr size_t kStatusEntry = 12;
// Name 10, precision as text 2, volatility 4, token 4, multiplier 4, rate 2.
constexpr size_t kAssetEntry = 26;
// Name 26, code 10, flag 1, one byte not written, token 4. It is the largest list entry, so twenty
// of them behind the 42 bytes of header and count make the longest list message, 882 bytes.
constexpr size_t kIndexMapEntry = 42;
// Entries per list message: the message stays within one frame.
constexpr size_t kEntriesPerList = 20;

// Text longer than width is cut and shorter text is filled with blanks; no terminating zero is
// written. The caller must keep at + width within the message, as nothing is checked here.
void PutText(Bytes& m, size_t at, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) m[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}
// The cast keeps the low 16 bits, so -1 goes out as 0xFFFF and a value above 65535 loses its upper
// part.
void Put16(Bytes& m, size_t at, int32_t v) { WriteBE16(m.data() + at, static_cast<uint16_t>(v)); }
void Put32(Bytes& m, size_t at, int32_t v) { WriteBE32(m.data() + at, static_cast<uint32_t>(v)); }

constexpr int32_t kCouponBondAsset = 30;

// The order entry forms' instruments, one of each kind they know, numbered in each range (cash
// to 100, underlyings 101 to 200, futures 201 to 1000); on request futures contracts (one of four
// decimals, one without a tick) and two participants that may not trade. A block of its own beside the generated market, whose
// instruments, contracts and tokens stay as they are.
void AddOrderEntryMarket(HostMarket& h, const MarketSpec& spec) {
    // Looks the name up in h at the time of the call. BuildHostMarket has already added EQUITY and
    // FUTIRT when spec.rateAndAuctionContracts is set, and without this check they would be listed
    // twice.
    auto hasInstrument = [&](const std::string& name) {
        for (const HostInstrument& i : h.instruments)
            if (i.name == name) return true;
        return false;
    };
    const HostInstrument instruments[] = {
        {10, "EQUITY", "EQUITY SHARES", spec.changeTime, 'N'},
        {120, "UNDIRD", "UNDERLYING INTEREST RATE", spec.changeTime, 'N'},
        {202, "FUTIRT", "FUTURES ON INTEREST RATE", spec.changeTime, 'N'},
        {203, "FUTBLN", "FUTURES ON BULLION", spec.changeTime, 'N'},
        {204, "FUTIRD", "FUTURES ON INTEREST RATE DEBT", spec.changeTime, 'N'},
        {205, "FUTIRC", "FUTURES ON INTEREST RATE COUPON", spec.changeTime, 'N'},
        {206, "FUTCUR", "FUTURES ON CURRENCY", spec.changeTime, 'N'},
    };
    for (const HostInstrument& i : instruments)
        if (!hasInstrument(i.name)) h.instruments.push_back(i);
    // The instruments above go into every market, the contracts and participants below only on
    // request. The return also skips the coupon bond, so spec.couponBond has no effect without
    // spec.orderEntryContracts.
    if (!spec.orderEntryContracts) return;
    struct FUTURE {
        int32_t token;
        const char* instrument;
        const char* symbol;
        int precision;
        int32_t lot;
        int32_t tick;
        int32_t freeze;
    };
    const FUTURE futures[] = {
        {70001, "FUTBLN", "AURIVA", 2, 10, 100, 1001},
        {70002, "FUTIRD", "DEBTIVA", 2, 2000, 25, 40001},
        {70003, "FUTIRC", "COUPIVA", 2, 2000, 25, 40001},
        {70004, "FUTCUR", "KORUNA", 4, 1000, 25, 100001},
        {70005, "FUTIRT", "TBILIVA", 2, 2000, 5, 40001},
        {70006, "FUTCUR", "ZLOTIVA", 2, 1000, 0, 100001},  // a contract without a tick
    };
    // The coupon future's underlying bond: an interest-rate asset whose line carries the bond's
    // maturity and coupon (7.00 %), as the exchange's contract file gives them.
    if (spec.couponBond) {
        ContractLine bond;
        bond.token = kCouponBondAsset;
        // Set by hand, because BuildHostMarket's loop that makes an underlying its own asset has
        // already run when this line is added.
        bond.assetToken = kCouponBondAsset;
        bond.instrument = "UNDIRD";
        bond.symbol = "COUPIVA";
        bond.series = "GS";
        bond.optionType = "XX";
        bond.changeTime = spec.changeTime;
        bond.irfDate = CUtility::ExpiryTextToSeconds("15JUN2030") - 52200;
        bond.irfValue = 700;
        bond.name = "COUPIVA BOND";
        h.contracts.push_back(bond);
        h.assets.push_back(HostAsset{"COUPIVA", kCouponBondAsset, 2, 0, 2000, 0});
    }
    // With the bond, COUPIVA uses asset 30; KORUNA uses its own asset 70004; the others share
    // asset 1. The multiplier follows that choice, since BuildHostMarket takes it from the asset
    // at its end and not from the lots set here.
    for (const FUTURE& f : futures) {
        ContractLine c;
        c.token = f.token;
        // The terminal takes a contract's decimals from its asset: a contract of more than two
        // has an asset of its own; the coupon future's is its bond.
        c.assetToken = f.precision > 2                                          ? f.token
                       : spec.couponBond && std::string(f.symbol) == "COUPIVA" ? kCouponBondAsset
                                                                               : 1;
        c.instrument = f.instrument;
        c.symbol = f.symbol;
        c.series = "XX";
        // Contracts expire at the exchange's expiry time of day, as the terminal keys them.
        c.expiry = CUtility::AddExpiryTimeOfDay(spec.firstExpiry / 86400 * 86400);
        c.strike = -1;
        c.optionType = "XX";
        c.precision = f.precision;
        c.minimumLot = f.lot;
        c.regularLot = f.lot;
        c.tickSize = f.tick;
        c.freezeQuantity = f.freeze;
        c.changeTime = spec.changeTime;
        c.name = std::string(f.symbol) + " FUT";
        h.contracts.push_back(c);
    }
    // Adds the asset that the loop above pointed such a contract at; only KORUNA with its four
    // decimals passes. Without the entry MultiplierOf would find no asset and leave the contract's
    // own multiplier.
    for (const FUTURE& f : futures)
        if (f.precision > 2) h.assets.push_back(HostAsset{f.symbol, f.token, f.precision, 0, 1000, 0});
    // An equity-like contract of market 1: no expiry, strike or series of its own ("XX"), as the
    // market watch's typed entry looks such a contract up.
    {
        ContractLine c;
        c.token = 70007;
        c.assetToken = 1;
        c.instrument = "EQUITY";
        c.symbol = "CASHIVA";
        c.series = "XX";
        c.expiry = -1;
        c.strike = 0;
        c.optionType = "XX";
        c.changeTime = spec.changeTime;
        c.name = "CASHIVA EQ";
        h.contracts.push_back(c);
    }
    // Status 'S' sets these two apart from the generated participants, which BuildHostMarket gives
    // 'A'.
    for (const char* id : {"INACT1", "INACT2"})
        h.participants.push_back(HostParticipant{id, std::string("BROKER ") + id, 'S', spec.changeTime, 'N'});
}

}  // namespace

// Searches in list order and returns the first match, or null when there is none. The pointer goes
// into the contracts vector, so adding a contract may invalidate it.
ContractLine* HostMarket::FindContract(int32_t token) {
    for (ContractLine& c : contracts)
        if (c.token == token) return &c;
    return nullptr;
}

// The first asset with the contract's asset token decides; a contract whose asset is not listed
// keeps its own multiplier. All assets must therefore be in place before BuildHostMarket applies
// this to the contracts.
int32_t HostMarket::MultiplierOf(const ContractLine& c) const {
    for (const HostAsset& a : assets)
        if (a.token == c.assetToken) return a.multiplier;
    return c.multiplier;
}

// The order of the legs counts: a spread stored as (a, b) is not found as (b, a).
HostSpread* HostMarket::FindSpread(int32_t token1, int32_t token2) {
    for (HostSpread& s : spreads)
        if (s.token1 == token1 && s.token2 == token2) return &s;
    return nullptr;
}

HostParticipant* HostMarket::FindParticipant(const std::string& id) {
    for (HostParticipant& p : participants)
        if (p.id == id) return &p;
    return nullptr;
}

// Spreads the records over two message codes by the token's last digit, so that a download
// exercises both: 60007 goes out as 7340, 60001 as 7305. The record's layout is the same under
// either code.
int16_t SecurityCodeOf(int32_t token) { return token % 10 == 7 ? 7340 : 7305; }
int16_t SpreadCodeOf(int32_t token1) { return token1 % 5 == 0 ? 7341 : 7309; }

// The stock options of spec.optionMarket (tokens from kFirstStockOption).
constexpr int32_t kStockAsset = 21;
constexpr int32_t kSecondStockAsset = 22;
// Each expiry takes eleven tokens, a future and ten options: 60001 to 60011, then 60012 to 60022.
// Tokens are handed out in the order of the code below, so an option inserted there renumbers
// those after it.
constexpr int32_t kFirstStockOption = 60001;

void AddOptionMarket(HostMarket& h, const MarketSpec& spec) {
    if (!spec.optionMarket) return;
    h.instruments.push_back({207, "FUTSTK", "FUTURES ON STOCK", spec.changeTime, 'N'});
    h.instruments.push_back({1002, "OPTSTK", "OPTIONS ON STOCK", spec.changeTime, 'N'});
    h.contracts.push_back(UnderlyingLine(kStockAsset, "EQUITY", "ABRIX", "EQ", "ABRIX LTD", spec.changeTime));
    int32_t token = kFirstStockOption;
    constexpr int32_t kDaySeconds = 86400;
    for (int e = 0; e < 2; ++e) {
        ContractLine fut;
        fut.token = token++;
        fut.assetToken = kStockAsset;
        fut.instrument = "FUTSTK";
        fut.symbol = "ABRIX";
        fut.series = "XX";
        // The first round keeps spec.firstExpiry, the second lies 30 days later.
        fut.expiry = spec.firstExpiry + 30 * kDaySeconds * e;
        fut.valueDate = fut.expiry + kDaySeconds;
        fut.strike = -1;
        fut.optionType = "XX";
        fut.changeTime = spec.changeTime;
        fut.name = "ABRIX FUT " + std::to_string(e);
        h.contracts.push_back(fut);
        struct OPTION {
            int32_t strike;
            const char* type;
            bool eligible;
        };
        std::vector<OPTION> options;
        for (int32_t strike : {9000, 10000, 11000}) {
            options.push_back({strike, "CE", true});
            options.push_back({strike, "PE", true});
        }
        options.push_back({12000, "CE", true});
        options.push_back({13000, "CA", true});
        options.push_back({13000, "PA", true});
        options.push_back({14000, "CE", false});
        for (const OPTION& o : options) {
            // The option starts as a copy of the future and so shares its asset, symbol, series,
            // expiry and value date. Whatever differs has to be set again below, and the future
            // must be complete before this point.
            ContractLine opt = fut;
            opt.token = token++;
            opt.instrument = "OPTSTK";
            opt.strike = o.strike;
            opt.optionType = o.type;
            // BuildSecurityRecordMessage turns this '0' into a cleared eligibility byte for the
            // normal market. Only the 14000 call of each expiry is made so.
            if (!o.eligible) opt.eligibility[0] = '0';
            opt.name = "ABRIX OPT " + std::to_string(opt.token);
            h.contracts.push_back(opt);
        }
    }
    h.assets.push_back(HostAsset{"ABRIX", kStockAsset, 2, 250000, 100, 700});
    // This second stock gets an asset entry only; no contract is added for it here.
    h.assets.push_back(HostAsset{"ABACUS", kSecondStockAsset, 2, 300000, 100, 750});
}

// The option chain's currency family of spec.chainFamilies: DINARO, quoted to four decimals (its
// asset's precision, which the terminal gives its contracts), with the future and the options of
// one expiry.
constexpr int32_t kCurrencyAsset = 42;
// The future is 62001; the five strikes from 8100 to 8300, each with a call and a put, follow as
// 62002 to 62011.
constexpr int32_t kFirstCurrencyToken = 62001;

void AddCurrencyOptions(HostMarket& h, const MarketSpec& spec) {
    if (!spec.chainFamilies) return;
    h.instruments.push_back({121, "UNDCUR", "UNDERLYING CURRENCY", spec.changeTime, 'N'});
    h.instruments.push_back({1003, "OPTCUR", "OPTIONS ON CURRENCY", spec.changeTime, 'N'});
    ContractLine currency = UnderlyingLine(kCurrencyAsset, "UNDCUR", "DINARO", "XX", "DINARO SPOT", spec.changeTime);
    // Must be set before the copies below: the future is copied from this line and the options
    // from the future, so all of them get four decimals from here.
    currency.precision = 4;
    h.contracts.push_back(currency);
    ContractLine fut = currency;
    fut.token = kFirstCurrencyToken;
    fut.instrument = "FUTCUR";
    fut.expiry = spec.firstExpiry;
    fut.valueDate = fut.expiry + 86400;
    fut.strike = -1;
    fut.minimumLot = fut.regularLot = 1000;
    fut.tickSize = 1;
    // With four decimals 8200 reads as 0.8200, inside a band of 0.7400 to 0.9000. The options
    // replace all three values, as a premium of 100 would lie outside the future's band. The
    // security record carries downloadBandLow and downloadBandHigh, not this band.
    fut.basePrice = 8200;
    fut.bandLow = 7400;
    fut.bandHigh = 9000;
    fut.name = "DINARO FUT";
    h.contracts.push_back(fut);
    int32_t token = kFirstCurrencyToken + 1;
    for (int32_t strike = 8100; strike <= 8300; strike += 50) {
        for (const char* type : {"CE", "PE"}) {
            ContractLine opt = fut;
            opt.token = token++;
            opt.instrument = "OPTCUR";
            opt.strike = strike;
            opt.optionType = type;
            opt.basePrice = 100;
            opt.bandLow = 1;
            opt.bandHigh = 1000;
            opt.name = "DINARO OPT " + std::to_string(opt.token);
            h.contracts.push_back(opt);
        }
    }
    h.assets.push_back(HostAsset{"DINARO", kCurrencyAsset, 4, 80000, 1000, 600});
}

HostMarket BuildHostMarket(const MarketSpec& spec) {
    HostMarket h;
    const GeneratedMarket g = GenerateMarket(spec);
    h.contracts = g.contracts;
    // An underlying is its own asset.
    for (ContractLine& c : h.contracts)
        if (c.token < 1001) c.assetToken = c.token;
    // Equities below 1001 that are no underlyings: their market-type-4 status is not 2.
    for (int s = 0; s < spec.securities; ++s) {
        // Up to 101 of these stay below token 1001 (900 to 1000). They are added to h only, so the
        // loop over g.contracts further down gives them neither an asset nor an index map entry.
        ContractLine e;
        e.token = 900 + s;
        e.instrument = "EQUITY";
        e.symbol = "EQUITY" + std::to_string(s);
        e.series = "EQ";
        e.optionType = "XX";
        e.changeTime = spec.changeTime;
        e.marketType4Status = 1;
        e.name = e.symbol + " LTD";
        h.contracts.push_back(e);
    }
    for (const auto& [a, b] : g.spreads) h.spreads.push_back(HostSpread{a, b, spec.changeTime, 'N'});
    for (const std::string& id : g.participants)
        h.participants.push_back(HostParticipant{id, "BROKER " + id, 'A', spec.changeTime, 'N'});
    // This assigns the whole list, so instruments added before it would be lost; the additions all
    // come after.
    h.instruments = {{100, "INDEX", "INDEX OF THE MARKET", spec.changeTime, 'N'},
                     {150, "BOND", "GOVERNMENT BOND", spec.changeTime, 'N'},
                     {201, "FUTIDX", "FUTURES ON INDEX", spec.changeTime, 'N'},
                     {1001, "OPTIDX", "OPTIONS ON INDEX", spec.changeTime, 'N'}};
    if (spec.rateAndAuctionContracts) {
        h.instruments.push_back({10, "EQUITY", "EQUITY SHARES", spec.changeTime, 'N'});
        h.instruments.push_back({202, "FUTIRT", "FUTURES ON INTEREST RATE", spec.changeTime, 'N'});
        // The auction book's contract is kept by the download only as an asset.
        for (const ContractLine& c : g.contracts)
            if (c.series == "GS") h.assets.push_back(HostAsset{c.symbol, c.token, 2, 0, c.multiplier, 0});
    }
    // Relies on the generated contracts listing the underlyings first, since the loop ends at the
    // first token from 1001 on. Token 1, for example, gets volatility 150100 and rate 651.
    for (const ContractLine& c : g.contracts) {
        if (c.token >= 1001) break;
        h.assets.push_back(
            HostAsset{c.symbol, c.token, 2, (1500 + c.token) * 100, c.multiplier, static_cast<int16_t>(650 + c.token)});
        h.indexMap.push_back(HostIndexMapEntry{c.symbol + " INDEX", c.symbol, 'Y', c.token});
    }
    // One time stands for the whole asset list and the index map: a terminal gets both in full or
    // neither.
    h.assetTime = spec.changeTime;
    AddOrderEntryMarket(h, spec);
    AddOptionMarket(h, spec);
    AddCurrencyOptions(h, spec);
    // One multiplier per contract, the one the terminal keeps: its asset's.
    for (ContractLine& c : h.contracts) c.multiplier = h.MultiplierOf(c);
    return h;
}

// Returns false and leaves out untouched when the request is shorter than 82 bytes, although the
// last byte read here is at 56.
bool ParseLdbRequest(const Bytes& request, LdbRequestTimes* out) {
    if (request.size() < 82 || out == nullptr) return false;
    out->security = static_cast<int32_t>(ReadBE32(request.data() + 40));
    out->participant = static_cast<int32_t>(ReadBE32(request.data() + 44));
    out->instrument = static_cast<int32_t>(ReadBE32(request.data() + 48));
    out->asset = static_cast<int32_t>(ReadBE32(request.data() + 52));
    out->batchFlag = static_cast<char>(request[56]);
    return true;
}

Bytes BuildSecurityRecordMessage(const ContractLine& c, int16_t code) {
    Bytes m = BuildHostMessage(code, kSecurityLength);
    Put32(m, 40, c.token);
    PutText(m, 44, c.instrument, 6);
    PutText(m, 50, c.symbol, 10);
    PutText(m, 60, c.series, 2);
    Put32(m, 62, c.expiry);
    Put32(m, 66, c.strike);
    PutText(m, 70, c.optionType, 2);
    Put16(m, 72, c.caLevel);
    Put16(m, 74, 1);
    // The contract's own issued capital, freeze and confirmation quantities: the order checks
    // read them from what the download stored.
    double decimal = c.issuedCapital;
    // The double's bits go out high half first, which makes the eight bytes big-endian on any
    // host: 1.0 is 0x3FF0000000000000 and starts with 3F F0. The copy through memcpy is the
    // defined way to read them as an integer.
    uint64_t bits;
    std::memcpy(&bits, &decimal, sizeof bits);
    WriteBE32(m.data() + 76, static_cast<uint32_t>(bits >> 32));
    WriteBE32(m.data() + 80, static_cast<uint32_t>(bits));
    Put32(m, 84, c.freezeQuantity);
    Put32(m, 88, c.confirmQuantity);
    PutText(m, 92, "0-9999999", 12);
    const int16_t statuses[4] = {1, 2, 2, static_cast<int16_t>(c.marketType4Status)};
    // Each market takes four bytes: eligibility at 104 + 4k, status at 106 + 4k. The last status
    // is at 118, so the block ends where the next field starts, at 120.
    for (size_t k = 0; k < 4; ++k) {
        // Eligible in the normal market only, unless the contract is made not eligible there.
        m[104 + 4 * k] = k == 0 && c.eligibility[0] != '0' ? 0x80 : 0x00;
        Put16(m, 106 + 4 * k, statuses[k]);
    }
    Put16(m, 120, 8);
    // They fill 122 to 149: value date at 126, expiry at 130 (a second time, after 62), minimum
    // lot at 138, regular lot at 142, tick size at 146.
    const int32_t seven[7] = {0, c.valueDate, c.expiry, 10, c.minimumLot, c.regularLot, c.tickSize};
    for (size_t i = 0; i < 7; ++i) Put32(m, 122 + 4 * i, seven[i]);
    PutText(m, 150, c.name, 25);
    // The base price (the order checks' reference price without a trade), then three more.
    Put32(m, 176, c.basePrice);
    for (size_t i = 1; i < 4; ++i) Put32(m, 176 + 4 * i, 36 + static_cast<int32_t>(i));
    // Has to follow the loop, which has just put 39 at 188; a contract without an admission date
    // keeps that filler.
    if (c.admissionDate != 0) Put32(m, 188, c.admissionDate);
    Put32(m, 192, c.downloadBandLow);
    Put32(m, 196, c.downloadBandHigh);
    Put32(m, 200, 42);
    Put32(m, 204, c.expulsionDate != 0 ? c.expulsionDate : 43);
    // Depends on the expulsion date as well: a readmission date alone is not sent, and an expelled
    // contract without one sends 0.
    Put32(m, 208, c.expulsionDate != 0 ? c.readmissionDate : 44);
    m[212] = 0x20;           // flag word A
    Put32(m, 214, 45);
    Put32(m, 218, 46);
    Put32(m, 222, c.exerciseStart != 0 ? c.exerciseStart : 48);
    Put32(m, 226, c.exerciseEnd != 0 ? c.exerciseEnd : 49);
    Put32(m, 230, c.multiplier);
    PutText(m, 234, "UNIT", 6);
    PutText(m, 240, "REMARK", 10);
    Put32(m, 250, c.assetToken);
    // Flag word B, little-endian: bits 0x01 and 0x04, and the request indicators 0x8000 exercise,
    // 0x4000 do-not-exercise and 0x2000 position liquidation; 0x0800 corporate adjusted.
    m[262] = 0x05;
    // This is the word's high byte, so 0x80 here is 0x8000 of the word. A contract with the first
    // two flags 'Y' and corporate adjusted gives 0xC8, the word 0xC805.
    m[263] = static_cast<uint8_t>((c.exerciseFlags[0] == 'Y' ? 0x80 : 0) | (c.exerciseFlags[1] == 'Y' ? 0x40 : 0) |
                                  (c.exerciseFlags[2] == 'Y' ? 0x20 : 0) | (c.corporateAdjusted ? 0x08 : 0));
    Put32(m, 264, c.changeTime);
    m[268] = static_cast<uint8_t>(c.deleteFlag);
    PutText(m, 269, "STANDARD CONTRACT", 25);
    Put32(m, 294, 10000);    // base price
    return m;
}

// Each leg is a block of 30 bytes, the first from 48, the second from 78, and the five values
// start at 108. The tokens come from a and b, not from s, so the caller must pass the legs in the
// order of s.token1 and s.token2.
Bytes BuildSpreadRecordMessage(const ContractLine& a, const ContractLine& b, const HostSpread& s, int16_t code) {
    Bytes m = BuildHostMessage(code, kSpreadLength);
    Put32(m, 40, a.token);
    Put32(m, 44, b.token);
    PutText(m, 48, a.instrument, 6);
    PutText(m, 54, a.symbol, 10);
    PutText(m, 64, a.series, 2);
    Put32(m, 66, a.expiry);
    Put32(m, 70, a.strike);
    PutText(m, 74, a.optionType, 2);
    // The bytes keep the host's order: on a little-endian machine level 1 goes out as 01 00, while
    // the security record's Put16 writes 00 01.
    std::memcpy(m.data() + 76, &a.caLevel, 2);  // copied unconverted by the terminal
    PutText(m, 78, b.instrument, 6);
    PutText(m, 84, b.symbol, 10);
    PutText(m, 94, b.series, 2);
    Put32(m, 96, b.expiry);
    Put32(m, 100, b.strike);
    PutText(m, 104, b.optionType, 2);
    std::memcpy(m.data() + 106, &b.caLevel, 2);
    for (size_t i = 0; i < 5; ++i) Put32(m, 108 + 4 * i, s.values[i]);
    m[128] = 0x80;
    m[130] = static_cast<uint8_t>(s.deleteFlag);
    return m;
}

Bytes BuildParticipantRecordMessage(const HostParticipant& p) {
    Bytes m = BuildHostMessage(kParticipant, kParticipantLength);
    PutText(m, 40, p.id, 12);
    PutText(m, 52, p.name, 25);
    m[77] = static_cast<uint8_t>(p.status);
    Put32(m, 78, p.time);
    m[82] = static_cast<uint8_t>(p.deleteFlag);
    return m;
}

Bytes BuildInstrumentRecordMessage(const HostInstrument& i) {
    Bytes m = BuildHostMessage(kInstrument, kInstrumentLength);
    Put16(m, 40, i.code);
    PutText(m, 42, i.name, 6);
    PutText(m, 48, i.description, 26);
    Put32(m, 74, i.time);
    m[78] = static_cast<uint8_t>(i.deleteFlag);
    return m;
}

// The length grows by 12 bytes an entry and must fit 16 signed bits. Nothing is split here; the
// caller passes at most kEntriesPerList entries.
Bytes BuildSecurityStatusMessage(const std::vector<HostStatusChange>& entries) {
    Bytes m = BuildHostMessage(kStatusList, static_cast<int16_t>(42 + kStatusEntry * entries.size()));
    Put16(m, 40, static_cast<int32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t at = 42 + kStatusEntry * i;
        Put32(m, at, entries[i].token);
        for (size_t k = 0; k < 4; ++k) Put16(m, at + 4 + 2 * k, entries[i].status[k]);
    }
    return m;
}

Bytes BuildAssetMessage(const std::vector<HostAsset>& entries, int32_t time) {
    Bytes m = BuildHostMessage(kAssetList, static_cast<int16_t>(42 + kAssetEntry * entries.size()));
    // The entries have no time of their own, so the list's time travels in the message header.
    Put32(m, 4, time);
    Put16(m, 40, static_cast<int32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t at = 42 + kAssetEntry * i;
        const HostAsset& a = entries[i];
        PutText(m, at, a.name, 10);
        // Sent as text: a precision of 4 becomes the digit and a blank.
        PutText(m, at + 10, std::to_string(a.precision), 2);
        Put32(m, at + 12, a.volatility);
        Put32(m, at + 16, a.token);
        Put32(m, at + 20, a.multiplier);
        Put16(m, at + 24, a.rate);
    }
    return m;
}

Bytes BuildIndexMapMessage(const std::vector<HostIndexMapEntry>& entries) {
    Bytes m = BuildHostMessage(kIndexMapList, static_cast<int16_t>(42 + kIndexMapEntry * entries.size()));
    Put16(m, 40, static_cast<int32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t at = 42 + kIndexMapEntry * i;
        PutText(m, at, entries[i].name, 26);
        PutText(m, at + 26, entries[i].code, 10);
        m[at + 36] = static_cast<uint8_t>(entries[i].flag);
        Put32(m, at + 38, entries[i].token);
    }
    return m;
}

Bytes WrapInDownloadMessage(const Bytes& inner) {
    Bytes m = BuildHostMessage(kWrapper, static_cast<int16_t>(40 + inner.size()));
    std::memcpy(m.data() + 40, inner.data(), inner.size());
    return m;
}

// Sends the start message, the changed masters and the finish message, in that order. A false from
// send ends the download at once, and then no finish message follows. isRecord is false for the
// start and finish messages only.
void ForEachDownloadMessage(const HostMarket& market, const LdbRequestTimes& times,
                            const std::function<bool(const Bytes& msg, bool isRecord)>& send) {
    if (!send(BuildHostMessage(kStarted, 40), false)) return;
    // The comparison is strict, here and for the other masters: a record whose time equals the one
    // the terminal sent counts as already held.
    for (const HostInstrument& i : market.instruments)
        if (i.time > times.instrument && !send(BuildInstrumentRecordMessage(i), true)) return;
    if (market.assetTime > times.asset) {
        // Forty-five assets go out as lists of 20, 20 and 5; an empty list sends no message.
        for (size_t from = 0; from < market.assets.size(); from += kEntriesPerList) {
            const auto end = market.assets.begin() + static_cast<long>(std::min(market.assets.size(), from + kEntriesPerList));
            if (!send(BuildAssetMessage({market.assets.begin() + static_cast<long>(from), end}, market.assetTime), true))
                return;
        }
        for (size_t from = 0; from < market.indexMap.size(); from += kEntriesPerList) {
            const auto end =
                market.indexMap.begin() + static_cast<long>(std::min(market.indexMap.size(), from + kEntriesPerList));
            if (!send(BuildIndexMapMessage({market.indexMap.begin() + static_cast<long>(from), end}), true)) return;
        }
    }
    std::map<int32_t, const ContractLine*> byToken;
    for (const ContractLine& c : market.contracts) {
        // Every contract is entered, also one that is not sent, because a changed spread may have
        // legs that did not change. The pointers stay valid as the market is not altered during
        // the walk.
        byToken[c.token] = &c;
        if (c.changeTime > times.security && !send(BuildSecurityRecordMessage(c, SecurityCodeOf(c.token)), true)) return;
    }
    for (const HostSpread& s : market.spreads) {
        if (s.time <= times.security) continue;
        const auto a = byToken.find(s.token1);
        const auto b = byToken.find(s.token2);
        // A spread with a leg the market does not hold is left out, as its record needs the
        // details of both contracts.
        if (a == byToken.end() || b == byToken.end()) continue;
        if (!send(BuildSpreadRecordMessage(*a->second, *b->second, s, SpreadCodeOf(s.token1)), true)) return;
    }
    for (const HostParticipant& p : market.participants)
        if (p.time > times.participant && !send(BuildParticipantRecordMessage(p), true)) return;
    // Filtered before it is split, so the lists are full except perhaps the last, and nothing is
    // sent when no status changed. The statuses go by the security time, having none of their own
    // in the request.
    std::vector<HostStatusChange> changed;
    for (const HostStatusChange& s : market.statusChanges)
        if (s.time > times.security) changed.push_back(s);
    for (size_t from = 0; from < changed.size(); from += kEntriesPerList) {
        const auto end = changed.begin() + static_cast<long>(std::min(changed.size(), from + kEntriesPerList));
        if (!send(BuildSecurityStatusMessage({changed.begin() + static_cast<long>(from), end}), true)) return;
    }
    send(BuildHostMessage(kFinished, 40), false);
}

}  // namespace testhost
