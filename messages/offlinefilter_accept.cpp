// Whether the offline filters accept a stored message: the time range and market, then a test by
// category (with the account, participant, trade status and machine number it uses), then the
// contract.
#include <cstring>

#include "messages/offlinefilter.h"
#include "resources/resources.h"
#include "session/appsession.h"

namespace {

// A stored text that fills its whole field need not end in a null, so the length is bounded by the
// field width.
std::string Field(const char* text, size_t width) { return std::string(text, strnlen(text, width)); }

std::string Category(const MESSAGE_AREA_RECORD& r) { return Field(r.cCategory, sizeof r.cCategory); }

// A term is found when one of the record's four text lines holds it (whatever the line count).
bool Found(const MESSAGE_AREA_RECORD& r, const std::string& term) {
    for (const auto& line : r.cLines) {
        if (Field(line, sizeof line).find(term) != std::string::npos) return true;
    }
    return false;
}

// The blanks make a search match whole words: " 12 " is found in "CLI 12 BUY" but not in "CLI 112
// BUY", nor in a line that ends right after "12".
std::string Padded(const std::string& x) { return " " + x + " "; }

bool IsOneOf(const std::string& text, std::initializer_list<const char*> set) {
    for (const char* s : set) {
        if (text == s) return true;
    }
    return false;
}

bool ParticipantFound(const Filter& f, const MESSAGE_AREA_RECORD& r) {
    return f.strParticipant.empty() || Found(r, Padded(f.strParticipant));
}

// Here "ALL" is the wildcard for instrument and option type; an empty text there matches only a
// record whose own field is empty. Instrument "ALL" still goes on to the strike and option type
// tests.
bool ContractAccepted(const Filter& f, const MESSAGE_AREA_RECORD& r) {
    if (f.strInstrument != "ALL" && f.strInstrument != Field(r.cInstrument, sizeof r.cInstrument)) return false;
    if (!f.strSymbol.empty() && f.strSymbol != Field(r.cSymbol, sizeof r.cSymbol)) return false;
    if (f.lExpiry != 0 && f.lExpiry != r.lExpiryDate) return false;
    // Cash instruments and futures have no strike or option type to compare.
    if (f.strInstrument != "ALL" && f.nInstrumentCode < 1001) return true;
    if (f.lStrike != 0 && f.lStrike != r.lStrikePrice) return false;
    return f.strOptionType == "ALL" || f.strOptionType == Field(r.cOptionType, sizeof r.cOptionType);
}

// The prefix is looked up once, on the first call, and kept for the rest of the run.
const std::string& MachinePrefix() {
    static const std::string prefix = [] {
        const char* text = resources::FindString(61478);
        return std::string(text != nullptr ? text : "M/C :");
    }();
    return prefix;
}

bool CategoryAccepted(const Filter& f, const MESSAGE_AREA_RECORD& r) {
    // The machine number is tested before the category, so it narrows every category, and only the
    // first text line is searched.
    if (!f.strMachineNumber.empty()) {
        const std::string first = Field(r.cLines[0], sizeof r.cLines[0]);
        if (first.find(MachinePrefix() + f.strMachineNumber) == std::string::npos) return false;
    }
    const std::string& want = f.strCategory;
    const std::string have = Category(r);
    if (want == "ALL") return ContractAccepted(f, r);
    if (want == "CLI") {
        if (have == "CLI") return ContractAccepted(f, r);
        // Order and trade records count as client messages when one line holds CLI as a word.
        if (!IsOneOf(have, {"ORD", "TRD", "SPR", "TMD"}) || !Found(r, Padded("CLI"))) return false;
        // The account must directly follow the word: account 77 searches for "CLI 77 ". Records
        // stored as CLI returned above without this test.
        if (!f.strAccount.empty() && !Found(r, "CLI" + Padded(f.strAccount))) return false;
        return ContractAccepted(f, r);
    }
    if (want == "ORD" || want == "SPR") return have == want && ParticipantFound(f, r) && ContractAccepted(f, r);
    if (want == "TMD") return have == "TMD" && ContractAccepted(f, r);
    if (want == "TRD" || want == "PRT") {
        const bool trade = want == "TRD";
        const char* approved = trade ? "VXP" : "CAP";
        const char* rejected = trade ? "TRJ" : "CRJ";
        bool ok = false;
        switch (f.nTradeStatus) {
        case 1: ok = have == approved; break;
        case 2: ok = have == rejected; break;
        // Status 0 takes all three categories; with TRD, status 1 takes VXP alone, so a plain TRD
        // record is then refused.
        default: ok = have == want || have == approved || have == rejected; break;
        }
        return ok && ParticipantFound(f, r) && ContractAccepted(f, r);
    }
    if (want == "EX" || want == "PL") return have == want && ContractAccepted(f, r);
    if (want == "ORO" || want == "ORC") {
        // Both choices select records stored as ORD. The participant is searched without added
        // blanks, so it may also stand at the edge of a line.
        if (have != "ORD") return false;
        if (!f.strParticipant.empty() && !Found(r, f.strParticipant)) return false;
        return ContractAccepted(f, r);
    }
    // Any other category is compared by its text alone, without the contract test.
    return have == want;
}

}  // namespace

// Filters are alternatives, while the tests within one filter must all pass. Both time bounds are
// inclusive: 100 to 200 takes records at 100 and at 200. A list holding only null entries is not
// empty and accepts nothing.
bool COffLineFilter::IsMessageAccepted(const FilterList& filters, const MESSAGE_AREA_RECORD& rec) {
    if (filters.empty()) return true;
    for (const auto& f : filters) {
        if (f == nullptr) continue;
        if (f->lStartTime != 0 && rec.lMessageTime < f->lStartTime) continue;
        if (f->lEndTime != 0 && rec.lMessageTime > f->lEndTime) continue;
        // A filter looks only at the records of its own market.
        if (rec.iMarketIndex != CAppSession::GetMarketIndex(f->strMarket)) continue;
        if (CategoryAccepted(*f, rec)) return true;
    }
    return false;
}
