// The capital market's report download of the test host's own day: two dealers of two branches
// at work in its capital-market books, downloaded by the member's corporate manager.
#include "tests/reports/cm_download_fixture.h"

using namespace reporttest;

namespace {

class CMHostDayTest : public CMDownloadTest {
protected:
    std::string Section(const char* kind) const { return FileBytes(CMFolder() / CMDated(kind)); }
};

TEST_F(CMHostDayTest, TheHostsOwnDayFillsTheCapitalMarketSectionsOfBothBranches) {
    const int trades = host.PlayCapitalMarketDay();
    // A whole trade and a part fill in each of its three securities.
    EXPECT_EQ(trades, 6);
    reportUser = 20;
    reportPassword = "Corp@020";
    reportUserLetter = 'C';
    // The print question not answered: nothing printed.
    DownloadCM([](CReportStatDialog&) {});
    EXPECT_EQ(gApp.m_MarketSession[0].m_nUserType, 4);

    const std::string open = Section("OO"), log = Section("OL"), done = Section("TD");
    for (const auto& [name, text] : {std::pair{"OO", &open}, {"OL", &log}, {"TD", &done}}) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(text->empty());
        EXPECT_EQ(text->find("RECORDS FOR THIS REPORT"), std::string::npos) << *text;
        // Both dealers, each under his own branch.
        for (const char* line : {"BRANCH ID:  1", "BRANCH ID:  2", "DEALER ID:  25", "DEALER ID:  26"})
            EXPECT_NE(text->find(line), std::string::npos) << line << "\n" << *text;
        EXPECT_NE(text->find("EQUITY0 EQ"), std::string::npos);
        // Every page is headed by the manager who downloaded it, whichever dealer's records follow.
        size_t pages = 0;
        for (size_t at = text->find("USER ID:"); at != std::string::npos; at = text->find("USER ID:", at + 1)) {
            ++pages;
            EXPECT_EQ(text->substr(at, 36), "USER ID:    20   (CORPORATE MANAGER)");
        }
        EXPECT_GE(pages, 1u);
    }
    // The dealers' client accounts; the modified and the withdrawn orders in the order log only.
    EXPECT_NE(open.find("CLI  ZKC1001"), std::string::npos);
    EXPECT_NE(open.find("CLI  ZKC2001"), std::string::npos);
    for (const char* activity : {"OMOD        25", "OMOD        26", "OCXL        25", "OCXL        26"}) {
        EXPECT_NE(log.find(activity), std::string::npos) << activity;
        EXPECT_EQ(open.find(activity), std::string::npos) << activity;
    }
}

}  // namespace
