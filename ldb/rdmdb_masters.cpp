// The master-file side of the security master (10002): converting a parsed contract or security
// line into a record and merging it line by line by the time of the last change; and the
// participant (10003), spread-contract (10018) and cross-currency (10021) masters: their
// converters, per-line writers, look-ups and the emptying before a full reload.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/masterlines.h"
#include "ldb/readlock.h"
#include "ldb/rdmdb.h"
#include "platform/msgbox.h"

namespace {

using ldbmaster::Slot;
using ldbtext::SetField;
using ldbtext::Text;

constexpr int kSecurityType = ldbrec::kSecurity;
constexpr int kParticipantType = ldbrec::kParticipant;
constexpr int kSpreadType = ldbrec::kSpreadContract;
constexpr int kCrossType = ldbrec::kCrossCurrency;
constexpr int kKeySecurityToken = 2064;
constexpr int kKeyParticipant = 3006;
constexpr int kKeyParticipantTime = 3007;
// The spread master is searched in three ways: 18031 by the two tokens, 18034 by leg 1's names and
// the months text, 18033 by names and expiries for lists. Each needs the matching key layout built
// in the look-ups below.
constexpr int kKeySpreadTokens = 18031;
constexpr int kKeySpreadNames = 18034;
constexpr int kKeySpreadCombination = 18033;
constexpr int kKeyCrossCombination = 21017;
// The data files of the spread-contract and cross-currency masters (each holds its keys).
constexpr int16_t kSpreadFile = 18;
// The file number must go with the record type that EmptyCommonFile locks: emptying file 21 under
// the lock of another type would leave readers of this master unprotected.
constexpr int16_t kCrossCurrencyFile = 21;

constexpr const char* kContractCaption = "ZORT-CO";
constexpr const char* kSecurityCaption = "RazeVuro";
constexpr const char* kParticipantCaption = "ZORT-CO";
constexpr const char* kSpreadCaption = "Zort-CO";

// The box waits until the user closes it. The callers here therefore show it only after
// FinishWrite or outside the scope of a read lock; shown earlier, it would hold up other tasks for
// as long as it stays open.
void ErrorBox(const char* text, const char* caption) { MessageBox(nullptr, text, caption, MB_OK | MB_ICONERROR); }

// A null log is allowed and drops the text, so the merge routines need not test for it.
void Log(std::FILE* log, const std::string& text) {
    if (log != nullptr) std::fputs(text.c_str(), log);
}

// Writes at a record offset, as the master tables give them.
template <typename T>
void Put(void* rec, size_t offset, T value) {
    // Copied as bytes, so the offset needs no particular alignment. The width comes from T, which
    // is why the calls spell it out: a Put<int32_t> on a 16-bit field would overwrite its
    // neighbour.
    std::memcpy(static_cast<char*>(rec) + offset, &value, sizeof value);
}
// The size counts the closing zero: with 7, six characters fit, and a longer text is cut. The
// field is cleared first, so a short text leaves no old bytes behind.
void PutText(void* rec, size_t offset, size_t size, const std::string& text) {
    char* p = static_cast<char*>(rec) + offset;
    std::memset(p, 0, size);
    std::memcpy(p, text.data(), std::min(text.size(), size - 1));
}
void PutChar(void* rec, size_t offset, char c) { static_cast<char*>(rec)[offset] = c; }

const Slot& C(int field) { return ldbmaster::ContractSlot(field); }
const Slot& S(int field) { return ldbmaster::SecuritySlot(field); }

int32_t Num(const char* b, const Slot& s) { return ldbmaster::SlotNumber(b, s); }

// Flag pairs of the security file: each column '0' or '1'.
char Coded(char a, char b, const char* table) {
    // Anything but '0' or '1' in either column gives a zero byte rather than a code.
    if ((a != '0' && a != '1') || (b != '0' && b != '1')) return 0;
    // The first column weighs 2 and the second 1: '1','0' reads place 2, which is '2' in "0123"
    // but '1' in "0213".
    return table[(a - '0') * 2 + (b - '0')];
}

std::string RecordName(const ldb_security_info& s) {
    return ldbmaster::RecordName(s.cSymbol, sizeof s.cSymbol, s.cSeries, sizeof s.cSeries);
}

}  // namespace

// ---- security master: converters and per-line merge ----

void CRDMDB::LoadDBObjectContract(ldb_security_info* out, const char* b) {
    m_AppDb.TraceCall("LoadDBObjectContract");
    // A null argument leaves the target untouched; otherwise the record is emptied first, so an
    // offset not written below holds zero and nothing of an earlier line.
    if (out == nullptr || b == nullptr) return;
    *out = ldb_security_info{};
    void* r = out;
    // Read ahead of the rest because the series at offset 26 depends on it.
    const int32_t token = Num(b, C(0));
    Put<int32_t>(r, 0, token);
    Put<int32_t>(r, 4, Num(b, C(1)));
    PutText(r, 8, 7, ldbmaster::SlotTrimmed(b, C(2)));
    PutText(r, 15, 11, ldbmaster::SlotTrimmed(b, Slot{ldbmaster::kContractSymbol, 10, false}));
    // Tokens up to 1000 get the series "GS" whatever the line says; from 1001 on the line's own
    // series is taken.
    PutText(r, 26, 3, token < 1001 ? std::string("GS") : ldbmaster::SlotTrimmed(b, C(4)));
    PutText(r, 29, 3, ldbmaster::SlotTrimmed(b, C(5)));
    Put<int32_t>(r, 32, Num(b, C(6)));
    Put<int32_t>(r, 36, Num(b, C(7)));
    PutText(r, 40, 4, ldbmaster::SlotTrimmed(b, C(8)).substr(0, 3));
    PutChar(r, 43, 0);
    Put<int16_t>(r, 44, static_cast<int16_t>(Num(b, C(10))));
    PutText(r, 46, 2, ldbmaster::SlotText(b, C(11)));
    Put<int16_t>(r, 48, static_cast<int16_t>(Num(b, C(12))));
    Put<int16_t>(r, 50, static_cast<int16_t>(Num(b, C(13))));
    // The columns come in groups of three and the record in groups of four bytes: for i = 1,
    // column 18 gives the character at 56 and column 17 the number at 58.
    const int flagCols[4] = {15, 18, 21, 24};
    const int statusCols[4] = {14, 17, 20, 23};
    for (int i = 0; i < 4; ++i) {
        PutChar(r, 52 + 4 * i, ldbmaster::SlotChar(b, C(flagCols[i])));
        Put<int16_t>(r, 54 + 4 * i, static_cast<int16_t>(Num(b, C(statusCols[i]))));
    }
    Put<int32_t>(r, 68, Num(b, C(26)));
    Put<int32_t>(r, 72, Num(b, C(27)));
    Put<int32_t>(r, 76, Num(b, C(28)));
    Put<int32_t>(r, 80, Num(b, C(29)));
    Put<int32_t>(r, 84, Num(b, C(30)));
    Put<int32_t>(r, 88, Num(b, C(31)));
    Put<int32_t>(r, 92, Num(b, C(32)));
    Put<double>(r, 96, ldbmaster::SlotDecimal(b, C(33)));
    Put<int32_t>(r, 104, ldbmaster::SlotDecimalAsInt32(b, C(34)));
    Put<int32_t>(r, 108, ldbmaster::SlotDecimalAsInt32(b, C(35)));
    // Fourteen numbers in a row: field 36 goes to 112 and field 49 to 164. Field 47, which
    // MergeSecurityLine reads as the line's time, lands at 156, where the security converter puts
    // its own time. The two must stay in the same place for the merge to compare like with like.
    for (int f = 36; f <= 49; ++f) Put<int32_t>(r, 112 + 4 * (f - 36), Num(b, C(f)));
    Put<int16_t>(r, 168, 15);
    Put<int32_t>(r, 172, Num(b, C(51)));
    PutText(r, 176, 13, ldbmaster::SlotText(b, C(52)));
    PutText(r, 189, 26, ldbmaster::SlotWithoutBlanks(b, C(53)));
    for (int f = 54; f <= 57; ++f) PutChar(r, 215 + (f - 54), ldbmaster::SlotChar(b, C(f)));
    PutText(r, 219, 26, ldbmaster::SlotWithoutBlanks(b, C(58)));
    // Fields 59 to 64 go to 245 to 250, except that field 63 is not taken over: offset 249 gets a
    // zero byte.
    for (int f = 59; f <= 64; ++f) PutChar(r, 245 + (f - 59), f == 63 ? '\0' : ldbmaster::SlotChar(b, C(f)));
    PutText(r, 251, 11, ldbmaster::SlotTrimmed(b, C(65)));
    PutText(r, 262, 7, ldbmaster::SlotTrimmed(b, C(66)));
    Put<int32_t>(r, 272, Num(b, C(67)));
    // Field 51 is stored twice, here and at 172, so a change to one must be made to the other.
    Put<int32_t>(r, 276, Num(b, C(51)));
    // A single digit: '2' gives 2, and a blank or any other character gives 0.
    const char precision = ldbmaster::SlotChar(b, C(9));
    Put<int16_t>(r, 280, static_cast<int16_t>(precision >= '0' && precision <= '9' ? precision - '0' : 0));
    PutText(r, 282, 11, ldbmaster::SlotTrimmed(b, Slot{ldbmaster::kContractSymbol, 10, false}));
}

// Fills the same record as the contract converter from a line with other columns. Offsets that a
// security line has nothing for either get a fixed value, such as -1 at 32 and 36, or stay zero,
// such as 80 and 84.
void CRDMDB::LoadDBObjectSecurity(ldb_security_info* out, const char* b) {
    m_AppDb.TraceCall("LoadDBObjectSecurity");
    if (out == nullptr || b == nullptr) return;
    *out = ldb_security_info{};
    void* r = out;
    Put<int32_t>(r, 0, Num(b, S(0)));
    static const char* const kTypes[] = {"EQUITY", "PREFSH", "DEBNTR", "WARRNT", "MISC"};
    const std::string typeText = ldbmaster::SlotTrimmed(b, S(3));
    // An empty column is told apart before its number is used, so it gives "XXXX" and not the type
    // of whatever number a blank would read as. Type 2 gives "DEBNTR"; 7 is out of the table and
    // gives "XXXX".
    const int type = typeText.empty() ? -1 : Num(b, S(3));
    PutText(r, 8, 7, type >= 0 && type <= 4 ? kTypes[type] : "XXXX");
    PutText(r, 15, 11, ldbmaster::SlotTrimmed(b, S(1)));
    PutText(r, 26, 3, ldbmaster::SlotTrimmed(b, S(2)));
    Put<int32_t>(r, 32, -1);
    Put<int32_t>(r, 36, -1);
    PutText(r, 40, 3, "XX");
    PutChar(r, 43, ' ');
    Put<int16_t>(r, 48, static_cast<int16_t>(Num(b, S(5))));
    Put<int16_t>(r, 50, static_cast<int16_t>(Num(b, S(18))));
    const int flagCols[4] = {8, 10, 12, 14};
    const int statusCols[4] = {7, 9, 11, 13};
    for (int i = 0; i < 4; ++i) {
        PutChar(r, 52 + 4 * i, ldbmaster::SlotChar(b, S(flagCols[i])));
        Put<int16_t>(r, 54 + 4 * i, static_cast<int16_t>(Num(b, S(statusCols[i]))));
    }
    Put<int32_t>(r, 68, Num(b, S(19)));
    Put<int32_t>(r, 72, Num(b, S(20)));
    Put<int32_t>(r, 76, Num(b, S(21)));
    Put<int32_t>(r, 88, Num(b, S(15)));
    Put<int32_t>(r, 92, Num(b, S(16)));
    Put<double>(r, 96, ldbmaster::SlotDecimal(b, S(4)));
    Put<int32_t>(r, 104, ldbmaster::SlotDecimalAsInt32(b, S(22)));
    Put<int32_t>(r, 108, ldbmaster::SlotDecimalAsInt32(b, S(33)));
    // Two runs of three: columns 23 to 25 go to 112, 116 and 120, columns 27 to 29 to 124, 128 and
    // 132. Column 26, between them in the line, goes to 144 instead.
    for (int i = 0; i < 3; ++i) {
        Put<int32_t>(r, 112 + 4 * i, Num(b, S(23 + i)));
        Put<int32_t>(r, 124 + 4 * i, Num(b, S(27 + i)));
    }
    Put<int32_t>(r, 144, Num(b, S(26)));
    Put<int32_t>(r, 148, Num(b, S(34)));
    Put<int32_t>(r, 152, Num(b, S(35)));
    Put<int32_t>(r, 156, Num(b, S(43)));
    Put<int16_t>(r, 168, 15);
    PutText(r, 176, 13, ldbmaster::SlotText(b, S(6)));
    PutText(r, 189, 26, ldbmaster::SlotWithoutBlanks(b, S(17)));
    auto ch = [&](int col) { return ldbmaster::SlotChar(b, S(col)); };
    // Here the second column alone gives '1' and the first alone '2'. The next two tables swap
    // those, so the order of the columns and the table must be changed together.
    PutChar(r, 218, Coded(ch(31), ch(32), "0123"));
    PutChar(r, 217, Coded(ch(37), ch(38), "0213"));
    PutChar(r, 215, Coded(ch(41), ch(40), "0213"));
    // With this table both columns set give a zero byte, the same as an unreadable pair; only one
    // set gives '1' for the first and '2' for the second.
    const char c216 = Coded(ch(39), ch(36), "021\0");
    PutChar(r, 216, c216);
    PutText(r, 219, 26, ldbmaster::SlotWithoutBlanks(b, S(42)));
    for (int i = 0; i < 6; ++i) PutChar(r, 245 + i, ' ');
    Put<int32_t>(r, 272, ldbmaster::SlotNumber(b, Slot{ldbmaster::kSecurityTrailer, 10, false}));
}

// The stored record serves only to name the security in the log; what is deleted is found by the
// token. Returns 0 or a negative number, -1 when the write could not begin or finish.
int CRDMDB::DeleteSecurityOfLine(int32_t token, const ldb_security_info& stored, std::FILE* log, bool contract) {
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kSecurityType);
    int16_t flag = 1;
    if (ctx != nullptr) {
        flag = m_AppDb.FindKey(ctx->number, kKeySecurityToken, &token, ctx);
        // DeleteRecord takes no key: it acts on the record FindKey has just found through this
        // context, so the two must stay together within one write.
        if (flag == 0) flag = m_AppDb.DeleteRecord(ctx->number, ctx);
        if (!FinishWrite(ctx, flag == 0)) flag = 1;
    }
    if (flag != 0) {
        ErrorBox(contract ? "Error in Deleting record and updating database" : "Error in deleting security record in Database",
                 contract ? kContractCaption : kSecurityCaption);
        Log(log, "\nError in Deleting Record. Program Aborted. " + RecordName(stored));
        return -flag;
    }
    Log(log, RecordName(stored) + " Deleted from LDB.\n");
    return 0;
}

// Status is what the caller found for the token beforehand: 0 for a record that exists, -1 or -2
// for none. An existing one is deleted, rewritten or left, a missing one is added. 0 means the
// line is dealt with, even if nothing changed; a negative result means it failed.
int CRDMDB::MergeSecurityLine(int32_t token, const char* buffer, int status, std::FILE* log, bool contract) {
    const char deleteFlag = buffer[contract ? ldbmaster::kContractDeleteFlag : ldbmaster::kSecurityDeleteFlag];
    const int32_t lineTime = contract ? Num(buffer, C(47)) : Num(buffer, S(43));
    const char* caption = contract ? kContractCaption : kSecurityCaption;
    // Both kinds of line share the steps below; the converter, the column numbers and the messages
    // are what differ.
    auto convert = [&](ldb_security_info* rec) {
        if (contract)
            LoadDBObjectContract(rec, buffer);
        else
            LoadDBObjectSecurity(rec, buffer);
    };
    if (status == 0) {
        ldb_security_info stored{};
        const int read = ReadSecurityRecord(token, &stored, true);
        // Asked before the times are compared, so a delete line removes the record even when its
        // time is not newer.
        if (deleteFlag == 'Y') {
            if (read == LDB_LOCKFAIL) return LDB_LOCKFAIL;
            // The record is already gone, which is what the line wants, so this is no error.
            if (read != LDB_OK) return 0;
            return DeleteSecurityOfLine(token, stored, log, contract);
        }
        if (read != LDB_OK) {
            ErrorBox(contract ? "Error in reading Contract from database" : "Error in record Security from database",
                     caption);
            const std::string symbol = contract ? ldbmaster::SlotText(buffer, C(3)) : ldbmaster::SlotText(buffer, S(1));
            const std::string series = contract ? ldbmaster::SlotText(buffer, C(4)) : ldbmaster::SlotText(buffer, S(2));
            Log(log, "\nError in Reading from LDB. Program Aborted.Record " + symbol + " " + series);
            return -1;
        }
        // Equal times count as already merged: with a stored time of 500, a line of 500 is skipped
        // and one of 501 rewrites. Running the same file twice therefore changes nothing the
        // second time.
        if (stored.lLastUpdateTime >= lineTime) return 0;
        // The new record starts empty, not from the stored one, so the rewrite replaces the whole
        // record and drops anything the line does not carry.
        ldb_security_info next{};
        convert(&next);
        DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kSecurityType);
        int16_t flag = 1;
        if (ctx != nullptr) {
            // WriteRecord replaces the record found last through this context, so the token is
            // looked up again inside the write; if it has vanished since the read, the write fails
            // instead of hitting another record.
            flag = m_AppDb.FindKey(ctx->number, kKeySecurityToken, &token, ctx);
            if (flag == 0) flag = m_AppDb.WriteRecord(ctx->number, &next, ctx);
            // A write that cannot be finished is a failure even though the record itself was
            // accepted.
            if (!FinishWrite(ctx, flag == 0)) flag = 1;
        }
        if (flag != 0) {
            ErrorBox("Error in Updating Database", caption);
            Log(log, "\nError in Rewriting Record. Program Aborted.Record " + RecordName(next));
            return -flag;
        }
        Log(log, RecordName(next) + " Updated in LDB.\n");
        return 0;
    }
    // Any other status, such as a refused lock in the caller's look-up, leaves the line aside:
    // adding then might make a second record for the token.
    if (status != -1 && status != -2) return 0;
    // Nothing is stored, so a delete line has nothing to do.
    if (deleteFlag == 'Y') return 0;
    ldb_security_info next{};
    convert(&next);
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kSecurityType);
    int16_t flag = 1;
    if (ctx != nullptr) {
        flag = m_AppDb.FillNewRecord(kSecurityType, ctx->number, &next, ctx);
        if (!FinishWrite(ctx, flag == 0)) flag = 1;
    }
    if (flag != 0) {
        ErrorBox("Error in Adding Record in  Database", caption);
        Log(log, "\nError in Adding Record. Program Aborted.\n ");
        Log(log, "\nLast Record Read was " + RecordName(next));
        return -flag;
    }
    Log(log, RecordName(next) + " Added to LDB.\n");
    return 0;
}

// The token must be the one in the line: the stored record is found by the argument, but the
// record written carries the token read from the buffer. The caller passes the status of its
// look-up and keeps ownership of the log.
int CRDMDB::UpdateContractData(int32_t token, const char* buffer, int status, std::FILE* log) {
    m_AppDb.TraceCall("UpdateContractData");
    if (buffer == nullptr) return LDB_ABSENT;
    return MergeSecurityLine(token, buffer, status, log, true);
}

// The same merge as UpdateContractData, with the columns, converter and captions of the security
// file.
int CRDMDB::UpdateSecurityData(int32_t token, const char* buffer, int status, std::FILE* log) {
    m_AppDb.TraceCall("UpdateSecurityData");
    if (buffer == nullptr) return LDB_ABSENT;
    return MergeSecurityLine(token, buffer, status, log, false);
}

// ---- participants ----

namespace {
struct ParticipantKey {
    int32_t lMarket;
    char cId[13];
    char cFiller[3];
};
// Zeroes the whole key, filler included, before filling it, and reads at most 16 bytes of the id,
// so an unterminated field can be passed. A null id makes an empty one.
ParticipantKey MakeParticipantKey(int32_t market, const char* id) {
    ParticipantKey k{};
    k.lMarket = market;
    SetField(k.cId, id == nullptr ? std::string() : std::string(id, strnlen(id, 16)));
    return k;
}
}  // namespace

// Fills only cParticipantStatus of the caller's record. Returns -1 for an unknown participant, not
// LDB_ABSENT, and shows a message when the lock is refused.
int CRDMDB::GetParticpantInfo(int32_t market, const char* code, ldb_participant_info* out) {
    m_AppDb.TraceCall("GetParticpantInfo");
    const ParticipantKey key = MakeParticipantKey(market, code);
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    // Every confirmation of a client's order reads its participant: a participant found is kept
    // for as long as the participant master's stamp stays, i.e. until a write of the master ends
    // in any task (0 while one is open: read then, keep nothing).
    const uint64_t stamp = ctx != nullptr ? m_AppDb.RecordTypeStamp(kParticipantType, ctx) : 0;
    // Built from the key's text, not from the caller's code, so that two spellings giving the same
    // key share one kept entry.
    const std::pair<int32_t, std::string> kept{market, std::string(key.cId, strnlen(key.cId, sizeof key.cId))};
    if (char status = 0; m_KeptParticipants.Find(stamp, kept, &status)) {
        if (out != nullptr) out->cParticipantStatus = status;
        return LDB_OK;
    }
    {
        // The block ends the lock's life before the message below is shown.
        CReadLock lock(m_AppDb, ctx, kParticipantType);
        if (lock.Granted()) {
            ldb_participant_info rec{};
            // An absent participant is not kept, so it is looked up again on each call.
            if (m_AppDb.FindKeyAndRead(ctx->number, kKeyParticipant, &key, &rec, ctx) != 0) return -1;
            if (out != nullptr) out->cParticipantStatus = rec.cParticipantStatus;
            // The stamp was taken before the read. If a write ends in between, the entry is filed
            // under a stamp that has already passed and will not be found under the new one; a
            // stamp taken now could mark an old status as current.
            m_KeptParticipants.Keep(stamp, kept, rec.cParticipantStatus);
            return LDB_OK;
        }
    }
    ErrorBox("Error while locking record in Portfolio Master", "ZORT-CO");
    return LDB_LOCKFAIL;
}

int32_t CRDMDB::GetLastParticipantUpdateTime(int32_t market) {
    m_AppDb.TraceCall("GetLastParticipantUpdateTime");
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kParticipantType);
    if (!lock.Granted()) return 0;
    // The greatest possible time makes the search start behind all of the market's entries in the
    // time key, so for a market with participants the entry just before it is the latest change.
    const int32_t key[2] = {market, INT32_MAX};
    ldb_participant_info rec{};
    if (m_AppDb.FindKeyBeforeAndRead(ctx->number, kKeyParticipantTime, key, &rec, ctx) != 0) return 0;
    return rec.lLastUpdateTime;
}

// Works like MergeSecurityLine: status 0 for a participant that exists, -1 or -2 for a new one,
// any other value ignored.
int CRDMDB::UpdateParticipantData(int16_t market, const char* id, const char* b, int status, std::FILE* log) {
    m_AppDb.TraceCall("UpdateParticipantData");
    if (b == nullptr) return LDB_ABSENT;
    using ldbmaster::ParticipantSlot;
    const char deleteFlag = b[ldbmaster::kParticipantDeleteFlag];
    const std::string idText = ldbmaster::SlotTrimmed(b, ParticipantSlot(0));
    const int32_t lineTime = ldbmaster::SlotNumber(b, Slot{ldbmaster::kParticipantTime, 9, false});
    // The caller's id comes first and the line's is used when it is null. Rewrite and delete
    // search by this key, while an added record takes its code from the line.
    const ParticipantKey key = MakeParticipantKey(market, id != nullptr ? id : idText.c_str());
    // One write for three cases: create adds the record; without it a record rewrites the stored
    // one, and a null record deletes it. Every failure comes back as 1, so the caller reports -1.
    auto write = [&](const ldb_participant_info* rec, bool create) -> int16_t {
        DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, kParticipantType);
        if (ctx == nullptr) return 1;
        int16_t flag;
        if (create) {
            flag = m_AppDb.FillNewRecord(kParticipantType, ctx->number, rec, ctx);
        } else {
            // Positions on the participant for the rewrite or the delete that follows, neither of
            // which takes a key.
            flag = m_AppDb.FindKey(ctx->number, kKeyParticipant, &key, ctx);
            if (flag == 0) flag = rec != nullptr ? m_AppDb.WriteRecord(ctx->number, rec, ctx)
                                                 : m_AppDb.DeleteRecord(ctx->number, ctx);
        }
        return FinishWrite(ctx, flag == 0) ? 0 : 1;
    };

    if (status == -1 || status == -2) {
        if (deleteFlag == 'Y') return 0;
        ldb_participant_info rec{};
        SetField(rec.cParticipantCode, idText);
        std::string name = ldbmaster::SlotWithoutBlanks(b, ParticipantSlot(1));
        SetField(rec.cParticipantName, name);
        rec.cParticipantStatus = deleteFlag == ' ' ? '\0' : ldbmaster::SlotChar(b, ParticipantSlot(2));
        rec.lLastUpdateTime = lineTime;
        // The market is not in the line; it comes from the caller and makes up the first part of
        // the search key.
        rec.lSegmentNumber = market;
        const int16_t flag = write(&rec, true);
        if (flag != 0) {
            ErrorBox("Error in Adding Record in  Database", kParticipantCaption);
            Log(log, "\nError in Adding Record. Program Aborted.\n ");
            Log(log, "\nLast Record Read was " + idText);
            return -flag;
        }
        Log(log, idText + " Added to LDB.\n");
        return 0;
    }
    if (status != 0) return 0;
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    ldb_participant_info stored{};
    int16_t readFlag;
    {
        // The read lock lives only in this block and is gone before write() asks for the same
        // record type for writing.
        CReadLock lock(m_AppDb, ctx, kParticipantType);
        if (!lock.Granted()) {
            if (deleteFlag == 'Y') {
                ErrorBox("Error in locking participant record for deletion", kParticipantCaption);
                return 0;
            }
            // A refused lock is treated as a failed read from here on and ends in the error
            // message below.
            readFlag = 1;
        } else {
            readFlag = m_AppDb.FindKeyAndRead(ctx->number, kKeyParticipant, &key, &stored, ctx);
        }
    }
    if (deleteFlag == 'Y') {
        // Unlike a delete in the security master, one whose participant cannot be found is
        // reported as an error.
        const int16_t flag = readFlag != 0 ? readFlag : write(nullptr, false);
        if (flag != 0) {
            ErrorBox("Error in deleting participant record", kParticipantCaption);
            Log(log, "\nError in Deleting Record. Program Aborted. " + idText);
            return -flag;
        }
        Log(log, idText + " Deleted from LDB.\n");
        return 0;
    }
    if (readFlag != 0) {
        ErrorBox("Error in Reading Database", kParticipantCaption);
        Log(log, "\nError in Reading from LDB. Program Aborted.Record " + ldbmaster::SlotText(b, ParticipantSlot(0)));
        return -readFlag;
    }
    // An equal time means the line is already in the record, so only a newer one is written.
    if (stored.lLastUpdateTime >= lineTime) return 0;
    // The stored record is changed in place, so the code, the market and whatever else the line
    // does not carry stay as they were.
    SetField(stored.cParticipantName, ldbmaster::SlotText(b, ParticipantSlot(1)));
    stored.cParticipantStatus = ldbmaster::SlotChar(b, ParticipantSlot(2));
    stored.lLastUpdateTime = lineTime;
    const int16_t flag = write(&stored, false);
    if (flag != 0) {
        ErrorBox("Error in Updating Participant Record", kParticipantCaption);
        Log(log, "\nError in Rewriting Record. Program Aborted.Record " + idText);
        return -flag;
    }
    Log(log, idText + " Updated in LDB.\n");
    return 0;
}

// ---- spread contracts ----

void CRDMDB::LoadDBObjectContract(ldb_spdcontract_info* out, const char* b) {
    m_AppDb.TraceCall("LoadDBObjectContract");
    if (out == nullptr || b == nullptr) return;
    using ldbmaster::SpreadSlot;
    *out = ldb_spdcontract_info{};
    auto txt = [&](int f) { return ldbmaster::SlotTrimmed(b, SpreadSlot(f)); };
    auto num = [&](int f) { return ldbmaster::SlotNumber(b, SpreadSlot(f)); };
    // The record was emptied above, and the slot numbers follow the line's order: 2 to 8 describe
    // leg 1 and 9 to 15 leg 2, in the same sequence.
    out->lToken1 = num(0);
    out->lToken2 = num(1);
    SetField(out->cLeg1InstrumentName, txt(2));
    SetField(out->cLeg1Symbol, txt(3));
    SetField(out->cLeg1Series, txt(4));
    out->lLeg1ExpiryDate = num(5);
    out->lLeg1StrikePrice = num(6);
    SetField(out->cLeg1OptionType, txt(7));
    out->iLeg1CALevel = static_cast<int16_t>(num(8));
    SetField(out->cLeg2InstrumentName, txt(9));
    SetField(out->cLeg2Symbol, txt(10));
    SetField(out->cLeg2Series, txt(11));
    out->lLeg2ExpiryDate = num(12);
    out->lLeg2StrikePrice = num(13);
    SetField(out->cLeg2OptionType, txt(14));
    out->iLeg2CALevel = static_cast<int16_t>(num(15));
    // Slots 16 to 20 belong to the spread as a whole; 21 to 23 then go to leg 1 and 24 to 26 to
    // leg 2.
    for (int i = 0; i < 5; ++i) out->lValues[i] = num(16 + i);
    out->lLeg1Values[0] = num(21);
    out->lLeg1Values[1] = num(22);
    out->lLeg1Values[2] = num(23);
    out->lLeg2Values[0] = num(24);
    out->lLeg2Values[1] = num(25);
    out->lLeg2Values[2] = num(26);
    out->cMarketType1Flag = ldbmaster::SlotChar(b, SpreadSlot(27));
    out->cDeleteFlag = b[ldbmaster::kSpreadDeleteFlag];
    // Not in the line but worked out from both expiries, so it has to come after they are set.
    // GetSpdContractInfo by names searches with such a months text.
    SetField(out->cMonthsText, CUtility::GetSpreadMonthsText(out->lLeg1ExpiryDate, out->lLeg2ExpiryDate));
}

// The two legs are read alike but hold no series, so leg 2 starts at slot 7 here and not at 9 as
// in the spread line.
void CRDMDB::LoadDBObjectCrossCurrContract(ldb_crosscurrency_info* out, const char* b) {
    m_AppDb.TraceCall("LoadDBObjectCrossCurrContract");
    if (out == nullptr || b == nullptr) return;
    using ldbmaster::CrossCurrencySlot;
    *out = ldb_crosscurrency_info{};
    auto txt = [&](int f) { return ldbmaster::SlotTrimmed(b, CrossCurrencySlot(f)); };
    auto num = [&](int f) { return ldbmaster::SlotNumber(b, CrossCurrencySlot(f)); };
    out->lLeg1Token = num(0);
    out->lLeg2Token = num(1);
    SetField(out->cLeg1InstrumentName, txt(2));
    SetField(out->cLeg1Symbol, txt(3));
    out->lLeg1ExpiryDate = num(4);
    out->lLeg1StrikePrice = num(5);
    SetField(out->cLeg1OptionType, txt(6));
    SetField(out->cLeg2InstrumentName, txt(7));
    SetField(out->cLeg2Symbol, txt(8));
    out->lLeg2ExpiryDate = num(9);
    out->lLeg2StrikePrice = num(10);
    SetField(out->cLeg2OptionType, txt(11));
    SetField(out->cMonthsText, CUtility::GetSpreadMonthsText(out->lLeg1ExpiryDate, out->lLeg2ExpiryDate));
    // Taken from 10 characters at the line's trailer, past the numbered slots.
    // GetCrossCurrencyCombinations matches the caller's symbol against this text, not against leg
    // 1's symbol.
    SetField(out->cDescription, ldbmaster::SlotTrimmed(b, Slot{ldbmaster::kCrossCurrencyTrailer, 10, false}));
}

// The record comes as a bare pointer, so its structure must be the one of the record type given;
// nothing here checks it. Returns 0, or a negative number after the message has been shown, and
// writes no log.
int CRDMDB::AddMasterRecordShowingFailure(int rectype, const void* rec) {
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, rectype);
    int16_t flag = 1;
    if (ctx != nullptr) {
        flag = m_AppDb.FillNewRecord(rectype, ctx->number, rec, ctx);
        if (!FinishWrite(ctx, flag == 0)) flag = 1;
    }
    if (flag == 0) return 0;
    ErrorBox("Error in Adding Record in  Database", kSpreadCaption);
    return -flag;
}

// Adds without looking for an existing spread, which suits a file that InitialiseSpdContractInfo
// has just emptied. For a file with records, UpdateContractData uses the status to avoid adding
// one twice.
int CRDMDB::RewriteSpdContractInfo(const char* buffer, int /*lineNumber*/) {
    m_AppDb.TraceCall("RewriteSpdContractInfo");
    if (buffer == nullptr) return LDB_ABSENT;
    // In a full load a deleted spread is simply not added. The cross-currency line has no such
    // test.
    if (buffer[ldbmaster::kSpreadDeleteFlag] == 'Y') return 0;
    ldb_spdcontract_info rec{};
    LoadDBObjectContract(&rec, buffer);
    return AddMasterRecordShowingFailure(kSpreadType, &rec);
}

int CRDMDB::RewriteCrossCurrContractInfo(const char* buffer, int /*lineNumber*/) {
    m_AppDb.TraceCall("RewriteCrossCurrContractInfo");
    if (buffer == nullptr) return LDB_ABSENT;
    ldb_crosscurrency_info rec{};
    LoadDBObjectCrossCurrContract(&rec, buffer);
    return AddMasterRecordShowingFailure(kCrossType, &rec);
}

// Acts in two cases only: a stored spread (status 0) whose line says delete, and a missing one (-1
// or -2) whose line does not. A stored spread with an ordinary line stays unchanged, as no times
// are compared here.
int CRDMDB::UpdateContractData(const char* buffer, int status) {
    m_AppDb.TraceCall("UpdateContractData");
    if (buffer == nullptr) return LDB_ABSENT;
    using ldbmaster::SpreadSlot;
    const int32_t tokens[2] = {ldbmaster::SlotNumber(buffer, SpreadSlot(0)), ldbmaster::SlotNumber(buffer, SpreadSlot(1))};
    const bool remove = buffer[ldbmaster::kSpreadDeleteFlag] == 'Y';
    if (status == 0 && remove) {
        DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
        {
            // The read lock ends with this block, before the write begins. A spread already gone
            // returns 0 and shows no message.
            CReadLock lock(m_AppDb, ctx, kSpreadType);
            if (!lock.Granted()) return LDB_LOCKFAIL;
            ldb_spdcontract_info stored{};
            if (m_AppDb.FindKeyAndRead(ctx->number, kKeySpreadTokens, tokens, &stored, ctx) != 0) return 0;
        }
        DB_CONTEXT* w = BeginWriteLocked(LDB_COMMON, kSpreadType);
        int16_t flag = 1;
        if (w != nullptr) {
            // Found again through the writing context, because DeleteRecord removes the record
            // this search stops at.
            flag = m_AppDb.FindKey(w->number, kKeySpreadTokens, tokens, w);
            if (flag == 0) flag = m_AppDb.DeleteRecord(w->number, w);
            if (!FinishWrite(w, flag == 0)) flag = 1;
        }
        if (flag != 0) {
            ErrorBox("Error in Deleting record and updating database", kSpreadCaption);
            return -flag;
        }
        return 0;
    }
    if ((status == -1 || status == -2) && !remove) {
        ldb_spdcontract_info rec{};
        LoadDBObjectContract(&rec, buffer);
        return AddMasterRecordShowingFailure(kSpreadType, &rec);
    }
    return 0;
}

int CRDMDB::InitialiseSpdContractInfo() {
    m_AppDb.TraceCall("InitialiseSpdContractInfo");
    return EmptyCommonFile(kSpreadType, kSpreadFile);
}

int CRDMDB::InitCrossCurrencyContractInfo() {
    m_AppDb.TraceCall("InitCrossCurrencyContractInfo");
    return EmptyCommonFile(kCrossType, kCrossCurrencyFile);
}

// Empties the whole file within one write of its record type. LDB_LOCKFAIL means the write never
// began; a failure while emptying or finishing comes back as LDB_ABSENT.
int CRDMDB::EmptyCommonFile(int rectype, int16_t file) {
    DB_CONTEXT* ctx = BeginWriteLocked(LDB_COMMON, rectype);
    if (ctx == nullptr) return LDB_LOCKFAIL;
    const int16_t flag = m_AppDb.InitializeFile(file, ctx->number, ctx);
    return FinishWrite(ctx, flag == 0) ? LDB_OK : LDB_ABSENT;
}

int CRDMDB::GetSpdContractInfo(const char* instrument, const char* symbol, const char* months,
                               ldb_spdcontract_info* out) {
    m_AppDb.TraceCall("GetSpdContractInfo");
    // Character arrays only, 7 + 11 + 16 = 34 bytes, so the compiler adds no padding between them.
    struct {
        char instrument[7];
        char symbol[11];
        char months[16];
    } key{};
    SetField(key.instrument, instrument);
    SetField(key.symbol, symbol);
    SetField(key.months, months);
    ldb_spdcontract_info rec{};
    const int rc = ReadByKey(LDB_COMMON, kSpreadType, kKeySpreadNames, &key, &rec);
    // Absence is told as -1 here, one of the two statuses on which UpdateContractData adds a
    // spread; a refused lock keeps its own code.
    if (rc == LDB_ABSENT) return -1;
    if (rc == LDB_OK && out != nullptr) *out = rec;
    return rc;
}

int CRDMDB::GetSpdContractInfo(int32_t token1, int32_t token2, ldb_spdcontract_info* out) {
    m_AppDb.TraceCall("GetSpdContractInfo");
    // The order of the legs is part of the key: the same two tokens the other way round are
    // another spread.
    const int32_t key[2] = {token1, token2};
    ldb_spdcontract_info rec{};
    const int rc = ReadByKey(LDB_COMMON, kSpreadType, kKeySpreadTokens, key, &rec);
    if (rc == LDB_ABSENT) return -1;
    if (rc == LDB_OK && out != nullptr) *out = rec;
    return rc;
}

namespace {
// An empty given text matches every field. "USDINR" matches "USD", but "US" does not, being
// shorter than what is asked for.
bool Prefix(const std::string& field, const std::string& given) { return field.compare(0, given.size(), given) == 0; }
}  // namespace

// Appends copies of the spreads that fit; instrument and symbols match by their beginnings, and
// null or empty means any. LDB_OK can come with nothing added: LDB_ABSENT is returned only when no
// entry lies at or after the key.
int CRDMDB::GetSpreadCombinations(const char* instrument, const char* symbol, const char* symbol2, int32_t expiry1,
                                  int32_t expiry2, LdbSpreadContractList& out) {
    m_AppDb.TraceCall("GetSpreadCombinations");
    const std::string instr = instrument ? instrument : "", sym = symbol ? symbol : "", sym2 = symbol2 ? symbol2 : "";
    struct {
        char instrument[7];
        char symbol[11];
        char symbol2[11];
        char filler[3];
        // Left at zero: the expiries asked for are not part of the starting point but are tested
        // on each entry.
        int32_t e1, e2;
    } key{};
    SetField(key.instrument, instr);
    SetField(key.symbol, sym);
    SetField(key.symbol2, sym2);
    // 0 and -1 both mean any expiry, each leg by itself: expiry1 = 0 with a date in expiry2
    // filters on leg 2 alone.
    const int32_t want1 = expiry1 == 0 ? -1 : expiry1, want2 = expiry2 == 0 ? -1 : expiry2;
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kSpreadType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_spdcontract_info rec{};
    int16_t flag = m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeySpreadCombination, &key, &rec, ctx);
    if (flag != 0) return LDB_ABSENT;
    // The leg 1 symbol ends the walk at the first entry that does not begin with it, while the
    // tests inside only pass over an entry and go on.
    for (; flag == 0 && Prefix(Text(rec.cLeg1Symbol), sym);
         flag = m_AppDb.ReadNextKey(ctx->number, kKeySpreadCombination, &rec, ctx)) {
        if (!Prefix(Text(rec.cLeg1InstrumentName), instr) || !Prefix(Text(rec.cLeg2Symbol), sym2)) continue;
        if ((want1 != -1 && rec.lLeg1ExpiryDate != want1) || (want2 != -1 && rec.lLeg2ExpiryDate != want2)) continue;
        out.push_back(std::make_unique<ldb_spdcontract_info>(rec));
    }
    return LDB_OK;
}

// Follows GetSpreadCombinations, but with one symbol, and gives partly filled copies.
int CRDMDB::GetCrossCurrencyCombinations(const char* instrument, const char* symbol, int32_t expiry1, int32_t expiry2,
                                         LdbCrossCurrencyList& out) {
    m_AppDb.TraceCall("GetCrossCurrencyCombinations");
    const std::string instr = instrument ? instrument : "", sym = symbol ? symbol : "";
    struct {
        char instrument[7];
        char symbol[11];
        char filler[2];
        int32_t e1, e2;
    } key{};
    SetField(key.instrument, instr);
    SetField(key.symbol, sym);
    const int32_t want1 = expiry1 == 0 ? -1 : expiry1, want2 = expiry2 == 0 ? -1 : expiry2;
    DB_CONTEXT* ctx = GetDBContext(LDB_COMMON);
    CReadLock lock(m_AppDb, ctx, kCrossType);
    if (!lock.Granted()) return LDB_LOCKFAIL;
    ldb_crosscurrency_info rec{};
    int16_t flag = m_AppDb.FindKeyOrNextAndRead(ctx->number, kKeyCrossCombination, &key, &rec, ctx);
    if (flag != 0) return LDB_ABSENT;
    // The walk goes by the leg 1 key yet is ended by the description text, so it relies on the two
    // beginning alike.
    for (; flag == 0 && Prefix(Text(rec.cDescription), sym);
         flag = m_AppDb.ReadNextKey(ctx->number, kKeyCrossCombination, &rec, ctx)) {
        if (!Prefix(Text(rec.cLeg1InstrumentName), instr)) continue;
        if ((want1 != -1 && rec.lLeg1ExpiryDate != want1) || (want2 != -1 && rec.lLeg2ExpiryDate != want2)) continue;
        // Starts from a zeroed record and takes over selected members. Strike prices and option
        // types of both legs are not among them and read as zero in the list; the stored record
        // has them.
        auto e = std::make_unique<ldb_crosscurrency_info>();
        e->lLeg1Token = rec.lLeg1Token;
        e->lLeg2Token = rec.lLeg2Token;
        std::memcpy(e->cFiller1, rec.cFiller1, sizeof e->cFiller1);
        std::memcpy(e->cLeg1InstrumentName, rec.cLeg1InstrumentName, sizeof e->cLeg1InstrumentName);
        std::memcpy(e->cLeg1Symbol, rec.cLeg1Symbol, sizeof e->cLeg1Symbol);
        e->lLeg1ExpiryDate = rec.lLeg1ExpiryDate;
        std::memcpy(e->cLeg2InstrumentName, rec.cLeg2InstrumentName, sizeof e->cLeg2InstrumentName);
        std::memcpy(e->cLeg2Symbol, rec.cLeg2Symbol, sizeof e->cLeg2Symbol);
        e->lLeg2ExpiryDate = rec.lLeg2ExpiryDate;
        std::memcpy(e->cMonthsText, rec.cMonthsText, sizeof e->cMonthsText);
        std::memcpy(e->cDescription, rec.cDescription, sizeof e->cDescription);
        out.push_back(std::move(e));
    }
    return LDB_OK;
}
