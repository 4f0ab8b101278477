// The host's exercise desk: the table of exercise and position-liquidation requests, their
// answers and refusals, and the answers a test has the exchange or a clearing member send.
#include <algorithm>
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
    // The record's body from byte 40 on travels unchanged; only the first 40 bytes are rebuilt.
    // That lets one record serve for the echo, the confirmation and a later push, each with its
    // own code and error.
    Bytes m = record;
    m.resize(kExPlLength);
    for (size_t i = 0; i < 40; ++i) m[i] = 0;
    const Bytes header = BuildHostMessage(code, kExPlLength, error);
    std::copy(header.begin(), header.begin() + 40, m.begin());
    // Bytes 8 and 9 come from the record and not from the built header. A record too short to have
    // them gets blanks.
    m[8] = record.size() > 9 ? record[8] : ' ';
    m[9] = record.size() > 9 ? record[9] : ' ';
    fields::Put32(m, 4, now);
    return m;
}

}  // namespace

// The desk's whole state, guarded by the host's m_lock. The kept table holds the present state of
// each confirmed request, while the activity list holds its history; the inquiries are answered
// from the history and look into the table only to leave out cancelled requests.
struct CTestHost::ExPlDesk {
    struct Kept {
        // Its first 40 bytes are whatever the request or the push left there, since ExPlAnswerOf
        // writes a new header into each copy it sends. Read only the body from here.
        Bytes record;  // the last answer
        // 1 entered, 2 modified, 3 cancelled. ExPlState returns 0 for a number that is not kept,
        // so 0 must not become a state.
        int state = 1;
        int32_t userId = 0;
    };
    // One state change: the record as it stood, the activity (1 entry, 2 modification, 3
    // cancellation request, 4 cancelled) and its time.
    struct Activity {
        Bytes record;
        int16_t activity = 1;
        // Set by Record and unique within the desk, so it may run ahead of the clock.
        int32_t time = 0;
    };
    // Only ever appended to: lastPage and the inquiry's selections hold indexes into it, which
    // removing or reordering entries would break.
    std::vector<Activity> activities;
    // Holds answers, refusals and pushes of the request codes; the pages that answer inquiries are
    // not added.
    std::vector<Bytes> answers;  // as sent, with their sequences
    int32_t lastActivityTime = 0;
    bool repeatPage = false;
    std::vector<size_t> lastPage;  // indexes of the rows of the page sent last
    // Gives each activity a later time than the one before, even within one second or when the
    // clock steps back. With the last time at 1000 and now also 1000, the entry gets 1001. The
    // inquiries page by "later than the key", so two rows sharing a time could be split by a page
    // end and the second one lost.
    void Record(const Bytes& record, int16_t activity, int32_t now) {
        lastActivityTime = std::max(now, lastActivityTime + 1);
        activities.push_back({record, activity, lastActivityTime});
    }
    // Exercise requests, kind 1, look at the first flag; requests of every other kind look at the
    // second.
    bool exerciseOpen = true;
    bool liquidationOpen = true;
    // Runs one way: a member maps to those it may act for, and linking A to B does not let B act
    // for A.
    std::map<std::string, std::set<std::string>> links;
    // Request code to a queue of error and reason pairs, used up one per request in the order they
    // were scripted.
    std::map<int16_t, std::deque<std::pair<int16_t, int16_t>>> scripts;
    // Keyed by the number as a double. That is exact here, since whole numbers of fifteen digits
    // lie well below 2^53. Cancelled requests stay, in state 3.
    std::map<double, Kept> kept;
    // Fifteen digits, as the exchange numbers requests (the status page refuses shorter ones).
    double lastNumber = 260000000005000;
    // Every request or inquiry with one of the desk's codes, as it came, including those of a
    // wrong length that get no answer.
    std::vector<Bytes> requests;
    std::vector<std::string> faults;
};

// Deleting needs the complete type, which is defined in this source, so the pointer's deleter has
// its body here.
void CTestHost::ExPlDeskDeleter::operator()(ExPlDesk* desk) const { delete desk; }

// Made at first use, even by the const getters, so none of the callers has to check for a missing
// desk. The caller must hold m_lock.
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

// The refusal waits for the next request of that code and comes before the market, contract and
// quantity checks. It uses up no request number and leaves the kept table as it was.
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

std::vector<Bytes> CTestHost::ExPlAnswers() const {
    std::lock_guard guard(m_lock);
    return ExPlDeskLocked().answers;
}

std::vector<std::string> CTestHost::ExPlFaults() const {
    std::lock_guard guard(m_lock);
    return ExPlDeskLocked().faults;
}

// Returns false only when the message is not an exercise request, so that the caller can try it
// elsewhere; true means it was dealt with, even if it got no answer. The checks run from form to
// content: length, sign-on, scripted refusal, open market, contract, quantity, member, and last
// the number. The first that fails decides the error sent.
bool CTestHost::AnswerExPlLocked(const Bytes& request) {
    if (request.size() < 40) return false;
    const int16_t code = fields::I16(request, 10);
    if (code != 4000 && code != 4005 && code != 4008) return false;
    ExPlDesk& desk = ExPlDeskLocked();
    // Kept and announced before any check, so a test waiting on the condition variable also sees a
    // request that turns out to be malformed.
    desk.requests.push_back(request);
    m_cv.notify_all();
    // Both the size received and the length the header states must fit. A mismatch is noted as a
    // fault and gets no answer.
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
    // A refusal goes out under the confirmation's code with an error set, without the echo that
    // comes first on success. A refused 4005 gets a single 4007.
    const int16_t confirmation = code == 4000 ? 4002 : code == 4005 ? 4007 : 4010;
    // Sends the request's own body back with the error and reason. It returns true so that each
    // check can leave with "return refuse(...)".
    auto refuse = [&](int16_t error, int16_t reason) {
        Bytes answer = ExPlAnswerOf(request, confirmation, error, now);
        fields::Put16(answer, kExReason, reason);
        StampSequenceLocked(answer);
        WriteFrameLocked(answer, FrameFault::None);
        desk.answers.push_back(std::move(answer));
        return true;
    };
    if (auto it = desk.scripts.find(code); it != desk.scripts.end() && !it->second.empty()) {
        // The pair is copied out before pop_front destroys the queue's element; binding by
        // reference would leave both names dangling.
        const auto [error, reason] = it->second.front();
        it->second.pop_front();
        return refuse(error, reason);
    }
    const int16_t kind = fields::I16(request, kExKind);
    if (kind == 1 ? !desk.exerciseOpen : !desk.liquidationOpen) return refuse(kExErrClosed, kind == 1 ? 2 : 3);
    const int32_t token = fields::I32(request, kExToken);
    // Without a market no token is known, so each request that gets this far is refused as
    // unknown.
    const ContractLine* contract = m_pMarket ? m_pMarket->FindContract(token) : nullptr;
    if (contract == nullptr) return refuse(kExErrUnknown, 5);
    const int32_t quantity = fields::I32(request, kExQuantity);
    const int32_t lot = contract->regularLot;
    // The quantity must be the minimum lot plus whole regular lots. With a minimum of 50 and a lot
    // of 25, 100 passes (50 % 25 is 0) and 60 is refused (10 % 25 is 10). A regular lot of 0 turns
    // off both the step and the minimum, but the quantity must still be positive.
    if (quantity <= 0 || (lot > 0 && (quantity < contract->minimumLot || (quantity - contract->minimumLot) % lot != 0)))
        return refuse(kExErrLot, 0);
    const auto user = m_logonUsers.find(m_nSignedOnUser);
    const std::string own = user != m_logonUsers.end() ? user->second.memberId : std::string();
    const std::string tm = fields::TextAt(request, kExTMId, 5);
    // A request for one's own member needs no further right. For another member the user must be
    // of type 4 in a member of category 3 or 4, and the two members must have been linked by
    // LinkExPlMembers.
    if (tm != own) {
        const bool manager = user != m_logonUsers.end() && user->second.userType == 4 &&
                             (user->second.signOn.memberCategory == 3 || user->second.signOn.memberCategory == 4);
        if (!manager) return refuse(kExErrOtherBroker, 6);
        if (!desk.links[own].contains(tm)) return refuse(kExErrNoLink, 6);
    }
    const double number = fields::GetDouble(request, kExNumber);
    // A modification or cancellation needs a number that is kept and not yet cancelled, so
    // cancelling twice is refused the second time.
    if (code != 4000) {
        auto it = desk.kept.find(number);
        if (it == desk.kept.end() || it->second.state == 3)
            return refuse(code == 4005 ? kExErrNotModifiable : kExErrNotCancellable, kind == 1 ? 2 : 3);
    }
    // A new entry ignores the number it came with and takes the next one: the first is
    // 260000000005001. The others keep theirs.
    const double assigned = code == 4000 ? ++desk.lastNumber : number;
    Bytes record = request;
    fields::PutDouble(record, kExNumber, assigned);
    fields::Put32(record, kExRequestTime, now);
    const int16_t echo = code == 4000 ? 4001 : code == 4005 ? 4006 : 4009;
    // The order matters: first the echo, then the confirmation. A new entry gets 4001 and 4002, a
    // cancellation 4009 and 4010, each stamped with its own sequence just before it is written.
    for (int16_t c : {echo, confirmation}) {
        Bytes answer = ExPlAnswerOf(record, c, 0, now);
        fields::Put16(answer, kExReason, 0);
        StampSequenceLocked(answer);
        WriteFrameLocked(answer, FrameFault::None);
        desk.answers.push_back(std::move(answer));
    }
    // Creates the entry for a new number and overwrites it for a modification or cancellation, so
    // only the latest record is kept here. The earlier ones live on in the activities.
    ExPlDesk::Kept& kept = desk.kept[assigned];
    kept.record = record;
    kept.state = code == 4000 ? 1 : code == 4005 ? 2 : 3;
    kept.userId = m_nSignedOnUser;
    // A cancellation leaves two rows, the request and then its completion. Record sets them apart
    // in time: if both come at 1000 and the last activity was earlier, they get 1000 and 1001.
    if (code == 4008) desk.Record(record, 3, now);
    desk.Record(record, code == 4000 ? 1 : code == 4005 ? 2 : 4, now);
    return true;
}

// Sends an answer that no request from the terminal caused. Returns the request's number, or 0
// when nothing was sent: no connection, no user signed on, a number that is not kept, or a failed
// write.
double CTestHost::SendExPlAnswer(const ExPlPush& push) {
    std::lock_guard guard(m_lock);
    if (m_conn == -1 || m_nSignedOnUser == 0) return 0;
    ExPlDesk& desk = ExPlDeskLocked();
    const int32_t now = HostNow();
    Bytes record;
    double number = push.number;
    // With a number given, the body is the kept record and the push supplies only the code, error
    // and reason; its token, quantity, account and other fields are ignored. With 0, a new record
    // is built from them.
    if (number != 0) {
        auto it = desk.kept.find(number);
        if (it == desk.kept.end()) return 0;
        record = it->second.record;
    } else {
        number = ++desk.lastNumber;
        record.assign(kExPlLength, 0);
        const ContractLine* c = m_pMarket ? m_pMarket->FindContract(push.token) : nullptr;
        // A token the market does not know still gives an answer, with the contract's descriptive
        // fields left zero.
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
    desk.answers.push_back(answer);
    // Only a confirmation without error changes the desk. A push of 4002 with an error is sent and
    // its new number returned, but ExPlState still gives 0 for it and a later push under that
    // number sends nothing.
    const bool confirmed = push.error == 0 && (push.code == 4002 || push.code == 4007 || push.code == 4010);
    if (confirmed) {
        ExPlDesk::Kept& kept = desk.kept[number];
        kept.record = record;
        kept.state = push.code == 4002 ? 1 : push.code == 4007 ? 2 : 3;
        kept.userId = m_nSignedOnUser;
        // A pushed cancellation leaves the single row 4, without the row 3 that a terminal's own
        // cancellation request puts before it.
        desk.Record(record, push.code == 4002 ? 1 : push.code == 4007 ? 2 : 4, now);
    }
    return number;
}

void CTestHost::SetExPlRepeatPage(bool repeat) {
    std::lock_guard guard(m_lock);
    ExPlDeskLocked().repeatPage = repeat;
}

namespace {

// Fixed by the answer lengths: 56 + 5 * 58 = 346 for the activity log, and 84 + 5 * 86 = 514 plus
// the 8-byte total = 522 for the status page. Changing it means changing those too.
constexpr size_t kExPlPageRows = 5;

// Whether a kept record passes an inquiry's owner filter (1 all, 2 proprietary, 3 all clients,
// 4 one account).
bool ExPlOwnerPasses(const Bytes& record, int16_t filter, const std::string& account) {
    const int16_t owner = fields::I16(record, kExOwner);
    switch (filter) {
    case 2: return owner == 2;
    case 3: return owner == 1;
    case 4: return fields::TextAt(record, kExAccount, 10) == account;
    default: return true;
    }
}

}  // namespace

// Answers one page per inquiry: 1782 reads the activity log, 1784 the requests still outstanding.
// Both select rows in time order, then cut a page after the asker's key. Returns false only for a
// message that is not one of the two.
bool CTestHost::AnswerExPlInquiryLocked(const Bytes& request) {
    if (request.size() < 40) return false;
    const int16_t code = fields::I16(request, 10);
    if (code != 1782 && code != 1784) return false;
    ExPlDesk& desk = ExPlDeskLocked();
    desk.requests.push_back(request);
    m_cv.notify_all();
    const size_t expected = code == 1782 ? 82 : 118;
    if (request.size() != expected || fields::I16(request, 38) != static_cast<int16_t>(expected)) {
        desk.faults.push_back("exercise inquiry " + std::to_string(code) + " of " + std::to_string(request.size()) +
                              " bytes");
        return true;
    }
    // The rows the inquiry selects, in time order, each with its time.
    const bool activityLog = code == 1782;
    // The two requests share their fields but not the offsets, hence the choices below. In 1784
    // the contract's description and the request number come before the kind.
    const int32_t token = fields::I32(request, 40);
    const int16_t kind = fields::I16(request, activityLog ? 44 : 80);
    const std::string account = fields::TextAt(request, activityLog ? 64 : 100, 10);
    const int16_t filter = fields::I16(request, activityLog ? 74 : 110);
    const char direction = static_cast<char>(request[activityLog ? 76 : 112]);
    const int32_t key = fields::I32(request, activityLog ? 78 : 114);
    const double number = activityLog ? 0 : fields::GetDouble(request, 72);
    std::vector<std::pair<size_t, int32_t>> selected;  // index, time
    if (activityLog) {
        // Already in time order, as Record gives each activity a later time than the last. Token 0
        // selects all contracts.
        for (size_t i = 0; i < desk.activities.size(); ++i) {
            const auto& a = desk.activities[i];
            if ((token == 0 || fields::I32(a.record, kExToken) == token) && fields::I16(a.record, kExKind) == kind &&
                ExPlOwnerPasses(a.record, filter, account))
                selected.emplace_back(i, a.time);
        }
    } else {
        // The outstanding requests, each at the time of its last change.
        std::map<double, std::pair<size_t, int32_t>> latest;
        // Later activities overwrite earlier ones of the same number, which leaves the index and
        // time of the last change.
        for (size_t i = 0; i < desk.activities.size(); ++i) {
            const auto& a = desk.activities[i];
            latest[fields::GetDouble(a.record, kExNumber)] = {i, a.time};
        }
        std::vector<std::pair<size_t, int32_t>> rows;
        for (const auto& [n, row] : latest) {
            const auto& a = desk.activities[row.first];
            auto kept = desk.kept.find(n);
            if (kept == desk.kept.end() || kept->second.state == 3) continue;
            // A number asked for decides alone and the token is not looked at; without a number,
            // token 0 selects all.
            if (number != 0 ? n != number : (token != 0 && fields::I32(a.record, kExToken) != token)) continue;
            if (fields::I16(a.record, kExKind) != kind || !ExPlOwnerPasses(a.record, filter, account)) continue;
            rows.push_back(row);
        }
        // The map yields rows by request number, but paging needs them by time: an early request
        // modified late must come after one entered in between.
        std::sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) { return x.second < y.second; });
        selected = rows;
    }
    std::vector<size_t> page;
    // For a test of a terminal that gets the same page again: the key is ignored and the page sent
    // last is repeated.
    if (direction == 'D' && desk.repeatPage) {
        page = desk.lastPage;
    } else {
        for (const auto& [index, time] : selected) {
            // The key is the time of the last row the asker has. With 12 rows the first page holds
            // 1 to 5; 'D' with the fifth row's time gives 6 to 10, the next 11 and 12, and the one
            // after that is empty. Any other direction starts from the top.
            if (direction == 'D' && time <= key) continue;
            if (page.size() == kExPlPageRows) break;
            page.push_back(index);
        }
    }
    desk.lastPage = page;
    if (activityLog) {
        Bytes answer = BuildHostMessage(1783, 346);
        std::string tm = m_logonUsers.count(m_nSignedOnUser) ? m_logonUsers[m_nSignedOnUser].memberId : "";
        fields::PutText(answer, 46, tm, 5);
        fields::Put16(answer, 52, static_cast<int16_t>(page.size()));
        fields::Put16(answer, 54, kind);
        std::set<double> entered;
        for (size_t i = 0; i < page.size(); ++i) {
            const auto& a = desk.activities[page[i]];
            // Rows are 58 bytes wide from byte 56, so the second starts at 114. Rows beyond the
            // page's count keep what BuildHostMessage put there.
            const size_t r = 56 + 58 * i;
            fields::Put32(answer, r, fields::I16(a.record, kExUser));
            fields::PutDouble(answer, r + 6, fields::GetDouble(a.record, kExNumber));
            fields::Put16(answer, r + 14, fields::I16(a.record, kExChoice));
            fields::Put32(answer, r + 16, fields::I32(a.record, kExQuantity));
            fields::Put16(answer, r + 20, a.activity);
            fields::Put16(answer, r + 22, fields::I16(a.record, kExOwner));
            // The text fields are copied as raw bytes, which keeps the padding they came with.
            std::copy_n(a.record.begin() + kExAccount, 10, answer.begin() + static_cast<long>(r + 24));
            std::copy_n(a.record.begin() + kExParticipant, 12, answer.begin() + static_cast<long>(r + 34));
            std::copy_n(a.record.begin() + kExTMId, 5, answer.begin() + static_cast<long>(r + 46));
            fields::Put32(answer, r + 52, a.time);
            fields::Put16(answer, r + 56, a.activity == 1 ? 0x80 : 0);
        }
        StampSequenceLocked(answer);
        WriteFrameLocked(answer, FrameFault::None);
        return true;
    }
    Bytes answer = BuildHostMessage(1785, 522);
    fields::Put32(answer, 40, token);
    std::copy_n(request.begin() + 44, 26, answer.begin() + 44);  // instrument .. option type as asked
    fields::Put16(answer, 80, static_cast<int16_t>(page.size()));
    fields::Put16(answer, 82, kind);
    double total = 0;
    for (size_t i = 0; i < page.size(); ++i) {
        const Bytes& rec = desk.activities[page[i]].record;
        const size_t r = 84 + 86 * i;
        fields::Put32(answer, r, fields::I16(rec, kExUser));
        fields::Put16(answer, r + 4, fields::I16(rec, kExBranch));
        std::copy_n(rec.begin() + kExTMId, 5, answer.begin() + static_cast<long>(r + 8));
        std::copy_n(rec.begin() + kExAccount, 10, answer.begin() + static_cast<long>(r + 13));
        fields::Put16(answer, r + 24, fields::I16(rec, kExOwner));
        fields::PutDouble(answer, r + 26, fields::GetDouble(rec, kExNumber));
        fields::Put16(answer, r + 34, fields::I16(rec, kExChoice));
        fields::Put32(answer, r + 36, fields::I32(rec, kExQuantity));
        // The time of the last change, not of the entry: the asker sends it back as the key for
        // the next page.
        fields::Put32(answer, r + 40, desk.activities[page[i]].time);
        std::copy_n(rec.begin() + kExRemarks, 30, answer.begin() + static_cast<long>(r + 44));
        std::copy_n(rec.begin() + kExParticipant, 12, answer.begin() + static_cast<long>(r + 74));
        total += fields::I32(rec, kExQuantity);
    }
    // The sum over this page's rows only, placed right after the fifth row. Three rows of 50, 100
    // and 25 give 175.
    fields::PutDouble(answer, 514, total);
    StampSequenceLocked(answer);
    WriteFrameLocked(answer, FrameFault::None);
    return true;
}

}  // namespace testhost
