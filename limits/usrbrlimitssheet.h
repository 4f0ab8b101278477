// The user and branch limits sheet: the branch limits, user limits and collateral limit pages
// that the logged-on markets, their user types and the CO member category allow. Modeless, one
// at a time (a kept dialog of the session), opened by Ctrl+Shift+L. The branch and collateral
// pages are built elsewhere and join through the page makers; a page whose maker is absent is
// left out.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/dialog.h"

// The session's kept-dialog slot of the open sheet.
inline constexpr int kKeptUserBranchLimits = 12;

enum class LimitsPageKind { Branch = 0, User = 1, Collateral = 2 };

class CUsrBrLimitsSheet : public CPropertySheet {
public:
    using PageMaker = std::function<std::unique_ptr<CPropertyPage>()>;

    CUsrBrLimitsSheet(const std::string& title, CWidgetWnd* parent, UINT firstPage);
    ~CUsrBrLimitsSheet() override;

    // Installs the pages' makers and the target of the menu command.
    static void Install();
    // A page kind's maker; an empty one removes it.
    static void RegisterPage(LimitsPageKind kind, PageMaker maker);
    // The menu command: checks the sessions as it runs, builds the sheet when none is open and
    // shows it; false (with "Function not available!") when no page applies.
    static bool Open(int firstPage);
    static CUsrBrLimitsSheet* Kept();

    CPropertyPage* Page(LimitsPageKind kind) const;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;
    void PostNcDestroy() override;

private:
    std::unique_ptr<CPropertyPage> m_pPages[3];
};

// Which pages the sessions allow, in the sheet's order (branch, user, collateral).
struct LIMITS_PAGE_CHOICE {
    bool branch = false;
    bool user = false;
    bool collateral = false;
};
LIMITS_PAGE_CHOICE ChooseLimitsPages();
