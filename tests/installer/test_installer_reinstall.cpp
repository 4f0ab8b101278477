// Nothing the dealer keeps is lost across a reinstall. Dealer 25 logs on through the logon window
// against the test host, keeps his records and trades; his session ends, the installer's Install
// is clicked again over the terminal's drive, and the next logon finds the records rebuilt from
// the installer's backup, numbers its requests above every earlier one and downloads the day's
// orders and trades again.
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
#include "orders/orderrequest.h"
#include "platform/resource.h"
#include "testhost/orderbook.h"
#include "tests/common/dialog_clicks.h"
#include "tests/common/dialog_fields.h"
#include "tests/common/modal_dialog.h"
#include "tests/installer/installer_test_files.h"
#include "tests/orders/trading_app_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace installer;
using ldbtext::SetField;
using ldbtext::Text;
using testhost::Bytes;

constexpr int16_t kCo = 1;

class InstallerReinstall : public orderstest::TradingAppFixture {
protected:
    // The package the installer installs from lies in a folder of its own.
    void SetUp() override {
        TradingAppFixture::SetUp();
        if (HasFatalFailure()) return;
        std::string made = (fs::temp_directory_path() / "zortco-pkg-XXXXXX").string();
        ASSERT_NE(::mkdtemp(made.data()), nullptr);
        package = made;
        ASSERT_NO_FATAL_FAILURE(MakeTerminalPackage());
    }
    void TearDown() override {
        TradingAppFixture::TearDown();
        std::error_code ec;
        fs::remove_all(package, ec);
    }

    // The package as scripts/package lays it out: the terminal, and beside it the empty databases
    // an installation leaves.
    void MakeTerminalPackage() {
        const fs::path made = home.path() / "empty-databases";
        ASSERT_EQ(ldb::CreateDatabaseFiles(made / "ComRiziDOZA", "ComRiziDOZA"), 0);
        ASSERT_EQ(ldb::CreateDatabaseFiles(made / "INITIAL", "IdvRiziDOZA"), 0);
        std::map<std::string, std::string> files = {{installer::kSetupProgram, "setup program"},
                                                    {"RiziDOZA-KWL/ZORT-CO.exe", "terminal"}};
        for (const auto& e : fs::recursive_directory_iterator(made))
            if (e.is_regular_file())
                files["RiziDOZA-KWL/" + fs::relative(e.path(), made).generic_string()] = installertest::Read(e.path());
        fs::remove_all(made);
        installertest::MakePackage(package, files);
    }

    // The installer opened in the package's folder, the terminal's drive C chosen and Install
    // clicked; the boxes it showed.
    std::vector<std::string> Reinstall() {
        const platform::IResourceSource* terminal = platform::ResourceSource();
        installer::InstallResources();
        platform::ClearMessageBoxRecords();
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
        const fs::path cwd = fs::current_path();
        fs::current_path(package);
        {
            installertest::ProfileEnv profile(home.path() / "profile");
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
        platform::SetMessageBoxHook([this](const platform::MessageBoxRecord&) { return boxAnswer; });
        return boxes;
    }

    // The request numbers of the dealer's new orders the host received.
    std::vector<int32_t> SentNumbers() const {
        std::vector<int32_t> out;
        for (const testhost::ReceivedFrame& f : host.Received())
            if (f.Code() == 2000) out.push_back(static_cast<int32_t>(ReadBE32(f.body.data() + orderreq::kSequence)));
        return out;
    }

    fs::path package;
};

TEST_F(InstallerReinstall, NothingTheDealerKeepsIsLostAcrossAReinstall) {
    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    future = AFuture();
    ASSERT_GT(future.lToken, 0);

    // The dealer's records: a client, his order-entry defaults, a portfolio, a short descriptor
    // and the transaction costs of an instrument.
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

    RestSell(25);
    const Bytes trade = Buy(25);
    const int32_t fill = Fill(trade);
    ASSERT_FALSE(RowsOfFill(fill).empty());
    const std::vector<int32_t> before = SentNumbers();
    ASSERT_FALSE(before.empty());

    // The session ends, and the installation runs again over the terminal's drive.
    SignOff();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Reinstall(), std::vector<std::string>{"Installation Done!"});
    ASSERT_TRUE(fs::exists(Local("C:\\BackUpCODB-KWL\\CD\\User25\\User25.dbd")));
    // The package's folder took the old one's place: the dealer's database went with it.
    EXPECT_FALSE(fs::exists(Local("C:\\RIZIDOZA-KWL\\CD")));
    EXPECT_EQ(installertest::Read(Local("C:\\RIZIDOZA-KWL\\ZORT-CO.exe")), "terminal");

    LogOn();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(PumpUntil([] { return gApp.m_MarketSession[1].m_bDownloadComplete.Load() != 0; }));
    EXPECT_EQ(gApp.m_bUserDbRestored, 1);
    EXPECT_FALSE(fs::exists(Local("C:\\BackUpCODB-KWL\\CD\\User25"))) << "the backup is taken in once";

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

    // The day's trade came back through the logon's download, and the next request is numbered
    // above every one sent before the reinstall.
    EXPECT_TRUE(PumpUntil([&] { return !RowsOfFill(fill).empty(); })) << "the day's trade was not downloaded";
    host.ClearReceived();
    RestSell(25);
    Buy(25);
    const std::vector<int32_t> after = SentNumbers();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_GT(after[0], *std::max_element(before.begin(), before.end()));
}

}  // namespace
