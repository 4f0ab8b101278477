// The standard controls: what the user does reaches the parent with the notification codes;
// what code sets is silent; derived controls see keys and messages before the widget does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QToolButton>
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/drives.h"
#include "platform/dc.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "tests/common/temp_home.h"

namespace {

// Builds one log line from up to three numbers. The format must use %ld, because the arguments are
// passed as long; surplus arguments are ignored by snprintf, and a result over 127 characters is
// cut.
std::string Fmt(const char* f, long a, long b = 0, long c = 0) {
    char buf[128];
    std::snprintf(buf, sizeof(buf), f, a, b, c);
    return buf;
}

// Records the notifications of its controls.
class Parent : public CWidgetWnd {
public:
    std::vector<std::string> log;
    // While set, OnNotify answers TCN_SELCHANGING with TRUE, which keeps the tab strip on its
    // present tab.
    bool refuseTabChange = false;
    // The button's check state as read inside the click handler, so a test can tell whether the
    // toggle came before or after the report. It stays -1 until a button has reported a click.
    int checkAtClick = -1;
    // Rows named by NM_CLICK and NM_DBLCLK, gathered from the control with id 30 alone.
    std::vector<int> clickedItems;
    // Start of the texts given to owner-data lists: row 999, column 1 reads "row 999.1".
    std::string dispPrefix = "row";
    int prepaints = 0;
    // Borrowed from the test, not owned. The brush must live as long as a control may still be
    // painted with it; null leaves the choice to the base class.
    HBRUSH brush = nullptr;
    // 0xFFFFFFFF means no colour is set. It cannot clash with a real one, since RGB() leaves the
    // top byte zero.
    COLORREF textColour = 0xFFFFFFFF;
    UINT lastCtlKind = 0xFFFF;

    // Logs "cmd <id> <code>" before the base class handles the command, so the log keeps the order
    // of arrival. For example, EN_CHANGE (0x300) from control 11 becomes "cmd 11 768".
    BOOL OnCommand(WPARAM w, LPARAM l) override {
        log.push_back(Fmt("cmd %ld %ld", LOWORD(w), HIWORD(w)));
        if (HIWORD(w) == BN_CLICKED) {
            // BN_CLICKED is 0, and so is the click code of a static control. The cast therefore
            // lets through real buttons and skips a static that sends the same number.
            if (auto* b = dynamic_cast<CButton*>(CWidgetWnd::FromHandle(reinterpret_cast<HWND>(l)))) checkAtClick = b->GetCheck();
        }
        return CWidgetWnd::OnCommand(w, l);
    }
    // Custom drawing and text requests are answered but kept out of the log: they come with
    // painting, at moments a test does not control, and would upset the exact comparisons of the
    // log. Other notifications become "notify <id> <code>", with details appended for the codes
    // that carry them.
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* r) override {
        auto* h = reinterpret_cast<NMHDR*>(l);
        if (h->code == NM_CUSTOMDRAW) {
            auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(l);
            if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) ++prepaints;
            return CWidgetWnd::OnNotify(w, l, r);
        }
        if (h->code == LVN_GETDISPINFO) {
            auto* di = reinterpret_cast<NMLVDISPINFO*>(l);
            // The text goes into the buffer the list supplies, so its length is bounded by
            // cchTextMax. Row and column both appear in it, which lets a test see that the right
            // cell was asked for.
            std::snprintf(di->item.pszText, static_cast<size_t>(di->item.cchTextMax), "%s %d.%d", dispPrefix.c_str(), di->item.iItem,
                          di->item.iSubItem);
            return TRUE;
        }
        // The code is unsigned and these codes count down from zero, so it passes through int
        // first. NM_CLICK then logs as -2 and not as 4294967294 where long has 64 bits.
        log.push_back(Fmt("notify %ld %ld", static_cast<long>(h->idFrom), static_cast<long>(static_cast<int>(h->code))));
        if (h->code == NM_CLICK || h->code == NM_DBLCLK) {
            // A tab strip sends NM_CLICK too, so the id is checked before the header is read as a
            // list view's larger structure. A test that wants the clicked row must give its list
            // the id 30.
            if (h->idFrom == 30) clickedItems.push_back(reinterpret_cast<NMITEMACTIVATE*>(l)->iItem);
        }
        if (h->code == LVN_ITEMCHANGED) {
            auto* nm = reinterpret_cast<NMLISTVIEW*>(l);
            // Appends to the line just pushed. LVIS_SELECTED is 2, so selecting row 1 ends in
            // "item 1 0>2" and deselecting it in "item 1 2>0".
            log.back() += Fmt(" item %ld %ld>%ld", nm->iItem, static_cast<long>(nm->uOldState), static_cast<long>(nm->uNewState));
        }
        if (h->code == LVN_COLUMNCLICK) log.back() += Fmt(" col %ld", reinterpret_cast<NMLISTVIEW*>(l)->iSubItem);
        if (h->code == LVN_KEYDOWN) log.back() += Fmt(" key %ld", reinterpret_cast<NMLVKEYDOWN*>(l)->wVKey);
        if (h->code == MCN_SELCHANGE) log.back() += Fmt(" day %ld", reinterpret_cast<NMSELCHANGE*>(l)->stSelStart.wDay);
        // The line is already logged at this point, so a refused change still shows its -552
        // entry. Both values matter: *r carries the refusal, and the return value says the
        // notification was handled.
        if (h->code == TCN_SELCHANGING && refuseTabChange) {
            *r = TRUE;
            return TRUE;
        }
        return CWidgetWnd::OnNotify(w, l, r);
    }
    void OnHScroll(UINT code, UINT pos, CWidgetWnd* bar) override {
        log.push_back(Fmt("hscroll %ld %ld", code, pos));
        CWidgetWnd::OnHScroll(code, pos, bar);
    }
    // Shows that a click passed through a child. The point is in the parent's coordinates.
    void OnLButtonDown(UINT f, CPoint p) override {
        log.push_back(Fmt("parent click %ld,%ld", p.x, p.y));
        CWidgetWnd::OnLButtonDown(f, p);
    }
    // Remembers which kind of control asked, then lends the test's colours. The text colour is set
    // on the device context, while the background is the returned brush; without a brush the base
    // class supplies the answer.
    HBRUSH OnCtlColor(CDC* dc, CWidgetWnd* wnd, UINT kind) override {
        lastCtlKind = kind;
        if (textColour != 0xFFFFFFFF) dc->SetTextColor(textColour);
        if (brush) return brush;
        return CWidgetWnd::OnCtlColor(dc, wnd, kind);
    }
    // Moves ownership of the control to the parent, which the test of subclassing by id needs for
    // a control that is not a local variable.
    void Keep(std::unique_ptr<CWidgetWnd> child) { AdoptChild(std::move(child)); }
    // Returns the log and leaves it empty, so each call sees just what has happened since the one
    // before. Tests also call it and drop the result, to discard the notifications of their own
    // preparation.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        // Key state is shared by the whole process, so it is reset before each test's window is
        // made.
        platform::ResetKeyState();
        ASSERT_TRUE(parent.Create("Controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 600, 400}, nullptr, 0));
        // Keyboard focus depends on an active window, so the test waits for activation and stops
        // here if it never comes.
        parent.GetSafeWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(parent.GetSafeWidget()));
    }
    // Gives the control the focus and lets the queued events run, then clears the log. Without
    // that last step the focus notifications would head the next Take().
    void Focus(CWidgetWnd& w) {
        w.SetFocus();
        QApplication::processEvents();
        parent.log.clear();
    }
    // As a fixture member it outlives the controls that a test body declares as locals, so they
    // are destroyed while their parent still exists.
    Parent parent;
};

TEST_F(Controls, EditReportsChangesAndFocus) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, RECT{10, 10, 200, 30}, &parent, 11));
    CEdit other;
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE, RECT{10, 40, 200, 60}, &parent, 12));
    Focus(edit);
    QTest::keyClicks(edit.GetSafeWidget(), "ab");
    EXPECT_EQ("ab", edit.GetWindowTextString());
    // Each typed character gives the pair EN_UPDATE (1024) and then EN_CHANGE (768), so two
    // characters give four entries.
    const std::vector<std::string> typed = {"cmd 11 1024", "cmd 11 768", "cmd 11 1024", "cmd 11 768"};
    EXPECT_EQ(typed, parent.Take());
    // Text set by code is reported too.
    edit.SetWindowText("xyz");
    EXPECT_EQ((std::vector<std::string>{"cmd 11 1024", "cmd 11 768"}), parent.Take());
    int s = -1, e = -1;
    // Setting the text puts the caret at the start with nothing selected, hence 0 and 0.
    edit.GetSel(s, e);
    EXPECT_EQ(0, s);
    EXPECT_EQ(0, e);
    // An end of -1 means the end of the text. GetSel gives back the real position, 3 for "xyz".
    edit.SetSel(0, -1);
    edit.GetSel(s, e);
    EXPECT_EQ(3, e);
    other.SetFocus();
    QApplication::processEvents();
    const std::vector<std::string> focus = parent.Take();
    ASSERT_EQ(2u, focus.size());
    EXPECT_EQ("cmd 11 512", focus[0]);  // EN_KILLFOCUS
    EXPECT_EQ("cmd 12 256", focus[1]);  // EN_SETFOCUS
}

TEST_F(Controls, EditLimitsCaseAndDigits) {
    CEdit limited, upper, digits;
    ASSERT_TRUE(limited.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 200, 30}, &parent, 1));
    ASSERT_TRUE(upper.Create(WS_CHILD | WS_VISIBLE | ES_UPPERCASE, RECT{10, 40, 200, 60}, &parent, 2));
    ASSERT_TRUE(digits.Create(WS_CHILD | WS_VISIBLE | ES_NUMBER, RECT{10, 70, 200, 90}, &parent, 3));
    limited.LimitText(3);
    EXPECT_EQ(3, limited.GetLimitText());
    Focus(limited);
    QTest::keyClicks(limited.GetSafeWidget(), "abcde");
    EXPECT_EQ("abc", limited.GetWindowTextString());
    int maxText = 0;
    // The comparison yields 0 or 1, so the sum counts matching lines. Of the five keys the limit
    // of 3 refuses "d" and "e", and each sends EN_MAXTEXT (1281).
    for (const std::string& l : parent.Take()) maxText += l == "cmd 1 1281";
    EXPECT_EQ(2, maxText);  // EN_MAXTEXT for each refused character
    Focus(upper);
    QTest::keyClicks(upper.GetSafeWidget(), "ab1");
    EXPECT_EQ("AB1", upper.GetWindowTextString());
    Focus(digits);
    QTest::keyClicks(digits.GetSafeWidget(), "4x2");
    EXPECT_EQ("42", digits.GetWindowTextString());
    // Read-only is also visible as a style bit, so code that reads the style sees the change. The
    // typed "q" is then refused.
    upper.SetReadOnly(TRUE);
    EXPECT_TRUE(upper.GetStyle() & ES_READONLY);
    QTest::keyClicks(upper.GetSafeWidget(), "q");
    EXPECT_EQ("AB1", upper.GetWindowTextString());
}

// As the standard edit: the limit holds what the user types or pastes; a longer text the program
// sets shows whole, and the user can shorten it but never lengthen it.
TEST_F(Controls, AnEditsLimitHoldsTypingAndPastingNotTheProgramsText) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 200, 30}, &parent, 7));
    edit.LimitText(5);
    // Nine characters against a limit of 5: text set by the program is not cut, and the limit
    // itself stays 5.
    edit.SetWindowText("BROKER ID");
    EXPECT_EQ("BROKER ID", edit.GetWindowTextString());
    EXPECT_EQ(5, edit.GetLimitText());
    Focus(edit);
    QWidget* w = edit.GetSafeWidget();
    // Counts the EN_MAXTEXT reports and empties the log at the same time, so each call covers the
    // keys since the last Take().
    auto maxTexts = [&] {
        int n = 0;
        for (const std::string& l : parent.Take()) n += l == "cmd 7 1281";
        return n;
    };
    QTest::keyClick(w, Qt::Key_End);
    QTest::keyClicks(w, "x");
    EXPECT_EQ("BROKER ID", edit.GetWindowTextString());
    EXPECT_EQ(1, maxTexts());
    // A typed character in place of a selection counts the text without it.
    edit.SetSel(0, 2);
    // Without the two selected characters 7 remain, which is still over 5. The key is refused and
    // the selected text must stay, not vanish before the refusal.
    QTest::keyClicks(w, "y");
    EXPECT_EQ("BROKER ID", edit.GetWindowTextString());
    QTest::keyClick(w, Qt::Key_End);
    // Shortening works above the limit: 9 characters less 5 leave "BROK". That makes room for one
    // more, so "a" goes in and "b" is refused with a single EN_MAXTEXT.
    for (int i = 0; i < 5; ++i) QTest::keyClick(w, Qt::Key_Backspace);
    EXPECT_EQ("BROK", edit.GetWindowTextString());
    parent.Take();
    QTest::keyClicks(w, "ab");
    EXPECT_EQ("BROKa", edit.GetWindowTextString());
    EXPECT_EQ(1, maxTexts());
    // A paste takes what fits.
    QGuiApplication::clipboard()->setText(QStringLiteral("1234567"));
    // Selecting from position 2 of "BROKa" leaves "BR" and room for three characters, so "1234567"
    // is pasted as "123".
    edit.SetSel(2, -1);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ("BR123", edit.GetWindowTextString());
    // With everything selected the whole limit is free, so five characters fit. Paste() and
    // ReplaceSel() cut their text as the keyboard paste does.
    edit.SetSel(0, -1);
    edit.Paste();
    EXPECT_EQ("12345", edit.GetWindowTextString());
    edit.SetSel(0, -1);
    edit.ReplaceSel("abcdefg");
    EXPECT_EQ("abcde", edit.GetWindowTextString());
    // A lower limit leaves the text there.
    edit.LimitText(2);
    EXPECT_EQ("abcde", edit.GetWindowTextString());
    // 40000 characters are more than the 32767 a Qt line edit holds by default, so this also shows
    // that the toolkit's own maximum does not cut the text.
    edit.LimitText(0);
    edit.SetWindowText(std::string(40000, 'z'));
    EXPECT_EQ(40000u, edit.GetWindowTextString().size());
}

// An edit that drops digits as they are typed and ignores Delete: a derived control decides
// before the widget sees a key.
class FilterEdit : public CEdit {
public:
    // Virtual key codes in order of arrival, including those that are swallowed afterwards.
    std::vector<UINT> keys;
    // Returning without calling the base class drops the character: the widget never inserts it
    // and the text does not change.
    void OnChar(UINT c, UINT r, UINT f) override {
        if (c >= '0' && c <= '9') return;
        CEdit::OnChar(c, r, f);
    }
    // Records first and filters second, so a swallowed Delete still appears in keys.
    void OnKeyDown(UINT c, UINT r, UINT f) override {
        keys.push_back(c);
        if (c == VK_DELETE) return;
        CEdit::OnKeyDown(c, r, f);
    }
};

TEST_F(Controls, ADerivedEditFiltersCharactersAndKeys) {
    FilterEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 200, 30}, &parent, 5));
    Focus(edit);
    QTest::keyClicks(edit.GetSafeWidget(), "a1b2");
    EXPECT_EQ("ab", edit.GetWindowTextString());
    // Home puts the caret before "a", where a Delete that got through would remove it. The
    // unchanged "ab" shows that it did not.
    QTest::keyClick(edit.GetSafeWidget(), Qt::Key_Home);
    QTest::keyClick(edit.GetSafeWidget(), Qt::Key_Delete);  // swallowed
    EXPECT_EQ("ab", edit.GetWindowTextString());
    // Right moves the caret between "a" and "b", so Backspace removes "a". The caret is then at
    // the start, which is why the "z" sent below lands in front of "b".
    QTest::keyClick(edit.GetSafeWidget(), Qt::Key_Right);
    QTest::keyClick(edit.GetSafeWidget(), Qt::Key_Backspace);  // a typed character: reaches the widget
    EXPECT_EQ("b", edit.GetWindowTextString());
    // A character posted by code is typed as if by the user.
    edit.SendMessage(WM_CHAR, 'z', 0);
    edit.SendMessage(WM_CHAR, '7', 0);
    EXPECT_EQ("zb", edit.GetWindowTextString());
    // Keys are recorded as virtual key codes, so a typed lower-case "a" is stored as 'A'.
    ASSERT_GE(edit.keys.size(), 4u);
    EXPECT_EQ(UINT{'A'}, edit.keys[0]);
}

TEST_F(Controls, ButtonsReportClicksWithTheirNewState) {
    CButton push, autoCheck, manualCheck;
    ASSERT_TRUE(push.Create("&Search", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{10, 10, 90, 30}, &parent, 21));
    ASSERT_TRUE(autoCheck.Create("Auto", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, RECT{10, 40, 90, 60}, &parent, 22));
    ASSERT_TRUE(manualCheck.Create("Manual", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, RECT{10, 70, 90, 90}, &parent, 23));
    // A click report carries the code BN_CLICKED, which is 0, after the button's id.
    QTest::mouseClick(push.GetSafeWidget(), Qt::LeftButton);
    EXPECT_EQ((std::vector<std::string>{"cmd 21 0"}), parent.Take());
    QTest::mouseClick(autoCheck.GetSafeWidget(), Qt::LeftButton);
    EXPECT_EQ(BST_CHECKED, parent.checkAtClick);  // toggled before the parent hears of it
    EXPECT_EQ(BST_CHECKED, autoCheck.GetCheck());
    QTest::mouseClick(manualCheck.GetSafeWidget(), Qt::LeftButton);
    EXPECT_EQ(BST_UNCHECKED, manualCheck.GetCheck());  // the parent decides
    // The parent sets and reads the check mark through the control's id alone. This is how the
    // owner of a BS_CHECKBOX button shows the state it has decided on.
    parent.CheckDlgButton(23, BST_CHECKED);
    EXPECT_EQ(BST_CHECKED, parent.IsDlgButtonChecked(23));
    parent.Take();
    push.SendMessage(BM_CLICK);
    EXPECT_EQ((std::vector<std::string>{"cmd 21 0"}), parent.Take());
    // A disabled button ignores both ways of being clicked, the mouse and the BM_CLICK message.
    push.EnableWindow(FALSE);
    QTest::mouseClick(push.GetSafeWidget(), Qt::LeftButton);
    push.SendMessage(BM_CLICK);
    EXPECT_TRUE(parent.Take().empty());
}

TEST_F(Controls, RadioGroupsRunFromGroupToGroup) {
    CButton a1, a2, b1, b2;
    const DWORD s = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
    // WS_GROUP opens a group that runs, in order of creation, up to the next control with that
    // style. A1 and A2 therefore form one group and B1 and B2 the other; creating them in another
    // order would change the groups.
    ASSERT_TRUE(a1.Create("A1", s | WS_GROUP, RECT{10, 10, 90, 30}, &parent, 31));
    ASSERT_TRUE(a2.Create("A2", s, RECT{10, 40, 90, 60}, &parent, 32));
    ASSERT_TRUE(b1.Create("B1", s | WS_GROUP, RECT{110, 10, 190, 30}, &parent, 33));
    ASSERT_TRUE(b2.Create("B2", s, RECT{110, 40, 190, 60}, &parent, 34));
    // Gives each group a choice before the click. The final log holds one line, so neither these
    // calls nor A1 losing its mark are reported.
    parent.CheckRadioButton(31, 32, 31);
    parent.CheckRadioButton(33, 34, 34);
    QTest::mouseClick(a2.GetSafeWidget(), Qt::LeftButton);
    EXPECT_EQ(BST_UNCHECKED, a1.GetCheck());
    EXPECT_EQ(BST_CHECKED, a2.GetCheck());
    EXPECT_EQ(BST_CHECKED, b2.GetCheck());  // the other group keeps its choice
    EXPECT_EQ((std::vector<std::string>{"cmd 32 0"}), parent.Take());
}

TEST_F(Controls, StaticsShowPlainTextAndLetClicksThroughUnlessTheyNotify) {
    CStatic label, literal, notify;
    ASSERT_TRUE(label.Create("&Participant <b>x</b>", WS_CHILD | WS_VISIBLE, RECT{10, 10, 200, 30}, &parent, 41));
    ASSERT_TRUE(literal.Create("A&B", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, RECT{10, 40, 200, 60}, &parent, 42));
    ASSERT_TRUE(notify.Create("Click", WS_CHILD | WS_VISIBLE | SS_NOTIFY, RECT{10, 70, 200, 90}, &parent, 43));
    // The label keeps two texts: the one shown, where "&" marks the access key and is left out,
    // and the window text, which returns what was set. Plain text format keeps "<b>" as
    // characters, not as markup.
    auto* q = qobject_cast<QLabel*>(label.GetSafeWidget());
    ASSERT_NE(nullptr, q);
    EXPECT_EQ(Qt::PlainText, q->textFormat());
    EXPECT_EQ("Participant <b>x</b>", q->text().toStdString());
    EXPECT_EQ("&Participant <b>x</b>", label.GetWindowTextString());
    EXPECT_EQ("A&B", qobject_cast<QLabel*>(literal.GetSafeWidget())->text().toStdString());
    // The label starts at 10,10, so a click at 5,5 inside it reaches the parent as 15,15. The
    // static with SS_NOTIFY keeps the click and sends a command with code 0 instead.
    QTest::mouseClick(label.GetSafeWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseClick(notify.GetSafeWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    const std::vector<std::string> want = {"parent click 15,15", "cmd 43 0"};
    EXPECT_EQ(want, parent.Take());
}

TEST_F(Controls, ComboBoxSortsSelectsAndReportsTheUsersChoice) {
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, RECT{10, 10, 200, 30}, &parent, 51));
    // AddString returns the place the sorted list gives the entry. Each new text sorts before
    // those already there, so the answer is 0 three times and the order ends as ALL, BUY, SELL.
    EXPECT_EQ(0, combo.AddString("SELL"));
    EXPECT_EQ(0, combo.AddString("BUY"));
    EXPECT_EQ(0, combo.AddString("ALL"));
    EXPECT_EQ(CB_ERR, combo.GetCurSel());  // adding selects nothing
    EXPECT_EQ(3, combo.GetCount());
    // The search ignores case and starts after the given index, so -1 begins at the top.
    // FindStringExact needs the whole text, while FindString is content with its beginning.
    EXPECT_EQ(1, combo.FindStringExact(-1, "buy"));
    EXPECT_EQ(2, combo.FindString(-1, "s"));
    EXPECT_EQ(CB_ERR, combo.FindString(-1, "x"));
    EXPECT_EQ(0, combo.FindString(2, "a"));  // wraps round
    combo.SetItemData(1, 77);
    EXPECT_EQ(77u, combo.GetItemData(1));
    EXPECT_EQ(1, combo.SetCurSel(1));
    EXPECT_EQ("BUY", combo.GetWindowTextString());
    EXPECT_TRUE(parent.Take().empty());  // code's selection is silent
    Focus(combo);
    // Down moves from BUY at 1 to SELL at 2. Being the user's action, it is reported, unlike
    // SetCurSel above.
    QTest::keyClick(combo.GetSafeWidget(), Qt::Key_Down);
    EXPECT_EQ(2, combo.GetCurSel());
    const std::vector<std::string> got = parent.Take();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ("cmd 51 1", got[0]);  // CBN_SELCHANGE
    // An index past the end does more than fail: it also clears the selection, as the next line
    // shows.
    EXPECT_EQ(CB_ERR, parent.SendDlgItemMessage(51, CB_SETCURSEL, 9, 0));
    EXPECT_EQ(CB_ERR, combo.GetCurSel());
    EXPECT_EQ(2, combo.SelectString(-1, "S"));
    char buf[16];
    // The returned length, 4, leaves out the terminating zero, so the buffer needs one character
    // more.
    EXPECT_EQ(4, combo.GetLBText(2, buf));
    EXPECT_STREQ("SELL", buf);
    // DeleteString returns the number of entries left, not an index.
    EXPECT_EQ(2, combo.DeleteString(0));
}

TEST_F(Controls, AComboBoxRectangleHoldsItsDropDownList) {
    CComboBox combo;
    // The rectangle is 200 high, but that height includes the opened list. The closed field stays
    // below 40, and the rest becomes the number of entries the list shows at once.
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, RECT{10, 10, 200, 210}, &parent, 53));
    RECT r;
    combo.GetWindowRect(&r);
    EXPECT_EQ(190, r.right - r.left);
    EXPECT_LT(r.bottom - r.top, 40);  // the selection field only
    EXPECT_GT(qobject_cast<QComboBox*>(combo.GetSafeWidget())->maxVisibleItems(), 5);
}

TEST_F(Controls, EditableComboReportsTyping) {
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_UPPERCASE, RECT{10, 10, 200, 30}, &parent, 52));
    combo.AddString("NIVRA");
    combo.LimitText(4);
    Focus(combo);
    // Five keys against a limit of 4: the fifth is refused, and the style turns the others into
    // capitals.
    QTest::keyClicks(combo.GetSafeWidget(), "abcde");
    EXPECT_EQ("ABCD", combo.GetWindowTextString());
    const std::vector<std::string> got = parent.Take();
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ("cmd 52 6", got[0]);  // CBN_EDITUPDATE
    EXPECT_EQ("cmd 52 5", got[1]);  // CBN_EDITCHANGE
    // Here text set by code is silent, whereas a CEdit reports it.
    combo.SetWindowText("NI");
    EXPECT_EQ("NI", combo.GetWindowTextString());
    EXPECT_TRUE(parent.Take().empty());
    // As the edit: the limit holds typing, not the program's text, which the user can only shorten.
    combo.SetWindowText("NIVRA BANK");
    EXPECT_EQ("NIVRA BANK", combo.GetWindowTextString());
    QWidget* line = qobject_cast<QComboBox*>(combo.GetSafeWidget())->lineEdit();
    QTest::keyClick(line, Qt::Key_End);
    QTest::keyClicks(line, "x");
    EXPECT_EQ("NIVRA BANK", combo.GetWindowTextString());
    // Ten characters less seven leave "NIV". "y" then fits as "Y", the fourth character, and "z"
    // is refused.
    for (int i = 0; i < 7; ++i) QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, "yz");
    EXPECT_EQ("NIVY", combo.GetWindowTextString());
}

TEST_F(Controls, ComboDirectoryListingAddsTheDrives) {
    // Redirects the data folder for this test, so it must exist before DataFolder() is asked for.
    // The folder "d" made below is what appears as drive d in the listing.
    TempHome home;
    std::filesystem::create_directories(platform::DataFolder() / "d");
    CComboBox sorted, upper;
    ASSERT_TRUE(sorted.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, RECT{10, 10, 200, 30}, &parent, 54));
    ASSERT_TRUE(upper.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT | CBS_UPPERCASE, RECT{10, 40, 200, 60}, &parent, 55));
    // An entry that is already there and sorts last. It shows that the drives are merged in sorted
    // order, not appended.
    sorted.AddString("[-z-]");
    // The result is the index of the last entry added: "[-d-]" stands at 1, between "[-c-]" and
    // "[-z-]".
    EXPECT_EQ(1, parent.SendDlgItemMessage(54, CB_DIR, DDL_DRIVES, reinterpret_cast<LPARAM>("")));
    std::vector<std::string> entries;
    for (int i = 0; i < sorted.GetCount(); ++i) {
        std::string t;
        sorted.GetLBText(i, t);
        entries.push_back(t);
    }
    EXPECT_EQ((std::vector<std::string>{"[-c-]", "[-d-]", "[-z-]"}), entries);
    EXPECT_EQ(CB_ERR, sorted.GetCurSel());
    EXPECT_EQ(1, upper.Dir(DDL_DRIVES | DDL_EXCLUSIVE, ""));
    EXPECT_EQ(1, upper.FindStringExact(-1, "[-D-]"));
    // The search above ignores case and so cannot prove the capitals; selecting the entry and
    // reading the window text can.
    EXPECT_EQ(1, upper.SetCurSel(1));
    EXPECT_EQ("[-D-]", upper.GetWindowTextString());
    // Files are not listed.
    EXPECT_EQ(CB_ERR, upper.Dir(0, "*.*"));
    // The failed listing changed nothing: the two drives are still the only entries.
    EXPECT_EQ(2, upper.GetCount());
    EXPECT_TRUE(parent.Take().empty());
}

// Types the characters into whichever field has the focus, as a dealer's keys arrive.
void TypeIntoFocus(const std::string& keys) {
    // The focus is looked up again for every character, because a full address field passes it on
    // while the typing goes on. The assertion leaves this helper only; the calling test continues
    // and judges the text it finds.
    for (char ch : keys) {
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(nullptr, f);
        if (ch == '\b') QTest::keyClick(f, Qt::Key_Backspace);
        else QTest::keyClick(f, ch);
    }
}

TEST_F(Controls, IpAddressTyping) {
    struct Case {
        const char* keys;
        const char* text;
    };
    // Fields left blank read as 0. In the backspace case the first stroke removes "3", the second
    // finds an empty field and just steps back, and the third removes the "2" of "12", which
    // leaves "1".
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"192168", "192.168.0.0"},    // a full field moves on by itself
        {"1..2", "1.2.0.0"},          // a dot in a blank field does nothing
        {"300x.5", "255.5.0.0"},      // over the range: its top; letters do not type
        {"12.3\b\b\b", "1.0.0.0"},    // backspace at a field's start goes back a field
        {"", "0.0.0.0"},
    };
    for (const Case& c : cases) {
        // A new control for each case, so no digits or focus carry over. It is destroyed at the
        // end of the pass, before the next one takes the same id.
        CIPAddressCtrl ip;
        ASSERT_TRUE(ip.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{10, 10, 200, 32}, &parent, 71));
        Focus(ip);
        TypeIntoFocus(c.keys);
        EXPECT_EQ(c.text, ip.GetWindowTextString()) << c.keys;
        const std::vector<std::string> got = parent.Take();
        // Looks for at least one EN_CHANGE rather than a fixed number, since the number depends on
        // the keys. With no keys there must be none.
        const bool changed = std::find(got.begin(), got.end(), "cmd 71 768") != got.end();  // EN_CHANGE
        EXPECT_EQ(*c.keys != 0, changed) << c.keys;
        EXPECT_EQ(*c.keys == 0, ip.IsBlank() != FALSE) << c.keys;
    }
}

TEST_F(Controls, IpAddressTextAndMessages) {
    CIPAddressCtrl ip;
    ASSERT_TRUE(ip.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 200, 32}, &parent, 72));
    // Joins the fields as the user sees them, each closed by a bar. "||||" therefore means four
    // empty fields, which the window text would give as 0.0.0.0.
    auto shown = [&ip] {
        QString all;
        for (QLineEdit* f : ip.GetSafeWidget()->findChildren<QLineEdit*>()) all += f->text() + "|";
        return all.toStdString();
    };
    struct Case {
        const char* set;
        const char* shown;
        const char* read;
    };
    const Case cases[] = {
        {"10.20.30.40", "10|20|30|40|", "10.20.30.40"},
        {"0.0.0.0", "||||", "0.0.0.0"},  // the unset address shows empty
        {"", "||||", "0.0.0.0"},
        {"1.2.3", "||||", "0.0.0.0"},
        {"1.2.3.400", "||||", "0.0.0.0"},
        {"1.2.3.4x", "||||", "0.0.0.0"},
        {"0.0.0.9", "0|0|0|9|", "0.0.0.9"},
    };
    for (const Case& c : cases) {
        ip.SetWindowText(c.set);
        EXPECT_EQ(c.shown, shown()) << c.set;
        EXPECT_EQ(c.read, ip.GetWindowTextString()) << c.set;
    }
    EXPECT_TRUE(parent.Take().empty());  // what code sets is silent

    EXPECT_TRUE(parent.SendDlgItemMessage(72, IPM_SETADDRESS, 0, static_cast<LPARAM>(MAKEIPADDRESS(172, 16, 0, 9))));
    DWORD address = 0;
    // The message returns how many fields are filled, 4 here, and writes the packed address
    // through the pointer.
    EXPECT_EQ(4, parent.SendDlgItemMessage(72, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address)));
    EXPECT_EQ(MAKEIPADDRESS(172, 16, 0, 9), address);
    // Sets the range of the first field to 1 to 126. The value already there is pulled in at once,
    // so 172 becomes 126 while the other fields stay.
    EXPECT_TRUE(parent.SendDlgItemMessage(72, IPM_SETRANGE, 0, MAKEIPRANGE(1, 126)));
    EXPECT_EQ("126.16.0.9", ip.GetWindowTextString());
    EXPECT_FALSE(parent.SendDlgItemMessage(72, IPM_ISBLANK, 0, 0));
    parent.SendDlgItemMessage(72, IPM_CLEARADDRESS, 0, 0);
    EXPECT_TRUE(parent.SendDlgItemMessage(72, IPM_ISBLANK, 0, 0));
    // Starts from nines to show that a blank control really writes zeros. The return value counts
    // filled fields, so it is 0.
    BYTE b[4] = {9, 9, 9, 9};
    EXPECT_EQ(0, ip.GetAddress(b[0], b[1], b[2], b[3]));
    EXPECT_EQ(0, b[0] | b[1] | b[2] | b[3]);
}

TEST_F(Controls, ListBoxNotifiesOnlyWithLbsNotify) {
    CListBox list, quiet;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_SORT, RECT{10, 10, 200, 120}, &parent, 61));
    ASSERT_TRUE(quiet.Create(WS_CHILD | WS_VISIBLE, RECT{210, 10, 400, 120}, &parent, 62));
    list.AddString("b");
    list.AddString("a");
    quiet.AddString("x");
    std::string t;
    list.GetText(0, t);
    EXPECT_EQ("a", t);
    EXPECT_EQ(LB_ERR, list.GetCurSel());
    EXPECT_EQ(1, list.SetCurSel(1));
    EXPECT_EQ(1, list.GetCurSel());
    // Clearing the selection also returns LB_ERR, so that value does not mean failure here.
    // Nothing has been reported to the parent up to this point.
    EXPECT_EQ(LB_ERR, list.SetCurSel(-1));
    EXPECT_TRUE(parent.Take().empty());
    auto* w = qobject_cast<QListWidget*>(list.GetSafeWidget());
    // The row's rectangle is in the coordinates of the viewport, the scrolled area inside the
    // list, so the mouse events go there and not to the list widget.
    const QRect r0 = w->visualItemRect(w->item(0));
    QTest::mouseClick(w->viewport(), Qt::LeftButton, Qt::NoModifier, r0.center());
    QTest::mouseDClick(w->viewport(), Qt::LeftButton, Qt::NoModifier, r0.center());
    EXPECT_EQ(0, list.GetCurSel());
    const std::vector<std::string> got = parent.Take();
    EXPECT_NE(std::find(got.begin(), got.end(), "cmd 61 1"), got.end());  // LBN_SELCHANGE
    EXPECT_NE(std::find(got.begin(), got.end(), "cmd 61 2"), got.end());  // LBN_DBLCLK
    auto* qw = qobject_cast<QListWidget*>(quiet.GetSafeWidget());
    // Without LBS_NOTIFY the click still selects the row; just the messages to the parent are
    // missing.
    QTest::mouseClick(qw->viewport(), Qt::LeftButton, Qt::NoModifier, qw->visualItemRect(qw->item(0)).center());
    EXPECT_EQ(0, quiet.GetCurSel());
    for (const std::string& l : parent.Take()) EXPECT_EQ(std::string::npos, l.find("cmd 62")) << l;
}

TEST_F(Controls, ListViewReportsSelectionClicksColumnsAndKeys) {
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, RECT{10, 10, 400, 200}, &parent, 30));
    list.InsertColumn(0, "Id", LVCFMT_LEFT, 75);
    list.InsertColumn(1, "Client", LVCFMT_RIGHT, 190);
    EXPECT_EQ(2, list.GetColumnCount());
    EXPECT_EQ(190, list.GetColumnWidth(1));
    // The item data, 100 to 102, are the keys that the sort further down compares. Later lines
    // also use them to recognise a row after it has moved.
    for (int i = 0; i < 3; ++i) {
        const int at = list.InsertItem(i, "ID" + std::to_string(i));
        list.SetItemText(at, 1, "C" + std::to_string(i));
        list.SetItemData(at, static_cast<DWORD_PTR>(100 + i));
    }
    EXPECT_EQ(3, list.GetItemCount());
    EXPECT_EQ("C1", list.GetItemText(1, 1));
    // A column that does not exist is refused with FALSE, and no column is added for it.
    EXPECT_FALSE(list.SetItemText(1, 5, "no such column"));
    EXPECT_TRUE(parent.Take().empty());

    auto* v = qobject_cast<QTreeView*>(list.GetSafeWidget());
    const QRect row1 = v->visualRect(v->model()->index(1, 0));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, row1.center());
    EXPECT_EQ(1, list.GetNextItem(-1, LVNI_SELECTED));
    EXPECT_EQ(1u, list.GetSelectedCount());
    const std::vector<std::string> click = parent.Take();
    // Searched for rather than compared with the whole log, as the click may bring other entries
    // as well. -101 is LVN_ITEMCHANGED.
    EXPECT_NE(std::find(click.begin(), click.end(), "notify 30 -101 item 1 0>2"), click.end());
    EXPECT_EQ("notify 30 -2", click.back());  // NM_CLICK after the selection
    ASSERT_FALSE(parent.clickedItems.empty());
    EXPECT_EQ(1, parent.clickedItems.back());

    QTest::mouseDClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, row1.center());
    const std::vector<std::string> dbl = parent.Take();
    EXPECT_NE(std::find(dbl.begin(), dbl.end(), "notify 30 -3"), dbl.end());

    QHeaderView* header = v->header();
    // Ten pixels into the second column keeps clear of the divider, where a press would begin a
    // resize instead of a column click.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    const std::vector<std::string> col = parent.Take();
    EXPECT_NE(std::find(col.begin(), col.end(), "notify 30 -108 col 1"), col.end());

    // Focus() empties the log, so the first entry afterwards belongs to the key. Down moves the
    // selection from row 1 to row 2, and 40 is the code of the Down key.
    Focus(list);
    QTest::keyClick(v, Qt::Key_Down);
    const std::vector<std::string> key = parent.Take();
    ASSERT_FALSE(key.empty());
    EXPECT_EQ("notify 30 -155 key 40", key[0]);  // LVN_KEYDOWN before the list moves
    EXPECT_EQ(2, list.GetNextItem(-1, LVNI_SELECTED));

    // Code's state changes are reported, as the list view does.
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    // Row 0 joins row 2, as setting a state does not deselect other rows. The walk below must
    // therefore find both, in rising order.
    const std::vector<std::string> state = parent.Take();
    EXPECT_NE(std::find(state.begin(), state.end(), "notify 30 -101 item 0 0>2"), state.end());
    EXPECT_EQ(LVIS_SELECTED, list.GetItemState(0, LVIS_SELECTED));
    // The position moves on with each call and becomes null after the last selected row, which
    // ends the loop.
    POSITION pos = list.GetFirstSelectedItemPosition();
    std::vector<int> selected;
    while (pos) selected.push_back(list.GetNextSelectedItem(pos));
    EXPECT_EQ((std::vector<int>{0, 2}), selected);

    // Sorting follows the comparison of item data; the selection moves with its rows.
    list.SortItems([](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }, 0);
    // The comparison returns b - a, so the highest data value comes first: 102, 101, 100. The rows
    // with 102 and 100, both selected, change places, and the unselected 101 stays in the middle.
    EXPECT_EQ("ID2", list.GetItemText(0, 0));
    EXPECT_EQ(102u, list.GetItemData(0));
    EXPECT_EQ(LVIS_SELECTED, list.GetItemState(0, LVIS_SELECTED));
    EXPECT_EQ(LVIS_SELECTED, list.GetItemState(2, LVIS_SELECTED));
    EXPECT_EQ(0u, list.GetItemState(1, LVIS_SELECTED));
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(2, list.GetItemCount());
}

// Rows appended at once read as the same rows made cell by cell: after the rows already there,
// texts past the last column dropped, missing ones empty, check boxes unchecked, and silently.
TEST_F(Controls, RowsAppendedAtOnceReadAsRowsMadeCellByCell) {
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{10, 10, 400, 200}, &parent, 31));
    list.SetExtendedStyle(LVS_EX_CHECKBOXES);
    list.InsertColumn(0, "Id", LVCFMT_LEFT, 75);
    list.InsertColumn(1, "Client", LVCFMT_RIGHT, 190);
    EXPECT_EQ(0, list.InsertItem(0, "ID0"));
    parent.Take();

    // AppendItems returns the index of the first new row. An empty batch adds nothing and returns
    // the index the next row would get, so both calls give 1.
    EXPECT_EQ(1, list.AppendItems({}));
    EXPECT_EQ(1, list.AppendItems({{{"ID1", "C1", "no such column"}, 101}, {{"ID2"}, 102}}));
    EXPECT_TRUE(parent.Take().empty());
    ASSERT_EQ(3, list.GetItemCount());
    const std::vector<std::vector<std::string>> cells = {{"ID0", "", ""}, {"ID1", "C1", ""}, {"ID2", "", ""}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(cells[r][c], list.GetItemText(r, c)) << r << "," << c;
    // The row made by InsertItem was given no data and reads 0, while appended rows carry theirs.
    EXPECT_EQ((std::vector<DWORD_PTR>{0, 101, 102}),
              (std::vector<DWORD_PTR>{list.GetItemData(0), list.GetItemData(1), list.GetItemData(2)}));
    EXPECT_FALSE(list.GetCheck(1));
    EXPECT_TRUE(list.SetCheck(2));
    EXPECT_TRUE(list.GetCheck(2));
    auto* v = qobject_cast<QTreeView*>(list.GetSafeWidget());
    // Asks the Qt model as well, since the widget draws from it and must agree with what the
    // list's own methods return.
    EXPECT_EQ(3, v->model()->rowCount());
    EXPECT_EQ("C1", v->model()->index(1, 1).data().toString());

    CListCtrl owner;
    // An owner-data list stores no rows and asks its parent for texts, so appending rows is
    // refused with -1.
    ASSERT_TRUE(owner.Create(WS_CHILD | LVS_REPORT | LVS_OWNERDATA, RECT{10, 10, 400, 200}, &parent, 32));
    owner.InsertColumn(0, "Id", LVCFMT_LEFT, 75);
    EXPECT_EQ(-1, owner.AppendItems({{{"ID1"}, 1}}));
}

// The dealer's sideways scroll and a column widened by its divider reach the parent (LVN_ENDSCROLL
// from the list, the header's HDN_ITEMCHANGED passed on); columns made or sized by code do not.
TEST_F(Controls, AListTellsItsParentOfTheDealersScrollAndColumnWidthsOnly) {
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{10, 10, 310, 200}, &parent, 31));
    // Four columns of 150 in a list 300 wide, one of them widened to 170 below, come to 620. That
    // forces a horizontal scroll bar, which the test needs.
    for (int c = 0; c < 4; ++c) list.InsertColumn(c, "Column " + std::to_string(c), LVCFMT_LEFT, 150);
    list.InsertItem(0, "row");
    list.SetColumnWidth(1, 170);
    // Runs what is still queued before the log is read, so a late notification of the changes made
    // by code would be caught here.
    platform::PumpMessages();
    EXPECT_TRUE(parent.Take().empty());

    auto* v = qobject_cast<QTreeView*>(list.GetSafeWidget());
    QScrollBar* bar = v->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Aims just left of the arrow at the right end, taking that arrow to be as wide as the bar is
    // high. The click lands in the trough and scrolls by a page.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() - bar->height() - 4, bar->height() / 2));
    platform::PumpMessages();
    ASSERT_GT(bar->value(), 0);
    const std::vector<std::string> scrolled = parent.Take();
    EXPECT_NE(std::find(scrolled.begin(), scrolled.end(), Fmt("notify 31 %ld", static_cast<long>(static_cast<int>(LVN_ENDSCROLL)))),
              scrolled.end());

    QHeaderView* header = v->header();
    // The last pixel of column 2 is its divider. Dragging it 30 to the right turns 150 into 180.
    const QPoint from(header->sectionViewportPosition(2) + header->sectionSize(2) - 1, header->height() / 2);
    const QPoint to = from + QPoint(30, 0);
    // A press, a move and a release built by hand. The move names no button of its own but has the
    // left one held, which makes it a drag, and the release holds none.
    for (auto [type, at, button, buttons] : {std::tuple{QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::MouseButtons(Qt::LeftButton)},
                                            std::tuple{QEvent::MouseMove, to, Qt::NoButton, Qt::MouseButtons(Qt::LeftButton)},
                                            std::tuple{QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::MouseButtons()}}) {
        QMouseEvent e(type, at, header->viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &e);
    }
    platform::PumpMessages();
    EXPECT_EQ(180, list.GetColumnWidth(2));
    const std::vector<std::string> widened = parent.Take();
    // The header is a child with id 0, so its notification, passed on by the list, is logged as
    // "notify 0" and not with the list's id 31.
    EXPECT_NE(std::find(widened.begin(), widened.end(), Fmt("notify 0 %ld", static_cast<long>(static_cast<int>(HDN_ITEMCHANGED)))),
              widened.end());
}

// A list that takes its header's clicks itself, as a list with a column menu does.
class NoColumnClicks : public CListCtrl {
public:
    int headerClicks = 0;
    // Handling the header's click here, before the base class, stops the list from turning it into
    // LVN_COLUMNCLICK for its parent. Other notifications take the usual way.
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* r) override {
        if (reinterpret_cast<NMHDR*>(l)->code == HDN_ITEMCLICK) {
            ++headerClicks;
            *r = TRUE;
            return TRUE;
        }
        return CListCtrl::OnNotify(w, l, r);
    }
};

TEST_F(Controls, AListCanKeepItsHeadersClicksFromItsParent) {
    NoColumnClicks list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{10, 10, 400, 200}, &parent, 31));
    list.InsertColumn(0, "A", LVCFMT_LEFT, 60);
    list.InsertColumn(1, "B", LVCFMT_LEFT, 70);
    ASSERT_NE(nullptr, list.GetHeaderCtrl());
    EXPECT_EQ(2, list.GetHeaderCtrl()->GetItemCount());
    QHeaderView* header = qobject_cast<QTreeView*>(list.GetSafeWidget())->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, header->height() / 2));
    EXPECT_EQ(1, list.headerClicks);
    // -108 is LVN_COLUMNCLICK; no line of the log may contain it.
    for (const std::string& l : parent.Take()) EXPECT_EQ(std::string::npos, l.find("-108")) << l;
    HDITEM item{};
    char text[16];
    // The mask names the fields wanted. The text is copied into the caller's buffer, so its
    // address and size must be set before the call.
    item.mask = HDI_TEXT | HDI_WIDTH;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    ASSERT_TRUE(list.GetHeaderCtrl()->GetItem(1, &item));
    EXPECT_STREQ("B", text);
    EXPECT_EQ(70, item.cxy);
}

TEST_F(Controls, OwnerDataListsAskTheParentForTextsAndDrawingIsOffered) {
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, RECT{10, 10, 400, 200}, &parent, 32));
    list.InsertColumn(0, "A", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "B", LVCFMT_LEFT, 100);
    // Only the count is given. A text is fetched when needed through LVN_GETDISPINFO, which Parent
    // answers with its prefix, the row and the column.
    list.SetItemCount(1000);
    EXPECT_EQ(1000, list.GetItemCount());
    EXPECT_EQ("row 999.1", list.GetItemText(999, 1));
    // Rows cannot be inserted where the parent supplies them, so the call returns -1.
    EXPECT_EQ(-1, list.InsertItem(0, "refused"));
    parent.prepaints = 0;
    // Grabbing the window paints it and its children before returning, so the custom draw
    // notifications have been counted by the next line.
    parent.GetSafeWidget()->grab();
    EXPECT_GT(parent.prepaints, 0);
}

// A new count of an owner-data list forgets its selection and focus, unannounced, and asks the
// texts of the lines it draws again; the next selected or focused line is found from any line.
TEST_F(Controls, OwnerDataCountChangesForgetTheSelectionAndNextItemFindsMarkedLines) {
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, RECT{10, 10, 400, 200}, &parent, 33));
    list.InsertColumn(0, "A", LVCFMT_LEFT, 100);
    list.SetItemCount(50);
    list.SetItemState(30, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(10, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    struct Case {
        int start;
        int flags;
        int next;
    };
    for (const Case& c : std::vector<Case>{{-1, LVNI_SELECTED, 10}, {10, LVNI_SELECTED, 30}, {30, LVNI_SELECTED, -1},
                                           {-1, LVNI_FOCUSED, 10}, {10, LVNI_FOCUSED, -1},
                                           {-1, LVNI_SELECTED | LVNI_FOCUSED, 10}, {9, LVNI_SELECTED | LVNI_FOCUSED, 10},
                                           {-1, LVNI_ALL, 0}, {48, LVNI_ALL, 49}, {49, LVNI_ALL, -1}})
        EXPECT_EQ(c.next, list.GetNextItem(c.start, c.flags)) << c.start << " " << c.flags;
    parent.Take();
    // Grows, shrinks and then repeats the same count: setting an equal count forgets the selection
    // too.
    for (const int count : {60, 20, 20}) {
        list.SetItemCount(count);
        EXPECT_EQ(count, list.GetItemCount());
        EXPECT_EQ(-1, list.GetNextItem(-1, LVNI_SELECTED)) << count;
        EXPECT_EQ(-1, list.GetNextItem(-1, LVNI_FOCUSED)) << count;
        EXPECT_EQ("row " + std::to_string(count - 1) + ".0", list.GetItemText(count - 1, 0));
        // Losing the selection this way must send no LVN_ITEMCHANGED (-101).
        for (const std::string& l : parent.Take()) EXPECT_EQ(std::string::npos, l.find("-101")) << l;
        // Marks the last line, so the next pass has a selection and a focus to forget. The log is
        // then emptied, as this change is reported.
        list.SetItemState(count - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        EXPECT_EQ(count - 1, list.GetNextItem(-1, LVNI_SELECTED));
        parent.Take();
    }
}

// Lines selected one by one, then every third deselected: the walk from line to line meets
// exactly the selected ones, in order, and the count agrees.
TEST_F(Controls, TheSelectedLinesOfALongListAreWalkedAndCounted) {
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{10, 10, 400, 200}, &parent, 34));
    list.InsertColumn(0, "A", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "B", LVCFMT_LEFT, 100);
    constexpr int kLines = 1500;
    for (int i = 0; i < kLines; ++i) list.InsertItem(i, std::to_string(i).c_str());
    for (int i = 0; i < kLines; ++i) list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    for (int i = 0; i < kLines; i += 3) list.SetItemState(i, 0, LVIS_SELECTED);
    std::vector<int> walked;
    // Each result is the start of the next search. As the start is excluded, the loop advances
    // until -1 ends it.
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED)) walked.push_back(i);
    std::vector<int> expected;
    for (int i = 0; i < kLines; ++i)
        if (i % 3 != 0) expected.push_back(i);
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(list.GetSelectedCount(), expected.size());
}

// Item -1 changes every line at once: each line that changes is reported once, in order, and a
// line's later change leaves the others as they were (the list of a file of orders deselects
// each line as its answer comes).
TEST_F(Controls, EveryLineIsSelectedAtOnceAndThenLineByLine) {
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{10, 10, 400, 200}, &parent, 35));
    list.InsertColumn(0, "A", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "B", LVCFMT_LEFT, 100);
    for (int i = 0; i < 4; ++i) list.InsertItem(i, std::to_string(i).c_str());
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    parent.Take();
    EXPECT_TRUE(list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED));
    const std::string changed = Fmt("notify 35 %ld item ", static_cast<long>(static_cast<int>(LVN_ITEMCHANGED)));
    EXPECT_EQ((std::vector<std::string>{changed + "0 0>2", changed + "1 0>2", changed + "3 0>2"}), parent.Take());
    EXPECT_EQ(4u, list.GetSelectedCount());
    list.SetItemState(0, 0, LVIS_SELECTED);
    list.SetItemState(2, 0, LVIS_SELECTED);
    EXPECT_EQ((std::vector<std::string>{changed + "0 2>0", changed + "2 2>0"}), parent.Take());
    std::vector<int> walked;
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED)) walked.push_back(i);
    EXPECT_EQ((std::vector<int>{1, 3}), walked);
    EXPECT_EQ(0u, list.GetItemState(0, LVIS_SELECTED));
    EXPECT_EQ(static_cast<UINT>(LVIS_SELECTED), list.GetItemState(3, LVIS_SELECTED));
    list.SetItemState(-1, 0, LVIS_SELECTED);
    EXPECT_EQ((std::vector<std::string>{changed + "1 2>0", changed + "3 2>0"}), parent.Take());
    EXPECT_EQ(0u, list.GetSelectedCount());
    // An empty list has nothing to change.
    list.DeleteAllItems();
    parent.Take();
    // The call succeeds although no line exists, and nothing is sent.
    EXPECT_TRUE(list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_TRUE(parent.Take().empty());
}

// A tab strip that sees every deletion, whoever asks for it.
class WatchedTabs : public CTabCtrl {
public:
    std::vector<int> deleted;
    // Deletions arrive here as TCM_DELETEITEM, including those asked for by the DeleteItem method.
    // Each is noted before the base class removes the tab, so the index is still the old one.
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == TCM_DELETEITEM) deleted.push_back(static_cast<int>(w));
        return CTabCtrl::WindowProc(msg, w, l);
    }
};

TEST_F(Controls, TabsChangeOnClickUnlessTheParentRefuses) {
    WatchedTabs tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 400, 60}, &parent, 71));
    tabs.InsertItem(0, "One");
    tabs.InsertItem(1, "Two");
    tabs.InsertItem(2, "Three");
    EXPECT_EQ(0, tabs.GetCurSel());  // the first tab is selected
    // SetCurSel returns the tab selected before, here 0, not the new one. It neither asks the
    // parent nor tells it.
    EXPECT_EQ(0, tabs.SetCurSel(2));
    EXPECT_TRUE(parent.Take().empty());
    RECT r1;
    ASSERT_TRUE(tabs.GetItemRect(1, &r1));
    const CPoint mid = CRect(r1).CenterPoint();
    TCHITTESTINFO hit{mid, 0};
    EXPECT_EQ(1, tabs.HitTest(&hit));
    QTest::mouseClick(tabs.GetSafeWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(mid.x, mid.y));
    EXPECT_EQ(1, tabs.GetCurSel());
    // The order is the question TCN_SELCHANGING (-552), the result TCN_SELCHANGE (-551) and then
    // NM_CLICK (-2). After a refusal the middle one is missing, but the click is still reported.
    EXPECT_EQ((std::vector<std::string>{"notify 71 -552", "notify 71 -551", "notify 71 -2"}), parent.Take());
    parent.refuseTabChange = true;
    RECT r0;
    tabs.GetItemRect(0, &r0);
    QTest::mouseClick(tabs.GetSafeWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(r0.left + 3, r0.top + 3));
    EXPECT_EQ(1, tabs.GetCurSel());
    EXPECT_EQ((std::vector<std::string>{"notify 71 -552", "notify 71 -2"}), parent.Take());
    // Removing the tab in front moves the selected "Two" from index 1 to 0, and the selection
    // follows the tab. "Three" is then found at index 1.
    EXPECT_TRUE(tabs.DeleteItem(0));
    EXPECT_EQ(0, tabs.GetCurSel());
    EXPECT_EQ((std::vector<int>{0}), tabs.deleted);
    TCITEM item{};
    char text[8];
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    ASSERT_TRUE(tabs.GetItem(1, &item));
    EXPECT_STREQ("Three", text);
}

// The parent draws each tab of an owner-drawn strip.
class TabPainter : public Parent {
public:
    std::vector<std::pair<UINT, UINT>> drawn;  // item, state
    // Paints the tab's whole rectangle red, so a pixel of the picture can show who drew it.
    // Requests from other kinds of control go on to the base class.
    void OnDrawItem(int id, DRAWITEMSTRUCT* dis) override {
        if (dis->CtlType == ODT_TAB) {
            drawn.emplace_back(dis->itemID, dis->itemState);
            dis->hDC->FillSolidRect(dis->rcItem, RGB(255, 0, 0));
            return;
        }
        Parent::OnDrawItem(id, dis);
    }
};

TEST(OwnerDrawnTabs, TheParentDrawsEveryTab) {
    TabPainter p;
    ASSERT_TRUE(p.Create("", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 100}, nullptr, 0));
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE | TCS_OWNERDRAWFIXED | TCS_BUTTONS, RECT{0, 0, 300, 40}, &p, 102));
    tabs.InsertItem(0, "1");
    tabs.InsertItem(1, "2");
    tabs.SetCurSel(1);
    const QImage img = p.GetSafeWidget()->grab().toImage();
    // The record is not cleared before the picture is taken, so exactly two entries mean one
    // request for each tab. They come in index order, and the state marks the second as selected.
    ASSERT_EQ(2u, p.drawn.size());
    EXPECT_EQ(0u, p.drawn[0].first);
    EXPECT_EQ(0u, p.drawn[0].second);
    EXPECT_EQ(ODS_SELECTED, p.drawn[1].second);
    RECT r;
    tabs.GetItemRect(1, &r);
    EXPECT_EQ(QColor(255, 0, 0), img.pixelColor(CRect(r).CenterPoint().x, CRect(r).CenterPoint().y));
}

TEST_F(Controls, SliderReportsMovesAfterItsPositionChanged) {
    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, RECT{10, 10, 200, 40}, &parent, 81));
    slider.SetRange(180, 255);
    slider.SetPos(200);
    EXPECT_EQ(200, slider.GetPos());
    EXPECT_EQ(180, slider.GetRangeMin());
    EXPECT_TRUE(parent.Take().empty());
    Focus(slider);
    QTest::keyClick(slider.GetSafeWidget(), Qt::Key_Right);
    // The step (1) comes with the new position, 201, so a parent that reads the slider in its
    // handler sees the new value. The 8 then marks the end of the movement.
    EXPECT_EQ((std::vector<std::string>{"hscroll 1 201", "hscroll 8 201"}), parent.Take());
}

TEST_F(Controls, SpinButtonStepsItsBuddyWithinItsRange) {
    CEdit buddy;
    ASSERT_TRUE(buddy.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{10, 10, 40, 30}, &parent, 92));
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, RECT{40, 10, 52, 30}, &parent, 93));
    // SetBuddy returns the previous buddy, and there was none.
    EXPECT_EQ(nullptr, spin.SetBuddy(&buddy));
    spin.SetRange(0, 9);
    buddy.SetWindowText("8");
    // The arrows as the user clicks them: up to the top and no further, then down.
    auto* up = spin.GetSafeWidget()->findChild<QToolButton*>("up");
    auto* down = spin.GetSafeWidget()->findChild<QToolButton*>("down");
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    // From 8 the first click reaches 9, the top of the range, and the two others have no effect.
    for (int i = 0; i < 3; ++i) QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ("9", buddy.GetWindowTextString());
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ("8", buddy.GetWindowTextString());
    // A buddy text outside the range or no number: the last position is stepped from.
    buddy.SetWindowText("x");
    EXPECT_EQ(8, spin.GetPos());
    // A position outside the range is moved to its nearest end, here 0, and is written into the
    // buddy as well.
    spin.SetPos(-4);
    EXPECT_EQ("0", buddy.GetWindowTextString());
    // Disabled, the arrows do nothing.
    spin.EnableWindow(FALSE);
    // Calls the step directly, without an arrow, to show that the disabled state is checked there
    // too. Otherwise the buddy would read 1.
    spin.Step(1);
    EXPECT_EQ("0", buddy.GetWindowTextString());
}

TEST_F(Controls, ProgressBarRangesPositionsAndSteps) {
    CProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 200, 30}, &parent, 91));
    bar.SetRange32(0, 1000);
    int lo = -1, hi = -1;
    bar.GetRange(lo, hi);
    EXPECT_EQ(0, lo);
    EXPECT_EQ(1000, hi);
    // SetPos, StepIt and OffsetPos return the position before the change, so each check is
    // followed by a GetPos for the new one.
    EXPECT_EQ(0, bar.SetPos(900));
    EXPECT_EQ(900, bar.GetPos());
    bar.SetPos(5000);
    EXPECT_EQ(1000, bar.GetPos());  // held to the range
    bar.SetPos(950);
    bar.SetStep(100);
    // 950 + 100 passes the end of 1000 by 50, and the bar goes on from there, at 50. SetPos is
    // different: it stops at the end.
    EXPECT_EQ(950, bar.StepIt());
    EXPECT_EQ(50, bar.GetPos());  // past the end it starts again
    EXPECT_EQ(50, bar.OffsetPos(25));
    EXPECT_EQ(75, bar.GetPos());
    EXPECT_EQ(75, static_cast<int>(parent.SendDlgItemMessage(91, PBM_GETPOS)));

    // Steps of less than a pixel each are kept exactly; the bar shows the position once it has
    // moved a pixel, at most once a frame (a move within the frame of the last change shows at
    // the frame's end), at either end at once, and when the range changes.
    platform::FakeClock clock;
    clock.tickCount = 1000;
    // With the clock fixed, no frame passes until the test advances it, so whether a move is shown
    // at once no longer depends on the speed of the machine.
    platform::SetFakeClock(clock);
    // Clears the fake clock on every way out, including the early return of a failed ASSERT.
    struct ClearClock {
        ~ClearClock() { platform::ClearFakeClock(); }
    } clearClock;
    // The Qt bar behind the control. Its value is what the user sees, which may lag behind the
    // exact position from GetPos().
    auto* shown = qobject_cast<QProgressBar*>(bar.GetSafeWidget());
    ASSERT_NE(nullptr, shown);
    bar.SetRange32(0, 100000);
    bar.SetPos(0);
    bar.SetStep(1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(i, bar.StepIt());
    EXPECT_EQ(10, bar.GetPos());
    EXPECT_EQ(10, bar.OffsetPos(-5));
    EXPECT_EQ(5, bar.GetPos());
    platform::AdvanceFakeClock(20);
    bar.SetPos(50000);
    EXPECT_EQ(50000, shown->value());
    // The frame of the last change is not over, so the exact position moves to 40000 while the bar
    // keeps 50000. The wait below lets the event loop run until the held-back move is shown.
    bar.SetPos(40000);
    EXPECT_EQ(50000, shown->value());
    EXPECT_EQ(40000, bar.GetPos());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown->value() == 40000; }, 1000));
    // A loop that never returns to the event loop: its first move after the frame shows at once.
    bar.SetPos(30000);
    EXPECT_EQ(40000, shown->value());
    // Stands for time passing in a busy loop. No events are run, so it must be SetPos itself that
    // shows the new value.
    platform::AdvanceFakeClock(20);
    bar.SetPos(50000);
    EXPECT_EQ(50000, shown->value());
    // The bar is 190 wide and the range 100000, so a pixel is worth about 526 and a move of 1 is
    // not shown. The change of range then brings the exact value out.
    bar.SetPos(50001);
    EXPECT_EQ(50001, bar.GetPos());
    bar.SetRange32(0, 60000);
    EXPECT_EQ(50001, shown->value());
    EXPECT_EQ(50001, bar.GetPos());
    // No time has passed since the last change, yet the end of the range shows at once, so a
    // finished bar never looks unfinished.
    bar.SetPos(60000);
    EXPECT_EQ(60000, shown->value());
}

TEST_F(Controls, DatePickerAndCalendarReportTheUsersDates) {
    CDateTimeCtrl date;
    ASSERT_TRUE(date.Create(WS_CHILD | WS_VISIBLE | DTS_UPDOWN, RECT{10, 10, 200, 30}, &parent, 101));
    SYSTEMTIME st{2025, 3, 0, 5, 0, 0, 0, 0};
    ASSERT_TRUE(date.SetTime(&st));
    ASSERT_TRUE(date.SetFormat("ddMMMyyyy"));
    EXPECT_EQ("05Mar2025", qobject_cast<QDateTimeEdit*>(date.GetSafeWidget())->text().toStdString());
    SYSTEMTIME back{};
    // The weekday was set as 0 and comes back as 3, since it follows from the date.
    EXPECT_EQ(GDT_VALID, date.GetTime(&back));
    EXPECT_EQ(5, back.wDay);
    EXPECT_EQ(3, back.wDayOfWeek);  // a Wednesday
    EXPECT_TRUE(parent.Take().empty());
    Focus(date);
    // Up changes the date as the user would, and that is reported with DTN_DATETIMECHANGE (-759).
    // SetTime above was silent.
    QTest::keyClick(date.GetSafeWidget(), Qt::Key_Up);
    const std::vector<std::string> got = parent.Take();
    EXPECT_NE(std::find(got.begin(), got.end(), "notify 101 -759"), got.end());

    CMonthCalCtrl cal;
    // Created from a point without a size; the control supplies its own, which GetMinReqRect
    // returns.
    ASSERT_TRUE(cal.Create(WS_CHILD | WS_VISIBLE, POINT{10, 40}, &parent, 1127));
    RECT need;
    cal.GetMinReqRect(&need);
    EXPECT_GT(need.right, 100);
    ASSERT_TRUE(cal.SetCurSel(&st));
    EXPECT_TRUE(parent.Take().empty());
    auto* w = qobject_cast<QCalendarWidget*>(cal.GetSafeWidget());
    // The calendar may hand its focus to an inner widget, and keys must go to whichever one takes
    // them.
    QWidget* days = w->focusProxy() ? w->focusProxy() : w;
    days->setFocus();
    QApplication::processEvents();
    parent.Take();
    // One day to the right of the 5th is the 6th. The notification carries the new date, so the
    // parent need not ask the control for it.
    QTest::keyClick(days, Qt::Key_Right);
    SYSTEMTIME sel{};
    cal.GetCurSel(&sel);
    EXPECT_EQ(6, sel.wDay);
    const std::vector<std::string> cg = parent.Take();
    EXPECT_NE(std::find(cg.begin(), cg.end(), "notify 1127 -749 day 6"), cg.end());
}

TEST_F(Controls, ScrollBarKeepsAPageInView) {
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, RECT{10, 10, 200, 27}, &parent, 111));
    // In order: size, mask, lowest and highest value, page, position and track position. The
    // position 95 is too far, because a page of 10 must still fit before 99.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 95, 0};
    bar.SetScrollInfo(&si);
    EXPECT_EQ(90, bar.GetScrollPos());  // 99 - 10 + 1
    SCROLLINFO out{sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};
    bar.GetScrollInfo(&out, SIF_ALL);
    EXPECT_EQ(99, out.nMax);
    EXPECT_EQ(10u, out.nPage);
    bar.SetScrollPos(3);
    qobject_cast<QScrollBar*>(bar.GetSafeWidget())->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // A step to the right is code 1, and its position argument is 0: a handler has to ask the bar
    // for the position or work it out. The slider, by contrast, sends its new value.
    EXPECT_EQ((std::vector<std::string>{"hscroll 1 0"}), parent.Take());
}

TEST_F(Controls, ParentsColourTheirControls) {
    CStatic label;
    CEdit edit, readOnly;
    ASSERT_TRUE(label.Create("COLOURED", WS_CHILD | WS_VISIBLE, RECT{10, 10, 200, 40}, &parent, 121));
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{10, 50, 200, 70}, &parent, 122));
    ASSERT_TRUE(readOnly.Create(WS_CHILD | WS_VISIBLE | ES_READONLY, RECT{10, 80, 200, 100}, &parent, 123));
    CBrush blue(RGB(0, 0, 255));
    parent.brush = &blue;
    parent.textColour = RGB(255, 255, 0);
    const QImage img = label.GetSafeWidget()->grab().toImage();
    EXPECT_EQ(CTLCOLOR_STATIC, parent.lastCtlKind);
    const QImage again = label.GetSafeWidget()->grab().toImage();  // the colours apply from the first paint
    // Two pixels in from the lower right corner lies clear of the text, so the brush's colour is
    // expected there unmixed.
    EXPECT_EQ(QColor(0, 0, 255), again.pixelColor(again.width() - 2, again.height() - 2));
    bool yellow = false;
    // Glyph edges are blended with the background, so it is enough that one pixel has the pure
    // text colour.
    for (int y = 0; y < again.height(); ++y)
        for (int x = 0; x < again.width(); ++x) yellow |= again.pixelColor(x, y) == QColor(255, 255, 0);
    EXPECT_TRUE(yellow);
    (void)img;
    edit.GetSafeWidget()->grab();
    EXPECT_EQ(CTLCOLOR_EDIT, parent.lastCtlKind);
    // A read-only edit asks for its colours as a static does, so a parent that colours just its
    // edits leaves it alone.
    readOnly.GetSafeWidget()->grab();
    EXPECT_EQ(CTLCOLOR_STATIC, parent.lastCtlKind);
    // Back to the usual look when the parent has no colours.
    parent.brush = nullptr;
    // Each paint asks the parent again, so dropping the brush and the colour is enough to return
    // to the usual look; no call on the label is needed.
    parent.textColour = 0xFFFFFFFF;
    label.GetSafeWidget()->grab();
    const QImage plain = label.GetSafeWidget()->grab().toImage();
    EXPECT_NE(QColor(0, 0, 255), plain.pixelColor(plain.width() - 2, plain.height() - 2));
}

TEST_F(Controls, ADerivedControlTakesOverAControlByItsId) {
    auto plain = std::make_unique<CEdit>();
    ASSERT_TRUE(plain->Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 200, 30}, &parent, 131));
    plain->LimitText(6);
    plain->SetWindowText("kept");
    // Kept to read the widget before ownership passes to the parent. The widget pointer is
    // compared later, to show that the control is taken over and not made anew.
    CEdit* raw = plain.get();
    QWidget* widget = raw->GetSafeWidget();
    parent.Keep(std::move(plain));
    FilterEdit derived;
    // Binds the derived object to the existing widget with id 131. From then on the parent finds
    // the derived object under that id, and text, limit and notifications continue unchanged.
    ASSERT_TRUE(derived.SubclassDlgItem(131, &parent));
    EXPECT_EQ(&derived, parent.GetDlgItem(131));
    EXPECT_EQ(widget, derived.GetSafeWidget());
    EXPECT_EQ("kept", derived.GetWindowTextString());
    Focus(derived);
    // FilterEdit drops the "9", so its handlers now come before the widget. "x" goes in at the
    // start, where the caret stands.
    QTest::keyClicks(derived.GetSafeWidget(), "9x");
    EXPECT_EQ("xkept", derived.GetWindowTextString());
    EXPECT_EQ(6, derived.GetLimitText());  // the control's limit goes with it
    // "xkept" has five characters, so "y" fills the limit of 6 and "z" is refused.
    QTest::keyClicks(derived.GetSafeWidget(), "yz");
    EXPECT_EQ("xykept", derived.GetWindowTextString());
    const std::vector<std::string> got = parent.Take();
    EXPECT_NE(std::find(got.begin(), got.end(), "cmd 131 768"), got.end());  // the derived edit reports as its id
    // The control is an edit, so an object of another kind is turned away with FALSE.
    CButton wrongKind;
    EXPECT_FALSE(wrongKind.SubclassDlgItem(131, &parent));
}

TEST(ControlClasses, TemplateClassNamesMakeTheirControls) {
    // The cast gives null both for no control and for one of the wrong class, so one check covers
    // both. Upper and mixed case are used for the names. The temporary control lives until the end
    // of its statement, long enough for the comparison.
    EXPECT_NE(nullptr, dynamic_cast<CButton*>(platform::MakeControl("BUTTON").get()));
    EXPECT_NE(nullptr, dynamic_cast<CEdit*>(platform::MakeControl("Edit").get()));
    EXPECT_NE(nullptr, dynamic_cast<CStatic*>(platform::MakeControl("Static").get()));
    EXPECT_NE(nullptr, dynamic_cast<CComboBox*>(platform::MakeControl("ComboBox").get()));
    EXPECT_NE(nullptr, dynamic_cast<CListBox*>(platform::MakeControl("ListBox").get()));
    EXPECT_NE(nullptr, dynamic_cast<CListCtrl*>(platform::MakeControl("SysListView32").get()));
    EXPECT_NE(nullptr, dynamic_cast<CTabCtrl*>(platform::MakeControl("SysTabControl32").get()));
    EXPECT_NE(nullptr, dynamic_cast<CMonthCalCtrl*>(platform::MakeControl("SysMonthCal32").get()));
    EXPECT_NE(nullptr, dynamic_cast<CDateTimeCtrl*>(platform::MakeControl("SysDateTimePick32").get()));
    EXPECT_NE(nullptr, dynamic_cast<CProgressCtrl*>(platform::MakeControl("msctls_progress32").get()));
    EXPECT_NE(nullptr, dynamic_cast<CSliderCtrl*>(platform::MakeControl("msctls_trackbar32").get()));
    EXPECT_NE(nullptr, dynamic_cast<CSpinButtonCtrl*>(platform::MakeControl("msctls_updown32").get()));
    EXPECT_NE(nullptr, dynamic_cast<CIPAddressCtrl*>(platform::MakeControl("SysIPAddress32").get()));
    // A class name that the factory does not know gives a null pointer, which callers must check
    // for.
    EXPECT_EQ(nullptr, platform::MakeControl("RichEdit20A"));
}

}  // namespace
