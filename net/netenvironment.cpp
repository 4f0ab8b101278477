/*
 * Answers questions about market settings and session state from one of two places, chosen afresh
 * in the call: gApp while a session exists, else the copies kept here. Nothing is carried between
 * the two, so a value written before the session began is not seen while it exists. One lock
 * guards the settings map and the logged lines. The flags, letters and broadcast-down value are
 * separate atomics, so two of them read in turn need not belong to the same moment.
 */
#include "net/netenvironment.h"

#include <cstdio>

#include "session/config.h"
#include "session/appsession.h"

namespace {

// The numbers come first, so a slash inside the name cannot make two keys equal: market 1, record
// 0 and "a/b" give "1/0/a/b".
std::string Key(int market, int record, const std::string& name) {
    return std::to_string(market) + "/" + std::to_string(record) + "/" + name;
}

}  // namespace

CNetEnvironment::CNetEnvironment() { Reset(); }

// Changes only what is kept here and leaves gApp as it is. The hooks are assigned outside the
// lock, so no other thread may be calling one meanwhile.
void CNetEnvironment::Reset() {
    {
        std::lock_guard guard(m_lock);
        m_settings.clear();
        m_logged.clear();
    }
    saveUserSettings = nullptr;
    selectMarket = nullptr;
    refillNameCombo = nullptr;
    clearZOrderList = nullptr;
    logWriter = nullptr;
    m_bSessionActive[0] = 0;
    m_bSessionActive[1] = 0;
    m_cCircuit[0] = 'P';
    m_cCircuit[1] = 'S';
    m_nBroadcastDown = 0;
    m_bConnectionLossRunning = 0;
}

std::string CNetEnvironment::GetSetting(int market, int record, const std::string& name) const {
    if (SessionExists()) {
        const CONFIG_FIELD* field = FindConfigField(name.c_str());
        // A name without a config field reads as empty text, so callers cannot tell it from an
        // empty setting.
        if (field == nullptr || market < 0 || market > 1 || record < 0 || record > 1) return {};
        const CConfig& config = gApp.m_Config[static_cast<size_t>(market)];
        return record == 0 ? config.GetField(field->name) : GetConfigField(config.GetReportConfig(), *field);
    }
    std::lock_guard guard(m_lock);
    auto it = m_settings.find(Key(market, record, name));
    return it == m_settings.end() ? std::string() : it->second;
}

std::string CNetEnvironment::GetCurrentSetting(const std::string& name) const {
    return GetSetting(CurrentMarket(), 0, name);
}

// With a session, an unknown name, a market outside 0 to 1 or a record other than 0 is dropped
// silently; without one, any combination is stored.
void CNetEnvironment::SetSetting(int market, int record, const std::string& name, const std::string& value) {
    if (SessionExists()) {
        const CONFIG_FIELD* field = FindConfigField(name.c_str());
        if (field == nullptr || market < 0 || market > 1 || record != 0) return;
        gApp.m_Config[static_cast<size_t>(market)].SetField(field->name, value);
        return;
    }
    std::lock_guard guard(m_lock);
    m_settings[Key(market, record, name)] = value;
}

int CNetEnvironment::CurrentMarket() const {
    if (!SessionExists()) return 0;
    int m = gApp.m_nMarket.load();
    // Any value but 1 counts as market 0, so the result can index a two-element array.
    return m == 1 ? 1 : 0;
}

bool CNetEnvironment::IsSessionActive(int market) const {
    if (market < 0 || market > 1) return false;
    if (SessionExists()) return gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Load() != 0;
    return m_bSessionActive[static_cast<size_t>(market)].load() != 0;
}

void CNetEnvironment::SetSessionActive(int market, bool active) {
    if (market < 0 || market > 1) return;
    if (SessionExists()) {
        gApp.m_MarketSession[static_cast<size_t>(market)].m_bActive.Store(active ? 1 : 0);
        return;
    }
    m_bSessionActive[static_cast<size_t>(market)] = active ? 1 : 0;
}

// No fallback is kept for this state: without a session the answer is false.
bool CNetEnvironment::IsBroadcastSuspended() const {
    return SessionExists() && gApp.m_bBroadcastHold.load() != 0;
}

char CNetEnvironment::GetCircuitLetter(int position) const {
    if (position < 0 || position > 1) return 0;
    if (SessionExists()) return gApp.m_cCircuitLetter[static_cast<size_t>(position)].load();
    return m_cCircuit[static_cast<size_t>(position)].load();
}

void CNetEnvironment::SetCircuitLetter(int position, char letter) {
    if (position < 0 || position > 1) return;
    if (SessionExists()) gApp.m_cCircuitLetter[static_cast<size_t>(position)] = letter;
    else m_cCircuit[static_cast<size_t>(position)] = letter;
}

int CNetEnvironment::GetBroadcastDown() const {
    return SessionExists() ? gApp.m_nBroadcastDown.load() : m_nBroadcastDown.load();
}

void CNetEnvironment::SetBroadcastDown(int value) {
    if (SessionExists()) gApp.m_nBroadcastDown = value;
    else m_nBroadcastDown = value;
}

bool CNetEnvironment::IsConnectionLossRunning() const {
    return (SessionExists() ? gApp.m_bConnectionLossRunning.load() : m_bConnectionLossRunning.load()) != 0;
}

void CNetEnvironment::SetConnectionLossRunning(bool running) {
    if (SessionExists()) gApp.m_bConnectionLossRunning = running ? 1 : 0;
    else m_bConnectionLossRunning = running ? 1 : 0;
}

void CNetEnvironment::LogApplicationError(const std::string& text) {
    // The writer runs without m_lock held, so it may call methods here that take the lock.
    if (logWriter) {
        logWriter(text);
        return;
    }
    std::lock_guard guard(m_lock);
    // At the limit the first 1000 lines stay and later ones are dropped.
    if (m_logged.size() < 1000) m_logged.push_back(text);
}

std::vector<std::string> CNetEnvironment::LoggedLines() const {
    std::lock_guard guard(m_lock);
    return m_logged;
}

void CNetEnvironment::ClearLoggedLines() {
    std::lock_guard guard(m_lock);
    m_logged.clear();
}

CNetEnvironment& GetNetEnvironment() {
    static CNetEnvironment env;
    return env;
}
