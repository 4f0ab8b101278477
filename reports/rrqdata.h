// CRRQData: a market's report-request file in memory. One file per user ("TRPT" + five-digit
// user number + ".RRQ") keeps, per report kind, its number, name, the copies of a reprint and the
// time of its last download; the file of user 0 holds the broadcast reports' entries for everyone.
// The record is binary, in the machine's own (little-endian) order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

// Where the fields of one entry lie; the two markets lay their entries out differently.
struct RRQ_LAYOUT {
    int entryCount;    // 8 derivatives, 5 capital market
    int entrySize;     // 72, 52
    int nameOffset;    // 42, 23
    int timeOffset;    // 64, 44
    int recordSize;    // 2164, 1564: a count word, a reserved word and 30 entry slots
    int bufferSize;    // 2588, 1908
    std::vector<int> sharedSlots;  // the broadcast reports' slots
    std::vector<UINT> nameIds;     // the reports' names by slot (string table)
};
inline constexpr int kRrqNumberOffset = 1;
inline constexpr int kRrqCopiesOffset = 5;
inline constexpr int kRrqNameWidth = 12;

const RRQ_LAYOUT& FORequestLayout();
const RRQ_LAYOUT& CMRequestLayout();

// The default record: each used slot named (cut to 12 characters), numbered from 1, one copy, the
// constant 1; times 0.
void InitRequestRecord(const RRQ_LAYOUT& layout, uint8_t* record);
// The time of a slot's last download.
int32_t GetRequestTime(const RRQ_LAYOUT& layout, const uint8_t* record, int slot);
void SetRequestTime(const RRQ_LAYOUT& layout, uint8_t* record, int slot, int32_t time);

// Records a finished report: the slot's time set in the request file at path (a default record
// when there is none, or when it cannot be read whole). The new record goes to "temp.rrq" beside
// it and is renamed over the request file, so a failure leaves the old file whole. True when done.
bool RecordReportTime(const RRQ_LAYOUT& layout, const std::string& requestPath, int slot, int32_t time);

class CRRQData {
public:
    // The texts of one entry as the reprint dialog lists it.
    struct ENTRY_TEXT {
        std::string name;
        std::string copies;  // one digit
        std::string date;    // "DD MMM YYYY", empty when never downloaded
        std::string time;    // "HH:MM:SS"
        int16_t nCopies = 0;
    };

    CRRQData(int16_t market, const RRQ_LAYOUT& layout);
    virtual ~CRRQData();
    CRRQData(const CRRQData&) = delete;
    CRRQData& operator=(const CRRQData&) = delete;

    void SetMarket(int16_t market) { m_nMarket = market; }
    // Reads the user's file, or creates it with the default record; then takes the broadcast
    // reports' entries from the shared file of user 0.
    virtual void LoadRequestFile();
    virtual void InitRequestRecord();
    virtual void GetEntry(ENTRY_TEXT& out, int slot) const;
    int16_t GetEntryCount() const { return static_cast<int16_t>(m_Layout.entryCount); }
    // The reports folder's "TRPT" + five digits + ".RRQ": user 0 when shared, else the market
    // session's user; a local path, empty when the folder maps nowhere.
    std::string BuildRequestFilePath(int market, bool shared) const;
    std::string BuildUserRequestFilePath(int market) const { return BuildRequestFilePath(market, false); }
    // Writes the buffer over the user's existing file (never creates it).
    virtual void SaveRequestFile();
    virtual void SetCopies(int slot, char digit);

    bool IsLoaded() const { return m_bLoaded != 0; }
    const uint8_t* Record() const { return m_Buffer.data(); }

protected:
    // A broadcast report's entry from the shared file (null when there is none).
    virtual void TakeSharedEntry(int slot, const uint8_t* shared);

    int m_bLoaded = 0;
    int16_t m_nMarket;
    const RRQ_LAYOUT& m_Layout;
    std::vector<uint8_t> m_Buffer;
};

// The derivatives market's request file (market 1, eight reports).
class CFORRQData : public CRRQData {
public:
    CFORRQData() : CRRQData(1, FORequestLayout()) {}
};

// The capital market's (market 0, five reports): of the shared entries only the times are taken.
class CCMRRQData : public CRRQData {
public:
    CCMRRQData() : CRRQData(0, CMRequestLayout()) {}
    void GetEntry(ENTRY_TEXT& out, int slot) const override;

protected:
    void TakeSharedEntry(int slot, const uint8_t* shared) override;
};
