// The host's report connection: after an accepted report logon (1900 answered by 1901) on an X.25
// circuit whose call data ends "rpt", the user's reports of the host's day go one after another,
// each as a header 'H', records 'R' of at most 512 bytes and a trailer 'T' counting the report's
// messages: open orders 1821 from the books (166-byte entries), order log 1824 from the day's
// orders and their answers, trades 1827 from the trades (96-byte entries), spread order log 1992
// from the day's spread and two-leg orders (200-byte entries) and spread trades 1993 from their
// legs' fills. The next report goes
// when the terminal has echoed the trailer's 40-byte header; after the last the host clears the
// circuit. The user type decides the scope: a dealer's own, a branch manager's branch, a corporate
// manager's member.
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>

#include "testhost/hostmarket.h"
#include "testhost/marketdata.h"
#include "testhost/orderdesk.h"
#include "testhost/wirefields.h"

namespace testhost {

namespace o = host_order;

namespace {

constexpr int kReportRecordMax = 512;
constexpr size_t kRecordEntries = 72;
constexpr size_t kOrderEntry = 166;
constexpr size_t kCMOrderEntry = 146;
constexpr size_t kCMTradeEntry = 76;
constexpr size_t kTradeEntry = 96;
constexpr size_t kSpreadEntry = 200;
constexpr size_t kSpreadLength = 480;
constexpr size_t kSpreadSecondLeg = 320;  // the second leg's block of a spread order
constexpr size_t kSpreadDifference = 316;

// An entry of a report and the keys it is grouped by.
struct ReportEntry {
    int16_t branch = 0;
    int32_t userId = 0;
    std::string account;
    int32_t token = 0;
    Bytes bytes;
};

void PutDouble(Bytes& m, size_t at, double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    WriteBE32(m.data() + at, static_cast<uint32_t>(bits >> 32));
    WriteBE32(m.data() + at + 4, static_cast<uint32_t>(bits));
}

// The report's market type of a book as orders name it: 5 odd lot, 6 spot, 7 auction, the rest
// (regular, special terms, stop loss, negotiated) the normal market.
int16_t ReportBookType(int16_t book) {
    switch (book) {
    case 5: return 2;
    case 6: return 3;
    case 7: return 4;
    default: return 1;
    }
}

void PutContract(Bytes& m, size_t at, const ContractLine* c) {
    if (c == nullptr) return;
    fields::PutText(m, at, c->instrument, 6);
    fields::PutText(m, at + 6, c->symbol, 10);
    fields::Put32(m, at + 16, c->expiry);
    fields::Put32(m, at + 20, c->strike);
    fields::PutText(m, at + 24, c->optionType.empty() ? "XX" : c->optionType, 2);
}

// An order's entry of the open orders and the order log from its record.
Bytes OrderEntry(const LiveOrder& x, const ContractLine* c) {
    const Bytes& r = x.record;
    Bytes e(kOrderEntry, 0);
    PutContract(e, 0, c);
    fields::Put16(e, 28, ReportBookType(x.entry.book));
    PutDouble(e, 30, x.entry.orderNumber);
    fields::Put32(e, 38, x.entry.remaining + x.entry.filled);
    fields::Put32(e, 42, x.entry.remaining);
    fields::Put32(e, 46, fields::I32(r, o::kDisclosedVol));
    fields::Put32(e, 50, fields::I32(r, o::kDisclosedVolRemaining));
    fields::Put32(e, 54, x.entry.market ? 0 : x.entry.price);
    fields::Put32(e, 58, x.entry.trigger);
    fields::Put32(e, 62, fields::I32(r, o::kMinFillQty));
    if (x.entry.book != 7) fields::Put32(e, 66, fields::I32(r, o::kGoodTillDate));
    fields::PutText(e, 70, fields::TextAt(r, o::kAccountNumber, 10), 10);
    std::memcpy(e.data() + 80, r.data() + o::kRemarks, 24);
    e[104] = r[o::kOpenClose];
    std::memcpy(e.data() + 106, r.data() + o::kParticipant, 12);
    fields::Put32(e, 118, fields::I32(r, o::kEntryDateTime));
    fields::Put32(e, 148, x.entry.userId);
    fields::Put16(e, 152, x.entry.side);
    fields::Put16(e, 156, fields::I16(r, o::kProClient));
    // The terms as the order carried them, never turned.
    e[164] = r[o::kTermsByte0];
    e[165] = r[o::kTermsByte1];
    return e;
}

// The capital market's 146-byte order entry: the market of its book, day orders ("MKT" for a
// market order, "SL" for a stop loss with its trigger).
Bytes CMOrderEntry(const LiveOrder& x, const ContractLine& c) {
    const Bytes& r = x.record;
    Bytes e(kCMOrderEntry, 0);
    fields::PutText(e, 0, c.symbol, 10);
    fields::PutText(e, 10, c.series, 2);
    fields::Put16(e, 12, ReportBookType(x.entry.book));
    PutDouble(e, 14, x.entry.orderNumber);
    fields::Put32(e, 22, x.entry.remaining + x.entry.filled);
    fields::Put32(e, 26, x.entry.remaining);
    fields::Put32(e, 30, fields::I32(r, o::kDisclosedVol));
    fields::Put32(e, 34, fields::I32(r, o::kDisclosedVolRemaining));
    fields::Put32(e, 38, x.entry.market ? 0 : x.entry.price);
    fields::Put32(e, 42, x.entry.trigger);
    fields::Put32(e, 46, fields::I32(r, o::kMinFillQty));
    fields::PutText(e, 54, fields::TextAt(r, o::kAccountNumber, 10), 10);
    std::memcpy(e.data() + 64, r.data() + o::kRemarks, 24);
    std::memcpy(e.data() + 89, r.data() + o::kParticipant, 12);
    fields::Put32(e, 102, fields::I32(r, o::kEntryDateTime));
    fields::Put16(e, 132, static_cast<int16_t>(x.entry.userId));
    fields::Put16(e, 134, x.entry.side);
    fields::Put16(e, 138, fields::I16(r, o::kProClient));
    fields::Put16(e, 144, static_cast<int16_t>(0x10 | (x.entry.market ? 0x40 : 0) | (x.entry.trigger != 0 ? 0x20 : 0)));
    return e;
}

// A two-leg order's entry of the spread order log from its record (480 bytes): the first leg and
// the common fields at the order entry's places, the second leg and the price difference behind.
Bytes SpreadEntry(const Bytes& r, int32_t userId, const ContractLine* first, const ContractLine* second) {
    Bytes e(kSpreadEntry, 0);
    PutContract(e, 0, first);
    fields::Put16(e, 28, ReportBookType(fields::I16(r, o::kBookType)));
    PutDouble(e, 30, fields::GetDouble(r, o::kOrderNumber));
    fields::Put32(e, 38, fields::I32(r, o::kVolume));
    fields::Put32(e, 42, fields::I32(r, o::kTotalVolRemaining));
    fields::Put32(e, 46, fields::I32(r, o::kDisclosedVol));
    fields::Put32(e, 50, fields::I32(r, o::kDisclosedVolRemaining));
    fields::Put32(e, 62, fields::I32(r, o::kMinFillQty));
    fields::PutText(e, 70, fields::TextAt(r, o::kAccountNumber, 10), 10);
    std::memcpy(e.data() + 80, r.data() + o::kRemarks, 24);
    e[104] = r[o::kOpenClose];
    std::memcpy(e.data() + 106, r.data() + o::kParticipant, 12);
    fields::Put32(e, 118, fields::I32(r, o::kEntryDateTime));
    fields::Put32(e, 148, userId);
    fields::Put16(e, 152, fields::I16(r, o::kBuySell));
    fields::Put16(e, 156, fields::I16(r, o::kProClient));
    e[164] = r[o::kTermsByte0];
    e[165] = r[o::kTermsByte1];
    PutContract(e, 166, second);
    fields::Put32(e, 194, fields::I32(r, kSpreadDifference));
    e[198] = r[kSpreadSecondLeg + 76];
    return e;
}

// An order's last activity and who did it.
struct LastActivity {
    int16_t activity = 0;  // 3 cancelled, 4 modified, 8 cancelled by the system
    int32_t by = 0;
    bool exchange = false;
};

// From the order's answers (at least minLength bytes) in order: the last modification,
// cancellation or system cancellation. A cancellation by the exchange carries 'C' at 46; one
// made by another user (a manager's quick cancellation) went to him too.
LastActivity OrderActivity(const std::vector<OrderMessage>& messages, double number, int32_t owner, size_t minLength,
                           std::initializer_list<int16_t> modified, std::initializer_list<int16_t> cancelled,
                           std::initializer_list<int16_t> bySystem) {
    auto among = [](int16_t code, std::initializer_list<int16_t> codes) {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    };
    LastActivity last;
    const Bytes* previous = nullptr;
    for (const OrderMessage& a : messages) {
        if (a.msg.size() < minLength || fields::GetDouble(a.msg, o::kOrderNumber) != number) continue;
        const int16_t code = a.Code();
        const bool copy = previous != nullptr && a.userId != owner && *previous == a.msg;
        previous = &a.msg;
        if (copy) {
            // The same answer again, to the user who asked for it.
            last.by = a.userId;
            continue;
        }
        if (among(code, modified)) last = {4, a.userId, a.msg[46] == 'C'};
        else if (among(code, cancelled)) last = {3, a.userId, a.msg[46] == 'C'};
        else if (among(code, bySystem)) last = {8, 0, false};
    }
    return last;
}

void PutActivity(Bytes& e, const LastActivity& a) {
    fields::Put16(e, 154, a.activity);
    if (a.activity == 3 || a.activity == 4) fields::Put32(e, 158, a.by);
    if (a.exchange) e[162] |= 0x40;
}

}  // namespace

void CTestHost::SetReportScript(const ReportScript& script) {
    std::lock_guard guard(m_lock);
    m_reportScript = script;
}

int CTestHost::ReportAcknowledgements() const {
    std::lock_guard guard(m_lock);
    return m_nReportAcks;
}

std::vector<std::vector<Bytes>> CTestHost::BuildUserReportsLocked(int32_t userId, bool capitalMarket) {
    std::vector<std::vector<Bytes>> reports;
    const auto known = m_logonUsers.find(userId);
    if (known == m_logonUsers.end()) return reports;
    const LogonUser& who = known->second;
    OrderDesk& desk = OrderDeskLocked();
    const int32_t now = HostNow();
    auto branchOf = [&](int32_t id) {
        auto it = m_logonUsers.find(id);
        return it != m_logonUsers.end() ? it->second.branch : int16_t{0};
    };
    auto inScope = [&](int32_t id) {
        if (who.userType == 4) {
            auto it = m_logonUsers.find(id);
            return it != m_logonUsers.end() && it->second.memberId == who.memberId;
        }
        if (who.userType == 5) return branchOf(id) == who.branch;
        return id == who.userId;
    };
    auto contract = [&](int32_t token) -> const ContractLine* {
        if (!desk.market) return nullptr;
        for (const ContractLine& c : desk.market->contracts)
            if (c.token == token) return &c;
        return nullptr;
    };
    auto header = [&](int16_t code) {
        Bytes h = BuildReportMessage(code, 'H', 108);
        fields::Put32(h, 42, now);
        fields::Put16(h, 46, who.userType);
        fields::PutText(h, 48, m_reportScript.headerMember.empty() ? who.memberId : m_reportScript.headerMember, 5);
        fields::PutText(h, 53, who.memberName, 25);
        fields::Put32(h, 78, who.userId);
        fields::PutText(h, 82, who.userName, 26);
        return h;
    };
    // Records of as many entries of one branch as a 512-byte message holds, then the trailer with
    // the count. Entries go grouped as the report breaks them: branch, dealer, account, contract.
    auto report = [&](int16_t code, std::vector<ReportEntry> entries, size_t entrySize) {
        std::stable_sort(entries.begin(), entries.end(), [](const ReportEntry& a, const ReportEntry& b) {
            return std::tie(a.branch, a.userId, a.account, a.token) < std::tie(b.branch, b.userId, b.account, b.token);
        });
        if (m_reportScript.unsorted) {
            // First, last, second, last but one ...: every neighbour a break.
            std::vector<ReportEntry> mixed;
            for (size_t i = 0, j = entries.size(); i < j;) {
                mixed.push_back(std::move(entries[i++]));
                if (i < j) mixed.push_back(std::move(entries[--j]));
            }
            entries = std::move(mixed);
        }
        std::vector<Bytes> messages{header(code)};
        const size_t perRecord = (kReportRecordMax - kRecordEntries) / entrySize;
        for (size_t at = 0; at < entries.size();) {
            size_t n = 0;
            while (at + n < entries.size() && n < perRecord && entries[at + n].branch == entries[at].branch) ++n;
            Bytes r = BuildReportMessage(code, 'R', kRecordEntries + n * entrySize);
            fields::Put16(r, 42, entries[at].branch);
            fields::PutText(r, 44, "BRANCH " + std::to_string(entries[at].branch), 25);
            fields::Put16(r, 70, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                std::memcpy(r.data() + kRecordEntries + i * entrySize, entries[at + i].bytes.data(), entrySize);
            messages.push_back(std::move(r));
            at += n;
        }
        Bytes t = BuildReportMessage(code, 'T', 48);
        fields::Put32(t, 42, static_cast<int32_t>(messages.size() + 1));
        messages.push_back(std::move(t));
        return messages;
    };

    std::vector<ReportEntry> orders;
    std::vector<ReportEntry> cmOrders;
    for (const LiveOrder& x : desk.books.LiveOrders(now)) {
        if (!inScope(x.entry.userId)) continue;
        if (const ContractLine* line = contract(x.entry.token);
            capitalMarket && line != nullptr && line->instrument == "EQUITY") {
            cmOrders.push_back({branchOf(x.entry.userId), x.entry.userId,
                                fields::TextAt(x.record, o::kAccountNumber, 10), x.entry.token, CMOrderEntry(x, *line)});
            continue;
        }
        Bytes e = OrderEntry(x, contract(x.entry.token));
        const std::string account = fields::TextAt(x.record, o::kAccountNumber, 10);
        orders.push_back({branchOf(x.entry.userId), x.entry.userId, account, x.entry.token, std::move(e)});
    }
    // The order log: every order of the day in scope with its last state and its last activity
    // from its answers (2074 modified, 2075 cancelled, by the owner).
    // The order log: every order of the day in scope with its last state and its last activity
    // from its answers: 2074 modified, 2075 cancelled (by the exchange when its modifier is 'C',
    // by another user when a copy went to him: a manager's quick cancellation), 9002 cancelled by
    // the system.
    std::vector<ReportEntry> orderLog;
    std::vector<ReportEntry> cmOrderLog;
    std::vector<double> seen;
    for (const OrderMessage& m : desk.messages) {
        if (m.Code() != 2073 || m.msg.size() < o::kRegularLength || !inScope(m.userId)) continue;
        const double number = fields::GetDouble(m.msg, o::kOrderNumber);
        if (std::find(seen.begin(), seen.end(), number) != seen.end()) continue;
        seen.push_back(number);
        const std::optional<LiveOrder> last = desk.books.LastRecord(number, now);
        if (!last) continue;
        const LastActivity activity = OrderActivity(desk.messages, number, m.userId, o::kRegularLength,
                                                    {2074}, {2075}, {9002});
        const ContractLine* line = contract(last->entry.token);
        if (capitalMarket && line != nullptr && line->instrument == "EQUITY") {
            Bytes e = CMOrderEntry(*last, *line);
            fields::Put16(e, 136, activity.activity);
            if (activity.activity == 3 || activity.activity == 4) fields::Put16(e, 140, static_cast<int16_t>(activity.by));
            if (activity.exchange) fields::Put16(e, 142, 0x40);
            cmOrderLog.push_back({branchOf(m.userId), m.userId, fields::TextAt(last->record, o::kAccountNumber, 10),
                                  last->entry.token, std::move(e)});
            continue;
        }
        Bytes e = OrderEntry(*last, line);
        PutActivity(e, activity);
        orderLog.push_back({branchOf(m.userId), m.userId, fields::TextAt(last->record, o::kAccountNumber, 10),
                            last->entry.token, std::move(e)});
    }
    // The spread order log: the day's spreads and two-leg orders in scope (confirmed 2124, 2125)
    // with their last state: kept, traded out, or their last answer.
    std::vector<ReportEntry> spreadLog;
    std::vector<double> spreadNumbers;
    for (const OrderMessage& m : desk.messages) {
        if ((m.Code() != 2124 && m.Code() != 2125) || m.msg.size() < kSpreadLength || !inScope(m.userId)) continue;
        const double number = fields::GetDouble(m.msg, o::kOrderNumber);
        if (std::find(spreadNumbers.begin(), spreadNumbers.end(), number) != spreadNumbers.end()) continue;
        spreadNumbers.push_back(number);
        Bytes last = m.msg;
        for (const OrderMessage& a : desk.messages)
            if (a.msg.size() >= kSpreadLength && fields::GetDouble(a.msg, o::kOrderNumber) == number) last = a.msg;
        if (auto kept = desk.spreads.find(number); kept != desk.spreads.end()) last = kept->second.record;
        else if (auto done = desk.spreadsDone.find(number); done != desk.spreadsDone.end()) last = done->second;
        const int32_t leg1 = fields::I32(last, o::kFirstBodyByte + 14);
        Bytes e = SpreadEntry(last, m.userId, contract(leg1), contract(fields::I32(last, kSpreadSecondLeg)));
        PutActivity(e, OrderActivity(desk.messages, number, m.userId, kSpreadLength, {2136, 2137, 2138},
                                     {2130, 2131, 2132}, {9004}));
        spreadLog.push_back({branchOf(m.userId), m.userId, fields::TextAt(last, o::kAccountNumber, 10), leg1, std::move(e)});
    }
    // Trades: standing (2) unless the exchange approved a change of the trade (2287 modified, 5;
    // 2282 cancelled, 6) or a script says otherwise. The legs of spread and two-leg orders are
    // the spread trades; every trade is in the trades of the day.
    std::map<int32_t, int16_t> status;
    for (const OrderMessage& m : desk.messages) {
        if ((m.Code() != 2287 && m.Code() != 2282) || m.msg.size() < kTradeLength || fields::I16(m.msg, 12) != 0) continue;
        status[fields::I32(m.msg, host_trade::kFillNumber)] = m.Code() == 2287 ? 5 : 6;
    }
    for (const auto& [fill, scripted] : m_reportScript.tradeStatus) status[fill] = scripted;
    std::vector<ReportEntry> trades;
    std::vector<ReportEntry> spreadTrades;
    std::vector<ReportEntry> cmTrades;
    for (const HostTrade& t : desk.books.Trades()) {
        for (int side = 1; side <= 2; ++side) {
            const int32_t user = side == 1 ? t.buyUser : t.sellUser;
            if (!inScope(user)) continue;
            const double order = side == 1 ? t.buyOrder : t.sellOrder;
            const ContractLine* line = contract(t.token);
            if (capitalMarket && line != nullptr && line->instrument == "EQUITY") {
                // The capital market's 76-byte trade entry.
                Bytes e(kCMTradeEntry, 0);
                fields::PutText(e, 0, line->symbol, 10);
                fields::PutText(e, 10, line->series, 2);
                fields::Put16(e, 12, 1);
                fields::Put32(e, 14, t.quantity);
                fields::Put32(e, 18, t.price);
                PutDouble(e, 22, order);
                fields::Put16(e, 30, static_cast<int16_t>(user));
                fields::Put16(e, 32, side);
                fields::PutText(e, 34, who.memberId, 10);
                fields::PutText(e, 44, who.memberId, 12);
                const auto changed = status.find(t.fillNumber);
                fields::Put16(e, 66, changed != status.end() ? changed->second : int16_t{2});
                fields::Put32(e, 68, t.fillNumber);
                fields::Put32(e, 72, t.time);
                cmTrades.push_back({branchOf(user), user, who.memberId, t.token, std::move(e)});
                continue;
            }
            Bytes e(kTradeEntry, 0);
            PutContract(e, 0, contract(t.token));
            fields::Put16(e, 28, 1);
            fields::Put32(e, 30, t.quantity);
            fields::Put32(e, 34, t.price);
            PutDouble(e, 38, order);
            fields::Put32(e, 46, user);
            fields::Put16(e, 50, side);
            fields::PutText(e, 52, who.memberId, 10);
            e[84] = 0x80;
            const auto changed = status.find(t.fillNumber);
            fields::Put16(e, 86, changed != status.end() ? changed->second : int16_t{2});
            fields::Put32(e, 88, t.fillNumber);
            fields::Put32(e, 92, t.time);
            ReportEntry entry{branchOf(user), user, who.memberId, t.token, std::move(e)};
            if (std::find(spreadNumbers.begin(), spreadNumbers.end(), order) != spreadNumbers.end())
                spreadTrades.push_back(entry);
            trades.push_back(std::move(entry));
        }
    }
    if (capitalMarket) {
        // The capital market's sections, from the day's orders and trades of its securities.
        reports.push_back(report(1821, cmOrders, kCMOrderEntry));
        reports.push_back(report(1824, cmOrderLog, kCMOrderEntry));
        reports.push_back(report(1827, cmTrades, kCMTradeEntry));
        return reports;
    }
    reports.push_back(report(1821, orders, kOrderEntry));
    reports.push_back(report(1824, orderLog, kOrderEntry));
    reports.push_back(report(1827, trades, kTradeEntry));
    reports.push_back(report(1992, spreadLog, kSpreadEntry));
    reports.push_back(report(1993, spreadTrades, kTradeEntry));
    return reports;
}

void CTestHost::ApplyReportScriptLocked(std::vector<std::vector<Bytes>>& reports) {
    const ReportScript& s = m_reportScript;
    if (reports.empty()) return;
    std::vector<Bytes>& first = reports.front();
    // The first trades record claims more entries than it holds.
    if (s.tradesClaimMore > 0 && reports.size() > 2 && reports[2].size() > 2) {
        Bytes& record = reports[2][1];
        const int claimed = static_cast<int16_t>(ReadBE16(record.data() + 70)) + s.tradesClaimMore;
        fields::Put16(record, 70, claimed);
    }
    if (s.extraMessages > 0) {
        // One report of many records: open orders padded with records of no entries.
        std::vector<Bytes>& open = reports.front();
        Bytes trailer = open.back();
        open.pop_back();
        for (int i = 0; i < s.extraMessages; ++i) {
            Bytes r = BuildReportMessage(1821, 'R', kRecordEntries);
            open.push_back(std::move(r));
        }
        fields::Put32(trailer, 42, static_cast<int32_t>(open.size() + 1));
        open.push_back(std::move(trailer));
    }
    if (s.countOneShort) {
        // The trades' trailer counts one message less than were sent.
        std::vector<Bytes>& trades = reports[2];
        fields::Put32(trades.back(), 42, fields::I32(trades.back(), 42) - 1);
    }
    if (s.oversize) {
        Bytes big = BuildReportMessage(1821, 'R', kReportRecordMax + 8);
        first.insert(first.end() - 1, std::move(big));
        fields::Put32(first.back(), 42, static_cast<int32_t>(first.size()));
    }
    if (s.headerWithoutTrailer) first.pop_back();
}

void CTestHost::SendNextReportLocked(XotConnection& c) {
    if (c.reports.empty()) {
        if (m_reportScript.holdClear) return;
        // The download is over: the host ends the call.
        WriteXotPacketLocked(c, x25::BuildClearRequest(c.lcn, 0, 0));
        c.clearing = true;
        m_cv.notify_all();
        return;
    }
    const std::vector<Bytes> report = std::move(c.reports.front());
    c.reports.pop_front();
    size_t sent = 0;
    for (const Bytes& m : report) {
        // Cut short: the report's trailer never comes; the test clears the call.
        if (m_reportScript.clearMidReport && sent + 1 == report.size()) return;
        Bytes copy = m;
        StampSequenceLocked(copy);
        SendXotDataLocked(c, copy);
        ++sent;
    }
    // A report without its trailer is never acknowledged: the next goes at once.
    if (m_reportScript.headerWithoutTrailer && (report.empty() || report.back()[40] != 'T')) SendNextReportLocked(c);
}

void CTestHost::HandleReportMessageLocked(XotConnection& c, const Bytes& msg) {
    const int16_t code = static_cast<int16_t>(ReadBE16(msg.data() + 10));
    if (msg.size() == static_cast<size_t>(kHostHeaderLength)) {
        // The terminal's acknowledgement of a report: its trailer's header.
        ++m_nReportAcks;
        m_cv.notify_all();
        SendNextReportLocked(c);
        return;
    }
    if (!m_options.answerLogon || code != 1900) return;
    if (m_reportScript.headerAheadOfAnswer) {
        Bytes early = BuildReportMessage(1821, 'H', 108);
        fields::Put32(early, 78, static_cast<int32_t>(ReadBE32(msg.data() + 40)));
        StampSequenceLocked(early);
        SendXotDataLocked(c, early);
    }
    m_nLogonReplyXotFd = c.fd;
    m_bReportAccepted = false;
    AnswerLogonLocked(msg);
    m_nLogonReplyXotFd = -1;
    if (!m_bReportAccepted || m_reportScript.noReports) return;
    const int32_t userId = static_cast<int32_t>(ReadBE32(msg.data() + 40));
    auto reports = BuildUserReportsLocked(userId, c.capitalMarket);
    ApplyReportScriptLocked(reports);
    c.reports.assign(std::make_move_iterator(reports.begin()), std::make_move_iterator(reports.end()));
    SendNextReportLocked(c);
}

Bytes BuildReportMessage(int16_t code, char kind, size_t length) {
    Bytes m = BuildHostMessage(code, static_cast<int16_t>(length));
    m[40] = static_cast<uint8_t>(kind);
    return m;
}

std::vector<Bytes> BuildBhavCopy(BhavKind kind, const BhavScript& script) {
    const int16_t code = kind == BhavKind::Statistics ? 1833 : kind == BhavKind::SpreadStatistics ? 1862 : 1836;
    std::vector<Bytes> out;
    Bytes h = BuildReportMessage(code, 'H', static_cast<size_t>(std::max<int16_t>(script.headerLength, 108)));
    fields::Put32(h, 42, HostNow());
    fields::PutText(h, 48, "     ", 5);
    fields::Put32(h, 78, 0);
    out.push_back(std::move(h));
    auto record = [&](int16_t recordCode, size_t length) { return BuildReportMessage(recordCode, 'R', length); };
    if (kind == BhavKind::Indices) {
        out.push_back(record(1836, 44));
        if (script.industryAndSector) {
            Bytes industry = record(1837, 57);
            fields::PutText(industry, 42, kBhavIndustry, 15);
            out.push_back(std::move(industry));
            Bytes sector = record(1838, 72);
            fields::PutText(sector, 42, kBhavIndustry, 15);
            fields::PutText(sector, 57, kBhavSector, 15);
            out.push_back(std::move(sector));
        }
        // 1839: industry and sector names, then the sub-sectors.
        const std::pair<const char*, int32_t> subs[] = {{"SUB ALPHA ONE", 123456}, {"SUB ALPHA TWO", 65432}};
        Bytes r = record(1839, 74 + 20 * std::size(subs));
        fields::PutText(r, 42, kBhavIndustry, 15);
        fields::PutText(r, 57, kBhavSector, 15);
        fields::Put16(r, 72, script.overClaim ? 9 : static_cast<int>(std::size(subs)));
        for (size_t i = 0; i < std::size(subs); ++i) {
            fields::PutText(r, 74 + 20 * i, subs[i].first, 15);
            fields::Put32(r, 74 + 20 * i + 16, subs[i].second);
        }
        out.push_back(std::move(r));
    } else {
        out.push_back(record(code, 44));
        if (kind == BhavKind::Statistics) {
            out.push_back(BuildReportMessage(code, 'D', 44));
            out.push_back(record(code, 44));
        }
    }
    if (script.oversize) out.push_back(record(code, kReportRecordMax + 8));
    if (script.shortOfLength) {
        Bytes r = record(code, 44);
        fields::Put16(r, 38, 300);  // claims more than it holds
        out.push_back(std::move(r));
    }
    Bytes t = BuildReportMessage(code, 'T', 48);
    fields::Put32(t, 42, static_cast<int32_t>(out.size() + 1) + (script.countOff ? 1 : 0));
    t[46] = script.noFinal ? ' ' : 'F';
    out.push_back(std::move(t));
    return out;
}

namespace {

constexpr size_t kStatisticsEntry = 74;
constexpr size_t kSpreadStatisticsEntry = 78;
constexpr size_t kBhavEntriesPerRecord = 6;  // 44 + 6 x 78 stays within 512 bytes

void PutContractKey(Bytes& m, size_t at, const ContractLine* c) {
    fields::PutText(m, at, c ? c->instrument : "", 6);
    fields::PutText(m, at + 6, c ? c->symbol : "", 10);
    fields::Put32(m, at + 16, c ? c->expiry : 0);
    const bool future = !c || c->optionType.empty() || c->optionType == "XX";
    fields::Put32(m, at + 20, future ? -1 : c->strike);
    fields::PutText(m, at + 24, future ? "XX" : c->optionType, 2);
    fields::Put16(m, at + 26, c ? c->caLevel : 0);
}

}  // namespace

bool CTestHost::BroadcastDayBhavCopy(BhavKind kind, const BhavScript& script) {
    std::lock_guard guard(m_lock);
    if (!m_pMarket || kind == BhavKind::Indices) return false;
    const bool spread = kind == BhavKind::SpreadStatistics;
    const int16_t code = spread ? 1862 : 1833;
    const size_t entrySize = spread ? kSpreadStatisticsEntry : kStatisticsEntry;
    // The groups of entries: futures and options (statistics), one group (spreads).
    std::vector<std::vector<Bytes>> groups(spread ? 1 : 2);
    if (spread) {
        for (const auto& [legs, day] : OrderDeskLocked().spreadTrades) {
            if (day.volume == 0) continue;
            Bytes e(entrySize, 0);
            fields::Put16(e, 0, 1);
            PutContractKey(e, 2, m_pMarket->FindContract(legs.first));
            PutContractKey(e, 30, m_pMarket->FindContract(legs.second));
            fields::Put32(e, 58, day.open);
            fields::Put32(e, 62, day.high);
            fields::Put32(e, 66, day.low);
            fields::Put32(e, 70, day.last);
            fields::Put32(e, 74, day.volume);
            groups[0].push_back(std::move(e));
        }
    } else {
        SyncTradesLocked();
        for (int16_t marketType = 1; marketType <= 4; ++marketType) {
            for (const ContractLine& c : m_pMarket->contracts) {
                if (c.instrument.empty()) continue;
                const TokenMarketData d = MarketDataLocked(c.token, marketType);
                const bool quoted = d.buy[0].quantity > 0 || d.sell[0].quantity > 0;
                if (d.volume == 0 && !quoted) continue;
                Bytes e(entrySize, 0);
                PutContractKey(e, 0, &c);
                fields::Put16(e, 28, marketType);
                fields::Put32(e, 30, d.open);
                fields::Put32(e, 34, d.high);
                fields::Put32(e, 38, d.low);
                fields::Put32(e, 42, d.lastPrice);
                fields::Put32(e, 46, d.volume);
                // Hundredths x 100: divided by 10^9 the value is in lacs.
                PutDouble(e, 50, d.tradedValue * 100.0);
                fields::Put32(e, 58, d.close);
                fields::Put32(e, 62, d.openInterest);
                const int32_t yesterday = d.openInterestClose >= 0 ? d.openInterestClose
                                          : d.openInterestOpen >= 0 ? d.openInterestOpen
                                                                    : d.openInterest;
                fields::Put32(e, 66, d.openInterest - yesterday);
                const bool future = c.optionType.empty() || c.optionType == "XX";
                groups[future ? 0 : 1].push_back(std::move(e));
            }
        }
    }
    std::vector<Bytes> out;
    Bytes h = BuildReportMessage(code, 'H', 108);
    fields::Put32(h, 42, HostNow());
    fields::PutText(h, 48, "     ", 5);
    fields::Put32(h, 78, 0);
    if (!script.noHeader) out.push_back(std::move(h));
    bool claimed = false;
    for (size_t g = 0; g < groups.size(); ++g) {
        if (g > 0 && !groups[g - 1].empty() && !groups[g].empty()) out.push_back(BuildReportMessage(code, 'D', 44));
        for (size_t first = 0; first < groups[g].size(); first += kBhavEntriesPerRecord) {
            const size_t n = std::min(kBhavEntriesPerRecord, groups[g].size() - first);
            Bytes r = BuildReportMessage(code, 'R', 44 + n * entrySize);
            const int count = static_cast<int>(n) + (claimed ? 0 : script.claimMore);
            claimed = true;
            fields::Put16(r, 42, count);
            for (size_t i = 0; i < n; ++i)
                std::copy(groups[g][first + i].begin(), groups[g][first + i].end(), r.begin() + 44 + i * entrySize);
            out.push_back(std::move(r));
        }
    }
    Bytes t = BuildReportMessage(code, 'T', 48);
    fields::Put32(t, 42, static_cast<int32_t>(out.size() + 1) + (script.countOff ? 1 : 0) + (script.noHeader ? 1 : 0));
    t[46] = script.noFinal ? ' ' : 'F';
    out.push_back(std::move(t));
    return BroadcastLocked(out, kStreamIdCO);
}

}  // namespace testhost
