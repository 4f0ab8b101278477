// Order requests to the host: the 316-byte request of every book and action, built from the order
// record by the three builders of the helper, numbered and posted under the market's send lock.
#include "wire/orderrequest.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "session/marketsession.h"
#include "core/pendingmsgq.h"
#include "orders/order.h"
#include "orders/ordertext.h"
#include "orders/pricetext.h"
#include "orders/othosthelperfo.h"
#include "platform/messages.h"
#include "session/appsession.h"

using ordertext::QuantityValue;
using ordertext::SameIgnoringCase;
using ordertext::Text;

using namespace orderreq;

namespace {

using namespace orderrec;

// One index selects the session, the channel window, the send lock and the stored request number,
// so all four must stay with the same market.
constexpr int kMarketFO = 1;

// Which of the three builders is filling the request.
enum class Builder { Order, Auction, CloseOut };

// rfind with start position 0 can match only at the beginning, so a longer text is not searched
// through.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A price or strike text as the host's number: the digits of CUtility::PriceTextToDigits read as a
// whole number (hundredths for two decimals); anything that is not a number reads 0.
int32_t DigitsValue(std::string text) {
    // The text is taken by value because the conversion rewrites it in place; the caller's copy
    // stays as it was.
    CUtility::PriceTextToDigits(text);
    int32_t value = 0;
    return CUtility::ParseInteger(text.c_str(), &value) ? value : 0;
}

// Unlike DigitsValue this skips the price conversion, so it suits ids, day counts and auction
// numbers. Text that does not parse gives 0.
int32_t PlainValue(const std::string& text) {
    int32_t value = 0;
    return CUtility::ParseInteger(text.c_str(), &value) ? value : 0;
}

int32_t Quantity(const std::string& text) { return static_cast<int32_t>(QuantityValue(text)); }

// The transaction code and book sent for a new order of the book; 0 for a book that is not sent.
int16_t CodeOfBook(int16_t book, int16_t* bookSent) {
    *bookSent = book;
    // Market-if-touched shares code 2080 with stop loss and is also sent under the stop-loss book.
    // What still tells the two apart in the request is the flag set later from iStopLossKind.
    switch (book) {
    case kBookRegularLot: return 2000;
    case kBookSpecialTerms: return 2020;
    case kBookStopLoss: return 2080;
    case kBookNegotiated: return 2006;
    case kBookOddLot: return 2010;
    case kBookAuction: return 2004;
    case kBookMarketIfTouched: *bookSent = kBookStopLoss; return 2080;
    default: return 0;
    }
}

// Fills the 316 bytes (all but the number at 220); false when nothing may be sent.
bool FillRequest(uint8_t* r, const ORDER_INFO& o, const ORDER_INFO* fetched, Builder builder, const char* brokerText) {
    const CMarketSession& session = gApp.m_MarketSession[kMarketFO];
    // A single copy serves the whole request, so trader, branch and broker id come from the same
    // reading of the session.
    const MARKET_SHARED shared = session.GetShared();
    const bool modify = o.nAction == kActionModify;
    const bool change = modify || o.nAction == kActionCancel;
    const bool auction = builder == Builder::Auction;
    const bool closeOut = builder == Builder::CloseOut;
    const std::string instrument = Text(o.cInstrumentName);
    const std::string price = Text(o.cPrice);
    const bool noPrice = price == kNoPrice;

    // Code and book.
    int16_t bookSent = 0;
    int16_t code = 0;
    if (auction) {
        code = 2004;
        bookSent = kBookAuction;
    } else if (closeOut) {
        // A close-out is accepted for the regular-lot book alone; another book makes the builder
        // return false and nothing is posted.
        if (o.iBookType != kBookRegularLot) return false;
        code = 2000;
        bookSent = kBookRegularLot;
    } else {
        code = CodeOfBook(o.iBookType, &bookSent);
        // Auction orders are refused here because their fields are filled only under
        // Builder::Auction, which SendOrderRequestForBook7 selects.
        if (code == 0 || o.iBookType == kBookAuction) return false;
    }
    // The action replaces the code but not the book, and it comes after the book check. A
    // regular-lot order thus goes as 2000 when new, 2040 when modified and 2070 when cancelled,
    // while an unknown book is refused for every action.
    if (modify) code = 2040;
    else if (o.nAction == kActionCancel) code = 2070;

    // The good-till value first: an invalid date sends nothing.
    int32_t goodTill = 0;
    // One field carries three meanings: the auction number for an auction, seconds for a good-till
    // date, a day count for good-till days. It stays 0 for other validities, and for a close-out
    // whatever its validity.
    if (auction) {
        goodTill = PlainValue(Text(o.cAuctionNumber));
    } else if (!closeOut && o.iValidity == kValidityGoodTillDate) {
        char date[16] = {};
        if (!CUtility::NormalizeDateText(Text(o.cGoodTillDate).c_str(), date, 1)) return false;
        goodTill = CUtility::DateTimeTextToSeconds(nullptr, nullptr, nullptr, date, nullptr, nullptr, nullptr, nullptr);
    } else if (!closeOut && o.iValidity == kValidityGoodTillDays) {
        goodTill = PlainValue(Text(o.cGoodTillDays));
    }

    // Fields skipped further down go out as zero because of this clearing, so it must precede
    // every write. All the refusals lie above it, so a refused order leaves the buffer untouched.
    std::memset(r, 0, kLength);
    WriteHeader(r, code, kLength, o.cSymbol, sizeof o.cSymbol);
    if (closeOut) {
        // The user id as the session keeps it, not turned.
        const int32_t user = session.m_nUserId.Load();
        // This overwrites the first four bytes of the request, so it has to follow WriteHeader,
        // which would otherwise have the last word on them.
        std::memcpy(r, &user, sizeof user);
    }
    PutHost16(r, kBook, bookSent);
    const uint16_t offline = COTHostHelperFO::IsOfflineSending() ? 1 : 0;
    WriteBE16(r + kOfflineFlag, offline);

    // Auction fields.
    if (auction) {
        r[kInitiator] = static_cast<uint8_t>(o.cInitiatorFlag);
        PutHost16(r, kAuctionStart, static_cast<int16_t>(CUtility::ParseTwoPartTime(Text(o.cAuctionStartTime).c_str())));
        PutHost16(r, kAuctionEnd, static_cast<int16_t>(CUtility::ParseTwoPartTime(Text(o.cAuctionEndTime).c_str())));
        r[kSignOnFlag] = static_cast<uint8_t>(session.m_cSignOnFlag);
    }

    // Contract key.
    PutHost32(r, kToken, o.lToken);
    PutBlankPadded(r, kInstrument, 6, o.cInstrumentName, sizeof o.cInstrumentName);
    PutBlankPadded(r, kSymbol, 10, o.cSymbol, sizeof o.cSymbol);
    std::string strike = Text(o.cStrikePrice);
    const bool future = StartsWith(instrument, "FUT");
    const bool noStrike = strike.empty() || strike == "Strike";
    bool noOption = false;
    int32_t strikeValue = 0;
    // Each builder has its own test for "no option". Here a future, an empty strike or the literal
    // "Strike" counts as none. A future's "-1" is read by PlainValue so that it does not pass
    // through the price conversion.
    if (builder == Builder::Order) {
        noOption = future || noStrike;
        if (noOption) strike = "-1";
        strikeValue = future ? PlainValue(strike) : DigitsValue(strike);
    } else if (closeOut) {
        noOption = strike == "-1" || noStrike;
        if (noOption) strike = "-1";
        // The "-1" marker is answered directly instead of going through DigitsValue, so it reaches
        // the host as -1 and not as a converted price.
        strikeValue = strike == "-1" ? -1 : DigitsValue(strike);
    } else {
        noOption = !future || noStrike;
        if (noOption) strike = "-1";
        strikeValue = PlainValue(strike);
    }
    PutHost32(r, kStrike, strikeValue);
    // Without an option the type is "XX". Otherwise at most two characters are copied; strnlen
    // bounds the read because the field may lack a terminator, and a shorter type leaves zero
    // bytes behind it.
    if (noOption) std::memcpy(r + kOptionType, "XX", 2);
    else std::memcpy(r + kOptionType, o.cOptionType, std::min<size_t>(strnlen(o.cOptionType, sizeof o.cOptionType), 2));
    PutHost32(r, kExpiry, auction ? -1 : CUtility::ExpiryTextToSeconds(Text(o.cExpiryDate).c_str()));
    PutHost16(r, kCALevel, o.iCALevel);

    // Counter party, order type, side.
    std::memset(r + kCounterParty, ' ', 5);
    // Only a negotiated deal names a counter party; other books keep the five blanks.
    if (o.iBookType == kBookNegotiated) PutBlankPadded(r, kCounterParty, 5, o.cOpBrokerId, sizeof o.cOpBrokerId);
    PutHost16(r, kOrderType, IsMarketPriceText(price) ? 2 : 0);
    // A side other than 1 or 2 is not passed on; the field keeps its zero.
    if (o.iBuySell == 1 || o.iBuySell == 2) PutHost16(r, kBuySell, o.iBuySell);

    // Volumes and prices.
    const int32_t quantity = Quantity(Text(o.cQuantity));
    // Disclosed volume goes only for regular-lot orders and for special-terms orders that are not
    // all-or-none. In the other cases both disclosed fields stay 0, even if the record holds a
    // value.
    const bool disclosed = !closeOut && !auction &&
                           (o.iBookType == kBookRegularLot || (o.iBookType == kBookSpecialTerms && o.iTermsFlag != kTermsAon));
    if (disclosed) {
        PutHost32(r, kDisclosed, Quantity(Text(o.cDisclosedVol)));
        PutHost32(r, kDisclosedLeft, Quantity(Text(o.cDisclosedVol)));
    }
    PutHost32(r, kVolumeLeft, quantity);
    const std::string volume = Text(o.cVolume);
    // A cancellation reports the order's own volume when the record has one. With cQuantity 50 and
    // cVolume 100, the remaining volume goes as 50 and the volume as 100; a new order or a
    // modification sends the quantity in both.
    PutHost32(r, kVolume, o.nAction == kActionCancel && !volume.empty() ? Quantity(volume) : quantity);
    // The price stays 0 for an order of kind 'M' or 'A' whose price text is not kNoPrice. A
    // stop-loss or market-if-touched order with kNoPrice sends its trigger price here instead,
    // except in a close-out.
    int32_t priceValue = 0;
    if (auction) {
        priceValue = DigitsValue(price);
    } else if (!((o.cOrderKind == 'M' || o.cOrderKind == 'A') && !noPrice)) {
        const bool stopBook = o.iBookType == kBookStopLoss || o.iBookType == kBookMarketIfTouched;
        priceValue = DigitsValue(!closeOut && stopBook && noPrice ? Text(o.cTriggerPrice) : price);
    }
    PutHost32(r, kPrice, priceValue);
    const std::string trigger = Text(o.cTriggerPrice);
    if (builder == Builder::Order && !trigger.empty()) PutHost32(r, kTrigger, DigitsValue(trigger));
    PutHost32(r, kGoodTill, goodTill);
    if (!closeOut) {
        // All-or-none is expressed as a minimum fill equal to the whole quantity; other terms
        // leave the field 0.
        if (o.iTermsFlag == kTermsMinFill) PutHost32(r, kMinFill, Quantity(Text(o.cMinFillQty)));
        else if (o.iTermsFlag == kTermsAon) PutHost32(r, kMinFill, quantity);
    }

    // The order as fetched, for a modification or cancellation.
    const ORDER_INFO* old = auction ? &o : fetched;
    uint16_t flags = 0;
    if (change && old != nullptr) {
        PutHostDouble(r, kOrderNumber, old->dOrderNumber);
        PutHost32(r, kEntryTime, old->lEntryDateTime);
        PutHost32(r, kLastModified, old->lLastModified);
        PutHost32(r, kFilledToday, old->lVolFilledToday);
        std::memcpy(r + kHostEcho, old->cHostEcho, sizeof old->cHostEcho);
        PutHost32(r, kTrader, PlainValue(Text(old->cTraderId)));
        PutHost16(r, kBranch, static_cast<int16_t>(PlainValue(Text(old->cBranchId))));
        // The fetched record is tested by its lowest bit, a new order by equality with 1: a value
        // of 3 sets the flag here but not for a new order.
        if (old->iHostOrderFlag & 1) flags |= kFlagHostOrder;
    } else if (!change) {
        if (o.iHostOrderFlag == 1) flags |= kFlagHostOrder;
        if (!closeOut) {
            // A new order carries the trader and branch of the current session, while a change
            // repeats those of the fetched order. A new close-out leaves both 0.
            PutHost32(r, kTrader, shared.nTraderId);
            PutHost16(r, kBranch, shared.nBranchNumber);
        }
    }
    std::memset(r + kBroker, ' ', 5);
    if (closeOut) PutBlankPadded(r, kBroker, 5, brokerText, 5);
    else PutBlankPadded(r, kBroker, 5, shared.strBrokerId.c_str(), shared.strBrokerId.size());

    // Flags.
    if (o.iValidity == kValidityDay) flags |= kFlagDay;
    if (o.iValidity == kValidityIoc) flags |= kFlagIoc;
    // Outside auctions this matches the price rule above: an 'M' order gets the market flag
    // exactly when its price was left at 0 for its kind. Auctions test for an empty price text
    // instead.
    const bool marketFlag = auction ? o.cOrderKind == 'M' && !price.empty() : o.cOrderKind == 'M' && !noPrice;
    if (marketFlag) flags |= kFlagMarket;
    if (o.cOrderKind == 'A') flags |= kFlagAtOpen;
    if (!closeOut) {
        if (o.iTermsFlag == kTermsAon) flags |= kFlagAllOrNone;
        if (o.iValidity == kValidityGtc) flags |= kFlagGtc;
        if (o.iStopLossKind == kStopLossMarketIfTouched) flags |= kFlagMarketIfTouched;
        if (o.iStopLossKind == kStopLossPlain) flags |= kFlagStopLoss;
        if (modify) flags |= kFlagModify;
        const bool minFill = o.iTermsFlag == kTermsMinFill;
        // Special-terms orders get the flag from their terms alone. The stop books also need a
        // quantity other than 0, so minimum-fill terms with a quantity of 0 do not set it there.
        if ((o.iBookType == kBookSpecialTerms && minFill) ||
            ((o.iBookType == kBookStopLoss || o.iBookType == kBookMarketIfTouched) && minFill &&
             Quantity(Text(o.cMinFillQty)) != 0))
            flags |= kFlagMinFill;
    }
    PutFlags(r, kFlags, flags);

    // Account, participant and PAN.
    r[kOpenClose] = auction ? 'O' : static_cast<uint8_t>(o.cOpenClose);
    const std::string participant = Text(o.cParticipant);
    std::memset(r + kParticipant, ' ', 12);
    if (!SameIgnoringCase(participant, kNoParticipant)) PutBlankPadded(r, kParticipant, 12, participant.c_str(), participant.size());
    PutHost16(r, kProClient, o.iProClient == kClient ? 1 : 2);
    const bool pan = o.cPan[0] != '\0';
    if (o.iProClient == kClient) {
        const std::string account = Upper(Text(o.cAccountNumber));
        // The match is on the beginning of the upper-cased account, so a longer text starting with
        // kNoAccount also goes as "CLI", and no PAN is written for it.
        if (StartsWith(account, kNoAccount)) {
            PutBlankPadded(r, kAccount, 10, "CLI", 3);
        } else {
            PutBlankPadded(r, kAccount, 10, account.c_str(), account.size());
            if (!auction) PutBlankPadded(r, kPan, 10, pan ? o.cPan : "", sizeof o.cPan);
        }
    } else if (o.iProClient == kOwnAccount) {
        // Own-account orders put the broker id in the account field, except close-outs, which put
        // the participant there. An iProClient that is neither client nor own account leaves the
        // field zero.
        if (closeOut) PutBlankPadded(r, kAccount, 10, o.cParticipant, 10);
        else PutBlankPadded(r, kAccount, 10, shared.strBrokerId.c_str(), shared.strBrokerId.size());
        if (!auction) PutBlankPadded(r, kPan, 10, pan ? o.cPan : "", sizeof o.cPan);
    }
    if (!auction) std::memset(r + kTrailer, ' ', kTrailerWidth);
    if (builder == Builder::Order) {
        if (o.lExtraValue != 0) PutHost32(r, kExtraValue, o.lExtraValue);
        if (o.iExtraFlag != 0) PutHost16(r, kExtraFlag, o.iExtraFlag);
    }

    // System word, on-behalf sign-on, byte 218, 'P'.
    PutHost16(r, kSystemWord, auction ? o.iAuctionField : session.SystemInfoWord());
    // This must stay after the broker and branch writes, since it replaces both: blanks for the
    // broker and 0 for the branch, including a branch taken from the fetched order.
    if (session.SignOnModeWord() != 0) {
        std::memset(r + kBroker, ' ', 5);
        PutHost16(r, kBranch, 0);
    }
    uint8_t bits = 0;
    // The value 3 stands for both: 1 sets the first bit, 2 the second, 3 the two together, and
    // other values neither.
    if (o.iOrderTypeFlags == 1 || o.iOrderTypeFlags == 3) bits |= kBitBookOrCancelA;
    if (o.iOrderTypeFlags == 2 || o.iOrderTypeFlags == 3) bits |= kBitBookOrCancelB;
    if (!closeOut && gApp.m_nStpDefault == 1) bits |= kBitSelfTrade;
    r[kTypeBits] = bits;
    r[kMarkP] = 'P';

    // This comes after the last field is written, because it works on the finished request. The
    // request number is not among them; StampAndPost writes it afterwards.
    SwapOrderRequestNumbers(r);
    return true;
}

}  // namespace

// ---- the helper's builders ----

int COTHostHelperFO::SendOrderRequest(const ORDER_INFO* order, const ORDER_INFO* old) {
    // The three senders share one contract: 0 means nothing was posted or queued, 1 that the
    // request was handed on.
    if (order == nullptr) return 0;
    uint8_t request[kLength];
    if (!FillRequest(request, *order, old, Builder::Order, nullptr)) return 0;
    return StampAndPost(request, kLength, ChannelQueuesWithoutCredit());
}

bool COTHostHelperFO::ChannelQueuesWithoutCredit() {
    CHANNEL_INFO channel;
    // A channel that cannot be found counts as one that does not wait, so the request is posted
    // directly unless others are already queued.
    return gApp.FindChannel(gApp.GetChannelWindowHandle(kMarketFO), &channel) && channel.bTcp;
}

int COTHostHelperFO::SendOrderRequestForBook7(const ORDER_INFO* order) {
    if (order == nullptr) return 0;
    uint8_t request[kLength];
    // The order is passed twice because an auction change takes its order number, times and host
    // echo from the same record.
    if (!FillRequest(request, *order, order, Builder::Auction, nullptr)) return 0;
    return StampAndPost(request, kLength, false);
}

int COTHostHelperFO::SendRegularLotOrder(const ORDER_INFO* order, const char* brokerId) {
    if (order == nullptr) return 0;
    uint8_t request[kLength];
    // A missing broker id becomes an empty text, so FillRequest always has a pointer to read for a
    // close-out.
    if (!FillRequest(request, *order, nullptr, Builder::CloseOut, brokerId != nullptr ? brokerId : "")) return 0;
    return StampAndPost(request, kLength, false);
}

// ---- numbering and posting ----

int COTHostHelperFO::StampAndPost(uint8_t* request, uint16_t length, bool waitForCredit) {
    // The four bytes of the number must fit inside the request. With the number at 220, a length
    // of 224 or less is refused and the usual 316 passes.
    if (request == nullptr || length <= kSequence + 4) return 0;
    CUtility& util = gApp.m_Utility;
    // The lock covers everything from choosing the number to recording it, so two threads cannot
    // take the same number or hand requests on out of order.
    std::lock_guard guard(util.SendLock(kMarketFO));
    // The mark is the last number covered by the stored reservation. Reaching it, or finding it at
    // 0 after TakeStoredRequestNumber, reserves a new block before another number is given out.
    if (gApp.m_nOrderSequence.load() >= m_nReservedMark && !ReserveRequestNumbers()) {
        // A number that is not stored could go again after a restart: nothing goes.
        CUtility::LogApplicationError("Order request not sent: its request number could not be stored");
        return 0;
    }
    // The number is only proposed here. The counter moves once the request is posted or queued, so
    // a failure leaves the same number for the next request.
    const int32_t number = gApp.m_nOrderSequence.load() + 1;
    WriteBE32(request + kSequence, static_cast<uint32_t>(number));
    // A request never overtakes one that waits: with requests queued it joins them.
    if (waitForCredit || m_PendingQueue.GetCount() > 0) {
        // A false result from CheckSendCredit can mean queued or failed, and the growth of the
        // queue tells which. A true result falls through to direct posting.
        const int before = m_PendingQueue.GetCount();
        if (!util.CheckSendCredit(request, &m_PendingQueue, length, kMarketFO, TRUE)) {
            if (m_PendingQueue.GetCount() <= before) return 0;  // it could not be queued
            // A queued request already carries its number, so the number is used up and the caller
            // is told 1, just as for a posted one.
            gApp.m_nOrderSequence.store(number);
            m_LastPostedKey = AnswerKeyOf(request);
            return 1;
        }
    }
    if (!util.PostToWindow(gApp.GetChannelWindowHandle(kMarketFO), WM_SEND_TO_HOST, 0, request, length)) return 0;
    gApp.m_nOrderSequence.store(number);
    // The key is recorded only after success, so a failed post leaves the key of the previous
    // request in place.
    m_LastPostedKey = AnswerKeyOf(request);
    return 1;
}

orderreq::ANSWER_KEY COTHostHelperFO::LastPostedKey() const {
    // The same lock as in StampAndPost keeps a reader from seeing a key that is half replaced; the
    // caller receives a copy.
    std::lock_guard guard(gApp.m_Utility.SendLock(kMarketFO));
    return m_LastPostedKey;
}

// Expects the caller to hold the send lock, as StampAndPost does. It claims numbers in blocks, so
// the database is written once per block and not for each request.
bool COTHostHelperFO::ReserveRequestNumbers() {
    CRazeVuroDB* db = gApp.m_pDB;
    if (db == nullptr) return false;
    int32_t stored = 0;
    const int read = db->GetUniqueSeqNo(&stored, kMarketFO);
    if (read != LDB_OK && read != LDB_ABSENT) return false;  // a refused read is no "none stored"
    // Starting from the larger value keeps numbers from going back. If 500 was in use and the
    // stored mark is 500 plus one block, a restart continues above that mark and the unused rest
    // of the block is skipped.
    const int32_t base = std::max(gApp.m_nOrderSequence.load(), read == LDB_OK ? stored : 0);
    // Subtracting from the limit tests for overflow without causing it; when no full block is
    // left, the reservation fails and nothing is sent.
    if (base > std::numeric_limits<int32_t>::max() - kRequestNumberBlock) return false;
    const int32_t mark = base + kRequestNumberBlock;
    // The individual database commits with a full sync: the mark is on the disk before any
    // number below it is used.
    if (db->StoreUniqueSeqNo(mark, kMarketFO) != 0) return false;
    // Counter and mark change only after the store succeeded, so a failed reservation leaves both
    // as they were and the next send tries again.
    gApp.m_nOrderSequence.store(base);
    m_nReservedMark = mark;
    return true;
}

void COTHostHelperFO::TakeStoredRequestNumber() {
    std::lock_guard guard(gApp.m_Utility.SendLock(kMarketFO));
    // The counter is only ever raised here; a missing database, a failed read or a smaller stored
    // number leaves it alone.
    if (int32_t stored = 0; gApp.m_pDB && gApp.m_pDB->GetUniqueSeqNo(&stored, kMarketFO) == LDB_OK)
        gApp.m_nOrderSequence.store(std::max(gApp.m_nOrderSequence.load(), stored));
    // With the mark at 0, the next send must reserve a fresh block before it uses a number.
    m_nReservedMark = 0;
}
