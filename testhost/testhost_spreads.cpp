// The host's side of the spread and combination orders (480 bytes): echoed, confirmed, traded in
// the spread book or against the regular books (testhost_spreadbook.cpp), modified and cancelled,
// or refused.
#include <algorithm>

#include "testhost/masterfiles.h"
#include "testhost/orderdesk.h"
#include "testhost/wirefields.h"

namespace testhost {

using namespace fields;
namespace o = host_order;

namespace {

constexpr size_t kSpreadLength = 480;
constexpr size_t kMarkerAt = 219;       // 'P'
constexpr size_t kModifierAt = 46;
constexpr size_t kReasonAt = 48;
constexpr size_t kPriceDifference = 316;
// The second and third legs' blocks: token, volumes and prices.
constexpr size_t kLegBlock[2] = {320, 400};
constexpr size_t kLegTotalRemaining = 50;  // from the block's start
constexpr size_t kLegVolume = 54;
constexpr size_t kLegPrice = 62;
// New numbers start one above this. Whole numbers of this size are still exact in a double, so
// adding 1 gives a distinct number and finding an order by equality works.
constexpr double kFirstSpreadNumber = 2000000000000000.0;

bool IsSpreadCode(int16_t code) {
    return code == 2100 || code == 2102 || code == 2104 || code == 2106 || code == 2118;
}

// The legs of a request: by its code for a new order; otherwise a third leg's token makes three,
// leg prices without a price difference two.
int LegsOf(const Bytes& r) {
    // The result is a kind rather than a plain count: 1 is a spread, which has two legs but one
    // price difference, while 2 and 3 are combinations. The answer codes are formed by adding it
    // to a base, so 2123 + 1 confirms a spread.
    switch (I16(r, 10)) {
    case 2100: return 1;
    case 2102: return 2;
    case 2104: return 3;
    default: break;
    }
    // The third leg is tested before the prices, because a three-leg request can also have leg
    // prices and no difference and would then be taken for two legs.
    if (I32(r, kLegBlock[1]) != 0) return 3;
    if (I32(r, kPriceDifference) == 0 && (I32(r, o::kPrice) != 0 || I32(r, kLegBlock[0] + kLegPrice) != 0)) return 2;
    return 1;
}

// The answer of code: the order's bytes with the host's header and fields.
Bytes SpreadAnswer(Bytes m, int16_t code, int16_t error, int16_t reason, int32_t now, char modifier = ' ') {
    // The header fields are cleared before they are written, as the time at byte 4 lies in the
    // first cleared range. The order arrives by value, so the caller's record keeps its own code
    // and header.
    std::fill(m.begin(), m.begin() + 8, 0);
    std::fill(m.begin() + 14, m.begin() + 38, 0);
    Put32(m, 4, now);
    Put16(m, 10, code);
    Put16(m, 12, error);
    Put16(m, 38, static_cast<int>(kSpreadLength));
    m[kModifierAt] = static_cast<uint8_t>(modifier);
    Put16(m, kReasonAt, reason);
    return m;
}

}  // namespace

Bytes BuildSpreadRequest(int16_t code, const std::vector<OrderSpec>& legs, int32_t difference) {
    Bytes r(kSpreadLength, 0);
    // Without legs the request stays all zero, so it has no 'P' at byte 219 and would be turned
    // away as a fault.
    if (legs.empty()) return r;
    const Bytes first = BuildOrderRequest(legs[0]);
    std::copy(first.begin(), first.end(), r.begin());
    // Code and length are set after the copy, which brought those of a single-leg order request.
    Put16(r, 10, code);
    Put16(r, 38, static_cast<int>(kSpreadLength));
    Put32(r, kPriceDifference, difference);
    // Legs after the third are ignored. The offsets here mirror LegRequest in the spread book,
    // which moves the same fields back; a change to one needs the same change to the other.
    for (size_t i = 1; i < legs.size() && i < 3; ++i) {
        const Bytes leg = BuildOrderRequest(legs[i]);
        const size_t b = kLegBlock[i - 1];
        std::copy_n(leg.begin() + o::kFirstBodyByte + 14, 4, r.begin() + b);                   // token
        std::copy_n(leg.begin() + o::kInstrumentName, 6 + 10 + 4 + 4 + 2 + 2, r.begin() + b + 4);  // contract
        std::copy_n(leg.begin() + o::kBuySell, 2, r.begin() + b + 40);
        std::copy_n(leg.begin() + o::kDisclosedVol, 20, r.begin() + b + 42);  // the five volumes
        std::copy_n(leg.begin() + o::kPrice, 4, r.begin() + b + kLegPrice);
        std::copy_n(leg.begin() + o::kMinFillQty, 4, r.begin() + b + 70);
        std::copy_n(leg.begin() + o::kTermsByte0, 2, r.begin() + b + 74);
        r[b + 76] = leg[o::kOpenClose];
        r[b + 78] = 'P';
    }
    return r;
}

double CTestHost::PlaceSpread(const Bytes& request, int32_t userId) {
    std::lock_guard guard(m_lock);
    OrderDesk& desk = OrderDeskLocked();
    const double before = desk.lastSpreadNumber;
    // A changed last number is the sign that a new order was entered. A modification, a
    // cancellation or a faulty request leaves it as it was and gives 0.
    if (!AnswerSpreadForLocked(request, userId, false) || desk.lastSpreadNumber == before) return 0;
    const double number = desk.lastSpreadNumber;
    // Codes 2124 to 2126 are the confirmations of the three kinds. The number returned says that
    // the order was confirmed, not that it still rests: it may have traded or been cancelled
    // within the same call.
    const bool confirmed = std::any_of(desk.messages.begin(), desk.messages.end(), [&](const OrderMessage& m) {
        return m.Code() >= 2124 && m.Code() <= 2126 && GetDouble(m.msg, o::kOrderNumber) == number;
    });
    return confirmed ? number : 0;
}

bool CTestHost::AnswerSpreadLocked(const Bytes& request) { return AnswerSpreadForLocked(request, m_nSignedOnUser, true); }

// Runs with m_lock held. False means a foreign code or a fault, with nothing answered; a refused
// order still returns true. Answers collect in out and are sent together at the end, so their
// order there is the order the user gets.
bool CTestHost::AnswerSpreadForLocked(const Bytes& request, int32_t user, bool fromTerminal) {
    const int16_t code = I16(request, 10);
    if (!IsSpreadCode(code)) return false;
    auto fault = [&](const std::string& what) {
        OrderFaultLocked("spread request " + std::to_string(code) + " of user " + std::to_string(user) + ": " + what);
    };
    if (user == 0) {
        fault("no user is signed on");
        return false;
    }
    if (request.size() != kSpreadLength) {
        fault("length " + std::to_string(request.size()) + ", not " + std::to_string(kSpreadLength));
        return false;
    }
    if (request[kMarkerAt] != 'P') {
        fault("byte 219 is not 'P'");
        return false;
    }
    // Requests placed through PlaceSpread skip this check of the request number.
    if (fromTerminal) CheckRequestNumberLocked(request, user);
    OrderDesk& desk = OrderDeskLocked();
    const int32_t now = HostNow();
    const int legs = LegsOf(request);
    std::vector<OrderMessage> out;
    auto answer = [&](Bytes m) { out.push_back({user, std::move(m)}); };
    OrderRefusal script;
    const bool scripted = desk.TakeScript(code, &script);

    if (code == 2100 || code == 2102 || code == 2104) {
        Bytes order = request;
        // The first order gets 2000000000000001, and later ones count up by one. A refused order
        // uses up its number as well.
        PutDouble(order, o::kOrderNumber, desk.lastSpreadNumber = std::max(desk.lastSpreadNumber, kFirstSpreadNumber) + 1);
        Put32(order, o::kEntryDateTime, now);
        Put32(order, o::kLastModified, now);
        answer(SpreadAnswer(order, static_cast<int16_t>(code + 1), 0, 0, now));
        // A scripted error wins over the freeze check, which then does not run.
        int16_t error = scripted ? script.error : 0;
        const int16_t reason = scripted ? script.reason : 0;
        if (!error && desk.market) {
            // A leg at its contract's freeze quantity is refused outright.
            const std::pair<size_t, size_t> legFields[3] = {{o::kFirstBodyByte + 14, o::kVolume},
                                                            {kLegBlock[0], kLegBlock[0] + kLegVolume},
                                                            {kLegBlock[1], kLegBlock[1] + kLegVolume}};
            // A spread has kind 1 but two legs to check, hence the minimum of 2.
            for (int i = 0; i < std::max(legs, 2) && !error; ++i) {
                const int32_t token = I32(request, legFields[i].first);
                const int32_t volume = I32(request, legFields[i].second);
                // A freeze quantity of 0 sets no limit. At 500, a volume of 499 passes and 500 is
                // refused.
                for (const ContractLine& c : desk.market->contracts)
                    if (c.token == token && c.freezeQuantity > 0 && volume >= c.freezeQuantity) error = kSpreadErrorFreeze;
            }
        }
        if (error) {
            answer(SpreadAnswer(order, static_cast<int16_t>(2153 + legs), error, reason, now));
        } else {
            Bytes confirmed = SpreadAnswer(order, static_cast<int16_t>(2123 + legs), 0, 0, now);
            answer(confirmed);
            const double number = GetDouble(order, o::kOrderNumber);
            if (legs == 1) {
                // A spread meets the book of its leg pair; what is left of an IOC spread goes.
                desk.spreads[number] = KeptSpread{user, legs, std::move(confirmed)};
                // The order must already be in desk.spreads, because MatchSpread finds the taker
                // there by its number. Its confirmation is in out by now, ahead of the trades that
                // matching adds.
                desk.MatchSpread(number, now, &out);
                // Looked up afresh, since MatchSpread removes an order that traded whole. An IOC
                // spread for 100 that traded 60 is still found, and its cancellation shows the
                // remaining 40.
                auto kept = desk.spreads.find(number);
                if (kept != desk.spreads.end() && (FlagsAt(request, o::kTermsByte0) & orderreq::kFlagIoc)) {
                    answer(SpreadAnswer(kept->second.record, 2130, 0, 0, now));
                    desk.spreads.erase(kept);
                }
                // The pair's book as it now stands goes out on the broadcast (nothing without one).
                BroadcastSpreadBookLocked(desk.SpreadQuote(I32(request, o::kFirstBodyByte + 14), I32(request, 320)));
            } else if (!desk.FillCombination(order, legs, user, now, &out)) {
                // A combination trades every leg at once or is cancelled whole.
                answer(SpreadAnswer(order, static_cast<int16_t>(2129 + legs), 0, 0, now));
            }
        }
        SendOrderMessagesLocked(out);
        return true;
    }

    const double number = GetDouble(request, o::kOrderNumber);
    auto kept = desk.spreads.find(number);
    // Another user's order counts as unknown, so it is answered with the not-found error and stays
    // untouched.
    const bool known = kept != desk.spreads.end() && kept->second.userId == user;
    const int keptLegs = known ? kept->second.legs : legs;
    int16_t error = scripted ? script.error : known ? 0 : kInquiryErrorNotFound;
    const int16_t reason = scripted ? script.reason : 0;
    // A refusal shows the kept order where there is one, otherwise the request's own bytes.
    const Bytes& shown = known ? kept->second.record : request;
    if (code == 2118) {
        answer(SpreadAnswer(request, 2119, 0, 0, now));
        if (error) {
            answer(SpreadAnswer(shown, static_cast<int16_t>(2132 + keptLegs), error, reason, now));
        } else {
            // Changed in place, so the order keeps its number and with it its turn among equal
            // differences in MatchSpread.
            Bytes& order = kept->second.record;
            // The modification carries the first leg's quantity for both legs, and the new prices.
            const int32_t quantity = I32(request, o::kVolume);
            Put32(order, o::kTotalVolRemaining, quantity);
            Put32(order, o::kVolume, quantity);
            Put32(order, kLegBlock[0] + kLegTotalRemaining, quantity);
            Put32(order, kLegBlock[0] + kLegVolume, quantity);
            for (size_t at : {o::kPrice, kPriceDifference, kLegBlock[0] + kLegPrice, kLegBlock[1] + kLegPrice})
                Put32(order, at, I32(request, at));
            Put32(order, o::kLastModified, now);
            // For a spread this is 2136, and a refused modification is 2133.
            answer(SpreadAnswer(order, static_cast<int16_t>(2135 + keptLegs), 0, 0, now));
        }
    } else {
        if (error) {
            answer(SpreadAnswer(shown, static_cast<int16_t>(2126 + keptLegs), error, reason, now));
        } else {
            // Copied first, because erasing the entry destroys the record the answer is built
            // from. A cancelled spread is answered with 2130, a refused cancellation with 2127.
            Bytes order = kept->second.record;
            Put32(order, o::kLastModified, now);
            desk.spreads.erase(kept);
            answer(SpreadAnswer(order, static_cast<int16_t>(2129 + keptLegs), 0, 0, now));
        }
    }
    SendOrderMessagesLocked(out);
    return true;
}

std::vector<double> CTestHost::SpreadOrderNumbers() const {
    std::lock_guard guard(m_lock);
    std::vector<double> numbers;
    // Orders that traded whole or were cancelled have left this map, so the list holds resting
    // orders only.
    for (const auto& [number, kept] : OrderDeskLocked().spreads) numbers.push_back(number);
    return numbers;
}

SpreadBookQuote CTestHost::SpreadBook(int32_t leg1, int32_t leg2) const {
    std::lock_guard guard(m_lock);
    // The order of the legs matters: the book of (leg1, leg2) does not include spreads entered as
    // (leg2, leg1).
    return OrderDeskLocked().SpreadQuote(leg1, leg2);
}

bool CTestHost::CancelSpreadBySystem(double orderNumber, int16_t error) {
    std::lock_guard guard(m_lock);
    OrderDesk& desk = OrderDeskLocked();
    auto kept = desk.spreads.find(orderNumber);
    if (kept == desk.spreads.end()) return false;
    // The notice goes to the order's owner and is built before the erase, while the record still
    // exists. Its modifier 'C' sets it apart from the answers above, which carry a blank there.
    std::vector<OrderMessage> out{{kept->second.userId, SpreadAnswer(kept->second.record, 9004, error, 0, HostNow(), 'C')}};
    desk.spreads.erase(kept);
    SendOrderMessagesLocked(out);
    return true;
}

}  // namespace testhost
