// The date edits' calendar: the in-place month calendar below the edit and the calendar dialog,
// the date texts they write and the stepping through the session's expiry dates.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

#include "controls/calctrldlg.h"
#include "controls/gedit.h"
#include "core/utility.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "platform/sysmetrics.h"
#include "resources/resources.h"
#include "session/appsession.h"
#include "tests/common/modal_dialog.h"
#include "tests/common/pump_until.h"
#include "tests/controls/edit_fixture.h"

using namespace edittest;

namespace {

// Drives date edits with key clicks and hand-made calendar notifications, then checks the text
// they write. CalendarTest replaces the session's expiry dates with three known ones before the
// owner window exists, and puts the old list back once that window is gone. That list steers the
// tests: Down opens on its first date, the arrows walk through it, and its ends bound what may be
// picked. CalendarDialogTest repeats the stepping with the modal dialog, which has to be checked
// while it is still open.
SYSTEMTIME Day(int year, int month, int day) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    return st;
}

class CalendarTest : public GEditTest {
protected:
    void SetUp() override {
        // A session that already stands is used and left standing; TearDown destroys one just when
        // it was created here.
        m_ownSession = !SessionExists();
        if (m_ownSession) CreateSession();
        m_savedDates = gApp.m_ExpiryDates;
        gApp.m_ExpiryDates.clear();
        // Kept in ascending order, because the tests take the first and last entries as the ends
        // of the allowed range.
        for (const char* d : {"05MAR2025", "27MAR2025", "24APR2025"})
            gApp.m_ExpiryDates.push_back(CUtility::ExpiryTextToSeconds(d));
        GEditTest::SetUp();
    }
    // Undoes SetUp in reverse: the window goes first, then the list is restored, and the session
    // goes last because the restore still uses gApp. Edits are locals of the test bodies, so they
    // are destroyed before this runs.
    void TearDown() override {
        GEditTest::TearDown();
        gApp.m_ExpiryDates = m_savedDates;
        if (m_ownSession) DestroySession();
    }
    std::unique_ptr<CGEdit> DateEdit() {
        auto edit = MakeEdit(GEM_DATE);
        // The popup closes when the edit loses the focus, so the edit must have it before a
        // calendar is opened.
        edit->SetFocus();
        return edit;
    }
    static void Key(CGEdit& edit, Qt::Key key) {
        QTest::keyClick(edit.GetSafeWidget(), key);
        // Handles whatever the key caused to be posted before the caller checks the result.
        platform::PumpMessages();
    }
    // A notification of the in-place calendar for a day, as a click in it would send.
    static void FromPopup(CGEdit& edit, UINT code, const SYSTEMTIME& day) {
        // The popup must be open, since its handle is read here. Both ends of the selection are
        // the same day, and the message is sent rather than posted, so nm can live on the stack.
        NMSELCHANGE nm{};
        nm.hdr.hwndFrom = edit.GetCalendarPopup()->GetSafeHwnd();
        nm.hdr.idFrom = GEDIT_CALENDAR_ID;
        nm.hdr.code = code;
        nm.stSelStart = day;
        nm.stSelEnd = day;
        edit.SendMessage(WM_NOTIFY, GEDIT_CALENDAR_ID, reinterpret_cast<LPARAM>(&nm));
    }
    bool m_ownSession = false;
    std::vector<int32_t> m_savedDates;
};

// Covers one-digit and two-digit days as well as the first and last months, where padding or an
// offset in the month index would show.
TEST_F(CalendarTest, DateTextsHaveTwoDayDigitsTheMonthAndTheYear) {
    const struct {
        SYSTEMTIME day;
        const char* text;
    } cases[] = {
        {Day(2025, 3, 5), "05MAR2025"},
        {Day(2025, 3, 15), "15MAR2025"},
        {Day(2024, 1, 5), "05JAN2024"},
        {Day(2023, 12, 31), "31DEC2023"},
    };
    for (const auto& c : cases) EXPECT_EQ(controls::CalendarDateText(c.day), c.text);
}

TEST_F(CalendarTest, WithoutListedExpiriesDownOpensNothing) {
    // Empties the test's own list; the saved one still comes back in TearDown.
    gApp.m_ExpiryDates.clear();
    auto edit = DateEdit();
    Key(*edit, Qt::Key_Down);
    EXPECT_EQ(edit->GetCalendarPopup(), nullptr);
    EXPECT_EQ(edit->GetWindowTextString(), "");
}

// The list is a ring. From 05MAR2025, Right gives 27MAR2025, 24APR2025 and then 05MAR2025 again,
// and Left from there goes back to 24APR2025. The edit's text and the popup's selection must agree
// after each step.
TEST_F(CalendarTest, DownOpensThePopupOnTheFirstExpiryAndLeftAndRightStepThroughTheList) {
    auto edit = DateEdit();
    Key(*edit, Qt::Key_Down);
    CMonthCalCtrl* popup = edit->GetCalendarPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsWindowVisible());
    EXPECT_EQ(edit->GetWindowTextString(), "05MAR2025");
    SYSTEMTIME sel{};
    ASSERT_TRUE(popup->GetCurSel(&sel));
    EXPECT_EQ(controls::CalendarDateText(sel), "05MAR2025");
    // A second Down opens no second calendar.
    Key(*edit, Qt::Key_Down);
    EXPECT_EQ(edit->GetCalendarPopup(), popup);

    // Each row starts from the date the previous one reached, so the rows cannot be reordered on
    // their own.
    const struct {
        Qt::Key key;
        const char* text;
    } steps[] = {
        {Qt::Key_Right, "27MAR2025"}, {Qt::Key_Right, "24APR2025"}, {Qt::Key_Right, "05MAR2025"},
        {Qt::Key_Left, "24APR2025"},  {Qt::Key_Left, "27MAR2025"},
    };
    for (const auto& s : steps) {
        Key(*edit, s.key);
        EXPECT_EQ(edit->GetWindowTextString(), s.text);
        ASSERT_TRUE(popup->GetCurSel(&sel));
        EXPECT_EQ(controls::CalendarDateText(sel), s.text);
    }
    // Up closes it.
    Key(*edit, Qt::Key_Up);
    EXPECT_EQ(edit->GetCalendarPopup(), nullptr);
}

TEST_F(CalendarTest, TheCalendarRefusesADateOutsideTheListedRange) {
    auto edit = DateEdit();
    Key(*edit, Qt::Key_Down);
    CMonthCalCtrl* popup = edit->GetCalendarPopup();
    ASSERT_NE(popup, nullptr);
    // The control does not take it, and a pick of it writes nothing.
    const SYSTEMTIME after = Day(2025, 4, 25), before = Day(2025, 3, 4), inside = Day(2025, 4, 1);
    EXPECT_FALSE(popup->SetCurSel(&after));
    for (const SYSTEMTIME& d : {after, before}) {
        // Sent straight to the edit, bypassing the control's own refusal, so this checks that the
        // edit tests the range too.
        FromPopup(*edit, MCN_SELECT, d);
        FromPopup(*edit, MCN_SELCHANGE, d);
        EXPECT_EQ(edit->GetWindowTextString(), "05MAR2025");
    }
    // A day inside the range is written, listed or not.
    FromPopup(*edit, MCN_SELCHANGE, inside);
    EXPECT_EQ(edit->GetWindowTextString(), "01APR2025");
}

TEST_F(CalendarTest, WithoutTrackingNeitherArrowsNorClicksChangeTheDate) {
    auto edit = DateEdit();
    edit->EnableCalendarTracking(FALSE);
    Key(*edit, Qt::Key_Down);
    ASSERT_NE(edit->GetCalendarPopup(), nullptr);
    // Opening writes the first expiry even with tracking off, so this text is the baseline for the
    // two attempts below.
    EXPECT_EQ(edit->GetWindowTextString(), "05MAR2025");
    Key(*edit, Qt::Key_Right);
    FromPopup(*edit, MCN_SELCHANGE, Day(2025, 3, 27));
    EXPECT_EQ(edit->GetWindowTextString(), "05MAR2025");
    edit->EnableCalendarTracking(TRUE);
    // The same notification that was just ignored is now accepted, which shows that tracking, not
    // the date, made the difference.
    FromPopup(*edit, MCN_SELCHANGE, Day(2025, 3, 27));
    EXPECT_EQ(edit->GetWindowTextString(), "27MAR2025");
}

TEST_F(CalendarTest, ThePopupClosesOnDoubleClickAndWhenTheEditLosesTheFocus) {
    auto edit = DateEdit();
    // Exists to take the focus away later; it has its own id because both edits share one owner.
    auto other = MakeEdit(GEM_FREE, 43);
    Key(*edit, Qt::Key_Down);
    ASSERT_NE(edit->GetCalendarPopup(), nullptr);
    NMHDR dbl{edit->GetCalendarPopup()->GetSafeHwnd(), GEDIT_CALENDAR_ID, NM_DBLCLK};
    edit->SendMessage(WM_NOTIFY, GEDIT_CALENDAR_ID, reinterpret_cast<LPARAM>(&dbl));
    EXPECT_EQ(edit->GetCalendarPopup(), nullptr);

    Key(*edit, Qt::Key_Down);
    ASSERT_NE(edit->GetCalendarPopup(), nullptr);
    other->SetFocus();
    // The close may come some time after the focus change, so the test waits for it instead of
    // checking at once.
    ASSERT_TRUE(PumpUntil([&] { return edit->GetCalendarPopup() == nullptr; }));
    // A calendar open when the edit goes goes with it.
    edit->SetFocus();
    Key(*edit, Qt::Key_Down);
    ASSERT_NE(edit->GetCalendarPopup(), nullptr);
    // Counted with the popup open, so destroying the edit must lower the number by two: the edit
    // and its calendar.
    const size_t before = platform::LiveWindowCount();
    edit.reset();
    platform::PumpMessages();
    EXPECT_EQ(platform::LiveWindowCount(), before - 2);
}

TEST_F(CalendarTest, APopupThatWouldReachBelowTheScreenOpensAboveTheEdit) {
    // Puts the owner's top 80 pixels above the bottom of the screen, at 1000 on a screen 1080
    // high, which leaves no room for a month below the edit. It must happen before Down, as the
    // popup is placed when it opens.
    owner.MoveWindow(0, GetSystemMetrics(SM_CYSCREEN) - 80, 400, 80);
    auto edit = DateEdit();
    Key(*edit, Qt::Key_Down);
    ASSERT_NE(edit->GetCalendarPopup(), nullptr);
    RECT e{}, p{};
    edit->GetWindowRect(&e);
    edit->GetCalendarPopup()->GetWindowRect(&p);
    EXPECT_EQ(p.bottom, e.top);
    EXPECT_EQ(p.left, e.left);
}

class CalendarDialogTest : public CalendarTest {
protected:
    void SetUp() override {
        CalendarTest::SetUp();
        resources::Install();
    }
    // Presses Down in the edit and, once the dialog is up, runs inside on it.
    void WhileOpen(CGEdit& edit, const std::function<void(CCalCtrlDlg&)>& inside) {
        // The key press is passed as a function because it does not return while the modal dialog
        // runs. For the same reason, inside should finish with a key that closes the dialog, as
        // both tests do.
        EXPECT_TRUE(modaltest::WithModalDialog<CCalCtrlDlg>([&] { Key(edit, Qt::Key_Down); }, inside));
    }
    // A key to the calendar's day table, which has the focus as the user types.
    static void KeyIn(CCalCtrlDlg& dlg, Qt::Key key) {
        // The day table is a child widget of the calendar, and a key click goes to exactly the
        // widget it is given. The calendar itself is used if no table is found.
        QWidget* calendar = dlg.GetDlgItem(resources::IDC_CALENDAR)->GetSafeWidget();
        QWidget* days = calendar->findChild<QAbstractItemView*>();
        QTest::keyClick(days != nullptr ? days : calendar, key);
        platform::PumpMessages();
    }
};

TEST_F(CalendarDialogTest, TheDialogStepsThroughTheListAndTabWritesTheDateAndReportsTab) {
    auto edit = DateEdit();
    // Must be set before Down, which then opens the dialog instead of the in-place popup;
    // GetCalendarPopup() is still null at the end.
    edit->m_calendarDialog = 1;
    WhileOpen(*edit, [&](CCalCtrlDlg& dlg) {
        EXPECT_EQ(edit->GetWindowTextString(), "05MAR2025");
        // It opens at the edit's bottom-left corner.
        RECT e{}, d{};
        edit->GetWindowRect(&e);
        dlg.GetWindowRect(&d);
        EXPECT_EQ(d.left, e.left);
        EXPECT_EQ(d.top, e.bottom);
        // Each arrow lands on a listed date, not a day beside it.
        KeyIn(dlg, Qt::Key_Right);
        EXPECT_EQ(edit->GetWindowTextString(), "27MAR2025");
        // Two steps back from 27MAR2025 pass 05MAR2025 and wrap around to 24APR2025.
        KeyIn(dlg, Qt::Key_Left);
        KeyIn(dlg, Qt::Key_Left);
        EXPECT_EQ(edit->GetWindowTextString(), "24APR2025");
        KeyIn(dlg, Qt::Key_Tab);
        EXPECT_FALSE(dlg.GetSafeWidget()->isVisible());
    });
    EXPECT_EQ(edit->GetCalendarPopup(), nullptr);
    EXPECT_EQ(edit->GetWindowTextString(), "24APR2025");
    // The report may reach the owner after the dialog has closed, so the test pumps until it does.
    // The whole list is searched because other notes may surround it; 40 is MakeEdit's default id.
    ASSERT_TRUE(PumpUntil([&] {
        for (const Note& n : owner.notes)
            if (n.id == 40 && n.code == VK_TAB) return true;
        return false;
    }));
}

// Escape does not undo: Right has already written 27MAR2025 into the edit, and that text stays.
// What differs from Tab is the key code the owner receives.
TEST_F(CalendarDialogTest, EscapeClosesTheDialogKeepingTheLastDateAndIsReported) {
    auto edit = DateEdit();
    edit->m_calendarDialog = 1;
    WhileOpen(*edit, [&](CCalCtrlDlg& dlg) {
        KeyIn(dlg, Qt::Key_Right);
        KeyIn(dlg, Qt::Key_Escape);
        EXPECT_FALSE(dlg.GetSafeWidget()->isVisible());
    });
    EXPECT_EQ(edit->GetWindowTextString(), "27MAR2025");
    ASSERT_TRUE(PumpUntil([&] {
        for (const Note& n : owner.notes)
            if (n.id == 40 && n.code == VK_ESCAPE) return true;
        return false;
    }));
}

}  // namespace
