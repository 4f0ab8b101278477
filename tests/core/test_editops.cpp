// The helpers that work on real edits: the decimal-input check after each keystroke, the date
// placeholder and the expiry text of a typed symbol.
#include <gtest/gtest.h>

#include <QTest>

#include <cstring>
#include <memory>
#include <string>

#include "core/utility.h"
#include "platform/controls.h"
#include "platform/messages.h"

namespace {

// An edit whose every change runs the decimal check, as the numeric fields of the dialogs do.
class DecimalField : public CWidgetWnd {
public:
    int integerDigits = 7;
    int decimals = 2;
    bool check = true;
    CEdit edit;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (check && LOWORD(wParam) == 10 && HIWORD(wParam) == EN_UPDATE) CUtility::RestrictDecimalInput(&edit, integerDigits, decimals);
        return CWidgetWnd::OnCommand(wParam, lParam);
    }
};

class EditHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(field.Create("Field", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 100}, nullptr, 0));
        ASSERT_TRUE(field.edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{5, 5, 200, 25}, &field, 10));
        ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{5, 40, 200, 60}, &field, 11));
        field.edit.SetFocus();
    }
    void TearDown() override { field.DestroyWindow(); }

    std::string TypeAt(const std::string& preset, int at, const std::string& typed) {
        field.edit.SetWindowText(preset);
        const int p = at < 0 ? static_cast<int>(preset.size()) : at;
        field.edit.SetSel(p, p);
        QTest::keyClicks(field.edit.GetSafeWidget(), QString::fromStdString(typed));
        platform::PumpMessages();
        return field.edit.GetWindowTextString();
    }

    DecimalField field;
    CEdit other;
};

TEST_F(EditHelpersTest, RestrictDecimalInputUndoesTheKeystrokeThatBreaksTheLimits) {
    const struct {
        int integerDigits;
        int decimals;
        const char* preset;
        int at;  // -1: the end
        const char* typed;
        const char* text;
    } cases[] = {
        {7, 2, "", -1, "12a.3-4", "12.34"},      // only digits and points
        {7, 2, "", -1, "12.345", "12.34"},       // a third decimal
        {7, 2, "", -1, "1.2.", "1.2"},           // a second point among the decimals
        {3, 2, "", -1, "1234", "123"},           // a fourth integer digit
        {3, 2, "12.5", 0, "9", "912.5"},         // a digit before the point within the limit
        {3, 2, "123.5", 0, "9", "123.5"},        // one beyond it
        {9, 2, "", -1, "123456789.12", "123456789.12"},
        {2, 2, "", -1, "99.99", "99.99"},
    };
    for (const auto& c : cases) {
        field.integerDigits = c.integerDigits;
        field.decimals = c.decimals;
        EXPECT_EQ(TypeAt(c.preset, c.at, c.typed), c.text) << c.preset << " + " << c.typed;
    }
    // A text already past the limits (set by code) is cleared at the next keystroke.
    field.integerDigits = 99;
    field.decimals = 99;
    field.edit.SetWindowText("12.3456");
    field.edit.SetSel(2, 2);
    CUtility::RestrictDecimalInput(&field.edit, 3, 2);
    EXPECT_EQ(field.edit.GetWindowTextString(), "");
    // Nothing to look at: no edit, an empty text, the caret at the start.
    CUtility::RestrictDecimalInput(nullptr, 3, 2);
    other.SetWindowText("x");
    other.SetSel(0, 0);
    CUtility::RestrictDecimalInput(&other, 3, 2);
    EXPECT_EQ(other.GetWindowTextString(), "x");
}

TEST_F(EditHelpersTest, DateEditsShowTheSymbolsExpiryOrThePlaceholder) {
    field.check = false;
    CUtility u;
    u.m_mapSymbolExpiry["NIVRA"] = "25JAN2024";
    field.edit.SetWindowText("NIVRA");
    EXPECT_EQ(u.ShowSymbolTextInEdit(&field.edit, &other), 0);
    EXPECT_EQ(other.GetWindowTextString(), "25JAN2024");
    // A symbol without an expiry, or none typed: the placeholder.
    for (const char* symbol : {"ZETA", ""}) {
        other.SetWindowText("x");
        field.edit.SetWindowText(symbol);
        EXPECT_EQ(u.ShowSymbolTextInEdit(&field.edit, &other), -1);
        EXPECT_EQ(other.GetWindowTextString(), "DDMMMYYYY");
    }
    // A window that is no edit changes nothing.
    other.SetWindowText("x");
    EXPECT_EQ(u.ShowSymbolTextInEdit(&field, &other), -1);
    EXPECT_EQ(u.ShowSymbolTextInEdit(&field.edit, nullptr), -1);
    EXPECT_EQ(other.GetWindowTextString(), "x");
    EXPECT_EQ(CUtility::ResetDateEdit(&field), -1);
    EXPECT_EQ(CUtility::ResetDateEdit(nullptr), -1);
    EXPECT_EQ(CUtility::ResetDateEdit(&other), 0);
    EXPECT_EQ(other.GetWindowTextString(), "DDMMMYYYY");
}

}  // namespace
