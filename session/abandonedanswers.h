// The answers a window still owes to requests it gave up on (Escape, a new request before the
// answer came) when the answer itself does not say which request it answers: the host answers each
// request once and in order, so the next answers, as many as were given up on, are the old
// requests'. A new sign-on of the market forgets them, as an earlier connection's answers never
// come. Lives on the window's thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "session/appsession.h"

class CAbandonedAnswers {
public:
    explicit CAbandonedAnswers(int market = 1) : m_nMarket(market == 0 ? 0 : 1) {}

    // A request that was sent is given up on: its answer, when it comes, is not shown.
    void Abandon() {
        Refresh();
        ++m_nOwed;
    }
    // For an answer just received: true when it is a given-up request's (it is then counted off).
    bool TakeStale() {
        Refresh();
        if (m_nOwed == 0) return false;
        --m_nOwed;
        return true;
    }
    int Owed() {
        Refresh();
        return m_nOwed;
    }

private:
    void Refresh() {
        const int32_t now = SessionExists() ? gApp.m_nSignOns[static_cast<size_t>(m_nMarket)].load() : 0;
        if (now == m_nSignOn) return;
        m_nSignOn = now;
        m_nOwed = 0;
    }

    int m_nMarket;
    int m_nOwed = 0;
    int32_t m_nSignOn = SessionExists() ? gApp.m_nSignOns[static_cast<size_t>(m_nMarket)].load() : 0;
};
