// The client master's files: Save, the upload with its ".out" result file, the backup written on
// closing and the folders kept in the user's settings.
#include "tests/limits/limits_fixture.h"

#include "core/utility.h"
#include "ldb/rdmdb.h"
#include "session/appregistry.h"

namespace limitstest {
namespace {

// Runs the client master against files on disk: clients are seeded, the dialog's buttons are
// pressed with prepared file dialog answers, and the files are then compared byte for byte. Save
// writes padded columns, and the upload can read such a file back; it answers with a ".out" file
// of the same stem, in which a refused line ends in its code. The backup is written on closing, so
// it is read only after WithMaster has returned. The dialog and the checks share the fixture's
// folder, the database and the global gApp.
class ClientFilesTest : public ClientMasterFixture {
protected:
    // Binary mode keeps "\r\n" and "\n" as given. The temporary stream closes at the end of the
    // statement, so the bytes are in the file before the dialog opens it.
    static void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    // The mask drops the set-id and sticky bits. A missing file has unknown permissions, which the
    // mask turns into all nine bits, so it can't pass for an owner-only file.
    static fs::perms Perms(const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; }
};

// SV2 is seeded before SV1 and SV0 belongs to another member, so the saved file must be sorted by
// account and hold the member's own clients only.
TEST_F(ClientFilesTest, SaveWritesFixedColumnsThatUploadAgainAsDuplicates) {
    SeedClient("SV2", "CLIENTSV2", "", "PAN_EXEMPT");
    SeedClient("SV1", "CLIENTSV1", "PART100", "ABCDE1234F");
    AddForeignClient("SV0");
    const fs::path saved = Files() / "clients.txt";
    ASSERT_TRUE(WithMaster(false, [&](CClientMasterDlg& d, Hand& h) {
        // An empty answer gives Save no path, and it must report kClmNotSaved.
        AnswerFileDialogsWith("");
        h.Click(IDC_CLM_SAVE);
        EXPECT_EQ(h.Text(IDC_CLM_STATUS), kClmNotSaved);
        AnswerFileDialogsWith(saved.string());
        h.Click(IDC_CLM_SAVE);
        EXPECT_EQ(h.Text(IDC_CLM_STATUS), kClmSaved);
        EXPECT_EQ(d.SaveFolder(), Files().string());
        // The saved file uploaded again: every line is already there.
        h.Type(IDC_CLM_FILE, saved.string());
        h.Click(IDC_CLM_UPLOAD);
        EXPECT_EQ(h.Text(IDC_CLM_STATUS),
                  "Error in 2 records.Check error code in <" + (Files() / "clients.out").string() + ">");
    }));
    // The columns are 10, 25, 12 and 10 wide, each followed by a comma: 57 + 4 = 61. A client
    // without a participant keeps its 12 blanks, so the PAN does not move.
    const std::string line1 = "SV1       ,CLIENTSV1                ,PART100     ,ABCDE1234F,";
    const std::string line2 = "SV2       ,CLIENTSV2                ,            ,PAN_EXEMPT,";
    ASSERT_EQ(line1.size(), 61u);
    EXPECT_EQ(Slurp(saved), line1 + "\r\n" + line2 + "\r\n");
    // The code directly follows the line's own last comma. Both lines are found as duplicates, so
    // the padding does not count when the account is looked up.
    EXPECT_EQ(Slurp(Files() / "clients.out"), line1 + "811\r\n" + line2 + "811\r\n");
    // The files hold PANs: the user's alone.
    EXPECT_EQ(Perms(saved), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Perms(Files() / "clients.out"), fs::perms::owner_read | fs::perms::owner_write);
}

// The lines go up in one file, so their order matters: the last ACC2 line is a duplicate only
// because an earlier one was stored, while the refused ACC1 lines store nothing and so do not make
// the next one a duplicate.
TEST_F(ClientFilesTest, UploadChecksEachLineAndWritesItsCodeBesideTheInput) {
    struct CASE {
        const char* line;
        const char* written;  // the result file's line; stored lines come back as read
    };
    // Three of the 18 lines are accepted (ACC7, the first ACC2 and acc3) and come back without a
    // code; the other 15 are the count in the status. A comma is put before the code only if the
    // line does not end in one, so the first two lines give the same result.
    const CASE cases[] = {
        {"ACC1,CLIENTA,P9,ABCDE1234F", "ACC1,CLIENTA,P9,ABCDE1234F,542"},
        {"ACC1,CLIENTA,P9,ABCDE1234F,", "ACC1,CLIENTA,P9,ABCDE1234F,542"},
        {"ACC1,NAME1,P1", "ACC1,NAME1,P1,18238"},
        {"", ",548"},
        {"   ", "   ,548"},
        {"A,B,C,D,E,F", "A,B,C,D,E,F,548"},
        // An empty name keeps its place: P1 is not read as the name.
        {"ACC1,,P1,ABCDE1234F", "ACC1,,P1,ABCDE1234F,812"},
        {"ACCOUNT,NAMEX,,ABCDE1234F", "ACCOUNT,NAMEX,,ABCDE1234F,810"},
        {"M0001,NAMEX,,ABCDE1234F", "M0001,NAMEX,,ABCDE1234F,810"},
        {"ACC-1,NAMEX,,ABCDE1234F", "ACC-1,NAMEX,,ABCDE1234F,810"},
        {"ACC1,NAME-X,,ABCDE1234F", "ACC1,NAME-X,,ABCDE1234F,1536"},
        // A name is words: the blank between them is kept.
        {"ACC7,NAME X,,ABCDE1234F", "ACC7,NAME X,,ABCDE1234F"},
        {"ACC1,NAMEX,PARTICIPANT13,ABCDE1234F", "ACC1,NAMEX,PARTICIPANT13,ABCDE1234F,542"},
        {"ACC1,NAMEX,,ABCDE1234", "ACC1,NAMEX,,ABCDE1234,16578"},
        {"ACC1,NAMEX,,ABCDE_234F", "ACC1,NAMEX,,ABCDE_234F,16578"},
        {"ACC2,CLIENTB,PART100,ABCDE1234F", "ACC2,CLIENTB,PART100,ABCDE1234F"},
        {"acc3,clientc,,pan_exempt,", "acc3,clientc,,pan_exempt,"},
        {"ACC2,CLIENTB,,ABCDE1234F", "ACC2,CLIENTB,,ABCDE1234F,811"},
    };
    std::string input, expected;
    for (const CASE& c : cases) {
        input += std::string(c.line) + "\r\n";
        expected += std::string(c.written) + "\r\n";
    }
    const fs::path csv = Files() / "clients.csv";
    Write(csv, input);
    // Two line ends and nothing else make two blank lines, so two refusals.
    Write(Files() / "blank.txt", "\n\n");
    Write(Files() / "empty.txt", "");
    // There is no line end after the record: it must still be read, and ACC9 turns up in the
    // store.
    Write(Files() / "good.txt", "ACC9,CLIENTZ,,ABCDE1234F");
    // A well-formed record under a refused extension. If it were read, ACC8 would be stored and
    // clients.out, the result of the csv, written over.
    Write(Files() / "clients.dat", "ACC8,CLIENTY,,ABCDE1234F\n");
    ASSERT_TRUE(WithMaster(false, [&](CClientMasterDlg& d, Hand& h) {
        // Chosen with the browse button: the folder is kept for the next time.
        AnswerFileDialogsWith(csv.string());
        h.Click(IDC_CLM_BROWSE);
        EXPECT_EQ(h.Text(IDC_CLM_FILE), csv.string());
        EXPECT_EQ(d.UploadFolder(), Files().string());
        h.Click(IDC_CLM_UPLOAD);
        EXPECT_EQ(h.Text(IDC_CLM_STATUS),
                  "Error in 15 records.Check error code in <" + (Files() / "clients.out").string() + ">");
        EXPECT_TRUE(h.Column(IDC_CLM_LIST, 0).empty());  // the list is not refreshed
        struct FILE_CASE {
            std::string typed;
            std::string status;
        };
        const FILE_CASE files[] = {
            {"", kClmEnterFileName},
            {(Files() / "none.txt").string(), kClmCannotOpenName},
            {(Files() / "clients.dat").string(), "Only .txt or .csv are allowed to upload."},
            {(Files() / "empty.txt").string(), kClmBlankFile},
            // Blank lines are lines: each is refused.
            {(Files() / "blank.txt").string(),
             "Error in 2 records.Check error code in <" + (Files() / "blank.out").string() + ">"},
            {(Files() / "good.txt").string(), "File " + (Files() / "good.txt").string() + " Uploaded Successfully"},
        };
        for (const FILE_CASE& f : files) {
            SCOPED_TRACE(f.typed);
            h.Type(IDC_CLM_FILE, f.typed);
            h.Click(IDC_CLM_UPLOAD);
            EXPECT_EQ(h.Text(IDC_CLM_STATUS), f.status);
        }
    }));
    EXPECT_EQ(Slurp(Files() / "clients.out"), expected);
    EXPECT_EQ(Slurp(Files() / "blank.out"), ",548\r\n,548\r\n");
    EXPECT_EQ(Slurp(Files() / "empty.out"), "");
    // ACC3 was sent in lower case: the store has it in upper case, while the result file keeps the
    // line as read.
    EXPECT_EQ(MemberAccounts(), (std::vector<std::string>{"ACC2", "ACC3", "ACC7", "ACC9"}));
}

TEST_F(ClientFilesTest, ClosingWritesTheBackupEachTimeAndKeepsTheFolders) {
    oetest::AddClientAccount("BK1", "PART100", "ABCDE1234F");
    const fs::path backup = CClientMasterDlg::BackupPath(1);
    ASSERT_EQ(backup.filename(), "CLM0001.dat");
    const fs::path saveTo = Files() / "saved";
    fs::create_directories(saveTo);
    // The upload folder differs from the save folder, so mixing up the two would show.
    const fs::path uploadFrom = Files() / "uploads" / "in.txt";
    fs::create_directories(uploadFrom.parent_path());
    Write(uploadFrom, "X");
    ASSERT_TRUE(WithMaster(false, [&](CClientMasterDlg&, Hand& h) {
        AnswerFileDialogsWith((saveTo / "c.txt").string());
        h.Click(IDC_CLM_SAVE);
        AnswerFileDialogsWith(uploadFrom.string());
        h.Click(IDC_CLM_BROWSE);
        h.Click(IDC_CLM_EXIT);
    }));
    // A backup record is 48 bytes with no line end: the account in 10, the name in 25 and the
    // participant in the remaining 13. The PAN is left out.
    EXPECT_EQ(Slurp(backup), "BK1       CLIENT BK1               PART100      ");
    EXPECT_EQ(Perms(backup), fs::perms::owner_read);
    std::string value;
    ASSERT_EQ(CAppRegistry().ReadUserValue("ClientMasterPath", value, 1), 1);
    // The save folder comes first, then "|" and the upload folder.
    EXPECT_EQ(value, saveTo.string() + "|" + uploadFrom.parent_path().string());
    // The second run starts in those folders, and its close rewrites the read-only backup.
    oetest::AddClientAccount("BK0", "", "ABCDE1234F");
    ASSERT_TRUE(WithMaster(false, [&](CClientMasterDlg& d, Hand& h) {
        EXPECT_EQ(d.SaveFolder(), saveTo.string());
        EXPECT_EQ(d.UploadFolder(), uploadFrom.parent_path().string());
        // Esc with no modification pending closes the dialog, and must write the backup just as
        // Exit does.
        h.Key(Qt::Key_Escape);
    }));
    const std::string records = Slurp(backup);
    // Two records of 48 bytes make 96: the old backup is replaced, for appending would give 48 +
    // 96 = 144.
    ASSERT_EQ(records.size(), 96u);
    EXPECT_EQ(records.substr(0, 48), "BK0       CLIENT BK0                            ");
    EXPECT_EQ(Perms(backup), fs::perms::owner_read);
    EXPECT_FALSE(fs::exists(backup.string() + ".new"));
    // A failed backup would raise a message box, as the next test shows.
    EXPECT_TRUE(Boxes().empty());
}

// The member id of the sign-on answer never steers the backup's path out of its folder.
TEST_F(ClientFilesTest, AMemberIdThatIsNoNameWritesNoBackup) {
    // Taken before the member id changes, since BackupPath gives an empty path afterwards.
    const fs::path folder = fs::path(CClientMasterDlg::BackupPath(1)).parent_path();
    gApp.m_MarketSession[1].m_strMember = "M/../X";
    EXPECT_EQ(CClientMasterDlg::BackupPath(1), "");
    ASSERT_TRUE(WithMaster(false, [&](CClientMasterDlg&, Hand& h) { h.Click(IDC_CLM_EXIT); }));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], kClmBackupFailed);
    std::error_code ec;
    // With ec, a data folder that can't be opened gives an empty walk and not an exception. rfind
    // at position 0 matches only names that begin with "CLM".
    for (const auto& e : fs::recursive_directory_iterator(platform::DataFolder(), ec))
        EXPECT_EQ(e.path().filename().string().rfind("CLM", 0), std::string::npos) << e.path();
    EXPECT_FALSE(fs::exists(folder.parent_path() / "X.dat"));
    gApp.m_MarketSession[1].m_strMember = "M0001";
}

}  // namespace
}  // namespace limitstest
