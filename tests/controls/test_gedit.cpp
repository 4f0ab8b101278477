// The custom edit: what each input mode lets through as the user types, and what it tells its
// owner (keys, focus, double-click) in its notification record.
#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "controls/controlmakers.h"
#include "controls/gedit.h"
#include "winbase/controlfactory.h"
#include "platform/keys.h"
#include "tests/common/pump_until.h"
#include "tests/controls/edit_fixture.h"

using namespace edittest;

namespace {

// Drives the custom edit through the test fixture and checks two things: the text left after
// typing, and the notes that reach the owner. The mode tests type key strings into an edit set up
// for one input mode and compare the resulting window text. The notification tests trigger keys,
// focus changes or a double-click, then read owner.notes. Posted notes arrive only while messages
// are pumped, so those tests wait before reading, whereas a sent note is there at once. The last
// test reaches the same edit through the control factory.
struct ModeCase {
    const char* what;
    int mode;
    // -1 keeps the edit from MakeEdit. Any other value rebuilds it as an item list with this
    // sub-mode, whatever mode says.
    int subMode;
    int integerDigits;  // -1: the edit's default
    // Read only when integerDigits is 0 or more, as the two limits are set in one call.
    int decimalDigits;
    // Turns on the filter of GEM_SIGNED_DECIMAL, which otherwise lets "ab-" through.
    bool decimalPart;
    // Besides plain characters, \b is Backspace, \x01 selects the whole text and \x02 puts the
    // caret at its start. A digit after \x01 needs its own literal: a hex escape swallows every
    // hex digit that follows, so "\x015" would be the single character 0x15.
    const char* keys;
    const char* text;  // the text after typing them
};

TEST_F(GEditTest, EachInputModeLetsThroughOnlyItsCharacters) {
    // Refused keys are skipped and typing goes on, so each expected text is the accepted keys in
    // order. For time "2413": 2 is taken, 4 is refused because the hour would pass 23, 1 completes
    // the hour, and 3 brings the colon with it, giving "21:3".
    const ModeCase cases[] = {
        {"free text takes everything", GEM_FREE, -1, -1, -1, false, "a.-1 +", "a.-1 +"},
        {"mode 10 takes everything", GEM_TEXT, -1, -1, -1, false, "x;9", "x;9"},
        {"digits", GEM_DIGITS, -1, -1, -1, false, "1a2.-+ 3", "123"},
        {"digits keep Backspace", GEM_DIGITS, -1, -1, -1, false, "12\b", "1"},
        {"alphanumerics", GEM_ALNUM, -1, -1, -1, false, "aZ9.-_ q", "aZ9q"},
        {"decimal 5.2: no sixth integer digit, two decimals, overflow refused by the limit", GEM_DECIMAL, -1, 5, 2,
         false, "123456.6789x", "12345.67"},
        {"decimal 5.2: a point with three characters after the caret", GEM_DECIMAL, -1, 5, 2, false, "123\x02.",
         "123"},
        {"decimal 5.2: a point replacing the whole text", GEM_DECIMAL, -1, 5, 2, false, "123\x01.", "."},
        {"decimal 7.2 full and selected: a digit replaces it (length at the limit)", GEM_DECIMAL, -1, 7, 2, false,
         "1234567.12\x01" "5", "5"},
        {"price 7.2: no eighth integer digit, the point, two decimals", GEM_PRICE, -1, -1, -1, false,
         "12345678.129", "1234567.12"},
        {"price 7.2 full and selected: only Backspace", GEM_PRICE, -1, -1, -1, false, "1234567.12\x01" "5", "1234567.12"},
        {"price 7.2: Backspace at the end", GEM_PRICE, -1, -1, -1, false, "1234567.12\b", "1234567.1"},
        {"date: shape ddMMMyyyy, letters refused at the day, a tenth character refused", GEM_DATE, -1, -1, -1, false,
         "J05JAN20245", "05JAN2024"},
        {"date: a digit where the month goes", GEM_DATE, -1, -1, -1, false, "123", "12"},
        {"date: punctuation", GEM_DATE, -1, -1, -1, false, "0-5", "05"},
        {"time: the hour's first digit at most 2, the colon comes with the minutes", GEM_TIME, -1, -1, -1, false,
         "3234", "23:4"},
        {"time: after 2 the hour's second digit at most 3", GEM_TIME, -1, -1, -1, false, "2413", "21:3"},
        {"time: minutes' first digit at most 5", GEM_TIME, -1, -1, -1, false, "1265", "12:5"},
        {"time: a letter", GEM_TIME, -1, -1, -1, false, "1a", "1"},
        {"time: full text", GEM_TIME, -1, -1, -1, false, "12345", "12:34"},
        {"time: Backspace after the first minute digit takes the colon too", GEM_TIME, -1, -1, -1, false, "234\b",
         "23"},
        {"item list without a sub-mode refuses everything", GEM_ITEMLIST, -1, -1, -1, false, "a1.", ""},
        {"item list filters as its sub-mode", GEM_ITEMLIST, GEM_DIGITS, -1, -1, false, "a1.2", "12"},
        {"signed: a sign only at the start", GEM_SIGNED, -1, -1, -1, false, "-12-+3", "-123"},
        {"signed: plus at the start", GEM_SIGNED, -1, -1, -1, false, "+4a", "+4"},
        {"signed decimal without the decimal part takes everything", GEM_SIGNED_DECIMAL, -1, -1, -1, false, "ab-",
         "ab-"},
        {"signed decimal: one point, digits, a leading sign", GEM_SIGNED_DECIMAL, -1, -1, -1, true, "-12.3x4",
         "-12.34"},
        {"signed decimal: a second point", GEM_SIGNED_DECIMAL, -1, -1, -1, true, "1.2.", "1.2"},
        {"checked number: a text that is no number goes back to the last good one", GEM_CHECKED_NUMBER, -1, 7, 2,
         false, "12a", "12"},
        {"checked number: a third decimal", GEM_CHECKED_NUMBER, -1, 7, 2, false, "1.234", "1.23"},
        {"checked number: a sign", GEM_CHECKED_NUMBER, -1, 7, 2, false, "-5", "-5"},
    };
    for (const ModeCase& c : cases) {
        // The expectation below doesn't stop the loop, so a failure needs the case's description
        // to be identifiable.
        SCOPED_TRACE(c.what);
        auto edit = MakeEdit(static_cast<DWORD>(c.mode));
        // The sub-mode is a constructor argument, so the edit is replaced rather than adjusted.
        // The new edit is built before the assignment deletes the first one.
        if (c.subMode != -1) edit = std::make_unique<CGEdit>("", WS_VISIBLE, RECT{10, 10, 200, 30}, &owner, 40,
                                                              GEM_ITEMLIST, 0, 0, c.subMode);
        // The limits must be in place before typing, since they decide which digits are refused.
        if (c.integerDigits >= 0) edit->SetDecimalDigits(c.integerDigits, c.decimalDigits);
        if (c.decimalPart) edit->EnableDecimalPart();
        edit->SetFocus();
        Type(*edit, c.keys);
        EXPECT_EQ(edit->GetWindowTextString(), c.text);
        edit->DestroyWindow();
    }
}

TEST_F(GEditTest, BackspaceRightAfterThePointJoinsTheTwoParts) {
    for (int mode : {GEM_DECIMAL, GEM_PRICE}) {
        auto edit = MakeEdit(static_cast<DWORD>(mode));
        edit->EnableDecimalPart();
        edit->SetFocus();
        Type(*edit, "123.45");
        // Position 4 is between the point and the 4 of "123.45", so Backspace removes the point
        // itself.
        edit->SetSel(4, 4);
        Type(*edit, "\b");
        EXPECT_EQ(edit->GetWindowTextString(), "12345") << mode;
        // The next character is taken again.
        Type(*edit, "\x01" "9");
        // Selecting all and typing 9 replaces "12345", which shows that joining the parts leaves
        // no refusal behind.
        EXPECT_EQ(edit->GetWindowTextString(), "9") << mode;
        edit->DestroyWindow();
    }
}

TEST_F(GEditTest, RefusedPasteAndFormattedDecimals) {
    auto edit = MakeEdit(GEM_FREE);
    edit->EnablePaste(FALSE);
    // Character 22 is what Ctrl+V produces. Free text mode filters nothing, so it is the paste
    // switch that is under test here.
    edit->SendMessage(WM_CHAR, 22, 0);
    EXPECT_EQ(edit->GetWindowTextString(), "");

    edit->SetInputMode(GEM_DECIMAL)->SetDecimalDigits(3, 1);
    edit->SetWindowText("12345.678");
    // Both parts are cut, not rounded: with limits 3 and 1, "12345.678" keeps its first three
    // integer digits and one decimal. Rounding would have given .7.
    EXPECT_TRUE(edit->FormatDecimalText());
    EXPECT_EQ(edit->GetWindowTextString(), "123.6");
    edit->SetWindowText("1x");
    EXPECT_FALSE(edit->FormatDecimalText());
    edit->SetInputMode(GEM_PRICE);
    EXPECT_FALSE(edit->FormatDecimalText());
}

TEST_F(GEditTest, TabEnterAndEscapeAreReportedAfterTheKey) {
    auto edit = MakeEdit(GEM_DIGITS, 41);
    edit->SetFocus();
    QTest::keyClick(edit->GetSafeWidget(), Qt::Key_Return);
    QTest::keyClick(edit->GetSafeWidget(), Qt::Key_Escape);
    // An ordinary key makes no note unless all keys are reported, so the count below stays at two.
    QTest::keyClick(edit->GetSafeWidget(), Qt::Key_A);
    ASSERT_TRUE(PumpUntil([&] { return owner.notes.size() >= 2; }));
    // The wait ends as soon as two notes are in. Pumping once more lets a surplus one arrive
    // before the exact count is checked.
    platform::PumpMessages();
    ASSERT_EQ(owner.notes.size(), 2u);
    EXPECT_EQ(owner.notes[0].code, 13u);
    EXPECT_EQ(owner.notes[0].id, 41u);
    EXPECT_EQ(owner.notes[0].data, 0);
    EXPECT_EQ(owner.notes[0].keyFlags & 0xFF, 0x1Cu);  // the main Enter key's scan code
    EXPECT_EQ(owner.notes[1].code, 27u);
    // Calls the key handler directly with repeat count 1 and flags 0x0F, and the note must hand
    // those flags back unchanged.
    edit->HandleKeyDown(VK_TAB, 1, 0x0F);
    ASSERT_TRUE(PumpUntil([&] { return owner.notes.size() == 3; }));
    EXPECT_EQ(owner.notes[2].code, 9u);
    EXPECT_EQ(owner.notes[2].keyFlags, 0x0Fu);
}

TEST_F(GEditTest, WithAllKeysEveryKeyIsReportedOnceWithItsValue) {
    auto edit = MakeEdit(GEM_FREE);
    edit->SetNotifyAllKeys(5);
    edit->SetFocus();
    QTest::keyClick(edit->GetSafeWidget(), Qt::Key_B);
    edit->HandleKeyDown(VK_TAB, 1, 0);
    ASSERT_TRUE(PumpUntil([&] { return owner.notes.size() >= 2; }));
    platform::PumpMessages();
    ASSERT_EQ(owner.notes.size(), 2u);
    // The code is the virtual key, which is the capital letter even though no Shift was pressed.
    // The character message that follows the key adds no second note.
    EXPECT_EQ(owner.notes[0].code, static_cast<UINT>('B'));
    EXPECT_EQ(owner.notes[0].data, 5);
    EXPECT_EQ(owner.notes[1].code, 9u);
    EXPECT_EQ(owner.notes[1].data, 5);
}

TEST_F(GEditTest, ItemListDropsDeletionKeysAndReportsUpAndDown) {
    auto edit = std::make_unique<CGEdit>("NIVRA", WS_VISIBLE, RECT{10, 10, 200, 30}, &owner, 42, GEM_ITEMLIST);
    edit->SetFocus();
    // With the caret at the end, Backspace would delete the final A if the list let it through.
    edit->SetSel(5, 5);
    QTest::keyClick(edit->GetSafeWidget(), Qt::Key_Backspace);
    edit->HandleKeyDown(VK_DOWN, 1, 0);
    ASSERT_TRUE(PumpUntil([&] { return !owner.notes.empty(); }));
    EXPECT_EQ(edit->GetWindowTextString(), "NIVRA");
    // Backspace came before Down, so a note for it would be first in the list. Finding 40
    // (VK_DOWN) there shows that it was dropped without a report.
    EXPECT_EQ(owner.notes[0].code, 40u);
}

TEST_F(GEditTest, FocusChangesAndDoubleClicksAreReportedWithTheirValues) {
    auto edit = MakeEdit(GEM_FREE, 43);
    auto other = MakeEdit(GEM_FREE, 44);
    edit->SetFocusNotify(6);
    // The setter returns the previous value, 0 here because none had been set. The new value, 3,
    // comes back as the note's data.
    EXPECT_EQ(edit->SetKillFocusNotify(3), 0);
    edit->SetDblClkNotify(TRUE);
    edit->SetWindowText("abc");
    edit->SetFocus();
    // Takes the focus away from the first edit. The second has no focus values set, so it adds no
    // notes of its own.
    other->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return owner.notes.size() >= 2; }));
    platform::PumpMessages();
    ASSERT_EQ(owner.notes.size(), 2u);
    EXPECT_EQ(owner.notes[0].code, GEN_SETFOCUS);
    EXPECT_EQ(owner.notes[0].data, 6);
    EXPECT_EQ(owner.notes[1].code, GEN_KILLFOCUS);
    EXPECT_EQ(owner.notes[1].data, 3);
    // The double-click is sent: the owner has it before the edit goes on.
    edit->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELONG(3, 3));
    // No pumping before this check: a posted note would still be queued here.
    ASSERT_EQ(owner.notes.size(), 3u);
    EXPECT_EQ(owner.notes[2].code, GEN_DBLCLK);
    EXPECT_EQ(owner.notes[2].keyFlags, static_cast<UINT>(MK_LBUTTON));
    EXPECT_EQ(owner.notes[2].data, 1);
}

TEST_F(GEditTest, APostedNotificationCarriesACopyTakenWhenItWasPosted) {
    auto edit = MakeEdit(GEM_FREE, 45);
    edit->SetKillFocusNotify(3);
    // Queues the first note. The focus loss on the next line reuses the edit's single record
    // before that note is delivered.
    edit->HandleKeyDown(VK_RETURN, 1, 0x1C);
    edit->SendMessage(WM_KILLFOCUS, 0, 0);
    // The record has been refilled by the second notification before the first is read.
    EXPECT_EQ(edit->GetNotifyRecord().hdr.code, GEN_KILLFOCUS);
    ASSERT_TRUE(PumpUntil([&] { return owner.notes.size() >= 2; }));
    EXPECT_EQ(owner.notes[0].code, 13u);
    EXPECT_EQ(owner.notes[0].keyFlags, 0x1Cu);
    EXPECT_EQ(owner.notes[1].code, GEN_KILLFOCUS);
    // The owner was given separate storage, which is why the Enter note still reads 13 and 0x1C
    // after the refill.
    EXPECT_NE(owner.notes[0].address, &edit->GetNotifyRecord());

    // Notes still queued when the edit goes are dropped with it, and their copies freed.
    edit->HandleKeyDown(VK_ESCAPE, 1, 0);
    // The Escape note is still queued at this point. The pump comes only after the window and the
    // object are gone, and the owner's count must stay at two.
    edit->DestroyWindow();
    edit.reset();
    platform::PumpMessages();
    EXPECT_EQ(owner.notes.size(), 2u);
}

}  // namespace

namespace {

TEST_F(GEditTest, TheFactoryMakesCustomEditsOnceTheMakersAreInstalled) {
    controls::InstallControlMakers();
    CControlFactory factory;
    GEDIT_CREATE create;
    create.text = "12\nsecond";
    create.style = WS_VISIBLE;
    create.rect = RECT{10, 10, 100, 30};
    create.parent = &owner;
    create.id = 46;
    create.inputMode = GEM_DIGITS;
    create.listSubMode = -1;
    // The factory returns a raw pointer that the caller owns.
    std::unique_ptr<CWidgetWnd> made(factory.CreateEdit(create));
    // The makers are static state shared by all factories, so they are cleared before any
    // assertion can leave the test early. The edit already made is unaffected.
    CControlFactory::SetMakers({});
    auto* edit = dynamic_cast<CGEdit*>(made.get());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetInputMode(), GEM_DIGITS);
    // Only the text before the line break is kept: "12\nsecond" becomes "12".
    EXPECT_EQ(edit->GetWindowTextString(), "12");
    // The record asked for WS_VISIBLE alone, so the auto-scroll style was added while the edit was
    // being made.
    EXPECT_TRUE(edit->GetStyle() & ES_AUTOHSCROLL);
    made->DestroyWindow();
}

}  // namespace
