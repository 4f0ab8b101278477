/*
 * Loads a file of fixed-length position records into the open net positions and writes error codes
 * back into the same file. Run opens the file and hands it to ProcessFile, which walks it by byte
 * offset, checks the commas, validates the fields against the database and stores what passes. A
 * rejection leaves its code in m_lError, which is then written into the record. Marks overwrite
 * existing bytes and never change the file's length, so the offsets stay valid throughout the
 * walk.
 */
#include "positions/uploadnp.h"

#include <cstdlib>
#include <cstring>

#include "core/utility.h"
#include "ldb/rdmdb.h"
#include "session/appsession.h"

namespace {

constexpr int16_t kUploadNpMarket = 1;
// Offsets of the separators, counted from 0. The fields lie between them: account at 0, instrument
// at 11, symbol at 18, expiry at 29, strike at 40, option type at 51, four quantities from 54,
// price at 94 and the result at 105.
constexpr int kUploadNpCommas[] = {10, 17, 28, 39, 50, 53, 63, 73, 83, 93, 104};
constexpr int kUploadNpQuantityAt[] = {54, 64, 74, 84};
constexpr int kUploadNpPriceAt = 94;

// A field's text up to width characters, cut at its first blank.
std::string UploadNpField(const char* record, int at, int width) {
    std::string s(record + at, static_cast<size_t>(width));
    // The length 2 is needed to keep the NUL in the search set; built from a plain literal the set
    // would hold just the blank. A field that begins with a blank comes back empty.
    const size_t cut = s.find_first_of(std::string(" \0", 2));
    return cut == std::string::npos ? s : s.substr(0, cut);
}

// A quantity field of nine characters: its digits, blanks around them ignored. -1 when another
// character is in it.
int64_t UploadNpQuantity(const char* record, int at) {
    // Sixty-four bits leave room for the multiplication by ten, and the result is capped at
    // INT32_MAX, so 9999999999-like growth cannot break the later conversion to 32 bits. A blank
    // field gives 0.
    int64_t value = 0;
    for (int i = 0; i < 9; ++i) {
        const char c = record[at + i];
        if (c == ' ') continue;
        if (c < '0' || c > '9') return -1;
        value = std::min<int64_t>(value * 10 + (c - '0'), INT32_MAX);
    }
    return value;
}

}  // namespace

// Run closes the file itself and clears the pointer, so this acts only when Run was left early,
// for example by an exception.
CUploadNp::~CUploadNp() {
    if (m_pFile != nullptr) std::fclose(m_pFile);
}

void CUploadNp::SetError(int32_t code, const std::string& text) {
    m_lError = code;
    m_strError = text;
}

// Cuts in place and looks at no more than length characters, so the text need not end in a NUL
// within them.
void CUploadNp::CutAtBlank(char* text, int length) {
    for (int i = 0; i < length && text[i] != '\0'; ++i)
        if (text[i] == ' ') {
            text[i] = '\0';
            return;
        }
}

int CUploadNp::Run(const std::string& path) {
    // Opened for update without truncating, because the marks go into the file being read. Binary
    // mode keeps CR LF as two bytes, on which the record offsets depend.
    m_pFile = std::fopen(path.c_str(), "r+b");
    if (m_pFile == nullptr) {
        SetError(0, "Could not open file " + path);
        // -1 sets a file that could not be opened apart from one loaded with no rejections, which
        // returns 0.
        m_nErrorCount = -1;
        return -1;
    }
    ProcessFile();
    std::fclose(m_pFile);
    m_pFile = nullptr;
    return m_nErrorCount;
}

// Looks at the separators alone; what stands between them is left to ValidateRecord.
int CUploadNp::CheckRecordFormat(const char* record) {
    for (int at : kUploadNpCommas)
        if (record[at] != ',') {
            SetError(548, "Invalid data record format");
            return 0;
        }
    return 1;
}

bool CUploadNp::WriteAt(long offset, const char* bytes, size_t n) {
    // An update stream needs a seek between reading and writing, and a flush or seek before
    // reading again. The seek also places the mark, and the flush makes a failed write show in the
    // result.
    return std::fseek(m_pFile, offset, SEEK_SET) == 0 && std::fwrite(bytes, 1, n, m_pFile) == n &&
           std::fflush(m_pFile) == 0;
}

void CUploadNp::MarkRecord(long offset, int32_t code) {
    char field[16];
    // Left-aligned over ten characters, so 513 is followed by seven blanks. That fills bytes 105
    // to 114, wipes an older code there and stops right before the CR LF.
    std::snprintf(field, sizeof field, "%-10d", code);
    WriteAt(offset + kResultAt, field, 10);
}

// The mark replaces the line's last characters instead of being inserted: "ABC,1,2" becomes
// "ABC,548". A two-character line "AB" becomes "48".
void CUploadNp::MarkMalformedLine(long offset, long* next) {
    // The line runs to its LF (or the file's end); the mark goes before its CR LF.
    std::fseek(m_pFile, offset, SEEK_SET);
    long end = offset;
    bool lf = false;
    int c = 0;
    // Read byte by byte to the LF because a malformed line can have any length; end then stands on
    // the LF or at the end of the file.
    while ((c = std::fgetc(m_pFile)) != EOF) {
        if (c == '\n') {
            lf = true;
            break;
        }
        ++end;
    }
    *next = lf ? end + 1 : end;
    long contentEnd = end;
    // An empty line has no last character to look at, and looking would read the byte before the
    // line.
    if (contentEnd > offset) {
        std::fseek(m_pFile, contentEnd - 1, SEEK_SET);
        if (std::fgetc(m_pFile) == '\r') --contentEnd;
    }
    const std::string mark = ",548";
    const long room = contentEnd - offset;
    // A line shorter than the mark keeps the mark's end: it never reaches into another line.
    const size_t n = static_cast<size_t>(std::min<long>(room, static_cast<long>(mark.size())));
    if (n > 0) WriteAt(contentEnd - static_cast<long>(n), mark.data() + mark.size() - n, n);
}

// Checks the record in a fixed order and stops at the first failure, whose code stays in m_lError
// for ProcessFile to write. On success the contract found is handed out through security, which is
// left untouched on a rejection.
int CUploadNp::ValidateRecord(const char* record, std::string* strike, ldb_security_info* security) {
    ldb_contract_key key{};
    const std::string symbol = UploadNpField(record, 18, 10);
    std::memcpy(key.cSymbol, symbol.data(), std::min(symbol.size(), sizeof key.cSymbol - 1));
    const std::string broker = gApp.m_MarketSession[kUploadNpMarket].GetShared().strBrokerId;
    // Compares over the broker id's length, so an account that merely begins with the id is
    // refused too. An empty id must be skipped, as a comparison of zero characters would match
    // every record.
    if (!broker.empty() && std::strncmp(record, broker.c_str(), broker.size()) == 0) {
        SetError(532, "Broker Id cannot be clients A/C no");
        return 0;
    }
    if (record[0] == ' ' || record[0] == '\0') {
        SetError(532, "Invalid Account No");
        return 0;
    }
    const std::string instrument = UploadNpField(record, 11, 6);
    std::string optionType = UploadNpField(record, 51, 2);
    const std::string expiry = UploadNpField(record, 29, 10);
    std::memcpy(key.cInstrumentName, instrument.data(), std::min(instrument.size(), sizeof key.cInstrumentName - 1));
    key.lExpiryDate = CUtility::ExpiryTextToSeconds(expiry.c_str());
    ldb_instrument_info info{};
    if (gApp.m_pDB == nullptr || gApp.m_pDB->GetInstrumentInfo(instrument.c_str(), &info) != LDB_OK) {
        SetError(513, "");
        return 0;
    }
    // Numbers 201 to 1000 are futures: the strike and option type in the file are ignored and
    // replaced by -1 and "XX".
    if (info.iInstrumentNumber >= 201 && info.iInstrumentNumber <= 1000) {
        key.lStrikePrice = -1;
        optionType = "XX";
        if (strike != nullptr) strike->clear();
    } else {
        const std::string text(record + 40, 9);
        key.lStrikePrice = static_cast<int32_t>(std::atol(text.c_str()));
        if (strike != nullptr) *strike = text;
    }
    std::memcpy(key.cOptionType, optionType.data(), std::min(optionType.size(), sizeof key.cOptionType - 1));
    // Series "XX" and level 99 are the same for every contract looked up here and complete the
    // key.
    std::memcpy(key.cSeries, "XX", 2);
    key.iCALevel = 99;
    ldb_security_info sec{};
    if (gApp.m_pDB->GetSecurityByContract(key, &sec, 0) != LDB_OK) {
        SetError(513, "");
        return 0;
    }
    // At least one of the four quantities must be above zero. A malformed one reads as -1 and does
    // not count.
    bool any = false;
    for (int at : kUploadNpQuantityAt) any = any || UploadNpQuantity(record, at) > 0;
    if (!any) {
        SetError(18011, "");
        return 0;
    }
    // All ten characters must be digits or points, so the price has to be zero-filled, as in
    // "0000125.50"; a blank rejects the record.
    for (int i = 0; i < 10; ++i) {
        const char c = record[kUploadNpPriceAt + i];
        if (!((c >= '0' && c <= '9') || c == '.')) {
            SetError(513, "");
            return 0;
        }
    }
    if (std::string(record + kUploadNpPriceAt, 10) == std::string(10, '0')) {
        SetError(18017, "Invalid market price");
        return 0;
    }
    if (security != nullptr) *security = sec;
    return 1;
}

// Every way out returns 1; the number of rejected records is in m_nErrorCount.
int CUploadNp::ProcessFile() {
    m_nErrorCount = 0;
    long offset = 0;
    for (;;) {
        char record[kRecordLength + 1] = {};
        // Sought anew in each round because marking a record moves the file position.
        if (std::fseek(m_pFile, offset, SEEK_SET) != 0) return 1;
        const size_t n = std::fread(record, 1, kRecordLength, m_pFile);
        if (n == 0) return 1;
        // A tail shorter than 117 bytes counts as malformed too. After such a line the walk
        // resumes behind its LF instead of 117 bytes on, so one line of the wrong length does not
        // shift the records after it.
        if (n < static_cast<size_t>(kRecordLength) || CheckRecordFormat(record) == 0) {
            SetError(548, "Invalid data record format");
            long next = offset;
            MarkMalformedLine(offset, &next);
            ++m_nErrorCount;
            // Without progress the loop would read the same place for ever.
            if (next <= offset) return 1;
            offset = next;
            continue;
        }
        std::string strike;
        ldb_security_info sec{};
        if (ValidateRecord(record, &strike, &sec) == 0) {
            MarkRecord(offset, m_lError);
            ++m_nErrorCount;
            offset += kRecordLength;
            continue;
        }
        OPNP_UPDATE update{};
        const std::string account = UploadNpField(record, 0, 10);
        std::memcpy(update.rec.cAccount, account.data(), std::min(account.size(), sizeof update.rec.cAccount - 1));
        // A quantity that read as -1 is stored as 0.
        for (int k = 0; k < 4; ++k)
            update.rec.lNumbers[k] = static_cast<int32_t>(std::max<int64_t>(0, UploadNpQuantity(record, kUploadNpQuantityAt[k])));
        update.rec.dValue = std::atof(std::string(record + kUploadNpPriceAt, 10).c_str());
        update.rec.lToken = sec.lToken;
        // The key is the token's four bytes followed by twelve of the account. The update starts
        // zeroed, so the bytes behind a short account are NUL and the same account gives the same
        // key.
        std::memcpy(update.Key, &sec.lToken, 4);
        std::memcpy(update.Key + 4, update.rec.cAccount, 12);
        update.nMarket = kUploadNpMarket;
        // A record the database does not store is reported like a rejected one.
        if (gApp.m_pDB->UpdateNetPos(update) != LDB_OK) {
            SetError(kNotStored, "Record not stored");
            MarkRecord(offset, kNotStored);
            ++m_nErrorCount;
        }
        offset += kRecordLength;
    }
}
