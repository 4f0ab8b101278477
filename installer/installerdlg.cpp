#include "installer/installerdlg.h"

#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "installer/installerresources.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/installjournal.h"
#include "platform/instance.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/sysmetrics.h"

namespace installer {

namespace {

// The lock that nothing of ours takes; an older terminal held it, so it still stops the installer.
constexpr std::string_view kOldTerminalLock = "ZORTCO";

}  // namespace

CAboutDlg::CAboutDlg(CWidgetWnd* parent) : CDialog(IDD_ABOUTBOX, parent) {}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    return TRUE;
}

CInstallerDlg::CInstallerDlg(const std::string& commandLine, CWidgetWnd* parent)
    : CDialog(IDD_INSTALLER_DIALOG, parent), m_strCommandLine(commandLine), m_iconImage(MainIconImage()) {
    m_hIcon = CreateIconFromImage(m_iconImage);
}

CInstallerDlg::~CInstallerDlg() { DestroyIcon(m_hIcon); }

bool CInstallerDlg::AreTerminalsRunning() const {
    // Both names are asked, as both would have been created.
    const bool ours = m_terminalLock && m_terminalLock->Held();
    const bool terminal = !ours && platform::IsInstanceRunning(platform::kInstanceLockName);
    const bool old = platform::IsInstanceRunning(kOldTerminalLock);
    return terminal || old;
}

bool CInstallerDlg::RefuseWhileTerminalsRun() {
    if (!AreTerminalsRunning()) return false;
    MessageBox(GetSafeHwnd(), "All ZORT-CO Terminals should be closed during Installation/UnInstallation....!!", kAppTitle,
               MB_OK);
    return true;
}

BOOL CInstallerDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Asked before the lock is taken, so that a refusal makes nothing; a terminal that took its
    // lock in between is refused by the taking.
    if (!RefuseWhileTerminalsRun()) {
        m_terminalLock = std::make_unique<platform::InstanceLock>(platform::kInstanceLockName);
        if (m_terminalLock->IsAlreadyRunning()) {
            m_terminalLock.reset();
            RefuseWhileTerminalsRun();
        }
    }
    if (!m_terminalLock) {
        // At once, as the box says: nothing is touched and nothing is cleaned up.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    if (platform::InstallationUnfinished()) {
        MessageBox(GetSafeHwnd(), "The last installation did not complete; Install repairs it", kAppTitle,
                   MB_OK | MB_ICONEXCLAMATION);
    }
    // The window manager's system menu takes no item of ours: the about box is on the context menu.
    if (QWidget* w = GetSafeWidget()) w->setWindowIcon(QIcon(QPixmap::fromImage(m_iconImage)));

    if (auto* drives = dynamic_cast<CComboBox*>(GetDlgItem(IDC_DRIVE_LIST))) {
        drives->Dir(DDL_DRIVES, "");
        // The second drive, as on a machine whose first is a floppy; a machine with one drive
        // has only the first, and an install without a drive would write to no drive at all.
        drives->SetCurSel(drives->GetCount() > 1 ? 1 : 0);
    }
    OnDriveChanged();
    for (int id : {IDC_DATABASE_PATH, IDC_DATA_PATH, IDC_DESKTOP_SHORTCUT, IDC_START_MENU_SHORTCUT}) {
        CheckDlgButton(id, BST_CHECKED);
    }
    return TRUE;
}

void CInstallerDlg::OnDriveChanged() {
    std::string drive;
    GetDlgItemText(IDC_DRIVE_LIST, drive);
    std::erase_if(drive, [](char c) { return c == '[' || c == ']' || c == '-'; });
    drive += ":\\";
    std::transform(drive.begin(), drive.end(), drive.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    m_strDrive = drive;
    // Only the drive part of each path changes; the old one is as long as the new one.
    for (int id : {IDC_DATABASE_PATH, IDC_DATA_PATH}) {
        if (GetDlgItem(id) == nullptr) continue;
        std::string path;
        GetDlgItemText(id, path);
        SetDlgItemText(id, m_strDrive + (path.size() > m_strDrive.size() ? path.substr(m_strDrive.size()) : ""));
    }
}

void CInstallerDlg::OnDatabasePathClicked() { CheckDlgButton(IDC_DATABASE_PATH, BST_CHECKED); }

void CInstallerDlg::EnableInputs(bool enable) {
    for (int id : {-1, IDC_DRIVE_LIST, IDC_DATABASE_LABEL, IDC_DATA_LABEL, IDC_DESKTOP_SHORTCUT,
                   IDC_START_MENU_SHORTCUT, IDC_INSTALL}) {
        if (CWidgetWnd* c = GetDlgItem(id)) c->EnableWindow(enable ? TRUE : FALSE);
    }
}

void CInstallerDlg::OnSysCommand(UINT id) {
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about(this);
        about.DoModal();
    }
}

BOOL CInstallerDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDC_DRIVE_LIST && code == CBN_SELCHANGE) {
        OnDriveChanged();
        return TRUE;
    }
    if (id == IDC_DATABASE_PATH && code == BN_CLICKED) {
        OnDatabasePathClicked();
        return TRUE;
    }
    if (id == IDC_INSTALL && code == BN_CLICKED) {
        OnInstall();
        return TRUE;
    }
    if (id == IDC_UNINSTALL && code == BN_CLICKED) {
        OnUninstall();
        return TRUE;
    }
    if (id == static_cast<int>(IDM_ABOUTBOX) && lParam == 0) {
        OnSysCommand(IDM_ABOUTBOX);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CInstallerDlg::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == IDM_ABOUTBOX) {
        OnSysCommand(static_cast<UINT>(wParam));
        return 0;
    }
    return CDialog::DefWindowProc(msg, wParam, lParam);
}

void CInstallerDlg::OnContextMenu(CWidgetWnd*, CPoint screenPoint) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, IDM_ABOUTBOX, LoadString(IDS_ABOUTBOX));
    menu.TrackPopupMenu(TPM_LEFTALIGN, screenPoint.x, screenPoint.y, this);
}

void CInstallerDlg::OnPaint() {
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    RECT rect;
    GetClientRect(&rect);
    const int cx = GetSystemMetrics(SM_CXICON);
    const int cy = GetSystemMetrics(SM_CYICON);
    const int x = (rect.right - rect.left - cx + 1) / 2;
    const int y = (rect.bottom - rect.top - cy + 1) / 2;
    DrawIconEx(&dc, x, y, m_hIcon, 0, 0);
}

}  // namespace installer
