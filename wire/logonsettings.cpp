/*
 * Supplies the logon key characters and initial passwords, preferring a non-empty stored value
 * over the built-in one. Nothing is cached, so each call reads the store again and a changed value
 * counts from the next call.
 */
#include "wire/logonsettings.h"

#include "core/registry.h"
#include "wire/logoncipher.h"
#include "session/appregistry.h"

namespace {

// The value, or the default when it is missing or empty; the store is only read.
std::string ReadOrDefault(const char* name, const char* builtIn) {
    CRegistry registry;
    if (registry.Open(HKEY_CURRENT_USER, kApplicationSettingsKey, kLogonSettingsKey, 0)) {
        std::string value = registry.ReadString(name);
        if (!value.empty()) return value;
    }
    return builtIn;
}

}  // namespace

std::string DefaultLogonRequestKeyChars() { return "Zc7#qLr2Tw9!mVx4Kp8$Hn3&Bd6*Gs1Y"; }
std::string DefaultLogonAnswerKeyChars() { return "Fj5@Rt8%Wq2^Nz7(Lc4)Pe9+"; }

// The built-in copy is wiped here, but the returned string still holds key characters; wiping it
// falls to the caller, as BuildLogonKeyB does.
std::string GetLogonRequestKeyChars() {
    std::string builtIn = DefaultLogonRequestKeyChars();
    std::string value = ReadOrDefault(kRequestKeySetting, builtIn.c_str());
    WipeSecret(builtIn.data(), builtIn.size());
    return value;
}

std::string GetLogonAnswerKeyChars() {
    std::string builtIn = DefaultLogonAnswerKeyChars();
    std::string value = ReadOrDefault(kAnswerKeySetting, builtIn.c_str());
    WipeSecret(builtIn.data(), builtIn.size());
    return value;
}

// Only index 0 selects CM; any other index gets the CO password.
std::string GetDefaultInitialPassword(int market) {
    return market == 0 ? ReadOrDefault(kDefaultPasswordSettingCM, "QHWVBD")
                       : ReadOrDefault(kDefaultPasswordSettingCO, "Lmpq@ZR4");
}
