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
