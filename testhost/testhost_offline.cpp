// The host's side of an offline run of an order or exercise file: the delay between two requests
// asked for at its start (9020 answered by 9021), and the count of answers stated at its end (9020, no answer).
#include "testhost/testhost.h"
#include "testhost/wirefields.h"

namespace testhost {

namespace f = fields;

namespace {

constexpr int16_t kCodeDelayRequest = 9020;
constexpr int16_t kCodeDelayAnswer = 9021;
constexpr size_t kDelayLength = 48;
constexpr size_t kRunFlag = 40;
constexpr size_t kRunCount = 42;
// The count takes bytes 42 to 45, so the two bytes of the delay at 46 end the message at 48.
constexpr size_t kDelaySeconds = 46;

}  // namespace

// Handles both ends of a run. Returns false for other messages, and also for a 9020 of the wrong
// length after noting the fault.
bool CTestHost::AnswerOfflineDelayLocked(const Bytes& request) {
    if (request.size() < 12 || f::I16(request, 10) != kCodeDelayRequest) return false;
    if (request.size() != kDelayLength || f::I16(request, 38) != static_cast<int16_t>(kDelayLength)) {
        OrderFaultLocked("offline delay request: length " + std::to_string(request.size()));
        return false;
    }
    OfflineDelayRequest r;
    r.flag[0] = request[kRunFlag];
    r.flag[1] = request[kRunFlag + 1];
    r.count = f::I32(request, kRunCount);
    // Only the flag pair 1, 0 opens a run; other values are taken as its end and get no answer.
    const bool opening = r.flag[0] == 1 && r.flag[1] == 0;
    // The counter must be read before it is reset below. After three counted answers the closing
    // request records 3, and the next run starts from 0.
    if (!opening) r.answersSent = m_nOfflineRunAnswers;
    m_bOfflineRunOpen = opening;
    m_nOfflineRunAnswers = 0;
    m_offlineDelayRequests.push_back(r);
    if (opening) {
        Bytes m = BuildHostMessage(kCodeDelayAnswer, static_cast<int16_t>(kDelayLength));
        WriteBE16(m.data() + kDelaySeconds, static_cast<uint16_t>(m_nOfflineDelay));
        StampSequenceLocked(m);
        WriteFrameLocked(m, FrameFault::None);
    }
    return true;
}

// True means the request was taken and waits, in order of arrival, for HoldNewOrderAnswers(false).
bool CTestHost::HoldNewOrderLocked(const Bytes& request) {
    if (!m_bHoldNewOrders || request.size() < 12) return false;
    const int16_t code = f::I16(request, 10);
    if (code != 2000 && code != 2100) return false;
    m_heldNewOrders.push_back(request);
    return true;
}

void CTestHost::HoldNewOrderAnswers(bool hold) {
    std::lock_guard guard(m_lock);
    m_bHoldNewOrders = hold;
    if (hold) return;
    std::vector<Bytes> held;
    // The list is emptied before the answers are made, with the hold already off, so the requests
    // are answered from a separate list and once only.
    held.swap(m_heldNewOrders);
    // A request that AnswerOrderLocked does not take is passed on as a spread order.
    for (const Bytes& request : held)
        if (!AnswerOrderLocked(request)) AnswerSpreadLocked(request);
}

size_t CTestHost::HeldNewOrderRequests() const {
    std::lock_guard guard(m_lock);
    return m_heldNewOrders.size();
}

// Counts only while a run is open, and only the codes listed here.
void CTestHost::CountOfflineRunAnswerLocked(const Bytes& msg) {
    if (!m_bOfflineRunOpen || msg.size() < 12) return;
    switch (f::I16(msg, 10)) {
    case 2021:
    case 2073:
    case 2231:
    case 2124:
    case 2154: ++m_nOfflineRunAnswers; break;
    default: break;
    }
}

std::vector<CTestHost::OfflineDelayRequest> CTestHost::OfflineDelayRequests() const {
    std::lock_guard guard(m_lock);
    return m_offlineDelayRequests;
}

void CTestHost::SetOfflineDelay(int16_t seconds) {
    std::lock_guard guard(m_lock);
    m_nOfflineDelay = seconds;
}

}  // namespace testhost
