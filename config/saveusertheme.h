// CSaveUserTheme: the small "Save Theme" dialog (template 172) in which the user names the
// arrangement of his windows to keep it as a theme of his own. The name may hold none of the
// characters a file name cannot, and no more than 25 characters.
#pragma once

#include <string>

#include "platform/dialog.h"

class VEVARORADEre;

// The application's Save Theme command: the dialog, then the layout written as a user theme.
inline constexpr UINT ID_SAVE_THEME = 32899;

class CSaveUserTheme : public CDialog {
public:
    static constexpr int kMaxNameLength = 25;

    explicit CSaveUserTheme(CWidgetWnd* parent = nullptr);

    void DoDataExchange(CDataExchange* dx) override;
    // Keeps the dialog open with a message while the name holds a forbidden character.
    void OnOK() override;

    // "Theme Name cannot contain " and the nine forbidden characters.
    static std::string ForbiddenCharactersText();
    // A name the dialog refuses: one of the nine characters, a control character, "." or "..".
    static bool IsRefusedName(const std::string& name);

    // Saves the current layout under a name the user gives: a new user theme, or over one of his
    // own after asking; built-in and modified themes are not overwritten. The current theme stays.
    // True with the name and file of a theme that did not exist before and was written.
    static bool SaveThemeAs(CWidgetWnd* parent, std::string* newName = nullptr, std::string* newPath = nullptr);

    // Registers the Save Theme command with the application.
    static void Install(VEVARORADEre& app);

    std::string m_strThemeName;
};
