/*
 * Asks for a theme name, checks it and writes the current window layout under it. The Save Theme
 * command enters at SaveThemeAs, which runs the dialog and then compares the accepted name with
 * the existing themes. A new name gets a new file, a user's own theme is overwritten after a
 * question, and built-in or modified ones are refused.
 */
#include "config/saveusertheme.h"

#include <strings.h>

#include <vector>

#include "config/theme.h"
#include "platform/msgbox.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "winbase/app.h"

namespace {

constexpr const char* kForbidden = "\\/:*?\"<>|";

}  // namespace

CSaveUserTheme::CSaveUserTheme(CWidgetWnd* parent) : CDialog(resources::IDD_SAVE_THEME, parent) {}

void CSaveUserTheme::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, resources::IDC_SAVE_THEME_NAME, m_strThemeName);
    DDV_MaxChars(dx, m_strThemeName, kMaxNameLength);
}

std::string CSaveUserTheme::ForbiddenCharactersText() { return std::string("Theme Name cannot contain ") + kForbidden; }

bool CSaveUserTheme::IsRefusedName(const std::string& name) {
    return name.find_first_of(kForbidden) != std::string::npos || !CTheme::IsSafeThemeName(name);
}

void CSaveUserTheme::OnOK() {
    // The exchange fails, and the dialog stays open, when the name is longer than kMaxNameLength.
    if (!UpdateData(TRUE)) return;
    if (IsRefusedName(m_strThemeName)) {
        MessageBox(GetSafeHwnd(), ForbiddenCharactersText(), "Theme Name", MB_OK | MB_ICONERROR);
        return;
    }
    EndDialog(IDOK);
}

// False covers cancelling, a refused name, a failed write and an overwrite alike, so a caller
// cannot tell them apart.
bool CSaveUserTheme::SaveThemeAs(CWidgetWnd* parent, std::string* newName, std::string* newPath) {
    CSaveUserTheme dialog(parent);
    if (dialog.DoModal() != IDOK) return false;
    const std::string name = dialog.m_strThemeName;
    const HWND owner = parent != nullptr ? parent->GetSafeHwnd() : nullptr;
    CTheme theme;
    std::vector<std::string> names;
    std::vector<std::string> paths;
    std::vector<int> numbers;
    // The three lists run in parallel: one index gives a theme's name, file and number.
    theme.ListThemes(2, names, paths, numbers);
    int found = -1;
    for (size_t i = 0; i < names.size() && found < 0; ++i) {
        // Case is ignored, so "dark" meets an existing "Dark" and does not become a second theme.
        if (::strcasecmp(names[i].c_str(), name.c_str()) == 0) found = static_cast<int>(i);
    }
    // The modified form of the current theme stands for the layout in force: never a user's name.
    const bool modified = SessionExists() && !gApp.m_strTheme.empty() &&
                          ::strcasecmp((gApp.m_strTheme.find("(Modified)") == std::string::npos
                                            ? gApp.m_strTheme + kModifiedSuffix
                                            : gApp.m_strTheme)
                                           .c_str(),
                                       name.c_str()) == 0;
    // Numbers 0 to 1000 are built-in: 1000 is refused, while 1001 or a negative number may be
    // overwritten.
    const bool builtIn = found >= 0 && numbers[static_cast<size_t>(found)] >= 0 &&
                         numbers[static_cast<size_t>(found)] <= 1000;
    if (modified || builtIn) {
        MessageBox(owner, "Cannot overwrite theme " + name, "Overwrite", MB_OK | MB_ICONSTOP);
        return false;
    }
    int32_t checksum = 0;
    if (found < 0) {
        const std::string path = theme.GetUserThemeFilePath(name);
        if (path.empty() || theme.WriteThemeFile(name, path, kUserThemeNumber, checksum, 1, 0) == 0) return false;
        // Both outputs are optional and stay untouched unless the new file was written.
        if (newName) *newName = name;
        if (newPath) *newPath = path;
        return true;
    }
    // MB_DEFBUTTON2 makes No the default, so Enter alone overwrites nothing.
    if (MessageBox(owner, "Do you want to overwrite theme " + name + "?", "Overwrite Theme",
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
        theme.WriteThemeFile(name, paths[static_cast<size_t>(found)], kUserThemeNumber, checksum, 1, 0);
    }
    return false;
}

void CSaveUserTheme::Install(VEVARORADEre& app) {
    // Only while a market is logged on: there is a layout of the user's windows to save.
    app.RegisterCommand(
        ID_SAVE_THEME, [] { SaveThemeAs(dynamic_cast<CWidgetWnd*>(SessionExists() ? gApp.m_pMainFrame : nullptr)); },
        [] { return SessionExists() && gApp.CountActiveMarkets() > 0; });
}
