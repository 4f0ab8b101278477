// What the order checks read of a contract's security record, by name: one mapping over the
// columns of the contract file as the record stores them (contract-file column in brackets).
#pragma once

#include <cstdint>

#include "ldb/records.h"

namespace secfield {

// Market types of the four eligibility/status pairs.
inline constexpr int kNormal = 0;
inline constexpr int kOddLot = 1;
inline constexpr int kRetailDebt = 2;
inline constexpr int kAuction = 3;

inline char Eligibility(const ldb_security_info& s, int market) { return s.MarketTypes[market].cEligibility; }
inline int16_t Status(const ldb_security_info& s, int market) { return s.MarketTypes[market].iStatus; }
inline int32_t IssueMaturityDate(const ldb_security_info& s) { return s.lMaturityDate; }       // [28]
inline int32_t MinimumLot(const ldb_security_info& s) { return s.lMasterFileNumberC; }         // [30]
// 0: the market's default lot.
inline int32_t RegularLot(const ldb_security_info& s) { return s.lRegularLot; }               // [31]
// Hundredths; 0: the market's default tick.
inline int32_t TickSize(const ldb_security_info& s) { return s.lTickSize; }                   // [32]
inline double IssuedCapital(const ldb_security_info& s) { return s.dMasterFileDecimalD; }     // [33]
// Orders from this quantity on need an explicit confirm.
inline int32_t ConfirmQuantity(const ldb_security_info& s) { return s.lMasterFileNumberE; }   // [34]
// The first quantity that freezes; 0 none.
inline int32_t FreezeQuantity(const ldb_security_info& s) { return s.lMasterFileNumberF; }    // [35]
// Hundredths; also the reference value where the market information has no last price.
inline int32_t BasePrice(const ldb_security_info& s) { return s.lMasterFileNumberG; }         // [36]
inline int32_t AdmissionDate(const ldb_security_info& s) { return s.lRecordDate; }            // [39]
inline int32_t ExpulsionDate(const ldb_security_info& s) { return s.lNoDeliveryStart; }       // [40]
inline int32_t ReadmissionDate(const ldb_security_info& s) { return s.lNoDeliveryEnd; }       // [41]
// Today (exchange seconds) lies in the security's dated period: from its start, before its end.
inline bool InDatedPeriod(const ldb_security_info& s, int32_t today) {
    return ExpulsionDate(s) != 0 && ExpulsionDate(s) <= today && (ReadmissionDate(s) == 0 || ReadmissionDate(s) > today);
}
// The day's price band in hundredths.
inline int32_t LowPriceBand(const ldb_security_info& s) { return s.lPriceRange[0]; }          // [42]
inline int32_t HighPriceBand(const ldb_security_info& s) { return s.lPriceRange[1]; }         // [43]
// '1' minimum fill, '2' all-or-none, '3' both, '0' neither.
inline char TermsEligibility(const ldb_security_info& s) { return s.cCAFlag4; }               // [57]
inline int16_t Precision(const ldb_security_info& s) { return s.iPricePrecision; }            // [9]

}  // namespace secfield
