/*
 * Builds the installer's two dialog templates in code and serves them, with one string, to the
 * platform layer's lookups by id. InstallResources hands that layer a pointer to a single Source,
 * which Resources creates on first use and which then lives until the process exits. Dialog
 * lookups return pointers into that object, so callers share the templates rather than own them.
 * The icon is not part of the table: MainIconImage paints a new image on each call.
 */
#include "installer/installerresources.h"

#include <QPainter>

#include "platform/msgbox.h"
#include "platform/winuser.h"

namespace installer {

namespace {

DialogTemplate InstallerDialog() {
    DialogTemplate d;
    d.id = IDD_INSTALLER_DIALOG;
    d.caption = "ZORT-CO Version 1.5.3 Installer ";
    // DS_SETFONT makes the template's own font count. As in a Win32 template, the sizes and
    // positions below are dialog units that scale with that font, not pixels.
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT;
    d.exStyle = WS_EX_APPWINDOW;
    d.fontFace = "MS Sans Serif";
    d.fontPoints = 8;
    d.cx = 270;
    d.cy = 150;
    // As in a Win32 template, list order is tab order and a label's mnemonic goes to the control
    // after it, so the drive label stays just ahead of its list. The path boxes start disabled and
    // can't be ticked until they are enabled. The buttons are 50 wide with gaps of 5, running from
    // 48 to 158 + 50 = 208, the span of the status line (48 + 160).
    d.controls = {
        {"Static", -1, "Installation &Drive (this is the drive where the application will be installed):",
         WS_VISIBLE | SS_LEFT, 15, 15, 240, 8},
        {"ComboBox", IDC_DRIVE_LIST, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT | CBS_UPPERCASE,
         15, 27, 50, 55},
        {"Static", IDC_DATABASE_LABEL, "The application &executable and database path.",
         WS_VISIBLE | WS_DISABLED | SS_LEFT, 108, 46, 156, 8},
        {"Button", IDC_DATABASE_PATH, "C:\\RIZIDOZA-KWL", WS_VISIBLE | WS_DISABLED | WS_TABSTOP | BS_AUTOCHECKBOX, 15,
         45, 92, 10},
        {"Static", IDC_DATA_LABEL, "The application &user data and images path.", WS_VISIBLE | WS_DISABLED | SS_LEFT,
         108, 61, 156, 8},
        {"Button", IDC_DATA_PATH, "C:\\ZORTCOData-KWL", WS_VISIBLE | WS_DISABLED | WS_TABSTOP | BS_AUTOCHECKBOX, 15, 60,
         92, 10},
        {"Button", IDC_DESKTOP_SHORTCUT, "Place Shortcut on Des&ktop", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 15, 75,
         108, 10},
        {"Button", IDC_START_MENU_SHORTCUT, "Place Shortcut in &Start Menu Programs",
         WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 15, 90, 148, 10},
        {"Button", IDC_INSTALL, "&Install", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 48, 109, 50, 14},
        {"Button", IDC_UNINSTALL, "&Uninstall", WS_VISIBLE | WS_TABSTOP, 103, 109, 50, 14},
        {"Button", IDCANCEL, "E&xit", WS_VISIBLE | WS_TABSTOP, 158, 109, 50, 14},
        {"Static", IDC_STATUS, "", WS_VISIBLE | SS_LEFT, 48, 130, 160, 8},
    };
    return d;
}

DialogTemplate AboutDialog() {
    DialogTemplate d;
    d.id = IDD_ABOUTBOX;
    d.caption = "About Installer";
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    d.fontFace = "MS Sans Serif";
    d.fontPoints = 8;
    d.cx = 260;
    d.cy = 55;
    d.controls = {
        {"Static", -1, "", WS_VISIBLE | SS_ICON, 11, 17, 20, 20},
        {"Static", -1, "Installer Version 1.4.0", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 40, 10, 150, 8},
        {"Static", -1, "Installs and removes the ZORT-CO terminal", WS_VISIBLE | SS_LEFT, 40, 25, 150, 8},
        {"Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 203, 7, 50, 14},
    };
    return d;
}

class Source : public platform::IResourceSource {
public:
    Source() : m_installer(InstallerDialog()), m_about(AboutDialog()) {}
    const DialogTemplate* FindDialog(UINT id) const override {
        if (id == IDD_INSTALLER_DIALOG) return &m_installer;
        if (id == IDD_ABOUTBOX) return &m_about;
        return nullptr;
    }
    const MenuTemplate* FindMenu(UINT) const override { return nullptr; }
    const AcceleratorTable* FindAccelerators(UINT) const override { return nullptr; }
    const char* FindString(UINT id) const override { return id == IDS_ABOUTBOX ? "&About Installer..." : nullptr; }

private:
    DialogTemplate m_installer;
    DialogTemplate m_about;
};

}  // namespace

const platform::IResourceSource& Resources() {
    static const Source source;
    return source;
}

void InstallResources() { platform::SetResourceSource(&Resources()); }

QImage MainIconImage() {
    // A drive with an arrow into it.
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before anything is drawn.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(150, 160, 175));
    // Half-pixel edges keep the 1-wide outline on whole pixels: centred on x = 3.5, it covers 3 to
    // 4.
    p.drawRoundedRect(QRectF(3.5, 19.5, 25, 9), 2, 2);
    p.setBrush(QColor(60, 200, 90));
    p.drawEllipse(QRectF(22, 22.5, 3, 3));
    p.setBrush(QColor(30, 90, 200));
    // The tip at y = 18 stops short of the drive's top edge at 19.5.
    const QPointF arrow[] = {{13, 3}, {19, 3}, {19, 10}, {24, 10}, {16, 18}, {8, 10}, {13, 10}};
    p.drawPolygon(arrow, 7);
    return image;
}

}  // namespace installer
