// The user's settings loaded at logon: each value's parsing rule on a table of good, empty and
// malformed texts, the loading with its defaults and written-back values, the self-trade-prevention
// question, the online backup's options and the two files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/registry.h"
#include "core/utility.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "session/appregistry.h"
#include "session/appsession.h"
#include "session/usersettings.h"
#include "tests/common/settings_fixture.h"

namespace fs = std::filesystem;
using namespace usersettings;

namespace {

// Gives the key path StoredValue reads, so it has to name the same key that Store opens. For
// market 1 and user 25 it is the market's user path followed by "\25".
std::string UserKey(int market, int user) {
    return CAppRegistry::MarketUserPath(market) + "\\" + std::to_string(user);
}

// Opens the key from the two parts that UserKey joins, the market path and the user number, and
// writes one text value. Storing "" is how the tests below bring a value back to its unset
// behaviour.
void Store(int market, int user, const char* name, const std::string& value) {
    CRegistry reg(HKEY_CURRENT_USER, CAppRegistry::MarketUserPath(market).c_str(), std::to_string(user).c_str(), TRUE);
    reg.WriteString(name, value.c_str());
}

// Settings code names files by Windows paths; the tests need the mapped local path before
// std::filesystem can reach the same file.
fs::path Local(const std::string& windowsPath) { return CUtility::ToLocalPath(windowsPath); }

void WriteFile(const fs::path& path, const std::string& bytes) {
    // An output stream does not create folders, and a failed open would pass silently here, so the
    // parent has to exist first.
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the code under test opens it. Opening truncates, so a shorter text leaves no tail of the
    // earlier one.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reads raw bytes in binary mode, so zero bytes and line ends compare exactly. A file that cannot
// be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts the order-entry default commands that reach the frame and may change the option.
class FrameStandIn : public CWnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_COMMAND && LOWORD(wParam) == 32809) {
            ++commands;
            // Acts as the dialog would: the option changes while the command is being handled, so
            // the loader that caused the command finds it already set when the call returns.
            gApp.m_nStpDefault = stpChosen;
            return 0;
        }
        // Other messages, and other command numbers, keep the base handling and are not counted.
        return CWnd::WindowProc(msg, wParam, lParam);
    }
    int commands = 0;
    // The option that command 32809 puts into the session; a test sets it before the load that
    // should trigger the command.
    int32_t stpChosen = 0;
};

}  // namespace

TEST(UserSettingsParse, FlagRulesOnGoodEmptyAndMalformedValues) {
    // One text is run through three parsers, with one expected result for each. A 7 in the onOff
    // column means the parser kept the previous setting.
    struct Case {
        const char* value;
        int32_t onOff;      // previous setting 7
        int32_t priceFont;  //
        int32_t numberOrOne;
    };
    // The rules part on "2": the on/off flag keeps 7, the price font flag gives 0 and the number
    // gives 2. An empty text is 1 under all three. The number rule reads leading digits, so "1x"
    // is 1, and clamps to the 32-bit limits instead of wrapping.
    const Case cases[] = {
        {"", 1, 1, 1},      {"0", 0, 0, 0},   {"1", 1, 1, 1},     {"2", 7, 0, 2},
        {"yes", 7, 0, 0},   {" 1", 7, 0, 1},  {"1x", 7, 0, 1},    {"-3", 7, 0, -3},
        {"99999999999", 7, 0, INT32_MAX}, {"-99999999999", 7, 0, INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseOnOffFlag(c.value, 7), c.onOff) << '"' << c.value << '"';
        EXPECT_EQ(ParsePriceFontFlag(c.value), c.priceFont) << '"' << c.value << '"';
        EXPECT_EQ(ParseNumberDefaultOne(c.value), c.numberOrOne) << '"' << c.value << '"';
    }
    // Text after the number is ignored, so "2.5xyz" is 2.5. "nan" and "inf" must become 0 because
    // a C-style number reader accepts both, and a NaN would make later range comparisons false.
    EXPECT_EQ(RealValue("2.5xyz"), 2.5);
    EXPECT_EQ(RealValue("nan"), 0.0);
    EXPECT_EQ(RealValue("inf"), 0.0);
    EXPECT_EQ(RealValue(""), 0.0);
}

TEST(UserSettingsParse, OrderEntryDefaultSlicingAndCrossCurrency) {
    struct OedCase {
        const char* value;
        int32_t first;
        int32_t second;  // previous 5
    };
    // Across these rows the second setting changes just for the three-character texts: "1;0" gives
    // 0, "0,1" gives 1 whatever the separator, and "x;y" gives 0. "1;" and "1;0;" leave it at 5.
    // The first setting comes from the first character, so "12" gives 1.
    const OedCase oed[] = {{"1", 1, 5}, {"1;0", 1, 0}, {"0,1", 0, 1}, {"", 0, 5}, {"1;", 1, 5},
                           {"x;y", 0, 0}, {"1;0;", 1, 5}, {"12", 1, 5}};
    for (const OedCase& c : oed) {
        // No row expects 9, so a parser that failed to write the first setting would be caught; 5
        // in the second column means it was left alone.
        int32_t first = 9, second = 5;
        ParseOrderEntryDefault(c.value, &first, &second);
        EXPECT_EQ(first, c.first) << c.value;
        EXPECT_EQ(second, c.second) << c.value;
    }
    EXPECT_EQ(ParseSlicingFlag("1"), 1);
    // The match is on the whole text: a leading space, a second digit or a word does not turn
    // slicing on.
    for (const char* v : {"", "0", "11", "true", " 1"}) EXPECT_EQ(ParseSlicingFlag(v), 0) << v;

    struct CrossCase {
        const char* value;
        int32_t flag;
        const char* text;
    };
    // The text splits at its first colon. "1:a:b" gives flag 1 and "a:b", and "2:EVQKRL" keeps its
    // text with flag 0. Without a colon there is no text at all, so "UVXKRL" gives 0 and "".
    const CrossCase cross[] = {{"1:UVXKRL", 1, "UVXKRL"}, {"2:EVQKRL", 0, "EVQKRL"}, {"UVXKRL", 0, ""},
                               {"", 0, ""},           {"1:", 1, ""},           {":x", 0, "x"},
                               {"1:a:b", 1, "a:b"},   {"one:x", 0, "x"}};
    for (const CrossCase& c : cross) {
        // Both outputs start with stale values, because the parser has to overwrite them even for
        // an empty text.
        int32_t flag = 9;
        std::string text = "old";
        ParseCrossCurrency(c.value, &flag, &text);
        EXPECT_EQ(flag, c.flag) << c.value;
        EXPECT_EQ(text, c.text) << c.value;
    }
}

TEST(UserSettingsParse, ClientDetailFieldsWidthsAndRemainder) {
    CLIENT_DETAIL d;
    // The record is filled with old values first, so the checks below can tell clearing from
    // merely not writing.
    d.m_bOrderSlicing = 1;
    std::strcpy(d.t1, "OLD");
    ParseClientDetail("3;ACC1;2;1;PAN9", &d);
    EXPECT_EQ(d.a, 3);
    EXPECT_STREQ(d.t1, "ACC1");
    EXPECT_EQ(d.c, 2);
    EXPECT_EQ(d.b, 1);
    EXPECT_STREQ(d.t2, "PAN9");
    EXPECT_EQ(d.m_bOrderSlicing, 0);  // the whole record is cleared first

    // Over-long texts are cut to the field less its terminator; the rest holds any further ';'.
    ParseClientDetail("7;ABCDEFGHIJKLMNOP;3;2;P;Q;RSTUVWXYZ01234", &d);
    EXPECT_EQ(d.a, 7);
    EXPECT_STREQ(d.t1, "ABCDEFGHIJ");
    // The third and fourth fields, 3 and 2, come back as 0, although the first record's 2 and 1
    // were kept. A number in these places is therefore not always stored as read.
    EXPECT_EQ(d.c, 0);
    EXPECT_EQ(d.b, 0);
    EXPECT_STREQ(d.t2, "P;Q;RSTUVWXY");

    // Missing or broken fields give a zeroed record, never a fault.
    for (const char* broken : {"", ";;;;", "x", "1", ";;;", "abc;;9;9", ";;;;;;;;;;;"}) {
        // The same record is reused for each text, so anything left by the call before would show
        // up here. In "abc;;9;9" both nines are dropped as well.
        ParseClientDetail(broken, &d);
        EXPECT_EQ(d.c, 0) << broken;
        EXPECT_EQ(d.b, 0) << broken;
        EXPECT_STREQ(d.t1, "") << broken;
    }
    // Empty fields still hold their place: the 1 is found as the third field although nothing
    // stands before it.
    ParseClientDetail(";;1", &d);
    EXPECT_EQ(d.c, 1);
}

TEST(UserSettingsParse, OnlineBackupValuesInTheOrderOfTheirFormats) {
    ONLINE_BACKUP_OPTIONS s;
    s.nCategory = 4;
    s.nPeriodMinutes = 9;
    std::strcpy(s.cMarketType, "X");
    // The reset does not simply zero the record: the period in minutes goes back to 1.
    ResetBackupSettings(&s);
    EXPECT_EQ(s.nCategory, 0);
    EXPECT_EQ(s.nPeriodMinutes, 1);
    EXPECT_STREQ(s.cMarketType, "");

    // Contract: the first field always, later ones only when not empty, the last the remainder.
    std::strcpy(s.cInstrument, "KEEP");
    ParseBackupContract(";;OPTIDX;CE;NIVRA123456789;28DEC2026;XX;extra", &s);
    EXPECT_STREQ(s.cMarketType, "");
    EXPECT_STREQ(s.cInstrument, "KEEP");
    EXPECT_STREQ(s.cSymbol, "OPTIDX");
    EXPECT_STREQ(s.cSeries, "CE");
    EXPECT_STREQ(s.cExpiryDate, "NIVRA123456");  // 12 bytes: 11 characters
    EXPECT_STREQ(s.cStrikePrice, "28DEC2026");
    EXPECT_STREQ(s.cOptionType, "XX;");          // "XX;extra" cut to 3 characters
    // With one field given, the market type is replaced and the symbol from the earlier call
    // survives. Loading therefore has to reset the record first if old values are not to mix with
    // new ones.
    ParseBackupContract("FUTIDX", &s);
    EXPECT_STREQ(s.cMarketType, "FUTIDX");
    EXPECT_STREQ(s.cSymbol, "OPTIDX");

    // Save options: the loaded flag is set, an empty fourth field is 1.
    ParseBackupSaveOptions("", &s);
    EXPECT_EQ(s.bPeriodSet, 0);
    EXPECT_EQ(s.nPeriodMinutes, 1);
    ParseBackupSaveOptions("C:\\bkp;2;3;;file.txt;5;a;b", &s);
    EXPECT_STREQ(s.cClient, "C:\\bkp");
    EXPECT_EQ(s.nPeriodic, 2);
    EXPECT_EQ(s.bPeriodSet, 1);
    EXPECT_EQ(s.nPeriodHours, 3);
    EXPECT_EQ(s.nPeriodMinutes, 1);
    EXPECT_STREQ(s.cBookType, "file.txt");
    EXPECT_EQ(s.nAppendDate, 5);
    EXPECT_EQ(s.strFolder, "a;b");
    // An empty fourth field means 1 minute, but a written "0" stays 0. The "y" reads as 0, and the
    // missing sixth field replaces the earlier 5 with 0.
    ParseBackupSaveOptions("x;y;z;0", &s);
    EXPECT_EQ(s.nPeriodic, 0);
    EXPECT_EQ(s.nPeriodMinutes, 0);
    EXPECT_EQ(s.nAppendDate, 0);

    // Five whole numbers, two reals, the file name and two more numbers take the first ten fields;
    // what follows the tenth semicolon, "tail;more", is kept whole as the participant.
    ParseBackupTrade("1;2;3;4;5;1.5;2.25;AQZ;6;7;tail;more", &s.trade);
    EXPECT_EQ(s.trade.nCloseSell, 5);
    EXPECT_EQ(s.trade.dStartNo, 1.5);
    EXPECT_EQ(s.trade.dEndNo, 2.25);
    EXPECT_STREQ(s.trade.cFileName, "AQZ");
    EXPECT_EQ(s.trade.nOptionA, 6);
    EXPECT_EQ(s.trade.nOptionB, 7);
    EXPECT_STREQ(s.trade.cParticipant, "tail;more");
    ParseBackupTrade("9", &s.trade);  // short: the missing fields are zero
    EXPECT_EQ(s.trade.nSelected, 9);
    EXPECT_EQ(s.trade.nOpenBuy, 0);
    EXPECT_EQ(s.trade.dStartNo, 0.0);
    EXPECT_STREQ(s.trade.cFileName, "");
    ParseBackupTrade("", &s.trade);  // empty: untouched
    EXPECT_EQ(s.trade.nSelected, 9);

    // The order format has no field after the file name, so the name is the remainder and may
    // itself hold semicolons.
    ParseBackupOrder("1;0;1;0;1;10.5;nan;text;with;semicolons", &s.order);
    EXPECT_EQ(s.order.dStartNo, 10.5);
    EXPECT_EQ(s.order.dEndNo, 0.0);
    EXPECT_STREQ(s.order.cFileName, "text;with;semicolons");
    // The 400 characters are cut to 256, so an over-long stored text cannot run past the name's
    // array. The unreadable "abc" gives 0 for the end number.
    ParseBackupSpread("3;0.5;abc;" + std::string(400, 'z'), &s.spread);
    EXPECT_EQ(s.spread.nSelected, 3);
    EXPECT_EQ(s.spread.dEndNo, 0.0);
    EXPECT_EQ(std::strlen(s.spread.cFileName), 256u);
}

class UserSettingsTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        // Both configuration records get the drives, so the paths do not depend on which of the
        // two is consulted.
        for (const char* drive : {"LogDrive", "ReportDrive"}) {
            SetConfigField(gApp.m_Config[0].m_Record, *FindConfigField(drive), "C");
            SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField(drive), "C");
        }
        // User and market go in before CreateUserDataFolders, which takes no arguments and so has
        // to find them in the session.
        gApp.m_MarketSession[1].m_nUserId = 25;
        gApp.m_nMarket = 1;
        // The logon makes the user's folders before it loads these settings (the log goes there).
        ASSERT_EQ(gApp.m_Utility.CreateUserDataFolders(), 1);
        gApp.m_pMainFrame = &frame;
        ASSERT_TRUE(frame.CreateHidden());
    }
    void TearDown() override {
        // The session's pointer is cleared before the window goes, so nothing can reach a
        // destroyed frame through gApp. The base is taken down last, the reverse of SetUp.
        gApp.m_pMainFrame = nullptr;
        frame.DestroyWindow();
        SettingsFixture::TearDown();
    }
    FrameStandIn frame;
};

TEST_F(UserSettingsTest, AnEmptyStoreGivesTheDefaultsAsksAboutSelfTradePreventionAndWritesBack) {
    // The starting values differ from the expected defaults, so the checks hold only if loading
    // really writes them.
    gApp.m_bOrderConfirmation = 0;
    gApp.m_nStpDefault = 5;
    gApp.m_ClientDetail[1].a = 4;
    LoadOrderOptionSettings(1);
    EXPECT_EQ(gApp.m_bDisablePrimary, 1);
    EXPECT_EQ(gApp.m_bOrderConfirmation, 1);
    EXPECT_EQ(gApp.m_bOrderPriceFocus, 1);
    EXPECT_EQ(gApp.m_bImpVolatility, 1);
    EXPECT_EQ(gApp.m_bOptionGreeks, 1);
    EXPECT_EQ(gApp.m_bDefaultFromMW, 1);

    // The order-entry default dialog the shell opens on Yes.
    auto openDefaults = [&] { frame.SendMessage(WM_COMMAND, 32809, 0); };
    boxAnswer = IDNO;
    LoadOrderEntrySettings(1, openDefaults);
    EXPECT_EQ(gApp.m_nOrderEntryDefault[1], 0);
    EXPECT_EQ(gApp.m_ClientDetail[1].a, 0);
    EXPECT_EQ(gApp.m_ClientDetail[1].m_bOrderSlicing, 0);
    EXPECT_EQ(gApp.m_nCrossCurrency, 0);
    EXPECT_EQ(gApp.m_nStpDefault, 0);
    EXPECT_EQ(gApp.m_strProPan, "");
    const auto boxes = platform::MessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Self Trade Prevention Option is set to 'Cancel Passive Order' by default. \nDo you want to change it?");
    EXPECT_EQ(boxes[0].caption, "Self Trade Prevention Option");
    EXPECT_EQ(frame.commands, 0);
    // The default is stored even when the answer is No. That is what keeps the question from
    // coming back at the next load.
    EXPECT_EQ(StoredValue(UserKey(1, 25), "STP Default Value"), "0");
    EXPECT_EQ(StoredValue(UserKey(1, 25), "PRO PAN Value"), "");

    // A stored option asks nothing; "Yes" runs the order-entry default command, and an option it
    // chose is kept.
    platform::ClearMessageBoxRecords();
    LoadOrderEntrySettings(1, openDefaults);
    EXPECT_TRUE(platform::MessageBoxRecords().empty());
    // Without the dialog the box only says the default.
    Store(1, 25, "STP Default Value", "");
    LoadOrderEntrySettings(1);
    ASSERT_EQ(platform::MessageBoxRecords().size(), 1u);
    EXPECT_EQ(platform::MessageBoxRecords()[0].text, "Self Trade Prevention Option is set to 'Cancel Passive Order' by default.");
    // The low four bits of a box type hold its button set; masking keeps an icon flag from
    // disturbing the comparison.
    EXPECT_EQ(platform::MessageBoxRecords()[0].type & 0xF, static_cast<UINT>(MB_OK));
    EXPECT_EQ(frame.commands, 0);
    Store(1, 25, "STP Default Value", "");
    boxAnswer = IDYES;
    frame.stpChosen = 1;
    LoadOrderEntrySettings(1, openDefaults);
    EXPECT_EQ(frame.commands, 1);
    // The loader must set the default before it runs the callback; set afterwards, it would wipe
    // out the 1 chosen there. The store still holds "0", since the loader does not write the
    // choice itself.
    EXPECT_EQ(gApp.m_nStpDefault, 1);
    EXPECT_EQ(StoredValue(UserKey(1, 25), "STP Default Value"), "0");
}

TEST_F(UserSettingsTest, StoredValuesAreReadAndAnUnknownFlagTextKeepsTheSetting) {
    Store(1, 25, "OrderConfirmation", "maybe");
    Store(1, 25, "OrderPriceFocus", "0");
    Store(1, 25, "DisablePrimary", "0");
    Store(1, 25, "DefaultFromMW", "2");
    // "maybe" is neither 0 nor 1, so this 0 has to survive the load. A default of 1 would show
    // that the text was treated as empty.
    gApp.m_bOrderConfirmation = 0;
    LoadOrderOptionSettings(1);
    EXPECT_EQ(gApp.m_bOrderConfirmation, 0);
    EXPECT_EQ(gApp.m_bOrderPriceFocus, 0);
    EXPECT_EQ(gApp.m_bDisablePrimary, 0);
    EXPECT_EQ(gApp.m_bDefaultFromMW, 2);

    // "0;0" turns both settings off. Cross currency and COL are stored below all the same, and
    // given non-zero session values, so that clearing can be told from reading.
    Store(1, 25, "Order Entry Default", "0;0");
    Store(1, 25, "Client Detail", "3;ACC1;2;1;PAN9");
    Store(1, 25, "User Level Order Slicing Value", "1");
    Store(1, 25, "STP Default Value", "1");
    Store(1, 25, "PRO PAN Value", "ABCDE1234F");
    Store(1, 25, "Cross Currency Value", "1:UVXKRL");
    Store(1, 25, "COL Default Value", "7");
    gApp.m_nColDefault = 3;
    gApp.m_nCrossCurrency = 1;
    LoadOrderEntrySettings(1);
    EXPECT_EQ(gApp.m_nOrderEntryDefault[1], 0);
    EXPECT_EQ(gApp.m_nOrderEntryDefault2[1], 0);
    EXPECT_STREQ(gApp.m_ClientDetail[1].t1, "ACC1");
    EXPECT_EQ(gApp.m_ClientDetail[1].m_bOrderSlicing, 1);
    EXPECT_EQ(gApp.m_nStpDefault, 1);
    EXPECT_EQ(gApp.m_strProPan, "ABCDE1234F");
    // Defaults off: the order defaults, cross currency and COL are cleared, not read.
    EXPECT_EQ(gApp.m_nCrossCurrency, 0);
    EXPECT_EQ(gApp.m_nColDefault, 0);
    EXPECT_EQ(gApp.m_OrderDefaults[1].iValues[0], 0);
    EXPECT_TRUE(platform::MessageBoxRecords().empty());

    // Defaults on: cross currency and COL are read (there is no order-defaults record).
    Store(1, 25, "Order Entry Default", "1");
    LoadOrderEntrySettings(1);
    EXPECT_EQ(gApp.m_nOrderEntryDefault[1], 1);
    EXPECT_EQ(gApp.m_nCrossCurrency, 1);
    EXPECT_EQ(gApp.m_strCrossCurrency, "UVXKRL");
    EXPECT_EQ(gApp.m_nColDefault, 7);
}

TEST_F(UserSettingsTest, OnlineBackupOptionsAreResetAtEveryLogonThenRead) {
    Store(1, 25, "OnlBkpCategory", "3");
    Store(1, 25, "OnlBkpSpread", "2;1.5;2.5;ALL");
    LoadBackupSettings(1);
    EXPECT_EQ(gApp.m_BackupSettings.nCategory, 3);
    EXPECT_EQ(gApp.m_BackupSettings.spread.nSelected, 2);
    EXPECT_STREQ(gApp.m_BackupSettings.spread.cFileName, "ALL");
    EXPECT_EQ(gApp.m_BackupSettings.nPeriodMinutes, 1);
    // ParseBackupTrade on its own leaves its record alone on an empty text. Without a reset before
    // reading, that rule could carry one logon's options into the next; here 3, 2 and "ALL" all
    // have to vanish.
    Store(1, 25, "OnlBkpCategory", "");
    Store(1, 25, "OnlBkpSpread", "");
    LoadBackupSettings(1);
    EXPECT_EQ(gApp.m_BackupSettings.nCategory, 0);
    EXPECT_EQ(gApp.m_BackupSettings.spread.nSelected, 0);
    EXPECT_STREQ(gApp.m_BackupSettings.spread.cFileName, "");
}

TEST_F(UserSettingsTest, OnlineBackupOptionsAreWrittenInTheirFormatsAndReadBackWhole) {
    ONLINE_BACKUP_OPTIONS o;
    std::strcpy(o.cMarketType, "NORMAL");
    std::strcpy(o.cInstrument, "OPTIDX");
    std::strcpy(o.cSymbol, "NORVIK");
    std::strcpy(o.cSeries, "XX");
    std::strcpy(o.cExpiryDate, "28DEC2026");
    std::strcpy(o.cStrikePrice, "2.3");
    std::strcpy(o.cOptionType, "CE");
    std::strcpy(o.cClient, "All Clients");  // 11 characters: the whole text
    o.nPeriodic = 1;
    o.nPeriodHours = 2;
    o.nPeriodMinutes = 15;
    std::strcpy(o.cBookType, "Special Terms");
    o.nAppendDate = 1;
    o.strFolder = "D:\\Back;up";  // the last field may hold ';'
    o.nCategory = 1;
    // The initializer follows the struct, where the two options stand before the name arrays. The
    // stored text puts the file name before the options instead, as the expected "TRADES.TXT;1;1"
    // shows.
    o.trade = {1, 1, 0, 1, 0, 12.0, 0.0, 1, 1, {}, {}};
    std::strcpy(o.trade.cFileName, "TRADES.TXT");
    std::strcpy(o.trade.cParticipant, "PARTICIPANT1");
    // Sixteen-digit order numbers stay below 2^53, so a double holds them exactly. Six decimals in
    // the text keep each digit; a shorter number format would merge the two.
    o.order = {1, 0, 1, 0, 1, 1000000000000001.0, 1000000000000009.0, 0, 0, {}, {}};
    std::strcpy(o.order.cFileName, "ORDERCO.TXT");
    o.spread.nSelected = 0;
    std::strcpy(o.spread.cFileName, "SPREADCO.TXT");
    SaveBackupSettings(o, 1);

    const struct {
        const char* name;
        const char* text;
    } values[] = {
        {"OnlBkpCategory", "1"},
        {"OnlBkpTrade", "1;1;0;1;0;12.000000;0.000000;TRADES.TXT;1;1;PARTICIPANT1"},
        {"OnlBkpOrder", "1;0;1;0;1;1000000000000001.000000;1000000000000009.000000;ORDERCO.TXT"},
        {"OnlBkpSpread", "0;0.000000;0.000000;SPREADCO.TXT"},
        {"OnlBkpContract", "NORMAL;OPTIDX;NORVIK;XX;28DEC2026;2.3;CE"},
        {"OnlBkpSaveOptions", "All Clients;1;2;15;Special Terms;1;D:\\Back;up"},
    };
    for (const auto& v : values) EXPECT_EQ(StoredValue(UserKey(1, 25), v.name), v.text) << v.name;

    // The session copy is emptied first, so whatever matches below came out of the store.
    gApp.m_BackupSettings = ONLINE_BACKUP_OPTIONS{};
    LoadBackupSettings(1);
    const ONLINE_BACKUP_OPTIONS& r = gApp.m_BackupSettings;
    // Comparing the formatted texts leaves out bytes behind each string's terminator, which may
    // differ. The category and the loaded flag are not part of these texts and are checked
    // separately.
    EXPECT_EQ(FormatBackupContract(r), FormatBackupContract(o));
    EXPECT_EQ(FormatBackupSaveOptions(r), FormatBackupSaveOptions(o));
    EXPECT_EQ(FormatBackupTrade(r.trade), FormatBackupTrade(o.trade));
    EXPECT_EQ(FormatBackupOrder(r.order), FormatBackupOrder(o.order));
    EXPECT_EQ(FormatBackupSpread(r.spread), FormatBackupSpread(o.spread));
    EXPECT_EQ(r.nCategory, 1);
    EXPECT_EQ(r.bPeriodSet, 1);
    EXPECT_EQ(r.order.dStartNo, 1000000000000001.0);
    EXPECT_STREQ(r.cClient, "All Clients");
    EXPECT_STREQ(r.cBookType, "Special Terms");
}

TEST_F(UserSettingsTest, MppValueAndPriceDifferenceFile) {
    const fs::path mpp = Local(CUtility::GetPath(1, 3) + "\\MPP25.dat");
    // 9.0 is a stale value: a missing file must reset it to 0, not leave it.
    gApp.m_dMppValue[1] = 9.0;
    LoadMppValue();
    EXPECT_EQ(gApp.m_dMppValue[1], 0.0);  // no file
    WriteFile(mpp, "12.75\nignored\n");
    LoadMppValue();
    EXPECT_EQ(gApp.m_dMppValue[1], 12.75);
    WriteFile(mpp, "\n3.5\n");
    LoadMppValue();
    EXPECT_EQ(gApp.m_dMppValue[1], 0.0);  // an empty first line
    // The last line needs no line end, and 99.99 is still accepted, while 100 is refused below.
    WriteFile(mpp, "99.99");
    LoadMppValue();
    EXPECT_EQ(gApp.m_dMppValue[1], 99.99);
    // Nothing a dealer could set: read as no value.
    for (const char* text : {"garbage", "1e300", "-1e300", "100", "-0.5", "nan", "inf"}) {
        // The stale 9.0 is put back for each text, so every 0 comes from that text's own load.
        gApp.m_dMppValue[1] = 9.0;
        WriteFile(mpp, text);
        LoadMppValue();
        EXPECT_EQ(gApp.m_dMppValue[1], 0.0) << text;
    }

    const fs::path source = Local(platform::WindowsDirectory() + "\\Pricediff25CO.dat");
    const fs::path copy = Local(CUtility::GetPath(1, 7) + "\\Pricediff25.dat");
    // No source: the user's copy stays as it was.
    WriteFile(copy, std::string(48, 'o'));
    // The result tells three cases apart: 0 for no source, -1 for a source that is too short and 1
    // for a finished copy.
    EXPECT_EQ(CopyPriceDiffFile(), 0);
    EXPECT_EQ(ReadFile(copy), std::string(48, 'o'));
    // A short source is refused and changes nothing either.
    WriteFile(source, "short");
    EXPECT_EQ(CopyPriceDiffFile(), -1);
    EXPECT_EQ(ReadFile(copy), std::string(48, 'o'));
    // A whole source: its first 48 bytes replace the copy; the source stays.
    std::string bytes(60, '\0');
    // Byte i holds the value i, so a shifted copy would differ. The run includes 0, 10 and 13,
    // which text handling could stop at or change. Of the 60 bytes the last 12 must be dropped.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
    WriteFile(source, bytes);
    EXPECT_EQ(CopyPriceDiffFile(), 1);
    EXPECT_EQ(ReadFile(copy), bytes.substr(0, 48));
    EXPECT_TRUE(fs::exists(source));
}
