// The installer's one dialog: the drive to install on, the database and data paths that follow
// the drive, the shortcut choices, Install, Uninstall and Exit; and its about box.
#pragma once

#include <QImage>

#include <string>

#include "platform/dialog.h"
#include "platform/icon.h"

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

    // Whether a terminal runs: the terminal's lock or the lock "ZORTCO" is held.
    static bool AreTerminalsRunning();
    void OnDriveChanged();
    void OnDatabasePathClicked();
    void EnableInputs(bool enable);
    void OnSysCommand(UINT id);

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

private:
    QImage m_iconImage;
};

}  // namespace installer
