// The derivatives report's order sections: the order record's entries read into locals (the
// message stays as the host sent it, so a record replayed twice reads the same), the lines the
// open orders, order log and spread order log share, and the open orders section.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "reports/foreport.h"

namespace {

// Counted from the start of the message, the 40-byte header included. The entry count lies just
// before it, at 70, and the record's branch number and name at 42 and 44.
constexpr size_t kEntriesAt = 72;

// The format must take exactly one double. The result is cut at 63 characters by the local buffer.
std::string Number(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The format must take its width through "*" and then one int. With a precision of 0, as in
// "%-*.0d", a value of zero prints no digit at all, so the field comes out as blanks.
std::string IntText(const char* format, int width, int32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, format, width, value);
    return text;
}

// The text up to its first blank.
std::string FirstWord(const std::string& text) { return text.substr(0, text.find(' ')); }

}  // namespace

// Reads one entry by fixed offsets and changes nothing in the message, so the heading functions
// can read the same entry again. The caller must have checked that the whole entry lies within the
// record. With spread false the second leg and the price difference keep their defaults.
ReportOrderEntry ReadOrderEntry(const uint8_t* entry, bool spread) {
    ReportOrderEntry e;
    auto i32 = [&](int at) { return static_cast<int32_t>(ReadBE32(entry + at)); };
    auto i16 = [&](int at) { return static_cast<int16_t>(ReadBE16(entry + at)); };
    auto text = [&](int at, size_t width) { return ReportText(reinterpret_cast<const char*>(entry + at), width); };
    // A leg's contract takes 26 bytes from its offset: instrument 6, symbol 10, expiry 4, strike
    // 4, option type 2. Its open/close and cover bytes lie elsewhere in the entry and are read
    // separately.
    auto leg = [&](ReportOrderLeg& l, int at) {
        l.instrument = text(at, 6);
        l.symbol = text(at + 6, 10);
        l.expiry = i32(at + 16);
        l.strike = i32(at + 20);
        l.optionType = text(at + 24, 2);
    };
    leg(e.leg[0], 0);
    e.bookType = i16(28);
    // The order number travels as the eight bytes of a double in big-endian order. The bytes are
    // put in host order as an integer and then copied bit for bit; a cast from the integer would
    // convert its value and give another number.
    const uint64_t bits = ReadBE64(entry + 30);
    std::memcpy(&e.orderNumber, &bits, sizeof e.orderNumber);
    e.volume = i32(38);
    e.balance = i32(42);
    e.disclosed = i32(46);
    e.disclosedRemaining = i32(50);
    e.price = i32(54);
    e.trigger = i32(58);
    e.minFill = i32(62);
    e.goodTill = i32(66);
    e.account = text(70, 10);
    e.remarks = text(80, 24);
    e.leg[0].openClose = entry[104];
    e.leg[0].cover = entry[105];
    e.participant = text(106, 12);
    e.entryTime = i32(118);
    e.userText = text(122, 26);
    e.userId = i32(148);
    e.buySell = i16(152);
    e.activity = i16(154);
    e.proClient = i16(156);
    e.modifiedBy = i32(158);
    e.modifierFlags = entry[162];
    // Both bytes stay as sent and are not joined into a 16-bit value, since the tests elsewhere
    // pick bits from the first or the second byte by itself.
    e.terms[0] = entry[164];
    e.terms[1] = entry[165];
    // The second leg starts at 166, after the fields both kinds of entry share, and its open/close
    // and cover bytes follow the price difference.
    if (spread) {
        leg(e.leg[1], 166);
        e.priceDifference = i32(194);
        e.leg[1].openClose = entry[198];
        e.leg[1].cover = entry[199];
    }
    return e;
}

std::string ReportOrderLeg::ExpiryText() const { return CReport::DateText(expiry); }

// The strike is held in hundredths: 250000 gives "2500.00". A strike of -1 means there is none and
// gives "-0.01", the text PutContract and the data lines compare with to leave the strike out, so
// a change of this format must be made there too.
std::string ReportOrderLeg::StrikeText() const {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(strike) / 100.0);
    CUtility::TrimRight(text);
    return text;
}

// Takes either letter case. Another byte gives an empty text, which callers show as "NONE" on the
// page and as a blank field in the data line.
std::string ReportOrderLeg::OpenCloseText() const {
    if (openClose == 'O' || openClose == 'o') return "OPEN";
    if (openClose == 'C' || openClose == 'c') return "CLOSE";
    return "";
}

// Just the capital 'V' means covered; another byte, zero included, reads as uncovered.
std::string ReportOrderLeg::CoverText() const { return cover == 'V' ? "COVERED" : "UNCOVERED"; }

// ---- the data line: fields at fixed positions, each followed by "," ----

void ReportDataLine::Field(const std::string& text, size_t width) {
    // The position moves by the width and not by the text's length, so a short text is followed by
    // blanks up to its comma. In a longer one the comma lands on the character at the width:
    // "AUCTION MARKET" in 7 becomes "AUCTION,". The rest stays in the buffer until later fields
    // are put over it.
    Put(text);
    m_nAt += width;
    Put(",");
    ++m_nAt;
}

// Skips the field and its comma alike, so the fields after it keep their positions but one comma
// is missing from the line. Nothing is put here; the gap is filled with blanks when a later field
// makes the buffer grow.
void ReportDataLine::Blank(size_t width) { m_nAt += width + 1; }

// The field is as wide as its text, so the positions of the fields after it depend on this text's
// length.
void ReportDataLine::Own(const std::string& text) { Field(text, text.size()); }

// Ends the line without a comma. The line is cut at the end of this text, which drops whatever an
// overlong earlier field left beyond it.
std::string ReportDataLine::Last(const std::string& text) {
    Put(text);
    m_nAt += text.size();
    return m_Buffer.substr(0, m_nAt) + "\n";
}

// Grows the buffer with blanks up to the end of the text, then overwrites in place. It leaves the
// position alone; the callers move it.
void ReportDataLine::Put(const std::string& text) {
    if (m_Buffer.size() < m_nAt + text.size()) m_Buffer.resize(m_nAt + text.size(), ' ');
    m_Buffer.replace(m_nAt, text.size(), text);
}

// ---- texts of an entry ----

std::string CFOReport::QuantityText(int32_t quantity) {
    char text[32] = {};
    CUtility::FormatAmountInt(quantity, text);
    return text;
}

std::string CFOReport::PriceText(int32_t price) const {
    char text[32] = {};
    FormatAmount(price, text, sizeof text);
    return text;
}

std::string CFOReport::MarketTypeText(int bookType) const {
    char text[32] = {};
    GetMarketTypeText(text, sizeof text, bookType);
    return text;
}

// Gives exactly 7 characters, the width of the data line's field. "AUCTION MARKET" is cut to
// "AUCTION", while a text such as "ODD LOT" becomes "ODD" and four blanks, because everything from
// the first blank on is blanked.
std::string CFOReport::MarketTypeWord(int bookType) const {
    std::string word = MarketTypeText(bookType);
    word.resize(7, ' ');
    const size_t blank = word.find(' ');
    if (blank != std::string::npos) word.replace(blank, std::string::npos, 7 - blank, ' ');
    return word;
}

// The order of the tests decides: a zero price in the auction market comes before the two term
// bits, and a term bit wins over a price that is not zero. Callers compare the result with
// PriceText of the same price to learn whether they got a price or a word, which are placed
// differently.
std::string CFOReport::PriceOrTypeText(const ReportOrderEntry& e) const {
    if (e.price == 0 && MarketTypeText(e.bookType) == "AUCTION MARKET") return LoadText(61572);
    if ((e.terms[0] & 0x80) != 0) return LoadText(61571);
    if ((e.terms[0] & 0x40) != 0) return LoadText(61839);
    return PriceText(e.price);
}

// Both factors become doubles before the multiplication, as a 32-bit product could overflow: a
// balance of 50000 at 250000 is 12500000000 before the division. A balance of 50 at 12550 gives
// 6275.00.
std::string CFOReport::BalanceValueText(const ReportOrderEntry& e) {
    return Number("%10.2f", static_cast<double>(e.balance) * static_cast<double>(e.price) / 100.0);
}

// Line 2 of an order begins with its participant and account (where they are not the member's
// own) around the pro/client text.
void CFOReport::StartPartyLine(const ReportOrderEntry& e, const std::string& proClient) {
    // The line is left open: the caller adds its own columns after this and writes it. The
    // participant has columns 0 to 13, the pro/client text starts at 14 and the account at 19.
    ResetLine();
    if (DiffersFromMember(e.participant)) PutText(0, e.participant);
    PutText(14, proClient);
    if (DiffersFromMember(e.account)) PutText(19, e.account);
}

// A zero price outside the two excluded cases still shows its value, as 0.00. An order with a
// price shows it even when its market bit is set.
bool CFOReport::ShowsBalanceValue(const ReportOrderEntry& e) const {
    if ((e.terms[0] & 0x80) != 0) return false;
    return e.price != 0 || ((e.terms[0] & 0x40) == 0 && MarketTypeText(e.bookType) != "AUCTION MARKET");
}

// One text at most, the first that applies: bits 0x04, 0x08 and 0x02 in that order, then the
// good-till date. The order log tests the same three bits together as 0x0E to choose the column,
// so a new bit here belongs in that mask as well.
std::string CFOReport::DurationText(const ReportOrderEntry& e) {
    if ((e.terms[0] & 0x04) != 0) return LoadText(61840);
    if ((e.terms[0] & 0x08) != 0) return LoadText(61613);
    if ((e.terms[0] & 0x02) != 0) return LoadText(61841);
    if (e.goodTill != 0) return DateText(e.goodTill);
    return "";
}

// The formatter fills the date and the clock together; the date is dropped.
std::string CFOReport::EntryTimeText(int32_t time) {
    char date[16] = {};
    char clock[16] = {};
    CUtility::FormatDateTimeText(time, date, clock, TRUE);
    return clock;
}

// Comparing first words keeps trailing blanks from counting as a difference. A blank text does
// differ from a member id that is not blank, and the caller then places blanks.
bool CFOReport::DiffersFromMember(const std::string& text) const {
    return FirstWord(text) != FirstWord(Page().strMemberId);
}

// The buffer must hold 14 characters, the 13 the text is cut to and its terminator; the callers
// pass 16. With all three terms the text is for example "AON,SL,MF", 9 characters.
void CFOReport::GetOrderTermsText(char* out, const uint8_t terms[2]) {
    std::string text;
    auto add = [&](UINT id) {
        if (!text.empty()) text += ",";
        text += LoadText(id);
    };
    if ((terms[0] & 0x01) != 0) add(61581);
    // Bit 0x10 merely selects between the two texts; without 0x20 it shows nothing.
    if ((terms[0] & 0x20) != 0) add((terms[0] & 0x10) != 0 ? 61937 : 61862);
    if ((terms[1] & 0x80) != 0) add(61583);
    text.resize(std::min<size_t>(text.size(), 13));
    std::memcpy(out, text.c_str(), text.size() + 1);
}

// ---- headings and breaks ----

void CFOReport::WriteBranchDealerHeading() {
    // Writes three lines: branch, dealer and an empty one. Both numbers come from the page state,
    // so callers must store the new branch and dealer there before the call. A number of zero
    // shows as blanks.
    REPORT_PAGE_STATE& page = Page();
    ResetLine();
    PutText(0, LoadText(61833));
    PutText(12, IntText("%-*.0d", 3, page.nBranchId));
    WriteCurrentLine();
    ResetLine();
    PutText(0, LoadText(61834));
    PutText(12, IntText("%-*.0d", 5, page.lUserId));
    WriteCurrentLine();
    ResetLine();
    WriteCurrentLine();
}

// Takes one line of the page and leaves an empty current line behind. The expiry, strike and
// option type sit at fixed columns, so a contract without a strike or option type just leaves
// those columns blank.
void CFOReport::PutContract(const ReportOrderLeg& leg) {
    ResetLine();
    PutText(0, leg.instrument);
    PutText(7, leg.symbol);
    PutText(19, leg.ExpiryText());
    // "-0.01" is the text of strike -1, which stands for no strike. "XX" plays the same part for
    // the option type.
    if (leg.StrikeText() != "-0.01") PutText(32, leg.StrikeText());
    if (leg.optionType != "XX") PutText(44, leg.optionType);
    WriteCurrentLine();
    ResetLine();
}

// Reads the entry again from the message and does not check the index, which must be below the
// count OrderEntryCount returned. One line is written whichever way the code falls, the contract
// or a blank.
void CFOReport::WriteContractHeading(uint8_t* message, int16_t index) {
    const int16_t code = HostCode(message);
    if (code != 1821 && code != 1824) {
        ResetLine();
        WriteCurrentLine();
        return;
    }
    PutContract(ReadOrderEntry(message + kEntriesAt + static_cast<size_t>(index) * kOrderEntrySize, false).leg[0]);
}

// Takes two lines, one a leg, or none when the code is not 1992.
void CFOReport::WriteSpreadContractHeading(uint8_t* message, int16_t index) {
    if (HostCode(message) != 1992) return;
    const ReportOrderEntry e =
        ReadOrderEntry(message + kEntriesAt + static_cast<size_t>(index) * kSpreadOrderEntrySize, true);
    PutContract(e.leg[0]);
    PutContract(e.leg[1]);
}

// The header is already in host order, unlike the big-endian body, so the code is copied without
// swapping bytes.
int16_t CFOReport::HostCode(const uint8_t* message) {
    int16_t code = 0;
    std::memcpy(&code, message + 10, sizeof code);
    return code;
}

// The length counts from the start of the header, as kEntriesAt does. A trade record of length 264
// has room for (264 - 72) / 96 = 2 entries; if it claims 5, the claim is logged and 2 returned. A
// negative count gives 0. The loops over entries rely on this bound to stay inside the record.
int16_t CFOReport::OrderEntryCount(const uint8_t* message, size_t entrySize) {
    int16_t length = 0;
    std::memcpy(&length, message + 38, sizeof length);
    const int16_t count = static_cast<int16_t>(ReadBE16(message + 70));
    // The length is compared first because the subtraction is done in size_t: a length below 72
    // would wrap to a huge number instead of going negative.
    const int room = length > static_cast<int>(kEntriesAt) ? static_cast<int>((length - kEntriesAt) / entrySize) : 0;
    if (count > room) {
        CUtility::LogApplicationError("Report " + std::to_string(HostCode(message)) + " record claims " +
                                      std::to_string(count) + " entries, holds " + std::to_string(room));
        return static_cast<int16_t>(room);
    }
    return count < 0 ? int16_t{0} : count;
}

void CFOReport::PageTest(uint8_t* message, int lines) {
    if (Page().nLine + lines > m_nLinesPerPage) NewPage(message);
}

namespace {

// Fills five of the six texts and leaves the last as it is. The symbol must stay first: an empty
// first text in the page state is how the breaks tell that no contract has been written yet.
void LegKey(const ReportOrderLeg& leg, std::string key[6]) {
    key[0] = leg.symbol;
    key[1] = leg.instrument;
    key[2] = leg.ExpiryText();
    key[3] = leg.StrikeText();
    key[4] = leg.optionType;
}

// Compares just the five texts LegKey fills; the sixth would hold whatever was there before.
bool SameKey(const std::string a[6], const std::string b[6]) {
    for (int i = 0; i < 5; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

// Three outcomes. For the first contract of the section the key is kept, the heading written and
// false returned, since there is nothing to close. The same contract as before returns false and
// writes nothing. Another contract runs newContract, writes the heading and returns true; its key
// is not kept here, the caller does that once the entry is written.
bool CFOReport::OrderContractBreak(uint8_t* message, const ReportOrderEntry& e, int16_t index, bool spread,
                                   const std::function<void()>& newContract) {
    REPORT_PAGE_STATE& page = Page();
    std::string key[2][6];
    LegKey(e.leg[0], key[0]);
    if (spread) LegKey(e.leg[1], key[1]);
    auto heading = [&] {
        if (spread) WriteSpreadContractHeading(message, index);
        else WriteContractHeading(message, index);
    };
    if (page.strLastKey[0][0].empty()) {
        KeepOrderContract(e, spread);
        heading();
        return false;
    }
    // In a spread both legs must match; a change in either one starts a new contract.
    if (SameKey(key[0], page.strLastKey[0]) && (!spread || SameKey(key[1], page.strLastKey[1]))) return false;
    // The callback comes before the heading because it writes the old contract's subtotals, which
    // belong above the new heading, and because its page test must run before the heading is
    // placed.
    newContract();
    heading();
    return true;
}

// Runs after the contract break, so that the market type stands under the contract it applies to.
// It stores the type itself only for the first entry, where 0 means none yet; afterwards the
// caller stores it when the entry is done.
void CFOReport::OrderMarketBreak(uint8_t* message, int16_t bookType, bool newContract, bool blankAfter) {
    REPORT_PAGE_STATE& page = Page();
    if (page.nLastBookType == 0) {
        page.nLastBookType = bookType;
        ResetLine();
        PutText(0, MarketTypeText(bookType));
        WriteCurrentLine();
        WriteBlankLine();
        return;
    }
    const bool otherType = bookType != page.nLastBookType;
    // A new contract repeats the market type even when it has not changed. The blank line above is
    // added just for a change of type.
    if (!otherType && !newContract) return;
    if (otherType) WriteBlankLine();
    // Asks for more than the heading's own line, so the heading is not left alone at the foot of a
    // page.
    PageTest(message, 6);
    ResetLine();
    PutText(0, MarketTypeText(bookType));
    WriteCurrentLine();
    if (blankAfter) WriteBlankLine();
}

// The second leg's key is touched for a spread only. Call it after the entry's breaks, as they
// compare with what is stored here.
void CFOReport::KeepOrderContract(const ReportOrderEntry& e, bool spread) {
    REPORT_PAGE_STATE& page = Page();
    LegKey(e.leg[0], page.strLastKey[0]);
    if (spread) LegKey(e.leg[1], page.strLastKey[1]);
}

// ---- subtotals ----

void CFOReport::WriteSubtotalLine(int kind, uint8_t* message, double quantity, double value) {
    // For a code other than these three a blank line takes the place of each subtotal line, so the
    // pages still move on. The amounts are not looked at, and WriteSubtotalPair clears them all
    // the same.
    const int16_t code = HostCode(message);
    if (code != 1821 && code != 1827 && code != 1993) {
        WriteBlankLine();
        return;
    }
    REPORT_PAGE_STATE& page = Page();
    const bool buy = kind == 0 || kind == 2 || kind == 4 || kind == 6 || kind == 10;
    // The buy line of a group is set off by a blank above it and a sell line by one below, so a
    // pair of kinds 0, 2, 4 or 6 takes four lines. The report totals, 10 and 11, have no blank
    // above and take three.
    if (kind == 0 || kind == 2 || kind == 4 || kind == 6) WriteBlankLine();
    ResetLine();
    // The label names the group that has just ended and is read from the page state, which must
    // still hold the old account, dealer and branch at this point. Kinds 0 and 1, the contract's,
    // have no label.
    switch (kind) {
    case 2:
    case 3: PutText(0, page.strLastAccount.substr(0, 10)); break;
    case 4:
    case 5: PutText(0, IntText("%*.0d", 5, page.lUserId)); break;
    case 6:
    case 7: PutText(0, page.strBranchName.substr(0, 25)); break;
    case 10: PutText(0, "TOTAL                      BUY  QTY:"); break;
    case 11: PutText(0, "TOTAL                      SELL QTY:"); break;
    default: break;
    }
    // Kinds 10 and 11 already carry this text in their label.
    if (kind < 10) PutText(27, buy ? "BUY  QTY:" : "SELL QTY:");
    PutText(51, buy ? "BUY  VALUE:" : "SELL VALUE:");
    // The column has room for nine digits, so 999999999 is the largest quantity shown and anything
    // above it becomes "***".
    PutText(40, quantity > 999999999.0 ? std::string("***") : Number("%9.0f", quantity));
    PutText(64, Number("%10.2f", value));
    WriteCurrentLine();
    if (!buy) WriteBlankLine();
}

// Clears each amount once its line is out; otherwise the next group would start with the sum of
// the last. buyKind must be 0, 2, 4, 6 or 10, as SubtotalIndex gives -1 for an unknown kind and
// the result is used as an index directly.
void CFOReport::WriteSubtotalPair(uint8_t* message, int buyKind) {
    for (int kind : {buyKind, buyKind + 1}) {
        double* pair = Page().dSubtotal[SubtotalIndex(kind)];
        WriteSubtotalLine(kind, message, pair[0], pair[1]);
        pair[0] = pair[1] = 0;
    }
}

// A branch manager's report at a new dealer: the account and contract pairs that hold anything,
// the dealer's pair, the heading. True when the contract pair was written.
bool CFOReport::NewDealerOfBranch(uint8_t* message, int32_t userId) {
    bool contractWritten = false;
    if (PairHasQuantity(2)) WriteSubtotalPair(message, 2);
    if (PairHasQuantity(0)) {
        WriteSubtotalPair(message, 0);
        contractWritten = true;
    }
    // Written even when it holds nothing, and before the new dealer is stored, because its lines
    // print the user id from the page state. The heading that follows needs the new one.
    WriteSubtotalPair(message, 4);
    Page().lUserId = userId;
    WriteBranchDealerHeading();
    // Tells the caller's contract break that the contract pair is already out, so that it is not
    // written again with zeros.
    return contractWritten;
}

// Adds to the pairs a manager's report keeps: contract, branch and report; for a branch manager
// account and dealer as well. A dealer's report keeps none.
void CFOReport::Accumulate(bool buy, double quantity, double value) {
    REPORT_PAGE_STATE& page = Page();
    if (page.nUserType != 4 && page.nUserType != 5) return;
    // These are the buy kinds; a sell goes to the kind above each. A sell for user type 5 is
    // therefore added to kinds 1, 7, 11, 3 and 5.
    std::vector<int> kinds{0, 6, 10};
    if (page.nUserType == 5) kinds.insert(kinds.end(), {2, 4});
    for (int kind : kinds) {
        double* pair = page.dSubtotal[SubtotalIndex(buy ? kind : kind + 1)];
        pair[0] += quantity;
        pair[1] += value;
    }
}

// Looks at the quantities of both sides and not at the values, so a group of orders at a zero
// price still counts as holding something.
bool CFOReport::PairHasQuantity(int buyKind) {
    const REPORT_PAGE_STATE& page = Page();
    return page.dSubtotal[SubtotalIndex(buyKind)][0] != 0 || page.dSubtotal[SubtotalIndex(buyKind + 1)][0] != 0;
}

// The data line's first fields of an order: member, branch, dealer, market type, order number.
ReportDataLine CFOReport::OrderDataLine(int16_t branch, const ReportOrderEntry& e, const std::string& orderNumber) const {
    // With their commas the five fields take 6, 5, 5, 8 and 17 positions, 41 in all, and the
    // caller's fields follow from there.
    ReportDataLine data;
    data.Field(ReportText(Page().strMemberId.data(), Page().strMemberId.size()), 5);
    data.Field(IntText("%*d", 4, branch), 4);
    data.Field(IntText("%*d", 4, e.userId), 4);
    data.Field(MarketTypeWord(e.bookType), 7);
    data.Field(orderNumber, 16);
    return data;
}

// A leg's contract in a data line; no strike or option type leaves its field and "," blank.
void CFOReport::ContractFields(ReportDataLine& data, const ReportOrderLeg& leg) {
    // The contract takes 45 positions with its commas whether or not the strike and option type
    // are present, because Blank moves as far as Field does.
    data.Field(leg.instrument, 6);
    data.Field(leg.symbol, 10);
    data.Field(leg.ExpiryText(), 11);
    if (leg.StrikeText() == "-0.01") data.Blank(11);
    else data.Field(leg.StrikeText(), 11);
    if (leg.optionType == "XX") data.Blank(2);
    else data.Field(leg.optionType, 2);
}

// ---- open orders ----

void CFOReport::FormatOpenOrders(uint8_t* message, int /*flag*/) {
    // For each entry the finished groups are closed first, then come the contract and market-type
    // headings, and only then is the order added to the subtotals and written. Adding it earlier
    // would count it in the group that is being closed. The keys of the entry are stored last, for
    // the tests of the next one.
    REPORT_PAGE_STATE& page = Page();
    const int16_t count = OrderEntryCount(message, kOrderEntrySize);
    // Branch number and name belong to the whole record, so within one record the branch can
    // change at its first entry only.
    const int16_t recordBranch = static_cast<int16_t>(ReadBE16(message + 42));
    const std::string recordBranchName = ReportText(reinterpret_cast<const char*>(message + 44), 25);
    for (int16_t index = 0; index < count; ++index) {
        const ReportOrderEntry e =
            ReadOrderEntry(message + kEntriesAt + static_cast<size_t>(index) * kOrderEntrySize, false);
        ResetLine();
        bool contractWritten = false;
        // Groups: branch and dealer for a corporate manager, dealer and account for a branch manager.
        if (page.nUserType == 4 && page.nBranchId != 0) {
            if (recordBranch != page.nBranchId) {
                if (PairHasQuantity(0)) {
                    WriteSubtotalPair(message, 0);
                    contractWritten = true;
                }
                // Four lines are what the branch's pair takes: a blank, buy, sell and a blank.
                // They are kept on one page.
                const bool fits = page.nLine + 4 <= m_nLinesPerPage;
                if (!fits) NewPage(message);
                // Must come before the new branch name is stored, since the pair's lines print the
                // name in the page state.
                WriteSubtotalPair(message, 6);
                page.nBranchId = recordBranch;
                page.strBranchName = recordBranchName;
                page.lUserId = e.userId;
                // The new branch and dealer are already stored, as the heading prints them from
                // the page state. It is written here only when eight more lines fit.
                if (page.nLine + 8 > m_nLinesPerPage) NewPage(message);
                else WriteBranchDealerHeading();
            } else if (e.userId != page.lUserId) {
                // The contract's subtotals are kept per dealer, so they end with the dealer even
                // if the next order is in the same contract. The flag then keeps the contract
                // break from writing the pair a second time.
                WriteSubtotalPair(message, 0);
                contractWritten = true;
                page.lUserId = e.userId;
                if (page.nLine + 8 > m_nLinesPerPage) NewPage(message);
                else WriteBranchDealerHeading();
            }
        } else if (page.nUserType == 5) {
            // An empty last account means no order has been written yet, so there is nothing to
            // close. A dealer of 0 says the same in the test below.
            if (!page.strLastAccount.empty() && page.strLastAccount != e.account) WriteSubtotalPair(message, 2);
            if (page.lUserId != 0 && e.userId != page.lUserId) contractWritten = NewDealerOfBranch(message, e.userId);
        }
        // What closes the old contract goes from the inner group to the outer: a branch manager's
        // account pair, then the contract pair unless a dealer or branch change has just written
        // it. The page test comes last, so that it sees the line count after the subtotals.
        const bool newContract = OrderContractBreak(message, e, index, false, [&] {
            if (page.nUserType == 5 && PairHasQuantity(2)) WriteSubtotalPair(message, 2);
            if ((page.nUserType == 4 || page.nUserType == 5) && !contractWritten) WriteSubtotalPair(message, 0);
            PageTest(message, 6);
        });
        OrderMarketBreak(message, e.bookType, newContract, true);
        if (page.nLine > m_nLinesPerPage) NewPage(message);

        const bool buy = e.buySell == 1;
        // The subtotals count the full volume of the order, not its balance. A volume of 50 at
        // 12550 adds 50 to the quantity and 6275.00 to the value.
        Accumulate(buy, e.volume, static_cast<double>(e.volume) * static_cast<double>(e.price) / 100.0);

        const ReportOrderLeg& leg = e.leg[0];
        const std::string orderNumber = Number("%16.0f", e.orderNumber);
        char side[4] = {};
        GetSideText(side, sizeof side, e.buySell);
        const std::string openClose = leg.OpenCloseText();
        const std::string priceOrType = PriceOrTypeText(e);
        const bool priced = priceOrType == PriceText(e.price);
        // Line 1.
        ResetLine();
        // Prices and quantities are placed by the column they end at and texts by the column they
        // start at. A price therefore ends at 57, while a word in its place starts at 50.
        PutText(0, orderNumber);
        PutText(16, side);
        PutText(19, openClose.empty() ? "NONE" : openClose);
        PutRight(34, QuantityText(e.volume));
        PutRight(43, QuantityText(e.balance));
        if (priced) PutRight(57, priceOrType);
        else PutText(50, priceOrType);
        if (ShowsBalanceValue(e))
            PutText(58, BalanceValueText(e));
        WriteCurrentLine();
        if (page.nLine > m_nLinesPerPage) NewPage(message);
        // Line 2.
        char proClient[8] = {};
        GetClientTypeText(proClient, sizeof proClient, e.proClient);
        char terms[16] = {};
        GetOrderTermsText(terms, e.terms);
        StartPartyLine(e, proClient);
        PutText(31, leg.CoverText());
        PutText(40, EntryTimeText(e.entryTime));
        PutText(50, terms);
        if (e.minFill != 0) PutRight(64, QuantityText(e.minFill));
        PutText(70, DurationText(e));
        WriteCurrentLine();
        if (page.nLine > m_nLinesPerPage) NewPage(message);
        // Line 3, when it shows something.
        const bool remarks = !FirstWord(e.remarks).empty();
        // One of the four is enough to bring out the line. Remarks count as present when their
        // first character is not a blank.
        if (e.trigger != 0 || e.disclosed != 0 || e.disclosedRemaining != 0 || remarks) {
            ResetLine();
            // The sign of the trigger is dropped, here and in the data line.
            if (e.trigger != 0) PutRight(14, PriceText(std::abs(e.trigger)));
            if (e.disclosed != 0) PutRight(22, QuantityText(e.disclosed));
            if (e.disclosedRemaining != 0) PutRight(33, QuantityText(e.disclosedRemaining));
            if (remarks) PutText(52, e.remarks);
            WriteCurrentLine();
        }
        // The data line.
        if (m_DataFile.IsOpen()) {
            // Written after the page's lines from the same texts. Amounts that are zero and not
            // shown on the page leave an empty field here with its comma, while a missing
            // open/close text leaves out the comma as well.
            ReportDataLine data = OrderDataLine(recordBranch, e, orderNumber);
            data.Own(side);
            ContractFields(data, leg);
            data.Field(QuantityText(e.volume), 9);
            data.Field(e.disclosed != 0 ? QuantityText(e.disclosed) : "", 9);
            data.Field(e.minFill != 0 ? QuantityText(e.minFill) : "", 9);
            data.Field(priceOrType, 9);
            data.Field(e.trigger != 0 ? PriceText(std::abs(e.trigger)) : "", 9);
            data.Own(proClient);
            data.Field(e.account, 10);
            if (openClose.empty()) data.Blank(6);
            else data.Field(openClose, 6);
            data.Field(QuantityText(e.balance), 9);
            data.Field(terms, 8);
            // The whole days from entry to the good-till time, 86400 seconds each, with the
            // remainder dropped: 172800 seconds give 2 and 90000 give 1. An order without a
            // good-till time gets 0.
            data.Field(std::to_string(e.goodTill != 0 ? (e.goodTill - e.entryTime) / 86400 : 0), 6);
            data.Field(e.participant, 12);
            WriteLine(m_DataFile, data.Last(EntryTimeText(e.entryTime)));
        }
        // Kept for the next entry.
        KeepOrderContract(e, false);
        page.strLastAccount = e.account;
        page.lUserId = e.userId;
        page.nBranchId = recordBranch;
        page.strBranchName = recordBranchName;
        page.strUserText = e.userText;
        page.nLastBookType = e.bookType;
    }
}

// ---- trades ----

namespace {

// The last field read, the trade time, lies at 92 and ends the entry.
constexpr size_t kTradeEntrySize = 96;

// Of the leg just the contract is filled. Whether the trade opens or closes and whether it is
// covered comes from the flags byte, so the leg's own texts for these must not be used for a
// trade.
struct ReportTradeEntry {
    ReportOrderLeg leg;
    int16_t bookType = 0;
    int32_t volume = 0;
    int32_t price = 0;
    double orderNumber = 0;
    int32_t userId = 0;
    int16_t buySell = 0;
    std::string account;      // 10
    std::string participant;  // 12
    uint8_t flags = 0;        // as sent: 0x80 open, 0x10 covered
    int16_t status = 0;
    int32_t tradeNumber = 0;
    int32_t tradeTime = 0;
};

ReportTradeEntry ReadTradeEntry(const uint8_t* entry) {
    ReportTradeEntry t;
    auto i32 = [&](int at) { return static_cast<int32_t>(ReadBE32(entry + at)); };
    auto text = [&](int at, size_t width) { return ReportText(reinterpret_cast<const char*>(entry + at), width); };
    t.leg.instrument = text(0, 6);
    t.leg.symbol = text(6, 10);
    t.leg.expiry = i32(16);
    t.leg.strike = i32(20);
    t.leg.optionType = text(24, 2);
    t.bookType = static_cast<int16_t>(ReadBE16(entry + 28));
    t.volume = i32(30);
    t.price = i32(34);
    // Sent as the bits of a double, as in an order entry.
    const uint64_t bits = ReadBE64(entry + 38);
    std::memcpy(&t.orderNumber, &bits, sizeof t.orderNumber);
    t.userId = i32(46);
    t.buySell = static_cast<int16_t>(ReadBE16(entry + 50));
    t.account = text(52, 10);
    t.participant = text(62, 12);
    t.flags = entry[84];
    t.status = static_cast<int16_t>(ReadBE16(entry + 86));
    t.tradeNumber = i32(88);
    t.tradeTime = i32(92);
    return t;
}

}  // namespace

// Unlike the order headings it does not look at the transaction code. The index must be below the
// count of the record.
void CFOReport::WriteTradeContractHeading(uint8_t* message, int16_t index) {
    PutContract(ReadTradeEntry(message + kEntriesAt + static_cast<size_t>(index) * kTradeEntrySize).leg);
}

void CFOReport::FormatTrades(uint8_t* message, int /*flag*/) {
    // Goes through the same steps as the open orders: close the groups that end, write the
    // headings, count, write the lines, keep the keys. The entries are shorter and each trade
    // takes two lines.
    REPORT_PAGE_STATE& page = Page();
    const int16_t count = OrderEntryCount(message, kTradeEntrySize);
    const int16_t recordBranch = static_cast<int16_t>(ReadBE16(message + 42));
    const std::string recordBranchName = ReportText(reinterpret_cast<const char*>(message + 44), 25);
    for (int16_t index = 0; index < count; ++index) {
        const ReportTradeEntry t = ReadTradeEntry(message + kEntriesAt + static_cast<size_t>(index) * kTradeEntrySize);
        // A trade of status 7 leaves no trace.
        if (t.status == 7) continue;
        bool contractWritten = false;
        if (page.nUserType == 4 && page.nBranchId != 0) {
            if (recordBranch == page.nBranchId) {
                if (t.userId != page.lUserId) {
                    page.lUserId = t.userId;
                    WriteSubtotalPair(message, 0);
                    contractWritten = true;
                    WriteBranchDealerHeading();
                }
            } else {
                // From the inner group to the outer: the contract's pair, then the branch's. The
                // branch pair prints the name in the page state, so the new name is stored after
                // it.
                WriteSubtotalPair(message, 0);
                contractWritten = true;
                WriteSubtotalPair(message, 6);
                page.nBranchId = recordBranch;
                page.strBranchName = recordBranchName;
                page.lUserId = t.userId;
                WriteBranchDealerHeading();
            }
        } else if (page.nUserType == 5 && page.lUserId != 0 && t.userId != page.lUserId) {
            contractWritten = NewDealerOfBranch(message, t.userId);
        }
        // The contract.
        std::string key[6];
        LegKey(t.leg, key);
        bool newContract = false;
        if (page.strLastKey[0][0].empty()) {
            for (int i = 0; i < 5; ++i) page.strLastKey[0][i] = key[i];
            WriteTradeContractHeading(message, index);
        } else if (!SameKey(key, page.strLastKey[0])) {
            // The subtotals of the old contract go above the new heading, and the page test
            // follows them so that it counts their lines.
            newContract = true;
            if (page.nUserType == 5 && PairHasQuantity(2)) WriteSubtotalPair(message, 2);
            if ((page.nUserType == 4 || page.nUserType == 5) && !contractWritten) WriteSubtotalPair(message, 0);
            PageTest(message, 6);
            WriteTradeContractHeading(message, index);
        }
        // The market type.
        if (page.nLastBookType == 0) {
            page.nLastBookType = t.bookType;
            ResetLine();
            PutText(0, MarketTypeText(t.bookType));
            WriteCurrentLine();
            WriteBlankLine();
        } else if (t.bookType != page.nLastBookType || newContract) {
            // A change of type gets a blank line above and below the heading. When only the
            // contract changed, the heading is repeated without either.
            const bool otherType = t.bookType != page.nLastBookType;
            if (otherType) WriteBlankLine();
            PageTest(message, 6);
            ResetLine();
            PutText(0, MarketTypeText(t.bookType));
            WriteCurrentLine();
            if (otherType) WriteBlankLine();
        }
        // Taken before the trade's first line, so that its two lines stay on one page.
        PageTest(message, 4);
        if (page.nUserType == 5 && !page.strLastAccount.empty() && page.strLastAccount != t.account)
            WriteSubtotalPair(message, 2);
        // Only trades standing (status 2) are counted.
        const double value = static_cast<double>(t.volume) * static_cast<double>(t.price) / 100.0;
        if (t.status == 2) Accumulate(t.buySell == 1, t.volume, value);
        char side[4] = {};
        GetSideText(side, sizeof side, t.buySell);
        const std::string openClose = (t.flags & 0x80) != 0 ? "OPEN" : "CLOSE";
        const std::string orderNumber = Number("%16.0f", t.orderNumber);
        char tradeNumber[32];
        // At least two digits, right-aligned in eight positions: trade 7 shows as six blanks and
        // "07".
        std::snprintf(tradeNumber, sizeof tradeNumber, "%*.2ld", 8, static_cast<long>(t.tradeNumber));
        char date[16] = {};
        char clock[16] = {};
        CUtility::FormatDateTimeShort(t.tradeTime, date, clock, FALSE);
        char activity[16] = {};
        GetTradeActionText(activity, sizeof activity, t.status);
        const std::string valueText = Number("%10.2f", value);
        // Line 1.
        ResetLine();
        PutText(0, side);
        PutText(4, openClose);
        PutText(10, orderNumber);
        PutText(27, tradeNumber);
        PutRight(44, QuantityText(t.volume));
        PutRight(56, PriceText(t.price));
        PutText(60, valueText);
        PutText(72, clock);
        WriteCurrentLine();
        // Line 2 keeps a carriage return of its own before the line end: CR CR LF on disk, as the
        // files the host's users are used to have it.
        ResetLine();
        if (DiffersFromMember(t.account)) PutText(0, t.account);
        if (DiffersFromMember(t.participant)) PutText(18, t.participant);
        // The page shows the status text for these two statuses alone; the data line ends with it
        // whatever the status.
        if (t.status == 5 || t.status == 6) PutText(31, activity);
        PutText(41, (t.flags & 0x10) != 0 ? "COVERED" : "UNCOVERED");
        if (page.output != nullptr) {
            const std::string line = std::string(page.szLine) + "\r\r\n";
            WriteBytes(*page.output, line.data(), line.size());
        }
        // The line above was not written by WriteCurrentLine, which counts its lines, so it is
        // counted here. It counts even with no output file, which keeps the page breaks in step.
        ++page.nLine;
        if (m_DataFile.IsOpen()) {
            ReportDataLine data;
            data.Field(ReportText(page.strMemberId.data(), page.strMemberId.size()), 5);
            data.Own(IntText("%*d", 4, recordBranch));
            data.Own(IntText("%*d", 4, t.userId));
            // The full text is passed and the comma cuts it after 7 characters. What is left of a
            // text like "AUCTION MARKET" lies under the trade number, which is put over it next.
            data.Field(MarketTypeText(t.bookType), 7);
            data.Own(tradeNumber);
            data.Own(orderNumber);
            data.Field(side, 1);
            data.Field(t.leg.instrument, 6);
            data.Field(t.leg.symbol, 10);
            data.Own(t.leg.ExpiryText());
            // The strike has 12 positions here and 11 in the order sections, so ContractFields
            // cannot stand in for these lines.
            if (t.leg.StrikeText() == "-0.01") data.Blank(12);
            else data.Field(t.leg.StrikeText(), 12);
            if (t.leg.optionType == "XX") data.Blank(2);
            else data.Field(t.leg.optionType, 2);
            // The leading blank is part of the field's 11 positions.
            data.Field(" " + QuantityText(t.volume), 11);
            data.Field(PriceText(t.price), 9);
            data.Field(valueText, 10);
            data.Field(t.account, 10);
            data.Field(t.participant, 12);
            data.Field(openClose, 6);
            data.Own(clock);
            data.Own(date);
            WriteLine(m_DataFile, data.Last(activity));
        }
        if (page.nLine > m_nLinesPerPage) NewPage(message);
        for (int i = 0; i < 5; ++i) page.strLastKey[0][i] = key[i];
        page.strLastAccount = t.account;
        page.nLastBookType = t.bookType;
        page.lUserId = t.userId;
        page.nBranchId = recordBranch;
        page.strBranchName = recordBranchName;
    }
}

// ---- order log and spread order log ----

void CFOReport::FormatOrderLog(uint8_t* message, int /*flag*/) { FormatOrderLogEntries(message, false); }

void CFOReport::FormatSpreadOrderLog(uint8_t* message, int /*flag*/) { FormatOrderLogEntries(message, true); }

void CFOReport::FormatOrderLogEntries(uint8_t* message, bool spread) {
    // One body serves both logs. A spread order has a longer entry, two contracts, a price
    // difference in place of the price and a fourth line. No subtotals are kept in either log, so
    // a break writes just blank lines and headings.
    REPORT_PAGE_STATE& page = Page();
    const size_t entrySize = spread ? kSpreadOrderEntrySize : kOrderEntrySize;
    const int16_t count = OrderEntryCount(message, entrySize);
    const int16_t recordBranch = static_cast<int16_t>(ReadBE16(message + 42));
    for (int16_t index = 0; index < count; ++index) {
        const ReportOrderEntry e = ReadOrderEntry(message + kEntriesAt + static_cast<size_t>(index) * entrySize, spread);
        ResetLine();
        // Branch and dealer for every user type.
        if (recordBranch != page.nBranchId || e.userId != page.lUserId) {
            // Stored before the heading, which prints both from the page state.
            page.nBranchId = recordBranch;
            page.lUserId = e.userId;
            WriteBlankLine();
            WriteBranchDealerHeading();
        }
        // With no subtotals to close, the end of a contract is marked by a blank line before the
        // page test.
        const bool newContract = OrderContractBreak(message, e, index, spread, [&] {
            WriteBlankLine();
            PageTest(message, 6);
        });
        if (page.nLine > m_nLinesPerPage) NewPage(message);
        OrderMarketBreak(message, e.bookType, newContract, false);
        // Four lines are what a spread order takes and one more than a plain order needs, so an
        // order is not split over two pages.
        PageTest(message, 4);

        // In the logs the term bit decides whether the minimum fill is shown, so a zero can
        // appear; the open orders go by the amount instead.
        const bool minFillTerm = (e.terms[1] & 0x80) != 0;
        const int32_t price = spread ? e.priceDifference : e.price;
        // A copy that carries the price difference of a spread as its price, so that
        // PriceOrTypeText can choose between price and word for both kinds. The entry itself keeps
        // its own price.
        ReportOrderEntry priced = e;
        priced.price = price;
        const std::string orderNumber = Number("%16.0f", e.orderNumber);
        char side[4] = {};
        GetSideText(side, sizeof side, e.buySell);
        const std::string priceOrType = PriceOrTypeText(priced);
        // Decided by comparing the texts: a price is aligned at its end, a word is placed from its
        // start.
        const bool isPrice = priceOrType == PriceText(price);
        auto noneIfEmpty = [](const std::string& text) { return text.empty() ? std::string("NONE") : text; };
        // Line 1.
        ResetLine();
        PutText(0, orderNumber);
        PutText(17, side);
        PutText(19, noneIfEmpty(e.leg[0].OpenCloseText()));
        if (spread) {
            PutText(29, noneIfEmpty(e.leg[1].OpenCloseText()));
            PutRight(43, QuantityText(e.volume));
            PutRight(53, QuantityText(e.balance));
            if (isPrice) PutRight(69, priceOrType);
            else PutText(63, priceOrType);
        } else {
            PutRight(33, QuantityText(e.volume));
            PutRight(43, QuantityText(e.balance));
            if (isPrice) PutRight(59, priceOrType);
            else PutText(53, priceOrType);
            if (ShowsBalanceValue(e))
                PutText(63, BalanceValueText(e));
        }
        WriteCurrentLine();
        // Line 2.
        char proClient[8] = {};
        GetClientTypeText(proClient, sizeof proClient, e.proClient);
        char terms[16] = {};
        GetOrderTermsText(terms, e.terms);
        StartPartyLine(e, proClient);
        PutText(30, EntryTimeText(e.entryTime));
        PutText(40, terms);
        if (minFillTerm) PutRight(53, QuantityText(e.minFill));
        const std::string duration = DurationText(e);
        // A word from one of the three term bits starts at 59 and a good-till date at 55. The mask
        // must name the same bits DurationText tests, or a word would land in the date's column.
        if ((e.terms[0] & 0x0E) != 0) PutText(59, duration);
        else if (e.goodTill != 0) PutText(55, duration);
        if (e.trigger != 0) PutRight(77, PriceText(std::abs(e.trigger)));
        WriteCurrentLine();
        // Line 3 (and line 4 of a spread), always.
        char activity[16] = {};
        GetOrderActionText(activity, sizeof activity, e.activity);
        std::string modifiedBy;
        // Who changed the order is shown for these two activities alone. Bit 0x40 replaces the
        // number with a fixed text.
        if (e.activity == 3 || e.activity == 4)
            modifiedBy = (e.modifierFlags & 0x40) != 0 ? LoadText(61863) : std::to_string(e.modifiedBy);
        ResetLine();
        if (e.disclosed != 0) PutRight(8, QuantityText(e.disclosed));
        if (e.disclosedRemaining != 0) PutRight(19, QuantityText(e.disclosedRemaining));
        PutText(26, activity);
        PutText(42, e.leg[0].CoverText());
        if (spread) {
            PutText(54, e.leg[1].CoverText());
            // A spread needs the room for its second leg's cover text, so who changed it and the
            // remarks move to a fourth line.
            WriteCurrentLine();
            ResetLine();
            PutText(0, modifiedBy);
            PutText(6, e.remarks);
        } else {
            PutText(54, modifiedBy);
            // Remarks without their trailing blanks: blank remarks leave "BY EXCHANGE" whole.
            std::string remarks = e.remarks;
            CUtility::TrimRightString(remarks);
            // The remarks start at 60, while "BY EXCHANGE" at 54 would run to 64; remarks that are
            // not blank are put over its last five characters.
            PutText(60, remarks);
        }
        WriteCurrentLine();
        // The data line.
        if (m_DataFile.IsOpen()) {
            ReportDataLine data = OrderDataLine(recordBranch, e, orderNumber);
            if (spread) data.Own(side);
            else data.Field(side, 1);
            // A spread gives the open/close text right after each contract. A plain order has it
            // once, after the account.
            for (int l = 0; l < (spread ? 2 : 1); ++l) {
                const ReportOrderLeg& leg = e.leg[l];
                ContractFields(data, leg);
                if (spread) {
                    if (leg.OpenCloseText().empty()) data.Blank(6);
                    else data.Field(leg.OpenCloseText(), 6);
                }
            }
            data.Field(QuantityText(e.volume), 9);
            data.Field(e.disclosed != 0 ? QuantityText(e.disclosed) : "", 9);
            data.Field(minFillTerm ? QuantityText(e.minFill) : "", 9);
            // A spread carries the word here when it has one; a plain order carries the price as a
            // number even where the page shows a word.
            data.Field(spread ? priceOrType : PriceText(e.price), 10);
            data.Field(e.trigger != 0 ? PriceText(std::abs(e.trigger)) : "", 10);
            data.Own(proClient);
            data.Field(e.account, 10);
            if (!spread) {
                if (e.leg[0].OpenCloseText().empty()) data.Blank(6);
                else data.Field(e.leg[0].OpenCloseText(), 6);
            }
            data.Field(QuantityText(e.balance), 9);
            data.Field(terms, 8);
            data.Field(std::to_string(e.goodTill != 0 ? (e.goodTill - e.entryTime) / 86400 : 0), 6);
            data.Field(e.participant, 12);
            data.Field(EntryTimeText(e.entryTime), 8);
            std::string last = activity;
            // Filled with blanks or cut to nine characters, so that the last field has a fixed
            // width as well.
            last.resize(9, ' ');
            WriteLine(m_DataFile, data.Last(last));
        }
        // Stored after the entry's lines, as the next entry's breaks compare with it. The branch
        // needs no storing here: it was set above when it changed.
        KeepOrderContract(e, spread);
        page.lUserId = e.userId;
        page.strUserText = e.userText;
        page.nLastBookType = e.bookType;
    }
}
