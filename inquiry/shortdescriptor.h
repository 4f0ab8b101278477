// CShortDescriptor: the modeless dialog (Ctrl+F9, kept in the session's dialog slot 1) in which
// the dealer lists contracts and their short descriptors (his own names of at most 15
// characters for contracts of a market), and adds, renames, deletes and prints them. The names
// live in the market's local database; the session's name list follows every change there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/dialogtemplate.h"

struct ldb_security_info;
class CListCtrl;

// One list row's contract, owned by the dialog and released with the rows. The sort reads the
// row's own values from it.
struct SD_ROW_ITEM {
    int32_t lToken = 0;
    int16_t iMarketTypeIndex = 0;
    std::string name;  // the descriptor; empty when the contract has none
    std::string instrument, symbol, series, optionType;
    int32_t lExpiry = 0;
    int32_t lStrike = 0;
};

class CShortDescriptor : public CDialogTemplate {
public:
    static constexpr int kDialogSlot = 1;

    explicit CShortDescriptor(CWidgetWnd* parent = nullptr);
    ~CShortDescriptor() override;

    // Installs the target of command 32788 (Ctrl+F9).
    static void Install();
    // The dialog open now (slot 1), null when none.
    static CShortDescriptor* Open();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void OnSearch();
    void OnSave();
    void OnPrint();
    void OnExit();
    int GetMarket() const { return m_nMarket; }
    CListCtrl* List() const;

private:
    void SetColumns();
    void FillMarketCombo();
    void FillDescriptorCombo();
    void SelectName(const std::string& name);
    void ResetSelection();
    void OnSelChangeDescriptor();
    void OnEditUpdateDescriptor();
    void OnSelChangeMarket();
    void OnListItemChanged(int item, bool selected);
    void OnListDblClk();
    void OnListColumnClick(int column);
    void OnContractFieldChanged();

    void ClearRows();
    void AddRow(const ldb_security_info& s, const std::string& name, int16_t marketTypeCode);
    void ListAllDescriptors();
    void ListDescriptorsByName(const std::string& name);
    void ListContracts(bool all);
    void AddOrModifyDescriptor(const std::string& name);
    void DeleteDescriptor();
    // The selected row and its item; -1 / null when none.
    int SelectedRow() const;
    SD_ROW_ITEM* Item(int row) const;
    void SetRowName(int row, const std::string& name);

    std::string NameBoxText() const;
    void SetNameBoxText(const std::string& text);
    void SetStatus(const std::string& text);
    void Enable(int id, bool on);
    static int CompareRows(LPARAM a, LPARAM b, LPARAM dialog);

    std::vector<std::unique_ptr<SD_ROW_ITEM>> m_Items;
    std::string m_strName;
    std::string m_strTyped;  // the name box's text as the dealer last typed it
    bool m_bSearching = false;
    bool m_bKeepStatus = false;
    bool m_bSettingName = false;
    int16_t m_nMarketTypeIndex = 0;
    int16_t m_nMarket = 1;
    int m_nSortColumn = 0;
};
