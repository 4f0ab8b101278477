// What the host channels need of the session and settings. While the session object exists the
// settings, the session-active flags and the current market are the session's own (gApp); the
// values kept here serve only when there is none. What a lost connection does to the session is
// behind hooks that the session installs (CAppSession::InstallNetHooks).
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CNetEnvironment {
public:
    CNetEnvironment();

    // ---- connection settings ----
    // A text of a market's connection record by its value name (record 0 the primary one, 1 the
    // alternate, that is the report record derived from it); empty when unset or unknown.
    std::string GetSetting(int market, int record, const std::string& name) const;
    // Of the current market's primary record.
    std::string GetCurrentSetting(const std::string& name) const;
    // Into the primary record (the alternate one is derived and not written).
    void SetSetting(int market, int record, const std::string& name, const std::string& value);

    // ---- session state ----
    int CurrentMarket() const;
    bool IsSessionActive(int market) const;
    void SetSessionActive(int market, bool active);
    bool IsBroadcastSuspended() const;
    // Circuit letter of a broadcast position: 'P' primary, 'S' secondary.
    char GetCircuitLetter(int position) const;
    void SetCircuitLetter(int position, char letter);
    // Broadcast-down indicator: 0, or 1 / 2 / 3 as the broadcast window records it.
    int GetBroadcastDown() const;
    void SetBroadcastDown(int value);
    // Set while an interactive connection loss is being handled.
    bool IsConnectionLossRunning() const;
    void SetConnectionLossRunning(bool running);

    // ---- what a lost interactive connection does to the session ----
    // Decide and save the market's user settings.
    std::function<void(int market)> saveUserSettings;
    // Hand the market role over from market, the market that lost its connection.
    std::function<void(int market)> selectMarket;
    std::function<void()> refillNameCombo;
    std::function<void()> clearZOrderList;

    // ---- host messages the interactive channels refused ----
    // A message received whole but not delivered: its own length was not what arrived, or lay
    // outside what its packed group holds. The logon download compares the count before and
    // after, so that a record lost here keeps it from being stored as complete.
    void CountRefusedMessages(int count = 1) { m_nRefusedMessages.fetch_add(count); }
    int RefusedMessages() const { return m_nRefusedMessages.load(); }

    // ---- application log ----
    void LogApplicationError(const std::string& text);
    std::function<void(const std::string&)> logWriter;
    // Lines logged while no writer is installed (kept for tests, at most 1000).
    std::vector<std::string> LoggedLines() const;
    void ClearLoggedLines();

    // Back to the start state: fallback values and hooks (tests).
    void Reset();

private:
    mutable std::mutex m_lock;
    std::map<std::string, std::string> m_settings;
    std::array<std::atomic<int>, 2> m_bSessionActive{};
    // The broadcast state while there is no session (the session's own otherwise).
    std::array<std::atomic<char>, 2> m_cCircuit{};
    std::atomic<int> m_nBroadcastDown{0};
    std::atomic<int> m_bConnectionLossRunning{0};
    std::atomic<int> m_nRefusedMessages{0};
    std::vector<std::string> m_logged;
};

CNetEnvironment& GetNetEnvironment();
