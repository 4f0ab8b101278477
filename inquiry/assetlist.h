// The asset pages: CAssetList, the security list sheet's third page, searches the asset master by
// the beginning of a name and sends the selected assets to the first shown market watch as rows;
// CAssetPrecision lists every asset with its price precision, read-only, for the limits sheet.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dialog.h"

class CListCtrl;

class CAssetList : public CPropertyPage {
public:
    static constexpr int kDialogSlot = 26;
    static constexpr size_t kNameLimit = 22;

    CAssetList();
    ~CAssetList() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Escape and the hidden E&xit leave the page as it is.
    void OnCancel() override {}

    void OnSearch();
    void OnSelectAll();
    void OnClearAll();
    void OnSetToMarketWatch();
    CListCtrl* List() const;
    // The tokens of the rows last sent to a market watch.
    const std::vector<int32_t>& SentTokens() const { return m_Tokens; }

private:
    void SearchAssets(const std::string& prefix);
    void SetStatus(const std::string& text);
    void Enable(int id, bool on);

    std::vector<int32_t> m_Tokens;
};

class CAssetPrecision : public CPropertyPage {
public:
    CAssetPrecision();
    BOOL OnInitDialog() override;
    CListCtrl* List() const;
};
