// The terminal's resource tables: lookups by id, and a dialog made from its template with the
// dialog units of the template's font.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include <string>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/keys.h"
#include "resources/resources.h"
#include "resources/tables.h"

namespace {

class Resources : public ::testing::Test {
protected:
    void SetUp() override { resources::Install(); }
    void TearDown() override { platform::SetResourceSource(nullptr); }
};

TEST_F(Resources, TheCalendarDialogIsMeasuredInItsMsSansSerifUnits) {
    const DialogTemplate* t = resources::FindDialog(resources::IDD_CALENDAR);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ("MS Sans Serif", t->fontFace);
    EXPECT_EQ(8, t->fontPoints);
    // 8-point MS Sans Serif measures 6 by 13 per 4 by 8 dialog units.
    const SIZE base = platform::DialogBaseUnitsOf(*t);
    EXPECT_EQ(6, base.cx);
    EXPECT_EQ(13, base.cy);

    CDialog dlg(resources::IDD_CALENDAR);
    ASSERT_TRUE(dlg.Create(resources::IDD_CALENDAR));
    RECT client;
    dlg.GetClientRect(&client);
    EXPECT_EQ(186, client.right);   // 124 * 6 / 4
    EXPECT_EQ(167, client.bottom);  // 103 * 13 / 8 = 167.4
    auto* cal = dynamic_cast<CMonthCalCtrl*>(dlg.GetDlgItem(resources::IDC_CALENDAR));
    ASSERT_NE(nullptr, cal);
    RECT r;
    cal->GetWindowRect(&r);
    dlg.ScreenToClient(&r);
    // (3, 0, 118 x 100): 4.5 rounds to 5, 162.5 to 163.
    EXPECT_EQ(CRect(5, 0, 5 + 177, 163), r);
    EXPECT_TRUE(cal->GetStyle() & WS_TABSTOP);
    EXPECT_FALSE(dlg.IsWindowVisible());  // not visible when created
    dlg.DestroyWindow();
}

TEST_F(Resources, MonthAbbreviationsAndMissingEntries) {
    EXPECT_EQ("JAN", LoadString(resources::IDS_MONTH_BASE + 1));
    EXPECT_EQ("DEC", LoadString(resources::IDS_MONTH_BASE + 12));
    EXPECT_EQ("", LoadString(resources::IDS_MONTH_BASE));
    char buf[3];
    EXPECT_EQ(2, LoadString(resources::IDS_MONTH_BASE + 3, buf, sizeof(buf)));
    EXPECT_STREQ("MA", buf);
    EXPECT_EQ(nullptr, resources::FindDialog(1));
    EXPECT_EQ(nullptr, platform::FindDialogTemplate(1));
    EXPECT_EQ(nullptr, resources::FindMenu(1));
    EXPECT_EQ(nullptr, platform::LoadAccelerators(1));
}

TEST_F(Resources, ThePreLogonKeysAreExactlyTheFiveMarkedForUseBeforeLogon) {
    struct Case {
        BYTE flags;
        UINT key;
        UINT command;
    };
    const Case cases[] = {
        {FVIRTKEY | FALT, VK_F1 + 6, 7017},               // Alt+F7: online backup
        {FVIRTKEY | FALT, VK_F1, 7026},                   // Alt+F1: help
        {FVIRTKEY | FCONTROL, VK_SPACE, 32771},           // Ctrl+Space: system configuration
        {FVIRTKEY | FCONTROL | FSHIFT, 'S', 32860},       // Ctrl+Shift+S: graphs
        {FVIRTKEY | FALT, 'P', 32785},                    // Alt+P: automatic ticker
    };
    const AcceleratorTable* table = platform::LoadAccelerators(resources::IDR_PRELOGON_KEYS);
    ASSERT_NE(nullptr, table);
    ASSERT_EQ(std::size(cases), table->entries.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].command);
        EXPECT_EQ(cases[i].flags, table->entries[i].fVirt);
        EXPECT_EQ(cases[i].key, table->entries[i].key);
        EXPECT_EQ(cases[i].command, table->entries[i].cmd);
    }
}

// Every check box and radio button that a dialog shows has room for its box and its whole label in
// the dialog's own font: "Black Scholes" showed as "Black Schole", and some thirty more were cut.
TEST_F(Resources, EveryShownCheckBoxAndRadioButtonHoldsItsWholeLabel) {
    int measured = 0;
    for (const DialogTemplate& t : resources::DialogTable()) {
        CDialog dlg(t.id);
        ASSERT_TRUE(dlg.Create(t.id)) << t.id;
        for (const DialogControl& c : t.controls) {
            const UINT kind = c.style & BS_TYPEMASK;
            const bool choice = kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
                                kind == BS_AUTO3STATE || kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
            if (c.className != "Button" || !choice || (c.style & WS_VISIBLE) == 0 || c.text.empty()) continue;
            CWidgetWnd* box = dlg.GetDlgItem(c.id);
            auto* button = box != nullptr ? qobject_cast<QAbstractButton*>(box->GetSafeWidget()) : nullptr;
            if (button == nullptr) continue;  // a static nobody addresses
            ++measured;
            RECT r{};
            box->GetWindowRect(&r);
            const int needs = button->sizeHint().width();
            EXPECT_LE(needs, r.right - r.left) << "dialog " << t.id << " (" << t.caption << "): \"" << c.text
                                              << "\" needs " << needs << " in " << (r.right - r.left);
        }
        dlg.DestroyWindow();
    }
    EXPECT_GT(measured, 30);
}

}  // namespace
