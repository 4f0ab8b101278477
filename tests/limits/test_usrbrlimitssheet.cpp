// The user and branch limits sheet opened by Ctrl+Shift+L on the market watch, logged on through
// the real logon window: which pages each logon gets, the title, the one sheet kept, and OK,
// Cancel and the close box closing it. The branch and collateral pages are stand-ins here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "limits/userlimits.h"
#include "limits/usrbrlimitssheet.h"
#include "platform/resource.h"
#include "tests/limits/userlimits_fixture.h"

namespace {

using namespace resources;

// The static list keeps each template until the program ends, so a page may hold on to the bare
// pointer. It stores unique_ptrs because a growing vector moves its elements, but not the
// templates they point to.
const DialogTemplate* StandInTemplate(const char* caption) {
    static std::vector<std::unique_ptr<DialogTemplate>> made;
    auto t = std::make_unique<DialogTemplate>();
    t->caption = caption;
    t->style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    t->cx = 200;
    t->cy = 100;
    made.push_back(std::move(t));
    return made.back().get();
}

class UsrBrLimitsSheet : public limitstest::UsrBrSheetFixture {
protected:
    // The user page is not touched here. With collateral false nothing is withdrawn either, so a
    // collateral page registered earlier has to be removed by the caller first.
    static void StandInPages(bool collateral) {
        CUsrBrLimitsSheet::RegisterPage(LimitsPageKind::Branch, [] {
            return std::make_unique<CPropertyPage>(StandInTemplate("Branch Order Value Limit"));
        });
        if (collateral)
            CUsrBrLimitsSheet::RegisterPage(LimitsPageKind::Collateral, [] {
                return std::make_unique<CPropertyPage>(StandInTemplate("Collateral Limit"));
            });
    }
    static std::vector<std::string> Captions(CUsrBrLimitsSheet* s) {
        std::vector<std::string> out;
        for (int i = 0; s != nullptr && i < s->GetPageCount(); ++i) out.push_back(s->GetPage(i)->Caption());
        return out;
    }
    static std::string Title(CUsrBrLimitsSheet* s) {
        std::string t;
        s->GetWindowText(t);
        return t;
    }
};

TEST_F(UsrBrLimitsSheet, EachLogonGetsThePagesItsSessionAllows) {
    struct Case {
        const char* name;
        int user;
        const char* password;
        int16_t category;
        bool collateralBuilt;
        std::vector<std::string> pages;  // empty: refused
        const char* title;
    };
    // For the corporate manager the category decides: 4 gives all three pages, 3 only the
    // collateral page. In the last case that page is not registered, so none is left and the key
    // is refused. The branch manager and the dealer get the same page under different titles.
    const Case cases[] = {
        {"corporate manager, category 4", 20, "Corp@020", 4, true,
         {"Branch Order Value Limit", "User Order Value Limit", "Collateral Limit"}, "User/Branch Order Value Limits"},
        {"corporate manager, category 3", 20, "Corp@020", 3, true, {"Collateral Limit"}, "User/Branch Order Value Limits"},
        {"branch manager", 50, "Brmg@050", 1, true, {"User Order Value Limit"}, "User Order Value Limits"},
        {"dealer", 25, "Deal@025", 1, true, {"User Order Value Limit"}, "User/Branch Order Value Limits"},
        {"category 3 before the collateral page", 20, "Corp@020", 3, false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInPages(c.collateralBuilt);
        testhost::SignOnValues values;
        values.memberCategory = c.category;
        // Set before the logon, because the category reaches the session with the sign-on answer.
        host.SetSignOnValues(c.user, values);
        ASSERT_TRUE(LogOn(c.user, c.password));
        // Leaves only boxes raised by the key itself, so the refused case can expect exactly one.
        platform::ClearMessageBoxRecords();
        PressLimitsKey();
        CUsrBrLimitsSheet* sheet = CUsrBrLimitsSheet::Kept();
        if (c.pages.empty()) {
            EXPECT_EQ(sheet, nullptr);
            const auto boxes = platform::MessageBoxRecords();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "Function not available!");
        } else {
            ASSERT_NE(sheet, nullptr);
            EXPECT_EQ(Captions(sheet), c.pages);
            EXPECT_EQ(Title(sheet), c.title);
            EXPECT_TRUE(sheet->IsWindowVisible());
            // The sheet must be gone before the next case, as the key only shows a kept sheet
            // again, and that one would still have the pages of the previous logon.
            sheet->DestroyWindow();
            platform::PumpMessages();
            EXPECT_EQ(CUsrBrLimitsSheet::Kept(), nullptr);
        }
        // An empty factory withdraws the collateral page. The last case relies on this, since
        // StandInPages(false) would leave the page registered by the case before it.
        CUsrBrLimitsSheet::RegisterPage(LimitsPageKind::Collateral, {});
        ASSERT_TRUE(LogOff());
    }
}

TEST_F(UsrBrLimitsSheet, ASecondKeyOnlyShowsTheSheetAndOkCancelAndCloseBoxCloseIt) {
    ASSERT_TRUE(LogOn(20, "Corp@020"));
    // IDOK is 1 and IDCANCEL is 2, which leaves 0 free to mean the close box.
    for (int closer : {IDOK, IDCANCEL, 0}) {
        SCOPED_TRACE(closer);
        PressLimitsKey();
        CUsrBrLimitsSheet* sheet = CUsrBrLimitsSheet::Kept();
        ASSERT_NE(sheet, nullptr);
        // A corporate manager's sheet opens on the branch page.
        EXPECT_NE(gApp.GetWindow(WT_BRANCH_LIMITS, 0), nullptr);
        // Hidden first, so that being visible after the second key proves the key showed it; the
        // unchanged pointer proves it is still the same sheet.
        sheet->ShowWindow(SW_HIDE);
        PressLimitsKey();
        EXPECT_EQ(CUsrBrLimitsSheet::Kept(), sheet);
        EXPECT_TRUE(sheet->IsWindowVisible());
        if (closer == 0) {
            sheet->SendMessage(WM_CLOSE, 0, 0);
        } else {
            limitstest::Hand hand(*sheet);
            hand.Click(closer);
        }
        platform::PumpMessages();
        EXPECT_EQ(CUsrBrLimitsSheet::Kept(), nullptr);
        // The branch page must have left its slot too, or the check at the start of the next round
        // would pass on the old window.
        EXPECT_EQ(gApp.GetWindow(WT_BRANCH_LIMITS, 0), nullptr);
    }
}

}  // namespace

namespace {

TEST_F(UsrBrLimitsSheet, TheRealPagesJoinAManagersSheetAndStayOutOfADealers) {
    struct Case {
        const char* name;
        int user;
        const char* password;
        std::vector<std::string> pages;
    };
    const Case cases[] = {
        {"corporate manager, category 2", 20, "Corp@020",
         {"Branch Order Value Limit", "User Order Value Limit", "Collateral Limit Setup"}},
        {"dealer", 25, "Deal@025", {"User Order Value Limit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testhost::SignOnValues values;
        // Both logons get category 2, so the difference in their pages comes from the kind of
        // user.
        values.memberCategory = 2;
        host.SetSignOnValues(c.user, values);
        ASSERT_TRUE(LogOn(c.user, c.password));
        PressLimitsKey();
        CUsrBrLimitsSheet* sheet = CUsrBrLimitsSheet::Kept();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(Captions(sheet), c.pages);
        sheet->DestroyWindow();
        platform::PumpMessages();
        ASSERT_TRUE(LogOff());
    }
}

TEST_F(UsrBrLimitsSheet, ALogOffWithTheSheetOpenDestroysItOnce) {
    ASSERT_TRUE(LogOn(20, "Corp@020"));
    PressLimitsKey();
    ASSERT_NE(CUsrBrLimitsSheet::Kept(), nullptr);
    // The sign-off takes the sheet out of its slot and deletes it; the sheet must not too.
    ASSERT_TRUE(LogOff());
    // Lets any destroy still queued run inside this test, where a second delete would show, and
    // not in a later one.
    platform::PumpMessages();
    EXPECT_EQ(CUsrBrLimitsSheet::Kept(), nullptr);
    EXPECT_EQ(gApp.GetWindow(WT_BRANCH_LIMITS, 0), nullptr);
}

}  // namespace
