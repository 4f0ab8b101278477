// Market names, session counts and version texts of the session object.
#include <cstdio>

#include "session/appsession.h"

int CAppSession::GetMarketIndex(const std::string& name) { return name == "CO" ? 1 : -1; }

std::string CAppSession::GetMarketName(int index) { return index == 1 ? "CO" : std::string(); }

int CAppSession::CountActiveMarkets() const {
    int n = 0;
    for (const CMarketSession& s : m_MarketSession) {
        if (s.m_bActive) ++n;
    }
    return n;
}

bool CAppSession::IsAdminLoggedOn() const {
    return m_MarketSession[1].m_bActive && m_MarketSession[1].m_nUserType == 6;
}

namespace {

char CharAt(const std::string& text, size_t i) { return i < text.size() ? text[i] : ' '; }

std::string VersionText(const CZPVersion& v) {
    char out[8];
    std::snprintf(out, sizeof out, "%c.%c.%c", CharAt(v.strMajor, 1), CharAt(v.strMinor, 0), CharAt(v.strMinor, 1));
    return out;
}

}  // namespace

std::string CAppSession::GetAppVersionText() const { return VersionText(m_AppVersion); }

std::string CAppSession::GetVersionText() const { return VersionText(m_TerminalVersion); }
