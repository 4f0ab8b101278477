// Channel windows: hidden windows on a worker thread that own one transport and route every
// message from the host to the windows that want it, holding early answers in a re-route queue.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/utility.h"
#include "net/networkprotocol.h"
#include "platform/messages.h"
#include "session/appsession.h"
#include "session/routingfills.h"

// Re-route queue cell: the message, then a 16-byte trailer (window mask, group, first window
// type, posting low word, next cell's handle). A message longer than 512 bytes gets a longer cell.
inline constexpr int kReRouteCellMessage = 512;
inline constexpr int kReRouteCellTrailer = 16;
inline constexpr int kReRouteCellSize = kReRouteCellMessage + kReRouteCellTrailer;
inline constexpr int kReRouteDrainStep = 30;
inline constexpr int kQueuedCodeCount = 79;

class CNetworkWindow : public CWnd, public IChannelWindowInfo {
public:
    // marketOrPosition: market index of an interactive window, circuit position of the broadcast one.
    explicit CNetworkWindow(int marketOrPosition);
    ~CNetworkWindow() override;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT id) override;

    // Routes one message whose header is in host order (called by the transport).
    virtual void RouteReceivedMessage(uint8_t* msg, int length, int streamId);
    // Around the messages of one broadcast datagram (called by the transport): what routing asks
    // of the session (suspension, stream's market, session state, routing and window tables) is
    // asked once at the start and holds for the datagram's messages. Nobody sees a message of the
    // datagram before its notice ends (posts wait in the notice's batch), so a change made by
    // another thread meanwhile is seen at the next datagram as if it came just after this one.
    virtual void BeginDatagram(int streamId);
    void EndDatagram() { m_datagram.open = false; }
    // One drain step of the re-route queue; the number of cells left.
    virtual int ReRouteMessage();
    virtual BOOL IsTransportOpen();
    virtual void SetTransportAddresses(const std::string& a, const std::string& b, const std::string& c);
    // "<market name>  <text>" to the message server as a status line.
    virtual void SendStatusText(const std::string& text);
    int GetSelector() const { return m_nSelector; }
    void SetSelector(int value) { m_nSelector = value; }
    int GetMarketIndex() const override { return -1; }
    bool IsTcpInteractive() const override { return false; }

    virtual LRESULT OnX25Completion(WPARAM, LPARAM) { return 0; }
    virtual LRESULT OnBroadcastData(WPARAM, LPARAM) { return 0; }
    virtual LRESULT OnSocketEvent(WPARAM, LPARAM) { return 0; }
    virtual LRESULT OnSendRequest(WPARAM, LPARAM) { return 0; }
    virtual LRESULT OnDrainQueue(WPARAM, LPARAM);
    virtual LRESULT OnCreate() { return 0; }
    virtual LRESULT OnConnectionLost(WPARAM, LPARAM);
    virtual LRESULT OnSignOff(WPARAM, LPARAM) { return 0; }
    virtual LRESULT OnLogonComplete(WPARAM, LPARAM) { return 0; }
    // Command messages sent to a channel window are consumed.
    virtual LRESULT OnCommand(WPARAM, LPARAM) { return 1; }

    // Queue operations. AddMessageToList copies the message (length bytes) into a new cell.
    BOOL AddMessageToList(const uint8_t* msg, int length, uint32_t mask, int16_t group, int16_t firstType,
                          WORD lowWord);
    void DeleteList();
    // The queue session of market's interactive window, for any thread: a drain post carries the
    // session it belongs to, and one of an earlier session (a sign-off or a loss came between)
    // is refused. 0 while the market has no interactive window.
    static WPARAM GetInteractiveQueueSession(int market);
    WPARAM GetQueueSession() const { return m_nQueueSession; }
    int GetQueueCount() const { return m_nQueueCount; }
    bool IsQueueBypassed() const { return m_bQueueBypass != 0; }
    bool IsDrainPending() const { return m_bDrainPending != 0; }
    static bool IsQueuedCode(int16_t code);

    // Back-pressure of a stream transport. True when a window given a copy since the last call
    // has at least half the post limit waiting on its thread: the transport then reads no more
    // until ReceiversDrained, which holds once those queues are down to a quarter. A post beyond
    // the limit would be refused and its message lost.
    bool ReceiversFilling();
    bool ReceiversDrained();

    CNetworkProtocol* GetTransport() const { return m_pTransport.get(); }
    int GetRoutedCount() const { return m_nRouted.load(); }
    UINT IdleTimerId() const { return m_nIdleTimer; }
    UINT ReopenTimerId() const { return m_nReopenTimer; }

protected:
    // The routing of steps 3 and 4: the message goes to the routed windows of each group, or
    // into the queue while the market's session is not ready. sessionMarket names the market
    // whose session-active flag opens the queue.
    void RouteToWindows(uint8_t* msg, WORD postLength, WORD lowWord, int sessionMarket);
    // A copy to every open window of one type; the number posted.
    int PostToWindowsOfType(int type, const uint8_t* msg, WORD length, WORD lowWord);

    // Windows gathered for one shared node, in routing order.
    struct RouteTargets {
        const platform::PostTarget* targets[kRouteGroups * 31 * kMaxWindowSlots];
        int count = 0;
    };
    // Adds the live windows of a type, by ascending slot; changes: the window table's mark, read
    // once per message.
    void GatherWindowsOfType(int type, uint32_t changes, RouteTargets& shared);
    // For each set bit b >= 1 of mask, the windows of type firstType + b - 1: gathered into shared
    // when messages are shared, else each given a copy now.
    void PostToMask(uint32_t mask, int firstType, const uint8_t* msg, WORD length, WORD lowWord,
                    RouteTargets& shared);
    // One node for the gathered windows; the list is emptied.
    void PostShared(RouteTargets& shared, const uint8_t* msg, WORD length, WORD lowWord);

    // The answers of BeginDatagram; open while they hold. Anything that may run the thread's loop
    // (a drain step or a queued message, with their boxes) closes it: later messages ask again.
    struct DatagramAnswers {
        bool open = false;
        bool suspended = false;   // CBroadcast: broadcasts are dropped
        int streamId = 0;
        WORD lowWord = 0;         // CBroadcast: posting low word of the stream
        int8_t sessionActive = -1;  // of the window's market, asked when first needed; -1 not yet
        uint32_t fills = 0;       // routing tables' fill mark
        uint32_t changes = 0;     // window table's change mark
    };
    DatagramAnswers m_datagram;
    // Asked for every message: inline.
    uint32_t RoutingFills() const { return m_datagram.open ? m_datagram.fills : GetRoutingTableFills(); }
    uint32_t WindowTableChanges() const {
        return m_datagram.open ? m_datagram.changes : CAppSession::GetWindowTableChanges();
    }
    bool SessionActive(int market) {
        if (m_datagram.open && m_datagram.sessionActive >= 0) return m_datagram.sessionActive == 1;
        return AskSessionActive(market);
    }
    bool AskSessionActive(int market);

    std::unique_ptr<CNetworkProtocol> m_pTransport;
    int m_nPosition;
    int16_t m_nQueuedCodes[80] = {};
    int m_bQueueBypass = 0;
    HGLOBAL m_hQueueHead = nullptr;
    HGLOBAL m_hQueueTail = nullptr;
    int m_nQueueCount = 0;
    UINT m_nIdleTimer = 0;
    UINT m_nReopenTimer = 0;
    int m_nSelector = 0;
    int m_bDrainPending = 1;
    // Changes at each emptying of the queue (sign-offs), never the same in two windows or two
    // sessions; a drain post carries it in wParam.
    WPARAM m_nQueueSession = 0;
    // Makes the interactive window's session known to other threads (GetInteractiveQueueSession).
    void PublishQueueSession();
    std::atomic<int> m_nRouted{0};
    // Every routed window reads one shared, read-only node (the broadcast channel); else each gets
    // a copy of its own (the interactive answers, which their handlers may change).
    bool m_bShareMessages = false;
    // The transport reads a stream and holds off while its receivers fall behind.
    bool m_bWatchReceivers = false;

private:
    // A type's windows as last taken from the window table, with their queues; taken again when
    // the table has changed. Channel thread only.
    struct TypeTargets {
        uint32_t changes = 0;
        int count = 0;
        platform::PostTarget targets[kMaxWindowSlots];
    };
    std::array<TypeTargets, kWindowTypeCount> m_typeTargets;
    // What the routing table says of a code, looked up once and kept while the table stays:
    // the enabled rule's mask per group (present: which groups have one), and whether answers
    // with the code wait for the session. Channel thread only.
    struct CodeRoute {
        uint32_t fills = 0;  // the table's fill mark when looked up; 0: empty
        int16_t code = 0;
        bool queued = false;
        uint8_t present = 0;
        uint32_t masks[kRouteGroups] = {};
    };
    static constexpr size_t kCodeRouteSlots = 64;
    std::array<CodeRoute, kCodeRouteSlots> m_codeRoutes{};
    // Inline: asked for every message, and mostly found kept.
    const CodeRoute& RouteOfCode(int16_t code) {
        const CodeRoute& r = m_codeRoutes[static_cast<uint16_t>(code) % kCodeRouteSlots];
        return r.fills == RoutingFills() && r.code == code ? r : LookUpRoute(code);
    }
    const CodeRoute& LookUpRoute(int16_t code);
    // The windows a shared message of a code goes to, gathered over all its groups, kept with its
    // route (same slot) while the window table stays as it was (changes). Channel thread only.
    struct CodePlan {
        uint32_t fills = 0;  // of the route it was gathered for; 0: none
        int16_t code = 0;
        uint32_t changes = 0;
        int count = 0;
        const platform::PostTarget* targets[16];
    };
    std::array<CodePlan, kCodeRouteSlots> m_codePlans{};
    // Posts the message as one shared node to every window its route names, when nothing waits
    // in the queue for it; false (nothing done) when the route has to take the steps one by one.
    bool PostAlongPlan(const CodeRoute& route, int sessionMarket, const uint8_t* msg, WORD length, WORD lowWord);
    // Windows given a copy since ReceiversFilling last looked (kept only for a stream transport),
    // and those it found filling.
    std::vector<HWND> m_postedTo;
    std::vector<HWND> m_filling;

    void InitQueuedCodeTable();
};
