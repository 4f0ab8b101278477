// The host's outstanding-orders inquiry: 1040 answered by 1041 from the order books, four buy and
// four sell orders a page, best price first, then time, then order number.
//
// The cursor of a side is the price (a buy's negated), time stamp and order number of a row the
// terminal showed: 'D' pages on after it, 'U' back before it (the first four when fewer than four
// lie before), 'E' shows the last four, 'H' and ' ' the first four. A side's cursor of order
// number 0 pages from the start. The tag at 24 of an entry is the order's book type; the host
// finds the cursor by price, time and order number alone.
//
// The stop-loss book ranks both sides by the trigger as a positive number, lowest first, as the
// terminal's own stop-loss index does, so a dealer's pages and a control user's pages of the same
// book come in one order; a buy's trigger still goes out negated.
#include <algorithm>
#include <cstring>

#include "testhost/orderdesk.h"
#include "testhost/wirefields.h"

namespace testhost {

namespace o = host_order;

namespace {

constexpr size_t kOutRequestLength = 150;
constexpr size_t kOutAnswerLength = 408;
constexpr size_t kOutEntryLength = 42;
constexpr int16_t kOutErrorAnswerLength = 54 + static_cast<int16_t>(kHostErrorTextLength);
constexpr const char* kOutTextNoSecurity = "Security is not available.";

// One open order as the inquiry ranks it.
struct OutEntry {
    int32_t user = 0;
    int16_t book = 0;
    char openClose = ' ';
    std::string account;
    int32_t price = 0;  // as sent: a buy's negated
    int32_t rank = 0;   // as ranked: the sent price, or the stop-loss book's positive trigger
    int32_t time = 0;
    double number = 0;
    int32_t quantity = 0;
};

// The inquiry's ranking: rank price, then time, then order number.
bool OutBefore(const OutEntry& a, int32_t rank, int32_t time, double number) {
    if (a.rank != rank) return a.rank < rank;
    if (a.time != time) return a.time < time;
    return a.number < number;
}

}  // namespace

bool CTestHost::AnswerOutstandingLocked(const Bytes& request) {
    if (request.size() < 12 || fields::I16(request, 10) != 1040) return false;
    const int32_t asker = m_nSignedOnUser;
    if (asker == 0) {
        OrderFaultLocked("request 1040: no user is signed on");
        return false;
    }
    if (request.size() != kOutRequestLength) {
        OrderFaultLocked("request 1040 of user " + std::to_string(asker) + ": length " +
                         std::to_string(request.size()) + ", not 150");
        return false;
    }
    OrderDesk& desk = OrderDeskLocked();
    const int32_t now = HostNow();
    std::vector<OrderMessage> out;
    const int32_t token = fields::I32(request, 42);
    auto refuse = [&](int16_t error, const std::string& text) {
        Bytes m = BuildErrorAnswer(1041, kOutErrorAnswerLength, error, text);
        fields::Put32(m, 4, now);
        fields::Put32(m, 40, token);
        out.push_back({asker, std::move(m)});
        SendOrderMessagesLocked(out);
        return true;
    };
    OrderRefusal script;
    if (desk.TakeScript(1040, &script)) return refuse(script.error, script.text.empty() ? kRefusalTextDefault : script.text);

    const auto known = m_logonUsers.find(asker);
    if (known == m_logonUsers.end()) return refuse(kQuickCancelErrorScope, kQuickCancelTextScope);
    const LogonUser& who = known->second;
    const std::string member = fields::TextAt(request, 51, 5);
    const int16_t branch = fields::I16(request, 56);
    const int32_t user = fields::I32(request, 58);
    // Within the asker's scope: a dealer's own orders, a branch manager's branch, the member for
    // corporate managers, CONTROL and INQUIRY users.
    bool inScope = member == who.memberId;
    if (who.userType == 5) inScope = inScope && branch == who.branch;
    else if (who.userType < 1 || who.userType > 4) inScope = inScope && branch == who.branch && user == who.userId;
    if (!inScope) return refuse(kQuickCancelErrorScope, kQuickCancelTextScope);
    const auto tokens = desk.books.BookTokens();
    const bool knownToken = std::find(tokens.begin(), tokens.end(), token) != tokens.end() ||
                            (desk.market && std::any_of(desk.market->contracts.begin(), desk.market->contracts.end(),
                                                        [&](const ContractLine& c) { return c.token == token; }));
    if (!knownToken) return refuse(kInquiryErrorNotFound, kOutTextNoSecurity);

    const char bookDigit = static_cast<char>(request[46]);
    const int16_t book = static_cast<int16_t>(bookDigit >= '1' && bookDigit <= '7' ? bookDigit - '0' : 0);
    const bool stopLossBook = book == 3;
    const char openClose = request[50] == '1' ? 'O' : request[50] == '2' ? 'C' : 0;
    // Blanks and NULs alike end the account.
    std::string account(reinterpret_cast<const char*>(request.data() + 62), 10);
    for (char& ch : account)
        if (ch == '\0') ch = ' ';
    while (!account.empty() && account.back() == ' ') account.pop_back();

    auto branchOf = [&](int32_t id, int16_t carried) {
        auto it = m_logonUsers.find(id);
        return it != m_logonUsers.end() ? it->second.branch : carried;
    };
    std::vector<OutEntry> sides[3];
    double totals[3] = {0, 0, 0};
    for (const LiveOrder& x : desk.books.LiveOrders(now)) {
        const Bytes& r = x.record;
        if (x.entry.token != token || fields::TextAt(r, o::kBrokerId, 5) != member) continue;
        if (book != 0 && x.entry.book != book) continue;
        if (openClose != 0 && static_cast<char>(r[o::kOpenClose]) != openClose) continue;
        if (branch != 0 && branchOf(x.entry.userId, fields::I16(r, o::kBranchNo)) != branch) continue;
        if (user != 0 && x.entry.userId != user) continue;
        const std::string orderAccount = fields::TextAt(r, o::kAccountNumber, 10);
        if (account == "ALL CLIENT") {
            if (orderAccount == member) continue;
        } else if (account != "ALL" && !account.empty() && orderAccount != account) {
            continue;
        }
        const int16_t side = x.entry.side;
        if (side != 1 && side != 2) continue;
        OutEntry e;
        e.user = x.entry.userId;
        e.book = x.entry.book;
        e.openClose = static_cast<char>(r[o::kOpenClose]);
        e.account = orderAccount;
        const int32_t price = x.entry.book == 3 ? x.entry.trigger : x.entry.price;
        e.price = side == 1 ? -price : price;
        e.rank = stopLossBook ? price : e.price;
        e.time = fields::I32(r, o::kLastModified);
        e.number = x.entry.orderNumber;
        e.quantity = x.entry.remaining;
        sides[side].push_back(e);
        totals[side] += x.entry.remaining;
    }

    const char direction = static_cast<char>(request[122]);
    Bytes m = BuildHostMessage(1041, static_cast<int16_t>(kOutAnswerLength));
    fields::Put32(m, 4, now);
    fields::Put32(m, 40, token);
    for (int k = 0; k < 4; ++k) fields::Put16(m, 48 + 2 * static_cast<size_t>(k), m_SystemInfo.marketStatus[k]);
    for (int side = 1; side <= 2; ++side) {
        std::vector<OutEntry>& list = sides[side];
        std::sort(list.begin(), list.end(),
                  [](const OutEntry& a, const OutEntry& b) { return OutBefore(a, b.rank, b.time, b.number); });
        const size_t k = static_cast<size_t>(side - 1);
        const int32_t sentCursor = fields::I32(request, 86 + 4 * k);
        const int32_t cursorPrice = stopLossBook && side == 1 ? -sentCursor : sentCursor;
        const int32_t cursorTime = fields::I32(request, 98 + 4 * k);
        const double cursorNumber = fields::GetDouble(request, 106 + 8 * k);
        // Entries before the cursor's position.
        const size_t at = cursorNumber == 0 ? 0
                                            : static_cast<size_t>(std::count_if(list.begin(), list.end(), [&](const OutEntry& e) {
                                                  return OutBefore(e, cursorPrice, cursorTime, cursorNumber) ||
                                                         (e.rank == cursorPrice && e.time == cursorTime &&
                                                          e.number == cursorNumber);
                                              }));
        size_t first = 0;
        if (direction == 'D') {
            first = at;
        } else if (direction == 'U') {
            const size_t before = cursorNumber == 0 ? 0 : at - (at > 0 && list[at - 1].number == cursorNumber ? 1 : 0);
            first = before >= 4 ? before - 4 : 0;
        } else if (direction == 'E') {
            first = list.size() > 4 ? list.size() - 4 : 0;
        }
        const size_t count = std::min<size_t>(4, list.size() > first ? list.size() - first : 0);
        fields::Put16(m, side == 1 ? 44 : 46, static_cast<int>(count));
        const size_t base = side == 1 ? 56 : 224;
        for (size_t i = 0; i < count; ++i) {
            const OutEntry& e = list[first + i];
            const size_t p = base + kOutEntryLength * i;
            fields::Put32(m, p, e.user);
            m[p + 6] = static_cast<uint8_t>('0' + e.book);
            m[p + 7] = static_cast<uint8_t>(e.openClose);
            fields::PutText(m, p + 9, e.account, 10);
            fields::Put32(m, p + 20, e.price);
            fields::Put16(m, p + 24, e.book);
            fields::Put32(m, p + 26, e.time);
            fields::PutDouble(m, p + 30, e.number);
            fields::Put32(m, p + 38, e.quantity);
        }
    }
    fields::PutDouble(m, 392, totals[1]);
    fields::PutDouble(m, 400, totals[2]);
    out.push_back({asker, std::move(m)});
    SendOrderMessagesLocked(out);
    return true;
}

}  // namespace testhost
