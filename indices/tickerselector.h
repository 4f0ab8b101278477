// CTickerSelector: the modal "Ticker Selection" dialog (Alt+F8) in which the dealer chooses the
// contracts the ticker shows, by a search of the contract fields, the whole list or one of his
// portfolios. The choice is no state of the dialog: it is each contract's ticker flags in the
// common local database (one bit per market type), which the ticker reads for every record, so
// a saved choice holds from the next ticker broadcast, for every user of the installation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/dialogtemplate.h"

struct ldb_security_info;
class CListCtrl;

// A row's contract and its ticker flags as listed and as Select All and Clear All change them;
// written as it is to the contract's record on saving (token, then flags).
struct TICKER_SEL_ROW {
    int32_t lToken = 0;
    int16_t nTickerFlags = 0;
};
static_assert(offsetof(TICKER_SEL_ROW, nTickerFlags) == 4);

class CTickerSelector : public CDialogTemplate {
public:
    explicit CTickerSelector(CWidgetWnd* parent = nullptr);
    ~CTickerSelector() override;

    // Installs the target of command 32786 (Alt+F8).
    static void Install();
    // The dialog open now, null when none.
    static CTickerSelector* Open();
    // The ticker bit of a market type (1 NORMAL 4, 2 ODDLOT 2, 3 RETDEBT 1, 4 AUCTION 8), 0 for
    // any other; and of a list letter ("N", "O", "D", "A").
    static int16_t MarketTypeBit(int marketType);
    static int16_t LetterBit(const std::string& letter);
    // The search category of an instrument type code: 1 up to 200, 2 up to 999, 3 above 1000,
    // 4 for a negative code or exactly 1000 (the name alone).
    static int GetInstrumentCategory(int instrumentType);
    // A typed strike in hundredths, to the nearest; -1 when empty.
    static int32_t StrikeHundredths(const std::string& text);

    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void OnSearch();
    void OnSave();
    void OnSelectAll();
    void OnClearAll();
    void OnExit();
    CListCtrl* List() const;
    int16_t CurrentMarketBit() const { return m_nMarketBit; }

private:
    void SetColumns();
    void FillPortfolioCombo();
    void OnSelChangeMarket();
    void OnInstrumentChanged();
    void OnContractFieldFocus();
    void OnSelChangePortfolio();

    void ListAllContracts();
    void SearchContracts();
    void ListPortfolioContracts(const std::string& name);
    void SaveSelection();

    void ClearRows();
    void AddRow(const ldb_security_info& s, const char* letter, int16_t bit);
    TICKER_SEL_ROW* Row(int row) const;
    void ClearPortfolioChoice();
    void EnableListButtons(bool on);
    void Enable(int id, bool on);
    void SetStatus(const std::string& text);
    std::string Text(int id, size_t limit) const;

    std::vector<std::unique_ptr<TICKER_SEL_ROW>> m_Rows;
    int16_t m_nMarketBit = 4;
    int m_nMarketIndex = 0;
    int m_nPortfolio = -1;
};
