// Two-leg rows: spreads of two contracts (kind 5) and cross-currency pairs (kind 7), added from
// the list pages of the security list sheet or rebuilt by the reload, their first quotes from
// the local database, and the quote writers with which the market data keeps them up: the legs'
// spread results of 7208 and the exchange's spread book 7211.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/gridctrl.h"
#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "marketwatch/marketwatch.h"
#include "marketwatch/marketwatch_cells.h"
#include "marketwatch/mktwatchthrdhndlr.h"
#include "marketwatch/mwresults.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "session/appsession.h"
#include "session/windowtypes.h"

using namespace mwcells;

namespace {

// The two entries are 0 and 1 so that 1 - entry gives the opposite one; WriteSide and
// BookCells::Apply rely on that to turn a colour round for the sell side.
constexpr int kEntryUp = 0;
constexpr int kEntryDown = 1;
// The combination types of a two-leg row. Zero is a value of its own beside them: on a pair row it
// selects the ratio quote.
constexpr int kNormal = 1, kDirectional = 2, kPriceVariation = 3;

CRazeVuroDB* Db() { return gApp.m_pDB; }

// strnlen stops at the first zero byte or at the field's width, so a name that fills its whole
// array without a terminator is still read within bounds.
std::string Text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// Message integers are big-endian; the cast keeps the sign, so a spread price below zero stays
// negative.
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(ReadBE32(p)); }

// What a list message carries: the watch's own copy of the page's items.
struct ListItems {
    // PostListItems fills only this list and PostAssetTokens only the other one; the message
    // number tells OnRowListMessage which of the two to read.
    std::vector<TOKEN_ITEM_SPD_DATA> items;
    std::vector<int32_t> tokens;
};

void ReleaseListItems(UINT, WPARAM, LPARAM lParam) { delete reinterpret_cast<ListItems*>(lParam); }

// Ownership passes to the message only once the post has succeeded. On either FALSE return the
// unique_ptr still holds the copy and frees it, so the caller has nothing to clean up.
BOOL PostItems(HWND watch, UINT msg, std::unique_ptr<ListItems> copy, WPARAM where) {
    if (watch == nullptr) return FALSE;
    if (!PostMessageOwned(watch, msg, where, reinterpret_cast<LPARAM>(copy.get()), &ReleaseListItems)) return FALSE;
    // From here the copy belongs to the message; keeping it in the unique_ptr as well would free
    // it a second time when the function returns.
    copy.release();
    return TRUE;
}

// The order of the legs counts: a result for legs 10 and 20 does not match a row whose legs are 20
// and 10.
bool Is(const CMWThrdHndSpdResult& r, int32_t leg1, int32_t leg2) { return r.lLeg1Token == leg1 && r.lLeg2Token == leg2; }

}  // namespace

// ---- the list messages ----

BOOL CMarketWatch::PostListItems(HWND watch, UINT msg, const TOKEN_ITEM_SPD_DATA* items, size_t count, WPARAM where) {
    // The items are copied before the post, so the caller may free or change its array as soon as
    // this returns. A null array posts an empty list, which adds no rows.
    auto copy = std::make_unique<ListItems>();
    if (items != nullptr) copy->items.assign(items, items + count);
    return PostItems(watch, msg, std::move(copy), where);
}

BOOL CMarketWatch::PostAssetTokens(HWND watch, const int32_t* tokens, size_t count, WPARAM where) {
    auto copy = std::make_unique<ListItems>();
    if (tokens != nullptr) copy->tokens.assign(tokens, tokens + count);
    return PostItems(watch, WM_MW_ADD_ASSETS, std::move(copy), where);
}

LRESULT CMarketWatch::OnRowListMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Asset data has to be dealt with before the cast below, because its lParam is not a
    // ListItems. It is released whether or not a grid exists; without a grid it is only not
    // applied.
    if (msg == WM_MW_ASSET_DATA) {
        if (m_pGrid) ApplyDelivery(MSG{GetSafeHwnd(), msg, wParam, lParam, 0});
        ReleaseMwDelivery(msg, wParam, lParam);
        return 1;
    }
    // The copy is the watch's from here on, whatever happens to the page that sent it.
    const std::unique_ptr<ListItems> copy(reinterpret_cast<ListItems*>(lParam));
    if (copy == nullptr || !m_pGrid) return 0;
    // The selection moves before anything is added because AddCombinations takes its target from
    // the selected row. If no row can be selected the whole list is dropped, and the copy goes
    // with it.
    if (wParam == kMwAddAfterLastRow && SelectRowAfterLastUsed() < 0) {
        AfxMessageBox(kCannotAddRows, MB_OK);
        return 0;
    }
    if (msg == WM_MW_ADD_ASSETS) AddAssets(copy->tokens);
    else AddCombinations(msg == WM_MW_ADD_CROSS_CURRENCY, copy->items);
    return 0;
}

// Adds the items one after another at the selected row, which is read afresh for each item because
// AdvanceRow moves it. With three items of which the second is unknown to the local database, the
// third takes the row the second would have had.
void CMarketWatch::AddCombinations(bool pairs, const std::vector<TOKEN_ITEM_SPD_DATA>& items) {
    if (Db() == nullptr) return;
    for (size_t i = 0; i < items.size(); ++i) {
        const TOKEN_ITEM_SPD_DATA& item = items[i];
        const int row = m_pGrid->GetSelectedRow();
        int result = 0;
        if (pairs) {
            ldb_crosscurrency_info record{};
            // A pair the local database does not hold is skipped: no row, no advance.
            if (Db()->GetCrossCurrencyContractInfo(item.lToken1, item.lToken2, &record) != 0) continue;
            result = AddCrossCurrencyRow(row, record, item.iType);
        } else {
            ldb_spdcontract_info record{};
            if (Db()->GetSpdContractInfo(item.lToken1, item.lToken2, &record) != 0) continue;
            result = AddSpreadRow(row, record, item.iType);
        }
        // A refused row ends the batch rather than skipping the item: the selection has not
        // advanced, so the items after it would meet the same row.
        if (result != 0) return;
        if (AdvanceRow() < 0) {
            AfxMessageBox(kCannotAddRows, MB_OK);
            return;
        }
        // The items are the watch's own: a page that closed meanwhile takes nothing with it.
        if (i + 1 < items.size() && BatchStopped(kSpreadPageExitButton, kSpreadPageExitButton)) return;
    }
}

// ---- adding and building ----

int CMarketWatch::CheckTwoLegRow(int row, int kind, int32_t leg1, int32_t leg2, int type, bool found) {
    // The results are -3 for a row that cannot be used, -1 for a contract the local database does
    // not hold, -4 while the rows are not ready and 0 when the row may be built. The row is tested
    // first, so a bad row gives -3 even when the contract is missing too.
    if (!m_pGrid || row < 0 || row > kMaxRows || row >= m_pGrid->GetRowCount()) return -3;
    // The grid index and the display position are two different numbers. The position is checked
    // here because the add methods later save the row under it.
    const int position = m_pGrid->GetRowDisplayIndex(row);
    if (position < 0 || position >= kMaxRows) return -3;
    if (!found) return -1;
    if (!GetRowsReady()) return -4;
    // The notice for every item that repeats a row; the row is added all the same.
    for (int i = 0; i < m_pGrid->GetRowCount(); ++i) {
        // The target row itself is left out, so setting up the same combination again on its own
        // row gives no notice.
        if (i == row || GetRowKind(i) != kind) continue;
        // A repeat needs both legs in the same order and the same type: NOR and DIR rows of the
        // same two contracts may stand side by side without a notice.
        if (m_pGrid->GetRowData(i, kMwAttrToken) == leg1 && m_pGrid->GetRowData(i, kMwAttrSecond) == leg2 &&
            m_pGrid->GetRowData(i, kMwAttrCombination) == type) {
            AfxMessageBox(kind == kSpreadKind ? kSpreadAlreadySetUp : kPairAlreadySetUp, MB_OK);
            break;
        }
    }
    return 0;
}

// Checks the row, builds it, fills in first quotes by type, then posts the composition line and
// saves. The quotes must follow BuildSpreadRow, which clears the row and sets the kind and type
// that the DIR and PVR writers test.
int CMarketWatch::AddSpreadRow(int row, const ldb_spdcontract_info& record, int type) {
    ldb_spdcontract_info stored{};
    // The contract is read again by its two tokens, and the row is built from that reading; of the
    // caller's record only the tokens count. Without a database found is false and the check
    // returns -1, so the Db() calls further down are not reached.
    const bool found = Db() != nullptr && Db()->GetSpdContractInfo(record.lToken1, record.lToken2, &stored) == 0;
    if (const int checked = CheckTwoLegRow(row, kSpreadKind, record.lToken1, record.lToken2, type, found); checked != 0)
        return checked;
    BuildSpreadRow(row, stored, type);
    const int precision = RowPrecision(row);
    switch (type) {
    case kNormal: {
        ldb_market_info leg1{}, leg2{};
        // The spread is leg 2 minus leg 1 and is shown only if both legs have traded today: last
        // prices of 10000 and 10250 give 2.50. The cast makes the subtraction run in double.
        if (Db()->GetMarketInfo(stored.lToken1, &leg1) == 0 && Db()->GetMarketInfo(stored.lToken2, &leg2) == 0 &&
            leg1.VolTradedToday > 0 && leg2.VolTradedToday > 0)
            m_pGrid->SetItemDouble(row, kColSpread, (static_cast<double>(leg2.LastTradedPrice) - leg1.LastTradedPrice) / 100.0,
                                   0, precision);
        ldb_spdmarket_info book{};
        if (Db()->GetSpdMarketInfo(stored.lToken1, stored.lToken2, &book) == 0) {
            // The stored book is read by byte offset in the machine's own byte order, unlike the
            // messages, which go through I32. memcpy lets an offset be read without regard to
            // alignment.
            const auto* b = reinterpret_cast<const uint8_t*>(&book);
            auto at = [b](size_t offset) {
                int32_t v;
                std::memcpy(&v, b + offset, sizeof v);
                return v;
            };
            m_pGrid->SetItemLong(row, kColBuyVolume, static_cast<long>(at(36)));
            m_pGrid->SetItemLong(row, kColSellVolume, static_cast<long>(at(96)));
            m_pGrid->SetItemLong(row, kColTradedQty, static_cast<long>(at(16)));
            const std::pair<int, size_t> prices[] = {
                {kColBuyPrice, 40}, {kColSellPrice, 100}, {kColHigh, 176}, {kColLow, 180}, {kColLtp, 184}};
            for (const auto& [column, offset] : prices) m_pGrid->SetItemDouble(row, column, at(offset) / 100.0, 0, precision);
            // The question mark stays on figures that came from the local database until
            // BookCells::Write blanks it with the first book applied to the row.
            m_pGrid->SetItemText(row, kColUpdate, "?");
        }
        break;
    }
    case kDirectional:
    case kPriceVariation: {
        CMWThrdHndSpdResult quote{};
        // Mark 0 writes the first quote plainly, without comparing or colouring. If no quote is
        // returned the cells stay blank, as BuildSpreadRow left them for these two types.
        if (CUtility::GetSpreadQuote(stored.lToken1, stored.lToken2, &quote) == 1) {
            if (type == kDirectional) WriteSpreadQuoteDIR(row, &quote, 0);
            else WriteSpreadQuotePVR(row, &quote, 0);
        }
        break;
    }
    default: break;
    }
    PostCompositionLine(row);
    const int position = m_pGrid->GetRowDisplayIndex(row);
    // Both ends of the saved range are the same display position, so only this row is saved. It
    // comes last, when the row has its keys and texts.
    SaveRows(position, position, m_nWatchNumber, 0, 0, 1, 0, CurrentMarket());
    return 0;
}

// Follows the same course as AddSpreadRow, but only a pair of type 0 gets a first quote. A pair of
// type 1 to 3 starts with blank quote cells, since WriteRatioQuote would turn it away in any case.
int CMarketWatch::AddCrossCurrencyRow(int row, const ldb_crosscurrency_info& record, int type) {
    ldb_crosscurrency_info stored{};
    const bool found =
        Db() != nullptr && Db()->GetCrossCurrencyContractInfo(record.lLeg1Token, record.lLeg2Token, &stored) == 0;
    if (const int checked = CheckTwoLegRow(row, kPairKind, record.lLeg1Token, record.lLeg2Token, type, found); checked != 0)
        return checked;
    BuildCrossCurrencyRow(row, stored, type);
    CMWThrdHndSpdResult quote{};
    if (type == 0 && CUtility::GetSpreadRatioQuote(stored.lLeg1Token, stored.lLeg2Token, &quote) == 1)
        WriteRatioQuote(row, &quote, 0);
    PostCompositionLine(row);
    const int position = m_pGrid->GetRowDisplayIndex(row);
    SaveRows(position, position, m_nWatchNumber, 0, 0, 1, 0, CurrentMarket());
    return 0;
}

namespace {

// The two-leg row's keys: the kind (its other bits and the added-here flag cleared), the legs
// and the combination type.
void SetTwoLegKeys(CGridCtrl& grid, int row, int kind, int32_t leg1, int32_t leg2, int type) {
    grid.SetRowData(row, kind, kMwAttrKind);
    grid.SetRowData(row, leg1, kMwAttrToken);
    grid.SetRowData(row, leg2, kMwAttrSecond);
    // A type outside 1 to 3 is stored as 0, so a reader of the row sees only 0, 1, 2 or 3.
    grid.SetRowData(row, type >= 1 && type <= 3 ? type : 0, kMwAttrCombination);
}

}  // namespace

// Rebuilds the row from the contract record alone: contract texts, starting values, keys, then the
// subscription of the two legs. It neither fetches quotes nor saves, so the reload can use it as
// well as AddSpreadRow.
void CMarketWatch::BuildSpreadRow(int row, const ldb_spdcontract_info& record, int type) {
    if (!m_pGrid || row < 0 || row >= m_pGrid->GetRowCount()) return;
    // An edit still open is ended first, so that it does not go on over a row that is being
    // cleared and refilled.
    if (m_pGrid->IsEditing()) m_pGrid->EndRowEdit(false);
    ClearRow(row);
    const std::string symbol1 = Text(record.cLeg1Symbol, sizeof record.cLeg1Symbol);
    const std::string symbol2 = Text(record.cLeg2Symbol, sizeof record.cLeg2Symbol);
    m_pGrid->SetItemText(row, kColInstrument, Text(record.cLeg1InstrumentName, sizeof record.cLeg1InstrumentName));
    // Two legs of one symbol show it once; legs AAA and BBB would show AAA-BBB.
    m_pGrid->SetItemText(row, kColSymbol, symbol1 == symbol2 ? symbol1 : symbol1 + "-" + symbol2);
    m_pGrid->SetItemText(row, kColExpiry, Text(record.cMonthsText, sizeof record.cMonthsText));
    // The precision comes from leg 1's symbol alone and is kept with the row, where AddSpreadRow
    // picks it up for the first quotes.
    const int precision = gApp.m_Utility.GetSymbolPrecision(symbol1);
    m_pGrid->SetRowData(row, precision, kMwAttrPrecision);
    for (int column : {kColBuyVolume, kColSellVolume, kColTradedQty}) m_pGrid->SetItemText(row, column, "0");
    for (int column : {kColBuyPrice, kColSellPrice, kColHigh, kColLow, kColLtp})
        m_pGrid->SetItemDouble(row, column, 0.0, 0, precision);
    // Only a NOR row starts from zeros: the other types show a side only when it is quoted.
    if (type != kNormal) {
        for (int column : {kColBuyVolume, kColSellVolume, kColTradedQty, kColBuyPrice, kColSellPrice, kColHigh, kColLow,
                           kColLtp})
            m_pGrid->SetItemText(row, column, "");
    }
    for (int column : {kColBuyYield, kColSellYield, kColLtpYield}) m_pGrid->SetItemText(row, column, "");
    if (type == kNormal) m_pGrid->SetItemText(row, kColUpdate, "?");
    m_pGrid->SetItemText(row, kColMatchType, CUtility::GetNorDirPvrText(type));
    SetTwoLegKeys(*m_pGrid, row, kSpreadKind, record.lToken1, record.lToken2, type);
    // Without a handler window the row is still complete; only the request for the legs' quotes is
    // left out. The watch number goes along as a WORD, so it has to fit in 16 bits.
    if (HWND handler = gApp.GetWindowHandle(WT_MARKET_WATCH_THREAD_HANDLER, 0)) {
        const int32_t legs[2] = {record.lToken1, record.lToken2};
        gApp.m_Utility.PostToWindow(handler, WM_MW_SUBSCRIBE_SPREAD, static_cast<WORD>(m_nWatchNumber), legs, sizeof legs);
    }
}

// Unlike a NOR spread row, a pair starts with its quote cells blank rather than zero and with no
// question mark, whatever its type.
void CMarketWatch::BuildCrossCurrencyRow(int row, const ldb_crosscurrency_info& record, int type) {
    if (!m_pGrid || row < 0 || row >= m_pGrid->GetRowCount()) return;
    if (m_pGrid->IsEditing()) m_pGrid->EndRowEdit(false);
    ClearRow(row);
    m_pGrid->SetItemText(row, kColInstrument, Text(record.cLeg1InstrumentName, sizeof record.cLeg1InstrumentName));
    // Leg 1's symbol, as the pair's key reads it back from an imported line.
    m_pGrid->SetItemText(row, kColSymbol, Text(record.cLeg1Symbol, sizeof record.cLeg1Symbol));
    m_pGrid->SetItemText(row, kColExpiry, Text(record.cMonthsText, sizeof record.cMonthsText));
    // Ratios show four decimals.
    m_pGrid->SetRowData(row, 4, kMwAttrPrecision);
    for (int column : {kColBuyVolume, kColBuyPrice, kColSellPrice, kColSellVolume, kColLtp, kColTradedQty, kColHigh, kColLow,
                       kColBuyYield, kColSellYield, kColLtpYield})
        m_pGrid->SetItemText(row, column, "");
    // Type 0, the ratio pair, has no match text, so the cell is left empty instead of asking for a
    // name.
    m_pGrid->SetItemText(row, kColMatchType, type >= 1 && type <= 3 ? CUtility::GetNorDirPvrText(type) : std::string());
    SetTwoLegKeys(*m_pGrid, row, kPairKind, record.lLeg1Token, record.lLeg2Token, type);
    if (HWND handler = gApp.GetWindowHandle(WT_MARKET_WATCH_THREAD_HANDLER, 0)) {
        const int32_t legs[2] = {record.lLeg1Token, record.lLeg2Token};
        gApp.m_Utility.PostToWindow(handler, WM_MW_ADD_PAIR, static_cast<WORD>(m_nWatchNumber), legs, sizeof legs);
    }
}

// The result says whether the kind was one handled here, not whether a row was built: a contract
// missing from the database still gives true and leaves the row as it was. False hands any other
// kind back to the caller.
bool CMarketWatch::ReloadSpecialRow(int row, int kind, int32_t token, int32_t second, int32_t type) {
    switch (kind) {
    case kSpreadKind: {
        ldb_spdcontract_info record{};
        if (Db()->GetSpdContractInfo(token, second, &record) == 0) BuildSpreadRow(row, record, type);
        return true;
    }
    case kPairKind: {
        ldb_crosscurrency_info record{};
        if (Db()->GetCrossCurrencyContractInfo(token, second, &record) == 0) BuildCrossCurrencyRow(row, record, type);
        return true;
    }
    case kAssetKind: {
        ldb_asset_info asset{};
        if (Db()->GetAssetInfoFromDB(token, &asset) == 0) BuildAssetRow(row, asset);
        return true;
    }
    default: return false;
    }
}

// ---- the quote writers ----

namespace {

using TwoLegLast = CMarketWatch::TwoLegLast;

// The cells a TwoLegLast keeps, by its slots: the quantities first, then the prices.
constexpr int kKeptCells[TwoLegLast::kSlots] = {kColBuyVolume, kColSellVolume, kColTradedQty, kColBuyPrice, kColSellPrice,
                                                kColLtp,       kColHigh,       kColLow,       kColSpread,   kColUpdate};
// Slots 0 to 2 are kept as whole numbers and slots 3 to 8 as doubles; the last, the update cell,
// keeps only its empty bit. Reordering kKeptCells means checking this boundary and ReadKept.
constexpr int kFirstPriceSlot = 3;

constexpr int KeptSlot(int column) {
    for (int slot = 0; slot < TwoLegLast::kSlots; ++slot)
        if (kKeptCells[slot] == column) return slot;
    return -1;
}

// What a TwoLegLast keeps of the slot's cell, read as the writers read it.
void ReadKept(const CGridCtrl& grid, int row, int slot, TwoLegLast& l) {
    const int column = kKeptCells[slot];
    // Each slot has one bit in the empty mask: slot 3, the buy price, is 1 << 3, or 8. The bit is
    // set or cleared on every reading, so a cell that fills up again loses it.
    const uint16_t bit = static_cast<uint16_t>(1u << slot);
    l.empty = static_cast<uint16_t>(grid.ItemTextIs(row, column, "") ? l.empty | bit : l.empty & ~bit);
    if (column == kColUpdate) return;
    if (slot < kFirstPriceSlot) {
        // Zeroed before the reading, so that a cell which yields no number counts as 0 and not as
        // the value kept before.
        l.whole[slot] = 0;
        grid.GetItemLong(row, column, &l.whole[slot]);
    } else {
        l.number[slot] = 0;
        grid.GetItemDouble(row, column, &l.number[slot]);
    }
}

// These three readers take only columns listed in kKeptCells; for another one KeptSlot gives -1,
// which is neither a valid shift nor a valid index.
bool Empty(const TwoLegLast& l, int column) { return (l.empty >> KeptSlot(column) & 1) != 0; }
long Whole(const TwoLegLast& l, int column) { return l.whole[KeptSlot(column)]; }
double Number(const TwoLegLast& l, int column) { return l.number[KeptSlot(column)]; }

}  // namespace

// Gives the row's quote as the grid shows it, without reading the cells each time. The kept copy
// stands as long as the grid's write count for the row equals the stamp; any write not reported
// through TwoLegLastWrote changes the count and has all slots read again. A count of 0 is not
// relied on.
CMarketWatch::TwoLegLast& CMarketWatch::TwoLegLastOf(int row) {
    const size_t at = static_cast<size_t>(row);
    // Growing to the full row count at once avoids a resize for each new row. A resize can move
    // the entries, so a reference returned earlier does not outlive it.
    if (at >= m_TwoLegLast.size())
        m_TwoLegLast.resize(std::max<size_t>(at + 1, static_cast<size_t>(m_pGrid->GetRowCount())));
    TwoLegLast& l = m_TwoLegLast[at];
    const uint64_t stamp = m_pGrid->RowWrites(row);
    if (l.stamp == stamp && stamp != 0) return l;
    for (int slot = 0; slot < TwoLegLast::kSlots; ++slot) ReadKept(*m_pGrid, row, slot, l);
    l.stamp = stamp;
    return l;
}

// To be called after each write to a row whose quote is being kept. It reads back just that cell
// and takes over the new write count. TwoLegLastOf must have run before the write: otherwise the
// fresh stamp would vouch for slots that were never brought up to date.
void CMarketWatch::TwoLegLastWrote(int row, int column) {
    TwoLegLast& l = m_TwoLegLast[static_cast<size_t>(row)];
    if (const int slot = KeptSlot(column); slot >= 0) ReadKept(*m_pGrid, row, slot, l);
    l.stamp = m_pGrid->RowWrites(row);
}

// A higher price takes higherEntry for both cells, a lower one the other; an unchanged price
// leaves the price cell alone and colours the quantity cell by its own move.
void CMarketWatch::WriteSide(int row, int qtyColumn, int priceColumn, long qty, double price, int mark, int higherEntry) {
    // Unmarked writes skip the comparison and do not touch the kept copy; the changed write count
    // makes the next TwoLegLastOf read the row again.
    if (!mark) {
        m_pGrid->SetItemLong(row, qtyColumn, qty);
        m_pGrid->SetItemDouble(row, priceColumn, price, 0, -1);
        return;
    }
    // The reference sees the changes TwoLegLastWrote makes, so both entries are settled before the
    // first cell is written. -1 means the cell is not written at all.
    const TwoLegLast& shown = TwoLegLastOf(row);
    int priceEntry = -1, qtyEntry = -1;
    // A side that was blank appears with both cells in the up entry, for buy and sell alike, as
    // there is no earlier price to compare.
    if (Empty(shown, qtyColumn)) {
        priceEntry = qtyEntry = kEntryUp;
    } else if (const int c = CUtility::CompareDecimals(price, Number(shown, priceColumn)); c != 0) {
        // When a sell price goes from 101.00 to 101.50, c is 1 and both cells take entry 1; back
        // at 101.00 they take entry 0. On the buy side it is the other way round.
        priceEntry = qtyEntry = c == 1 ? higherEntry : 1 - higherEntry;
    } else if (const long shownQty = Whole(shown, qtyColumn); qty != shownQty) {
        // At an unchanged price a quantity going from 500 to 300 colours only the quantity cell,
        // in the down entry. With both unchanged nothing is written and the cells keep the marks
        // they have.
        qtyEntry = qty > shownQty ? kEntryUp : kEntryDown;
    }
    if (priceEntry >= 0) {
        m_pGrid->SetItemColorIndex(row, priceColumn, priceEntry);
        m_pGrid->SetItemDouble(row, priceColumn, price, 1, -1);
        TwoLegLastWrote(row, priceColumn);
    }
    if (qtyEntry >= 0) {
        m_pGrid->SetItemColorIndex(row, qtyColumn, qtyEntry);
        m_pGrid->SetItemLong(row, qtyColumn, qty, 1);
        TwoLegLastWrote(row, qtyColumn);
    }
}

void CMarketWatch::WriteBuyCells(int row, int qtyColumn, int priceColumn, long qty, double price, int mark) {
    WriteSide(row, qtyColumn, priceColumn, qty, price, mark, kEntryUp);
}

void CMarketWatch::WriteSellCells(int row, int qtyColumn, int priceColumn, long qty, double price, int mark) {
    // A higher sell price is bad news for a buyer: the "down" entry.
    WriteSide(row, qtyColumn, priceColumn, qty, price, mark, kEntryDown);
}

void CMarketWatch::WriteValueCell(int row, int column, double value, int mark) {
    if (!mark) {
        m_pGrid->SetItemDouble(row, column, value, 0, -1);
        return;
    }
    const int c = CUtility::CompareDecimals(value, Number(TwoLegLastOf(row), column));
    // An equal value is not written again, so the cell keeps its present colour and mark.
    if (c == 0) return;
    m_pGrid->SetItemColorIndex(row, column, c == 1 ? kEntryUp : kEntryDown);
    m_pGrid->SetItemDouble(row, column, value, 1, -1);
    TwoLegLastWrote(row, column);
}

// A cell that shows "" unmarked already is left as it is; a marked one is written, which clears
// its mark.
void CMarketWatch::BlankCells(int row, int a, int b) {
    const TwoLegLast& shown = TwoLegLastOf(row);
    for (int column : {a, b}) {
        // Both conditions are needed: skipping a blank cell that is still marked would leave the
        // mark standing, while writing blanks that are already plain would raise the row's write
        // count for nothing.
        if (Empty(shown, column) && m_pGrid->GetItemMark(row, column) == 0) continue;
        m_pGrid->SetItemText(row, column, "");
        TwoLegLastWrote(row, column);
    }
}

namespace {

bool ValidRow(const CGridCtrl* grid, int row) { return grid != nullptr && row >= 0 && row < grid->GetRowCount(); }

}  // namespace

void CMarketWatch::WriteSpreadQuoteDIR(int row, const CMWThrdHndSpdResult* quote, int mark) {
    if (quote == nullptr || !ValidRow(m_pGrid.get(), row)) return;
    // The row must still be a DIR spread; a quote that reaches a row since given another kind or
    // type changes nothing.
    if (GetRowKind(row) != kSpreadKind || m_pGrid->GetRowData(row, kMwAttrCombination) != kDirectional) return;
    // The quantity alone decides whether a side is shown, as a spread price may be zero or
    // negative: -250 with a quantity of 50 shows -2.50.
    if (quote->lBuyQty > 0) WriteBuyCells(row, kColBuyVolume, kColBuyPrice, quote->lBuyQty, quote->lBuyPrice / 100.0, mark);
    else BlankCells(row, kColBuyPrice, kColBuyVolume);
    if (quote->lSellQty > 0)
        WriteSellCells(row, kColSellVolume, kColSellPrice, quote->lSellQty, quote->lSellPrice / 100.0, mark);
    else BlankCells(row, kColSellPrice, kColSellVolume);
}

void CMarketWatch::WriteSpreadQuotePVR(int row, const CMWThrdHndSpdResult* quote, int mark) {
    if (quote == nullptr || !ValidRow(m_pGrid.get(), row)) return;
    if (GetRowKind(row) != kSpreadKind || m_pGrid->GetRowData(row, kMwAttrCombination) != kPriceVariation) return;
    // Here the gap itself must be above zero as well: a gap of 0 or less blanks the side even if
    // it has a quantity, unlike in a DIR row.
    if (quote->lBuyGapQty >= 1 && quote->lBuyGap > 0)
        WriteBuyCells(row, kColBuyVolume, kColBuyPrice, quote->lBuyGapQty, quote->lBuyGap / 100.0, mark);
    else BlankCells(row, kColBuyPrice, kColBuyVolume);
    if (quote->lSellGapQty >= 1 && quote->lSellGap > 0)
        WriteSellCells(row, kColSellVolume, kColSellPrice, quote->lSellGapQty, quote->lSellGap / 100.0, mark);
    else BlankCells(row, kColSellPrice, kColSellVolume);
}

void CMarketWatch::WriteRatioQuote(int row, const CMWThrdHndSpdResult* quote, int mark) {
    if (quote == nullptr || !ValidRow(m_pGrid.get(), row)) return;
    if (GetRowKind(row) != kPairKind || m_pGrid->GetRowData(row, kMwAttrCombination) != 0) return;
    // Ratios are cut to the four decimals the row shows before they are compared, so a move below
    // that does not colour a cell: 0.98768 becomes 9877 and then 0.9877.
    auto rounded = [](double v) {
        int32_t n = 0;
        CUtility::MultiplyAndRound(v, 10000.0, &n);
        return n / 10000.0;
    };
    const double buy = rounded(quote->dBuyRatio), sell = rounded(quote->dSellRatio), ltp = rounded(quote->dLtpRatio);
    if (quote->lBuyRatioQty > 0) WriteBuyCells(row, kColBuyVolume, kColBuyPrice, quote->lBuyRatioQty, buy, mark);
    else BlankCells(row, kColBuyPrice, kColBuyVolume);
    if (quote->lSellRatioQty > 0) WriteSellCells(row, kColSellVolume, kColSellPrice, quote->lSellRatioQty, sell, mark);
    else BlankCells(row, kColSellPrice, kColSellVolume);
    // The test is on the rounded ratio, so 0.00004 counts as zero too and blanks the cell.
    if (ltp != 0) {
        WriteValueCell(row, kColLtp, ltp, mark);
    } else {
        // Called for its effect, not its result: it brings the kept quote up to date before the
        // write, as TwoLegLastWrote needs.
        TwoLegLastOf(row);
        m_pGrid->SetItemText(row, kColLtp, "");
        TwoLegLastWrote(row, kColLtp);
    }
}

// ---- market data on two-leg rows ----

void CMarketWatch::ApplySpreadResults(int row, const std::vector<CMWThrdHndSpdResult>* spreads) {
    if (spreads == nullptr || !ValidRow(m_pGrid.get(), row)) return;
    const int32_t leg1 = m_pGrid->GetRowData(row, kMwAttrToken), leg2 = m_pGrid->GetRowData(row, kMwAttrSecond);
    for (const CMWThrdHndSpdResult& r : *spreads) {
        // A result that a later one in the burst replaces is passed over, so the row is not
        // written and coloured for a quote that is already out of date.
        if (!Is(r, leg1, leg2) || Rewritten(&r)) continue;
        // The combination type picks the part of the result that is used: ratios for 0, the legs'
        // difference for NOR, the direct quote for DIR and the gaps for PVR. The writers check the
        // row's kind themselves.
        switch (m_pGrid->GetRowData(row, kMwAttrCombination)) {
        case 0: WriteRatioQuote(row, &r, 1); break;
        case kNormal: {
            // The difference of the legs' last prices, only while both have traded today.
            if (!r.iBothTraded) break;
            const double value = r.lLtpDifference / 100.0;
            const TwoLegLast& shown = TwoLegLastOf(row);
            // The first value in a blank cell counts as unchanged and goes in without a mark.
            // After that, a move from -1.75 to -1.50 is a rise and takes the up entry.
            const int c = Empty(shown, kColSpread) ? 0 : CUtility::CompareRounded4(value, Number(shown, kColSpread));
            if (c != 0) m_pGrid->SetItemColorIndex(row, kColSpread, c == 1 ? kEntryUp : kEntryDown);
            // Rewritten when unchanged too: unmarked then.
            m_pGrid->SetItemDouble(row, kColSpread, value, c != 0 ? 1 : 0, -1);
            TwoLegLastWrote(row, kColSpread);
            break;
        }
        case kDirectional: WriteSpreadQuoteDIR(row, &r, 1); break;
        case kPriceVariation: WriteSpreadQuotePVR(row, &r, 1); break;
        default: break;
        }
    }
}

// The PVR part of ApplySpreadResults on its own, with the mark left to the caller; ApplySpreadMbp
// uses it for PVR rows that meet a spread book.
void CMarketWatch::ApplyPvrResults(int row, const std::vector<CMWThrdHndSpdResult>* spreads, int mark) {
    if (spreads == nullptr || !ValidRow(m_pGrid.get(), row)) return;
    if (GetRowKind(row) != kSpreadKind || m_pGrid->GetRowData(row, kMwAttrCombination) != kPriceVariation) return;
    const int32_t leg1 = m_pGrid->GetRowData(row, kMwAttrToken), leg2 = m_pGrid->GetRowData(row, kMwAttrSecond);
    for (const CMWThrdHndSpdResult& r : *spreads)
        if (Is(r, leg1, leg2) && !Rewritten(&r)) WriteSpreadQuotePVR(row, &r, mark);
}

namespace {

// A normal row's cells of the spread book as a run of its pair's books leaves them: each book's
// rules taken in turn on the values the cells would show, then each changed cell written once
// with the colour entry of its last change: the cells, colours and marks that writing book by
// book leaves, each text made once.
class BookCells {
public:
    // Reads the row's kept two-leg quote, which stands until Write.
    BookCells(CMarketWatch& watch, int row)
        : m_watch(watch), m_grid(*watch.GetGrid()), m_row(row), m_kept(watch.TwoLegLastOf(row)) {}

    // Takes one book and changes only m_cells, not the grid. Calls must follow the order of
    // arrival, because each book is compared with the values the one before it left.
    void Apply(const uint8_t* body) {
        // The book's best of each side; a side whose price is unchanged only has its quantity
        // followed.
        struct Side {
            Slot qty, price;
            int32_t q, p;
            int higherEntry;
        };
        for (const Side& s : {Side{kBuyQty, kBuyPrice, I32(body + 30), I32(body + 34), kEntryUp},
                              Side{kSellQty, kSellPrice, I32(body + 80), I32(body + 84), kEntryDown}}) {
            const int c = CUtility::CompareDecimals(s.p / 100.0, Read(s.price).number);
            if (c == 0) {
                WholeIfChanged(s.qty, s.q);
                continue;
            }
            // When the price moves, the quantity takes the price's colour whatever its own
            // direction: a buy side going from 50 at 100.00 to 20 at 100.05 gets the up entry in
            // both cells.
            const int entry = c == 1 ? s.higherEntry : 1 - s.higherEntry;
            SetWhole(s.qty, s.q, entry);
            SetNumber(s.price, s.p / 100.0, entry);
        }
        WholeIfChanged(kTraded, I32(body + 16));
        // Each of the three prices is compared and coloured by itself; 12345 in the message stands
        // for 123.45.
        for (const auto& [slot, offset] : {std::pair{kHigh, 148}, std::pair{kLow, 152}, std::pair{kLast, 156}}) {
            const double value = I32(body + offset) / 100.0;
            if (const int c = CUtility::CompareDecimals(value, Read(slot).number); c != 0)
                SetNumber(slot, value, c == 1 ? kEntryUp : kEntryDown);
        }
    }

    void Write() {
        for (int slot = 0; slot < kSlots; ++slot) {
            const Cell& c = m_cells[slot];
            // Cells no book has changed are left alone with their colours and marks. One that
            // changed and then came back to its old value is still written, in the colour of the
            // last change.
            if (!c.written) continue;
            const int column = kColumns[slot];
            if (c.entry >= 0) m_grid.SetItemColorIndex(m_row, column, c.entry);
            if (IsPrice(slot)) m_grid.SetItemDouble(m_row, column, c.value, 1, -1);
            else m_grid.SetItemLong(m_row, column, c.whole, Marked(slot) ? 1 : 0);
            m_watch.TwoLegLastWrote(m_row, column);
        }
        // The question mark goes even if the book changed no figure, since the figures shown are
        // now those of a live book. The test saves a write on the books that follow.
        if (!Empty(m_kept, kColUpdate)) {
            m_grid.SetItemText(m_row, kColUpdate, "");
            m_watch.TwoLegLastWrote(m_row, kColUpdate);
        }
    }

private:
    // The order matters twice: kColumns lists the columns in the same order, and IsPrice counts
    // every slot from kHigh on as a price.
    enum Slot { kBuyQty, kBuyPrice, kSellQty, kSellPrice, kTraded, kHigh, kLow, kLast, kSlots };
    static constexpr int kColumns[kSlots] = {kColBuyVolume, kColBuyPrice, kColSellVolume, kColSellPrice,
                                             kColTradedQty, kColHigh,     kColLow,        kColLtp};
    static bool IsPrice(int slot) { return slot == kBuyPrice || slot == kSellPrice || slot >= kHigh; }
    // The traded quantity follows the book unmarked and uncoloured.
    static bool Marked(int slot) { return slot != kTraded; }

    struct Cell {
        bool read = false, written = false;
        double number = 0, value = 0;  // a price: as the cell reads it back, as written
        long whole = 0;                // a quantity
        int entry = -1;                // the colour entry of the last change, if any
    };
    Cell& Read(Slot slot) {
        Cell& c = m_cells[slot];
        // The kept quote is taken over once, on first use; later books in the run then compare
        // with what the earlier ones left instead of with the grid.
        if (!c.read) {
            c.read = true;
            if (IsPrice(slot)) c.number = Number(m_kept, kColumns[slot]);
            else c.whole = Whole(m_kept, kColumns[slot]);
        }
        return c;
    }
    void WholeIfChanged(Slot slot, long value) {
        const long old = Read(slot).whole;
        if (old != value) SetWhole(slot, value, Marked(slot) ? (old >= value ? kEntryDown : kEntryUp) : -1);
    }
    void SetWhole(Slot slot, long value, int entry) {
        // Going through Read marks the cell as read, so a later Read cannot put the grid's old
        // value over the new one.
        Cell& c = Read(slot);
        c.whole = value;
        c.written = true;
        // -1 comes only from the traded quantity, whose entry therefore stays at -1, and Write
        // sets no colour for it.
        if (entry >= 0) c.entry = entry;
    }
    void SetNumber(Slot slot, double value, int entry) {
        Cell& c = Read(slot);
        c.value = value;
        // The comparison value is the price as the cell would show it, just as if it had been
        // written and read back. On a row showing one decimal, 12.34 would be compared as 12.3 by
        // the next book.
        c.number = m_grid.ShownDouble(m_row, value, -1);
        c.written = true;
        c.entry = entry;
    }

    CMarketWatch& m_watch;
    CGridCtrl& m_grid;
    const int m_row;
    // Refers to the watch's own kept entry, which must not move while this object lives.
    // Constructing it through TwoLegLastOf also brings the entry up to date for the
    // TwoLegLastWrote calls in Write.
    const TwoLegLast& m_kept;
    Cell m_cells[kSlots];
};

}  // namespace

// Finds the rows by leg 1's token, then narrows them to shown spread rows with the same second
// leg. NOR rows take the book itself, PVR rows take the legs' results that came along, and DIR
// rows are left unchanged.
void CMarketWatch::ApplySpreadMbp(const uint8_t* msg, size_t length, const std::vector<CMWThrdHndSpdResult>* spreads) {
    // Only what the message holds is read: a shorter one changes nothing.
    if (msg == nullptr || !m_pGrid || length < kHostHeaderLength + kSpreadBookRead) return;
    const uint8_t* body = msg + kHostHeaderLength;
    const int32_t leg1 = I32(body), leg2 = I32(body + 4);
    // A book that a later one of its pair follows in the burst leaves its normal rows to that one,
    // which takes the pair's books of the burst in order.
    const bool later = Rewritten(msg);
    std::vector<const uint8_t*> books;
    const auto [from, to] = RowsOf(leg1, false);
    for (const RowRef* r = from; r != to; ++r) {
        const int row = r->row;
        if (!r->shown || GetRowKind(row) != kSpreadKind || m_pGrid->GetRowData(row, kMwAttrSecond) != leg2) continue;
        const int type = m_pGrid->GetRowData(row, kMwAttrCombination);
        // PVR rows come before the test for a later book, since their values come from the
        // results, which ApplyPvrResults filters for itself.
        if (type == kPriceVariation) {
            ApplyPvrResults(row, spreads, 1);
            continue;
        }
        if (type != kNormal || later) continue;
        // The run of books is gathered at the first NOR row that needs it and shared by the others
        // of the pair; each row still gets its own BookCells, as its shown values may differ.
        if (books.empty()) books = PairBooks(body);
        BookCells cells(*this, row);
        for (const uint8_t* book : books) cells.Apply(book);
        cells.Write();
    }
}

// Returns the pair's books in order of arrival, the given one last; outside a burst it is the only
// one. The pointers lead into the messages themselves, so they may be used only while those are
// held.
std::vector<const uint8_t*> CMarketWatch::PairBooks(const uint8_t* body) const {
    std::vector<const uint8_t*> books;
    if (const BurstState* burst = m_pBurst; burst != nullptr && burst->current < burst->layouts.size()) {
        const std::vector<DeliveryLayout>& layouts = burst->layouts;
        // Each layout points back to the pair's previous book, with SIZE_MAX as the end, so the
        // walk runs from new to old and has to be reversed. From message 9 with links to 5 and 2
        // it collects 5, 2, which becomes 2, 5 before 9 is added.
        for (size_t i = layouts[burst->current].earlierBook; i != SIZE_MAX; i = layouts[i].earlierBook)
            books.push_back(reinterpret_cast<const uint8_t*>(layouts[i].msg) + kHostHeaderLength);
        std::reverse(books.begin(), books.end());
    }
    books.push_back(body);
    return books;
}
