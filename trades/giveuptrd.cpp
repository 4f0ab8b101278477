/*
 * Turns stored give-up records into display rows and sends the dealer's answers on them to the
 * host. The loaders share one path: read the records of the give-up market, drop those the
 * caller's test rejects, format the rest as text. The senders lay out a fixed-length request and
 * hand it to PostOrQueue, which posts it to the market's channel window or, for single actions,
 * may leave it in m_pendingQueue. Both paths depend on the global session and check that it exists
 * before using it.
 */
#include "trades/giveuptrd.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "session/appsession.h"
#include "wire/orderrequest.h"

namespace {

constexpr int16_t kNoExpiryMarketType = 7;

// Stops at the array's end, so a field filled to its last byte with no terminator is still read
// correctly.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

std::string WithoutBlanks(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// The format must take exactly one double. Integer arguments are converted by the parameter, which
// is why quantities are printed with %f formats.
std::string Printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A price of hundredths as the list shows it: the symbol's decimals in at least seven places.
std::string PriceText(int32_t hundredths, const std::string& symbol) {
    std::string format;
    // With no session there is no symbol table to ask, so two decimals are used.
    const int precision = SessionExists() ? gApp.m_Utility.GetSymbolPrecision(symbol) : 2;
    BuildFloatFormat(format, 7, precision, TRUE);
    return Printed(format.c_str(), hundredths / 100.0).substr(0, 9);
}

}  // namespace

// The index must lie within records; it is not checked here.
void CGiveUpTrd::FormatRow(const std::vector<ldb_gvup_info>& records, int index, DISPLAY_GVUP_INFO& row) {
    const ldb_gvup_info& r = records[static_cast<size_t>(index)];
    auto& t = row.texts;
    // The whole number, nine digits too: a saved list must find the trade again.
    t[DISPLAY_GVUP_INFO::kTradeNumber] = std::to_string(r.lFillNumber);
    // Any value other than 1 shows as a sell.
    t[DISPLAY_GVUP_INFO::kSide] = r.iBuySell == 1 ? "B" : "S";
    t[DISPLAY_GVUP_INFO::kBroker] = FieldText(r.cBrokerId);
    t[DISPLAY_GVUP_INFO::kParticipant] = FieldText(r.cParticipant);
    t[DISPLAY_GVUP_INFO::kInstrument] = FieldText(r.cInstrumentName);
    const std::string symbol = FieldText(r.cSymbol);
    t[DISPLAY_GVUP_INFO::kSymbol] = symbol;
    if (r.iCode == kNoExpiryMarketType) {
        // This market type has no expiry to show, so the cell gets ten blanks instead of a
        // converted date.
        t[DISPLAY_GVUP_INFO::kExpiry] = std::string(10, ' ');
    } else {
        char date[16] = {};
        CUtility::SecondsToDateText(r.lExpiryDate, date);
        t[DISPLAY_GVUP_INFO::kExpiry] = date;
    }
    // A strike of -1 means there is none and leaves the cell empty. Unlike the fill price below, a
    // real strike keeps its padding blanks.
    t[DISPLAY_GVUP_INFO::kStrike] = r.lStrikePrice == -1 ? std::string() : PriceText(r.lStrikePrice, symbol);
    const std::string optionType = FieldText(r.cOptionType);
    t[DISPLAY_GVUP_INFO::kOptionType] = optionType == "XX" ? std::string() : optionType;
    // Printed right-aligned in ten places, then stripped: 250 becomes seven blanks and "250", and
    // ends as "250".
    t[DISPLAY_GVUP_INFO::kQuantity] = WithoutBlanks(Printed("%10.0f", r.lFillQty).substr(0, 10));
    t[DISPLAY_GVUP_INFO::kPrice] = WithoutBlanks(PriceText(r.lFillPrice, symbol));
    t[DISPLAY_GVUP_INFO::kStatus] = std::string(1, r.cState);
    t[DISPLAY_GVUP_INFO::kOpenClose] = std::string(1, r.cHostChar);
    t[DISPLAY_GVUP_INFO::kCoverUncover] = std::string(1, r.cCoverUncover);
    t[DISPLAY_GVUP_INFO::kOrderNumber] = WithoutBlanks(Printed("%16.0f", r.dOrderNumber).substr(0, 16));
    row.lTradeTime = r.lActivityTime;
}

// Appends to rows without clearing them, so a caller that wants a fresh list must empty it first.
// The result is 1 even when nothing was read or kept.
template <typename Keep>
int CGiveUpTrd::Load(std::vector<DISPLAY_GVUP_INFO>& rows, Keep keep) {
    std::vector<ldb_gvup_info> records;
    // A read that fails gives no rows.
    if (SessionExists() && gApp.m_pDB != nullptr) gApp.m_pDB->ReadMultipleGvUpInfo(records, kGiveUpMarket);
    for (size_t i = 0; i < records.size(); ++i) {
        // The flag is tested before the caller's filter, so no loader can bring such a record
        // back.
        if (records[i].cFrom4510 == 'Y' || !keep(records[i])) continue;
        DISPLAY_GVUP_INFO row;
        FormatRow(records, static_cast<int>(i), row);
        rows.push_back(std::move(row));
    }
    return 1;
}

int CGiveUpTrd::LoadPending(std::vector<DISPLAY_GVUP_INFO>& rows) {
    return Load(rows, [](const ldb_gvup_info& r) { return r.cState == 'P'; });
}

int CGiveUpTrd::LoadAll(std::vector<DISPLAY_GVUP_INFO>& rows) {
    return Load(rows, [](const ldb_gvup_info& r) { return r.cState == 'P' || r.cState == 'A' || r.cState == 'R'; });
}

int CGiveUpTrd::LoadFiltered(std::vector<DISPLAY_GVUP_INFO>& rows, GVUP_FILTER filter) {
    // An unknown participant returns 0 with rows untouched, which tells it apart from a valid
    // filter that matches nothing and returns 1.
    if (!filter.strParticipant.empty() && IsValidParticipant(filter.strParticipant) == 0) return 0;
    // Any text other than BUY or SELL gives 0, which lets both sides through. The status has no
    // such wildcard and must match exactly.
    const int16_t side = filter.strSide == "BUY" ? 1 : filter.strSide == "SELL" ? 2 : 0;
    return Load(rows, [&](const ldb_gvup_info& r) {
        return r.cState == filter.cStatus && (side == 0 || r.iBuySell == side) &&
               (filter.strParticipant.empty() || FieldText(r.cParticipant) == filter.strParticipant);
    });
}

int CGiveUpTrd::IsValidParticipant(const std::string& participant) {
    if (participant.empty() || !SessionExists() || gApp.m_pDB == nullptr) return 0;
    char code[16] = {};
    // At most 13 bytes go into the zeroed 16, so the code stays terminated.
    std::memcpy(code, participant.data(), std::min<size_t>(participant.size(), 13));
    ldb_participant_info info{};
    return gApp.m_pDB->GetParticpantInfo(kGiveUpMarket, code, &info) == LDB_OK ? 1 : 0;
}

// The buffer must hold kGiveUpActionLength bytes. It is zeroed first because the layout has gaps,
// such as bytes 95 and 106, that no field fills.
void CGiveUpTrd::BuildGiveUpAction(uint8_t* m, const ldb_gvup_info& record, int16_t code) {
    ldb_gvup_info r = record;
    std::memset(m, 0, kGiveUpActionLength);
    orderreq::PutHost16(m, 10, code);
    orderreq::PutHost16(m, 38, static_cast<int16_t>(kGiveUpActionLength));
    // The order number travels as the bit pattern of its double, not as a converted integer.
    WriteBE64(m + 42, std::bit_cast<uint64_t>(r.dOrderNumber));
    WriteBE32(m + 50, static_cast<uint32_t>(r.lFillNumber));
    orderreq::PutBlankPadded(m, 54, 6, r.cInstrumentName, sizeof r.cInstrumentName);
    orderreq::PutBlankPadded(m, 60, 10, r.cSymbol, sizeof r.cSymbol);
    // Sends -1 as the expiry for the market type that has none, whatever the record holds.
    WriteBE32(m + 70, static_cast<uint32_t>(r.iCode == kNoExpiryMarketType ? -1 : r.lExpiryDate));
    WriteBE32(m + 74, static_cast<uint32_t>(r.lStrikePrice));
    orderreq::PutBlankPadded(m, 78, 2, r.cOptionType, sizeof r.cOptionType);
    WriteBE16(m + 80, static_cast<uint16_t>(r.iCALevel));
    WriteBE32(m + 82, static_cast<uint32_t>(r.lFillQty));
    WriteBE32(m + 86, static_cast<uint32_t>(r.lFillPrice));
    orderreq::PutBlankPadded(m, 90, 5, r.cBrokerId, sizeof r.cBrokerId);
    WriteBE16(m + 96, static_cast<uint16_t>(r.iBuySell));
    WriteBE16(m + 98, static_cast<uint16_t>(r.iCode));
    m[104] = static_cast<uint8_t>(r.cFlag);
    m[105] = static_cast<uint8_t>(r.cHostChar);
    orderreq::PutBlankPadded(m, 107, 12, r.cParticipant, sizeof r.cParticipant);
}

// The record is taken by value because its expiry may be changed before sending; the caller's copy
// stays as it was.
int CGiveUpTrd::SendGiveUpAction(ldb_gvup_info record, int16_t code) {
    CUtility::ClearPriceForMarketTypeC(record.iCode, &record.lExpiryDate);
    uint8_t request[kGiveUpActionLength];
    BuildGiveUpAction(request, record, code);
    return PostOrQueue(request, kGiveUpActionLength, true);
}

int CGiveUpTrd::SendApproveAll() {
    uint8_t request[kGiveUpApproveAllLength] = {};
    orderreq::PutHost16(request, 10, kGiveUpApproveAllCode);
    orderreq::PutHost16(request, 38, static_cast<int16_t>(kGiveUpApproveAllLength));
    const std::string broker = SessionExists() ? gApp.m_MarketSession[kGiveUpMarket].GetShared().strBrokerId : std::string();
    orderreq::PutBlankPadded(request, 40, 5, broker.c_str(), broker.size());
    // Not held against the credit: it goes at once or not at all.
    return PostOrQueue(request, kGiveUpApproveAllLength, false);
}

// Returns 1 when the request was posted or queued, 0 when it was neither.
int CGiveUpTrd::PostOrQueue(const uint8_t* request, uint16_t length, bool mayQueue) {
    if (!SessionExists()) return 0;
    CUtility& util = gApp.m_Utility;
    const HWND channel = gApp.GetChannelWindowHandle(kGiveUpMarket);
    CHANNEL_INFO info;
    // Credit is checked only for requests that may wait, and only on a channel that is found and
    // marked as TCP; the others are posted directly.
    if (mayQueue && gApp.FindChannel(channel, &info) && info.bTcp) {
        const int before = m_pendingQueue.GetCount();
        // A refused credit check may still have queued the request, and only the queue's growth
        // shows it: from 3 entries to 4 counts as accepted, still 3 as failed. Returning here
        // keeps a queued request from being posted as well.
        if (!util.CheckSendCredit(request, &m_pendingQueue, length, kGiveUpMarket, TRUE))
            return m_pendingQueue.GetCount() > before ? 1 : 0;
    }
    return util.PostToWindow(channel, WM_SEND_TO_HOST, 0, request, length) ? 1 : 0;
}
