// The host's auction inquiry: 1090 answered by a 1091 page of the held auctions, five to a page in
// auction-number order, with each auction's book totals and best prices.
#include <algorithm>

#include "testhost/orderdesk.h"
#include "testhost/wirefields.h"

namespace testhost {

namespace {

namespace af = fields;

constexpr int16_t kCodeAuctionRequest = 1090;
constexpr int16_t kCodeAuctionAnswer = 1091;
constexpr size_t kAuctionRequestLength = 60;
// The count sits at 40 and the records follow from 42, so a full page of five is 42 + 5 x 36 = 222
// bytes and an empty one 42.
constexpr size_t kAuctionRecordsAt = 42;
constexpr size_t kAuctionRecord = 36;
constexpr size_t kAuctionPage = 5;
constexpr int16_t kAuctionBook = 7;

}  // namespace

// False means another code or a wrong length, and nothing is sent. Any other request gets exactly
// one 1091, a page or the scripted refusal.
bool CTestHost::AnswerAuctionInquiryLocked(const Bytes& request) {
    if (af::I16(request, 10) != kCodeAuctionRequest) return false;
    if (request.size() != kAuctionRequestLength) {
        OrderFaultLocked("auction inquiry: length " + std::to_string(request.size()) + ", not 60");
        return false;
    }
    // Wrong header bytes are recorded as an order fault, but the inquiry is still answered.
    if (request[8] != ' ' || request[9] != ' ') OrderFaultLocked("auction inquiry: header bytes 8-9 are not two blanks");
    if (m_nAuctionInquiryError != 0) {
        Bytes refused = BuildErrorAnswer(kCodeAuctionAnswer, static_cast<int16_t>(kAuctionRecordsAt + 80), m_nAuctionInquiryError,
                                         m_strAuctionInquiryError);
        // The error serves one inquiry only and is cleared before the refusal goes out.
        m_nAuctionInquiryError = 0;
        af::Put32(refused, 4, HostNow());
        StampSequenceLocked(refused);
        WriteFrameLocked(refused, FrameFault::None);
        return true;
    }
    const int16_t number = af::I16(request, 52);
    const char direction = static_cast<char>(request[54]);
    const int32_t token = af::I32(request, 56);
    // An auction names its contract by symbol and series, so the token is looked up in the
    // contract list; 0 means that no contract matches.
    auto tokenOf = [&](const HostAuction& a) {
        if (m_pMarket)
            for (const ContractLine& c : m_pMarket->contracts)
                if (c.symbol == a.symbol && c.series == a.series) return c.token;
        return 0;
    };
    // The auctions asked for: all (token 0), those of the token, or the one number of a first request.
    std::vector<HostAuction> held = OrderDeskLocked().auctions;
    // The list is a copy, so sorting and thinning it leaves the order desk's own auctions
    // untouched. The paging below relies on the ascending numbers.
    std::sort(held.begin(), held.end(), [](const HostAuction& a, const HostAuction& b) { return a.number < b.number; });
    // With token 0 nothing is removed, whatever the number says. With a token, its other contracts
    // go, and an 'X' request with a number narrows the rest to that one auction.
    std::erase_if(held, [&](const HostAuction& a) {
        if (token != 0 && tokenOf(a) != token) return true;
        return token != 0 && direction == 'X' && number != 0 && a.number != number;
    });
    std::vector<HostAuction> page;
    // The number in the request is the edge the terminal pages from and is not itself included.
    // With auctions 1 to 12, 'D' from 5 gives 6 to 10, 'U' from 11 gives 6 to 10 as well, and 'E'
    // gives 8 to 12.
    switch (direction) {
    case 'D':
        for (const HostAuction& a : held)
            if (a.number > number && page.size() < kAuctionPage) page.push_back(a);
        break;
    case 'U': {
        std::vector<HostAuction> before;
        for (const HostAuction& a : held)
            if (a.number < number) before.push_back(a);
        // Going up shows the five nearest below the number, still in ascending order, so the page
        // starts five from the end of those before it and not at the first auction.
        const size_t from = before.size() > kAuctionPage ? before.size() - kAuctionPage : 0;
        page.assign(before.begin() + static_cast<std::ptrdiff_t>(from), before.end());
        break;
    }
    case 'E': {
        const size_t from = held.size() > kAuctionPage ? held.size() - kAuctionPage : 0;
        page.assign(held.begin() + static_cast<std::ptrdiff_t>(from), held.end());
        break;
    }
    default:  // ' ', 'X', 'H': the first page
        page.assign(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(std::min(kAuctionPage, held.size())));
        break;
    }
    // The length follows the page, so an inquiry that matches nothing gets a count of 0 and no
    // records.
    Bytes m = BuildHostMessage(kCodeAuctionAnswer, static_cast<int16_t>(kAuctionRecordsAt + kAuctionRecord * page.size()));
    af::Put16(m, 40, static_cast<int>(page.size()));
    for (size_t i = 0; i < page.size(); ++i) {
        const HostAuction& a = page[i];
        const int32_t t = tokenOf(a);
        // The initiator's side and the auction book's resting orders of the contract.
        int32_t totals[2] = {0, 0}, best[2] = {0, 0};
        // Index 0 is the buy side and index 1 the sell side, in the totals and the best prices
        // alike.
        const size_t own = a.side == 1 ? 0 : 1;
        totals[own] = a.initiatorQuantity;
        best[own] = a.initiatorPrice;
        for (const BookEntry& e : BooksLocked().Orders(t)) {
            // Orders of the contract in other books do not count towards the auction.
            if (e.book != kAuctionBook || (e.side != 1 && e.side != 2)) continue;
            const size_t s = e.side == 1 ? 0 : 1;
            // While a side's total is 0 its best price is only a placeholder, so the first order
            // sets it; otherwise no sell price could ever be below the 0. After that the higher
            // buy or the lower sell wins. An initiator buying 100 at 500 with a resting buy of 50
            // at 510 gives a total of 150 and a best of 510.
            if (totals[s] == 0 || (s == 0 ? e.price > best[s] : e.price < best[s])) best[s] = e.price;
            totals[s] += e.remaining;
        }
        const size_t at = kAuctionRecordsAt + kAuctionRecord * i;
        af::Put32(m, at, t);
        af::Put16(m, at + 4, a.number);
        af::Put16(m, at + 6, a.status);
        af::Put16(m, at + 8, a.side);
        af::Put32(m, at + 10, totals[0]);
        af::Put32(m, at + 14, best[0]);
        af::Put32(m, at + 18, totals[1]);
        af::Put32(m, at + 22, best[1]);
        af::Put32(m, at + 26, a.auctionPrice);
        af::Put32(m, at + 30, a.auctionQuantity);
        af::Put16(m, at + 34, a.settlement);
    }
    af::Put32(m, 4, HostNow());
    StampSequenceLocked(m);
    WriteFrameLocked(m, FrameFault::None);
    return true;
}

void CTestHost::FailNextAuctionInquiry(int16_t error, const std::string& text) {
    std::lock_guard guard(m_lock);
    // Zero switches the script off, since the inquiry takes a nonzero error as the sign to refuse.
    m_nAuctionInquiryError = error;
    m_strAuctionInquiryError = text;
}

}  // namespace testhost
