// The stored "Online Print" value as the installed slip poster turns it into the two switches at the
// end of a message download.
#include <gtest/gtest.h>

#include "net/slipposter.h"
#include "net/threadwnd.h"
#include "printing/printhandler.h"
#include "session/appregistry.h"
#include "tests/printing/printing_fixture.h"

using namespace printingtest;

namespace {

class OnlineSettingsTest : public PrintingFixture {
protected:
    void SetUp() override {
        PrintingFixture::SetUp();
        gApp.m_nMarket = 1;
        gApp.m_MarketSession[1].m_nUserId = 25;
        CPrintThrdHndlr::Install();
    }
    void TearDown() override {
        InstallSlipPoster(nullptr);
        CThreadWnd::ClearRegistrations();
        PrintingFixture::TearDown();
    }
};

}  // namespace

// The first field "0" is printing on (the reverse of the switch); the second, running to the end of
// the text, is one-line only when exactly "0"; a value without "|" is printing off with the format
// of the whole text; a missing or empty value is off and one-line.
TEST_F(OnlineSettingsTest, TheStoredValueGivesBothSwitches) {
    struct Case {
        const char* value;  // null: not stored
        int print, tabular;
    } cases[] = {
        {"0|0", 1, 0}, {"0|1", 1, 1}, {"1|0", 0, 0}, {"1|1", 0, 1}, {"0|", 1, 1},
        {"|0", 0, 0},  {"0|0|1", 1, 1}, {"0", 0, 0}, {"1", 0, 1}, {"", 0, 0}, {nullptr, 0, 0},
    };
    CSlipPoster* poster = GetSlipPoster();
    ASSERT_NE(poster, nullptr);
    for (const Case& c : cases) {
        CAppRegistry registry;
        if (c.value != nullptr) {
            ASSERT_TRUE(registry.WriteUserValue("Online Print", c.value, 1));
        } else {
            platform::ResetRegistryForTests();
            std::filesystem::remove(platform::RegistryFile());
        }
        gApp.m_bOnlinePrint = 1 - c.print;
        gApp.m_bTabularSlip = 1 - c.tabular;
        poster->LoadOnlinePrintSettings();
        EXPECT_EQ(gApp.m_bOnlinePrint.load(), c.print) << (c.value ? c.value : "none");
        EXPECT_EQ(gApp.m_bTabularSlip.load(), c.tabular) << (c.value ? c.value : "none");
    }
}
