/*
 * Turns regular and spread order records of the local database into rows of finished texts and
 * holds them by order number. Load reads both lists, builds a row for each number not yet held,
 * with a CLogRowTexts that lives for that one call, and gives out plain pointers while the map
 * owns the objects. SetAt and Lookup reach the same objects later. The pointers stay good until
 * RemoveAll or the end of the model.
 */
#include "outstanding/fooutordlist.h"

#include <charconv>
#include <cmath>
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

namespace {

// An order number's "%16.0f" text read as a number. The texts of two whole numbers of up to
// sixteen digits are blanks then digits of one length, which compare as their numbers do; any
// other text is read by atof.
bool PlainOrderNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    // A zero in front of further characters is refused because text order would go wrong: " 07"
    // sorts above "  9", as a zero ranks above a blank, though 7 is less than 9.
    if (i == text.size() || (text[i] == '0' && i + 1 != text.size())) return false;
    for (; i < text.size(); ++i)
        if (!CUtility::IsDigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

bool OrderNumberGreater(const std::string& a, const std::string& b) {
    // Equal lengths matter as much as plain digits: "9" would sort above "10" as text. Numbers of
    // 17 digits or more still compare as text when both have the same length.
    if (a.size() == b.size() && PlainOrderNumber(a) && PlainOrderNumber(b)) return a > b;
    return std::atof(a.c_str()) > std::atof(b.c_str());
}

}  // namespace

bool OrderLogNewestFirst(const OUT_ORD_LIST_INFO* a, const OUT_ORD_LIST_INFO* b) {
    // Rows equal in time and number compare false both ways, as a sort's strict ordering requires.
    if (a->lTimeStamp != b->lTimeStamp) return a->lTimeStamp > b->lTimeStamp;
    return OrderNumberGreater(a->strOrderNo, b->strOrderNo);
}

const std::string& CLogRowTexts::Price(int32_t price, const std::string& symbol) {
    // The decimals are looked up once per symbol, while the texts are shared by all symbols with
    // the same decimals. The returned reference stays valid as more texts are added, since an
    // unordered_map does not move its elements.
    auto known = m_decimals.find(symbol);
    if (known == m_decimals.end()) known = m_decimals.emplace(symbol, CFOOutOrdList::SymbolDecimals(symbol)).first;
    const int decimals = known->second;
    // Decimals fill the upper 32 bits and the price the lower. The price passes through uint32_t
    // so that a negative one does not spread its sign into the upper half: 2 decimals and price -1
    // give 0x00000002FFFFFFFF.
    const int64_t key = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(decimals)) << 32 | static_cast<uint32_t>(price));
    auto it = m_prices.find(key);
    if (it == m_prices.end()) it = m_prices.emplace(key, CFOOutOrdList::PriceText(price, decimals)).first;
    return it->second;
}

const std::string& CLogRowTexts::Date(int32_t seconds) {
    auto it = m_dates.find(seconds);
    if (it == m_dates.end()) it = m_dates.emplace(seconds, DateText(seconds)).first;
    return it->second;
}

CFOOutOrdList::~CFOOutOrdList() = default;

std::string CFOOutOrdList::OrderNumberText(double orderNumber) {
    // A whole number below 10^16 is its digits right-aligned; printf for the rest (and -0).
    if (orderNumber >= 0 && orderNumber < 1e16 && !std::signbit(orderNumber) && orderNumber == std::floor(orderNumber)) {
        // Below 10^16 there are at most 16 digits, so the buffer always suffices and the result of
        // to_chars needs no check. 12345 becomes 11 blanks and 5 digits.
        char digits[24];
        const auto done = std::to_chars(digits, digits + sizeof digits, static_cast<uint64_t>(orderNumber));
        const size_t n = static_cast<size_t>(done.ptr - digits);
        std::string text(n < 16 ? 16 - n : 0, ' ');
        text.append(digits, n);
        return text;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%16.0f", orderNumber);
    return text;
}

int CFOOutOrdList::SymbolDecimals(const std::string& symbol) {
    return SessionExists() ? gApp.m_Utility.GetSymbolPrecision(symbol) : 2;
}

std::string CFOOutOrdList::PriceText(int32_t price, int decimals) {
    char text[64] = {};
    CUtility::FormatPriceField(price, text, decimals, 1);
    return text;
}

std::string CFOOutOrdList::PriceText(int32_t price, const std::string& symbol) {
    return PriceText(price, SymbolDecimals(symbol));
}

OUT_ORD_LIST_INFO CFOOutOrdList::BuildOrderRow(const ldb_order_info& rec, CLogRowTexts& texts) {
    OUT_ORD_LIST_INFO row;
    row.strOrderNo = OrderNumberText(rec.dOrderNumber);
    row.strInstrument = Text(rec.cInstrumentName);
    row.strSymbol1 = Text(rec.cSymbol);
    row.strExpiry = texts.Date(rec.lExpiryDate);
    // A futures contract has no strike, so its text stays empty; the instrument name's first three
    // letters decide.
    if (row.strInstrument.compare(0, 3, "FUT") != 0) row.strStrike = texts.Price(rec.lStrikePrice, row.strSymbol1);
    const std::string option = Text(rec.cOptionType);
    // "XX" marks a contract without an option type and is not shown.
    if (option != "XX") row.strOptionType = option;
    row.strBuySell = SideText(rec.iBuySell);
    row.strProCli = ProCliText(rec.iProClient);
    row.strAccount = Text(rec.cAccountNumber);
    row.strQuantity = std::to_string(rec.lTotalVolRemaining);
    // Book type 3 is the stop-loss book, whose row shows the trigger instead of the limit price.
    // The sign is turned for a buy: one held as -12550 is shown as 12550, the hundredths of
    // 125.50.
    int32_t price = rec.iBookType == 3 ? rec.lTriggerPrice : rec.lPrice;
    if (rec.iBuySell == 1) price = -price;
    row.strPrice = texts.Price(price, row.strSymbol1);
    row.lTimeStamp = rec.lFirstEntryTime;
    row.bRemoved = 0;
    row.strMarket = "N";
    return row;
}

OUT_ORD_LIST_INFO CFOOutOrdList::BuildSpreadRow(const ldb_spd_order_info& rec, CLogRowTexts& texts) {
    const SPD_LEG leg1 = GetSpreadLeg(rec, 0);
    const SPD_LEG leg2 = GetSpreadLeg(rec, 1);
    OUT_ORD_LIST_INFO row;
    row.strOrderNo = OrderNumberText(rec.dOrderNumber);
    row.strInstrument = Text(leg1.cInstrumentName);
    row.strSymbol1 = Text(leg1.cSymbol);
    row.strSymbol2 = Text(leg2.cSymbol);
    row.strExpiry = CUtility::GetSpreadMonthsText(leg1.lExpiryDate, leg2.lExpiryDate);
    // The spread's side is read from leg 1 alone: leg 1 buying gives "SSP", leg 1 selling "BSP".
    // The price below follows the same leg, so a "BSP" row has its stored difference negated.
    row.strBuySell = leg1.iBuySell == 1 ? "SSP" : leg1.iBuySell == 2 ? "BSP" : "";
    row.strProCli = ProCliText(rec.iProClient);
    row.strAccount = SpreadAccount(rec);
    row.strQuantity = std::to_string(leg1.lQuantities[2]);
    row.strPrice = texts.Price(leg1.iBuySell == 2 ? -rec.lSpreadPrice : rec.lSpreadPrice, row.strSymbol1);
    row.lTimeStamp = rec.lFirstEntryTime;
    row.bRemoved = 0;
    row.strMarket = "S";
    return row;
}

// With no database the caller's list is emptied and the held rows stay as they are.
void CFOOutOrdList::Load(std::vector<OUT_ORD_LIST_INFO*>& rows, CRazeVuroDB* db) {
    rows.clear();
    if (db == nullptr) return;
    std::vector<ldb_order_info> regular;
    std::vector<ldb_spd_order_info> spreads;
    db->GetDisplayRecordsForOutOrdVList(regular);
    db->GetSpdDisplayRecordsForOutOrdVList(spreads);
    rows.reserve(regular.size() + spreads.size());
    m_rows.reserve(m_rows.size() + regular.size() + spreads.size());
    CLogRowTexts texts;
    auto enter = [&](double number, auto build) {
        // A number held from an earlier load is skipped as well and does not enter rows, so a full
        // list needs RemoveAll first. The check comes before build, which spares formatting a row
        // that would be dropped.
        if (m_rows.count(number) != 0) return;
        auto row = std::make_unique<OUT_ORD_LIST_INFO>(build());
        rows.push_back(row.get());
        m_rows.emplace(number, std::move(row));
    };
    for (const ldb_order_info& r : regular) enter(r.dOrderNumber, [&] { return BuildOrderRow(r, texts); });
    for (const ldb_spd_order_info& r : spreads) enter(r.dOrderNumber, [&] { return BuildSpreadRow(r, texts); });
}

OUT_ORD_LIST_INFO* CFOOutOrdList::SetAt(double orderNumber, std::unique_ptr<OUT_ORD_LIST_INFO> row) {
    // A null row changes nothing, not even a row already held under the number.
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
    // A row marked removed is still found; callers that want open orders only must look at
    // bRemoved. On a miss row is set to null.
    const auto it = m_rows.find(orderNumber);
    row = it == m_rows.end() ? nullptr : it->second.get();
    return row != nullptr;
}

// Deletes the row objects themselves, so every pointer given out by Load, SetAt or Lookup must be
// dropped before it is used again.
void CFOOutOrdList::RemoveAll() { m_rows.clear(); }

void CFOOutOrdList::ForEach(const std::function<void(OUT_ORD_LIST_INFO&)>& fn) const {
    // The callback may change a row, though not add or remove any, as that would upset the running
    // iteration. Rows marked removed are passed too.
    for (const auto& entry : m_rows) fn(*entry.second);
}
