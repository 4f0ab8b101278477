// The remaining host answers of the order helper: give-ups (4501 to 4512), participant trade
// notices (4508 to 4510), freezes (2170, 2171, 2173), the negotiated trade (2009), the answer to a
// cancel-by-criteria request (2061), the collateral limit (5719), the stop-loss trigger (2212) and
// the outage cancellation of every outstanding order (5294). The give-up slip is the dispatch's:
// it copies the message before any of these turns a field.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/storekeys.h"
#include "net/fomessage_fields.h"
#include "net/message.h"
#include "orders/hostfields.h"
#include "orders/messagelines.h"
#include "orders/order.h"
#include "orders/othosthelperfo.h"
#include "platform/resource.h"
#include "session/appsession.h"
#include "wire/orderrequest.h"

using namespace msglines;

namespace {

// This number serves both as the index into gApp.m_MarketSession and as the market stored in a
// stop notification.
constexpr int kMarketFO = 1;


// The blank is built in so that the line builders can chain words without separators. Code that
// calls LoadString directly has to supply its own blank.
std::string Word(unsigned id) { return LoadString(id) + " "; }

// The start every give-up and collateral line is rewritten with.
void StartLine(MESSAGE_AREA_RECORD* rec, int32_t seconds, const uint8_t* msg) {
    std::memset(rec->cLines[0], 0, sizeof rec->cLines[0]);
    Add(rec, 0, TimeText(seconds) + "  " + LoadString(kIdsMachine) + MachineDigit(msg) + "  ");
}

// A host text of the line with its trailing blanks set to one, then a blank.
void AddField(MESSAGE_AREA_RECORD* rec, int line, const uint8_t* msg, size_t at, size_t width) {
    // The trimming works on the end of the whole line, not on the field, so it has to follow
    // directly after the field is added and before the separating blank.
    Add(rec, line, Plain(msg, at, width));
    OneTrailingBlank(rec, line);
    Add(rec, line, " ");
}

// Marks other than 'O' and 'C' show the caller's filler: four asterisks in the give-up trade line,
// three in the participant trade line.
std::string OpenClose(uint8_t mark, const char* other) {
    return mark == 'O' ? "O" : mark == 'C' ? "C" : other;
}

// The security record's precision and multiplier (2 and 1000 for a symbol not in the master).
struct Security {
    int precision = 2;
    double multiplier = 1000;
};
// Without a database the defaults stand. Otherwise both values come from one lookup, keyed by the
// ten-character symbol with its padding removed, and the multiplier is taken from the info record
// that the lookup receives.
Security ReadSecurity(const uint8_t* msg, size_t symbolAt) {
    Security s;
    if (gApp.m_pDB == nullptr) return s;
    ldb_security_info info{};
    s.precision = gApp.m_pDB->GetSymbolPrecision(Trimmed(msg, symbolAt, 10), &info);
    s.multiplier = info.lPriceMultiplier;
    return s;
}

// The price keeps the caller's precision, so the price and the strike of one line show the same
// number of decimals when both use the security's precision.
std::string FieldPrice(int32_t hundredths, int precision) {
    char text[32] = {};
    CUtility::FormatPriceField(hundredths, text, precision, 1);
    return text;
}

// Price in currency units times quantity times the multiplier, to two decimals.
std::string AmountText(int32_t price, int32_t quantity, const Security& s, const uint8_t* msg, size_t instrumentAt) {
    // The quantity is widened to double before the multiplication, so a large lot cannot overflow
    // 32 bits. A quantity of 5 with the default multiplier enters ScalePrice as 5000; the
    // instrument text goes along because the scaling takes it as an argument.
    const std::string instrument = Plain(msg, instrumentAt, 6);
    char text[48];
    std::snprintf(text, sizeof text, "%.2lf",
                  CUtility::ScalePrice(static_cast<double>(quantity) * s.multiplier, price, instrument.c_str(), 0));
    return text;
}

// Status 0 means the row was written and nothing is logged. Any other status is only reported: the
// handlers go on and still produce the message line, so the user sees the host's answer even when
// the store did not take it.
void LogRowFailure(const char* what, int status, const uint8_t* msg) {
    if (status == 0) return;
    CUtility::LogApplicationError(std::string(what) + " of transaction " + std::to_string(HostI16(msg, 10)) +
                                  " not written (status " + std::to_string(status) + ")");
}

}  // namespace

// ---- give-up lines ----

void COTHostHelperFO::FormatGiveUpTradeLine(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int) {
    // The Turn calls below convert fields of the message in place, so this method may run once per
    // message and has to come after every reader that expects wire order. Fields read with the
    // Wire functions stay as they were.
    const int16_t code = HostI16(msg, 10);
    StartLine(rec, Turn32(msg, 100), msg);
    // Codes 4502 and 4506 are the approvals; any other code that reaches this line is worded as a
    // rejection.
    Add(rec, 0, Word(kIdsGiveUp) + Word(code == 4502 || code == 4506 ? kIdsApprove : kIdsReject));
    Add(rec, 0, Word(kIdsColon) + Word(kIdsConfirmed));
    Add(rec, 0, Word(kIdsTrade) + WireLong(msg, 50) + " ");
    Add(rec, 0, Word(kIdsParticipantWord));
    AddField(rec, 0, msg, 107, 12);
    Add(rec, 0, Word(kIdsFrom));
    AddField(rec, 0, msg, 90, 5);
    Add(rec, 0, Word(Turn16(msg, 96) == 1 ? kIdsNoticeBuy : kIdsNoticeSell) + Word(kIdsAgainstOrder));
    // The contract and the amounts go to a second line. FillGiveUpRecord sets the line count to 2
    // to match, so a change to the number of lines here needs a change there.
    const int line = Continue(rec, 0);
    Add(rec, line, WireOrderNumber(msg, 42) + " " + OpenClose(msg[105], "****") + " " + (msg[106] == 'V' ? "V" : "U") + " ");
    const Security security = ReadSecurity(msg, 60);
    std::string contract = ContractText(msg, 54);
    CUtility::TrimRightString(contract);
    Add(rec, line, contract + " ");
    // An auction book has no expiry to show. The two blanks after it are added in either case, so
    // the separation from the next column remains.
    if (HostI16(msg, 98) != kBookAuction) Add(rec, line, DateText(WireI32(msg, 70)));
    Add(rec, line, "  ");
    // A future has no strike, so the field is left out for instruments starting with FUT. The
    // strike is then not turned either, and stays in wire order in the message.
    if (!StartsWith(Plain(msg, 54, 6), "FUT")) Add(rec, line, PriceText(Turn32(msg, 74), security.precision) + " ");
    const std::string option = Plain(msg, 78, 2);
    if (option != "XX") Add(rec, line, option + " ");
    // Quantity and price are each turned once and kept in locals because both are needed again for
    // the amount; a second Turn32 on the same field would swap its bytes back.
    const int32_t quantity = Turn32(msg, 82);
    const int32_t price = Turn32(msg, 86);
    Add(rec, line, Word(kIdsQuantity) + std::to_string(quantity) + " " + Word(kIdsAt) + FieldPrice(price, security.precision) + " ");
    Add(rec, line, Word(kIdsAmount) + AmountText(price, quantity, security, msg, 54) + " ");
    EndWithTab(rec, line);
}

// The answer to a request is shorter than a confirmation: it has one line, takes its time from the
// header instead of the body, and names only the order number. The message is const here, as no
// field is turned.
void COTHostHelperFO::FormatGiveUpRequestLine(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, int) {
    StartLine(rec, HostI32(msg, 4), msg);
    Add(rec, 0, Word(kIdsGiveUp) + Word(HostI16(msg, 10) == 4501 ? kIdsApprove : kIdsReject));
    Add(rec, 0, Word(kIdsColon) + Word(kIdsRequestedFor) + Word(kIdsAgainstOrder) + WireOrderNumber(msg, 42) + " ");
    EndWithTab(rec, 0);
}

// The participant trade notices have their own layout, so none of the offsets of
// FormatGiveUpTradeLine apply. The side, time, strike and price are turned in place, which makes
// this the last step of its handlers.
void COTHostHelperFO::ComposeGiveUpStatusLine(uint8_t* msg, MESSAGE_AREA_RECORD* rec) {
    const int16_t code = HostI16(msg, 10);
    StartLine(rec, Turn32(msg, 114), msg);
    Add(rec, 0, Word(kIdsParticipantWord) + Word(kIdsTrade) + Word(kIdsFor));
    // The participant's name is taken from 194 for code 4510 and from 182 for the other codes.
    AddField(rec, 0, msg, code == 4510 ? 194 : 182, 12);
    Add(rec, 0, Word(kIdsBy));
    AddField(rec, 0, msg, 48, 5);
    // Only a 4508 notice names the side, 1 being a buy and anything else a sell. A 4509 is shown
    // as modified, and any remaining code as cancelled.
    if (code == 4508) Add(rec, 0, LoadString(Turn16(msg, 68) == 1 ? kIdsStatusBuy : kIdsStatusSell));
    else Add(rec, 0, LoadString(code == 4509 ? kIdsModified : kIdsCancelled));
    Add(rec, 0, " " + Word(kIdsAgainstOrder) + WireOrderNumber(msg, 40) + " ");
    Add(rec, 0, OpenClose(msg[164], "***") + " " + (msg[206] == 'V' ? "V" : "U") + " ");
    Add(rec, 0, ContractText(msg, 136));
    OneTrailingBlank(rec, 0);

    const int line = Continue(rec, 0);
    // The book arrives as a digit character, not as a number. Character '7' suppresses the expiry
    // date, and BookLetter gets the value after subtracting '0', so '7' becomes 7.
    const char book = static_cast<char>(msg[166]);
    if (book != '7') Add(rec, line, DateText(WireI32(msg, 152)));
    Add(rec, line, "  ");
    if (!StartsWith(Plain(msg, 136, 6), "FUT")) Add(rec, line, PriceText(Turn32(msg, 156), SymbolDecimals(msg, 142)) + " ");
    const std::string option = Plain(msg, 160, 2);
    if (option != "XX") Add(rec, line, option + " ");
    Add(rec, line, BookLetter(static_cast<int16_t>(book - '0')) + " ");
    const Security security = ReadSecurity(msg, 142);
    // The quantity is read without turning it because WireAmount reads the same four bytes at 100
    // again two lines below and expects them in wire order.
    const int32_t quantity = WireI32(msg, 100);
    const int32_t price = Turn32(msg, 104);
    Add(rec, line, WireAmount(msg, 100) + " " + Word(kIdsAt) + FieldPrice(price, security.precision) + " ");
    Add(rec, line, Word(kIdsAmount) + AmountText(price, quantity, security, msg, 136) + " ");
    const std::string account = Plain(msg, 58, 10);
    // The client part appears only if the account's first five characters differ from the
    // session's broker id. An account starting with CLI adds nothing to the word for client, so
    // the text itself is then left out.
    if (account.substr(0, 5) != gApp.m_MarketSession[kMarketFO].GetShared().strBrokerId.substr(0, 5)) {
        Add(rec, line, Word(kIdsFor) + Word(kIdsClient));
        if (!StartsWith(account, "CLI")) {
            Add(rec, line, account);
            OneTrailingBlank(rec, line);
        }
        Add(rec, line, " ");
    }
    Add(rec, line, LoadString(kIdsTradeNumber) + " " + WireLong(msg, 96) + " ");
    EndWithTab(rec, line);
}

void COTHostHelperFO::FormatCollateralLimit(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int) {
    StartLine(rec, HostI32(msg, 4), msg);
    // The heading belongs to code 5719 alone. User categories 2, 3 and 4 are worded as members,
    // all others as brokers; other codes start directly with the name at 45.
    if (HostI16(msg, 10) == 5719) {
        const int16_t category = gApp.m_MarketSession[kMarketFO].m_nUserCategory;
        const bool member = category == 2 || category == 3 || category == 4;
        Add(rec, 0, std::string("Today's Collateral Limit for ") + (member ? "Member" : "Broker") + "  ");
    }
    Add(rec, 0, Plain(msg, 45, 12) + "  " + Word(kIdsSetTo));
    // The eight bytes are turned as an integer and only then copied into a double, which avoids
    // reading a floating-point value in the wrong byte order. The message is changed too, so a
    // second pass over it would read a wrong limit.
    const uint64_t bits = ReadBE64(msg + 58);
    std::memcpy(msg + 58, &bits, sizeof bits);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    // A negative value stands for no limit. The comparison also fails for a value that is not a
    // number, which therefore ends up as unlimited as well.
    if (value >= 0) {
        char lakhs[48];
        // A value of 250000000 is divided to 25 and printed as 25.00, right-aligned in ten
        // characters. The bounded print cuts an extreme value instead of writing past the buffer.
        std::snprintf(lakhs, sizeof lakhs, "%10.2f", value / 10000000.0);
        Add(rec, 0, LoadString(kIdsRupees) + "  " + lakhs + " " + Word(kIdsLakhs));
    } else {
        Add(rec, 0, Word(kIdsUnlimited));
    }
    EndWithTab(rec, 0);
}

// ---- give-up handlers ----

namespace {

// The record is filled with readers that leave the message alone, so it must be called before
// FormatGiveUpTradeLine turns the strike at 74. An unknown code leaves the record's category as it
// was.
void FillGiveUpRecord(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, bool auction) {
    CopyTrimmed(rec->cInstrument, sizeof rec->cInstrument, msg + 54, 6);
    CopyTrimmed(rec->cSymbol, sizeof rec->cSymbol, msg + 60, 10);
    rec->lExpiryDate = auction ? -1 : WireI32(msg, 70);
    rec->lStrikePrice = WireI32(msg, 74);
    CopyTrimmed(rec->cOptionType, sizeof rec->cOptionType, msg + 78, 2);
    CopyTrimmed(rec->cBrokerId, sizeof rec->cBrokerId, msg + 90, 5);
    switch (HostI16(msg, 10)) {
    case 4502: SetCategory(rec, "CAP"); break;
    case 4505: SetCategory(rec, "CRJ"); break;
    case 4506: SetCategory(rec, "VXP"); break;
    case 4507: SetCategory(rec, "TRJ"); break;
    default: break;
    }
    rec->iLineCount = 2;
    rec->lMessageTime = HostI32(msg, 4);
    rec->cFiller2[0] = msg[37] != 0 ? '1' : '\0';  // the machine flag
}

}  // namespace

// The regular books keep their expiry date and go through UpdateGiveUpRowB. The order of the steps
// matters: record, row and then line, because the line turns fields that the record fill reads in
// wire order.
void COTHostHelperFO::OnGiveUpMessageA(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    FillGiveUpRecord(msg, rec, false);
    LogRowFailure("Give-up row", UpdateGiveUpRowB(msg), msg);
    FormatGiveUpTradeLine(msg, rec, line);
}

// The auction variant stores -1 as expiry and uses UpdateGiveUpRowA; otherwise it follows the same
// order as the regular one.
void COTHostHelperFO::OnGiveUpMessageB(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    FillGiveUpRecord(msg, rec, true);
    LogRowFailure("Give-up row", UpdateGiveUpRowA(msg), msg);
    FormatGiveUpTradeLine(msg, rec, line);
}

// The contract fields are emptied because this answer's line identifies the order by number only;
// without that, a record used before would show the previous contract. One line is announced,
// matching FormatGiveUpRequestLine.
void COTHostHelperFO::On4501GiveUpResponse(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    std::memset(rec->cInstrument, 0, sizeof rec->cInstrument);
    std::memset(rec->cSymbol, 0, sizeof rec->cSymbol);
    rec->lExpiryDate = 0;
    rec->lStrikePrice = 0;
    std::memset(rec->cOptionType, 0, sizeof rec->cOptionType);
    std::memset(rec->cBrokerId, 0, sizeof rec->cBrokerId);
    SetCategory(rec, HostI16(msg, 10) == 4501 ? "GAR" : "GRR");
    rec->lMessageTime = HostI32(msg, 4);
    FormatGiveUpRequestLine(msg, rec, line);
    rec->iLineCount = 1;
}

// This message only updates stored prices. The record is left untouched, so nothing is composed
// for display here.
void COTHostHelperFO::On4511Message(uint8_t* msg, MESSAGE_AREA_RECORD*, int) {
    LogRowFailure("Give-up prices", UpdateGiveUpPrices(msg), msg);
}

// Composing comes last because it turns fields of the message in place; the record fill and the
// row update get them as they arrived.
void COTHostHelperFO::On4508Status(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int) {
    FillGiveUpStatusMessageRecord(msg, rec);
    LogRowFailure("Participant trade row", UpdateRowsFor4508(msg), msg);
    ComposeGiveUpStatusLine(msg, rec);
}

void COTHostHelperFO::On4509Status(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int) {
    FillGiveUpStatusMessageRecord(msg, rec);
    LogRowFailure("Participant trade row", UpdateRowsFor4509(msg), msg);
    ComposeGiveUpStatusLine(msg, rec);
}

// ---- freezes ----

namespace {

// The three freeze answers differ only in the words around the reason. The formatter for the order
// part returns the line it ended on, and the text continues there, so the caller's line number
// must not be used afterwards.
void FreezeLine(COTHostHelperFO& helper, uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& reasons,
                const char* before, const char* outcome) {
    line = WireI16(msg, 116) == kBookAuction ? helper.FormatAuctionFreezeLines(msg, rec, line)
                                             : helper.FormatFreezeLines(msg, rec, line);
    Add(rec, line, before);
    // The reason map has no text for a price freeze (17): the line names it itself.
    if (HostI16(msg, 48) == 17) {
        // A map entry for 17 takes precedence; the fixed wording is used only if the lookup gives
        // an empty text. Every other reason is worded as a quantity freeze.
        const char* text = LookupHostText(reasons, 17);
        Add(rec, line, *text != '\0' ? std::string(text) : std::string("Price Freeze "));
    } else {
        Add(rec, line, "Quantity Freeze ");
    }
    Add(rec, line, std::string(" ") + outcome + " ");
    EndWithTab(rec, line);
}

}  // namespace

void COTHostHelperFO::On2170QuantityFreeze(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& reasons) {
    FreezeLine(*this, msg, rec, line, reasons, "has caused a ", "awaiting Exchange action");
}

void COTHostHelperFO::On2171FreezeApproved(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& reasons) {
    FreezeLine(*this, msg, rec, line, reasons, "", "approved by Exchange");
}

void COTHostHelperFO::On2173FreezeRejected(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& reasons) {
    FreezeLine(*this, msg, rec, line, reasons, "", "rejected by Exchange");
}

// ---- negotiated trade and cancel-by-criteria answer ----

void COTHostHelperFO::On2009NegotiatedTrade(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    // The record is filled before the side at 118 is turned below.
    FillOrderMessageRecord(msg, rec);
    Add(rec, line, Word(kIdsOrder) + WireOrderNumber(msg, 98) + " in NT book for ");
    Add(rec, line, Word(Turn16(msg, 118) == 1 ? kIdsNoticeBuy : kIdsNoticeSell) + WireAmount(msg, 128) + "  ");
    std::string contract = ContractText(msg, 58);
    CUtility::TrimRightString(contract);
    Add(rec, line, contract + " " + DateText(WireI32(msg, 74)) + "  ");
    const int decimals = SymbolDecimals(msg, 64);
    if (!StartsWith(Plain(msg, 58, 6), "FUT")) Add(rec, line, PriceText(WireI32(msg, 78), decimals) + " ");
    const std::string option = Plain(msg, 82, 2);
    if (option != "XX") Add(rec, line, option + " ");
    // The first line is closed before Continue moves on, since the price and the counterparty go
    // to a line of their own, which is closed separately at the end.
    EndWithTab(rec, line);
    line = Continue(rec, line);
    Add(rec, line, Word(kIdsAt) + PriceText(WireI32(msg, 140), decimals) + "  " + Word(kIdsNoticeDay));
    // Byte 46 decides the wording: 'T' is a cancellation and any other value an entry.
    Add(rec, line, std::string(msg[46] == 'T' ? "cancelled by Counter Party" : "entered by Counter Party") + " ");
    Add(rec, line, Plain(msg, 172, 5));
    EndWithTab(rec, line);
}

void COTHostHelperFO::On2061QuickCancel(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    FillQuickCancelMessageRecord(msg, rec);
    Add(rec, line, "Quick Order Cancel for ");
    // Zero is the wildcard for branch and user alike: branch 0 gives ALL Branches, while branch 12
    // gives Branch 12.
    const int16_t branch = WireI16(msg, 166);
    // A number and a book word are followed by a blank, so the words do not run together.
    Add(rec, line, branch != 0 ? "Branch " + std::to_string(branch) + " " : std::string("ALL Branches "));
    const int32_t user = WireI32(msg, 168);
    Add(rec, line, user != 0 ? "User " + std::to_string(user) + " " : std::string("ALL Users "));
    switch (Turn16(msg, 116)) {
    case kBookAllBooks: Add(rec, line, "ALL Books "); break;
    case kBookRegularLot: Add(rec, line, "RL "); break;
    // Stop-loss and market-if-touched orders share one book number, so only the flag word can tell
    // them apart.
    case kBookStopLoss: Add(rec, line, (hostfields::OrderFlags(msg) & orderreq::kFlagMarketIfTouched) ? "MT " : "SL "); break;
    case kBookSpecialTerms: Add(rec, line, "ST "); break;
    case kBookNegotiated: Add(rec, line, "NT "); break;
    case kBookOddLot: Add(rec, line, "OL "); break;
    case kBookRetailDebt: Add(rec, line, "RD "); break;
    case kBookAuction: Add(rec, line, "AU "); break;
    default: break;
    }
    // The first character of the symbol decides: blank or null means the request covered all
    // securities, and no contract is shown.
    if (msg[64] == ' ' || msg[64] == '\0') {
        Add(rec, line, " ALL Securities ");
    } else {
        Add(rec, line, ContractText(msg, 58) + DateText(WireI32(msg, 74)) + "  ");
        const int32_t strike = WireI32(msg, 78);
        if (strike != -1) Add(rec, line, PriceText(strike, SymbolDecimals(msg, 64)) + " ");
        const std::string option = Plain(msg, 82, 2);
        if (option != "XX") Add(rec, line, option + " ");
    }
    const int16_t proClient = Turn16(msg, 214);
    const std::string account = Plain(msg, 106, 10);
    const bool noAccount = account.empty() || account[0] == ' ';
    if (proClient == 2) {
        Add(rec, line, "PRO ");
    } else if (proClient == 1) {
        if (noAccount) Add(rec, line, "ALL ");
        Add(rec, line, "CLI");
    } else {
        Add(rec, line, "ALL Pro/Cli");
    }
    Add(rec, line, " ");
    // The account follows only for a client request that names one. Mark 1 with a blank account
    // gives ALL CLI, with A123 it gives CLI A123, and an account beginning with CLI is not
    // repeated.
    if (proClient == 1 && !BlankOrEmpty(account) && !StartsWith(account, "CLI")) Add(rec, line, account);
    line = Continue(rec, line);
    const int16_t side = WireI16(msg, 118);
    Add(rec, line, std::string(side == 1 ? "BUY" : side == 2 ? "SELL" : "ALL Buy/Sell") + " Orders Requested.");
}

// ---- collateral limit, stop-loss trigger, outage ----

void COTHostHelperFO::On5719Spread(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int line) {
    // An answer with an error code is ignored before the record is touched.
    if (HostI16(msg, 12) != 0) return;
    SetCategory(rec, "SPD");
    rec->lMessageTime = HostI32(msg, 4);
    rec->iLineCount = 1;
    FormatCollateralLimit(msg, rec, line);
}

void COTHostHelperFO::FillStopNotificationRecord(uint8_t* msg) {
    STOP_NOTIFICATION notice{};
    // The order number and the status together form the key of the row to be changed, so both must
    // be set as the store holds them.
    notice.key.dOrderNumber = WireDouble(msg, 40);
    notice.key.iLatestStatus = 1;
    notice.nMarket = kMarketFO;
    notice.bDelete = (msg[91] & 0x08) != 0 ? 1 : 0;  // flag 0x0800 of the unswapped word at 90
    notice.iBookType = static_cast<int16_t>(msg[166] - '0');
    notice.lLastModified = WireI32(msg, 114);
    notice.lPrice = 0;
    notice.lEntryDateTime = HostI32(msg, 4);
    const uint64_t reference = ReadBE64(msg + 236);
    std::memcpy(notice.lHostStamp, &reference, sizeof notice.lHostStamp);
    // A missing database is given a status of its own and passes through the same report as a
    // failed write.
    const int status = gApp.m_pDB != nullptr ? gApp.m_pDB->UpdateOnStopNotfnLDB(notice) : kRowNotStored;
    LogRowFailure("Triggered order row", status, msg);
}

void COTHostHelperFO::ResetOrderState(uint8_t* msg, MESSAGE_AREA_RECORD*, int) {
    // Both kinds of rows are attempted independently: a failure with the single orders is logged
    // and the spread orders are still cancelled.
    const int orders = CancelAllOutstandingOrderRows(msg);
    if (orders != 0) CUtility::LogApplicationError("Outstanding order rows not cancelled (status " + std::to_string(orders) + ")");
    const int spreads = CancelAllOutstandingSpreadRows(msg);
    if (spreads != 0)
        CUtility::LogApplicationError("Outstanding spread order rows not cancelled (status " + std::to_string(spreads) + ")");
}
