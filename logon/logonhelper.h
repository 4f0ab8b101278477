// The logon sequence of a market: the conversation with the trading host that turns a user id
// and password into a logged-on market session. CLogonHelper is the abstract sequence;
// CLogonHelperFO is the one implementation, the "CO" market's (the "CM" market has none).
//
// The helper builds each request and posts it to the market's interactive channel window
// (WM_SEND_TO_HOST); it never sends by itself. The host's answers reach the logon window as
// WM_HOST_DATA, which hands each one, as its own writable copy, to OnHostResponse; the result
// says whether the step went on (non-zero) or whether the window must look at the error code and
// status text (0). Every handler reads only within the bytes received. The helper runs on the
// logon window's thread, one answer at a time, and fills the "CO" market session record.
//
// Order of a logon: 2300 -> 2301 (a CONTROL user names a dealer: 2310 -> 2311) -> 1600 -> 1601
// -> 7300 -> the local-database download 7304..7341 -> 7308 -> 1110 -> 1111, at which the main
// frame and the broadcast channels are told the logon is complete, and 5326 -> 5327.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CLdbDownload;

// The password and new-password buffers of a sign-on: 8 characters and a terminator.
inline constexpr int kLogonPasswordBuffer = 9;
// The texts of the sequence.
inline constexpr const char* kTextCommunicationsFailed = "Communications has failed - Call Support";
inline constexpr const char* kTextUpdatingSecurityStatus = "Updating Security Status...";
inline constexpr const char* kTextUpdatingLocalDatabase = "Updating Local Database...";
inline constexpr const char* kTextLocalDatabaseComplete = "Local Database Updation Complete";
inline constexpr const char* kTextMarketStatusChanging = "Market Status is changing. Cannot logon for sometime.";
// The host's error code whose answer carries a shorter plain body (changes the drop count only).
inline constexpr int16_t kErrorShortSignOnAnswer = 16004;

class CLogonHelper {
public:
    CLogonHelper();
    virtual ~CLogonHelper();
    CLogonHelper(const CLogonHelper&) = delete;
    CLogonHelper& operator=(const CLogonHelper&) = delete;

    // Request 2300. userId and memberId are texts; password and newPassword are buffers of
    // kLogonPasswordBuffer bytes, both wiped before the call returns. 1 when posted.
    virtual int SendSignOn(const char* userId, const char* memberId, char* password, char* newPassword) = 0;
    // One answer of the host (header in host order, length bytes received); see the dispatch.
    virtual int OnHostResponse(uint8_t* msg, size_t length);
    virtual int On2301SignOnResponse(uint8_t* msg, size_t length);
    virtual int OnSystemInformation(uint8_t* msg, size_t length);
    virtual void StoreSystemInformation(const uint8_t* msg, size_t length);
    virtual int OnMarketStatusChange(uint8_t* msg, size_t length);
    // The text up to its first "." (searched within 78 characters) and one blank; a text without
    // one there whole, cut to 78 characters.
    static std::string FirstSentence(const char* text);
    // The error text of a refused answer (offset 54, at most 128 characters).
    static std::string HostErrorText(const uint8_t* msg, size_t length);
    virtual void StoreSignOnAnswer(const uint8_t* msg, size_t length);
    // Request 1600; 1 when posted.
    virtual int SendSystemInfoRequest();
    // The reflected CRC-32 of the text, started from the sign-on log time, no final inversion.
    virtual uint32_t ComputeAddressCheck(const char* text);
    void BuildCrcTable();
    uint32_t UpdateCrc(int length, uint32_t start, const uint8_t* bytes) const;
    // Request 5133 (the order limits); 1 when posted.
    virtual int Send5133Request() = 0;
    // Request 2310 (or 1870 on the report connection with reportFlag set) naming a dealer.
    virtual int SendSignOnAlternate(int reportFlag, const char* dealerId) = 0;
    int16_t GetErrorCode() const { return m_nErrorCode; }
    // The status or error text of the last answer, null when there is none.
    const char* GetStatusText() const { return m_bStatusText ? m_strStatusText.c_str() : nullptr; }
    void ClearStatusText();
    // The logon answer of the report connection.
    virtual int OnReportLogonAnswer(uint8_t* msg, size_t length) = 0;
    int HasError() const { return m_nErrorCode != 0; }

protected:
    void SetStatusText(const std::string& text);
    void SetErrorCode(int16_t code) { m_nErrorCode = code; }
    // A host error: its code and the text at offset 54 (within the bytes received).
    void KeepHostError(const uint8_t* msg, size_t length);
    // A local failure to post: -1 and "Communications has failed - Call Support".
    void KeepCommunicationsFailure();

    std::string m_strStatusText;
    int m_bStatusText = 0;
    int16_t m_nErrorCode = 0;
    uint32_t m_CrcTable[256] = {};
    std::string m_strDealerId;
};

class CLogonHelperFO : public CLogonHelper {
public:
    CLogonHelperFO();
    ~CLogonHelperFO() override;

    int SendSignOn(const char* userId, const char* memberId, char* password, char* newPassword) override;
    int OnHostResponse(uint8_t* msg, size_t length) override;
    int On2301SignOnResponse(uint8_t* msg, size_t length) override;
    int OnSystemInformation(uint8_t* msg, size_t length) override;
    void StoreSystemInformation(const uint8_t* msg, size_t length) override;
    int OnMarketStatusChange(uint8_t* msg, size_t length) override;
    void StoreSignOnAnswer(const uint8_t* msg, size_t length) override;
    int SendSystemInfoRequest() override;
    uint32_t ComputeAddressCheck(const char* text) override;
    int Send5133Request() override;
    int SendSignOnAlternate(int reportFlag, const char* dealerId) override;
    int OnReportLogonAnswer(uint8_t* msg, size_t length) override;

    // ---- the local-database download (logonhelperfo_download.cpp, with logon/ldbdownload.h) ----
    // Request 7300; 1 when posted.
    int SendLdbUpdateRequest();
    // Every download code (7304..7309, 7320, 7324..7326, 7340, 7341) comes here from the
    // dispatcher (header in host order, length bytes received); the dispatcher's result for it.
    int OnLdbDownloadMessage(uint8_t* msg, size_t length);
    int On7305Record(uint8_t* msg, size_t length);  // 7305 and 7340
    int On7306Record(uint8_t* msg, size_t length);
    int On7309Record(uint8_t* msg, size_t length);  // 7309 and 7341
    int On7320Record(uint8_t* msg, size_t length);
    int On7324Record(uint8_t* msg, size_t length);
    int On7325Record(uint8_t* msg, size_t length);
    int On7326Record(uint8_t* msg, size_t length);
    // After 7308: stores the download status and continues with SendLogonComplete.
    int OnLdbDownloadComplete();

    // Request 1110; 1 when posted.
    int SendLogonComplete();
    // Request 5326 (the list that 5327 answers); 1 when posted.
    int Send5326Request();

    // Set by the security-status update when the local database reports changed statuses: the
    // next 7300 asks for every master from the start.
    int32_t m_bFullDownload = 0;

    // The download's own state (logon/ldbdownload.h).
    std::unique_ptr<CLdbDownload> m_pDownload;

private:
    int On2311AlternateResponse(uint8_t* msg, size_t length);
    int On1111LogonComplete(uint8_t* msg, size_t length);
    int On7203LimitEntries(uint8_t* msg, size_t length);
    int On5134OrderLimits(uint8_t* msg, size_t length);
    int On5327List(uint8_t* msg, size_t length);
    // Opens the common and "CO" individual databases on all threads and sends 1600; the step
    // after an accepted 2301 (dealer types) or 2311.
    int ContinueAfterSignOn();
    // Security-status update: the full download flag from the local database's answer.
    void UpdateSecurityStatus();
    // Posts a built request to the "CO" interactive channel window; 1 when posted.
    int PostRequest(const uint8_t* request, int length);
};

// ---- the session object's share of the logon ----
// Index of the "CO" market, the only one with a logon sequence.
inline constexpr int kLogonMarketFO = 1;
