// CZPListCtrl: the report list of the portfolio monitor. Rows may carry their own background
// colour (the row's item data points at a record whose first field is the colour), a right click
// on the header offers a menu that hides and shows columns and restores the original widths, and
// the widths can be written as text for the owner to keep.
#pragma once

#include <string>

#include "platform/controls.h"

class CZPListCtrl : public CListCtrl {
public:
    CZPListCtrl() = default;
    ~CZPListCtrl() override;

    // Flags become add, keeping row colours (bit 0) only while remove is 0.
    void ModifyListFlags(DWORD add, DWORD remove);
    DWORD GetListFlags() const { return m_flags; }
    COLORREF GetDefaultRowColor() const { return m_defaultRowColor; }
    // Each header column's width followed by ",": "20,60,70,"; empty without a header.
    std::string GetColumnWidths();
    // 50 restores the original widths; 25 to 49 show or hide column id - 25.
    virtual void OnColumnCommand(UINT id);
    void ShowColumnMenu();

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    LRESULT CustomDraw(NMLVCUSTOMDRAW& cd) const;

    COLORREF m_defaultRowColor = 0xFFFFFF;
    DWORD m_flags = 0;
};
