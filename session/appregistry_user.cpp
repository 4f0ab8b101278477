// User settings: the market user key, the current-user key and the values of this subsystem.
#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "core/utility.h"
#include "session/appregistry.h"
#include "session/appsession.h"

namespace {

// Guards the index into gApp.m_MarketSession, so it has to pass before that array is touched.
bool ValidMarket(int market) { return market == 0 || market == 1; }

// Null and empty names are refused alike, which lets the methods below return 0 before they open a
// key.
bool ReadableName(const char* name) { return name != nullptr && *name != '\0'; }

}  // namespace

// Points m_Registry at the key that the next read or write works on, so no other Open may come in
// between. With logon type 1, m_nUserId 7 and m_nLogonUserId 3, a read opens the key of user 3 and
// a write the key of user 7.
int CAppRegistry::OpenMarketUserKey(int market, bool forWrite) {
    if (!ValidMarket(market)) return 0;
    const CMarketSession& session = gApp.m_MarketSession[market];
    int32_t id = session.m_nUserId;
    // A logon of type 1 or 2 reads the settings of its logon user; writes always go to the user's own key.
    if (!forWrite && (session.m_nLogonType == 1 || session.m_nLogonType == 2)) id = session.m_nLogonUserId;
    const std::string path = CUtility::GetPath(static_cast<int16_t>(market), 12);
    return m_Registry.Open(m_hRootKey, path.c_str(), UserIdText(id).c_str(), forWrite ? 1 : 0);
}

// Takes the user from gApp.m_nSettingsUserId, so neither the market nor the logon type plays a
// part here.
int CAppRegistry::OpenCurrentUserKey(bool create) {
    return m_Registry.Open(m_hRootKey, kUserSettingsKey, UserIdText(gApp.m_nSettingsUserId).c_str(), create ? 1 : 0);
}

// A result of 1 says that the key opened, not that the value was there; UserValueExists answers
// that. On 0 the caller's string keeps what it held, which ReadDefaultTheme relies on to return an
// empty theme.
int CAppRegistry::ReadUserValue(const char* name, std::string& value, int16_t market) {
    if (!ReadableName(name)) return 0;
    if (!OpenMarketUserKey(market, false)) return 0;
    value = m_Registry.ReadString(name);
    return 1;
}

// Looks through the read key, so under logon type 1 or 2 it answers for the logon user. A key that
// does not open also gives 0.
int CAppRegistry::UserValueExists(const char* name, int16_t market) {
    if (!ReadableName(name) || !OpenMarketUserKey(market, false)) return 0;
    return m_Registry.ValueExists(name) ? 1 : 0;
}

// A null value is refused, but an empty string is accepted and written.
int CAppRegistry::WriteUserValue(const char* name, const char* value, int16_t market) {
    if (!ReadableName(name) || value == nullptr) return 0;
    if (!OpenMarketUserKey(market, true)) return 0;
    m_Registry.WriteString(name, value);
    return 1;
}

int CAppRegistry::ReadCurrentUserValue(const char* name, std::string& value) {
    if (!ReadableName(name)) return 0;
    if (!OpenCurrentUserKey(false)) return 0;
    value = m_Registry.ReadString(name);
    return 1;
}

// Opens with create set, unlike the read and the delete of a current-user value, which have no
// reason to make a key.
int CAppRegistry::WriteCurrentUserValue(const char* name, const char* value) {
    if (!ReadableName(name) || value == nullptr) return 0;
    if (!OpenCurrentUserKey(true)) return 0;
    m_Registry.WriteString(name, value);
    return 1;
}

int CAppRegistry::DeleteCurrentUserValue(const char* name) {
    if (!ReadableName(name)) return 0;
    if (!OpenCurrentUserKey(false)) return 0;
    return m_Registry.DeleteValue(name);
}

// Sets gApp.m_strColorScheme and gApp.m_strTheme last, so when a write fails and 0 is returned
// both still hold their earlier text.
int CAppRegistry::LoadUserSettings() {
    const std::string id = UserIdText(gApp.m_nSettingsUserId);
    if (RegistryKeyExists(m_hRootKey, kUserSettingsKey)) {
        const std::string path = MarketUserPath(gApp.m_nMarket.load());
        m_Registry.Open(m_hRootKey, path.c_str(), id.c_str(), 0);
        std::string scheme = m_Registry.ReadString("ColorScheme");
        // An empty scheme counts as missing. The default is stored first and used only if that
        // succeeds, so the next load finds it in the registry.
        if (scheme.empty()) {
            if (!m_Registry.WriteString("ColorScheme", "ZortCO")) return 0;
            scheme = "ZortCO";
        }
        gApp.m_strColorScheme = scheme;
        gApp.m_strTheme = m_Registry.ReadString("Theme");
        return 1;
    }
    // No user settings yet: the user starts as a copy of the template user.
    static const char* const kNames[] = {"Theme", "ColorScheme", "Menu", "Toolbar", "IntRptPrint", "BstRptPrint"};
    std::string values[6];
    m_Registry.Open(m_hRootKey, kUserSettingsKey, "0", 0);
    // All six values are fetched before the next Open, because that call moves m_Registry from the
    // key of user 0 to the user's own key.
    for (int i = 0; i < 6; ++i) values[i] = m_Registry.ReadString(kNames[i]);
    m_Registry.Open(m_hRootKey, kUserSettingsKey, id.c_str(), 1);
    for (int i = 0; i < 6; ++i) {
        if (!m_Registry.WriteString(kNames[i], values[i])) return 0;
    }
    // The indexes follow the order of kNames: 1 is ColorScheme and 0 is Theme. Reordering the
    // names means changing these two lines.
    gApp.m_strColorScheme = values[1];
    gApp.m_strTheme = values[0];
    return 1;
}

// Sets the view fields along with the font, so ReadUserConfiguration can give up at any flag and
// still leave gApp with a complete set.
void CAppRegistry::SetFontDefaults() {
    gApp.m_nFontSize = 15;
    gApp.m_strFontName = "Verdana";
    gApp.m_nStandardView = 1;
    gApp.m_nPreviousView = 1;
    gApp.m_nResetView = 0;
}

// Returns 1 when the stored settings were used and 0 when it fell back to defaults. The flags are,
// in order, Menu, Toolbar, IntRptPrint and BstRptPrint, the same order WriteUserConfiguration
// expects.
int CAppRegistry::ReadUserConfiguration(int32_t flags[4], const std::string& userId, int market) {
    const std::string path = MarketUserPath(market);
    // The user's own key decides: a market key holding other users gives this one no settings.
    if (userId.empty() || !RegistryKeyExists(m_hRootKey, path + "\\" + userId)) {
        flags[0] = 1;
        flags[1] = 1;
        flags[2] = 0;
        flags[3] = 0;
        SetFontDefaults();
        return 0;
    }
    m_Registry.Open(m_hRootKey, path.c_str(), userId.c_str(), 0);
    static const char* const kFlags[] = {"Menu", "Toolbar", "IntRptPrint", "BstRptPrint"};
    for (int i = 0; i < 4; ++i) {
        const std::string v = m_Registry.ReadString(kFlags[i]);
        // The first empty flag ends the read. If IntRptPrint is empty, flags[0] and flags[1] hold
        // stored values while flags[2] and flags[3] keep what the caller passed in.
        if (v.empty()) {
            SetFontDefaults();
            return 0;
        }
        flags[i] = std::atoi(v.c_str());
    }
    gApp.m_strFontName = m_Registry.ReadString("Font");
    gApp.m_nFontSize = std::atoi(m_Registry.ReadString("FontSize").c_str());
    const std::string standard = m_Registry.ReadString("StandardView");
    // An empty text means the value is absent and takes the same default as SetFontDefaults: 1 for
    // both views, 0 for the reset.
    gApp.m_nStandardView = standard.empty() ? 1 : std::atoi(standard.c_str());
    const std::string previous = m_Registry.ReadString("PreviousView");
    gApp.m_nPreviousView = previous.empty() ? 1 : std::atoi(previous.c_str());
    const std::string reset = m_Registry.ReadString("ResetView");
    gApp.m_nResetView = reset.empty() ? 0 : std::atoi(reset.c_str());
    // Name and size are replaced together: an empty Font with a stored FontSize of 20 still ends
    // as Verdana 15.
    if (gApp.m_strFontName.empty()) {
        gApp.m_strFontName = "Verdana";
        gApp.m_nFontSize = 15;
    }
    return 1;
}

// Stops at the first failed write and returns 0; values written before it stay in the key.
int CAppRegistry::WriteUserConfiguration(const int32_t flags[4], const std::string& userId, int market) {
    const std::string path = MarketUserPath(market);
    m_Registry.Open(m_hRootKey, path.c_str(), userId.c_str(), 1);
    // On a first start, user 0 gets fixed defaults, and neither the flags nor the font and view
    // fields of gApp are consulted.
    if (userId == "0" && gApp.m_bFirstStart) {
        // 15 is the size every reader falls back to.
        static const char* const kDefaults[][2] = {{"Menu", "1"},         {"Toolbar", "1"},      {"Font", "Verdana"},
                                                   {"FontSize", "15"},    {"StandardView", "1"}, {"ResetView", "0"}};
        for (const auto& d : kDefaults) {
            if (!m_Registry.WriteString(d[0], d[1])) return 0;
        }
        return 1;
    }
    const std::pair<const char*, std::string> values[] = {
        {"Menu", std::to_string(flags[0])},
        {"Toolbar", std::to_string(flags[1])},
        {"IntRptPrint", std::to_string(flags[2])},
        {"BstRptPrint", std::to_string(flags[3])},
        {"Font", gApp.m_strFontName},
        {"FontSize", std::to_string(gApp.m_nFontSize)},
        {"StandardView", std::to_string(gApp.m_nStandardView)},
        {"ResetView", std::to_string(gApp.m_nResetView)},
    };
    for (const auto& [name, value] : values) {
        if (!m_Registry.WriteString(name, value)) return 0;
    }
    return 1;
}

// Reads straight into gApp.m_strColorScheme, which stays unchanged if the market key does not
// open.
int CAppRegistry::ReadColorScheme(int market) {
    return ReadUserValue("ColorScheme", gApp.m_strColorScheme, static_cast<int16_t>(market));
}

int CAppRegistry::WriteColorScheme(int market) {
    return WriteUserValue("ColorScheme", gApp.m_strColorScheme.c_str(), static_cast<int16_t>(market));
}

int CAppRegistry::WriteCurrentUserColorScheme() {
    WriteCurrentUserValue("ColorScheme", gApp.m_strColorScheme.c_str());
    return 1;
}

std::string CAppRegistry::ReadDefaultTheme(int market) {
    std::string theme;
    ReadUserValue("DefaultTheme", theme, static_cast<int16_t>(market));
    return theme;
}

int CAppRegistry::WriteDefaultTheme(const std::string& theme, int market) {
    return WriteUserValue("DefaultTheme", theme.c_str(), static_cast<int16_t>(market));
}

std::string CAppRegistry::ReadCurrentUserDefaultTheme() {
    std::string theme;
    ReadCurrentUserValue("DefaultTheme", theme);
    return theme;
}

int CAppRegistry::WriteCurrentUserDefaultTheme(const std::string& theme) {
    return WriteCurrentUserValue("DefaultTheme", theme.c_str());
}

// The comparison ignores case, so "TRUE" and "true" give 1. A missing key leaves the text empty
// and gives 0, as does "1".
int CAppRegistry::ReadSwitchOverFlag(int market) {
    std::string value;
    ReadUserValue("SwitchOver Flag", value, static_cast<int16_t>(market));
    return ::strcasecmp(value.c_str(), "True") == 0 ? 1 : 0;
}

namespace {

// Market 1 with number 3 gives "CO OnLine Filter3". Any market but 0 and 1 gives an empty name,
// which both callers take as no such filter.
std::string FilterName(int filterMarket, int filterNumber) {
    if (filterMarket == 0) return "CM OnLine Filter" + std::to_string(filterNumber);
    if (filterMarket == 1) return "CO OnLine Filter" + std::to_string(filterNumber);
    return {};
}

}  // namespace

// The two markets are independent: filterMarket chooses the value's name, market chooses the key
// it is read from.
std::string CAppRegistry::ReadOnlineFilter(int filterMarket, int filterNumber, int market) {
    const std::string name = FilterName(filterMarket, filterNumber);
    if (name.empty()) return {};
    std::string value;
    ReadUserValue(name.c_str(), value, static_cast<int16_t>(market));
    return value;
}

void CAppRegistry::WriteOnlineFilter(int filterMarket, const std::string& value, int filterNumber, int market) {
    const std::string name = FilterName(filterMarket, filterNumber);
    if (name.empty()) return;
    WriteUserValue(name.c_str(), value.c_str(), static_cast<int16_t>(market));
}

int CAppRegistry::WriteMenuToolbarFlags(int market) {
    IMainToolbar* toolbar = GetMainToolbar();
    // A toolbar that is absent or has no window yet is recorded as hidden.
    const bool shown = toolbar != nullptr && toolbar->Exists() && toolbar->IsVisible();
    WriteUserValue("Toolbar", shown ? "1" : "0", static_cast<int16_t>(market));
    return WriteUserValue("Menu", std::to_string(gApp.m_bMenuShown).c_str(), static_cast<int16_t>(market));
}

// Other modes write nothing and still return 1, so the result does not tell whether anything was
// saved.
int CAppRegistry::SaveUserSettings(int market, int16_t mode) {
    if (mode != 1 && mode != 2 && mode != 4 && mode != 6) return 1;
    // The saver is optional; without one the remaining settings are still written.
    if (FilterSaver saver = GetFilterSaver()) saver(market);
    WriteColorScheme(market);
    WriteMenuToolbarFlags(market);
    WriteToolbarSettings(market);
    return 1;
}
