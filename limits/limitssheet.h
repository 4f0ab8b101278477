// The "Order Limits" sheet (Ctrl+Shift+O): with the CO market logged on the order price limits,
// the spread order price limits and the asset precisions first, then in every case the order
// limits and the market price protection page. Modal for one run of the command; every page saves
// through its own buttons, so OK, Cancel and the close box only close it. A sign-off while it is
// open closes and deletes it with the session's other kept dialogs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog.h"

// The session's kept-dialog slot of the open sheet.
inline constexpr int kKeptOrderLimits = 13;

class CMppSave : public CPropertyPage {
public:
    CMppSave();

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

    int Market() const { return m_nMarket; }
    void InitCM();
    void InitCO();

private:
    int m_nMarket = 1;
};

class CLimitsSheet : public CPropertySheet {
public:
    using PageMaker = std::function<std::unique_ptr<CPropertyPage>()>;

    CLimitsSheet(const std::string& caption, CWidgetWnd* parent, UINT firstPage);
    ~CLimitsSheet() override;

    // Installs the target of the menu command.
    static void Install();
    // The asset precision page's maker: until one is installed the sheet goes without that page.
    static void SetAssetPrecisionMaker(PageMaker maker);
    // The menu command: the permission of window type 52, then the sheet, modal.
    static bool Run();

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;
    void PostNcDestroy() override;
    const std::vector<CPropertyPage*>& Pages() const { return m_Order; }

private:
    std::vector<std::unique_ptr<CPropertyPage>> m_Pages;
    std::vector<CPropertyPage*> m_Order;
    // Set when the sheet is deleted: by the run that made it, or by the sign-off, which destroys
    // and deletes the session's kept dialogs while the run's modal loop still waits.
    std::shared_ptr<bool> m_pDeleted;
};
