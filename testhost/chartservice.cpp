/*
 * Serves chart requests over TCP from one thread. Run polls the listening socket and the open
 * connections and cuts the incoming bytes into fixed-size requests. Answer then sends either the
 * oldest queued script or the blocks AnswerOf works out from the market and the host's trades.
 * Callers on other threads reach that thread through atomic flags, and through a mutex over the
 * request log and the script queue. Requests are served one after another, so a pause in one
 * answer holds up every connection.
 */
#include "testhost/chartservice.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/utility.h"
#include "testhost/orderdesk.h"
#include "wire/chartprotocol.h"

namespace testhost {

namespace {

constexpr int32_t kChartDaySeconds = 86400;
constexpr int32_t kBarTimeOfDay = 14 * 3600 + 30 * 60;  // the terminal dates a day at 14:30:00
constexpr int kChartEarlierDays = 60;                         // trading days of generated bars

void ChartPut16(Bytes& b, size_t at, int16_t v) { std::memcpy(b.data() + at, &v, sizeof v); }
void ChartPut32(Bytes& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, sizeof v); }

// Packs the values in list order, four bytes each with no gaps, so eight fields give 32 bytes and
// seven give 28. The order of the arguments is therefore the record's layout.
Bytes ChartFields(std::initializer_list<int32_t> fields) {
    Bytes b(fields.size() * 4);
    size_t at = 0;
    for (int32_t f : fields) {
        ChartPut32(b, at, f);
        at += 4;
    }
    return b;
}

// Blocks of at most perBlock records each, the last with status 1.
std::vector<Bytes> ChartBlocks(int16_t kind, const std::vector<Bytes>& records, int perBlock) {
    std::vector<Bytes> blocks;
    size_t at = 0;
    // The body runs at least once, so an empty record list still yields one block, with count 0
    // and status 1.
    do {
        const size_t n = std::min(records.size() - at, static_cast<size_t>(perBlock));
        Bytes body;
        for (size_t i = 0; i < n; ++i) body.insert(body.end(), records[at + i].begin(), records[at + i].end());
        at += n;
        blocks.push_back(BuildChartBlock(kind, static_cast<int16_t>(n), at == records.size() ? 1 : 0, body));
    } while (at < records.size());
    return blocks;
}

bool IsChartWeekday(int32_t day) {
    // Day 0 gives 2, Tuesday; day 4, 1980-01-05, gives 6 and is refused as a Saturday. Holidays
    // are not considered.
    const int weekday = static_cast<int>((day + 2) % 7);  // 1980-01-01 was a Tuesday; 0 Sunday
    return weekday != 0 && weekday != 6;
}

}  // namespace

Bytes BuildChartBlock(int16_t kind, int16_t count, uint8_t status, const Bytes& records) {
    Bytes b(kChartBlockSize, 0);
    ChartPut16(b, 0, kind);
    ChartPut16(b, 6, count);
    b[11] = status;
    // Records beyond the end of the block are cut off, while the count stays as the caller gave
    // it.
    std::copy_n(records.begin(), std::min(records.size(), b.size() - kChartRecordsOffset), b.begin() + kChartRecordsOffset);
    return b;
}

Bytes ChartDayRecord(int32_t time, int32_t price, int32_t volume, int32_t bid, int32_t ask, int32_t openInterest,
                     int32_t bidQty, int32_t askQty) {
    return ChartFields({time, price, volume, bid, ask, openInterest, bidQty, askQty});
}

Bytes ChartHistRecord(int32_t open, int32_t close, int32_t high, int32_t low, int32_t time, int32_t volume,
                      int32_t openInterest) {
    return ChartFields({open, close, high, low, time, volume, openInterest});
}

// The host is kept by reference and must outlive the service; the market is the service's own and
// does not follow later changes to the host's.
CChartService::CChartService(const CTestHost& host, HostMarket market) : m_host(host), m_market(std::move(market)) {}

CChartService::~CChartService() { Stop(); }

bool CChartService::Start(const std::string& host, uint16_t port) {
    m_listen = ListenTcp(host, port, &m_port, &m_error);
    if (m_listen < 0) return false;
    // Cleared before the thread starts, so that a service stopped earlier can be started again.
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CChartService::Stop() {
    m_stop = true;
    // The thread must end before the listener is closed, because Run polls and accepts on it until
    // then. Resetting m_listen makes a second Stop, such as the destructor's, harmless.
    if (m_thread.joinable()) m_thread.join();
    if (m_listen >= 0) ::close(m_listen);
    m_listen = -1;
}

std::vector<Bytes> CChartService::Requests() const {
    std::lock_guard guard(m_lock);
    return m_requests;
}

void CChartService::ScriptNextAnswer(std::vector<ChartScriptStep> steps) {
    std::lock_guard guard(m_lock);
    m_scripts.push_back(std::move(steps));
}

// Only raises a flag: Run closes the connections at its next pass, after any answer in progress,
// so they may still be open when this returns.
void CChartService::CloseConnections() { m_closeAll = true; }

std::string CChartService::DescriptorOf(const ContractLine& c) {
    // The instrument's prefix decides: FUTIDX gives 500, OPTIDX gives 1500, anything else 0.
    const int number = c.instrument.rfind("FUT", 0) == 0 ? 500 : c.instrument.rfind("OPT", 0) == 0 ? 1500 : 0;
    char expiry[16] = {};
    CUtility::SecondsToDateText(c.expiry, expiry);  // "DDMMMYYYY"
    char strike[32] = {};
    std::snprintf(strike, sizeof strike, "%.2f", c.strike / 100.0);
    // Dropping the first two characters removes the day, so 26JAN2010 becomes JAN2010. The strike
    // is held in hundredths: 510000 is written as 5100.00.
    return BuildChartDescriptor(c.instrument, c.symbol, std::string(expiry).substr(2), number, strike, c.optionType);
}

std::vector<Bytes> CChartService::AnswerOf(const Bytes& request) const {
    if (request.size() != sizeof(CHART_REQUEST)) return {};
    CHART_REQUEST r;
    std::memcpy(&r, request.data(), sizeof r);
    if (r.nRequestType == kChartIntraday) return DayAnswer(r.lToken);
    // The contract field may be filled to its last byte with no terminator, so the length is
    // bounded by the field.
    if (r.nRequestType == kChartHistorical)
        return HistoricalAnswer(std::string(r.cContract, strnlen(r.cContract, sizeof r.cContract)));
    return {BuildChartBlock(r.nRequestType, 0, kChartNoRecords, {})};
}

std::vector<Bytes> CChartService::DayAnswer(int32_t token) const {
    const bool known = std::any_of(m_market.contracts.begin(), m_market.contracts.end(),
                                   [token](const ContractLine& c) { return c.token == token && c.deleteFlag != 'Y'; });
    const std::vector<ChartTick> ticks = m_host.ChartTicks(token);
    // A known contract without trades does not stop here: it gets an empty final block, which
    // tells "nothing yet" from "no such contract".
    if (!known && ticks.empty()) return {BuildChartBlock(kChartIntraday, 0, kChartNoRecords, {})};
    std::vector<Bytes> records;
    for (const ChartTick& t : ticks)
        records.push_back(ChartDayRecord(t.time, t.price, t.quantity, t.bid, t.ask, t.openInterest, t.bidQuantity,
                                         t.askQuantity));
    return ChartBlocks(kChartIntraday, records, kMaxDayRecordsPerBlock);
}

std::vector<Bytes> CChartService::HistoricalAnswer(const std::string& descriptor) const {
    const ContractLine* contract = nullptr;
    for (const ContractLine& c : m_market.contracts)
        if (c.deleteFlag != 'Y' && !descriptor.empty() && DescriptorOf(c) == descriptor) contract = &c;
    if (!contract) return {BuildChartBlock(kChartHistorical, 0, kChartNoRecords, {})};
    // Earlier days: a walk from the base price, the same for a contract every time (its token
    // seeds it).
    const int32_t today = HostNow() / kChartDaySeconds;
    std::vector<int32_t> days;
    // Walks back from yesterday and inserts at the front, so the days come out oldest first. Sixty
    // weekdays span twelve weeks.
    for (int32_t d = today - 1; static_cast<int>(days.size()) < kChartEarlierDays; --d)
        if (IsChartWeekday(d)) days.insert(days.begin(), d);
    uint32_t seed = static_cast<uint32_t>(contract->token) * 2654435761u + 1u;
    auto next = [&seed](int range) {
        // Unsigned arithmetic wraps by definition, so the sequence is repeatable. The result comes
        // from the upper 16 bits, as the low bits of such a generator repeat quickly. Adding,
        // removing or reordering draws changes every later bar.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(range));
    };
    std::vector<Bytes> records;
    int32_t close = std::max(contract->basePrice, 100);
    int32_t openInterest = 1000 + next(5000);
    for (int32_t d : days) {
        const int32_t open = close;
        // A move of at most 2% either way: from an open of 10000, a draw of 300 gives 100 * 10000
        // / 10000, a close of 10100. The floor of 100 keeps the walk positive.
        close = std::max(100, open + (next(401) - 200) * open / 10000);
        // High and low start from the outer of open and close and move outward by under half a
        // percent, so the bar always encloses both.
        const int32_t high = std::max(open, close) + next(50) * open / 10000;
        const int32_t low = std::max(1, std::min(open, close) - next(50) * open / 10000);
        openInterest = std::max(0, openInterest + next(201) - 100);
        records.push_back(ChartHistRecord(open, close, high, low, d * kChartDaySeconds + kBarTimeOfDay, 50 * (1 + next(200)),
                                          openInterest));
    }
    const std::vector<ChartTick> ticks = m_host.ChartTicks(contract->token);
    // Today gets a bar only once there are trades; the first gives the open and the last the close
    // and open interest.
    if (!ticks.empty()) {
        int32_t high = ticks.front().price, low = high, volume = 0;
        for (const ChartTick& t : ticks) {
            high = std::max(high, t.price);
            low = std::min(low, t.price);
            volume += t.quantity;
        }
        records.push_back(ChartHistRecord(ticks.front().price, ticks.back().price, high, low,
                                          today * kChartDaySeconds + kBarTimeOfDay, volume, ticks.back().openInterest));
    }
    return ChartBlocks(kChartHistorical, records, kMaxHistRecordsPerBlock);
}

void CChartService::Answer(int fd, const Bytes& request) {
    std::vector<ChartScriptStep> steps;
    {
        // The lock covers only the log and the queue. Holding it through the pauses and writes
        // below would block callers of Requests and ScriptNextAnswer.
        std::lock_guard guard(m_lock);
        m_requests.push_back(request);
        if (!m_scripts.empty()) {
            steps = std::move(m_scripts.front());
            m_scripts.pop_front();
        }
    }
    // A script with no steps is used up too, but the request then gets the market's answer.
    if (steps.empty())
        for (Bytes& block : AnswerOf(request)) steps.push_back({std::move(block), 0, false});
    for (const ChartScriptStep& s : steps) {
        if (s.pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(s.pauseMs));
        // The descriptor is shut down, not closed, because Run owns it and closes it when its next
        // read finds the end.
        if (s.close) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
        if (!s.bytes.empty() && !WriteAllFd(fd, s.bytes.data(), s.bytes.size())) return;
    }
}

void CChartService::Run() {
    struct Peer {
        int fd;
        Bytes pending;
    };
    std::vector<Peer> peers;
    while (!m_stop) {
        if (m_closeAll.exchange(false)) {
            for (Peer& p : peers) ::close(p.fd);
            peers.clear();
        }
        std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
        for (const Peer& p : peers) fds.push_back({p.fd, POLLIN, 0});
        // The 20 ms limit lets the loop notice the stop and close flags when no traffic arrives.
        if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                peers.push_back({fd, {}});
                ++m_connections;
            }
        }
        // Entry i belongs to peers[i - 1]. A connection accepted just above has no entry yet and
        // waits for the next pass.
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Peer& p = peers[i - 1];
            uint8_t buffer[512];
            const ssize_t n = ::recv(p.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0) {
                ::close(p.fd);
                // Only marked here; erasing it now would shift the later peers away from their
                // poll entries.
                p.fd = -1;
                continue;
            }
            p.pending.insert(p.pending.end(), buffer, buffer + n);
            // TCP keeps no message boundaries: of 100 bytes received, 58 make a request and 42
            // wait for the rest of the next.
            while (p.fd >= 0 && p.pending.size() >= sizeof(CHART_REQUEST)) {
                const Bytes request(p.pending.begin(), p.pending.begin() + sizeof(CHART_REQUEST));
                p.pending.erase(p.pending.begin(), p.pending.begin() + sizeof(CHART_REQUEST));
                Answer(p.fd, request);
            }
        }
        std::erase_if(peers, [](const Peer& p) { return p.fd < 0; });
    }
    for (Peer& p : peers) ::close(p.fd);
}

}  // namespace testhost
