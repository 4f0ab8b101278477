// Message-area records (10000 of a market's individual database): the stores, the queries of the
// message windows, and the host sequence numbers and times read back from them.
#include <cstdlib>
#include <cstring>

#include "ldb/rdmdb.h"
#include "ldb/readlock.h"
#include "platform/messages.h"
#include "session/appsession.h"

namespace {
constexpr int kMessageType = ldbrec::kMessage;
// A search value must have the layout of the key it is used with: one int32_t for the time key,
// two int32_t with the high half first for the download key, a StreamKey for the stream key.
constexpr int kKeyTime = 24;
constexpr int kKeyDownload = 27;
constexpr int kKeyStream = 29;
constexpr int kKeyIntSeq = 21003;
constexpr int kFullMessageWindow = 10;
constexpr int kMessageServerWindow = 19;

// Eight 0xFF bytes in lSequence mark a message that carries no host number. The same bytes serve
// GetLastSeqNo as the highest possible search value.
const uint8_t kNoSequence[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Compares both halves at once, so a number with only one half all 0xFF still counts as present.
bool HasSequence(const MESSAGE_AREA_RECORD& rec) { return std::memcmp(rec.lSequence, kNoSequence, 8) != 0; }

// Flag set at logon when the host announced message streams: walk in download order.
int WalkKey() { return GetAppSession().m_nMessageDownload ? kKeyDownload : kKeyTime; }

// The stored count bounds the loops over cLines, so it is clamped to 0..4 before use: -1 gives 0
// and 7 gives 4.
int LineCount(const MESSAGE_AREA_RECORD& rec) {
    return rec.iLineCount < 0 ? 0 : rec.iLineCount > 4 ? 4 : rec.iLineCount;
}

// A text that fills its whole buffer has no terminating zero, hence strnlen with the buffer size.
// The index is not checked; callers keep it below LineCount.
std::string Line(const MESSAGE_AREA_RECORD& rec, int i) {
    return std::string(rec.cLines[i], strnlen(rec.cLines[i], sizeof rec.cLines[i]));
}

// Key 29's value: stream, two padding bytes (zero), the eight sequence bytes.
struct StreamKey {
    int16_t iStream;
    char cPad[2];
    uint8_t Sequence[8];
};
// The struct is handed to the database as raw key bytes, so its size must stay 2 + 2 + 8 = 12 with
// no padding added by the compiler.
static_assert(sizeof(StreamKey) == 12);
}  // namespace

int CRDMDB::AddMessageRecord(const MESSAGE_AREA_RECORD* rec, int16_t market) {
    m_AppDb.TraceCall("AddMessageRecord");
    return AppendMessageRecord(rec, market, 1);
}

// Returns 0 on success. With ownTransaction 0 the record is stored without beginning or finishing
// a transaction here, and the result is FillNewRecord's own flag; otherwise the store is wrapped
// in a write-locked transaction and any failure gives 1.
int CRDMDB::AppendMessageRecord(const MESSAGE_AREA_RECORD* rec, int16_t market, int ownTransaction) {
    m_AppDb.TraceCall("AppendMessageRecord");
    if (rec == nullptr) return 1;
    // The market argument overrides the record's iMarketIndex; working on a copy leaves the
    // caller's record unchanged.
    MESSAGE_AREA_RECORD copy = *rec;
    copy.iMarketIndex = market;
    DB_CONTEXT* ctx = GetDBContext(market);
    if (!ownTransaction) return m_AppDb.FillNewRecord(kMessageType, ctx->number, &copy, ctx);
    ctx = BeginWriteLocked(market, kMessageType);
    if (ctx == nullptr) return 1;
    const int16_t flag = m_AppDb.FillNewRecord(kMessageType, ctx->number, &copy, ctx);
    // FinishWrite must run after a failed store too, and is told the outcome. The result is 0 only
    // if it reports success.
    return FinishWrite(ctx, flag == 0) ? 0 : 1;
}

namespace {
// Positions on the key, then tries one step forward. With times 100 and 200 stored, key 100 gives
// 1 and key 200 gives 0; a key that is not found also gives 0. The caller must already hold the
// read lock.
template <typename Db>
int FollowingRecordExists(Db& app, DB_CONTEXT* ctx, int field, const void* key) {
    MESSAGE_AREA_RECORD rec{};
    if (app.FindKeyAndRead(ctx->number, field, key, &rec, ctx) != 0) return 0;
    return app.ReadNextKey(ctx->number, field, &rec, ctx) == 0 ? 1 : 0;
}
}  // namespace

// A refused lock gives 0, the same answer as no newer message.
int CRDMDB::AnyNewMessage(int32_t messageTime, int16_t market) {
    m_AppDb.TraceCall("AnyNewMessage");
    DB_CONTEXT* ctx = GetDBContext(market);
    CReadLock lock(m_AppDb, ctx, kMessageType);
    if (!lock.Granted()) return 0;
    return FollowingRecordExists(m_AppDb, ctx, kKeyTime, &messageTime);
}

int CRDMDB::AnyNewMessage(int32_t sequenceLow, int32_t sequenceHigh, int16_t market) {
    m_AppDb.TraceCall("AnyNewMessage");
    DB_CONTEXT* ctx = GetDBContext(market);
    CReadLock lock(m_AppDb, ctx, kMessageType);
    if (!lock.Granted()) return 0;
    // The high half comes first in the download key, the reverse of the parameter order and of
    // lSequence, where index 0 is the low half.
    const int32_t key[2] = {sequenceHigh, sequenceLow};
    return FollowingRecordExists(m_AppDb, ctx, kKeyDownload, key);
}

// Appends to whatever lines already holds and returns the number of lines added, not of messages.
// A transaction that cannot be started gives 0.
int CRDMDB::GetAllFilteredMsgLines(std::vector<std::string>& lines, int16_t market) {
    m_AppDb.TraceCall("GetAllFilteredMsgLines");
    auto* filter = dynamic_cast<IOffLineMessageFilter*>(GetAppSession().GetWindow(kFullMessageWindow, 0));
    DB_CONTEXT* ctx = BeginWriteLocked(market, kMessageType);
    if (ctx == nullptr) return 0;
    const int field = WalkKey();
    int count = 0;
    MESSAGE_AREA_RECORD rec{};
    int16_t flag = m_AppDb.FindFirstKeyAndRead(ctx->number, field, &rec, ctx);
    for (; flag == 0; flag = m_AppDb.ReadNextKey(ctx->number, field, &rec, ctx)) {
        // No filter set: every message passes.
        if (filter != nullptr && !filter->IsMessageAccepted(rec)) continue;
        for (int i = 0; i < LineCount(rec); ++i) {
            lines.push_back(Line(rec, i));
            ++count;
        }
    }
    // The walk runs inside the transaction begun above, so an early return added to the loop would
    // have to end it as well.
    m_AppDb.EndTransaction(ctx);
    return count;
}

// Walks from the newest message back, sorting lines into the two panes until both hold maxLines or
// the records run out. Both vectors therefore end up newest line first. The result is the flag of
// the last read, nonzero once no older record was found; a refused lock gives 0.
int CRDMDB::GetLastMessageLines(std::vector<std::string>& refused, std::vector<std::string>& accepted, int maxLines,
                                int16_t market) {
    m_AppDb.TraceCall("GetLastMessageLines");
    auto* filter = dynamic_cast<IOnLineMessageFilter*>(GetAppSession().GetWindow(kMessageServerWindow, 0));
    DB_CONTEXT* ctx = GetDBContext(market);
    CReadLock lock(m_AppDb, ctx, kMessageType);
    if (!lock.Granted()) return 0;
    // A negative maxLines cast straight to size_t would become a huge limit, so it is turned into
    // 0.
    const size_t limit = maxLines < 0 ? 0 : static_cast<size_t>(maxLines);
    const int field = WalkKey();
    MESSAGE_AREA_RECORD rec{};
    int16_t flag = m_AppDb.FindLastKeyAndRead(ctx->number, field, &rec, ctx);
    while (flag == 0 && (refused.size() < limit || accepted.size() < limit)) {
        const bool ok = filter == nullptr || filter->IsCategoryEnabled(rec, rec.iMarketIndex);
        std::vector<std::string>& pane = ok ? accepted : refused;
        // Lines go in from last to first to match the backward walk, and a message may be cut at
        // the limit: with a limit of 5 and 4 lines present, a 3-line message adds only its last
        // line. A full pane takes nothing more while the other is still filling.
        for (int i = LineCount(rec) - 1; i >= 0 && pane.size() < limit; --i) pane.push_back(Line(rec, i));
        flag = m_AppDb.ReadPrevKey(ctx->number, field, &rec, ctx);
    }
    return flag;
}

// ---- sequence numbers and times ----

int CRDMDB::GetLastSeqNo(uint8_t* seq, int16_t stream, int16_t index) {
    m_AppDb.TraceCall("GetLastSeqNo");
    DB_CONTEXT* ctx = GetDBContext(index);
    const int16_t lockFlag = m_AppDb.LockRecordType(kMessageType, ctx->number, "r", ctx);
    if (lockFlag != 0) return lockFlag;
    StreamKey key{};
    key.iStream = stream;
    std::memcpy(key.Sequence, kNoSequence, 8);
    MESSAGE_AREA_RECORD rec{};
    // The stream's last message (all-0xFF numbers sort last within the stream).
    int16_t flag = m_AppDb.FindKeyOrPrevAndRead(ctx->number, kKeyStream, &key, &rec, ctx);
    // If the stream has no messages, the search lands on an earlier key: asking for stream 3 when
    // only 2 and 5 exist finds stream 2, and the stream test ends the walk. Messages without a
    // number sort last within the stream, so they are stepped over to reach the highest real one.
    for (; flag == 0; flag = m_AppDb.ReadPrevKey(ctx->number, kKeyStream, &rec, ctx)) {
        if (rec.iMarketIndex != index) continue;
        if (rec.iStream != stream) break;
        if (!HasSequence(rec)) continue;
        if (seq != nullptr) std::memcpy(seq, rec.lSequence, 8);
        break;
    }
    // Both the found and the not-found path leave the loop by falling through to here, which
    // releases the lock taken by hand above.
    return m_AppDb.FreeRecordType(kMessageType, ctx->number, ctx);
}

// Searches across streams in download order, so an unsuitable record is skipped instead of ending
// the walk. As in GetLastSeqNo, seq stays untouched when nothing fits and the result reports only
// the locking.
int CRDMDB::GetLastSeqNoForDwnloadReq(uint8_t* seq, int16_t index) {
    m_AppDb.TraceCall("GetLastSeqNoForDwnloadReq");
    DB_CONTEXT* ctx = GetDBContext(index);
    const int16_t lockFlag = m_AppDb.LockRecordType(kMessageType, ctx->number, "r", ctx);
    if (lockFlag != 0) return lockFlag;
    MESSAGE_AREA_RECORD rec{};
    int16_t flag = m_AppDb.FindLastKeyAndRead(ctx->number, kKeyDownload, &rec, ctx);
    for (; flag == 0; flag = m_AppDb.ReadPrevKey(ctx->number, kKeyDownload, &rec, ctx)) {
        if (rec.iMarketIndex != index || rec.iStream == -1 || !HasSequence(rec)) continue;
        if (seq != nullptr) std::memcpy(seq, rec.lSequence, 8);
        break;
    }
    return m_AppDb.FreeRecordType(kMessageType, ctx->number, ctx);
}

// Takes the number from the latest message by time that has one, which need not be the highest
// number. Unlike the two methods above, it reports a missing number, and a refused lock, as
// LDB_ABSENT.
int CRDMDB::GetLastMessageSeqNo(uint8_t* seq, int16_t index) {
    m_AppDb.TraceCall("GetLastMessageSeqNo");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, kMessageType);
    if (!lock.Granted()) return LDB_ABSENT;
    MESSAGE_AREA_RECORD rec{};
    int16_t flag = m_AppDb.FindLastKeyAndRead(ctx->number, kKeyTime, &rec, ctx);
    for (; flag == 0; flag = m_AppDb.ReadPrevKey(ctx->number, kKeyTime, &rec, ctx)) {
        if (!HasSequence(rec)) continue;
        if (seq != nullptr) std::memcpy(seq, rec.lSequence, 8);
        return LDB_OK;
    }
    return LDB_ABSENT;
}

int CRDMDB::GetLastIntSeqNo(uint8_t* seq, int16_t index) {
    m_AppDb.TraceCall("GetLastIntSeqNo");
    DB_CONTEXT* ctx = GetDBContext(index);
    CReadLock lock(m_AppDb, ctx, ldbrec::kIntSeq);
    if (!lock.Granted()) return LDB_ABSENT;
    ldb_intseq_info rec{};
    int16_t flag = m_AppDb.FindLastKeyAndRead(ctx->number, kKeyIntSeq, &rec, ctx);
    for (; flag == 0; flag = m_AppDb.ReadPrevKey(ctx->number, kKeyIntSeq, &rec, ctx)) {
        // The number is read as the first eight bytes of the record, so it must stay at the start
        // of ldb_intseq_info.
        if (std::memcmp(&rec, kNoSequence, 8) == 0) continue;
        if (seq != nullptr) std::memcpy(seq, &rec, 8);
        return LDB_OK;
    }
    return LDB_ABSENT;
}

namespace {
// Returns 0 and writes the time of the newest or oldest message, as last selects. With no message
// to read, the flag is nonzero and the caller's value is kept.
template <typename Db>
int MessageTimeAtEnd(Db& app, DB_CONTEXT* ctx, bool last, int32_t* time) {
    CReadLock lock(app, ctx, kMessageType);
    if (!lock.Granted()) return 1;  // a failure, with nothing written
    MESSAGE_AREA_RECORD rec{};
    const int16_t flag = last ? app.FindLastKeyAndRead(ctx->number, kKeyTime, &rec, ctx)
                              : app.FindFirstKeyAndRead(ctx->number, kKeyTime, &rec, ctx);
    if (flag == 0 && time != nullptr) *time = rec.lMessageTime;
    return flag;
}
}  // namespace

int CRDMDB::GetLastMessageTime(int32_t* time, int16_t index) {
    m_AppDb.TraceCall("GetLastMessageTime");
    return MessageTimeAtEnd(m_AppDb, GetDBContext(index), true, time);
}

int CRDMDB::GetFirstMessageTime(int32_t* time, int16_t index) {
    m_AppDb.TraceCall("GetFirstMessageTime");
    return MessageTimeAtEnd(m_AppDb, GetDBContext(index), false, time);
}

// ---- the full message window's pages and the filters' categories ----

namespace {
constexpr int kKeyCode = 25;

// Fills only the lines the clamped count covers. nFullAtLine is not set here; ReadLDBMessages sets
// it on the message that fills a page.
MessageData ToMessageData(const MESSAGE_AREA_RECORD& rec) {
    MessageData d;
    d.lMessageTime = rec.lMessageTime;
    d.lSequenceLow = rec.lSequence[0];
    d.lSequenceHigh = rec.lSequence[1];
    d.nLineCount = static_cast<int16_t>(LineCount(rec));
    for (int i = 0; i < d.nLineCount; ++i) d.Lines[i] = Line(rec, i);
    return d;
}
}  // namespace

// Fills one page and returns the number of text lines placed, not of messages. Previous and next
// start with the given message itself; first and last ignore the time and number passed in.
// Previous and last walk backwards, so their page holds the newest message first. A refused lock,
// an unknown mode or a failed first search returns 0 without touching endFlag.
int CRDMDB::ReadLDBMessages(int32_t logTime, int pageSize, std::vector<MessageData>& page, int* endFlag,
                            int32_t sequenceLow, int32_t sequenceHigh, int mode, int16_t market) {
    m_AppDb.TraceCall("ReadLDBMessages");
    auto* filter = dynamic_cast<IOffLineMessageFilter*>(GetAppSession().GetWindow(kFullMessageWindow, 0));
    DB_CONTEXT* ctx = GetDBContext(market);
    CReadLock lock(m_AppDb, ctx, kMessageType);
    if (!lock.Granted()) return 0;
    const bool bySequence = WalkKey() == kKeyDownload;
    const int field = bySequence ? kKeyDownload : kKeyTime;
    const int32_t sequenceKey[2] = {sequenceHigh, sequenceLow};
    MESSAGE_AREA_RECORD rec{};
    int16_t flag = 1;
    switch (mode) {
    case kMsgPagePrevious:
    case kMsgPageNext:
        flag = bySequence ? m_AppDb.FindKeyAndRead(ctx->number, field, sequenceKey, &rec, ctx)
                          : m_AppDb.FindKeyAndRead(ctx->number, field, &logTime, &rec, ctx);
        break;
    case kMsgPageFirst: flag = m_AppDb.FindFirstKeyAndRead(ctx->number, field, &rec, ctx); break;
    case kMsgPageLast: flag = m_AppDb.FindLastKeyAndRead(ctx->number, field, &rec, ctx); break;
    default: return 0;
    }
    if (flag != 0) return 0;
    // Several messages share a second: the page starts at the one with the given number.
    if (!bySequence && (mode == kMsgPagePrevious || mode == kMsgPageNext)) {
        // The time search may land on another message of the same second, so the walk goes forward
        // until both halves of the number match. If none matches, flag ends nonzero and the page
        // stays empty.
        while (flag == 0 && !(rec.lSequence[0] == sequenceLow && rec.lSequence[1] == sequenceHigh))
            flag = m_AppDb.ReadNextKey(ctx->number, field, &rec, ctx);
    }
    const bool backwards = mode == kMsgPagePrevious || mode == kMsgPageLast;
    int placed = 0;
    bool full = false;
    while (flag == 0 && placed <= pageSize) {
        if (filter == nullptr || filter->IsMessageAccepted(rec)) {
            MessageData d = ToMessageData(rec);
            for (int i = 0; i < d.nLineCount && !full; ++i) {
                if (++placed == pageSize) {
                    d.nFullAtLine = i;
                    full = true;
                }
            }
            // A record whose lines pass the page's end keeps them all in its element.
            page.push_back(std::move(d));
            if (full) break;
        }
        flag = backwards ? m_AppDb.ReadPrevKey(ctx->number, field, &rec, ctx)
                         : m_AppDb.ReadNextKey(ctx->number, field, &rec, ctx);
    }
    // Only the previous mode reports through endFlag: 1 means nothing older is left.
    if (mode == kMsgPagePrevious && endFlag != nullptr) {
        *endFlag = 0;
        // A page that did not fill up means the walk ran out of records.
        if (!full) {
            *endFlag = 1;
        } else {
            // A full page needs one more step back to see whether an older record exists. The
            // filter is not asked, so an older message it would refuse still counts.
            MESSAGE_AREA_RECORD older{};
            if (m_AppDb.ReadPrevKey(ctx->number, field, &older, ctx) != 0) *endFlag = 1;
        }
    }
    return placed;
}

namespace {
// Tests only whether the time key exists, without reading a record; 0 means found. A null text, or
// one that does not start with a number, looks up time 0.
template <typename Db>
int MessageTimeLookup(Db& app, DB_CONTEXT* ctx, const char* logTime) {
    const int32_t key = logTime == nullptr ? 0 : static_cast<int32_t>(std::strtol(logTime, nullptr, 10));
    return app.FindKey(ctx->number, kKeyTime, &key, ctx);
}
}  // namespace

// With lockFlag 0 no lock is taken here, so the caller must already hold one. Returns 0 when the
// time is present; a refused lock gives 1, like a failed lookup.
int CRDMDB::IsMsgRecordPresent(const char* logTime, int16_t market, int lockFlag) {
    m_AppDb.TraceCall("IsMsgRecordPresent");
    DB_CONTEXT* ctx = GetDBContext(market);
    if (!lockFlag) return MessageTimeLookup(m_AppDb, ctx, logTime);
    CReadLock lock(m_AppDb, ctx, kMessageType);
    if (!lock.Granted()) return 1;
    return MessageTimeLookup(m_AppDb, ctx, logTime);
}

int CRDMDB::IsMsgTimePresent(const char* logTime, int16_t market) {
    m_AppDb.TraceCall("IsMsgTimePresent");
    DB_CONTEXT* ctx = GetDBContext(market);
    CReadLock lock(m_AppDb, ctx, kMessageType);
    if (!lock.Granted()) return LDB_ABSENT;
    return MessageTimeLookup(m_AppDb, ctx, logTime);
}

// Returns -1 if the lock is refused or the code is not found. After a walk the result is the flag
// that ended it, which is nonzero too, so 0 is never returned.
int CRDMDB::ReadMsgCategories(std::map<std::string, int>& numbers, int16_t code, int16_t market,
                              std::vector<std::string>& categories) {
    m_AppDb.TraceCall("ReadMsgCategories");
    DB_CONTEXT* ctx = GetDBContext(market);
    CReadLock lock(m_AppDb, ctx, kMessageType);
    if (!lock.Granted()) return -1;
    const uint16_t key = static_cast<uint16_t>(code);
    MESSAGE_AREA_RECORD rec{};
    int16_t flag = m_AppDb.FindKeyAndRead(ctx->number, kKeyCode, &key, &rec, ctx);
    if (flag != 0) return -1;
    // Numbering continues from the map's size, so the numbers already in it must run from 0
    // without gaps or a new one could repeat an old one.
    int next = static_cast<int>(numbers.size());
    for (; flag == 0; flag = m_AppDb.ReadNextKey(ctx->number, kKeyCode, &rec, ctx)) {
        if (rec.iMarketIndex != market) continue;
        const std::string category(rec.cCategory, strnlen(rec.cCategory, sizeof rec.cCategory));
        // emplace leaves a known category and its number alone. With A=0 and B=1 in the map,
        // records B, C, C give C the number 2 and append only C to categories.
        if (numbers.emplace(category, next).second) {
            ++next;
            categories.push_back(category);
        }
    }
    return flag;
}
