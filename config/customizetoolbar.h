// CCustomizeToolbarDialog: the user chooses which buttons of the main toolbar show, in which order,
// and whether the bar is flat or 3D. It works on the live toolbar: moves happen at once and Cancel
// moves the buttons back; visibility and look are applied on OK. It stores nothing itself: the
// toolbar's buttons are kept with the user's settings at log-off.
#pragma once

#include <vector>

#include "platform/dialog.h"

class CListCtrl;
class IMainToolbar;

class CCustomizeToolbarDialog : public CDialog {
public:
    explicit CCustomizeToolbarDialog(CWidgetWnd* parent = nullptr);
    ~CCustomizeToolbarDialog() override;

    // The toolbar to customise; set before the dialog runs.
    void SetToolbar(IMainToolbar* toolbar) { m_toolbar = toolbar; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CListCtrl* List() const;
    // Moves the selected entry's button by d (-1 up, +1 down) in the list and on the toolbar.
    void MoveSelected(int d);

    IMainToolbar* m_toolbar = nullptr;
    // The command of each toolbar index when the dialog opened (0 for a separator).
    std::vector<int> m_commands;
};
