/*
 * Moves a market's connection record and user flags between the settings store and memory, and
 * serves single values by their registry names. kConfigFields maps each name to an offset and
 * width in the record, so one pair of text functions handles every field. The registry reads and
 * writes of the record work on a copy taken with GetRecord, so m_RecordLock is not held during
 * registry access.
 */
#include "session/config.h"

#include <algorithm>
#include <cstring>

#include "session/appregistry.h"

#define CONFIG_FIELD_OF(value, member) \
    { value, offsetof(CONFIG_RECORD, member), sizeof(CONFIG_RECORD::member) }

// Names are matched exactly, including the spaces in "Interactive IP Address" and "Interactive TCP
// Port", whose members are spelled without them.
const CONFIG_FIELD kConfigFields[kConfigFieldCount] = {
    CONFIG_FIELD_OF("Market", Market),
    CONFIG_FIELD_OF("KeyBoard", KeyBoard),
    CONFIG_FIELD_OF("LocalAddress", LocalAddress),
    CONFIG_FIELD_OF("LocalIPAddress", LocalIPAddress),
    CONFIG_FIELD_OF("EiconServerName", EiconServerName),
    CONFIG_FIELD_OF("LogDrive", LogDrive),
    CONFIG_FIELD_OF("ReportDrive", ReportDrive),
    CONFIG_FIELD_OF("InteractiveAddress", InteractiveAddress),
    CONFIG_FIELD_OF("InteractiveCallData", InteractiveCallData),
    CONFIG_FIELD_OF("InteractiveProtocol", InteractiveProtocol),
    CONFIG_FIELD_OF("Interactive IP Address", InteractiveIPAddress),
    CONFIG_FIELD_OF("Interactive TCP Port", InteractiveTCPPort),
    CONFIG_FIELD_OF("PrimaryMarketProtocol", PrimaryMarketProtocol),
    CONFIG_FIELD_OF("PrimaryMarketAddressX25", PrimaryMarketAddressX25),
    CONFIG_FIELD_OF("PrimaryMarketCallDataX25", PrimaryMarketCallDataX25),
    CONFIG_FIELD_OF("PrimaryMarketAddressUDP", PrimaryMarketAddressUDP),
    CONFIG_FIELD_OF("PrimaryMarketCallDataUDP", PrimaryMarketCallDataUDP),
    CONFIG_FIELD_OF("SecondaryMarketProtocol", SecondaryMarketProtocol),
    CONFIG_FIELD_OF("SecondaryMarketAddressX25", SecondaryMarketAddressX25),
    CONFIG_FIELD_OF("SecondaryMarketCallDataX25", SecondaryMarketCallDataX25),
    CONFIG_FIELD_OF("SecondaryMarketAddressUDP", SecondaryMarketAddressUDP),
    CONFIG_FIELD_OF("SecondaryMarketCallDataUDP", SecondaryMarketCallDataUDP),
    CONFIG_FIELD_OF("QMZPort", QMZPort),
    CONFIG_FIELD_OF("QMZIPAddress", QMZIPAddress),
};

#undef CONFIG_FIELD_OF

const CONFIG_FIELD* FindConfigField(const char* name) {
    if (name == nullptr) return nullptr;
    for (const CONFIG_FIELD& f : kConfigFields) {
        if (std::strcmp(f.name, name) == 0) return &f;
    }
    return nullptr;
}

void SetConfigField(CONFIG_RECORD& record, const CONFIG_FIELD& field, const std::string& text) {
    char* out = reinterpret_cast<char*>(&record) + field.offset;
    // Clearing the whole field first removes the tail of a longer old text and supplies the NUL.
    // QMZPort is 6 wide, so "123456" is stored as "12345".
    std::memset(out, 0, field.width);
    std::memcpy(out, text.data(), std::min(text.size(), field.width - 1));
}

std::string GetConfigField(const CONFIG_RECORD& record, const CONFIG_FIELD& field) {
    const char* in = reinterpret_cast<const char*>(&record) + field.offset;
    // strnlen stops at the field's width, so a field filled without a NUL does not run into the
    // next one.
    return std::string(in, strnlen(in, field.width));
}

CConfig::CConfig() = default;
CConfig::~CConfig() = default;

int CConfig::ReadApplicationSettings(const std::string& configName) {
    CAppRegistry reg;
    CONFIG_RECORD record = GetRecord();
    // The registry fills a local copy, so a failed read leaves the record, the report flag and the
    // kept name as they were.
    if (!reg.ReadConnectionSettings(record, configName)) return 0;
    SetRecord(record);
    m_bReportConnection.store(reg.ReadReportConnection(configName));
    m_strConfigName = configName;
    return 1;
}

int CConfig::WriteApplicationSettings(const std::string& configName) {
    CAppRegistry reg;
    CONFIG_RECORD record = GetRecord();
    // Writing under another name does not change m_strConfigName.
    return reg.WriteConnectionSettings(record, configName.empty() ? m_strConfigName : configName);
}

CONFIG_RECORD CConfig::GetRecord() const {
    std::lock_guard guard(m_RecordLock);
    return m_Record;
}

void CConfig::SetRecord(const CONFIG_RECORD& record) {
    std::lock_guard guard(m_RecordLock);
    m_Record = record;
}

std::string CConfig::GetField(const char* name) const {
    const CONFIG_FIELD* field = FindConfigField(name);
    if (field == nullptr) return {};
    // The field table is constant, so only the access to the record needs the lock.
    std::lock_guard guard(m_RecordLock);
    return GetConfigField(m_Record, *field);
}

void CConfig::SetField(const char* name, const std::string& text) {
    const CONFIG_FIELD* field = FindConfigField(name);
    if (field == nullptr) return;
    std::lock_guard guard(m_RecordLock);
    SetConfigField(m_Record, *field, text);
}

int CConfig::ReadUserSettings(const std::string& userId, int market) {
    if (market != 0 && market != 1) return 0;
    CAppRegistry reg;
    const int result = reg.ReadUserConfiguration(m_nUserFlags, userId, market);
    // The id is kept only after a successful read, since WriteUserSettings falls back on it when
    // given an empty one.
    if (result == 1) m_strUserId = userId;
    return result;
}

int CConfig::WriteUserSettings(const std::string& userId, int market) {
    CAppRegistry reg;
    return reg.WriteUserConfiguration(m_nUserFlags, userId.empty() ? m_strUserId : userId, market);
}

CONFIG_RECORD CConfig::GetReportConfig() const {
    const CONFIG_RECORD record = GetRecord();
    CONFIG_RECORD report{};
    for (const char* name : {"InteractiveAddress", "LocalAddress", "EiconServerName"}) {
        // Dereferenced unchecked, so each name in the list must exist in kConfigFields.
        const CONFIG_FIELD& field = *FindConfigField(name);
        SetConfigField(report, field, GetConfigField(record, field));
    }
    const CONFIG_FIELD& callData = *FindConfigField("InteractiveCallData");
    const std::string text = GetConfigField(record, callData);
    // The last underscore counts: "AB_CD_01" gives "AB_CD_rpt", while "ABCD" gives "rpt".
    const size_t underscore = text.rfind('_');
    SetConfigField(report, callData, (underscore == std::string::npos ? std::string() : text.substr(0, underscore + 1)) + "rpt");
    return report;
}
