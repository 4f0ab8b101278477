// The trade log's model: one display row per side of each of the member's trades of the day in
// the derivatives market, keyed by the trade number and the side. Every text is formatted once,
// when the row is loaded or arrives, so that the virtual list only copies finished texts.
//
// The key is a 64-bit (trade number, side) pair: the buy side of trade n + 100,000,000 and the
// sell side of trade n are two rows, and no trade number overflows it.
//
// The model owns its rows; the window's display list points at them and owns none. A row is never
// freed while the model lives: a row stored again under its key takes the new values in place,
// so a pointer of the display list never dangles.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ldb/ldb_order_info.h"

class CLogRowTexts;
class CRazeVuroDB;

struct PRVTRDDISPLAY {
    std::string strOrderNo;      // "%16.0f"
    std::string strTradeNo;
    std::string strSymbol;
    std::string strExpiry;       // "DDMMMYYYY"
    std::string strBuySell;      // "B", "S"
    std::string strProCli;       // "PRO", "CLI"
    std::string strQuantity;
    std::string strPrice;
    std::string strAccount;
    std::string strTime;         // "HH:MM:SS"
    int32_t nCancelled = 0;      // 1 once the host cancelled the trade
    int32_t lTradeTime = 0;      // exchange seconds
    std::string strTradeType;    // "RL", "SPD"
    std::string strInstrument;
    std::string strStrikePrice;  // options only
    std::string strOptionType;   // options only
};

// The key of one side of one trade (side 1 buy; any other value counts as the sell side).
using TradeLogKey = int64_t;
TradeLogKey MakeTradeLogKey(int32_t tradeNumber, int16_t side);

// Sort callback of stored trade rows: -1 when a has the later fill time, 1 the earlier, 0 equal.
int CompareTradeRowsByTime(const ldb_order_info& a, const ldb_order_info& b);

class CFOPrevTrdVList {
public:
    CFOPrevTrdVList() = default;
    virtual ~CFOPrevTrdVList();
    CFOPrevTrdVList(const CFOPrevTrdVList&) = delete;
    CFOPrevTrdVList& operator=(const CFOPrevTrdVList&) = delete;

    // Reads the member's stored trades into the model and makes display the list of the loaded
    // rows, latest first; rows that came from the host and are not stored stay in the model.
    // 0 when read; otherwise the database's refusal, the model and display left as they were.
    int LoadTrades(std::vector<PRVTRDDISPLAY*>& display, CRazeVuroDB* db);
    // Stores the row under the key; a row held there takes the new values in place. The row held.
    PRVTRDDISPLAY* SetRow(TradeLogKey key, std::unique_ptr<PRVTRDDISPLAY> row);
    bool Lookup(TradeLogKey key, PRVTRDDISPLAY*& row) const;
    void DeleteAllRows();
    size_t GetCount() const { return m_rows.size(); }
    // Every row, in no particular order.
    void ForEach(const std::function<void(PRVTRDDISPLAY&)>& fn) const;

    // The display row of a stored trade row.
    static PRVTRDDISPLAY BuildRow(const ldb_order_info& rec, CLogRowTexts& texts);

private:
    std::unordered_map<TradeLogKey, std::unique_ptr<PRVTRDDISPLAY>> m_rows;
};
