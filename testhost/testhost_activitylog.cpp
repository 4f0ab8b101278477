// The host's activity log: 1050 answered by 1051 from what the host sent about each order of a
// contract: its entry ("  "), modification ("OM") and cancellation ("OC"), each of its trades
// ("B " or "S ") and their modification ("TM") or cancellation ("TC").
//
// Activities are ranked by order number, time, kind and trade number, and paged four at a time by
// the request's letter: 'H' the first four, 'D' the four after the continuation, 'U' the four
// before it (the first four when fewer lie before), 'E' the last four. The continuation is the
// order number at body 30 and the host's own 8-byte key at 38, as the terminal got them with the
// row it pages from; the key is the activity's place in the host's message log.
#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>

#include "testhost/orderdesk.h"
#include "testhost/wirefields.h"

namespace testhost {

namespace o = host_order;
namespace t = host_trade;

namespace {

constexpr size_t kAlRequestLength = 88;
constexpr size_t kAlRecordLength = 74;
constexpr int kAlPage = 4;
constexpr int16_t kAlAnswerLength = 42 + kAlPage * static_cast<int16_t>(kAlRecordLength);
constexpr int16_t kAlErrorAnswerLength = 54 + static_cast<int16_t>(kHostErrorTextLength);
constexpr const char* kAlTextNoSecurity = "Security is not available.";

// One activity as the host logged it.
struct Activity {
    double number = 0;
    int32_t time = 0;
    int16_t kind = 0;       // 1 entry, 2 modification, 5 cancellation, 11 trade, 12 its modification, 13 its cancellation
    int32_t fill = 0;
    uint64_t key = 0;       // the place in the message log
    int32_t user = 0;
    std::string broker;
    std::string account;
    int16_t book = 0;
    char openClose = ' ';
    Bytes record = Bytes(kAlRecordLength, 0);
};

bool AlBefore(const Activity& a, const Activity& b) {
    return std::tie(a.number, a.time, a.kind, a.fill, a.key) < std::tie(b.number, b.time, b.kind, b.fill, b.key);
}

// The market type of an order's book: odd lot, retail debt, auction, else the regular market.
int16_t AlMarketOfBook(int16_t book) { return book == 5 ? 2 : book == 6 ? 3 : book == 7 ? 4 : 1; }

void AlPutCode(Bytes& r, const char* code) {
    r[60] = static_cast<uint8_t>(code[0]);
    r[61] = static_cast<uint8_t>(code[1]);
}

}  // namespace

bool CTestHost::AnswerActivityLogLocked(const Bytes& request) {
    if (request.size() < 12 || fields::I16(request, 10) != 1050) return false;
    const int32_t asker = m_nSignedOnUser;
    if (asker == 0) {
        OrderFaultLocked("request 1050: no user is signed on");
        return false;
    }
    if (request.size() != kAlRequestLength) {
        OrderFaultLocked("request 1050 of user " + std::to_string(asker) + ": length " + std::to_string(request.size()) +
                         ", not 88");
        return false;
    }
    OrderDesk& desk = OrderDeskLocked();
    const int32_t now = HostNow();
    const int32_t token = fields::I32(request, 40);
    std::vector<OrderMessage> out;
    auto refuse = [&](int16_t error, const std::string& text) {
        Bytes m = BuildErrorAnswer(1051, kAlErrorAnswerLength, error, text);
        fields::Put32(m, 4, now);
        out.push_back({asker, std::move(m)});
        SendOrderMessagesLocked(out);
        return true;
    };
    OrderRefusal script;
    if (desk.TakeScript(1050, &script)) return refuse(script.error, script.text.empty() ? kRefusalTextDefault : script.text);

    // The asker's scope: a dealer his own orders, a branch manager (type 5) his branch, the others
    // (corporate managers, CONTROL and INQUIRY users) the member.
    const auto known = m_logonUsers.find(asker);
    if (known == m_logonUsers.end()) return refuse(kQuickCancelErrorScope, kQuickCancelTextScope);
    const LogonUser& who = known->second;
    const std::string member = fields::TextAt(request, 46, 5);
    const int16_t branch = fields::I16(request, 52);
    const int32_t user = fields::I32(request, 54);
    bool inScope = member == who.memberId;
    if (user != 0) {
        const auto named = m_logonUsers.find(user);
        if (named != m_logonUsers.end() && named->second.memberId != who.memberId) inScope = false;
    }
    if (who.userType == 5) inScope = inScope && branch == who.branch;
    else if (who.userType < 1 || who.userType > 4) inScope = inScope && branch == who.branch && user == who.userId;
    if (!inScope) return refuse(kQuickCancelErrorScope, kQuickCancelTextScope);
    const ContractLine* contract = nullptr;
    if (desk.market)
        for (const ContractLine& c : desk.market->contracts)
            if (c.token == token) contract = &c;
    if (contract == nullptr) return refuse(kInquiryErrorNotFound, kAlTextNoSecurity);

    const int16_t market = fields::I16(request, 44);
    // Blanks and NULs alike end the account.
    std::string account(reinterpret_cast<const char*>(request.data() + 58), 10);
    account = account.substr(0, account.find('\0'));
    while (!account.empty() && account.back() == ' ') account.pop_back();
    const char position = static_cast<char>(request[69]);
    auto branchOf = [&](int32_t id) {
        auto it = m_logonUsers.find(id);
        return it != m_logonUsers.end() ? it->second.branch : int16_t{0};
    };

    // The log: what was sent about the orders of the contract.
    std::vector<Activity> log;
    std::set<double> ofContract;
    auto sameContract = [&](const Bytes& m, size_t instrument, size_t symbol, size_t expiry, size_t strike, size_t option) {
        return fields::TextAt(m, instrument, 6) == contract->instrument && fields::TextAt(m, symbol, 10) == contract->symbol &&
               fields::I32(m, expiry) == contract->expiry && fields::I32(m, strike) == contract->strike &&
               fields::TextAt(m, option, 2) == contract->optionType;
    };
    for (size_t i = 0; i < desk.messages.size(); ++i) {
        const OrderMessage& om = desk.messages[i];
        const Bytes& m = om.msg;
        const int16_t code = om.Code();
        if (fields::I16(m, 12) != 0) continue;
        // An order carries its token (the contract's texts may be blank); a trade its order's.
        if ((code == 2073 || code == 2074 || code == 2075) && m.size() >= o::kRegularLength &&
            fields::I32(m, o::kFirstBodyByte + 14) == token) {
            ofContract.insert(fields::GetDouble(m, o::kOrderNumber));
            Activity a;
            a.number = fields::GetDouble(m, o::kOrderNumber);
            a.time = fields::I32(m, o::kLastModified);
            a.kind = code == 2073 ? 1 : code == 2074 ? 2 : 5;
            a.key = i + 1;
            a.user = om.userId;
            a.broker = fields::TextAt(m, o::kBrokerId, 5);
            a.account = fields::TextAt(m, o::kAccountNumber, 10);
            a.book = fields::I16(m, o::kBookType);
            a.openClose = static_cast<char>(m[o::kOpenClose]);
            Bytes& r = a.record;
            const int16_t side = fields::I16(m, o::kBuySell);
            fields::Put32(r, 0, om.userId);
            std::copy_n(m.begin() + o::kParticipant, 12, r.begin() + 4);
            r[17] = m[o::kOpenClose];
            r[18] = 'U';
            fields::PutDouble(r, 20, a.number);
            fields::Put16(r, 28, side);
            fields::Put32(r, 30, fields::I32(m, o::kTotalVolRemaining));
            // The host's entries hold a buy's price and trigger negated.
            const int32_t price = fields::I32(m, o::kPrice);
            const int32_t trigger = fields::I32(m, o::kTriggerPrice);
            fields::Put32(r, 34, side == 1 ? -price : price);
            r[38] = m[o::kTermsByte0];  // the flags word as the order carried it: low byte first
            r[39] = m[o::kTermsByte1];
            fields::Put32(r, 40, fields::I32(m, o::kGoodTillDate));
            fields::Put32(r, 44, fields::I32(m, o::kDisclosedVol));
            fields::Put32(r, 48, fields::I32(m, o::kMinFillQty));
            fields::Put32(r, 52, side == 1 ? -trigger : trigger);
            AlPutCode(r, code == 2073 ? "  " : code == 2074 ? "OM" : "OC");
            fields::Put32(r, 62, a.time);
            log.push_back(std::move(a));
        } else if (code == 2222 && m.size() >= kTradeLength &&
                   (ofContract.count(fields::GetDouble(m, t::kOrderNumber)) != 0 ||
                    sameContract(m, t::kInstrument, t::kSymbol, t::kExpiry, t::kStrike, t::kOptionType))) {
            Activity a;
            a.number = fields::GetDouble(m, t::kOrderNumber);
            a.time = fields::I32(m, t::kActivityTime);
            a.kind = 11;
            a.fill = fields::I32(m, t::kFillNumber);
            a.key = i + 1;
            a.user = om.userId;
            a.broker = fields::TextAt(m, t::kBrokerId, 5);
            a.account = fields::TextAt(m, t::kAccount, 10);
            a.book = static_cast<int16_t>(m[t::kBookDigit] - '0');
            a.openClose = static_cast<char>(m[t::kOpenClose]);
            Bytes& r = a.record;
            const int16_t side = fields::I16(m, t::kSide);
            fields::Put32(r, 0, om.userId);
            std::copy_n(m.begin() + t::kParticipant, 12, r.begin() + 4);
            r[17] = m[t::kOpenClose];
            r[18] = m[t::kCoverUncover];
            fields::PutDouble(r, 20, a.number);
            fields::Put16(r, 28, side);
            fields::Put32(r, 30, fields::I32(m, t::kFillQty));
            const int32_t price = fields::I32(m, t::kFillPrice);
            fields::Put32(r, 34, side == 1 ? -price : price);
            fields::Put32(r, 56, a.fill);
            AlPutCode(r, side == 1 ? "B " : "S ");
            fields::Put32(r, 62, a.time);
            log.push_back(std::move(a));
        }
    }
    // A trade's modification or cancellation: a copy of the party's trade under its own code.
    for (size_t i = 0; i < desk.messages.size(); ++i) {
        const OrderMessage& om = desk.messages[i];
        const int16_t code = om.Code();
        if ((code != 2282 && code != 2287) || om.msg.size() < 80 || fields::I16(om.msg, 12) != 0) continue;
        const int32_t fill = fields::I32(om.msg, 72);
        for (size_t k = 0, n = log.size(); k < n; ++k) {
            if (log[k].kind != 11 || log[k].fill != fill || log[k].user != om.userId) continue;
            Activity a = log[k];
            a.kind = code == 2287 ? 12 : 13;
            a.time = fields::I32(om.msg, 4);
            a.key = i + 1;
            AlPutCode(a.record, code == 2287 ? "TM" : "TC");
            fields::Put32(a.record, 62, a.time);
            log.push_back(std::move(a));
        }
    }

    std::vector<Activity> kept;
    for (Activity& a : log) {
        if (a.broker != member || AlMarketOfBook(a.book) != market) continue;
        if (branch != 0 && branchOf(a.user) != branch) continue;
        if (user != 0 && a.user != user) continue;
        if (account == "ALL CLIENT") {
            if (a.account == member) continue;
        } else if (account != "ALL" && !account.empty() && a.account != account) {
            continue;
        }
        if ((position == 'O' || position == 'C') && a.openClose != position) continue;
        kept.push_back(std::move(a));
    }
    std::sort(kept.begin(), kept.end(), AlBefore);

    // The page.
    const char letter = static_cast<char>(request[86]);
    const double cursorNumber = fields::GetDouble(request, 70);
    uint64_t cursorKey = 0;
    for (size_t b = 0; b < 8; ++b) cursorKey = (cursorKey << 8) | request[78 + b];
    const auto at = std::find_if(kept.begin(), kept.end(),
                                 [&](const Activity& a) { return a.number == cursorNumber && a.key == cursorKey; });
    const size_t cursor = static_cast<size_t>(at - kept.begin());
    size_t first = 0;
    if (letter == 'D') first = at == kept.end() ? kept.size() : cursor + 1;
    else if (letter == 'U') first = at == kept.end() || cursor < kAlPage ? 0 : cursor - kAlPage;
    else if (letter == 'E') first = kept.size() > kAlPage ? kept.size() - kAlPage : 0;
    const size_t count = std::min<size_t>(kAlPage, kept.size() > first ? kept.size() - first : 0);

    Bytes m = BuildHostMessage(1051, kAlAnswerLength);
    fields::Put32(m, 4, now);
    fields::Put16(m, 40, static_cast<int>(count));
    for (size_t i = 0; i < count; ++i) {
        Activity& a = kept[first + i];
        fields::Put64(a.record, 66, a.key);
        std::copy(a.record.begin(), a.record.end(), m.begin() + 42 + static_cast<long>(kAlRecordLength * i));
    }
    out.push_back({asker, std::move(m)});
    SendOrderMessagesLocked(out);
    return true;
}

}  // namespace testhost
