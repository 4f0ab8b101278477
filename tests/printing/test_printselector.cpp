// The report printing question as the report objects ask it: one selector made with no parent and
// kept, the question set before each modal showing, the answers read after it; the dealer answers
// with the mouse and the keyboard.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

#include "platform/dialog.h"
#include "printing/printselector.h"
#include "resources/resources.h"
#include "tests/common/dealer_keys.h"
#include "tests/common/modal_dialog.h"
#include "tests/printing/printing_fixture.h"

namespace {

using namespace resources;

class PrintSelectorTest : public printingtest::PrintingFixture {};

QAbstractButton* ButtonOf(CPrintSelector& d, int id) {
    CWidgetWnd* c = d.GetDlgItem(id);
    return c != nullptr ? qobject_cast<QAbstractButton*>(c->GetSafeWidget()) : nullptr;
}

void ClickIn(CPrintSelector& d, int id) {
    QAbstractButton* b = ButtonOf(d, id);
    ASSERT_NE(b, nullptr) << id;
    QTest::mouseClick(b, Qt::LeftButton);
    platform::PumpMessages();
}

// Asks once as a report object does: the question, a modal showing that `answer` ends, the
// answers as {print, save}.
std::pair<int, int> Ask(CPrintSelector& selector, const char* prompt, const std::function<void(CPrintSelector&)>& answer) {
    selector.m_strPrompt = prompt;
    const bool shown = modaltest::WithModalDialog<CPrintSelector>([&] { selector.DoModal(); }, answer);
    EXPECT_TRUE(shown);
    return {selector.GetPrintAnswer(), selector.GetSaveChoice()};
}

}  // namespace

// The question and its frame, then the answers as a table of showings of the one selector: "&Yes"
// with "Save" checked, "&No" without, Enter (the default "&Yes"), Escape swallowed before "&No",
// and a showing ended by the close message after an earlier "&Yes", which answers neither.
TEST_F(PrintSelectorTest, EachShowingAnswersWhatTheDealerChoseThere) {
    CPrintSelector selector;
    const auto looked = Ask(selector, kInteractiveReportsPrompt, [](CPrintSelector& d) {
        EXPECT_EQ(d.GetWindowTextString(), "Report Printing Option");
        auto* label = qobject_cast<QLabel*>(d.GetDlgItem(IDC_PS_PROMPT)->GetSafeWidget());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text().toStdString(), kInteractiveReportsPrompt);
        EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
        EXPECT_FALSE(d.GetSafeWidget()->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(ButtonOf(d, IDC_PS_SAVE)->isChecked());
        ClickIn(d, IDC_PS_SAVE);
        ClickIn(d, IDC_PS_YES);
    });
    EXPECT_EQ(looked, std::make_pair(1, 1));

    struct Showing {
        const char* what;
        const char* prompt;
        std::function<void(CPrintSelector&)> answer;
        std::pair<int, int> answers;  // print, save
    };
    const Showing showings[] = {
        {"No without Save", kBroadcastReportsPrompt,
         [](CPrintSelector& d) {
             EXPECT_FALSE(ButtonOf(d, IDC_PS_SAVE)->isChecked());  // unchecked again at each showing
             ClickIn(d, IDC_PS_NO);
         },
         {0, 0}},
        {"Enter", kInteractiveReportsPrompt,
         [](CPrintSelector& d) {
             dealerkeys::ActivateAsTheWindowManagerWould(d.GetSafeWidget());
             ASSERT_TRUE(dealerkeys::Press(d.GetSafeWidget(), Qt::Key_Return));
         },
         {1, 0}},
        {"Escape, then No with Save", kBroadcastReportsPrompt,
         [](CPrintSelector& d) {
             dealerkeys::ActivateAsTheWindowManagerWould(d.GetSafeWidget());
             ASSERT_TRUE(dealerkeys::Press(d.GetSafeWidget(), Qt::Key_Escape));
             EXPECT_TRUE(d.GetSafeWidget()->isVisible());
             ClickIn(d, IDC_PS_SAVE);
             ClickIn(d, IDC_PS_NO);
         },
         {0, 1}},
        {"Yes with Save", kInteractiveReportsPrompt,
         [](CPrintSelector& d) {
             ClickIn(d, IDC_PS_SAVE);
             ClickIn(d, IDC_PS_YES);
         },
         {1, 1}},
        {"the close message after an earlier Yes", kInteractiveReportsPrompt,
         [](CPrintSelector& d) {
             d.GetSafeWidget()->close();
             platform::PumpMessages();
             EXPECT_FALSE(d.GetSafeWidget()->isVisible());
         },
         {0, 0}},
    };
    for (const Showing& s : showings) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(Ask(selector, s.prompt, s.answer), s.answers);
    }
}
