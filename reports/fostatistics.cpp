// The derivatives object's statistics sections: the market statistics (1833) and spread market
// statistics (1862) of the bhav copies, their totals, and the capital market's statistics lines
// of the "CMBHAV" data file.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/utility.h"
#include "core/wire.h"
#include "net/networkprotocol.h"
#include "reports/foreport.h"

namespace {

// Distance in bytes from one entry to the next, not the sum of the fields read: the contract loop
// reads up to byte 70 of its 74 and the underlying loop up to byte 34 of its 58, so these sizes
// cannot be worked out from the reads below.
constexpr int kContractStatisticsEntry = 74;
constexpr int kSpreadStatisticsEntry = 78;
constexpr int kUnderlyingEntry = 58;
// The two-byte entry count sits at 42, directly before the first entry. Message lengths are
// compared with this offset, so they are taken as counted from the start of the message.
constexpr int kStatisticsEntriesAt = 44;
constexpr int kDataLineWidth = 180;

int32_t BE32(const uint8_t* at) { return static_cast<int32_t>(ReadBE32(at)); }
int16_t BE16(const uint8_t* at) { return static_cast<int16_t>(ReadBE16(at)); }

// Copies through memcpy because the record fields fall on unaligned offsets, such as 18 and 22 in
// an underlying entry, where a direct int32_t read would be undefined. For records already in host
// order; BE32 and BE16 serve those still big-endian.
int32_t Host32(const uint8_t* at) {
    int32_t v = 0;
    std::memcpy(&v, at, 4);
    return v;
}

int16_t Host16(const uint8_t* at) {
    int16_t v = 0;
    std::memcpy(&v, at, 2);
    return v;
}

// Half up to two decimals, as the value column shows it.
double RoundHalfUp(double value) { return static_cast<double>(static_cast<int64_t>((value + 0.005) * 100.0)) / 100.0; }

// Right-justified to at least ten characters, so 12.5 becomes five blanks and "12.50". The leading
// blanks count towards the length that PutAligned works with.
std::string StatisticsValueText(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%10.2f", value);
    return text;
}

// Drops trailing blanks only; leading ones stay, which is why StrikeText looks for the first
// non-blank itself.
std::string StatisticsTrimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string StatisticsHostText(const uint8_t* at, size_t width, bool trim = true) {
    const std::string raw = CReport::FixedText(at, width);
    const std::string text = ReportText(raw.c_str(), raw.size());
    return trim ? StatisticsTrimmed(text) : text;
}

// A data line of fields each copied at a position that then advances by its width, whatever
// the text's length (a longer text is overwritten by what follows).
class StatisticsDataLine {
public:
    // Starting from blanks is what pads short fields: Field writes only the characters it has and
    // leaves the rest of the width as it was.
    StatisticsDataLine() : m_line(kDataLineWidth, ' ') {}
    void Field(const std::string& text, int width) {
        for (size_t i = 0; i < text.size() && m_at + i < m_line.size(); ++i) m_line[m_at + i] = text[i];
        m_at += static_cast<size_t>(width);
    }
    void Comma() { Field(",", 1); }
    // Cuts at the current position, not at the last character written, so the last field keeps its
    // padding and loses anything beyond its width.
    std::string Line() const { return m_line.substr(0, m_at) + "\n"; }

private:
    std::string m_line;
    size_t m_at = 0;
};

}  // namespace

// Limits the claimed entry count to what the message length can hold, so the loops do not run past
// the stated end. With length 340 and entries of 74 bytes, (340 - 44) / 74 gives 4: a claim of 6
// is logged and cut to 4, a claim of 3 stands. A partial last entry is not counted, a length below
// 44 holds none, and a negative claim becomes 0.
int16_t CFOReport::StatisticsEntryCount(int16_t count, int16_t length, int entrySize) {
    const int held = std::max(0, (length - kStatisticsEntriesAt) / entrySize);
    if (count > held || count < 0) {
        CUtility::LogApplicationError("Statistics record claims " + std::to_string(count) + " entries, holds " +
                                      std::to_string(held) + ": the rest is not read");
        return static_cast<int16_t>(std::clamp<int>(count, 0, held));
    }
    return count;
}

// The column depends on the length of the text, so callers trim trailing blanks from PriceText
// first; otherwise those blanks would shift the figure.
void CFOReport::PutAligned(int column, int width, const std::string& text) {
    PutText(AddAndSubtract(column, width, static_cast<int>(text.size())), text);
}

// Gives empty text for a blank price or one shown as "-0.01", which stands for no strike. Any
// other strike keeps the leading blanks PriceText gave it.
std::string CFOReport::StrikeText(int32_t strike) const {
    std::string text = StatisticsTrimmed(PriceText(strike));
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos || text.substr(first) == "-0.01") return {};
    return text;
}

// Keeps a copy of the totals line now in the page buffer, so it must run after the line is filled
// and before the next ResetLine. The quantity and value lines of one total share a slot. A slot
// outside 0 to 9 is ignored, and the target buffers need 156 bytes for the text and its
// terminator.
void CFOReport::SaveTotalsLine(int slot, int market, bool value) {
    if (slot < 0 || slot >= 10) return;
    SAVED_TOTALS& saved = m_SavedTotals[slot];
    saved.nMarket = market;
    char* into = value ? saved.szValue : saved.szQuantity;
    std::memcpy(into, Page().szLine, 155);
    into[155] = '\0';
}

// Prints two lines per contract, adds one data file line when that file is open, and sums as it
// goes. Totals are written here only when the market changes; the last group stays open in the
// page state, so a following message on the same page state continues it.
void CFOReport::FormatMarketStatistics(uint8_t* message) {
    REPORT_PAGE_STATE& page = Page();
    // The length is read in host order, while the count and the entry fields are still big-endian.
    // Reading either the other way would give a wrong entry count.
    const int16_t length = HostField16(message, 38);
    const int16_t count = StatisticsEntryCount(BE16(message + 42), length, kContractStatisticsEntry);
    for (int16_t i = 0; i < count; ++i) {
        const uint8_t* e = message + kStatisticsEntriesAt + kContractStatisticsEntry * i;
        const std::string instrument = StatisticsHostText(e, 6);
        const std::string symbol = StatisticsHostText(e + 6, 10);
        const std::string expiry = DateText(BE32(e + 16));
        const int32_t strike = BE32(e + 20);
        const std::string optionType = StatisticsHostText(e + 24, 2);
        const int16_t book = BE16(e + 28);
        const int32_t open = BE32(e + 30), high = BE32(e + 34), low = BE32(e + 38), close = BE32(e + 42);
        const int32_t quantity = BE32(e + 46);
        // The eight bytes are the bit pattern of a double in big-endian order, so they are swapped
        // as an integer and then reinterpreted; a numeric conversion would give a meaningless
        // amount.
        const double value = std::bit_cast<double>(ReadBE64(e + 50));
        const int32_t previous = BE32(e + 58), openInterest = BE32(e + 62), change = BE32(e + 66);

        // Zero means no entry has been seen yet, so nothing is closed before the first one. The
        // totals must be written before the sums are cleared and before nMarketGroup changes, as
        // WriteStatisticsTotals takes its labels and slot from it. For markets 1, 1, 2 the third
        // entry first closes group 1.
        if (page.nMarketGroup != 0 && page.nMarketGroup != book) {
            WriteStatisticsTotals(message, 0, page.dGroupTotal[1], page.dGroupTotal[0]);
            page.dGroupTotal[0] = page.dGroupTotal[1] = 0;
            page.nMarketGroup = book;
            NewPage(message);
        }
        // Matches on the prefix, so every instrument starting with "FUT" counts as a future and
        // shows no strike, whatever the field holds.
        const bool future = instrument.rfind("FUT", 0) == 0;
        const std::string strikeText = future ? std::string() : StrikeText(strike);
        const std::string typeText = optionType == "XX" ? std::string() : optionType;

        ResetLine();
        PutText(1, instrument);
        PutText(8, symbol);
        PutText(20, expiry);
        PutText(33, strikeText);
        PutText(44, typeText);
        // This order sets both the printed columns, at 51, 63, 75, 87 and 99, and the order of the
        // prices in the data line; changing it changes both outputs.
        const int32_t prices[] = {previous, open, high, low, close};
        for (int p = 0; p < 5; ++p) PutAligned(51 + 12 * p, 11, StatisticsTrimmed(PriceText(prices[p])));
        if (high == 0 && low == 0) {
            PutText(0, "*");
            m_bNotTradedNote = 1;
        }
        WriteCurrentLine();

        // The totals add this unrounded amount and are rounded only when printed, so they can
        // differ from the sum of the printed rows: three values of 0.004 add up to 0.012 and show
        // as 0.01.
        const double lacs = value / 1000000000.0;
        const std::string valueText = StatisticsValueText(RoundToHundredths(value, 0));
        ResetLine();
        PutAligned(60, 9, QuantityText(quantity));
        PutAligned(75, 6, valueText);
        PutAligned(87, 11, QuantityText(openInterest));
        PutAligned(99, 11, QuantityText(change));

        if (m_DataFile.IsOpen()) {
            StatisticsDataLine data;
            data.Field(MarketTypeWord(book), 7);
            data.Comma();
            data.Field(instrument, 7);
            data.Comma();
            data.Field(symbol, 11);
            data.Comma();
            data.Field(expiry, 11);
            data.Comma();
            data.Field(strikeText, 11);
            data.Comma();
            data.Field(typeText, 3);
            data.Comma();
            for (int32_t price : prices) {
                data.Field(PriceText(price), 10);
                data.Comma();
            }
            data.Field(QuantityText(quantity), 10);
            data.Comma();
            data.Field(valueText, 12);
            data.Comma();
            data.Field(QuantityText(openInterest), 9);
            data.Comma();
            data.Field(QuantityText(change), 9);
            WriteLine(m_DataFile, data.Line());
        }
        WriteCurrentLine();

        // Mind the opposite index order: the group array holds value in 0 and quantity in 1, the
        // grand array quantity in 0 and value in 1.
        page.nMarketGroup = book;
        page.dGroupTotal[1] += quantity;
        page.dGrandTotal[0] += quantity;
        page.dGroupTotal[0] += lacs;
        page.dGrandTotal[1] += lacs;
        // Counting stops once the section break is set, so the figure stays at the rows written
        // before it.
        if (!m_bSectionBreak) ++m_nRowsBeforeBreak;
    }
}

namespace {

// The group's quantity and value labels; the spot group keeps the auction labels.
std::pair<const char*, const char*> GroupLabels(int market) {
    switch (market) {
    case 1: return {"TOTAL TRADED QTY  (NORMAL MARKET) :", "TOTAL TRADED VALUE IN Lacs (NORMAL MARKET) :"};
    case 2: return {"TOTAL TRADED QTY  (ODDLOT MARKET) :", "TOTAL TRADED VALUE IN Lacs (ODDLOT MARKET) :"};
    case 3:
    case 4: return {"TOTAL TRADED QTY  (AUCTION MARKET)   :", "TOTAL TRADED VALUE IN Lacs (AUCTION MARKET) :"};
    // Empty strings rather than null, so the totals writers can pass the result on unchecked; such
    // a group prints its figures without a label.
    default: return {"", ""};
    }
}

}  // namespace

// Writes a quantity line and a value line, each also kept by SaveTotalsLine. Kind 1 is the grand
// total; otherwise the group in nMarketGroup is labelled, so it must still be the group being
// closed.
void CFOReport::WriteStatisticsTotals(uint8_t* /*message*/, int kind, double quantity, double value) {
    REPORT_PAGE_STATE& page = Page();
    const int market = kind == 1 ? 5 : page.nMarketGroup;
    // Groups after the section break go five slots higher so they do not overwrite those before
    // it: market 2 uses slot 2 before and slot 7 after. The grand total uses slot 5 in both cases.
    const int slot = kind == 1 ? 5 : m_bSectionBreak ? market + 5 : market;
    const auto [quantityLabel, valueLabel] =
        kind == 1 ? std::pair{"GRAND TOTAL QUANTITY  :", "GRAND TOTAL VALUE (in Lacs) :"} : GroupLabels(market);
    char text[48];
    WriteBlankLine();
    ResetLine();
    PutText(0, quantityLabel);
    CUtility::FormatAmount(quantity, text);
    PutAligned(65, 9, text);
    SaveTotalsLine(slot, market, false);
    WriteCurrentLine();
    // A group total takes one more line of the page count than a grand total does.
    if (kind == 0) ++page.nLine;
    ResetLine();
    PutText(0, valueLabel);
    PutAligned(78, 6, StatisticsValueText(RoundHalfUp(value)));
    SaveTotalsLine(slot, market, true);
    WriteCurrentLine();
    WriteBlankLine();
}

// Adds only to the data file and the not-traded flag; it prints no lines and leaves the page's
// totals and market group alone.
void CFOReport::WriteUnderlyingStatisticsData(uint8_t* message) {
    // Already in host order: the capital-market object converted it.
    const int16_t length = HostField16(message, 38);
    const int16_t count = StatisticsEntryCount(Host16(message + 42), length, kUnderlyingEntry);
    for (int16_t i = 0; i < count; ++i) {
        const uint8_t* e = message + kStatisticsEntriesAt + kUnderlyingEntry * i;
        const std::string symbol = StatisticsHostText(e, 10, false);
        const std::string series = StatisticsHostText(e + 10, 2, false);
        const int16_t book = Host16(e + 12);
        const int32_t high = Host32(e + 18), low = Host32(e + 22), close = Host32(e + 26), quantity = Host32(e + 30);
        // A forwarded record writes the capital market's data file with its own page state.
        CReportFile& dataFile = m_pPage == &m_CMPage ? m_CMDataFile : m_DataFile;
        if (dataFile.IsOpen()) {
            // The names are at most six letters so that they end before the comma at position 7.
            // Index 0 is a filler because markets count from 1; a market outside 1 to 4 leaves the
            // column blank.
            static const char* const kMarkets[] = {"", "NORMAL", "ODDLOT", "RETDEBT", "AUCTIO"};
            std::string line(120, ' ');
            // Replaces as many characters as the text has, so the line keeps its length and the
            // columns stay fixed. Each text is cut to its column first, or it would run over the
            // next comma.
            auto put = [&](size_t at, const std::string& text) { line.replace(at, text.size(), text); };
            put(0, book >= 1 && book <= 4 ? kMarkets[book] : "");
            put(7, ",");
            put(8, symbol.substr(0, 10));
            put(18, ",");
            put(19, series.size() < 2 ? series + std::string(2 - series.size(), ' ') : series.substr(0, 2));
            put(21, ",");
            put(22, PriceText(close).substr(0, 10));
            // The closing price starts at 22 and takes up to 10 characters, so the line ends at
            // 32.
            WriteLine(dataFile, line.substr(0, 32) + "\n");
        }
        if (StatisticsTrimmed(series).size() > 0 && high == 0 && low == 0 && quantity != 0) m_bNotTradedNote = 1;
    }
}

// Follows the same group handling as FormatMarketStatistics, but a spread entry names two
// contracts and carries price differences and a traded quantity, with no value to sum.
void CFOReport::FormatSpreadMarketStatistics(uint8_t* message) {
    REPORT_PAGE_STATE& page = Page();
    const int16_t length = HostField16(message, 38);
    const int16_t count = StatisticsEntryCount(BE16(message + 42), length, kSpreadStatisticsEntry);
    for (int16_t i = 0; i < count; ++i) {
        const uint8_t* e = message + kStatisticsEntriesAt + kSpreadStatisticsEntry * i;
        const int16_t book = BE16(e);
        struct Leg {
            std::string instrument, symbol, expiry, strike, optionType;
        } legs[2];
        for (int l = 0; l < 2; ++l) {
            // The legs lie one after the other, 28 bytes each, behind the two-byte market: leg 1
            // starts at byte 2, leg 2 at 30, and the differences follow at 58.
            const uint8_t* at = e + 2 + 28 * l;
            Leg& leg = legs[l];
            leg.instrument = StatisticsHostText(at, 6);
            leg.symbol = StatisticsHostText(at + 6, 10);
            leg.expiry = DateText(BE32(at + 16));
            const int32_t strike = BE32(at + 20);
            const bool future = leg.instrument.rfind("FUT", 0) == 0;
            // Leg 1 shows any strike but -1; leg 2 none for a future.
            if (l == 0 ? strike != -1 : !future) leg.strike = StrikeText(strike);
            leg.optionType = StatisticsHostText(at + 24, 2);
            if (leg.optionType == "XX") leg.optionType.clear();
        }
        const int32_t openDiff = BE32(e + 58), highDiff = BE32(e + 62), lowDiff = BE32(e + 66),
                      lastDiff = BE32(e + 70), traded = BE32(e + 74);

        // As with single contracts, the old group is totalled while nMarketGroup still names it,
        // and only then are the sums cleared and the new market set.
        if (page.nMarketGroup != 0 && page.nMarketGroup != book) {
            WriteSpreadStatisticsTotals(message, 0, page.dGroupTotal[1]);
            page.dGroupTotal[0] = page.dGroupTotal[1] = 0;
            page.nMarketGroup = book;
            NewPage(message);
        }
        ResetLine();
        // The second leg repeats the first leg's layout 50 columns to the right, so a change to
        // one row needs the same change in the other.
        const int columns[2][5] = {{1, 8, 19, 31, 44}, {51, 58, 69, 81, 94}};
        for (int l = 0; l < 2; ++l) {
            PutText(columns[l][0], legs[l].instrument);
            PutText(columns[l][1], legs[l].symbol);
            PutText(columns[l][2], legs[l].expiry);
            PutText(columns[l][3], legs[l].strike);
            PutText(columns[l][4], legs[l].optionType);
        }
        PutAligned(101, 12, StatisticsTrimmed(PriceText(openDiff)));
        // Here the asterisk depends on the traded quantity, not on zero high and low prices as for
        // single contracts.
        if (traded == 0) {
            PutText(0, "*");
            m_bNotTradedNote = 1;
        }
        WriteCurrentLine();

        ResetLine();
        PutAligned(58, 12, StatisticsTrimmed(PriceText(highDiff)));
        PutAligned(71, 12, StatisticsTrimmed(PriceText(lowDiff)));
        PutAligned(84, 12, StatisticsTrimmed(PriceText(lastDiff)));
        PutAligned(97, 9, QuantityText(traded));

        if (m_DataFile.IsOpen()) {
            StatisticsDataLine data;
            data.Field(MarketTypeWord(book), 7);
            for (const Leg& leg : legs) {
                // The comma goes before each field after the market, so the line ends without one.
                data.Comma();
                data.Field(leg.instrument, 7);
                data.Comma();
                data.Field(leg.symbol, 11);
                data.Comma();
                data.Field(leg.expiry, 11);
                data.Comma();
                data.Field(leg.strike, 11);
                data.Comma();
                data.Field(leg.optionType, 3);
            }
            for (int32_t diff : {openDiff, highDiff, lowDiff, lastDiff}) {
                data.Comma();
                data.Field(PriceText(diff), 10);
            }
            data.Comma();
            data.Field(QuantityText(traded), 10);
            WriteLine(m_DataFile, data.Line());
        }
        WriteCurrentLine();

        page.nMarketGroup = book;
        // Only the quantity places are used, index 1 of the group and index 0 of the grand total,
        // matching the contract statistics.
        page.dGroupTotal[1] += traded;
        page.dGrandTotal[0] += traded;
        if (!m_bSectionBreak) ++m_nRowsBeforeBreak;
    }
}

// The quantity-only counterpart of WriteStatisticsTotals, with the same labels and slot rule. It
// saves no value line, so the slot's szValue keeps whatever it held before.
void CFOReport::WriteSpreadStatisticsTotals(uint8_t* /*message*/, int kind, double quantity) {
    REPORT_PAGE_STATE& page = Page();
    const int market = kind == 1 ? 5 : page.nMarketGroup;
    const int slot = kind == 1 ? 5 : m_bSectionBreak ? market + 5 : market;
    char text[48];
    WriteBlankLine();
    ResetLine();
    PutText(0, kind == 1 ? "GRAND TOTAL QUANTITY  :" : GroupLabels(market).first);
    CUtility::FormatAmount(quantity, text);
    PutAligned(65, 9, text);
    SaveTotalsLine(slot, market, false);
    WriteCurrentLine();
    if (kind == 0) ++page.nLine;
    WriteBlankLine();
}
