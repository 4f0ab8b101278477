/*
 * Chooses which of three limits pages the sessions allow and shows them in one modeless sheet.
 * Install must run before the first Open: it registers the page makers and the menu command, and a
 * page without a maker is not offered. Open reuses the sheet kept in its gApp slot or creates one,
 * whose constructor builds the chosen pages. Closing destroys the window, and PostNcDestroy
 * empties the slot and settles who deletes the object.
 */
#include "limits/usrbrlimitssheet.h"

#include "limits/branchlimits.h"
#include "limits/collaterallimit.h"
#include "limits/userlimits.h"
#include "platform/msgbox.h"
#include "resources/commandids.h"
#include "session/appsession.h"
#include "winbase/app.h"

namespace {

constexpr int kSheetCm = 0;
constexpr int kSheetCo = 1;
constexpr const char* kSheetRefused = "Function not available!";

// Indexed by the kind's number, which must be 0 to 2. A kind that was not registered compares
// equal to nullptr.
CUsrBrLimitsSheet::PageMaker& Maker(LimitsPageKind kind) {
    static CUsrBrLimitsSheet::PageMaker makers[3];
    return makers[static_cast<int>(kind)];
}

bool ActiveAs(int market, std::initializer_list<int16_t> types) {
    const CMarketSession& s = gApp.m_MarketSession[static_cast<size_t>(market)];
    if (s.m_bActive.Load() == 0) return false;
    for (int16_t t : types)
        if (s.m_nUserType == t) return true;
    return false;
}

}  // namespace

// The category is the CO session's and limits only the CO conditions. With CM inactive, all makers
// registered and CO type 4, category 3 gives the collateral page alone, category 2 all three, and
// category 1 branch and user.
LIMITS_PAGE_CHOICE ChooseLimitsPages() {
    LIMITS_PAGE_CHOICE c;
    const int16_t category = gApp.m_MarketSession[kSheetCo].m_nUserCategory;
    c.branch = ActiveAs(kSheetCm, {4}) || (ActiveAs(kSheetCo, {4}) && category != 3);
    c.user = ActiveAs(kSheetCm, {4, 5}) || (ActiveAs(kSheetCo, {0, 4, 5}) && category != 3);
    c.collateral = ActiveAs(kSheetCo, {4}) && (category == 2 || category == 3 || category == 4);
    // A page applies only where it can be built.
    c.branch = c.branch && Maker(LimitsPageKind::Branch) != nullptr;
    c.user = c.user && Maker(LimitsPageKind::User) != nullptr;
    c.collateral = c.collateral && Maker(LimitsPageKind::Collateral) != nullptr;
    return c;
}

void CUsrBrLimitsSheet::RegisterPage(LimitsPageKind kind, PageMaker maker) { Maker(kind) = std::move(maker); }

void CUsrBrLimitsSheet::Install() {
    RegisterPage(LimitsPageKind::Branch, [] { return std::make_unique<CBranchLimits>(); });
    RegisterPage(LimitsPageKind::User, [] { return std::make_unique<CUserLimits>(); });
    RegisterPage(LimitsPageKind::Collateral, [] { return std::make_unique<CCollateralLimitDlg>(); });
    VEVARORADEre::SetCommandTarget(ID_USER_BRANCH_LIMITS, [](CWnd*, int page) { return Open(page); });
}

CUsrBrLimitsSheet::CUsrBrLimitsSheet(const std::string& title, CWidgetWnd* parent, UINT firstPage)
    : CPropertySheet(title, parent, firstPage) {
    const LIMITS_PAGE_CHOICE choice = ChooseLimitsPages();
    // The order must match the numbers of LimitsPageKind, because i is cast to a kind below.
    const bool wanted[3] = {choice.branch, choice.user, choice.collateral};
    for (int i = 0; i < 3; ++i) {
        if (!wanted[i]) continue;
        m_pPages[i] = Maker(static_cast<LimitsPageKind>(i))();
        if (m_pPages[i]) AddPage(m_pPages[i].get());
    }
}

CUsrBrLimitsSheet::~CUsrBrLimitsSheet() {
    for (auto& page : m_pPages) {
        // The sheet holds a plain pointer while m_pPages owns the page, so the page is taken out
        // before it is deleted.
        if (page) RemovePage(page.get());
        page.reset();
    }
}

CPropertyPage* CUsrBrLimitsSheet::Page(LimitsPageKind kind) const { return m_pPages[static_cast<int>(kind)].get(); }

CUsrBrLimitsSheet* CUsrBrLimitsSheet::Kept() {
    return SessionExists() ? dynamic_cast<CUsrBrLimitsSheet*>(gApp.GetDialog(kKeptUserBranchLimits)) : nullptr;
}

// firstPage counts only when a sheet is created; a kept one is brought to the front with the pages
// it was built with.
bool CUsrBrLimitsSheet::Open(int firstPage) {
    if (!SessionExists()) return false;
    CUsrBrLimitsSheet* sheet = Kept();
    if (sheet == nullptr) {
        // The sessions are read now, not when the menu was drawn: a combination for which no page
        // applies opens nothing.
        const LIMITS_PAGE_CHOICE choice = ChooseLimitsPages();
        if (!choice.branch && !choice.user && !choice.collateral) {
            AfxMessageBox(kSheetRefused, MB_OK);
            return false;
        }
        const bool branchManager = gApp.m_MarketSession[kSheetCo].m_nUserType == 5;
        const std::string title = branchManager ? "User Order Value Limits" : "User/Branch Order Value Limits";
        auto made = std::make_unique<CUsrBrLimitsSheet>(title, dynamic_cast<CWidgetWnd*>(gApp.m_pMainFrame),
                                                        static_cast<UINT>(firstPage));
        // Until release the unique_ptr owns the sheet, so a failed Create frees it. Afterwards the
        // window's end governs its life, through PostNcDestroy.
        if (!made->Create(dynamic_cast<CWidgetWnd*>(gApp.m_pMainFrame))) return false;
        sheet = made.release();
        gApp.SetDialog(kKeptUserBranchLimits, sheet, sheet);
    }
    sheet->ShowWindow(SW_SHOW);
    sheet->BringWindowToTop();
    return true;
}

BOOL CUsrBrLimitsSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // Both buttons simply close the modeless sheet; the base class does not see these clicks.
    if (HIWORD(wParam) == BN_CLICKED && (id == IDOK || id == IDCANCEL)) {
        DestroyWindow();
        return TRUE;
    }
    return CPropertySheet::OnCommand(wParam, lParam);
}

void CUsrBrLimitsSheet::OnClose() { DestroyWindow(); }

void CUsrBrLimitsSheet::PostNcDestroy() {
    // A sign-off takes the sheet out of its slot and deletes it itself after destroying it; only
    // a sheet still in its slot (closed by the dealer) deletes itself.
    const bool kept = !SessionExists() || gApp.GetDialog(kKeptUserBranchLimits) == this;
    // The slot is compared above before it is emptied here; the other way round a sheet closed by
    // the dealer would not find itself there.
    if (SessionExists()) gApp.ClearDialog(this);
    // Deletion waits because DestroyWindow, called from OnCommand or OnClose, is still running on
    // this object.
    if (kept) platform::DeleteWhenIdle(this);
}
