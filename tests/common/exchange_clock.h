// How far the "HH:MM:SS" that ends a window's "as of" line lies from the exchange's wall clock now,
// the time the caption shows whatever zone the PC keeps.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/wire.h"
#include "session/appsession.h"

// Seconds between the line's time and the exchange's time of day now, the short way round
// midnight; -1 when the line does not end in a time.
inline int SecondsFromExchangeClock(const std::string& line) {
    int h = 0, m = 0, s = 0;
    char tail = 0;
    if (line.size() < 8 || std::sscanf(line.c_str() + line.size() - 8, "%2d:%2d:%2d%c", &h, &m, &s, &tail) != 3) return -1;
    const int shown = h * 3600 + m * 60 + s;
    const int now = static_cast<int>((gApp.m_Clock.ComputeExchangeTime() + kExchangeZoneOffset) % 86400);
    const int apart = std::abs(shown - now);
    return apart > 43200 ? 86400 - apart : apart;
}
