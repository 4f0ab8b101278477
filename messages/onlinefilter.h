// The online message filter: which message categories appear in which message window. There are
// two, of kind 0 and kind 1, made and owned by the message server for the whole logon; the
// dispatch consults kind 1 (a text it lets through goes to message window 1, every other to
// window 0, "SYS" always to window 0). Kind 0 holds the complement of kind 1, so that each filter
// describes what its own window shows: applying either dialog sets the other to the complement.
//
// Each filter is also its own modal dialog, opened by the "&Filter" command of the window of its
// kind. The flags are kept per market as 100 positions; the registry keeps them as four strings
// ("CM OnLine Filter0" ... "CO OnLine Filter1") of 100 "0"/"1" characters, written by "&Save"
// and at log-off. Used on the user-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ldb/razevurodb.h"
#include "platform/dialog.h"

class CListBox;
class CComboBox;

class COnLineFilter : public CDialog, public IOnLineMessageFilter {
public:
    static constexpr int kPositions = 100;

    COnLineFilter(int kind, CWidgetWnd* parent = nullptr);
    ~COnLineFilter() override;

    // The message server's maker of the two filters (by kind); installed at start-up.
    static void Install();

    // A record of market passes when its category (offset 12) is on; a category not in the table
    // never passes; an empty one passes when some category of the market is on.
    bool IsCategoryEnabled(const MESSAGE_AREA_RECORD& rec, int market) override;
    // Writes this filter's two strings under its kind and the other filter's under the other
    // kind, in the user key of market's session.
    void SaveFilter(int market);

    int GetKind() const { return m_nKind; }
    int GetFlag(int market, int position) const;
    void SetFlag(int market, int position, int on);
    bool GetNoCategory(int market) const { return m_bNoCategory[static_cast<size_t>(market & 1)] != 0; }
    // The position of a category of market, -1 when the table has none.
    int FindCategory(int market, const std::string& category) const;
    // The 100 flags of market as "0"/"1" text.
    std::string FlagText(int market) const;
    // The other filter of the message server, null when there is none.
    COnLineFilter* OtherFilter() const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnTimer(UINT id) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void LoadFilter();
    void UpdateNoCategory(int market);
    void AddStoredCategories();
    void FillList();
    // The market named in the market box.
    int SelectedMarket() const;
    void ApplySelection();
    void SelectSys();
    void ShowStatus(const std::string& text);
    void Pause(int ms);
    int AddCategory(int market, const std::string& text);

    int32_t m_nKind = 0;
    CListBox* m_pCodeList = nullptr;
    CComboBox* m_pMarketBox = nullptr;
    std::array<std::string, 2> m_strSaved;
    std::array<std::array<int16_t, kPositions>, 2> m_nFlag{};
    std::array<int32_t, 2> m_bNoCategory{};
    std::array<std::map<std::string, int>, 2> m_mapCategory;
    std::array<int32_t, 2> m_nFirstId{61448, 65303};
    std::array<int32_t, 2> m_nStoredCount{8, 12};
    std::array<std::vector<std::string>, 2> m_arrExtra;
    bool m_bPaused = false;
};

// Opens the filter of kind as a modal dialog (the message window's "&Filter" command).
void OpenOnlineFilter(int kind, CWidgetWnd* parent);
