// The installer's one dialog: the drive to install on, the database and data paths that follow
// the drive, the shortcut choices, Install, Uninstall and Exit; and its about box.
#pragma once

#include <QImage>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/icon.h"
#include "platform/instance.h"

// In a namespace of its own: the terminal has an about box of the same name.
namespace installer {

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWidgetWnd* parent = nullptr);
    BOOL OnInitDialog() override;
};

class CInstallerDlg : public CDialog {
public:
    // commandLine: the program's arguments joined by blanks, kept whole (it names the folder of
    // the setup program).
    explicit CInstallerDlg(const std::string& commandLine, CWidgetWnd* parent = nullptr);
    ~CInstallerDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnContextMenu(CWidgetWnd* wnd, CPoint screenPoint) override;

    // Whether a terminal runs: the terminal's lock (held by another than this dialog) or the lock
    // "ZORTCO" is held.
    bool AreTerminalsRunning() const;
    // The box that says the terminals must be closed, when one runs; true then.
    bool RefuseWhileTerminalsRun();
    void OnDriveChanged();
    void OnDatabasePathClicked();
    void EnableInputs(bool enable);
    void OnSysCommand(UINT id);

    // Folders, files and shortcuts. Windows paths ("D:\\RIZIDOZA-KWL\\") land in the data folder
    // (platform::MapPath); entries are visited in name order, so that "up to the first file that
    // cannot be deleted" is always the same; no deletion follows a symbolic link.
    // Copies the package's sub-folders (not the files beside them) below m_strCopyTarget.
    void CopyTree(const std::filesystem::path& source);
    // The whole package onto m_strDrive.
    void CopyPackage(const std::filesystem::path& package);
    void ClearDestinationFolder(const std::string& folder);
    // Keeps the data folder's "MWBackup" and "Colour", and the three product folders themselves.
    void DeleteFolderKeepingUserData(const std::string& folder);
    void DeleteTree(const std::string& folder);
    // A desktop entry: location 0 the link name as a path, 1 the desktop, 2 and 3 the applications
    // folder (a sub-folder of the name is made). 0 when it was written, -1 when not.
    int CreateShortcut(const std::string& target, const std::string& arguments, const std::string& linkName,
                       int location);
    // folder: "Desktop\\", "Start Menu\\..." as the user's profile names them.
    void RemoveShortcut(const std::string& folder, const std::string& name, int isLink);
    // The setup program of an installed "ZORTCOSetup" folder goes when the installer ends.
    bool ScheduleSelfDelete(const std::string& path);

    // The client masters and each dealer's own files, saved into "BackUpCODB-KWL" before the
    // package clears the database folder; database files through the engine's online backup, each
    // copy checked. BackupClientDatabase first (it finds the layout). False when a database copy
    // failed its check.
    bool BackupClientDatabase();
    bool BackupUserDatabases(const std::string& segment);
    void BackupUserOrderDefaults(const std::string& segment, const std::string& user);
    void BackupUserShortDescriptors(const std::string& segment, const std::string& user);
    void BackupUserPortfolios(const std::string& segment, const std::string& user);
    void BackupUserTransactionCosts(const std::string& segment, const std::string& user);
    void BackupUserDefinition(const std::string& segment, const std::string& user);
    void BackupUserSequenceNumbers(const std::string& segment, const std::string& user);

    // Install (command 1002): the settings, the toolbar reset, the package, the setup program and
    // the shortcuts. "Installation Done!" only when every step succeeded.
    void OnInstall();
    void CopySetupProgram();
    void ResetToolButtons(const std::string& userKey, const std::string& valueName);
    // Uninstall (command 1003), after the dealer's confirmation: the settings, the product folders
    // on every fixed drive, the shortcuts, the working folder when it is recognised.
    void OnUninstall();
    void RemoveProductFolders(const std::string& driveRoot);
    // The working folder when it is an installation package or an installed setup folder; never
    // the home folder or a root. Empty otherwise.
    static std::filesystem::path RecognisedWorkingFolder();

    // The working folder when it is an installation package whose manifest checks; else empty,
    // with what is wrong in problem.
    static std::filesystem::path RecognisedPackage(std::string* problem);

    const std::string& Drive() const { return m_strDrive; }
    const std::string& CommandLine() const { return m_strCommandLine; }
    HICON Icon() const { return m_hIcon; }

protected:
    HICON m_hIcon = nullptr;
    std::string m_strDrive;
    std::string m_strCopyTarget;
    int m_bInstalled = 0;
    int m_bSelfDelete = 0;
    std::string m_strCommandLine;
    int m_bOldDbLayout = 0;

protected:
    // Ends the program at once after a completed uninstallation.
    virtual void EndProcess();

private:
    // What a step could not do, for the report at its end.
    void Failed(const std::string& what);
    // The box that names what an installation could not do.
    void ReportUnfinished();

    // One dealer's files into the backup folders; sourceFolder is where that dealer's files lie.
    void BackupUserFiles(const std::string& segment, const std::string& user, const std::vector<std::string>& names);
    std::filesystem::path UserSource(const std::string& segment, const std::string& user) const;

    QImage m_iconImage;
    std::vector<std::string> m_failures;
    // The dealers' folders found by BackupUserDatabases, by name.
    std::vector<std::pair<std::string, std::filesystem::path>> m_userSources;
    bool m_backupFailed = false;
    // The terminal's own lock, held from the dialog's opening: a terminal started meanwhile finds
    // it taken and does not start on the folders Install and Uninstall replace.
    std::unique_ptr<platform::InstanceLock> m_terminalLock;
    // The product folders an uninstallation deleted, checked for what is left.
    std::vector<std::string> m_foldersLeft;
};

// The file reaches its place under a temporary name, flushed, and is then renamed over it (a
// read-only file there is replaced): a killed copy never leaves a half file under the real name.
bool CopyFileDurably(const std::filesystem::path& from, const std::filesystem::path& to);

// Deletes a folder's contents in name order up to the first file that cannot be deleted; the
// folder itself stays.
void DeleteFolderContents(const std::filesystem::path& folder);

// Unlinks the file ScheduleSelfDelete named; the program calls it last.
void RunPendingSelfDelete();

}  // namespace installer
