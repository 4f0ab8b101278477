// The "Upload Process" dialog driven by the logon's upload of the test host's master files: the
// found and uploaded texts, the ticks and the progress bar; a picture of it is kept in the build
// folder (screenshots/upload_process.png).
#include <QElapsedTimer>
#include <QPixmap>

#include <filesystem>

#include "session/config.h"
#include "core/utility.h"
#include "resources/resources.h"
#include "logon/uploadui.h"
#include "testhost/masterfiles.h"
#include "tests/common/pump_until.h"
#include "tests/ldb/master_fixture.h"

namespace fs = std::filesystem;
using namespace resources;

namespace {

// Runs the logon's upload against generated master files and reads its effect back from the
// dialog's own controls. SetUp prepares the database fixture first, then points the configuration
// at drive C and writes the files into the local folder that stands for it; each test creates the
// dialog, runs the upload and destroys the dialog again. One test leaves the files complete, the
// other takes the contract file away and presets the found codes.
class UploadDialogTest : public MasterDbTest {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        resources::Install();
        // The log drive goes into the configuration at index 1, the same number as the market
        // chosen on the next line, and names the drive whose local folder receives the files
        // below.
        SetConfigField(gApp.m_Config[1].m_Record, *FindConfigField("LogDrive"), "C");
        gApp.m_nMarket = 1;
        m_drive = CUtility::ToLocalPath("C:\\");
        testhost::MarketSpec spec;
        ASSERT_TRUE(testhost::WriteMasterFiles(m_drive, testhost::GenerateMarket(spec), spec));
    }
    static std::string TextOf(CUploadUI& dlg, int id) {
        std::string text;
        dlg.GetDlgItemText(id, text);
        return text;
    }
    // The build folder: the nearest folder above the terminal program with a CMake cache.
    static fs::path BuildFolder() {
        // Climbs one folder at a time: for /b/bin/app it looks in /b/bin, then in /b. The root
        // itself is not searched, and without a cache file the picture goes to the temporary
        // folder.
        for (fs::path p = fs::path(ZORTCO_APP_PATH).parent_path(); !p.empty() && p != p.root_path();
             p = p.parent_path())
            if (fs::exists(p / "CMakeCache.txt")) return p;
        return fs::temp_directory_path();
    }
    fs::path m_drive;
};

TEST_F(UploadDialogTest, ProgressAndEachFilesStateShowInTheDialog) {
    CUploadUI dlg;
    ASSERT_TRUE(dlg.Create(IDD_UPLOAD_PROCESS));
    dlg.ShowWindow(SW_SHOW);
    EXPECT_EQ(dlg.GetWindowTextString(), "Upload Process");
    EXPECT_EQ(TextOf(dlg, IDC_UPLOAD_PARTICIPANT_TEXT), "Participant");
    EXPECT_EQ(TextOf(dlg, IDC_UPLOAD_CONTRACT_TEXT), "Contract");
    // The button is locked until the upload has run; the same control is checked as enabled after
    // it.
    EXPECT_FALSE(dlg.GetDlgItem(IDOK)->IsWindowEnabled());
    EXPECT_FALSE(dlg.GetDlgItem(IDC_UPLOAD_CROSS_CHECK)->IsWindowVisible());

    UPLOAD_FILES_FOUND found;
    EXPECT_TRUE(RunMasterFileUpload(dlg, found, 1, false));
    EXPECT_EQ(TextOf(dlg, IDC_UPLOAD_PARTICIPANT_TEXT), "Participant File.............Uploaded");
    EXPECT_EQ(TextOf(dlg, IDC_UPLOAD_CONTRACT_TEXT), "Contract File...................Uploaded");
    EXPECT_EQ(TextOf(dlg, IDC_UPLOAD_SPREAD_TEXT), "Spread Contract...................Uploaded");
    EXPECT_EQ(TextOf(dlg, IDC_UPLOAD_CROSS_TEXT), "Cross Currency Contract...............Uploaded");
    // The status line still shows the waiting text when the upload has finished, two spaces
    // included.
    EXPECT_EQ(TextOf(dlg, IDC_UPLOAD_STATUS), "Uploading....Please  Wait");
    for (int id : {IDC_UPLOAD_PARTICIPANT_CHECK, IDC_UPLOAD_CONTRACT_CHECK, IDC_UPLOAD_SPREAD_CHECK,
                   IDC_UPLOAD_CROSS_CHECK})
        EXPECT_EQ(dlg.IsDlgButtonChecked(id), static_cast<UINT>(BST_CHECKED)) << id;
    EXPECT_EQ(dlg.SendDlgItemMessage(IDC_UPLOAD_PROGRESS, PBM_GETPOS), 4);
    EXPECT_TRUE(dlg.GetDlgItem(IDOK)->IsWindowEnabled());

    // Let the dialog lay itself out before its picture is taken.
    QElapsedTimer settle;
    settle.start();
    // Handles events for 50 ms; a plain sleep would let no layout or paint event through.
    PumpUntil([&] { return settle.elapsed() >= 50; });
    const fs::path folder = BuildFolder() / "screenshots";
    fs::create_directories(folder);
    const QPixmap picture = dlg.GetSafeWidget()->grab();
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QString::fromStdString((folder / "upload_process.png").string()), "PNG"));
    dlg.DestroyWindow();
}

TEST_F(UploadDialogTest, AMissingContractFileIsShownAndTheUploadFails) {
    fs::remove(m_drive / "co_contract.txt");
    CUploadUI dlg;
    ASSERT_TRUE(dlg.Create(IDD_UPLOAD_PROCESS));
    UPLOAD_FILES_FOUND found;
    // The code is set by hand to agree with the file removed above; it selects the "File Not
    // Found" text.
    found.nContract = CUploadUI::kNotFound;
    found.nCrossCurrency = 7;  // not a code: the text stays
    EXPECT_FALSE(RunMasterFileUpload(dlg, found, 1, false));
    EXPECT_EQ(TextOf(dlg, IDC_UPLOAD_CONTRACT_TEXT), "Contract..............File Not Found");
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_UPLOAD_CONTRACT_CHECK), static_cast<UINT>(BST_UNCHECKED));
    // One missing file does not hold back the others: the participant file is still uploaded and
    // ticked.
    EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_UPLOAD_PARTICIPANT_CHECK), static_cast<UINT>(BST_CHECKED));
    // The bar reaches 4 just as in the complete run, so its position tells how many files were
    // dealt with, not how many succeeded.
    EXPECT_EQ(dlg.SendDlgItemMessage(IDC_UPLOAD_PROGRESS, PBM_GETPOS), 4);
    dlg.DestroyWindow();
}

}  // namespace
