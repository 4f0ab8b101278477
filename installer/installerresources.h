// The installer's own resources: its dialogs, its string and its icon. They are not the
// terminal's (the terminal's dialog 102 is another one): the installer installs this table as the
// layer's resource source when it starts.
#pragma once

#include <QImage>

#include "platform/resource.h"

namespace installer {

inline constexpr UINT IDD_ABOUTBOX = 100;
inline constexpr UINT IDS_ABOUTBOX = 101;
inline constexpr UINT IDD_INSTALLER_DIALOG = 102;
inline constexpr UINT IDR_MAINFRAME = 128;

inline constexpr int IDC_DRIVE_LIST = 1001;
inline constexpr int IDC_INSTALL = 1002;
inline constexpr int IDC_UNINSTALL = 1003;
inline constexpr int IDC_DATA_PATH = 1006;
inline constexpr int IDC_DATABASE_PATH = 1007;
inline constexpr int IDC_STATUS = 1008;
inline constexpr int IDC_DESKTOP_SHORTCUT = 1009;
inline constexpr int IDC_START_MENU_SHORTCUT = 1010;
inline constexpr int IDC_DATABASE_LABEL = 1011;
inline constexpr int IDC_DATA_LABEL = 1012;

// The system-menu command of the about box.
inline constexpr UINT IDM_ABOUTBOX = 0x0010;

// The caption of the installer's message boxes: the setup program's own name.
inline constexpr const char* kAppTitle = "ZORTCOKWLSetup";

// The terminal's help file, named as the terminal opens it.
inline constexpr const char* kHelpFileName = "Zort-COHelp.chm";
// The setup program in a package and in the installed setup folder.
inline constexpr const char* kSetupProgram = "ZORTCOKWLSetup.exe";
// A package's list of its files: one line each, "<sha-256 in hex> <size> <path>".
inline constexpr const char* kManifestName = "ZORTCOKWL.manifest";

// The source stays installed until another replaces it.
void InstallResources();
const platform::IResourceSource& Resources();

// Icon 128, drawn here (32 by 32).
QImage MainIconImage();

}  // namespace installer
