// The custom edit's item list (one item shown, stepped with Up and Down, completed from typed
// text) and its completion from a linked combo box.
#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <string>

#include "controls/gedit.h"
#include "platform/keys.h"
#include "tests/controls/edit_fixture.h"

using namespace edittest;

namespace {

class ItemListTest : public GEditTest {
protected:
    std::unique_ptr<CGEdit> MakeList(const std::string& text = "", int subMode = -1, DWORD style = 0) {
        auto edit = std::make_unique<CGEdit>(text, WS_VISIBLE | WS_BORDER | style, RECT{10, 10, 200, 30}, &owner, 41,
                                             GEM_ITEMLIST, 0, 0, subMode);
        EXPECT_NE(edit->GetSafeHwnd(), nullptr);
        edit->SetFocus();
        return edit;
    }
    static void Key(CGEdit& edit, Qt::Key key) {
        QTest::keyClick(edit.GetSafeWidget(), key);
        platform::PumpMessages();
    }
    static std::string Selected(CGEdit& edit) {
        int s = 0, e = 0;
        edit.GetSel(s, e);
        return edit.GetWindowTextString().substr(static_cast<size_t>(s), static_cast<size_t>(e - s));
    }
};

TEST_F(ItemListTest, SelectingFindsTheFirstItemWhoseStoredFormHoldsTheText) {
    auto edit = MakeList();
    EXPECT_TRUE(edit->AddItem("XYZ", 1));
    EXPECT_TRUE(edit->AddItem("AXYZ", 2));
    EXPECT_TRUE(edit->SelectListItem("XYZ", 0, FALSE));
    EXPECT_EQ(edit->GetWindowTextString(), "XYZ");
    EXPECT_EQ(edit->GetSelectedItemData(), 1);
    // The number is part of what is searched.
    EXPECT_TRUE(edit->SelectListItem("2", 0, FALSE));
    EXPECT_EQ(edit->GetWindowTextString(), "AXYZ");
    EXPECT_EQ(edit->GetSelectedItemData(), 2);

    edit->ClearItems();
    EXPECT_EQ(edit->GetWindowTextString(), "");
    EXPECT_EQ(edit->GetSelectedItemData(), 0);
    edit->AddItem("AXYZ", 2);
    edit->AddItem("XYZ", 1);
    EXPECT_TRUE(edit->SelectListItem("XYZ", 0, FALSE));
    EXPECT_EQ(edit->GetWindowTextString(), "AXYZ");

    // Not there: refused, or added and selected.
    EXPECT_FALSE(edit->SelectListItem("ABC", 17, FALSE));
    EXPECT_EQ(edit->GetItemCount(), 2);
    EXPECT_TRUE(edit->SelectListItem("ABC", 17, TRUE));
    EXPECT_EQ(edit->GetItemCount(), 3);
    EXPECT_EQ(edit->GetWindowTextString(), "ABC");
    EXPECT_EQ(edit->GetSelectedItemData(), 17);
}

TEST_F(ItemListTest, ItemsBelongToItemListModeAndFollowTheUpperCaseStyle) {
    auto plain = MakeEdit(GEM_FREE);
    EXPECT_FALSE(plain->AddItem("A", 1));
    EXPECT_EQ(plain->GetItemCount(), 0);
    EXPECT_FALSE(plain->EnableListCompletion(TRUE));
    EXPECT_FALSE(plain->SelectListItem("A", 1, TRUE));

    auto upper = MakeList("", -1, ES_UPPERCASE);
    upper->AddItem("nivra", 3);
    EXPECT_EQ(upper->GetItemText(0), "NIVRA");

    // Made with lines: one item each, numbered from 1, none current; one line is made current.
    auto lines = MakeList("JAN\nFEB\nMAR");
    EXPECT_EQ(lines->GetWindowTextString(), "JAN");
    EXPECT_EQ(lines->GetItemCount(), 3);
    EXPECT_EQ(lines->GetCurrentItem(), -1);
    EXPECT_EQ(lines->GetSelectedItemData(), 0);
    auto one = MakeList("ONLY");
    EXPECT_EQ(one->GetCurrentItem(), 0);
    EXPECT_EQ(one->GetSelectedItemData(), 1);
}

TEST_F(ItemListTest, RemovingTheCurrentItemShowsTheNextOrTheFirst) {
    auto edit = MakeList();
    for (unsigned i = 1; i <= 3; ++i) edit->AddItem("ITEM" + std::to_string(i), i);
    edit->SelectListItem("ITEM2", 0, FALSE);
    EXPECT_TRUE(edit->RemoveListItem("ITEM2"));
    EXPECT_EQ(edit->GetWindowTextString(), "ITEM3");
    EXPECT_EQ(edit->GetSelectedItemData(), 3);
    EXPECT_TRUE(edit->RemoveListItem("ITEM3"));
    EXPECT_EQ(edit->GetWindowTextString(), "ITEM1");
    // Another item than the current one: the current stays.
    edit->AddItem("ITEM4", 4);
    edit->SelectListItem("ITEM4", 0, FALSE);
    EXPECT_TRUE(edit->RemoveListItem("ITEM1"));
    EXPECT_EQ(edit->GetSelectedItemData(), 4);
    // The only item: its text stays, nothing is current.
    EXPECT_TRUE(edit->RemoveListItem("ITEM4"));
    EXPECT_EQ(edit->GetWindowTextString(), "ITEM4");
    EXPECT_EQ(edit->GetCurrentItem(), -1);
    EXPECT_FALSE(edit->RemoveListItem("ITEM4"));
}

TEST_F(ItemListTest, UpAndDownStepThroughTheItemsAndAreReported) {
    auto edit = MakeList("", GEM_ALNUM);
    for (const char* s : {"CE", "PE", "XX"}) edit->AddItem(s, static_cast<unsigned>(edit->GetItemCount() + 1));

    // Empty text: Down shows the first item.
    Key(*edit, Qt::Key_Down);
    EXPECT_EQ(edit->GetWindowTextString(), "CE");
    Key(*edit, Qt::Key_Down);
    Key(*edit, Qt::Key_Down);
    EXPECT_EQ(edit->GetWindowTextString(), "XX");
    EXPECT_EQ(Selected(*edit), "XX");  // the whole text is selected
    // Without wrapping the last item stays.
    Key(*edit, Qt::Key_Down);
    EXPECT_EQ(edit->GetWindowTextString(), "XX");
    EXPECT_EQ(edit->GetSelectedItemData(), 3);
    Key(*edit, Qt::Key_Up);
    EXPECT_EQ(edit->GetWindowTextString(), "PE");

    // With wrapping, Up from the first shows the last, Down from the last the first.
    edit->SetListWrap(TRUE);
    Key(*edit, Qt::Key_Up);
    Key(*edit, Qt::Key_Up);
    EXPECT_EQ(edit->GetWindowTextString(), "XX");
    Key(*edit, Qt::Key_Down);
    EXPECT_EQ(edit->GetWindowTextString(), "CE");

    // A typed text that is no item: nothing is current, and Down clears it.
    edit->SetWindowText("");
    edit->ClearItems();
    edit->AddItem("CE", 1);
    Type(*edit, "Q");
    EXPECT_EQ(edit->GetWindowTextString(), "Q");
    Key(*edit, Qt::Key_Down);
    EXPECT_EQ(edit->GetWindowTextString(), "");

    int ups = 0, downs = 0;
    for (const Note& n : owner.notes) {
        if (n.id != 41) continue;
        ups += n.code == VK_UP;
        downs += n.code == VK_DOWN;
    }
    EXPECT_EQ(ups, 3);
    EXPECT_EQ(downs, 6);
}

TEST_F(ItemListTest, ListCompletionShowsTheFirstItemBeginningWithWhatWasTyped) {
    auto edit = MakeList();
    edit->AddItem("ABC", 1);
    edit->AddItem("ABD", 2);
    ASSERT_TRUE(edit->EnableListCompletion(TRUE));
    edit->EnableAutoComplete(TRUE);
    Type(*edit, "a");
    EXPECT_EQ(edit->GetWindowTextString(), "ABC");
    EXPECT_EQ(Selected(*edit), "BC");
    Type(*edit, "B");
    EXPECT_EQ(edit->GetWindowTextString(), "ABC");
    EXPECT_EQ(Selected(*edit), "C");
    Type(*edit, "D");
    EXPECT_EQ(edit->GetWindowTextString(), "ABD");
    EXPECT_EQ(edit->GetSelectedItemData(), 2);
    // No item begins with ABX: the X goes nowhere.
    edit->SetSel(2, -1);
    Type(*edit, "X");
    EXPECT_EQ(edit->GetWindowTextString(), "ABD");
    EXPECT_EQ(Selected(*edit), "D");
    // Stepping keeps the typed part unselected.
    Key(*edit, Qt::Key_Up);
    EXPECT_EQ(edit->GetWindowTextString(), "ABC");
    EXPECT_EQ(Selected(*edit), "C");
}

class ComboCompletionTest : public ItemListTest {
protected:
    void SetUp() override {
        ItemListTest::SetUp();
        ASSERT_TRUE(combo->Create(WS_CHILD | CBS_DROPDOWNLIST, RECT{0, 100, 100, 200}, &owner, 50));
        for (const char* s : {"12JAN2023", "26JAN2023", "23FEB2023"}) combo->AddString(s);
        edit = MakeEdit(GEM_FREE);
        edit->EnableAutoComplete(TRUE);
        edit->SetAutoCompleteCombo(combo.get());
        edit->SetFocus();
    }
    void TearDown() override {
        edit.reset();
        combo.reset();
        ItemListTest::TearDown();
    }
    std::unique_ptr<CComboBox> combo = std::make_unique<CComboBox>();
    std::unique_ptr<CGEdit> edit;
};

TEST_F(ComboCompletionTest, TypedTextIsCompletedFromTheComboAndDownStepsThroughIt) {
    Type(*edit, "2");
    EXPECT_EQ(edit->GetWindowTextString(), "26JAN2023");
    EXPECT_EQ(Selected(*edit), "6JAN2023");
    Type(*edit, "3");
    EXPECT_EQ(edit->GetWindowTextString(), "23FEB2023");
    EXPECT_EQ(Selected(*edit), "FEB2023");
    // After a completion Down goes on to the next item in the list's order, Up back.
    edit->SetWindowText("");
    Type(*edit, "1");
    EXPECT_EQ(edit->GetWindowTextString(), "12JAN2023");
    Key(*edit, Qt::Key_Down);
    EXPECT_EQ(edit->GetWindowTextString(), "26JAN2023");
    EXPECT_EQ(Selected(*edit), "6JAN2023");
    Key(*edit, Qt::Key_Down);
    EXPECT_EQ(edit->GetWindowTextString(), "23FEB2023");
    Key(*edit, Qt::Key_Up);
    EXPECT_EQ(edit->GetWindowTextString(), "26JAN2023");
    // The keys drive only the completion: Tab is not reported.
    Key(*edit, Qt::Key_Tab);
    for (const Note& n : owner.notes) EXPECT_NE(n.code, static_cast<UINT>(VK_TAB));
}

TEST_F(ComboCompletionTest, ACompletionComboThatWentIsNotUsed) {
    combo->DestroyWindow();
    combo.reset();
    Type(*edit, "2X");
    EXPECT_EQ(edit->GetWindowTextString(), "2X");
    Key(*edit, Qt::Key_Down);
    EXPECT_EQ(edit->GetWindowTextString(), "2X");
}

}  // namespace
