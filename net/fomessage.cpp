// The derivatives-market processor: its dispatch entries, the line prefix, text wrapping, and the
// showing and storing of records.
#include "net/fomessage.h"

#include <cctype>
#include <cstring>

#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "net/fomessage_fields.h"
#include "net/netmessages.h"
#include "net/othosthelper.h"
#include "platform/messages.h"
#include "platform/resource.h"
#include "session/appsession.h"

// Maps the message codes of this market to their handlers. The cast turns a CFOMessage member
// pointer into the base class's pointer type, which is valid only while the handler is called on a
// CFOMessage object; handlers inherited from CMessage need no cast.
CFOMessage::CFOMessage(IOnLineMessageFilter* filter0, IOnLineMessageFilter* filter1) {
    m_pFilters = {filter0, filter1};
    m_nMarket = 1;
    m_pOTHelper = GetOTHostHelperFO();
    auto as = [](auto handler) { return static_cast<MessageHandler>(handler); };
    Register(6522, &CMessage::On6511MarketStatus);
    Register(6585, &CMessage::On6511MarketStatus);
    Register(5733, as(&CFOMessage::On5733LimitMessage));
    for (int16_t code : {4001, 4002, 4006, 4007, 4009, 4010}) Register(code, as(&CFOMessage::OnExPLResponse));
    for (int16_t code : {4502, 4505, 4506, 4507}) Register(code, as(&CFOMessage::OnGiveUpMessage));
    for (int16_t code : {4501, 4504}) Register(code, as(&CFOMessage::On4501GiveUpResponse));
    for (int16_t code : {4508, 4509, 4510}) Register(code, as(&CFOMessage::On4508Status));
    Register(5719, as(&CFOMessage::On5719Spread));
    Register(5731, &CMessage::On5731UserLimitMessage);
    for (int16_t code : {4511, 4512}) Register(code, as(&CFOMessage::On4511Message));
    const MessageHandler spread = as(&CFOMessage::OnSpreadOrderResponse);
    for (int16_t code : {2124, 2125, 2126, 2154, 2155, 2156, 2133, 2134, 2135, 2136, 2137, 2138, 2127, 2128, 2129,
                         2119, 9004, 2130, 2131, 2132})
        Register(code, spread);
    Register(6502, &CMessage::On6501GeneralMessage);
    Register(2101, spread);
    for (int16_t code : {5428, 5483, 5484}) Register(code, as(&CFOMessage::OnUnlockMessage));
    Register(5772, as(&CFOMessage::On5772LimitMessage));
    LoadRejectionTexts();
    LoadKeywordNames2();
}

CFOMessage::~CFOMessage() = default;

// ---- line building ----

std::string CFOMessage::StreamDigit(const uint8_t* msg, bool broadcastDigit) const {
    // With broadcastDigit set and no download, byte 30 already holds the character. Otherwise byte
    // 37 is a number of which the last digit is kept, so 12 gives 2.
    if (broadcastDigit && !m_bDownload) return std::string(1, static_cast<char>(msg[30]));
    return std::to_string(static_cast<int>(static_cast<signed char>(msg[37])) % 10);
}

void CFOMessage::WritePrefix(const uint8_t* msg, MESSAGE_AREA_RECORD* rec, bool broadcastDigit) {
    char time[16] = {};
    CUtility::SecondsToTimeText(HostI32(msg, 4), time);
    AppendLine(rec, 0, std::string(time) + "  " + LoadString(kIdsMachine) + StreamDigit(msg, broadcastDigit) + "  ");
}

// Cuts the length field to 239, then to the bytes left after textAt; a negative one becomes 0. A
// field of 300 with textAt 100 in a message of 250 bytes gives 239, then 150. Comparing first
// keeps the unsigned subtraction from wrapping.
int16_t CFOMessage::TextLength(const uint8_t* msg, size_t lengthAt, size_t textAt) const {
    int length = WireI16(msg, lengthAt);
    if (length > 239) length = 239;
    const int room = m_nMessageLength > textAt ? static_cast<int>(m_nMessageLength - textAt) : 0;
    if (length > room) length = room;
    return static_cast<int16_t>(length < 0 ? 0 : length);
}

// The eleventh byte leaves room for a terminator after a full 10-character symbol. Call this
// before the helper formats prices, as the precision is set on the helper.
void CFOMessage::SetPrecision(const uint8_t* symbol) {
    if (m_pOTHelper == nullptr) return;
    char text[11] = {};
    CopyTrimmed(text, sizeof text, symbol, 10);
    m_pOTHelper->SetPricePrecision(gApp.m_Utility.GetSymbolPrecision(text));
}

int CFOMessage::TrimmedLength(const char* text, int length) {
    while (length > 0 && !std::isgraph(static_cast<unsigned char>(text[length - 1]))) --length;
    return length < 0 ? 0 : length;
}

// Adds the first piece to what the line already holds and returns the line after the last one
// used. Pieces are cut at word or sentence ends; if text is left over, a second layout with nearly
// full pieces replaces them. Empty text or a line out of range leaves lineCount as it was, so the
// caller must set it beforehand. It counts only the lines used here.
int CFOMessage::WrapText(MESSAGE_AREA_RECORD* rec, const char* text, int line, int16_t length, int16_t reserved,
                         int16_t* lineCount, bool terminalText) {
    if (line < 0 || line >= kMessageLines) return line;
    const int n = TrimmedLength(text, length);
    if (n == 0) return line;
    int start = 0;
    while (start < n && text[start] == ' ') ++start;
    // Kept for the second layout, which clears this line and has to put the prefix back.
    const std::string prefix = LineText(rec, line);
    // 200 characters plan 200 / 80 + 1 = 3 pieces, fewer if the lines outside reserved do not
    // suffice.
    const int wanted = std::min(n / 80 + 1, kMessageLines - reserved);
    *lineCount = 0;
    int slot = line;
    int pos = start;
    for (int done = 0; done < wanted && slot < kMessageLines && pos < n; ++done) {
        int cut = std::min(80, n - pos);
        if (n - pos > 80) {
            // Back to a blank, a full stop or the end of a word.
            while (cut > 0) {
                const char c = text[pos + cut - 1];
                // The last test lets a piece end right after a word when a blank follows. Its
                // index stays inside the text, as more than 80 characters remain.
                if (c == ' ' || c == '\0' || c == '.' || text[pos + cut] == ' ') break;
                --cut;
            }
            // A run of 80 characters without such a place is split hard; a cut of 0 would not
            // advance pos.
            if (cut == 0) cut = 80;
        }
        std::string chunk = done > 0 ? "\t\t" : terminalText ? "\t" : "";
        chunk.append(text + pos, static_cast<size_t>(cut));
        chunk += '\t';
        AppendLine(rec, slot, chunk);
        pos += cut;
        while (pos < n && (text[pos] == ' ' || text[pos] == '\0')) ++pos;
        ++*lineCount;
        ++slot;
    }
    // Short pieces can use up the planned count: 150 characters plan 2 pieces, and if the first is
    // cut at 60, the second cannot hold the remaining 90.
    if (pos < n) {
        // The chunks did not hold the text: lay it out again at fixed positions.
        for (int i = line; i < kMessageLines; ++i) std::memset(rec->cLines[i], 0, sizeof rec->cLines[i]);
        AppendLine(rec, line, prefix);
        *lineCount = 0;
        slot = line;
        pos = start;
        while (pos < n && slot < kMessageLines) {
            int cut = std::min(pos + 80, n);
            if (cut < n) {
                // Looking back 10 characters at most keeps each piece but the last at 70 or more.
                // Without a blank in that range the word is split at 80.
                for (int back = 0; back <= 10; ++back) {
                    if (text[cut - back] == ' ') {
                        cut -= back;
                        break;
                    }
                }
            }
            std::string chunk = slot > line ? "\t\t" : terminalText ? "\t" : "";
            chunk.append(text + pos, static_cast<size_t>(cut - pos));
            chunk += '\t';
            AppendLine(rec, slot, chunk);
            pos = cut;
            ++*lineCount;
            ++slot;
        }
    }
    if (*lineCount > kMessageLines) *lineCount = kMessageLines;
    return slot;
}

// ---- the default handler ----

void CFOMessage::OnUnknownMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) {
    rec->iLineCount = 1;
    *disposition = 0;
    WritePrefix(msg, rec, false);
    AppendLine(rec, 0, "\t" + LoadString(kIdsInvalidCode) + std::to_string(HostI16(msg, 10)) + "\t");
}

// ---- showing and storing ----

void CFOMessage::PublishRecord(int16_t* disposition, MESSAGE_AREA_RECORD* rec, const uint8_t* msg) {
    if (*disposition & kDispositionShow) {
        m_nLineCount = rec->iLineCount;
        m_Text.fill(0);
        JoinLines(rec);
        RouteText(rec);
    }
    if ((*disposition & kDispositionStore) && msg != nullptr) {
        // SwapBytes works in place, so it gets a copy and msg keeps the host's byte order.
        uint8_t sequence[8];
        std::memcpy(sequence, msg + 22, 8);
        CUtility::SwapBytes(sequence, 8);
        StoreRecord(HostI32(msg, 4), sequence, rec);
    }
}

void CFOMessage::SendRecordToWindow(int16_t* disposition, MESSAGE_AREA_RECORD* rec, int32_t logTime, int market) {
    m_Text.fill(0);
    if (*disposition & kDispositionShow) {
        JoinLines(rec);
        SendText(0, market, rec->iLineCount);
    }
    if (*disposition & kDispositionStore) StoreRecord(logTime, nullptr, rec);
}

// Without a host sequence the record takes the last stored number plus 1, or -1 in both words when
// there is no database or the lookup fails. A low word of 0xFFFFFFFF becomes 0 and carries 1 into
// the high word. Time and sequence are filled in even when there is no database.
void CFOMessage::StoreRecord(int32_t logTime, const uint8_t* sequence, MESSAGE_AREA_RECORD* rec) {
    CRazeVuroDB* db = gApp.m_pDB;
    rec->lMessageTime = logTime;
    if (sequence != nullptr) {
        std::memcpy(rec->lSequence, sequence, 8);
    } else {
        uint64_t last = 0;
        if (db != nullptr && db->GetLastMessageSeqNo(reinterpret_cast<uint8_t*>(&last), static_cast<int16_t>(m_nMarket)) == 0) {
            const uint64_t next = last + 1;  // the low word wraps into the high word
            std::memcpy(rec->lSequence, &next, 8);
        } else {
            rec->lSequence[0] = rec->lSequence[1] = -1;
        }
    }
    if (db == nullptr) return;
    // A broadcast record is added once for each active market, with the same sequence in both.
    if (IsBroadcastSource()) {
        for (int m = 0; m < 2; ++m)
            if (gApp.m_MarketSession[static_cast<size_t>(m)].m_bActive.Load() == 1) db->AddMessageRecord(rec, static_cast<int16_t>(m));
    } else {
        db->AddMessageRecord(rec, static_cast<int16_t>(m_nMarket));
    }
}

void CFOMessage::AddLocalMessage(const char* text, int wParam, int length) {
    (void)wParam;
    // Texts raised while the message area is downloading are dropped: the download replays it.
    if (!gApp.m_MarketSession[static_cast<size_t>(m_nMarket)].m_bDownloadComplete.Load()) return;
    if (text == nullptr) return;
    MESSAGE_AREA_RECORD rec{};
    int16_t disposition = kDispositionStore | kDispositionShow;
    rec.iLineCount = 1;
    m_nLineCount = 1;
    rec.iStream = -1;
    char time[16] = {};
    char date[16] = {};
    CUtility::SecondsToTimeText(0, time);
    CUtility::SecondsToDateText(0, date);
    AppendLine(&rec, 0, time);
    const int16_t n = static_cast<int16_t>(strnlen(text, static_cast<size_t>(length < 0 ? 0 : std::min(length, 239))));
    WrapText(&rec, text, 0, n, 0, &rec.iLineCount, true);
    if (rec.iLineCount == 0) rec.iLineCount = 1;
    int16_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The stored time is worked out from the texts made above, so that it agrees with the time
    // shown.
    const int32_t logTime = CUtility::DateTimeTextToSeconds(&y, &mo, &d, date, &h, &mi, &s, time);
    SendRecordToWindow(&disposition, &rec, logTime, m_nMarket);
}

// Takes a snapshot that OnMessageServerData picks up when code 7031 arrives. The database is read
// before the lock is taken, so the lock is held only for the move.
void CFOMessage::KeepDownloadEndLines() {
    EndLines lines;
    if (gApp.m_pDB != nullptr)
        gApp.m_pDB->GetLastMessageLines(lines.refused, lines.accepted, 12, static_cast<int16_t>(m_nMarket));
    std::lock_guard guard(m_endLinesLock);
    m_endLines = std::move(lines);
}

int CFOMessage::OnMessageServerData(const uint8_t* msg, size_t length, MESSAGE_HOLDER* holder) {
    if (msg == nullptr || holder == nullptr || length < static_cast<size_t>(kHostHeaderLength)) return 0;
    if (HostI16(msg, 10) != 7031) {
        int16_t disposition = kDispositionShow;
        PublishRecord(&disposition, &holder->record, msg);
        return 1;
    }
    // End of the download: the windows show what the store held when it ended.
    std::optional<EndLines> kept;
    {
        std::lock_guard guard(m_endLinesLock);
        // The swap takes the snapshot and leaves none behind, so a later download end cannot show
        // it again.
        kept.swap(m_endLines);
    }
    // This test must come before the flag is cleared below: with two active markets the first 7031
    // skips the reload and clears the flag, and the next one reloads, unless the flag was set
    // again.
    if (!(gApp.m_bDownloadRunning && gApp.CountActiveMarkets() > 1)) {
        std::vector<std::string> refused;
        std::vector<std::string> accepted;
        if (kept) {
            refused = std::move(kept->refused);
            accepted = std::move(kept->accepted);
        } else if (gApp.m_pDB != nullptr) {
            gApp.m_pDB->GetLastMessageLines(refused, accepted, 12, static_cast<int16_t>(m_nMarket));
        }
        for (int slot = 0; slot < 2; ++slot) {
            auto* view = dynamic_cast<IMessageAreaView*>(gApp.GetWindow(WT_MESSAGE_WINDOW, slot));
            if (view != nullptr) view->ReloadLines(slot == 0 ? refused : accepted, m_nMarket);
        }
    }
    gApp.m_bDownloadRunning = 0;
    for (int slot = 0; slot < 2; ++slot) {
        if (auto* view = dynamic_cast<IMessageAreaView*>(gApp.GetWindow(WT_MESSAGE_WINDOW, slot))) view->RefreshAfterDownload();
    }
    if (HWND interactive = gApp.GetChannelWindowHandle(m_nMarket))
        PostMessage(interactive, WM_DRAIN_REROUTE_QUEUE, m_nDownloadSession, kDrainAfterDownload);
    auto* full = dynamic_cast<IMessageAreaView*>(gApp.GetWindow(WT_FULL_MESSAGE, 0));
    if (full != nullptr && full->IsReadyToReload())
        PostMessage(gApp.GetWindowHandle(WT_FULL_MESSAGE, 0), WM_OPEN_WINDOW, 0, 0);
    return 1;
}
