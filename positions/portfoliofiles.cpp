// The portfolio monitor's files: the end-of-day net-position file, its upload with a result
// file, and the square-off order file the offline order window reads.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "platform/msgbox.h"
#include "positions/netposition.h"
#include "positions/portfoliobuilder.h"
#include "positions/portfolioparts.h"
#include "session/appsession.h"

namespace {

// The count of columns Save writes, from the instrument to the participant. Upload pads shorter
// lines to it and refuses longer ones, so a column added to Save has to be added here and in
// ParseNetPositionLine as well.
constexpr int kPmLineFields = 14;

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// A failed open gives an empty pointer, which callers test with !; the deleter does not run on it,
// so fclose never gets a null stream.
FilePtr Open(const std::string& path, const char* mode) { return FilePtr(std::fopen(path.c_str(), mode), &std::fclose); }

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 127 can be.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// True for an empty text as well, so callers test for emptiness first.
bool AlphaNumeric(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// The first five characters of the session's broker id without surrounding blanks. Upload compares
// accounts and participants with this text exactly.
std::string BrokerId() {
    std::string id = gApp.m_MarketSession[pmparts::kMarket].GetShared().strBrokerId;
    return pmparts::Trim(id.substr(0, std::min<size_t>(5, id.size())));
}

// Callers take a code above 1000 as an option. Without a database the answer is -1, so every
// instrument is then handled as a future with strike -1.
int InstrumentCode(const std::string& instrument) {
    return gApp.m_pDB != nullptr ? gApp.m_pDB->GetInstrumentCode(instrument.c_str()) : -1;
}

// A strike in rupees as the files write it: width 7, the symbol's decimals.
std::string StrikeText(double rupees, const std::string& symbol) {
    std::string format;
    BuildFloatFormat(format, 7, gApp.m_Utility.GetSymbolPrecision(symbol), FALSE);
    char text[32] = {};
    std::snprintf(text, sizeof text, format.c_str(), rupees);
    return text;
}

// The same layout as the keys of the carried records, so that a trade of the day lands on its
// carried record instead of making a second line. User and branch are not part of the key: trades
// of two users in one account and contract share a record.
std::string AccountKey(const ldb_netpos_info& r) {
    char date[16] = {};
    CUtility::SecondsToDateText(r.lExpiryDate, date);
    return pmparts::Field(r.cInstrumentName, sizeof r.cInstrumentName) + pmparts::Field(r.cSymbol, sizeof r.cSymbol) + date +
           std::to_string(r.lStrikePrice) + pmparts::Field(r.cOptionType, sizeof r.cOptionType) + std::to_string(r.iValue) +
           pmparts::Field(r.cAccount, sizeof r.cAccount) + pmparts::Field(r.cParticipant, sizeof r.cParticipant);
}

// Both parts must hold: the record's latest status is 2 and its order status is one of the three
// listed.
bool IsTrade(const ldb_order_info& r) {
    return r.iLatestStatus == 2 && (r.iOrderTradeStatus == 11 || r.iOrderTradeStatus == 12 || r.iOrderTradeStatus == 18);
}

// Puts text at column, left-aligned in width (cut to it).
void Put(std::string& line, size_t column, size_t width, const std::string& text) {
    // Exactly as many characters are replaced as are put in, so the line keeps its length and the
    // later columns do not move. A six-character instrument at column 26 fills 26 to 31 and leaves
    // the comma at 32; a shorter text leaves blanks behind it.
    line.replace(column, std::min(width, text.size()), text.substr(0, width));
}

}  // namespace

int32_t CPortfolioPositionBuilder::SessionUserId() { return gApp.m_MarketSession[pmparts::kMarket].m_nUserId.Load(); }

int32_t CPortfolioPositionBuilder::SessionBranch() {
    return gApp.m_MarketSession[pmparts::kMarket].GetShared().nBranchNumber;
}

// Adds to whatever the map already holds and never clears it. Save passes a map filled with the
// carried records, the square-off an empty one.
void CPortfolioPositionBuilder::AggregateTradesByAccount(const std::vector<ldb_order_info>& trades, PmAccountMap& map) {
    // The multiplier is looked up once per symbol in a call, not once per trade.
    std::map<std::string, int32_t> multipliers;
    for (const ldb_order_info& t : trades) {
        ldb_netpos_info made{};
        // The copies stop one byte short of each field; the record starts zeroed, so the last byte
        // stays as the terminator.
        std::memcpy(made.cInstrumentName, t.cInstrumentName, sizeof made.cInstrumentName - 1);
        std::memcpy(made.cSymbol, t.cSymbol, sizeof made.cSymbol - 1);
        std::memcpy(made.cOptionType, t.cOptionType, sizeof made.cOptionType - 1);
        made.lExpiryDate = t.lExpiryDate;
        made.lStrikePrice = t.lStrikePrice;
        made.lUserId = t.iTraderNum;
        made.iBranch = t.iUsrBranchNo;
        made.iValue = t.iProClient;
        std::memcpy(made.cAccount, t.cAccountNumber, sizeof made.cAccount - 1);
        std::memcpy(made.cParticipant, t.cParticipant, sizeof made.cParticipant - 1);
        // An existing record is kept as it is, its user and branch included, and only its sums
        // grow. A new one starts with quantities and values of 0.
        ldb_netpos_info& rec = map.try_emplace(AccountKey(made), made).first->second;
        const std::string symbol = pmparts::Field(t.cSymbol, sizeof t.cSymbol);
        auto m = multipliers.find(symbol);
        if (m == multipliers.end()) {
            MULTPREC mp{};
            gApp.m_Utility.GetSymbolMultPrec(symbol, &mp);
            m = multipliers.emplace(symbol, mp.lMultiplier).first;
        }
        // The price is in hundredths of a rupee and the result in lakhs: 8325 with quantity 10 and
        // multiplier 1000 is 83.25 x 10 x 1000 / 100000 = 8.325. Dividing by 100.0 first makes the
        // whole product a double, so large trades do not overflow an integer.
        const double lakhs = t.lFillPrice / 100.0 * t.lFillQty * m->second / 100000.0;
        if (t.iBuySell == 1) {
            rec.lBuyQty += t.lFillQty;
            rec.dBuyValue += lakhs;
        } else {
            rec.lSellQty += t.lFillQty;
            rec.dSellValue += lakhs;
        }
    }
}

int CPortfolioPositionBuilder::SaveNetPositionFile(const std::string& path) {
    FilePtr file = Open(path, "w");
    if (!file) return 0;
    std::vector<ldb_order_info> trades;
    PmAccountMap map;
    if (gApp.m_pDB != nullptr) {
        gApp.m_pDB->GetAllTradesData(trades);
        gApp.m_pDB->GetAllCummulativeNetPositionData(map);
    }
    // The carried records are in the map by now, so the trades go on top of them: 10 bought and
    // carried plus 5 bought today give one line with 15.
    AggregateTradesByAccount(trades, map);
    // Each line gets the session's user and branch, not those of its record, because Upload
    // refuses any others.
    const int32_t user = SessionUserId();
    const int32_t branch = SessionBranch();
    for (const auto& entry : map) {
        const ldb_netpos_info& r = entry.second;
        const std::string instrument = pmparts::Field(r.cInstrumentName, sizeof r.cInstrumentName);
        const std::string symbol = pmparts::Field(r.cSymbol, sizeof r.cSymbol);
        char date[16] = {};
        CUtility::SecondsToDateText(r.lExpiryDate, date);
        // Stored strikes are in paise: 8350 is written as 83.5 rupees with the symbol's decimals.
        // A future gets -1.
        const std::string strike = StrikeText(InstrumentCode(instrument) > 1000 ? r.lStrikePrice / 100.0 : -1.0, symbol);
        std::fprintf(file.get(), "%s,%s,%s,%s,%s,%ld,%.4lf,%ld,%.4lf,%d,%d,%3s,%s,%s\n", instrument.c_str(),
                     symbol.c_str(), date, strike.c_str(), pmparts::Field(r.cOptionType, sizeof r.cOptionType).c_str(),
                     static_cast<long>(r.lBuyQty), r.dBuyValue, static_cast<long>(r.lSellQty), r.dSellValue, user,
                     branch, r.iValue == 1 ? "CLI" : "PRO", pmparts::Field(r.cAccount, sizeof r.cAccount).c_str(),
                     pmparts::Field(r.cParticipant, sizeof r.cParticipant).c_str());
    }
    return std::ferror(file.get()) == 0 ? 1 : 0;
}

// The checks run in a fixed order and the first that fails gives the code, so a line reports one
// error at most. Either pointer may be null; rec is written only when the whole line is accepted.
int CPortfolioPositionBuilder::ParseNetPositionLine(const std::vector<std::string>& given, ldb_netpos_info* rec,
                                                    int* error) {
    auto refuse = [&](int code) {
        if (error != nullptr) *error = code;
        return 0;
    };
    // A result file given back as input is refused here, since its result column makes fifteen
    // fields.
    if (given.size() > static_cast<size_t>(kPmLineFields)) return refuse(kPmErrTooManyFields);
    std::vector<std::string> f = given;
    // Missing fields become empty texts, so a short line is refused by the checks below instead of
    // being read past its end.
    f.resize(kPmLineFields);
    ldb_netpos_info r{};
    if (f[0].size() > 6) return refuse(kPmErrContract);
    pmparts::CopyText(r.cInstrumentName, f[0]);
    pmparts::CopyText(r.cSymbol, f[1]);
    // At most ten characters are taken; the zeroed eleventh byte ends the text.
    char expiry[11] = {};
    std::memcpy(expiry, f[2].data(), std::min<size_t>(f[2].size(), sizeof expiry - 1));
    r.lExpiryDate = pmparts::ExpirySeconds(expiry);
    const bool option = InstrumentCode(pmparts::Field(r.cInstrumentName, sizeof r.cInstrumentName)) > 1000;
    // A future's strike is -1 whatever the file holds; an option's rupees become hundredths,
    // "83.50" giving 8350.
    r.lStrikePrice = option ? TextToHundredths(pmparts::Trim(f[3])) : -1;
    pmparts::CopyText(r.cOptionType, f[4]);
    ldb_contract_key key{};
    std::memcpy(key.cInstrumentName, r.cInstrumentName, sizeof key.cInstrumentName);
    std::memcpy(key.cSymbol, r.cSymbol, sizeof key.cSymbol);
    std::memcpy(key.cSeries, "XX", 2);
    key.lExpiryDate = r.lExpiryDate;
    key.lStrikePrice = r.lStrikePrice;
    std::memcpy(key.cOptionType, r.cOptionType, sizeof key.cOptionType);
    key.iCALevel = 99;
    ldb_security_info sec{};
    // The contract must be found in the local database; having no database is refused with the
    // same code.
    if (gApp.m_pDB == nullptr || gApp.m_pDB->GetSecurityByContract(key, &sec, 0) != 0) return refuse(kPmErrContract);
    // The tests for emptiness and the exact comparisons below need texts without surrounding
    // blanks.
    for (int i = 5; i < kPmLineFields; ++i) f[i] = pmparts::Trim(f[i]);
    // Ten digits fit the field, not always the record: a quantity past 32 bits is refused, not wrapped.
    int32_t buyQty = 0, sellQty = 0;
    auto quantity = [](const std::string& t, int32_t* q) {
        return !t.empty() && CUtility::IsValidIntegerText(t.c_str(), 10) != 0 && CUtility::ParseInteger(t.c_str(), q) != 0;
    };
    // Save writes four decimals: they are read back whatever the symbol's own precision.
    auto value = [](const std::string& t) { return !t.empty() && CUtility::IsValidDecimalText(t.c_str(), 7, 4) != 0; };
    if (!quantity(f[5], &buyQty)) return refuse(kPmErrBuyQty);
    if (!value(f[6])) return refuse(kPmErrBuyValue);
    if (!quantity(f[7], &sellQty)) return refuse(kPmErrSellQty);
    if (!value(f[8])) return refuse(kPmErrSellValue);
    const long user = std::atol(f[9].c_str());
    // The text itself must equal the session's number, so a leading zero is refused even where the
    // value agrees.
    if (f[9].empty() || !CUtility::IsValidIntegerText(f[9].c_str(), 5) || user < 1 || user > 99999 ||
        f[9] != std::to_string(SessionUserId()))
        return refuse(kPmErrUser);
    const long branch = std::atol(f[10].c_str());
    if (f[10].empty() || !CUtility::IsValidIntegerText(f[10].c_str(), 3) || branch < 1 || branch > 999 ||
        f[10] != std::to_string(SessionBranch()))
        return refuse(kPmErrBranch);
    const std::string proClient = Upper(f[11]);
    if (proClient != "PRO" && proClient != "CLI") return refuse(kPmErrProClient);
    const bool pro = proClient == "PRO";
    const std::string broker = BrokerId();
    const std::string& account = f[12];
    if (account.empty() || account.size() > 10) return refuse(kPmErrAccount);
    // A proprietary line must carry the broker id as its account. A client line must not, nor may
    // it keep the word ACCOUNT.
    if (pro ? account != broker : (!AlphaNumeric(account) || account == "ACCOUNT" || account == broker))
        return refuse(kPmErrAccount);
    const std::string& participant = f[13];
    if (participant.empty() || participant.size() > 12) return refuse(kPmErrParticipant);
    // The proprietary participant is again the broker id; a client's may be any letters and
    // digits.
    if (pro ? participant != broker : !AlphaNumeric(participant)) return refuse(kPmErrParticipant);
    r.lBuyQty = buyQty;
    r.dBuyValue = std::atof(f[6].c_str());
    r.lSellQty = sellQty;
    r.dSellValue = std::atof(f[8].c_str());
    r.lUserId = static_cast<int32_t>(user);
    r.iBranch = static_cast<int16_t>(branch);
    // The coding of the trades' iProClient, which goes into the record key: 1 client, 2
    // proprietary.
    r.iValue = pro ? 2 : 1;
    pmparts::CopyText(r.cAccount, account);
    pmparts::CopyText(r.cParticipant, participant);
    if (rec != nullptr) *rec = r;
    return 1;
}

// All or nothing: each line is checked and echoed to the result file, and the store is reached
// only when none was refused.
int CPortfolioPositionBuilder::UploadNetPositionFile(const std::string& path) {
    // The result file replaces the extension: any other than these would put it elsewhere.
    if (!CUtility::HasFileExtension(path, {".txt", ".csv"})) return -6;
    std::vector<std::string> lines;
    if (CUtility::ReadFileLines(path, lines) != 1) return -1;
    for (std::string& line : lines)
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // Empty lines are dropped and get no line in the result file. A line of blanks stays and is
    // checked like the others.
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const std::string& l) { return l.empty(); }), lines.end());
    if (lines.empty()) return -2;
    // The extension check above guarantees a dot: "pos.csv" gives "pos.out".
    const std::string outPath = path.substr(0, path.rfind('.')) + ".out";
    FilePtr out = Open(outPath, "w");
    if (!out) {
        AfxMessageBox("Can not open the out file " + outPath, MB_OK);
        return -3;
    }
    std::vector<ldb_netpos_info> records;
    int refused = 0;
    for (const std::string& line : lines) {
        std::vector<std::string> fields;
        // Empty fields are kept, since the position decides the meaning: "a,,b" gives three
        // fields, and a comma at the end adds an empty one.
        for (size_t start = 0;;) {
            const size_t comma = line.find(',', start);
            fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        ldb_netpos_info rec{};
        int error = 0;
        const bool accepted = ParseNetPositionLine(fields, &rec, &error) == 1;
        if (!accepted) ++refused;
        // The result column is always the fifteenth.
        if (fields.size() < static_cast<size_t>(kPmLineFields)) fields.resize(kPmLineFields);
        std::string joined;
        for (const std::string& f : fields) joined += f + ",";
        // An accepted line ends in its last comma; a refused one has its code after it, such as
        // Err#2202.
        joined += accepted ? "" : "Err#" + std::to_string(error);
        std::fprintf(out.get(), "%s\n", joined.c_str());
        // A refused line adds an empty record, which is never stored because any refusal returns
        // before the store.
        records.push_back(rec);
    }
    // Closed before the outcome is decided, so the result file is complete for refused lines and
    // for a failed store too.
    out.reset();
    if (refused > 0) return -4;
    // One transaction replaces the whole set: a failed store keeps the carried positions.
    if (gApp.m_pDB == nullptr || gApp.m_pDB->WriteNetPosition(records) != 0) return -5;
    return 0;
}

// A fixed-width line: blanks, then commas at set columns, then the values between them. Each Put
// must stay between two commas, or it overwrites a separator.
std::string CPortfolioPositionBuilder::SquareOffLine(const ldb_netpos_info& r, int32_t netQty, int duration) {
    std::string line(230, ' ');
    for (size_t comma : {13, 15, 17, 20, 22, 25, 32, 43, 54, 66, 69, 72, 84, 87, 97, 111, 125, 135, 145, 158, 161, 172,
                         197, 200, 217})
        line[comma] = ',';
    const std::string instrument = pmparts::Field(r.cInstrumentName, sizeof r.cInstrumentName);
    const std::string symbol = pmparts::Field(r.cSymbol, sizeof r.cSymbol);
    const bool option = InstrumentCode(instrument) > 1000;
    char date[16] = {};
    CUtility::SecondsToDateText(r.lExpiryDate, date);
    Put(line, 0, 13, "1");
    Put(line, 14, 1, "O");
    Put(line, 16, 1, "U");
    Put(line, 18, 2, "1");
    Put(line, 21, 1, "0");
    // The closing side is the opposite of the position: net +50 is sold with "2", net -50 bought
    // with "1". The quantity further on is written without its sign.
    Put(line, 23, 2, netQty > 0 ? "2" : "1");
    Put(line, 26, 6, instrument);
    Put(line, 33, 10, symbol);
    Put(line, 44, 10, date);
    // For a future the strike and option type columns stay blank.
    if (option) {
        Put(line, 55, 11, StrikeText(r.lStrikePrice / 100.0, symbol));
        Put(line, 67, 2, pmparts::Field(r.cOptionType, sizeof r.cOptionType));
    }
    Put(line, 70, 2, duration == 1 ? "5" : "1");
    Put(line, 98, 13, "MKT");
    Put(line, 126, 9, std::to_string(std::abs(static_cast<int64_t>(netQty))));
    Put(line, 146, 12, pmparts::Field(r.cParticipant, sizeof r.cParticipant));
    // The order file codes this the other way round from the record: proprietary is 2 there and
    // "1" here. Only client lines name an account.
    Put(line, 159, 2, r.iValue == 2 ? "1" : "2");
    if (r.iValue == 1) Put(line, 162, 10, pmparts::Field(r.cAccount, sizeof r.cAccount));
    Put(line, 198, 2, "0");
    return line + "\r\n";
}

// The rows only name the contracts; their quantities are not used. The trades are read again,
// filtered and netted per account, so one row can give several orders and carried positions are
// not closed. A contract must appear in one row only, or its trades are counted twice.
int16_t CPortfolioPositionBuilder::WriteSquareOffFile(const std::vector<ST_NET_POS_DATA>& rows, const ST_PM_FILTER& filter,
                                                      const std::string& path, int duration) {
    if (rows.empty()) return 3;
    const std::string account = pmparts::Field(filter.cAccount, sizeof filter.cAccount);
    const std::string participant = pmparts::Field(filter.cParticipant, sizeof filter.cParticipant);
    std::vector<ldb_order_info> trades;
    for (const ST_NET_POS_DATA& row : rows) {
        const bool option = InstrumentCode(row.strInstrument) > 1000;
        ldb_order_key_g key{};
        pmparts::CopyText(key.cInstrumentName, row.strInstrument);
        pmparts::CopyText(key.cSymbol, row.strSymbol);
        std::memcpy(key.cSeries, "XX", 2);
        key.lExpiryDate = pmparts::ExpirySeconds(row.strExpiry);
        key.lStrikePrice = option ? TextToHundredths(pmparts::Trim(row.strStrike)) : -1;
        pmparts::CopyText(key.cOptionType, option ? row.strOptionType : std::string("XX"));
        std::vector<ldb_order_info> read;
        if (gApp.m_pDB != nullptr) gApp.m_pDB->GetNetPosDetails(key, read, 1);
        // The read goes on past the contract: only its own trades are squared off.
        for (const ldb_order_info& t : read) {
            // Expiries are compared as whole days, so a different time of day within the same date
            // still matches.
            if (!IsTrade(t) || pmparts::Field(t.cInstrumentName, sizeof t.cInstrumentName) != row.strInstrument ||
                pmparts::Field(t.cSymbol, sizeof t.cSymbol) != row.strSymbol || t.lExpiryDate / pmparts::kDay != key.lExpiryDate / pmparts::kDay ||
                t.lStrikePrice != key.lStrikePrice ||
                pmparts::Field(t.cOptionType, sizeof t.cOptionType) != pmparts::Field(key.cOptionType, sizeof key.cOptionType))
                continue;
            // Branch and user must match for every selection; the tests below narrow the trades
            // further, and ALL adds none.
            if (t.iUsrBranchNo != filter.nBranchId || t.iTraderNum != filter.nUserId) continue;
            if (filter.nSelection == kPmProprietary && t.iProClient != 2) continue;
            // An empty account in the filter takes the trades of all clients.
            if (filter.nSelection == kPmClients &&
                (t.iProClient != 1 || (!account.empty() && account != pmparts::Field(t.cAccountNumber, sizeof t.cAccountNumber))))
                continue;
            if (filter.nSelection == kPmParticipant && participant != pmparts::Field(t.cParticipant, sizeof t.cParticipant))
                continue;
            trades.push_back(t);
        }
    }
    PmAccountMap map;
    AggregateTradesByAccount(trades, map);
    // Binary mode keeps the CR LF as written; text mode on Windows would add another CR and break
    // the fixed line length.
    FilePtr file = Open(path, "wb");
    if (!file) return 1;
    int written = 0;
    for (const auto& entry : map) {
        // Netting is per account: one client at +50 and another at -50 in the same contract give
        // two orders, though the contract as a whole is flat.
        const int32_t net = entry.second.lBuyQty - entry.second.lSellQty;
        if (net == 0) continue;
        const std::string line = SquareOffLine(entry.second, net, duration);
        std::fwrite(line.data(), 1, line.size(), file.get());
        ++written;
    }
    // With 2 the file exists but is empty, since it was opened before the nets were known.
    return written > 0 ? 0 : 2;
}
