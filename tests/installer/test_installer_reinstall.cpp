// Nothing the dealer keeps is lost across a reinstall. Dealer 25 logs on through the logon window
// against the test host, keeps his records and trades; his session ends, the installer's Install
// is clicked again over the terminal's drive, and the next logon finds the records rebuilt from
// the installer's backup, numbers its requests above every earlier one and downloads the day's
// orders and trades again. Once in a running session, and once from the first installation on:
// the installed terminal's first start, its configuration sheet, its starts and its end.
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/wire.h"
#include "installer/installerdlg.h"
#include "installer/installerresources.h"
#include "ldb/catalogue.h"
#include "ldb/fieldtext.h"
#include "wire/orderrequest.h"
#include "platform/resource.h"
#include "testhost/orderbook.h"
#include "tests/common/dialog_clicks.h"
#include "tests/common/dialog_fields.h"
#include "tests/common/modal_dialog.h"
#include "tests/installer/installer_test_files.h"
#include "tests/config/sysconfig_fixture.h"
#include "tests/orders/trading_app_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace installer;
using ldbtext::SetField;
using orderstest::RowsOfFill;
using ldbtext::Text;
using testhost::Bytes;

constexpr int16_t kCo = 1;

// The package as scripts/package lays it out: the terminal, and beside it the empty databases
// an installation leaves (made in scratch first).
void MakeTerminalPackage(const fs::path& package, const fs::path& scratch) {
    ASSERT_EQ(ldb::CreateDatabaseFiles(scratch / "ComRiziDOZA", "ComRiziDOZA"), 0);
    ASSERT_EQ(ldb::CreateDatabaseFiles(scratch / "INITIAL", "IdvRiziDOZA"), 0);
    std::map<std::string, std::string> files = {{kSetupProgram, "setup program"}, {"RiziDOZA-KWL/ZORT-CO.exe", "terminal"}};
    for (const auto& e : fs::recursive_directory_iterator(scratch))
        if (e.is_regular_file())
            files["RiziDOZA-KWL/" + fs::relative(e.path(), scratch).generic_string()] = installertest::Read(e.path());
    fs::remove_all(scratch);
    installertest::MakePackage(package, files);
}

// The installer opened in the package's folder, with its own resources and its boxes answered,
// drive C (the terminal's) chosen and Install clicked; the boxes it showed. The terminal's
// resources are back afterwards; the caller answers its own boxes again.
std::vector<std::string> ClickInstall(const fs::path& package, const fs::path& profileHome) {
    const platform::IResourceSource* terminal = platform::ResourceSource();
    installer::InstallResources();
    platform::ClearMessageBoxRecords();
    platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
    const fs::path cwd = fs::current_path();
    fs::current_path(package);
    {
        installertest::ProfileEnv profile(profileHome);
        CInstallerDlg dlg("");
        EXPECT_TRUE(modaltest::WithModalDialog<CInstallerDlg>([&] { dlg.DoModal(); }, [](CInstallerDlg& d) {
            dialogfields::Choose(d, IDC_DRIVE_LIST, "[-C-]");
            dialogtest::Click(&d, IDC_INSTALL);
        }));
    }
    fs::current_path(cwd);
    std::vector<std::string> boxes;
    for (const auto& r : platform::MessageBoxRecords()) boxes.push_back(r.text);
    platform::SetResourceSource(terminal);
    return boxes;
}

fs::path LocalPath(const std::string& windowsPath) { return fs::path(CUtility::ToLocalPath(windowsPath)); }

// The dealer's records: a client, his order-entry defaults, a portfolio and a short descriptor of
// the future, and the transaction costs of its instrument.
void KeepDealerRecords(const ldb_security_info& future) {
    ldb_client_info client{};
    SetField(client.cAccountNumber, "KEPT01");
    SetField(client.cName, "KEPT CLIENT");
    SetField(client.cMemberId, "M0001");
    SetField(client.cPAN, "ABCDE1234F");
    ASSERT_EQ(gApp.m_pDB->AddClient(client), 0);
    ORDER_DEFAULTS defaults{};
    SetField(defaults.rec.cText3, "KEPT01");
    defaults.rec.iValues[1] = 7;
    defaults.iMarket = kCo;
    ASSERT_EQ(gApp.m_pDB->WriteOrderDefaults(defaults), LDB_OK);
    ldb_portf_info entry{};
    SetField(entry.cPortfolioName, "KEEPERS");
    entry.cKind = 'U';
    entry.lToken = future.lToken;
    ASSERT_EQ(gApp.m_pDB->ReplaceUserPortfolio("KEEPERS", {entry}, kCo), LDB_OK);
    ldb_shortdescriptor_info descriptor{};
    descriptor.lToken = future.lToken;
    SetField(descriptor.cDescriptor, "MYFUTURE");
    ASSERT_EQ(gApp.m_pDB->RestoreShortDescriptors({descriptor}, kCo), 0);
    ldb_transaction_cost_inst cost{};
    SetField(cost.cInstrumentName, Text(future.cInstrumentName));
    cost.Costs[0] = 42;
    ASSERT_EQ(gApp.m_pDB->AddTransactionCostToDB(&cost, kCo), 0);
}

// The records KeepDealerRecords stored, read back.
void ExpectDealerRecords(const ldb_security_info& future) {
    std::vector<ldb_client_info> clients;
    gApp.m_pDB->ReadAllClientInfo(clients);
    EXPECT_TRUE(std::any_of(clients.begin(), clients.end(),
                            [](const ldb_client_info& c) { return Text(c.cAccountNumber) == "KEPT01"; }));
    ORDER_DEFAULTS readDefaults{};
    ASSERT_EQ(gApp.m_pDB->GetOrderDefaults(&readDefaults, kCo), LDB_OK);
    EXPECT_EQ(Text(readDefaults.rec.cText3), "KEPT01");
    EXPECT_EQ(readDefaults.rec.iValues[1], 7);
    LdbPortfolioList portfolio;
    gApp.m_pDB->ReadMultiplePortf("KEEPERS", portfolio, kCo);
    ASSERT_EQ(portfolio.size(), 1u);
    EXPECT_EQ(portfolio[0]->lToken, future.lToken);
    std::vector<SHORT_DESCRIPTOR_ENTRY> descriptors;
    gApp.m_pDB->GetAllShortDescriptors(descriptors, kCo);
    EXPECT_TRUE(std::any_of(descriptors.begin(), descriptors.end(), [&](const SHORT_DESCRIPTOR_ENTRY& d) {
        return d.lToken == future.lToken && Text(d.cText) == "MYFUTURE";
    }));
    ldb_transaction_cost_inst readCost{};
    SetField(readCost.cInstrumentName, Text(future.cInstrumentName));
    ASSERT_EQ(gApp.m_pDB->ReadTransactionCostFromDB(&readCost, kCo), LDB_OK);
    EXPECT_EQ(readCost.Costs[0], 42);
}

// The request numbers of the dealer's new orders the host received.
std::vector<int32_t> SentNumbers(const testhost::CTestHost& host) {
    std::vector<int32_t> out;
    for (const testhost::ReceivedFrame& f : host.Received())
        if (f.Code() == 2000) out.push_back(static_cast<int32_t>(ReadBE32(f.body.data() + orderreq::kSequence)));
    return out;
}

// What a reinstall over drive C leaves before the next logon: the dealer's backup, and the
// package's database folder in place of the old one.
void ExpectReinstalledDrive() {
    EXPECT_TRUE(fs::exists(LocalPath("C:\\BackUpCODB-KWL\\CD\\User25\\User25.dbd")));
    EXPECT_FALSE(fs::exists(LocalPath("C:\\RIZIDOZA-KWL\\CD")));
    EXPECT_EQ(installertest::Read(LocalPath("C:\\RIZIDOZA-KWL\\ZORT-CO.exe")), "terminal");
}

class InstallerReinstall : public orderstest::TradingAppFixture {
protected:
    // The package the installer installs from lies in a folder of its own.
    void SetUp() override {
        TradingAppFixture::SetUp();
        if (HasFatalFailure()) return;
        std::string made = (fs::temp_directory_path() / "zortco-pkg-XXXXXX").string();
        ASSERT_NE(::mkdtemp(made.data()), nullptr);
        package = made;
        ASSERT_NO_FATAL_FAILURE(MakeTerminalPackage(package, home.path() / "empty-databases"));
    }
    void TearDown() override {
        TradingAppFixture::TearDown();
        std::error_code ec;
        fs::remove_all(package, ec);
    }

    std::vector<std::string> Reinstall() {
        const std::vector<std::string> boxes = ClickInstall(package, home.path() / "profile");
        platform::SetMessageBoxHook([this](const platform::MessageBoxRecord&) { return boxAnswer; });
        return boxes;
    }

    fs::path package;
};

TEST_F(InstallerReinstall, NothingTheDealerKeepsIsLostAcrossAReinstall) {
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    future = AFuture();
    ASSERT_GT(future.lToken, 0);

    ASSERT_NO_FATAL_FAILURE(KeepDealerRecords(future));

    RestSell(25);
    const Bytes trade = Buy(25);
    const int32_t fill = Fill(trade);
    ASSERT_FALSE(RowsOfFill(fill).empty());
    const std::vector<int32_t> before = SentNumbers(host);
    ASSERT_FALSE(before.empty());

    // The session ends, and the installation runs again over the terminal's drive.
    SignOff();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Reinstall(), std::vector<std::string>{"Installation Done!"});
    ExpectReinstalledDrive();

    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(PumpUntil([] { return gApp.m_MarketSession[1].m_bDownloadComplete.Load() != 0; }));
    EXPECT_EQ(gApp.m_bUserDbRestored, 1);
    EXPECT_FALSE(fs::exists(Local("C:\\BackUpCODB-KWL\\CD\\User25"))) << "the backup is taken in once";

    ExpectDealerRecords(future);

    // The day's trade came back through the logon's download, and the next request is numbered
    // above every one sent before the reinstall.
    EXPECT_TRUE(PumpUntil([&] { return !RowsOfFill(fill).empty(); })) << "the day's trade was not downloaded";
    host.ClearReceived();
    RestSell(25);
    Buy(25);
    const std::vector<int32_t> after = SentNumbers(host);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_GT(after[0], *std::max_element(before.begin(), before.end()));
}

// The terminal's whole start-up in this process, on a drive the installer installed, against the
// test host.
class InstalledTerminal : public sysconfigtest::StartupSheetFixture {
protected:
    void SetUp() override {
        StartupSheetFixture::SetUp();
        options.broadcastPort = testhost::FreeUdpPort();
        ASSERT_TRUE(host.Start(options)) << host.Error();
        market = sysconfigtest::SmallHostMarket();
        orderstest::ShapeForTrading(market);
        host.SetMarket(market);
        std::string made = (fs::temp_directory_path() / "zortco-pkg-XXXXXX").string();
        ASSERT_NE(::mkdtemp(made.data()), nullptr);
        package = made;
        ASSERT_NO_FATAL_FAILURE(MakeTerminalPackage(package, home.path() / "empty-databases"));
    }
    void TearDown() override {
        if (app) EndTerminal();
        StartupSheetFixture::TearDown();
        host.Stop();
        std::error_code ec;
        fs::remove_all(package, ec);
    }
    std::vector<std::string> Install() {
        const std::vector<std::string> boxes = ClickInstall(package, home.path() / "profile");
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
        platform::ClearMessageBoxRecords();
        return boxes;
    }
    // A start-up after the first, with what the program installs once its session exists.
    bool StartTerminal() { return Start(sysconfigtest::InstallSessionHooks); }
    // Dealer 25 logs on; once the logon's message download has ended.
    void LogOn() {
        CLogon* logon = sysconfigtest::TypeDealerLogon();
        ASSERT_NE(logon, nullptr);
        ASSERT_TRUE(PumpUntil([] { return gApp.m_bLoggedOn != 0; })) << logon->GetStatusText();
        ASSERT_TRUE(PumpUntil([] { return gApp.m_MarketSession[1].m_bDownloadComplete.Load() != 0; }));
    }
    // The terminal ends: its databases closed, its window gone, the program's run over.
    void EndTerminal() {
        gApp.CloseIndividualDatabaseAllThreads(1);
        gApp.CloseCommonDatabaseAllThreads();
        if (app->GetMainFrame() != nullptr) app->GetMainFrame()->DestroyWindow();
        app->ExitInstance();
        app.reset();
        statics.reset();
        DeleteOTHostHelperFO();
        InstallOTHostHelperMaker(nullptr);
        platform::PumpMessages();
    }
    const testhost::ContractLine& Future() const {
        for (const testhost::ContractLine& c : market.contracts)
            if (c.instrument.rfind("FUT", 0) == 0) return c;
        ADD_FAILURE() << "no futures";
        return market.contracts.front();
    }
    ldb_security_info StoredFuture() const {
        ldb_security_info s{};
        std::vector<ldb_security_info> all;
        gApp.m_pDB->ReadAllSecurityRecords(all);
        for (const ldb_security_info& r : all)
            if (r.lToken == Future().token) s = r;
        return s;
    }

    testhost::CTestHost host;
    testhost::HostOptions options;
    testhost::HostMarket market;
    fs::path package;
};

// Installed from the package, the terminal's first start shows the configuration sheet, where the
// dealer names the test host; the next start logs on, and the dealer keeps his records and trades.
// The terminal ends and the installation runs again; the next start's logon has it all back.
TEST_F(InstalledTerminal, StartsIntoTheFirstStartSheetAndKeepsEverythingAcrossAReinstall) {
    ASSERT_EQ(Install(), std::vector<std::string>{"Installation Done!"});
    EXPECT_EQ(installertest::Read(LocalPath("C:\\RIZIDOZA-KWL\\ZORT-CO.exe")), "terminal");

    bool started = true;
    ASSERT_TRUE(modaltest::WithModalDialog<CSysConfiguration>([&] { started = Start(); }, [&](CSysConfiguration& sheet) {
        sysconfigtest::SheetHand h(sheet);
        EXPECT_EQ(gApp.m_bFirstStart, 1);
        h.Type(resources::IDC_GC_NAME, "ALPHA");
        h.Tab();
        h.Type(resources::IDC_GC_IP_ADDRESS, "127.0.0.1");
        h.Type(resources::IDC_GC_INT_ADDRESS, "127.0.0.1");
        h.Type(resources::IDC_GC_INT_CALL_DATA, std::to_string(host.Port()));
        h.Type(resources::IDC_GC_CO_ADDRESS, "127.0.0.1");
        h.Type(resources::IDC_GC_CO_CALL_DATA, std::to_string(options.broadcastPort));
        h.Press(IDOK);
    }));
    EXPECT_FALSE(started);
    app.reset();
    statics.reset();
    platform::ClearMessageBoxRecords();

    ASSERT_TRUE(StartTerminal());
    ASSERT_NO_FATAL_FAILURE(LogOn());
    const ldb_security_info future = StoredFuture();
    ASSERT_EQ(future.lToken, Future().token);
    ASSERT_NO_FATAL_FAILURE(KeepDealerRecords(future));
    ASSERT_NO_FATAL_FAILURE(orderstest::RestSellAt(host, future.lToken, 25));
    const int32_t fill = orderstest::FillOf(orderstest::BuyAt(host, Future(), 25));
    ASSERT_FALSE(orderstest::RowsOfFill(fill).empty());
    const std::vector<int32_t> before = SentNumbers(host);
    ASSERT_FALSE(before.empty());
    EndTerminal();

    ASSERT_EQ(Install(), std::vector<std::string>{"Installation Done!"});
    ExpectReinstalledDrive();

    ASSERT_TRUE(StartTerminal());
    ASSERT_NO_FATAL_FAILURE(LogOn());
    EXPECT_EQ(gApp.m_bUserDbRestored, 1);
    ExpectDealerRecords(future);
    EXPECT_TRUE(PumpUntil([&] { return !orderstest::RowsOfFill(fill).empty(); })) << "the day's trade was not downloaded";
    host.ClearReceived();
    ASSERT_NO_FATAL_FAILURE(orderstest::RestSellAt(host, future.lToken, 25));
    orderstest::BuyAt(host, Future(), 25);
    const std::vector<int32_t> after = SentNumbers(host);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_GT(after[0], *std::max_element(before.begin(), before.end()));
}

}  // namespace
