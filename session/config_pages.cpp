// The configuration and the pages of the open System Configuration sheet.
#include <cctype>
#include <cstdlib>

#include "session/appsession.h"
#include "session/config.h"

namespace {

// The session is tested before gApp is touched, and the cast gives null for a null sheet or one
// that does not implement IConfigurationPages, so callers need only one null check.
IConfigurationPages* OpenPages() {
    return SessionExists() ? dynamic_cast<IConfigurationPages*>(gApp.m_pConfigSheet) : nullptr;
}

// The name must be one of kConfigFields, because the lookup result is dereferenced unchecked; Get
// has the same precondition.
void Set(CONFIG_RECORD& record, const char* name, const std::string& text) {
    SetConfigField(record, *FindConfigField(name), text);
}

std::string Get(const CONFIG_RECORD& record, const char* name) { return GetConfigField(record, *FindConfigField(name)); }

// "[-c-]" gives "c"; an empty entry gives nothing.
std::string DriveOfEntry(const std::string& entry) { return entry.size() >= 3 ? entry.substr(2, 1) : std::string(); }

// Reverses DriveOfEntry: "C" becomes "[-c-]", whose third character is the letter again, now in
// lower case. The unsigned char cast is needed because tolower is undefined for most negative
// values.
std::string EntryOfDrive(const std::string& drive) {
    if (drive.empty()) return {};
    return std::string("[-") + static_cast<char>(std::tolower(static_cast<unsigned char>(drive[0]))) + "-]";
}

// One channel's protocol with the address and call data of the pair it names; the pair of the
// other protocol keeps its values. Protocols: {name of the first pair's protocol, its two fields},
// then the second's.
struct CHANNEL_FIELDS {
    const char* protocol;
    const char* first;  // "X25"
    const char* firstAddress;
    const char* firstCallData;
    const char* second;  // "UDP" or "TCP"
    const char* secondAddress;
    const char* secondCallData;
};

constexpr CHANNEL_FIELDS kPrimary{"PrimaryMarketProtocol",    "X25", "PrimaryMarketAddressX25",  "PrimaryMarketCallDataX25",
                                  "UDP", "PrimaryMarketAddressUDP", "PrimaryMarketCallDataUDP"};
constexpr CHANNEL_FIELDS kSecondary{"SecondaryMarketProtocol",    "X25", "SecondaryMarketAddressX25",
                                    "SecondaryMarketCallDataX25", "UDP", "SecondaryMarketAddressUDP",
                                    "SecondaryMarketCallDataUDP"};
// With TCP the page's address goes to the IP address field and its call data to the port field.
constexpr CHANNEL_FIELDS kInteractive{"InteractiveProtocol", "X25", "InteractiveAddress", "InteractiveCallData",
                                      "TCP", "Interactive IP Address", "Interactive TCP Port"};

// Stores the protocol whatever it is, but the address and call data only for a protocol named in
// f. With kPrimary and "UDP", the address goes to PrimaryMarketAddressUDP and the X25 pair stays
// as it was, so switching back finds it again. Any other text changes the protocol field alone.
void LoadChannel(CONFIG_RECORD& record, const CHANNEL_FIELDS& f, const std::string& protocol,
                 const std::string& address, const std::string& callData) {
    Set(record, f.protocol, protocol);
    if (protocol == f.first) {
        Set(record, f.firstAddress, address);
        Set(record, f.firstCallData, callData);
    } else if (protocol == f.second) {
        Set(record, f.secondAddress, address);
        Set(record, f.secondCallData, callData);
    }
}

// Must choose the pair by the same test as LoadChannel, or showing and then loading a page would
// move values between pairs. For a protocol that matches neither, address and callData keep what
// the caller passed in.
void ShowChannel(const CONFIG_RECORD& record, const CHANNEL_FIELDS& f, std::string& protocol, std::string& address,
                 std::string& callData) {
    protocol = Get(record, f.protocol);
    if (protocol == f.first) {
        address = Get(record, f.firstAddress);
        callData = Get(record, f.firstCallData);
    } else if (protocol == f.second) {
        address = Get(record, f.secondAddress);
        callData = Get(record, f.secondCallData);
    }
}

// The adapter server's name is kept to 15 characters, as the adapter takes it.
constexpr size_t kServerNameChars = 15;

}  // namespace

void CConfig::LoadFromGeneralPage() {
    IConfigurationPages* pages = OpenPages();
    const GENERAL_PAGE_VALUES* v = pages ? pages->FetchGeneralPage() : nullptr;
    if (v == nullptr) return;
    // Editing starts from the present record because LoadChannel writes only the chosen pair; an
    // empty record would lose the other one.
    CONFIG_RECORD record = GetRecord();
    m_strConfigName = v->strConfigName;
    Set(record, "Market", v->strMarket);
    Set(record, "KeyBoard", v->strKeyBoard);
    Set(record, "LogDrive", DriveOfEntry(v->strLogDrive));
    Set(record, "ReportDrive", DriveOfEntry(v->strReportDrive));
    LoadChannel(record, kInteractive, v->strInteractiveProtocol, v->strInteractiveAddress, v->strInteractiveCallData);
    Set(record, "LocalAddress", v->strLocalAddress);
    Set(record, "LocalIPAddress", v->strIPAddress);
    // substr accepts a shorter name; the field itself would hold 20 characters.
    Set(record, "EiconServerName", v->strServerName.substr(0, kServerNameChars));
    Set(record, "QMZPort", v->strQMZPort);
    Set(record, "QMZIPAddress", v->strQMZIPAddress);
    LoadChannel(record, kPrimary, v->strPrimaryProtocol, v->strPrimaryAddress, v->strPrimaryCallData);
    LoadChannel(record, kSecondary, v->strSecondaryProtocol, v->strSecondaryAddress, v->strSecondaryCallData);
    // The channels may read the record on their threads meanwhile.
    SetRecord(record);
}

void CConfig::ShowOnGeneralPage() {
    IConfigurationPages* pages = OpenPages();
    // The fetch yields the page's own structure, which is filled below and which ShowGeneralPage
    // then shows.
    GENERAL_PAGE_VALUES* v = pages ? pages->FetchGeneralPage() : nullptr;
    if (v == nullptr) return;
    const CONFIG_RECORD record = GetRecord();
    v->strConfigName = m_strConfigName;
    v->strMarket = Get(record, "Market");
    v->strKeyBoard = Get(record, "KeyBoard");
    v->strLogDrive = EntryOfDrive(Get(record, "LogDrive"));
    v->strReportDrive = EntryOfDrive(Get(record, "ReportDrive"));
    ShowChannel(record, kInteractive, v->strInteractiveProtocol, v->strInteractiveAddress, v->strInteractiveCallData);
    v->strLocalAddress = Get(record, "LocalAddress");
    const std::string ip = Get(record, "LocalIPAddress");
    v->strIPAddress = ip == "0.0.0.0" ? std::string() : ip;
    v->strServerName = Get(record, "EiconServerName");
    v->strQMZPort = Get(record, "QMZPort");
    v->strQMZIPAddress = Get(record, "QMZIPAddress");
    ShowChannel(record, kPrimary, v->strPrimaryProtocol, v->strPrimaryAddress, v->strPrimaryCallData);
    ShowChannel(record, kSecondary, v->strSecondaryProtocol, v->strSecondaryAddress, v->strSecondaryCallData);
    pages->ShowGeneralPage();
}

// Changes memory only; WriteUserSettings is what stores the flags.
void CConfig::LoadFromUserPage() {
    IConfigurationPages* pages = OpenPages();
    const USER_PAGE_VALUES* v = pages ? pages->FetchUserPage() : nullptr;
    if (v == nullptr) return;
    m_strUserId = v->strUserId;
    m_nUserFlags[0] = v->nMenu;
    m_nUserFlags[1] = v->nToolbar;
    // Slots 2 and 3 are interactive then broadcast reports, the reverse of their order in
    // USER_PAGE_VALUES; ShowOnUserPage must use the same slots.
    m_nUserFlags[2] = v->nInteractiveReports;
    m_nUserFlags[3] = v->nBroadcastReports;
    // atoi yields 0 for text that does not begin with a number.
    gApp.m_nFontSize = std::atoi(v->strFontSize.c_str());
    gApp.m_strFontName = v->strFontFace;
    gApp.m_nStandardView = v->nView;
    gApp.m_nResetView = v->nResetView;
}

// The id and flags come from this configuration but font and view from gApp, so those are the same
// whichever CConfig is shown.
void CConfig::ShowOnUserPage() {
    IConfigurationPages* pages = OpenPages();
    USER_PAGE_VALUES* v = pages ? pages->FetchUserPage() : nullptr;
    if (v == nullptr) return;
    v->strUserId = m_strUserId;
    v->nMenu = m_nUserFlags[0];
    v->nToolbar = m_nUserFlags[1];
    v->nInteractiveReports = m_nUserFlags[2];
    v->nBroadcastReports = m_nUserFlags[3];
    v->strFontSize = std::to_string(gApp.m_nFontSize);
    v->strFontFace = gApp.m_strFontName;
    v->nView = gApp.m_nStandardView;
    v->nResetView = gApp.m_nResetView;
    pages->ShowUserPage();
}
