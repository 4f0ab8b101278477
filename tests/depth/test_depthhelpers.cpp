// The depth helpers' bytes: the local answers in the host's wire form and the 1022 of a futures
// spread (the spread window's start against the host is in test_spdmbpdetails.cpp).
#include "depth/depthrequests.h"
#include "depth/depthwindows.h"
#include "depth/spdmbp.h"
#include "tests/depth/mbp_fixture.h"

using namespace mbptest;


// The store's book handed over as the host sends it: the encoder writes every field big-endian at
// the offsets the decoders read, and decoding gives the book back.
TEST(DepthEncoders, TheWireFormOfABookAtItsOffsets) {
    // The offsets checked below follow from the block sizes: a 40-byte header, the 34-byte trade
    // block from 40, ten 12-byte levels from 74, and the totals from 194 (74 + 120).
    depth::MbpBook book;
    book.Header.nTransactionCode = TC_MBP_RESP;
    book.Header.nMessageLength = sizeof(MBP_ANSWER);
    book.Trade.lToken = 1001;
    book.Trade.nBookType = 6;
    book.Trade.lLastTradedPrice = 11000;
    book.Trade.cNetChangeIndicator = '+';
    book.Trade.lChangeValue = 10000;
    book.Trade.lAverageTradePrice = 10500;
    book.Levels[0] = {150, 10000, 2, {0, 0}};
    // The last level uses a negative price and a nonzero fourth field, so a lost sign or a dropped
    // filler shows. It starts at 74 + 12 * 9 = 182, which puts its price at 186 and its fourth
    // field at 192.
    book.Levels[9] = {7, -1, 1, {0xAB, 0xCD}};
    book.dTotalBuyQuantity = 450;
    book.dTotalSellQuantity = 1e12;
    book.lHighestPrice = 11100;
    book.lLowestPrice = 9900;
    uint8_t wire[sizeof(MBP_ANSWER)] = {};
    EncodeMbpAnswer(book, wire);
    EXPECT_EQ(ReadBE32(wire + 40), 1001u);
    EXPECT_EQ(ReadBE16(wire + 44), 6);
    EXPECT_EQ(ReadBE32(wire + 52), 11000u);
    EXPECT_EQ(wire[56], '+');
    EXPECT_EQ(ReadBE32(wire + 58), 10000u);
    EXPECT_EQ(ReadBE32(wire + 70), 10500u);
    EXPECT_EQ(ReadBE32(wire + 74), 150u);
    EXPECT_EQ(ReadBE32(wire + 78), 10000u);
    EXPECT_EQ(ReadBE16(wire + 82), 2);
    EXPECT_EQ(static_cast<int32_t>(ReadBE32(wire + 74 + 12 * 9 + 4)), -1);
    EXPECT_EQ(wire[74 + 12 * 9 + 10], 0xAB) << "the fourth field as it was";
    // The total travels as the eight bytes of a double, high byte first. They are put in order as
    // an integer and then copied into the double, which avoids reading one type through a pointer
    // to another.
    const uint64_t bits = ReadBE64(wire + 194);
    double total = 0;
    std::memcpy(&total, &bits, sizeof total);
    EXPECT_EQ(total, 450.0);
    EXPECT_EQ(ReadBE32(wire + 212), 11100u);
    EXPECT_EQ(ReadBE32(wire + 216), 9900u);
    depth::MbpBook back;
    // The reader refuses a message of another code, so this also shows that the transaction code
    // set in the header went through the encoder.
    ASSERT_TRUE(SwapMbpRecord(wire, sizeof wire, 1, back));
    EXPECT_EQ(back.Levels[9].lPrice, -1);
    EXPECT_EQ(back.dTotalSellQuantity, 1e12);
    EXPECT_EQ(back.Trade.lAverageTradePrice, 10500);

    depth::MboBook mbo;
    mbo.Header.nTransactionCode = TC_MBO_RESP;
    mbo.Trade.lToken = 77;
    mbo.Auction.nAuctionNumber = 3;
    mbo.Auction.nInitiatorType = 1;
    mbo.Auction.lAuctionQuantity = 500;
    // Entry 4 starts at 96 + 18 * 4 = 168: the trader id is there, the order terms at 180 and the
    // minimum fill quantity at 182.
    mbo.Orders[4] = {123, 40, 9950, {0x40, 0}, 10};
    mbo.lLowestPrice = 9800;
    uint8_t wireMbo[sizeof(MBO_ANSWER)] = {};
    EncodeMboAnswer(mbo, wireMbo);
    EXPECT_EQ(ReadBE16(wireMbo + 74), 3);
    EXPECT_EQ(ReadBE16(wireMbo + 78), 1);
    EXPECT_EQ(ReadBE32(wireMbo + 92), 500u);
    EXPECT_EQ(ReadBE32(wireMbo + 96 + 18 * 4), 123u);
    EXPECT_EQ(wireMbo[96 + 18 * 4 + 12], 0x40);
    EXPECT_EQ(ReadBE32(wireMbo + 96 + 18 * 4 + 14), 10u);
    EXPECT_EQ(ReadBE32(wireMbo + 298), 9800u);
}

// The number test of the carrying-cost cells.
TEST(MbpNumberText, PlainNumbersOnly) {
    // The accepted and refused long numbers differ by one leading digit, which pins the upper size
    // limit. A missing whole part passes (".5") but a missing fraction after the point does not
    // ("12."), and blanks are not skipped.
    const struct {
        const char* text;
        bool number;
    } cases[] = {{"12.34", true}, {"-0.50", true}, {"7", true},        {"12345678.90", true}, {"123456789.01", false},
                 {"", false},     {"    ***", false}, {" 12.34", false}, {"12.", false},       {"-", false},
                 {"1.2.3", false}, {"1e5", false},   {".5", true},      {"--1", false}};
    for (const auto& c : cases) EXPECT_EQ(CMBP::IsNumberText(c.text), c.number) << "'" << c.text << "'";
}

// The 1022 of a futures spread: the user id, and each leg with strike -1 and option type "XX".
TEST(SpreadMbpRequest, AFuturesSpreadCarriesNoStrikeOnEitherLeg) {
    INQUIRY_CONTRACT legs[2]{};
    const char* dates[2] = {"25JAN2027", "22FEB2027"};
    for (int i = 0; i < 2; ++i) {
        // The legs get tokens 1001 and 1004, so swapped or repeated legs fail.
        legs[i].lToken = 1001 + 3 * i;
        std::strcpy(legs[i].cInstrumentName, "FUTIDX");
        std::strcpy(legs[i].cSymbol, "ALPHA");
        std::strcpy(legs[i].cExpiryDate, dates[i]);
        std::strcpy(legs[i].cStrikePrice, "-1");
        std::strcpy(legs[i].cOptionType, "XX");
    }
    // The buffer is left unfilled on purpose of the checks below: each byte they compare has to be
    // written by BuildRequest.
    uint8_t r[112];
    CSpdMBP::BuildRequest(legs[0], legs[1], 25, r);
    HOST_MSG_HEADER h{};
    // The request's header is still in host order at this point, so it is copied out and compared
    // directly, while the body is read big-endian.
    std::memcpy(&h, r, sizeof h);
    EXPECT_EQ(h.nTransactionCode, 1022);
    EXPECT_EQ(h.nMessageLength, 112);
    EXPECT_EQ(ReadBE32(r + 40), 25u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Each leg takes 34 bytes, so the second starts at 78 and ends at 112, the length in the
        // header.
        const uint8_t* leg = r + 44 + 34 * i;
        const int32_t token = legs[i].lToken;  // a packed field, read by copy
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(leg)), token);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(leg + 4), 6), "FUTIDX");
        // Text fields on the wire have a fixed width without a terminator: the five letters are
        // filled up with blanks to ten.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(leg + 10), 10), "ALPHA     ");
        int16_t y = 0, m = 0, d = 0, hh = 0, mi = 0, s = 0;
        // The wire carries the expiry as seconds, with the time of day added to the date that the
        // contract holds as text.
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(leg + 20)),
                  CUtility::AddExpiryTimeOfDay(CUtility::DateTimeTextToSeconds(&y, &m, &d, dates[i], &hh, &mi, &s, nullptr)));
        EXPECT_EQ(static_cast<int32_t>(ReadBE32(leg + 24)), -1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(leg + 28), 2), "XX");
        EXPECT_EQ(ReadBE16(leg + 30), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(leg + 32), 2), "XX");
    }
}
