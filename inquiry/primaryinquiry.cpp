/*
 * Turns the text fields of an inquiry contract into the binary keys used by host requests and by
 * security master lookups. Both conversions are static and keep no state of their own. Each text
 * is read up to its field's width, because a full field may have no terminator.
 */
#include "inquiry/primaryinquiry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "core/utility.h"
#include "platform/resource.h"
#include "session/appsession.h"

namespace {

// The codes of the session's book-type names, in the order of its table; 0 leaves the code.
constexpr int16_t kBookTypeCodes[] = {1, 2, 5, 6, 7, 0, 0};
// Codes and names are paired by index alone, so a name added to the session's table without a code
// here stops the build.
static_assert(std::size(kBookTypeCodes) == CAppSession::kBookTypes.size());

std::string FieldText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

}  // namespace

void CPrimaryInquiry::FillRequestKey(const INQUIRY_CONTRACT& contract, DEPTH_REQUEST_KEY& key) {
    key.lToken = contract.lToken;
    const std::string auction = FieldText(contract.cAuctionNumber, sizeof contract.cAuctionNumber);
    key.nAuctionNumber = static_cast<int16_t>(std::atoi(auction.c_str()));
    const std::string name = FieldText(contract.cBookTypeName, sizeof contract.cBookTypeName);
    // The first matching name ends the search. A code of 0 skips the assignment, so the caller
    // must already have put a default in the key.
    for (size_t i = 0; i < CAppSession::kBookTypes.size(); ++i) {
        if (LoadString(CAppSession::kBookTypes[i]) != name) continue;
        if (kBookTypeCodes[i] != 0) key.nBookType = kBookTypeCodes[i];
        break;
    }
}

void CPrimaryInquiry::FillRequestKey(const INQUIRY_CONTRACT& contract, DEPTH_REQUEST& request) {
    FillRequestKey(contract, request.Key);
}

ldb_contract_key CPrimaryInquiry::ContractKey(const INQUIRY_CONTRACT& contract) {
    ldb_contract_key key{};
    auto copy = [](char* to, size_t width, const char* from, size_t fromWidth) {
        // The key starts zeroed and one byte of each field is held back, so a text that fills its
        // field is cut and still terminated.
        std::memcpy(to, from, std::min(width - 1, strnlen(from, fromWidth)));
    };
    copy(key.cInstrumentName, sizeof key.cInstrumentName, contract.cInstrumentName, sizeof contract.cInstrumentName);
    copy(key.cSymbol, sizeof key.cSymbol, contract.cSymbol, sizeof contract.cSymbol);
    copy(key.cSeries, sizeof key.cSeries, contract.cSeries, sizeof contract.cSeries);
    copy(key.cOptionType, sizeof key.cOptionType, contract.cOptionType, sizeof contract.cOptionType);
    const std::string expiry(contract.cExpiryDate, strnlen(contract.cExpiryDate, sizeof contract.cExpiryDate));
    const std::string strike(contract.cStrikePrice, strnlen(contract.cStrikePrice, sizeof contract.cStrikePrice));
    if (expiry.compare(0, 2, "-1") == 0) {
        key.lExpiryDate = -1;
    } else {
        key.lExpiryDate = CUtility::AddExpiryTimeOfDay(
            CUtility::DateTimeTextToSeconds(nullptr, nullptr, nullptr, expiry.c_str(), nullptr, nullptr, nullptr, nullptr));
    }
    const bool future = std::strncmp(contract.cInstrumentName, "FUT", 3) == 0;
    // An option's "1234.5" gives 123450, while a FUTIDX contract gives -1 whatever its text says.
    key.lStrikePrice = strike.compare(0, 2, "-1") == 0 || future ? -1 : CUtility::ToHundredths(std::atof(strike.c_str()));
    key.iCALevel = 99;
    return key;
}
