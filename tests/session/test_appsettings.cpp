// Application and user settings in the settings store.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "session/config.h"
#include "net/netenvironment.h"
#include "core/registry.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "tests/common/settings_fixture.h"

namespace {

const std::string kBase = kRegistryBaseKey;
const std::string kApp = kApplicationSettingsKey;
const std::string kUsers = kUserSettingsKey;

// ASSERT_TRUE needs a function that returns void, and its failure leaves only this helper. The
// calling test goes on with the value unwritten, so a later expectation may fail as well. Tests
// use the helper to seed the store directly, without going through CAppRegistry.
void Put(const std::string& key, const char* name, const char* value) {
    CRegistry reg(HKEY_CURRENT_USER, key.c_str(), "", TRUE);
    ASSERT_TRUE(reg.WriteString(name, value));
}

bool KeyExists(const std::string& key) { return RegistryKeyExists(HKEY_CURRENT_USER, key) != 0; }

class AppSettingsTest : public SettingsFixture {
protected:
    // The name is the value name used in the store, such as "Interactive IP Address", and not the
    // member name InteractiveIPAddress. The result of FindConfigField is dereferenced without a
    // check, so the name must be a known one.
    static void SetConfigText(CONFIG_RECORD& r, const char* name, const char* text) {
        SetConfigField(r, *FindConfigField(name), text);
    }
};

// ReadApplicationSettings returns 0 in two different states here: with no tree at all, and with a
// complete tree whose values are still empty. The first call must also leave the store untouched,
// so the base key is checked before CreateDefaultSettings runs.
TEST_F(AppSettingsTest, ReadApplicationSettingsOnEmptyStoreThenDefaultTree) {
    CAppRegistry reg;
    EXPECT_EQ(reg.ReadApplicationSettings(), 0);
    EXPECT_FALSE(KeyExists(kBase));  // nothing written

    gApp.m_bFirstStart = 1;
    ASSERT_EQ(reg.CreateDefaultSettings(), 1);
    // StoredValue gives "<missing>" for an absent value, so an empty string here means that the
    // value was written and is empty. The loop below relies on the same difference.
    EXPECT_EQ(StoredValue(kBase, "DefaultMarket"), "");
    for (const char* name : {"CMDefault", "CODefault", "CM User ID", "CM Member ID", "CO User ID", "CO Member ID"}) {
        EXPECT_EQ(StoredValue(kApp, name), "") << name;
    }
    EXPECT_EQ(StoredValue(kApp, "Version"), "1.5.3");
    EXPECT_TRUE(KeyExists(kUsers));
    // Still incomplete: "DefaultMarket" is empty.
    EXPECT_EQ(reg.ReadApplicationSettings(), 0);
}

// Market "CM" is refused as a default even when a configuration name has been stored for index 0.
// The read returns 0 and reports no market, as -1 with an empty key, instead of falling back to
// another market.
TEST_F(AppSettingsTest, DefaultMarketCmHasNoConfigurationName) {
    CAppRegistry reg;
    ASSERT_EQ(reg.CreateDefaultSettings(), 1);
    ASSERT_TRUE(reg.WriteDefaultMarket("CM"));
    ASSERT_EQ(reg.WriteMarketDefaultAt(0, "cmconf"), 1);
    EXPECT_EQ(reg.ReadApplicationSettings(), 0);
    EXPECT_EQ(gApp.m_nDefaultMarket, -1);
    EXPECT_EQ(gApp.m_strDefaultMarketKey, "");
}

TEST_F(AppSettingsTest, MissingConfigurationKeyFailsAfterSettingDefaults) {
    CAppRegistry reg;
    ASSERT_EQ(reg.CreateDefaultSettings(), 1);
    ASSERT_TRUE(reg.WriteDefaultMarket("CO"));
    // Only the name of the default configuration is stored; no key "Nowhere" is created below the
    // application settings.
    ASSERT_EQ(reg.WriteMarketDefault("CO", "Nowhere"), 1);
    EXPECT_EQ(reg.ReadApplicationSettings(), 0);
    // The market and the configuration name are already set when the missing key is found, so a
    // caller that gets 0 may still find both filled. "CO" gives market 1.
    EXPECT_EQ(gApp.m_nDefaultMarket, 1);
    EXPECT_EQ(gApp.m_strDefaultMarketKey, "Nowhere");
}

TEST_F(AppSettingsTest, SuccessfulStartLoadsRecordsAndCreatesTemplates) {
    CAppRegistry reg;
    ASSERT_EQ(reg.CreateDefaultSettings(), 1);
    // The braces zero the whole record, so each field not set below is an empty string and not
    // leftover memory.
    CONFIG_RECORD rec{};
    SetConfigText(rec, "Market", "CO");
    SetConfigText(rec, "LogDrive", "C");
    SetConfigText(rec, "ReportDrive", "D");
    SetConfigText(rec, "InteractiveProtocol", "TCP");
    SetConfigText(rec, "Interactive IP Address", "127.0.0.1");
    SetConfigText(rec, "PrimaryMarketProtocol", "UDP");
    SetConfigText(rec, "PrimaryMarketAddressUDP", "239.1.1.1");
    SetConfigText(rec, "SecondaryMarketProtocol", "X25");
    SetConfigText(rec, "SecondaryMarketAddressX25", "1234");
    // This one call stores the configuration, makes "Live" the default of market CO and makes CO
    // the default market. That is why the test needs neither WriteDefaultMarket nor
    // WriteMarketDefault before the read.
    ASSERT_EQ(reg.WriteConnectionSettings(rec, "Live"), 1);
    EXPECT_EQ(StoredValue(kApp, "CODefault"), "Live");
    EXPECT_EQ(StoredValue(kBase, "DefaultMarket"), "CO");
    // A value longer than its record field is cut, never written past it.
    Put(kApp + "\\Live", "QMZIPAddress", "123.123.123.123.999999");

    // The read follows the names in the store: "DefaultMarket" gives CO, "CODefault" gives "Live",
    // and the key "Live" fills the record of market 1.
    ASSERT_EQ(reg.ReadApplicationSettings(), 1);
    EXPECT_EQ(gApp.m_nDefaultMarket, 1);
    EXPECT_EQ(gApp.m_strDefaultMarketKey, "Live");
    const CONFIG_RECORD& got = gApp.m_Config[1].m_Record;
    EXPECT_STREQ(got.LogDrive, "C");
    EXPECT_STREQ(got.PrimaryMarketAddressUDP, "239.1.1.1");
    EXPECT_STREQ(got.SecondaryMarketAddressX25, "1234");
    // The stored text has 22 characters and the field keeps the first 15. Building a std::string
    // from the field reads up to its terminator, so the comparison also fails if the cut text is
    // not terminated.
    EXPECT_EQ(std::string(got.QMZIPAddress), "123.123.123.123");
    EXPECT_EQ(gApp.m_Config[1].m_strConfigName, "Live");
    EXPECT_STREQ(gApp.m_Config[0].m_Record.LogDrive, "");  // market 0 has no configuration
    EXPECT_EQ(gApp.m_cSettingsTag[0], 'P');
    EXPECT_EQ(gApp.m_cSettingsTag[1], 'S');

    // Template user of market 1 with its defaults; market 0's written from market 0's own flags,
    // which its missing key set to the defaults 1, 1, 0, 0.
    EXPECT_EQ(StoredValue(kUsers + "\\CO\\0", "Menu"), "1");
    EXPECT_EQ(StoredValue(kUsers + "\\CO\\0", "Toolbar"), "1");
    EXPECT_EQ(StoredValue(kUsers + "\\CO\\0", "IntRptPrint"), "0");
    // Market 0 has no market part in its user keys: its template is "\0" directly below User
    // Settings, while that of market 1 is "\CO\0".
    EXPECT_EQ(StoredValue(kUsers + "\\0", "Menu"), "1");
    EXPECT_EQ(StoredValue(kUsers + "\\0", "Toolbar"), "1");
    EXPECT_EQ(StoredValue(kUsers + "\\0", "BstRptPrint"), "0");
}

TEST_F(AppSettingsTest, WriteConnectionKeepsOtherProtocolPairAndRefusesUnknownMarket) {
    CAppRegistry reg;
    // The old X25 address is in the store before the write, so that the test can tell a value left
    // alone from one that was overwritten or removed.
    Put(kApp + "\\Cfg", "PrimaryMarketAddressX25", "old-x25");
    CONFIG_RECORD rec{};
    SetConfigText(rec, "Market", "CO");
    SetConfigText(rec, "PrimaryMarketProtocol", "UDP");
    SetConfigText(rec, "PrimaryMarketAddressUDP", "udp-addr");
    SetConfigText(rec, "PrimaryMarketAddressX25", "new-x25");
    ASSERT_EQ(reg.WriteConnectionSettings(rec, "Cfg"), 1);
    EXPECT_EQ(StoredValue(kApp + "\\Cfg", "PrimaryMarketAddressUDP"), "udp-addr");
    // The chosen protocol decides which address is written. With UDP the X25 address in the
    // record, "new-x25", is ignored and the stored "old-x25" stays.
    EXPECT_EQ(StoredValue(kApp + "\\Cfg", "PrimaryMarketAddressX25"), "old-x25");

    SetConfigText(rec, "Market", "CM");
    // A return of 0 does not mean that nothing was stored. The key "Other" is filled before the
    // market is refused, but no default is moved to it.
    ASSERT_EQ(reg.WriteConnectionSettings(rec, "Other"), 0);
    EXPECT_EQ(StoredValue(kApp + "\\Other", "Market"), "CM");  // configuration written first
    // CreateDefaultSettings is not called in this test, so "CMDefault" is absent and not merely
    // empty. The two checks below show that the defaults set by the first, successful write
    // survive the refused one.
    EXPECT_EQ(StoredValue(kApp, "CMDefault"), "<missing>");
    EXPECT_EQ(StoredValue(kApp, "CODefault"), "Cfg");
    EXPECT_EQ(StoredValue(kBase, "DefaultMarket"), "CO");
}

TEST_F(AppSettingsTest, UserAndMemberIdsByMarket) {
    CAppRegistry reg;
    reg.WriteUserId(0, "U0");
    reg.WriteUserId(1, "U1");
    reg.WriteMemberId(1, "M1");
    // Only 0 and 1 are market indexes. The write with 2 returns nothing to the caller, and the
    // reads with 2 and 5 below answer with empty text.
    reg.WriteUserId(2, "bad");
    // The ids of both markets are values of the same application key, kept apart by the market
    // prefix in their names.
    EXPECT_EQ(StoredValue(kApp, "CM User ID"), "U0");
    EXPECT_EQ(reg.ReadUserId(1), "U1");
    EXPECT_EQ(reg.ReadMemberId(1), "M1");
    EXPECT_EQ(reg.ReadUserId(2), "");
    EXPECT_EQ(reg.ReadMarketDefaultAt(5), "");
}

TEST_F(AppSettingsTest, MarketAndCurrentUserKeyPaths) {
    CAppRegistry reg;
    // The three ids are chosen so that the key paths can be told apart. Market 1 and the settings
    // user share 25, yet their keys differ, because only the market key has the "CO" part.
    gApp.m_MarketSession[1].m_nUserId = 25;
    gApp.m_MarketSession[0].m_nUserId = 31;
    gApp.m_nSettingsUserId = 25;
    ASSERT_EQ(reg.WriteUserValue("X", "co", 1), 1);
    EXPECT_EQ(StoredValue(kUsers + "\\CO\\25", "X"), "co");
    ASSERT_EQ(reg.WriteCurrentUserValue("Y", "cur"), 1);
    // The current-user key is built from m_nSettingsUserId alone and never gets a market part
    // here, even though 25 is also the user of market 1.
    EXPECT_EQ(StoredValue(kUsers + "\\25", "Y"), "cur");
    ASSERT_EQ(reg.WriteUserValue("Z", "cm", 0), 1);
    EXPECT_EQ(StoredValue(kUsers + "\\31", "Z"), "cm");

    // Market 0: the market user key and the current-user key are the same key.
    gApp.m_nSettingsUserId = 31;
    std::string v;
    // "Z" was written as a market 0 value for user 31 and is now read as a current-user value.
    // Both paths give "\31" below User Settings, so a change to one key format must keep the other
    // in step.
    ASSERT_EQ(reg.ReadCurrentUserValue("Z", v), 1);
    EXPECT_EQ(v, "cm");

    // Logon type 2 reads the logon user's key but writes the user's own.
    gApp.m_MarketSession[1].m_nLogonType = 2;
    gApp.m_MarketSession[1].m_nLogonUserId = 40;
    Put(kUsers + "\\CO\\40", "X", "from-logon-user");
    // Key 40 holds "from-logon-user" while key 25 still holds "co" from the first write, so the
    // text shows which key was read.
    ASSERT_EQ(reg.ReadUserValue("X", v, 1), 1);
    EXPECT_EQ(v, "from-logon-user");
    ASSERT_EQ(reg.WriteUserValue("X", "mine", 1), 1);
    EXPECT_EQ(StoredValue(kUsers + "\\CO\\25", "X"), "mine");
    // The write must not reach the logon user's key. As long as the logon type is 2, a value
    // written by the user is therefore not what the next read returns.
    EXPECT_EQ(StoredValue(kUsers + "\\CO\\40", "X"), "from-logon-user");

    // No key: 0 and the text untouched; the write then creates the key.
    gApp.m_MarketSession[1].m_nLogonType = 0;
    gApp.m_MarketSession[1].m_nUserId = 77;
    // The text is preset so that a read which clears or replaces its output on failure is noticed.
    v = "unchanged";
    EXPECT_EQ(reg.ReadUserValue("X", v, 1), 0);
    EXPECT_EQ(v, "unchanged");
    ASSERT_EQ(reg.WriteUserValue("X", "new", 1), 1);
    EXPECT_EQ(StoredValue(kUsers + "\\CO\\77", "X"), "new");
    // A user id of 0 or less is the template key "0".
    gApp.m_MarketSession[1].m_nUserId = -3;
    // The id -3 becomes the key "0" and not "-3", so a value written before a user is known lands
    // in the template user's settings.
    ASSERT_EQ(reg.WriteUserValue("T", "t", 1), 1);
    EXPECT_EQ(StoredValue(kUsers + "\\CO\\0", "T"), "t");

    // An empty name is refused on reading; a null name or a null value is refused on writing. All
    // three give 0.
    EXPECT_EQ(reg.ReadUserValue("", v, 1), 0);
    EXPECT_EQ(reg.WriteUserValue(nullptr, "x", 1), 0);
    EXPECT_EQ(reg.WriteUserValue("x", nullptr, 1), 0);
    // The delete goes through m_nSettingsUserId, which is still 31, and so removes the value first
    // written for market 0.
    EXPECT_EQ(reg.DeleteCurrentUserValue("Z"), 1);
    EXPECT_EQ(StoredValue(kUsers + "\\31", "Z"), "<missing>");
}

TEST_F(AppSettingsTest, LoadUserSettingsColourDefaultAndTemplateCopy) {
    CAppRegistry reg;
    gApp.m_nMarket = 1;
    gApp.m_nSettingsUserId = 25;
    Put(kUsers + "\\CO\\25", "Theme", "Dark");
    ASSERT_EQ(reg.LoadUserSettings(), 1);
    // The key of user 25 has a theme but no colour scheme. The market's default scheme is then
    // both set in gApp and written back, so the next load finds it in the store.
    EXPECT_EQ(gApp.m_strColorScheme, "ZortCO");
    EXPECT_EQ(StoredValue(kUsers + "\\CO\\25", "ColorScheme"), "ZortCO");
    EXPECT_EQ(gApp.m_strTheme, "Dark");

    gApp.m_nSettingsUserId = 26;  // no key at all: the write fails
    EXPECT_EQ(reg.LoadUserSettings(), 0);

    // Without a User Settings key the template user's six values are copied.
    platform::ResetRegistryForTests();
    // The store is emptied completely, because an existing User Settings key would send the next
    // load down the path that has just failed for user 26.
    std::filesystem::remove(platform::RegistryFile());
    ASSERT_FALSE(KeyExists(kUsers));
    // The template key lives under User Settings, so it is absent too: the copy writes empty values.
    ASSERT_EQ(reg.LoadUserSettings(), 1);
    // The copy goes to "\26" without a market part, although the current market is 1. The empty
    // text, as opposed to "<missing>", shows that the values were really written.
    EXPECT_EQ(StoredValue(kUsers + "\\26", "ColorScheme"), "");
    EXPECT_EQ(StoredValue(kUsers + "\\26", "Menu"), "");
}

TEST_F(AppSettingsTest, ReadUserConfigurationDefaultsAndPartialValues) {
    CAppRegistry reg;
    // The nines are values that no default has, so each flag found as 1 or 0 afterwards was set by
    // the call.
    int32_t flags[4] = {9, 9, 9, 9};
    // No market key: defaults.
    EXPECT_EQ(reg.ReadUserConfiguration(flags, "5", 1), 0);
    // A return of 0 still leaves usable settings: the flags become 1, 1, 0, 0 and the font Verdana
    // 15.
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(flags[2], 0);
    EXPECT_EQ(gApp.m_strFontName, "Verdana");
    EXPECT_EQ(gApp.m_nFontSize, 15);

    // The market's key holds other users but not this one: the same defaults, not the old flags.
    Put(kUsers + "\\CO\\0", "Menu", "0");
    int32_t other[4] = {9, 9, 9, 9};
    // Font and reset flag are moved away from their defaults first; otherwise the checks below
    // would pass on what the previous read had left.
    gApp.m_strFontName = "X";
    gApp.m_nResetView = 1;
    EXPECT_EQ(reg.ReadUserConfiguration(other, "77", 1), 0);
    EXPECT_EQ((std::vector<int32_t>{1, 1, 0, 0}), std::vector<int32_t>(other, other + 4));
    EXPECT_EQ(gApp.m_strFontName, "Verdana");
    EXPECT_EQ(gApp.m_nResetView, 0);
    EXPECT_FALSE(KeyExists(kUsers + "\\CO\\77"));  // a read creates nothing

    // "Menu" present, "Toolbar" empty: 0, flag 0 from "Menu", the rest left as they were.
    Put(kUsers + "\\CO\\5", "Menu", "0");
    Put(kUsers + "\\CO\\5", "Toolbar", "");
    // Reading stops at the first flag without text. "Menu" sets flag 0 to 0, the empty "Toolbar"
    // ends the flags, and the remaining sevens stay.
    int32_t partial[4] = {7, 7, 7, 7};
    gApp.m_strFontName = "X";
    EXPECT_EQ(reg.ReadUserConfiguration(partial, "5", 1), 0);
    EXPECT_EQ(partial[0], 0);
    EXPECT_EQ(partial[1], 7);
    // The font is not covered by the early end of the flags: "X" is replaced by the default even
    // though flags 1 to 3 were left alone.
    EXPECT_EQ(gApp.m_strFontName, "Verdana");
    EXPECT_EQ(gApp.m_nStandardView, 1);

    // All present but "Font" empty: Verdana and 15 whatever "FontSize" held.
    Put(kUsers + "\\CO\\5", "Toolbar", "1");
    Put(kUsers + "\\CO\\5", "IntRptPrint", "1");
    Put(kUsers + "\\CO\\5", "BstRptPrint", "0");
    Put(kUsers + "\\CO\\5", "Font", "");
    Put(kUsers + "\\CO\\5", "FontSize", "22");
    Put(kUsers + "\\CO\\5", "StandardView", "0");
    Put(kUsers + "\\CO\\5", "ResetView", "1");
    // An empty "Font" and a missing "PreviousView" do not make the read fail. They get defaults
    // and the result is still 1, unlike the empty "Toolbar" above.
    EXPECT_EQ(reg.ReadUserConfiguration(flags, "5", 1), 1);
    EXPECT_EQ(flags[2], 1);
    // The stored size 22 is dropped because a size counts only together with a font name.
    EXPECT_EQ(gApp.m_nFontSize, 15);
    EXPECT_EQ(gApp.m_nStandardView, 0);
    EXPECT_EQ(gApp.m_nPreviousView, 1);  // missing: 1
    EXPECT_EQ(gApp.m_nResetView, 1);

    // Round trip through the writer.
    gApp.m_strFontName = "Arial";
    gApp.m_nFontSize = 12;
    // Flag 1 is 0, unlike its default of 1, so the value read back must come from the store. The
    // same array is passed again for the first start below.
    const int32_t out[4] = {1, 0, 1, 1};
    ASSERT_EQ(reg.WriteUserConfiguration(out, "6", 1), 1);
    int32_t back[4] = {};
    EXPECT_EQ(reg.ReadUserConfiguration(back, "6", 1), 1);
    EXPECT_EQ(back[1], 0);
    EXPECT_EQ(back[3], 1);
    EXPECT_EQ(gApp.m_strFontName, "Arial");
    EXPECT_EQ(gApp.m_nFontSize, 12);
    // The writer does not store "PreviousView", so a later read of this user takes the default for
    // it.
    EXPECT_EQ(StoredValue(kUsers + "\\CO\\6", "PreviousView"), "<missing>");

    // First start: the template user gets the fixed defaults.
    gApp.m_bFirstStart = 1;
    // The arguments are ignored for user "0" on a first start: flag 1 is 0 in the array and gApp
    // holds Arial 12, yet "Toolbar" is stored as 1 and the font as Verdana 15.
    ASSERT_EQ(reg.WriteUserConfiguration(out, "0", 1), 1);
    EXPECT_EQ(StoredValue(kUsers + "\\CO\\0", "Toolbar"), "1");
    EXPECT_EQ(StoredValue(kUsers + "\\CO\\0", "Font"), "Verdana");
    EXPECT_EQ(StoredValue(kUsers + "\\CO\\0", "FontSize"), "15");
}

TEST_F(AppSettingsTest, SwitchOverFlagFiltersAndSaveModes) {
    CAppRegistry reg;
    gApp.m_MarketSession[1].m_nUserId = 8;
    struct Case {
        const char* stored;
        int expected;
    };
    // Only these three spellings of true count. Other text, such as "Yes" or an empty value, gives
    // 0.
    for (const Case& c : {Case{"TRUE", 1}, Case{"True", 1}, Case{"true", 1}, Case{"Yes", 0}, Case{"", 0}}) {
        reg.WriteUserValue("SwitchOver Flag", c.stored, 1);
        EXPECT_EQ(reg.ReadSwitchOverFlag(1), c.expected) << c.stored;
    }
    // The first argument picks the CM or CO prefix of the value name and the third its number,
    // while the last picks the market whose user key holds it. So (1, "f3", 3, 1) becomes "CO
    // OnLine Filter3" under user 8 of market 1.
    reg.WriteOnlineFilter(1, "f3", 3, 1);
    // A CM filter can be kept under the user of market 1, which is why the read below passes 0 for
    // the prefix and 1 for the key.
    reg.WriteOnlineFilter(0, "cm2", 2, 1);
    reg.WriteOnlineFilter(2, "bad", 2, 1);
    EXPECT_EQ(StoredValue(kUsers + "\\CO\\8", "CO OnLine Filter3"), "f3");
    EXPECT_EQ(reg.ReadOnlineFilter(0, 2, 1), "cm2");
    EXPECT_EQ(reg.ReadOnlineFilter(2, 2, 1), "");

    gApp.m_strColorScheme = "Saved";
    // Modes 3 and 5 report success without storing the colour scheme, so a result of 1 is no proof
    // that anything was saved. Mode 2 stores it.
    for (int16_t mode : {3, 5}) {
        EXPECT_EQ(reg.SaveUserSettings(1, mode), 1);
        EXPECT_EQ(StoredValue(kUsers + "\\CO\\8", "ColorScheme"), "<missing>") << mode;
    }
    EXPECT_EQ(reg.SaveUserSettings(1, 2), 1);
    EXPECT_EQ(StoredValue(kUsers + "\\CO\\8", "ColorScheme"), "Saved");
    EXPECT_EQ(StoredValue(kUsers + "\\CO\\8", "Toolbar"), "0");
}

// Choosing a configuration on the general page reloads the record on the GUI thread while the
// channels read it on theirs: every read sees one configuration's value whole.
TEST_F(AppSettingsTest, ReloadingAConfigurationWhileAChannelReadsIt) {
    Put(kApp + "\\ALPHA", "Interactive IP Address", "127.0.0.1");
    Put(kApp + "\\ALPHA", "LogDrive", "c");
    Put(kApp + "\\BRAVO-LONGER-NAME", "Interactive IP Address", "127.100.200.254");
    Put(kApp + "\\BRAVO-LONGER-NAME", "LogDrive", "d");
    CConfig& config = gApp.m_Config[1];
    // The first load happens before the thread starts, so the reader cannot meet an empty record
    // and count it as torn.
    ASSERT_EQ(1, config.ReadApplicationSettings("ALPHA"));
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0}, reads{0};
    std::thread channel([&] {
        const CNetEnvironment& env = GetNetEnvironment();
        while (!stop.load()) {
            // Address and drive are fetched by two separate calls, and a reload may fall between
            // them. Each is therefore checked against both configurations by itself; a mixed pair
            // is allowed.
            const std::string ip = env.GetSetting(1, 0, "Interactive IP Address");
            const std::string drive = CUtility::GetLogDrive(1);
            if (ip != "127.0.0.1" && ip != "127.100.200.254") ++torn;
            if (drive != "c" && drive != "d") ++torn;
            ++reads;
        }
    });
    // The loop runs for at least 400 reloads and goes on until 50 reads are done, so a thread that
    // starts late still overlaps with it. Even passes load BRAVO-LONGER-NAME, so the first pass
    // already changes the values, and their different lengths make a mixed text visible.
    for (int i = 0; i < 400 || reads.load() < 50; ++i) config.ReadApplicationSettings(i % 2 == 0 ? "BRAVO-LONGER-NAME" : "ALPHA");
    stop = true;
    // The join must come before the count is checked and before the locals captured by reference
    // go away. Destroying a thread that is still joinable would end the program.
    channel.join();
    EXPECT_EQ(0, torn.load());
}

}  // namespace
