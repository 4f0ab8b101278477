// CCustomizeGrid: the dialog with which the user of a grid chooses which columns are shown and in
// which order, or up to which column the grid is frozen and the colour of the freeze line. It
// works on the grid directly: moves happen at once and Cancel undoes them; visibility, freeze
// and colour are applied on OK.
#pragma once

#include <vector>

#include "platform/dialog.h"

class CGridCtrl;
class CListCtrl;

class CCustomizeGrid : public CDialog {
public:
    explicit CCustomizeGrid(CWidgetWnd* parent = nullptr);
    ~CCustomizeGrid() override;

    // The grid to customise; set before the dialog runs.
    void SetGrid(CGridCtrl* grid) { m_grid = grid; }
    // 1: freeze mode.
    void SetFreezeMode(int flag) { m_freezeMode = flag; }
    int GetFreezePosition() const { return m_freezePosition; }
    COLORREF GetFreezeColor() const { return m_freezeColor; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;

    // Makes the grid's header commands open this dialog (start-up).
    static void Install();

private:
    CListCtrl* List() const;
    // Moves the selected entry's column by d (-1 up, +1 down) in the grid and in the list.
    void MoveSelected(int d);
    void OnListItemChanged(const NMLISTVIEW& nm);
    void OnColorButton();

    CGridCtrl* m_grid = nullptr;
    // The grid's column order when the dialog opened, by display position.
    std::vector<int> m_columns;
    int m_freezeMode = 0;
    int m_freezePosition = -1;
    COLORREF m_freezeColor = 0;
    // The first visible display position (freeze mode lists from there).
    int m_firstPosition = 0;
    // The display position each list entry stands for.
    std::vector<int> m_entryPositions;
    // The checked entry in freeze mode, -1 for none.
    int m_checkedEntry = -1;
};
