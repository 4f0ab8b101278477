// Application settings: the tree's machine-wide part and the connection configurations.
#include "session/appregistry.h"

#include <cstring>

#include "session/config.h"
#include "session/appsession.h"

namespace {

// Keeps the base-level settings in one registry tree: the default market at the base key,
// per-market default configurations and sign-on ids under Application Settings, and one subkey per
// connection configuration. Nearly every method opens the key it needs on the shared m_Registry
// and then reads or writes, so each Open redirects whatever follows. ReadApplicationSettings ties
// the parts together at start, following the default market to its configuration and loading both
// markets into gApp. The toolbar and filter-saver pointers are process-wide atomics, held without
// ownership.
std::atomic<IMainToolbar*> g_toolbar{nullptr};
std::atomic<CAppRegistry::FilterSaver> g_filterSaver{nullptr};

}  // namespace

void CAppRegistry::SetMainToolbar(IMainToolbar* toolbar) { g_toolbar = toolbar; }
IMainToolbar* CAppRegistry::GetMainToolbar() { return g_toolbar.load(); }
void CAppRegistry::SetFilterSaver(FilterSaver saver) { g_filterSaver = saver; }
CAppRegistry::FilterSaver CAppRegistry::GetFilterSaver() { return g_filterSaver.load(); }

CAppRegistry::CAppRegistry() : m_hRootKey(HKEY_CURRENT_USER) {}

CAppRegistry::~CAppRegistry() = default;

std::string CAppRegistry::UserIdText(int32_t userId) { return userId <= 0 ? "0" : std::to_string(userId); }

// Gives the path without a user id; callers pass that id as the separate subkey argument of Open,
// as with "0" for the template user.
std::string CAppRegistry::MarketUserPath(int market) {
    return std::string(kUserSettingsKey) + "\\" + CAppSession::GetMarketName(market);
}

std::string CAppRegistry::ReadDefaultMarket() {
    if (!m_Registry.Open(m_hRootKey, kRegistryBaseKey, "", 1)) return {};
    return m_Registry.ReadString("DefaultMarket");
}

int CAppRegistry::WriteDefaultMarket(const std::string& marketName) {
    if (!m_Registry.Open(m_hRootKey, kRegistryBaseKey, "", 1)) return 0;
    return m_Registry.WriteString("DefaultMarket", marketName);
}

namespace {

// Null for any index but 0 and 1, the -1 of an unknown market name included. Callers test for null
// before they open a key, so a bad market neither reads nor writes anything.
const char* MarketDefaultName(int market) {
    if (market == 0) return "CMDefault";
    if (market == 1) return "CODefault";
    return nullptr;
}

}  // namespace

std::string CAppRegistry::ReadMarketDefault(const std::string& marketName) {
    // The market index of any name but "CO" is -1, so "CMDefault" is reached only by index.
    return ReadMarketDefaultAt(CAppSession::GetMarketIndex(marketName));
}

// An empty result covers three cases alike: an unknown market, a key that would not open and an
// empty stored value.
std::string CAppRegistry::ReadMarketDefaultAt(int market) {
    const char* name = MarketDefaultName(market);
    if (name == nullptr) return {};
    if (!m_Registry.Open(m_hRootKey, kApplicationSettingsKey, "", 1)) return {};
    return m_Registry.ReadString(name);
}

int CAppRegistry::WriteMarketDefault(const std::string& marketName, const std::string& configName) {
    return WriteMarketDefaultAt(CAppSession::GetMarketIndex(marketName), configName);
}

int CAppRegistry::WriteMarketDefaultAt(int market, const std::string& configName) {
    const char* name = MarketDefaultName(market);
    if (name == nullptr) return 0;
    if (!m_Registry.Open(m_hRootKey, kApplicationSettingsKey, "", 1)) return 0;
    return m_Registry.WriteString(name, configName) ? 1 : 0;
}

namespace {

// The ids lie directly in Application Settings, beside the market defaults, so the market is part
// of the value name and not of the key path.
const char* UserIdName(int market) {
    if (market == 0) return "CM User ID";
    if (market == 1) return "CO User ID";
    return nullptr;
}

const char* MemberIdName(int market) {
    if (market == 0) return "CM Member ID";
    if (market == 1) return "CO Member ID";
    return nullptr;
}

}  // namespace

std::string CAppRegistry::ReadUserId(int market) {
    const char* name = UserIdName(market);
    if (name == nullptr || !m_Registry.Open(m_hRootKey, kApplicationSettingsKey, "", 1)) return {};
    return m_Registry.ReadString(name);
}

std::string CAppRegistry::ReadMemberId(int market) {
    const char* name = MemberIdName(market);
    if (name == nullptr || !m_Registry.Open(m_hRootKey, kApplicationSettingsKey, "", 1)) return {};
    return m_Registry.ReadString(name);
}

// Failures are silent here: an unknown market or an unopened key leaves the stored text as it was,
// and the caller is not told.
void CAppRegistry::WriteUserId(int market, const std::string& text) {
    const char* name = UserIdName(market);
    if (name == nullptr || !m_Registry.Open(m_hRootKey, kApplicationSettingsKey, "", 1)) return;
    m_Registry.WriteString(name, text);
}

void CAppRegistry::WriteMemberId(int market, const std::string& text) {
    const char* name = MemberIdName(market);
    if (name == nullptr || !m_Registry.Open(m_hRootKey, kApplicationSettingsKey, "", 1)) return;
    m_Registry.WriteString(name, text);
}

// Sets every field listed in kConfigFields from the value of the same name. The result is 1 in
// every case, so it does not tell whether the configuration was there before.
int CAppRegistry::ReadConnectionSettings(CONFIG_RECORD& record, const std::string& configName) {
    m_Registry.Open(m_hRootKey, kApplicationSettingsKey, configName.c_str(), 1);
    for (const CONFIG_FIELD& field : kConfigFields) {
        // A stored value longer than its field is cut, never written past it.
        SetConfigField(record, field, m_Registry.ReadString(field.name));
    }
    return 1;
}

int CAppRegistry::ReadReportConnection(const std::string& configName) {
    // Opened without creating the key: ReadApplicationSettings takes the existence of a
    // configuration's key as a sign that the configuration exists, so a mere query must not bring
    // one about.
    if (!m_Registry.Open(m_hRootKey, kApplicationSettingsKey, configName.c_str(), 0)) return 0;
    return m_Registry.ReadString("ReportConnection") == "1" ? 1 : 0;
}

// Stores the fields first and the two defaults last, so a failed field write leaves the earlier
// default configuration selected. Nothing is rolled back: values written before the failure stay
// in the configuration's key.
int CAppRegistry::WriteConnectionSettings(const CONFIG_RECORD& record, const std::string& configName) {
    if (!m_Registry.Open(m_hRootKey, kApplicationSettingsKey, configName.c_str(), 1)) return 0;
    // False both for a name missing from the field table and for a failed write; either one ends
    // the whole save with 0.
    auto write = [&](const char* name) {
        const CONFIG_FIELD* field = FindConfigField(name);
        return field != nullptr && m_Registry.WriteString(name, GetConfigField(record, *field));
    };
    static const char* const kFirst[] = {"Market",
                                         "KeyBoard",
                                         "LocalAddress",
                                         "LocalIPAddress",
                                         "LogDrive",
                                         "ReportDrive",
                                         "InteractiveAddress",
                                         "InteractiveCallData",
                                         "InteractiveProtocol",
                                         "EiconServerName",
                                         "QMZPort",
                                         "QMZIPAddress",
                                         "Interactive IP Address",
                                         "Interactive TCP Port",
                                         "PrimaryMarketProtocol"};
    for (const char* name : kFirst) {
        if (!write(name)) return 0;
    }
    // Only the pair of the chosen protocol is written; the other keeps its stored values.
    auto writePair = [&](const std::string& protocol, const char* x25Address, const char* x25Call,
                         const char* udpAddress, const char* udpCall) {
        // The address and call data go together. Any other protocol text, an empty one included,
        // writes neither pair and still counts as success.
        if (protocol == "X25") return write(x25Address) && write(x25Call);
        if (protocol == "UDP") return write(udpAddress) && write(udpCall);
        return true;
    };
    // The lookup can be dereferenced because the loop above already wrote this field, which
    // succeeds only when the table has it. The same holds for "SecondaryMarketProtocol" after its
    // write and for "Market", the first name of the loop.
    const std::string primary = GetConfigField(record, *FindConfigField("PrimaryMarketProtocol"));
    if (!writePair(primary, "PrimaryMarketAddressX25", "PrimaryMarketCallDataX25", "PrimaryMarketAddressUDP",
                   "PrimaryMarketCallDataUDP")) {
        return 0;
    }
    if (!write("SecondaryMarketProtocol")) return 0;
    const std::string secondary = GetConfigField(record, *FindConfigField("SecondaryMarketProtocol"));
    if (!writePair(secondary, "SecondaryMarketAddressX25", "SecondaryMarketCallDataX25", "SecondaryMarketAddressUDP",
                   "SecondaryMarketCallDataUDP")) {
        return 0;
    }
    const std::string market = GetConfigField(record, *FindConfigField("Market"));
    // Leaves the configuration's own key: the default belongs one level up. For market "CO" the
    // index is 1, so "CODefault" receives configName here, and "DefaultMarket" receives "CO" at
    // the base key after that.
    if (!m_Registry.Open(m_hRootKey, kApplicationSettingsKey, "", 1)) return 0;
    const char* defaultName = MarketDefaultName(CAppSession::GetMarketIndex(market));
    if (defaultName == nullptr) return 0;
    if (!m_Registry.WriteString(defaultName, configName)) return 0;
    if (!m_Registry.Open(m_hRootKey, kRegistryBaseKey, "", 1)) return 0;
    if (!m_Registry.WriteString("DefaultMarket", market)) return 0;
    return 1;
}

int CAppRegistry::CreateDefaultSettings() {
    if (!m_Registry.Open(m_hRootKey, kRegistryBaseKey, "", 1)) return 0;
    if (!m_Registry.WriteString("DefaultMarket", "")) return 0;
    if (!m_Registry.Open(m_hRootKey, kApplicationSettingsKey, "", 1)) return 0;
    for (const char* name : {"CMDefault", "CODefault", "CM User ID", "CM Member ID", "CO User ID", "CO Member ID"}) {
        if (!m_Registry.WriteString(name, "")) return 0;
    }
    // May run before there is a session object, hence the fixed text as a fallback. Unlike the
    // writes above, a failure here does not stop the routine.
    m_Registry.WriteString("Version", SessionExists() ? gApp.GetAppVersionText() : std::string("1.5.3"));
    if (!m_Registry.Open(m_hRootKey, kRegistryBaseKey, "", 1)) return 0;
    // Opening is what creates User Settings. ReadApplicationSettings refuses to load unless both
    // this key and Application Settings exist.
    return m_Registry.Open(m_hRootKey, kUserSettingsKey, "", 1);
}

// Fills user "0" of the default market, the template user. gApp.m_nDefaultMarket must be set
// before the call, since the key path is built from it.
void CAppRegistry::CreateTemplateUserDefaults() {
    const std::string path = MarketUserPath(gApp.m_nDefaultMarket);
    m_Registry.Open(m_hRootKey, path.c_str(), "0", 1);
    m_Registry.WriteString("Menu", "1");
    m_Registry.WriteString("Toolbar", "1");
    m_Registry.WriteString("IntRptPrint", "0");
    m_Registry.WriteString("BstRptPrint", "0");
}

// Each early 0 means that the tree is incomplete. The default market and its configuration name
// may already have been changed in gApp by then, so a 0 does not mean that the session is
// untouched.
int CAppRegistry::ReadApplicationSettings() {
    if (!RegistryKeyExists(m_hRootKey, kApplicationSettingsKey)) return 0;
    if (!RegistryKeyExists(m_hRootKey, kUserSettingsKey)) return 0;
    const std::string market = ReadDefaultMarket();
    if (market.empty()) return 0;
    gApp.m_nDefaultMarket = CAppSession::GetMarketIndex(market);
    const std::string configName = ReadMarketDefault(market);
    gApp.m_strDefaultMarketKey = configName;
    // Also protects the array access below: a market name with index -1 has no default value name,
    // so its configuration name comes back empty and the routine ends before -1 could index
    // m_Config.
    if (configName.empty()) return 0;
    if (!RegistryKeyExists(m_hRootKey, std::string(kApplicationSettingsKey) + "\\" + configName)) return 0;

    const int defaultMarket = gApp.m_nDefaultMarket;
    {
        // A separate registry object creates the template user's key, so that m_Registry is not
        // moved. It closes with the block, before the settings are read.
        CRegistry templ;
        templ.Open(m_hRootKey, MarketUserPath(defaultMarket).c_str(), "0", 1);
    }
    if (!gApp.m_Config[defaultMarket].ReadUserSettings("0", defaultMarket)) CreateTemplateUserDefaults();

    m_Registry.Open(m_hRootKey, kApplicationSettingsKey, "", 1);
    // Market 0 has to come first: when market 1 has no template settings, it takes the flags that
    // market 0 obtained in the pass before and stores them as its own. Market 0 without settings
    // stores the flags it already holds.
    for (int m = 0; m < 2; ++m) {
        CConfig& config = gApp.m_Config[m];
        config.ReadApplicationSettings(ReadMarketDefaultAt(m));
        if (!config.ReadUserSettings("0", m)) {
            if (m != 0) std::memcpy(config.m_nUserFlags, gApp.m_Config[0].m_nUserFlags, sizeof config.m_nUserFlags);
            config.WriteUserSettings("0", m);
        }
    }
    gApp.m_cSettingsTag[0] = 'P';
    gApp.m_cSettingsTag[1] = 'S';
    return 1;
}
