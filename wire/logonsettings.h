// The logon's built-in secrets in one place: the fixed characters of the two logon keys (shared
// with the trading host) and the default initial password of each market. Each is read from the
// settings store, "Application Settings\Logon", and falls back to the built-in default when the
// value is missing or empty; a default is never written back to the store.
#pragma once

#include <string>

// Value names under "Application Settings\Logon".
inline constexpr const char* kLogonSettingsKey = "Logon";
inline constexpr const char* kRequestKeySetting = "RequestKey";
inline constexpr const char* kAnswerKeySetting = "AnswerKey";
inline constexpr const char* kDefaultPasswordSettingCO = "DefaultPasswordCO";
inline constexpr const char* kDefaultPasswordSettingCM = "DefaultPasswordCM";

// The fixed characters of the request key (up to 32 are used).
std::string GetLogonRequestKeyChars();
// The fixed characters of the answer key; the answer's 8 header bytes are interleaved after
// every kAnswerKeyStride of them.
std::string GetLogonAnswerKeyChars();
inline constexpr int kAnswerKeyStride = 3;
// The default initial password of market 1 ("CO") or of any other index ("CM").
std::string GetDefaultInitialPassword(int market);

// The built-in values, for the test host (which has no settings store of the terminal's).
std::string DefaultLogonRequestKeyChars();
std::string DefaultLogonAnswerKeyChars();
