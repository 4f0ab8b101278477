// The inquiry helper base's request key, read back from the request's bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "inquiry/primaryinquiry.h"
#include "resources/resources.h"

namespace {

INQUIRY_CONTRACT Contract(int32_t token, const char* bookType, const char* auction) {
    INQUIRY_CONTRACT c{};
    c.lToken = token;
    std::strncpy(c.cBookTypeName, bookType, sizeof c.cBookTypeName - 1);
    std::strncpy(c.cAuctionNumber, auction, sizeof c.cAuctionNumber - 1);
    return c;
}

template <typename T>
T HostAt(const uint8_t* bytes, size_t at) {
    T v;
    std::memcpy(&v, bytes + at, sizeof v);
    return v;
}

}  // namespace

// Bytes 40-43 the token, 44-45 the book type's code (left as they were for a name without one),
// 46-47 the auction number text as a number (0 when it is none), all in host order; the header
// is not touched.
TEST(PrimaryInquiry, FillRequestKeyWritesTokenBookTypeAndAuctionNumber) {
    struct Case {
        const char* bookType;
        const char* auction;
        int16_t code;     // -1: bytes 44-45 as they were
        int16_t number;
    };
    const Case cases[] = {
        {"Regular Lot", "", 1, 0},   {"Special Terms", "", 2, 0}, {"Odd Lot", "", 5, 0},
        {"Retail Debt", "", 6, 0},   {"Auction", "12", 7, 12},    {"Negotiated", "3", -1, 3},
        {"Stop Loss", "", -1, 0},    {"Auction", "x", 7, 0},      {"regular lot", "", -1, 0},
        {"", "", -1, 0},             {"Auction", "9999", 7, 9999},
    };
    resources::Install();  // the session's book-type names
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.bookType << "\" \"" << c.auction << '"');
        DEPTH_REQUEST request;
        std::memset(&request, 0x5A, sizeof request);
        CPrimaryInquiry::FillRequestKey(Contract(70012, c.bookType, c.auction), request);
        uint8_t bytes[sizeof request];
        std::memcpy(bytes, &request, sizeof bytes);
        for (size_t i = 0; i < 40; ++i) ASSERT_EQ(bytes[i], 0x5A) << i;
        EXPECT_EQ(HostAt<int32_t>(bytes, 40), 70012);
        EXPECT_EQ(HostAt<int16_t>(bytes, 44), c.code < 0 ? int16_t{0x5A5A} : c.code);
        EXPECT_EQ(HostAt<int16_t>(bytes, 46), c.number);

        // The helper's own key takes the same values.
        DEPTH_REQUEST_KEY key{0, 4, -1};
        CPrimaryInquiry::FillRequestKey(Contract(70012, c.bookType, c.auction), key);
        EXPECT_EQ(key.lToken, 70012);
        EXPECT_EQ(key.nBookType, c.code < 0 ? 4 : c.code);
        EXPECT_EQ(key.nAuctionNumber, c.number);
    }
}

// A full-width text without its NUL is read within its field: the auction number "77777" (the
// field's five characters) is 77777 cut to 16 bits.
TEST(PrimaryInquiry, FullWidthFieldsAreReadWithinTheirWidth) {
    INQUIRY_CONTRACT c{};
    std::memset(&c, '7', sizeof c);
    c.lToken = 5;
    DEPTH_REQUEST_KEY key{0, 4, 0};
    CPrimaryInquiry::FillRequestKey(c, key);
    EXPECT_EQ(key.nBookType, 4);
    EXPECT_EQ(key.nAuctionNumber, static_cast<int16_t>(77777 - 65536));
}
