// The exchange's master files line by line: each '|'-separated line is parsed into a parse
// buffer of fixed slots (first filled with blanks, so an absent field reads as blanks), and the
// record converters read the slots back. The slot tables give each field's place and width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ldbmaster {

// One field's slot: its offset in the parse buffer and the number of characters kept; a
// single-character field keeps its first character without a terminator.
struct Slot {
    int offset;
    int width;
    bool single;
};

inline constexpr size_t kContractBufferSize = 514;
inline constexpr size_t kSpreadBufferSize = 238;
inline constexpr size_t kCrossCurrencyBufferSize = 109;
inline constexpr size_t kParticipantBufferSize = 56;
inline constexpr size_t kSecurityBufferSize = 319;

inline constexpr int kContractFields = 68;
inline constexpr int kSpreadFields = 28;
inline constexpr int kCrossCurrencyFields = 12;
inline constexpr int kParticipantFields = 4;
inline constexpr int kSecurityFields = 45;

// Fixed places in the buffers.
inline constexpr int kContractDeleteFlag = 502;
inline constexpr int kContractSymbolCopy = 503;   // field 3 as parsed
inline constexpr int kContractSymbol = 21;        // field 3, 10 characters, trailing blanks cut
inline constexpr int kSpreadDeleteFlag = 237;
inline constexpr int kCrossCurrencyTrailer = 98;
inline constexpr int kParticipantDeleteFlag = 40;
inline constexpr int kParticipantTime = 41;
inline constexpr int kSecurityDeleteFlag = 307;
inline constexpr int kSecurityTrailer = 308;

const Slot& ContractSlot(int field);
const Slot& SpreadSlot(int field);
const Slot& CrossCurrencySlot(int field);
const Slot& ParticipantSlot(int field);
const Slot& SecuritySlot(int field);

// Parsers: 1 when the line was taken, 0 when it is skipped (no separator; for contract and
// spread lines also a separator first). The buffer must be of the file's size.
int ParseContractLine(const std::string& line, char* buffer);
int ParseSpreadContractLine(const std::string& line, char* buffer);
int ParseCrossCurrencyLine(const std::string& line, char* buffer);
int ParseParticipantLine(const std::string& line, char* buffer);
int ParseSecurityLine(const std::string& line, char* buffer);

// Reading slots back: the text up to its terminator or its width; the text with trailing
// blanks cut; with every blank removed; a decimal number from the start of the text (0 when
// there is none); a decimal fraction.
std::string SlotText(const char* buffer, const Slot& slot);
std::string SlotTrimmed(const char* buffer, const Slot& slot);
std::string SlotWithoutBlanks(const char* buffer, const Slot& slot);
int32_t SlotNumber(const char* buffer, const Slot& slot);
double SlotDecimal(const char* buffer, const Slot& slot);
// A decimal fraction stored in a 32-bit field: truncated, kept within the range (NaN: 0).
int32_t SlotDecimalAsInt32(const char* buffer, const Slot& slot);
char SlotChar(const char* buffer, const Slot& slot);

// The master files, for the checks that differ between them.
enum class MasterFile { Contract, Spread, CrossCurrency, Participant, Security };

// The first numeric field of a parsed line whose text does not fit the record field it is
// stored in (beyond the 32- or 16-bit range, or a fraction that is "inf" or "nan"): its field
// number (the file's field count for the text after the last separator); -1 when every number
// fits. A line for which it answers is refused whole.
int FirstNumberOutOfRange(MasterFile file, const char* buffer);

// A delete flag is 'Y' (delete), 'N' or a blank (add or update).
inline bool IsValidDeleteFlag(char c) { return c == 'Y' || c == 'N' || c == ' '; }

// The record name of the upload log: symbol and series joined by a blank.
std::string RecordName(const char* symbol, size_t symbolWidth, const char* series, size_t seriesWidth);

}  // namespace ldbmaster
