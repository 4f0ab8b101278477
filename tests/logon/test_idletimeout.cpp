// The idle time-out settings of a market's user: reading rules, the logon's choice and the
// dialog's OK.
#include <gtest/gtest.h>

#include "logon/idletimeout.h"
#include "session/appregistry.h"
#include "tests/common/settings_fixture.h"

namespace {

class IdleTimeOut : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        gApp.m_MarketSession[1].m_nUserId = 25;
    }
    std::string Stored(const char* name) {
        CAppRegistry registry;
        std::string value = "<missing>";
        registry.ReadUserValue(name, value, 1);
        return value;
    }
    void Put(const char* name, const char* value) {
        CAppRegistry registry;
        registry.WriteUserValue(name, value, 1);
    }
};

}  // namespace

TEST_F(IdleTimeOut, ReadingRulesForMissingEmptyAndWrittenValues) {
    EXPECT_EQ(ReadSystemTimeOut(1), 0);
    EXPECT_EQ(ReadUserTimeOut(1), 0);
    EXPECT_EQ(ReadUseSystemTimeOut(1), 1);
    WriteSystemTimeOut(1, 90);
    EXPECT_EQ(Stored(kSystemTimeOutSetting), "90");
    // The user's period falls back on the system's while it is missing or empty.
    EXPECT_EQ(ReadUserTimeOut(1), 90);
    Put(kUserTimeOutSetting, "");
    EXPECT_EQ(ReadUserTimeOut(1), 90);
    WriteUserTimeOut(1, 0);
    EXPECT_EQ(ReadUserTimeOut(1), 0);
    // Only "No" switches to the user's period.
    for (const char* value : {"no", "NO", "", "Yes", "x"}) {
        Put(kUseSystemTimeOutSetting, value);
        EXPECT_EQ(ReadUseSystemTimeOut(1), 1) << value;
    }
    WriteUseSystemTimeOut(1, 0);
    EXPECT_EQ(Stored(kUseSystemTimeOutSetting), "No");
    EXPECT_EQ(ReadUseSystemTimeOut(1), 0);
    WriteUseSystemTimeOut(1, 1);
    EXPECT_EQ(Stored(kUseSystemTimeOutSetting), "Yes");
}

TEST_F(IdleTimeOut, TheLogonRecordsTheHostsPeriodAndTakesTheUsersWhenChosen) {
    EXPECT_EQ(ChooseIdleTimeOut(1, 600), 600);
    EXPECT_EQ(Stored(kSystemTimeOutSetting), "600");
    WriteUseSystemTimeOut(1, 0);
    WriteUserTimeOut(1, 300);
    EXPECT_EQ(ChooseIdleTimeOut(1, 900), 300);
    EXPECT_EQ(Stored(kSystemTimeOutSetting), "900");
}

TEST_F(IdleTimeOut, TheChoiceIsMinutesUpToFiveHundred) {
    struct Case {
        const char* minutes;
        bool useSystem;
        bool accepted;
        int16_t seconds;
        const char* userValue;
        const char* useValue;
    } cases[] = {
        {"0", false, true, 0, "0", "No"},
        {"500", false, true, 30000, "30000", "No"},
        {"", false, true, 0, "0", "No"},
        {"501", false, false, 77, "<missing>", "<missing>"},
        {"-5", false, false, 77, "<missing>", "<missing>"},
        // With the system period the user's value stays as it was (here: never written).
        {"1", true, true, 60, "", "Yes"},
    };
    int32_t user = 100;
    for (const Case& c : cases) {
        gApp.m_MarketSession[1].m_nUserId = ++user;  // a user with no settings yet
        gApp.m_MarketSession[1].m_nLockInterval = 77;
        EXPECT_EQ(ApplyIdleTimeOutChoice(1, c.minutes, c.useSystem), c.accepted) << c.minutes;
        EXPECT_EQ(gApp.m_MarketSession[1].m_nLockInterval, c.seconds) << c.minutes;
        EXPECT_EQ(Stored(kUserTimeOutSetting), c.userValue) << c.minutes;
        EXPECT_EQ(Stored(kUseSystemTimeOutSetting), c.useValue) << c.minutes;
    }
}
