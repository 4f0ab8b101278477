/*
 * Turns one trade into a printed slip for either of two markets, the one the code calls CM and the
 * other CO. A trade arrives as a host message in network byte order or as a stored local row, and
 * a filling function turns it into one OT_TRADE_SLIP_INFO. The message paths first look up the
 * order's or trade's stored row, because part of the slip comes from there. PrintTrade then hands
 * the record to one of four formatters, by market and by one-line or tabular layout. Each filling
 * starts by resetting the record, so whatever its source does not supply stays zero or empty.
 */
#include "printing/tradeslip.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "core/utility.h"
#include "ldb/ldb_order_info.h"
#include "ldb/razevurodb.h"
#include "ldb/records.h"
#include "printing/printhandler.h"
#include "printing/slipframe.h"
#include "session/appsession.h"

using slipframe::BE16;
using slipframe::BE32;
using slipframe::BEDouble;
using slipframe::CopyText;
using slipframe::Fixed;
using slipframe::Num;
using slipframe::RowField;
using slipframe::TimeText;
using slipframe::Today;

namespace {

// For this code the CM filling takes the order number, account and trade time from the stored row
// instead of the message, and the row is found by trade number rather than order number.
constexpr int16_t kCMTradeRejected = 5439;

// The fields every local trade row holds at the same place (both markets).
void FillFromAnyRow(const ldb_order_info& row, OT_TRADE_SLIP_INFO* s) {
    *s = OT_TRADE_SLIP_INFO{};
    // A status without a code gives 0 here, which TitleOf turns into its default title.
    s->nTranscode = tradeslip::CodeOfRowStatus(row.iOrderTradeStatus);
    CopyText(s->cSymbol, row.cSymbol, sizeof row.cSymbol);
    s->dOrderNumber = row.dOrderNumber;
    // Values fetched with RowField are addressed by byte offset, not by member name. The offsets
    // must follow the layout of ldb_order_info, and the compiler does not notice if the two drift
    // apart.
    s->lTradeNumber = RowField<int32_t>(&row, 176);
    s->lVolume = RowField<int32_t>(&row, 180);
    s->lPrice = RowField<int32_t>(&row, 184);
    s->iBuySell = row.iBuySell;
    CopyText(s->cAccountNumber, row.cAccountNumber, sizeof row.cAccountNumber);
    s->iBookType = row.iBookType;
    s->lOrderTime = RowField<int32_t>(&row, 284);
    CopyText(s->cOERemarks, row.cOERemarks, sizeof row.cOERemarks, false);
    CopyText(s->cOpBrokerId, row.cOpBrokerId, sizeof row.cOpBrokerId);
    s->iProClient = row.iProClient;
}

// What a CM trade record takes from its stored row, copied as it stands.
void FillFromCMStoredRow(const ldb_order_info& row, OT_TRADE_SLIP_INFO* s) {
    // Both CM message fillings end here, since they take the order time and remarks from the row
    // only. They pass a zeroed row when there is no database, so the time is then 0 and the
    // remarks empty.
    s->lOrderTime = RowField<int32_t>(&row, 284);
    CopyText(s->cOERemarks, row.cOERemarks, sizeof row.cOERemarks, false);
}


// The texts both CO formatters print.
struct COTradeTexts {
    std::string title, side, openClose, cover, proClient, orderNumber, orderTime, tradeTime, today;
    tradeslip::ContractTexts contract;
    bool participant = false;
};

// Derives every text once, so the one-line and tabular slips cannot word the same trade
// differently. The two-way choices have no third outcome: a side other than 1 reads "Sold", and an
// open/close flag other than 'O' reads "CLOSE".
COTradeTexts CO(const OT_TRADE_SLIP_INFO& s, const tradeslip::SecurityValues& v) {
    COTradeTexts t;
    t.participant = tradeslip::IsParticipantTrade(s.nTranscode);
    t.title = tradeslip::TitleOf(s.nTranscode, false);
    t.side = s.iBuySell == 1 ? "Bought" : "Sold";
    t.openClose = s.cOpenClose == 'O' ? "OPEN" : "CLOSE";
    t.cover = s.cCoverUncover == 'U' ? "UNCOVERED" : "COVERED";
    // A participant trade reads CLI whatever iProClient holds. For the others only 1 gives CLI, so
    // the 0 left when no order row was found reads PRO.
    t.proClient = t.participant || s.iProClient == 1 ? "CLI" : "PRO";
    t.contract =
        tradeslip::ContractTextsOf(v, s.cInstrumentName, s.iBookType, s.lExpiryDate, s.lStrikePrice, s.lPrice, s.lVolume);
    t.orderNumber = Fixed("%.0f", s.dOrderNumber);
    t.orderTime = TimeText(s.lOrderTime);
    t.tradeTime = TimeText(s.lTradeTime);
    t.today = Today();
    return t;
}

}  // namespace

namespace tradeslip {

// Without a database the result is what SecurityValues starts with. The record is zeroed before
// the lookup and the lookup's result is not checked, so a field it does not set reads 0.
SecurityValues ReadSecurityValues(const char* symbol) {
    SecurityValues v;
    if (gApp.m_pDB == nullptr) return v;
    ldb_security_info rec{};
    gApp.m_pDB->GetSymbolPrecision(symbol, &rec);
    v.precision = rec.iPricePrecision;
    v.multiplier = rec.lPriceMultiplier;
    return v;
}

// Strike and price come in as hundredths and are divided by 100.0 before formatting: 12550 is
// formatted as 125.5, with the decimals the security's precision asks for.
ContractTexts ContractTextsOf(const SecurityValues& v, const char* instrument, int16_t book, int32_t expiry,
                              int32_t strike, int32_t price, int32_t quantity) {
    ContractTexts t;
    // Book 7 carries no expiry text. The check is needed here as well as in FillFromTrade, because
    // FillFromRow copies the expiry date for every book.
    if (book != 7) {
        char date[16] = {};
        CUtility::FormatDateTime(expiry, date, nullptr);
        t.expiry = date;
    }
    std::string format;
    BuildFloatFormat(format, 7, v.precision, FALSE);
    // A negative strike marks a contract without one: -1 gives -0.01 and fails the test, while 0
    // passes and is printed as a strike. Callers must test hasStrike before using the strike text,
    // which otherwise stays empty.
    t.hasStrike = strike / 100.0 >= 0;
    if (t.hasStrike) t.strike = Fixed(format.c_str(), strike / 100.0);
    t.price = Fixed(format.c_str(), price / 100.0);
    // The quantity is made a double before the multiplication, so a large quantity times the
    // multiplier is not cut off at the 32-bit integer limit. The price goes in undivided, leaving
    // the scaling to ScalePrice.
    t.amount = Fixed("%.2lf", CUtility::ScalePrice(static_cast<double>(quantity) * v.multiplier, price, instrument, 0));
    return t;
}

// Uses rows 1 to 6 of the page and leaves the right half of row 6 free, where PrintTradeTabular
// puts the order time when the trade has one.
void PrintTabularHeading(slipframe::CTabularSlip& page, const std::string& title, const std::string& today,
                         const std::string& orderNumber) {
    using slipframe::Caption;
    page.AtTitleX(1, "");
    page.Title(2, title);
    page.Text(4, 60, true, Caption(65000));
    page.Text(4, 65, false, " : " + today);
    page.Text(6, 4, true, Caption(65001));
    page.Text(6, 14, false, " : " + orderNumber);
}

// The rows and the symbol column come from the caller, so slips of different heights can share
// this block. Contract values go one row below their captions, deal values two rows below, and the
// caller must keep those rows free.
void PrintTabularDeal(slipframe::CTabularSlip& page, const TabularDealLines& at, const char* instrument,
                      const char* symbol, const char* optionType, const ContractTexts& c, char openClose, char cover,
                      int16_t side, int32_t volume, int16_t book) {
    using slipframe::Caption;
    page.Text(at.contract, 4, true, Caption(65032));
    page.Text(at.contract, at.symbolColumn, true, Caption(65033));
    page.Text(at.contract, 34, true, Caption(65034));
    page.Text(at.contract + 1, 4, false, instrument);
    page.Text(at.contract + 1, at.symbolColumn, false, symbol);
    page.Text(at.contract + 1, 34, false, c.expiry);
    // Strike and option type appear or vanish together, captions included, so a contract without a
    // strike leaves no empty headings.
    if (c.hasStrike) {
        page.Text(at.contract, 44, true, Caption(65035));
        page.Text(at.contract, 59, true, Caption(65036));
        page.Text(at.contract + 1, 44, false, c.strike);
        page.Text(at.contract + 1, 59, false, optionType);
    }
    page.Text(at.openClose, 4, true, Caption(65037));
    page.Text(at.openClose, 25, false, openClose == 'O' ? "OPEN" : "CLOSE");
    page.Text(at.cover, 4, true, Caption(65038));
    page.Text(at.cover, 32, false, cover == 'U' ? "UNCOVERED" : "COVERED");
    // The three arrays run in parallel: entry i of each gives the column, the caption and the
    // value. The loop takes its length from columns alone, so a new column needs an entry in all
    // three or the loop reads past the shorter one.
    const int columns[] = {4, 14, 29, 39, 55};
    const UINT captions[] = {65006, 65008, 65012, 65045, 65046};
    const std::string values[] = {side == 1 ? "BUY" : "SELL", c.price, Num(volume), c.amount,
                                  Caption(book == 7 ? 61546 : 61543)};
    for (size_t i = 0; i < std::size(columns); ++i) {
        page.Text(at.deal, columns[i], true, Caption(captions[i]));
        page.Text(at.deal + 2, columns[i], false, values[i]);
    }
}

// These codes change three things: PrintTradeSlip skips the order lookup, CO shows the client as
// CLI, and the CO formatters leave out the order time and remarks that would have come from the
// order row.
bool IsParticipantTrade(int16_t code) { return code >= 4508 && code <= 4510; }

// Gives a stored row the code a message would have carried, so rows and messages share the titles
// and captions. Status 14 is not mapped and yields 0, like any other unlisted status.
int16_t CodeOfRowStatus(int16_t status) {
    switch (status) {
    case 11: return 2222;
    case 12: return 2287;
    case 13: return 2282;
    case 15: return 2286;
    case 16: return 2288;
    default: return 0;
    }
}

// The code alone does not fix the title, as the two markets read some codes differently: 4508 is
// "PARTICIPANT TRADE SLIP" without cm and "TRADE REJECTION SLIP" with it. An unlisted code, 0
// included, gets the rejection title.
std::string TitleOf(int16_t code, bool cm) {
    switch (code) {
    case 2222: return "TRADE CONFIRMATION SLIP";
    case 2282: return "TRADE CANCELLATION SLIP";
    case 2286: return "TRADE CANCELLATION REJECTION SLIP";
    case 2287: return "TRADE MODIFICATION SLIP";
    case 2288: return "TRADE MODIFICATION REJECTION SLIP";
    case 5439:
    case 5570: return cm ? "TRADE MODIFICATION SLIP" : "TRADE REJECTION SLIP";
    case 4508: return cm ? "TRADE REJECTION SLIP" : "PARTICIPANT TRADE SLIP";
    case 4509: return cm ? "TRADE REJECTION SLIP" : "PARTICIPANT TRADE MODIFICATION SLIP";
    case 4510: return cm ? "TRADE REJECTION SLIP" : "PARTICIPANT TRADE CANCELLATION SLIP";
    default: return "TRADE REJECTION SLIP";
    }
}

// Only 2287 and 2282 have a caption of their own; every other code shares 65042. Both tabular
// formatters use it.
UINT TradeTimeCaption(int16_t code) { return code == 2287 ? 65040 : code == 2282 ? 65041 : 65042; }

// The message supplies the trade and orderRow what only the order knows. orderRow may be null, and
// the order time, client type and remarks then stay zero or empty. spreadRow must match the kind
// of row passed, since it selects the offsets.
void FillFromTrade(const uint8_t* m, const uint8_t* orderRow, bool spreadRow, OT_TRADE_SLIP_INFO* s) {
    *s = OT_TRADE_SLIP_INFO{};
    s->nTranscode = slipframe::Code(m);
    CopyText(s->cInstrumentName, m + 136, 6);
    CopyText(s->cSymbol, m + 142, 10);
    // This message carries the book as a character, unlike the CM messages, which hold a 16-bit
    // number. For '7' the expiry is not read and stays 0.
    const char book = static_cast<char>(m[166]);
    if (book != '7') s->lExpiryDate = BE32(m, 152);
    s->lStrikePrice = BE32(m, 156);
    CopyText(s->cOptionType, m + 160, 2);
    s->dOrderNumber = BEDouble(m, 40);
    s->lTradeNumber = BE32(m, 96);
    // A modification (2287) has its volume at a different offset from the other codes.
    // FillFromCMTrade makes the same distinction with its own offsets.
    s->lVolume = BE32(m, s->nTranscode == 2287 ? 168 : 100);
    s->lPrice = BE32(m, 104);
    s->iBuySell = BE16(m, 68);
    CopyText(s->cAccountNumber, m + 58, 10);
    // A book character that is not a digit leaves the book unknown (0).
    s->iBookType = static_cast<int16_t>(book >= '0' && book <= '9' ? book - '0' : 0);
    s->lTradeTime = BE32(m, 114);
    CopyText(s->cParticipant, m + 182, 12);
    // The broker id is taken for book 4 only; for other books it stays empty and the slip prints
    // its caption with nothing after it.
    if (s->iBookType == 4) CopyText(s->cOpBrokerId, m + 126, 5);
    s->cOpenClose = static_cast<char>(m[164]);
    s->lUserId = BE32(m, 54);
    // The branch comes from the session, not from the message, whereas FillFromRow reads it from
    // the row.
    s->iBranchId = gApp.m_MarketSession[1].GetShared().nBranchNumber;
    // The cover flag is fixed here and not read from the message, so slips from messages print
    // UNCOVERED. Slips from rows show the row's own flag.
    s->cCoverUncover = 'U';
    if (orderRow != nullptr) {
        // A spread row keeps these three values at other offsets than an order row. An auction row
        // is read with the order row's offsets.
        s->lOrderTime = RowField<int32_t>(orderRow, spreadRow ? 352 : 284);
        s->iProClient = RowField<int16_t>(orderRow, spreadRow ? 280 : 98);
        CopyText(s->cOERemarks, orderRow + (spreadRow ? 320 : 128), 26, false);
    }
}

void FillFromRow(const ldb_order_info& row, OT_TRADE_SLIP_INFO* s) {
    // Has to come first, because it resets the whole record and would wipe anything set before it.
    FillFromAnyRow(row, s);
    CopyText(s->cInstrumentName, row.cInstrumentName, sizeof row.cInstrumentName);
    s->lExpiryDate = row.lExpiryDate;
    s->lStrikePrice = row.lStrikePrice;
    CopyText(s->cOptionType, row.cOptionType, sizeof row.cOptionType);
    s->lTradeTime = RowField<int32_t>(&row, 124);
    CopyText(s->cParticipant, row.cParticipant, sizeof row.cParticipant);
    s->cOpenClose = row.cOpenClose;
    s->lUserId = RowField<int32_t>(&row, 268);
    s->iBranchId = RowField<int16_t>(&row, 260);
    s->cCoverUncover = row.cCoverUncover;
}

void FillFromCMRow(const ldb_order_info& row, OT_TRADE_SLIP_INFO* s) {
    FillFromAnyRow(row, s);
    CopyText(s->cSeries, row.cSeries, sizeof row.cSeries);
    // The trade time is read from offset 192 for CM rows, but from 124 in FillFromRow, so the two
    // reads cannot be merged into the shared filling.
    s->lTradeTime = RowField<int32_t>(&row, 192);
    // The row holds both participants, and the slip shows the one on the trade's own side: the
    // buyer for side 1, the seller for any other value.
    if (row.iBuySell == 1) CopyText(s->cParticipant, row.cBuyParticipant, sizeof row.cBuyParticipant);
    else CopyText(s->cParticipant, row.cSellParticipant, sizeof row.cSellParticipant);
}

// The row must already have been looked up by the caller. It always supplies the participant,
// order time and remarks, and for kCMTradeRejected also the order number, account and trade time.
void FillFromCMTrade(const uint8_t* m, const ldb_order_info& row, OT_TRADE_SLIP_INFO* s) {
    *s = OT_TRADE_SLIP_INFO{};
    s->nTranscode = slipframe::Code(m);
    const bool rejected = s->nTranscode == kCMTradeRejected;
    CopyText(s->cSymbol, m + 129, 10);
    CopyText(s->cSeries, m + 139, 2);
    s->dOrderNumber = rejected ? row.dOrderNumber : BEDouble(m, 40);
    s->lTradeNumber = BE32(m, 94);
    s->lVolume = BE32(m, s->nTranscode == 2287 ? 144 : 98);
    s->lPrice = BE32(m, 102);
    s->iBuySell = BE16(m, 66);
    if (rejected) CopyText(s->cAccountNumber, row.cAccountNumber, sizeof row.cAccountNumber, false);
    else CopyText(s->cAccountNumber, m + 56, 10);
    s->iBookType = BE16(m, 142);
    s->lTradeTime = rejected ? RowField<int32_t>(&row, 192) : BE32(m, 112);
    CopyText(s->cParticipant, row.cParticipant, sizeof row.cParticipant, false);
    if (s->iBookType == 4) CopyText(s->cOpBrokerId, m + 124, 5);
    s->iProClient = BE16(m, 148);
    FillFromCMStoredRow(row, s);
}

// This message describes a trade with both participants in it, and the row is the stored trade of
// the side concerned. Order number, account, trade time and client type come from that row, the
// trade's figures from the message.
void FillFromCMSideTrade(const uint8_t* m, const ldb_order_info& row, OT_TRADE_SLIP_INFO* s) {
    *s = OT_TRADE_SLIP_INFO{};
    s->nTranscode = slipframe::Code(m);
    CopyText(s->cSymbol, m + 40, 10);
    CopyText(s->cSeries, m + 50, 2);
    s->dOrderNumber = row.dOrderNumber;
    s->lTradeNumber = BE32(m, 52);
    s->lVolume = BE32(m, 56);
    s->lPrice = BE32(m, 60);
    const int16_t side = BE16(m, 106);
    // Side 3 is not stored, so iBuySell stays 0, and neither participant is copied below.
    if (side != 3) s->iBuySell = side;
    CopyText(s->cAccountNumber, row.cAccountNumber, sizeof row.cAccountNumber, false);
    s->iBookType = BE16(m, 64);
    s->lTradeTime = RowField<int32_t>(&row, 192);
    // The message holds the buyer's participant at 70 and the seller's at 82, each 12 bytes long.
    if (side == 1) CopyText(s->cParticipant, m + 70, 12);
    else if (side == 2) CopyText(s->cParticipant, m + 82, 12);
    s->iProClient = row.iProClient;
    FillFromCMStoredRow(row, s);
}

std::string CMMarketLetter(int16_t book) {
    switch (book) {
    case 1: case 2: case 3: case 4: return "N";
    case 5: return "L";
    case 6: return "D";
    case 7: return "A";
    default: return "";  // the host and the rows carry 1 to 7 only
    }
}

// Multiplies in 64 bits, as the product easily outgrows 32: 100000 at a price of 50000 hundredths
// is 5000000000, above the 32-bit limit of 2147483647, and prints as 50000000.00.
std::string CMValue(int32_t quantity, int32_t price) {
    const int64_t product = static_cast<int64_t>(quantity) * price;
    return Fixed("%.2f", static_cast<double>(product) / 100.0);
}

}  // namespace tradeslip

// ---- the print operations ----

void COTPrintHandler::PrintTrade(const OT_TRADE_SLIP_INFO& slip, bool cm, const std::atomic<int32_t>& tabular) {
    // The layout setting is read once, at the moment of printing; any value but 0 means tabular.
    // Message slips pass the application's setting and row slips the handler's own m_RowTabular.
    if (tabular.load() != 0) {
        if (cm) PrintCMTradeTabular(slip);
        else PrintTradeTabular(slip);
    } else if (cm) {
        PrintCMTradeOneLine(slip);
    } else {
        PrintTradeOneLine(slip);
    }
}

void COTPrintHandler::PrintTradeSlip(const uint8_t* msg) {
    OT_TRADE_SLIP_INFO slip;
    const int16_t code = slipframe::Code(msg);
    // The order's own row on this thread: an order row, an auction row, then a spread row.
    std::vector<uint8_t> found;
    // Remembers which read succeeded, because the bytes in found no longer show what type of row
    // they came from.
    bool spread = false;
    // For a participant trade, or without a database, nothing is searched. found stays empty and
    // FillFromTrade gets a null row.
    if (!tradeslip::IsParticipantTrade(code) && gApp.m_pDB != nullptr) {
        const ldb_order_key_a key{BEDouble(msg, 40), 1, 0, 0};
        ldb_order_info order{};
        ldb_auction_order_info auction{};
        ldb_spd_order_info spreadRow{};
        const ldb_spd_order_key spreadKey{key.dOrderNumber, 1, {}, 0};
        // Copies the row into found, which outlives this block; a pointer to one of the local
        // records would dangle by the time FillFromTrade reads it. It also brings three record
        // types down to one plain byte buffer.
        const auto take = [&found](const void* row, size_t size) {
            const auto* bytes = static_cast<const uint8_t*>(row);
            found.assign(bytes, bytes + size);
        };
        // A return of 0 means the row was found. The chain stops at the first hit, so the auction
        // table is read only when there is no order row, and the spread table only when both
        // others fail.
        if (gApp.m_pDB->ReadOrderTradeIndexA(key, &order, 1) == 0) {
            take(&order, sizeof order);
        } else if (gApp.m_pDB->ReadAuctionOrderTradeIndexA(key, &auction, 1) == 0) {
            take(&auction, sizeof auction);
        } else if (gApp.m_pDB->ReadSpdOrderTradeIndexA(&spreadKey, &spreadRow, 1) == 0) {
            take(&spreadRow, sizeof spreadRow);
            spread = true;
        }
    }
    tradeslip::FillFromTrade(msg, found.empty() ? nullptr : found.data(), spread, &slip);
    PrintTrade(slip, false, gApp.m_bTabularSlip);
}

// The row is dereferenced without a check, so it must not be null. No database search is needed
// for the record itself, as the row already holds the order's values.
void COTPrintHandler::PrintTradeRowSlip(const ldb_order_info* row) {
    OT_TRADE_SLIP_INFO slip;
    tradeslip::FillFromRow(*row, &slip);
    PrintTrade(slip, false, m_RowTabular);
}

void COTPrintHandler::PrintCMTradeRowSlip(const ldb_order_info* row) {
    OT_TRADE_SLIP_INFO slip;
    tradeslip::FillFromCMRow(*row, &slip);
    PrintTrade(slip, true, m_RowTabular);
}

void COTPrintHandler::PrintCMTradeSlip(const uint8_t* msg) {
    ldb_order_info row{};
    if (gApp.m_pDB != nullptr) {
        if (slipframe::Code(msg) == kCMTradeRejected) {
            // The order number of this message is not used, so the trade number at offset 94 is
            // the key instead, the same field FillFromCMTrade stores as lTradeNumber.
            const ldb_order_key_fill key{BE32(msg, 94), 2, 0};
            gApp.m_pDB->ReadTradeRowByTradeNo(&key, &row, 0);
        } else {
            // The result is not checked. The slip prints whether or not an order is found, with
            // whatever the row then holds.
            gApp.m_pDB->ReadOrderTradeIndexA(ldb_order_key_a{BEDouble(msg, 40), 1, 0, 0}, &row, 0);
        }
    }
    OT_TRADE_SLIP_INFO slip;
    tradeslip::FillFromCMTrade(msg, row, &slip);
    PrintTrade(slip, true, gApp.m_bTabularSlip);
}

// One trade number can bring back several rows, so the rows are searched for the first whose side
// equals the message's. If none matches, the zeroed row is used: the slip still prints, with order
// number 0 and an empty account.
void COTPrintHandler::PrintCMSideTradeSlip(const uint8_t* msg) {
    ldb_order_info match{};
    if (gApp.m_pDB != nullptr) {
        const ldb_order_key_fill key{BE32(msg, 52), 2, 0};
        std::vector<ldb_order_info> rows;
        gApp.m_pDB->ReadTradeRowsByTradeNo(&key, rows, 0);
        const int16_t side = BE16(msg, 106);
        for (const ldb_order_info& r : rows)
            if (r.iBuySell == side) {
                match = r;
                break;
            }
    }
    OT_TRADE_SLIP_INFO slip;
    tradeslip::FillFromCMSideTrade(msg, match, &slip);
    PrintTrade(slip, true, gApp.m_bTabularSlip);
}

// ---- the formatters ----

void COTPrintHandler::PrintTradeOneLine(const OT_TRADE_SLIP_INFO& s) {
    // The security's precision and multiplier are read per slip, by symbol, before the texts are
    // built.
    const COTradeTexts t = CO(s, tradeslip::ReadSecurityValues(s.cSymbol));
    std::vector<std::string> lines;
    lines.push_back("\n\r" + t.title + " Trade No: " + Num(s.lTradeNumber) + " " + t.openClose + " " + t.cover + " " +
                    t.side + " Qty: " + Num(s.lVolume) + " in\n\r");
    const tradeslip::ContractTexts& c = t.contract;
    std::string second = "\r" + std::string(s.cInstrumentName) + " " + s.cSymbol + " " + c.expiry;
    if (c.hasStrike) second += " " + c.strike + " " + s.cOptionType;
    lines.push_back(second + " @ Price: " + c.price + " Amt:" + c.amount + " for " + t.proClient + "\n\r");
    lines.push_back("\rA/C:" + std::string(s.cAccountNumber) + " Participant:" + s.cParticipant + " at:" +
                    t.tradeTime + " on " + t.today + "\n\r");
    std::string fourth = "\rOrder Number:" + t.orderNumber;
    // A participant trade had no order row looked up, so there is no order time to show. For the
    // same reason the remarks line below is dropped, leaving four lines instead of five.
    if (!t.participant) fourth += " at:" + t.orderTime;
    lines.push_back(fourth + " CPId :" + s.cOpBrokerId + "\n\r");
    if (!t.participant) {
        // The user id and branch whole: "%-5s" and "%-3s" are minimum widths.
        lines.push_back("\rRemarks:" + slipframe::Padded("%-25s", s.cOERemarks) +
                        " UserId: " + slipframe::Padded("%-5s", Num(s.lUserId)) +
                        " Branch: " + slipframe::Padded("%-3s", Num(s.iBranchId)) + "\n\r");
    }
    slipframe::PrintOneLine(*this, std::move(lines));
}

void COTPrintHandler::PrintCMTradeOneLine(const OT_TRADE_SLIP_INFO& s) {
    // CM prices always show two decimals, so no security record is read: 12550 prints as 125.50.
    const std::string price = Fixed("%.2f", s.lPrice / 100.0);
    std::vector<std::string> lines;
    lines.push_back("\n\rTrade No: " + Num(s.lTradeNumber) + " " + (s.iBuySell == 1 ? "Bought" : "Sold") +
                    " Qty: " + Num(s.lVolume) + " in " + s.cSymbol + " " + s.cSeries + " " +
                    tradeslip::CMMarketLetter(s.iBookType) + " @ Price: " + price + " Amt:\n\r");
    // The amount continues the line before, which ends in "Amt:"; the two must stay next to each
    // other and in this order.
    lines.push_back("\r" + tradeslip::CMValue(s.lVolume, s.lPrice) + " for A/C:" + s.cAccountNumber + " Settlor:" +
                    s.cParticipant + " " + tradeslip::TitleOf(s.nTranscode, true) + "\n\r");
    lines.push_back("\rat:" + TimeText(s.lTradeTime) + " on " + Today() + " Order Number:" +
                    Fixed("%.0f", s.dOrderNumber) + " at:" + TimeText(s.lOrderTime) + " CPId :" + s.cOpBrokerId +
                    "\n\r");
    lines.push_back("\rRemarks:" + slipframe::Padded("%-25s", s.cOERemarks) + "\n\r");
    slipframe::PrintOneLine(*this, std::move(lines));
}

void COTPrintHandler::PrintTradeTabular(const OT_TRADE_SLIP_INFO& s) {
    using slipframe::Caption;
    slipframe::CTabularSlip page(*this, "ZORTCO - Trade Confirmation Slip");
    // Leaves before the security is read or any text is built when the page could not be started.
    // Nothing may be drawn on the page ahead of this check.
    if (!page.Started()) return;
    const COTradeTexts t = CO(s, tradeslip::ReadSecurityValues(s.cSymbol));
    tradeslip::PrintTabularHeading(page, t.title, t.today, t.orderNumber);
    if (!t.participant) {
        page.Text(6, 50, true, Caption(65002));
        page.Text(6, 65, false, " : " + t.orderTime);
    }
    page.Text(7, 4, true, Caption(65039));
    page.Text(7, 14, false, " : " + Num(s.lTradeNumber));
    page.Text(7, 50, true, Caption(tradeslip::TradeTimeCaption(s.nTranscode)));
    page.Text(7, 65, false, " : " + t.tradeTime);
    page.Text(8, 4, true, Caption(65004));
    page.Text(8, 14, false, " : " + std::string(s.cAccountNumber));
    page.Text(8, 50, true, Caption(65044));
    page.Text(8, 65, false, " : " + std::string(s.cOpBrokerId));
    page.Text(9, 4, true, Caption(65031));
    page.Text(9, 19, false, " : " + t.proClient);
    page.Text(10, 4, true, Caption(65047));
    page.Text(10, 14, false, " : " + Num(s.lUserId));
    page.Text(10, 50, true, Caption(65048));
    page.Text(10, 65, false, " : " + Num(s.iBranchId));
    page.Text(12, 4, true, Caption(65043));
    // The numbers in braces fill TabularDealLines in the order its members are declared, so
    // reordering that struct would move the printed blocks without a compile error.
    tradeslip::PrintTabularDeal(page, {15, 22, 18, 20, 22}, s.cInstrumentName, s.cSymbol, s.cOptionType, t.contract,
                                s.cOpenClose, s.cCoverUncover, s.iBuySell, s.lVolume, s.iBookType);
    page.Text(26, 4, true, Caption(65029));
    page.Text(28, 4, false, s.cParticipant);
    if (!t.participant) {
        page.Text(26, 24, true, Caption(65030));
        page.Text(28, 24, false, s.cOERemarks);
    }
}

// Draws its own heading rather than calling PrintTabularHeading, because its title sits on row 1
// and everything after it is one row higher than on the CO slip.
void COTPrintHandler::PrintCMTradeTabular(const OT_TRADE_SLIP_INFO& s) {
    using slipframe::Caption;
    slipframe::CTabularSlip page(*this, "RAZEVuro - Trade Confirmation Slip");
    if (!page.Started()) return;
    page.Title(1, tradeslip::TitleOf(s.nTranscode, true));
    page.Text(3, 60, true, Caption(65000));
    page.Text(3, 65, false, " : " + Today());
    page.Text(5, 4, true, Caption(65001));
    page.Text(5, 14, false, " : " + Fixed("%.0f", s.dOrderNumber));
    page.Text(5, 50, true, Caption(65002));
    page.Text(5, 65, false, " : " + TimeText(s.lOrderTime));
    page.Text(6, 4, true, Caption(65039));
    page.Text(6, 14, false, " : " + Num(s.lTradeNumber));
    page.Text(6, 50, true, Caption(tradeslip::TradeTimeCaption(s.nTranscode)));
    page.Text(6, 65, false, " : " + TimeText(s.lTradeTime));
    page.Text(7, 4, true, Caption(65003));
    // Here 1 is CLI, 2 is PRO and any other value prints nothing, not even the colon. The CO slips
    // differ: there whatever is not CLI reads PRO.
    page.Text(7, 14, false, s.iProClient == 1 ? " : CLI" : s.iProClient == 2 ? " : PRO" : "");
    page.Text(7, 24, true, Caption(65004));
    page.Text(7, 31, false, s.cAccountNumber);
    page.Text(7, 50, true, Caption(65044));
    page.Text(7, 65, false, s.cOpBrokerId);
    page.Text(9, 4, true, Caption(65043));
    // As in PrintTabularDeal, the three arrays are matched by index and must keep the same length.
    // Symbol and series share one column, so six columns carry seven values.
    const int columns[] = {4, 14, 40, 50, 60, 76};
    const UINT captions[] = {65006, 65007, 65008, 65012, 65045, 65046};
    const std::string values[] = {s.iBuySell == 1 ? "BUY" : "SELL",
                                  std::string(s.cSymbol) + " " + s.cSeries,
                                  Fixed("%.2f", s.lPrice / 100.0),
                                  Num(s.lVolume),
                                  tradeslip::CMValue(s.lVolume, s.lPrice),
                                  tradeslip::CMMarketLetter(s.iBookType)};
    for (size_t i = 0; i < std::size(columns); ++i) {
        page.Text(11, columns[i], true, Caption(captions[i]));
        page.Text(13, columns[i], false, values[i]);
    }
    page.Text(15, 4, true, Caption(65029));
    page.Text(15, 24, true, Caption(65030));
    page.Text(17, 4, false, s.cParticipant);
    page.Text(17, 24, false, s.cOERemarks);
}
