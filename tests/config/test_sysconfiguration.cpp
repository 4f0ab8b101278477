// "System Configuration" reached as the dealer reaches it: the first start of the terminal, Ctrl+Space
// over stored configurations, keys and clicks into the general page, and the settings file read
// back afterwards.
#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>
#include <fstream>

#include "logon/logonwnd.h"
#include "orders/othosthelperfo.h"
#include "testhost/terminalsettings.h"
#include "testhost/testhost.h"
#include "tests/config/sysconfig_fixture.h"
#include "tests/logon/logon_fixture.h"

using namespace resources;
using namespace sysconfigtest;

namespace {

class SysConfigStart : public StartupSheetFixture {};

constexpr const char* kSaved = "Settings Saved.\nPlease Restart the Application";

// The first start: the defaults are written, the sheet has its two pages, the typed configuration
// is saved under its name and the start-up ends; the next start-up uses it and a dealer logs on.
TEST_F(SysConfigStart, TheFirstStartSavesWhatIsTypedAndTheNextStartLogsOnWithIt) {
    testhost::CTestHost host;
    testhost::HostOptions options;
    options.broadcastPort = testhost::FreeUdpPort();
    ASSERT_TRUE(host.Start(options)) << host.Error();
    host.SetMarket(SmallHostMarket());
    const std::string port = std::to_string(host.Port());
    const std::string group = std::to_string(options.broadcastPort);

    bool started = true;
    const bool looked = modaltest::WithModalDialog<CSysConfiguration>([&] { started = Start(); },
                                                                      [&](CSysConfiguration& sheet) {
        SheetHand h(sheet);
        EXPECT_EQ(sheet.GetPageCount(), 2);
        EXPECT_EQ(gApp.m_bFirstStart, 1);
        EXPECT_EQ(h.Text(IDOK), "Ok");
        // One drive: the lists select it.
        EXPECT_EQ(h.Text(IDC_GC_LOG_DRIVE), "[-c-]");
        EXPECT_EQ(h.Text(IDC_GC_INT_ADDRESS_LABEL), "IP Address");
        EXPECT_EQ(h.Text(IDC_GC_CO_ADDRESS_LABEL), "Multicast");
        h.Type(IDC_GC_NAME, "ALPHA");
        h.Tab();
        h.Type(IDC_GC_IP_ADDRESS, "127.0.0.1");
        h.Type(IDC_GC_SERVER, "SERVERNAMEOF16CH");
        h.Type(IDC_GC_INT_ADDRESS, "127.0.0.1");
        h.Type(IDC_GC_INT_CALL_DATA, port);
        h.Type(IDC_GC_CO_ADDRESS, "127.0.0.1");
        h.Type(IDC_GC_CO_CALL_DATA, group);
        EXPECT_EQ(h.Text(IDC_GC_NAME), "ALPHA");
        // A look at the user page, which has no market to save into yet, and back.
        for (int page : {1, 0}) {
            dealerkeys::Press(h.Window(), Qt::Key_Tab, Qt::ControlModifier);
            platform::PumpMessages();
            EXPECT_EQ(sheet.GetActiveIndex(), page);
        }
        h.Press(IDOK);
    });
    ASSERT_TRUE(looked);
    EXPECT_FALSE(started);
    // Only the saved configuration's notice: the user page's nothing-to-save is no "Invalid Data".
    EXPECT_EQ(Boxes(), std::vector<std::string>{kSaved});

    const std::string alpha = ConfigKey("ALPHA");
    EXPECT_EQ(StoredNow(kRegistryBaseKey, "DefaultMarket"), "CO");
    EXPECT_EQ(StoredNow(kApplicationSettingsKey, "CODefault"), "ALPHA");
    const std::pair<const char*, std::string> expected[] = {
        {"Market", "CO"},
        {"KeyBoard", "IBM PS/2"},
        {"LogDrive", "c"},
        {"ReportDrive", "c"},
        {"LocalIPAddress", "127.0.0.1"},
        {"EiconServerName", "SERVERNAMEOF16C"},
        {"InteractiveProtocol", "TCP"},
        {"Interactive IP Address", "127.0.0.1"},
        {"Interactive TCP Port", port},
        {"SecondaryMarketProtocol", "UDP"},
        {"SecondaryMarketAddressUDP", "127.0.0.1"},
        {"SecondaryMarketCallDataUDP", group},
        // The pair of the protocol not chosen is not written.
        {"SecondaryMarketAddressX25", "<missing>"},
        {"SecondaryMarketCallDataX25", "<missing>"},
        {"PrimaryMarketProtocol", "X25"},
        {"PrimaryMarketAddressUDP", "<missing>"},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(StoredNow(alpha, name), value) << name;
    app.reset();
    statics.reset();
    platform::ClearMessageBoxRecords();

    // The next start-up: the template user gets its defaults, the channels connect to the host and
    // the logon window takes the dealer's logon.
    ASSERT_EQ(testhost::WriteTerminalDatabases(), 1);
    platform::ResetRegistryForTests();
    ASSERT_TRUE(Start(InstallSessionHooks));
    const std::string templ = std::string(kUserSettingsKey) + "\\CO\\0";
    EXPECT_EQ(StoredNow(templ, "Menu"), "1");
    EXPECT_EQ(StoredNow(templ, "BstRptPrint"), "0");
    CLogon* logon = TypeDealerLogon();
    ASSERT_NE(logon, nullptr);
    const bool active = PumpUntil([] { return gApp.m_bLoggedOn != 0; });
    std::string codes;
    for (const auto& f : host.Received()) codes += std::to_string(f.Code()) + " ";
    EXPECT_TRUE(active) << logon->GetStatusText() << " host got: " << codes;
    gApp.CloseIndividualDatabaseAllThreads(1);
    gApp.CloseCommonDatabaseAllThreads();
    app->GetMainFrame()->DestroyWindow();
    host.Stop();
    DeleteOTHostHelperFO();
    InstallOTHostHelperMaker(nullptr);
}

TEST_F(SysConfigStart, CancelAtTheFirstStartWritesNothingAndEnds) {
    bool started = true;
    ASSERT_TRUE(modaltest::WithModalDialog<CSysConfiguration>([&] { started = Start(); }, [&](CSysConfiguration& sheet) {
        SheetHand h(sheet);
        h.Type(IDC_GC_NAME, "ALPHA");
        h.Tab();
        h.Press(IDCANCEL);
    }));
    EXPECT_FALSE(started);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(StoredNow(kApplicationSettingsKey, "CODefault"), "");
    EXPECT_EQ(StoredNow(ConfigKey("ALPHA"), "Market"), "<no key>");
    EXPECT_EQ(gApp.m_bFirstStart, 0);
}

// The general page over two stored configurations, opened by Ctrl+Space before logon.
class GeneralPage : public StartupSheetFixture {
protected:
    void SetUp() override {
        StartupSheetFixture::SetUp();
        MakeDrives("D");
        StoreDefaults("ALPHA");
        StoreConfiguration("ALPHA", {{"LocalIPAddress", "0.0.0.0"},
                                     {"LogDrive", "c"},
                                     {"ReportDrive", "c"},
                                     {"EiconServerName", "XOTONE"},
                                     {"InteractiveProtocol", "TCP"},
                                     {"Interactive IP Address", "10.1.1.1"},
                                     {"Interactive TCP Port", "9001"},
                                     {"SecondaryMarketProtocol", "UDP"},
                                     {"SecondaryMarketAddressUDP", "239.1.1.1"},
                                     {"SecondaryMarketCallDataUDP", "9100"},
                                     {"SecondaryMarketAddressX25", "2200"},
                                     {"SecondaryMarketCallDataX25", "BCAST_01"}});
        StoreConfiguration("BETA", {{"LocalIPAddress", "10.2.2.2"},
                                    {"LogDrive", "d"},
                                    {"InteractiveProtocol", "X25"},
                                    {"InteractiveAddress", "1100"},
                                    {"InteractiveCallData", "INT_01"},
                                    {"SecondaryMarketProtocol", "X25"},
                                    {"SecondaryMarketAddressX25", "2201"},
                                    {"SecondaryMarketCallDataX25", "BCAST_02"}});
        // The adapter's servers: one has no name.
        CRegistry(HKEY_CURRENT_USER, "SOFTWARE\\Eicon\\Common\\Comms\\Eclan\\ServersList\\S1", "", TRUE)
            .WriteString("ServerName", "XOTTWO");
        CRegistry(HKEY_CURRENT_USER, "SOFTWARE\\Eicon\\Common\\Comms\\Eclan\\ServersList\\S2", "", TRUE);
    }
};

TEST_F(GeneralPage, ChoosingTypingAndSwitchingShowTheStoredValues) {
    ASSERT_TRUE(Start());
    struct Case {
        const char* name;
        std::function<void(SheetHand&)> act;
        std::vector<std::pair<int, std::string>> shown;
    };
    const std::vector<Case> cases = {
        {"the opening shows the default configuration",
         [](SheetHand&) {},
         {{IDC_GC_NAME, "ALPHA"},
          {IDC_GC_INT_ADDRESS, "10.1.1.1"},
          {IDC_GC_INT_CALL_DATA, "9001"},
          {IDC_GC_CO_ADDRESS, "239.1.1.1"},
          {IDC_GC_LOG_DRIVE, "[-c-]"},
          {IDC_GC_SERVER, "XOTONE"}}},
        {"choosing a configuration loads it",
         [](SheetHand& h) { h.Choose(IDC_GC_NAME, "BETA"); },
         {{IDC_GC_NAME, "BETA"},
          {IDC_GC_INT_PROTOCOL, "X25"},
          {IDC_GC_INT_ADDRESS_LABEL, "Address"},
          {IDC_GC_INT_ADDRESS, "1100"},
          {IDC_GC_INT_CALL_DATA, "INT_01"},
          {IDC_GC_CO_ADDRESS, "2201"},
          {IDC_GC_LOG_DRIVE, "[-d-]"},
          {IDC_GC_IP_ADDRESS, "10.2.2.2"}}},
        {"typing an existing name and leaving the box loads it",
         [](SheetHand& h) {
             h.Type(IDC_GC_NAME, "ALPHA");
             h.Tab();
         },
         {{IDC_GC_NAME, "ALPHA"}, {IDC_GC_INT_ADDRESS, "10.1.1.1"}, {IDC_GC_CO_ADDRESS_LABEL, "Multicast"}}},
        {"switching the CO stream to X25 relabels and shows the stored X.25 values",
         [](SheetHand& h) { h.Arrow(IDC_GC_CO_PROTOCOL, Qt::Key_Up); },
         {{IDC_GC_CO_PROTOCOL, "X25"},
          {IDC_GC_CO_ADDRESS_LABEL, "Address"},
          {IDC_GC_CO_CALL_DATA_LABEL, "Call Data"},
          {IDC_GC_CO_ADDRESS, "2200"},
          {IDC_GC_CO_CALL_DATA, "BCAST_01"}}},
        {"a new name empties the boxes and resets the lists, keeping the name",
         [](SheetHand& h) {
             h.Type(IDC_GC_NAME, "GAMMA");
             h.Tab();
         },
         {{IDC_GC_NAME, "GAMMA"},
          {IDC_GC_INT_PROTOCOL, "TCP"},
          {IDC_GC_INT_ADDRESS, ""},
          {IDC_GC_CO_PROTOCOL, "UDP"},
          {IDC_GC_CO_ADDRESS_LABEL, "Multicast"},
          {IDC_GC_CO_ADDRESS, ""},
          {IDC_GC_SERVER, ""},
          // The drives C and D: the second is selected.
          {IDC_GC_LOG_DRIVE, "[-d-]"},
          {IDC_GC_REPORT_DRIVE, "[-d-]"}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(WithSheetByKey([&](SheetHand& h, CSysConfiguration& sheet) {
            EXPECT_EQ(sheet.GetActiveIndex(), 0);
            // ALPHA's stored "0.0.0.0" shows as an empty address.
            auto* ip = dynamic_cast<CIPAddressCtrl*>(h.Control(IDC_GC_IP_ADDRESS));
            ASSERT_NE(ip, nullptr);
            EXPECT_TRUE(ip->IsBlank());
            k.act(h);
            for (const auto& [id, text] : k.shown) EXPECT_EQ(h.Text(id), text) << id;
            h.Press(IDCANCEL);
        }));
    }
    ASSERT_TRUE(WithSheetByKey([&](SheetHand& h, CSysConfiguration&) {
        EXPECT_EQ(h.Entries(IDC_GC_NAME), (std::vector<std::string>{"ALPHA", "BETA"}));
        EXPECT_EQ(h.Entries(IDC_GC_LOG_DRIVE), (std::vector<std::string>{"[-c-]", "[-d-]"}));
        // The server list: every sub key, the one without a name as an empty entry.
        EXPECT_EQ(h.Entries(IDC_GC_SERVER), (std::vector<std::string>{"", "XOTONE", "XOTTWO"}));
        EXPECT_FALSE(h.Control(IDC_GC_CM_PROTOCOL)->IsWindowVisible());
        h.Press(IDCANCEL);
    }));
    // Nothing was saved by looking.
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(StoredNow(kApplicationSettingsKey, "CODefault"), "ALPHA");
}

// Saving over a stored configuration: the saved configuration becomes the default and the terminal
// ends; a name the store cannot take as a key, or a store that cannot be written, keeps the one
// sheet open with its message.
TEST_F(GeneralPage, SavingEndsTheTerminalAndRefusalsKeepTheSheet) {
    ASSERT_TRUE(Start());
    const std::filesystem::path blocker = platform::RegistryFile().string() + ".tmp";
    bool looked = false;
    EXPECT_TRUE(EndsTheApplication([&] { looked = WithSheetByKey([&](SheetHand& h, CSysConfiguration& sheet) {
        for (const char* bad : {"", "A\\B"}) {
            SCOPED_TRACE(bad);
            platform::ClearMessageBoxRecords();
            h.Type(IDC_GC_NAME, bad);
            h.Press(IDOK);
            EXPECT_EQ(Boxes(), std::vector<std::string>{"Invalid Data"});
            EXPECT_TRUE(sheet.GetSafeWidget()->isVisible());
            EXPECT_EQ(gApp.m_pConfigSheet, &sheet);
        }
        // A settings file that cannot be replaced.
        platform::ClearMessageBoxRecords();
        std::filesystem::create_directory(blocker);
        h.Type(IDC_GC_NAME, "DELTA");
        h.Type(IDC_GC_INT_ADDRESS, "10.4.4.4");
        h.Press(IDOK);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Settings could not be saved."});
        EXPECT_TRUE(sheet.GetSafeWidget()->isVisible());
        std::filesystem::remove(blocker);
        platform::ClearMessageBoxRecords();
        h.Press(IDOK);
    }); }));
    EXPECT_TRUE(looked);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kSaved});
    EXPECT_EQ(StoredNow(kApplicationSettingsKey, "CODefault"), "DELTA");
    EXPECT_EQ(StoredNow(ConfigKey("DELTA"), "Interactive IP Address"), "10.4.4.4");
    EXPECT_EQ(StoredNow(ConfigKey("A"), "Market"), "<no key>");
}

}  // namespace
