// The user's price-limit settings of market 1 and the order-entry limits derived from them: each
// contract's limits stay within the exchange's price band and on its tick size.
#include <cstring>
#include <string>
#include <vector>

#include "core/clamp32.h"
#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/rdmdb.h"
#include "ldb/readlock.h"

namespace {

constexpr int16_t kLimitMarket = 1;
constexpr int kKeyInstrumentName = 7;
constexpr int kKeyOrderEntryLimit = 15013;
constexpr int kKeyPriceLimitsOfInstrument = 16007;
constexpr int kKeyPriceLimit = 16008;
constexpr int kFirstDerivativeCode = 201;

// Result codes of UpdateOrderPriceLimit, as the limits page reads them.
constexpr int kLimitSet = 0;
constexpr int kLimitNotSet = 1;
constexpr int kPercentTooLarge = 2;
constexpr int kOutsideBand = 3;
constexpr int kLimitLockRefused = 4;

// The four limits of a contract, in the order the order-entry-limit row keeps them.
enum { kLowBuy, kHighBuy, kLowSell, kHighSell };

using ldbtext::Text;

struct Band {
    int32_t low;
    int32_t high;
    bool Holds(int32_t v) const { return low <= v && v <= high; }
};

// The limits in hand before a setting is applied: stored limits that lie within the band are
// kept, others are pulled to the band end of their side; a contract without a row starts at the
// band ends.
void StartingLimits(const ldb_ord_ent_lim* stored, Band band, int32_t lim[4]) {
    const int32_t ends[4] = {band.low, band.high, band.low, band.high};
    for (int i = 0; i < 4; ++i)
        lim[i] = stored != nullptr && band.Holds(stored->lLimits[i]) ? stored->lLimits[i] : ends[i];
}

// Applies a setting of one side to the limits in hand; lower and upper receive the prices the
// setting stands for (for percentages, derived from the base price).
void ApplySetting(char side, char type, int32_t lowerValue, int32_t upperValue, Band band, int32_t base,
                  int32_t lim[4], int32_t* lowerOut = nullptr, int32_t* upperOut = nullptr) {
    const bool buy = side == 'B' || side == 'O';
    const bool sell = side == 'S' || side == 'O';
    int32_t lower = lowerValue;
    int32_t upper = upperValue;
    bool takeLower = false;
    bool takeUpper = false;
    if (type == 'Y') {
        takeLower = band.Holds(lower);
        takeUpper = band.Holds(upper);
    } else {
        const double p = lowerValue / 100.0;
        const double q = upperValue / 100.0;
        lower = clamp32::ToInt32(base - 0.01 * p * base);
        upper = clamp32::ToInt32(base + 0.01 * q * base);
        if (p > 0 && p < 100 && q > 0 && q < 100) {
            takeLower = lower >= band.low;
            takeUpper = upper <= band.high;
        }
    }
    if (takeLower) {
        if (buy) lim[kLowBuy] = lower;
        if (sell) lim[kLowSell] = lower;
    }
    if (takeUpper) {
        if (buy) lim[kHighBuy] = upper;
        if (sell) lim[kHighSell] = upper;
    }
    if (lowerOut != nullptr) *lowerOut = lower;
    if (upperOut != nullptr) *upperOut = upper;
}

// A limit off the tick grid goes onto it inwards: a lowest price is raised to the next multiple
// of the tick size, a highest price lowered to the one below, so that no price beyond what the
// dealer set passes. The callers refuse a tick size of 0 before they get here.
int32_t RoundToTick(int32_t value, int32_t tick, bool up) {
    const int64_t v = value;
    const int64_t below = (v >= 0 ? v : v - tick + 1) / tick * tick;
    if (below == v) return value;
    // In 64 bits: a limit near the top of the range would wrap when raised.
    return clamp32::ToInt32(up ? below + tick : below);
}

void RoundLimits(int32_t lim[4], int32_t tick) {
    for (int i = 0; i < 4; ++i) lim[i] = RoundToTick(lim[i], tick, i == kLowBuy || i == kLowSell);
}

ldb_ord_ent_lim_key ContractKeyOf(const ldb_ord_ent_lim& row) {
    ldb_ord_ent_lim_key key{};
    std::memcpy(key.cInstrumentName, row.cInstrumentName, sizeof key.cInstrumentName);
    std::memcpy(key.cSymbol, row.cSymbol, sizeof key.cSymbol);
    key.lExpiryDate = row.lExpiryDate;
    key.lStrikePrice = row.lStrikePrice;
    std::memcpy(key.cOptionType, row.cOptionType, sizeof key.cOptionType);
    return key;
}

struct PriceLimitKey {
    char cInstrumentName[7];
    char cSide;
};
static_assert(sizeof(PriceLimitKey) == 8);

template <size_t N>
PriceLimitKey LimitKey(const char (&instrument)[N], char side) {
    PriceLimitKey key{};
    ldbtext::SetField(key.cInstrumentName, Text(instrument));
    key.cSide = side;
    return key;
}

// The security update of the logon download: where the contract and its prices sit.
constexpr size_t kMsgInstrument = 44;
constexpr size_t kMsgSymbol = 50;
constexpr size_t kMsgExpiry = 62;
constexpr size_t kMsgStrike = 66;
constexpr size_t kMsgOptionType = 70;
constexpr size_t kMsgTickSize = 146;
constexpr size_t kMsgBandLow = 192;
constexpr size_t kMsgBandHigh = 196;
constexpr size_t kMsgBasePrice = 294;
constexpr size_t kMsgMinLength = kMsgBasePrice + 4;

// A text field of the message without its blank padding, as the stored contract holds it: the
// user's limit rows are keyed by the stored contract's texts.
std::string TextAt(const uint8_t* msg, size_t offset, size_t width) {
    const char* p = reinterpret_cast<const char*>(msg + offset);
    std::string text(p, strnlen(p, width));
    CUtility::TrimRightString(text);
    return text;
}

int32_t Int32At(const uint8_t* msg, size_t offset) {
    int32_t v = 0;
    std::memcpy(&v, msg + offset, sizeof v);
    return v;
}

}  // namespace

int CRDMDB::InitOrderPriceLimits(ldb_pricelimit_info* out) {
    m_AppDb.TraceCall("InitOrderPriceLimits");
    DB_CONTEXT* ctx = BeginWriteLocked(kLimitMarket, ldbrec::kPriceLimit);
    if (ctx == nullptr) return 0;
    DB_CONTEXT* common = GetDBContext(LDB_COMMON);
    CReadLock instruments(m_AppDb, common, ldbrec::kInstrument);
    if (!instruments.Granted()) {
        m_AppDb.AbortTransaction(ctx);
        return 0;
    }
    bool stored = true;
    // Settings of instruments that are no longer listed go.
    ldb_pricelimit_info row{};
    ldb_instrument_info instrument{};
    for (int16_t f = m_AppDb.ReadFirstRecord(ldbrec::kPriceLimit, ctx->number, &row, ctx); f == 0 && stored;
         f = m_AppDb.ReadNextRecord(ctx->number, &row, ctx)) {
        char name[8] = {};
        std::memcpy(name, row.cInstrumentName, sizeof row.cInstrumentName);
        if (m_AppDb.FindKey(common->number, kKeyInstrumentName, name, common) != 0)
            stored = m_AppDb.DeleteRecord(ctx->number, ctx) == 0;
    }
    // Every futures and options instrument has a row for each side.
    for (int16_t f = m_AppDb.ReadFirstRecord(ldbrec::kInstrument, common->number, &instrument, common);
         f == 0 && stored; f = m_AppDb.ReadNextRecord(common->number, &instrument, common)) {
        if (instrument.iInstrumentNumber < kFirstDerivativeCode) continue;
        for (char side : {'O', 'B', 'S'}) {
            const PriceLimitKey key = LimitKey(instrument.cInstrumentName, side);
            if (m_AppDb.FindKey(ctx->number, kKeyPriceLimit, &key, ctx) == 0) continue;
            ldb_pricelimit_info made{};
            std::memcpy(made.cInstrumentName, key.cInstrumentName, sizeof made.cInstrumentName);
            made.cSide = side;
            made.cLimitType = 'N';
            made.cLastSet = 'N';
            if (m_AppDb.FillNewRecord(ldbrec::kPriceLimit, ctx->number, &made, ctx) != 0) {
                stored = false;
                break;
            }
        }
    }
    int result = 0;
    if (stored) {
        for (int16_t f = m_AppDb.ReadFirstRecord(ldbrec::kPriceLimit, ctx->number, &row, ctx); f == 0;
             f = m_AppDb.ReadNextRecord(ctx->number, &row, ctx)) {
            if (row.cLastSet != 'Y') continue;
            if (out != nullptr) *out = row;
            result = 1;
            break;
        }
    }
    return FinishWrite(ctx, stored) ? result : 0;
}

int CRDMDB::UpdateOrderPriceLimit(ldb_pricelimit_info setting) {
    m_AppDb.TraceCall("UpdateOrderPriceLimit");
    DB_CONTEXT* ctx = GetDBContext(kLimitMarket);
    m_AppDb.BeginTransaction(ctx);
    if (m_AppDb.LockRecordType(ldbrec::kOrderEntryLimit, ctx->number, "w", ctx) != 0 ||
        m_AppDb.LockRecordType(ldbrec::kPriceLimit, ctx->number, "w", ctx) != 0) {
        m_AppDb.AbortTransaction(ctx);
        return kLimitLockRefused;
    }
    DB_CONTEXT* common = GetDBContext(LDB_COMMON);
    CReadLock instruments(m_AppDb, common, ldbrec::kInstrument);
    CReadLock securities(m_AppDb, common, ldbrec::kSecurity, instruments.Granted());
    if (!instruments.Granted() || !securities.Granted()) {
        m_AppDb.AbortTransaction(ctx);
        return kLimitLockRefused;
    }
    const std::string name = Text(setting.cInstrumentName);
    const char side = setting.cSide;
    const char type = setting.cLimitType;

    // The contracts of the instrument. The setting is judged on all of them before anything is
    // written, so a refused setting leaves every stored limit as it was.
    std::vector<ldb_security_info> contracts;
    ldb_security_info sec{};
    for (int16_t f = m_AppDb.ReadFirstRecord(ldbrec::kSecurity, common->number, &sec, common); f == 0;
         f = m_AppDb.ReadNextRecord(common->number, &sec, common))
        if (Text(sec.cInstrumentName) == name) contracts.push_back(sec);

    int32_t minBandLow = 999999999;
    int32_t bandHigh = 0;
    int32_t lower = 0;
    int32_t upper = 0;
    bool tickMissing = false;
    for (const auto& s : contracts) {
        bandHigh = s.lPriceRange[1];
        if (s.lPriceRange[0] < minBandLow) minBandLow = s.lPriceRange[0];
        int32_t scratch[4] = {};
        ApplySetting(side, type, setting.lLower, setting.lUpper, Band{s.lPriceRange[0], s.lPriceRange[1]},
                     s.lFaceValue, scratch, &lower, &upper);
        if (s.lTickSize <= 0) tickMissing = true;
    }
    int result = kLimitSet;
    if (contracts.empty() || tickMissing || lower == 0 || upper == 0 ||
        (type == 'N' && (setting.lLower == 0 || setting.lUpper == 0)))
        result = kLimitNotSet;
    else if (type == 'N' && (setting.lLower >= 10000 || setting.lUpper >= 10000))
        result = kPercentTooLarge;
    else if (lower < minBandLow || upper < minBandLow || lower > bandHigh || upper > bandHigh)
        result = kOutsideBand;
    if (result != kLimitSet) {
        m_AppDb.EndTransaction(ctx);
        return result;
    }

    bool stored = true;
    for (const auto& s : contracts) {
        ldb_ord_ent_lim row{};
        std::memcpy(row.cInstrumentName, s.cInstrumentName, sizeof row.cInstrumentName);
        std::memcpy(row.cSymbol, s.cSymbol, sizeof row.cSymbol);
        row.lExpiryDate = s.lExpiryDate;
        row.lStrikePrice = s.lStrikePrice;
        std::memcpy(row.cOptionType, s.cOptionType, sizeof row.cOptionType);
        row.lBasePrice = s.lFaceValue;
        const Band band{s.lPriceRange[0], s.lPriceRange[1]};
        const ldb_ord_ent_lim_key key = ContractKeyOf(row);
        ldb_ord_ent_lim old{};
        const bool exists = m_AppDb.FindKeyAndRead(ctx->number, kKeyOrderEntryLimit, &key, &old, ctx) == 0;
        StartingLimits(exists ? &old : nullptr, band, row.lLimits);
        ApplySetting(side, type, setting.lLower, setting.lUpper, band, s.lFaceValue, row.lLimits);
        RoundLimits(row.lLimits, s.lTickSize);
        row.lLimits[4] = setting.iCheckLimit;
        const int16_t f = exists ? m_AppDb.WriteRecord(ctx->number, &row, ctx)
                                 : m_AppDb.FillNewRecord(ldbrec::kOrderEntryLimit, ctx->number, &row, ctx);
        if (f != 0) {
            stored = false;
            break;
        }
    }

    // The setting becomes the one set last.
    ldb_pricelimit_info row{};
    for (int16_t f = m_AppDb.ReadFirstRecord(ldbrec::kPriceLimit, ctx->number, &row, ctx); f == 0 && stored;
         f = m_AppDb.ReadNextRecord(ctx->number, &row, ctx)) {
        if (row.cLastSet == 'N') continue;
        row.cLastSet = 'N';
        stored = m_AppDb.WriteRecord(ctx->number, &row, ctx) == 0;
    }
    const PriceLimitKey own = LimitKey(setting.cInstrumentName, side);
    if (stored && m_AppDb.FindKeyAndRead(ctx->number, kKeyPriceLimit, &own, &row, ctx) == 0) {
        row.cLimitType = type;
        row.lLower = setting.lLower;
        row.lUpper = setting.lUpper;
        row.iCheckLimit = setting.iCheckLimit;
        row.cLastSet = 'Y';
        stored = m_AppDb.WriteRecord(ctx->number, &row, ctx) == 0;
        // The check-limit box holds for every side of the instrument.
        for (int16_t f = m_AppDb.FindKeyAndRead(ctx->number, kKeyPriceLimitsOfInstrument, own.cInstrumentName,
                                                &row, ctx);
             f == 0 && stored && std::memcmp(row.cInstrumentName, own.cInstrumentName, 7) == 0;
             f = m_AppDb.ReadNextKey(ctx->number, kKeyPriceLimitsOfInstrument, &row, ctx)) {
            row.iCheckLimit = setting.iCheckLimit;
            stored = m_AppDb.WriteRecord(ctx->number, &row, ctx) == 0;
        }
        // A setting for both sides replaces the one-sided ones; a one-sided setting hands the
        // other side what the both-sides setting held.
        auto rewriteSide = [&](char which, auto change) {
            const PriceLimitKey k = LimitKey(setting.cInstrumentName, which);
            ldb_pricelimit_info r{};
            if (!stored || m_AppDb.FindKeyAndRead(ctx->number, kKeyPriceLimit, &k, &r, ctx) != 0) return false;
            if (!change(r)) return true;
            stored = m_AppDb.WriteRecord(ctx->number, &r, ctx) == 0;
            return true;
        };
        auto clear = [](ldb_pricelimit_info& r) {
            r.cLimitType = 'N';
            r.lLower = 0;
            r.lUpper = 0;
            return true;
        };
        if (side == 'O') {
            rewriteSide('B', clear);
            rewriteSide('S', clear);
        } else if (side == 'B' || side == 'S') {
            char movedType = 0;
            int32_t movedLower = 0;
            int32_t movedUpper = 0;
            rewriteSide('O', [&](ldb_pricelimit_info& r) {
                if (r.lLower == 0 || r.lUpper == 0) return false;
                movedType = r.cLimitType;
                movedLower = r.lLower;
                movedUpper = r.lUpper;
                return clear(r);
            });
            if (movedLower != 0 && movedUpper != 0)
                rewriteSide(side == 'B' ? 'S' : 'B', [&](ldb_pricelimit_info& r) {
                    r.cLimitType = movedType;
                    r.lLower = movedLower;
                    r.lUpper = movedUpper;
                    return true;
                });
        }
    }
    // A failed store takes the whole setting back; the page then says it was not set.
    return FinishWrite(ctx, stored) ? kLimitSet : kLimitNotSet;
}

int CRDMDB::UpdtLDBUserPriceLimits(const uint8_t* msg, size_t length) {
    m_AppDb.TraceCall("UpdtLDBUserPriceLimits");
    if (msg == nullptr || length < kMsgMinLength) return 1;
    ldb_ord_ent_lim row{};
    ldbtext::SetField(row.cInstrumentName, TextAt(msg, kMsgInstrument, 6));
    ldbtext::SetField(row.cSymbol, TextAt(msg, kMsgSymbol, 10));
    row.lExpiryDate = Int32At(msg, kMsgExpiry);
    row.lStrikePrice = Int32At(msg, kMsgStrike);
    ldbtext::SetField(row.cOptionType, TextAt(msg, kMsgOptionType, 2));
    row.lBasePrice = Int32At(msg, kMsgBasePrice);
    const int32_t tick = Int32At(msg, kMsgTickSize);
    const Band band{Int32At(msg, kMsgBandLow), Int32At(msg, kMsgBandHigh)};

    DB_CONTEXT* ctx = GetDBContext(kLimitMarket);
    m_AppDb.BeginTransaction(ctx);
    int16_t lock = m_AppDb.LockRecordType(ldbrec::kOrderEntryLimit, ctx->number, "w", ctx);
    if (lock == 0) lock = m_AppDb.LockRecordType(ldbrec::kPriceLimit, ctx->number, "r", ctx);
    if (lock != 0) {
        m_AppDb.AbortTransaction(ctx);
        return lock;
    }
    // Only instruments the user has limits for are followed. The answer is kept while the limits'
    // stamp stays: the stamp is 0 once this transaction wrote a limit, and moves when any does.
    const std::string instrument(row.cInstrumentName, strnlen(row.cInstrumentName, sizeof row.cInstrumentName));
    const uint64_t stamp = m_AppDb.RecordTypeStamp(ldbrec::kOrderEntryLimit, ctx);
    bool qualifies = false;
    if (!m_KeptLimitFollowing.Find(stamp, instrument, &qualifies)) {
        ldb_ord_ent_lim_key probe{};
        std::memcpy(probe.cInstrumentName, row.cInstrumentName, sizeof probe.cInstrumentName);
        ldb_ord_ent_lim first{};
        qualifies = m_AppDb.FindKeyAfterAndRead(ctx->number, kKeyOrderEntryLimit, &probe, &first, ctx) == 0 &&
                    std::memcmp(first.cInstrumentName, row.cInstrumentName, 6) == 0;
        m_KeptLimitFollowing.Keep(stamp, instrument, qualifies);
    }
    // A contract without a tick size cannot be put on the grid: its limits stay as they were.
    if (!qualifies || tick <= 0) {
        m_AppDb.EndTransaction(ctx);
        return qualifies ? 1 : 0;
    }
    const ldb_ord_ent_lim_key key = ContractKeyOf(row);
    ldb_ord_ent_lim old{};
    const bool exists = m_AppDb.FindKeyAndRead(ctx->number, kKeyOrderEntryLimit, &key, &old, ctx) == 0;
    StartingLimits(exists ? &old : nullptr, band, row.lLimits);
    bool checkSell = false;
    for (char side : {'O', 'B', 'S'}) {
        const PriceLimitKey k = LimitKey(row.cInstrumentName, side);
        ldb_pricelimit_info setting{};
        if (m_AppDb.FindKeyAndRead(ctx->number, kKeyPriceLimit, &k, &setting, ctx) != 0) continue;
            if (side == 'S') checkSell = setting.iCheckLimit == 1;
        if (setting.cLimitType == 'Y') {
            const auto price = [](int32_t v) { return clamp32::ToInt32(v / 100.0 * 1000.0 / 10.0); };
            const int32_t lower = price(setting.lLower);
            const int32_t upper = price(setting.lUpper);
            if (lower != 0 && upper != 0) ApplySetting(side, 'Y', lower, upper, band, row.lBasePrice, row.lLimits);
        } else {
            ApplySetting(side, 'N', setting.lLower, setting.lUpper, band, row.lBasePrice, row.lLimits);
        }
    }
    RoundLimits(row.lLimits, tick);
    row.lLimits[4] = checkSell ? 1 : 0;
    // The settings' reads moved the current record: find the contract's row again.
    const int16_t f = exists && m_AppDb.FindKey(ctx->number, kKeyOrderEntryLimit, &key, ctx) == 0
                          ? m_AppDb.WriteRecord(ctx->number, &row, ctx)
                             : m_AppDb.FillNewRecord(ldbrec::kOrderEntryLimit, ctx->number, &row, ctx);
    if (f != 0) {
        m_AppDb.AbortTransaction(ctx);
        return f;
    }
    return m_AppDb.EndTransaction(ctx);
}
