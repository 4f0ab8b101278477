// The installer's start: its refusal while a terminal runs (the program itself, as a child
// process), and its dialog (driven in-process by clicks and keys).
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QContextMenuEvent>
#include <QProcess>
#include <QRadioButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "installer/installerapp.h"
#include "installer/installerdlg.h"
#include "installer/installerresources.h"
#include "platform/drives.h"
#include "platform/instance.h"
#include "platform/menu.h"
#include "platform/paths.h"
#include "tests/common/dialog_clicks.h"
#include "tests/common/dialog_fields.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/temp_home.h"
#include "tests/installer/installer_test_files.h"

namespace fs = std::filesystem;
using namespace installer;
using installertest::Tree;

namespace {

// The installer's child environment: the run-time root, HOME and the XDG folders all temporary.
QProcessEnvironment ChildEnv(const fs::path& root) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString r = QString::fromStdString(root.string());
    env.insert("ZORTCO_HOME", r);
    env.insert("HOME", r + "/home");
    env.insert("XDG_DATA_HOME", r + "/home/.local/share");
    env.insert("XDG_CONFIG_HOME", r + "/home/.config");
    env.insert("XDG_DESKTOP_DIR", r + "/home/Desktop");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

TEST(InstallerRefusal, ARunningTerminalEndsTheInstallerBeforeItsDialogAndTouchesNothing) {
    for (const std::string& name : {std::string(platform::kInstanceLockName), std::string("ZORTCO")}) {
        SCOPED_TRACE(name);
        TempHome home;
        ASSERT_TRUE(platform::EnsureFolders());
        fs::create_directories(home.path() / "home");
        platform::InstanceLock held(name);
        ASSERT_TRUE(held.Held());
        const auto before = Tree(home.path());

        QProcess setup;
        setup.setProcessEnvironment(ChildEnv(home.path()));
        setup.start(ZORTCO_INSTALLER_PATH, {});
        ASSERT_TRUE(setup.waitForFinished(60000));
        EXPECT_EQ(setup.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(setup.exitCode(), 0);
        const std::string err = setup.readAllStandardError().toStdString();
        EXPECT_NE(err.find("message box [ZORTCOKWLSetup]: All ZORT-CO Terminals should be closed during "
                           "Installation/UnInstallation....!!"),
                  std::string::npos)
            << err;
        EXPECT_EQ(Tree(home.path()), before);
    }
}

TEST(InstallerRefusal, WithoutATerminalTheDialogStaysOpen) {
    TempHome home;
    ASSERT_TRUE(platform::EnsureFolders());
    QProcess setup;
    setup.setProcessEnvironment(ChildEnv(home.path()));
    setup.start(ZORTCO_INSTALLER_PATH, {});
    ASSERT_TRUE(setup.waitForStarted(60000));
    // Ended by the test, not by itself: no box was asked.
    EXPECT_FALSE(setup.waitForFinished(3000));
    setup.kill();
    setup.waitForFinished(60000);
    EXPECT_EQ(setup.readAllStandardError().toStdString().find("message box"), std::string::npos);
}

class InstallerDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::EnsureFolders());
        // C and D fixed, E removable.
        fs::create_directories(platform::DataFolder() / "D");
        fs::create_directories(platform::DataFolder() / "E");
        std::ofstream(platform::DriveTypeTable()) << "E=removable\n";
        m_resources.emplace();
    }
    void TearDown() override {
        platform::SetPopupMenuHook({});
        m_resources.reset();
    }

    // Runs the dialog modally as the program does and looks at it while it runs.
    void WithDialog(const std::string& commandLine, const std::function<void(CInstallerDlg&)>& look) {
        CInstallerDlg dlg(commandLine);
        ASSERT_TRUE(modaltest::WithModalDialog<CInstallerDlg>([&] { dlg.DoModal(); }, look));
    }

    TempHome m_home;
    std::optional<installertest::InstallerResources> m_resources;
};

std::vector<std::string> Entries(CInstallerDlg& d) {
    auto* combo = qobject_cast<QComboBox*>(dialogtest::Widget(&d, IDC_DRIVE_LIST));
    std::vector<std::string> entries;
    for (int i = 0; combo != nullptr && i < combo->count(); ++i) entries.push_back(combo->itemText(i).toStdString());
    return entries;
}

TEST_F(InstallerDialog, OpensOnTheSecondDriveWithItsPathsAndOptions) {
    WithDialog("", [](CInstallerDlg& d) {
        EXPECT_EQ(d.GetWindowTextString(), "ZORT-CO Version 1.5.3 Installer ");
        EXPECT_EQ(Entries(d), (std::vector<std::string>{"[-C-]", "[-D-]", "[-E-]"}));
        EXPECT_EQ(dialogtest::Text(&d, IDC_DRIVE_LIST), "[-D-]");
        EXPECT_EQ(d.Drive(), "D:\\");
        EXPECT_EQ(dialogtest::Text(&d, IDC_DATABASE_PATH), "D:\\RIZIDOZA-KWL");
        EXPECT_EQ(dialogtest::Text(&d, IDC_DATA_PATH), "D:\\ZORTCOData-KWL");
        for (int id : {IDC_DATABASE_PATH, IDC_DATA_PATH, IDC_DESKTOP_SHORTCUT, IDC_START_MENU_SHORTCUT}) {
            EXPECT_EQ(d.IsDlgButtonChecked(id), static_cast<UINT>(BST_CHECKED)) << id;
        }
        // The two paths are shown, not chosen; their labels stay grey until enabled.
        for (int id : {IDC_DATABASE_PATH, IDC_DATA_PATH, IDC_DATABASE_LABEL, IDC_DATA_LABEL}) {
            EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
        }
        ASSERT_NE(d.GetSafeWidget(), nullptr);
        EXPECT_FALSE(d.GetSafeWidget()->windowIcon().isNull());
    });
}

// A machine with the one drive: the dialog opens on it, not on no drive at all, whose Install
// would write to paths without a drive.
TEST_F(InstallerDialog, OpensOnTheOnlyDriveWhenThereIsNoSecond) {
    fs::remove_all(platform::DataFolder() / "D");
    fs::remove_all(platform::DataFolder() / "E");
    WithDialog("", [](CInstallerDlg& d) {
        EXPECT_EQ(Entries(d), (std::vector<std::string>{"[-C-]"}));
        EXPECT_EQ(dialogtest::Text(&d, IDC_DRIVE_LIST), "[-C-]");
        EXPECT_EQ(d.Drive(), "C:\\");
        EXPECT_EQ(dialogtest::Text(&d, IDC_DATABASE_PATH), "C:\\RIZIDOZA-KWL");
        EXPECT_EQ(dialogtest::Text(&d, IDC_DATA_PATH), "C:\\ZORTCOData-KWL");
    });
}

TEST_F(InstallerDialog, AnotherDriveMovesBothPaths) {
    WithDialog("", [](CInstallerDlg& d) {
        dialogfields::Choose(d, IDC_DRIVE_LIST, "[-E-]");
        EXPECT_EQ(d.Drive(), "E:\\");
        EXPECT_EQ(dialogtest::Text(&d, IDC_DATABASE_PATH), "E:\\RIZIDOZA-KWL");
        EXPECT_EQ(dialogtest::Text(&d, IDC_DATA_PATH), "E:\\ZORTCOData-KWL");
        dialogfields::Choose(d, IDC_DRIVE_LIST, "[-C-]");
        EXPECT_EQ(dialogtest::Text(&d, IDC_DATABASE_PATH), "C:\\RIZIDOZA-KWL");
        EXPECT_EQ(dialogtest::Text(&d, IDC_DATA_PATH), "C:\\ZORTCOData-KWL");
    });
}

TEST_F(InstallerDialog, TheDatabasePathStaysChecked) {
    WithDialog("", [](CInstallerDlg& d) {
        d.EnableInputs(true);
        d.GetDlgItem(IDC_DATABASE_PATH)->EnableWindow(TRUE);
        dialogtest::Click(&d, IDC_DATABASE_PATH);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_DATABASE_PATH), static_cast<UINT>(BST_CHECKED));
        // A shortcut box is the dealer's to clear.
        dialogtest::Click(&d, IDC_DESKTOP_SHORTCUT);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_DESKTOP_SHORTCUT), static_cast<UINT>(BST_UNCHECKED));
    });
}

TEST_F(InstallerDialog, EnableInputsSwitchesTheDriveAndTheInstallButton) {
    WithDialog("", [](CInstallerDlg& d) {
        const int ids[] = {IDC_DRIVE_LIST, IDC_DATABASE_LABEL, IDC_DATA_LABEL, IDC_DESKTOP_SHORTCUT,
                           IDC_START_MENU_SHORTCUT, IDC_INSTALL};
        d.EnableInputs(false);
        for (int id : ids) EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
        EXPECT_TRUE(d.GetDlgItem(IDC_UNINSTALL)->IsWindowEnabled());
        d.EnableInputs(true);
        for (int id : ids) EXPECT_TRUE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
    });
}

TEST_F(InstallerDialog, TheContextMenuOpensTheAboutBox) {
    std::vector<std::string> offered;
    platform::SetPopupMenuHook([&](const platform::PopupMenuRequest& r) {
        for (const auto& i : r.items) offered.push_back(i.text);
        return IDM_ABOUTBOX;
    });
    WithDialog("", [&](CInstallerDlg& d) {
        QWidget* w = d.GetSafeWidget();
        bool about = false;
        modaltest::WithModalDialog<CAboutDlg>(
            [&] {
                // What a right click on the dialog's face makes of it (the offscreen window makes
                // none of its own from a synthetic click).
                const QPoint at(w->width() - 5, w->height() - 5);
                QContextMenuEvent menu(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
                QApplication::sendEvent(w, &menu);
                platform::PumpMessages();
            },
            [&](CAboutDlg& a) {
                about = true;
                EXPECT_EQ(a.GetWindowTextString(), "About Installer");
            });
        EXPECT_TRUE(about);
    });
    EXPECT_EQ(offered, (std::vector<std::string>{"&About Installer..."}));
}

// The shown labels and buttons of a dialog whose text is wider than its control, in the dialog's
// font: a label's text on one line inside its frame, a check box's box and label. (A push button's
// size hint asks a width for the button, not for its text.)
std::vector<std::string> CutTexts(QWidget* dialog) {
    std::vector<std::string> cut;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(dialog) || label->text().isEmpty()) continue;
        QString shown = label->text();
        shown.replace(QRegularExpression("&(.)"), "\\1");
        const int needs = QFontMetrics(label->font()).horizontalAdvance(shown);
        if (needs > label->contentsRect().width())
            cut.push_back("\"" + shown.toStdString() + "\" needs " + std::to_string(needs) + " in " +
                          std::to_string(label->contentsRect().width()));
    }
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        const bool choice = qobject_cast<QCheckBox*>(button) != nullptr || qobject_cast<QRadioButton*>(button) != nullptr;
        if (!choice || !button->isVisibleTo(dialog) || button->text().isEmpty()) continue;
        if (button->sizeHint().width() > button->width())
            cut.push_back("\"" + button->text().toStdString() + "\" needs " +
                          std::to_string(button->sizeHint().width()) + " in " + std::to_string(button->width()));
    }
    return cut;
}

// "...where the application will be" and "Place Shortcut in Start Menu Programs" were cut.
TEST_F(InstallerDialog, EveryLabelAndBoxShowsItsWholeText) {
    WithDialog("", [](CInstallerDlg& d) {
        for (const std::string& cut : CutTexts(d.GetSafeWidget())) ADD_FAILURE() << cut;
    });
    CDialog about(installer::IDD_ABOUTBOX);
    ASSERT_TRUE(about.Create(installer::IDD_ABOUTBOX));
    for (const std::string& cut : CutTexts(about.GetSafeWidget())) ADD_FAILURE() << "About: " << cut;
    about.DestroyWindow();
}

TEST(InstallerCommandLine, TheArgumentsAreOneTextKeptWhole) {
    char prog[] = "zortco-installer";
    char a[] = "\"/media/setup disk/ZORTCOSetup\"";
    char b[] = "-x";
    char c[] = "";
    char* argv[] = {prog, a, b, c};
    EXPECT_EQ(JoinCommandLine(4, argv), "\"/media/setup disk/ZORTCOSetup\" -x ");
    EXPECT_EQ(JoinCommandLine(1, argv), "");
}

}  // namespace
