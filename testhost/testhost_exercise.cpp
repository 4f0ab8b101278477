// The host's exercise desk: the table of exercise and position-liquidation requests, their
// answers and refusals, and the answers a test has the exchange or a clearing member send.
#include <deque>
#include <map>
#include <set>

#include "testhost/hostmarket.h"
#include "testhost/orderdesk.h"
#include "testhost/testhost.h"
#include "testhost/wirefields.h"

namespace testhost {

namespace {

// Offsets of the 160-byte layout.
constexpr size_t kExReason = 40, kExToken = 42, kExInstrument = 46, kExSymbol = 52, kExExpiry = 62, kExStrike = 66,
                 kExOptionType = 70, kExKind = 74, kExNumber = 76, kExMarketType = 84, kExAccount = 86,
                 kExQuantity = 96, kExOwner = 100, kExChoice = 102, kExRequestTime = 104, kExBranch = 108,
                 kExUser = 110, kExTMId = 112, kExRemarks = 117, kExParticipant = 147;
constexpr int16_t kExErrClosed = 9551, kExErrLot = 16328, kExErrUnknown = 16273, kExErrNotModifiable = 16346,
                  kExErrNotCancellable = 16344, kExErrOtherBroker = 16521, kExErrNoLink = 16518;

// The answer of code to a kept or requested record: the header in network order.
Bytes ExPlAnswerOf(const Bytes& record, int16_t code, int16_t error, int32_t now) {
    Bytes m = record;
    m.resize(kExPlLength);
    for (size_t i = 0; i < 40; ++i) m[i] = 0;
    const Bytes header = BuildHostMessage(code, kExPlLength, error);
    std::copy(header.begin(), header.begin() + 40, m.begin());
    m[8] = record.size() > 9 ? record[8] : ' ';
    m[9] = record.size() > 9 ? record[9] : ' ';
    fields::Put32(m, 4, now);
    return m;
}

}  // namespace

struct CTestHost::ExPlDesk {
    struct Kept {
        Bytes record;  // the last answer
        int state = 1;
        int32_t userId = 0;
    };
    bool exerciseOpen = true;
    bool liquidationOpen = true;
    std::map<std::string, std::set<std::string>> links;
    std::map<int16_t, std::deque<std::pair<int16_t, int16_t>>> scripts;
    std::map<double, Kept> kept;
    double lastNumber = 5000;
    std::vector<Bytes> requests;
    std::vector<std::string> faults;
};

void CTestHost::ExPlDeskDeleter::operator()(ExPlDesk* desk) const { delete desk; }

CTestHost::ExPlDesk& CTestHost::ExPlDeskLocked() const {
    if (!m_pExPlDesk) m_pExPlDesk.reset(new ExPlDesk);
    return *m_pExPlDesk;
}

void CTestHost::SetExPlMarketOpen(bool exercise, bool liquidation) {
    std::lock_guard guard(m_lock);
    ExPlDeskLocked().exerciseOpen = exercise;
    ExPlDeskLocked().liquidationOpen = liquidation;
}

void CTestHost::LinkExPlMembers(const std::string& member, const std::string& linked) {
    std::lock_guard guard(m_lock);
    ExPlDeskLocked().links[member].insert(linked);
}

void CTestHost::ScriptExPlRefusal(int16_t requestCode, int16_t error, int16_t reason) {
    std::lock_guard guard(m_lock);
    ExPlDeskLocked().scripts[requestCode].emplace_back(error, reason);
}

int CTestHost::ExPlState(double number) const {
    std::lock_guard guard(m_lock);
    auto it = ExPlDeskLocked().kept.find(number);
    return it == ExPlDeskLocked().kept.end() ? 0 : it->second.state;
}

std::vector<Bytes> CTestHost::ExPlRequests() const {
    std::lock_guard guard(m_lock);
    return ExPlDeskLocked().requests;
}

std::vector<std::string> CTestHost::ExPlFaults() const {
    std::lock_guard guard(m_lock);
    return ExPlDeskLocked().faults;
}

bool CTestHost::AnswerExPlLocked(const Bytes& request) {
    if (request.size() < 40) return false;
    const int16_t code = fields::I16(request, 10);
    if (code != 4000 && code != 4005 && code != 4008) return false;
    ExPlDesk& desk = ExPlDeskLocked();
    desk.requests.push_back(request);
    m_cv.notify_all();
    if (request.size() != static_cast<size_t>(kExPlLength) || fields::I16(request, 38) != kExPlLength) {
        desk.faults.push_back("exercise request " + std::to_string(code) + " of " + std::to_string(request.size()) +
                              " bytes");
        return true;
    }
    if (m_nSignedOnUser == 0) {
        desk.faults.push_back("exercise request " + std::to_string(code) + " before a sign-on");
        return true;
    }
    const int32_t now = HostNow();
    const int16_t confirmation = code == 4000 ? 4002 : code == 4005 ? 4007 : 4010;
    auto refuse = [&](int16_t error, int16_t reason) {
        Bytes answer = ExPlAnswerOf(request, confirmation, error, now);
        fields::Put16(answer, kExReason, reason);
        StampSequenceLocked(answer);
        WriteFrameLocked(answer, FrameFault::None);
        return true;
    };
    if (auto it = desk.scripts.find(code); it != desk.scripts.end() && !it->second.empty()) {
        const auto [error, reason] = it->second.front();
        it->second.pop_front();
        return refuse(error, reason);
    }
    const int16_t kind = fields::I16(request, kExKind);
    if (kind == 1 ? !desk.exerciseOpen : !desk.liquidationOpen) return refuse(kExErrClosed, kind == 1 ? 2 : 3);
    const int32_t token = fields::I32(request, kExToken);
    const ContractLine* contract = m_pMarket ? m_pMarket->FindContract(token) : nullptr;
    if (contract == nullptr) return refuse(kExErrUnknown, 5);
    const int32_t quantity = fields::I32(request, kExQuantity);
    const int32_t lot = contract->regularLot;
    if (quantity <= 0 || (lot > 0 && (quantity < contract->minimumLot || (quantity - contract->minimumLot) % lot != 0)))
        return refuse(kExErrLot, 0);
    const auto user = m_logonUsers.find(m_nSignedOnUser);
    const std::string own = user != m_logonUsers.end() ? user->second.memberId : std::string();
    const std::string tm = fields::TextAt(request, kExTMId, 5);
    if (tm != own) {
        const bool manager = user != m_logonUsers.end() && user->second.userType == 4 &&
                             (user->second.signOn.memberCategory == 3 || user->second.signOn.memberCategory == 4);
        if (!manager) return refuse(kExErrOtherBroker, 6);
        if (!desk.links[own].contains(tm)) return refuse(kExErrNoLink, 6);
    }
    const double number = fields::GetDouble(request, kExNumber);
    if (code != 4000) {
        auto it = desk.kept.find(number);
        if (it == desk.kept.end() || it->second.state == 3)
            return refuse(code == 4005 ? kExErrNotModifiable : kExErrNotCancellable, kind == 1 ? 2 : 3);
    }
    const double assigned = code == 4000 ? ++desk.lastNumber : number;
    Bytes record = request;
    fields::PutDouble(record, kExNumber, assigned);
    fields::Put32(record, kExRequestTime, now);
    const int16_t echo = code == 4000 ? 4001 : code == 4005 ? 4006 : 4009;
    for (int16_t c : {echo, confirmation}) {
        Bytes answer = ExPlAnswerOf(record, c, 0, now);
        fields::Put16(answer, kExReason, 0);
        StampSequenceLocked(answer);
        WriteFrameLocked(answer, FrameFault::None);
    }
    ExPlDesk::Kept& kept = desk.kept[assigned];
    kept.record = record;
    kept.state = code == 4000 ? 1 : code == 4005 ? 2 : 3;
    kept.userId = m_nSignedOnUser;
    return true;
}

double CTestHost::SendExPlAnswer(const ExPlPush& push) {
    std::lock_guard guard(m_lock);
    if (m_conn == -1 || m_nSignedOnUser == 0) return 0;
    ExPlDesk& desk = ExPlDeskLocked();
    const int32_t now = HostNow();
    Bytes record;
    double number = push.number;
    if (number != 0) {
        auto it = desk.kept.find(number);
        if (it == desk.kept.end()) return 0;
        record = it->second.record;
    } else {
        number = ++desk.lastNumber;
        record.assign(kExPlLength, 0);
        const ContractLine* c = m_pMarket ? m_pMarket->FindContract(push.token) : nullptr;
        if (c != nullptr) {
            record[8] = static_cast<uint8_t>(c->symbol.size() > 0 ? c->symbol[0] : ' ');
            record[9] = static_cast<uint8_t>(c->symbol.size() > 1 ? c->symbol[1] : ' ');
            fields::PutText(record, kExInstrument, c->instrument, 6);
            fields::PutText(record, kExSymbol, c->symbol, 10);
            fields::Put32(record, kExExpiry, c->expiry);
            fields::Put32(record, kExStrike, c->strike);
            fields::PutText(record, kExOptionType, c->optionType, 2);
        }
        fields::Put32(record, kExToken, push.token);
        fields::Put16(record, kExKind, push.kind);
        fields::Put16(record, kExChoice, push.choice);
        fields::Put16(record, kExMarketType, 1);
        fields::Put32(record, kExQuantity, push.quantity);
        fields::Put16(record, kExOwner, push.owner);
        fields::PutText(record, kExAccount, push.account, 10);
        fields::PutText(record, kExTMId, push.tmId, 5);
        fields::PutText(record, kExParticipant, push.participant, 12);
        fields::PutText(record, kExRemarks, push.remarks, 30);
        fields::Put16(record, kExBranch, push.branch);
        fields::Put16(record, kExUser, push.user);
        fields::Put32(record, kExRequestTime, now);
    }
    fields::PutDouble(record, kExNumber, number);
    Bytes answer = ExPlAnswerOf(record, push.code, push.error, now);
    fields::Put16(answer, kExReason, push.reason);
    StampSequenceLocked(answer);
    if (!WriteFrameLocked(answer, FrameFault::None)) return 0;
    const bool confirmed = push.error == 0 && (push.code == 4002 || push.code == 4007 || push.code == 4010);
    if (confirmed) {
        ExPlDesk::Kept& kept = desk.kept[number];
        kept.record = record;
        kept.state = push.code == 4002 ? 1 : push.code == 4007 ? 2 : 3;
        kept.userId = m_nSignedOnUser;
    }
    return number;
}

}  // namespace testhost
