#include "inquiry/primaryinquiry.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/resource.h"
#include "session/appsession.h"

namespace {

// The codes of the session's book-type names, in the order of its table; 0 leaves the code.
constexpr int16_t kBookTypeCodes[] = {1, 2, 5, 6, 7, 0, 0};
static_assert(std::size(kBookTypeCodes) == CAppSession::kBookTypes.size());

std::string FieldText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

}  // namespace

void CPrimaryInquiry::FillRequestKey(const INQUIRY_CONTRACT& contract, DEPTH_REQUEST_KEY& key) {
    key.lToken = contract.lToken;
    const std::string auction = FieldText(contract.cAuctionNumber, sizeof contract.cAuctionNumber);
    key.nAuctionNumber = static_cast<int16_t>(std::atoi(auction.c_str()));
    const std::string name = FieldText(contract.cBookTypeName, sizeof contract.cBookTypeName);
    for (size_t i = 0; i < CAppSession::kBookTypes.size(); ++i) {
        if (LoadString(CAppSession::kBookTypes[i]) != name) continue;
        if (kBookTypeCodes[i] != 0) key.nBookType = kBookTypeCodes[i];
        break;
    }
}

void CPrimaryInquiry::FillRequestKey(const INQUIRY_CONTRACT& contract, DEPTH_REQUEST& request) {
    FillRequestKey(contract, request.Key);
}
