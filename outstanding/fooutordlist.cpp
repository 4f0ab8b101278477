#include "outstanding/fooutordlist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/razevurodb.h"
#include "ldb/storekeys.h"
#include "session/appsession.h"

namespace {

using ldbtext::Text;

std::string DateText(int32_t seconds) {
    char date[16] = {};
    CUtility::FormatDateTime(seconds, date, nullptr);
    return date;
}

// "B"/"S" of side 1/2, "PRO"/"CLI" of 2/1; anything else leaves the text empty.
std::string SideText(int16_t side) { return side == 1 ? "B" : side == 2 ? "S" : ""; }
std::string ProCliText(int16_t proClient) { return proClient == 2 ? "PRO" : proClient == 1 ? "CLI" : ""; }

}  // namespace

bool OrderLogNewestFirst(const OUT_ORD_LIST_INFO* a, const OUT_ORD_LIST_INFO* b) {
    if (a->lTimeStamp != b->lTimeStamp) return a->lTimeStamp > b->lTimeStamp;
    return std::atof(a->strOrderNo.c_str()) > std::atof(b->strOrderNo.c_str());
}

CFOOutOrdList::~CFOOutOrdList() = default;

std::string CFOOutOrdList::OrderNumberText(double orderNumber) {
    char text[64];
    std::snprintf(text, sizeof text, "%16.0f", orderNumber);
    return text;
}

std::string CFOOutOrdList::PriceText(int32_t price, const std::string& symbol) {
    char text[64] = {};
    const int decimals = SessionExists() ? gApp.m_Utility.GetSymbolPrecision(symbol) : 2;
    CUtility::FormatPriceField(price, text, decimals, 1);
    return text;
}

OUT_ORD_LIST_INFO CFOOutOrdList::BuildOrderRow(const ldb_order_info& rec) {
    OUT_ORD_LIST_INFO row;
    row.strOrderNo = OrderNumberText(rec.dOrderNumber);
    row.strInstrument = Text(rec.cInstrumentName);
    row.strSymbol1 = Text(rec.cSymbol);
    row.strExpiry = DateText(rec.lExpiryDate);
    if (row.strInstrument.compare(0, 3, "FUT") != 0) row.strStrike = PriceText(rec.lStrikePrice, row.strSymbol1);
    const std::string option = Text(rec.cOptionType);
    if (option != "XX") row.strOptionType = option;
    row.strBuySell = SideText(rec.iBuySell);
    row.strProCli = ProCliText(rec.iProClient);
    row.strAccount = Text(rec.cAccountNumber);
    row.strQuantity = std::to_string(rec.lTotalVolRemaining);
    int32_t price = rec.iBookType == 3 ? rec.lTriggerPrice : rec.lPrice;
    if (rec.iBuySell == 1) price = -price;
    row.strPrice = PriceText(price, row.strSymbol1);
    row.lTimeStamp = rec.lFirstEntryTime;
    row.bRemoved = 0;
    row.strMarket = "N";
    return row;
}

OUT_ORD_LIST_INFO CFOOutOrdList::BuildSpreadRow(const ldb_spd_order_info& rec) {
    const SPD_LEG leg1 = GetSpreadLeg(rec, 0);
    const SPD_LEG leg2 = GetSpreadLeg(rec, 1);
    OUT_ORD_LIST_INFO row;
    row.strOrderNo = OrderNumberText(rec.dOrderNumber);
    row.strInstrument = Text(leg1.cInstrumentName);
    row.strSymbol1 = Text(leg1.cSymbol);
    row.strSymbol2 = Text(leg2.cSymbol);
    row.strExpiry = CUtility::GetSpreadMonthsText(leg1.lExpiryDate, leg2.lExpiryDate);
    row.strBuySell = leg1.iBuySell == 1 ? "SSP" : leg1.iBuySell == 2 ? "BSP" : "";
    row.strProCli = ProCliText(rec.iProClient);
    row.strAccount = SpreadAccount(rec);
    row.strQuantity = std::to_string(leg1.lQuantities[2]);
    row.strPrice = PriceText(leg1.iBuySell == 2 ? -rec.lSpreadPrice : rec.lSpreadPrice, row.strSymbol1);
    row.lTimeStamp = rec.lFirstEntryTime;
    row.bRemoved = 0;
    row.strMarket = "S";
    return row;
}

void CFOOutOrdList::Load(std::vector<OUT_ORD_LIST_INFO*>& rows, CRazeVuroDB* db) {
    rows.clear();
    if (db == nullptr) return;
    std::vector<ldb_order_info> regular;
    std::vector<ldb_spd_order_info> spreads;
    db->GetDisplayRecordsForOutOrdVList(regular);
    db->GetSpdDisplayRecordsForOutOrdVList(spreads);
    rows.reserve(regular.size() + spreads.size());
    auto enter = [&](double number, OUT_ORD_LIST_INFO&& built) {
        if (m_rows.count(number) != 0) return;
        auto row = std::make_unique<OUT_ORD_LIST_INFO>(std::move(built));
        rows.push_back(row.get());
        m_rows.emplace(number, std::move(row));
    };
    for (const ldb_order_info& r : regular) enter(r.dOrderNumber, BuildOrderRow(r));
    for (const ldb_spd_order_info& r : spreads) enter(r.dOrderNumber, BuildSpreadRow(r));
}

OUT_ORD_LIST_INFO* CFOOutOrdList::SetAt(double orderNumber, std::unique_ptr<OUT_ORD_LIST_INFO> row) {
    if (!row) return nullptr;
    auto it = m_rows.find(orderNumber);
    if (it != m_rows.end()) {
        *it->second = std::move(*row);
        return it->second.get();
    }
    OUT_ORD_LIST_INFO* kept = row.get();
    m_rows.emplace(orderNumber, std::move(row));
    return kept;
}

bool CFOOutOrdList::Lookup(double orderNumber, OUT_ORD_LIST_INFO*& row) const {
    const auto it = m_rows.find(orderNumber);
    row = it == m_rows.end() ? nullptr : it->second.get();
    return row != nullptr;
}

void CFOOutOrdList::RemoveAll() { m_rows.clear(); }

void CFOOutOrdList::ForEach(const std::function<void(OUT_ORD_LIST_INFO&)>& fn) const {
    for (const auto& entry : m_rows) fn(*entry.second);
}
