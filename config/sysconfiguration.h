// "System Configuration": the modal sheet of the connection configuration (the general page), the
// user settings (the user page) and, while a market is logged on and no logon is running, a third
// page that its own subsystem installs. Saving takes effect at the next start: the terminal says
// so and ends.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/dialog.h"
#include "session/config.h"

class CGeneralConfig;
class CUserConfig;

// The sheet's pages, held in a base that outlives the sheet's own base: the sheet lets go of its
// pages before they are deleted.
struct SYS_CONFIG_PAGES {
    std::unique_ptr<CGeneralConfig> m_pGeneral;
    std::unique_ptr<CUserConfig> m_pUser;
    std::unique_ptr<CPropertyPage> m_pThird;
    SYS_CONFIG_PAGES();
    ~SYS_CONFIG_PAGES();
};

class CSysConfiguration : private SYS_CONFIG_PAGES, public CPropertySheet, public IConfigurationPages {
public:
    CSysConfiguration(const std::string& caption, CWidgetWnd* parent, UINT selectPage);
    ~CSysConfiguration() override;

    // The application's sheet and the frame's sheet at a page, both this one.
    static void Install();
    // The third page's maker; empty: the sheet has two pages.
    using PageMaker = std::function<std::unique_ptr<CPropertyPage>()>;
    static void SetThirdPageMaker(PageMaker maker);
    // The sheet made, held in the session while it runs, and ended: IDOK or IDCANCEL.
    static INT_PTR Run(CWnd* parent);

    BOOL OnInitDialog() override;

    CGeneralConfig* GeneralPage() const { return m_pGeneral.get(); }
    CUserConfig* UserPage() const { return m_pUser.get(); }
    CPropertyPage* ThirdPage() const { return m_pThird.get(); }

    // A page saved: the dealer is told once per OK, and the main frame, when it exists, is asked
    // to end the terminal.
    void AnnounceSaved();

    GENERAL_PAGE_VALUES* FetchGeneralPage() override;
    void ShowGeneralPage() override;
    USER_PAGE_VALUES* FetchUserPage() override;
    void ShowUserPage() override;

private:
    bool m_bAnnounced = false;
};

class CComboBox;
// A page's combo box by id; null when it has none of that id.
CComboBox* PageCombo(const CDialog& page, int id);
// While the logon window waits for a logon: built, and no market logged on.
bool AwaitingLogon();
// The configuration of the default market, which the general page edits.
CConfig& DefaultMarketConfig();
// A configuration or user name the settings store can take as a key of its own: not empty, no
// "\" and no control character, and no longer than the box allows.
bool IsValidSettingsKeyName(const std::string& name, size_t most);
