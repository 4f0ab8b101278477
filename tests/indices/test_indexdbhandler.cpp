// The index data handler in the running terminal: a typed logon against the test host, which
// broadcasts the main index's points (1201) and the index map (7326) through the real channel;
// the handler files them on thread 3 and the test reads them back from the common database.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "indices/indexdbhandler.h"
#include "ldb/masterkeys.h"
#include "platform/msgbox.h"
#include "tests/common/app_log.h"
#include "tests/common/pump_until.h"
#include "tests/marketwatch/marketwatch_fixture.h"
#include "tests/marketwatch/mw_broadcast.h"
#include "testhost/hostmarket.h"

namespace {

constexpr const char* kMainIndex = "S&P QRB Kelda";
// Exchange seconds count from 1980-01-01 + 2.5 h less than the calendar's 1970 seconds.
constexpr int32_t kExchangeEpoch = 315513000;

class IndexDBHandlerTest : public mwtest::MarketWatchFixture {
protected:
    void SetUp() override {
        MarketWatchFixture::SetUp();
        if (HasFatalFailure()) return;
        CIndexDBHandler::Register();
        ASSERT_TRUE(LogOn());
        ASSERT_TRUE(PumpUntil([] { return gApp.GetWindow(WT_INDEX_DB_HANDLER, 0) != nullptr; }));
        ASSERT_NO_FATAL_FAILURE(feed.Open(host));
    }
    void TearDown() override {
        platform::ClearMessageBoxHook();
        feed.Close();
        MarketWatchFixture::TearDown();
        CAppFactory::UnregisterClass("CIndexDBHandler");
    }

    static std::vector<GRAPHPOINT> Points() {
        std::vector<GRAPHPOINT> points;
        int32_t count = 0;
        gApp.m_pDB->ListIndexValues(kMainIndex, points, &count);
        return points;
    }
    static bool MapRecord(const std::string& name, ldb_bcastmap_info* out) {
        ldb_bcast_display_name key{};
        std::strncpy(key.cName, name.c_str(), sizeof key.cName - 1);
        *out = {};
        return gApp.m_pDB->ReadBcastMapByName(key, out) == 0;
    }

    mwtest::CLoopbackBroadcast feed;
};

TEST_F(IndexDBHandlerTest, TheMainIndexsPointsAreFiledInOrderAndAnEmptyOrOverClaimingBroadcastFilesNothing) {
    ASSERT_TRUE(host.BroadcastIndexValues({{1000000000, 1234500}, {1000000060, 1235000}}));
    ASSERT_TRUE(PumpUntil([] { return Points().size() == 2; })) << Points().size();
    const std::vector<GRAPHPOINT> points = Points();
    EXPECT_FLOAT_EQ(points[0].fValue, 12345.00f);
    EXPECT_EQ(points[0].lTime, 1000000000 + kExchangeEpoch);
    EXPECT_FLOAT_EQ(points[1].fValue, 12350.00f);
    EXPECT_EQ(points[1].lTime - points[0].lTime, 60);

    // A count of 0, and a count claiming three points where two lie: nothing, the latter logged.
    ASSERT_TRUE(host.BroadcastIndexValues({{1000000120, 1236000}}, 0));
    ASSERT_TRUE(host.BroadcastIndexValues({{1000000180, 1237000}, {1000000240, 1238000}}, 3));
    // A later good point shows that both went past the handler.
    ASSERT_TRUE(host.BroadcastIndexValues({{1000000300, 1239000}}));
    ASSERT_TRUE(PumpUntil([] { return Points().size() == 3; })) << Points().size();
    EXPECT_FLOAT_EQ(Points()[2].fValue, 12390.00f);
    EXPECT_NE(ApplicationLogText().find("Index values dropped: the count claims more points than the message holds"),
              std::string::npos);
}

TEST_F(IndexDBHandlerTest, IndexMapRecordsAreFiledTrimmedAndARepeatReplacesTheEarlierOne) {
    using testhost::HostIndexMapEntry;
    ASSERT_TRUE(host.BroadcastIndexMap(std::vector<HostIndexMapEntry>{{"ZETA WIDE INDEX", "ZETAW", 'Y', 4101},
                                                                       {"ZETA NARROW", "ZETAN", 'N', 4102}}));
    ldb_bcastmap_info rec{};
    ASSERT_TRUE(PumpUntil([&] { return MapRecord("ZETA NARROW", &rec); }));
    ASSERT_TRUE(MapRecord("ZETA WIDE INDEX", &rec));
    EXPECT_STREQ(rec.cDisplayName, "ZETA WIDE INDEX");
    EXPECT_STREQ(rec.cBcastName, "ZETAW");
    EXPECT_EQ(rec.cChar, 'Y');
    EXPECT_EQ(rec.lValue, 4101);

    ASSERT_TRUE(host.BroadcastIndexMap(std::vector<HostIndexMapEntry>{{"ZETA WIDE INDEX", "ZETAX", 'N', 4201}}));
    ASSERT_TRUE(PumpUntil([&] { return MapRecord("ZETA WIDE INDEX", &rec) && rec.lValue == 4201; }));
    EXPECT_STREQ(rec.cBcastName, "ZETAX");
    EXPECT_EQ(rec.cChar, 'N');

    // Over-claiming: dropped whole, and logged.
    ASSERT_TRUE(host.BroadcastIndexMap(std::vector<HostIndexMapEntry>{{"ZETA THIRD", "ZETAT", 'Y', 4301}}, 2));
    ASSERT_TRUE(PumpUntil([] {
        return ApplicationLogText().find("Index map dropped: the count claims more records than the message holds") !=
               std::string::npos;
    }));
    EXPECT_FALSE(MapRecord("ZETA THIRD", &rec));
}

// While the dealer reads one host error, the next is logged rather than stacked, and thread 3
// files the points that follow meanwhile: the box's answer waits until both have happened.
TEST_F(IndexDBHandlerTest, AHostErrorShowsOneWarningWhileThread3GoesOnFiling) {
    platform::ClearMessageBoxRecords();
    bool secondLogged = false;
    size_t filedMeanwhile = 0;
    platform::SetMessageBoxHook([&](const platform::MessageBoxRecord& r) {
        if (r.text != "Index feed unavailable." || secondLogged) return IDOK;
        EXPECT_TRUE(host.BroadcastIndexMap(-1, 16002, "Index map unavailable."));
        EXPECT_TRUE(host.BroadcastIndexValues({{1000000000, 1234500}}));
        EXPECT_TRUE(PumpUntil([] { return Points().size() == 1; }));
        filedMeanwhile = Points().size();
        secondLogged = PumpUntil([] {
            return ApplicationLogText().find("Index broadcast error (not shown, a box is open): Index map unavailable.") !=
                   std::string::npos;
        });
        return IDOK;
    });
    ASSERT_TRUE(host.BroadcastIndexValues({}, -1, 16001, "Index feed unavailable. Try later"));
    ASSERT_TRUE(PumpUntil([&] { return secondLogged; }));
    EXPECT_EQ(filedMeanwhile, 1u);
    std::vector<platform::MessageBoxRecord> boxes = platform::MessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Index feed unavailable.");
    EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONWARNING));

    // Once it is closed, the next error shows again.
    ASSERT_TRUE(host.BroadcastIndexMap(-1, 16002, "Index map unavailable."));
    ASSERT_TRUE(PumpUntil([] { return platform::MessageBoxRecords().size() == 2; }));
    EXPECT_EQ(platform::MessageBoxRecords()[1].text, "Index map unavailable.");
}

}  // namespace
