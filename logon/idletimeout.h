// The idle time-out settings of a market's user: the host's period of the last logon, the
// user's own period and which of the two is used. Three string values in the user's key of the
// settings store; the user is that of the given market's session.
#pragma once

#include <cstdint>

inline constexpr const char* kSystemTimeOutSetting = "SystemTimeOutPeriod";
inline constexpr const char* kUserTimeOutSetting = "UserTimeOutPeriod";
inline constexpr const char* kUseSystemTimeOutSetting = "UseSystemTimeOut";
// The longest period the user may choose, in minutes.
inline constexpr int kMaxIdleTimeOutMinutes = 500;

// The readings are cut to 0..32,767 seconds, the most the session record holds.
// Seconds in "SystemTimeOutPeriod"; 0 when missing or empty.
int16_t ReadSystemTimeOut(int market);
// Seconds in "UserTimeOutPeriod"; the system period when that is missing or empty.
int16_t ReadUserTimeOut(int market);
// 0 when "UseSystemTimeOut" is exactly "No", else 1 (missing included).
int ReadUseSystemTimeOut(int market);
// Each 1 when written, 0 when the write failed.
int WriteSystemTimeOut(int market, int16_t seconds);
int WriteUserTimeOut(int market, int16_t seconds);
int WriteUseSystemTimeOut(int market, int useSystem);
// The idle time-out a logon takes: the host's period (which it also records as the system
// period), or the user's own when the user chose not to use the system's. The host sends its
// period as an unsigned 16-bit number.
int16_t ChooseIdleTimeOut(int market, int32_t hostSeconds);
// The dialog's OK: minutes typed (empty reads as 0); false with the refusal when above 500 or
// negative; otherwise the market's idle time-out becomes minutes x 60 and the choice is written.
bool ApplyIdleTimeOutChoice(int market, const char* minutesText, bool useSystem);
