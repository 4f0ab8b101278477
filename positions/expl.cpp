// The request checks: contract, quantity, account and participant.
#include "positions/expl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/utility.h"
#include "ldb/razevurodb.h"
#include "ldb/securityfields.h"
#include "platform/resource.h"
#include "session/appsession.h"

namespace {

constexpr int kExPlMarket = 1;  // the derivatives session

// Record fields are fixed-width and may fill their array without a terminator, hence the bounded
// length. Trailing blanks are padding and go; a field of blanks becomes empty.
std::string ExPlCut(const char* text, size_t n) {
    std::string s(text, strnlen(text, n));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string ExPlOwnMember() { return ExPlCut(gApp.m_MarketSession[kExPlMarket].GetShared().strBrokerId.c_str(), 5); }

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 0x7F can have.
bool ExPlSameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

int CExPL::GetInstrumentNumber(const char* instrument) {
    return gApp.m_pDB != nullptr ? gApp.m_pDB->GetInstrumentCode(instrument) : -1;
}

// Builds the lookup key from the record's text fields. Without an open database it answers 0 and
// leaves *sec as it was, so callers may read *sec only after a 1.
int CExPL::LookupContract(const EXPL_ENTRY_DATA& rec, ldb_security_info* sec) {
    if (gApp.m_pDB == nullptr) return 0;
    ldb_contract_key key{};
    std::memcpy(key.cInstrumentName, rec.cInstrument, strnlen(rec.cInstrument, sizeof rec.cInstrument));
    std::memcpy(key.cSymbol, rec.cSymbol, strnlen(rec.cSymbol, sizeof rec.cSymbol));
    std::memcpy(key.cSeries, "XX", 2);
    // The zeroed array and the copy of at most size - 1 characters guarantee the terminator that
    // the text conversion needs; the strike below is treated the same way.
    char expiry[sizeof rec.cExpiry] = {};
    std::memcpy(expiry, rec.cExpiry, strnlen(rec.cExpiry, sizeof rec.cExpiry - 1));
    key.lExpiryDate = CUtility::ExpiryTextToSeconds(expiry);
    // A future has neither strike nor option type, so fixed placeholders take their place in the
    // key and the record's own values are not looked at.
    const bool future = std::strncmp(rec.cInstrument, "FUT", 3) == 0;
    if (future) {
        key.lStrikePrice = -1;
        std::memcpy(key.cOptionType, "XX", 2);
    } else {
        char strike[sizeof rec.cStrike] = {};
        std::memcpy(strike, rec.cStrike, strnlen(rec.cStrike, sizeof rec.cStrike - 1));
        // To the nearest hundredth: truncating 32.05 x 1000 / 10 gives 3204.
        key.lStrikePrice = CUtility::ToHundredths(std::atof(strike));
        std::memcpy(key.cOptionType, rec.cOptionType, strnlen(rec.cOptionType, 2));
    }
    key.iCALevel = 99;
    // A database error counts as a missing contract.
    return gApp.m_pDB->LDBSecurityStatusInfo(key, sec) == 0 ? 1 : 0;
}

int CExPL::Refuse(const std::string& text, int focus) {
    m_nFocus = focus;
    return Refuse(text);
}

// Leaves m_nFocus unchanged, so the control set earlier stays the target. Returning 0 lets a check
// refuse in one statement.
int CExPL::Refuse(const std::string& text) {
    m_strMessage = text;
    return 0;
}

// The focus is set once at the top and holds for every refusal in here. The first failing rule
// decides the message, so the order of the tests is what the user sees.
int CExPL::CheckContract(EXPL_ENTRY_DATA& rec, ldb_security_info* sec) {
    m_nFocus = explctl::kSymbol;
    if (rec.iKind == kExPlKindExercise) {
        // With no database the number is -1, which passes this range test; the request is then
        // refused by the lookup below.
        const int number = GetInstrumentNumber(rec.cInstrument);
        if (number >= 201 && number <= 1000) return Refuse("Exercise not allowed for futures security");
    }
    // The token is read only if the lookup succeeded, thanks to the short circuit.
    if (LookupContract(rec, sec) == 0 || sec->lToken < 1001) return Refuse("Invalid Contract");
    // Happens before the remaining tests, so the record keeps the master's strike even when one of
    // them refuses.
    std::snprintf(rec.cStrike, sizeof rec.cStrike, "%d", sec->lStrikePrice);
    if (secfield::Eligibility(*sec, secfield::kNormal) == '0') return Refuse(LoadString(10027));
    if (rec.iKind == kExPlKindExercise) {
        // The first two flags are permissions and must be 'Y'; the third is a block, so a
        // liquidation is refused when it is 'Y'.
        if (rec.iExerciseChoice == 1 && sec->cYesNoFlags[0] != 'Y')
            return Refuse("Exercise not allowed for this security");
        if (rec.iExerciseChoice == 2 && sec->cYesNoFlags[1] != 'Y')
            return Refuse("Do not exercise facility not allowed for this security");
    } else if (sec->cYesNoFlags[2] == 'Y') {
        return Refuse("Pos. Liq. not allowed for this security");
    }
    int32_t today = 0;
    CUtility::GetTodaySeconds(&today);
    if (rec.iKind == kExPlKindExercise) {
        // The exercise window: the start and end days at offsets 160 and 164 of the record.
        if (today < sec->lMasterFileNumberI) return Refuse("Exercise Request before Exercise Start Date is not Possible");
        if (today > sec->lFinalExerciseDate) return Refuse("Exercise Request after Exercise End Date is not Possible");
    }
    if (secfield::AdmissionDate(*sec) > today) return Refuse(LoadString(10036));
    if (secfield::InDatedPeriod(*sec, today)) return Refuse(LoadString(10037));
    return 1;
}

// errorCode is written only on a refusal; after a 1 it still has the caller's value.
int CExPL::CheckQuantity(int32_t quantity, const ldb_security_info& sec, int* errorCode) {
    if (quantity <= 0) {
        *errorCode = 1566;
        return Refuse(LoadString(10039), explctl::kQuantity);
    }
    const int32_t lot = secfield::RegularLot(sec);
    if (lot != 0) {
        const int32_t base = secfield::MinimumLot(sec);
        // Lots are counted from the minimum, not from zero. With a minimum of 100 and a lot of 50,
        // 200 passes, 125 leaves a remainder of 25, and 50 is below the minimum.
        if (quantity >= base && (quantity - base) % lot == 0) return 1;
        *errorCode = 529;
        return Refuse(LoadString(10040), explctl::kQuantity);
    }
    // No lot of its own: the session's lot; with none there either nothing can be a multiple.
    const int32_t sessionLot = gApp.m_MarketSession[kExPlMarket].DefaultRegularLot();
    // The test for a positive lot also keeps the remainder from dividing by zero.
    if (sessionLot > 0 && quantity % sessionLot == 0) return 1;
    *errorCode = 529;
    return Refuse(LoadString(10040));
}

// A client order may not name the own member id as its account. An account is required for client
// orders and for every liquidation; an exercise for another owner may leave it blank.
int CExPL::CheckAccount(const EXPL_ENTRY_DATA& rec) {
    const std::string account = ExPlCut(rec.cAccount, sizeof rec.cAccount);
    const bool client = OwnerFromEntryCode(rec.iOwner) == ExPlOwner::Client;
    if (client && account == ExPlOwnMember()) return Refuse(LoadString(10046), explctl::kPro);
    // Looks at the first character only, so an account with a leading blank counts as not entered.
    if ((rec.iKind == kExPlKindLiquidation || client) && (rec.cAccount[0] == '\0' || rec.cAccount[0] == ' '))
        return Refuse("Account number must be entered", explctl::kAccount);
    return 1;
}

int CExPL::CheckParticipant(const EXPL_ENTRY_DATA& rec, bool proprietary) {
    const std::string own = ExPlOwnMember();
    const std::string participant = ExPlCut(rec.cParticipant, sizeof rec.cParticipant);
    const int16_t memberType = gApp.m_MarketSession[kExPlMarket].MemberType();
    // These two member types must name a participant. If the record's cTMId is another member's,
    // any name is accepted without a lookup; otherwise type 4 may use its own id directly, while
    // type 3 always goes to the database.
    if (memberType == 3 || memberType == 4) {
        if (participant.empty()) return Refuse(LoadString(10007), explctl::kParticipant);
        if (!ExPlSameIgnoringCase(ExPlCut(rec.cTMId, sizeof rec.cTMId), own)) return 1;
        if (memberType == 4 && participant == own) return 1;
        return ValidateParticipant(participant.c_str(), proprietary);
    }
    // The other member types pass with their own id, compared with case; anything else, an empty
    // field included, has to be found in the database.
    if (participant == own) return 1;
    return ValidateParticipant(participant.c_str(), proprietary);
}

// A missing database counts as an unknown participant. On failure the entry controls are first set
// for a correction, then the refusal is recorded.
int CExPL::ValidateParticipant(const char* participant, bool proprietary) {
    ldb_participant_info info{};
    if (gApp.m_pDB != nullptr && gApp.m_pDB->GetParticpantInfo(kExPlMarket, participant, &info) == 0) return 1;
    if (m_pSheet != nullptr) {
        // The account control is switched separately: open for a non-proprietary request, closed
        // for a proprietary one. The kPro control is disabled in the first case and left alone in
        // the second.
        m_pSheet->EnableControlRange(explctl::kQuantity, explctl::kRemarks, true);
        m_pSheet->EnableControlRange(explctl::kAccount, explctl::kAccount, !proprietary);
        if (!proprietary) m_pSheet->EnableControlRange(explctl::kPro, explctl::kPro, false);
    }
    return Refuse(LoadString(10007), explctl::kParticipant);
}

// Either pointer may be null. Only the message is cleared; Focus() keeps its value until a later
// check changes it.
void CExPL::TakeMessage(int* focus, std::string* text) {
    if (focus != nullptr) *focus = m_nFocus;
    if (text != nullptr) *text = m_strMessage;
    m_strMessage.clear();
}
