// Key values, list entries and hooks of the master operations: indices, index values, assets,
// the broadcast map, short descriptors and participants, and the spread and cross-currency
// combination lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ldb/records.h"

// The index window's row as the index pruning reads it: the name at its start and a 32-bit
// validity flag at byte 103 (1 keeps the index).
struct INDEX_DATA {
    char cIndexName[22];
    uint8_t Rest[81];
    uint8_t ValidFlag[4];
    uint8_t Tail[1];

    int32_t Valid() const {
        int32_t v;
        std::memcpy(&v, ValidFlag, sizeof v);
        return v;
    }
    void SetValid(int32_t v) { std::memcpy(ValidFlag, &v, sizeof v); }
};
static_assert(offsetof(INDEX_DATA, ValidFlag) == 103);

// One point of the index graph: the value in units and the time in seconds since 1970.
struct GRAPHPOINT {
    float fValue;
    int32_t lTime;
};

// Element of the descriptor arrays: token, descriptor, market type, as in the record.
using ldb_sd_entry = ldb_shortdescriptor_info;

// The shared list of descriptor names (a control the market watch owns). The descriptor writers
// keep it in step with the records; the shell installs the real one.
class IDescriptorList {
public:
    virtual ~IDescriptorList() = default;
    virtual void RemoveDescriptor(const std::string& text) = 0;
    virtual void AddDescriptor(const std::string& text) = 0;
};

// Broadcast name of the broadcast map (key 12005), 12 bytes as the callers pass it.
struct ldb_bcast_name {
    char cName[12];
};
// Display name of the broadcast map (key 12004), 28 bytes as the callers pass it.
struct ldb_bcast_display_name {
    char cName[28];
};

// Descriptor text as the callers pass it (key 4003), 16 bytes.
struct ldb_descriptor_text {
    char cText[16];
};

// The logon download's records of the masters: the record followed by its delete flag (no
// padding between or after them).
#pragma pack(push, 4)
struct ldb_security_download {
    ldb_security_info rec;
    int32_t lDeleteFlag;
};
#pragma pack(pop)
static_assert(sizeof(ldb_security_download) == 300);

struct ldb_spdcontract_download {
    ldb_spdcontract_info rec;
    int32_t lDeleteFlag;
};
static_assert(sizeof(ldb_spdcontract_download) == 156);

struct ldb_instrument_download {
    int16_t iCode;                      // key
    char cFiller1[2];
    int32_t lValue;
    int16_t iCode2;
    char cFiller2[2];
    char cName[8];
    char cDescription[28];
    int32_t lDeleteFlag;
};
static_assert(sizeof(ldb_instrument_download) == 52);
static_assert(offsetof(ldb_instrument_download, cName) == 12);
static_assert(offsetof(ldb_instrument_download, lDeleteFlag) == 48);

struct ldb_participant_download {
    int32_t lKeyMarket;                 // key: market index and id
    char cKeyId[13];
    char cFiller1[3];
    char cId[13];
    char cName[26];
    char cStatus;
    int32_t lTime;
    char cByte;
    char cFiller2[3];
    int32_t lMarket;
    int32_t lDeleteFlag;
};
static_assert(sizeof(ldb_participant_download) == 76);
static_assert(offsetof(ldb_participant_download, cId) == 20);
static_assert(offsetof(ldb_participant_download, cStatus) == 59);
static_assert(offsetof(ldb_participant_download, lTime) == 60);
static_assert(offsetof(ldb_participant_download, lMarket) == 68);

// An eligibility entry: the token and the four market types' status words.
struct ldb_eligibility_entry {
    int32_t lToken;
    int16_t iStatus[4];
};

// A multi-token request entry (96 bytes), of which the look-up reads the token at 60.
struct ldb_token_request {
    uint8_t Head[60];
    int32_t lToken;
    uint8_t Tail[32];
};
static_assert(sizeof(ldb_token_request) == 96);

// Lists the combination lookups fill.
using LdbSpreadContractList = std::vector<std::unique_ptr<ldb_spdcontract_info>>;
using LdbCrossCurrencyList = std::vector<std::unique_ptr<ldb_crosscurrency_info>>;
