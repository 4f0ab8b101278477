// The capital market's trades section: per trade two report lines, a data line and a note line;
// breaks by branch, dealer, account, symbol and market type; totals by user type.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "core/utility.h"
#include "core/wire.h"
#include "net/networkprotocol.h"
#include "reports/cmreport.h"

namespace {

// Byte layout of a CM report record: the entry count sits at byte 70 and the entries start at 72.
// The two entry sizes are the strides of the formatting loops, so each must equal the end of the
// last field its reader takes: 72 + 4 = 76 for a trade, 144 + 2 = 146 for an order. A count above
// kMaxEntries is cut to it.
constexpr size_t kRecordEntries = 72;
constexpr size_t kTradeEntry = 76;
constexpr size_t kCMOrderEntry = 146;
constexpr size_t kMaxEntries = 70;

// Gives the text up to its first space, so padded fields compare and print without their padding.
// Text with no space comes back whole, because find then returns npos.
std::string CMWord(const std::string& text) { return text.substr(0, text.find(' ')); }

std::string CMField(const uint8_t* at, size_t width) {
    const std::string s = CReport::FixedText(at, width);
    return ReportText(s.data(), s.size());
}

std::string RightIn(const std::string& text, int width) {
    char out[64];
    std::snprintf(out, sizeof out, "%*s", width, text.c_str());
    return out;
}

// One trade entry in host byte order. The formatter reads buySell 1 as a buy and treats other
// values as a sell. It skips state 7, adds state 2 to the totals and prints other states without
// counting them.
struct TradeEntry {
    std::string symbol, series, account, participant;
    int16_t marketType = 0, userId = 0, buySell = 0, state = 0;
    int32_t quantity = 0, price = 0, tradeNumber = 0, time = 0;
    double orderNumber = 0;
};

// Reads fixed offsets with no length check of its own, so the caller must first limit the index
// with EntryCount. Bytes 56 to 65 of the entry are not read.
TradeEntry ReadTrade(const uint8_t* e) {
    TradeEntry t;
    t.symbol = CMField(e, 10);
    t.series = CMField(e + 10, 2);
    t.marketType = static_cast<int16_t>(ReadBE16(e + 12));
    t.quantity = static_cast<int32_t>(ReadBE32(e + 14));
    t.price = static_cast<int32_t>(ReadBE32(e + 18));
    // The order number travels as the eight bytes of a double in network order. They are swapped
    // as an integer and then reinterpreted; a numeric conversion here would give a quite different
    // number.
    t.orderNumber = std::bit_cast<double>(ReadBE64(e + 22));
    t.userId = static_cast<int16_t>(ReadBE16(e + 30));
    t.buySell = static_cast<int16_t>(ReadBE16(e + 32));
    t.account = CMField(e + 34, 10);
    t.participant = CMField(e + 44, 12);
    t.state = static_cast<int16_t>(ReadBE16(e + 66));
    t.tradeNumber = static_cast<int32_t>(ReadBE32(e + 68));
    t.time = static_cast<int32_t>(ReadBE32(e + 72));
    return t;
}

// One order entry in host byte order. The bits of terms serve three texts: 0x01, 0x02 and 0x20 the
// terms list, 0x04, 0x08 and 0x10 the duration, 0x40 and 0x80 the text shown in place of the
// price.
struct OrderEntry {
    std::string symbol, series, account, remarks, participant;
    int16_t marketType = 0, userId = 0, buySell = 0, activity = 0, clientType = 0, modifiedBy = 0;
    int16_t activityFlags = 0, terms = 0;
    double orderNumber = 0;
    int32_t quantity = 0, balance = 0, disclosed = 0, disclosedRemaining = 0, price = 0, trigger = 0;
    int32_t minFill = 0, goodTill = 0, entryTime = 0;
};

// Like ReadTrade, relies on EntryCount for its bounds. Byte 101 and bytes 106 to 131 are passed
// over, so the offsets after the participant and after the entry time do not simply follow on.
OrderEntry ReadOrder(const uint8_t* e) {
    OrderEntry o;
    o.symbol = CMField(e, 10);
    o.series = CMField(e + 10, 2);
    o.marketType = static_cast<int16_t>(ReadBE16(e + 12));
    o.orderNumber = std::bit_cast<double>(ReadBE64(e + 14));
    o.quantity = static_cast<int32_t>(ReadBE32(e + 22));
    o.balance = static_cast<int32_t>(ReadBE32(e + 26));
    o.disclosed = static_cast<int32_t>(ReadBE32(e + 30));
    o.disclosedRemaining = static_cast<int32_t>(ReadBE32(e + 34));
    o.price = static_cast<int32_t>(ReadBE32(e + 38));
    o.trigger = static_cast<int32_t>(ReadBE32(e + 42));
    o.minFill = static_cast<int32_t>(ReadBE32(e + 46));
    o.goodTill = static_cast<int32_t>(ReadBE32(e + 50));
    o.account = CMField(e + 54, 10);
    o.remarks = CMField(e + 64, 25);
    o.participant = CMField(e + 89, 12);
    o.entryTime = static_cast<int32_t>(ReadBE32(e + 102));
    o.userId = static_cast<int16_t>(ReadBE16(e + 132));
    o.buySell = static_cast<int16_t>(ReadBE16(e + 134));
    o.activity = static_cast<int16_t>(ReadBE16(e + 136));
    o.clientType = static_cast<int16_t>(ReadBE16(e + 138));
    o.modifiedBy = static_cast<int16_t>(ReadBE16(e + 140));
    o.activityFlags = static_cast<int16_t>(ReadBE16(e + 142));
    o.terms = static_cast<int16_t>(ReadBE16(e + 144));
    return o;
}

// Strips trailing spaces so that a remark of blanks counts as empty; WriteOrderLines uses that to
// decide whether the third report line is needed.
std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

// An order's report lines, data line and note line: the open orders' (log false) or the order
// log's layout.
static void WriteOrderLines(CCMReport& r, uint8_t* message, const OrderEntry& o, int16_t branch, bool log) {
    // Line 1.
    char side[4] = {};
    CReport::GetSideText(side, sizeof side, o.buySell);
    char order[32];
    std::snprintf(order, sizeof order, "%16.0f", o.orderNumber);
    char price[32] = {};
    r.FormatAmount(o.price, price, sizeof price);
    const std::string market = r.MarketText(o.marketType);
    // The test is made on the formatted price, so it depends on FormatAmount giving exactly "0.00"
    // for zero. It takes precedence over the two flag texts below, and 0x80 over 0x40.
    const bool auctionAtZero = std::string(price) == "0.00" && market == "AUCTION MARKET";
    std::string priceText = price;
    if (auctionAtZero) priceText = CReport::LoadText(61572);
    else if (o.terms & 0x80) priceText = CReport::LoadText(61571);
    else if (o.terms & 0x40) priceText = CReport::LoadText(61839);
    // The balance value is left out where the price gives no meaningful product: with 0x80 set,
    // with 0x40 set and a zero price, or for an auction order at zero.
    const bool balanceValue = !(o.terms & 0x80) && !((o.terms & 0x40) && std::string(price) == "0.00") && !auctionAtZero;
    char number[32];
    r.ResetLine();
    r.PutText(0, order);
    r.PutText(18, side);
    std::snprintf(number, sizeof number, "%9d", o.quantity);
    // Numbers are placed by their right edge: a nine-wide text put at 33 - 9 = 24 fills columns 24
    // to 32.
    r.PutText(33 - 9, number);
    std::snprintf(number, sizeof number, "%9d", o.balance);
    r.PutText(44 - 9, number);
    // A numeric price is right-aligned to end just before column 58, while a text standing in for
    // it starts at a fixed column that differs between the two layouts.
    if (priceText == price) r.PutText(58 - static_cast<int>(priceText.size()), priceText);
    else r.PutText(log ? 53 : 52, priceText);
    if (balanceValue) {
        // The product is formed in double because balance times price can pass 32 bits. A balance
        // of 200 at a price of 12550 gives 200 × 12550 / 100 = 25100.00.
        std::snprintf(number, sizeof number, "%10.2f", static_cast<double>(o.balance) * o.price / 100.0);
        r.PutText(63, number);
    }
    r.PutLine();
    // The open orders check for a full page after each of the first two lines. The log makes no
    // check in here, so its caller must secure the room beforehand.
    if (!log) r.NewPageIfFull(message, 0);
    // Line 2.
    char client[8] = {};
    CReport::GetClientTypeText(client, sizeof client, o.clientType);
    char date[16] = {};
    char clock[16] = {};
    CUtility::FormatDateTimeText(o.entryTime, date, clock, TRUE);
    const std::string terms = CCMReport::FormatOrderTerms(o.terms);
    // The first matching case wins: 0x08, then 0x10, then 0x04, and the good-till date only when
    // none of these bits is set. With no bit and a zero date the column stays empty.
    std::string duration;
    if (o.terms & 0x08) duration = CReport::LoadText(61840);
    else if (o.terms & 0x10) duration = CReport::LoadText(61613);
    else if (o.terms & 0x04) duration = CReport::LoadText(61841);
    else if (o.goodTill != 0) duration = CReport::DateText(o.goodTill);
    r.ResetLine();
    if (r.DiffersFromMember(o.participant)) r.PutText(0, o.participant);
    r.PutText(14, client);
    if (r.DiffersFromMember(o.account)) r.PutText(19, o.account);
    r.PutText(30, clock);
    r.PutText(40, terms);
    if (o.minFill != 0) {
        std::snprintf(number, sizeof number, "%d", o.minFill);
        r.PutText(55 - static_cast<int>(std::strlen(number)), number);
    }
    r.PutText(59, duration);
    if (o.trigger != 0) {
        char trigger[32] = {};
        // A negative trigger is shown by its magnitude; the data and note lines below do the same.
        r.FormatAmount(o.trigger < 0 ? -o.trigger : o.trigger, trigger, sizeof trigger);
        // Ending at 80 (the order log's at 79): the last character in the line's last column.
        r.PutText((log ? 79 : 80) - static_cast<int>(std::strlen(trigger)), trigger);
    }
    r.PutLine();
    if (!log) r.NewPageIfFull(message, 0);
    // Line 3.
    const std::string remarks = Trimmed(o.remarks);
    char activity[16] = {};
    CReport::GetOrderActionText(activity, sizeof activity, o.activity);
    // In the log, activities 3, 4 and 8 force the third line even when there is no disclosed
    // quantity and no remark, so that the action text is still printed.
    const bool acted = log && (o.activity == 3 || o.activity == 4 || o.activity == 8);
    if (o.disclosed != 0 || o.disclosedRemaining != 0 || !remarks.empty() || acted) {
        r.ResetLine();
        if (o.disclosed != 0) {
            std::snprintf(number, sizeof number, "%d", o.disclosed);
            r.PutText(9 - static_cast<int>(std::strlen(number)), number);
        }
        if (o.disclosedRemaining != 0) {
            std::snprintf(number, sizeof number, "%d", o.disclosedRemaining);
            r.PutText(20 - static_cast<int>(std::strlen(number)), number);
        }
        r.PutText(log ? 26 : 30, remarks);
        if (log) {
            r.PutText(53, activity);
            // For activities 3 and 4 the line also tells who acted: a fixed text when bit 0x40 of
            // the activity flags is set, otherwise the modifying user's number.
            if (o.activity == 3 || o.activity == 4)
                r.PutText(65, (o.activityFlags & 0x40) ? CReport::LoadText(61863) : std::to_string(o.modifiedBy));
        }
        r.PutLine();
    }
    // Data and note lines.
    std::snprintf(number, sizeof number, "%4d", branch);
    const std::string branchText = number;
    std::snprintf(number, sizeof number, "%4d", o.userId);
    const std::string dealerText = number;
    // Blanked as the page headings show it: a control byte of the host's never cuts a data line.
    const std::string member = ReportText(r.Page().strMemberId.data(), r.Page().strMemberId.size());
    // Zero becomes an empty field here, unlike the quantity and balance, which are written even
    // when zero.
    auto text = [](int32_t v) { return v != 0 ? std::to_string(v) : std::string(); };
    char trigger[32] = {};
    if (o.trigger != 0) r.FormatAmount(o.trigger < 0 ? -o.trigger : o.trigger, trigger, sizeof trigger);
    // Whole days from entry to the good-till time, both in seconds; the division drops a part day.
    // A difference of 260000 seconds gives 3, and an order without a good-till time gives 0.
    const int days = o.goodTill != 0 ? (o.goodTill - o.entryTime) / 86400 : 0;
    // Builds one line for either file. The shift moves everything after the order number to the
    // left, because the note file carries a shorter order number; the five leading fields and the
    // first four commas keep their columns.
    auto line = [&](const std::string& orderText, int shift) {
        std::vector<std::pair<int, std::string>> fields = {
            {0, member}, {6, branchText}, {11, dealerText}, {17, market.substr(0, 7)}, {25, orderText}};
        std::vector<std::pair<int, std::string>> rest;
        std::vector<int> after;
        int end = 0;
        if (log) {
            // The log and the open orders have separate column tables. Field starts, comma columns
            // and the line's end belong together, so moving a field means changing its comma in
            // the matching list as well.
            rest = {{42, side}, {44, o.symbol}, {55, o.series}, {58, std::to_string(o.quantity)}, {68, text(o.disclosed)},
                    {78, text(o.minFill)}, {88, priceText}, {98, trigger}, {108, client}, {114, o.account},
                    {123, std::to_string(o.balance)}, {133, terms}, {142, std::to_string(days)},
                    {149, CMWord(o.participant)}, {162, clock}, {171, activity}};
            after = {41, 43, 54, 57, 67, 77, 87, 97, 107, 111, 122, 132, 141, 148, 161, 170};
            end = 181;
        } else {
            rest = {{41, side}, {43, o.symbol}, {54, o.series}, {57, std::to_string(o.quantity)}, {67, text(o.disclosed)},
                    {77, text(o.minFill)}, {87, priceText}, {97, trigger}, {107, client}, {111, o.account},
                    {122, std::to_string(o.balance)}, {134, terms}, {141, std::to_string(days)}, {148, o.participant},
                    {161, clock}};
            after = {40, 42, 53, 56, 66, 76, 86, 96, 106, 110, 121, 131, 140, 147, 160};
            end = 169;
        }
        for (const auto& [at, value] : rest) fields.push_back({at - shift, value});
        std::vector<int> commas = {5, 10, 16, 24};
        for (int c : after) commas.push_back(c - shift);
        return FixedDataLine(fields, commas, end - shift);
    };
    if (r.m_DataFile.IsOpen()) CReport::WriteLine(r.m_DataFile, line(order, 0));
    // The order text is at least 16 characters wide from its format, so taking 13 characters from
    // index 2 cannot throw. The shift of 2 goes with this shorter text.
    if (r.m_NoteFile.IsOpen()) CReport::WriteLine(r.m_NoteFile, line(std::string(order).substr(2, 13), 2));
}

// Joins the names of the set bits with commas in a fixed order, whatever the order of the bits:
// 0x23 gives "AON,SL,MF". That longest result has 9 characters, so the cut to 13 leaves it whole.
// No bit set gives an empty text.
std::string CCMReport::FormatOrderTerms(int flags) {
    std::string out;
    auto add = [&](const char* text) { out += (out.empty() ? "" : ",") + std::string(text); };
    if (flags & 0x02) add("AON");
    if (flags & 0x20) add("SL");
    if (flags & 0x01) add("MF");
    return out.substr(0, 13);
}

// Prints one record of open orders. The page state and the running totals outlive the call, so a
// group may continue from one record into the next. At each break the old group's totals are
// printed before the new keys are stored, since WriteTotalsLine takes its labels from the stored
// ones.
void CCMReport::FormatOpenOrders(uint8_t* message) {
    PAGE& page = m_Page;
    const int16_t branch = static_cast<int16_t>(ReadBE16(message + 42));
    const std::string branchName = CMField(message + 44, 25);
    const int count = EntryCount(message, kCMOrderEntry);
    for (int i = 0; i < count; ++i) {
        const OrderEntry o = ReadOrder(message + kRecordEntries + kCMOrderEntry * static_cast<size_t>(i));
        bool symbolPrinted = false;
        // A branch id of zero means that no order has been printed yet, so there is no earlier
        // group to close.
        if (page.nUserType == 4 && page.nBranchId != 0) {
            if (branch == page.nBranchId && o.userId != page.nUserId) {
                PrintPair(0);
                // Remembers that the symbol's totals have just been printed and zeroed. Without
                // it, a symbol change on the same order would print them a second time as zeros.
                symbolPrinted = true;
                page.nUserId = o.userId;
                // With fewer than eight lines left a page break is requested instead of the branch
                // and dealer lines. The new ids are stored first, so either way works with the new
                // group.
                if (m_nLinesPerPage < page.nLine + 8) NewPageIfFull(message, 8);
                else WriteBranchDealerLines();
            } else if (branch != page.nBranchId) {
                if (PairHasQuantity(0)) PrintPair(0);
                symbolPrinted = true;
                NewPageIfFull(message, 4);
                PrintPair(6);
                page.nBranchId = branch;
                page.nUserId = o.userId;
                if (m_nLinesPerPage < page.nLine + 8) NewPageIfFull(message, 8);
                else WriteBranchDealerLines();
            }
        }
        // The account's totals go out while strLastAccount still names the old account. PrintPair
        // zeroes them, which is why the dealer and symbol breaks below first ask
        // PairHasQuantity(2).
        if (page.nUserType == 5 && !page.strLastAccount.empty() && page.strLastAccount != o.account) PrintPair(2);
        if (page.nUserType == 5 && page.nUserId != 0 && o.userId != page.nUserId) {
            if (PairHasQuantity(2)) PrintPair(2);
            if (PairHasQuantity(0)) PrintPair(0);
            PrintPair(4);
            page.nUserId = o.userId;
            WriteBranchDealerLines();
        }
        // The first symbol is not a change: it gets its symbol line, but there are no totals to
        // close before it.
        const bool symbolChanged = !page.strLastSymbol.empty() &&
                                   (page.strLastSymbol != o.symbol || page.strLastSeries != o.series);
        if (page.strLastSymbol.empty() || symbolChanged) {
            if (symbolChanged) {
                if (page.nUserType == 5 && PairHasQuantity(2)) PrintPair(2);
                if (!symbolPrinted && (page.nUserType == 4 || page.nUserType == 5)) PrintPair(0);
                NewPageIfFull(message, 6);
            }
            WriteSymbolLine(o.symbol, o.series);
        }
        MarketBreak(message, o.marketType, symbolChanged, true);
        NewPageIfFull(message, 0);
        // Comes after the breaks, so the order counts towards its own group and not the one just
        // closed. A quantity of 500 at a price of 2505 adds a value of 12525.00.
        Accumulate(o.buySell == 1, o.quantity, static_cast<double>(o.quantity) * o.price / 100.0);
        WriteOrderLines(*this, message, o, branch, false);
        // These keys are stored last because the breaks of the next order, or of the next record,
        // compare with them and print their totals under them.
        page.strLastAccount = o.account;
        page.nBranchId = branch;
        page.strBranchName = branchName;
        page.nLastMarketType = o.marketType;
        page.nUserId = o.userId;
    }
}

// Prints one record of the order log. It uses the same symbol and market headings as the open
// orders but accumulates nothing, so its breaks write headings and blank lines without totals.
void CCMReport::FormatOrderLog(uint8_t* message) {
    PAGE& page = m_Page;
    const int16_t branch = static_cast<int16_t>(ReadBE16(message + 42));
    const int count = EntryCount(message, kCMOrderEntry);
    for (int i = 0; i < count; ++i) {
        const OrderEntry o = ReadOrder(message + kRecordEntries + kCMOrderEntry * static_cast<size_t>(i));
        if (branch != page.nBranchId || o.userId != page.nUserId) {
            page.nBranchId = branch;
            page.nUserId = o.userId;
            WriteBlankLine();
            WriteBranchDealerLines();
        }
        const bool symbolChanged = !page.strLastSymbol.empty() &&
                                   (page.strLastSymbol != o.symbol || page.strLastSeries != o.series);
        if (page.strLastSymbol.empty() || symbolChanged) {
            if (symbolChanged) {
                WriteBlankLine();
                NewPageIfFull(message, 6);
            }
            WriteSymbolLine(o.symbol, o.series);
        }
        NewPageIfFull(message, 0);
        MarketBreak(message, o.marketType, symbolChanged, false);
        // Asks for four lines at once, since WriteOrderLines writes the log's two or three report
        // lines without a page check between them.
        NewPageIfFull(message, 4);
        WriteOrderLines(*this, message, o, branch, true);
        page.nLastMarketType = o.marketType;
    }
}

int CCMReport::EntryCount(const uint8_t* message, size_t entrySize) {
    return EntryCount(message, 70, kRecordEntries, entrySize, static_cast<int>(kMaxEntries));
}

// Limits the count the record claims to the whole entries its length can hold and to most; this is
// what keeps the entry readers within the stated length. With length 300, entries from 72 and 76
// bytes each, (300 - 72) / 76 = 3, so a claim of 5 is logged and read as 3. A negative claim gives
// 0.
int CCMReport::EntryCount(const uint8_t* message, size_t countAt, size_t entriesAt, size_t entrySize, int most) {
    const int16_t length = HostField16(message, 38);
    const int16_t claimed = static_cast<int16_t>(ReadBE16(message + countAt));
    // The comparison is made in signed arithmetic before the cast to size_t. A negative or too
    // short length therefore gives 0 rather than wrapping to a huge number.
    const int held = length > static_cast<int>(entriesAt)
                         ? static_cast<int>((static_cast<size_t>(length) - entriesAt) / entrySize)
                         : 0;
    const int count = std::clamp<int>(claimed, 0, std::min(held, most));
    if (claimed != count)
        CUtility::LogApplicationError("CM report record " + std::to_string(HostField16(message, 10)) + " claims " +
                                      std::to_string(claimed) + " entries, " + std::to_string(count) + " read");
    return count;
}

// Compares first words, so trailing padding on either side makes no difference. The report lines
// use it to leave out the member's own code.
bool CCMReport::DiffersFromMember(const std::string& text) const { return CMWord(text) != CMWord(m_Page.strMemberId); }

std::string CCMReport::MarketText(int type) const {
    char text[32] = {};
    GetMarketTypeText(text, sizeof text, type);
    return text;
}

void CCMReport::WriteMarketLine(int type) {
    ResetLine();
    PutText(0, MarketText(type));
    PutLine();
}

// Stores the symbol and series as well as printing them. Totals of the previous symbol must be
// printed before this call, or they would carry the new symbol's name.
void CCMReport::WriteSymbolLine(const std::string& symbol, const std::string& series) {
    m_Page.strLastSymbol = symbol;
    m_Page.strLastSeries = series;
    ResetLine();
    PutText(0, CMWord(symbol) + " " + series);
    PutLine();
}

// Writes the market heading when it is due. A last type of zero means none has been written yet. A
// symbol change repeats the heading even for the same type, but the blank line before it comes
// only when the type itself differs. After the first heading the type is not stored here; the
// caller does that once the entry is printed.
void CCMReport::MarketBreak(uint8_t* message, int16_t type, bool symbolChanged, bool blankAfterChange) {
    if (m_Page.nLastMarketType == 0) {
        m_Page.nLastMarketType = type;
        WriteMarketLine(type);
        WriteBlankLine();
    } else if (m_Page.nLastMarketType != type || symbolChanged) {
        if (m_Page.nLastMarketType != type) WriteBlankLine();
        NewPageIfFull(message, 6);
        WriteMarketLine(type);
        if (blankAfterChange) WriteBlankLine();
    }
}

// Adds one deal to each running total its user type keeps. Even indexes hold buys and the next odd
// one sells: 0 symbol, 2 account, 4 dealer, 6 branch, 10 overall. Slot 0 is the quantity and slot
// 1 the value. User type 4 keeps no account or dealer totals, and types other than 4 and 5 keep
// none.
void CCMReport::Accumulate(bool buy, double quantity, double value) {
    const int side = buy ? 0 : 1;
    auto add = [&](int kind) {
        Pair(kind + side)[0] += quantity;
        Pair(kind + side)[1] += value;
    };
    if (m_Page.nUserType == 4) {
        for (int kind : {0, 6, 10}) add(kind);
    } else if (m_Page.nUserType == 5) {
        for (int kind : {0, 2, 4, 6, 10}) add(kind);
    }
}

// Prints one totals line; the index picks both the labels and the key text from the page state, so
// the state must still describe the group being closed. It leaves the totals themselves untouched;
// zeroing them is up to the caller.
void CCMReport::WriteTotalsLine(int index, double quantity, double value) {
    struct KIND {
        UINT quantityLabel, valueLabel;
        bool before, after;
    };
    // The position in the table is the totals index, so the empty entries at 8 and 9 must stay to
    // keep 10 and 11 in place. The flags put a blank line before a buy line and after a sell line.
    // The overall pair needs none before it, as the branch pair ends with one.
    static const KIND kKinds[12] = {
        {61842, 61843, true, false}, {61844, 61845, false, true}, {61846, 61847, true, false},
        {61848, 61849, false, true}, {61850, 61851, true, false}, {61852, 61853, false, true},
        {61854, 61855, true, false}, {61856, 61857, false, true}, {}, {},
        {0, 61859, false, false},    {0, 61861, false, true}};
    if (index < 0 || index > 11 || index == 8 || index == 9) return;
    const KIND& k = kKinds[index];
    if (k.before) WriteBlankLine();
    ResetLine();
    std::string key;
    switch (index) {
    case 0: case 1: key = CMWord(m_Page.strLastSymbol) + " " + m_Page.strLastSeries; break;
    case 2: case 3: key = m_Page.strLastAccount; break;
    case 4: case 5: {
        char user[16];
        // With precision 0 the value 0 prints no digit, so a user id of zero gives five spaces
        // rather than "0".
        std::snprintf(user, sizeof user, "%5.0d", m_Page.nUserId);
        key = user;
        break;
    }
    case 6: case 7: key = m_Page.strBranchName; break;
    case 10: key = LoadText(61858); break;
    case 11: key = LoadText(61860); break;
    default: break;
    }
    PutText(0, key);
    if (k.quantityLabel != 0) PutText(27, LoadText(k.quantityLabel));
    char number[32];
    std::snprintf(number, sizeof number, "%9.0f", quantity);
    // The quantity column is nine digits wide; a larger total is shown as "***" so that it does
    // not run into the value label at column 51.
    PutText(40, quantity > 999999999.0 ? "***" : number);
    PutText(51, LoadText(k.valueLabel));
    std::snprintf(number, sizeof number, "%10.2f", value);
    PutText(68, number);
    PutLine();
    if (k.after) WriteBlankLine();
}

// Prints the buy line and the sell line of a group, then zeroes both so that the next group starts
// afresh. buyKind must be the even index of the pair.
void CCMReport::PrintPair(int buyKind) {
    for (int kind : {buyKind, buyKind + 1}) {
        WriteTotalsLine(kind, Pair(kind)[0], Pair(kind)[1]);
        Pair(kind)[0] = Pair(kind)[1] = 0;
    }
}

void CCMReport::WriteGrossTotal(double bought, double sold) {
    WriteBlankLine();
    char value[32];
    std::snprintf(value, sizeof value, "%9.2f", bought + sold);
    ResetLine();
    PutText(0, LoadText(61879));
    PutText(60, value);
    PutLine();
    WriteBlankLine();
}

// Prints one record of trades, with the page state carried over between records as for the open
// orders. Per trade the order is: close the groups that ended, write the new headings, add to the
// totals, then write the report, data and note lines.
void CCMReport::FormatTrades(uint8_t* message) {
    PAGE& page = m_Page;
    const int16_t branch = static_cast<int16_t>(ReadBE16(message + 42));
    const std::string branchName = CMField(message + 44, 25);
    const int count = EntryCount(message, kTradeEntry);
    for (int i = 0; i < count; ++i) {
        const TradeEntry t = ReadTrade(message + kRecordEntries + kTradeEntry * static_cast<size_t>(i));
        // Skipped before any break is looked at, so such a trade neither closes a group nor
        // changes the stored keys.
        if (t.state == 7) continue;
        // Breaks by branch and dealer.
        if (page.nUserType == 4 && page.nBranchId != 0) {
            if (branch == page.nBranchId && t.userId != page.nUserId) {
                // The id can be stored before the totals here because the symbol's totals are
                // labelled by symbol and series, not by user.
                page.nUserId = t.userId;
                PrintPair(0);
                WriteBranchDealerLines();
            } else if (branch != page.nBranchId) {
                PrintPair(0);
                PrintPair(6);
                page.nBranchId = branch;
                page.nUserId = t.userId;
                WriteBranchDealerLines();
            }
        } else if (page.nUserType == 5 && page.nUserId != 0 && t.userId != page.nUserId) {
            if (PairHasQuantity(2)) PrintPair(2);
            if (PairHasQuantity(0)) PrintPair(0);
            PrintPair(4);
            page.nUserId = t.userId;
            WriteBranchDealerLines();
        }
        // Symbol.
        const bool symbolChanged = !page.strLastSymbol.empty() &&
                                   (page.strLastSymbol != t.symbol || page.strLastSeries != t.series);
        if (page.strLastSymbol.empty() || symbolChanged) {
            if (symbolChanged) {
                if (page.nUserType == 5 && PairHasQuantity(2)) PrintPair(2);
                if (page.nUserType == 4 || page.nUserType == 5) PrintPair(0);
                NewPageIfFull(message, 6);
            }
            WriteSymbolLine(t.symbol, t.series);
        }
        // Market type: the market line after a change (no blank line after it).
        MarketBreak(message, t.marketType, symbolChanged, false);
        NewPageIfFull(message, 4);
        // Must run before Accumulate, otherwise the first trade of the new account would be added
        // to the old account's totals.
        if (page.nUserType == 5 && !page.strLastAccount.empty() && page.strLastAccount != t.account) PrintPair(2);
        // Formed in double: 50000 shares at a price of 250000 would already overflow a 32-bit
        // product.
        const double value = static_cast<double>(t.quantity) * t.price / 100.0;
        if (t.state == 2) Accumulate(t.buySell == 1, t.quantity, value);
        // Line 1.
        char side[4] = {};
        GetSideText(side, sizeof side, t.buySell);
        char order[32];
        std::snprintf(order, sizeof order, "%16.0f", t.orderNumber);
        char trade[32];
        // Precision 2 gives at least two digits, so trade number 7 prints as "07", right-aligned
        // in 16 columns.
        std::snprintf(trade, sizeof trade, "%16.2d", t.tradeNumber);
        char quantity[32];
        std::snprintf(quantity, sizeof quantity, "%9d", t.quantity);
        char price[32] = {};
        FormatAmount(t.price, price, sizeof price);
        char valueText[32];
        std::snprintf(valueText, sizeof valueText, "%10.2f", value);
        char date[16] = {};
        char clock[16] = {};
        CUtility::FormatDateTimeText(t.time, date, clock, TRUE);
        const std::string time = std::string(clock).substr(0, 5);
        ResetLine();
        PutText(0, side);
        PutText(4, order);
        PutText(21, trade);
        PutText(46 - 9, RightIn(quantity, 9));
        PutText(56 - static_cast<int>(std::strlen(price)), price);
        PutText(61, valueText);
        PutText(73, time);
        PutLine();
        // Line 2.
        char activity[8] = {};
        GetTradeActionText(activity, sizeof activity, t.state);
        const bool participant = DiffersFromMember(t.participant);
        ResetLine();
        if (DiffersFromMember(t.account)) PutText(0, t.account);
        if (participant) PutText(11, t.participant);
        PutText(25, activity);
        // The line is composed first and put out only for another participant's trade or for
        // states 5 and 6.
        if (participant || t.state == 5 || t.state == 6) PutLine();
        // Data and note lines.
        char number[16];
        std::snprintf(number, sizeof number, "%4d", branch);
        const std::string branchText = number;
        std::snprintf(number, sizeof number, "%4d", t.userId);
        const std::string dealerText = number;
        const std::string market = MarketText(t.marketType).substr(0, 7);
        const std::string member = ReportText(page.strMemberId.data(), page.strMemberId.size());
        // The data lines take the report line's texts of the numbers.
        const std::string tradeDate = date;
        // The comma columns must match the field starts in the lambda below. Here the trade number
        // comes before the order number, and both files share the same columns: the note file's
        // shorter order number needs no shift.
        const std::vector<int> commas = {5, 10, 16, 24, 41, 58, 60, 71, 74, 84, 94, 108, 119, 132, 138, 150};
        auto line = [&](const std::string& orderText, const std::string& dateText) {
            return FixedDataLine({{0, member}, {6, branchText}, {11, dealerText}, {17, market},
                             {25, trade}, {42, orderText}, {59, side},
                             {61, t.symbol}, {72, t.series}, {75, quantity}, {85, price}, {95, valueText},
                             {109, t.account}, {120, t.participant}, {133, time}, {139, dateText},
                             {151, activity}},
                            commas, 152);
        };
        if (m_DataFile.IsOpen()) WriteLine(m_DataFile, line(order, tradeDate));
        // The note line shortens the date to its first seven characters plus its last two, so an
        // 11-character text such as "05 MAR 2003" becomes "05 MAR 03". The size test keeps size()
        // - 2 from wrapping on a shorter text, which would make substr throw.
        if (m_NoteFile.IsOpen())
            WriteLine(m_NoteFile, line(std::string(order).substr(2, 13),
                                       tradeDate.substr(0, 7) + (tradeDate.size() >= 2 ? tradeDate.substr(tradeDate.size() - 2) : "")));
        NewPageIfFull(message, 0);
        page.strLastAccount = t.account;
        page.nBranchId = branch;
        page.strBranchName = branchName;
        page.nLastMarketType = t.marketType;
        page.nUserId = t.userId;
    }
}

// Closes the section for the two record codes 1821 and 1827 and does nothing for others. It prints
// the totals still open after the last entry, since the formatters close a group only when a later
// entry differs.
void CCMReport::CloseOrderSection(uint8_t* message) {
    PAGE& page = m_Page;
    const int16_t code = HostField16(message, 10);
    if (code != 1821 && code != 1827) return;
    // Starts a new page once the line count has passed the page length. The count returns to 1
    // even without an output, so the paging goes on the same way.
    auto formFeed = [&] {
        if (m_nLinesPerPage < page.nLine) {
            if (page.output != nullptr) WriteLine(*page.output, "\f");
            page.nLine = 1;
        }
    };
    formFeed();
    if (page.nUserType == 4) {
        for (int kind : {0, 1, 6, 7, 10, 11}) {
            WriteTotalsLine(kind, Pair(kind)[0], Pair(kind)[1]);
            // The overall values are kept here because the gross total below still adds them; only
            // the quantities are cleared.
            if (kind >= 10) Pair(kind)[0] = 0;
            else Pair(kind)[0] = Pair(kind)[1] = 0;
            formFeed();
        }
    } else if (page.nUserType == 5) {
        // User type 5 gets no overall lines here, although Accumulate keeps those totals for it;
        // they reach the report through the gross total of code 1827.
        for (int kind : {2, 3, 0, 1, 4, 5, 6, 7}) {
            WriteTotalsLine(kind, Pair(kind)[0], Pair(kind)[1]);
            Pair(kind)[0] = Pair(kind)[1] = 0;
            formFeed();
        }
    }
    if (code == 1827) {
        formFeed();
        WriteGrossTotal(Pair(10)[1], Pair(11)[1]);
        // Cleared only after the gross total has been written, so that a following section starts
        // from zero.
        for (int kind : {10, 11}) Pair(kind)[0] = Pair(kind)[1] = 0;
    }
}
