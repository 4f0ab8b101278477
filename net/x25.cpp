/*
 * Drives one circuit by completion notices. Initialize records the owner's window and starts the
 * card library, so it has to come before Open, which passes that window along with the call. Each
 * notice then reaches OnEvent, which polls a completion into m_status and lets React pick the
 * reaction from its command and return code. Good completions go to the derived class's Receive;
 * failed ones give their buffer back and, but for the base's OnDisconnected, end in ReportLoss,
 * which names the call so that the owner can tell an old loss from a current one.
 */
#include "net/x25.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "net/netmessages.h"
#include "net/networkwindow.h"
#include "platform/messages.h"
#include "platform/msgbox.h"
#include "session/appsession.h"

namespace {

struct CompletionEntry {
    X25Reaction reaction;
    int code;
};

using R = X25Reaction;

// One row per command type that has one; the last entry of each row applies to every code the
// row does not list. The down entries listed before it are kept as the table gives them.
constexpr CompletionEntry kCallRow[] = {
    {R::Process, 0},  {R::Clear, 9},   {R::Clear, 18},  {R::Clear, 144}, {R::Clear, 145},
    {R::Clear, 146},  {R::Clear, 147}, {R::Clear, 160}, {R::Clear, 176}, {R::Disconnected, 10},
    {R::Down, 1},     {R::Down, 3},    {R::Down, 8},    {R::Down, 11},   {R::Down, 17},
    {R::Down, 20},    {R::Down, 22},   {R::Down, 34},   {R::Down, 35},   {R::Down, 178},
    {R::Down, 251},   {R::Down, 252},  {R::Down, 255},  {R::Down, 256},  {R::Down, 258},
    {R::Down, 259},   {R::Down, 263},  {R::Down, kX25AnyCode}};
constexpr CompletionEntry kListenRow[] = {
    {R::Process, 0}, {R::Down, 1},   {R::Down, 3},   {R::Down, 11},  {R::Down, 20},  {R::Down, 34},
    {R::Down, 35},   {R::Down, 251}, {R::Down, 252}, {R::Down, 255}, {R::Down, 256}, {R::Down, 258},
    {R::Down, 259},  {R::Down, 263}, {R::Down, kX25AnyCode}};
constexpr CompletionEntry kSendRow[] = {
    {R::Process, 0}, {R::Disconnected, 10}, {R::Down, 1},   {R::Down, 3},   {R::Down, 8},   {R::Down, 11},
    {R::Down, 20},   {R::Down, 24},         {R::Down, 34},  {R::Down, 35},  {R::Down, 251}, {R::Down, 252},
    {R::Down, 256},  {R::Down, 261},        {R::Down, 262}, {R::Down, 265}, {R::Down, kX25AnyCode}};
// A code's reaction depends on the command: 24 is Disconnected here but Down in kSendRow.
constexpr CompletionEntry kReceiveRow[] = {
    {R::Process, 0}, {R::Disconnected, 10}, {R::Disconnected, 24}, {R::Down, 3},   {R::Down, 6},
    {R::Down, 8},    {R::Down, 11},         {R::Down, 20},         {R::Down, 34},  {R::Down, 35},
    {R::Down, 251},  {R::Down, 252},        {R::Down, 255},        {R::Down, 256}, {R::Down, 261},
    {R::Down, 262},  {R::Down, 265},        {R::Down, kX25AnyCode}};
// 145 is Disconnected here, while in kCallRow it leads to Clear.
constexpr CompletionEntry kClearRow[] = {
    {R::Process, 0},   {R::Disconnected, 20}, {R::Disconnected, 145}, {R::Down, 1},   {R::Down, 3},
    {R::Down, 8},      {R::Down, 34},         {R::Down, 144},         {R::Down, 146}, {R::Down, 147},
    {R::Down, 160},    {R::Down, 176},        {R::Down, 178},         {R::Down, 256}, {R::Down, 258},
    {R::Down, 262},    {R::Down, 265},        {R::Down, kX25AnyCode}};

struct Row {
    int command;
    const CompletionEntry* entries;
    size_t count;
};

// The first number is the command matched against a completion's nCommand, not an index: 2, for
// example, has no row.
constexpr Row kRows[] = {{0, kCallRow, std::size(kCallRow)},
                         {1, kListenRow, std::size(kListenRow)},
                         {3, kSendRow, std::size(kSendRow)},
                         {7, kReceiveRow, std::size(kReceiveRow)},
                         {8, kClearRow, std::size(kClearRow)}};

// Last errors of a poll that are not shown: no completion was left (a notice whose completions
// were taken by an earlier poll), a circuit released since its notice was posted, and a library
// that is not started.
bool IsSilentError(int code) {
    return code == X25_ERR_NOTHING_COMPLETED || code == X25_ERR_UNKNOWN_HANDLE || code == X25_ERR_NOT_STARTED;
}

}  // namespace

// The first match wins, so the kX25AnyCode entry must stay last in its row. For command 3, code 10
// stops at the second entry (Disconnected), while 99 matches none and falls through to the last
// (Down). When the result is false, *reaction is left unset.
bool CX25::FindReaction(int command, int code, X25Reaction* reaction) {
    for (const Row& row : kRows) {
        if (row.command != command) continue;
        for (size_t i = 0; i < row.count; ++i) {
            if (row.entries[i].code == code || row.entries[i].code == kX25AnyCode) {
                *reaction = row.entries[i].reaction;
                return true;
            }
        }
        return false;
    }
    return false;
}

CX25::CX25(CNetworkWindow* owner, const std::string& address, const std::string& local, const std::string& callData,
           const std::string& server)
    : CNetworkProtocol(owner),
      m_pCard(&X25Library()),
      m_strAddress(address),
      m_strLocal(local),
      m_strCallData(callData),
      m_strServer(server) {}

CX25::~CX25() = default;

// Bytes beyond m_nUserData may still hold an earlier, longer text, so the array is to be read only
// together with its length.
void CX25::PrepareUserData() {
    m_nUserData = static_cast<int>(std::min(m_strCallData.size(), static_cast<size_t>(kX25MaxCallUserData)));
    std::memcpy(m_userData, m_strCallData.data(), static_cast<size_t>(m_nUserData));
}

BOOL CX25::Initialize() {
    m_hOwner = m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr;
    if (m_pCard->start(kX25LibraryVersion, WM_X25_COMPLETION) != 0) {
        AfxMessageBox("Error in X25init");
        return 0;
    }
    PrepareUserData();
    return 1;
}

intptr_t CX25::Open() {
    if (m_hCircuit != -1) ClearCircuit(nullptr);
    // Done again here because SetAddresses may have changed the text since Initialize.
    PrepareUserData();
    m_bConnected = false;
    m_bLossReported = false;
    // Counted before the call is placed, so that even a refusal is reported under the new number.
    // If the notice of call 4 is still queued when call 5 is placed, TakeLossNotice turns it down.
    ++m_nCall;
    int circuit = -1;
    int rc = -1;
    if (!m_strServer.empty()) {
        rc = m_pCard->callEx(&circuit, m_userData, m_nUserData, m_strServer.c_str(),
                             static_cast<int>(m_strServer.size()), m_strAddress.c_str(), m_strLocal.c_str(),
                             kX25CallTimeoutSeconds, m_hOwner);
    } else {
        X25_USER_DATA userData{};
        userData.nLength = static_cast<uint8_t>(m_nUserData);
        std::memcpy(userData.data, m_userData, static_cast<size_t>(m_nUserData));
        rc = m_pCard->call(m_strAddress.c_str(), m_strLocal.c_str(), &userData, kX25CallTimeoutSeconds, &circuit,
                           m_hOwner);
    }
    // Both start at -1, so a call that gives no circuit counts as refused whatever it returned.
    // The loss is only posted, so the owner handles it after Open has returned 0.
    if (rc == -1 || circuit == -1) {
        m_hCircuit = -1;
        ReportLoss();
        return 0;
    }
    m_hCircuit = circuit;
    return circuit;
}

// Takes effect at the next Open; a circuit already up stays as it is.
void CX25::SetAddresses(const std::string& address, const std::string& local, const std::string& callData) {
    m_strAddress = address;
    m_strLocal = local;
    m_strCallData = callData;
}

void CX25::SetCallParameters(const std::string& address, const std::string& local, const std::string& callData,
                             const std::string& server) {
    SetAddresses(address, local, callData);
    m_strServer = server;
}

// Without a circuit this only resets the state, so it may be called repeatedly. Resetting the loss
// flag lets the next circuit report its own loss.
void CX25::ClearCircuit(const X25_CLEAR_BLOCK* block) {
    if (m_hCircuit != -1) m_pCard->clear(m_hCircuit, block);
    m_hCircuit = -1;
    m_bConnected = false;
    m_bLossReported = false;
}

void CX25::OnEvent(WPARAM wParam, LPARAM lParam) {
    m_nResult = 0;
    // With seven completions waiting, five are taken now and a notice is posted; the next turn
    // takes two, and its third poll ends on a silent error. With exactly five, the extra notice
    // simply finds nothing.
    for (int i = 0; i < kX25PollsPerNotice; ++i) {
        const int rc = m_pCard->poll(wParam, &m_status);
        if (rc == -1) {
            const int error = m_pCard->lastError();
            if (!IsSilentError(error)) {
                char text[64];
                std::snprintf(text, sizeof text, "X25 Error - code %04Xh", static_cast<unsigned>(error));
                AfxMessageBox(text);
            }
            return;
        }
        if (rc != 0) {
            AfxMessageBox("Unexpected EICON error code");
            return;
        }
        React();
    }
    if (m_hOwner) ::PostMessage(m_hOwner, WM_X25_COMPLETION, wParam, lParam);
}

// A message box runs the message loop, where a nested poll can overwrite m_status, so a reaction
// must take what it needs from it before a box can show.
void CX25::React() {
    X25Reaction reaction;
    if (!FindReaction(m_status.nCommand, m_status.nReturnCode, &reaction)) {
        // A command type without a row: nothing to do but give its buffer back.
        FreeBuffer(m_status.pBuffer);
        return;
    }
    switch (reaction) {
    // The buffer passes to Receive with the completion; the override has to free it.
    case X25Reaction::Process: Receive(); break;
    case X25Reaction::Down: OnCircuitDown(); break;
    case X25Reaction::Clear: HangUp(); break;
    case X25Reaction::Disconnected: OnDisconnected(); break;
    }
}

// The circuit number is kept, so IsOpen stays true until ClearCircuit or a new Open. The
// interactive Send relies on this to refuse requests between the loss and its handling.
void CX25::OnCircuitDown() {
    FreeBuffer(m_status.pBuffer);
    ReportLoss();
}

void CX25::HangUp() {
    // Hangs up the circuit named by the completion, which need not be m_hCircuit.
    m_pCard->hangUp(m_status.hCircuit, nullptr);
    FreeBuffer(m_status.pBuffer);
    ReportLoss();
}

void CX25::OnDisconnected() {
    // Forgotten without a clear; a later ClearCircuit then makes no card call for it. The loss is
    // not reported here: the overrides do that, each in its own way.
    m_hCircuit = -1;
    m_bConnected = false;
    FreeBuffer(m_status.pBuffer);
    // A report connection learns this way that the host has ended the download.
    if (m_pOwner && m_pOwner->GetSelector() != 0) {
        if (HWND report = gApp.GetWindowHandle(kWtReportWindow, 0)) ::PostMessage(report, WM_REPORT_EVENT, 0, 0);
    }
}

void CX25::PostReceiveOf(int size) {
    uint8_t* buffer = m_pCard->allocBuffer(size);
    if (!buffer) {
        AfxMessageBox("Error in x25alloc");
        ReportLoss();
        return;
    }
    // Once accepted, the buffer is the card's until a completion brings it back in
    // m_status.pBuffer; if refused, it is still ours to free.
    if (m_pCard->receive(m_hCircuit, buffer, size) == -1) {
        FreeBuffer(buffer);
        ReportLoss();
    }
}

void CX25::FreeBuffer(uint8_t* buffer) {
    // A completion may carry no buffer, so callers pass pBuffer on unchecked.
    if (!buffer) return;
    if (m_pCard->freeBuffer(buffer) != 0) AfxMessageBox("EICON Memory problem");
}

void CX25::ReportLoss(bool send) {
    // Several commands of one circuit can fail together: the owner handles the loss once.
    if (m_bLossReported) return;
    // Set before the owner is told, since SendMessage runs its handler before returning and a
    // failure in there must not report the same loss again.
    m_bLossReported = true;
    const auto call = static_cast<LPARAM>(m_nCall);
    if (send) {
        if (m_pOwner) m_pOwner->SendMessage(WM_CONNECTION_LOST, 0, call);
    } else if (m_hOwner) {
        ::PostMessage(m_hOwner, WM_CONNECTION_LOST, 0, call);
    }
}
