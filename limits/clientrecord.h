// The client and debarred-client records as the client masters fill them from their edits or an
// upload line, and read them back into a list row: one place for both masters' records.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "ldb/fieldtext.h"
#include "ldb/records.h"

struct CLIENT_ROW {
    std::string account, participant, name, pan, symbol;  // symbol: the debarred master only
};

namespace clientrec {

template <typename Rec>
Rec Make(const CLIENT_ROW& row, const std::string& member, int32_t user) {
    Rec rec{};
    ldbtext::SetField(rec.cAccountNumber, row.account);
    ldbtext::SetField(rec.cName, row.name);
    ldbtext::SetField(rec.cParticipant, row.participant);
    ldbtext::SetField(rec.cMemberId, member);
    rec.lValue = user;
    ldbtext::SetField(rec.cPAN, row.pan);
    if constexpr (std::is_same_v<Rec, ldb_debarredcli_info>) ldbtext::SetField(rec.cSymbol, row.symbol);
    return rec;
}

template <typename Rec>
CLIENT_ROW Row(const Rec& rec) {
    CLIENT_ROW row{ldbtext::Text(rec.cAccountNumber), ldbtext::Text(rec.cParticipant), ldbtext::Text(rec.cName),
                   ldbtext::Text(rec.cPAN), {}};
    if constexpr (std::is_same_v<Rec, ldb_debarredcli_info>) row.symbol = ldbtext::Text(rec.cSymbol);
    return row;
}

}  // namespace clientrec
