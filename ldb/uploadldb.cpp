/*
 * Loads the exchange master text files into the common database and keeps a text log of each load.
 * An upload method picks a row of kKinds and hands it to LoadFile, which checks the header, parses
 * each line into a fixed-width buffer, tests it and passes it to WriteLine. OpenGroup and
 * SettleGroup gather stored lines into shared commits, holding back their log text until the
 * commit succeeds. RunMasterFileUpload drives four of the loads with progress shown, and
 * DistributeExchangePortfolios separately copies the exchange's portfolios into each user
 * database.
 */
#include "ldb/uploadldb.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/masterlines.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "platform/msgbox.h"
#include "session/appsession.h"

namespace {

// Set through SetPortfolioStore and not deleted here, so whoever sets it must keep the object
// alive. While it is null, DistributeExchangePortfolios answers 2.
IPortfolioStore* gPortfolioStore = nullptr;

constexpr const char* kStars = "*************************************************************\n";

// Lines per commit group: a commit writes every page a line touched (the security record has nine
// keys), so one per line cost most of a load; the group holds the common types' locks, so it stays
// short for the threads that wait on them.
constexpr size_t kLinesPerGroup = 256;

// A new value needs a case in FileOf, in LoadFile's parser switch and in WriteLine, and a row in
// kKinds. Without the row KindOf hands back the contract settings.
enum class Master { Contract, Participant, Spread, CrossCurrency, Security };

// Strips blanks and tabs from the end and leaves leading ones alone. A text of nothing but blanks
// comes back empty.
std::string TrimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

void ErrorBox(const std::string& text, const char* caption) {
    MessageBox(nullptr, text, caption, MB_OK | MB_ICONERROR);
}

// A user database folder: "User" followed by digits only.
bool IsUserFolderName(const std::string& name) {
    // The size test refuses a bare "User", which the digit loop would let through because it has
    // nothing to look at. "User12" passes; "User1a" and "user12" do not.
    if (name.size() <= 4 || name.compare(0, 4, "User") != 0) return false;
    // The cast matters: isdigit is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (size_t i = 4; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

}  // namespace

// What differs between the master files.
struct CUploadLDB::FileKind {
    // The key KindOf searches by, and the value the switches in LoadFile and WriteLine branch on.
    Master master;
    const char* name;
    // Compared with the first six characters of the file's first line, so it must be exactly six
    // characters long to match.
    const char* header;
    // Size of the record buffer in bytes. The parser writes its slots into it and deleteFlagOffset
    // indexes it, so it must cover both.
    size_t bufferSize;
    const char* openFailLog;
    const char* openFailBox;  // null: no box
    // True appends the full file path to the box text. The log line carries the path whatever this
    // says.
    bool openFailBoxWithPath;
    const char* openFailCaption;
    const char* abortedText;
    const char* emptyLog;
    const char* emptyBox;
    bool emptyBoxWithPath;
    // Logged after the path, unlike openFailLog and emptyLog, which are logged before it; that is
    // why its text starts with " file is not for".
    const char* mismatchLog;
    const char* mismatchBox;
    bool mismatchBoxWithPath;
    const char* caption;
    const char* startText;
    const char* completionText;
    // Adds a closing "Program Over" line to the log, and then only for a load that also writes the
    // start and completion lines.
    bool programOver;
    // Index into the parsed buffer, not a column of the text line.
    int deleteFlagOffset;  // -1: none
    const char* deleteFlagBox;
    const char* deleteFlagCaption;
};

namespace {

// Declared ahead because the upload methods use it while the table it searches stands at the end,
// after FileKind is complete.
const CUploadLDB::FileKind* KindOf(Master m);

// Translates to the parser library's own enum, which FirstNumberOutOfRange needs to know which
// slots hold numbers. Security leaves the switch and shares the final return.
ldbmaster::MasterFile FileOf(Master m) {
    switch (m) {
        case Master::Contract: return ldbmaster::MasterFile::Contract;
        case Master::Participant: return ldbmaster::MasterFile::Participant;
        case Master::Spread: return ldbmaster::MasterFile::Spread;
        case Master::CrossCurrency: return ldbmaster::MasterFile::CrossCurrency;
        case Master::Security: break;
    }
    return ldbmaster::MasterFile::Security;
}

}  // namespace

// A negative market means the session's market, or 1 when there is no session. A null db means the
// session's database, and without a session it stays null, in which case LoadFile stops before
// storing anything.
CUploadLDB::CUploadLDB(int16_t market, CRazeVuroDB* db)
    : m_nMarket(market >= 0 ? market : static_cast<int16_t>(SessionExists() ? gApp.m_nMarket.load() : 1)),
      m_pDB(db != nullptr ? db : (SessionExists() ? gApp.m_pDB : nullptr)) {
    // FormPath reads m_nMarket, which the initialiser list has already set.
    m_strLogPath = FormPath(kLogFile);
    const std::string local = CUtility::ToLocalPath(m_strLogPath);
    // Mode "w" empties the log, so each new object starts it afresh while the loads run on one
    // object follow one another in it. If the open fails, m_pLog stays null, Log does nothing and
    // the loads still run.
    if (!local.empty()) m_pLog = std::fopen(local.c_str(), "w");
    if (m_pLog == nullptr) ErrorBox("Could not open Output File of " + m_strLogPath, "ZORT-CO");
}

CUploadLDB::~CUploadLDB() {
    if (m_bGrouped) {
        // Not reached: every load settles its group before it returns.
        m_pDB->EndCommitGroup(LDB_COMMON);
        std::fclose(m_pLog);
        std::free(m_pGroupText);
        m_pLog = m_pFileLog;
    }
    if (m_pLog != nullptr) std::fclose(m_pLog);
}

// Starts a commit group and points m_pLog at a memory stream, so that text written while the group
// is open can be dropped if the commit fails. The pointer is swapped, rather than the text caught
// in Log, because WriteLine also hands m_pLog to the database writers. Calling it before every
// line is harmless: with a group open it returns at once.
void CUploadLDB::OpenGroup() {
    // Inside a caller's own group or batch the lines join that.
    if (m_bGrouped || m_pDB->InCommitGroup(LDB_COMMON)) return;
    // The stream allocates the text and updates both members on flush or close. The text belongs
    // to this object afterwards, hence the free on each path that closes the stream.
    std::FILE* buffer = open_memstream(&m_pGroupText, &m_nGroupText);
    if (buffer == nullptr) return;
    // Leaving m_bGrouped false is what makes the load carry on line by line: SettleGroup then has
    // nothing to commit and LoadFile keeps no copies.
    if (m_pDB->BeginCommitGroup(LDB_COMMON) != 0) {
        // The lines are stored one transaction each.
        std::fclose(buffer);
        std::free(m_pGroupText);
        m_pGroupText = nullptr;
        return;
    }
    m_pFileLog = m_pLog;
    m_pLog = buffer;
    m_bGrouped = true;
}

// Ends the open group and answers whether the load may go on. `failed` is the record whose write
// has just failed, or null for a plain settle. With no group open, or after a good commit, a
// failed record gives false; after a failed commit the kept lines are written again one by one and
// then the failed one, so true means that all of them went in this time.
bool CUploadLDB::SettleGroup(const FileKind& kind, int16_t marketIndex, const char* failed, int failedLine) {
    if (!m_bGrouped) return failed == nullptr;
    // Cleared first, so the object counts as ungrouped while lines are written again and the next
    // OpenGroup can start a new group.
    m_bGrouped = false;
    const bool committed = m_pDB->EndCommitGroup(LDB_COMMON) == 0;
    // Closing completes m_pGroupText and m_nGroupText, so it has to come before they are read.
    // m_pLog must point at the file again before any line is retried, or its messages would go to
    // a closed stream.
    std::fclose(m_pLog);
    m_pLog = m_pFileLog;
    m_pFileLog = nullptr;
    // m_pLog can be null here if the log file could not be opened at construction; the group ran
    // all the same.
    if (committed && m_pLog != nullptr && m_nGroupText > 0) {
        std::fwrite(m_pGroupText, 1, m_nGroupText, m_pLog);
        std::fflush(m_pLog);
    }
    std::free(m_pGroupText);
    m_pGroupText = nullptr;
    m_nGroupText = 0;
    // Taken out of the member so that the next group starts with an empty list, whichever way this
    // one ends.
    std::vector<std::pair<std::vector<char>, int>> lines = std::move(m_GroupLines);
    m_GroupLines.clear();
    if (committed) return failed == nullptr;
    // Nothing of the group stayed, nor did its log lines go out: the lines go again as they would
    // without it, the first that fails stopping the file.
    for (const auto& [buffer, lineNumber] : lines)
        if (!WriteLine(kind, buffer.data(), lineNumber, marketIndex)) return false;
    return failed == nullptr || WriteLine(kind, failed, failedLine, marketIndex);
}

void CUploadLDB::SetPortfolioStore(IPortfolioStore* store) { gPortfolioStore = store; }

// Builds a drive-style path from the market's log drive: drive "D" and name "a.txt  " give
// "D:\a.txt". Callers pass the result through ToLocalPath before opening it.
std::string CUploadLDB::FormPath(const char* name) const {
    // A name given with trailing blanks names the file without them.
    return CUtility::GetLogDrive(m_nMarket) + ":\\" + TrimRight(name);
}

void CUploadLDB::Log(const std::string& text) {
    if (m_pLog == nullptr) return;
    std::fputs(text.c_str(), m_pLog);
    // Flushed after each text, so messages already given remain in the file if the program ends
    // abruptly. During a group this flushes the memory stream instead.
    std::fflush(m_pLog);
}

int CUploadLDB::ParseContractLine(const std::string& line, char* buffer) {
    return ldbmaster::ParseContractLine(line, buffer);
}
int CUploadLDB::ParseSpreadContractLine(const std::string& line, char* buffer) {
    return ldbmaster::ParseSpreadContractLine(line, buffer);
}
int CUploadLDB::ParseCrossCurrencyLine(const std::string& line, char* buffer) {
    return ldbmaster::ParseCrossCurrencyLine(line, buffer);
}
int CUploadLDB::ParseParticipantLine(const std::string& line, char* buffer) {
    return ldbmaster::ParseParticipantLine(line, buffer);
}
int CUploadLDB::ParseSecurityLine(const std::string& line, char* buffer) {
    return ldbmaster::ParseSecurityLine(line, buffer);
}

// For index 1 the path is formed from the fixed name, the header is checked and the start and
// completion lines are logged. For another index none of that happens, and the file read is the
// one m_strFilePath already names.
int CUploadLDB::UploadParticipantFile(int16_t marketIndex) {
    const bool own = marketIndex == 1;
    return LoadFile(*KindOf(Master::Participant), own, own, own, marketIndex);
}
// The final argument matters to participant records alone, where it is part of the key; WriteLine
// ignores it for the other masters.
int CUploadLDB::UploadContractFile() { return LoadFile(*KindOf(Master::Contract), true, true, true, 1); }
int CUploadLDB::UploadSpreadContractFile() { return LoadFile(*KindOf(Master::Spread), true, true, true, 1); }
int CUploadLDB::UploadCrossCurrencyContractFile() {
    return LoadFile(*KindOf(Master::CrossCurrency), true, true, true, 1);
}
int CUploadLDB::UploadSecurityFile() { return LoadFile(*KindOf(Master::Security), true, true, true, 0); }

// Runs one load from open to final commit: 1 when every line was dealt with, 0 when it stopped. A
// stop does not undo groups committed earlier, so a contract file refused at record 300 leaves the
// first 256 stored by their own commit.
int CUploadLDB::LoadFile(const FileKind& kind, bool formPath, bool checkHeader, bool frameLines, int16_t marketIndex) {
    if (formPath) m_strFilePath = FormPath(kind.name);
    // Read once, so the completion line repeats the date text of the start line.
    const std::string date = CUtility::GetSystemDateText();
    const std::string local = CUtility::ToLocalPath(m_strFilePath);
    std::ifstream file;
    if (!local.empty()) file.open(local, std::ios::in | std::ios::binary);
    if (!file.is_open()) {
        Log(std::string(kind.openFailLog) + m_strFilePath);
        Log(std::string(kind.abortedText) + date);
        if (kind.openFailBox != nullptr)
            ErrorBox(std::string(kind.openFailBox) + (kind.openFailBoxWithPath ? m_strFilePath : ""),
                     kind.openFailCaption);
        return 0;
    }
    // The file is opened in binary mode, so a line ending in CR LF still carries its CR after
    // getline; it is dropped here, or it would end up in the last field.
    auto readLine = [&file](std::string& line) {
        if (!std::getline(file, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    };
    std::string line;
    // Fails for a file of zero bytes. A file holding just a line break passes with an empty line
    // and is left to the header check.
    if (!readLine(line)) {
        Log(std::string(kind.emptyLog) + m_strFilePath);
        ErrorBox(std::string(kind.emptyBox) + (kind.emptyBoxWithPath ? m_strFilePath : ""), kind.caption);
        return 0;
    }
    // Clearing first gives strcmp its terminator. "ZORTCO" followed by more text compares as
    // "ZORTCO", while a first line of "ZORT" stays "ZORT" and is refused.
    std::memset(m_szHeader, 0, sizeof m_szHeader);
    std::memcpy(m_szHeader, line.data(), std::min<size_t>(line.size(), 6));
    if (checkHeader && std::strcmp(m_szHeader, kind.header) != 0) {
        Log("\n" + m_strFilePath + kind.mismatchLog);
        Log("Program Aborted " + date);
        ErrorBox(std::string(kind.mismatchBox) + (kind.mismatchBoxWithPath ? m_strFilePath : ""), kind.caption);
        return 0;
    }
    if (m_pDB == nullptr) return 0;
    if (frameLines) Log(std::string(kind.startText) + date + "\n" + kStars);
    // Cleared per load, as WriteLine fills its fields one at a time and would otherwise carry over
    // what an earlier file left.
    m_asset = ldb_asset_info{};

    std::vector<char> buffer(kind.bufferSize);
    // A line's fields into the buffer: 1 taken, 0 refused (told and logged), -1 not a record.
    auto checkLine = [&](int fileLine) {
        // Blanks out the previous record, so a slot the parser does not write cannot keep an old
        // value.
        std::memset(buffer.data(), ' ', buffer.size());
        int taken = 0;
        switch (kind.master) {
            case Master::Contract: taken = ParseContractLine(line, buffer.data()); break;
            case Master::Participant: taken = ParseParticipantLine(line, buffer.data()); break;
            case Master::Spread: taken = ParseSpreadContractLine(line, buffer.data()); break;
            case Master::CrossCurrency: taken = ParseCrossCurrencyLine(line, buffer.data()); break;
            case Master::Security: taken = ParseSecurityLine(line, buffer.data()); break;
        }
        // Not an error: the load loop skips such a line without counting it as a record.
        if (!taken) return -1;
        if (kind.deleteFlagOffset >= 0 && !ldbmaster::IsValidDeleteFlag(buffer[kind.deleteFlagOffset])) {
            // The lines before are stored and told first, and no box waits with the group's locks.
            if (!SettleGroup(kind, marketIndex)) return 0;
            switch (kind.master) {
                case Master::Participant:
                    Log(ldbmaster::SlotText(buffer.data(), ldbmaster::ParticipantSlot(0)) +
                        "\n Invalid character in Delete flag field for ID ");
                    break;
                case Master::Contract:
                    Log(ldbmaster::SlotText(buffer.data(), ldbmaster::ContractSlot(0)) +
                        "\n Invalid character in Delete flag field. Program Aborted\n");
                    break;
                case Master::Security:
                    Log(ldbmaster::SlotText(buffer.data(), ldbmaster::SecuritySlot(0)) +
                        "\n Invalid character in Delete flag field. Program Aborted\n");
                    break;
                default: break;
            }
            ErrorBox(kind.deleteFlagBox, kind.deleteFlagCaption);
            return 0;
        }
        // A negative answer means every number fits. Otherwise it is the field number, which
        // StopOnBadNumber reports along with the file line.
        const int badField = ldbmaster::FirstNumberOutOfRange(FileOf(kind.master), buffer.data());
        if (badField >= 0) {
            if (!SettleGroup(kind, marketIndex)) return 0;
            StopOnBadNumber(kind, fileLine, badField);
            return 0;
        }
        return 1;
    };
    // Noted right after the header and before a record is read, as the place the second pass of
    // the spread and pair masters returns to.
    const std::streampos firstRecord = file.tellg();
    int fileLine = 1;
    // The spread and pair masters are emptied and written again: the whole file is checked
    // first, so that a refused line leaves the table as it was.
    if (kind.master == Master::Spread || kind.master == Master::CrossCurrency) {
        // No group is open during this pass, so the SettleGroup calls inside checkLine return at
        // once. Lines that are not records (-1) do not stop it.
        while (readLine(line))
            if (checkLine(++fileLine) == 0) return 0;
        // Without a position the header was the file's end: there is no line to read again.
        file.clear();
        if (firstRecord != std::streampos(-1) && !file.seekg(firstRecord)) return 0;
        fileLine = 1;
        if (kind.master == Master::Spread) m_pDB->InitialiseSpdContractInfo();
        if (kind.master == Master::CrossCurrency) m_pDB->InitCrossCurrencyContractInfo();
    }
    int lineNumber = 0;
    while (readLine(line)) {
        const int checked = checkLine(++fileLine);
        if (checked < 0) continue;
        if (checked == 0) return 0;
        ++lineNumber;
        // Opened after checkLine has accepted the line, so a file without usable records starts no
        // group.
        OpenGroup();
        if (!WriteLine(kind, buffer.data(), lineNumber, marketIndex)) {
            // The failed line took back its own write; the lines before it stay.
            if (!SettleGroup(kind, marketIndex, buffer.data(), lineNumber)) return 0;
            continue;
        }
        // Without a group of our own the line needs no copy, since there is no commit here that
        // could fail and call for a retry.
        if (!m_bGrouped) continue;
        // Copies the buffer, which checkLine overwrites with the next line.
        m_GroupLines.emplace_back(buffer, lineNumber);
        // With 600 good records the commits fall after records 256 and 512, and the last 88 are
        // settled after the loop.
        if (m_GroupLines.size() >= kLinesPerGroup && !SettleGroup(kind, marketIndex)) return 0;
    }
    if (!SettleGroup(kind, marketIndex)) return 0;
    if (frameLines) {
        Log(std::string("\n") + kStars + kind.completionText + date + "\n" + kStars);
        if (kind.programOver) Log("Program Over\n");
    }
    return 1;
}

// Reports the file's own line number, header included, so that an operator can find the line in a
// text editor. It is called after SettleGroup, so the text goes straight to the log file.
void CUploadLDB::StopOnBadNumber(const FileKind& kind, int fileLine, int field) {
    const char* record = kind.master == Master::Participant ? "Participant"
                         : kind.master == Master::Security  ? "Security"
                                                            : "Contract";
    Log("\nLine " + std::to_string(fileLine) + ": the number in field " + std::to_string(field) +
        " is out of range.\nError in Updating the  Database of " + record + ".Program Aborted.");
    ErrorBox("Error in Updating the Database", kind.master == Master::Security ? "RazeVuro" : "ZORT-CO");
}

// Stores one parsed record and answers 1 when the load may go on, 0 after a failure it has logged.
// It may run twice for the same record, once inside a group and again after that group's commit
// failed, so it must depend on nothing but its arguments, the database and m_asset.
int CUploadLDB::WriteLine(const FileKind& kind, const char* b, int lineNumber, int16_t marketIndex) {
    // A look-up answers 0 (found), -1 or -2 (absent); a writer answers 0 only when it stored the
    // line: its -1 or -2 is a failed store and stops the file like any other failure.
    auto found = [](int rc) { return rc == 0 || rc == -1 || rc == -2; };
    auto stored = [](int rc) { return rc == 0; };
    switch (kind.master) {
        case Master::Contract: {
            const int32_t token = ldbmaster::SlotNumber(b, ldbmaster::ContractSlot(0));
            if (token < 1001) {
                // Underlyings: only those marked as assets, stored with the series "GS".
                if (ldbmaster::SlotTrimmed(b, ldbmaster::ContractSlot(23)) != "2") return 1;
                m_asset.lLastUpdateTime = ldbmaster::SlotNumber(b, ldbmaster::ContractSlot(47));
                ldbtext::SetField(m_asset.cAssetName,
                                  ldbmaster::SlotText(b, ldbmaster::Slot{ldbmaster::kContractSymbol, 10, false}));
                m_asset.lAssetToken = token;
                m_asset.lIrfDate = ldbmaster::SlotNumber(b, ldbmaster::ContractSlot(28));
                m_asset.dIrfValue = ldbmaster::SlotDecimal(b, ldbmaster::ContractSlot(13));
                // The asset record comes in addition to the contract record: after it is stored,
                // control goes on below and the same token is looked up and updated as a contract
                // too.
                if (!stored(m_pDB->InitialiseAssetDB(m_asset, 1))) {
                    Log("Error in Updating the  Database of Contract for Asset Record.Program Aborted.");
                    ErrorBox("Error in Updating the Database for Asset Record", "ZORT-CO");
                    return 0;
                }
            }
            ldb_security_info current{};
            const int status = m_pDB->GetContractInfo(token, &current);
            if (!found(status)) {
                Log("\nError in Positioning.Could not open Contrct File.Program Aborted.");
                return 0;
            }
            // The look-up's status is passed on as it came, so the writer can tell a token that
            // exists (0) from one that is absent (-1 or -2).
            if (!stored(m_pDB->UpdateContractData(token, b, status, m_pLog))) {
                Log("Error in Updating the  Database of Contract.Program Aborted.");
                ErrorBox("Error in Updating the Database", "ZORT-CO");
                return 0;
            }
            return 1;
        }
        case Master::Participant: {
            char id[16] = {};
            ldbtext::SetField(id, ldbmaster::SlotTrimmed(b, ldbmaster::ParticipantSlot(0)));
            ldb_participant_info current{};
            // Looked up by market index and id together, so both must be the same here and in the
            // update below.
            const int status = m_pDB->GetParticpantInfo(marketIndex, id, &current);
            if (!found(status)) {
                Log("\nError in Positioning.Could not open Participant File.Program Aborted.");
                ErrorBox("Error in positioning Participant record", "ZORT-CO");
                return 0;
            }
            if (m_pDB->UpdateParticipantData(marketIndex, id, b, status, m_pLog) != 0) {
                Log("Error in Updating the  Database of Participant.Program Aborted.");
                ErrorBox("Error in Updating the Database", "ZORT-CO");
                return 0;
            }
            return 1;
        }
        case Master::Spread:
        case Master::CrossCurrency: {
            // There is no look-up first, because LoadFile has emptied the table. Records are
            // written in file order under their count, starting at 1.
            const int rc = kind.master == Master::Spread ? m_pDB->RewriteSpdContractInfo(b, lineNumber)
                                                         : m_pDB->RewriteCrossCurrContractInfo(b, lineNumber);
            if (!stored(rc)) {
                Log("Error in Updating the  Database of Contract.Program Aborted.");
                ErrorBox("Error in Updating the Database", "ZORT-CO");
                return 0;
            }
            return 1;
        }
        case Master::Security: {
            const int32_t token = ldbmaster::SlotNumber(b, ldbmaster::SecuritySlot(0));
            ldb_security_info current{};
            const int status = m_pDB->GetSecurityByToken(token, &current);
            if (!found(status)) {
                Log("\nError in Positioning.Could not open Security File.Program Aborted.");
                ErrorBox("Error in Positioning in Database", "RazeVuro");
                return 0;
            }
            if (!stored(m_pDB->UpdateSecurityData(token, b, status, m_pLog))) {
                Log("Error in Updating the  Database of Security.Program Aborted.");
                ErrorBox("Error in Updating the Database", "RazeVuro");
                return 0;
            }
            return 1;
        }
    }
    return 0;
}

// Answers 1 when done or when there is no drive or local folder to work on, 2 when the store is
// missing or cannot be opened or read, 3 when a user database does not open and 4 when a
// replacement fails. It stops at the first user that fails; users handled before it keep their new
// portfolios.
int CUploadLDB::DistributeExchangePortfolios() {
    if (CUtility::GetLogDrive(m_nMarket).empty()) return 1;
    if (gPortfolioStore == nullptr || gPortfolioStore->OpenCurrentDatabase() != 0) return 2;
    // The database folder, which holds the user database folders of both markets.
    const std::string folder = CUtility::GetPath(m_nMarket, 4);
    std::vector<ldb_portf_info> exchange;
    // Unread, the exchange's portfolios would be deleted everywhere and replaced by nothing.
    if (gPortfolioStore->ReadAllExchPortfsFull(exchange) != 0) return 2;
    const std::string local = CUtility::ToLocalPath(folder);
    if (local.empty()) return 1;
    std::error_code ec;
    // Names are gathered first and the databases opened afterwards, so the folder is not being
    // walked while the store works inside it.
    std::vector<std::string> users;
    for (std::filesystem::directory_iterator it(local, ec), end; !ec && it != end; it.increment(ec)) {
        // Only real folders named as user databases are opened; nothing else in the folder is
        // taken for one, and no name read here can lead out of it.
        const std::string name = it->path().filename().string();
        if (!IsUserFolderName(name)) continue;
        // symlink_status looks at the entry itself, so a link named "User5" is skipped even when
        // it points to a folder.
        if (std::filesystem::symlink_status(it->path(), ec).type() != std::filesystem::file_type::directory) continue;
        users.push_back(name);
    }
    for (const std::string& name : users) {
        if (gPortfolioStore->OpenUserDatabase((std::filesystem::path(local) / name).string(), name) != 0) return 3;
        const int replaced = gPortfolioStore->ReplaceExchangePortfolios(exchange);
        // Closed before the result is tested, so a failed replacement does not leave the user's
        // database open.
        gPortfolioStore->CloseUserDatabase();
        if (replaced != 0) return 4;
    }
    return 1;
}

// Loads participants, contracts, spreads and cross currency pairs in that order, each attempted
// whatever became of the one before. The answer depends on the first two alone; a failed spread or
// pair file shows just in its missing "uploaded" mark. The counts in `found` are displayed and do
// not decide which files are loaded.
bool RunMasterFileUpload(IUploadProgress& progress, const UPLOAD_FILES_FOUND& found, int16_t market, bool backUp) {
    if (SessionExists()) {
        // The map is shared through the session, so it is cleared under its lock, which is
        // released before the long uploads begin.
        std::lock_guard<std::recursive_mutex> guard(gApp.m_Utility.m_mapLock);
        gApp.m_Utility.m_mapContractToken.Clear();
    }
    bool participants = false, contracts = false;
    {
        // The enclosing block ends this object's life, and so closes the log file, before EnableOk
        // is called.
        CUploadLDB upload(market);
        progress.SetProgressStep(1);
        progress.SetProgressRange(0, 4);
        progress.SetStatusText("Uploading....Please  Wait");
        progress.ShowParticipantFileFound(found.nParticipant);
        progress.ShowContractFileFound(found.nContract);
        progress.ShowSpreadContractFileFound(found.nSpreadContract);
        progress.ShowCrossCurrencyFileFound(found.nCrossCurrency);

        participants = upload.UploadParticipantFile(1) == 1;
        // Stepped whether or not the load succeeded, so four steps bring the bar to the end of its
        // 0 to 4 range.
        progress.StepProgress();
        if (participants) progress.ShowParticipantUploaded();
        contracts = upload.UploadContractFile() == 1;
        progress.StepProgress();
        if (contracts) progress.ShowContractUploaded();
        const bool spreads = upload.UploadSpreadContractFile() == 1;
        progress.StepProgress();
        if (spreads) progress.ShowSpreadContractUploaded();
        const bool crossCurrency = upload.UploadCrossCurrencyContractFile() == 1;
        progress.StepProgress();
        if (crossCurrency) progress.ShowCrossCurrencyUploaded();
        if (backUp && SessionExists()) gApp.m_Utility.CloseAndBackUpCommonDatabase(market);
    }
    progress.EnableOk();
    return participants && contracts;
}

namespace {

// Rows are filled by position, so their values must follow the order of FileKind's members; many
// neighbours share a type, and a swap would compile unnoticed. A null openFailBox, as for spreads
// and pairs, means a file that cannot be opened is logged without a box.
const CUploadLDB::FileKind kKinds[] = {
    {Master::Contract, CUploadLDB::kContractFile, "ZORTCO", ldbmaster::kContractBufferSize,
     "\nCould not open contract.txt file \n", "Unable to Open contract.txt File", false, "ZORT-CO", "Program Aborted",
     "\n Invalid or corrupt contract.txt File ", "Invalid or corrupt contract.txt File", false,
     " file is not for ZORTCO \n", "Invalid or corrupt contract.txt File", false, "ZORT-CO",
     "\nContract Updation Started at on ", "UPDATION OF CONTRACT FILE COMPLETED SUCCESSFULLY. ", true,
     ldbmaster::kContractDeleteFlag, "Invalid Character in Delete flag in Security file ", "ZORT-CO"},
    {Master::Participant, CUploadLDB::kParticipantFile, "ZORTCO", ldbmaster::kParticipantBufferSize,
     "\nCould not open participant file \n", "Unable to Open participant File ", true, "ZortCO", "Program Aborted ",
     "\n Invalid or corrupt participant File ", "Invalid or corrupt CO participant File ", true,
     " file is not for ZORTCO\n", "Invalid or corrupt CO participant File ", true, "ZORT-CO",
     "\n CD Participant Updation Started at on ", "UPDATION OF CD PARTICIPANT FILE COMPLETED SUCCESSFULLY. ", false,
     ldbmaster::kParticipantDeleteFlag, "Invalid Character in Delete flag in Participant file ", "ZORT-CO"},
    {Master::Spread, CUploadLDB::kSpreadContractFile, "ZORTCO", ldbmaster::kSpreadBufferSize,
     "\nCould not open co_spd_contract.txt file \n", nullptr, false, "ZORT-CO", "Program Aborted",
     "\n Invalid or corrupt co_spd_contract.txt File ", "Invalid or corrupt co_spd_contract.txt File", false,
     " file is not for Zort-CO \n", "Invalid or corrupt co_spd_contract.txt File", false, "ZORT-CO",
     "\nSpread Contract Updation Started at on ", "UPDATION OF SPREAD CONTRACT FILE COMPLETED SUCCESSFULLY. ", true,
     ldbmaster::kSpreadDeleteFlag, "Invalid Character in Delete flag in Spread Contract file ", "ZORT-CO"},
    {Master::CrossCurrency, CUploadLDB::kCrossCurrencyFile, "ZORTCO", ldbmaster::kCrossCurrencyBufferSize,
     "\nCould not open cd_crosscurr_contract.txt file \n", nullptr, false, "ZORT-CO", "Program Aborted",
     "\n Invalid or corrupt co_crosscurr_contract.txt File ", "Invalid or corrupt co_crosscurr_contract.txt", false,
     " file is not for Zort-CO  \n", "Invalid or corrupt co_crosscurr_contract.txt File", false, "ZORT-CO",
     "\nCross Currency Contract Updation Started at on ",
     "UPDATION OF CROSS CURRENCY CONTRACT FILE COMPLETED SUCCESSFULLY. ", true, -1, "", "ZORT-CO"},
    {Master::Security, CUploadLDB::kSecurityFile, "RIREDI", ldbmaster::kSecurityBufferSize,
     "\nCould not open security.txt file \n", "Unable to Open security.txt File", false, "RazeVuro",
     "Program Aborted", "\n Invalid or corrupt security.txt File ", "Invalid or corrupt security.txt File", false,
     " file is not for RAZEVURO \n", "Invalid or corrupt security.txt File", false, "RazeVuro",
     "\nSecurity Updation Started at on ", "UPDATION OF SECURITY FILE COMPLETED SUCCESSFULLY. ", false,
     ldbmaster::kSecurityDeleteFlag, "Invalid Character in Delete flag in Security file ", "RAZEVURO"},
};

// Searches by value, so the rows may stand in any order, except that the first also serves as the
// answer for a master with no row. The pointer refers to static data and stays valid for the whole
// run.
const CUploadLDB::FileKind* KindOf(Master m) {
    for (const CUploadLDB::FileKind& k : kKinds)
        if (k.master == m) return &k;
    return &kKinds[0];
}

}  // namespace
