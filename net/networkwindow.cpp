/*
 * Routes each host message to the windows that the routing table names for its code, and holds
 * certain answers in a linked queue of memory cells until the market's session is active.
 * RouteToWindows is the way in: it finds the code's cached route, then either posts through a kept
 * list of windows or walks the route group by group, posting or queuing. Once the session is
 * active, arriving messages and WM_DRAIN_REROUTE_QUEUE posts empty the queue in steps; when it is
 * empty, m_bQueueBypass lets later answers go straight through. DeleteList throws the queue away,
 * starts holding again and takes a new session number, so that drain posts of the earlier session
 * are refused.
 */
#include "net/networkwindow.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "core/globalchain.h"
#include "core/wire.h"
#include "core/zpmemorymgr.h"
#include "net/netenvironment.h"
#include "net/netmessages.h"
#include "platform/globalmem.h"
#include "platform/msgbox.h"
#include "session/appsession.h"
#include "session/routingfills.h"

namespace {

// Answers to orders and trades that wait for the market's session to be ready.
constexpr int16_t kQueuedCodes[kQueuedCodeCount] = {
    1701, 1711, 1721, 1723, 1725, 1731, 1741, 2001, 2003, 2007, 2008, 2011, 2012, 2021, 2041, 2042,
    2044, 2061, 2071, 2072, 2073, 2074, 2075, 2076, 2077, 2078, 2081, 2101, 2103, 2105, 2107, 2109,
    2111, 2119, 2121, 2123, 2124, 2125, 2126, 2127, 2128, 2129, 2130, 2131, 2132, 2133, 2134, 2135,
    2136, 2137, 2138, 2154, 2155, 2156, 2170, 2212, 2222, 2231, 2282, 2286, 2287, 2288, 2292, 5123,
    5125, 5127, 5129, 5295, 5303, 5327, 5442, 5446, 5447, 5717, 5731, 5733, 6013, 9002, 9004};

int16_t SortedQueuedCodes[kQueuedCodeCount];
// Runs during static initialisation, so that windows built afterwards find the table in ascending
// order, which the binary search in IsQueuedCode depends on.
const bool kSorted = [] {
    std::copy(std::begin(kQueuedCodes), std::end(kQueuedCodes), SortedQueuedCodes);
    std::sort(std::begin(SortedQueuedCodes), std::end(SortedQueuedCodes));
    return true;
}();

// Queue sessions are numbered across all channel windows: a drain post meant for one never
// matches another window's session or a later one of its own.
std::atomic<WPARAM> gNextQueueSession{0};
// The current session of each market's interactive window.
std::atomic<WPARAM> gInteractiveQueueSession[2]{};

// Sits at the very end of a cell. next has to stay the last field: AddMessageToList links a cell
// by overwriting the final four bytes of the one before it.
struct CellTrailer {
    uint32_t mask;
    int16_t group;
    int16_t firstType;
    uint16_t lowWord;
    uint16_t pad;
    uint32_t next;
};
static_assert(sizeof(CellTrailer) == kReRouteCellTrailer);


}  // namespace

CNetworkWindow::CNetworkWindow(int marketOrPosition)
    : m_nPosition(marketOrPosition), m_nQueueSession(++gNextQueueSession) {
    (void)kSorted;
    InitQueuedCodeTable();
}

// Session numbers start at 1, so the 0 given for a market without a window, or for an index other
// than 0 and 1, matches no window's session.
WPARAM CNetworkWindow::GetInteractiveQueueSession(int market) {
    return market == 0 || market == 1 ? gInteractiveQueueSession[market].load() : 0;
}

// Neither the constructor nor DeleteList publishes the number it takes. Until this runs, other
// threads still read the earlier one, and OnDrainQueue refuses the posts they make with it.
void CNetworkWindow::PublishQueueSession() {
    if (m_nPosition == 0 || m_nPosition == 1) gInteractiveQueueSession[m_nPosition].store(m_nQueueSession);
}

// The transport goes first, while the members it can reach through its owner pointer still exist.
// Derived parts are already destroyed here, so a virtual call back during Close gets this class's
// version. Messages still queued are freed without being posted.
CNetworkWindow::~CNetworkWindow() {
    if (m_pTransport && m_pTransport->IsOpen()) m_pTransport->Close();
    m_pTransport.reset();
    DeleteList();
}

// There are 80 slots for 79 codes; clearing them first leaves the last one 0.
void CNetworkWindow::InitQueuedCodeTable() {
    std::fill(std::begin(m_nQueuedCodes), std::end(m_nQueuedCodes), int16_t{0});
    std::copy(std::begin(SortedQueuedCodes), std::end(SortedQueuedCodes), m_nQueuedCodes);
}

bool CNetworkWindow::IsQueuedCode(int16_t code) {
    return std::binary_search(std::begin(SortedQueuedCodes), std::end(SortedQueuedCodes), code);
}

// Of the handlers named here only OnDrainQueue does work in this class; the others return a fixed
// value or do nothing until overridden.
LRESULT CNetworkWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: return OnCreate();
    case WM_TIMER: OnTimer(static_cast<UINT>(wParam)); return 0;
    case WM_X25_COMPLETION: return OnX25Completion(wParam, lParam);
    case WM_BROADCAST_DATA: return OnBroadcastData(wParam, lParam);
    case WM_SOCKET_EVENT: return OnSocketEvent(wParam, lParam);
    case WM_SEND_TO_HOST: return OnSendRequest(wParam, lParam);
    case WM_DRAIN_REROUTE_QUEUE: return OnDrainQueue(wParam, lParam);
    case WM_CONNECTION_LOST: return OnConnectionLost(wParam, lParam);
    case WM_SIGN_OFF_RESET: return OnSignOff(wParam, lParam);
    case WM_LOGON_COMPLETE: return OnLogonComplete(wParam, lParam);
    case WM_COMMAND: return OnCommand(wParam, lParam);
    default: return CWnd::WindowProc(msg, wParam, lParam);
    }
}

void CNetworkWindow::OnTimer(UINT) {}

void CNetworkWindow::RouteReceivedMessage(uint8_t*, int, int) {}

void CNetworkWindow::BeginDatagram(int streamId) {
    m_datagram.open = true;
    m_datagram.streamId = streamId;
    // The flag and table marks are read at once, but the session state only when a message first
    // needs it. The reset matters because EndDatagram clears just the open flag and leaves the
    // last answer behind.
    m_datagram.sessionActive = -1;
    m_datagram.fills = GetRoutingTableFills();
    m_datagram.changes = CAppSession::GetWindowTableChanges();
}

bool CNetworkWindow::AskSessionActive(int market) {
    const bool active = GetNetEnvironment().IsSessionActive(market);
    // The kept answer does not record its market, and SessionActive returns it whatever market is
    // asked for. All messages of one datagram must therefore ask about the same market.
    if (m_datagram.open) m_datagram.sessionActive = active ? 1 : 0;
    return active;
}

BOOL CNetworkWindow::IsTransportOpen() { return m_pTransport ? m_pTransport->IsOpen() : 0; }

void CNetworkWindow::SetTransportAddresses(const std::string& a, const std::string& b, const std::string& c) {
    if (m_pTransport) m_pTransport->SetAddresses(a, b, c);
}

void CNetworkWindow::SendStatusText(const std::string& text) {
    const int market = GetMarketIndex() >= 0 ? GetMarketIndex() : m_nPosition;
    char line[512];
    std::snprintf(line, sizeof line, "%s%s%s", ChannelMarketName(market), "  ", text.c_str());
    HWND server = gApp.GetWindowHandle(kWtMessageServer, 0);
    if (!server) return;
    // The low byte of wParam carries the market and bit 8 is set, so market 1 gives 0x101. The
    // length leaves out the terminating zero, and text beyond the 512-byte line has been cut.
    gApp.m_Utility.PostToWindow(server, WM_MESSAGE_TEXT, static_cast<WORD>((market & 0xFF) | 0x100), line,
                                static_cast<WORD>(std::strlen(line)));
}

LRESULT CNetworkWindow::OnConnectionLost(WPARAM, LPARAM) { return 0; }

int CNetworkWindow::PostToWindowsOfType(int type, const uint8_t* msg, WORD length, WORD lowWord) {
    // The type's windows as one snapshot: a window registered or gone meanwhile moves no other.
    WINDOW_SNAPSHOT windows[kMaxWindowSlots];
    const int count = gApp.SnapshotWindows(type, windows, kMaxWindowSlots);
    int posted = 0;
    for (int i = 0; i < count; ++i) {
        if (gApp.m_Utility.PostToWindow(windows[i].hWnd, WM_HOST_DATA, lowWord, msg, length)) ++posted;
        // A window is noted once, and even when its post failed, so that ReceiversFilling still
        // looks at its queue.
        if (m_bWatchReceivers && std::find(m_postedTo.begin(), m_postedTo.end(), windows[i].hWnd) == m_postedTo.end())
            m_postedTo.push_back(windows[i].hWnd);
    }
    return posted;
}

// Looks only at windows posted to since the last call, but those found filling earlier stay listed
// until ReceiversDrained removes them, so the result can be true with no new post. The gap between
// the marks stops reading from switching on and off: with a limit of 1000, it pauses at 500 and
// resumes at 250.
bool CNetworkWindow::ReceiversFilling() {
    const size_t mark = platform::PostLimit() / 2;
    for (HWND h : m_postedTo)
        if (platform::PostQueueDepth(h) >= mark && std::find(m_filling.begin(), m_filling.end(), h) == m_filling.end())
            m_filling.push_back(h);
    m_postedTo.clear();
    return !m_filling.empty();
}

bool CNetworkWindow::ReceiversDrained() {
    const size_t mark = platform::PostLimit() / 4;
    // Each window leaves the list on its own once its depth is low enough, and is not looked at
    // again until another post to it. The windows need not all be at the mark at the same moment.
    std::erase_if(m_filling, [mark](HWND h) { return platform::PostQueueDepth(h) <= mark; });
    return m_filling.empty();
}

// The gathered list holds pointers into m_typeTargets, not copies. Refilling a type's entry before
// the list is posted would change its targets, which is why one mark has to serve the whole
// message.
void CNetworkWindow::GatherWindowsOfType(int type, uint32_t changes, RouteTargets& shared) {
    if (type < 0 || type >= kWindowTypeCount) return;
    TypeTargets& known = m_typeTargets[static_cast<size_t>(type)];
    if (known.changes != changes) {
        // Taken after reading the mark: a change meanwhile is seen now or at the next message (the
        // next datagram for a datagram's messages).
        WINDOW_SNAPSHOT windows[kMaxWindowSlots];
        known.count = gApp.SnapshotWindows(type, windows, kMaxWindowSlots);
        for (int i = 0; i < known.count; ++i) known.targets[i] = platform::PostTarget(windows[i].hWnd);
        known.changes = changes;
    }
    // A group's mask has 31 usable bits, and the array has room for every slot of 31 types in each
    // group, so the bound is not reached by gathering each bit once.
    for (int i = 0; i < known.count && shared.count < static_cast<int>(std::size(shared.targets)); ++i)
        shared.targets[shared.count++] = &known.targets[i];
}

void CNetworkWindow::PostToMask(uint32_t mask, int firstType, const uint8_t* msg, WORD length, WORD lowWord,
                                RouteTargets& shared) {
    mask &= ~1u;  // bit 0 names no window type
    if (mask == 0) return;
    // Taken once: a change meanwhile is seen at the next message (or datagram).
    const uint32_t changes = m_bShareMessages ? WindowTableChanges() : 0;
    // Each pass clears the lowest set bit, so types are taken in ascending order. With firstType
    // 30 and mask 0x0A, bits 1 and 3 name types 30 and 32.
    for (; mask != 0; mask &= mask - 1) {
        const int b = std::countr_zero(mask);
        if (m_bShareMessages)
            GatherWindowsOfType(firstType + b - 1, changes, shared);
        else
            PostToWindowsOfType(firstType + b - 1, msg, length, lowWord);
    }
}

const CNetworkWindow::CodeRoute& CNetworkWindow::LookUpRoute(int16_t code) {
    // Read before the table is searched: if the table is refilled meanwhile, the entry keeps the
    // older mark and is looked up again once the newer mark is seen.
    const uint32_t fills = RoutingFills();
    // Codes 64 apart share a slot and replace each other: 1701 and 2021 both land in slot 37. The
    // returned reference therefore holds only until another code is looked up.
    CodeRoute& r = m_codeRoutes[static_cast<uint16_t>(code) % kCodeRouteSlots];
    r = CodeRoute{};
    r.code = code;
    r.queued = IsQueuedCode(code);
    for (int g = 0; g < kRouteGroups; ++g) {
        const ROUTE_ENTRY* entry = gApp.FindRoute(g, code);
        if (!entry || entry->nEnabled != 1) continue;
        r.present = static_cast<uint8_t>(r.present | (1u << g));
        r.masks[g] = entry->dwWindowMask;
    }
    r.fills = fills;
    return r;
}

bool CNetworkWindow::PostAlongPlan(const CodeRoute& route, int sessionMarket, const uint8_t* msg, WORD length,
                                   WORD lowWord) {
    // Only a shared message that neither waits in the queue nor meets a drain step goes straight.
    if (!m_bShareMessages || route.present == 0 || (route.queued && !m_bQueueBypass)) return false;
    // With the session active and a drain pending, older messages must go out first, so the caller
    // takes the steps. While the session is inactive, a code that is not queued passes the waiting
    // cells.
    if (m_bDrainPending && !m_bQueueBypass && SessionActive(sessionMarket)) return false;
    // The slot comes from the route's address, so route must be the element inside m_codeRoutes; a
    // copy would give a meaningless index.
    CodePlan& plan = m_codePlans[static_cast<size_t>(&route - m_codeRoutes.data())];
    // Taken once: a change meanwhile is seen at the next message (or datagram).
    const uint32_t changes = WindowTableChanges();
    if (plan.fills != route.fills || plan.code != route.code || plan.changes != changes) {
        // The groups' windows in routing order, as the steps gather them.
        RouteTargets shared;
        for (int g = 0; g < kRouteGroups; ++g) {
            if ((route.present & (1u << g)) == 0) continue;
            for (uint32_t mask = route.masks[g] & ~1u; mask != 0; mask &= mask - 1)
                GatherWindowsOfType(30 * g + std::countr_zero(mask) - 1, changes, shared);
        }
        if (shared.count > static_cast<int>(std::size(plan.targets))) {
            // A route that has been looked up carries a nonzero mark, so 0 makes the next message
            // gather again. This happens from the 17th window on, as a plan holds 16.
            plan.fills = 0;  // too many to keep: gathered for each message
            PostShared(shared, msg, length, lowWord);
            return true;
        }
        std::copy(shared.targets, shared.targets + shared.count, plan.targets);
        plan.count = shared.count;
        plan.fills = route.fills;
        plan.code = route.code;
        plan.changes = changes;
    }
    if (plan.count > 0)
        gApp.m_Utility.PostSharedToWindows(plan.targets, plan.count, WM_HOST_DATA, lowWord, msg, length);
    // A route whose groups name no open window also ends here: the message counts as handled
    // although nothing was posted.
    return true;
}

void CNetworkWindow::PostShared(RouteTargets& shared, const uint8_t* msg, WORD length, WORD lowWord) {
    if (shared.count > 0)
        gApp.m_Utility.PostSharedToWindows(shared.targets, shared.count, WM_HOST_DATA, lowWord, msg, length);
    // Emptied so that RouteToWindows can go on gathering later groups after a drain step without
    // posting to the earlier windows twice.
    shared.count = 0;
}

void CNetworkWindow::RouteToWindows(uint8_t* msg, WORD postLength, WORD lowWord, int sessionMarket) {
    const int16_t code = HostField16(msg, 10);
    if (postLength > kMaxPoolBlock) {
        // No message block holds a copy: every post would fail unseen.
        char line[128];
        std::snprintf(line, sizeof line, "Message %d of %u bytes is longer than a message block (%d): not routed", code,
                      static_cast<unsigned>(postLength), kMaxPoolBlock);
        GetNetEnvironment().LogApplicationError(line);
        return;
    }
    // Only this window's thread counts: no locked add per message.
    m_nRouted.store(m_nRouted.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    // A broadcast goes to all its windows as one shared node; windows gathered so far get it
    // before a drain step posts older messages, so that each window sees the order it always did.
    RouteTargets shared;
    // A copy: a box shown while the queue drains may route other codes meanwhile.
    const CodeRoute& cached = RouteOfCode(code);
    if (PostAlongPlan(cached, sessionMarket, msg, postLength, lowWord)) return;
    const CodeRoute route = cached;
    // Whether the session is ready to drain the queue, asked once per message (or datagram).
    int sessionActive = -1;
    for (int g = 0; g < kRouteGroups; ++g) {
        if ((route.present & (1u << g)) == 0) continue;
        const uint32_t mask = route.masks[g];
        if (m_bDrainPending && !m_bQueueBypass && sessionActive < 0) sessionActive = SessionActive(sessionMarket) ? 1 : 0;
        if (m_bDrainPending && !m_bQueueBypass && sessionActive == 1) {
            PostShared(shared, msg, postLength, lowWord);
            // This stands inside the group loop, so a message with several groups may take several
            // steps. If the queue empties, the bypass is set before the test below and this
            // message is posted directly; if cells remain, a queued code joins the tail behind
            // them. Either way it follows the older answers.
            const int left = ReRouteMessage();
            m_datagram.open = false;  // a box of the drain step may have run the loop
            if (left <= 0) {
                m_bQueueBypass = 1;
                m_bDrainPending = 0;
            } else {
                PostMessage(WM_DRAIN_REROUTE_QUEUE, m_nQueueSession);
            }
        }
        if (!m_bQueueBypass && route.queued) {
            // Each group gets its own cell, since mask and first window type differ by group:
            // group 1 starts at type 30.
            AddMessageToList(msg, postLength, mask, static_cast<int16_t>(g), static_cast<int16_t>(30 * g), lowWord);
            m_datagram.open = false;  // as may one of the queue's boxes
            continue;
        }
        PostToMask(mask, 30 * g, msg, postLength, lowWord, shared);
    }
    PostShared(shared, msg, postLength, lowWord);
}

// Returns 0 and leaves the queue as it was when the message is null or empty, or its cell cannot
// be allocated or locked. The cell is filled completely before it is linked.
BOOL CNetworkWindow::AddMessageToList(const uint8_t* msg, int length, uint32_t mask, int16_t group,
                                      int16_t firstType, WORD lowWord) {
    if (!msg || length <= 0) return 0;
    // A 100-byte message gets a 528-byte cell with its trailer at 512; a 700-byte one gets 716
    // with the trailer at 700. Readers find the trailer from GlobalSize, so that must report
    // exactly the size asked for here.
    const int capacity = std::max(length, kReRouteCellMessage);
    const size_t size = static_cast<size_t>(capacity) + kReRouteCellTrailer;
    HGLOBAL cell = GlobalAlloc(GHND, size);
    if (!cell) {
        AfxMessageBox("Error in allocating memory in AddMessageToList in x25");
        return 0;
    }
    if (GlobalFlags(cell) & GMEM_DISCARDABLE) AfxMessageBox("Block is discardable (AddMessageToList)");
    auto* p = static_cast<uint8_t*>(GlobalLock(cell));
    if (!p) {
        GlobalFree(cell);
        AfxMessageBox("Error in GlobalLock (AddMessageToList)");
        return 0;
    }
    std::memcpy(p, msg, static_cast<size_t>(length));
    CellTrailer t{mask, group, firstType, lowWord, 0, 0};
    std::memcpy(p + capacity, &t, sizeof t);
    GlobalUnlock(cell);
    if (m_hQueueTail) {
        auto* tail = static_cast<uint8_t*>(GlobalLock(m_hQueueTail));
        if (tail) {
            const size_t tailSize = GlobalSize(m_hQueueTail);
            const uint32_t bits = HandleToField(cell);
            std::memcpy(tail + tailSize - sizeof(uint32_t), &bits, sizeof bits);
            GlobalUnlock(m_hQueueTail);
        }
    } else {
        m_hQueueHead = cell;
    }
    m_hQueueTail = cell;
    ++m_nQueueCount;
    return 1;
}

// Posts from the head, at most 30 cells a call, so 70 waiting cells leave 40, then 10, then 0. A
// cell that fails a check stays at the head and ends the step.
int CNetworkWindow::ReRouteMessage() {
    for (int step = 0; step < kReRouteDrainStep && m_hQueueHead; ++step) {
        HGLOBAL cell = m_hQueueHead;
        char text[96];
        if (GlobalFlags(cell) & GMEM_DISCARDED) {
            AfxMessageBox("Block has been discarded (ReRouteMessage)");
            break;
        }
        const size_t size = GlobalSize(cell);
        if (size < static_cast<size_t>(kReRouteCellSize)) {
            std::snprintf(text, sizeof text, "Error in GlobalSize (ReRouteMessage) %d", static_cast<int>(size));
            AfxMessageBox(text);
            break;
        }
        auto* p = static_cast<uint8_t*>(GlobalLock(cell));
        if (!p) {
            AfxMessageBox("Error in GlobalLock (ReRouteMessage)");
            break;
        }
        const int capacity = static_cast<int>(size) - kReRouteCellTrailer;
        CellTrailer t;
        std::memcpy(&t, p + capacity, sizeof t);
        // The trailer keeps no length, so it is taken from the message's own field at offset 38
        // and held within the cell: 700 in a 512-byte message area posts 512 bytes.
        int length = HostField16(p, 38);
        length = std::clamp(length, 0, capacity);
        RouteTargets shared;
        // When messages are shared this only gathers and the next call posts; otherwise the copies
        // go out here and the next call finds an empty list.
        PostToMask(t.mask, t.firstType, p, static_cast<WORD>(length), t.lowWord, shared);
        PostShared(shared, p, static_cast<WORD>(length), t.lowWord);
        GlobalUnlock(cell);
        m_hQueueHead = FieldToHandle(t.next);
        GlobalFree(cell);
        --m_nQueueCount;
        if (!m_hQueueHead) m_hQueueTail = nullptr;
    }
    if (!m_hQueueHead) m_nQueueCount = 0;
    return m_nQueueCount;
}

LRESULT CNetworkWindow::OnDrainQueue(WPARAM wParam, LPARAM lParam) {
    // A drain step posted before a sign-off would end the next session's queuing before it began;
    // so would the message server's at the end of a download of an earlier session.
    (void)lParam;
    if (wParam != m_nQueueSession) return 0;
    const int before = m_nQueueCount;
    const int left = ReRouteMessage();
    if (left <= 0) {
        m_bQueueBypass = 1;
        m_bDrainPending = 0;
    } else if (left < before) {
        // Posts again only if this step removed something. A bad cell at the head would otherwise
        // bring up its message box without end.
        PostMessage(WM_DRAIN_REROUTE_QUEUE, m_nQueueSession);
    }
    return 0;
}

void CNetworkWindow::DeleteList() {
    while (m_hQueueHead) {
        HGLOBAL cell = m_hQueueHead;
        const size_t size = GlobalSize(cell);
        auto* p = static_cast<uint8_t*>(size >= static_cast<size_t>(kReRouteCellSize) ? GlobalLock(cell) : nullptr);
        if (!p) {
            char text[96];
            if (size < static_cast<size_t>(kReRouteCellSize))
                std::snprintf(text, sizeof text, "Error in GlobalSize (DeleteList) %d", static_cast<int>(size));
            else
                std::snprintf(text, sizeof text, "Error in GlobalLock (DeleteList)");
            AfxMessageBox(text);
            GlobalFree(cell);
            // The cell just freed held the only link to those after it.
            break;  // the rest of the chain cannot be found
        }
        CellTrailer t;
        std::memcpy(&t, p + size - kReRouteCellTrailer, sizeof t);
        GlobalUnlock(cell);
        GlobalFree(cell);
        m_hQueueHead = FieldToHandle(t.next);
    }
    m_hQueueHead = nullptr;
    m_hQueueTail = nullptr;
    m_nQueueCount = 0;
    // Back to the state of a new window: queued codes are held until the session is active and a
    // drain has emptied the queue.
    m_bQueueBypass = 0;
    m_bDrainPending = 1;
    m_nQueueSession = ++gNextQueueSession;
}
