// The host's spread order details inquiry: 1240 answered by 1241 from the kept spreads of the two
// leg tokens, the named user's open spreads within the asker's scope that pass the account, a
// few entries to a packet (an option), the last packet marked; no order gives one empty packet,
// an unknown token or another member an error answer.
#include <algorithm>

#include "testhost/orderdesk.h"
#include "testhost/wirefields.h"

namespace testhost {

namespace o = host_order;

namespace {

constexpr size_t kSdRequestLength = 78;
constexpr size_t kSdEntryLength = 48;
constexpr size_t kSdFirstEntry = 52;
constexpr int16_t kSdErrorAnswerLength = 54 + static_cast<int16_t>(kHostErrorTextLength);
constexpr size_t kSdPriceDifference = 316;
constexpr size_t kSdSecondLeg = 320;
constexpr const char* kSdTextNoSecurity = "Security is not available.";

}  // namespace

bool CTestHost::AnswerSpreadDetailsLocked(const Bytes& request) {
    // The length is tested first because the code is read from bytes 10 and 11. False means no
    // 1241 went out.
    if (request.size() < 12 || fields::I16(request, 10) != 1240) return false;
    const int32_t asker = m_nSignedOnUser;
    if (asker == 0) {
        OrderFaultLocked("request 1240: no user is signed on");
        return false;
    }
    // A request of another length is recorded as a fault and gets no answer, while the refusals
    // further down send a 1241 and return true.
    if (request.size() != kSdRequestLength) {
        OrderFaultLocked("request 1240 of user " + std::to_string(asker) + ": length " + std::to_string(request.size()) +
                         ", not 78");
        return false;
    }
    OrderDesk& desk = OrderDeskLocked();
    const int32_t now = HostNow();
    std::vector<OrderMessage> out;
    // Sends the error answer at once and returns true, so a check can end the method with a plain
    // return refuse(...).
    auto refuse = [&](int16_t error, const std::string& text) {
        Bytes m = BuildErrorAnswer(1241, kSdErrorAnswerLength, error, text);
        fields::Put32(m, 4, now);
        fields::Put16(m, 40, error);
        out.push_back({asker, std::move(m)});
        SendOrderMessagesLocked(out);
        return true;
    };
    OrderRefusal script;
    // A scripted refusal comes before the scope and token checks, so even a request that would
    // pass them can be refused.
    if (desk.TakeScript(1240, &script)) return refuse(script.error, script.text.empty() ? kRefusalTextDefault : script.text);

    const int32_t leg1 = fields::I32(request, 44);
    const int32_t leg2 = fields::I32(request, 48);
    const auto known = m_logonUsers.find(asker);
    if (known == m_logonUsers.end()) return refuse(kQuickCancelErrorScope, kQuickCancelTextScope);
    const LogonUser& who = known->second;
    const std::string member = fields::TextAt(request, 54, 5);
    const int16_t branch = fields::I16(request, 60);
    const int32_t user = fields::I32(request, 62);
    // Within the asker's scope: a dealer's own orders, a branch manager's branch, the member for
    // corporate managers, CONTROL and INQUIRY users.
    bool inScope = member == who.memberId;
    // Types 1 to 4 need only the member to match. Type 5 must also name its own branch. Other
    // types must name their branch and their own user id, so user 0, which means all users below,
    // is refused to them.
    if (who.userType == 5) inScope = inScope && branch == who.branch;
    else if (who.userType < 1 || who.userType > 4) inScope = inScope && branch == who.branch && user == who.userId;
    if (!inScope) return refuse(kQuickCancelErrorScope, kQuickCancelTextScope);
    // Without a loaded market no token is known, and the inquiry ends in the not-found answer.
    auto knownToken = [&](int32_t token) {
        return desk.market && std::any_of(desk.market->contracts.begin(), desk.market->contracts.end(),
                                          [&](const ContractLine& c) { return c.token == token; });
    };
    if (leg1 == -1 || leg2 == -1 || !knownToken(leg1) || !knownToken(leg2))
        return refuse(kInquiryErrorNotFound, kSdTextNoSecurity);

    // Blanks and NULs alike end the account.
    std::string account(reinterpret_cast<const char*>(request.data() + 68), 10);
    // Only trailing blanks are removed, so the inner blank of "ALL CLIENT", which fills the ten
    // bytes exactly, survives for the comparison below.
    for (char& ch : account)
        if (ch == '\0') ch = ' ';
    while (!account.empty() && account.back() == ' ') account.pop_back();

    std::vector<Bytes> entries;
    for (const auto& [number, kept] : desk.spreads) {
        const Bytes& r = kept.record;
        // Entries read the record up to the second leg's open/close at byte 396, so a shorter
        // record is passed over.
        if (kept.legs != 1 || r.size() < 480) continue;
        if (fields::I32(r, o::kFirstBodyByte + 14) != leg1 || fields::I32(r, kSdSecondLeg) != leg2) continue;
        if (user != 0 && kept.userId != user) continue;
        if (fields::TextAt(r, o::kBrokerId, 5) != member) continue;
        const int32_t remaining = fields::I32(r, o::kTotalVolRemaining);
        // 2130 and 2131 are the codes that the cancellation answers of a spread and of a two-leg
        // combination carry.
        if (remaining <= 0 || fields::I16(r, 10) == 2131 || fields::I16(r, 10) == 2130) continue;
        const std::string orderAccount = fields::TextAt(r, o::kAccountNumber, 10);
        // "ALL CLIENT" leaves out the orders whose account is the member's own id, "ALL" takes
        // them too, and other text must equal the order's account.
        if (account == "ALL CLIENT") {
            if (orderAccount == member) continue;
        } else if (account != "ALL" && orderAccount != account) {
            continue;
        }
        const int16_t leg2Side = fields::I16(r, kSdSecondLeg + 40);
        Bytes e(kSdEntryLength, 0);
        fields::Put32(e, 0, kept.userId);
        fields::Put16(e, 4, leg2Side == 1 ? 1 : 2);
        e[6] = r[o::kOpenClose];
        e[7] = r[kSdSecondLeg + 76];
        fields::PutDouble(e, 10, number);
        // As the terminal keeps it: negated when leg 2 buys.
        const int32_t difference = fields::I32(r, kSdPriceDifference);
        fields::Put32(e, 18, leg2Side == 1 ? -difference : difference);
        fields::Put32(e, 22, remaining);
        fields::PutText(e, 26, orderAccount, 10);
        fields::PutText(e, 36, fields::TextAt(r, o::kParticipant, 12), 12);
        entries.push_back(std::move(e));
    }

    // At least one entry goes into a packet: with zero, the position below would never advance and
    // the loop would not end.
    const size_t perPacket = static_cast<size_t>(std::max(1, m_options.spreadDetailsPerPacket));
    size_t at = 0;
    // The body runs once even without entries, which gives the empty packet marked last. Five
    // entries at two to a packet give counts of 2, 2 and 1, with the last mark 0, 0 and 1.
    do {
        const size_t count = std::min(perPacket, entries.size() - at);
        // Two entries make a message of 52 + 2 * 48 = 148 bytes.
        Bytes m = BuildHostMessage(1241, static_cast<int16_t>(kSdFirstEntry + kSdEntryLength * count));
        fields::Put32(m, 4, now);
        fields::Put16(m, 48, static_cast<int>(count));
        fields::Put16(m, 50, at + count >= entries.size() ? 1 : 0);
        for (size_t i = 0; i < count; ++i)
            std::copy(entries[at + i].begin(), entries[at + i].end(), m.begin() + static_cast<long>(kSdFirstEntry + kSdEntryLength * i));
        out.push_back({asker, std::move(m)});
        at += count;
    } while (at < entries.size());
    // The packets leave together, in the order they were built.
    SendOrderMessagesLocked(out);
    return true;
}

}  // namespace testhost
