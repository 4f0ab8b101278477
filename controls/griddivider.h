// CGridDivider: kept by an owner beside a grid whose columns form two sides that the user works
// in separately (the calls and puts of an option chain). One side is active, or none; the active
// side highlights the current row across its own columns only. The owner hands it the grid's
// click and key notifications; it moves the highlight, switches sides on Tab and Shift+Tab, and
// answers a code when the user leaves the grid or pressed a key the owner handles itself.
#pragma once

#include "controls/gridcore.h"

class CGridCtrl;

// Codes HandleKey gives the owner.
enum : int {
    GDK_NONE = 0, GDK_TAB_OUT = 1, GDK_SHIFT_TAB_OUT = 2, GDK_ESCAPE = 3, GDK_HOME = 4, GDK_END = 5, GDK_PAGE_UP = 6,
    GDK_PAGE_DOWN = 7
};

class CGridDivider {
public:
    CGridDivider() = default;
    virtual ~CGridDivider();

    // Side 1 becomes active on row 0; the grid's highlight is limited to side 1's columns (the
    // grid's answer).
    int Attach(CGridCtrl* grid, int first1, int last1, int first2, int last2);
    // Side 0 clears the grid's row selection; side 1 or 2 selects the row across that side.
    CGridDivider& SelectSide(int side, int row, int scroll);
    CGridDivider& RefreshSide(int side);
    int GetActiveSide() const { return m_activeSide; }
    int GetSideRow(int side) const { return side == 2 ? m_row2 : m_row1; }
    bool IsValidRow(int row) const;
    void Reset();
    void Activate();
    void SelectFirstRow();
    void SelectLastRow();
    // The grid's left-button notification (code 1); handled and code come back 0, so the owner
    // can answer 0 and keep the grid from selecting on its own.
    void OnGridClick(const GRIDNOTIFY& note, int& handled, int& code);
    // The grid's key-down notification (code 7, the key in extra).
    void HandleKey(const GRIDNOTIFY& note, int& handled, int& code);

private:
    bool InSide(int side, int column) const;

    CGridCtrl* m_grid = nullptr;
    int m_first1 = 0, m_last1 = 0, m_first2 = 0, m_last2 = 0;
    int m_row1 = 0, m_row2 = 0;
    int m_activeSide = 0;
};
