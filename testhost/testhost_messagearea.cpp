// The host's message area: the messages of the day kept per stream (and each user's own order and
// trade messages, on stream 1), answered to the terminal's download request 7000 as 7011, one
// 7021 per message after the sequence asked for, and 7031;
// and the builders of the market-status, system, exchange-text and outage broadcasts.
#include <algorithm>
#include <cstring>

#include "core/wire.h"
#include "testhost/testhost.h"

namespace testhost {

namespace {
constexpr int16_t kDownloadRequest = 7000;
constexpr int16_t kDownloadHeader = 7011;
constexpr int16_t kDownloadRecord = 7021;
constexpr int16_t kDownloadTrailer = 7031;
constexpr size_t kHeader = 40;

// Most significant byte first: i = 0 shifts by 56 and i = 7 by 0, so 0x0102 ends in the bytes 01
// 02 after six zeros.
void WriteBE64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
}

// Fills a fixed field of n bytes: longer text is cut, shorter text is padded with blanks, so "AB"
// in a field of 5 becomes "AB" and three blanks. Writing stops at the end of the message.
void PutText(Bytes& msg, size_t at, const std::string& text, size_t n) {
    for (size_t i = 0; i < n && at + i < msg.size(); ++i) msg[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}

// A broadcast ending in its text: the flags at flagsAt, the text length at lengthAt, the text after.
Bytes TextBroadcast(int16_t code, size_t flagsAt, size_t lengthAt, const std::string& text, int16_t flags) {
    // The two bytes after lengthAt hold the text length and the text follows them: with lengthAt
    // 78 and ten characters, the text starts at 80 and the message is 90 bytes long.
    Bytes msg = BuildHostMessage(code, static_cast<int16_t>(lengthAt + 2 + text.size()));
    WriteBE16(msg.data() + flagsAt, static_cast<uint16_t>(flags));
    WriteBE16(msg.data() + lengthAt, static_cast<uint16_t>(text.size()));
    std::memcpy(msg.data() + lengthAt + 2, text.data(), text.size());
    return msg;
}
}  // namespace

// Takes the lock itself, so it must not be called with m_lock held. Messages shorter than a header
// are dropped, since bytes 22 to 37 are written below, and so are streams outside 1 to 9, the
// range a request's stream byte can name.
void CTestHost::StoreAreaMessage(int stream, const Bytes& msg) {
    if (msg.size() < kHeader || stream < 1 || stream > 9) return;
    std::lock_guard guard(m_lock);
    std::vector<Bytes>& area = m_messageArea[stream];
    Bytes copy = msg;
    // Sequences run 1, 2, 3 within each stream, taken from the count before the message is added.
    // Downloads compare against this number, so it is written into the stored copy and the
    // caller's message stays unchanged.
    WriteBE64(copy.data() + 22, area.size() + 1);
    copy[37] = static_cast<uint8_t>(stream);
    area.push_back(std::move(copy));
}

// Drops the own messages of all users; the streams' stored messages stay.
void CTestHost::ClearUserMessages() {
    std::lock_guard guard(m_lock);
    m_userMessages.clear();
}

// Looks up with find, as a const method cannot use the map's operator[]; a stream never stored to
// counts 0. The users' own messages are not included.
size_t CTestHost::AreaMessageCount(int stream) const {
    std::lock_guard guard(m_lock);
    auto it = m_messageArea.find(stream);
    return it == m_messageArea.end() ? 0 : it->second.size();
}

// The stream numbers in the order the requests came, held ones included, copied under the lock.
std::vector<int> CTestHost::DownloadRequests() const {
    std::lock_guard guard(m_lock);
    return m_downloadRequests;
}

// A request needs the 40-byte header and the eight-byte sequence after it, 48 bytes in all;
// anything shorter or with another code returns false untouched.
bool CTestHost::AnswerDownloadLocked(const Bytes& request) {
    if (request.size() < kHeader + 8 || static_cast<int16_t>(ReadBE16(request.data() + 10)) != kDownloadRequest)
        return false;
    // A blank stream byte asks for the one stream there is without stream-wise download.
    const int stream = request[8] >= '1' && request[8] <= '9' ? request[8] - '0' : 1;
    m_downloadRequests.push_back(stream);
    // Under this hold nothing is sent, not even the 7011. The whole request is kept with answered
    // false, so that its release serves it from the beginning with the messages stored by then.
    if (m_downloadHold == DownloadHold::Answer) {
        m_heldDownloads.push_back({request, false});
        return true;
    }
    ServeDownloadLocked(request);
    return true;
}

// Changes what happens to later requests only; those already held wait for ReleaseDownloads, even
// when the hold is set to None.
void CTestHost::HoldDownloads(DownloadHold at) {
    std::lock_guard guard(m_lock);
    m_downloadHold = at;
}

// Returns how many held downloads were finished. Without a connection they are discarded and the
// result is 0.
int CTestHost::ReleaseDownloads() {
    std::lock_guard guard(m_lock);
    // The hold is lifted before the loop, because ServeDownloadLocked looks at it: left at End, a
    // released request would be held again instead of getting its trailer.
    m_downloadHold = DownloadHold::None;
    std::vector<HeldDownload> held;
    held.swap(m_heldDownloads);
    if (m_conn == -1) return 0;
    for (const HeldDownload& h : held) {
        // answered means the header and records have gone out already and just the 7031 is
        // missing.
        if (h.answered) SendDownloadEndLocked();
        else ServeDownloadLocked(h.request);
    }
    return static_cast<int>(held.size());
}

int CTestHost::HeldDownloads() const {
    std::lock_guard guard(m_lock);
    return static_cast<int>(m_heldDownloads.size());
}

void CTestHost::ServeDownloadLocked(const Bytes& request) {
    const int stream = request[8] >= '1' && request[8] <= '9' ? request[8] - '0' : 1;
    // The sequence the terminal already has: 5 gets messages 6 and up, 0 gets everything.
    const uint64_t after = ReadBE64(request.data() + kHeader);
    Bytes header = BuildHostMessage(kDownloadHeader, kHeader);
    StampSequenceLocked(header);
    WriteFrameLocked(header, FrameFault::None);
    // The stream's messages and, on stream 1, the user's own, in the order of their sequences.
    std::vector<const Bytes*> served;
    for (const Bytes& stored : m_messageArea[stream])
        if (ReadBE64(stored.data() + 22) > after) served.push_back(&stored);
    if (stream == 1 && m_nSignedOnUser != 0)
        for (const Bytes& own : m_userMessages[m_nSignedOnUser])
            if (ReadBE64(own.data() + 22) > after) served.push_back(&own);
    // The two lists are numbered separately from this method's view, so they are merged by
    // sequence; on equal numbers the stable sort leaves the stream's message ahead of the user's.
    // The pointers lead into the stored vectors, which must not change until the loop below ends.
    std::stable_sort(served.begin(), served.end(),
                     [](const Bytes* a, const Bytes* b) { return ReadBE64(a->data() + 22) < ReadBE64(b->data() + 22); });
    for (const Bytes* kept : served) {
        const Bytes& stored = *kept;
        // A record is a fresh 40-byte header around the whole stored message, its own header
        // included: 90 stored bytes travel as 130. The outer header is stamped for this
        // connection, while the stored sequence stays inside as the one to resume from.
        Bytes record = BuildHostMessage(kDownloadRecord, static_cast<int16_t>(kHeader + stored.size()));
        std::memcpy(record.data() + kHeader, stored.data(), stored.size());
        StampSequenceLocked(record);
        WriteFrameLocked(record, FrameFault::None);
    }
    // Everything but the trailer has been sent, so the terminal sees a download that has not ended
    // until ReleaseDownloads sends the 7031.
    if (m_downloadHold == DownloadHold::End) {
        m_heldDownloads.push_back({request, true});
        return;
    }
    SendDownloadEndLocked();
}

void CTestHost::SendDownloadEndLocked() {
    Bytes trailer = BuildHostMessage(kDownloadTrailer, kHeader);
    StampSequenceLocked(trailer);
    WriteFrameLocked(trailer, FrameFault::None);
}

// The text starts at 80; kind goes into header bytes 8-9, cut or blank-padded to two.
Bytes BuildMarketStatus(int16_t code, const std::string& kind, int16_t marketType, const std::string& text,
                        int16_t flags) {
    Bytes msg = TextBroadcast(code, 76, 78, text, flags);
    PutText(msg, 8, kind, 2);
    WriteBE16(msg.data() + 74, static_cast<uint16_t>(marketType));
    return msg;
}

// Branch, broker and category lie side by side at 40, 42 and 47, ending at 50; header bytes 8-9
// are blank.
Bytes BuildGeneralMessage(const std::string& category, const std::string& broker, int16_t branch,
                          const std::string& text, int16_t flags) {
    Bytes msg = TextBroadcast(6501, 76, 78, text, flags);
    PutText(msg, 8, "  ", 2);
    WriteBE16(msg.data() + 40, static_cast<uint16_t>(branch));
    PutText(msg, 42, broker, 5);
    PutText(msg, 47, category, 3);
    return msg;
}

// Flags and text length sit two bytes later than in the other text broadcasts, at 78 and 80,
// because the category fills 75 to 77; the text starts at 82.
Bytes BuildSystemMessage(const std::string& symbol, const std::string& category, const std::string& text,
                         int16_t flags) {
    Bytes msg = TextBroadcast(6581, 78, 80, text, flags);
    PutText(msg, 50, symbol, 10);
    PutText(msg, 75, category, 3);
    return msg;
}

Bytes BuildOutageNotice(int16_t state) {
    Bytes msg = BuildHostMessage(5294, 44);
    WriteBE16(msg.data() + 42, static_cast<uint16_t>(state));
    return msg;
}

}  // namespace testhost
