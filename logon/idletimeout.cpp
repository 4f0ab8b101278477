/*
 * Reads, writes and chooses the period after which a market's session locks when idle. At logon
 * ChooseIdleTimeOut stores the host's period and returns the one to use. The dialog's choice goes
 * through ApplyIdleTimeOutChoice, which changes the running session and the stored values
 * together. Periods are stored as decimal text in seconds, while the dialog works in minutes.
 */
#include "logon/idletimeout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "session/appregistry.h"
#include "session/appsession.h"

namespace {

// A period in seconds as the record keeps it: a longer one would read as negative there and lock
// at once, so it is cut to the longest the record holds.
int16_t ClampSeconds(long seconds) { return static_cast<int16_t>(std::clamp<long>(seconds, 0, INT16_MAX)); }

// The value in seconds; false when missing or empty.
bool ReadNumber(const char* name, int market, int16_t* out) {
    CAppRegistry registry;
    std::string text;
    if (!registry.ReadUserValue(name, text, static_cast<int16_t>(market)) || text.empty()) return false;
    *out = ClampSeconds(std::strtol(text.c_str(), nullptr, 10));
    return true;
}

int WriteNumber(const char* name, int market, int16_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    CAppRegistry registry;
    return registry.WriteUserValue(name, text, static_cast<int16_t>(market)) ? 1 : 0;
}

}  // namespace

int16_t ReadSystemTimeOut(int market) {
    int16_t seconds = 0;
    return ReadNumber(kSystemTimeOutSetting, market, &seconds) ? seconds : 0;
}

// A stored "0" is a value of its own and is returned; a missing or empty text falls back to the
// system period.
int16_t ReadUserTimeOut(int market) {
    int16_t seconds = 0;
    return ReadNumber(kUserTimeOutSetting, market, &seconds) ? seconds : ReadSystemTimeOut(market);
}

int ReadUseSystemTimeOut(int market) {
    CAppRegistry registry;
    std::string text;
    if (!registry.ReadUserValue(kUseSystemTimeOutSetting, text, static_cast<int16_t>(market))) return 1;
    return text == "No" ? 0 : 1;
}

int WriteSystemTimeOut(int market, int16_t seconds) { return WriteNumber(kSystemTimeOutSetting, market, seconds); }

int WriteUserTimeOut(int market, int16_t seconds) { return WriteNumber(kUserTimeOutSetting, market, seconds); }

int WriteUseSystemTimeOut(int market, int useSystem) {
    CAppRegistry registry;
    return registry.WriteUserValue(kUseSystemTimeOutSetting, useSystem ? "Yes" : "No", static_cast<int16_t>(market))
               ? 1
               : 0;
}

int16_t ChooseIdleTimeOut(int market, int32_t hostSeconds) {
    const int16_t seconds = ClampSeconds(hostSeconds);
    // Written before the user's period is read, because ReadUserTimeOut falls back to this value:
    // with no user period stored, a host period of 900 gives 900 either way.
    WriteSystemTimeOut(market, seconds);
    return ReadUseSystemTimeOut(market) == 0 ? ReadUserTimeOut(market) : seconds;
}

bool ApplyIdleTimeOutChoice(int market, const char* minutesText, bool useSystem) {
    const long minutes = minutesText == nullptr || *minutesText == '\0' ? 0 : std::strtol(minutesText, nullptr, 10);
    // The limit also keeps the product within 16 bits: 500 minutes give 30,000 seconds, under
    // 32,767.
    if (minutes > kMaxIdleTimeOutMinutes || minutes < 0) return false;
    const int16_t seconds = static_cast<int16_t>(minutes * 60);
    gApp.m_MarketSession[static_cast<size_t>(market == 1 ? 1 : 0)].m_nLockInterval = seconds;
    if (useSystem) {
        WriteUseSystemTimeOut(market, 1);
    } else {
        WriteUseSystemTimeOut(market, 0);
        WriteUserTimeOut(market, seconds);
    }
    return true;
}
