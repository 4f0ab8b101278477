// The security list sheet: the security list page, the spread combination list and the asset list,
// in that order. Modeless and one at a time (a kept dialog of the session), opened on a page by
// Shift+F7 and Ctrl+F12; OK, Cancel and the close box destroy it and nothing is saved by closing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/dialog.h"

class CSecurityList;
class CSpreadCombinationList;

class CSecListSheet : public CPropertySheet {
public:
    static constexpr int kDialogSlot = 29;
    using PageMaker = std::function<std::unique_ptr<CPropertyPage>()>;

    CSecListSheet(const std::string& caption, CWidgetWnd* parent, UINT startPage);
    ~CSecListSheet() override;

    // The asset list page, and the targets of the Security List, Spread Combination List and Asset
    // List commands.
    static void Install();
    // The third page's maker (the asset list); without one the sheet holds two pages.
    static void SetAssetPageMaker(PageMaker maker);
    // The open sheet on the page asked, or a new one; false when it could not be made.
    static bool Open(int page);
    static CSecListSheet* Kept();

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

    CSecurityList* SecurityList() const { return m_pSecurityList.get(); }
    CSpreadCombinationList* SpreadCombinations() const { return m_pSpreads.get(); }
    CPropertyPage* AssetPage() const { return m_pAssets.get(); }

private:
    std::unique_ptr<CSecurityList> m_pSecurityList;
    std::unique_ptr<CSpreadCombinationList> m_pSpreads;
    std::unique_ptr<CPropertyPage> m_pAssets;
};
