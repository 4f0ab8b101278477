// The exercise request slip: the texts both formats print, made from an exercise record in the
// layout of the host's 160-byte confirmation (numbers in host order, expiry and strike big-endian).
#pragma once

#include <cstdint>
#include <string>

#include "wire/explmsg.h"

struct ldb_expl_info;

// The exercise text block: each text cut to the most characters its field holds (the branch and
// user id are written whole: a cut number would be a wrong one).
struct EXPL_SLIP_TEXTS {
    std::string tradingMember, userId, branch, requestNumber, quantity, account, proClient, remarks, requestTime;
    std::string symbol, instrument, optionType, strike, expiry, participant;
};

namespace exerciseslip {

inline constexpr size_t kRecordBytes = 160;

// The title of a code for request kind 1; empty for another kind or code.
std::string TitleOf(int16_t code, int16_t kind);
// Market texts of a market type 1 to 4; empty outside.
std::string MarketLetterText(int16_t marketType);
std::string MarketName(int16_t marketType);
// The online record brought to the formatters' order: the nine host-order numbers swapped.
void ToFormatterOrder(uint8_t* record);
// The slip printer's record of a stored state: code, number and the record's numbers in host
// order, expiry and strike big-endian, as the printer reads it.
void BuildConfirmation(const ldb_expl_info& stored, uint8_t (&out)[explmsg::kLength]);

}  // namespace exerciseslip
