// The host-message processor: every order, trade, market-status and exchange message the host
// sends the dealer becomes a message-area record here. CMessage is the market-neutral base: it
// owns the dispatch table by transaction code, the host error texts and keyword names, and the
// routing of finished texts to the message windows. CFOMessage (net/fomessage.h) is the
// derivatives-market processor the terminal uses.
//
// One processor serves two threads without a lock: the message server's thread handler (thread 3)
// dispatches and stores; the message server (its own thread) shows. The handlers write only the
// record they are given and the processor's flags; the text buffer and line count belong to the
// showing thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ldb/records.h"
#include "net/hosttexts.h"
#include "platform/wintypes.h"

class COTHostHelper;
class IOnLineMessageFilter;

// The disposition word a handler sets: store the record, show its lines.
inline constexpr int16_t kDispositionStore = 1;
inline constexpr int16_t kDispositionShow = 2;
inline constexpr int16_t kDispositionBoth = 7;  // what a handler that produces a line sets

// Lines of a record and characters of a line.
inline constexpr int kMessageLines = 4;
inline constexpr size_t kMessageLineChars = 150;

// A record posted from the thread handler to the message server.
struct MESSAGE_HOLDER {
    int32_t nMarket = 1;
    MESSAGE_AREA_RECORD record{};
};

// What the message server asks of a message window (window type 4) and of the full message
// window (type 10); the message windows implement it. Called on the windows' own thread.
class IMessageAreaView {
public:
    virtual ~IMessageAreaView() = default;
    // Empties the ring and fills it with lines (newest first) of market.
    virtual void ReloadLines(const std::vector<std::string>& lines, int market) = 0;
    // Empties the grid and shows the notice centred in its first cell (highlighted: colour 3).
    virtual void ShowDownloadNotice(const std::string& text, bool highlight) = 0;
    // The download flag was cleared: the window shows what its ring now holds.
    virtual void RefreshAfterDownload() {}
    // The full message window: visible and not busy, so it may reload its messages.
    virtual bool IsReadyToReload() { return false; }
};

class CMessage;
using MessageHandler = void (CMessage::*)(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition);

struct DISPATCH_ENTRY {
    int16_t nCode = 0;
    MessageHandler pHandler = nullptr;
};

inline constexpr int kDispatchEntries = 113;

class CMessage {
public:
    CMessage();
    virtual ~CMessage();
    CMessage(const CMessage&) = delete;
    CMessage& operator=(const CMessage&) = delete;

    // ---- the virtual operations, in their order ----
    // A record arrived at the message server (msg: the host message, length bytes).
    virtual int OnMessageServerData(const uint8_t* msg, size_t length, MESSAGE_HOLDER* holder) = 0;
    // A text raised by the terminal: wParam byte 0 the market, byte 1 the value 1.
    virtual void AddLocalMessage(const char* text, int wParam, int length) = 0;
    virtual void SetSource(int source) { m_nSource = source; }
    virtual int IsBroadcastSource() { return m_nSource > 1; }
    virtual void PublishRecord(int16_t* disposition, MESSAGE_AREA_RECORD* rec, const uint8_t* msg) = 0;
    virtual void SendRecordToWindow(int16_t* disposition, MESSAGE_AREA_RECORD* rec, int32_t logTime, int market) = 0;
    virtual void OnUnknownMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void On6511MarketStatus(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void On6501GeneralMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void On6581SystemMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void On9010NccMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void On6013Message(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void On7322SecurityEligibility(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void On2301PasswordExpiryNotice(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void On5717BranchLimitMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void On2009NegotiatedTrade(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void On2008OrderNotice(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void NoOpHandlerA(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void On2212OrderNotice(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void On2012Message(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void Process2012Record(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void On2170QuantityFreeze(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void On2061QuickCancel(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void On5441TradeModCancel(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void On2282TradeModCancelResult(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void NoOpHandlerB(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void On2222TradeConfirmation(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void OnOrderResponse(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void On5295Message(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void On5731UserLimitMessage(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;
    virtual void On5294OutageNotice(uint8_t* msg, MESSAGE_AREA_RECORD* rec, int16_t* disposition) = 0;

    // Runs the first entry whose code is code (the handled flag becomes 1), else the default
    // handler (the flag stays 0). A caller passing the flag already set gets neither. msg is a
    // copy of length received bytes, zero-padded to the order interface's buffer size; the
    // handlers read counts and texts only within length.
    void DispatchMessage(int* handled, uint8_t* msg, size_t length, int code, MESSAGE_AREA_RECORD* rec,
                         int16_t* disposition);
    // Sends the joined text to a message window: "SYS" and categories the market's online filter
    // switches off to window 0, others to window 1.
    void RouteText(MESSAGE_AREA_RECORD* rec);

    int GetMarket() const { return m_nMarket; }
    // Forgets the online filters (their owner is going); texts then go as with no filter.
    void DetachFilters() { m_pFilters = {}; }
    int GetEntryCount() const { return m_nEntryCount; }
    const DISPATCH_ENTRY& GetEntry(int i) const { return m_Table[static_cast<size_t>(i)]; }
    const HostTextMap& GetErrorTexts() const { return m_ErrorTexts; }
    const HostTextMap& GetKeywordNames() const { return m_KeywordNames; }
    // The joined text last sent to a window and its line count.
    const char* GetTextBuffer() const { return m_Text.data(); }
    int GetLineCount() const { return m_nLineCount; }
    // The order interface the processor hands order and trade answers to (null: none installed).
    COTHostHelper* GetOTHelper() const { return m_pOTHelper; }

protected:
    void Register(int16_t code, MessageHandler handler);
    void LoadKeywordNames();
    void LoadErrorTexts();
    // Joins the record's lines (each followed by a line feed) into the text buffer.
    void JoinLines(const MESSAGE_AREA_RECORD* rec);
    // Sends the text buffer to message window slot with wParam = market << 16 | lineCount.
    void SendText(int slot, int market, int lineCount);

    int m_nMarket = 0;
    int m_nEntryCount = 0;
    std::array<IOnLineMessageFilter*, 2> m_pFilters{};
    HostTextMap m_ErrorTexts;
    HostTextMap m_KeywordNames;
    std::array<DISPATCH_ENTRY, kDispatchEntries> m_Table{};
    int m_nSource = -1;
    COTHostHelper* m_pOTHelper = nullptr;
    int m_nLineCount = 0;
    std::array<char, 1000> m_Text{};
    // Received bytes of the message being dispatched.
    size_t m_nMessageLength = 0;
};

// ---- line building, shared by the handlers ----
// Appends text to line i of the record, never past 150 characters.
void AppendLine(MESSAGE_AREA_RECORD* rec, int line, const std::string& text);
void AppendLine(MESSAGE_AREA_RECORD* rec, int line, const char* text, size_t n);
std::string LineText(const MESSAGE_AREA_RECORD* rec, int line);
// The record's category: up to 3 characters.
void SetCategory(MESSAGE_AREA_RECORD* rec, const char* category);
// Copies up to n characters of a wire field, trailing blanks cut, NUL-terminated in out[size].
void CopyTrimmed(char* out, size_t size, const uint8_t* field, size_t n);
