// Dialogs and property sheets: made from templates in dialog units, the dialog keyboard (Tab,
// Enter, Escape, mnemonics), data exchange, and a modal loop that keeps the thread's queue running.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/dialogkeys.h"
#include "platform/keys.h"
#include "platform/msgbox.h"
#include "platform/workerthread.h"
#include "tests/common/pump_until.h"

namespace {

constexpr int kEdit = 1001;
constexpr int kSearch = 1002;
constexpr int kLabel = 1003;
constexpr int kNumber = 1004;

// The form most of the dialog tests share. The order of its controls matters: Tab follows it, and
// the label's mnemonic leads to the edit that comes right after the label. Adding or moving a
// control changes what the keyboard tests expect.
DialogTemplate FormTemplate() {
    DialogTemplate t;
    t.id = 900;
    t.caption = "Form";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    // The font fixes the size of a dialog unit, so another face or point size would change each
    // pixel position the layout test checks.
    t.fontFace = "MS Sans Serif";
    t.fontPoints = 8;
    t.cx = 200;
    t.cy = 100;
    // Each entry gives class, id, text and style, then x, y, width and height in dialog units. The
    // combo box also lists the items it starts with.
    t.controls = {
        {"Static", kLabel, "&Participant", SS_LEFT | WS_VISIBLE, 7, 7, 50, 8},
        {"Edit", kEdit, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 60, 7, 80, 12},
        {"Edit", kNumber, "12", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 60, 22, 80, 12},
        {"Button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 7, 80, 50, 14},
        {"Button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 60, 80, 50, 14},
        {"Button", kSearch, "&Search", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 113, 80, 50, 14},
        {"ComboBox", 1005, "", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VISIBLE, 145, 7, 50, 60, 0, {"ALL", "BUY", "SELL"}},
    };
    return t;
}

// Counts the calls of its handlers and records each command before handing on to CDialog, so the
// tests see both what was called and what the base class made of it.
class FormDialog : public CDialog {
public:
    explicit FormDialog(const DialogTemplate* t) : CDialog(t) {}
    int ok = 0, cancel = 0, init = 0;
    std::vector<int> commands;
    std::string text;
    int number = 0;
    CEdit boundEdit;
    bool bind = false;

    BOOL OnInitDialog() override {
        ++init;
        // The base class runs the data exchange that loads the members into the controls, so
        // values a test sets before creating the dialog appear in it.
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* dx) override {
        // Binding is optional because only one test needs it. It comes first so that boundEdit
        // already stands for the control when the text is exchanged.
        if (bind) DDX_Control(dx, kEdit, boundEdit);
        DDX_Text(dx, kEdit, text);
        // A DDV check belongs right after the DDX call for the same control, since it reports
        // against the control exchanged last. While loading it sets the edit's length limit, here
        // 5; while saving it checks the text.
        DDV_MaxChars(dx, text, 5);
        DDX_Text(dx, kNumber, number);
    }
    void OnOK() override {
        // Counted before the base class decides, so an OK refused by the data exchange counts as
        // well.
        ++ok;
        CDialog::OnOK();
    }
    void OnCancel() override {
        ++cancel;
        CDialog::OnCancel();
    }
    BOOL OnCommand(WPARAM w, LPARAM l) override {
        // The low word is the control's id. Notifications from other controls land here too, which
        // is why some tests clear the list before a key or search it instead of comparing the
        // whole.
        commands.push_back(LOWORD(w));
        return CDialog::OnCommand(w, l);
    }
};

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // Key state, message box records and the hook are shared beyond a single test, so each
        // test starts by resetting them. The hook answers IDOK at once; a real box would wait for
        // a user.
        platform::ResetKeyState();
        platform::ClearMessageBoxRecords();
        platform::SetMessageBoxHook([](const platform::MessageBoxRecord&) { return IDOK; });
        tmpl = FormTemplate();
    }
    void TearDown() override { platform::ClearMessageBoxHook(); }
    // A modeless form, active, focus on the first edit.
    void Open(FormDialog& dlg) {
        // A failed ASSERT in this helper leaves only the helper, not the test that called it. The
        // focus is awaited last because the tests send their keys to whichever widget has it.
        ASSERT_TRUE(dlg.CreateIndirect(&tmpl));
        dlg.GetSafeWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.GetSafeWidget()));
        ASSERT_TRUE(PumpUntil([&] { return CWidgetWnd::GetFocus() == dlg.GetDlgItem(kEdit); }));
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Keys go to the focused widget, as from a real keyboard, so a test has to wait for a
        // focus change to arrive before sending the next key.
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(nullptr, f);
        QTest::keyClick(f, key, mods);
    }
    DialogTemplate tmpl;
};

TEST_F(Dialogs, ControlsArePlacedInDialogUnitsOfTheTemplatesFont) {
    FormDialog dlg(&tmpl);
    ASSERT_TRUE(dlg.CreateIndirect(&tmpl));
    RECT rc;
    dlg.GetClientRect(&rc);
    // MS Sans Serif 8 (Liberation Sans at 11 pixels): 6 by 13 base units.
    EXPECT_EQ(300, rc.right);   // 200 * 6 / 4
    EXPECT_EQ(163, rc.bottom);  // 100 * 13 / 8 = 162.5
    CWidgetWnd* ok = dlg.GetDlgItem(IDOK);
    ASSERT_NE(nullptr, ok);
    RECT okRect;
    ok->GetWindowRect(&okRect);
    // The button's rectangle comes in screen coordinates and is brought into the dialog's before
    // comparing. 7 * 6 / 4 = 10.5 becomes 11, 80 * 13 / 8 is 130, 50 * 6 / 4 is 75 and 14 * 13 / 8
    // = 22.75 becomes 23.
    dlg.ScreenToClient(&okRect);
    EXPECT_EQ(CRect(11, 130, 11 + 75, 130 + 23), okRect);  // 7,80,50,14 dialog units
    RECT mapped{7, 80, 57, 94};
    dlg.MapDialogRect(&mapped);
    EXPECT_EQ(CRect(okRect), mapped);
    auto* combo = dynamic_cast<CComboBox*>(dlg.GetDlgItem(1005));
    ASSERT_NE(nullptr, combo);
    EXPECT_EQ(3, combo->GetCount());  // the template's items
    EXPECT_EQ(1, dlg.init);
    EXPECT_EQ("0", dlg.GetDlgItem(kNumber)->GetWindowTextString());  // the member, put there by OnInitDialog
    // The low word of the answer is the default button's id, the high word the flag saying that
    // there is one.
    EXPECT_EQ(static_cast<DWORD>(MAKELONG(IDOK, DC_HASDEFID)), dlg.GetDefID());
}

TEST_F(Dialogs, ANarrowComboShowsAShortChoiceWhole) {
    FormDialog dlg(&tmpl);
    ASSERT_TRUE(dlg.CreateIndirect(&tmpl));
    auto* narrow = dynamic_cast<CComboBox*>(dlg.GetDlgItem(1005));
    ASSERT_NE(nullptr, narrow);
    CComboBox wide;
    ASSERT_TRUE(wide.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, RECT{0, 0, 300, 60}, &dlg, 1006));
    auto* n = qobject_cast<QComboBox*>(narrow->GetSafeWidget());
    auto* w = qobject_cast<QComboBox*>(wide.GetSafeWidget());
    ASSERT_TRUE(n != nullptr && w != nullptr);
    // Both combos need the same font and height, or the pixels compared below would differ for
    // reasons other than the button cutting the text.
    w->setFont(n->font());
    // As narrow as the templates lay combos out for Windows' metrics: a 2-pixel frame each side,
    // a 16-pixel button and a pixel of margin round the text.
    const int text = n->fontMetrics().horizontalAdvance("NORMAL");
    n->resize(2 + 2 + text + 2 + 16 + 2, n->height());
    w->resize(w->width(), n->height());
    // AddString returns the index of the new item, which is then selected so that both combos show
    // the same word.
    for (CComboBox* c : {narrow, &wide}) c->SetCurSel(c->AddString("NORMAL"));
    // The narrow combo draws the text's pixels as the wide one does: none cut by the button.
    const QImage a = n->grab().toImage();
    const QImage b = w->grab().toImage();
    // The text starts 4 pixels in and ends at 4 + text. The comparison stops there, because beyond
    // it the narrow combo has its button and the wide one blank space, and it leaves out three
    // pixels at the top, bottom and left for the frame.
    const int textEnd = 4 + text;
    int differing = 0;
    for (int y = 3; y < a.height() - 3; ++y) {
        for (int x = 3; x < textEnd; ++x) differing += a.pixel(x, y) != b.pixel(x, y);
    }
    EXPECT_EQ(0, differing);
}

TEST_F(Dialogs, EnterPressesTheDefaultButtonAndEscapeCancels) {
    FormDialog dlg(&tmpl);
    Open(dlg);
    Key(Qt::Key_A);
    Key(Qt::Key_Return);
    EXPECT_EQ(1, dlg.ok);
    EXPECT_EQ("a", dlg.text);  // the data exchange ran
    EXPECT_FALSE(dlg.IsWindowVisible());

    // The first dialog has been closed by its OK, so Escape gets one of its own with its counters
    // at zero.
    FormDialog second(&tmpl);
    Open(second);
    Key(Qt::Key_Escape);
    EXPECT_EQ(1, second.cancel);
    EXPECT_EQ(0, second.ok);
}

TEST_F(Dialogs, EnterOnAPushButtonPressesThatButtonAndTheDefaultCanMove) {
    FormDialog dlg(&tmpl);
    Open(dlg);
    dlg.GotoDlgCtrl(dlg.GetDlgItem(kSearch));
    ASSERT_TRUE(PumpUntil([&] { return CWidgetWnd::GetFocus() == dlg.GetDlgItem(kSearch); }));
    Key(Qt::Key_Return);
    ASSERT_FALSE(dlg.commands.empty());
    // With the focus on a push button Enter presses that one, and the default OK is not called.
    EXPECT_EQ(kSearch, dlg.commands.back());
    EXPECT_EQ(0, dlg.ok);
    dlg.SetDefID(kSearch);
    dlg.GotoDlgCtrl(dlg.GetDlgItem(kEdit));
    ASSERT_TRUE(PumpUntil([&] { return CWidgetWnd::GetFocus() == dlg.GetDlgItem(kEdit); }));
    // Moving the focus may have added notifications. After clearing, the list holds just what the
    // keypad's Enter sends, and that is one press of the new default although the focus is in an
    // edit.
    dlg.commands.clear();
    Key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ((std::vector<int>{kSearch}), dlg.commands);
    // A disabled default button makes Enter do nothing.
    dlg.GetDlgItem(kSearch)->EnableWindow(FALSE);
    dlg.commands.clear();
    Key(Qt::Key_Return);
    EXPECT_TRUE(dlg.commands.empty());
    EXPECT_EQ(0, dlg.ok);
}

TEST_F(Dialogs, TabWalksTheTabStopsAndWraps) {
    FormDialog dlg(&tmpl);
    Open(dlg);
    // The template's order starting after the first edit, with the wrap from the combo box back to
    // that edit at the end. The label is missing because it is no tab stop.
    const int want[] = {kNumber, IDOK, IDCANCEL, kSearch, 1005, kEdit};
    // The data exchange has put "0" into this edit. Two characters make the selection checked at
    // the end, 0 to 2, tell a whole text from a single character.
    dlg.GetDlgItem(kNumber)->SetWindowText("12");
    for (int id : want) {
        Key(Qt::Key_Tab);
        ASSERT_TRUE(PumpUntil([&] { return CWidgetWnd::GetFocus() == dlg.GetDlgItem(id); })) << id;
    }
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(PumpUntil([&] { return CWidgetWnd::GetFocus() == dlg.GetDlgItem(1005); }));
    // Tabbing into an edit selects its text.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    // Together with the key before, these are four steps back from the combo box: Search, Cancel,
    // OK and the number edit.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(PumpUntil([&] { return CWidgetWnd::GetFocus() == dlg.GetDlgItem(kNumber); }));
    int s = -1, e = -1;
    static_cast<CEdit*>(dlg.GetDlgItem(kNumber))->GetSel(s, e);
    EXPECT_EQ(0, s);
    EXPECT_EQ(2, e);
}

TEST_F(Dialogs, MnemonicsPressButtonsAndLabelsLeadToTheirControl) {
    FormDialog dlg(&tmpl);
    Open(dlg);
    Key(Qt::Key_S, Qt::AltModifier);
    // The press is searched for rather than expected last, since other notifications may surround
    // it.
    EXPECT_NE(std::find(dlg.commands.begin(), dlg.commands.end(), kSearch), dlg.commands.end());
    // The focus is first moved away from the edit, so that finding it there afterwards is the work
    // of Alt+P. A label cannot take the focus itself and passes it to the control after it.
    dlg.GotoDlgCtrl(dlg.GetDlgItem(IDCANCEL));
    ASSERT_TRUE(PumpUntil([&] { return CWidgetWnd::GetFocus() == dlg.GetDlgItem(IDCANCEL); }));
    Key(Qt::Key_P, Qt::AltModifier);
    ASSERT_TRUE(PumpUntil([&] { return CWidgetWnd::GetFocus() == dlg.GetDlgItem(kEdit); }));
}

TEST_F(Dialogs, ClosingTheWindowIsCancel) {
    FormDialog dlg(&tmpl);
    Open(dlg);
    dlg.GetSafeWidget()->close();
    EXPECT_EQ(1, dlg.cancel);
}

TEST_F(Dialogs, DataExchangeBindsControlsAndRefusesBadValues) {
    FormDialog dlg(&tmpl);
    // Both members are set before Open, because the exchange that reads them runs while the dialog
    // is being created.
    dlg.bind = true;
    dlg.number = 7;
    Open(dlg);
    EXPECT_EQ(&dlg.boundEdit, dlg.GetDlgItem(kEdit));  // bound during OnInitDialog
    EXPECT_EQ("7", dlg.GetDlgItem(kNumber)->GetWindowTextString());
    EXPECT_EQ(5, dlg.boundEdit.GetLimitText());
    dlg.GetDlgItem(kNumber)->SetWindowText("x1");
    // "x1" is no integer, so the exchange shows its message, answered by the hook, and returns
    // FALSE with number still at 7. Blanks around a number do no harm: " 42 " is accepted below.
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    const auto boxes = platform::MessageBoxRecords();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Please enter an integer.", boxes[0].text);
    EXPECT_EQ(7, dlg.number);
    dlg.GetDlgItem(kNumber)->SetWindowText(" 42 ");
    dlg.boundEdit.SetWindowText("abc");
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(42, dlg.number);
    EXPECT_EQ("abc", dlg.text);
    // OK with a value the dialog refuses keeps it open.
    dlg.GetDlgItem(kNumber)->SetWindowText("?");
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // OnOK was called, but the base class closes the dialog only if the exchange succeeds.
    EXPECT_EQ(1, dlg.ok);
    EXPECT_TRUE(dlg.IsWindowVisible());
}

// An edit that keeps the keys it is given and drops digits.
class KeyEdit : public CEdit {
public:
    std::vector<UINT> keys;
    void OnKeyDown(UINT c, UINT r, UINT f) override {
        // Recorded before the base class acts on it, so the list shows each key that arrived,
        // whether or not it produced a character.
        keys.push_back(c);
        CEdit::OnKeyDown(c, r, f);
    }
    void OnChar(UINT c, UINT r, UINT f) override {
        // Returning without the base call drops the character. The key itself has already been
        // recorded by OnKeyDown, which comes before OnChar.
        if (c >= '0' && c <= '9') return;
        CEdit::OnChar(c, r, f);
    }
};

// Binds its template's two edits, one by data exchange and one by SubclassDlgItem.
class BoundDialog : public CDialog {
public:
    explicit BoundDialog(const DialogTemplate* t) : CDialog(t) {}
    KeyEdit byExchange, bySubclass;
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kEdit, byExchange); }
    BOOL OnInitDialog() override {
        // The template's controls have to exist before SubclassDlgItem can attach an object to one
        // of them. The base class also runs the data exchange, so byExchange is bound by the time
        // bySubclass is.
        const BOOL r = CDialog::OnInitDialog();
        bySubclass.SubclassDlgItem(kNumber, this);
        return r;
    }
};

// As under the standard dialog manager, a modeless dialog's keys are its own: an edit bound over
// its template's control gets every key and filters the characters, and the application's
// accelerators (a pre-translation hook as the shell installs one) do not take them first.
TEST_F(Dialogs, AModelessDialogsBoundEditsGetTheirKeysBeforeTheApplicationsAccelerators) {
    int taken = 0;
    platform::SetPreTranslateHook([&](MSG* m) {
        // Returning true swallows the message. The hook lets go of keys a dialog claims and of
        // everything but the keypad's divide key going down, which it counts as its accelerator.
        if (platform::DialogKeepsKey(*m) || m->message != WM_KEYDOWN || m->wParam != VK_DIVIDE) return false;
        ++taken;
        return true;
    });
    // Outside a dialog the accelerator takes the key.
    CWidgetWnd plain;
    ASSERT_TRUE(plain.Create("Plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, 0));
    CEdit outside;
    ASSERT_TRUE(outside.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 150, 30}, &plain, 1));
    plain.GetSafeWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(plain.GetSafeWidget()));
    outside.SetFocus();
    QTest::keyClick(outside.GetSafeWidget(), Qt::Key_Slash, Qt::KeypadModifier);
    EXPECT_EQ(1, taken);
    // The swallowed key press never became a character, so the edit is still empty.
    EXPECT_EQ("", outside.GetWindowTextString());
    plain.DestroyWindow();
    taken = 0;

    BoundDialog dlg(&tmpl);
    ASSERT_TRUE(dlg.CreateIndirect(&tmpl));
    dlg.GetSafeWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.GetSafeWidget()));
    ASSERT_TRUE(PumpUntil([&] { return CWidgetWnd::GetFocus() == &dlg.byExchange; }));
    Key(Qt::Key_Slash, Qt::KeypadModifier);
    Key(Qt::Key_A);
    Key(Qt::Key_1);
    // The slash and the letter arrive, while OnChar drops the 1.
    EXPECT_EQ("/a", dlg.byExchange.GetWindowTextString());
    EXPECT_NE(std::find(dlg.byExchange.keys.begin(), dlg.byExchange.keys.end(), VK_DIVIDE), dlg.byExchange.keys.end());
    EXPECT_EQ(&dlg.bySubclass, dlg.GetDlgItem(kNumber));
    Key(Qt::Key_Tab);
    ASSERT_TRUE(PumpUntil([&] { return CWidgetWnd::GetFocus() == &dlg.bySubclass; }));
    // Tabbing in has selected the text, and typing would replace it. End removes the selection, so
    // the characters are added to the template's "12"; the 7 is dropped, which leaves "12/b".
    Key(Qt::Key_End);
    Key(Qt::Key_Slash, Qt::KeypadModifier);
    Key(Qt::Key_7);
    Key(Qt::Key_B);
    EXPECT_EQ("12/b", dlg.bySubclass.GetWindowTextString());
    EXPECT_NE(std::find(dlg.bySubclass.keys.begin(), dlg.bySubclass.keys.end(), VK_DIVIDE), dlg.bySubclass.keys.end());
    EXPECT_EQ(0, taken);
    dlg.DestroyWindow();
    // The hook refers to the local counter, so it must not outlive this test.
    platform::SetPreTranslateHook(nullptr);
}

// A window on the GUI thread that counts what reaches it and can end a dialog.
class Recorder : public CWnd {
public:
    // Each message number above WM_USER asks for one action: 1 counts, 2 answers with its argument
    // plus one, 3 ends the dialog with the argument as its result, 4 runs onOpen and 5 takes the
    // dialog's window away. The tests queue these to act while a modal loop runs.
    std::atomic<int> posts{0};
    CDialog* toEnd = nullptr;
    std::function<void()> onOpen;
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == WM_USER + 1) {
            ++posts;
            return 0;
        }
        if (msg == WM_USER + 2) return static_cast<LRESULT>(w) + 1;
        if (msg == WM_USER + 3 && toEnd) {
            toEnd->EndDialog(static_cast<int>(w));
            return 0;
        }
        if (msg == WM_USER + 5 && toEnd) {
            // Takes the dialog's window away without EndDialog: by handle, or by the dialog's own handler.
            if (w) toEnd->SendMessage(WM_COMMAND, MAKEWPARAM(kSearch, BN_CLICKED), 0);
            else ::DestroyWindow(toEnd->GetSafeHwnd());
            return 0;
        }
        if (msg == WM_USER + 4 && onOpen) {
            // onOpen may run a modal dialog, so this call can stay on the stack while further
            // messages enter WindowProc again.
            onOpen();
            return 0;
        }
        return CWnd::WindowProc(msg, w, l);
    }
};

class OpenedDialog : public CDialog {
public:
    using CDialog::CDialog;
    std::atomic<bool> open{false};
    BOOL OnInitDialog() override {
        // Tells a waiting thread that DoModal has begun. It is atomic because the worker reads it
        // while the GUI thread writes it.
        open = true;
        return CDialog::OnInitDialog();
    }
};

TEST_F(Dialogs, AModalDialogKeepsTheQueueRunningForPostsAndSends) {
    Recorder rec;
    rec.CreateHidden("recorder");
    OpenedDialog dlg(&tmpl);
    rec.toEnd = &dlg;
    // The handle is fetched on the GUI thread before the worker starts, so the worker touches only
    // the handle and the two atomics until it is joined.
    const HWND h = rec.GetSafeHwnd();
    std::atomic<LRESULT> sent{0};
    std::thread worker([&] {
        while (!dlg.open) std::this_thread::yield();
        PostMessage(h, WM_USER + 1, 0, 0);
        PostMessage(h, WM_USER + 1, 0, 0);
        sent = SendMessage(h, WM_USER + 2, 41, 0);  // answered while the dialog is open
        // SendMessage blocks the worker until the GUI thread has answered, so this post, which
        // ends the dialog with 77, follows only then. If the modal loop did not serve sends,
        // neither thread could go on.
        PostMessage(h, WM_USER + 3, 77, 0);
    });
    const INT_PTR r = dlg.DoModal();
    worker.join();
    EXPECT_EQ(77, r);
    EXPECT_EQ(2, rec.posts.load());
    EXPECT_EQ(42, sent.load());
    EXPECT_EQ(nullptr, dlg.GetSafeHwnd());  // a modal dialog is gone when DoModal returns
}

TEST_F(Dialogs, PostsQueuedBehindTheOneThatOpenedADialogAreHandledWhileItIsOpen) {
    Recorder rec;
    rec.CreateHidden("recorder");
    OpenedDialog dlg(&tmpl);
    rec.toEnd = &dlg;
    INT_PTR result = 0;
    bool done = false;
    rec.onOpen = [&] {
        result = dlg.DoModal();
        done = true;
    };
    // Failsafe only: the dialog should end through the queued post, long before this. The timer
    // goes with the test.
    QObject failsafe;
    QTimer::singleShot(15000, &failsafe, [&] { dlg.EndDialog(-5); });
    // All three posts are queued before anything is pumped. The first opens the dialog from inside
    // its own handling, so the count and the post that ends it with 9 can only be delivered by the
    // dialog's loop. A result of -5 would mean the failsafe had to step in.
    ASSERT_TRUE(rec.PostMessage(WM_USER + 4));
    ASSERT_TRUE(rec.PostMessage(WM_USER + 1));
    ASSERT_TRUE(rec.PostMessage(WM_USER + 3, 9));
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_EQ(9, result);
    EXPECT_EQ(1, rec.posts.load());
}

TEST_F(Dialogs, AModalDialogEndedInItsInitialisationNeverRuns) {
    class Quick : public CDialog {
    public:
        using CDialog::CDialog;
        BOOL OnInitDialog() override {
            // The result is set before the modal loop begins. DoModal has to notice that and
            // return 3 instead of waiting for another end.
            EndDialog(3);
            return TRUE;
        }
    } dlg(&tmpl);
    EXPECT_EQ(3, dlg.DoModal());
    CDialog missing(4242u);
    EXPECT_EQ(-1, missing.DoModal());  // no such template
}

TEST_F(Dialogs, AModalDialogWhoseWindowIsDestroyedWithoutEndDialogStopsWaiting) {
    class SelfDestroying : public CDialog {
    public:
        using CDialog::CDialog;
        BOOL OnCommand(WPARAM w, LPARAM l) override {
            if (LOWORD(w) != kSearch) return CDialog::OnCommand(w, l);
            // The window goes away inside its own command handler and without a result, so nothing
            // but its loss can tell the modal loop to stop.
            DestroyWindow();
            return TRUE;
        }
    };
    // 0 has the Recorder destroy the window by its handle, 1 has it send the Search command so
    // that the dialog destroys itself.
    for (const WPARAM byItsOwnHandler : {0, 1}) {
        SelfDestroying dlg(&tmpl);
        Recorder rec;
        rec.CreateHidden("recorder");
        rec.toEnd = &dlg;
        QObject failsafe;  // only against a hang: the dialog should stop long before this
        QTimer::singleShot(15000, &failsafe, [&] { dlg.EndDialog(-5); });
        ASSERT_TRUE(rec.PostMessage(WM_USER + 5, byItsOwnHandler));
        // -1 is the result when no EndDialog was called; the failsafe would give -5.
        EXPECT_EQ(-1, dlg.DoModal()) << byItsOwnHandler;
        EXPECT_EQ(nullptr, dlg.GetSafeHwnd());
    }
}

// ---- property sheets ----

DialogTemplate PageTemplate(UINT id, const char* caption, int editId) {
    // A page is a child window inside the sheet, hence the styles without a frame. Each page gets
    // its own edit id, so a test can tell which page a control belongs to.
    DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.style = WS_CHILD | DS_CONTROL;
    t.fontFace = "MS Sans Serif";
    t.cx = 150;
    t.cy = 80;
    t.controls = {{"Edit", editId, "", WS_BORDER | WS_TABSTOP | WS_VISIBLE, 7, 7, 80, 12}};
    return t;
}

class Page : public CPropertyPage {
public:
    Page(const DialogTemplate* t, int editId) : CPropertyPage(t), m_editId(editId) {}
    int sets = 0, kills = 0, applies = 0, cancels = 0, inits = 0;
    bool refuseLeave = false;
    std::string value;
    BOOL OnInitDialog() override {
        ++inits;
        return CPropertyPage::OnInitDialog();
    }
    BOOL OnSetActive() override {
        ++sets;
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override {
        ++kills;
        // FALSE keeps the sheet on this page. Otherwise the base class runs the data exchange,
        // which is how value gets its text when the page is left. The call is counted in both
        // cases.
        return refuseLeave ? FALSE : CPropertyPage::OnKillActive();
    }
    BOOL OnApply() override {
        ++applies;
        return CPropertyPage::OnApply();
    }
    void OnCancel() override { ++cancels; }
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, m_editId, value); }

private:
    int m_editId;
};

// A "System Configuration" sheet of two pages: templates id and id + 1, their edits edit and
// edit + 1.
struct TwoPageSheet {
    TwoPageSheet(UINT id, int edit, const char* first, const char* second)
        : t1(PageTemplate(id, first, edit)), t2(PageTemplate(id + 1, second, edit + 1)), p1(&t1, edit), p2(&t2, edit + 1) {
        sheet.AddPage(&p1);
        sheet.AddPage(&p2);
    }
    // Members are built in this order and destroyed in reverse: the pages point at the templates
    // and the sheet at the pages, so each must be declared before what refers to it.
    const DialogTemplate t1, t2;
    Page p1, p2;
    CPropertySheet sheet{"System Configuration"};
};

TEST_F(Dialogs, PropertySheetPagesAreMadeWhenShownAndApplyOnOk) {
    TwoPageSheet two(910, 2001, "General", "User");
    Page &p1 = two.p1, &p2 = two.p2;
    CPropertySheet& sheet = two.sheet;
    ASSERT_TRUE(sheet.Create());
    sheet.GetSafeWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.GetSafeWidget()));
    EXPECT_EQ(1, p1.inits);
    EXPECT_EQ(0, p2.inits);  // not shown yet
    ASSERT_NE(nullptr, sheet.GetTabControl());
    EXPECT_EQ(2, sheet.GetTabControl()->GetItemCount());
    EXPECT_EQ(0, sheet.GetActiveIndex());
    EXPECT_FALSE(sheet.FindControl(static_cast<int>(ID_APPLY_NOW))->IsWindowEnabled());

    p1.GetDlgItem(2001)->SetWindowText("one");
    EXPECT_TRUE(sheet.SetActivePage(1));
    // Leaving the first page calls its OnKillActive, which stores the edit's text in value, and
    // only then is the second page made and shown.
    EXPECT_EQ(1, p1.kills);
    EXPECT_EQ("one", p1.value);
    EXPECT_EQ(1, p2.inits);
    EXPECT_FALSE(p1.IsWindowVisible());
    EXPECT_TRUE(p2.IsWindowVisible());

    p2.refuseLeave = true;
    // The page refuses to be left, so the call fails and the index stays at 1. The flag is taken
    // back afterwards because OK would otherwise run into the same refusal.
    EXPECT_FALSE(sheet.SetActivePage(0));
    EXPECT_EQ(1, sheet.GetActiveIndex());
    p2.refuseLeave = false;

    p2.SetModified(TRUE);
    EXPECT_TRUE(sheet.FindControl(static_cast<int>(ID_APPLY_NOW))->IsWindowEnabled());
    // Enter in a page's edit is the sheet's OK: every page that was shown applies.
    sheet.GotoDlgCtrl(p2.GetDlgItem(2002));
    ASSERT_TRUE(PumpUntil([&] { return CWidgetWnd::GetFocus() == p2.GetDlgItem(2002); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(1, p1.applies);
    EXPECT_EQ(1, p2.applies);
    EXPECT_FALSE(sheet.IsWindowVisible());
}

// Apply is on while some page holds a change: a page that marks itself unchanged turns it off
// only when no other page is changed, and Apply leaves every page unchanged.
TEST_F(Dialogs, PropertySheetApplyFollowsThePagesChanges) {
    TwoPageSheet two(914, 2005, "General", "Appearance");
    Page &p1 = two.p1, &p2 = two.p2;
    CPropertySheet& sheet = two.sheet;
    ASSERT_TRUE(sheet.Create());
    CWidgetWnd* apply = sheet.FindControl(static_cast<int>(ID_APPLY_NOW));
    ASSERT_NE(nullptr, apply);
    ASSERT_TRUE(sheet.SetActivePage(1));
    // The steps build on each other. The first sets a change on p2, the second shows that p1
    // cannot cancel it, the third withdraws it, and the last leaves one for the click on Apply
    // below.
    const struct {
        Page* page;
        BOOL changed;
        bool applyOn;
    } steps[] = {
        {&p2, TRUE, true},
        {&p1, FALSE, true},   // the other page's change still waits
        {&p2, FALSE, false},
        {&p2, TRUE, true},
    };
    for (const auto& step : steps) {
        step.page->SetModified(step.changed);
        EXPECT_EQ(step.applyOn, apply->IsWindowEnabled() != FALSE) << (step.page == &p1 ? "p1 " : "p2 ") << step.changed;
    }
    QTest::mouseClick(apply->GetSafeWidget(), Qt::LeftButton);
    platform::PumpMessages();
    EXPECT_EQ(1, p2.applies);
    EXPECT_FALSE(apply->IsWindowEnabled());
    // A page reporting no change after Apply must not bring back the change p2 had.
    p1.SetModified(FALSE);
    EXPECT_FALSE(apply->IsWindowEnabled());
    sheet.DestroyWindow();
}

TEST_F(Dialogs, PropertySheetTabsAndCancel) {
    const DialogTemplate t1 = PageTemplate(912, "One", 2003), t2 = PageTemplate(913, "Two", 2004);
    Page p1(&t1, 2003), p2(&t2, 2004);
    CPropertySheet sheet("Sheet", nullptr, 1);
    // The flag has to be set before Create, which decides then whether an Apply button is made.
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.AddPage(&p1);
    sheet.AddPage(&p2);
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(1, sheet.GetActiveIndex());  // the start page
    EXPECT_EQ(nullptr, sheet.FindControl(static_cast<int>(ID_APPLY_NOW)));
    RECT tab0;
    sheet.GetTabControl()->GetItemRect(0, &tab0);
    // The tab's rectangle is in the tab control's own coordinates, and the click goes 4 pixels
    // inside it to miss the border.
    QTest::mouseClick(sheet.GetTabControl()->GetSafeWidget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(tab0.left + 4, tab0.top + 4));
    EXPECT_EQ(0, sheet.GetActiveIndex());
    EXPECT_EQ(1, p2.kills);
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // Both pages have been shown by now, the second as the start page and the first by the click,
    // and both are told of the Cancel.
    EXPECT_EQ(1, p1.cancels);
    EXPECT_EQ(1, p2.cancels);
    EXPECT_EQ(0, p1.applies);
}

// A wizard page whose Next either stays (a page that did the work itself) or goes on.
class WizardPage : public Page {
public:
    using Page::Page;
    // What OnWizardNext answers: 0 goes on to the following page, -1 stays on this one.
    LRESULT next = 0;
    int nexts = 0, finishes = 0;
    LRESULT OnWizardNext() override {
        ++nexts;
        return next;
    }
    BOOL OnWizardFinish() override {
        ++finishes;
        return TRUE;
    }
};

TEST_F(Dialogs, AWizardShowsNoTabsAndItsButtonsMoveBetweenPages) {
    const DialogTemplate t1 = PageTemplate(914, "First", 2005), t2 = PageTemplate(915, "Second", 2006);
    WizardPage p1(&t1, 2005), p2(&t2, 2006);
    CPropertySheet sheet("Wizard");
    // Wizard mode is chosen before Create, since it decides which controls the sheet makes. Finish
    // is made as well but stays hidden until SetWizardButtons asks for it.
    sheet.SetWizardMode();
    sheet.AddPage(&p1);
    sheet.AddPage(&p2);
    ASSERT_TRUE(sheet.Create());
    sheet.GetSafeWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.GetSafeWidget()));
    EXPECT_EQ(nullptr, sheet.GetTabControl());
    EXPECT_EQ(nullptr, sheet.FindControl(IDOK));
    EXPECT_EQ(nullptr, sheet.FindControl(static_cast<int>(ID_APPLY_NOW)));
    CWidgetWnd* back = sheet.FindControl(ID_WIZBACK);
    CWidgetWnd* next = sheet.FindControl(ID_WIZNEXT);
    CWidgetWnd* finish = sheet.FindControl(ID_WIZFINISH);
    CWidgetWnd* help = sheet.FindControl(IDHELP);
    CWidgetWnd* line = sheet.FindControl(ID_WIZSEPARATOR);
    ASSERT_TRUE(back && next && finish && help && line);
    EXPECT_FALSE(finish->IsWindowVisible());
    EXPECT_FALSE(help->IsWindowEnabled());  // no PSH_HASHELP
    // The line runs between the page and the buttons.
    RECT lineRect, nextRect, pageRect;
    // All of these rectangles are in screen coordinates, so edges of windows with different
    // parents can be compared directly.
    line->GetWindowRect(&lineRect);
    next->GetWindowRect(&nextRect);
    p1.GetWindowRect(&pageRect);
    EXPECT_LE(pageRect.bottom, lineRect.top);
    EXPECT_LT(lineRect.bottom, nextRect.top);
    // The page sits where the tabs would be, above the button row.
    RECT page, button;
    p1.GetWindowRect(&page);
    next->GetWindowRect(&button);
    EXPECT_LT(page.bottom, button.top);

    // A disabled Back does nothing; a page that keeps its Next stays.
    sheet.SetWizardButtons(PSWIZB_NEXT);
    EXPECT_FALSE(back->IsWindowEnabled());
    p1.next = -1;
    p1.GetDlgItem(2005)->SetWindowText("typed");
    sheet.GotoDlgCtrl(p1.GetDlgItem(2005));
    ASSERT_TRUE(PumpUntil([&] { return CWidgetWnd::GetFocus() == p1.GetDlgItem(2005); }));
    // Enter in the page is the wizard's Next.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(1, p1.nexts);
    EXPECT_EQ(0, sheet.GetActiveIndex());
    // Ctrl+Tab turns no wizard page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(0, sheet.GetActiveIndex());
    // The command is sent directly, as a disabled button could not be clicked, and still has no
    // effect.
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(ID_WIZBACK, BN_CLICKED), 0);
    EXPECT_EQ(0, sheet.GetActiveIndex());

    p1.next = 0;
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(ID_WIZNEXT, BN_CLICKED), 0);
    EXPECT_EQ(1, sheet.GetActiveIndex());
    // WizardPage's OnWizardNext does no exchange of its own; the text reaches value because the
    // page is left.
    EXPECT_EQ("typed", p1.value);
    // Finish takes the place of Next. The command sent below goes to the page shown at the time,
    // which after Back is the first one.
    sheet.SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    EXPECT_TRUE(finish->IsWindowVisible());
    EXPECT_FALSE(next->IsWindowVisible());
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(ID_WIZBACK, BN_CLICKED), 0);
    EXPECT_EQ(0, sheet.GetActiveIndex());
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(ID_WIZFINISH, BN_CLICKED), 0);
    EXPECT_EQ(1, p1.finishes);
    EXPECT_FALSE(sheet.IsWindowVisible());
}

}  // namespace

namespace {

// A source of resources as resources/ provides one.
class FakeResources : public platform::IResourceSource {
public:
    DialogTemplate dialog = FormTemplate();
    MenuTemplate menu{143, {{"&File", 0, MF_POPUP, {{"E&xit", 57665, MF_STRING, {}}}}}};
    // One entry of each kind: a plain virtual key, a virtual key that needs Shift, here F7, and a
    // character without FVIRTKEY, which is matched against WM_CHAR.
    AcceleratorTable accel{128, {{FVIRTKEY, VK_DIVIDE, 32810}, {FVIRTKEY | FSHIFT, VK_F1 + 6, 7019}, {0, 'q', 33}}};
    // The lookups return pointers to this object's own members, so it must outlive their use, and
    // null for an id it does not know.
    const DialogTemplate* FindDialog(UINT id) const override { return id == dialog.id ? &dialog : nullptr; }
    const MenuTemplate* FindMenu(UINT id) const override { return id == menu.id ? &menu : nullptr; }
    const AcceleratorTable* FindAccelerators(UINT id) const override { return id == accel.id ? &accel : nullptr; }
    const char* FindString(UINT id) const override { return id == 7 ? "seven" : nullptr; }
};

class CommandSink : public CWnd {
public:
    std::vector<std::pair<int, int>> commands;  // id, source (1: accelerator)
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        // LOWORD is unsigned, so an id above 32767 such as 32810 keeps its value.
        if (msg == WM_COMMAND) commands.emplace_back(LOWORD(w), HIWORD(w));
        return CWnd::WindowProc(msg, w, l);
    }
};

TEST(ResourceLookup, DialogsMenusAcceleratorsAndStringsComeFromTheInstalledSource) {
    FakeResources res;
    platform::SetResourceSource(&res);
    EXPECT_EQ(&res.dialog, platform::FindDialogTemplate(900));
    ASSERT_NE(nullptr, platform::LoadMenuTemplate(143));
    EXPECT_EQ(57665u, platform::LoadMenuTemplate(143)->items[0].items[0].id);
    EXPECT_EQ("seven", LoadString(7));
    CDialog byId(900u);
    ASSERT_TRUE(byId.Create(900));
    EXPECT_NE(nullptr, byId.GetDlgItem(IDOK));
    byId.DestroyWindow();

    CommandSink sink;
    sink.CreateHidden("sink");
    const AcceleratorTable* table = platform::LoadAccelerators(128);
    // A Shift still held from an earlier test would make the F7 entry match and the plain one
    // fail.
    platform::ResetKeyState();
    MSG divide{sink.GetSafeHwnd(), WM_KEYDOWN, VK_DIVIDE, 0, 0};
    EXPECT_TRUE(platform::TranslateAccelerator(sink.GetSafeHwnd(), table, &divide));
    MSG f7{sink.GetSafeHwnd(), WM_KEYDOWN, VK_F1 + 6, 0, 0};
    EXPECT_FALSE(platform::TranslateAccelerator(sink.GetSafeHwnd(), table, &f7));  // wants Shift
    MSG q{sink.GetSafeHwnd(), WM_CHAR, 'q', 0, 0};
    EXPECT_TRUE(platform::TranslateAccelerator(sink.GetSafeHwnd(), table, &q));
    // Two messages matched, and their commands have reached the window by the time the calls
    // return, in order and marked 1 for an accelerator. F7 left nothing.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{32810, 1}, {33, 1}}), sink.commands);
    // The source is a local object, so it is taken out again before it goes; after that lookups
    // find nothing.
    platform::SetResourceSource(nullptr);
    EXPECT_EQ(nullptr, platform::FindDialogTemplate(900));
}

}  // namespace
