/*
 * Turns stored trade records into finished display rows and keeps them in a map by trade number
 * and side. A load reads the records from the database, orders pointers to them by activity time,
 * formats each one and files it through SetRow, whose returned pointers make up the display list.
 * Since SetRow overwrites a held row instead of replacing the object, a key keeps one row at one
 * address until DeleteAllRows empties the map.
 */
#include "trades/prevtrdvlist.h"

#include <algorithm>
#include <unordered_set>

#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/razevurodb.h"
#include "outstanding/fooutordlist.h"

namespace {

std::string TradeLogTime(int32_t seconds) {
    char time[16] = {};
    CUtility::FormatDateTime(seconds, nullptr, time);
    return time;
}

}  // namespace

// The side takes the lowest bit and the trade number the bits above it: trade 5 gives 10 for the
// buy side and 11 for the sell side. Going through uint32_t first keeps a negative number from
// spreading its sign into the upper half.
TradeLogKey MakeTradeLogKey(int32_t tradeNumber, int16_t side) {
    return static_cast<TradeLogKey>(static_cast<uint64_t>(static_cast<uint32_t>(tradeNumber)) << 1 | (side == 1 ? 0u : 1u));
}

int CompareTradeRowsByTime(const ldb_order_info& a, const ldb_order_info& b) {
    if (a.lActivityTime > b.lActivityTime) return -1;
    if (a.lActivityTime < b.lActivityTime) return 1;
    return 0;
}

CFOPrevTrdVList::~CFOPrevTrdVList() = default;

PRVTRDDISPLAY CFOPrevTrdVList::BuildRow(const ldb_order_info& rec, CLogRowTexts& texts) {
    using ldbtext::Text;
    PRVTRDDISPLAY row;
    row.strOrderNo = CFOOutOrdList::OrderNumberText(rec.dOrderNumber);
    row.strTradeNo = std::to_string(rec.lFillNumber);
    row.strSymbol = Text(rec.cSymbol);
    row.strExpiry = texts.Date(rec.lExpiryDate);
    row.strBuySell = rec.iBuySell == 1 ? "B" : rec.iBuySell == 2 ? "S" : "";
    row.strProCli = rec.iProClient == 2 ? "PRO" : rec.iProClient == 1 ? "CLI" : "";
    row.strQuantity = std::to_string(rec.lFillQty);
    row.strPrice = texts.Price(rec.lFillPrice, row.strSymbol);
    row.strAccount = Text(rec.cAccountNumber);
    row.strTime = TradeLogTime(rec.lActivityTime);
    row.nCancelled = 0;
    row.lTradeTime = rec.lActivityTime;
    row.strTradeType = rec.iTradeIndicator == 1 ? "RL" : rec.iTradeIndicator == 2 ? "SPD" : "";
    row.strInstrument = Text(rec.cInstrumentName);
    // compare clamps to the text's length, so an instrument name shorter than three characters is
    // simply not a future and gets a strike price.
    if (row.strInstrument.compare(0, 3, "FUT") != 0) row.strStrikePrice = texts.Price(rec.lStrikePrice, row.strSymbol);
    const std::string option = Text(rec.cOptionType);
    if (option != "XX") row.strOptionType = option;
    return row;
}

int CFOPrevTrdVList::LoadTrades(std::vector<PRVTRDDISPLAY*>& display, CRazeVuroDB* db) {
    if (db == nullptr) return -1;
    std::vector<ldb_order_info> stored;
    const int status = db->GetDisplayRecordsForPrvTrdVList(stored);
    if (status != 0) return status;
    // The rows are sorted by reference: moving the records themselves costs more than the sort.
    std::vector<const ldb_order_info*> latestFirst;
    latestFirst.reserve(stored.size());
    for (const ldb_order_info& rec : stored) latestFirst.push_back(&rec);
    // Records of equal time keep the order in which the database returned them. The pointers lead
    // into stored, which must not grow or shrink until the loop below is done.
    std::stable_sort(latestFirst.begin(), latestFirst.end(), [](const ldb_order_info* a, const ldb_order_info* b) {
        return CompareTradeRowsByTime(*a, *b) < 0;
    });
    display.clear();
    display.reserve(stored.size());
    m_rows.reserve(m_rows.size() + stored.size());
    CLogRowTexts texts;
    std::unordered_set<const PRVTRDDISPLAY*> listed;
    listed.reserve(stored.size());
    for (const ldb_order_info* rec : latestFirst) {
        PRVTRDDISPLAY* row =
            SetRow(MakeTradeLogKey(rec->lFillNumber, rec->iBuySell), std::make_unique<PRVTRDDISPLAY>(BuildRow(*rec, texts)));
        // Two stored rows of one key show once.
        if (listed.insert(row).second) display.push_back(row);
    }
    return 0;
}

PRVTRDDISPLAY* CFOPrevTrdVList::SetRow(TradeLogKey key, std::unique_ptr<PRVTRDDISPLAY> row) {
    if (!row) return nullptr;
    auto it = m_rows.find(key);
    if (it != m_rows.end()) {
        *it->second = std::move(*row);
        return it->second.get();
    }
    // The address is taken first because the move into the map leaves row empty.
    PRVTRDDISPLAY* kept = row.get();
    m_rows.emplace(key, std::move(row));
    return kept;
}

bool CFOPrevTrdVList::Lookup(TradeLogKey key, PRVTRDDISPLAY*& row) const {
    const auto it = m_rows.find(key);
    row = it == m_rows.end() ? nullptr : it->second.get();
    return row != nullptr;
}

// This frees the rows, so a display list filled earlier must be dropped or reloaded before it is
// read again.
void CFOPrevTrdVList::DeleteAllRows() { m_rows.clear(); }

void CFOPrevTrdVList::ForEach(const std::function<void(PRVTRDDISPLAY&)>& fn) const {
    for (const auto& entry : m_rows) fn(*entry.second);
}
