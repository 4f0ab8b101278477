// The host's notices of trade cancellations and modifications, sent when a test asks or in answer
// to the trade requests 5440 and 5445: built from the trade records (2222) the books sent for the
// fill, both parties' where the host has them.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "core/wire.h"
#include "testhost/orderbook.h"
#include "testhost/orderdesk.h"
#include "testhost/testhost.h"

namespace testhost {

namespace {

// This is also the exact length a 5440 or 5445 request must have. AnswerTradeRequestLocked reads
// requests with the notice offsets below, so moving an offset changes both directions.
constexpr int16_t kNoticeLength = 234;

// The notice layout (the trade requests' 234 bytes).
namespace notice {
constexpr size_t kInstrument = 44;
constexpr size_t kSymbol = 50;
constexpr size_t kExpiry = 60;
constexpr size_t kStrike = 64;
constexpr size_t kOptionType = 68;
constexpr size_t kTradeNumber = 72;
constexpr size_t kQuantity = 76;
constexpr size_t kPrice = 80;
constexpr size_t kMarketDigit = 84;
constexpr size_t kBuyOpenClose = 85;
constexpr size_t kNewQuantity = 86;
constexpr size_t kBuyBroker = 90;
constexpr size_t kSellBroker = 95;
constexpr size_t kTrader = 100;
constexpr size_t kSideDigit = 104;
constexpr size_t kSellOpenClose = 105;
constexpr size_t kBuyAccount = 106;
constexpr size_t kSellAccount = 116;
constexpr size_t kBuyParticipant = 126;
constexpr size_t kSellParticipant = 138;
constexpr size_t kBuyCover = 150;
constexpr size_t kSellCover = 151;
constexpr size_t kBuyPan = 154;
constexpr size_t kSellPan = 164;
}  // namespace notice

// 2287's compared fields: the record's own values before the change.
constexpr size_t kOldOpenClose = 165;
// AnswerTradeRequestLocked reads this field back from an approved 2287 to learn the quantity that
// limits the next modification.
constexpr size_t kNewTraded = 168;
constexpr size_t kOldAccount = 172;
constexpr size_t kOldParticipant = 194;
constexpr size_t kOldPan = 220;

// These codes are built in the 234-byte notice layout. The codes of IsResult start as a copy of
// the trade record instead, and SendTradeNoticeLocked refuses any code in neither set.
bool IsNotice(int16_t code) {
    return code == 5441 || code == 5442 || code == 5446 || code == 5447 || code == 5561 || code == 5566;
}
bool IsResult(int16_t code) { return code == 2282 || code == 2286 || code == 2287 || code == 2288; }

// The whole width is blanked first, so a shorter text leaves no old characters behind and an empty
// text blanks the field. A longer text is cut at the width.
void PutText(Bytes& m, size_t at, size_t width, const std::string& text) {
    std::memset(m.data() + at, ' ', width);
    std::memcpy(m.data() + at, text.data(), std::min(width, text.size()));
}
// There is no bounds check here. Callers rely on records having passed the kTradeLength test
// before they were kept.
void Copy(Bytes& to, size_t at, const Bytes& from, size_t fromAt, size_t width) {
    std::memcpy(to.data() + at, from.data() + fromAt, width);
}

// Book digit '1' .. '7' to the market digit '1' .. '4'.
char MarketDigit(uint8_t bookDigit) {
    // Only '5', '6' and '7' move to a market digit of their own. Everything else, '1' to '4'
    // included, gives '1'.
    switch (bookDigit) {
    case '5': return '2';
    case '6': return '3';
    case '7': return '4';
    default: return '1';
    }
}

constexpr int16_t kCancelRequest = 5440;
constexpr int16_t kInquiryUserType = 3;
constexpr int16_t kModifyRequest = 5445;

// A blank-padded field of a request without its trailing blanks and NULs.
std::string Field(const Bytes& m, size_t at, size_t width) {
    // The explicit length 2 keeps the NUL in the search set, since a plain literal would end at
    // it. "AB12" padded to 10 gives "AB12". An all-blank field finds nothing and gives an empty
    // string, which the notice code takes as "keep the trade's value".
    std::string s(reinterpret_cast<const char*>(m.data() + at), width);
    const size_t end = s.find_last_not_of(std::string(" \0", 2));
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// A position or cover character that says something (a blank or NUL keeps the trade's).
char Mark(const Bytes& m, size_t at) { return m[at] == ' ' ? 0 : static_cast<char>(m[at]); }

// An approved cancellation (2282 without an error) of the fill the book has sent.
bool IsCancelledFill(const std::vector<OrderMessage>& messages, int32_t fill) {
    // The cancelled state is not stored anywhere as a flag but derived from the desk's messages. A
    // copy for either party counts, whoever the user is, and a 2282 with a non-zero error word at
    // 12 does not.
    for (const OrderMessage& m : messages)
        if (m.Code() == 2282 && m.msg.size() >= static_cast<size_t>(kTradeLength) && ReadBE16(m.msg.data() + 12) == 0 &&
            static_cast<int32_t>(ReadBE32(m.msg.data() + host_trade::kFillNumber)) == fill)
            return true;
    return false;
}

// The refusal 2288 is left out on purpose of the check below: it changes nothing, so a cancelled
// trade does not block it.
bool IsModification(int16_t code) { return code == 5446 || code == 5447 || code == 5566 || code == 2287; }

}  // namespace

// Takes m_lock and delegates. Code that already holds the lock calls the Locked form directly, as
// AnswerTradeRequestLocked does.
bool CTestHost::SendTradeNotice(const TradeNotice& n) {
    std::lock_guard guard(m_lock);
    return SendTradeNoticeLocked(n);
}

// Finds the fill's 2222 records among the desk's messages, builds one message from them and sends
// it to a single user. It returns false, with nothing sent, for a foreign code, a modification of
// a cancelled fill, or a fill the user has no record of.
bool CTestHost::SendTradeNoticeLocked(const TradeNotice& n) {
    if (!IsNotice(n.code) && !IsResult(n.code)) return false;
    OrderDesk& desk = OrderDeskLocked();
    // A cancelled trade stays cancelled: no modification brings it back.
    if (IsModification(n.code) && IsCancelledFill(desk.messages, n.fillNumber)) return false;
    // A userId of 0 stands for the signed-on user. If nobody is signed on either, no record can
    // match below and the call returns false.
    const int32_t whose = n.userId != 0 ? n.userId : m_nSignedOnUser;
    // The trade's records by side; the user's own one.
    std::optional<Bytes> bySide[3];
    std::optional<Bytes> own;
    for (const OrderMessage& m : desk.messages) {
        // Shorter messages are skipped before any fixed offset is read, so every record kept here
        // is at least kTradeLength long.
        if (m.Code() != 2222 || m.msg.size() < static_cast<size_t>(kTradeLength)) continue;
        if (static_cast<int32_t>(ReadBE32(m.msg.data() + host_trade::kFillNumber)) != n.fillNumber) continue;
        const int16_t side = static_cast<int16_t>(ReadBE16(m.msg.data() + host_trade::kSide));
        // The side value itself is the index, so slot 0 stays empty. Records of any user are taken
        // here, which is how the counterparty's data reaches a notice, and a later record replaces
        // an earlier one.
        if (side == 1 || side == 2) bySide[side] = m.msg;
        // The first match wins here. A side of 0 accepts either record, while 1 or 2 picks the
        // right one when the user stands on both sides of the fill.
        if (whose != 0 && m.userId == whose && !own && (n.side == 0 || n.side == side)) own = m.msg;
    }
    if (!own) return false;
    // Working on a copy keeps the book digit override below out of the desk's stored record.
    Bytes trade = *own;
    if (n.bookDigit != 0) trade[host_trade::kBookDigit] = static_cast<uint8_t>(n.bookDigit);

    Bytes out;
    if (IsResult(n.code)) {
        // A result keeps every field of the record that is not overwritten below. The header needs
        // a new code, error and time because the copy still carries those of the 2222.
        out = trade;
        WriteBE16(out.data() + 10, static_cast<uint16_t>(n.code));
        WriteBE16(out.data() + 12, static_cast<uint16_t>(n.error));
        WriteBE32(out.data() + 4, static_cast<uint32_t>(HostNow()));
        out[host_trade::kModifier] = static_cast<uint8_t>(n.modifier);
        if (n.code == 2287) {
            const bool buyer = ReadBE16(trade.data() + host_trade::kSide) == 1;
            // The old values are taken from trade, not from out, so they stay the record's own
            // even though out's current fields are overwritten a few lines down.
            out[kOldOpenClose] = trade[host_trade::kOpenClose];
            Copy(out, kOldAccount, trade, host_trade::kAccount, 10);
            Copy(out, kOldParticipant, trade, host_trade::kParticipant, 12);
            Copy(out, kOldPan, trade, host_trade::kPan, 10);
            // A record describes one party, so only the changes for its own side apply. The other
            // side's new values are ignored here.
            const std::string& account = buyer ? n.buyAccount : n.sellAccount;
            const std::string& participant = buyer ? n.buyParticipant : n.sellParticipant;
            const char openClose = buyer ? n.buyOpenClose : n.sellOpenClose;
            // An empty text or a zero character means "unchanged" and leaves the value copied from
            // the record.
            if (!account.empty()) PutText(out, host_trade::kAccount, 10, account);
            if (!participant.empty()) PutText(out, host_trade::kParticipant, 12, participant);
            if (!n.pan.empty()) PutText(out, host_trade::kPan, 10, n.pan);
            if (openClose != 0) out[host_trade::kOpenClose] = static_cast<uint8_t>(openClose);
            const uint32_t traded = ReadBE32(trade.data() + host_trade::kFillQty);
            // A new quantity of 0 means unchanged: with 500 traded, 0 writes 500 and 300 writes
            // 300. The fill quantity field itself keeps 500 in both cases.
            WriteBE32(out.data() + kNewTraded, n.newQuantity != 0 ? static_cast<uint32_t>(n.newQuantity) : traded);
        } else if (n.newQuantity != 0) {
            WriteBE32(out.data() + kNewTraded, static_cast<uint32_t>(n.newQuantity));
        }
    } else {
        out = BuildHostMessage(n.code, kNoticeLength, n.error);
        WriteBE32(out.data() + 4, static_cast<uint32_t>(HostNow()));
        Copy(out, notice::kInstrument, trade, host_trade::kInstrument, 6);
        Copy(out, notice::kSymbol, trade, host_trade::kSymbol, 10);
        Copy(out, notice::kExpiry, trade, host_trade::kExpiry, 4);
        Copy(out, notice::kStrike, trade, host_trade::kStrike, 4);
        Copy(out, notice::kOptionType, trade, host_trade::kOptionType, 2);
        Copy(out, notice::kTradeNumber, trade, host_trade::kFillNumber, 4);
        Copy(out, notice::kQuantity, trade, host_trade::kFillQty, 4);
        Copy(out, notice::kPrice, trade, host_trade::kFillPrice, 4);
        out[notice::kMarketDigit] = static_cast<uint8_t>(MarketDigit(trade[host_trade::kBookDigit]));
        // The new quantity starts as the traded one, so a cancellation, or a modification without
        // a quantity, shows the same number in both fields.
        Copy(out, notice::kNewQuantity, trade, host_trade::kFillQty, 4);
        if (n.newQuantity != 0) WriteBE32(out.data() + notice::kNewQuantity, static_cast<uint32_t>(n.newQuantity));
        Copy(out, notice::kTrader, trade, host_trade::kUserId, 4);
        out[notice::kSideDigit] = static_cast<uint8_t>(n.requestingSide);
        // Each party from its own record where the host has it, else blanks.
        struct Party {
            // Offsets of one party's fields in the notice, with the values that replace the
            // record's. The references point into n, which outlives the array.
            size_t broker, openClose, account, participant, cover;
            const std::string& newAccount;
            const std::string& newParticipant;
            char newOpenClose, newCover;
        };
        const Party parties[2] = {
            {notice::kBuyBroker, notice::kBuyOpenClose, notice::kBuyAccount, notice::kBuyParticipant, notice::kBuyCover,
             n.buyAccount, n.buyParticipant, n.buyOpenClose, n.buyCover},
            {notice::kSellBroker, notice::kSellOpenClose, notice::kSellAccount, notice::kSellParticipant,
             notice::kSellCover, n.sellAccount, n.sellParticipant, n.sellOpenClose, n.sellCover},
        };
        // Index 0 is the buyer and 1 the seller, while record sides count from 1, hence bySide[i +
        // 1].
        for (int i = 0; i < 2; ++i) {
            const Party& p = parties[i];
            // The order is blanks, then the party's record, then the requested changes. Each step
            // overwrites the one before, so a requested value shows even for a party without a
            // record.
            PutText(out, p.broker, 5, "");
            PutText(out, p.account, 10, "");
            PutText(out, p.participant, 12, "");
            out[p.openClose] = ' ';
            out[p.cover] = ' ';
            if (const std::optional<Bytes>& record = bySide[i + 1]) {
                Copy(out, p.broker, *record, host_trade::kBrokerId, 5);
                Copy(out, p.account, *record, host_trade::kAccount, 10);
                Copy(out, p.participant, *record, host_trade::kParticipant, 12);
                out[p.openClose] = (*record)[host_trade::kOpenClose];
                out[p.cover] = (*record)[host_trade::kCoverUncover];
            }
            if (!p.newAccount.empty()) PutText(out, p.account, 10, p.newAccount);
            if (!p.newParticipant.empty()) PutText(out, p.participant, 12, p.newParticipant);
            if (p.newOpenClose != 0) out[p.openClose] = static_cast<uint8_t>(p.newOpenClose);
            if (p.newCover != 0) out[p.cover] = static_cast<uint8_t>(p.newCover);
        }
    }
    std::vector<OrderMessage> messages{{whose, std::move(out)}};
    SendOrderMessagesLocked(messages);
    return true;
}

// ---- the trade requests: the echo, then the exchange's decision ----

bool CTestHost::AnswerTradeRequestLocked(const Bytes& req) {
    const int16_t code = static_cast<int16_t>(ReadBE16(req.data() + 10));
    if (code != kCancelRequest && code != kModifyRequest) return false;
    const int32_t user = m_nSignedOnUser;
    const std::string what = "trade request " + std::to_string(code) + " of user " + std::to_string(user) + ": ";
    if (user == 0) {
        OrderFaultLocked(what + "no user is signed on");
        return false;
    }
    // The exact length is checked before the body is read, since the offsets below reach far
    // beyond the header.
    if (req.size() != static_cast<size_t>(kNoticeLength)) {
        OrderFaultLocked(what + "length " + std::to_string(req.size()) + ", not " + std::to_string(kNoticeLength));
        return false;
    }
    const bool modify = code == kModifyRequest;
    const char asking = static_cast<char>(req[notice::kSideDigit]);
    TradeNotice n;
    n.fillNumber = static_cast<int32_t>(ReadBE32(req.data() + notice::kTradeNumber));
    // A side digit of '3' leaves the side at 0, so the lookup accepts the user's record on either
    // side.
    n.side = asking == '1' ? 1 : asking == '2' ? 2 : 0;
    n.requestingSide = asking;
    const bool both = asking == '3';
    OrderRefusal script;
    bool refused = OrderDeskLocked().TakeScript(code, &script);
    // An inquiry user may look at trades but never cancel or change one.
    const auto asker = m_logonUsers.find(user);
    // A user missing from the logon table does not count as an inquiry user, and the permission
    // check below skips such a user too.
    const bool inquiry = asker != m_logonUsers.end() && asker->second.userType == kInquiryUserType;
    // A user whose trade modification (cancellation) the member's manager disabled.
    if (const auto it = m_logonUsers.find(user); !refused && it != m_logonUsers.end() &&
                                                 !(modify ? it->second.tradeModify : it->second.tradeCancel)) {
        // This applies only when no scripted refusal was taken, so a script's error is kept. The
        // request still gets its echo first and then the 2286 or 2288, unlike an inquiry user's,
        // which is turned down at once.
        refused = true;
        script.error = kErrorTradeModDisabled;
    }

    // The echo first: one side asking gets the one layout, both the other.
    n.code = modify ? (both ? 5447 : 5446) : (both ? 5442 : 5441);
    if (modify) {
        n.newQuantity = static_cast<int32_t>(ReadBE32(req.data() + notice::kNewQuantity));
        // Only the fields of the asking side are read. The other side's stay empty and therefore
        // keep the trade's values.
        const bool buyer = asking == '1' || both;
        const bool seller = asking == '2' || both;
        if (buyer) {
            n.buyAccount = Field(req, notice::kBuyAccount, 10);
            n.buyParticipant = Field(req, notice::kBuyParticipant, 12);
            n.buyOpenClose = Mark(req, notice::kBuyOpenClose);
            n.buyCover = Mark(req, notice::kBuyCover);
        }
        if (seller) {
            n.sellAccount = Field(req, notice::kSellAccount, 10);
            n.sellParticipant = Field(req, notice::kSellParticipant, 12);
            n.sellOpenClose = Mark(req, notice::kSellOpenClose);
            n.sellCover = Mark(req, notice::kSellCover);
        }
        // When both sides ask, the buy side's field is the one taken.
        n.pan = Field(req, asking == '2' ? notice::kSellPan : notice::kBuyPan, 10);
    }
    // What the book refuses before the exchange decides: a trade already cancelled, a request
    // alike to one approved before, a new quantity above the trade's (as the last approved
    // modification left it).
    OrderDesk& desk = OrderDeskLocked();
    int16_t bookError = 0;
    // The key for repeats is the code plus everything from byte 40 on. The other header bytes are
    // left out, so two requests differing only there count as alike, while a cancellation and a
    // modification never do.
    Bytes asked(req.begin() + 40, req.end());
    asked.insert(asked.begin(), req.begin() + 10, req.begin() + 12);
    if (IsCancelledFill(desk.messages, n.fillNumber)) {
        bookError = kErrorTradeCancelled;
    } else if (desk.tradeRequests.count({user, asked}) != 0) {
        bookError = kErrorTradeRequestRepeated;
    } else if (modify) {
        // -1 means no record was found. The quantity check is then skipped, and the failed notice
        // below reports the trade as not found.
        int32_t traded = -1;
        // The first 2222 sets the quantity and each approved 2287 after it replaces it. With 500
        // traded and a modification to 300 approved, a request for 400 is refused and one for 300
        // passes.
        for (const OrderMessage& m : desk.messages) {
            if (m.userId != user || m.msg.size() < static_cast<size_t>(kTradeLength) ||
                static_cast<int32_t>(ReadBE32(m.msg.data() + host_trade::kFillNumber)) != n.fillNumber)
                continue;
            if (m.Code() == 2222 && traded < 0) traded = static_cast<int32_t>(ReadBE32(m.msg.data() + host_trade::kFillQty));
            if (m.Code() == 2287 && ReadBE16(m.msg.data() + 12) == 0)
                traded = static_cast<int32_t>(ReadBE32(m.msg.data() + kNewTraded));
        }
        if (traded >= 0 && n.newQuantity > traded) bookError = kErrorTradeQuantity;
    }
    // The order of the conditions matters: SendTradeNoticeLocked sends the echo as its side
    // effect, so it runs only once the other checks have passed. On every path into this branch
    // nothing has been sent yet.
    if (inquiry || bookError != 0 || !SendTradeNoticeLocked(n)) {
        // An inquiry user's request, one the book refuses, or no such trade of the user: the
        // request comes back refused.
        Bytes echo = req;
        // The user gets the request's own bytes back under the echo code, with only the code,
        // error and time changed.
        WriteBE16(echo.data() + 10, static_cast<uint16_t>(n.code));
        WriteBE16(echo.data() + 12, static_cast<uint16_t>(inquiry          ? kErrorTradeModDisabled
                                                          : bookError != 0 ? bookError
                                                                           : kInquiryErrorNotFound));
        WriteBE32(echo.data() + 4, static_cast<uint32_t>(HostNow()));
        std::vector<OrderMessage> messages{{user, std::move(echo)}};
        SendOrderMessagesLocked(messages);
        return true;
    }
    // The echo has already gone out here. A refused request is not remembered, so the same one may
    // be sent again and be approved.
    if (refused) {
        n.code = modify ? 2288 : 2286;
        n.error = script.error;
        SendTradeNoticeLocked(n);
        return true;
    }
    // Remembered only on approval, which is what turns an identical later request of this user
    // into a repeat.
    desk.tradeRequests.emplace(user, std::move(asked));
    // An approval sends two messages in this order, the notice and then the result. The echo above
    // has already proved that the user's record exists.
    n.code = modify ? 5566 : 5561;
    SendTradeNoticeLocked(n);
    n.code = modify ? 2287 : 2282;
    SendTradeNoticeLocked(n);
    return true;
}

}  // namespace testhost
