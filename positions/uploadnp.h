// The open-position upload: fixed 117-byte records (115 characters and CR LF) of positions brought
// forward, per client account and contract, loaded into the derivatives market's open net
// positions. Each rejected record is marked with its error code inside the file itself, so the
// file is its own error report; marks are written only within the record's own bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "ldb/records.h"

class CUploadNp {
public:
    static constexpr int kRecordLength = 117;
    static constexpr int kResultAt = 105;
    // An accepted record the database did not store.
    static constexpr int32_t kNotStored = 549;

    CUploadNp() = default;
    virtual ~CUploadNp();
    CUploadNp(const CUploadNp&) = delete;
    CUploadNp& operator=(const CUploadNp&) = delete;

    // Loads the file: the number of rejected records, -1 when it cannot be opened.
    int Run(const std::string& path);
    int GetErrorCount() const { return m_nErrorCount; }
    int32_t LastError() const { return m_lError; }
    const std::string& LastErrorText() const { return m_strError; }

    int ProcessFile();
    // 1 when the commas stand in their places.
    int CheckRecordFormat(const char* record);
    // 1 when the record is accepted; the security then holds its contract.
    int ValidateRecord(const char* record, std::string* strike, ldb_security_info* security);
    void SetError(int32_t code, const std::string& text);
    static void CutAtBlank(char* text, int length);

private:
    // The malformed line starting at offset: ",548" just before its line end, within the line.
    void MarkMalformedLine(long offset, long* next);
    void MarkRecord(long offset, int32_t code);
    bool WriteAt(long offset, const char* bytes, size_t n);

    int32_t m_lError = 0;
    std::string m_strError;
    int m_nErrorCount = 0;
    std::FILE* m_pFile = nullptr;
};
