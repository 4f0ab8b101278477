// The host's previous-trades answers: 1060 pages the trades of a token that the asker may see (from
// the trade confirmations 2222 the host sent its members' users), four a page, buys before sells,
// with the buy and sell totals and the token's market data; 1140 answers the market data alone.
#include <algorithm>
#include <tuple>

#include "testhost/marketdata.h"
#include "testhost/orderdesk.h"
#include "testhost/wirefields.h"

namespace testhost {

namespace ptf = testhost::fields;
namespace t = host_trade;

namespace {

constexpr int16_t kPrevTradesRequest = 1060;
constexpr int16_t kPrevTradesAnswer = 1061;
constexpr int16_t kPrevStatsRequest = 1140;
constexpr int16_t kPrevStatsAnswer = 1141;
constexpr size_t kPrevTradesRequestLength = 90;
constexpr size_t kPrevStatsRequestLength = 48;
constexpr size_t kPrevStatsAnswerLength = 62;
constexpr size_t kPrevTradesRecords = 94;
constexpr size_t kPrevTradesRecordLength = 68;
constexpr int16_t kPrevTradesErrorLength = 54 + static_cast<int16_t>(kHostErrorTextLength);
constexpr int16_t kPrevTradesErrScope = 16148;
const char* const kPrevTradesTextScope = "Trades of this user or branch can not be inquired.";
const char* const kPrevTradesTextMember = "Trades of another member can not be inquired.";

// One side of one trade as the host sent it to its user.
struct PrevTradeSide {
    int16_t side = 0;
    int32_t time = 0;
    int32_t fill = 0;
    const Bytes* msg = nullptr;
    auto Order() const { return std::tie(side, time, fill); }
};

int16_t PrevTradesMarketType(uint8_t bookDigit) {
    switch (bookDigit) {
    case '5': return 2;
    case '6': return 3;
    case '7': return 4;
    default: return 1;
    }
}

}  // namespace

bool CTestHost::AnswerPrevTradesLocked(const Bytes& request) {
    const int16_t code = ptf::I16(request, 10);
    if (code != kPrevTradesRequest && code != kPrevStatsRequest) return false;
    const int32_t asker = m_nSignedOnUser;
    const size_t length = code == kPrevTradesRequest ? kPrevTradesRequestLength : kPrevStatsRequestLength;
    if (asker == 0 || request.size() != length) {
        OrderFaultLocked("request " + std::to_string(code) + " of user " + std::to_string(asker) + ": length " +
                         std::to_string(request.size()) + ", not " + std::to_string(length));
        return false;
    }
    const int32_t now = HostNow();
    const int32_t token = ptf::I32(request, 40);
    const TokenMarketData data = MarketDataLocked(token, 1);
    std::vector<OrderMessage> out;
    auto answer = [&](Bytes m) {
        ptf::Put32(m, 4, now);
        out.push_back({asker, std::move(m)});
        SendOrderMessagesLocked(out);
    };
    if (code == kPrevStatsRequest) {
        Bytes m = BuildHostMessage(kPrevStatsAnswer, static_cast<int16_t>(kPrevStatsAnswerLength));
        ptf::Put32(m, 40, token);
        ptf::Put16(m, 44, ptf::I16(request, 44));
        ptf::Put32(m, 46, data.lastPrice);
        ptf::Put32(m, 50, data.lastQuantity);
        ptf::Put32(m, 54, data.lastTime);
        ptf::Put32(m, 58, data.volume);
        answer(std::move(m));
        return true;
    }

    // The asker's scope: a dealer his own trades, a branch manager his branch's, a corporate
    // manager or a control user the member's. The branch and user asked narrow it, never widen it.
    const auto me = m_logonUsers.find(asker);
    const std::string member = me != m_logonUsers.end() ? me->second.memberId : std::string();
    const int16_t type = me != m_logonUsers.end() ? me->second.userType : 0;
    const int16_t myBranch = me != m_logonUsers.end() ? me->second.branch : 0;
    const int16_t askedBranch = ptf::I16(request, 52);
    const int32_t askedUser = ptf::I32(request, 54);
    auto branchOf = [&](int32_t user) {
        auto it = m_logonUsers.find(user);
        return it != m_logonUsers.end() ? it->second.branch : static_cast<int16_t>(0);
    };
    auto inScope = [&](int32_t user) {
        if (type == 4 || type == 1 || type == 2) return true;
        if (type == 5) return branchOf(user) == myBranch;
        return user == asker;
    };
    auto refuse = [&](const char* text) {
        Bytes m = BuildErrorAnswer(kPrevTradesAnswer, kPrevTradesErrorLength, kPrevTradesErrScope, text);
        answer(std::move(m));
    };
    if (member.empty() || ptf::TextAt(request, 46, 5) != member) {
        refuse(kPrevTradesTextMember);
        return true;
    }
    if ((askedUser != 0 && !inScope(askedUser)) || (askedBranch != 0 && type != 4 && type != 1 && type != 2 &&
                                                    askedBranch != myBranch)) {
        refuse(kPrevTradesTextScope);
        return true;
    }

    const ContractLine* contract = nullptr;
    if (m_pMarket)
        for (const ContractLine& c : m_pMarket->contracts)
            if (c.token == token) contract = &c;
    const int16_t marketType = ptf::I16(request, 44);
    const std::string account = ptf::TextAt(request, 58, 10);
    const int32_t endTime = ptf::I32(request, 70);
    const int32_t startTime = ptf::I32(request, 74);
    const char openClose = request[87] == '1' ? 'O' : request[87] == '2' ? 'C' : 0;
    const char cover = request[89] == '1' ? 'V' : request[89] == '2' ? 'U' : 0;

    std::vector<PrevTradeSide> trades;
    const OrderDesk& desk = OrderDeskLocked();
    for (const OrderMessage& om : desk.messages) {
        const Bytes& m = om.msg;
        if (om.Code() != 2222 || m.size() < static_cast<size_t>(kTradeLength) || contract == nullptr) continue;
        if (ptf::TextAt(m, t::kInstrument, 6) != contract->instrument || ptf::TextAt(m, t::kSymbol, 10) != contract->symbol ||
            ptf::I32(m, t::kExpiry) != contract->expiry)
            continue;
        if (contract->instrument.rfind("OPT", 0) == 0 &&
            (ptf::I32(m, t::kStrike) != contract->strike || ptf::TextAt(m, t::kOptionType, 2) != contract->optionType))
            continue;
        if (PrevTradesMarketType(m[t::kBookDigit]) != marketType) continue;
        const int32_t user = ptf::I32(m, t::kUserId);
        if (ptf::TextAt(m, t::kBrokerId, 5) != member || !inScope(user)) continue;
        if (askedUser != 0 && user != askedUser) continue;
        if (askedBranch != 0 && branchOf(user) != askedBranch) continue;
        const std::string tradeAccount = ptf::TextAt(m, t::kAccount, 10);
        if (account == "ALL CLIENT" ? tradeAccount == member : account != "ALL" && tradeAccount != account) continue;
        if (openClose != 0 && m[t::kOpenClose] != openClose) continue;
        if (cover != 0 && m[t::kCoverUncover] != cover) continue;
        const int32_t time = ptf::I32(m, t::kActivityTime);
        if ((startTime != 0 && time <= startTime) || (endTime != 0 && time >= endTime)) continue;
        trades.push_back({ptf::I16(m, t::kSide), time, ptf::I32(m, t::kFillNumber), &m});
    }
    std::sort(trades.begin(), trades.end(), [](const PrevTradeSide& a, const PrevTradeSide& b) { return a.Order() < b.Order(); });

    // The page: the row key at 78 is the edge row's (time, fill), blanks for none.
    const char direction = static_cast<char>(request[88]);
    const bool anchored = !std::all_of(request.begin() + 78, request.begin() + 86, [](uint8_t b) { return b == ' '; });
    const PrevTradeSide edge{static_cast<int16_t>(request[86] - '0'), ptf::I32(request, 78), ptf::I32(request, 82), nullptr};
    size_t first = 0, count = 0;
    const size_t n = trades.size();
    if (direction == 'E') {
        first = n > 4 ? n - 4 : 0;
    } else if (direction == 'D' && anchored) {
        first = static_cast<size_t>(std::upper_bound(trades.begin(), trades.end(), edge,
                                                     [](const PrevTradeSide& a, const PrevTradeSide& b) {
                                                         return a.Order() < b.Order();
                                                     }) -
                                    trades.begin());
    } else if (direction == 'U' && anchored) {
        const size_t at = static_cast<size_t>(std::lower_bound(trades.begin(), trades.end(), edge,
                                                               [](const PrevTradeSide& a, const PrevTradeSide& b) {
                                                                   return a.Order() < b.Order();
                                                               }) -
                                              trades.begin());
        first = at >= 4 ? at - 4 : 0;
        if (at == 0) first = n;  // nothing before the first row
    }
    count = first < n ? std::min<size_t>(4, n - first) : 0;

    Bytes m = BuildHostMessage(kPrevTradesAnswer, static_cast<int16_t>(kPrevTradesRecords + kPrevTradesRecordLength * count));
    ptf::Put16(m, 42, data.status);
    ptf::Put32(m, 44, data.lastQuantity);
    ptf::Put32(m, 48, data.lastTime);
    ptf::Put32(m, 52, data.volume);
    ptf::Put32(m, 56, data.lastPrice);
    const double multiplier = m_pMarket && contract != nullptr ? m_pMarket->MultiplierOf(*contract) : 1;
    int32_t buyQty = 0, sellQty = 0, buys = 0, sells = 0;
    double buyValue = 0, sellValue = 0;
    for (const PrevTradeSide& s : trades) {
        const int32_t qty = ptf::I32(*s.msg, t::kFillQty);
        // The turnover in hundredths, with the multiplier the terminal keeps for the contract.
        const double value = static_cast<double>(qty) * ptf::I32(*s.msg, t::kFillPrice) * multiplier;
        if (s.side == 1) buyQty += qty, buyValue += value, ++buys;
        else sellQty += qty, sellValue += value, ++sells;
    }
    ptf::Put32(m, 60, buyQty);
    ptf::PutDouble(m, 64, buyValue);
    ptf::Put32(m, 72, sellQty);
    ptf::PutDouble(m, 76, sellValue);
    ptf::Put32(m, 84, buys);
    ptf::Put32(m, 88, sells);
    ptf::Put16(m, 92, static_cast<int>(count));
    for (size_t i = 0; i < count; ++i) {
        const PrevTradeSide& s = trades[first + i];
        const Bytes& src = *s.msg;
        const size_t at = kPrevTradesRecords + kPrevTradesRecordLength * i;
        std::copy_n(src.begin() + t::kOrderNumber, 8, m.begin() + at);
        m[at + 8] = static_cast<uint8_t>('0' + s.side);
        m[at + 9] = src[t::kOpenClose];
        ptf::Put32(m, at + 10, s.fill);
        ptf::Put32(m, at + 14, ptf::I32(src, t::kFillQty));
        ptf::Put32(m, at + 18, ptf::I32(src, t::kFillPrice));
        ptf::Put32(m, at + 22, s.time);
        ptf::Put32(m, at + 26, s.time);
        ptf::Put32(m, at + 30, s.fill);
        m[at + 40] = src[t::kGiveUp];
        ptf::PutText(m, at + 42, ptf::TextAt(src, t::kParticipant, 12), 12);
        ptf::PutText(m, at + 54, ptf::TextAt(src, t::kAccount, 10), 10);
        ptf::Put32(m, at + 64, ptf::I32(src, t::kUserId));
    }
    answer(std::move(m));
    return true;
}

}  // namespace testhost
