// The spread and currency combination list pages: the combinations of the local database chosen
// by instrument, symbols and leg expiries, and the selected rows sent to a market watch as
// combination rows. CCombinationListPage holds what the two pages share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/gedit.h"
#include "ldb/masterkeys.h"
#include "marketwatch/marketwatch.h"
#include "platform/dialog.h"

class CListCtrl;

// The first market watch of the window table that is shown; null when none is.
HWND FirstVisibleMarketWatch();

// A currency combination's item: both legs and a third field that is always 0.
using TOKEN_ITEM_CROSSCURRENCY_DATA = TOKEN_ITEM_SPD_DATA;

class CCombinationListPage : public CPropertyPage {
public:
    ~CCombinationListPage() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* dx) override;

    void OnSearch();
    void OnSelectAll();
    void OnClearAll();
    virtual void OnSetToMarketWatch() = 0;
    CListCtrl* List() const;
    // The rows' items in list order, of the selected rows only when asked.
    std::vector<TOKEN_ITEM_SPD_DATA> Items(bool selectedOnly) const;

protected:
    struct Column {
        const char* title;
        int width;
    };
    CCombinationListPage(UINT templateId, int slot, int listId, std::vector<Column> columns);

    // Every combination, and those of the instrument and fields given, as rows.
    virtual void ListAll() = 0;
    virtual void ListBySelection(int instrumentCode) = 0;
    // The fields that "ALL" empties and disables.
    virtual std::vector<int> FieldIds() const = 0;

    void AppendRow(const std::vector<std::string>& cells, int32_t token1, int32_t token2);
    // Both listings' end: drawing back, the first row focused, the count or "No records found.".
    void FinishListing(bool bySelection);
    std::string Field(int id, size_t limit) const;
    // A date field as the exchange seconds of its day at the expiry time; -1 when it is empty.
    int32_t ExpiryOf(int id) const;
    void SetStatus(const std::string& text);
    void Enable(int id, bool on);

    // The hidden E&xit closes the currency page; on the spread page it has no role.
    bool m_bExitCloses = false;

private:
    void FillInstrumentCombo();
    void OnSelChangeInstrument();
    void OnSelectionChanged();
    void ReleaseRows();
    void OnClosePage();

    int m_nSlot;
    int m_nListId;
    std::vector<Column> m_Columns;
    std::vector<std::unique_ptr<TOKEN_ITEM_SPD_DATA>> m_Rows;
    CGEdit m_Expiry1;
    CGEdit m_Expiry2;
};

// Page 1 of the security list sheet (dialog slot 25): spread contracts sent as spread rows of
// the match types checked.
class CSpreadCombinationList : public CCombinationListPage {
public:
    static constexpr int kDialogSlot = 25;
    CSpreadCombinationList();
    BOOL OnInitDialog() override;
    void OnSetToMarketWatch() override;

protected:
    void ListAll() override;
    void ListBySelection(int instrumentCode) override;
    std::vector<int> FieldIds() const override;

private:
    void AddRows(const LdbSpreadContractList& records);
};

// The currency combinations (dialog slot 28); no command opens it, a sheet may host it.
class CCrossCurrencyList : public CCombinationListPage {
public:
    static constexpr int kDialogSlot = 28;
    CCrossCurrencyList();
    void OnSetToMarketWatch() override;

protected:
    void ListAll() override;
    void ListBySelection(int instrumentCode) override;
    std::vector<int> FieldIds() const override;

private:
    void AddRows(const LdbCrossCurrencyList& records);
};
