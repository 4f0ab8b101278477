// The connection and user configuration of one market, as kept in the settings store.
#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// The 424-byte connection record of a configuration; every width counts the terminating NUL.
struct CONFIG_RECORD {
    char Market[4];
    char KeyBoard[12];
    char LocalAddress[21];
    char LocalIPAddress[21];
    char EiconServerName[21];
    char LogDrive[4];
    char ReportDrive[4];
    char InteractiveAddress[21];
    char InteractiveCallData[21];
    char InteractiveProtocol[21];
    char InteractiveIPAddress[21];
    char InteractiveTCPPort[21];
    char PrimaryMarketProtocol[21];
    char PrimaryMarketAddressX25[21];
    char PrimaryMarketCallDataX25[21];
    char PrimaryMarketAddressUDP[21];
    char PrimaryMarketCallDataUDP[21];
    char SecondaryMarketProtocol[21];
    char SecondaryMarketAddressX25[21];
    char SecondaryMarketCallDataX25[21];
    char SecondaryMarketAddressUDP[21];
    char SecondaryMarketCallDataUDP[21];
    char QMZPort[6];
    char QMZIPAddress[16];
};
static_assert(sizeof(CONFIG_RECORD) == 424);
static_assert(offsetof(CONFIG_RECORD, LogDrive) == 79);
static_assert(offsetof(CONFIG_RECORD, ReportDrive) == 83);
static_assert(offsetof(CONFIG_RECORD, PrimaryMarketProtocol) == 192);
static_assert(offsetof(CONFIG_RECORD, SecondaryMarketProtocol) == 297);
static_assert(offsetof(CONFIG_RECORD, QMZPort) == 402);
static_assert(offsetof(CONFIG_RECORD, QMZIPAddress) == 408);

// One registry value of a configuration and the record field it fills.
struct CONFIG_FIELD {
    const char* name;
    size_t offset;
    size_t width;
};
// The configuration values in record order.
inline constexpr int kConfigFieldCount = 24;
extern const CONFIG_FIELD kConfigFields[kConfigFieldCount];
// The field of a value name, null when there is none.
const CONFIG_FIELD* FindConfigField(const char* name);
// Copies text into the field, cut so that the NUL always fits.
void SetConfigField(CONFIG_RECORD& record, const CONFIG_FIELD& field, const std::string& text);
std::string GetConfigField(const CONFIG_RECORD& record, const CONFIG_FIELD& field);

// The values of the System Configuration sheet's general page, as its controls hold them.
struct GENERAL_PAGE_VALUES {
    std::string strConfigName;
    std::string strMarket;
    std::string strKeyBoard;
    std::string strLogDrive;     // a drive list's entry, "[-c-]"
    std::string strLocalAddress;
    std::string strIPAddress;
    std::string strPrimaryProtocol;
    std::string strPrimaryAddress;
    std::string strPrimaryCallData;
    std::string strSecondaryProtocol;
    std::string strSecondaryAddress;
    std::string strSecondaryCallData;
    std::string strInteractiveProtocol;
    std::string strInteractiveAddress;
    std::string strInteractiveCallData;
    std::string strReportDrive;  // "[-c-]"
    std::string strQMZPort;
    std::string strQMZIPAddress;
    std::string strServerName;   // the server box's text
};

// The values of the user page.
struct USER_PAGE_VALUES {
    std::string strUserId;
    int nMenu = 0;
    int nToolbar = 0;
    int nBroadcastReports = 0;
    int nInteractiveReports = 0;
    std::string strFontFace = "Verdana";
    std::string strFontSize = "12";
    int nView = 1;  // 0 classic, 1 standard
    int nResetView = 0;
};

// What the open System Configuration sheet (the session's m_pConfigSheet) offers the page
// operations of CConfig. The fetches take the controls' values first; null when the page is not
// made.
class IConfigurationPages {
public:
    virtual ~IConfigurationPages() = default;
    virtual GENERAL_PAGE_VALUES* FetchGeneralPage() = 0;
    virtual void ShowGeneralPage() = 0;
    virtual USER_PAGE_VALUES* FetchUserPage() = 0;
    virtual void ShowUserPage() = 0;
};

// The configuration of one market: connection record and the template user's four flags.
class CConfig {
public:
    CConfig();
    virtual ~CConfig();

    // Fills the record from the named configuration; 1, or 0 when the read failed.
    int ReadApplicationSettings(const std::string& configName);
    // Writes the record as the named configuration (the kept name when empty); 1 / 0.
    int WriteApplicationSettings(const std::string& configName);
    // Reads the user's four flags; 0 for a market other than 0 and 1.
    int ReadUserSettings(const std::string& userId, int market);
    // Writes the four flags for userId (the kept user id when empty); 1 / 0.
    int WriteUserSettings(const std::string& userId, int market);
    // The report record, derived from the connection record each time so that it follows every
    // change: the X.25 address, local address and adapter server copied, the call data up to
    // its last "_" followed by "rpt" ("rpt" alone when it has none); all else empty.
    CONFIG_RECORD GetReportConfig() const;

    // Between this configuration and the pages of the open System Configuration sheet; nothing
    // while no sheet is open. The general page's drive entries give their letter; a longer server
    // name keeps its first 15 characters.
    void LoadFromGeneralPage();
    void ShowOnGeneralPage();
    // The user page's values into the user id, the flags and the session's font and view values.
    void LoadFromUserPage();
    void ShowOnUserPage();

    // The general page replaces the record on the GUI thread while the channels, the logon and the
    // path helpers read it on theirs: those reads, and every change, go through these.
    CONFIG_RECORD GetRecord() const;
    void SetRecord(const CONFIG_RECORD& record);
    // One value by its registry name; empty for a name that is no configuration value.
    std::string GetField(const char* name) const;
    void SetField(const char* name, const std::string& text);

    std::string m_strConfigName;
    std::string m_strUserId;
    // Written only under m_RecordLock; the GUI thread may read it directly.
    CONFIG_RECORD m_Record{};
    mutable std::mutex m_RecordLock;
    // The configuration names a report connection ("ReportConnection" "1"): the logon window
    // then offers "&Report". Read with the record; read on the GUI thread.
    std::atomic<int> m_bReportConnection{0};
    // Menu, toolbar and the two report-print flags.
    int32_t m_nUserFlags[4] = {0, 0, 0, 0};
};
