// The client masters' files: Save, the upload with its result file, and the client backup.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/utility.h"
#include "ldb/fieldtext.h"
#include "ldb/razevurodb.h"
#include "ldb/rdmdb.h"
#include "limits/clientlines.h"
#include "limits/clientmaster.h"
#include "platform/commondlg.h"
#include "platform/msgbox.h"
#include "resources/resources.h"
#include "session/appregistry.h"
#include "session/appsession.h"

using namespace resources;

namespace {

// The filters steer only what the file dialogs list; OnUpload tests the extension again because
// the path can also be typed into the edit.
constexpr const char* kClmSaveFilter = "Text Files(*.TXT)|*.txt|Word Files(*.DOC)|*.doc|All files(*.*)|*.*|";
constexpr const char* kClmUploadFilter = "Text Files(*.TXT)|*.txt|Comma Separated Value Files(*.csv)|*.csv|";
constexpr int kClmOnlyTxtOrCsv = 16;

// A file made anew for this user alone (the client files hold PANs); null when it cannot be.
std::FILE* ClmCreatePrivate(const std::string& path) {
    if (path.empty()) return nullptr;
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link. O_TRUNC
    // empties a file that is already there, so its old content is gone even if a later write
    // fails.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return nullptr;
    // The mode given to open counts only when the file is created; this call also narrows a file
    // that already existed with wider rights.
    if (::fchmod(fd, 0600) != 0) {
        ::close(fd);
        return nullptr;
    }
    // From here the stream owns the descriptor and fclose closes both; only a failed fdopen leaves
    // the descriptor to be closed by hand.
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) ::close(fd);
    return file;
}

// An empty string counts as written. The stream is buffered, so a full disk may show only at
// fclose, and callers have to test that result as well.
bool ClmWrite(std::FILE* file, const std::string& bytes) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

std::string ClmFolderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

bool ClmIsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// ---- save ----

void CClientMasterDlg::OnSave() {
    CFileDialog dialog(FALSE, "txt", nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, kClmSaveFilter, this);
    dialog.m_ofn.lpstrInitialDir = m_strSaveFolder;
    // Stays false for a cancelled dialog, a file that cannot be made, a failed write or close and
    // a member without rows: all of them end in the same status.
    bool saved = false;
    std::string path;
    if (dialog.DoModal() == IDOK) {
        path = dialog.GetPathName();
        std::FILE* file = ClmCreatePrivate(path);
        if (file != nullptr) {
            int result = 0;
            const std::vector<ROW> rows = ReadMember(&result);
            bool written = true;
            for (const ROW& r : rows) {
                // The file's order is account, name, participant, PAN, while CLIENT_ROW holds the
                // participant before the name. UploadLine reads its fields in the file's order, so
                // keep the two alike.
                std::vector<std::pair<std::string, size_t>> columns{
                    {r.account, 10}, {r.name, 25}, {r.participant, 12}, {r.pan, m_bDebarred ? 12u : 10u}};
                if (m_bDebarred) columns.push_back({r.symbol, 8});
                written = written && ClmWrite(file, clientlines::SaveLine(columns) + "\r\n");
            }
            // fclose stands first so that the file is closed whatever happened before, and so that
            // a failed flush of the last bytes counts as not saved.
            saved = std::fclose(file) == 0 && written && !rows.empty();
        }
    }
    if (!saved) {
        SetStatus(kClmNotSaved);
        Focus(IDC_CLM_SEARCH);
        return;
    }
    m_strSaveFolder = ClmFolderOf(path);
    SetStatus(kClmSaved);
}

// ---- upload ----

void CClientMasterDlg::OnBrowse() {
    CFileDialog dialog(TRUE, "txt", nullptr, OFN_HIDEREADONLY, kClmUploadFilter, this);
    dialog.m_ofn.lpstrInitialDir = m_strUploadFolder;
    if (dialog.DoModal() != IDOK) return;
    const std::string path = dialog.GetPathName();
    // A name typed in the dialog need not exist; the edit and the remembered folder change only
    // for a real file.
    if (!ClmIsFile(path)) {
        SetStatus(kClmNoSuchFile);
        return;
    }
    m_strUploadFolder = ClmFolderOf(path);
    SetText(IDC_CLM_FILE, path);
}

// Uploads the file named in the edit line by line. The name is checked before the result file is
// made, so a refused name leaves no result file behind.
void CClientMasterDlg::OnUpload() {
    SetStatus(" ");
    const std::string path = Text(IDC_CLM_FILE);
    if (path.empty()) return Refuse(kClmEnterFileName, IDC_CLM_FILE);
    if (!ClmIsFile(path)) return Refuse(kClmCannotOpenName, IDC_CLM_FILE);
    if (CUtility::HasFileExtension(path, {".txt", ".csv"}) != 1)
        return Refuse(CUtility::GetUploadStatusText(kClmOnlyTxtOrCsv), IDC_CLM_FILE);
    SetStatus(kClmUploading);
    const std::string resultPath = clientlines::ResultPath(path);
    std::FILE* out = ClmCreatePrivate(resultPath);
    if (out == nullptr) {
        const std::string text = "Can not open the out file " + resultPath;
        MessageBox(GetSafeHwnd(), text, "", MB_OK);
        SetStatus(text);
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fclose(out);
        SetStatus("File " + path + " can not open");
        return;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::vector<std::string> lines = clientlines::SplitLines(bytes.str());
    int stored = 0;
    bool written = true;
    // Lines are stored one at a time, so a later line is checked against the earlier ones: the
    // same new account twice in a client master file stores the first line and gives the second
    // 811.
    for (const std::string& line : lines) {
        const int code = UploadLine(line);
        if (code == 0) {
            ++stored;
            SetStatus(kClmAdded);
            // The write stands before "&& written", so every line is still attempted after one has
            // failed, and the failure is kept.
            written = ClmWrite(out, line + "\r\n") && written;
        } else {
            written = ClmWrite(out, clientlines::RefusedLine(line, code) + "\r\n") && written;
        }
    }
    const bool closed = std::fclose(out) == 0;
    if (lines.empty()) {
        SetStatus(kClmBlankFile);
        return;
    }
    // A damaged result file outranks the count of refused lines, since the user could not look up
    // the codes. Clients already stored stay stored.
    if (!written || !closed) {
        SetStatus(CUtility::GetUploadStatusText(13));
        return;
    }
    const int failed = static_cast<int>(lines.size()) - stored;
    if (failed != 0)
        SetStatus("Error in " + std::to_string(failed) + " records.Check error code in <" + resultPath + ">");
    else
        SetStatus("File " + path + " Uploaded Successfully");
}

// Checks run in a fixed order and the first one that fails gives the code, so moving a check
// changes what the user reads for a line with two errors.
int CClientMasterDlg::UploadLine(const std::string& line) {
    const clientlines::UPLOAD_LINE parsed = clientlines::ParseUploadLine(line, m_bDebarred ? 5 : 4);
    if (parsed.badlyFormed) return UploadCode(1535, 548);
    const std::string& account = parsed.fields[0];
    // A longer name is cut to 25 characters, not refused; the emptiness test below sees the cut
    // and trimmed name.
    std::string name = clientlines::TrimBlanks(parsed.fields[1].substr(0, 25));
    const std::string& participant = parsed.fields[2];
    const std::string& pan = parsed.fields[3];
    const std::string symbol = m_bDebarred ? (parsed.fields[4].empty() ? std::string("ALL") : parsed.fields[4]) : "";
    const std::string member = MemberId();
    // Tested before the format of the account, so these two reserved words give 810 in either
    // market.
    if (account == ::LoadString(61659) || account == member) return 810;
    if (account.empty() || account.size() > 10 || !clientlines::IsAlnumText(account)) return UploadCode(16450, 810);
    if (name.empty()) return UploadCode(1536, 812);
    if (!clientlines::IsNameText(name)) return 1536;
    if (participant.size() > 12) return 542;
    CRazeVuroDB* db = gApp.m_pDB;
    // Without a database the line gets a lock failure as its code and is counted as refused.
    if (db == nullptr) return LDB_LOCKFAIL;
    ldb_participant_info found{};
    const int32_t user = UserId();
    int result = LDB_LOCKFAIL;
    if (m_bDebarred) {
        if (pan.size() > 12 || !clientlines::IsAlnumText(pan)) return 16578;
        if (symbol.size() > 10 || !clientlines::IsAlnumText(symbol)) return 16579;
        // A debarred entry is identified by account, member and symbol together, so one account
        // may have several entries with different symbols.
        ldb_client_key key{};
        ldbtext::SetField(key.cAccountNumber, account);
        ldbtext::SetField(key.cMemberId, member);
        ldbtext::SetField(key.cSymbol, symbol);
        if (db->GetDebarredClient(key) == LDB_EXISTS) return 811;
        if (!participant.empty() && db->GetParticpantInfo(m_nMarket, participant.c_str(), &found) != 0) return 542;
        if (symbol != "ALL" && db->GetSecurityRecordB(symbol.c_str()) != 1) return 546;
        ldb_debarredcli_info existing{};
        // Another entry of the account fixes its details. A stored participant "P1" demands "P1"
        // again, while an empty stored one lets any valid participant pass; PAN and name must
        // match in every case.
        if (db->SearchDebarredClientOnAccount(account.c_str(), member.c_str(), &existing) == LDB_EXISTS) {
            const std::string part = ldbtext::Text(existing.cParticipant);
            if (!part.empty() && part != participant) return 543;
            if (ldbtext::Text(existing.cPAN) != pan) return 544;
            if (ldbtext::Text(existing.cName) != name) return 545;
        }
        result = db->AddDebarredClient(clientrec::Make<ldb_debarredcli_info>({account, participant, name, pan, symbol}, member, user));
        if (result == LDB_OK) gApp.m_bDebarredClients = 1;
    } else {
        if (pan.empty()) return 18238;
        // "PAN_EXEMPT" is compared first because its underscore is neither letter nor digit; any
        // other PAN needs exactly 10 characters.
        if (pan != "PAN_EXEMPT" && (pan.size() != 10 || !clientlines::IsAlnumText(pan))) return 16578;
        ldb_client_info rec{};
        ldbtext::SetField(rec.cAccountNumber, account);
        ldbtext::SetField(rec.cMemberId, member);
        if (db->GetClientRecord(rec) == LDB_EXISTS) return 811;
        if (!participant.empty() && db->GetParticpantInfo(m_nMarket, participant.c_str(), &found) != 0) return 542;
        result = db->AddClient(clientrec::Make<ldb_client_info>({account, participant, name, pan, {}}, member, user));
    }
    // A store that failed is written with its result, so the line is not taken for stored.
    return result == LDB_OK ? 0 : result;
}

// ---- closing and the backup ----

void CClientMasterDlg::Close() {
    // Makes a second call harmless: the dialog ends once and the backup is written once.
    if (m_bClosed) return;
    m_bClosed = true;
    if (!m_bDebarred) {
        CAppRegistry reg;
        const std::string value = m_strSaveFolder + "|" + m_strUploadFolder;
        reg.WriteUserValue("ClientMasterPath", value.c_str(), static_cast<int16_t>(m_nMarket));
    }
    m_nPresetMarket = -1;
    m_strPresetAccount.clear();
    // The dialog is ended before the backup is written, which is why WriteBackup shows its failure
    // over the parent window.
    EndDialog(IDOK);
    if (!m_bDebarred) WriteBackup();
}

std::string CClientMasterDlg::BackupPath(int market) {
    // The market is also the index into the sessions below, so other values have to leave here.
    if (market != 0 && market != 1) return {};
    const std::string member = gApp.m_MarketSession[static_cast<size_t>(market)].m_strMember;
    // Cuts trailing blanks; a member of blanks only becomes empty and is refused below. "AB12 "
    // gives the file name "CLAB12.dat".
    std::string trimmed = member.substr(0, member.find_last_not_of(' ') == std::string::npos
                                               ? 0
                                               : member.find_last_not_of(' ') + 1);
    // Only letters and digits may enter the file name: nothing of the host's text steers the path.
    if (trimmed.empty() || trimmed.size() > 5 || !clientlines::IsAlnumText(trimmed)) return {};
    return CUtility::ToLocalPath(CUtility::GetPath(static_cast<int16_t>(market), 5) + "\\CL" + trimmed + ".dat");
}

void CClientMasterDlg::WriteBackup() {
    const std::string path = BackupPath(m_nMarket);
    auto fail = [this] {
        CWidgetWnd* owner = m_parentWnd;
        MessageBox(owner != nullptr ? owner->GetSafeHwnd() : nullptr, kClmBackupFailed, "Error ", MB_OK | MB_ICONWARNING);
    };
    if (path.empty()) return fail();
    std::error_code ec;
    // The error is not looked at here: if the folder is missing, creating the file below fails and
    // reports it.
    std::filesystem::create_directories(ClmFolderOf(path), ec);
    // Written beside the last good backup and renamed over it: a failed write keeps that one.
    const std::string fresh = path + ".new";
    std::FILE* file = ClmCreatePrivate(fresh);
    if (file == nullptr) return fail();
    int result = 0;
    bool written = true;
    // ReadMember runs once, before the first pass, so result is final when it is tested after the
    // loop.
    for (const ROW& r : ReadMember(&result)) written = ClmWrite(file, clientlines::BackupRecord(r.account, r.name, r.participant)) && written;
    // LDB_ABSENT is accepted as well as LDB_OK; with no rows the backup is then an empty file.
    written = written && (result == LDB_OK || result == LDB_ABSENT);
    // Made read-only before the rename, so the backup appears under its final name with its final
    // rights.
    written = ::fchmod(::fileno(file), 0400) == 0 && written;
    const bool closed = std::fclose(file) == 0;
    if (written && closed && std::filesystem::exists(path, ec)) ::chmod(path.c_str(), 0600);
    // The rename replaces the old backup in one step. The unlink matters for the next run too: a
    // leftover read-only ".new" could not be opened for writing by an ordinary user.
    if (!written || !closed || ::rename(fresh.c_str(), path.c_str()) != 0) {
        ::unlink(fresh.c_str());
        return fail();
    }
}
