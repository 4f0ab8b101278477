// CSecurityList: the security list sheet's first page (window type 36, kept in dialog slot 0).
// The dealer searches the security master by contract fields or by name, sorts the rows and
// hands the selected contracts on: to a market watch, to order entry and as the session's
// selected contract. A market watch reads the rows through their TOKEN_ITEM_DATA.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/proppagetemplate.h"
#include "controls/zpoledroptarget.h"
#include "core/utility.h"

struct ldb_security_info;
struct ldb_security_name_prefix;
struct ldb_portf_info;
class CListCtrl;

// The item data of every row of the security and portfolio lists; the watch reads the token
// first. Each row owns one.
struct TOKEN_ITEM_DATA {
    int32_t lToken = 0;
    int16_t iMarketIndex = 0;  // 0 "N", 1 "O", 2 "D"
};
static_assert(sizeof(TOKEN_ITEM_DATA) == 8);

class CSecurityList : public CPropPageTemplate {
public:
    static constexpr int kDialogSlot = 0;

    CSecurityList();
    ~CSecurityList() override;

    // The page open now (slot 0), null when none.
    static CSecurityList* Open();

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void OnSearch();
    void OnSelectAll();
    void OnClearAll();
    void OnSetToMarketWatch();
    // Either list into the print view's preview; nothing while it prints.
    void PrintList(int listId);
    // The selected security rows appended to the portfolio list, none twice.
    void MoveSelected();
    // The drag of the selected rows: to a market watch or onto the portfolio list.
    void OnBeginDrag();
    void OnClosePage();
    // The portfolio half.
    void FillPortfolioCombo();
    void LoadPortfolio(const std::string& name);
    void MoveAll();
    void RemoveSelected();
    void RemoveAll();
    void SavePortfolio();
    void DeletePortfolio();
    void PortfolioToMarketWatch();
    // Asks the host for the exchange's portfolios changed since the latest held; once at a time.
    void RequestExchangePortfolios();
    void SortList(int listId, int column);
    CListCtrl* List(int id) const;
    int GetMarket() const { return m_nMarket; }
    const CONTRACT_SELECTION& CurrentRow() const { return m_CurrentRow; }

private:
    void SetColumns();
    void InitPage();
    void FillContractDescriptor();
    void SearchByName();
    void SearchByFields();
    void AddRows(const std::vector<std::unique_ptr<ldb_security_info>>& records, int marketTypeCode,
                 char eligibility);
    void FinishSearch();
    void ClearRows(int listId);
    void OnSelectionChanged(bool click);
    void OnInstrumentChanged();
    void OnMarketChanged();
    void MakeCurrentRow(CListCtrl* list, int row);
    void ClearCurrentRow();
    void PublishCurrentRow();
    void AddRowsFromWatch(LPARAM rows);
    void OpenOrderWindow(int16_t side);
    std::vector<int> SelectedRows() const;
    void ReleaseRows();
    void AppendPortfolioRow(const TOKEN_ITEM_DATA& item);
    // The portfolio buttons as the portfolio name allows them while rows are selected.
    void EnablePortfolioButtons();
    bool IsExchangePortfolio(const std::string& name) const;
    std::string PortfolioName() const;
    void OnPortfolioChosen();
    void OnPortfolioTyped();
    void CheckPortfolioType();
    LRESULT OnHostData(WPARAM wParam, LPARAM lParam);
    void StorePortfolioAnswer(const uint8_t* msg, size_t length);
    // The portfolio's first record; false when there is none.
    bool FindPortfolio(const std::string& name, ldb_portf_info* found) const;
    void EnableEditing(bool on);
    void DeleteRow(int listId, int row);
    void SetStatus(const std::string& text);
    void Enable(int id, bool on);
    char WantedEligibility() const;
    int MarketTypeCode() const;
    bool NamePrefix(ldb_security_name_prefix* prefix) const;
    static int CompareRows(LPARAM a, LPARAM b, LPARAM page);

    std::vector<std::unique_ptr<TOKEN_ITEM_DATA>> m_Items;
    CZPInsideDropTarget m_DropTarget;
    CONTRACT_SELECTION m_CurrentRow{};
    int32_t m_lCurrentToken = 0;
    int16_t m_nCurrentMarketIndex = 0;
    int m_nMarket = -1;
    int m_nSortColumn = 0;
    bool m_bRegistered = false;
    bool m_bPortfolioRequest = false;
    bool m_bPortfolioStoreFailed = false;
    HCURSOR m_hSavedCursor = nullptr;
};
