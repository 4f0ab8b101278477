// An exercise or position-liquidation request as the pages and the offline file collect it, the
// owner codes of its records, and the 160-byte host message of the family with its offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "wire/explmsg.h"

// Who a request is for. The records code it apart: the entry record 1 pro, 2 client; the host
// message 2 PRO, 1 CLI. Every conversion goes through the functions below.
enum class ExPlOwner { Pro, Client };
inline int16_t EntryOwnerCode(ExPlOwner o) { return o == ExPlOwner::Pro ? 1 : 2; }
inline ExPlOwner OwnerFromEntryCode(int16_t code) { return code == 1 ? ExPlOwner::Pro : ExPlOwner::Client; }
inline int16_t WireOwnerCode(ExPlOwner o) { return o == ExPlOwner::Pro ? 2 : 1; }
// Empty for a code the host message does not define.
inline std::optional<ExPlOwner> OwnerFromWireCode(int16_t code) {
    if (code == 2) return ExPlOwner::Pro;
    if (code == 1) return ExPlOwner::Client;
    return std::nullopt;
}

// The status page's owner choice (its item data, kept in the record's owner) and the inquiries'
// owner filter (1 all, 2 proprietary, 3 all clients, 4 one account).
enum class ExPlOwnerChoice : int16_t { Proprietary = 1, AllClients = 2, Account = 3, All = 4 };
inline int16_t InquiryOwnerFilter(int16_t choice) {
    switch (static_cast<ExPlOwnerChoice>(choice)) {
    case ExPlOwnerChoice::Proprietary: return 2;
    case ExPlOwnerChoice::AllClients: return 3;
    case ExPlOwnerChoice::Account: return 4;
    default: return 1;
    }
}
// The stored owner a local search by owner looks for: proprietary 2 PRO, all clients 1 CLI.
inline int16_t StoredOwnerOfChoice(int16_t choice) {
    return WireOwnerCode(choice == static_cast<int16_t>(ExPlOwnerChoice::Proprietary) ? ExPlOwner::Pro
                                                                                       : ExPlOwner::Client);
}

inline constexpr int16_t kExPlKindExercise = 1;
inline constexpr int16_t kExPlKindLiquidation = 2;

// Texts are NUL-terminated within their arrays.
struct EXPL_ENTRY_DATA {
    int32_t lToken;
    char cInstrument[7];
    char cSymbol[11];
    char cExpiry[12];          // "DDMMMYYYY"
    char cStrike[11];          // the contract check puts the security record's strike (hundredths) here
    char cOptionType[3];
    int16_t iContractWord;     // offline file only
    int16_t iKind;             // 1 EX, 2 PL
    char cKindLetter;
    int32_t lActivityLog;      // status page: 1 activity log, 0 outstanding requests
    double dExPLNumber;        // 0 for a new request
    int16_t iMarketType;
    char cAccount[11];
    char cUserId[6];
    int32_t lQuantity;
    int16_t iOwner;            // entry page: EntryOwnerCode; status page: its choice 1..4
    int16_t iExerciseChoice;   // 1 exercise, 2 do not exercise
    char cExPLNumberText[20];
    char cBranch[4];
    char cClosingPrice[11];
    char cTMId[6];
    char cRemarks[31];
    char cParticipant[13];
    char cDirection;
    char cCMId[6];
    int32_t lRequestTime;
    char cTimeText[9];
};

