// The services the order entry windows build on: the two tick roundings, the ten-thousandths
// form of a value, the instrument names' numbers and the trade change bits.
#include <gtest/gtest.h>

#include <thread>

#include "core/utility.h"
#include "session/appsession.h"
#include "session/tradechangemap.h"
#include "tests/common/settings_fixture.h"

namespace {

TEST(TickRoundings, HundredthsAndMillionthsEachCountTheirOwnUnit) {
    struct CASE {
        double price;
        int32_t tick;
        double hundredths;  // tick in hundredths
        double millionths;  // tick in millionths
    };
    const CASE cases[] = {
        {97.51, 25, 97.50, 97.51},            // 25 hundredths is 0.25; 25 millionths leaves 97.51
        {97.63, 25, 97.75, 97.63},            // half a tick and more rounds up
        {97.62, 25, 97.50, 97.62},
        {97.51, 250000, 0.0, 97.50},          // 0.25 in millionths; as hundredths a tick of 2500.00
        {100.0, 5, 100.0, 100.0},
        {12.34, 0, 12.34, 12.34},             // no tick: unchanged
        {12.34, -5, 12.34, 12.34},
    };
    for (const CASE& c : cases) {
        EXPECT_DOUBLE_EQ(CUtility::RoundToTickHundredths(c.price, c.tick), c.hundredths) << c.price << " " << c.tick;
        EXPECT_DOUBLE_EQ(CUtility::RoundToTickSize(c.price, c.tick), c.millionths) << c.price << " " << c.tick;
    }
}

TEST(PriceToTenThousandths, ReadsTheFourDecimalText) {
    EXPECT_EQ(CUtility::PriceToTenThousandths(97.5), 975000);
    EXPECT_EQ(CUtility::PriceToTenThousandths(0.00016), 2);
    EXPECT_EQ(CUtility::PriceToTenThousandths(-1.25), -12500);
    // Beyond the 32-bit range it stops at the end instead of wrapping.
    EXPECT_EQ(CUtility::PriceToTenThousandths(1e9), INT32_MAX);
    EXPECT_EQ(CUtility::PriceToTenThousandths(-1e9), INT32_MIN);
}

class SessionServicesTest : public SettingsFixture {};

TEST_F(SessionServicesTest, SymbolIndexLooksTheNameUp) {
    gApp.m_InstrumentIndex["FUTBLN"] = 203;
    EXPECT_EQ(CUtility::GetSymbolIndex("FUTBLN"), 203);
    EXPECT_EQ(CUtility::GetSymbolIndex("FUTBL"), -1);
}

TEST(TradeChangeMap, AnEntryIsTakenOnceAndLaterOnesReplaceIt) {
    CTradeChangeMap map;
    map.Set(41, 0x03);
    map.Set(41, 0x05);
    uint8_t bits = 0;
    EXPECT_TRUE(map.Lookup(41, &bits));
    EXPECT_EQ(bits, 0x05);
    EXPECT_TRUE(map.Take(41, &bits));
    EXPECT_EQ(bits, 0x05);
    EXPECT_FALSE(map.Take(41, &bits));
    // Written on one thread and taken on another, nothing is lost.
    std::thread writer([&] {
        for (int32_t t = 0; t < 2000; ++t) map.Set(t, static_cast<uint8_t>(t & 0xFF));
    });
    int taken = 0;
    while (taken < 2000) {
        for (int32_t t = 0; t < 2000; ++t) taken += map.Take(t, &bits) ? 1 : 0;
    }
    writer.join();
    EXPECT_EQ(map.Count(), 0u);
}

}  // namespace
