// The column checks of offline order lines, their price texts and dates, and the codes and texts
// of their refusals. A check sets the helper's error code and returns 0 at the first failure.
#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>

#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/rdmdb.h"
#include "offline/offlnlinetext.h"
#include "offline/offlnordhelper.h"
#include "orderentry/clientdialogs.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "resources/resources.h"
#include "session/appsession.h"

namespace {

using offlnline::CheckPriceColumn;
using offlnline::IsBlankField;
using offlnline::IsNumericField;
using offlnline::NumericFieldValue;
using offlnline::Trimmed;

constexpr int kOfflnMarket = 1;  // the derivatives market
constexpr int32_t kSecondsPerDay = 86400;
constexpr int32_t kMaxGoodTillAhead = 1641600;  // 19 days
constexpr int32_t kIdsDebarred = 65320;            // "The Account is debarred from trading for the "
constexpr int32_t kIdsDebarredUnreadable = 65321;  // "The debarred clients could not be read. ..."

// Checks at most n characters and stops early at a NUL. Spaces pass, so a padded account is
// accepted and so is an entirely blank column; a caller that needs a value must test for blank
// separately.
bool IsAlnumText(const char* text, int n) {
    for (int i = 0; i < n && text[i] != '\0'; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != ' ') return false;
    }
    return true;
}

// MKT in any letter case gives 0, and so does text that does not start with a number.
// CheckLineAgainstContract therefore reads 0 as no limit price to compare with.
double NumberOf(const std::string& text) {
    if (strcasecmp(text.c_str(), "MKT") == 0) return 0;
    return std::strtod(text.c_str(), nullptr);
}

// Expiry, today and the good-till date all pass through this same conversion, so CheckGoodTillDate
// compares them at a like time of day and not at whatever hour it runs. The broken-down parts are
// only filled because the call wants somewhere to put them.
int32_t SecondsAt1430(const std::string& date) {
    int16_t y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
    return CUtility::AddExpiryTimeOfDay(CUtility::DateTimeTextToSeconds(&y, &m, &d, date.c_str(), &h, &mi, &s, nullptr));
}

// The number of price decimals depends on the symbol, which is read from ten columns starting at
// the given offset and trimmed before the lookup.
int Precision(const char* line, int symbolOffset) {
    return gApp.m_Utility.GetSymbolPrecision(Trimmed(line, symbolOffset, 10));
}


// The client-master entry of the account, exactly; false when there is none.
bool FindClientEntry(const std::string& account, ldb_client_info* found) {
    // No database, an empty account and a failed search all give the same false as an account that
    // is not there, so callers cannot tell these cases apart.
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr || account.empty()) return false;
    std::vector<ldb_client_info> clients;
    CLIENT_SEARCH criteria;
    ldbtext::SetField(criteria.cAccount, account);
    criteria.nMarket = kOfflnMarket;
    // The search writes into this local vector through the pointer, so the vector has to outlive
    // the call.
    criteria.pResults = &clients;
    if (db->SearchClientDB(criteria) != LDB_OK) return false;
    for (const ldb_client_info& c : clients) {
        // The results are not trusted to be exact: only an entry whose account text is identical,
        // letter case included, is copied out.
        if (ldbtext::Text(c.cAccountNumber) != account) continue;
        *found = c;
        return true;
    }
    return false;
}

}  // namespace

// Reads the record as flat text by zero-based column offsets, so any change to the line layout has
// to be carried into these numbers. Returns 1 when the line passes. It stops at the first failure,
// so the order of the tests decides which code a line with several mistakes receives. It looks
// only at the form of the line; the contract, the dates and the trigger against the limit are left
// to CheckLineAgainstContract.
int COfflnOrdHelperFO::ValidateOrderLine(OFF_LINE_ORDER_FO& line) {
    char* l = reinterpret_cast<char*>(&line);
    constexpr int n = kOrderLineLength;
    auto fail = [&](int code) {
        m_nErrorCode = code;
        return 0;
    };
    m_nErrorCode = 0;
    if (l[14] != 'C' && l[14] != 'O') return fail(18011);
    if (l[16] != 'U' && l[16] != 'V') return fail(18012);
    const long book = NumericFieldValue(l, n, 18);
    if (book < 1 || book > 3) return fail(18004);
    // The flag must be 0 or 1, and 1 goes only with book 3: a 1 in a line of book 1 is refused
    // with 18018.
    if ((l[21] != '0' && l[21] != '1') || (l[21] == '1' && book != 3)) return fail(18018);
    const long side = NumericFieldValue(l, n, 23);
    if (side != 1 && side != 2) return fail(18005);
    const long duration = NumericFieldValue(l, n, 70);
    if (duration < 1 || duration > 5) return fail(18006);
    // Durations 1, 2 and 5 take no good-till value, so column 73 must be empty for them. Durations
    // 3 and 4 use it for a number of days or a date, which CheckGoodTillDate examines.
    if ((duration == 1 || duration == 2 || duration == 5) && !IsBlankField(l, n, 73)) return fail(18006);
    // Duration 2 also depends on the session: a maximum of 0 good-till days rules it out
    // altogether.
    if (duration == 2 && gApp.m_MarketSession[kOfflnMarket].MaxGoodTillDays() == 0) return fail(18006);
    // The terms are optional; once filled in they must be 1 or 2.
    if (!IsBlankField(l, n, 85)) {
        const long terms = NumericFieldValue(l, n, 85);
        if (terms != 1 && terms != 2) return fail(1573);
    }
    if (!IsBlankField(l, n, 88) && !IsNumericField(l, n, 88)) return fail(1581);
    const std::string price = Trimmed(l, 98, 13);
    // A market price, in any letter case, skips both the mandatory and the format test. Otherwise
    // an empty price gets its own code, so that the dealer reads that it is missing and not that
    // it is malformed.
    if (strcasecmp(price.c_str(), "MKT") != 0) {
        if (price.empty()) return fail(1593);
        if (CheckPriceText(line) == 0) return fail(1615);
    }
    // A blank trigger is accepted here whatever the book type; only a written one has its format
    // checked.
    if (!IsBlankField(l, n, 112) && CheckTriggerPriceText(line) == 0) return fail(18008);
    if (IsBlankField(l, n, 126)) return fail(1566);
    if (!IsNumericField(l, n, 126)) return fail(1616);
    if (!IsBlankField(l, n, 136) && !IsNumericField(l, n, 136)) return fail(18007);
    const long proClient = NumericFieldValue(l, n, 159);
    const bool noAccount = IsBlankField(l, n, 162);
    // Pro (1) must leave the account empty and client (2) must fill it. For 1 with an account the
    // comparison is true against false, for 2 without one false against true, and both are
    // refused.
    if ((proClient != 1 && proClient != 2) || (proClient == 1) != noAccount) return fail(18009);
    if (IsBlankField(l, n, 198) || !IsNumericField(l, n, 198)) return fail(18020);
    const long orderType = NumericFieldValue(l, n, 198);
    if (orderType != 0 && orderType != 1) return fail(18020);
    // The remarks are wiped in the caller's record, which is why the line is taken by non-const
    // reference. This happens only once the column tests above have passed.
    std::memset(line.cRemarks, 0, sizeof line.cRemarks);
    // The largest price accepted is 9999999.99; 10000000 is refused. A market price counts as 0
    // and passes.
    if (NumberOf(Trimmed(l, 98, 13)) > 9999999.99) return fail(1615);
    return 1;
}

// Tests the limit price in column 98 against the decimals of the symbol in column 33. It sets no
// error code itself; ValidateOrderLine chooses 1615.
int COfflnOrdHelperFO::CheckPriceText(OFF_LINE_ORDER_FO& line) {
    char* l = reinterpret_cast<char*>(&line);
    return CheckPriceColumn(l, 98, Precision(l, 33)) ? 1 : 0;
}

// The trigger in column 112 is held to the same symbol's decimals as the limit price. The caller
// supplies the code, 18008.
int COfflnOrdHelperFO::CheckTriggerPriceText(OFF_LINE_ORDER_FO& line) {
    char* l = reinterpret_cast<char*>(&line);
    return CheckPriceColumn(l, 112, Precision(l, 33)) ? 1 : 0;
}

// The difference between the legs is checked with a fixed two decimals, not with the precision of
// either leg's symbol.
int COfflnOrdHelperFO::CheckPriceDifferenceText(SPD_OFF_LINE_ORDER& line) {
    return CheckPriceColumn(reinterpret_cast<char*>(&line), 162, 2) ? 1 : 0;
}

// Returns 1 when the good-till value is acceptable or the duration has none, and 0 with the code
// set otherwise. A success leaves the error code as it was.
int COfflnOrdHelperFO::CheckGoodTillDate(const OFF_LINE_ORDER_FO& line) {
    const char* l = reinterpret_cast<const char*>(&line);
    auto fail = [&](int code) {
        m_nErrorCode = code;
        return 0;
    };
    const long duration = NumericFieldValue(l, kOrderLineLength, 70);
    // Only a good-till date or number of days is held to the expiry and today (most lines are
    // day orders, and the dates cost a text each way).
    if (duration != 3 && duration != 4) return 1;
    const int32_t expiry = SecondsAt1430(Trimmed(l, 44, 10));
    char today[16] = {};
    CUtility::SecondsToDateText(0, today);
    const int32_t t = SecondsAt1430(today);
    if (duration == 4) {
        const char* d = l + 73;
        auto digits = [&](int from, int to) {
            for (int i = from; i <= to; ++i)
                if (!std::isdigit(static_cast<unsigned char>(d[i]))) return false;
            return true;
        };
        auto letters = [&](int from, int to) {
            for (int i = from; i <= to; ++i)
                if (!std::isalpha(static_cast<unsigned char>(d[i]))) return false;
            return true;
        };
        // The shape is tested before anything is computed from the characters: two digits, three
        // letters, four digits, with no separators. The day arithmetic and the conversion to
        // seconds below rely on it.
        if (!digits(0, 1) || !letters(2, 4) || !digits(5, 8)) return fail(1757);
        const int day = (d[0] - '0') * 10 + (d[1] - '0');
        if (day < 1 || day > 31) return fail(1668);
        static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
        bool month = false;
        // The month must match in capitals; lower-case letters pass the shape test but are refused
        // here.
        for (const char* m : kMonths) month = month || std::strncmp(d + 2, m, 3) == 0;
        if (!month) return fail(1669);
        const std::string date(d, 9);
        // Today is caught by comparing the texts, before the comparisons in seconds, and gets the
        // code that says the duration cannot be a day.
        if (date == today) return fail(1570);
        const int32_t g = SecondsAt1430(date);
        // The expiry is tested first, so a date beyond both the expiry and the 19 day limit is
        // reported as exceeding the expiry. A date on the expiry day itself passes.
        if (g > expiry) return fail(1687);
        if (g < t) return fail(1450);
        // A date 19 days after today is still accepted, 20 days is not: 20 times 86400 is 1728000,
        // more than 1641600.
        if (g > t + kMaxGoodTillAhead) return fail(1372);
    } else if (duration == 3) {
        const long days = NumericFieldValue(l, kOrderLineLength, 73);
        // Today counts as the first day, hence the one day taken off: 5 days end at today plus 4
        // times 86400 seconds, and that moment may not lie after the expiry.
        if (days * kSecondsPerDay + t - kSecondsPerDay > expiry) return fail(1687);
        // One day would end today, which is the same case as a good-till date of today and gets
        // the same code.
        if (days == 1) return fail(1570);
    }
    return 1;
}

// Takes the price and quantities from the line but the contract, book type, side and trigger from
// the record, so both must describe the same order. Returns 1 when they agree with the contract,
// else 0 with the code set.
int COfflnOrdHelperFO::CheckLineAgainstContract(const OFF_LINE_ORDER_FO& line, const ORDER_INFO& order) {
    const char* l = reinterpret_cast<const char*>(&line);
    auto fail = [&](int code) {
        m_nErrorCode = code;
        return 0;
    };
    ldb_instrument_info instrument{};
    const std::string name = ldbtext::Text(order.cInstrumentName);
    // Without a database the contract cannot be confirmed, so the line is refused just as for an
    // unknown instrument.
    if (gApp.m_pDB == nullptr || gApp.m_pDB->GetInstrumentInfo(name.c_str(), &instrument) != 0) return fail(1651);
    // Instrument numbers 201 to 1000 are taken as futures, which must carry the option type XX; a
    // call or put on one of them is an invalid contract.
    const bool futures = instrument.iInstrumentNumber >= 201 && instrument.iInstrumentNumber <= 1000;
    if (futures && strcasecmp(ldbtext::Text(order.cOptionType).c_str(), "XX") != 0) return fail(1651);
    // The date check has already stored its own code, so the 0 is passed on without setting
    // another.
    if (CheckGoodTillDate(line) == 0) return 0;
    // The disclosed quantity may equal the order quantity but not exceed it: 100 with 100
    // disclosed passes, 100 with 150 is refused.
    if (!IsBlankField(l, kOrderLineLength, 136) &&
        NumericFieldValue(l, kOrderLineLength, 126) < NumericFieldValue(l, kOrderLineLength, 136))
        return fail(5074);
    if (order.iBookType == 10 && order.iValidity == 2) return fail(18002);
    if (order.iBookType == 3 || order.iBookType == 10) {
        const double limit = NumberOf(Trimmed(l, 98, 13));
        // A market price reads as 0, and there is then no limit to hold the trigger against.
        if (limit == 0) return 1;
        const double trigger = NumberOf(ldbtext::Text(order.cTriggerPrice));
        // Book types 3 and 10 trigger in opposite directions, so a buy of one follows the same
        // rule as a sell of the other.
        const bool stopBuyOrMitSell = (order.iBookType == 3 && order.iBuySell == 1) ||
                                      (order.iBookType == 10 && order.iBuySell == 2);
        const bool stopSellOrMitBuy = (order.iBookType == 3 && order.iBuySell == 2) ||
                                      (order.iBookType == 10 && order.iBuySell == 1);
        // Equal prices pass both tests. A book 3 buy with trigger 100 and limit 99 is refused with
        // 538; a book 3 sell with trigger 100 and limit 101 is refused with 539.
        if (stopBuyOrMitSell && trigger > limit) return fail(538);
        if (stopSellOrMitBuy && trigger < limit) return fail(539);
    }
    return 1;
}

// The spread counterpart of ValidateOrderLine, with its own column offsets and the same result
// convention. Some codes are shared with regular lines but worded for the legs, so the texts must
// come from GetSpreadErrorText.
int COfflnOrdHelperFO::ValidateSpreadLine(SPD_OFF_LINE_ORDER& line) {
    char* l = reinterpret_cast<char*>(&line);
    constexpr int n = kSpreadLineLength;
    auto fail = [&](int code) {
        m_nErrorCode = code;
        return 0;
    };
    // Blank and non-numeric columns fail before the value is compared, so an allowed 0 is met only
    // by a 0 that is really written.
    auto numericValue = [&](int offset, std::initializer_list<long> allowed) {
        if (IsBlankField(l, n, offset) || !IsNumericField(l, n, offset)) return false;
        const long v = NumericFieldValue(l, n, offset);
        for (long a : allowed)
            if (v == a) return true;
        return false;
    };
    m_nErrorCode = 0;
    if (!numericValue(14, {1, 5})) return fail(18006);
    if (!numericValue(17, {1})) return fail(1573);
    if (IsBlankField(l, n, 228) || std::isalpha(static_cast<unsigned char>(l[228])) ||
        std::isalpha(static_cast<unsigned char>(l[229])) || !numericValue(228, {0, 1}))
        return fail(18020);
    if (l[20] != 'O' && l[20] != 'C') return fail(18011);
    if (l[22] != 'U' && l[22] != 'V') return fail(18012);
    const long side1 = NumericFieldValue(l, n, 24);
    if (side1 != 1 && side1 != 2) return fail(18005);
    // The quantity is entered once, with the first leg; the second leg's quantity column must stay
    // empty, as tested below.
    if (IsBlankField(l, n, 81)) return fail(1566);
    if (!IsNumericField(l, n, 81)) return fail(1616);
    // Neither leg may carry a price of its own. A spread is priced by the difference in column
    // 162, and a text here or in column 141 is refused.
    if (!IsBlankField(l, n, 70)) return fail(1615);
    if (l[91] != 'O' && l[91] != 'C') return fail(18011);
    if (l[93] != 'U' && l[93] != 'V') return fail(18012);
    const long side2 = NumericFieldValue(l, n, 95);
    if (side2 != 1 && side2 != 2) return fail(18050);
    if (!IsBlankField(l, n, 152)) return fail(18053);
    if (!IsBlankField(l, n, 141)) return fail(18052);
    if (Trimmed(l, 162, 13).empty() || CheckPriceDifferenceText(line) == 0) return fail(18051);
    // The legs must be on opposite sides: 1 with 2 passes, 1 with 1 does not.
    if (side1 == side2) return fail(16633);
    const long proClient = NumericFieldValue(l, n, 176);
    const bool noAccount = IsBlankField(l, n, 179);
    if ((proClient != 1 && proClient != 2) || (proClient == 1) != noAccount) return fail(18009);
    if (proClient == 2) {
        // The column is already known not to be blank for a client, so only stray characters are
        // left to refuse.
        if (!IsAlnumText(l + 179, 10)) return fail(18305);
        if (AccountLacksPan(Trimmed(l, 179, 10)) != 0) return fail(18237);
    }
    return 1;
}

// An account missing from the client master has no PAN to find either, so it gives 1 just like a
// known account with an empty PAN.
int COfflnOrdHelperFO::AccountLacksPan(const std::string& account) { return GetAccountPan(account).empty() ? 1 : 0; }

std::string COfflnOrdHelperFO::GetAccountPan(const std::string& account) {
    ldb_client_info entry{};
    if (!FindClientEntry(account, &entry)) return {};
    std::string pan = ldbtext::Text(entry.cPAN);
    // Without the trimming, a PAN field holding only spaces would count as a PAN.
    CUtility::TrimRightString(pan);
    return pan;
}

// Turns the message id of the last refusal into the code written to the file, for example 10039
// into 1566. Several ids may share one code, as 10052 and 10054 both give 535. An id without an
// entry is used as the code unchanged.
void COfflnOrdHelperFO::MapMessageToErrorCode() {
    static const std::map<int32_t, int32_t> kCodes = {
        {513, 18064},   {10000, 512},   {10001, 518},   {10007, 542},   {10008, 543},   {10009, 1572},
        {10010, 1757},  {10011, 1450},  {10012, 1315},  {10013, 1627},  {10014, 534},   {10015, 1314},
        {10016, 528},   {10020, 1593},  {10027, 522},   {10028, 8566},  {10035, 526},   {10036, 527},
        {10037, 8571},  {10038, 1567},  {10039, 1566},  {10040, 529},   {10041, 544},   {10046, 532},
        {10047, 18007}, {10048, 531},   {10049, 5054},  {10050, 538},   {10051, 539},   {10052, 535},
        {10053, 533},   {10054, 535},   {10055, 16322}, {10056, 1594},  {10057, 536},   {10060, 1651},
        {10061, 513},   {10063, 529},   {10065, 531},   {10066, 542},   {10067, 18305}, {10070, 18004},
        {10073, 18003}, {10074, 18001}, {10075, 18019}, {61231, 7747},  {61688, 18054}, {61689, 18055},
        {65291, 18056}, {65316, 18051}, {65317, 522},   {65318, 522},   {65320, 16695}, {65355, 18056},
        {65413, 18021}};
    const auto it = kCodes.find(m_nMessageId);
    m_nErrorCode = it == kCodes.end() ? m_nMessageId : it->second;
}

// Gives the text for a regular line's code, or an empty string for a code not listed.
std::string COfflnOrdHelperFO::GetErrorText(int code) {
    // Built at the first call, so the resource texts in it are fetched once and kept. The AON text
    // is split into two literals because the c of condition is a hex digit and would otherwise be
    // read as part of the escape before it.
    static const std::map<int, std::string> kTexts = {
        {512, "Trading member not active"},
        {513, "Invalid Contract Descriptor"},
        {514, "Order entry in normal market not allowed"},
        {518, "Trading member not eligible in normal market"},
        {522, "Contract not allowed to trade in normal market"},
        {526, "Contract maturity date expired"},
        {527, "Contract not available for trading"},
        {528, "Price not a multiple of tick size"},
        {529, "Quantity not multiple of regular lot"},
        {531, "DQ not multiple of regular lot"},
        {532, "TM code not allowed in Client A/c No."},
        {533, "MF condition not valid"},
        {534, "AON\xA0" "condition not valid"},
        {535, "MF qty required"},
        {536, "MF greater than DQ"},
        {538, "Limit price less than Trg price"},
        {539, "Limit price greater than Trg price"},
        {542, "Invalid participant"},
        {543, "Participant not active"},
        {544, "Order qty exceeds issued capital"},
        {548, "Invalid data record"},
        {1314, "Trg price mandatory"},
        {1315, "Max. GTDays not valid"},
        {1450, "GTDate less than System date"},
        {1566, "Order qty mandatory"},
        {1567, "Qty not a multiple of regular lot"},
        {1570, "GTD duration cannot be a day"},
        {1572, "GTD details not specified"},
        {1573, "Invalid Terms"},
        {1581, "MIN FILL QTY must be greater than, and a regular lot multiple"},
        {1593, "Order price mandatory"},
        {1594, "MF qty greater than order qty"},
        {1615, "Invalid price format for this Contract type"},
        {1616, "Invalid volume format for this Contract type"},
        {1627, "Invalid value in GTDays"},
        {1651, "Invalid contract descriptor"},
        {1654, "Invalid Pro / Cli"},
        {1669, "GTDate month is inadmissible"},
        {1687, "GTD exceeds expiry date"},
        {1757, "GTDate in invalid format"},
        {3260, "Invalid Broker Id"},
        {5054, "DQ lesser than percentage specified"},
        {5074, "DQ greater than order qty"},
        {8566, "Contract suspended in normal market"},
        {8571, "Contract expelled"},
        {16322, "MF qty not multiple of regular lot"},
        {16695, resources::FindString(65320)},
        {18001, "Disclosed Quantity entry not allowed"},
        {18002, "Immediate OR Cancel\tentry not allowed"},
        {18003, "Minimum Fill OR All or None entry not allowed"},
        {18004, "Invalid Booktype"},
        {18005, "Invalid Buy/Sell"},
        {18006, "Invalid Instruction"},
        {18007, "Invalid Disclosed Quantity"},
        {18008, "Invalid Trigger Price"},
        {18009, "Invalid PRO/CLI"},
        {18011, "Invalid Open Close"},
        {18012, "Invalid Cover Uncover"},
        {18018, "Invalid MIT Type"},
        {18019, "Minimum Fill quantity not allowed"},
        {18020, "Invalid Order Type"},
        {18021, resources::FindString(65413)},
        {18064, resources::FindString(513)},
        {18237, resources::FindString(65422)},
        {18305, "ACCOUNT NO. must be entered."}};
    const auto it = kTexts.find(code);
    return it == kTexts.end() ? std::string() : it->second;
}

// Same lookup for spread lines. It is a separate table because a shared code can mean something
// narrower here: 1615 names the first leg's price, where a regular line is told of a wrong price
// format.
std::string COfflnOrdHelperFO::GetSpreadErrorText(int code) {
    static const std::map<int, std::string> kTexts = {
        {528, "Price difference not a multiple of tick size"},
        {529, "Quantity not multiple of regular lot"},
        {532, "TM code not allowed in Client A/c No."},
        {542, "Invalid participant"},
        {543, "Participant not active"},
        {1566, "Order qty mandatory"},
        {1573, "Invalid Terms"},
        {1593, "Order price mandatory"},
        {1615, "Invalid 1st leg price"},
        {1616, "Invalid volume format"},
        {1651, "Invalid contract descriptor"},
        {7747, "Not a valid derivative contract"},
        {8566, "Contract suspended in normal market"},
        {16204, "Spread Price Difference exceeds limit set by user"},
        {16633, "Buy/Sell combination error"},
        {16695, resources::FindString(65320)},
        {18005, "Invalid 1st leg Buy/Sell"},
        {18006, "Invalid Instruction"},
        {18009, "Invalid PRO/CLI"},
        {18011, "Invalid Open Close"},
        {18012, "Invalid Cover Uncover"},
        {18020, "Invalid Order Type"},
        {18021, resources::FindString(65413)},
        {18050, "Invalid 2nd Leg Buy/Sell"},
        {18051, "Invalid price difference"},
        {18052, "Invalid 2nd leg price"},
        {18053, "Invalid 2nd leg qunatity"},
        {18054, "Second leg should be of later expiry"},
        {18055, "Quantity is greater than freeze quantity"},
        {18056, "Price difference is Beyond Days range"},
        {18237, resources::FindString(65422)},
        {18305, "Invalid Account No."}};
    const auto it = kTexts.find(code);
    return it == kTexts.end() ? std::string() : it->second;
}

void COfflnOrdHelperFO::TakeOrderRefusal(COrderFO& order) {
    int field = -1;
    // The order model supplies both the id and the text; the field it points at matters only to a
    // form with controls and is dropped.
    m_nMessageId = order.GetErrorText(m_strMessage, &field);
    MapMessageToErrorCode();
}

// For refusals known by message id alone, where the order model holds no text. Sets the id, the
// text and the mapped code together so that they cannot disagree.
void COfflnOrdHelperFO::TakeMessage(int32_t messageId) {
    m_nMessageId = messageId;
    const char* text = resources::FindString(static_cast<UINT>(messageId));
    m_strMessage = text != nullptr ? text : "";
    MapMessageToErrorCode();
}

// Returns 0 when the columns are wrong, 5 when the order model, price, client or participant
// checks refuse the line, and 1 when it is accepted. Every refusal also writes its code into the
// line. The columns come first because the conversion to an order record reads them.
int COfflnOrdHelperFO::ValidateSpreadLineOnLoad(SPD_OFF_LINE_ORDER& line) {
    const char* l = reinterpret_cast<const char*>(&line);
    // Writes the current error code, for example ERR #18051, padded with spaces and cut to the
    // field's size with no terminating NUL. The code must therefore be set before this is called.
    auto mark = [&] {
        const std::string text = "ERR #" + std::to_string(m_nErrorCode);
        std::memset(line.cErrorCode, ' ', sizeof line.cErrorCode);
        std::memcpy(line.cErrorCode, text.data(), std::min(text.size(), sizeof line.cErrorCode));
    };
    if (ValidateSpreadLine(line) == 0) {
        mark();
        return 0;
    }
    auto refuse = [&](int32_t messageId) {
        TakeMessage(messageId);
        mark();
        return 5;
    };
    SPD_ORDER_INFO order{};
    SpreadLineToOrderRecord(line, &order);
    // A refusal of the first leg skips the second, so the refusal taken below belongs to the leg
    // that failed first.
    if (m_pOrder->ValidateMultiLegAtLeg1(&order) != 0 || m_pOrder->ValidateMultiLegAtLeg2(&order) != 0) {
        TakeOrderRefusal(*m_pOrder);
        mark();
        return 5;
    }
    LdbSpreadContractList combinations;
    const MULTILEG_WINDOW_LEG& leg1 = order.Legs[0];
    const MULTILEG_WINDOW_LEG& leg2 = order.Legs[1];
    // The range can only be checked against a stored combination of the two contracts. When there
    // is none, or it cannot be read, this step is passed over and the line goes on.
    if (gApp.m_pDB != nullptr &&
        gApp.m_pDB->GetSpreadCombinations(leg1.cInstrumentName, leg1.cSymbol, leg2.cSymbol, leg1.lExpiryDate,
                                          leg2.lExpiryDate, combinations) == LDB_OK &&
        !combinations.empty()) {
        // In units with its decimals, as the multi-leg window reads it: cut to a whole number, a
        // difference of 1.50 would be checked as 1.
        const double priceDiff = std::atof(ldbtext::Text(leg1.cPrice).c_str());
        // A nonzero result is itself the id of the message to report.
        if (const int id = m_pOrder->CheckSpreadPriceDiffRange(combinations.front().get(), priceDiff, order.lIocMark))
            return refuse(id);
    }
    if (m_pOrder->CheckSpreadPriceDiffLimit() != 0) {
        // This refusal has no message id to map, so the code is set directly.
        m_nErrorCode = 16204;
        mark();
        return 5;
    }
    const std::string own = gApp.m_MarketSession[kOfflnMarket].GetShared().strBrokerId;
    const std::string account = ldbtext::Text(order.cAccount);
    const std::string participant = ldbtext::Text(order.cParticipant);
    const bool client = Trimmed(l, 176, 2) == "2";
    if (client) {
        // An account equal to resource text 61659, ignoring case, counts as not entered, the same
        // as an empty one.
        if (account.empty() || strcasecmp(account.c_str(), resources::FindString(61659)) == 0) {
            m_nErrorCode = 18305;
            mark();
            return 5;
        }
        // The member's own id is not accepted as a client account.
        if (strcasecmp(account.c_str(), own.c_str()) == 0) {
            m_nErrorCode = 532;
            mark();
            return 5;
        }
        if (gApp.m_bDebarredClients != 0)
            if (const int32_t id = DebarredRefusal(order, kOfflnMarket)) return refuse(id);
    } else if (strcasecmp(participant.c_str(), own.c_str()) != 0) {
        // A pro line must name the member itself as participant. Message 10066 becomes code 542.
        return refuse(10066);
    }
    // Only a client line can still have another participant at this point. That participant must
    // be in the local database and not have status S; the codes become 542 and 543.
    if (strcasecmp(participant.c_str(), own.c_str()) != 0) {
        ldb_participant_info info{};
        if (gApp.m_pDB == nullptr || gApp.m_pDB->GetParticpantInfo(kOfflnMarket, participant.c_str(), &info) != LDB_OK)
            return refuse(10007);
        if (info.cParticipantStatus == 'S') return refuse(10008);
    }
    // Asked last, so the dealer is not questioned about a line that is going to be refused. The
    // answer does not change the result.
    if (client) OfferClientMasterEntry(account);
    return 1;
}

// Returns the message id to refuse with, or 0 when no entry bars the account or there is no
// database to ask.
int32_t COfflnOrdHelperFO::DebarredRefusal(const SPD_ORDER_INFO& order, int market) {
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return 0;
    const std::string own = gApp.m_MarketSession[market].GetShared().strBrokerId;
    // The entry for ALL is asked for first, then one for each leg's symbol; a single hit on any of
    // the three bars the whole spread.
    for (const std::string& symbol :
         {std::string("ALL"), ldbtext::Text(order.Legs[0].cSymbol), ldbtext::Text(order.Legs[1].cSymbol)}) {
        ldb_debarredcli_info found{};
        DEBARRED_QUERY query{};
        ldbtext::SetField(query.cAccount, ldbtext::Text(order.cAccount));
        ldbtext::SetField(query.cMemberId, own);
        ldbtext::SetField(query.cSymbol, symbol);
        query.pOut = &found;
        const int read = db->GetClientInfo(query);
        if (read == LDB_OK) return kIdsDebarred;
        // Only a definite absence lets the search go on. Any other failure refuses the line,
        // because the account could be barred without it showing.
        if (read != LDB_ABSENT) return kIdsDebarredUnreadable;
    }
    return 0;
}

void COfflnOrdHelperFO::OfferClientMasterEntry(const std::string& account) {
    ldb_client_info entry{};
    // Nothing is asked when the account is already in the client master, or when the order entry
    // setting for this market is other than 1.
    if (FindClientEntry(account, &entry) || gApp.m_nOrderEntryDefault2[kOfflnMarket] != 1) return;
    if (AfxMessageBox(::LoadString(65189), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // The dialogs may not be available; a yes then has no effect.
    if (IClientDialogs* dialogs = GetClientDialogs()) dialogs->ShowClientMaster(kOfflnMarket, account);
}
