/*
 * Runs the one modeless property sheet that holds the security pages. Install names the asset
 * page's maker and routes the three list commands to Open, which turns the kept sheet to the asked
 * page or creates a new one. The session's dialog slot finds the sheet again, while the sheet owns
 * its pages and has itself deleted once its window has gone.
 */
#include "inquiry/seclistsheet.h"

#include "inquiry/assetlist.h"
#include "inquiry/combinationlist.h"
#include "inquiry/securitylist.h"
#include "platform/controls.h"
#include "resources/commandids.h"
#include "session/appsession.h"
#include "winbase/app.h"

namespace {

CSecListSheet::PageMaker& AssetPageMaker() {
    // Built on the first call, so a maker can be set whatever the order in which the program's
    // static objects start.
    static CSecListSheet::PageMaker maker;
    return maker;
}

}  // namespace

CSecListSheet::CSecListSheet(const std::string& caption, CWidgetWnd* parent, UINT startPage)
    : CPropertySheet(caption, parent, startPage), m_pSecurityList(std::make_unique<CSecurityList>()),
      m_pSpreads(std::make_unique<CSpreadCombinationList>()) {
    // OK and Cancel only: nothing on these pages is applied.
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    AddPage(m_pSecurityList.get());
    AddPage(m_pSpreads.get());
    if (AssetPageMaker()) m_pAssets = AssetPageMaker()();
    if (m_pAssets) AddPage(m_pAssets.get());
}

CSecListSheet::~CSecListSheet() {
    // The base class was given plain pointers to the pages and its destructor runs after the
    // members are gone, so the pages leave the sheet before they are freed.
    for (CPropertyPage* page : {static_cast<CPropertyPage*>(m_pAssets.get()), static_cast<CPropertyPage*>(m_pSpreads.get()),
                                static_cast<CPropertyPage*>(m_pSecurityList.get())})
        if (page != nullptr) RemovePage(page);
    m_pAssets.reset();
    m_pSpreads.reset();
    m_pSecurityList.reset();
}

void CSecListSheet::Install() {
    SetAssetPageMaker([] { return std::make_unique<CAssetList>(); });
    for (UINT id : {ID_SECURITY_LIST, ID_SPREAD_COMBINATION_LIST, ID_ASSET_LIST})
        VEVARORADEre::SetCommandTarget(id, [](CWnd*, int page) { return Open(page); });
}

void CSecListSheet::SetAssetPageMaker(PageMaker maker) { AssetPageMaker() = std::move(maker); }

CSecListSheet* CSecListSheet::Kept() {
    return SessionExists() ? dynamic_cast<CSecListSheet*>(gApp.GetDialog(kDialogSlot)) : nullptr;
}

bool CSecListSheet::Open(int page) {
    if (!SessionExists()) return false;
    CSecListSheet* sheet = Kept();
    if (sheet != nullptr) {
        sheet->SetActivePage(page);
        sheet->SetFocus();
    } else {
        // The unique_ptr frees the sheet when Create fails; after success it lets go, and
        // PostNcDestroy ends the sheet's life.
        auto made = std::make_unique<CSecListSheet>("Security List", nullptr, static_cast<UINT>(page));
        if (!made->Create(dynamic_cast<CWidgetWnd*>(gApp.m_pMainFrame))) return false;
        sheet = made.release();
        gApp.SetDialog(kDialogSlot, sheet, sheet);
    }
    sheet->ShowWindow(SW_SHOW);
    return true;
}

BOOL CSecListSheet::OnInitDialog() {
    const BOOL result = CPropertySheet::OnInitDialog();
    for (int id : {IDOK, IDCANCEL})
        if (CWidgetWnd* button = GetDlgItem(id)) CUtility::SetControlExStyle(this, button, WS_EX_STATICEDGE);
    return result;
}

BOOL CSecListSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && (id == IDOK || id == IDCANCEL)) {
        DestroyWindow();
        return TRUE;
    }
    return CPropertySheet::OnCommand(wParam, lParam);
}

LRESULT CSecListSheet::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        DestroyWindow();
        return 0;
    }
    return CPropertySheet::WindowProc(msg, wParam, lParam);
}

void CSecListSheet::PostNcDestroy() {
    // The slot is emptied first, so Kept cannot return a dying sheet; the deletion waits because
    // the window's own message handling may still be on the stack.
    if (SessionExists()) gApp.ClearDialog(this);
    platform::DeleteWhenIdle(this);
}
