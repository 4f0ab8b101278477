// The host's answers to the order and trade inquiries (1710, 1720, 1700), the auction details
// request (1740) and the quick cancellation by criteria (preview 1730, request 2060), from the
// order books, the kept spread orders and the auctions tests add.
#include <algorithm>

#include "testhost/orderdesk.h"
#include "testhost/wirefields.h"

namespace testhost {

using namespace fields;
namespace o = host_order;
namespace q = host_trade_inquiry;

namespace {

// Users of any other type see only their own orders, as InOrderScopeLocked decides.
constexpr int16_t kTypeCorporateManager = 4;
constexpr int16_t kTypeBranchManager = 5;
constexpr int16_t kAllBooks = 8;
constexpr int16_t kErrNoOrders = 16273;
constexpr int16_t kReasonNoOrders = 16;
// The error text starts at byte 54, so the length follows the text's width.
constexpr int16_t kErrorAnswerLength = 54 + static_cast<int16_t>(kHostErrorTextLength);
constexpr int16_t kAuctionAnswerLength = 62;

bool IsInquiryCode(int16_t code) {
    return code == 1710 || code == 1720 || code == 1700 || code == 1730 || code == 1740 || code == 2060;
}

// What a quick cancellation's preview or request selects; zeros and empty texts select all, and
// so does the token -1 of a selection of all instruments.
struct Criteria {
    // The defaults select everything, so each reader below fills in only what its message carries
    // and Selects tests only what was narrowed.
    int32_t token = 0;
    std::string instrument, symbol, optionType, account;
    int32_t expiry = 0;
    int32_t strike = 0;
    int16_t book = kAllBooks;
    bool marketIfTouched = false;  // book 3: the market-if-touched orders, not the stop-loss ones
    int16_t side = 3;              // 1 buy, 2 sell, else both
    char openClose = 0;            // 'O' or 'C', else any
    int16_t branch = 0;
    int32_t user = 0;
    int16_t proClient = 3;         // 1 client, 2 pro, else both
};

// A text field that is blank or still the form's placeholder selects all.
std::string Selecting(const Bytes& m, size_t at, size_t width, const char* placeholder) {
    std::string text = TextAt(m, at, width);
    return text == placeholder ? std::string() : text;
}

// Reads the 106-byte preview, where the side and the open or close choice are digits in text form.
Criteria FromPreview(const Bytes& r) {
    Criteria c;
    c.token = I32(r, 42);
    c.instrument = Selecting(r, 46, 6, "INSTR");
    c.symbol = Selecting(r, 52, 10, "SYMBOL");
    c.expiry = I32(r, 62);
    c.strike = I32(r, 66);
    c.optionType = Selecting(r, 70, 2, "OP");
    // The character '2' becomes 2; anything outside '1' to '3' counts as 3, both sides.
    c.side = static_cast<int16_t>(r[74] >= '1' && r[74] <= '3' ? r[74] - '0' : 3);
    c.openClose = r[75] == '1' ? 'O' : r[75] == '2' ? 'C' : 0;
    c.book = I16(r, 76);
    c.marketIfTouched = I16(r, 78) == 1;
    c.branch = I16(r, 86);
    c.user = I32(r, 88);
    c.account = TextAt(r, 92, 10);
    c.proClient = I16(r, 102);
    return c;
}

// Reads the same criteria from the request itself, which uses the order layout: the side is a
// number, open or close is a letter, and the market-if-touched choice is a bit of the terms byte.
// A preview and a request with equal criteria must select the same orders.
Criteria FromRequest(const Bytes& r) {
    Criteria c;
    c.token = I32(r, o::kFirstBodyByte + 14);
    c.instrument = TextAt(r, o::kInstrumentName, 6);
    c.symbol = TextAt(r, o::kSymbol, 10);
    c.expiry = I32(r, o::kExpiryDate);
    c.strike = I32(r, o::kStrikePrice);
    c.optionType = TextAt(r, o::kOptionType, 2);
    c.book = I16(r, o::kBookType);
    c.marketIfTouched = (r[o::kTermsByte0] & orderreq::kFlagMarketIfTouched) != 0;
    c.side = I16(r, o::kBuySell);
    c.openClose = r[o::kOpenClose] == 'O' || r[o::kOpenClose] == 'C' ? static_cast<char>(r[o::kOpenClose]) : 0;
    c.branch = I16(r, o::kBranchNo);
    c.user = I32(r, o::kTraderNum);
    c.account = TextAt(r, o::kAccountNumber, 10);
    c.proClient = I16(r, o::kProClient);
    return c;
}

// All criteria must hold together. Branch and user come as arguments because the branch an order
// counts in may differ from the one its record carries.
bool Selects(const Criteria& c, const Bytes& rec, int16_t branch, int32_t user) {
    if (c.token != 0 && c.token != -1 && I32(rec, o::kFirstBodyByte + 14) != c.token) return false;
    if (!c.instrument.empty() && TextAt(rec, o::kInstrumentName, 6) != c.instrument) return false;
    if (!c.symbol.empty() && TextAt(rec, o::kSymbol, 10) != c.symbol) return false;
    if (c.expiry != 0 && c.expiry != -1 && I32(rec, o::kExpiryDate) != c.expiry) return false;
    if (c.strike != 0 && I32(rec, o::kStrikePrice) != c.strike) return false;
    if (!c.optionType.empty() && TextAt(rec, o::kOptionType, 2) != c.optionType) return false;
    if (c.book != kAllBooks) {
        if (I16(rec, o::kBookType) != c.book) return false;
        // Book 3 holds two sorts of order, told apart by the flag: asking for it without
        // market-if-touched leaves those orders out. For other books the flag is not looked at.
        if (c.book == 3 && ((rec[o::kTermsByte0] & orderreq::kFlagMarketIfTouched) != 0) != c.marketIfTouched)
            return false;
    }
    if ((c.side == 1 || c.side == 2) && I16(rec, o::kBuySell) != c.side) return false;
    if (c.openClose != 0 && rec[o::kOpenClose] != c.openClose) return false;
    if (c.branch != 0 && branch != c.branch) return false;
    if (c.user != 0 && user != c.user) return false;
    // A pro request's account is the member's own id: it names no client.
    if (!c.account.empty() && c.proClient != 2 && TextAt(rec, o::kAccountNumber, 10) != c.account) return false;
    if ((c.proClient == 1 || c.proClient == 2) && I16(rec, o::kProClient) != c.proClient) return false;
    return true;
}

}  // namespace

// A corporate manager reaches all branches, a branch manager the own branch, and others only their
// own orders in their own branch. An asker missing from the table reaches nothing. It knows
// nothing of members; visible() checks that as well.
bool CTestHost::InOrderScopeLocked(int32_t asker, int16_t branch, int32_t user) const {
    auto it = m_logonUsers.find(asker);
    if (it == m_logonUsers.end()) return false;
    const LogonUser& u = it->second;
    if (u.userType == kTypeCorporateManager) return true;
    if (u.userType == kTypeBranchManager) return branch == u.branch;
    return branch == u.branch && user == u.userId;
}

// For a test that asks as a user other than the one signed on; it takes the lock itself, so it
// must not be called with the lock held.
bool CTestHost::AnswerInquiryAs(const Bytes& request, int32_t userId) {
    std::lock_guard guard(m_lock);
    return AnswerInquiryForLocked(request, userId);
}

bool CTestHost::AnswerInquiryLocked(const Bytes& request) { return AnswerInquiryForLocked(request, m_nSignedOnUser); }

// Returns true once an answer was sent, a refusal included. False means the code is not an
// inquiry, no user is asking, or the length is wrong; the last two are also noted as faults.
// Answers gather in one list and go out together at the end, in the order they were added.
bool CTestHost::AnswerInquiryForLocked(const Bytes& request, int32_t asker) {
    const int16_t code = I16(request, 10);
    if (!IsInquiryCode(code)) return false;
    auto fault = [&](const std::string& what) {
        OrderFaultLocked("request " + std::to_string(code) + " of user " + std::to_string(asker) + ": " + what);
    };
    if (asker == 0) {
        fault("no user is signed on");
        return false;
    }
    const size_t length = code == 1710 || code == 1720 ? 58 : code == 1700 ? 54 : code == 1730 ? 106
                          : code == 1740                 ? 44
                                                         : static_cast<size_t>(orderreq::kLength);
    if (request.size() != length) {
        fault("length " + std::to_string(request.size()) + ", not " + std::to_string(length));
        return false;
    }
    OrderDesk& desk = OrderDeskLocked();
    // A user the table does not know sees no orders.
    const auto known = m_logonUsers.find(asker);
    // Stays empty for an unknown user, and visible() then refuses every order.
    const std::string member = known != m_logonUsers.end() ? known->second.memberId : std::string();
    const int32_t now = HostNow();
    std::vector<OrderMessage> out;
    auto answer = [&](Bytes m) { out.push_back({asker, std::move(m)}); };
    auto refuse = [&](int16_t answerCode, int16_t error, const std::string& text) {
        Bytes m = BuildErrorAnswer(answerCode, kErrorAnswerLength, error, text);
        WriteBE32(m.data() + 4, static_cast<uint32_t>(now));
        // An auction refusal carries the four bytes from byte 40 back, which hold the number asked
        // for.
        if (code == 1740) std::copy_n(request.begin() + 40, 4, m.begin() + 40);  // the auction asked for
        answer(std::move(m));
    };
    // The branch an order counts in: its user's, else what it carries.
    auto branchOf = [&](int32_t user, int16_t carried) {
        // The user table wins over the record: for an order that carries branch 3 from a user now
        // listed in branch 5, the result is 5.
        auto it = m_logonUsers.find(user);
        return it != m_logonUsers.end() ? it->second.branch : carried;
    };
    // The order must belong to the asker's member and also lie within the asker's reach.
    auto visible = [&](int32_t user, const std::string& broker, int16_t carried) {
        return !member.empty() && broker == member && InOrderScopeLocked(asker, branchOf(user, carried), user);
    };
    auto visibleOrder = [&](int32_t user, const Bytes& rec) {
        return visible(user, TextAt(rec, o::kBrokerId, 5), I16(rec, o::kBranchNo));
    };

    OrderRefusal script;
    if (desk.TakeScript(code, &script)) {
        const std::string text = script.text.empty() ? kRefusalTextDefault : script.text;
        // A scripted refusal replaces the whole answer, except the partial error on 2060: that one
        // goes on to cancel real orders and takes effect further down.
        if (code != 2060 || script.error != kQuickCancelErrorPartial) {
            refuse(static_cast<int16_t>(code + 1), script.error, text);
            SendOrderMessagesLocked(out);
            return true;
        }
    } else {
        // With nothing scripted the error is cleared, because the 2060 case reads it later to tell
        // a partial cancellation.
        script.error = 0;
    }

    switch (code) {
    case 1710:
    case 1720: {
        const double number = GetDouble(request, 50);
        const auto order = desk.books.OrderRecord(number, static_cast<int16_t>(code + 1), now);
        auto spread = desk.spreads.find(number);
        // The books come before the spreads. An order the asker may not see gets the same "not
        // found" as one that does not exist.
        if (order && visibleOrder(order->entry.userId, order->record)) {
            answer(order->record);
        } else if (spread != desk.spreads.end() && visibleOrder(spread->second.userId, spread->second.record)) {
            Bytes m = spread->second.record;
            // A spread is answered under its own codes, 1723 for 1710 and 1725 for 1720, with any
            // error in the kept record cleared.
            Put16(m, 10, code == 1710 ? 1723 : 1725);
            Put16(m, 12, 0);
            Put32(m, 4, now);
            answer(std::move(m));
        } else {
            refuse(static_cast<int16_t>(code + 1), kInquiryErrorNotFound, kInquiryTextOrderNotFound);
        }
        break;
    }
    case 1700: {
        const int32_t fill = I32(request, 40);
        std::optional<Bytes> trade = desk.books.TradeRecord(fill);
        bool buyer = false, seller = false;
        if (trade) {
            // The trade record names the brokers but the users come from the trade list, so the
            // fill is looked up there too. Branch 0 is passed for lack of a carried one and counts
            // only for users missing from the table.
            for (const HostTrade& t : desk.books.Trades()) {
                if (t.fillNumber != fill) continue;
                buyer = visible(t.buyUser, TextAt(*trade, q::kFirstBroker, 5), 0);
                seller = visible(t.sellUser, TextAt(*trade, q::kSecondBroker, 5), 0);
            }
        }
        if (!buyer && !seller) {
            refuse(1701, kInquiryErrorNotFound, kInquiryTextTradeNotFound);
            break;
        }
        // Reached only if one side is visible, which implies that the trade was found; the
        // optional is never read empty here.
        Bytes m = std::move(*trade);
        Put32(m, 4, now);
        Put16(m, 10, 1701);
        Put32(m, q::kUserId, asker);
        // '1' when only the buy side is the asker's to see, '2' for the sell side, '3' for both.
        m[q::kSideKind] = static_cast<uint8_t>(buyer && seller ? '3' : buyer ? '1' : '2');
        answer(std::move(m));
        break;
    }
    case 1740: {
        const int16_t number = I16(request, 40);
        // Auctions are open to every asker. If two share a number, the one added first is found.
        auto it = std::find_if(desk.auctions.begin(), desk.auctions.end(),
                               [&](const HostAuction& a) { return a.number == number; });
        if (it == desk.auctions.end()) {
            refuse(1741, kInquiryErrorNotFound, kInquiryTextAuctionNotFound);
            break;
        }
        Bytes m = BuildHostMessage(1741, kAuctionAnswerLength);
        Put32(m, 4, now);
        m[8] = request[8];
        m[9] = request[9];
        Put16(m, 40, it->number);
        Put16(m, 42, it->side);
        PutText(m, 44, it->symbol, 10);
        PutText(m, 54, it->series, 2);
        Put16(m, 56, it->settlement);
        Put16(m, 58, it->competitorSeconds);
        Put16(m, 60, it->solicitorSeconds);
        answer(std::move(m));
        break;
    }
    case 1730:
    case 2060: {
        const Criteria c = code == 1730 ? FromPreview(request) : FromRequest(request);
        const int16_t answerCode = static_cast<int16_t>(code + 1);
        // The criteria themselves must lie within reach, not just the orders found. User 7 of
        // branch 2 without a manager's type is refused for branch 0, user 0, and must name branch
        // 2 and user 7; a branch manager must name the branch.
        if (!InOrderScopeLocked(asker, c.branch, c.user)) {
            refuse(answerCode, kQuickCancelErrorScope, kQuickCancelTextScope);
            break;
        }
        std::vector<LiveOrder> selected;
        for (LiveOrder& x : desk.books.LiveOrders(now))
            if (visibleOrder(x.entry.userId, x.record) &&
                Selects(c, x.record, branchOf(x.entry.userId, I16(x.record, o::kBranchNo)), x.entry.userId))
                selected.push_back(std::move(x));
        // The answer is the request sent back with a new time and code, so the asker finds the
        // criteria in it.
        Bytes m = request;
        Put32(m, 4, now);
        Put16(m, 10, answerCode);
        if (code == 1730) {
            const auto buys = std::count_if(selected.begin(), selected.end(), [](const LiveOrder& x) { return x.entry.side == 1; });
            // Five orders with three buys give 3 here and 2 at byte 74. That overwrites the side
            // and open or close characters, which were read into the criteria before.
            Put16(m, 72, static_cast<int>(buys));
            Put16(m, 74, static_cast<int>(selected.size() - static_cast<size_t>(buys)));
            answer(std::move(m));
            break;
        }
        // Passed as a copy, since the closing 2072 below is built from the same message.
        answer(m);
        const bool partial = script.error == kQuickCancelErrorPartial;
        // A partial cancellation leaves the last selected order live: of four, three are
        // cancelled. With none selected there is nothing to leave, and the check avoids wrapping
        // below zero.
        const size_t cancelling = partial && !selected.empty() ? selected.size() - 1 : selected.size();
        for (size_t i = 0; i < cancelling; ++i) {
            const size_t before = out.size();
            desk.books.CancelOrder(selected[i].entry.orderNumber, now, &out);
            // The user who asked hears of it too when the order was another's.
            const size_t end = out.size();
            // The end is fixed before the loop, as the copies are added to the same list and would
            // otherwise be walked over too.
            for (size_t k = before; k < end; ++k)
                if (out[k].userId != asker) out.push_back({asker, out[k].msg});
        }
        // The 2072 comes after the cancellations and is sent only when some order was left or none
        // was found. If both hold, the partial error is the one reported.
        if (partial || selected.empty()) {
            Put16(m, 10, 2072);
            Put16(m, 12, partial ? kQuickCancelErrorPartial : kErrNoOrders);
            Put16(m, 48, partial ? 0 : kReasonNoOrders);
            PutDouble(m, o::kOrderNumber, 0);
            answer(std::move(m));
        }
        break;
    }
    default:
        break;
    }
    SendOrderMessagesLocked(out);
    return true;
}

// The auction is copied into the desk and added at the end; a second one with the same number does
// not replace the first.
void CTestHost::AddAuction(const HostAuction& auction) {
    std::lock_guard guard(m_lock);
    OrderDeskLocked().auctions.push_back(auction);
}

}  // namespace testhost
