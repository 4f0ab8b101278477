// The host's side of the buy-back records: the download 1300 answered by 1301s of up to six
// records, and the CM broadcast 7211 a test sends on the CM stream.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "core/wire.h"
#include "testhost/testhost.h"
#include "wire/buyback.h"

namespace testhost {

namespace {

constexpr size_t kBbhHeader = kHostHeaderLength;

// Writes the double in network order, high word first: 1.0 goes out as 3F F0 followed by six zero
// bytes.
void BbhPutDouble(uint8_t* p, double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    WriteBE32(p, static_cast<uint32_t>(bits >> 32));
    WriteBE32(p + 4, static_cast<uint32_t>(bits));
}

}  // namespace

// Fills 62 bytes at p, which the caller must provide. Prices are four-byte integers and the two
// volumes doubles.
void PutBuyBackRecord(uint8_t* p, const BuyBackRecord& r) {
    WriteBE16(p, static_cast<uint16_t>(r.key));
    // Symbol and series are adjacent, 10 and 2 bytes, so one fill pads both; longer texts are cut
    // to the field.
    std::memset(p + 2, ' ', 12);
    std::memcpy(p + 2, r.symbol.data(), std::min<size_t>(r.symbol.size(), 10));
    std::memcpy(p + 12, r.series.data(), std::min<size_t>(r.series.size(), 2));
    BbhPutDouble(p + 14, r.prevVolume);
    WriteBE32(p + 22, static_cast<uint32_t>(r.prevHigh));
    WriteBE32(p + 26, static_cast<uint32_t>(r.prevLow));
    WriteBE32(p + 30, static_cast<uint32_t>(r.prevAvg));
    BbhPutDouble(p + 34, r.todayVolume);
    WriteBE32(p + 42, static_cast<uint32_t>(r.todayHigh));
    WriteBE32(p + 46, static_cast<uint32_t>(r.todayLow));
    WriteBE32(p + 50, static_cast<uint32_t>(r.todayAvg));
    WriteBE32(p + 54, static_cast<uint32_t>(r.start));
    WriteBE32(p + 58, static_cast<uint32_t>(r.end));
}

// The records stand back to back after a two-byte count and the length grows with them, unlike the
// download answer with its fixed slots.
Bytes BuildBuyBackBroadcast(const std::vector<BuyBackRecord>& records) {
    Bytes m = BuildHostMessage(TC_BUY_BACK_BCAST,
                               static_cast<int16_t>(kBbhHeader + 2 + kBuyBackWireLength * records.size()));
    WriteBE16(m.data() + kBbhHeader, static_cast<uint16_t>(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
        PutBuyBackRecord(m.data() + kBbhHeader + 2 + kBuyBackWireLength * i, records[i]);
    return m;
}

void CTestHost::SetBuyBackRecords(const std::vector<BuyBackRecord>& records) {
    std::lock_guard guard(m_lock);
    m_buyBack = records;
}

void CTestHost::ScriptBuyBackError(int16_t error, const std::string& text) {
    std::lock_guard guard(m_lock);
    m_buyBackError = {error, text};
}

bool CTestHost::AnswerBuyBackLocked(const Bytes& request) {
    if (request.size() < static_cast<size_t>(kBbhHeader) || ReadBE16(request.data() + 10) != TC_BUY_BACK_REQ) return false;
    if (m_buyBackError.first != 0) {
        // The script is copied before it is cleared, so that its text is still there for the
        // answer and the next request gets the records.
        const auto scripted = m_buyBackError;
        m_buyBackError = {0, {}};
        // A CM market's error text starts at 52.
        Bytes m = BuildHostMessage(TC_BUY_BACK_RESP, kBuyBackRequestLength, scripted.first);
        std::copy_n(scripted.second.begin(), std::min<size_t>(scripted.second.size(), 128), m.begin() + 52);
        SendLogonAnswerLocked(std::move(m), false);
        return true;
    }
    size_t sent = 0;
    // The body runs once even without records, so an empty list is answered by one message with a
    // count of 0 and the last mark.
    do {
        const size_t n = std::min(m_buyBack.size() - sent, static_cast<size_t>(kBuyBackSlots));
        Bytes m = BuildHostMessage(TC_BUY_BACK_RESP, kBuyBackRequestLength);
        // Slots are spaced by the slot length and not by the record length that the broadcast
        // uses.
        for (size_t i = 0; i < n; ++i) PutBuyBackRecord(m.data() + kBbhHeader + kBuyBackSlotLength * i, m_buyBack[sent + i]);
        sent += n;
        // The count is the running total and not the number in this message. Eight records go out
        // as a message saying 6 marked 'N' and one saying 8 marked 'T'.
        WriteBE16(m.data() + kBbhHeader + kBuyBackCountOffset, static_cast<uint16_t>(sent));
        m[kBbhHeader + kBuyBackLastOffset] = sent >= m_buyBack.size() ? 'T' : 'N';
        SendLogonAnswerLocked(std::move(m), false);
    } while (sent < m_buyBack.size());
    return true;
}

}  // namespace testhost
