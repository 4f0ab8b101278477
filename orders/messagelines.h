// What every family of message-area lines shares: appending within a line's 150 characters,
// continuing on the next line, turning a field of the message in place, and the texts of the
// message's numbers, prices, dates and contract.
//
// A message here is the handler's copy (header in host order, body in wire order). "Turn" changes
// the message: later readers see the field in host order, which is why a handler writes its local
// rows before it composes its line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/hosttexts.h"

struct MESSAGE_AREA_RECORD;

// The string-table words of the lines, one name per meaning. Some words stand twice in the table
// with the same text for different families of lines: the order details' side and validity words
// (BUY, SELL, DAY) are not the notices' and give-ups', and "PC" before a participant code is not
// the word "Participant".
namespace msglines {
inline constexpr unsigned kIdsOpen = 61562;             // "O"
inline constexpr unsigned kIdsOrder = 61564;            // "ORDER"
inline constexpr unsigned kIdsNegotiated = 61565;       // "NT"
inline constexpr unsigned kIdsStopLoss = 61566;         // "SL"
inline constexpr unsigned kIdsAtOpen = 61571;           // "ATO"
inline constexpr unsigned kIdsAtAuction = 61572;        // "ATA"
inline constexpr unsigned kIdsMarket = 61573;           // "Market"
inline constexpr unsigned kIdsAt = 61574;               // "at"
inline constexpr unsigned kIdsValidityDay = 61575;      // "DAY" of the order terms
inline constexpr unsigned kIdsGtc = 61576;              // "GTC"
inline constexpr unsigned kIdsIoc = 61577;              // "IOC"
inline constexpr unsigned kIdsGtd = 61578;              // "GTD"
inline constexpr unsigned kIdsDays = 61580;             // "DAYS"
inline constexpr unsigned kIdsAllOrNone = 61581;        // "AON"
inline constexpr unsigned kIdsMinFill = 61583;          // "MF"
inline constexpr unsigned kIdsAuctionNumber = 61584;    // "Auc No."
inline constexpr unsigned kIdsTrigger = 61585;          // "TP"
inline constexpr unsigned kIdsCounterParty = 61586;     // "CP"
inline constexpr unsigned kIdsClient = 61587;           // "CLI"
inline constexpr unsigned kIdsParticipantCode = 61589;  // "PC", before a participant code
inline constexpr unsigned kIdsRemarks = 61590;          // "Re:"
inline constexpr unsigned kIdsConfirmed = 61591;        // "CONFIRMED"
inline constexpr unsigned kIdsRequestRejected = 61595;  // "request rejected"
inline constexpr unsigned kIdsMarketIfTouched = 61603;  // "MT"
inline constexpr unsigned kIdsOrderBuy = 61604;         // "BUY" of the order details
inline constexpr unsigned kIdsOrderSell = 61605;        // "SELL"
inline constexpr unsigned kIdsFor = 61606;              // "For"
inline constexpr unsigned kIdsDisclosed = 61607;        // "DQ"
inline constexpr unsigned kIdsCancel = 61608;           // "CAN"
inline constexpr unsigned kIdsNoticeBuy = 61611;        // "BUY" of the notices and give-ups
inline constexpr unsigned kIdsNoticeSell = 61612;       // "SELL"
inline constexpr unsigned kIdsNoticeDay = 61613;        // "DAY" of the notices and give-ups
inline constexpr unsigned kIdsStatusBuy = 61488;        // "BUY" of the freeze and status lines
inline constexpr unsigned kIdsStatusSell = 61489;       // "SELL"
inline constexpr unsigned kIdsNegotiatedTrade = 61725;  // "Neg Trd :"
inline constexpr unsigned kIdsBy = 61730;               // "by"
inline constexpr unsigned kIdsCfo = 61772;              // "CFO "
inline constexpr unsigned kIdsColon = 61783;            // ":"
inline constexpr unsigned kIdsAmount = 61787;           // "Amt"
inline constexpr unsigned kIdsCancelledByTrader = 65050;    // "Order Cancelled By Trader."
inline constexpr unsigned kIdsTradeWrongInput = 65059;
inline constexpr unsigned kIdsTradeNewVolume = 65060;
inline constexpr unsigned kIdsTradeQuantityDiffers = 65061;
inline constexpr unsigned kIdsParticipantWord = 65067;      // "Participant"
inline constexpr unsigned kIdsTrade = 65068;                // "Trade"
inline constexpr unsigned kIdsModified = 65069;             // "Modified"
inline constexpr unsigned kIdsAgainstOrder = 65070;         // "against Order"
inline constexpr unsigned kIdsCancelledByExchange = 65071;  // "Order Cancelled by Exchange."
inline constexpr unsigned kIdsTradeNumber = 65079;          // "Trade "
inline constexpr unsigned kIdsUnlimited = 65230;
inline constexpr unsigned kIdsPan = 65423;                  // "PAN"
inline constexpr unsigned kIdsCancelled = 8703;
inline constexpr unsigned kIdsGiveUp = 8704;
inline constexpr unsigned kIdsApprove = 8705;
inline constexpr unsigned kIdsReject = 8706;
inline constexpr unsigned kIdsFrom = 8707;
inline constexpr unsigned kIdsRequestedFor = 8708;
inline constexpr unsigned kIdsQuantity = 1200;              // "Qty"
inline constexpr unsigned kIdsRupees = 15001;
inline constexpr unsigned kIdsLakhs = 15002;
inline constexpr unsigned kIdsSetTo = 18301;
inline constexpr unsigned kIdsLetterNormal = 61567;         // "N"; "O", "D", "A" follow
}  // namespace msglines

namespace msglines {

// A field turned to host order inside the message; its value.
int32_t Turn32(uint8_t* msg, size_t at);
int16_t Turn16(uint8_t* msg, size_t at);

// Up to width characters of a text field of the message (control characters become blanks).
std::string Plain(const uint8_t* msg, size_t at, size_t width);
// As Plain, trailing blanks cut.
std::string Trimmed(const uint8_t* msg, size_t at, size_t width);
bool BlankOrEmpty(const std::string& text);
bool StartsWith(const std::string& text, const char* prefix);

// Appends to line `line` of the record (never past 150 characters).
void Add(MESSAGE_AREA_RECORD* rec, int line, const std::string& text);
// A word of the string table; a missing word appends nothing.
void AddId(MESSAGE_AREA_RECORD* rec, int line, unsigned id);
// The map's text of code and `after`; nothing at all when the map has no text for code.
void AddMapText(MESSAGE_AREA_RECORD* rec, int line, const HostTextMap& map, int code, const char* after = " ");
// The final tab of a handler's last line, or of a line that another follows.
void EndWithTab(MESSAGE_AREA_RECORD* rec, int line);
// Line count, never above 4.
void SetLineCount(MESSAGE_AREA_RECORD* rec, int count);
// Writing goes on at the next line, which begins with two tabs; the fourth line is the last.
int Continue(MESSAGE_AREA_RECORD* rec, int line);
// Continue, the line count raised to show the new line.
int Break(MESSAGE_AREA_RECORD* rec, int line);
// Exactly one blank behind the line's last character that is not a blank.
void OneTrailingBlank(MESSAGE_AREA_RECORD* rec, int line);

// Decimals of the symbol of the 10-character field at symbolAt (2 for a symbol not in the map).
int SymbolDecimals(const uint8_t* msg, size_t symbolAt);
// Market letter of a book type: "N" books 1 to 4, "O" 5, "D" 6, "A" 7; empty for another.
std::string BookLetter(int16_t book);
// A 4-byte wire number as an amount (leading blanks dropped, no blank before it).
std::string WireAmount(const uint8_t* msg, size_t at);
// A 4-byte wire number as a user id: "%ld" and two blanks.
std::string WireLong(const uint8_t* msg, size_t at);
// An 8-byte wire order number: "%.0f" and two blanks.
std::string WireOrderNumber(const uint8_t* msg, size_t at);
// Exchange seconds as "DDMMMYYYY"; HH:MM:SS.
std::string DateText(int32_t seconds);
std::string TimeText(int32_t seconds);
// Hundredths as a price with the decimals given, no width.
std::string PriceText(int32_t hundredths, int decimals);
// The contract text of the instrument at `at` and the symbol behind it: 17 characters.
std::string ContractText(const uint8_t* msg, size_t at);
// The machine digit of the header (byte 37 modulo 10).
char MachineDigit(const uint8_t* msg);

}  // namespace msglines
