// The message server's thread handler (window type 27, worker thread 3): the routing posts it
// every order, trade and exchange message; it drives the message-area download (7011, 7021,
// 7031), dispatches every other message through the processor, posts the records to the message
// server (type 19) and stores them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "net/fomessage.h"
#include "platform/messages.h"

// The user's traded quantities per token, which the order helper keeps on thread 3 and the market
// watches show. A token's totals can be asked for by sending WM_TRADED_QTY_LOOKUP to this handler
// (wParam the token, lParam a TRDQTYDATA; the result is 1 with the totals filled, else 0 and the
// totals untouched; a watch reads them under the helper's lock instead); after each stored trade every open watch is posted WM_TRADED_QTY_UPDATE with
// a TRDQTY_UPDATE node (CUtility::PostToWindow: the length in wParam's high word); after a logon
// WM_TRADED_QTY_RELOAD (sent) rebuilds the totals from the local database.
inline constexpr UINT WM_TRADED_QTY_UPDATE = WM_USER + 291;
inline constexpr UINT WM_TRADED_QTY_LOOKUP = WM_USER + 292;
inline constexpr UINT WM_TRADED_QTY_RELOAD = WM_USER + 293;

struct TRDQTYDATA {
    double dBought;
    double dSold;
};
static_assert(sizeof(TRDQTYDATA) == 16);

struct TRDQTY_UPDATE {
    int32_t lToken;
    double dBought;
    double dSold;
};
static_assert(offsetof(TRDQTY_UPDATE, dBought) == 8 && offsetof(TRDQTY_UPDATE, dSold) == 16);
static_assert(sizeof(TRDQTY_UPDATE) == 24);

// Length of the download request 7000.
inline constexpr WORD kDownloadRequestLength = 48;
// The 7000 request for stream (its first digit in byte 8 when digit is set, else a blank) from
// the 64-bit sequence last, in host order as a request builder hands it on.
std::vector<uint8_t> BuildDownloadRequest(uint64_t last, int stream, bool digit);

// Called by a handler on the message thread when the local row of the message it handles could
// not be stored (the database refused it): the message's record is not stored then, nor any later
// one of its stream this session, so that the stream's download mark stays before it and the
// next logon's download brings it again (its rows stored by then change nothing on a replay).
void MessageRowLost();

class CFOMessageTH {
public:
    explicit CFOMessageTH(std::shared_ptr<CFOMessage> processor);
    virtual ~CFOMessageTH() = default;
    virtual void SetSource(int source) { m_nSource = source; }
    virtual int IsBroadcastSource() { return m_nSource > 1; }

    // One host message of length received bytes, header in host order.
    void HandleMessage(const uint8_t* msg, size_t length);
    // Copies of the message and the record to every message server; 4, or 0 when the pools ran out.
    int PostToMessageServer(const uint8_t* msg, size_t length, const MESSAGE_AREA_RECORD* rec);
    // Stores the record with the log time and the 8 sequence bytes (wire order; null: none).
    void StoreRecord(int32_t logTime, const uint8_t* sequence, MESSAGE_AREA_RECORD* rec, int code);

    CFOMessage* GetProcessor() const { return m_pProcessor.get(); }

private:
    // download: the message came as a record of the message download.
    void Handle(const uint8_t* msg, size_t length, bool download);
    void EndOfStream(MESSAGE_AREA_RECORD* rec, int16_t* disposition);

    // Shared with the message server: the server may go first at log-off.
    std::shared_ptr<CFOMessage> m_pProcessor;
    int m_nSource = 0;
    // Stream and sequence of each message handled live before the logon's message download
    // ended: the download's copy of one of them is the same message, and is not handled again.
    std::set<std::pair<int, uint64_t>> m_LiveBeforeDownload;
    // Streams whose records are no longer stored this session: a message of theirs lost its row.
    std::array<bool, 10> m_RowLostInStream{};
};

class CMsgServerTH : public CWnd {
public:
    // processor: the message server's; null takes the one the message server published.
    explicit CMsgServerTH(std::shared_ptr<CFOMessage> processor = nullptr);
    ~CMsgServerTH() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // 1 when it handled the node (it always gives the node back). The host messages queued right
    // behind it are taken with it as one burst, committed once before anything of it is shown.
    LRESULT OnHostMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnCheckDatabase(WPARAM market);
    LRESULT OnTradedQtyLookup(WPARAM token, LPARAM out);
    LRESULT OnTradedQtyReload();

    CFOMessageTH& GetHandler() { return m_Handler; }
    // Messages kept because the market's database could not be opened on this thread.
    size_t GetHeldCount() const { return m_Held.size(); }

    // Lets thread 3's thread window create this handler (kind 27).
    static void InstallFactory();

private:
    struct HELD {
        int market = 0;
        int source = 0;
        std::vector<uint8_t> msg;
    };
    void Handle(int market, int source, const uint8_t* msg, size_t length);
    // One host message's node.
    LRESULT HandleHostMessage(WPARAM wParam, LPARAM lParam);
    // The host messages for this window at the head of the thread's queue, into m_Burst.
    void TakeBurst();
    // The leave of a burst's post batch: the open commit group committed.
    static void CommitBurst(void*);
    // Handles the kept messages once the database opens; false while it still does not.
    bool HandleHeld();

    CFOMessageTH m_Handler;
    std::deque<HELD> m_Held;
    std::vector<std::pair<WPARAM, LPARAM>> m_Burst;
    UINT m_nRetryTimer = 0;
};
