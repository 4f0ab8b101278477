// The exchange-defined portfolios: the table tests edit, the 1775 request answered with 1776
// messages of the records changed since the time the terminal holds, and 1776s pushed on request.
#include <algorithm>

#include "testhost/orderdesk.h"
#include "testhost/wirefields.h"

namespace testhost {

namespace f = fields;

namespace {

constexpr int16_t kCodePortfolioRequest = 1775;
constexpr int16_t kCodePortfolioAnswer = 1776;
constexpr size_t kPortfolioRequestLength = 44;
constexpr size_t kPortfolioRecordsAt = 44;
constexpr size_t kPortfolioRecord = 20;

}  // namespace

char CTestHost::PortfolioIndicatorLocked() const {
    if (m_cPortfolioIndicator != 0) return m_cPortfolioIndicator;
    const bool holds = std::any_of(m_exchangePortfolios.begin(), m_exchangePortfolios.end(),
                                   [](const ExchangePortfolio& p) { return !p.deleted; });
    return holds ? 'Y' : 'S';
}

bool CTestHost::AnswerPortfoliosLocked(const Bytes& request) {
    if (f::I16(request, 10) != kCodePortfolioRequest) return false;
    if (request.size() != kPortfolioRequestLength || f::I16(request, 38) != static_cast<int16_t>(kPortfolioRequestLength)) {
        OrderFaultLocked("portfolio request: length " + std::to_string(request.size()) + ", not 44");
        return false;
    }
    const int32_t held = f::I32(request, 40);
    m_portfolioRequests.push_back(held);
    m_cv.notify_all();
    if (m_nPortfolioError != 0) {
        Bytes m = BuildHostMessage(kCodePortfolioAnswer, static_cast<int16_t>(kPortfolioRecordsAt), m_nPortfolioError);
        m_nPortfolioError = 0;
        f::Put32(m, 4, HostNow());
        StampSequenceLocked(m);
        WriteFrameLocked(m, FrameFault::None);
        return true;
    }
    std::vector<ExchangePortfolio> changed;
    for (const ExchangePortfolio& p : m_exchangePortfolios)
        if (p.updateTime > held) changed.push_back(p);
    const size_t per = static_cast<size_t>(std::max(1, m_nPortfoliosPerMessage));
    size_t at = 0;
    do {
        const size_t n = std::min(per, changed.size() - at);
        SendPortfoliosLocked(std::vector<ExchangePortfolio>(changed.begin() + static_cast<std::ptrdiff_t>(at),
                                                            changed.begin() + static_cast<std::ptrdiff_t>(at + n)),
                             at + n >= changed.size());
        at += n;
    } while (at < changed.size());
    return true;
}

void CTestHost::SendPortfoliosLocked(const std::vector<ExchangePortfolio>& records, bool last) {
    Bytes m = BuildHostMessage(kCodePortfolioAnswer, static_cast<int16_t>(kPortfolioRecordsAt + kPortfolioRecord * records.size()));
    f::Put32(m, 4, HostNow());
    f::Put16(m, 40, static_cast<int>(records.size()));
    m[42] = last ? 'N' : 'Y';
    for (size_t i = 0; i < records.size(); ++i) {
        const size_t p = kPortfolioRecordsAt + kPortfolioRecord * i;
        std::fill(m.begin() + static_cast<std::ptrdiff_t>(p), m.begin() + static_cast<std::ptrdiff_t>(p + 10), ' ');
        std::copy_n(records[i].name.begin(), std::min<size_t>(records[i].name.size(), 10),
                    m.begin() + static_cast<std::ptrdiff_t>(p));
        f::Put32(m, p + 10, records[i].token);
        f::Put32(m, p + 14, records[i].updateTime);
        m[p + 18] = records[i].deleted ? 'Y' : 'N';
    }
    StampSequenceLocked(m);
    WriteFrameLocked(m, FrameFault::None);
}

void CTestHost::SetExchangePortfolios(std::vector<ExchangePortfolio> records) {
    std::lock_guard guard(m_lock);
    m_exchangePortfolios = std::move(records);
}

void CTestHost::SetPortfoliosPerMessage(int records) {
    std::lock_guard guard(m_lock);
    m_nPortfoliosPerMessage = records;
}

void CTestHost::SetPortfolioIndicator(char letter) {
    std::lock_guard guard(m_lock);
    m_cPortfolioIndicator = letter;
}

std::vector<int32_t> CTestHost::PortfolioRequests() const {
    std::lock_guard guard(m_lock);
    return m_portfolioRequests;
}

void CTestHost::FailNextPortfolios(int16_t error) {
    std::lock_guard guard(m_lock);
    m_nPortfolioError = error;
}

bool CTestHost::PushPortfolios(const std::vector<ExchangePortfolio>& records) {
    std::lock_guard guard(m_lock);
    if (m_nSignedOnUser == 0 || m_conn == -1) return false;
    SendPortfoliosLocked(records, true);
    return true;
}

}  // namespace testhost
