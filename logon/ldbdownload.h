// The local-database download at logon: the request 7300, the records of the download stream
// turned into the masters' records, and their writing, with an account of every record lost on
// the way (a short or malformed record, a write that failed): a download that lost a record is
// not stored as complete, so the next logon asks for every master from the start.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ldb/masterkeys.h"
#include "ldb/records.h"

class CRazeVuroDB;

namespace ldbdownload {

inline constexpr int16_t kUpdateRequest = 7300;
inline constexpr int16_t kWrapper = 7304;
inline constexpr int16_t kSecurity = 7305;
inline constexpr int16_t kParticipant = 7306;
inline constexpr int16_t kStarted = 7307;
inline constexpr int16_t kFinished = 7308;
inline constexpr int16_t kSpread = 7309;
inline constexpr int16_t kStatusList = 7320;
inline constexpr int16_t kInstrument = 7324;
inline constexpr int16_t kAssetList = 7325;
inline constexpr int16_t kIndexMapList = 7326;
inline constexpr int16_t kSecurityB = 7340;
inline constexpr int16_t kSpreadB = 7341;

inline constexpr size_t kRequestLength = 82;
// The bytes each record must hold: up to the end of the last field read.
inline constexpr size_t kSecurityLength = 298;
inline constexpr size_t kParticipantLength = 83;
inline constexpr size_t kSpreadLength = 131;
inline constexpr size_t kInstrumentLength = 79;
inline constexpr size_t kListHead = 42;
inline constexpr size_t kStatusEntry = 12;
inline constexpr size_t kAssetEntry = 26;
inline constexpr size_t kIndexMapEntry = 42;

// True for the codes of the download stream, 7304 included.
bool IsDownloadCode(int16_t code);

// What request 7300 carries besides its header.
struct UpdateRequest {
    int32_t securityTime = 0;
    int32_t participantTime = 0;
    int32_t instrumentTime = 0;
    int32_t assetTime = 0;
    bool batchEnded = false;   // "G", else "N"
    int16_t status[4] = {};    // market types 1..4 of the normal market
    int16_t extra[8] = {};     // the eight additional status words
};
// The request built in a zeroed buffer: header in host order (the transport converts it), body
// numbers big-endian.
std::array<uint8_t, kRequestLength> BuildUpdateRequest(const UpdateRequest& r);

// The message a 7304 carries, its header converted to host order. False (with the reason) when
// the wrapper is too short for a header, when the inner length does not fit in the wrapper, or
// when the inner message is itself a 7304: a wrapper is unwrapped once, never recursively.
bool Unwrap(const uint8_t* msg, size_t length, std::vector<uint8_t>* inner, std::string* why);

// The records of a received message (header in host order, body as on the wire). Each is false,
// leaving out unchanged, when the message is shorter than its code's record or than its entry
// count says.
// 7305 / 7340: the security record with its delete flag (1 for "Y"), and the message with its
// numbers converted to host order, as the price-limit update reads it, added to the end of
// converted (kSecurityLength bytes).
bool ParseSecurity(const uint8_t* msg, size_t length, ldb_security_download* out, std::vector<uint8_t>* converted);
bool ParseParticipant(const uint8_t* msg, size_t length, ldb_participant_download* out);
bool ParseSpread(const uint8_t* msg, size_t length, ldb_spdcontract_download* out);
bool ParseInstrument(const uint8_t* msg, size_t length, ldb_instrument_download* out);
bool ParseStatusEntries(const uint8_t* msg, size_t length, std::vector<ldb_eligibility_entry>* out);
// 7325: one asset record per entry (the header's log time as update time) with the entry's
// value A (volatility) and value C (rate).
struct AssetEntry {
    ldb_asset_info rec{};
    int32_t valueA = 0;
    int32_t valueC = 0;
};
bool ParseAssetEntries(const uint8_t* msg, size_t length, std::vector<AssetEntry>* out);
bool ParseIndexMapEntries(const uint8_t* msg, size_t length, std::vector<ldb_bcastmap_info>* out);

}  // namespace ldbdownload

// What the download stream asks of the logon sequence it belongs to.
class ILdbDownloadOwner {
public:
    virtual ~ILdbDownloadOwner() = default;
    // 7307: the download has started.
    virtual void OnDownloadStarted() = 0;
    // 7308: the download has ended; the dispatcher's result.
    virtual int OnDownloadFinished() = 0;
    // A message of another code that arrived in a 7304: handled as if received by itself.
    virtual int OnOtherMessage(uint8_t* msg, size_t length) = 0;
    // The session record's system value E (the asset list's closing records).
    virtual int32_t SystemValueE() const = 0;
};

// The writing side of one logon's download. Records of the common database are written in
// batches: while further host messages are already waiting, up to kBatchLimit records share one
// transaction, which ends as soon as none is waiting, before a list message, and at the end of
// the stream; the per-user database's part of each record (portfolio removal, price limits)
// follows in a batch of its own once the masters' batch is committed, so that no transaction
// waits for another database's writer. A record lost in a batch that could not be committed
// counts every record of that batch as lost.
class CLdbDownload {
public:
    static constexpr int kBatchLimit = 500;

    explicit CLdbDownload(CRazeVuroDB* db);
    ~CLdbDownload();
    CLdbDownload(const CLdbDownload&) = delete;
    CLdbDownload& operator=(const CLdbDownload&) = delete;

    // What the request 7300 takes from the logon sequence.
    struct RequestInputs {
        bool fullDownload = false;   // the helper's full download flag
        bool indexRefresh = false;   // the session's index-refresh flag: the asset master from the start
        int32_t batchTime = 0;       // the session record's batch time
        int16_t status[4] = {};
        int16_t extra[8] = {};
    };
    // Prepares a new download and its request: resets the per-user status record (its word then
    // says "download may be incomplete" until Finish stores the download) and reads the masters'
    // last update times. A download that was not stored as complete (its word still set) makes
    // this one ask for every master from the start.
    ldbdownload::UpdateRequest PrepareRequest(const RequestInputs& in);
    // A new download starts: nothing lost yet.
    void Begin();
    // Whether more host messages wait on this thread (the batch stays open while they do);
    // tests replace it.
    void SetMoreWaiting(bool (*moreWaiting)()) { m_pMoreWaiting = moreWaiting; }

    // One message of the download stream (header in host order, length as received), 7304
    // included: the dispatcher's result for its code. A 7304 whose inner message is another
    // 7304, or whose lengths do not fit, is refused and counted as lost.
    int OnMessage(uint8_t* msg, size_t length, ILdbDownloadOwner& owner);

    // The records, each from a received message (header in host order). The results are those
    // the answer dispatcher returns for the code.
    int OnSecurity(const uint8_t* msg, size_t length);
    int OnParticipant(const uint8_t* msg, size_t length);
    int OnSpread(const uint8_t* msg, size_t length);
    int OnStatusList(const uint8_t* msg, size_t length);
    int OnInstrument(const uint8_t* msg, size_t length);
    int OnAssetList(const uint8_t* msg, size_t length, int32_t systemValueE);
    int OnIndexMapList(const uint8_t* msg, size_t length);
    // A record refused before it reached a handler (a wrapper that could not be unwrapped, a
    // length the dispatcher would not read).
    void CountLost(const std::string& why);

    // Commits what is written so far (the masters' batch, then the per-user part).
    void Flush();
    // Ends the download at its trailer: commits, and stores the download status (batch time) in
    // the per-user database only when no record was lost, here or in the interactive channels
    // (which refuse a message whose length is wrong before it reaches the download). True when
    // it was stored.
    bool Finish(int32_t batchTime);

    int LostRecords() const { return m_nLost; }
    int StoredRecords() const { return m_nStored; }
    // Batches of the masters committed or taken back since Begin.
    int Batches() const { return m_nBatches; }

private:
    // Opens the masters' batch when none is open.
    void Join();
    // After a record: commits unless more messages wait and the batch has room.
    void AfterRecord();
    void Lost(const char* what, const std::string& detail);
    void WriteUserPart();

    CRazeVuroDB* m_pDB;
    bool (*m_pMoreWaiting)() = nullptr;
    bool m_bBatchOpen = false;
    int m_nInBatch = 0;
    int m_nLost = 0;
    int m_nStored = 0;
    int m_nBatches = 0;
    // The channels' count of refused messages when the download began.
    int m_nRefusedAtBegin = 0;
    // The per-user part of the batch's security records: tokens to take out of the user's
    // portfolios, converted messages for the price limits (back to back, kSecurityLength bytes each).
    std::vector<int32_t> m_DeletedTokens;
    std::vector<uint8_t> m_PriceLimitMessages;
};
