// What a row shows of its underlying and of the analytics of thread 5: the underlying's index
// broadcast (7213) on its dependents' rows and on its own kind-6 rows, the money-ness of options,
// implied volatility, greeks and cost of carry, the Spread column and the yields of the
// interest-rate futures. As everywhere in the watch, a cell is the memory of its last value: the
// row's kept numbers (RowLast) are a copy that stands only while no other writer touched the row.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls/gridctrl.h"
#include "core/clamp32.h"
#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "marketwatch/marketwatch.h"
#include "marketwatch/marketwatch_cells.h"
#include "marketwatch/mwresults.h"
#include "session/appsession.h"

using namespace mwcells;

namespace {

constexpr int kEntryUp = 0;
constexpr int kEntryDown = 1;
constexpr int kEntryLevel = 3;
// The 7213 body: token 0, buy 4, sell 8, value 12, name 26 (6 characters), close 32.
constexpr size_t kIndexBodyLength = 36;

int32_t I32(const uint8_t* p) { return static_cast<int32_t>(ReadBE32(p)); }
int16_t HeaderField(const uint8_t* msg, int offset) {
    int16_t v;
    std::memcpy(&v, msg + offset, sizeof v);
    return v;
}


bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// ---- the delivery ----

LRESULT CMarketWatch::OnUnderlyingData(WPARAM wParam, LPARAM lParam) {
    const CMWResultSet* set = MwResultSetOf(wParam);
    const uint8_t* msg = lParam != 0 ? MwMessageOf(lParam) : nullptr;
    // A value that a later one of the burst rewrites is left out.
    if (set != nullptr && msg != nullptr && m_pGrid && HeaderField(msg, 12) == 0 && HeaderField(msg, 10) == TC_INDEX_BCAST &&
        !Rewritten(msg))
        ApplyUnderlyingValue(msg, static_cast<size_t>(set->Length()), set->Results());
    return 1;
}

void CMarketWatch::ApplyUnderlyingValue(const uint8_t* msg, size_t length, const std::vector<CMWThrdHndResult>* results) {
    // The name and the close lie beyond what the thread handler read: a shorter message is left.
    if (msg == nullptr || length < kHostHeaderLength + kIndexBodyLength) return;
    const uint8_t* body = msg + kHostHeaderLength;
    const int32_t underlying = I32(body);
    if (underlying < 1 || underlying > kLastCmToken) return;
    const int32_t value = I32(body + 12);
    // Only the rows of this underlying: its dependents and its own rows, shown or not.
    const auto [dependents, dependentsEnd] = RowsOf(underlying, true);
    for (const RowRef* r = dependents; r != dependentsEnd; ++r) {
        const int row = r->row;
        // The analytics, money-ness and Spread cells: a quote's kept numbers stand across them.
        if (GetRowKind(row) == kContractKind) KeepingRowLast(row, [&] {
            ApplyUnderlyingAnalytics(row, results);
            double strike = 0;
            m_pGrid->GetItemDouble(row, kColStrike, &strike);
            if (!StartsWith(m_pGrid->GetItemText(row, kColInstrument), "FUT"))
                ApplyMoneyness(row, value, clamp32::ToInt32(strike * 1000 / 10));
            double last = 0;
            m_pGrid->GetItemDouble(row, kColLtp, &last);
            if (m_pGrid->ItemTextIs(row, kColOptionType, "") && last > 0)
                WriteSpreadCell(row, kColSpread, last, value / 100.0, 1, -1);
        });
    }
    const auto [own, ownEnd] = RowsOf(underlying, false);
    for (const RowRef* r = own; r != ownEnd; ++r) {
        const int row = r->row;
        if (GetRowKind(row) == kAssetKind) {
            WriteUnderlyingRow(row, msg, length);
            if (results != nullptr && !results->empty() && results->front().lToken == underlying &&
                results->front().dYield > 0)
                m_pGrid->SetItemDouble(row, kColLtpYield, results->front().dYield, 1, -1);
        }
    }
}

void CMarketWatch::WriteUnderlyingRow(int row, const uint8_t* msg, size_t length) {
    if (row < 0 || row > kMaxRows || length < kHostHeaderLength + kIndexBodyLength) return;
    double d = 100;
    CUtility::GetPriceDivisor(0, &d);
    const uint8_t* body = msg + kHostHeaderLength;
    const std::string name(reinterpret_cast<const char*>(body + 26), strnlen(reinterpret_cast<const char*>(body + 26), 6));
    const int32_t value = I32(body + 12), close = I32(body + 32);
    // The interest-rate underlyings' rows show no quotes.
    if (name != "UNDIRD" && name != "UNDIRT") {
        WriteValueWithDirection(row, kColBuyPrice, I32(body + 4) / d, 1);
        WriteValueWithDirection(row, kColSellPrice, I32(body + 8) / d, 0);
    }
    WriteValueWithDirection(row, kColLtp, value / d, 1);
    m_pGrid->SetItemText(row, kColUpdate, "");
    const double change = (static_cast<double>(value) - close) / d;
    if (close != 0) WriteValueWithDirection(row, kColPercentChange, change * 100 / (std::fabs(static_cast<double>(close)) / d), 1);
    else m_pGrid->SetItemText(row, kColPercentChange, "*");
    WriteValueWithDirection(row, kColPriceChange, mwcells::ShownValue(change, RowPrecision(row) < 1 ? 2 : RowPrecision(row)), 1);
}

int CMarketWatch::WriteValueWithDirection(int row, int column, double value, int normal) {
    double old = 0;
    m_pGrid->GetItemDouble(row, column, &old);
    const int c = CUtility::CompareDecimals(value, old);
    if (c == 0) return 0;
    int entry = c == 1 ? kEntryUp : c == -1 ? kEntryDown : kEntryLevel;
    if (normal == 0 && entry != kEntryLevel) entry = entry == kEntryUp ? kEntryDown : kEntryUp;
    m_pGrid->SetItemColorIndex(row, column, entry);
    m_pGrid->SetItemDouble(row, column, value, 1, -1);
    return normal == 0 ? -c : c;
}

// ---- money-ness ----

void CMarketWatch::ApplyMoneyness(int row, int32_t underlying, int32_t strike) {
    const std::string type = m_pGrid->GetItemText(row, kColOptionType);
    const bool call = type == "CA" || type == "CE";
    const int32_t below = call ? strike : underlying, above = call ? underlying : strike;
    const char* text = below < above ? "ITM" : above < below ? "OTM" : "ATM";
    if (m_pGrid->GetItemText(row, kColMoney) == text) return;
    const int entry = text[0] == 'I' ? kEntryUp : text[0] == 'O' ? kEntryDown : kEntryLevel;
    m_pGrid->SetItemColorIndex(row, kColMoney, entry);
    m_pGrid->SetItemText(row, kColMoney, text, 1);
}

// ---- analytics ----

namespace {

// A value seen before: the same bits (a -0 is not a 0 to the texts made of it).
bool SameValue(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// The analytics cells compare with the row's kept numbers (RowLast), as the quote rules do; a
// value that left a cell as it is leaves it so again while the cell stands, without its text made.
void CMarketWatch::WriteAnalyticsCell(int row, int column, double value, int decimals) {
    RowLast& kept = RowLastOf(row);
    const size_t i = static_cast<size_t>(column - kColCC);
    if (kept.sameHow[i] == decimals && SameValue(kept.sameAs[i], value)) return;
    const double shown = decimals == 4 ? mwcells::ShownValue(CUtility::RoundTo4Decimals(value), 4) : mwcells::ShownValue(value, 2);
    const int c = CUtility::CompareDecimals(shown, kept.analytics[i]);
    if (c == 0) {
        kept.sameAs[i] = value;
        kept.sameHow[i] = static_cast<int8_t>(decimals);
        return;
    }
    m_pGrid->SetItemColorIndex(row, column, c == 1 ? kEntryUp : kEntryDown);
    m_pGrid->SetItemDouble(row, column, shown, 1, decimals);
    RowLastWrote(row, column);
}

// The cost of carry in "CC": the contract's own road truncates and compares exactly, the
// underlying's compares the value as it is.
void CMarketWatch::WriteCarryCell(int row, double value, bool ownRoad) {
    RowLast& kept = RowLastOf(row);
    const int8_t how = ownRoad ? 1 : 3;  // apart from the analytics cells' decimals
    if (kept.sameHow[0] == how && SameValue(kept.sameAs[0], value)) return;
    const double old = kept.analytics[0];
    const double shown = ownRoad ? mwcells::ShownValue(std::trunc(value * 100) / 100, 2) : value;
    int c = 0;
    if (ownRoad) c = shown == old ? 0 : shown > old ? 1 : -1;
    else c = CUtility::CompareDecimals(shown, old);
    if (c == 0) {
        kept.sameAs[0] = value;
        kept.sameHow[0] = how;
        return;
    }
    m_pGrid->SetItemColorIndex(row, kColCC, c == 1 ? kEntryUp : kEntryDown);
    char text[512];
    std::snprintf(text, sizeof text, "%.2f", shown);
    // An overflow or an infinity prints as no plain number.
    if (IsNumericText(text)) m_pGrid->SetItemDouble(row, kColCC, shown, 1, 2);
    else m_pGrid->SetItemText(row, kColCC, "*");
    RowLastWrote(row, kColCC);
}

void CMarketWatch::ApplyRowAnalytics(int row, const CMWThrdHndResult& result) {
    if (result.mapAnalytics.empty()) return;
    const MW_OPTION_GREEKS& g = result.mapAnalytics.begin()->second;
    const RowLast& kept = RowLastOf(row);
    if (!kept.plain) {
        const double greeks[] = {g.dDelta, g.dGamma, g.dTheta, g.dVega, g.dRho};
        for (int i = 0; i < 5; ++i) WriteAnalyticsCell(row, kColDelta + i, greeks[i], 4);
        WriteAnalyticsCell(row, kColIV, g.dImpliedVolatility, 2);
    } else if (!kept.billFuture) {
        WriteCarryCell(row, g.dImpliedVolatility, true);
    }
}

void CMarketWatch::ApplyUnderlyingAnalytics(int row, const std::vector<CMWThrdHndResult>* results) {
    if (results == nullptr || results->empty()) return;
    const auto& analytics = results->front().mapAnalytics;
    const auto found = analytics.find(m_pGrid->GetRowData(row, kMwAttrToken));
    if (found == analytics.end()) return;
    const MW_OPTION_GREEKS& g = found->second;
    const RowLast& kept = RowLastOf(row);
    if (!kept.plain) {
        WriteAnalyticsCell(row, kColIV, g.dImpliedVolatility, 2);
        const double greeks[] = {g.dDelta, g.dGamma, g.dTheta, g.dVega, g.dRho};
        for (int i = 0; i < 5; ++i) WriteAnalyticsCell(row, kColDelta + i, greeks[i], 4);
    } else if (!kept.billFuture) {
        WriteCarryCell(row, g.dImpliedVolatility, false);
    }
}

// ---- Spread, yields ----

void CMarketWatch::WriteSpreadCell(int row, int column, double last, double underlying, int mark, int precision) {
    if (row < 0 || column >= kColIV) return;
    const double spread = last - underlying;
    double old = 0;
    m_pGrid->GetItemDouble(row, column, &old);
    const int c = CUtility::CompareRounded2(spread, old);
    if (c != 1 && c != -1) return;
    m_pGrid->SetItemColorIndex(row, column, c == 1 ? kEntryUp : kEntryDown);
    m_pGrid->SetItemDouble(row, column, spread, mark, precision);
}

double CMarketWatch::GetUnderlyingPrice(int row) const {
    CRazeVuroDB* db = gApp.m_pDB;
    ldb_asset_info asset{};
    if (!m_pGrid || db == nullptr || db->GetAssetInfoFromDB(m_pGrid->GetRowData(row, kMwAttrSecond), &asset) != 0) return 0.0;
    return asset.lDealPrice / 100.0;
}

bool CMarketWatch::ShowsYields(const CGridCtrl& grid, int row) {
    return grid.ItemTextIs(row, kColInstrument, "FUTIRD") || grid.ItemTextIs(row, kColInstrument, "FUTIRT") ||
           grid.ItemTextIs(row, kColInstrument, "FUTIRC");
}

void CMarketWatch::WriteYieldCell(int row, int column, double yield) {
    if (row < 0 || row > kMaxRows || column < 0 || column > kColumnCount) return;
    if (!ShowsYields(*m_pGrid, row)) return;
    const std::string instrument = m_pGrid->GetItemText(row, kColInstrument);
    int priceColumn = -1;
    if (column == kColBuyYield) priceColumn = kColBuyPrice;
    else if (column == kColSellYield) priceColumn = kColSellPrice;
    else if (column == kColLtpYield) priceColumn = kColLtp;
    if (priceColumn < 0) return;
    const std::string price = m_pGrid->GetItemText(row, priceColumn);
    char text[64] = {};
    if (instrument == "FUTIRD") {
        std::string looked;
        // The session's table, which the logon filled.
        if (!gApp.m_PriceYieldTable.Lookup(price, &looked)) {
            m_pGrid->SetItemDouble(row, column, 0.0, 0, -1);
            return;
        }
        std::snprintf(text, sizeof text, "%s", looked.c_str());
    } else if (instrument == "FUTIRT") {
        std::snprintf(text, sizeof text, "%.4lf", CUtility::TBillQuoteToYield(std::atof(price.c_str())));
    } else {
        if (column != kColLtpYield) return;
        std::snprintf(text, sizeof text, "%.4lf", yield);
    }
    m_pGrid->SetItemText(row, column, text);
}

bool CMarketWatch::IsNumericText(const std::string& text) {
    if (text.empty() || text.size() >= 12) return false;
    const size_t point = text.find('.');
    const size_t whole = point == std::string::npos ? text.size() : point;
    for (size_t i = 0; i < whole; ++i) {
        const char c = text[i];
        if (!(c >= '0' && c <= '9') && !(c == '-' && i == 0)) return false;
    }
    if (point == std::string::npos) return true;
    if (point + 1 == text.size()) return false;
    for (size_t i = point + 1; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}
