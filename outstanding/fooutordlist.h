// The order log's model: one display row per open order of the derivatives market, regular or
// two-leg spread, keyed by the exchange order number. Every text is formatted once, when the row
// is built, so that the virtual list draws, filters and sorts from texts alone.
//
// The model owns its rows; the window's shown rows point at them and own none. A row is never
// deleted while the model lives: a cancelled or traded order is only marked removed, and a later
// confirmation of the same number revives it in place, so a shown pointer never dangles.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ldb/ldb_order_info.h"
#include "ldb/records.h"

class CRazeVuroDB;

struct OUT_ORD_LIST_INFO {
    std::string strOrderNo;     // "%16.0f"
    std::string strSymbol1;
    std::string strSymbol2;     // a spread's leg 2; empty for a regular order
    std::string strExpiry;      // "DDMMMYYYY", or a spread's two contract months
    std::string strBuySell;     // "B", "S", "BSP", "SSP"
    std::string strProCli;      // "PRO", "CLI"
    std::string strAccount;
    std::string strQuantity;
    std::string strPrice;       // positive; a stop-loss order's trigger; a spread's difference
    int32_t lTimeStamp = 0;     // exchange seconds
    int32_t bRemoved = 0;       // 1 once the order has left the log
    std::string strMarket;      // "N" regular, "S" spread
    std::string strInstrument;
    std::string strStrike;      // options only
    std::string strOptionType;  // options only
};

// What a load formats for many rows, read or made once each: a symbol's decimals, a price's
// text in them and an expiry's date text. Lives for one load, so what it keeps is what the load
// would read anyway.
class CLogRowTexts {
public:
    // PriceText's text of the price in the symbol's decimals.
    const std::string& Price(int32_t price, const std::string& symbol);
    // "DDMMMYYYY" of the exchange seconds.
    const std::string& Date(int32_t seconds);

private:
    std::unordered_map<std::string, int> m_decimals;
    std::unordered_map<int64_t, std::string> m_prices;  // by decimals and price
    std::unordered_map<int32_t, std::string> m_dates;
};

// The log's default order: newest first by the orders' times; orders of one second by number,
// the higher first, so that every rebuild gives the same order.
bool OrderLogNewestFirst(const OUT_ORD_LIST_INFO* a, const OUT_ORD_LIST_INFO* b);

class CFOOutOrdList {
public:
    CFOOutOrdList() = default;
    virtual ~CFOOutOrdList();
    CFOOutOrdList(const CFOOutOrdList&) = delete;
    CFOOutOrdList& operator=(const CFOOutOrdList&) = delete;

    // Reads the open regular orders, then the open spread orders, of the user's database; rows
    // holds the regular rows in the database's order, then the spread rows. A number read twice
    // keeps its first row.
    void Load(std::vector<OUT_ORD_LIST_INFO*>& rows, CRazeVuroDB* db);
    // Enters the row under the number. A row already entered there takes the new values in place
    // (the shown rows may point at it), and the new object goes. The row held under the number.
    OUT_ORD_LIST_INFO* SetAt(double orderNumber, std::unique_ptr<OUT_ORD_LIST_INFO> row);
    bool Lookup(double orderNumber, OUT_ORD_LIST_INFO*& row) const;
    void RemoveAll();
    size_t GetCount() const { return m_rows.size(); }
    // Every row, in no particular order.
    void ForEach(const std::function<void(OUT_ORD_LIST_INFO&)>& fn) const;

    // The rows of the local records (the database holds a buy order's prices negated, and a
    // spread's difference negated when leg 2 buys; the rows show them positive).
    static OUT_ORD_LIST_INFO BuildOrderRow(const ldb_order_info& rec, CLogRowTexts& texts);
    static OUT_ORD_LIST_INFO BuildSpreadRow(const ldb_spd_order_info& rec, CLogRowTexts& texts);
    // "%16.0f" of an order number.
    static std::string OrderNumberText(double orderNumber);
    // A price in hundredths as a mode-1 price with the symbol's decimals.
    static std::string PriceText(int32_t price, const std::string& symbol);
    static std::string PriceText(int32_t price, int decimals);
    // The symbol's decimals as the session's maps hold them (2 with no session).
    static int SymbolDecimals(const std::string& symbol);

private:
    std::unordered_map<double, std::unique_ptr<OUT_ORD_LIST_INFO>> m_rows;
};
