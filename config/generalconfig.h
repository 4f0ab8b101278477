// The general page of "System Configuration": the default market's connection configuration, a
// stored one chosen by name or a new one typed in.
#pragma once

#include <string>

#include "platform/dialog.h"
#include "session/config.h"

class CGeneralConfig : public CPropertyPage {
public:
    CGeneralConfig();
    ~CGeneralConfig() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnApply() override;
    void OnCancel() override;
    BOOL OnSetActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    GENERAL_PAGE_VALUES& Values() { return m_Values; }
    // The server box's entry equal to the values' server name, added when missing.
    void SelectServerName();

private:
    void FillLists();
    void FillServerNames();
    void FillConfigurationNames();
    // The labels of a group for its protocol and, unless at the first start, the stored values of
    // that protocol in its boxes.
    void Relabel(int protocolId, bool fillBoxes = true);
    void OnNameSelected();
    void OnNameLeft();
    void LoadConfiguration(const std::string& name);
    void ClearForNewConfiguration(const std::string& name);
    void SelectDriveDefaults();
    // Saving, while no market is logged on: false when nothing was saved and the sheet stays.
    bool Save();

    std::string m_strOpeningName;
    GENERAL_PAGE_VALUES m_Values;
};
