// The capital market's bhav copies: the security statistics (1833, the interim 1062) and the
// market indices (1836 with the sub-sector values in 1839), broadcast on the capital market's
// stream after the close. Each security's history is drawn once from its base price; today's
// prices and quantities are the host's own trades.
#include <algorithm>
#include <mutex>
#include <random>

#include "testhost/marketdata.h"
#include "testhost/orderdesk.h"
#include "testhost/wirefields.h"

namespace testhost {

namespace f = fields;

namespace {

constexpr size_t kBhavHeaderLength = 108;
constexpr size_t kBhavEntries = 44;
constexpr size_t kBhavEntry = 58;
// A capital-market statistics record is always this long: the derivatives object tells it by it.
constexpr size_t kBhavRecordLength = 448;
// 404 bytes remain after the first 44, room for six entries of 58 with 56 bytes left over.
constexpr size_t kBhavPerRecord = (kBhavRecordLength - kBhavEntries) / kBhavEntry;
constexpr size_t kIndexEntry = 60;
constexpr size_t kSubSectorEntries = 86;
constexpr size_t kSubSectorEntry = 26;

// The fields add up to the 58 bytes of kBhavEntry; the last is the four-byte indicator at 54.
void PutEntry(Bytes& m, size_t at, const CMBhavLine& l) {
    f::PutText(m, at, l.symbol, 10);
    f::PutText(m, at + 10, l.series, 2);
    f::Put16(m, at + 12, l.marketType);
    f::Put32(m, at + 14, l.open);
    f::Put32(m, at + 18, l.high);
    f::Put32(m, at + 22, l.low);
    f::Put32(m, at + 26, l.close);
    f::Put32(m, at + 30, l.quantity);
    f::PutDouble(m, at + 34, l.value);
    f::Put32(m, at + 42, l.previous);
    f::Put32(m, at + 46, l.high52);
    f::Put32(m, at + 50, l.low52);
    f::PutText(m, at + 54, l.indicator, 4);
}

}  // namespace

// The sixth figure is the move from the first to the fifth in hundredths of a percent: 512340 to
// 517760 is 1.06 percent, given as 106. Altering a level means working it out again.
std::vector<CMBhavIndex> CMBhavIndices() {
    return {{"ZEN BROAD INDEX", 512340, 512000, 518875, 509950, 517760, 106, 560000, 430000},
            {"ZEN MIDDLE INDEX", 98760, 99000, 99120, 96480, 97005, -178, 110000, 80010}};
}

// Takes m_lock itself, and so does BuildCMBhavCopy through it for the two statistics kinds. The
// three groups keep their order, as the copy tells them apart by position.
std::vector<std::vector<CMBhavLine>> CTestHost::CMBhavGroups() const {
    std::lock_guard guard(m_lock);
    SyncTradesLocked();
    std::vector<const ContractLine*> equities;
    if (m_pMarket)
        for (const ContractLine& c : m_pMarket->contracts)
            if (c.instrument == "EQUITY" && c.series == "EQ") equities.push_back(&c);
    // Ordering by token fixes which security is first and second, since those two get special
    // lines below, whatever the order of the contract list.
    std::sort(equities.begin(), equities.end(), [](const ContractLine* a, const ContractLine* b) { return a->token < b->token; });
    // A security's line of a series and market: its history from its base price (seeded by its
    // token), today from the host's trades in it.
    auto line = [&](size_t index, const std::string& series, int16_t type) {
        const ContractLine& c = *equities[index];
        // The same token and market type always start the same sequence, so every call gives the
        // same history. The draws are taken in order: one added or moved changes all figures drawn
        // after it.
        std::mt19937 draw(static_cast<uint32_t>(c.token) * 7919u + static_cast<uint32_t>(type));
        CMBhavLine l;
        l.symbol = c.symbol;
        l.series = series;
        l.marketType = type;
        // The previous close lies within 1000 of the base price but not below 100.
        l.previous = std::max<int32_t>(100, c.basePrice + static_cast<int32_t>(draw() % 2001) - 1000);
        // For a previous close of 10000 the year's high falls between 12500 and 12999 and the low
        // between 7001 and 7500, so the previous close is always inside the range.
        l.high52 = l.previous + l.previous / 4 + static_cast<int32_t>(draw() % 500);
        l.low52 = std::max<int32_t>(5, l.previous - l.previous / 4 - static_cast<int32_t>(draw() % 500));
        const TokenMarketData d = MarketDataLocked(c.token, 1);
        // Only the EQ line of market 1 shows the host's trades. The security's other lines are
        // drawn, so they do not repeat the same volume.
        if (type == 1 && series == "EQ" && d.volume > 0) {
            l.open = d.open;
            l.high = d.high;
            l.low = d.low;
            l.close = d.lastPrice;
            l.quantity = d.volume;
            l.value = d.tradedValue;
        } else if (type == 1 && series == "EQ") {
            // Without a trade the close carries over the previous one.
            l.close = l.previous;
            // The second security traded only in other segments today: a quantity, no high or low.
            if (index == 1) {
                l.quantity = 10 * static_cast<int32_t>(draw() % 90 + 10);
                l.value = static_cast<double>(l.quantity) * l.previous;
            }
        } else {
            // The other markets' day is drawn too.
            l.open = l.previous + static_cast<int32_t>(draw() % 41) - 20;
            // The high starts from the larger and the low from the smaller of open and previous,
            // so both lie within the day's range, and the close taken halfway does too.
            l.high = std::max(l.open, l.previous) + static_cast<int32_t>(draw() % 30);
            l.low = std::max<int32_t>(5, std::min(l.open, l.previous) - static_cast<int32_t>(draw() % 30));
            l.close = l.low + (l.high - l.low) / 2;
            // Market 2 draws 1 to 40, the others whole hundreds from 100 to 5000.
            l.quantity = type == 2 ? static_cast<int32_t>(draw() % 40 + 1) : 100 * static_cast<int32_t>(draw() % 50 + 1);
            l.value = static_cast<double>(l.quantity) * l.close;
        }
        // One line carries an indicator, so the copy has both a filled and a plain indicator
        // field.
        if (index == 0 && series == "EQ" && type == 1) l.indicator = "XD";
        return l;
    };
    std::vector<std::vector<CMBhavLine>> groups(3);
    // The market's breadth first: a line without a series, its quantity a percentage.
    CMBhavLine breadth;
    breadth.symbol = "BREADTH";
    breadth.series = "  ";
    breadth.quantity = 5234;
    groups[0].push_back(breadth);
    for (size_t i = 0; i < equities.size(); ++i) groups[0].push_back(line(i, "EQ", 1));
    // Groups take what there is: with one security the second lines are left out, and without any
    // only the breadth line remains.
    for (size_t i = 0; i < std::min<size_t>(2, equities.size()); ++i) groups[0].push_back(line(i, "EQ", 2));
    if (!equities.empty()) groups[1].push_back(line(0, "BE", 3));
    if (equities.size() > 1) groups[1].push_back(line(1, "BE", 4));
    for (size_t i = 0; i < std::min<size_t>(2, equities.size()); ++i) groups[2].push_back(line(i, "BE", 1));
    return groups;
}

// Every copy runs from a header 'H' through its 'R' records to a trailer 'T'. The statistics and
// the interim copy differ only in their code; the indices have records of their own.
std::vector<Bytes> CTestHost::BuildCMBhavCopy(CMBhavKind kind, const CMBhavScript& script) const {
    const int16_t code = kind == CMBhavKind::Statistics ? 1833 : kind == CMBhavKind::Interim ? 1062 : 1836;
    std::vector<Bytes> out;
    Bytes h = BuildReportMessage(code, 'H', kBhavHeaderLength);
    f::Put32(h, 42, HostNow());
    f::PutText(h, 48, "     ", 5);
    f::Put32(h, 78, 0);
    out.push_back(std::move(h));
    if (kind == CMBhavKind::Indices) {
        const std::vector<CMBhavIndex> indices = CMBhavIndices();
        Bytes r = BuildReportMessage(1836, 'R', 44 + kIndexEntry * indices.size());
        f::Put16(r, 42, static_cast<int>(indices.size()));
        for (size_t i = 0; i < indices.size(); ++i) {
            const CMBhavIndex& x = indices[i];
            const size_t at = 44 + kIndexEntry * i;
            f::PutText(r, at, x.name, 24);
            const int32_t values[] = {x.previous, x.open, x.high, x.low, x.close, x.change, x.high52, x.low52};
            for (size_t v = 0; v < std::size(values); ++v) f::Put32(r, at + 24 + 4 * v, values[v]);
        }
        out.push_back(std::move(r));
        // The sub-sectors follow under code 1839 between the 1836 records, and the trailer counts
        // them too. Each entry is a name of 21 bytes with its value at 22.
        Bytes s = BuildReportMessage(1839, 'R', kSubSectorEntries + kSubSectorEntry * std::size(kCMBhavSubSectors));
        f::PutText(s, 42, kBhavIndustry, 21);
        f::PutText(s, 63, kBhavSector, 21);
        f::Put16(s, 84, static_cast<int>(std::size(kCMBhavSubSectors)));
        for (size_t i = 0; i < std::size(kCMBhavSubSectors); ++i) {
            f::PutText(s, kSubSectorEntries + kSubSectorEntry * i, kCMBhavSubSectors[i].first, 21);
            f::Put32(s, kSubSectorEntries + kSubSectorEntry * i + 22, kCMBhavSubSectors[i].second);
        }
        out.push_back(std::move(s));
    } else {
        std::vector<std::vector<CMBhavLine>> groups = CMBhavGroups();
        if (script.small) {
            // The small copy keeps the first group alone with at most three lines: the breadth and
            // the first two EQ lines.
            groups.resize(1);
            groups[0].resize(std::min<size_t>(3, groups[0].size()));
        }
        for (size_t g = 0; g < groups.size(); ++g) {
            // The first group follows the header directly; the second is opened by a 'D' record
            // and the third by a 'Q'.
            if (g > 0) out.push_back(BuildReportMessage(code, g == 1 ? 'D' : 'Q', 44));
            // Eight lines make a record of six and one of two. Both are 448 bytes long, so the
            // count at 42 is what tells how many entries are filled.
            for (size_t at = 0; at < groups[g].size(); at += kBhavPerRecord) {
                const size_t n = std::min(kBhavPerRecord, groups[g].size() - at);
                Bytes r = BuildReportMessage(code, 'R', kBhavRecordLength);
                f::Put16(r, 42, static_cast<int>(n));
                for (size_t i = 0; i < n; ++i) PutEntry(r, kBhavEntries + kBhavEntry * i, groups[g][at + i]);
                out.push_back(std::move(r));
            }
        }
        if (script.overClaim) {
            // Five entries claimed, room for three.
            Bytes r = BuildReportMessage(code, 'R', kBhavEntries + 3 * kBhavEntry);
            f::Put16(r, 42, 5);
            // Starting from index 1 passes over the breadth line, and the remainder wraps round
            // when there are fewer than three securities' lines.
            for (size_t i = 0; i < 3; ++i) PutEntry(r, kBhavEntries + kBhavEntry * i, groups[0][1 + i % (groups[0].size() - 1)]);
            out.push_back(std::move(r));
        }
    }
    Bytes t = BuildReportMessage(code, 'T', 48);
    // The trailer counts itself, which is the added one: a header, one record and the trailer give
    // 3. It has to be built last, after any overclaiming record has gone in.
    f::Put32(t, 42, static_cast<int32_t>(out.size() + 1) + (script.countOff ? 1 : 0));
    // The 'F' marks the copy as final; the script can leave a blank there instead.
    t[46] = script.noFinal ? ' ' : 'F';
    out.push_back(std::move(t));
    return out;
}

bool CTestHost::BroadcastCM(const std::vector<Bytes>& msgs) {
    std::lock_guard guard(m_lock);
    // The whole batch goes out under one hold of the lock, on the capital market's stream.
    return BroadcastLocked(msgs, kStreamIdCM);
}

bool CTestHost::BroadcastCO(const std::vector<Bytes>& msgs) {
    std::lock_guard guard(m_lock);
    // The same messages can be sent here on the other stream, as the stream id is given apart from
    // them.
    return BroadcastLocked(msgs, kStreamIdCO);
}

}  // namespace testhost
