// "System Configuration" chosen from a window's own menu: the sheet installed as the program
// installs it, and what its "Appearance Settings" page offers when it opens.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "config/colorconfig.h"
#include "config/sysconfiguration.h"
#include "platform/commondlg.h"
#include "winbase/app.h"
#include "shell/zortmain.h"
#include "tests/common/modal_dialog.h"
#include "tests/config/sysconfig_fixture.h"

namespace appearancetest {

// The sheet and its appearance page for as long as the object lives.
class InstalledAppearancePage {
public:
    InstalledAppearancePage() {
        CSysConfiguration::Install();
        CColorConfig::Install();
    }
    ~InstalledAppearancePage() {
        VEVARORADEre::SetConfigurationSheet(nullptr);
        CZORTMain::SetConfigurationSheetAt(nullptr);
        CSysConfiguration::SetThirdPageMaker(nullptr);
    }
    InstalledAppearancePage(const InstalledAppearancePage&) = delete;
    InstalledAppearancePage& operator=(const InstalledAppearancePage&) = delete;
};

struct OfferedWindow {
    int page = -1;
    DWORD_PTR window = ~DWORD_PTR{0};  // the window list's chosen entry: number << 16 | type
    std::vector<std::string> items;
    int colourDialogs = 0;  // opened by a press of the colour button
};

// choose() picks the menu item; the page is looked at, its colour button pressed (the colour
// dialog cancelled) and the sheet cancelled.
inline OfferedWindow AppearancePageFrom(const std::function<void()>& choose) {
    InstalledAppearancePage installed;
    OfferedWindow seen;
    platform::SetColorDialogHook([&](COLORREF initial, DWORD) {
        ++seen.colourDialogs;
        return platform::ColorDialogAnswer{false, initial};
    });
    modaltest::WithModalDialog<CSysConfiguration>(choose, [&](CSysConfiguration& sheet) {
        sysconfigtest::SheetHand h(sheet);
        seen.page = sheet.GetActiveIndex();
        if (CComboBox* windows = h.Combo(resources::IDC_CC_WINDOW); windows != nullptr && windows->GetCurSel() >= 0)
            seen.window = windows->GetItemData(windows->GetCurSel());
        seen.items = h.Entries(resources::IDC_CC_ITEM);
        h.Press(resources::IDC_CC_COLOUR);
        h.Press(IDCANCEL);
    });
    platform::SetColorDialogHook(nullptr);
    return seen;
}

}  // namespace appearancetest
