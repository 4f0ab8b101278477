/*
 * Takes the host's master data messages apart and stores their records in the local databases.
 * PrepareRequest starts a download and works out the update times that BuildUpdateRequest packs;
 * OnMessage then sends each message to a parser and a handler. Single records and status lists
 * gather in one write batch on the common database, while work for the user database is queued
 * until that batch is closed. Losses are counted along the way, and Finish marks the download
 * complete only when there were none.
 */
#include "logon/ldbdownload.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/utility.h"
#include "core/wire.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "net/netenvironment.h"
#include "platform/messages.h"
#include "session/appsession.h"

namespace ldbdownload {

namespace {

constexpr int16_t kCommonDb = -1;
constexpr int16_t kUserDb = 1;

int32_t Be32(const uint8_t* msg, size_t at) { return static_cast<int32_t>(ReadBE32(msg + at)); }
int16_t Be16(const uint8_t* msg, size_t at) { return static_cast<int16_t>(ReadBE16(msg + at)); }
// Reads a number already in machine order, such as the header's code at 10 and length at 38 once
// SwapHeader has run. The copy avoids an unaligned access, since message offsets need not be
// aligned.
int16_t Host16(const uint8_t* msg, size_t at) {
    int16_t v;
    std::memcpy(&v, msg + at, sizeof v);
    return v;
}

// A fixed-width wire text into a slot of size width + 1: terminated, trailing blanks cut.
void CopyText(char* slot, const uint8_t* msg, size_t at, size_t width) {
    std::memcpy(slot, msg + at, width);
    slot[width] = '\0';
    CUtility::TrimRight(slot);
}

// The record's character from two flag bits: both set "3", only the first set first, only the
// second set second, neither "0".
char FlagPair(unsigned word, unsigned firstBit, unsigned secondBit, char first, char second) {
    // With bits 0x20 and 0x40 and characters '1' and '2', a word of 0x60 gives '3', 0x20 gives
    // '1', 0x40 gives '2' and 0x00 gives '0'.
    const bool a = (word & firstBit) != 0;
    const bool b = (word & secondBit) != 0;
    return a && b ? '3' : a ? first : b ? second : '0';
}

// Stores the value in machine order at a byte offset, aligned or not. Nothing checks the offset
// against the size of the record, so the caller must keep it in range.
template <typename T>
void Put(uint8_t* rec, size_t at, T v) {
    std::memcpy(rec + at, &v, sizeof v);
}

// Converts a big-endian number of the message copy in place.
void Swap(uint8_t* m, size_t at, size_t width) { std::reverse(m + at, m + at + width); }

// The step through uint16_t keeps lengths above 32,767 positive: 40,000 is held as -25,536 in 16
// signed bits and would otherwise widen to an enormous size_t.
size_t LengthOf(const uint8_t* msg) { return static_cast<size_t>(static_cast<uint16_t>(Host16(msg, 38))); }

}  // namespace

// Must list the same codes as the switch in OnMessage. A wrapped message whose code is missing
// here goes to the owner's OnOtherMessage instead of its handler.
bool IsDownloadCode(int16_t code) {
    switch (code) {
    case kWrapper: case kSecurity: case kParticipant: case kStarted: case kFinished: case kSpread:
    case kStatusList: case kInstrument: case kAssetList: case kIndexMapList: case kSecurityB: case kSpreadB:
        return true;
    default:
        return false;
    }
}

std::array<uint8_t, kRequestLength> BuildUpdateRequest(const UpdateRequest& r) {
    std::array<uint8_t, kRequestLength> m{};
    m[8] = ' ';
    m[9] = ' ';
    // The header's code and length are stored in machine order, whereas the numbers of the body
    // from offset 40 on are written big-endian.
    Put<int16_t>(m.data(), 10, kUpdateRequest);
    Put<int16_t>(m.data(), 38, static_cast<int16_t>(kRequestLength));
    const int32_t times[4] = {r.securityTime, r.participantTime, r.instrumentTime, r.assetTime};
    // The four times fill bytes 40 to 55, the status values 58 to 65 and the extra values 66 to
    // 81; byte 57 stays zero.
    for (size_t i = 0; i < 4; ++i) WriteBE32(m.data() + 40 + 4 * i, static_cast<uint32_t>(times[i]));
    m[56] = r.batchEnded ? 'G' : 'N';
    for (size_t i = 0; i < 4; ++i) WriteBE16(m.data() + 58 + 2 * i, static_cast<uint16_t>(r.status[i]));
    for (size_t i = 0; i < 8; ++i) WriteBE16(m.data() + 66 + 2 * i, static_cast<uint16_t>(r.extra[i]));
    return m;
}

// Drops the outer header and hands back the message behind it, its header in machine order and its
// body still big-endian. The work is done on a copy, so msg is unchanged, and inner is assigned
// only on success.
bool Unwrap(const uint8_t* msg, size_t length, std::vector<uint8_t>* inner, std::string* why) {
    const auto refuse = [&](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    if (msg == nullptr || length < 2u * kHostHeaderLength) return refuse("wrapper too short for a message");
    std::vector<uint8_t> copy(msg + kHostHeaderLength, msg + length);
    // Has to come before the length and the code are read, because both are taken in machine
    // order.
    CUtility::SwapHeader(copy.data());
    const size_t innerLength = LengthOf(copy.data());
    // The lower bound guarantees a whole header, which lets OnMessage read the inner code without
    // a check of its own. Bytes beyond the inner length are tolerated and cut off by the resize.
    if (innerLength < static_cast<size_t>(kHostHeaderLength) || innerLength > copy.size())
        return refuse("inner length " + std::to_string(innerLength) + " outside the wrapper's " +
                      std::to_string(copy.size()) + " bytes");
    if (Host16(copy.data(), 10) == kWrapper) return refuse("a wrapper inside a wrapper");
    copy.resize(innerLength);
    *inner = std::move(copy);
    return true;
}

// Turns the numbers of a copy of the message into machine order, then moves the fields by byte
// offset into the record's layout. When converted is given, the swapped copy stays at its end
// after success; a refused message adds nothing. The offsets into rec mirror ldb_security_info, so
// a change to that struct's layout needs a change here too.
bool ParseSecurity(const uint8_t* msg, size_t length, ldb_security_download* out, std::vector<uint8_t>* converted) {
    if (msg == nullptr || length < kSecurityLength) return false;
    // Converted in place at the end of the caller's buffer, which a download keeps from batch to
    // batch: no allocation per record.
    std::vector<uint8_t> own;
    std::vector<uint8_t>& buffer = converted != nullptr ? *converted : own;
    // An index is kept rather than a pointer, because the insert may move the buffer. Exactly
    // kSecurityLength bytes are added however long the message is, which lets WriteUserPart step
    // through the buffer in equal strides.
    const size_t start = buffer.size();
    buffer.insert(buffer.end(), msg, msg + kSecurityLength);
    uint8_t* m = buffer.data() + start;
    // Each offset may appear once in these lists, since a second swap would undo the first. The
    // flag bytes at 212, 262 and 263 are left out because they are read byte by byte below.
    for (size_t at : {40, 62, 66, 84, 88, 176, 180, 184, 188, 192, 196, 200, 204, 208, 214, 218, 222, 226, 230, 250,
                      264, 294})
        Swap(m, at, 4);
    for (size_t at = 122; at <= 146; at += 4) Swap(m, at, 4);
    for (size_t at : {72, 74, 106, 110, 114, 118, 120}) Swap(m, at, 2);
    Swap(m, 76, 8);
    const uint8_t* c = m;

    // Zero-filled, so bytes that no field below sets have a defined value in the stored record.
    uint8_t rec[sizeof(ldb_security_info)] = {};
    std::memcpy(rec + 0, c + 40, 4);
    std::memcpy(rec + 4, c + 250, 4);
    int32_t token;
    std::memcpy(&token, c + 40, 4);
    CopyText(reinterpret_cast<char*>(rec + 8), c, 44, 6);
    CopyText(reinterpret_cast<char*>(rec + 15), c, 50, 10);
    // Tokens below 1001 get a fixed text in place of the message's two characters; the three bytes
    // copied include the terminator. OnSecurity uses the same boundary for underlyings.
    if (token < 1001)
        std::memcpy(rec + 26, "GS", 3);
    else
        CopyText(reinterpret_cast<char*>(rec + 26), c, 60, 2);
    std::memcpy(rec + 32, c + 62, 4);
    std::memcpy(rec + 36, c + 66, 4);
    CopyText(reinterpret_cast<char*>(rec + 40), c, 70, 2);
    std::memcpy(rec + 44, c + 72, 2);
    std::memcpy(rec + 48, c + 74, 2);
    std::memcpy(rec + 96, c + 76, 8);
    std::memcpy(rec + 108, c + 84, 4);
    std::memcpy(rec + 104, c + 88, 4);
    CopyText(reinterpret_cast<char*>(rec + 176), c, 92, 12);
    // One pass for each market type, four bytes apart on both sides. For k = 3 the flag comes from
    // byte 116 and goes to 64, and the number at 118 goes to 66.
    for (size_t k = 0; k < 4; ++k) {
        rec[52 + 4 * k] = (c[104 + 4 * k] & 0x80) != 0 ? '1' : '0';
        std::memcpy(rec + 54 + 4 * k, c + 106 + 4 * k, 2);
    }
    std::memcpy(rec + 50, c + 120, 2);
    // Seven 4-byte numbers in one block, the same ones the loop from 122 to 146 swapped. The other
    // block copies below likewise rely on each number inside them having been swapped.
    std::memcpy(rec + 68, c + 122, 28);
    CopyText(reinterpret_cast<char*>(rec + 189), c, 150, 25);
    std::memcpy(rec + 112, c + 176, 16);
    std::memcpy(rec + 136, c + 192, 12);
    std::memcpy(rec + 128, c + 204, 8);
    std::memcpy(rec + 148, c + 214, 8);
    std::memcpy(rec + 160, c + 222, 8);
    std::memcpy(rec + 172, c + 230, 4);
    CopyText(reinterpret_cast<char*>(rec + 262), c, 234, 6);
    CopyText(reinterpret_cast<char*>(rec + 251), c, 240, 10);
    std::memcpy(rec + 156, c + 264, 4);
    CopyText(reinterpret_cast<char*>(rec + 219), c, 269, 25);
    std::memcpy(rec + 272, c + 294, 4);
    const unsigned a = c[212];
    // Byte 262 is the low half and 263 the high half, so mask 0x800 tests bit 0x08 of byte 263.
    // With 0x24 in byte 262, rec[215] becomes '1' through 0x04 and rec[217] becomes '2' through
    // 0x20.
    const unsigned b = static_cast<unsigned>(c[262]) | static_cast<unsigned>(c[263]) << 8;
    rec[218] = static_cast<uint8_t>(FlagPair(a, 0x20, 0x40, '1', '2'));
    rec[215] = static_cast<uint8_t>(FlagPair(b, 0x04, 0x08, '1', '2'));
    rec[216] = static_cast<uint8_t>(FlagPair(b, 0x10, 0x80, '1', '2'));
    // The characters are the other way round here: the lower bit gives '2' and the higher one '1'.
    rec[217] = static_cast<uint8_t>(FlagPair(b, 0x20, 0x40, '2', '1'));
    rec[250] = (b & 0x800) != 0 ? 'Y' : 'N';
    rec[245] = (b & 0x01) != 0 ? 'A' : 'E';
    rec[246] = (b & 0x8000) != 0 ? 'Y' : 'N';
    rec[247] = (b & 0x4000) != 0 ? 'Y' : 'N';
    rec[248] = (b & 0x2000) != 0 ? 'Y' : 'N';
    Put<int16_t>(rec, 168, 15);

    std::memcpy(&out->rec, rec, sizeof rec);
    out->lDeleteFlag = c[268] == 'Y' ? 1 : 0;
    return true;
}

// The message is not altered; its number is converted as it is read. The result is built in a
// local and assigned at the end, so a refused message leaves out as it was.
bool ParseParticipant(const uint8_t* msg, size_t length, ldb_participant_download* out) {
    if (msg == nullptr || length < kParticipantLength) return false;
    ldb_participant_download d{};
    d.lKeyMarket = 1;
    CopyText(d.cKeyId, msg, 40, 12);
    CopyText(d.cId, msg, 40, 12);
    CopyText(d.cName, msg, 52, 25);
    d.cStatus = static_cast<char>(msg[77]);
    d.lTime = Be32(msg, 78);
    d.lMarket = 1;
    d.lDeleteFlag = msg[82] == 'Y' ? 1 : 0;
    *out = d;
    return true;
}

// Builds the record by byte offset as ParseSecurity does, but converts each number while reading
// it, so no swapped copy is needed. The offsets depend on the layout of ldb_spdcontract_info.
bool ParseSpread(const uint8_t* msg, size_t length, ldb_spdcontract_download* out) {
    if (msg == nullptr || length < kSpreadLength) return false;
    uint8_t rec[sizeof(ldb_spdcontract_info)] = {};
    Put(rec, 0, Be32(msg, 40));
    Put(rec, 4, Be32(msg, 44));
    CopyText(reinterpret_cast<char*>(rec + 12), msg, 48, 6);
    CopyText(reinterpret_cast<char*>(rec + 19), msg, 54, 10);
    CopyText(reinterpret_cast<char*>(rec + 30), msg, 64, 2);
    Put(rec, 36, Be32(msg, 66));
    Put(rec, 40, Be32(msg, 70));
    CopyText(reinterpret_cast<char*>(rec + 44), msg, 74, 2);
    std::memcpy(rec + 48, msg + 76, 2);
    CopyText(reinterpret_cast<char*>(rec + 50), msg, 78, 6);
    CopyText(reinterpret_cast<char*>(rec + 57), msg, 84, 10);
    CopyText(reinterpret_cast<char*>(rec + 68), msg, 94, 2);
    Put(rec, 72, Be32(msg, 96));
    Put(rec, 76, Be32(msg, 100));
    CopyText(reinterpret_cast<char*>(rec + 80), msg, 104, 2);
    std::memcpy(rec + 84, msg + 106, 2);
    // Five consecutive numbers: message bytes 108 to 127 go to record bytes 88 to 107.
    for (size_t i = 0; i < 5; ++i) Put(rec, 88 + 4 * i, Be32(msg, 108 + 4 * i));
    rec[132] = (msg[128] & 0x80) != 0 ? '1' : '0';
    // The deletion mark is kept twice, as a character inside the record and as the flag beside it,
    // and the two must agree.
    const bool remove = msg[130] == 'Y';
    rec[133] = remove ? 'Y' : 'N';
    std::memcpy(&out->rec, rec, sizeof rec);
    out->lDeleteFlag = remove ? 1 : 0;
    return true;
}

bool ParseInstrument(const uint8_t* msg, size_t length, ldb_instrument_download* out) {
    if (msg == nullptr || length < kInstrumentLength) return false;
    ldb_instrument_download d{};
    d.iCode = Be16(msg, 40);
    d.iCode2 = d.iCode;
    d.lValue = Be32(msg, 74);
    CopyText(d.cName, msg, 42, 6);
    // The description slot keeps 26 characters and their terminator.
    char description[27];
    CopyText(description, msg, 48, 26);
    std::memcpy(d.cDescription, description, sizeof description);
    d.lDeleteFlag = msg[78] == 'Y' ? 1 : 0;
    *out = d;
    return true;
}

namespace {
// The entry count of a list message, or -1 when the message cannot hold that many entries.
int ListCount(const uint8_t* msg, size_t length, size_t entry) {
    if (msg == nullptr || length < kListHead) return -1;
    const int16_t count = Be16(msg, 40);
    // Checked before an entry is read, so the list parsers can index without further tests. A
    // count of 0 is valid and gives an empty list, and bytes after the last entry are ignored.
    if (count < 0 || kListHead + entry * static_cast<size_t>(count) > length) return -1;
    return count;
}
}  // namespace

// A refused message leaves out untouched; an accepted one replaces its contents. The four status
// values follow the token at bytes 4 to 10 of an entry, two bytes each.
bool ParseStatusEntries(const uint8_t* msg, size_t length, std::vector<ldb_eligibility_entry>* out) {
    const int count = ListCount(msg, length, kStatusEntry);
    if (count < 0) return false;
    out->clear();
    for (int i = 0; i < count; ++i) {
        const size_t at = kListHead + kStatusEntry * static_cast<size_t>(i);
        ldb_eligibility_entry e{};
        e.lToken = Be32(msg, at);
        for (size_t k = 0; k < 4; ++k) e.iStatus[k] = Be16(msg, at + 4 + 2 * k);
        out->push_back(e);
    }
    return true;
}

bool ParseAssetEntries(const uint8_t* msg, size_t length, std::vector<AssetEntry>* out) {
    const int count = ListCount(msg, length, kAssetEntry);
    if (count < 0) return false;
    out->clear();
    int32_t logTime;
    // Copied without conversion because it lies in the header, which is already in machine order.
    // Each entry of the list gets this same time.
    std::memcpy(&logTime, msg + 4, sizeof logTime);
    for (int i = 0; i < count; ++i) {
        const size_t at = kListHead + kAssetEntry * static_cast<size_t>(i);
        AssetEntry e;
        e.rec.lLastUpdateTime = logTime;
        CopyText(e.rec.cAssetName, msg, at, 10);
        // Two digits and a terminator; without the terminator strtol could read on past the field.
        // A blank field gives 0.
        char number[3];
        CopyText(number, msg, at + 10, 2);
        e.rec.iAssetValueA = static_cast<int16_t>(std::strtol(number, nullptr, 10));
        e.valueA = Be32(msg, at + 12);
        e.rec.lAssetToken = Be32(msg, at + 16);
        e.rec.lAssetValueB = Be32(msg, at + 20);
        e.valueC = Be16(msg, at + 24);
        // Both values are placed in the record and also kept beside it, because OnAssetList passes
        // them on separately to InitAssetVolIntRateDB.
        e.rec.lVolatility = e.valueA;
        e.rec.lDomesticRate = e.valueC;
        out->push_back(e);
    }
    return true;
}

bool ParseIndexMapEntries(const uint8_t* msg, size_t length, std::vector<ldb_bcastmap_info>* out) {
    const int count = ListCount(msg, length, kIndexMapEntry);
    if (count < 0) return false;
    out->clear();
    for (int i = 0; i < count; ++i) {
        const size_t at = kListHead + kIndexMapEntry * static_cast<size_t>(i);
        ldb_bcastmap_info e{};
        CopyText(e.cDisplayName, msg, at, 26);
        CopyText(e.cBcastName, msg, at + 26, 10);
        e.cChar = static_cast<char>(msg[at + 36]);
        e.lValue = Be32(msg, at + 38);
        out->push_back(e);
    }
    return true;
}

}  // namespace ldbdownload

// ---- writing ----

using namespace ldbdownload;

namespace {
// Asked while the download's batch holds the common database's locks: posts only, so that a
// message another thread sends here waits for the batch instead of running under them.
bool HostDataWaiting() {
    MSG msg;
    // PM_NOREMOVE leaves the message in the queue, so this only looks ahead and the message is
    // still delivered in the usual way.
    return PeekMessage(&msg, nullptr, WM_HOST_DATA, WM_HOST_DATA, PM_NOREMOVE | PM_QS_POSTMESSAGE) != 0;
}
}  // namespace

// Commits a batch still open and writes the queued user part, so the database object must outlive
// this one.
CLdbDownload::~CLdbDownload() { Flush(); }

namespace {
// The four last update times in the order given, the asset time -2 taken as 0.
struct MasterTimes {
    int32_t security = 0, participant = 0, instrument = 0, asset = 0;
};
int32_t AssetTime(CRazeVuroDB* db) {
    const int32_t t = db->GetLastAssetUpdateTime();
    return t == -2 ? 0 : t;
}
}  // namespace

// Begins a new download and gathers what the request must carry. Without a database the request
// holds just the caller's status and extra values. The update times pass through several steps
// whose order matters: read, restored, cleared after an incomplete download, and last the asset
// time cleared for an index refresh.
UpdateRequest CLdbDownload::PrepareRequest(const RequestInputs& in) {
    UpdateRequest r;
    std::copy(std::begin(in.status), std::end(in.status), r.status);
    std::copy(std::begin(in.extra), std::end(in.extra), r.extra);
    Begin();
    if (m_pDB == nullptr) return r;
    // The word of the last download, read before it is set for this one.
    ldb_user_status_info before{};
    const bool lastIncomplete = m_pDB->GetStatusRecordTime(&before, kUserDb) == 0 && before.iReinitialise == 1;
    m_pDB->InitializeUserStatus(kUserDb);
    ldb_user_status_info status{};
    // A stamp that cannot be read says nothing about the trading day: the stored day is kept
    // (the current batch time passed as the stored one), never emptied on a guess.
    const int32_t stamp = m_pDB->GetStatusRecordTime(&status, kUserDb) == 0 ? status.lStamp : in.batchTime;

    MasterTimes t;
    bool full = in.fullDownload;
    if (!full) {
        // The first master that is empty makes the download a full one; the rest stay 0.
        full = (t.security = m_pDB->GetLastSecurityUpdateTime(1)) == 0 ||
               (t.participant = m_pDB->GetLastParticipantUpdateTime(1)) == 0 ||
               (t.instrument = m_pDB->GetLastInstrumentUpdateTime()) == 0 || (t.asset = AssetTime(m_pDB)) == 0;
    }
    if (full) {
        // A full download first tries the restore, unless one has been tried already. The times
        // are read again afterwards because the masters may now hold data, and the request then
        // asks from those times on.
        if (SessionExists() && !gApp.m_bLdbRestoreTried) {
            gApp.m_Utility.RestoreCommonDatabase(1);
            t.participant = m_pDB->GetLastParticipantUpdateTime(1);
            t.security = m_pDB->GetLastSecurityUpdateTime(1);
            t.instrument = m_pDB->GetLastInstrumentUpdateTime();
            t.asset = AssetTime(m_pDB);
        }
    }
    // Comes after the restore so that it also overrides the times just read from the restored
    // database.
    if (lastIncomplete) {
        CUtility::LogApplicationError("Local database download: the last one was not complete; every master is asked for");
        t = MasterTimes{};
    }
    if (in.indexRefresh) t.asset = 0;
    r.securityTime = t.security;
    r.participantTime = t.participant;
    r.instrumentTime = t.instrument;
    r.assetTime = t.asset;
    r.batchEnded = m_pDB->Batch1EndTime(stamp, in.batchTime, kUserDb) != 0;
    return r;
}

CLdbDownload::CLdbDownload(CRazeVuroDB* db) : m_pDB(db), m_nRefusedAtBegin(GetNetEnvironment().RefusedMessages()) {}

void CLdbDownload::Begin() {
    // Runs before the counters are cleared: what it commits or loses belongs to the previous
    // download.
    Flush();
    m_nLost = 0;
    m_nStored = 0;
    m_nBatches = 0;
    // The channel's count runs on across downloads, so the value at the start is kept for Finish
    // to subtract.
    m_nRefusedAtBegin = GetNetEnvironment().RefusedMessages();
}

void CLdbDownload::Lost(const char* what, const std::string& detail) {
    ++m_nLost;
    CUtility::LogApplicationError(std::string("Local database download: ") + what + " not stored (" + detail + ")");
}

void CLdbDownload::CountLost(const std::string& why) { Lost("record", why); }

// Opens the common batch with the first record that needs it; later records join it. If it cannot
// be opened, the record is still written, without a batch, and the next record tries again.
void CLdbDownload::Join() {
    if (m_bBatchOpen || m_pDB == nullptr) return;
    m_bBatchOpen = m_pDB->BeginWriteBatch(kCommonDb) == 0;
    m_nInBatch = 0;
}

// Keeps the batch open while more host data is queued, up to kBatchLimit records, so a burst
// shares one commit and a pause ends it. Handlers also call this for records they do not keep, as
// one of those may be the last of a burst.
void CLdbDownload::AfterRecord() {
    // A function set in m_pMoreWaiting takes the place of the look into the message queue.
    bool (*waiting)() = m_pMoreWaiting ? m_pMoreWaiting : &HostDataWaiting;
    if (m_nInBatch < kBatchLimit && waiting()) return;
    Flush();
}

void CLdbDownload::Flush() {
    if (m_bBatchOpen) {
        m_bBatchOpen = false;
        ++m_nBatches;
        if (m_pDB->EndWriteBatch(kCommonDb) != 0) {
            // Nothing of the batch stays: each of its records is lost.
            m_nLost += m_nInBatch;
            m_nStored -= m_nInBatch;
            CUtility::LogApplicationError("Local database download: a batch of " + std::to_string(m_nInBatch) +
                                          " records could not be committed");
        }
        m_nInBatch = 0;
    }
    // Comes after the common batch has ended, so the two batches are not open together. It also
    // runs when no batch was open, since a security that is not kept still queues its price
    // limits.
    WriteUserPart();
}

// Applies what the security records queued for the user database: tokens to take out of portfolios
// and price limits to update. If the batch cannot be opened, the parts are still written one by
// one.
void CLdbDownload::WriteUserPart() {
    if (m_pDB == nullptr || (m_DeletedTokens.empty() && m_PriceLimitMessages.empty())) return;
    const bool batch = m_pDB->BeginWriteBatch(kUserDb) == 0;
    int failed = 0;
    for (int32_t token : m_DeletedTokens) {
        if (m_pDB->RemoveTokenFromPortfolios(token, kUserDb) != 0) {
            ++failed;
            Lost("portfolio removal", "token " + std::to_string(token));
        }
    }
    for (size_t at = 0; at < m_PriceLimitMessages.size(); at += kSecurityLength) {
        // 1: the contract's limits are not followed, or stay as they were.
        const int rc = m_pDB->UpdtLDBUserPriceLimits(m_PriceLimitMessages.data() + at, kSecurityLength);
        if (rc != 0 && rc != 1) {
            ++failed;
            Lost("price limits", "result " + std::to_string(rc));
        }
    }
    const int parts = static_cast<int>(m_DeletedTokens.size() + m_PriceLimitMessages.size() / kSecurityLength);
    if (batch && m_pDB->EndWriteBatch(kUserDb) != 0 && parts > failed) {
        // Nothing of the batch stays: each part not yet counted is lost too.
        Lost("per-user batch", std::to_string(parts - failed) + " more parts taken back");
        // Lost has already counted one. With 5 parts of which 2 failed earlier, 3 more are lost:
        // one through Lost and two here.
        m_nLost += parts - failed - 1;
    }
    // Emptied after failures too, so a part is not tried again; its entry in the loss count makes
    // Finish refuse the download.
    m_DeletedTokens.clear();
    m_PriceLimitMessages.clear();
}

// Expects the header in machine order and the body big-endian, the form in which Unwrap leaves an
// inner message. Too short a message counts as a loss, while an unknown code returns 0 without
// being counted.
int CLdbDownload::OnMessage(uint8_t* msg, size_t length, ILdbDownloadOwner& owner) {
    if (msg == nullptr || length < static_cast<size_t>(kHostHeaderLength)) {
        Lost("message", "length " + std::to_string(length));
        return 0;
    }
    int16_t code;
    std::memcpy(&code, msg + 10, sizeof code);
    switch (code) {
    case kWrapper: {
        std::vector<uint8_t> inner;
        std::string why;
        if (!Unwrap(msg, length, &inner, &why)) {
            CountLost(why);
            return 1;
        }
        int16_t innerCode;
        std::memcpy(&innerCode, inner.data() + 10, sizeof innerCode);
        // Unwrap never hands back a 7304, so this goes one level deep at most.
        if (IsDownloadCode(innerCode))
            OnMessage(inner.data(), inner.size(), owner);
        else
            owner.OnOtherMessage(inner.data(), inner.size());
        return 1;
    }
    case kSecurity:
    case kSecurityB: return OnSecurity(msg, length);
    case kParticipant: return OnParticipant(msg, length);
    case kStarted:
        owner.OnDownloadStarted();
        return 1;
    // The result is the owner's. Finish is not called from here, so whoever ends the download must
    // call it.
    case kFinished: return owner.OnDownloadFinished();
    case kSpread:
    case kSpreadB: return OnSpread(msg, length);
    case kStatusList: return OnStatusList(msg, length);
    case kInstrument: return OnInstrument(msg, length);
    case kAssetList: return OnAssetList(msg, length, owner.SystemValueE());
    case kIndexMapList: return OnIndexMapList(msg, length);
    default: return 0;
    }
}

int CLdbDownload::OnSecurity(const uint8_t* msg, size_t length) {
    ldb_security_download d{};
    // The swapped message is added to the price limit queue here, before the test below, so it is
    // queued even when the security itself is not kept.
    if (!ParseSecurity(msg, length, &d, &m_PriceLimitMessages)) {
        Lost("security record", "length " + std::to_string(length));
        return 1;
    }
    // An underlying below token 1001 is kept only when its market-type-4 status is 2.
    const bool keep = d.rec.lToken >= 1001 || d.rec.MarketTypes[3].iStatus == 2;
    if (keep && m_pDB != nullptr) {
        Join();
        // Queued rather than done at once, because portfolios are in the user database while the
        // batch now open is on the common one.
        if (d.lDeleteFlag != 0) m_DeletedTokens.push_back(d.rec.lToken);
        const int rc = m_pDB->WriteSecurityRecord(&d);
        if (rc == LDB_NOASSET)
            Lost("security", "token " + std::to_string(d.rec.lToken) + ": its asset " +
                                 std::to_string(d.rec.lAssetToken) + " is not held");
        else if (rc != 0)
            Lost("security", "token " + std::to_string(d.rec.lToken));
        else
            ++m_nStored;
        ++m_nInBatch;
    }
    AfterRecord();
    return 1;
}

int CLdbDownload::OnParticipant(const uint8_t* msg, size_t length) {
    ldb_participant_download d{};
    if (!ParseParticipant(msg, length, &d)) {
        Lost("participant record", "length " + std::to_string(length));
        return 1;
    }
    if (m_pDB != nullptr) {
        Join();
        if (m_pDB->WriteParticipantRecord(&d) != 0)
            Lost("participant", d.cId);
        else
            ++m_nStored;
        ++m_nInBatch;
    }
    AfterRecord();
    return 1;
}

int CLdbDownload::OnSpread(const uint8_t* msg, size_t length) {
    ldb_spdcontract_download d{};
    if (!ParseSpread(msg, length, &d)) {
        Lost("spread-contract record", "length " + std::to_string(length));
        return 1;
    }
    if (m_pDB != nullptr) {
        Join();
        if (m_pDB->WriteSpreadContractRecord(&d) != 0)
            Lost("spread contract", std::to_string(d.rec.lToken1) + "/" + std::to_string(d.rec.lToken2));
        else
            ++m_nStored;
        ++m_nInBatch;
    }
    AfterRecord();
    return 1;
}

int CLdbDownload::OnStatusList(const uint8_t* msg, size_t length) {
    std::vector<ldb_eligibility_entry> entries;
    if (!ParseStatusEntries(msg, length, &entries)) {
        Lost("security status list", "length " + std::to_string(length));
        return 1;
    }
    // An empty list opens no batch, as there is nothing to write.
    if (m_pDB != nullptr && !entries.empty()) {
        Join();
        // Entries are passed one at a time, so that a failure can be logged with its token and the
        // rest still go through.
        for (const ldb_eligibility_entry& e : entries) {
            // A token the master does not hold has no status to change: not a loss.
            const int rc = m_pDB->UpdateSecurityEligibility({e});
            if (rc != 0 && rc != 1) Lost("security status", "token " + std::to_string(e.lToken));
        }
        // The list counts as one record however many entries it has: 30 entries of which 2 fail
        // add 1 here and 2 to the losses.
        ++m_nStored;
        ++m_nInBatch;
    }
    AfterRecord();
    return 1;
}

int CLdbDownload::OnInstrument(const uint8_t* msg, size_t length) {
    ldb_instrument_download d{};
    if (!ParseInstrument(msg, length, &d)) {
        Lost("instrument record", "length " + std::to_string(length));
        return 1;
    }
    // Codes 101 to 200 are not kept.
    if ((d.iCode < 101 || d.iCode > 200) && m_pDB != nullptr) {
        Join();
        if (m_pDB->WriteInstrumentRecord(&d) != 0)
            Lost("instrument", std::to_string(d.iCode));
        else
            ++m_nStored;
        ++m_nInBatch;
    }
    AfterRecord();
    return 1;
}

int CLdbDownload::OnAssetList(const uint8_t* msg, size_t length, int32_t systemValueE) {
    // The asset list writes to both databases, entry by entry: it is written outside a batch.
    Flush();
    std::vector<AssetEntry> entries;
    if (!ParseAssetEntries(msg, length, &entries)) {
        Lost("asset list", "length " + std::to_string(length));
        return 0;
    }
    if (m_pDB == nullptr) return 0;
    for (const AssetEntry& e : entries) {
        // The first failure ends the list and skips the closing rows below. It counts as one loss
        // however many entries remain, which is enough for Finish to refuse the download.
        if (m_pDB->InitialiseAssetDB(e.rec, 0) != 0) {
            Lost("asset", "token " + std::to_string(e.rec.lAssetToken) + " and the entries after it");
            return 0;
        }
        m_pDB->InitAssetVolIntRateDB(e.valueA, e.valueC, 0, '4', e.rec.lAssetToken);
        m_pDB->UpdateSecurityRecord(e.rec.lAssetToken, e.rec.lAssetValueB, e.rec.iAssetValueA);
        ++m_nStored;
    }
    // These rows belong to no single asset and are written with token 0 after the entries, for an
    // empty list as well. Kinds '1', '2' and '5' get zeros and kind '3' carries the system value.
    for (char kind : {'1', '2', '5'}) m_pDB->InitAssetVolIntRateDB(0, 0, 0, kind, 0);
    m_pDB->InitAssetVolIntRateDB(0, 0, systemValueE, '3', 0);
    // A last row with token -1 holds the system value in lForeignRate.
    ldb_asset_info closing{};
    closing.lAssetToken = -1;
    closing.lForeignRate = systemValueE;
    m_pDB->InitialiseAssetDB(closing, 0);
    return 0;
}

int CLdbDownload::OnIndexMapList(const uint8_t* msg, size_t length) {
    Flush();
    std::vector<ldb_bcastmap_info> entries;
    if (!ParseIndexMapEntries(msg, length, &entries)) {
        Lost("index map list", "length " + std::to_string(length));
        return 0;
    }
    if (m_pDB == nullptr) return 0;
    for (const ldb_bcastmap_info& e : entries) {
        if (m_pDB->UpdateBcastMapTable(e) != 0) {
            Lost("index map entry", std::string(e.cDisplayName) + " and the entries after it");
            return 0;
        }
        ++m_nStored;
    }
    // Reached only when each entry was stored; a failed entry returns before it.
    m_pDB->WriteIndexMapRecord();
    return 0;
}

bool CLdbDownload::Finish(int32_t batchTime) {
    // Comes before the losses are judged, since a failing commit or user part adds to them.
    Flush();
    if (m_pDB == nullptr) return false;
    // Messages the channel refused did not reach OnMessage, so they are found by difference: 7 at
    // the start and 9 now means 2 refused. They add one loss together.
    if (const int refused = GetNetEnvironment().RefusedMessages() - m_nRefusedAtBegin; refused > 0)
        Lost("message", std::to_string(refused) + " refused by the channel for their length");
    if (m_nLost > 0) {
        // The status word stays set: the next logon asks for every master again.
        CUtility::LogApplicationError("Local database download lost " + std::to_string(m_nLost) +
                                      " records: it is not stored as complete");
        return false;
    }
    m_pDB->StoreLdbDownloadStatus(batchTime, kUserDb);
    return true;
}
