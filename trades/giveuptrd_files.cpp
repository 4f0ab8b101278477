// The give-up files: the list file that Save writes and Upload reads, the checks of an upload
// line, and the two result files of an upload under the data root, which only ever grow.
#include <algorithm>
#include <cctype>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "platform/msgbox.h"
#include "session/appsession.h"
#include "trades/giveuptrd.h"

namespace {

// A stored record whose iCode, or a confirmation whose 16-bit value at byte 98, equals this is
// handled without an expiry: the upload check then looks the contract up with date 0, and the
// approval line leaves the column blank.
constexpr int16_t kGiveUpNoExpiry = 7;
// ListFileLine writes sixteen fields that end in a comma and then ten blanks, which make the
// seventeenth. A change to that line must change this count too.
constexpr int kListFields = 17;
// Instruments numbered below this are accepted in an upload line only when the expiry column is
// blank.
constexpr int kFirstDatedInstrument = 201;

// The text padded with blanks to its width and followed by a comma; a longer text is kept whole.
std::string Field(const std::string& text, size_t width) {
    // Field("B", 4) gives "B   ,". An overlong text moves the later columns to the right, but the
    // comma still separates it, so a reader that splits on commas is not disturbed.
    std::string out = text;
    if (out.size() < width) out.append(width - out.size(), ' ');
    return out + ",";
}

// "DDMMMYYYY" as "DD MMM YYYY".
std::string SpacedDate(const std::string& date) {
    // "05JAN2024" becomes "05 JAN 2024". A shorter text, such as the empty expiry of a row without
    // one, comes back unchanged.
    if (date.size() < 9) return date;
    return date.substr(0, 2) + " " + date.substr(2, 3) + " " + date.substr(5, 4);
}

std::string DateAndTime(int32_t seconds) {
    char date[16] = {};
    char time[16] = {};
    CUtility::FormatDateTime(seconds, date, time);
    return SpacedDate(date) + " " + time;
}

std::string Trimmed(const uint8_t* at, size_t width) {
    // Message fields need not end in a null, so the scan stops at the field's width.
    std::string text(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), width));
    // For an all-blank text the search gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Takes out inner blanks as well as the padding, so the "05 JAN 2024" that SpacedDate wrote reads
// as "05JAN2024" again.
std::string WithoutBlanksIn(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

std::string ResultFile(const char* name) {
    return CUtility::ToLocalPath(CUtility::GetPath(kGiveUpMarket, 0) + "\\CO\\" + name);
}

// Appends one record to a result file: a line break, then the line (the file never shrinks).
bool Append(std::FILE* file, const std::string& line) {
    // A null file answers false, so a caller may pass a handle that was never opened.
    if (file == nullptr || std::fseek(file, 0, SEEK_END) != 0) return false;
    // With the break in front, a new file starts with an empty line and the last record has no
    // line end until the next one is added.
    const std::string record = "\r\n" + line;
    // The flush belongs to the test: a record that stays in the buffer or cannot be written out
    // counts as not written.
    return std::fwrite(record.data(), 1, record.size(), file) == record.size() && std::fflush(file) == 0;
}

// The caller owns the handle and must close it. An error in making the folder is not looked at
// here, because the open then fails and gives null.
std::FILE* OpenForAppending(const std::string& path) {
    if (path.empty()) return nullptr;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return std::fopen(path.c_str(), "ab");
}

}  // namespace

std::string CGiveUpTrd::ApprovalFilePath() { return ResultFile("Giveup_Approve.txt"); }
std::string CGiveUpTrd::ErrorFilePath() { return ResultFile("Giveup_Error.txt"); }

std::string CGiveUpTrd::ListFileLine(const DISPLAY_GVUP_INFO& row) {
    const auto& t = row.texts;
    using R = DISPLAY_GVUP_INFO;
    // The order of the fields is a contract with ParseUploadLine, which picks them by position.
    // Blank texts are still padded to at least three blanks, so no column is written as an empty
    // field, which the parser would skip and so shift the rest.
    return Field(t[R::kTradeNumber], 8) + Field(t[R::kSide], 4) + Field(t[R::kBroker], 6) +
           Field(t[R::kParticipant], 13) + Field(t[R::kInstrument], 7) + Field(t[R::kSymbol], 10) +
           Field(SpacedDate(t[R::kExpiry]), 12) + Field(t[R::kStrike], 11) + Field(t[R::kOptionType], 3) +
           Field(t[R::kQuantity], 13) + Field(t[R::kPrice], 11) + Field(t[R::kStatus], 5) +
           Field(t[R::kOpenClose], 4) + Field(t[R::kCoverUncover], 4) + Field(t[R::kOrderNumber], 16) +
           Field(DateAndTime(row.lTradeTime), 20) + std::string(10, ' ');
}

// Splits at commas until seventeen fields are found and ignores what follows them. The fields are
// handed out even when the answer is 0, so a caller that ignores the answer still gets what was
// there.
int CGiveUpTrd::ParseUploadLine(const std::string& line, GVUP_UPLOAD_LINE& out) {
    std::vector<std::string> fields;
    size_t at = 0;
    // Commas in a row are one separator.
    while (at < line.size() && static_cast<int>(fields.size()) < kListFields) {
        const size_t comma = line.find(',', at);
        const std::string field = line.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // "1,,B" gives the two fields "1" and "B", while "1, ,B" gives three. A column without a
        // value therefore needs at least one blank to keep its place.
        if (!field.empty() || comma == std::string::npos) fields.push_back(field);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    // Counts from 1, as the columns of the list file do. A number past the fields found gives an
    // empty text.
    const auto field = [&](int n) {
        return static_cast<size_t>(n) <= fields.size() ? WithoutBlanksIn(fields[static_cast<size_t>(n - 1)]) : std::string();
    };
    // The values must stand in the order of the struct's members. Broker, quantity, price,
    // open/close, cover/uncover and time (3, 10, 11, 13, 14 and 16) are not taken over.
    out = GVUP_UPLOAD_LINE{field(1), field(2), field(4), field(5), field(6), field(7), field(8), field(9), field(12), field(15)};
    return static_cast<int>(fields.size()) >= kListFields ? 1 : 0;
}

// The order of the checks decides which code a line gets when several things are wrong with it.
// OpenErrorFile must have been called first, or the verdict is the same but no error line is kept.
int CGiveUpTrd::ValidateUploadLine(const std::string& line, const GVUP_UPLOAD_LINE& f) {
    const double order = std::strtod(f.strOrderNumber.c_str(), nullptr);
    // A number past the trade numbers' range finds no give-up, and converts without overflow.
    const int32_t trade = CUtility::IntegerPartOf(std::strtod(f.strTradeNumber.c_str(), nullptr));
    // Without a session there is no database and nothing is found, so the line is refused below
    // before db is used again.
    CRazeVuroDB* db = SessionExists() ? gApp.m_pDB : nullptr;
    ldb_gvup_key key{order, trade, 'N', {}};
    ldb_gvup_info record{};
    // A give-up the exchange cancelled is not there to answer.
    const bool found = db != nullptr && db->ReadGiveUpInfo(kGiveUpMarket, key, &record) == LDB_OK && record.cFrom4510 != 'Y';
    const auto refuse = [&](int code) {
        WriteResultLine(line, code);
        return 0;
    };
    // Seven characters are kept to tell a name that is too long from one that fits: "ABCDEF"
    // passes, while "ABCDEFG" and longer ones are refused as a wrong contract.
    const std::string instrument = f.strInstrument.substr(0, 7);
    if (instrument.size() > 6) return refuse(kGiveUpErrorContract);
    if (CUtility::GetInstrumentNumber(instrument.c_str()) < kFirstDatedInstrument && !f.strExpiry.empty())
        return refuse(kGiveUpErrorContract);
    if (!found) return refuse(kGiveUpErrorRecord);
    // Leaves before the participant and contract checks and writes no error line. The caller must
    // tell this value from both 1 and 0.
    if (f.strStatus == "A" || f.strStatus == "a") return kGiveUpLineAlreadyApproved;
    if (f.strStatus != "P" && f.strStatus != "p") return refuse(kGiveUpErrorRecord);
    if (IsValidParticipant(f.strParticipant) == 0) return refuse(kGiveUpErrorParticipant);
    // The key starts as zeros, so names shorter than their fields are followed by zeros. The
    // copies below are cut to 6, 10 and 2 characters to stay inside the fields.
    ldb_contract_key contract{};
    std::memcpy(contract.cInstrumentName, instrument.data(), std::min<size_t>(instrument.size(), 6));
    std::memcpy(contract.cSymbol, f.strSymbol.data(), std::min<size_t>(f.strSymbol.size(), 10));
    std::memcpy(contract.cSeries, "XX", 2);
    int16_t year = 0, month = 0, day = 0;
    contract.lExpiryDate = record.iCode == kGiveUpNoExpiry
                               ? 0
                               : CUtility::AddExpiryTimeOfDay(CUtility::DateTimeTextToSeconds(
                                     &year, &month, &day, f.strExpiry.c_str(), nullptr, nullptr, nullptr, nullptr));
    std::string strike = f.strStrike;
    CUtility::PriceTextToDigits(strike);
    // Whether there is a strike is asked of the text as uploaded, not of the converted digits. A
    // blank one is looked up as -1, which keeps it apart from a strike of 0.
    contract.lStrikePrice = f.strStrike.empty() ? -1 : static_cast<int32_t>(std::strtol(strike.c_str(), nullptr, 10));
    const std::string type = f.strOptionType.empty() ? std::string("XX") : f.strOptionType.substr(0, 2);
    std::memcpy(contract.cOptionType, type.data(), type.size());
    contract.iCALevel = 99;
    ldb_security_info security{};
    // A contract not found under series "XX" with its expiry gets a second lookup under "GS" with
    // expiry -1. Only when both fail is the line refused with 111.
    if (db->GetSecurityByContract(contract, &security, kGiveUpMarket) != LDB_OK) {
        std::memcpy(contract.cSeries, "GS", 2);
        contract.lExpiryDate = -1;
        if (db->GetSecurityByContract(contract, &security, kGiveUpMarket) != LDB_OK) return refuse(kGiveUpErrorContract);
    }
    return 1;
}

bool CGiveUpTrd::OpenErrorFile() {
    // An error file still open from an earlier upload is closed first, so its handle is not lost.
    CloseErrorFile();
    m_fileError = OpenForAppending(ErrorFilePath());
    return m_fileError != nullptr;
}

void CGiveUpTrd::CloseErrorFile() {
    if (m_fileError != nullptr) std::fclose(m_fileError);
    // Cleared so that a second call, or the destructor after an upload, does not close the same
    // handle twice.
    m_fileError = nullptr;
}

// Errors found by the checks go through the handle an upload holds open. The host's replies can
// come after that handle is closed, so their codes open and close a file of their own. The code is
// put straight after the line's text, as in a line ending in "113".
int CGiveUpTrd::WriteResultLine(const std::string& line, int code) {
    switch (code) {
    case kGiveUpErrorContract:
    case kGiveUpErrorParticipant:
    case kGiveUpErrorRecord: return Append(m_fileError, line + std::to_string(code)) ? 1 : 0;
    case kGiveUpRefusedByHost:
    case kGiveUpConfirmed: {
        const bool refused = code == kGiveUpRefusedByHost;
        const std::string path = refused ? ErrorFilePath() : ApprovalFilePath();
        std::FILE* file = OpenForAppending(path);
        if (file == nullptr) {
            AfxMessageBox((refused ? "Can not open error file " : "Can not open the file ") + path, MB_OK);
            return 0;
        }
        const bool written = Append(file, refused ? line + "999" : line);
        std::fclose(file);
        // Confirmations alone are counted; the dialog reads the count to choose the text it shows
        // while replies are awaited.
        if (written && !refused) ++m_nApprovedLines;
        return written ? 1 : 0;
    }
    default: return 0;
    }
}

// Reads up to byte 119 without a length check, so the caller must hold a full confirmation of 122
// bytes. The columns follow the order of the list file.
std::string CGiveUpTrd::FormatApprovalLine(const uint8_t* m) {
    const int16_t marketType = static_cast<int16_t>(ReadBE16(m + 98));
    const std::string instrument = Trimmed(m + 54, 6);
    const std::string symbol = Trimmed(m + 60, 10);
    // An instrument whose name starts with "FUT" gets blank strike and option type columns.
    const bool future = instrument.rfind("FUT", 0) == 0;
    const int decimals = SessionExists() ? gApp.m_Utility.GetSymbolPrecision(symbol) : 2;
    const auto price = [&](int32_t hundredths) {
        char text[32] = {};
        CUtility::FormatPriceField(hundredths, text, decimals, 1);
        return std::string(text);
    };
    std::string expiry;
    if (marketType != kGiveUpNoExpiry) {
        char date[16] = {};
        CUtility::FormatDateTimeText(static_cast<int32_t>(ReadBE32(m + 70)), date, nullptr, FALSE);
        expiry = SpacedDate(date);
    }
    char order[32];
    // The order number travels as the eight bytes of a double, not as an integer. "%.0f" prints it
    // without a fraction or an exponent.
    std::snprintf(order, sizeof order, "%.0f", std::bit_cast<double>(ReadBE64(m + 42)));
    return Field(std::to_string(static_cast<int32_t>(ReadBE32(m + 50))), 8) +
           Field(ReadBE16(m + 96) == 1 ? "B" : "S", 4) + Field(Trimmed(m + 90, 5), 6) + Field(Trimmed(m + 107, 12), 13) +
           Field(instrument, 7) + Field(symbol, 10) + Field(expiry, 12) +
           Field(future ? std::string() : price(static_cast<int32_t>(ReadBE32(m + 74))), 11) +
           Field(future ? std::string() : Trimmed(m + 78, 2), 3) +
           Field(std::to_string(static_cast<int32_t>(ReadBE32(m + 82))), 13) +
           Field(price(static_cast<int32_t>(ReadBE32(m + 86))), 5) + Field(std::string(1, static_cast<char>(m[119])), 5) +
           Field(std::string(1, static_cast<char>(m[105])), 4) + Field("U", 4) + order + "," +
           DateAndTime(static_cast<int32_t>(ReadBE32(m + 100)));
}

std::string CGiveUpTrd::ReportHeading() {
    return "Trd.No B/S TM_Id Participant   Instru Symbol     Expiry      St.Pri   Op Volume     Mar.Pr   Stat O/C "
           "U/V Ord.No";
}

std::string CGiveUpTrd::ReportLine(const DISPLAY_GVUP_INFO& row) {
    // The fourteen widths belong to the first fourteen columns in enum order, and the order number
    // follows unpadded as the fifteenth. A column added or moved in the enum must be matched here.
    constexpr size_t kWidths[] = {9, 4, 6, 14, 7, 11, 12, 11, 3, 11, 11, 5, 4, 4};
    std::string line;
    for (size_t c = 0; c < std::size(kWidths); ++c) {
        std::string text = row.texts[c];
        if (text.size() < kWidths[c]) text.append(kWidths[c] - text.size(), ' ');
        line += text;
    }
    return line + row.texts[DISPLAY_GVUP_INFO::kOrderNumber];
}

namespace {

// A "DDMMMYYYY" expiry as a number that orders dates; below every date when it is none.
int64_t DateKey(const std::string& text) {
    // "05JAN2024" gives (2024 * 100 + 1) * 100 + 5 = 20240105, so comparing the numbers compares
    // the dates. Month names match in capitals only; an unknown month, a short text or a day of 0
    // gives -1.
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    if (text.size() < 9) return -1;
    const int day = std::atoi(text.substr(0, 2).c_str());
    const std::string month = text.substr(2, 3);
    const int year = std::atoi(text.substr(5, 4).c_str());
    for (int m = 0; m < 12; ++m)
        if (month == kMonths[m] && day > 0) return (static_cast<int64_t>(year) * 100 + m + 1) * 100 + day;
    return -1;
}

// The cast is needed because isalpha is undefined for negative char values.
bool BeginsWithLetter(const std::string& text) { return !text.empty() && std::isalpha(static_cast<unsigned char>(text[0])); }

}  // namespace

// The column must lie within the texts, since nothing here checks it. Equal values answer false
// both ways round, which the standard sorts require of a comparison.
bool CGiveUpTrd::SortsBefore(const DISPLAY_GVUP_INFO& a, const DISPLAY_GVUP_INFO& b, int column) {
    using R = DISPLAY_GVUP_INFO;
    const std::string& x = a.texts[static_cast<size_t>(column)];
    const std::string& y = b.texts[static_cast<size_t>(column)];
    switch (column) {
    case R::kTradeNumber:
    case R::kQuantity:
    case R::kOrderNumber: return std::strtoll(x.c_str(), nullptr, 10) < std::strtoll(y.c_str(), nullptr, 10);
    case R::kBroker: {
        const bool lx = BeginsWithLetter(x), ly = BeginsWithLetter(y);
        if (lx && ly) return x < y;
        if (lx != ly) return ly;  // the one not beginning with a letter first
        return std::strtoll(x.c_str(), nullptr, 10) < std::strtoll(y.c_str(), nullptr, 10);
    }
    case R::kExpiry: return DateKey(x) < DateKey(y);
    // 101.25 and 101.75 both become 101 and so count as equal; a stable sort leaves them in the
    // order they had.
    case R::kStrike:
    case R::kPrice:
        // Only the whole units count.
        return static_cast<int64_t>(static_cast<float>(std::strtod(x.c_str(), nullptr))) <
               static_cast<int64_t>(static_cast<float>(std::strtod(y.c_str(), nullptr)));
    default: return x < y;
    }
}
