// The handlers of the host's trade messages: the trade confirmation 2222, the echoes and results
// of trade cancellation (5441, 5442, 5561, 2282, 2286) and modification (5446, 5447, 5566, 2287,
// 2288), each with its auction twin. They run on the message server's thread (3), one message at
// a time. A handler fills the record, hands the trade to its row writer before it composes (the
// pieces turn fields in place), and writes the rest of the line the dispatch began.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "session/marketsession.h"
#include "net/fomessage_fields.h"
#include "net/message.h"
#include "orders/othosthelperfo.h"
#include "orders/messagelines.h"
#include "session/appsession.h"

using namespace msglines;

namespace {

constexpr int kMarketFO = 1;
constexpr int kTradeAlreadyStored = 1;
// The largest price a line shows; a larger one shows as "***".
constexpr double kLargestPrice = 21474836.47;

// The contract text (instrument and symbol, each to its first blank), trailing blanks cut.
std::string ContractWords(const uint8_t* msg, size_t at) {
    std::string text = ContractText(msg, at);
    CUtility::TrimRightString(text);
    return text;
}

// A host text with its trailing blanks reduced to one.
std::string OneBlankBehind(const uint8_t* msg, size_t at, size_t width) { return Trimmed(msg, at, width) + " "; }
bool Blank(const uint8_t* msg, size_t at, size_t width) { return BlankOrEmpty(Trimmed(msg, at, width)); }

std::string SideWord(int16_t side) { return side == 1 ? "BUY" : side == 2 ? "SELL" : "BUY/SELL"; }

// Shared by both books' notice details; auction: "GS" for the expiry and "at" tight to the price.
int NoticeDetails(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, bool auction) {
    std::string text = ContractWords(msg, 44) + " ";
    text += (auction ? std::string("GS") : DateText(WireI32(msg, 60))) + "  ";
    const int decimals = SymbolDecimals(msg, 50);
    if (std::strncmp(reinterpret_cast<const char*>(msg + 44), "FUT", 3) != 0)
        text += PriceText(Turn32(msg, 64), decimals) + " " + Plain(msg, 68, 2) + " ";
    text += CUtility::GetMarketTypeLetter(msg[84] - '0') + " ";
    text += std::to_string(Turn32(msg, 76)) + " ";
    text += (auction ? std::string("at") : std::string("at ")) + PriceText(Turn32(msg, 80), decimals) + " ";
    text += "Trade " + std::to_string(Turn32(msg, 72)) + " ";
    AppendLine(rec, line, text);
    line = Break(rec, line);
    const char side = static_cast<char>(msg[104]);
    AppendLine(rec, line, std::string(side == '1' ? "BUY" : side == '2' ? "SELL" : "BUY/SELL") + " ");
    return line;
}

int ResultDetails(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, bool auction) {
    std::string text = ContractWords(msg, 136) + " ";
    text += (auction ? std::string("GS") : DateText(WireI32(msg, 152))) + "  ";
    const int decimals = SymbolDecimals(msg, 142);
    if (std::strncmp(reinterpret_cast<const char*>(msg + 136), "FUT", 3) != 0)
        text += PriceText(Turn32(msg, 156), decimals) + " ";
    const std::string option = Plain(msg, 160, 2);
    if (option != "XX") text += option + " ";
    text += BookLetter(static_cast<int16_t>(msg[166] - '0')) + " ";
    text += std::to_string(Turn32(msg, 100)) + " ";
    text += (auction ? std::string("at") : std::string("at ")) + PriceText(Turn32(msg, 104), decimals) + " ";
    text += "Trade " + std::to_string(Turn32(msg, 96)) + " ";
    int32_t user = 0;
    std::memcpy(&user, msg + 54, sizeof user);
    text += "Usr ";
    CUtility::AppendWireLongText(text, user);
    text += " Br " + std::to_string(gApp.m_MarketSession[kMarketFO].GetShared().nBranchNumber) + "  \t";
    AppendLine(rec, line, text);
    line = Break(rec, line);
    const int16_t side = Turn16(msg, 68);
    if (auction) AppendLine(rec, line, std::string(side == 1 ? "BUY" : side == 2 ? "SELL" : "") + "  ");
    else AppendLine(rec, line, SideWord(side) + "  ");
    return line;
}


// The marks of a trade modification the user asked for, taken out of the session's map (0 when
// there are none). Read before the details turn the trade number in place.
uint8_t TakeMarks(const uint8_t* msg) {
    uint8_t marks = 0;
    gApp.m_TradeChangeMap.Take(WireI32(msg, 72), &marks);
    return marks;
}

std::string MemberBroker() { return gApp.m_MarketSession[kMarketFO].GetShared().strBrokerId; }

// ---- the 2222 line ----

void ConfirmationLine(COTHostHelperFO& helper, uint8_t* msg, MESSAGE_AREA_RECORD* rec, bool auction) {
    const int32_t time = Turn32(msg, 114);
    std::string text = TimeText(time) + "  M/C :" + MachineDigit(msg) + "  ";
    text += "TRD : ";
    text += Turn16(msg, 68) == 1 ? "BOUGHT " : "SOLD ";
    text += "for Ord ";
    double number = 0;
    std::memcpy(&number, msg + 40, sizeof number);
    CUtility::AppendWireDoubleText(text, number);
    text += " ";
    const char openClose = static_cast<char>(msg[164]);
    text += openClose == 'O' ? "O" : openClose == 'C' ? "C" : "****";
    text += " U ";
    text += ContractWords(msg, 136) + " ";
    const int32_t expiry = Turn32(msg, 152);
    text += auction ? std::string("GS ") : DateText(expiry) + " ";
    const int decimals = SymbolDecimals(msg, 142);
    if (std::strncmp(reinterpret_cast<const char*>(msg + 136), "FUT", 3) != 0)
        text += PriceText(Turn32(msg, 156), decimals) + " ";
    const std::string option = Trimmed(msg, 160, 2);
    if (option != "XX") text += option + " ";
    AppendLine(rec, 0, text);
    helper.AppendBookTypeLetter(static_cast<int16_t>(msg[166] - '0'), rec, 0);
    text = " ";
    int32_t traded = 0;
    std::memcpy(&traded, msg + 100, sizeof traded);
    CUtility::AppendWireIntText(traded, text, FALSE);
    text += " OF";
    AppendLine(rec, 0, text);

    const int line = Break(rec, 0);
    const int32_t remaining = Turn32(msg, 78);
    const int32_t quantity = Turn32(msg, 100);
    const int32_t price = WireI32(msg, 104);
    const std::string symbol = Trimmed(msg, 142, 10);
    ldb_security_info security{};
    security.iPricePrecision = 2;
    security.lPriceMultiplier = 1000;
    if (gApp.m_pDB != nullptr) gApp.m_pDB->GetSymbolPrecision(symbol, &security);
    text = std::to_string(static_cast<long>(remaining) + quantity) + " at ";
    text += price / 100.0 > kLargestPrice ? std::string("***") : PriceText(price, security.iPricePrecision);
    const std::string instrument = Trimmed(msg, 136, 6);
    char amount[64];
    std::snprintf(amount, sizeof amount, "%.2lf",
                  CUtility::ScalePrice(static_cast<double>(quantity) * security.lPriceMultiplier, price, instrument.c_str(), 0));
    text += std::string(" Amt ") + amount + " ";

    // Client words: what the member's own trade shows of its client, or another member's client.
    const std::string member = MemberBroker();
    const std::string broker = Trimmed(msg, 48, 5);
    const std::string account = Trimmed(msg, 58, 10);
    const std::string accountHead = Plain(msg, 58, 5);
    const bool ownBroker = broker == member;
    const bool accountIsClient = ownBroker ? accountHead != member : !(account.size() <= 5 && account == broker);
    if (auction) {
        if (accountHead != member) {
            text += "CLI ";
            if (account.rfind("CLI", 0) != 0) text += OneBlankBehind(msg, 58, 10);
        }
    } else if (accountIsClient) {
        text += "CLI ";
        if (account.rfind("CLI", 0) != 0) text += OneBlankBehind(msg, 58, 10);
        if (ownBroker && !Blank(msg, 210, 10)) text += "PAN " + OneBlankBehind(msg, 210, 10);
    } else if (ownBroker && !Blank(msg, 210, 10)) {
        text += "PAN " + OneBlankBehind(msg, 210, 10);
    }

    int32_t fill = 0;
    std::memcpy(&fill, msg + 96, sizeof fill);
    text += "Trd ";
    CUtility::AppendWireLongText(text, fill);
    text += " ";
    const std::string participant = Trimmed(msg, 182, 12);
    if (ownBroker && !participant.empty() && Plain(msg, 182, 5) != member)
        text += "Pcpt " + OneBlankBehind(msg, 182, 12);
    int32_t user = 0;
    std::memcpy(&user, msg + 54, sizeof user);
    text += "Usr ";
    CUtility::AppendWireLongText(text, user);
    text += " Br " + std::to_string(COTHostHelperFO::TradeBranch(msg)) + "  \t";
    AppendLine(rec, line, text);
}

}  // namespace

int COTHostHelperFO::AppendTradeNoticeDetails(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    return NoticeDetails(msg, rec, line, false);
}

int COTHostHelperFO::AppendAuctionTradeNoticeDetails(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    return NoticeDetails(msg, rec, line, true);
}

int COTHostHelperFO::AppendTradeResultDetails(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    return ResultDetails(msg, rec, line, false);
}

int COTHostHelperFO::AppendAuctionTradeResultDetails(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    return ResultDetails(msg, rec, line, true);
}

// ---- trade confirmations ----

int COTHostHelperFO::On2222TradeConfirmed(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int) {
    FillTradeMessageRecord(msg, rec);
    if (StoreTradeRow(TradeRowKind::Confirmed, false, msg) == kTradeAlreadyStored) return 0;
    ConfirmationLine(*this, msg, rec, false);
    return 1;
}

// A resent auction trade is refused as a regular one is: no second line, slip or traded quantity.
int COTHostHelperFO::On2222AuctionTradeConfirmed(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int) {
    FillAuctionTradeMessageRecord(msg, rec);
    if (StoreTradeRow(TradeRowKind::Confirmed, true, msg) == kTradeAlreadyStored) return 0;
    ConfirmationLine(*this, msg, rec, true);
    return 1;
}

// ---- cancellation and modification echoes and notices (5441 ... 5566) ----

namespace {

using Details = int (COTHostHelperFO::*)(uint8_t*, MESSAGE_AREA_RECORD*, int);

void CancelNotice(COTHostHelperFO& h, uint8_t* msg, MESSAGE_AREA_RECORD* rec, bool auction, const char* words,
                  bool onSecondLine) {
    if (auction) h.FillAuctionTradeNoticeMessageRecord(msg, rec);
    else h.FillTradeNoticeMessageRecord(msg, rec);
    AppendLine(rec, 0, "Trade CXL : ");
    const Details details = auction ? &COTHostHelperFO::AppendAuctionTradeNoticeDetails
                                    : &COTHostHelperFO::AppendTradeNoticeDetails;
    const int second = (h.*details)(msg, rec, 0);
    AppendLine(rec, onSecondLine ? second : 0, std::string(words) + " \t");
}

std::string Both(bool first, bool second, const std::string& a, const std::string& b, const char* both,
                 const char* firstOnly, const char* secondOnly) {
    char text[96];
    if (first && second) std::snprintf(text, sizeof text, both, a.c_str(), b.c_str());
    else if (first) std::snprintf(text, sizeof text, firstOnly, a.c_str());
    else std::snprintf(text, sizeof text, secondOnly, b.c_str());
    return text;
}

// 5566: the modified trade, item by item as the user asked (marks) and the quantity changed.
void QuantityModified(COTHostHelperFO& h, uint8_t* msg, MESSAGE_AREA_RECORD* rec, bool auction) {
    const uint8_t marks = TakeMarks(msg);
    if (auction) h.FillAuctionTradeNoticeMessageRecord(msg, rec);
    else h.FillTradeNoticeMessageRecord(msg, rec);
    AppendLine(rec, 0, "Trade MOD : ");
    int line = auction ? h.AppendAuctionTradeNoticeDetails(msg, rec, 0) : h.AppendTradeNoticeDetails(msg, rec, 0);
    AppendLine(rec, line, " ");
    int items = 0;
    bool broken = false;
    auto beforeItem = [&] {
        if (items == 2 && !broken) {
            line = Break(rec, line);
            broken = true;
        }
    };
    const int32_t quantity = Turn32(msg, 86);
    if (quantity != HostI32(msg, 76)) {
        AppendLine(rec, line, "Trade qty modified to " + std::to_string(quantity) + " ");
        ++items;
    }
    if (marks & 0x03) {
        std::string text = "Acc No to ";
        if (marks & 0x01) text += Trimmed(msg, 106, 10);
        if (marks & 0x02) text += "/" + Trimmed(msg, 116, 10) + " ";
        AppendLine(rec, line, text + "  ");
        ++items;
    }
    if (marks & 0x0C) {
        beforeItem();
        std::string text = "Participant to ";
        if (marks & 0x04) text += " " + Trimmed(msg, 126, 12);
        if (marks & 0x08) text += "/" + Trimmed(msg, 138, 12);
        AppendLine(rec, line, text + "  ");
        ++items;
    }
    if (marks & 0x30) {
        beforeItem();
        std::string text = "Position Flag to ";
        if (marks & 0x10) text += static_cast<char>(msg[85]);
        if (marks & 0x20) text += std::string("/") + static_cast<char>(msg[105]);
        AppendLine(rec, line, text);
        ++items;
    }
    if (marks & 0xC0) {
        beforeItem();
        std::string text = "Covered/Uncovered Flag to  ";
        if (marks & 0x40) text += static_cast<char>(msg[150]);
        if (marks & 0x80) text += std::string("/") + static_cast<char>(msg[151]);
        AppendLine(rec, line, text);
    }
    AppendLine(rec, line, "\t");
}

// 5446 (the request's words on the second line) and 5447 (on the first).
void ModificationRequested(COTHostHelperFO& h, uint8_t* msg, MESSAGE_AREA_RECORD* rec, bool auction, bool secondLine) {
    const uint8_t marks = TakeMarks(msg);
    if (auction) h.FillAuctionTradeNoticeMessageRecord(msg, rec);
    else h.FillTradeNoticeMessageRecord(msg, rec);
    AppendLine(rec, 0, "Trade MOD : ");
    const int second = auction ? h.AppendAuctionTradeNoticeDetails(msg, rec, 0) : h.AppendTradeNoticeDetails(msg, rec, 0);
    int line = secondLine ? second : 0;
    AppendLine(rec, line, "Modification of ");
    int items = 0;
    bool broken = false;
    // The words go on behind the side word of the second line, or from the second line on to a
    // third that begins with two tabs.
    auto beforeItem = [&] {
        if (items != 2 || broken) return;
        broken = true;
        if (line == 0) line = second;
        else line = Break(rec, line);
    };
    const int32_t quantity = Turn32(msg, 86);
    if (quantity != HostI32(msg, 76)) {
        AppendLine(rec, line, "Trade Qty to " + std::to_string(quantity) + "  ");
        ++items;
    }
    if (marks & 0x03) {
        const std::string buyer = Trimmed(msg, 106, 10);
        const std::string seller = Trimmed(msg, 116, 10);
        AppendLine(rec, line, "Acc No to " + Both(marks & 0x01, marks & 0x02, buyer, seller, " %s / %s ", "%s / - ", "- / %s ") + "  ");
        ++items;
    }
    if (marks & 0x0C) {
        beforeItem();
        const std::string buyer = Trimmed(msg, 126, 12);
        const std::string seller = Trimmed(msg, 138, 12);
        AppendLine(rec, line,
                   "Participant to " + Both(marks & 0x04, marks & 0x08, buyer, seller, " %s / %s ", " %s / - ", " - / %s ") + "  ");
        ++items;
    }
    if (marks & 0x30) {
        beforeItem();
        const std::string buyer(1, static_cast<char>(msg[85]));
        const std::string seller(1, static_cast<char>(msg[105]));
        AppendLine(rec, line,
                   "Position Flag to " + Both(marks & 0x10, marks & 0x20, buyer, seller, " %s/%s ", " %s/- ", " -/%s ") + "  ");
        ++items;
    }
    if (marks & 0xC0) {
        beforeItem();
        const std::string buyer(1, static_cast<char>(msg[150]));
        const std::string seller(1, static_cast<char>(msg[151]));
        AppendLine(rec, line,
                   "Cover/Uncover Flag to " + Both(marks & 0x40, marks & 0x80, buyer, seller, " %s/%s ", " %s/- ", "-/%s") + "  ");
    }
    AppendLine(rec, line, "REQUESTED \t");
}

}  // namespace

void COTHostHelperFO::On5441TradeCancelRequested(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int) {
    CancelNotice(*this, msg, rec, false, "Trade Cancellation requested", true);
}
void COTHostHelperFO::On5441AuctionTradeCancelRequested(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int) {
    CancelNotice(*this, msg, rec, true, "Trade Cancellation requested", true);
}
void COTHostHelperFO::On5442TradeCancelRequested(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int) {
    CancelNotice(*this, msg, rec, false, "Trade Cancellation requested", false);
}
void COTHostHelperFO::On5442AuctionTradeCancelRequested(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int) {
    CancelNotice(*this, msg, rec, true, "Trade Cancellation requested", false);
}
void COTHostHelperFO::On5561TradeCancelled(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int) {
    CancelNotice(*this, msg, rec, false, "Trade Cancelled", false);
}
void COTHostHelperFO::On5561AuctionTradeCancelled(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int) {
    CancelNotice(*this, msg, rec, true, "Trade Cancelled", false);
}
void COTHostHelperFO::On5566TradeQtyModified(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int) {
    QuantityModified(*this, msg, rec, false);
}
void COTHostHelperFO::On5566AuctionTradeQtyModified(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int) {
    QuantityModified(*this, msg, rec, true);
}
void COTHostHelperFO::On5446TradeModRequested(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int) {
    ModificationRequested(*this, msg, rec, false, true);
}
void COTHostHelperFO::On5446AuctionTradeModRequested(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int) {
    ModificationRequested(*this, msg, rec, true, true);
}
void COTHostHelperFO::On5447TradeModRequested(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int) {
    ModificationRequested(*this, msg, rec, false, false);
}
void COTHostHelperFO::On5447AuctionTradeModRequested(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int) {
    ModificationRequested(*this, msg, rec, true, false);
}

// ---- trade results (2282, 2286, 2287, 2288) ----

namespace {

struct Result {
    COTHostHelperFO& h;
    uint8_t* msg;
    MESSAGE_AREA_RECORD* rec;
    bool auction;

    int16_t Error() const { return HostI16(msg, 12); }
    // Fills the record, stores the row, then begins the line; returns the second line.
    int Begin(TradeRowKind kind, const char* start) {
        if (auction) h.FillAuctionTradeResultMessageRecord(msg, rec);
        else h.FillTradeResultMessageRecord(msg, rec);
        h.StoreTradeRow(kind, auction, msg);
        AppendLine(rec, 0, start);
        return auction ? h.AppendAuctionTradeResultDetails(msg, rec, 0) : h.AppendTradeResultDetails(msg, rec, 0);
    }
    void ErrorLines(int line, const HostTextMap& errors) {
        if (Error() != 0) h.AppendTradeRejectReason(msg, rec, line, errors);
    }
};

void Cancelled(Result r, const HostTextMap& errors) {
    const int line = r.Begin(TradeRowKind::Cancelled, "\tTrade CXL :  ");
    AppendLine(r.rec, line, std::string(r.msg[53] == 'C' ? "Trade Cancelled by Exchange" : "Trade Cancelled") + "\t");
    r.ErrorLines(line, errors);
}

void CancelRejected(Result r, const HostTextMap& errors) {
    const int line = r.Begin(TradeRowKind::CancelRejected, "\tTrade CXL :  ");
    std::string text = "Trade CXL request rejected.  ";
    if (r.Error() == 0) text += "by the Exchange.";
    else if (r.Error() == 16617) text += LookupHostText(errors, 16617);
    AppendLine(r.rec, line, text + "\t");
    r.ErrorLines(line, errors);
}

void Modified(Result r, const HostTextMap& errors) {
    int line = r.Begin(TradeRowKind::Modified, "Trade MOD :  ");
    uint8_t* msg = r.msg;
    std::string text = "Modified  ";
    int items = 0;
    auto item = [&](const char* label, const std::string& value) {
        text += std::string(label) + " " + value + "  ";
        ++items;
    };
    const int32_t quantity = Turn32(msg, 168);
    if (quantity != HostI32(msg, 100)) item("Trade Qty to", std::to_string(quantity));
    if (Trimmed(msg, 58, 10) != Trimmed(msg, 172, 10)) item("Acc No to", Trimmed(msg, 58, 10));
    if (!r.auction && Plain(msg, 210, 10) != Plain(msg, 220, 10)) item("PAN to", Trimmed(msg, 210, 10));
    if (Plain(msg, 182, 12) != Plain(msg, 194, 12)) item("Participant to", Trimmed(msg, 182, 12));
    if (msg[164] != msg[165]) item("Pos Flag to", std::string(1, static_cast<char>(msg[164])));
    AppendLine(r.rec, line, text);
    if (msg[53] == 'C') {
        if (items == 4) line = Break(r.rec, line);
        AppendLine(r.rec, line, "Trade Modified by Exchange");
    }
    AppendLine(r.rec, line, "\t");
    r.ErrorLines(line, errors);
}

void ModRejected(Result r, const HostTextMap& errors) {
    const int line = r.Begin(TradeRowKind::ModRejected, "Trade MOD : ");
    if (r.Error() == 16690) {
        // The reason takes the place of the side word and its two blanks; the continuation's two
        // tabs stay, however short the line.
        char* text = r.rec->cLines[line];
        const size_t length = strnlen(text, kMessageLineChars);
        const size_t word = HostI16(r.msg, 68) == 1 ? 5 : 6;
        const size_t keep = line > 0 ? std::min<size_t>(2, length) : 0;
        text[std::max(keep, length > word ? length - word : 0)] = '\0';
        AppendLine(r.rec, line, LookupHostText(errors, 16690));
        return;
    }
    std::string text = "Request for trade modification rejected  ";
    if (r.Error() == 0) text += "by the Exchange.";
    else if (r.Error() == 16617) text += LookupHostText(errors, 16617);
    AppendLine(r.rec, line, text);
    if (r.Error() != 0 && r.Error() != 16617) r.ErrorLines(line, errors);
    AppendLine(r.rec, line, "\t");
}

}  // namespace

void COTHostHelperFO::On2282TradeCancelled(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int, const HostTextMap& errors) {
    Cancelled({*this, msg, rec, false}, errors);
}
void COTHostHelperFO::On2282AuctionTradeCancelled(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int, const HostTextMap& errors) {
    Cancelled({*this, msg, rec, true}, errors);
}
void COTHostHelperFO::On2286TradeCancelRejected(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int, const HostTextMap& errors) {
    CancelRejected({*this, msg, rec, false}, errors);
}
void COTHostHelperFO::On2286AuctionTradeCancelRejected(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int,
                                                       const HostTextMap& errors) {
    CancelRejected({*this, msg, rec, true}, errors);
}
void COTHostHelperFO::On2287TradeModified(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int, const HostTextMap& errors) {
    Modified({*this, msg, rec, false}, errors);
}
void COTHostHelperFO::On2287AuctionTradeModified(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int, const HostTextMap& errors) {
    Modified({*this, msg, rec, true}, errors);
}
void COTHostHelperFO::On2288TradeModRejected(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int, const HostTextMap& errors) {
    ModRejected({*this, msg, rec, false}, errors);
}
void COTHostHelperFO::On2288AuctionTradeModRejected(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int,
                                                    const HostTextMap& errors) {
    ModRejected({*this, msg, rec, true}, errors);
}
