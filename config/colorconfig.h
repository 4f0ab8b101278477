// CColorConfig: the "Appearance Settings" page of "System Configuration". The dealer picks a
// colour scheme (loaded into every open window at once, as a preview), one open window and one
// of its colour items, and changes the item with the colour dialog. Edits stay in the page's own
// scheme object until Apply, which saves them to the scheme in force and repaints the windows
// edited; Cancel goes back to the scheme of the page's opening unless Apply has run. The page
// also saves a copy of the scheme file and the window layout as a theme of the dealer's own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog.h"

class CAppRegistry;
class CColorScheme;
class CComboBox;

// How the scheme "My Color Scheme" shows in the list: the dealer's own scheme file.
inline constexpr const char* kMyColorScheme = "My Color Scheme";
// PSM_QUERYSIBLINGS: the sheet asking its pages.
inline constexpr UINT PSM_QUERYSIBLINGS = WM_USER + 108;

class CColorConfig : public CPropertyPage {
public:
    CColorConfig();
    ~CColorConfig() override;

    // Makes the page the sheet's third page (start-up).
    static void Install();

    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void OnCancel() override;
    BOOL OnSetActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDrawItem(int id, DRAWITEMSTRUCT* dis) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // ---- the page's operations ----
    void ListThemes();
    void ListSchemes();
    void SelectCurrentScheme();
    void ListWindows();
    void ListSlotNames(int kind);
    void RefreshSlotColour();
    void OnChooseColour();
    // The selected item's slot of the selected window, shown or edited.
    void PickSlotColour();
    void EditSlotColour(COLORREF* slot, int kind);
    void OnSelchangeWindowKind();
    void OnSelchangeItem();
    void OnSelchangeScheme();
    void OnSaveSchemeAs();
    void OnSaveThemeAs();
    LRESULT OnQuerySiblings(WPARAM wParam, LPARAM lParam);

    // ---- state the tests read ----
    CColorScheme& Scheme() { return *m_pScheme; }
    COLORREF GetSwatch() const { return m_crSwatch; }

    // The last window whose edit was recorded, shared by every page (-1: none).
    static int32_t s_nLastEditedKind;
    static int32_t s_nLastEditedNumber;

private:
    CComboBox* Combo(int id) const;
    void EnableColourControls(bool enable);
    // The list entry of the current scheme: its exact name (case aside) first, else the first
    // entry from the second on that begins with it; -1 when none.
    int FindSchemeEntry(const std::string& name) const;
    // The scheme in force as the list shows it, and back.
    static std::string ListedName(const std::string& scheme);
    static std::string SchemeOfEntry(const std::string& text);
    // Every listed market watch gets its own entry in the working scheme's table.
    void CoverListedMarketWatches();
    void RedrawColourButton();

    // While the page fills its own lists (their notices are not the dealer's commands).
    struct Filling {
        explicit Filling(int& depth) : m_depth(depth) { ++m_depth; }
        ~Filling() { --m_depth; }
        Filling(const Filling&) = delete;
        Filling& operator=(const Filling&) = delete;
        int& m_depth;
    };
    int m_nFilling = 0;

    int16_t m_bSchemeChanged = 0;
    std::unique_ptr<CColorScheme> m_pScheme;
    int32_t m_bJustActivated = 0;
    int32_t m_bModified = 0;
    int32_t m_nKind = 0;
    int32_t m_nItem = 0;
    int32_t m_bApplied = 0;
    int32_t m_nNumber = 0;
    COLORREF m_crSwatch = 0;
    int32_t m_bPicking = 0;
    int32_t m_bRefreshing = 0;
    // The scheme in force before the first scheme choice (what Cancel restores).
    std::string m_strInitialScheme;
    int32_t m_nSchemeIndex = -1;
    std::unique_ptr<CAppRegistry> m_pRegistry;
    std::vector<std::string> m_arrThemeNames;
    std::vector<std::string> m_arrThemePaths;
    std::vector<int> m_arrThemeNumbers;
};
